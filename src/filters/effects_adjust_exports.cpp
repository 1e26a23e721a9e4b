// Exports of the displacement bump, the quick blur and photo pop.
#include "core/engine.h"
#include "core/errors.h"
#include "filters/effects_adjust.h"
#include "velcore.h"

using namespace vel;

// Host entry points that pass their arguments on to the shared effect functions, adding the engine
// where one is needed. The two that return nothing run under a guard with a label of their own,
// while photo pop runs quietly and reports through its result.
extern "C" VEL_API void VEL_IPLDisplacementBummp(const char* path, double amount, int32_t background) {
    guarded("IPLDisplacementBump Excpt", [&] { displacement_bump(engine(), path, amount, background); });
}
extern "C" VEL_API void VEL_BlurMoreBufferRGB24(uint8_t* block, int32_t width, int32_t height, int32_t radius,
                                                int32_t strength) {
    guarded("BlurMoreBuffer Excpt", [&] { blur_more_rgb24(block, width, height, radius, strength); });
}
extern "C" VEL_API int32_t VEL_IPLPhotoPop(int32_t contrast, double saturation, int32_t flag) {
    int32_t result = 0;
    // The result keeps its starting 0 when the call is cut short by an exception.
    quietly([&] { result = photo_pop(engine(), contrast, saturation, flag); });
    return result;
}
