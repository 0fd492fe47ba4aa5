// The main menu of the tab line's navigation button and the requests menu of
// the status bar, with the commands behind their items.
#include <memory>

#include "adt/adt_string_buffer.h"
#include "thinclient/core/callback_signal.h"
#include "thinclient/core/core_intf.h"
#include "thinclient/core/request_inspector.h"
#include "thinclient/datamodel/datamodel_inspector_holder.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/menus/gui_menu_item.h"
#include "thinclient/gui/menus/gui_popup_menu.h"
#include "thinclient/js/script_context.h"
#include "thinclient/main_window.h"
#include "thinclient/syswin/alerts.h"

namespace {

gui::MenuItem menuItem(int32_t id, const char* caption, int32_t image, void (*callback)(core::Signal&),
                       uint8_t flags = 0)
{
    gui::MenuItem item{};
    item.id = id;
    item.caption = caption;
    item.image = image;
    item.callback = callback;
    item.flags = flags;
    return item;
}

gui::MenuItem miRequestInspector = menuItem(1, "Инспектор запросов", 0, MainWindow::showRequestInspector);
gui::MenuItem miSaveRqlSrql = menuItem(2, "Сохранение rql/sql", 0, MainWindow::saveRqlSrql);
gui::MenuItem miSaveRqlOnly = menuItem(3, "Сохранение rql", 0, MainWindow::saveRql);
gui::MenuItem miClearRqlHistory = menuItem(4, "Очистить историю rql", 0, MainWindow::deleteRql);
gui::MenuItem miFontState = menuItem(5, "Состояние шрифтов", 0, MainWindow::monitorFonts);
gui::MenuItem miJobMonitoring = menuItem(7, "Мониторинг назначенных заданий", 0, MainWindow::monitorJobs);
gui::MenuItem miDatamodelInspector = menuItem(8, "Инспектор модели данных", 0, MainWindow::showDatamodelInspector);
gui::MenuItem miExportVex = menuItem(12, "Выгрузка vex", 0, MainWindow::exportVex);
gui::MenuItem miExportVexWhole = menuItem(13, "Выгрузка vex целиком", 0, MainWindow::exportVexWhole);
gui::MenuItem miDatamodelDiagnostics = menuItem(11, "Диагностика модели данных", 0, MainWindow::datamodelDiagnostics);
gui::MenuItem miDiagnostics = menuItem(999, "Диагностика", 0, MainWindow::diagnostics);

gui::MenuItem* const requestsMenuItems[] = {
    &miRequestInspector, &miSaveRqlSrql,    &miSaveRqlOnly,          &miClearRqlHistory,
    &miFontState,        &miJobMonitoring,  &miDatamodelInspector,   &miExportVex,
    &miExportVexWhole,   &miDatamodelDiagnostics, &miDiagnostics,
};

bool isAdministrator()
{
    return core::userUiSettings.userInterface == 1;
}

} // namespace

void MainWindow::getMainMenuItems(adt::Array<gui::MenuItem>& items)
{
    static gui::MenuItem integration[4];
    integration[0] = menuItem(-3, "Добавить на рабочий стол", 0, addToDesktopCallback);
    integration[1] = menuItem(-4, "Добавить в Start Menu", 0, addToStartMenuCallback);
    integration[2] = gui::MenuItem::null();

    items.pushBack(menuItem(-2, "О программе", 9032, mainWindowAboutCallback));
    gui::MenuItem submenu = menuItem(-3, "Интеграция с системой", 0, nullptr);
    submenu.submenu = integration;
    items.pushBack(submenu);
    items.pushBack(menuItem(-3, "Изменить количество строк прокручиваемое колёсиком мыши", 0,
                            changeLineCountScrolledByMouseWheel));
    items.pushBack(menuItem(-1, "", 0, nullptr, gui::MENU_SEPARATOR));
    items.pushBack(menuItem(-2, "Закрыть приложение", 9059, closeApplicationCallback,
                            _closeQueryRunning ? gui::MENU_DISABLED : 0));
}

void MainWindow::requestsCallback(Fl_Widget* button, void*)
{
    if (mainWindow && button)
        mainWindow->popupRequestsMenu(button->x(), button->y(), button->w(), button->h());
}

void MainWindow::popupRequestsMenu(int x, int y, int w, int h)
{
    const bool shift = Fl::event_state(FL_SHIFT) != 0;
    for (gui::MenuItem* item : requestsMenuItems)
        item->visible(shift);
    miSaveRqlSrql.visible(true);
    miSaveRqlOnly.visible(true);
    miClearRqlHistory.visible(true);
    miRequestInspector.visible(isAdministrator());
    miDatamodelInspector.visible(isAdministrator() &&
                                 dynamic_cast<dm::DatamodelInspectorHolder*>(activeTab()) != nullptr);

    static adt::Array<gui::MenuItem> shown;
    shown.clear();
    for (gui::MenuItem* item : requestsMenuItems)
        if (item->visible())
            shown.pushBack(*item);
    shown.pushBack(gui::MenuItem::null());
    if (!_requestsMenu)
        _requestsMenu = std::make_unique<gui::PopupMenu>();
    _requestsMenu->popupAt(x, y, w, h, shown.begin());
}

void MainWindow::mainWindowAboutCallback(core::Signal&)
{
    if (mainWindow)
        mainWindow->showAbout();
}

void MainWindow::closeApplicationCallback(core::Signal&)
{
    if (mainWindow && !mainWindow->_closeQueryRunning)
        mainWindow->queryClose();
}

void MainWindow::deleteRql(core::Signal&)
{
    core::requestInspector.clear();
}

void MainWindow::diagnostics(core::Signal&)
{
    dukSetHungDiagnosticMode();
    adt::StringBuffer text;
    dukGetDiagnostics(text);
    gui::alert_dialog(text.c_str(), "");
}
