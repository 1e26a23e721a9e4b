// Formats whose readers are still to come.
#include "platform/imaging/codec_io.h"

namespace vel::imaging::detail {

// Refuses its input without looking at it, as do the other functions here: the Raster or ImageInfo
// passed in is left untouched, and the result alone does not tell an unsupported format from a
// damaged file.
bool decode_tiff(const uint8_t*, std::size_t, Raster&) {
    return false;
}
bool decode_gif(const uint8_t*, std::size_t, Raster&) {
    return false;
}
bool decode_pcx(const uint8_t*, std::size_t, Raster&) {
    return false;
}
bool decode_psd(const uint8_t*, std::size_t, Raster&) {
    return false;
}
bool decode_tga(const uint8_t*, std::size_t, Raster&) {
    return false;
}
bool looks_like_tga(const uint8_t*, std::size_t) {
    return false;
}
bool info_tiff(const uint8_t*, std::size_t, ImageInfo&) {
    return false;
}
bool info_psd(const uint8_t*, std::size_t, ImageInfo&) {
    return false;
}

}  // namespace vel::imaging::detail
