// The window's view of the canvas: where the canvas sits on screen, the zoom,
// and the 24-bit picture of the visible part that the engine renders. Zoom is
// n:1 (each canvas pixel shown n times across and down) or 1:d (every d-th
// canvas pixel shown).
#pragma once

#include <cstdint>
#include <vector>

namespace paint {

struct CanvasRect {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // canvas pixels, [x0, x1) x [y0, y1)
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

class View {
  public:
    void set_canvas(int32_t width, int32_t height);
    void set_window(int32_t width, int32_t height);

    // Zoom steps: ..., 1:3, 1:2, 1:1, 2:1, 3:1, ...; the point under the
    // window position (wx, wy) stays where it is.
    void zoom_by(int32_t steps, int32_t wx, int32_t wy);
    void reset_zoom();
    void pan(int32_t dx, int32_t dy);
    int32_t zoom_n() const { return n_; }
    int32_t zoom_d() const { return d_; }

    // The canvas position under a window position (fractional when zoomed in).
    void to_canvas(double wx, double wy, double& cx, double& cy) const;

    // Renders the whole visible part, or only `area` of it, into the picture.
    void render_all();
    void render_area(CanvasRect area);

    // The picture and where its top-left corner goes in the window.
    const uint8_t* pixels() const { return pixels_.data(); }
    int32_t width() const { return vw_; }
    int32_t height() const { return vh_; }
    int32_t stride() const { return stride_; }
    int32_t screen_x() const { return sx_; }
    int32_t screen_y() const { return sy_; }

  private:
    void layout();

    int32_t cw_ = 0, ch_ = 0, ww_ = 0, wh_ = 0;
    int32_t n_ = 1, d_ = 1;
    int32_t px_ = 0, py_ = 0;  // window position of canvas pixel (0, 0)
    CanvasRect visible_;
    int32_t vw_ = 0, vh_ = 0, stride_ = 0, sx_ = 0, sy_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace paint
