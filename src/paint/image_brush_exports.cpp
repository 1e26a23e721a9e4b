// Image brush exports. The brush is sized from the current brush size and
// limited by S; the guarded ones record their message on any failure.
#include "core/engine.h"
#include "core/errors.h"
#include "paint/image_brush.h"
#include "velcore.h"

using namespace vel;

namespace {

// One brush lives in the engine's paint state and is shared by all these exports, so what one call
// leaves there the next one works on.
ImageBrush& brush() {
    return engine().paint.image_brush;
}
int32_t brush_size() {
    return engine().paint.brush.brush_size;
}
// S is also passed as the blend buffer's row length, so a picture within this limit is no wider
// than that buffer.
int32_t max_side() {
    return engine().doc.S;
}

}  // namespace

extern "C" VEL_API void VEL_LoadImageBrush(const char* path) {
    guarded("LoadImageBrush Excpt", [&] { load_image_brush_file(brush(), path, max_side()); });
}

extern "C" VEL_API void VEL_LoadImageBrushFromRGBA32(const uint8_t* pixels, int32_t width, int32_t height) {
    guarded("LoadImageBrushFromRGBA32 Excpt", [&] {
        // The rows are taken as packed, and this bound keeps width * 4 within int32: the largest
        // width let through is 536870911.
        if (width <= 0 || height <= 0 || width > INT32_MAX / 4) return;
        load_image_brush_rgba32(brush(), pixels, width, height, width * 4, max_side());
    });
}

extern "C" VEL_API void VEL_LoadImageBrushArray(const char* path) {
    // For a strip the limit applies to the height, which is the frame's side; the width may be
    // larger.
    guarded("LoadImageBrushArray Excpt", [&] { load_image_brush_strip_file(brush(), path, max_side()); });
}

extern "C" VEL_API void VEL_FillImageBrush(int32_t r, int32_t g, int32_t b) {
    guarded("FillImageBrush Excpt", [&] { fill_image_brush(brush(), r, g, b, brush_size()); });
}

extern "C" VEL_API void VEL_ColorImageBrush(int32_t r, int32_t g, int32_t b) {
    guarded("ColorImageBrush Excpt", [&] { color_image_brush(brush(), r, g, b, brush_size()); });
}

extern "C" VEL_API void VEL_CopyToImageBrush(void) {
    guarded("CopyToImageBrush Excpt", [&] {
        Engine& e = engine();
        copy_to_image_brush(brush(), e.paint.blend_buffer.data(), e.doc.S, brush_size());
    });
}

extern "C" VEL_API void VEL_SizeImageBrush(void) {
    guarded("SizeImageBrush Excpt", [&] { size_image_brush(brush(), brush_size()); });
}

extern "C" VEL_API void VEL_RotateImageBrush(int32_t degrees) {
    // Turns the sized brush, so VEL_SizeImageBrush has to come first.
    guarded("RotateImageBrush Excpt", [&] { rotate_image_brush(brush(), degrees, rotate_by_effect); });
}

extern "C" VEL_API void VEL_CopyFromImageBrush(int32_t keep_percent) {
    quietly([&] {
        Engine& e = engine();
        // Sizes the brush itself, which discards the turned picture's validity.
        copy_from_image_brush(brush(), keep_percent, e.paint.blend_buffer.data(), e.doc.S, brush_size());
    });
}

extern "C" VEL_API void VEL_CopyFromImageBrushRotate(int32_t keep_percent) {
    Engine& e = engine();
    // Allocates nothing and lays the picture left by the last VEL_RotateImageBrush, if no sizing
    // came in between.
    copy_from_image_brush_rotate(brush(), keep_percent, e.paint.blend_buffer.data(), e.doc.S);
}

extern "C" VEL_API void VEL_CopyFromImageBrushArray(float t) {
    // Changes only the source; the frame reaches the blend buffer through a later
    // VEL_CopyFromImageBrush.
    quietly([&] { copy_from_image_brush_array(brush(), t); });
}

extern "C" VEL_API void VEL_SaveImageBrush(const char* path) {
    guarded("SaveImageBrush Excpt", [&] { save_image_brush(brush(), path); });
}
