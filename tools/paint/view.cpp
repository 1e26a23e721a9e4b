#include "view.h"

#include <algorithm>

#include "velcore.h"

namespace paint {
namespace {

int64_t floor_div(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

void View::set_canvas(int32_t width, int32_t height) {
    cw_ = width;
    ch_ = height;
    layout();
}

void View::set_window(int32_t width, int32_t height) {
    ww_ = std::max(1, width);
    wh_ = std::max(1, height);
    layout();
}

void View::to_canvas(double wx, double wy, double& cx, double& cy) const {
    cx = (wx - px_) * d_ / n_;
    cy = (wy - py_) * d_ / n_;
}

void View::zoom_by(int32_t steps, int32_t wx, int32_t wy) {
    double cx = 0, cy = 0;
    to_canvas(wx, wy, cx, cy);
    // One signed scale: 2 is 2:1, -2 is 1:2; 1 is 1:1 (no 0 or -1).
    int32_t s = n_ > 1 ? n_ : -d_;
    if (s == -1) s = 1;
    for (int32_t i = 0; i < std::abs(steps); ++i) {
        if (steps > 0)
            s = s == -2 ? 1 : s + 1;
        else
            s = s == 1 ? -2 : s - 1;
        s = std::clamp(s, -16, 32);
    }
    n_ = s > 0 ? s : 1;
    d_ = s > 0 ? 1 : -s;
    px_ = static_cast<int32_t>(wx - cx * n_ / d_);
    py_ = static_cast<int32_t>(wy - cy * n_ / d_);
    layout();
}

void View::reset_zoom() {
    n_ = d_ = 1;
    px_ = py_ = 0;
    layout();
}

void View::pan(int32_t dx, int32_t dy) {
    px_ += dx;
    py_ += dy;
    layout();
}

void View::layout() {
    // Canvas columns whose picture is at least partly in the window; when
    // reducing, start on a column that is shown (a multiple of d).
    CanvasRect v;
    if (n_ > 1) {
        v.x0 = static_cast<int32_t>(std::max<int64_t>(0, floor_div(-px_, n_)));
        v.y0 = static_cast<int32_t>(std::max<int64_t>(0, floor_div(-py_, n_)));
        v.x1 = static_cast<int32_t>(std::min<int64_t>(cw_, floor_div(ww_ - px_ + n_ - 1, n_)));
        v.y1 = static_cast<int32_t>(std::min<int64_t>(ch_, floor_div(wh_ - py_ + n_ - 1, n_)));
    } else {
        v.x0 = static_cast<int32_t>(std::max<int64_t>(0, -static_cast<int64_t>(px_) * d_));
        v.y0 = static_cast<int32_t>(std::max<int64_t>(0, -static_cast<int64_t>(py_) * d_));
        v.x1 = static_cast<int32_t>(std::min<int64_t>(cw_, static_cast<int64_t>(ww_ - px_) * d_));
        v.y1 = static_cast<int32_t>(std::min<int64_t>(ch_, static_cast<int64_t>(wh_ - py_) * d_));
    }
    visible_ = v;
    if (v.empty()) {
        vw_ = vh_ = 0;
        return;
    }
    // Reducing shows w div d columns of w: a last partial step is not shown.
    vw_ = n_ > 1 ? (v.x1 - v.x0) * n_ : (v.x1 - v.x0) / d_;
    vh_ = n_ > 1 ? (v.y1 - v.y0) * n_ : (v.y1 - v.y0) / d_;
    stride_ = (vw_ * 3 + 3) & ~3;
    pixels_.assign(static_cast<std::size_t>(stride_) * vh_, 0);
    sx_ = px_ + v.x0 * n_ / d_;
    sy_ = py_ + v.y0 * n_ / d_;
}

void View::render_all() {
    render_area(visible_);
}

void View::render_area(CanvasRect a) {
    if (vw_ == 0 || vh_ == 0) return;
    const CanvasRect& v = visible_;
    a.x0 = std::max(a.x0, v.x0);
    a.y0 = std::max(a.y0, v.y0);
    a.x1 = std::min(a.x1, v.x1);
    a.y1 = std::min(a.y1, v.y1);
    if (a.empty()) return;
    // When reducing, only every d-th column from the visible start is shown:
    // move the area's start onto one and round its end up to take the last.
    if (d_ > 1) {
        a.x0 = v.x0 + (a.x0 - v.x0) / d_ * d_;
        a.y0 = v.y0 + (a.y0 - v.y0) / d_ * d_;
        a.x1 = std::min<int32_t>(cw_, a.x0 + ((a.x1 - a.x0 + d_ - 1) / d_) * d_);
        a.y1 = std::min<int32_t>(ch_, a.y0 + ((a.y1 - a.y0 + d_ - 1) / d_) * d_);
    }
    const int32_t ox = (a.x0 - v.x0) * n_ / d_, oy = (a.y0 - v.y0) * n_ / d_;
    VEL_SetScale(n_, d_);
    VEL_SetViewSize(vw_ - ox, vh_ - oy);
    VEL_Render(pixels_.data() + static_cast<std::size_t>(oy) * stride_ + static_cast<std::size_t>(ox) * 3,
               stride_, a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0);
}

}  // namespace paint
