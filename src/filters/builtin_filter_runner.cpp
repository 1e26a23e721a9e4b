// The runner of the built-in filters: the parameter block, the copy of the
// source, and the choice of filter by exact name.
#include <cstring>

#include "core/engine.h"
#include "filters/builtin_filters.h"
#include "filters/processing_buffers.h"

namespace vel {

void RunBuiltinFilter(Engine& e, const char* name, int32_t from, int32_t a1, int32_t a2, int32_t a3,
                      int32_t a4, int32_t a5, int32_t a6, int32_t style1, int32_t style2, int32_t flag1,
                      int32_t flag2, int32_t flag3, int32_t flag4, int32_t flag5, int32_t flag6) {
    if (!have_rgba32_buffers(e)) return;
    FilterParams& p = e.ipl.filter_params;
    const int32_t a[6] = {a1, a2, a3, a4, a5, a6};
    const int32_t f[6] = {flag1, flag2, flag3, flag4, flag5, flag6};
    for (int32_t i = 0; i < 6; ++i) {
        p.sigma[i] = a[i] * 0.001;
        p.flag[i] = static_cast<uint8_t>(f[i]);
    }
    p.style1 = style1;
    p.style2 = style2;
    p.width = e.doc.W;
    p.height = e.doc.H;
    p.from_destination = static_cast<uint8_t>(from);
    if (from == 0)
        std::memcpy(e.ipl.IPLDstBuffer32.data(), e.ipl.IPLSrcBuffer32.data(), e.ipl.IPLSrcBuffer32.size());
    FilterContext ctx;
    ctx.src = e.ipl.IPLSrcBuffer32.data();
    ctx.dst = e.ipl.IPLDstBuffer32.data();
    ctx.params = p;
    ctx.user = &e;
    ctx.store_destination = [](void* user, const uint8_t* dst) {
        store_rgba32_masked(*static_cast<Engine*>(user), dst);
    };
    run_filter_by_name(ctx, name);
}

}  // namespace vel
