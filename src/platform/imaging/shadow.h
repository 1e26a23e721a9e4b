// Contrast mask and drop shadow on RGBA rasters (bpp 4; RGB is accepted by
// the contrast mask). False, changing nothing, on bad arguments.
#pragma once

#include <cstdint>

namespace vel::imaging {

// Contrast mask in place: the luma is inverted, blurred by a Gaussian of
// deviation `radius` and laid over the colours in soft light, so shadows open
// and highlights are held; `sharpen` set sharpens a little afterwards. Alpha
// is kept. `mode` is accepted for the call's form.
bool contrast_mask(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t sharpen,
                   double radius, int32_t mode);

// Drop shadow: a new w x h RGBA picture (*out, *out_w, *out_h; released with
// release_image) of the picture's shapes over a shadow made from their alpha,
// moved `distance` pixels towards `direction` degrees (0 right, 90 down),
// softened by a blur of `softness` pixels, in the colour `color`
// (R + G 256 + B 65536) at `opacity` percent (0 counts as 100). With
// `shape_over` 0 the picture holds the shadow alone.
bool drop_shadow(const uint8_t* px, int32_t w, int32_t h, int32_t bpp, uint8_t** out, int32_t* out_w,
                 int32_t* out_h, int32_t distance, int32_t softness, int32_t color, int32_t opacity,
                 int32_t direction, int32_t shape_over);

// Releases a picture a kernel handed out.
void release_image(uint8_t* image);

}  // namespace vel::imaging
