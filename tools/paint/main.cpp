// velcore-paint: a small painting window on the engine's exported interface.
// Pointer motion becomes strokes through the host's stroke painter, the view
// is rendered by the engine for the visible part only when something changed,
// and the keys (see `velcore-paint --help`) pick tools, colours, layers, the
// selection, effects, undo and save.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench.h"
#include "document.h"
#include "effect_catalog.h"
#include "files.h"
#include "history.h"
#include "names.h"
#include "stroke.h"
#include "values.h"
#include "velcore.h"
#include "view.h"

namespace {

// Printed by --help on stdout and after most argument errors on stderr. The key list is kept by
// hand, so a change to the bindings in Window::key or Window::handle needs one here too.
const char kHelp[] =
    "usage: velcore-paint (--new WxH | --doc FILE) -o OUT [--threads N] [--print-strokes]\n"
    "       velcore-paint --bench [--threads N]\n"
    "\n"
    "Opens a painting window on a white canvas of WxH or on a picture or OpenRaster\n"
    "document; Ctrl+S saves to OUT (OpenRaster for .ora, else the flattened picture).\n"
    "--print-strokes prints each stroke's points (x,y,pressure) when it ends.\n"
    "--bench times the view of a 4096x4096 document of 8 layers and exits.\n"
    "\n"
    "Keys:\n"
    "  left drag           paint (pen pressure when the tablet reports it, else 1)\n"
    "  Shift+left drag     select a rectangle (or ellipse)   D deselect   I invert\n"
    "  T                   show or hide the selection tint\n"
    "  E                   selection shape: rectangle or ellipse\n"
    "  1..6                tool: round, oil, chalk, airbrush, pen, wash\n"
    "  [ ]                 brush size down / up    , .   opacity down / up\n"
    "  C / Shift+C         next / previous palette colour\n"
    "  M / Shift+M         next / previous merge mode of the stroke\n"
    "  N                   new layer on top        V     show or hide the current layer\n"
    "  PageUp / PageDown   layer above / below\n"
    "  O / Shift+O         layer opacity down / up\n"
    "  L / Shift+L         next / previous merge mode of the layer\n"
    "  F5 F6 F7 F8         effects: Gaussian Blur, Mosaic, Add Uniform Noise, Tint\n"
    "  Ctrl+Z / Ctrl+Y     undo / redo\n"
    "  wheel, = / -        zoom in / out at the pointer   0  1:1 at the corner\n"
    "  arrows, middle drag pan\n"
    "  Ctrl+S              save to OUT             Esc, Ctrl+Q   quit\n";

// The first entry is black, which matches both colour_ = 0 and the default colour of StrokeStyle,
// so the first press of C moves on to white.
constexpr host::Rgb kPalette[] = {{0, 0, 0},      {255, 255, 255}, {200, 30, 30}, {240, 150, 20},
                                  {240, 220, 40}, {40, 160, 60},   {30, 90, 200}, {130, 60, 170}};
// Indexed by the distance from F5, so the order is the key order and the number of entries must
// cover F5 to F8. Each name is looked up in the effect catalogue.
constexpr const char* kEffects[] = {"Gaussian Blur", "Mosaic", "Add Uniform Noise", "Tint"};

// The document path and the size are kept as raw text here; main interprets them, and parse_args
// sees to it that just one of them is set unless bench is chosen.
struct Options {
    std::string doc, size, out;
    int32_t threads = 1;
    bool print_strokes = false, bench = false;
};

// Returns false when the program should exit at once, with status 0 after the help and 2 after a
// bad argument. On true, status is left untouched.
bool parse_args(int argc, char** argv, Options& o, int& status) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but comes last matches none of the branches below and ends
        // in the "unknown or incomplete" message.
        const bool has_value = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            status = 0;
            return false;
        }
        if (a == "--print-strokes") {
            o.print_strokes = true;
        } else if (a == "--bench") {
            o.bench = true;
        } else if (a == "--new" && has_value) {
            o.size = argv[++i];
        } else if (a == "--doc" && has_value) {
            o.doc = argv[++i];
        } else if (a == "-o" && has_value) {
            o.out = argv[++i];
        } else if (a == "--threads" && has_value) {
            const auto n = host::parse_number(argv[++i]);
            if (!n || *n < 1 || *n > 64) {
                std::fprintf(stderr, "velcore-paint: bad --threads '%s': 1 to 64\n", argv[i]);
                status = 2;
                return false;
            }
            // The range was checked on the double, so the cast cannot overflow; a fraction is cut
            // off, and "2.5" gives 2 threads.
            o.threads = static_cast<int32_t>(*n);
        } else {
            std::fprintf(stderr, "velcore-paint: unknown or incomplete argument '%s'\n%s", a.c_str(), kHelp);
            status = 2;
            return false;
        }
    }
    // The benchmark builds its own document, so it needs neither an input nor an output.
    if (o.bench) return true;
    // The two empty() results are equal when both sources are given as well as when neither is, so
    // one comparison refuses both cases.
    if (o.doc.empty() == o.size.empty() || o.out.empty()) {
        std::fprintf(stderr, "velcore-paint: give --new WxH or --doc FILE, and -o OUT\n%s", kHelp);
        status = 2;
        return false;
    }
    return true;
}

