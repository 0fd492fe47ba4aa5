// Text inputs of the start screen's dialogs that drop down a list of
// candidates (user names, servers, agents, keys) and filter it as the user
// types. A dialog hosting several of them shows one popup list at a time and
// knows which input owns it.
#pragma once

#include <cstdint>
#include <string>

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/gui/grid/gui_inplace_popup_list.h"
#include "thinclient/gui/widgets/gui_inplace_list.h"
#include "thinclient/gui/widgets/gui_input_group.h"

namespace gui {

class EditStyle;
class LaunchConfiguration;
class LoginHistory;
class WindowStyle;

// An input that can own the popup list.
class PopupSearchObject {
public:
    virtual ~PopupSearchObject() = default;
    virtual adt::UniquePtr<InplacePopupList> popupDialog(adt::SharedPtr<WindowStyle>&& style) = 0;
    virtual void beforePopup() = 0;
    // The popup has closed: tidy up and return to the ready state.
    virtual void endPopup() = 0;
    // Copies the chosen row into the input.
    virtual void finishPopup() = 0;
    // Whether a popup should open now.
    virtual bool prefilter() = 0;
};

// The dialog side: it owns the one popup list that may be open.
class PopupSearchHost {
public:
    virtual ~PopupSearchHost() = default;
    virtual bool beginPopup(PopupSearchObject& object, bool byTyping) = 0;
    // Makes row current in the popup; without a popup, remembers it for the next one.
    virtual void changeRow(int row, int column) = 0;
    virtual void endPopup() = 0;
    virtual void abortPopup() = 0;
    // True while the candidates of that input are still being fetched.
    virtual bool isListDataPostpone(const PopupSearchObject& object) const = 0;
    // The drop-down button and Alt+Down.
    virtual bool invokePopupButtonClickEvent(PopupSearchObject& object) = 0;
    virtual PopupSearchObject* currentObject() const = 0;
    // Whether opening a popup for that input restarts the list's one-shot filter flags.
    virtual bool needResetFilterState(const PopupSearchObject& object) const = 0;
};

// A host whose inputs are its members must free the popup in its own
// destructor, before the inputs go: the popup hands the focus and the
// input's callback back to its input when it is destroyed.
class PopupSearchHostBase : public PopupSearchHost {
public:
    // Bits of hostFlags; the others belong to the hosts.
    enum : uint8_t {
        OpenedFromButton = 0x01,
        RowPending = 0x04,
    };

    ~PopupSearchHostBase() override;

    // Without a popup, the row waits for the next one.
    void changeRow(int row, int column) override;
    void endPopup() override;
    void abortPopup() override;
    PopupSearchObject* currentObject() const override { return _currentObject; }

    void inplacePopup(adt::UniquePtr<InplacePopupList>&& popup);
    InplacePopupList* inplacePopup() const { return _popup.get(); }
    // Lets the current object take the chosen row, then destroys the popup.
    void freeDialog();
    // Polls, as a zero-delay timeout, until the popup has closed, then ends
    // it through its object.
    static void waitPopup(void* host);

    // The common part of the hosts' beginPopup: shows the popup as a popup of
    // the host window, applies a pending row and starts watching it.
    template <class T>
    void showSearchPopup(adt::UniquePtr<InplacePopupList>&& popup, T* host)
    {
        inplacePopup(static_cast<adt::UniquePtr<InplacePopupList>&&>(popup));
        _popup->showPopup(host, nullptr, host->parent());
        applyPendingRow();
        watchPopup();
    }

    uint8_t hostFlags = 0;
    int32_t pendingRow = 0;

protected:
    // Ends an open popup (through its object when there is one) before another opens.
    void endOpenPopup();
    void applyPendingRow();
    void watchPopup();

    adt::UniquePtr<InplacePopupList> _popup;
    PopupSearchObject* _currentObject = nullptr;
};

class PopupInputBase : public InputGroup, public PopupSearchObject {
public:
    enum class State : uint8_t { Ready = 0, PopupActive = 1 };

