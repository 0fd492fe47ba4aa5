#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "adt/adt_exception.h"
#include "adt/adt_rc.h"
#include "js_test_support.h"
#include "thinclient/core/number_format.h"
#include "support/assert_text.h"
#include "support/log_capture.h"
#include "thinclient/js/dukcpp.h"
#include "thinclient/js/script_utils.h"

namespace {

using vuro_test::JsTest;

// A native class with every hook of the binding, counting what reaches it.
class Probe : public ScriptableObject {
public:
    ~Probe() override
    {
        if (deleted)
            ++*deleted;
    }

    void initScriptClass(duk_context* ctx) override
    {
        dukDefineMethod<Probe, &Probe::getValue>(ctx, "getValue", 0);
        dukDefineMethod<Probe>(ctx, "clear", 0, [](Probe* self, duk_context*) -> duk_ret_t {
            self->value = 0;
            return 0;
        });
        dukDefineProperty<Probe>(
            ctx, "value",
            [](Probe* self, duk_context* c) -> duk_ret_t {
                duk_push_int(c, self->value);
                return 1;
            },
            [](Probe* self, duk_context* c) -> duk_ret_t {
                ++self->setterCalls;
                self->value = dukArgInt(c, 0);
                return 0;
            });
    }

    duk_ret_t getValue(duk_context* ctx)
    {
        duk_push_int(ctx, value);
        return 1;
    }

    uint32_t getScriptCaps() override { return caps; }

    int getScriptItem(duk_context* ctx, int index) override
    {
        itemReads.push_back(index);
        if (index != 3)
            return 0;
        duk_push_int(ctx, 33);
        return 1;
    }

    int setScriptItem(duk_context* ctx, int index) override
    {
        itemWrites.push_back(index);
        itemWritten = duk_get_number(ctx, 0);
        return 1;
    }

    bool resolveScriptProperty(duk_context* ctx, const char* name) override
    {
        ++resolveCalls;
        if (strcmp(name, "dyn") != 0)
            return false;
        duk_push_string(ctx, "dyn");
        duk_push_int(ctx, 77);
        duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_VALUE);
        return true;
    }

    void unlinkScriptObject() override
    {
        ++unlinks;
        if (scriptOwned)
            delete this;
    }

    int value = 5;
    uint32_t caps = 0;
    int setterCalls = 0;
    std::vector<int> itemReads;
    std::vector<int> itemWrites;
    double itemWritten = 0;
    int resolveCalls = 0;
    int unlinks = 0;
    bool scriptOwned = false;
    int* deleted = nullptr;
};

using ProxyTest = JsTest;

TEST_F(ProxyTest, OneProxyPerNativeUntilCollected)
{
    Probe p;
    dukDefineNativeObject(ctx, &p, "a");
    dukDefineNativeObject(ctx, &p, "b");
    EXPECT_EQ(run("a === b"), "Да");
    EXPECT_EQ(run("a.getValue()"), "5");

    EXPECT_EQ(run("a = null; b = null; 0"), "0");
    // Proxies wait for the collector, whose finalizer unlinks them.
    EXPECT_EQ(p.unlinks, 0);
    EXPECT_NE(p._jsobject, nullptr);
    collect();
    EXPECT_EQ(p.unlinks, 1);
    EXPECT_EQ(p._jsobject, nullptr);
    EXPECT_EQ(p._jsheap, nullptr);

    dukDefineNativeObject(ctx, &p, "c");
    EXPECT_EQ(run("c.getValue() + ' ' + (c === b)"), "5 false");
}

TEST_F(ProxyTest, DestroyedNativeLeavesAZombie)
{
    auto* p = new Probe;
    dukDefineNativeObject(ctx, p, "a");
    EXPECT_EQ(run("a.x = 1; a.x"), "1");
    delete p;

    vuro_test::LogCapture log;
    EXPECT_EQ(run("function f() { return a.getValue(); } typeof f()"), "undefined");
    EXPECT_TRUE(log.contains(adt::LogWarning, "JS zombi object\r\nstacktrace:\r\n")) << log.text();
    EXPECT_TRUE(log.contains(adt::LogWarning, "\n  at f eval:1\n")) << log.text();
    EXPECT_EQ(run("typeof a.value"), "undefined");
    EXPECT_EQ(run("a.x"), "1");
    duk_get_global_string(ctx, "a");
    EXPECT_EQ(dukArgNativeObject(ctx, -1), nullptr);
    EXPECT_EQ(dukArgType(ctx, -1), SV_OBJECT);
    duk_pop(ctx);
}

