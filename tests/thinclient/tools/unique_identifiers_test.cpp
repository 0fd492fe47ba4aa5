#include "thinclient/tools/unique_identifiers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "adt/adt_tagged_reader.h"
#include "support/fake_clock.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/request_task.h"
#include "thinclient/core/tools_services.h"

namespace {

// The connection's queue, kept by the test.
std::vector<std::unique_ptr<core::NetTask>>& queued()
{
    static std::vector<std::unique_ptr<core::NetTask>> tasks;
    return tasks;
}

const core::ConnectionServices capturingConnection{
    .addNetTask = [](::ServerConnection*, core::NetTask* task) { queued().emplace_back(task); },
};

class UniqueIdentifiersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::installToolsServices(tools::toolsServices());
        // 1,000,123 ms: the random offset of the run is 123,000,000 ns mod 1009 = 882.
        clock.setMillis(1'000'123);
        clock.setLocal(2024, 1, 15, 12, 0, 0, 0);
    }
    void TearDown() override
    {
        queued().clear();
        core::installConnectionServices(nullptr);
    }

    double next()
    {
        double id = -1;
        EXPECT_TRUE(tools::generateUniqueNumberIdentifier(id));
        return id;
    }

    vuro_test::FakeClock clock;
};

// 2024-01-15 is day 8780 after 2000-01-01 (24 years, six of them leap, and 14 days).
constexpr double noonTemplate = (8780.0 * 24 * 3600 * 1000 + 12.0 * 3600 * 1000 - 882) * 100;

TEST_F(UniqueIdentifiersTest, TimeBasedTemplatesGiveNinetyNineIdentifiersEachAndNeverRepeat)
{
    tools::initIDTemplate(tools::IDTimeBased, 0, 0);
    EXPECT_EQ(next(), noonTemplate + 1);
    for (int i = 2; i < 99; ++i)
        next();
    EXPECT_EQ(next(), noonTemplate + 99);
    // Same millisecond: the next template is bumped by one millisecond.
    EXPECT_EQ(next(), noonTemplate + 100 + 1);
    EXPECT_TRUE(queued().empty());
}

TEST_F(UniqueIdentifiersTest, AClockGoingBackStillGivesANewTemplate)
{
    EXPECT_EQ(tools::generateTimeBasedUniqueNumber(), noonTemplate + 1);
    for (int i = 2; i <= 99; ++i)
        tools::generateTimeBasedUniqueNumber();
    clock.advance(-5000);
    EXPECT_EQ(tools::generateTimeBasedUniqueNumber(), noonTemplate + 100 + 1);
    clock.advance(10000);
    for (int i = 2; i <= 99; ++i)
        tools::generateTimeBasedUniqueNumber();
    EXPECT_EQ(tools::generateTimeBasedUniqueNumber(), noonTemplate + 5000 * 100 + 1);
}

TEST_F(UniqueIdentifiersTest, ServerTemplatesAreAskedForWhenUsedUp)
{
    core::installConnectionServices(&capturingConnection);
    const double T = 5'000'000;
    tools::initIDTemplate(tools::IDServer, T, 10);
    for (int i = 2; i <= 10; ++i)
        EXPECT_EQ(next(), T + i);
    double id = -1;
    EXPECT_FALSE(tools::generateUniqueNumberIdentifier(id));
    EXPECT_EQ(id, -1);
    ASSERT_EQ(queued().size(), 1u);
    auto* request = dynamic_cast<core::RequestTask*>(queued()[0].get());
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->query.requestCode, 118);
    // Waiting: no second request.
    EXPECT_FALSE(tools::generateUniqueNumberIdentifier(id));
    EXPECT_EQ(queued().size(), 1u);

    // Tag 1: 8 bytes, the template 7,000,000 as a double; tag 2: 4 bytes, 10.
    const uint8_t reply[] = {
        0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0xF0, 0xB3, 0x5A, 0x41,
        0x02, 0x04, 0x0A, 0x00, 0x00, 0x00,
    };
    adt::TaggedBufferReader reader(reply, sizeof reply);
    tools::serverTemplateReceived(reader);
    EXPECT_EQ(next(), 7'000'002);
    EXPECT_EQ(next(), 7'000'003);
}

TEST_F(UniqueIdentifiersTest, AReplyWithoutACounterKeepsWaitingUntilANewConnection)
{
    core::installConnectionServices(&capturingConnection);
    tools::initIDTemplate(tools::IDServer, 0, 10);
    double id = -1;
    EXPECT_FALSE(tools::generateUniqueNumberIdentifier(id));
    // Tag 1 only, then tag 2 holding 0.
    const uint8_t reply[] = {
        0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0xF0, 0xB3, 0x5A, 0x41,
        0x02, 0x04, 0x00, 0x00, 0x00, 0x00,
    };
    adt::TaggedBufferReader reader(reply, sizeof reply);
    tools::serverTemplateReceived(reader);
    EXPECT_FALSE(tools::generateUniqueNumberIdentifier(id));
    EXPECT_EQ(id, -1);
    // A new connection goes back to the local templates.
    tools::initIDTemplate(tools::IDTimeBased, 0, 0);
    EXPECT_EQ(next(), noonTemplate + 1);
}

} // namespace
