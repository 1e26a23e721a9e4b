// Fonts on POSIX: fontconfig finds the face's file; there is no font dialog.
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "platform/fonts.h"

namespace vel::platform {

namespace {

bool read_file(const char* path, HeapBuffer<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size > 0 && std::fseek(f, 0, SEEK_SET) == 0 &&
         bytes.allocate(static_cast<std::size_t>(size)) &&
         std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    if (!ok) bytes.release();
    return ok;
}

// The configuration lives for one lookup, so nothing of fontconfig's stays
// behind between calls (text is drawn seldom; the lookup reads fontconfig's
// caches, not the font files).
struct Config {
    FcConfig* c = FcInitLoadConfigAndFonts();
    ~Config() {
        if (c) FcConfigDestroy(c);
    }
};

}  // namespace

bool font_file_for(const text::LogFont& font, HeapBuffer<uint8_t>& bytes, int32_t& face_index) {
    char face[text::kFaceNameCapacity] = {};
    std::memcpy(face, font.face_name, sizeof face - 1);
    if (!face[0]) return false;
    Config cfg;
    FcConfig* config = cfg.c;
    if (!config) return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
    FcPatternAddInteger(pattern, FC_WEIGHT, font.weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    bool ok = false;
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    // fontconfig always offers something; a face of another family means the
    // requested one is not installed.
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        strcasecmp(reinterpret_cast<const char*>(family), face) == 0 &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        ok = read_file(reinterpret_cast<const char*>(file), bytes);
        face_index = index;
    }
    FcPatternDestroy(match);
    return ok;
}

int32_t choose_font(void*, text::LogFont& font, uint32_t, uint32_t& error) {
    text::set_default_font(font);
    error = 0;
    return 1;
}

}  // namespace vel::platform
