// Our script-effect layer: one session at a time, holding the added effect
// with its parameters and the loaded pattern script.
#include "platform/script_fx/script_effects.h"

#include <cstring>

#include "platform/script_fx/fx_support.h"
#include "platform/script_fx/pattern_script.h"

namespace vel::script_fx {
namespace {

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

// The row of a numbered effect, or null when this layer does not have it.
const NumberedEffect* find_effect(int32_t number) {
    for (const EffectRows family : {colour_effect_rows(), distortion_effect_rows(), generator_effect_rows()})
        for (std::size_t i = 0; i < family.count; ++i)
            if (family.rows[i].number == number) return &family.rows[i];
    return nullptr;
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
    if (!s.active || count < 1 || !find_effect(number)) return false;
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
    if (!s.has_effect || !pixels || width <= 0 || height <= 0) return false;
    const uint64_t bytes = uint64_t{static_cast<uint32_t>(width)} * static_cast<uint32_t>(height) * 4;
    if (bytes > (SIZE_MAX >> 1) || static_cast<uint64_t>(width) * 4 > INT32_MAX) return false;
    const NumberedEffect* effect = find_effect(s.effect);
    FxImage image{pixels, width, height};
    return effect && effect->run(image, s.values);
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
