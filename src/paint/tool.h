// Tool selection: the tool's settings, its grit patterns and its brush tip.
#pragma once

#include <cstdint>

namespace vel {

struct Engine;

struct ToolArgs {
    float tip_gain = 0.0f;
    int32_t grit_cell_size = 0;
    int32_t cell_threshold = 0;
    int32_t fill_threshold = 0;
    int32_t softness = 0;
    int32_t color_variation = 0;
    int32_t grit_length = 0;
    int32_t blend_strength = 0;
    int32_t primary_strength = 0;
    int32_t remix = 0;
    int32_t invert = 0;
    const char* grit_pattern = nullptr;
    const char* brush_shape = nullptr;
    int32_t shape_rotation = 0;
};

// The guarded body of VEL_SetTool.
void set_tool(Engine& e, const ToolArgs& args);

// The procedural grit patterns for cell size n (> 0) into the twenty dab
// buffers; reads of the grit tables wrap around to their start.
void make_procedural_grit(Engine& e, int32_t n);

}  // namespace vel
