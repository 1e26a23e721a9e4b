// Win32 worker threads.
#include "platform/os/threads.h"

#include <windows.h>

namespace vel::platform {
namespace {

// Runs a task once per index, index 0 on the calling thread and the others on threads of their
// own, and returns when all are done; count is capped at 64.
constexpr int32_t kMaxParts = 64;

struct Part {
    ThreadTask task;
    void* context;
    int32_t index;
};

DWORD WINAPI run_part(LPVOID p) {
    const Part* part = static_cast<const Part*>(p);
    part->task(part->context, part->index);
    return 0;
}

}  // namespace

void run_in_parallel(int32_t count, ThreadTask task, void* context) {
    if (count > kMaxParts) count = kMaxParts;
    // The threads read these stack records, which stay valid because the function waits for each
    // thread before returning.
    Part parts[kMaxParts];
    HANDLE threads[kMaxParts] = {};
    for (int32_t k = 1; k < count; ++k) {
        parts[k] = {task, context, k};
        threads[k] = CreateThread(nullptr, 0, run_part, &parts[k], 0, nullptr);
    }
    if (count > 0) task(context, 0);
    for (int32_t k = 1; k < count; ++k) {
        if (threads[k]) {
            WaitForSingleObject(threads[k], INFINITE);
            CloseHandle(threads[k]);
        } else {
            // Where no thread could be created, its index runs here instead.
            task(context, k);
        }
    }
}

}  // namespace vel::platform
