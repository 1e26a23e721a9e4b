// Blend buffer exports: loading the colour under the brush, clearing and
// filtering it.
#include "core/engine.h"
#include "layers/pixel_exchange.h"
#include "paint/blend_buffer.h"
#include "velcore.h"

using namespace vel;

namespace {

// The back buffer's image: the current layer as of the last recorded step.
const uint16_t* history_plane(Engine& e) {
    // The image must hold four 16-bit values for each canvas pixel; a missing or shorter one gives
    // null here.
    const auto& b = e.history.back_image;
    return (b && b.size() >= e.doc.pixel_count() * 4) ? b.data() : nullptr;
}

}  // namespace

extern "C" VEL_API void VEL_DoCopyBlendBuffer(int32_t x, int32_t y, const uint16_t* source, int32_t amount,
                                              int32_t keep_color) {
    // Only the low byte of keep_color counts, so 256 acts like 0.
    copy_blend_buffer(engine(), x, y, source, amount, static_cast<uint8_t>(keep_color & 0xFF));
}

extern "C" VEL_API void VEL_CopyBlendBufferSurface(int32_t x, int32_t y, int32_t amount, int32_t keep_color) {
    Engine& e = engine();
    copy_blend_buffer(e, x, y, current_canvas_plane(e), amount, static_cast<uint8_t>(keep_color & 0xFF));
}

extern "C" VEL_API void VEL_CopyBlendBufferLayer(int32_t slot, int32_t x, int32_t y, int32_t amount) {
    Engine& e = engine();
    // With keep at 0 the colours of the clipped part are not held over from the load before.
    copy_blend_buffer(e, x, y, canvas_plane(e, slot), amount, 0);
}

extern "C" VEL_API void VEL_CopyBlendBufferHistory(int32_t x, int32_t y, int32_t amount) {
    Engine& e = engine();
    copy_blend_buffer(e, x, y, history_plane(e), amount, 0);
}

// Reads the same back buffer as the history export, so a change to that one changes both.
extern "C" VEL_API void VEL_CopyBlendBufferUnderLayer(int32_t x, int32_t y, int32_t amount) {
    VEL_CopyBlendBufferHistory(x, y, amount);
}

extern "C" VEL_API void VEL_CopyBlendBufferTrace(int32_t x, int32_t y, int32_t amount) {
    Engine& e = engine();
    copy_blend_buffer(e, x, y, canvas_plane(e, kTraceSlot), amount, 0);
}

// Leaves one value per sample, as draw_dab_grit_mask reads it; an image dab reads four per sample,
// so each kind of dab needs its own load.
extern "C" VEL_API void VEL_DoCopyBlendBufferMask(int32_t x, int32_t y, int32_t amount) {
    copy_blend_buffer_mask(engine(), x, y, amount);
}

extern "C" VEL_API void VEL_ClearBlendBuffer(void) {
    // S is the side of the brush buffers, so this clears more than the square a smaller brush
    // loads.
    clear_blend_buffer(engine().paint, engine().doc.S);
}

extern "C" VEL_API void VEL_FilterBlendBuffer(int32_t kind, int32_t level) {
    filter_blend_buffer(engine(), kind, level);
}
