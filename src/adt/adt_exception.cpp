#include "adt/adt_exception.h"

#include <cxxabi.h>
#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>
#include <link.h>
#include <unistd.h>
#include <unwind.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "adt/adt_log.h"
#include "adt/adt_thread.h"

namespace adt {

namespace {

// Every log line of this unit goes through here.
void writeLogLine(LogLevel level, const char* text)
{
    WriteLog(level, text);
}

// The description of the calling thread's own thread object, when it has one.
void appendCurrentThreadDescription(StringBuffer& out)
{
    if (Thread* thread = CurrentThread())
        thread->GetThreadDescription(out);
}

thread_local int noThrowDepth = 0;

// Keeps a call from becoming a jump, so that each routine of the capture
// chain keeps its own frame whatever the optimisation flags.
inline void keepFrame()
{
    asm volatile("" ::: "memory");
}

// Cuts a source path to start at its "src" folder, backslash form first.
const char* prettyPath(const char* path)
{
    if (!path)
        return "";
    const char* cut = strstr(path, "\\src\\");
    if (!cut)
        cut = strstr(path, "/src/");
    return cut ? cut + 1 : path;
}

void appendPlace(StringBuffer& out, const char* file, int line, const char* function)
{
    if (function)
        out.Append(" in ").Append(function);
    out.Append(" at ").Append(prettyPath(file)).Append(":") << line;
}

// Frame counts of the assertion report: 0 the capture, 1 the CallStack
// constructor, 2 this function, 3 reportFailure, 4 the hook, 5 the caller.
constexpr int AssertStackSkip = 5;

[[gnu::noinline]] LongString threadAndStackText()
{
    StringBuffer text;
    appendCurrentThreadDescription(text);
    if (text.Length() > 0)
        text.Append("\r\n");
    CallStack stack;
    stack.dump(AssertStackSkip, text, "");
    keepFrame();
    return LongString(text);
}

// Logs the message and, as a second entry, the thread and the call stack;
// returns the second entry's text.
[[gnu::noinline]] LongString reportFailure(const StringBuffer& message)
{
    writeLogLine(LogError, message.c_str());
    LongString detail = threadAndStackText();
    keepFrame();
    writeLogLine(LogError, detail.c_str());
    return detail;
}

// --- call stacks ---

_Unwind_Reason_Code recordFrame(_Unwind_Context* context, void* arg)
{
    auto* frames = static_cast<Array<void*>*>(arg);
    int beforeInstruction = 0;
    uintptr_t ip = _Unwind_GetIPInfo(context, &beforeInstruction);
    if (ip == 0)
        return _URC_END_OF_STACK;
    // A return address points behind the call; step back into the calling instruction.
    if (!beforeInstruction)
        --ip;
    try {
        frames->pushBack(reinterpret_cast<void*>(ip));
    } catch (...) {
        return _URC_END_OF_STACK;
    }
    return _URC_NO_REASON;
}

Dwfl* openSymbolHandle()
{
    static const Dwfl_Callbacks callbacks = {
        .find_elf = dwfl_linux_proc_find_elf,
        .find_debuginfo = dwfl_standard_find_debuginfo,
        .section_address = nullptr,
        .debuginfo_path = nullptr,
    };
    return dwfl_begin(&callbacks);
}

// Reports the modules mapped into the process now. Modules already known
// keep the debug information they have read, so a refresh costs a reading
// of the process's map, not of the debug information.
bool reportProcessModules(Dwfl* dwfl)
{
    dwfl_report_begin(dwfl);
    return dwfl_linux_proc_report(dwfl, getpid()) == 0 && dwfl_report_end(dwfl, nullptr, nullptr) == 0;
}

// How many objects the dynamic loader has loaded and unloaded so far; it
// changes with every dlopen and dlclose that maps or unmaps something.
struct LoaderCounts {
    unsigned long long adds = 0;
    unsigned long long subs = 0;
    bool operator==(const LoaderCounts&) const = default;
};

LoaderCounts loaderCounts()
{
    LoaderCounts counts;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t size, void* arg) {
            if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof info->dlpi_subs) {
                auto* out = static_cast<LoaderCounts*>(arg);
                out->adds = info->dlpi_adds;
                out->subs = info->dlpi_subs;
            }
            return 1;
        },
        &counts);
    return counts;
}

// Opening a session reads the debug information of every module again,
// tenths of a second in a program of this size, so one session serves every
// printed stack of the process. libdw sessions are not thread-safe: the
// mutex is held for a whole stack. The object is never destroyed, so that
// a stack printed while the process ends still finds it.
struct SymbolSession {
    std::mutex lock;
    Dwfl* dwfl = nullptr;
    LoaderCounts reported;
};

