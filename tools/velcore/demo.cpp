// The demo: builds a document the way a host does and reports what the engine
// holds.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "demo_strokes.h"
#include "velcore.h"

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

void report(const char* step) {
    std::printf("%-28s layers=%d current=%d undo=%d MB, last error='%s'\n", step, VEL_GetLayerCount(),
                VEL_GetLayerNum(), VEL_GetCurrentUndoMemory(), VEL_GetLastError());
}

}  // namespace

int cmd_demo(int argc, char** argv) {
    const char* out_dir = argc > 1 ? argv[1] : ".";
    VEL_SetRandomSeed(1234);
    VEL_SetUndoLevels(50);
    VEL_SetUndoMB(256);
    VEL_CreateImage(nullptr, kWidth, kHeight, 256, 0);
    report("document created");

    VEL_CreateLayer(1, kWidth, kHeight);
    VEL_SetLayerOptions(1, 1, 0, 100, "Normal");
    VEL_CreateLayer(2, kWidth, kHeight);
    VEL_SetLayerOptions(2, 1, 0, 75, "Multiply");
    VEL_CreateLayer(3, kWidth, kHeight);
    VEL_SetLayerOptions(3, 1, 1, 50, "Screen");
    VEL_SetLayer(2);
    report("background and two layers");

    std::vector<uint16_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    VEL_GetLayerData(pixels.data(), 1);
    std::printf("background pixel (0,0) = %04X %04X %04X %04X\n", pixels[0], pixels[1], pixels[2], pixels[3]);
    VEL_SetLayerAlpha(3, 0x8000);
    VEL_GetLayerData(pixels.data(), 3);
    std::printf("layer 3 alpha after VEL_SetLayerAlpha = %04X\n", pixels[3]);

    VEL_SwapLayers(2, 3);
    report("layers 2 and 3 swapped");
    int failures = demo_strokes(kWidth, kHeight);
    report("strokes painted");
    demo_image_brush();
    report("image brush stamped");

    // The composed page, streamed row by row to a PNG.
    const std::string page = std::string(out_dir) + "/page.png";
    VEL_SetLastError("");
    VEL_SavePageToFileRGB24(page.c_str(), ".png", 72);
    const int32_t dpi = VEL_GetDPIFromFile(page.c_str());
    if (dpi == 0 || VEL_GetLastError()[0] != '\0') {
        std::fprintf(stderr, "velcore demo: cannot write %s (%s)\n", page.c_str(), VEL_GetLastError());
        ++failures;
    } else {
        std::printf("page written to %s (%d dpi read back)\n", page.c_str(), dpi);
    }
    // The host's view of the same document beside the page: reduced by 2,
    // with the top-left quarter masked and tinted.
    const std::string view = std::string(out_dir) + "/view.png";
    VEL_ClearMask(0, 0, 0);
    std::vector<uint8_t> grey(static_cast<size_t>(kWidth / 2) * (kHeight / 2) * 3, 200);
    VEL_LoadMask(grey.data(), (kWidth / 2) * 3, kWidth / 2, kHeight / 2);
    VEL_SetMaskOptions(255, 80, 80, 80, 80, 255, 0);
    VEL_DisplayMask(1);
    if (write_view_png(view.c_str(), kWidth, kHeight, 1, 2))
        std::printf("view written to %s\n", view.c_str());
    VEL_DisplayMask(0);
    VEL_DeleteImage();
    report("document deleted");
    // Every effect on the test picture, for a person to look over.
    const std::string sheet = std::string(out_dir) + "/effects.png";
    if (!write_contact_sheet(sheet.c_str(), nullptr, "data/patterns")) ++failures;
    return failures;
}
