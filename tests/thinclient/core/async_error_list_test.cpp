#include "thinclient/core/async_error_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string popped(AsyncErrorList& list)
{
    adt::LongString out("old");
    list.pop(out);
    return std::string(out.c_str(), size_t(out.Length()));
}

// getErrors into a destination of `size` bytes, pre-filled with '#'.
std::string copied(const AsyncErrorList& list, int size)
{
    char dst[16];
    memset(dst, '#', sizeof dst);
    list.getErrors(dst, size);
    return std::string(dst, sizeof dst);
}

TEST(AsyncErrorList, AddEndsEachTextWithCrLf)
{
    AsyncErrorList list;
    list.add("a");
    list.add("b");
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(copied(list, 3), std::string("a\r\0#############", 16));
    EXPECT_EQ(popped(list), "a\r\nb\r\n");
    EXPECT_EQ(popped(list), "");
    EXPECT_EQ(list.count, 2) << "pop keeps the count";
}

TEST(AsyncErrorList, PutAppendsTheTextAlone)
{
    AsyncErrorList list;
    list.put("a");
    list.put("bc");
    list.add("d");
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(popped(list), "abcd\r\n");
}

TEST(AsyncErrorList, NullAndEmptyTextsAreIgnored)
{
    AsyncErrorList list;
    list.put(nullptr);
    list.put("");
    list.add(nullptr);
    list.add("");
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(popped(list), "");
}

TEST(AsyncErrorList, GetErrorsCutsToTheDestination)
{
    AsyncErrorList list;
    list.add("abc");
    struct Case {
        int size;
        std::string expected;
    };
    const Case cases[] = {
        {0, std::string(16, '#')},
        {-5, std::string(16, '#')},
        {1, std::string("\0###############", 16)},
        {2, std::string("a\0##############", 16)},
        {5, std::string("abc\r\0###########", 16)},
        {6, std::string("abc\r\n\0##########", 16)},
        {16, std::string("abc\r\n\0##########", 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(copied(list, c.size), c.expected);
    }
    EXPECT_EQ(popped(list), "abc\r\n") << "getErrors leaves the block";
}

TEST(AsyncErrorList, ClearEmptiesTheBlockOnly)
{
    AsyncErrorList list;
    list.add("a");
    list.setAcceptAllErrors(true);
    list.clear();
    EXPECT_EQ(popped(list), "");
    EXPECT_EQ(list.count, 1);
    EXPECT_TRUE(list.acceptAllErrors());
}

TEST(AsyncErrorList, AcceptAllFlag)
{
    AsyncErrorList list;
    EXPECT_FALSE(list.acceptAllErrors());
    list.setAcceptAllErrors(true);
    EXPECT_TRUE(list.acceptAll);
    list.setAcceptAllErrors(false);
    EXPECT_FALSE(list.acceptAllErrors());
}

TEST(AsyncErrorList, GlobalListResetsForTests)
{
    async_error_list.add("x");
    async_error_list.setAcceptAllErrors(true);
    async_error_list.resetForTests();
    EXPECT_EQ(async_error_list.count, 0);
    EXPECT_FALSE(async_error_list.acceptAllErrors());
    EXPECT_EQ(popped(async_error_list), "");
}

} // namespace
