// The clipboard and screen capture: the current layer, a rectangle of it or a
// host image goes to the clipboard as a bitmap; a clipboard bitmap or the
// screen comes in through the import buffer and may be pasted into the
// current layer (plainly, or scaled, rotated and placed), through the
// selection.
#pragma once

#include <cstdint>

namespace vel {

struct Engine;

void to_clipboard(Engine& e);
void to_clipboard_rect(Engine& e, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// With the mask enabled the host image's alpha is scaled by the mask in
// place, over the image's own w x h, each pixel by the mask under it.
void rgba32_to_clipboard(Engine& e, uint8_t* pixels, int32_t width, int32_t height);

// 1 when a clipboard bitmap was read into the import buffer. An empty
// clipboard leaves the import buffer as it was.
int32_t from_clipboard(Engine& e);
// The pastes read the clipboard first and paste nothing when it holds no
// bitmap. The import buffer is empty after a paste.
int32_t from_clipboard_into(Engine& e, int32_t x, int32_t y, int32_t centred);
void from_clipboard_into_ex(Engine& e, int32_t x, int32_t y, float scale, int32_t angle, int32_t centred,
                            int32_t smooth);
void from_clipboard_into_ex2(Engine& e, int32_t x, int32_t y, int32_t size, int32_t angle, int32_t centred,
                             int32_t smooth);

int32_t screen_capture(Engine& e);
int32_t screen_capture_into(Engine& e);

}  // namespace vel
