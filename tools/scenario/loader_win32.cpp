#include <windows.h>
// After windows.h, whose types it uses.
#include <vfw.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "api.h"
#include "loader.h"

void* open_library(const char* path, const char** error) {
    HMODULE library = LoadLibraryA(path);
    if (!library) *error = "LoadLibraryA failed";
    return reinterpret_cast<void*>(library);
}

void* find_export(void* library, const char* name) {
    // Through the generic function pointer type, which converts to an object
    // pointer and back without loss on this platform.
    return reinterpret_cast<void*>(
        reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(library), name)));
}

namespace {

int g_failures = 0;

void expect(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++g_failures;
}

// Delivers what was posted to this thread's windows, as the host's message
// loop does.
void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

BOOL CALLBACK match_hidden_window(HWND window, LPARAM out) {
    char name[64];
    if (GetClassNameA(window, name, sizeof name) && std::strcmp(name, "Quillmark DLL window") == 0) {
        *reinterpret_cast<HWND*>(out) = window;
        return FALSE;
    }
    return TRUE;
}

// The engine's window among this thread's top-level windows (other processes
// that loaded the library have one each on the same desktop).
HWND find_hidden_window() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), match_hidden_window, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool is_dialog(HWND window) {
    char name[16];
    return window && GetClassNameA(window, name, sizeof name) && std::strcmp(name, "#32770") == 0;
}

// The system's modal dialogs, answered as a person would: the button
// `g_button` is pressed in each one once its modal loop runs. Dialogs that
// another dialog opens (Wine's options dialog opens the compressor choice
// over itself) are answered but not counted; the owner of the others is noted.
HHOOK g_dialog_hook = nullptr;
int g_dialogs = 0;
HWND g_dialog_owner = nullptr;
int g_button = IDOK;

LRESULT CALLBACK answer_dialogs(int code, WPARAM wparam, LPARAM lparam) {
    HWND window = reinterpret_cast<HWND>(wparam);
    if (code == HCBT_CREATEWND && is_dialog(window) &&
        !(reinterpret_cast<CBT_CREATEWNDA*>(lparam)->lpcs->style & WS_CHILD)) {
        HWND owner = GetWindow(window, GW_OWNER);
        if (!is_dialog(owner)) {
            ++g_dialogs;
            g_dialog_owner = owner;
        }
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(g_button, BN_CLICKED), 0);
    }
    return CallNextHookEx(g_dialog_hook, code, wparam, lparam);
}

// A file of this process in the temporary folder.
std::string temporary_file(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "velcore-" + std::to_string(GetCurrentProcessId()) + "-" + name;
}

// An 8 x 4 24-bit bitmap file whose pixel (x, y) is (shade, 30 x, 60 y);
// its pixel bits, bottom row first, go to `bits`.
std::string bitmap_file(const char* name, int shade, std::vector<unsigned char>& bits) {
    const std::string path = temporary_file(name);
    const int w = 8, h = 4, stride = 24;
    bits.assign(stride * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &bits[(h - 1 - y) * stride + x * 3];
            p[0] = static_cast<unsigned char>(60 * y);  // blue, green, red
            p[1] = static_cast<unsigned char>(30 * x);
            p[2] = static_cast<unsigned char>(shade);
        }
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = w;
    info.biHeight = h;
    info.biPlanes = 1;
    info.biBitCount = 24;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(bits.size());
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(&file, sizeof file, 1, f);
        std::fwrite(&info, sizeof info, 1, f);
        std::fwrite(bits.data(), 1, bits.size(), f);
        std::fclose(f);
    }
    return path;
}

