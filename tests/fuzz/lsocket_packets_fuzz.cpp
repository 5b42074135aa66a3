// Framed packets from a peer, as the game's scripts take them: the bytes arrive on a real
// connected socket, recvpack takes them in, then unpackcmd and unpackfmt read every
// complete packet with a format the input chooses, and recvpack compacts what is left.
//
// Input: u8 format length (modulo 16), that many format letters (each byte picks one), then
// the bytes the peer sends.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "script/libs/NativeLibs.h"
#include "script/lsocket/LSocket.h"

namespace {

lua_State* g_L = nullptr;
int g_peerFd = -1;

void tearDown() {
    lua_close(g_L);  // the sockets and their buffers go with the state
    g_L = nullptr;
}

// A Lua state with the module, a log that keeps nothing, and `c` connected to a peer.
void setUp() {
    g_L = luaL_newstate();
    std::atexit(tearDown);
    luaL_openlibs(g_L);
    ZV_FUZZ_CHECK(luaopen_lsocket(g_L) == 1);
    lua_setglobal(g_L, "lsocket");
    const std::string address = "@zv_fuzz_lsocket_" + std::to_string(getpid());
    lua_pushlstring(g_L, address.data(), address.size());
    lua_setglobal(g_L, "address");
    const char* chunk = R"(
        function log() end
        server = assert(lsocket.bind(address))
        c = assert(lsocket.connect(address))
        for i = 1, 100 do
            peer = server:accept()
            if peer then break end
            lsocket.select({server}, 0.1)
        end
        assert(peer, "no connection")
        return peer:getfd()
    )";
    ZV_FUZZ_CHECK(luaL_dostring(g_L, chunk) == 0);
    g_peerFd = int(lua_tointeger(g_L, -1));
    lua_settop(g_L, 0);
}

lsock::LSocket* client() {
    lua_getglobal(g_L, "c");
    lsock::LSocket* s = static_cast<lsock::LSocket*>(lua_touserdata(g_L, -1));
    lua_pop(g_L, 1);
    return s;
}

// Calls c:<method>(args...) protected; leaves the results on the stack.
int callMethod(const char* method, const char* argument) {
    int top = lua_gettop(g_L);
    lua_getglobal(g_L, "c");
    lua_getfield(g_L, -1, method);
    lua_insert(g_L, -2);
    int args = 1;
    if (argument) {
        lua_pushstring(g_L, argument);
        ++args;
    }
    if (lua_pcall(g_L, args, LUA_MULTRET, 0) != 0) lua_pop(g_L, 1);
    return lua_gettop(g_L) - top;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    if (!g_L) setUp();
    zvfuzz::InputReader in(data, size);
    static const char kLetters[] = "cChHiIlLfsSbx";
    std::string format;
    for (uint8_t n = in.byte() % 16; n > 0; --n) format += kLetters[in.byte() % 13];
    const std::vector<uint8_t> bytes = in.rest();

    // Each input starts with an empty receive buffer.
    lsock::LSocket* s = client();
    s->recvHeld = s->recvPayload = s->recvEnd = 0;
    s->recvCommand = 0;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(g_peerFd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += std::size_t(n);
    }
    for (int round = 0; round < 2; ++round) {
        lua_settop(g_L, 0);
        callMethod("recvpack", nullptr);
        for (int packet = 0; packet < 4096; ++packet) {
            lua_settop(g_L, 0);
            if (callMethod("unpackcmd", nullptr) != 1 || lua_isnil(g_L, -1)) break;
            lua_settop(g_L, 0);
            callMethod("unpackfmt", format.c_str());
            ZV_FUZZ_CHECK(s->recvPayload <= s->recvEnd && s->recvEnd <= s->recvHeld);
        }
    }
    // Whatever a packet left unread goes, so the next input starts clean.
    unsigned char sink[4096];
    while (::recv(s->fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
    }
    lua_settop(g_L, 0);
    lua_gc(g_L, LUA_GCSTEP, 0);
    return 0;
}