TEST_F(ProxyTest, ScriptOwnedNativeIsDeletedOnceByItsProxy)
{
    int deleted = 0;
    auto* p = new Probe;
    p->scriptOwned = true;
    p->deleted = &deleted;
    dukDefineNativeObject(ctx, p, "a");
    EXPECT_EQ(run("var keep = a; a = null; 0"), "0");
    collect();
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(run("keep = null; 0"), "0");
    collect();
    collect();
    EXPECT_EQ(deleted, 1);
}

TEST_F(ProxyTest, NumberKeysReachTheItemHooks)
{
    Probe p;
    p.caps = DUK_NATIVE_CAP_ITEMS;
    dukDefineNativeObject(ctx, &p, "a");
    EXPECT_EQ(run("a[3]"), "33");
    EXPECT_EQ(p.itemReads, std::vector<int>({3}));

    p.itemReads.clear();
    run("a[-1]; a[1.5]; a[4294967296]; a['3']");
    EXPECT_EQ(p.itemReads, std::vector<int>({-1, -1, -1}));

    EXPECT_EQ(run("a[2] = 7.5; a.hasOwnProperty('2')"), "Нет");
    EXPECT_EQ(p.itemWrites, std::vector<int>({2}));
    EXPECT_EQ(p.itemWritten, 7.5);

    // Without the caps bit numbers are ordinary keys.
    Probe plain;
    dukDefineNativeObject(ctx, &plain, "b");
    EXPECT_EQ(run("b[3] = 1; b[3]"), "1");
    EXPECT_TRUE(plain.itemReads.empty());
}

TEST_F(ProxyTest, MissingNamesGoToTheResolverOnce)
{
    Probe p;
    p.caps = DUK_NATIVE_CAP_RESOLVE;
    dukDefineNativeObject(ctx, &p, "a");
    EXPECT_EQ(run("a.dyn"), "77");
    EXPECT_EQ(p.resolveCalls, 1);
    EXPECT_EQ(run("a.dyn"), "77");
    EXPECT_EQ(p.resolveCalls, 1);

    EXPECT_EQ(run("typeof a.nope"), "undefined");
    EXPECT_EQ(run("typeof a.nope"), "undefined");
    EXPECT_EQ(p.resolveCalls, 3);
    // Inherited names never ask.
    EXPECT_EQ(run("a.getValue()"), "5");
    EXPECT_EQ(p.resolveCalls, 3);
}

TEST_F(ProxyTest, ClassesShareOnePrototypePerName)
{
    Probe p, q;
    dukDefineNativeObject(ctx, &p, "a");
    dukDefineNativeObject(ctx, &q, "b");
    EXPECT_EQ(run("Object.getPrototypeOf(a) === Object.getPrototypeOf(b) && a !== b"), "Да");
    // The prototype is kept under a key scripts can't see.
    EXPECT_EQ(run("Object.getOwnPropertyNames(this).filter(function(k) { return k.indexOf('Proto') >= 0; }).length"),
              "0");
}

TEST_F(ProxyTest, CallsWithoutThisFindTheGlobalNative)
{
    Probe g;
    g.value = 9;
    dukAttachGlobalNativeObject(ctx, &g);
    EXPECT_EQ(run("getValue()"), "9");
    EXPECT_EQ(run("function f() { return getValue(); } f()"), "9");
    EXPECT_EQ(run("value = 4; GetValue()"), "4");
}

TEST_F(ProxyTest, ProxyFromAnotherHeapIsRefused)
{
    Probe p;
    dukDefineNativeObject(ctx, &p, "a");
    duk_context* other = dukCreateHeap();
    std::string text;
    try {
        dukPushNativeObject(other, &p);
    } catch (const adt::Exception& e) {
        text = e.what();
    }
    duk_destroy_heap(other);
    EXPECT_EQ(text.rfind("ASSERT: heap == obj->_jsheap", 0), 0u) << text;
}

