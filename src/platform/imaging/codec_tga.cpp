// TGA: colour-mapped, true-colour and grey pictures, raw or run-length,
// any origin. Writes 32-bit true colour with alpha, top row first.
#include "platform/imaging/codec_io.h"

namespace vel::imaging {
namespace detail {
namespace {

// The array is 18 bytes long, 17 characters and the closing zero, and the footer ends with that
// zero too, so both has_footer and TgaLineWriter::finish use sizeof and must keep counting it.
constexpr char kFooterSignature[] = "TRUEVISION-XFILE.";

// Filled field by field in parse and not copied over the file's bytes, because the compiler may
// pad the 16-bit members away from their packed places in the file.
struct TgaHeader {
    uint8_t id_length, map_type, image_type;
    uint16_t map_first, map_length;
    uint8_t map_bits;
    uint16_t width, height;
    uint8_t bpp, descriptor;
};

// Reads the fixed 18-byte header and refuses each combination the decoder has no path for. Both
// looks_like_tga and decode_tga go through it, so the sizes and depths they use later are limited
// to the ones let through here.
bool parse(const uint8_t* data, std::size_t size, TgaHeader& h) {
    ByteReader r(data, size);
    h.id_length = r.u8();
    h.map_type = r.u8();
    h.image_type = r.u8();
    h.map_first = r.le16();
    h.map_length = r.le16();
    h.map_bits = r.u8();
    r.skip(4);  // origin
    h.width = r.le16();
    h.height = r.le16();
    h.bpp = r.u8();
    h.descriptor = r.u8();
    if (!r.ok() || h.width == 0 || h.height == 0 || h.map_type > 1 || (h.descriptor & 0xC0)) return false;
    // The low three bits give the kind of picture and bit 3 says run-length. Type 10 gives t = 2
    // and passes as 2 | 8; type 18 also gives t = 2 but equals neither 2 nor 10, so it is refused.
    const uint8_t t = h.image_type & 7;
    if (h.image_type != t && h.image_type != (t | 8)) return false;
    if (t == 1) {
        if (h.map_type != 1 || (h.bpp != 8 && h.bpp != 16)) return false;
    } else if (t == 2) {
        if (h.bpp != 15 && h.bpp != 16 && h.bpp != 24 && h.bpp != 32) return false;
    } else if (t == 3) {
        if (h.bpp != 8 && h.bpp != 16) return false;
    } else {
        return false;
    }
    // A map may also come with a true-colour or grey picture, so its depth is checked whenever one
    // is present. This keeps an entry within the four bytes decode_tga has for it.
    if (h.map_type == 1 && h.map_bits != 15 && h.map_bits != 16 && h.map_bits != 24 && h.map_bits != 32)
        return false;
    return true;
}

// The signature fills the last 18 of the footer's 26 bytes. The size must cover a header and a
// footer, 44 bytes, so that the two cannot overlap.
bool has_footer(const uint8_t* data, std::size_t size) {
    return size >= 26 + 18 && std::memcmp(data + size - 18, kFooterSignature, sizeof kFooterSignature) == 0;
}

// One pixel of `bytes` bytes (little-endian BGR(A), 15/16-bit ARGB1555 or
// grey) as R, G, B, A.
void unpack(const uint8_t* s, uint32_t bytes, bool grey, bool alpha, uint8_t* p) {
    // Grey in two bytes is a grey value followed by its alpha, not a 16-bit sample.
    if (grey) {
        p[0] = p[1] = p[2] = s[0];
        p[3] = (bytes == 2 && alpha) ? s[1] : 255;
    } else if (bytes == 2) {
        // Five-bit channels are stretched to the full range: 31 becomes 255, and 16 becomes 16 *
        // 255 / 31 = 131. Bit 15 is the alpha and counts only if the caller says it is in use.
        const uint32_t v = static_cast<uint32_t>(s[0] | (s[1] << 8));
        p[0] = static_cast<uint8_t>(((v >> 10) & 31) * 255 / 31);
        p[1] = static_cast<uint8_t>(((v >> 5) & 31) * 255 / 31);
        p[2] = static_cast<uint8_t>((v & 31) * 255 / 31);
        p[3] = alpha ? ((v & 0x8000) ? 255 : 0) : 255;
    } else {
        p[0] = s[2];
        p[1] = s[1];
        p[2] = s[0];
        p[3] = (bytes == 4 && alpha) ? s[3] : 255;
    }
}

}  // namespace

bool looks_like_tga(const uint8_t* data, std::size_t size) {
    TgaHeader h{};
    if (!data || size < 18 || !parse(data, size, h)) return false;
    if (has_footer(data, size)) return true;
    // Without a footer an uncompressed picture must fit the file exactly
    // enough, and a compressed one must at least hold its header and map.
    const uint64_t map_bytes = h.map_type ? uint64_t{h.map_length} * ((h.map_bits + 7u) / 8u) : 0;
    // Sums are kept in 64 bits: 65535 x 65535 pixels of 4 bytes would overflow 32 bits and could
    // make a huge picture seem to fit.
    const uint64_t head = 18 + uint64_t{h.id_length} + map_bytes;
    if (head > size) return false;
    if (!(h.image_type & 8)) {
        // Depths round up to whole bytes, so 15 bits take (15 + 7) / 8 = 2. Bytes left over after
        // the picture are accepted.
        const uint64_t pixels = uint64_t{h.width} * h.height * ((h.bpp + 7u) / 8u);
        return head + pixels <= size;
    }
    return head < size;
}

// Walks the file in order: header, id field, colour map, pixels. The map has to be read even when
// the picture doesn't use it, since the pixels start right after it. On failure out is left
// released.
bool decode_tga(const uint8_t* data, std::size_t size, Raster& out) {
    out.release();
    TgaHeader h{};
    if (!parse(data, size, h)) return false;
    ByteReader r(data, size);
    r.skip(18 + static_cast<std::size_t>(h.id_length));
    const uint32_t type = h.image_type & 7u;
    const bool rle = (h.image_type & 8u) != 0;
    const uint32_t alpha_bits = h.descriptor & 0x0Fu;

    // The full 65536 entries let put look up any 8-bit or 16-bit index without a range check.
    // Indices the file's map doesn't define give transparent black.
    HeapVector<uint32_t> palette(65536, 0);  // index -> R | G<<8 | B<<16 | A<<24
    if (h.map_type == 1) {
        const uint32_t entry = (h.map_bits + 7u) / 8u;
        for (uint32_t i = 0; i < h.map_length; ++i) {
            uint8_t raw[4] = {0, 0, 0, 0};
            if (!r.bytes(raw, entry)) return false;
            uint8_t px[4];
            // Four-byte entries bring their own alpha. The top bit of a 16-bit entry counts only
            // when the descriptor declares alpha bits, and 15-bit and 24-bit entries are opaque.
            unpack(raw, entry, false, entry == 4 || (entry == 2 && h.map_bits == 16 && alpha_bits), px);
            // The first index plus the offset can pass 65535; such entries are read, to keep the
            // reader in step, but not stored.
            const uint32_t index = h.map_first + i;
            if (index < palette.size())
                palette[index] = px[0] | (px[1] << 8) | (px[2] << 16) | (static_cast<uint32_t>(px[3]) << 24);
        }
    }
    if (!r.ok() || !acceptable_size(h.width, h.height)) return false;
    if (!out.allocate(h.width, h.height, 4)) return false;

    const uint32_t bytes = (h.bpp + 7u) / 8u;
    const bool grey = type == 3;
    // 32-bit files often leave the alpha-bits field 0 while storing alpha.
    const bool alpha = alpha_bits != 0 || bytes == 4;
    const bool top = (h.descriptor & 0x20) != 0;
    const bool right_to_left = (h.descriptor & 0x10) != 0;
    const uint64_t total = uint64_t{h.width} * h.height;

    // Places the n-th pixel in file order into the top-down, left-to-right raster. In a picture 4
    // wide and 3 high stored from the bottom left, n = 1 goes to row 2, column 1; stored from the
    // bottom right, to row 2, column 2.
    auto put = [&](uint64_t n, const uint8_t* s) {
        const int32_t fy = static_cast<int32_t>(n / h.width);
        const int32_t fx = static_cast<int32_t>(n % h.width);
        const int32_t y = top ? fy : h.height - 1 - fy;
        const int32_t x = right_to_left ? h.width - 1 - fx : fx;
        uint8_t* p = out.row(y) + 4 * static_cast<std::size_t>(x);
        if (type == 1) {
            const uint32_t index = bytes == 2 ? static_cast<uint32_t>(s[0] | (s[1] << 8)) : s[0];
            const uint32_t c = palette[index];
            p[0] = static_cast<uint8_t>(c);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c >> 16);
            p[3] = static_cast<uint8_t>(c >> 24);
        } else {
            unpack(s, bytes, grey, alpha, p);
        }
    };

