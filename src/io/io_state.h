// Interchange state that survives documents (the import buffer and the
// device services).
#pragma once

#include <cstdint>

namespace vel {

struct IoState {};

}  // namespace vel
