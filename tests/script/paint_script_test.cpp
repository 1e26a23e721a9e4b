// Recording paint scripts: the file's place, header and records, byte for byte.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/line_file.h"
#include "script/lua_fixture.h"

namespace vel::test {
namespace {

// Runs scripts that record paint commands and compares the resulting file, byte for byte, with an
// expected list of lines. Opening a recording writes a header ending in the random seed, each
// later call appends a keyword and its values on separate lines, and closing adds ScriptEnd. SetUp
// has to prepare the folder and start directory before a script runs. The later tests cover calls
// with no open file, recordings left open, reopening and a missing folder.
class PaintScript : public LuaTest {
  protected:
    // Where the recording is expected; set in SetUp and read by recorded().
    std::filesystem::path file;

    void SetUp() override {
        LuaTest::SetUp();
        // Opening a recording does not create this folder; without it nothing is recorded.
        std::filesystem::create_directories(dir / "scripts");
        // The start directory is used as given: the host ends it with a separator.
        const std::string start = dir.string() + static_cast<char>(platform::kPathSeparator);
        VEL_SetStartDir(start.c_str());
        file = dir / "scripts" / "luapaint.srp";
    }

    std::string recorded() const {
        // Binary mode keeps the CR LF pairs, which text mode on Windows would turn into LF. A
        // missing file reads as an empty string, so tests for absence ask the file system instead.
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// The lines joined with CR LF after each.
std::string crlf(std::initializer_list<const char*> lines) {
    std::string s;
    // An empty string still adds a bare CR LF, which is how an empty value looks in the file.
    for (const char* l : lines) s += std::string(l) + "\r\n";
    return s;
}

TEST_F(PaintScript, AStrokeIsRecordedLineForLine) {
    // One stroke makes three SmoothPlot2 records of five values. The fourth value is 1 only in the
    // record from the start call, the fifth only in the one from the stop call; the position call
    // writes 10, 20, 0.5 and two zeros.
    run("paint_open(7) paint_stroke_start(1, 2) paint_stroke_pos(10, 20, 0.5) paint_stroke_stop() "
        "paint_close()");
    EXPECT_EQ(recorded(),
              crlf({"1554",        "Description", "1",           " ",   "RandomSeed", "7", "DrawStart",   "1",
                    "2",           "-1",          "SmoothPlot2", "0",   "0",          "0", "1",           "0",
                    "SmoothPlot2", "10",          "20",          "0.5", "0",          "0", "SmoothPlot2", "0",
                    "0",           "0",           "0",           "1",   "DrawStop",   "1", "ScriptEnd"}));
}

TEST_F(PaintScript, EveryRecordWritesItsKeywordAndValues) {
    // Colour parts are scaled by 255 and truncated toward zero without clamping: 0.5 gives 127 and
    // -0.1 gives -25. In the colour banks the first argument is written unscaled, and the string
    // '0.2' counts as a number and gives 51. paint_line drops its fifth argument, while paint_dab
    // always writes three values, leaving empty lines for missing ones. 1/3 shows the 14
    // significant digits of Lua's number format.
    run("paint_open('s')\n"
        "paint_select_brush('Oil', 2, 3)\n"
        "paint_brush_size(10) paint_brush_density(0.25) paint_brush_opacity(1/3)\n"
        "paint_brush_color(1, 0.5, -0.1)\n"
        "paint_set_color_banks(4, 1, 0, 0.5, 0, 1, 0, 0, 0, 1, 0.2, 0.2, '0.2')\n"
        "paint_line(1, 2, 3, 4, 5)\n"
        "paint_spline(1, 2, 3, 4, 5, 6, 7, 8)\n"
        "paint_dab(5)\n"
        "paint_filter('Blur', 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20)\n"
        "paint_close()");
    EXPECT_EQ(recorded(), crlf({"1554",
                                "Description",
                                "1",
                                " ",
                                "RandomSeed",
                                "s",
                                "SelectBrush",
                                "Oil",
                                "2",
                                "3",
                                "SetBrushSize",
                                "10",
                                "SetBrushDensity",
                                "0.25",
                                "SetBrushOpacity",
                                "0.33333333333333",
                                "SetColor",
                                "255",
                                "127",
                                "-25",
                                "SetColorBanks",
                                "4",
                                "255",
                                "0",
                                "127",
                                "0",
                                "255",
                                "0",
                                "0",
                                "0",
                                "255",
                                "51",
                                "51",
                                "51",
                                "Line2",
                                "1",
                                "2",
                                "3",
                                "4",
                                "Spline",
                                "1",
                                "2",
                                "3",
                                "4",
                                "5",
                                "6",
                                "7",
                                "8",
                                "Dab",
                                "5",
                                "",
                                "",
                                "Filter",
                                "Blur",
                                "2",
                                "3",
                                "4",
                                "5",
                                "6",
                                "7",
                                "8",
                                "9",
                                "10",
                                "11",
                                "12",
                                "13",
                                "14",
                                "15",
                                "16",
                                "17",
                                "18",
                                "19",
                                "20",
                                "ScriptEnd"}));
}

TEST_F(PaintScript, ValuesAreWrittenAsLuaMakesThemStrings) {
    // With 14 significant digits, 2^53 loses its last places and reads 9.007199254741e+15.
    // Booleans, tables and nil become empty lines. A newline inside a text is written as CR LF, so
    // that value spans two lines, and a text ends at its first zero byte, leaving only x.
    run("paint_open(1e20)\npaint_dab(-0.0, 2^53, 1e-5)\npaint_dab(true, {}, nil)\npaint_dab('a\\nb', "
        "'x\\0y', '')\n"
        "paint_brush_color(1e300, 0/0, -1/0)\npaint_close()");
    // The three SetColor values show that a huge number, NaN and minus infinity each become the
    // lowest 32-bit integer.
    EXPECT_EQ(recorded(), crlf({"1554",
                                "Description",
                                "1",
                                " ",
                                "RandomSeed",
                                "1e+20",
                                "Dab",
                                "-0",
                                "9.007199254741e+15",
                                "1e-05",
                                "Dab",
                                "",
                                "",
                                "",
                                "Dab",
                                "a\r\nb",
                                "x",
                                "",
                                "SetColor",
                                "-2147483648",
                                "-2147483648",
                                "-2147483648",
                                "ScriptEnd"}));
}

TEST_F(PaintScript, RecordsWithoutAnOpenFileWriteNothing) {
    // These calls are harmless to the script: with no recording open they raise no error and
    // create no file.
    run("paint_dab(1, 2, 3) paint_stroke_stop() paint_close() paint_brush_color(1, 1, 1)");
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PaintScript, AFileLeftOpenIsClosedWithoutItsEndRecord) {
    // ScriptEnd comes from paint_close alone, so its absence shows that the end of the run closed
    // the file without adding a record.
    run("paint_open(3) paint_dab(1, 2, 3)");
    EXPECT_EQ(recorded(), crlf({"1554", "Description", "1", " ", "RandomSeed", "3", "Dab", "1", "2", "3"}));
    // The engine must not keep the handle past the run, or a later script could write into a
    // recording it never opened.
    EXPECT_EQ(engine().script.paint_file, nullptr);
    // Even when the script fails.
    run("paint_open(4) error('x')");
    // The Dab record of the first run is gone as well, since opening truncates the file.
    EXPECT_EQ(recorded(), crlf({"1554", "Description", "1", " ", "RandomSeed", "4"}));
    EXPECT_EQ(engine().script.paint_file, nullptr);
}

TEST_F(PaintScript, OpeningAgainStartsTheFileAfresh) {
    // The second open takes the place of the first recording: neither its Dab nor a ScriptEnd for
    // it remains, and the one ScriptEnd belongs to seed 2.
    run("paint_open(1) paint_dab(1) paint_open(2) paint_close()");
    EXPECT_EQ(recorded(), crlf({"1554", "Description", "1", " ", "RandomSeed", "2", "ScriptEnd"}));
}

TEST_F(PaintScript, NoScriptsFolderMeansNoFileSilently) {
    // SetUp made this folder, so it is removed here to make the open fail. The calls that follow
    // then act as they do with no open file.
    std::filesystem::remove_all(dir / "scripts");
    run("paint_open(1) paint_dab(1) paint_close() set_rgb(0, 0, 1, 1, 1)");
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(layer_px(0, 0)[0], 0xFF00);  // the script ran on
}

}  // namespace
}  // namespace vel::test
