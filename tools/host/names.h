// Names a host passes to the engine, which selects by exact, case-sensitive
// comparison: the merge modes, and suggestions for a name that is not one.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace host {

// The engine's merge-mode names, in code order.
std::span<const char* const> merge_mode_names();
bool is_merge_mode(const std::string& name);

// Up to `most` names of `known` closest to `name` (case ignored, then by edit
// distance), for "did you mean" messages.
std::vector<std::string> closest_names(const std::string& name, std::span<const char* const> known,
                                       int most = 3);
// "unknown X 'y'; did you mean 'a', 'b'?" as one line.
std::string unknown_name_message(const char* what, const std::string& name,
                                 std::span<const char* const> known);

}  // namespace host
