// Fonts on Windows: GDI selects the font a LOGFONT describes and hands over
// its file's bytes; the common dialog chooses fonts.
#include <windows.h>
// The dialog header needs the Windows types first.
#include <commdlg.h>

#include <cstring>

#include "platform/fonts.h"

namespace vel::platform {

namespace {

LOGFONTA to_windows(const text::LogFont& font) {
    static_assert(sizeof(LOGFONTA) == sizeof(text::LogFont), "the same 60-byte record");
    LOGFONTA lf;
    std::memcpy(&lf, &font, sizeof lf);
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return lf;
}

constexpr DWORD kCollectionTag = 0x66637474;  // 'ttcf', read as GDI reads tags

}  // namespace

bool font_file_for(const text::LogFont& font, HeapBuffer<uint8_t>& bytes, int32_t& face_index) {
    const LOGFONTA lf = to_windows(font);
    if (!lf.lfFaceName[0]) return false;
    HFONT hf = CreateFontIndirectA(&lf);
    if (!hf) return false;
    HDC dc = CreateCompatibleDC(nullptr);
    bool ok = false;
    if (dc) {
        HGDIOBJ old = SelectObject(dc, hf);
        char chosen[LF_FACESIZE] = {};
        // GDI substitutes a face of its own for a missing one.
        if (GetTextFaceA(dc, LF_FACESIZE, chosen) > 0 && lstrcmpiA(chosen, lf.lfFaceName) == 0) {
            DWORD table = kCollectionTag;
            DWORD size = GetFontData(dc, table, 0, nullptr, 0);
            if (size == GDI_ERROR || size == 0) {
                table = 0;
                size = GetFontData(dc, table, 0, nullptr, 0);
            }
            if (size != GDI_ERROR && size > 0 && bytes.allocate(size) &&
                GetFontData(dc, table, 0, bytes.data(), size) == size) {
                ok = true;
                face_index = 0;
            } else {
                bytes.release();
            }
        }
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    DeleteObject(hf);
    return ok;
}

int32_t choose_font(void* owner, text::LogFont& font, uint32_t flags, uint32_t& error) {
    LOGFONTA lf = to_windows(font);
    CHOOSEFONTA cf;
    std::memset(&cf, 0, sizeof cf);
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = static_cast<HWND>(owner);
    cf.lpLogFont = &lf;
    cf.Flags = flags;
    const BOOL chosen = ChooseFontA(&cf);
    std::memcpy(static_cast<void*>(&font), &lf, sizeof font);
    error = chosen ? 0 : CommDlgExtendedError();
    return chosen;
}

}  // namespace vel::platform
