#pragma once
// A Lua state for tests: made with the standard libraries (or, on request, with the class
// runtime's tolua_openlibs), closed when the object goes. Chunks run protected; errors
// come back as text so tests can compare them.
#include <lua.hpp>

#include <string>

namespace zvtest {

class LuaTestState {
public:
    enum class Open { StandardLibraries, ClassRuntime, Nothing };

    explicit LuaTestState(Open open = Open::StandardLibraries);
    ~LuaTestState();
    LuaTestState(const LuaTestState&) = delete;
    LuaTestState& operator=(const LuaTestState&) = delete;

    lua_State* L() const { return L_; }

    // Runs `chunk` (chunk name "=<name>", so positions read "<name>:<line>:"). True on
    // success; the results are dropped and the stack is left as found.
    bool run(const std::string& chunk, const std::string& name = "test");
    // The error text of the last failed run ("" after a success).
    const std::string& lastError() const { return error_; }
    // Runs `chunk` and returns its error text, or "" when it succeeded.
    std::string errorOf(const std::string& chunk, const std::string& name = "test");
    // Runs "return <expression>" and gives tostring of the results joined by ",";
    // "error: <text>" when it fails.
    std::string eval(const std::string& expression);

private:
    lua_State* L_;
    std::string error_;
};

// Runs a chunk on L ("=test" as its name); "" on success, else the error text. The stack is
// left as found.
std::string luaRunError(lua_State* L, const std::string& chunk);
// The same for the Lua file at `path`.
std::string luaRunFileError(lua_State* L, const std::string& path);
// tostring of the results of "return <expression>", joined by ","; "error: ..." on failure.
std::string luaEval(lua_State* L, const std::string& expression);

// An error text without the "<source>:<line>: " position that luaL_error puts in front.
std::string withoutPosition(const std::string& message);

}  // namespace zvtest
