// The test server's commit of 1,000 modifications (the request body read,
// each record checked and written, all in one SQLite transaction), against
// the floor: one SQLite transaction of 1,000 prepared UPDATEs of the same
// rows. Both run on the demo data in memory, in this process.

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "testserver/data_commit.h"
#include "testserver/data_store.h"
#include "testserver/fixtures.h"
#include "testserver/tag_codec.h"

namespace {

const int MANY = 1000;
const double CLIENTS = 801;
const int32_t PHONE = 3;

std::string demoSql()
{
    std::ifstream in(std::string(VURO_TESTSERVER_DEMO) + "/data.sql", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// MANY modifications of the clients' phone numbers, as a data model writes
// them to a current server.
std::string commitBody(int round)
{
    testserver::TagWriter w;
    w.putF64(29, 101);
    w.putF64(55, 800);
    for (int k = 0; k < MANY; ++k) {
        w.putF64(30, 101);
        w.putI32(31, 1);
        if (k == 0)
            w.putF64(5, CLIENTS);
        w.putI32(38, k + 1);
        w.putF64(1, 1 + k % 300);
        testserver::TagWriter fields;
        fields.putI32(4, PHONE);
        fields.putAnsiText(13, "+7 900 " + std::to_string(round) + "-" + std::to_string(k));
        w.putNested(202, fields);
    }
    return w.take();
}

void BM_ServerCommit(benchmark::State& state)
{
    testserver::DataStore data(demoSql(), "", false);
    const testserver::Fixtures fixtures;
    testserver::FixtureUser user;
    testserver::RequestHeader header;
    header.code = 32;
    header.nodeId = 800;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string body = commitBody(++round);
        state.ResumeTiming();
        const testserver::RequestOutcome out = testserver::answerCommit(data, fixtures, &user, header, body);
        if (out.failed)
            state.SkipWithError(out.errorDetail.c_str());
    }
    state.SetItemsProcessed(state.iterations() * MANY);
}
BENCHMARK(BM_ServerCommit)->Unit(benchmark::kMillisecond);

void BM_SqliteTransactionOfUpdates(benchmark::State& state)
{
    testserver::DataStore data(demoSql(), "", false);
    sqlite3* db = data.db();
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE clients SET phone = ? WHERE id = ?", -1, &update, nullptr);
    int round = 0;
    for (auto _ : state) {
        ++round;
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int k = 0; k < MANY; ++k) {
            const std::string phone = "+7 900 " + std::to_string(round) + "-" + std::to_string(k);
            sqlite3_bind_text(update, 1, phone.data(), static_cast<int>(phone.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(update, 2, 1 + k % 300);
            sqlite3_step(update);
            sqlite3_reset(update);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(update);
    state.SetItemsProcessed(state.iterations() * MANY);
}
BENCHMARK(BM_SqliteTransactionOfUpdates)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
