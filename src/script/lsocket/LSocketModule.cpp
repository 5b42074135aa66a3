// Module functions of "lsocket" (connect, bind, select, resolve), socket creation and the
// address helpers the methods share.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "script/libs/NativeLibs.h"
#include "script/lsocket/LSocket.h"

namespace lsock {

namespace {

enum Kind { kTcp, kUdp, kMcast };

// An optional leading "tcp", "udp" or "mcast"; moves *arg past it.
Kind readKind(lua_State* L, int* arg) {
    if (lua_type(L, *arg) != LUA_TSTRING) return kTcp;
    const char* text = lua_tostring(L, *arg);
    Kind kind;
    if (std::strcmp(text, "tcp") == 0) {
        kind = kTcp;
    } else if (std::strcmp(text, "udp") == 0) {
        kind = kUdp;
    } else if (std::strcmp(text, "mcast") == 0) {
        kind = kMcast;
    } else {
        // An unknown word is left for the caller to read as the address: connect("example", 80)
        // gives kTcp with *arg still 1, while connect("udp", "example", 80) gives kUdp and moves
        // *arg to 2.
        return kTcp;
    }
    ++*arg;
    return kind;
}

bool setFlag(int fd, int level, int name, int value) {
    return setsockopt(fd, level, name, &value, sizeof value) == 0;
}

bool setNonBlocking(int fd) {
    // The current flags are read first because F_SETFL replaces the whole set.
    int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool isMulticastAddress(const SocketAddress& a) {
    if (a.family == AF_INET) {
        uint32_t host = ntohl(reinterpret_cast<const sockaddr_in*>(&a.storage)->sin_addr.s_addr);
        return (host & 0xF0000000u) == 0xE0000000u;
    }
    if (a.family == AF_INET6) return IN6_IS_ADDR_MULTICAST(&reinterpret_cast<const sockaddr_in6*>(&a.storage)->sin6_addr);
    return false;
}

// Errors after the object exists: close what was opened, answer nil and the text.
int failWith(lua_State* L, LSocket* s, int error) {
    closeSocket(s);
    return pushErrno(L, error);
}

// A new non-blocking socket for `address` on top of the stack (a userdata of ours); null with
// (nil, message) pushed instead when the system refuses it.
LSocket* openSocket(lua_State* L, const SocketAddress& address, int socktype, Kind kind) {
    LSocket* s = newSocket(L);
    if (!s) return nullptr;
    s->fd = socket(address.family, socktype | SOCK_CLOEXEC, address.protocol);
    if (s->fd < 0) {
        // errno is passed by value, so it is read before failWith closes anything and could change
        // it. The userdata stays on the stack below nil and the text; callers return only the top
        // two values.
        failWith(L, s, errno);
        return nullptr;
    }
    s->family = address.family;
    s->type = socktype;
    s->mcast = kind == kMcast;
    s->protocol = address.protocol;
    if (!setNonBlocking(s->fd)) {
        failWith(L, s, errno);
        return nullptr;
    }
    // Lets a listener bind its port again while connections of an earlier one linger in TIME_WAIT;
    // a refusal is ignored.
    setFlag(s->fd, SOL_SOCKET, SO_REUSEADDR, 1);
    return s;
}

// A socket of `kind` for the address text and port (`local`: a unix-domain name), opened
// for connecting or, when `passive`, for binding; the parsed address in *address. Null with
// (nil, message) pushed when the address is refused or the system refuses the socket.
LSocket* openForAddress(lua_State* L, Kind kind, const char* text, size_t length, bool local, int port, bool passive,
                        SocketAddress* address) {
    if (local && kind == kMcast) {
        pushError(L, "multicast not available for unix domain sockets.");
        return nullptr;
    }
    int socktype = kind == kTcp ? SOCK_STREAM : SOCK_DGRAM;
    if (const char* error = makeAddress(text, length, port, socktype, passive, AF_UNSPEC, address)) {
        pushError(L, error);
        return nullptr;
    }
    return openSocket(L, *address, socktype, kind);
}

// Takes an optional kind, the address and, unless the name is local, a port and a multicast TTL.
// Success may only mean that the connect has begun: after EINPROGRESS the script can wait with
// select's write list and then ask status whether it worked.
int connectLua(lua_State* L) {
    int arg = 1;
    Kind kind = readKind(L, &arg);
    size_t length = 0;
    const char* text = luaL_checklstring(L, arg, &length);
    bool local = isLocalAddress(text);
    int port = 0;
    // A TTL of 1 keeps multicast datagrams on the local network. The argument is read for other
    // inet kinds too, but applied only to multicast sockets.
    int ttl = 1;
    if (!local) {
        if (!readPort(L, arg + 1, &port)) return pushError(L, "invalid port");
        ttl = static_cast<int>(luaL_optinteger(L, arg + 2, 1));
    }
    SocketAddress address;
    LSocket* s = openForAddress(L, kind, text, length, local, port, false, &address);
    if (!s) return 2;
    if (s->mcast) {
        setFlag(s->fd, SOL_SOCKET, SO_BROADCAST, 1);
        bool ok = address.family == AF_INET6 ? setFlag(s->fd, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, ttl)
                                             : setFlag(s->fd, IPPROTO_IP, IP_MULTICAST_TTL, ttl);
        if (!ok) return failWith(L, s, errno);
    }
    int rc;
    do {
        rc = ::connect(s->fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0 && errno != EINPROGRESS) return failWith(L, s, errno);
    // Nagle's algorithm would hold small packets back while earlier data awaits its
    // acknowledgement. Local sockets have no TCP layer to set this on.
    if (s->type == SOCK_STREAM && address.family != AF_UNIX) setFlag(s->fd, IPPROTO_TCP, TCP_NODELAY, 1);
    setFlag(s->fd, SOL_SOCKET, SO_RCVBUF, 65536);
    return 1;
}

int bindLua(lua_State* L) {
    int arg = 1;
    Kind kind = readKind(L, &arg);
    const char* text = "0.0.0.0";
    size_t length = 7;
    // A string in this place is taken as the address, so when the address is left out the port
    // must be a real number: bind("9000") would read 9000 as the address and then find no port.
    if (lua_type(L, arg) == LUA_TSTRING) text = lua_tolstring(L, arg++, &length);
    bool local = isLocalAddress(text);
    int port = 0;
    if (!local) {
        if (!readPort(L, arg, &port)) return pushError(L, "invalid port");
        ++arg;
    }
    int backlog = static_cast<int>(luaL_optinteger(L, arg, 5));
    SocketAddress address;
    LSocket* s = openForAddress(L, kind, text, length, local, port, true, &address);
    if (!s) return 2;
    if (s->mcast) setFlag(s->fd, SOL_SOCKET, SO_BROADCAST, 1);
    if (::bind(s->fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) < 0) {
        return failWith(L, s, errno);
    }
    // A multicast socket bound to a group address receives that group's datagrams.
    if (s->mcast && isMulticastAddress(address)) {
        int rc;
        if (address.family == AF_INET) {
            ip_mreq request{};
            request.imr_multiaddr = reinterpret_cast<const sockaddr_in*>(&address.storage)->sin_addr;
            // INADDR_ANY leaves the choice of interface to the kernel, as the zeroed interface
            // index does in the inet6 branch.
            request.imr_interface.s_addr = htonl(INADDR_ANY);
            rc = setsockopt(s->fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request);
        } else {
            ipv6_mreq request{};
            request.ipv6mr_multiaddr = reinterpret_cast<const sockaddr_in6*>(&address.storage)->sin6_addr;
            rc = setsockopt(s->fd, IPPROTO_IPV6, IPV6_JOIN_GROUP, &request, sizeof request);
        }
        if (rc < 0) return failWith(L, s, errno);
    }
    if (s->type == SOCK_STREAM) {
        if (listen(s->fd, backlog) < 0) return failWith(L, s, errno);
        s->listening = 1;
    }
    return 1;
}

// luaL_error does not return; the int result only lets callers write `return optionError(L)`.
int optionError(lua_State* L) { return luaL_error(L, "bad argument to 'select' (invalid option)"); }

// Adds the open sockets of the table at `index` to `polls` (and their objects to the
// anchor table, in the same order).
void collect(lua_State* L, int index, short events, int anchor, std::vector<pollfd>* polls) {
    lua_pushnil(L);
    // lua_next needs the key back on top at each turn, so both branches below remove the value:
    // lua_rawseti for an open socket, lua_pop for a closed one, which is skipped.
    while (lua_next(L, index)) {
        LSocket* s = static_cast<LSocket*>(luaL_testudata(L, -1, kMetatable));
        if (!s) luaL_error(L, "bad argument to 'select' (tables can only contain sockets)");
        if (s->fd >= 0) {
            polls->push_back(pollfd{s->fd, events, 0});
            // Position links the two: polls[i] belongs to anchor[i + 1]. With two sockets to read
            // and one to write, polls 0 and 1 are the readers and 2 is the writer, anchored at 1,
            // 2 and 3. A socket in both lists gets two entries.
            lua_rawseti(L, anchor, static_cast<int>(polls->size()));
        } else {
            lua_pop(L, 1);
        }
    }
}

// Takes select(read, write, timeout) or select(read, timeout), where nil may stand for either
// table. Answers the ready readers and the ready writers as two tables, false on time-out, or nil
// and an error text.
int selectLua(lua_State* L) {
    int top = lua_gettop(L);
    if (top > 3) return optionError(L);
    int readList = 0;
    int writeList = 0;
    int timeoutArg = 0;
    int t1 = lua_type(L, 1);
    if (t1 == LUA_TTABLE) {
        readList = 1;
    } else if (t1 != LUA_TNIL && t1 != LUA_TNONE) {
        return optionError(L);
    }
    int t2 = lua_type(L, 2);
    if (t2 == LUA_TTABLE) {
        writeList = 2;
    } else if (t2 == LUA_TNUMBER) {
        timeoutArg = 2;
    } else if (t2 != LUA_TNIL && t2 != LUA_TNONE) {
        return optionError(L);
    }
    int t3 = lua_type(L, 3);
    // A number here is the time-out only if the second argument was not one already; two time-outs
    // end in optionError.
    if (t3 == LUA_TNUMBER && timeoutArg == 0) {
        timeoutArg = 3;
    } else if (t3 != LUA_TNIL && t3 != LUA_TNONE) {
        return optionError(L);
    }

    std::vector<pollfd> polls;
    lua_newtable(L);
    int anchor = lua_gettop(L);
    if (readList) collect(L, readList, POLLIN, anchor, &polls);
    size_t readCount = polls.size();
    if (writeList) collect(L, writeList, POLLOUT, anchor, &polls);

    int timeoutMs = -1;
    if (timeoutArg) {
        double seconds = lua_tonumber(L, timeoutArg);
        // Rounded up so that a short wait does not become a zero-length poll: 0.0004 s gives 1 ms.
        // Negative values and NaN give 0, an immediate check, and anything too large for an int is
        // held at INT_MAX. Without the argument, -1 lets poll wait without limit.
        double ms = std::ceil(seconds * 1000.0);
        timeoutMs = !(ms > 0) ? 0 : ms >= INT_MAX ? INT_MAX : static_cast<int>(ms);
    }
    // With nothing to watch and no limit, poll would have no reason to return. With a time-out and
    // no sockets the call simply sleeps and answers false.
    if (polls.empty() && timeoutMs < 0) return pushError(L, "no open sockets to check and no timeout set");
    int ready;
    do {
        ready = poll(polls.data(), polls.size(), timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return pushErrno(L, errno);
    if (ready == 0) {
        lua_pushboolean(L, 0);
        return 1;
    }
    // poll reports POLLERR and POLLHUP unasked. Counting them as ready hands a failed or hung-up
    // connection to the script, whose next call on the socket can then find out.
    const short readEvents = POLLIN | POLLPRI | POLLERR | POLLHUP;
    const short writeEvents = POLLOUT | POLLERR | POLLHUP;
    lua_newtable(L);
    int n = 0;
    for (size_t i = 0; i < readCount; ++i) {
        if (polls[i].revents & readEvents) {
            // Taken from the anchor table, so the script gets back the same userdata it passed in
            // and can compare them.
            lua_rawgeti(L, anchor, static_cast<int>(i + 1));
            lua_rawseti(L, -2, ++n);
        }
    }
    if (writeList) {
        lua_newtable(L);
        n = 0;
        for (size_t i = readCount; i < polls.size(); ++i) {
            if (polls[i].revents & writeEvents) {
                lua_rawgeti(L, anchor, static_cast<int>(i + 1));
                lua_rawseti(L, -2, ++n);
            }
        }
    } else {
        lua_getfield(L, LUA_REGISTRYINDEX, kEmptyTable);
    }
    return 2;
}

struct AddrInfoFree {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

// Answers an array of {family, addr} tables in the resolver's order, or nil and the resolver's
// message. getaddrinfo returns only when the lookup is finished, so the call lasts as long as that
// takes.
int resolveLua(lua_State* L) {
    const char* host = luaL_checkstring(L, 1);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;  // one entry per address, not one per socket type
    addrinfo* found = nullptr;
    int rc = getaddrinfo(host, nullptr, &hints, &found);
    if (rc != 0) return pushError(L, gai_strerror(rc));
    std::unique_ptr<addrinfo, AddrInfoFree> list(found);
    lua_newtable(L);
    int n = 0;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        // Skipped entries do not advance n, so they leave no holes in the array.
        if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
        char text[INET6_ADDRSTRLEN];
        const void* raw = a->ai_family == AF_INET
                              ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr)
                              : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr);
        if (!inet_ntop(a->ai_family, raw, text, sizeof text)) continue;
        lua_createtable(L, 0, 2);
        lua_pushstring(L, a->ai_family == AF_INET ? "inet" : "inet6");
        lua_setfield(L, -2, "family");
        lua_pushstring(L, text);
        lua_setfield(L, -2, "addr");
        lua_rawseti(L, -2, ++n);
    }
    return 1;
}

// Serves as __newindex of the shared empty table. That table holds no keys, so a plain assignment
// finds none and lands here, where it is dropped without an error.
int ignoreWrite(lua_State*) { return 0; }

// The __gc handler, which also has to cope with sockets whose setup failed halfway: closeSocket
// skips fd -1 and delete[] accepts null. A socket closed by the script keeps its buffers until
// this point.
int collectSocket(lua_State* L) {
    LSocket* s = static_cast<LSocket*>(luaL_checkudata(L, 1, kMetatable));
    closeSocket(s);
    delete[] s->recvBuf;
    delete[] s->sendBuf;
    s->recvBuf = nullptr;
    s->sendBuf = nullptr;
    return 0;
}

int socketToString(lua_State* L) {
    LSocket* s = checkSocket(L, 1);
    lua_pushfstring(L, "%s: %p", kMetatable, static_cast<void*>(s));
    return 1;
}

}  // namespace

LSocket* checkSocket(lua_State* L, int index) { return static_cast<LSocket*>(luaL_checkudata(L, index, kMetatable)); }

LSocket* newSocket(lua_State* L) {
    LSocket* s = static_cast<LSocket*>(lua_newuserdata(L, sizeof(LSocket)));
    std::memset(s, 0, sizeof *s);
    // Zero is a valid descriptor, so fd must become -1 before the metatable goes on; from then on
    // the collector may close whatever fd holds.
    s->fd = -1;
    s->type = -1;
    luaL_getmetatable(L, kMetatable);
    lua_setmetatable(L, -2);
    // Allocated after the metatable is set, so that if only one of the two succeeds, collectSocket
    // still frees it. nothrow gives null instead of a C++ exception that would have to cross Lua's
    // own frames.
    s->recvBuf = new (std::nothrow) unsigned char[kBufferSize];
    s->sendBuf = new (std::nothrow) unsigned char[kBufferSize];
    if (!s->recvBuf || !s->sendBuf) {
        pushError(L, "not enough memory for the socket buffers");
        return nullptr;
    }
    return s;
}

// Can be called again: with fd already -1 it closes nothing and returns 0. fd is reset even when
// close fails, since Linux releases the descriptor anyway and its number may soon belong to
// another file. errno stays as close set it, for closeLua to read.
int closeSocket(LSocket* s) {
    int rc = 0;
    if (s->fd >= 0) rc = ::close(s->fd);
    s->fd = -1;
    s->type = -1;
    s->listening = 0;
    return rc;
}

int pushError(lua_State* L, const char* text) {
    lua_pushnil(L);
    lua_pushstring(L, text);
    return 2;
}

int pushErrno(lua_State* L, int error) { return pushError(L, std::strerror(error)); }

// Reads errno itself, so it must come right after the failed call, before anything that could
// change the value.
int pushFailure(lua_State* L) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
        lua_pushboolean(L, 0);
        return 1;
    }
    return pushErrno(L, errno);
}

int pushNothingReceived(lua_State* L, ssize_t got) {
    if (got < 0) return pushFailure(L);
    lua_pushnil(L);
    return 1;
}

void logf(lua_State* L, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    lua_getglobal(L, "log");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        // Passed through "%s" so that a percent sign in the finished text is not read as a format
        // again.
        android::logPrint(android::LOG_WARN, "lsocket", "%s", text);
        return;
    }
    lua_pushstring(L, text);
    // A failing log function must not turn a logged refusal into a raised error.
    if (lua_pcall(L, 1, 0, 0) != 0) {
        android::logPrint(android::LOG_WARN, "lsocket", "%s (log failed: %s)", text,
                          lua_isstring(L, -1) ? lua_tostring(L, -1) : "?");
        lua_pop(L, 1);
    }
}

