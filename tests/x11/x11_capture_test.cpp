// Screen capture on a real X server: another client (ImageMagick's display)
// paints a known picture on the root window, and the engine's capture must
// give it back pixel for pixel. Without a display nothing is captured.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/engine.h"
#include "io/import_buffer.h"
#include "support/file_fixtures.h"
#include "support/outside_tools.h"
#include "support/virtual_display.h"
#include "velcore.h"

namespace vel {
namespace {

constexpr int32_t kW = 160, kH = 120;

class X11CaptureTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!test::have_tool("Xvfb") || !test::have_tool("display") || test::magick().empty()) return;
        // Without -noreset the server starts afresh, root and all, each time
        // its last client leaves.
        server_ =
            new test::VirtualDisplay(std::to_string(kW) + "x" + std::to_string(kH) + "x24", {"-noreset"});
        if (!server_->running()) return;
        // The picture on the root window, painted by another client.
        const std::string raw = test::scratch("root.rgba"), png = test::scratch("root.png");
        test::put_bytes(raw, test::pattern(kW, kH, 4));
        // display sets the root's background and leaves; its exit status
        // says nothing about that.
        painted_ = test::run_magick("-size " + std::to_string(kW) + "x" + std::to_string(kH) +
                                    " -depth 8 rgba:'" + raw + "' '" + png + "'");
        if (painted_) [[maybe_unused]]
            int status = std::system(("/usr/bin/display -display " + server_->name() + " -window root '" +
                                      png + "' >/dev/null 2>&1")
                                         .c_str());
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        engine() = Engine{};
        if (server_ && server_->running()) setenv("DISPLAY", server_->name().c_str(), 1);
    }
    void TearDown() override {
        VEL_DeleteImage();
        unsetenv("DISPLAY");
    }
    static bool have_server() { return server_ && server_->running() && painted_; }

    static test::VirtualDisplay* server_;
    static bool painted_;
};

test::VirtualDisplay* X11CaptureTest::server_ = nullptr;
bool X11CaptureTest::painted_ = false;

TEST_F(X11CaptureTest, TheCaptureIsWhatAnotherClientPaintedOnTheRoot) {
    if (!have_server()) GTEST_SKIP() << "Xvfb, display or ImageMagick is missing";
    const std::vector<uint8_t> expected = test::pattern(kW, kH, 4);

    ASSERT_EQ(VEL_ScreenCapture(), 1);
    const ImportBuffer& b = engine().io.new_rgba;
    ASSERT_EQ(b.width, kW);
    ASSERT_EQ(b.height, kH);
    std::vector<uint8_t> got(expected.size());
    copy_new_rgba32(b, got.data());
    EXPECT_TRUE(got == expected);

    // Into the current layer, through the 8-bit reload: the same pixels.
    VEL_CreateImage(nullptr, kW, kH, 32, 0);
    VEL_CreateLayer(2, kW, kH);
    VEL_SetLayer(2);
    ASSERT_EQ(VEL_ScreenCaptureInto(), 1);
    EXPECT_FALSE(engine().io.new_rgba.image);
    std::vector<uint8_t> layer(expected.size());
    VEL_GetRGBA32Layer(layer.data(), kW * 4, 2);
    EXPECT_TRUE(layer == expected);
}

// No display, or one that no server answers (a socket path where there is
// none): 0 at once, and an image the import buffer held stays.
TEST_F(X11CaptureTest, WithoutADisplayNothingIsCaptured) {
    const std::string gone = test::scratch("no-server") + ":0";
    VEL_CreateImage(nullptr, 40, 30, 32, 0);
    VEL_CreateLayer(2, 40, 30);
    VEL_SetLayer(2);
    for (const std::string& display : {std::string(), gone}) {
        SCOPED_TRACE("DISPLAY='" + display + "'");
        if (display.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", display.c_str(), 1);
        ASSERT_TRUE(create_new_rgba(engine().io.new_rgba, 3, 2));
        EXPECT_EQ(VEL_ScreenCapture(), 0);
        EXPECT_EQ(VEL_ScreenCaptureInto(), 0);
        EXPECT_EQ(engine().io.new_rgba.width, 3);
        EXPECT_TRUE(engine().io.new_rgba.image);
    }
}

}  // namespace
}  // namespace vel
