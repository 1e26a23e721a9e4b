// POSIX worker threads.
#include "platform/os/threads.h"

#include <pthread.h>

namespace vel::platform {
namespace {

// Runs a task for up to 64 indices, index 0 on the calling thread and the others on a pthread
// each, and returns once all have finished. The caller itself runs an index whose thread could not
// start.
constexpr int32_t kMaxParts = 64;

struct Part {
    ThreadTask task;
    void* context;
    int32_t index;
};

void* run_part(void* p) {
    const Part* part = static_cast<const Part*>(p);
    part->task(part->context, part->index);
    return nullptr;
}

}  // namespace

void run_in_parallel(int32_t count, ThreadTask task, void* context) {
    if (count > kMaxParts) count = kMaxParts;
    Part parts[kMaxParts];
    pthread_t threads[kMaxParts];
    bool started[kMaxParts] = {};
    for (int32_t k = 1; k < count; ++k) {
        parts[k] = {task, context, k};
        started[k] = pthread_create(&threads[k], nullptr, run_part, &parts[k]) == 0;
    }
    if (count > 0) task(context, 0);
    // The threads read parts from this stack frame, so each must be joined before returning.
    for (int32_t k = 1; k < count; ++k) {
        if (started[k])
            pthread_join(threads[k], nullptr);
        else
            task(context, k);
    }
}

}  // namespace vel::platform
