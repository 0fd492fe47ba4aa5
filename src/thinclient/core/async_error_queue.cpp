#include "thinclient/core/async_error_queue.h"

#include <cstring>
#include <new>
#include <utility>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/script_services.h"
#include "thinclient/core/shell_services.h"

namespace core {

AsyncErrorQueue globalAsyncErrors;

namespace {

constexpr char OutOfMemoryText[] = "Недостаточно памяти для выполнения операции";
constexpr char NodeNotFoundText[] = "Узел не найден";

constexpr int32_t ExitNodeNotFound = 11;
constexpr int32_t ExitError = 1;

adt::LongString joined(const adt::LongString& prefix, const char* text)
{
    adt::StringBuffer buffer;
    buffer.Append(prefix.c_str(), size_t(prefix.Length())).Append(text);
    return adt::LongString(buffer);
}

const char* messageOf(const std::exception& e)
{
    return dynamic_cast<const std::bad_alloc*>(&e) ? OutOfMemoryText : e.what();
}

adt::LongString stackOf(const std::exception& e)
{
    adt::StringBuffer stack;
    adt::Exception::dumpStackTrace(e, stack, "Callstack:");
    return adt::LongString(stack);
}

// The extra text, the detailing and the call stack, one per line.
adt::LongString detailsOf(const adt::DetailedException& e)
{
    adt::StringBuffer details;
    details.Append(e.ExtraText());
    details.Delimiter();
    details.Append(e.Detailing());
    details.Delimiter();
    adt::Exception::dumpStackTrace(e, details, "Callstack:");
    return adt::LongString(details);
}

void logError(const adt::LongString& prefix, const char* text, const adt::LongString& details)
{
    adt::StringBuffer line;
    line.Append(prefix.c_str(), size_t(prefix.Length())).Append(text);
    if (details.Length() > 0)
        line.Append("\n").Append(details.c_str(), size_t(details.Length()));
    adt::WriteLog(adt::LogError, line.c_str());
}

bool isNodeNotFound(const adt::LongString& text)
{
    size_t length = sizeof(NodeNotFoundText) - 1;
    return size_t(text.Length()) == length && memcmp(text.c_str(), NodeNotFoundText, length) == 0;
}

} // namespace

void AsyncErrorQueue::queue(const adt::LongString& text, const adt::LongString& details)
{
    if (text.Length() == 0 && details.Length() == 0)
        return;
    _errors.pushBack(Error{text, details});
}

void AsyncErrorQueue::add(const adt::LongString& text)
{
    queue(text, adt::LongString());
}

void AsyncErrorQueue::add(const adt::StringBuffer& text)
{
    queue(adt::LongString(text), adt::LongString());
}

void AsyncErrorQueue::add(const adt::LongString& text, const adt::LongString& details)
{
    queue(text, details);
}

void AsyncErrorQueue::add(const adt::LongString& text, const adt::StringBuffer& details)
{
    queue(text, adt::LongString(details));
}

void AsyncErrorQueue::add(const adt::StringBuffer& text, const adt::StringBuffer& details)
{
    queue(adt::LongString(text), adt::LongString(details));
}

void AsyncErrorQueue::add(const ScriptError& error)
{
    queue(error.text, error.detail);
}

void AsyncErrorQueue::add(const adt::LongString& prefix, const ScriptError& error)
{
    queue(joined(prefix, error.text.c_str()), error.detail);
}

void AsyncErrorQueue::add(const std::exception& e)
{
    add(adt::LongString(), e);
}

void AsyncErrorQueue::add(const adt::LongString& prefix, const std::exception& e)
{
    adt::LongString details = stackOf(e);
    logError(prefix, e.what(), details);
    queue(joined(prefix, messageOf(e)), details);
}

void AsyncErrorQueue::add(const adt::DetailedException& e)
{
    add(adt::LongString(), e);
}

void AsyncErrorQueue::add(const adt::LongString& prefix, const adt::DetailedException& e)
{
    adt::LongString details = detailsOf(e);
    logError(prefix, e.Text(), details);
    queue(joined(prefix, e.Text()), details);
}

void AsyncErrorQueue::idle()
{
    if (_errors.count() == 0)
        return;
    // Taken out first: a dialog may add errors, which wait for the next frame.
    adt::Array<Error> pending(std::move(_errors));
    size_t shown = 0;
    try {
        while (shown < pending.count()) {
            const Error& error = pending[shown++];
            gui::error_dialog(error.text.c_str(), error.details.c_str(), false);
            setApplicationErrorCode(error.text, error.details);
        }
    } catch (...) {
        // The errors not shown yet stay first in the queue.
        adt::Array<Error> rest;
        for (size_t i = shown; i < pending.count(); ++i)
            rest.pushBack(pending[i]);
        for (const Error& later : _errors)
            rest.pushBack(later);
        _errors = std::move(rest);
        throw;
    }
}

void AsyncErrorQueue::setApplicationErrorCode(const adt::LongString& text, const adt::LongString&)
{
    setApplicationExitCode(static_cast<ExitCodes>(isNodeNotFound(text) ? ExitNodeNotFound : ExitError));
}

} // namespace core
