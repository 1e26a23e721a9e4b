// velcore replay SCRIPT.srp [--doc IN | --new WxH] -o OUT: plays a recorded
// paint script through the engine's stroke pipeline. What each record means
// here is written down in docs/paint-scripts.md.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "commands.h"
#include "doc_options.h"
#include "files.h"
#include "progress.h"
#include "stroke.h"
#include "values.h"
#include "velcore.h"

namespace {

// The script's lines, line ends (CR LF or LF) removed.
std::vector<std::string> read_lines(const std::string& path) {
    // Binary mode hands over the line ends unchanged on every platform, and the loop strips the CR
    // itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw host::FileError("cannot read '" + path + "': no such file or not readable");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines are kept, because the values of a record are found by their position alone.
        lines.push_back(line);
    }
    return lines;
}

// Reads the script with one cursor, next_: a keyword line, then the value lines that belong to it.
// Each branch of record must take exactly its own lines, since a line left over would be read as
// the next keyword. Brush settings stay in style_ from record to record, and a stroke may stay
// open in painter_ across several records. The document is held by reference and must outlive the
// object.
class Replay {
  public:
    Replay(host::Document& doc, std::vector<std::string> lines) : doc_(doc), lines_(std::move(lines)) {
        style_.tool = host::tool_presets()[0];
    }

    void run() {
        if (lines_.empty() || lines_[0] != "1554") throw UsageError("not a paint script (no 1554 header)");
        next_ = 1;
        host::Progress progress("replaying", lines_.size());
        while (next_ < lines_.size()) {
            progress.update(next_);
            const std::string keyword = lines_[next_++];
            if (keyword == "ScriptEnd") break;
            record(keyword);
        }
        // Finishes a stroke that the script left open at its end.
        painter_.end();
    }
    int32_t strokes() const { return strokes_; }

  private:
    // Past the last line this yields empty text, which number() turns into 0, so a record cut
    // short is completed with zeros instead of reading beyond the vector.
    std::string text() { return next_ < lines_.size() ? lines_[next_++] : std::string(); }
    // A value line as a number; an empty or unreadable line counts as 0.
    double number() { return host::parse_number(text()).value_or(0.0); }
    // Clamps while the value is still a double, because converting one that does not fit int32_t
    // is undefined. The fraction is dropped: with limits 1 and 1000, "12.9" gives 12 and "5000"
    // gives 1000.
    int32_t whole(double lo, double hi) { return static_cast<int32_t>(std::clamp(number(), lo, hi)); }

    // Script layers count from 1, and any number outside the document means its current layer.
    // With three layers, 2 selects index 1, while -1, 0 and 4 select doc_.current.
    int32_t slot_for(int32_t layer) const {
        const int32_t count = static_cast<int32_t>(doc_.layers.size());
        return host::slot_of(
            static_cast<std::size_t>(layer >= 1 && layer <= count ? layer - 1 : doc_.current));
    }

    void line_to(double x, double y, double p) { painter_.point(x, y, p); }

