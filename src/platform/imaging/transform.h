// The imaging library's geometric transforms. Transforms are collected in one
// list (cleared, then added to) and a process call maps every destination
// pixel through them, in the order they were added, to the source position it
// samples. Centre offsets (cx, cy) move a transform's centre from the middle of
// the canvas by half their value, so -w..w sweeps the whole width. Each add
// call returns false, adding nothing, on bad sizes or values it cannot map.
#pragma once

#include <cstdint>
#include <memory>

namespace vel::imaging {

class Transform {
  public:
    virtual ~Transform() = default;
    // Maps `n` positions in place, from the positions sampled so far to the
    // source positions they take their colour from. Called once per row, so
    // the per-pixel work stays inside one non-virtual loop.
    virtual void map_row(double* xs, double* ys, int32_t n) const = 0;
};

// A transform defined point by point by `Map`, a callable (double& x, double& y).
template <class Map>
class PointTransform final : public Transform {
  public:
    explicit PointTransform(Map map) : map_(std::move(map)) {}
    void map_row(double* xs, double* ys, int32_t n) const override {
        for (int32_t i = 0; i < n; ++i) map_(xs[i], ys[i]);
    }

  private:
    Map map_;
};

template <class Map>
std::unique_ptr<Transform> make_point_transform(Map map) {
    return std::make_unique<PointTransform<Map>>(std::move(map));
}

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

// Rectangle to ellipse (direction 0) or back (else); radii rx, ry > 0 px about the centre offset (cx, cy).
bool add_elliptical_transform(int32_t width, int32_t height, double rx, double ry, double cx, double cy,
                              int32_t direction);
// Magnifying bulge of `radius` px: source radius (2R / pi) asin(r / R).
bool add_lens_transform(int32_t width, int32_t height, double radius, double cx, double cy);
// Marbled turbulence: `power` phase turns of the turbulence, displacement up to x_scale / y_scale px.
bool add_marble_transform(int32_t width, int32_t height, double power, double x_scale, double y_scale);
// Slides by (dx, dy) whole px; edge 0 wraps around, 1 leaves the background, 2 and up repeat the edge.
bool add_offset_transform(int32_t width, int32_t height, double dx, double dy, int32_t edge);
// Pulls toward the centre within `radius` px: source radius r sin(pi r / 2R)^(-amount / 100).
bool add_pinch_transform(int32_t width, int32_t height, double radius, double amount, int32_t cx, int32_t cy);
// Rings within `radius` px of `wavelength` and `amplitude` px fading outward; mode 0 radial, else tangential.
bool add_ripple_transform(int32_t width, int32_t height, double radius, double wavelength, double amplitude,
                          double cx, double cy, int32_t mode);
// Whirl within `radius` px: turned by angle (degrees) (1 - r / R)^2.
bool add_spin_transform(int32_t width, int32_t height, double radius, double angle, int32_t cx, int32_t cy);
// Swinging whirl within `radius` px: turned by angle (degrees) sin(2 pi waves r / R) (1 - r / R).
bool add_spin_wave_transform(int32_t width, int32_t height, double radius, double angle, double waves,
                             int32_t cx, int32_t cy);
// Sine shift of `amplitude` px and `wavelength` px; direction 0 rows sideways, 1 columns up and down, 2 both.
bool add_wave_transform(int32_t width, int32_t height, double amplitude, double wavelength,
                        int32_t direction);
// Funhouse lobes within `radius` px of the centre: source radius r (1 + 0.3 sin(n theta) (1 - r / R)), n = 2
// + style.
bool add_wow_transform(int32_t width, int32_t height, double radius, int32_t style);
// Triangle-wave shift of `amplitude` px and `period` px, directions as for the wave.
bool add_zig_zag_transform(int32_t width, int32_t height, double amplitude, int32_t period,
                           int32_t direction);
// Frosted glass: each pixel from a seeded random spot up to `spread` whole px away, kept on the canvas.
bool add_random_transform(int32_t width, int32_t height, double spread);

// The source positions of destination row y (width pixels) through the list,
// into xs and ys; false when the list is empty or the row is unusable.
bool map_positions(int32_t y, int32_t width, double* xs, double* ys);

// Maps every pixel of `dst` (width x height, `bpp` 1..4 bytes per pixel)
// through the transform list. Mode 0 takes the nearest source pixel; any other
// mode samples bilinearly, with weights on a 1/256 pixel grid. Samples that fall outside the source take the
// background colour (channel i in bits 8i..8i+7). False, writing nothing, when
// the list is empty or the rasters are unusable.
bool transform_process(const uint8_t* src, int32_t width, int32_t height, int32_t src_stride, uint8_t* dst,
                       int32_t dst_stride, int32_t bpp, int32_t mode, uint32_t background);

}  // namespace vel::imaging
