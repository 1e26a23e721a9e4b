// The scripting runtime's module-wide state.
#pragma once

#include <cstdint>

namespace vel {

namespace platform {
struct LineFile;
}

struct ScriptState {
    // While set, the pixel readers read the destination buffer.
    uint8_t single_buffer = 0;
    // The paint script being recorded; null when none is open.
    platform::LineFile* paint_file = nullptr;
};

}  // namespace vel
