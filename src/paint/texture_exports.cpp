#include "core/engine.h"
#include "core/errors.h"
#include "velcore.h"

using namespace vel;

extern "C" VEL_API void VEL_CreateTexture(int32_t slot) {
    guarded("CreateTexture Excpt", [&] { create_texture(engine(), slot); });
}

extern "C" VEL_API void VEL_DeleteTexture(void) { delete_texture(engine().paint); }
