// Named effects.
#include "core/engine.h"
#include "core/errors.h"
#include "filters/effect_dispatcher.h"
#include "velcore.h"

using namespace vel;

// name and path are passed on as bare pointers, so the caller's strings must stay valid until this
// call returns.
extern "C" VEL_API int32_t VEL_IPLImageProcess(int32_t ignored, const char* name, int32_t seed, int32_t slider1, int32_t slider2, int32_t slider3, int32_t slider4, int32_t slider5, int32_t slider6, int32_t style1, int32_t style2, int32_t flag1, int32_t flag2, int32_t flag3, int32_t flag4, int32_t flag5, int32_t flag6, int32_t r, int32_t g, int32_t b, const char* path) {
    (void)ignored;
    EffectArgs args;
    args.name = name;
    args.seed = seed;
    const int32_t sliders[6] = {slider1, slider2, slider3, slider4, slider5, slider6};
    const int32_t flags[6] = {flag1, flag2, flag3, flag4, flag5, flag6};
    for (int i = 0; i < 6; ++i) {
        args.slider[i] = sliders[i];
        // 256 arrives as 0 and 257 as 1. Effects that compare a flag with 0 or 1 rely on this cut.
        args.flag[i] = flags[i] & 0xFF;
    }
    args.style1 = style1;
    args.style2 = style2;
    args.r = r;
    args.g = g;
    args.b = b;
    args.path = path;
    // engine() is called inside the lambda, so getting the engine falls under the same guard as
    // running the effect.
    return guarded_value("IPLImageProc Excpt", 0, [&] { return run_named_effect(engine(), args); });
}
