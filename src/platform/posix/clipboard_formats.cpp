#include "platform/posix/clipboard_formats.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "platform/imaging/dib.h"

namespace vel::platform {
namespace {

constexpr std::size_t kBmpFileHeader = 14;
constexpr uint32_t kBitFields = 3;

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t get16(const uint8_t* p) {
    return p[0] | static_cast<uint32_t>(p[1]) << 8;
}
uint32_t get32(const uint8_t* p) {
    return get16(p) | get16(p + 2) << 16;
}

// Where a bitmap's rows start (past the information header and the colour
// table or bit masks) and how many bytes they take; offset 0 when they do
// not fit in `size`.
struct Rows {
    std::size_t offset = 0, bytes = 0;
};
Rows rows_of(const uint8_t* dib, std::size_t size) {
    int32_t w = 0, h = 0;
    if (!imaging::dib_size(dib, size, w, h)) return {};
    const uint32_t header = get32(dib);
    const uint32_t bits = get16(dib + 14);
    const uint32_t compression = get32(dib + 16);
    std::size_t table = 0;
    if (bits <= 8) {
        const uint32_t used = get32(dib + 32);
        table = std::size_t{used != 0 && used <= 256 ? used : 1u << bits} * 4;
    } else if (compression == kBitFields && header == imaging::kDibHeaderBytes) {
        table = 12;
    }
    const std::size_t bytes =
        ((static_cast<std::size_t>(w) * bits + 31) / 32) * 4 * static_cast<std::size_t>(h);
    const std::size_t offset = header + table;
    if (offset > size || bytes > size - offset) return {};
    return {offset, bytes};
}

}  // namespace

// A bitmap as a BMP file: the 14-byte file header before it. The block the
// bitmap came in may be longer than the bitmap: the file ends with the last
// row.
bool dib_as_bmp(const uint8_t* dib, std::size_t size, HeapBuffer<uint8_t>& out) {
    const Rows rows = rows_of(dib, size);
    if (rows.offset == 0) return false;
    const std::size_t length = rows.offset + rows.bytes;
    if (length > UINT32_MAX - kBmpFileHeader || !out.allocate(length + kBmpFileHeader)) return false;
    uint8_t* p = out.data();
    p[0] = 'B';
    p[1] = 'M';
    put32(p + 2, static_cast<uint32_t>(length + kBmpFileHeader));
    put32(p + 6, 0);
    put32(p + 10, static_cast<uint32_t>(kBmpFileHeader + rows.offset));
    std::memcpy(p + kBmpFileHeader, dib, length);
    return true;
}

// A bitmap as a PNG with its alpha.
bool dib_as_png(const uint8_t* dib, std::size_t size, HeapBuffer<uint8_t>& out) {
    int32_t w = 0, h = 0;
    if (!imaging::dib_size(dib, size, w, h)) return false;
    HeapBuffer<uint8_t> rgba;
    if (!rgba.allocate(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)) return false;
    if (!imaging::dib_to_rgba(dib, size, imaging::kKeepDibAlpha, rgba.data())) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t bytes = 0;
    if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, rgba.data(), 0, nullptr) || bytes == 0)
        return false;
    if (!out.allocate(bytes)) return false;
    if (!png_image_write_to_memory(&image, out.data(), &bytes, 0, rgba.data(), 0, nullptr)) return false;
    png_image_free(&image);
    return true;
}

// A PNG as a 32-bit bitmap.
bool png_as_dib(const uint8_t* data, std::size_t size, HeapBuffer<uint8_t>& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    image.format = PNG_FORMAT_RGBA;
    const std::size_t dib =
        imaging::dib_bytes(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
    HeapBuffer<uint8_t> rgba;
    if (image.width > INT32_MAX || image.height > INT32_MAX || dib == 0 ||
        !rgba.allocate(PNG_IMAGE_SIZE(image))) {
        png_image_free(&image);
        return false;
    }
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return false;
    return out.allocate(dib) && imaging::rgba_to_dib(rgba.data(), static_cast<int32_t>(image.width),
                                                     static_cast<int32_t>(image.height), out.data(), dib);
}

// A BMP file as its bitmap: the headers, then the rows from where the file
// header says they are.
bool bmp_as_dib(const uint8_t* data, std::size_t size, HeapBuffer<uint8_t>& out) {
    if (size <= kBmpFileHeader || data[0] != 'B' || data[1] != 'M') return false;
    const uint8_t* dib = data + kBmpFileHeader;
    const std::size_t dib_size = size - kBmpFileHeader;
    const uint32_t start = get32(data + 10);
    if (dib_size < imaging::kDibHeaderBytes || start < kBmpFileHeader || start > size) return false;
    // The headers, then the rows moved up behind them; rows cut short are
    // refused by the bitmap reader.
    const Rows rows = rows_of(dib, dib_size);
    if (rows.offset == 0 || rows.offset > start - kBmpFileHeader) return false;
    const std::size_t length = std::min(rows.bytes, size - start);
    if (!out.allocate(rows.offset + length)) return false;
    std::memcpy(out.data(), dib, rows.offset);
    std::memcpy(out.data() + rows.offset, data + start, length);
    return true;
}

}  // namespace vel::platform
