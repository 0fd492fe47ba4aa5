#include "thinclient/syswin/select_node_dialog.h"

#include <charconv>
#include <string>

#include "thinclient/core/mtd_node.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/widgets/gui_widget_utils.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/syswin/alerts.h"

namespace gui {

namespace {

constexpr unsigned DialogWindowFlags = 572;
constexpr int DialogW = 420;
constexpr int DialogH = 520;
constexpr int NodeFolder = 0;
constexpr double QuickAccessReloadSeconds = 0.2;
constexpr int QuickAccessCommand = 1;
constexpr int HomeCommand = 2;

void alignIn(Fl_Widget& w, unsigned align, int order)
{
    w.clear_flag(waMask);
    w.set_flag(align & waMask);
    w.layoutLeft = w.layoutTop = w.layoutRight = w.layoutBottom = int16_t(order);
}

MenuItem toolbarRecord(int id, const char* text, int image)
{
    MenuItem m{};
    m.id = id;
    m.caption = text;
    m.tooltip = text;
    m.image = image;
    return m;
}

const MenuItem miQuickAccess = toolbarRecord(QuickAccessCommand, "Быстрый доступ к узлам", 3490);
const MenuItem miGotoHome = toolbarRecord(HomeCommand, "Перейти к ближайшему узлу", 2263);

std::string idText(double id)
{
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, id).ptr;
    return std::string(buf, end);
}

} // namespace

// --- SelectMtdTree

SelectMtdTree::SelectMtdTree(::ServerConnection*& connection, const adt::Array<int, true>& types,
                             SelectNodeDialog* owner, double root)
    : MtdTreeBase(connection), nodeTypes(types), dialog(owner), rootNodeId(root)
{
    deferShow = false;
}

void SelectMtdTree::initRootNode()
{
    rootNode = std::make_unique<core::MetadataNode>(connection);
    rootNode->id = rootNodeId;
    rootNode->nodeTypes = nodeTypes;
    rootNode->reload();
}

void SelectMtdTree::layout()
{
    const bool full = fullRelayoutPending() || !rootNode || rootNode->changeCount != rootChangeSnapshot;
    MtdTreeBase::layout();
    if (full && dialog)
        dialog->updateButtons();
}

int SelectMtdTree::handle(int event)
{
    const int result = MtdTreeBase::handle(event);
    if (dialog && ((event == FL_KEYDOWN && Fl::event_key()) ||
                   (event == FL_RELEASE && Fl::event_button() == FL_RIGHT_MOUSE)))
        dialog->updateButtons();
    return result;
}

void SelectMtdTree::launch(core::MetadataNode* node)
{
    updateCursor(FL_CURSOR_DEFAULT);
    if (!node)
        return;
    if (node->type == NodeFolder) {
        MtdTreeBase::launch(node);
        return;
    }
    if (dialog && dialog->checkCurrentFilter())
        SelectNodeDialog::okCallback(nullptr, nullptr);
}

void SelectMtdTree::doGoto()
{
    double id = 0;
    const bool parsed = gotoDialog.getNodeId(id);
    MtdTreeBase::doGoto();
    if (parsed)
        take_focus();
}

void SelectMtdTree::handleMousePush()
{
    MtdTreeBase::handleMousePush();
    if (dialog && Fl::event_button() == FL_LEFT_MOUSE)
        dialog->updateButtons();
}

void SelectMtdTree::gotoNode()
{
    MtdTreeBase::gotoNode();
    if (dialog)
        dialog->updateButtons();
}

// --- SelectMtdTreeGroup

SelectMtdTreeGroup::~SelectMtdTreeGroup() = default;

void SelectMtdTreeGroup::init(::ServerConnection*& connection, const adt::Array<int, true>& nodeTypes,
                              SelectNodeDialog* dialog, double rootNodeId)
{
    _tree = new SelectMtdTree(connection, nodeTypes, dialog, rootNodeId);
    alignIn(*_tree, waClient, 0);
    add(_tree);
    alignIn(_smart, waLeft, 1);
    _smart.size(100, _smart.h());
    add(_smart);
    alignIn(_splitter, waLeft, 2);
    add(_splitter);
    _splitter.associate(&_smart);
    _smart.initConfig();
    Fl::add_timeout(QuickAccessReloadSeconds, &SmartTreeGrid::reloadTimeout, &_smart);
}

// --- SelectNodeDialog

SelectNodeDialog::SelectNodeDialog(::ServerConnection*& connection, const CreateParams& params)
    : Window(params.caption, DialogWindowFlags),
      bottomBar(nullptr, ws0x0),
      toolbarGroup(nullptr, ws0x0),
      buttonGroup(nullptr, ws0x0),
      okButton("Выбрать", 0),
      buttonSpacer(8),
      cancelButton("Отмена", 0)
{
    init(connection, params);
}

