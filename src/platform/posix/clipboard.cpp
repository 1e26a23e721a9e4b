// POSIX clipboard: the X11 CLIPBOARD selection when a display can be opened,
// else a clipboard inside the process.
//
// While the engine owns the selection a thread of its own answers other
// clients' requests on a connection of its own, so the host never has to run
// an event loop for it; the host thread only hands over new contents.
// Contents larger than one request can carry go out in pieces (the INCR
// transfer), several requestors at a time. Reads from another owner go
// through a short-lived connection, take pieces the same way, and give up
// when the owner stays silent for a bounded time, so a stuck owner cannot
// hang the host.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/heap.h"
#include "platform/os/clipboard.h"
#include "platform/posix/clipboard_formats.h"
#include "platform/posix/x11_connection.h"

namespace vel::platform {
namespace {

using Clock = std::chrono::steady_clock;

// How long a reader waits for each answer or piece from another owner, and
// for the whole transfer.
constexpr auto kReadStep = std::chrono::milliseconds(2000);
constexpr auto kReadWhole = std::chrono::seconds(30);
// A requestor that takes no piece for this long is given up.
constexpr auto kTransferIdle = std::chrono::seconds(10);
// Pieces of an incremental transfer, and how many run at once.
constexpr std::size_t kPieceBytes = 256 * 1024;
constexpr int kTransfers = 4;
// Room for the request header of a property change.
constexpr std::size_t kRequestHeader = 256;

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

// The most bytes one property change may carry on this server.
std::size_t largest_property(Display* d) {
    long units = XExtendedMaxRequestSize(d);
    if (units <= 0) units = XMaxRequestSize(d);
    const std::size_t bytes = static_cast<std::size_t>(units) * 4;
    return bytes > 2 * kRequestHeader ? bytes - kRequestHeader : kRequestHeader;
}

// One incremental transfer to a requestor: the next piece goes each time the
// requestor deletes the property, and an empty piece ends it.
struct Transfer {
    Window requestor = 0;
    Atom property = 0, type = 0;
    HeapBuffer<uint8_t> data;
    std::size_t sent = 0;
    Clock::time_point touched{};
    bool active() const { return static_cast<bool>(data); }
};

class Clipboard {
  public:
    ~Clipboard() {
        std::unique_lock lock(mutex_);
        reap(lock);
        x_.close();
        close_pipe();
    }

    bool write(std::size_t size, BitmapWriter fill, void* context) {
        HeapBuffer<uint8_t> block;
        if (!block.allocate(size)) return false;
        std::memset(block.data(), 0, size);
        if (!fill(block.data(), size, context)) return false;
        std::unique_lock lock(mutex_);
        data_ = std::move(block);
        // A server that went away since the last call is noticed here: one
        // more try on a fresh connection, or in the process.
        for (int attempt = 0; attempt < 2; ++attempt) {
            connect(lock);
            if (!x_.display()) return true;
            Display* d = x_.display();
            XSetSelectionOwner(d, atoms_.clipboard, window_, CurrentTime);
            owned_ = XGetSelectionOwner(d, atoms_.clipboard) == window_;
            XFlush(d);
            if (!x_.lost()) break;
            drop_lost();
        }
        wake();
        if (!owned_) data_.release();
        return owned_;
    }

    bool read(BitmapReader reader, void* context) {
        {
            std::unique_lock lock(mutex_);
            connect(lock);
            // The server has the last word on who owns the clipboard: another
            // client may have taken it before the serving thread heard so.
            if (x_.display() && owned_) {
                owned_ = XGetSelectionOwner(x_.display(), atoms_.clipboard) == window_;
                if (x_.lost()) drop_lost();
                wake();
                if (!owned_ && x_.display()) data_.release();
            }
            const bool ours = !x_.display() || owned_;
            if (ours) return data_ ? reader(data_.data(), data_.size(), context) : false;
        }
        return read_other_owner(reader, context);
    }

