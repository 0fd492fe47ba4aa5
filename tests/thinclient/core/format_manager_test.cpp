#include "thinclient/core/format_manager.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "adt/adt_buffer.h"
#include "format_settings.h"
#include "thinclient/core/date_time_format.h"
#include "thinclient/core/interval_format.h"
#include "thinclient/core/number_format.h"
#include "thinclient/core/simple_formats.h"
#include "thinclient/core/spelled_format.h"

using core::BaseFormat;
using core::FormatManager;
using core_test::flagItem;
using core_test::intItem;
using core_test::settingsOf;

namespace {

struct Expected {
    const std::type_info* type;
    core::FormatID id;
    dm::DataType dataType;
};

// The 49 built-in formats.
std::vector<Expected> builtins()
{
    std::vector<Expected> out = {
        {&typeid(core::DefaultFormat), 0, dm::STRING},
        {&typeid(core::DefaultIntFormat), 0, dm::INTEGER},
        {&typeid(core::DefaultUnicodeFormat), 0, dm::UNICODE},
        {&typeid(core::DefaultKeyFormat), 0, dm::STRING},
        {&typeid(core::VariantFormat), 0, dm::NONE},
        {&typeid(core::FilteredStringFormat), 301, dm::STRING},
        {&typeid(core::FilteredStringFormat), 302, dm::STRING},
    };
    for (int id = 401; id <= 413; ++id)
        out.push_back({&typeid(core::DateTimeFormat), id, dm::DATETIME});
    for (int id = 451; id <= 459; ++id)
        out.push_back({&typeid(core::DateTimeFormat), id, dm::DATETIME});
    for (int id = 501; id <= 510; ++id)
        out.push_back({&typeid(core::IntervalFormat), id, dm::INTERVAL});
    out.insert(out.end(), {
                              {&typeid(core::FloatFormat), 601, dm::FLOAT},
                              {&typeid(core::FloatFormat), 602, dm::FLOAT},
                              {&typeid(core::SpelledFormat), 650, dm::FLOAT},
                              {&typeid(core::SpelledNumberFormat), 651, dm::FLOAT},
                              {&typeid(core::SpelledFormat), 652, dm::FLOAT},
                              {&typeid(core::BoolFormat), 0, dm::BOOLEAN},
                              {&typeid(core::BoolFormat), 701, dm::BOOLEAN},
                              {&typeid(core::MetatreeNodeFormat), 0, dm::METATREENODE},
                              {&typeid(core::MetatreeNodeFormat), 1001, dm::METATREENODE},
                              {&typeid(core::MetatreeNodeFormat), 1002, dm::METATREENODE},
                          });
    return out;
}

const std::type_info& typeOf(const adt::SharedPtr<BaseFormat>& f) { return typeid(*f); }

} // namespace

TEST(FormatManager, HoldsEveryBuiltInFormat)
{
    FormatManager manager;
    const std::vector<Expected> expected = builtins();
    ASSERT_EQ(manager.builtinCount, 49);
    ASSERT_EQ(expected.size(), 49u);
    // Walking the identifiers through getFormat finds each shared format; the
    // defaults of id 0 are reached through their data types.
    for (const Expected& e : expected) {
        const adt::SharedPtr<BaseFormat> f = manager.getFormat(e.id, e.dataType == dm::NONE ? dm::VARIANT : e.dataType);
        if (e.id == 0 && *e.type == typeid(core::DefaultKeyFormat))
            continue;
        EXPECT_EQ(typeOf(f), *e.type) << e.id;
        EXPECT_EQ(f->getID(), e.id);
        EXPECT_EQ(f->getDataType(), e.dataType) << e.id;
    }
    EXPECT_EQ(typeOf(manager.getFormat(0, dm::PRIMARYKEY)), typeid(core::DefaultKeyFormat));
    EXPECT_STREQ(core::formatManager.getFormat(410, dm::NONE)->title().c_str(), "ДД.ММ.ГГГГ ЧЧ:ММ:CC");
}