    uint64_t n = 0;
    if (!rle) {
        // One check of the whole length up front lets the loop below address every pixel from
        // r.here() without further checks.
        if (r.remaining() < total * bytes) {
            out.release();
            return false;
        }
        for (; n < total; ++n) put(n, r.here() + n * bytes);
        return true;
    }
    while (n < total) {
        // The top bit marks a run and the low seven bits hold the count less one: 0x83 is one
        // pixel repeated four times, 0x03 is four pixels stored one by one.
        const uint8_t packet = r.u8();
        const uint32_t count = (packet & 0x7Fu) + 1u;
        if (!r.ok() || r.remaining() < ((packet & 0x80) ? bytes : uint64_t{count} * bytes)) {
            out.release();
            return false;
        }
        // Packets may cross line ends, as n counts through the whole picture. One that runs past
        // the last pixel is cut off by the test on n.
        for (uint32_t i = 0; i < count && n < total; ++i, ++n)
            put(n, r.here() + ((packet & 0x80) ? 0 : i * bytes));
        // The reader moves on only after the whole packet is placed, because put is given
        // addresses relative to r.here().
        r.skip((packet & 0x80) ? bytes : count * bytes);
    }
    return true;
}

}  // namespace detail

namespace {

class TgaLineWriter final : public LineWriter {
  public:
    // Sides are limited to 65535 because the header stores them in 16 bits. The bytes left at zero
    // mean no id field and no colour map, so pixels follow the header at once.
    bool open(const char* path, int32_t width, int32_t height) {
        if (!path || width <= 0 || height <= 0 || width > 65535 || height > 65535) return false;
        uint8_t hdr[18] = {};
        hdr[2] = 2;
        detail::store_le16(hdr + 12, static_cast<uint32_t>(width));
        detail::store_le16(hdr + 14, static_cast<uint32_t>(height));
        hdr[16] = 32;
        hdr[17] = 0x28;  // 8 alpha bits, top-left origin
        row_.assign(static_cast<std::size_t>(width) * 4, 0);
        width_ = width;
        rows_left_ = height;
        file_ = std::make_unique<detail::OutFile>(path);
        return *file_ && file_->write(hdr, sizeof hdr);
    }
    // Swaps red and blue into the file's B, G, R, A order in a buffer of its own, leaving the
    // caller's row untouched. Lines beyond the declared height are refused.
    bool write_line(const uint8_t* rgba) override {
        if (!file_ || rows_left_ <= 0) return false;
        uint8_t* d = row_.data();
        for (int32_t x = 0; x < width_; ++x) {
            d[4 * x] = rgba[4 * x + 2];
            d[4 * x + 1] = rgba[4 * x + 1];
            d[4 * x + 2] = rgba[4 * x];
            d[4 * x + 3] = rgba[4 * x + 3];
        }
        --rows_left_;
        return file_->write(d, row_.size());
    }
    // Succeeds only after exactly the declared number of lines; with lines still missing it
    // returns false and writes no footer.
    bool finish() override {
        if (!file_ || rows_left_ != 0) return false;
        // The version 2 footer (no extension or developer area) makes the file
        // recognisable without a signature at its start.
        uint8_t footer[26] = {};
        std::memcpy(footer + 8, detail::kFooterSignature, sizeof detail::kFooterSignature);
        return file_->write(footer, sizeof footer) && file_->close();
    }

  private:
    std::unique_ptr<detail::OutFile> file_;
    HeapVector<uint8_t> row_;
    int32_t width_ = 0;
    int32_t rows_left_ = 0;
};

}  // namespace

std::unique_ptr<LineWriter> open_tga_lines(const char* path, int32_t width, int32_t height) {
    auto writer = std::make_unique<TgaLineWriter>();
    if (!writer->open(path, width, height)) return nullptr;
    return writer;
}

// The row offset is multiplied as size_t, since y * stride could overflow 32 bits. The first
// failed line ends the work without calling finish.
bool write_tga(const char* path, const uint8_t* rgba, int32_t width, int32_t height, int32_t stride) {
    if (!detail::valid_source(rgba, width, height, stride, 4)) return false;
    auto writer = open_tga_lines(path, width, height);
    if (!writer) return false;
    for (int32_t y = 0; y < height; ++y)
        if (!writer->write_line(rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride)))
            return false;
    return writer->finish();
}

}  // namespace vel::imaging
