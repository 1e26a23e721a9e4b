// FreeType rendering of the engine's text.
#include "platform/text/text_render.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/heap.h"
#include "platform/fonts.h"
#include "platform/imaging/kernel_checks.h"
#include "platform/text/fallback_font.h"

namespace vel::text {

namespace {

// FreeType allocates from the engine's heap like everything else.
void* ft_alloc(FT_Memory, long size) {
    return size > 0 ? heap_alloc(static_cast<std::size_t>(size)) : nullptr;
}
void ft_free(FT_Memory, void* block) {
    if (block) heap_free(block);
}
// Allocates, copies the smaller of the two sizes, then frees. When the allocation fails the old
// block is left untouched, so FreeType can still use and free it.
void* ft_realloc(FT_Memory, long cur_size, long new_size, void* block) {
    void* fresh = new_size > 0 ? heap_alloc(static_cast<std::size_t>(new_size)) : nullptr;
    if (!fresh) return nullptr;
    if (block) {
        std::memcpy(fresh, block, static_cast<std::size_t>(std::min(cur_size, new_size)));
        heap_free(block);
    }
    return fresh;
}
FT_MemoryRec_ g_memory{nullptr, ft_alloc, ft_free, ft_realloc};

// Skipping embedded bitmaps keeps glyphs as outlines, which the synthetic bold and slant need.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

}  // namespace

void set_default_font(LogFont& font) {
    font = LogFont{};
    font.height = -kDefaultPixelHeight;
    font.weight = 400;
    std::strncpy(font.face_name, kDefaultFace, kFaceNameCapacity - 1);
}

// Bytes outside the table equal their code points: 0xE9 gives U+00E9. Inside it, 0x80 gives
// 0x20AC, while the unused 0x81 returns itself.
uint32_t code_point(uint8_t c) {
    // 0x80..0x9F of the Western code page; 0 marks the five unused bytes.
    static constexpr uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                           0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (c >= 0x80 && c < 0xA0) return kHigh[c - 0x80] ? kHigh[c - 0x80] : c;
    return c;
}

// face_ is set only once the charmap and size have succeeded, so an early return leaves ok() false
// and the destructor still frees whatever was stored by then.
Font::Font(const LogFont& record) {
    FT_Library lib = nullptr;
    if (FT_New_Library(&g_memory, &lib) != 0) return;
    FT_Add_Default_Modules(lib);
    library_ = lib;

    LogFont wanted = record;
    // A host may fill all 32 bytes of the name, so the copy is terminated here.
    wanted.face_name[kFaceNameCapacity - 1] = 0;
    HeapBuffer<uint8_t> file;
    int32_t index = 0;
    FT_Face face = nullptr;
    if (wanted.face_name[0] && platform::font_file_for(wanted, file, index) && file.size() > 0) {
        // FreeType reads from this memory without copying it, so the buffer has to outlive the
        // face; bytes_ keeps it until the destructor.
        auto* owned = new (std::nothrow) HeapBuffer<uint8_t>(std::move(file));
        if (owned) {
            bytes_ = owned;
            if (FT_New_Memory_Face(lib, owned->data(), static_cast<FT_Long>(owned->size()), index, &face) !=
                0)
                face = nullptr;
        }
    }
    if (!face && FT_New_Memory_Face(lib, fallback_font_data(), static_cast<FT_Long>(fallback_font_size()), 0,
                                    &face) != 0)
        return;
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        FT_Done_Face(face);
        return;
    }
    FT_Error err = 0;
    if (wanted.height < 0) {
        // Widened before negating, because the lowest int32 has no positive counterpart in 32
        // bits.
        const int64_t px = std::min<int64_t>(-int64_t{wanted.height}, 4096);
        err = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
    } else {
        const int32_t px = wanted.height == 0 ? kDefaultPixelHeight : std::min(wanted.height, 4096);
        // The request is in 26.6 units, so a 24-pixel cell becomes 1536.
        FT_Size_RequestRec req{FT_SIZE_REQUEST_TYPE_CELL, 0, static_cast<FT_Long>(px) * 64, 0, 0};
        err = FT_Request_Size(face, &req);
    }
    if (err != 0) {
        FT_Done_Face(face);
        return;
    }
    face_ = face;
    bold_ = wanted.weight >= 600 && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    italic_ = wanted.italic != 0 && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
}