TEST(FormatManager, FallsBackToTheFormatOfTheDataType)
{
    FormatManager manager;
    struct Case {
        int type;
        const std::type_info& format;
        core::FormatID id;
    };
    const Case cases[] = {
        {1, typeid(core::DefaultIntFormat), 0},      {2, typeid(core::FloatFormat), 601},
        {3, typeid(core::DefaultFormat), 0},         {4, typeid(core::DateTimeFormat), 401},
        {5, typeid(core::IntervalFormat), 501},      {6, typeid(core::DefaultKeyFormat), 0},
        {7, typeid(core::BoolFormat), 0},            {8, typeid(core::DefaultFormat), 0},
        {10, typeid(core::MetatreeNodeFormat), 0},   {11, typeid(core::VariantFormat), 0},
        {12, typeid(core::DefaultFormat), 0},        {13, typeid(core::DefaultUnicodeFormat), 0},
        {255, typeid(core::DefaultKeyFormat), 0},    {0, typeid(core::DefaultFormat), 0},
    };
    for (const Case& c : cases) {
        const dm::DataType type = dm::DataType(c.type);
        for (core::FormatID id : {0, 999, 430}) {
            const adt::SharedPtr<BaseFormat> f = manager.getFormat(id, type);
            EXPECT_EQ(typeOf(f), c.format) << c.type << " " << id;
            EXPECT_EQ(f->getID(), c.id) << c.type << " " << id;
            EXPECT_EQ(f.get(), manager.getFormat(0, type).get()) << "shared " << c.type;
        }
    }
    // The identifier wins over the data type when a built-in has it.
    EXPECT_EQ(manager.getFormat(650, dm::FLOAT)->getID(), 650);
    EXPECT_EQ(manager.getFormat(701, dm::STRING)->getID(), 701);
    EXPECT_EQ(manager.getFormat(999, dm::BOOLEAN).get(), manager.defaultBoolFormat().get());
    EXPECT_EQ(manager.defaultBoolFormat()->getID(), 0);
}

TEST(FormatManager, SettingsMakeAPrivateFormatOfTheOwningClass)
{
    FormatManager manager;
    const adt::MemoryBuffer scale3 = settingsOf({intItem(100, 3)});
    const adt::SharedPtr<BaseFormat> a = manager.getFormat(601, scale3, dm::FLOAT);
    const adt::SharedPtr<BaseFormat> b = manager.getFormat(601, scale3, dm::FLOAT);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(typeOf(a), typeid(core::FloatFormat));
    EXPECT_STREQ(a->toString(2.5).c_str(), "2.5");
    EXPECT_EQ(static_cast<core::FloatFormat&>(*a).scale, 3);
    EXPECT_EQ(manager.getFormat(601, adt::MemoryBuffer(), dm::FLOAT).get(),
              manager.getFormat(601, adt::MemoryBuffer(), dm::FLOAT).get());

    // Any date identifier in the range gets a format of its own, even one
    // that names no built-in layout: it shows nothing.
    const adt::SharedPtr<BaseFormat> odd = manager.getFormat(430, settingsOf({flagItem(52)}), dm::DATETIME);
    EXPECT_EQ(typeOf(odd), typeid(core::DateTimeFormat));
    EXPECT_EQ(odd->getID(), 430);
    EXPECT_STREQ(odd->title().c_str(), "");
    EXPECT_STREQ(odd->getMask().c_str(), "");
    EXPECT_STREQ(odd->toString(45296.5).c_str(), "");
    EXPECT_EQ(manager.getFormat(430, dm::DATETIME)->getID(), 401);

    const adt::MemoryBuffer any = settingsOf({flagItem(200)});
    struct Case {
        core::FormatID id;
        const std::type_info& type;
    };
    const Case owners[] = {
        {301, typeid(core::FilteredStringFormat)}, {302, typeid(core::FilteredStringFormat)},
        {459, typeid(core::DateTimeFormat)},       {510, typeid(core::IntervalFormat)},
        {602, typeid(core::FloatFormat)},          {650, typeid(core::SpelledFormat)},
        {651, typeid(core::SpelledNumberFormat)},  {652, typeid(core::SpelledFormat)},
        {701, typeid(core::BoolFormat)},           {1001, typeid(core::MetatreeNodeFormat)},
        {1002, typeid(core::MetatreeNodeFormat)},
    };
    for (const Case& c : owners) {
        const adt::SharedPtr<BaseFormat> f = manager.getFormat(c.id, any, dm::STRING);
        EXPECT_EQ(typeOf(f), c.type) << c.id;
        EXPECT_EQ(f->getID(), c.id);
        EXPECT_NE(f.get(), manager.getFormat(c.id, dm::STRING).get()) << c.id;
    }
    // An identifier no class owns ignores its settings.
    EXPECT_EQ(manager.getFormat(999, any, dm::FLOAT).get(), manager.getFormat(0, dm::FLOAT).get());
    EXPECT_EQ(manager.getFormat(0, any, dm::BOOLEAN).get(), manager.defaultBoolFormat().get());
}

