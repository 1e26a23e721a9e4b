/*
 * Parses a small line-based text language that describes a picture, and draws the result into a
 * block of four-byte pixels. load_pattern_file() reads the bytes and passes them to
 * parse_pattern_script(), which wants a header line, a size line and then one command per line,
 * and gives up at the first bad one. render_pattern() clears the block and runs the commands in
 * order over the full picture, so later ones draw on top of what earlier ones left. The blend and
 * tile commands draw nothing; they change a RenderState that the commands after them use.
 */
#include "platform/script_fx/pattern_script.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/math/det_math.h"
#include "platform/script_fx/fx_support.h"

namespace vel::script_fx {
namespace {

constexpr const char* kMagic = "velpattern";

struct CommandShape {
    const char* name;
    PatternOp op;
    int32_t numbers;  // values before the colours
    int32_t colors;   // 0, 1 or 2 colours after them
};

// Drives both the word count check and the reading in parse_command(). A gradient line needs 1
// name, 5 numbers and 2 * 4 colour values, 14 words in all. The numbers go into v in script order,
// and values_fit() and run() read them by index, so changing a count here means changing those
// too.
constexpr CommandShape kShapes[] = {
    {"fill", PatternOp::Fill, 0, 1},     {"rect", PatternOp::Rect, 4, 1},
    {"disc", PatternOp::Disc, 4, 1},     {"line", PatternOp::Line, 5, 1},
    {"hatch", PatternOp::Hatch, 3, 1},   {"noise", PatternOp::Noise, 3, 0},
    {"clouds", PatternOp::Clouds, 5, 1}, {"marble", PatternOp::Marble, 8, 1},
    {"cells", PatternOp::Cells, 4, 1},   {"gradient", PatternOp::Gradient, 5, 2},
};

struct BlendName {
    const char* name;
    int32_t code;  // the style codes of the numbered effects
};

constexpr BlendName kBlends[] = {
    {"normal", kPaintOver}, {"multiply", 0}, {"screen", 1},  {"add", 2},     {"subtract", 3},
    {"difference", 4},      {"darken", 5},   {"lighten", 6}, {"overlay", 7}, {"hardlight", 8},
    {"softlight", 9},       {"burn", 10},    {"dodge", 11},
};

// Splits one line (comments removed) into words.
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // Without this, blanks at the end of a line would add an empty word and upset the exact
        // word counts.
        if (i >= line.size()) break;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// A decimal number: optional sign, digits, optional point and digits. Read
// digit by digit, so the process's locale plays no part.
bool number_of(const std::string& word, double& out) {
    if (word.empty() || word.size() > 32) return false;
    std::size_t i = 0;
    const bool negative = word[0] == '-';
    if (word[0] == '-' || word[0] == '+') ++i;
    double whole = 0, fraction = 0, scale = 1;
    bool digits = false;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i, digits = true)
        whole = whole * 10 + (word[i] - '0');
    if (i < word.size() && word[i] == '.') {
        for (++i; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i, digits = true) {
            fraction = fraction * 10 + (word[i] - '0');
            scale *= 10;
        }
    }
    // At least one digit is needed and the entire word must be used up: "5." and ".5" pass, while
    // "-", "." and "1e5" fail.
    if (!digits || i != word.size()) return false;
    // For "2.75", whole is 2, fraction is 75 and scale is 100.
    const double v = whole + fraction / scale;
    // The sign is applied afterwards, so this limits the magnitude both ways. Values up to ten
    // million also fit the int32_t conversions made while drawing.
    if (v > 1e7) return false;
    out = negative ? -v : v;
    return true;
}

bool side_of(const std::string& word, int32_t& out) {
    double v = 0;
    // The output is written only on success, so a refused width stays 0.
    if (!number_of(word, v) || v != std::floor(v) || v < 1 || v > kMaxPatternSide) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// Reads w[at] to w[at + 3] without a bounds check; parse_command() has compared the word count
// first. The order is red, green, blue, alpha, which paint() turns round for the pixel.
bool color_of(const std::vector<std::string>& w, std::size_t at, uint8_t* color) {
    for (std::size_t i = 0; i < 4; ++i) {
        double c = 0;
        if (!number_of(w[at + i], c) || c < 0 || c > 255 || c != std::floor(c)) return false;
        color[i] = static_cast<uint8_t>(c);
    }
    return true;
}

bool whole_in(double v, double lo, double hi) {
    return v == std::floor(v) && v >= lo && v <= hi;
}

// Values that must be whole numbers in a range, per command.
bool values_fit(const PatternCommand& c) {
    switch (c.op) {
        case PatternOp::Clouds:  // SEED CELL OCTAVES PERSISTENCE CONTRAST
            return c.v[1] >= 1 && whole_in(c.v[2], 1, 8);
        case PatternOp::Marble:  // SEED CELLX CELLY OCTAVES TURBULENCE BANDSX BANDSY SHARPNESS
            return c.v[1] >= 1 && c.v[2] >= 1 && whole_in(c.v[3], 1, 8) && whole_in(c.v[5], -1000, 1000) &&
                   whole_in(c.v[6], -1000, 1000) && whole_in(c.v[7], 1, 16);
        case PatternOp::Cells:  // SEED ACROSS KIND WIDTH
            return whole_in(c.v[1], 1, 256) && whole_in(c.v[2], 0, 2);
        case PatternOp::Gradient:  // X0 Y0 X1 Y1 REPEAT
            return whole_in(c.v[4], 0, 2);
        default:
            return true;
    }
}

bool parse_command(const std::vector<std::string>& w, PatternCommand& cmd) {
    if (w[0] == "tile") {
        cmd.op = PatternOp::Tile;
        return w.size() == 1;
    }
    // Blend takes a name instead of numbers, so it cannot go through the shape table. Its code is
    // kept in v[0] for run() to pick up.
    if (w[0] == "blend") {
        cmd.op = PatternOp::Blend;
        if (w.size() != 2) return false;
        for (const BlendName& b : kBlends)
            if (w[1] == b.name) {
                cmd.v[0] = b.code;
                return true;
            }
        return false;
    }
    for (const CommandShape& shape : kShapes) {
        if (w[0] != shape.name) continue;
        const std::size_t n = static_cast<std::size_t>(shape.numbers);
        // The exact match is what makes the indexing of w below valid, and it also refuses surplus
        // words.
        if (w.size() != 1 + n + 4 * static_cast<std::size_t>(shape.colors)) return false;
        cmd.op = shape.op;
        for (std::size_t i = 0; i < n; ++i)
            if (!number_of(w[1 + i], cmd.v[i])) return false;
        if (shape.colors > 0 && !color_of(w, 1 + n, cmd.color)) return false;
        // The second colour starts four words after the first, hence 5 + n.
        if (shape.colors > 1 && !color_of(w, 5 + n, cmd.color2)) return false;
        return values_fit(cmd);
    }
    return false;
}

double clamp01(double v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Lives for one render_pattern() call. Blend can be switched as often as the script likes, but no
// command turns tile off again, so it holds until the last command.
struct RenderState {
    int32_t blend = kPaintOver;
    bool tile = false;
};

// Lays `color` over one B, G, R, A pixel with the given coverage (0..1),
// its colour first combined with the pixel's by the blend in force.
void paint(uint8_t* px, const uint8_t* color, double coverage, int32_t blend) {
    // The colour's own alpha scales the coverage, so a colour with alpha 0 draws nothing.
    const double a = coverage * color[3] / 255.0;
    if (a <= 0) return;
    const uint8_t bgr[3] = {color[2], color[1], color[0]};
    for (int32_t i = 0; i < 3; ++i) {
        const uint8_t src = blend == kPaintOver ? bgr[i] : blend_channel(blend, px[i], bgr[i]);
        // The mix depends on a alone and not on the pixel's alpha, unlike paint_pixel_color(). A
        // red of 200 with alpha 128 at full coverage turns a cleared pixel into red 100, alpha
        // 128.
        px[i] = static_cast<uint8_t>(src * a + px[i] * (1 - a) + 0.5);
    }
    px[3] = static_cast<uint8_t>(255.0 * a + px[3] * (1 - a) + 0.5);
}

// Distance of point (px, py) from the segment (x0, y0)-(x1, y1).
double segment_distance(double px, double py, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    // Position of the closest point along the segment, 0 at the start and 1 at the end. Equal end
    // points leave it at 0, which turns the result into a plain point distance.
    double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
    t = clamp01(t);
    const double ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

uint8_t add_clamped(uint8_t v, int32_t delta) {
    const int32_t r = v + delta;
    return static_cast<uint8_t>(r < 0 ? 0 : (r > 255 ? 255 : r));
}

// The offset d from an anchor, moved by whole picture sizes to the nearest
// copy when geometry wraps.
inline double nearest(double d, double n, bool tile) {
    // The result lies from -n/2 up to but not including n/2. With n = 100, an offset of 95 becomes
    // -5: the copy beyond the edge is closer.
    return tile ? d - n * std::floor(d / n + 0.5) : d;
}

// Tileable fractal value noise, 0..1: octave k has a lattice of
// round(w / cell) * 2^k by round(h / cell) * 2^k points over the picture,
// wrapping at its edges, and weighs persistence^k.
struct TileNoise {
    uint32_t seed;
    int32_t px, py;  // lattice points across and down at octave 0
    int32_t octaves;
    double persistence;
    double w, h;
    double at(double x, double y) const {
        double sum = 0, amp = 1, total = 0;
        for (int32_t k = 0; k < octaves; ++k, amp *= persistence) {
            // Doubling whole counts keeps a whole number of lattice cells across the picture at
            // every octave, which the wrapping below needs.
            const int32_t nx = px << k, ny = py << k;
            const double gx = x * nx / w, gy = y * ny / h;
            const int32_t ix = floor_to_int(gx), iy = floor_to_int(gy);
            double fx = gx - ix, fy = gy - iy;
            // Smooths the weight so its slope is zero at the lattice points; plain linear weights
            // would show creases there.
            fx = fx * fx * (3 - 2 * fx);
            fy = fy * fy * (3 - 2 * fy);
            // Each octave gets its own seed, otherwise the finer layers would repeat values of the
            // coarser ones.
            const uint32_t s = seed + static_cast<uint32_t>(k) * 0x51ED27u;
            auto v = [&](int32_t i, int32_t j) {
                // The top 24 bits scaled to 0..1, 1 excluded. Wrapping the indices makes the
                // column after the last one equal to column 0, so opposite edges meet.
                return (lattice_hash(s, wrap_index(i, nx), wrap_index(j, ny)) >> 8) * (1.0 / 16777216.0);
            };
            const double a = v(ix, iy), b = v(ix + 1, iy), c = v(ix, iy + 1), d = v(ix + 1, iy + 1);
            const double top = a + (b - a) * fx, bottom = c + (d - c) * fx;
            sum += amp * (top + (bottom - top) * fy);
            total += amp;
        }
        // Dividing by the summed weights keeps the result in 0..1. Three octaves at persistence
        // 0.5 add up to 1.75.
        return total > 0 ? sum / total : 0;
    }
};

int32_t lattice_count(double side, double cell) {
    // Rounds to a whole number of cells, so the real cell size can differ from the one asked for:
    // side 256 with cell 60 gives 4 cells of 64.
    const int32_t n = static_cast<int32_t>(side / cell + 0.5);
    return n < 1 ? 1 : (n > 4096 ? 4096 : n);
}

// Distances to the nearest and second-nearest feature point of a jittered
// grid of `across` cells (one point each), wrapping at the picture's edges,
// and a random value of the nearest point's cell.
void cell_distances(uint32_t seed, int32_t across, int32_t down, double cw, double ch, double x, double y,
                    double& f1, double& f2, double& tint) {
    const int32_t cx = floor_to_int(x / cw), cy = floor_to_int(y / ch);
    f1 = f2 = 1e30;
    tint = 0;
    // Looks at the point's own cell and its eight neighbours, since the nearest feature point can
    // lie across a border.
    for (int32_t j = cy - 1; j <= cy + 1; ++j)
        for (int32_t i = cx - 1; i <= cx + 1; ++i) {
            // The hash uses wrapped indices while the position below uses the raw i and j. A
            // neighbour past the edge is therefore the same feature point as on the opposite side,
            // shifted by one picture size.
            const uint32_t hash = lattice_hash(seed, wrap_index(i, across), wrap_index(j, down));
            // The low 16 bits place the point across and the high 16 down, each between 0.15 and
            // 0.85 of the cell, which keeps points of adjoining cells apart. Low bits of 0x8000
            // give 0.15 + 0.35, the middle.
            const double qx = (i + 0.15 + 0.7 * ((hash & 0xFFFF) / 65536.0)) * cw;
            const double qy = (j + 0.15 + 0.7 * ((hash >> 16) / 65536.0)) * ch;
            const double d = std::sqrt((x - qx) * (x - qx) + (y - qy) * (y - qy));
            if (d < f1) {
                // The old nearest has to become the second before f1 is overwritten.
                f2 = f1;
                f1 = d;
                // Hashed with a changed seed, so the cell's value is not taken from the bits that
                // set its position.
                tint = (lattice_hash(seed ^ 0xA5A5A5A5u, wrap_index(i, across), wrap_index(j, down)) >> 8) *
                       (1.0 / 16777216.0);
            } else if (d < f2) {
                f2 = d;
            }
        }
}

void run(const PatternCommand& c, uint8_t* block, int32_t w, int32_t h, RenderState& state) {
    if (c.op == PatternOp::Blend) {
        state.blend = static_cast<int32_t>(c.v[0]);
        return;
    }
    if (c.op == PatternOp::Tile) {
        state.tile = true;
        return;
    }
    const bool tile = state.tile;
    // Filled in for every drawing command, but only Clouds and Marble sample it. Clouds has one
    // cell size for both directions, while Marble has two and a fixed persistence of 0.5, so the
    // same fields come from different indices of v.
    const TileNoise noise{
        static_cast<uint32_t>(static_cast<int64_t>(c.v[0])),
        lattice_count(w, c.op == PatternOp::Marble ? c.v[1] : std::fmax(c.v[1], 1.0)),
        lattice_count(h, c.op == PatternOp::Marble ? c.v[2] : std::fmax(c.v[1], 1.0)),
        c.op == PatternOp::Marble ? static_cast<int32_t>(c.v[3]) : static_cast<int32_t>(c.v[2]),
        c.op == PatternOp::Marble ? 0.5 : clamp01(c.v[3]),
        static_cast<double>(w),
        static_cast<double>(h)};
    const int32_t across = static_cast<int32_t>(c.v[1]);
    // Picks the number of rows that makes cells nearly square: a 256 by 128 picture with 8 across
    // has cells 32 wide and gets 4 rows.
    const int32_t down = c.op == PatternOp::Cells ? lattice_count(h, static_cast<double>(w) / across) : 1;
    const double cw = static_cast<double>(w) / across, ch = static_cast<double>(h) / down;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* px = block + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4;
        // Shapes are measured at pixel centres, half a pixel in from the corner.
        const double cy = y + 0.5;
        for (int32_t x = 0; x < w; ++x, px += 4) {
            const double cx = x + 0.5;
            double cov = 0;
            const uint8_t* color = c.color;
            uint8_t mixed[4];
            switch (c.op) {
                case PatternOp::Fill:
                    cov = 1;
                    break;
                case PatternOp::Rect: {
                    // Offsets are taken from the rectangle's centre so that nearest() can pick the
                    // closest copy. The left and top edges count as inside, the right and bottom
                    // do not: x = 10 with width 4 fills pixels 10 to 13.
                    const double dx = nearest(cx - (c.v[0] + c.v[2] * 0.5), w, tile);
                    const double dy = nearest(cy - (c.v[1] + c.v[3] * 0.5), h, tile);
                    cov =
                        (dx >= -c.v[2] * 0.5 && dx < c.v[2] * 0.5 && dy >= -c.v[3] * 0.5 && dy < c.v[3] * 0.5)
                            ? 1
                            : 0;
                    break;
                }
                case PatternOp::Disc: {
                    const double r = c.v[2];
                    // The fade is at least one pixel wide and lies inside the radius. With r = 20
                    // and softness 0.25 it is 5 wide, so coverage is 0.5 at distance 17.5 and 0 at
                    // 20.
                    const double edge = std::fmax(clamp01(c.v[3]) * r, 1.0);
                    const double dx = nearest(cx - c.v[0], w, tile), dy = nearest(cy - c.v[1], h, tile);
                    cov = clamp01((r - std::sqrt(dx * dx + dy * dy)) / edge);
                    break;
                }
                case PatternOp::Line: {
                    const double mx = (c.v[0] + c.v[2]) * 0.5, my = (c.v[1] + c.v[3]) * 0.5;
                    // Moves the pixel rather than the line: it is brought to within half a picture
                    // of the segment's middle and then measured against the original end points.
                    const double qx = mx + nearest(cx - mx, w, tile), qy = my + nearest(cy - my, h, tile);
                    const double d = segment_distance(qx, qy, c.v[0], c.v[1], c.v[2], c.v[3]);
                    cov = clamp01(c.v[4] / 2 - d + 0.5);
                    break;
                }
                case PatternOp::Hatch: {
                    const double spacing = std::fmax(c.v[0], 1.0);
                    const double rad = c.v[1] * 3.14159265358979323846 / 180.0;
                    const double t = -cx * dmath::sin(rad) + cy * dmath::cos(rad);
                    // t is the pixel's position across the stripes, and d its distance to the
                    // nearest stripe centre. With spacing 10, t = 19 is 1 from the centre at 20,
                    // so a width of 2 gives coverage 0.5. The tile setting is not consulted here.
                    const double d = std::fabs(t - spacing * std::floor(t / spacing + 0.5));
                    cov = clamp01(c.v[2] / 2 - d + 0.5);
                    break;
                }
                case PatternOp::Noise: {
                    const int32_t amount = static_cast<int32_t>(std::fmin(std::fabs(c.v[1]), 255.0));
                    const int32_t cell = static_cast<int32_t>(std::fmax(c.v[2], 1.0));
                    const uint32_t r =
                        lattice_hash(static_cast<uint32_t>(static_cast<int64_t>(c.v[0])), x / cell, y / cell);
                    // The remainder has 2 * amount + 1 outcomes, spread evenly about zero: an
                    // amount of 10 gives 0..20, shifted to -10..10.
                    const int32_t delta =
                        static_cast<int32_t>(r % static_cast<uint32_t>(2 * amount + 1)) - amount;
                    // One delta for all three colour bytes changes brightness without adding
                    // coloured specks; alpha stays as it was.
                    for (int32_t i = 0; i < 3; ++i) px[i] = add_clamped(px[i], delta);
                    // Noise edits the pixel directly, so it skips paint() and the blend in force.
                    // The loop header still moves px on.
                    continue;
                }
                case PatternOp::Clouds:
                    // Contrast stretches the noise about 0.5: a value of 0.6 with contrast 3
                    // becomes 0.8.
                    cov = clamp01((noise.at(cx, cy) - 0.5) * c.v[4] + 0.5);
                    break;
                case PatternOp::Marble: {
                    const double phase =
                        c.v[5] * cx / w + c.v[6] * cy / h + c.v[4] * (noise.at(cx, cy) - 0.5);
                    const double s = 0.5 + 0.5 * sin_turns(phase);
                    cov = s;
                    // Raises s to the power of the sharpness, which narrows the bright bands.
                    // Sharpness 3 multiplies twice, turning 0.5 into 0.125.
                    for (int32_t k = 1; k < static_cast<int32_t>(c.v[7]); ++k) cov *= s;
                    break;
                }
                case PatternOp::Cells: {
                    double f1 = 0, f2 = 0, tint = 0;
                    cell_distances(static_cast<uint32_t>(static_cast<int64_t>(c.v[0])), across, down, cw, ch,
                                   cx, cy, f1, f2, tint);
                    // Kind 0 draws the borders, where the two nearest points are equally far and
                    // f2 - f1 is 0. Kind 1 grows from 0 at the feature point outward. Kind 2 gives
                    // each cell one flat random strength.
                    if (c.v[2] == 0)
                        cov = clamp01(c.v[3] * 0.5 - (f2 - f1) * 0.5 + 0.5);
                    else if (c.v[2] == 1)
                        cov = clamp01(f1 / (0.75 * std::fmin(cw, ch)));
                    else
                        cov = tint;
                    break;
                }
                case PatternOp::Gradient: {
                    const double gx = c.v[2] - c.v[0], gy = c.v[3] - c.v[1];
                    const double len2 = gx * gx + gy * gy;
                    // Projects the pixel onto the line between the two points: 0 at the first, 1
                    // at the second. If they coincide, t stays 0 and the picture gets the first
                    // colour.
                    double t = len2 > 0 ? ((cx - c.v[0]) * gx + (cy - c.v[1]) * gy) / len2 : 0;
                    // Repeat 1 restarts at each whole step, and repeat 2 runs back and forth, so t
                    // = 1.25 becomes 0.75. With repeat 0 the clamp below extends the end colours.
                    if (c.v[4] == 1)
                        t -= std::floor(t);
                    else if (c.v[4] == 2)
                        t = 1 - std::fabs(1 - 2 * (t * 0.5 - std::floor(t * 0.5)));
                    t = clamp01(t);
                    // Alpha is mixed along with the colours. Coverage is then 1, so the mixed
                    // alpha alone decides how strongly the gradient covers.
                    for (int32_t i = 0; i < 4; ++i)
                        mixed[i] = static_cast<uint8_t>(c.color[i] + (c.color2[i] - c.color[i]) * t + 0.5);
                    color = mixed;
                    cov = 1;
                    break;
                }
                case PatternOp::Blend:
                case PatternOp::Tile:
                    break;
            }
            paint(px, color, cov, state.blend);
        }
    }
}

}  // namespace

bool parse_pattern_script(const char* text, std::size_t length, PatternProgram& out) {
    // Clears whatever the caller passed in. A later failure can leave a size and some commands
    // behind, so the result is usable only when true is returned.
    out = PatternProgram{};
    if (!text || length > kMaxScriptBytes) return false;
    bool seen_magic = false;
    std::size_t pos = 0;
    while (pos < length) {
        std::size_t end = pos;
        while (end < length && text[end] != '\n') ++end;
        std::string line(text + pos, end - pos);
        pos = end + 1;
        if (line.find('\0') != std::string::npos) return false;
        const std::size_t hash = line.find('#');
        // The comment is cut off before splitting, so lines holding nothing else are skipped, even
        // ahead of the header.
        if (hash != std::string::npos) line.resize(hash);
        const std::vector<std::string> w = words_of(line);
        if (w.empty()) continue;
        if (!seen_magic) {
            if (w.size() != 2 || w[0] != kMagic || w[1] != "1") return false;
            seen_magic = true;
        } else if (out.width == 0) {
            // A width of 0 means the size line has not been read yet. side_of() accepts nothing
            // below 1, so this branch succeeds just once and later lines are treated as commands.
            if (w.size() != 3 || w[0] != "size" || !side_of(w[1], out.width) || !side_of(w[2], out.height))
                return false;
        } else {
            PatternCommand cmd;
            if (!parse_command(w, cmd)) return false;
            out.commands.push_back(cmd);
        }
    }
    // Both the header and the size are required, but commands are not: a script without them gives
    // an empty picture.
    return seen_magic && out.width > 0;
}

bool load_pattern_file(const char* path, PatternProgram& out) {
    if (!path || !*path) return false;
    // Opened in binary so the bytes reach the parser unchanged; words_of() treats a carriage
    // return as a blank.
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    std::string text;
    char chunk[4096];
    bool ok = true;
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, f);
        text.append(chunk, got);
        // Tested after each chunk, so an oversized file stops the reading at most one chunk past
        // the limit.
        if (text.size() > kMaxScriptBytes) {
            ok = false;
            break;
        }
        if (got < sizeof chunk) break;
    }
    std::fclose(f);
    // An oversized text is never parsed, and out then keeps its previous contents, as it does when
    // the file cannot be opened.
    return ok && parse_pattern_script(text.data(), text.size(), out);
}

// The caller owns block and must provide width * height * 4 bytes. The program should come from a
// successful parse, since run() relies on the ranges checked there.
void render_pattern(const PatternProgram& program, uint8_t* block) {
    const int32_t w = program.width, h = program.height;
    // Starts from transparent black, which the first commands then mix with.
    std::memset(block, 0, static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    RenderState state;
    for (const PatternCommand& c : program.commands) run(c, block, w, h, state);
}

}  // namespace vel::script_fx
