// The engine's own X11 connections. Xlib's default answer to a protocol error
// or to a lost server is to end the process; on these connections a protocol
// error is dropped (the engine checks what its requests gave) and a lost
// server only marks the connection lost, so a client that vanishes in the
// middle of a transfer, or a server that goes away, never takes the host
// down. The host's own connections keep the handlers it chose.
#pragma once

#include <X11/Xlib.h>

#include <atomic>

namespace vel::platform {

class X11Connection {
  public:
    X11Connection() = default;
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;
    ~X11Connection() { close(); }

    // Connects to the display the environment names; false when none answers.
    bool open();
    void close();

    Display* display() const { return display_; }
    // True once the server has gone: every later request on the connection
    // fails at once, and only close() is left to do.
    bool lost() const { return lost_.load(); }

  private:
    static void on_lost(Display*, void* self);

    Display* display_ = nullptr;
    std::atomic<bool> lost_{false};
};

}  // namespace vel::platform
