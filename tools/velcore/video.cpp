// velcore video FRAMES... -o OUT.avi --ms N: records the images as frames of
// N milliseconds each, all of the first frame's size. Each frame is converted
// to a bitmap file first, the form the recorder takes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands.h"
#include "devices.h"
#include "host_io.h"
#include "velcore.h"

int cmd_video(int argc, char** argv) {
    std::vector<const char*> frames;
    const char* out = nullptr;
    long ms = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else if (std::strcmp(argv[i], "--ms") == 0 && i + 1 < argc) {
            char* end = nullptr;
            ms = std::strtol(argv[++i], &end, 10);
            if (!end || *end || ms <= 0 || ms > 3600000) ms = -1;
        } else {
            frames.push_back(argv[i]);
        }
    }
    if (!out || frames.empty() || ms <= 0) {
        std::fprintf(stderr, "usage: velcore video FRAMES... -o OUT.avi --ms N (N from 1 to 3600000)\n");
        return 2;
    }
    const std::string dir = temporary_folder();
    if (dir.empty()) {
        std::fprintf(stderr, "velcore video: no temporary folder\n");
        return 1;
    }
    // Every frame is converted before the video is made, so a bad frame
    // leaves no partial video behind. The recorder refuses frames of another
    // size than the first without a word, so they are refused here.
    int status = 0;
    std::vector<std::string> bitmaps;
    int32_t first_w = 0, first_h = 0;
    for (size_t i = 0; i < frames.size() && status == 0; ++i) {
        const std::string bmp = (std::filesystem::path(dir) / (std::to_string(i) + ".bmp")).string();
        int32_t w = 0, h = 0;
        std::vector<uint8_t> rgba;
        if (read_image(frames[i], w, h)) {
            rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
            VEL_GetNewRGBA32(rgba.data());
            VEL_DeleteNewRGBA();
        }
        if (i == 0) {
            first_w = w;
            first_h = h;
        }
        if (rgba.empty() || !write_rgba_by_extension(bmp.c_str(), rgba, w, h, 96)) {
            std::fprintf(stderr, "velcore video: cannot read frame '%s'\n", frames[i]);
            status = 1;
        } else if (w != first_w || h != first_h) {
            std::fprintf(stderr, "velcore video: frame '%s' is %dx%d, the first frame %dx%d\n", frames[i], w,
                         h, first_w, first_h);
            status = 1;
        }
        bitmaps.push_back(bmp);
    }
    if (status == 0 && !VEL_CreateAVI(out, static_cast<int32_t>(ms))) {
        std::fprintf(stderr, "velcore video: cannot create '%s'\n", out);
        status = 1;
    } else if (status == 0) {
        for (size_t i = 0; i < bitmaps.size() && status == 0; ++i)
            if (!VEL_WriteAVI(bitmaps[i].c_str())) {
                std::fprintf(stderr, "velcore video: cannot add frame '%s'\n", frames[i]);
                status = 1;
            }
        VEL_CloseAVI();
        std::error_code ec;
        if (status != 0) std::filesystem::remove(out, ec);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (status == 0) std::printf("%zu frames of %ld ms -> %s\n", frames.size(), ms, out);
    return status;
}
