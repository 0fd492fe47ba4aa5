// The change registry with scripted records caches: the rows of a
// notification split by kind and offered in order, the follow-up steps from
// the global task queue, unregistering during a walk, the commit replay's
// skip rule and the reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "thinclient/core/async_task_queue.h"
#include "thinclient/datamodel/dm_notify.h"
#include "thinclient/datamodel/dm_records.h"
#include "thinclient/datamodel/table_metadata.h"

namespace {

using dm::RowChangingInfo;

dm::ServerDataChangeRegistry& registry()
{
    return dm::serverDataChangeRegistry();
}

std::vector<std::string> journal;

size_t queuedTasks()
{
    size_t n = 0;
    for (core::AsyncTaskQueue::Iterator it(core::globalATQ); it.Item(); ++it)
        ++n;
    return n;
}

std::string idList(const char* what, const char* name, const adt::Array<double>& ids)
{
    std::string line = std::string(name) + " " + what;
    for (double id : ids)
        line += " " + std::to_string(int(id));
    return line;
}

// A records cache that writes its calls to the journal and answers as told.
class ScriptedCache : public dm::RecordsCache {
public:
    ScriptedCache(const char* name, double tableId, uint32_t model = 0) : name(name)
    {
        dm::RecordsCacheParam param;
        param.tableId = tableId;
        param.reloadHint.datamodel = model;
        init(param, nullptr);
    }

    bool notifyServerDataDeleted(double, const adt::Array<double>& ids) override
    {
        journal.push_back(idList("deleted", name, ids));
        if (onNotify)
            onNotify();
        return wantsSteps;
    }
    bool notifyServerDataModified(double, const adt::Array<double>& ids) override
    {
        journal.push_back(idList("modified", name, ids));
        if (onNotify)
            onNotify();
        return wantsSteps;
    }
    bool processServerDataChanges() override
    {
        journal.push_back(std::string(name) + " step");
        return --stepsLeft > 0;
    }

    const char* name;
    bool wantsSteps = false;
    int stepsLeft = 1;
    std::function<void()> onNotify;
};

RowChangingInfo row(double id, int32_t kind)
{
    RowChangingInfo r;
    std::memset(r.bytes, 0xEE, sizeof r.bytes); // bytes 8 to 27 are not read
    std::memcpy(r.bytes, &id, 8);
    std::memcpy(r.bytes + 28, &kind, 4);
    return r;
}

class ChangeRegistry : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
};

TEST_F(ChangeRegistry, RowsSplitByKindDeletionsFirst)
{
    struct Case {
        const char* what;
        std::vector<RowChangingInfo> rows;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"modified and deleted, mixed", {row(5, 0), row(6, 2), row(7, 0), row(8, 2)},
         {"a deleted 6 8", "a modified 5 7"}},
        {"appended and unknown kinds", {row(5, 1), row(6, 3), row(7, -1)}, {}},
        {"deleted only", {row(9, 2)}, {"a deleted 9"}},
        {"nothing", {}, {}},
    };
    adt::SharedPtr<ScriptedCache> cache(new ScriptedCache("a", 801));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        journal.clear();
        registry().replicate(801, c.rows.data(), c.rows.size());
        EXPECT_EQ(journal, c.calls);
        EXPECT_FALSE(registry().hasAsyncTask()) << "no cache has follow-up work";
    }
    cache->dispose();
}

TEST_F(ChangeRegistry, FollowUpWorkIsSteppedUntilDone)
{
    adt::SharedPtr<ScriptedCache> busy(new ScriptedCache("busy", 801));
    busy->wantsSteps = true;
    busy->stepsLeft = 2;
    adt::SharedPtr<ScriptedCache> idle(new ScriptedCache("idle", 801));
    const RowChangingInfo rows[] = {row(1, 0)};
    registry().replicate(801, rows, 1);
    EXPECT_TRUE(registry().isProcessing(busy.get()));
    EXPECT_FALSE(registry().isProcessing(idle.get()));
    ASSERT_TRUE(registry().hasAsyncTask());
    registry().replicate(801, rows, 1);
    EXPECT_EQ(queuedTasks(), 1u) << "one step task at a time";

    journal.clear();
    core::globalATQ.idle();
    EXPECT_EQ(journal, std::vector<std::string>{"busy step"});
    EXPECT_TRUE(registry().hasAsyncTask());
    core::globalATQ.idle();
    EXPECT_EQ(journal, (std::vector<std::string>{"busy step", "busy step"}));
    EXPECT_FALSE(registry().isProcessing(busy.get()));
    EXPECT_TRUE(registry().isRegistered(busy.get()));
    EXPECT_FALSE(registry().hasAsyncTask()) << "the finished task let go of the registry";
    EXPECT_EQ(queuedTasks(), 0u);
    busy->dispose();
    idle->dispose();
}