// Holds the document, the view and the pointer state of the one window. Events change these or the
// engine and then mark what needs drawing: changed() asks for the whole view, while a running
// stroke only grows damage_. run() handles the queued events first and then calls present(), which
// clears both marks, so many events cost one redraw. Layer pixels live in the engine while
// painting; doc_ tracks the layer list and its settings and gets the pixels back in save().
class Window {
  public:
    Window(host::Document doc, Options options) : doc_(std::move(doc)), opt_(std::move(options)) {}
    int run();

  private:
    void handle(const SDL_Event& e);
    void key(const SDL_KeyboardEvent& k);
    void begin_stroke(double wx, double wy, double pressure);
    void stroke_to(double wx, double wy, double pressure);
    void end_stroke();
    void finish_selection();
    void set_layer(int32_t index);
    void apply_effect(const char* name);
    void save();
    void changed() { full_ = true; }
    void present();
    void update_title();
    // doc_.current is an index into doc_.layers, whereas the engine is addressed by slot; calls to
    // the engine must go through this mapping.
    int32_t slot() const { return host::slot_of(static_cast<std::size_t>(doc_.current)); }

    host::Document doc_;
    Options opt_;
    SDL_Window* window_ = nullptr;
    paint::View view_;
    host::StrokePainter painter_;
    host::StrokeStyle style_{host::tool_presets()[0]};
    // mode_ is an index into the merge mode names, where 0 also means that the mode follows the
    // tool at the next tool change.
    int32_t tool_ = 0, colour_ = 0, mode_ = 0;
    bool ellipse_ = false;
    // full_ starts true so that the first present() draws, and it outranks damage_ when both are
    // set.
    bool full_ = true, tint_ = true, quit_ = false, exposed_ = false, announced_ = false;
    paint::CanvasRect damage_;
    // Pointer state: a stroke, a selection drag or a pan drag.
    bool selecting_ = false, panning_ = false;
    // In canvas coordinates. last_x_ and last_y_ serve both as the previous point of a stroke and
    // as the moving corner of a selection drag; pan_x_ and pan_y_ are window coordinates instead.
    double sel_x0_ = 0, sel_y0_ = 0, last_x_ = 0, last_y_ = 0;
    int32_t pan_x_ = 0, pan_y_ = 0;
    // stroke_points_ being empty is also how stroke_to recognises the first point of a stroke.
    std::string stroke_points_, status_;
};

void Window::update_title() {
    const host::DocLayer& l = doc_.layers[static_cast<std::size_t>(doc_.current)];
    char title[512];
    // snprintf cuts a title that would overflow, so a long status message is shortened. The layer
    // number is shown counting from 1.
    std::snprintf(
        title, sizeof title,
        "velcore-paint  %s %dpx %d%% rgb(%d,%d,%d) %s | layer %d/%zu %d%% %s%s | %d:%d | undo %d redo %d%s%s",
        style_.tool.name, style_.tool.size, style_.tool.opacity, style_.r, style_.g, style_.b,
        style_.tool.merge_mode, doc_.current + 1, doc_.layers.size(), l.opacity, l.mode.c_str(),
        l.visible ? "" : " (hidden)", view_.zoom_n(), view_.zoom_d(), VEL_GetUndoCount(), VEL_GetRedoCount(),
        status_.empty() ? "" : " | ", status_.c_str());
    SDL_SetWindowTitle(window_, title);
}

