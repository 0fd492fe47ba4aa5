// Error pairs: a text the user reads and a detailing with the technical
// detail, made from exceptions of every kind, gathered, logged, shown or
// thrown again; and the reference-counted error object by which services
// hand a failure over to whoever has to report it.
#pragma once

#include <exception>

#include "adt/adt_rc.h"
#include "adt/adt_string.h"

namespace adt {
class DetailedException;
class StringBuffer;
} // namespace adt
struct ScriptError;
class ScriptException;

namespace core {

// Each text may be null when the error has none of that kind.
class IError : public adt::RcObject {
public:
    // The text as the user reads it.
    virtual const char* getMessage() = 0;
    virtual const char* getText() = 0;
    virtual const char* getExtraText() = 0;
    virtual const char* getDetailing() = 0;
};

class Error {
public:
    Error() = default;
    Error(const adt::LongString& text) { set(text); }
    Error(const adt::LongString& text, const adt::LongString& detailing) { set(text, detailing); }
    Error(const adt::DetailedException& e) { set(e); }
    Error(const std::exception& e) { set(e); }
    Error(const ScriptError& e) { set(e); }
    Error(const ScriptException& e) { set(e); }
    Error(const Error& other) = default;
    Error& operator=(const Error& other) = default;

    void set(const adt::LongString& text);
    void set(const adt::LongString& text, const adt::LongString& detailing);
    void set(const Error& other) { *this = other; }
    // The extra text, the detailing and the call stack, one after another.
    void set(const adt::DetailedException& e);
    // Detailed exceptions as above; others give their message (or the
    // out-of-memory text) and their call stack when they have one.
    void set(const std::exception& e);
    void set(const ScriptError& e);
    void set(const ScriptException& e);

    bool isEmpty() const { return text.Length() == 0 && detailing.Length() == 0; }

    // The text stays; everything of the other error goes into the detailing.
    void add(const Error& other);
    void writeLog() const;
    // Through the deferred error queue, in a dialog on a later frame.
    void show() const;
    void throwExceptionIfNeeded() const;

    adt::LongString text;
    adt::LongString detailing;
};

class ErrorImpl : public IError, public Error {
public:
    static adt::SharedPtr<IError> create(const adt::LongString& text);
    static adt::SharedPtr<IError> create(const adt::LongString& text, const adt::LongString& detailing);
    static adt::SharedPtr<IError> create(const adt::DetailedException& e);
    static adt::SharedPtr<IError> create(const std::exception& e);

    const char* getMessage() override { return text.c_str(); }
    const char* getText() override { return text.c_str(); }
    const char* getExtraText() override { return nullptr; }
    const char* getDetailing() override { return detailing.c_str(); }

private:
    ErrorImpl() = default;
};

// The extra text and the detailing of the exception, joined by a line break.
adt::LongString e2detail(const adt::DetailedException& e);
void e2detail(const adt::DetailedException& e, adt::StringBuffer& out);

} // namespace core
