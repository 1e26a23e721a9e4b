// The shipped sans face, assembled straight into the library's read-only
// data from the font file the build names.
#include "platform/text/fallback_font.h"

#if defined(_WIN32) && !defined(_WIN64)
// C symbols carry a leading underscore on 32-bit Windows, so the labels need one to match the
// extern declarations below.
#define VEL_ASM_NAME(n) "_" #n
#define VEL_ASM_HIDE(n) ""
#define VEL_ASM_DATA ".section .rdata,\"dr\"\n"
#define VEL_ASM_BACK ".text\n"
#else
#define VEL_ASM_NAME(n) #n
#define VEL_ASM_HIDE(n) ".hidden " #n "\n"
#define VEL_ASM_DATA ".section .rodata\n"
#define VEL_ASM_BACK ".previous\n"
#endif

// The end label follows the included bytes without padding, so the distance between the labels is
// the exact file size. VEL_ASM_BACK must stay last, or the code emitted next could land in the
// read-only section.
asm(VEL_ASM_DATA
    ".balign 16\n" VEL_ASM_HIDE(vel_fallback_font_begin) VEL_ASM_HIDE(vel_fallback_font_end)
    ".globl " VEL_ASM_NAME(vel_fallback_font_begin) "\n"
    ".globl " VEL_ASM_NAME(vel_fallback_font_end) "\n"
    VEL_ASM_NAME(vel_fallback_font_begin) ":\n"
    ".incbin \"" VEL_FALLBACK_FONT "\"\n"
    VEL_ASM_NAME(vel_fallback_font_end) ":\n"
    VEL_ASM_BACK);

extern "C" const uint8_t vel_fallback_font_begin[];
extern "C" const uint8_t vel_fallback_font_end[];

namespace vel::text {

const uint8_t* fallback_font_data() {
    return vel_fallback_font_begin;
}

std::size_t fallback_font_size() {
    return static_cast<std::size_t>(vel_fallback_font_end - vel_fallback_font_begin);
}

}  // namespace vel::text
