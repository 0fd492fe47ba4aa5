#include <gtest/gtest.h>

#include "adt/adt_log.h"
#include "support/log_capture.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    adt::SetLogWriter(vuro_test::writeLogToStderr);
    return RUN_ALL_TESTS();
}