// Brings the view up to date and puts it on screen, or returns without drawing when nothing is
// marked. Only the engine's rendering is limited to the damaged area; the grey background and the
// view's whole picture are then copied again.
void Window::present() {
    // Fetched on each call because SDL invalidates the window surface when the window is resized.
    // On failure the marks stay set, so the next pass tries again.
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (!screen) return;
    if (full_) {
        view_.render_all();
    } else if (!damage_.empty()) {
        view_.render_area(damage_);
    } else {
        return;
    }
    full_ = false;
    damage_ = {};
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 96, 96, 104));
    if (view_.width() > 0 && view_.height() > 0) {
        // The surface borrows the view's pixels without copying them, so it must be freed before
        // that buffer can change size. The const_cast is needed for SDL's signature; the blit only
        // reads from this surface.
        SDL_Surface* picture =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(view_.pixels()), view_.width(),
                                               view_.height(), 24, view_.stride(), SDL_PIXELFORMAT_BGR24);
        if (picture) {
            SDL_Rect at{view_.screen_x(), view_.screen_y(), view_.width(), view_.height()};
            SDL_BlitSurface(picture, nullptr, screen, &at);
            SDL_FreeSurface(picture);
        }
    }
    SDL_UpdateWindowSurface(window_);
    update_title();
}

void Window::begin_stroke(double wx, double wy, double pressure) {
    painter_.begin(slot(), style_);
    // Must come before stroke_to, which would otherwise take the last point of the previous stroke
    // as the start of this segment and damage the area between them.
    stroke_points_.clear();
    stroke_to(wx, wy, pressure);
}

// Adds one pointer position to the running stroke: converts it to canvas coordinates, lets the
// painter place its dabs, appends the point to the text for --print-strokes and widens damage_ by
// the segment. It needs begin_stroke to have run first.
void Window::stroke_to(double wx, double wy, double pressure) {
    double cx = 0, cy = 0;
    view_.to_canvas(wx, wy, cx, cy);
    const bool first = stroke_points_.empty();
    painter_.point(cx, cy, pressure);
    char p[96];
    // Seventeen significant digits bring a double back exactly, and the layout is the point list
    // that host::parse_points reads. Three numbers of at most 24 characters with their separators
    // fit in 96 bytes.
    std::snprintf(p, sizeof p, "%s%.17g,%.17g,%.17g", first ? "" : " ", cx, cy, pressure);
    stroke_points_ += p;
    // The dabs of this segment lie within half a brush of it.
    const double px = first ? cx : last_x_, py = first ? cy : last_y_;
    const double r = style_.tool.size / 2.0 + 2;
    // With a 20 pixel brush r is 12, so a segment from 100,50 to 106,50 gives x 88 to 119 and y 38
    // to 63. Floor and ceil round outwards so that partly covered pixels are included.
    paint::CanvasRect seg{static_cast<int32_t>(std::floor(std::min(px, cx) - r)),
                          static_cast<int32_t>(std::floor(std::min(py, cy) - r)),
                          static_cast<int32_t>(std::ceil(std::max(px, cx) + r)) + 1,
                          static_cast<int32_t>(std::ceil(std::max(py, cy) + r)) + 1};
    // Several motion events may arrive before the next present(), so their areas are merged into
    // one bounding rectangle. An empty damage_ is replaced rather than merged, since its
    // coordinates describe no real area.
    if (damage_.empty()) {
        damage_ = seg;
    } else {
        damage_.x0 = std::min(damage_.x0, seg.x0);
        damage_.y0 = std::min(damage_.y0, seg.y0);
        damage_.x1 = std::max(damage_.x1, seg.x1);
        damage_.y1 = std::max(damage_.y1, seg.y1);
    }
    last_x_ = cx;
    last_y_ = cy;
}

void Window::end_stroke() {
    // Makes the call harmless when no stroke is running, which the finger-up event relies on after
    // a key press has already ended the stroke.
    if (!painter_.active()) return;
    painter_.end();
    if (opt_.print_strokes) {
        std::printf("stroke: %s\n", stroke_points_.c_str());
        // Flushed because stdout is buffered in blocks when it goes to a pipe, and a reading
        // script would otherwise wait.
        std::fflush(stdout);
    }
    // The commit may change pixels beyond the last segment's damage, so the whole view is
    // rendered.
    changed();
}

