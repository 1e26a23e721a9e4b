#include "core/engine.h"

#include "platform/os/display.h"

namespace vel {
namespace {

Engine g_engine;

void on_display_change() { g_engine.core.display_changed = 1; }

// Installed at load, before the host can call anything.
struct DisplayHookInstaller {
    DisplayHookInstaller() { platform::set_display_change_handler(&on_display_change); }
} g_display_hook;

}  // namespace

Engine& engine() { return g_engine; }

}  // namespace vel
