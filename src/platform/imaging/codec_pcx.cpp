// PCX: 1-, 2-, 4- and 8-bit palettes (planar or packed), 24-bit and 32-bit
// planes, run-length or raw. Writes 24-bit run-length planes.
#include <array>

#include "platform/imaging/codec_io.h"

namespace vel::imaging {
namespace detail {

// Reads and checks the header, builds a palette, then expands one scan line at a time into a
// buffer and converts it to four bytes per pixel. The picture is allocated only after the header
// has passed its checks, and out is emptied first so a refused file leaves no earlier picture
// behind.
bool decode_pcx(const uint8_t* data, std::size_t size, Raster& out) {
    out.release();
    ByteReader r(data, size);
    if (r.u8() != 0x0A) return false;
    r.u8();  // version
    const uint8_t encoding = r.u8();
    const uint32_t bits = r.u8();
    const int32_t x0 = r.le16(), y0 = r.le16(), x1 = r.le16(), y1 = r.le16();
    r.skip(4);  // resolution
    uint8_t ega[48];
    r.bytes(ega, sizeof ega);
    r.u8();
    const uint32_t planes = r.u8();
    const uint32_t line_bytes = r.le16();
    if (!r.ok() || encoding > 1 || x1 < x0 || y1 < y0) return false;
    const int32_t w = x1 - x0 + 1, h = y1 - y0 + 1;
    if (!acceptable_size(w, h)) return false;
    const bool truecolour = bits == 8 && (planes == 3 || planes == 4);
    const bool indexed = (planes == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8)) ||
                         (bits == 1 && (planes == 2 || planes == 3 || planes == 4));
    if (!truecolour && !indexed) return false;
    // A plane line may be padded but must cover the full width: 10 pixels at 1 bit refuse 1 line
    // byte and accept 2. The pixel loop indexes the line buffer by x and relies on this.
    if (uint64_t{line_bytes} * 8 < uint64_t{static_cast<uint32_t>(w)} * bits || line_bytes == 0) return false;

    std::array<uint32_t, 256> palette{};
    // The marker is looked for only when header, marker and 768 palette bytes all fit, so size -
    // 769 cannot wrap around or land inside the header.
    if (bits == 8 && planes == 1) {
        // The 256-colour palette follows the pixels, marked by 0x0C; without
        // it the picture is grey.
        if (size >= 128 + 769 && data[size - 769] == 0x0C) {
            const uint8_t* p = data + size - 768;
            // Red goes in the low byte, so the bytes 255, 128, 0 become 0x0080FF; the pixel loop
            // takes them apart in the same order.
            for (int i = 0; i < 256; ++i) palette[i] = p[3 * i] | (p[3 * i + 1] << 8) | (p[3 * i + 2] << 16);
        } else {
            for (uint32_t i = 0; i < 256; ++i) palette[i] = i | (i << 8) | (i << 16);
        }
    } else if (bits == 1 && planes == 1) {
        palette[0] = 0;
        palette[1] = 0xFFFFFF;
    } else {
        for (int i = 0; i < 16; ++i) palette[i] = ega[3 * i] | (ega[3 * i + 1] << 8) | (ega[3 * i + 2] << 16);
    }

