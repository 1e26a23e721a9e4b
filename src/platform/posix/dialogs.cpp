// POSIX dialogs: no desktop to show a box on, so messages go to standard
// error and Escape is never pressed.
#include "platform/os/dialogs.h"

#include <cstdio>

namespace vel::platform {

void show_message_box(const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
}
bool escape_pressed_since_last_query() {
    return false;
}
void debug_output(const char* text) {
    std::fputs(text ? text : "", stderr);
}

}  // namespace vel::platform
