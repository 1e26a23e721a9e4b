/*
 * Paints five strokes into layers 2 and 3 of the open document, then undoes and redoes the last
 * one and compares checksums of layer 2 to see whether its pixels followed. The engine holds the
 * current layer, tool, colour and history as shared state, so each stroke sets all it needs before
 * its first dab. Its dabs collect in a paint layer, which is merged into the target before the
 * undo step is saved.
 */
#include "demo_strokes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "velcore.h"

namespace {

// One row of brush settings plus the mode and opacity its strokes are merged with. The rows of
// kTools fill the fields by position, so a new field in the middle shifts the values after it.
struct Tool {
    const char* name;
    float tip_gain;
    int32_t grit_cell, cell_threshold, fill_threshold, softness, color_vary, grit_length;
    int32_t blend, primary, remix;
    int32_t size, opacity, density;
    const char* merge_mode;
    int32_t merge_opacity;
};

// A round brush, a smearing oil brush that picks colour up, a gritty chalk
// and a soft airbrush, each committed with its own merge mode.
const Tool kTools[] = {
    {"round", 1.0f, 0, 0, 0, 64, 0, 0, 0, 0, 0, 24, 100, 256, "Normal", 100},
    {"oil smear", 1.0f, 0, 0, 0, 96, 0, 0, 200, 40, 1, 40, 100, 256, "Multiply", 80},
    {"chalk", 1.0f, 3, 170, 200, 32, 600, 12, 0, 0, 0, 30, 90, 150, "Screen", 90},
    {"airbrush", 0.6f, 0, 0, 0, 255, 0, 0, 0, 0, 0, 60, 40, 256, "Overlay", 70},
};

// Loads the row into the engine's tool state, which stays in force until the next call, so a
// stroke inherits nothing from the one before.
void select_tool(const Tool& t) {
    VEL_SetSize(t.size);
    VEL_SetAlpha(t.opacity);
    VEL_SetDensity(t.density);
    VEL_SetTool(t.tip_gain, t.grit_cell, t.cell_threshold, t.fill_threshold, t.softness, t.color_vary,
                t.grit_length, t.blend, t.primary, t.remix, 0, 0, 0, "", "", 0);
}

// One stroke along a gentle wave from (x0, y0) to (x1, y1), a dab every
// quarter of the brush.
void stroke(const Tool& t, int32_t slot, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r, int32_t g,
            int32_t b) {
    VEL_SetLayer(slot);
    select_tool(t);
    VEL_SetColor(r, g, b);
    VEL_CreatePaintLayer(t.merge_opacity, t.merge_mode);
    const double length = std::hypot(double(x1 - x0), double(y1 - y0));
    // A 24 pixel brush steps 6 pixels: from (40, 80) to (600, 120) the length is about 561, giving
    // 93 steps and 94 dabs. The inner max guards brushes under 4 pixels, the outer one keeps the
    // division by steps below valid when both ends coincide.
    const int32_t steps = std::max(1, static_cast<int32_t>(length / std::max(1, t.size / 4)));
    for (int32_t i = 0; i <= steps; ++i) {
        const double f = double(i) / steps;
        const int32_t x = x0 + static_cast<int32_t>((x1 - x0) * f);
        // The sine runs one full turn over the stroke, so the path sways up to 12 pixels and still
        // meets both end points.
        const int32_t y = y0 + static_cast<int32_t>((y1 - y0) * f + 12 * std::sin(f * 6.283));
        // Of the tools here just the oil smear has a blend above 0; its buffer is filled once,
        // before the first dab can alter the surface.
        if (t.blend > 0 && i == 0) VEL_CopyBlendBufferSurface(x, y, 64, 0);
        // The shift takes 8-bit colour to the 16-bit scale, so 200 becomes 51200.
        VEL_DrawDabGrit(x, y, r << 8, g << 8, b << 8);
        VEL_DecDrawingLength();
    }
    VEL_MergePaintLayer(slot);
    VEL_SaveUndoBuffer(1, 0);
    std::printf("stroke %-10s %-9s into layer %d: undo steps %d, history %d MB\n", t.name, t.merge_mode, slot,
                VEL_GetUndoCount(), VEL_GetCurrentUndoMemory());
}

// FNV-1a taken over whole 16-bit values instead of bytes, good for comparing two states of a layer
// within this run. The engine gets no buffer length, so w and h must be the layer's real size.
uint32_t layer_checksum(int32_t slot, int32_t w, int32_t h) {
    std::vector<uint16_t> px(static_cast<size_t>(w) * h * 4);
    VEL_GetLayerData(px.data(), slot);
    uint32_t sum = 2166136261u;
    for (uint16_t v : px) sum = (sum ^ v) * 16777619u;
    return sum;
}

}  // namespace

int demo_strokes(int32_t width, int32_t height) {
    // Two clear painting layers shown plainly over the white background.
    for (int32_t slot : {2, 3}) {
        // The demo hands these slots over with Multiply and Screen at reduced opacity, and one of
        // them already carries alpha 0x8000, so both calls are needed for a clear start.
        VEL_SetLayerOptions(slot, 1, 0, 100, "Normal");
        VEL_SetLayerAlpha(slot, 0);
    }
    stroke(kTools[0], 2, 40, 80, 600, 120, 200, 40, 30);
    stroke(kTools[0], 2, 60, 300, 580, 200, 30, 90, 210);
    stroke(kTools[2], 3, 80, 400, 560, 380, 250, 230, 90);
    stroke(kTools[3], 3, 300, 40, 340, 440, 40, 200, 120);

    // Pick the colour up where the first two strokes lie and smear across them.
    VEL_SetLayer(2);
    const int32_t picked = VEL_GetColorAtSurface(320, 110);
    std::printf("colour picked at (320, 110): %06X\n", picked < 0 ? 0 : picked);
    // Unpacks 0xRRGGBB, so C8281E gives 200, 40, 30. A negative result means no colour was picked,
    // and mid grey stands in.
    const int32_t pr = picked < 0 ? 128 : (picked >> 16) & 0xFF, pg = picked < 0 ? 128 : (picked >> 8) & 0xFF,
                  pb = picked < 0 ? 128 : picked & 0xFF;
    stroke(kTools[1], 2, 320, 60, 340, 330, pr, pg, pb);

    // Taken after the smear and before the undo: the undo must change this value and the redo must
    // bring it back.
    const uint32_t painted = layer_checksum(2, width, height);
    VEL_Undo();
    std::printf("undo: layer %d, undo steps %d, redo steps %d, layer changed back: %s\n", VEL_GetLayerNum(),
                VEL_GetUndoCount(), VEL_GetRedoCount(),
                layer_checksum(2, width, height) != painted ? "yes" : "no");
    VEL_Redo();
    std::printf("redo: redo steps %d, smear restored: %s\n", VEL_GetRedoCount(),
                layer_checksum(2, width, height) == painted ? "yes" : "no");

    return 0;
}
