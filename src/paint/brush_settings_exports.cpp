// Brush, colour, mask and view setters.
#include "core/arith.h"
#include "core/engine.h"
#include "paint/brush_settings.h"
#include "velcore.h"

using namespace vel;

namespace {
BrushSettings& brush() {
    return engine().paint.brush;
}
}  // namespace

// Holds until draw_dab_grit, which writes its own r, g and b over this colour.
extern "C" VEL_API void VEL_SetColor(int32_t r, int32_t g, int32_t b) {
    set_color(brush(), r, g, b);
}
extern "C" VEL_API void VEL_SetColor16(int32_t r, int32_t g, int32_t b) {
    set_color16(brush(), r, g, b);
}
extern "C" VEL_API void VEL_SetColorBanks(int32_t r0, int32_t g0, int32_t b0, int32_t r1, int32_t g1,
                                          int32_t b1, int32_t r2, int32_t g2, int32_t b2, int32_t r3,
                                          int32_t g3, int32_t b3) {
    const int32_t rgb[12] = {r0, g0, b0, r1, g1, b1, r2, g2, b2, r3, g3, b3};
    set_color_banks(brush(), rgb);
}
extern "C" VEL_API void VEL_SetBlendStrength(int32_t strength) {
    set_blend_strength(brush(), strength);
}
extern "C" VEL_API void VEL_SetBlendPrimaryColorStrength(int32_t strength) {
    set_primary_strength(brush(), strength);
}
extern "C" VEL_API void VEL_SetBlendRemix(int32_t remix) {
    brush().remix = static_cast<uint8_t>(remix);
}
extern "C" VEL_API void VEL_TempDisableBlend(void) {
    // Lasts for one dab: both dab paths clear it at their end, even when the dab misses the
    // canvas.
    brush().temp_disable = 1;
}
extern "C" VEL_API void VEL_SetDensity(int32_t density) {
    // Coverage::at skips samples whose grit byte is above the threshold, so density 1 stores 0 and
    // lets only grit bytes of 0 through. The 64-bit subtraction cannot overflow at the lowest
    // int32.
    brush().density_threshold = wrap32(int64_t{density} - 1);
}
extern "C" VEL_API void VEL_SetAlpha(int32_t opacity_percent) {
    set_opacity(brush(), opacity_percent);
}
extern "C" VEL_API void VEL_SetColorVary(int32_t variation) {
    // Shifts a whole dab by one random step: at 10 the draw is 0 to 9, and each channel moves by
    // +5 to -4 times 256.
    brush().color_vary = variation;
}
// Takes the engine because a positive value also makes a table sized by the document's S.
extern "C" VEL_API void VEL_SetPixColorVary(int32_t variation) {
    set_pix_color_vary(engine(), variation);
}
extern "C" VEL_API void VEL_SetPixLumVary(int32_t variation) {
    set_pix_lum_vary(engine(), variation);
}
// Any nonzero value locks alpha, except on a paint layer, whose alpha stays writable.
extern "C" VEL_API void VEL_SetAlphaLocked(int32_t locked) {
    brush().alpha_lock = locked;
}
extern "C" VEL_API void VEL_SetColorLocked(int32_t locked) {
    brush().color_lock = locked;
}
extern "C" VEL_API void VEL_SetBlobLocked(int32_t locked) {
    brush().blob_lock = locked;
}
extern "C" VEL_API void VEL_SetAlphaLevel(int32_t level) {
    brush().alpha_level = level;
}
extern "C" VEL_API void VEL_SetImageBrushMode(int32_t mode) {
    brush().image_brush_mode = mode;
}
// Nonzero turns any coverage above 0 into 65535, which removes soft edges.
extern "C" VEL_API void VEL_SetSolidBrushMode(int32_t mode) {
    brush().solid_mode = mode;
}
extern "C" VEL_API void VEL_SetRotateBrushMode(int32_t mode, int32_t degrees) {
    set_rotate_mode(brush(), mode, degrees);
}
extern "C" VEL_API void VEL_SetSize(int32_t size) {
    set_size(brush(), size);
}
// Belongs after VEL_SetSize, which resets the sample count and supplies the upper limit used here.
extern "C" VEL_API void VEL_SetScaleSize(int32_t size) {
    set_scale_size(brush(), size);
}
extern "C" VEL_API void VEL_SetMixMode(int32_t mode, int32_t amount) {
    set_mix_mode(brush(), mode, amount);
}
extern "C" VEL_API void VEL_SetTracingMode(int32_t tracing) {
    engine().doc.tracing_mode = static_cast<uint8_t>(tracing);
}
// Once the count is below 1, switch_grit picks another pattern at the next dab and refills it from
// grit_length.
extern "C" VEL_API void VEL_DecDrawingLength(void) {
    --brush().drawing_length;
}
// Sends draw_dab_grit down the mask path, which returns before the flag is reset, so it stays on
// from dab to dab.
extern "C" VEL_API void VEL_SetMaskMakerOn(void) {
    brush().mask_maker = 1;
}
extern "C" VEL_API void VEL_SetEraseModeOn(void) {
    brush().erase = 1;
}
extern "C" VEL_API void VEL_DisplayMask(int32_t display) {
    engine().mask.display = static_cast<uint8_t>(display);
}
// Image dabs are weighed by the mask only while this is nonzero; dabs painted into the mask ignore
// it.
extern "C" VEL_API void VEL_EnableMask(int32_t enable) {
    engine().mask.enabled = static_cast<uint8_t>(enable);
}
extern "C" VEL_API void VEL_SetScale(int32_t scale_n, int32_t scale_d) {
    engine().doc.scale_n = scale_n;
    engine().doc.scale_d = scale_d;
}
extern "C" VEL_API void VEL_SetOffset(int32_t x, int32_t y) {
    engine().doc.offset_x = x;
    engine().doc.offset_y = y;
}
extern "C" VEL_API void VEL_SetViewSize(int32_t width, int32_t height) {
    engine().doc.view_width = width;
    engine().doc.view_height = height;
}
// The grid belongs to the host; the engine accepts the values and keeps nothing.
extern "C" VEL_API void VEL_SetGrid(int32_t) {}
extern "C" VEL_API void VEL_SetGridSpacing(int32_t) {}
