// Every instruction-set form of the view's stacking against the scalar
// stacking, bit for bit over the whole chunk: entries of every code laid in
// turn over one chunk (so the running results pass through every state:
// empty, integer, floating point), seeded random pixels salted with the edge
// values, with and without a mask, opaque or not, at steps 1 and 3 and at
// counts that leave a partial group. Then whole views at each level.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/engine.h"
#include "layers/merge_modes.h"
#include "layers/view_chunk.h"
#include "platform/cpu.h"
#include "support/isa_values.h"
#include "velcore.h"

namespace {

using vel::platform::Isa;

using vel::test::IsaLimit;
using vel::test::next_random;
using vel::test::salted_value;

// Builds interleaved pixels of four values each. The seed is taken by reference, so successive
// calls carry on one repeatable sequence; adding or reordering calls changes all the data after
// them.
std::vector<uint16_t> random_row(uint32_t& s, int32_t pixels) {
    std::vector<uint16_t> row(4 * static_cast<std::size_t>(pixels));
    for (int32_t i = 0; i < pixels; ++i) {
        for (int c = 0; c < 4; ++c) row[4 * i + c] = salted_value(s);
        if (next_random(s) % 5 == 0) row[4 * i + 3] = 0;  // transparent runs for the skips
    }
    return row;
}

// The starting state for stacking: all values zero and use_int at -1, which has all bits set, in
// each position.
void clear(vel::ViewChunk& acc) {
    std::memset(&acc, 0, sizeof acc);
    for (int32_t& u : acc.use_int) u = -1;
}

// The first difference, as "component[index]: scalar vs form", or empty.
std::string difference(const vel::ViewChunk& a, const vel::ViewChunk& b) {
    // The whole chunk is compared, not just the span's count, so a form that writes past its last
    // pixel is caught. Values are compared whichever way use_int points, so the forms must agree
    // on the unused ones too.
    for (int32_t k = 0; k < vel::kViewChunk; ++k) {
        const std::string at = "[" + std::to_string(k) + "]: ";
        if (a.use_int[k] != b.use_int[k])
            return "use_int" + at + std::to_string(a.use_int[k]) + " vs " + std::to_string(b.use_int[k]);
        for (int c = 0; c < 4; ++c)
            if (a.i[c][k] != b.i[c][k])
                return "i" + std::to_string(c) + at + std::to_string(a.i[c][k]) + " vs " +
                       std::to_string(b.i[c][k]);
        for (int c = 0; c < 4; ++c) {
            const float fa = c < 3 ? a.c[c][k] : a.a[k], fb = c < 3 ? b.c[c][k] : b.a[k];
            // Comparing bytes tells -0 from 0 and accepts identical NaNs; == would do the opposite
            // on both.
            if (std::memcmp(&fa, &fb, sizeof fa) != 0)
                return "f" + std::to_string(c) + at + std::to_string(fa) + " vs " + std::to_string(fb);
        }
    }
    return "";
}

// Pairs a level, used for messages and limits, with the function that hands out its row routine
// for a code and the opaque flag.
struct Form {
    Isa isa;
    vel::ViewRowFn (*rows)(int32_t, bool);
};

// The levels are cumulative: a processor with AVX2 yields both forms, so the narrower one is
// tested there too. This relies on the Isa values rising with capability. The list is empty if not
// even SSE2 is detected.
std::vector<Form> wide_forms() {
    std::vector<Form> v;
    const auto level = static_cast<int32_t>(vel::platform::detected_isa());
    if (level >= static_cast<int32_t>(Isa::kSse2)) v.push_back({Isa::kSse2, vel::view_rows_sse2});
    if (level >= static_cast<int32_t>(Isa::kAvx2)) v.push_back({Isa::kAvx2, vel::view_rows_avx2});
    return v;
}

TEST(ViewIsa, StackingMatchesTheScalarRowsForEveryCode) {
    const auto forms = wide_forms();
    if (forms.empty()) GTEST_SKIP() << "no wide form on this processor";
    struct Geometry {
        int32_t step, count;
    };
    // 61 and 203 are multiples of neither 4 nor 8, so groups of either width leave a remainder.
    const Geometry geometries[] = {{1, vel::kViewChunk}, {1, 61}, {3, 203}};
    // Includes 0 and 1 at the low end and 1000, well above the 256 that leaves alpha unchanged.
    const int32_t opacities[] = {256, 204, 255, 1, 0, 1000};
    uint32_t seed = 0x2545F491u;
    for (const Form& form : forms) {
        for (const Geometry& g : geometries) {
            // The span starts at pixel 3, so the last pixel read is 3 + step * (count - 1): 609 of
            // 616 for the third geometry.
            const int32_t pixels = g.step * g.count + 7;
            // Cleared once per geometry and then carried through all passes, so each entry meets
            // whatever state the earlier ones left.
            vel::ViewChunk want, got;
            clear(want);
            clear(got);
            // Four passes over every code keep layering onto the same chunk.
            for (int32_t pass = 0; pass < 4; ++pass) {
                for (int32_t code = 0; code <= vel::kLuminanceAlphaInvert; ++code) {
                    const auto row = random_row(seed, pixels);
                    const auto mask = random_row(seed, pixels);
                    vel::ViewEntry en;
                    en.pixels = row.data();
                    en.mode = pass == 3 && code == 0 ? vel::kReflect : code;  // Normal arithmetic, no replace
                    // The index moves with the pass, so a code meets four different opacities:
                    // code 0 gets 256, 204, 255 and 1.
                    en.opacity = static_cast<uint32_t>(opacities[(code + pass) % 6]);
                    // Only the very first entry is laid as opaque, while the chunk is still clear.
                    const bool opaque = pass == 0 && code == 0;
                    // Four passes cover every remainder of 3, so each code is masked at least
                    // once. Code 0 is opaque in pass 0 and gets its mask in pass 3.
                    const bool masked = !opaque && (code + pass) % 3 == 0;
                    const vel::RowSpan span{3, g.step, g.count};
                    // Codes 13, 14 and 20 ask for the row routine of code 0, while the entry keeps
                    // its own code as its mode.
                    const int32_t canonical = code == 13 || code == 14 || code == 20 ? 0 : code;
                    vel::view_rows_scalar(canonical, opaque)(en, row.data(), masked ? mask.data() : nullptr,
                                                             span, want);
                    form.rows(canonical, opaque)(en, row.data(), masked ? mask.data() : nullptr, span, got);
                    // This has to stop at the first difference: the chunks carry over, so every
                    // later comparison would fail as well.
                    ASSERT_EQ(difference(want, got), "")
                        << vel::platform::isa_name(form.isa) << " code " << code << " pass " << pass
                        << " step " << g.step << " count " << g.count;
                }
            }
        }
    }
}

// A chunk in a state the stacking can leave: integer results of 16 bits,
// floating-point ones within 0..1, salted with the edges (transparent,
// opaque, just below opaque).
void random_chunk(uint32_t& s, vel::ViewChunk& acc) {
    const float edges[] = {0.0f, 1.0f, 65534.0f / 65535.0f, 0.5f};
    for (int32_t k = 0; k < vel::kViewChunk; ++k) {
        // About one position in three is -1 and the rest 0. Both the integer and the
        // floating-point values are filled regardless, so a form that reads the wrong set gives a
        // different result.
        acc.use_int[k] = next_random(s) % 3 == 0 ? -1 : 0;
        for (int c = 0; c < 4; ++c) acc.i[c][k] = salted_value(s);
        for (int c = 0; c < 4; ++c) {
            const uint32_t r = next_random(s);
            // Bits 0 and 1 choose an edge value one time in four, and bits 2 and 3 say which.
            // Otherwise the top 24 bits over 2^24 give a value from 0 up to but not including 1,
            // which a float holds exactly.
            const float f = r % 4 == 0 ? edges[(r >> 2) % 4] : static_cast<float>(r >> 8) / 16777216.0f;
            (c < 3 ? acc.c[c][k] : acc.a[k]) = f;
        }
    }
}

// The finish (trace, checkerboard, tint, packing) against the scalar one for
// every combination, over cell boundaries in both directions.
TEST(ViewIsa, FinishMatchesTheScalarFinish) {
    // Like Form above, but the finish is picked by whether there is a trace row and a mask row.
    struct FinishForm {
        Isa isa;
        vel::ViewFinishFn (*finish)(bool, bool);
    };
    std::vector<FinishForm> forms;
    const auto level = static_cast<int32_t>(vel::platform::detected_isa());
    if (level >= static_cast<int32_t>(Isa::kSse2)) forms.push_back({Isa::kSse2, vel::view_finish_sse2});
    if (level >= static_cast<int32_t>(Isa::kAvx2)) forms.push_back({Isa::kAvx2, vel::view_finish_avx2});
    if (forms.empty()) GTEST_SKIP() << "no wide form on this processor";
    struct Geometry {
        int32_t x0, step, count;
    };
    // The second span runs from x 29 to 89 and crosses cell edges at 32 and 64; the third samples
    // every third pixel from 3 to 609.
    const Geometry geometries[] = {{0, 1, vel::kViewChunk}, {29, 1, 61}, {3, 3, 203}};
    uint32_t seed = 0x51ED27u;
    // Enough for a whole chunk at step 3 with some to spare, so one trace row and one mask serve
    // every geometry.
    const int32_t pixels = 3 * vel::kViewChunk + 64;
    const auto trace = random_row(seed, pixels);
    // The mask has one value per pixel, unlike the trace row with its four.
    std::vector<uint16_t> mask(pixels);
    for (uint16_t& m : mask) m = next_random(seed) % 3 == 0 ? 0xFFFF : salted_value(seed);
    for (const FinishForm& form : forms)
        for (const Geometry& g : geometries)
            for (int32_t combo = 0; combo < 8; ++combo) {
                // Bit 0 of the combination turns on the trace, bit 1 the tint and bit 2 halve, so
                // 5 means traced and halved without a tint.
                const bool tracing = combo & 1, tint = combo & 2;
                vel::ViewChunk acc;
                random_chunk(seed, acc);
                vel::ViewFinish f;
                f.trace_row = tracing ? trace.data() : nullptr;
                f.mask_row = tint ? mask.data() : nullptr;
                f.halve = combo & 4;
                f.cy = 31 + combo;  // both sides of a cell row
                for (int c = 0; c < 3; ++c) {
                    f.tint_a[c] = static_cast<uint32_t>(salted_value(seed) & 0xFF00);
                    f.tint_b[c] = static_cast<uint32_t>(salted_value(seed) & 0xFF00);
                }
                const vel::RowSpan span{g.x0, g.step, g.count};
                std::vector<uint32_t> want(vel::kViewChunk), got(vel::kViewChunk);
                vel::view_finish_scalar(tracing, tint)(f, acc, span, want.data());
                form.finish(tracing, tint)(f, acc, span, got.data());
                // Only the first count outputs are compared. Unlike the stacking test, this one
                // does not check what a form writes beyond them.
                want.resize(static_cast<std::size_t>(g.count));
                got.resize(want.size());
                // Each combination draws a fresh chunk, so one mismatch does not spoil the next
                // and the loop can go on.
                EXPECT_EQ(want, got) << vel::platform::isa_name(form.isa) << " combination " << combo
                                     << " x0 " << g.x0 << " step " << g.step;
            }
}

// Whole views through the export: a mixed stack with a mask at 1:1, reduced
// and enlarged, plain and with the trace layer and the mask tint.
TEST(ViewIsa, WholeViewsAreTheSameAtEveryLevel) {
    constexpr int32_t kW = 150, kH = 40;
    VEL_CreateImage(nullptr, kW, kH, 8, 0);
    // Three times the canvas each way, room for the largest scale tried below.
    VEL_SetViewSize(kW * 3, kH * 3);
    const char* modes[] = {"Normal",    "Multiply", "Soft Light", "Layer Mask", "Alpha Smooth Lum4",
                           "Texturize", "Normal"};
    uint32_t seed = 77;
    for (int32_t slot = 1; slot <= 7; ++slot) {
        VEL_CreateLayer(slot, kW, kH);
        // The first slot is at 100 percent and the others at 72 to 77, so the upper entries go
        // through the opacity arithmetic.
        VEL_SetLayerOptions(slot, 1, 0, slot == 1 ? 100 : 70 + slot, modes[slot - 1]);
        uint16_t* px = vel::engine().layers.slots[slot].pixels.data();
        // The whole layer is made as one long row, which matches the plane's layout of rows
        // without padding.
        const auto row = random_row(seed, kW * kH);
        std::memcpy(px, row.data(), row.size() * 2);
    }
    VEL_CreateLayer(0, kW, kH);
    {
        const auto row = random_row(seed, kW * kH);
        std::memcpy(vel::engine().layers.slots[0].pixels.data(), row.data(), row.size() * 2);
        uint16_t* m = vel::engine().mask.values.data();
        for (int32_t i = 0; i < kW * kH; ++i) m[i] = next_random(seed) % 3 == 0 ? 0xFFFF : salted_value(seed);
    }
    VEL_SetMaskOptions(255, 0, 0, 0, 40, 255, 0);
    VEL_SetLayer(2);
    const int32_t scales[][2] = {{1, 1}, {1, 2}, {3, 1}};
    for (int32_t extras = 0; extras < 2; ++extras)
        for (const auto& sc : scales) {
            VEL_SetTracingMode(extras);
            VEL_EnableMask(extras);
            VEL_DisplayMask(extras);
            VEL_SetScale(sc[0], sc[1]);
            // Three bytes for each pixel of a view of 450 by 120. Both buffers start at zero, so
            // parts that neither render writes compare equal.
            std::vector<uint8_t> want(kW * 3 * 3 * kH * 3), got(want.size());
            {
                // The inner block ends the scalar limit before the loop sets the next one.
                IsaLimit scalar(Isa::kScalar);
                VEL_Render(want.data(), kW * 9, 0, 0, kW, kH);
            }
            for (const Form& form : wide_forms()) {
                IsaLimit limit(form.isa);
                // Without this, output left by the previous form could hide pixels that the
                // current one fails to write.
                std::fill(got.begin(), got.end(), 0);
                VEL_Render(got.data(), kW * 9, 0, 0, kW, kH);
                EXPECT_EQ(want, got) << vel::platform::isa_name(form.isa) << " scale " << sc[0] << "/"
                                     << sc[1] << (extras ? " traced and tinted" : "");
            }
        }
    // The engine is shared by the whole process, so the image must not outlive the test.
    VEL_DeleteImage();
}

}  // namespace
