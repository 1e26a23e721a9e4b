// Blend buffer exports: loading the colour under the brush, clearing and
// filtering it.
#include "core/engine.h"
#include "paint/blend_buffer.h"
#include "velcore.h"

using namespace vel;

extern "C" VEL_API void VEL_ClearBlendBuffer(void) {
    clear_blend_buffer(engine().paint, engine().doc.S);
}
