// POSIX tablet: no driver, so no tablet.
#include "platform/os/tablet.h"

namespace vel::platform {
namespace {

// Answers every tablet query with zero, null or false and leaves the output arguments unwritten.
// The single instance holds no state, is built on first use and is shared by all callers.
class NoTablet final : public TabletDriver {
  public:
    uint32_t pressure_axis(TabletAxis&) override { return 0; }
    void* open_context(void*) override { return nullptr; }
    uint32_t set_queue_size(void*, int32_t) override { return 0; }
    uint32_t get_packets(void*, int32_t, TabletPacket*) override { return 0; }
    uint32_t close_context(void*) override { return 0; }
    bool client_origin(void*, int32_t&, int32_t&) override { return false; }
};

}  // namespace

TabletDriver& system_tablet_driver() {
    static NoTablet driver;
    return driver;
}

}  // namespace vel::platform
