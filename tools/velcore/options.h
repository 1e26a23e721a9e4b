// Option parsing the host's subcommands share.
#pragma once

#include <cstdint>

// A whole decimal 32-bit integer; false for anything else.
bool parse_int(const char* text, int32_t& out);

// "--s3"-style options: true when `arg` is `prefix` followed by one digit
// 1..count, with `index` its 0-based value.
bool indexed_option(const char* arg, const char* prefix, int count, int& index);
