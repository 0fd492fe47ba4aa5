#include "adt/adt_channel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "adt/adt_exception.h"
#include "support/log_capture.h"

namespace {

struct Events {
    int idles = 0;
    int deleted = 0;
    std::string received;
    uint32_t written = 0;
};

void nonBlocking(int fd)
{
    ASSERT_EQ(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
}

class TestChannel : public adt::ClientChannel {
public:
    TestChannel(int fd, Events& events, bool ownsFd = true) : _fd(fd), _events(events), _ownsFd(ownsFd) {}
    ~TestChannel() override
    {
        ++_events.deleted;
        if (_ownsFd)
            ::close(_fd);
    }
    int handle() override { return _fd; }
    void idle() override { ++_events.idles; }
    void received(adt::Buffer* b) override
    {
        _events.received.append(reinterpret_cast<char*>(b->buff()) + b->start, b->size());
        delete b;
    }
    void writed(uint32_t count) override { _events.written += count; }
    void queue(const std::string& bytes)
    {
        auto* b = new adt::FixedBuffer<65536>;
        ASSERT_LE(bytes.size(), b->CAPACITY);
        std::memcpy(b->buff(), bytes.data(), bytes.size());
        b->end = uint32_t(bytes.size());
        send(b);
    }

private:
    int _fd;
    Events& _events;
    bool _ownsFd;
};

// A connected pair: the channel's end and the test's end, both non-blocking.
struct Pair {
    Pair()
    {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        mine = fds[0];
        peer = fds[1];
        nonBlocking(mine);
        nonBlocking(peer);
    }
    ~Pair()
    {
        if (peer >= 0)
            ::close(peer);
    }
    // Everything the peer can read now.
    std::string drain(bool* eof = nullptr)
    {
        std::string out;
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::recv(peer, chunk, sizeof chunk, 0);
            if (n > 0) {
                out.append(chunk, size_t(n));
                continue;
            }
            if (eof)
                *eof = n == 0;
            return out;
        }
    }
    int mine = -1;
    int peer = -1;
};

TEST(ChannelDispatcher, EmptyQueueReturnsAtOnce)
{
    adt::ChannelDispatcher dispatcher;
    // A wait would take the whole time-out; there is nothing to wait for.
    EXPECT_FALSE(dispatcher.process(60000));
}

TEST(ChannelDispatcher, ServesAtMost1024ChannelsAStep)
{
    Pair pair;
    Events events;
    adt::ChannelDispatcher dispatcher;
    for (int i = 0; i < 1100; ++i)
        dispatcher.offer(new TestChannel(pair.mine, events, false));
    EXPECT_TRUE(dispatcher.process(0));
    EXPECT_EQ(events.idles, 1024);
    events.idles = 0;
    EXPECT_TRUE(dispatcher.process(0));
    // The 76 left over come first now, then the first 948 again.
    EXPECT_EQ(events.idles, 1024);
    int queued = 0;
    for (adt::Channel* c = dispatcher.queue.head; c; c = c->next)
        ++queued;
    EXPECT_EQ(queued, 1100);
    ::close(pair.mine);
}

TEST(ChannelDispatcher, StepTakesTheFrontChannelsOnly)
{
    Pair pair;
    Events front, back;
    adt::ChannelDispatcher dispatcher;
    for (int i = 0; i < 1024; ++i)
        dispatcher.offer(new TestChannel(pair.mine, front, false));
    for (int i = 0; i < 76; ++i)
        dispatcher.offer(new TestChannel(pair.mine, back, false));
    dispatcher.process(0);
    EXPECT_EQ(front.idles, 1024);
    EXPECT_EQ(back.idles, 0);
    dispatcher.process(0);
    EXPECT_EQ(back.idles, 76);
    EXPECT_EQ(front.idles, 1024 + 948);
    ::close(pair.mine);
}

TEST(ClientChannel, ReceivesSendsAndClosesWhenThePeerDoes)
{
    Pair pair;
    Events events;
    adt::ChannelDispatcher dispatcher;
    auto* channel = new TestChannel(pair.mine, events);
    dispatcher.offer(channel);
    channel->queue("hello");
    ASSERT_EQ(::send(pair.peer, "ping", 4, 0), 4);
    while (events.received.size() < 4 || events.written < 5)
        ASSERT_TRUE(dispatcher.process(1000));
    EXPECT_EQ(events.received, "ping");
    EXPECT_EQ(pair.drain(), "hello");
    EXPECT_FALSE(channel->wantWrite());

    ::close(pair.peer);
    pair.peer = -1;
    while (events.deleted == 0)
        ASSERT_TRUE(dispatcher.process(1000));
    EXPECT_FALSE(dispatcher.process(0));
}

TEST(ClientChannel, ClosingChannelDrainsItsOutputBeforeShuttingDown)
{
    Pair pair;
    int size = 8192;
    ::setsockopt(pair.mine, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    Events events;
    adt::ChannelDispatcher dispatcher;
    auto* channel = new TestChannel(pair.mine, events);
    dispatcher.offer(channel);
    const std::string first(60000, 'a'), second(60000, 'b');
    channel->queue(first);
    channel->queue(second);
    channel->close();
    std::string got;
    bool eof = false;
    int stepsWithOutput = 0;
    while (!eof) {
        ASSERT_TRUE(dispatcher.process(1000));
        if (channel->wantWrite()) {
            ++stepsWithOutput;
            EXPECT_EQ(channel->state, adt::CHANNEL_CLOSING);
        }
        got += pair.drain(&eof);
    }
    EXPECT_GT(stepsWithOutput, 1);
    // The end of the stream comes only after every byte.
    EXPECT_EQ(got, first + second);
    EXPECT_EQ(channel->state, adt::CHANNEL_OUTPUT_SHUT);
    EXPECT_EQ(events.deleted, 0);
}

TEST(ClientChannel, DataAfterTheCloseIsDiscardedUpTo16KiB)
{
    for (const auto& [bytes, closes] : {std::pair<size_t, bool>{10000, false}, {20000, true}}) {
        Pair pair;
        Events events;
        adt::ChannelDispatcher dispatcher;
        auto* channel = new TestChannel(pair.mine, events);
        dispatcher.offer(channel);
        channel->close();
        ASSERT_TRUE(dispatcher.process(0));
        ASSERT_EQ(channel->state, adt::CHANNEL_OUTPUT_SHUT);
        const std::string data(bytes, 'x');
        ASSERT_EQ(::send(pair.peer, data.data(), data.size(), 0), ssize_t(data.size()));
        while (events.deleted == 0 && channel->discarded < bytes)
            ASSERT_TRUE(dispatcher.process(1000));
        EXPECT_EQ(events.deleted, closes ? 1 : 0) << bytes;
        EXPECT_EQ(events.received, "");
        if (!closes) {
            EXPECT_EQ(channel->discarded, 10000u);
            EXPECT_TRUE(dispatcher.process(0));
            EXPECT_EQ(events.deleted, 0);
        }
    }
}

class FailingChannel : public TestChannel {
public:
    using TestChannel::TestChannel;
    int readable(adt::ChannelDispatcher&) override { throw adt::Exception("broken channel"); }
};

TEST(ChannelDispatcher, AFailingChannelIsLoggedAndDeletedAlone)
{
    Pair bad, good;
    Events badEvents, goodEvents;
    adt::ChannelDispatcher dispatcher;
    dispatcher.offer(new FailingChannel(bad.mine, badEvents));
    auto* fine = new TestChannel(good.mine, goodEvents);
    dispatcher.offer(fine);
    ::send(bad.peer, "x", 1, 0);
    ::send(good.peer, "y", 1, 0);
    vuro_test::LogCapture log;
    while (goodEvents.received.empty() || badEvents.deleted == 0)
        ASSERT_TRUE(dispatcher.process(1000));
    EXPECT_TRUE(log.contains(adt::LogError, "broken channel")) << log.text();
    EXPECT_EQ(goodEvents.deleted, 0);
    EXPECT_EQ(dispatcher.queue.head, fine);
    EXPECT_EQ(dispatcher.queue.tail, fine);
}

class TestServer : public adt::ServerChannel {
public:
    TestServer(int fd, Events& events) : _fd(fd), _events(events) {}
    ~TestServer() override { ::close(_fd); }
    int handle() override { return _fd; }
    adt::Channel* accepted(int handle) override
    {
        ++accepts;
        return new TestChannel(handle, _events);
    }
    int accepts = 0;

private:
    int _fd;
    Events& _events;
};

TEST(ServerChannel, AcceptedConnectionsJoinTheDispatcher)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    nonBlocking(listener);
    Events events;
    adt::ChannelDispatcher dispatcher;
    auto* server = new TestServer(listener, events);
    dispatcher.offer(server);
    const adt::SocketAddress local = server->addr();
    EXPECT_EQ(local.address, htonl(INADDR_LOOPBACK));
    EXPECT_NE(local.port, 0);
    EXPECT_FALSE(server->wantWrite());
    EXPECT_THROW(server->writable(), adt::Exception);

    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    sa.sin_port = htons(local.port);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(::send(client, "over tcp", 8, 0), 8);
    while (events.received.size() < 8)
        ASSERT_TRUE(dispatcher.process(1000));
    EXPECT_EQ(server->accepts, 1);
    EXPECT_EQ(events.received, "over tcp");
    adt::Channel* accepted = dispatcher.queue.head == server ? server->next : dispatcher.queue.head;
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->peer().address, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(accepted->addr().port, local.port);
    ::close(client);
}

TEST(Channel, AddressOfANonSocketThrows)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    Events events;
    TestChannel channel(fds[0], events);
    try {
        channel.peer();
        ADD_FAILURE() << "no exception";
    } catch (const adt::SocketException& e) {
        EXPECT_NE(std::string(e.what()).find("getpeername(handle=" + std::to_string(fds[0]) + ",len=16)"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_THROW(channel.addr(), adt::SocketException);
    ::close(fds[1]);
}

adt::Buffer* filled(const std::string& bytes)
{
    auto* b = new adt::FixedBuffer<65536>;
    std::memcpy(b->buff(), bytes.data(), bytes.size());
    b->end = uint32_t(bytes.size());
    return b;
}

TEST(NioQueueReader, ReadsAcrossBuffers)
{
    adt::NioQueueReader reader;
    EXPECT_EQ(reader.peek(), nullptr);
    reader.add(filled("abc"));
    reader.add(filled(""));
    reader.add(filled("defgh"));
    EXPECT_TRUE(reader.has(8));
    EXPECT_FALSE(reader.has(9));
    char out[8] = {};
    reader.read(out, 4);
    EXPECT_EQ(std::string(out, 4), "abcd");
    EXPECT_EQ(reader.available, 4u);
    ASSERT_NE(reader.peek(), nullptr);
    EXPECT_EQ(reader.peek()->buff()[reader.peek()->start], 'e');
    reader.read(nullptr, 2);
    reader.read(out, 2);
    EXPECT_EQ(std::string(out, 2), "gh");
    EXPECT_EQ(reader.peek(), nullptr);
    EXPECT_THROW(reader.read(out, 1), adt::Exception);
}

TEST(Queue, AnItemIsInOneQueueOnly)
{
    adt::Queue<adt::Channel> a;
    Events events;
    TestChannel first(-1, events, false), second(-1, events, false);
    a.offer(&first);
    a.offer(&second);
    adt::Queue<adt::Channel> b;
    EXPECT_THROW(b.offer(&first), adt::Exception);
    EXPECT_EQ(a.poll(), &first);
    EXPECT_EQ(a.poll(), &second);
    EXPECT_EQ(a.poll(), nullptr);
    EXPECT_TRUE(a.empty());
}

} // namespace
