// Win32 clipboard: the device-independent bitmap format.
#include <windows.h>

#include <cstring>

#include "platform/os/clipboard.h"

namespace vel::platform {
namespace {

// Another program may hold the clipboard for a moment (a clipboard manager
// copying what was just put there): a few short retries, then give up.
bool open_clipboard() {
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (OpenClipboard(nullptr)) return true;
        Sleep(5);
    }
    return false;
}

// Opens the clipboard with no owner window and closes it on the way out,
// whatever happens in between.
struct OpenClipboardScope {
    bool open = open_clipboard();
    ~OpenClipboardScope() {
        if (open) CloseClipboard();
    }
};

struct LockScope {
    HGLOBAL handle;
    void* data = GlobalLock(handle);
    ~LockScope() {
        if (data) GlobalUnlock(handle);
    }
};

}  // namespace

bool clipboard_write_bitmap(std::size_t size, BitmapWriter write, void* context) {
    if (!write || size == 0) return false;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block) return false;
    bool filled = false;
    {
        LockScope lock{block};
        filled = lock.data && write(static_cast<uint8_t*>(lock.data), size, context);
    }
    bool handed_over = false;
    if (filled) {
        OpenClipboardScope clip;
        handed_over = clip.open && EmptyClipboard() && SetClipboardData(CF_DIB, block) != nullptr;
    }
    // After a hand-over the block belongs to the clipboard.
    if (!handed_over) GlobalFree(block);
    return handed_over;
}

bool clipboard_read_bitmap(BitmapReader read, void* context) {
    if (!read) return false;
    OpenClipboardScope clip;
    if (!clip.open) return false;
    HANDLE bitmap = GetClipboardData(CF_DIB);
    if (!bitmap) return false;
    LockScope lock{static_cast<HGLOBAL>(bitmap)};
    if (!lock.data) return false;
    return read(static_cast<const uint8_t*>(lock.data), GlobalSize(static_cast<HGLOBAL>(bitmap)), context);
}

void clipboard_empty() {
    OpenClipboardScope clip;
    if (clip.open) EmptyClipboard();
}

}  // namespace vel::platform
