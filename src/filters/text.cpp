// Text and the font chooser.
#include "filters/text.h"

#include "core/engine.h"
#include "core/errors.h"
#include "platform/fonts.h"
#include "platform/text/text_render.h"
#include "velcore.h"

namespace vel {

// Returns string literals, so the caller must not free them; an unlisted code, 0 included, falls
// to the last message.
const char* font_error_message(uint32_t code) {
    switch (code) {
        case 2:
            return "Font Err: CDERR_INITIALIZATION";
        case 5:
            return "Font Err: CDERR_LOADSTRFAILURE";
        case 6:
            return "Font Err: CDERR_FINDRESFAILURE";
        case 7:
            return "Font Err: CDERR_LOADRESFAILURE";
        case 8:
            return "Font Err: CDERR_LOCKRESFAILURE";
        case 9:
            return "Font Err: CDERR_MEMALLOCFAILURE";
        case 10:
            return "Font Err: CDERR_MEMLOCKFAILURE";
        case 0x2001:
            return "Font Err: CFERR_NOFONTS";
        case 0x2002:
            return "Font Err: CFERR_MAXLESSTHANMIN";
        case 0xFFFF:
            return "Font Err: CDERR_DIALOGFAILURE";
        default:
            return "Font Err: Other Error";
    }
}

int32_t choose_font(Engine& e) {
    constexpr uint32_t kScreenFontsFromRecord = 0x41, kScreenFonts = 0x1;
    uint32_t error = 0;
    const int32_t chosen = platform::choose_font(e.doc.owner, e.text.font, kScreenFontsFromRecord, error);
    // Zero without an error code means the user cancelled, which is passed on without a message or
    // a second dialog.
    if (chosen != 0 || error == 0) return chosen;
    // The record may be what the dialog refused: try once more from nothing.
    set_last_error(font_error_message(error));
    // The earlier choice is lost from here on, even if the second dialog is cancelled. The second
    // try also drops the 0x40 bit, so the dialog does not start from the record.
    e.text.font = text::LogFont{};
    return platform::choose_font(e.doc.owner, e.text.font, kScreenFonts, error);
}

int32_t draw_text(Engine& e, int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, const char* str,
                  int32_t flag) {
    // The text is drawn in the source buffer, so the host must have allocated it for the present
    // canvas size.
    if (!e.ipl.IPLSrcBuffer32 || e.ipl.IPLSrcBuffer32.size() != e.doc.pixel_count() * 4) return 0;
    // An empty text draws nothing, so nothing is stored: the store would
    // otherwise clear the colour of transparent pixels.
    if (!str || !*str) return 1;
    const uint32_t colour = static_cast<uint32_t>(r) + static_cast<uint32_t>(g) * 256u +
                            static_cast<uint32_t>(b) * 65536u + 255u * 16777216u;
    const text::TextRect rect{x, y, e.doc.W, e.doc.H};
    // Whatever the host had put in the buffer is replaced by the current layer, because the store
    // below writes back the whole canvas and not just the letters.
    update_src_buffer32(e);
    uint8_t* S = e.ipl.IPLSrcBuffer32.data();
    const int32_t w = e.doc.W, h = e.doc.H;
    // Only the low byte of the flag counts, so 256 behaves like 0.
    if (static_cast<uint8_t>(flag) != 0) {
        VEL_SetColorAlphaRGBABuf(S, w, h, 0, 0, 0);
        // The pre-filter and post-filter enclose the drawing as a pair; the alpha colour is set
        // before both.
        VEL_AdjustRGBA32PreFilter(S, w, h);
        text::draw_smooth_text(S, w, h, w * 4, str, e.text.font, 4, rect, colour);
        VEL_AdjustRGBA32PostFilter(S, w, h);
    } else {
        text::draw_smooth_text(S, w, h, w * 4, str, e.text.font, 1, rect, colour);
    }
    store_rgba32_masked(e, S);
    return 1;
}

}  // namespace vel