bool isLocalAddress(const char* text) { return text[0] == '@' || std::strchr(text, '/') != nullptr; }

const char* makeAddress(const char* text, size_t length, int port, int socktype, bool passive, int family,
                        SocketAddress* out) {
    // The zeroing also supplies the leading NUL of an abstract name and protocol 0 for local
    // sockets.
    std::memset(out, 0, sizeof *out);
    if (isLocalAddress(text)) {
        sockaddr_un* un = reinterpret_cast<sockaddr_un*>(&out->storage);
        un->sun_family = AF_UNIX;
        const size_t room = sizeof un->sun_path;  // 108, a path name also needs its NUL
        if (text[0] == '@') {
            // Abstract name: a leading NUL, then exactly the name's bytes.
            if (length - 1 > room - 1) return "unix domain path too long";
            std::memcpy(un->sun_path + 1, text + 1, length - 1);
            // For "@game", with length 5, the NUL takes the place of '@' and four bytes follow, so
            // the address is the offset of sun_path plus 5. The exact length matters because an
            // abstract name has no terminator and may itself contain NULs.
            out->length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
        } else {
            // A file path ends at its first NUL, so strlen is used rather than `length`; at most
            // 107 characters fit beside the terminator.
            size_t pathLength = std::strlen(text);
            if (pathLength > room - 1) return "unix domain path too long";
            std::memcpy(un->sun_path, text, pathLength + 1);
            out->length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + pathLength + 1);
        }
        out->family = AF_UNIX;
        return nullptr;
    }
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = socktype;
    hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
    unsigned char probe[sizeof(in6_addr)];
    if (inet_pton(AF_INET, text, probe) == 1 || inet_pton(AF_INET6, text, probe) == 1) {
        hints.ai_flags |= AI_NUMERICHOST;  // numeric texts never reach the resolver
    }
    char service[16];
    std::snprintf(service, sizeof service, "%d", port);
    addrinfo* found = nullptr;
    int rc = getaddrinfo(text, service, &hints, &found);
    if (rc != 0) return gai_strerror(rc);
    std::unique_ptr<addrinfo, AddrInfoFree> list(found);
    // The first inet or inet6 entry is taken; the rest of the list is dropped, so callers have no
    // second address to fall back on.
    for (const addrinfo* a = found; a; a = a->ai_next) {
        if ((a->ai_family == AF_INET || a->ai_family == AF_INET6) && a->ai_addrlen <= sizeof out->storage) {
            std::memcpy(&out->storage, a->ai_addr, a->ai_addrlen);
            out->length = a->ai_addrlen;
            out->family = a->ai_family;
            out->protocol = a->ai_protocol;
            return nullptr;
        }
    }
    return "unknown address family";
}

