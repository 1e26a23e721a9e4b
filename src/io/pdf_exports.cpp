// PDF export of image files, one per page.
#include "core/errors.h"
#include "platform/pdf/pdf_writer.h"
#include "velcore.h"

using namespace vel;

extern "C" VEL_API int32_t VEL_I2PDF_Reset(void) {
    int32_t result = 0;
    quietly([&] { result = pdf::reset(); });
    return result;
}

extern "C" VEL_API int32_t VEL_I2PDF_AddImage(const char* path) {
    int32_t result = 0;
    quietly([&] { result = pdf::add_image(path); });
    return result;
}

// Pages at 96 dots per inch with a 20-pixel light grey border; the added
// files are deleted once the document is written. The list is cleared
// afterwards, and the result says whether the document was written.
extern "C" VEL_API int32_t VEL_I2PDF_MakePDF(const char* path) {
    int32_t result = 0;
    quietly([&] {
        pdf::PageOptions& o = pdf::options();
        o.dpi = 96;
        o.delete_images = true;
        for (int32_t& side : o.border) side = 20;
        o.border_color = 196u | 196u << 8 | 196u << 16;
        result = pdf::make(path);
    });
    quietly([] { pdf::reset(); });
    return result;
}

// Every page enters with a box-in transition lasting one second and stays
// four seconds.
extern "C" VEL_API int32_t VEL_I2PDF_MakePDFSlideshow(const char* path) {
    quietly([] {
        pdf::PageOptions& o = pdf::options();
        o.slideshow = true;
        o.transition = 9;
        o.transition_seconds = 1;
        o.show_seconds = 4;
    });
    return VEL_I2PDF_MakePDF(path);
}
