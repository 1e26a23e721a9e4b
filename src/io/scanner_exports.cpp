// Scanning one image into the import buffer.
#include "core/engine.h"
#include "core/errors.h"
#include "io/import_buffer.h"
#include "platform/os/scanner.h"
#include "velcore.h"

using namespace vel;

// Lets the host look for a scanner, choose its source and acquire an image, checking availability
// before either action.
extern "C" VEL_API int32_t VEL_IsTwain(void) {
    int32_t result = 0;
    quietly([&] { result = platform::scanner_available() ? 1 : 0; });
    return result;
}

extern "C" VEL_API int32_t VEL_TwainSelectSource(void) {
    int32_t result = 0;
    quietly([&] { result = platform::scanner_available() && platform::scanner_select_source() ? 1 : 0; });
    return result;
}

extern "C" VEL_API int32_t VEL_TwainAcquire(void) {
    // The `void*` must point to an ImportBuffer, because import_bitmap casts it back to one. An
    // exception yields 0.
    return guarded_value("TwainAcquire Excpt", 0, [] {
        return platform::scanner_available() &&
                       platform::scanner_acquire(import_bitmap, &engine().io.new_rgba)
                   ? 1
                   : 0;
    });
}
