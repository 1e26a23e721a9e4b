/*
 * Sets the engine's undo limits to 200 levels and 512 MB.
 */
#include "history.h"

#include "velcore.h"

namespace paint {

void configure_history() {
    VEL_SetUndoLevels(200);
    VEL_SetUndoMB(512);
}

}  // namespace paint
