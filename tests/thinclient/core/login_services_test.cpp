#include "thinclient/core/login_services.h"

#include <gtest/gtest.h>

namespace {

TEST(LoginServices, StartValuesAndReset)
{
    resetLoginServices();
    EXPECT_FALSE(showLoginDialog);
    EXPECT_EQ(userPassword.Length(), 0);
    showLoginDialog = true;
    userPassword = "secret";
    resetLoginServices();
    EXPECT_FALSE(showLoginDialog);
    EXPECT_EQ(userPassword.Length(), 0);
}

} // namespace
