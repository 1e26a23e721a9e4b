// PDF export through the exports: a plain document and a slide show of two
// page images each, one of them partly transparent (the page's white shows
// through). The digest covers every byte of both documents, so the two
// builds must write identical files.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api.h"
#include "scenario.h"

namespace {

// Odd sizes and an alpha ramp, so that a row or blending slip shows.
std::vector<uint8_t> page_image(int32_t w, int32_t h, uint32_t seed) {
    std::vector<uint8_t> p(static_cast<std::size_t>(w) * h * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* q = &p[(static_cast<std::size_t>(y) * w + x) * 4];
            q[0] = static_cast<uint8_t>(x * 11 + seed);
            q[1] = static_cast<uint8_t>(y * 23 + seed * 3);
            q[2] = static_cast<uint8_t>((x ^ y) * 7);
            q[3] = seed % 2 ? 255 : static_cast<uint8_t>(x * 255 / (w - 1));
        }
    return p;
}

void add_file(Digest& d, const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    d.add(static_cast<uint32_t>(bytes.size()));
    for (char b : bytes) d.add(static_cast<uint8_t>(b));
}

}  // namespace

void pdf_documents(const Api& api, Digest& d) {
    const std::filesystem::path dir = "scenario_pdf";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    d.add(static_cast<uint32_t>(api.VEL_I2PDF_Reset()));
    d.add(static_cast<uint32_t>(api.VEL_I2PDF_MakePDF((dir / "nothing.pdf").string().c_str())));
    d.add(static_cast<uint32_t>(api.VEL_I2PDF_AddImage((dir / "missing.png").string().c_str())));
    for (int slides = 0; slides < 2; ++slides) {
        const struct {
            const char* name;
            const char* extension;
            int32_t w, h;
        } pages[] = {{"first.png", ".png", 23, 17}, {"second.tga", ".tga", 9, 30}};
        std::vector<std::string> paths;
        for (uint32_t i = 0; i < 2; ++i) {
            const std::vector<uint8_t> px = page_image(pages[i].w, pages[i].h, i + 2 * slides);
            paths.push_back((dir / pages[i].name).string());
            d.add(static_cast<uint32_t>(api.VEL_WriteToFileRGBA32(
                px.data(), pages[i].w, pages[i].h, paths.back().c_str(), pages[i].extension, 96)));
            d.add(static_cast<uint32_t>(api.VEL_I2PDF_AddImage(paths.back().c_str())));
        }
        const std::filesystem::path doc = dir / (slides ? "slides.pdf" : "pages.pdf");
        const std::string doc_path = doc.string();
        d.add(static_cast<uint32_t>(slides ? api.VEL_I2PDF_MakePDFSlideshow(doc_path.c_str())
                                           : api.VEL_I2PDF_MakePDF(doc_path.c_str())));
        for (const std::string& p : paths) d.add(std::filesystem::exists(p) ? 1u : 0u);
        add_file(d, doc);
    }
}
