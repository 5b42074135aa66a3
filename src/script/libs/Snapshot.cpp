// The Lua module "snapshot": one call lists every table, userdata, function and thread
// reachable from the registry, each with the objects that refer to it and under which
// label, so that a leaked object can be traced back to whoever still holds it.
//
// The walk keeps its pending objects in a work list instead of recursing: a long chain of
// tables (a linked list, a deep tree) must not run the C stack or the Lua stack out.
// Every object is marked when it is first seen, so the results are those of a recursive
// walk; only the order of discovery differs, and the result does not show it.
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/libs/NativeLibs.h"

namespace {

enum Kind { kTable, kUserdata, kFunction, kThread, kKinds };

struct Referrer {
    const void* from;
    std::string label;
};

struct Entry {
    Kind kind = kTable;
    bool listed = true;  // native functions without upvalues are dropped from the list
    bool hasSource = false;
    std::string source;
    std::vector<Referrer> referrers;
};

class Snapshot {
public:
    explicit Snapshot(lua_State* L) : L_(L) {}

    // Pushes the result table.
    void run() {
        lua_newtable(L_);
        work_ = lua_gettop(L_);
        lua_pushvalue(L_, LUA_REGISTRYINDEX);
        discover(nullptr, "[registry]");
        while (pending_ > 0) {
            lua_rawgeti(L_, work_, pending_);
            lua_pushnil(L_);
            lua_rawseti(L_, work_, pending_);
            --pending_;
            walk(lua_gettop(L_));
            lua_pop(L_, 1);
        }
        lua_pop(L_, 1);  // the work list
        pushResult();
    }

private:
    // Marks the value on top (and pops it) as referred to by `from` under `label`.
    void discover(const void* from, std::string label) {
        Kind kind;
        switch (lua_type(L_, -1)) {
        case LUA_TTABLE: kind = kTable; break;
        case LUA_TUSERDATA: kind = kUserdata; break;
        case LUA_TFUNCTION: kind = kFunction; break;
        case LUA_TTHREAD: kind = kThread; break;
        default: lua_pop(L_, 1); return;
        }
        const void* object = lua_topointer(L_, -1);
        auto found = entries_.find(object);
        if (found != entries_.end()) {
            if (found->second.listed) addReferrer(found->second, from, std::move(label));
            lua_pop(L_, 1);
            return;
        }
        Entry& entry = entries_[object];
        entry.kind = kind;
        entry.referrers.push_back({from, std::move(label)});
        order_[kind].push_back(object);
        lua_rawseti(L_, work_, ++pending_);  // kept alive until walked
    }

    // One label per referrer, the last one winning. A referrer is walked all at once and
    // nothing else is walked meanwhile, so a repeat can only be the last entry.
    static void addReferrer(Entry& entry, const void* from, std::string label) {
        if (!entry.referrers.empty() && entry.referrers.back().from == from) {
            entry.referrers.back().label = std::move(label);
        } else {
            entry.referrers.push_back({from, std::move(label)});
        }
    }

    void walk(int index) {
        lua_checkstack(L_, 8);
        const void* self = lua_topointer(L_, index);
        switch (lua_type(L_, index)) {
        case LUA_TTABLE: walkTable(index, self); break;
        case LUA_TUSERDATA: walkUserdata(index, self); break;
        case LUA_TFUNCTION: walkFunction(index, self); break;
        case LUA_TTHREAD: walkThread(index, self); break;
        default: break;
        }
    }

    void walkTable(int index, const void* self) {
        bool weakKeys = false;
        bool weakValues = false;
        if (lua_getmetatable(L_, index)) {
            lua_pushliteral(L_, "__mode");
            lua_rawget(L_, -2);
            if (lua_type(L_, -1) == LUA_TSTRING) {
                const char* mode = lua_tostring(L_, -1);
                weakKeys = std::strchr(mode, 'k') != nullptr;
                weakValues = std::strchr(mode, 'v') != nullptr;
            }
            lua_pop(L_, 1);
            discover(self, "[metatable]");
        }
        lua_pushnil(L_);
        while (lua_next(L_, index)) {
            if (!weakValues) {
                std::string label = keyLabel(-2);
                lua_pushvalue(L_, -1);
                discover(self, std::move(label));
            }
            if (!weakKeys) {
                lua_pushvalue(L_, -2);
                discover(self, "[key]");
            }
            lua_pop(L_, 1);
        }
    }

