// Pen tablet input.
#include "core/engine.h"
#include "io/tablet.h"
#include "velcore.h"

using namespace vel;

// Forwards the host's tablet calls to the one TabletState in the engine, so all of them share its
// context, packets and origin. The host initialises first, then reads a batch of packets before
// asking for figures by index.
extern "C" VEL_API int32_t VEL_InitTablet(void* window) {
    return init_tablet(engine().io.tablet, window);
}
extern "C" VEL_API int32_t VEL_SetTabletOrigin(void) {
    return set_tablet_origin(engine().io.tablet);
}
extern "C" VEL_API int32_t VEL_CloseTablet(void) {
    return close_tablet(engine().io.tablet);
}
extern "C" VEL_API int32_t VEL_ResetTabletPressure(void) {
    return reset_tablet_pressure(engine().io.tablet);
}
// The returned count bounds the valid indices, 0 to count - 1, until the next read replaces the
// batch.
extern "C" VEL_API int32_t VEL_ReadTabletPackets(void) {
    return read_tablet_packets(engine().io.tablet);
}
// Not a pure query: with a context open, an index outside the batch advances the synthetic ramp.
extern "C" VEL_API int32_t VEL_ReadTabletPressure(int32_t index) {
    return read_tablet_pressure(engine().io.tablet, index);
}
extern "C" VEL_API int32_t VEL_ReadRawTabletPressure(int32_t index) {
    return read_raw_tablet_pressure(engine().io.tablet, index);
}
extern "C" VEL_API int32_t VEL_IsPacketInvert(int32_t index) {
    return packet_invert(engine().io.tablet, index);
}
extern "C" VEL_API int32_t VEL_PacketStatus(int32_t index) {
    return packet_status(engine().io.tablet, index);
}
extern "C" VEL_API int32_t VEL_ReadTabletX(int32_t index) {
    return tablet_x(engine().io.tablet, index);
}
extern "C" VEL_API int32_t VEL_ReadTabletY(int32_t index) {
    return tablet_y(engine().io.tablet, index);
}