// Turns the drag between sel_x0_, sel_y0_ and last_x_, last_y_ into a mask of the whole canvas.
// The corners may come in any order; they are sorted, rounded outwards and clamped. A drag from
// 10.4,20.6 to 5.2,30.1 covers x 5 to 11 and y 20 to 31, so the status reads 6x11.
void Window::finish_selection() {
    selecting_ = false;
    const int32_t w = doc_.width, h = doc_.height;
    const int32_t x0 = std::clamp(static_cast<int32_t>(std::floor(std::min(sel_x0_, last_x_))), 0, w);
    const int32_t y0 = std::clamp(static_cast<int32_t>(std::floor(std::min(sel_y0_, last_y_))), 0, h);
    const int32_t x1 = std::clamp(static_cast<int32_t>(std::ceil(std::max(sel_x0_, last_x_))), 0, w);
    const int32_t y1 = std::clamp(static_cast<int32_t>(std::ceil(std::max(sel_y0_, last_y_))), 0, h);
    // A drag wholly outside the canvas ends here and leaves the present selection as it was. The
    // test also keeps rx and ry below from being zero.
    if (x1 <= x0 || y1 <= y0) return;
    std::vector<uint8_t> sel(static_cast<std::size_t>(w) * h, 0);
    const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0, rx = (x1 - x0) / 2.0, ry = (y1 - y0) / 2.0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            // Pixel centres inside the ellipse that the rectangle bounds.
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            // In a 4x4 box the corner pixel has dx = dy = -0.75, which sums to 1.125 and stays
            // out, while its neighbour at -0.25, -0.75 gives 0.625 and is selected.
            if (!ellipse_ || dx * dx + dy * dy <= 1.0) sel[static_cast<std::size_t>(y) * w + x] = 255;
        }
    host::load_selection(sel, w, h);
    VEL_DisplayMask(tint_ ? 1 : 0);
    status_ = "selected " + std::to_string(x1 - x0) + "x" + std::to_string(y1 - y0);
    changed();
}

void Window::set_layer(int32_t index) {
    // PageUp on the top layer and PageDown on the bottom one therefore stay put. The document must
    // have at least one layer, or the upper bound would fall below the lower.
    index = std::clamp<int32_t>(index, 0, static_cast<int32_t>(doc_.layers.size()) - 1);
    doc_.current = index;
    VEL_SetLayer(slot());
    changed();
}

// Runs a catalogue effect with its default settings, between allocating and freeing the engine's
// source and destination buffers. A name that the catalogue lacks does nothing.
void Window::apply_effect(const char* name) {
    const EffectDefaults* d = find_effect_defaults(name);
    if (!d) return;
    // Cleared first so that the text read after the effect cannot be left over from an earlier
    // call.
    VEL_SetLastError("");
    VEL_IPLAllocSrcBuffer32();
    VEL_IPLAllocDstBuffer32();
    VEL_IPLImageProcess(0, d->name, d->seed, d->s[0], d->s[1], d->s[2], d->s[3], d->s[4], d->s[5], d->st1,
                        d->st2, d->f[0], d->f[1], d->f[2], d->f[3], d->f[4], d->f[5], d->rgb[0], d->rgb[1],
                        d->rgb[2], d->path);
    VEL_IPLFreeSrcBuffer32();
    VEL_IPLFreeDstBuffer32();
    VEL_SaveUndoBuffer(1, 0);
    const std::string error = VEL_GetLastError();
    status_ = std::string(name) + (error.empty() ? "" : ": " + error);
    changed();
}

// Writes the document to the output path. A FileError is caught and shown in the title and on
// stderr, so a failed save does not close the window or lose the painting.
void Window::save() {
    try {
        // Comes before writing because the strokes exist only in the engine until then; without it
        // the layers in doc_ would be out of date.
        host::pull_from_engine(doc_);
        std::vector<std::string> warnings;
        host::save_flattened_document(opt_.out, doc_, host::flatten_engine(doc_.width, doc_.height),
                                      &warnings);
        for (const std::string& w : warnings) std::fprintf(stderr, "velcore-paint: warning: %s\n", w.c_str());
        status_ = "saved " + opt_.out;
        std::printf("saved: %s\n", opt_.out.c_str());
        std::fflush(stdout);
    } catch (const host::FileError& e) {
        status_ = e.what();
        std::fprintf(stderr, "velcore-paint: %s\n", e.what());
    }
    changed();
}

