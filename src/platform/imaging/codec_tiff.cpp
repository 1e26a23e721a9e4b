// TIFF through libtiff: the first image of any layout libtiff's RGBA
// interface reads; written as 8-bit RGB or RGBA (unassociated alpha), LZW
// with the horizontal predictor, strips of 8 rows, resolution in its unit.
#include <tiffio.h>

#include <cmath>
#include <memory>

#include "platform/imaging/codec_io.h"

namespace vel::imaging {
namespace detail {
namespace {

// The state behind libtiff's callbacks. It doesn't own the bytes, and both it and they must
// outlive the TIFF handle, which keeps a pointer to it.
struct MemoryFile {
    const uint8_t* data;
    toff_t size;
    toff_t pos;
};

// Gives what is left when less than n remains: with size 100 and pos 90, a request for 20 copies
// 10. At or past the end it returns 0, which also covers a seek beyond the data.
tmsize_t mem_read(thandle_t h, void* buf, tmsize_t n) {
    auto* m = static_cast<MemoryFile*>(h);
    if (n <= 0 || m->pos >= m->size) return 0;
    const toff_t left = m->size - m->pos;
    const toff_t take = static_cast<toff_t>(n) < left ? static_cast<toff_t>(n) : left;
    std::memcpy(buf, m->data + m->pos, static_cast<std::size_t>(take));
    m->pos += take;
    return static_cast<tmsize_t>(take);
}
tmsize_t mem_write(thandle_t, void*, tmsize_t) {
    return 0;
}
// toff_t is unsigned, so a negative offset arrives as a huge value and the wrapping sum still
// lands in the right place. Positions past the end are allowed here and dealt with in mem_read.
toff_t mem_seek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<MemoryFile*>(h);
    toff_t base = 0;
    if (whence == SEEK_CUR) base = m->pos;
    if (whence == SEEK_END) base = m->size;
    m->pos = base + off;
    return m->pos;
}
// There is nothing to release, as the bytes belong to the caller of decode_tiff or info_tiff.
int mem_close(thandle_t) {
    return 0;
}
toff_t mem_size(thandle_t h) {
    return static_cast<MemoryFile*>(h)->size;
}
// Returning 0 says that mapping isn't available, so libtiff fetches everything through mem_read.
int mem_map(thandle_t, void**, toff_t*) {
    return 0;
}
void mem_unmap(thandle_t, void*, toff_t) {}

// The non-zero result tells libtiff the message has been dealt with, which keeps it from going on
// to the global handlers and their output on stderr.
int quiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// The handlers are set per handle, so other users of libtiff in the process keep theirs. The
// caller must free the result.
TIFFOpenOptions* quiet_options() {
    TIFFOpenOptions* o = TIFFOpenOptionsAlloc();
    if (!o) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(o, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(o, quiet, nullptr);
    // Caps any single allocation at the bytes of an RGBA picture of the largest accepted pixel
    // count, so that sizes claimed in a damaged file can't ask for more.
    TIFFOpenOptionsSetMaxSingleMemAlloc(o, static_cast<tmsize_t>(kMaxReadPixels * 4));
    return o;
}

TIFF* open_memory(MemoryFile& m) {
    TIFFOpenOptions* o = quiet_options();
    if (!o) return nullptr;
    TIFF* tif = TIFFClientOpenExt("memory", "rm", &m, mem_read, mem_write, mem_seek, mem_close, mem_size,
                                  mem_map, mem_unmap, o);
    // libtiff copies the options while opening, so they can go at once, whether or not the open
    // succeeded.
    TIFFOpenOptionsFree(o);
    return tif;
}

// Lets decode_tiff carry on with ink layouts that TIFFRGBAImageOK turns down, such as 16-bit
// samples, because read_cmyk_lines can take them. A missing tag counts as not CMYK.
bool is_cmyk(TIFF* tif) {
    uint16_t photometric = 0;
    return TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) && photometric == PHOTOMETRIC_SEPARATED;
}

// Stripped 8-bit RGB, RGBA and grey are read line by line as stored: the
// RGBA interface would premultiply unassociated alpha.
bool read_plain_lines(TIFF* tif, Raster& out) {
    uint16_t bits = 0, samples = 0, planar = 0, photometric = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    // Read without a default: a file that doesn't state its colour model is left to the other
    // readers.
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    const bool rgb = photometric == PHOTOMETRIC_RGB && (samples == 3 || samples == 4);
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK && (samples == 1 || samples == 2);
    // Returning false here means "not my layout" and not a broken file; nothing has been written
    // to out yet, and decode_tiff tries the next reader.
    if (TIFFIsTiled(tif) || bits != 8 || planar != PLANARCONFIG_CONTIG ||
        orientation != ORIENTATION_TOPLEFT || !(rgb || grey))
        return false;
    const tmsize_t line_bytes = TIFFScanlineSize(tif);
    // The inner loop reads width * samples bytes from the line, so a scanline libtiff reports as
    // shorter must be refused first.
    if (line_bytes < static_cast<tmsize_t>(out.width) * samples) return false;
    HeapVector<uint8_t> line(static_cast<std::size_t>(line_bytes));
    for (int32_t y = 0; y < out.height; ++y) {
        // A line that fails also returns false. decode_tiff then goes on to the RGBA interface,
        // which fills the raster again from the start.
        if (TIFFReadScanline(tif, line.data(), static_cast<uint32_t>(y), 0) != 1) return false;
        uint8_t* p = out.row(y);
        const uint8_t* s = line.data();
        for (int32_t x = 0; x < out.width; ++x, p += 4, s += samples) {
            if (rgb) {
                p[0] = s[0];
                p[1] = s[1];
                p[2] = s[2];
                p[3] = samples == 4 ? s[3] : 255;
            } else {
                p[0] = p[1] = p[2] = s[0];
                p[3] = samples == 2 ? s[1] : 255;
            }
        }
    }
    return true;
}

// CMYK ink (8 or 16 bits, interleaved or in planes, an optional fifth sample
// as alpha) line by line: the RGBA interface takes only 8-bit interleaved
// ink. Each colour is (255 - ink) scaled by (255 - black), as that interface
// converts, from the high byte of 16-bit samples.
bool read_cmyk_lines(TIFF* tif, Raster& out) {
    uint16_t bits = 0, samples = 0, planar = 0, photometric = 0, inkset = INKSET_CMYK;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkset);
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) || photometric != PHOTOMETRIC_SEPARATED ||
        inkset != INKSET_CMYK || samples < 4 || (bits != 8 && bits != 16) || TIFFIsTiled(tif) ||
        orientation != ORIENTATION_TOPLEFT)
        return false;
    const bool planes = planar == PLANARCONFIG_SEPARATE;
    // Samples past the fifth are ignored: interleaved ones are stepped over and separate planes
    // beyond it aren't read.
    const uint32_t used = samples >= 5 ? 5 : 4;
    const std::size_t sample_bytes = bits / 8;
    // The distance from one pixel to the next in a line. Five interleaved 16-bit samples give 10
    // bytes; in planes it is just the 2 bytes of one sample.
    const std::size_t step = planes ? sample_bytes : sample_bytes * samples;
    const tmsize_t line_bytes = TIFFScanlineSize(tif);
    if (line_bytes < static_cast<tmsize_t>(out.width * step)) return false;
    // For separate planes libtiff's scanline size covers one plane, so the buffer holds one such
    // line per used plane, one after another.
    HeapVector<uint8_t> lines(static_cast<std::size_t>(line_bytes) * (planes ? used : 1));
    // The high byte of a sample: little-endian in memory after libtiff's swab.
    const std::size_t high = sample_bytes == 2 ? 1 : 0;
    for (int32_t y = 0; y < out.height; ++y) {
        if (planes) {
            for (uint32_t c = 0; c < used; ++c)
                if (TIFFReadScanline(tif, lines.data() + c * static_cast<std::size_t>(line_bytes),
                                     static_cast<uint32_t>(y), static_cast<uint16_t>(c)) != 1)
                    return false;
        } else if (TIFFReadScanline(tif, lines.data(), static_cast<uint32_t>(y), 0) != 1) {
            return false;
        }
        // Finds sample c of pixel x in either arrangement. With four interleaved 16-bit samples, x
        // = 2 and c = 1 give 2 * 8 + 1 * 2 = 18, plus 1 for the high byte. In planes with 200-byte
        // lines the same sample is at 200 + 2 * 2 + 1 = 205.
        auto ink = [&](int32_t x, uint32_t c) -> uint32_t {
            const std::size_t at =
                planes ? c * static_cast<std::size_t>(line_bytes) + x * step : x * step + c * sample_bytes;
            return lines[at + high];
        };
        uint8_t* p = out.row(y);
        for (int32_t x = 0; x < out.width; ++x, p += 4) {
            // With ink 55 and black 55 both factors are 200, and 200 * 200 / 255 gives 156. Full
            // black makes k zero and the pixel black whatever the other inks are.
            const uint32_t k = 255 - ink(x, 3);
            for (uint32_t c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(k * (255 - ink(x, c)) / 255);
            p[3] = used == 5 ? static_cast<uint8_t>(ink(x, 4)) : 255;
        }
    }
    return true;
}

}  // namespace

