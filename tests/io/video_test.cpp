// Video recording. A hook answers the compression question, so no dialog
// waits for a person. The files are read back by an independent reader
// (ffprobe and ffmpeg): in this program where the reader is installed, and
// for the Windows build, which writes its recordings to the folder named by
// VEL_RECORDINGS_DIR, by the native build's RecordingsOfAnotherBuildReadBack
// (the test video_read_natively runs both).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/engine.h"
#include "platform/imaging/codecs.h"
#include "platform/os/dialog_hooks.h"
#include "support/file_fixtures.h"
#include "support/outside_tools.h"
#include "velcore.h"

namespace vel {
namespace {

using test::have_tool;
using test::output_of;
using test::scratch;

// Each question the hook was asked is counted; it answers `g_answer`.
int g_asked = 0;
uint32_t g_answer = platform::kVideoFullFrames;

uint32_t answer_compression(void*) {
    ++g_asked;
    return g_answer;
}

// A 16 x 8 bitmap file whose red channel is `shade`, green the column and
// blue the row.
std::string frame(const std::string& name, uint8_t shade) {
    std::vector<uint8_t> rgb(16 * 8 * 3);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &rgb[(y * 16 + x) * 3];
            p[0] = shade;
            p[1] = static_cast<uint8_t>(x * 16);
            p[2] = static_cast<uint8_t>(y * 32);
        }
    const std::string path = scratch(name);
    EXPECT_TRUE(imaging::write_bmp(path.c_str(), rgb.data(), 16, 8, 16 * 3, 3, {}));
    return path;
}

// A 4 x 2 bitmap file of 8-bit indices into a colour table of four entries:
// pixel (x, y) is entry (x + y) % 4.
constexpr uint8_t kPalette[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {250, 200, 100}};
std::string indexed_frame(const std::string& name) {
    std::vector<uint8_t> b;
    auto put = [&b](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const uint32_t offset = 14 + 40 + 4 * 4;
    put('B' | 'M' << 8, 2);
    put(offset + 8, 4);  // file size
    put(0, 4);
    put(offset, 4);
    for (const uint32_t v : {40u, 4u, 2u}) put(v, 4);             // header size, width, height
    put(1, 2);                                                    // planes
    put(8, 2);                                                    // bits per pixel
    for (const uint32_t v : {0u, 8u, 0u, 0u, 4u, 0u}) put(v, 4);  // BI_RGB, image bytes, ..., 4 colours
    for (const auto& c : kPalette) b.insert(b.end(), {c[2], c[1], c[0], 0});  // B, G, R
    for (int y = 1; y >= 0; --y)                                              // bottom row first
        for (int x = 0; x < 4; ++x) b.push_back(static_cast<uint8_t>((x + y) % 4));
    const std::string path = scratch(name);
    test::put_bytes(path, b);
    return path;
}

// Where a recording goes: the folder of VEL_RECORDINGS_DIR when it is set.
std::string recording(const std::string& name) {
    const char* dir = std::getenv("VEL_RECORDINGS_DIR");
    return dir ? std::string(dir) + "/" + name : scratch(name);
}

struct Rate {
    int32_t ms;
    const char* reads_as;
};
constexpr Rate kRates[] = {{40, "25/1"}, {1000, "1/1"}};

std::string rate_file(const Rate& r) {
    return "rec" + std::to_string(r.ms) + ".avi";
}

// What the reader sees of the first video stream.
std::string probe(const std::string& path) {
    return output_of(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=width,height,r_frame_rate,nb_read_frames -of default=nw=1 '" +
        path + "' 2>/dev/null");
}

// Frame `n` of the file as ffmpeg decodes it, in RGB24.
std::vector<uint8_t> decoded_frame(const std::string& avi, int n) {
    const std::string raw = scratch("decoded.rgb");
    std::remove(raw.c_str());
    const std::string command = "ffmpeg -v error -y -i '" + avi + "' -vf 'select=eq(n\\," +
                                std::to_string(n) + ")' -vframes 1 -f rawvideo -pix_fmt rgb24 '" + raw + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return test::file_bytes(raw);
}

// The checks of the reader on the recordings the tests below make.
void expect_rate_recording(const std::string& avi, const Rate& r) {
    SCOPED_TRACE(avi);
    EXPECT_EQ(probe(avi),
              std::string("width=16\nheight=8\nr_frame_rate=") + r.reads_as + "\nnb_read_frames=3\n");
    const std::vector<uint8_t> px = decoded_frame(avi, 2);  // the third frame
    ASSERT_EQ(px.size(), 16u * 8 * 3);
    EXPECT_EQ(px[(3 * 16 + 5) * 3 + 0], 200);
    EXPECT_EQ(px[(3 * 16 + 5) * 3 + 1], 80);
    EXPECT_EQ(px[(3 * 16 + 5) * 3 + 2], 96);
}

void expect_indexed_recording(const std::string& avi) {
    SCOPED_TRACE(avi);
    EXPECT_EQ(probe(avi), "width=4\nheight=2\nr_frame_rate=25/1\nnb_read_frames=1\n");
    const std::vector<uint8_t> px = decoded_frame(avi, 0);
    ASSERT_EQ(px.size(), 4u * 2 * 3);
    for (int i = 0; i < 8; ++i) {
        const uint8_t* want = kPalette[(i % 4 + i / 4) % 4];
        EXPECT_EQ(std::vector<uint8_t>(px.begin() + i * 3, px.begin() + i * 3 + 3),
                  std::vector<uint8_t>(want, want + 3))
            << "pixel " << i;
    }
}

// The sizes of the video packets the reader finds, one a line, and its exit
// status: a file without frames still has to be readable.
std::string packets(const std::string& avi) {
    return output_of("ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 '" + avi +
                     "' 2>&1; echo status=$?");
}

// `frames` frames of the 16 x 8 bitmaps, each 384 bytes.
void expect_frame_count(const std::string& avi, int frames) {
    std::string want;
    for (int i = 0; i < frames; ++i) want += "384\n";
    EXPECT_EQ(packets(avi), want + "status=0\n") << avi;
}

bool have_reader() {
    return have_tool("ffprobe") && have_tool("ffmpeg");
}

class VideoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VEL_CloseAVI();
        engine() = Engine{};
        g_asked = 0;
        g_answer = platform::kVideoFullFrames;
        platform::DialogHooks hooks;
        hooks.video_compression = answer_compression;
        platform::set_dialog_hooks(hooks);
    }
    void TearDown() override {
        VEL_CloseAVI();
        platform::set_dialog_hooks({});
    }
};

