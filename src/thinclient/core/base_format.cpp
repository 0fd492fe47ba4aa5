#include "thinclient/core/base_format.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/core/record_storage_services.h"

namespace core {

namespace {

bool isNumberType(dm::DataType type)
{
    switch (type) {
    case dm::FLOAT:
    case dm::DATETIME:
    case dm::INTERVAL:
    case dm::REFERENCE:
    case dm::METATREENODE:
    case dm::PRIMARYKEY:
        return true;
    default:
        return false;
    }
}

bool isTextType(dm::DataType type) { return type == dm::STRING || type == dm::BIGNUMBER || type == dm::UNICODE; }

void readInteger(const adt::LongString& text, dm::DefaultValue& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long n = strtoll(begin, &end, 10);
    if (end == begin)
        value.kind = dm::DefaultValue::Null;
    else if (errno == ERANGE || n < INT32_MIN || n > INT32_MAX)
        value.kind = dm::DefaultValue::Invalid;
    else {
        value.kind = dm::DefaultValue::Integer;
        value.integer = int32_t(n);
    }
}

void readNumber(const adt::LongString& text, dm::DefaultValue& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double n = strtod(begin, &end);
    if (!std::isfinite(n))
        value.kind = dm::DefaultValue::Invalid;
    else if (n == 0 && end == begin)
        value.kind = dm::DefaultValue::Null;
    else {
        value.kind = dm::DefaultValue::Number;
        value.number = n;
    }
}

} // namespace

BaseFormat::~BaseFormat() = default;

void BaseFormat::dispose() { disposeScriptObject(); }

int BaseFormat::getUiType() const { return 0; }

adt::LongString BaseFormat::toString(double value)
{
    adt::StringBuffer out;
    out << value;
    return adt::LongString(out);
}

adt::LongString BaseFormat::toString(const adt::LongString& value) { return value; }

void BaseFormat::format(int field, adt::SharedPtr<dm::Row> row, bool& isNull, adt::LongString& out)
{
    if (!row || row->getNull(field)) {
        isNull = true;
        out.Clear();
        return;
    }
    isNull = false;
    const dm::DataType type = getDataType();
    if (type == dm::INTEGER)
        out = toString(double(row->getInt(field)));
    else if (isNumberType(type))
        out = toString(row->getNumber(field));
    else if (isTextType(type))
        out = row->getString(field);
    else if (type == dm::BOOLEAN)
        out = toString(row->getBool(field) ? 1.0 : 0.0);
    else if (type != dm::VARIANT)
        out.Clear();
}

void BaseFormat::fromString(const adt::LongString& text, dm::DefaultValue& value) const
{
    if (text.Length() == 0) {
        value.kind = dm::DefaultValue::Null;
        return;
    }
    const dm::DataType type = getDataType();
    if (type == dm::INTEGER)
        readInteger(text, value);
    else if (isNumberType(type))
        readNumber(text, value);
    else if (isTextType(type)) {
        value.kind = dm::DefaultValue::Text;
        value.text = text;
    } else
        value.kind = dm::DefaultValue::Invalid;
}

void BaseFormat::fromString(const adt::LongString& text, int field, adt::SharedPtr<dm::Row> row)
{
    const dm::DataType type = getDataType();
    if (type != dm::INTEGER && !isNumberType(type) && !isTextType(type))
        return;
    dm::DefaultValue value;
    BaseFormat::fromString(text, value);
    switch (value.kind) {
    case dm::DefaultValue::Null:
        row->setNull(field);
        break;
    case dm::DefaultValue::Integer:
        row->setInt(field, value.integer);
        break;
    case dm::DefaultValue::Number:
        row->setDouble(field, value.number);
        break;
    case dm::DefaultValue::Text:
        row->setString(field, value.text);
        break;
    default:
        throw adt::Exception(VALUE_TYPE_MISMATCH);
    }
}

void BaseFormat::formatString(adt::LongString&) {}

int BaseFormat::alignment() const { return 1; }

bool BaseFormat::isReadonly() const { return false; }

adt::LongString BaseFormat::title() const { return adt::LongString(); }

adt::LongString BaseFormat::getMask() const { return adt::LongString(); }

adt::LongString BaseFormat::getZeroMask() const { return adt::LongString(); }

bool BaseFormat::wasIncomplete() const { return false; }

int BaseFormat::wasImageId() const { return -1; }

adt::DateTime BaseFormat::doUpClick(adt::DateTime value, int) { return value; }

adt::DateTime BaseFormat::doDownClick(adt::DateTime value, int) { return value; }

void BaseFormat::initScriptClass(duk_hthread*) {}

void BaseFormat::initScriptObject(duk_hthread*) { _scriptReference = adt::SharedPtr<BaseFormat>(this); }

void BaseFormat::unlinkScriptObject()
{
    // The reference may be the last one: drop it through a local so that the
    // member is already empty when the format goes.
    adt::SharedPtr<BaseFormat> last;
    last = std::move(_scriptReference);
}

namespace {

template <class Call>
bool reportingFailure(ScriptError& error, Call call)
{
    try {
        call();
        return true;
    } catch (const adt::DetailedException& e) {
        error.text = e.Text();
        adt::StringBuffer detail;
        if (*e.ExtraText()) {
            detail.Append(e.ExtraText());
            detail << '\n';
        }
        detail.Append(e.Detailing());
        error.detail = adt::LongString(detail);
    } catch (const adt::Exception& e) {
        error.text = e.what();
    } catch (const ScriptException& e) {
        error.text = e.what();
    }
    return false;
}

} // namespace

bool BaseFormat::tryFromString(const adt::LongString& text, dm::DefaultValue& value, ScriptError& error) const
{
    return reportingFailure(error, [&] { fromString(text, value); });
}

bool BaseFormat::tryFromString(const adt::LongString& text, int field, adt::SharedPtr<dm::Row> row,
                               ScriptError& error)
{
    adt::SharedPtr<dm::Row> held(row);
    return reportingFailure(error, [&] { fromString(text, field, held); });
}

void BaseFormat::forEachSetting(const adt::MemoryBuffer& settings, void (*read)(void*, uint8_t, adt::TaggedReader&),
                                void* context)
{
    if (settings.Size() == 0)
        return;
    adt::TaggedBufferReader reader(settings);
    while (adt::Tag tag = reader.NextTag())
        read(context, tag, reader);
}

} // namespace core