    void empty() {
        std::unique_lock lock(mutex_);
        data_.release();
        if (x_.display() && owned_) {
            XSetSelectionOwner(x_.display(), atoms_.clipboard, None, CurrentTime);
            XFlush(x_.display());
            if (x_.lost()) drop_lost();
            wake();
        }
        owned_ = false;
    }

  private:
    // Opens the serving connection once a display can be had; called with
    // the lock held.
    void connect(std::unique_lock<std::mutex>& lock) {
        if (x_.display()) return;
        reap(lock);
        if (pipe(wake_) != 0) return;
        fcntl(wake_[0], F_SETFD, FD_CLOEXEC);
        fcntl(wake_[1], F_SETFD, FD_CLOEXEC);
        if (!x_.open()) {
            close_pipe();
            return;
        }
        Display* d = x_.display();
        atoms_.intern(d);
        window_ = make_window(d);
        largest_ = largest_property(d);
        XFlush(d);
        stop_ = false;
        server_ = std::thread([this] { serve(); });
    }

    // After the server has gone: closes the connection on the thread whose
    // request found it gone (Xlib lets no other thread touch it then). What
    // the engine last copied stays as the in-process contents. Called with
    // the lock held; the serving thread ends when it next wakes.
    void drop_lost() {
        for (Transfer& t : transfers_) t.data.release();
        x_.close();
        owned_ = false;
    }

    // Ends the serving thread, if there is one; called with the lock held.
    void reap(std::unique_lock<std::mutex>& lock) {
        if (!server_.joinable()) return;
        stop_ = true;
        wake();
        lock.unlock();
        server_.join();
        lock.lock();
        close_pipe();
    }

    void close_pipe() {
        for (int& fd : wake_) {
            if (fd >= 0) ::close(fd);
            fd = -1;
        }
    }

    // Makes the serving thread look at the connection: a call on the host
    // thread may have read events into the queue that poll cannot see.
    void wake() {
        if (wake_[1] < 0) return;
        const char c = 0;
        [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
    }

    bool transferring() const {
        return std::any_of(std::begin(transfers_), std::end(transfers_),
                           [](const Transfer& t) { return t.active(); });
    }

    void serve() {
        Display* d = x_.display();
        const int fd = ConnectionNumber(d);
        bool pending = false;
        for (;;) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            // Idle requestors are given up on a clock only while a transfer
            // is under way.
            poll(fds, 2, pending ? 1000 : -1);
            std::lock_guard lock(mutex_);
            if (stop_ || !x_.display()) return;
            if (fds[1].revents & POLLIN) {
                char c[64];
                [[maybe_unused]] ssize_t n = ::read(wake_[0], c, sizeof c);
            }
            while (!x_.lost() && XPending(d)) {
                XEvent ev;
                XNextEvent(d, &ev);
                switch (ev.type) {
                    case SelectionRequest:
                        answer(ev.xselectionrequest);
                        break;
                    case SelectionClear:
                        if (ev.xselectionclear.selection == atoms_.clipboard) {
                            owned_ = false;
                            data_.release();
                        }
                        break;
                    case PropertyNotify:
                        if (ev.xproperty.state == PropertyDelete)
                            if (Transfer* t = find(ev.xproperty.window, ev.xproperty.atom)) next_piece(*t);
                        break;
                    case DestroyNotify:
                        for (Transfer& t : transfers_)
                            if (t.active() && t.requestor == ev.xdestroywindow.window) t.data.release();
                        break;
                    default:
                        break;
                }
            }
            if (x_.lost()) {
                drop_lost();
                return;
            }
            const auto now = Clock::now();
            for (Transfer& t : transfers_)
                if (t.active() && now - t.touched > kTransferIdle) finish(t);
            pending = transferring();
            XFlush(d);
        }
    }

