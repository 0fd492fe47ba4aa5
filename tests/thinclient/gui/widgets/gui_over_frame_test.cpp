// Over-frames and their host: registration, moving between hosts, drawing
// order, disposal and the lifetime of a frame that unregisters itself.
#include "thinclient/gui/widgets/gui_over_frame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string journal;

class Frame : public gui::OverFrame {
public:
    explicit Frame(char name, bool* destroyed = nullptr) : _name(name), _destroyed(destroyed) {}
    ~Frame() override
    {
        if (_destroyed)
            *_destroyed = true;
    }
    void draw() override { journal += _name; }

private:
    char _name;
    bool* _destroyed;
};

class OverFrameTest : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    void TearDown() override
    {
        a->dispose();
        b->dispose();
    }

    adt::SharedPtr<gui::OverFrameHost> a{new gui::OverFrameHost()};
    adt::SharedPtr<gui::OverFrameHost> b{new gui::OverFrameHost()};
};

TEST_F(OverFrameTest, FramesDrawInRegistrationOrderOncePerRegistration)
{
    adt::SharedPtr<gui::OverFrame> x(new Frame('x'));
    adt::SharedPtr<gui::OverFrame> y(new Frame('y'));
    a->registerOverFrame(x);
    a->registerOverFrame(y);
    a->registerOverFrame(x);
    a->draw();
    EXPECT_EQ("xy", journal);
    EXPECT_EQ(a.get(), x->host());
    a->unregisterOverFrame(x);
    a->unregisterOverFrame(x);
    journal.clear();
    a->draw();
    EXPECT_EQ("y", journal);
    y->unregister();
    EXPECT_EQ(nullptr, y->host());
    EXPECT_EQ(0u, a->frameCount());
}

TEST_F(OverFrameTest, RegisteringWithAnotherHostMovesTheFrame)
{
    adt::SharedPtr<gui::OverFrame> x(new Frame('x'));
    adt::SharedPtr<gui::OverFrame> y(new Frame('y'));
    a->registerOverFrame(x);
    b->registerOverFrame(y);
    b->registerOverFrame(x);
    EXPECT_EQ(0u, a->frameCount());
    EXPECT_EQ(b.get(), x->host());
    b->draw();
    EXPECT_EQ("yx", journal);
}

TEST_F(OverFrameTest, ADisposedHostDropsItsFramesAndTakesNoMore)
{
    bool destroyed = false;
    adt::SharedPtr<gui::OverFrame> x(new Frame('x', &destroyed));
    a->registerOverFrame(x);
    a->dispose();
    EXPECT_EQ(nullptr, x->host());
    a->registerOverFrame(x);
    EXPECT_EQ(nullptr, x->host());
    a->draw();
    EXPECT_EQ("", journal);
    // A frame left in an inactive host's care moves to an active one.
    b->registerOverFrame(x);
    EXPECT_EQ(b.get(), x->host());
    x = nullptr;
    EXPECT_FALSE(destroyed);
    b->dispose();
    EXPECT_TRUE(destroyed);
}

TEST_F(OverFrameTest, AFrameHeldOnlyByItsHostOutlivesItsOwnUnregister)
{
    bool destroyed = false;
    gui::OverFrame* raw = new Frame('x', &destroyed);
    a->registerOverFrame(adt::SharedPtr<gui::OverFrame>(raw));
    raw->unregister();
    // The last reference went when unregister returned.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(0u, a->frameCount());
}

TEST_F(OverFrameTest, TheHostsReferencesEndWithItsDestruction)
{
    bool destroyed = false;
    {
        adt::SharedPtr<gui::OverFrameHost> host(new gui::OverFrameHost());
        host->registerOverFrame(adt::SharedPtr<gui::OverFrame>(new Frame('x', &destroyed)));
        host->dispose();
    }
    EXPECT_TRUE(destroyed);
}

} // namespace
