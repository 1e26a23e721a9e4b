// Pixel and colour functions of filter scripts.
#include <cmath>

#include "filters/color_models.h"
#include "script/lua_fixture.h"

namespace vel::test {
namespace {

// Adds nothing to the fixture but gives these tests their own suite name, which also goes into the
// name of the temporary folder.
class LuaPixelApi : public LuaTest {};

// Results are compared without tolerance. That works because eval prints with 17 significant
// digits, enough to restore the same double.
constexpr double kUnit = 0.00392156862745098;

TEST_F(LuaPixelApi, ReadersScaleTheSourceBytes) {
    // (5, 7) is R = 20, G = 35, B = 200, A = 255; the last column has A = 128.
    const auto v = eval("get_rgba(5, 7)");
    EXPECT_EQ(v, (std::vector<double>{20 * kUnit, 35 * kUnit, 200 * kUnit, 255 * kUnit}));
    EXPECT_EQ(eval("get_alpha(width - 1, 0)"), std::vector<double>{128 * kUnit});
    // The mean is the sum times 1.0 / 3.0; dividing by 3 instead could differ in the last bit and
    // fail the exact comparison.
    EXPECT_EQ(eval("get_value(5, 7)"),
              std::vector<double>{(20 * kUnit + 35 * kUnit + 200 * kUnit) * (1.0 / 3.0)});
}

TEST_F(LuaPixelApi, CoordinatesAreTruncatedAndOffCanvasPointsReadZero) {
    // eval splits the list at each ';' and appends all results of each call, so the answers arrive
    // as one flat list.
    const auto v = eval(
        "get_rgb(-1, 0); get_alpha(width, 0); get_alpha(0, height); get_rgb(1.9, 0); get_rgb(-0.5, 0);"
        "get_alpha('x', {}); get_hsv(-1, 0); get_cmyk(width, 0); get_alpha(0/0, 0); get_alpha(1e300, 0)");
    // Truncation goes towards zero, so -0.5 is column 0 while -1 is outside. Text and tables count
    // as 0 and read the alpha of (0, 0), whereas NaN and 1e300 count as outside and give 0. Points
    // outside are converted as black, hence hue -1 and a full K.
    const std::vector<double> want = {0,           0, 0,               // (-1, 0)
                                      0,                               // x = width
                                      0,                               // y = height
                                      4 * kUnit,   0, 200 * kUnit,     // 1.9 -> 1
                                      0,           0, 200 * kUnit,     // -0.5 -> 0, inside
                                      255 * kUnit,                     // non-numbers read 0
                                      -1,          0, 0,               // hsv of (0, 0, 0)
                                      0,           0, 0,           1,  // cmyk of black
                                      0,           0};
    EXPECT_EQ(v, want);
}

TEST_F(LuaPixelApi, WritersStoreClampedTruncatedBytesAndKeepOtherChannels) {
    // Stored bytes are truncated after clamping: 1.5 gives 255, -0.2 gives 0, and 0.999 gives
    // 254.7, kept as 254. NaN ends up as 0.
    run("set_rgb(1, 0, 1.5, -0.2, 0.5)\n"
        "set_value(2, 0, 1)\n"
        "set_value(3, 0, 0.999)\n"
        "set_alpha(4, 0, 0.5)\n"
        "set_rgba(5, 0, 0, 1, 0, 0)\n"
        "set_rgb(6, 0, 0/0, 1e300, -1e300)\n"
        "set_rgb(-1, 0, 1, 1, 1) set_rgb(width, 0, 1, 1, 1) set_alpha(0, height, 0)\n"
        "set_rgb('a', 'b')\n");
    // Pixel 4 shows that set_alpha leaves the colours alone: 16, 0, 200 is the layer's own colour
    // at x = 4, and only alpha changes to 127.
    const struct {
        int32_t x;
        uint8_t rgba[4];
    } want[] =
        {
            {1, {255, 0, 127, 255}}, {2, {255, 255, 255, 255}}, {3, {254, 254, 254, 255}},
            {4, {16, 0, 200, 127}},  {5, {0, 255, 0, 0}},       {6, {0, 255, 0, 255}},
            {0, {0, 0, 0, 255}},  // set_rgb('a', 'b') wrote black at (0, 0)
        };
    for (const auto& w : want)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(dst_px(w.x, 0)[c], w.rgba[c]) << "x " << w.x << " channel " << c;
    // Wrong argument types and points off the canvas aren't script errors, so no message may
    // appear.
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dst_px(kW - 1, 0)[3], 128);
}

TEST_F(LuaPixelApi, ColourModelWritersClampAsDocumented) {
    // HSV and HSL arguments are limited before conversion, hue to 0 to 359 and the others to 0 to
    // 1, with NaN taken as 0. Lab and CMYK values go to the conversion as they are, so the
    // expected side passes the same raw numbers.
    run("set_hsv(0, 1, 400, 0.5, 2)\n"
        "set_hsv(1, 1, -5, -1, 0.5)\n"
        "set_hsl(2, 1, 400, 2, 0.25)\n"
        "set_hsv(3, 1, 0/0, 0/0, 0/0)\n"
        "set_lab(4, 1, 200, 0, 0)\n"
        "set_lab(5, 1, 50, 20, -30)\n"
        "set_cmyk(6, 1, 0.2, 0.4, 0.6, 0.1)\n"
        "set_cmyk(7, 1, -1, 2, 0, 0)\n");
    uint8_t e[8][3];
    HsvToRgb(359, 0.5, 1, e[0][0], e[0][1], e[0][2]);
    HsvToRgb(0, 0, 0.5, e[1][0], e[1][1], e[1][2]);
    HslToRgb(359, 1, 0.25, e[2][0], e[2][1], e[2][2]);
    HsvToRgb(0, 0, 0, e[3][0], e[3][1], e[3][2]);
    LabToRgb(200, 0, 0, e[4][0], e[4][1], e[4][2]);
    LabToRgb(50, 20, -30, e[5][0], e[5][1], e[5][2]);
    CmykToRgb(0.2, 0.4, 0.6, 0.1, e[6][0], e[6][1], e[6][2]);
    CmykToRgb(-1, 2, 0, 0, e[7][0], e[7][1], e[7][2]);
    for (int x = 0; x < 8; ++x) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(dst_px(x, 1)[c], e[x][c]) << "x " << x << " channel " << c;
        EXPECT_EQ(dst_px(x, 1)[3], 255);
    }
    EXPECT_EQ(dst_px(4, 1)[0], 255);  // Lab beyond white is held to 255
}

