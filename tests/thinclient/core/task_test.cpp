#include "thinclient/core/task.h"

#include <gtest/gtest.h>

namespace {

TEST(Task, DefaultsKeepWhatTheyAreGiven)
{
    adt::SharedPtr<core::Task> task(new core::Task);
    EXPECT_STREQ(task->caption().c_str(), "");
    EXPECT_EQ(task->progressState().max, 0);

    task->caption("Загрузка");
    task->text("step 1");
    task->instruction("wait");
    task->progressMin(5);
    task->progressMax(50);
    task->progressPos(20);
    task->appendLogLine("not kept");
    task->logEnter(1);
    task->logLeave(1);

    EXPECT_STREQ(task->caption().c_str(), "Загрузка");
    EXPECT_STREQ(task->text().c_str(), "step 1");
    EXPECT_STREQ(task->instruction().c_str(), "wait");
    EXPECT_EQ(task->progressState().min, 5);
    EXPECT_EQ(task->progressState().max, 50);
    EXPECT_EQ(task->progressState().position, 20);
    EXPECT_EQ(task->progressState().icon, 0);
}

} // namespace
