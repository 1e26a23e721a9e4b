// A fixed stroke with grit, colour variation, pixel variation and several mix
// modes, painted by the engine and by a small plain model of the dab rules;
// the layers' checksums must agree bit for bit.
#include <algorithm>
#include <vector>

#include "paint_fixture.h"
#include "reference_model.h"

namespace vel::test {
namespace {

constexpr int32_t W = 64, H = 48, S = 32, B = 12;
constexpr uint32_t kSeed = 4242;
constexpr int32_t kCell = 2, kCellT = 200, kFillT = 230, kSoft = 120, kGritLen = 3;
constexpr int32_t kDensity = 150, kOpacity = 80, kAmount = 200, kColorVary = 2000, kPixVary = 30;

// Every third diagonal is transparent and the rest has alpha from 20000 to 51500, so the stroke
// meets both the empty and the partly covered rules. No channel overflows: the largest colour
// value is 63000.
uint16_t initial(int32_t x, int32_t y, int32_t ch) {
    if (ch == 3) return (x + y) % 3 == 0 ? 0 : static_cast<uint16_t>(20000 + 500 * x);
    return static_cast<uint16_t>(ch == 0 ? x * 1000 : (ch == 1 ? y * 1300 : 30000));
}

struct Stroke {
    int32_t x, y, r, g, b, mode;
};

// Five dabs per mode run from (2, 3) to (57, 51), so the first is clipped at the left and top and
// the last at the bottom. Red reaches 0x10000 in the last dab, where masking with 0xFF00 turns it
// into 0.
std::vector<Stroke> stroke() {
    const int32_t modes[] = {32, 33, 34, 44, 250};
    std::vector<Stroke> out;
    for (int32_t i = 0; i < 25; ++i)
        out.push_back({2 + (i * 23) / 10, 3 + i * 2, 0x4000 + i * 0x800, 0xC000 - i * 0x400,
                       0x2000 + i * 0x123, modes[i / 5]});
    return out;
}

// Takes a signed 64-bit value because the variations can push a channel below 0 or far above
// 65535.
uint32_t clamp16(int64_t v) {
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 65535));
}

