// The top of the engine's structure: the one state object, holding the
// document and every module's state. It includes every module's state header;
// no header includes it, only source files that are handed the engine. The
// host talks to exactly one document, so the state is module-level; internal
// functions take the parts they need from it.
#pragma once

#include <cstdint>

#include "core/random.h"
#include "filters/processing_buffers.h"
#include "filters/text.h"
#include "history/history.h"
#include "io/io_state.h"
#include "layers/layer_table.h"
#include "mask/mask_state.h"
#include "paint/paint_state.h"
#include "script/script_state.h"

namespace vel {

inline constexpr std::size_t kLastErrorCapacity = 512;
inline constexpr std::size_t kStartDirCapacity = 1024;
inline constexpr int32_t kMaxCanvasSide = 10000;

// Library-wide items: they live from load to unload.
// The most threads a host may ask for.
constexpr int32_t kMaxThreads = 64;

struct CoreState {
    char last_error[kLastErrorCapacity] = {};
    // Heap refusals that a guard has reported or a retry has made good
    // (RefusalScope).
    uint64_t answered_refusals = 0;
    uint8_t display_changed = 0;
    char start_dir[kStartDirCapacity] = {};
    int32_t random_seed = 0;
    Rng rng;
    // Threads the compositor and the view may split their rows over; 1 (the
    // default) keeps the engine on the host's thread.
    int32_t thread_count = 1;
};

// The part of a host rectangle that lies on the canvas: the canvas position
// of its first pixel, that pixel's offset inside the rectangle, and the size
// of the part (0 x 0 when nothing of the rectangle is on the canvas).
struct CanvasClip {
    int32_t x = 0, y = 0;
    int32_t dx = 0, dy = 0;
    int32_t w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

// Document parameters, set by create and resize.
struct Document {
    void* owner = nullptr;
    int32_t W = 0;
    int32_t H = 0;
    int32_t layer_stride = 0;  // 4*W, in 16-bit units
    int32_t S = 0;             // maximum brush size
    int32_t brush_stride = 0;  // 4*S, in 16-bit units
    int32_t reserved = 0;
    int32_t scale_n = 0, scale_d = 0;
    int32_t offset_x = 0, offset_y = 0;
    uint8_t tracing_mode = 0;
    // The most columns and rows the view renderer writes; 0 until the host
    // sets them, and kept from one document to the next.
    int32_t view_width = 0, view_height = 0;

    std::size_t pixel_count() const { return static_cast<std::size_t>(W) * static_cast<std::size_t>(H); }
    // Clips the rectangle (x, y, w, h) to the canvas. Worked in 64 bits, so
    // sides and positions near the int32 limits cannot overflow; a side of 0 or
    // less gives an empty part. The offsets of a non-empty part are below w
    // and h, so they fit.
    CanvasClip clip_to_canvas(int32_t x, int32_t y, int32_t w, int32_t h) const {
        CanvasClip c;
        if (w <= 0 || h <= 0) return c;
        const int64_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
        const int64_t x1 = int64_t{x} + w < W ? int64_t{x} + w : W;
        const int64_t y1 = int64_t{y} + h < H ? int64_t{y} + h : H;
        if (x1 <= x0 || y1 <= y0) return c;
        c.x = static_cast<int32_t>(x0);
        c.y = static_cast<int32_t>(y0);
        c.dx = static_cast<int32_t>(x0 - x);
        c.dy = static_cast<int32_t>(y0 - y);
        c.w = static_cast<int32_t>(x1 - x0);
        c.h = static_cast<int32_t>(y1 - y0);
        return c;
    }
};

struct Engine {
    CoreState core;
    Document doc;
    LayerTable layers;
    PaintState paint;
    History history;
    MaskState mask;
    ProcessingBuffers ipl;
    TextState text;
    IoState io;
    ScriptState script;
};

Engine& engine();

// Document life cycle.
void create_image(Engine& e, void* owner, int32_t width, int32_t height, int32_t s, int32_t reserved);
void new_size(Engine& e, void* owner, int32_t width, int32_t height, int32_t s, int32_t reserved);
void delete_image(Engine& e);

}  // namespace vel