// Missing, nil and non-numeric arguments raise a Lua error; a number that is negative, above
// 65535, fractional or NaN answers false and leaves *port as it was. Numeric strings such as "80"
// pass.
bool readPort(lua_State* L, int index, int* port) {
    if (lua_type(L, index) == LUA_TNONE) luaL_argerror(L, index, "number expected, got no value.");
    double value = luaL_checknumber(L, index);
    // The resolver would take 70000 as 4464: a port out of range is refused instead.
    if (!(value >= 0 && value <= 65535) || value != std::floor(value)) return false;
    *port = static_cast<int>(value);
    return true;
}

void pushAddressTable(lua_State* L, const sockaddr* address, socklen_t length) {
    lua_newtable(L);
    // The kernel can report a zero-length address, as for a datagram from an unbound local socket,
    // and then leaves the struct unwritten; the family is therefore read only when the length
    // covers it.
    int family = length >= sizeof(sa_family_t) ? address->sa_family : AF_UNSPEC;
    if (family == AF_INET || family == AF_INET6) {
        char text[INET6_ADDRSTRLEN] = "";
        int port;
        if (family == AF_INET) {
            const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(address);
            inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            port = ntohs(in->sin_port);
        } else {
            const sockaddr_in6* in6 = reinterpret_cast<const sockaddr_in6*>(address);
            inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
            port = ntohs(in6->sin6_port);
        }
        lua_pushstring(L, family == AF_INET ? "inet" : "inet6");
        lua_setfield(L, -2, "family");
        lua_pushstring(L, text);
        lua_setfield(L, -2, "addr");
        lua_pushinteger(L, port);
        lua_setfield(L, -2, "port");
    } else if (family == AF_UNIX) {
        const sockaddr_un* un = reinterpret_cast<const sockaddr_un*>(address);
        // An unnamed local socket has only the family, so pathLength is 0 and addr becomes an
        // empty string.
        size_t pathLength = length > offsetof(sockaddr_un, sun_path) ? length - offsetof(sockaddr_un, sun_path) : 0;
        lua_pushliteral(L, "unix");
        lua_setfield(L, -2, "family");
        // Mirrors makeAddress: a leading NUL marks an abstract name, so the address made from
        // "@game" has pathLength 5 and reads back as "@game".
        if (pathLength > 0 && un->sun_path[0] == '\0') {
            lua_pushliteral(L, "@");
            lua_pushlstring(L, un->sun_path + 1, pathLength - 1);
            lua_concat(L, 2);
        } else {
            lua_pushlstring(L, un->sun_path, strnlen(un->sun_path, pathLength));
        }
        lua_setfield(L, -2, "addr");
    } else {
        lua_pushliteral(L, "unknown");
        lua_setfield(L, -2, "family");
    }
}

