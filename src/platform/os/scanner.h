// Image acquisition from a scanner.
#pragma once

#include "platform/os/bitmap_transfer.h"

namespace vel::platform {

// Whether a scanner service with a source can be used.
bool scanner_available();

// Lets the user choose the source; true on success. Never shows anything when
// no scanner service is available.
bool scanner_select_source();

// Scans one image and passes it to `read`; returns its result, or false when
// nothing was scanned.
bool scanner_acquire(BitmapReader read, void* context);

}  // namespace vel::platform
