// The Win32 backend on its own (the DLL's load-time window is checked through
// the real library by the scenario host's platform checks).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/os/directories.h"
#include "platform/os/memory.h"
#include "platform/win32/hidden_window.h"

namespace vel::platform {
namespace {

TEST(Win32Backend, SystemDirectoryIsTheWindowsDirectoryWhenItFits) {
    char expected[MAX_PATH];
    const UINT n = GetWindowsDirectoryA(expected, MAX_PATH);
    ASSERT_GT(n, 0u);
    char got[MAX_PATH];
    ASSERT_TRUE(system_directory(got, sizeof got));
    EXPECT_STREQ(got, expected);
    // Room for the path but not its NUL is too small; one more is enough.
    std::memset(got, 0, sizeof got);
    EXPECT_FALSE(system_directory(got, n));
    EXPECT_TRUE(system_directory(got, n + 1));
    EXPECT_STREQ(got, expected);
    EXPECT_FALSE(system_directory(nullptr, MAX_PATH));
}

TEST(Win32Backend, HeapIsTheProcessHeap) {
    void* block = system_alloc(0);  // still a real block
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, block));
    system_free(block);
    system_free(nullptr);
}

TEST(Win32Backend, MemoryStatusIsConsistent) {
    MemoryStatus m;
    ASSERT_TRUE(query_memory_status(m));
    EXPECT_GT(m.total_physical, 0u);
    EXPECT_LE(m.avail_physical, m.total_physical);
    EXPECT_LE(m.avail_page, m.total_page);
    EXPECT_LE(m.avail_virtual, m.total_virtual);
}

TEST(Win32Backend, ClosingTheHiddenWindowDestroysItAndEndsTheMessageLoop) {
    HWND window = win32::create_hidden_window(GetModuleHandleA(nullptr));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(FindWindowA(win32::kHiddenWindowClass, nullptr), window);
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(win32::hidden_window(), nullptr);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
}

}  // namespace
}  // namespace vel::platform
