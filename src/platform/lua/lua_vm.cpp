// Lua 5.1 (or LuaJIT, which keeps its interface) behind the engine's script
// interface.
#include "platform/lua/lua_vm.h"

#include <cstring>

#include "platform/os/dialog_hooks.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace vel::platform::lua {
namespace {

lua_State* state_of(Machine* machine) {
    return reinterpret_cast<lua_State*>(machine);
}

// A registered function's row with the run's context, kept in a block the
// state owns so that one upvalue reaches both.
struct Binding {
    const FunctionRow* row;
    void* context;
};

// Every engine function is this closure with its binding as the upvalue: the
// numbers are read, the function runs, its results are pushed. Nothing here
// raises a Lua error, and no C++ exception may cross the interpreter's frames.
int call_engine_function(lua_State* L) {
    const auto* binding = static_cast<const Binding*>(lua_touserdata(L, lua_upvalueindex(1)));
    const FunctionRow* row = binding->row;
    void* context = binding->context;
    Args args;
    args.count = lua_gettop(L);
    args.state = L;
    for (int32_t i = 0; i < row->numbers; ++i) args.number[i] = i < args.count ? lua_tonumber(L, i + 1) : 0.0;
    double results[kMaxResults];
    int32_t n = 0;
    try {
        n = row->run(context, args, results);
    } catch (...) {
        n = 0;
    }
    for (int32_t i = 0; i < n; ++i) lua_pushnumber(L, results[i]);
    return n;
}

// Runs under lua_cpcall, so running out of memory while the state is set up
// is an error result rather than the interpreter's panic.
int set_up(lua_State* L) {
    const auto* setup = static_cast<const Setup*>(lua_touserdata(L, 1));
    luaL_openlibs(L);
    // The bindings live as long as the state: the registry holds their block.
    auto* bindings = static_cast<Binding*>(lua_newuserdata(L, sizeof(Binding) * setup->function_count));
    lua_setfield(L, LUA_REGISTRYINDEX, "velcore.bindings");
    for (std::size_t i = 0; i < setup->function_count; ++i) {
        const FunctionRow& row = setup->functions[i];
        bindings[i] = {&row, setup->context};
        lua_pushlightuserdata(L, &bindings[i]);
        lua_pushcclosure(L, call_engine_function, 1);
        lua_setglobal(L, row.name);
    }
    for (std::size_t i = 0; i < setup->global_count; ++i) {
        const Global& g = setup->globals[i];
        if (g.is_boolean)
            lua_pushboolean(L, g.number != 0.0);
        else
            lua_pushnumber(L, g.number);
        lua_setglobal(L, g.name);
    }
    return 0;
}

void copy_message(const char* text, std::size_t length, char* message, std::size_t capacity) {
    if (!message || capacity == 0) return;
    const std::size_t n = cut_length(text, length, capacity - 1);
    std::memcpy(message, text, n);
    message[n] = '\0';
}

// The error value on top of the stack as text, then popped.
void take_error(lua_State* L, char* message, std::size_t capacity) {
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    if (!text) {
        static const char kNotText[] = "(error object is not a string)";
        text = kNotText;
        length = sizeof kNotText - 1;
    }
    copy_message(text, length, message, capacity);
    lua_pop(L, 1);
}

}  // namespace

Value arg_value(const Args& args, int32_t index) {
    auto* L = static_cast<lua_State*>(args.state);
    const int i = index + 1;
    if (index < 0 || index >= args.count) return {Kind::none, 0.0, nullptr, 0};
    switch (lua_type(L, i)) {
        case LUA_TNUMBER:
            return {Kind::number, lua_tonumber(L, i), nullptr, 0};
        case LUA_TSTRING: {
            std::size_t length = 0;
            const char* text = lua_tolstring(L, i, &length);
            return {Kind::string, 0.0, text, length};
        }
        case LUA_TNIL:
        case LUA_TNONE:
            return {Kind::none, 0.0, nullptr, 0};
        default:
            return {Kind::other, 0.0, nullptr, 0};
    }
}

bool arg_truth(const Args& args, int32_t index) {
    if (index < 0 || index >= args.count) return false;
    return lua_toboolean(static_cast<lua_State*>(args.state), index + 1) != 0;
}

Machine* open_machine(const Setup& setup) {
    lua_State* L = luaL_newstate();
    if (!L) return nullptr;
    if (lua_cpcall(L, set_up, const_cast<Setup*>(&setup)) != 0) {
        lua_close(L);
        return nullptr;
    }
    return reinterpret_cast<Machine*>(L);
}

void close_machine(Machine* machine) {
    if (machine) lua_close(state_of(machine));
}

bool run_chunk(Machine* machine, const char* code, const void* const* pointers, std::size_t count) {
    lua_State* L = state_of(machine);
    if (!code || luaL_loadbuffer(L, code, std::strlen(code), "=prelude") != 0) {
        lua_pop(L, 1);
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) lua_pushlightuserdata(L, const_cast<void*>(pointers[i]));
    if (lua_pcall(L, static_cast<int>(count), 0, 0) != 0) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

Outcome run_file(Machine* machine, const char* path, char* message, std::size_t capacity) {
    lua_State* L = state_of(machine);
    if (!path) {
        // luaL_loadfile would read standard input for a null path.
        static const char kNoPath[] = "cannot open script: no file named";
        copy_message(kNoPath, sizeof kNoPath - 1, message, capacity);
        return Outcome::load_failed;
    }
    if (luaL_loadfile(L, path) != 0) {
        take_error(L, message, capacity);
        return Outcome::load_failed;
    }
    if (lua_pcall(L, 0, 1, 0) != 0) {
        take_error(L, message, capacity);
        return Outcome::run_failed;
    }
    return Outcome::ran;
}

}  // namespace vel::platform::lua
