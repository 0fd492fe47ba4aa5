// The script object "Permissions": the access-right bits, built on first
// access and fixed from then on.
#include <gtest/gtest.h>

#include "js_test_support.h"
#include "support/assert_text.h"
#include "thinclient/js/pkg_permissions.h"

namespace {

class PkgPermissionsTest : public vuro_test::JsTest {
protected:
    void SetUp() override
    {
        JsTest::SetUp();
        initPkgPermissions(ctx);
    }
};

TEST_F(PkgPermissionsTest, BitsAsSignedNumbers)
{
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"Permissions.ALL", "-1"},
        {"Permissions.READ", "-2147483648"},
        {"Permissions.WRITE", "1073741824"},
        {"Permissions.DELETE", "536870912"},
        {"Permissions.ADD", "268435456"},
        {"Permissions.EXECUTE", "134217728"},
        {"Permissions.READ_DATA", "67108864"},
        {"Permissions.ADD_DATA", "33554432"},
        {"Permissions.MODIFY_DATA", "16777216"},
        {"Permissions.DELETE_DATA", "8388608"},
        {"(Permissions.READ | Permissions.WRITE) >>> 0", "3221225472"},
        {"Permissions.READ = 5; Permissions.READ", "-2147483648"},
        {"Object.keys(Permissions).length", "0"},
        {"typeof Permissions.read", "undefined"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.code), c.expected) << c.code;
}

TEST_F(PkgPermissionsTest, FirstReadFixesTheObject)
{
    EXPECT_EQ(run("typeof Object.getOwnPropertyDescriptor(this, 'Permissions').get"), "function");
    EXPECT_EQ(run("Object.keys(this).indexOf('Permissions')"), "-1");
    EXPECT_EQ(run("var first = Permissions; var d = Object.getOwnPropertyDescriptor(this, 'Permissions');"
                  "[first === Permissions, d.writable, d.enumerable, d.configurable, typeof d.get].join()"),
              "true,false,false,false,undefined");
    EXPECT_EQ(run("Permissions = 1; Permissions === first"), "Да");
}

TEST(PkgPermissionsNative, NoContextFailsTheAssertion)
{
    EXPECT_EQ(vuro_test::assertText([] { initPkgPermissions(nullptr); }), "ASSERT: ctx != nullptr");
}

} // namespace