TEST(FormatManager, FindsIdentifiersByTitle)
{
    FormatManager manager;
    struct Case {
        int type;
        const char* title;
        core::FormatID id;
    };
    const Case cases[] = {
        {0, "дд.мм.гггг", 401},
        {4, "ДД.ММ.ГГГГ", 401},
        {2, "ДД.ММ.ГГГГ", 0},
        {0, "ДД.ММ.ГГГГ ЧЧ:ММ:CC", 410},
        {0, "дд.мм.гггг чч:мм:cc", 410},
        // The last two letters of 410's title are Latin; Cyrillic ones differ.
        {0, "ДД.ММ.ГГГГ ЧЧ:ММ:СС", 0},
        {0, "ДДД:ЧЧ:MM", 509},
        {0, "стандартный", 601},
        {2, "ДЕНЕЖНЫЙ", 602},
        {2, "Денежный (английский) прописью", 652},
        {0, "Число прописью", 0},
        {7, "настраиваемый", 701},
        {0, "фамилия и.о.", 1001},
        {10, "ФИО", 1002},
        {0, "", 0},
        {0, "Нет такого", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(manager.getFormatId(dm::DataType(c.type), adt::LongString(c.title)), c.id) << c.title;
    // Ё counts as Е.
    EXPECT_EQ(manager.getFormatId(dm::NONE, adt::LongString("дЁнежный прописью")), 650);
}

TEST(FormatManager, MakesFreshFormatsForScriptsAndByDigitCount)
{
    FormatManager manager;
    struct Case {
        core::FormatID id;
        int type;
        const std::type_info& format;
        core::FormatID madeId;
    };
    const Case cases[] = {
        {301, 3, typeid(core::FilteredStringFormat), 301},
        {413, 4, typeid(core::DateTimeFormat), 413},
        {451, 4, typeid(core::DateTimeFormat), 451},
        // Not a built-in date layout: the data type decides.
        {430, 4, typeid(core::DateTimeFormat), 401},
        {430, 1, typeid(core::DefaultIntFormat), 0},
        {505, 5, typeid(core::IntervalFormat), 505},
        {602, 2, typeid(core::FloatFormat), 602},
        {650, 2, typeid(core::SpelledFormat), 650},
        {651, 2, typeid(core::SpelledFormat), 651},
        {652, 2, typeid(core::SpelledFormat), 652},
        {701, 7, typeid(core::BoolFormat), 701},
        {1002, 10, typeid(core::MetatreeNodeFormat), 1002},
        {0, 2, typeid(core::FloatFormat), 601},
        {0, 5, typeid(core::IntervalFormat), 501},
        {0, 6, typeid(core::DefaultKeyFormat), 0},
        {0, 255, typeid(core::DefaultKeyFormat), 0},
        {0, 7, typeid(core::BoolFormat), 0},
        {0, 10, typeid(core::MetatreeNodeFormat), 0},
        {0, 11, typeid(core::VariantFormat), 0},
        {0, 13, typeid(core::DefaultUnicodeFormat), 0},
        {0, 12, typeid(core::DefaultFormat), 0},
    };
    for (const Case& c : cases) {
        const adt::SharedPtr<BaseFormat> f = manager.getScriptableFormat(c.id, dm::DataType(c.type));
        EXPECT_EQ(typeOf(f), c.format) << c.id << " " << c.type;
        EXPECT_EQ(f->getID(), c.madeId) << c.id << " " << c.type;
        EXPECT_NE(f.get(), manager.getScriptableFormat(c.id, dm::DataType(c.type)).get());
        EXPECT_NE(f.get(), manager.getFormat(c.id, dm::DataType(c.type)).get());
    }
    EXPECT_STREQ(manager.getScriptableFormat(651, dm::FLOAT)->title().c_str(), "Число прописью");

    const adt::SharedPtr<BaseFormat> money = manager.createNumberFormat(3, true, true);
    EXPECT_EQ(typeOf(money), typeid(core::FloatFormat));
    EXPECT_EQ(money->getID(), 601);
    EXPECT_STREQ(money->toString(1234.5).c_str(), "1 234.500");
    EXPECT_NE(money.get(), manager.createNumberFormat(3, true, true).get());
}
