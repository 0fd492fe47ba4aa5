// The formats of booleans, record keys, texts and metadata node references.
#pragma once

#include <cstdint>

#include "thinclient/core/base_format.h"
#include "thinclient/core/record_storage_services.h"

namespace adt {
class MemoryBuffer;
}

namespace core {

// Booleans shown with chosen words. It is read-only for the edit controls,
// which offer the two words instead of typing.
class BoolFormat : public BaseFormat {
public:
    explicit BoolFormat(FormatID id);
    BoolFormat(FormatID id, const adt::MemoryBuffer& settings);

    adt::LongString title() const override;
    int alignment() const override;
    bool isReadonly() const override;
    using BaseFormat::toString;
    adt::LongString toString(double value) override;
    void fromString(const adt::LongString& text, int field, adt::SharedPtr<dm::Row> row) override;
    void fromString(const adt::LongString& text, dm::DefaultValue& value) const override;
    void formatString(adt::LongString& text) override;

    adt::LongString falseText;
    adt::LongString trueText;
};

// Record keys shown as numbers.
class DefaultKeyFormat : public BaseFormat {
public:
    DefaultKeyFormat() : BaseFormat(0, dm::STRING) {}

    using BaseFormat::fromString;
    void format(int field, adt::SharedPtr<dm::Row> row, bool& isNull, adt::LongString& out) override;
    void fromString(const adt::LongString& text, int field, adt::SharedPtr<dm::Row> row) override;
};

// Texts that are stored as typed, an empty one too.
class DefaultUnicodeFormat : public BaseFormat {
public:
    DefaultUnicodeFormat() : BaseFormat(0, dm::UNICODE) {}

    using BaseFormat::toString;
    adt::LongString toString(const adt::LongString& value) override;
    void fromString(const adt::LongString& text, int field, adt::SharedPtr<dm::Row> row) override;
    void fromString(const adt::LongString& text, dm::DefaultValue& value) const override;
};

// Texts with filter settings that the edit controls use; the format itself
// only keeps them.
class FilteredStringFormat : public BaseFormat {
public:
    explicit FilteredStringFormat(FormatID id);
    FilteredStringFormat(FormatID id, const adt::MemoryBuffer& settings);

    using BaseFormat::toString;
    adt::LongString toString(const adt::LongString& value) override;
    void fromString(const adt::LongString& text, int field, adt::SharedPtr<dm::Row> row) override;
    void fromString(const adt::LongString& text, dm::DefaultValue& value) const override;

    adt::LongString secondText;
    adt::LongString firstText;
    int32_t intSetting = 0;
};

inline constexpr const char ROWS_ONLY[] = "Формат предназначен только для работы с записями таблицы.";

// Variant fields, whose every row carries its own type and format: a row's
// value is shown by the format it names, taken from the format manager.
class VariantFormat : public BaseFormat {
public:
    VariantFormat() : BaseFormat(0, dm::NONE) {}

    int getUiType() const override;
    int alignment() const override;
    bool isReadonly() const override;
    void format(int field, adt::SharedPtr<dm::Row> row, bool& isNull, adt::LongString& out) override;
    bool wasIncomplete() const override;
    int wasImageId() const override;
    // Without a row there is nothing to show or read.
    adt::LongString toString(double value) override;
    adt::LongString toString(const adt::LongString& value) override;
    void fromString(const adt::LongString& text, dm::DefaultValue& value) const override;
    void fromString(const adt::LongString& text, int field, adt::SharedPtr<dm::Row> row) override;
    adt::LongString getMask() const override;
    adt::LongString getZeroMask() const override;
    adt::DateTime doUpClick(adt::DateTime value, int caretPos) override;
    adt::DateTime doDownClick(adt::DateTime value, int caretPos) override;

    // Takes the field's value and its format; false while the value is still
    // being fetched.
    bool update(int field, adt::SharedPtr<dm::Row> row);
    bool wasBool() const { return lastValue.dataType == dm::BOOLEAN; }
    bool wasBool(bool& value) const;
    bool wasDate() const { return lastValue.dataType == dm::DATETIME; }
    // Not a number: false with value 1.
    bool wasNumber(double& value) const;
    dm::DataType wasType() const { return dm::DataType(lastValue.dataType); }
    const core::TypedValue& wasValue() const { return lastValue.value; }
    adt::SharedPtr<BaseFormat> wasFormat() const { return currentFormat; }

private:
    [[noreturn]] static void throwValueError();

    bool incomplete = true;
    int32_t imageId = -1;
    dm::VariantValue lastValue;
    adt::SharedPtr<BaseFormat> currentFormat;
};

// A metadata node shown by its caption, or by the name of the person it
// stands for, from the node draw info cache.
class MetatreeNodeFormat : public BaseFormat {
public:
    explicit MetatreeNodeFormat(FormatID id);
    // The settings are not used.
    MetatreeNodeFormat(FormatID id, const adt::MemoryBuffer& settings);

    adt::LongString title() const override;
    bool isReadonly() const override;
    using BaseFormat::toString;
    adt::LongString toString(double nodeId) override;
    bool wasIncomplete() const override;
    int wasImageId() const override;

private:
    bool _incomplete = true;
    int32_t _imageId = -1;
};

// "Иванов Иван Иванович" as "Иванов И. И."; a text of fewer than two words
// stays as it is.
adt::LongString surnameAndInitials(const adt::LongString& fullName);

} // namespace core
