// View rendering export.
#include "core/engine.h"
#include "core/errors.h"
#include "layers/render.h"
#include "velcore.h"

using namespace vel;

// Hands its arguments on unchanged and returns nothing, so the host gets no sign of whether
// anything was drawn.
extern "C" VEL_API void VEL_Render(uint8_t* bitmap, int32_t stride, int32_t x, int32_t y, int32_t width,
                                   int32_t height) {
    quietly([&] { render_view(engine(), bitmap, stride, x, y, width, height); });
}