SymbolSession& symbolSession()
{
    static SymbolSession* session = new SymbolSession;
    return *session;
}

void closeSession(SymbolSession& session)
{
    if (session.dwfl)
        dwfl_end(session.dwfl);
    session.dwfl = nullptr;
}

// The session, opened on first use and brought up to date when a library
// has been loaded or unloaded since its modules were reported: otherwise a
// frame in a library loaded later would print empty, and one in an address
// range reused by another library would print the old library's names.
// Null when lookup is unavailable; the next stack tries again.
Dwfl* currentSymbolHandle(SymbolSession& session)
{
    LoaderCounts now = loaderCounts();
    if (session.dwfl && now == session.reported)
        return session.dwfl;
    if (!session.dwfl)
        session.dwfl = openSymbolHandle();
    if (session.dwfl && !reportProcessModules(session.dwfl))
        closeSession(session);
    session.reported = now;
    return session.dwfl;
}

void appendDemangledOrRaw(StringBuffer& out, const char* name)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status == 0 && demangled)
        out.Append(demangled);
    else
        out.Append(name);
    free(demangled);
}

Dwarf_Line* findSourceLine(Dwfl_Module* module, Dwarf_Addr address)
{
    Dwarf_Addr bias = 0;
    if (Dwarf_Die* unit = dwfl_module_addrdie(module, address, &bias)) {
        if (Dwarf_Line* line = dwarf_getsrc_die(unit, address - bias))
            return line;
    }
    // Units without address ranges are not found above; ask each in turn.
    Dwarf_Die* unit = nullptr;
    while ((unit = dwfl_module_nextcu(module, unit, &bias)) != nullptr) {
        if (Dwarf_Line* line = dwarf_getsrc_die(unit, address - bias))
            return line;
    }
    return nullptr;
}

void appendFrame(Dwfl* dwfl, void* frame, StringBuffer& out)
{
    if (!dwfl) {
        char text[32];
        int n = snprintf(text, sizeof text, "%16p", frame);
        out.Append(text, size_t(n));
        return;
    }
    auto address = Dwarf_Addr(reinterpret_cast<uintptr_t>(frame));
    Dwfl_Module* module = dwfl_addrmodule(dwfl, address);
    if (!module)
        return;
    const char* moduleName =
        dwfl_module_info(module, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (moduleName) {
        const char* slash = strrchr(moduleName, '/');
        out.Append(slash ? slash + 1 : moduleName).Append(": ");
    }
    if (const char* symbol = dwfl_module_addrname(module, address))
        appendDemangledOrRaw(out, symbol);
    if (Dwarf_Line* line = findSourceLine(module, address)) {
        int lineNumber = 0;
        int column = 0;
        dwarf_lineno(line, &lineNumber);
        dwarf_linecol(line, &column);
        out.Append(" [");
        if (const char* source = dwarf_linesrc(line, nullptr, nullptr))
            out.Append(source).Append(" ");
        out.Append(": ") << lineNumber;
        if (column != 0)
            out.Append(" col: ") << column;
        out.Append("]");
    }
}

void appendErrorText(uint32_t error, StringBuffer& out)
{
    switch (error) {
    case ENOENT:
        out.Append("Нет такого файла или каталога");
        return;
    case EIO:
        out.Append("Ошибка ввода/вывода");
        return;
    default:
        break;
    }
    char text[256];
    out.Append(strerror_r(int(error), text, sizeof text));
}

} // namespace

// --- NoThrowScope ---

NoThrowScope::NoThrowScope() noexcept
{
    ++noThrowDepth;
}

NoThrowScope::~NoThrowScope()
{
    --noThrowDepth;
}

bool NoThrowScope::assertMayThrow() noexcept
{
    return noThrowDepth == 0 && std::uncaught_exceptions() == 0;
}

// --- CallStack ---

CallStack::CallStack()
{
    capture();
    keepFrame();
}

CallStack::CallStack(unsigned) {}

void CallStack::capture()
{
    _frames.clear();
    _Unwind_Backtrace(recordFrame, &_frames);
    keepFrame();
}

void CallStack::dump(int skip, StringBuffer& out, const char* prefix) const
{
    size_t first = skip > 2 ? size_t(skip) : 2;
    // The outermost frame is never printed.
    if (_frames.count() <= first + 1)
        return;
    SymbolSession& session = symbolSession();
    std::lock_guard<std::mutex> guard(session.lock);
    Dwfl* dwfl = currentSymbolHandle(session);
    for (size_t i = first; i + 1 < _frames.count(); ++i) {
        out.Append("\n");
        if (prefix)
            out.Append(prefix);
        appendFrame(dwfl, _frames[i], out);
    }
}

void closeCallStackSymbols()
{
    SymbolSession& session = symbolSession();
    std::lock_guard<std::mutex> guard(session.lock);
    closeSession(session);
}

