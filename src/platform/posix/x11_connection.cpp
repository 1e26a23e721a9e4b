#include "platform/posix/x11_connection.h"

#include <fcntl.h>

#include <mutex>

namespace vel::platform {
namespace {

// The engine's open connections; a fixed few, so the error handler needs
// neither allocation nor a lock.
constexpr int kSlots = 8;
std::atomic<Display*> g_engine_displays[kSlots];
XErrorHandler g_previous_handler = nullptr;
XIOErrorHandler g_previous_io_handler = nullptr;
std::once_flag g_handlers_installed;

bool ours(Display* d) {
    for (auto& slot : g_engine_displays)
        if (slot.load() == d) return true;
    return false;
}

int on_error(Display* d, XErrorEvent* error) {
    if (ours(d)) return 0;
    return g_previous_handler ? g_previous_handler(d, error) : 0;
}

// Xlib's own handler for a lost server ends the process; on the engine's
// connections the connection's exit handler runs instead.
int on_io_error(Display* d) {
    if (ours(d)) return 0;
    return g_previous_io_handler ? g_previous_io_handler(d) : 0;
}

bool remember(Display* d) {
    for (auto& slot : g_engine_displays) {
        Display* empty = nullptr;
        if (slot.compare_exchange_strong(empty, d)) return true;
    }
    return false;
}

void forget(Display* d) {
    for (auto& slot : g_engine_displays) {
        Display* expected = d;
        if (slot.compare_exchange_strong(expected, nullptr)) return;
    }
}

}  // namespace

void X11Connection::on_lost(Display*, void* self) {
    static_cast<X11Connection*>(self)->lost_.store(true);
}

bool X11Connection::open() {
    close();
    std::call_once(g_handlers_installed, [] {
        g_previous_handler = XSetErrorHandler(on_error);
        g_previous_io_handler = XSetIOErrorHandler(on_io_error);
    });
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    if (!remember(d)) {
        XCloseDisplay(d);
        return false;
    }
    lost_.store(false);
    XSetIOErrorExitHandler(d, on_lost, this);
    // Programs the host starts do not inherit the connection.
    fcntl(ConnectionNumber(d), F_SETFD, FD_CLOEXEC);
    display_ = d;
    return true;
}

void X11Connection::close() {
    if (!display_) return;
    XCloseDisplay(display_);
    forget(display_);
    display_ = nullptr;
    lost_.store(false);
}

}  // namespace vel::platform
