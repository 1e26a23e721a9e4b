// Brush tip construction.
#include "core/engine.h"
#include "core/errors.h"
#include "paint/brush_tip.h"
#include "velcore.h"

using namespace vel;

// The name is tried as a pattern script first, then as an image file.
extern "C" VEL_API void VEL_SetBrushShape(const char* shape_name, int32_t rotation) {
    guarded("SetBrushShape Excpt", [&] { set_brush_shape(engine(), shape_name, rotation, true); });
}

// Shares its error text with VEL_SetBrushShape, so the text does not tell the two apart.
extern "C" VEL_API void VEL_SetBrushShape_ORIGINAL(const char* shape_name, int32_t rotation) {
    guarded("SetBrushShape Excpt", [&] { set_brush_shape(engine(), shape_name, rotation, false); });
}
