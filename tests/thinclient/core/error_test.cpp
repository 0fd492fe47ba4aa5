#include "thinclient/core/error.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "adt/adt_exception.h"
#include "support/log_capture.h"
#include "thinclient/core/deferred_test_support.h"
#include "thinclient/core/execution_sequence.h"
#include "thinclient/core/script_services.h"

namespace {

using core::Error;
using core_test::Dialog;

std::string str(const adt::LongString& s)
{
    return s.c_str();
}

bool startsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

TEST(Error, SetFromTextsAndScriptErrors)
{
    Error e("text", "detail");
    e.set(adt::LongString("only text"));
    EXPECT_EQ("only text", str(e.text));
    EXPECT_EQ("", str(e.detailing));

    ScriptError se;
    se.text = "script text";
    se.detail = "script detail";
    Error fromRecord(se);
    EXPECT_EQ("script text", str(fromRecord.text));
    EXPECT_EQ("script detail", str(fromRecord.detailing));

    ScriptException sx("message", "detail", 3);
    EXPECT_EQ("detail", str(Error(sx).detailing));
    sx.context = "in handler";
    Error fromException(sx);
    EXPECT_EQ("message", str(fromException.text));
    EXPECT_EQ("in handler\ndetail", str(fromException.detailing));
    ScriptException contextOnly("m", "");
    contextOnly.context = "ctx";
    EXPECT_EQ("ctx", str(Error(contextOnly).detailing));

    Error copy;
    copy.set(fromException);
    EXPECT_EQ("in handler\ndetail", str(copy.detailing));
}

TEST(Error, SetFromExceptions)
{
    Error oom(std::bad_alloc{});
    EXPECT_EQ("Недостаточно памяти для выполнения операции", str(oom.text));
    EXPECT_EQ("", str(oom.detailing));

    Error plain(std::runtime_error("went wrong"));
    EXPECT_EQ("went wrong", str(plain.text));
    EXPECT_EQ("", str(plain.detailing));

    Error own(adt::Exception("boom"));
    EXPECT_EQ("boom", str(own.text));
    EXPECT_TRUE(startsWith(str(own.detailing), "Callstack:\n\tat ")) << str(own.detailing);

    const std::exception& detailedAsStd = adt::DetailedException("t", "extra", "detail");
    Error detailed(detailedAsStd);
    EXPECT_EQ("t", str(detailed.text));
    EXPECT_TRUE(startsWith(str(detailed.detailing), "extra\ndetail\nCallstack:\n\tat ")) << str(detailed.detailing);

    Error noExtra(adt::DetailedException("t", "detail"));
    EXPECT_TRUE(startsWith(str(noExtra.detailing), "detail\nCallstack:")) << str(noExtra.detailing);
    Error neither(adt::DetailedException("t", ""));
    EXPECT_TRUE(startsWith(str(neither.detailing), "Callstack:")) << str(neither.detailing);
}

TEST(Error, AddGathersIntoTheDetailing)
{
    Error own("own", "own detail");
    own.add(Error());
    EXPECT_EQ("own", str(own.text));
    EXPECT_EQ("own detail", str(own.detailing));

    Error empty;
    empty.add(Error("other", "other detail"));
    EXPECT_EQ("other", str(empty.text));
    EXPECT_EQ("other detail", str(empty.detailing));

    own.add(Error("second"));
    EXPECT_EQ("own", str(own.text));
    EXPECT_EQ("own detail\nsecond", str(own.detailing));
    own.add(Error("third", "third detail"));
    EXPECT_EQ("own detail\nsecond\nthird\nthird detail", str(own.detailing));

    Error textOnly("first");
    textOnly.add(Error("", "late detail"));
    EXPECT_EQ("first", str(textOnly.text));
    EXPECT_EQ("late detail", str(textOnly.detailing));
}

TEST(Error, WriteLogOnlyWhenNotEmpty)
{
    vuro_test::LogCapture log;
    Error().writeLog();
    EXPECT_EQ(0u, log.count());
    Error("text").writeLog();
    Error("text", "detail").writeLog();
    ASSERT_EQ(2u, log.count()) << log.text();
    EXPECT_EQ(adt::LogError, log.lines()[0].level);
    EXPECT_EQ("text", log.lines()[0].text);
    EXPECT_EQ("text\ndetail", log.lines()[1].text);
}

TEST(Error, ThrowExceptionIfNeeded)
{
    EXPECT_NO_THROW(Error().throwExceptionIfNeeded());
    try {
        Error("t", "d").throwExceptionIfNeeded();
        FAIL();
    } catch (const adt::DetailedException& e) {
        EXPECT_STREQ("t", e.Text());
        EXPECT_STREQ("d", e.Detailing());
    }
    try {
        Error("t").throwExceptionIfNeeded();
        FAIL();
    } catch (const adt::DetailedException&) {
        FAIL() << "a text alone is a plain exception";
    } catch (const adt::Exception& e) {
        EXPECT_STREQ("t", e.what());
    }
}

TEST(Error, ErrorImplAnswersThroughTheInterface)
{
    adt::SharedPtr<core::IError> e = core::ErrorImpl::create(adt::LongString("t"), adt::LongString("d"));
    EXPECT_STREQ("t", e->getMessage());
    EXPECT_STREQ("t", e->getText());
    EXPECT_EQ(nullptr, e->getExtraText());
    EXPECT_STREQ("d", e->getDetailing());
    EXPECT_STREQ("", core::ErrorImpl::create(adt::LongString("t"))->getDetailing());
    EXPECT_STREQ("Недостаточно памяти для выполнения операции",
                 core::ErrorImpl::create(std::bad_alloc{})->getText());
    adt::SharedPtr<core::IError> detailed = core::ErrorImpl::create(adt::DetailedException("x", "y"));
    EXPECT_STREQ("x", detailed->getText());
    EXPECT_TRUE(startsWith(detailed->getDetailing(), "y\nCallstack:"));
}

TEST(Error, E2detailJoinsExtraTextAndDetailing)
{
    EXPECT_EQ("extra\ndetail", str(core::e2detail(adt::DetailedException("t", "extra", "detail"))));
    EXPECT_EQ("detail", str(core::e2detail(adt::DetailedException("t", "", "detail"))));
    EXPECT_EQ("extra", str(core::e2detail(adt::DetailedException("t", "extra", ""))));
    adt::StringBuffer out;
    out.Append("before:");
    core::e2detail(adt::DetailedException("t", "a", "b"), out);
    EXPECT_STREQ("before:a\nb", out.c_str());
}

class ErrorShowTest : public core_test::DeferredQueuesTest {};

TEST_F(ErrorShowTest, ShowQueuesForALaterFrame)
{
    Error().show();
    Error("t", "d").show();
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(shownByIdle(), (std::vector<Dialog>{{"t", "d"}}));
}

struct Sequence : core::ExecutionSequence {
    void process() override {}
    bool active() const override { return false; }
};

TEST_F(ErrorShowTest, ExecutionSequenceHoldsTheNewestFirst)
{
    Sequence s;
    EXPECT_FALSE(s.isError());
    s.showError();
    EXPECT_NO_THROW(s.throwError());

    s.setError("first", nullptr);
    s.setError("second", "");
    adt::LongString text, detailing;
    s.getError(text, detailing);
    EXPECT_EQ("second\nfirst", str(text));
    EXPECT_EQ("", str(detailing));
    EXPECT_TRUE(s.isError());
    EXPECT_THROW(s.throwError(), adt::Exception);

    s.setError("", "why");
    s.setError(nullptr, "why again");
    s.getError(text, detailing);
    EXPECT_EQ("why again\nwhy", str(detailing));
    try {
        s.throwError();
        FAIL();
    } catch (const adt::DetailedException& e) {
        EXPECT_STREQ("second\nfirst", e.Text());
        EXPECT_STREQ("why again\nwhy", e.Detailing());
    }
    s.showError();
    EXPECT_EQ(shownByIdle(), (std::vector<Dialog>{{"second\nfirst", "why again\nwhy"}}));

    s.clearError();
    EXPECT_FALSE(s.isError());
    Sequence detailOnly;
    detailOnly.setError(nullptr, "d");
    EXPECT_TRUE(detailOnly.isError());
}

} // namespace
