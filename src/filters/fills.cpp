// Fills and the wand. Both take the source buffer afresh from the current
// layer, work on it, store or mark, and free it again.
#include "filters/fills.h"

#include <cstdint>
#include <cstring>

#include "core/engine.h"
#include "platform/heap.h"
#include "mask/mask_ops.h"
#include "paint/paint_state.h"
#include "platform/imaging/fill.h"
#include "velcore.h"

namespace vel {

namespace {

using imaging::PixelPoint;

// Selects pixels by colour or alpha, starting from a clicked point, and paints them, erases them
// or turns them into a mask. Several modes first recolour the selected pixels in the source buffer
// to a key colour that the image does not contain, and then treat that colour as the marker of the
// region. The alpha-connected modes use a separate flood mask instead. Fill and wand both check
// the point, allocate the source buffer under a scope that frees it, and then choose a branch by
// the mode string.
bool on_canvas(const Engine& e, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < e.doc.W && y < e.doc.H;
}

// Frees the source buffer however the body ends.
struct SourceBufferScope {
    // Both callers create the scope before allocating, so their early returns are covered as well.
    ~SourceBufferScope() { VEL_IPLFreeSrcBuffer32(); }
};

// The current layer's colour at (x, y) as the library packs it; a fully
// transparent pixel reads as -1 and so as white.
uint32_t colour_under(int32_t x, int32_t y) {
    const auto c = static_cast<uint32_t>(VEL_GetColorAtSurface(x, y));
    // Exchanges the outer bytes: 0x112233 with red on top becomes 0x332211 with red lowest.
    return ((c >> 16) & 255u) + ((c >> 8) & 255u) * 256u + (c & 255u) * 65536u;
}

// Undoes the packing R + G * 256 + B * 65536, since the alpha and mask calls take the channels
// separately.
void key_bytes(int32_t key, int32_t& r, int32_t& g, int32_t& b) {
    r = key & 255;
    g = (key >> 8) & 255;
    b = (key >> 16) & 255;
}

// The current layer's alpha as grey, matched from (x, y) into a fresh
// canvas-sized flood mask. False when the match fails.
bool alpha_flood_mask(Engine& e, int32_t x, int32_t y, int32_t tolerance, HeapBuffer<uint8_t>& flood) {
    const int32_t w = e.doc.W, h = e.doc.H;
    HeapBuffer<uint8_t> grey;
    grey.allocate_or_throw(e.doc.pixel_count() * 3);
    // Zeroed first, so pixels the alpha export leaves unwritten count as alpha 0.
    std::memset(grey.data(), 0, grey.bytes());
    VEL_GetRGB24FromAlpha(grey.data(), w * 3);
    flood.allocate_or_throw(e.doc.pixel_count());
    std::memset(flood.data(), 0, flood.bytes());
    return imaging::color_match_mask(grey.data(), w, h, 3, w * 3, flood.data(), w, PixelPoint{x, y},
                                     0xff0000ffu, 1, tolerance);
}

// Checks for a current layer as well as its position, since the alpha-connected modes have nothing
// to work on otherwise.
bool above_background(const Engine& e) {
    return e.layers.current && e.layers.current_index > kBackgroundSlot;
}

}  // namespace

int32_t key_colour(const uint8_t* image, std::size_t pixels) {
    // One bit per colour, indexed the way the search walks: blue, green, red.
    HeapBuffer<uint8_t> seen;
    // 2^21 bytes hold 2^24 bits, one for each 24-bit colour.
    seen.allocate_or_throw(std::size_t{1} << 21);
    std::memset(seen.data(), 0, seen.bytes());
    for (std::size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = image + i * 4;
        // Red sits in the lowest byte so that a rising index steps red fastest. The colour (5, 0,
        // 0) has index 5, which is bit 5 of byte 0. Alpha is ignored.
        const uint32_t index = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
        seen[index >> 3] = static_cast<uint8_t>(seen[index >> 3] | (1u << (index & 7u)));
    }
    for (uint32_t i = 0; i < (1u << 21); ++i) {
        // A full byte means eight neighbouring colours all occur, so they are skipped at once.
        if (seen[i] == 0xFF) continue;
        for (uint32_t bit = 0; bit < 8; ++bit)
            if (!(seen[i] & (1u << bit))) {
                const uint32_t index = i * 8 + bit;  // blue << 16 | green << 8 | red
                // If the image holds only (0, 0, 0) and (1, 0, 0), byte 0 is 3, the first clear
                // bit is 2, and the result is 2, that is red 2.
                return static_cast<int32_t>((index & 255u) + ((index >> 8) & 255u) * 256u +
                                            (index >> 16) * 65536u);
            }
    }
    return 256;
}

int32_t colour_tolerance(int32_t f) {
    // For example, f = 1000 gives 3901.5, cut to 3901.
    const double t = f * 0.00002 * 195075;
    // Host tolerances past about 550 million would not fit; they match all.
    return t >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(t);
}

void color_from_flood_mask(Engine& e, uint8_t* image, const uint8_t* flood, int32_t r, int32_t g, int32_t b,
                           int32_t a) {
    if (!image || !flood) return;
    const std::size_t n = e.doc.pixel_count();
    // The casts keep the low byte and do not clamp, so 256 would be stored as 0.
    const uint8_t v[4] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                          static_cast<uint8_t>(a)};
    // Tests for exactly 1; other non-zero marks are left alone.
    for (std::size_t i = 0; i < n; ++i)
        if (flood[i] == 1) std::memcpy(image + i * 4, v, 4);
}

