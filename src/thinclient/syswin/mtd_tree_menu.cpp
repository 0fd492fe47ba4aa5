// What the user does with a node of the main navigator tree besides
// launching it: the node menu and the rules that prepare it, the items of
// the tab line's navigation menu, the scheduled job's state, going to the
// object of a run node, and dragging a node into the favourites.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "common/session_data.h"
#include "thinclient/core/async_task_queue.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/core_intf.h"
#include "thinclient/core/mtd_node.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/net/server_connection.h"
#include "thinclient/syswin/job_state_window.h"
#include "thinclient/syswin/mtd_tree.h"
#include "thinclient/syswin/mtd_tree_window.h"
#include "thinclient/syswin/navigator_services.h"
#include "thinclient/tools/add_node_task.h"
#include "thinclient/tools/object_launcher_task.h"

namespace gui {

namespace {

MenuItem record(int id, const char* caption, int image, void (*callback)(core::Signal&), int shortcut = 0)
{
    MenuItem m{};
    m.id = id;
    m.caption = caption;
    m.image = image;
    m.callback = callback;
    m.shortcut = shortcut;
    return m;
}

MenuItem nodeMenuSeparator = MenuItem::separator();
MenuItem uploadSeparator = MenuItem::separator();

constexpr int NodeRunNode = 20;
constexpr int NodeScheme = 26;
constexpr int NodeLibrary = 27;
constexpr int NodeDocument = 42;
constexpr int NodeScheduledJob = 51;
constexpr int NodeFormStyle = 59;

constexpr int AssemblyExportCommand = 5017;
constexpr int GotoNodeCommand = 9;
constexpr int ContentItemTarget = 151;

constexpr Fl_Cursor MoveCursor = Fl_Cursor(27);
constexpr Fl_Cursor NoEntryCursor = Fl_Cursor(254);

// Node types created by the items of "Добавить узел", by command id.
struct CreatedType {
    int command;
    int type;
};
constexpr CreatedType createdTypes[] = {
    {5003, 11}, {5009, 15}, {5004, 19}, {5005, 12}, {5006, 47}, {5008, 48}, {5007, 24},
    {5010, 57}, {5011, 20}, {5012, 56}, {5013, 60}, {5014, 51}, {5015, 22}, {5018, 59},
};
constexpr size_t CreatedTypeCount = sizeof createdTypes / sizeof createdTypes[0];

bool oneOf(int type, std::initializer_list<int> types)
{
    for (int t : types)
        if (t == type)
            return true;
    return false;
}

// The tree of a menu signal and its current node; null when either is
// missing.
MtdTree* treeOf(core::Signal& s)
{
    return dynamic_cast<MtdTree*>(s.receiver);
}

core::MetadataNode* currentNodeOf(core::Signal& s, MtdTree*& tree)
{
    tree = treeOf(s);
    return tree ? tree->getCurrentNode() : nullptr;
}

MtdTreeGroup* groupOf(Fl_Widget* tree)
{
    return dynamic_cast<MtdTreeGroup*>(tree->parent());
}

void showQuickAccessOf(MtdTreeGroup* group)
{
    group->visibleSmart(true);
    group->quickAccess().take_focus();
}

} // namespace

MenuItem MtdTree::miLaunch = record(1, "Запустить", 113, &MtdTree::launchNode);
MenuItem MtdTree::miEdit = record(2, "Редактировать", 0, &MtdTree::editNode);
MenuItem MtdTree::miView = record(3, "Просмотр", 0, &MtdTree::viewNode);
MenuItem MtdTree::miConvertToDSL = record(10, "Преобразовать в DSL", 0, &MtdTree::convertToDSL);
MenuItem MtdTree::miRunNodeGoto = record(5001, "Перейти к объекту", 0, &MtdTree::showRunNodeGotoCallback);
MenuItem MtdTree::miGotoDuz = record(4, "Перейти к среде разработки", 0, &MtdTree::gotoGotoDuz);
MenuItem MtdTree::miAddNode = record(-1, "Добавить узел", 401, nullptr);
MenuItem MtdTree::miAssembly = record(-1, "Сборки", 0, nullptr);
MenuItem MtdTree::miState = record(130, "Состояние", 0, &MtdTree::showJobState);
MenuItem MtdTree::miCopy = record(6, "Копировать", 0, &MtdTree::copyDetailNode, FL_CTRL + 'c');
MenuItem MtdTree::miImportToTree = record(201, "Загрузить глобально...", 0, &MtdTree::importToTreeCallback);
MenuItem MtdTree::miQuickAccess = record(7, "Быстрый доступ", 0, &MtdTree::showQuickAccess);
MenuItem MtdTree::miAddToQuickAccess = record(8, "Добавить в избранное", 3490, &MtdTree::addToQuickAccess);
MenuItem MtdTree::miUploadZIR = record(201, "Загрузить обновление…", 0, &MtdTree::importToTreeCallback);
MenuItem MtdTree::miJobMonitoring =
    record(5002, "Мониторинг назначенных заданий", 0, [](core::Signal&) { mainWindow_monitorJobs(); });
MenuItem MtdTree::miGotoNode = record(GotoNodeCommand, "Перейти к узлу", 0, nullptr);

MenuItem MtdTree::createNodeItems[15] = {
    record(5003, "Форма", 4, &MtdTree::createNode),
    record(5009, "Отчет", 9, &MtdTree::createNode),
    record(5004, "Поиск", 17, &MtdTree::createNode),
    record(5005, "Структура таблицы", 6, &MtdTree::createNode),
    record(5006, "Расчетный модуль", 47, &MtdTree::createNode),
    record(5008, "Расчетная таблица", 48, &MtdTree::createNode),
    record(5007, "Модуль данных", 7, &MtdTree::createNode),
    record(5010, "Роль", 3256, &MtdTree::createNode),
    record(5011, "Узел запуска", 19, &MtdTree::createNode),
    record(5012, "Web-запрос", 53, &MtdTree::createNode),
    record(5013, "Soap-запрос", 55, &MtdTree::createNode),
    record(5014, "Запланированные задания", 3561, &MtdTree::createNode),
    record(5015, "Репликация", 20, &MtdTree::createNode),
    record(5018, "Стиль формы", 2609, &MtdTree::createNode),
    MenuItem{},
};

MenuItem MtdTree::assemblyItems[2] = {
    record(AssemblyExportCommand, "Экспорт", 0, &MtdTree::assemblyOperations),
    MenuItem{},
};

namespace {

const DynamicMenuItem createNodeList[] = {
    {&MtdTree::createNodeItems[0], nullptr},  {&MtdTree::createNodeItems[1], nullptr},  {&MtdTree::createNodeItems[2], nullptr},
    {&MtdTree::createNodeItems[3], nullptr},  {&MtdTree::createNodeItems[4], nullptr},  {&MtdTree::createNodeItems[5], nullptr},
    {&MtdTree::createNodeItems[6], nullptr},  {&MtdTree::createNodeItems[7], nullptr},  {&MtdTree::createNodeItems[8], nullptr},
    {&MtdTree::createNodeItems[9], nullptr},  {&MtdTree::createNodeItems[10], nullptr}, {&MtdTree::createNodeItems[11], nullptr},
    {&MtdTree::createNodeItems[12], nullptr}, {&MtdTree::createNodeItems[13], nullptr}, {nullptr, nullptr},
};

const DynamicMenuItem assemblyList[] = {{&MtdTree::assemblyItems[0], nullptr}, {nullptr, nullptr}};

} // namespace

const DynamicMenuItem MtdTree::nodeMenuItemArray[] = {
    {&miLaunch, nullptr},
    {&miEdit, nullptr},
    {&miView, nullptr},
    {&miConvertToDSL, nullptr},
    {&miRunNodeGoto, nullptr},
    {&miGotoDuz, nullptr},
    {&miAddNode, createNodeList},
    {&miAssembly, assemblyList},
    {&miState, nullptr},
    {&nodeMenuSeparator, nullptr},
    {&miCopy, nullptr},
    {&miImportToTree, nullptr},
    {&nodeMenuSeparator, nullptr},
    {&miQuickAccess, nullptr},
    {&miAddToQuickAccess, nullptr},
    {nullptr, nullptr},
};

void mtdTreeMenuResetForTests()
{
    using T = MtdTree;
    for (MenuItem* m : {&T::miLaunch, &T::miEdit, &T::miView, &T::miConvertToDSL, &T::miRunNodeGoto, &T::miGotoDuz,
                        &T::miAddNode, &T::miAssembly, &T::miState, &T::miCopy, &T::miImportToTree,
                        &T::miQuickAccess, &T::miAddToQuickAccess, &T::miUploadZIR, &T::miJobMonitoring,
                        &T::miGotoNode})
        m->flags = 0;
    installNavigatorServices(nullptr);
}

// --- Preparing the menu

void MtdTree::setNodeMenuFlags(int t, uint32_t m, bool quickAccessShowable)
{
    const bool laterServer = agentServerVersionNumber > LaunchMoreTypesVersion;
    const bool launchable = oneOf(t, {3, 4, 11, 20, 25, 26, 27, 42, 51, 57}) ||
                            (laterServer && oneOf(t, {12, 19, 24, 47, 48, 49}));
    miLaunch.visible(launchable);
    miLaunch.enabled(launchable);
    miRunNodeGoto.visible(false);
    miState.visible(t == NodeScheduledJob);
    miImportToTree.enabled(core::userUiSettings.editNavigator);

    const bool canChange = (m & CanChangeNode) != 0;
    miView.visible(false);
    miEdit.visible(false);
    if (oneOf(t, {10, 11, 12, 14, 15, 19, 22, 23, 24, 47, 48, 51, 53, 56, 57, 60, 61})) {
        miView.visible(true);
        miEdit.visible(canChange);
    } else if (t == NodeRunNode) {
        miView.visible(true);
        if (canChange) {
            miEdit.visible(true);
            miRunNodeGoto.visible(true);
        } else if (m != 0) {
            miRunNodeGoto.visible(true);
        }
    } else if (t == NodeFormStyle) {
        miEdit.visible(canChange);
    } else if (oneOf(t, {NodeScheme, NodeLibrary, NodeDocument})) {
        miEdit.visible(true);
    }
    miConvertToDSL.visible(t == NodeScheduledJob && canChange);
    miAssembly.visible(core::userUiSettings.userInterface == 1);
    miAddNode.visible((m & CanAddNodes) != 0);
    miQuickAccess.enabled(quickAccessShowable);
    // The development environment cannot be launched on this platform.
    miGotoDuz.visible(false);
}

bool MtdTree::popup()
{
    const int cx = x() + client_dx();
    const int cy = y() + client_dy();
    if (Fl::event() == FL_RELEASE) {
        const int row = topRow + (Fl::event_y() - cy) / rowHeight;
        if (Fl::event_y() >= cy && row >= 0 && row < rowCount()) {
            setCurrentNode(row, true);
            damage(FL_DAMAGE_ALL);
        }
        nodeMenu.popupAsync(Fl::event_x(), Fl::event_y());
        return true;
    }
    const int py = cy + (std::max(currentRow, topRow) - topRow + 1) * rowHeight;
    int px = cx;
    if (core::MetadataNode* node = getCurrentNode()) {
        int iw = 0;
        image_xw(node, px, iw);
    }
    nodeMenu.popupAsync(px + indent, py);
    return true;
}

void MtdTree::beforePopupNodeMenuCallback(core::Signal& s)
{
    if (MtdTree* tree = treeOf(s))
        tree->prepareNodeMenu();
}

void MtdTree::beforePopupTimeout(void* tree)
{
    static_cast<MtdTree*>(tree)->beforePopupMenuTimeout();
}

void MtdTree::beforePopupMenuTimeout()
{
    prepareNodeMenu();
}

void MtdTree::prepareNodeMenu()
{
    core::MetadataNode* node = getCurrentNode();
    if (!node)
        return;
    MtdTreeGroup* group = groupOf(this);
    setNodeMenuFlags(node->type, node->accessMask, group && !group->isSmartVisible());
    nodeMenuItems.invalidate();
    nodeMenu.items(nodeMenuItems.items());
    nodeMenu.doAfterAsync();
}

// --- Menu actions

void MtdTree::launchNode(core::Signal& s)
{
    MtdTree* tree;
    if (core::MetadataNode* node = currentNodeOf(s, tree))
        tree->launch(node);
}

void MtdTree::editNode(core::Signal& s)
{
    MtdTree* tree;
    core::MetadataNode* node = currentNodeOf(s, tree);
    if (!node)
        return;
    const int t = node->type;
    if (oneOf(t, {10, 11, 12, 14, 15, 19, 20, 22, 23, 24, 47, 48, 51, 53, 56, 57, 59, 60, 61}))
        mainWindow_openDesignerTab(node->id, 2);
    else if (t == NodeScheme)
        mainWindow_editScheme(node->id, node->name.c_str(), node->imageId);
    else if (t == NodeLibrary)
        mainWindow_editLibrary(node->id, node->name.c_str(), node->imageId);
    else if (t == NodeDocument)
        mainWindow_editDocument(node->id, node->name.c_str(), node->imageId);
}

void MtdTree::viewNode(core::Signal& s)
{
    MtdTree* tree;
    core::MetadataNode* node = currentNodeOf(s, tree);
    if (node && oneOf(node->type, {10, 11, 12, 14, 15, 19, 20, 22, 23, 24, 47, 48, 51, 53, 56, 57, 60, 61}))
        mainWindow_openDesignerTab(node->id, 3);
}

void MtdTree::convertToDSL(core::Signal& s)
{
    MtdTree* tree;
    core::MetadataNode* node = currentNodeOf(s, tree);
    if (node && node->type == NodeScheduledJob && node->id != 0)
        mainWindow_openDesignerTab(node->id, 10);
}

void MtdTree::showRunNodeGotoCallback(core::Signal& s)
{
    MtdTree* tree = treeOf(s);
    if (tree && tree->doGetRunNodeContent() == 1)
        Fl::add_timeout(RunNodeGotoRetrySeconds, &MtdTree::showRunNodeGotoTimeout, tree);
}

void MtdTree::showRunNodeGotoTimeout(void* tree)
{
    auto* self = static_cast<MtdTree*>(tree);
    if (self->doGetRunNodeContent() == 1)
        Fl::repeat_timeout(RunNodeGotoRetrySeconds, &MtdTree::showRunNodeGotoTimeout, tree);
}

int MtdTree::doGetRunNodeContent()
{
    core::MetadataNode* node = getCurrentNode();
    if (!node)
        return 0;
    adt::MemoryBuffer content;
    const int state = core::globalRuntimeContentCache.getContent(node->id, content, nullptr);
    if (state == 1)
        return 1;
    if (state == 2) {
        adt::LongString text, detail;
        core::globalRuntimeContentCache.getError(node->id, text, detail);
        adt::StringBuffer line;
        line.Append("doGetRunNodeContent error: ").Append(text.c_str()).Append(" details: ").Append(detail.c_str());
        adt::WriteLog(adt::LogError, line.c_str());
        return 0;
    }
    if (state != 0)
        return 0;
    adt::TaggedBufferReader reader(content);
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag != 1)
            continue;
        reader.NextTag();
        double target = 0;
        reader.GetDouble(ContentItemTarget, target);
        if (target > 0)
            showNode(target, false);
        break;
    }
    return 0;
}

