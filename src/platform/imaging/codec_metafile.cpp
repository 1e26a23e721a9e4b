// Metafiles. The writer makes an enhanced metafile holding the picture as one
// StretchDIBits record on a 96-dpi reference device. The reader renders the
// bitmap records of enhanced metafiles (StretchDIBits, SetDIBitsToDevice,
// BitBlt, StretchBlt) and of Windows metafiles (StretchDIB, DIBStretchBlt,
// DIBBitBlt), honouring the window and viewport origins and extents, over a
// background colour; vector drawing records are skipped.
#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/imaging/codec_io.h"

namespace vel::imaging {
namespace {

using detail::ByteReader;

// Renders the bitmap records of enhanced and Windows metafiles into an RGB raster, and writes an
// RGB picture as an enhanced metafile. read_metafile loads the file and picks render_emf or
// render_wmf by its detected type. Either one works out the output size, fills the background,
// then walks the records, updating or using a Canvas that maps record coordinates to output
// pixels. Bitmaps found on the way get a BMP file header from decode_dib, go through the BMP
// decoder and are painted by Canvas::draw in file order, so later ones cover earlier ones.
// write_rgb_to_emf computes all sizes beforehand and writes front to back.
constexpr uint32_t kEmrHeader = 1;
constexpr uint32_t kEmrEof = 14;
constexpr uint32_t kEmrSetWindowExt = 9;
constexpr uint32_t kEmrSetWindowOrg = 10;
constexpr uint32_t kEmrSetViewportExt = 11;
constexpr uint32_t kEmrSetViewportOrg = 12;
constexpr uint32_t kEmrSetMapMode = 17;
constexpr uint32_t kEmrBitBlt = 76;
constexpr uint32_t kEmrStretchBlt = 77;
constexpr uint32_t kEmrSetDIBitsToDevice = 80;
constexpr uint32_t kEmrStretchDIBits = 81;
// The plain copy operation. BitBlt, StretchBlt and the Windows metafile records are drawn only
// with this code; others combine source, target and brush, which draw cannot do.
constexpr uint32_t kSrcCopy = 0x00CC0020;

// A packed DIB (info header, colours, bits) decoded through the BMP reader.
bool decode_dib(const uint8_t* bmi, std::size_t bmi_bytes, const uint8_t* bits, std::size_t bits_bytes,
                Raster& out) {
    // A BMP file is a packed DIB behind this 14-byte header: "BM", the file size at byte 2 and the
    // offset of the bits at byte 10. With a 40-byte info header and no colour table that offset is
    // 54. The bytes left out stay 0.
    uint8_t head[14] = {'B', 'M'};
    detail::store_le32(head + 2, static_cast<uint32_t>(14 + bmi_bytes + bits_bytes));
    detail::store_le32(head + 10, static_cast<uint32_t>(14 + bmi_bytes));
    // Header and bits can lie apart in a record, while the decoder wants one block, hence the
    // copy. Its allocation may throw; read_metafile catches that.
    HeapVector<uint8_t> file;
    file.reserve(14 + bmi_bytes + bits_bytes);
    file.insert(file.end(), head, head + sizeof head);
    file.insert(file.end(), bmi, bmi + bmi_bytes);
    file.insert(file.end(), bits, bits + bits_bytes);
    return detail::decode_bmp(file.data(), file.size(), out);
}

// Where the bits of a packed DIB start: after its header, masks and colours.
std::size_t dib_bits_offset(const uint8_t* dib, std::size_t size) {
    ByteReader r(dib, size);
    const uint32_t hs = r.le32();
    // The old 12-byte header has 3-byte colours and no count field: at 8 bits per pixel the bits
    // start at 12 + 256 * 3 = 780.
    if (hs == 12) {
        r.skip(6);
        const uint32_t bpp = r.le16();
        return 12 + (bpp <= 8 ? (std::size_t{1} << bpp) * 3 : 0);
    }
    // Returning the full size means "no bits"; dib_here tests for it. A read past the end gives 0
    // and lands here as well.
    if (hs < 40 || hs > size) return size;
    r.skip(10);
    const uint32_t bpp = r.le16();
    const uint32_t compression = r.le32();
    r.skip(12);
    const uint32_t used = r.le32();
    std::size_t offset = hs;
    // Three or four 4-byte channel masks follow a 40-byte header for these two compressions;
    // longer headers hold the masks inside.
    if (hs == 40 && compression == 3) offset += 12;
    if (hs == 40 && compression == 6) offset += 16;
    const std::size_t colours =
        used ? std::min<uint32_t>(used, 256) : (bpp <= 8 ? (std::size_t{1} << bpp) : 0);
    // Colours take 4 bytes here. For a 40-byte header, 8 bits per pixel and a used count of 0, the
    // result is 40 + 256 * 4 = 1064.
    return offset + colours * 4;
}

// The output picture and the mapping from device units to it.
struct Canvas {
    Raster* out;
    double x0 = 0, y0 = 0;  // device origin of the picture
    double sx = 1, sy = 1;  // output pixels per device unit
    // Logical-to-device mapping (window and viewport).
    int32_t map_mode = 1;
    // Origins and extents of window (w) and viewport (v). These defaults map a coordinate to
    // itself.
    double wox = 0, woy = 0, wex = 1, wey = 1, vox = 0, voy = 0, vex = 1, vey = 1;