    Transfer* find(Window w, Atom property) {
        for (Transfer& t : transfers_)
            if (t.active() && t.requestor == w && t.property == property) return &t;
        return nullptr;
    }

    // A free slot for a transfer to (w, property); a transfer that the
    // requestor started again replaces the old one.
    Transfer* slot(Window w, Atom property) {
        if (Transfer* t = find(w, property)) {
            t->data.release();
            return t;
        }
        for (Transfer& t : transfers_)
            if (!t.active()) return &t;
        return nullptr;
    }

    void finish(Transfer& t) {
        const Window w = t.requestor;
        t.data.release();
        // Other transfers to the same window still need its events.
        for (const Transfer& other : transfers_)
            if (other.active() && other.requestor == w) return;
        XSelectInput(x_.display(), w, NoEventMask);
    }

    void next_piece(Transfer& t) {
        const std::size_t n = std::min(t.data.size() - t.sent, std::min(kPieceBytes, largest_));
        XChangeProperty(x_.display(), t.requestor, t.property, t.type, 8, PropModeReplace,
                        t.data.data() + t.sent, static_cast<int>(n));
        t.sent += n;
        t.touched = Clock::now();
        if (n == 0) finish(t);
    }

    void answer(const XSelectionRequestEvent& req) {
        Display* d = x_.display();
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
                XChangeProperty(d, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered), 3);
                reply.property = property;
            } else if (req.target == atoms_.png || req.target == atoms_.bmp) {
                HeapBuffer<uint8_t> encoded;
                const bool ok = req.target == atoms_.png ? dib_as_png(data_.data(), data_.size(), encoded)
                                                         : dib_as_bmp(data_.data(), data_.size(), encoded);
                if (ok && encoded.size() <= largest_) {
                    XChangeProperty(d, req.requestor, property, req.target, 8, PropModeReplace,
                                    encoded.data(), static_cast<int>(encoded.size()));
                    reply.property = property;
                } else if (ok) {
                    reply.property = start_transfer(req.requestor, property, req.target, std::move(encoded));
                }
            }
        }
        XSendEvent(d, req.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(d);
    }

    // Announces an incremental transfer: the INCR property holds the size
    // (a lower bound, as 32 bits), and the requestor's deleting it asks for
    // the first piece. None when too many transfers are under way.
    Atom start_transfer(Window requestor, Atom property, Atom type, HeapBuffer<uint8_t> data) {
        Transfer* t = slot(requestor, property);
        if (!t) return None;
        Display* d = x_.display();
        // Watch the requestor's properties before it can see the announcement.
        XSelectInput(d, requestor, PropertyChangeMask | StructureNotifyMask);
        const long size = static_cast<long>(std::min<std::size_t>(data.size(), UINT32_MAX));
        XChangeProperty(d, requestor, property, atoms_.incr, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        t->requestor = requestor;
        t->property = property;
        t->type = type;
        t->data = std::move(data);
        t->sent = 0;
        t->touched = Clock::now();
        return property;
    }

    // Waits for an event of `type` on `w` until `end`; false on time-out or
    // when the server has gone.
    static bool wait_for(const X11Connection& x, Window w, int type, XEvent& ev, Clock::time_point end) {
        Display* d = x.display();
        for (;;) {
            if (x.lost()) return false;
            if (XCheckTypedWindowEvent(d, w, type, &ev)) return true;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0) return false;
            pollfd fd{ConnectionNumber(d), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(left));
            XEventsQueued(d, QueuedAfterReading);
        }
    }

    // A growing buffer of received bytes.
    struct Received {
        HeapBuffer<uint8_t> bytes;
        std::size_t size = 0;
        bool append(const unsigned char* p, std::size_t n) {
            if (n > bytes.size() - size) {
                std::size_t capacity = std::max<std::size_t>(bytes.size() * 2, 64 * 1024);
                while (capacity - size < n) capacity *= 2;
                HeapBuffer<uint8_t> grown;
                if (!grown.allocate(capacity)) return false;
                if (size) std::memcpy(grown.data(), bytes.data(), size);
                bytes = std::move(grown);
            }
            std::memcpy(bytes.data() + size, p, n);
            size += n;
            return true;
        }
    };