// Handles one key press. Ctrl combinations are dealt with first and return, so Ctrl+C, for
// example, does not also step the palette. Keys without a binding still fall through to a full
// redraw.
void Window::key(const SDL_KeyboardEvent& k) {
    const bool ctrl = (k.keysym.mod & KMOD_CTRL) != 0, shift = (k.keysym.mod & KMOD_SHIFT) != 0;
    const SDL_Keycode c = k.keysym.sym;
    // A key press, even of Shift alone, ends the running stroke. Undo, tool and layer changes thus
    // act on a committed stroke and never in the middle of one.
    if (painter_.active()) end_stroke();
    // A status message lasts until the next key press, unless another message replaces it sooner.
    status_.clear();
    auto mouse = [] {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        return std::pair{x, y};
    };
    if (ctrl) {
        if (c == SDLK_z)
            VEL_Undo();
        else if (c == SDLK_y)
            VEL_Redo();
        else if (c == SDLK_s)
            save();
        else if (c == SDLK_q)
            quit_ = true;
        changed();
        return;
    }
    if (c >= SDLK_1 && c <= SDLK_6) {
        tool_ = static_cast<int32_t>(c - SDLK_1);
        // Saved before the preset overwrites the whole tool, including size and opacity. A merge
        // mode chosen with M survives the change; with mode_ at 0 the new preset's own mode
        // applies.
        const char* mode = style_.tool.merge_mode;
        style_.tool = host::tool_presets()[static_cast<std::size_t>(tool_)];
        if (mode_ != 0) style_.tool.merge_mode = mode;
    } else if (c == SDLK_LEFTBRACKET) {
        // The step is an eighth of the size but at least 1, so small brushes still change: 40 goes
        // to 35, then 31, and 5 goes to 4.
        style_.tool.size = std::max(1, style_.tool.size - std::max(1, style_.tool.size / 8));
    } else if (c == SDLK_RIGHTBRACKET) {
        style_.tool.size = std::min(250, style_.tool.size + std::max(1, style_.tool.size / 8));
    } else if (c == SDLK_COMMA) {
        // The floor is 1, not 0, so from 10 percent the next step down gives 1, and going up again
        // gives 11.
        style_.tool.opacity = std::max(1, style_.tool.opacity - 10);
    } else if (c == SDLK_PERIOD) {
        style_.tool.opacity = std::min(100, style_.tool.opacity + 10);
    } else if (c == SDLK_c) {
        const int32_t n = static_cast<int32_t>(std::size(kPalette));
        // Adding n - 1 steps back without a negative remainder: with 8 colours, 0 becomes 7 and 3
        // becomes 2.
        colour_ = (colour_ + (shift ? n - 1 : 1)) % n;
        style_.r = kPalette[colour_].r;
        style_.g = kPalette[colour_].g;
        style_.b = kPalette[colour_].b;
    } else if (c == SDLK_m) {
        const auto modes = host::merge_mode_names();
        const int32_t n = static_cast<int32_t>(modes.size());
        // mode_ starts at 0 whatever the preset's own mode is, so the first press of M picks the
        // second name in the list.
        mode_ = (mode_ + (shift ? n - 1 : 1)) % n;
        style_.tool.merge_mode = modes[static_cast<std::size_t>(mode_)];
    } else if (c == SDLK_n) {
        if (doc_.layers.size() < 63) {
            host::DocLayer l;
            l.name = "Layer " + std::to_string(doc_.layers.size() + 1);
            // The layer must be in doc_.layers before the calls below, because its slot comes from
            // its index and set_layer clamps to the size of the list.
            doc_.layers.push_back(l);
            const int32_t s = host::slot_of(doc_.layers.size() - 1);
            VEL_CreateLayer(s, doc_.width, doc_.height);
            VEL_SetLayerOptions(s, 1, 0, 100, "Normal");
            set_layer(static_cast<int32_t>(doc_.layers.size()) - 1);
        }
    } else if (c == SDLK_PAGEUP) {
        set_layer(doc_.current + 1);
    } else if (c == SDLK_PAGEDOWN) {
        set_layer(doc_.current - 1);
    } else if (c == SDLK_v || c == SDLK_o || c == SDLK_l) {
        host::DocLayer& l = doc_.layers[static_cast<std::size_t>(doc_.current)];
        if (c == SDLK_v) {
            l.visible = !l.visible;
        } else if (c == SDLK_o) {
            l.opacity = std::clamp(l.opacity + (shift ? 10 : -10), 0, 100);
        } else {
            const auto modes = host::merge_mode_names();
            const auto n = static_cast<std::ptrdiff_t>(modes.size());
            const auto at = std::find(modes.begin(), modes.end(), l.mode) - modes.begin();
            // An unknown mode name makes at equal to n, and the remainder still yields a valid
            // index: 1 going forward, n - 1 going back.
            l.mode = modes[static_cast<std::size_t>((at + (shift ? n - 1 : 1)) % n)];
        }
        // The settings are sent together from doc_, so the document and the engine agree after a
        // change to any one of them.
        VEL_SetLayerOptions(slot(), l.visible ? 1 : 0, l.alpha_lock ? 1 : 0, l.opacity, l.mode.c_str());
    } else if (c == SDLK_e) {
        ellipse_ = !ellipse_;
        status_ = ellipse_ ? "ellipse selection" : "rectangle selection";
    } else if (c == SDLK_t) {
        tint_ = !tint_;
        VEL_DisplayMask(tint_ ? 1 : 0);
    } else if (c == SDLK_d) {
        VEL_EnableMask(0);
    } else if (c == SDLK_i) {
        VEL_InvertMask();
        // D may have switched the mask off, so inverting also switches it on again.
        VEL_EnableMask(1);
        VEL_DisplayMask(tint_ ? 1 : 0);
    } else if (c >= SDLK_F5 && c <= SDLK_F8) {
        apply_effect(kEffects[c - SDLK_F5]);
    } else if (c == SDLK_EQUALS || c == SDLK_PLUS || c == SDLK_KP_PLUS) {
        const auto [x, y] = mouse();
        view_.zoom_by(1, x, y);
    } else if (c == SDLK_MINUS || c == SDLK_KP_MINUS) {
        const auto [x, y] = mouse();
        view_.zoom_by(-1, x, y);
    } else if (c == SDLK_0) {
        view_.reset_zoom();
    } else if (c == SDLK_LEFT) {
        // The signs are those of a middle drag, where positive means right or down, so the left
        // arrow moves the picture to the right.
        view_.pan(64, 0);
    } else if (c == SDLK_RIGHT) {
        view_.pan(-64, 0);
    } else if (c == SDLK_UP) {
        view_.pan(0, 64);
    } else if (c == SDLK_DOWN) {
        view_.pan(0, -64);
    } else if (c == SDLK_ESCAPE) {
        quit_ = true;
    }
    changed();
}

