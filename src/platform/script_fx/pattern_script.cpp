#include "platform/script_fx/pattern_script.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/math/det_math.h"

namespace vel::script_fx {
namespace {

constexpr const char* kMagic = "velpattern";

struct CommandShape {
    const char* name;
    PatternOp op;
    int32_t numbers;  // geometry values before the colour
    bool has_color;
};

constexpr CommandShape kShapes[] = {
    {"fill", PatternOp::Fill, 0, true},   {"rect", PatternOp::Rect, 4, true},
    {"disc", PatternOp::Disc, 4, true},   {"line", PatternOp::Line, 5, true},
    {"hatch", PatternOp::Hatch, 3, true}, {"noise", PatternOp::Noise, 3, false},
};

// Splits one line (comments removed) into words.
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size()) break;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

bool number_of(const std::string& word, double& out) {
    if (word.empty() || word.size() > 32) return false;
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (end != word.c_str() + word.size() || !std::isfinite(v) || std::fabs(v) > 1e7) return false;
    out = v;
    return true;
}

bool side_of(const std::string& word, int32_t& out) {
    double v = 0;
    if (!number_of(word, v) || v != std::floor(v) || v < 1 || v > kMaxPatternSide) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool parse_command(const std::vector<std::string>& w, PatternCommand& cmd) {
    for (const CommandShape& shape : kShapes) {
        if (w[0] != shape.name) continue;
        const std::size_t expected = 1 + static_cast<std::size_t>(shape.numbers) + (shape.has_color ? 4 : 0);
        if (w.size() != expected) return false;
        cmd.op = shape.op;
        for (int32_t i = 0; i < shape.numbers; ++i)
            if (!number_of(w[1 + static_cast<std::size_t>(i)], cmd.v[i])) return false;
        if (shape.has_color) {
            for (int32_t i = 0; i < 4; ++i) {
                double c = 0;
                if (!number_of(w[1 + static_cast<std::size_t>(shape.numbers + i)], c) || c < 0 || c > 255 ||
                    c != std::floor(c))
                    return false;
                cmd.color[i] = static_cast<uint8_t>(c);
            }
        }
        return true;
    }
    return false;
}

double clamp01(double v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Lays `color` over one B, G, R, A pixel with the given coverage (0..1).
void paint(uint8_t* px, const uint8_t* color, double coverage) {
    const double a = coverage * color[3] / 255.0;
    if (a <= 0) return;
    const uint8_t bgr[3] = {color[2], color[1], color[0]};
    for (int32_t i = 0; i < 3; ++i) px[i] = static_cast<uint8_t>(bgr[i] * a + px[i] * (1 - a) + 0.5);
    px[3] = static_cast<uint8_t>(255.0 * a + px[3] * (1 - a) + 0.5);
}

// Distance of point (px, py) from the segment (x0, y0)-(x1, y1).
double segment_distance(double px, double py, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
    t = clamp01(t);
    const double ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

uint32_t cell_hash(uint32_t seed, uint32_t cx, uint32_t cy) {
    uint32_t h = seed * 0x9E3779B1u ^ cx * 0x85EBCA77u ^ cy * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

uint8_t add_clamped(uint8_t v, int32_t delta) {
    const int32_t r = v + delta;
    return static_cast<uint8_t>(r < 0 ? 0 : (r > 255 ? 255 : r));
}

void run(const PatternCommand& c, uint8_t* block, int32_t w, int32_t h) {
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* px = block + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4;
        const double cy = y + 0.5;
        for (int32_t x = 0; x < w; ++x, px += 4) {
            const double cx = x + 0.5;
            double cov = 0;
            switch (c.op) {
                case PatternOp::Fill:
                    cov = 1;
                    break;
                case PatternOp::Rect:
                    cov = (cx >= c.v[0] && cx < c.v[0] + c.v[2] && cy >= c.v[1] && cy < c.v[1] + c.v[3]) ? 1
                                                                                                         : 0;
                    break;
                case PatternOp::Disc: {
                    const double r = c.v[2];
                    const double edge = std::fmax(clamp01(c.v[3]) * r, 1.0);
                    const double d = std::sqrt((cx - c.v[0]) * (cx - c.v[0]) + (cy - c.v[1]) * (cy - c.v[1]));
                    cov = clamp01((r - d) / edge);
                    break;
                }
                case PatternOp::Line: {
                    const double d = segment_distance(cx, cy, c.v[0], c.v[1], c.v[2], c.v[3]);
                    cov = clamp01(c.v[4] / 2 - d + 0.5);
                    break;
                }
                case PatternOp::Hatch: {
                    const double spacing = std::fmax(c.v[0], 1.0);
                    const double rad = c.v[1] * 3.14159265358979323846 / 180.0;
                    const double t = -cx * dmath::sin(rad) + cy * dmath::cos(rad);
                    const double d = std::fabs(t - spacing * std::floor(t / spacing + 0.5));
                    cov = clamp01(c.v[2] / 2 - d + 0.5);
                    break;
                }
                case PatternOp::Noise: {
                    const int32_t amount = static_cast<int32_t>(std::fmin(std::fabs(c.v[1]), 255.0));
                    const int32_t cell = static_cast<int32_t>(std::fmax(c.v[2], 1.0));
                    const uint32_t r =
                        cell_hash(static_cast<uint32_t>(static_cast<int64_t>(c.v[0])),
                                  static_cast<uint32_t>(x / cell), static_cast<uint32_t>(y / cell));
                    const int32_t delta =
                        static_cast<int32_t>(r % static_cast<uint32_t>(2 * amount + 1)) - amount;
                    for (int32_t i = 0; i < 3; ++i) px[i] = add_clamped(px[i], delta);
                    continue;
                }
            }
            paint(px, c.color, cov);
        }
    }
}

}  // namespace

bool parse_pattern_script(const char* text, std::size_t length, PatternProgram& out) {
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
        if (hash != std::string::npos) line.resize(hash);
        const std::vector<std::string> w = words_of(line);
        if (w.empty()) continue;
        if (!seen_magic) {
            if (w.size() != 2 || w[0] != kMagic || w[1] != "1") return false;
            seen_magic = true;
        } else if (out.width == 0) {
            if (w.size() != 3 || w[0] != "size" || !side_of(w[1], out.width) || !side_of(w[2], out.height))
                return false;
        } else {
            PatternCommand cmd;
            if (!parse_command(w, cmd)) return false;
            out.commands.push_back(cmd);
        }
    }
    return seen_magic && out.width > 0;
}

bool load_pattern_file(const char* path, PatternProgram& out) {
    if (!path || !*path) return false;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    std::string text;
    char chunk[4096];
    bool ok = true;
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, f);
        text.append(chunk, got);
        if (text.size() > kMaxScriptBytes) {
            ok = false;
            break;
        }
        if (got < sizeof chunk) break;
    }
    std::fclose(f);
    return ok && parse_pattern_script(text.data(), text.size(), out);
}

void render_pattern(const PatternProgram& program, uint8_t* block) {
    const int32_t w = program.width, h = program.height;
    std::memset(block, 0, static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (const PatternCommand& c : program.commands) run(c, block, w, h);
}

}  // namespace vel::script_fx