    // Asks the owner for `target` and collects the answer, in pieces when
    // the owner sends it incrementally. `answered` is false when the owner
    // never answered: asking again for another form would only wait as long
    // again.
    static bool fetch(const X11Connection& x, Window w, const Atoms& a, Atom target, Received& out,
                      bool& answered) {
        Display* d = x.display();
        const auto whole = Clock::now() + kReadWhole;
        auto step = [&whole] { return std::min(Clock::now() + kReadStep, whole); };
        XConvertSelection(d, a.clipboard, target, a.property, w, CurrentTime);
        XFlush(d);
        XEvent ev;
        answered = wait_for(x, w, SelectionNotify, ev, step());
        if (!answered || ev.xselection.property == None) return false;
        // Property events queued so far came before the answer; only those
        // after it belong to the transfer.
        while (XCheckTypedWindowEvent(d, w, PropertyNotify, &ev)) {
        }
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(d, w, a.property, 0, 0x7FFFFFFF / 4, True, AnyPropertyType, &type, &format,
                               &count, &after, &value) != Success)
            return false;
        if (type != a.incr) {
            const bool ok = value && format == 8 && out.append(value, count);
            if (value) XFree(value);
            return ok;
        }
        if (value) XFree(value);
        // Each new value of the property is the next piece; an empty one
        // ends the transfer.
        for (;;) {
            if (!wait_for(x, w, PropertyNotify, ev, step())) return false;
            if (ev.xproperty.state != PropertyNewValue || ev.xproperty.atom != a.property) continue;
            value = nullptr;
            if (XGetWindowProperty(d, w, a.property, 0, 0x7FFFFFFF / 4, True, AnyPropertyType, &type, &format,
                                   &count, &after, &value) != Success)
                return false;
            const bool ok = format == 8 || count == 0;
            const bool appended = ok && (count == 0 || out.append(value, count));
            if (value) XFree(value);
            if (!appended) return false;
            if (count == 0) return out.size > 0;
        }
    }

    // Some owners answer every request with what they hold, whatever form
    // was asked for: the bytes tell which form came.
    static bool decode(const Received& r, HeapBuffer<uint8_t>& dib) {
        static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        if (r.size >= sizeof kPng && std::memcmp(r.bytes.data(), kPng, sizeof kPng) == 0)
            return png_as_dib(r.bytes.data(), r.size, dib);
        return bmp_as_dib(r.bytes.data(), r.size, dib);
    }

    static bool read_other_owner(BitmapReader reader, void* context) {
        X11Connection x;
        if (!x.open()) return false;
        Display* d = x.display();
        Atoms a;
        a.intern(d);
        bool ok = false;
        if (XGetSelectionOwner(d, a.clipboard) != None) {
            const Window w = make_window(d);
            XSelectInput(d, w, PropertyChangeMask);
            Received png, bmp;
            HeapBuffer<uint8_t> dib;
            bool answered = false;
            ok = fetch(x, w, a, a.png, png, answered) && decode(png, dib);
            if (!ok && answered && !x.lost()) ok = fetch(x, w, a, a.bmp, bmp, answered) && decode(bmp, dib);
            if (ok) ok = reader(dib.data(), dib.size(), context);
            if (!x.lost()) XDestroyWindow(d, w);
        }
        return ok;
    }

    std::mutex mutex_;
    X11Connection x_;
    Window window_ = 0;
    Atoms atoms_{};
    std::size_t largest_ = 0;
    int wake_[2] = {-1, -1};
    std::thread server_;
    bool stop_ = false;
    bool owned_ = false;
    HeapBuffer<uint8_t> data_;
    Transfer transfers_[kTransfers];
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
