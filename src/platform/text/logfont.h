// The font record hosts fill and pass: 60 bytes in the Windows LOGFONT
// layout, face name in the host's 8-bit code page.
#pragma once

#include <cstdint>

namespace vel::text {

inline constexpr int32_t kFaceNameCapacity = 32;

struct LogFont {
    int32_t height = 0;  // < 0: character height in pixels; > 0: cell height; 0: the default
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 0;  // 400 normal, 700 bold
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strike_out = 0;
    uint8_t char_set = 0;
    uint8_t out_precision = 0;
    uint8_t clip_precision = 0;
    uint8_t quality = 0;
    uint8_t pitch_and_family = 0;
    char face_name[kFaceNameCapacity] = {};
};
static_assert(sizeof(LogFont) == 60, "the host's record is 60 bytes");

// The face and size a host gets when no font has been chosen: the shipped
// sans face at 16 pixels, normal weight.
inline constexpr const char* kDefaultFace = "DejaVu Sans";
inline constexpr int32_t kDefaultPixelHeight = 16;
void set_default_font(LogFont& font);

}  // namespace vel::text