    explicit PopupInputBase(PopupSearchHost* host);

    bool invokePopup(bool byTyping);
    int handle(int event) override;
    bool isPopup() override { return state == State::PopupActive; }
    // The inner input's text.
    adt::LongString text() const;
    // Takes the popup's current row into the input, reporting a change.
    void finishPopup() override;

    PopupSearchHost* host;
    State state = State::Ready;
};

// The filtering input.
class PopupSearchInput : public PopupInputBase {
public:
    explicit PopupSearchInput(PopupSearchHost* host);

    // The group's callback, run on every change of the inner input's text.
    void callback(Fl_Callback* fn, void* data);
    bool inputBeginEdit(bool open) override;

    adt::UniquePtr<InplacePopupList> popupDialog(adt::SharedPtr<WindowStyle>&& style) override;
    void beforePopup() override;
    void endPopup() override;
    bool prefilter() override;

    // An auto-closing copy of the rows of source.
    void setListData(const TextInplaceListData& source);
    // The agents list for the input object.
    void setListData(adt::Array<adt::LongString> names, bool showAll, PopupSearchObject& object);

private:
    static void relayCallback(Fl_Widget* input, void* group);
    static void rowChanged(core::Signal& signal);
    void installRelay();
    void refreshTooltip();

    Fl_Callback* _savedCallback = nullptr;
    void* _savedUserData = nullptr;
    // The tooltip's text while the value shows as the tooltip.
    adt::LongString _tooltipText;
    // A typed key is about to go into the input.
    bool _keyPending = false;
};

// The candidates of a popup search input with its own filter rule.
class FilterListData : public TextInplaceListData {
public:
    enum : uint8_t {
        ShowAll = 0x01,
        KeepTypedTextOut = 0x02,
    };

    FilterListData(PopupSearchHost* host, const adt::Array<adt::LongString>& source);

    void filter(const adt::LongString& text) override;
    // Whether an empty result closes the popup.
    virtual bool stopIfEmpty() const = 0;

    PopupSearchHost* host;
    adt::Array<adt::LongString> source;
    uint8_t initialFlags = 0;
    uint8_t workingFlags = 0;
};

class AutoCloseFilterListData : public FilterListData {
public:
    using FilterListData::FilterListData;
    bool stopIfEmpty() const override { return true; }
};

class AgentsFilterListData : public FilterListData {
public:
    AgentsFilterListData(PopupSearchHost* host, const adt::Array<adt::LongString>& source, PopupSearchObject& object);
    bool stopIfEmpty() const override { return !host->needResetFilterState(*object); }

    PopupSearchObject* object;
};

// A password input with an eye button that shows and hides the password.
class PasswordField : public InputGroup {
public:
    static constexpr int ShowIcon = 668;
    static constexpr int HideIcon = 669;

    explicit PasswordField(adt::SharedPtr<EditStyle>&& style);

    // The eye button.
    void toggleSecret();

    // The button's tooltip lives here.
    adt::LongString buttonTooltip;

private:
    static void eyeCallback(Fl_Widget*, void* field);
};

// User names of the login history, most recent first, then those of the
// saved connections not listed yet; in free-text mode.
adt::SharedPtr<TextInplaceListData> userListData(const LoginHistory& history, const LaunchConfiguration& configuration);
// The key names (".ppk" files, without the extension) of the keys folder, in
// the folder's listing order.
adt::SharedPtr<TextInplaceListData> authorizationKeysListData();
// The key name a connection may use: a plain file name of the keys folder
// (no "/", no leading ".", no ".."). Any other name comes from a hand-edited
// or foreign file and could point outside the folder: it is dropped with a
// warning in the log, and the connection goes without a key.
adt::LongString plainAuthorizationKeyName(const adt::LongString& name);
// Copies the key file into the keys folder (made when missing) for its owner
// alone, replacing a key of that name; answers the file name it took.
// Failures throw with the path.
std::string installAuthorizationKeyFile(const char* source);

} // namespace gui
