// Opening a node in the web browser, with or without a one-time ticket that
// the server hands out for it.
#pragma once

#include <cstdint>

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "thinclient/core/request_task.h"

namespace core {

// Asks for a ticket and opens the node with it; failures show an error dialog.
class GetTicketsTask : public RequestTask {
public:
    enum Operation : int32_t {
        OpenNodeInBrowser = 1,
    };

    GetTicketsTask(double nodeId, Operation operation, adt::LongString params, bool ticketFlag);
    ~GetTicketsTask() override;

    void execute() override;
    void error(const adt::LongString& text, const adt::LongString& detail) override;

    uint8_t nodeIdTag;
    uint8_t operationTag;
    uint8_t errorTag;
    uint8_t ticketTag;
    double nodeId;
    bool ticketFlag;
    adt::LongString params;
    adt::MemoryBuffer body;
};

// Asks for a ticket to open the node in the browser; the receiver reads the
// reply (item 3 an error text, item 4 the ticket).
class GetTicketsCallbackTask : public RequestCallbackTask {
public:
    GetTicketsCallbackTask(RequestCallback* callback, double nodeId);
    ~GetTicketsCallbackTask() override;

    double nodeId;
    adt::MemoryBuffer body;
};

} // namespace core

namespace net {

// Opens the node in the web browser at the http address the server
// announced at login. With viaTicket, queues a ticket request that opens it
// later instead; otherwise `key` (when not empty) follows "/?k=" in the
// address and `params` an ampersand after it. False without a connection or
// (with a deferred error) without an http port.
bool httpOpenNode(double id, bool viaTicket, const adt::LongString& key, const adt::LongString& params,
                  bool ticketFlag);
// "https:" or "http:", as the server announced.
adt::LongString httpLocationProtocol();

} // namespace net
