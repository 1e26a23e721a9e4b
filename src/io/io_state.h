// Interchange state that survives documents (the import buffer and the
// device services).
#pragma once

#include <cstdint>

#include "io/tablet.h"
#include "platform/imaging/raster.h"
#include "platform/os/video.h"

namespace vel {

inline constexpr std::size_t kDirInfoCapacity = 261;  // 260 characters and the NUL

// The import buffer `NewRGBA`: one RGBA32 image (rows packed, top to bottom)
// that file reading, paste, capture and scanning fill. Width and height keep
// their last values after the pixels are released.
struct ImportBuffer {
    int32_t width = 0;
    int32_t height = 0;
    imaging::Raster image;  // 4 bytes per pixel, stride width * 4; empty when there is no image

    uint8_t* pixels() { return image.pixels; }
    const uint8_t* pixels() const { return image.pixels; }
};

struct IoState {
    ImportBuffer new_rgba;
    char dir_info[kDirInfoCapacity] = {};
    TabletState tablet;
    platform::VideoRecorder* recorder = nullptr;  // the open video file, if any
};

}  // namespace vel
