/*
 * Turns driver packets into pressure, position and status figures for the host. init_tablet opens
 * the context and derives the pressure scale, read_tablet_packets then replaces the current batch,
 * and the per-index readers look into that batch. Without an open context the readers give 0,
 * except read_tablet_pressure, which falls back on the stored pressure.
 */
#include "io/tablet.h"

#include "core/arith.h"

namespace vel {
namespace {

platform::TabletDriver& driver_of(const TabletState& t) {
    return t.driver ? *t.driver : platform::system_tablet_driver();
}

// The packet at `index` when it was delivered by the last read; null otherwise
// (a negative index included).
const platform::TabletPacket* delivered(const TabletState& t, int32_t index) {
    // close_tablet leaves packet_count alone, so this test is what hides the last batch after
    // closing.
    if (!t.context) return nullptr;
    const uint32_t i = static_cast<uint32_t>(index);
    return i < t.packet_count ? &t.packets[i] : nullptr;
}

int32_t scaled_pressure(const TabletState& t, const platform::TabletPacket& p) {
    // With a range of 1023 the scale is about 0.09775, so a pressure of 512 gives 50.05 and reads
    // as 50. The axis minimum is not subtracted.
    const float scaled = static_cast<float>(p.pressure) * t.pressure_scale;
    return trunc_i32(static_cast<double>(scaled));
}

// a - b without signed overflow, as the hardware wraps it.
int32_t wrapped_difference(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

void use_tablet_driver(TabletState& t, platform::TabletDriver* driver) {
    // An open context is not closed here and later calls would pass it to the new driver, so
    // switch while none is open.
    t.driver = driver;
}

int32_t init_tablet(TabletState& t, void* window) {
    platform::TabletDriver& d = driver_of(t);
    t.window = window;
    // Restored at the single exit below; an early return in between would leave the dialogs
    // suppressed.
    const uint32_t previous_mode = d.suppress_error_dialogs();
    platform::TabletAxis axis;
    const uint32_t found = d.pressure_axis(axis);
    int32_t result = 0;
    if (found != 0) {
        t.pressure_min = axis.minimum;
        t.pressure_max = axis.maximum;
        // May wrap negative: -2147483648 to 2147483647 gives -1, which the unsigned cast below
        // reads as the true range, 4294967295.
        t.pressure_range = wrapped_difference(axis.maximum, axis.minimum);
        // A flat axis would scale by infinity; such a driver reports no usable
        // pressure, so every packet reads as the lowest pressure instead.
        const uint32_t range = static_cast<uint32_t>(t.pressure_range);
        t.pressure_scale = range != 0 ? static_cast<float>(100.0 / static_cast<double>(range)) : 0.0f;
        t.context = d.open_context(window);
        // If no context opens, the result is still the nonzero `found`, so it alone does not prove
        // that one is open.
        result = t.context ? static_cast<int32_t>(d.set_queue_size(t.context, kTabletQueuePackets))
                           : static_cast<int32_t>(found);
    }
    d.restore_error_dialogs(previous_mode);
    return result;
}

int32_t set_tablet_origin(TabletState& t) {
    if (!t.context) return 0;
    // Locals keep the previous origin intact when the driver call fails.
    int32_t x = 0, y = 0;
    if (!driver_of(t).client_origin(t.window, x, y)) return 0;
    t.origin_x = x;
    t.origin_y = y;
    return 1;
}

int32_t close_tablet(TabletState& t) {
    if (!t.context) return 0;
    const uint32_t r = driver_of(t).close_context(t.context);
    t.context = nullptr;
    return static_cast<int32_t>(r);
}

int32_t reset_tablet_pressure(TabletState& t) {
    // Set before the context test, so the ramp restarts without a tablet too.
    t.stored_pressure = 10;
    if (!t.context) return 0;
    return static_cast<int32_t>(driver_of(t).get_packets(t.context, 1000, nullptr));
}

int32_t read_tablet_packets(TabletState& t) {
    // Cleared first, so a read without a context leaves no packet delivered.
    t.packet_count = 0;
    if (!t.context) return 0;
    uint32_t n = driver_of(t).get_packets(t.context, kTabletQueuePackets, t.packets);
    if (n > kTabletQueuePackets) n = kTabletQueuePackets;  // a driver that over-reports
    t.packet_count = n;
    return static_cast<int32_t>(n);
}

int32_t read_tablet_pressure(TabletState& t, int32_t index) {
    if (!t.context) return t.stored_pressure;
    if (const platform::TabletPacket* p = delivered(t, index)) {
        int32_t pressure = scaled_pressure(t, *p);
        // A delivered packet never reads as 0: pressure 5 of 1023 scales to 0.49, truncates to 0
        // and becomes 1.
        if (pressure == 0) pressure = 1;
        t.stored_pressure = pressure;
        return pressure;
    }
    const int32_t result = t.stored_pressure;
    // After a reset, successive calls without a packet return 10, 35, 60, 85, then 100.
    t.stored_pressure = result >= 75 ? 100 : result + 25;
    return result;
}

int32_t read_raw_tablet_pressure(const TabletState& t, int32_t index) {
    if (!t.context) return 0;
    const uint32_t i = static_cast<uint32_t>(index);
    // Bounded by the array, not by packet_count, so a slot past the last batch can still show an
    // older packet.
    return i < kTabletQueuePackets ? scaled_pressure(t, t.packets[i]) : 0;
}

int32_t packet_invert(const TabletState& t, int32_t index) {
    const platform::TabletPacket* p = delivered(t, index);
    return p && (p->status & kTabletInvertedBit) ? 1 : 0;
}

int32_t packet_status(const TabletState& t, int32_t index) {
    const platform::TabletPacket* p = delivered(t, index);
    return p ? static_cast<int32_t>(p->status) : 0;
}

int32_t tablet_x(const TabletState& t, int32_t index) {
    const platform::TabletPacket* p = delivered(t, index);
    return p ? wrapped_difference(p->x, t.origin_x) : 0;
}

int32_t tablet_y(const TabletState& t, int32_t index) {
    const platform::TabletPacket* p = delivered(t, index);
    return p ? wrapped_difference(p->y, t.origin_y) : 0;
}

}  // namespace vel
