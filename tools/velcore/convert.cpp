// velcore convert IN OUT [--dpi N]: reads any image file into the import
// buffer and writes it by OUT's extension. Formats with alpha (".png", ".tga",
// ".tif") get RGBA; the others RGB. Without --dpi the input's resolution is
// kept.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "velcore.h"

namespace {

std::string extension_of(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const char* dot = std::strrchr(path, '.');
    if (!dot || (slash && dot < slash)) return {};
    return dot;
}

bool has_alpha_writer(std::string ext) {
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == ".png" || ext == ".tga" || ext == ".tif";
}

}  // namespace

int cmd_convert(int argc, char** argv) {
    const char* in = nullptr;
    const char* out = nullptr;
    int32_t dpi = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dpi") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            if (!end || *end || v <= 0 || v > 100000) {
                std::fprintf(stderr, "velcore convert: bad --dpi value '%s'\n", argv[i]);
                return 2;
            }
            dpi = static_cast<int32_t>(v);
        } else if (!in) {
            in = argv[i];
        } else if (!out) {
            out = argv[i];
        } else {
            in = nullptr;
            break;
        }
    }
    if (!in || !out) {
        std::fprintf(stderr, "usage: velcore convert IN OUT [--dpi N]\n");
        return 2;
    }
    if (!VEL_ReadFromFile(in)) {
        std::fprintf(stderr, "velcore convert: cannot read '%s'\n", in);
        return 1;
    }
    if (dpi < 0) dpi = VEL_GetDPIFromFile(in);
    const int32_t w = VEL_GetNewRGBAWidth(), h = VEL_GetNewRGBAHeight();
    const std::string ext = extension_of(out);
    int32_t ok = 0;
    if (has_alpha_writer(ext)) {
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        VEL_GetNewRGBA32(rgba.data());
        ok = VEL_WriteToFileRGBA32(rgba.data(), w, h, out, ext.c_str(), dpi);
    }
    if (!ok) {
        std::vector<uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
        VEL_GetNewRGBA24(rgb.data());
        ok = VEL_WriteToFileRGB24(rgb.data(), w, h, out, ext.c_str(), dpi);
    }
    VEL_DeleteNewRGBA();
    if (!ok) {
        std::fprintf(stderr, "velcore convert: cannot write '%s' (extension '%s')\n", out, ext.c_str());
        return 1;
    }
    std::printf("%s -> %s: %d x %d, %d dpi\n", in, out, w, h, dpi);
    return 0;
}
