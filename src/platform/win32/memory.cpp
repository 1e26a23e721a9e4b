// Win32 memory: the process heap and the global memory status.
#include <windows.h>

#include "platform/os/memory.h"

namespace vel::platform {

bool query_memory_status(MemoryStatus& out) {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return false;
    out.total_physical = status.ullTotalPhys;
    out.avail_physical = status.ullAvailPhys;
    out.total_page = status.ullTotalPageFile;
    out.avail_page = status.ullAvailPageFile;
    out.total_virtual = status.ullTotalVirtual;
    out.avail_virtual = status.ullAvailVirtual;
    return true;
}

// The process heap: blocks the host allocates there (or hands to VEL_Free)
// and blocks the engine makes are interchangeable.
void* system_alloc(std::size_t bytes) {
    return HeapAlloc(GetProcessHeap(), 0, bytes ? bytes : 1);
}
void system_free(void* block) {
    if (block) HeapFree(GetProcessHeap(), 0, block);
}

}  // namespace vel::platform
