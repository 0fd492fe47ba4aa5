#include "thinclient/core/request_id.h"

namespace core {

std::atomic<uint32_t> requestIdGenerator{0};

uint32_t GenerateRequestID()
{
    return requestIdGenerator.fetch_add(1) + 1;
}

} // namespace core
