// BMP: every header version, 1/4/8-bit palettes, RLE4 and RLE8, 16/24/32-bit
// with or without bit fields, top-down and bottom-up. Writes 24-bit.
#include <array>

#include "platform/imaging/codec_io.h"

namespace vel::imaging {
namespace detail {
namespace {

// Fields that a header version does not carry keep these defaults, so a 12-byte header reads as
// uncompressed, without masks or resolution.
struct BmpHeader {
    uint32_t data_offset = 0;
    uint32_t header_size = 0;
    int64_t width = 0;
    int64_t height = 0;  // positive: bottom-up
    uint32_t bpp = 0;
    uint32_t compression = 0;
    uint32_t x_ppm = 0;
    uint32_t y_ppm = 0;
    uint32_t colours_used = 0;
    uint32_t masks[4] = {0, 0, 0, 0};  // R, G, B, A
    bool has_alpha_mask = false;
    std::size_t palette_offset = 0;
    uint32_t palette_entry = 4;
};

// Reads the fields in file order and checks only the header's own form; sizes, depths and
// compression are left to the callers. The reader ends up wherever the last field was, so
// decode_bmp seeks before reading palette or pixels.
bool parse_header(ByteReader& r, BmpHeader& h) {
    if (r.u8() != 'B' || r.u8() != 'M') return false;
    // The file size and two reserved words, none of which the decoder needs.
    r.skip(8);
    h.data_offset = r.le32();
    h.header_size = r.le32();
    if (!r.ok()) return false;
    if (h.header_size == 12) {
        h.width = r.le16();
        // The short header has 16-bit sizes. The height is read as signed, so a negative one means
        // top-down here as in the larger headers.
        h.height = static_cast<int16_t>(r.le16());
        if (r.le16() != 1) return false;
        h.bpp = r.le16();
        h.palette_entry = 3;
    } else if (h.header_size >= 40 && h.header_size <= 1024) {
        h.width = static_cast<int32_t>(r.le32());
        h.height = static_cast<int32_t>(r.le32());
        if (r.le16() != 1) return false;
        h.bpp = r.le16();
        h.compression = r.le32();
        r.skip(4);  // image size
        h.x_ppm = r.le32();
        h.y_ppm = r.le32();
        h.colours_used = r.le32();
        r.skip(4);
        // After the first 40 bytes of the header the reader stands at byte 54. Masks begin there
        // in both layouts, so one set of reads serves them.
        if (h.header_size >= 52 || h.compression == 3 || h.compression == 6) {
            // Masks live in the larger headers, or right after the 40-byte one.
            h.masks[0] = r.le32();
            h.masks[1] = r.le32();
            h.masks[2] = r.le32();
            if (h.header_size >= 56 || h.compression == 6) {
                h.masks[3] = r.le32();
                h.has_alpha_mask = true;
            }
        }
    } else {
        return false;
    }
    if (!r.ok()) return false;
    // The file header takes 14 bytes. Masks that follow a 40-byte header push the palette back: it
    // starts at 54 without them, at 66 after three and at 70 after four. Larger headers already
    // count their masks in header_size.
    std::size_t after = 14 + static_cast<std::size_t>(h.header_size);
    if (h.header_size == 40 && (h.compression == 3 || h.compression == 6))
        after += h.compression == 6 ? 16 : 12;
    h.palette_offset = after;
    return true;
}

// One bit field of a pixel: `shift` is the position of its lowest bit and `max` the largest value
// it can hold once shifted down.
struct Channel {
    uint32_t mask = 0;
    uint32_t shift = 0;
    uint32_t max = 0;
    uint8_t take(uint32_t v) const {
        if (!mask) return 0;
        // Scales 0..max to 0..255, rounded. With a 5-bit field the value 16 gives (16 x 255 + 15)
        // / 31 = 132. The product is taken in 64 bits because a mask may be up to 32 bits wide.
        // Even a mask with gaps cannot exceed 255, as the masked value is never above the mask.
        return static_cast<uint8_t>((uint64_t{(v & mask) >> shift} * 255u + max / 2) / max);
    }
};

Channel channel_of(uint32_t mask) {
    Channel c;
    // A zero mask has no set bit, so the search below would never find its end. The empty channel
    // it gets instead reads as 0.
    if (!mask) return c;
    c.mask = mask;
    while (!((mask >> c.shift) & 1u)) ++c.shift;
    c.max = mask >> c.shift;
    return c;
}

// Expands RLE8 or RLE4 into one palette index per pixel (bottom-up rows).
// Pixels that the stream skips keep index 0.
bool expand_rle(ByteReader& r, bool four_bit, int32_t w, int32_t h, HeapVector<uint8_t>& idx) {
    idx.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    int64_t x = 0, y = 0;
    // Pixels beyond the right edge or the last row are dropped while x still advances: a run that
    // is too long does not wrap into the next row, and only an end-of-line code brings x back.
    auto put = [&](uint8_t v) {
        if (x < w && y < h)
            idx[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = v;
        ++x;
    };
    while (r.remaining() >= 2 && y < h) {
        const uint8_t count = r.u8();
        const uint8_t value = r.u8();
        // An encoded run repeats one byte. With four bits its two halves alternate, the high one
        // first: count 5 and value 0x3A give 3, 10, 3, 10, 3.
        if (count > 0) {
            for (uint32_t i = 0; i < count; ++i)
                put(four_bit ? static_cast<uint8_t>((i & 1) ? (value & 0x0F) : (value >> 4)) : value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            // A jump moves right and up the picture by the next two bytes; the pixels passed over
            // keep index 0.
            x += r.u8();
            y += r.u8();
            if (!r.ok()) return false;
        } else {
            // Values of 3 and more announce that many literal pixels.
            const uint32_t n = value;
            const uint32_t bytes = four_bit ? (n + 1) / 2 : n;
            // The bytes are then read through a plain pointer, outside the reader's own checks, so
            // their presence must be established first.
            if (r.remaining() < bytes) return false;
            const uint8_t* p = r.here();
            for (uint32_t i = 0; i < n; ++i)
                put(four_bit ? static_cast<uint8_t>((i & 1) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4)) : p[i]);
            // Five 4-bit pixels take 3 bytes and one of padding, so 4 are skipped.
            r.skip(bytes + (bytes & 1));  // runs are padded to words
        }
    }
    return true;  // a missing end-of-picture mark keeps what was decoded
}

}  // namespace

// Goes from header to palette to pixel data, and expands every depth to RGBA. Rows are taken in
// file order and dest_row alone decides where they land. Failures after the allocation release the
// raster, so the caller never gets a half-filled one.
bool decode_bmp(const uint8_t* data, std::size_t size, Raster& out) {
    out.release();
    ByteReader r(data, size);
    BmpHeader h;
    if (!parse_header(r, h)) return false;
    const bool top_down = h.height < 0;
    // Negated in 64 bits, since the lowest 32-bit height has no positive 32-bit counterpart.
    const int64_t height = top_down ? -h.height : h.height;
    if (!acceptable_size(h.width, height)) return false;
    const int32_t w = static_cast<int32_t>(h.width);
    const int32_t ht = static_cast<int32_t>(height);
    const uint32_t bpp = h.bpp;
    const uint32_t comp = h.compression;
    const bool rle = comp == 1 || comp == 2;
    // Each run-length scheme belongs to one depth and bit fields to 16 or 32 bits. Settling this
    // here lets the loops below rely on the pairing.
    if (comp == 1 && bpp != 8) return false;
    if (comp == 2 && bpp != 4) return false;
    if ((comp == 3 || comp == 6) && bpp != 16 && bpp != 32) return false;
    if (comp > 3 && comp != 6) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;

    // Palette: missing entries stay black, so a bad index cannot reach
    // outside the table.
    std::array<uint32_t, 256> palette{};
    if (bpp <= 8) {
        // A count of 0 stands for the full palette of the depth, such as 16 entries at 4 bits. The
        // cap at 256 keeps a larger count inside the table.
        uint32_t count = h.colours_used ? h.colours_used : (1u << bpp);
        if (count > 256) count = 256;
        if (!r.seek(h.palette_offset)) return false;
        for (uint32_t i = 0; i < count && r.remaining() >= h.palette_entry; ++i) {
            const uint8_t b = r.u8(), g = r.u8(), rd = r.u8();
            if (h.palette_entry == 4) r.u8();
            // Stored as blue, green, red in the file; packed with red in the low byte, the order
            // in which put_index takes it apart.
            palette[i] = rd | (g << 8) | (static_cast<uint32_t>(b) << 16);
        }
    }
    if (!r.seek(h.data_offset)) return false;
    if (!out.allocate(w, ht, 4)) return false;

    auto dest_row = [&](int32_t file_row) { return out.row(top_down ? file_row : ht - 1 - file_row); };
    auto put_index = [&](uint8_t* p, uint32_t i) {
        const uint32_t c = palette[i & 0xFF];
        p[0] = static_cast<uint8_t>(c);
        p[1] = static_cast<uint8_t>(c >> 8);
        p[2] = static_cast<uint8_t>(c >> 16);
        p[3] = 255;
    };

    // Compressed rows have no fixed length, so they are first expanded to one index per pixel and
    // then coloured.
    if (rle) {
        HeapVector<uint8_t> idx;
        if (!expand_rle(r, comp == 2, w, ht, idx)) {
            out.release();
            return false;
        }
        for (int32_t y = 0; y < ht; ++y) {
            uint8_t* p = dest_row(y);
            const uint8_t* s = idx.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            for (int32_t x = 0; x < w; ++x) put_index(p + 4 * x, s[x]);
        }
        return true;
    }

    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 9 bytes, stored as 12.
    const uint64_t row_bytes = ((static_cast<uint64_t>(w) * bpp + 31) / 32) * 4;
    // This single check covers every row; the loops below read through raw pointers and depend on
    // it.
    if (row_bytes * static_cast<uint64_t>(ht) > r.remaining()) {
        out.release();
        return false;
    }
    uint32_t masks[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
    // An alpha mask of zero means the file has no alpha, and its pixels are made opaque instead of
    // fully transparent.
    bool use_alpha = h.has_alpha_mask && masks[3] != 0;
    // Uncompressed 16-bit pixels have five bits per colour with red highest, whatever masks the
    // header holds.
    if (comp == 0 && bpp == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    const Channel cr = channel_of(masks[0]), cg = channel_of(masks[1]), cb = channel_of(masks[2]),
                  ca = channel_of(masks[3]);
    // A 32-bit picture without bit fields may still carry alpha in its fourth
    // byte; it counts only when some pixel sets it, as old writers left it 0.
    bool fourth_byte_alpha = false;
    if (bpp == 32 && comp == 0) {
        for (int32_t y = 0; y < ht && !fourth_byte_alpha; ++y) {
            const uint8_t* s = r.here() + static_cast<std::size_t>(row_bytes) * static_cast<std::size_t>(y);
            for (int32_t x = 0; x < w; ++x)
                if (s[4 * x + 3]) {
                    fourth_byte_alpha = true;
                    break;
                }
        }
    }
    for (int32_t y = 0; y < ht; ++y) {
        const uint8_t* s = r.here() + static_cast<std::size_t>(row_bytes) * static_cast<std::size_t>(y);
        uint8_t* p = dest_row(y);
        for (int32_t x = 0; x < w; ++x, p += 4) {
            switch (bpp) {
                case 1:
                    // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
                    put_index(p, (s[x >> 3] >> (7 - (x & 7))) & 1u);
                    break;
                case 4:
                    // Two pixels share a byte, the left one in the high half.
                    put_index(p, (x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4));
                    break;
                case 8:
                    put_index(p, s[x]);
                    break;
                case 24:
                    p[0] = s[3 * x + 2];
                    p[1] = s[3 * x + 1];
                    p[2] = s[3 * x];
                    p[3] = 255;
                    break;
                case 16:
                case 32: {
                    const uint32_t v = bpp == 16 ? static_cast<uint32_t>(s[2 * x] | (s[2 * x + 1] << 8))
                                                 : static_cast<uint32_t>(s[4 * x]) | (s[4 * x + 1] << 8) |
                                                       (s[4 * x + 2] << 16) |
                                                       (static_cast<uint32_t>(s[4 * x + 3]) << 24);
                    // Plain 32-bit pixels are bytes in blue, green, red order and skip the masks;
                    // the bit-field forms and all 16-bit pixels go through the channels.
                    if (bpp == 32 && comp == 0) {
                        p[0] = s[4 * x + 2];
                        p[1] = s[4 * x + 1];
                        p[2] = s[4 * x];
                        p[3] = fourth_byte_alpha ? s[4 * x + 3] : 255;
                    } else {
                        p[0] = cr.take(v);
                        p[1] = cg.take(v);
                        p[2] = cb.take(v);
                        p[3] = use_alpha ? ca.take(v) : 255;
                    }
                    break;
                }
                default:
                    break;
            }
        }
    }
    return true;
}

// Reads the header alone, so it can succeed on a file whose depth, compression or pixel data
// decode_bmp then refuses.
bool info_bmp(const uint8_t* data, std::size_t size, ImageInfo& out) {
    ByteReader r(data, size);
    BmpHeader h;
    if (!parse_header(r, h)) return false;
    out.width = static_cast<int32_t>(h.width);
    out.height = static_cast<int32_t>(h.height < 0 ? -h.height : h.height);
    // BMP keeps pixels per metre; no value means no resolution.
    if (h.x_ppm || h.y_ppm) out.resolution = Resolution{h.x_ppm, h.y_ppm, 2};
    return true;
}

}  // namespace detail

namespace {

// Writes a 24-bit file row by row: open once, write_line exactly `height` times, then finish. The
// header has a positive height, so rows must arrive bottom row first, which bottom_up tells the
// caller.
class BmpLineWriter final : public LineWriter {
  public:
    bool open(const char* path, int32_t width, int32_t height, const Resolution& res) {
        if (!path || width <= 0 || height <= 0) return false;
        const uint64_t row = ((static_cast<uint64_t>(width) * 24 + 31) / 32) * 4;
        const uint64_t image = row * static_cast<uint64_t>(height);
        // The size fields of the format are 32 bits wide and the file size includes the 54 header
        // bytes. The test comes before the file is opened, so a picture too large creates none.
        if (image > 0xFFFFFFFFull - 54) return false;
        // write_line overwrites only the first 3 x width bytes, so the padding at the end of each
        // row stays zero from here on.
        row_.assign(static_cast<std::size_t>(row), 0);
        width_ = width;
        rows_left_ = height;
        uint8_t hdr[54] = {};
        hdr[0] = 'B';
        hdr[1] = 'M';
        detail::store_le32(hdr + 2, static_cast<uint32_t>(54 + image));
        detail::store_le32(hdr + 10, 54);
        detail::store_le32(hdr + 14, 40);
        detail::store_le32(hdr + 18, static_cast<uint32_t>(width));
        detail::store_le32(hdr + 22, static_cast<uint32_t>(height));
        detail::store_le16(hdr + 26, 1);
        detail::store_le16(hdr + 28, 24);
        detail::store_le32(hdr + 34, static_cast<uint32_t>(image));
        detail::store_le32(hdr + 38, res.x);
        detail::store_le32(hdr + 42, res.y);
        file_ = std::make_unique<detail::OutFile>(path);
        return *file_ && file_->write(hdr, sizeof hdr);
    }
    bool write_line(const uint8_t* rgb) override {
        if (!file_ || rows_left_ <= 0) return false;
        uint8_t* d = row_.data();
        for (int32_t x = 0; x < width_; ++x) {
            d[3 * x] = rgb[3 * x + 2];
            d[3 * x + 1] = rgb[3 * x + 1];
            d[3 * x + 2] = rgb[3 * x];
        }
        --rows_left_;
        return file_->write(d, row_.size());
    }
    // Fewer rows than the header promised count as failure.
    bool finish() override { return file_ && rows_left_ == 0 && file_->close(); }
    bool bottom_up() const override { return true; }

  private:
    std::unique_ptr<detail::OutFile> file_;
    HeapVector<uint8_t> row_;
    int32_t width_ = 0;
    int32_t rows_left_ = 0;
};

}  // namespace

std::unique_ptr<LineWriter> open_bmp_lines(const char* path, int32_t width, int32_t height, int32_t channels,
                                           const Resolution& res) {
    // The writer's row conversion reads three bytes per pixel, so no other layout is accepted.
    if (channels != 3) return nullptr;
    auto writer = std::make_unique<BmpLineWriter>();
    if (!writer->open(path, width, height, res)) return nullptr;
    return writer;
}

bool write_bmp(const char* path, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
               int32_t channels, const Resolution& res) {
    if (channels != 3 || !detail::valid_source(pixels, width, height, stride, 3)) return false;
    // The temporary writer lives until the whole expression ends, so the raw pointer stays valid
    // throughout the call.
    return detail::write_all_lines(open_bmp_lines(path, width, height, 3, res).get(), pixels, height, stride);
}

}  // namespace vel::imaging
