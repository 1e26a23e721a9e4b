// The clipboard and screen capture.
#include "core/engine.h"
#include "core/errors.h"
#include "io/clipboard.h"
#include "velcore.h"

using namespace vel;

// Returns nothing, so the host is not told whether a bitmap reached the clipboard.
extern "C" VEL_API void VEL_ToClipboard(void) {
    quietly([] { to_clipboard(engine()); });
}

extern "C" VEL_API void VEL_ToClipboardRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    guarded("ToClipBoardRect Excpt", [&] { to_clipboard_rect(engine(), x1, y1, x2, y2); });
}

extern "C" VEL_API void VEL_RGBA32ToClipboard(uint8_t* pixels, int32_t width, int32_t height) {
    quietly([&] { rgba32_to_clipboard(engine(), pixels, width, height); });
}

// The 0 given to guarded_value stands for a failed call, so the host sees the same value as for a
// clipboard without a bitmap.
extern "C" VEL_API int32_t VEL_FromClipboard(void) {
    return guarded_value("FromClipBoard Excpt", 0, [] { return from_clipboard(engine()); });
}

extern "C" VEL_API int32_t VEL_FromClipboardInto(int32_t x, int32_t y, int32_t centered) {
    return guarded_value("FromClipBoardInto Excpt", 0,
                         [&] { return from_clipboard_into(engine(), x, y, centered); });
}

// The result is 0 whether or not anything was pasted, so it must not be read as a failure.
extern "C" VEL_API int32_t VEL_FromClipboardIntoEX(int32_t x, int32_t y, float scale, int32_t angle,
                                                   int32_t centered, int32_t smooth) {
    guarded("FromClipBoardIntoEX Excpt",
            [&] { from_clipboard_into_ex(engine(), x, y, scale, angle, centered, smooth); });
    return 0;
}

// Takes a target length in pixels where VEL_FromClipboardIntoEX takes a factor: for an image 400
// wide and 200 high, size 200 here equals scale 0.5 there.
extern "C" VEL_API int32_t VEL_FromClipboardIntoEX2(int32_t x, int32_t y, int32_t size, int32_t angle,
                                                    int32_t centered, int32_t smooth) {
    guarded("FromClipBoardIntoEX Excpt",
            [&] { from_clipboard_into_ex2(engine(), x, y, size, angle, centered, smooth); });
    return 0;
}

// Leaves the capture in the import buffer, where the VEL_GetNewRGBA calls can fetch it;
// VEL_ScreenCaptureInto empties that buffer once it pastes.
extern "C" VEL_API int32_t VEL_ScreenCapture(void) {
    return guarded_value("ScreenCapture Excpt", 0, [] { return screen_capture(engine()); });
}

extern "C" VEL_API int32_t VEL_ScreenCaptureInto(void) {
    return guarded_value("ScreenCaptureInto Excpt", 0, [] { return screen_capture_into(engine()); });
}
