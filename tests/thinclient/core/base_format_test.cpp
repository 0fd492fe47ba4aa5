#include "thinclient/core/base_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "fake_row.h"

using core::BaseFormat;
using vuro_test::FakeRow;

namespace {

adt::SharedPtr<BaseFormat> formatOf(int dataType)
{
    return adt::makeShared<BaseFormat>(0, dm::DataType(dataType));
}

dm::DefaultValue read(int dataType, const char* text)
{
    dm::DefaultValue value;
    formatOf(dataType)->fromString(adt::LongString(text), value);
    return value;
}

class ThrowingFormat : public BaseFormat {
public:
    explicit ThrowingFormat(int what) : BaseFormat(0, dm::DataType(3)), _what(what) {}
    using BaseFormat::fromString;
    void fromString(const adt::LongString&, dm::DefaultValue&) const override
    {
        switch (_what) {
        case 0:
            throw adt::DetailedException("text", "extra", "detailing");
        case 1:
            throw adt::DetailedException("text", "detailing");
        case 2:
            throw adt::Exception("plain");
        case 3:
            throw ScriptException("script", "where");
        default:
            throw std::runtime_error("other");
        }
    }

private:
    int _what;
};

} // namespace

TEST(BaseFormat, BaseBehaviour)
{
    auto f = adt::makeShared<core::DefaultFormat>();
    EXPECT_EQ(f->getID(), 0);
    EXPECT_EQ(f->getDataType(), 3);
    EXPECT_EQ(f->getUiType(), 0);
    EXPECT_EQ(f->alignment(), 1);
    EXPECT_FALSE(f->isReadonly());
    EXPECT_EQ(f->title().Length(), 0);
    EXPECT_EQ(f->getMask().Length(), 0);
    EXPECT_FALSE(f->wasIncomplete());
    EXPECT_EQ(f->wasImageId(), -1);
    EXPECT_EQ(double(f->doUpClick(adt::DateTime(3.25), 1)), 3.25);
    EXPECT_STREQ(f->toString(2.5).c_str(), "2.5");
    EXPECT_STREQ(f->toString(adt::LongString("as is")).c_str(), "as is");
    adt::LongString text("  x ");
    f->formatString(text);
    EXPECT_STREQ(text.c_str(), "  x ");
}

