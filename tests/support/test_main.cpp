#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "adt/adt_log.h"
#include "support/library_resets.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

// The program's HOME for its whole run, so that nothing a test does reaches
// the real home folder (caches, key tools' seed files). The XDG variables
// would take precedence over HOME, so they go.
class TemporaryHome {
public:
    TemporaryHome() { apply(); }
    void apply() const
    {
        setenv("HOME", _dir.path().c_str(), 1);
        for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            unsetenv(name);
    }

private:
    vuro_test::TempDir _dir;
};

// Runs after every test, once the test's fixture is gone: each library puts
// its globals back, the environment and the log writer are as at start.
class ResetAfterEachTest : public ::testing::EmptyTestEventListener {
public:
    explicit ResetAfterEachTest(const TemporaryHome& home) : _home(home) {}

    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        try {
            for (vuro_test::LibraryReset reset : vuro_test::libraryResets())
                reset();
        } catch (const std::exception& e) {
            // The next test would start on state this one left: stop here.
            std::cerr << "The reset after " << info.test_suite_name() << "." << info.name()
                      << " failed: " << e.what() << std::endl;
            std::abort();
        }
        _home.apply();
        adt::SetLogWriter(vuro_test::writeLogToStderr);
    }

private:
    const TemporaryHome& _home;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    auto home = std::make_unique<TemporaryHome>();
    adt::SetLogWriter(vuro_test::writeLogToStderr);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAfterEachTest(*home));
    const int result = RUN_ALL_TESTS();
    home.reset();
    return result;
}
