// Video recording. The files are read back by an independent reader
// (ffprobe and ffmpeg) where it is installed; under Windows the first frame
// asks for a compression in a dialog, so there only the calls that show none
// are run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine.h"
#include "platform/imaging/codecs.h"
#include "support/file_fixtures.h"
#include "support/outside_tools.h"
#include "velcore.h"

namespace vel {
namespace {

using test::have_tool;
using test::output_of;
using test::scratch;

class VideoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VEL_CloseAVI();
        engine() = Engine{};
    }
    void TearDown() override { VEL_CloseAVI(); }

    // A 16 x 8 bitmap file whose red channel is `shade` and green the column.
    static std::string frame(const std::string& name, uint8_t shade) {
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

    static std::string probe(const std::string& path) {
        return output_of(
            "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
            "stream=width,height,r_frame_rate,nb_read_frames -of default=nw=1 '" +
            path + "' 2>/dev/null");
    }
};

TEST_F(VideoTest, WithoutARecorderNothingIsWritten) {
    const std::string bmp = frame("lonely.bmp", 10);
    EXPECT_EQ(VEL_WriteAVI(bmp.c_str()), 0);
    EXPECT_EQ(VEL_CloseAVI(), 0);
    EXPECT_EQ(VEL_CreateAVI(scratch("no-such-dir/x.avi").c_str(), 40), 0);
    EXPECT_EQ(VEL_WriteAVI(bmp.c_str()), 0);
    EXPECT_EQ(VEL_CreateAVI(nullptr, 40), 0);
}

#if !defined(_WIN32)
TEST_F(VideoTest, FramesAreReadBackWithTheirRateSizeAndPixels) {
    if (!have_tool("ffprobe") || !have_tool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    struct Case {
        int32_t ms;
        const char* rate;
    };
    for (const Case c : {Case{40, "25/1"}, Case{1000, "1/1"}}) {
        SCOPED_TRACE(c.ms);
        const std::string avi = scratch("rec" + std::to_string(c.ms) + ".avi");
        ASSERT_NE(VEL_CreateAVI(avi.c_str(), c.ms), 0);
        const std::string junk = scratch("not-a-bitmap.bmp");
        test::put_bytes(junk, {'n', 'o', 'p', 'e'});
        EXPECT_EQ(VEL_WriteAVI(frame("f0.bmp", 0).c_str()), 1);
        EXPECT_EQ(VEL_WriteAVI(junk.c_str()), 0);  // no frame, and the recorder goes on
        EXPECT_EQ(VEL_WriteAVI(frame("f1.bmp", 100).c_str()), 1);
        EXPECT_EQ(VEL_WriteAVI(frame("f2.bmp", 200).c_str()), 1);
        EXPECT_EQ(VEL_CloseAVI(), 0);
        EXPECT_EQ(probe(avi),
                  std::string("width=16\nheight=8\nr_frame_rate=") + c.rate + "\nnb_read_frames=3\n");

        // The third frame, decoded by ffmpeg.
        const std::string raw = scratch("frame2.rgb");
        ASSERT_EQ(std::system(("ffmpeg -v error -y -i '" + avi +
                               "' -vf 'select=eq(n\\,2)' -vframes 1 -f rawvideo "
                               "-pix_fmt rgb24 '" +
                               raw + "'")
                                  .c_str()),
                  0);
        const std::vector<uint8_t> px = test::file_bytes(raw);
        ASSERT_EQ(px.size(), 16u * 8 * 3);
        EXPECT_EQ(px[(3 * 16 + 5) * 3 + 0], 200);
        EXPECT_EQ(px[(3 * 16 + 5) * 3 + 1], 80);
        EXPECT_EQ(px[(3 * 16 + 5) * 3 + 2], 96);
    }
}

TEST_F(VideoTest, AFrameOfAnotherSizeFailsTheRecorder) {
    if (!have_tool("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
    const std::string avi = scratch("failing.avi");
    ASSERT_NE(VEL_CreateAVI(avi.c_str(), 40), 0);
    EXPECT_EQ(VEL_WriteAVI(frame("g0.bmp", 0).c_str()), 1);
    std::vector<uint8_t> rgb(4 * 4 * 3, 9);
    const std::string odd = scratch("odd.bmp");
    ASSERT_TRUE(imaging::write_bmp(odd.c_str(), rgb.data(), 4, 4, 12, 3, {}));
    EXPECT_EQ(VEL_WriteAVI(odd.c_str()), 1);                 // loaded, but not written
    EXPECT_EQ(VEL_WriteAVI(frame("g1.bmp", 0).c_str()), 1);  // refused: the recorder failed
    VEL_CloseAVI();
    EXPECT_NE(probe(avi).find("nb_read_frames=1\n"), std::string::npos) << probe(avi);
}
#endif

}  // namespace
}  // namespace vel
