#include "adt/adt_socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <memory>
#include <vector>

#include "adt/adt_date.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string.h"
#include "support/log_capture.h"
#include "adt/adt_thread.h"
#include "support/fake_clock.h"
#include "support/assert_text.h"
#include "support/stuck_listener.h"

namespace {

constexpr uint32_t LOOPBACK = 16777343;  // 127.0.0.1, bytes in network order

adt::SocketAddress loopback(uint16_t port)
{
    adt::SocketAddress a;
    a.address = LOOPBACK;
    a.port = port;
    return a;
}

std::string addressText(uint32_t address, uint16_t port)
{
    return "{family:2,addr:" + std::to_string(address) + ",port:" + std::to_string(port) + "}";
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

using vuro_test::LogCapture;

std::vector<std::string> linesAt(const LogCapture& log, adt::LogLevel level)
{
    std::vector<std::string> out;
    for (const auto& line : log.lines())
        if (line.level == level)
            out.push_back(line.text);
    return out;
}

// A listening socket on 127.0.0.1 at a port chosen by the system.
struct Listener {
    adt::ServerSocket server{true};
    uint16_t port = 0;
    Listener()
    {
        server.socket.Bind(loopback(0));
        server.Listen();
        adt::SocketAddress local;
        server.socket.GetLocalEndPoint(&local);
        port = local.port;
    }
};

// A connected pair of TCP sockets over 127.0.0.1.
struct Pair {
    Listener listener;
    adt::Socket client{adt::Socket::STREAM};
    adt::Socket server;
    Pair()
    {
        client.Connect(loopback(listener.port), 1000);
        EXPECT_TRUE(listener.server.Accept(server, nullptr, 1000));
    }
};

std::string receiveAll(adt::Socket& s, size_t expected)
{
    std::string out;
    char buffer[65536];
    while (out.size() < expected) {
        unsigned n = s.Recv(buffer, sizeof(buffer));
        if (n == 0)
            break;
        out.append(buffer, n);
    }
    return out;
}

std::string pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return s;
}

// Makes a descriptor's peer reset the connection at once when it closes.
void closeWithReset(adt::Socket& s)
{
    linger l{1, 0};
    setsockopt(s.handle, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
    s.Close();
}

int intOption(int handle, int level, int name)
{
    int value = -1;
    socklen_t len = sizeof(value);
    EXPECT_EQ(0, getsockopt(handle, level, name, &value, &len));
    return value;
}

} // namespace

TEST(SocketErrors, KnownNumbersHaveTheirOwnTextsOthersTheSystemText)
{
    struct Case {
        int error;
        const char* text;
    };
    const Case cases[] = {
        {9, "Bad descriptor (9): ctx"},
        {14, "The socket structure address is outside the user's address space (14): ctx"},
        {88, "The descriptor is not associated with a socket (88): ctx"},
        {106, "The socket is already connected (106): ctx"},
        {111, "Connection refused at server (111): ctx"},
        {110, "Timeout while attempting connection (110): ctx"},
        {101, "Network is unreachable (101): ctx"},
        {115, "The socket is non-blocking and the connection cannot be completed immediately (115): ctx"},
        {114, "The socket is non-blocking and a previous connection attempt has not yet been completed (114): ctx"},
        {97, "The passed address didn't have the correct address family (97): ctx"},
        {13, "The user tried to connect to a broadcast address without having the socket broadcast flag  "
             "enabled. (13): ctx"},
        {32, "Broken pipe (32): ctx"},
        {104, "Connection reset by peer (104): ctx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(c.text, vuro_test::thrownText<adt::SocketException>([&] { adt::ThrowSocketError(c.error, "ctx"); }));
    }
    errno = 111;
    EXPECT_EQ("Connection refused at server (111): ", vuro_test::thrownText<adt::SocketException>([] {
                  adt::ThrowLastSocketError("");
              }));
}

TEST(SocketErrors, ExceptionsBelongToTheInputOutputFamily)
{
    try {
        adt::ThrowSocketError(9, "x");
    } catch (const adt::IOException& e) {
        EXPECT_STREQ("Bad descriptor (9): x", e.what());
    }
    adt::HostNotFoundSocketException plain;
    EXPECT_STREQ("Хост не найден", plain.what());
    const adt::SocketException& base = plain;
    EXPECT_STREQ("Хост не найден", base.what());
}

TEST(HostAddress, DottedQuadsAreTakenAsTheyAre)
{
    struct Case {
        const char* name;
        uint32_t address;
    };
    const Case cases[] = {
        {"127.0.0.1", LOOPBACK},
        {"10.0.0.1", 0x0100000Au},
        {"192.168.1.20", 0x1401A8C0u},
        {"255.255.255.255", 0xFFFFFFFFu},
        {"0.0.0.0", 0u},
        {"010.001.000.002", 0x0200010Au},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.address, adt::HostAddress(c.name));
    }
}

TEST(HostAddress, InvalidDottedQuadsAreNotFound)
{
    for (const char* name : {"300.1.1.1", "256.0.0.0", "1..2.3", "1.2.3.", ".1.2.3", "...", "1.2.3.1000"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(std::string("Хост с именем \"") + name + "\" не найден",
                  vuro_test::thrownText<adt::HostNotFoundSocketException>([&] { adt::HostAddress(name); }));
    }
}

TEST(HostAddress, NamesAreResolved)
{
    EXPECT_EQ(LOOPBACK, adt::HostAddress("localhost"));
    // A label longer than 63 bytes cannot be put in a query, so the failure
    // comes without asking any name server.
    std::string unknown = std::string(64, 'x') + ".invalid";
    EXPECT_EQ("Хост с именем \"" + unknown + "\" не найден",
              vuro_test::thrownText<adt::HostNotFoundSocketException>([&] { adt::HostAddress(unknown.c_str()); }));
    EXPECT_TRUE(startsWith(vuro_test::thrownText([] { adt::HostAddress(nullptr); }), "ASSERT: host_name "));
}

TEST(GetSocketAddress, SplitsHostAndPortAtTheFirstColon)
{
    struct Case {
        const char* text;
        uint32_t address;
        uint16_t port;
    };
    const Case cases[] = {
        {"127.0.0.1:5001", LOOPBACK, 5001},
        {"127.0.0.1", LOOPBACK, 0},
        {"localhost:80", LOOPBACK, 80},
        {"127.0.0.1:", LOOPBACK, 0},
        {"127.0.0.1:abc", LOOPBACK, 0},
        {"10.0.0.1:65535", 0x0100000Au, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        adt::SocketAddress a;
        a.port = 1234;
        adt::GetSocketAddress(c.text, &a);
        EXPECT_EQ(c.address, a.address);
        EXPECT_EQ(c.port, a.port);
    }
}

TEST(GetSocketAddress, CutsTheHostAt1024CharactersAndChecksItsArguments)
{
    std::string host(1100, 'h');
    std::string text = host + ":80";
    adt::SocketAddress a;
    EXPECT_EQ("Хост с именем \"" + std::string(1024, 'h') + "\" не найден",
              vuro_test::thrownText<adt::HostNotFoundSocketException>([&] { adt::GetSocketAddress(text.c_str(), &a); }));
    EXPECT_TRUE(startsWith(vuro_test::thrownText([&] { adt::GetSocketAddress(nullptr, &a); }), "ASSERT: host_name "));
    EXPECT_TRUE(startsWith(vuro_test::thrownText([&] { adt::GetSocketAddress("x:1", nullptr); }), "ASSERT: addr "));
}

TEST(AddressTexts, DecimalBytesInNetworkOrder)
{
    adt::StringBuffer text;
    adt::HostAddressToString(text, adt::HostAddress("192.168.1.20"));
    EXPECT_STREQ("192.168.1.20", text.Data());

    struct Case {
        const char* host;
        uint16_t port;
        const char* ip;
        const char* portText;
    };
    const Case cases[] = {
        {"192.168.1.20", 5001, "192.168.1.20", "5001"},
        {"255.255.255.255", 65535, "255.255.255.255", "65535"},
        {"0.0.0.0", 0, "0.0.0.0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        adt::SocketAddress a;
        a.address = adt::HostAddress(c.host);
        a.port = c.port;
        char ip[16];
        char port[6];
        adt::GetSocketAddressIPString(ip, port, a);
        EXPECT_STREQ(c.ip, ip);
        EXPECT_STREQ(c.portText, port);
    }
}

TEST(AddressTexts, ComputerNameIsTheHostName)
{
    char expected[256] = {};
    ASSERT_EQ(0, gethostname(expected, sizeof(expected)));
    char name[256] = {};
    adt::GetFullComputerName(name, sizeof(name));
    EXPECT_STREQ(expected, name);
    adt::InitSocketSystem();
}

TEST(Socket, CreationOptionsAndClosing)
{
    adt::Socket closed;
    EXPECT_FALSE(closed.IsOpen());
    EXPECT_EQ(-1, closed.handle);
    EXPECT_EQ(0xFFFFFFFFu, closed.readTimeout);

    adt::Socket tcp(adt::Socket::STREAM);
    ASSERT_TRUE(tcp.IsOpen());
    EXPECT_EQ(SOCK_STREAM, intOption(tcp.handle, SOL_SOCKET, SO_TYPE));
    EXPECT_EQ(0xFFFFFFFFu, tcp.readTimeout);
    tcp.EnableNagle(false);
    EXPECT_EQ(1, intOption(tcp.handle, IPPROTO_TCP, TCP_NODELAY));
    tcp.EnableNagle(true);
    EXPECT_EQ(0, intOption(tcp.handle, IPPROTO_TCP, TCP_NODELAY));
    tcp.SetReuseAddr();
    EXPECT_EQ(1, intOption(tcp.handle, SOL_SOCKET, SO_REUSEADDR));
    EXPECT_GT(tcp.GetSendBuffer(), 0);

    adt::Socket udp(adt::Socket::DATAGRAM);
    EXPECT_EQ(SOCK_DGRAM, intOption(udp.handle, SOL_SOCKET, SO_TYPE));
    EXPECT_EQ(0, intOption(udp.handle, SOL_SOCKET, SO_BROADCAST));
    adt::Socket broadcast(adt::Socket::BROADCAST);
    EXPECT_EQ(SOCK_DGRAM, intOption(broadcast.handle, SOL_SOCKET, SO_TYPE));
    EXPECT_EQ(1, intOption(broadcast.handle, SOL_SOCKET, SO_BROADCAST));

    // Create replaces the open handle; Close and Attach take it over.
    tcp.Create(adt::Socket::DATAGRAM);
    EXPECT_EQ(SOCK_DGRAM, intOption(tcp.handle, SOL_SOCKET, SO_TYPE));
    int raw = adt::Socket::CreateSocketHandle(adt::Socket::STREAM);
    int replaced = tcp.handle;
    tcp.Attach(raw);
    EXPECT_EQ(raw, tcp.handle);
    EXPECT_EQ(-1, fcntl(replaced, F_GETFD));
    tcp.Close();
    EXPECT_EQ(-1, tcp.handle);
    EXPECT_EQ(-1, fcntl(raw, F_GETFD));
    tcp.Close();
}

TEST(Socket, OperationsOnAClosedSocketAreBrokenInvariants)
{
    adt::Socket s;
    char buffer[4];
    adt::SocketAddress a = loopback(1);
    adt::IOVector piece{1, "x"};
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"EnableNagle", [&] { s.EnableNagle(true); }},
        {"SetReuseAddr", [&] { s.SetReuseAddr(); }},
        {"GetSendBuffer", [&] { s.GetSendBuffer(); }},
        {"Bind", [&] { s.Bind(a); }},
        {"Bind port", [&] { s.Bind(uint16_t(0)); }},
        {"GetLocalEndPoint", [&] { s.GetLocalEndPoint(&a); }},
        {"GetRemoteEndPoint", [&] { s.GetRemoteEndPoint(&a); }},
        {"Connect", [&] { s.Connect(a, 10); }},
        {"WaitForRead", [&] { s.WaitForRead(0); }},
        {"Send", [&] { s.Send("x", 1); }},
        {"SendTo", [&] { s.SendTo("x", 1, a); }},
        {"SendVector", [&] { s.SendVector(&piece, 1); }},
        {"SendVectorTo", [&] { s.SendVectorTo(&piece, 1, a); }},
        {"Recv", [&] { s.Recv(buffer, 4); }},
        {"RecvFrom", [&] { s.RecvFrom(buffer, 4, &a); }},
        {"Shutdown", [&] { s.Shutdown(adt::Socket::BOTH); }},
    };
    for (auto& call : calls) {
        SCOPED_TRACE(call.first);
        EXPECT_TRUE(startsWith(vuro_test::thrownText(call.second), "ASSERT: IsOpen() "));
    }
    // These are allowed on a closed socket.
    s.CheckError();
    EXPECT_FALSE(s.WaitForWrite(0));
    EXPECT_FALSE(s.WaitForConnect(0));
    s.Close();
}

TEST(Socket, ReadinessWaitsRejectDescriptorZeroAndNullAddresses)
{
    adt::Socket s;
    s.handle = 0;
    EXPECT_TRUE(startsWith(vuro_test::thrownText([&] { s.WaitForRead(0); }), "ASSERT: handle "));
    EXPECT_TRUE(startsWith(vuro_test::thrownText([&] { s.WaitForWrite(0); }), "ASSERT: handle "));
    EXPECT_TRUE(startsWith(vuro_test::thrownText([&] { s.WaitForConnect(0); }), "ASSERT: handle "));
    EXPECT_TRUE(startsWith(vuro_test::thrownText([&] { adt::WaitSocket(0, adt::WAIT_READ, 0); }), "ASSERT: handle "));
    s.handle = -1;  // descriptor 0 is not ours to close

    adt::Socket open(adt::Socket::STREAM);
    EXPECT_TRUE(startsWith(vuro_test::thrownText([&] { open.GetLocalEndPoint(nullptr); }), "ASSERT: address "));
    EXPECT_TRUE(startsWith(vuro_test::thrownText([&] { open.GetRemoteEndPoint(nullptr); }), "ASSERT: address "));
}

TEST(Socket, BindAndEndPointFailuresNameTheCall)
{
    Listener listener;
    adt::Socket second(adt::Socket::STREAM);
    EXPECT_EQ("Address already in use (98): bind(handle=" + std::to_string(second.handle) + ",addr=" +
                  addressText(LOOPBACK, listener.port) + ")",
              vuro_test::thrownText<adt::SocketException>([&] { second.Bind(loopback(listener.port)); }));

    adt::SocketAddress a;
    EXPECT_EQ("Transport endpoint is not connected (107): getpeername(handle=" + std::to_string(second.handle) +
                  ",addr={family:2,addr:0,port:0},len=16)",
              vuro_test::thrownText<adt::SocketException>([&] { second.GetRemoteEndPoint(&a); }));

    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    EXPECT_EQ("The descriptor is not associated with a socket (88): getsockname(handle=" + std::to_string(fds[0]) +
                  ",addr={family:2,addr:0,port:0},len=16)",
              vuro_test::thrownText<adt::SocketException>([&] { adt::SocketLocalAddress(fds[0], &a); }));
    close(fds[0]);
    close(fds[1]);
}

TEST(Socket, ConnectAcceptAndEndPoints)
{
    Listener listener;
    adt::Socket client(adt::Socket::STREAM);
    adt::Socket accepted;
    adt::SocketAddress from;
    EXPECT_FALSE(listener.server.Accept(accepted, &from, 0));
    EXPECT_FALSE(accepted.IsOpen());

    client.Connect(loopback(listener.port), 1000);
    EXPECT_EQ(0, fcntl(client.handle, F_GETFL) & O_NONBLOCK);
    ASSERT_TRUE(listener.server.Accept(accepted, &from, 1000));
    ASSERT_TRUE(accepted.IsOpen());

    adt::SocketAddress clientLocal, clientRemote, serverLocal, serverRemote, viaHandle;
    client.GetLocalEndPoint(&clientLocal);
    client.GetRemoteEndPoint(&clientRemote);
    accepted.GetLocalEndPoint(&serverLocal);
    accepted.GetRemoteEndPoint(&serverRemote);
    adt::SocketLocalAddress(client.handle, &viaHandle);
    EXPECT_EQ(LOOPBACK, clientRemote.address);
    EXPECT_EQ(listener.port, clientRemote.port);
    EXPECT_EQ(listener.port, serverLocal.port);
    EXPECT_EQ(clientLocal.address, from.address);
    EXPECT_EQ(clientLocal.port, from.port);
    EXPECT_EQ(clientLocal.port, serverRemote.port);
    EXPECT_EQ(clientLocal.port, viaHandle.port);

    // Accept closes what the target socket held before.
    adt::Socket second(adt::Socket::STREAM);
    second.Connect("127.0.0.1", listener.port, 1000);
    int previous = accepted.handle;
    ASSERT_TRUE(listener.server.Accept(accepted, nullptr, 1000));
    EXPECT_NE(previous, accepted.handle);
    EXPECT_EQ(-1, fcntl(previous, F_GETFD));
}

TEST(Socket, ServerSocketConstructors)
{
    adt::ServerSocket closed;
    EXPECT_FALSE(closed.socket.IsOpen());
    EXPECT_TRUE(startsWith(vuro_test::thrownText([&] { closed.Listen(); }), "ASSERT: IsOpen() "));
    closed.Create();
    EXPECT_TRUE(closed.socket.IsOpen());

    adt::ServerSocket onPort(uint16_t(0));
    ASSERT_TRUE(onPort.socket.IsOpen());
    adt::SocketAddress local;
    onPort.socket.GetLocalEndPoint(&local);
    EXPECT_EQ(0u, local.address);
    EXPECT_NE(0, local.port);
    onPort.Listen();
    adt::Socket client(adt::Socket::STREAM);
    client.Connect(loopback(local.port), 1000);
    adt::Socket accepted;
    EXPECT_TRUE(onPort.Accept(accepted, nullptr, 1000));
}

TEST(Socket, ConnectToAClosedPortFailsAtOnce)
{
    // A bound socket that does not listen: the port refuses connections.
    adt::Socket holder(adt::Socket::STREAM);
    holder.Bind(loopback(0));
    adt::SocketAddress held;
    holder.GetLocalEndPoint(&held);

    adt::Socket client(adt::Socket::STREAM);
    std::string text = vuro_test::thrownText<adt::SocketException>([&] { client.Connect(loopback(held.port), 0xFFFFFFFFu); });
    EXPECT_EQ("Connection refused at server (111): connect(handle=" + std::to_string(client.handle) + ",addr=" +
                  addressText(LOOPBACK, held.port) + ")",
              text);
    EXPECT_TRUE(startsWith(text, "Connection refused at server (111): connect(handle="));
}

TEST(Socket, ConnectToAnUnknownHostFailsWithHostNotFound)
{
    adt::Socket client(adt::Socket::STREAM);
    std::string name = std::string(70, 'q') + ".invalid";
    EXPECT_EQ("Хост с именем \"" + name + "\" не найден",
              vuro_test::thrownText<adt::HostNotFoundSocketException>([&] { client.Connect(name.c_str(), 80, 1000); }));
}

TEST(Socket, SendAndReceive)
{
    Pair p;
    char buffer[16];
    EXPECT_FALSE(p.server.WaitForRead(0));
    EXPECT_FALSE(p.server.WaitForRead(20));
    p.client.Send("hello", 5);
    EXPECT_TRUE(p.server.WaitForRead(0));
    EXPECT_TRUE(p.server.WaitForRead(0xFFFFFFFFu));
    ASSERT_EQ(5u, p.server.Recv(buffer, sizeof(buffer)));
    EXPECT_EQ("hello", std::string(buffer, 5));

    // A receive that finds nothing within the read time-out gives 0.
    p.server.readTimeout = 20;
    EXPECT_EQ(0u, p.server.Recv(buffer, sizeof(buffer)));
    p.client.Send("", 0);
    EXPECT_EQ(0u, p.server.Recv(buffer, sizeof(buffer)));

    // A closed peer also gives 0, at once.
    p.server.readTimeout = 0xFFFFFFFFu;
    p.client.Send("ab", 2);
    p.client.Shutdown(adt::Socket::SEND);
    EXPECT_EQ(2u, p.server.Recv(buffer, sizeof(buffer)));
    EXPECT_EQ(0u, p.server.Recv(buffer, sizeof(buffer)));
    EXPECT_TRUE(p.server.WaitForRead(0));
}

TEST(Socket, ReceivingFromAResetConnectionThrows)
{
    Pair p;
    closeWithReset(p.server);
    ASSERT_TRUE(p.client.WaitForRead(1000));
    char buffer[16];
    EXPECT_EQ("Connection reset by peer (104): recv(handle=" + std::to_string(p.client.handle) + ",len=16)",
              vuro_test::thrownText<adt::SocketException>([&] { p.client.Recv(buffer, sizeof(buffer)); }));
}

TEST(Socket, LargeSendsArriveWhole)
{
    Pair p;
    std::string data = pattern(3 * 1024 * 1024 + 17);
    std::string received;
    std::thread reader([&] { received = receiveAll(p.server, data.size()); });
    p.client.Send(data.data(), data.size());
    reader.join();
    EXPECT_TRUE(received == data);
}

TEST(Socket, SendToAResetPeerThrowsWithThePieceSize)
{
    struct Case {
        size_t length;
        const char* piece;
    };
    const Case cases[] = {{100000, "32768"}, {10, "10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Pair p;
        closeWithReset(p.server);
        // The reset has to arrive before the send starts.
        ASSERT_TRUE(p.client.WaitForRead(1000));
        std::string data(c.length, 'x');
        std::string text = vuro_test::thrownText<adt::SocketException>([&] { p.client.Send(data.data(), data.size()); });
        std::string context = "send(handle=" + std::to_string(p.client.handle) + ",sendSize=" + c.piece + ")";
        EXPECT_TRUE(text == "Connection reset by peer (104): " + context || text == "Broken pipe (32): " + context)
            << text;
    }
}

TEST(Socket, GatheredSends)
{
    Pair p;
    adt::IOVector pieces[] = {{2, "ab"}, {0, ""}, {3, "cde"}, {1, "f"}};
    p.client.SendVector(pieces, 4);
    EXPECT_EQ("abcdef", receiveAll(p.server, 6));

    // Pieces larger than the socket buffers go out in several parts.
    std::string a = pattern(1500000), b = pattern(700001), c = pattern(3);
    adt::IOVector big[] = {{static_cast<uint32_t>(a.size()), a.data()},
                           {static_cast<uint32_t>(b.size()), b.data()},
                           {static_cast<uint32_t>(c.size()), c.data()}};
    std::string received;
    std::thread reader([&] { received = receiveAll(p.server, a.size() + b.size() + c.size()); });
    p.client.SendVector(big, 3);
    reader.join();
    EXPECT_TRUE(received == a + b + c);

    std::vector<adt::IOVector> many(17, adt::IOVector{1, "x"});
    EXPECT_TRUE(startsWith(vuro_test::thrownText([&] { p.client.SendVector(many.data(), 17); }),
                           "ASSERT: vector_len <= MAX_IOVECTOR_BUFFERS "));
    p.client.SendVector(many.data(), 16);
    EXPECT_EQ(std::string(16, 'x'), receiveAll(p.server, 16));
}

TEST(Socket, ShutdownAndPendingErrors)
{
    adt::Socket unconnected(adt::Socket::STREAM);
    unconnected.Shutdown(adt::Socket::BOTH);
    unconnected.CheckError();

    Pair p;
    p.client.CheckError();
    p.server.Shutdown(adt::Socket::SEND);
    char buffer[4];
    EXPECT_EQ(0u, p.client.Recv(buffer, sizeof(buffer)));

    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    adt::Socket notASocket;
    notASocket.Attach(fds[0]);
    EXPECT_EQ("The descriptor is not associated with a socket (88): shutdown(handle=" + std::to_string(fds[0]) +
                  ",how=2)",
              vuro_test::thrownText<adt::SocketException>([&] { notASocket.Shutdown(adt::Socket::BOTH); }));
    EXPECT_EQ("The descriptor is not associated with a socket (88): getsockopt(handle=" + std::to_string(fds[0]) +
                  ",var_len=4)",
              vuro_test::thrownText<adt::SocketException>([&] { notASocket.CheckError(); }));
    close(fds[1]);
}

TEST(Socket, WaitForConnectOfAConnectionStartedWithoutBlocking)
{
    Listener listener;
    adt::Socket client(adt::Socket::STREAM);
    fcntl(client.handle, F_SETFL, fcntl(client.handle, F_GETFL) | O_NONBLOCK);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = LOOPBACK;
    sa.sin_port = htons(listener.port);
    int rc = connect(client.handle, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    ASSERT_TRUE(rc == 0 || errno == EINPROGRESS);
    EXPECT_TRUE(client.WaitForConnect(1000));
    client.CheckError();

    // A refused connection also becomes writable; its error shows through
    // CheckError.
    adt::Socket holder(adt::Socket::STREAM);
    holder.Bind(loopback(0));
    adt::SocketAddress held;
    holder.GetLocalEndPoint(&held);
    adt::Socket refused(adt::Socket::STREAM);
    fcntl(refused.handle, F_SETFL, fcntl(refused.handle, F_GETFL) | O_NONBLOCK);
    sa.sin_port = htons(held.port);
    connect(refused.handle, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    EXPECT_TRUE(refused.WaitForConnect(1000));
    EXPECT_EQ("Connection refused at server (111): ",
              vuro_test::thrownText<adt::SocketException>([&] { refused.CheckError(); }));
}

// A connect begun without waiting, looked at once per frame: the end it
// comes to, and the time limit counted on the replaceable clock.
TEST(Socket, AConnectStartedWithoutWaitingIsLookedAtUntilItEnds)
{
    enum class Peer { Listening, Closed, Stuck };
    struct Case {
        const char* name;
        Peer peer;
        // What the looks answer, in order, the clock moved by the step
        // before each; the last may be the text it throws.
        std::vector<std::pair<int64_t, std::string>> looks;
    };
    const std::string timedOut = "Timeout while attempting connection (110): connect(handle=";
    const std::string refused = "Connection refused at server (111): connect(handle=";
    const Case cases[] = {
        {"a listening peer", Peer::Listening, {{0, "connected"}}},
        {"nothing listening", Peer::Closed, {{0, refused}}},
        {"a peer that never answers", Peer::Stuck,
         {{0, "under way"}, {9999, "under way"}, {1, timedOut}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vuro_test::FakeClock clock;
        Listener listener;
        adt::Socket closedHolder(adt::Socket::STREAM);
        std::unique_ptr<vuro_test::StuckListener> stuck;
        uint16_t port = listener.port;
        if (c.peer == Peer::Closed) {
            closedHolder.Bind(loopback(0));
            adt::SocketAddress held;
            closedHolder.GetLocalEndPoint(&held);
            port = held.port;
        } else if (c.peer == Peer::Stuck) {
            stuck = std::make_unique<vuro_test::StuckListener>();
            port = stuck->port();
        }
        adt::Socket s(adt::Socket::STREAM);
        const int64_t start = adt::Clock();
        std::string seen;
        try {
            bool done = s.StartConnect(loopback(port));
            for (const auto& [step, expected] : c.looks) {
                clock.advance(step);
                // A loopback answer takes a moment of real time.
                for (int i = 0; i < 200 && !done && c.peer != Peer::Stuck; ++i) {
                    pollfd p{s.handle, POLLOUT, 0};
                    poll(&p, 1, 10);
                    done = s.PollConnect(loopback(port), start, 10000);
                }
                if (!done)
                    done = s.PollConnect(loopback(port), start, 10000);
                seen = done ? "connected" : "under way";
                EXPECT_EQ(seen, expected);
            }
        } catch (const adt::SocketException& e) {
            seen = e.what();
            EXPECT_TRUE(startsWith(seen, c.looks.back().second)) << seen;
            EXPECT_NE(seen.find(addressText(LOOPBACK, port)), std::string::npos) << seen;
        }
        EXPECT_FALSE(seen.empty());
        // The socket stays non-blocking: the caller never waits on it.
        EXPECT_TRUE(fcntl(s.handle, F_GETFL) & O_NONBLOCK);
    }
}

TEST(Datagrams, SendToAndReceiveFrom)
{
    adt::Socket a(adt::Socket::DATAGRAM), b(adt::Socket::DATAGRAM);
    a.Bind(loopback(0));
    b.Bind(loopback(0));
    adt::SocketAddress aAddress, bAddress;
    a.GetLocalEndPoint(&aAddress);
    b.GetLocalEndPoint(&bAddress);

    a.SendTo("ping", 4, bAddress);
    char buffer[16];
    adt::SocketAddress from;
    ASSERT_EQ(4u, b.RecvFrom(buffer, sizeof(buffer), &from));
    EXPECT_EQ("ping", std::string(buffer, 4));
    EXPECT_EQ(LOOPBACK, from.address);
    EXPECT_EQ(aAddress.port, from.port);

    adt::IOVector pieces[] = {{3, "one"}, {3, "two"}};
    b.SendVectorTo(pieces, 2, aAddress);
    ASSERT_EQ(6u, a.RecvFrom(buffer, sizeof(buffer), nullptr));
    EXPECT_EQ("onetwo", std::string(buffer, 6));

    b.readTimeout = 20;
    EXPECT_EQ(0u, b.RecvFrom(buffer, sizeof(buffer), &from));

    std::string tooLong(70000, 'x');
    EXPECT_EQ("Message too long (90): sendto(handle=" + std::to_string(a.handle) + ",len=70000,addr=" +
                  addressText(LOOPBACK, bAddress.port) + ")",
              vuro_test::thrownText<adt::SocketException>([&] { a.SendTo(tooLong.data(), tooLong.size(), bAddress); }));
}

TEST(Datagrams, ARefusedDatagramReadsAsNothing)
{
    uint16_t closedPort;
    {
        adt::Socket gone(adt::Socket::DATAGRAM);
        gone.Bind(loopback(0));
        adt::SocketAddress a;
        gone.GetLocalEndPoint(&a);
        closedPort = a.port;
    }
    adt::Socket s(adt::Socket::DATAGRAM);
    s.Connect(loopback(closedPort), 1000);
    s.Send("x", 1);
    s.readTimeout = 1000;
    char buffer[4];
    EXPECT_EQ(0u, s.RecvFrom(buffer, sizeof(buffer), nullptr));
}

namespace {

class RecordingEvent : public adt::SocketEvent {
public:
    explicit RecordingEvent(std::vector<int>& seen) : _seen(seen) {}
    void OnSocketEvent(int value) override { _seen.push_back(value); }

private:
    std::vector<int>& _seen;
};

} // namespace

TEST(SocketSet, HoldsThirtySockets)
{
    std::vector<adt::Socket> sockets(31);
    adt::SocketSet set;
    for (int i = 0; i < 31; ++i) {
        sockets[i].Create(adt::Socket::DATAGRAM);
        EXPECT_EQ(i < 30, set.Add(sockets[i], nullptr, i)) << i;
    }
    EXPECT_EQ(30, set.count);
    adt::Socket closed;
    EXPECT_TRUE(startsWith(vuro_test::thrownText([&] { set.Add(closed, nullptr, 0); }), "ASSERT: socket.IsOpen() "));
}

TEST(SocketSet, CallsTheEventsOfReadyEntriesReadSetFirst)
{
    Pair quiet, busy;
    busy.client.Send("x", 1);
    ASSERT_TRUE(busy.server.WaitForRead(1000));

    std::vector<int> seen;
    RecordingEvent event(seen);
    adt::SocketSet reads, writes;
    reads.Add(quiet.server, &event, 1);
    reads.Add(busy.server, &event, 2);
    reads.Add(busy.server, nullptr, 3);
    writes.Add(quiet.client, &event, 10);
    EXPECT_TRUE(adt::SocketSet::Wait(&reads, &writes, 1000));
    EXPECT_EQ((std::vector<int>{2, 10}), seen);

    seen.clear();
    EXPECT_TRUE(reads.WaitRead(1000));
    EXPECT_EQ((std::vector<int>{2}), seen);
    seen.clear();
    EXPECT_TRUE(writes.WaitWrite(0));
    EXPECT_EQ((std::vector<int>{10}), seen);

    seen.clear();
    adt::SocketSet nothingReady;
    nothingReady.Add(quiet.server, &event, 5);
    EXPECT_FALSE(nothingReady.WaitRead(20));
    EXPECT_FALSE(nothingReady.WaitRead(0));
    EXPECT_TRUE(seen.empty());
}

TEST(SocketSet, BrokenInvariantsAndFailures)
{
    EXPECT_TRUE(startsWith(vuro_test::thrownText([] { adt::SocketSet::Wait(nullptr, nullptr, 0); }), "ASSERT: write||read "));
    adt::SocketSet set;
    set.count = 1;
    set.entries[0] = {0, nullptr, 0};
    EXPECT_TRUE(startsWith(vuro_test::thrownText([&] { set.WaitRead(0); }), "ASSERT: h!=0 "));

    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    close(fds[0]);
    close(fds[1]);
    set.entries[0] = {fds[0], nullptr, 0};
    EXPECT_EQ("Bad descriptor (9): SocketSet::Wait",
              vuro_test::thrownText<adt::SocketException>([&] { set.WaitRead(0); }));
}

TEST(SocketStream, ReadsAndWritesThroughTheStreamInterfaces)
{
    Listener listener;
    adt::SocketStream client;
    client.Create(adt::Socket::STREAM);
    client.Connect(loopback(listener.port), 1000);
    adt::SocketStream server;
    ASSERT_TRUE(listener.server.Accept(server, nullptr, 1000));

    adt::OutputStream& out = client;
    adt::InputStream& in = server;
    out.Write("stream", 6);
    adt::IOVector pieces[] = {{1, "-"}, {3, "vec"}};
    out.WriteVector(pieces, 2);
    out.Flush();
    while (in.Available() < 10)
        server.WaitForRead(1000);
    EXPECT_EQ(10u, in.Available());
    EXPECT_FALSE(server.Eof());
    in.Skip(2);
    char buffer[16];
    ASSERT_EQ(8u, in.Read(buffer, sizeof(buffer)));
    EXPECT_EQ("ream-vec", std::string(buffer, 8));
    EXPECT_EQ(0u, in.Available());
    EXPECT_FALSE(server.Eof());

    client.Close();
    ASSERT_TRUE(server.WaitForRead(1000));
    EXPECT_TRUE(server.Eof());
    EXPECT_EQ(0u, in.Read(buffer, sizeof(buffer)));
}

TEST(SocketStream, AvailableFailureNamesTheCall)
{
    adt::SocketStream s;
    int folder = open("/", O_RDONLY | O_DIRECTORY);
    ASSERT_NE(-1, folder);
    s.Attach(folder);
    std::string text = vuro_test::thrownText<adt::SocketException>([&] { s.Available(); });
    EXPECT_EQ("Inappropriate ioctl for device (25): ioctl(handle=" + std::to_string(folder) + ")", text);
}

TEST(SocketStream, TheStreamClosesItsDescriptor)
{
    int handle;
    {
        adt::SocketStream s;
        s.Create(adt::Socket::STREAM);
        handle = s.handle;
        EXPECT_NE(-1, fcntl(handle, F_GETFD));
    }
    EXPECT_EQ(-1, fcntl(handle, F_GETFD));
}

TEST(Socket, DescriptorsAbove1023Work)
{
    constexpr int HIGH = 1500;
    rlimit limit{};
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &limit));
    if (limit.rlim_cur <= static_cast<rlim_t>(HIGH + 10)) {
        if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= static_cast<rlim_t>(HIGH + 10))
            GTEST_SKIP() << "the hard limit of open files is below " << HIGH + 10;
        limit.rlim_cur = HIGH + 10;
        ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &limit));
    }
    Pair p;
    auto moveHigh = [](adt::Socket& s, int target) {
        ASSERT_EQ(target, dup2(s.handle, target));
        s.Attach(target);
    };
    moveHigh(p.server, HIGH);
    moveHigh(p.client, HIGH + 1);
    Listener listener;
    moveHigh(listener.server.socket, HIGH + 2);

    char buffer[8];
    EXPECT_FALSE(p.server.WaitForRead(0));
    EXPECT_FALSE(p.server.WaitForRead(20));
    EXPECT_TRUE(p.client.WaitForWrite(1000));
    p.client.Send("high", 4);
    EXPECT_TRUE(p.server.WaitForRead(1000));
    adt::SocketSet set;
    set.Add(p.server, nullptr, 0);
    EXPECT_TRUE(set.WaitRead(1000));
    ASSERT_EQ(4u, p.server.Recv(buffer, sizeof(buffer)));
    EXPECT_EQ("high", std::string(buffer, 4));

    adt::Socket client(adt::Socket::STREAM);
    client.Connect(loopback(listener.port), 1000);
    adt::Socket accepted;
    EXPECT_TRUE(listener.server.Accept(accepted, nullptr, 1000));
}

namespace {

// A fake clock that moves forward by a fixed step at every reading, so that
// code measuring with adt::Clock() sees time pass without any waiting.
class SteppingClock : public vuro_test::FakeClock {
public:
    explicit SteppingClock(int64_t step) : _step(step) {}
    int monotonicTime(timespec& ts) override
    {
        ++readings;
        advance(_step);
        return FakeClock::monotonicTime(ts);
    }
    std::atomic<int> readings{0};

private:
    int64_t _step;
};

// Runs a function on a thread object, so that it has idle points.
class FnThread : public adt::Thread {
public:
    explicit FnThread(std::function<void(FnThread&)> fn) : _fn(std::move(fn)) {}
    void ThreadBody() override { _fn(*this); }
    void ThreadFinalize() override { finalized = true; }
    std::atomic<bool> finalized{false};

private:
    std::function<void(FnThread&)> _fn;
};

void runOnWorker(std::function<void(FnThread&)> fn)
{
    FnThread t(std::move(fn));
    ASSERT_EQ(0, t.Start());
    // Waits for the body to end by itself: Terminate at once would ask the
    // thread to stop before it runs.
    while (t.state.load() != adt::Thread::FINISHED)
        std::this_thread::yield();
    t.Terminate();
}

} // namespace

TEST(SocketTiming, SlowSendsAreReportedPieceByPiece)
{
    struct Case {
        int64_t step;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {500,
         {"!net Socket::Send transfered 32768 of 100000", "!net Socket::Send transfered 65536 of 100000",
          "!net Socket::Send transfered 98304 of 100000", "!net Socket::Send time: 2000 size: 100000"}},
        {250, {"!net Socket::Send transfered 65536 of 100000", "!net Socket::Send time: 1000 size: 100000"}},
        {125, {"!net Socket::Send time: 500 size: 100000"}},
        {124, {}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        Pair p;
        std::string data = pattern(100000);
        std::string received;
        std::thread reader([&] { received = receiveAll(p.server, data.size()); });
        {
            LogCapture log;
            SteppingClock clock(c.step);
            p.client.Send(data.data(), data.size());
            // One reading at the start, one before each of the three later
            // pieces, one at the end: four pieces.
            EXPECT_EQ(5, clock.readings.load());
            EXPECT_EQ(c.warnings, linesAt(log, adt::LogWarning));
        }
        reader.join();
        EXPECT_TRUE(received == data);
    }
}

TEST(SocketTiming, SendsPassAnIdlePointBetweenPieces)
{
    Pair p;
    std::string data = pattern(100000);
    std::string received;
    std::thread reader([&] { received = receiveAll(p.server, data.size() + 1); });
    runOnWorker([&](FnThread& self) {
        uint32_t before = self.idleCount;
        p.client.Send(data.data(), data.size());
        // One idle point between each two pieces; a loaded machine may add
        // more while the send waits for room, never fewer.
        uint32_t after = self.idleCount;
        EXPECT_GE(after, before + 3);
        p.client.Send("", 0);
        EXPECT_EQ(after, self.idleCount);
        // The last byte must still arrive after the pieces (checked below).
        p.client.Send("x", 1);
    });
    reader.join();
    EXPECT_EQ(data + "x", received);
}

TEST(SocketTiming, SlowGatheredSendsAreReported)
{
    struct Case {
        int64_t step;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {500, {"!net send time: 500 size: 6"}},
        {499, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        Pair p;
        adt::IOVector pieces[] = {{2, "ab"}, {4, "cdef"}};
        LogCapture log;
        SteppingClock clock(c.step);
        p.client.SendVector(pieces, 2);
        EXPECT_EQ(c.warnings, linesAt(log, adt::LogWarning));
        EXPECT_EQ("abcdef", receiveAll(p.server, 6));
    }
}

namespace {

// A listener whose queue of connections is full: the system drops further
// attempts, which then neither succeed nor fail.
struct FullListener {
    adt::ServerSocket server{true};
    adt::Socket queued{adt::Socket::STREAM};
    uint16_t port = 0;
    FullListener()
    {
        server.socket.Bind(loopback(0));
        EXPECT_EQ(0, listen(server.socket.handle, 0));
        adt::SocketAddress local;
        server.socket.GetLocalEndPoint(&local);
        port = local.port;
        queued.Connect(loopback(port), 1000);
        // The queued connection has arrived once the listener is readable.
        EXPECT_TRUE(server.socket.WaitForRead(1000));
    }
};

} // namespace

TEST(SocketTiming, ConnectGivesUpWhenItsTimeHasPassed)
{
    FullListener listener;
    runOnWorker([&](FnThread& self) {
        adt::Socket client(adt::Socket::STREAM);
        uint32_t idleBefore = self.idleCount;
        std::string text;
        {
            // 0 at the start, 40 for the first slice (60 ms left), 80 at the
            // check (idle point), 120 for the second slice (nothing left),
            // 160 at the check: past the 100 ms.
            SteppingClock clock(40);
            text = vuro_test::thrownText<adt::SocketException>([&] { client.Connect(loopback(listener.port), 100); });
            EXPECT_EQ(5, clock.readings.load());
        }
        EXPECT_EQ("Timeout while attempting connection (110): connect(handle=" + std::to_string(client.handle) +
                      ",addr=" + addressText(LOOPBACK, listener.port) + ")",
                  text);
        EXPECT_EQ(idleBefore + 1, self.idleCount);
        // The socket was left in blocking mode.
        EXPECT_EQ(0, fcntl(client.handle, F_GETFL) & O_NONBLOCK);
    });
}

TEST(SocketTiming, WaitForConnectOfADroppedAttemptRunsOut)
{
    FullListener listener;
    adt::Socket client(adt::Socket::STREAM);
    fcntl(client.handle, F_SETFL, fcntl(client.handle, F_GETFL) | O_NONBLOCK);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = LOOPBACK;
    sa.sin_port = htons(listener.port);
    connect(client.handle, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    runOnWorker([&](FnThread& self) {
        uint32_t before = self.idleCount;
        EXPECT_FALSE(client.WaitForConnect(30));
        EXPECT_EQ(before + 1, self.idleCount);
        EXPECT_FALSE(client.WaitForConnect(0));
        EXPECT_EQ(before + 2, self.idleCount);
    });
}

TEST(SocketStop, AWorkerWaitingForDataEndsAtItsNextIdlePoint)
{
    Pair p;
    std::atomic<int> rounds{0};
    FnThread worker([&](FnThread&) {
        p.server.readTimeout = 20;
        char buffer[8];
        for (;;) {
            p.server.WaitForRead(20);
            p.server.Recv(buffer, sizeof(buffer));
            ++rounds;
        }
    });
    ASSERT_EQ(0, worker.Start());
    while (rounds.load() == 0)
        std::this_thread::yield();
    worker.Terminate();
    EXPECT_EQ(adt::Thread::FINISHED, worker.state.load());
    EXPECT_TRUE(worker.finalized.load());
}

TEST(SocketStop, AWorkerSendingToASlowPeerEndsBetweenPieces)
{
    Pair p;
    std::string data = pattern(16 * 1024 * 1024);
    std::atomic<bool> threw{false};
    FnThread worker([&](FnThread&) {
        try {
            p.client.Send(data.data(), data.size());
        } catch (const adt::ThreadDeath&) {
            threw = true;
            throw;
        }
    });
    ASSERT_EQ(0, worker.Start());
    // The stop is asked for once the send is under way.
    ASSERT_TRUE(p.server.WaitForRead(5000));
    std::thread stopper([&] { worker.Terminate(); });
    // Read nothing until the stop has been asked for: on a loaded machine the
    // stopper may run late, and draining first would let the whole send finish.
    while (!worker.stopRequested.load())
        std::this_thread::yield();
    // Each read makes room for the next piece; the piece boundary after the
    // stop request ends the send.
    size_t received = 0;
    char buffer[65536];
    while (worker.state.load() != adt::Thread::FINISHED) {
        if (p.server.WaitForRead(10))
            received += p.server.Recv(buffer, sizeof(buffer));
    }
    stopper.join();
    EXPECT_TRUE(threw.load());
    EXPECT_TRUE(worker.finalized.load());
    EXPECT_LT(received, data.size());
}
