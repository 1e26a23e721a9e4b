// JPEG through libjpeg-turbo: grey, YCbCr, RGB and (Adobe) CMYK in, 8-bit
// RGBA out; RGB written with the JFIF density.
// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
// jerror.h after jpeglib.h: it names the warning codes.
#include <jerror.h>

#include <csetjmp>

#include "platform/imaging/codec_io.h"

namespace vel::imaging {
namespace detail {
namespace {

// Decodes JPEG data in memory to RGBA rows, reads size and density from the header alone, and
// compresses RGB rows to a file or to memory. libjpeg reports fatal errors through a callback that
// must not return, so install_errors routes them to on_error, which longjmps to the setjmp point
// last armed in ErrorManager. The helpers that decode or compress arm a point of their own first.
// Decoding runs start, allocation, read_rows and, if needed, a CMYK conversion; writing runs open
// or open_memory, one write_line per row, then finish.
struct ErrorManager {
    // Must stay the first member: libjpeg keeps a pointer to this base, and on_error casts that
    // pointer back to the whole ErrorManager.
    jpeg_error_mgr base;
    // Valid only while the function that called setjmp is still running, so it is armed again
    // after a helper that armed it has returned.
    std::jmp_buf jump;
};

[[noreturn]] void on_error(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}
// Replaces libjpeg's default, which prints to stderr.
void on_message(j_common_ptr) {}

// A stream that ends before the picture does is refused rather than padded
// with grey; other warnings let decoding go on.
void on_emit(j_common_ptr cinfo, int level) {
    // Negative levels are warnings, the others trace messages. Raising the end-of-data warning to
    // on_error makes it end the decode like a fatal error.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) on_error(cinfo);
}

void install_errors(jpeg_error_mgr* base) {
    // Has to run first: it fills the whole table with defaults and would overwrite the three
    // handlers set below.
    jpeg_std_error(base);
    base->error_exit = on_error;
    base->output_message = on_message;
    base->emit_message = on_emit;
}

// Header and decompression start; false on damage. The file's first
// picture becomes RGBA, or CMYK for the caller to convert.
bool start(jpeg_decompress_struct& cinfo, ErrorManager& err, const uint8_t* data, std::size_t size,
           bool decode) {
    if (setjmp(err.jump)) return false;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (!decode) return true;
    // Checked before jpeg_start_decompress, which for progressive files already allocates buffers
    // for the whole picture.
    if (!acceptable_size(cinfo.image_width, cinfo.image_height)) return false;
    // libjpeg turns YCCK into CMYK but neither into RGB, so decode_jpeg finishes that step itself.
    // Other colour spaces come out as RGBA directly, with alpha 255.
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK)
        cinfo.out_color_space = JCS_CMYK;
    else
        cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    return true;
}

// Needs a raster already allocated to the output size with 4 bytes per pixel. jpeg_read_scanlines
// advances output_scanline itself, which is what ends the loop.
bool read_rows(jpeg_decompress_struct& cinfo, ErrorManager& err, Raster& out) {
    if (setjmp(err.jump)) return false;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.row(static_cast<int32_t>(cinfo.output_scanline));
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

}  // namespace

bool decode_jpeg(const uint8_t* data, std::size_t size, Raster& out) {
    out.release();
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = &err.base;
    install_errors(&err.base);
    // Covers a failure in jpeg_create_decompress; start and read_rows then arm the same buffer for
    // their own calls and report through their result.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    bool ok = start(cinfo, err, data, size, true);
    // Both output formats chosen in start, RGBA and CMYK, have 4 components, so one raster layout
    // serves both and the CMYK conversion can work in place.
    ok = ok && cinfo.output_components == 4 &&
         out.allocate(static_cast<int32_t>(cinfo.output_width), static_cast<int32_t>(cinfo.output_height), 4);
    ok = ok && read_rows(cinfo, err, out);
    if (ok && cinfo.out_color_space == JCS_CMYK) {
        // Adobe's CMYK is stored inverted: each byte is 255 - ink.
        const bool inverted = cinfo.saw_Adobe_marker;
        for (int32_t y = 0; y < out.height; ++y) {
            uint8_t* p = out.row(y);
            for (int32_t x = 0; x < out.width; ++x, p += 4) {
                uint32_t c = p[0], m = p[1], ye = p[2], k = p[3];
                // Brings plain ink values to the inverted form, so that one formula serves both
                // cases: ink 55 becomes 200, the light left over.
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    ye = 255 - ye;
                    k = 255 - k;
                }
                // Light left by the colour ink times light left by black: c = 200 and k = 128 give
                // 200 * 128 / 255 = 100. The product fits easily in 32 bits.
                p[0] = static_cast<uint8_t>(c * k / 255);
                p[1] = static_cast<uint8_t>(m * k / 255);
                p[2] = static_cast<uint8_t>(ye * k / 255);
                p[3] = 255;
            }
        }
    }
    jpeg_destroy_decompress(&cinfo);
    // Drops rows already decoded, so a failed call leaves the raster empty.
    if (!ok) out.release();
    return ok;
}

bool info_jpeg(const uint8_t* data, std::size_t size, ImageInfo& out) {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = &err.base;
    install_errors(&err.base);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // With decode false, start stops after the header and no pixels are decompressed.
    const bool ok = start(cinfo, err, data, size, false);
    if (ok) {
        out.width = static_cast<int32_t>(cinfo.image_width);
        out.height = static_cast<int32_t>(cinfo.image_height);
        // Without a JFIF marker the file states no density, and the resolution in `out` keeps the
        // value it came with.
        if (cinfo.saw_JFIF_marker)
            out.resolution =
                Resolution{cinfo.X_density, cinfo.Y_density, static_cast<int32_t>(cinfo.density_unit)};
    }
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

}  // namespace detail

namespace {

// JFIF stores densities in 16 bits. Clamping turns 70000 into 65535, where a plain cast would wrap
// to 4464.
uint16_t density(uint32_t v) {
    return static_cast<uint16_t>(v > 65535 ? 65535 : v);
}

class JpegLineWriter final : public LineWriter {
  public:
    ~JpegLineWriter() override {
        // created_ is false if creation never succeeded or finish already destroyed the
        // compressor, so it is destroyed at most once.
        if (created_) jpeg_destroy_compress(&cinfo_);
        if (file_) std::fclose(file_);
        std::free(memory_);
    }

