// Mask exports: thin wrappers over the mask operations.
#include "core/engine.h"
#include "mask/mask_ops.h"
#include "velcore.h"

using namespace vel;

// Takes two colours, a then b, and a mode. As with the other exports here, the host passes no
// handle: the call works on whatever engine() returns.
extern "C" VEL_API void VEL_SetMaskOptions(int32_t a_r, int32_t a_g, int32_t a_b, int32_t b_r, int32_t b_g,
                                           int32_t b_b, int32_t mode) {
    set_mask_options(engine(), a_r, a_g, a_b, b_r, b_g, b_b, mode);
}

extern "C" VEL_API void VEL_InvertMask(void) {
    invert_mask(engine());
}
extern "C" VEL_API void VEL_ClearMask(int32_t r, int32_t g, int32_t b) {
    clear_mask(engine(), r, g, b);
}
// Only a row stride is passed, no width or height, so the host must size dst for the mask the
// engine holds. Loading differs: there the host states the size of its image.
extern "C" VEL_API void VEL_SaveMask(uint8_t* dst, int32_t stride) {
    save_mask(engine(), dst, stride);
}

extern "C" VEL_API void VEL_LoadMask(const uint8_t* src, int32_t stride, int32_t width, int32_t height) {
    load_mask(engine(), src, stride, width, height);
}

extern "C" VEL_API void VEL_CreateImageFromMask(void) {
    create_image_from_mask(engine());
}
extern "C" VEL_API void VEL_CreateAlphaFromMask(void) {
    create_alpha_from_mask(engine());
}
extern "C" VEL_API void VEL_CreateMaskFromImage(void) {
    create_mask_from_image(engine());
}
extern "C" VEL_API void VEL_CreateMaskFromAlpha(void) {
    create_mask_from_alpha(engine());
}
extern "C" VEL_API int32_t VEL_GetMask64(int32_t x, int32_t y) {
    return get_mask64(engine(), x, y);
}

// Neither image comes with a size or stride, so both must already have the layout that
// mark_from_diff expects.
extern "C" VEL_API void VEL_CreateMaskFromDiff_RGBA32(const uint8_t* image1, const uint8_t* image2,
                                                      int32_t value) {
    mark_from_diff(engine(), image1, image2, value);
}

// Calls a mark_ operation, not one of the create_ ones used above; strength goes on to it
// unchanged, as in the exports that follow.
extern "C" VEL_API void VEL_CreateMaskFromRGBAImageColor(const uint8_t* image, int32_t r, int32_t g,
                                                         int32_t b, int32_t strength) {
    mark_rgba_color(engine(), image, r, g, b, strength);
}

extern "C" VEL_API void VEL_CreateMaskFromRGB24ImageColor(const uint8_t* image, int32_t r, int32_t g,
                                                          int32_t b, int32_t strength) {
    mark_rgb24_color(engine(), image, r, g, b, strength);
}

extern "C" VEL_API void VEL_CreateMaskFromFloodMask(const uint8_t* flood_mask, int32_t strength) {
    mark_from_flood_mask(engine(), flood_mask, strength);
}

// Tolerance comes before strength. Both are plain int32_t, as are the colour components, so
// swapped arguments would still compile.
extern "C" VEL_API void VEL_CreateMaskFromRGBAImageColorRange(const uint8_t* image, int32_t r, int32_t g,
                                                              int32_t b, int32_t tolerance,
                                                              int32_t strength) {
    mark_color_range(engine(), image, r, g, b, tolerance, strength);
}

// Compares against a single alpha value, so there is one reference argument where the colour,
// luminance and hue forms take three.
extern "C" VEL_API void VEL_CreateMaskFromRGBAImageAlphaRange(const uint8_t* image, int32_t alpha,
                                                              int32_t tolerance, int32_t strength) {
    mark_alpha_range(engine(), image, alpha, tolerance, strength);
}

extern "C" VEL_API void VEL_CreateMaskFromRGBAImageLuminanceRange(const uint8_t* image, int32_t r, int32_t g,
                                                                  int32_t b, int32_t tolerance,
                                                                  int32_t strength) {
    mark_luminance_range(engine(), image, r, g, b, tolerance, strength);
}

extern "C" VEL_API void VEL_CreateMaskFromRGBAImageHueRange(const uint8_t* image, int32_t r, int32_t g,
                                                            int32_t b, int32_t tolerance, int32_t strength) {
    mark_hue_range(engine(), image, r, g, b, tolerance, strength);
}

// The host gives no length: the pixel count is read from the current document, so the buffer must
// cover as many pixels as the document has.
extern "C" VEL_API void VEL_ApplyMaskToAlpha_RGBA32(uint8_t* buffer) {
    Engine& e = engine();
    apply_mask_to_alpha(e, buffer, e.doc.pixel_count());
}

// Has no buffer argument, unlike the export above: the pixels it works on are reached through the
// engine.
extern "C" VEL_API void VEL_ApplyMaskToAlpha_IPLSrcRGBA(void) {
    apply_mask_to_processing_source(engine());
}

// Two alphas are passed: `alpha` with `tolerance` describes the range to look for, while `a`
// belongs to the r, g, b, a colour at the end. Their order must match replace_alpha_range, as the
// compiler cannot tell one int32_t from another.
extern "C" VEL_API void VEL_ReplaceFromRGBAImageAlphaRange(uint8_t* buffer, int32_t alpha, int32_t tolerance,
                                                           int32_t r, int32_t g, int32_t b, int32_t a) {
    replace_alpha_range(engine(), buffer, alpha, tolerance, r, g, b, a);
}

extern "C" VEL_API void VEL_ClearMasked(int32_t r, int32_t g, int32_t b, int32_t a) {
    clear_masked(engine(), r, g, b, a);
}

extern "C" VEL_API void VEL_ClearMaskedAlpha(int32_t r, int32_t g, int32_t b, int32_t a) {
    clear_masked_alpha(engine(), r, g, b, a);
}

// The host names only the row and gives no buffer size, so dst must have room for whatever
// get_mask_line writes for it; that function's result is returned as it is.
extern "C" VEL_API int32_t VEL_GetMaskLineRLE(uint8_t* dst, int32_t row) {
    return get_mask_line(engine(), dst, row);
}
// Takes no stream length, so the data at src must be a complete line for that row.
extern "C" VEL_API void VEL_PutMaskLineRLE(const uint8_t* src, int32_t row) {
    put_mask_line(engine(), src, row);
}
