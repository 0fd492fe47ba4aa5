#include "net_test_support.h"

#include <cstring>
#include <sys/socket.h>
#include <unistd.h>
#include <fstream>
#include <sstream>

#include "thinclient/core/connection_params.h"

#include "thinclient/core/async_error_queue.h"
#include "thinclient/core/async_task_queue.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/metadata_services.h"
#include "thinclient/core/request_queue.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/tools_services.h"
#include "thinclient/net/login_handshake.h"

namespace net_test {

std::string hex(const char* text)
{
    std::string out;
    int high = -1;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<char>(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

std::string toHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty())
            out.push_back(' ');
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::string u32le(uint32_t v)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>(v >> (8 * i));
    return out;
}

std::string f64le(double v)
{
    std::string out(8, '\0');
    std::memcpy(out.data(), &v, 8);
    return out;
}

std::string item(uint8_t tag, const std::string& payload)
{
    std::string out;
    if (payload.size() <= 240) {
        out.push_back(static_cast<char>(tag));
        out.push_back(static_cast<char>(payload.size()));
    } else {
        out.push_back('\xFF');
        out.push_back(static_cast<char>(tag));
        out += u32le(static_cast<uint32_t>(payload.size()));
    }
    return out + payload;
}

std::string resultHeader(uint32_t id, uint32_t code, uint32_t flags, std::vector<uint32_t> trace)
{
    trace.resize(8, 0);
    std::string out = u32le(id) + u32le(code) + u32le(flags);
    for (uint32_t w : trace)
        out += u32le(w);
    return out;
}

std::unique_ptr<core::AutoRequest> makeRequest(uint32_t code, double nodeId, const std::string& body)
{
    auto request = std::make_unique<core::AutoRequest>();
    request->query.requestCode = code;
    request->query.nodeId = nodeId;
    request->setContent(body.data(), static_cast<int>(body.size()));
    return request;
}

std::vector<std::string> receiveLog(testserver_test::ServerProcess& server)
{
    server.barrier();
    std::ifstream in(server.folder() + "/receive.log");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

bool logHas(const std::vector<std::string>& lines, const std::string& fragment)
{
    return countLines(lines, fragment) != 0;
}

int countLines(const std::vector<std::string>& lines, const std::string& fragment)
{
    int n = 0;
    for (const std::string& line : lines)
        if (line.find(fragment) != std::string::npos)
            ++n;
    return n;
}

std::unique_ptr<testserver_test::ServerProcess> startServer(const std::vector<std::string>& scenarios,
                                                            const std::vector<std::string>& extraArgs)
{
    std::vector<std::string> args = {"--fixtures", testserver_test::demoFixtures()};
    for (const std::string& s : scenarios) {
        args.push_back("--scenario");
        args.push_back(s);
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    return std::make_unique<testserver_test::ServerProcess>(args);
}

std::string localServer(uint16_t port)
{
    return "127.0.0.1:" + std::to_string(port);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void ConnectionFixture::SetUp()
{
    // These tests count the requests they send themselves; the run's first
    // login, which would also ask for the interface settings, is over.
    takeFirstLoginOfRun();
}

void ConnectionFixture::TearDown()
{
    // The connection goes while the fixture's clock and log still stand.
    if (serverConnection) {
        serverConnection->close();
        serverConnectionHolder.free();
    }
}

ServerConnection& ConnectionFixture::makeConnection()
{
    serverConnectionHolder.free();
    serverConnectionHolder = new ServerConnection;
    serverConnection->start();
    return *serverConnection;
}

ServerConnection& ConnectionFixture::connectTo(const Login& login)
{
    core::ConnectionParams params;
    params.server = login.server.c_str();
    params.database = login.database.c_str();
    params.user = login.user.c_str();
    params.password = login.password.c_str();
    params.proxyAddress = login.proxyAddress.c_str();
    params.proxyUser = login.proxyUser.c_str();
    params.proxyPassword = login.proxyPassword.c_str();
    params.flags = login.flags;
    params.clientVersion[0] = 5;
    params.clientVersion[1] = 2;
    params.clientVersion[2] = 100;
    params.clientVersion[3] = 1;
    ServerConnection& c = makeConnection();
    c.connect(&params);
    return c;
}

void ConnectionFixture::logInTo(testserver_test::ServerProcess& to, const std::string& user,
                                const std::string& password)
{
    Login login;
    login.server = localServer(to.port());
    login.user = user;
    login.password = password;
    connectTo(login);
    ASSERT_TRUE(pumpUntilState(CS_CONNECTED)) << errorText() << "\n" << log.text();
}

void ConnectionFixture::loggedIn(const std::vector<std::string>& scenarios, const std::vector<std::string>& extraArgs)
{
    server = startServer(scenarios, extraArgs);
    logInTo(*server);
}

bool ConnectionFixture::complete(core::Request& request, int maxFrames)
{
    if (request.state == core::Request::INACTIVE)
        request.asyncSend();
    return pump([&] { return request.state == core::Request::COMPLETE_RESULT ||
                             request.state == core::Request::ERROR_RESULT; },
                maxFrames);
}

std::string ConnectionFixture::errorText()
{
    adt::LongString text, detail;
    uint32_t code = 0;
    connection().getErrorMessage(text, detail, code);
    return text.c_str();
}

uint32_t ConnectionFixture::errorCode()
{
    adt::LongString text, detail;
    uint32_t code = 0;
    connection().getErrorMessage(text, detail, code);
    return code;
}

void ConnectionFixture::frame()
{
    clock.advance(frameMs);
    core::frameTick = static_cast<uint32_t>(adt::Clock());
    ++core::globalFrameNo;
    if (serverConnection && (serverConnection->state == MainLoopIteration::Initializing ||
                             serverConnection->state == MainLoopIteration::Running))
        serverConnection->iterate();
    core::globalATQ.idle();
    core::globalAsyncErrors.idle();
}

bool ConnectionFixture::pump(const std::function<bool()>& done, int maxFrames)
{
    for (int i = 0; i < maxFrames; ++i) {
        if (done())
            return true;
        frame();
        if (done())
            return true;
        // The connection never waits on the socket itself: while it waits
        // for the server, the test gives the server's process some real time.
        // A connect under way is waited for until the socket is writable,
        // anything later until the server's bytes come.
        if (serverConnection && serverConnection->_stream.IsOpen()) {
            const int state = serverConnection->getConnectionState();
            ClientSocketStream& stream = serverConnection->_stream;
            if (state == CS_RESOLVING && !stream.WaitForWrite(0))
                stream.WaitForWrite(20);
            else if (state == CS_CONNECTED || state == CS_AUTHORIZING || state == CS_PROXY || state == CS_RESOLVING)
                stream.WaitForRead(20);
        }
    }
    return done();
}

bool ConnectionFixture::pumpUntilState(int state, int maxFrames)
{
    return pump([&] { return serverConnection && serverConnection->getConnectionState() == state; }, maxFrames);
}

void PeerConnectionFixture::TearDown()
{
    if (peer >= 0)
        ::close(peer);
    ConnectionFixture::TearDown();
}

ServerConnection& PeerConnectionFixture::attachConnection(int fd)
{
    ServerConnection& c = makeConnection();
    c._stream.Attach(fd);
    c.setConnectionState(CS_CONNECTED);
    c._lastReceiveTime = uint32_t(adt::Clock());
    return c;
}

void PeerConnectionFixture::attachToSocketPair()
{
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    peer = fds[1];
    attachConnection(fds[0]);
}

void PeerConnectionFixture::serverSends(const std::string& bytes)
{
    ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
}

} // namespace net_test
