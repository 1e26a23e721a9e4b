// Our script-effect layer: numbered effects applied to 4-byte pixels in
// memory (read and written as B, G, R, A) and pattern scripts rendered from
// files. The calling patterns are fixed; the script format is ours (docs/).
#pragma once

#include <cstdint>

namespace vel::script_fx {

// Pattern header: 25 int32 values; entry 4 is the width, entry 5 the height.
struct PatternHeader {
    int32_t values[25] = {};
    int32_t width() const { return values[4]; }
    int32_t height() const { return values[5]; }
};

// A session of the library, begun by initialize() and ended by finish().
bool initialize();
void finish();

// Numbered effects: the first added effect has index 0.
bool add_effect(int32_t number, int32_t count);
void set_effect_value(int32_t effect_index, int32_t parameter_index, int32_t value);
// Applies the added effect to `pixels` (width * height * 4 bytes, B, G, R, A) in place.
bool execute_on_image(uint8_t* pixels, int32_t width, int32_t height);

// Pattern scripts: load (false when the file is not a script this layer can
// run), prepare, read the header, render into width * height * 4 bytes.
bool load_script_from_file(const char* path);
bool init_buffers();
bool read_script_header_from_file(const char* path, PatternHeader& header);
bool execute_script(uint8_t* block);

// Effect 51: rotation in place about the centre, keeping the size; parameter 3
// is the angle in degrees, parameter 4 is 100.
inline constexpr int32_t kRotateEffect = 51;

}  // namespace vel::script_fx
