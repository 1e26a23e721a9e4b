// Image file codecs of the imaging library. Readers find the type by content,
// not by name, and survive hostile files: they return false and leave `out`
// empty. Writers return false when the file could not be written completely.
// Pixels are 8-bit channels, row 0 on top, strides in bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/imaging/raster.h"

namespace vel::imaging {

enum class FileType : int32_t { Unknown, Bmp, Jpeg, Png, Tiff, Gif, Pcx, Psd, Tga, Emf, Wmf };

// Largest picture any reader accepts: each side at most this, and at most
// kMaxReadPixels pixels, so that a forged header can neither overflow a size
// nor ask for more than a desktop can hold.
inline constexpr int32_t kMaxReadSide = 65535;
inline constexpr uint64_t kMaxReadPixels = uint64_t{1} << 28;
bool acceptable_size(int64_t width, int64_t height);

// A resolution as a file stores it: x and y in the format's own unit, and the
// unit code. Codes per format (what the dimension query reports and what the
// writers take):
//   BMP  the values are pixels per metre; reported with unit 2 (0 when absent)
//   JPEG the JFIF density unit: 0 none, 1 per inch, 2 per centimetre
//   PNG  the pHYs unit: 0 none, 1 per metre
//   TIFF the resolution unit tag: 1 none, 2 per inch, 3 per centimetre
//   PSD  reported as 2 per inch, 3 per centimetre
// A unit of 0 with zero values means "no resolution" for every writer.
struct Resolution {
    uint32_t x = 0;
    uint32_t y = 0;
    int32_t unit = 0;
};

struct ImageInfo {
    FileType type = FileType::Unknown;
    int32_t width = 0;
    int32_t height = 0;
    Resolution resolution;
};

// The type by the file's first bytes; Unknown when unreadable.
FileType guess_file_type(const char* path);
FileType guess_file_type(const uint8_t* head, std::size_t bytes);

// Reads any supported raster file into an RGBA raster (4 bytes R, G, B, A,
// packed rows). Metafiles are not rasters: they fail here (see read_metafile).
bool read_image_rgba(const char* path, Raster& out, FileType* type = nullptr);
// The same for a file's bytes already in memory.
bool decode_image_rgba(const uint8_t* data, std::size_t size, Raster& out, FileType* type = nullptr);

// Size and resolution of a BMP, JPEG, PNG, TIFF (first image) or PSD file.
bool read_image_info(const char* path, ImageInfo& out);

// Renders an enhanced metafile (or a Windows metafile) at width x height over
// `background` (R | G<<8 | B<<16) into an RGB raster. A non-positive size
// renders at the picture's own size.
bool read_metafile(const char* path, int32_t width, int32_t height, uint32_t background, Raster& out_rgb);

// Whole-image writers. `channels` is 3 (RGB) or 4 (RGBA) where both are taken.
bool write_png(const char* path, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
               int32_t channels, const Resolution& res);
// Writes 8-bit RGBA as a PNG of colour type 6 at `dpi` dots per inch (0: none).
bool write_png_rgba(const char* path, const uint8_t* rgba, int32_t width, int32_t height, int32_t stride,
                    int32_t dpi);
struct JpegOptions {
    int32_t quality = 75;
    bool full_chroma = false;  // no chroma subsampling (4:4:4)
};
bool write_jpeg(const char* path, const uint8_t* rgb, int32_t width, int32_t height, int32_t stride,
                const JpegOptions& options, const Resolution& res);
// The JPEG file's bytes in memory instead (a JFIF stream without density).
bool encode_jpeg(const uint8_t* rgb, int32_t width, int32_t height, int32_t stride,
                 const JpegOptions& options, HeapBuffer<uint8_t>& out);
bool write_bmp(const char* path, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
               int32_t channels, const Resolution& res);
bool write_tiff(const char* path, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                int32_t channels, const Resolution& res);
bool write_tga(const char* path, const uint8_t* rgba, int32_t width, int32_t height, int32_t stride);
bool write_pcx(const char* path, const uint8_t* rgb, int32_t width, int32_t height, int32_t stride);
bool write_psd(const char* path, const uint8_t* rgb, int32_t width, int32_t height, int32_t stride);
// An enhanced metafile holding the picture as one bitmap record.
bool write_rgb_to_emf(const char* path, const uint8_t* rgb, int32_t width, int32_t height, int32_t stride);

// 256-colour quantisation of RGB into one index byte per pixel and a palette
// of packed colours (R | G<<8 | B<<16); `colours` is the palette's capacity.
bool quantize_rgb_to_8bit(const uint8_t* rgb, int32_t width, int32_t height, int32_t stride, uint8_t* indices,
                          int32_t index_stride, int32_t colours, uint32_t* palette);
// A GIF of an index image with `colours` palette entries; `transparent` is an
// index or -1 for none.
bool write_gif_8bit(const char* path, const uint8_t* indices, int32_t width, int32_t height, int32_t stride,
                    const uint32_t* palette, int32_t colours, int32_t transparent);

// Line writers: the picture goes out one row at a time in the writer's row
// order (BMP bottom row first, the others top row first), so a page needs no
// more than one row in memory. `finish` completes the file; a writer
// destroyed without it leaves an incomplete file.
class LineWriter {
  public:
    virtual ~LineWriter() = default;
    virtual bool write_line(const uint8_t* row) = 0;
    virtual bool finish() = 0;
    virtual bool bottom_up() const { return false; }
};
std::unique_ptr<LineWriter> open_bmp_lines(const char* path, int32_t width, int32_t height, int32_t channels,
                                           const Resolution& res);
std::unique_ptr<LineWriter> open_png_lines(const char* path, int32_t width, int32_t height, int32_t channels,
                                           const Resolution& res);
std::unique_ptr<LineWriter> open_jpeg_lines(const char* path, int32_t width, int32_t height,
                                            const JpegOptions& options, const Resolution& res);
std::unique_ptr<LineWriter> open_tga_lines(const char* path, int32_t width, int32_t height);
std::unique_ptr<LineWriter> open_tiff_lines(const char* path, int32_t width, int32_t height, int32_t channels,
                                            const Resolution& res);

}  // namespace vel::imaging
