// The base of multi-step processes that gather an error pair as they go.
#pragma once

#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"

namespace core {

class ExecutionSequence {
public:
    virtual ~ExecutionSequence() = default;
    virtual void process() = 0;
    virtual bool active() const = 0;

    // Each non-empty part goes in front of what is held: the newest first.
    void setError(const char* text, const char* detailing);
    bool isError() const { return errorText.Length() > 0 || errorDetailing.Length() > 0; }
    void getError(adt::LongString& text, adt::LongString& detailing) const;
    void clearError();
    // Through the deferred error queue, in a dialog on a later frame.
    void showError() const;
    void throwError() const;

protected:
    adt::StringBuffer errorText;
    adt::StringBuffer errorDetailing;
};

} // namespace core