Font::~Font() {
    // The face goes first, since it belongs to the library and reads from bytes_.
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
    if (library_) FT_Done_Library(static_cast<FT_Library>(library_));
    delete static_cast<HeapBuffer<uint8_t>*>(bytes_);
}

bool draw_smooth_text(uint8_t* pixels, int32_t w, int32_t h, int32_t stride, const char* text,
                      const LogFont& record, int32_t mode, const TextRect& rect, uint32_t colour) {
    if ((mode != 1 && mode != 4) || !text || !imaging::detail::valid_raster(pixels, w, h, stride, 4))
        return false;
    if (!*text) return true;
    Font font(record);
    if (!font.ok()) return false;
    auto face = static_cast<FT_Face>(font.face());
    // Only the clip bounds are cut to the raster. The pen and baseline start from the uncut
    // rectangle, so a negative left or top hides part of the text without shifting it.
    const int32_t clip_l = std::max(rect.left, 0), clip_t = std::max(rect.top, 0);
    const int32_t clip_r = std::min(rect.right, w), clip_b = std::min(rect.bottom, h);
    uint8_t v[4];
    for (int32_t c = 0; c < 4; ++c) v[c] = static_cast<uint8_t>(colour >> (8 * c));

    // Metrics are 26.6: the ascender rounds up, the line height to nearest. An ascender of 950
    // (14.84 pixels) gives 15, a height of 1200 (18.75) gives 19.
    const int64_t ascender = (face->size->metrics.ascender + 63) >> 6;
    const int64_t line_height = (face->size->metrics.height + 32) >> 6;
    int64_t baseline = int64_t{rect.top} + ascender;
    int64_t pen = int64_t{rect.left} * 64;  // 26.6
    FT_UInt previous = 0;
    for (const char* p = text; *p; ++p) {
        const auto byte = static_cast<uint8_t>(*p);
        if (byte == '\r') continue;
        if (byte == '\n') {
            baseline += line_height;
            pen = int64_t{rect.left} * 64;
            previous = 0;
            continue;
        }
        const FT_UInt glyph = FT_Get_Char_Index(face, code_point(byte));
        // A previous of 0 means the line's start or a missing glyph, and neither is kerned.
        if (previous && glyph && FT_HAS_KERNING(face)) {
            FT_Vector k{};
            if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNFITTED, &k) == 0) pen += k.x;
        }
        previous = glyph;
        if (FT_Load_Glyph(face, glyph, kLoadFlags) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        // Emboldening can widen the advance, so both changes come before the advance is read and
        // the outline is rendered.
        if (font.synthetic_bold()) FT_GlyphSlot_Embolden(slot);
        if (font.synthetic_italic()) FT_GlyphSlot_Oblique(slot);
        // Only the drawing position is rounded; the pen keeps its fraction. With advances of 600
        // (9.375 pixels) the third glyph starts at 19, where rounding each advance would give 18.
        const int64_t origin = (pen + 32) >> 6;
        pen += slot->advance.x;
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) continue;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.num_grays != 256) continue;
        // bitmap_top counts upwards from the baseline while rows count downwards, hence the
        // subtraction.
        const int64_t gx = origin + slot->bitmap_left, gy = baseline - slot->bitmap_top;
        for (int64_t row = 0; row < bm.rows; ++row) {
            const int64_t y = gy + row;
            if (y < clip_t || y >= clip_b) continue;
            const uint8_t* cov = bm.buffer + row * bm.pitch;
            uint8_t* out = pixels + imaging::detail::offset(static_cast<int32_t>(y), stride);
            for (int64_t col = 0; col < bm.width; ++col) {
                const int64_t x = gx + col;
                const uint32_t c = cov[col];
                if (c == 0 || x < clip_l || x >= clip_r) continue;
                uint8_t* d = out + x * 4;
                // Adding 127 rounds to nearest: v 200 over d 100 at coverage 128 is 38427 / 255,
                // giving 150. Coverage 255 gives exactly v. The fourth channel is mixed like the
                // others.
                for (int32_t k = 0; k < 4; ++k)
                    d[k] = static_cast<uint8_t>((v[k] * c + d[k] * (255u - c) + 127u) / 255u);
            }
        }
    }
    return true;
}

}  // namespace vel::text
