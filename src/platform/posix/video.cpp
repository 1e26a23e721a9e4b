// POSIX video recording: an AVI file of our own making, one video stream of
// uncompressed bitmaps (24-bit rows, bottom row first) or, when the
// compression hook asks for Motion-JPEG, of JPEG pictures. No dialog asks for
// a compression; an installed hook may also cancel the recording, as the
// Windows dialog can. The headers have a fixed size, so they are reserved when the file
// is created, the frames are appended as they come, and the headers and the
// index are written when the file is closed.
#include <cstdio>
#include <cstring>

#include "platform/heap.h"
#include "platform/imaging/codecs.h"
#include "platform/imaging/dib.h"
#include "platform/os/dialog_hooks.h"
#include "platform/os/video.h"

namespace vel::platform {

namespace {

constexpr uint32_t kAvihBytes = 56;
constexpr uint32_t kStrhBytes = 56;
constexpr uint32_t kStrfBytes = 40;
// RIFF header, hdrl list, avih, strl list, strh, strf, then the movi list head.
constexpr uint32_t kStrlBytes = 4 + (8 + kStrhBytes) + (8 + kStrfBytes);
constexpr uint32_t kHdrlBytes = 4 + (8 + kAvihBytes) + (8 + kStrlBytes);
constexpr uint32_t kMoviListAt = 12 + 8 + kHdrlBytes;
constexpr uint32_t kFramesAt = kMoviListAt + 12;
constexpr uint32_t kKeyFrame = 0x10;
constexpr uint32_t kHasIndex = 0x10;
constexpr std::size_t kBmpFileHeader = 14;

void put16(uint8_t*& p, uint16_t v) {
    *p++ = static_cast<uint8_t>(v);
    *p++ = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t*& p, uint32_t v) {
    for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(v >> (8 * i));
}
void put4cc(uint8_t*& p, const char* code) {
    std::memcpy(p, code, 4);
    p += 4;
}

struct IndexEntry {
    uint32_t offset;
    uint32_t size;
};

// A BMP file's pixels as RGBA, row 0 on top.
bool load_bitmap(const char* path, HeapBuffer<uint8_t>& rgba, int32_t& w, int32_t& h) {
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return false;
    HeapBuffer<uint8_t> file;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size > static_cast<long>(kBmpFileHeader) && std::fseek(f, 0, SEEK_SET) == 0 &&
         file.allocate(static_cast<std::size_t>(size)) &&
         std::fread(file.data(), 1, file.size(), f) == file.size();
    std::fclose(f);
    if (!ok || file.data()[0] != 'B' || file.data()[1] != 'M') return false;
    const uint8_t* dib = file.data() + kBmpFileHeader;
    const std::size_t dib_size = file.size() - kBmpFileHeader;
    return imaging::dib_size(dib, dib_size, w, h) &&
           rgba.allocate(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) &&
           imaging::dib_to_rgba(dib, dib_size, 255, rgba.data());
}

std::size_t dib_frame_bytes(int32_t w, int32_t h) {
    return ((static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3}) * static_cast<std::size_t>(h);
}

// An uncompressed frame: 24-bit rows (B, G, R), bottom row first, padded to
// 4 bytes.
bool dib_frame(const uint8_t* rgba, int32_t w, int32_t h, HeapBuffer<uint8_t>& frame) {
    const std::size_t stride = dib_frame_bytes(w, 1);
    if (!frame.allocate(dib_frame_bytes(w, h))) return false;
    std::memset(frame.data(), 0, frame.size());
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = rgba + static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) * 4;
        uint8_t* d = frame.data() + static_cast<std::size_t>(y) * stride;
        for (int32_t x = 0; x < w; ++x, s += 4, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    return true;
}

// A Motion-JPEG frame: the picture as one JPEG stream.
bool jpeg_frame(const uint8_t* rgba, int32_t w, int32_t h, HeapBuffer<uint8_t>& frame) {
    HeapBuffer<uint8_t> rgb;
    const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (!rgb.allocate(pixels * 3)) return false;
    for (std::size_t i = 0; i < pixels; ++i) std::memcpy(rgb.data() + i * 3, rgba + i * 4, 3);
    return imaging::encode_jpeg(rgb.data(), w, h, w * 3, imaging::JpegOptions{}, frame);
}

}  // namespace

struct VideoRecorder {
    std::FILE* file = nullptr;
    uint32_t frame_ms = 0;
    bool streams = false;  // the stream's size and form are set by the first frame
    bool failed = false;
    bool mjpeg = false;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t frame_bytes = 0;  // an uncompressed frame's size
    uint32_t largest = 0;      // the largest frame written
    uint32_t frame_count = 0;
    uint64_t movi_bytes = 4;  // the list type
    HeapBuffer<IndexEntry> index;

