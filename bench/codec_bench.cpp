// Reading and writing a 4000 x 3000 PNG (RGBA) and JPEG (RGB, quality 97)
// through the engine's exports, against libpng and libjpeg called directly
// with the same settings in the same run.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "velcore.h"

namespace {

constexpr int32_t kW = 4000;
constexpr int32_t kH = 3000;

// A photograph-like picture: smooth gradients with some grain, so that the
// codecs see realistic data.
const std::vector<uint8_t>& picture(int32_t channels) {
    // One buffer per channel count, kept for the whole process, so the references the benchmarks
    // hold stay valid. A count other than 3 selects the RGBA buffer; the callers here pass 3 or 4.
    static std::vector<uint8_t> rgb, rgba;
    std::vector<uint8_t>& p = channels == 3 ? rgb : rgba;
    // The first call for a channel count fills the buffer and later calls return it as it is. The
    // benchmarks call this ahead of their timing loops, so generating the picture is not measured.
    if (p.empty()) {
        p.resize(static_cast<size_t>(kW) * kH * channels);
        uint32_t seed = 1;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                // Unsigned arithmetic wraps modulo 2^32, and the fixed start value makes the
                // picture the same in each run. The first step gives 214013 + 2531011 = 2745024,
                // whose bits from 16 up are 41, so the first grain is 41 & 7 = 1.
                seed = seed * 214013u + 2531011u;
                const int grain = static_cast<int>((seed >> 16) & 7);
                uint8_t* q = &p[(static_cast<size_t>(y) * kW + x) * channels];
                // The mask wraps instead of clamping: at x = 3999 the ramp is 254, and a grain of
                // 7 gives 261, stored as 5.
                q[0] = static_cast<uint8_t>((x * 255 / kW + grain) & 0xFF);
                q[1] = static_cast<uint8_t>((y * 255 / kH + grain) & 0xFF);
                q[2] = static_cast<uint8_t>(((x + y) / 30 + grain) & 0xFF);
                // Alpha falls by one every 500 columns, from 255 at the left edge to 248 in the
                // last band.
                if (channels == 4) q[3] = static_cast<uint8_t>(255 - (x / 500));
            }
    }
    return p;
}

std::string path(const char* name) {
    return std::string("/tmp/velcore-bench-") + name;
}

// --- the libraries directly -------------------------------------------------

bool direct_png_write(const std::string& file, const uint8_t* rgba) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    // With null handlers libpng uses its default error handling, which prints the message and
    // jumps to the setjmp point below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // This has to stand before the libpng calls that may fail while writing. An error in one of
    // them returns here with a nonzero value, and the branch frees the structs and closes the
    // file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, kW, kH, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // 72 dots per inch is 72 / 0.0254 = 2834.6 pixels per metre, cut to 2834. The engine's writer
    // is passed 72 for the same picture.
    png_set_pHYs(png, info, 2834, 2834, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int32_t y = 0; y < kH; ++y) png_write_row(png, rgba + static_cast<size_t>(y) * kW * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at the close, so a failed fclose counts as a failed
    // write.
    return std::fclose(f) == 0;
}

bool direct_png_read(const std::string& file, std::vector<uint8_t>& out) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // The size comes from the file's header, at four bytes per pixel. No format conversion is
    // requested from libpng, so the file must already hold 8-bit RGBA, as direct_png_write
    // produces.
    out.resize(static_cast<size_t>(w) * h * 4);
    for (png_uint_32 y = 0; y < h; ++y)
        png_read_row(png, out.data() + static_cast<size_t>(y) * w * 4, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

bool direct_jpeg_write(const std::string& file, const uint8_t* rgb) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // errors. The standard one ends the process on a fatal error, so no setjmp is needed and false
    // is returned just for a failed open or close.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = kW;
    c.image_height = kH;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first. Quality, DCT method and density
    // follow, because this call would overwrite them.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 97, TRUE);
    c.dct_method = JDCT_ISLOW;
    // Unit 1 means dots per inch, so both densities are plain 72 here, unlike the per-metre value
    // in the PNG.
    c.density_unit = 1;
    c.X_density = c.Y_density = 72;
    jpeg_start_compress(&c, TRUE);
    // The library advances next_scanline itself as it accepts rows, so the loop needs no counter.
    // Row 1 starts at byte 4000 * 3 = 12000.
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<size_t>(c.next_scanline) * kW * 3);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(f) == 0;
}

