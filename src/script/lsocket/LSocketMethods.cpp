// Socket methods of "lsocket": accept, receive and send, close, status and information.
// Errors answer nil and the system's error text; a call that would block answers false.
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "script/lsocket/LSocket.h"

namespace lsock {

namespace {

int pushFalse(lua_State* L) {
    lua_pushboolean(L, 0);
    return 1;
}

// On success this answers three values: the new socket, then the peer's host text and port, or nil
// and nil for a local-domain peer. With no connection waiting it answers a lone false.
int acceptLua(lua_State* L) {
    LSocket* s = checkSocket(L, 1);
    // poll skips negative descriptors and would report 0 ready, so without this check a closed
    // listener would answer false as if it were merely idle.
    if (s->fd < 0) return pushErrno(L, EBADF);
    pollfd p{s->fd, POLLIN, 0};
    int ready = poll(&p, 1, 0);
    if (ready < 0) return pushErrno(L, errno);
    if (ready == 0) return pushFalse(L);
    sockaddr_storage peer;
    socklen_t length = sizeof peer;
    int fd;
    do {
        // Linux does not pass O_NONBLOCK on from the listener, so the accepted descriptor asks for
        // it here; otherwise a later recv on it could block the Lua thread.
        fd = accept4(s->fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return pushFailure(L);
    LSocket* accepted = newSocket(L);
    // The descriptor is not stored in an object yet, so the collector would not close it; nil and
    // the error text are already on the stack.
    if (!accepted) {
        ::close(fd);
        return 2;
    }
    accepted->fd = fd;
    accepted->family = s->family;
    accepted->type = s->type;
    accepted->mcast = s->mcast;
    accepted->protocol = s->protocol;
    pushAddressAndPort(L, reinterpret_cast<sockaddr*>(&peer), length);
    return 3;
}

// A receive buffer for up to `wanted` bytes, and in *readSize how many to ask for. Large
// requests are cut to what the kernel holds (never below 64 KiB), since a receive cannot
// return more than that: recv(4 GiB) must not try to allocate 4 GiB. Null when even that
// cannot be had.
std::unique_ptr<char[]> receiveBuffer(int fd, size_t wanted, size_t* readSize) {
    constexpr size_t kFloor = 65536;
    size_t n = wanted;
    if (n > kFloor) {
        // With 500 bytes queued a request for 1048576 becomes 65536, with 100000 queued it becomes
        // 100000. If the ioctl fails the request stands uncut.
        int queued = 0;
        if (ioctl(fd, FIONREAD, &queued) == 0 && queued >= 0) {
            size_t held = static_cast<size_t>(queued) > kFloor ? static_cast<size_t>(queued) : kFloor;
            if (held < n) n = held;
        }
    }
    if (n == 0) n = 1;
    *readSize = wanted < n ? wanted : n;
    return std::unique_ptr<char[]>(new (std::nothrow) char[n]);
}

size_t checkSize(lua_State* L, const char* name, lua_Number defaultSize) {
    lua_Number size = luaL_optnumber(L, 2, defaultSize);
    // Written as a negation so that NaN, which fails both comparisons, is refused too. The limit
    // is the largest 32-bit value, so the cast below cannot overflow even where size_t has 32
    // bits; it drops fractions, turning 10.7 into 10.
    if (!(size >= 0 && size <= 4294967295.0)) luaL_error(L, "bad argument #1 to '%s' (invalid number)", name);
    return static_cast<size_t>(size);
}

// Reads from the descriptor into a temporary buffer and leaves recvBuf alone, so bytes taken here
// do not reach that buffer. On a datagram socket, whatever exceeds the requested size is lost with
// its datagram.
int recvLua(lua_State* L) {
    LSocket* s = checkSocket(L, 1);
    size_t size = 0;
    std::unique_ptr<char[]> buffer = receiveBuffer(s->fd, checkSize(L, "recv", 1024), &size);
    if (!buffer) return pushError(L, "not enough memory");
    ssize_t got;
    do {
        got = ::recv(s->fd, buffer.get(), size, 0);
    } while (got < 0 && errno == EINTR);
    // 0 means that the peer ended a stream, but an empty datagram gives 0 as well; both answer a
    // lone nil without an error text.
    if (got <= 0) return pushNothingReceived(L, got);
    lua_pushlstring(L, buffer.get(), static_cast<size_t>(got));
    return 1;
}

int recvfromLua(lua_State* L) {
    LSocket* s = checkSocket(L, 1);
    size_t size = 0;
    std::unique_ptr<char[]> buffer = receiveBuffer(s->fd, checkSize(L, "recvfrom", 4096), &size);
    if (!buffer) return pushError(L, "not enough memory");
    sockaddr_storage from;
    socklen_t length;
    ssize_t got;
    do {
        // The kernel overwrites length with the size of the address, so it is set again before
        // each try.
        length = sizeof from;
        got = ::recvfrom(s->fd, buffer.get(), size, 0, reinterpret_cast<sockaddr*>(&from), &length);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return pushNothingReceived(L, got);
    lua_pushlstring(L, buffer.get(), static_cast<size_t>(got));
    pushAddressAndPort(L, reinterpret_cast<sockaddr*>(&from), length);
    return 3;
}

int answerSend(lua_State* L, ssize_t sent) {
    if (sent >= 0) {
        lua_pushinteger(L, static_cast<lua_Integer>(sent));
        return 1;
    }
    return pushFailure(L);
}

// Answers the number of bytes the kernel took, which on a stream can be less than the string's
// length; the script then has to send the rest itself.
int sendLua(lua_State* L) {
    LSocket* s = checkSocket(L, 1);
    size_t length = 0;
    const char* data = luaL_checklstring(L, 2, &length);
    ssize_t sent;
    do {
        // MSG_NOSIGNAL turns a write to a broken connection into an EPIPE error; the default
        // action of SIGPIPE would end the process.
        sent = ::send(s->fd, data, length, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return answerSend(L, sent);
}

int sendtoLua(lua_State* L) {
    LSocket* s = checkSocket(L, 1);
    size_t length = 0;
    const char* data = luaL_checklstring(L, 2, &length);
    size_t textLength = 0;
    const char* text = luaL_checklstring(L, 3, &textLength);
    int port = 0;
    if (!isLocalAddress(text) && !readPort(L, 4, &port)) return pushError(L, "invalid port");
    // The lookup is limited to the socket's own family, since a host name that has both kinds of
    // address could otherwise resolve to one this socket cannot send to.
    int family = s->family == AF_INET || s->family == AF_INET6 ? s->family : AF_UNSPEC;
    SocketAddress address;
    if (const char* error = makeAddress(text, textLength, port, SOCK_DGRAM, false, family, &address)) {
        return pushError(L, error);
    }
    ssize_t sent;
    do {
        sent = ::sendto(s->fd, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address.storage),
                        address.length);
    } while (sent < 0 && errno == EINTR);
    return answerSend(L, sent);
}

int closeLua(lua_State* L) {
    LSocket* s = checkSocket(L, 1);
    // Noted first because closeSocket sets fd to -1; a second close therefore answers the EBADF
    // text instead of true.
    bool wasOpen = s->fd >= 0;
    int rc = closeSocket(s);
    if (!wasOpen) return pushErrno(L, EBADF);
    if (rc < 0 && errno != EINTR) return pushErrno(L, errno);  // after EINTR the descriptor is gone too
    lua_pushboolean(L, 1);
    return 1;
}

int statusLua(lua_State* L) {
    LSocket* s = checkSocket(L, 1);
    int error = 0;
    socklen_t length = sizeof error;
    // Reading SO_ERROR also clears it, so a failed connect is reported once. A connect still in
    // progress has no error either, so true alone does not prove that the connection stands.
    if (getsockopt(s->fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0) return pushErrno(L, errno);
    if (error != 0) return pushErrno(L, error);
    lua_pushboolean(L, 1);
    return 1;
}

const char* familyName(int family) {
    switch (family) {
    case AF_INET: return "inet";
    case AF_INET6: return "inet6";
    case AF_UNIX: return "unix";
    default: return "unknown";
    }
}

// Without an argument this describes the object from its own fields; with "peer" or "socket" it
// asks the kernel for that address. After a close, type reads as "unknown" while family keeps its
// value, since closeSocket resets the former but not the latter.
int infoLua(lua_State* L) {
    LSocket* s = checkSocket(L, 1);
    if (lua_isnoneornil(L, 2)) {
        lua_createtable(L, 0, 5);
        lua_pushinteger(L, s->fd);
        lua_setfield(L, -2, "fd");
        lua_pushstring(L, familyName(s->family));
        lua_setfield(L, -2, "family");
        lua_pushstring(L, s->type == SOCK_STREAM ? "tcp" : s->type == SOCK_DGRAM ? "udp" : "unknown");
        lua_setfield(L, -2, "type");
        lua_pushboolean(L, s->listening);
        lua_setfield(L, -2, "listening");
        lua_pushboolean(L, s->mcast);
        lua_setfield(L, -2, "multicast");
        return 1;
    }
    const char* what = lua_tostring(L, 2);
    bool peer = what && std::strcmp(what, "peer") == 0;
    bool own = what && std::strcmp(what, "socket") == 0;
    if (!peer && !own) {
        lua_pushnil(L);
        return 1;
    }
    sockaddr_storage address;
    socklen_t length = sizeof address;
    int rc = peer ? getpeername(s->fd, reinterpret_cast<sockaddr*>(&address), &length)
                  : getsockname(s->fd, reinterpret_cast<sockaddr*>(&address), &length);
    if (rc < 0) return pushErrno(L, errno);
    pushAddressTable(L, reinterpret_cast<sockaddr*>(&address), length);
    return 1;
}

int getfdLua(lua_State* L) {
    lua_pushinteger(L, checkSocket(L, 1)->fd);
    return 1;
}

int setfdLua(lua_State* L) {
    LSocket* s = checkSocket(L, 1);
    // Only -1 is accepted: the call can let go of a descriptor but not adopt another one. Nothing
    // is closed, and type and listening keep their values, unlike after close.
    if (lua_type(L, 2) != LUA_TNUMBER || lua_tonumber(L, 2) != -1) {
        return pushError(L, "bad argument #1 to 'setfd' (invalid fd)");
    }
    s->fd = -1;  // forgotten: whoever took the descriptor closes it
    lua_pushboolean(L, 1);
    return 1;
}

}  // namespace

const luaL_Reg kSocketMethods[] = {
    {"accept", acceptLua}, {"recv", recvLua},     {"recvfrom", recvfromLua}, {"send", sendLua},
    {"sendto", sendtoLua}, {"close", closeLua},   {"status", statusLua},     {"info", infoLua},
    {"getfd", getfdLua},   {"setfd", setfdLua},   {nullptr, nullptr},
};

}  // namespace lsock
