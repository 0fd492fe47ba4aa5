// The script object "GlobalConsts": the user constants by name, index and
// caption, and the six built-in constants after them.
#include <gtest/gtest.h>

#include "js_test_support.h"
#include "support/assert_text.h"
#include "thinclient/js/duktape/duk_extension.h"
#include "thinclient/datamodel/scriptable_user_constant.h"
#include "thinclient/js/pkg_global_consts.h"

namespace {

adt::SharedPtr<dm::UserConstant> makeConstant(int32_t id, const char* name, const char* caption)
{
    adt::SharedPtr<dm::UserConstant> constant = adt::makeShared<dm::UserConstant>();
    constant->id = id;
    constant->name = name;
    constant->caption = caption;
    return constant;
}

class PkgGlobalConstsTest : public vuro_test::JsTest {
protected:
    void SetUp() override
    {
        JsTest::SetUp();
        previous = core::installDataScriptServices(&dm::dataScriptServices);
        initPkgGlobalConsts(ctx);
    }

    void TearDown() override
    {
        JsTest::TearDown();
        core::installDataScriptServices(previous);
    }

    void addConstant(int32_t id, const char* name, const char* caption)
    {
        dm::globalConstants.append(makeConstant(id, name, caption));
    }

    // The constant behind the script object the expression yields, or null.
    dm::UserConstant* constantOf(const char* expression)
    {
        if (!eval(expression))
            return nullptr;
        void* native = duk_is_object(ctx, -1) ? duk_get_native_from_jsobject(duk_get_heapptr(ctx, -1)) : nullptr;
        duk_pop(ctx);
        auto* item = dynamic_cast<dm::ScriptableUserConstant*>(static_cast<ScriptableObject*>(native));
        return item ? &*item->constant() : nullptr;
    }

    const core::DataScriptServices* previous = nullptr;
};

TEST_F(PkgGlobalConstsTest, NamesIndexesAndCaptions)
{
    addConstant(11, "first", "Первая");
    addConstant(12, "", "Без имени");
    addConstant(13, "third", "Третья");
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"String(GlobalConsts === GlobalConsts)", "true"},
        {"GlobalConsts.count", "9"},
        {"GlobalConsts.Count", "9"},
        {"GlobalConsts.count = 1; GlobalConsts.count", "9"},
        {"String(GlobalConsts[2] === GlobalConsts.third)", "true"},
        {"String(GlobalConsts[0] === GlobalConsts['Первая'])", "true"},
        {"String(GlobalConsts[1] === GlobalConsts['Без имени'])", "true"},
        {"typeof GlobalConsts[3]", "undefined"},
        {"typeof GlobalConsts['']", "undefined"},
        {"typeof GlobalConsts.CurrentDataBaseName", "object"},
        {"typeof GlobalConsts.CurrentDatabaseName", "undefined"},
        {"typeof GlobalConsts.currentserverName", "undefined"},
        {"String(GlobalConsts.currentTime === GlobalConsts.CurrentTime)", "true"},
        {"String(GlobalConsts.currentTime === GlobalConsts.currentUser)", "false"},
        {"GlobalConsts.third = 5; typeof GlobalConsts.third", "object"},
        {"Object.keys(GlobalConsts).filter(function (k) { return isNaN(k); }).length", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.code), c.expected) << c.code;

    const struct {
        const char* expression;
        dm::UserConstant* expected;
    } items[] = {
        {"GlobalConsts[2]", &*dm::globalConstants.item(2)},
        {"GlobalConsts['Первая']", &*dm::globalConstants.item(0)},
        {"GlobalConsts.currentTime", &*dm::UserConstants::_currentTime},
        {"GlobalConsts.CurrentUser", &*dm::UserConstants::_currentUser},
        {"GlobalConsts.currentUserName", &*dm::UserConstants::_currentUserName},
        {"GlobalConsts.currentUserGroups", &*dm::UserConstants::_currentUserRoles},
        {"GlobalConsts.currentDatabaseName", &*dm::UserConstants::_databaseName},
        {"GlobalConsts.currentServerName", &*dm::UserConstants::_serverName},
    };
    for (const auto& item : items)
        EXPECT_EQ(constantOf(item.expression), item.expected) << item.expression;
}

