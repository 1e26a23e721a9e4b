// Worker threads for work the engine splits into independent parts.
#pragma once

#include <cstdint>

namespace vel::platform {

using ThreadTask = void (*)(void* context, int32_t index);

// Runs task(context, k) for k = 0 .. count - 1 at the same time, part 0 on
// the calling thread and each other part on a thread of its own, and returns
// when all have finished. A part whose thread cannot be started runs on the
// calling thread afterwards, so every part runs exactly once whatever the
// system allows.
void run_in_parallel(int32_t count, ThreadTask task, void* context);

}  // namespace vel::platform