// The model: the tool's grit and disc tip, then per dab the colour variation,
// the grit switch, per row the colour table start, per pixel the rules.
std::vector<uint16_t> model() {
    // The random draws below must come in the engine's order: colour variation, then pattern and
    // offsets, then row starts. One draw more or fewer shifts everything after it.
    std::vector<uint16_t> px(static_cast<size_t>(W) * H * 4);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            for (int32_t ch = 0; ch < 4; ++ch)
                px[(static_cast<size_t>(y) * W + x) * 4 + ch] = initial(x, y, ch);
    const auto grit = reference_grit(kSeed, S, B, kCell, kCellT, kFillT);
    std::vector<uint16_t> tip(static_cast<size_t>(S) * S, 0);
    for (int32_t y = 0; y < B; ++y)
        for (int32_t x = 0; x < B; ++x)
            tip[static_cast<size_t>(y) * S + x] = ref_disc(B, kSoft, false, 1.0f, x, y);
    RefRng rng{kSeed};
    std::vector<uint8_t> table(3 * S);
    // Only the low eight bits are kept, so 999 is stored as 231.
    for (auto& t : table) t = static_cast<uint8_t>(rng.next() % 1000);  // the table reseeds the generator
    const uint32_t banks[3] = {0, 0x8000, 0xFF00};
    // An opacity of 80 gives 102, which brings a full tip value of 65535 down to 52223.
    const uint32_t scale = static_cast<uint32_t>(kOpacity * 1.28);
    const uint32_t am = kAmount, ai = 256 - kAmount;
    int32_t buf = 19, counter = kGritLen;  // the tool leaves the last pattern and a full counter
    size_t off = 0;
    for (const Stroke& st : stroke()) {
        uint32_t c0[4] = {static_cast<uint32_t>(st.r & 0xFF00), static_cast<uint32_t>(st.g & 0xFF00),
                          static_cast<uint32_t>(st.b & 0xFF00), 0xFFFF};
        // The shift runs from -999 to 1000 and is scaled by 256, so it often drives channels to 0
        // or 65535. It applies to the alpha entry too.
        const int32_t dv = kColorVary / 2 - rng.next() % kColorVary;
        for (auto& ch : c0) ch = clamp16(int64_t{ch} + dv * 256);
        if (counter < 1) {
            int32_t k;
            // The same pattern is drawn again only while the offset is 0; with another offset a
            // repeat is accepted.
            do k = rng.next() % 20;
            while (k == buf && off == 0);
            // Separate declarators fix which draw is the row and which the column.
            const int32_t r1 = rng.next() % 25, r2 = rng.next() % 25;
            buf = k, off = static_cast<size_t>(r1) * S + r2, counter = kGritLen;
        }
        const int32_t x0 = st.x - B / 2, y0 = st.y - B / 2;
        // A negative start makes the first visible row draw one. Clipped rows draw nothing.
        int32_t ref = -1;
        for (int32_t j = 0; j < B; ++j) {
            if (y0 + j < 0 || y0 + j >= H) continue;
            // Rows keep reading on from one start until too few entries are left. With 96 entries
            // a new start is drawn from 83 on, so a row of twelve starting at 82 ends at 93,
            // inside the table.
            if (ref < 0 || 3 * S - ref <= B + 1) ref = rng.next() % S;
            for (int32_t i = 0; i < B; ++i) {
                if (x0 + i < 0 || x0 + i >= W) continue;
                if (grit[buf][off + static_cast<size_t>(j) * S + i] > kDensity - 1) continue;
                uint32_t c = (tip[static_cast<size_t>(j) * S + i] * scale) >> 7;
                if (c == 0) continue;
                // A table entry is used up only by a painted pixel. The grit and zero-coverage
                // tests must stay above this line, or later pixels would read different entries.
                const uint8_t b = table[ref++];
                uint32_t s[4];
                // The offset runs from +3840 down to -3584 and moves all four channels, so the
                // source alpha varies with the colour.
                for (int ch = 0; ch < 4; ++ch)
                    s[ch] = clamp16(int64_t{c0[ch]} + ((kPixVary & ~1) - 2 * (b % kPixVary)) * 128);
                uint16_t* p = &px[(static_cast<size_t>(y0 + j) * W + x0 + i) * 4];
                uint32_t d[3] = {p[0], p[1], p[2]}, dA = p[3], o[3], oA;
                if (st.mode < 34) {
                    if (dA == 0) {
                        oA = (c * s[3]) >> 16;
                        for (int ch = 0; ch < 3; ++ch) o[ch] = s[ch];
                    } else {
                        // Coverage and source alpha combine into one weight. The pixel's alpha is
                        // at least 1 here, so the result alpha used as divisor below cannot be 0.
                        const uint64_t a = uint64_t{c} * s[3] / 65535;
                        oA = static_cast<uint32_t>((65535 - dA) * a / 65535 + dA);
                        for (int ch = 0; ch < 3; ++ch) {
                            const uint64_t pd = (uint64_t{d[ch]} * dA) >> 16, ps = (a * s[ch]) >> 16;
                            const uint64_t v = st.mode == 32 ? (pd * (65535 - a) / 65535 + ps) * 65535 / oA
                                                             : ((65535 - a) * pd / 65535 +
                                                                (65535 - dA) * ps / 65535 + pd * ps / 65535) *
                                                                   65535 / oA;
                            o[ch] = static_cast<uint32_t>(std::min<uint64_t>(v, 65535));
                        }
                    }
                } else {
                    // These modes need a backdrop colour. An empty pixel lends none, so the source
                    // stands in for it.
                    if (dA == 0) {
                        for (int ch = 0; ch < 3; ++ch) d[ch] = s[ch];
                    } else if (dA < 65535) {
                        // A partly covered pixel moves toward the source by three times its
                        // uncovered share. Alpha 50000 at coverage 30000 gives 3 * 7111 = 21333
                        // parts of 65535; thin pixels reach the cap and take the source colour
                        // entirely.
                        const uint32_t k = std::min(3 * (((65535 - dA) * c) >> 16), 65535u);
                        for (int ch = 0; ch < 3; ++ch)
                            d[ch] = ((((65535 - k) * d[ch]) >> 8) + ((k * s[ch]) >> 8)) >> 8;
                    }
                    const uint32_t lum = (s[0] + s[1] + s[2]) / 3;
                    uint32_t t[3];
                    for (int ch = 0; ch < 3; ++ch) {
                        // Mode 34 is a screen and mode 44 a burn, where a zero source would divide
                        // by zero and is set to 0 first. Burning 40000 with 0x8000 gives 65535 -
                        // 51070 = 14465. The last mode picks a grey by which third the source's
                        // mean lies in.
                        uint32_t q;
                        if (st.mode == 34)
                            q = 65535 - (((65535 - d[ch]) * (65535 - s[ch])) >> 16);
                        else if (st.mode == 44)
                            q = s[ch] == 0 ? 0
                                           : static_cast<uint32_t>(std::max<int64_t>(
                                                 65535 - int64_t{(65535 - d[ch]) * 65536u / s[ch]}, 0));
                        else
                            q = banks[lum < 0x5555 ? 0 : (lum < 0xAAAA ? 1 : 2)];
                        // The amount of 200 weighs the mode's result against 56 parts of plain
                        // source: source 32768 and result 14465 give 18468.
                        t[ch] = (((ai * s[ch]) >> 4) + ((am * q) >> 4)) >> 4;
                    }
                    if (c == 65535) {
                        for (int ch = 0; ch < 3; ++ch) o[ch] = t[ch];
                        oA = s[3];
                    } else {
                        // The added 1 keeps a painted colour channel from ending at 0. Alpha below
                        // gets no such step.
                        for (int ch = 0; ch < 3; ++ch)
                            o[ch] = std::min(((((t[ch] * c) >> 8) + (((65536 - c) * d[ch]) >> 8)) >> 8) + 1,
                                             65535u);
                        oA = (((s[3] * c) >> 8) + (((65536 - c) * dA) >> 8)) >> 8;
                    }
                }
                for (int ch = 0; ch < 3; ++ch) p[ch] = static_cast<uint16_t>(o[ch]);
                p[3] = static_cast<uint16_t>(oA);
            }
        }
        // Every dab counts, painted or not, so a pattern serves three dabs and the first switch
        // comes at the fourth.
        --counter;
    }
    return px;
}

