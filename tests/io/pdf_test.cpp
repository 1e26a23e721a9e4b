// PDF export, read back by an independent reader (poppler's pdfinfo and
// pdftoppm). The Windows build has no reader of its own: its tests leave the
// same documents in the folder of VEL_PDF_DIR, where the native tests read
// them with the same expectations (tests/read_natively.cmake).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/imaging/codecs.h"
#include "support/file_fixtures.h"
#include "support/outside_tools.h"
#include "velcore.h"

namespace vel {
namespace {

using test::output_of;
using test::scratch;

// Where the Windows tests leave their documents and the native tests find them.
constexpr const char* kFolderVariable = "VEL_PDF_DIR";

std::string solid_png(const std::string& name, int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba;
    for (int32_t i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
    const std::string path = scratch(name);
    EXPECT_TRUE(imaging::write_png_rgba(path.c_str(), rgba.data(), w, h, w * 4, 0));
    return path;
}

// Runs of spaces as one, so the reader's column alignment does not matter.
std::string squeezed(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
}

bool have_reader() {
    return test::have_tool("pdfinfo") && test::have_tool("pdftoppm");
}

// Leaves a copy of `doc` where the native tests will read it, when asked to.
void keep(const std::string& doc) {
    const char* dir = std::getenv(kFolderVariable);
    if (!dir || !*dir) return;
    std::error_code ec;
    std::filesystem::copy_file(doc, std::filesystem::path(dir) / std::filesystem::path(doc).filename(),
                               std::filesystem::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << ec.message();
}

// A red 40 x 30 page and a blue 20 x 10 one.
std::string write_pages() {
    const std::string red = solid_png("red.png", 40, 30, 255, 0, 0);
    const std::string blue = solid_png("blue.png", 20, 10, 0, 0, 255);
    EXPECT_EQ(VEL_I2PDF_AddImage(red.c_str()), 1);
    EXPECT_EQ(VEL_I2PDF_AddImage(blue.c_str()), 1);
    const std::string doc = scratch("pages.pdf");
    EXPECT_EQ(VEL_I2PDF_MakePDF(doc.c_str()), 1);
    EXPECT_FALSE(std::filesystem::exists(red));
    EXPECT_FALSE(std::filesystem::exists(blue));
    return doc;
}

void expect_pages(const std::string& doc) {
    const std::string info = squeezed(output_of("pdfinfo -f 1 -l 2 '" + doc + "' 2>/dev/null"));
    EXPECT_NE(info.find("Pages: 2"), std::string::npos) << info;
    // 96 pixels per inch: (40 + 2 x 20) x (30 + 2 x 20) pixels is 60 x 52.5 points.
    EXPECT_NE(info.find("Page 1 size: 60 x 52.5 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Page 2 size: 45 x 37.5 pts"), std::string::npos) << info;

    struct Probe {
        int page, x, y;
        uint8_t r, g, b;
    };
    for (const Probe p : {Probe{1, 3, 3, 196, 196, 196}, Probe{1, 40, 35, 255, 0, 0},
                          Probe{2, 30, 25, 0, 0, 255}, Probe{2, 62, 45, 196, 196, 196}}) {
        SCOPED_TRACE(p.page);
        const std::string base = scratch("page");
        const std::string n = std::to_string(p.page);
        ASSERT_EQ(std::system(("pdftoppm -r 96 -f " + n + " -l " + n + " -singlefile -png '" + doc + "' '" +
                               base + "' 2>/dev/null")
                                  .c_str()),
                  0);
        imaging::Raster px;
        ASSERT_TRUE(imaging::read_image_rgba((base + ".png").c_str(), px));
        const uint8_t* q = px.row(p.y) + 4 * p.x;
        EXPECT_NEAR(q[0], p.r, 2);
        EXPECT_NEAR(q[1], p.g, 2);
        EXPECT_NEAR(q[2], p.b, 2);
    }
}

// Two 8 x 8 pages as a slide show.
std::string write_slides() {
    EXPECT_EQ(VEL_I2PDF_AddImage(solid_png("s1.png", 8, 8, 9, 9, 9).c_str()), 1);
    EXPECT_EQ(VEL_I2PDF_AddImage(solid_png("s2.png", 8, 8, 9, 9, 9).c_str()), 1);
    const std::string doc = scratch("slides.pdf");
    EXPECT_EQ(VEL_I2PDF_MakePDFSlideshow(doc.c_str()), 1);
    return doc;
}

void expect_slides(const std::string& doc) {
    EXPECT_NE(squeezed(output_of("pdfinfo '" + doc + "' 2>/dev/null")).find("Pages: 2"), std::string::npos);
    const std::vector<uint8_t> bytes = test::file_bytes(doc);
    const std::string text(bytes.begin(), bytes.end());
    size_t transitions = 0;
    for (size_t at = text.find("/Box"); at != std::string::npos; at = text.find("/Box", at + 1))
        ++transitions;
    EXPECT_EQ(transitions, 2u);
}

class PdfTest : public ::testing::Test {
  protected:
    void SetUp() override { VEL_I2PDF_Reset(); }
    void TearDown() override { VEL_I2PDF_Reset(); }
};

TEST_F(PdfTest, NothingToWriteOrNothingReadableGivesZero) {
    EXPECT_EQ(VEL_I2PDF_MakePDF(scratch("empty.pdf").c_str()), 0);
    test::put_bytes(scratch("junk.png"), {'j', 'u', 'n', 'k'});
    EXPECT_EQ(VEL_I2PDF_AddImage(scratch("junk.png").c_str()), 0);
    EXPECT_EQ(VEL_I2PDF_AddImage(scratch("missing.png").c_str()), 0);
    EXPECT_EQ(VEL_I2PDF_AddImage(nullptr), 0);
    EXPECT_EQ(VEL_I2PDF_AddImage(solid_png("kept.png", 4, 4, 1, 2, 3).c_str()), 1);
    EXPECT_EQ(VEL_I2PDF_Reset(), 1);  // forgets the image
    EXPECT_EQ(VEL_I2PDF_MakePDF(scratch("empty.pdf").c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(scratch("kept.png")));
}

// Reads `doc` back here, or (on Windows, without a reader) only leaves it for
// the native tests when asked to.
void read_back(const std::string& doc, void (*expect)(const std::string&)) {
    keep(doc);
    if (have_reader()) {
        expect(doc);
        return;
    }
#if !defined(_WIN32)
    GTEST_SKIP() << "poppler-utils missing";
#endif
}

TEST_F(PdfTest, PagesHaveTheImageInsideAGreyBorderAndTheImagesAreDeleted) {
    read_back(write_pages(), expect_pages);
}

TEST_F(PdfTest, TheSlideShowGivesEveryPageATransition) {
    read_back(write_slides(), expect_slides);
}

// The documents another build wrote with the two tests above.
TEST(PdfWrittenElsewhere, ReadsAsTheNativeDocumentsDo) {
    const char* dir = std::getenv(kFolderVariable);
    if (!dir || !*dir) GTEST_SKIP() << kFolderVariable << " names no folder of documents";
    ASSERT_TRUE(have_reader()) << "poppler-utils missing";
    const std::filesystem::path from(dir);
    ASSERT_TRUE(std::filesystem::exists(from / "pages.pdf"));
    ASSERT_TRUE(std::filesystem::exists(from / "slides.pdf"));
    expect_pages((from / "pages.pdf").string());
    expect_slides((from / "slides.pdf").string());
}

}  // namespace
}  // namespace vel
