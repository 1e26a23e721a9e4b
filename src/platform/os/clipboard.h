// The system clipboard, which carries one bitmap. On Windows it is the
// clipboard's device-independent bitmap. On POSIX it is the X11 CLIPBOARD
// selection when a display can be opened: the engine offers the bitmap as
// image/png and image/bmp and serves requests from a thread of its own while
// it owns the selection, and reads either type from another owner, large
// contents in pieces both ways. Without a display, or once its server has
// gone, the clipboard lives in the process, shared by the engine's calls
// only.
#pragma once

#include <cstddef>

#include "platform/os/bitmap_transfer.h"

namespace vel::platform {

// Makes a zeroed block of `size` bytes, lets `write` fill it and puts it on the
// clipboard, replacing what was there. False when the block could not be made,
// `write` refused, or the clipboard could not be taken; the block is then
// released.
bool clipboard_write_bitmap(std::size_t size, BitmapWriter write, void* context);

// Passes the clipboard's bitmap to `read` and returns its result; false when
// the clipboard holds no bitmap or cannot be opened.
bool clipboard_read_bitmap(BitmapReader read, void* context);

// Empties the clipboard.
void clipboard_empty();

}  // namespace vel::platform
