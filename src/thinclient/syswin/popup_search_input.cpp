#include "thinclient/syswin/popup_search_input.h"

#include <cstring>

#include "adt/adt_assert.h"
#include "adt/adt_folder.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_string_view.h"
#include "thinclient/core/desktop_services.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/widgets/edit_style.h"
#include "thinclient/gui/widgets/window_style.h"
#include "thinclient/syswin/launch_configuration.h"
#include "thinclient/syswin/launch_panel.h"
#include "thinclient/syswin/login_history.h"

namespace gui {

namespace {

bool sameText(const adt::LongString& a, const char* b, int bLength)
{
    return a.Length() == bLength && std::memcmp(a.c_str(), b, size_t(bLength)) == 0;
}

bool containsIgnoringCase(const adt::LongString& candidate, const adt::LongString& text)
{
    return adt::StringView(candidate.c_str()).findIgnoreCase(adt::StringView(text.c_str())) != nullptr;
}

bool listed(const adt::Array<adt::LongString>& names, const adt::LongString& name)
{
    for (size_t i = 0; i < names.count(); ++i)
        if (names[i].Equals(name))
            return true;
    return false;
}

} // namespace

// ------------------------------------------------------ PopupSearchHostBase

PopupSearchHostBase::~PopupSearchHostBase()
{
    Fl::remove_timeout(waitPopup, this);
    _popup.free();
}

void PopupSearchHostBase::abortPopup()
{
    ADT_ASSERT(_popup);
    _popup->modalResult(2);
}

void PopupSearchHostBase::inplacePopup(adt::UniquePtr<InplacePopupList>&& popup)
{
    ADT_ASSERT(!_popup);
    _popup = static_cast<adt::UniquePtr<InplacePopupList>&&>(popup);
}

void PopupSearchHostBase::changeRow(int row, int column)
{
    if (_popup) {
        _popup->updateGrid();
        _popup->changeRow(row, column);
        return;
    }
    pendingRow = row;
    hostFlags |= RowPending;
}

void PopupSearchHostBase::endPopup()
{
    freeDialog();
    _currentObject = nullptr;
}

void PopupSearchHostBase::freeDialog()
{
    ADT_ASSERT(_popup);
    if (_currentObject)
        _currentObject->finishPopup();
    _popup.free();
}

void PopupSearchHostBase::waitPopup(void* host)
{
    ADT_ASSERT(host);
    auto* self = static_cast<PopupSearchHostBase*>(host);
    if (self->_popup && self->_popup->visible()) {
        Fl::repeat_timeout(0, waitPopup, host);
        return;
    }
    if (self->_currentObject)
        self->_currentObject->endPopup();
}

void PopupSearchHostBase::endOpenPopup()
{
    if (!_popup)
        return;
    if (_currentObject)
        _currentObject->endPopup();
    else
        freeDialog();
}

void PopupSearchHostBase::applyPendingRow()
{
    if (!(hostFlags & RowPending))
        return;
    hostFlags &= uint8_t(~RowPending);
    _popup->updateGrid();
    _popup->changeRow(pendingRow, 0);
}

void PopupSearchHostBase::watchPopup()
{
    Fl::remove_timeout(waitPopup, this);
    if (_popup && _popup->visible())
        Fl::add_timeout(0, waitPopup, this);
}

// ----------------------------------------------------------- PopupInputBase

PopupInputBase::PopupInputBase(PopupSearchHost* host) : host(host) {}

adt::LongString PopupInputBase::text() const
{
    return adt::LongString(input.value(), input.size());
}

bool PopupInputBase::invokePopup(bool byTyping)
{
    if (auto* list = dynamic_cast<FilterListData*>(input.listData.get())) {
        if (byTyping)
            list->initialFlags &= uint8_t(~FilterListData::ShowAll);
        else
            list->initialFlags |= FilterListData::ShowAll;
    }
    if (state == State::PopupActive)
        return false;
    if (!host->beginPopup(*this, byTyping))
        return false;
    state = State::PopupActive;
    return true;
}

void PopupInputBase::finishPopup()
{
    ADT_ASSERT(input.listData);
    InplaceListData& list = *input.listData;
    const int row = list.currentIndex();
    if (row < 0 || row >= list.getRowCount())
        return;
    adt::LongString rowText;
    list.getRowText(row, rowText);
    if (sameText(rowText, input.value(), input.size()))
        return;
    input.value(rowText.c_str(), rowText.Length());
    input.do_callback();
}

int PopupInputBase::handle(int event)
{
    if (Fl::focus() == &input) {
        if (event == FL_KEYDOWN && Fl::event_key() == FL_Down && (Fl::event_state() & FL_ALT)) {
            host->invokePopupButtonClickEvent(*this);
            return InputGroup::handle(event);
        }
        if (event == FL_KEYUP && Fl::event_key() == FL_BackSpace) {
            if (input.size() > 0)
                invokePopup(true);
            return 1;
        }
    }
    return InputGroup::handle(event);
}

// --------------------------------------------------------- PopupSearchInput

PopupSearchInput::PopupSearchInput(PopupSearchHost* host) : PopupInputBase(host) {}

void PopupSearchInput::callback(Fl_Callback* fn, void* data)
{
    Fl_Widget::callback(fn, data);
    installRelay();
}

void PopupSearchInput::installRelay()
{
    _savedCallback = input.callback();
    _savedUserData = input.user_data();
    input.callback(relayCallback, this);
}

void PopupSearchInput::relayCallback(Fl_Widget*, void* group)
{
    auto* self = static_cast<PopupSearchInput*>(group);
    Fl_Callback* next = self->_savedCallback;
    void* nextData = self->_savedUserData;
    self->do_callback();
    if (next && next != Fl_Widget::default_callback && next != relayCallback)
        next(&self->input, nextData);
}

bool PopupSearchInput::inputBeginEdit(bool)
{
    if (!active_r())
        return false;
    if (host->currentObject() != this) {
        _keyPending = true;
        invokePopup(true);
        _keyPending = false;
    } else
        ADT_ASSERT(state == State::PopupActive);
    return false;
}

bool PopupSearchInput::prefilter()
{
    if (host->isListDataPostpone(*this))
        return false;
    if (!input.listData)
        return false;
    auto* list = dynamic_cast<FilterListData*>(input.listData.get());
    ADT_ASSERT(list);
    if (host->needResetFilterState(*this))
        list->workingFlags = list->initialFlags;
    if (list->initialFlags & FilterListData::ShowAll)
        return true;
    adt::LongString after = text();
    // Only a keystroke about to be typed counts; a popup opened for another
    // reason must not see the text of some earlier event.
    if (_keyPending && Fl::event() == FL_KEYDOWN && Fl::event_length() > 0 &&
        static_cast<unsigned char>(Fl::event_text()[0]) >= 0x20)
        after.Add(Fl::event_text(), Fl::event_length());
    if (after.Length() == 0 || !list->stopIfEmpty())
        return true;
    for (size_t i = 0; i < list->source.count(); ++i)
        if (containsIgnoringCase(list->source[i], after))
            return true;
    return false;
}

adt::UniquePtr<InplacePopupList> PopupSearchInput::popupDialog(adt::SharedPtr<WindowStyle>&& style)
{
    ADT_ASSERT(input.listData);
    adt::UniquePtr<InplacePopupList> popup(new InplacePopupList(input.listData, &input, 0));
    adt::SharedPtr<WindowStyle> own = style ? static_cast<adt::SharedPtr<WindowStyle>&&>(style) : WindowStyle::defaultStyle();
    const int radius = own->radius;
    popup->style(static_cast<adt::SharedPtr<WindowStyle>&&>(own));
    popup->anchor(x(), y(), x() + w() - 2 * radius - 5, y() + h());
    popup->rowChanged.attach(this, rowChanged);
    if (Fl_Widget::callback() && Fl_Widget::callback() != Fl_Widget::default_callback)
        installRelay();
    return popup;
}

void PopupSearchInput::rowChanged(core::Signal& signal)
{
    auto* self = dynamic_cast<PopupSearchInput*>(signal.receiver);
    const int row = signal.intData;
    if (!self || row < 0 || !self->input.listData || row >= self->input.listData->getRowCount())
        return;
    adt::LongString rowText;
    self->input.listData->getRowText(row, rowText);
    if (!sameText(rowText, self->input.value(), self->input.size()))
        self->input.value(rowText.c_str(), rowText.Length());
    self->do_callback();
}

void PopupSearchInput::refreshTooltip()
{
    const char* own = Fl_Widget::tooltip();
    if (own && *own) {
        input.tooltip(own);
        return;
    }
    int room = w();
    if (formatUiType != 0 && typeNavigator.visible())
        room -= typeNavigator.w();
    fl_font(input.textFont, input.textSize);
    if (input.size() > 0 && fl_width(input.value(), input.size()) >= room) {
        _tooltipText = text();
        input.tooltip(_tooltipText.c_str());
    } else {
        input.tooltip(nullptr);
    }
}

void PopupSearchInput::beforePopup()
{
    input.showPlaceholder = false;
    refreshTooltip();
}

void PopupSearchInput::endPopup()
{
    ADT_ASSERT(state == State::PopupActive);
    host->endPopup();
    state = State::Ready;
    input.showPlaceholder = true;
    refreshTooltip();
    _savedCallback = nullptr;
    _savedUserData = nullptr;
}

void PopupSearchInput::setListData(const TextInplaceListData& source)
{
    const adt::LongString current = text();
    adt::SharedPtr<InplaceListData> list(new AutoCloseFilterListData(host, source.rows));
    input.setListData(list, current.c_str(), current.Length(), adt::LongString());
}

void PopupSearchInput::setListData(adt::Array<adt::LongString> names, bool showAll, PopupSearchObject& object)
{
    const adt::LongString current = text();
    auto* agents = new AgentsFilterListData(host, names, object);
    agents->initialFlags = uint8_t((showAll ? FilterListData::ShowAll : 0) |
                                   (agents->stopIfEmpty() ? 0 : FilterListData::KeepTypedTextOut));
    adt::SharedPtr<InplaceListData> list(agents);
    input.setListData(list, current.c_str(), current.Length(), adt::LongString());
}

// ----------------------------------------------------------- FilterListData

FilterListData::FilterListData(PopupSearchHost* host, const adt::Array<adt::LongString>& source)
    : TextInplaceListData(source), host(host), source(source)
{
    freeText = true;
}

AgentsFilterListData::AgentsFilterListData(PopupSearchHost* host, const adt::Array<adt::LongString>& source,
                                           PopupSearchObject& object)
    : FilterListData(host, source), object(&object)
{
}

void FilterListData::filter(const adt::LongString& text)
{
    if (text.Length() == 0) {
        rows = source;
        return;
    }
    const bool all = (workingFlags & ShowAll) != 0;
    workingFlags &= uint8_t(~ShowAll);
    adt::Array<adt::LongString> result;
    int select = -1;
    for (size_t i = 0; i < source.count(); ++i) {
        if (!all && !containsIgnoringCase(source[i], text))
            continue;
        if (select < 0 && source[i].Equals(text))
            select = int(result.count());
        result.pushBack(source[i]);
    }
    if (select < 0) {
        if (stopIfEmpty() && result.count() == 0) {
            rows = static_cast<adt::Array<adt::LongString>&&>(result);
            host->abortPopup();
            return;
        }
        select = 0;
        if (workingFlags & KeepTypedTextOut) {
            workingFlags &= uint8_t(~KeepTypedTextOut);
        } else {
            adt::Array<adt::LongString> withTyped;
            withTyped.pushBack(text);
            for (size_t i = 0; i < result.count(); ++i)
                withTyped.pushBack(result[i]);
            result = static_cast<adt::Array<adt::LongString>&&>(withTyped);
        }
    }
    rows = static_cast<adt::Array<adt::LongString>&&>(result);
    if (rows.count() == 0 && stopIfEmpty())
        host->abortPopup();
    else
        host->changeRow(select, 0);
}

// ------------------------------------------------------------ PasswordField

PasswordField::PasswordField(adt::SharedPtr<EditStyle>&& editStyle)
{
    style(static_cast<adt::SharedPtr<EditStyle>&&>(editStyle));
    input.type(uchar(Input::Secret | (input.type() & Input::ReadOnlyFlag)));
    uiType(0, ShowIcon);
    buttonTooltip = adt::LongString("Показать пароль");
    extraButton.tooltip(buttonTooltip.c_str());
    extraButton.callback(eyeCallback, this);
}

void PasswordField::eyeCallback(Fl_Widget*, void* field)
{
    static_cast<PasswordField*>(field)->toggleSecret();
}

void PasswordField::toggleSecret()
{
    const uchar readOnly = uchar(input.type() & Input::ReadOnlyFlag);
    const bool secret = input.inputKind() == Input::Secret;
    input.type(uchar((secret ? Input::Normal : Input::Secret) | readOnly));
    buttonTooltip = adt::LongString(secret ? "Скрыть пароль" : "Показать пароль");
    extraButton.tooltip(buttonTooltip.c_str());
    extraButtonImage = secret ? HideIcon : ShowIcon;
    extraButton.image(extraButtonImage);
    input.redraw();
    extraButton.redraw();
}

// ------------------------------------------------------------ List builders

adt::SharedPtr<TextInplaceListData> userListData(const LoginHistory& history, const LaunchConfiguration& configuration)
{
    adt::Array<adt::LongString> names = history.users;
    for (size_t i = 0; i < configuration.items.count(); ++i) {
        const adt::LongString& user = configuration.items[i]->user;
        if (user.Length() != 0 && !listed(names, user))
            names.pushBack(user);
    }
    adt::SharedPtr<TextInplaceListData> list(new TextInplaceListData(names));
    list->freeText = true;
    return list;
}

adt::SharedPtr<TextInplaceListData> authorizationKeysListData()
{
    adt::Array<adt::LongString> names;
    if (authorizedKeyFolder.Length() != 0) {
        static constexpr char Extension[] = ".ppk";
        constexpr int ExtensionLength = int(sizeof Extension - 1);
        for (adt::DirectoryIterator it(authorizedKeyFolder.c_str()); it.hasEntry; it.Next()) {
            if (it.attributes & adt::FileAttrDirectory)
                continue;
            const char* name = it.name.c_str();
            const int length = int(std::strlen(name));
            if (length > ExtensionLength && std::strcmp(name + length - ExtensionLength, Extension) == 0)
                names.pushBack(adt::LongString(name, length - ExtensionLength));
        }
    }
    return adt::SharedPtr<TextInplaceListData>(new TextInplaceListData(names));
}

adt::LongString plainAuthorizationKeyName(const adt::LongString& name)
{
    const char* text = name.c_str();
    if (name.Length() == 0 || (text[0] != '.' && !std::strchr(text, '/') && !std::strstr(text, "..")))
        return name;
    adt::StringBuffer line;
    line.Append("Недопустимое имя ключа авторизации, вход без ключа: ");
    line.Append(text);
    adt::WriteLog(adt::LogWarning, line.c_str());
    return adt::LongString();
}

} // namespace gui
