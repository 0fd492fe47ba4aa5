#include "thinclient/core/tickets.h"

#include <cmath>
#include <cstdio>

#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/core/async_error_queue.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/shell_services.h"

namespace core {

namespace {

constexpr int rqGetTickets = 558;

void writeBody(adt::MemoryBuffer& body, Request& request, double nodeId, int32_t operation)
{
    adt::MemoryTaggedWriter writer;
    writer.PutDouble(1, nodeId);
    writer.PutInt32(2, operation);
    writer.Flush();
    writer.AssignTo(body);
    request.query.body = body.Data();
    request.query.bodySize = static_cast<uint32_t>(body.Size());
}

} // namespace

GetTicketsTask::GetTicketsTask(double id, Operation operation, adt::LongString extra, bool flag)
    : RequestTask(rqGetTickets, 0), nodeIdTag(1), operationTag(2), errorTag(3), ticketTag(4), nodeId(id),
      ticketFlag(flag), params(extra)
{
    query.s = 0;
    writeBody(body, *this, nodeId, operation);
}

GetTicketsTask::~GetTicketsTask() = default;

void GetTicketsTask::execute()
{
    adt::TaggedBufferReader reader(resultContent);
    adt::LongString ticket;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag == errorTag) {
            adt::LongString text;
            reader.GetUtf8(text);
            if (text.Length() != 0) {
                gui::error_dialog("Запрос rqGetTickets выполнился с ошибками.", text.c_str(), false);
                return;
            }
        } else if (tag == ticketTag) {
            reader.GetUtf8(ticket);
        }
    }
    net::httpOpenNode(nodeId, false, ticket, params, ticketFlag);
}

void GetTicketsTask::error(const adt::LongString& text, const adt::LongString& detail)
{
    gui::error_dialog(text.c_str(), detail.c_str(), false);
}

GetTicketsCallbackTask::GetTicketsCallbackTask(RequestCallback* callback, double id)
    : RequestCallbackTask(rqGetTickets, 0, callback), nodeId(id)
{
    query.s = 0;
    writeBody(body, *this, nodeId, GetTicketsTask::OpenNodeInBrowser);
}

GetTicketsCallbackTask::~GetTicketsCallbackTask() = default;

} // namespace core

namespace net {

namespace {

void appendNodeId(adt::StringBuffer& out, double id)
{
    char text[32];
    if (std::trunc(id) == id && std::fabs(id) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", id);
    else
        std::snprintf(text, sizeof text, "%.17g", id);
    out.Append(text);
}

const char* protocolOf(bool https)
{
    return https ? "https:" : "http:";
}

} // namespace

bool httpOpenNode(double id, bool viaTicket, const adt::LongString& key, const adt::LongString& params,
                  bool ticketFlag)
{
    if (!core::hasServerConnection())
        return false;
    adt::LongString host;
    uint16_t port = 0;
    bool https = false;
    core::connectionHttpAddress(host, port, https);
    if (port == 0) {
        core::globalAsyncErrors.add(adt::LongString("Для открытия узла необходимо настроить http-port сервера."));
        return false;
    }
    if (viaTicket) {
        core::addServerConnectionNetTask(
            nullptr, new core::GetTicketsTask(id, core::GetTicketsTask::OpenNodeInBrowser, params, ticketFlag));
        return true;
    }
    adt::StringBuffer url;
    url.Append(protocolOf(https)).Append("//").Append(host.c_str()) << ':' << unsigned(port);
    url.Append("/openNode/");
    appendNodeId(url, id);
    // The key is a one-time secret: the log line gets the address without it.
    adt::StringBuffer logged;
    logged.Append(url.c_str());
    if (key.Length() != 0) {
        url.Append("/?k=").Append(key.c_str());
        logged.Append("/?k=***");
        if (params.Length() != 0) {
            url << '&';
            url.Append(params.c_str());
            logged << '&';
            logged.Append(params.c_str());
        }
    } else {
        url << '/';
        logged << '/';
    }
    adt::StringBuffer line;
    line.Append("HttpOpenNode: try to open the url - ").Append(logged.c_str());
    adt::WriteLog(adt::LogInfo, line.c_str());
    core::webOpenUrl(url.c_str());
    return true;
}

adt::LongString httpLocationProtocol()
{
    adt::LongString host;
    uint16_t port = 0;
    bool https = false;
    core::connectionHttpAddress(host, port, https);
    return adt::LongString(protocolOf(https));
}

} // namespace net
