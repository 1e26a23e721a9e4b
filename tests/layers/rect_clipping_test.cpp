// Rectangles that overhang the canvas: the merges and the layer reader take the
// part on the canvas into the matching part of the host's buffer and leave the
// rest, and the guard values around the buffer, as the host had them. Each
// case is checked against a model that works pixel by pixel on whole-canvas
// results.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "canvas_fixture.h"

namespace {

using RectClipping = Canvas;

struct Rect {
    int32_t x, y, w, h;
};

constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
constexpr int32_t kCanvasW = 24, kCanvasH = 6;  // the fixture's canvas

const Rect kRects[] = {
    {2, 1, 5, 3},                          // inside
    {0, 0, kCanvasW, kCanvasH},            // the whole canvas
    {-2, 1, 5, 3},                         // left edge
    {21, 1, 5, 3},                         // right edge
    {2, -2, 5, 3},                         // top edge
    {2, 4, 5, 3},                          // bottom edge
    {-2, -2, 5, 4},                        // top-left corner
    {21, -1, 5, 3},                        // top-right corner
    {-3, 4, 5, 4},                         // bottom-left corner
    {22, 5, 4, 3},                         // bottom-right corner
    {-1, -1, kCanvasW + 2, kCanvasH + 2},  // beyond every edge
    {kCanvasW, 0, 3, 3},                   // wholly outside, each side
    {-3, 0, 3, 3},
    {0, kCanvasH, 2, 2},
    {0, -2, 2, 2},
    {1, 1, 0, 3},  // empty and negative sides
    {1, 1, 3, 0},
    {1, 1, -3, 2},
    {1, 1, 2, -1},
    {kMax - 1, 0, 3, 2},  // positions near the limits: x + w passes 2^31
    {0, kMax, 2, 2},
    {kMin, 0, 3, 2},
    {0, kMin + 1, 2, 2},
    {kMax, kMax, kMax, kMax},
    {kMin, kMin, kMax, 1},  // reaches to -1: still outside
    {0, 0, kMin, kMin},
    {0, 0, kMax, kMin},
};

constexpr std::size_t kGuard = 16;  // values before and after the buffer
constexpr uint16_t kGuardValue = 0xBEEF;
constexpr std::size_t kLargestModelled = 4096;  // pixels of a buffer the test makes

// The host's own content of rectangle pixel (i, j).
uint16_t host_value(int64_t i, int64_t j, int c) {
    return static_cast<uint16_t>(((i * 7 + j * 13 + c * 29 + 1) * 97) & 0xFFFF);
}

bool modelled(const Rect& r) {
    return r.w > 0 && r.h > 0 && int64_t{r.w} * r.h <= int64_t{kLargestModelled};
}

// A host buffer of `row_values` 16-bit values per row (at least 4 * w) with
// guards before and after; rectangles too large to make get a small buffer
// that nothing may touch.
struct HostBuffer {
    std::vector<uint16_t> values;
    std::size_t row_values = 0;
    std::size_t rows = 0;

    HostBuffer(const Rect& r, std::size_t padding) {
        if (modelled(r)) {
            row_values = static_cast<std::size_t>(r.w) * 4 + padding;
            rows = static_cast<std::size_t>(r.h);
        } else {
            row_values = 64;
            rows = 1;
        }
        values.assign(2 * kGuard + row_values * rows, kGuardValue);
        for (std::size_t j = 0; j < rows; ++j)
            for (std::size_t k = 0; k < row_values; ++k)
                values[kGuard + j * row_values + k] =
                    host_value(static_cast<int64_t>(k / 4), static_cast<int64_t>(j), static_cast<int>(k % 4));
    }
    uint16_t* data() { return values.data() + kGuard; }
};

class Runner : public RectClipping {
  protected:
    static_assert(kCanvasW == kW && kCanvasH == kH);
    void SetUp() override {
        RectClipping::SetUp();
        uint16_t* bg = layer(1);
        uint16_t* top = layer(2, "Normal", 60);
        uint16_t* multiply = layer(3, "Multiply", 100);
        for (int32_t i = 0; i < kW * kH; ++i)
            for (int c = 0; c < 4; ++c) {
                bg[i * 4 + c] = static_cast<uint16_t>(c == 3 ? 65535 : (i * 2731 + c * 9001) & 0xFF00);
                top[i * 4 + c] =
                    static_cast<uint16_t>(c == 3 ? (i * 5101) & 0xFFFF : (i * 1237 + c * 40503) & 0xFF00);
                multiply[i * 4 + c] = static_cast<uint16_t>(c == 3 ? (i % 3) * 30000 : 0x8000 + c * 0x1000);
            }
    }