TEST_F(VideoTest, WithoutARecorderNothingIsWritten) {
    const std::string bmp = frame("lonely.bmp", 10);
    EXPECT_EQ(VEL_WriteAVI(bmp.c_str()), 0);
    EXPECT_EQ(VEL_CloseAVI(), 0);
    EXPECT_EQ(VEL_CreateAVI(scratch("no-such-dir/x.avi").c_str(), 40), 0);
    EXPECT_EQ(VEL_WriteAVI(bmp.c_str()), 0);
    EXPECT_EQ(VEL_CreateAVI(nullptr, 40), 0);
    EXPECT_EQ(g_asked, 0);
}

TEST_F(VideoTest, FramesAreRecordedWithTheirRateSizeAndPixels) {
    for (const Rate& r : kRates) {
        SCOPED_TRACE(r.ms);
        const std::string avi = recording(rate_file(r));
        g_asked = 0;
        ASSERT_NE(VEL_CreateAVI(avi.c_str(), r.ms), 0);
        const std::string junk = scratch("not-a-bitmap.bmp");
        test::put_bytes(junk, {'n', 'o', 'p', 'e'});
        EXPECT_EQ(VEL_WriteAVI(junk.c_str()), 0);  // no frame, no question, and the recorder goes on
        EXPECT_EQ(g_asked, 0);
        EXPECT_EQ(VEL_WriteAVI(frame("f0.bmp", 0).c_str()), 1);
        EXPECT_EQ(VEL_WriteAVI(junk.c_str()), 0);
        EXPECT_EQ(VEL_WriteAVI(frame("f1.bmp", 100).c_str()), 1);
        EXPECT_EQ(VEL_WriteAVI(frame("f2.bmp", 200).c_str()), 1);
        EXPECT_EQ(g_asked, 1);
        EXPECT_EQ(VEL_CloseAVI(), 0);
        if (have_reader()) expect_rate_recording(avi, r);
    }
    // Indexed colours: the stream's format carries the bitmap's colour table.
    const std::string avi = recording("indexed.avi");
    ASSERT_NE(VEL_CreateAVI(avi.c_str(), 40), 0);
    EXPECT_EQ(VEL_WriteAVI(indexed_frame("indexed.bmp").c_str()), 1);
    VEL_CloseAVI();
    if (have_reader()) expect_indexed_recording(avi);
}

