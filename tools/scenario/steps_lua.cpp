// Lua filter scripts run through the export: an invert, an HSV shift, and a
// script that goes through the colour models, the bit operations, flush,
// merge, single-buffer reads and paint-script recording. The scripts avoid
// the C library's mathematics and decimal literals, which differ between
// the runtimes of the two targets; the engine's own results must not.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api.h"
#include "scenario.h"

namespace {

constexpr const char* kInvert =
    "for y = 0, height - 1 do for x = 0, width - 1 do\n"
    "  local r, g, b = get_rgb(x, y) set_rgb(x, y, 1 - r, 1 - g, 1 - b)\n"
    "end end\n";

// A negative hue becomes 0 and skips the shift; any other wraps at 360, so hue 300 shifted by 100
// ends at 40.
constexpr const char* kHsvShift =
    "local shift = sliderVal1 * 360 local sat = 1 + sliderVal2\n"
    "for y = 0, height - 1 do for x = 0, width - 1 do\n"
    "  local h, s, v = get_hsv(x, y)\n"
    "  if h < 0 then h = 0 else h = (h + shift) % 360 end\n"
    "  set_hsv(x, y, h, s * sat, v)\n"
    "end end\n";

// The pixel loop picks a colour model by diagonal: at x 3, y 2, k is 1 and the CMYK branch runs.
// Channels are swapped as well as scaled, so a mix-up between them changes the pixels. The second
// loop reads row 0 and writes row 1, and shifts a negative number for every x above 0.
constexpr const char* kTour =
    "paint_open(styleVal1)\n"
    "paint_brush_color(get_color())\n"
    "paint_set_color_banks(1, get_color1())\n"
    "for y = 0, height - 1 do for x = 0, width - 1 do\n"
    "  local k = (x + y) % 4\n"
    "  if k == 0 then local l, a, b = get_lab(x, y) set_lab(x, y, l * 9 / 10, b, a)\n"
    "  elseif k == 1 then local c, m, ye, kk = get_cmyk(x, y) set_cmyk(x, y, m, ye, c, kk / 2)\n"
    "  elseif k == 2 then local h, s, l = get_hsl(x, y) set_hsl(x, y, 359 - h, s, l)\n"
    "  else set_value(x, y, get_value(x, y)) set_alpha(x, y, get_alpha(x, y) / 2) end\n"
    "end end\n"
    "flush()\n"
    "single_buffer(true)\n"
    "for x = 0, width - 1 do\n"
    "  local r, g, b = get_rgb(x, 0)\n"
    "  local v = bit_xor(bit_shfl(bit_and(r * 255, 255), 8), bit_shfr(-x, 1))\n"
    "  set_rgb(x, 1, bit_and(v, 255) / 255, g, b)\n"
    "  paint_stroke_pos(x, v, r)\n"
    "end\n"
    "merge(MERGE_MULTIPLY, 1)\n"
    "merge(MERGE_SCREEN, 2)\n"
    "paint_dab(1 / 3, 'text', nil)\n"
    "paint_close()\n";

std::string write_file(const std::filesystem::path& p, const char* text) {
    // Binary mode keeps "\n" as one byte on Windows too. The temporary stream closes at the end of
    // this statement, so the script is complete on disk before its path is returned.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
}

void add_layer3(const Api& api, Digest& d) {
    std::vector<uint16_t> p(static_cast<std::size_t>(61) * 37 * 4);
    api.VEL_GetLayerData(p.data(), 3);
    d.add_pixels(p.data(), p.size());
}

}  // namespace

void lua_filters(const Api& api, Digest& d) {
    const std::filesystem::path dir = "scenario_lua";
    // Clears what an interrupted run may have left, so an old recording can't be read back below
    // as this run's.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "scripts");
    api.VEL_SetStartDir("scenario_lua/");
    api.VEL_SetColor(30, 140, 220);
    api.VEL_SetLayer(3);
    const struct {
        const char* text;
        int32_t slider1, slider2, style1;
    } runs[] = {{kInvert, 0, 0, 0}, {kHsvShift, 300, 400, 0}, {kTour, 0, 0, 6}};
    int n = 0;
    for (const auto& r : runs) {
        const std::string path = write_file(dir / ("filter" + std::to_string(n++) + ".lua"), r.text);
        // Each run gets its own pair of buffers, and the layer goes into the digest before they
        // are freed in reverse order.
        api.VEL_IPLAllocSrcBuffer32();
        api.VEL_IPLAllocDstBuffer32();
        api.VEL_LuaFilterRun(path.c_str(), r.slider1, r.slider2, 0, 0, 0, 0, r.style1, 0, 1, 0, 0, 0, 0, 0);
        add_layer3(api, d);
        api.VEL_IPLFreeDstBuffer32();
        api.VEL_IPLFreeSrcBuffer32();
    }
    // If the recording can't be opened, the text stays empty and the digest takes a size of 0.
    std::ifstream in(dir / "scripts" / "luapaint.srp", std::ios::binary);
    const std::string recorded(std::istreambuf_iterator<char>(in), {});
    // Windows refuses to delete an open file, so the stream must be closed before remove_all.
    in.close();
    // add_text stops at the first zero byte; the size still tells apart recordings whose lengths
    // differ after one.
    d.add(static_cast<uint32_t>(recorded.size()));
    d.add_text(recorded.c_str());
    api.VEL_SetStartDir("");
    std::filesystem::remove_all(dir);
}
