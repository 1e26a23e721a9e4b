// Displacement bump, quick blur and photo pop: effects that the dispatcher
// and the host share.
#pragma once

#include <cstdint>

namespace vel {

struct Engine;

// Renders the pattern script at `path`, tiles it over the canvas as a bump
// map and displaces the source buffer along it into the destination buffer
// (background colour `background` where samples fall off the canvas), then
// unpremultiplies and stores the result. A script that does not load skips
// the displacement. Throws std::bad_alloc when the texture cannot be had.
void displacement_bump(Engine& e, const char* path, double amount, int32_t background);

// Box blur of a host RGB24 block: radius value div 5, strength x 0.01.
void blur_more_rgb24(uint8_t* block, int32_t width, int32_t height, int32_t radius, int32_t strength);

// The saturation factor photo pop uses for a saturation value x (1 at 50).
double photo_pop_saturation(double x);
// Sharpen, optional hard contrast, contrast `a`, then saturation of the
// current layer; 1 after the final store, 0 when it did not happen.
int32_t photo_pop(Engine& e, int32_t a, double x, int32_t flag);

}  // namespace vel
