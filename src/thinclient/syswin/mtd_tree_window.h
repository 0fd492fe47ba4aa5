// The navigator panel: the main window's metadata-tree tab. The main
// navigator tree, and to its left the collapsible quick-access panel (a
// header with its caption and close button above the favourites tree)
// behind a splitter. As the tab's top window it answers the tab line, runs
// dialogs without blocking and accepts record history files dropped on it.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/gui/widgets/gui_bar_button.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/gui/menus/gui_menu_customizer.h"
#include "thinclient/gui/widgets/gui_top_window.h"
#include "thinclient/syswin/mtd_tree.h"
#include "thinclient/gui/widgets/gui_drop_files.h"

namespace gui {


class MtdTreeGroup : public MtdTreeBaseGroup, public TopWindow, public IDropFiles, public MenuCustomizer {
public:
    static constexpr double DialogPollSeconds = 0.05;

    MtdTreeGroup();
    ~MtdTreeGroup() override;

    void init() override;
    void visibleSmart(bool show) override;
    bool isSmartVisible() override;

    void executeDialog(adt::UniquePtr<Window>&& dialog, adt::SharedPtr<DialogReceiver> receiver) override;
    void executeSave() override {}
    Window* currentDialog() override { return dialog.get(); }
    void registerFloatingWindow(Dockable* window) override;
    void unregisterFloatingWindow(Dockable* window) override;
    adt::LongString getWindowCaption() override;
    void setWindowCaption(const adt::LongString&) override {}
    int topWindowKind() const override { return 1; }

    bool canDrop(int x, int y) override;
    bool multi() override { return false; }
    void dropFiles(uint64_t index, adt::LongString path, bool last) override;
    void dropFiles(void* data, uint64_t size, uint64_t index, adt::LongString name, bool last) override;

    // Passed on to the tree when it customises menus; otherwise no place is
    // supported and nothing happens.
    bool isSupportedMenuPlace(MenuPlace place) const override;
    void getCustomeItems(MenuPlace place, adt::Array<MenuItem>& items) override;
    void excuteCustomItem(MenuPlace place, MenuItem& item) override;

    static void smartCloseCallback(Fl_Widget*, void* panel);
    void waitDialog();

    adt::Array<Dockable*, true> floatingWindows;
    adt::UniquePtr<Window> dialog;
    adt::SharedPtr<DialogReceiver> dialogReceiver;
    Group quickAccessPanel;
    Group quickAccessHeader;
    Label quickAccessCaption;
    BarButton quickAccessClose;

private:
    static void waitDialogTimeout(void* group);
    void deliverResult();
};

} // namespace gui
