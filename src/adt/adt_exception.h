// The exception family, call stacks and the assertion hooks.
#pragma once

#include <cstdint>
#include <exception>

#include "adt/adt_array.h"
#include "adt/adt_assert.h"
#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"

namespace adt {

// Return addresses of the capturing thread, innermost first; frame 0 is the
// capturing routine itself, frame 1 the constructor.
class CallStack {
public:
    // Captures the stack of the calling thread. Never inlined: it is frame 1
    // of every stack, which the skips count on.
    [[gnu::noinline]] CallStack();
    // An empty stack: nothing is captured.
    explicit CallStack(unsigned);

    // Appends one line per frame ("\n", the prefix, the frame's text) from
    // frame max(skip, 2) up to the outermost frame, which is left out.
    void dump(int skip, StringBuffer& out, const char* prefix) const;

private:
    friend struct CallStackTestPeer;
    [[gnu::noinline]] void capture();

    Array<void*> _frames;
};

// Does nothing on this platform; kept for start-up code.
void InitExceptionCallstackSystem();

// Printed stacks share one symbol-lookup session, opened by the first print
// and kept for the life of the process. This closes it, so that the next
// print opens a new one and pays that cost again.
void closeCallStackSymbols();

class Exception : public std::exception {
public:
    // Captures the call stack of the point where the exception is made.
    explicit Exception(const char* message);
    ~Exception() override;
    const char* what() const noexcept override;
    // Innermost frames to leave out when the stack is printed.
    virtual int dumpSkips() const { return 0; }

    // what(), then for our own exceptions the stack, a frame a line after "\tat ".
    static void dump(const std::exception& e, StringBuffer& out);
    // For our own exceptions only: the header (when given), then the stack.
    static void dumpStackTrace(const std::exception& e, StringBuffer& out, const char* header);
    // The text of dump(), written to the log at error level.
    static void writeLog(const std::exception& e);

protected:
    mutable LongString _message;
    CallStack _stack;
};

class DetailedException : public Exception {
public:
    DetailedException(const char* text, const char* detailing);
    DetailedException(const char* text, const char* extraText, const char* detailing);

    // The text, the extra text and the detailing, each behind a "\n" when
    // something precedes it; built on the first call and kept.
    const char* what() const noexcept override;

    const char* Text() const { return _text.c_str(); }
    const char* ExtraText() const { return _extraText.c_str(); }
    const char* Detailing() const { return _detailing.c_str(); }

private:
    LongString _text;
    LongString _extraText;
    LongString _detailing;
    mutable bool _combined = false;
};

// A failed operating-system call: "name => error text", or the error text alone.
class LastError : public Exception {
public:
    // Takes the current errno.
    explicit LastError(const char* name);
    LastError(uint32_t error, const char* name);

    uint32_t ErrorCode() const { return _error; }

    static void Format(uint32_t error, StringBuffer& out);
    static void FormatLastError(StringBuffer& out);

private:
    uint32_t _error;
};

// The message a LastError of this number and name would carry.
StringBuffer lastError(uint32_t error, const char* name);

// Base of the input and output exceptions.
class IOException : public Exception {
public:
    using Exception::Exception;
};

// No call stack: thrown where capturing one could itself fail.
class OutOfResourcesException : public std::exception {
public:
    const char* what() const noexcept override { return _text; }

private:
    const char* _text = "Out of system resources";
};

[[noreturn]] void ThrowStorageError();
[[noreturn]] void ThrowOutOfResourcesError();

// The demangled form of a mangled type name; the name itself (and a warning
// in the log) when it does not demangle.
LongString demangledName(const char* mangled);

} // namespace adt
