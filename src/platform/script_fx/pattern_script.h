// Pattern scripts: a small hand-written text format that draws a picture
// (brush shapes, grit patterns, textures). The format is described in
// docs/pattern-scripts.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel::script_fx {

inline constexpr int32_t kMaxPatternSide = 4096;
inline constexpr std::size_t kMaxScriptBytes = 1 << 20;

enum class PatternOp : uint8_t { Fill, Rect, Disc, Line, Hatch, Noise };

struct PatternCommand {
    PatternOp op = PatternOp::Fill;
    double v[8] = {};       // geometry, in the order the command lists it
    uint8_t color[4] = {};  // R, G, B, A
};

struct PatternProgram {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<PatternCommand> commands;
};

// Parses a script text; false (and `out` unspecified) when it is not a
// well-formed pattern script.
bool parse_pattern_script(const char* text, std::size_t length, PatternProgram& out);

// Reads and parses a file; false when it cannot be read or is not a script.
bool load_pattern_file(const char* path, PatternProgram& out);

// Draws the program into width * height * 4 bytes, written B, G, R, A.
void render_pattern(const PatternProgram& program, uint8_t* block);

}  // namespace vel::script_fx
