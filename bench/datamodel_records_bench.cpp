// The record storage's hot paths. Rows: decoding row buffers of 20 mixed
// fields into record contents, against a memcpy of the same row bytes (the
// least any storing could cost). Records: looking ids up in a records cache
// of 1,000,000 records, hits and misses, against std::unordered_map<double,
// ...> over the same ids. Read each figure as a ratio to its baseline.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "adt/adt_tagged_reader.h"
#include "thinclient/datamodel/dm_records.h"
#include "thinclient/datamodel/record_parser.h"
#include "thinclient/datamodel/table_metadata.h"

namespace {

constexpr int FieldCount = 20;
constexpr int RowsPerRun = 1000000;
constexpr int DistinctRows = 4096;
// Integer, double, string, date, boolean, directory, Unicode string, blob.
constexpr int32_t Types[8] = {1, 2, 3, 4, 7, 6, 13, 8};

std::string item4(uint8_t tag, int32_t v)
{
    std::string out{char(tag), char(4)};
    out.append(reinterpret_cast<const char*>(&v), 4);
    return out;
}

adt::SharedPtr<dm::TableDescriptor> tableOf(int fields)
{
    std::string stream;
    for (int i = 0; i < fields; ++i)
        stream += item4(10, i + 1) + item4(12, Types[i % 8]);
    adt::SharedPtr<dm::TableDescriptor> t(new dm::TableDescriptor(805));
    adt::TaggedBufferReader reader(stream.data(), stream.size());
    t->explicitLoad(reader);
    return t;
}

template <class T>
void put(std::string& out, T v)
{
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// A row of every field present, with values that vary from row to row.
std::string makeRow(std::mt19937& random)
{
    std::string row(3, '\xFF');
    row[2] = '\x0F';
    for (int i = 0; i < FieldCount; ++i) {
        switch (Types[i % 8]) {
        case 1:
        case 7:
            put<int32_t>(row, int32_t(random() % 1000));
            break;
        case 3:
            row += "text " + std::to_string(random() % 100000);
            row += '\0';
            break;
        case 13:
            for (char16_t c : std::u16string(u"Строка"))
                put<char16_t>(row, c);
            put<char16_t>(row, 0);
            break;
        case 8:
            put<uint32_t>(row, 2);
            put<int32_t>(row, 4);
            row.append(16, '\0');
            put<int32_t>(row, int32_t(random()));
            break;
        default:
            put<double>(row, double(random() % 100000) / 7);
            break;
        }
    }
    return row;
}

struct Rows {
    std::vector<adt::MemoryBuffer> rows;
    adt::Array<dm::RecordField> fields;
    adt::Array<int32_t> map;
    adt::SharedPtr<dm::TableDescriptor> table = tableOf(FieldCount);
    size_t bytes = 0;

    Rows()
    {
        std::mt19937 random(7);
        for (int i = 0; i < DistinctRows; ++i) {
            const std::string row = makeRow(random);
            adt::MemoryBuffer b;
            b.Assign(row.data(), row.size());
            bytes += row.size();
            rows.push_back(std::move(b));
        }
        for (int i = 0; i < FieldCount; ++i)
            fields.pushBack(dm::RecordField{i + 1, Types[i % 8]});
        table->getFieldMap(fields, map);
    }
};

const Rows& rows()
{
    static const Rows r;
    return r;
}

void BM_RowsDecodedIntoContents(benchmark::State& state)
{
    const Rows& r = rows();
    dm::BlobCache blobs(new dm::BlobContainer);
    for (auto _ : state) {
        for (int i = 0; i < RowsPerRun; ++i) {
            dm::RecordBufferParser parser(r.rows[size_t(i) % DistinctRows], r.fields);
            parser.recordId = i;
            adt::SharedPtr<dm::RecordContent> content(new dm::RecordContent);
            content->createFromParser(r.table, parser, r.map, blobs);
            blobs->commit(0);
            benchmark::DoNotOptimize(content->Data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * RowsPerRun);
}
BENCHMARK(BM_RowsDecodedIntoContents)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RowsMemcpyBaseline(benchmark::State& state)
{
    const Rows& r = rows();
    std::vector<uint8_t> target(4096);
    for (auto _ : state) {
        for (int i = 0; i < RowsPerRun; ++i) {
            const adt::MemoryBuffer& row = r.rows[size_t(i) % DistinctRows];
            std::memcpy(target.data(), row.Data(), row.Size());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * RowsPerRun);
}
BENCHMARK(BM_RowsMemcpyBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int RecordCount = 1000000;

struct Records {
    adt::SharedPtr<dm::RecordsCache> cache{new dm::RecordsCache};
    std::unordered_map<double, adt::SharedPtr<dm::DataRecord>> map;
    std::vector<double> hits, misses;

    Records()
    {
        const adt::SharedPtr<dm::TableDescriptor> table = tableOf(1);
        dm::RecordsCacheParam param;
        param.tableId = 805;
        param.isVirtual = true;
        cache->init(param, table);
        std::mt19937_64 random(42);
        for (int i = 0; i < RecordCount; ++i) {
            const double id = double(random() >> 12);
            adt::SharedPtr<dm::RecordContent> c(new dm::RecordContent);
            c->initContent(table, id, 0, false, 0);
            map.emplace(id, cache->addRecord(c));
            hits.push_back(id);
            misses.push_back(id + 0.5);
        }
    }
};

Records& records()
{
    static Records r;
    return r;
}

void BM_FindRecord(benchmark::State& state)
{
    Records& r = records();
    const std::vector<double>& ids = state.range(0) ? r.hits : r.misses;
    // A virtual cache answers misses as absent at once, as a cache whose
    // absent ids are known does: the lookup alone is measured.
    for (auto _ : state) {
        size_t found = 0;
        for (double id : ids) {
            adt::SharedPtr<dm::DataRecord> record;
            bool absent = false;
            r.cache->findRecord(id, record, absent);
            found += record ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ids.size()));
}
BENCHMARK(BM_FindRecord)->Arg(1)->Arg(0)->ArgNames({"hits"})->Unit(benchmark::kMillisecond);

void BM_UnorderedMapBaseline(benchmark::State& state)
{
    Records& r = records();
    const std::vector<double>& ids = state.range(0) ? r.hits : r.misses;
    for (auto _ : state) {
        size_t found = 0;
        for (double id : ids) {
            auto it = r.map.find(id);
            adt::SharedPtr<dm::DataRecord> record;
            if (it != r.map.end())
                record = it->second;
            found += record ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ids.size()));
}
BENCHMARK(BM_UnorderedMapBaseline)->Arg(1)->Arg(0)->ArgNames({"hits"})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
