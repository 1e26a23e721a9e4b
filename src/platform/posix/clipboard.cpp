// POSIX clipboard: none yet.
#include "platform/os/clipboard.h"

namespace vel::platform {

bool clipboard_write_bitmap(std::size_t, BitmapWriter, void*) {
    return false;
}
bool clipboard_read_bitmap(BitmapReader, void*) {
    return false;
}

}  // namespace vel::platform
