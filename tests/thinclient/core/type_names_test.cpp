#include "thinclient/core/type_names.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "core_test_util.h"

namespace core_type_names_test {
struct Outer {
    struct Inner {};
};
template <typename T>
struct Box {};
} // namespace core_type_names_test

namespace {

using core_test::str;
using namespace core_type_names_test;

struct LocalToThisUnit {};

TEST(TypeNames, GivesDemangledQualifiedNames)
{
    EXPECT_EQ("adt::StringBuffer", str(core::getTypeName(typeid(adt::StringBuffer))));
    EXPECT_EQ("int", str(core::getTypeName(typeid(int))));
    EXPECT_EQ("core_type_names_test::Outer::Inner", str(core::getTypeName(typeid(Outer::Inner))));
    EXPECT_EQ("core_type_names_test::Box<int>", str(core::getTypeName(typeid(Box<int>))));
    EXPECT_EQ("char const*", str(core::getTypeName(typeid(const char*))));
    EXPECT_EQ("(anonymous namespace)::LocalToThisUnit", str(core::getTypeName(typeid(LocalToThisUnit))));
}

TEST(TypeNames, SecondLookupReturnsTheCachedText)
{
    const adt::LongString first = core::getTypeName(typeid(Box<double>));
    const adt::LongString second = core::getTypeName(typeid(Box<double>));
    // The same shared block: the name was demangled once and kept.
    EXPECT_EQ(first.c_str(), second.c_str());
    EXPECT_EQ("core_type_names_test::Box<double>", str(second));
}

TEST(TypeNames, DistinctTypesKeepDistinctNames)
{
    EXPECT_EQ("core_type_names_test::Box<char>", str(core::getTypeName(typeid(Box<char>))));
    EXPECT_EQ("core_type_names_test::Box<short>", str(core::getTypeName(typeid(Box<short>))));
    EXPECT_EQ("core_type_names_test::Box<char>", str(core::getTypeName(typeid(Box<char>))));
}

TEST(TypeNames, ManyThreadsShareTheCache)
{
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 200; ++i) {
                if (str(core::getTypeName(typeid(Box<long>))) != "core_type_names_test::Box<long>")
                    ++failures[size_t(t)];
                if (str(core::getTypeName(typeid(Box<Box<unsigned>>))) != "core_type_names_test::Box<core_type_names_test::Box<unsigned int> >")
                    ++failures[size_t(t)];
                if (str(core::getTypeName(typeid(adt::LongString))) != "adt::LongString")
                    ++failures[size_t(t)];
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    for (int f : failures)
        EXPECT_EQ(0, f);
}

} // namespace
