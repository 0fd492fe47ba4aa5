// What the core uses of the record storage, which is built on top of this
// library: the listener that applies the server's notifications of changed
// rows to the client's caches, the typed access to one record's fields and
// the value record of a variant field. The storage installs its handler and
// implements the rows; until then there are no cached rows to update.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/typed_value.h"

namespace dm {

// One changed row as the server describes it; its fields are the storage's.
struct RowChangingInfo {
    uint8_t bytes[32];
};
static_assert(sizeof(RowChangingInfo) == 32, "one record of the notification");

// Hands the rows to the storage's handler (core::RecordStorageServices).
class ServerDataChangeListener {
public:
    void replicate(double tableId, const RowChangingInfo* records, size_t count);
};

extern ServerDataChangeListener serverDataChangeListener;

// The value of a variant field: each row carries its own type and format.
struct VariantValue {
    core::TypedValue value;
    int32_t reference = -1;
    int32_t formatId = 0;
    uint8_t dataType = 0;

    bool equals(const VariantValue& other) const;
    void assign(const VariantValue& other);
};

// Typed access to the fields of one record, by field index.
class Row : public adt::RcObject {
public:
    virtual bool getNull(int field) = 0;
    virtual void setNull(int field) = 0;
    virtual int getInt(int field) = 0;
    virtual void setInt(int field, int value) = 0;
    virtual double getDouble(int field) = 0;
    virtual void setDouble(int field, double value) = 0;
    virtual bool getBool(int field) = 0;
    virtual void setBool(int field, bool value) = 0;
    virtual adt::LongString getString(int field) = 0;
    virtual void setString(int field, const adt::LongString& value) = 0;
    // True while the field's value is still being fetched.
    virtual bool getVariant(int field, VariantValue& value) = 0;
    // Integer, number, boolean and date types directly, text types parsed;
    // null, blob and unknown types give 0.
    virtual double getNumber(int field) = 0;
    // Converts the number to the field's data type before storing it.
    virtual void setNumber(int field, double value) = 0;
};

} // namespace dm

namespace core {

// The storage's handler behind dm::ServerDataChangeListener::replicate. The
// default has no cached rows to update.
struct RecordStorageServices {
    void (*replicate)(double tableId, const dm::RowChangingInfo* records, size_t count) = noCachedRows;

    static void noCachedRows(double tableId, const dm::RowChangingInfo* records, size_t count);
};

// Installs the storage's table, which must stay alive while installed; null
// puts the default back. Answers the table installed before (null for the
// default).
const RecordStorageServices* installRecordStorageServices(const RecordStorageServices* services);

} // namespace core