// Routes one SDL event to strokes, selection, panning, zooming or keys. Mouse and finger input
// share the same stroke methods and differ only in where position and pressure come from.
void Window::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                view_.set_window(e.window.data1, e.window.data2);
            // Remembered for run(), which holds back its ready line until the window has been
            // exposed.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) exposed_ = true;
            changed();
            break;
        case SDL_KEYDOWN:
            key(e.key);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // the finger events carry the pen
            if (e.button.button == SDL_BUTTON_LEFT) {
                // Shift counts only at the moment of the press; releasing it during the drag does
                // not turn the selection into a stroke.
                if (SDL_GetModState() & KMOD_SHIFT) {
                    selecting_ = true;
                    view_.to_canvas(e.button.x, e.button.y, sel_x0_, sel_y0_);
                    // Gives the drag an end point even if no motion event arrives before the
                    // button is released.
                    last_x_ = sel_x0_;
                    last_y_ = sel_y0_;
                } else {
                    begin_stroke(e.button.x, e.button.y, 1.0);
                }
            } else if (e.button.button == SDL_BUTTON_MIDDLE) {
                panning_ = true;
                pan_x_ = e.button.x;
                pan_y_ = e.button.y;
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // A running stroke comes before a selection drag, and that before panning, so one
            // motion event feeds only one of them.
            if (painter_.active()) {
                stroke_to(e.motion.x, e.motion.y, 1.0);
            } else if (selecting_) {
                view_.to_canvas(e.motion.x, e.motion.y, last_x_, last_y_);
            } else if (panning_) {
                view_.pan(e.motion.x - pan_x_, e.motion.y - pan_y_);
                // Moved along on each event, so that pan receives only the distance since the
                // previous one.
                pan_x_ = e.motion.x;
                pan_y_ = e.motion.y;
                changed();
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            if (e.button.button == SDL_BUTTON_LEFT) {
                // If a key has already ended the stroke, the painter is inactive and this release
                // has nothing left to finish.
                if (painter_.active())
                    end_stroke();
                else if (selecting_)
                    finish_selection();
            } else if (e.button.button == SDL_BUTTON_MIDDLE) {
                panning_ = false;
            }
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            if (e.wheel.y != 0) view_.zoom_by(e.wheel.y > 0 ? 1 : -1, x, y);
            changed();
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Pens and touch screens: positions are fractions of the window.
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            // A touch at 0.5 across a window 1280 wide becomes 640, the same window coordinates
            // that mouse events carry.
            const double x = e.tfinger.x * ww, y = e.tfinger.y * wh;
            if (e.type == SDL_FINGERDOWN)
                begin_stroke(x, y, e.tfinger.pressure);
            else if (e.type == SDL_FINGERMOTION && painter_.active())
                stroke_to(x, y, e.tfinger.pressure);
            else if (e.type == SDL_FINGERUP)
                end_stroke();
            break;
        }
        default:
            break;
    }
}

