// POSIX dialogs: no desktop to show a box on, so messages go to standard
// error and Escape is never pressed; no debugger listens, so its lines go to
// standard error when the host asked for them.
#include "platform/os/dialogs.h"

#include "platform/os/dialog_hooks.h"

#include <cstdio>

namespace vel::platform {

void show_message_box(const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
}
bool escape_pressed_since_last_query() {
    return false;
}
void debug_output(const char* text) {
    if (!debug_output_to_standard_error()) return;
    std::fprintf(stderr, "%s\n", text ? text : "");
}

}  // namespace vel::platform