TEST_F(PkgGlobalConstsTest, LaterDefinitionsOfANameWin)
{
    addConstant(1, "same", "Одна");
    addConstant(2, "same", "Другая");
    addConstant(3, "currentTime", "Время");
    EXPECT_EQ(constantOf("GlobalConsts.same"), &*dm::globalConstants.item(1));
    EXPECT_EQ(constantOf("GlobalConsts.currentTime"), &*dm::UserConstants::_currentTime);
    EXPECT_EQ(constantOf("GlobalConsts[2]"), &*dm::globalConstants.item(2));
}

TEST_F(PkgGlobalConstsTest, ItemsAreMadeOnceCaptionsFollowTheList)
{
    addConstant(1, "first", "Первая");
    EXPECT_EQ(run("GlobalConsts.count"), "7");

    // Added after the first read: by caption only.
    addConstant(2, "second", "Вторая");
    EXPECT_EQ(run("typeof GlobalConsts.second + ' ' + GlobalConsts.count"), "undefined 7");
    EXPECT_EQ(run("typeof GlobalConsts['Вторая']"), "undefined");

    // The list rebuilt with the first constant's caption changed: the item
    // finds its constant again by id.
    dm::globalConstants.clear();
    addConstant(1, "first", "Новая");
    EXPECT_EQ(run("String(GlobalConsts['Новая'] === GlobalConsts.first)"), "true");
    EXPECT_EQ(run("typeof GlobalConsts['Первая']"), "undefined");
    EXPECT_EQ(constantOf("GlobalConsts.first"), &*dm::globalConstants.item(0));
}

TEST_F(PkgGlobalConstsTest, OwnedListOutlivesItsScriptObject)
{
    adt::SharedPtr<dm::UserConstants> list = adt::makeShared<dm::UserConstants>();
    list->append(makeConstant(7, "own", "Своя"));
    addConstant(8, "global", "Общая");
    adt::SharedPtr<dm::ScriptableGlobalConstants> consts = adt::makeShared<dm::ScriptableGlobalConstants>(list);
    dukDefineNativeObject(ctx, &*consts, "Owned");
    EXPECT_EQ(run("Owned.count + ' ' + typeof Owned.own + ' ' + typeof Owned.global"), "7 object undefined");
    EXPECT_EQ(run("String(Owned['Своя'] === Owned[0])"), "true");
    run("Owned = null");
    collect();
    // The owner's reference keeps it; its list is still the owner's.
    EXPECT_EQ(consts->items.count(), 7u);
    EXPECT_EQ(consts->constants, &*list);
}

TEST(PkgGlobalConstsNative, AssertionsOnMissingInput)
{
    EXPECT_EQ(vuro_test::assertText([] { initPkgGlobalConsts(nullptr); }), "ASSERT: ctx != nullptr");
    EXPECT_EQ(vuro_test::assertText([] { dm::ScriptableGlobalConstants(adt::SharedPtr<dm::UserConstants>()); }),
              "ASSERT: _ptr");
}

} // namespace

namespace {

// Without the data model's table the constants are counted but have no
// script objects: nothing is made up in their place.
TEST_F(PkgGlobalConstsTest, WithoutTheDataModelNoItemIsMade)
{
    core::installDataScriptServices(nullptr);
    addConstant(1, "first", "Первая");
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"GlobalConsts.count", "7"},
        {"typeof GlobalConsts[0]", "undefined"},
        {"typeof GlobalConsts.first", "undefined"},
        {"typeof GlobalConsts['Первая']", "undefined"},
        {"typeof GlobalConsts.currentTime", "undefined"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.code), c.expected) << c.code;
}

} // namespace
