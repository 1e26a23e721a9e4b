#include "platform/heap.h"

#include <atomic>

#include "platform/os/memory.h"

namespace vel {
namespace {
int64_t g_fail_after = -1;  // allocations left before an injected failure; -1: none
int64_t g_fail_count = 0;   // failures still to inject once due
// Requests refused since load; atomic, as filters that split their rows over
// threads may ask for blocks on several at once.
std::atomic<uint64_t> g_refused{0};
}  // namespace

void inject_allocation_failure(int64_t after, int64_t count) {
    g_fail_after = after;
    g_fail_count = count;
}

void allocation_failures_off() {
    g_fail_after = -1;
    g_fail_count = 0;
}

void* heap_alloc(std::size_t bytes) {
    if (g_fail_after >= 0) {
        if (g_fail_after > 0) {
            --g_fail_after;
        } else if (g_fail_count > 0) {
            if (--g_fail_count == 0) g_fail_after = -1;
            g_refused.fetch_add(1, std::memory_order_relaxed);
            return nullptr;
        }
    }
    void* block = bytes <= (SIZE_MAX >> 1) ? platform::system_alloc(bytes) : nullptr;
    if (!block) g_refused.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void* heap_alloc_array(std::size_t count, std::size_t size) {
    return heap_alloc(size != 0 && count > SIZE_MAX / size ? SIZE_MAX : count * size);
}

uint64_t refused_allocations() {
    return g_refused.load(std::memory_order_relaxed);
}

void heap_free(void* block) {
    if (block) platform::system_free(block);
}

}  // namespace vel
