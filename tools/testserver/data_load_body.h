// The body of a load-data request (codes 31, 506, 504) and of its SQL-text
// form (562), read as the client writes it: tags in the client's order,
// each of its fixed size. The reader knows nothing of the tables; the
// handlers check the ids against the metadata.
#pragma once

#include "testserver/data_filter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testserver {

// One parameter in the request form: its id and its values (monostate: a
// NULL value). A parameter that is NULL as a whole has no values.
struct RequestParameter {
    int32_t id = 0;
    bool null = false;
    std::vector<SqlValue> values;
    // What the server does not evaluate: a user constant, a date function.
    std::string unsupported;
};

// One relation field of the link block: the child field and the values it
// must take (several for a packet prefetch).
struct LinkCondition {
    int32_t fieldId = 0;
    std::vector<SqlValue> values;
};

struct SortStep {
    double tableId = 0;
    int32_t fieldId = 0;
};

struct SortField {
    int32_t fieldId = 0;
    bool ascending = true;
    std::vector<SortStep> path;  // nearest to the sort field first
};

struct LoadBody {
    double tableId = 0;
    bool parametrized = false;          // tag 45
    std::optional<std::string> searchContent;
    std::optional<std::vector<RequestParameter>> searchParameters;  // tag 15
    std::optional<std::vector<RequestParameter>> parameters;        // tag 36
    std::optional<double> retrievalId;  // tag 31
    std::optional<uint32_t> linkId;
    double parentTableId = 0;
    double parentRecordId = 0;
    std::vector<LinkCondition> link;
    std::optional<int32_t> limit;
    bool pageFetch = false;
    std::vector<SortField> sort;
    uint32_t blobReceiving = 0;         // 0 deferred, 1 size, 2 value
    std::optional<double> point;
    std::optional<std::string> filter;  // tag 46, the stored filter
    bool constants = false;             // tag 32
    int32_t nullSort = 0;
    double formId = 0;
    uint32_t uid = 0;
    // The SQL-text request's own tags.
    uint32_t method = 0;
    double databaseId = 0;
    int32_t databaseType = -1;
    uint32_t loadCode = 0;              // tag 53
};

// code: 31, 506 or 504 (a load), or 562 (its SQL text). Throws ProtocolError
// naming the item that breaks the format.
LoadBody readLoadBody(uint32_t code, std::string_view body);

// The request form of retrieval parameters (the stream inside tags 15 and 36).
std::vector<RequestParameter> readRequestParameters(std::string_view stream);

} // namespace testserver
