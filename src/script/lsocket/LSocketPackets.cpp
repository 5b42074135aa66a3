// The game's framed packets on an lsocket socket.
//
// Out (script to peer): u16 total length including the 4-byte header, u16 command, items.
// In (peer to script): one unused byte, u24 total length including the 6-byte header,
// u16 command, items. Every multi-byte value is big-endian.
//
// The outgoing length field has 16 bits, so no item may grow the open packet past 65,535
// bytes: it is refused as overflow rather than sent with a wrapped length that would
// desynchronise the peer.
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "script/values/BoxedIntegers.h"
#include "script/libs/NumberConversion.h"
#include "script/lsocket/LSocket.h"

namespace lsock {

namespace {

constexpr int kCoarseLimit = static_cast<int>(kBufferSize) - 8;  // room for the widest scalar

void put16(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

void put32(unsigned char* p, uint32_t v) {
    put16(p, v >> 16);
    put16(p + 2, v);
}

void put64(unsigned char* p, uint64_t v) {
    put32(p, static_cast<uint32_t>(v >> 32));
    put32(p + 4, static_cast<uint32_t>(v));
}

uint32_t get16(const unsigned char* p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t get24(const unsigned char* p) { return (uint32_t(p[0]) << 16) | get16(p + 1); }
uint32_t get32(const unsigned char* p) { return (get16(p) << 16) | get16(p + 2); }
uint64_t get64(const unsigned char* p) { return (uint64_t(get32(p)) << 32) | get32(p + 4); }

// Bytes of one scalar item, 0 for text items, -1 for a letter that is no item.
int scalarSize(char letter) {
    switch (letter) {
    case 'c': case 'C': return 1;
    case 'h': case 'H': return 2;
    case 'i': case 'I': case 'f': return 4;
    case 'l': case 'L': return 8;
    case 's': case 'S': case 'b': return 0;
    default: return -1;
    }
}

// Writes the open packet's length into its header.
void closePacket(LSocket* s) {
    if (s->packetOpen) put16(s->sendBuf + s->sendHead, static_cast<uint32_t>(s->sendCursor - s->sendHead));
}

// True when `bytes` more fit both the buffer and the open packet's 16-bit length.
bool fits(const LSocket* s, size_t bytes) {
    if (s->sendCursor > kCoarseLimit) return false;
    size_t cursor = static_cast<size_t>(s->sendCursor);
    if (bytes > kBufferSize - cursor) return false;
    return cursor - static_cast<size_t>(s->sendHead) + bytes <= kMaxOutPacket;
}

const char* textOf(lua_State* L, int index, size_t* length) {
    const char* text = lua_tolstring(L, index, length);
    if (!text) {  // neither string nor number: an empty text
        *length = 0;
        return "";
    }
    return text;
}

// The integer image of a value: boxed int64 / uint64 values give all their 64 bits
// (a 64-bit id must not go out as 0); numbers are truncated with the defined conversion.
uint64_t integerOf(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TUSERDATA) {
        if (tolua_isint64(L, index)) return static_cast<uint64_t>(tolua_toint64(L, index));
        if (tolua_isuint64(L, index)) return tolua_touint64(L, index);
        return 0;
    }
    return zvnum::integerBits(lua_tonumber(L, index));
}

// Writes the scalar item of the value at `index`.
void writeScalar(lua_State* L, LSocket* s, char letter, int index) {
    unsigned char* p = s->sendBuf + s->sendCursor;
    if (letter == 'f') {
        float single = zvnum::toSingle(lua_tonumber(L, index));
        uint32_t bits;
        std::memcpy(&bits, &single, sizeof bits);
        put32(p, bits);
        s->sendCursor += 4;
        return;
    }
    uint64_t bits = integerOf(L, index);
    switch (scalarSize(letter)) {
    case 1: *p = static_cast<unsigned char>(bits); break;
    case 2: put16(p, static_cast<uint32_t>(bits)); break;
    case 4: put32(p, static_cast<uint32_t>(bits)); break;
    default: put64(p, bits); break;
    }
    s->sendCursor += scalarSize(letter);
}

void writeText(LSocket* s, const char* text, size_t length) {
    put16(s->sendBuf + s->sendCursor, static_cast<uint32_t>(length));
    std::memcpy(s->sendBuf + s->sendCursor + 2, text, length);
    s->sendCursor += static_cast<int>(2 + length);
}

// Writes the item for the value at `index`; false (nothing written) when it does not fit.
bool writeItem(lua_State* L, LSocket* s, char letter, int index) {
    int size = scalarSize(letter);
    if (!lua_istable(L, index)) {
        if (size > 0) {
            if (!fits(s, static_cast<size_t>(size))) return false;
            writeScalar(L, s, letter, index);
            return true;
        }
        size_t length = 0;
        const char* text = textOf(L, index, &length);
        if (!fits(s, 2 + length)) return false;
        writeText(s, text, length);
        return true;
    }
    // A table is a count and its elements; the whole table must fit, so that the count
    // written always matches the elements that follow.
    size_t count = lua_objlen(L, index);
    if (count > 65535) return false;
    size_t total = 2;
    if (size > 0) {
        total += count * static_cast<size_t>(size);
    } else {
        for (size_t i = 1; i <= count && total <= kMaxOutPacket; ++i) {
            lua_rawgeti(L, index, static_cast<int>(i));
            size_t length = 0;
            textOf(L, -1, &length);
            total += 2 + length;
            lua_pop(L, 1);
        }
    }
    if (!fits(s, total)) return false;
    put16(s->sendBuf + s->sendCursor, static_cast<uint32_t>(count));
    s->sendCursor += 2;
    for (size_t i = 1; i <= count; ++i) {
        lua_rawgeti(L, index, static_cast<int>(i));
        if (size > 0) {
            writeScalar(L, s, letter, lua_gettop(L));
        } else {
            size_t length = 0;
            const char* text = textOf(L, -1, &length);
            writeText(s, text, length);
        }
        lua_pop(L, 1);
    }
    return true;
}

int packcmdLua(lua_State* L) {
    LSocket* s = checkSocket(L, 1);
    uint16_t command = static_cast<uint16_t>(zvnum::integerBits(luaL_checknumber(L, 2)));
    closePacket(s);
    s->packetOpen = false;
    s->sendHead = s->sendCursor;
    if (kBufferSize - static_cast<size_t>(s->sendCursor) < static_cast<size_t>(kOutHeader)) {
        logf(L, "packcmd %d overflow", command);
        lua_pushboolean(L, 0);
        return 1;
    }
    s->sendCommand = command;
    put16(s->sendBuf + s->sendHead + 2, command);
    s->sendCursor += kOutHeader;
    s->packetOpen = true;
    lua_pushboolean(L, 1);
    return 1;
}

int packfmtLua(lua_State* L) {
    LSocket* s = checkSocket(L, 1);
    size_t formatLength = 0;
    const char* format = luaL_checklstring(L, 2, &formatLength);
    // Items with no packet to hold them would be stamped over by the next header.
    if (!s->packetOpen) {
        logf(L, "packfmt %d fmt error ", s->sendCommand);
        return 0;
    }
    int top = lua_gettop(L);
    for (size_t i = 0; i < formatLength && 3 + static_cast<int>(i) <= top; ++i) {
        char letter = format[i];
        if (scalarSize(letter) < 0) {
            logf(L, "packfmt %d fmt error ", s->sendCommand);
            return 0;
        }
        if (!writeItem(L, s, letter, 3 + static_cast<int>(i))) {
            logf(L, "packfmt %d overflow", s->sendCommand);
            return 0;
        }
    }
    return 0;
}

int sendpackLua(lua_State* L) {
    LSocket* s = checkSocket(L, 1);
    closePacket(s);
    s->packetOpen = false;
    size_t total = static_cast<size_t>(s->sendCursor);
    size_t sent = 0;
    int error = 0;
    while (sent < total) {
        ssize_t n = ::send(s->fd, s->sendBuf + sent, total - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            error = n < 0 ? errno : EAGAIN;
            break;
        }
    }
    if (sent == total) {
        s->sendCursor = s->sendHead = 0;
        lua_pushboolean(L, 1);
        return 1;
    }
    // What is left stays as complete packets at the buffer start, ahead of the next one.
    size_t left = total - sent;
    std::memmove(s->sendBuf, s->sendBuf + sent, left);
    s->sendCursor = s->sendHead = static_cast<int>(left);
    if (error == EAGAIN || error == EWOULDBLOCK) {
        logf(L, "sendpack remain %d break %d\n", static_cast<int>(left), error);
        lua_pushboolean(L, 0);
        return 1;
    }
    return pushErrno(L, error);
}

int recvpackLua(lua_State* L) {
    LSocket* s = checkSocket(L, 1);
    int unread = s->recvHeld - s->recvEnd;
    if (s->recvEnd > 0) std::memmove(s->recvBuf, s->recvBuf + s->recvEnd, static_cast<size_t>(unread));
    s->recvHeld = unread;
    s->recvEnd = s->recvPayload = 0;
    if (s->recvHeld >= static_cast<int>(kBufferSize)) {
        // A packet longer than the whole buffer can never complete.
        logf(L, "recvpack buffer full %d", s->recvHeld);
        lua_pushnil(L);
        return 1;
    }
    ssize_t got;
    do {
        got = ::recv(s->fd, s->recvBuf + s->recvHeld, kBufferSize - static_cast<size_t>(s->recvHeld), 0);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return pushNothingReceived(L, got);
    s->recvHeld += static_cast<int>(got);
    lua_pushboolean(L, 1);
    return 1;
}

int unpackcmdLua(lua_State* L) {
    LSocket* s = checkSocket(L, 1);
    int unread = s->recvHeld - s->recvEnd;
    if (unread < kInHeader) {
        lua_pushnil(L);
        return 1;
    }
    const unsigned char* head = s->recvBuf + s->recvEnd;
    uint32_t length = get24(head + 1);
    if (length < static_cast<uint32_t>(kInHeader)) {
        // No way to find the next packet in this stream: drop what is held.
        logf(L, "unpackcmd bad length %u, %d bytes dropped", length, s->recvHeld);
        s->recvHeld = s->recvEnd = s->recvPayload = 0;
        lua_pushnil(L);
        return 1;
    }
    if (length > static_cast<uint32_t>(unread)) {
        lua_pushnil(L);
        return 1;
    }
    s->recvCommand = static_cast<uint16_t>(get16(head + 4));
    s->recvPayload = s->recvEnd + kInHeader;
    s->recvEnd += static_cast<int>(length);
    lua_pushinteger(L, s->recvCommand);
    return 1;
}

int unpackfmtLua(lua_State* L) {
    LSocket* s = checkSocket(L, 1);
    size_t formatLength = 0;
    const char* format = luaL_checklstring(L, 2, &formatLength);
    int base = lua_gettop(L);
    for (size_t i = 0; i < formatLength; ++i) {
        char letter = format[i];
        int size = scalarSize(letter);
        if (size < 0) {
            logf(L, "unpackfmt %d fmt error", s->recvCommand);
            return 0;
        }
        int left = s->recvEnd - s->recvPayload;
        const unsigned char* p = s->recvBuf + s->recvPayload;
        int need = size > 0 ? size : 2;
        if (size == 0 && left >= 2) need = 2 + static_cast<int>(get16(p));
        if (need > left) {
            if (letter == 'b') return luaL_error(L, "unpackfmt %d overflow", s->recvCommand);
            logf(L, "unpackfmt %d overflow", s->recvCommand);
            lua_settop(L, base);
            return 0;
        }
        luaL_checkstack(L, 1, "too many items to unpack");
        switch (letter) {
        case 'c': lua_pushinteger(L, static_cast<int8_t>(p[0])); break;
        case 'C': lua_pushinteger(L, p[0]); break;
        case 'h': lua_pushinteger(L, static_cast<int16_t>(get16(p))); break;
        case 'H': lua_pushinteger(L, get16(p)); break;
        case 'i': lua_pushnumber(L, static_cast<int32_t>(get32(p))); break;
        case 'I': lua_pushnumber(L, get32(p)); break;
        case 'l': case 'L': lua_pushnumber(L, static_cast<lua_Number>(get64(p))); break;
        case 'f': {
            uint32_t bits = get32(p);
            float single;
            std::memcpy(&single, &bits, sizeof single);
            lua_pushnumber(L, single);
            break;
        }
        case 's': {
            const char* text = reinterpret_cast<const char*>(p + 2);
            size_t length = static_cast<size_t>(need - 2);
            const void* nul = std::memchr(text, '\0', length);
            lua_pushlstring(L, text, nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : length);
            break;
        }
        case 'S': lua_pushlstring(L, reinterpret_cast<const char*>(p + 2), static_cast<size_t>(need - 2)); break;
        default:  // 'b'
            if (need == 2) {
                lua_pushnil(L);
            } else {
                lua_pushlstring(L, reinterpret_cast<const char*>(p + 2), static_cast<size_t>(need - 2));
            }
            break;
        }
        s->recvPayload += need;
    }
    return lua_gettop(L) - base;
}

}  // namespace

const luaL_Reg kPacketMethods[] = {
    {"packcmd", packcmdLua},     {"packfmt", packfmtLua},     {"sendpack", sendpackLua},
    {"recvpack", recvpackLua},   {"unpackcmd", unpackcmdLua}, {"unpackfmt", unpackfmtLua},
    {nullptr, nullptr},
};

}  // namespace lsock