void flood_fill(Engine& e, int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t f,
                const char* mode) {
    if (!on_canvas(e, x, y) || !mode) return;
    const int32_t T = colour_tolerance(f);
    const uint32_t F =
        static_cast<uint32_t>(r) + static_cast<uint32_t>(g) * 256u + static_cast<uint32_t>(b) * 65536u;
    // The same colour with 255 in the top byte, the alpha position of an RGBA32 pixel.
    const uint32_t opaque = F + 255u * 16777216u;
    SourceBufferScope scope;
    VEL_IPLAllocSrcBuffer32();
    // The code below addresses W x H pixels of four bytes, so a missing buffer or one of another
    // size ends the call.
    if (!e.ipl.IPLSrcBuffer32 || e.ipl.IPLSrcBuffer32.size() != e.doc.pixel_count() * 4) return;
    uint8_t* S = e.ipl.IPLSrcBuffer32.data();
    const int32_t w = e.doc.W, h = e.doc.H;
    const PixelPoint point{x, y};
    // On the background slot the two plain erase modes take the paint branches instead.
    const bool background = e.layers.current_index == kBackgroundSlot;

    if (std::strcmp(mode, "Paint Non-connected") == 0 ||
        (background && std::strcmp(mode, "Erase Non-connected") == 0)) {
        if (imaging::color_replace(S, w, h, 4, w * 4, colour_under(x, y), F, T, 0)) store_rgba32_masked(e, S);
    } else if (std::strcmp(mode, "Erase Non-connected") == 0) {
        // The key has to be chosen before the replacement: because no pixel has it yet, every
        // pixel that carries it afterwards belongs to the selection.
        const int32_t k = key_colour(S, e.doc.pixel_count());
        if (imaging::color_replace(S, w, h, 4, w * 4, colour_under(x, y), static_cast<uint32_t>(k), T, 0)) {
            int32_t kr = 0, kg = 0, kb = 0;
            key_bytes(k, kr, kg, kb);
            VEL_SetAlphaFromRGBAImageColor(S, kr, kg, kb);
            store_rgba32_masked(e, S);
        }
    } else if (std::strcmp(mode, "Paint Connected") == 0 ||
               (background && std::strcmp(mode, "Erase Connected") == 0)) {
        // Painting goes through the key as well. The fill marks the connected region within T,
        // then an exact match with tolerance 0 turns only the marked pixels into the final colour.
        const int32_t k = key_colour(S, e.doc.pixel_count());
        if (imaging::flood_fill(S, w, h, 4, w * 4, point, static_cast<uint32_t>(k), 1, T) &&
            imaging::color_replace(S, w, h, 4, w * 4, static_cast<uint32_t>(k), opaque, 0, 2))
            store_rgba32_masked(e, S);
    } else if (std::strcmp(mode, "Erase Connected") == 0) {
        const int32_t k = key_colour(S, e.doc.pixel_count());
        // Marks the connected region only; the alpha step then finds it by the key, as in the
        // non-connected erase.
        if (imaging::flood_fill(S, w, h, 4, w * 4, point, static_cast<uint32_t>(k), 1, T)) {
            int32_t kr = 0, kg = 0, kb = 0;
            key_bytes(k, kr, kg, kb);
            VEL_SetAlphaFromRGBAImageColor(S, kr, kg, kb);
            store_rgba32_masked(e, S);
        }
    } else if (std::strcmp(mode, "Paint Alpha Connected") == 0) {
        if (!above_background(e)) return;
        HeapBuffer<uint8_t> flood;
        if (!alpha_flood_mask(e, x, y, T, flood)) return;
        VEL_ColorRGBA32FromFloodMask(S, flood.data(), r, g, b, 255);
        store_rgba32_masked(e, S);
    } else if (std::strcmp(mode, "Paint Alpha Non-Connected") == 0) {
        // This range uses f / 500 on integers and not T, so f = 1000 gives 2. The shift drops the
        // low eight bits of the alpha that was read.
        VEL_ReplaceFromRGBAImageAlphaRange(S, VEL_GetAlpha64(x, y) >> 8, f / 500, r, g, b, 255);
        store_rgba32_masked(e, S);
    }
}

