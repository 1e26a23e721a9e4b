/*
 * Runs a pattern script through the script-effect layer and hands over the finished pixels only
 * once every step has succeeded.
 */
#include "filters/pattern_render.h"

#include <utility>

#include "core/arith.h"
#include "platform/script_fx/script_effects.h"

namespace vel {

bool render_pattern_script(const char* path, HeapBuffer<uint8_t>& out, int32_t& pw, int32_t& ph) {
    if (!path || !script_fx::initialize()) return false;
    bool rendered = false;
    if (script_fx::load_script_from_file(path)) {
        script_fx::PatternHeader header;
        const bool ready = script_fx::init_buffers() && script_fx::read_script_header_from_file(path, header);
        const int32_t w = header.width(), h = header.height();
        HeapBuffer<uint8_t> block;
        std::size_t bytes = 0;
        // The order matters: the size is checked before it sizes the block, and the script runs
        // last because it writes there.
        if (ready && w > 0 && h > 0 && area_count(w, h, 4, bytes) && block.allocate(bytes) &&
            script_fx::execute_script(block.data())) {
            out = std::move(block);
            pw = w;
            ph = h;
            rendered = true;
        }
    }
    // Reached after a failed load too, pairing each successful initialize.
    script_fx::finish();
    return rendered;
}

}  // namespace vel
