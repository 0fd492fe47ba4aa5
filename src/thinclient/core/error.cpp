#include "thinclient/core/error.h"

#include <new>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/async_error_queue.h"
#include "thinclient/core/script_services.h"

namespace core {

namespace {

constexpr char OutOfMemoryText[] = "Недостаточно памяти для выполнения операции";

void appendLine(adt::StringBuffer& out, const adt::LongString& part)
{
    if (part.Length() == 0)
        return;
    out.Delimiter();
    out.Append(part.c_str(), size_t(part.Length()));
}

} // namespace

void Error::set(const adt::LongString& newText)
{
    text = newText;
    detailing.Clear();
}

void Error::set(const adt::LongString& newText, const adt::LongString& newDetailing)
{
    text = newText;
    detailing = newDetailing;
}

void Error::set(const adt::DetailedException& e)
{
    text = adt::LongString(e.Text());
    adt::StringBuffer out;
    out.Append(e.ExtraText());
    appendLine(out, adt::LongString(e.Detailing()));
    out.Delimiter();
    adt::Exception::dumpStackTrace(e, out, "Callstack:");
    detailing = adt::LongString(out);
}

void Error::set(const std::exception& e)
{
    if (auto* detailed = dynamic_cast<const adt::DetailedException*>(&e)) {
        set(*detailed);
        return;
    }
    text = adt::LongString(dynamic_cast<const std::bad_alloc*>(&e) ? OutOfMemoryText : e.what());
    adt::StringBuffer stack;
    adt::Exception::dumpStackTrace(e, stack, "Callstack:");
    detailing = adt::LongString(stack);
}

void Error::set(const ScriptError& e)
{
    text = e.text;
    detailing = e.detail;
}

void Error::set(const ScriptException& e)
{
    text = e.message;
    adt::StringBuffer out;
    appendLine(out, e.context);
    appendLine(out, e.detail);
    detailing = adt::LongString(out);
}

void Error::add(const Error& other)
{
    if (other.isEmpty())
        return;
    if (isEmpty()) {
        *this = other;
        return;
    }
    adt::StringBuffer out;
    appendLine(out, detailing);
    appendLine(out, other.text);
    appendLine(out, other.detailing);
    detailing = adt::LongString(out);
}

void Error::writeLog() const
{
    if (isEmpty())
        return;
    adt::StringBuffer line;
    line.Append(text.c_str(), size_t(text.Length()));
    if (detailing.Length() > 0)
        line.Append("\n").Append(detailing.c_str(), size_t(detailing.Length()));
    adt::WriteLog(adt::LogError, line.c_str());
}

void Error::show() const
{
    if (isEmpty())
        return;
    globalAsyncErrors.add(text, detailing);
}

void Error::throwExceptionIfNeeded() const
{
    if (detailing.Length() > 0)
        throw adt::DetailedException(text.c_str(), detailing.c_str());
    if (text.Length() > 0)
        throw adt::Exception(text.c_str());
}

adt::SharedPtr<IError> ErrorImpl::create(const adt::LongString& text)
{
    adt::SharedPtr<IError> error(new ErrorImpl);
    static_cast<ErrorImpl*>(error.get())->set(text);
    return error;
}

adt::SharedPtr<IError> ErrorImpl::create(const adt::LongString& text, const adt::LongString& detailing)
{
    adt::SharedPtr<IError> error(new ErrorImpl);
    static_cast<ErrorImpl*>(error.get())->set(text, detailing);
    return error;
}

adt::SharedPtr<IError> ErrorImpl::create(const adt::DetailedException& e)
{
    adt::SharedPtr<IError> error(new ErrorImpl);
    static_cast<ErrorImpl*>(error.get())->set(e);
    return error;
}

adt::SharedPtr<IError> ErrorImpl::create(const std::exception& e)
{
    adt::SharedPtr<IError> error(new ErrorImpl);
    static_cast<ErrorImpl*>(error.get())->set(e);
    return error;
}

void e2detail(const adt::DetailedException& e, adt::StringBuffer& out)
{
    const char* extra = e.ExtraText();
    const char* detail = e.Detailing();
    out.Append(extra);
    if (*extra && *detail)
        out.Append("\n");
    out.Append(detail);
}

adt::LongString e2detail(const adt::DetailedException& e)
{
    adt::StringBuffer out;
    e2detail(e, out);
    return adt::LongString(out);
}

} // namespace core
