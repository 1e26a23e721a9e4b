// POSIX memory: the C heap, and the figures from sysinfo and the process's
// address-space limit.
#include "platform/os/memory.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace vel::platform {
namespace {

// The address space a 32-bit host process gets; used when the process has no
// limit of its own, so the figures stay meaningful to hosts that expect them.
constexpr uint64_t kDefaultAddressSpace = 2ull * 1024 * 1024 * 1024;

// Virtual size of this process in bytes, from /proc; 0 when unknown.
uint64_t process_virtual_size() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long pages = 0;
    const int read = std::fscanf(f, "%lu", &pages);
    std::fclose(f);
    return read == 1 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

}  // namespace

bool query_memory_status(MemoryStatus& out) {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return false;
    const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    MemoryStatus s;
    s.total_physical = static_cast<uint64_t>(info.totalram) * unit;
    s.avail_physical = static_cast<uint64_t>(info.freeram + info.bufferram) * unit;
    s.total_page = s.total_physical + static_cast<uint64_t>(info.totalswap) * unit;
    s.avail_page = s.avail_physical + static_cast<uint64_t>(info.freeswap) * unit;
    struct rlimit limit {};
    uint64_t space = kDefaultAddressSpace;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) space = limit.rlim_cur;
    s.total_virtual = space;
    const uint64_t used = process_virtual_size();
    s.avail_virtual = used < space ? space - used : 0;
    out = s;
    return true;
}

void* system_alloc(std::size_t bytes) {
    return std::malloc(bytes ? bytes : 1);
}
void system_free(void* block) {
    std::free(block);
}

}  // namespace vel::platform
