// PNG through libpng: any colour type and depth in, 8-bit RGB or RGBA out,
// with the pHYs resolution.
#include <png.h>

#include <csetjmp>

#include "platform/imaging/codec_io.h"

namespace vel::imaging {
namespace detail {
namespace {

// Read position over the caller's bytes, which it does not own. libpng keeps a pointer to it
// through png_set_read_fn, so it must outlive the read struct. pos never exceeds size, which keeps
// the subtraction in read_from_memory from wrapping.
struct MemoryInput {
    const uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t count) {
    auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
    // With size 100 and pos 90, a request for 20 exceeds the 10 left. png_error does not return,
    // as on_error jumps away, so the copy is not reached.
    if (count > in->size - in->pos) png_error(png, "truncated");
    std::memcpy(out, in->data + in->pos, count);
    in->pos += count;
}

// Errors go back to the caller's setjmp without printing anything.
void on_error(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

// Reads the header chunks; false when they are damaged.
bool start_read(png_structp png, png_infop info) {
    // An error inside libpng lands here with a nonzero value. Each stage arms its own setjmp
    // because a jump into a function that has already returned is undefined. The stages hold no
    // objects with destructors, since a jump would skip them; those live in the calling function.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, kMaxReadSide, kMaxReadSide);
    png_read_info(png, info);
    return true;
}

// Every colour type becomes 8-bit RGBA: palettes and low depths are
// expanded, tRNS becomes alpha, 16-bit channels keep their high byte.
bool to_rgba8(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Must follow the transform requests: it recomputes the row size that decode_png then compares
    // with the raster's stride.
    png_read_update_info(png, info);
    return true;
}

bool decode_rows(png_structp png, png_bytep* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    // Reads the chunks after the pixels too, so a file cut off before its end chunk fails even
    // when all rows arrived.
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool decode_png(const uint8_t* data, std::size_t size, Raster& out) {
    out.release();
    MemoryInput input{data, size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &input, read_from_memory);
    bool ok = start_read(png, info);
    HeapBuffer<png_bytep> rows;  // refused without a throw: the structs below still go
    if (ok) {
        // Held in 64 bits so that a large unsigned size stays positive for the check; it is
        // narrowed only after acceptable_size has passed.
        const int64_t w = png_get_image_width(png, info);
        const int64_t h = png_get_image_height(png, info);
        ok = acceptable_size(w, h) && out.allocate(static_cast<int32_t>(w), static_cast<int32_t>(h), 4);
    }
    // libpng writes this many bytes through each row pointer, so it must equal the stride: 10
    // pixels need 40 bytes.
    ok = ok && to_rgba8(png, info) && png_get_rowbytes(png, info) == static_cast<png_size_t>(out.stride);
    ok = ok && rows.allocate(static_cast<std::size_t>(out.height));
    if (ok) {
        for (int32_t y = 0; y < out.height; ++y) rows[static_cast<std::size_t>(y)] = out.row(y);
        ok = decode_rows(png, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) out.release();
    return ok;
}

// Stops after the chunks ahead of the pixel data, so no picture is decoded. Without a pHYs chunk,
// out.resolution keeps the value it came with.
bool info_png(const uint8_t* data, std::size_t size, ImageInfo& out) {
    MemoryInput input{data, size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &input, read_from_memory);
    const bool ok = start_read(png, info);
    if (ok) {
        out.width = static_cast<int32_t>(png_get_image_width(png, info));
        out.height = static_cast<int32_t>(png_get_image_height(png, info));
        png_uint_32 rx = 0, ry = 0;
        int unit = 0;
        if (png_get_pHYs(png, info, &rx, &ry, &unit)) out.resolution = Resolution{rx, ry, unit};
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

}  // namespace detail

namespace {

// Writes a PNG row by row: open once, write_line exactly height times, then finish. The object
// owns the file and the libpng structs, and the destructor frees whatever an early failure or a
// missing finish left behind.
class PngLineWriter final : public LineWriter {
  public:
    ~PngLineWriter() override {
        if (png_) png_destroy_write_struct(&png_, &info_);
        if (file_) std::fclose(file_);
    }

    bool open(const char* path, int32_t width, int32_t height, int32_t channels, const Resolution& res) {
        if (!path || width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return false;
        file_ = std::fopen(path, "wb");
        if (!file_) return false;
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, detail::on_error, detail::on_warning);
        if (!png_) return false;
        info_ = png_create_info_struct(png_);
        if (!info_) return false;
        return start(width, height, channels, res);
    }

    bool write_line(const uint8_t* row) override {
        // The row count guards against more rows than the header announced; after an error libpng
        // is not entered again except to destroy the struct.
        if (!png_ || failed_ || rows_left_ <= 0) return false;
        if (setjmp(png_jmpbuf(png_))) return fail();
        png_write_row(png_, row);
        --rows_left_;
        return true;
    }

    bool finish() override {
        // Refuses to complete a picture with rows missing; the destructor then cleans up.
        if (!png_ || failed_ || rows_left_ != 0) return false;
        if (setjmp(png_jmpbuf(png_))) return fail();
        png_write_end(png_, info_);
        png_destroy_write_struct(&png_, &info_);
        png_ = nullptr;
        // Closing flushes buffered data, so a full disk may show only here. The pointer is cleared
        // either way to keep the destructor from closing the file twice.
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        return closed;
    }

  private:
    bool start(int32_t width, int32_t height, int32_t channels, const Resolution& res) {
        if (setjmp(png_jmpbuf(png_))) return fail();
        png_init_io(png_, file_);
        png_set_IHDR(png_, info_, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // An all-zero resolution writes no chunk. Units other than 1 are stored as unknown, which
        // leaves only the ratio of x to y meaningful. The chunk has to be set before
        // png_write_info.
        if (res.unit != 0 || res.x != 0 || res.y != 0)
            png_set_pHYs(png_, info_, res.x, res.y,
                         res.unit == 1 ? PNG_RESOLUTION_METER : PNG_RESOLUTION_UNKNOWN);
        png_write_info(png_, info_);
        // Set only once the header is out, so write_line refuses rows after a failed start.
        rows_left_ = height;
        return true;
    }
    bool fail() {
        failed_ = true;
        return false;
    }

    std::FILE* file_ = nullptr;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    int32_t rows_left_ = 0;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<LineWriter> open_png_lines(const char* path, int32_t width, int32_t height, int32_t channels,
                                           const Resolution& res) {
    auto writer = std::make_unique<PngLineWriter>();
    if (!writer->open(path, width, height, channels, res)) return nullptr;
    return writer;
}

bool write_png(const char* path, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
               int32_t channels, const Resolution& res) {
    // Checked before the file is opened, because opening with "wb" empties an existing file. The
    // temporary writer lives until write_all_lines returns.
    if ((channels != 3 && channels != 4) || !detail::valid_source(pixels, width, height, stride, channels))
        return false;
    return detail::write_all_lines(open_png_lines(path, width, height, channels, res).get(), pixels, height,
                                   stride);
}

}  // namespace vel::imaging
