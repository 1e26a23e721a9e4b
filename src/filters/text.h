// Text on the source processing buffer, and the font it is drawn in.
#pragma once

#include <cstdint>

#include "platform/text/logfont.h"

namespace vel {

struct Engine;

// The font record persists from one choice to the next; all zeros (the
// shipped face at the default size) until the host chooses one.
struct TextState {
    text::LogFont font;
};

int32_t choose_font(Engine& e);
// The message recorded for a font dialog error code.
const char* font_error_message(uint32_t code);

int32_t draw_text(Engine& e, int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, const char* text,
                  int32_t flag);

}  // namespace vel
