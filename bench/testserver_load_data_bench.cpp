// The test server's load-data request 31 over 10,000 rows of the demo's
// clients (texts, a boolean, a date, a number, a blob field), handled in
// this process as a connection hands it over: the body read, the statement
// built and run, every row encoded into the reply. Read it against a plain
// SQLite SELECT of the same columns that touches every value: the figure
// between them is what the row encoding and the request handling cost.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "testserver/data_load_handlers.h"
#include "testserver/data_store.h"
#include "testserver/fixtures.h"
#include "testserver/tag_codec.h"

namespace {

constexpr int kRows = 10000;

testserver::DataStore& store()
{
    static std::unique_ptr<testserver::DataStore> s = [] {
        std::ifstream in(VURO_TESTSERVER_DEMO "/data.sql", std::ios::binary);
        std::stringstream sql;
        sql << in.rdbuf();
        auto made = std::make_unique<testserver::DataStore>(sql.str(), std::string(), false);
        char* message = nullptr;
        const std::string more =
            "WITH RECURSIVE n(i) AS (SELECT (SELECT max(id) FROM clients) + 1 UNION ALL SELECT i + 1 FROM n "
            "WHERE i < " + std::to_string(kRows) + ") "
            "INSERT INTO clients(id, name, inn, phone, city, active, created, balance) "
            "SELECT i, 'ООО «Клиент» ' || i, printf('%010d', i), '+7 900 000-00-00', 'Тула', i % 2, 46000 + i, "
            "i * 1.5 FROM n";
        if (sqlite3_exec(made->db(), more.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n", message ? message : "insert failed");
            std::abort();
        }
        return made;
    }();
    return *s;
}

void BM_Request31_10000Rows(benchmark::State& state)
{
    testserver::DataStore& data = store();
    const testserver::Fixtures fixtures;
    testserver::TagWriter body;
    body.putF64(5, 801);
    body.putF64(41, 0);
    body.putU32(42, 1);
    testserver::RequestHeader header;
    header.id = 1;
    header.code = 31;
    header.nodeId = 801;
    size_t bytes = 0;
    for (auto _ : state) {
        const testserver::RequestOutcome out = testserver::answerLoadRequest(data, fixtures, 0, header, body.bytes());
        if (out.failed)
            state.SkipWithError(out.errorDetail.c_str());
        bytes = out.data.size();
        benchmark::DoNotOptimize(out.data.data());
    }
    state.counters["reply_bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Request31_10000Rows)->Unit(benchmark::kMillisecond);

// The reference: the same rows and columns by one prepared SELECT, every
// value read as its column type.
void BM_PlainSqliteSelect_10000Rows(benchmark::State& state)
{
    testserver::DataStore& data = store();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(data.db(),
                       "SELECT id, name, inn, phone, city, active, created, photo, note, balance FROM clients "
                       "ORDER BY id", -1, &stmt, nullptr);
    for (auto _ : state) {
        sqlite3_reset(stmt);
        size_t sum = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            sum += static_cast<size_t>(sqlite3_column_double(stmt, 0));
            for (int col : {1, 2, 3, 4, 8})
                sum += static_cast<size_t>(sqlite3_column_bytes(stmt, col)) +
                       (sqlite3_column_text(stmt, col) != nullptr);
            sum += static_cast<size_t>(sqlite3_column_int64(stmt, 5));
            sum += static_cast<size_t>(sqlite3_column_double(stmt, 6) + sqlite3_column_double(stmt, 9));
            sum += static_cast<size_t>(sqlite3_column_bytes(stmt, 7)) + (sqlite3_column_blob(stmt, 7) != nullptr);
        }
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(stmt);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PlainSqliteSelect_10000Rows)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