void MtdTree::gotoGotoDuz(core::Signal& s)
{
    if (MtdTree* tree = treeOf(s))
        tree->gotoGotoDuz();
}

// The development environment is not launched on this platform.
void MtdTree::gotoGotoDuz() {}

void MtdTree::createNode(core::Signal& s)
{
    MtdTree* tree;
    core::MetadataNode* node = currentNodeOf(s, tree);
    auto* item = static_cast<MenuItem*>(s.data);
    if (!node || !item)
        return;
    for (size_t i = 0; i < CreatedTypeCount; ++i)
        if (createdTypes[i].command == item->id) {
            core::globalATQ.launch(
                new tools::AddNodeTask(node->id, createdTypes[i].type, adt::LongString(item->caption)));
            return;
        }
}

void MtdTree::assemblyOperations(core::Signal& s)
{
    MtdTree* tree;
    core::MetadataNode* node = currentNodeOf(s, tree);
    auto* item = static_cast<MenuItem*>(s.data);
    if (node && item && item->id == AssemblyExportCommand)
        assemblyExport(node->id);
}

void MtdTree::showJobState(core::Signal& s)
{
    if (MtdTree* tree = treeOf(s))
        tree->showJobState();
}

void MtdTree::showJobState()
{
    core::MetadataNode* node = getCurrentNode();
    if (!node || node->type != NodeScheduledJob)
        return;
    jobStateWindow.reset();
    jobStateWindow = std::make_unique<JobStateWindow>(node->id);
    jobStateWindow->showModal(nullptr, nullptr);
}

