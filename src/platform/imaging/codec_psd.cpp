// PSD: the flattened picture of a file (grey, duotone, indexed, RGB or CMYK;
// 8 or 16 bits; raw or PackBits), with an extra channel as alpha, and the
// resolution resource. Writes flat 24-bit RGB with PackBits rows.
#include <array>

#include "platform/imaging/codec_io.h"

namespace vel::imaging {
namespace detail {
namespace {

// Sizes and section offsets gathered by parse. The offsets count from the start of the file data,
// so they are meaningful only together with the same buffer.
struct PsdHeader {
    uint32_t channels = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t depth = 0;
    uint32_t mode = 0;
    std::size_t mode_data = 0;  // offset and length of the colour mode data
    uint32_t mode_length = 0;
    std::size_t resources = 0;
    uint32_t resources_length = 0;
    std::size_t image_data = 0;
};

// Walks the sections in file order, noting where each starts and skipping its contents. Each
// length must be read before the next section can be found: the fixed header is 26 bytes, so the
// mode data starts at 30, and 768 bytes of it put the resources at 802.
bool parse(ByteReader& r, PsdHeader& h) {
    if (r.be32() != 0x38425053u || r.be16() != 1) return false;  // "8BPS", version 1
    r.skip(6);
    h.channels = r.be16();
    h.height = r.be32();
    h.width = r.be32();
    h.depth = r.be16();
    h.mode = r.be16();
    h.mode_length = r.be32();
    h.mode_data = r.pos();
    r.skip(h.mode_length);
    h.resources_length = r.be32();
    h.resources = r.pos();
    r.skip(h.resources_length);
    const uint32_t layers = r.be32();
    r.skip(layers);
    h.image_data = r.pos();
    return r.ok() && h.channels >= 1 && h.channels <= 56;
}

// The resolution resource (0x03ED): fixed-point 16.16 values with their
// units (1 per inch, 2 per centimetre).
bool find_resolution(const uint8_t* data, const PsdHeader& h, Resolution& res) {
    // Needs a header that parse accepted, since the offset and length are used here as they are.
    ByteReader r(data + h.resources, h.resources_length);
    // The smallest resource takes 12 bytes: signature 4, id 2, empty name with padding 2, length
    // 4.
    while (r.remaining() >= 12) {
        if (r.be32() != 0x3842494Du) return false;  // "8BIM"
        const uint32_t id = r.be16();
        const uint32_t name = r.u8();
        // The length byte counts towards the padding: an empty name skips 1 more byte, a name of 3
        // skips 3 and a name of 4 skips 5.
        r.skip(name + ((name + 1) & 1));  // Pascal string padded to even
        const uint32_t length = r.be32();
        if (!r.ok() || length > r.remaining()) return false;
        if (id == 0x03ED && length >= 16) {
            ByteReader d(r.here(), length);
            const uint32_t hres = d.be32();
            const uint32_t hunit = d.be16();
            d.skip(2);
            const uint32_t vres = d.be32();
            // The shift drops the fraction, so 0x00480000 gives 72. The horizontal unit is used
            // for both values, with inch mapped to 2, centimetre to 3 and anything else to 0.
            res = Resolution{hres >> 16, vres >> 16, hunit == 1 ? 2 : hunit == 2 ? 3 : 0};
            return true;
        }
        // Resource data is padded to even as well: a length of 5 skips 6 bytes.
        r.skip(length + (length & 1));
    }
    return false;
}

// PackBits into `out` (exactly `n` bytes); false when the run data is short
// or overlong.
bool unpack_bits(ByteReader& r, uint8_t* out, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        // The signed code picks the packet: 0 to 127 copies code + 1 bytes, -1 to -127 repeats the
        // next byte 1 - code times, and -128 does nothing. So 0xFE, or -2, gives three copies.
        // Both lengths are checked against the space left before writing.
        const int8_t c = static_cast<int8_t>(r.u8());
        if (!r.ok()) return false;
        if (c >= 0) {
            const std::size_t k = static_cast<std::size_t>(c) + 1;
            if (k > n - i || !r.bytes(out + i, k)) return false;
            i += k;
        } else if (c != -128) {
            const std::size_t k = static_cast<std::size_t>(1 - c);
            const uint8_t v = r.u8();
            if (!r.ok() || k > n - i) return false;
            std::memset(out + i, v, k);
            i += k;
        }
    }
    return true;
}

void pack_bits(const uint8_t* s, std::size_t n, HeapVector<uint8_t>& out) {
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = 1;
        while (i + run < n && run < 128 && s[i + run] == s[i]) ++run;
        if (run >= 2) {
            // The inverse of 1 - code in unpack_bits: a run of 3 is written as 254, read back as
            // -2, and the longest run of 128 as 129, or -127.
            out.push_back(static_cast<uint8_t>(257 - run));
            out.push_back(s[i]);
            i += run;
            continue;
        }
        // The byte at i is already known to differ from its successor. The literal grows until a
        // pair of equal bytes begins, which is left for a run: b c d d gives the literal b c, then
        // a run of two d.
        std::size_t lit = 1;
        while (i + lit < n && lit < 128 && !(i + lit + 1 < n && s[i + lit] == s[i + lit + 1])) ++lit;
        out.push_back(static_cast<uint8_t>(lit - 1));
        out.insert(out.end(), s + i, s + i + lit);
        i += lit;
    }
}

}  // namespace

