// Pattern scripts: a small hand-written text format that draws a picture
// (brush shapes, grit patterns, textures, tiled backgrounds). The format is
// described in docs/pattern-scripts.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel::script_fx {

inline constexpr int32_t kMaxPatternSide = 4096;
inline constexpr std::size_t kMaxScriptBytes = 1 << 20;

enum class PatternOp : uint8_t {
    Fill,
    Rect,
    Disc,
    Line,
    Hatch,
    Noise,
    Clouds,
    Marble,
    Cells,
    Gradient,
    Blend,  // state: how later commands combine (v[0] the blend code)
    Tile,   // state: later geometry wraps around the picture's edges
};

struct PatternCommand {
    PatternOp op = PatternOp::Fill;
    double v[8] = {};        // numbers, in the order the command lists them
    uint8_t color[4] = {};   // R, G, B, A
    uint8_t color2[4] = {};  // the second colour of a gradient
};

struct PatternProgram {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<PatternCommand> commands;
};

// Parses a script text; false (and `out` unspecified) when it is not a
// well-formed pattern script. Numbers are read the same whatever the
// process's locale.
bool parse_pattern_script(const char* text, std::size_t length, PatternProgram& out);

// Reads and parses a file; false when it cannot be read or is not a script.
bool load_pattern_file(const char* path, PatternProgram& out);

// Draws the program into width * height * 4 bytes, written B, G, R, A.
void render_pattern(const PatternProgram& program, uint8_t* block);

}  // namespace vel::script_fx
