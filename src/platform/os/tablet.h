// The pen tablet's driver, behind an interface so the tablet logic above it
// can be driven by any driver (the system's, or a test's).
#pragma once

#include <cstdint>

namespace vel::platform {

// One queued pen sample, as the engine's context asks the driver to deliver
// it: status bits, screen position (y growing downward), normal pressure in
// the tablet's axis units.
struct TabletPacket {
    uint32_t status = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t pressure = 0;
};
static_assert(sizeof(TabletPacket) == 16);

// The normal-pressure axis of the device.
struct TabletAxis {
    int32_t minimum = 0;
    int32_t maximum = 0;
    uint32_t units = 0;
    uint32_t resolution = 0;
};

class TabletDriver {
  public:
    virtual ~TabletDriver() = default;

    // Keeps the system from showing error dialogs until restored; returns the
    // mode to restore.
    virtual uint32_t suppress_error_dialogs() { return 0; }
    virtual void restore_error_dialogs(uint32_t /*previous*/) {}

    // Fills `axis`; 0 when no tablet answers.
    virtual uint32_t pressure_axis(TabletAxis& axis) = 0;
    // Opens the engine's context on `window`, enabled; null on failure.
    virtual void* open_context(void* window) = 0;
    virtual uint32_t set_queue_size(void* context, int32_t packets) = 0;
    // Moves up to `count` queued packets into `packets` (discards them when
    // `packets` is null); returns how many.
    virtual uint32_t get_packets(void* context, int32_t count, TabletPacket* packets) = 0;
    virtual uint32_t close_context(void* context) = 0;
    // The screen position of the window's client-area origin; false if unknown.
    virtual bool client_origin(void* window, int32_t& x, int32_t& y) = 0;
};

// The system's driver: on Windows the tablet driver library, loaded at first
// use; elsewhere a driver that finds no tablet.
TabletDriver& system_tablet_driver();

}  // namespace vel::platform
