// GIF through giflib (first frame, transparency from its control block) and
// the 256-colour quantisation through libimagequant.
#include <gif_lib.h>
#include <libimagequant.h>
#include <omp.h>

#include <array>

#include "platform/imaging/codec_io.h"

namespace vel::imaging {
namespace detail {
namespace {

// The read position of gif_read within the caller's bytes; `pos` never passes `size`, so the
// subtraction for what is left cannot wrap.
struct MemoryInput {
    const uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

// Called by giflib whenever it needs data. At the end of the input it returns fewer bytes than
// asked for, which giflib takes as a read error.
int gif_read(GifFileType* gif, GifByteType* out, int n) {
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    if (n <= 0) return 0;
    const std::size_t left = in->size - in->pos;
    const std::size_t take = static_cast<std::size_t>(n) < left ? static_cast<std::size_t>(n) : left;
    std::memcpy(out, in->data + in->pos, take);
    in->pos += take;
    return static_cast<int>(take);
}

// Closes the decoder on every way out of decode_gif. It is declared after the input there, so it
// is destroyed first and giflib never outlives the bytes it reads.
struct GifCloser {
    GifFileType* gif;
    ~GifCloser() {
        if (gif) {
            int err = 0;
            DGifCloseFile(gif, &err);
        }
    }
};

}  // namespace

// Walks the records up to the first image, keeping the transparent index of a control block met on
// the way, and returns from inside the loop once that image is drawn. Allocating the raster is the
// last step that can fail, so every failure leaves `out` empty.
bool decode_gif(const uint8_t* data, std::size_t size, Raster& out) {
    out.release();
    MemoryInput input{data, size, 0};
    int err = 0;
    GifCloser closer{DGifOpen(&input, gif_read, &err)};
    GifFileType* gif = closer.gif;
    if (!gif) return false;
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return false;
        if (type == TERMINATE_RECORD_TYPE) return false;  // no picture at all
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) != GIF_OK) return false;
            // ext[0] is the length of the block and the data starts at ext + 1; a control block
            // needs four bytes. Without the transparency flag giflib reports -1, which matches no
            // palette entry.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
                GraphicsControlBlock gcb{};
                if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
            }
            // The remaining sub-blocks must be read to their end, or the next record type would be
            // taken from the middle of this extension.
            while (ext)
                if (DGifGetExtensionNext(gif, &ext) != GIF_OK) return false;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) != GIF_OK) return false;
        const GifImageDesc& d = gif->Image;
        const int64_t fw = d.Width, fh = d.Height;
        if (!acceptable_size(fw, fh) || d.Left < 0 || d.Top < 0) return false;
        // The picture is the logical screen; a damaged screen size gives way
        // to the frame's extent.
        int64_t sw = gif->SWidth, sh = gif->SHeight;
        // A screen 10 wide with a frame of 5 at column 8 grows to 13, so the drawing loop stays
        // inside the raster.
        if (sw < d.Left + fw) sw = d.Left + fw;
        if (sh < d.Top + fh) sh = d.Top + fh;
        if (!acceptable_size(sw, sh)) return false;
        // A frame's own palette takes precedence over the shared one.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        std::array<uint32_t, 256> palette{};  // missing entries are black
        if (map && map->Colors)
            for (int i = 0; i < map->ColorCount && i < 256; ++i)
                palette[static_cast<std::size_t>(i)] = 0xFF000000u | map->Colors[i].Red |
                                                       (map->Colors[i].Green << 8) |
                                                       (map->Colors[i].Blue << 16);
        // Comes after the palette is filled, so it replaces the entry's colour; all four channels
        // become 0.
        if (transparent >= 0 && transparent < 256) palette[static_cast<std::size_t>(transparent)] = 0;
        HeapVector<GifPixelType> frame(static_cast<std::size_t>(fw * fh));
        if (d.Interlace) {
            static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
            // Interlaced rows arrive in four passes. With 10 rows the order is 0, 8, then 4, then
            // 2, 6, then 1, 3, 5, 7, 9; each is stored at its final place.
            for (int pass = 0; pass < 4; ++pass)
                for (int64_t y = kStart[pass]; y < fh; y += kStep[pass])
                    if (DGifGetLine(gif, frame.data() + y * fw, static_cast<int>(fw)) != GIF_OK) return false;
        } else {
            for (int64_t y = 0; y < fh; ++y)
                if (DGifGetLine(gif, frame.data() + y * fw, static_cast<int>(fw)) != GIF_OK) return false;
        }
        if (!out.allocate(static_cast<int32_t>(sw), static_cast<int32_t>(sh), 4)) return false;
        // The screen around a smaller frame stays fully transparent.
        std::memset(out.pixels, 0, out.bytes());
        for (int64_t y = 0; y < fh; ++y) {
            uint8_t* p = out.row(static_cast<int32_t>(d.Top + y)) + 4 * static_cast<std::size_t>(d.Left);
            const GifPixelType* s = frame.data() + y * fw;
            for (int64_t x = 0; x < fw; ++x, p += 4) {
                // Indices are bytes and the table has 256 entries, so no index needs a check.
                const uint32_t c = palette[s[x]];
                p[0] = static_cast<uint8_t>(c);
                p[1] = static_cast<uint8_t>(c >> 8);
                p[2] = static_cast<uint8_t>(c >> 16);
                p[3] = static_cast<uint8_t>(c >> 24);
            }
        }
        return true;
    }
}

}  // namespace detail