// Whichever cache is called first disposes the other: the walk goes on over
// what it started with and never calls the disposed one.
TEST_F(ChangeRegistry, ACacheDisposedDuringTheWalkIsNotCalledAgain)
{
    adt::SharedPtr<ScriptedCache> a(new ScriptedCache("a", 801));
    adt::SharedPtr<ScriptedCache> b(new ScriptedCache("b", 801));
    a->wantsSteps = b->wantsSteps = true;
    a->onNotify = [&] { b->dispose(); };
    b->onNotify = [&] { a->dispose(); };
    const RowChangingInfo rows[] = {row(1, 2), row(2, 0)};
    registry().replicate(801, rows, 2);
    ASSERT_EQ(journal.size(), 2u) << "one cache heard both kinds, the other nothing";
    const std::string first = journal[0].substr(0, 1);
    EXPECT_EQ(journal[0], first + " deleted 1");
    EXPECT_EQ(journal[1], first + " modified 2");
    EXPECT_EQ(registry().cacheCount(), 1u);
    ScriptedCache* gone = first == "a" ? b.get() : a.get();
    EXPECT_FALSE(registry().isRegistered(gone));
    EXPECT_FALSE(registry().isProcessing(gone));

    journal.clear();
    core::globalATQ.idle();
    EXPECT_EQ(journal, std::vector<std::string>{first + " step"});
    a->dispose();
    b->dispose();
    EXPECT_EQ(registry().cacheCount(), 0u);
}

// Leaving with the deferred rule from inside a notice: the cache is out once
// the deletions are through, so it hears no modifications.
TEST_F(ChangeRegistry, ADeferredUnregistrationTakesEffectAfterTheKind)
{
    adt::SharedPtr<ScriptedCache> leaving(new ScriptedCache("x", 801));
    leaving->wantsSteps = true;
    leaving->onNotify = [&] { registry().unregisterCache(leaving.get(), core::ReadRule); };
    const RowChangingInfo rows[] = {row(3, 0), row(4, 2)};
    registry().replicate(801, rows, 2);
    EXPECT_EQ(journal, std::vector<std::string>{"x deleted 4"});
    EXPECT_FALSE(registry().isRegistered(leaving.get()));
    EXPECT_FALSE(registry().isProcessing(leaving.get()));
    EXPECT_FALSE(registry().hasAsyncTask());
    leaving->dispose();
}

TEST_F(ChangeRegistry, ACommitReplaySkipsTheCommittingModel)
{
    adt::SharedPtr<ScriptedCache> own(new ScriptedCache("own", 801, 7));
    adt::SharedPtr<ScriptedCache> other(new ScriptedCache("other", 801, 8));
    struct Case {
        const char* what;
        int model;
        bool deleted;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"deleted by model 7", 7, true, {"other deleted 5"}},
        {"modified by model 8", 8, false, {"own modified 5"}},
        {"model 0 skips nothing", 0, true, {"other deleted 5", "own deleted 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        journal.clear();
        adt::Array<double> ids;
        ids.pushBack(5);
        if (c.deleted)
            registry().replicateDeleted(c.model, 801, ids);
        else
            registry().replicateModified(c.model, 801, ids);
        std::sort(journal.begin(), journal.end());
        EXPECT_EQ(journal, c.calls);
    }
    own->dispose();
    other->dispose();
}

// The real caches: registered when made, deferred out when turned virtual,
// out at once when disposed; the reset forgets everything.
TEST_F(ChangeRegistry, RecordsCachesRegisterThemselves)
{
    adt::SharedPtr<dm::RecordsCache> cache(new dm::RecordsCache);
    dm::RecordsCacheParam param;
    param.tableId = 801;
    cache->init(param, nullptr);
    EXPECT_TRUE(registry().isRegistered(cache.get()));
    cache->makeVirtual();
    registry().updateRecords();
    EXPECT_FALSE(registry().isRegistered(cache.get()));

    adt::SharedPtr<dm::RecordsCache> virtualOne(new dm::RecordsCache);
    param.isVirtual = true;
    virtualOne->init(param, nullptr);
    EXPECT_FALSE(registry().isRegistered(virtualOne.get()));

    adt::SharedPtr<dm::RecordsCache> disposed(new dm::RecordsCache);
    param.isVirtual = false;
    disposed->init(param, nullptr);
    const RowChangingInfo rows[] = {row(1, 2)};
    registry().replicate(801, rows, 1);
    EXPECT_TRUE(registry().isProcessing(disposed.get()));
    disposed->dispose();
    EXPECT_FALSE(registry().isRegistered(disposed.get()));
    EXPECT_FALSE(registry().isProcessing(disposed.get()));
    EXPECT_TRUE(registry().process()) << "nothing left to step";

    adt::SharedPtr<dm::RecordsCache> kept(new dm::RecordsCache);
    kept->init(param, nullptr);
    registry().replicate(801, rows, 1);
    ASSERT_TRUE(registry().hasAsyncTask());
    registry().resetForTests();
    EXPECT_EQ(registry().cacheCount(), 0u);
    EXPECT_FALSE(registry().isProcessing(kept.get()));
    EXPECT_FALSE(registry().hasAsyncTask());
    core::globalATQ.idle();
    EXPECT_EQ(queuedTasks(), 0u) << "the orphaned step ends without calling back";
    cache->dispose();
    virtualOne->dispose();
    kept->dispose();
}

} // namespace
