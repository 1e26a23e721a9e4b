// Tool selection.
#include "core/engine.h"
#include "core/errors.h"
#include "paint/tool.h"
#include "velcore.h"

using namespace vel;

// Positions 11 and 13 are accepted and dropped; they stay in the signature so that the arguments
// after them keep their places for C callers. Both strings are passed on as bare pointers, so they
// must stay valid for the whole call.
extern "C" VEL_API void VEL_SetTool(float tip_gain, int32_t grit_cell_size, int32_t cell_threshold,
                                    int32_t fill_threshold, int32_t softness, int32_t color_variation,
                                    int32_t grit_length, int32_t blend_strength, int32_t primary_strength,
                                    int32_t remix, int32_t ignored_11, int32_t invert, int32_t ignored_13,
                                    const char* grit_pattern, const char* brush_shape,
                                    int32_t shape_rotation) {
    (void)ignored_11;
    (void)ignored_13;
    // Naming each field matters because most arguments share one type: two swapped integers would
    // compile silently. The engine is fetched inside the guarded body too.
    guarded("SetTool Excpt", [&] {
        ToolArgs t;
        t.tip_gain = tip_gain;
        t.grit_cell_size = grit_cell_size;
        t.cell_threshold = cell_threshold;
        t.fill_threshold = fill_threshold;
        t.softness = softness;
        t.color_variation = color_variation;
        t.grit_length = grit_length;
        t.blend_strength = blend_strength;
        t.primary_strength = primary_strength;
        t.remix = remix;
        t.invert = invert;
        t.grit_pattern = grit_pattern;
        t.brush_shape = brush_shape;
        t.shape_rotation = shape_rotation;
        set_tool(engine(), t);
    });
}
