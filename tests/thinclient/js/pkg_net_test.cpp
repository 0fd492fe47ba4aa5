// MD5 and CRC-64 digests fed from scripts, and the script TCP server against
// a client over loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>

#include "adt/adt_socket.h"
#include "js_test_support.h"
#include "support/assert_text.h"
#include "thinclient/js/binary_object.h"
#include "thinclient/js/pkg_net.h"

namespace {

class PkgNetTest : public vuro_test::JsTest {
protected:
    void SetUp() override
    {
        JsTest::SetUp();
        initPkgNet(ctx);
        initPkgSocket(ctx);
    }

    // The port the script socket s listens on.
    uint16_t boundPort()
    {
        EXPECT_TRUE(eval("s"));
        auto* sock = dynamic_cast<ScriptSocket*>(dukArgNativeObject(ctx, -1));
        duk_pop(ctx);
        adt::SocketAddress a;
        sock->listener->socket.GetLocalEndPoint(&a);
        return a.port;
    }
};

TEST_F(PkgNetTest, DigestsOfKnownInputs)
{
    struct Row {
        const char* code;
        const char* value;
    } rows[] = {
        // RFC 1321 test suite.
        {"var m = Net.createMD5(); m.finish(); m.value", "d41d8cd98f00b204e9800998ecf8427e"},
        {"m.reset(); m.update('abc').update('').finish(); m.Value", "900150983cd24fb0d6963f7d28e17f72"},
        {"m.reset(); m.update('message '); m.update('digest'); m.finish(); m.value", "f96b697d7cb7938d525a2f31aaf161d0"},
        // CRC-64/WE check value of the digits 1 to 9, and of nothing.
        {"var c = Net.createCRC64(); c.update('123456789'); c.finish(); c.value", "7128171145767219210"},
        {"c.reset(); c.finish(); c.value", "0"},
        {"c.finish(); c.value", "18446744073709551615"},
        // 1.0 feeds 00 00 00 00 00 00 F0 3F, true the byte 01.
        {"c.reset(); c.update(1.0); c.finish(); c.value", "3969595166400614588"},
        {"c.reset(); c.update(true); c.finish(); c.value", "15567826590698013547"},
        {"c.reset(); c.update('h\\u00e9llo'); c.finish(); c.value", "7848581466741143760"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(run(r.code), r.value) << r.code;
}

TEST_F(PkgNetTest, BinaryObjectsFeedTheirBytes)
{
    run("var c = Net.createCRC64()");
    auto* b = new ScriptableBinaryObject;
    b->bytes.Assign("123456789", 9);
    dukDefineNativeObject(ctx, b, "bin");
    EXPECT_EQ(run("c.update(bin); c.finish(); c.value"), "7128171145767219210");
    EXPECT_EQ(run("var m = Net.createMD5(); m.update(bin); m.finish(); m.value"), "25f9e794323b453885f5181f1b624d0b");
}

TEST_F(PkgNetTest, DigestFailures)
{
    struct Row {
        const char* code;
        const char* error;
    } rows[] = {
        {"Net.createCRC64().value", "error: Расчёт не завершён!"},
        {"Net.createMD5().value", "error: Расчёт не завершён!"},
        {"Net.createMD5().update()", "error: Недостаточное количество аргументов!"},
        {"Net.createMD5().update({})", "error: MD5 update: unsupported argument type"},
        {"Net.createCRC64().update(new Date())", "error: CRC64 update: unsupported argument type"},
        {"Net.createCRC64().update(null)", "error: CRC64 update: unsupported argument type"},
        {"Net.createMD5().update(Net.createCRC64())", "error: MD5 update: argument is not BinaryObject"},
        {"Net.createCRC64().update(Net.createMD5())", "error: CRC64 update: argument is not BinaryObject"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(run(r.code), r.error) << r.code;
}

TEST_F(PkgNetTest, SocketBeforeBindDoesNothing)
{
    EXPECT_EQ(run("var s = new Socket(1, 2); s.bind()"), "0");
    EXPECT_EQ(run("String(s.accept(1))"), "false");
    EXPECT_EQ(run("typeof s.receive()"), "undefined");
    EXPECT_EQ(run("typeof Socket().Bind + ' ' + s.lastError.length"), "function 0");
}

TEST_F(PkgNetTest, SocketTakesOneClientAndReadsUntilItCloses)
{
    EXPECT_EQ(run("var s = Socket(); String(s.bind(0))"), "true");
    const uint16_t port = boundPort();
    adt::Socket client(adt::Socket::STREAM);
    adt::SocketAddress to;
    to.address = htonl(INADDR_LOOPBACK);
    to.port = port;
    client.Connect(to, 2000);
    client.Send("hel", 3);
    client.Send("lo\0tail", 7);
    client.Shutdown(adt::Socket::SEND);
    EXPECT_EQ(run("String(s.accept(2000))"), "true");
    EXPECT_EQ(run("s.receive()"), "hello");
    EXPECT_EQ(run("String(s.accept(0))"), "false") << "the connection was closed by receive";
    EXPECT_EQ(run("s.receive()").rfind("error: ASSERT: IsOpen()", 0), 0u);
}

TEST_F(PkgNetTest, ABusyPortIsReportedAndAClosedOneIsFreeAgain)
{
    adt::ServerSocket other(true);
    adt::SocketAddress loop;
    loop.address = htonl(INADDR_LOOPBACK);
    other.socket.Bind(loop);
    other.Listen();
    adt::SocketAddress taken;
    other.socket.GetLocalEndPoint(&taken);
    const std::string port = std::to_string(taken.port);
    EXPECT_EQ(run(("var s = new Socket(); String(s.bind(" + port + "))").c_str()), "false");
    EXPECT_NE(run("s.lastError").find("bind"), std::string::npos) << run("s.lastError");
    other.socket.Close();
    EXPECT_EQ(run(("String(s.bind(" + port + "))").c_str()), "true");
    run("s.close()");
    EXPECT_EQ(run(("var t = new Socket(); String(t.bind(" + port + "))").c_str()), "true");
}

TEST_F(PkgNetTest, ServersListenOnLoopbackUnlessAllowed)
{
    run("var s = new Socket(); s.bind(0)");
    EXPECT_TRUE(eval("s"));
    auto* sock = dynamic_cast<ScriptSocket*>(dukArgNativeObject(ctx, -1));
    duk_pop(ctx);
    adt::SocketAddress a;
    sock->listener->socket.GetLocalEndPoint(&a);
    EXPECT_EQ(a.address, htonl(INADDR_LOOPBACK));
    setSocketBindAllInterfaces(true);
    run("s.bind(0)");
    sock->listener->socket.GetLocalEndPoint(&a);
    EXPECT_EQ(a.address, htonl(INADDR_ANY));
}

TEST_F(PkgNetTest, NoContextFailsTheAssertion)
{
    EXPECT_EQ(vuro_test::assertText([] { initPkgNet(nullptr); }), "ASSERT: ctx != nullptr");
    EXPECT_EQ(vuro_test::assertText([] { initPkgSocket(nullptr); }), "ASSERT: ctx != nullptr");
}

} // namespace
