// The clipboard on a real X server, against another X11 client (xclip): what
// the engine copies, xclip reads, and what xclip offers, the engine pastes,
// as PNG and as BMP. The large picture is more than one request can carry on
// this server (its request size is lowered to 4 MB), so both sides must move
// it in pieces. The host thread runs no event loop: while xclip reads, it only
// waits for xclip to finish, and the engine's own thread answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "io/import_buffer.h"
#include "platform/os/clipboard.h"
#include "support/file_fixtures.h"
#include "support/outside_tools.h"
#include "support/virtual_display.h"
#include "velcore.h"
// Last: its macros (None, Bool) would clash with the test framework's names.
#include <X11/Xlib.h>

namespace vel {
namespace {

struct Picture {
    int32_t w, h;
    std::vector<uint8_t> rgba;
};

// Bytes that no codec squeezes: the PNG of 1200 x 1000 stays above 4.8 MB.
Picture noise(int32_t w, int32_t h, bool opaque) {
    Picture p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    uint32_t state = 12345;
    for (size_t i = 0; i < p.rgba.size(); ++i) {
        state = state * 214013u + 2531011u;
        p.rgba[i] = opaque && i % 4 == 3 ? 255 : static_cast<uint8_t>(state >> 16);
    }
    return p;
}

Picture small_picture(bool opaque) {
    Picture p{40, 30, test::pattern(40, 30, 4)};
    if (!opaque)
        for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = static_cast<uint8_t>(i * 5);
    return p;
}

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

class X11ClipboardTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!test::have_tool("Xvfb") || !test::have_tool("xclip") || test::magick().empty()) return;
        server_ = new test::VirtualDisplay("160x120x24", {"-maxbigreqsize", "1"});
        if (server_->running()) setenv("DISPLAY", server_->name().c_str(), 1);
    }
    static void TearDownTestSuite() {
        platform::clipboard_empty();
        delete server_;
        server_ = nullptr;
        unsetenv("DISPLAY");
    }
    void SetUp() override {
        if (!server_ || !server_->running()) GTEST_SKIP() << "Xvfb, xclip or ImageMagick is missing";
        engine() = Engine{};
        engine().mask.enabled = 0;
    }
    void TearDown() override { stop_child(owner_); }

    static std::string xclip(const std::string& display = server_->name()) {
        return "/usr/bin/xclip -display " + display + " -selection clipboard";
    }

    // Starts xclip offering `file` as `type`, and waits (bounded) until it
    // owns the clipboard: until the clipboard offers that type alone (the
    // engine offers both).
    void offer(const std::string& file, const std::string& type) {
        owner_ = test::spawn_quiet({"/usr/bin/xclip", "-display", server_->name(), "-quiet", "-selection",
                                    "clipboard", "-t", type, "-i", file});
        ASSERT_GT(owner_, 0);
        const std::string other = type == "image/png" ? "image/bmp" : "image/png";
        for (int i = 0; i < 200; ++i) {
            const std::string targets = test::output_of(xclip() + " -t TARGETS -o 2>/dev/null");
            if (targets.find(type) != std::string::npos && targets.find(other) == std::string::npos) return;
            usleep(50000);
        }
        FAIL() << "xclip did not take the clipboard";
    }

    static void stop_child(pid_t& pid) { test::stop_child(pid); }

    static test::VirtualDisplay* server_;
    pid_t owner_ = -1;
};

test::VirtualDisplay* X11ClipboardTest::server_ = nullptr;

struct Case {
    const char* name;
    bool large;
    const char* type;
    const char* extension;
};
const Case kCases[] = {
    {"small PNG", false, "image/png", "png"},
    {"small BMP", false, "image/bmp", "bmp"},
    {"large PNG", true, "image/png", "png"},
    {"large BMP", true, "image/bmp", "bmp"},
};

