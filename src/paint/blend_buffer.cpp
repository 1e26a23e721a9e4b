#include <algorithm>
#include <cstring>

#include "core/engine.h"

namespace vel {

void clear_blend_buffer(PaintState& p, int32_t s) {
    if (!p.blend_buffer || s <= 0) return;
    const std::size_t values = std::min(p.blend_buffer.size(), static_cast<std::size_t>(s) * s * 4);
    std::memset(p.blend_buffer.data(), 0, values * sizeof(uint16_t));
}

}  // namespace vel
