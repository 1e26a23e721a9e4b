// Type detection and the dispatch of the readers.
#include "platform/imaging/codecs.h"

#include <exception>

#include "platform/imaging/codec_io.h"

namespace vel::imaging {

namespace detail {

// Loads the whole file or leaves out empty. An empty file counts as success, so callers must
// expect zero bytes.
bool read_file(const char* path, HeapVector<uint8_t>& out, std::size_t max_bytes) {
    out.clear();
    if (!path) return false;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    bool ok = false;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long end = std::ftell(f);
        // The length is held against the limit before any memory is taken, and a negative result
        // from ftell is caught before the cast.
        if (end >= 0 && static_cast<unsigned long>(end) <= max_bytes && std::fseek(f, 0, SEEK_SET) == 0) {
            // Exceptions are caught here and not passed on, because the file handle is a plain
            // pointer and fclose below has to be reached.
            try {
                out.resize(static_cast<std::size_t>(end));
                ok = out.empty() || std::fread(out.data(), 1, out.size(), f) == out.size();
            } catch (const std::exception&) {  // allocation refused or too large
                ok = false;
            }
        }
    }
    std::fclose(f);
    if (!ok) out.clear();
    return ok;
}

}  // namespace detail

// Takes 64-bit sides so that the uint32_t sizes read from files arrive unchanged. Both are known
// to be positive before the unsigned casts, and the side limits are tested before the product.
bool acceptable_size(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxReadSide && height <= kMaxReadSide &&
           static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= kMaxReadPixels;
}

// Tests the distinct signatures first and leaves TGA, which can only be judged by plausibility,
// for last. Each length test stands before the bytes it guards, so short input falls through to
// Unknown.
FileType guess_file_type(const uint8_t* h, std::size_t n) {
    if (!h) return FileType::Unknown;
    if (n >= 8 && h[0] == 0x89 && h[1] == 'P' && h[2] == 'N' && h[3] == 'G' && h[4] == 0x0D && h[5] == 0x0A &&
        h[6] == 0x1A && h[7] == 0x0A)
        return FileType::Png;
    if (n >= 3 && h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF) return FileType::Jpeg;
    // The number 42 is stored in the byte order named by the first two letters. BigTIFF has 43 in
    // its place and isn't matched.
    if (n >= 4 && ((h[0] == 'I' && h[1] == 'I' && h[2] == 42 && h[3] == 0) ||
                   (h[0] == 'M' && h[1] == 'M' && h[2] == 0 && h[3] == 42)))
        return FileType::Tiff;
    if (n >= 6 && h[0] == 'G' && h[1] == 'I' && h[2] == 'F' && h[3] == '8' && (h[4] == '7' || h[4] == '9') &&
        h[5] == 'a')
        return FileType::Gif;
    if (n >= 4 && h[0] == '8' && h[1] == 'B' && h[2] == 'P' && h[3] == 'S') return FileType::Psd;
    // Two letters are little to go by, but a TGA can't be mistaken for a bitmap here: parse
    // demands 0 or 1 as its second byte, never 'M'.
    if (n >= 2 && h[0] == 'B' && h[1] == 'M') return FileType::Bmp;
    // An enhanced metafile starts with its header record (type 1) and has the
    // signature " EMF" at offset 40.
    if (n >= 44 && h[0] == 1 && h[1] == 0 && h[2] == 0 && h[3] == 0 && h[40] == ' ' && h[41] == 'E' &&
        h[42] == 'M' && h[43] == 'F')
        return FileType::Emf;
    // Windows metafiles: the placeable header's key, or a plain header
    // (memory or disk type, header size 9 words, version 0x100 or 0x300).
    if (n >= 4 && h[0] == 0xD7 && h[1] == 0xCD && h[2] == 0xC6 && h[3] == 0x9A) return FileType::Wmf;
    // These bytes can't be a TGA that parse would accept: image type 9 is colour-mapped and needs
    // map type 1, while the second byte here is 0.
    if (n >= 18 && (h[0] == 1 || h[0] == 2) && h[1] == 0 && h[2] == 9 && h[3] == 0 && h[4] == 0 &&
        (h[5] == 1 || h[5] == 3))
        return FileType::Wmf;
    // PCX: the maker byte, a known version, RLE flag 0 or 1 and a sane depth.
    if (n >= 128 && h[0] == 0x0A && (h[1] == 0 || h[1] == 2 || h[1] == 3 || h[1] == 4 || h[1] == 5) &&
        h[2] <= 1 && (h[3] == 1 || h[3] == 2 || h[3] == 4 || h[3] == 8))
        return FileType::Pcx;
    // TGA has no signature; its header must hold together.
    if (detail::looks_like_tga(h, n)) return FileType::Tga;
    return FileType::Unknown;
}

