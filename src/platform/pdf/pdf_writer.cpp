/*
 * Collects image paths and page options in one shared record, then renders the paths as PDF pages
 * in the order they were added. Adding an image stores only its path, and the pixels are decoded
 * when the document is made, so the file must still be there then. Making a document leaves the
 * list and options in place; only a reset clears them.
 */
#include "platform/pdf/pdf_writer.h"

#include <hpdf.h>

#include <cstdio>
#include <cstring>

#include "platform/heap.h"
#include "platform/imaging/codecs.h"

namespace vel::pdf {
namespace {

constexpr std::size_t kMaxPages = 1024;
constexpr std::size_t kPathCapacity = 1024;

struct Writer {
    char paths[kMaxPages][kPathCapacity];
    std::size_t count = 0;
    PageOptions options;
};

// Null when the engine's heap could not spare the list.
Writer* writer() {
    // The initialiser runs once, on first use. A failed allocation is therefore remembered as
    // null, and later calls do not try again.
    static Writer* w = [] {
        void* block = heap_alloc(sizeof(Writer));
        return block ? new (block) Writer : nullptr;
    }();
    return w;
}

// Because this handler returns, library failures show up as null handles or as the status of the
// save.
void ignore_errors(HPDF_STATUS, HPDF_STATUS, void*) {}

// One page: the border colour over the whole page, the image inside it.
bool add_page(HPDF_Doc doc, const char* path, const PageOptions& o) {
    imaging::Raster rgba;
    if (!imaging::read_image_rgba(path, rgba)) return false;
    HeapBuffer<uint8_t> rgb;
    const std::size_t n = static_cast<std::size_t>(rgba.width) * static_cast<std::size_t>(rgba.height);
    if (!rgb.allocate(n * 3)) return false;
    // Transparent pixels show the page's white through them.
    for (std::size_t i = 0; i < n; ++i) {
        // Blends each channel over white by its alpha: value 100 at alpha 51 gives (5100 + 255 *
        // 204) / 255 = 224.
        const uint8_t* s = rgba.pixels + 4 * i;
        for (int c = 0; c < 3; ++c)
            rgb.data()[3 * i + c] = static_cast<uint8_t>((s[c] * s[3] + 255u * (255u - s[3])) / 255u);
    }
    HPDF_Image image = HPDF_LoadRawImageFromMem(doc, rgb.data(), static_cast<HPDF_UINT>(rgba.width),
                                                static_cast<HPDF_UINT>(rgba.height), HPDF_CS_DEVICE_RGB, 8);
    HPDF_Page page = image ? HPDF_AddPage(doc) : nullptr;
    if (!page) return false;
    // PDF lengths are in points, 72 to the inch: at 150 dpi a 300 pixel width becomes 144 points.
    // A dpi of zero or less counts as 72.
    const double scale = 72.0 / (o.dpi > 0 ? o.dpi : 72);
    const double l = o.border[0] * scale, t = o.border[1] * scale, r = o.border[2] * scale,
                 b = o.border[3] * scale;
    const double w = rgba.width * scale, h = rgba.height * scale;
    HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(l + w + r));
    HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(t + h + b));
    const uint32_t c = o.border_color;
    HPDF_Page_SetRGBFill(page, (c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f);
    HPDF_Page_Rectangle(page, 0, 0, static_cast<HPDF_REAL>(l + w + r), static_cast<HPDF_REAL>(t + h + b));
    HPDF_Page_Fill(page);
    // PDF's origin is the bottom left corner, so the image is offset by the left and bottom
    // borders. It must be drawn after the fill, which would otherwise cover it.
    HPDF_Page_DrawImage(page, image, static_cast<HPDF_REAL>(l), static_cast<HPDF_REAL>(b),
                        static_cast<HPDF_REAL>(w), static_cast<HPDF_REAL>(h));
    if (o.slideshow)
        HPDF_Page_SetSlideShow(page, static_cast<HPDF_TransitionStyle>(o.transition),
                               static_cast<HPDF_REAL>(o.show_seconds),
                               static_cast<HPDF_REAL>(o.transition_seconds));
    return true;
}

}  // namespace

int32_t reset() {
    Writer* w = writer();
    if (!w) return 0;
    w->count = 0;
    w->options = PageOptions{};
    return 1;
}

int32_t add_image(const char* path) {
    Writer* w = writer();
    // A path may have at most 1023 bytes, leaving room for its NUL. Duplicates are accepted and
    // each gets a page.
    if (!w || !path || std::strlen(path) >= kPathCapacity || w->count == kMaxPages) return 0;
    if (imaging::guess_file_type(path) == imaging::FileType::Unknown) return 0;
    std::memcpy(w->paths[w->count], path, std::strlen(path) + 1);
    ++w->count;
    return 1;
}

PageOptions& options() {
    static PageOptions unused;
    Writer* w = writer();
    return w ? w->options : unused;
}

int32_t make(const char* path) {
    Writer* w = writer();
    if (!w || !path || w->count == 0) return 0;
    HPDF_Doc doc = HPDF_New(ignore_errors, nullptr);
    if (!doc) return 0;
    // The library names itself with its version otherwise, which differs
    // between the builds of it that the targets link; the documents must not.
    HPDF_SetInfoAttr(doc, HPDF_INFO_PRODUCER, "velcore");
    HPDF_SetCompressionMode(doc, HPDF_COMP_IMAGE | HPDF_COMP_TEXT);
    bool ok = true;
    // The first page that fails ends the loop, and nothing is saved.
    for (std::size_t i = 0; ok && i < w->count; ++i) ok = add_page(doc, w->paths[i], w->options);
    ok = ok && HPDF_SaveToFile(doc, path) == HPDF_OK;
    HPDF_Free(doc);
    // Sources are removed only after a successful save, so a failure keeps them.
    if (ok && w->options.delete_images)
        for (std::size_t i = 0; i < w->count; ++i) std::remove(w->paths[i]);
    return ok ? 1 : 0;
}

}  // namespace vel::pdf
