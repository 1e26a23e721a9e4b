// The example filters in examples/lua, each against the same filter written
// here with the script API's rules.
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>

#include "filters/color_models.h"
#include "platform/line_file.h"
#include "script/lua_fixture.h"

namespace vel::test {
namespace {

// 1/255 as a decimal literal. Expected bytes are compared exactly, so the scale must be the same
// double the scripts see.
constexpr double kUnit = 0.00392156862745098;

// A script's value as the byte a writer stores.
uint8_t byte_of(double v) {
    // Truncates and never rounds: 0.5 gives 127.5, stored as 127. Values below 1 become 0 before
    // the cast, which also covers negatives and NaN, since NaN fails both comparisons.
    const double t = v * 255.0;
    return t >= 255.0 ? 255 : t >= 1.0 ? static_cast<uint8_t>(t) : 0;
}

std::string example(const char* name) {
    return std::string(VEL_SOURCE_DIR) + "/examples/lua/" + name;
}

class LuaExamples : public LuaTest {
  protected:
    using PixelRule = std::function<void(int32_t x, int32_t y, const uint8_t* in, uint8_t* out)>;

    // Runs the example and compares every destination pixel with the rule,
    // and the layer with the destination.
    void expect_pixels(const char* name, const Options& o, const PixelRule& rule) {
        // Copied before the run, so the rule still sees the original pixels whatever the script
        // does to the engine's buffers.
        std::vector<uint8_t> source(src(), src() + static_cast<size_t>(kW) * kH * 4);
        run_file(example(name).c_str(), o);
        // The message after << is evaluated only when the assertion fails, so boxes[0] isn't
        // touched while the list is empty.
        ASSERT_TRUE(boxes.empty()) << boxes[0].text;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                const uint8_t* in = source.data() + (static_cast<size_t>(y) * kW + x) * 4;
                // Alpha starts as the source alpha and the rules write just the three colours, so
                // a filter that changes alpha fails.
                uint8_t want[4] = {0, 0, 0, in[3]};
                rule(x, y, in, want);
                for (int c = 0; c < 4; ++c) {
                    ASSERT_EQ(dst_px(x, y)[c], want[c])
                        << name << " at " << x << ", " << y << " channel " << c;
                    // Layer channels have 16 bits with the byte in the upper half: 255 is expected
                    // as 65280.
                    ASSERT_EQ(layer_px(x, y)[c], want[c] << 8);
                }
            }
    }
};

TEST_F(LuaExamples, Invert) {
    expect_pixels("invert.lua", Options(), [](int32_t, int32_t, const uint8_t* in, uint8_t* out) {
        for (int c = 0; c < 3; ++c) out[c] = byte_of(1 - in[c] * kUnit);
    });
}

TEST_F(LuaExamples, InvertStopsAtEscapeKeepingTheRowsDone) {
    // The first question about Escape is answered no, the second yes. Rows 0 and 1 are then
    // finished, and row 2 still shows its blue of 200.
    escapes = {false, true};
    run_file(example("invert.lua").c_str());
    EXPECT_EQ(dst_px(0, 1)[2], byte_of(1 - 200 * kUnit));
    EXPECT_EQ(dst_px(0, 2)[2], 200);
    EXPECT_EQ(layer_px(0, 1)[2], byte_of(1 - 200 * kUnit) << 8);
}

TEST_F(LuaExamples, Sepia) {
    Options o;
    o.slider[0] = 250;
    // The share of the original that stays, here 0.25: at 0 the result is pure sepia, at 1 the
    // source.
    const double keep = 250 * 0.001;
    expect_pixels("sepia.lua", o, [keep](int32_t, int32_t, const uint8_t* in, uint8_t* out) {
        const double r = in[0] * kUnit, g = in[1] * kUnit, b = in[2] * kUnit;
        // The weights add up to more than 1, so bright pixels can exceed the range and rely on
        // byte_of to hold them at 255.
        const double sr = 0.393 * r + 0.769 * g + 0.189 * b;
        const double sg = 0.349 * r + 0.686 * g + 0.168 * b;
        const double sb = 0.272 * r + 0.534 * g + 0.131 * b;
        out[0] = byte_of(sr + (r - sr) * keep);
        out[1] = byte_of(sg + (g - sg) * keep);
        out[2] = byte_of(sb + (b - sb) * keep);
    });
}

TEST_F(LuaExamples, HsvShift) {
    Options o;
    o.slider[0] = 250;
    o.slider[1] = 500;
    // The sliders become a turn of 90 degrees and a saturation factor of 1.5.
    const double shift = 250 * 0.001 * 360, saturation = 1 + 500 * 0.001;
    expect_pixels("hsv_shift.lua", o, [=](int32_t, int32_t, const uint8_t* in, uint8_t* out) {
        double h, s, v;
        RgbToHsv(in[0], in[1], in[2], h, s, v);
        // RgbToHsv reports greys with a negative hue, and those must not be turned. Pixel (50,
        // 40), with all channels at 200, takes this branch.
        if (h < 0) {
            h = 0;
        } else {
            h = h + shift;
            // Wraps into 0 to 360: a hue of 300 becomes 390, then 390 - 1 * 360 = 30.
            h = h - std::floor(h / 360) * 360;  // Lua's %
        }
        s = s * saturation;
        HsvToRgb(h > 359 ? 359 : h, s > 1 ? 1 : s, v > 1 ? 1 : v, out[0], out[1], out[2]);
    });
}

TEST_F(LuaExamples, Vignette) {
    Options o;
    o.slider[0] = 800;
    o.slider[1] = 300;
    const double strength = 800 * 0.001, inner = 300 * 0.001;
    const double cx = (kW - 1) / 2.0, cy = (kH - 1) / 2.0;
    // Distance from the centre to a corner pixel, which makes d exactly the fraction of the way to
    // the corner.
    const double reach = std::sqrt(cx * cx + cy * cy);
    expect_pixels("vignette.lua", o, [=](int32_t x, int32_t y, const uint8_t* in, uint8_t* out) {
        const double dx = x - cx, dy = y - cy;
        const double d = std::sqrt(dx * dx + dy * dy) / reach;
        // Zero up to the inner radius, then rising to 1 at the corner. There f = 1 - 0.8 = 0.2, so
        // blue falls from 200 to about 40.
        const double t = d > inner ? (d - inner) / (1 - inner) : 0;
        const double f = 1 - strength * t * t;
        for (int c = 0; c < 3; ++c) out[c] = byte_of(in[c] * kUnit * f);
    });
    EXPECT_LT(dst_px(0, 0)[2], 100);  // the corners are dark
}

TEST_F(LuaExamples, RecordZigzagWritesAPaintScriptAndNoPixels) {
    std::filesystem::create_directories(dir / "scripts");
    const std::string start = dir.string() + static_cast<char>(platform::kPathSeparator);
    VEL_SetStartDir(start.c_str());
    Options o;
    o.slider[0] = 100;  // two zigzags
    o.slider[1] = 250;  // brush size 12
    const auto before = engine().layers.slots[2].pixels.data()[0];
    run_file(example("record_zigzag.lua").c_str(), o);
    ASSERT_TRUE(boxes.empty()) << boxes[0].text;
    // Binary mode keeps the \r\n pairs, which are part of the expected text.
    std::ifstream in(dir / "scripts" / "luapaint.srp", std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    // The centre (32, 24) is R = 128, G = 120, B = 200.
    const std::string want =
        std::string("1554\r\nDescription\r\n1\r\n \r\nRandomSeed\r\n1\r\n") +
        "SetBrushSize\r\n12\r\nSetBrushOpacity\r\n100\r\n" + "SetColor\r\n" +
        std::to_string(static_cast<int>(128 * kUnit * 255)) + "\r\n" +
        std::to_string(static_cast<int>(120 * kUnit * 255)) + "\r\n" +
        std::to_string(static_cast<int>(200 * kUnit * 255)) + "\r\n" +
        "DrawStart\r\n0\r\n0\r\n-1\r\nSmoothPlot2\r\n0\r\n0\r\n0\r\n1\r\n0\r\n" +
        "SmoothPlot2\r\n0\r\n12\r\n0\r\n0\r\n0\r\n" + "SmoothPlot2\r\n16\r\n36\r\n0.5\r\n0\r\n0\r\n" +
        "SmoothPlot2\r\n32\r\n12\r\n1\r\n0\r\n0\r\n" + "SmoothPlot2\r\n48\r\n36\r\n0.5\r\n0\r\n0\r\n" +
        "SmoothPlot2\r\n64\r\n12\r\n0\r\n0\r\n0\r\n" +
        "SmoothPlot2\r\n0\r\n0\r\n0\r\n0\r\n1\r\nDrawStop\r\n1\r\nScriptEnd\r\n";
    // Two zigzags over a width of 64 put a point every 16 pixels, alternating between a quarter
    // and three quarters of the height (12 and 36), while the third value climbs from 0 to 1 at
    // the middle and back. The colours repeat the scaling and truncation because 128 * kUnit * 255
    // could land just under 128 and print as 127.
    EXPECT_EQ(text, want);
    EXPECT_EQ(engine().layers.slots[2].pixels.data()[0], before);
}

}  // namespace
}  // namespace vel::test