    bool open(const char* path, int32_t width, int32_t height, const JpegOptions& options,
              const Resolution& res) {
        // 65500 is libjpeg's own limit on a side.
        if (!path || width <= 0 || height <= 0 || width > 65500 || height > 65500) return false;
        file_ = std::fopen(path, "wb");
        if (!file_) return false;
        cinfo_.err = &err_.base;
        detail::install_errors(&err_.base);
        return start(width, height, options, res);
    }
    // Compresses into memory instead: see encoded() once finished.
    bool open_memory(int32_t width, int32_t height, const JpegOptions& options) {
        if (width <= 0 || height <= 0 || width > 65500 || height > 65500) return false;
        cinfo_.err = &err_.base;
        detail::install_errors(&err_.base);
        return start(width, height, options, Resolution{});
    }
    // Meaningful only after finish succeeded: libjpeg stores the final pointer and size when
    // compression ends. The block belongs to the writer, so copy it before the writer goes away.
    const uint8_t* encoded() const { return memory_; }
    std::size_t encoded_size() const { return memory_size_; }

    // Takes one row of width * 3 bytes, top row first. Rows beyond the declared height are
    // refused, as are all calls after a libjpeg error.
    bool write_line(const uint8_t* row) override {
        if (!created_ || failed_ || cinfo_.next_scanline >= cinfo_.image_height) return false;
        if (setjmp(err_.jump)) return fail();
        // libjpeg's row type is not const, but compression only reads the samples.
        JSAMPROW r = const_cast<JSAMPROW>(row);
        return jpeg_write_scanlines(&cinfo_, &r, 1) == 1;
    }

    bool finish() override {
        // Exactly the declared number of rows must have been written. A second call fails too,
        // since the first one clears created_.
        if (!created_ || failed_ || cinfo_.next_scanline != cinfo_.image_height) return false;
        if (setjmp(err_.jump)) return fail();
        // Writes out what libjpeg still buffers, so it must come before the file is closed.
        jpeg_finish_compress(&cinfo_);
        jpeg_destroy_compress(&cinfo_);
        created_ = false;
        return close_file();
    }

