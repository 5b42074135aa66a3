#pragma once
// The Lua module "lsocket": non-blocking TCP, UDP, multicast and local-domain sockets,
// and the game's framed packets on them. Each socket owns a 256 KiB send buffer into
// which scripts pack commands and typed values, and a 256 KiB receive buffer from which
// they take complete packets. Nothing here blocks except `select`, which waits up to its
// time-out (or until a socket is ready when it has none); scripts poll. Main (Lua) thread
// only, like the Lua state itself.
#include <lua.hpp>

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>

namespace lsock {

constexpr char kMetatable[] = "socket";
constexpr char kEmptyTable[] = "lsocket_empty_table";
constexpr size_t kBufferSize = 262144;
constexpr int kOutHeader = 4;             // u16 length, u16 command
constexpr int kInHeader = 6;              // u8 unused, u24 length, u16 command
constexpr size_t kMaxOutPacket = 65535;   // the outgoing length field has 16 bits

struct LSocket {
    int fd;         // -1 when closed
    int family;     // AF_INET, AF_INET6, AF_UNIX
    int type;       // SOCK_STREAM or SOCK_DGRAM; -1 after close
    int mcast;
    int protocol;
    int listening;

    unsigned char* recvBuf;
    int recvHeld;     // bytes held from the buffer start
    int recvPayload;  // unpack cursor inside the current packet
    int recvEnd;      // end of the current packet = start of the next unread one
    uint16_t recvCommand;

    unsigned char* sendBuf;
    int sendCursor;  // write cursor
    int sendHead;    // header of the open packet = bytes of complete packets before it
    uint16_t sendCommand;
    bool packetOpen;  // a packcmd opened a packet that no sendpack has closed yet
};

// The socket argument at `index`, or a Lua argument error.
LSocket* checkSocket(lua_State* L, int index);
// Pushes a new socket object with both buffers and no descriptor yet (fd -1, so that the
// collector closes whatever the caller stores later); nullptr with nil and an error text
// pushed when the buffers cannot be had.
LSocket* newSocket(lua_State* L);
// Closes the descriptor when open; the socket then reads as closed.
int closeSocket(LSocket* s);
// Pushes nil and text, returns 2: the error result of every socket call.
int pushError(lua_State* L, const char* text);
int pushErrno(lua_State* L, int error);
// A call that failed with errno: false when it would have blocked, else nil and the error.
int pushFailure(lua_State* L);
// A receive that got no bytes (`got` 0 or below): nil at the end of the stream, else as
// pushFailure.
int pushNothingReceived(lua_State* L, ssize_t got);
// Formats at most 511 characters and hands them to the Lua global `log`; without one,
// the text goes to the Android log.
void logf(lua_State* L, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A socket address made from a script's address text and port.
struct SocketAddress {
    sockaddr_storage storage;
    socklen_t length;
    int family;
    int protocol;
};
// Texts containing '/' or beginning with '@' name local-domain sockets ('@': abstract).
bool isLocalAddress(const char* text);
// Fills `out` for `text` (the port is unused for local-domain texts); `family` limits the
// lookup (AF_UNSPEC: inet or inet6, whichever comes first). Returns nullptr or the error.
const char* makeAddress(const char* text, size_t length, int port, int socktype, bool passive, int family,
                        SocketAddress* out);
// Reads the port argument: raises "number expected, got no value." when it is missing;
// false when it is not a port number (0 to 65535).
bool readPort(lua_State* L, int index, int* port);

// The address table {family, addr [, port]} of a socket address.
void pushAddressTable(lua_State* L, const sockaddr* address, socklen_t length);
// Host text and port of an address; nil and nil for local-domain addresses.
int pushAddressAndPort(lua_State* L, const sockaddr* address, socklen_t length);

// Method tables, registered by luaopen_lsocket.
extern const luaL_Reg kSocketMethods[];
extern const luaL_Reg kPacketMethods[];

}  // namespace lsock