TEST_F(X11ClipboardTest, XclipReadsWhatTheEngineCopied) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Readers differ on the fourth byte of a plain 32-bit bitmap (alpha or
        // padding): opaque pictures for BMP.
        const bool png = std::string(c.type) == "image/png";
        Picture p = c.large ? noise(1200, 1000, !png) : small_picture(!png);
        std::vector<uint8_t> copy = p.rgba;
        VEL_RGBA32ToClipboard(copy.data(), p.w, p.h);

        const std::string targets = test::output_of(xclip() + " -t TARGETS -o");
        EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;
        EXPECT_NE(targets.find("image/bmp"), std::string::npos) << targets;

        const std::string file = test::scratch(std::string("from-engine.") + c.extension);
        std::remove(file.c_str());
        ASSERT_EQ(std::system((xclip() + " -t " + c.type + " -o > " + quoted(file)).c_str()), 0);
        const std::vector<uint8_t> got = test::magick_rgba(file);
        ASSERT_EQ(got.size(), p.rgba.size());
        EXPECT_TRUE(got == p.rgba);
    }
}

// Two readers at once each get the whole picture, in pieces of their own.
TEST_F(X11ClipboardTest, TwoReadersAtOnceEachGetTheWholePicture) {
    const Picture p = noise(1200, 1000, false);
    std::vector<uint8_t> copy = p.rgba;
    VEL_RGBA32ToClipboard(copy.data(), p.w, p.h);
    const std::string a = test::scratch("reader-a.png"), b = test::scratch("reader-b.png");
    const std::string read = xclip() + " -t image/png -o > ";
    const std::string both = read + quoted(a) + " & first=$!; " + read + quoted(b) +
                             "; second=$?; wait $first && [ $second -eq 0 ]";
    ASSERT_EQ(std::system(both.c_str()), 0);
    EXPECT_TRUE(test::magick_rgba(a) == p.rgba);
    EXPECT_TRUE(test::magick_rgba(b) == p.rgba);
}

TEST_F(X11ClipboardTest, TheEnginePastesWhatXclipOffers) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A pasted image is opaque, whatever alpha the file had.
        const Picture p = c.large ? noise(1200, 1000, true) : small_picture(true);
        const std::string raw = test::scratch("offer.rgba");
        const std::string file = test::scratch(std::string("offer.") + c.extension);
        test::put_bytes(raw, p.rgba);
        ASSERT_TRUE(test::run_magick("-size " + std::to_string(p.w) + "x" + std::to_string(p.h) +
                                     " -depth 8 rgba:" + quoted(raw) + " " + quoted(file)));
        // The engine held the clipboard before xclip took it over.
        std::vector<uint8_t> mine = small_picture(true).rgba;
        VEL_RGBA32ToClipboard(mine.data(), 40, 30);
        offer(file, c.type);

        ASSERT_EQ(VEL_FromClipboard(), 1);
        const ImportBuffer& b = engine().io.new_rgba;
        ASSERT_EQ(b.width, p.w);
        ASSERT_EQ(b.height, p.h);
        std::vector<uint8_t> got(p.rgba.size());
        copy_new_rgba32(b, got.data());
        EXPECT_TRUE(got == p.rgba);
        stop_child(owner_);
    }
}

// A client of the test's own on the same server, for what xclip does not do.
class Client {
  public:
    explicit Client(const std::string& display) : d_(XOpenDisplay(display.c_str())) {
        if (!d_) return;
        w_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(d_, w_, PropertyChangeMask);
        clipboard_ = XInternAtom(d_, "CLIPBOARD", False);
    }
    ~Client() {
        if (d_) XCloseDisplay(d_);
    }
    Display* display() const { return d_; }
    Window window() const { return w_; }
    Atom atom(const char* name) const { return XInternAtom(d_, name, False); }
    Atom clipboard() const { return clipboard_; }
    // Waits (bounded) for the answer to a request; false when none came.
    bool answer(XEvent& ev) {
        XFlush(d_);
        for (int i = 0; i < 500; ++i) {
            if (XCheckTypedWindowEvent(d_, w_, SelectionNotify, &ev)) return true;
            usleep(10000);
        }
        return false;
    }
    void close() {
        XCloseDisplay(d_);
        d_ = nullptr;
    }

  private:
    Display* d_;
    Window w_ = 0;
    Atom clipboard_ = 0;
};

