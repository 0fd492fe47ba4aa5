// Reads arbitrary bytes as a vuro:// link (with a scheme put in front, so
// that the parser's own work is searched) and as an activation.ini text.
// A link with a host written back twice keeps its text from then on; its
// node activation and its merge with the settings must not fail. Anything
// that does (an assertion, a sanitizer report, a changed writing) is a
// finding.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "adt/adt_log.h"
#include "thinclient/core/client_activate.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/tools/url_activation.h"

namespace {

void quietLog(adt::LogLevel, const char*) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    adt::SetLogWriter(quietLog);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // A link has no NUL: the start-up gets it as a C text.
    const std::string text = "vuro://" + bytes.substr(0, bytes.find('\0'));

    tools::ActivationURL url;
    if (!url.parse(adt::StringView(text.c_str(), text.size())))
        std::abort();
    // The first writing may move things (a parameter without "=" gains
    // one); from the second writing on the text of a link with a host must
    // stay as it is. (Without a host the first segment takes the host's
    // place at every writing; such a link is never carried out.)
    const adt::LongString once = url.toString(core::ActivationApp::Self);
    tools::ActivationURL again, third;
    if (!again.parse(adt::StringView(once.c_str(), size_t(once.Length()))))
        std::abort();
    const adt::LongString twice = again.toString(core::ActivationApp::Self);
    if (!third.parse(adt::StringView(twice.c_str(), size_t(twice.Length()))))
        std::abort();
    if (url.host.Length() != 0 && !twice.Equals(third.toString(core::ActivationApp::Self)))
        std::abort();
    NodeActivation activation;
    url.readNodeActivation(activation);
    if (activation.activateFunction.Length() != 0 && !tools::isPlainIdentifier(activation.activateFunction))
        std::abort();

    core::ActivationSettings settings;
    settings.parse(adt::StringView(bytes.data(), bytes.size()));
    for (size_t i = 0; i < settings.redirects.count(); ++i) {
        const core::ActivationClient* entry = settings.redirects[i].clientEntry;
        if (entry && (entry < settings.clients.data() || entry >= settings.clients.data() + settings.clients.count()))
            std::abort();
    }
    core::ActivationRedirect result;
    url.redirect(settings, result);
    return 0;
}
