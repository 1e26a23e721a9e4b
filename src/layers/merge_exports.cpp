// Merge and flatten exports.
#include "core/engine.h"
#include "core/errors.h"
#include "layers/merging.h"
#include "velcore.h"

using namespace vel;

// Both slots need planes of the canvas's exact shape, else nothing happens.
extern "C" VEL_API void VEL_MergeLayer(int32_t slot_a, int32_t slot_b) {
    merge_layer(engine(), slot_a, slot_b);
}

extern "C" VEL_API void VEL_MergeLayerIntoRect(int32_t slot, uint16_t* dst, int32_t x, int32_t y,
                                               int32_t width, int32_t height) {
    merge_layer_into_rect(engine(), slot, dst, x, y, width, height);
}

// The picture already in `dst` serves as the backdrop, so the caller must fill all W x H pixels
// first.
extern "C" VEL_API void VEL_MergeLayerInto(int32_t slot, uint16_t* dst) {
    Engine& e = engine();
    merge_layer_into_rect(e, slot, dst, 0, 0, e.doc.W, e.doc.H);
}

extern "C" VEL_API void VEL_MergeRect(uint16_t* dst, int32_t x, int32_t y, int32_t width, int32_t height) {
    merge_rect(engine(), dst, x, y, width, height);
}

// Unlike VEL_MergeLayerInto, this clears the buffer before the layers are laid in.
extern "C" VEL_API void VEL_Merge(uint16_t* dst) {
    Engine& e = engine();
    merge_rect(e, dst, 0, 0, e.doc.W, e.doc.H);
}

// Coordinates off the canvas are clamped to its edge. An empty canvas gives -1.
extern "C" VEL_API int32_t VEL_GetColorAtMerged(int32_t x, int32_t y) {
    return guarded_value("VEL_GetColorAtMerged Excpt", 0, [&] { return color_at_merged(engine(), x, y); });
}
