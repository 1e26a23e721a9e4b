// What the engine shows and asks of the person at the machine: a running
// script's message box, Escape key and debugger lines, and the compression of
// a video being recorded. A host with its own user interface (or a test)
// installs hooks that take these over on every target; without hooks the
// operating system's services answer: on Windows a real modal box, the
// asynchronous key state, the debugger and the compression options dialog; on
// POSIX the box goes to standard error, Escape is never pressed, debugger
// lines go to standard error only when the host asks for them, and videos are
// recorded uncompressed without asking.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::platform {

struct DialogHooks {
    void (*message_box)(void* user, const char* text, const char* caption) = nullptr;
    bool (*escape_pressed)(void* user) = nullptr;  // pressed since the previous query
    void (*debug_output)(void* user, const char* text) = nullptr;
    // Asked once per video, with its first frame: the four-character code of
    // the compressor to record with (kVideoFullFrames for uncompressed
    // frames), or 0 to cancel. A cancelled question or a compressor that is
    // not there fails the recorder: the recording keeps no frames.
    uint32_t (*video_compression)(void* user) = nullptr;
    void* user = nullptr;
};

// 'DIB ': full frames, uncompressed.
inline constexpr uint32_t kVideoFullFrames = 0x20424944;
// 'MJPG': each frame a JPEG picture (on POSIX the one compressor there is; on
// Windows where a Motion-JPEG compressor is installed).
inline constexpr uint32_t kVideoMotionJpeg = 0x47504A4D;

// Replaces the installed hooks (a default-made DialogHooks removes them all).
void set_dialog_hooks(const DialogHooks& hooks);

// On POSIX, whether debugger lines go to standard error (off at load). Windows
// always hands them to the debugger, which costs nothing when none listens.
void set_debug_output_to_standard_error(bool on);
bool debug_output_to_standard_error();

// The longest text a message box shows; longer texts are cut (never inside a
// UTF-8 sequence).
inline constexpr std::size_t kMessageBoxTextLimit = 2047;

// How many of the first `length` bytes of `text` to keep so that at most
// `limit` remain and no UTF-8 sequence is split.
std::size_t cut_length(const char* text, std::size_t length, std::size_t limit);

// A modal box with an OK button and no owner window.
void message_box(const char* text, const char* caption);
// 1 when Escape was pressed since the previous query.
bool escape_pressed();
void debugger_output(const char* text);
// True when a hook answers the video compression question, with its answer
// in `handler`; false when the system's own dialog is to ask.
bool hooked_video_compression(uint32_t& handler);

}  // namespace vel::platform
