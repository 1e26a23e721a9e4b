// Selection shapes drawn into the mask, and filled shapes and gradients
// merged into the current layer.
#pragma once

#include <cstdint>

namespace vel {

struct Engine;

// The shapes' radii from a drag: half the extent, at least 2.
int32_t drag_radius(int32_t a, int32_t b);

void mask_ellipse(Engine& e, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t strength);
void mask_rectangle(Engine& e, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t strength);
void draw_rectangle(Engine& e, int32_t r, int32_t g, int32_t b, int32_t x0, int32_t y0, int32_t x1,
                    int32_t y1, int32_t opacity);
void draw_ellipse(Engine& e, int32_t r, int32_t g, int32_t b, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                  int32_t opacity);

// The stop table of a gradient from the host's four colours (R, G, B each)
// and count: colours as B, G, R, transparency records, positions in percent.
struct GradientStops {
    uint8_t colours[16] = {};
    double positions[4] = {};
    int32_t count = 0;
};
GradientStops gradient_stops(const int32_t rgb[12], int32_t count);

void draw_gradient(Engine& e, const int32_t rgb[12], int32_t count, int32_t x0, int32_t y0, int32_t x1,
                   int32_t y1, const char* type);

}  // namespace vel
