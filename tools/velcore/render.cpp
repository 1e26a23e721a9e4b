// velcore render: stacks image files as layers and writes the engine's 24-bit
// view of them as a PNG, optionally zoomed, traced and with the mask tinted.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "files.h"
#include "host_io.h"
#include "names.h"
#include "velcore.h"

namespace {

// One image of the stack. Its options follow it on the command line, so --opacity and --mode
// change the most recently added entry.
struct LayerArg {
    const char* path;
    int32_t opacity = 100;
    std::string mode = "Normal";
};

struct RenderArgs {
    const char* out = nullptr;
    int32_t zoom_n = 1, zoom_d = 1;
    const char* trace = nullptr;
    const char* mask = nullptr;
    std::vector<LayerArg> layers;
};

int fail_read(const char* path) {
    std::fprintf(stderr, "velcore render: %s\n", host::read_failure(path).c_str());
    return 1;
}

int fail(const char* what, const char* detail) {
    std::fprintf(stderr, "velcore render: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
    return 1;
}

// The view zooms by whole steps: N (N:1 in) or 1/N (1:N out), 1 <= N <= 64.
bool parse_zoom(const char* text, int32_t& n, int32_t& d) {
    char* end = nullptr;
    const long a = std::strtol(text, &end, 10);
    // The range is checked on the long, before the cast to int32_t, so a huge number is refused
    // instead of being cut down to a valid one.
    if (end == text || a < 1 || a > 64) return false;
    if (*end == '\0') {
        n = static_cast<int32_t>(a);
        d = 1;
        return true;
    }
    if (*end != '/') return false;
    const char* rest = end + 1;
    const long b = std::strtol(rest, &end, 10);
    // One side has to be 1: "1/4" and "4/1" pass, "3/2" does not. The test against rest refuses
    // "4/", where no digits follow the slash.
    if (end == rest || *end != '\0' || b < 1 || b > 64 || (a != 1 && b != 1)) return false;
    n = static_cast<int32_t>(a);
    d = static_cast<int32_t>(b);
    return true;
}

bool parse_percent(const char* text, int32_t& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > 100) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// Bad values are reported with their reason; false ends the command with
// exit code 2.
bool parse(int argc, char** argv, RenderArgs& a) {
    // Returns false itself, so a caller can report and leave parse in one statement.
    auto bad = [](const char* what, const char* value, const std::string& why) {
        std::fprintf(stderr, "velcore render: bad %s '%s': %s\n", what, value, why.c_str());
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (std::strcmp(arg, "--zoom") == 0 && has_value) {
            if (!parse_zoom(argv[++i], a.zoom_n, a.zoom_d))
                return bad("--zoom", argv[i], "use N to zoom in or 1/N to zoom out, N from 1 to 64");
        } else if (std::strcmp(arg, "--trace") == 0 && has_value) {
            a.trace = argv[++i];
        } else if (std::strcmp(arg, "--mask") == 0 && has_value) {
            a.mask = argv[++i];
        } else if (std::strcmp(arg, "--opacity") == 0 && has_value && !a.layers.empty()) {
            if (!parse_percent(argv[++i], a.layers.back().opacity))
                return bad("--opacity", argv[i], "a whole percentage from 0 to 100");
        } else if (std::strcmp(arg, "--mode") == 0 && has_value && !a.layers.empty()) {
            a.layers.back().mode = argv[++i];
            if (!host::is_merge_mode(a.layers.back().mode))
                return bad("--mode", argv[i],
                           host::unknown_name_message("merge mode", argv[i], host::merge_mode_names()));
        } else if (arg[0] == '-' && arg[1] == '-') {
            // An option whose value is missing ends up here too, as do --opacity and --mode before
            // the first layer image, since none of the branches above accept them.
            std::fprintf(stderr, "velcore render: unknown option '%s'\n", arg);
            return false;
        } else if (!a.out) {
            // The first bare argument is the output and the later ones are layers, with the
            // background first.
            a.out = arg;
        } else {
            a.layers.push_back({arg});
        }
    }
    return a.out && !a.layers.empty() && a.layers.size() <= 62;
}

// Zooming out drops the remainder: a side of 100 at 1/3 gives 33, and a side of 5 at 1/8 gives 0,
// which the callers refuse. The 64-bit result leaves room for the enlarged side before its range
// is checked.
int64_t view_side(int64_t canvas, int32_t n, int32_t d) {
    if (n == d) return canvas;
    return n < d ? canvas / d : canvas * n;
}

}  // namespace

// Needs an open engine document whose canvas is canvas_w x canvas_h, and changes its scale and
// view size. A view size out of range gives false, while a failed write leaves as an exception.
bool write_view_png(const char* path, int32_t canvas_w, int32_t canvas_h, int32_t zoom_n, int32_t zoom_d) {
    const int64_t vw = view_side(canvas_w, zoom_n, zoom_d);
    const int64_t vh = view_side(canvas_h, zoom_n, zoom_d);
    // The cap on pixels also keeps the casts below within int32_t: even a view one row high has a
    // stride of at most 300000000 bytes.
    if (vw < 1 || vh < 1 || vw * vh > 100000000) return false;
    VEL_SetScale(zoom_n, zoom_d);
    VEL_SetViewSize(static_cast<int32_t>(vw), static_cast<int32_t>(vh));
    // Rows are packed without padding, which lets the copy loop below run over all pixels with a
    // single index.
    const size_t stride = static_cast<size_t>(vw) * 3;
    std::vector<uint8_t> view(stride * static_cast<size_t>(vh), 0);
    VEL_Render(view.data(), static_cast<int32_t>(stride), 0, 0, canvas_w, canvas_h);
    // The view is B, G, R; the picture R, G, B, A.
    host::Picture picture;
    picture.width = static_cast<int32_t>(vw);
    picture.height = static_cast<int32_t>(vh);
    picture.dpi = 72;
    picture.rgba.resize(static_cast<size_t>(vw) * static_cast<size_t>(vh) * 4);
    for (size_t i = 0, n = static_cast<size_t>(vw) * static_cast<size_t>(vh); i < n; ++i) {
        picture.rgba[i * 4] = view[i * 3 + 2];
        picture.rgba[i * 4 + 1] = view[i * 3 + 1];
        picture.rgba[i * 4 + 2] = view[i * 3];
        picture.rgba[i * 4 + 3] = 255;
    }
    host::write_picture(path, picture);  // throws with the cause
    return true;
}

int cmd_render(int argc, char** argv) {
    RenderArgs a;
    if (!parse(argc, argv, a)) {
        if (!a.out || a.layers.empty())
            std::fprintf(stderr,
                         "usage: velcore render OUT.png [--zoom N/D] [--trace FILE] [--mask FILE]\n"
                         "                      IMAGE [--opacity PERCENT] [--mode NAME] [IMAGE ...]\n"
                         "  the first image is the background and sets the canvas size; the mask is a grey\n"
                         "  picture, dark open and light closed, shown tinted\n");
        return 2;
    }
    int32_t W = 0, H = 0;
    // The first image is read before the document exists because its size sets the canvas. Its
    // import stays pending until the loop below loads it into slot 1, so nothing else may be read
    // in between.
    if (!read_image(a.layers[0].path, W, H)) return fail_read(a.layers[0].path);
    const int64_t vw = view_side(W, a.zoom_n, a.zoom_d);
    const int64_t vh = view_side(H, a.zoom_n, a.zoom_d);
    // Checked here as well as in write_view_png, so that an impossible zoom is refused before any
    // layer is built and while there is no document to delete.
    if (vw < 1 || vh < 1 || vw * vh > 100000000) return fail("view size out of range", nullptr);

    VEL_CreateImage(nullptr, W, H, 16, 0);
    int rc = 0;
    for (size_t i = 0; i < a.layers.size() && rc == 0; ++i) {
        // Images take the slots from 1 upwards; slot 0 is left for the tracing picture.
        const int32_t slot = static_cast<int32_t>(i) + 1;
        int32_t w = W, h = H;
        if (i > 0 && !read_image(a.layers[i].path, w, h)) {
            // A failed read sets rc instead of returning, here and for the trace and the mask, so
            // the later steps are skipped but control still reaches VEL_DeleteImage.
            rc = fail_read(a.layers[i].path);
            break;
        }
        // The layer always has the canvas size, while the import keeps its own w x h, which may
        // differ for images after the first.
        VEL_CreateLayer(slot, W, H);
        VEL_SetLayerOptions(slot, 1, 0, a.layers[i].opacity, a.layers[i].mode.c_str());
        load_import_into(slot, w, h);
    }
    if (rc == 0 && a.trace) {
        int32_t w = 0, h = 0;
        if (read_image(a.trace, w, h)) {
            VEL_CreateLayer(0, W, H);
            load_import_into(0, w, h);
            VEL_SetTracingMode(1);
        } else {
            rc = fail_read(a.trace);
        }
    }
    if (rc == 0 && a.mask) {
        int32_t w = 0, h = 0;
        if (read_image(a.mask, w, h)) {
            // The mask is fetched at three bytes per pixel, hence the size of the buffer and the
            // row length of w * 3 given to VEL_LoadMask.
            std::vector<uint8_t> grey(static_cast<size_t>(w) * h * 3);
            VEL_GetNewRGBA24(grey.data());
            VEL_LoadMask(grey.data(), w * 3, w, h);
            VEL_EnableMask(1);
            VEL_DisplayMask(1);
            VEL_SetMaskOptions(255, 64, 64, 64, 64, 255, 0);
        } else {
            rc = fail_read(a.mask);
        }
    }
    if (rc == 0) {
        VEL_SetLayer(1);
        if (!write_view_png(a.out, W, H, a.zoom_n, a.zoom_d))
            rc = fail("cannot write", a.out);
        else
            std::printf("%s: %lld x %lld view of a %d x %d canvas, %zu layers\n", a.out,
                        static_cast<long long>(vw), static_cast<long long>(vh), W, H, a.layers.size());
    }
    VEL_DeleteImage();
    return rc;
}