    // Only modes 7 and 8 (isotropic and anisotropic) use the extents; in other modes just the
    // origins shift the point. A zero extent also falls back to the shift, which avoids dividing
    // by 0. With window extent 1000, viewport extent 500 and viewport origin 10, x = 200 gives 200
    // * 500 / 1000 + 10 = 110.
    double dev_x(double x) const {
        const bool scaled = (map_mode == 7 || map_mode == 8) && wex != 0 && vex != 0;
        return scaled ? (x - wox) * vex / wex + vox : x - wox + vox;
    }
    double dev_y(double y) const {
        const bool scaled = (map_mode == 7 || map_mode == 8) && wey != 0 && vey != 0;
        return scaled ? (y - woy) * vey / wey + voy : y - woy + voy;
    }

    // Draws the source rectangle of `dib` stretched onto the logical
    // destination rectangle, nearest neighbour, clipped to the picture.
    void draw(const Raster& dib, int64_t src_x, int64_t src_y, int64_t src_w, int64_t src_h, double dst_x,
              double dst_y, double dst_w, double dst_h) {
        if (src_w == 0 || src_h == 0 || dst_w == 0 || dst_h == 0) return;
        // The source y counts from the bottom of the bitmap.
        const int64_t top = dib.height - src_y - src_h;
        // Both edges are mapped, rather than one edge and a size, so a negative size or scale
        // simply shows up as b < a.
        double ax = (dev_x(dst_x) - x0) * sx, bx = (dev_x(dst_x + dst_w) - x0) * sx;
        double ay = (dev_y(dst_y) - y0) * sy, by = (dev_y(dst_y + dst_h) - y0) * sy;
        // A reversed target and a reversed source cancel out; only one of them alone mirrors the
        // picture. This has to be decided before the swaps below lose the direction.
        const bool mirror_x = (bx < ax) != (src_w < 0);
        const bool mirror_y = (by < ay) != (src_h < 0);
        if (bx < ax) std::swap(ax, bx);
        if (by < ay) std::swap(ay, by);
        const int64_t aw = src_w < 0 ? -src_w : src_w, ah = src_h < 0 ? -src_h : src_h;
        const int64_t left = src_w < 0 ? src_x + src_w : src_x;
        // Edges are clipped to the picture before they become integers: a
        // forged mapping can put them beyond any 64-bit coordinate.
        auto edge = [](double v, int32_t limit) {
            return v <= 0.0 ? int64_t{0} : v >= limit ? int64_t{limit} : static_cast<int64_t>(v);
        };
        // Adding 0.5 and truncating selects the pixels whose centre lies inside the rectangle: a
        // left edge of 2.3 starts at pixel 2 (centre 2.5), one of 2.6 at pixel 3.
        const int64_t ox0 = edge(ax + 0.5, out->width);
        const int64_t ox1 = edge(bx + 0.5, out->width);
        const int64_t oy0 = edge(ay + 0.5, out->height);
        const int64_t oy1 = edge(by + 0.5, out->height);
        const double span_x = bx - ax, span_y = by - ay;
        // The spans are divisors below. With huge coordinates rounding can make both edges equal
        // even though the size was not 0.
        if (span_x <= 0 || span_y <= 0) return;
        for (int64_t oy = oy0; oy < oy1; ++oy) {
            // Maps the centre of the output row back to a source row. With 2 source rows over 4
            // output rows from 0, the rows give 0.25, 0.75, 1.25 and 1.75, so source rows 0, 0, 1,
            // 1.
            int64_t v =
                static_cast<int64_t>((static_cast<double>(oy) + 0.5 - ay) * static_cast<double>(ah) / span_y);
            // Rounding may push the last centre to ah itself, one row too far.
            v = std::clamp<int64_t>(v, 0, ah - 1);
            if (mirror_y) v = ah - 1 - v;
            const int64_t row = (src_h < 0 ? top + src_h : top) + v;
            // A source rectangle may reach beyond its bitmap; those pixels keep what was painted
            // before.
            if (row < 0 || row >= dib.height) continue;
            uint8_t* d = out->row(static_cast<int32_t>(oy));
            const uint8_t* s = dib.row(static_cast<int32_t>(row));
            for (int64_t ox = ox0; ox < ox1; ++ox) {
                int64_t u = static_cast<int64_t>((static_cast<double>(ox) + 0.5 - ax) *
                                                 static_cast<double>(aw) / span_x);
                u = std::clamp<int64_t>(u, 0, aw - 1);
                if (mirror_x) u = aw - 1 - u;
                const int64_t col = left + u;
                if (col < 0 || col >= dib.width) continue;
                // The target has 3 bytes per pixel and the decoded bitmap 4; its fourth byte is
                // not used, so nothing is blended.
                d[3 * ox] = s[4 * col];
                d[3 * ox + 1] = s[4 * col + 1];
                d[3 * ox + 2] = s[4 * col + 2];
            }
        }
    }
};

// The lowest byte of the colour goes to the first channel: 0x0000FF paints 255, 0, 0. The size
// limit is checked before anything is allocated.
bool make_background(int32_t w, int32_t h, uint32_t background, Raster& out) {
    if (!acceptable_size(w, h) || !out.allocate(w, h, 3)) return false;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* d = out.row(y);
        for (int32_t x = 0; x < w; ++x) {
            d[3 * x] = static_cast<uint8_t>(background);
            d[3 * x + 1] = static_cast<uint8_t>(background >> 8);
            d[3 * x + 2] = static_cast<uint8_t>(background >> 16);
        }
    }
    return true;
}

// A DIB inside an enhanced-metafile record, given by offsets from the record.
bool record_dib(const uint8_t* rec, std::size_t size, uint32_t off_bmi, uint32_t cb_bmi, uint32_t off_bits,
                uint32_t cb_bits, Raster& dib) {
    // Offsets count from the start of the record, including its type and length. Sizes are
    // compared by subtraction because a 32-bit sum can wrap: 0xFFFFFFF0 + 0x20 is 0x10. The offset
    // test comes first so that the subtraction cannot go below 0.
    if (cb_bmi < 12 || off_bmi > size || cb_bmi > size - off_bmi || off_bits > size ||
        cb_bits > size - off_bits)
        return false;
    return decode_dib(rec + off_bmi, cb_bmi, rec + off_bits, cb_bits, dib);
}

bool render_emf(const uint8_t* data, std::size_t size, int32_t width, int32_t height, uint32_t background,
                Raster& out) {
    ByteReader hr(data, size);
    if (hr.le32() != kEmrHeader) return false;
    const uint32_t header_size = hr.le32();
    const int32_t bl = static_cast<int32_t>(hr.le32()), bt = static_cast<int32_t>(hr.le32());
    const int32_t br = static_cast<int32_t>(hr.le32()), bb = static_cast<int32_t>(hr.le32());
    if (!hr.ok() || header_size < 88 || header_size > size) return false;
    // The bounds include their last pixel, so 0 to 99 is 100 wide. 64 bits keep extreme values
    // from overflowing.
    const int64_t natural_w = int64_t{br} - bl + 1, natural_h = int64_t{bb} - bt + 1;
    if (natural_w <= 0 || natural_h <= 0) return false;
    // A width or height of 0 or less asks for the natural size, capped at the reader's limit. Each
    // side is chosen by itself, so giving only one does not keep the proportions.
    const int32_t ow = width > 0 ? width : static_cast<int32_t>(std::min<int64_t>(natural_w, kMaxReadSide));
    const int32_t oh = height > 0 ? height : static_cast<int32_t>(std::min<int64_t>(natural_h, kMaxReadSide));
    if (!make_background(ow, oh, background, out)) return false;
    Canvas canvas{&out};
    // The top left of the bounds becomes output pixel 0, 0, and the scales stretch the bounds over
    // the whole output.
    canvas.x0 = bl;
    canvas.y0 = bt;
    canvas.sx = static_cast<double>(ow) / static_cast<double>(natural_w);
    canvas.sy = static_cast<double>(oh) / static_cast<double>(natural_h);

    std::size_t pos = 0;
    // Starts at the header record, which falls through to the default case. A damaged length ends
    // the walk, and what was drawn so far still counts as a result.
    while (pos + 8 <= size) {
        ByteReader r(data + pos, size - pos);
        const uint32_t type = r.le32();
        const uint32_t length = r.le32();
        if (length < 8 || (length & 3) || length > size - pos) break;
        const uint8_t* rec = data + pos;
        // Limited to this record's body, so a short record cannot read fields from the next one.
        ByteReader p(rec + 8, length - 8);
        // Advances p on each call. The declarations below list their variables in file order,
        // because initialisers in one declaration run from left to right.
        auto s32 = [&p] { return static_cast<int32_t>(p.le32()); };
        if (type == kEmrEof) break;
        Raster dib;
        switch (type) {
            case kEmrSetMapMode:
                canvas.map_mode = s32();
                break;
            // Fields missing from a short record read as 0, and dev_x and dev_y treat a zero
            // extent as no scaling.
            case kEmrSetWindowExt:
                canvas.wex = s32();
                canvas.wey = s32();
                break;
            case kEmrSetWindowOrg:
                canvas.wox = s32();
                canvas.woy = s32();
                break;
            case kEmrSetViewportExt:
                canvas.vex = s32();
                canvas.vey = s32();
                break;
            case kEmrSetViewportOrg:
                canvas.vox = s32();
                canvas.voy = s32();
                break;
            case kEmrStretchDIBits: {
                // Skips the record's bounding rectangle; drawing relies on the target fields
                // alone.
                p.skip(16);
                const int32_t xd = s32(), yd = s32(), xs = s32(), ys = s32(), cxs = s32(), cys = s32();
                const uint32_t ob = p.le32(), cb = p.le32(), obits = p.le32(), cbits = p.le32();
                p.skip(8);  // usage, raster operation
                const int32_t cxd = s32(), cyd = s32();
                // One test covers the reads above, since a failed read keeps ok() false.
                if (p.ok() && record_dib(rec, length, ob, cb, obits, cbits, dib))
                    canvas.draw(dib, xs, ys, cxs, cys, xd, yd, cxd, cyd);
                break;
            }
            case kEmrSetDIBitsToDevice: {
                p.skip(16);
                const int32_t xd = s32(), yd = s32(), xs = s32(), ys = s32(), cxs = s32(), cys = s32();
                const uint32_t ob = p.le32(), cb = p.le32(), obits = p.le32(), cbits = p.le32();
                // This record has no target size of its own, so the source size serves as both.
                if (p.ok() && record_dib(rec, length, ob, cb, obits, cbits, dib))
                    canvas.draw(dib, xs, ys, cxs, cys, xd, yd, cxs, cys);
                break;
            }
            case kEmrBitBlt:
            case kEmrStretchBlt: {
                p.skip(16);
                const int32_t xd = s32(), yd = s32(), cxd = s32(), cyd = s32();
                const uint32_t rop = p.le32();
                const int32_t xs = s32(), ys = s32();
                p.skip(24 + 4 + 4);  // source transform, background colour, usage
                const uint32_t ob = p.le32(), cb = p.le32(), obits = p.le32(), cbits = p.le32();
                // BitBlt copies at equal size and its record ends without a source size;
                // StretchBlt adds the two fields read below.
                int32_t cxs = cxd, cys = cyd;
                if (type == kEmrStretchBlt) {
                    cxs = s32();
                    cys = s32();
                }
                // These records may also come without a bitmap, for plain fills; record_dib then
                // refuses the missing header and nothing is drawn.
                if (p.ok() && rop == kSrcCopy && record_dib(rec, length, ob, cb, obits, cbits, dib))
                    canvas.draw(dib, xs, ys, cxs, cys, xd, yd, cxd, cyd);
                break;
            }
            default:
                break;
        }
        pos += length;
    }
    return true;
}

// Function codes of Windows metafile records. Their parameters are stored in reverse order of the
// call, so the reads below take y before x and height before width.
constexpr uint16_t kWmfEof = 0x0000;
constexpr uint16_t kWmfSetWindowOrg = 0x020B;
constexpr uint16_t kWmfSetWindowExt = 0x020C;
constexpr uint16_t kWmfDibBitBlt = 0x0940;
constexpr uint16_t kWmfDibStretchBlt = 0x0B41;
constexpr uint16_t kWmfStretchDib = 0x0F43;

bool render_wmf(const uint8_t* data, std::size_t size, int32_t width, int32_t height, uint32_t background,
                Raster& out) {
    ByteReader r(data, size);
    double ex0 = 0, ey0 = 0, ew = 0, eh = 0, natural_scale = 1;
    std::size_t start = 0;
    // This key marks the optional 22-byte placeable header, which gives the picture's rectangle
    // and its units per inch.
    if (r.le32() == 0x9AC6CDD7u) {
        r.skip(2);
        const int16_t l = static_cast<int16_t>(r.le16()), t = static_cast<int16_t>(r.le16());
        const int16_t rt = static_cast<int16_t>(r.le16()), b = static_cast<int16_t>(r.le16());
        const uint16_t inch = r.le16();
        ex0 = l;
        ey0 = t;
        ew = rt - l;
        eh = b - t;
        // Scales to 96 dpi: 2880 units at 1440 per inch become 192 pixels. With 0 units per inch a
        // unit counts as one pixel.
        if (inch) natural_scale = 96.0 / inch;
        start = 22;
    }
    // Goes back to the standard header: byte 0 for a plain file, 22 after a placeable header.
    if (!r.seek(start)) return false;
    r.skip(2);
    const uint32_t header_words = r.le16();
    // The header size is given in 16-bit words, so 9 stands for the 18 bytes added below.
    if (!r.ok() || header_words != 9) return false;
    const std::size_t first = start + 18;
    // Without a placeable header the window records give the extent.
    if (ew == 0 || eh == 0) {
        // A first pass over the records just for the extent; when several set the window, the last
        // one wins.
        std::size_t pos = first;
        while (pos + 6 <= size) {
            ByteReader q(data + pos, size - pos);
            // Lengths count 16-bit words. In 32 bits 0x80000000 * 2 would wrap to 0, hence the
            // 64-bit product. The minimum of 6 covers the length and function fields and
            // guarantees that the walk moves on.
            const uint64_t bytes = uint64_t{q.le32()} * 2;
            const uint16_t fn = q.le16();
            if (bytes < 6 || bytes > size - pos || fn == kWmfEof) break;
            if (fn == kWmfSetWindowOrg) {
                ey0 = static_cast<int16_t>(q.le16());
                ex0 = static_cast<int16_t>(q.le16());
            } else if (fn == kWmfSetWindowExt) {
                eh = static_cast<int16_t>(q.le16());
                ew = static_cast<int16_t>(q.le16());
            }
            pos += static_cast<std::size_t>(bytes);
        }
    }
    if (ew == 0 || eh == 0) return false;
    // Extents may be negative for flipped axes. Only the size drops the sign; the scales below
    // keep it.
    const double nw = std::abs(ew) * natural_scale, nh = std::abs(eh) * natural_scale;
    // The lower bound of 1 keeps a tiny picture from truncating to 0 pixels.
    const int32_t ow = width > 0 ? width : static_cast<int32_t>(std::clamp(nw, 1.0, double{kMaxReadSide}));
    const int32_t oh = height > 0 ? height : static_cast<int32_t>(std::clamp(nh, 1.0, double{kMaxReadSide}));
    if (!make_background(ow, oh, background, out)) return false;
    Canvas canvas{&out};
    canvas.x0 = ex0;
    canvas.y0 = ey0;
    // With ew = -100 and ow = 200 the scale is -2, so a point 50 units below ex0 lands at +100,
    // inside the picture.
    canvas.sx = ow / ew;
    canvas.sy = oh / eh;

    std::size_t pos = first;
    // The canvas mapping stays at its defaults here, so record coordinates reach the output
    // through x0, y0 and the scales alone.
    while (pos + 6 <= size) {
        ByteReader q(data + pos, size - pos);
        const uint64_t bytes = uint64_t{q.le32()} * 2;
        const uint16_t fn = q.le16();
        if (bytes < 6 || bytes > size - pos || fn == kWmfEof) break;
        ByteReader p(data + pos + 6, static_cast<std::size_t>(bytes) - 6);
        auto s16 = [&p] { return static_cast<int16_t>(p.le16()); };
        Raster dib;
        auto dib_here = [&]() {
            // The bitmap is whatever follows the parameters, so call this only after reading them
            // all. Header and bits are adjacent, and dib_bits_offset finds the border between
            // them.
            const std::size_t n = p.remaining();
            if (n < 40) return false;
            const std::size_t bits = dib_bits_offset(p.here(), n);
            return bits < n && decode_dib(p.here(), bits, p.here() + bits, n - bits, dib);
        };
        if (fn == kWmfStretchDib || fn == kWmfDibStretchBlt) {
            const uint32_t rop = p.le32();
            // StretchDIB has one field more than DIBStretchBlt; after it both share a layout.
            if (fn == kWmfStretchDib) p.skip(2);  // colour usage
            const int16_t sh = s16(), sw = s16(), ys = s16(), xs = s16();
            const int16_t dh = s16(), dw = s16(), yd = s16(), xd = s16();
            if (p.ok() && rop == kSrcCopy && dib_here()) canvas.draw(dib, xs, ys, sw, sh, xd, yd, dw, dh);
        } else if (fn == kWmfDibBitBlt) {
            const uint32_t rop = p.le32();
            // One size serves source and target, as this record does not stretch.
            const int16_t ys = s16(), xs = s16(), h = s16(), w = s16(), yd = s16(), xd = s16();
            if (p.ok() && rop == kSrcCopy && dib_here()) canvas.draw(dib, xs, ys, w, h, xd, yd, w, h);
        }
        pos += static_cast<std::size_t>(bytes);
    }
    return true;
}

}  // namespace

