// Selection shapes, filled shapes and gradients.
#include "filters/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/engine.h"
#include "platform/heap.h"
#include "layers/pixel_exchange.h"
#include "paint/alpha_utilities.h"
#include "platform/imaging/draw.h"
#include "platform/imaging/gradient.h"
#include "velcore.h"

namespace vel {

namespace {

// Frees the destination buffer however the body ends.
struct DestinationBufferScope {
    // Runs on early returns and exceptions too, and also drops a block the host had allocated
    // before. The export acts on engine(), so the Engine passed to the drawing functions must be
    // that one.
    ~DestinationBufferScope() { VEL_IPLFreeDstBuffer32(); }
};

// A drag may run in any direction: (30, 5) to (10, 20) becomes left 10, top 5, right 30, bottom
// 20.
imaging::PixelRect normalised(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// The grey of a selection strength s: t(s * 2.559), as a colour v + v·256 + v·65536.
uint32_t strength_grey(int32_t s) {
    // The product is cut, not rounded: 50 gives 127 and 100 gives 255 (from 255.9). Beyond 100 the
    // byte wraps, so 101 gives 2.
    const auto v = static_cast<uint32_t>(static_cast<uint8_t>(static_cast<int32_t>(s * 2.559)));
    return v + v * 256u + v * 65536u;
}

// The merge strength of an opacity 0..100.
int32_t opacity_strength(int32_t o) {
    // Cut toward zero as well: 50 gives 127.
    return static_cast<int32_t>(o * 2.55);
}

// Runs `draw(block)` on the mask saved as an RGB24 picture and loads the
// picture back as the mask when it succeeds.
template <class Draw>
void through_mask_picture(Engine& e, Draw draw) {
    // Without a mask or a canvas there is nothing to draw into, and the shape is silently dropped.
    if (!e.mask.values || e.doc.pixel_count() == 0) return;
    HeapBuffer<uint8_t> block;
    block.allocate_or_throw(e.doc.pixel_count() * 3);
    VEL_SaveMask(block.data(), e.doc.W * 3);
    // Drawing happens on a copy, so a failed draw leaves the mask as it was.
    if (draw(block.data())) VEL_LoadMask(block.data(), e.doc.W * 3, e.doc.W, e.doc.H);
}

// Clears a fresh destination buffer to (r, g, b, 0), runs `draw(D)` and, when
// it succeeds, weighs D and merges it with `strength`.
template <class Draw>
void through_destination(Engine& e, int32_t r, int32_t g, int32_t b, int32_t strength, Draw draw) {
    DestinationBufferScope scope;
    VEL_IPLAllocDstBuffer32();
    // The export swallows a refused allocation, so the only sign of it is an absent or wrongly
    // sized buffer; this must be checked before the clear writes W*H*4 bytes.
    if (!e.ipl.IPLDstBuffer32 || e.ipl.IPLDstBuffer32.size() != e.doc.pixel_count() * 4) return;
    uint8_t* D = e.ipl.IPLDstBuffer32.data();
    // Alpha 0 keeps the pixels outside the shape from counting as painted, while they already
    // carry the requested colour.
    const uint8_t clear[4] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 0};
    clear_rgba32(D, e.doc.W * 4, e.doc.W, e.doc.H, clear);
    if (!draw(D)) return;
    // The weighing has to come before the merge, which itself is given only a mode, a strength and
    // the alpha lock.
    adjust_rgba32_by_mask_and_texture(e, D, 0, 0, e.doc.W, e.doc.H);
    merge_rgba32(e, D, 0, strength);
}

}  // namespace

int32_t drag_radius(int32_t a, int32_t b) {
    // The difference of two 32-bit coordinates can need 33 bits, but its half fits again. A drag
    // from 10 to 31 gives 10; one from 10 to 12 gives 1, raised to 2.
    const int64_t extent = std::llabs(int64_t{a} - b) / 2;
    return static_cast<int32_t>(std::max<int64_t>(2, extent));
}

void mask_ellipse(Engine& e, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t strength) {
    const int32_t rx = drag_radius(x0, x1), ry = drag_radius(y0, y1);
    // The centre is measured from the smaller corner, so the left and top edges stay on the drag.
    // From 10 to 31 it is 20 with radius 10, spanning 10 to 30; from 10 to 12 it is 12 with radius
    // 2, spanning 10 to 14.
    const int64_t cx = int64_t{std::min(x0, x1)} + rx, cy = int64_t{std::min(y0, y1)} + ry;
    if (cx > INT32_MAX || cy > INT32_MAX) return;  // wholly off any canvas
    const uint32_t grey = strength_grey(strength);
    through_mask_picture(e, [&](uint8_t* block) {
        return imaging::draw_ellipse(block, e.doc.W, e.doc.H, 3, e.doc.W * 3, grey, static_cast<int32_t>(cx),
                                     static_cast<int32_t>(cy), rx, ry, 1, 1.0, 2);
    });
}

void mask_rectangle(Engine& e, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t strength) {
    const imaging::PixelRect rect = normalised(x0, y0, x1, y1);
    const uint32_t grey = strength_grey(strength);
    // The rectangle goes into the same RGB24 copy of the mask as the ellipse, so selection already
    // there remains outside it.
    through_mask_picture(e, [&](uint8_t* block) {
        return imaging::fill_transparent_rect(block, e.doc.W, e.doc.H, 3, e.doc.W * 3, rect, grey, 1.0);
    });
}

void draw_rectangle(Engine& e, int32_t r, int32_t g, int32_t b, int32_t x0, int32_t y0, int32_t x1,
                    int32_t y1, int32_t opacity) {
    const imaging::PixelRect rect = normalised(x0, y0, x1, y1);
    // Red sits in the low byte and the top byte is full alpha: (255, 128, 0) becomes 0xFF0080FF.
    // Each component must be 0..255, or it spills into its neighbour's byte.
    const uint32_t colour = static_cast<uint32_t>(r) + static_cast<uint32_t>(g) * 256u +
                            static_cast<uint32_t>(b) * 65536u + 255u * 16777216u;
    through_destination(e, r, g, b, opacity_strength(opacity), [&](uint8_t* D) {
        return imaging::fill_solid_rect(D, e.doc.W, e.doc.H, 4, e.doc.W * 4, rect, colour);
    });
}

void draw_ellipse(Engine& e, int32_t r, int32_t g, int32_t b, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                  int32_t opacity) {
    const int32_t rx = drag_radius(x0, x1), ry = drag_radius(y0, y1);
    const int64_t cx = int64_t{std::min(x0, x1)} + rx, cy = int64_t{std::min(y0, y1)} + ry;
    // The sum is made in 64 bits so that this test, and not an overflow, catches a centre the
    // 32-bit arguments below could not hold.
    if (cx > INT32_MAX || cy > INT32_MAX) return;
    // Blue in the low byte, unlike the clear colour: hosts have always seen
    // the ellipse drawn this way.
    const uint32_t colour = static_cast<uint32_t>(b) + static_cast<uint32_t>(g) * 256u +
                            static_cast<uint32_t>(r) * 65536u + 255u * 16777216u;
    through_destination(e, r, g, b, opacity_strength(opacity), [&](uint8_t* D) {
        return imaging::draw_ellipse(D, e.doc.W, e.doc.H, 4, e.doc.W * 4, colour, static_cast<int32_t>(cx),
                                     static_cast<int32_t>(cy), rx, ry, 1, 100.0, 4);
    });
}

// Turns the host's R, G, B triples into the table both gradient calls take. A count above 4 is cut
// to 4, and entries beyond the count stay zero.
GradientStops gradient_stops(const int32_t rgb[12], int32_t count) {
    GradientStops s;
    auto put = [&](int32_t stop, int32_t colour, uint8_t transparency, double position) {
        uint8_t* c = s.colours + stop * 4;
        c[0] = static_cast<uint8_t>(rgb[colour * 3 + 2]);
        c[1] = static_cast<uint8_t>(rgb[colour * 3 + 1]);
        c[2] = static_cast<uint8_t>(rgb[colour * 3 + 0]);
        c[3] = transparency;
        s.positions[stop] = position;
    };
    if (count <= 1) {
        // One colour fading out (none given) or in (one given).
        const uint8_t first = count == 1 ? 0 : 255;
        // Both stops use the first colour, even when the count is 0, so rgb must be filled in that
        // case too. The fourth bytes run 255 to 0 for a count of 0 and 0 to 255 for a count of 1;
        // draw_gradient inverts the alpha after drawing.
        put(0, 0, first, 0.0);
        put(1, 0, static_cast<uint8_t>(255 - first), 100.0);
        s.count = 2;
        return s;
    }
    s.count = std::min(count, 4);
    // Integer division: two colours lie at 0 and 100, three at 0, 50 and 100, four at 0, 33, 66
    // and 99.
    const int32_t step = 100 / (s.count - 1);
    for (int32_t k = 0; k < s.count; ++k) put(k, k, 0, static_cast<double>(k * step));
    return s;
}

void draw_gradient(Engine& e, const int32_t rgb[12], int32_t count, int32_t x0, int32_t y0, int32_t x1,
                   int32_t y1, const char* type) {
    const GradientStops stops = gradient_stops(rgb, count);
    DestinationBufferScope scope;
    VEL_IPLAllocDstBuffer32();
    if (!e.ipl.IPLDstBuffer32 || e.ipl.IPLDstBuffer32.size() != e.doc.pixel_count() * 4) return;
    uint8_t* D = e.ipl.IPLDstBuffer32.data();
    const int32_t w = e.doc.W, h = e.doc.H;
    bool ok = false;
    // The match is exact and case-sensitive; a null or any other type draws the radial form.
    if (type && std::strcmp(type, "Linear") == 0) {
        ok = imaging::gradient_linear(D, w, h, 4, w * 4, x0, y0, x1, y1, stops.colours, stops.positions,
                                      stops.count, 1, 1.0);
    } else {
        // The squares summed as integers (64 bits: host coordinates are
        // unchecked), the root cut toward zero.
        const int64_t dy = int64_t{y1} - y0, dx = int64_t{x1} - x0;
        // The radial form is centred on the first point and reaches to the second: a drag from (0,
        // 0) to (3, 5) gives the root of 34, cut to 5.
        const double radius = std::fabs(std::trunc(std::sqrt(static_cast<double>(dy * dy + dx * dx))));
        ok = imaging::gradient_radial(D, w, h, 4, w * 4, radius, x0, y0, stops.colours, stops.positions,
                                      stops.count, 0, 1.0);
    }
    if (!ok) return;
    // The stops carry transparency, so the alpha is turned over before the weighing, which would
    // otherwise scale the wrong quantity.
    VEL_InvertAlpha_RGBA32(D);
    adjust_rgba32_by_mask_and_texture(e, D, 0, 0, w, h);
    // There is no opacity argument here, so the merge runs at full strength.
    merge_rgba32(e, D, 0, 255);
}

}  // namespace vel
