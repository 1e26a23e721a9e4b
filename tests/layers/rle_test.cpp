/*
 * Checks the run-length coding of pixel lines and mask samples, first on plain buffers, then
 * through layer rows and whole compressed layers. A record is a count byte followed by the high
 * byte of each sample, five bytes for a colour pixel and two for a mask sample, so a round trip
 * returns the input with its low bytes cleared. Encoders report the bytes they wrote, and the
 * tests trim their buffers to that size before decoding. The layer tests take their document from
 * the Canvas fixture and compare planes before and after. A damaged compressed block must change
 * the whole target layer correctly or not at all.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "canvas_fixture.h"
#include "platform/heap.h"
#include "velcore.h"

namespace {

// Builds n equal pixels with interleaved samples, the input that forms the longest runs.
std::vector<uint16_t> pixels(std::size_t n, uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
    std::vector<uint16_t> v(n * 4);
    for (std::size_t i = 0; i < n; ++i) {
        v[i * 4] = r;
        v[i * 4 + 1] = g;
        v[i * 4 + 2] = b;
        v[i * 4 + 3] = a;
    }
    return v;
}

TEST(RunLength, LongRunsSplitAt255) {
    const auto line = pixels(300, 0x1234, 0xABCD, 0x00FF, 0xFFFF);
    // Room for the worst case, one five-byte record per pixel; the 0xEE filling reveals writes
    // beyond the reported size.
    std::vector<uint8_t> out(300 * 5, 0xEE);
    ASSERT_EQ(VEL_RLECompressRGBA64ToRGBA32(line.data(), out.data(), 300), 10);
    // The count is a single byte, so 300 equal pixels become 255 + 45, two full records.
    const uint8_t want[10] = {255, 0x12, 0xAB, 0x00, 0xFF, 45, 0x12, 0xAB, 0x00, 0xFF};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], want[i]) << i;
    EXPECT_EQ(out[10], 0xEE);
}

TEST(RunLength, LowByteDifferencesShareARun) {
    auto line = pixels(600, 0x1200, 0x3400, 0x5600, 0x7800);
    // The base samples have a zero low byte, so OR-ing in 0 to 255 never reaches the high byte
    // that the encoder compares.
    for (std::size_t i = 0; i < line.size(); ++i) line[i] = static_cast<uint16_t>(line[i] | (i * 37 % 256));
    std::vector<uint8_t> out(600 * 5);
    // 600 pixels split into 255 + 255 + 90, three records of five bytes, with their counts at
    // offsets 0, 5 and 10.
    ASSERT_EQ(VEL_RLECompressRGBA64ToRGBA32(line.data(), out.data(), 600), 15);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[5], 255);
    EXPECT_EQ(out[10], 90);
}

TEST(RunLength, EncoderReadsExactlyCountAndTreatsCountBelowOneAsOne) {
    // Heap blocks of the exact size let the address checker catch any read past the end.
    std::vector<uint16_t> one = {0x0100, 0x0200, 0x0300, 0x0400};
    std::vector<uint8_t> out(5);
    EXPECT_EQ(VEL_RLECompressRGBA64ToRGBA32(one.data(), out.data(), 1), 5);
    // Even with a count of 0 or less one pixel is read and five bytes are written, so callers need
    // a readable pixel and that much room.
    EXPECT_EQ(VEL_RLECompressRGBA64ToRGBA32(one.data(), out.data(), 0), 5);
    EXPECT_EQ(VEL_RLECompressRGBA64ToRGBA32(one.data(), out.data(), -3), 5);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[4], 4);
    std::vector<uint16_t> g = {0xFFFF};
    std::vector<uint8_t> gout(2);
    EXPECT_EQ(VEL_RLECompressG16ToG8(g.data(), gout.data(), 0), 2);
    EXPECT_EQ(gout[0], 1);
    EXPECT_EQ(gout[1], 0xFF);
    // A null source or target gives 0, which no successful call returns here, since even a count
    // of 0 yields a record.
    EXPECT_EQ(VEL_RLECompressRGBA64ToRGBA32(nullptr, out.data(), 1), 0);
    EXPECT_EQ(VEL_RLECompressG16ToG8(g.data(), nullptr, 1), 0);
}

TEST(RunLength, DecoderStopsAtCountAndSkipsEmptyRecords) {
    // Three records: an empty one, two pixels, and 200 pixels of which only the remaining three
    // may be written.
    const uint8_t stream[] = {0, 9, 9, 9, 9, 2, 0x10, 0x20, 0x30, 0xFF, 200, 1, 2, 3, 4};
    std::vector<uint16_t> out(5 * 4);
    uint16_t* end = VEL_RLEUncompressRGBA32ToRGBA64(stream, out.data(), 5);
    // The returned pointer is one past the last sample written, 5 pixels * 4.
    EXPECT_EQ(end, out.data() + 20);
    // Each byte comes back shifted up by 8 with a zero low byte, so 0xFF returns as 0xFF00 and not
    // as 0xFFFF.
    EXPECT_PIXEL(&out[0], 0x1000, 0x2000, 0x3000, 0xFF00);
    EXPECT_PIXEL(&out[4], 0x1000, 0x2000, 0x3000, 0xFF00);
    EXPECT_PIXEL(&out[16], 0x0100, 0x0200, 0x0300, 0x0400);
    // A null stream or a count of 0 returns the output pointer unmoved.
    EXPECT_EQ(VEL_RLEUncompressRGBA32ToRGBA64(nullptr, out.data(), 5), out.data());
    EXPECT_EQ(VEL_RLEUncompressRGBA32ToRGBA64(stream, out.data(), 0), out.data());

    const uint8_t g8[] = {0, 7, 3, 0xFF, 100, 0};
    // The filling differs from both expected values, so the final 0 proves that the clipped fourth
    // record was written.
    std::vector<uint16_t> samples(4, 0x1111);
    VEL_RLEUncompressG8ToG16(g8, samples.data(), 4);
    EXPECT_EQ(samples, (std::vector<uint16_t>{0xFF00, 0xFF00, 0xFF00, 0}));
}

TEST(RunLength, RoundTripsKeepTheHighBytes) {
    // The fixed seed makes a failure repeatable.
    std::mt19937 rng(7);
    std::vector<uint16_t> line(1000 * 4);
    for (std::size_t i = 0; i < line.size(); ++i)
        line[i] =
            static_cast<uint16_t>((i / 4) % 7 < 3 ? 0xFFFF : rng());  // runs and noise, alpha 65535 included
    std::vector<uint8_t> stream(1000 * 5);
    const int32_t bytes = VEL_RLECompressRGBA64ToRGBA32(line.data(), stream.data(), 1000);
    // Trimmed to the encoded size, so that a decoder reading one byte too many leaves the block.
    stream.resize(static_cast<std::size_t>(bytes));
    std::vector<uint16_t> back(line.size());
    VEL_RLEUncompressRGBA32ToRGBA64(stream.data(), back.data(), 1000);
    for (std::size_t i = 0; i < line.size(); ++i) ASSERT_EQ(back[i], line[i] & 0xFF00) << i;

    std::vector<uint16_t> mask(777);
    // Runs of 50 samples alternate between closed and open; open comes back as 65280 because only
    // its high byte is stored.
    for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = (i / 50) % 2 ? 65535 : 0;
    std::vector<uint8_t> g8(777 * 2);
    // The encoder runs as the argument, while the buffer still has its full size; only then is it
    // trimmed.
    g8.resize(static_cast<std::size_t>(VEL_RLECompressG16ToG8(mask.data(), g8.data(), 777)));
    std::vector<uint16_t> mask_back(777);
    VEL_RLEUncompressG8ToG16(g8.data(), mask_back.data(), 777);
    for (std::size_t i = 0; i < mask.size(); ++i) ASSERT_EQ(mask_back[i], mask[i] ? 65280 : 0);
}

// Random streams of random records, each in a block of exactly the bytes the
// decoder needs, into an output of exactly `count` pixels: the address
// checker fails the test on any read or write outside them.
TEST(RunLength, DecodersStayInsideTheirBuffersOnRandomStreams) {
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        // Zero is possible and leaves the stream empty, so the decoder must then read nothing.
        const int32_t count = static_cast<int32_t>(rng() % 700);
        // Five bytes is the colour record, two the mask record.
        for (int32_t record : {5, 2}) {
            std::vector<uint8_t> stream;
            int32_t covered = 0;
            // Records are added until their counts reach the target. The last one usually
            // overshoots, which makes the decoder cut it, and a count of 0 adds bytes without
            // progress.
            while (covered < count) {
                const uint8_t n = static_cast<uint8_t>(rng());
                stream.push_back(n);
                for (int32_t k = 1; k < record; ++k) stream.push_back(static_cast<uint8_t>(rng()));
                covered += n;
            }
            if (record == 5) {
                std::vector<uint16_t> out(static_cast<std::size_t>(count) * 4);
                uint16_t* end = VEL_RLEUncompressRGBA32ToRGBA64(stream.data(), out.data(), count);
                ASSERT_EQ(end, out.data() + out.size());
            } else {
                std::vector<uint16_t> out(static_cast<std::size_t>(count));
                VEL_RLEUncompressG8ToG16(stream.data(), out.data(), count);
            }
        }
    }
}

using LineExchange = Canvas;

TEST_F(LineExchange, RowsStoreAndRestoreInAnyOrder) {
    uint16_t* a = layer(2);
    // i / 12 is constant over three pixels, so the plane holds runs of three identical pixels, and
    // i % 4 tells the channels apart.
    for (int32_t i = 0; i < kW * kH * 4; ++i) a[i] = static_cast<uint16_t>((i / 12) * 0x0901 + i % 4);
    std::vector<std::vector<uint8_t>> rows(kH);
    for (int32_t y = 0; y < kH; ++y) {
        // A row may need five bytes per pixel; it is sized for that first and then trimmed to what
        // was written.
        rows[y].resize(kW * 5);
        rows[y].resize(static_cast<std::size_t>(VEL_GetRGBA32LayerLineRLE(rows[y].data(), 2, y)));
    }
    layer(3);
    // Going backwards shows that a row depends on no other row having been stored before it.
    for (int32_t y = kH - 1; y >= 0; --y) VEL_PutRGBA32LayerLineRLE(rows[y].data(), 3, y);
    const uint16_t* b = vel::engine().layers.slots[3].pixels.data();
    for (int32_t i = 0; i < kW * kH * 4; ++i) ASSERT_EQ(b[i], a[i] & 0xFF00) << i;

    std::vector<uint8_t> out(kW * 5);
    // A slot this test never fills, then a row on either side of the canvas: each stores nothing
    // and reports 0 bytes.
    EXPECT_EQ(VEL_GetRGBA32LayerLineRLE(out.data(), 9, 0), 0);
    EXPECT_EQ(VEL_GetRGBA32LayerLineRLE(out.data(), 2, kH), 0);
    EXPECT_EQ(VEL_GetRGBA32LayerLineRLE(out.data(), 2, -1), 0);
    VEL_PutRGBA32LayerLineRLE(rows[0].data(), 3, kH);  // a row past the canvas is refused
}

using CompressedBlock = Canvas;

TEST_F(CompressedBlock, RoundTripsThroughTheBlock) {
    uint16_t* a = layer(2);
    for (int32_t i = 0; i < kW * kH * 4; ++i) a[i] = static_cast<uint16_t>(i * 0x0301 + 0x0100);
    at(a, 3, 3)[3] = 0x00FF;  // alpha high byte 0: the load clears such a pixel
    std::vector<uint8_t> block(4096);
    // Returns the size of the block, which the load needs again; 4096 is the room available.
    const int32_t n = VEL_GetRGBA32LayerCompressed(block.data(), 0, 4096, 2, 6);
    ASSERT_GT(n, 0);
    uint16_t* b = layer(3);
    // Values below 256 cannot come out of a load, so any pixel it skipped would stand out.
    fill(b, 1, 2, 3, 4);
    VEL_LoadRGBA32LayerCompressed(block.data(), 0, n, 3);
    for (int32_t i = 0; i < kW * kH; ++i) {
        if (i == 3 * kW + 3) {
            EXPECT_PIXEL(&b[i * 4], 0, 0, 0, 0);
            continue;
        }
        for (int k = 0; k < 4; ++k) ASSERT_EQ(b[i * 4 + k], a[i * 4 + k] & 0xFF00) << i;
    }
    EXPECT_EQ(VEL_GetRGBA32LayerCompressed(block.data(), 0, 4, 2, 6), 0);  // too small
    EXPECT_EQ(VEL_GetRGBA32LayerCompressed(block.data(), 0, 4096, 9, 6), 0);
}

TEST_F(CompressedBlock, ScratchFailureRecordsTheMessage) {
    layer(2);
    // Emptied first, so the text compared below must come from this failure.
    VEL_SetLastError("");
    std::vector<uint8_t> block(4096);
    // Switched on after the test's own buffer exists, so the failure strikes inside the library
    // call.
    vel::inject_allocation_failure(0);
    EXPECT_EQ(VEL_GetRGBA32LayerCompressed(block.data(), 0, 4096, 2, 6), 0);
    // Must run before anything else allocates. The check above is an EXPECT, which carries on
    // after a mismatch, so this line is still reached.
    vel::allocation_failures_off();
    EXPECT_STREQ(VEL_GetLastError(), "GetRGBA32Layer Excpt");
}

// Cut and damaged blocks never let undefined or partial data into the layer.
TEST_F(CompressedBlock, DamagedBlocksLeaveTheLayerAlone) {
    uint16_t* a = layer(2);
    for (int32_t i = 0; i < kW * kH * 4; ++i) a[i] = static_cast<uint16_t>(i * 0x1357);
    std::vector<uint8_t> block(4096);
    const int32_t n = VEL_GetRGBA32LayerCompressed(block.data(), 0, 4096, 2, 9);
    ASSERT_GT(n, 8);
    // Slot 4 holds what the intact block decodes to, the only accepted result besides an unchanged
    // layer.
    uint16_t* good = layer(4);
    VEL_LoadRGBA32LayerCompressed(block.data(), 0, n, 4);
    uint16_t* b = layer(3);
    fill(b, 11, 22, 33, 44);
    // A copy of the target, since the loads write to the plane behind b.
    const std::vector<uint16_t> before(b, b + kW * kH * 4);
    std::mt19937 rng(3);
    for (int32_t len = 1; len < n; ++len) {
        // Each prefix gets a block of exactly its own length, so reading on past the cut would
        // leave the buffer.
        std::vector<uint8_t> cut(block.begin(), block.begin() + len);
        VEL_LoadRGBA32LayerCompressed(cut.data(), 0, len, 3);
        ASSERT_TRUE(std::equal(before.begin(), before.end(), b)) << "cut at " << len;
    }
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> bad(block.begin(), block.begin() + n);
        // Flips one random bit in a fresh copy, so damage does not add up over the rounds.
        bad[rng() % n] ^= static_cast<uint8_t>(1u << (rng() % 8));
        VEL_LoadRGBA32LayerCompressed(bad.data(), 0, n, 3);
        // The stream's checksum refuses a flipped bit, unless it fell into
        // padding and the block still decodes to the same pixels.
        const bool untouched = std::equal(before.begin(), before.end(), b);
        ASSERT_TRUE(untouched || std::equal(good, good + kW * kH * 4, b)) << "round " << round;
        // Puts the filling back, or the next round would compare against an already loaded layer.
        if (!untouched) std::copy(before.begin(), before.end(), b);
    }
    std::vector<uint8_t> noise(300);
    for (auto& v : noise) v = static_cast<uint8_t>(rng());
    VEL_LoadRGBA32LayerCompressed(noise.data(), 0, 300, 3);
    VEL_LoadRGBA32LayerCompressed(nullptr, 0, 300, 3);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), b));
}

}  // namespace
