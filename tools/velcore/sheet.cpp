// velcore sheet OUT.png [--in IMAGE]: every effect of the catalogue run with
// its settings on the same test picture, in labelled tiles, so a person can
// look at all of them at once. Transparent parts show over a checkerboard.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "effect_catalog.h"
#include "host_io.h"
#include "tiny_font.h"
#include "velcore.h"

namespace {

constexpr int32_t kTileW = 160, kTileH = 120;
constexpr int32_t kLabelH = 12, kGap = 4, kColumns = 8;

// A small landscape: sky, sun, hills, a house with a window, fine stripes and
// specks, and a clear strip on the right holding an opaque ball (so shadows
// and alpha handling show).
std::vector<uint8_t> test_picture() {
    std::vector<uint8_t> px(static_cast<size_t>(kTileW) * kTileH * 4);
    uint32_t noise = 7;
    for (int32_t y = 0; y < kTileH; ++y)
        for (int32_t x = 0; x < kTileW; ++x) {
            uint8_t* p = px.data() + (static_cast<size_t>(y) * kTileW + x) * 4;
            // Starts as sky; each shape below overwrites the colours before it, so their order is
            // the stacking order, with the window after the house.
            int32_t r = 90 + y, g = 140 + y / 2, b = 230 - y / 3, a = 255;
            const double hill = 78 + 10 * std::sin(x * 0.06) + 6 * std::sin(x * 0.17 + 1);
            // The hill line runs between rows 62 and 94, as the two waves add at most 16 to 78 or
            // take that much away.
            if (y > hill) r = 40 + (x % 23), g = 120 + (y - 70), b = 40;
            const int32_t sx = x - 40, sy = y - 28;
            if (sx * sx + sy * sy < 15 * 15) r = 255, g = 220, b = 60;
            if (x >= 70 && x < 110 && y >= 60 && y < 95) r = 190, g = 50, b = 40;
            if (x >= 82 && x < 96 && y >= 68 && y < 82) r = g = b = 30;
            if (y >= 100 && x < 60 && (y & 1)) r = g = b = 235;
            // A fixed seed and wrapping unsigned arithmetic give the same specks on every run, so
            // sheets can be compared. A speck falls where the top byte is 0, about one pixel in
            // 256.
            noise = noise * 1103515245u + 12345u;
            if ((noise >> 24) == 0) r = g = b = 255;
            if (x >= 124) {
                const int32_t bx = x - 142, by = y - 50;
                // The ball has a radius of 12 around (142, 50) and ends well above row 90, where
                // the half-transparent band starts. Alpha 255 therefore marks the ball alone when
                // its colour is chosen below.
                a = bx * bx + by * by < 12 * 12 ? 255 : 0;
                if (y >= 90) a = 128;
                r = 240, g = 240, b = 250;
                if (a == 255) r = 60, g = 80, b = 200;
            }
            p[0] = static_cast<uint8_t>(r > 255 ? 255 : r);
            p[1] = static_cast<uint8_t>(g > 255 ? 255 : g);
            p[2] = static_cast<uint8_t>(b > 255 ? 255 : b);
            p[3] = static_cast<uint8_t>(a);
        }
    return px;
}

// The RGBA canvas of the whole sheet. px must hold w * h * 4 bytes before anything is drawn; put
// drops pixels outside the sheet, so text and tile need no clipping of their own.
struct Sheet {
    int32_t w, h;
    std::vector<uint8_t> px;
    void put(int32_t x, int32_t y, const uint8_t* rgba) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        std::memcpy(px.data() + (static_cast<size_t>(y) * w + x) * 4, rgba, 4);
    }
    // At most `room` pixels of text; longer labels are cut.
    void text(int32_t x, int32_t y, const char* s, int32_t room) {
        const uint8_t ink[4] = {20, 20, 20, 255};
        // A character takes 5 columns plus one of space, and it is drawn only if it fits whole: a
        // room of 159 pixels holds 26 characters.
        for (int32_t end = x + room; *s && x + 5 <= end && x + 5 < w; ++s, x += 6) {
            const uint8_t* g = glyph_columns(*s);
            // A character without a glyph still advances x, leaving a blank of normal width.
            if (!g) continue;
            // Each glyph byte is one column, with bit 0 as its top pixel.
            for (int32_t cx = 0; cx < 5; ++cx)
                for (int32_t cy = 0; cy < 8; ++cy)
                    if (g[cx] & (1 << cy)) put(x + cx, y + cy, ink);
        }
    }
    // The tile over a checkerboard.
    void tile(int32_t x0, int32_t y0, const std::vector<uint8_t>& rgba, int32_t tw, int32_t th) {
        for (int32_t y = 0; y < th; ++y)
            for (int32_t x = 0; x < tw; ++x) {
                const uint8_t* s = rgba.data() + (static_cast<size_t>(y) * tw + x) * 4;
                // The squares are 8 pixels wide and counted from the tile's own corner, so the
                // board looks the same under every tile.
                const uint32_t back = ((x / 8 + y / 8) & 1) ? 200 : 150;
                // The result is always opaque. Alpha 255 returns the source colour exactly and
                // alpha 0 the board; adding 127 rounds the division to the nearest value.
                uint8_t o[4] = {0, 0, 0, 255};
                for (int c = 0; c < 3; ++c)
                    o[c] = static_cast<uint8_t>((s[c] * s[3] + back * (255 - s[3]) + 127) / 255);
                put(x0 + x, y0 + y, o);
            }
    }
};