// Each step depends on the previous one, so swapped values change the sum. Unsigned overflow
// simply wraps.
uint64_t checksum(const uint16_t* v, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ v[i]) * 1099511628211ull;
    return h;
}

std::vector<uint16_t> paint_with_engine() {
    VEL_SetRandomSeed(kSeed);
    engine().paint.pix_color_vary.data.release();  // made afresh, so the generator is reseeded
    VEL_CreateImage(nullptr, W, H, S, 0);
    VEL_CreateLayer(2, W, H);
    VEL_SetLayer(2);
    // The pointer stays in use for the whole stroke, and the pixels are copied out before the
    // image is deleted.
    uint16_t* p = engine().layers.slots[2].pixels.data();
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            for (int32_t ch = 0; ch < 4; ++ch)
                p[(static_cast<size_t>(y) * W + x) * 4 + ch] = initial(x, y, ch);
    VEL_SetSize(B);
    VEL_SetTool(1.0f, kCell, kCellT, kFillT, kSoft, kColorVary, kGritLen, 0, 0, 0, 0, 0, 0, "", "", 0);
    VEL_SetPixColorVary(kPixVary);
    // The first three greys become 0, 0x8000 and 0xFF00, the values in the model's bank table.
    VEL_SetColorBanks(0, 0, 0, 0x80, 0x80, 0x80, 0xFF, 0xFF, 0xFF, 0, 0, 0);
    VEL_SetDensity(kDensity);
    VEL_SetAlpha(kOpacity);
    for (const Stroke& st : stroke()) {
        VEL_SetMixMode(st.mode, kAmount);
        VEL_DrawDabGrit(st.x, st.y, st.r, st.g, st.b);
        VEL_DecDrawingLength();
    }
    std::vector<uint16_t> out(p, p + static_cast<size_t>(W) * H * 4);
    VEL_DeleteImage();
    // The second run in the test must start from the same brush state as the first.
    engine().paint.brush = BrushSettings{};
    return out;
}

TEST(Golden, StrokeMatchesThePlainModel) {
    const std::vector<uint16_t> want = model();
    const std::vector<uint16_t> got = paint_with_engine();
    const uint64_t want_sum = checksum(want.data(), want.size());
    EXPECT_EQ(checksum(got.data(), got.size()), want_sum);
    // When the sums differ, this names the first pixel and channel that disagree.
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "pixel " << (i / 4) % W << "," << (i / 4) / W << " channel " << i % 4;
    // The stroke touched a fair share of the canvas.
    size_t changed = 0;
    // Guards against both sides agreeing because nothing was painted. Only alpha is compared with
    // its starting value.
    for (int32_t i = 0; i < W * H; ++i)
        changed += want[static_cast<size_t>(i) * 4 + 3] != initial(i % W, i / W, 3);
    EXPECT_GT(changed, 200u);
    // Determinism: the same seed and calls give the same pixels again.
    EXPECT_EQ(paint_with_engine(), got);
}

}  // namespace
}  // namespace vel::test
