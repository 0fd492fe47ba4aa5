#include "thinclient/core/main_loop_iteration.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Records the hooks it is called through. With `deferInit` it stays
// initialising until finishInit(), as an object that connects first would.
class Recorder : public MainLoopIteration {
public:
    explicit Recorder(bool deferInit = false) : _deferInit(deferInit) {}

    void initialize() override
    {
        calls += "I";
        if (!_deferInit)
            MainLoopIteration::initialize();
    }
    void iterationStep() override { calls += "S"; }
    void finalize() override { calls += "F"; }

    void finishInit() { MainLoopIteration::initialize(); }

    std::string calls;

private:
    bool _deferInit;
};

// One operation per letter: s start, i iterate, x stop, r finish a deferred
// initialisation.
void run(Recorder& object, const std::string& ops)
{
    for (char op : ops) {
        switch (op) {
        case 's': object.start(); break;
        case 'i': object.iterate(); break;
        case 'x': object.stop(); break;
        case 'r': object.finishInit(); break;
        default: FAIL() << "unknown operation " << op;
        }
    }
}

struct LifeCase {
    const char* name;
    bool deferInit;
    const char* ops;
    int32_t state;
    const char* calls;
};

const LifeCase lifeCases[] = {
    {"fresh object", false, "", 0, ""},
    {"start runs it", false, "s", 2, "I"},
    {"second start does nothing", false, "ss", 2, "I"},
    {"iterate steps a running object", false, "sii", 2, "ISS"},
    {"iterate before start does nothing", false, "ii", 0, ""},
    {"iterate while initialising does nothing", true, "si", 1, "I"},
    {"deferred initialisation ends in running", true, "siri", 2, "IS"},
    {"start while initialising does nothing", true, "ss", 1, "I"},
    {"stop a running object", false, "sx", 3, "IF"},
    {"stop a fresh object", false, "x", 3, "F"},
    {"stop while initialising", true, "sx", 3, "IF"},
    {"every stop finalises", false, "sxx", 3, "IFF"},
    {"iterate after stop does nothing", false, "sxi", 3, "IF"},
    {"a stopped object is never started again", false, "xs", 3, "F"},
    {"late initialisation keeps a stopped object stopped", true, "sxri", 3, "IF"},
};

TEST(MainLoopIteration, Lifecycle)
{
    for (const LifeCase& c : lifeCases) {
        SCOPED_TRACE(c.name);
        Recorder object(c.deferInit);
        run(object, c.ops);
        EXPECT_EQ(object.state, c.state);
        EXPECT_EQ(object.calls, c.calls);
    }
}

TEST(MainLoopIteration, BaseObjectRunsThroughItsStates)
{
    MainLoopIteration object;
    EXPECT_EQ(object.state, MainLoopIteration::Created);
    object.iterate();
    object.start();
    EXPECT_EQ(object.state, MainLoopIteration::Running);
    object.iterate();
    object.stop();
    EXPECT_EQ(object.state, MainLoopIteration::Stopped);
}

} // namespace
