// Merge-mode codes and their names.
#pragma once

#include <cstdint>

namespace vel {

enum MergeMode : int32_t {
    kNormal = 0,
    kMultiply = 1,
    kScreen = 2,
    kDarken = 3,
    kLighten = 4,
    kDifference = 5,
    kNegation = 6,
    kExclusion = 7,
    kOverlay = 8,
    kHardLight = 9,
    kSoftLight = 10,
    kDodge = 11,
    kBurn = 12,
    kReflect = 13,
    kGlow = 14,
    kAdd = 15,
    kSubtract = 16,
    kTexturize = 17,
    kTexturize2 = 18,
    kTexturize3 = 19,
    kAlphaFilter = 21,
    kAlphaBlackOutline = 22,
    kAlphaOutlineTint1 = 23,
    kAlphaOutlineTint2 = 24,
    kAlphaInvert = 25,
    kAlphaShader = 26,
    kAlphaShaderColor = 27,
    kAlphaShaderTexture2 = 28,
    kAlphaHighlightTexture2 = 29,
    kAlphaSmooth = 30,
    kAlphaSmoothLum = 31,
    kAlphaSmoothLum2 = 32,
    kAlphaSmoothLum3 = 33,
    kAlphaSmoothLum4 = 34,
    kAlphaSmoothLum5 = 35,
    kAlphaOverlayOutline = 36,
    kAlphaHighlight = 37,
    kLayerMask = 38,
    kLuminanceAlpha = 39,
    kLuminanceAlphaInvert = 40,
};

// Codes up to 20 are the blend modes; the alpha modes above rewrite the
// source's alpha before it is used, so only a blend mode can pass over a fully
// transparent source pixel untouched.
constexpr int32_t kLastBlendCode = 20;
constexpr bool skips_transparent_source(int32_t mode) {
    return mode <= kLastBlendCode;
}

struct MergeModeName {
    const char* name;
    int32_t code;
};

// All 40 named modes (code 20 has no name), in code order.
extern const MergeModeName kMergeModeNames[40];

// The code of a mode name by exact, case-sensitive match of the whole name;
// null or any other name gives Normal (0).
int32_t merge_mode_code(const char* name);

}  // namespace vel
