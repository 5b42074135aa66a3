// Framed packets on loopback against raw sockets, in one run. One trip is one packet of
// items "ihS" (a number, a short and a text of the given size):
//   script -> peer: packcmd + packfmt + sendpack from Lua, the bytes read raw by the peer,
//                   against a raw send of the same bytes and the same raw read;
//   peer -> script: the packet sent raw, then recvpack + unpackcmd + unpackfmt in Lua,
//                   against the same raw send and a raw read of the same bytes.
// The ratios at the end are times per trip.
#include <benchmark/benchmark.h>

#include "BenchRatio.h"
#include <lua.hpp>
#include <sys/socket.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "script/libs/NativeLibs.h"

namespace {

const char* kSetUp = R"(
    local lsocket = ...
    srv = assert(lsocket.bind("127.0.0.1", 0))
    c = assert(lsocket.connect("127.0.0.1", srv:info("socket").port))
    assert(lsocket.select({srv}, 2))
    a = assert(srv:accept())
    assert(lsocket.select({}, {c}, 2))
    function packSend(k)
        c:packcmd(7)
        c:packfmt("ihS", k, 3, payload)
        return c:sendpack()
    end
    function recvUnpack()
        for i = 1, 100000 do
            local command = a:unpackcmd()
            if command then
                local k, three, text = a:unpackfmt("ihS")
                return k
            end
            a:recvpack()
        end
    end
)";

struct Bench {
    lua_State* L = luaL_newstate();
    int clientFd = -1;    // c: the script's sending socket
    int acceptedFd = -1;  // a: the script's receiving socket
    int packSend = LUA_NOREF;
    int recvUnpack = LUA_NOREF;
    bool ready = false;

    Bench() {
        luaL_openlibs(L);
        if (luaL_loadstring(L, kSetUp) != 0) {
            report();
            return;
        }
        luaopen_lsocket(L);
        if (lua_pcall(L, 1, 0, 0) != 0) {
            report();
            return;
        }
        clientFd = fd("c");
        acceptedFd = fd("a");
        lua_getglobal(L, "packSend");
        packSend = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_getglobal(L, "recvUnpack");
        recvUnpack = luaL_ref(L, LUA_REGISTRYINDEX);
        ready = clientFd >= 0 && acceptedFd >= 0;
    }
    ~Bench() { lua_close(L); }

    void report() {
        std::fprintf(stderr, "set-up failed: %s\n", lua_tostring(L, -1));
        lua_pop(L, 1);
    }

    int fd(const char* name) {
        lua_getglobal(L, name);
        lua_getfield(L, -1, "getfd");
        lua_pushvalue(L, -2);
        lua_call(L, 1, 1);
        int value = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 2);
        return value;
    }

    void setPayload(size_t size) {
        lua_pushstring(L, std::string(size, 'p').c_str());
        lua_setglobal(L, "payload");
    }

    // The packet packSend(k) writes: the length (2 bytes script -> peer, 4 bytes counting
    // themselves peer -> script), the type 7, the items' heads, then the payload.
    static std::vector<char> framed(size_t size, uint32_t k, bool incoming) {
        const size_t items = 4 + 2 + 2 + size;  // the int, the string's type and length, its bytes
        std::vector<char> b;
        b.reserve(16 + size);
        if (incoming) {
            const size_t length = 4 + 2 + items;  // the whole frame, its 4-byte length included
            b = {0, char(length >> 16), char(length >> 8), char(length), 0, 7};
        } else {
            const size_t length = 4 + items;
            b = {char(length >> 8), char(length), 0, 7};
        }
        const char heads[] = {char(k >> 24), char(k >> 16), char(k >> 8), char(k), 0, 3, char(size >> 8), char(size)};
        b.insert(b.end(), heads, heads + sizeof heads);
        b.resize(b.size() + size, 'p');
        return b;
    }
    static std::vector<char> outgoing(size_t size, uint32_t k) { return framed(size, k, false); }
    static std::vector<char> incoming(size_t size, uint32_t k) { return framed(size, k, true); }

    static bool sendAll(int fd, const std::vector<char>& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    // Reads exactly `size` bytes (the descriptors are non-blocking, so this spins).
    static bool recvAll(int fd, char* out, size_t size) {
        size_t done = 0;
        for (long spins = 0; done < size && spins < 100000000; ++spins) {
            ssize_t n = ::recv(fd, out + done, size - done, 0);
            if (n > 0) done += static_cast<size_t>(n);
            if (n == 0) return false;
        }
        return done == size;
    }

    bool call(int ref, lua_Integer argument) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushinteger(L, argument);
        bool ok = lua_pcall(L, 1, 1, 0) == 0 && !lua_isnil(L, -1) && lua_toboolean(L, -1);
        lua_pop(L, 1);
        return ok;
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

// Runs `trip` once per iteration; a failed trip ends the benchmark.
template <class Trip>
void runTrips(benchmark::State& state, Trip trip) {
    const Bench& b = bench();
    for (auto _ : state) {
        if (!b.ready || !trip()) {
            state.SkipWithError("trip failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// The bytes sent raw on the script's sending socket and read raw on its receiving one.
void runRawTrips(benchmark::State& state, const std::vector<char>& bytes) {
    Bench& b = bench();
    std::vector<char> got(bytes.size());
    runTrips(state, [&] {
        return Bench::sendAll(b.clientFd, bytes) && Bench::recvAll(b.acceptedFd, got.data(), got.size());
    });
}

void BM_PackfmtSendpack(benchmark::State& state) {
    Bench& b = bench();
    size_t size = static_cast<size_t>(state.range(0));
    b.setPayload(size);
    std::vector<char> got(Bench::outgoing(size, 0).size());
    runTrips(state, [&] { return b.call(b.packSend, 1) && Bench::recvAll(b.acceptedFd, got.data(), got.size()); });
}

void BM_RawSendOutgoing(benchmark::State& state) {
    runRawTrips(state, Bench::outgoing(static_cast<size_t>(state.range(0)), 1));
}

void BM_RecvpackUnpackfmt(benchmark::State& state) {
    Bench& b = bench();
    std::vector<char> bytes = Bench::incoming(static_cast<size_t>(state.range(0)), 1);
    runTrips(state, [&] { return Bench::sendAll(b.clientFd, bytes) && b.call(b.recvUnpack, 0); });
}

void BM_RawRecvIncoming(benchmark::State& state) {
    runRawTrips(state, Bench::incoming(static_cast<size_t>(state.range(0)), 1));
}

BENCHMARK(BM_PackfmtSendpack)->Arg(32)->Arg(1024);
BENCHMARK(BM_RawSendOutgoing)->Arg(32)->Arg(1024);
BENCHMARK(BM_RecvpackUnpackfmt)->Arg(32)->Arg(1024);
BENCHMARK(BM_RawRecvIncoming)->Arg(32)->Arg(1024);

}  // namespace

int main(int argc, char** argv) {
    bench::RatioReporter reporter;
    if (!bench::runWithRatios(&argc, argv, &reporter)) return 1;
    for (const char* size : {"32", "1024"}) {
        std::string s = size;
        reporter.printRatio(("packfmt + sendpack / raw send, text of " + s + " bytes").c_str(),
                            "BM_PackfmtSendpack/" + s, "BM_RawSendOutgoing/" + s);
        reporter.printRatio(("recvpack + unpackfmt / raw recv, text of " + s + " bytes").c_str(),
                            "BM_RecvpackUnpackfmt/" + s, "BM_RawRecvIncoming/" + s);
    }
    benchmark::Shutdown();
    return 0;
}