void MtdTree::copyDetailNode(core::Signal& s)
{
    if (MtdTree* tree = treeOf(s))
        tree->copyDetailNode();
}

void MtdTree::importToTreeCallback(core::Signal&)
{
    mainWindow_importZir();
}

void MtdTree::showQuickAccess(core::Signal& s)
{
    MtdTree* tree = treeOf(s);
    if (!tree)
        return;
    if (MtdTreeGroup* group = groupOf(tree))
        showQuickAccessOf(group);
}

void MtdTree::addToQuickAccess(core::Signal& s)
{
    MtdTree* tree;
    core::MetadataNode* node = currentNodeOf(s, tree);
    if (!node)
        return;
    MtdTreeGroup* group = groupOf(tree);
    if (!group)
        return;
    showQuickAccessOf(group);
    group->quickAccess().exportNodeInTheEnd(node->name, node->id, node->actionId);
}

void MtdTree::debugNode(core::Signal& s)
{
    MtdTree* tree;
    if (core::MetadataNode* node = currentNodeOf(s, tree))
        core::addServerConnectionNetTask(serverConnection, new tools::ObjectLauncherTask(node->id, true));
}

void MtdTree::gotoBookmark(core::Signal& s)
{
    MtdTree* tree = treeOf(s);
    auto* item = static_cast<MenuItem*>(s.data);
    if (tree && item && bookmarks)
        tree->showNode(bookmarks->getBookmarkIndex(item->id), false);
}

