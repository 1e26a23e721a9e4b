// Win32 video recording through the system's AVI file services. The first
// frame makes the video stream and asks for a compression in the system's
// options dialog (or the installed hook); each frame is a bitmap file loaded
// as a DIB section and written as one key frame.
#include <windows.h>
// After windows.h, whose types it uses.
#include <vfw.h>

#include <cstring>
#include <new>

#include "platform/heap.h"
#include "platform/os/dialog_hooks.h"
#include "platform/os/video.h"

namespace vel::platform {

struct VideoRecorder {
    PAVIFILE file = nullptr;
    uint32_t frame_ms = 0;
    PAVISTREAM stream = nullptr;
    PAVISTREAM compressed = nullptr;
    bool failed = false;
    LONG frame_count = 0;
    // The first frame's layout, which every later frame must share: the
    // stream's format and buffer size are set from it.
    LONG width = 0;
    LONG height = 0;
    WORD bit_count = 0;
    DWORD image_bytes = 0;
};

namespace {

// The pixel bytes of a DIB section (its header may leave the size at 0).
DWORD image_bytes(const DIBSECTION& ds) {
    if (ds.dsBmih.biSizeImage) return ds.dsBmih.biSizeImage;
    return static_cast<DWORD>(ds.dsBm.bmWidthBytes) * static_cast<DWORD>(ds.dsBm.bmHeight);
}

bool create_stream(VideoRecorder& r, const DIBSECTION& ds) {
    AVISTREAMINFOA info{};
    info.fccType = streamtypeVIDEO;
    info.fccHandler = 0;
    info.dwScale = r.frame_ms;
    info.dwRate = 1000;  // 1000 / frame_ms frames per second
    info.dwSuggestedBufferSize = image_bytes(ds);
    SetRect(&info.rcFrame, 0, 0, ds.dsBm.bmWidth, ds.dsBm.bmHeight);
    return AVIFileCreateStreamA(r.file, &r.stream, &info) == 0;
}

// The compression chosen by the hook, or by the person in the system's
// dialog owned by `owner`; false when cancelled. `options` is released with
// AVISaveOptionsFree either way.
bool choose_compression(PAVISTREAM stream, HWND owner, AVICOMPRESSOPTIONS& options) {
    std::memset(&options, 0, sizeof options);
    uint32_t handler = 0;
    if (hooked_video_compression(handler)) {
        options.fccType = streamtypeVIDEO;
        options.fccHandler = handler;
        return handler != 0;
    }
    LPAVICOMPRESSOPTIONS chosen[1] = {&options};
    return AVISaveOptions(owner, 0, 1, &stream, chosen) != 0;
}

// The format of the stream: the bitmap's information header followed by its
// colour table. A DIB section's description holds no colour table, so it is
// read from the bitmap itself.
bool set_format(VideoRecorder& r, HBITMAP bitmap, const DIBSECTION& ds) {
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } format{};
    format.header = ds.dsBmih;
    format.header.biSizeImage = image_bytes(ds);
    UINT colors = 0;
    if (ds.dsBmih.biBitCount <= 8) {
        HDC dc = CreateCompatibleDC(nullptr);
        if (!dc) return false;
        HGDIOBJ old = SelectObject(dc, bitmap);
        colors = GetDIBColorTable(dc, 0, 256, format.colors);
        SelectObject(dc, old);
        DeleteDC(dc);
        if (colors == 0) return false;
    }
    format.header.biSize = sizeof(BITMAPINFOHEADER);
    format.header.biClrUsed = colors;
    const LONG bytes = static_cast<LONG>(sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD));
    return AVIStreamSetFormat(r.compressed, 0, &format, bytes) == 0;
}

// The streams, made with the first frame; marks the recorder failed on any
// error or a cancelled dialog.
void set_up_streams(VideoRecorder& r, HBITMAP bitmap, const DIBSECTION& ds, HWND owner) {
    if (!r.stream && !create_stream(r, ds)) {
        r.failed = true;
        return;
    }
    AVICOMPRESSOPTIONS options;
    LPAVICOMPRESSOPTIONS chosen[1] = {&options};
    if (!choose_compression(r.stream, owner, options)) {
        AVISaveOptionsFree(1, chosen);
        r.failed = true;
        return;
    }
    const bool made = AVIMakeCompressedStream(&r.compressed, r.stream, &options, nullptr) == 0;
    AVISaveOptionsFree(1, chosen);
    if (!made || !set_format(r, bitmap, ds)) {
        r.failed = true;
        return;
    }
    r.width = ds.dsBm.bmWidth;
    r.height = ds.dsBm.bmHeight;
    r.bit_count = ds.dsBmih.biBitCount;
    r.image_bytes = image_bytes(ds);
}

void write_frame(VideoRecorder& r, const DIBSECTION& ds) {
    // A frame laid out otherwise than the first would not fit the stream's
    // format: the recording stops there.
    const bool fits = ds.dsBm.bmWidth == r.width && ds.dsBm.bmHeight == r.height &&
                      ds.dsBmih.biBitCount == r.bit_count && image_bytes(ds) == r.image_bytes;
    if (!fits || AVIStreamWrite(r.compressed, r.frame_count, 1, ds.dsBm.bmBits,
                                static_cast<LONG>(r.image_bytes), AVIIF_KEYFRAME, nullptr, nullptr) != 0) {
        r.failed = true;
        return;
    }
    ++r.frame_count;
}

}  // namespace

VideoRecorder* video_create(const char* path, uint32_t frame_ms) {
    if (!path) return nullptr;
    AVIFileInit();
    PAVIFILE file = nullptr;
    void* block = nullptr;
    if (AVIFileOpenA(&file, path, OF_WRITE | OF_CREATE, nullptr) != 0 ||
        !(block = heap_alloc(sizeof(VideoRecorder)))) {
        if (file) AVIFileRelease(file);
        AVIFileExit();
        return nullptr;
    }
    auto* r = new (block) VideoRecorder;
    r->file = file;
    r->frame_ms = frame_ms;
    return r;
}

int32_t video_write_bitmap_file(VideoRecorder* r, const char* bitmap_path, void* owner_window) {
    if (!r || !bitmap_path) return 0;
    HANDLE loaded =
        LoadImageA(nullptr, bitmap_path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (!loaded) return 0;
    HBITMAP bitmap = static_cast<HBITMAP>(loaded);
    DIBSECTION ds{};
    const bool dib = GetObjectA(bitmap, sizeof ds, &ds) == static_cast<int>(sizeof ds) && ds.dsBm.bmBits;
    if (dib && !r->failed && !r->compressed) set_up_streams(*r, bitmap, ds, static_cast<HWND>(owner_window));
    if (dib && !r->failed) write_frame(*r, ds);
    return DeleteObject(bitmap) ? 1 : 0;
}

void video_close(VideoRecorder* r) {
    if (!r) return;
    if (r->compressed) AVIStreamRelease(r->compressed);
    if (r->stream) AVIStreamRelease(r->stream);
    AVIFileRelease(r->file);
    AVIFileExit();
    r->~VideoRecorder();
    heap_free(r);
}

}  // namespace vel::platform
