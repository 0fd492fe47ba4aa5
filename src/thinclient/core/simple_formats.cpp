#include "thinclient/core/simple_formats.h"

#include <cmath>
#include <cstdlib>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/core/core_node.h"
#include "thinclient/core/format_manager.h"
#include "thinclient/core/interface_strings.h"
#include "thinclient/core/mtd_node_draw_cache.h"
#include "thinclient/core/record_storage_services.h"
#include "thinclient/core/text_utils.h"
#include "thinclient/core/toolkit_text.h"

namespace core {

namespace {

bool isNullPresentation(const adt::LongString& text) { return text.Equals(getString(String(17))); }

} // namespace

BoolFormat::BoolFormat(FormatID id)
    : BaseFormat(id, dm::BOOLEAN), falseText(getString(String(3))), trueText(getString(String(2)))
{
}

BoolFormat::BoolFormat(FormatID id, const adt::MemoryBuffer& settings) : BoolFormat(id)
{
    readSettings(settings, [this](uint8_t tag, adt::TaggedReader& reader) {
        if (tag == 98)
            reader.GetAnsi(falseText);
        else if (tag == 99)
            reader.GetAnsi(trueText);
    });
}

adt::LongString BoolFormat::title() const { return adt::LongString(getID() == 701 ? "Настраиваемый" : ""); }

int BoolFormat::alignment() const { return 2; }

bool BoolFormat::isReadonly() const { return true; }

adt::LongString BoolFormat::toString(double value) { return value == 0 ? falseText : trueText; }

void BoolFormat::fromString(const adt::LongString& text, dm::DefaultValue& value) const
{
    const adt::LongString upper = utf8Upper(text);
    if (upper.Length() == 0 || isNullPresentation(upper)) {
        value.kind = dm::DefaultValue::Null;
        return;
    }
    const bool isFalse = upper.Equals("НЕТ") || upper.Equals("FALSE") || upper.Equals("0") ||
                         upper.Equals(utf8Upper(falseText));
    value.kind = dm::DefaultValue::Integer;
    value.integer = isFalse ? 0 : 1;
}

void BoolFormat::fromString(const adt::LongString& text, int field, adt::SharedPtr<dm::Row> row)
{
    dm::DefaultValue value;
    fromString(text, value);
    if (value.kind == dm::DefaultValue::Invalid)
        throw adt::Exception(VALUE_TYPE_MISMATCH);
    if (value.kind == dm::DefaultValue::Null)
        row->setNull(field);
    else
        row->setBool(field, value.integer != 0);
}

void BoolFormat::formatString(adt::LongString& text)
{
    dm::DefaultValue value;
    try {
        fromString(text, value);
    } catch (const adt::Exception&) {
        return;
    }
    text = toString(value.kind == dm::DefaultValue::Integer ? double(value.integer) : 0.0);
}

void DefaultKeyFormat::format(int field, adt::SharedPtr<dm::Row> row, bool& isNull, adt::LongString& out)
{
    if (!row || row->getNull(field)) {
        isNull = true;
        out.Clear();
        return;
    }
    isNull = false;
    out = toString(row->getNumber(field));
}

void DefaultKeyFormat::fromString(const adt::LongString& text, int field, adt::SharedPtr<dm::Row> row)
{
    if (text.Length() == 0) {
        row->setNull(field);
        return;
    }
    const char* begin = text.c_str();
    char* end = nullptr;
    const double number = strtod(begin, &end);
    if (!std::isfinite(number))
        throw adt::Exception(VALUE_TYPE_MISMATCH);
    if (number == 0 && end == begin)
        row->setNull(field);
    else
        row->setDouble(field, number);
}

adt::LongString DefaultUnicodeFormat::toString(const adt::LongString& value) { return value; }

void DefaultUnicodeFormat::fromString(const adt::LongString& text, dm::DefaultValue& value) const
{
    value.kind = dm::DefaultValue::Text;
    value.text = text;
}

void DefaultUnicodeFormat::fromString(const adt::LongString& text, int field, adt::SharedPtr<dm::Row> row)
{
    row->setString(field, text);
}

FilteredStringFormat::FilteredStringFormat(FormatID id) : BaseFormat(id, dm::STRING) {}

FilteredStringFormat::FilteredStringFormat(FormatID id, const adt::MemoryBuffer& settings)
    : FilteredStringFormat(id)
{
    readSettings(settings, [this](uint8_t tag, adt::TaggedReader& reader) {
        if (tag == 92)
            reader.GetAnsi(firstText);
        else if (tag == 93)
            reader.GetAnsi(secondText);
        else if (tag == 94 && reader.CurrentTagSize() == 4)
            intSetting = reader.GetInt32();
    });
}

adt::LongString FilteredStringFormat::toString(const adt::LongString& value) { return value; }

void FilteredStringFormat::fromString(const adt::LongString& text, dm::DefaultValue& value) const
{
    value.kind = dm::DefaultValue::Text;
    value.text = text;
}

void FilteredStringFormat::fromString(const adt::LongString& text, int field, adt::SharedPtr<dm::Row> row)
{
    row->setString(field, text);
}

MetatreeNodeFormat::MetatreeNodeFormat(FormatID id) : BaseFormat(id, dm::METATREENODE) {}

MetatreeNodeFormat::MetatreeNodeFormat(FormatID id, const adt::MemoryBuffer&) : MetatreeNodeFormat(id) {}

adt::LongString MetatreeNodeFormat::title() const
{
    switch (getID()) {
    case 1001:
        return adt::LongString("Фамилия И.О.");
    case 1002:
        return adt::LongString("ФИО");
    default:
        return adt::LongString();
    }
}

bool MetatreeNodeFormat::isReadonly() const { return true; }

bool MetatreeNodeFormat::wasIncomplete() const { return _incomplete; }

int MetatreeNodeFormat::wasImageId() const { return _imageId; }

adt::LongString MetatreeNodeFormat::toString(double nodeId)
{
    NodeDrawInfo info;
    _incomplete = !nodeDrawInfoCache.getDrawInfo(nodeId, info);
    _imageId = info.imageId;
    if (info.userFullName.Length() == 0)
        return info.name;
    switch (getID()) {
    case 1002:
        return info.userFullName;
    case 1001:
        return surnameAndInitials(info.userFullName);
    default:
        return info.name;
    }
}

adt::LongString surnameAndInitials(const adt::LongString& fullName)
{
    const auto isSeparator = [](unsigned char c) { return c == '.' || c <= 32; };
    const char* p = fullName.c_str();
    const char* end = p + fullName.Length();
    adt::StringBuffer out;
    int words = 0;
    while (p < end) {
        if (isSeparator(static_cast<unsigned char>(*p))) {
            while (p < end && isSeparator(static_cast<unsigned char>(*p)))
                ++p;
            if (words > 0)
                out << ' ';
            continue;
        }
        const char* word = p;
        while (p < end && !isSeparator(static_cast<unsigned char>(*p)))
            ++p;
        if (words == 0)
            out.Append(word, size_t(p - word));
        else {
            const int first = fl_utf8len1(*word);
            out.Append(word, size_t(first < p - word ? first : p - word));
            out << '.';
        }
        ++words;
    }
    if (words < 2)
        return fullName;
    return adt::LongString(out);
}

void VariantFormat::throwValueError() { throw adt::Exception(ROWS_ONLY); }

int VariantFormat::getUiType() const { return 0; }

int VariantFormat::alignment() const { return 1; }

bool VariantFormat::isReadonly() const { return false; }

bool VariantFormat::wasIncomplete() const { return incomplete; }

int VariantFormat::wasImageId() const { return imageId; }

adt::LongString VariantFormat::toString(double) { throwValueError(); }

adt::LongString VariantFormat::toString(const adt::LongString&) { throwValueError(); }

void VariantFormat::fromString(const adt::LongString&, dm::DefaultValue&) const { throwValueError(); }

void VariantFormat::fromString(const adt::LongString&, int, adt::SharedPtr<dm::Row>) {}

adt::LongString VariantFormat::getMask() const { throwValueError(); }

adt::LongString VariantFormat::getZeroMask() const { throwValueError(); }

adt::DateTime VariantFormat::doUpClick(adt::DateTime, int) { throwValueError(); }

adt::DateTime VariantFormat::doDownClick(adt::DateTime, int) { throwValueError(); }

bool VariantFormat::update(int field, adt::SharedPtr<dm::Row> row)
{
    dm::VariantValue value;
    incomplete = row->getVariant(field, value);
    imageId = -1;
    if (incomplete)
        return false;
    if (!value.equals(lastValue)) {
        currentFormat = adt::SharedPtr<BaseFormat>();
        lastValue.assign(value);
    }
    if (!currentFormat || currentFormat->getID() != lastValue.formatId)
        currentFormat = formatManager.getFormat(lastValue.formatId, dm::DataType(lastValue.dataType));
    incomplete = currentFormat->wasIncomplete();
    imageId = currentFormat->wasImageId();
    return true;
}

void VariantFormat::format(int field, adt::SharedPtr<dm::Row> row, bool& isNull, adt::LongString& out)
{
    isNull = false;
    out.Clear();
    if (!row) {
        isNull = true;
        return;
    }
    if (!update(field, row))
        return;
    const core::TypedValue& value = lastValue.value;
    if (value.isNull) {
        isNull = true;
        return;
    }
    if (value.type >= VT_BOOLEAN && value.type <= VT_DATETIME)
        out = currentFormat->toString(value.number);
    else {
        core::TypedValue text(value);
        text.castTo(VT_STRING);
        out = currentFormat->toString(text.text);
    }
    // A node caption asked for just now is still on its way: what the value's
    // format learnt while showing it is what the caller must see.
    incomplete = currentFormat->wasIncomplete();
    imageId = currentFormat->wasImageId();
}

bool VariantFormat::wasBool(bool& value) const
{
    value = lastValue.value.number != 0;
    return wasBool();
}

bool VariantFormat::wasNumber(double& value) const
{
    const ValueType type = lastValue.value.type;
    if (type >= VT_BOOLEAN && type <= VT_DATETIME) {
        value = lastValue.value.number;
        return true;
    }
    value = 1;
    return false;
}

} // namespace core
