// Adding, changing, duplicating and deleting the saved connections of the
// start screen, and filing an edit or a login in the launch file and the
// login history.
#include <algorithm>
#include <cstring>

#include "adt/adt_assert.h"
#include "adt/adt_log.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_image.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/syswin/connection_editor.h"
#include "thinclient/syswin/launch_configuration.h"
#include "thinclient/syswin/launch_panel.h"
#include "thinclient/syswin/launch_panel_styles.h"
#include "thinclient/syswin/launch_pictures.h"
#include "thinclient/syswin/login_history.h"
#include "thinclient/syswin/password_prompt.h"
#include "thinclient/syswin/popup_search_input.h"

namespace gui {

namespace {

// "Удалить подключение?" with "Да" (1) and "Нет" (2); Escape answers no.
class ConnectionDeleteDialog : public ViewPortAwareWindow {
public:
    static constexpr int Width = 310;
    static constexpr int Height = 293;

    ConnectionDeleteDialog()
        : ViewPortAwareWindow("", 0x38), label("Удалить подключение?", ws0x0), yes("Да", 0), no("Нет", 0)
    {
        resize(0, 0, Width, Height);
        adt::MemoryBuffer bytes;
        bytes.Assign(launch_picture_delete, launch_picture_delete_size);
        picture = new Image(std::move(bytes), nullptr);
        picture->setResourceParams(false, true, true, true, false);
        label.style(labelStyle());
        label.align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE);
        yes.style(buttonStyle());
        no.style(buttonStyle());
        yes.callback(onYesClick, this);
        no.callback(onNoClick, this);
        add(picture);
        add(&label);
        add(&yes);
        add(&no);
        placeChildren();
    }
    ~ConnectionDeleteDialog() override
    {
        remove(&no);
        remove(&yes);
        remove(&label);
    }

    // Two columns of 120 with a gap of 10 inside margins of 30 and 10; rows
    // of 128, 30 and 40 with gaps of 50 and 25.
    void placeChildren()
    {
        const int cx = x() + client_dx() + 30;
        const int cy = y() + client_dy() + 10;
        picture->resize(cx + (250 - 128) / 2, cy, 128, 128);
        label.resize(cx, cy + 178, 250, 30);
        yes.resize(cx, cy + 233, 120, 40);
        no.resize(cx + 130, cy + 233, 120, 40);
    }
    void layout() override
    {
        Window::layout();
        placeChildren();
    }
    int handle(int event) override
    {
        if (event == FL_SHOW) {
            const int r = Window::handle(event);
            take_focus();
            return r;
        }
        if (event == FL_KEYDOWN && Fl::event_key() == FL_Escape) {
            modalResult(2);
            return 1;
        }
        return Window::handle(event);
    }
    static void onYesClick(Fl_Widget*, void* dialog) { static_cast<ConnectionDeleteDialog*>(dialog)->modalResult(1); }
    static void onNoClick(Fl_Widget*, void* dialog) { static_cast<ConnectionDeleteDialog*>(dialog)->modalResult(2); }

    Image* picture = nullptr;
    Label label;
    Button yes;
    Button no;
};

bool sameBytes(const adt::MemoryBuffer& a, const adt::MemoryBuffer& b)
{
    return a.Size() == b.Size() && (a.Size() == 0 || std::memcmp(a.Data(), b.Data(), a.Size()) == 0);
}

// The connection's agent picture replaces the item's when it differs.
bool takeAgentIcon(LaunchItem& item)
{
    adt::MemoryBuffer icon;
    serverConnection->getAgentIcon(icon);
    if (sameBytes(item.icon, icon))
        return false;
    item.icon.Assign(icon.Data(), icon.Size());
    item.flags |= LaunchItem::MODIFIED;
    return true;
}

void markLastUsed(LaunchConfiguration& config, const adt::SharedPtr<LaunchItem>& item)
{
    if (config.lastUsedItem.get() == item.get())
        return;
    config.lastUsedItem = item;
    config.flags |= LaunchConfiguration::CHANGED;
}

} // namespace

// --- opening the editor

