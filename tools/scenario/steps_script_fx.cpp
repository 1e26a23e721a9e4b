// The effects built on the script-effect layer through the exports: every
// numbered-effect row, the generators, the two-pass distortions and the tiled
// patterns with a pattern script that uses the whole pattern language. Their
// results must be the same bits on every target.
#include <cstdio>
#include <vector>

#include "api.h"
#include "scenario.h"

namespace {

// Written next to the scenario, so both targets read it by the same
// relative path.
const char kScriptPath[] = "scenario_pattern.vpat";
const char kScript[] =
    "velpattern 1\nsize 24 20\nfill 120 90 60 255\nclouds 3 12 4 0.5 1.5 250 230 200 200\n"
    "marble 4 12 10 3 2 2 1 3 40 30 20 160\nblend multiply\ncells 5 4 1 0 200 180 160 255\n"
    "blend normal\ncells 5 4 0 1 20 20 20 200\ngradient 0 0 12 0 2 0 0 0 40 255 255 255 40\n"
    "tile\ndisc 0 0 5 0.5 255 255 255 255\nline 20 -4 20 4 1.5 0 0 0 255\nhatch 5 30 1 0 0 255 90\n"
    "noise 6 8 1\n";

const char* const kNames[] = {
    "Colorize",
    "Edge",
    "Bump",
    "Emboss2",
    "Maximum",
    "Minimum",
    "Lines",
    "Points",
    "Circles",
    "Rectangles",
    "Splines",
    "Worms",
    "Fibers",
    "Trees",
    "Generate Noise",
    "Blobs",
    "Plasma",
    "Sine Plasma",
    "Fractal Plasma",
    "Generate Perlin Noise",
    "Pattern",
    "Twirl",
    "Sine Distortion",
    "Kaleidoscope",
    "Scratch",
    "Waves",
    "Divider",
    "Carpet",
    "Glass",
    "Voxel",
    "Zoom",
    "Rotate",
    "Tilt",
    "Seamless",
    "Patternizer",
    "Pattern Explorer",
    "Backgrounds Nature",
    "Texturize Emboss Surface",
    "Texturize Bump Other",
    "Displacement Bump Utility",
};

}  // namespace

void script_effects(const Api& api, Digest& d) {
    if (std::FILE* f = std::fopen(kScriptPath, "wb")) {
        std::fputs(kScript, f);
        std::fclose(f);
    }
    api.VEL_IPLInit(0);
    api.VEL_SetLayer(3);
    std::vector<uint16_t> p(static_cast<std::size_t>(61) * 37 * 4);
    for (const char* name : kNames) {
        api.VEL_IPLAllocSrcBuffer32();
        api.VEL_IPLAllocDstBuffer32();
        // Sliders away from their neutral middles, a colour style and a
        // blend style, the first two flags on.
        api.VEL_IPLImageProcess(0, name, 4321, 430, 270, 610, 380, 720, 340, 1, 3, 1, 1, 0, 0, 0, 0, 210, 120,
                                40, kScriptPath);
        d.add_text(name);
        api.VEL_GetLayerData(p.data(), 3);
        d.add_pixels(p.data(), p.size());
        api.VEL_IPLFreeDstBuffer32();
        api.VEL_IPLFreeSrcBuffer32();
    }
    api.VEL_IPLExit();
    d.add_text(api.VEL_GetLastError());
    std::remove(kScriptPath);
}
