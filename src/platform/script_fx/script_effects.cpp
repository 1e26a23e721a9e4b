// Our script-effect layer: one session at a time, holding the added effect
// with its parameters and the loaded pattern script.
#include "platform/script_fx/script_effects.h"

#include <cmath>
#include <cstring>

#include "platform/heap.h"
#include "platform/math/det_math.h"
#include "platform/script_fx/pattern_script.h"

namespace vel::script_fx {
namespace {

inline constexpr int32_t kEffectParameters = 16;

struct Session {
    bool active = false;
    bool has_effect = false;
    int32_t effect = 0;
    int32_t values[kEffectParameters] = {};
    bool has_script = false;
    PatternProgram script;
};

Session& session() {
    static Session s;
    return s;
}

bool supported(int32_t number) {
    return number == kRotateEffect;
}

// Rotation about the centre, keeping the size. A destination pixel at offset
// (dx, dy) from the centre samples the source at R(angle) * (dx, dy) / zoom,
// the same sense as rotated dab sampling. Bilinear sampling on premultiplied
// alpha; samples outside the picture count as transparent black.
bool rotate(uint8_t* pixels, int32_t w, int32_t h, int32_t degrees, int32_t zoom_percent) {
    if (!pixels || w <= 0 || h <= 0) return false;
    const int32_t turn = degrees % 360;
    if (zoom_percent <= 0) zoom_percent = 100;
    if (turn == 0 && zoom_percent == 100) return true;
    const uint64_t bytes = uint64_t{static_cast<uint32_t>(w)} * static_cast<uint32_t>(h) * 4;
    if (bytes > (SIZE_MAX >> 1)) return false;
    HeapBuffer<uint8_t> copy;
    if (!copy.allocate(static_cast<std::size_t>(bytes))) return false;
    const uint8_t* src = copy.data();
    std::memcpy(copy.data(), pixels, static_cast<std::size_t>(bytes));

    double s = 0, c = 1;
    switch ((turn + 360) % 360) {
        case 0:
            s = 0, c = 1;
            break;
        case 90:
            s = 1, c = 0;
            break;
        case 180:
            s = 0, c = -1;
            break;
        case 270:
            s = -1, c = 0;
            break;
        default: {
            const double rad = degrees * 3.14159265358979323846 / 180.0;
            s = dmath::sin(rad);
            c = dmath::cos(rad);
        }
    }
    const double inv_zoom = 100.0 / zoom_percent;
    const double cx = (w - 1) * 0.5, cy = (h - 1) * 0.5;
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* out = pixels + static_cast<std::size_t>(y) * stride;
        const double dy = y - cy;
        for (int32_t x = 0; x < w; ++x, out += 4) {
            const double dx = x - cx;
            const double sx = cx + (dx * c - dy * s) * inv_zoom;
            const double sy = cy + (dx * s + dy * c) * inv_zoom;
            const double fx0 = std::floor(sx), fy0 = std::floor(sy);
            const double fx = sx - fx0, fy = sy - fy0;
            double acc[4] = {0, 0, 0, 0};
            for (int32_t k = 0; k < 4; ++k) {
                const double px = fx0 + (k & 1), py = fy0 + (k >> 1);
                const double wt = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
                if (wt <= 0 || px < 0 || py < 0 || px >= w || py >= h) continue;
                const uint8_t* p =
                    src + static_cast<std::size_t>(py) * stride + static_cast<std::size_t>(px) * 4;
                const double a = wt * p[3];
                for (int32_t i = 0; i < 3; ++i) acc[i] += a * p[i];
                acc[3] += a;
            }
            for (int32_t i = 0; i < 3; ++i)
                out[i] = acc[3] > 0 ? static_cast<uint8_t>(std::fmin(acc[i] / acc[3] + 0.5, 255.0)) : 0;
            out[3] = static_cast<uint8_t>(std::fmin(acc[3] + 0.5, 255.0));
        }
    }
    return true;
}

}  // namespace

bool initialize() {
    Session& s = session();
    s = Session{};
    s.active = true;
    return true;
}

void finish() {
    session() = Session{};
}

bool add_effect(int32_t number, int32_t count) {
    Session& s = session();
    if (!s.active || count < 1 || !supported(number)) return false;
    s.has_effect = true;
    s.effect = number;
    std::memset(s.values, 0, sizeof s.values);
    return true;
}

void set_effect_value(int32_t effect_index, int32_t parameter_index, int32_t value) {
    Session& s = session();
    if (!s.has_effect || effect_index != 0 || parameter_index < 0 || parameter_index >= kEffectParameters)
        return;
    s.values[parameter_index] = value;
}

bool execute_on_image(uint8_t* pixels, int32_t width, int32_t height) {
    const Session& s = session();
    if (!s.has_effect) return false;
    if (s.effect == kRotateEffect) return rotate(pixels, width, height, s.values[3], s.values[4]);
    return false;
}

bool load_script_from_file(const char* path) {
    Session& s = session();
    if (!s.active) return false;
    s.has_script = load_pattern_file(path, s.script);
    return s.has_script;
}

bool init_buffers() {
    return session().has_script;
}

// The header of the loaded script when there is one, so that the block the
// caller sizes from it always matches what execute_script() draws.
bool read_script_header_from_file(const char* path, PatternHeader& header) {
    const Session& s = session();
    PatternProgram from_file;
    if (!s.has_script && !load_pattern_file(path, from_file)) return false;
    const PatternProgram& program = s.has_script ? s.script : from_file;
    header = PatternHeader{};
    header.values[0] = 1;  // format version
    header.values[4] = program.width;
    header.values[5] = program.height;
    header.values[6] = static_cast<int32_t>(program.commands.size());
    return true;
}

bool execute_script(uint8_t* block) {
    const Session& s = session();
    if (!s.has_script || !block) return false;
    render_pattern(s.script, block);
    return true;
}

}  // namespace vel::script_fx
