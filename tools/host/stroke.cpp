/*
 * Turns pointer positions into evenly spaced dabs on the engine's paint layer. A stroke runs
 * begin(), point() for each position, then end(), which merges the paint layer into the slot given
 * to begin(). The spacing left over, the last position and the last alpha carry over between
 * points, and begin() resets them.
 */
#include "stroke.h"

#include <algorithm>
#include <cmath>

#include "velcore.h"

namespace host {
namespace {

// A round brush, a smearing oil brush that picks colour up, a gritty chalk,
// a soft airbrush, a hard pen and a wide soft wash.
constexpr ToolPreset kTools[] = {
    {"round", 1.0f, 0, 0, 0, 64, 0, 0, 0, 0, 0, 24, 100, 256, "Normal", 100},
    {"oil", 1.0f, 0, 0, 0, 96, 0, 0, 200, 40, 1, 40, 100, 256, "Normal", 100},
    {"chalk", 1.0f, 3, 170, 200, 32, 600, 12, 0, 0, 0, 30, 90, 150, "Normal", 100},
    {"airbrush", 0.6f, 0, 0, 0, 255, 0, 0, 0, 0, 0, 60, 40, 256, "Normal", 100},
    {"pen", 1.0f, 0, 0, 0, 8, 0, 0, 0, 0, 0, 6, 100, 256, "Normal", 100},
    {"wash", 0.5f, 0, 0, 0, 255, 0, 0, 0, 0, 0, 90, 25, 200, "Multiply", 80},
};
constexpr const char* kToolNames[] = {"round", "oil", "chalk", "airbrush", "pen", "wash"};
// Compares only the lengths; a renamed tool must be changed by hand in both arrays.
static_assert(std::size(kToolNames) == std::size(kTools));

}  // namespace

std::span<const ToolPreset> tool_presets() {
    return kTools;
}
std::span<const char* const> tool_names() {
    return kToolNames;
}

// The match is exact. The pointer refers to the static table, so it stays valid and must not be
// freed; an unknown name gives nullptr.
const ToolPreset* find_tool(const std::string& name) {
    for (const ToolPreset& t : kTools)
        if (name == t.name) return &t;
    return nullptr;
}

void select_tool(const ToolPreset& t) {
    VEL_SetSize(t.size);
    VEL_SetAlpha(t.opacity);
    VEL_SetDensity(t.density);
    VEL_SetTool(t.tip_gain, t.grit_cell, t.cell_threshold, t.fill_threshold, t.softness, t.color_vary,
                t.grit_length, t.blend, t.primary, t.remix, 0, 0, 0, "", "", 0);
}

void StrokePainter::begin(int32_t slot, const StrokeStyle& style) {
    // An open stroke must be finished before slot_ changes, because end() merges into slot_.
    if (active_) end();
    style_ = style;
    slot_ = slot;
    VEL_SetLayer(slot);
    select_tool(style.tool);
    VEL_SetColor(style.r, style.g, style.b);
    VEL_CreatePaintLayer(style.tool.merge_opacity, style.tool.merge_mode);
    active_ = true;
    has_last_ = false;
    carry_ = 0;
    dabs_ = 0;
    // No real alpha is -1, so the first dab always sets it.
    last_alpha_ = -1;
}

void StrokePainter::dab(double x, double y, double pressure) {
    // Opacity 90 at pressure 0.33 gives 29.7, so 30. The lower bound keeps a dab at pressure 0 at
    // alpha 1.
    const int32_t alpha = std::clamp(static_cast<int32_t>(style_.tool.opacity * pressure + 0.5), 1, 100);
    if (alpha != last_alpha_) {
        VEL_SetAlpha(alpha);
        last_alpha_ = alpha;
    }
    const int32_t ix = static_cast<int32_t>(std::lround(x)), iy = static_cast<int32_t>(std::lround(y));
    if (dabs_ == 0 && style_.tool.blend > 0) VEL_CopyBlendBufferSurface(ix, iy, 64, 0);
    VEL_DrawDabGrit(ix, iy, style_.r << 8, style_.g << 8, style_.b << 8);
    VEL_DecDrawingLength();
    ++dabs_;
}

void StrokePainter::point(double x, double y, double pressure) {
    if (!active_) return;
    pressure = std::clamp(pressure, 0.0, 1.0);
    if (!has_last_) {
        dab(x, y, pressure);
        has_last_ = true;
    } else {
        // Dabs every quarter brush along the segment, carrying the rest of
        // the spacing into the next one.
        const double spacing = std::max(1.0, style_.tool.size / 4.0);
        const double dx = x - last_x_, dy = y - last_y_;
        const double length = std::hypot(dx, dy);
        // Size 24 gives a spacing of 6. A first segment of length 10 gets a dab at 6 and leaves a
        // carry of 4, so the next segment's first dab falls at 2. A segment too short for a dab
        // only adds its length to the carry.
        double at = spacing - carry_;
        while (at <= length) {
            const double f = at / length;
            dab(last_x_ + dx * f, last_y_ + dy * f, last_p_ + (pressure - last_p_) * f);
            at += spacing;
        }
        carry_ = length - (at - spacing);
    }
    last_x_ = x;
    last_y_ = y;
    last_p_ = pressure;
}

void StrokePainter::end() {
    if (!active_) return;
    active_ = false;
    // A stroke that received no point changes no layer and skips the undo call.
    if (dabs_ == 0) {
        VEL_ClearPaintLayer();
        return;
    }
    VEL_MergePaintLayer(slot_);
    VEL_SaveUndoBuffer(1, 0);
}

}  // namespace host
