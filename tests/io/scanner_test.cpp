// Scanning. Without a scanner service every call answers 0 at once and shows
// nothing. On POSIX, SANE's test backend is enabled in a private
// configuration folder (the only place SANE then looks), and the engine's
// scan is compared with what SANE's own scanimage gives for the same device.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/engine.h"
#include "support/file_fixtures.h"
#include "support/outside_tools.h"
#include "velcore.h"

namespace vel {
namespace {

#if !defined(_WIN32)
// A SANE configuration folder whose dll.conf lists `backends`.
std::string sane_config(const std::string& name, const std::string& backends) {
    const std::string dir = test::scratch(name);
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/dll.conf") << backends;
    return dir;
}
#endif

class ScannerTest : public ::testing::Test {
  protected:
    void SetUp() override { engine() = Engine{}; }
    void TearDown() override {
#if !defined(_WIN32)
        unsetenv("SANE_CONFIG_DIR");
#endif
    }
};

// SANE reads its configuration folder once per process, and this one enables
// the test backend; the case without a scanner runs where no scanner library
// is installed (the Windows build under Wine).
#if defined(_WIN32)
TEST_F(ScannerTest, WithoutAScannerEveryCallAnswersZero) {
    EXPECT_EQ(VEL_IsTwain(), 0);
    EXPECT_EQ(VEL_TwainSelectSource(), 0);
    EXPECT_EQ(VEL_TwainAcquire(), 0);
    EXPECT_FALSE(engine().io.new_rgba.image);
}
#endif

#if !defined(_WIN32)
TEST_F(ScannerTest, TheTestBackendScansWhatScanimageScans) {
    if (!test::have_tool("scanimage")) GTEST_SKIP() << "scanimage is not installed";
    const std::string dir = sane_config("sane-test", "test\n");
    std::ofstream(dir + "/test.conf") << "mode Color\npicture Color pattern\n";
    setenv("SANE_CONFIG_DIR", dir.c_str(), 1);
    const std::string pnm = test::scratch("scan.pnm");
    ASSERT_EQ(std::system(("scanimage -d test --format=pnm > '" + pnm + "' 2>/dev/null").c_str()), 0);
    std::ifstream in(pnm, std::ios::binary);
    std::string magic;
    int w = 0, h = 0;
    // The header's fields, with its comment lines skipped.
    auto field = [&in]() {
        std::string t;
        while (in >> t && t[0] == '#') std::getline(in, t);
        return t;
    };
    magic = field();
    w = std::stoi(field());
    h = std::stoi(field());
    field();  // the largest value: 255 for 8-bit samples
    in.get();
    std::vector<uint8_t> expected(std::istreambuf_iterator<char>(in), {});
    const int channels = magic == "P6" ? 3 : 1;
    ASSERT_TRUE(magic == "P5" || magic == "P6") << magic;
    ASSERT_EQ(expected.size(), static_cast<size_t>(w) * h * channels);

    // The scan runs in a child process that leaves with _exit: SANE's test
    // backend keeps a buffer from a thread of its own and unloads, which the
    // leak checker at exit would blame on an unknown module. What the engine
    // allocates is leak-checked by every other test.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool ok = VEL_IsTwain() == 1 && VEL_TwainSelectSource() == 1 && VEL_TwainAcquire() == 1;
        const ImportBuffer& b = engine().io.new_rgba;
        int differing = ok && b.width == w && b.height == h ? 0 : -1;
        for (size_t i = 0; differing >= 0 && i < static_cast<size_t>(w) * h; ++i)
            for (int c = 0; c < 3; ++c)
                if (b.pixels()[4 * i + c] != expected[i * channels + (channels == 3 ? c : 0)]) ++differing;
        _exit(differing == 0 && b.pixels()[3] == 255 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the scan differs from what scanimage scanned";
}
#endif

}  // namespace
}  // namespace vel
