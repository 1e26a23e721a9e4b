// Helpers for tests that write and read image files: a scratch directory per
// test program, small synthetic pictures, and the independent reader
// (ImageMagick) when it is installed.
#pragma once

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace vel::test {

inline std::string scratch_dir() {
#if defined(_WIN32)
    // No mkdtemp on Windows: a fresh folder named after a random number.
    static const std::string dir = [] {
        std::random_device rd;
        for (;;) {
            const auto path = std::filesystem::temp_directory_path() / ("velcore-files-" + std::to_string(rd()));
            if (std::filesystem::create_directory(path)) return path.generic_string();
        }
    }();
#else
    static const std::string dir = [] {
        std::string base = (std::filesystem::temp_directory_path() / "velcore-files-XXXXXX").string();
        std::vector<char> buf(base.begin(), base.end());
        buf.push_back('\0');
        const char* made = mkdtemp(buf.data());
        return std::string(made ? made : "/tmp");
    }();
#endif
    return dir;
}

inline std::string scratch(const std::string& name) {
    return scratch_dir() + "/" + name;
}

inline std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void put_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A picture whose every pixel differs from its neighbours: channel c of
// (x, y) is a plain function of x, y and c.
inline std::vector<uint8_t> pattern(int32_t w, int32_t h, int32_t channels, uint8_t alpha = 255) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * channels);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < channels; ++c)
                p[(static_cast<size_t>(y) * w + x) * channels + c] =
                    c == 3 ? alpha : static_cast<uint8_t>(x * 7 + y * 13 + c * 80);
    return p;
}

// A picture of flat `size` x `size` blocks, which lossy codecs keep nearly
// exactly (16 also survives 2 x 2 chroma subsampling).
inline std::vector<uint8_t> blocks(int32_t w, int32_t h, int32_t channels, int32_t size = 8) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * channels);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < channels; ++c)
                p[(static_cast<size_t>(y) * w + x) * channels + c] =
                    c == 3 ? 255 : static_cast<uint8_t>(((x / size) * 60 + (y / size) * 100 + c * 70) & 0xFF);
    return p;
}

// The independent reader: ImageMagick's convert, found by its installed
// names (a bare "convert" on the path may be something else). Empty when
// absent.
inline std::string magick() {
#if defined(_WIN32)
    return {};  // the Windows build runs its tests without the reader
#else
    for (const char* p : {"/usr/bin/convert-im6.q16", "/usr/bin/magick", "/usr/bin/convert"})
        if (access(p, X_OK) == 0) return p;
    return {};
#endif
}

// Runs ImageMagick with `args`; true when it exited with 0.
inline bool run_magick(const std::string& args) {
    const std::string tool = magick();
    if (tool.empty()) return false;
    const std::string cmd = tool + " " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// ImageMagick's answer to a format query (e.g. "%w %h %x"), or "" on failure.
inline std::string magick_query(const std::string& path, const std::string& format) {
#if defined(_WIN32)
    (void)path;
    (void)format;
    return {};
#else
    const std::string tool = magick();
    if (tool.empty()) return {};
    const std::string cmd = tool + " '" + path + "' -format '" + format + "' info: 2>/dev/null";
    std::FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe)) out += buf;
    pclose(pipe);
    return out;
#endif
}

// The pixels of any file as RGBA through ImageMagick; empty on failure.
// ImageMagick keeps a file's row order as a separate orientation (TGA's
// origin flag), which -auto-orient applies.
inline std::vector<uint8_t> magick_rgba(const std::string& path) {
    const std::string out = scratch("magick-out.rgba");
    if (!run_magick("'" + path + "[0]' -auto-orient -depth 8 rgba:'" + out + "'")) return {};
    return file_bytes(out);
}

}  // namespace vel::test
