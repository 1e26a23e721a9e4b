/*
 * Times the window's view and one long stroke on a generated document and prints the results.
 * build_document fills the engine's image and resets the history, then run_view_bench renders it
 * at three zooms through the engine directly. The stroke goes through StrokePainter and View, as
 * in the window, with its commit and undo timed apart. The engine's image is shared state, so the
 * order matters: build, views, stroke, undo, delete.
 */
#include "bench.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "history.h"
#include "stroke.h"
#include "velcore.h"
#include "view.h"

namespace paint {
namespace {

constexpr int32_t kSide = 4096, kLayers = 8, kViewW = 1920, kViewH = 1080;

// Layers of soft diagonal bands, each partly transparent, so that the view
// blends every layer rather than taking the top one.
void build_document() {
    VEL_CreateImage(nullptr, kSide, kSide, 256, 0);
    std::vector<uint8_t> rgba(static_cast<std::size_t>(kSide) * kSide * 4);
    for (int32_t s = 1; s <= kLayers; ++s) {
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kSide + x) * 4];
                // The mask wraps the sum to 0..255, and the factor s gives each layer its own
                // slant.
                const uint32_t band = static_cast<uint32_t>(x + y * s + s * 97) & 255u;
                p[0] = static_cast<uint8_t>(band);
                p[1] = static_cast<uint8_t>(255 - band);
                p[2] = static_cast<uint8_t>(s * 30);
                // Layer 1 is opaque. Above it, alpha climbs from 0 to 127 over half of each band
                // and is 0 over the other half.
                p[3] = s == 1 ? 255 : static_cast<uint8_t>(band < 128 ? band : 0);
            }
        VEL_CreateLayer(s, kSide, kSide);
        VEL_SetLayerOptions(s, 1, 0, 100, s % 3 == 0 ? "Multiply" : "Normal");
        VEL_LoadRGBA32Layer(rgba.data(), kSide * 4, s, 0, 0, kSide, kSide, 0);
    }
    VEL_SetLayer(kLayers);
    // Done last so that building the layers leaves no undo steps behind.
    configure_history();
}

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int run_view_bench(int32_t threads) {
    build_document();
    VEL_SetThreadCount(threads);
    std::vector<uint8_t> bitmap(static_cast<std::size_t>(kViewW) * kViewH * 3);
    struct Case {
        const char* name;
        int32_t n, d;
    };
    constexpr Case kCases[] = {{"1:1", 1, 1}, {"1:2", 1, 2}, {"3:1", 3, 1}};
    constexpr int kFrames = 10;
    std::printf("view of %dx%d, %d layers, %d thread(s), window %dx%d\n", kSide, kSide, kLayers, threads,
                kViewW, kViewH);
    for (const Case& c : kCases) {
        VEL_SetScale(c.n, c.d);
        VEL_SetViewSize(kViewW, kViewH);
        // The canvas area that fills the window: 1920x1080 at 1:1, 3840x2160 at 1:2 and 640x360 at
        // 3:1.
        const int32_t w = kViewW * c.d / c.n, h = kViewH * c.d / c.n;
        VEL_Render(bitmap.data(), kViewW * 3, 0, 0, w, h);  // warm up
        const auto t0 = std::chrono::steady_clock::now();
        // Each frame starts one pixel further right, so no two timed frames ask for the same area.
        for (int f = 0; f < kFrames; ++f) VEL_Render(bitmap.data(), kViewW * 3, 100 + f, 100, w, h);
        const double ms = ms_since(t0) / kFrames;
        std::printf("  %-4s %8.2f ms a frame (%.1f frames a second)\n", c.name, ms, 1000.0 / ms);
    }
    // A stroke as the window paints it: each pointer event's dabs, then the
    // view of the area they touched at 1:1.
    View view;
    view.set_canvas(kSide, kSide);
    view.set_window(kViewW, kViewH);
    view.render_all();
    host::StrokePainter painter;
    host::StrokeStyle style{host::tool_presets()[0]};
    painter.begin(kLayers, style);
    constexpr int kEvents = 200;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kEvents; ++i) {
        const double x = 200 + i * 6.0, y = 300 + (i % 40) * 4.0;
        painter.point(x, y, 1.0);
        const int32_t r = style.tool.size / 2 + 8;
        // The 6 and 4 match one event's step in x and y, so within a run of 40 events the area
        // reaches back to the previous point.
        view.render_area({static_cast<int32_t>(x) - r - 6, static_cast<int32_t>(y) - r - 4,
                          static_cast<int32_t>(x) + r, static_cast<int32_t>(y) + r});
    }
    const double per_event = ms_since(t0) / kEvents;
    const auto t1 = std::chrono::steady_clock::now();
    painter.end();
    const double commit = ms_since(t1);
    const auto t2 = std::chrono::steady_clock::now();
    VEL_Undo();
    const double undo = ms_since(t2);
    // The history was empty before the stroke, so exactly one step should now wait for redo. A
    // mismatch is printed but does not change the exit status.
    if (VEL_GetRedoCount() != 1) std::printf("  (the stroke was not undone)\n");
    std::printf("  pointer event to dabs on screen: %.3f ms; stroke commit %.2f ms; undo %.2f ms\n",
                per_event, commit, undo);
    VEL_DeleteImage();
    return 0;
}

}  // namespace paint
