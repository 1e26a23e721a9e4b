// Undo and redo exports.
#include "core/engine.h"
#include "core/errors.h"
#include "velcore.h"

using namespace vel;

// Only the low byte of each flag is read, so 256 counts as no.
extern "C" VEL_API void VEL_SaveUndoBuffer(int32_t save_image, int32_t save_mask) {
    guarded("SaveUndoBuf Excpt",
            [&] { save_undo_buffer(engine(), (save_image & 0xFF) != 0, (save_mask & 0xFF) != 0); });
}

extern "C" VEL_API void VEL_Undo(void) {
    undo(engine());
}
extern "C" VEL_API void VEL_Redo(void) {
    redo(engine());
}

extern "C" VEL_API void VEL_SaveUndoBackBuffer(int32_t slot) {
    save_undo_back_buffer(engine(), slot);
}

extern "C" VEL_API void VEL_ClearUndo(void) {
    guarded("ClearUndo Excpt", [&] { clear_undo(engine()); });
}

extern "C" VEL_API int32_t VEL_SetUndoLevels(int32_t levels) {
    return guarded_value("ClearUndo Excpt", engine().history.levels,
                         [&] { return set_undo_levels(engine(), levels); });
}

extern "C" VEL_API void VEL_ReduceUndo(int32_t amount_kb) {
    reduce_undo(engine().history, amount_kb);
}

extern "C" VEL_API int32_t VEL_CanUndo(void) {
    // The position doubles as the index of the next record to undo, since the undone steps occupy
    // the records before it. Pausing is not considered here.
    const History& h = engine().history;
    return (h.position < h.levels && h.position >= 0 && !h.records[h.position].empty()) ? 1 : 0;
}

extern "C" VEL_API int32_t VEL_CanRedo(void) {
    return engine().history.position != 0 ? 1 : 0;
}
extern "C" VEL_API int32_t VEL_GetRedoCount(void) {
    return engine().history.position;
}

// Counts filled records over the whole array, so steps already undone and waiting for redo are
// included.
extern "C" VEL_API int32_t VEL_GetUndoCount(void) {
    int32_t n = 0;
    for (const auto& r : engine().history.records) n += r.empty() ? 0 : 1;
    return n;
}

// While paused, saving, undoing, redoing and back-buffer refreshes all return at once; clearing
// the history ends the pause.
extern "C" VEL_API void VEL_PauseUndo(void) {
    engine().history.paused = 1;
}
// The back buffer is not refreshed here; a host that changed pixels meanwhile can call
// VEL_SaveUndoBackBuffer after resuming.
extern "C" VEL_API void VEL_ResumeUndo(void) {
    engine().history.paused = 0;
}

extern "C" VEL_API void VEL_SetUndoMB(int32_t megabytes) {
    Engine& e = engine();
    if (megabytes != 0) {
        e.history.automatic = 0;
        // The limit is kept in KB, so 2 becomes 2048; the unsigned product wraps on huge values
        // instead of overflowing.
        e.history.limit_kb = static_cast<int32_t>(static_cast<uint32_t>(megabytes) * 1024u);
    } else {
        e.history.automatic = 1;
        recompute_undo_limit(e);
    }
}

extern "C" VEL_API int32_t VEL_GetTotalUndoMemory(void) {
    Engine& e = engine();
    // Brings an automatic limit up to date first; a fixed one passes through unchanged.
    recompute_undo_limit(e);
    return e.history.limit_kb / 1024;
}

extern "C" VEL_API int32_t VEL_GetCurrentUndoMemory(void) {
    // Cut to whole megabytes: 1535 KB reports 1.
    return engine().history.memory_kb / 1024;
}
