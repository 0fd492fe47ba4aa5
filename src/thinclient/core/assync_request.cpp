#include "thinclient/core/assync_request.h"

#include <utility>

#include "thinclient/core/chunk_container.h"
#include "thinclient/core/error.h"

namespace core {

AssyncRequest::AssyncRequest() = default;

AssyncRequest::~AssyncRequest()
{
    pendingContainer = nullptr;
    chunkReceiver = nullptr;
}

void AssyncRequest::processChunck(char* data, unsigned size)
{
    if (!chunkReceiver) {
        Request::processChunck(data, size);
        return;
    }
    adt::OwnedPtr<IError> error;
    chunkReceiver->requestChunk(data, size, error);
    if (error)
        breakOnError(*error);
}

void AssyncRequest::checkChunkSendings()
{
    if (!pendingContainer)
        return;
    adt::SharedPtr<IChunkContainer> container = std::move(pendingContainer);
    if (state == SENT)
        sendChunk(std::move(container));
}

bool AssyncRequest::hasChunk()
{
    return false;
}

IInputStream* AssyncRequest::getChunk()
{
    return nullptr;
}

} // namespace core