// Tries the readers from the most exact to the most general: stored RGB or grey lines, CMYK lines,
// then libtiff's own conversion. The memory file is declared before the closer, so it is destroyed
// after it and is still there when TIFFClose runs.
bool decode_tiff(const uint8_t* data, std::size_t size, Raster& out) {
    out.release();
    MemoryFile m{data, size, 0};
    TIFF* tif = open_memory(m);
    if (!tif) return false;
    // A refused line buffer throws out of here: the handle still closes.
    const std::unique_ptr<TIFF, void (*)(TIFF*)> closer(tif, TIFFClose);
    uint32_t w = 0, h = 0;
    char message[1024] = {};
    // The order matters: the size is checked before the casts to int32_t and before memory is
    // taken for the raster. The RGBA call used as the last resort is passed 0 for its
    // stop-on-error argument, so damaged strips don't by themselves end the reading.
    bool ok = TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) &&
              acceptable_size(w, h) && (TIFFRGBAImageOK(tif, message) || is_cmyk(tif)) &&
              out.allocate(static_cast<int32_t>(w), static_cast<int32_t>(h), 4);
    // Other layouts go through the RGBA interface, which gives packed
    // A<<24 | B<<16 | G<<8 | R: R, G, B, A in memory on the little-endian
    // machines the engine runs on.
    ok = ok && (read_plain_lines(tif, out) || read_cmyk_lines(tif, out) ||
                TIFFReadRGBAImageOriented(tif, w, h, reinterpret_cast<uint32_t*>(out.pixels),
                                          ORIENTATION_TOPLEFT, 0));
    // A reader may have filled some rows before it failed; a partial picture is never handed out.
    if (!ok) out.release();
    return ok;
}