// A requestor that leaves, window and all, right after asking (its answer
// then goes to a window that is gone) or in the middle of a transfer in
// pieces, stops neither the host nor the serving of the next requestor.
TEST_F(X11ClipboardTest, ARequestorThatLeavesStopsNothing) {
    for (const bool mid_transfer : {false, true}) {
        SCOPED_TRACE(mid_transfer ? "in the middle of the transfer" : "right after asking");
        const Picture p = mid_transfer ? noise(1200, 1000, false) : small_picture(false);
        std::vector<uint8_t> copy = p.rgba;
        VEL_RGBA32ToClipboard(copy.data(), p.w, p.h);
        Client c(server_->name());
        ASSERT_TRUE(c.display());
        const Atom property = c.atom("TEST_TRANSFER");
        XConvertSelection(c.display(), c.clipboard(), c.atom("image/png"), property, c.window(), CurrentTime);
        if (mid_transfer) {
            XEvent ev;
            ASSERT_TRUE(c.answer(ev));
            ASSERT_EQ(ev.xselection.property, property);
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* value = nullptr;
            // Reading the announcement with delete asks for the first piece.
            XGetWindowProperty(c.display(), c.window(), property, 0, 1, True, AnyPropertyType, &type, &format,
                               &count, &after, &value);
            if (value) XFree(value);
            EXPECT_EQ(type, c.atom("INCR"));
        }
        XDestroyWindow(c.display(), c.window());
        c.close();

        const std::string file = test::scratch("after-leaving.png");
        ASSERT_EQ(std::system((xclip() + " -t image/png -o > " + quoted(file)).c_str()), 0);
        EXPECT_TRUE(test::magick_rgba(file) == p.rgba);
    }
}

// An owner that never answers costs a paste a bounded wait, and the import
// buffer keeps what it held.
TEST_F(X11ClipboardTest, AnOwnerThatNeverAnswersGivesNothing) {
    Client owner(server_->name());
    ASSERT_TRUE(owner.display());
    XSetSelectionOwner(owner.display(), owner.clipboard(), owner.window(), CurrentTime);
    XSync(owner.display(), False);
    ASSERT_TRUE(create_new_rgba(engine().io.new_rgba, 3, 2));
    EXPECT_EQ(VEL_FromClipboard(), 0);
    EXPECT_EQ(engine().io.new_rgba.width, 3);
    EXPECT_TRUE(engine().io.new_rgba.image);
}

// The server going away costs the engine its connection, not the host its
// process: without a display the clipboard carries on inside the process,
// and the next copy after a server came back goes to that server.
TEST(X11ServerLossTest, TheClipboardOutlivesItsServer) {
    if (!test::have_tool("Xvfb") || !test::have_tool("xclip") || test::magick().empty())
        GTEST_SKIP() << "Xvfb, xclip or ImageMagick is missing";
    engine() = Engine{};
    engine().mask.enabled = 0;
    auto copy = [](const Picture& p) {
        std::vector<uint8_t> pixels = p.rgba;
        VEL_RGBA32ToClipboard(pixels.data(), p.w, p.h);
    };
    auto read_png = [](const test::VirtualDisplay& server) {
        const std::string file = test::scratch("after-loss.png");
        std::remove(file.c_str());
        const std::string cmd = "/usr/bin/xclip -display " + server.name() +
                                " -selection clipboard -t image/png -o > " + quoted(file);
        return std::system(cmd.c_str()) == 0 ? test::magick_rgba(file) : std::vector<uint8_t>{};
    };
    const Picture first = small_picture(true), second = noise(20, 10, true), third = noise(30, 5, false);

    auto before = std::make_unique<test::VirtualDisplay>("64x64x24");
    ASSERT_TRUE(before->running());
    setenv("DISPLAY", before->name().c_str(), 1);
    copy(first);
    EXPECT_TRUE(read_png(*before) == first.rgba);
    before.reset();

    copy(second);
    ASSERT_EQ(VEL_FromClipboard(), 1);
    std::vector<uint8_t> got(second.rgba.size());
    ASSERT_EQ(engine().io.new_rgba.width, second.w);
    copy_new_rgba32(engine().io.new_rgba, got.data());
    EXPECT_TRUE(got == second.rgba);

    test::VirtualDisplay after("64x64x24");
    ASSERT_TRUE(after.running());
    setenv("DISPLAY", after.name().c_str(), 1);
    copy(third);
    EXPECT_TRUE(read_png(after) == third.rgba);
    platform::clipboard_empty();
    unsetenv("DISPLAY");
}

}  // namespace
}  // namespace vel