SelectNodeDialog::SelectNodeDialog(const CreateParams& params) : SelectNodeDialog(serverConnection, params) {}

namespace {

SelectNodeDialog::CreateParams paramsOf(const adt::LongString& caption, adt::Array<int, true> nodeTypes, bool flag,
                                        double startNodeId, double homeNodeId, unsigned char flags)
{
    SelectNodeDialog::CreateParams p;
    p.caption = caption;
    p.nodeTypes = std::move(nodeTypes);
    p.flag = flag;
    p.startNodeId = startNodeId;
    p.homeNodeId = homeNodeId;
    p.flags = flags;
    return p;
}

} // namespace

SelectNodeDialog::SelectNodeDialog(::ServerConnection*& connection, const adt::LongString& caption,
                                   adt::Array<int, true> nodeTypes, bool flag, double startNodeId, double homeNodeId,
                                   unsigned char flags)
    : SelectNodeDialog(connection, paramsOf(caption, std::move(nodeTypes), flag, startNodeId, homeNodeId, flags))
{
}

SelectNodeDialog::SelectNodeDialog(const adt::LongString& caption, adt::Array<int, true> nodeTypes, bool flag,
                                   double startNodeId, double homeNodeId, unsigned char flags)
    : SelectNodeDialog(serverConnection, caption, std::move(nodeTypes), flag, startNodeId, homeNodeId, flags)
{
}

SelectNodeDialog::~SelectNodeDialog()
{
    Fl::remove_timeout(&SelectNodeDialog::loadTimeout, this);
    if (visible())
        hide();
    while (buttonGroup.children())
        buttonGroup.remove(0);
    toolbarGroup.remove(toolbar);
    bottomBar.remove(toolbarGroup);
    bottomBar.remove(buttonGroup);
    releaseMemberChildren();
    delete _treeGroup;
}

void SelectNodeDialog::init(::ServerConnection*& connection, const CreateParams& params)
{
    quickAccess = params.quickAccess;
    homeNodeId = params.homeNodeId;
    flags = params.flags;
    inset_x = inset_y = 5;
    resize((fl_viewport_w - DialogW) / 2, (fl_viewport_h - DialogH) / 2, DialogW, DialogH);

    _treeGroup = new SelectMtdTreeGroup();
    _treeGroup->init(connection, params.nodeTypes, this, params.rootNodeId);
    alignIn(*_treeGroup, waClient, 0);
    _treeGroup->visibleSmart(false);
    add(_treeGroup);
    if (quickAccess)
        Fl::add_timeout(QuickAccessReloadSeconds, &SmartTreeGrid::reloadTimeout, &_treeGroup->quickAccess());

    alignIn(cancelButton, waRight, 1);
    alignIn(buttonSpacer, waRight, 2);
    alignIn(okButton, waRight, 3);
    buttonGroup.add(cancelButton);
    buttonGroup.add(buttonSpacer);
    buttonGroup.add(okButton);
    buttonGroup.inset_y = 1;
    alignIn(buttonGroup, waClient, 0);
    alignIn(toolbar, waClient, 0);
    toolbarGroup.add(toolbar);
    toolbarGroup.inset_x = 2;
    toolbarGroup.size(70, 26);
    alignIn(toolbarGroup, waLeft, 0);
    bottomBar.add(toolbarGroup);
    bottomBar.add(buttonGroup);
    bottomBar.size(DialogW, 26);
    alignIn(bottomBar, waBottom, 0);
    add(bottomBar);
    okButton.callback(&SelectNodeDialog::okCallback);
    cancelButton.callback(&SelectNodeDialog::cancelCallback);

    if (toolbar.children() == 0)
        initToolbars();
    updateButtons();
    if (params.startNodeId > 0)
        tree()->showNode(params.startNodeId, false);
    relayout();
}

void SelectNodeDialog::initToolbars()
{
    ToolbarItem* item = toolbar.newItem("Toolbar for SelectNodeDialog");
    alignIn(*item, waLeft, 0);
    if (quickAccess)
        quickAccessButton = item->newButton(&miQuickAccess, 0);
    if (homeNodeId != 0)
        homeButton = item->newButton(&miGotoHome, 0);
    toolbar.commandSignal.attach(this, &SelectNodeDialog::toolbarCallback);
    toolbar.update();
}

void SelectNodeDialog::updateToolbars()
{
    bool changed = false;
    if (quickAccessButton && quickAccessButton->enabled())
        quickAccessButton->changeState(changed, true, quickAccessShown, false, 0);
    if (changed)
        toolbar.update();
}