void MtdTree::setBookmark(core::Signal&) {}

// --- The tab line's navigation menu

bool MtdTree::isSupportedMenuPlace(MenuPlace place) const
{
    return place == MainMenuPlace;
}

void MtdTree::getCustomeItems(MenuPlace place, adt::Array<MenuItem>& items)
{
    if (place != MainMenuPlace)
        return;
    if (!core::agentManagerConsoleMode) {
        miUploadZIR.enabled(core::userUiSettings.editNavigator);
        items.pushBack(miUploadZIR);
        items.pushBack(miJobMonitoring);
        items.pushBack(uploadSeparator);
    }
    items.pushBack(miGotoNode);
}

void MtdTree::excuteCustomItem(MenuPlace place, MenuItem& item)
{
    if (place != MainMenuPlace)
        return;
    if (item.id == GotoNodeCommand) {
        gotoDialog.showPopup(this, &MtdTreeBase::gotoCallback);
        return;
    }
    if (item.callback) {
        core::Signal signal;
        signal.attach(this, item.callback, static_cast<void*>(&item));
        signal.call(nullptr);
    }
}

// --- Dragging a node into the favourites

void MtdTree::handleDrag(int event)
{
    auto* group = dynamic_cast<MtdTreeBaseGroup*>(parent());
    switch (event) {
    case FL_PUSH: {
        dragRow = -1;
        int rx, ry, rw, rh;
        if (Fl::event_button() == FL_LEFT_MOUSE && Fl::event_inside(this) && currentNodeRect(rx, ry, rw, rh) &&
            Fl::event_inside(rx, ry, rw, rh))
            dragRow = currentRow;
        break;
    }
    case FL_DRAG:
        if (dragRow >= 0 && dragRow < rowCount())
            updateCursor(group && Fl::event_inside(&group->quickAccess()) ? MoveCursor : NoEntryCursor);
        break;
    case FL_RELEASE:
        if (dragRow < 0)
            break;
        if (dragRow < rowCount() && group && Fl::event_inside(&group->quickAccess()))
            if (core::MetadataNode* node = rows[size_t(dragRow)])
                group->quickAccess().exportNode(node->name, node->id, node->actionId);
        updateCursor(FL_CURSOR_DEFAULT);
        dragRow = -1;
        break;
    default:
        break;
    }
}

} // namespace gui