TEST_F(LuaPixelApi, ColourModelReadersUseTheEngineConversions) {
    double h, s, v, hl, sl, ll, x, y, z, L, A, B, c, m, ye, k;
    RgbToHsv(20, 35, 200, h, s, v);
    RgbToHsl(20, 35, 200, hl, sl, ll);
    RgbToXyz(20, 35, 200, x, y, z);
    // Lab is reached through XYZ, so the expected values take the same two steps from the bytes.
    XyzToLab(x, y, z, L, A, B);
    // RgbToCmyk takes inverted fractions, not bytes: a red of 20 goes in as 1 - 20 / 255, about
    // 0.92.
    RgbToCmyk(1 - 20 * kUnit, 1 - 35 * kUnit, 1 - 200 * kUnit, c, m, ye, k);
    EXPECT_EQ(eval("get_hsv(5, 7)"), (std::vector<double>{h, s, v}));
    EXPECT_EQ(eval("get_hsl(5, 7)"), (std::vector<double>{hl, sl, ll}));
    EXPECT_EQ(eval("get_lab(5, 7)"), (std::vector<double>{L, A, B}));
    EXPECT_EQ(eval("get_cmyk(5, 7)"), (std::vector<double>{c, m, ye, k}));
}

TEST_F(LuaPixelApi, GreyBlackAndWhiteInTheColourModels) {
    // Single buffer mode comes first so that the readers see the pixels written just before in the
    // same run; otherwise they would return the source. Black must give only K, and white no ink
    // at all.
    const auto v = eval("get_hsv(0, 0); get_cmyk(1, 0); get_cmyk(2, 0)",
                        "single_buffer(true)\n"
                        "set_rgb(0, 0, 0.5, 0.5, 0.5) set_rgb(1, 0, 0, 0, 0) set_rgb(2, 0, 1, 1, 1)");
    double h, s, grey;
    // A written 0.5 is stored as 127, so the expected grey starts from that byte and not from 0.5.
    RgbToHsv(127, 127, 127, h, s, grey);
    const std::vector<double> want = {-1, 0, grey, 0, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(v, want);
}

TEST_F(LuaPixelApi, SingleBufferModeReadsWhatWasWritten) {
    // The setup code and the expressions form one script, so its locals can be listed as results.
    // The first read still gives the source (8, 10, 200) despite the write; after the switch the
    // same call returns the stored bytes, where 0.25 became 63.
    const auto v = eval("a1, a2, a3, b1, b2, b3",
                        "set_rgb(2, 2, 0.5, 0.25, 1)\n"
                        "local a1, a2, a3 = get_rgb(2, 2)\n"
                        "single_buffer(0)\n"  // 0 is true in Lua
                        "local b1, b2, b3 = get_rgb(2, 2)");
    const std::vector<double> want = {8 * kUnit,   10 * kUnit, 200 * kUnit,
                                      127 * kUnit, 63 * kUnit, 255 * kUnit};
    EXPECT_EQ(v, want);
}

TEST_F(LuaPixelApi, BrushColourAndBanksUseTheHighBytes) {
    VEL_SetColor(10, 20, 30);
    // Twelve values fill four banks of three, in the order get_color1 to get_color4 return them.
    VEL_SetColorBanks(1, 2, 3, 255, 128, 0, 7, 8, 9, 250, 251, 252);
    const auto v = eval("get_color(); get_color1(); get_color2(); get_color3(); get_color4()");
    std::vector<double> want;
    for (double b : {10, 20, 30, 1, 2, 3, 255, 128, 0, 7, 8, 9, 250, 251, 252}) want.push_back(b * kUnit);
    EXPECT_EQ(v, want);
    // Index 6 is the first value of the second bank, after three brush and three bank values. A
    // byte of 255 must read as exactly 1.
    EXPECT_EQ(v[6], 1.0);
}

}  // namespace
}  // namespace vel::test