// Reads only the tags of the first image and decodes no pixels, so success here doesn't promise
// that decode_tiff accepts the layout.
bool info_tiff(const uint8_t* data, std::size_t size, ImageInfo& out) {
    MemoryFile m{data, size, 0};
    TIFF* tif = open_memory(m);
    if (!tif) return false;
    uint32_t w = 0, h = 0;
    const bool ok = TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    if (ok) {
        out.width = static_cast<int32_t>(w);
        out.height = static_cast<int32_t>(h);
        float xr = 0, yr = 0;
        uint16_t unit = RESUNIT_INCH;
        // Without a horizontal resolution the resolution in out stays as it was. A missing
        // vertical one is taken to equal the horizontal, and a missing unit falls back to inches.
        if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xr)) {
            if (!TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yr)) yr = xr;
            TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
            // Drops the fraction, so 72.9 becomes 72. NaN, infinity, negative values and those
            // from 2^32 up become 0, because converting them to uint32_t would be undefined.
            auto whole = [](float v) {
                return (std::isfinite(v) && v >= 0.0f && v < 4294967296.0f) ? static_cast<uint32_t>(v) : 0u;
            };
            out.resolution = Resolution{whole(xr), whole(yr), unit};
        }
    }
    TIFFClose(tif);
    return ok;
}

}  // namespace detail

