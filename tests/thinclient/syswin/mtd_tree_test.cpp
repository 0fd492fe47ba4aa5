// The go-to popup inside a headless application window: the id read from
// the typed text, its keys and results, clearing at each showing, and its
// layout.
#include "thinclient/syswin/mtd_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "main_window_host.h"
#include "measuring_font_services.h"
#include "thinclient/core/mtd_node.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/net/server_connection.h"
#include "widgets_test_support.h"

namespace syswin_test {
namespace {

struct Results : core::CallbackReceiver {
    static void onClose(core::Signal& s) { static_cast<Results*>(s.receiver)->log.push_back(s.intData); }
    std::vector<int> log;
};

class GotoNodeDlgTest : public widgets_test::WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        fonts = std::make_unique<fltk_test::MeasuringFonts>();
        gui::modal_window(nullptr);
        root = std::make_unique<widgets_test::MainWindow>(0, 0, 800, 600);
        root->end();
        root->show();
    }
    void TearDown() override
    {
        root.reset();
        gui::modal_window(nullptr);
        fonts.reset();
        WidgetsTest::TearDown();
    }
    int key(int keysym)
    {
        Fl::e_keysym = Fl::e_original_keysym = keysym;
        Fl::e_state = 0;
        Fl::e_text = const_cast<char*>("");
        Fl::e_length = 0;
        return Fl::handle(FL_KEYBOARD, root.get());
    }
    void show(gui::GotoNodeDlg& dlg) { dlg.showPopup(&results, &Results::onClose, root.get()); }

    std::unique_ptr<widgets_test::MainWindow> root;
    std::unique_ptr<fltk_test::MeasuringFonts> fonts;
    Results results;
};

TEST_F(GotoNodeDlgTest, IdIsTheFirstRunOfDigits)
{
    struct Row {
        const char* text;
        bool found;
        double id;
    } rows[] = {
        {"", false, 0},      {"узел", false, 0},   {"12a34", true, 12},
        {"id: 507 ", true, 507}, {"0", true, 0}, {"x9y", true, 9},
    };
    gui::GotoNodeDlg dlg;
    for (const Row& r : rows) {
        dlg.input.value(r.text);
        double id = -1;
        EXPECT_EQ(dlg.getNodeId(id), r.found) << r.text;
        if (r.found) {
            EXPECT_EQ(id, r.id) << r.text;
        }
    }
}

TEST_F(GotoNodeDlgTest, EnterGoesEscapeCancelsAndEachShowingStartsEmpty)
{
    gui::GotoNodeDlg dlg;
    EXPECT_STREQ(dlg.title().c_str(), "Переход к узлу");
    EXPECT_STREQ(dlg.label.label(), "Введите ID узла:");
    EXPECT_STREQ(dlg.button.label(), "Перейти");

    show(dlg);
    EXPECT_EQ(gui::modal_window(), &dlg);
    EXPECT_EQ(Fl::focus(), &dlg.input);
    dlg.input.value("42");
    key(FL_Enter);
    EXPECT_FALSE(dlg.visible());
    EXPECT_EQ(results.log, std::vector<int>{1});
    double id = 0;
    EXPECT_TRUE(dlg.getNodeId(id)) << "the owner reads the text after closing";
    EXPECT_EQ(id, 42);

    show(dlg);
    EXPECT_STREQ(dlg.input.value(), "") << "cleared at every showing";
    EXPECT_EQ(Fl::focus(), &dlg.input);
    dlg.input.value("7");
    key(FL_Escape);
    EXPECT_FALSE(dlg.visible());

    show(dlg);
    dlg.button.do_callback();
    EXPECT_FALSE(dlg.visible());
    EXPECT_EQ(results.log, (std::vector<int>{1, 2, 1}));
}

TEST_F(GotoNodeDlgTest, InputIsTwiceItsNaturalWidthWithTheButtonUnderItsRightEdge)
{
    gui::GotoNodeDlg dlg;
    const int natural = dlg.input.w();
    EXPECT_EQ(dlg.inset_x, (dlg.input.h() + 1) / 2);
    EXPECT_EQ(dlg.inset_y, dlg.inset_x);
    const int labelH = dlg.label.h();
    EXPECT_EQ(dlg.w(), dlg.label.w() + 2 * natural + dlg.client_dw()) << "sized when made";
    EXPECT_EQ(dlg.h(), 2 * labelH + dlg.button.h() + dlg.client_dh());

    // Wherever the window is placed, its children follow.
    for (int left : {100, 340}) {
        dlg.position(left, 50);
        dlg.relayout();
        dlg.layout();
        const int cx = dlg.x() + dlg.client_dx();
        const int cy = dlg.y() + dlg.client_dy();
        EXPECT_EQ(dlg.label.x(), cx);
        EXPECT_EQ(dlg.label.y(), cy + 2);
        EXPECT_EQ(dlg.input.x(), cx + dlg.label.w() + 2);
        EXPECT_EQ(dlg.input.w(), 2 * natural);
        EXPECT_EQ(dlg.input.y(), cy + (labelH - dlg.input.h()) / 2);
        EXPECT_EQ(dlg.button.x() + dlg.button.w(), dlg.input.x() + dlg.input.w());
        EXPECT_EQ(dlg.button.y(), cy + 2 * labelH);
        EXPECT_LE(dlg.button.y() + dlg.button.h(), dlg.y() + dlg.h()) << "inside the window";
    }
}

core::MetadataNode* child(core::MetadataNode& parent, double id, const char* name)
{
    auto* n = new core::MetadataNode(serverConnection);
    n->id = id;
    n->name = name;
    n->parent = &parent;
    n->state = core::MetadataNode::childrenKnown;
    parent.children.pushBack(n);
    return n;
}

// Through the toolkit's own dispatch a key the tree does not consume comes
// back to it as a shortcut; the typed letter still counts once.
TEST_F(GotoNodeDlgTest, TypedLettersSearchOnceThroughTheToolkitsDispatch)
{
    auto* tree = new gui::MtdTreeBase(serverConnection);
    tree->resize(0, 0, 300, 400);
    root->add(tree);
    tree->rootNode = std::make_unique<core::MetadataNode>(serverConnection);
    tree->rootNode->state = core::MetadataNode::childrenKnown | core::MetadataNode::expanded;
    child(*tree->rootNode, 1, "Пользователи");
    child(*tree->rootNode, 2, "Пустая папка");
    tree->rootNode->changeCount = 1;
    tree->relayout();
    tree->layout();
    ASSERT_EQ(tree->rowCount(), 3);
    tree->take_focus();
    ASSERT_EQ(Fl::focus(), tree);
    for (const char* letter : {"п", "у"}) {
        Fl::e_keysym = Fl::e_original_keysym = 'a';
        Fl::e_state = 0;
        Fl::e_text = const_cast<char*>(letter);
        Fl::e_length = int(strlen(letter));
        Fl::handle(FL_KEYBOARD, root.get());
    }
    EXPECT_STREQ(tree->searchString.c_str(), "пу");
    EXPECT_EQ(tree->currentRow, 2) << "Пустая папка";
}

} // namespace
} // namespace syswin_test
