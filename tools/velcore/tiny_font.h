// A 5 x 8 bitmap font for the host's labels (printable ASCII).
#pragma once

#include <cstdint>

// Five columns per character, bit 0 the top row; null outside ' '..'~'.
const uint8_t* glyph_columns(char c);