// Copies the picture to opaque RGBA, lets the library choose up to `colours` colours, and has it
// write the indices straight into the caller's rows. Palette entries are packed with red in the
// low byte and the top byte 0.
bool quantize_rgb_to_8bit(const uint8_t* rgb, int32_t width, int32_t height, int32_t stride, uint8_t* indices,
                          int32_t index_stride, int32_t colours, uint32_t* palette) {
    if (!detail::valid_source(rgb, width, height, stride, 3) || !indices || !palette ||
        index_stride < width || colours < 2 || colours > 256)
        return false;
    HeapVector<uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        uint8_t* d = rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
        for (int32_t x = 0; x < width; ++x) {
            d[4 * x] = s[3 * x];
            d[4 * x + 1] = s[3 * x + 1];
            d[4 * x + 2] = s[3 * x + 2];
            d[4 * x + 3] = 255;
        }
    }
    // One pointer per row lets the library honour index_stride; bytes between the rows are not
    // touched.
    HeapVector<unsigned char*> rows(static_cast<std::size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] =
            indices + static_cast<std::size_t>(y) * static_cast<std::size_t>(index_stride);

    // The quantiser parallelises with OpenMP; the engine keeps every call on
    // the host's thread, so its regions run with one thread.
    const int threads = omp_get_max_threads();
    // Changes a setting the host shares, so there is no return between here and the line that
    // restores it; failures fall through the nested tests instead.
    omp_set_num_threads(1);
    bool ok = false;
    liq_attr* attr = liq_attr_create();
    liq_image* image = nullptr;
    liq_result* result = nullptr;
    if (attr && liq_set_max_colors(attr, colours) == LIQ_OK) {
        image = liq_image_create_rgba(attr, rgba.data(), width, height, 0);
        if (image && liq_image_quantize(image, attr, &result) == LIQ_OK && result) {
            // Dithering takes effect during the remap, so it has to be set first. The palette is
            // fetched only afterwards, as remapping may still adjust it.
            liq_set_dithering_level(result, 1.0f);
            if (liq_write_remapped_image_rows(result, image, rows.data()) == LIQ_OK) {
                const liq_palette* pal = liq_get_palette(result);
                // The library may settle for fewer colours than allowed; the entries left over are
                // black.
                for (int i = 0; i < colours; ++i) palette[i] = 0;
                for (unsigned i = 0; pal && i < pal->count && i < static_cast<unsigned>(colours); ++i)
                    palette[i] = pal->entries[i].r | (pal->entries[i].g << 8) |
                                 (static_cast<uint32_t>(pal->entries[i].b) << 16);
                ok = pal != nullptr;
            }
        }
    }
    if (result) liq_result_destroy(result);
    if (image) liq_image_destroy(image);
    if (attr) liq_attr_destroy(attr);
    omp_set_num_threads(threads);
    return ok;
}