void mask_wand(Engine& e, int32_t x, int32_t y, int32_t f, int32_t strength, const char* mode) {
    if (!on_canvas(e, x, y) || !mode) return;
    const int32_t T = colour_tolerance(f);
    const int32_t q = f / 500;
    // Strength 100 gives 255.9, cut to 255, the full mask value.
    const auto a = static_cast<int32_t>(strength * 2.559);
    SourceBufferScope scope;
    VEL_IPLAllocSrcBuffer32();
    if (!e.ipl.IPLSrcBuffer32 || e.ipl.IPLSrcBuffer32.size() != e.doc.pixel_count() * 4) return;
    uint8_t* S = e.ipl.IPLSrcBuffer32.data();
    const int32_t w = e.doc.W, h = e.doc.H;
    const uint32_t under = colour_under(x, y);
    const auto ur = static_cast<int32_t>(under & 255u), ug = static_cast<int32_t>((under >> 8) & 255u),
               ub = static_cast<int32_t>((under >> 16) & 255u);

    if (std::strcmp(mode, "Non-connected") == 0) {
        const int32_t k = key_colour(S, e.doc.pixel_count());
        // S serves as working space here: the recoloured pixels are read to build the mask and are
        // not stored, so the layer keeps its colours.
        if (imaging::color_replace(S, w, h, 4, w * 4, under, static_cast<uint32_t>(k), T, 0)) {
            int32_t kr = 0, kg = 0, kb = 0;
            key_bytes(k, kr, kg, kb);
            VEL_CreateMaskFromRGBAImageColor(S, kr, kg, kb, a);
        }
    } else if (std::strcmp(mode, "Color Range") == 0) {
        // The three range modes compare against the clicked colour itself, so they need no key and
        // leave S to the mask call.
        VEL_CreateMaskFromRGBAImageColorRange(S, ur, ug, ub, q, a);
    } else if (std::strcmp(mode, "Luminance Range") == 0) {
        VEL_CreateMaskFromRGBAImageLuminanceRange(S, ur, ug, ub, q, a);
    } else if (std::strcmp(mode, "Hue Range") == 0) {
        VEL_CreateMaskFromRGBAImageHueRange(S, ur, ug, ub, q, a);
    } else if (std::strcmp(mode, "Connected") == 0) {
        const int32_t k = key_colour(S, e.doc.pixel_count());
        if (imaging::flood_fill(S, w, h, 4, w * 4, PixelPoint{x, y}, static_cast<uint32_t>(k), 1, T)) {
            int32_t kr = 0, kg = 0, kb = 0;
            key_bytes(k, kr, kg, kb);
            VEL_CreateMaskFromRGBAImageColor(S, kr, kg, kb, a);
        }
    } else if (std::strcmp(mode, "Alpha Connected") == 0) {
        if (!above_background(e)) return;
        HeapBuffer<uint8_t> flood;
        // The flood mask already marks the region, so S is not consulted.
        if (alpha_flood_mask(e, x, y, T, flood)) VEL_CreateMaskFromFloodMask(flood.data(), a);
    } else if (std::strcmp(mode, "Alpha Non-connected") == 0) {
        VEL_CreateMaskFromRGBAImageAlphaRange(S, VEL_GetAlpha64(x, y) >> 8, q, a);
    }
}

}  // namespace vel