    if (!r.seek(128)) return false;
    const std::size_t scan = static_cast<std::size_t>(line_bytes) * planes;
    HeapVector<uint8_t> line(scan);
    if (!out.allocate(w, h, 4)) return false;
    // Runs may carry over from one scan line to the next, so the stream is
    // decoded as one and cut into lines.
    uint32_t run = 0;
    uint8_t run_value = 0;
    for (int32_t y = 0; y < h; ++y) {
        for (std::size_t i = 0; i < scan; ++i) {
            if (encoding == 0) {
                line[i] = r.u8();
                continue;
            }
            if (run == 0) {
                // Two set top bits mark a count in the low six: 0xC5 0x20 stands for five bytes of
                // 0x20. A byte below 0xC0 stands for itself.
                const uint8_t c = r.u8();
                if ((c & 0xC0) == 0xC0) {
                    run = c & 0x3Fu;
                    run_value = r.u8();
                } else {
                    run = 1;
                    run_value = c;
                }
                if (run == 0) {  // a zero-length run holds no pixel
                    // Cancels the loop's ++i so that the next code fills the same position; at i =
                    // 0 the unsigned value wraps and returns to 0. The reader check ends a chain
                    // of empty runs once the data is used up.
                    --i;
                    if (!r.ok()) break;
                    continue;
                }
            }
            line[i] = run_value;
            --run;
        }
        if (!r.ok()) {
            out.release();
            return false;
        }
        uint8_t* p = out.row(y);
        for (int32_t x = 0; x < w; ++x, p += 4) {
            if (truecolour) {
                // The buffer holds a whole plane line after another, padding included, so the
                // samples of one pixel lie line_bytes apart.
                p[0] = line[static_cast<std::size_t>(x)];
                p[1] = line[line_bytes + static_cast<std::size_t>(x)];
                p[2] = line[2 * static_cast<std::size_t>(line_bytes) + static_cast<std::size_t>(x)];
                p[3] = planes == 4
                           ? line[3 * static_cast<std::size_t>(line_bytes) + static_cast<std::size_t>(x)]
                           : 255;
                continue;
            }
            uint32_t index = 0;
            if (planes == 1) {
                const uint32_t per_byte = 8 / bits;
                const uint8_t b = line[static_cast<std::size_t>(x) / per_byte];
                // The leftmost pixel sits in the highest bits. With 2 bits and x = 5, per_byte is
                // 4, byte 1 is read and the shift is 8 - 2 * 2 = 4.
                const uint32_t shift = 8 - bits * (1 + static_cast<uint32_t>(x) % per_byte);
                index = (b >> shift) & ((1u << bits) - 1);
            } else {
                // Plane 0 gives the lowest index bit. For x = 10, bit 5 of byte 1 is taken from
                // each plane; bits 1, 0, 1 make index 5.
                for (uint32_t pl = 0; pl < planes; ++pl)
                    index |= ((line[pl * line_bytes + static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1u)
                             << pl;
            }
            const uint32_t c = palette[index & 0xFF];
            p[0] = static_cast<uint8_t>(c);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c >> 16);
            p[3] = 255;
        }
    }
    return true;
}

}  // namespace detail

namespace {

// One plane line in PCX run-length form: runs of up to 63, and single bytes
// of 0xC0 or more as runs of one.
void encode_line(const uint8_t* s, std::size_t n, HeapVector<uint8_t>& out) {
    // The count has six bits, so 70 equal bytes of 0x20 are split into 0xFF 0x20 and 0xC7 0x20.
    std::size_t i = 0;
    while (i < n) {
        std::size_t j = i + 1;
        while (j < n && j - i < 63 && s[j] == s[i]) ++j;
        const std::size_t count = j - i;
        // A lone 0xC8 would read back as a count, so it goes out as 0xC1 0xC8; a lone 0x41 stays
        // one byte.
        if (count > 1 || s[i] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | count));
        out.push_back(s[i]);
        i = j;
    }
}

}  // namespace

// Writes the header, then every row as three plane lines packed one by one, so no run crosses from
// one plane line into the next.
bool write_pcx(const char* path, const uint8_t* rgb, int32_t width, int32_t height, int32_t stride) {
    if (!path || !detail::valid_source(rgb, width, height, stride, 3) || width > 65535 || height > 65535)
        return false;
    const uint32_t line_bytes = static_cast<uint32_t>(width + (width & 1));  // even, as readers expect
    uint8_t hdr[128] = {};
    hdr[0] = 0x0A;
    hdr[1] = 5;
    hdr[2] = 1;
    hdr[3] = 8;
    // The corner is inclusive: a width of 640 is stored as 639. The zeroed header leaves the
    // opposite corner at 0, 0.
    detail::store_le16(hdr + 8, static_cast<uint32_t>(width - 1));
    detail::store_le16(hdr + 10, static_cast<uint32_t>(height - 1));
    detail::store_le16(hdr + 12, 72);
    detail::store_le16(hdr + 14, 72);
    hdr[65] = 3;
    detail::store_le16(hdr + 66, line_bytes);
    detail::store_le16(hdr + 68, 1);
    detail::OutFile f(path);
    if (!f || !f.write(hdr, sizeof hdr)) return false;
    // For an odd width the last byte is padding. The copy loop writes only width bytes, so it
    // stays 0.
    HeapVector<uint8_t> plane(line_bytes, 0);
    HeapVector<uint8_t> packed;
    packed.reserve(line_bytes * 2);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        packed.clear();
        for (int c = 0; c < 3; ++c) {
            for (int32_t x = 0; x < width; ++x) plane[static_cast<std::size_t>(x)] = s[3 * x + c];
            encode_line(plane.data(), plane.size(), packed);
        }
        if (!f.write(packed.data(), packed.size())) return false;
    }
    return f.close();
}

}  // namespace vel::imaging