void SelectNodeDialog::toolbarCallback(core::Signal& s)
{
    auto* self = dynamic_cast<SelectNodeDialog*>(s.receiver);
    if (!self)
        return;
    if (s.intData == QuickAccessCommand) {
        self->quickAccessShown = !self->quickAccessShown;
        self->btnQuickAccessExecute(self->quickAccessShown);
    } else if (s.intData == HomeCommand) {
        self->btnGotoHomeExecute();
    }
}

void SelectNodeDialog::btnGotoHomeExecute()
{
    if (homeNodeId != 0 && tree())
        tree()->showNode(homeNodeId, false);
}

void SelectNodeDialog::btnQuickAccessExecute(bool on)
{
    if (!_treeGroup)
        return;
    _treeGroup->visibleSmart(on);
    _treeGroup->relayout();
    updateToolbars();
}

void SelectNodeDialog::execute(void (*callback)(core::Signal&))
{
    showModal(this, callback);
}

bool SelectNodeDialog::checkFilter(core::MetadataNode* node) const
{
    if (!node)
        return false;
    const adt::Array<int, true>* types = nullptr;
    if (auto* t = dynamic_cast<SelectMtdTree*>(tree()))
        types = &t->nodeTypes;
    if (!types || types->count() == 0)
        return true;
    for (int type : *types)
        if (type == node->type)
            return true;
    return false;
}

bool SelectNodeDialog::checkCurrentFilter() const
{
    return tree() && checkFilter(tree()->getCurrentNode());
}

void SelectNodeDialog::selectNode()
{
    selectedNode = tree() ? tree()->getCurrentNode() : nullptr;
}

void SelectNodeDialog::updateButtons()
{
    core::MetadataNode* node = tree() ? tree()->getCurrentNode() : nullptr;
    if (!node)
        return;
    if (checkFilter(node))
        okButton.activate();
    else
        okButton.deactivate();
}

void SelectNodeDialog::enableControls(bool on)
{
    for (Fl_Widget* w : {static_cast<Fl_Widget*>(_treeGroup), static_cast<Fl_Widget*>(&okButton),
                         static_cast<Fl_Widget*>(&toolbar)}) {
        if (!w)
            continue;
        if (on)
            w->activate();
        else
            w->deactivate();
    }
}

SelectNodeDialog* SelectNodeDialog::modalDialog()
{
    return dynamic_cast<SelectNodeDialog*>(modal_window());
}

void SelectNodeDialog::okCallback(Fl_Widget*, void*)
{
    SelectNodeDialog* self = modalDialog();
    if (!self || !self->tree())
        return;
    core::MetadataNode* node = self->tree()->getCurrentNode();
    if (!node || !self->checkFilter(node))
        return;
    self->selectedNode = node;
    if (!(self->flags & loadBeforeAccept)) {
        self->modalResult(1);
        return;
    }
    switch (core::globalRuntimeContentCache.loadContent(node->id)) {
    case 1:
        self->enableControls(false);
        Fl::add_timeout(0, &SelectNodeDialog::loadTimeout, self);
        break;
    case 2: {
        self->enableControls(true);
        const std::string detail = std::string("Произошла ошибка при загрузке узла \"") + node->name.c_str() +
                                   "\" [" + idText(node->id) + "]";
        error_dialog("Ошибка загрузки", detail.c_str(), core::Error, false);
        break;
    }
    case 0:
        self->enableControls(true);
        self->modalResult(1);
        break;
    default:
        break;
    }
}

void SelectNodeDialog::loadTimeout(void*)
{
    okCallback(nullptr, nullptr);
}

void SelectNodeDialog::cancelCallback(Fl_Widget*, void*)
{
    SelectNodeDialog* self = modalDialog();
    if (!self)
        return;
    self->enableControls(true);
    Fl::remove_timeout(&SelectNodeDialog::loadTimeout, self);
    self->modalResult(2);
}

int SelectNodeDialog::handle(int event)
{
    if (event == FL_KEYDOWN || event == FL_SHORTCUT) {
        const int key = Fl::event_key();
        if ((key == FL_Enter || key == FL_KP_Enter) && !(Fl::event_state() & (FL_ALT | FL_SHIFT | FL_CTRL))) {
            if (Fl::focus() != &okButton) {
                modalResult(2);
            } else if (checkCurrentFilter()) {
                selectedNode = tree()->getCurrentNode();
                modalResult(1);
            }
            return 1;
        }
        if (key == FL_Escape) {
            modalResult(2);
            return 1;
        }
    }
    return Window::handle(event);
}

void SelectNodeDialog::show()
{
    Window::show();
    updateToolbars();
    if (_treeGroup)
        _treeGroup->take_focus();
}

void SelectNodeDialog::draw()
{
    updateToolbars();
    Window::draw();
}

} // namespace gui
