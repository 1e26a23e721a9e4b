// Anti-aliased text drawn with FreeType into 8-bit RGBA rasters. Glyphs are
// rendered unhinted with 256 coverage levels, so every target that runs the
// same FreeType on the same font bytes draws the same pixels.
#pragma once

#include <cstdint>

#include "platform/text/logfont.h"

namespace vel::text {

// Exclusive right and bottom, as the Windows rectangle.
struct TextRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The font a record selects, opened for rendering: the system's face when
// installed, else the shipped sans face; bold and italic are synthesised when
// the face lacks them. The pixel size: -height for a negative height, the
// cell height for a positive one, the default size for 0.
class Font {
  public:
    explicit Font(const LogFont& record);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    bool ok() const { return face_ != nullptr; }
    // The FreeType face (an FT_Face), for callers that measure.
    void* face() const { return face_; }
    bool synthetic_bold() const { return bold_; }
    bool synthetic_italic() const { return italic_; }

  private:
    void* library_ = nullptr;
    void* face_ = nullptr;
    void* bytes_ = nullptr;  // the font file, owned
    bool bold_ = false, italic_ = false;
};

// Draws `text` (8-bit characters in the Windows Western code page; '\n'
// starts a new line, '\r' is skipped) with its first line's top at
// (rect.left, rect.top), clipped to the rectangle. Each covered pixel takes
// the colour (channel i in bits 8i..8i+7, four channels) by its coverage c:
// (v * c + d * (255 - c) + 127) / 255 per channel. Mode 1 draws on straight
// pixels, mode 4 on premultiplied ones (the same mix, which is the correct
// one for premultiplied colour); other modes fail. True on success, also for
// an empty text.
bool draw_smooth_text(uint8_t* pixels, int32_t w, int32_t h, int32_t stride, const char* text,
                      const LogFont& font, int32_t mode, const TextRect& rect, uint32_t colour);

// The Unicode code point of a Western code page byte.
uint32_t code_point(uint8_t c);

}  // namespace vel::text
