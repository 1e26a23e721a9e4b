// Pen tablet input: the context on the host's window, the packets read from
// the driver, and the pressure figures (with a synthetic ramp when no packet
// is there, so strokes made with the mouse start light).
#pragma once

#include <cstdint>

#include "platform/os/tablet.h"

namespace vel {

inline constexpr uint32_t kTabletQueuePackets = 256;
inline constexpr uint32_t kTabletInvertedBit = 16;  // the eraser end of the pen

struct TabletState {
    platform::TabletDriver* driver = nullptr;  // null: the system's
    void* window = nullptr;
    void* context = nullptr;
    int32_t pressure_min = 0;
    int32_t pressure_max = 0;
    int32_t pressure_range = 0;
    float pressure_scale = 0.0f;
    platform::TabletPacket packets[kTabletQueuePackets] = {};
    uint32_t packet_count = 0;
    int32_t origin_x = 0;
    int32_t origin_y = 0;
    int32_t stored_pressure = 100;
};

// Makes `driver` the one the tablet talks to (null: the system's again).
void use_tablet_driver(TabletState& t, platform::TabletDriver* driver);

int32_t init_tablet(TabletState& t, void* window);
int32_t set_tablet_origin(TabletState& t);
int32_t close_tablet(TabletState& t);
int32_t reset_tablet_pressure(TabletState& t);
int32_t read_tablet_packets(TabletState& t);
int32_t read_tablet_pressure(TabletState& t, int32_t index);
int32_t read_raw_tablet_pressure(const TabletState& t, int32_t index);
int32_t packet_invert(const TabletState& t, int32_t index);
int32_t packet_status(const TabletState& t, int32_t index);
int32_t tablet_x(const TabletState& t, int32_t index);
int32_t tablet_y(const TabletState& t, int32_t index);

}  // namespace vel
