// The node types filter window in an application window: one row
// per node type in table order, the opener's ticks, ticking by the check
// box, by Space and by the two buttons, the chosen set read back, and the
// keys and buttons that close it.
#include "thinclient/syswin/node_types_filter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "main_window_host.h"
#include "screen_window_test.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "widgets_test_support.h"

namespace syswin_test {
namespace {

adt::Array<int> typesOf(std::initializer_list<int> codes)
{
    adt::Array<int> out;
    for (int c : codes)
        out.pushBack(c);
    return out;
}

// On a real screen: the buttons set the pointer's shape.
class NodeTypesWindowTest : public gui_test::ScreenWindowTest {
protected:
    NodeTypesWindowTest() : ScreenWindowTest(800, 600, BuiltinFonts, "node_types") {}
    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        gui::modal_window(nullptr);
        root = std::make_unique<widgets_test::MainWindow>(0, 0, 800, 600);
        root->end();
        root->show();
        results.clear();
        currentSender = &sender;
    }
    void TearDown() override
    {
        window.reset();
        root.reset();
        gui::modal_window(nullptr);
        ScreenWindowTest::TearDown();
    }
    void open(bool all, adt::Array<int> types)
    {
        window = std::make_unique<gui::NodeTypesWindow>(&sender, &closed, all, std::move(types));
        settle();
    }
    void settle()
    {
        for (int i = 0; i < 6; ++i) {
            if (window->layoutFlags)
                window->layout();
            if (window->buttonBar.layoutFlags)
                window->buttonBar.layout();
            if (window->checkButtons.layoutFlags)
                window->checkButtons.layout();
        }
    }
    std::pair<bool, std::vector<int>> chosen()
    {
        bool all = false;
        adt::Array<int> types = typesOf({77});
        window->editNodeTypeArray(all, types);
        return {all, std::vector<int>(types.begin(), types.end())};
    }
    gui::NodeTypesGrid& grid() { return window->typesGrid; }
    int rowOf(int type)
    {
        for (size_t r = 0; r < grid().nodeTypeRows.count(); ++r)
            if (grid().nodeTypeRows[r].type == type)
                return int(r);
        return -1;
    }
    int key(int keysym, const char* text = "")
    {
        Fl::e_keysym = Fl::e_original_keysym = keysym;
        Fl::e_state = 0;
        Fl::e_text = const_cast<char*>(text);
        Fl::e_length = int(std::strlen(text));
        return Fl::handle(FL_KEYBOARD, root.get());
    }
    void click(int x, int y)
    {
        Fl::e_x = Fl::e_x_root = x;
        Fl::e_y = Fl::e_y_root = y;
        Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
        Fl::e_state = FL_BUTTON1;
        Fl::e_clicks = 0;
        Fl::handle(FL_PUSH, root.get());
        Fl::e_state = 0;
        Fl::handle(FL_RELEASE, root.get());
    }
    // A point of a row's cell, dx and dy from its top-left corner.
    void clickRow(int row, int dx, int dy)
    {
        int x, y, w, h;
        ASSERT_TRUE(grid().cellRect(0, row, x, y, w, h)) << row;
        click(x + dx, y + dy);
    }
    void clickButton(Fl_Widget& b) { click(b.x() + b.w() / 2, b.y() + b.h() / 2); }

    static void closed(core::Signal& s)
    {
        auto* w = dynamic_cast<gui::NodeTypesWindow*>(s.receiver);
        results.push_back(std::to_string(s.intData) + (w && w->sender() == currentSender ? " from sender" : ""));
    }
    // The callback has no fixture: what it reports goes here.
    static inline std::vector<std::string> results;
    static inline Fl_Widget* currentSender = nullptr;

