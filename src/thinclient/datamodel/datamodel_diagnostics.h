// Datasource statistics of the data models for the developer's log.
#pragma once

namespace dm {

// Writes one block per data model the client holds, after a heading with
// their number.
void logDatamodelsDiagnostics();

} // namespace dm
