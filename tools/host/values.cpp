/*
 * Turns user text into numbers, colours, sizes and point lists, giving nullopt for text it
 * refuses. The parsers cut text with split and hand each piece to parse_number or parse_whole,
 * which must consume the piece to its end. parse_points chooses between a point list and a path by
 * its first word, and puts a message in error when it refuses. No state is kept between calls.
 */
#include "values.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace host {
namespace {

// Any character in separators ends a word, and runs of them yield no empty words, so "1,,2" gives
// two words, just as "1,2" does.
std::vector<std::string> split(const std::string& text, const std::string& separators) {
    std::vector<std::string> out;
    std::string word;
    for (char c : text) {
        if (separators.find(c) != std::string::npos) {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) out.push_back(word);
    return out;
}

std::optional<int32_t> parse_whole(const std::string& text, int32_t lo, int32_t hi) {
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Trailing characters fail the end check, so "12px" is refused. Blanks and a leading plus are
    // refused too, since from_chars skips neither.
    if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return std::nullopt;
    return v;
}

}  // namespace

std::optional<double> parse_number(const std::string& text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars also accepts "inf" and "nan", which isfinite keeps out of later coordinate
    // arithmetic.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<Rgb> parse_rgb(const std::string& text) {
    const std::vector<std::string> parts = split(text, ",");
    // split drops empty words, so "1,,2,3" would pass as three parts without the search for ",,".
    if (parts.size() != 3 || text.find(",,") != std::string::npos) return std::nullopt;
    Rgb c;
    int32_t* out[3] = {&c.r, &c.g, &c.b};
    for (int i = 0; i < 3; ++i) {
        const auto v = parse_whole(parts[i], 0, 255);
        if (!v) return std::nullopt;
        *out[i] = *v;
    }
    return c;
}

std::optional<std::pair<int32_t, int32_t>> parse_size(const std::string& text) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    // The cut is at the first x, so "10x20x30" leaves "20x30" as the height, which parse_whole
    // refuses.
    const auto w = parse_whole(text.substr(0, x), 1, 10000), h = parse_whole(text.substr(x + 1), 1, 10000);
    if (!w || !h) return std::nullopt;
    return std::make_pair(*w, *h);
}

std::optional<std::vector<PathPoint>> parse_points(const std::string& text, double pressure,
                                                   std::string& error) {
    std::vector<PathPoint> points;
    const std::vector<std::string> words = split(text, " ;\t\n,");
    // A lower-case m also selects the path branch, where it is no known command, so the error
    // speaks of a path rather than a point.
    const bool path = !words.empty() && (words[0] == "M" || words[0] == "m");
    if (!path) {
        for (const std::string& p : split(text, " ;\t\n")) {
            const std::vector<std::string> v = split(p, ",");
            const auto x = v.size() >= 2 ? parse_number(v[0]) : std::nullopt;
            const auto y = v.size() >= 2 ? parse_number(v[1]) : std::nullopt;
            const auto pr = v.size() == 3 ? parse_number(v[2]) : std::optional<double>(pressure);
            if (!x || !y || !pr || v.size() > 3 || *pr < 0 || *pr > 1) {
                error = "bad point '" + p + "' (x,y or x,y,pressure with pressure 0..1)";
                return std::nullopt;
            }
            points.push_back({*x, *y, *pr});
        }
    } else {
        std::size_t i = 0;
        char command = 0;
        auto number = [&](double& out) {
            if (i >= words.size()) return false;
            const auto v = parse_number(words[i]);
            if (!v) return false;
            out = *v;
            ++i;
            return true;
        };
        while (i < words.size()) {
            // The command stays in force until another letter, so "L 1 2 3 4" adds two points.
            if (words[i].size() == 1 && std::string("MLC").find(words[i][0]) != std::string::npos)
                command = words[i++][0];
            double x = 0, y = 0;
            if (command == 'M' || command == 'L') {
                if (!number(x) || !number(y)) break;
                points.push_back({x, y, pressure});
            } else if (command == 'C' && !points.empty()) {
                double x1, y1, x2, y2;
                if (!number(x1) || !number(y1) || !number(x2) || !number(y2) || !number(x) || !number(y))
                    break;
                const PathPoint p0 = points.back();
                const double length = std::hypot(x1 - p0.x, y1 - p0.y) + std::hypot(x2 - x1, y2 - y1) +
                                      std::hypot(x - x2, y - y2);
                // One step per 4 units of the control polygon, at least 2: from 0,0, "C 0 10 10 10
                // 10 0" measures 30 and gives 7 steps.
                const int steps = std::max(2, static_cast<int>(length / 4));
                // s starts at 1 because p0 is already in the list; the last step has t = 1 and
                // lands on the end point.
                for (int s = 1; s <= steps; ++s) {
                    const double t = static_cast<double>(s) / steps, u = 1 - t;
                    points.push_back(
                        {u * u * u * p0.x + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x,
                         u * u * u * p0.y + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y,
                         pressure});
                }
            } else {
                break;
            }
        }
        if (i < words.size()) {
            error = "bad path near '" + words[i] + "' (use M x y, L x y and C x1 y1 x2 y2 x y)";
            return std::nullopt;
        }
    }
    if (points.empty()) {
        error = "no points";
        return std::nullopt;
    }
    return points;
}

}  // namespace host
