#include "thinclient/forms/fc_ext_files.h"

namespace forms {

int32_t ExecuteExternFileProcess::process()
{
    ++steps;
    switch (state) {
    case Finished:
        return 0;
    case WaitingContent:
        // The file is opened in the next step.
        loading();
        return 1;
    default:
        if (finish() == 1)
            return 1;
        return state == ContentPresent ? 1 : 0;
    }
}

int32_t ExecuteExternFileProcess::finish()
{
    if (finishRetries > 0) {
        --finishRetries;
        return 1;
    }
    ++opened;
    ready();
    return 0;
}

bool ExecuteExternFileProcess::loading()
{
    if (!nodeLoaded)
        return true;
    state = ContentPresent;
    return false;
}

} // namespace forms
