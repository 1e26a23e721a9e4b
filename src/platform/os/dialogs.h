// What scripts show and ask of the user: a message box, the Escape key, the
// debugger's output line.
#pragma once

namespace vel::platform {

// A modal message box with an OK button and no owner window (it blocks until
// closed); whether Escape was pressed since the previous query; a line for the
// system's debugger output. POSIX has no desktop to show a box on or a key to
// poll, so there the box and the debugger line go to standard error and
// Escape is never pressed.
void show_message_box(const char* text, const char* caption);
bool escape_pressed_since_last_query();
void debug_output(const char* text);

}  // namespace vel::platform
