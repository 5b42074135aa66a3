#pragma once
// Fixture of the lsocket tests: a Lua state with the module as the global `lsocket`, a
// `log` that collects what the module logs, small Lua helpers, and the Python peer
// (tests/script/lsocket_peer.py) on 127.0.0.1 with a port the kernel chose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/libs/NativeLibs.h"
#include "support/LuaTestState.h"
#include "support/PythonPeerProcess.h"

namespace zvtest {

class LSocketFixture : public ::testing::Test {
protected:
    void SetUp() override {
        lua_State* L = lua.L();
        ASSERT_EQ(luaopen_lsocket(L), 1);
        lua_setglobal(L, "lsocket");
        ASSERT_TRUE(lua.run(kPrelude)) << lua.lastError();
    }

    // Runs a chunk; a failure is reported with its Lua message.
    bool run(const std::string& chunk) {
        bool ok = lua.run(chunk);
        EXPECT_TRUE(ok) << lua.lastError();
        return ok;
    }
    std::string eval(const std::string& expression) { return lua.eval(expression); }

    void setGlobal(const char* name, const std::string& value) {
        lua_pushlstring(lua.L(), value.data(), value.size());
        lua_setglobal(lua.L(), name);
    }
    void setGlobal(const char* name, int value) {
        lua_pushinteger(lua.L(), value);
        lua_setglobal(lua.L(), name);
    }

    // Starts the peer; returns its first line ("port N" or "path P"), "" when it did not start.
    std::string startPeer(const std::vector<std::string>& args) {
        if (!peer.start(scriptTestFile("lsocket_peer.py"), args)) return "";
        std::string first;
        if (!peer.readLine(&first)) return "";
        if (first.compare(0, 5, "port ") == 0) peerPort = std::stoi(first.substr(5));
        return first;
    }

    // A TCP peer with the global `c` connected to it, accepted and writable.
    void connectToPeer() {
        ASSERT_NE(startPeer({"tcp"}), "");
        setGlobal("peerPort", peerPort);
        ASSERT_TRUE(run("c = assert(lsocket.connect('127.0.0.1', peerPort))"));
        ASSERT_EQ(peer.call("accept"), "accepted");
        ASSERT_EQ(eval("writable(c)"), "true");
    }

    // The peer's answer to reading `n` outgoing packets, one line each.
    std::vector<std::string> peerPackets(int n, bool brief = false) {
        std::vector<std::string> lines;
        if (!peer.writeLine("packets " + std::to_string(n) + (brief ? " brief" : ""))) return lines;
        std::string line;
        for (int i = 0; i < n && peer.readLine(&line); ++i) {
            lines.push_back(line);
            if (line.compare(0, 6, "error ") == 0) break;
        }
        return lines;
    }

    LuaTestState lua;
    PythonPeerProcess peer;
    int peerPort = 0;

    static constexpr const char* kPrelude = R"(
        logged = {}
        function log(text) logged[#logged + 1] = text end
        function lastLog() return logged[#logged] end
        function hex(text)
            return (text:gsub(".", function(ch) return string.format("%02X", ch:byte()) end))
        end
        function readable(s, seconds) return lsocket.select({s}, seconds or 3) ~= false end
        function writable(s, seconds)
            local r, w = lsocket.select({}, {s}, seconds or 3)
            return r ~= false and #w > 0
        end
        -- sendpack until everything is out
        function flush(s)
            for i = 1, 100000 do
                local ok, err = s:sendpack()
                if ok then return true end
                if ok == nil then error("sendpack failed: " .. tostring(err)) end
                writable(s)
            end
            error("sendpack never finished")
        end
        -- the next complete incoming packet's command, receiving as needed
        function nextPacket(s)
            for i = 1, 1000 do
                local command = s:unpackcmd()
                if command then return command end
                assert(readable(s), "no data from the peer")
                local ok, err = s:recvpack()
                if ok == nil then return nil, err or "closed" end
            end
        end
        -- the values as one text, nil shown as "nil"
        function show(...)
            local out = {}
            for i = 1, select("#", ...) do out[i] = tostring((select(i, ...))) end
            return table.concat(out, ",")
        end
    )";
};

}  // namespace zvtest
