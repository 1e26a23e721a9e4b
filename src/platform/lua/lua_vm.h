// The Lua 5.1 interpreter behind the engine's filter scripts: a fresh state
// per run with every standard library, engine functions registered as globals,
// global numbers and booleans, and a script file loaded and called in
// protected mode. Engine code sees only this interface.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::platform::lua {

// The most arguments an engine function reads by number conversion.
inline constexpr int32_t kMaxNumberArgs = 20;
// The most results an engine function returns.
inline constexpr int32_t kMaxResults = 4;

// The arguments of one call from a script. `number[i]` is argument i (from 0)
// by Lua's number conversion, 0 when it is missing or not a number, for the
// first `numbers` arguments of the function's row.
struct Args {
    double number[kMaxNumberArgs];
    int32_t count;  // arguments the script passed
    void* state;    // the interpreter, for the readers below
};

enum class Kind { none, number, string, other };

// Argument i as the script passed it: a number, a string (bytes valid during
// the call, NUL-terminated), nil or missing (none), or any other value.
struct Value {
    Kind kind;
    double number;
    const char* text;
    std::size_t length;
};
Value arg_value(const Args& args, int32_t index);
// Lua's truth of argument i: nil, false and a missing argument are false.
bool arg_truth(const Args& args, int32_t index);

// An engine function: reads `args`, writes up to kMaxResults numbers into
// `results` and returns how many. It must not raise a Lua error.
using Function = int32_t (*)(void* context, const Args& args, double* results);

struct FunctionRow {
    const char* name;
    Function run;
    int32_t numbers;  // leading arguments read into Args::number (<= kMaxNumberArgs)
};

struct Global {
    const char* name;
    double number;
    bool is_boolean;  // then `number` != 0 is the value
};

struct Setup {
    const FunctionRow* functions;
    std::size_t function_count;
    void* context;  // passed to every engine function
    const Global* globals;
    std::size_t global_count;
};

struct Machine;

// A fresh state: all standard libraries opened, then the functions registered
// in the order given, then the globals set. Null when the interpreter could
// not be made (out of memory).
Machine* open_machine(const Setup& setup);
void close_machine(Machine* machine);

// Runs a chunk of Lua given as text, with the pointers as light userdata
// arguments, before the script; false (and nothing left on the stack) when it
// failed to load or run.
bool run_chunk(Machine* machine, const char* code, const void* const* pointers, std::size_t count);

enum class Outcome { ran, load_failed, run_failed };

// Loads the file at `path` as a chunk and calls it with no arguments and one
// result. On failure, Lua's error text is copied into `message` (cut to fit,
// NUL-terminated) and removed from the stack.
Outcome run_file(Machine* machine, const char* path, char* message, std::size_t capacity);

}  // namespace vel::platform::lua
