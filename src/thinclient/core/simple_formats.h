// The formats of booleans, record keys, texts and metadata node references.
#pragma once

#include <cstdint>

#include "thinclient/core/base_format.h"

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