bool read_metafile(const char* path, int32_t width, int32_t height, uint32_t background, Raster& out_rgb) {
    out_rgb.release();
    HeapVector<uint8_t> data;
    if (!detail::read_file(path, data)) return false;
    const FileType type = guess_file_type(data.data(), data.size());
    bool ok = false;
    // Vectors in the renderers throw when memory runs out; callers of this function get false
    // instead.
    try {
        if (type == FileType::Emf)
            ok = render_emf(data.data(), data.size(), width, height, background, out_rgb);
        if (type == FileType::Wmf)
            ok = render_wmf(data.data(), data.size(), width, height, background, out_rgb);
    } catch (const std::exception&) {  // allocation refused or too large
        ok = false;
    }
    // A failure may come after the background was already allocated, so the raster is emptied
    // again.
    if (!ok) out_rgb.release();
    return ok;
}

bool write_rgb_to_emf(const char* path, const uint8_t* rgb, int32_t width, int32_t height, int32_t stride) {
    if (!path || !detail::valid_source(rgb, width, height, stride, 3)) return false;
    // DIB rows are padded to 4 bytes: a width of 5 needs 15 bytes and gets 16.
    const uint64_t row = ((static_cast<uint64_t>(width) * 24 + 31) / 32) * 4;
    const uint64_t bits = row * static_cast<uint64_t>(height);
    constexpr uint32_t kHeaderBytes = 108, kFixed = 80, kInfo = 40, kEofBytes = 20;
    // For 2 x 2 pixels: rows of 8 bytes, 16 bytes of bits, a record of 80 + 40 + 16 = 136 and a
    // file of 108 + 136 + 20 = 264. The parts are multiples of 4, as record lengths must be.
    const uint64_t record = kFixed + kInfo + bits;
    const uint64_t total = kHeaderBytes + record + kEofBytes;
    // The size fields in the file have 32 bits.
    if (total > 0xFFFFFFFFull) return false;
    // A 96-dpi reference device of 1920 x 1080 pixels; the frame is in
    // hundredths of a millimetre.
    const uint32_t frame_r = static_cast<uint32_t>((static_cast<uint64_t>(width) * 2540 + 48) / 96) - 1;
    // Adding 48 rounds to the nearest unit, and the last one is included in the frame: 96 pixels
    // are one inch, 2540 units, so the edge is 2539.
    const uint32_t frame_b = static_cast<uint32_t>((static_cast<uint64_t>(height) * 2540 + 48) / 96) - 1;
    // Results of the single puts are not tested: OutFile remembers a failed write, and close() at
    // the end reports it.
    detail::OutFile f(path);
    if (!f) return false;
    // Header record.
    f.put_le32(kEmrHeader);
    f.put_le32(kHeaderBytes);
    f.put_le32(0);
    f.put_le32(0);
    // Inclusive edges, hence the - 1; render_emf adds it back.
    f.put_le32(static_cast<uint32_t>(width - 1));
    f.put_le32(static_cast<uint32_t>(height - 1));
    f.put_le32(0);
    f.put_le32(0);
    f.put_le32(frame_r);
    f.put_le32(frame_b);
    f.put_le32(0x464D4520u);  // " EMF"
    f.put_le32(0x10000u);
    f.put_le32(static_cast<uint32_t>(total));
    f.put_le32(3);  // records
    f.put_le16(1);  // handles
    f.put_le16(0);
    f.put_le32(0);  // description
    f.put_le32(0);
    f.put_le32(0);  // palette entries
    f.put_le32(1920);
    f.put_le32(1080);
    // Device size in whole millimetres, 1920 * 25.4 / 96 = 508 and 285.75 rounded to 286; the
    // micrometre fields further down hold the exact values.
    f.put_le32(508);
    f.put_le32(286);
    f.put_le32(0);  // pixel format
    f.put_le32(0);
    f.put_le32(0);  // OpenGL
    f.put_le32(508000);
    f.put_le32(285750);
    // StretchDIBits record with the whole picture.
    f.put_le32(kEmrStretchDIBits);
    f.put_le32(static_cast<uint32_t>(record));
    f.put_le32(0);
    f.put_le32(0);
    f.put_le32(static_cast<uint32_t>(width - 1));
    f.put_le32(static_cast<uint32_t>(height - 1));
    f.put_le32(0);  // destination x, y
    f.put_le32(0);
    f.put_le32(0);  // source x, y
    f.put_le32(0);
    f.put_le32(static_cast<uint32_t>(width));
    f.put_le32(static_cast<uint32_t>(height));
    // Offsets from the start of this record: the info header follows the 80 fixed bytes, and the
    // bits follow it at 120.
    f.put_le32(kFixed);
    f.put_le32(kInfo);
    f.put_le32(kFixed + kInfo);
    f.put_le32(static_cast<uint32_t>(bits));
    f.put_le32(0);  // colours are RGB
    f.put_le32(kSrcCopy);
    f.put_le32(static_cast<uint32_t>(width));
    f.put_le32(static_cast<uint32_t>(height));
    // The bitmap's info header: 24-bit, bottom-up.
    f.put_le32(kInfo);
    f.put_le32(static_cast<uint32_t>(width));
    // A positive height declares the rows bottom-up, which the loop below has to match.
    f.put_le32(static_cast<uint32_t>(height));
    f.put_le16(1);
    f.put_le16(24);
    f.put_le32(0);
    f.put_le32(static_cast<uint32_t>(bits));
    f.put_le32(3780);  // 96 dpi in pixels per metre
    f.put_le32(3780);
    f.put_le32(0);
    f.put_le32(0);
    // Zeroed once, so the padding bytes at the end stay 0; the loop only overwrites the first 3 *
    // width bytes.
    HeapVector<uint8_t> line(static_cast<std::size_t>(row), 0);
    for (int32_t y = height - 1; y >= 0; --y) {
        const uint8_t* s = rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        for (int32_t x = 0; x < width; ++x) {
            // DIB pixels are stored blue, green, red, so the outer channels swap.
            line[3 * static_cast<std::size_t>(x)] = s[3 * x + 2];
            line[3 * static_cast<std::size_t>(x) + 1] = s[3 * x + 1];
            line[3 * static_cast<std::size_t>(x) + 2] = s[3 * x];
        }
        if (!f.write(line.data(), line.size())) return false;
    }
    // End-of-file record.
    f.put_le32(kEmrEof);
    f.put_le32(kEofBytes);
    // No palette entries, the offset where they would start, and the record's length once more as
    // its last field.
    f.put_le32(0);
    f.put_le32(16);
    f.put_le32(kEofBytes);
    return f.close();
}

}  // namespace vel::imaging