// Video recording through the library with the system's own compression
// dialog, owned by the document's owner window; the file is read back by the
// system's AVI reader.
void check_video(const Api& api) {
    HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    api.VEL_CreateImage(owner, 16, 16, 16, 0);
    g_dialog_hook = SetWindowsHookExA(WH_CBT, answer_dialogs, nullptr, GetCurrentThreadId());
    std::vector<unsigned char> bits0, bits1;
    const std::string f0 = bitmap_file("frame0.bmp", 10, bits0);
    const std::string f1 = bitmap_file("frame1.bmp", 200, bits1);
    const std::string avi = temporary_file("recording.avi");

    expect(api.VEL_WriteAVI(f0.c_str()) == 0, "no frame is written before a recorder is made");
    g_button = IDOK;
    expect(api.VEL_CreateAVI(avi.c_str(), 40) != 0, "a recorder is made");
    expect(api.VEL_WriteAVI(f0.c_str()) == 1 && api.VEL_WriteAVI(f1.c_str()) == 1, "two frames are recorded");
    expect(g_dialogs == 1, "the compression dialog is shown once");
    expect(g_dialog_owner == owner, "... owned by the document's owner window");
    api.VEL_CloseAVI();

    AVIFileInit();
    PAVISTREAM stream = nullptr;
    if (AVIStreamOpenFromFileA(&stream, avi.c_str(), streamtypeVIDEO, 0, OF_READ, nullptr) == 0) {
        AVISTREAMINFOA info{};
        AVIStreamInfoA(stream, &info, sizeof info);
        expect(AVIStreamLength(stream) == 2, "the system reads two frames back");
        expect(info.dwScale == 40 && info.dwRate == 1000, "... at 1000 / 40 frames per second");
        std::vector<unsigned char> read(bits1.size() + 64);
        LONG bytes = 0;
        const bool ok =
            AVIStreamRead(stream, 1, 1, read.data(), static_cast<LONG>(read.size()), &bytes, nullptr) == 0;
        expect(ok && bytes == static_cast<LONG>(bits1.size()) &&
                   std::memcmp(read.data(), bits1.data(), bits1.size()) == 0,
               "... the second with the bitmap's pixels");
        AVIStreamRelease(stream);
    } else {
        expect(false, "the system reads the recording back");
    }
    AVIFileExit();

    g_button = IDCANCEL;
    g_dialogs = 0;
    expect(api.VEL_CreateAVI(avi.c_str(), 40) != 0, "a second recorder is made");
    expect(api.VEL_WriteAVI(f0.c_str()) == 1 && api.VEL_WriteAVI(f1.c_str()) == 1,
           "frames after a cancelled dialog are loaded and released");
    expect(g_dialogs == 1, "a cancelled dialog is not shown again");
    api.VEL_CloseAVI();
    AVIFileInit();
    stream = nullptr;
    const bool opened =
        AVIStreamOpenFromFileA(&stream, avi.c_str(), streamtypeVIDEO, 0, OF_READ, nullptr) == 0;
    expect(!opened || AVIStreamLength(stream) == 0, "the file holds no frames");
    if (opened) AVIStreamRelease(stream);
    AVIFileExit();

    UnhookWindowsHookEx(g_dialog_hook);
    api.VEL_DeleteImage();
    DestroyWindow(owner);
    DeleteFileA(f0.c_str());
    DeleteFileA(f1.c_str());
    DeleteFileA(avi.c_str());
}

}  // namespace

int check_platform(const Api& api) {
    g_failures = 0;
    HWND window = find_hidden_window();
    expect(window != nullptr, "the loading thread has the hidden window after load");
    if (window) {
        expect(!IsWindowVisible(window), "the hidden window is not shown");
        expect(GetClassLongA(window, GCL_STYLE) == (CS_HREDRAW | CS_VREDRAW),
               "its class redraws on resizing");
        pump();
        expect(api.VEL_IsDisplayChanged() == 0, "no display change before one is posted");
        PostMessageA(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
        pump();
        expect(api.VEL_IsDisplayChanged() == 1, "a display change is reported once");
        expect(api.VEL_IsDisplayChanged() == 0, "... and then no more");
        PostMessageA(window, WM_POWERBROADCAST, 0x12, 0);  // automatic resume
        pump();
        expect(api.VEL_IsDisplayChanged() == 1, "a resume counts as a display change");
        expect(api.VEL_IsDisplayChanged() == 0, "... once");
        PostMessageA(window, WM_POWERBROADCAST, 0x4, 0);  // suspend
        pump();
        expect(api.VEL_IsDisplayChanged() == 0, "other power events do not");
    }

    expect(static_cast<DWORD>(api.VEL_GetWindowBackgroundColor()) == GetSysColor(COLOR_BTNFACE),
           "background colour is the button face colour");
    expect(static_cast<DWORD>(api.VEL_GetWindowTextColor()) == GetSysColor(COLOR_BTNTEXT),
           "text colour is the button text colour");
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    GlobalMemoryStatusEx(&status);
    expect(api.VEL_GetTotalPhyMemory() == static_cast<int32_t>(status.ullTotalPhys / 1048576),
           "total physical memory in MB");

    // The engine's heap is the process heap: blocks cross the boundary both ways.
    void* block = api.VEL_Alloc(64);
    expect(block && HeapSize(GetProcessHeap(), 0, block) == 64, "VEL_Alloc takes from the process heap");
    if (block) expect(HeapFree(GetProcessHeap(), 0, block) != 0, "the host can release it");
    void* host_block = HeapAlloc(GetProcessHeap(), 0, 32);
    api.VEL_Free(host_block);
    expect(HeapValidate(GetProcessHeap(), 0, nullptr) != 0, "VEL_Free releases the host's block cleanly");
    check_video(api);
    return g_failures;
}
