// Document life cycle, errors and host utilities.
#include <cstring>

#include "core/engine.h"
#include "core/errors.h"
#include "platform/heap.h"
#include "platform/os/files.h"
#include "platform/os/memory.h"
#include "platform/os/system_colors.h"
#include "velcore.h"

using namespace vel;

namespace {

// Gives the host its C entry points to the one engine object and to a few platform services.
// Creating, resizing and deleting the document run inside guarded, each under its own error label,
// while the other calls go straight to the engine's core state, the heap or the platform layer.
// The display flag joins two sides: the handler installed at load raises it, and the host's query
// clears it.
int32_t megabytes(uint64_t bytes) {
    // Rounds down to whole units of 1048576 bytes: 1572864 bytes gives 1. Even a 128 TiB address
    // space is 134217728, well inside int32.
    return static_cast<int32_t>(static_cast<uint32_t>(bytes / 1048576));
}

// Shared by the six memory queries, which differ only in the field pick returns. A failed query
// gives 0, the same as a figure below one megabyte.
template <class Pick>
int32_t memory_figure(Pick pick) {
    platform::MemoryStatus m;
    if (!platform::query_memory_status(m)) return 0;
    return megabytes(pick(m));
}

}  // namespace

extern "C" VEL_API void VEL_CreateImage(void* owner, int32_t width, int32_t height, int32_t max_brush_size,
                                        int32_t reserved) {
    guarded("CreateImage Excpt",
            [&] { create_image(engine(), owner, width, height, max_brush_size, reserved); });
}

extern "C" VEL_API void VEL_NewSize(void* owner, int32_t width, int32_t height, int32_t max_brush_size,
                                    int32_t reserved) {
    guarded("NewSize Excpt", [&] { new_size(engine(), owner, width, height, max_brush_size, reserved); });
}

extern "C" VEL_API void VEL_DeleteImage(void) {
    guarded("DeleteImage Excpt", [&] { delete_image(engine()); });
}

extern "C" VEL_API void VEL_SetLastError(const char* text) {
    set_last_error(text);
}
extern "C" VEL_API const char* VEL_GetLastError(void) {
    return last_error();
}

extern "C" VEL_API void* VEL_Alloc(int32_t byte_count) {
    // Tested before the cast, which would turn -1 into the largest size_t.
    if (byte_count < 0) return nullptr;
    return heap_alloc(static_cast<std::size_t>(byte_count));
}

extern "C" VEL_API void VEL_Free(void* block) {
    heap_free(block);
}

extern "C" VEL_API void VEL_Memcpy(void* dst, const void* src, int32_t byte_count) {
    // Null pointers and counts of 0 or less do nothing. The two blocks must not overlap, as memcpy
    // requires.
    if (!dst || !src || byte_count <= 0) return;
    std::memcpy(dst, src, static_cast<std::size_t>(byte_count));
}

// A host that passes a variable by reference gets its address back as the result.
extern "C" VEL_API void* BankAdrs(void* ptr) {
    return ptr;
}

extern "C" VEL_API int32_t VEL_IsDisplayChanged(void) {
    // Taken by reference so that the reset reaches the engine. Reading clears the flag, so several
    // changes between two calls are reported once.
    uint8_t& flag = engine().core.display_changed;
    if (!flag) return 0;
    flag = 0;
    return 1;
}

extern "C" VEL_API void VEL_SetStartDir(const char* path) {
    if (!path) return;
    const std::size_t n = std::strlen(path);
    // Copies the terminator too, so the longest accepted path is 1023 bytes. A longer one leaves
    // the previous directory in place.
    if (n < kStartDirCapacity) std::memcpy(engine().core.start_dir, path, n + 1);
}

extern "C" VEL_API void VEL_SetRandomSeed(uint32_t seed) {
    CoreState& c = engine().core;
    // Keeps the same 32 bits as a signed number: 4294967295 is stored as -1, while the generator
    // is seeded with the unsigned value.
    c.random_seed = static_cast<int32_t>(seed);
    c.rng.seed(seed);
}

extern "C" VEL_API void VEL_SetThreadCount(int32_t count) {
    // A count out of range falls back to 1 and is not clamped: 64 is kept, but 65 gives 1.
    engine().core.thread_count = count >= 1 && count <= kMaxThreads ? count : 1;
}

extern "C" VEL_API int32_t VEL_GetWindowBackgroundColor(void) {
    return static_cast<int32_t>(platform::button_face_color());
}
extern "C" VEL_API int32_t VEL_GetWindowTextColor(void) {
    return static_cast<int32_t>(platform::button_text_color());
}

extern "C" VEL_API int32_t VEL_GetTotalPhyMemory(void) {
    return memory_figure([](const platform::MemoryStatus& m) { return m.total_physical; });
}
extern "C" VEL_API int32_t VEL_GetAvailPhyMemory(void) {
    return memory_figure([](const platform::MemoryStatus& m) { return m.avail_physical; });
}
extern "C" VEL_API int32_t VEL_GetTotalPgMemory(void) {
    return memory_figure([](const platform::MemoryStatus& m) { return m.total_page; });
}
extern "C" VEL_API int32_t VEL_GetAvailPgMemory(void) {
    return memory_figure([](const platform::MemoryStatus& m) { return m.avail_page; });
}
extern "C" VEL_API int32_t VEL_GetTotalVirMemory(void) {
    return memory_figure([](const platform::MemoryStatus& m) { return m.total_virtual; });
}
extern "C" VEL_API int32_t VEL_GetAvailVirMemory(void) {
    return memory_figure([](const platform::MemoryStatus& m) { return m.avail_virtual; });
}

extern "C" VEL_API int32_t VEL_RenameFile(const char* old_path, const char* new_path) {
    return platform::rename_file(old_path, new_path) ? 1 : 0;
}
