// Making, converting and applying the selection mask. Every operation works
// on the one document's mask buffer and does nothing while it is absent.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel {

struct Engine;

// A 16-bit grey level as a mask value: dark is open, light is closed.
inline uint16_t grey_to_mask(int64_t g) {
    if (g <= 255) return 65535;
    return static_cast<uint16_t>(65280 - (g < 65280 ? g : 65280));
}

// The value a marking operation gives a matching pixel for strength a: 0
// marks with 65280 (not 65535), 255 with 0.
inline uint16_t mark_value(int32_t strength) {
    return static_cast<uint16_t>((65535u - static_cast<uint32_t>(strength)) * 256u);
}

// Percent tolerances: per channel on the 8-bit scale, and in hue degrees.
int32_t channel_tolerance(int32_t percent);
int32_t hue_tolerance(int32_t percent);

void set_mask_options(Engine& e, int32_t a_r, int32_t a_g, int32_t a_b, int32_t b_r, int32_t b_g, int32_t b_b,
                      int32_t mode);
void invert_mask(Engine& e);
void clear_mask(Engine& e, int32_t r, int32_t g, int32_t b);
void save_mask(Engine& e, uint8_t* dst, int32_t stride);
void load_mask(Engine& e, const uint8_t* src, int32_t stride, int32_t w, int32_t h);
void create_image_from_mask(Engine& e);
void create_alpha_from_mask(Engine& e);
void create_mask_from_image(Engine& e);
void create_mask_from_alpha(Engine& e);
int32_t get_mask64(Engine& e, int32_t x, int32_t y);

// Marking operations over canvas-sized host images: matching pixels get the
// strength value, the others keep theirs.
void mark_from_diff(Engine& e, const uint8_t* image1, const uint8_t* image2, int32_t value);
void mark_rgba_color(Engine& e, const uint8_t* image, int32_t r, int32_t g, int32_t b, int32_t strength);
void mark_rgb24_color(Engine& e, const uint8_t* image, int32_t r, int32_t g, int32_t b, int32_t strength);
void mark_from_flood_mask(Engine& e, const uint8_t* flood, int32_t strength);
void mark_color_range(Engine& e, const uint8_t* image, int32_t r, int32_t g, int32_t b, int32_t tolerance,
                      int32_t strength);
void mark_alpha_range(Engine& e, const uint8_t* image, int32_t alpha, int32_t tolerance, int32_t strength);
void mark_luminance_range(Engine& e, const uint8_t* image, int32_t r, int32_t g, int32_t b, int32_t tolerance,
                          int32_t strength);
// Hue within the tolerance (percent * 1.8 degrees) of the hue of (r, g, b),
// around the circle.
void mark_hue_range(Engine& e, const uint8_t* image, int32_t r, int32_t g, int32_t b, int32_t tolerance,
                    int32_t strength);

// Scales the alpha of `count` packed RGBA32 pixels by the mask, whatever the
// enabled flag says; at most the canvas is touched.
void apply_mask_to_alpha(Engine& e, uint8_t* buffer, std::size_t count);
void apply_mask_to_processing_source(Engine& e);
// The same for a host image of w x h packed pixels lying at canvas (0, 0):
// each pixel takes the mask value under it, and pixels off the canvas keep
// their alpha.
void apply_mask_to_alpha_rect(Engine& e, uint8_t* buffer, int32_t w, int32_t h);
void replace_alpha_range(Engine& e, uint8_t* buffer, int32_t alpha, int32_t tolerance, int32_t r, int32_t g,
                         int32_t b, int32_t a);
void clear_masked(Engine& e, int32_t r, int32_t g, int32_t b, int32_t a);
// Clears through the mask and the texture map, alpha included; a plain clear
// while the mask is off. Nothing happens when the scratch canvas cannot be had.
void clear_masked_alpha(Engine& e, int32_t r, int32_t g, int32_t b, int32_t a);

// A mask row as a G8 run-length line (the high bytes only), and back.
int32_t get_mask_line(Engine& e, uint8_t* dst, int32_t row);
void put_mask_line(Engine& e, const uint8_t* src, int32_t row);

}  // namespace vel
