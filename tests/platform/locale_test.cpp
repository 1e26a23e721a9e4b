// The engine's own number formats read and write the same bytes whatever
// regional settings the host process runs under: with a comma-decimal
// locale in force, pattern scripts parse and render as they do in the C
// locale, and numbers are written with a point.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/number_format.h"
#include "platform/script_fx/pattern_script.h"

namespace vel {
namespace {

// Puts a comma-decimal locale in force for LC_NUMERIC; false when none can be
// had. On POSIX one is compiled into a scratch folder when the machine has
// none installed.
bool use_comma_locale() {
#if defined(_WIN32)
    for (const char* name : {"German_Germany.1252", "de-DE", "French_France.1252"})
        if (std::setlocale(LC_NUMERIC, name)) return true;
    return false;
#else
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) return true;
    const std::string dir = (std::filesystem::temp_directory_path() / "velcore-locales").string();
    std::filesystem::create_directories(dir);
    const std::string make = "localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) return false;
    setenv("LOCPATH", dir.c_str(), 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
#endif
}

std::vector<uint8_t> render(const std::string& text, int32_t& w, int32_t& h) {
    script_fx::PatternProgram program;
    if (!script_fx::parse_pattern_script(text.data(), text.size(), program)) return {};
    w = program.width;
    h = program.height;
    std::vector<uint8_t> block(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    script_fx::render_pattern(program, block.data());
    return block;
}

TEST(Locale, CommaDecimalSettingsChangeNoNumber) {
    // Every shipped pattern in the C locale first.
    std::vector<std::string> scripts;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VEL_SOURCE_DIR "/data/patterns")) {
        if (entry.path().extension() != ".vpat") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        scripts.push_back(text.str());
    }
    ASSERT_FALSE(scripts.empty());
    std::vector<std::vector<uint8_t>> expected;
    for (const std::string& s : scripts) {
        int32_t w = 0, h = 0;
        expected.push_back(render(s, w, h));
        ASSERT_FALSE(expected.back().empty());
    }

    if (!use_comma_locale()) GTEST_SKIP() << "no comma-decimal locale can be had here";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    if (std::string(probe) != "0,5") {
        std::setlocale(LC_NUMERIC, "C");
        GTEST_SKIP() << "the locale did not take effect";
    }
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        int32_t w = 0, h = 0;
        EXPECT_EQ(render(scripts[i], w, h), expected[i]) << "pattern " << i;
    }
    char text[platform::kNumberTextCapacity];
    platform::format_g14(0.5, text);
    EXPECT_STREQ(text, "0.5");
    platform::format_g14(-1234.5678, text);
    EXPECT_STREQ(text, "-1234.5678");
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
}  // namespace vel
