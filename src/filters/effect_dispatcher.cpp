#include "filters/effect_dispatcher.h"

#include "core/engine.h"
#include "filters/effects/effect_registry.h"
#include "filters/processing_buffers.h"

namespace vel {
namespace {

// The RGB24 pair is scratch of one run: released on the way out, also when an
// effect throws.
struct Release24 {
    Engine& e;
    ~Release24() {
        e.ipl.IPLSrcBuffer24.release();
        e.ipl.IPLDstBuffer24.release();
    }
};

}  // namespace

int32_t run_named_effect(Engine& e, EffectArgs& a) {
    for (int i = 0; i < 6; ++i) a.p[i] = static_cast<float>(a.slider[i] * 0.1);
    a.color = (a.r & 0xFF) + (a.g & 0xFF) * 256 + (a.b & 0xFF) * 65536;
    a.w = e.doc.W;
    a.h = e.doc.H;
    if (!have_rgba32_buffers(e)) return 0;
    Release24 release{e};
    if (const EffectRow* row = find_effect(a.name)) {
        EffectRun run(e, a);
        row->run(run);
    }
    return 1;
}

}  // namespace vel
