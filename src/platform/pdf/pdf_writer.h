// PDF documents made of image files, one image per page, through the PDF
// library. The writer keeps the list of added files and the page options
// until a document is made or the writer is reset. Every call returns 1 on
// success and 0 on failure.
#pragma once

#include <cstdint>

namespace vel::pdf {

struct PageOptions {
    int32_t dpi = 72;                   // image pixels per inch on the page
    bool delete_images = false;         // the added files are removed once the document is written
    int32_t border[4] = {0, 0, 0, 0};   // left, top, right, bottom, in image pixels
    uint32_t border_color = 0xFFFFFFu;  // R | G << 8 | B << 16
    bool slideshow = false;
    int32_t transition = 0;  // the library's transition style
    int32_t show_seconds = 0;
    int32_t transition_seconds = 0;
};

// Forgets the added files and the options.
int32_t reset();
// Adds a page image; 0 when the file is missing or not an image the codecs read.
int32_t add_image(const char* path);
PageOptions& options();
// Writes the document of the added images, one page each, sized to the image
// at the options' resolution plus the border; 0 without images or when the
// file cannot be written.
int32_t make(const char* path);

}  // namespace vel::pdf