    gui::Spacer sender{1};
    std::unique_ptr<widgets_test::MainWindow> root;
    std::unique_ptr<gui::NodeTypesWindow> window;
};

TEST_F(NodeTypesWindowTest, EveryNodeTypeIsARowInTableOrder)
{
    open(false, {});
    const std::vector<std::pair<int, const char*>> expected = {
        {11, "Форма"}, {15, "Отчет"}, {24, "Модуль данных"}, {47, "Расчетный модуль"}, {45, "Web Форма"},
        {0, "Папка"}, {54, "Серверный Отчет"}, {60, "SOAP - запрос"}, {56, "Web запрос"}, {55, "Web стили"},
        {42, "Документ"}, {59, "Стиль формы"}, {18, "Рисунок"}, {14, "Java скрипт"}, {20, "Узел запуска"},
        {50, "Стиль документа"}, {12, "Структура таблицы"}, {19, "Поиск"}, {49, "Запрос"},
        {48, "Расчетная таблица"}, {10, "Соединение с базой данных"}, {22, "Репликация"},
        {53, "Канал репликации"}, {23, "Узел приема"}, {51, "Запланированное задание"}, {3, "Пользователь"},
        {4, "Группа пользователей"}, {57, "Роль"}, {26, "Схема"}, {27, "Библиотека примитивов"},
        {52, "Настройка хранения схем"}, {29, "Привязка графики к данным"}, {31, "Библиотека стилей"},
        {40, "Топология сети"}, {21, "График ремонтов"}, {44, "Внешнее приложение"}, {2, "Ярлык"},
        {17, "Наработка"}, {41, "Согласование"}, {43, "SQL скрипт"}, {58, "Коллекция иконок"},
        {25, "Внешние файлы"}, {1, "Корзина"}, {6, "Сервер"}, {7, "Константы"}, {8, "Аудит"}, {9, "Стили"},
        {16, "Конфигурация"}, {30, "Слой схемы"}, {32, "Тема стилей"}, {33, "Классификация примитивов"},
        {46, "Оповещения"}, {13, "Счастливый узел"}, {5, "Удаленный узел"},
        {28, "Категория библиотек примитивов"}, {61, "Сборки"},
    };
    ASSERT_EQ(grid().nodeTypeRows.count(), expected.size());
    EXPECT_EQ(grid().rowCount(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const gui::NodeTypesGrid::NodeTypeRow& r = grid().nodeTypeRows[i];
        EXPECT_EQ(r.type, expected[i].first) << i;
        EXPECT_STREQ(r.caption.c_str(), expected[i].second) << i;
        EXPECT_FALSE(r.ticked) << i;
        EXPECT_EQ(r.iconId > 0, r.type != 13 && r.type != 5) << expected[i].second;
    }
    EXPECT_EQ(chosen(), std::make_pair(false, std::vector<int>{})) << "nothing ticked: an empty set";
}

TEST_F(NodeTypesWindowTest, OpensModalCentredWithTheOpenersTicksAndItsButtonsInPlace)
{
    open(false, typesOf({57, 999, 3}));
    EXPECT_EQ(gui::modal_window(), window.get());
    EXPECT_STREQ(window->title().c_str(), "Выбор набора типа узлов");
    EXPECT_EQ(widgets_test::bounds(window.get()), "250,100 300x400");
    EXPECT_EQ(Fl::focus(), &grid());
    EXPECT_EQ(chosen(), std::make_pair(false, std::vector<int>{3, 57})) << "row order; an unknown code is ignored";

    EXPECT_STREQ(window->okButton.label(), "ОК");
    EXPECT_STREQ(window->cancelButton.label(), "Отмена");
    EXPECT_EQ(window->okButton.w(), 70);
    EXPECT_EQ(window->okButton.x() + 70 + 6, window->cancelButton.x()) << "ОК, gap, Отмена at the right";
    EXPECT_EQ(window->buttonBar.h(), 25);
    EXPECT_EQ(window->buttonBar.y() + window->buttonBar.h(), window->y() + window->h() - window->client_dh() +
                                                                 window->client_dy());
    EXPECT_EQ(window->nothingButton.x(), window->buttonBar.x() + window->buttonBar.client_dx());
    EXPECT_EQ(window->nothingButton.x() + 22 + 1, window->allButton.x());
    EXPECT_LE(grid().y() + grid().h() + 6, window->buttonBar.y());

    window.reset();
    open(true, typesOf({3}));
    EXPECT_EQ(chosen().first, true);
    EXPECT_EQ(chosen().second.size(), grid().nodeTypeRows.count());
}

TEST_F(NodeTypesWindowTest, TheCheckBoxSpaceAndTheTwoButtonsTick)
{
    open(false, {});
    const int forms = rowOf(11), reports = rowOf(15), folders = rowOf(0);
    clickRow(reports, 1 + 9, 1 + 9);
    EXPECT_EQ(chosen().second, std::vector<int>{15}) << "a press on another row's box";
    EXPECT_EQ(grid().row(), reports);
    clickRow(reports, 1 + 17, 1 + 17);
    EXPECT_TRUE(chosen().second.empty()) << "the current row's box, at its far corner";
    clickRow(forms, 1 + 18, 5);
    EXPECT_TRUE(chosen().second.empty()) << "just right of the box: the caption";
    EXPECT_EQ(grid().row(), forms);
    clickRow(forms, 60, 5);
    EXPECT_TRUE(chosen().second.empty());
    clickRow(forms, 0, 5);
    EXPECT_TRUE(chosen().second.empty()) << "the cell's first pixel is outside the box";

    grid().changeRow(folders, 0);
    EXPECT_EQ(key(' ', " "), 1);
    EXPECT_EQ(chosen().second, std::vector<int>{0});
    grid().row(-1);
    EXPECT_EQ(key(' ', " "), 1) << "consumed without a current row";
    EXPECT_EQ(chosen().second, std::vector<int>{0});

    clickButton(window->allButton);
    EXPECT_TRUE(chosen().first);
    EXPECT_EQ(Fl::focus(), &grid());
    clickButton(window->nothingButton);
    EXPECT_EQ(chosen(), std::make_pair(false, std::vector<int>{}));

    for (int r = 0; r < grid().rowCount(); ++r) {
        grid().changeRow(r, 0);
        key(' ', " ");
    }
    EXPECT_TRUE(chosen().first) << "every row ticked by hand is the whole set";
    EXPECT_TRUE(results.empty());
}

TEST_F(NodeTypesWindowTest, EnterClosesOnlyFromOkEscapeFromAnywhere)
{
    open(false, typesOf({11}));
    key(FL_Enter);
    EXPECT_TRUE(results.empty()) << "Enter in the list";
    window->okButton.take_focus();
    EXPECT_EQ(window->handle(FL_KEYDOWN), 1);
    EXPECT_EQ(results, std::vector<std::string>{"1 from sender"});

    window->showModal(window.get(), &closed);
    key(FL_Escape);
    EXPECT_EQ(results.back(), "2 from sender");
    window->showModal(window.get(), &closed);
    settle();
    clickButton(window->cancelButton);
    EXPECT_EQ(results.back(), "2 from sender");
    window->showModal(window.get(), &closed);
    settle();
    clickButton(window->okButton);
    EXPECT_EQ(results.back(), "1 from sender");
    EXPECT_EQ(chosen().second, std::vector<int>{11});
    gui::NodeTypesWindow::okCallback(nullptr, nullptr);
    EXPECT_EQ(results.size(), 4u) << "no window of this kind is modal now";
}

} // namespace
} // namespace syswin_test