// Runs one effect on the picture in a fresh document; the layer afterwards.
std::vector<uint8_t> run_effect(const EffectDefaults& e, const std::vector<uint8_t>& picture, int32_t w,
                                int32_t h, const std::string& pattern_dir) {
    VEL_CreateImage(nullptr, w, h, 16, 0);
    VEL_CreateLayer(2, w, h);
    VEL_SetLayerOptions(2, 1, 0, 100, "Normal");
    VEL_SetLayer(2);
    VEL_LoadRGBA32Into(picture.data(), w * 4, 2, 0, 0, w, h);
    VEL_IPLAllocSrcBuffer32();
    VEL_IPLAllocDstBuffer32();
    // The destination starts as the picture, as after an earlier effect: a
    // median of radius 0 copies the source into it and stores it unchanged.
    VEL_IPLImageProcess(0, "Median", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "");
    // Only effects whose catalogue entry names a file get a path; the others receive an empty
    // string.
    const std::string path = e.path[0] ? pattern_dir + "/" + e.path : std::string();
    VEL_IPLImageProcess(0, e.name, e.seed, e.s[0], e.s[1], e.s[2], e.s[3], e.s[4], e.s[5], e.st1, e.st2,
                        e.f[0], e.f[1], e.f[2], e.f[3], e.f[4], e.f[5], e.rgb[0], e.rgb[1], e.rgb[2],
                        path.c_str());
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    VEL_GetRGBA32Layer(out.data(), w * 4, 2);
    VEL_IPLFreeSrcBuffer32();
    VEL_IPLFreeDstBuffer32();
    VEL_DeleteImage();
    return out;
}

}  // namespace

bool write_contact_sheet(const char* out, const char* in, const char* pattern_dir) {
    int32_t tw = kTileW, th = kTileH;
    std::vector<uint8_t> picture;
    if (in) {
        if (!read_image(in, tw, th)) return false;
        // The import goes through a layer so that it can be read back as RGBA. This document is
        // deleted before run_effect creates its own for each effect.
        VEL_CreateImage(nullptr, tw, th, 16, 0);
        VEL_CreateLayer(2, tw, th);
        load_import_into(2, tw, th);
        VEL_DeleteNewRGBA();
        picture.resize(static_cast<size_t>(tw) * th * 4);
        VEL_GetRGBA32Layer(picture.data(), tw * 4, 2);
        VEL_DeleteImage();
    } else {
        picture = test_picture();
    }
    int32_t count = 1;  // the picture itself comes first
    // The catalogue is walked once just to count, because the sheet is allocated at its full size
    // before the first tile is placed. The loop that runs the effects must visit the same entries.
    for (CatalogFamily family : effect_catalog()) count += static_cast<int32_t>(family().size());
    const int32_t cell_w = tw + kGap, cell_h = th + kLabelH + kGap;
    // Rounds up, so a partly filled last row gets its space: 9 tiles in 8 columns need (9 + 7) / 8
    // = 2 rows.
    const int32_t rows = (count + kColumns - 1) / kColumns;
    Sheet sheet{kColumns * cell_w + kGap, rows * cell_h + kGap, {}};
    // Filling with 255 makes the gaps and label strips opaque white.
    sheet.px.assign(static_cast<size_t>(sheet.w) * sheet.h * 4, 255);
    int32_t i = 0;
    auto place = [&](const char* label, const std::vector<uint8_t>& rgba) {
        // Tiles fill the rows from left to right. With the built-in picture a cell is 164 x 136,
        // so tile 9 sits in column 1 of row 1, at x = 168 and y = 140.
        const int32_t x = kGap + (i % kColumns) * cell_w, y = kGap + (i / kColumns) * cell_h;
        sheet.tile(x, y, rgba, tw, th);
        sheet.text(x + 1, y + th + 2, label, tw - 1);
        ++i;
    };
    place("(picture)", picture);
    for (CatalogFamily family : effect_catalog())
        for (const EffectDefaults& e : family()) place(e.name, run_effect(e, picture, tw, th, pattern_dir));
    VEL_CreateImage(nullptr, 16, 16, 16, 0);
    const bool ok = write_rgba_by_extension(out, sheet.px, sheet.w, sheet.h, 72);
    VEL_DeleteImage();
    if (ok) std::printf("contact sheet of %d effects written to %s\n", count - 1, out);
    return ok;
}

int cmd_sheet(int argc, char** argv) {
    const char* out = nullptr;
    const char* in = nullptr;
    // Relative to the working directory, so a run from elsewhere needs --patterns.
    const char* patterns = "data/patterns";
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--in") == 0 && k + 1 < argc) {
            in = argv[++k];
        } else if (std::strcmp(argv[k], "--patterns") == 0 && k + 1 < argc) {
            patterns = argv[++k];
        } else if (!out) {
            out = argv[k];
        } else {
            // A second bare argument clears the output name, which leads to the usage message
            // below.
            out = nullptr;
            break;
        }
    }
    if (!out) {
        std::fprintf(stderr, "usage: velcore sheet OUT.png [--in IMAGE] [--patterns DIR]\n");
        return 2;
    }
    if (!write_contact_sheet(out, in, patterns)) {
        std::fprintf(stderr, "velcore sheet: cannot write '%s'\n", out);
        return 1;
    }
    return 0;
}
