// The system's heap and memory figures.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::platform {

// Memory status in bytes. "page" is the page file (swap plus physical memory
// on POSIX, as the commit limit is on Windows); "virtual" is the address space
// the process may still use.
struct MemoryStatus {
    uint64_t total_physical = 0;
    uint64_t avail_physical = 0;
    uint64_t total_page = 0;
    uint64_t avail_page = 0;
    uint64_t total_virtual = 0;
    uint64_t avail_virtual = 0;
};

// Fills `out`; false (and `out` untouched) when the system could not say.
bool query_memory_status(MemoryStatus& out);

// The system's heap. Blocks are not cleared. Only platform/heap.cpp calls
// these: everything else allocates through vel::heap_alloc, which a test can fail.
void* system_alloc(std::size_t bytes);
void system_free(void* block);

}  // namespace vel::platform
