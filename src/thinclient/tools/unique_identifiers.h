// Identifiers the client gives new things before the server has seen them: a
// template plus a small counter. Templates come from the local clock or, when
// the login hands one out, from the application server, which keeps the
// identifiers of different clients apart. The connection reaches these through
// the forwarders tools::initIDTemplate and tools::generateUniqueNumberIdentifier
// once installToolsServices has been given toolsServices().
#pragma once

#include <cstdint>

namespace adt {
class TaggedReader;
}
namespace core {
struct ToolsServices;
}

namespace tools {

enum IDType : int32_t {
    // Templates made on the client from the local date and time.
    IDTimeBased = 0,
    // Templates handed out by the server (request 118).
    IDServer = 1,
};

// The tools' table for core::installToolsServices: the identifier source.
const core::ToolsServices* toolsServices();

// The implementations behind the forwarders.
void initUniqueIDTemplate(int type, double templateId, int32_t maxCounter);
bool generateUniqueID(double& id);

// A new identifier from time-based templates only; never asks the server.
double generateTimeBasedUniqueNumber();

// The server's answer to the template request: tag 1 the template, tag 2
// the largest counter. A missing or non-positive counter keeps the
// generator waiting.
void serverTemplateReceived(adt::TaggedReader& reply);

// Drops the identifier state (test reset).
void resetUniqueIdentifiers();

} // namespace tools