// Pushes two values in every case, so that accept and recvfrom can return a fixed count of three.
int pushAddressAndPort(lua_State* L, const sockaddr* address, socklen_t length) {
    int family = length >= sizeof(sa_family_t) ? address->sa_family : AF_UNSPEC;
    char text[INET6_ADDRSTRLEN] = "";
    if (family == AF_INET) {
        const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(address);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        lua_pushstring(L, text);
        lua_pushinteger(L, ntohs(in->sin_port));
    } else if (family == AF_INET6) {
        const sockaddr_in6* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        lua_pushstring(L, text);
        lua_pushinteger(L, ntohs(in6->sin6_port));
    } else {
        lua_pushnil(L);
        lua_pushnil(L);
    }
    return 2;
}

}  // namespace lsock

// The metatable and the shared table are set up only when the registry lacks them, so opening the
// module again in the same Lua state leaves existing sockets with a metatable that checkSocket
// still accepts. The module table itself is new on each call.
int luaopen_lsocket(lua_State* L) {
    using namespace lsock;
    if (luaL_newmetatable(L, kMetatable)) {
        lua_createtable(L, 0, 16);
        luaL_setfuncs(L, kSocketMethods, 0);
        luaL_setfuncs(L, kPacketMethods, 0);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, collectSocket);
        lua_setfield(L, -2, "__gc");
        lua_pushcfunction(L, socketToString);
        lua_setfield(L, -2, "__tostring");
    }
    lua_pop(L, 1);

    // Answered by select when it has no write list to report: reads empty, ignores
    // writes and keeps its metatable to itself, so one shared table can be handed out.
    lua_getfield(L, LUA_REGISTRYINDEX, kEmptyTable);
    bool have = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!have) {
        lua_newtable(L);
        lua_createtable(L, 0, 2);
        lua_pushcfunction(L, ignoreWrite);
        lua_setfield(L, -2, "__newindex");
        // With a false __metatable, getmetatable answers false and setmetatable raises an error,
        // so an ordinary script call cannot take __newindex off the table.
        lua_pushboolean(L, 0);
        lua_setfield(L, -2, "__metatable");
        lua_setmetatable(L, -2);
        lua_setfield(L, LUA_REGISTRYINDEX, kEmptyTable);
    }

    static const luaL_Reg functions[] = {
        {"connect", connectLua},
        {"bind", bindLua},
        {"select", selectLua},
        {"resolve", resolveLua},
        {nullptr, nullptr},
    };
    lua_createtable(L, 0, 7);
    luaL_setfuncs(L, functions, 0);
    lua_pushliteral(L, "0.0.0.0");
    lua_setfield(L, -2, "INADDR_ANY");
    lua_pushliteral(L, "::0");
    lua_setfield(L, -2, "IN6ADDR_ANY");
    lua_pushliteral(L, "1.3");
    lua_setfield(L, -2, "_VERSION");
    return 1;
}
