// The lossless writers: any picture written as PNG, TIFF or TGA (with alpha)
// or BMP, PSD or PCX (without) reads back through the engine unchanged.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "velcore.h"

namespace {

// The directory is made on the first call and kept for the whole process, so later inputs
// overwrite one file per extension. mkdtemp replaces the X's in place, which is why the name is a
// writable array.
const std::string& scratch_dir() {
    static const std::string dir = [] {
        char name[] = "/tmp/velcore-fuzz-XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made ? made : "/tmp");
    }();
    return dir;
}

struct Format {
    const char* ext;
    bool alpha;
};
constexpr Format kFormats[] = {{".png", true}, {".tif", true}, {".tga", true},
                               {".bmp", false}, {".psd", false}, {".pcx", false}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const Format& f = kFormats[data[0] % 6];
    const int32_t w = 1 + data[1] % 40, h = 1 + data[2] % 40;
    data += 3;
    size -= 3;
    const std::size_t channels = f.alpha ? 4 : 3;
    std::vector<uint8_t> pixels(static_cast<std::size_t>(w) * h * channels);
    // The bytes left after the three header bytes repeat until the picture is full. With none
    // left, the index itself is used, wrapping after 255, so a three-byte input still gives a
    // picture.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = size ? data[i % size] : static_cast<uint8_t>(i);
    const std::string path = scratch_dir() + "/picture" + f.ext;
    const int32_t wrote = f.alpha ? VEL_WriteToFileRGBA32(pixels.data(), w, h, path.c_str(), f.ext, 0)
                                  : VEL_WriteToFileRGB24(pixels.data(), w, h, path.c_str(), f.ext, 0);
    if (wrote != 1) __builtin_trap();
    if (VEL_ReadFromFile(path.c_str()) != 1) __builtin_trap();
    // The size has to match before the copy below, because VEL_GetNewRGBA32 is given no size and
    // back holds exactly w x h pixels.
    if (VEL_GetNewRGBAWidth() != w || VEL_GetNewRGBAHeight() != h) __builtin_trap();
    std::vector<uint8_t> back(static_cast<std::size_t>(w) * h * 4);
    VEL_GetNewRGBA32(back.data());
    for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i)
        for (std::size_t c = 0; c < 4; ++c) {
            // For a format with three channels, c = 3 has no source value and must read back as
            // opaque, 255.
            const uint8_t want = c < channels ? pixels[i * channels + c] : 255;
            if (back[i * 4 + c] != want) __builtin_trap();
        }
    return 0;
}
