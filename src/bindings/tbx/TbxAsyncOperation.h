#pragma once
// Runtime asynchronous operations as Lua values of the type "AsyncOperation": the value
// holds a reference to its operation, which the class's collector lets go, so a script may
// read an operation after it completed (the preload manager drops its own reference then).
#include <lua.hpp>

#include "platform/runtime/app/AsyncOperation.h"

// Pushes the operation (nil for none), taking a reference for the Lua value.
void tbx_pushAsyncOperation(lua_State* L, rt::AsyncOperation* operation);

// The collector of the "AsyncOperation" class.
int lua_AsyncOperation_finalize(lua_State* L);
