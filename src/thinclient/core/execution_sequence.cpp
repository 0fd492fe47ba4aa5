#include "thinclient/core/execution_sequence.h"

#include "adt/adt_exception.h"
#include "thinclient/core/async_error_queue.h"

namespace core {

namespace {

void prepend(adt::StringBuffer& held, const char* part)
{
    if (!part || !*part)
        return;
    adt::StringBuffer joined;
    joined.Append(part);
    if (held.Length() > 0)
        joined.Append("\n").Append(held.c_str(), size_t(held.Length()));
    held = joined;
}

} // namespace

void ExecutionSequence::setError(const char* text, const char* detailing)
{
    prepend(errorText, text);
    prepend(errorDetailing, detailing);
}

void ExecutionSequence::getError(adt::LongString& text, adt::LongString& detailing) const
{
    text = adt::LongString(errorText);
    detailing = adt::LongString(errorDetailing);
}

void ExecutionSequence::clearError()
{
    errorText.Clear();
    errorDetailing.Clear();
}

void ExecutionSequence::showError() const
{
    if (isError())
        globalAsyncErrors.add(errorText, errorDetailing);
}

void ExecutionSequence::throwError() const
{
    if (errorDetailing.Length() > 0)
        throw adt::DetailedException(errorText.c_str(), errorDetailing.c_str());
    if (errorText.Length() > 0)
        throw adt::Exception(errorText.c_str());
}

} // namespace core