// Opens the window, loads the document into the engine, loops until quit_ is set and then tears
// down in reverse. Returns 1 when SDL or the window cannot start, and 0 otherwise.
int Window::run() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "velcore-paint: cannot start the display: %s\n", SDL_GetError());
        return 1;
    }
    // Stops SDL from making mouse events out of touches, which would paint a finger's stroke
    // twice; the SDL_TOUCH_MOUSEID checks in handle() filter the same events.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The window is no larger than the canvas and at most 1280x800, so a 500x2000 canvas opens at
    // 500x800.
    const int32_t ww = std::min(doc_.width, 1280), wh = std::min(doc_.height, 800);
    // At the screen's corner so that window and screen coordinates agree
    // where there is no window manager (the scripted test).
    window_ = SDL_CreateWindow("velcore-paint", 0, 0, ww, wh, SDL_WINDOW_RESIZABLE);
    if (!window_) {
        std::fprintf(stderr, "velcore-paint: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    VEL_IPLInit(0);
    host::load_into_engine(doc_, 256);
    // Clears the history, so it follows the loading; Undo then cannot step back into the loading
    // itself.
    paint::configure_history();
    VEL_SetThreadCount(opt_.threads);
    VEL_SetMaskOptions(255, 64, 64, 64, 64, 255, 0);
    VEL_DisplayMask(1);
    VEL_SaveUndoBackBuffer(slot());
    view_.set_canvas(doc_.width, doc_.height);
    view_.set_window(ww, wh);
    // The 100 ms timeout lets the loop go round without input, so a present() that failed is
    // retried and the ready line can still appear. An idle pass costs little, since present()
    // returns early.
    while (!quit_) {
        SDL_Event e;
        // Wait for the first event, then take everything queued before drawing.
        if (SDL_WaitEventTimeout(&e, 100)) {
            handle(e);
            while (!quit_ && SDL_PollEvent(&e)) handle(e);
        }
        present();
        // Input reaches the window once it is on screen: say so once, for
        // scripts that drive it.
        if (!announced_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) && exposed_) {
            announced_ = true;
            std::printf("ready: %dx%d\n", doc_.width, doc_.height);
            std::fflush(stdout);
        }
    }
    // Closing the window can arrive in the middle of a stroke; it is ended while the engine's
    // image still exists.
    if (painter_.active()) painter_.end();
    VEL_DeleteImage();
    VEL_IPLExit();
    SDL_DestroyWindow(window_);
    SDL_Quit();
    return 0;
}

}  // namespace

// Exit status 2 means bad arguments and 1 a file or display failure. The document is loaded or
// created before the window opens, so a bad path or size is reported on the terminal without a
// window appearing.
int main(int argc, char** argv) {
    Options o;
    int status = 0;
    if (!parse_args(argc, argv, o, status)) return status;
    // Runs before SDL is started, so the benchmark needs no display.
    if (o.bench) return paint::run_view_bench(o.threads);
    host::Document doc;
    try {
        if (!o.doc.empty()) {
            doc = host::load_document(o.doc);
        } else {
            const auto size = host::parse_size(o.size);
            if (!size) {
                std::fprintf(stderr, "velcore-paint: bad --new '%s': WxH with sides 1 to 10000\n",
                             o.size.c_str());
                return 2;
            }
            doc = host::blank_document(size->first, size->second);
        }
    } catch (const host::FileError& e) {
        std::fprintf(stderr, "velcore-paint: %s\n", e.what());
        return 1;
    }
    Window w(std::move(doc), o);
    return w.run();
}
