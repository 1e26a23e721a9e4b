// One run of a Lua filter script over the processing buffers.
#include "script/lua_filter.h"

#include <cstring>

#include "core/engine.h"
#include "filters/processing_buffers.h"
#include "platform/os/dialog_hooks.h"

namespace vel {
namespace {

namespace lua = platform::lua;

// Runs one Lua script over the engine's 32-bit source and destination buffers. run_lua_filter
// seeds the destination with the source, builds the globals from the document and the arguments,
// and opens a machine for this run alone. If the script ran, the destination is stored through
// store_rgba32_masked; otherwise the message is shown. The paint script and the machine are closed
// in either case.
constexpr const char* kSliderNames[6] = {"sliderVal1", "sliderVal2", "sliderVal3",
                                         "sliderVal4", "sliderVal5", "sliderVal6"};
constexpr const char* kFlagNames[6] = {"flagVal1", "flagVal2", "flagVal3",
                                       "flagVal4", "flagVal5", "flagVal6"};

// The merge-mode numbers a script passes to merge(). "MERGE_EXCLUSIO" is
// spelled so on purpose: scripts written for it use that name.
constexpr const char* kMergeConstants[20] = {
    "MERGE_NORMAL",     "MERGE_MULTIPLY", "MERGE_SCREEN",    "MERGE_DARKEN",     "MERGE_LIGHTEN",
    "MERGE_DIFFERENCE", "MERGE_NEGATION", "MERGE_EXCLUSIO",  "MERGE_OVERLAY",    "MERGE_HARD_LIGHT",
    "MERGE_SOFT_LIGHT", "MERGE_DODGE",    "MERGE_BURN",      "MERGE_REFLECT",    "MERGE_GLOW",
    "MERGE_ADD",        "MERGE_SUBTRACT", "MERGE_TEXTURIZE", "MERGE_TEXTURIZE2", "MERGE_TEXTURIZE3",
};

// 40 in all. It must equal the number of entries make_globals writes, since g[n++] is unchecked
// and the same constant is passed on as the count.
constexpr std::size_t kGlobalCount = 6 + 6 + 6 + 2 + 20;

// width, height, the bounds, the sliders, the flags, the styles, then the
// merge constants, in the order they are set.
void make_globals(const Engine& e, const LuaFilterArgs& a, lua::Global (&g)[kGlobalCount]) {
    const double w = e.doc.W, h = e.doc.H;
    std::size_t n = 0;
    g[n++] = {"width", w, false};
    g[n++] = {"height", h, false};
    g[n++] = {"bound_x0", 0.0, false};
    g[n++] = {"bound_y0", 0.0, false};
    // The upper bounds are inclusive: a width of 640 gives 639.
    g[n++] = {"bound_x1", w - 1.0, false};
    g[n++] = {"bound_y1", h - 1.0, false};
    // Sliders arrive in thousandths: 250 becomes 0.25.
    for (int i = 0; i < 6; ++i) g[n++] = {kSliderNames[i], a.slider[i] * 0.001, false};
    // Only the flags set the last field to true; any nonzero byte counts as 1.0.
    for (int i = 0; i < 6; ++i) g[n++] = {kFlagNames[i], a.flag[i] != 0 ? 1.0 : 0.0, true};
    // In double, so an absurd style cannot overflow.
    g[n++] = {"styleVal1", a.style1 + 1.0, false};
    g[n++] = {"styleVal2", a.style2 + 1.0, false};
    for (int i = 0; i < 20; ++i) g[n++] = {kMergeConstants[i], static_cast<double>(i), false};
}

constexpr const char kErrorCaption[] = "Lua Script Error";

}  // namespace

const lua::FunctionRow* lua_functions(std::size_t& count) {
    struct Table {
        lua::FunctionRow rows[64];
        std::size_t count = 0;
        void add(const lua::FunctionRow* from, std::size_t n) {
            // No bounds check here: the four lists together must fit in the 64 rows.
            for (std::size_t i = 0; i < n; ++i) rows[count++] = from[i];
        }
        Table() {
            add(kPixelFunctions, kPixelFunctionCount);
            add(kRuntimeFunctions, kRuntimeFunctionCount);
            add(kPaintFunctions, kPaintFunctionCount);
            add(kDebugFunctions, kDebugFunctionCount);
        }
    };
    // Built on the first call and kept, so the returned pointer stays valid between runs.
    static const Table table;
    count = table.count;
    return table.rows;
}

void run_lua_filter(Engine& e, const LuaFilterArgs& args) {
    if (!have_rgba32_buffers(e)) return;
    ProcessingBuffers& b = e.ipl;
    // Pixels the script never writes therefore keep their source values.
    std::memcpy(b.IPLDstBuffer32.data(), b.IPLSrcBuffer32.data(), b.IPLSrcBuffer32.size());
    // Cleared for each run, because its value after the script decides the copy back to the source
    // below.
    e.script.single_buffer = 0;

    LuaRun run{&e, b.IPLSrcBuffer32.data(), b.IPLDstBuffer32.data(), e.doc.W, e.doc.H};
    lua::Global globals[kGlobalCount];
    make_globals(e, args, globals);
    lua::Setup setup{};
    setup.functions = lua_functions(setup.function_count);
    // The machine gets a pointer to this local, so it has to be closed before the function
    // returns.
    setup.context = &run;
    setup.globals = globals;
    setup.global_count = kGlobalCount;

    lua::Machine* machine = lua::open_machine(setup);
    if (machine) {
        install_compiled_pixel_functions(machine, run);
        char message[platform::kMessageBoxTextLimit + 1];
        const lua::Outcome outcome = lua::run_file(machine, args.path, message, sizeof message);
        if (outcome == lua::Outcome::ran)
            store_rgba32_masked(e, run.dst);
        else
            platform::message_box(message, kErrorCaption);
    }
    // Done even when the script failed, so the source then takes whatever the destination holds.
    if (e.script.single_buffer) std::memcpy(run.src, run.dst, b.IPLSrcBuffer32.size());
    close_paint_script(e);
    lua::close_machine(machine);
}

}  // namespace vel
