#include "thinclient/syswin/agent_name_editor.h"

#include "adt/adt_assert.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/widgets/edit_style.h"
#include "thinclient/gui/widgets/label_style.h"
#include "thinclient/syswin/launch_configuration.h"
#include "thinclient/syswin/launch_panel_styles.h"

namespace gui {

LaunchItemsPanel::AgentNameEditor::AgentNameEditor(LaunchConfigItemPanel& tile)
    : ViewPortAwareWindow("", 0x8038), title("Изменить заголовок", ws0x0), defaultTitle("По умолчанию"),
      saveButton("Сохранить", 0), _tile(tile)
{
    clientSize(Width, Height);
    adt::SharedPtr<EditStyle> edit = editStyle();
    adt::SharedPtr<LabelStyle> titleStyle(new LabelStyle(LabelStyle::defaultStyleRef()));
    titleStyle->font = edit->font;
    titleStyle->fontSize = 18;
    title.style(std::move(titleStyle));

    caption.input.style = edit;
    caption.copy_tooltip(tile.item->agent.c_str());
    caption.finishSignal.attach(this, onEditEnd);
    defaultTitle._style = checkBoxStyle();
    defaultTitle.callback(onDefaultTitleClick, this);
    saveButton.style(buttonStyle());
    saveButton.callback(onSaveClick, this);

    if (tile.item->caption.Length())
        caption.input.value(tile.item->caption.c_str());
    deriveDefaultTitle();

    add(&title);
    add(&caption);
    add(&defaultTitle);
    add(&saveButton);
    placeChildren();
}

LaunchItemsPanel::AgentNameEditor::~AgentNameEditor()
{
    remove(&saveButton);
    remove(&defaultTitle);
    remove(&caption);
    remove(&title);
}

// One column of 240 centred in the client area: the title, a gap of 50,
// the caption, 15, the check box, 25, the button.
void LaunchItemsPanel::AgentNameEditor::placeChildren()
{
    const int cx = x() + client_dx() + (w() - client_dw() - 240) / 2;
    const int cy = y() + client_dy() + 10;
    title.resize(cx, cy, 240, 18);
    caption.resize(cx, cy + 68, 240, 30);
    defaultTitle.resize(cx, cy + 113, 240, 30);
    saveButton.resize(cx + (240 - 120) / 2, cy + 168, 120, 40);
}

void LaunchItemsPanel::AgentNameEditor::layout()
{
    ViewPortAwareWindow::layout();
    placeChildren();
}

adt::LongString LaunchItemsPanel::AgentNameEditor::text() const
{
    return adt::LongString(caption.input.value());
}

void LaunchItemsPanel::AgentNameEditor::deriveDefaultTitle()
{
    if (caption.input.size() > 0) {
        defaultTitle.setCheckBoxState(CheckBoxUnchecked);
        defaultTitle.activate();
    } else {
        defaultTitle.setCheckBoxState(CheckBoxChecked);
        defaultTitle.deactivate();
    }
}

void LaunchItemsPanel::AgentNameEditor::onEditEnd(core::Signal& signal)
{
    static_cast<AgentNameEditor*>(signal.receiver)->deriveDefaultTitle();
}

void LaunchItemsPanel::AgentNameEditor::onDefaultTitleClick(Fl_Widget*, void* data)
{
    auto* editor = static_cast<AgentNameEditor*>(data);
    if (editor->caption.input.size() > 0)
        editor->caption.input.value("");
    editor->deriveDefaultTitle();
}

void LaunchItemsPanel::AgentNameEditor::onSaveClick(Fl_Widget*, void* data)
{
    static_cast<AgentNameEditor*>(data)->modalResult(1);
}

int LaunchItemsPanel::AgentNameEditor::handle(int event)
{
    if (event == FL_KEYDOWN) {
        const int key = Fl::event_key();
        if (key == FL_Enter || key == FL_KP_Enter) {
            modalResult(1);
            return 1;
        }
        if (key == FL_Escape) {
            modalResult(2);
            return 1;
        }
    }
    if (event == FL_SHOW) {
        const int result = Window::handle(event);
        Fl::focus(&caption.input);
        return result;
    }
    return Window::handle(event);
}

// --- the panel's side

void LaunchItemsPanel::changeAgentName(LaunchConfigItemPanel& tile)
{
    const bool current = sourcePanel(&tile);
    ADT_ASSERT(current);
    freeDialog();
    adt::UniquePtr<Window> editor(new AgentNameEditor(tile));
    showModalDialog(std::move(editor), changeAgentName, waitDialog);
}

void LaunchItemsPanel::changeAgentName(core::Signal& signal)
{
    auto* panel = static_cast<LaunchItemsPanel*>(signal.receiver);
    panel->launchPanel.keyboardMode = true;
    panel->ignoreNextMove = true;
    auto* editor = dynamic_cast<AgentNameEditor*>(panel->_dialog.get());
    ADT_ASSERT(editor != nullptr);
    if (editor->modalResult() != 1 || panel->connecting) {
        panel->freeDialog();
        return;
    }
    LaunchConfigItemPanel& tile = editor->configPanel();
    ADT_ASSERT(&tile == panel->_current);
    const adt::LongString text = editor->text();
    if (!text.Equals(tile.item->caption)) {
        tile.item->caption = text;
        tile.item->flags |= LaunchItem::MODIFIED;
    }
    tile.need_relayout();
    damage_viewport();
    panel->freeDialog();
}

} // namespace gui