  private:
    // Kept out of finish(), whose locals a longjmp could clobber.
    [[gnu::noinline]] bool close_file() {
        if (!file_) return true;  // compressed into memory
        // The C library may hold back data until now, so a full disk can show up only in this
        // result.
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        return closed;
    }
    bool start(int32_t width, int32_t height, const JpegOptions& options, const Resolution& res) {
        if (setjmp(err_.jump)) return fail();
        jpeg_create_compress(&cinfo_);
        // Set only once creation has returned, as it allows the other methods and the destructor
        // to use the compressor.
        created_ = true;
        if (file_)
            jpeg_stdio_dest(&cinfo_, file_);
        else
            jpeg_mem_dest(&cinfo_, &memory_, &memory_size_);
        cinfo_.image_width = static_cast<JDIMENSION>(width);
        cinfo_.image_height = static_cast<JDIMENSION>(height);
        cinfo_.input_components = 3;
        cinfo_.in_color_space = JCS_RGB;
        // Needs in_color_space to be set already, and resets quality, sampling and density, so the
        // choices below must follow it.
        jpeg_set_defaults(&cinfo_);
        // TRUE keeps the quantisation entries within 8 bits, as baseline JPEG requires.
        jpeg_set_quality(&cinfo_, options.quality, TRUE);
        cinfo_.dct_method = JDCT_ISLOW;
        cinfo_.smoothing_factor = 0;
        // The defaults store chroma at half size both ways; factors of 1 for each component keep
        // it at full size.
        if (options.full_chroma)
            for (int c = 0; c < cinfo_.num_components; ++c) {
                cinfo_.comp_info[c].h_samp_factor = 1;
                cinfo_.comp_info[c].v_samp_factor = 1;
            }
        cinfo_.write_JFIF_header = TRUE;
        // An unknown unit or a density of 0 x 0 leaves libjpeg's defaults in place.
        if (res.unit >= 0 && res.unit <= 2 && (res.x != 0 || res.y != 0)) {
            cinfo_.density_unit = static_cast<UINT8>(res.unit);
            cinfo_.X_density = density(res.x);
            cinfo_.Y_density = density(res.y);
        }
        jpeg_start_compress(&cinfo_, TRUE);
        return true;
    }
    bool fail() {
        failed_ = true;
        return false;
    }

    std::FILE* file_ = nullptr;
    unsigned char* memory_ = nullptr;  // libjpeg's own block
    unsigned long memory_size_ = 0;
    jpeg_compress_struct cinfo_{};
    detail::ErrorManager err_{};
    bool created_ = false;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<LineWriter> open_jpeg_lines(const char* path, int32_t width, int32_t height,
                                            const JpegOptions& options, const Resolution& res) {
    auto writer = std::make_unique<JpegLineWriter>();
    if (!writer->open(path, width, height, options, res)) return nullptr;
    return writer;
}

bool write_jpeg(const char* path, const uint8_t* rgb, int32_t width, int32_t height, int32_t stride,
                const JpegOptions& options, const Resolution& res) {
    if (!detail::valid_source(rgb, width, height, stride, 3)) return false;
    auto writer = open_jpeg_lines(path, width, height, options, res);
    if (!writer) return false;
    // The row offset is computed in size_t because it can pass 32-bit int: row 40000 at a stride
    // of 60000 is 2400000000.
    for (int32_t y = 0; y < height; ++y)
        if (!writer->write_line(rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride)))
            return false;
    return writer->finish();
}

bool encode_jpeg(const uint8_t* rgb, int32_t width, int32_t height, int32_t stride,
                 const JpegOptions& options, HeapBuffer<uint8_t>& out) {
    out = HeapBuffer<uint8_t>();
    if (!detail::valid_source(rgb, width, height, stride, 3)) return false;
    JpegLineWriter writer;
    if (!writer.open_memory(width, height, options)) return false;
    for (int32_t y = 0; y < height; ++y)
        if (!writer.write_line(rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride)))
            return false;
    // The order matters: encoded_size() is final only after finish, and || evaluates finish first.
    if (!writer.finish() || !out.allocate(writer.encoded_size())) return false;
    std::memcpy(out.data(), writer.encoded(), writer.encoded_size());
    return true;
}

}  // namespace vel::imaging
