/*
 * Reads image files into the import buffer or a host array, writes host pixels or the merged page
 * to a format picked by extension, and makes thumbnails and web copies. Reading goes through
 * read_any, which tries the ordinary decoders and then falls back to rendering a metafile.
 * Resolutions are passed around as dpi; per_metre and per_inch convert them to the unit a format
 * stores, and stored_dpi converts back, with snap_dpi repairing the loss from truncation. The
 * small pictures share resampled_rgb, which takes the rule for the target size as a parameter.
 */
#include "io/image_files.h"

#include <cstring>
#include <new>

#include "core/arith.h"
#include "core/engine.h"
#include "io/import_buffer.h"
#include "layers/merging.h"
#include "layers/pixel_exchange.h"
#include "platform/heap.h"
#include "platform/imaging/codecs.h"
#include "platform/imaging/kernels.h"
#include "platform/os/directories.h"

namespace vel {
namespace {

using imaging::FileType;
using imaging::Raster;
using imaging::Resolution;

bool is_metafile(FileType t) {
    return t == FileType::Emf || t == FileType::Wmf;
}

// Metafiles are drawn over the brush colour, as a packed colour of the high
// bytes of its 16-bit channels.
uint32_t metafile_background(const Engine& e) {
    const uint16_t* c = e.paint.brush.color;
    // The first channel takes the lowest byte: 0x11, 0x22 and 0x33 pack to 0x332211.
    return uint32_t{to8(c[0])} | (uint32_t{to8(c[1])} << 8) | (uint32_t{to8(c[2])} << 16);
}

// Reads any file as RGBA (channels 4) or RGB (channels 3). Metafiles are
// rendered at the canvas size; the other types at their own.
bool read_any(Engine& e, const char* path, int32_t channels, Raster& out) {
    FileType type = FileType::Unknown;
    Raster rgba;
    // `type` matters when this fails: it is what tells a metafile from an unreadable file further
    // down.
    if (imaging::read_image_rgba(path, rgba, &type)) {
        if (channels == 4) {
            out = std::move(rgba);
            return true;
        }
        if (!out.allocate(rgba.width, rgba.height, 3)) return false;
        return imaging::rgba_to_rgb(rgba.pixels, rgba.width, rgba.height, rgba.stride, out.pixels,
                                    out.stride);
    }
    if (!is_metafile(type)) return false;
    Raster rgb;
    // The picture's size follows the open document here, so read_from_file_into accepts a metafile
    // only when the host asks for the canvas size.
    if (!imaging::read_metafile(path, e.doc.W, e.doc.H, metafile_background(e), rgb)) return false;
    if (channels == 3) {
        out = std::move(rgb);
        return true;
    }
    if (!out.allocate(rgb.width, rgb.height, 4)) return false;
    // The rendering has no alpha, so each pixel is made opaque with 255.
    return imaging::rgb_to_rgba(rgb.pixels, rgb.width, rgb.height, rgb.stride, out.pixels, out.stride, 255);
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// `unit` is the target format's own code and is only passed on; for PNG, 1 means the metre.
Resolution per_metre(int32_t dpi, int32_t unit) {
    const uint32_t v = dots_per_metre(dpi);
    return Resolution{v, v, unit};
}

// For JPEG the inch is unit 1, for TIFF it is unit 2. A dpi of zero or less is stored as 0.
Resolution per_inch(int32_t dpi, int32_t unit) {
    const uint32_t v = dpi > 0 ? static_cast<uint32_t>(dpi) : 0;
    return Resolution{v, v, unit};
}

// The resolution stored in a file, in dots per inch before snapping.
int32_t stored_dpi(const imaging::ImageInfo& info) {
    const double r = static_cast<double>(info.resolution.x);
    const int32_t u = info.resolution.unit;
    // The same unit number differs by type: 2 is dots per centimetre in JPEG but dots per inch in
    // TIFF, so the type has to be tested first. A unit not listed gives 72.
    switch (info.type) {
        case FileType::Bmp:
            if (u == 1) return trunc_i32(r * 2.5400000025908);
            if (u == 2) return trunc_i32(r * 0.025400000025908);
            return 72;
        case FileType::Jpeg:
            if (u == 1) return trunc_i32(r);
            if (u == 2) return trunc_i32(r * 2.5400000025908);
            return 72;
        case FileType::Png:
            // Truncation loses a little: 300 dpi is written as 11811 per metre, and 11811 * 0.0254
            // is 299.9994, which becomes 299. snap_dpi brings it back to 300.
            return u == 1 ? trunc_i32(r * 0.025400000025908) : 72;
        case FileType::Tiff:
        case FileType::Psd:
            if (u == 2) return trunc_i32(r);
            if (u == 3) return trunc_i32(r * 2.5400000025908);
            return 72;
        default:
            return 72;
    }
}

// Picks a writer that takes the page row by row. Null, for an extension not listed under the given
// channel count, makes save_page return without writing.
std::unique_ptr<imaging::LineWriter> open_page_writer(const char* path, const char* ext, int32_t w, int32_t h,
                                                      int32_t dpi, int32_t channels) {
    if (channels == 3) {
        if (extension_is(ext, ".bmp")) return imaging::open_bmp_lines(path, w, h, 3, per_metre(dpi, 0));
        if (extension_is(ext, ".png")) return imaging::open_png_lines(path, w, h, 3, per_metre(dpi, 1));
        if (extension_is(ext, ".jpg")) {
            // Pages keep full colour resolution: no chroma subsampling.
            imaging::JpegOptions options;
            options.quality = 97;
            options.full_chroma = true;
            return imaging::open_jpeg_lines(path, w, h, options, per_inch(dpi, 1));
        }
        return nullptr;
    }
    if (extension_is(ext, ".png")) return imaging::open_png_lines(path, w, h, 4, per_metre(dpi, 1));
    if (extension_is(ext, ".tga")) return imaging::open_tga_lines(path, w, h);
    if (extension_is(ext, ".tif")) return imaging::open_tiff_lines(path, w, h, 4, per_inch(dpi, 2));
    return nullptr;
}

// Reads `source` and resamples it to tw x th as packed RGB: area average when
// both sides shrink, bilinear otherwise. Empty on failure.
template <class Size>
Raster resampled_rgb(const char* source, Size size) {
    Raster rgba;
    if (!imaging::read_image_rgba(source, rgba)) return Raster{};
    const int32_t w = rgba.width, h = rgba.height;
    Raster rgb;
    if (!rgb.allocate(w, h, 3)) throw std::bad_alloc();
    imaging::rgba_to_rgb(rgba.pixels, w, h, rgba.stride, rgb.pixels, rgb.stride);
    // Only the RGB copy is needed from here on, so the RGBA one is freed before the target is
    // allocated.
    rgba.release();
    int32_t tw = 0, th = 0;
    size(w, h, tw, th);
    Raster out;
    // A very narrow picture can end here: 1000 x 5 as a thumbnail gives a height of 0.5, cut to 0,
    // and no file is made.
    if (tw <= 0 || th <= 0) return Raster{};
    if (!out.allocate(tw, th, 3)) throw std::bad_alloc();
    const bool ok =
        (tw < w && th < h)
            ? imaging::decimate(rgb.pixels, w, h, rgb.stride, out.pixels, tw, th, out.stride, 3)
            : imaging::resize_bilinear(rgb.pixels, w, h, rgb.stride, out.pixels, tw, th, out.stride, 3);
    if (!ok) return Raster{};
    return out;
}

// Within 100 x 100, keeping the aspect ratio.
void thumbnail_size(int32_t w, int32_t h, int32_t& tw, int32_t& th) {
    // The longer side becomes 100: 400 x 300 gives 100 x 75. Smaller pictures are enlarged, so 50
    // x 50 gives 100 x 100.
    if (h < w) {
        tw = 100;
        th = trunc_i32(100.0 / w * h);
    } else {
        th = 100;
        tw = trunc_i32(100.0 / h * w);
    }
}

// Reduced to fit mw x mh, never enlarged.
void web_size(int32_t w, int32_t h, int32_t mw, int32_t mh, int32_t& tw, int32_t& th) {
    tw = w;
    th = h;
    // When the box is wider in proportion than the picture, height is the limit: 1000 x 1000 in
    // 800 x 500 gives 500 x 500. Otherwise width is: 1600 x 1200 in 800 x 800 gives 800 x 600.
    if (static_cast<double>(mw) / mh > static_cast<double>(w) / h) {
        if (mh < h) {
            tw = trunc_i32(w * (static_cast<double>(mh) / h));
            th = mh;
        }
    } else if (mw < w) {
        tw = mw;
        th = trunc_i32(static_cast<double>(mw) / w * h);
    }
}

}  // namespace

// Only the first argument is folded to lower case, so the second must already be. Both have to end
// together: ".jpeg" does not match ".jpg". A null extension matches nothing.
bool extension_is(const char* extension, const char* lower_case) {
    if (!extension) return false;
    std::size_t i = 0;
    for (; extension[i] && lower_case[i]; ++i)
        if (lower(extension[i]) != lower_case[i]) return false;
    return extension[i] == '\0' && lower_case[i] == '\0';
}

// 300 dpi gives 11811.02, stored as 11811. Zero and negative values give 0.
uint32_t dots_per_metre(int32_t dpi) {
    const int32_t v = trunc_i32(dpi * 39.3700787);
    return v > 0 ? static_cast<uint32_t>(v) : 0;
}

int32_t read_from_file(Engine& e, const char* path) {
    Raster rgba;
    if (!path || !read_any(e, path, 4, rgba)) return 0;
    // Adopted only after a complete read, so a failed one leaves the previous import image in
    // place.
    adopt_new_rgba(e.io.new_rgba, std::move(rgba));
    return 1;
}

int32_t read_from_file_into(Engine& e, uint8_t* dst, int32_t width, int32_t height, const char* path,
                            int32_t channels) {
    Raster image;
    if (!dst || !path || !read_any(e, path, channels, image)) return 0;
    // No scaling is done: dst has room for the announced size only, so any other size is refused
    // before the copy.
    if (image.width != width || image.height != height) return 0;
    std::memcpy(dst, image.pixels, image.bytes());
    return 1;
}

// Accepts a deviation of 1 either way, which absorbs the truncation in stored_dpi: 299 becomes
// 300. A value away from the list, such as 240, becomes 72.
int32_t snap_dpi(int32_t dpi) {
    static const int32_t kStandard[] = {72, 96, 150, 200, 300, 450, 600};
    for (int32_t s : kStandard)
        if (dpi >= s - 1 && dpi <= s + 1) return s;
    return 72;
}

int32_t dpi_from_file(const char* path) {
    imaging::ImageInfo info;
    if (!path || !imaging::read_image_info(path, info)) return 72;
    return snap_dpi(stored_dpi(info));
}

int32_t write_to_file_rgb24(const uint8_t* pixels, int32_t width, int32_t height, const char* path,
                            const char* extension, int32_t dpi) {
    // The width limit keeps the row stride within int32_t, for three channels as well as four.
    if (!pixels || !path || width <= 0 || height <= 0 || width > INT32_MAX / 4) return 0;
    // The host's rows are taken as packed, without padding between them.
    const int32_t stride = width * 3;
    bool ok = false;
    if (extension_is(extension, ".bmp")) {
        ok = imaging::write_bmp(path, pixels, width, height, stride, 3, per_metre(dpi, 0));
    } else if (extension_is(extension, ".png")) {
        ok = imaging::write_png(path, pixels, width, height, stride, 3, per_metre(dpi, 1));
    } else if (extension_is(extension, ".emf") || extension_is(extension, ".wmf")) {
        // ".wmf" too gets an enhanced metafile under its own name.
        ok = imaging::write_rgb_to_emf(path, pixels, width, height, stride);
    } else if (extension_is(extension, ".gif")) {
        HeapBuffer<uint8_t> indices;
        // One palette index per pixel, as GIF holds at most 256 colours. Running out of memory
        // throws here instead of returning 0.
        indices.allocate_or_throw(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        uint32_t palette[256] = {};
        ok = imaging::quantize_rgb_to_8bit(pixels, width, height, stride, indices.data(), width, 256,
                                           palette) &&
             imaging::write_gif_8bit(path, indices.data(), width, height, width, palette, 256, -1);
    } else if (extension_is(extension, ".jpg")) {
        imaging::JpegOptions options;
        options.quality = 97;
        ok = imaging::write_jpeg(path, pixels, width, height, stride, options, per_inch(dpi, 1));
    } else if (extension_is(extension, ".pcx")) {
        ok = imaging::write_pcx(path, pixels, width, height, stride);
    } else if (extension_is(extension, ".psd")) {
        ok = imaging::write_psd(path, pixels, width, height, stride);
    }
    return ok ? 1 : 0;
}

// Covers only the three formats written with four channels; any other extension returns 0 and
// writes nothing.
int32_t write_to_file_rgba32(const uint8_t* pixels, int32_t width, int32_t height, const char* path,
                             const char* extension, int32_t dpi) {
    if (!pixels || !path || width <= 0 || height <= 0 || width > INT32_MAX / 4) return 0;
    const int32_t stride = width * 4;
    bool ok = false;
    if (extension_is(extension, ".png"))
        ok = imaging::write_png(path, pixels, width, height, stride, 4, per_metre(dpi, 1));
    else if (extension_is(extension, ".tga"))
        ok = imaging::write_tga(path, pixels, width, height, stride);
    else if (extension_is(extension, ".tif"))
        ok = imaging::write_tiff(path, pixels, width, height, stride, 4, per_inch(dpi, 2));
    return ok ? 1 : 0;
}

// Merges and writes the page one row at a time. Failures end it silently: the function has no
// result to report them with.
void save_page(Engine& e, const char* path, const char* extension, int32_t dpi, int32_t channels) {
    const int32_t w = e.doc.W, h = e.doc.H;
    if (!path || w <= 0 || h <= 0) return;
    // Two row buffers, reused for every row: the page is never held whole.
    HeapBuffer<uint16_t> row64;
    HeapBuffer<uint8_t> row;
    if (!row64.allocate(static_cast<std::size_t>(w) * 4) ||
        !row.allocate(static_cast<std::size_t>(w) * static_cast<std::size_t>(channels)))
        return;
    auto writer = open_page_writer(path, extension, w, h, dpi, channels);
    if (!writer) return;
    const bool bottom_up = writer->bottom_up();
    for (int32_t i = 0; i < h; ++i) {
        // A bottom-up writer expects the last row first: with h = 3 the rows go out as 2, 1, 0.
        const int32_t y = bottom_up ? h - 1 - i : i;
        merge_rect(e, row64.data(), 0, y, w, 1);
        // The strides are in bytes: four 16-bit channels make w * 8 for the merged row.
        rgba64_to_8bit(row64.data(), w * 8, row.data(), w * channels, w, 1, channels);
        if (!writer->write_line(row.data())) return;
    }
    // Reached only after every row was accepted; a failed write_line returns before it.
    writer->finish();
}

void make_thumbnail(const char* source, const char* thumbnail) {
    if (!source || !thumbnail) return;
    Raster out = resampled_rgb(source, thumbnail_size);
    // The output is BMP whatever the thumbnail's name ends in. An empty raster means that reading
    // or scaling failed, and no file is written.
    if (out) imaging::write_bmp(thumbnail, out.pixels, out.width, out.height, out.stride, 3, Resolution{});
}

void make_web_pic(const char* source, const char* destination, int32_t max_width, int32_t max_height) {
    // The limits must be positive because web_size divides by the maximum height.
    if (!source || !destination || max_width <= 0 || max_height <= 0) return;
    Raster out = resampled_rgb(source, [&](int32_t w, int32_t h, int32_t& tw, int32_t& th) {
        web_size(w, h, max_width, max_height, tw, th);
    });
    if (!out) return;
    imaging::JpegOptions options;
    options.quality = 75;
    // Written as JPEG whatever the destination's extension, with a default Resolution since the
    // source's is not carried over.
    imaging::write_jpeg(destination, out.pixels, out.width, out.height, out.stride, options, Resolution{});
}

// Hands out the engine's own buffer, so the text lasts until the next call. On failure it is an
// empty string, not null.
const char* dir_info(Engine& e) {
    if (!platform::system_directory(e.io.dir_info, kDirInfoCapacity)) e.io.dir_info[0] = '\0';
    return e.io.dir_info;
}

}  // namespace vel
