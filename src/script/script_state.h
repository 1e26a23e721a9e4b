// The scripting runtime's module-wide state.
#pragma once

namespace vel {

struct ScriptState {};

}  // namespace vel
