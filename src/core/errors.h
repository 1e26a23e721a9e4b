// The last-error text and the guard that every guarded export runs its body in.
#pragma once

#include <utility>

namespace vel {

// Copies at most 511 characters; the rest of the 511 places are NULs and the
// 512th byte stays 0.
void set_last_error(const char* text);
const char* last_error();

// Runs `body`; any failure inside it (allocation failure included) is caught,
// `message` becomes the last error, and control returns normally with whatever
// state the body reached. Nothing crosses the exported interface.
template <class F>
void guarded(const char* message, F&& body) noexcept {
    try {
        std::forward<F>(body)();
    } catch (...) {
        set_last_error(message);
    }
}

// The same for a body with a result; `on_failure` is returned after a failure.
template <class R, class F>
R guarded_value(const char* message, R on_failure, F&& body) noexcept {
    try {
        return std::forward<F>(body)();
    } catch (...) {
        set_last_error(message);
        return on_failure;
    }
}

// For exports that record nothing: a failure is swallowed silently.
template <class F>
void quietly(F&& body) noexcept {
    try {
        std::forward<F>(body)();
    } catch (...) {
    }
}

}  // namespace vel
