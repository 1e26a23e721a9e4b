// The brush tip: built from a pattern script or an image file (cached as the
// tip source), or drawn as a disc with a soft edge.
#pragma once

#include <cstdint>

#include "platform/imaging/raster.h"

namespace vel {

struct Engine;

// Runs a pattern script into an RGBA raster (bytes R, G, B, A). True when the
// path loaded as a script, even if the picture could not be allocated (then
// `out` stays empty); false when it is not a script the layer can run.
bool render_script_rgba(const char* path, imaging::Raster& out);

// The guarded bodies of the two shape exports; `try_script` is false for the
// earlier variant, which reads every name as an image file.
void set_brush_shape(Engine& e, const char* name, int32_t rotation, bool try_script);

}  // namespace vel
