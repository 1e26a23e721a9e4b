// The run of a filter script: buffers, globals, loading, errors, commits.
#include <cmath>
#include <cstring>

#include "filters/processing_buffers.h"
#include "script/lua_fixture.h"

namespace vel::test {
namespace {

class LuaRunTest : public LuaTest {};

std::vector<uint16_t> layer_copy() {
    const auto& p = engine().layers.slots[2].pixels;
    return std::vector<uint16_t>(p.data(), p.data() + p.size());
}

TEST_F(LuaRunTest, AScriptThatDoesNothingLeavesTheLayerAsItWas) {
    const auto before = layer_copy();
    run("-- nothing\n");
    EXPECT_EQ(layer_copy(), before);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(std::memcmp(src(), dst(), static_cast<size_t>(kW) * kH * 4), 0);
}

TEST_F(LuaRunTest, WritesReachTheLayerThroughTheMask) {
    // The left half of the mask closed: only the right half takes the write.
    Engine& e = engine();
    e.mask.enabled = 1;
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW / 2; ++x) e.mask.values[static_cast<size_t>(y) * kW + x] = 0;
    run("for y = 0, height - 1 do for x = 0, width - 1 do set_rgb(x, y, 1, 1, 1) end end");
    EXPECT_EQ(layer_px(0, 0)[0], 0);
    EXPECT_EQ(layer_px(kW / 2, 3)[0], 0xFF00);
    EXPECT_EQ(layer_px(kW / 2, 3)[3], 0xFF00);
}

TEST_F(LuaRunTest, NeedsBothProcessingBuffers) {
    engine().ipl.IPLDstBuffer32.release();
    const auto before = layer_copy();
    run("set_rgb(0, 0, 1, 1, 1) error('ran')");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(layer_copy(), before);
}

struct FailingScript {
    const char* name;
    const char* text;     // null: no file at all
    const char* message;  // a part of the box's text
};

class LuaScriptErrors : public LuaTest, public ::testing::WithParamInterface<FailingScript> {};

// Every failure shows one "Lua Script Error" box and changes no pixel.
TEST_P(LuaScriptErrors, ShowOneBoxAndLeaveTheLayer) {
    const FailingScript& f = GetParam();
    const auto before = layer_copy();
    if (f.text)
        run(f.text);
    else
        run_file((dir / "missing.lua").string().c_str());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Lua Script Error");
    EXPECT_NE(boxes[0].text.find(f.message), std::string::npos) << boxes[0].text;
    EXPECT_EQ(layer_copy(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Lua, LuaScriptErrors,
    ::testing::Values(FailingScript{"syntax", "set_rgb(0, 0, 1, 1, 1)\nif then", "filter.lua:2:"},
                      FailingScript{"missing_file", nullptr, "missing.lua"},
                      FailingScript{"runtime", "set_rgb(0, 0, 1, 1, 1)\nerror('broken')",
                                    "filter.lua:2: broken"},
                      FailingScript{"non_text_error", "error({})", "(error object is not a string)"},
                      FailingScript{"bad_call", "local t = nil\nt.x = 1", "filter.lua:2:"}),
    [](const ::testing::TestParamInfo<FailingScript>& i) { return std::string(i.param.name); });

TEST_F(LuaRunTest, ANullPathIsALoadFailureNotStandardInput) {
    run_file(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Lua Script Error");
}

TEST_F(LuaRunTest, AnErrorAfterFlushKeepsWhatFlushStored) {
    run("set_rgb(1, 1, 1, 0, 0)\nflush()\nset_rgb(2, 2, 0, 1, 0)\nerror('late')");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(layer_px(1, 1)[0], 0xFF00);
    EXPECT_EQ(layer_px(1, 1)[1], 0);
    EXPECT_EQ(layer_px(2, 2)[0], 8 << 8);  // the write after the flush is lost
    EXPECT_EQ(layer_px(2, 2)[1], 10 << 8);
}

TEST_F(LuaRunTest, LongErrorTextsAreCutAtACharacterBoundary) {
    // Two-byte characters, so an even cut would split one if the limit were odd.
    run("error(string.rep('\\195\\169', 5000), 0)");
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& t = boxes[0].text;
    EXPECT_LE(t.size(), platform::kMessageBoxTextLimit);
    EXPECT_GT(t.size(), platform::kMessageBoxTextLimit - 2);
    EXPECT_EQ(t.size() % 2, 0u);
    EXPECT_EQ(static_cast<unsigned char>(t.back()), 0xA9);
}

TEST_F(LuaRunTest, GlobalsCarryTheDialogValues) {
    Options o;
    o.slider[0] = 1000;
    o.slider[1] = 500;
    o.slider[5] = -3;
    o.style1 = 0;
    o.style2 = INT32_MAX;
    o.flag[2] = 2;
    o.flag[3] = 256;  // only the low byte counts
    const auto v = eval(
        "width, height, bound_x0, bound_y0, bound_x1, bound_y1, sliderVal1, sliderVal2, sliderVal6, "
        "styleVal1, styleVal2, flagVal3 and 1 or 0, flagVal4 and 1 or 0, flagVal1 == false and 1 or 0, "
        "type(flagVal3) == 'boolean' and 1 or 0",
        "", o);
    const std::vector<double> want = {kW, kH,           0, 0, kW - 1, kH - 1, 1.0, 0.5, -3 * 0.001,
                                      1,  2147483648.0, 1, 0, 1,      1};
    EXPECT_EQ(v, want);
}

TEST_F(LuaRunTest, MergeConstantsKeepTheirSpelling) {
    const auto v = eval("MERGE_NORMAL, MERGE_EXCLUSIO, MERGE_TEXTURIZE3, MERGE_SOFT_LIGHT, n, sevens",
                        "local n, sevens = 0, 0\n"
                        "for k, v in pairs(_G) do if type(k) == 'string' and k:sub(1, 6) == 'MERGE_' then\n"
                        "  n = n + 1 if v == 7 then sevens = sevens + 1 end end end");
    EXPECT_EQ(v, (std::vector<double>{0, 7, 19, 10, 20, 1}));
}

TEST_F(LuaRunTest, EveryRunHasAFreshStateWithTheStandardLibraries) {
    run("kept = 1");
    const auto v = eval(
        "kept == nil and 1 or 0, type(io.open) == 'function' and 1 or 0, type(os.time) == 'function' and 1 "
        "or 0,"
        "type(debug.traceback) == 'function' and 1 or 0, type(package.path) == 'string' and 1 or 0,"
        "type(string.rep) == 'function' and 1 or 0, type(math.floor) == 'function' and 1 or 0");
    EXPECT_EQ(v, std::vector<double>(7, 1.0));
}

TEST_F(LuaRunTest, SingleBufferModeCopiesTheResultIntoTheSourceAtTheEnd) {
    run("single_buffer(true) set_rgb(3, 4, 1, 0, 0)");
    EXPECT_EQ(src_px(3, 4)[0], 255);
    run("set_rgb(3, 4, 0, 0, 0)");  // a fresh run starts with the flag cleared
    EXPECT_EQ(src_px(3, 4)[0], 255);
}

}  // namespace
}  // namespace vel::test

namespace vel::test {
namespace {

// "Lua Filter" through the dispatcher: the source is refreshed from the layer
// first, and a broken script leaves the layer as its flushes left it.
TEST_F(LuaRunTest, TheLuaFilterEffectRefreshesAndRunsTheScript) {
    engine().layers.slots[2].pixels[0] = 0x1200;  // after the buffers were made
    const std::string path = write_script(
        "local r = get_rgb(0, 0)\n"
        "set_rgb(1, 0, r, sliderVal2, styleVal1 / 10) flush()\n"
        "set_rgb(2, 0, 1, 1, 1)\n"
        "if flagVal6 then error('stop') end");
    VEL_IPLImageProcess(0, "Lua Filter", 0, 0, 1000, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0x101, 0, 0, 0,
                        path.c_str());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(layer_px(1, 0)[0], 0x1200);
    EXPECT_EQ(layer_px(1, 0)[1], 0xFF00);
    EXPECT_EQ(layer_px(1, 0)[2], 127 << 8);  // styleVal1 = 4 + 1
    EXPECT_EQ(layer_px(2, 0)[0], 8 << 8);    // written after the flush, lost
}

}  // namespace
}  // namespace vel::test