// ---- Registration ----

using RegistrationTest = JsTest;

duk_ret_t pushOne(duk_context* ctx)
{
    duk_push_int(ctx, 1);
    return 1;
}

TEST_F(RegistrationTest, AliasesCapitaliseOnlyALowerCaseLatinStart)
{
    std::string longName(70, 'n');
    std::string alias = "N" + longName.substr(1, 63);
    duk_push_global_object(ctx);
    dukDefineFunctions(ctx, -1, {{"saveToFile", pushOne, 0}, {"_x", pushOne, 0}, {"X", pushOne, 0},
                                 {longName.c_str(), pushOne, -1}});
    duk_pop(ctx);
    EXPECT_EQ(run("typeof saveToFile + typeof SaveToFile + typeof savetofile"), "functionfunctionundefined");
    EXPECT_EQ(run("typeof _X + typeof x"), "undefinedundefined");
    EXPECT_EQ(run(("typeof " + alias + " + typeof N" + longName.substr(1)).c_str()), "functionundefined");
    EXPECT_EQ(run(("saveToFile.length + ' ' + " + longName + ".length").c_str()), "0 0");
    // Methods are neither writable nor enumerable.
    EXPECT_EQ(run("saveToFile = 5; typeof saveToFile"), "function");
    EXPECT_EQ(run("Object.keys(this).indexOf('saveToFile')"), "-1");
}

TEST_F(RegistrationTest, BoundMethodAliasIsItsOwnFunction)
{
    Probe p;
    dukDefineNativeObject(ctx, &p, "a");
    EXPECT_EQ(run("a.Clear !== a.clear && typeof a.Clear"), "function");
    EXPECT_EQ(run("a.Clear(); a.value"), "0");
}

TEST_F(RegistrationTest, UndefinedAssignmentSkipsOnlyBoundSetters)
{
    Probe p;
    dukDefineNativeObject(ctx, &p, "a");
    run("a.value = undefined");
    EXPECT_EQ(p.setterCalls, 0);
    run("a.Value = 3");
    EXPECT_EQ(p.setterCalls, 1);
    EXPECT_EQ(p.value, 3);

    static int plainSetterCalls = 0;
    plainSetterCalls = 0;
    duk_push_global_object(ctx);
    dukDefinePropertyInternal(ctx, "plain", pushOne, [](duk_context*) -> duk_ret_t {
        ++plainSetterCalls;
        return 0;
    });
    duk_pop(ctx);
    run("plain = undefined");
    EXPECT_EQ(plainSetterCalls, 1);
}

TEST_F(RegistrationTest, DefiningAnAccessorTwiceFails)
{
    duk_push_object(ctx);
    dukDefinePropertyInternal(ctx, "twice", pushOne, nullptr);
    std::string text;
    try {
        dukDefinePropertyInternal(ctx, "twice", pushOne, nullptr);
    } catch (const adt::DetailedException& e) {
        text = e.Text();
    }
    duk_pop(ctx);
    EXPECT_EQ(text.rfind("define property 'twice'\nTypeError: ", 0), 0u) << text;
}

TEST_F(RegistrationTest, ConstantsAndNameChecks)
{
    duk_push_global_object(ctx);
    dukDefineConstIntPropertyIC(ctx, "limit", 12);
    EXPECT_EQ(vuro_test::assertText([&] { dukDefineConstIntProperty(ctx, "", 1); }), "ASSERT: name && *name != '\\0'");
    duk_set_top(ctx, 0);
    EXPECT_EQ(run("limit = 5; limit + Limit"), "24");
}

int lazyMade = 0;
void makeLazy(duk_context* ctx)
{
    ++lazyMade;
    duk_push_object(ctx);
}
LazyPropertyDescriptor lazyDesc{"lazyThing", makeLazy};