// Collects the channels in use as whole planes in memory, from raw or PackBits data, then merges
// them into RGBA pixels. Further channels are passed over.
bool decode_psd(const uint8_t* data, std::size_t size, Raster& out) {
    out.release();
    ByteReader r(data, size);
    PsdHeader h;
    if (!parse(r, h) || (h.depth != 8 && h.depth != 16)) return false;
    uint32_t colour_channels = 0;
    switch (h.mode) {
        case 1:  // grey
        case 2:  // indexed
        case 8:
            colour_channels = 1;
            break;  // duotone: its grey data
        case 3:
            colour_channels = 3;
            break;
        case 4:
            colour_channels = 4;
            break;
        default:
            return false;
    }
    if (h.channels < colour_channels) return false;
    if (!acceptable_size(h.width, h.height)) return false;
    std::array<uint32_t, 256> palette{};
    if (h.mode == 2) {
        if (h.mode_length < 768) return false;
        const uint8_t* p = data + h.mode_data;
        // The palette is stored as 256 reds, then 256 greens, then 256 blues, so entry 1 comes
        // from bytes 1, 257 and 513.
        for (int i = 0; i < 256; ++i) palette[i] = p[i] | (p[256 + i] << 8) | (p[512 + i] << 16);
    }
    // The first channel after the colours serves as alpha, except in indexed pictures, which stay
    // opaque.
    const bool has_alpha = h.channels > colour_channels && h.mode != 2;
    const uint32_t used = colour_channels + (has_alpha ? 1 : 0);
    const std::size_t sample = h.depth / 8;
    const std::size_t row_bytes = static_cast<std::size_t>(h.width) * sample;
    const std::size_t plane_bytes = row_bytes * h.height;

    if (!r.seek(h.image_data)) return false;
    const uint32_t compression = r.be16();
    if (!r.ok() || compression > 1) return false;
    // Planes are stored one after another; only the channels in use are kept.
    // The stored data must be able to hold the planes before they are taken:
    // PackBits needs at least 2 bytes for every 128.
    HeapVector<uint8_t> planes;
    if (compression == 0) {
        // All channels must be present, though only the leading ones are copied.
        if (uint64_t{plane_bytes} * h.channels > r.remaining()) return false;
        planes.resize(plane_bytes * used);
        r.bytes(planes.data(), planes.size());
    } else {
        const std::size_t rows = static_cast<std::size_t>(h.height) * h.channels;
        if (uint64_t{rows} * 2 > r.remaining()) return false;
        // The table holds a count for every row of every channel, used or not. It gets its own
        // reader so that r can move on to the packed rows behind it.
        ByteReader counts(r.here(), rows * 2);
        r.skip(rows * 2);
        uint64_t stored = 0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(h.height) * used; ++i) stored += counts.be16();
        // A packet of 2 bytes yields at most 128, so a row of 300 bytes needs 3 packets, or 6
        // bytes. This bounds the memory a small file can ask for.
        const uint64_t least = uint64_t{h.height} * used * ((row_bytes + 127) / 128) * 2;
        if (stored > r.remaining() || stored < least) return false;
        counts.seek(0);
        planes.resize(plane_bytes * used);
        for (uint32_t c = 0; c < used; ++c)
            for (uint32_t y = 0; y < h.height; ++y) {
                const uint32_t length = counts.be16();
                if (length > r.remaining()) return false;
                // A row is unpacked from its own bytes only, so it cannot read into the next. r
                // then advances by the stored count, however many bytes the row really used.
                ByteReader line(r.here(), length);
                if (!unpack_bits(line, planes.data() + c * plane_bytes + y * row_bytes, row_bytes))
                    return false;
                r.skip(length);
            }
    }
    if (!out.allocate(static_cast<int32_t>(h.width), static_cast<int32_t>(h.height), 4)) return false;
    // Samples of 16 bits are big-endian, so the first byte is the high one: 0xABCD gives 0xAB.
    auto at = [&](uint32_t c, std::size_t i) { return planes[c * plane_bytes + i * sample]; };  // high byte
    for (uint32_t y = 0; y < h.height; ++y) {
        uint8_t* p = out.row(static_cast<int32_t>(y));
        for (uint32_t x = 0; x < h.width; ++x, p += 4) {
            const std::size_t i = static_cast<std::size_t>(y) * h.width + x;
            if (h.mode == 3) {
                p[0] = at(0, i);
                p[1] = at(1, i);
                p[2] = at(2, i);
            } else if (h.mode == 4) {
                // Stored as 255 - ink.
                const uint32_t k = at(3, i);
                // Both factors are inverted ink, so 255 means none. A stored 200 with black at 128
                // gives 200 * 128 / 255 = 100.
                p[0] = static_cast<uint8_t>(at(0, i) * k / 255);
                p[1] = static_cast<uint8_t>(at(1, i) * k / 255);
                p[2] = static_cast<uint8_t>(at(2, i) * k / 255);
            } else if (h.mode == 2) {
                const uint32_t c = palette[at(0, i)];
                p[0] = static_cast<uint8_t>(c);
                p[1] = static_cast<uint8_t>(c >> 8);
                p[2] = static_cast<uint8_t>(c >> 16);
            } else {
                p[0] = p[1] = p[2] = at(0, i);
            }
            p[3] = has_alpha ? at(colour_channels, i) : 255;
        }
    }
    return true;
}

