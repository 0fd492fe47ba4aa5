// A request's header and parameter areas, held inside the request.
#pragma once

#include <cstddef>
#include <cstdint>

namespace core {

struct Query {
    // The first four fields are the request header as it goes on the wire
    // (little-endian, nothing between the fields), 20 bytes in all.
    uint32_t requestId = 0; // 0 until the request is first sent
    uint32_t requestCode = 0;
    double nodeId = 0; // the metadata node the request is about, 0 for none
    int32_t s = 0;

    // Not owned: the request's owner keeps the bytes alive until it is sent.
    const void* body = nullptr;
    uint32_t bodySize = 0;
    const void* extra = nullptr;
    uint32_t extraSize = 0;
};

constexpr size_t requestHeaderSize = 20;

static_assert(offsetof(Query, requestId) == 0 && offsetof(Query, requestCode) == 4 &&
                  offsetof(Query, nodeId) == 8 && offsetof(Query, s) == 16,
              "the header fields lie as on the wire");

} // namespace core
