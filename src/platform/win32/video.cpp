// Win32 video recording: none yet.
#include "platform/os/video.h"

namespace vel::platform {

VideoRecorder* video_create(const char*, uint32_t) {
    return nullptr;
}
int32_t video_write_bitmap_file(VideoRecorder*, const char*, void*) {
    return 0;
}
void video_close(VideoRecorder*) {}

}  // namespace vel::platform
