// Adjustments, grain, blurs, window filters and recipes through the exports,
// each on layer 3 of the scenario's document: the seeded grain and the
// floating-point blurs must give the same pixels on every target.
#include <vector>

#include "api.h"
#include "scenario.h"

namespace {

// Layer 3 of the scenario's 61 x 37 canvas, and the engine's last message.
void add_layer3(const Api& api, Digest& d) {
    std::vector<uint16_t> p(static_cast<std::size_t>(61) * 37 * 4);
    api.VEL_GetLayerData(p.data(), 3);
    d.add_pixels(p.data(), p.size());
    d.add_text(api.VEL_GetLastError());
}

}  // namespace

void adjustment_and_blur_effects(const Api& api, Digest& d) {
    struct Run {
        const char* name;
        int32_t s1, s2, s3, s4, st1, f1;
    };
    const Run runs[] = {
        {"Brightness and Contrast", 560, 650, 0, 0, 0, 0},
        {"Tint", 620, 0, 0, 0, 0, 0},
        {"Gamma", 700, 0, 0, 0, 0, 0},
        {"Brightness Histogram Stretch HSL", 10, 10, 0, 0, 0, 0},
        {"Add Gaussian Noise", 150, 0, 0, 0, 0, 0},
        {"Add Rayleigh Noise", 100, 0, 0, 0, 0, 1},
        {"Gaussian Blur", 30, 0, 0, 0, 0, 0},
        {"Gaussian Blur", 300, 0, 0, 0, 0, 0},
        {"Motion Blur", 550, 600, 200, 0, 0, 0},
        {"Zoom Blur", 500, 300, 0, 0, 0, 0},
        {"Geometric Mean", 150, 0, 0, 0, 0, 0},
        {"Median", 150, 0, 0, 0, 0, 0},
        {"Contrast Mask", 300, 0, 0, 0, 0, 1},
        {"Radiant", 100, 400, 0, 0, 0, 0},
        {"Pointillism", 300, 600, 400, 100, 0, 0},
        {"Drop Shadow", 80, 60, 125, 0, 0, 0},
    };
    api.VEL_IPLInit(0);
    api.VEL_SetLayer(3);
    for (const Run& r : runs) {
        api.VEL_IPLAllocSrcBuffer32();
        api.VEL_IPLAllocDstBuffer32();
        // The destination starts as the layer (a radius-0 median copies it).
        api.VEL_IPLImageProcess(0, "Median", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "");
        api.VEL_IPLImageProcess(0, r.name, 7, r.s1, r.s2, r.s3, r.s4, 500, 500, r.st1, 0, r.f1, 0, 0, 0, 0, 0,
                                30, 140, 220, "");
        d.add_text(r.name);
        add_layer3(api, d);
        api.VEL_IPLFreeDstBuffer32();
        api.VEL_IPLFreeSrcBuffer32();
    }
    api.VEL_IPLExit();
}
