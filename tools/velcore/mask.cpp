// velcore mask: makes the document's selection from a grey picture (white
// selected), a rectangle, an ellipse or a magic-wand click, through the
// engine's mask operations, and keeps it in the document.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "commands.h"
#include "doc_options.h"
#include "files.h"
#include "values.h"
#include "velcore.h"

namespace {

struct Args {
    DocOptions doc;
    std::string from_image, rect, ellipse, wand;
    int32_t strength = 100, tolerance = 32;
    bool invert = false, clear = false;
};

// "x0,y0,x1,y1" or "x,y": whole numbers.
std::vector<int32_t> numbers(const std::string& text, std::size_t count, const char* option) {
    std::vector<int32_t> out;
    std::string word;
    // Runs one step past the last character so that the final word is closed like one before a
    // comma: "10,20" stores 10 at the comma and 20 at the end.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ',') {
            const auto v = host::parse_number(word);
            if (!v || *v != static_cast<int32_t>(*v)) break;
            out.push_back(static_cast<int32_t>(*v));
            word.clear();
        } else {
            word += text[i];
        }
    }
    // Callers index the result directly, v[0] to v[3] for a shape and v[0], v[1] for the wand, so
    // a list of another length must not be returned.
    if (out.size() != count)
        throw UsageError(std::string("bad ") + option + " '" + text + "': " + std::to_string(count) +
                         " whole numbers separated by commas");
    return out;
}

void define(CLI::App& sub, int& status) {
    auto a = std::make_shared<Args>();
    add_doc_options(sub, a->doc);
    sub.add_option("--from-image", a->from_image, "grey picture: white selected, black not");
    sub.add_option("--rect", a->rect, "rectangle x0,y0,x1,y1");
    sub.add_option("--ellipse", a->ellipse, "ellipse in the box x0,y0,x1,y1");
    sub.add_option("--wand", a->wand, "magic wand at x,y on the current layer");
    sub.add_option("--tolerance", a->tolerance, "wand tolerance 0..100 (percent)")->check(CLI::Range(0, 100));
    sub.add_option("--strength", a->strength, "how strongly a shape selects, percent")
        ->check(CLI::Range(0, 100));
    sub.add_flag("--invert", a->invert, "invert the selection afterwards");
    sub.add_flag("--clear", a->clear, "remove the selection");
    sub.callback([a, &status] {
        // Each test counts as 0 or 1, so the sum is the number of sources given. --invert is left
        // out because it may go with a shape or picture, or stand alone.
        const int given =
            !a->from_image.empty() + !a->rect.empty() + !a->ellipse.empty() + !a->wand.empty() + a->clear;
        if (given > 1) throw UsageError("give one of --from-image, --rect, --ellipse, --wand, --clear");
        // With --invert alone none of the branches below runs, and the mask loaded with the
        // document is what gets inverted.
        if (given == 0 && !a->invert)
            throw UsageError("nothing to do: give a shape, --from-image, --invert or --clear");
        host::Document doc = open_document(a->doc);
        host::load_into_engine(doc);
        if (a->clear) {
            // The selection is emptied in the document itself, as the mask is not read back from
            // the engine in this case.
            doc.selection.clear();
            VEL_ClearMask(0, 0, 0);
        } else if (!a->from_image.empty()) {
            const host::Picture p = host::read_picture(a->from_image);
            std::vector<uint8_t> grey(static_cast<std::size_t>(p.width) * p.height * 3);
            for (std::size_t i = 0; i < grey.size() / 3; ++i) {
                // The engine's mask is the reverse of the picture: 0 is open and high values are
                // protected. White averages 255 and is stored as 0, black is stored as 255, and a
                // pixel of 200, 100, 0 averages 100 and is stored as 155.
                const uint32_t avg = (p.rgba[i * 4] + p.rgba[i * 4 + 1] + p.rgba[i * 4 + 2]) / 3;
                grey[i * 3] = grey[i * 3 + 1] = grey[i * 3 + 2] = static_cast<uint8_t>(255 - avg);
            }
            // Closes the whole mask before the picture is loaded into it; the shape branches start
            // from an open one instead.
            VEL_ClearMask(65535, 65535, 65535);
            VEL_LoadMask(grey.data(), p.width * 3, p.width, p.height);
        } else if (!a->rect.empty() || !a->ellipse.empty()) {
            const bool rect = !a->rect.empty();
            const std::vector<int32_t> v =
                numbers(rect ? a->rect : a->ellipse, 4, rect ? "--rect" : "--ellipse");
            // The engine's shapes and wand mark pixels closed (protected) by
            // their strength; on an open mask, inverted afterwards, the shape
            // is what is selected.
            VEL_ClearMask(0, 0, 0);
            // The source buffer is made for the mask call alone and freed straight after it, in
            // both the shape and the wand branch.
            VEL_IPLAllocSrcBuffer32();
            if (rect)
                VEL_IPLMaskRectangle(v[0], v[1], v[2], v[3], a->strength);
            else
                VEL_IPLMaskEllipse(v[0], v[1], v[2], v[3], a->strength);
            VEL_IPLFreeSrcBuffer32();
            VEL_InvertMask();
        } else if (!a->wand.empty()) {
            const std::vector<int32_t> v = numbers(a->wand, 2, "--wand");
            VEL_ClearMask(0, 0, 0);
            VEL_IPLAllocSrcBuffer32();
            // The option is a percentage, passed on in tenths of a percent: the default 32 becomes
            // 320 and 100 becomes 1000.
            VEL_IPLMaskWand(v[0], v[1], a->tolerance * 10, a->strength, "Connected");
            VEL_IPLFreeSrcBuffer32();
            VEL_InvertMask();
        }
        // Comes after the inversion that ends a shape or wand branch, so there --invert selects
        // everything but the shape.
        if (a->invert) VEL_InvertMask();
        // Has to come before the image is deleted, because both the saved file and the count below
        // use doc.selection.
        if (!a->clear) host::pull_from_engine(doc, true);
        VEL_DeleteImage();
        save_document(a->doc, doc, "mask");
        std::size_t selected = 0;
        // Selection bytes can be partial; a pixel counts from 128 up, so 127 is left out of the
        // total.
        for (uint8_t v : doc.selection) selected += v >= 128;
        // An empty selection means that nothing is masked, so the whole picture is reported: 640 x
        // 480 prints 307200 of 307200.
        std::printf("%s: %zu of %d pixels selected\n", a->doc.out.c_str(),
                    doc.selection.empty() ? static_cast<std::size_t>(doc.width) * doc.height : selected,
                    doc.width * doc.height);
        status = 0;
    });
}

const CommandRegistration kMask{"mask", "make a selection from a picture, a shape or a wand click", define};

}  // namespace
