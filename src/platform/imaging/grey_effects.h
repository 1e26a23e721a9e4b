// The imaging library's kernels on grey planes (one byte per pixel, row 0 on
// top, strides in bytes). Each returns true on success and false, writing
// nothing, on bad arguments or when scratch memory cannot be had.
#pragma once

#include <cstdint>

namespace vel::imaging {

// RGB relief: the grey plane's Sobel slopes x depth (0..) lit from azimuth / elevation (radians), times the
// RGB source into dst.
bool emboss_rgb(const uint8_t* grey, int32_t width, int32_t height, int32_t grey_stride, double azimuth,
                double elevation, int32_t depth, const uint8_t* src, int32_t src_stride, uint8_t* dst,
                int32_t dst_stride);
// Canny edges of a packed plane into the packed plane `edges` (0 on edges, 255 elsewhere): Gaussian sigma,
// low threshold as a share of the high one, high threshold as the share of edge candidates above it.
bool canny_edge_detector(const uint8_t* grey, int32_t width, int32_t height, uint8_t* edges, double sigma,
                         double tlow, double thigh);
// Tone bands: the plane box-smoothed by `radius`, then `ridges` alternating 0/255 bands across 0..255; white
// != 0 draws the ridges white.
bool fingerprint(const uint8_t* grey, int32_t width, int32_t height, int32_t grey_stride, uint8_t* out,
                 int32_t out_stride, int32_t ridges, int32_t radius, int32_t white);
// Value-noise clouds: `octaves` 1..16, `frequency` lattice cells across the plane (at least 1), `persistence`
// 0..1 per octave.
bool generate_hugo_noise(uint8_t* plane, int32_t width, int32_t height, int32_t stride, int32_t octaves,
                         double frequency, double persistence);
// Gradient-noise clouds, six octaves from four cells across, each `persistence` 0..1 of the one before.
bool generate_perlin_noise(uint8_t* plane, int32_t width, int32_t height, int32_t stride, double persistence);

}  // namespace vel::imaging
