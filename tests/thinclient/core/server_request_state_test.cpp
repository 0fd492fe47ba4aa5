// The server's progress records of a request: the stack of levels, the
// changes stream handed to readers, messages, trace labels and the wait
// window's reading of the changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adt/adt_tagged_writer.h"
#include "request_fixture.h"
#include "support/log_capture.h"
#include "thinclient/core/request_inspector.h"
#include "thinclient/core/request_queue.h"
#include "thinclient/core/server_request_state.h"
#include "thinclient/core/task.h"

namespace {

using core::Request;
using core::ServerRequestState;
using core_test::RequestTest;
using Bytes = std::vector<uint8_t>;

// A progress record built item by item, as the server sends it.
class Record {
public:
    Record& text(adt::Tag tag, const Bytes& wire)
    {
        _writer.PutRaw(tag, wire.data(), wire.size());
        return *this;
    }
    Record& number(adt::Tag tag, uint32_t value)
    {
        _writer.PutUint32(tag, value);
        return *this;
    }
    Record& flag(adt::Tag tag)
    {
        _writer.PutFlag(tag);
        return *this;
    }
    Record& nested(adt::Tag tag, adt::MemoryTaggedWriter& items)
    {
        _writer.Put(tag, items);
        return *this;
    }
    void applyTo(Request& request)
    {
        adt::MemoryBuffer buffer;
        _writer.AssignTo(buffer);
        request.processServerRequestState(buffer);
    }

private:
    adt::MemoryTaggedWriter _writer;
};

Bytes bytesOf(const adt::MemoryBuffer& buffer)
{
    return Bytes(buffer.Data(), buffer.Data() + buffer.Size());
}

std::string textOf(const adt::LongString& s)
{
    return std::string(s.c_str(), static_cast<size_t>(s.Length()));
}

Bytes changes(Request& request, int levels)
{
    adt::MemoryBuffer out;
    out.Assign("old", 3); // replaced, not appended to
    request.getServerRequestState(out, levels);
    return bytesOf(out);
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// "Шаг" in Windows-1251.
const Bytes shagWire = {0xD8, 0xE0, 0xE3};
// Items 7, 4, 5, 6 of a level with the default range.
const Bytes defaultRange = {0x07, 0x04, 0x00, 0x00, 0x00, 0x00, 0x04, 0x04, 0x00, 0x00, 0x00, 0x00,
                            0x05, 0x04, 0x64, 0x00, 0x00, 0x00, 0x06, 0x04, 0x00, 0x00, 0x00, 0x00};
// The same with position 40.
const Bytes rangeAt40 = {0x07, 0x04, 0x00, 0x00, 0x00, 0x00, 0x04, 0x04, 0x00, 0x00, 0x00, 0x00,
                         0x05, 0x04, 0x64, 0x00, 0x00, 0x00, 0x06, 0x04, 0x28, 0x00, 0x00, 0x00};
const Bytes emptyTexts = {0x01, 0x00, 0x08, 0x00, 0x02, 0x00}; // caption, instruction, text
const Bytes push = {0x0B, 0x00};
const Bytes pop = {0x0C, 0x00};

void expectNumbers(const ServerRequestState& level, int created, int changed, int caption, int instruction, int text)
{
    EXPECT_EQ(level.createdNo, created);
    EXPECT_EQ(level.changedNo, changed);
    EXPECT_EQ(level.captionNo, caption);
    EXPECT_EQ(level.instructionNo, instruction);
    EXPECT_EQ(level.textNo, text);
}

TEST(ServerRequestStateLevel, StartsEmptyWithTheDefaultRange)
{
    ServerRequestState level;
    expectNumbers(level, 0, 0, 0, 0, 0);
    EXPECT_EQ(level.progressMin, 0);
    EXPECT_EQ(level.progressMax, 100);
    EXPECT_EQ(level.progressPos, 0);
    EXPECT_EQ(level.progressExtra, 0);
    EXPECT_EQ(level.caption.Length(), 0);
    EXPECT_EQ(level.instruction.Length(), 0);
    EXPECT_EQ(level.text.Length(), 0);
    EXPECT_EQ(level.lines.count(), 0u);
}

using ServerProgress = RequestTest;

TEST_F(ServerProgress, AFirstRecordMakesALevelThatTheReaderAlreadyKnows)
{
    Request request;
    Record().number(6, 40).applyTo(request);
    EXPECT_EQ(request.serverStateNo, 1);
    ASSERT_EQ(request.serverStates.Count(), 1);
    const ServerRequestState& level = request.serverStates[0];
    expectNumbers(level, 0, 1, 0, 0, 0);
    EXPECT_EQ(level.progressMax, 100);
    EXPECT_EQ(level.progressPos, 40);

    // Only the range: no push, no texts.
    EXPECT_EQ(changes(request, 0), rangeAt40);
    EXPECT_EQ(request.serverStateReadNo, 1);

    // Nothing changed since: an empty stream, and the read number stays.
    EXPECT_EQ(changes(request, 1), Bytes{});
    EXPECT_EQ(request.serverStateReadNo, 1);
}

TEST_F(ServerProgress, APushedLevelReachesTheReaderWithItsTexts)
{
    Request request;
    Record().number(6, 40).applyTo(request);
    changes(request, 0);
    Record().flag(11).text(1, shagWire).applyTo(request);
    ASSERT_EQ(request.serverStates.Count(), 2);
    const ServerRequestState& level = request.serverStates[1];
    expectNumbers(level, 2, 2, 2, 2, 2);
    EXPECT_EQ(textOf(level.caption), "\xD8\xE0\xE3") << "texts are kept in their wire form";

    const Bytes caption = concat({{0x01, 0x03}, shagWire});
    EXPECT_EQ(changes(request, 1), concat({push, caption, {0x08, 0x00, 0x02, 0x00}, defaultRange}));
    EXPECT_EQ(request.serverStateReadNo, 2);
}

TEST_F(ServerProgress, EverythingWritesEveryLevelInFullAndPushesOnlyUnreadLevels)
{
    const Bytes caption = concat({{0x01, 0x03}, shagWire});
    const Bytes level0 = concat({emptyTexts, rangeAt40});
    const Bytes level1 = concat({caption, {0x08, 0x00, 0x02, 0x00}, defaultRange});

    Request unread;
    Record().number(6, 40).applyTo(unread);
    Record().flag(11).text(1, shagWire).applyTo(unread);
    EXPECT_EQ(changes(unread, -1), concat({level0, push, level1}));
    EXPECT_EQ(unread.serverStateReadNo, 2);
    // Read once, all of it is known: the next full read has no push.
    EXPECT_EQ(changes(unread, -1), concat({level0, level1}));

    Request read;
    Record().number(6, 40).applyTo(read);
    changes(read, 0);
    Record().flag(11).text(1, shagWire).applyTo(read);
    changes(read, 1);
    EXPECT_EQ(changes(read, -1), concat({level0, level1}));
}

TEST_F(ServerProgress, StaleLevelsOfTheReaderArePoppedFirst)
{
    // The reader shows three levels; the server leaves one and changes it.
    Request request;
    Record().flag(11).flag(11).applyTo(request);
    ASSERT_EQ(request.serverStates.Count(), 3);
    changes(request, 0);
    Record().flag(12).flag(12).number(6, 7).applyTo(request);
    ASSERT_EQ(request.serverStates.Count(), 1);
    const Bytes range7 = {0x07, 0x04, 0x00, 0x00, 0x00, 0x00, 0x04, 0x04, 0x00, 0x00, 0x00, 0x00,
                          0x05, 0x04, 0x64, 0x00, 0x00, 0x00, 0x06, 0x04, 0x07, 0x00, 0x00, 0x00};
    EXPECT_EQ(changes(request, 3), concat({pop, pop, range7}));

    // The reader shows two levels; the server replaces the upper one.
    Request replaced;
    Record().flag(11).applyTo(replaced);
    changes(replaced, 0);
    Record().flag(12).flag(11).applyTo(replaced);
    ASSERT_EQ(replaced.serverStates.Count(), 2);
    EXPECT_EQ(changes(replaced, 2), concat({pop, push, emptyTexts, defaultRange}));
}

TEST_F(ServerProgress, OnlyChangedTextsAreWrittenForAKnownLevel)
{
    Request request;
    Record().text(1, shagWire).text(8, {'i'}).text(2, {'t'}).applyTo(request);
    changes(request, 1);
    Record().text(2, {'u'}).number(4, 5).number(5, 10).number(7, 3).applyTo(request);
    const ServerRequestState& level = request.serverStates[0];
    expectNumbers(level, 0, 2, 1, 1, 2);
    EXPECT_EQ(level.progressMin, 5);
    EXPECT_EQ(level.progressMax, 10);
    EXPECT_EQ(level.progressExtra, 3);
    EXPECT_EQ(changes(request, 1), (Bytes{0x02, 0x01, 'u', 0x07, 0x04, 0x03, 0x00, 0x00, 0x00, 0x04, 0x04, 0x05, 0x00,
                                          0x00, 0x00, 0x05, 0x04, 0x0A, 0x00, 0x00, 0x00, 0x06, 0x04, 0x00, 0x00, 0x00,
                                          0x00}));
}

TEST_F(ServerProgress, LogLinesFollowTheLevelsOnceAndUnknownItemsAreSkipped)
{
    Request request;
    Record().text(3, {'a'}).number(9, 1).text(3, {'b', 'c'}).flag(13).number(6, 40).applyTo(request);
    EXPECT_EQ(request.serverStateLines.Count(), 2);
    EXPECT_EQ(changes(request, 0), concat({rangeAt40, {0x03, 0x01, 'a', 0x03, 0x02, 'b', 'c'}}));
    EXPECT_EQ(request.serverStateLines.Count(), 0);
    // Lines alone, with no level changed.
    Record().text(3, {'d'}).applyTo(request);
    EXPECT_EQ(changes(request, 1), (Bytes{0x03, 0x01, 'd'}));
}

TEST_F(ServerProgress, MessagesAreLoggedKeptUpToAHundredAndJoinedIntoTheTrace)
{
    vuro_test::LogCapture log;
    Request request;
    request.note = "note";
    // "Готово" in Windows-1251, then a text only the UTF-8 form can carry.
    Record().text(14, {0xC3, 0xEE, 0xF2, 0xEE, 0xE2, 0xEE}).text(14, {0x07, 0x0B, 0xE4, 0xB8, 0xAD}).applyTo(request);
    ASSERT_EQ(request.serverMessages.Count(), 2);
    EXPECT_EQ(textOf(request.serverMessages[0]), "Готово");
    EXPECT_EQ(textOf(request.serverMessages[1]), "中");
    EXPECT_TRUE(log.contains(adt::LogInfo, "Готово"));
    EXPECT_TRUE(log.contains(adt::LogInfo, "中"));

    for (int i = 2; i < 100; ++i)
        Record().text(14, {'m'}).applyTo(request);
    EXPECT_EQ(request.serverMessages.Count(), 100);
    log.clear();
    Record().text(14, {'1', '0', '1'}).applyTo(request);
    EXPECT_EQ(request.serverMessages.Count(), 100);
    EXPECT_TRUE(log.contains(adt::LogInfo, "101"));
    // Messages are not a level's business: the stack only got its first level.
    EXPECT_EQ(request.serverStates.Count(), 1);

    request.asyncSend();
    core_test::sendAndWrite(request, request.serialNo);
    request.changeState(Request::COMPLETE_RESULT);
    ASSERT_EQ(core::requestInspector.readyCount, 1);
    EXPECT_EQ(std::string(core::requestInspector.ready.Head()->note.c_str()),
              "note\nГотово中" + std::string(98, 'm'));
}

TEST_F(ServerProgress, ARequestWithoutMessagesTracesItsNoteAlone)
{
    Request request;
    request.note = "note";
    request.asyncSend();
    core_test::sendAndWrite(request, request.serialNo);
    request.changeState(Request::COMPLETE_RESULT);
    ASSERT_EQ(core::requestInspector.readyCount, 1);
    EXPECT_STREQ(core::requestInspector.ready.Head()->note.c_str(), "note");
}

TEST_F(ServerProgress, TraceLabelsGoToTheInspectorWithTheRequestsNode)
{
    Request request;
    request.query.nodeId = 55;
    adt::MemoryTaggedWriter labelled;
    labelled.PutUint32(1, 9);
    labelled.PutUtf8(2, "Метка");
    labelled.PutUtf8(2, "second");
    adt::MemoryTaggedWriter unlabelled;
    unlabelled.PutUint32(1, 9);
    const int readyBefore = core::requestInspector.readyCount;
    Record().nested(15, labelled).nested(15, unlabelled).applyTo(request);
    ASSERT_EQ(core::requestInspector.readyCount, readyBefore + 1);
    const core::RequestInspectingItem* label = core::requestInspector.ready.Head();
    EXPECT_EQ(label->stat.requestCode, 9001);
    EXPECT_STREQ(label->note.c_str(), "Метка");
    EXPECT_EQ(label->nodeId, 55);
}

TEST_F(ServerProgress, APopOfAnEmptyStackIsIgnoredAndLogged)
{
    vuro_test::LogCapture log;
    Request request;
    // The first pop removes the only level; the second finds none, and the
    // level items after it have nothing to change.
    Record().flag(12).flag(12).number(6, 5).text(1, {'x'}).text(3, {'l'}).applyTo(request);
    EXPECT_EQ(request.serverStates.Count(), 0);
    EXPECT_EQ(request.serverStateLines.Count(), 1);
    EXPECT_TRUE(log.contains(adt::LogWarning, "pop of an empty progress stack ignored"));
    EXPECT_TRUE(log.contains(adt::LogWarning, "level item after the last level was removed"));

    adt::MemoryBuffer out;
    out.Assign("keep", 4);
    EXPECT_FALSE(request.tryGetServerRequestState(out));
    EXPECT_EQ(bytesOf(out), (Bytes{'k', 'e', 'e', 'p'}));

    // The next record starts a new base level as one the reader knows.
    changes(request, 0);
    Record().number(6, 40).applyTo(request);
    ASSERT_EQ(request.serverStates.Count(), 1);
    expectNumbers(request.serverStates[0], 0, 2, 0, 0, 0);
}

TEST_F(ServerProgress, TryGetAnswersOnlyForARequestWithLevels)
{
    Request request;
    adt::MemoryBuffer out;
    out.Assign("keep", 4);
    EXPECT_FALSE(request.tryGetServerRequestState(out));
    EXPECT_EQ(bytesOf(out), (Bytes{'k', 'e', 'e', 'p'}));

    Record().number(6, 40).applyTo(request);
    EXPECT_TRUE(request.tryGetServerRequestState(out));
    EXPECT_EQ(bytesOf(out), concat({emptyTexts, rangeAt40}));
}

TEST_F(ServerProgress, AQueueAnswersForTheFirstRequestOfTheDatasourceWithProgress)
{
    Request otherModel, quiet, first, second;
    otherModel.dmId = 2;
    otherModel.dsId = 5;
    quiet.dmId = first.dmId = second.dmId = 1;
    quiet.dsId = first.dsId = second.dsId = 5;
    Record().number(6, 1).applyTo(otherModel);
    Record().number(6, 2).applyTo(first);
    Record().number(6, 3).applyTo(second);
    {
        core::RequestQueue queue;
        for (Request* r : {&otherModel, &quiet, &first, &second})
            queue.add(r);
        adt::MemoryBuffer out;
        ASSERT_TRUE(queue.getServerRequestState(out, 1, 5));
        EXPECT_EQ(bytesOf(out), concat({emptyTexts, {0x07, 0x04, 0x00, 0x00, 0x00, 0x00, 0x04, 0x04, 0x00, 0x00, 0x00,
                                                     0x00, 0x05, 0x04, 0x64, 0x00, 0x00, 0x00, 0x06, 0x04, 0x02, 0x00,
                                                     0x00, 0x00}}));
        EXPECT_FALSE(queue.getServerRequestState(out, 1, 6));
        EXPECT_FALSE(queue.getServerRequestState(out, 3, 5));
        for (Request* r : {&otherModel, &quiet, &first, &second})
            queue.remove(r);
    }
}

// Records every call, so that the order of the task's operations shows.
class RecordingTask : public core::Task {
public:
    void caption(const adt::LongString& value) override { calls.push_back("caption " + textOf(value)); }
    void text(const adt::LongString& value) override { calls.push_back("text " + textOf(value)); }
    void instruction(const adt::LongString& value) override { calls.push_back("instruction " + textOf(value)); }
    void appendLogLine(const char* line) override { calls.push_back(std::string("log ") + line); }
    void progressMin(int value) override { calls.push_back("min " + std::to_string(value)); }
    void progressMax(int value) override { calls.push_back("max " + std::to_string(value)); }
    void progressPos(int value) override { calls.push_back("pos " + std::to_string(value)); }

    std::vector<std::string> calls;
};

adt::MemoryBuffer waitWindowChanges()
{
    const Bytes stream = {
        0x0C, 0x00,                                     // pop: skipped
        0x0B, 0x00,                                     // push: skipped
        0x01, 0x03, 0xD8, 0xE0, 0xE3,                   // caption, Windows-1251
        0x08, 0x05, 0x07, 0x0B, 0xE4, 0xB8, 0xAD,       // instruction, UTF-8 form
        0x02, 0x01, 't',                                // text
        0x07, 0x04, 0x09, 0x00, 0x00, 0x00,             // fourth number: skipped
        0x04, 0x04, 0x01, 0x00, 0x00, 0x00,             // min
        0x05, 0x04, 0xE8, 0x03, 0x00, 0x00,             // max 1000
        0x06, 0x04, 0x2A, 0x00, 0x00, 0x00,             // pos 42
        0x09, 0x01, 'z',                                // unknown: skipped
        0x03, 0x04, 0xC3, 0xEE, 0xF2, 0xEE,             // log line "Гото"
    };
    adt::MemoryBuffer buffer;
    buffer.Assign(stream.data(), stream.size());
    return buffer;
}

TEST(TaskRequestState, TheChangesReachTheTasksOperationsInOrder)
{
    adt::SharedPtr<RecordingTask> task(new RecordingTask);
    task->processRequestState(waitWindowChanges());
    EXPECT_EQ(task->calls, (std::vector<std::string>{"caption Шаг", "instruction 中", "text t", "min 1", "max 1000",
                                                     "pos 42", "log Гото"}));
}

TEST(TaskRequestState, APlainTaskKeepsWhatItIsShown)
{
    adt::SharedPtr<core::Task> task(new core::Task);
    task->processRequestState(waitWindowChanges());
    EXPECT_EQ(textOf(task->caption()), "Шаг");
    EXPECT_EQ(textOf(task->instruction()), "中");
    EXPECT_EQ(textOf(task->text()), "t");
    EXPECT_EQ(task->progressState().min, 1);
    EXPECT_EQ(task->progressState().max, 1000);
    EXPECT_EQ(task->progressState().position, 42);
}

TEST_F(ServerProgress, AReadersTaskFollowsTheServersProgress)
{
    Request request;
    adt::SharedPtr<core::Task> task(new core::Task);
    Record().text(1, shagWire).number(5, 10).number(6, 4).applyTo(request);
    adt::MemoryBuffer out;
    request.getServerRequestState(out, 0);
    task->processRequestState(out);
    EXPECT_EQ(textOf(task->caption()), "Шаг");
    EXPECT_EQ(task->progressState().max, 10);
    EXPECT_EQ(task->progressState().position, 4);
}

} // namespace
