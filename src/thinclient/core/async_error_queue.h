// The deferred error queue: errors that must not interrupt the current
// operation wait here and are shown in error dialogs on the next frame.
#pragma once

#include <exception>

#include "adt/adt_array.h"
#include "adt/adt_string.h"

namespace adt {
class DetailedException;
class StringBuffer;
} // namespace adt
struct ScriptError;

namespace core {

class AsyncErrorQueue {
public:
    struct Error {
        // The dialog's text.
        adt::LongString text;
        // Shown below or behind the text (often a call stack); may be empty.
        adt::LongString details;
    };

    // Each add queues one error, unless its text and details are both empty.
    void add(const adt::LongString& text);
    void add(const adt::StringBuffer& text);
    void add(const adt::LongString& text, const adt::LongString& details);
    void add(const adt::LongString& text, const adt::StringBuffer& details);
    void add(const adt::StringBuffer& text, const adt::StringBuffer& details);
    void add(const ScriptError& error);
    void add(const adt::LongString& prefix, const ScriptError& error);
    // The message (or the out-of-memory text for std::bad_alloc) with the
    // exception's call stack as details; also written to the log.
    void add(const std::exception& e);
    void add(const adt::LongString& prefix, const std::exception& e);
    // The text, with the extra text, the detailing and the call stack as
    // details; also written to the log.
    void add(const adt::DetailedException& e);
    void add(const adt::LongString& prefix, const adt::DetailedException& e);

    // Shows every error queued before the call, in order, each followed by
    // its exit code; errors added while a dialog is open wait for the next
    // call.
    void idle();

    // The exit code of a batch run that ends after this error: 11 for "node
    // not found", 1 for anything else.
    static void setApplicationErrorCode(const adt::LongString& text, const adt::LongString& details);

    // Drops every queued error.
    void resetForTests() { _errors.clear(); }

private:
    void queue(const adt::LongString& text, const adt::LongString& details);

    adt::Array<Error> _errors;
};

extern AsyncErrorQueue globalAsyncErrors;

} // namespace core
