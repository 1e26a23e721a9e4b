// POSIX clipboard: the X11 CLIPBOARD selection when a display can be opened,
// else a clipboard inside the process.
//
// While the engine owns the selection a thread of its own answers other
// clients' requests on a connection of its own, so the host never has to run
// an event loop for it; the host thread only hands over new contents. Reads
// from another owner go through a short-lived connection and give up after a
// bounded wait, so a stuck owner cannot hang the host.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/heap.h"
#include "platform/imaging/dib.h"
#include "platform/os/clipboard.h"

namespace vel::platform {
namespace {

constexpr std::size_t kBmpFileHeader = 14;
constexpr int kReadTimeoutMs = 2000;

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A bitmap as a BMP file: the 14-byte file header before it.
bool dib_as_bmp(const uint8_t* dib, std::size_t size, HeapBuffer<uint8_t>& out) {
    if (size < imaging::kDibHeaderBytes || size > UINT32_MAX - kBmpFileHeader) return false;
    if (!out.allocate(size + kBmpFileHeader)) return false;
    uint8_t* p = out.data();
    p[0] = 'B';
    p[1] = 'M';
    put32(p + 2, static_cast<uint32_t>(size + kBmpFileHeader));
    put32(p + 6, 0);
    // The pixels follow the header, colour table and masks.
    const uint32_t header = dib[0] | dib[1] << 8 | dib[2] << 16 | static_cast<uint32_t>(dib[3]) << 24;
    int32_t w = 0, h = 0;
    if (!imaging::dib_size(dib, size, w, h)) return false;
    const uint16_t bits = static_cast<uint16_t>(dib[14] | dib[15] << 8);
    const std::size_t stride = ((static_cast<std::size_t>(w) * bits + 31) / 32) * 4;
    const std::size_t pixels = stride * static_cast<std::size_t>(h);
    (void)header;
    put32(p + 10, static_cast<uint32_t>(kBmpFileHeader + size - pixels));
    std::memcpy(p + kBmpFileHeader, dib, size);
    return true;
}

// A bitmap as a PNG with its alpha.
bool dib_as_png(const uint8_t* dib, std::size_t size, HeapBuffer<uint8_t>& out) {
    int32_t w = 0, h = 0;
    if (!imaging::dib_size(dib, size, w, h)) return false;
    HeapBuffer<uint8_t> rgba;
    if (!rgba.allocate(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)) return false;
    if (!imaging::dib_to_rgba(dib, size, imaging::kKeepDibAlpha, rgba.data())) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t bytes = 0;
    if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, rgba.data(), 0, nullptr) || bytes == 0)
        return false;
    if (!out.allocate(bytes)) return false;
    if (!png_image_write_to_memory(&image, out.data(), &bytes, 0, rgba.data(), 0, nullptr)) return false;
    png_image_free(&image);
    return true;
}

