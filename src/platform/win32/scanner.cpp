// Win32 scanning: none yet.
#include "platform/os/scanner.h"

namespace vel::platform {

bool scanner_available() {
    return false;
}
bool scanner_select_source() {
    return false;
}
bool scanner_acquire(BitmapReader, void*) {
    return false;
}

}  // namespace vel::platform