TEST_F(RegistrationTest, LazyGlobalIsMadeOnFirstRead)
{
    lazyMade = 0;
    dukDefineGlobalLazyProperty(ctx, &lazyDesc);
    EXPECT_EQ(run("lazyThing = 5; typeof lazyThing"), "object");
    EXPECT_EQ(lazyMade, 1);
    EXPECT_EQ(run("lazyThing.k = 1; lazyThing.k"), "1");
    EXPECT_EQ(lazyMade, 1);
}

TEST_F(RegistrationTest, ScriptEventsCallANameOrRunABody)
{
    EXPECT_EQ(run("var n = 0; function onClick() { n += 1; } 0"), "0");
    duk_push_global_object(ctx);
    dukDefineScriptEvent(ctx, "ev1", "onClick");
    dukDefineScriptEvent(ctx, "ev2", "n += 10;");
    dukDefineScriptEvent(ctx, "ev3", "onClick()");
    dukDefineScriptMethod(ctx, "add", "x, y", "return x + y;");
    duk_pop(ctx);
    EXPECT_EQ(run("ev1(); ev2(); ev3(); n"), "12");
    EXPECT_EQ(run("add(2, 3)"), "5");
    EXPECT_TRUE(isFunctionName("onClick"));
    EXPECT_FALSE(isFunctionName("f();"));
    EXPECT_FALSE(isFunctionName(nullptr));
}

