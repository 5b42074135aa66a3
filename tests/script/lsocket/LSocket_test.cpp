// The lsocket module's sockets: TCP, UDP, multicast and local-domain sockets against the
// Python peer, select with time-outs, and the error texts scripts see.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/LSocketFixture.h"

namespace {

using zvtest::LSocketFixture;

// Runs Lua snippets on real sockets and compares their results as text, with the peer or a second
// script socket at the other end. Three outcomes recur: a value on success, false when a call
// would block or a wait timed out, and nil, often with a text, on failure; wrong arguments mostly
// raise an error instead. Since accept and the receiving calls do not wait, a test that expects
// something calls readable first. Globals set by one run stay for later evals, and most listening
// ports come from binding to 0 and reading the number back through info.
class LSocketTest : public LSocketFixture {
protected:
    // Runs a chunk that has to fail and strips the script position, so the expected texts hold the
    // message alone.
    std::string error(const std::string& chunk) { return zvtest::withoutPosition(lua.errorOf(chunk)); }
};

TEST_F(LSocketTest, ModuleFieldsAndTheSharedEmptyTable) {
    EXPECT_EQ(eval("lsocket._VERSION, lsocket.INADDR_ANY, lsocket.IN6ADDR_ANY"), "1.3,0.0.0.0,::0");
    // Writes to this table raise no error but store nothing, and its metatable can be neither seen
    // nor replaced. select hands out this one table for an empty result, so a stored value would
    // turn up in other callers' results.
    run(R"(
        empty = debug.getregistry().lsocket_empty_table
        empty.x = 1
        empty[1] = 2
    )");
    EXPECT_EQ(eval("next(empty), getmetatable(empty)"), "nil,false");
    EXPECT_NE(error("setmetatable(empty, {})"), "");
}

TEST_F(LSocketTest, TcpClientAgainstThePeer) {
    connectToPeer();
    EXPECT_EQ(eval("tostring(c):match('^socket: 0x%x+$') ~= nil"), "true");
    run("info = c:info()");
    EXPECT_EQ(eval("type(info.fd), info.family, info.type, info.listening, info.multicast"),
              "number,inet,tcp,false,false");
    EXPECT_EQ(eval("info.fd == c:getfd()"), "true");
    EXPECT_EQ(eval("c:info('peer').addr, c:info('peer').port == peerPort, c:info('peer').family"),
              "127.0.0.1,true,inet");
    EXPECT_EQ(eval("c:info('socket').addr, type(c:info('socket').port)"), "127.0.0.1,number");
    // An unknown selector gives nil and raises no error.
    EXPECT_EQ(eval("c:info('other')"), "nil");
    EXPECT_EQ(eval("c:status()"), "true");

    EXPECT_EQ(eval("c:recv()"), "false");  // nothing yet: would block
    EXPECT_EQ(eval("c:send('hello')"), "5");
    EXPECT_EQ(peer.call("read 5"), "data 68656C6C6F");
    ASSERT_EQ(peer.call("send 0102030405"), "ok");
    EXPECT_EQ(eval("readable(c) and hex(c:recv(2))"), "0102");
    EXPECT_EQ(eval("hex(c:recv(4294967295))"), "030405");  // the largest size allocates only what waits
    // 4294967296 is 2^32, one past the largest size accepted above.
    EXPECT_EQ(error("c:recv(4294967296)"), "bad argument #1 to 'recv' (invalid number)");
    EXPECT_EQ(error("c:recv(-1)"), "bad argument #1 to 'recv' (invalid number)");
    // 0/0 is NaN, which compares false with both ends of a range, so a plain test for too small or
    // too large would let it through.
    EXPECT_EQ(error("c:recvfrom(0/0)"), "bad argument #1 to 'recvfrom' (invalid number)");

    ASSERT_EQ(peer.call("close"), "closed");
    EXPECT_EQ(eval("readable(c) and show(c:recv())"), "nil");  // the peer closed
    EXPECT_EQ(eval("c:close()"), "true");
    // A second close returns a text and does not raise. info still answers on a closed socket,
    // with -1 for the descriptor and unknown for the type.
    EXPECT_EQ(eval("show(c:close())"), "nil,Bad file descriptor");
    EXPECT_EQ(eval("c:info().fd, c:info().type, c:getfd()"), "-1,unknown,-1");
}

TEST_F(LSocketTest, ListenerAcceptsThePeer) {
    ASSERT_NE(startPeer({"tcp"}), "");
    run("srv = assert(lsocket.bind('127.0.0.1', 0)) port = srv:info('socket').port");
    EXPECT_EQ(eval("srv:info().listening, srv:info().type"), "true,tcp");
    EXPECT_EQ(eval("srv:accept()"), "false");  // nobody waiting
    ASSERT_EQ(peer.call("connect " + eval("port")), "connected");
    run("assert(readable(srv)) a, host, from = srv:accept()");
    // The shared metatable gives the accepted socket the same methods as its listener; only info
    // tells them apart, by listening.
    EXPECT_EQ(eval("getmetatable(a) == getmetatable(srv), host, type(from)"), "true,127.0.0.1,number");
    EXPECT_EQ(eval("a:info().listening, a:info().family"), "false,inet");
    EXPECT_EQ(eval("a:send('abc')"), "3");
    EXPECT_EQ(peer.call("read 3"), "data 616263");
    // Any IPv4 address by default, port only.
    EXPECT_EQ(eval("lsocket.bind(0):info('socket').addr"), "0.0.0.0");
}

TEST_F(LSocketTest, Inet6BetweenTwoScriptSockets) {
    run("srv, why = lsocket.bind('::1', 0)");
    if (eval("srv == nil") == "true") GTEST_SKIP() << "no IPv6 loopback here: " << eval("why");
    // connect may return before the connection stands, so writable waits for it before the send.
    run(R"(
        c6 = assert(lsocket.connect("::1", srv:info("socket").port))
        assert(readable(srv))
        a6, host, port = srv:accept()
        assert(writable(c6))
        assert(c6:send("six") == 3)
        assert(readable(a6))
    )");
    // The port that accept reports is the client's local one, so it has to match what the client's
    // own info says.
    EXPECT_EQ(eval("srv:info().family, c6:info().family, c6:info('peer').addr, host, port == c6:info('socket').port"),
              "inet6,inet6,::1,::1,true");
    EXPECT_EQ(eval("a6:recv()"), "six");
}

TEST_F(LSocketTest, ConnectAndBindErrors) {
    // The protocol word moves the port along by one: argument 2 without it, 3 with 'udp'. A
    // missing port raises an error, while a port number out of range, as below, comes back as nil
    // and a text.
    EXPECT_EQ(error("lsocket.connect('127.0.0.1')"), "bad argument #2 to 'connect' (number expected, got no value.)");
    EXPECT_EQ(error("lsocket.connect('udp', '127.0.0.1')"),
              "bad argument #3 to 'connect' (number expected, got no value.)");
    EXPECT_EQ(error("lsocket.bind('127.0.0.1')"), "bad argument #2 to 'bind' (number expected, got no value.)");
    EXPECT_EQ(eval("show(lsocket.connect('127.0.0.1', 70000))"), "nil,invalid port");
    EXPECT_EQ(eval("show(lsocket.bind('127.0.0.1', -1))"), "nil,invalid port");
    // The .invalid domain is reserved and does not resolve. The error text depends on the system's
    // resolver, so only the nil is checked.
    EXPECT_EQ(eval("lsocket.connect('no-such-host.invalid', 80) == nil"), "true");
    EXPECT_EQ(eval("show(lsocket.bind('mcast', '/tmp/zv-no-socket'))"),
              "nil,multicast not available for unix domain sockets.");

    // A port nobody listens on: refused at once or reported by status once it fails.
    run(R"(
        local probe = assert(lsocket.bind("127.0.0.1", 0))
        local closedPort = probe:info("socket").port
        probe:close()
        refused, text = lsocket.connect("127.0.0.1", closedPort)
        if refused then
            writable(refused)
            refused, text = refused:status()
        end
    )");
    // Both ways of failing end in the same two globals: the nil and text from connect itself, or
    // those from status once writable has waited for the attempt to finish.
    EXPECT_EQ(eval("show(refused, text)"), "nil,Connection refused");

    // Path names take at most 107 bytes (the address needs its NUL); abstract names 107 after the '@'.
    setGlobal("path107", "/tmp/" + std::string(102, 'p'));
    // '/tmp/' and 102 letters make 107. The longest accepted names fail with the system's own
    // error, which shows that they got past the length check; one byte more gives the module's
    // text.
    EXPECT_EQ(eval("show(lsocket.connect(path107))"), "nil,No such file or directory");
    EXPECT_EQ(eval("show(lsocket.connect(path107 .. 'x'))"), "nil,unix domain path too long");
    EXPECT_EQ(eval("show(lsocket.connect('@' .. string.rep('a', 107)))"), "nil,Connection refused");
    EXPECT_EQ(eval("show(lsocket.connect('@' .. string.rep('a', 108)))"), "nil,unix domain path too long");
}

TEST_F(LSocketTest, ResolveAndDescriptors) {
    EXPECT_EQ(eval("#lsocket.resolve('127.0.0.1'), lsocket.resolve('127.0.0.1')[1].family, "
                   "lsocket.resolve('127.0.0.1')[1].addr"),
              "1,inet,127.0.0.1");
    EXPECT_EQ(eval("lsocket.resolve('::1')[1].family, lsocket.resolve('::1')[1].addr"), "inet6,::1");
    // localhost may have both an IPv4 and an IPv6 address, so the number of entries is left open.
    EXPECT_EQ(eval("#lsocket.resolve('localhost') >= 1"), "true");
    EXPECT_EQ(eval("lsocket.resolve('no-such-host.invalid') == nil"), "true");

    run("u = assert(lsocket.bind('udp', '127.0.0.1', 0)) fd = u:getfd()");
    // This refusal is returned as nil and a text, although it reads like a raised argument error.
    EXPECT_EQ(eval("show(u:setfd(5))"), "nil,bad argument #1 to 'setfd' (invalid fd)");
    int fd = std::stoi(eval("fd"));
    // -1 makes the socket forget its descriptor without closing it. The number was saved in fd
    // beforehand, since getfd can no longer tell it.
    EXPECT_EQ(eval("u:setfd(-1), u:getfd()"), "true,-1");
    run("u = nil collectgarbage() collectgarbage()");
    // Forgotten, so the collector left it open.
    EXPECT_NE(fcntl(fd, F_GETFD), -1);
    // No socket object holds the descriptor any more, so the test closes it.
    close(fd);
}

TEST_F(LSocketTest, UdpBothWays) {
    ASSERT_NE(startPeer({"udp"}), "");
    setGlobal("peerPort", peerPort);
    // Connecting a UDP socket fixes its destination and gives it a local port. So send needs no
    // address, and the peer can report uport as the sender.
    run("u = assert(lsocket.connect('udp', '127.0.0.1', peerPort)) uport = u:info('socket').port");
    EXPECT_EQ(eval("u:info().type, u:send('ping')"), "udp,4");
    EXPECT_EQ(peer.call("recvfrom"), "datagram 70696E67 " + eval("uport"));

    run("b = assert(lsocket.bind('udp', '127.0.0.1', 0)) bport = b:info('socket').port");
    EXPECT_EQ(eval("b:recvfrom()"), "false");
    ASSERT_EQ(peer.call("sendto " + eval("bport") + " 706F6E67"), "ok");
    // show keeps all three results: the text, the sender's address and the sender's port. A bare
    // call behind the and would be cut to the first.
    EXPECT_EQ(eval("readable(b) and show(b:recvfrom())"), "pong,127.0.0.1," + std::to_string(peerPort));
    EXPECT_EQ(eval("b:sendto('x', '127.0.0.1', peerPort)"), "1");
    EXPECT_EQ(peer.call("recvfrom"), "datagram 78 " + eval("bport"));
    // 65,535 is the highest port, so this is the first number past the range.
    EXPECT_EQ(eval("show(b:sendto('x', '127.0.0.1', 65536))"), "nil,invalid port");
}

TEST_F(LSocketTest, MulticastGroup) {
    run(R"(
        group = "239.255.42.99"
        receiver, why = lsocket.bind("mcast", group, 0)
    )");
    if (eval("receiver == nil") == "true") GTEST_SKIP() << "no multicast route here: " << eval("why");
    run(R"(
        port = receiver:info("socket").port
        sender = assert(lsocket.connect("mcast", group, port, 1))
        assert(sender:info().multicast and sender:info().type == "udp")
        assert(sender:send("to all") == 6)
    )");
    // The and keeps only the first result of recvfrom, so the sender's address, which depends on
    // the machine, is not compared.
    EXPECT_EQ(eval("readable(receiver) and receiver:recvfrom()"), "to all");
}

TEST_F(LSocketTest, LocalDomainSockets) {
    // The process id in the name keeps test processes running side by side from using the same
    // path.
    std::string path = "/tmp/zv_lsock_" + std::to_string(getpid()) + ".sock";
    ASSERT_EQ(startPeer({"unix", path}), "path " + path);
    setGlobal("path", path);
    // A local-domain connect succeeds once the listener has queued it, so the peer needs to accept
    // only afterwards.
    run("c = assert(lsocket.connect(path))");
    ASSERT_EQ(peer.call("accept"), "accepted");
    EXPECT_EQ(eval("c:info().family, c:info('peer').addr"), "unix," + path);
    run("c:packcmd(2) c:packfmt('S', 'unix') flush(c)");
    // 0004 is the length of the text and 756E6978 its letters: the packet format is the same as
    // over TCP.
    EXPECT_EQ(peerPackets(1), std::vector<std::string>{"packet 2 0004756E6978"});
    ASSERT_EQ(peer.call(R"(frames [[3, "h", [-3]]])"), "ok");
    EXPECT_EQ(eval("show(nextPacket(c)), show(c:unpackfmt('h'))"), "3,-3");
    peer.stop();

    // An abstract name, and a listener of our own that accepts with no address to report.
    std::string name = "@zv_lsock_" + std::to_string(getpid());
    ASSERT_EQ(startPeer({"unix", name}), "path " + name);
    setGlobal("name", name);
    run("d = assert(lsocket.connect(name))");
    ASSERT_EQ(peer.call("accept"), "accepted");
    EXPECT_EQ(eval("d:info('peer').addr == name"), "true");
    EXPECT_EQ(eval("d:send('z')"), "1");
    EXPECT_EQ(peer.call("read 1"), "data 7A");

    setGlobal("own", path + ".own");
    // The client never bound a name, so accept has none to hand back. Closing a listener would
    // leave its path in the file system, so the script removes it; the accepted connection does
    // not need the path.
    run(R"(
        srv = assert(lsocket.bind(own))
        e = assert(lsocket.connect(own))
        assert(readable(srv))
        accepted, host, port = srv:accept()
        os.remove(own)
    )");
    EXPECT_EQ(eval("getmetatable(accepted) == getmetatable(srv), host, port"), "true,nil,nil");
}

TEST_F(LSocketTest, SelectWithTimeouts) {
    connectToPeer();
    auto start = std::chrono::steady_clock::now();
    // c is open but silent, so the call has to use up its whole time-out. The check below allows 5
    // ms less than the 50 for differences in timing.
    EXPECT_EQ(eval("lsocket.select({c}, 0.05)"), "false");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
    EXPECT_EQ(eval("lsocket.select({}, 0.01)"), "false");

    ASSERT_EQ(peer.call("send 00"), "ok");
    // The waiting byte ends the call long before the 3 seconds are over. No write list was given,
    // so w is the shared empty table.
    run("r, w = lsocket.select({c}, 3)");
    EXPECT_EQ(eval("#r, r[1] == c, w == debug.getregistry().lsocket_empty_table"), "1,true,true");
    // A time-out of 0 only polls. A connected socket with room in its send buffer is writable at
    // once, which is also why the next call can do without a time-out.
    run("r, w = lsocket.select({}, {c}, 0)");
    EXPECT_EQ(eval("#r, #w, w[1] == c"), "0,1,true");
    run("r, w = lsocket.select(nil, {c})");
    EXPECT_EQ(eval("#r, #w"), "0,1");

    // With nothing to watch and no time-out the wait could never end, so select refuses it. A
    // closed socket does not count as something to watch, so a list holding only closed ones is
    // refused in the same way.
    EXPECT_EQ(eval("show(lsocket.select({}))"), "nil,no open sockets to check and no timeout set");
    run("closed = lsocket.bind('udp', '127.0.0.1', 0) closed:close()");
    EXPECT_EQ(eval("show(lsocket.select({closed}))"), "nil,no open sockets to check and no timeout set");
    // Each call breaks the accepted form, which is up to two tables and then at most one number.
    for (const char* call : {"lsocket.select('x')", "lsocket.select({c}, 'x')", "lsocket.select({c}, {c}, {})",
                             "lsocket.select({c}, 1, 2)", "lsocket.select({c}, {}, 1, 2)"}) {
        EXPECT_EQ(error(call), "bad argument to 'select' (invalid option)") << call;
    }
    EXPECT_EQ(error("lsocket.select({c, 1})"), "bad argument to 'select' (tables can only contain sockets)");
}

TEST_F(LSocketTest, SelectTakesHighDescriptors) {
    // Push new descriptors past the 1,024 a select bit set can hold.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // The soft limit can be raised only as far as the hard one. It is read again below because
    // setrlimit may fail, and the test is skipped if it is still too low.
    if (limit.rlim_cur < 1200 && limit.rlim_max >= 1200) {
        limit.rlim_cur = 1200;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < 1200) GTEST_SKIP() << "descriptor limit " << limit.rlim_cur;
    // open returns the lowest free number, so repeated opens fill every gap until one reaches
    // 1,100. A failed open gives -1 and ends the loop too, which the assert below catches.
    std::vector<int> filler;
    while (filler.empty() || (filler.back() >= 0 && filler.back() < 1100)) filler.push_back(open("/dev/null", O_RDONLY));
    ASSERT_GE(filler.back(), 0);
    // Opened after the filler, so the socket has to take a higher number. Ending near 1,100 under
    // a limit of 1,200 leaves descriptors for it and for talking to the peer.
    connectToPeer();
    EXPECT_GT(std::stoi(eval("c:getfd()")), 1024);
    EXPECT_EQ(eval("lsocket.select({c}, 0.01)"), "false");
    // The time-out above would also pass if the descriptor were not watched at all; only data
    // arriving on it shows that it is.
    ASSERT_EQ(peer.call("send 41"), "ok");
    EXPECT_EQ(eval("readable(c) and c:recv()"), "A");
    run("c:close()");
    for (int fd : filler) close(fd);
}

}  // namespace
