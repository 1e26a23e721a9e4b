// POSIX display: the change hook, and the screen read from the X11 root
// window when a display can be opened.
#include "platform/os/display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/heap.h"
#include "platform/imaging/dib.h"
#include "platform/posix/x11_connection.h"

namespace vel::platform {
namespace {

// Keeps one process-wide display-change callback and, separately, turns the root window's pixels
// into a bitmap for a reader callback. A capture goes from an XImage through RGBA rows, top row
// first, to a DIB. The DIB sits in a local buffer, so the reader must finish with it before
// returning.
DisplayChangeHandler g_display_handler = nullptr;

}  // namespace

// A new handler replaces the previous one; null switches notification off, because
// raise_display_change tests for it.
void set_display_change_handler(DisplayChangeHandler handler) {
    g_display_handler = handler;
}
void raise_display_change() {
    if (g_display_handler) g_display_handler();
}

bool capture_screen(BitmapReader read, void* context) {
    if (!read) return false;
    X11Connection connection;
    if (!connection.open()) return false;
    Display* d = connection.display();
    const Window root = DefaultRootWindow(d);
    XWindowAttributes attributes{};
    bool ok = false;
    XImage* image = nullptr;
    if (XGetWindowAttributes(d, root, &attributes) && attributes.width > 0 && attributes.height > 0)
        image = XGetImage(d, root, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    // Having an image is not enough: a connection lost by now also fails the capture.
    if (image && !connection.lost()) {
        const int32_t w = image->width, h = image->height;
        HeapBuffer<uint8_t> rgba, dib;
        const std::size_t bytes = imaging::dib_bytes(w, h);
        if (bytes && rgba.allocate(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) &&
            dib.allocate(bytes)) {
            uint8_t* p = rgba.data();
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x, p += 4) {
                    const unsigned long v = XGetPixel(image, x, y);
                    // The masks come with the image, so no channel order is assumed for the
                    // screen's pixels.
                    p[0] = imaging::masked_channel(static_cast<uint32_t>(v),
                                                   static_cast<uint32_t>(image->red_mask));
                    p[1] = imaging::masked_channel(static_cast<uint32_t>(v),
                                                   static_cast<uint32_t>(image->green_mask));
                    p[2] = imaging::masked_channel(static_cast<uint32_t>(v),
                                                   static_cast<uint32_t>(image->blue_mask));
                    p[3] = 255;
                }
            // The reader runs only after a successful conversion, and its own answer becomes the
            // result.
            ok = imaging::rgba_to_dib(rgba.data(), w, h, dib.data(), bytes) &&
                 read(dib.data(), bytes, context);
        }
    }
    // Also reached when the connection was lost or a buffer could not be allocated, so the image
    // is freed on those paths too.
    if (image) XDestroyImage(image);
    return ok;
}

}  // namespace vel::platform
