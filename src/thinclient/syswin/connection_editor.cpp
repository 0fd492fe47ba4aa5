#include "thinclient/syswin/connection_editor.h"

#include <cstring>

#include "adt/adt_assert.h"
#include "adt/adt_buffer.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/widgets/button_style.h"
#include "thinclient/gui/widgets/edit_style.h"
#include "thinclient/gui/widgets/gui_grid_layout.h"
#include "thinclient/gui/widgets/radio_button_style.h"
#include "thinclient/gui/widgets/window_style.h"
#include "thinclient/syswin/launch_configuration.h"
#include "thinclient/syswin/launch_panel_styles.h"
#include "thinclient/syswin/launch_pictures.h"
#include "thinclient/syswin/login_history.h"

namespace gui {

namespace {

const char* const UserNameInlineTooltip = "Имя пользователя";
const char* const UserNameTooltip = "Введите имя пользователя";
const char* const UserNameButtonTooltip = "Показать список имён пользователей";
const char* const ServerInlineTooltip = "Сервер";
const char* const ServerTooltip = "Введите наименование сервера для подключения";
const char* const ServerButtonTooltip = "Показать список серверов";
const char* const AgentInlineTooltip = "Агент";
const char* const AgentTooltip = "Выберите/введите наименование агента (базы данных) для подключения";
const char* const AgentButtonTooltip = "Показать список агентов";
const char* const KeyInlineTooltip = "Ключ авторизации";
const char* const KeyTooltip = "Выберите ключ авторизации из списка подключённых к системе";
const char* const KeyButtonTooltip = "Показать список ключей авторизации";
const char* const AskPassword = "Показывать окно ввода логина/пароля";
const char* const AskPasswordTooltip = "Отображать окно авторизации при последующих подключениях";
const char* const LoginAsCurrentUser = "Доменная аутентификация";
const char* const LoginAsCurrentUserTooltip = "Вход в систему с помощью текущей учётной записи в операционной системе";

bool sameText(const adt::LongString& a, const char* b, int bLength)
{
    return a.Length() == bLength && std::memcmp(a.c_str(), b, size_t(bLength)) == 0;
}

void place(Fl_Widget& w, int row, int column, int span, int width, int height)
{
    w.size(width, height);
    if (auto* a = dynamic_cast<Alignable*>(&w)) {
        Ranking* r = a->rank();
        r->row = row;
        r->column = column;
        r->colSpan = span;
    }
}

void describeInput(InputGroup& input, const char* inlineTooltip, const char* tooltip, const char* buttonTooltip)
{
    input.input.placeholderText = const_cast<char*>(inlineTooltip);
    input.input.ownsPlaceholder = false;
    input.input.showPlaceholder = true;
    input.Fl_Widget::tooltip(tooltip);
    input.input.tooltip(tooltip);
    input.typeButton1.tooltip(buttonTooltip);
}

// Copies text into field when they differ; answers whether it did.
bool takeText(adt::LongString& field, const InputGroup& input)
{
    if (sameText(field, input.input.value(), input.input.size()))
        return false;
    field = adt::LongString(input.input.value(), input.input.size());
    return true;
}

void setText(InputGroup& input, const adt::LongString& text)
{
    if (!sameText(text, input.input.value(), input.input.size()))
        input.input.value(text.c_str(), text.Length());
}

} // namespace

// ------------------------------------------------- ListOnlyPopupSearchInput

ListOnlyPopupSearchInput::ListOnlyPopupSearchInput(PopupSearchHost* host) : PopupInputBase(host) {}

void ListOnlyPopupSearchInput::refreshTooltip()
{
    input.tooltip(Fl_Widget::tooltip());
}

void ListOnlyPopupSearchInput::beforePopup()
{
    editEnded = false;
    refreshTooltip();
}

adt::UniquePtr<InplacePopupList> ListOnlyPopupSearchInput::popupDialog(adt::SharedPtr<WindowStyle>&& style)
{
    ADT_ASSERT(input.listData);
    adt::UniquePtr<InplacePopupList> popup(new InplacePopupList(input.listData, &input, 0));
    adt::SharedPtr<WindowStyle> own = style ? static_cast<adt::SharedPtr<WindowStyle>&&>(style) : WindowStyle::defaultStyle();
    const int radius = own->radius;
    popup->style(static_cast<adt::SharedPtr<WindowStyle>&&>(own));
    popup->anchor(x(), y(), x() + w() - 5 - 2 * radius, y() + h());
    popup->rowChanged.attach(this, rowChanged);
    return popup;
}

void ListOnlyPopupSearchInput::rowChanged(core::Signal& signal)
{
    auto* self = dynamic_cast<ListOnlyPopupSearchInput*>(signal.receiver);
    const int row = signal.intData;
    if (!self || row < 0 || !self->input.listData || row >= self->input.listData->getRowCount())
        return;
    adt::LongString rowText;
    self->input.listData->getRowText(row, rowText);
    setText(*self, rowText);
}

void ListOnlyPopupSearchInput::endPopup()
{
    ADT_ASSERT(state == State::PopupActive);
    state = State::Ready;
    host->endPopup();
    editEnded = true;
    refreshTooltip();
}

// ---------------------------------------------------------- LaunchItemEditor

LaunchItemsPanel::LaunchItemEditor::LaunchItemEditor(LaunchConfigItemPanel* source)
    : ViewPortAwareWindow(adt::LongString(""), 0x8030),
      body(nullptr, ws0x0),
      _userName(this),
      _server(this),
      _agent(this),
      _authorizedKey(this),
      askPassword(AskPassword),
      loginAsCurrentUser(LoginAsCurrentUser),
      saveButton("Сохранить", 0),
      loginButton("Войти", 0),
      sourceTile(source)
{
    build();
}

LaunchItemsPanel::LaunchItemEditor::LaunchItemEditor(LaunchItemsPanel& panel, adt::SharedPtr<LaunchItem>&& item,
                                                     LaunchConfigItemPanel* source)
    : LaunchItemEditor(source)
{
    ADT_ASSERT(item);
    _launchItem = static_cast<adt::SharedPtr<LaunchItem>&&>(item);
    setText(_userName, _launchItem->user);
    setText(_server, _launchItem->server);
    setText(_agent, _launchItem->agent);
    askPassword.setCheckBoxState((_launchItem->flags & LaunchItem::ASK_FOR_LOGIN) ? CheckBoxChecked : CheckBoxUnchecked);
    const bool domain = (_launchItem->flags & LaunchItem::DOMAIN_AUTHENTICATION) != 0;
    loginAsCurrentUser.setCheckBoxState(domain ? CheckBoxChecked : CheckBoxUnchecked);
    if (domain) {
        _userName.deactivate();
        _authorizedKey.deactivate();
    }
    onInputEditEnd();
    setupPickList(panel);
    setText(_authorizedKey, _launchItem->authorizationKey);
}

void LaunchItemsPanel::LaunchItemEditor::build()
{
    clientSize(Width, Height);
    _editStyle = editStyle();
    _checkBoxStyle = checkBoxStyle();

    auto* grid = new GridLayout();
    grid->automaticLayoutSize(false, false);
    grid->_marginLeft = 30;
    grid->_marginRight = 30;
    grid->_marginTop = 10;
    grid->_marginBottom = 10;
    auto* columns = new LayoutColumns();
    const int columnSizes[3][2] = {{160, 5}, {0, 5}, {160, 0}};
    for (const auto& c : columnSizes) {
        LayoutColumn column;
        column.flags = 0;
        column.size = c[0];
        column.gap = c[1];
        column.ranging = c[0] == 0 ? lrStretch : lrAuto;
        columns->pushBack(column);
    }
    auto* rows = new LayoutRows();
    const int rowSizes[8][2] = {{128, 50}, {30, 25}, {30, 25}, {30, 25}, {30, 15}, {30, 10}, {30, 15}, {40, 0}};
    for (const auto& r : rowSizes) {
        LayoutRow row;
        row.flags = 0;
        row.size = r[0];
        row.gap = r[1];
        rows->pushBack(row);
    }
    grid->setColumns(columns);
    grid->setRows(rows);
    body.setLayout(grid);
    body.widgetAlign(waClient);

    adt::MemoryBuffer picture;
    picture.Append(launch_picture_logo, launch_picture_logo_size);
    logo.setContent(static_cast<adt::MemoryBuffer&&>(picture));
    logo.setResourceParams(false, true, true, true, false);
    place(logo, 0, 0, 3, 128, 128);
    place(_userName, 1, 0, 3, 285, 30);
    place(_server, 2, 0, 3, 285, 30);
    place(_agent, 3, 0, 3, 285, 30);
    place(_authorizedKey, 4, 0, 3, 285, 30);
    place(askPassword, 5, 0, 3, 240, 30);
    place(loginAsCurrentUser, 6, 0, 3, 240, 30);
    place(saveButton, 7, 0, 1, 120, 40);
    place(loginButton, 7, 2, 1, 120, 40);

    for (InputGroup* input : {static_cast<InputGroup*>(&_userName), static_cast<InputGroup*>(&_server),
                              static_cast<InputGroup*>(&_agent), static_cast<InputGroup*>(&_authorizedKey)})
        input->style(adt::SharedPtr<EditStyle>(_editStyle));
    describeInput(_userName, UserNameInlineTooltip, UserNameTooltip, UserNameButtonTooltip);
    describeInput(_server, ServerInlineTooltip, ServerTooltip, ServerButtonTooltip);
    describeInput(_agent, AgentInlineTooltip, AgentTooltip, AgentButtonTooltip);
    describeInput(_authorizedKey, KeyInlineTooltip, KeyTooltip, KeyButtonTooltip);
    _agent.uiType(2, 0);
    _agent.typeButton1.callback(agentButtonClicked, this);

    for (CheckButton* check : {&askPassword, &loginAsCurrentUser})
        check->_style = _checkBoxStyle;
    askPassword.tooltip(AskPasswordTooltip);
    loginAsCurrentUser.tooltip(LoginAsCurrentUserTooltip);
    askPassword.setCheckBoxState(CheckBoxChecked);
    saveButton.style(buttonStyle());
    loginButton.style(buttonStyle());
    saveButton.deactivate();
    loginButton.deactivate();

    body << logo;
    body << _userName;
    body << _server;
    body << _agent;
    body << _authorizedKey;
    body << askPassword;
    body << loginAsCurrentUser;
    body << saveButton;
    body << loginButton;
    add(body);

    _userName.callback(textChanged, this);
    _server.callback(serverTextChanged, this);
    _userName.finishSignal.attach(this, editEnded);
    _server.finishSignal.attach(this, serverEditEnded);
    loginAsCurrentUser.callback(domainChanged, this);
    saveButton.callback(saveClicked, this);
    loginButton.callback(loginClicked, this);
}

LaunchItemsPanel::LaunchItemEditor::~LaunchItemEditor()
{
    Fl::remove_timeout(waitPopup, this);
    // A late agent list must not reach a destroyed editor.
    _loadAgentsListTask.free();
    _popup.free();
    _currentObject = nullptr;
    // The groups hold members of this object: they must not delete them.
    body.removeAll();
    releaseMemberChildren();
}

void LaunchItemsPanel::LaunchItemEditor::setupPickList(LaunchItemsPanel& panel)
{
    const LoginHistory& history = *panel.loginHistory();
    const LaunchConfiguration& configuration = *panel.launchConfiguration();

    adt::SharedPtr<TextInplaceListData> users = userListData(history, configuration);
    if (users->getRowCount() > 0) {
        _userName.setListData(*users);
        _userName.uiType(2, 0);
        _userName.typeButton1.callback(listButtonClicked, this);
    }

    adt::Array<adt::LongString> servers;
    auto addServer = [&servers](const adt::LongString& server) {
        if (server.Length() == 0)
            return;
        for (size_t i = 0; i < servers.count(); ++i)
            if (servers[i].Equals(server))
                return;
        servers.pushBack(server);
    };
    for (size_t i = 0; i < history.servers.count(); ++i)
        addServer(history.servers[i].server);
    for (size_t i = 0; i < configuration.items.count(); ++i)
        addServer(configuration.items[i]->server);
    if (servers.count() > 0) {
        _server.setListData(TextInplaceListData(servers));
        _server.uiType(2, 0);
        _server.typeButton1.callback(listButtonClicked, this);
    }

    adt::SharedPtr<TextInplaceListData> keys = panel.authorizationKeysListData();
    if (keys->getRowCount() > 0) {
        _authorizedKey.input.setListData(adt::SharedPtr<InplaceListData>(keys), nullptr, 0, adt::LongString());
        _authorizedKey.uiType(2, 0);
        _authorizedKey.typeButton1.callback(listButtonClicked, this);
    } else {
        _authorizedKey.hide();
    }
}

adt::SharedPtr<LaunchItem> LaunchItemsPanel::LaunchItemEditor::value() const
{
    if (!_launchItem)
        _launchItem = new LaunchItem;
    LaunchItem& item = *_launchItem;
    bool modified = false;
    modified |= takeText(item.user, _userName);
    modified |= takeText(item.server, _server);
    modified |= takeText(item.agent, _agent);
    if (sourceTile && sourceTile->item && !item.caption.Equals(sourceTile->item->caption)) {
        item.caption = sourceTile->item->caption;
        modified = true;
    }
    modified |= takeText(item.authorizationKey, _authorizedKey);
    const struct {
        uint8_t bit;
        const CheckButton& check;
    } switches[] = {{LaunchItem::ASK_FOR_LOGIN, askPassword}, {LaunchItem::DOMAIN_AUTHENTICATION, loginAsCurrentUser}};
    for (const auto& s : switches) {
        const bool on = s.check.checkBoxState() == CheckBoxChecked;
        if (((item.flags & s.bit) != 0) != on) {
            item.flags = uint8_t(on ? item.flags | s.bit : item.flags & ~s.bit);
            modified = true;
        }
    }
    if (modified)
        item.flags |= LaunchItem::MODIFIED;
    return _launchItem;
}

// ----------------------------------------------------------- Buttons, keys

void LaunchItemsPanel::LaunchItemEditor::onInputEditEnd()
{
    const bool user = _userName.input.size() > 0 || !_userName.active();
    const bool server = _server.input.size() > 0 || !_server.active();
    for (Button* b : {&saveButton, &loginButton}) {
        if (user && server)
            b->activate();
        else
            b->deactivate();
    }
}

void LaunchItemsPanel::LaunchItemEditor::onLoginAsCurrentUserChange()
{
    const bool domain = loginAsCurrentUser.checkBoxState() == CheckBoxChecked;
    for (InputGroup* input : {static_cast<InputGroup*>(&_userName), static_cast<InputGroup*>(&_authorizedKey)}) {
        if (domain)
            input->deactivate();
        else
            input->activate();
    }
    onInputEditEnd();
}

void LaunchItemsPanel::LaunchItemEditor::onSaveButtonClick()
{
    flags |= SaveOnly;
    modalResult(1);
}

void LaunchItemsPanel::LaunchItemEditor::onLoginButtonClick()
{
    flags &= uint8_t(~SaveOnly);
    modalResult(1);
}

int LaunchItemsPanel::LaunchItemEditor::handle(int event)
{
    if (event == FL_KEYDOWN && Fl::event_key() == FL_Escape) {
        modalResult(2);
        return 1;
    }
    const int used = Window::handle(event);
    if (event == FL_SHOW)
        take_focus();
    return used;
}

void LaunchItemsPanel::LaunchItemEditor::textChanged(Fl_Widget*, void* editor)
{
    static_cast<LaunchItemEditor*>(editor)->onInputEditEnd();
}

void LaunchItemsPanel::LaunchItemEditor::serverTextChanged(Fl_Widget*, void* editor)
{
    auto* self = static_cast<LaunchItemEditor*>(editor);
    self->onInputEditEnd();
    self->updateOldServerName();
}

void LaunchItemsPanel::LaunchItemEditor::editEnded(core::Signal& signal)
{
    if (auto* self = dynamic_cast<LaunchItemEditor*>(signal.receiver))
        self->onInputEditEnd();
}

void LaunchItemsPanel::LaunchItemEditor::serverEditEnded(core::Signal& signal)
{
    auto* self = dynamic_cast<LaunchItemEditor*>(signal.receiver);
    if (!self)
        return;
    self->onInputEditEnd();
    Fl_Widget* focus = Fl::focus();
    if (!focus || !(focus == &self->_server || focus->inside(&self->_server)))
        self->updateOldServerName();
}

void LaunchItemsPanel::LaunchItemEditor::domainChanged(Fl_Widget*, void* editor)
{
    static_cast<LaunchItemEditor*>(editor)->onLoginAsCurrentUserChange();
}

void LaunchItemsPanel::LaunchItemEditor::saveClicked(Fl_Widget*, void* editor)
{
    static_cast<LaunchItemEditor*>(editor)->onSaveButtonClick();
}

void LaunchItemsPanel::LaunchItemEditor::loginClicked(Fl_Widget*, void* editor)
{
    static_cast<LaunchItemEditor*>(editor)->onLoginButtonClick();
}

void LaunchItemsPanel::LaunchItemEditor::listButtonClicked(Fl_Widget* button, void* editor)
{
    auto* self = static_cast<LaunchItemEditor*>(editor);
    for (PopupInputBase* input : {static_cast<PopupInputBase*>(&self->_userName),
                                  static_cast<PopupInputBase*>(&self->_server),
                                  static_cast<PopupInputBase*>(&self->_authorizedKey)}) {
        if (button->inside(input)) {
            self->invokePopupButtonClickEvent(*input);
            return;
        }
    }
}

void LaunchItemsPanel::LaunchItemEditor::agentButtonClicked(Fl_Widget*, void* editor)
{
    static_cast<LaunchItemEditor*>(editor)->agentButtonClick();
}

bool LaunchItemsPanel::LaunchItemEditor::shiftHeld() const
{
    return Fl::event_state(FL_SHIFT) != 0;
}

// ------------------------------------------------------------------ Lists

void LaunchItemsPanel::LaunchItemEditor::settlePopup()
{
    if (_popup && !_popup->visible() && _currentObject) {
        Fl::remove_timeout(waitPopup, this);
        _currentObject->endPopup();
    }
}

bool LaunchItemsPanel::LaunchItemEditor::invokePopupButtonClickEvent(PopupSearchObject& object)
{
    if (&object == &_agent) {
        // Alt+Down: while a load runs it only upgrades a typed request to a Shift load.
        if (agentsLoading() && ((hostFlags & OpenedFromButton) || !shiftHeld()))
            return false;
        agentButtonClick();
        return true;
    }
    hostFlags |= OpenedFromButton;
    if (&object == &_userName)
        userNamesInplacePopup();
    else if (&object == &_server)
        serverInplacePopup();
    else if (&object == &_authorizedKey)
        authorizationKeyInplacePopup();
    else
        ADT_UNHANDLED_SWITCH(0);
    return true;
}

void LaunchItemsPanel::LaunchItemEditor::userNamesInplacePopup()
{
    settlePopup();
    ADT_MUST_BE_TRUE(_userName.invokePopup(false));
}

void LaunchItemsPanel::LaunchItemEditor::serverInplacePopup()
{
    settlePopup();
    ADT_MUST_BE_TRUE(_server.invokePopup(false));
}

void LaunchItemsPanel::LaunchItemEditor::authorizationKeyInplacePopup()
{
    settlePopup();
    ADT_MUST_BE_TRUE(_authorizedKey.invokePopup(false));
}

void LaunchItemsPanel::LaunchItemEditor::agentButtonClick()
{
    flags |= ResetFilter;
    hostFlags |= OpenedFromButton;
    agentInplacePopup();
}

void LaunchItemsPanel::LaunchItemEditor::updateOldServerName()
{
    if (sameText(oldServerName, _server.input.value(), _server.input.size()))
        return;
    flags &= uint8_t(~AgentsLoaded);
    oldServerName = _server.text();
}

void LaunchItemsPanel::LaunchItemEditor::agentInplacePopup()
{
    const bool fromButton = (hostFlags & OpenedFromButton) != 0;
    const bool shift = shiftHeld();
    if (fromButton && shift) {
        if (agentsLoaded()) {
            openOrReload(true, fromButton);
        } else if (agentsLoading() && _loadAgentsListTask->omitAgent()) {
            return;
        } else {
            _loadAgentsListTask.free();
            startLoad(true, true);
        }
        return;
    }
    if (agentsLoaded())
        openOrReload(false, fromButton);
    else if (!agentsLoading())
        startLoad(false, fromButton);
}

void LaunchItemsPanel::LaunchItemEditor::openOrReload(bool shiftRequest, bool fromButton)
{
    ADT_ASSERT(!agentsLoading());
    updateOldServerName();
    if (agentsLoaded() && ((flags & ShiftList) || !shiftRequest)) {
        settlePopup();
        ADT_MUST_BE_TRUE(_agent.invokePopup(false));
        flags &= uint8_t(~ResetFilter);
        return;
    }
    flags &= uint8_t(~AgentsLoaded);
    startLoad(shiftRequest, fromButton);
}

void LaunchItemsPanel::LaunchItemEditor::startLoad(bool shiftLoad, bool whole)
{
    Fl::focus(&_agent.input);
    hostFlags = uint8_t(whole ? hostFlags | ShowWholeWhenLoaded : hostFlags & ~ShowWholeWhenLoaded);
    flags = uint8_t(shiftLoad ? flags | ShiftList : flags & ~ShiftList);
    _loadAgentsListTask.free();
    _loadAgentsListTask = new LoadAgentsListTask(this, _server.text(), shiftLoad);
}

void LaunchItemsPanel::LaunchItemEditor::notifyAgentsListReady(adt::Array<adt::LongString>&& names)
{
    _loadAgentsListTask.free();
    flags |= AgentsLoaded | ResetFilter;
    const bool whole = (hostFlags & ShowWholeWhenLoaded) != 0;
    hostFlags &= uint8_t(~ShowWholeWhenLoaded);
    _agent.setListData(static_cast<adt::Array<adt::LongString>&&>(names), whole, _agent);
    if (Fl::focus() == &_agent.input)
        _agent.invokePopup((hostFlags & OpenedFromButton) == 0);
}

bool LaunchItemsPanel::LaunchItemEditor::beginPopup(PopupSearchObject& object, bool byTyping)
{
    const bool shift = shiftHeld();
    if (agentsLoading()) {
        if (hostFlags & OpenedFromButton) {
            if (byTyping)
                return false;
        } else if (!shift) {
            return false;
        } else {
            hostFlags = uint8_t(byTyping ? hostFlags & ~OpenedFromButton : hostFlags | OpenedFromButton);
        }
    } else {
        hostFlags = uint8_t(byTyping ? hostFlags & ~OpenedFromButton : hostFlags | OpenedFromButton);
    }
    if (&object == &_agent && (!agentsLoaded() || (!byTyping && !(flags & ShiftList) && shift))) {
        agentInplacePopup();
        return false;
    }
    if (!object.prefilter())
        return false;
    object.beforePopup();
    if (!_popupStyle) {
        _popupStyle = popupMenuStyle();
        _popupStyle->setEdgeColor(_editStyle->focusEdgeColor);
    }
    adt::UniquePtr<InplacePopupList> popup = object.popupDialog(adt::SharedPtr<WindowStyle>(_popupStyle));
    endOpenPopup();
    showSearchPopup(static_cast<adt::UniquePtr<InplacePopupList>&&>(popup), this);
    flags &= uint8_t(~ResetFilter);
    _currentObject = &object;
    return true;
}

bool LaunchItemsPanel::LaunchItemEditor::isListDataPostpone(const PopupSearchObject& object) const
{
    if (&object == &_agent)
        return !agentsLoaded();
    if (&object == &_userName || &object == &_server || &object == &_authorizedKey)
        return false;
    ADT_UNHANDLED_SWITCH(0);
    return false;
}

bool LaunchItemsPanel::LaunchItemEditor::needResetFilterState(const PopupSearchObject& object) const
{
    if (&object == &_agent) {
        ADT_ASSERT(agentsLoaded());
        return (flags & ResetFilter) != 0;
    }
    if (&object == &_userName || &object == &_server || &object == &_authorizedKey)
        return true;
    ADT_UNHANDLED_SWITCH(0);
    return false;
}

} // namespace gui
