// What the core uses of the data model, which is built on top of this
// library: the field data types that the value formats tell apart, the small
// value record into which a format reads typed text, and the parameters,
// retrievals and datasources through which a data filter reaches the
// parameters of a query or of a data model. The data model derives its own
// datasources from these and fills them; here they only keep what the filter
// reads and writes and tell their listeners.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"

namespace dm {

// Data type of a field; codes are stored and compared as numbers. Scripts
// see the key as -1: the code is one signed byte there.
enum DataType : uint8_t {
    NONE = 0,
    INTEGER = 1,
    FLOAT = 2,
    STRING = 3,
    DATETIME = 4,
    TIMESPAN = 5,
    INTERVAL = 5,
    DIRECTORY = 6,
    REFERENCE = 6,
    BOOLEAN = 7,
    BLOB = 8,
    FILE = 9,
    METATREENODE = 10,
    VARIANT = 11,
    // Numbers too long for a double, held as text.
    BIGNUMBER = 12,
    UNICODE = 13,
    GEOMETRY = 14,
    PRIMARYKEY = 255,
};

// The state of samples, of current records and of data records.
enum SampleState : uint8_t {
    Pending = 0,
    Loading = 1,
    PendingComplete = 2,
    Complete = 3,
    Deleted = 4,
};

// Who a data request is sent for: the form, model and datasource the server
// names in its statistics and in the errors the client shows.
struct DataActionHint {
    double rootModelNodeId = 0;
    double modelNodeId = 0;
    double tableId = 0;
    double value = 0;
    uint32_t datamodel = 0;
    uint32_t datasourceId = 0;
    uint32_t sourceNumber = 0;
    uint8_t further[8] = {};
};
static_assert(sizeof(DataActionHint) == 56, "a plain 56-byte record");

// One column of a load-data reply as the server lays it out, 8 bytes
// little-endian; the reply carries the columns once, before its rows.
struct RecordField {
    int32_t id;
    int32_t dataType;
};
static_assert(sizeof(RecordField) == 8, "a column is 8 bytes on the wire");
static_assert(offsetof(RecordField, id) == 0 && offsetof(RecordField, dataType) == 4, "id, then data type");

// What a format made of typed text; which of the fields holds the value
// depends on the kind.
struct DefaultValue {
    enum Kind : uint8_t {
        Invalid = 0,
        Integer = 1,
        Number = 2,
        Text = 3,
        DateTime = 4,
        Null = 8,
    };

    uint8_t kind = Invalid;
    int32_t integer = 0;
    double number = 0;
    adt::LongString text;
};

// One value of a parameter.
struct ParamValue {
    uint8_t isNull = 1;
    double number = 0;
    adt::LongString text;
    adt::MemoryBuffer binary;

    ParamValue() = default;
    ParamValue(const ParamValue& other);
    ParamValue& operator=(const ParamValue& other);

    // Null flag, number, text and bytes.
    bool equals(const ParamValue& other) const;
};

using ParamValueList = adt::Array<ParamValue>;

class Parameter : public adt::RcObject {
public:
    enum Flags : uint8_t {
        // Copied with the values when a filter applies them.
        FLAG_APPLIED = 1,
        // Keeps the parameter out of the lists of filter parameters.
        FLAG_NOT_FILTERED = 2,
    };

    int32_t id = 0;
    uint8_t kind = 0;
    adt::LongString name;
    ParamValueList values;
    uint8_t status = 0;
    int32_t statusWord = 0;
    adt::SharedPtr<adt::RcObject> descriptor;
    adt::SharedPtr<adt::RcObject> source;
    uint8_t flags = 0;

    // The same values.
    bool isEqual(const Parameter& other) const;
};

class ParametersList {
public:
    adt::Array<adt::SharedPtr<Parameter>> items;

    size_t count() const { return items.count(); }
    void clear() { items.clear(); }
    // Null when there is none.
    Parameter* findParam(int id) const;
};

// A retrieval's parameter and the copy of it kept when a filter last changed it.
struct RetrievalParameter {
    adt::SharedPtr<Parameter> parameter;
    adt::SharedPtr<Parameter> applied;
};

class RetrievalParameterList {
public:
    adt::Array<RetrievalParameter> items;

    Parameter* findParam(int id) const;
    RetrievalParameter* findItem(int id);
};

class Retrieval : public adt::RcObject {
public:
    RetrievalParameterList parameters;
};

class Datasource;

// Told about the changes of a datasource.
class DatasourceListener {
public:
    virtual void datasourceChanged(Datasource& source);
    virtual void fieldChanged(Datasource& source, int id);

protected:
    ~DatasourceListener() = default;
};

class Datasource : public adt::RcObject {
public:
    void addListener(DatasourceListener* listener);
    void removeListener(DatasourceListener* listener);

    bool destroying = false;
    bool detached = false;
    // Notifications are held back while above 0.
    int32_t notificationsHeld = 0;
    int32_t changeCount = 0;

protected:
    void notifyChanged();
    void notifyField(int id);

private:
    adt::Array<DatasourceListener*> _listeners;
};

class RootDatasource : public Datasource {
public:
    // Counts the change and tells the listeners that the parameter field
    // with that id changed.
    void notifyFieldChanged(int id);

    ParametersList parameters;
};

class RetrievalDatasource : public Datasource {
public:
    // The rows are taken up again with the parent's new parameters.
    void notifyParentChanged();
};

class GenericTableDatasource : public RetrievalDatasource {
public:
    bool getRetrieval(adt::SharedPtr<Retrieval>& out) const;

    adt::SharedPtr<Retrieval> retrieval;
};

class TableDatasource : public GenericTableDatasource {};

class Datamodel : public adt::RcObject {
public:
    adt::SharedPtr<RootDatasource> rootDatasource() const { return root; }

    adt::SharedPtr<RootDatasource> root;

    // Whether the model may be read, whether the top-level model is loading
    // or saving, and the changes that wait for the commit: a closing form
    // waits for them. Set by the model's owner.
    bool isReadable() const { return readable; }
    bool isBusy() const { return busy; }
    int32_t pendingModifications() const { return pending; }
    bool readable = true;
    bool busy = false;
    int32_t pending = 0;
};

} // namespace dm