TEST(DelphiIdentTest, CaseOfLatinLettersUpTo32Positions)
{
    struct Row {
        const char* a;
        const char* b;
        bool equal;
    } rows[] = {
        {"Caption", "CAPTION", true},
        {"Caption", "Captio", false},
        {"a_1", "A_1", true},
        {"Поле", "ПОЛЕ", false},
        {"abcdefghijklmnopqrstuvwxyzabcdefghijklmn", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN", false},
        {"abcdefghijklmnopqrstuvwxyzabcdef", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF", true},
        {nullptr, "a", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(duk_delphiident_equals(r.a, r.b), r.equal) << (r.a ? r.a : "null") << " / " << r.b;
}

// ---- Arguments and values ----

using ArgsTest = JsTest;

TEST_F(ArgsTest, ReadersAnswerForEveryKind)
{
    struct Row {
        const char* expr;
        int type;
        const char* text;
        bool boolean;
        int integer;
        double number; // with the default 7; NaN written as the text "nan" below
    } rows[] = {
        {"undefined", SV_UNDEFINED, "", false, 0, 7},
        {"null", SV_NULL, "", false, 0, 7},
        {"true", SV_BOOL, "Да", true, 1, 1},
        {"false", SV_BOOL, "Нет", false, 0, 0},
        {"0.1", SV_NUMBER, "0.1", true, 0, 0.1},
        {"3.9", SV_NUMBER, "3.9", true, 3, 3.9},
        {"-3.9", SV_NUMBER, "-3.9", true, -3, -3.9},
        {"NaN", SV_NUMBER, "NaN", true, INT32_MIN, NAN},
        {"4294967296", SV_NUMBER, "4294967296", true, INT32_MIN, 4294967296.0},
        {"'true'", SV_STRING, "true", false, INT32_MIN, NAN},
        {"'abc'", SV_STRING, "abc", false, INT32_MIN, NAN},
        {"' 12 '", SV_STRING, " 12 ", false, 12, 12},
        {"''", SV_STRING, "", false, 0, 0},
        {"({})", SV_OBJECT, "[object Object]", true, 0, 7},
        {"({valueOf: function() { return NaN; }})", SV_OBJECT, "[object Object]", true, 0, 7},
        {"({valueOf: function() { return 8.5; }})", SV_OBJECT, "[object Object]", true, 8, 8.5},
        {"[1,2]", SV_OBJECT, "1,2", true, 0, 7},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(eval((std::string("(") + r.expr + ")").c_str())) << r.expr;
        EXPECT_EQ(dukArgType(ctx, -1), r.type) << r.expr;
        EXPECT_EQ(std::string(dukArgString(ctx, -1).c_str()), r.text) << r.expr;
        EXPECT_EQ(dukArgBool(ctx, -1), r.boolean) << r.expr;
        EXPECT_EQ(dukArgInt(ctx, -1), r.integer) << r.expr;
        double d = dukArgDouble(ctx, -1, 7);
        if (std::isnan(r.number))
            EXPECT_TRUE(std::isnan(d)) << r.expr;
        else
            EXPECT_EQ(d, r.number) << r.expr;
        duk_pop(ctx);
    }
    EXPECT_EQ(dukArgType(ctx, 5), SV_NONE);
    EXPECT_EQ(dukArgDouble(ctx, 5), 0);
}

// Runs the block with the process in a fixed time zone, restored afterwards.
class TimeZone {
public:
    explicit TimeZone(const char* tz)
    {
        const char* old = getenv("TZ");
        _had = old != nullptr;
        if (old)
            _old = old;
        setenv("TZ", tz, 1);
        tzset();
        dukResetDateOffsetForTests();
    }
    ~TimeZone()
    {
        if (_had)
            setenv("TZ", _old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        dukResetDateOffsetForTests();
    }

private:
    bool _had = false;
    std::string _old;
};

TEST_F(ArgsTest, DatesConvertWithTheLocalOffset)
{
    TimeZone tz("UTC-3"); // three hours east of UTC
    ASSERT_TRUE(eval("new Date(0)"));
    EXPECT_EQ(dukArgType(ctx, -1), SV_DATE);
    EXPECT_DOUBLE_EQ(dukArgDouble(ctx, -1), 25569.125);
    EXPECT_DOUBLE_EQ(dukArgDate(ctx, -1), 25569.125);
    EXPECT_EQ(dukArgInt(ctx, -1), 25569);
    duk_pop(ctx);

    dukPushDate(ctx, 25569.125);
    EXPECT_EQ(duk_get_timeval_utc(ctx, -1), 0.0);
    duk_put_global_string(ctx, "d");
    EXPECT_EQ(run("d.getTime()"), "0");

    // A non-Date object reads as 1970-01-01 00:00 UTC in local days.
    ASSERT_TRUE(eval("({})"));
    EXPECT_DOUBLE_EQ(dukArgDate(ctx, -1), 25569.125);
    duk_pop(ctx);
    duk_push_string(ctx, "x");
    EXPECT_EQ(dukArgDate(ctx, -1), 0);
    duk_pop(ctx);
}

TEST_F(ArgsTest, ScriptVarRoundTripsThroughTheStack)
{
    Probe p;
    ScriptVar vars[] = {ScriptVar(true), ScriptVar(2.5), ScriptVar("текст"), ScriptVar(&p), ScriptVar::fromDate(45000.5)};
    for (const ScriptVar& v : vars) {
        dukPushScriptVar(ctx, v);
        ScriptVar back;
        dukArgGet(ctx, back, -1);
        EXPECT_TRUE(back.equal(v)) << v.type;
        duk_pop(ctx);
    }
    dukPushScriptVars(ctx, {ScriptVar(), ScriptVar(static_cast<ScriptableObject*>(nullptr))});
    EXPECT_EQ(dukArgType(ctx, -2), SV_UNDEFINED);
    EXPECT_EQ(dukArgType(ctx, -1), SV_NULL);
    duk_pop_2(ctx);
}

TEST(ScriptVarTest, KindsAndConversions)
{
    adt::MemoryBuffer empty, bytes;
    bytes.Assign("ab", 2);
    EXPECT_EQ(ScriptVar(empty).type, SV_NULL);
    EXPECT_EQ(ScriptVar(static_cast<ScriptableObject*>(nullptr)).type, SV_NULL);
    ScriptVar b1(bytes), b2(bytes);
    EXPECT_FALSE(b1.equal(b2));
    EXPECT_TRUE(ScriptVar().equal(ScriptVar()));
    EXPECT_FALSE(ScriptVar(NAN).equal(ScriptVar(NAN)));
    EXPECT_FALSE(ScriptVar(1).equal(ScriptVar(true)));

    EXPECT_EQ(ScriptVar(3.9).asInt(), 3);
    EXPECT_EQ(ScriptVar(-3.9).asInt(), -3);
    EXPECT_EQ(ScriptVar(1e10).asInt(), INT32_MIN);
    EXPECT_EQ(ScriptVar("5").asInt(), 0);
    EXPECT_TRUE(ScriptVar(NAN).asBool());
    EXPECT_FALSE(ScriptVar("x").asBool());
    EXPECT_STREQ(ScriptVar(true).asString().c_str(), "Да");
    EXPECT_STREQ(ScriptVar(0.1).asString().c_str(), "0.1");
    EXPECT_STREQ(ScriptVar::fromDate(2).asString().c_str(), "");
    EXPECT_EQ(ScriptVar::fromDate(2).asNumber(), 2);

    // Assignment keeps fields the new kind does not use; clear keeps the number.
    ScriptVar v("keep");
    v = 4;
    EXPECT_STREQ(v.text.c_str(), "keep");
    v.clear();
    EXPECT_EQ(v.type, SV_UNDEFINED);
    EXPECT_EQ(v.number, 4);
    v.setNull();
    EXPECT_EQ(v.number, 0);
    EXPECT_STREQ(v.text.c_str(), "");

    adt::MemoryBuffer out;
    out.Assign("zz", 2);
    ScriptVar(1).asBlob(out);
    EXPECT_EQ(out.Size(), 2u);
    b1.asBlob(out);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.Data()), out.Size()), "ab");
}

} // namespace

namespace {

TEST_F(RegistrationTest, FloatFormatFieldsAreScriptProperties)
{
    auto format = adt::makeShared<core::FloatFormat>(601);
    dukDefineNativeObject(ctx, format.get(), "f");
    EXPECT_EQ(run("f.scale = 3; f.keepTailZero = 1; f.ThousandSeparator = 'x'; f.Scale + ' ' + f.KeepTailZero"), "3 true");
    EXPECT_EQ(format->scale, 3);
    EXPECT_TRUE(format->keepTailZero);
    // A string is false by the argument rules.
    EXPECT_FALSE(format->thousandSeparator);
    format->scale = 7;
    EXPECT_EQ(run("f.scale"), "7");
}

} // namespace

namespace {

// Members registered by the typed templates.
class Typed : public ScriptableObject {
public:
    void initScriptClass(duk_context* ctx) override
    {
        dukDefineProperty<Typed, &Typed::getCount, &Typed::setCount>(ctx, "count");
        dukDefineReadonlyProperty<Typed, &Typed::getCount>(ctx, "fixed");
        dukDefineBoolProperty<Typed, &Typed::isOn, &Typed::setOn>(ctx, "on");
        for (int i = 0; i < 2; ++i)
            dukDefinePropertyMCaseSensitive<Typed>(ctx, i ? "Second" : "first", i, getField, setField);
    }
    void getCount(duk_context* ctx) { duk_push_int(ctx, count); }
    void setCount(duk_context* ctx) { count = dukArgInt(ctx, 0); }
    bool isOn() { return on; }
    void setOn(bool v) { on = v; }
    static duk_ret_t getField(Typed* self, duk_context* ctx, int n)
    {
        duk_push_int(ctx, self->fields[n]);
        return 1;
    }
    static duk_ret_t setField(Typed* self, duk_context* ctx, int n)
    {
        self->fields[n] = dukArgInt(ctx, 0);
        return 0;
    }

    int count = 1;
    bool on = false;
    int fields[2] = {10, 20};
};

TEST_F(RegistrationTest, TypedTemplatesBindMembers)
{
    Typed t;
    dukDefineNativeObject(ctx, &t, "t");
    EXPECT_EQ(run("t.count = 4; t.Count + t.fixed"), "8");
    EXPECT_EQ(run("t.fixed = 9; t.Fixed"), "4");
    EXPECT_EQ(run("t.on = 'x'; t.On"), "Нет");
    EXPECT_EQ(run("t.On = 2; t.on"), "Да");
    EXPECT_TRUE(t.on);
    EXPECT_EQ(run("t.first = 11; t.Second = 22; t.first + t.Second + ' ' + typeof t.First + typeof t.second"),
              "33 undefinedundefined");
    EXPECT_EQ(t.fields[0], 11);
    EXPECT_EQ(t.fields[1], 22);
}

} // namespace
