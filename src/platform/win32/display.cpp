// Win32 display: the change handler the hidden window calls, and the screen
// copied through GDI.
#include <windows.h>

#include <cstring>

#include "platform/heap.h"
#include "platform/os/display.h"

namespace vel::platform {
namespace {

// Keeps one process-wide callback for display changes and copies the primary screen into a packed
// DIB. raise_display_change calls whichever handler was set last and does nothing while none is
// set. capture_screen goes from the screen DC to a memory bitmap to a heap buffer, lends that
// buffer to the reader and returns the reader's answer.
DisplayChangeHandler g_display_handler = nullptr;

}  // namespace

void set_display_change_handler(DisplayChangeHandler handler) {
    g_display_handler = handler;
}
void raise_display_change() {
    if (g_display_handler) g_display_handler();
}

bool capture_screen(BitmapReader read, void* context) {
    if (!read) return false;
    const int w = GetSystemMetrics(SM_CXSCREEN);
    const int h = GetSystemMetrics(SM_CYSCREEN);
    if (w <= 0 || h <= 0) return false;
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(screen, w, h) : nullptr;
    bool ok = false;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        const bool copied = BitBlt(memory, 0, 0, w, h, screen, 0, 0, SRCCOPY) != 0;
        // GetDIBits needs the bitmap selected into no DC, and DeleteObject fails on a selected
        // one, so the old object goes back first.
        SelectObject(memory, old);
        // The copy as a 32-bit device-independent bitmap, bottom row first.
        const std::size_t bytes = sizeof(BITMAPINFOHEADER) + static_cast<std::size_t>(w) * h * 4;
        HeapBuffer<uint8_t> dib;
        // At 32 bits a row needs no padding: 1920 x 1080 takes 40 + 8,294,400 bytes.
        if (copied && dib.allocate(bytes)) {
            std::memset(dib.data(), 0, sizeof(BITMAPINFOHEADER));
            auto* info = reinterpret_cast<BITMAPINFO*>(dib.data());
            info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info->bmiHeader.biWidth = w;
            info->bmiHeader.biHeight = h;
            info->bmiHeader.biPlanes = 1;
            info->bmiHeader.biBitCount = 32;
            info->bmiHeader.biCompression = BI_RGB;
            // The return value counts the rows copied; fewer than h leaves ok false and the reader
            // uncalled.
            if (GetDIBits(memory, bitmap, 0, static_cast<UINT>(h), dib.data() + sizeof(BITMAPINFOHEADER),
                          info, DIB_RGB_COLORS) == h)
                ok = read(dib.data(), bytes, context);
        }
        DeleteObject(bitmap);
    }
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

}  // namespace vel::platform
