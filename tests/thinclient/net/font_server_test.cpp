// The fonts request against the test application server: the body the font
// registry writes brings back "fonts.ini" as item 3, and a file the server
// does not have comes back with the error text as item 1.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "net_test_support.h"
#include "thinclient/core/request_task_catalogue.h"

namespace net_test {
namespace {

using core::RequestCallbackTask;

// Reads the reply as the font registry and the font loader do.
class FontReceiver : public core::RequestCallback {
public:
    struct Outcome {
        bool complete = false;
        std::string content;
        std::string errorText;
    };

    void requestComplete(RequestCallbackTask* task) override
    {
        Outcome& o = outcomes[task->taskKind];
        o.complete = true;
        adt::TaggedBufferReader reader;
        task->getResultReader(reader);
        for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
            if (tag == 1) {
                adt::LongString text;
                reader.GetUtf8(text);
                o.errorText = text.c_str();
            } else if (tag == 3) {
                std::string bytes(reader.CurrentTagSize(), '\0');
                if (!bytes.empty())
                    reader.GetRaw(&bytes[0], static_cast<unsigned>(bytes.size()));
                o.content = bytes;
            }
        }
        ++finished;
        RequestCallback::requestComplete(task);
    }
    void requestError(RequestCallbackTask* task) override
    {
        outcomes[task->taskKind].errorText = std::string("request error: ") + task->failureText.c_str();
        ++finished;
        RequestCallback::requestError(task);
    }

    std::map<int, Outcome> outcomes;
    int finished = 0;
};

adt::MemoryBuffer fileNameBody(const char* utf8Name)
{
    adt::MemoryBuffer body;
    adt::TaggedBufferWriter writer(body);
    writer.PutAnsiUtf8(2, adt::LongString(utf8Name));
    writer.Flush();
    return body;
}

class FontServerTest : public ConnectionFixture {};

TEST_F(FontServerTest, GetFontsTaskBringsKnownFilesAndTheServersErrorForUnknownOnes)
{
    server = startServer({});
    Login login;
    login.server = localServer(server->port());
    connectTo(login);
    ASSERT_TRUE(pumpUntilState(CS_CONNECTED)) << errorText() << "\n" << log.text();

    FontReceiver receiver;
    const char* names[] = {"fonts.ini", "Шрифт.ttf"};
    for (int kind = 0; kind < 2; ++kind) {
        RequestCallbackTask* task = new core::GetFontsTask(&receiver, fileNameBody(names[kind]));
        task->taskKind = kind;
        connection().addNetTask(task);
    }
    ASSERT_TRUE(pump([&] { return receiver.finished >= 2; })) << log.text();

    const std::string ini = readFile(testserver_test::demoFixtures() + "/fonts/fonts.ini");
    ASSERT_FALSE(ini.empty());
    EXPECT_TRUE(receiver.outcomes[0].complete);
    EXPECT_EQ(receiver.outcomes[0].content, ini);
    EXPECT_EQ(receiver.outcomes[0].errorText, "");
    EXPECT_TRUE(receiver.outcomes[1].complete);
    EXPECT_EQ(receiver.outcomes[1].content, "");
    EXPECT_EQ(receiver.outcomes[1].errorText, "Файл не найден");

    EXPECT_TRUE(logHas(receiveLog(*server), "code=557 node=0 s=0"));
}

} // namespace
} // namespace net_test
