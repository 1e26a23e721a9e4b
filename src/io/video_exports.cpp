// Video recording: bitmap files appended to a video file, frame by frame.
#include "core/engine.h"
#include "core/errors.h"
#include "platform/os/video.h"
#include "velcore.h"

using namespace vel;

// A recorder still open when a new one is made is finished first, so its
// file is complete rather than left without headers.
extern "C" VEL_API int32_t VEL_CreateAVI(const char* path, int32_t frame_duration_ms) {
    int32_t result = 0;
    quietly([&] {
        IoState& io = engine().io;
        if (io.recorder) platform::video_close(io.recorder);
        io.recorder = platform::video_create(path, static_cast<uint32_t>(frame_duration_ms));
        result = io.recorder ? 1 : 0;
    });
    return result;
}

extern "C" VEL_API int32_t VEL_WriteAVI(const char* bitmap_path) {
    int32_t result = 0;
    quietly([&] {
        Engine& e = engine();
        if (e.io.recorder)
            result = platform::video_write_bitmap_file(e.io.recorder, bitmap_path, e.doc.owner);
    });
    return result;
}

extern "C" VEL_API int32_t VEL_CloseAVI(void) {
    quietly([] {
        IoState& io = engine().io;
        if (io.recorder) platform::video_close(io.recorder);
        io.recorder = nullptr;
    });
    return 0;
}
