// The imaging library's geometric transforms. Transforms are collected in one
// list (cleared, then added to) and a process call maps every destination
// pixel through them, in the order they were added, to the source position it
// samples.
#pragma once

#include <cstdint>
#include <memory>

namespace vel::imaging {

class Transform {
  public:
    virtual ~Transform() = default;
    // The source position that destination pixel (x, y) takes its colour from.
    virtual void map(double x, double y, double& sx, double& sy) const = 0;
};

void clear_all_transforms();
// Appends a transform; false for a null one.
bool add_transform(std::unique_ptr<Transform> transform);
// Displacement along a bump map: the grey plane (plane_w x plane_h bytes, rows
// packed) is tiled over the canvas, and each pixel samples the source
// amount * gradient / 512 pixels away, the gradient being the difference of
// the plane's two neighbours along each axis. The plane is copied. False on
// bad sizes or when the copy cannot be had.
bool add_bump_map_displacement_transform(int32_t width, int32_t height, float amount, const uint8_t* plane,
                                         int32_t plane_w, int32_t plane_h);

// Moves the picture (width x height) by (dx, dy). Mode 2 wraps it around, so
// what leaves one edge comes back at the other; any other mode leaves the
// uncovered part to the background colour of the process call. False for
// sizes that are not positive or offsets that are not finite.
bool add_offset_transform(int32_t width, int32_t height, double dx, double dy, int32_t mode);

// Maps every pixel of `dst` (width x height, `bpp` 1..4 bytes per pixel)
// through the transform list. Mode 0 takes the nearest source pixel; any other
// mode samples bilinearly. Samples that fall outside the source take the
// background colour (channel i in bits 8i..8i+7). False, writing nothing, when
// the list is empty or the rasters are unusable.
bool transform_process(const uint8_t* src, int32_t width, int32_t height, int32_t src_stride, uint8_t* dst,
                       int32_t dst_stride, int32_t bpp, int32_t mode, uint32_t background);

}  // namespace vel::imaging
