// Image files and the import buffer.
#include "core/engine.h"
#include "core/errors.h"
#include "io/image_files.h"
#include "io/import_buffer.h"
#include "velcore.h"

using namespace vel;

// First step of a sequence: after a 1 the host asks for the width and height, allocates its array,
// copies the pixels with VEL_GetNewRGBA32 or VEL_GetNewRGBA24 and then calls VEL_DeleteNewRGBA.
extern "C" VEL_API int32_t VEL_ReadFromFile(const char* path) {
    return guarded_value("ReadFromFile Excpt", 0, [&] { return read_from_file(engine(), path); });
}

// Bypasses the import buffer. The file's image must measure exactly width x height; otherwise the
// result is 0 and dst is not written.
extern "C" VEL_API int32_t VEL_ReadFromFileRGB24(uint8_t* dst, int32_t width, int32_t height,
                                                 const char* path) {
    int32_t result = 0;
    quietly([&] { result = read_from_file_into(engine(), dst, width, height, path, 3); });
    return result;
}

extern "C" VEL_API int32_t VEL_ReadFromFileRGBA32(uint8_t* dst, int32_t width, int32_t height,
                                                  const char* path) {
    // Set from inside the lambda, so it stays 0 if the read throws before assigning.
    int32_t result = 0;
    quietly([&] { result = read_from_file_into(engine(), dst, width, height, path, 4); });
    return result;
}

extern "C" VEL_API int32_t VEL_GetDPIFromFile(const char* path) {
    // The same fallback that dpi_from_file uses for a file whose resolution is unknown.
    int32_t result = 72;
    quietly([&] { result = dpi_from_file(path); });
    return result;
}

// `extension` alone selects the format, dot included, as in ".png"; the ending of `path` is not
// consulted.
extern "C" VEL_API int32_t VEL_WriteToFileRGB24(const uint8_t* pixels, int32_t width, int32_t height,
                                                const char* path, const char* extension, int32_t dpi) {
    return guarded_value("WriteToFileRGB24 Excpt", 0,
                         [&] { return write_to_file_rgb24(pixels, width, height, path, extension, dpi); });
}

extern "C" VEL_API int32_t VEL_WriteToFileRGBA32(const uint8_t* pixels, int32_t width, int32_t height,
                                                 const char* path, const char* extension, int32_t dpi) {
    int32_t result = 0;
    quietly([&] { result = write_to_file_rgba32(pixels, width, height, path, extension, dpi); });
    return result;
}

// The result is 0 for a saved page and for a failed one alike.
extern "C" VEL_API int32_t VEL_SavePageToFileRGB24(const char* path, const char* extension, int32_t dpi) {
    guarded("VEL_SavePageToFileRGB24 Excpt", [&] { save_page(engine(), path, extension, dpi, 3); });
    return 0;
}

extern "C" VEL_API int32_t VEL_SavePageToFileRGB32(const char* path, const char* extension, int32_t dpi) {
    guarded("VEL_SavePageToFileRGB32 Excpt", [&] { save_page(engine(), path, extension, dpi, 4); });
    return 0;
}

extern "C" VEL_API int32_t VEL_MakeThumbnail(const char* src_path, const char* thumb_path) {
    guarded("MakeThumbnails Excpt", [&] { make_thumbnail(src_path, thumb_path); });
    return 0;
}

extern "C" VEL_API int32_t VEL_MakeWebPic(const char* src_path, const char* dst_path, int32_t max_width,
                                          int32_t max_height) {
    guarded("MakeWebPic Excpt", [&] { make_web_pic(src_path, dst_path, max_width, max_height); });
    return 0;
}

// The pointer leads into the engine's own buffer: the host must not free it, and the next call
// writes over the text.
extern "C" VEL_API const char* VEL_GetDirInfo(void) {
    return dir_info(engine());
}

extern "C" VEL_API int32_t VEL_GetNewRGBAWidth(void) {
    return engine().io.new_rgba.width;
}

extern "C" VEL_API int32_t VEL_GetNewRGBAHeight(void) {
    return engine().io.new_rgba.height;
}

// The host sizes dst from the two calls above; 640 x 480 takes 1,228,800 bytes.
extern "C" VEL_API void VEL_GetNewRGBA32(uint8_t* dst) {
    copy_new_rgba32(engine().io.new_rgba, dst);
}

extern "C" VEL_API void VEL_GetNewRGBA24(uint8_t* dst) {
    copy_new_rgba24(engine().io.new_rgba, dst);
}

// Here dst is sized by the width and height passed in, not by those of the import buffer.
extern "C" VEL_API void VEL_GetResizedNewRGBA24(uint8_t* dst, int32_t width, int32_t height) {
    guarded("GetResizedNewRGB24 Excpt",
            [&] { resized_new_rgba24(engine().io.new_rgba, dst, width, height); });
}

extern "C" VEL_API int32_t VEL_IsNewRGBA32Transparent(void) {
    return new_rgba_transparent(engine().io.new_rgba) ? 1 : 0;
}

extern "C" VEL_API void VEL_SetInNewRGBA(void) {
    set_in_new_rgba(engine());
}

extern "C" VEL_API void VEL_DeleteNewRGBA(void) {
    guarded("DeleteNewRGBA Excpt", [&] { delete_new_rgba(engine().io.new_rgba); });
}
