// Exports of the fills, the wand, the selection shapes, the filled shapes,
// gradients and text.
#include "core/engine.h"
#include "core/errors.h"
#include "filters/fills.h"
#include "filters/shapes.h"
#include "filters/text.h"
#include "velcore.h"

using namespace vel;

// Host entry points for fills, selections, shapes, gradients and text, each handing its arguments
// to the function that does the work. Drawing and selection calls return nothing and run under a
// guard with their own label; the font and text calls run quietly and return a number. The flood
// mask painter is called directly.
extern "C" VEL_API void VEL_IPLFloodFill(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y,
                                         int32_t tolerance, const char* mode) {
    guarded("IPLFloodFill Excpt", [&] { flood_fill(engine(), r, g, b, x, y, tolerance, mode); });
}

// Has no guard around it. The function it calls returns at once on a null image or mask, and
// otherwise needs both to cover the whole canvas, four bytes and one byte a pixel.
extern "C" VEL_API void VEL_ColorRGBA32FromFloodMask(uint8_t* image, const uint8_t* flood_mask, int32_t r,
                                                     int32_t g, int32_t b, int32_t a) {
    color_from_flood_mask(engine(), image, flood_mask, r, g, b, a);
}

extern "C" VEL_API void VEL_IPLMaskWand(int32_t x, int32_t y, int32_t tolerance, int32_t strength,
                                        const char* mode) {
    guarded("IPLMaskWand Excpt", [&] { mask_wand(engine(), x, y, tolerance, strength, mode); });
}

extern "C" VEL_API void VEL_IPLMaskEllipse(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t strength) {
    guarded("IPLMaskEllipse Excpt", [&] { mask_ellipse(engine(), x0, y0, x1, y1, strength); });
}

extern "C" VEL_API void VEL_IPLMaskRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                             int32_t strength) {
    guarded("IPLMaskRectangle Excpt", [&] { mask_rectangle(engine(), x0, y0, x1, y1, strength); });
}

extern "C" VEL_API void VEL_IPLRectangle(int32_t r, int32_t g, int32_t b, int32_t x0, int32_t y0, int32_t x1,
                                         int32_t y1, int32_t opacity) {
    guarded("IPLRectangle Excpt", [&] { draw_rectangle(engine(), r, g, b, x0, y0, x1, y1, opacity); });
}

extern "C" VEL_API void VEL_IPLEllipse(int32_t r, int32_t g, int32_t b, int32_t x0, int32_t y0, int32_t x1,
                                       int32_t y1, int32_t opacity) {
    guarded("IPLEllipse Excpt", [&] { draw_ellipse(engine(), r, g, b, x0, y0, x1, y1, opacity); });
}

extern "C" VEL_API void VEL_IPLGradient(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2,
                                        int32_t b2, int32_t r3, int32_t g3, int32_t b3, int32_t r4,
                                        int32_t g4, int32_t b4, int32_t count, int32_t x0, int32_t y0,
                                        int32_t x1, int32_t y1, const char* type) {
    // Four colours are packed in order, three numbers each, whatever the count says; the count
    // goes along separately, so the second colour starts at index 3.
    const int32_t rgb[12] = {r1, g1, b1, r2, g2, b2, r3, g3, b3, r4, g4, b4};
    guarded("IPLGradient Excpt", [&] { draw_gradient(engine(), rgb, count, x0, y0, x1, y1, type); });
}

extern "C" VEL_API int32_t VEL_ChooseFont(void) {
    // Stays 0 when choosing the font ends in an exception.
    int32_t result = 0;
    quietly([&] { result = choose_font(engine()); });
    return result;
}

// The four unnamed integers are accepted to keep the call's shape and have no effect on the text.
extern "C" VEL_API int32_t VEL_IPLText(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t,
                                       int32_t, int32_t, int32_t, const char* text, int32_t flag) {
    int32_t result = 0;
    quietly([&] { result = draw_text(engine(), r, g, b, x, y, text, flag); });
    return result;
}
