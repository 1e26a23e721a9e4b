// Run-time functions of filter scripts: bits, Escape, messages, flush, merge.
#include <cstring>

#include "layers/compositor.h"
#include "script/lua_fixture.h"

namespace vel::test {
namespace {

// Runs short Lua scripts through the fixture and checks what the run-time functions return or
// leave behind. Return values come back from eval as doubles, while effects are read after run
// from the recorded boxes, debugger lines and pixels. The merge tests compute or know the expected
// layer first, then end their script with an error, so the commit at the end of a normal run
// cannot write over the merged layer.
class LuaRuntimeApi : public LuaTest {};

// Shift counts are taken modulo 32, so 33 shifts by 1 and gives 2. Right shifts keep the sign:
// 2^31 wraps to -2^31, and four places down is -134217728. NaN and infinity count as 0, whose
// complement is -1.
TEST_F(LuaRuntimeApi, BitOperationsWorkOnSigned32BitValues) {
    const struct {
        const char* expr;
        double want;
    } cases[] = {
        {"bit_shfr(-8, 1)", -4},
        {"bit_shfl(1, 33)", 2},
        {"bit_and(4294967295, 255)", 255},
        {"bit_not(0)", -1},
        {"bit_or(1, 2)", 3},
        {"bit_xor(-1, 1)", -2},
        {"bit_shfl(1, 31)", -2147483648.0},
        {"bit_shfl(3, -1)", -2147483648.0},  // -1 mod 32 is 31
        {"bit_shfr(-1, 31)", -1},
        {"bit_shfr(2147483648, 4)", -134217728},  // 2^31 is the sign bit
        {"bit_and(4294967296 + 5, 7)", 5},
        {"bit_and(-1.9, 255)", 255},  // truncated toward zero: -1
        {"bit_or(2.9, 0)", 2},
        {"bit_not(0/0)", -1},
        {"bit_not(1/0)", -1},
        {"bit_and('12', 4)", 4},  // Lua's number conversion
        {"bit_or()", 0},
    };
    std::string exprs;
    for (const auto& c : cases) exprs += std::string(exprs.empty() ? "" : ", ") + c.expr;
    const auto v = eval(exprs);
    // One script returns all results in table order, so the count must match before v[i] can be
    // paired with cases[i].
    ASSERT_EQ(v.size(), std::size(cases));
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i], cases[i].want) << cases[i].expr;
}

TEST_F(LuaRuntimeApi, EscapeReportsEachPressOnce) {
    // Four answers are queued for five calls; the fifth finds none left and reads as not pressed.
    escapes = {true, false, false, true};
    EXPECT_EQ(eval("is_escape(), is_escape(), is_escape(), is_escape(), is_escape()"),
              (std::vector<double>{1, 0, 0, 1, 0}));
}

TEST_F(LuaRuntimeApi, MessageBoxesAndDebuggerLinesTakeTextsAndNumbers) {
    // A non-zero result count from progress would raise an error, and its box would break the
    // count of three below.
    run("message_box('hello', 'caption')\nmessage_box(0.5, 10)\nmessage_box()\n"
        "output_debug_string('line')\noutput_debug_string(1e20)\noutput_debug_string({})\n"
        "progress(1, 2, 3)\nif select('#', progress()) ~= 0 then error('progress returned') end");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "hello");
    EXPECT_EQ(boxes[0].caption, "caption");
    EXPECT_EQ(boxes[1].text, "0.5");
    EXPECT_EQ(boxes[1].caption, "10");
    EXPECT_EQ(boxes[2].text, "");
    // Three calls but two lines: the table argument adds none.
    EXPECT_EQ(lines, (std::vector<std::string>{"line", "1e+20"}));
}

TEST_F(LuaRuntimeApi, FlushCommitsAndMakesTheWritesReadable) {
    const auto v = eval("r", "set_rgb(3, 3, 1, 0, 0) flush() local r = get_rgb(3, 3)");
    EXPECT_EQ(v, std::vector<double>{1.0});
    EXPECT_EQ(layer_px(3, 3)[0], 0xFF00);
    EXPECT_EQ(src_px(3, 3)[0], 255);
}

// The layer after compositing the destination (after the script's writes)
// over the layer as it was, at an opacity.
std::vector<uint16_t> merged_reference(int32_t mode, int32_t opacity, const std::vector<uint8_t>& image) {
    Engine& e = engine();
    // Compositing goes into a copy, so the engine's layer stays as it is. Call this before the
    // script runs, since it starts from the current layer.
    std::vector<uint16_t> plane(e.layers.slots[2].pixels.data(),
                                e.layers.slots[2].pixels.data() + e.layers.slots[2].pixels.size());
    MergeRGBA32IntoLayer(e, image.data(), plane.data(), mode, 0, opacity, 0);
    return plane;
}

TEST_F(LuaRuntimeApi, MergeOpacityIsTheTruncatedAmountTimes255HeldTo256) {
    // Truncation comes before the multiplication: 0.5 becomes 0 and 1.99 becomes 1, giving 255. 2
    // gives 510, which is held to 256; negative amounts and NaN end at 0.
    const struct {
        const char* amount;
        int32_t opacity;
    } cases[] = {{"0.5", 0}, {"1", 255}, {"1.99", 255}, {"2", 256}, {"1e300", 256}, {"-1", 0}, {"0/0", 0}};
    const std::string paint = "for x = 0, width - 1 do set_rgba(x, 0, 1, 0, 0, 0.5) end\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        // Each case rebuilds engine and document, because the merge before it changed the layer
        // and the source.
        engine() = Engine{};
        VEL_CreateImage(nullptr, kW, kH, kS, 0);
        make_layer();
        VEL_IPLAllocSrcBuffer32();
        VEL_IPLAllocDstBuffer32();
        // The destination the script merges: the source with its first row
        // painted half-transparent red.
        std::vector<uint8_t> image(src(), src() + static_cast<size_t>(kW) * kH * 4);
        for (int32_t x = 0; x < kW; ++x) {
            uint8_t* p = image.data() + x * 4;
            // Alpha 0.5 is 127.5 in bytes, stored truncated as 127.
            p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 127;
        }
        const auto want = merged_reference(15, c.opacity, image);
        run(paint + "merge(MERGE_ADD, " + c.amount + ")\nerror('stop before the final store')");
        const auto& got = engine().layers.slots[2].pixels;
        ASSERT_EQ(std::memcmp(got.data(), want.data(), want.size() * 2), 0);
        // The source is the merged layer read back.
        EXPECT_EQ(src_px(0, 0)[0], got[0] >> 8);
    }
}

TEST_F(LuaRuntimeApi, MergeWeighsTheDestinationByTheMask) {
    Engine& e = engine();
    e.mask.enabled = 1;
    // Closes pixel (0, 0) alone, so its neighbour (1, 0) shows the same write unmasked.
    e.mask.values[0] = 0;
    run("set_rgba(0, 0, 1, 1, 1, 1) set_rgba(1, 0, 1, 1, 1, 1) merge(MERGE_NORMAL, 1) error('stop')");
    EXPECT_EQ(dst_px(0, 0)[3], 0);  // alpha scaled in place
    EXPECT_EQ(dst_px(1, 0)[3], 255);
    EXPECT_EQ(layer_px(0, 0)[0], 0);  // the layer as it was under the closed mask
    EXPECT_NE(layer_px(1, 0)[0], 4 << 8);
}

}  // namespace
}  // namespace vel::test