    void record(const std::string& keyword) {
        if (keyword == "Description") {
            const int32_t n = whole(0, 1e6);
            for (int32_t i = 0; i < n; ++i) text();
        } else if (keyword == "RandomSeed") {
            VEL_SetRandomSeed(static_cast<uint32_t>(whole(0, 2147483647)));
        } else if (keyword == "DrawStart") {
            const int32_t layer = whole(-1, 64);
            const int32_t opacity = whole(-1, 100);
            text();
            stroke_slot_ = slot_for(layer);
            // An opacity of 0 or -1 counts as not set and gives full strength.
            stroke_opacity_ = opacity > 0 ? opacity : 100;
        } else if (keyword == "SmoothPlot2") {
            // Declarators are evaluated one after another, so the values are read in script order;
            // as arguments of a single call their order would not be fixed.
            const double x = number(), y = number(), p = number();
            const bool begins = number() != 0, ends = number() != 0;
            // A record with a begin or end flag only opens or closes the stroke, and its position
            // is read but not painted. If both flags are set, begin wins.
            if (begins) {
                // Works on a copy, so the opacity from DrawStart applies to this stroke and does
                // not leak into style_.
                host::StrokeStyle s = style_;
                s.tool.merge_opacity = stroke_opacity_;
                // A slot of 0 means that no DrawStart is in effect, and the stroke goes to the
                // current layer.
                painter_.begin(stroke_slot_ ? stroke_slot_ : slot_for(0), s);
                ++strokes_;
            } else if (ends) {
                painter_.end();
            } else {
                // A point that arrives with no stroke open starts one on the current layer with
                // the plain brush style.
                if (!painter_.active()) {
                    painter_.begin(slot_for(0), style_);
                    ++strokes_;
                }
                line_to(x, y, std::clamp(p, 0.0, 1.0));
            }
        } else if (keyword == "DrawStop") {
            text();
            painter_.end();
            stroke_slot_ = 0;
        } else if (keyword == "SelectBrush") {
            const int32_t preset = whole(0, 1e6);
            text();
            text();
            const auto tools = host::tool_presets();
            const int32_t size = style_.tool.size, opacity = style_.tool.opacity;
            // Preset numbers wrap around the table: with six tools, 8 would pick index 2. Size and
            // opacity survive the change of brush, but the other settings come from the preset,
            // including the density.
            style_.tool = tools[static_cast<std::size_t>(preset) % tools.size()];
            style_.tool.size = size;
            style_.tool.opacity = opacity;
        } else if (keyword == "SetBrushSize") {
            style_.tool.size = whole(1, 1000);
        } else if (keyword == "SetBrushDensity") {
            style_.tool.density = whole(0, 256);
        } else if (keyword == "SetBrushOpacity") {
            style_.tool.opacity = whole(0, 100);
        } else if (keyword == "SetColor") {
            style_.r = whole(0, 255);
            style_.g = whole(0, 255);
            style_.b = whole(0, 255);
        } else if (keyword == "SetColorBanks") {
            text();
            int32_t c[12];
            for (int32_t& v : c) v = whole(0, 255);
            VEL_SetColorBanks(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11]);
        } else if (keyword == "Line2") {
            const double x0 = number(), y0 = number(), x1 = number(), y1 = number();
            painter_.begin(slot_for(0), style_);
            painter_.point(x0, y0, 1);
            painter_.point(x1, y1, 1);
            painter_.end();
            ++strokes_;
        } else if (keyword == "Spline") {
            double v[8];
            for (double& x : v) x = number();
            painter_.begin(slot_for(0), style_);
            // The eight values are four x, y pairs of a cubic Bezier curve, sampled at 65 points
            // so that both ends are included. Halfway, at t = 0.5, the pairs weigh 1/8, 3/8, 3/8
            // and 1/8.
            for (int32_t s = 0; s <= 64; ++s) {
                const double t = s / 64.0, u = 1 - t;
                painter_.point(
                    u * u * u * v[0] + 3 * u * u * t * v[2] + 3 * u * t * t * v[4] + t * t * t * v[6],
                    u * u * u * v[1] + 3 * u * u * t * v[3] + 3 * u * t * t * v[5] + t * t * t * v[7], 1);
            }
            painter_.end();
            ++strokes_;
        } else if (keyword == "Dab") {
            const double x = number(), y = number(), p = number();
            painter_.begin(slot_for(0), style_);
            // A pressure of 0 or less counts as full, and one above 1 is cut to 1; 0.4 stays as it
            // is.
            painter_.point(x, y, p > 0 ? std::min(p, 1.0) : 1.0);
            painter_.end();
            ++strokes_;
        } else if (keyword == "Filter") {
            const std::string name = text();
            int32_t v[18];
            for (int32_t& x : v) x = whole(-2147483647.0, 2147483647.0);
            const std::string path = text();
            // Any open stroke is finished before the filter runs over the picture.
            painter_.end();
            VEL_IPLAllocSrcBuffer32();
            VEL_IPLAllocDstBuffer32();
            VEL_IPLImageProcess(0, name.c_str(), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9],
                                v[10], v[11], v[12], v[13], v[14], v[15], v[16], v[17], path.c_str());
            VEL_IPLFreeSrcBuffer32();
            VEL_IPLFreeDstBuffer32();
            VEL_SaveUndoBuffer(1, 0);
        } else {
            throw UsageError("unknown paint-script record '" + keyword + "' on line " +
                             std::to_string(next_));
        }
    }

    host::Document& doc_;
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    host::StrokeStyle style_;
    host::StrokePainter painter_;
    int32_t stroke_slot_ = 0, stroke_opacity_ = 100, strokes_ = 0;
};

void define(CLI::App& sub, int& status) {
    struct Args {
        std::string script;
        DocOptions doc;
    };
    auto a = std::make_shared<Args>();
    sub.add_option("SCRIPT", a->script, "paint script (.srp)")->required();
    add_doc_options(sub, a->doc);
    sub.callback([a, &status] {
        // The script is read first, so an unreadable one fails before the document is opened.
        std::vector<std::string> lines = read_lines(a->script);
        host::Document doc = open_document(a->doc);
        host::load_into_engine(doc, 1024);
        Replay replay(doc, std::move(lines));
        replay.run();
        host::pull_from_engine(doc);
        VEL_DeleteImage();
        save_document(a->doc, doc, "replay");
        std::printf("%s: %d strokes replayed from %s\n", a->doc.out.c_str(), replay.strokes(),
                    a->script.c_str());
        status = 0;
    });
}

const CommandRegistration kReplay{"replay", "play a recorded paint script into a document", define};

}  // namespace
