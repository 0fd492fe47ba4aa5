#include "thinclient/syswin/choose_value_window.h"

#include <cstring>

#include "thinclient/core/text_utils.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/widgets/gui_widget_utils.h"
#include "thinclient/gui/widgets/radio_button_style.h"

namespace gui {

namespace {

constexpr int keyEscape = 0xff1b;
constexpr int keyF3 = 0xffc0;

// Line breaks do not count in a caption's search.
adt::LongString searchable(const adt::LongString& caption)
{
    adt::LongString out;
    const char* s = caption.c_str();
    for (; s && *s; ++s)
        if (*s != '\n' && *s != '\r')
            out.Add(s, 1);
    return out;
}

bool containsNoCase(const adt::LongString& text, const adt::LongString& what)
{
    const adt::LongString a = core::utf8Lower(adt::StringView(text.c_str() ? text.c_str() : ""));
    const adt::LongString b = core::utf8Lower(adt::StringView(what.c_str() ? what.c_str() : ""));
    return a.c_str() && b.c_str() && std::strstr(a.c_str(), b.c_str()) != nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Grid

ChooseValueGrid::ChooseValueGrid() : Grid(nullptr, false)
{
    box(FL_FLAT_BOX);
    color(49);
    options(NoVertLines | NoHorzLines | NoHeader);
    column = addColumn();
    column->rangable(true);
    column->rangingWidth(1);
    relayout(0x20);
}

ChooseValueGrid::~ChooseValueGrid() = default;

void ChooseValueGrid::toggle(int r)
{
    values[size_t(r)].ticked = !values[size_t(r)].ticked;
    notifyValuesCheckedChanged();
    redraw();
}

void ChooseValueGrid::setValues(adt::Array<ChooseValue, false> v, bool focusFirstChecked)
{
    if (&v != &values)
        values = v;
    rowCount(int(values.count()));
    if (values.count() == 0)
        return;
    int current = 0;
    if (focusFirstChecked) {
        int first = -1, ticked = 0;
        for (int i = 0; i < int(values.count()); ++i)
            if (values[size_t(i)].ticked) {
                if (first < 0)
                    first = i;
                ++ticked;
            }
        if (ticked == 1)
            values[size_t(first)].ticked = false;
        if (first >= 0)
            current = first;
    }
    row(current);
    damage_viewport();
}

void ChooseValueGrid::getSelected(adt::HashTable<core::DoubleTraits, 4>& ids, bool currentIfNone)
{
    ids.Clear();
    if (values.count() == 0)
        return;
    for (size_t i = 0; i < values.count(); ++i)
        if (values[i].ticked)
            ids.Insert(values[i].id);
    if (currentIfNone && ids.Count() == 0 && validRow(row()))
        ids.Insert(values[size_t(row())].id);
}

void ChooseValueGrid::checkAll(bool check)
{
    for (size_t i = 0; i < values.count(); ++i)
        values[i].ticked = check;
    notifyValuesCheckedChanged();
    redraw();
}

bool ChooseValueGrid::searchText(adt::LongString text, int fromRow)
{
    if (!text.Length())
        return false;
    for (int r = std::max(0, fromRow); r < int(values.count()); ++r) {
        const adt::LongString caption = searchable(values[size_t(r)].caption);
        if (caption.Length() && containsNoCase(caption, text)) {
            searchRow = r;
            changeRow(r, currentColumn());
            return true;
        }
    }
    return false;
}

void ChooseValueGrid::searchTextChange(const char* text, int length)
{
    if (!text || length <= 0)
        return;
    if (searchRow != row()) {
        searchString.Clear();
        searchRow = -1;
    }
    adt::LongString candidate(searchString);
    candidate.Add(text, length);
    if (searchText(candidate, row()))
        searchString = candidate;
}

void ChooseValueGrid::clearSearch()
{
    searchString.Clear();
    searchRow = -1;
}

void ChooseValueGrid::check_rect(int, int& x, int& y, int& size)
{
    size = checkSize;
    x += (checkAreaWidth - size) / 2;
    y += (rowHeight(0) - size) / 2;
}

const char* ChooseValueGrid::getCellText(int, int r) const
{
    return validRow(r) ? values[size_t(r)].caption.c_str() : nullptr;
}

bool ChooseValueGrid::showDataHint(int, int r, int, int, int cellX, int cellY, int cellW, int cellH)
{
    if (!validRow(r))
        return false;
    const char* caption = values[size_t(r)].caption.c_str();
    if (!caption || !*caption)
        return false;
    fl_font(labelfont(), labelsize());
    if (int(fl_width(caption)) + 4 <= cellW)
        return false;
    tooltip(caption);
    (void)cellX;
    (void)cellY;
    (void)cellH;
    return true;
}

void ChooseValueGrid::drawDataCell(adt::SharedPtr<GridColumn>&, unsigned char, int col, int r, int x, int y, int w,
                                   int h)
{
    if (!validRow(r) || w - 5 <= 0 || h - 4 <= 0)
        return;
    const ChooseValue& v = values[size_t(r)];
    int left = x + 3;
    int tw = w - 5;
    if (col == 0) {
        int top = y + 2;
        if (checkSize < h - 4)
            top = int((h - 4 - checkSize) * 0.5 + y + 2);
        if (useCheckBoxes) {
            CheckboxStyle::defaultStyleRef().drawCheckBox(x + 3, top + 2, v.ticked ? CheckBoxChecked : CheckBoxUnchecked, true, false, false);
            left = x + 5 + checkSize;
            tw = w - 9 - checkSize;
        } else {
            left = x + 5;
            tw = w - 9;
        }
        if (tw <= 0)
            return;
        if (v.image > 0) {
            globalImageList.draw(v.image, 0, left, y + 2 + (h - 20) / 2, false, nullptr);
            tw -= 16;
            if (tw <= 0)
                return;
            left += 20;
        }
    }
    if (v.caption.Length()) {
        fl_color(56);
        fl_font(labelfont(), labelsize());
        fl_draw(v.caption.c_str(), left, y + 1, tw, h - 4, Fl_Align(0x45));
    }
}

int ChooseValueGrid::handle_key(int)
{
    const int key = Fl::event_key();
    if (key == keyEscape)
        return 0;
    if (key == keyF3) {
        if (is_modifier_key(false, false, false)) {
            searchText(searchString, row() + 1);
            return 1;
        }
        return 0;
    }
    if (Fl::event_length() > 0) {
        if (Fl::event_text()[0] == ' ' && Fl::event_length() == 1) {
            if (validRow(row()))
                toggle(row());
            return 0;
        }
        if (!is_ctrl_key() && !is_alt_key() && !is_meta_key())
            searchTextChange(Fl::event_text(), Fl::event_length());
    }
    return 0;
}

int ChooseValueGrid::handle_mouse(int event)
{
    if (event == FL_DRAG)
        return 1;
    if (event != FL_PUSH || Fl::event_button() != FL_LEFT_MOUSE)
        return 0;
    int col = 0, r = 0;
    if (!mouseToCell(col, r) || col != 0 || !validRow(r))
        return 0;
    int cx, cy, cw, ch;
    if (!cellRect(col, r, cx, cy, cw, ch))
        return 0;
    const int dx = Fl::event_x() - ((checkAreaWidth - checkSize) / 2 + cx + 1);
    const int dy = Fl::event_y() - ((rowHeight(r) - checkSize) / 2 + cy);
    if (dx >= 0 && dx <= checkSize && dy >= 0 && dy <= checkSize)
        toggle(r);
    return 0;
}

int ChooseValueGrid::handle_doubleClick()
{
    if (Fl::event_button() != FL_LEFT_MOUSE || !validRow(row()) || !parent() || !parent()->parent())
        return 0;
    for (size_t i = 0; i < values.count(); ++i)
        values[i].ticked = false;
    notifyValuesCheckedChanged();
    values[size_t(row())].ticked = true;
    notifyValuesCheckedChanged();
    if (auto* panel = dynamic_cast<ChooseValuePanel*>(parent()))
        panel->close(1);
    return 0;
}

// ---------------------------------------------------------------------------
// Panel

ChooseValuePanel::ChooseValuePanel()
    : Widget<Fl_Group>(nullptr, ws0x0), okButton("Выбрать", 0), cancelButton("Отменить", 0)
{
    labelfont(0);
    labelsize(FL_NORMAL_SIZE);
    add(navigator);
    checkAllButton.asCheckbox(true);
    checkAllButton.checkboxChecked(true);
    checkAllButton.tooltip("Выбрать все");
    checkAllButton.callback(&ChooseValuePanel::callbackResCheckAll, this);
    clearAllButton.asCheckbox(true);
    clearAllButton.checkboxChecked(false);
    clearAllButton.tooltip("Снять всё");
    clearAllButton.callback(&ChooseValuePanel::callbackResCheckNull, this);
    navigator.add(checkAllButton);
    navigator.add(clearAllButton);
    navigator.setIgnoredThemePaddings(true);
    add(grid);
    okButton.callback(&ChooseValuePanel::callbackOk, this);
    cancelButton.shortcut(keyEscape);
    cancelButton.callback(&ChooseValuePanel::callbackCancel, this);
    add(okButton);
    add(cancelButton);
    updateSizes();
}

ChooseValuePanel::~ChooseValuePanel()
{
    // The members are children: they go with this object, not with the group.
    navigator.removeAll();
    while (children())
        remove(0);
}

void ChooseValuePanel::updateSizes()
{
    int cx, cy, cw, ch;
    client_rect(cx, cy, cw, ch);
    const int bh = okButton.h();
    int nh = 0;
    if (grid.useCheckBoxes) {
        navigator.show();
        navigator.resize(cx, cy, navigator.w(), navigator.h());
        navigator.updateSizes();
        nh = navigator.h();
    } else {
        navigator.hide();
    }
    grid.resize(cx + 1, cy + nh, cw, ch - nh - bh - 20);
    grid.layout();
    okButton.resize(cx + cw - 180, cy + ch - bh - 10, 80, bh);
    cancelButton.resize(cx + cw - 90, cy + ch - bh - 10, 80, bh);
}

void ChooseValuePanel::layout()
{
    if (layoutFlags & (0x04 | 0x08 | 0x10 | 0x80))
        updateSizes();
    Fl_Group::layout();
}

void ChooseValuePanel::close(int result)
{
    Window* m = modal_window();
    if (m && m->contains(this))
        m->modalResult(result);
}

void ChooseValuePanel::callbackOk(Fl_Widget*, void* panel)
{
    static_cast<ChooseValuePanel*>(panel)->close(1);
}

void ChooseValuePanel::callbackCancel(Fl_Widget*, void* panel)
{
    static_cast<ChooseValuePanel*>(panel)->close(2);
}

void ChooseValuePanel::callbackResCheckAll(Fl_Widget*, void* panel)
{
    static_cast<ChooseValuePanel*>(panel)->grid.checkAll(true);
}

void ChooseValuePanel::callbackResCheckNull(Fl_Widget*, void* panel)
{
    static_cast<ChooseValuePanel*>(panel)->grid.checkAll(false);
}

// ---------------------------------------------------------------------------
// Window

ChooseValueWindow::ChooseValueWindow(const adt::LongString& title, int width, int height, unsigned style)
    : Window(title, style ? style : 548)
{
    add(panel);
    const int h = std::min(height, 435);
    resize(x(), y(), width, h);
    panel.widgetAlign(waClient);
    minW = int16_t(width);
    maxW = 0;
    minH = maxH = int16_t(h);
}

ChooseValueWindow::~ChooseValueWindow()
{
    releaseMemberChildren();
}

void ChooseValueWindow::show()
{
    Window::show();
    panel.grid.take_focus();
}

int ChooseValueWindow::handle(int event)
{
    if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && Fl::event_key() == keyEscape) {
        modalResult(2);
        return 1;
    }
    Window::handle(event);
    return 1;
}

} // namespace gui

namespace gui {

namespace {

ChooseValueWindow* newWindow(const adt::LongString& title, int width, int height, unsigned style)
{
    return new ChooseValueWindow(title, width, height, style);
}

void deleteWindow(ChooseValueWindow* window)
{
    delete window;
}

void setWindowValues(ChooseValueWindow* window, adt::Array<ChooseValue, false> values, bool focusFirstChecked)
{
    window->panel.grid.setValues(std::move(values), focusFirstChecked);
}

void getWindowSelected(ChooseValueWindow* window, adt::HashTable<core::DoubleTraits, 4>& ids, bool currentIfNone)
{
    window->panel.grid.getSelected(ids, currentIfNone);
}

const core::ChooseValueServices chooseValueServices{
    .newWindow = newWindow,
    .deleteWindow = deleteWindow,
    .setValues = setWindowValues,
    .getSelected = getWindowSelected,
};

} // namespace

void installChooseValueWindow()
{
    core::installChooseValueServices(&chooseValueServices);
}

} // namespace gui