namespace {

// giflib takes any count other than n as a write error, so a failed write reports 0.
int write_to_file(GifFileType* gif, const GifByteType* data, int n) {
    auto* file = static_cast<detail::OutFile*>(gif->UserData);
    return n >= 0 && file->write(data, static_cast<std::size_t>(n)) ? n : 0;
}

}  // namespace

bool write_gif_8bit(const char* path, const uint8_t* indices, int32_t width, int32_t height, int32_t stride,
                    const uint32_t* palette, int32_t colours, int32_t transparent) {
    // The format stores width and height in 16 bits.
    if (!path || !detail::valid_source(indices, width, height, stride, 1) || !palette || colours < 2 ||
        colours > 256 || width > 65535 || height > 65535)
        return false;
    int size = 2;
    while (size < colours) size <<= 1;  // a GIF palette holds a power of two
    // giflib masks each line in place, so the caller's rows are copied; the
    // line comes first, as nothing of giflib's is open yet if it is refused.
    HeapBuffer<GifPixelType> line;
    if (!line.allocate(static_cast<std::size_t>(width))) return false;
    ColorMapObject* map = GifMakeMapObject(size, nullptr);
    if (!map) return false;
    for (int i = 0; i < size; ++i) {
        // The table is padded with black up to the power of two: 5 colours make 8 entries, and the
        // caller's palette is not read past its fifth.
        const uint32_t c = i < colours ? palette[i] : 0;
        map->Colors[i].Red = static_cast<GifByteType>(c);
        map->Colors[i].Green = static_cast<GifByteType>(c >> 8);
        map->Colors[i].Blue = static_cast<GifByteType>(c >> 16);
    }
    // Written through the library's own output file rather than giflib's
    // file opener, which creates files readable by their owner only: a GIF
    // gets the same permissions as every other format.
    detail::OutFile file(path);
    if (!file) {
        GifFreeMapObject(map);
        return false;
    }
    int err = 0;
    GifFileType* gif = EGifOpen(&file, write_to_file, &err);
    if (!gif) {
        GifFreeMapObject(map);
        return false;
    }
    // giflib keeps its own copy of the map, so this one is still ours to free below.
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    // The control block applies to the image that follows it, so it is written before the image
    // descriptor. A negative index leaves it out.
    if (ok && transparent >= 0 && transparent < size) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.TransparentColor = transparent;
        GifByteType ext[4];
        const size_t n = EGifGCBToExtension(&gcb, ext);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext) == GIF_OK;
    }
    // No palette of its own: the frame uses the shared one from the screen descriptor.
    ok = ok && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    for (int32_t y = 0; ok && y < height; ++y) {
        const uint8_t* s = indices + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        std::memcpy(line.data(), s, line.size());
        // Indices outside the table become 0. With 8 entries a 9 is replaced, while a 6 stays even
        // if the caller gave only 5 colours.
        for (std::size_t x = 0; x < line.size(); ++x)
            if (line[x] >= size) line[x] = 0;
        ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
    }
    // Closing comes before the test of `ok`, so the encoder is freed after a failed line too. It
    // also writes the end of the file, so `file` must stay open until after it.
    ok = EGifCloseFile(gif, &err) == GIF_OK && ok;
    GifFreeMapObject(map);
    return file.close() && ok;
}

}  // namespace vel::imaging
