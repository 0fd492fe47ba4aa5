// The dialog in which the user adds a saved connection of the start screen
// or changes one: user, server, agent, authorization key and the two login
// switches, with pick lists of remembered users and servers, the agents the
// server names on demand and the installed keys. It closes with Save (store
// only) or Login (store and connect).
#pragma once

#include <cstdint>

#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_image.h"
#include "thinclient/gui/widgets/gui_window.h"
#include "thinclient/syswin/agent_list_request.h"
#include "thinclient/syswin/launch_panel.h"
#include "thinclient/syswin/popup_search_input.h"

namespace gui {

class CheckboxStyle;
class EditStyle;

// The key input: the list opens whole and typing never filters it.
class ListOnlyPopupSearchInput : public PopupInputBase {
public:
    explicit ListOnlyPopupSearchInput(PopupSearchHost* host);

    adt::UniquePtr<InplacePopupList> popupDialog(adt::SharedPtr<WindowStyle>&& style) override;
    void beforePopup() override;
    void endPopup() override;
    bool prefilter() override { return true; }

    // Set when a popup of the input has ended.
    bool editEnded = false;

private:
    static void rowChanged(core::Signal& signal);
    void refreshTooltip();
};

// A window of the start screen's dialogs.
class LaunchItemsPanel::LaunchItemEditor : public ViewPortAwareWindow,
                                           public LoadAgentsListTaskHost,
                                           public PopupSearchHostBase {
public:
    // Bits of flags.
    enum : uint8_t {
        AgentsLoaded = 0x01,
        SaveOnly = 0x02,
        ShiftList = 0x04,
        ResetFilter = 0x08,
    };
    // The host's own bit of hostFlags, beside the base's.
    enum : uint8_t { ShowWholeWhenLoaded = 0x02 };

    // The client area, inside the border, the shadow and the caption.
    static constexpr int Width = 390;
    static constexpr int Height = 533;

    // Empty, asking for the password, buttons disabled; source is the tile
    // of the connection being changed, null for a new one. The caller fills
    // the inputs and then calls setupPickList.
    explicit LaunchItemEditor(LaunchConfigItemPanel* source);
    // The editor over item again, after a login attempt from it.
    LaunchItemEditor(LaunchItemsPanel& panel, adt::SharedPtr<LaunchItem>&& item, LaunchConfigItemPanel* source);
    ~LaunchItemEditor() override;

    void setupPickList(LaunchItemsPanel& panel);
    // The edited item, created when there was none; after result 1.
    adt::SharedPtr<LaunchItem> value() const;
    bool saveOnly() const { return (flags & SaveOnly) != 0; }
    bool agentsLoading() const { return static_cast<bool>(_loadAgentsListTask); }
    bool agentsLoaded() const { return (flags & AgentsLoaded) != 0; }
    const LoadAgentsListTask* loadAgentsListTask() const { return _loadAgentsListTask.get(); }

    void notifyAgentsListReady(adt::Array<adt::LongString>&& names) override;

    bool beginPopup(PopupSearchObject& object, bool byTyping) override;
    bool isListDataPostpone(const PopupSearchObject& object) const override;
    bool invokePopupButtonClickEvent(PopupSearchObject& object) override;
    bool needResetFilterState(const PopupSearchObject& object) const override;

    int handle(int event) override;

    void onInputEditEnd();
    void onLoginAsCurrentUserChange();
    void onSaveButtonClick();
    void onLoginButtonClick();
    void updateOldServerName();
    void userNamesInplacePopup();
    void serverInplacePopup();
    void authorizationKeyInplacePopup();
    void agentInplacePopup();
    // The agent list button.
    void agentButtonClick();

    // The window's client area, laid out as the grid of the dialog.
    Group body;
    Image logo;
    PopupSearchInput _userName;
    PopupSearchInput _server;
    PopupSearchInput _agent;
    ListOnlyPopupSearchInput _authorizedKey;
    CheckButton askPassword;
    CheckButton loginAsCurrentUser;
    Button saveButton;
    Button loginButton;

    uint8_t flags = 0;
    adt::LongString oldServerName;
    LaunchConfigItemPanel* sourceTile;

private:
    void build();
    void openOrReload(bool shiftRequest, bool fromButton);
    void startLoad(bool shiftLoad, bool whole);
    // A popup hidden since the last frame is ended now, so that its input
    // may open again at once.
    void settlePopup();
    bool shiftHeld() const;

    static void textChanged(Fl_Widget*, void* editor);
    static void serverTextChanged(Fl_Widget*, void* editor);
    static void editEnded(core::Signal& signal);
    static void serverEditEnded(core::Signal& signal);
    static void domainChanged(Fl_Widget*, void* editor);
    static void listButtonClicked(Fl_Widget* button, void* editor);
    static void agentButtonClicked(Fl_Widget*, void* editor);
    static void saveClicked(Fl_Widget*, void* editor);
    static void loginClicked(Fl_Widget*, void* editor);

    adt::UniquePtr<LoadAgentsListTask> _loadAgentsListTask;
    adt::SharedPtr<WindowStyle> _popupStyle;
    mutable adt::SharedPtr<LaunchItem> _launchItem;
    adt::SharedPtr<EditStyle> _editStyle;
    adt::SharedPtr<CheckboxStyle> _checkBoxStyle;
};

} // namespace gui
