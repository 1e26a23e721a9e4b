// Colour sampler exports: 0 wherever there is no plane to read.
#include "core/engine.h"
#include "layers/pixel_exchange.h"
#include "paint/color_sampling.h"
#include "velcore.h"

using namespace vel;

namespace {

const LayerSlot* slot_at(int32_t slot) {
    // The check comes before the indexing, so a bad slot number ends as null and reads as 0.
    if (!valid_slot(slot)) return nullptr;
    return &engine().layers.slots[slot];
}

int32_t rgba_of(const uint16_t* px) {
    return px ? rgba_form(px) : 0;
}
int32_t color_of(const uint16_t* px) {
    return px ? color_form(px) : 0;
}

}  // namespace

// Coordinates outside the canvas read the nearest edge pixel. The caller's plane must hold
// layer_stride values for each of the H rows.
extern "C" VEL_API int32_t VEL_GetRGBAAt(int32_t x, int32_t y, const uint16_t* plane) {
    return rgba_of(sample_host_plane(engine(), plane, x, y));
}
// Uses the layer's own width, height and pitch, so coordinates are clamped to the layer and not to
// the canvas.
extern "C" VEL_API int32_t VEL_GetRGBAAtSurface(int32_t x, int32_t y) {
    return rgba_of(sample_slot(engine().layers.current, x, y));
}
extern "C" VEL_API int32_t VEL_GetRGBAAtLayer(int32_t x, int32_t y, int32_t slot) {
    return rgba_of(sample_slot(slot_at(slot), x, y));
}
// Reads the undo back buffer, the same source VEL_CopyBlendBufferUnderLayer loads from.
extern "C" VEL_API int32_t VEL_GetRGBAAtUnderLayer(int32_t x, int32_t y) {
    return rgba_of(sample_back_buffer(engine(), x, y));
}
extern "C" VEL_API int32_t VEL_GetRGBAAtTrace(int32_t x, int32_t y) {
    return rgba_of(sample_slot(slot_at(kTraceSlot), x, y));
}
extern "C" VEL_API int32_t VEL_GetColorAt(int32_t x, int32_t y, const uint16_t* plane) {
    return color_of(sample_host_plane(engine(), plane, x, y));
}
extern "C" VEL_API int32_t VEL_GetColorAtSurface(int32_t x, int32_t y) {
    return color_of(sample_slot(engine().layers.current, x, y));
}
extern "C" VEL_API int32_t VEL_GetColorAtLayer(int32_t x, int32_t y, int32_t slot) {
    return color_of(sample_slot(slot_at(slot), x, y));
}
extern "C" VEL_API int32_t VEL_GetColorAtUnderLayer(int32_t x, int32_t y) {
    return color_of(sample_back_buffer(engine(), x, y));
}
extern "C" VEL_API int32_t VEL_GetColorAtTrace(int32_t x, int32_t y) {
    return color_of(sample_slot(slot_at(kTraceSlot), x, y));
}
extern "C" VEL_API int32_t VEL_GetColorAtHistory(int32_t x, int32_t y) {
    // Apart from this test the result equals VEL_GetColorAtUnderLayer; without an undo step it is
    // 0, whatever the back buffer holds.
    if (VEL_CanUndo() != 1) return 0;
    return color_of(sample_back_buffer(engine(), x, y));
}
