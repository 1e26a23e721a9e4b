// Strokes for hosts: named tool presets and the engine's stroke pipeline
// (settings, a paint layer, dabs spaced along the pointer's path, the commit
// into the layer and its undo step). The command-line host, the paint-script
// replay and the painting window all paint through this.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace host {

struct ToolPreset {
    const char* name;
    float tip_gain;
    int32_t grit_cell, cell_threshold, fill_threshold, softness, color_vary, grit_length;
    int32_t blend, primary, remix;
    int32_t size, opacity, density;  // pixels, percent, 0..256
    const char* merge_mode;          // the stroke's commit
    int32_t merge_opacity;           // percent
};

std::span<const ToolPreset> tool_presets();
const ToolPreset* find_tool(const std::string& name);
std::span<const char* const> tool_names();

struct StrokeStyle {
    ToolPreset tool;
    int32_t r = 0, g = 0, b = 0;
};

// One stroke at a time into a layer slot: begin, points (x, y and pen
// pressure 0..1), end. Dabs are a quarter of the brush apart; pressure scales
// the dab's opacity. Nothing is allocated per dab.
class StrokePainter {
  public:
    void begin(int32_t slot, const StrokeStyle& style);
    void point(double x, double y, double pressure);
    // Commits the stroke and records its undo step; a stroke that placed no
    // dab commits nothing.
    void end();
    bool active() const { return active_; }
    int32_t dabs() const { return dabs_; }

  private:
    void dab(double x, double y, double pressure);

    StrokeStyle style_;
    int32_t slot_ = 0;
    bool active_ = false, has_last_ = false;
    double last_x_ = 0, last_y_ = 0, last_p_ = 1, carry_ = 0;
    int32_t dabs_ = 0, last_alpha_ = -1;
};

// Applies a preset's settings to the engine (size, opacity, density, tool).
void select_tool(const ToolPreset& tool);

}  // namespace host