    // Never converts the key in place: lua_next needs it untouched.
    std::string keyLabel(int index) {
        char text[64];
        switch (lua_type(L_, index)) {
        case LUA_TSTRING: {
            size_t length = 0;
            const char* bytes = lua_tolstring(L_, index, &length);
            return std::string(bytes, length);
        }
        case LUA_TNUMBER:
            std::snprintf(text, sizeof text, "[%lg]", lua_tonumber(L_, index));
            return text;
        case LUA_TBOOLEAN: return lua_toboolean(L_, index) ? "[true]" : "[false]";
        case LUA_TNIL: return "[nil]";
        default:
            std::snprintf(text, sizeof text, "[%s:%p]", luaL_typename(L_, index), lua_topointer(L_, index));
            return text;
        }
    }

    void walkUserdata(int index, const void* self) {
        if (lua_getmetatable(L_, index)) discover(self, "[metatable]");
        lua_getfenv(L_, index);
        if (lua_isnil(L_, -1)) {
            lua_pop(L_, 1);
        } else {
            discover(self, "[uservalue]");
        }
    }

    void walkFunction(int index, const void* self) {
        lua_getfenv(L_, index);
        discover(self, "[environment]");
        int upvalues = 0;
        for (int i = 1;; ++i) {
            const char* name = lua_getupvalue(L_, index, i);
            if (!name) break;
            ++upvalues;
            discover(self, *name ? std::string(name) : std::string("[upvalue]"));
        }
        Entry& entry = entries_[self];
        if (lua_iscfunction(L_, index)) {
            if (upvalues == 0) {
                entry.listed = false;
                entry.referrers.clear();
            }
            return;
        }
        lua_Debug ar;
        lua_pushvalue(L_, index);
        if (lua_getinfo(L_, ">S", &ar)) {
            entry.source = std::string(ar.short_src) + ":" + std::to_string(ar.linedefined);
            entry.hasSource = true;
        }
    }

    void walkThread(int index, const void* self) {
        lua_State* thread = lua_tothread(L_, index);
        bool running = thread == L_;
        if (!running) {
            int top = lua_gettop(thread);
            for (int slot = 1; slot <= top; ++slot) {
                if (!lua_checkstack(thread, 1)) break;
                lua_pushvalue(thread, slot);
                lua_xmove(thread, L_, 1);
                discover(self, "[" + std::to_string(slot) + "]");
            }
        }
        std::string source;
        lua_Debug ar;
        for (int level = running ? 1 : 0; lua_getstack(thread, level, &ar); ++level) {
            lua_getinfo(thread, "Sl", &ar);
            if (ar.currentline >= 0) source += std::string(ar.short_src) + ":" + std::to_string(ar.currentline) + " ";
            std::string where = std::string(" : ") + ar.short_src + ":" + std::to_string(ar.currentline);
            for (int n = 1;; ++n) {
                if (!lua_checkstack(thread, 1)) break;
                const char* name = lua_getlocal(thread, &ar, n);
                if (!name) break;
                std::string label = name + where;
                if (!running) lua_xmove(thread, L_, 1);
                discover(self, std::move(label));
            }
        }
        Entry& entry = entries_[self];
        entry.source = std::move(source);
        entry.hasSource = true;
    }

    void pushResult() {
        size_t listed = 0;
        for (const auto& item : entries_) listed += item.second.listed ? 1 : 0;
        lua_createtable(L_, 0, static_cast<int>(listed));
        static const Kind kOrder[] = {kTable, kUserdata, kFunction, kThread};
        std::string text;
        for (Kind kind : kOrder) {
            for (const void* object : order_[kind]) {
                const Entry& entry = entries_[object];
                if (!entry.listed) continue;
                switch (kind) {
                case kTable: text = "table "; break;
                case kUserdata: text = "userdata "; break;
                case kFunction: text = entry.hasSource ? entry.source + " " : "cfunction "; break;
                default: text = entry.source + " "; break;
                }
                for (const Referrer& referrer : entry.referrers) {
                    char address[40];
                    std::snprintf(address, sizeof address, "%p : ", referrer.from);
                    text += address;
                    text += referrer.label;
                    text += ' ';
                }
                lua_pushlightuserdata(L_, const_cast<void*>(object));
                lua_pushlstring(L_, text.data(), text.size());
                lua_rawset(L_, -3);
            }
        }
    }

    lua_State* L_;
    int work_ = 0;
    int pending_ = 0;
    std::unordered_map<const void*, Entry> entries_;
    std::vector<const void*> order_[kKinds];
};

int snapshotLua(lua_State* L) {
    Snapshot snapshot(L);
    snapshot.run();
    return 1;
}

}  // namespace

int luaopen_snapshot(lua_State* L) {
    if (!lua_pushthread(L)) return luaL_error(L, "Must require in main thread");
    lua_setfield(L, LUA_REGISTRYINDEX, "mainthread");
    lua_pushcfunction(L, snapshotLua);
    return 1;
}
