// POSIX scanning through SANE: the first local device is the source. SANE is
// asked for local devices only, so no network backend is ever queried; there
// is no source-selection dialog, so choosing the source succeeds whenever a
// device exists.
#include <sane/sane.h>

#include <cstring>

#include "platform/heap.h"
#include "platform/imaging/dib.h"
#include "platform/os/scanner.h"

namespace vel::platform {
namespace {

// SANE started for the duration of one call.
struct SaneSession {
    bool started = false;
    SaneSession() {
        SANE_Int version = 0;
        started = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    ~SaneSession() {
        if (started) sane_exit();
    }
    const char* first_device() const {
        const SANE_Device** list = nullptr;
        if (!started || sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list || !list[0])
            return nullptr;
        return list[0]->name;
    }
};

// Reads exactly `bytes` of the current frame; false on a short frame.
bool read_frame(SANE_Handle h, uint8_t* out, std::size_t bytes) {
    std::size_t have = 0;
    while (have < bytes) {
        SANE_Int got = 0;
        const std::size_t want = bytes - have < 65536 ? bytes - have : 65536;
        const SANE_Status s = sane_read(h, out + have, static_cast<SANE_Int>(want), &got);
        if (s == SANE_STATUS_EOF) break;
        if (s != SANE_STATUS_GOOD) return false;
        have += static_cast<std::size_t>(got);
    }
    return have == bytes;
}

// One sample of a line at pixel x in 8 bits, for depths 1, 8 and 16.
uint8_t sample(const uint8_t* line, int32_t x, int32_t channels, int32_t c, int32_t depth) {
    if (depth == 1) return (line[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;  // 1 is black
    if (depth == 16) {
        const uint8_t* p = line + (static_cast<std::size_t>(x) * channels + c) * 2;
        uint16_t v;
        std::memcpy(&v, p, 2);
        return static_cast<uint8_t>(v >> 8);
    }
    return line[static_cast<std::size_t>(x) * channels + c];
}

}  // namespace

bool scanner_available() {
    SaneSession sane;
    return sane.first_device() != nullptr;
}

bool scanner_select_source() {
    return scanner_available();
}

bool scanner_acquire(BitmapReader read, void* context) {
    if (!read) return false;
    SaneSession sane;
    const char* name = sane.first_device();
    if (!name) return false;
    SANE_Handle h = nullptr;
    if (sane_open(name, &h) != SANE_STATUS_GOOD) return false;
    bool ok = false;
    SANE_Parameters p{};
    if (sane_start(h) == SANE_STATUS_GOOD && sane_get_parameters(h, &p) == SANE_STATUS_GOOD && p.last_frame &&
        (p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB) &&
        (p.depth == 1 || p.depth == 8 || p.depth == 16) && p.pixels_per_line > 0 && p.lines > 0 &&
        p.bytes_per_line > 0) {
        const int32_t w = p.pixels_per_line, hgt = p.lines;
        const int32_t channels = p.format == SANE_FRAME_RGB ? 3 : 1;
        const std::size_t line = static_cast<std::size_t>(p.bytes_per_line);
        const std::size_t dib_size = imaging::dib_bytes(w, hgt);
        HeapBuffer<uint8_t> raw, rgba, dib;
        if (dib_size && raw.allocate(line * static_cast<std::size_t>(hgt)) &&
            rgba.allocate(static_cast<std::size_t>(w) * static_cast<std::size_t>(hgt) * 4) &&
            dib.allocate(dib_size) && read_frame(h, raw.data(), raw.size())) {
            uint8_t* d = rgba.data();
            for (int32_t y = 0; y < hgt; ++y) {
                const uint8_t* s = raw.data() + static_cast<std::size_t>(y) * line;
                for (int32_t x = 0; x < w; ++x, d += 4) {
                    for (int32_t c = 0; c < 3; ++c)
                        d[c] = sample(s, x, channels, channels == 3 ? c : 0, p.depth);
                    d[3] = 255;
                }
            }
            ok = imaging::rgba_to_dib(rgba.data(), w, hgt, dib.data(), dib_size) &&
                 read(dib.data(), dib_size, context);
        }
    }
    sane_cancel(h);
    sane_close(h);
    return ok;
}

}  // namespace vel::platform
