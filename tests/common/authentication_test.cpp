#include "common/authentication.h"

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string contents(adt::MemoryTaggedWriter& writer)
{
    writer.Flush();
    adt::MemoryBuffer buffer;
    writer.AssignTo(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

// Hands out the tokens it was given and records the ones it receives.
class ScriptedExchange : public Authentication {
public:
    void read(adt::MemoryBuffer&& token) override
    {
        received.emplace_back(reinterpret_cast<const char*>(token.Data()), token.Size());
    }
    void write(adt::MemoryBuffer& token) override
    {
        ++writes;
        if (next < outgoing.size()) {
            const std::string& t = outgoing[next++];
            token.Assign(t.data(), t.size());
        }
    }
    void service(const char*) override {}
    void login(const adt::LongString&, const adt::LongString&, const adt::LongString&) override {}
    void sso(const adt::LongString&, const adt::LongString&) override {}
    void fail() { error("stop", "why"); }

    std::vector<std::string> outgoing;
    size_t next = 0;
    int writes = 0;
    std::vector<std::string> received;
};

TEST(Authentication, TokenIsWrittenAsItem45)
{
    ScriptedExchange exchange;
    exchange.outgoing = {"abc", ""};
    adt::MemoryTaggedWriter writer;
    EXPECT_TRUE(exchange.process(writer));
    // 45 { 1: u32 0, 202: "abc" }
    EXPECT_EQ(contents(writer), std::string("\x2D\x0B" "\x01\x04\x00\x00\x00\x00" "\xCA\x03" "abc", 13));

    // No token: nothing is written, the exchange still goes on.
    adt::MemoryTaggedWriter second;
    EXPECT_TRUE(exchange.process(second));
    EXPECT_EQ(contents(second), "");
    EXPECT_EQ(exchange.writes, 2);
}

TEST(Authentication, TokenIsReadFromItem45)
{
    ScriptedExchange exchange;
    // 45 { 1: u32 7 (ignored), 9: unknown, 202: "xyz" }, then item 3.
    const std::string bytes("\x2D\x0E" "\x01\x04\x07\x00\x00\x00" "\x09\x01Q" "\xCA\x03" "xyz" "\x03\x00", 18);
    adt::TaggedBufferReader reader(bytes.data(), bytes.size());
    EXPECT_TRUE(exchange.process(reader));
    ASSERT_EQ(exchange.received.size(), 1u);
    EXPECT_EQ(exchange.received[0], "xyz");
    EXPECT_EQ(reader.NextTag(), 3);
}

TEST(Authentication, AnotherItemIsRefused)
{
    ScriptedExchange exchange;
    const std::string bytes("\x2E\x00", 2);
    adt::TaggedBufferReader reader(bytes.data(), bytes.size());
    EXPECT_THROW(exchange.process(reader), adt::TaggedReaderException);
    EXPECT_TRUE(exchange.received.empty());
}

TEST(Authentication, ErrorEndsTheExchange)
{
    ScriptedExchange exchange;
    exchange.outgoing = {"abc"};
    EXPECT_TRUE(exchange.processing());
    EXPECT_FALSE(exchange.isError());
    try {
        exchange.fail();
        FAIL() << "no exception";
    } catch (const adt::DetailedException& e) {
        EXPECT_STREQ(e.Text(), "stop");
        EXPECT_STREQ(e.Detailing(), "why");
    }
    EXPECT_FALSE(exchange.processing());
    EXPECT_TRUE(exchange.isError());
    adt::LongString text, detail;
    exchange.getError(text, detail);
    EXPECT_STREQ(text.c_str(), "stop");
    EXPECT_STREQ(detail.c_str(), "why");

    // A finished exchange neither writes nor hands tokens over.
    adt::MemoryTaggedWriter writer;
    EXPECT_FALSE(exchange.process(writer));
    EXPECT_EQ(contents(writer), "");
    EXPECT_EQ(exchange.writes, 0);
    const std::string bytes("\x2D\x05" "\xCA\x03" "xyz", 7);
    adt::TaggedBufferReader reader(bytes.data(), bytes.size());
    EXPECT_FALSE(exchange.process(reader));
    EXPECT_TRUE(exchange.received.empty());
}

TEST(Authentication, KerberosServesKinds0And2Only)
{
    for (int type : {0, 2}) {
        std::unique_ptr<Authentication> client(createAuthenticationClient(static_cast<AuthenticationType>(type)));
        EXPECT_NE(dynamic_cast<GssKerberosClient*>(client.get()), nullptr) << type;
    }
}

TEST(Authentication, AnUnsupportedServerKindFailsAsAWrongPassword)
{
    const char* const expected = "Неверное имя пользователя или неправильный пароль";
    for (int type : {1, 3, 5}) {
        std::unique_ptr<Authentication> client(createAuthenticationClient(static_cast<AuthenticationType>(type)));
        ASSERT_NE(client, nullptr);
        const adt::LongString user("u"), domain("d"), password("p");
        adt::MemoryBuffer token;
        adt::MemoryTaggedWriter writer;
        const std::vector<std::function<void()>> calls = {
            [&] { client->service("HTTP/host@REALM"); },
            [&] { client->login(user, domain, password); },
            [&] { client->sso(user, domain); },
            [&] { client->write(token); },
            [&] { client->read(std::move(token)); },
        };
        for (const auto& call : calls) {
            try {
                call();
                ADD_FAILURE() << "no exception, type " << type;
            } catch (const adt::DetailedException& e) {
                EXPECT_STREQ(e.Text(), expected);
                EXPECT_STREQ(e.Detailing(), "");
            }
        }
        EXPECT_TRUE(client->isError());
        EXPECT_FALSE(client->process(writer));
        EXPECT_EQ(contents(writer), "");

        // Asked for its first token, a fresh client fails the same way.
        std::unique_ptr<Authentication> fresh(createAuthenticationClient(static_cast<AuthenticationType>(type)));
        EXPECT_THROW(fresh->process(writer), adt::DetailedException);
        EXPECT_EQ(contents(writer), "");
    }
}

} // namespace