    bool add_index(uint32_t offset, uint32_t size) {
        if (frame_count == index.size()) {
            HeapBuffer<IndexEntry> grown;
            if (!grown.allocate(index.size() ? index.size() * 2 : 64)) return false;
            if (index.size()) std::memcpy(grown.data(), index.data(), index.size() * sizeof(IndexEntry));
            index = std::move(grown);
        }
        index.data()[frame_count] = {offset, size};
        return true;
    }
};

VideoRecorder* video_create(const char* path, uint32_t frame_ms) {
    if (!path) return nullptr;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return nullptr;
    uint8_t zero[kFramesAt] = {};
    if (std::fwrite(zero, 1, sizeof zero, f) != sizeof zero) {
        std::fclose(f);
        return nullptr;
    }
    void* block = heap_alloc(sizeof(VideoRecorder));
    if (!block) {
        std::fclose(f);
        return nullptr;
    }
    auto* r = new (block) VideoRecorder;
    r->file = f;
    r->frame_ms = frame_ms;
    return r;
}

int32_t video_write_bitmap_file(VideoRecorder* r, const char* bitmap_path, void*) {
    if (!r) return 0;
    HeapBuffer<uint8_t> rgba;
    int32_t w = 0, h = 0;
    if (!load_bitmap(bitmap_path, rgba, w, h)) return 0;
    uint32_t handler = kVideoFullFrames;
    // A cancelled question, or a compressor this writer does not have, fails
    // the recorder as it does on Windows.
    if (!r->failed && !r->streams && hooked_video_compression(handler) && handler != kVideoFullFrames &&
        handler != kVideoMotionJpeg)
        r->failed = true;
    if (!r->failed && !r->streams) {
        r->streams = true;
        r->mjpeg = handler == kVideoMotionJpeg;
        r->width = w;
        r->height = h;
        r->frame_bytes = static_cast<uint32_t>(dib_frame_bytes(w, h));
    }
    if (!r->failed) {
        // Every frame of a stream has the first frame's size; and a RIFF file
        // stays below 4 GiB.
        HeapBuffer<uint8_t> frame;
        bool ok = w == r->width && h == r->height &&
                  (r->mjpeg ? jpeg_frame(rgba.data(), w, h, frame) : dib_frame(rgba.data(), w, h, frame));
        const uint64_t chunk = 8 + uint64_t{frame.size()} + (frame.size() & 1u);
        ok = ok && kFramesAt + r->movi_bytes + chunk + 16ull * (r->frame_count + 1) < 0xFFFFFFF0ull;
        const uint32_t bytes = static_cast<uint32_t>(frame.size());
        uint8_t head[8];
        uint8_t* p = head;
        put4cc(p, r->mjpeg ? "00dc" : "00db");
        put32(p, bytes);
        const uint32_t offset = static_cast<uint32_t>(r->movi_bytes);
        const uint8_t pad = 0;
        ok = ok && r->add_index(offset, bytes) && std::fwrite(head, 1, 8, r->file) == 8 &&
             std::fwrite(frame.data(), 1, frame.size(), r->file) == frame.size() &&
             ((bytes & 1u) == 0 || std::fwrite(&pad, 1, 1, r->file) == 1);
        if (ok) {
            r->movi_bytes += chunk;
            if (bytes > r->largest) r->largest = bytes;
            ++r->frame_count;
        } else {
            r->failed = true;
        }
    }
    return 1;
}

void video_close(VideoRecorder* r) {
    if (!r) return;
    std::FILE* f = r->file;
    // The index, then the headers over the reserved space.
    bool ok = true;
    uint8_t entry[16];
    uint8_t head[8];
    uint8_t* p = head;
    put4cc(p, "idx1");
    put32(p, 16 * r->frame_count);
    ok = std::fwrite(head, 1, 8, f) == 8;
    for (uint32_t i = 0; ok && i < r->frame_count; ++i) {
        p = entry;
        put4cc(p, r->mjpeg ? "00dc" : "00db");
        put32(p, kKeyFrame);
        put32(p, r->index.data()[i].offset);
        put32(p, r->index.data()[i].size);
        ok = std::fwrite(entry, 1, 16, f) == 16;
    }
    const uint32_t movi = static_cast<uint32_t>(r->movi_bytes);
    const uint32_t riff = kFramesAt - 8 + (movi - 4) + 8 + 16 * r->frame_count;
    uint8_t h[kFramesAt] = {};
    p = h;
    put4cc(p, "RIFF");
    put32(p, riff);
    put4cc(p, "AVI ");
    put4cc(p, "LIST");
    put32(p, kHdrlBytes);
    put4cc(p, "hdrl");
    put4cc(p, "avih");
    put32(p, kAvihBytes);
    put32(p, r->frame_ms * 1000u);  // microseconds per frame
    const uint32_t largest = r->largest > r->frame_bytes ? r->largest : r->frame_bytes;
    put32(p, r->frame_ms ? static_cast<uint32_t>(uint64_t{largest} * 1000u / r->frame_ms) : 0);
    put32(p, 0);
    put32(p, kHasIndex);
    put32(p, r->frame_count);
    put32(p, 0);
    put32(p, 1);
    put32(p, largest);
    put32(p, static_cast<uint32_t>(r->width));
    put32(p, static_cast<uint32_t>(r->height));
    p += 16;
    put4cc(p, "LIST");
    put32(p, kStrlBytes);
    put4cc(p, "strl");
    put4cc(p, "strh");
    put32(p, kStrhBytes);
    put4cc(p, "vids");
    put4cc(p, r->mjpeg ? "MJPG" : "\0\0\0\0");  // handler
    put32(p, 0);                                // flags
    put32(p, 0);                                // priority and language
    put32(p, 0);                                // initial frames
    put32(p, r->frame_ms);                      // scale
    put32(p, 1000);                             // rate: 1000 / frame_ms frames per second
    put32(p, 0);                                // start
    put32(p, r->frame_count);
    put32(p, r->frame_bytes);  // suggested buffer size
    put32(p, 0);               // quality
    put32(p, 0);               // sample size
    put16(p, 0);
    put16(p, 0);
    put16(p, static_cast<uint16_t>(r->width));
    put16(p, static_cast<uint16_t>(r->height));
    put4cc(p, "strf");
    put32(p, kStrfBytes);
    put32(p, kStrfBytes);
    put32(p, static_cast<uint32_t>(r->width));
    put32(p, static_cast<uint32_t>(r->height));
    put16(p, 1);
    put16(p, 24);
    put4cc(p, r->mjpeg ? "MJPG" : "\0\0\0\0");  // compression: none for full frames
    put32(p, r->frame_bytes);
    p += 16;
    put4cc(p, "LIST");
    put32(p, movi);
    put4cc(p, "movi");
    ok = ok && std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, f) == sizeof h;
    std::fclose(f);
    r->~VideoRecorder();
    heap_free(r);
}

}  // namespace vel::platform