// A PNG as a 32-bit bitmap.
bool png_as_dib(const uint8_t* data, std::size_t size, HeapBuffer<uint8_t>& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    image.format = PNG_FORMAT_RGBA;
    const std::size_t dib =
        imaging::dib_bytes(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
    HeapBuffer<uint8_t> rgba;
    if (image.width > INT32_MAX || image.height > INT32_MAX || dib == 0 ||
        !rgba.allocate(PNG_IMAGE_SIZE(image))) {
        png_image_free(&image);
        return false;
    }
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return false;
    return out.allocate(dib) && imaging::rgba_to_dib(rgba.data(), static_cast<int32_t>(image.width),
                                                     static_cast<int32_t>(image.height), out.data(), dib);
}

// A BMP file as its bitmap.
bool bmp_as_dib(const uint8_t* data, std::size_t size, HeapBuffer<uint8_t>& out) {
    if (size <= kBmpFileHeader || data[0] != 'B' || data[1] != 'M') return false;
    if (!out.allocate(size - kBmpFileHeader)) return false;
    std::memcpy(out.data(), data + kBmpFileHeader, size - kBmpFileHeader);
    return true;
}

struct Atoms {
    Atom clipboard, targets, png, bmp, incr, property;
    void intern(Display* d) {
        clipboard = XInternAtom(d, "CLIPBOARD", False);
        targets = XInternAtom(d, "TARGETS", False);
        png = XInternAtom(d, "image/png", False);
        bmp = XInternAtom(d, "image/bmp", False);
        incr = XInternAtom(d, "INCR", False);
        property = XInternAtom(d, "VELCORE_CLIPBOARD", False);
    }
};

Window make_window(Display* d) {
    return XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
}

class Clipboard {
  public:
    ~Clipboard() {
        std::unique_lock lock(mutex_);
        if (!display_) return;
        stop_ = true;
        const char c = 0;
        [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
        lock.unlock();
        server_.join();
        XCloseDisplay(display_);
        close(wake_[0]);
        close(wake_[1]);
    }

    bool write(std::size_t size, BitmapWriter fill, void* context) {
        HeapBuffer<uint8_t> block;
        if (!block.allocate(size)) return false;
        std::memset(block.data(), 0, size);
        if (!fill(block.data(), size, context)) return false;
        std::lock_guard lock(mutex_);
        data_ = std::move(block);
        connect();
        if (display_) {
            XSetSelectionOwner(display_, atoms_.clipboard, window_, CurrentTime);
            owned_ = XGetSelectionOwner(display_, atoms_.clipboard) == window_;
            XFlush(display_);
            if (!owned_) data_.release();
            return owned_;
        }
        return true;
    }

    bool read(BitmapReader reader, void* context) {
        {
            std::lock_guard lock(mutex_);
            connect();
            const bool ours = !display_ || owned_;
            if (ours) return data_ ? reader(data_.data(), data_.size(), context) : false;
        }
        return read_other_owner(reader, context);
    }

    void empty() {
        std::lock_guard lock(mutex_);
        data_.release();
        if (display_ && owned_) {
            XSetSelectionOwner(display_, atoms_.clipboard, None, CurrentTime);
            XFlush(display_);
        }
        owned_ = false;
    }

  private:
    // Opens the serving connection once a display can be had; called with the
    // lock held.
    void connect() {
        if (display_) return;
        Display* d = XOpenDisplay(nullptr);
        if (!d) return;
        if (pipe(wake_) != 0) {
            XCloseDisplay(d);
            return;
        }
        fcntl(wake_[0], F_SETFD, FD_CLOEXEC);
        fcntl(wake_[1], F_SETFD, FD_CLOEXEC);
        fcntl(ConnectionNumber(d), F_SETFD, FD_CLOEXEC);
        display_ = d;
        atoms_.intern(d);
        window_ = make_window(d);
        XFlush(d);
        server_ = std::thread([this] { serve(); });
    }

    void serve() {
        const int fd = ConnectionNumber(display_);
        for (;;) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            poll(fds, 2, -1);
            std::lock_guard lock(mutex_);
            if (stop_) return;
            if (fds[1].revents & POLLIN) {
                char c;
                [[maybe_unused]] ssize_t n = ::read(wake_[0], &c, 1);
            }
            while (XPending(display_)) {
                XEvent ev;
                XNextEvent(display_, &ev);
                if (ev.type == SelectionRequest) answer(ev.xselectionrequest);
                if (ev.type == SelectionClear && ev.xselectionclear.selection == atoms_.clipboard) {
                    owned_ = false;
                    data_.release();
                }
            }
        }
    }

    void answer(const XSelectionRequestEvent& req) {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = req.display;
        reply.requestor = req.requestor;
        reply.selection = req.selection;
        reply.target = req.target;
        reply.time = req.time;
        reply.property = None;
        const Atom property = req.property != None ? req.property : req.target;
        if (owned_ && data_ && req.selection == atoms_.clipboard) {
            if (req.target == atoms_.targets) {
                const Atom offered[] = {atoms_.targets, atoms_.png, atoms_.bmp};
                XChangeProperty(display_, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered), 3);
                reply.property = property;
            } else if (req.target == atoms_.png || req.target == atoms_.bmp) {
                HeapBuffer<uint8_t> encoded;
                const bool ok = req.target == atoms_.png ? dib_as_png(data_.data(), data_.size(), encoded)
                                                         : dib_as_bmp(data_.data(), data_.size(), encoded);
                // Contents too large for one request are not offered in
                // pieces: the requestor is told there is nothing.
                const std::size_t limit = static_cast<std::size_t>(XExtendedMaxRequestSize(display_)
                                                                       ? XExtendedMaxRequestSize(display_)
                                                                       : XMaxRequestSize(display_)) *
                                              4 -
                                          256;
                if (ok && encoded.size() <= limit && encoded.size() <= INT32_MAX) {
                    XChangeProperty(display_, req.requestor, property, req.target, 8, PropModeReplace,
                                    encoded.data(), static_cast<int>(encoded.size()));
                    reply.property = property;
                }
            }
        }
        XSendEvent(display_, req.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(display_);
    }

    static bool wait_for(Display* d, Window w, int type, XEvent& ev,
                         std::chrono::steady_clock::time_point end) {
        for (;;) {
            if (XCheckTypedWindowEvent(d, w, type, &ev)) return true;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                    .count();
            if (left <= 0) return false;
            pollfd fd{ConnectionNumber(d), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(left));
            XEventsQueued(d, QueuedAfterReading);
        }
    }

    // Asks the owner for `target` and collects the answer (in pieces when the
    // owner sends it incrementally).
    static bool fetch(Display* d, Window w, const Atoms& a, Atom target, HeapBuffer<uint8_t>& out) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
        XConvertSelection(d, a.clipboard, target, a.property, w, CurrentTime);
        XFlush(d);
        XEvent ev;
        if (!wait_for(d, w, SelectionNotify, ev, end) || ev.xselection.property == None) return false;
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(d, w, a.property, 0, 0x7FFFFFFF / 4, True, AnyPropertyType, &type, &format,
                               &count, &after, &value) != Success)
            return false;
        if (type != a.incr) {
            const bool ok = value && format == 8 && out.allocate(count);
            if (ok) std::memcpy(out.data(), value, count);
            if (value) XFree(value);
            return ok;
        }
        if (value) XFree(value);
        // Incremental transfer: each new value of the property is the next
        // piece; an empty one ends it.
        HeapBuffer<uint8_t> whole;
        std::size_t have = 0;
        for (;;) {
            if (!wait_for(d, w, PropertyNotify, ev, end)) return false;
            if (ev.xproperty.state != PropertyNewValue || ev.xproperty.atom != a.property) continue;
            value = nullptr;
            if (XGetWindowProperty(d, w, a.property, 0, 0x7FFFFFFF / 4, True, AnyPropertyType, &type, &format,
                                   &count, &after, &value) != Success)
                return false;
            if (count == 0) {
                if (value) XFree(value);
                out = std::move(whole);
                return have > 0 && out.size() >= have;
            }
            HeapBuffer<uint8_t> grown;
            if (!grown.allocate(have + count)) {
                XFree(value);
                return false;
            }
            if (have) std::memcpy(grown.data(), whole.data(), have);
            std::memcpy(grown.data() + have, value, count);
            XFree(value);
            whole = std::move(grown);
            have += count;
        }
    }

    static bool read_other_owner(BitmapReader reader, void* context) {
        Display* d = XOpenDisplay(nullptr);
        if (!d) return false;
        Atoms a;
        a.intern(d);
        bool ok = false;
        if (XGetSelectionOwner(d, a.clipboard) != None) {
            const Window w = make_window(d);
            XSelectInput(d, w, PropertyChangeMask);
            HeapBuffer<uint8_t> raw, dib;
            if (fetch(d, w, a, a.png, raw))
                ok = png_as_dib(raw.data(), raw.size(), dib);
            else if (fetch(d, w, a, a.bmp, raw))
                ok = bmp_as_dib(raw.data(), raw.size(), dib);
            if (ok) ok = reader(dib.data(), dib.size(), context);
            XDestroyWindow(d, w);
        }
        XCloseDisplay(d);
        return ok;
    }

    std::mutex mutex_;
    Display* display_ = nullptr;
    Window window_ = 0;
    Atoms atoms_{};
    int wake_[2] = {-1, -1};
    std::thread server_;
    bool stop_ = false;
    bool owned_ = false;
    HeapBuffer<uint8_t> data_;
};

Clipboard& clipboard() {
    static Clipboard c;
    return c;
}

}  // namespace

bool clipboard_write_bitmap(std::size_t size, BitmapWriter write, void* context) {
    if (!write || size == 0) return false;
    return clipboard().write(size, write, context);
}

bool clipboard_read_bitmap(BitmapReader read, void* context) {
    if (!read) return false;
    return clipboard().read(read, context);
}

void clipboard_empty() {
    clipboard().empty();
}

}  // namespace vel::platform
