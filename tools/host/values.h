// Values a host reads from its user, parsed strictly and independently of the
// locale: colours, sizes, point lists and simple paths.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct Rgb {
    int32_t r = 0, g = 0, b = 0;
};
// "R,G,B" with each 0..255; nullopt otherwise.
std::optional<Rgb> parse_rgb(const std::string& text);

// "WxH" with each side 1..10000.
std::optional<std::pair<int32_t, int32_t>> parse_size(const std::string& text);

// A finite decimal number ("-1.5", "2e3"), whole text.
std::optional<double> parse_number(const std::string& text);

struct PathPoint {
    double x = 0, y = 0, pressure = 1;
};
// "x,y[,p] x,y[,p] ..." (spaces or semicolons between points), or an SVG-like
// path of absolute commands "M x y L x y C x1 y1 x2 y2 x y" (commas or spaces
// between numbers; curves are sampled every few pixels) at `pressure`.
// nullopt, with `error` set, when the text is neither.
std::optional<std::vector<PathPoint>> parse_points(const std::string& text, double pressure,
                                                   std::string& error);

}  // namespace host
