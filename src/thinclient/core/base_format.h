// The value format base: a format turns a field value into the text shown in
// a cell, an edit or a report, and typed text back into a value. Concrete
// formats derive from BaseFormat and are chosen by format identifier and
// data type.
#pragma once

#include <cstdint>

#include "adt/adt_date.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/datamodel_services.h"
#include "thinclient/core/script_services.h"

namespace adt {
class MemoryBuffer;
class TaggedReader;
} // namespace adt

namespace dm {
class Row;
}

namespace core {

// 0 means no particular format.
using FormatID = int32_t;
// How an edit shows the buttons of a value: 0 none, 1 selection button,
// 2 drop-down arrow, 3 spin arrows.
using FormatUiType = int32_t;

inline constexpr const char VALUE_TYPE_MISMATCH[] = "Введенное значение не соответствует типу данных";

class BaseFormat : public adt::RcObject, public ScriptableObject {
public:
    BaseFormat(FormatID id, dm::DataType dataType) : _id(id), _dataType(dataType) {}
    ~BaseFormat() override;

    FormatID getID() const { return _id; }
    dm::DataType getDataType() const { return _dataType; }

    void dispose() override;
    // 0 plain text, 2 a date picked from a calendar, 3 a value stepped up and down.
    virtual int getUiType() const;
    virtual adt::LongString toString(double value);
    virtual adt::LongString toString(const adt::LongString& value);
    virtual void format(int field, adt::SharedPtr<dm::Row> row, bool& isNull, adt::LongString& out);
    // Throws when the text is no value of the field's type; a field is changed
    // only after the whole text was read.
    virtual void fromString(const adt::LongString& text, int field, adt::SharedPtr<dm::Row> row);
    virtual void fromString(const adt::LongString& text, dm::DefaultValue& value) const;
    // Re-formats typed text in place; never throws for text it cannot read.
    virtual void formatString(adt::LongString& text);
    // 1 left, 2 right, 3 centre.
    virtual int alignment() const;
    virtual bool isReadonly() const;
    virtual adt::LongString title() const;
    virtual adt::LongString getMask() const;
    virtual adt::LongString getZeroMask() const;
    // The last value shown was not available yet: a request is under way.
    virtual bool wasIncomplete() const;
    // The icon that goes with the last value shown, -1 for none.
    virtual int wasImageId() const;
    virtual adt::DateTime doUpClick(adt::DateTime value, int caretPos);
    virtual adt::DateTime doDownClick(adt::DateTime value, int caretPos);
    void initScriptClass(duk_hthread* ctx) override;
    // The script object holds a reference to the format while it points at it.
    void initScriptObject(duk_hthread* ctx) override;
    void unlinkScriptObject() override;

    // fromString that reports a failure in the error instead of throwing it.
    bool tryFromString(const adt::LongString& text, dm::DefaultValue& value, ScriptError& error) const;
    bool tryFromString(const adt::LongString& text, int field, adt::SharedPtr<dm::Row> row, ScriptError& error);

protected:
    // Calls read(tag, reader) for every item of a settings record.
    template <class Read>
    static void readSettings(const adt::MemoryBuffer& settings, Read read);
    static void forEachSetting(const adt::MemoryBuffer& settings, void (*read)(void*, uint8_t, adt::TaggedReader&),
                               void* context);

private:
    FormatID _id;
    dm::DataType _dataType;
    adt::SharedPtr<BaseFormat> _scriptReference;
};

template <class Read>
void BaseFormat::readSettings(const adt::MemoryBuffer& settings, Read read)
{
    forEachSetting(
        settings,
        [](void* context, uint8_t tag, adt::TaggedReader& reader) { (*static_cast<Read*>(context))(tag, reader); },
        &read);
}

// The base behaviour, for text fields and for any data type without a format
// of its own.
class DefaultFormat : public BaseFormat {
public:
    DefaultFormat() : BaseFormat(0, dm::STRING) {}
};

} // namespace core