// A cancelled question, or a compressor that is not there, fails the
// recorder: no frame is written and nothing is asked again. A frame of
// another size than the first fails it too.
TEST_F(VideoTest, AFailedRecorderRefusesFrames) {
    for (const uint32_t answer : {0u, 0x21215858u /* 'XX!!' */}) {
        SCOPED_TRACE(answer);
        g_answer = answer;
        g_asked = 0;
        ASSERT_NE(VEL_CreateAVI(recording(answer ? "unknown.avi" : "cancelled.avi").c_str(), 40), 0);
        EXPECT_EQ(VEL_WriteAVI(frame("c0.bmp", 0).c_str()), 1);  // loaded and released, not written
        EXPECT_EQ(VEL_WriteAVI(frame("c1.bmp", 0).c_str()), 1);
        EXPECT_EQ(g_asked, 1);
        EXPECT_EQ(VEL_CloseAVI(), 0);
    }

    g_answer = platform::kVideoFullFrames;
    const std::string resized = recording("resized.avi");
    ASSERT_NE(VEL_CreateAVI(resized.c_str(), 40), 0);
    EXPECT_EQ(VEL_WriteAVI(frame("g0.bmp", 0).c_str()), 1);
    std::vector<uint8_t> rgb(4 * 4 * 3, 9);
    const std::string odd = scratch("odd.bmp");
    ASSERT_TRUE(imaging::write_bmp(odd.c_str(), rgb.data(), 4, 4, 12, 3, {}));
    EXPECT_EQ(VEL_WriteAVI(odd.c_str()), 1);                 // loaded, but not written
    EXPECT_EQ(VEL_WriteAVI(frame("g1.bmp", 0).c_str()), 1);  // refused: the recorder failed
    VEL_CloseAVI();
    if (have_reader()) {
        expect_frame_count(recording("cancelled.avi"), 0);
        expect_frame_count(recording("unknown.avi"), 0);
        expect_frame_count(resized, 1);
    }
}

// Making a recorder while one is open finishes the open one's file first.
TEST_F(VideoTest, ANewRecorderFinishesTheOpenOne) {
    const std::string first = recording("first.avi");
    ASSERT_NE(VEL_CreateAVI(first.c_str(), 40), 0);
    EXPECT_EQ(VEL_WriteAVI(frame("h0.bmp", 0).c_str()), 1);
    EXPECT_EQ(VEL_WriteAVI(frame("h1.bmp", 0).c_str()), 1);
    ASSERT_NE(VEL_CreateAVI(recording("second.avi").c_str(), 40), 0);
    EXPECT_EQ(VEL_WriteAVI(frame("h2.bmp", 0).c_str()), 1);
    EXPECT_EQ(g_asked, 2);
    VEL_CloseAVI();
    if (have_reader()) expect_frame_count(first, 2);
}

#if !defined(_WIN32)
// Asked for Motion-JPEG, the POSIX writer stores each frame as a JPEG
// picture. Its halves are flat colours on whole 16 x 16 blocks, which come
// back within a few steps (the reader smooths the colour edge a little); a
// swap of channels or rows would be off by 70 or more.
TEST_F(VideoTest, MotionJpegFramesReadBackCloseToTheBitmaps) {
    if (!have_reader()) GTEST_SKIP() << "ffmpeg is not installed";
    constexpr uint8_t kTop[3] = {200, 40, 90}, kBottom[3] = {20, 160, 230};
    std::vector<uint8_t> rgb(32 * 16 * 3);
    for (int i = 0; i < 32 * 16; ++i) std::copy_n(i < 32 * 8 ? kTop : kBottom, 3, &rgb[i * 3]);
    const std::string bmp = scratch("halves.bmp");
    ASSERT_TRUE(imaging::write_bmp(bmp.c_str(), rgb.data(), 32, 16, 32 * 3, 3, {}));
    g_answer = platform::kVideoMotionJpeg;
    const std::string avi = scratch("mjpeg.avi");
    ASSERT_NE(VEL_CreateAVI(avi.c_str(), 40), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(VEL_WriteAVI(bmp.c_str()), 1);
    VEL_CloseAVI();
    EXPECT_EQ(
        output_of("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of default=nw=1 '" +
                  avi + "'"),
        "codec_name=mjpeg\n");
    EXPECT_EQ(probe(avi), "width=32\nheight=16\nr_frame_rate=25/1\nnb_read_frames=3\n");
    const std::vector<uint8_t> px = decoded_frame(avi, 2);
    ASSERT_EQ(px.size(), rgb.size());
    int worst = 0;
    for (std::size_t i = 0; i < px.size(); ++i) worst = std::max(worst, std::abs(px[i] - rgb[i]));
    EXPECT_LE(worst, 10);
}
#endif

// The recordings the Windows build made under Wine, read here.
TEST_F(VideoTest, RecordingsOfAnotherBuildReadBack) {
    const char* dir = std::getenv("VEL_RECORDINGS_DIR");
    if (!dir) GTEST_SKIP() << "VEL_RECORDINGS_DIR names no folder of recordings";
    if (!have_reader()) GTEST_SKIP() << "ffmpeg is not installed";
    for (const Rate& r : kRates) expect_rate_recording(recording(rate_file(r)), r);
    expect_indexed_recording(recording("indexed.avi"));
    expect_frame_count(recording("cancelled.avi"), 0);
    expect_frame_count(recording("unknown.avi"), 0);
    expect_frame_count(recording("resized.avi"), 1);
    expect_frame_count(recording("first.avi"), 2);
}

}  // namespace
}  // namespace vel
