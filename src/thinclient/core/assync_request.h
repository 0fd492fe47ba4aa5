// A request whose reply pieces go to a receiver as they come, and which may
// carry an upload that starts once the request has been written.
#pragma once

#include "adt/adt_rc.h"
#include "thinclient/core/request.h"

namespace core {

class IChunkContainer;
class IError;

class IChunkReceiver : public adt::RcObject {
public:
    // Takes one reply piece; sets error to break the request off.
    virtual void requestChunk(const void* data, unsigned size, adt::OwnedPtr<IError>& error) = 0;
};

class AssyncRequest : public RefCountedRequest {
public:
    AssyncRequest();
    ~AssyncRequest() override;

    // Without a receiver the piece is kept in the reply as usual.
    void processChunck(char* data, unsigned size) override;
    // Starts the upload of pendingContainer once the request is written.
    void checkChunkSendings() override;
    // The reply as separate pieces, for the variants that keep them.
    virtual bool hasChunk();
    // The caller releases the stream it gets.
    virtual IInputStream* getChunk();

    adt::SharedPtr<IChunkReceiver> chunkReceiver;
    adt::SharedPtr<IChunkContainer> pendingContainer;
};

} // namespace core
