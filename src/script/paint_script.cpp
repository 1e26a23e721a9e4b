// Recording a paint script: the paint_ functions write painting commands as
// lines of a text file under the start directory, for whatever replays them;
// they paint nothing and change no engine state. A record is a keyword line
// and a fixed number of value lines.
#include <charconv>
#include <cstring>
#include <initializer_list>

#include "core/arith.h"
#include "core/engine.h"
#include "platform/line_file.h"
#include "platform/number_format.h"
#include "script/lua_filter.h"

namespace vel {
namespace {

namespace lua = platform::lua;
using lua::Args;
using platform::LineFile;
using platform::write_line;

LineFile*& file_of(void* context) {
    return static_cast<LuaRun*>(context)->engine->script.paint_file;
}

// A script argument as Lua makes it a string: a string unchanged (up to a NUL,
// as a C string), a number in "%.14g", anything else an empty line.
void write_value(LineFile* f, const lua::Value& v) {
    if (v.kind == lua::Kind::string) {
        write_line(f, v.text);
    } else if (v.kind == lua::Kind::number) {
        char text[platform::kNumberTextCapacity];
        write_line(f, text, platform::format_g14(v.number, text));
    } else {
        write_line(f, "", 0);
    }
}

void write_values(LineFile* f, const Args& a, int32_t first, int32_t count) {
    for (int32_t i = first; i < first + count; ++i) write_value(f, lua::arg_value(a, i));
}

// trunc(v * 255) as a decimal integer, not clamped.
void write_colour(LineFile* f, double v) {
    char text[16];
    const auto r = std::to_chars(text, text + sizeof text, trunc_i32(v * 255.0));
    write_line(f, text, static_cast<std::size_t>(r.ptr - text));
}

void write_fixed(LineFile* f, std::initializer_list<const char*> lines) {
    for (const char* line : lines) write_line(f, line);
}

// start directory + "scripts" + separator + "luapaint.srp"; false when it
// does not fit.
bool paint_script_path(const Engine& e, char (&path)[kStartDirCapacity + 32]) {
    static constexpr char kFolder[] = "scripts";
    static constexpr char kName[] = "luapaint.srp";
    const void* end = std::memchr(e.core.start_dir, '\0', kStartDirCapacity);
    if (!end) return false;
    const std::size_t dir = static_cast<std::size_t>(static_cast<const char*>(end) - e.core.start_dir);
    std::size_t n = 0;
    std::memcpy(path + n, e.core.start_dir, dir);
    n += dir;
    std::memcpy(path + n, kFolder, sizeof kFolder - 1);
    n += sizeof kFolder - 1;
    path[n++] = platform::kPathSeparator;
    std::memcpy(path + n, kName, sizeof kName);
    return true;
}

int32_t paint_open(void* c, const Args& a, double*) {
    LineFile*& f = file_of(c);
    // A second open finishes nothing but does not leak the first file.
    platform::close_line_file(f);
    f = nullptr;
    char path[kStartDirCapacity + 32];
    if (!paint_script_path(*static_cast<LuaRun*>(c)->engine, path)) return 0;
    f = platform::open_line_file(path);
    if (!f) return 0;
    write_fixed(f, {"1554", "Description", "1", " ", "RandomSeed"});
    write_values(f, a, 0, 1);
    return 0;
}

int32_t paint_close(void* c, const Args&, double*) {
    LineFile*& f = file_of(c);
    if (!f) return 0;
    write_line(f, "ScriptEnd");
    platform::close_line_file(f);
    f = nullptr;
    return 0;
}

int32_t paint_stroke_start(void* c, const Args& a, double*) {
    LineFile* f = file_of(c);
    if (!f) return 0;
    write_line(f, "DrawStart");
    write_values(f, a, 0, 2);
    write_fixed(f, {"-1", "SmoothPlot2", "0", "0", "0", "1", "0"});
    return 0;
}

int32_t paint_stroke_stop(void* c, const Args&, double*) {
    LineFile* f = file_of(c);
    if (!f) return 0;
    write_fixed(f, {"SmoothPlot2", "0", "0", "0", "0", "1", "DrawStop", "1"});
    return 0;
}

int32_t paint_stroke_pos(void* c, const Args& a, double*) {
    LineFile* f = file_of(c);
    if (!f) return 0;
    write_line(f, "SmoothPlot2");
    write_values(f, a, 0, 3);
    write_fixed(f, {"0", "0"});
    return 0;
}

// The records that are a keyword and the script's first N arguments.
template <const char* Keyword, int32_t Values>
int32_t plain_record(void* c, const Args& a, double*) {
    LineFile* f = file_of(c);
    if (!f) return 0;
    write_line(f, Keyword);
    write_values(f, a, 0, Values);
    return 0;
}

int32_t paint_brush_color(void* c, const Args& a, double*) {
    LineFile* f = file_of(c);
    if (!f) return 0;
    write_line(f, "SetColor");
    for (int32_t i = 0; i < 3; ++i) write_colour(f, a.number[i]);
    return 0;
}

int32_t paint_set_color_banks(void* c, const Args& a, double*) {
    LineFile* f = file_of(c);
    if (!f) return 0;
    write_line(f, "SetColorBanks");
    write_values(f, a, 0, 1);
    for (int32_t i = 1; i <= 12; ++i) write_colour(f, a.number[i]);
    return 0;
}

constexpr char kSelectBrush[] = "SelectBrush";
constexpr char kSetBrushSize[] = "SetBrushSize";
constexpr char kSetBrushDensity[] = "SetBrushDensity";
constexpr char kSetBrushOpacity[] = "SetBrushOpacity";
constexpr char kLine2[] = "Line2";
constexpr char kSpline[] = "Spline";
constexpr char kDab[] = "Dab";
constexpr char kFilter[] = "Filter";

}  // namespace

void close_paint_script(Engine& e) {
    platform::close_line_file(e.script.paint_file);
    e.script.paint_file = nullptr;
}

const lua::FunctionRow kPaintFunctions[] = {
    {"paint_open", paint_open, 0},
    {"paint_close", paint_close, 0},
    {"paint_stroke_start", paint_stroke_start, 0},
    {"paint_stroke_stop", paint_stroke_stop, 0},
    {"paint_stroke_pos", paint_stroke_pos, 0},
    {"paint_select_brush", plain_record<kSelectBrush, 3>, 0},
    {"paint_brush_size", plain_record<kSetBrushSize, 1>, 0},
    {"paint_brush_density", plain_record<kSetBrushDensity, 1>, 0},
    {"paint_brush_opacity", plain_record<kSetBrushOpacity, 1>, 0},
    {"paint_brush_color", paint_brush_color, 3},
    {"paint_set_color_banks", paint_set_color_banks, 13},
    {"paint_line", plain_record<kLine2, 4>, 0},
    {"paint_spline", plain_record<kSpline, 8>, 0},
    {"paint_dab", plain_record<kDab, 3>, 0},
    {"paint_filter", plain_record<kFilter, 20>, 0},
};
const std::size_t kPaintFunctionCount = sizeof kPaintFunctions / sizeof kPaintFunctions[0];

}  // namespace vel