void LaunchItemsPanel::addConnection()
{
    freeDialog();
    // Filing treats a current connection tile as the one changed: a new
    // connection is added from the add tile, whatever called for it.
    forceLeave = forceEnter = true;
    const bool fromAddTile = sourcePanel(_addTile);
    forceLeave = forceEnter = false;
    ADT_ASSERT(fromAddTile);
    auto* editor = new LaunchItemEditor(nullptr);
    adt::UniquePtr<Window> window(editor);
    editor->setupPickList(*this);
    showModalDialog(std::move(window), connectionEditEnd, waitDialog);
}

void LaunchItemsPanel::changeConnection(LaunchConfigItemPanel& tile)
{
    const bool current = sourcePanel(&tile);
    ADT_ASSERT(current);
    freeDialog();
    auto* editor = new LaunchItemEditor(&tile);
    adt::UniquePtr<Window> window(editor);
    const LaunchItem& item = *tile.item;
    auto setText = [](InputGroup& input, const adt::LongString& text) {
        if (!text.Equals(adt::LongString(input.input.value())))
            input.input.value(text.c_str());
    };
    setText(editor->_userName, item.user);
    setText(editor->_server, item.server);
    setText(editor->_agent, item.agent);
    editor->askPassword.setCheckBoxState((item.flags & LaunchItem::ASK_FOR_LOGIN) ? CheckBoxChecked : CheckBoxUnchecked);
    const bool domain = (item.flags & LaunchItem::DOMAIN_AUTHENTICATION) != 0;
    editor->loginAsCurrentUser.setCheckBoxState(domain ? CheckBoxChecked : CheckBoxUnchecked);
    if (domain) {
        editor->_userName.deactivate();
        editor->_authorizedKey.deactivate();
    }
    // A stored connection may be saved or used again as it is.
    editor->saveButton.activate();
    editor->loginButton.activate();
    editor->setupPickList(*this);
    setText(editor->_authorizedKey, item.authorizationKey);
    showModalDialog(std::move(window), connectionEditEnd, waitDialog);
}

void LaunchItemsPanel::reopenEditor()
{
    auto* source = dynamic_cast<LaunchConfigItemPanel*>(_current);
    adt::SharedPtr<LaunchItem> item = _editedItem;
    adt::UniquePtr<Window> editor(new LaunchItemEditor(*this, std::move(item), source));
    showModalDialog(std::move(editor), connectionEditEnd, waitDialog);
}

// --- the editor's result

void LaunchItemsPanel::connectionEditEnd(core::Signal& signal)
{
    static_cast<LaunchItemsPanel*>(signal.receiver)->connectionEditEnd();
}

void LaunchItemsPanel::connectionEditEnd()
{
    launchPanel.keyboardMode = true;
    ignoreNextMove = true;
    auto* editor = dynamic_cast<LaunchItemEditor*>(_dialog.get());
    ADT_ASSERT(editor != nullptr);
    if (editor->modalResult() != 1) {
        freeDialog();
        return;
    }
    _editedItem = editor->value();
    LaunchItem& item = *_editedItem;
    // Only a plain file name of the keys folder is kept as the key.
    const adt::LongString key = plainAuthorizationKeyName(item.authorizationKey);
    if (!key.Equals(item.authorizationKey)) {
        item.authorizationKey = key;
        item.flags |= LaunchItem::MODIFIED;
    }
    newConnection = true;
    if (editor->saveOnly()) {
        LaunchItemPanel* tile = finishConnectionEdit(adt::LongString());
        freeDialog();
        launchPanel.scrollToCurrent = true;
        // Refused while the pointer rests on the old current tile in
        // keyboard mode: the connection is stored and shown anyway.
        sourcePanel(tile);
        return;
    }
    connecting = true;
    freeDialog();
    if (item.flags & LaunchItem::ASK_FOR_LOGIN) {
        _failHandler = &LaunchItemsPanel::failPasswordFromEdit;
        adt::UniquePtr<Window> prompt(
            new LoginWindowV6(item.server, item.agent, item.user, adt::LongString(), item.authorizationKey, *this));
        showModalDialog(std::move(prompt), loginCallbackFromEditor, waitConnectionResult);
        return;
    }
    _failHandler = &LaunchItemsPanel::failConnectionEditFallbackToEditor;
    showModalDialog(newLoginStateWindow(item.user, adt::LongString(), item.server, item.agent, item.authorizationKey,
                                        (item.flags & LaunchItem::DOMAIN_AUTHENTICATION) != 0),
                    loginFailCallback, waitConnectionResult);
}

