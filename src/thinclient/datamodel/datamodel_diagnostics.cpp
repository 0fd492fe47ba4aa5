#include "thinclient/datamodel/datamodel_diagnostics.h"

#include "adt/adt_log.h"

namespace dm {

// No form of this client holds a data model yet, so there are no blocks to
// write after the heading.
void logDatamodelsDiagnostics()
{
    adt::WriteLog(adt::LogInfo, "Datamodels diagnostics: 0 datamodels");
}

} // namespace dm
