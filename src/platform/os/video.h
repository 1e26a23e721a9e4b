// Video files recorded frame by frame from bitmap files.
#pragma once

#include <cstdint>

namespace vel::platform {

struct VideoRecorder;

// Opens `path` for recording, creating it, with `frame_ms` milliseconds per
// frame; null when it cannot be opened.
VideoRecorder* video_create(const char* path, uint32_t frame_ms);

// Appends the bitmap file at `bitmap_path` as the next frame. With the first
// frame the user may be asked for a compression (the dialog owned by
// `owner_window`); a cancelled dialog or a stream error marks the recorder
// failed, and a failed recorder writes no more frames. Returns non-zero when
// the bitmap was loaded and released again.
int32_t video_write_bitmap_file(VideoRecorder* recorder, const char* bitmap_path, void* owner_window);

// Finishes the file and releases the recorder.
void video_close(VideoRecorder* recorder);

}  // namespace vel::platform
