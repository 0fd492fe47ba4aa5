// An in-memory record for the format tests: a few fields, each remembering
// which setter wrote it last.
#pragma once

#include <map>
#include <string>

#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/record_storage_services.h"

namespace vuro_test {

class FakeRow : public dm::Row {
public:
    struct Field {
        bool isNull = true;
        double number = 0;
        adt::LongString text;
        // "int", "double", "bool", "string", "number", "null" or "" when unwritten.
        std::string lastSet;
        dm::VariantValue variant;
        bool fetching = false;
    };

    std::map<int, Field> fields;

    bool getNull(int field) override { return fields[field].isNull; }
    void setNull(int field) override { set(field, "null").isNull = true; }
    int getInt(int field) override { return int(fields[field].number); }
    void setInt(int field, int value) override { set(field, "int").number = value; }
    double getDouble(int field) override { return fields[field].number; }
    void setDouble(int field, double value) override { set(field, "double").number = value; }
    bool getBool(int field) override { return fields[field].number != 0; }
    void setBool(int field, bool value) override { set(field, "bool").number = value ? 1 : 0; }
    adt::LongString getString(int field) override { return fields[field].text; }
    void setString(int field, const adt::LongString& value) override { set(field, "string").text = value; }
    bool getVariant(int field, dm::VariantValue& value) override
    {
        value.assign(fields[field].variant);
        return fields[field].fetching;
    }
    double getNumber(int field) override { return fields[field].number; }
    void setNumber(int field, double value) override { set(field, "number").number = value; }

    void put(int field, double number)
    {
        fields[field].isNull = false;
        fields[field].number = number;
    }
    void put(int field, const char* text)
    {
        fields[field].isNull = false;
        fields[field].text = text;
    }

private:
    Field& set(int field, const char* how)
    {
        Field& f = fields[field];
        f.isNull = false;
        f.lastSet = how;
        return f;
    }
};

inline adt::SharedPtr<FakeRow> makeRow() { return adt::makeShared<FakeRow>(); }

} // namespace vuro_test
