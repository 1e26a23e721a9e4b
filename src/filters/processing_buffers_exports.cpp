// Exports of the processing buffers and the imaging library's start and end.
#include "core/engine.h"
#include "core/errors.h"
#include "filters/processing_buffers.h"
#include "platform/imaging/library.h"
#include "velcore.h"

using namespace vel;

// The argument is ignored; the result is 1 when the library reports success, otherwise 0.
extern "C" VEL_API int32_t VEL_IPLInit(int32_t) {
    return imaging::initialize() ? 1 : 0;
}
extern "C" VEL_API int32_t VEL_IPLExit(void) {
    return imaging::shutdown() ? 1 : 0;
}

// Nothing is returned, so a host notices a refused allocation only afterwards, for example when
// VEL_IPLUpdateSrcBuffer32 gives 0.
extern "C" VEL_API void VEL_IPLAllocSrcBuffer32(void) {
    guarded("IPLAllocSrcBuffer32 Excpt", [] { alloc_src_buffer32(engine()); });
}
// Drops the block but not the recorded width and height; until the next allocation, setting or
// updating the source returns 0.
extern "C" VEL_API void VEL_IPLFreeSrcBuffer32(void) {
    guarded("IPLFreeSrcBuffer32 Excpt", [] { engine().ipl.IPLSrcBuffer32.release(); });
}
extern "C" VEL_API void VEL_IPLAllocDstBuffer32(void) {
    guarded("IPLAllocDstBuffer32 Excpt", [] { alloc_dst_buffer32(engine()); });
}
extern "C" VEL_API void VEL_IPLFreeDstBuffer32(void) {
    guarded("IPLFreeDstBuffer32 Excpt", [] { engine().ipl.IPLDstBuffer32.release(); });
}
extern "C" VEL_API void VEL_IPLAllocSrcBuffer24(void) {
    guarded("IPLAllocSrcBuffer24 Excpt", [] { alloc_src_buffer24(engine()); });
}
extern "C" VEL_API void VEL_IPLFreeSrcBuffer24(void) {
    guarded("IPLFreeSrcBuffer24 Excpt", [] { engine().ipl.IPLSrcBuffer24.release(); });
}
// Unlike the source allocation, this copies no layer pixels into the new block.
extern "C" VEL_API void VEL_IPLAllocDstBuffer24(void) {
    guarded("IPLAllocDstBuffer24 Excpt", [] { alloc_dst_buffer24(engine()); });
}
extern "C" VEL_API void VEL_IPLFreeDstBuffer24(void) {
    guarded("IPLFreeDstBuffer24 Excpt", [] { engine().ipl.IPLDstBuffer24.release(); });
}
// The host's block must cover the whole source buffer, W*H*4 bytes as allocated; a null pointer
// gives 0.
extern "C" VEL_API int32_t VEL_IPLSetSrcBuffer32(const uint8_t* pixels) {
    return set_src_buffer32(engine(), pixels);
}
extern "C" VEL_API int32_t VEL_IPLUpdateSrcBuffer32(void) {
    return update_src_buffer32(engine());
}
