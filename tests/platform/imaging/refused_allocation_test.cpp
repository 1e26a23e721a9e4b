// Every block a reader takes comes from the engine's heap, so a refusal at any
// of them gives a clean failure, and the first read that is not refused gives
// the same picture as an unhindered one.
#include <gtest/gtest.h>

#include "platform/heap.h"
#include "platform/imaging/codecs.h"
#include "support/file_fixtures.h"

namespace vel::imaging {
namespace {

using test::pattern;
using test::scratch;

// For each format a small picture is written and read once unhindered for the expected pixels. It
// is then read again and again with the refusal moved one allocation further in each time, until a
// read succeeds. A failed read must leave the raster empty, and the successful one must match byte
// for byte.
TEST(RefusedAllocation, EveryReaderBlockCanBeRefused) {
    constexpr int32_t w = 13, h = 7;
    const auto rgb = pattern(w, h, 3);
    const auto rgba = pattern(w, h, 4);
    struct Case {
        const char* name;
        bool (*write)(const char*, const std::vector<uint8_t>&, const std::vector<uint8_t>&);
    };
    // The lambdas capture nothing, so each converts to the plain function pointer in Case. The
    // literals repeat w and h: a row of 13 pixels takes 39 bytes as RGB and 52 as RGBA, so a new
    // size means changing all of them together.
    const Case cases[] = {
        {"refuse.png", [](const char* p, const auto&,
                          const auto& a) { return write_png_rgba(p, a.data(), 13, 7, 52, 72); }},
        {"refuse.bmp", [](const char* p, const auto& c,
                          const auto&) { return write_bmp(p, c.data(), 13, 7, 39, 3, Resolution{}); }},
        {"refuse.tif", [](const char* p, const auto&,
                          const auto& a) { return write_tiff(p, a.data(), 13, 7, 52, 4, Resolution{}); }},
        {"refuse.tga",
         [](const char* p, const auto&, const auto& a) { return write_tga(p, a.data(), 13, 7, 52); }},
        {"refuse.pcx",
         [](const char* p, const auto& c, const auto&) { return write_pcx(p, c.data(), 13, 7, 39); }},
        {"refuse.psd",
         [](const char* p, const auto& c, const auto&) { return write_psd(p, c.data(), 13, 7, 39); }},
        {"refuse.gif",
         [](const char* p, const auto& c, const auto&) {
             uint32_t palette[256];
             // Multiplying by an odd low byte gives 256 different entries: i * 7 modulo 256
             // repeats no value. Entry 2, for example, is 0x02060E.
             for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010307u;
             return write_gif_8bit(p, c.data(), 13, 7, 39, palette, 256, 5);
         }},
        {"refuse.jpg",
         [](const char* p, const auto& c, const auto&) {
             return write_jpeg(p, c.data(), 13, 7, 39, JpegOptions{}, Resolution{});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch(c.name);
        ASSERT_TRUE(c.write(path.c_str(), rgb, rgba));
        Raster reference;
        ASSERT_TRUE(read_image_rgba(path.c_str(), reference));
        const std::vector<uint8_t> expected(reference.pixels, reference.pixels + reference.bytes());
        // The whole file and the raster at least: two refusable blocks.
        int64_t refused = 0;
        for (;; ++refused) {
            // Bounds the loop: a reader that kept failing for some other reason would otherwise
            // never reach the break.
            ASSERT_LT(refused, 64) << "a refusal never ends the read";
            inject_allocation_failure(refused);
            Raster r;
            const bool ok = read_image_rgba(path.c_str(), r);
            // Switched off before the result is examined, so that a refusal still pending cannot
            // outlast this read and strike the checks or the next format's write.
            allocation_failures_off();
            if (ok) {
                ASSERT_EQ(r.bytes(), expected.size());
                EXPECT_EQ(std::vector<uint8_t>(r.pixels, r.pixels + r.bytes()), expected);
                break;
            }
            EXPECT_FALSE(r);
        }
        // The counter equals the number of failed reads: if positions 0 and 1 fail and position 2
        // succeeds, it stops at 2.
        EXPECT_GE(refused, 2);
    }
}

// Position 0 refuses the very next block. Raster::allocate reports that by returning false and
// HeapVector by throwing std::bad_alloc. In both cases the same object must work once the hook is
// off, so a refusal may not leave it half changed.
TEST(RefusedAllocation, RasterAndAllocatorGoThroughTheHook) {
    inject_allocation_failure(0);
    Raster r;
    EXPECT_FALSE(r.allocate(4, 4, 4));
    allocation_failures_off();
    EXPECT_TRUE(r.allocate(4, 4, 4));

    inject_allocation_failure(0);
    HeapVector<uint8_t> v;
    EXPECT_THROW(v.resize(16), std::bad_alloc);
    allocation_failures_off();
    v.resize(16);
    EXPECT_EQ(v.size(), 16u);
}

}  // namespace
}  // namespace vel::imaging
