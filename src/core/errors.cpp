/*
 * Holds the engine's one error message and tracks heap refusals by comparing two running totals,
 * refused and answered, with the values a scope copied when it was built.
 */
#include "core/errors.h"

#include "core/engine.h"
#include "platform/heap.h"

namespace vel {

void set_last_error(const char* text) {
    char* buffer = engine().core.last_error;
    std::size_t i = 0;
    if (text) {
        for (; i < kLastErrorCapacity - 1 && text[i] != '\0'; ++i) buffer[i] = text[i];
    }
    // A null text skips the copy and leaves i at 0, so this loop then blanks the whole message.
    for (; i < kLastErrorCapacity - 1; ++i) buffer[i] = '\0';
}

const char* last_error() { return engine().core.last_error; }

RefusalScope::RefusalScope() noexcept
    : refused_at_start_(refused_allocations()), answered_at_start_(engine().core.answered_refusals) {}

bool RefusalScope::open() const noexcept {
    const uint64_t refused = refused_allocations() - refused_at_start_;
    const uint64_t answered = engine().core.answered_refusals - answered_at_start_;
    return refused > answered;
}

void RefusalScope::answer() noexcept {
    const uint64_t refused = refused_allocations() - refused_at_start_;
    const uint64_t answered = engine().core.answered_refusals - answered_at_start_;
    // Adding just the difference makes a second call a no-op: 3 refused and 1 answered adds 2,
    // after which both counts are 3.
    if (refused > answered) engine().core.answered_refusals += refused - answered;
}

}  // namespace vel