    // Runs `call` on every rectangle and compares the buffer with `expect`,
    // which gives a pixel's channels for a rectangle pixel on the canvas.
    void check(const char* name, std::size_t padding,
               const std::function<void(uint16_t*, int32_t, const Rect&)>& call,
               const std::function<void(const Rect&, std::vector<uint16_t>&)>& canvas_model) {
        for (const Rect& r : kRects) {
            SCOPED_TRACE(::testing::Message()
                         << name << " (" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")");
            HostBuffer host(r, padding);
            std::vector<uint16_t> expected = host.values;
            if (modelled(r)) {
                std::vector<uint16_t> canvas;  // the model's result over the whole canvas
                canvas_model(r, canvas);
                for (int64_t j = 0; j < r.h; ++j)
                    for (int64_t i = 0; i < r.w; ++i) {
                        const int64_t cx = r.x + i, cy = r.y + j;
                        if (cx < 0 || cy < 0 || cx >= kW || cy >= kH) continue;
                        for (int c = 0; c < 4; ++c)
                            expected[kGuard + static_cast<std::size_t>(j) * host.row_values +
                                     static_cast<std::size_t>(i) * 4 + c] =
                                canvas[static_cast<std::size_t>(cy * kW + cx) * 4 + c];
                    }
            }
            call(host.data(), static_cast<int32_t>(host.row_values * 2), r);
            ASSERT_EQ(host.values, expected);
        }
    }
};

TEST_F(Runner, MergeRectFlattensThePartOnTheCanvas) {
    check(
        "VEL_MergeRect", 0,
        [](uint16_t* dst, int32_t, const Rect& r) { VEL_MergeRect(dst, r.x, r.y, r.w, r.h); },
        [](const Rect&, std::vector<uint16_t>& canvas) {
            canvas.assign(static_cast<std::size_t>(kW) * kH * 4, 0x5555);
            VEL_Merge(canvas.data());
        });
    VEL_MergeRect(nullptr, 0, 0, 1, 1);
}

TEST_F(Runner, MergeLayerIntoRectLaysThePartOnTheCanvasOverTheHostPixels) {
    for (int32_t slot : {2, 3}) {
        check(
            slot == 2 ? "VEL_MergeLayerIntoRect Normal" : "VEL_MergeLayerIntoRect Multiply", 0,
            [slot](uint16_t* dst, int32_t, const Rect& r) {
                VEL_MergeLayerIntoRect(slot, dst, r.x, r.y, r.w, r.h);
            },
            [slot](const Rect& r, std::vector<uint16_t>& canvas) {
                // The host's pixels placed where the rectangle lies, then the
                // layer merged over the whole canvas.
                canvas.assign(static_cast<std::size_t>(kW) * kH * 4, 0);
                for (int64_t cy = 0; cy < kH; ++cy)
                    for (int64_t cx = 0; cx < kW; ++cx)
                        for (int c = 0; c < 4; ++c)
                            canvas[static_cast<std::size_t>(cy * kW + cx) * 4 + c] =
                                host_value(cx - r.x, cy - r.y, c);
                VEL_MergeLayerInto(slot, canvas.data());
            });
    }
    uint16_t one[4] = {};
    VEL_MergeLayerIntoRect(9, one, 0, 0, 1, 1);  // a slot without pixels
    VEL_MergeLayerIntoRect(2, nullptr, 0, 0, 1, 1);
    EXPECT_EQ(one[3], 0);
}

TEST_F(Runner, GetRGBA64LayerRectCopiesThePartOnTheCanvasAtTheHostStride) {
    // Two pixels of padding per row show that rows step by the host's stride
    // and that the padding stays.
    check(
        "VEL_GetRGBA64LayerRect", 8,
        [](uint16_t* dst, int32_t stride, const Rect& r) {
            VEL_GetRGBA64LayerRect(dst, stride, 2, r.x, r.y, r.w, r.h);
        },
        [this](const Rect&, std::vector<uint16_t>& canvas) {
            const uint16_t* plane = vel::engine().layers.slots[2].pixels.data();
            canvas.assign(plane, plane + static_cast<std::size_t>(kW) * kH * 4);
        });
}

// Rectangles wider than any buffer the compositor can address are refused by
// the merges, even where part of them is on the canvas.
TEST_F(Runner, MergesRefuseRectanglesTooWideToAddress) {
    std::vector<uint16_t> buf(2 * kGuard + 64, kGuardValue);
    const std::vector<uint16_t> before = buf;
    VEL_MergeRect(buf.data() + kGuard, -(kMax - 4), 0, kMax, 1);
    VEL_MergeLayerIntoRect(2, buf.data() + kGuard, 0, 0, kMax / 4, 1);
    VEL_MergeRect(buf.data() + kGuard, 0, 0, 1 << 28, 1 << 28);
    EXPECT_EQ(buf, before);
}

}  // namespace
