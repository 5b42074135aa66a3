// Framed packets between a script and the Python peer, which frames and parses packets on
// its own: the byte vectors both ways, split and merged packets, the refusals that keep
// the peer in step, a send that would block, and a peer that goes away mid-packet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/values/BoxedIntegers.h"
#include "support/LSocketFixture.h"

namespace {

using zvtest::LSocketFixture;

// Drives a connected socket c from Lua chunks and compares what the peer saw, what the calls
// return and what was logged. Outgoing, packcmd opens a packet, packfmt appends items and sendpack
// sends what has gathered; incoming, recvpack fills a buffer, unpackcmd opens the next complete
// packet and unpackfmt reads its items. The headers differ by direction: a script's packet starts
// with a 2-byte length and a 2-byte command, the peer's with a 4-byte length and a 2-byte command.
// Both lengths count the header, and numbers travel big-endian. Many refusals show only in the Lua
// table logged, so its last entry or size is checked too.
class LSocketPacketsTest : public LSocketFixture {};

TEST_F(LSocketPacketsTest, OutgoingBytes) {
    connectToPeer();
    run("c:packcmd(5) c:packfmt('hS', -2, 'ab') assert(c:sendpack())");
    // Ten bytes in all: the length 000A, which counts itself, the command 0005, -2 as FFFE, and
    // the text's own 2-byte length before 6162.
    EXPECT_EQ(peer.call("read 10"), "data 000A0005FFFE00026162");

    // Each packcmd closes the packet before it, so four packets gather in one buffer and leave
    // with the single sendpack.
    run(R"(
        c:packcmd(9)
        c:packfmt("c", {1, 2, 3})
        c:packcmd(0x1234)
        c:packfmt("cChHiIlLfsSb", -2, 254, -300, 65000, -70000, 4000000000, -5, 2^53, 1.5, "hi", "a\0b", "xyz")
        c:packcmd(70000)                        -- commands keep their low 16 bits
        c:packfmt("ciCH", 3.9, -7.9, 300, 65541) -- truncated toward zero, then the low bits
        c:packfmt("iIcLf", 0/0, 1e300, -1e300, 2^64, 1e300)
        c:packfmt("S", {"ab", "", "c"})
        c:packcmd(1)                            -- a packet with no items
        assert(c:sendpack())
    )");
    std::vector<std::string> expected = {
        "packet 9 0003010203",
        "packet 4660 "
        "FE" "FE" "FED4" "FDE8" "FFFEEE90" "EE6B2800" "FFFFFFFFFFFFFFFB" "0020000000000000" "3FC00000"
        "0002" "6869" "0003" "610062" "0003" "78797A",
        "packet 4464 "
        "03" "FFFFFFF9" "2C" "0005"
        "00000000" "FFFFFFFF" "00" "FFFFFFFFFFFFFFFF" "7F800000"
        "0003" "0002" "6162" "0000" "0001" "63",
        "packet 1 -",
    };
    EXPECT_EQ(peerPackets(4), expected);
    // Cutting numbers down is silent; an entry here would mean that an item was refused.
    EXPECT_EQ(eval("#logged"), "0");
}

TEST_F(LSocketPacketsTest, BoxedIntegersKeepAllTheirBits) {
    // The script below calls int64.new and uint64.new, so both modules are opened before it runs.
    tolua_openint64(lua.L());
    tolua_openuint64(lua.L());
    connectToPeer();
    run(R"(
        c:packcmd(2)
        c:packfmt("lLLi", int64.new("-2"), uint64.new("18446744073709551615"), {uint64.new("4294967296"), 3},
                  int64.new("4294967297"))
        flush(c)
    )");
    // A plain Lua number is a double and could not carry 18446744073709551615 exactly. The table
    // mixes a boxed and a plain number behind one count, and 4294967297 is 2^32 + 1, so the low 32
    // bits that i keeps are 1.
    EXPECT_EQ(peerPackets(1), std::vector<std::string>{"packet 2 "
                                                       "FFFFFFFFFFFFFFFE" "FFFFFFFFFFFFFFFF"
                                                       "0002" "0000000100000000" "0000000000000003"
                                                       "00000001"});
}

TEST_F(LSocketPacketsTest, IncomingBytes) {
    connectToPeer();
    // Length 8 in four bytes, command 7 in two, then 002A, which h reads as 42.
    ASSERT_EQ(peer.call("send 000000080007002A"), "ok");
    EXPECT_EQ(eval("show(nextPacket(c))"), "7");
    EXPECT_EQ(eval("show(c:unpackfmt('h'))"), "42");

    // Python packs every letter with struct; "l" reads back unsigned like "L".
    ASSERT_EQ(peer.call(R"(frames [[300, "cChHiIlLfsSbb", [-2, 254, -300, 65000, -70000, 4000000000, -1, 9007199254740992, 1.5, "hi\u0000yo", "a\u0000b", "", "\u00ffz"]]])"),
              "ok");
    EXPECT_EQ(eval("show(nextPacket(c))"), "300");
    // select('#') counts nil results as well, and the empty b comes back as nil in slot 12, so n
    // has to be stored here instead of being taken from the table's length.
    run("values = (function(...) return {n = select('#', ...), ...} end)(c:unpackfmt('cChHiIlLfsSbb'))");
    EXPECT_EQ(eval("values.n"), "13");
    // Lua prints 14 significant digits, so the two 64-bit values look rounded and are compared
    // exactly below. The -1 sent as l reads as 2^64 - 1, whose nearest double is 2^64.
    EXPECT_EQ(eval("show(unpack(values, 1, 9))"),
              "-2,254,-300,65000,-70000,4000000000,1.844674407371e+19,9.007199254741e+15,1.5");
    EXPECT_EQ(eval("values[7] == 2^64, values[8] == 2^53"), "true,true");
    // s stops at the first NUL although the peer sent five bytes. The S after it still starts in
    // the right place, so the rest of that text is skipped and not left for the next item.
    EXPECT_EQ(eval("values[10] == 'hi', values[11] == 'a\\0b', values[12], values[13] == '\\255z'"),
              "true,true,nil,true");
    EXPECT_EQ(eval("#logged"), "0");
}

TEST_F(LSocketPacketsTest, ItemsPastTheirPacketAreRefused) {
    connectToPeer();
    ASSERT_EQ(peer.call(R"(frames [[8, "h", [1]], [9, "S", ["abc"]]])"), "ok");
    EXPECT_EQ(eval("show(nextPacket(c))"), "8");
    EXPECT_EQ(eval("select('#', c:unpackfmt('i'))"), "0");  // 2 payload bytes only
    EXPECT_EQ(eval("lastLog()"), "unpackfmt 8 overflow");
    // The h before the unknown letter is not handed back: a failed call gives no results at all,
    // not those it could read.
    EXPECT_EQ(eval("select('#', c:unpackfmt('hx'))"), "0");
    EXPECT_EQ(eval("lastLog()"), "unpackfmt 8 fmt error");
    // A b past the end raises an error where c and i log and return nothing, hence the pcall;
    // select(2, ...) drops its leading false.
    EXPECT_EQ(zvtest::withoutPosition(eval("select(2, pcall(c.unpackfmt, c, 'b'))")), "unpackfmt 8 overflow");
    // The next packet is untouched by the failures before it.
    EXPECT_EQ(eval("show(nextPacket(c))"), "9");
    EXPECT_EQ(eval("show(c:unpackfmt('S'))"), "abc");
    // The S took its 2-byte length and all three letters, so not even one byte is left.
    EXPECT_EQ(eval("select('#', c:unpackfmt('c'))"), "0");
    EXPECT_EQ(eval("lastLog()"), "unpackfmt 9 overflow");
}

TEST_F(LSocketPacketsTest, MergedAndSplitPackets) {
    connectToPeer();
    // Three packets in one send come out of one receive.
    ASSERT_EQ(peer.call(R"(frames [[1, "h", [10]], [2, "h", [20]], [3, "S", ["abc"]]])"), "ok");
    // This only waits. The loop below takes the bytes: its first unpackcmd finds nothing and leads
    // to recvpack, and later passes open packets already held. The three are 8 + 8 + 11 = 27
    // bytes.
    ASSERT_EQ(eval("readable(c)"), "true");
    // On loopback one small send arrives whole; let the rest trickle in if it did not.
    run(R"(
        got = {}
        for i = 1, 100 do
            local command = c:unpackcmd()
            if command then
                got[#got + 1] = command .. ":" .. show(c:unpackfmt(command == 3 and "S" or "h"))
                if #got == 3 then break end
            else
                assert(readable(c))
                assert(c:recvpack())
            end
        end
    )");
    EXPECT_EQ(eval("table.concat(got, ' ')"), "1:10 2:20 3:abc");

    // Half a packet is no packet until the rest arrives.
    ASSERT_EQ(peer.call("send 000000"), "ok");
    // Three bytes are not even a whole length field. With the next five the header reads 0000000A
    // 0004, but the payload is still two bytes short of the declared 10. unpackcmd has to answer
    // nil both times and keep the bytes for the next receive.
    ASSERT_EQ(eval("readable(c) and c:recvpack()"), "true");
    EXPECT_EQ(eval("show(c:unpackcmd())"), "nil");
    ASSERT_EQ(peer.call("send 0A00040001"), "ok");
    ASSERT_EQ(eval("readable(c) and c:recvpack()"), "true");
    EXPECT_EQ(eval("show(c:unpackcmd())"), "nil");
    ASSERT_EQ(peer.call("send 0002"), "ok");
    EXPECT_EQ(eval("show(nextPacket(c))"), "4");
    EXPECT_EQ(eval("show(c:unpackfmt('hh'))"), "1,2");

    // Several packets sent a byte at a time.
    ASSERT_TRUE(peer.writeLine(R"(frames [[5, "I", [123456]], [6, "s", ["xy"]], [7, "", []]] split 1)"));
    run(R"(
        partial = 0
        got = {}
        while #got < 3 do
            local command = c:unpackcmd()
            if command then
                got[#got + 1] = command .. ":" .. show(c:unpackfmt(({[5] = "I", [6] = "s", [7] = ""})[command]))
            else
                partial = partial + 1
                assert(readable(c))
                assert(c:recvpack())
            end
        end
    )");
    // writeLine did not wait for a reply, because the peer sends while the loop above receives.
    // The answer is read only now that the loop is done.
    std::string answer;
    ASSERT_TRUE(peer.readLine(&answer));
    EXPECT_EQ(answer, "ok");
    EXPECT_EQ(eval("table.concat(got, ' ')"), "5:123456 6:xy 7:");
    // Three packets arriving whole, one per receive, would give 3, so a higher count proves that
    // some packet needed several receives.
    EXPECT_GT(std::stoi(eval("partial")), 3);
}

TEST_F(LSocketPacketsTest, OverflowRefusalsKeepThePeerInStep) {
    connectToPeer();
    // The packet limit counts the 4-byte header and the text's 2-byte length: 4 + 2 + 65,530 =
    // 65,536 is refused, 4 + 2 + 65,529 = 65,535 fits. An overflow leaves the packet open, so
    // command 6 still takes the last text after four refused items. The number in a log line is
    // the latest command's, 0 before the first.
    run(R"(
        c:packfmt("h", 1)                          -- no packet open yet
        assert(lastLog() == "packfmt 0 fmt error ", lastLog())
        c:packcmd(3)
        c:packfmt("hxh", 1, 2, 3)                  -- the items before the bad letter stay
        assert(lastLog() == "packfmt 3 fmt error ", lastLog())
        assert(c:sendpack())
        c:packfmt("h", 1)                          -- sendpack closed the packet
        assert(lastLog() == "packfmt 3 fmt error ", lastLog())

        c:packcmd(6)
        local big = {}
        for i = 1, 65536 do big[i] = 1 end
        c:packfmt("c", big)                        -- more elements than a count can hold
        assert(lastLog() == "packfmt 6 overflow", lastLog())
        local halfBig = {}
        for i = 1, 40000 do halfBig[i] = i end
        c:packfmt("h", halfBig)                    -- 80,002 bytes: longer than a packet
        c:packfmt("S", string.rep("t", 65536))     -- a text the length field cannot hold
        c:packfmt("S", string.rep("u", 65530))     -- one byte past the 65,535-byte packet
        logs = #logged
        c:packfmt("S", string.rep("v", 65529))     -- fills the packet exactly
        assert(#logged == logs)
        c:packfmt("c", 1)
        assert(lastLog() == "packfmt 6 overflow", lastLog())
        assert(#logged == logs + 1)
        c:packcmd(7)
        c:packfmt("h", 7)
        flush(c)
    )");
    std::vector<std::string> packets = peerPackets(3);
    ASSERT_EQ(packets.size(), 3u);
    // Only the first of the three numbers: the unknown letter ends the call, so the h behind it is
    // not packed either.
    EXPECT_EQ(packets[0], "packet 3 0001");
    // FFF9 is 65,529 and comes first in the payload, so the refused items left no stray count or
    // length before it.
    std::string filled = "packet 6 FFF9";
    for (int i = 0; i < 65529; ++i) filled += "76";
    EXPECT_EQ(packets[1], filled);
    EXPECT_EQ(packets[2], "packet 7 0007");
}

TEST_F(LSocketPacketsTest, AFullSendBufferRefusesMore) {
    connectToPeer();
    // 262,140 bytes in use plus the header of packet 5 fill the 262,144-byte buffer. The refused
    // packcmd(6) still closes packet 5, so the packfmt after it finds no open packet, and its log
    // names 5 because 6 never became the current command.
    run(R"(
        for i = 1, 4 do                           -- 4 x 65,535 bytes leave 4 free
            c:packcmd(i)
            c:packfmt("S", string.rep(string.char(64 + i), 65529))
        end
        assert(c:packcmd(5) == true)              -- a header still fits
        c:packfmt("c", 1)
        assert(lastLog() == "packfmt 5 overflow", lastLog())
        assert(c:packcmd(6) == false)             -- no room for another header
        assert(lastLog() == "packcmd 6 overflow", lastLog())
        c:packfmt("c", 1)
        assert(lastLog() == "packfmt 5 fmt error ", lastLog())
        flush(c)
        c:packcmd(8)                              -- the buffer is whole again
        c:packfmt("C", 200)
        flush(c)
    )");
    // Packet 5 goes out as a bare header, hence len=0. The full packets carry 2 + 65,529 = 65,531
    // payload bytes.
    std::vector<std::string> expected = {"packet 1 len=65531", "packet 2 len=65531", "packet 3 len=65531",
                                         "packet 4 len=65531", "packet 5 len=0", "packet 8 len=1"};
    EXPECT_EQ(peerPackets(6, true), expected);
}

TEST_F(LSocketPacketsTest, ItemsGoInUpTo262136BytesInUseAndNotPast) {
    connectToPeer();
    // 3 x 65,535 + 4 + 2 + 65,525 = 262,136, eight below the buffer's size. The check looks at the
    // bytes in use before an item, so the 7 goes in and the 8 does not. Packet 4 is 65,532 bytes
    // long by then, so the packet limit is not what refuses the 8. Headers follow another rule: in
    // the test above one still went in at 262,140.
    run(R"(
        for i = 1, 3 do                           -- 3 x 65,535 bytes
            c:packcmd(i)
            c:packfmt("S", string.rep("a", 65529))
        end
        c:packcmd(4)
        c:packfmt("S", string.rep("b", 65525))    -- 262,136 bytes in use
        logs = #logged
        c:packfmt("c", 7)                         -- still taken: the rule is "more than"
        assert(#logged == logs, lastLog())
        c:packfmt("c", 8)                         -- 262,137 in use: refused, though it would fit
        assert(lastLog() == "packfmt 4 overflow", lastLog())
        assert(#logged == logs + 1)
        flush(c)
    )");
    std::vector<std::string> packets = peerPackets(4, true);
    std::vector<std::string> expected = {"packet 1 len=65531", "packet 2 len=65531", "packet 3 len=65531",
                                         "packet 4 len=65528"};
    EXPECT_EQ(packets, expected);
}

TEST_F(LSocketPacketsTest, SendThatWouldBlockKeepsPacketsWhole) {
    connectToPeer();
    // The peer reads nothing yet: pack until the kernel's buffers are full.
    run(R"(
        sent = 0
        local blocked = false
        for round = 1, 2000 do
            for k = 1, 4 do
                sent = sent + 1
                c:packcmd(sent % 65536)
                c:packfmt("IS", sent, string.rep(string.char(sent % 256), 60000))
            end
            local ok = c:sendpack()
            assert(ok ~= nil)
            if ok == false then blocked = true break end
        end
        assert(blocked, "the send never blocked")
    )");
    // A send that would block returns false and logs the bytes left and the errno. nil would mean
    // a failed connection, which the assert in the loop rules out.
    EXPECT_NE(eval("lastLog():match('^sendpack remain %d+ break %d+\\n$') ~= nil"), "false") << eval("lastLog()");
    EXPECT_EQ(eval("tonumber(lastLog():match('break (%d+)'))"), "11");  // EAGAIN
    int sent = std::stoi(eval("sent"));
    // The peer has to read before flush can finish, so the command goes out without waiting for
    // answers, and the loop below collects them.
    ASSERT_TRUE(peer.writeLine("packets " + std::to_string(sent) + " brief"));
    run("flush(c)");
    std::string line;
    for (int i = 1; i <= sent; ++i) {
        ASSERT_TRUE(peer.readLine(&line)) << "packet " << i;
        // 4 bytes for the I, 2 for the text's length and 60,000 of text make 60,006. Resuming a
        // half-sent packet at the wrong byte would shift the framing, and commands and lengths
        // would no longer match.
        ASSERT_EQ(line, "packet " + std::to_string(i % 65536) + " len=60006") << "packet " << i;
    }
}

TEST_F(LSocketPacketsTest, PeerClosingMidPacket) {
    connectToPeer();
    ASSERT_EQ(peer.call("send 0000000A00070001"), "ok");  // 8 of the 10 bytes it declares
    ASSERT_EQ(peer.call("close"), "closed");
    // The first receive takes the 8 bytes, the second finds the closed connection and returns nil
    // without a text, and the half packet is never handed out. Early sends may still succeed,
    // because the kernel takes the bytes before the peer's refusal comes back. So the loop tries
    // up to 200 times, with select on an empty list as a 10 ms pause.
    run(R"(
        assert(readable(c) and c:recvpack() == true)
        assert(c:unpackcmd() == nil)
        assert(readable(c))
        local r, err = c:recvpack()
        assert(r == nil and err == nil, tostring(err))
        assert(c:unpackcmd() == nil)
        -- Sending to the closed peer fails with a text, and raises no signal.
        for i = 1, 200 do
            c:packcmd(1)
            c:packfmt("S", string.rep("x", 1000))
            failed, why = c:sendpack()
            if failed == nil then break end
            lsocket.select({}, 0.01)
        end
    )");
    EXPECT_EQ(eval("failed"), "nil");
    EXPECT_EQ(eval("type(why)"), "string");
}

TEST_F(LSocketPacketsTest, DeclaredLengthBelowTheHeaderDropsWhatIsHeld) {
    connectToPeer();
    // A length of 3 cannot cover its own 6-byte header, so the start of the next packet is
    // unknown. The well-formed 8-byte packet behind it is dropped too: 6 + 8 = 14.
    ASSERT_EQ(peer.call("send 00000003000100000008000200FF"), "ok");
    ASSERT_EQ(eval("readable(c) and c:recvpack()"), "true");
    EXPECT_EQ(eval("show(c:unpackcmd())"), "nil");
    EXPECT_EQ(eval("lastLog()"), "unpackcmd bad length 3, 14 bytes dropped");
    EXPECT_EQ(eval("show(c:unpackcmd())"), "nil");  // nothing left to read again and again
    // The same 8 bytes that were dropped above, now on their own: the connection stays usable
    // after a bad length.
    ASSERT_EQ(peer.call(R"(frames [[2, "h", [255]]])"), "ok");
    EXPECT_EQ(eval("show(nextPacket(c))"), "2");
    EXPECT_EQ(eval("show(c:unpackfmt('h'))"), "255");
}

TEST_F(LSocketPacketsTest, APacketLongerThanTheBufferNeverCompletes) {
    connectToPeer();
    // Declares 300,000 bytes; 262,200 of them arrive.
    std::string bytes = "000493E00009" + std::string(262194 * 2, '0');
    // 6 header bytes and 262,194 zero bytes, two hex digits each, are 56 more than the receive
    // buffer holds. The socket therefore stays readable once the buffer is full, as the loop's
    // assert needs.
    ASSERT_EQ(peer.call("send " + bytes), "ok");
    run(R"(
        for i = 1, 10000 do
            assert(c:unpackcmd() == nil)
            assert(readable(c))
            full, err = c:recvpack()
            if full == nil then break end
        end
    )");
    // A full buffer returns the same nil without a text as a peer that closed, so only the log
    // tells the two apart.
    EXPECT_EQ(eval("show(full, err)"), "nil,nil");
    EXPECT_EQ(eval("lastLog()"), "recvpack buffer full 262144");
}

TEST_F(LSocketPacketsTest, PacketsOnAnAcceptedSocket) {
    ASSERT_NE(startPeer({"tcp"}), "");
    // Port 0 lets the system pick a free port, which info('socket') reports and the peer is then
    // told to connect to.
    run("srv = assert(lsocket.bind('127.0.0.1', 0)) port = srv:info('socket').port");
    ASSERT_EQ(peer.call("connect " + eval("port")), "connected");
    run(R"(
        assert(readable(srv))
        a, host, from = srv:accept()
        assert(a, host)
        a:packcmd(1)
        a:packfmt("h", 7)
        flush(a)
    )");
    EXPECT_EQ(eval("host, type(from)"), "127.0.0.1,number");
    EXPECT_EQ(peerPackets(1), std::vector<std::string>{"packet 1 0007"});
    ASSERT_EQ(peer.call(R"(frames [[11, "s", ["ok"]]])"), "ok");
    EXPECT_EQ(eval("show(nextPacket(a))"), "11");
    EXPECT_EQ(eval("show(a:unpackfmt('s'))"), "ok");
}

}  // namespace