void LaunchItemsPanel::loginCallbackFromEditor(core::Signal& signal)
{
    auto* panel = static_cast<LaunchItemsPanel*>(signal.receiver);
    panel->launchPanel.keyboardMode = true;
    panel->ignoreNextMove = true;
    auto* prompt = dynamic_cast<LoginWindowV6*>(panel->_dialog.get());
    ADT_ASSERT(prompt != nullptr);
    ADT_ASSERT(panel->_editedItem.get() != nullptr);
    LaunchItem& item = *panel->_editedItem;
    const adt::LongString user = prompt->user();
    if (!user.Equals(item.user)) {
        item.user = user;
        item.flags |= LaunchItem::MODIFIED;
    }
    if (prompt->modalResult() != 1) {
        panel->connecting = false;
        panel->freeDialog();
        panel->reopenEditor();
        return;
    }
    panel->newConnection = true;
    panel->connecting = true;
    const adt::LongString password = prompt->password();
    ADT_ASSERT(item.user.Length() > 0);
    panel->freeDialog();
    panel->_failHandler = &LaunchItemsPanel::failPasswordFromEdit;
    panel->showModalDialog(newLoginStateWindow(item.user, password, item.server, item.agent, item.authorizationKey,
                                               (item.flags & LaunchItem::DOMAIN_AUTHENTICATION) != 0),
                           loginFailCallback, waitConnectionResult);
}

void LaunchItemsPanel::failConnectionEditFallbackToEditor()
{
    freeDialog();
    reopenEditor();
    newConnection = false;
}

void LaunchItemsPanel::failPasswordFromEdit()
{
    freeDialog();
    ADT_ASSERT(_editedItem.get() != nullptr);
    const LaunchItem& item = *_editedItem;
    adt::UniquePtr<Window> prompt(
        new LoginWindowV6(item.server, item.agent, userName, userPassword, item.authorizationKey, *this));
    showModalDialog(std::move(prompt), loginCallbackFromEditor, waitDialog);
    newConnection = false;
}

// --- filing


LaunchItemPanel* LaunchItemsPanel::finishConnectionEdit(const adt::LongString& agentName)
{
    LaunchConfiguration& config = *launchConfiguration();
    if (!newConnection) {
        if (!_editedItem.get())
            return _current;
        ADT_ASSERT(serverConnection != nullptr);
        LaunchItem& item = *_editedItem;
        const adt::LongString& confirmed = serverConnection->_loginUserName;
        if (confirmed.Length() && confirmed.Equals(item.user)) {
            loginHistory()->setUser(confirmed);
            loginHistory()->setServer(item.server, item.agent);
            loginHistory()->store();
        }
        markLastUsed(config, _editedItem);
        if (serverConnection->hasAgentIcon() && takeAgentIcon(item)) {
            if (auto* tile = dynamic_cast<LaunchConfigItemPanel*>(_current))
                if (tile->item.get() == _editedItem.get())
                    tile->update(_editedItem);
            need_relayout();
        }
        return _current;
    }

    ADT_ASSERT(_editedItem.get() != nullptr);
    LaunchItem& item = *_editedItem;
    LoginHistory& history = *loginHistory();
    history.setUser(item.user);
    history.setServer(item.server, item.agent);
    history.store();
    if (!item.agent.Length() && !agentName.Equals(item.agent)) {
        item.agent = agentName;
        item.flags |= LaunchItem::MODIFIED;
    }
    // Without a picture from the server a changed connection keeps the one
    // its tile shows.
    if (serverConnection && serverConnection->hasAgentIcon())
        takeAgentIcon(item);

    LaunchItemPanel* result = nullptr;
    adt::SharedPtr<LaunchItem> filed;
    if (auto* tile = dynamic_cast<LaunchConfigItemPanel*>(_current)) {
        if (item.icon.IsEmpty() && !tile->item->icon.IsEmpty())
            item.icon.Assign(tile->item->icon.Data(), tile->item->icon.Size());
        tile->update(_editedItem);
        filed = tile->item;
        result = tile;
    } else {
        config.items.pushBack(_editedItem);
        config.flags |= LaunchConfiguration::CHANGED;
        filed = _editedItem;
        result = createLinkPanel(_editedItem);
    }
    need_relayout();
    damage_viewport();
    if (serverConnection)
        markLastUsed(config, filed);
    return result;
}

