// The brush, tool and colour settings the host sets one by one, with the
// values derived from them when they are set. All zero at load; they survive
// from one document to the next.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel {

struct Engine;

inline constexpr int32_t kSampleTableLength = 1000;
inline constexpr std::size_t kSourceNameCapacity = 1024;

struct BrushSettings {
    // Colours: R, G, B, A. A is 0xFFFF after every setter.
    uint16_t color[4] = {};
    uint16_t banks[4][4] = {};

    // Colour pick-up from the blend buffer.
    int32_t blend_strength = 0;
    int32_t blend_inverse = 0;  // 256 - strength, updated only for strengths > 0
    int32_t primary_strength = 0;
    int32_t primary_inverse = 0;
    uint8_t remix = 0;
    uint8_t temp_disable = 0;  // one-shot

    // Coverage.
    int32_t density_threshold = 0;
    int32_t opacity = 0;        // percent
    int32_t opacity_scale = 0;  // opacity * 1.28, a factor over 128
    int32_t solid_mode = 0;
    int32_t image_brush_mode = 0;

    // Colour variation.
    int32_t color_vary = 0;
    int32_t pix_color_vary = 0;
    int32_t pix_lum_vary = 0;

    // Write rules.
    int32_t alpha_lock = 0;
    int32_t color_lock = 0;
    int32_t blob_lock = 0;
    int32_t alpha_level = 0;
    uint8_t erase = 0;       // one-shot
    uint8_t mask_maker = 0;  // until the next tool change

    // Shape, size and rotation.
    int32_t brush_size = 0;
    int32_t sample_count = 0;
    int32_t sample_table[kSampleTableLength] = {};
    int32_t rotate_mode = 0;
    int32_t rotation_angle = 0;
    float rotation_sin = 0.0f;
    float rotation_cos = 0.0f;

    // Mix.
    int32_t mix_mode = 0;
    int32_t mix_amount = 0;
    int32_t mix_inverse = 0;
    int32_t posterize_shift = 0;

    // Dabs left before the renderer picks another grit pattern.
    int32_t drawing_length = 0;

    // Tool parameters stored by the tool selection.
    float tip_gain = 0.0f;
    int32_t grit_cell_size = 0;
    int32_t cell_threshold = 0;
    int32_t fill_threshold = 0;
    uint8_t softness = 0;
    int32_t grit_length = 0;
    uint8_t invert = 0;
    int32_t shape_rotation = 0;

    // The current grit pattern: dab buffer index (-1: none yet) and the byte
    // offset of its origin inside that buffer.
    int32_t grit_buffer = -1;
    std::size_t grit_offset = 0;

    // Tip source cache: the name and rotation the cached source was made with.
    char source_name[kSourceNameCapacity] = {};
    int32_t source_rotation = 0;
};

// Setters (internal forms of the exports).
void set_color(BrushSettings& b, int32_t r, int32_t g, int32_t bl);
void set_color16(BrushSettings& b, int32_t r, int32_t g, int32_t bl);
void set_color_banks(BrushSettings& b, const int32_t rgb[12]);
void set_blend_strength(BrushSettings& b, int32_t s);
void set_primary_strength(BrushSettings& b, int32_t s);
void set_opacity(BrushSettings& b, int32_t percent);
void set_pix_color_vary(Engine& e, int32_t v);
void set_pix_lum_vary(Engine& e, int32_t v);
void set_rotate_mode(BrushSettings& b, int32_t mode, int32_t degrees);
void set_size(BrushSettings& b, int32_t n);
void set_scale_size(BrushSettings& b, int32_t n);
void set_mix_mode(BrushSettings& b, int32_t mode, int32_t amount);

}  // namespace vel
