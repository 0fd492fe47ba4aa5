#include "thinclient/syswin/mtd_tree_window.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "adt/adt_log.h"
#include "common/session_data.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/font_manager.h"
#include "thinclient/syswin/inline_history.h"

namespace gui {

namespace {

void alignIn(Fl_Widget& w, unsigned align, int order)
{
    w.clear_flag(waMask);
    w.set_flag(align & waMask);
    w.layoutLeft = w.layoutTop = w.layoutRight = w.layoutBottom = int16_t(order);
}

constexpr int QuickAccessStartWidth = 50;
constexpr int HeaderHeight = 20;
constexpr unsigned char BoldStyle = 1;

} // namespace

MtdTreeGroup::MtdTreeGroup()
    : quickAccessPanel(nullptr, ws0x0),
      quickAccessHeader(nullptr, ws0x0),
      quickAccessCaption("Быстрый доступ", ws0x0),
      quickAccessClose(BarButton::Close, BarButton::Rect)
{
}

MtdTreeGroup::~MtdTreeGroup()
{
    Fl::remove_timeout(&MtdTreeGroup::waitDialogTimeout, this);
    quickAccessHeader.remove(quickAccessCaption);
    quickAccessHeader.remove(quickAccessClose);
    quickAccessPanel.remove(_smart);
    quickAccessPanel.remove(quickAccessHeader);
    remove(quickAccessPanel);
    remove(_splitter);
    dialogReceiver = adt::SharedPtr<DialogReceiver>();
    dialog.free();
    floatingWindows.clear();
}

void MtdTreeGroup::init()
{
    _tree = new MtdTree();
    alignIn(*_tree, waClient, 0);
    add(_tree);
    alignIn(quickAccessPanel, waLeft, 1);
    // Collapsed, the panel is only narrowed: its header must not spill over
    // the tree.
    quickAccessPanel.clip_children(1);
    quickAccessPanel.size(QuickAccessStartWidth, quickAccessPanel.h());
    add(quickAccessPanel);
    alignIn(_splitter, waLeft, 2);
    add(_splitter);
    _splitter.associate(&quickAccessPanel);

    alignIn(_smart, waClient, 0);
    quickAccessPanel.add(_smart);
    alignIn(quickAccessHeader, waTop, 0);
    quickAccessHeader.size(quickAccessHeader.w(), HeaderHeight);
    quickAccessPanel.add(quickAccessHeader);

    alignIn(quickAccessCaption, waLeft, 0);
    quickAccessCaption.labelfont(Fl_Font(get_font(int(quickAccessCaption.labelfont()),
                                                  int(quickAccessCaption.labelsize()), BoldStyle)));
    quickAccessHeader.add(quickAccessCaption);
    quickAccessClose.size(HeaderHeight, HeaderHeight);
    alignIn(quickAccessClose, waRight, 0);
    quickAccessClose.callback(&MtdTreeGroup::smartCloseCallback, this);
    quickAccessHeader.add(quickAccessClose);

    _splitter.doHidden();
}

void MtdTreeGroup::visibleSmart(bool show)
{
    if (show)
        _splitter.doShown();
    else
        _splitter.doHidden();
}

bool MtdTreeGroup::isSmartVisible()
{
    return quickAccessPanel.w() > 0;
}

void MtdTreeGroup::smartCloseCallback(Fl_Widget*, void* panel)
{
    auto* group = static_cast<MtdTreeGroup*>(panel);
    if (!group)
        return;
    group->visibleSmart(false);
    if (group->tree())
        group->tree()->take_focus();
}

void MtdTreeGroup::executeDialog(adt::UniquePtr<Window>&& next, adt::SharedPtr<DialogReceiver> receiver)
{
    if (!next.get())
        return;
    Fl::remove_timeout(&MtdTreeGroup::waitDialogTimeout, this);
    dialog.free();
    dialog = std::move(next);
    dialogReceiver = std::move(receiver);
    if (dialog->modalResult() != 0) {
        deliverResult();
        return;
    }
    Fl::add_timeout(DialogPollSeconds, &MtdTreeGroup::waitDialogTimeout, this);
}

void MtdTreeGroup::waitDialog()
{
    if (!dialog.get())
        return;
    if (dialog->modalResult() == 0) {
        Fl::repeat_timeout(DialogPollSeconds, &MtdTreeGroup::waitDialogTimeout, this);
        return;
    }
    deliverResult();
}

void MtdTreeGroup::deliverResult()
{
    const int result = dialog->modalResult();
    if (dialogReceiver.get())
        dialogReceiver->dialogModalResult(result);
    dialog.free();
}

void MtdTreeGroup::waitDialogTimeout(void* group)
{
    if (group)
        static_cast<MtdTreeGroup*>(group)->waitDialog();
}

void MtdTreeGroup::registerFloatingWindow(Dockable* window)
{
    for (Dockable* w : floatingWindows)
        if (w == window)
            return;
    floatingWindows.pushBack(window);
}

void MtdTreeGroup::unregisterFloatingWindow(Dockable* window)
{
    for (size_t i = 0; i < floatingWindows.count(); ++i)
        if (floatingWindows[i] == window) {
            floatingWindows.deleteAt(i);
            return;
        }
}

adt::LongString MtdTreeGroup::getWindowCaption()
{
    return serverAgentName;
}

bool MtdTreeGroup::canDrop(int px, int py)
{
    return px >= x() && px <= x() + w() && py >= y() && py <= y() + h();
}

namespace {

bool isRecordHistoryName(const adt::LongString& name)
{
    const char* dot = std::strrchr(name.c_str(), '.');
    return dot && std::strcmp(dot, ".chl") == 0;
}

} // namespace

void MtdTreeGroup::dropFiles(uint64_t, adt::LongString path, bool)
{
    if (!isRecordHistoryName(path))
        return;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        adt::WriteLog(adt::LogError, " Problem open chl-file. ");
        return;
    }
    std::string bytes;
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.append(chunk, n);
    std::fclose(file);
    adt::MemoryBuffer content;
    content.Assign(bytes.data(), bytes.size());
    executeInlineHistoryFromContent(content);
}

void MtdTreeGroup::dropFiles(void* data, uint64_t size, uint64_t, adt::LongString name, bool)
{
    if (!isRecordHistoryName(name))
        return;
    adt::MemoryBuffer content;
    content.Assign(data, size);
    executeInlineHistoryFromContent(content);
}

namespace {

MenuCustomizer* customizerOf(MtdTreeBase* tree)
{
    return dynamic_cast<MenuCustomizer*>(tree);
}

} // namespace

bool MtdTreeGroup::isSupportedMenuPlace(MenuPlace place) const
{
    MenuCustomizer* tree = customizerOf(_tree);
    return tree && tree->isSupportedMenuPlace(place);
}

void MtdTreeGroup::getCustomeItems(MenuPlace place, adt::Array<MenuItem>& items)
{
    if (MenuCustomizer* tree = customizerOf(_tree))
        tree->getCustomeItems(place, items);
}

void MtdTreeGroup::excuteCustomItem(MenuPlace place, MenuItem& item)
{
    if (MenuCustomizer* tree = customizerOf(_tree))
        tree->excuteCustomItem(place, item);
}

} // namespace gui