TEST(BaseFormat, ReadsIntegers)
{
    const struct {
        const char* text;
        uint8_t kind;
        int32_t integer;
    } cases[] = {
        {"2147483648", dm::DefaultValue::Invalid, 0},
        {"-2147483648", dm::DefaultValue::Integer, INT32_MIN},
        {"99999999999999999999", dm::DefaultValue::Invalid, 0},
        {"12abc", dm::DefaultValue::Integer, 12},
        {"  +7", dm::DefaultValue::Integer, 7},
        {"abc", dm::DefaultValue::Null, 0},
        {"-", dm::DefaultValue::Null, 0},
        {"", dm::DefaultValue::Null, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const dm::DefaultValue v = read(1, c.text);
        EXPECT_EQ(v.kind, c.kind);
        EXPECT_EQ(v.integer, c.integer);
    }
}

TEST(BaseFormat, ReadsNumbersAndTexts)
{
    for (int type : {2, 4, 5, 6, 10, 255}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(read(type, "1.5e2x").kind, dm::DefaultValue::Number);
        EXPECT_EQ(read(type, "1.5e2x").number, 150);
        EXPECT_EQ(read(type, "0").kind, dm::DefaultValue::Number);
        EXPECT_EQ(read(type, "none").kind, dm::DefaultValue::Null);
        EXPECT_EQ(read(type, "inf").kind, dm::DefaultValue::Invalid);
        EXPECT_EQ(read(type, "nan").kind, dm::DefaultValue::Invalid);
        EXPECT_EQ(read(type, "1e999").kind, dm::DefaultValue::Invalid);
    }
    for (int type : {3, 12, 13}) {
        const dm::DefaultValue v = read(type, " text ");
        EXPECT_EQ(v.kind, dm::DefaultValue::Text);
        EXPECT_STREQ(v.text.c_str(), " text ");
    }
    EXPECT_EQ(read(7, "1").kind, dm::DefaultValue::Invalid);
    EXPECT_EQ(read(7, "").kind, dm::DefaultValue::Null);
}

TEST(BaseFormat, StoresWhatItReadsInARow)
{
    auto row = vuro_test::makeRow();
    formatOf(1)->fromString(adt::LongString("-12"), 0, row);
    EXPECT_EQ(row->fields[0].lastSet, "int");
    EXPECT_EQ(row->fields[0].number, -12);
    formatOf(2)->fromString(adt::LongString("2.5"), 1, row);
    EXPECT_EQ(row->fields[1].lastSet, "double");
    formatOf(3)->fromString(adt::LongString("t"), 2, row);
    EXPECT_EQ(row->fields[2].lastSet, "string");
    formatOf(2)->fromString(adt::LongString("x"), 3, row);
    EXPECT_EQ(row->fields[3].lastSet, "null");
    formatOf(1)->fromString(adt::LongString(""), 4, row);
    EXPECT_EQ(row->fields[4].lastSet, "null");
    formatOf(7)->fromString(adt::LongString("1"), 5, row);
    EXPECT_EQ(row->fields[5].lastSet, "");

    row->put(6, 9.0);
    try {
        formatOf(1)->fromString(adt::LongString("3000000000"), 6, row);
        FAIL() << "no throw";
    } catch (const adt::Exception& e) {
        EXPECT_STREQ(e.what(), core::VALUE_TYPE_MISMATCH);
    }
    EXPECT_EQ(row->fields[6].lastSet, "");
    EXPECT_EQ(row->fields[6].number, 9.0);
}

TEST(BaseFormat, FormatsRowFieldsByDataType)
{
    auto row = vuro_test::makeRow();
    row->put(0, 7.9);
    row->put(1, "text");
    bool isNull = true;
    adt::LongString out("stale");

    const struct {
        int type;
        int field;
        const char* expected;
    } cases[] = {
        {1, 0, "7"}, {2, 0, "7.9"}, {255, 0, "7.9"}, {7, 0, "1"}, {3, 1, "text"}, {13, 1, "text"}, {8, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        formatOf(c.type)->format(c.field, row, isNull, out);
        EXPECT_FALSE(isNull);
        EXPECT_STREQ(out.c_str(), c.expected);
    }
    out = "kept";
    formatOf(11)->format(0, row, isNull, out);
    EXPECT_STREQ(out.c_str(), "kept");

    for (int type : {1, 3, 11}) {
        formatOf(type)->format(5, row, isNull, out);
        EXPECT_TRUE(isNull);
        EXPECT_EQ(out.Length(), 0);
        out = "stale";
        formatOf(type)->format(0, adt::SharedPtr<dm::Row>(), isNull, out);
        EXPECT_TRUE(isNull);
        EXPECT_EQ(out.Length(), 0);
    }
}

TEST(BaseFormat, TryFromStringReportsFailures)
{
    const struct {
        int what;
        const char* text;
        const char* detail;
    } cases[] = {
        {0, "text", "extra\ndetailing"},
        {1, "text", "detailing"},
        {2, "plain", ""},
        {3, "script\nwhere", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ThrowingFormat f(c.what);
        dm::DefaultValue value;
        ScriptError error;
        EXPECT_FALSE(f.tryFromString(adt::LongString("x"), value, error));
        EXPECT_STREQ(error.text.c_str(), c.text);
        EXPECT_STREQ(error.detail.c_str(), c.detail);
    }
    ThrowingFormat other(4);
    dm::DefaultValue value;
    ScriptError error;
    EXPECT_THROW(other.tryFromString(adt::LongString("x"), value, error), std::runtime_error);

    auto f = formatOf(1);
    auto row = vuro_test::makeRow();
    EXPECT_TRUE(f->tryFromString(adt::LongString("5"), 0, row, error));
    EXPECT_EQ(row->fields[0].number, 5);
    EXPECT_FALSE(f->tryFromString(adt::LongString("5000000000"), 0, row, error));
    EXPECT_STREQ(error.text.c_str(), core::VALUE_TYPE_MISMATCH);
}

TEST(BaseFormat, AScriptObjectKeepsTheFormatAlive)
{
    struct Watched : core::DefaultFormat {
        explicit Watched(bool& gone) : gone(gone) {}
        ~Watched() override { gone = true; }
        bool& gone;
    };
    bool gone = false;
    adt::SharedPtr<Watched> held = adt::makeShared<Watched>(gone);
    Watched* raw = held.get();
    raw->initScriptObject(nullptr);
    held = adt::SharedPtr<Watched>();
    EXPECT_FALSE(gone);
    raw->unlinkScriptObject();
    EXPECT_TRUE(gone);
}

TEST(ScriptableObject, DisposingDetachesABoundObjectOnce)
{
    static int detached = 0;
    detached = 0;
    static const core::ScriptServices counting{.detach = [](ScriptableObject*) { ++detached; }};
    const core::ScriptServices* previous = core::installScriptServices(&counting);
    auto f = adt::makeShared<core::DefaultFormat>();
    f->dispose();
    EXPECT_EQ(detached, 0);
    int object = 0;
    f->bindScriptObject(&object);
    f->dispose();
    f->dispose();
    EXPECT_EQ(detached, 1);
    EXPECT_EQ(f->scriptObject(), nullptr);
    core::installScriptServices(previous);
}
