// Hostile files: the damaged corpus, and every sample cut short or with bytes
// changed. Readers refuse or read what holds together, and never touch memory
// outside what they own (run under the sanitizers).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/engine.h"
#include "platform/imaging/codecs.h"
#include "support/file_fixtures.h"
#include "velcore.h"

namespace vel::imaging {
namespace {

const std::string kDamaged = std::string(VEL_TEST_DATA_DIR) + "/damaged/";
const std::string kSamples = std::string(VEL_TEST_DATA_DIR) + "/samples/";

std::vector<std::pair<std::string, std::string>> manifest() {
    std::vector<std::pair<std::string, std::string>> out;
    std::ifstream in(kDamaged + "expect.txt");
    std::string name, outcome;
    while (in >> name >> outcome) out.emplace_back(name, outcome);
    return out;
}

// A read that succeeded must hand back a consistent raster.
void expect_sane(const Raster& r) {
    ASSERT_TRUE(r);
    EXPECT_GT(r.width, 0);
    EXPECT_GT(r.height, 0);
    EXPECT_EQ(r.channels, 4);
    EXPECT_EQ(r.stride, r.width * 4);
}

TEST(DamagedFiles, CorpusIsRefusedOrReadSafely) {
    const auto files = manifest();
    ASSERT_GT(files.size(), 30u);
    for (const auto& [name, outcome] : files) {
        SCOPED_TRACE(name);
        const std::string path = kDamaged + name;
        ASSERT_TRUE(std::filesystem::exists(path));
        const FileType type = guess_file_type(path.c_str());
        Raster r;
        const bool read = (type == FileType::Emf || type == FileType::Wmf)
                              ? read_metafile(path.c_str(), 0, 0, 0x336699, r)
                              : read_image_rgba(path.c_str(), r);
        if (outcome == "refuse") {
            EXPECT_FALSE(read);
            EXPECT_FALSE(r);
        } else if (read && r.channels == 4) {
            expect_sane(r);
        }
        ImageInfo info;
        read_image_info(path.c_str(), info);
    }
}

// What a refused file leaves: the import buffer as it was.
TEST(DamagedFiles, RefusalLeavesTheImportBuffer) {
    const std::string good = test::scratch("keep.png");
    const auto px = test::pattern(3, 2, 4);
    ASSERT_TRUE(write_png_rgba(good.c_str(), px.data(), 3, 2, 12, 72));
    ASSERT_EQ(VEL_ReadFromFile(good.c_str()), 1);
    for (const auto& [name, outcome] : manifest()) {
        if (outcome != "refuse") continue;
        EXPECT_EQ(VEL_ReadFromFile((kDamaged + name).c_str()), 0) << name;
        std::vector<uint8_t> dst(4, 0x11);
        EXPECT_EQ(VEL_ReadFromFileRGBA32(dst.data(), 1, 1, (kDamaged + name).c_str()), 0) << name;
        EXPECT_EQ(dst, std::vector<uint8_t>(4, 0x11));
    }
    EXPECT_EQ(VEL_GetNewRGBAWidth(), 3);
    std::vector<uint8_t> out(px.size());
    VEL_GetNewRGBA32(out.data());
    EXPECT_EQ(out, px);
    VEL_DeleteNewRGBA();
}

// Palette entries a file does not define read as black instead of reaching
// past the table.
TEST(DamagedFiles, MissingPaletteEntriesAreBlack) {
    Raster r;
    ASSERT_TRUE(read_image_rgba((kDamaged + "bmp-palette-overlong.bmp").c_str(), r));
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(r.row(0)[4 * i] | r.row(0)[4 * i + 1] | r.row(0)[4 * i + 2], 0);
}

std::vector<std::string> sample_files() {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(kSamples))
        out.push_back(entry.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Samples made by an independent writer in many layouts; they double as the
// seeds of the mutation test below.
TEST(DamagedFiles, SamplesReadWhole) {
    const auto files = sample_files();
    ASSERT_GE(files.size(), 20u);
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        Raster r;
        ASSERT_TRUE(read_image_rgba(path.c_str(), r));
        EXPECT_EQ(r.width, 16);
        EXPECT_EQ(r.height, 12);
    }
}

// Every sample cut at many lengths and with bytes overwritten at fixed
// pseudo-random places.
TEST(DamagedFiles, MutatedSamplesNeverBreakTheReaders) {
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFF;
    };
    const std::string path = test::scratch("mutant");
    for (const std::string& sample : sample_files()) {
        SCOPED_TRACE(sample);
        const std::vector<uint8_t> bytes = test::file_bytes(sample);
        std::vector<std::vector<uint8_t>> mutants;
        for (size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 40)
            mutants.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        for (int i = 0; i < 60; ++i) {
            std::vector<uint8_t> m = bytes;
            const int changes = 1 + static_cast<int>(next() % 4);
            for (int k = 0; k < changes; ++k) {
                // Headers hold most of what can go wrong: aim there half the time.
                const size_t span = (next() & 1) ? std::min<size_t>(m.size(), 64) : m.size();
                const uint32_t choice = next() % 4;
                m[next() % span] = choice == 0 ? 0xFF : choice == 1 ? 0x00 : static_cast<uint8_t>(next());
            }
            mutants.push_back(std::move(m));
        }
        for (const auto& m : mutants) {
            test::put_bytes(path, m);
            Raster r;
            if (read_image_rgba(path.c_str(), r)) expect_sane(r);
            ImageInfo info;
            read_image_info(path.c_str(), info);
        }
    }
}

// Metafiles: the writer's output and a Windows metafile mutated the same way.
TEST(DamagedFiles, MutatedMetafilesNeverBreakTheRenderer) {
    const auto rgb = test::pattern(9, 7, 3);
    const std::string good = test::scratch("seed.emf"), path = test::scratch("mutant.emf");
    ASSERT_TRUE(write_rgb_to_emf(good.c_str(), rgb.data(), 9, 7, 27));
    for (const auto& bytes : {test::file_bytes(good), test::windows_metafile(rgb, 9, 7)}) {
        uint32_t state = 99;
        for (int i = 0; i < 300; ++i) {
            std::vector<uint8_t> m = bytes;
            if (i < 40) {
                m.resize(bytes.size() * static_cast<size_t>(i) / 40);
            } else {
                state = state * 214013u + 2531011u;
                m[((state >> 16) & 0x7FFF) % 220] = static_cast<uint8_t>(state >> 8);
            }
            test::put_bytes(path, m);
            Raster r;
            if (read_metafile(path.c_str(), 12, 10, 0, r)) {
                EXPECT_EQ(r.width, 12);
                EXPECT_EQ(r.channels, 3);
            }
        }
    }
}

// A forged mapping can throw a bitmap's destination edge far beyond any
// 64-bit coordinate; the edge is clipped to the picture rather than wrapped,
// so the bitmap still covers the part it reaches.
TEST(DamagedFiles, FarReachingMetafileDestinationIsClipped) {
    const std::vector<uint8_t> red = {255, 0, 0};
    const std::string seed = test::scratch("one.emf"), path = test::scratch("far.emf");
    ASSERT_TRUE(write_rgb_to_emf(seed.c_str(), red.data(), 1, 1, 3));
    std::vector<uint8_t> bytes = test::file_bytes(seed);
    auto put32 = [&bytes](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    const size_t record = 108;       // the bitmap record follows the header
    put32(record + 72, 0x7FFFFFFF);  // destination width and height
    put32(record + 76, 0x7FFFFFFF);
    // Anisotropic mapping, one logical unit to 2^31 - 1 device units: the
    // records for map mode, window extent and viewport extent.
    const uint32_t words[] = {17, 12, 8, 9, 16, 1, 1, 11, 16, 0x7FFFFFFF, 0x7FFFFFFF};
    std::vector<uint8_t> mapping;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) mapping.push_back(static_cast<uint8_t>(w >> (8 * i)));
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(record), mapping.begin(), mapping.end());
    test::put_bytes(path, bytes);
    Raster r;
    ASSERT_TRUE(read_metafile(path.c_str(), 50, 40, 0x00FF00, r));
    for (int32_t y = 0; y < r.height; ++y)
        for (int32_t x = 0; x < r.width; ++x) {
            const uint8_t* p = r.row(y) + 3 * x;
            ASSERT_EQ(p[0] << 16 | p[1] << 8 | p[2], 0xFF0000) << x << "," << y;
        }
}

}  // namespace
}  // namespace vel::imaging
