// Win32 tablet: the tablet driver library, loaded at first use. Each entry
// point is bound by its ordinal when first called, so the engine runs where
// no driver is installed; a missing library or entry makes the call return 0
// (and a missing entry is looked for again next time).
#include <windows.h>

#include <cstring>

#include "platform/os/dynamic_library.h"
#include "platform/os/tablet.h"

namespace vel::platform {
namespace {

// The driver's records, as its interface publishes them: the axis, and the
// logical context in its 8-bit-character form.
struct Axis {
    LONG minimum;
    LONG maximum;
    UINT units;
    DWORD resolution;
};

struct LogicalContext {
    char name[40];
    UINT options;
    UINT status;
    UINT locks;
    UINT message_base;
    UINT device;
    UINT packet_rate;
    DWORD packet_data;
    DWORD packet_mode;
    DWORD move_mask;
    DWORD button_down_mask;
    DWORD button_up_mask;
    LONG in_origin[3];
    LONG in_extent[3];
    LONG out_origin[3];
    LONG out_extent[3];
    DWORD sensitivity[3];
    BOOL system_mode;
    int system_origin[2];
    int system_extent[2];
    DWORD system_sensitivity[2];
};
static_assert(sizeof(LogicalContext) == 172);

constexpr UINT kCategoryDevices = 100;
constexpr UINT kDeviceNormalPressure = 15;
constexpr UINT kCategoryDefaultContext = 3;
constexpr UINT kSystemCursorContext = 1;
// Status, x, y and normal pressure: the 16-byte packet of TabletPacket.
constexpr DWORD kPacketFields = 0x582;
constexpr UINT kQuietErrorMode = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;

// One entry point of the binding table; bound entries are linked.
struct Entry {
    const char* name;
    uint16_t ordinal;
    void* address;
    Entry* next;
};

Entry g_info{"WTInfoA", 20, nullptr, nullptr};
Entry g_open{"WTOpenA", 21, nullptr, nullptr};
Entry g_close{"WTClose", 22, nullptr, nullptr};
Entry g_packets_get{"WTPacketsGet", 23, nullptr, nullptr};
Entry g_queue_size_set{"WTQueueSizeSet", 85, nullptr, nullptr};
Entry* g_bound = nullptr;
LibraryHandle g_library = nullptr;
bool g_load_tried = false;

void* bind(Entry& e) {
    if (e.address) return e.address;
    if (!g_load_tried) {
        g_load_tried = true;
        g_library = load_library("Wintab32.dll");  // with error dialogs suppressed
    }
    if (!g_library) return nullptr;
    e.address = e.ordinal ? library_entry(g_library, e.ordinal) : library_entry(g_library, e.name);
    if (e.address) {
        e.next = g_bound;
        g_bound = &e;
    }
    return e.address;
}

using InfoFn = UINT(WINAPI*)(UINT, UINT, LPVOID);
using OpenFn = HANDLE(WINAPI*)(HWND, LogicalContext*, BOOL);
using CloseFn = BOOL(WINAPI*)(HANDLE);
using PacketsGetFn = int(WINAPI*)(HANDLE, int, LPVOID);
using QueueSizeSetFn = BOOL(WINAPI*)(HANDLE, int);

class WintabDriver final : public TabletDriver {
  public:
    uint32_t suppress_error_dialogs() override { return SetErrorMode(kQuietErrorMode); }
    void restore_error_dialogs(uint32_t previous) override { SetErrorMode(previous); }

    uint32_t pressure_axis(TabletAxis& axis) override {
        auto info = reinterpret_cast<InfoFn>(bind(g_info));
        if (!info) return 0;
        Axis a{};
        const UINT r = info(kCategoryDevices, kDeviceNormalPressure, &a);
        if (r == 0) return 0;
        axis.minimum = a.minimum;
        axis.maximum = a.maximum;
        axis.units = a.units;
        axis.resolution = a.resolution;
        return r;
    }

    void* open_context(void* window) override {
        auto info = reinterpret_cast<InfoFn>(bind(g_info));
        if (!info) return nullptr;
        LogicalContext c{};
        info(kCategoryDefaultContext, 0, &c);
        std::memset(c.name, 0, sizeof c.name);
        std::strncpy(c.name, "velcore tablet context", sizeof c.name - 1);
        c.options = kSystemCursorContext;
        c.packet_data = kPacketFields;
        c.move_mask = kPacketFields;
        c.packet_mode = 0;
        c.button_up_mask = c.button_down_mask;
        c.out_origin[0] = 0;
        c.out_origin[1] = 0;
        c.out_extent[0] = GetSystemMetrics(SM_CXSCREEN);
        c.out_extent[1] = -GetSystemMetrics(SM_CYSCREEN);
        auto open = reinterpret_cast<OpenFn>(bind(g_open));
        if (!open) return nullptr;
        return open(static_cast<HWND>(window), &c, TRUE);
    }

    uint32_t set_queue_size(void* context, int32_t packets) override {
        auto f = reinterpret_cast<QueueSizeSetFn>(bind(g_queue_size_set));
        return f ? static_cast<uint32_t>(f(static_cast<HANDLE>(context), packets)) : 0;
    }

    uint32_t get_packets(void* context, int32_t count, TabletPacket* packets) override {
        auto f = reinterpret_cast<PacketsGetFn>(bind(g_packets_get));
        if (!f) return 0;
        const int n = f(static_cast<HANDLE>(context), count, packets);
        return n > 0 ? static_cast<uint32_t>(n) : 0;
    }

    uint32_t close_context(void* context) override {
        auto f = reinterpret_cast<CloseFn>(bind(g_close));
        return f ? static_cast<uint32_t>(f(static_cast<HANDLE>(context))) : 0;
    }

    bool client_origin(void* window, int32_t& x, int32_t& y) override {
        POINT p{0, 0};
        if (!ClientToScreen(static_cast<HWND>(window), &p)) return false;
        x = p.x;
        y = p.y;
        return true;
    }
};

}  // namespace

TabletDriver& system_tablet_driver() {
    static WintabDriver driver;
    return driver;
}

}  // namespace vel::platform
