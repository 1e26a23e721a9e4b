/*
 * Hands the host's calls for textures, blob shapes and colour keying to the shared engine, with
 * texture creation run inside guarded.
 */
#include "core/engine.h"
#include "core/errors.h"
#include "layers/texture_map.h"
#include "paint/texture.h"
#include "velcore.h"

using namespace vel;

extern "C" VEL_API void VEL_CreateTexture(int32_t slot) {
    guarded("CreateTexture Excpt", [&] { create_texture(engine(), slot); });
}

extern "C" VEL_API void VEL_DeleteTexture(void) {
    delete_texture(engine().paint);
}

extern "C" VEL_API void VEL_CreateBlobFromImage(int32_t slot, int32_t mode) {
    create_blob_from_image(engine(), slot, mode);
}

// No size is passed: the buffer must hold four bytes for each document pixel.
extern "C" VEL_API void VEL_SetAlphaFromRGBAImageColor(uint8_t* buffer, int32_t r, int32_t g, int32_t b) {
    set_alpha_from_rgba_image_color(engine(), buffer, r, g, b);
}