// Reads the header without checking depth or mode, so a size is reported for kinds of picture that
// decode_psd refuses. The resolution is optional, and its absence does not fail the call.
bool info_psd(const uint8_t* data, std::size_t size, ImageInfo& out) {
    ByteReader r(data, size);
    PsdHeader h;
    if (!parse(r, h)) return false;
    out.width = static_cast<int32_t>(h.width);
    out.height = static_cast<int32_t>(h.height);
    find_resolution(data, h, out.resolution);
    return true;
}

}  // namespace detail

// Packs the whole picture in memory before opening the file, because the table of row lengths
// comes ahead of the rows. The order is all red rows, then green, then blue.
bool write_psd(const char* path, const uint8_t* rgb, int32_t width, int32_t height, int32_t stride) {
    if (!path || !detail::valid_source(rgb, width, height, stride, 3) || width > 30000 || height > 30000)
        return false;
    HeapVector<uint16_t> counts;
    HeapVector<uint8_t> packed;
    HeapVector<uint8_t> plane(static_cast<std::size_t>(width));
    counts.reserve(static_cast<std::size_t>(height) * 3);
    for (int c = 0; c < 3; ++c)
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* s = rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
            for (int32_t x = 0; x < width; ++x) plane[static_cast<std::size_t>(x)] = s[3 * x + c];
            const std::size_t before = packed.size();
            detail::pack_bits(plane.data(), plane.size(), packed);
            // Fits 16 bits: pack_bits emits at most 2 bytes per input byte, so a row of 30000
            // stays within 60000.
            counts.push_back(static_cast<uint16_t>(packed.size() - before));
        }
    detail::OutFile f(path);
    if (!f) return false;
    const uint8_t zeros[6] = {};
    f.write("8BPS", 4);
    f.put_be16(1);
    f.write(zeros, 6);
    f.put_be16(3);
    f.put_be32(static_cast<uint32_t>(height));
    f.put_be32(static_cast<uint32_t>(width));
    f.put_be16(8);
    f.put_be16(3);
    // The three variable sections are written as bare zero lengths, which parse skips over.
    f.put_be32(0);  // colour mode data
    f.put_be32(0);  // image resources
    f.put_be32(0);  // layers and masks
    f.put_be16(1);  // PackBits
    for (uint16_t n : counts) f.put_be16(n);
    f.write(packed.data(), packed.size());
    return f.close();
}

}  // namespace vel::imaging
