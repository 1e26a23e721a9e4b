// The hooks in front of the message box, the Escape key and debugger output,
// and the POSIX answers without them.
#include <gtest/gtest.h>

#include <string>

#include "platform/os/dialog_hooks.h"

namespace vel::platform {
namespace {

TEST(DialogHooks, CutLengthKeepsCharactersWhole) {
    // The literal is split because a hex escape takes every hex digit that follows, so the c and d
    // would be read as part of it.
    const char text[] =
        "ab\xC3\xA9"
        "cd\xE2\x82\xAC";  // a b é c d €
    // Bytes 6 to 8 hold the last character, so limits 7 and 8 both fall back to 6; limit 3 lands
    // inside é and gives 2.
    const struct {
        std::size_t limit, keep;
    } cases[] = {{100, 9}, {9, 9}, {8, 6}, {7, 6}, {6, 6}, {5, 5}, {4, 4}, {3, 2}, {2, 2}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(cut_length(text, 9, c.limit), c.keep) << "limit " << c.limit;
}

#ifndef _WIN32
TEST(DialogHooks, WithoutHooksPosixWritesBoxesAndAskedForDebuggerLinesToStandardError) {
    set_dialog_hooks({});
    testing::internal::CaptureStderr();
    message_box("text", "Caption");
    debugger_output("quiet");
    set_debug_output_to_standard_error(true);
    debugger_output("heard");
    // The switch is process-wide state, so it is turned off again for later tests.
    set_debug_output_to_standard_error(false);
    EXPECT_FALSE(escape_pressed());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Caption: text\nheard\n");
}
#endif

TEST(DialogHooks, HooksTakeOverAndLongTextsArriveCut) {
    // Static, so the captureless lambdas below can write to it.
    static std::string got;
    DialogHooks hooks;
    hooks.message_box = [](void*, const char* t, const char* c) { got = std::string(c) + "|" + t; };
    hooks.escape_pressed = [](void*) { return true; };
    hooks.debug_output = [](void*, const char* t) { got = t; };
    set_dialog_hooks(hooks);
    message_box(std::string(5000, 'x').c_str(), nullptr);
    EXPECT_EQ(got, "|" + std::string(kMessageBoxTextLimit, 'x'));
    EXPECT_TRUE(escape_pressed());
    debugger_output(nullptr);
    EXPECT_EQ(got, "");
    // Hooks outlive the test unless they are cleared.
    set_dialog_hooks({});
}

}  // namespace
}  // namespace vel::platform