bool direct_jpeg_read(const std::string& file, std::vector<uint8_t>& out) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, f);
    jpeg_read_header(&d, TRUE);
    // This belongs between reading the header, which picks a default output format, and starting
    // decompression. The extended format is from libjpeg-turbo and yields four bytes per pixel,
    // matching the buffer below.
    d.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&d);
    // output_width and output_height are final once jpeg_start_decompress has run, so the buffer
    // is sized after it.
    out.resize(static_cast<size_t>(d.output_width) * d.output_height * 4);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = out.data() + static_cast<size_t>(d.output_scanline) * d.output_width * 4;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    std::fclose(f);
    return true;
}

// --- benchmarks --------------------------------------------------------------

void BM_PngWrite_Engine(benchmark::State& state) {
    const auto& rgba = picture(4);
    const std::string file = path("engine.png");
    for (auto _ : state)
        benchmark::DoNotOptimize(VEL_WriteToFileRGBA32(rgba.data(), kW, kH, file.c_str(), ".png", 72));
}
void BM_PngWrite_Direct(benchmark::State& state) {
    const auto& rgba = picture(4);
    const std::string file = path("direct.png");
    for (auto _ : state) benchmark::DoNotOptimize(direct_png_write(file, rgba.data()));
}
void BM_PngRead_Engine(benchmark::State& state) {
    const std::string file = path("read.png");
    // The input comes from the direct writer in both PNG read benchmarks, so the engine and libpng
    // decode the same data. Writing it is outside the timing loop.
    direct_png_write(file, picture(4).data());
    for (auto _ : state) benchmark::DoNotOptimize(VEL_ReadFromFile(file.c_str()));
    VEL_DeleteNewRGBA();
}
void BM_PngRead_Direct(benchmark::State& state) {
    const std::string file = path("read.png");
    direct_png_write(file, picture(4).data());
    std::vector<uint8_t> out;
    for (auto _ : state) {
        out = {};  // a fresh block each time, as the engine's import buffer takes
        benchmark::DoNotOptimize(direct_png_read(file, out));
    }
}
void BM_JpegWrite_Engine(benchmark::State& state) {
    const auto& rgb = picture(3);
    const std::string file = path("engine.jpg");
    for (auto _ : state)
        benchmark::DoNotOptimize(VEL_WriteToFileRGB24(rgb.data(), kW, kH, file.c_str(), ".jpg", 72));
}
void BM_JpegWrite_Direct(benchmark::State& state) {
    const auto& rgb = picture(3);
    const std::string file = path("direct.jpg");
    for (auto _ : state) benchmark::DoNotOptimize(direct_jpeg_write(file, rgb.data()));
}
void BM_JpegRead_Engine(benchmark::State& state) {
    const std::string file = path("read.jpg");
    direct_jpeg_write(file, picture(3).data());
    for (auto _ : state) benchmark::DoNotOptimize(VEL_ReadFromFile(file.c_str()));
    VEL_DeleteNewRGBA();
}
void BM_JpegRead_Direct(benchmark::State& state) {
    const std::string file = path("read.jpg");
    direct_jpeg_write(file, picture(3).data());
    std::vector<uint8_t> out;
    for (auto _ : state) {
        out = {};
        benchmark::DoNotOptimize(direct_jpeg_read(file, out));
    }
}

// MinTime repeats a case until about two seconds of measured time have built up, so the library
// picks the iteration count. The result is the mean time for one picture.
BENCHMARK(BM_PngWrite_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PngWrite_Direct)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PngRead_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PngRead_Direct)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_JpegWrite_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_JpegWrite_Direct)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_JpegRead_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_JpegRead_Direct)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