FileType guess_file_type(const char* path) {
    // TGA is recognised by its whole header and footer, so the whole file is
    // looked at rather than its first bytes.
    HeapVector<uint8_t> data;
    // A file that can't be read and one of no known type both give Unknown.
    if (!detail::read_file(path, data)) return FileType::Unknown;
    return guess_file_type(data.data(), data.size());
}

bool decode_image_rgba(const uint8_t* data, std::size_t size, Raster& out, FileType* type) {
    out.release();
    const FileType t = guess_file_type(data, size);
    // Set before decoding, so the caller learns the type even when the picture then fails to
    // decode.
    if (type) *type = t;
    bool ok = false;
    // The decoders may throw when memory is refused, as decode_tiff's line buffers can; here that
    // becomes an ordinary failure.
    try {
        switch (t) {
            case FileType::Png:
                ok = detail::decode_png(data, size, out);
                break;
            case FileType::Jpeg:
                ok = detail::decode_jpeg(data, size, out);
                break;
            case FileType::Tiff:
                ok = detail::decode_tiff(data, size, out);
                break;
            case FileType::Gif:
                ok = detail::decode_gif(data, size, out);
                break;
            case FileType::Bmp:
                ok = detail::decode_bmp(data, size, out);
                break;
            case FileType::Pcx:
                ok = detail::decode_pcx(data, size, out);
                break;
            case FileType::Psd:
                ok = detail::decode_psd(data, size, out);
                break;
            case FileType::Tga:
                ok = detail::decode_tga(data, size, out);
                break;
            // Metafiles are recognised but have no decoder, so Emf and Wmf end here together with
            // Unknown.
            default:
                ok = false;
                break;
        }
    } catch (const std::exception&) {  // allocation refused or too large
        ok = false;
    }
    // Success is held to one rule for all formats: a non-empty raster of four channels. Otherwise
    // out is released, which also drops what a decoder left behind when it threw.
    if (!ok || !out || out.channels != 4) {
        out.release();
        return false;
    }
    return true;
}

bool read_image_rgba(const char* path, Raster& out, FileType* type) {
    out.release();
    // Set first, so that type has a definite value even when the file can't be read.
    if (type) *type = FileType::Unknown;
    HeapVector<uint8_t> data;
    if (!detail::read_file(path, data)) return false;
    return decode_image_rgba(data.data(), data.size(), out, type);
}

bool read_image_info(const char* path, ImageInfo& out) {
    out = ImageInfo{};
    HeapVector<uint8_t> data;
    if (!detail::read_file(path, data)) return false;
    // Filled as a local and copied only on success, so after a failure out holds its defaults and
    // not, say, a type without a size.
    ImageInfo info;
    info.type = guess_file_type(data.data(), data.size());
    bool ok = false;
    switch (info.type) {
        case FileType::Png:
            ok = detail::info_png(data.data(), data.size(), info);
            break;
        case FileType::Jpeg:
            ok = detail::info_jpeg(data.data(), data.size(), info);
            break;
        case FileType::Tiff:
            ok = detail::info_tiff(data.data(), data.size(), info);
            break;
        case FileType::Bmp:
            ok = detail::info_bmp(data.data(), data.size(), info);
            break;
        case FileType::Psd:
            ok = detail::info_psd(data.data(), data.size(), info);
            break;
        // GIF, PCX, TGA and the metafiles have no reader for their details, so the call fails for
        // them even though the type was recognised.
        default:
            ok = false;
            break;
    }
    if (!ok) return false;
    out = info;
    return true;
}

bool write_png_rgba(const char* path, const uint8_t* rgba, int32_t width, int32_t height, int32_t stride,
                    int32_t dpi) {
    Resolution res;
    if (dpi > 0) {
        // Converts dots per inch to whole dots per metre, dropping the fraction: 300 gives 11811
        // and 72 gives 2834. With dpi zero or negative, the default Resolution is passed on.
        const uint32_t per_metre = static_cast<uint32_t>(static_cast<double>(dpi) * 39.3700787);
        res = Resolution{per_metre, per_metre, 1};
    }
    return write_png(path, rgba, width, height, stride, 4, res);
}

}  // namespace vel::imaging