namespace {

// Used in the order open, one write_line per row from the top, finish. The tags must all be set in
// open, before the first scanline fixes the layout.
class TiffLineWriter final : public LineWriter {
  public:
    // Closes the handle when the writer is dropped before finish, for instance after a refused tag
    // or a failed line.
    ~TiffLineWriter() override {
        if (tif_) TIFFClose(tif_);
    }
    bool open(const char* path, int32_t width, int32_t height, int32_t channels, const Resolution& res) {
        if (!path || width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return false;
        TIFFOpenOptions* o = detail::quiet_options();
        if (!o) return false;
        tif_ = TIFFOpenExt(path, "w", o);
        TIFFOpenOptionsFree(o);
        if (!tif_) return false;
        // Stops at the first tag libtiff refuses. Compression has to come before the predictor,
        // since libtiff knows the predictor tag only once a codec that uses it has been chosen.
        bool ok = TIFFSetField(tif_, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width)) &&
                  TIFFSetField(tif_, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height)) &&
                  TIFFSetField(tif_, TIFFTAG_BITSPERSAMPLE, 8) &&
                  TIFFSetField(tif_, TIFFTAG_SAMPLESPERPIXEL, channels) &&
                  TIFFSetField(tif_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
                  TIFFSetField(tif_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
                  TIFFSetField(tif_, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
                  TIFFSetField(tif_, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
                  TIFFSetField(tif_, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) &&
                  TIFFSetField(tif_, TIFFTAG_ROWSPERSTRIP, 8);
        // The fourth sample has to be declared, or readers couldn't tell that it is alpha and that
        // the colours aren't multiplied by it.
        if (ok && channels == 4) {
            const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            ok = TIFFSetField(tif_, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        // A unit of 0 means that the caller gave no resolution, and the three tags are left out.
        if (ok && res.unit != 0) {
            ok = TIFFSetField(tif_, TIFFTAG_XRESOLUTION, static_cast<float>(res.x)) &&
                 TIFFSetField(tif_, TIFFTAG_YRESOLUTION, static_cast<float>(res.y)) &&
                 TIFFSetField(tif_, TIFFTAG_RESOLUTIONUNIT, static_cast<uint16_t>(res.unit));
        }
        // The buffer's size is also the number of bytes write_line copies, so each row passed in
        // must hold at least width * channels bytes.
        row_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(channels), 0);
        height_ = height;
        return ok;
    }
    bool write_line(const uint8_t* row) override {
        if (!tif_ || next_ >= height_) return false;
        // The predictor works in place, so the caller's row is copied first.
        std::memcpy(row_.data(), row, row_.size());
        if (TIFFWriteScanline(tif_, row_.data(), static_cast<uint32_t>(next_), 0) != 1) return false;
        // Advanced only after a successful write, so finish refuses a file in which a line failed.
        ++next_;
        return true;
    }
    // TIFFClose returns nothing, so the flush before it is what reports a failed write. Clearing
    // tif_ keeps the destructor from closing the handle a second time.
    bool finish() override {
        if (!tif_ || next_ != height_) return false;
        const bool ok = TIFFFlush(tif_) == 1;
        TIFFClose(tif_);
        tif_ = nullptr;
        return ok;
    }

  private:
    TIFF* tif_ = nullptr;
    HeapVector<uint8_t> row_;
    int32_t height_ = 0;
    int32_t next_ = 0;
};

}  // namespace

std::unique_ptr<LineWriter> open_tiff_lines(const char* path, int32_t width, int32_t height, int32_t channels,
                                            const Resolution& res) {
    // When open fails after the file was created, dropping the writer here closes the handle.
    auto writer = std::make_unique<TiffLineWriter>();
    if (!writer->open(path, width, height, channels, res)) return nullptr;
    return writer;
}

bool write_tiff(const char* path, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                int32_t channels, const Resolution& res) {
    if ((channels != 3 && channels != 4) || !detail::valid_source(pixels, width, height, stride, channels))
        return false;
    // The temporary unique_ptr lives until the whole expression ends, so the writer behind get()
    // stays valid throughout write_all_lines.
    return detail::write_all_lines(open_tiff_lines(path, width, height, channels, res).get(), pixels, height,
                                   stride);
}

}  // namespace vel::imaging