void InitExceptionCallstackSystem() {}

// --- Exception ---

Exception::Exception(const char* message) : _message(message) {}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    return _message.c_str();
}

void Exception::dump(const std::exception& e, StringBuffer& out)
{
    out.Append(e.what());
    if (auto* own = dynamic_cast<const Exception*>(&e))
        own->_stack.dump(own->dumpSkips(), out, "\tat ");
}

void Exception::dumpStackTrace(const std::exception& e, StringBuffer& out, const char* header)
{
    auto* own = dynamic_cast<const Exception*>(&e);
    if (!own)
        return;
    if (header)
        out.Append(header);
    own->_stack.dump(own->dumpSkips(), out, "\tat ");
}

void Exception::writeLog(const std::exception& e)
{
    StringBuffer text;
    dump(e, text);
    writeLogLine(LogError, text.c_str());
}

// --- DetailedException ---

DetailedException::DetailedException(const char* text, const char* detailing)
    : DetailedException(text, nullptr, detailing)
{
}

DetailedException::DetailedException(const char* text, const char* extraText, const char* detailing)
    : Exception(nullptr), _text(text), _extraText(extraText), _detailing(detailing)
{
}

const char* DetailedException::what() const noexcept
{
    if (_combined)
        return _message.c_str();
    try {
        StringBuffer combined;
        combined.Append(_text.c_str(), size_t(_text.Length()));
        combined.Delimiter();
        combined.Append(_extraText.c_str(), size_t(_extraText.Length()));
        combined.Delimiter();
        combined.Append(_detailing.c_str(), size_t(_detailing.Length()));
        _message = combined;
        _combined = true;
        return _message.c_str();
    } catch (...) {
        // Out of memory: the main text still tells what happened.
        return _text.c_str();
    }
}

// --- LastError ---

// Delegating takes errno before the base class captures the stack, which may change it.
LastError::LastError(const char* name) : LastError(uint32_t(errno), name) {}

LastError::LastError(uint32_t error, const char* name) : Exception(nullptr), _error(error)
{
    _message = lastError(error, name);
}

void LastError::Format(uint32_t error, StringBuffer& out)
{
    appendErrorText(error, out);
}

void LastError::FormatLastError(StringBuffer& out)
{
    appendErrorText(uint32_t(errno), out);
}

StringBuffer lastError(uint32_t error, const char* name)
{
    StringBuffer text;
    if (name && *name)
        text.Append(name).Append(" => ");
    appendErrorText(error, text);
    return text;
}

// --- throwing functions ---

void ThrowStorageError()
{
    throw std::bad_alloc();
}

void ThrowOutOfResourcesError()
{
    throw OutOfResourcesException();
}

LongString demangledName(const char* mangled)
{
    if (!mangled)
        return LongString();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    if (status == 0 && demangled) {
        LongString result(demangled);
        free(demangled);
        return result;
    }
    free(demangled);
    StringBuffer warning;
    warning.Append("unable to demangle type name ").Append(mangled);
    writeLogLine(LogWarning, warning.c_str());
    return LongString(mangled);
}

// --- assertion hooks ---

// Each hook calls reportFailure directly, so the stack skip stays the same for all three.

void assertFailHook(const char* expr, const char* file, int line, const char* function)
{
    bool mayThrow = NoThrowScope::assertMayThrow();
    try {
        StringBuffer message;
        message.Append("ASSERT: ").Append(expr);
        appendPlace(message, file, line, function);
        reportFailure(message);
        keepFrame();
        if (mayThrow)
            throw Exception(message.c_str());
    } catch (...) {
        if (mayThrow)
            throw;
    }
}

void mustBeTrueFailHook(const char* expr, const char* file, int line, const char* function)
{
    bool mayThrow = NoThrowScope::assertMayThrow();
    try {
        StringBuffer message;
        message.Append("Expression ").Append(expr);
        appendPlace(message, file, line, function);
        message.Append(" must be true, but it is not");
        reportFailure(message);
        keepFrame();
        if (mayThrow)
            throw Exception(message.c_str());
    } catch (...) {
        if (mayThrow)
            throw;
    }
}

void unhandledSwitchValue(double value, const char* file, int line, const char* function)
{
    bool mayThrow = NoThrowScope::assertMayThrow();
    try {
        StringBuffer message;
        message.Append("Unhandled value inside switch block");
        appendPlace(message, file, line, function);
        LongString detail = reportFailure(message);
        keepFrame();
        if (mayThrow) {
            StringBuffer extra;
            extra.Append("Value was ") << value;
            throw DetailedException(message.c_str(), extra.c_str(), detail.c_str());
        }
    } catch (...) {
        if (mayThrow)
            throw;
    }
}

} // namespace adt
