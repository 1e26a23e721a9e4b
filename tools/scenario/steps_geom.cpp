// Geometry, fills, gradients and text through the exports: a resample out to
// another size and back, quarter turns and mirrors, connected and colour
// fills, a linear and a radial gradient, and text in the shipped face on
// straight and premultiplied pixels. The layers end at the scenario's size,
// so the steps after this one see the document as before.
#include <vector>

#include "api.h"
#include "scenario.h"

namespace {

// Every layer plane as it is stored, whatever its size.
void add_layers(const Api& api, Digest& d, int32_t w, int32_t h) {
    std::vector<uint16_t> p(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int32_t slot = 1; slot <= 4; ++slot) {
        api.VEL_GetLayerData(p.data(), slot);
        d.add_pixels(p.data(), p.size());
    }
    d.add_text(api.VEL_GetLastError());
}

}  // namespace

void geometry_fills_text(const Api& api, Digest& d) {
    api.VEL_IPLInit(0);
    // The scenario's canvas is 61 x 37.
    api.VEL_IPLResize(45, 50, "Lanczos3");
    api.VEL_NewSize(nullptr, 45, 50, 16, 0);
    add_layers(api, d, 45, 50);
    api.VEL_IPLRotateRight();
    api.VEL_IPLFlipVertical();
    api.VEL_NewSize(nullptr, 50, 45, 16, 0);
    add_layers(api, d, 50, 45);
    api.VEL_IPLRotateLeft();
    api.VEL_IPLFlipVertical();
    api.VEL_IPLResize(61, 37, "Bicubic");
    api.VEL_NewSize(nullptr, 61, 37, 16, 0);
    add_layers(api, d, 61, 37);

    api.VEL_SetLayer(3);
    api.VEL_IPLFloodFill(250, 20, 90, 30, 18, 20000, "Paint Connected");
    api.VEL_IPLFloodFill(10, 200, 30, 5, 5, 9000, "Paint Non-connected");
    api.VEL_IPLFloodFill(0, 0, 0, 50, 30, 15000, "Erase Connected");
    add_layers(api, d, 61, 37);

    api.VEL_IPLGradient(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 3, 3, 4, 55, 30, "Linear");
    api.VEL_IPLGradient(250, 240, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 18, 40, 25, "Radial");
    add_layers(api, d, 61, 37);

    // No font chosen: the shipped face at the default size on both targets.
    api.VEL_IPLAllocSrcBuffer32();
    d.add(static_cast<uint32_t>(api.VEL_IPLText(20, 30, 200, 2, 3, 0, 0, 0, 0, "Velcore 42\nfill", 0)));
    d.add(static_cast<uint32_t>(api.VEL_IPLText(240, 240, 20, 25, 10, 0, 0, 0, 0, "Quarz\xE9!", 1)));
    api.VEL_IPLFreeSrcBuffer32();
    add_layers(api, d, 61, 37);
    api.VEL_IPLExit();
}
