#include "testserver/kerberos_acceptor.h"

#include <exception>

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "common/gss.h"

namespace testserver {

namespace {

// The step number and token items of the login's item 45.
constexpr uint8_t kStepTag = 1;

} // namespace

KerberosAcceptor::KerberosAcceptor(std::string service)
    : _service(std::move(service)), _error(std::make_unique<gss::Error>()),
      _auth(std::make_unique<gss::ServerAuthorization>(*_error, kStepTag, kStepTag))
{
}

KerberosAcceptor::~KerberosAcceptor() = default;

KerberosAcceptor::Step KerberosAcceptor::accept(std::string_view items)
{
    Step step;
    try {
        if (!_haveCredentials) {
            _auth->service(_service.c_str(), nullptr);
            _haveCredentials = true;
        }
        adt::TaggedBufferReader reader(items.data(), items.size());
        adt::MemoryTaggedWriter out;
        _auth->process(reader, out);
        out.Flush();
        adt::MemoryBuffer bytes;
        out.AssignTo(bytes);
        step.reply.assign(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
    } catch (const std::exception& e) {
        step.failed = true;
        step.error = e.what();
        return step;
    }
    step.complete = _auth->authorizated();
    if (step.complete) {
        adt::LongString name;
        _auth->getUserName(name);
        step.principal = name.c_str();
    }
    return step;
}

void splitServiceText(const std::string& text, std::string& hostBased, std::string& realm)
{
    realm.clear();
    const auto slash = text.find('/');
    if (slash == std::string::npos) {
        hostBased = text;
        return;
    }
    std::string host = text.substr(slash + 1);
    const auto at = host.find('@');
    if (at != std::string::npos) {
        realm = host.substr(at + 1);
        host.resize(at);
    }
    hostBased = text.substr(0, slash) + "@" + host;
}

} // namespace testserver
