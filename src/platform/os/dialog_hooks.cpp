// The hooks in front of the operating system's message box, key state,
// debugger output and video compression dialog.
#include "platform/os/dialog_hooks.h"

#include <cstring>

#include "platform/os/dialogs.h"

namespace vel::platform {
namespace {

DialogHooks g_hooks;
bool g_debug_to_stderr = false;

// The text cut to the limit, at a character boundary.
const char* cut_text(const char* text, char (&buffer)[kMessageBoxTextLimit + 1]) {
    if (!text) return "";
    const std::size_t length = std::strlen(text);
    const std::size_t n = cut_length(text, length, kMessageBoxTextLimit);
    if (n == length) return text;
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return buffer;
}

}  // namespace

std::size_t cut_length(const char* text, std::size_t length, std::size_t limit) {
    if (length <= limit) return length;
    std::size_t n = limit;
    // Step back over continuation bytes: text[n] is the first byte dropped.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

void set_dialog_hooks(const DialogHooks& hooks) {
    g_hooks = hooks;
}

void set_debug_output_to_standard_error(bool on) {
    g_debug_to_stderr = on;
}
bool debug_output_to_standard_error() {
    return g_debug_to_stderr;
}

void message_box(const char* text, const char* caption) {
    static char text_buffer[kMessageBoxTextLimit + 1];
    static char caption_buffer[kMessageBoxTextLimit + 1];
    const char* t = cut_text(text, text_buffer);
    const char* c = cut_text(caption, caption_buffer);
    if (g_hooks.message_box)
        g_hooks.message_box(g_hooks.user, t, c);
    else
        show_message_box(t, c);
}

bool escape_pressed() {
    if (g_hooks.escape_pressed) return g_hooks.escape_pressed(g_hooks.user);
    return escape_pressed_since_last_query();
}

void debugger_output(const char* text) {
    if (!text) text = "";
    if (g_hooks.debug_output)
        g_hooks.debug_output(g_hooks.user, text);
    else
        debug_output(text);
}

bool hooked_video_compression(uint32_t& handler) {
    if (!g_hooks.video_compression) return false;
    handler = g_hooks.video_compression(g_hooks.user);
    return true;
}

}  // namespace vel::platform
