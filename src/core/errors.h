// The last-error text and the guard that every guarded export runs its body in.
#pragma once

#include <cstdint>
#include <utility>

namespace vel {

// Copies at most 511 characters; the rest of the 511 places are NULs and the
// 512th byte stays 0.
void set_last_error(const char* text);
const char* last_error();

// The heap refusals met from its start that nobody has answered yet. A scope
// answers them by recording a message (the guard) or by getting the memory
// after all (a retry that succeeded); answered refusals are no longer open to
// any enclosing scope, so a failure is reported once, by the innermost guard.
class RefusalScope {
  public:
    RefusalScope() noexcept;
    bool open() const noexcept;
    void answer() noexcept;

  private:
    uint64_t refused_at_start_;
    uint64_t answered_at_start_;
};

// Runs `body`; any failure inside it is caught, `message` becomes the last
// error, and control returns normally with whatever state the body reached.
// Running out of memory is such a failure even where the body carried on
// without the block: a refused allocation that no inner guard or retry
// answered records the message too. Nothing crosses the exported interface.
template <class F>
void guarded(const char* message, F&& body) noexcept {
    RefusalScope refusals;
    try {
        std::forward<F>(body)();
    } catch (...) {
        set_last_error(message);
        refusals.answer();
        return;
    }
    if (refusals.open()) {
        set_last_error(message);
        refusals.answer();
    }
}

// The same for a body with a result; `on_failure` is returned after a
// failure that stopped the body, and the body's own result after a refusal
// it carried on from.
template <class R, class F>
R guarded_value(const char* message, R on_failure, F&& body) noexcept {
    R result = on_failure;
    guarded(message, [&] { result = std::forward<F>(body)(); });
    return result;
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
