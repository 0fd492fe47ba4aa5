// The generate-values reply read by hand-written bytes: values go by the
// field id last named, values before any field or for field 0 are dropped.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "thinclient/datamodel/dm_requests.h"
#include "thinclient/datamodel/table_metadata.h"

namespace {

struct Collected {
    void addNumberConst(int32_t fieldId, double value) { numbers.emplace_back(fieldId, value); }
    void addStringConst(int32_t fieldId, const adt::LongString& text) { texts.emplace_back(fieldId, text.c_str()); }

    std::vector<std::pair<int32_t, double>> numbers;
    std::vector<std::pair<int32_t, std::string>> texts;
};

std::string bytes(std::initializer_list<int> list)
{
    std::string out;
    for (int b : list)
        out.push_back(char(b));
    return out;
}

TEST(GenerateFieldValueReply, ValuesGoToTheFieldLastNamed)
{
    struct Case {
        const char* what;
        std::string reply;
        std::vector<std::pair<int32_t, double>> numbers;
        std::vector<std::pair<int32_t, std::string>> texts;
    };
    // 2 i32 field id; 50 f64 (1.5 = 00 00 00 00 00 00 F8 3F); 52 text.
    const std::string f7 = bytes({2, 4, 7, 0, 0, 0});
    const std::string f0 = bytes({2, 4, 0, 0, 0, 0});
    const std::string num = bytes({50, 8, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F});
    const std::string text = bytes({52, 3, 'A', '-', '1'});
    const std::string text53 = bytes({53, 1, 'z'});
    const std::string unknown = bytes({9, 2, 1, 2});
    const Case cases[] = {
        {"a number", f7 + num, {{7, 1.5}}, {}},
        {"a number before any field", num + f7, {}, {}},
        {"field 0", f0 + num + text, {}, {}},
        {"a text, both tags", f7 + text + text53, {}, {{7, "A-1"}, {7, "z"}}},
        {"unknown tags passed over", f7 + unknown + num, {{7, 1.5}}, {}},
        {"the field changes", f7 + num + bytes({2, 4, 9, 0, 0, 0}) + num, {{7, 1.5}, {9, 1.5}}, {}},
        {"empty", "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dm::GenerateFieldValueRequest request(802, dm::DataActionHint(), nullptr);
        request.resultContent.Append(c.reply.data(), c.reply.size());
        Collected got;
        request.applyTo(got);
        EXPECT_EQ(got.numbers, c.numbers);
        EXPECT_EQ(got.texts, c.texts);
    }
}

TEST(GenerateFieldValueReply, TheGeneratorKindIsTheValueGeneratorElseTheStamp)
{
    dm::FieldDescriptor numbered;
    numbered.id = 1;
    numbered.valueGeneratorType = 1;
    numbered.stampGeneratorType = 3;
    dm::FieldDescriptor stamped;
    stamped.id = 6;
    stamped.stampGeneratorType = 3;
    stamped.generatorParameter = "ГГГГ";
    dm::GenerateFieldValueRequest request(802, dm::DataActionHint(), nullptr);
    request.addGenerator(numbered);
    request.addGenerator(stamped);
    ASSERT_EQ(request.generators().count(), 2u);
    EXPECT_EQ(request.generators()[0].kind, 1);
    EXPECT_EQ(request.generators()[1].kind, 3);
    EXPECT_STREQ(request.generators()[1].text.c_str(), "ГГГГ");
    EXPECT_EQ(request.query.nodeId, 802);
    EXPECT_EQ(request.query.s, -1);
}

} // namespace
