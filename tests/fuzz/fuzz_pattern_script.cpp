// The pattern-script parser, and the renderer on what it accepts (up to a
// size that keeps one input quick).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/script_fx/pattern_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    vel::script_fx::PatternProgram program;
    if (!vel::script_fx::parse_pattern_script(reinterpret_cast<const char*>(data), size, program)) return 0;
    if (program.width <= 0 || program.height <= 0) return 0;
    if (static_cast<int64_t>(program.width) * program.height > 128 * 128) return 0;
    std::vector<uint8_t> block(static_cast<std::size_t>(program.width) * program.height * 4);
    vel::script_fx::render_pattern(program, block.data());
    return 0;
}
