// The runner of the built-in filters: the parameter block and the copy of the
// source.
#include <cstring>

#include "core/engine.h"
#include "filters/builtin_filters.h"
#include "filters/processing_buffers.h"

namespace vel {

void run_builtin_filter(Engine& e, FilterFn filter, const FilterCall& call) {
    if (!have_rgba32_buffers(e)) return;
    FilterParams& p = e.ipl.filter_params;
    for (int32_t i = 0; i < 6; ++i) {
        // Sliders arrive as whole thousandths: 1500 becomes 1.5.
        p.sigma[i] = call.a[i] * 0.001;
        p.flag[i] = static_cast<uint8_t>(call.flag[i]);
    }
    p.style1 = call.style1;
    p.style2 = call.style2;
    p.width = e.doc.W;
    p.height = e.doc.H;
    p.from_destination = static_cast<uint8_t>(call.from);
    // The length is the source's, so the destination must hold at least as many bytes. With any
    // other `from`, the destination keeps its present pixels as the filter's input.
    if (call.from == 0)
        std::memcpy(e.ipl.IPLDstBuffer32.data(), e.ipl.IPLSrcBuffer32.data(), e.ipl.IPLSrcBuffer32.size());
    FilterContext ctx;
    ctx.src = e.ipl.IPLSrcBuffer32.data();
    ctx.dst = e.ipl.IPLDstBuffer32.data();
    // Copied by value, so the block must be complete by here, and a filter that changes ctx.params
    // leaves the engine's block alone.
    ctx.params = p;
    ctx.user = &e;
    ctx.threads = e.core.thread_count;
    // A lambda without captures converts to the plain function pointer; the engine travels through
    // `user` instead.
    ctx.store_destination = [](void* user, const uint8_t* dst) {
        store_rgba32_masked(*static_cast<Engine*>(user), dst);
    };
    filter(ctx);
}

}  // namespace vel
