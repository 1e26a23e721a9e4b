// The operating system's fonts: the bytes of the font file a LOGFONT
// selects, and the font chooser dialog. POSIX asks fontconfig; Windows asks
// GDI for the selected font's data.
#pragma once

#include <cstdint>

#include "platform/heap.h"
#include "platform/text/logfont.h"

namespace vel::platform {

// The font file (or collection) the system has for the record's face,
// weight and italic flag, and the face's index inside it. False when the
// face is not installed (the system would substitute another), the name is
// empty, or the bytes cannot be had.
bool font_file_for(const text::LogFont& font, HeapBuffer<uint8_t>& bytes, int32_t& face_index);

// The font dialog, owned by `owner`, initialised from and filling `font`.
// Nonzero when the user chose a font; on 0, `error` holds the dialog's
// extended error code (0 when the user cancelled). Without a desktop dialog
// (POSIX) the record is set to the default font and the result is 1.
int32_t choose_font(void* owner, text::LogFont& font, uint32_t flags, uint32_t& error);

}  // namespace vel::platform