// --- duplicating

void LaunchItemsPanel::cloneConnection(const LaunchConfigItemPanel& tile)
{
    const LaunchConfigItemPanel* source = &tile;
    forceLeave = true;
    const bool left = sourcePanel(nullptr);
    forceLeave = false;
    ADT_ASSERT(left);

    adt::SharedPtr<LaunchItem> copy(new LaunchItem);
    const LaunchItem& from = *source->item;
    copy->flags = from.flags;
    copy->user = from.user;
    copy->server = from.server;
    copy->agent = from.agent;
    copy->caption = from.caption;
    copy->authorizationKey = from.authorizationKey;
    copy->icon.Assign(from.icon.Data(), from.icon.Size());

    _editedItem = copy;
    newConnection = true;
    LaunchItemPanel* added = finishConnectionEdit(adt::LongString());
    LaunchConfiguration& config = *launchConfiguration();
    ADT_ASSERT(dynamic_cast<LaunchConfigItemPanel*>(added) != nullptr);
    ADT_ASSERT(children() > 2);
    ADT_ASSERT(config.items.count() > 0 && config.items[config.items.count() - 1].get() == copy.get());

    const int sourceIndex = find(source);
    insert(*added, sourceIndex + 1);
    config.items.deleteAt(config.items.count() - 1);
    config.items.insert(size_t(sourceIndex), copy);
    config.flags |= LaunchConfiguration::CHANGED;

    const bool current = sourcePanel(added);
    ADT_ASSERT(current);
    launchPanel.scrollToCurrent = true;
}

// --- deleting

void LaunchItemsPanel::askDeleteConnection(LaunchConfigItemPanel& tile)
{
    const bool current = sourcePanel(&tile);
    ADT_ASSERT(current);
    freeDialog();
    adt::UniquePtr<Window> dialog(new ConnectionDeleteDialog);
    showModalDialog(std::move(dialog), deleteConnection, waitDialog);
}

void LaunchItemsPanel::deleteConnection(core::Signal& signal)
{
    auto* panel = static_cast<LaunchItemsPanel*>(signal.receiver);
    panel->launchPanel.keyboardMode = true;
    panel->ignoreNextMove = true;
    ADT_ASSERT(panel->_dialog.get() != nullptr);
    if (panel->_dialog->modalResult() == 1) {
        auto* tile = dynamic_cast<LaunchConfigItemPanel*>(panel->_current);
        ADT_ASSERT(tile != nullptr);
        panel->freeDialog();
        panel->deleteConnection(*tile);
    }
    panel->freeDialog();
}

void LaunchItemsPanel::deleteConnection(LaunchConfigItemPanel& tile)
{
    ADT_ASSERT(&tile == _current && children() > 0);
    if (connecting)
        return;
    forceLeave = true;
    const bool left = sourcePanel(nullptr);
    forceLeave = false;
    ADT_ASSERT(left);

    LaunchConfiguration& config = *launchConfiguration();
    size_t at = config.items.count();
    for (size_t i = 0; i < config.items.count(); ++i)
        if (config.items[i].get() == tile.item.get())
            at = i;
    ADT_ASSERT(at < config.items.count());
    config.items.deleteAt(at);
    config.flags |= LaunchConfiguration::CHANGED;
    bool lastUsedKept = false;
    for (size_t i = 0; i < config.items.count(); ++i)
        lastUsedKept |= config.items[i].get() == config.lastUsedItem.get();
    if (config.lastUsedItem.get() && !lastUsedKept) {
        config.lastUsedItem = adt::SharedPtr<LaunchItem>();
        config.flags |= LaunchConfiguration::CHANGED;
    }

    const int index = find(&tile);
    ADT_ASSERT(index < children());
    if (_dragSource == &tile)
        _dragSource = nullptr;
    remove(index);
    delete &tile;

    forceEnter = true;
    const bool entered = sourcePanel(dynamic_cast<LaunchItemPanel*>(child(std::min(index, children() - 1))));
    forceEnter = false;
    ADT_ASSERT(entered);
    need_relayout();
    damage_viewport();
}

} // namespace gui
