// The undo history the window keeps, the same on every machine.
#pragma once

namespace paint {

// A deep history within a fixed budget rather than one derived from the
// machine's free memory. Clears the history.
void configure_history();

}  // namespace paint
