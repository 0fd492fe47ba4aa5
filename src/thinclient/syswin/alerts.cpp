#include "thinclient/syswin/alerts.h"
#include "thinclient/syswin/choose_value_window.h"
#include "thinclient/syswin/find_dialog.h"
#include "thinclient/syswin/notify_window.h"
#include "thinclient/syswin/wait_window.h"
#include "thinclient/syswin/virtual_keyboard.h"

#include <algorithm>
#include <cstring>

#include "adt/adt_date.h"
#include "adt/adt_string_buffer.h"
#include "common/product_descriptor.h"
#include "common/session_data.h"
#include "common/version_info.h"
#include "thinclient/core/async_error_list.h"
#include "thinclient/core/date_time_text.h"
#include "thinclient/core/core_clipboard.h"
#include "thinclient/core/remove_incorrect_chars.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/FL/fl_utf8.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/widgets/gui_bar_button.h"
#include "thinclient/gui/widgets/gui_widget_utils.h"
#include "thinclient/gui/widgets/scroll_bar_style.h"
#include "thinclient/syswin/mtd_tree.h"
#include "thinclient/syswin/syswin_reset.h"
#include "thinclient/syswin/inline_history.h"
#include "thinclient/syswin/loader.h"
#include "thinclient/syswin/login_window_services.h"
#include "thinclient/syswin/login_panel.h"
#include "thinclient/syswin/debug_log_window.h"
#include "thinclient/syswin/notify_window.h"

namespace gui {

namespace {

constexpr unsigned DialogFlags = 0x23C;
constexpr Fl_Color DarkBlue = 136;
// The text input keeps this much room on each side of its text.
constexpr int MemoMargin = 3;
constexpr int RowH = 35;
constexpr int SpacerSize = 10;
// Input types of the toolkit: multi-line read-only, wrapped or not.
constexpr uchar OutputWrapped = 28;
constexpr uchar OutputPlain = 12;

const char* orEmpty(const char* text)
{
    return text ? text : "";
}

// Right after the toolkit widget is made, so that it lands in no group.
template <class T>
void detach(T& w)
{
    if (Fl_Group* p = w.parent())
        p->remove(w);
}

void alignWidget(Fl_Widget& w, unsigned align, int rank = 0)
{
    w.clear_flag(waMask);
    w.set_flag(align & waMask);
    w.layoutLeft = w.layoutTop = w.layoutRight = w.layoutBottom = int16_t(rank);
}

Spacer* spacer(adt::Array<Spacer*, true>& owned, Group& into, unsigned align, int rank, int w, int h)
{
    auto* s = new Spacer(SpacerSize);
    s->size(w, h);
    alignWidget(*s, align, rank);
    into << s;
    owned.pushBack(s);
    return s;
}

void messageLook(Fl_Input& memo, const Window& window, const FontDesc* font)
{
    memo.type(OutputWrapped);
    memo.box(FL_NO_BOX);
    memo.color(window.color());
    memo.textcolor(DarkBlue);
    if (font && font->name) {
        memo.textfont(Fl_Font(get_font(*font)));
        memo.textsize(Fl_Fontsize(font->size ? font->size : alertFontSize()));
    } else {
        memo.textsize(Fl_Fontsize(font && font->size ? font->size : alertFontSize()));
    }
}

void setMessageContent(Fl_Input& memo, const char* text)
{
    if (std::strcmp(orEmpty(memo.value()), orEmpty(text)) == 0)
        return;
    memo.value(text);
    memo.position(0);
    memo.do_callback();
}

// Line feeds cut from the end.
adt::LongString trimLine(const char* text)
{
    adt::LongString out(orEmpty(text));
    int n = out.Length();
    while (n > 0 && out.c_str()[n - 1] == '\n')
        --n;
    out.SetLength(n);
    return out;
}

int scrollSize()
{
    return ScrollBarStyle::defaultStyleRef().scrollerWidth();
}

void measureWrapped(const char* text, int width, int& w, int& h)
{
    w = width;
    h = 0;
    fl_measure(orEmpty(text), w, h);
}

void measureUnwrapped(const char* text, int& w, int& h)
{
    w = 0;
    h = 0;
    fl_measure(orEmpty(text), w, h);
}

bool silent(const char* text)
{
    if (!text)
        return false;
    return std::strcmp(text, "silent") == 0 || std::strstr(text, core::SILENT_SIG_TEXT) != nullptr;
}

core::IconType iconOfArgument(int icon)
{
    if (icon < 0)
        return core::Error;
    if (icon >= 6)
        return core::None;
    return core::IconType(icon);
}

template <class Dialog>
Dialog* modalOf()
{
    return dynamic_cast<Dialog*>(modal_window());
}

// Shared insertion rule of the button focus order: a taken slot pushes its
// occupants towards slot 0 or the new button to a later free slot.
void insertAtSlot(Fl_Widget** order, int n, Fl_Widget* b, int slot)
{
    if (!order[slot]) {
        order[slot] = b;
        return;
    }
    if (slot == n - 1) {
        // The occupants move one place towards slot 0; the one of slot 1
        // only when slot 2 was taken.
        if (n == 3) {
            if (order[1])
                order[0] = order[1];
            order[1] = order[2];
        } else {
            if (order[2]) {
                if (order[1])
                    order[0] = order[1];
                order[1] = order[2];
            }
            order[2] = order[3];
        }
        order[slot] = b;
        return;
    }
    if (slot == 1) {
        if (!order[0]) {
            order[0] = order[1];
            order[1] = b;
            return;
        }
        for (int i = 2; i < n; ++i)
            if (!order[i]) {
                order[i] = b;
                return;
            }
        return;
    }
    for (int i = 1; i < n; ++i)
        if (!order[i]) {
            order[i] = b;
            return;
        }
}

template <class Dialog>
void moveFocus(Dialog& d, Fl_Widget** order, int n, bool left)
{
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (order[i] && order[i] == Fl::focus())
            at = i;
    int target;
    if (left) {
        if (at < 0) {
            target = 0;
        } else if (at == 0) {
            return;
        } else {
            target = 0;
            for (int i = at - 1; i > 0; --i)
                if (d.placed(order[i])) {
                    target = i;
                    break;
                }
        }
    } else {
        if (at == n - 1)
            return;
        target = n - 1;
        for (int i = (at < 0 ? 0 : at) + 1; i < n - 1; ++i)
            if (d.placed(order[i])) {
                target = i;
                break;
            }
    }
    if (order[target] && d.placed(order[target]))
        order[target]->take_focus();
}

void placeRow(Group& row, adt::Array<Spacer*, true>& owned)
{
    row.size(row.w(), RowH);
    row._noArrowNavigation = true;
    spacer(owned, row, waTop, 1, SpacerSize, SpacerSize);
}

} // namespace

int alertFontSize()
{
    return FL_NORMAL_SIZE + 1;
}

int AlertButton::handle(int event)
{
    // Enter goes to the dialog, which knows which button has the focus.
    if (event == FL_KEYBOARD && Fl::event_key() == FL_Enter)
        return 0;
    return Button::handle(event);
}

// --- AlertIcon

AlertIcon::AlertIcon(core::IconType t) : Widget<Fl_Widget>(nullptr, ws0x0), type(t)
{
    const int side = fl_pixel_width == 1 ? 48 : 24;
    size(side, side);
}

AlertIcon::~AlertIcon() = default;

void AlertIcon::draw()
{
    if (type == core::None)
        return;
    const int side = fl_pixel_width == 1 ? 48 : 24;
    draw_icon(type, x() + (w() - side) / 2, y() + (h() - side) / 2, side, side, fl_pixel_width != 1);
}

// --- Text width as the text input draws it

int measureTextWidthByEditV1(const char* text)
{
    int widest = 0;
    const char* p = orEmpty(text);
    while (true) {
        const char* end = std::strchr(p, '\n');
        const char* lineEnd = end ? end : p + std::strlen(p);
        std::string expanded;
        int column = 0;
        for (const char* q = p; q < lineEnd && expanded.size() < 1020; ++q) {
            const unsigned char c = static_cast<unsigned char>(*q);
            if (c == '\r')
                continue;
            if (c == '\t') {
                const int spaces = 8 - column % 8;
                expanded.append(size_t(spaces), ' ');
                column += spaces;
            } else if (c < 32 || c == 127) {
                expanded += '^';
                expanded += char(c ^ 0x40);
                column += 2;
            } else {
                expanded += char(c);
                if ((c & 0xC0) != 0x80)
                    ++column;
            }
        }
        // The line is measured run by run, cut at every space, and summed.
        int width = 0;
        size_t start = 0;
        for (size_t i = 0; i <= expanded.size(); ++i) {
            const bool boundary = i == expanded.size() || expanded[i] == ' ';
            if (!boundary)
                continue;
            const size_t stop = i < expanded.size() ? i + 1 : i;
            if (stop > start)
                width += int(fl_width(expanded.data() + start, int(stop - start)));
            start = stop;
        }
        widest = std::max(widest, width);
        if (!end)
            break;
        p = end + 1;
    }
    return widest;
}

// --- ConfirmDialog

ConfirmDialog::ConfirmDialog(const char* caption, const char* text_, const char* okCaption_,
                             const char* noCaption, core::IconType iconType, unsigned buttons,
                             unsigned defaultButton_, const FontDesc* font)
    : Window(adt::LongString(orEmpty(caption)), DialogFlags),
      text(orEmpty(text_)),
      okCaption(orEmpty(okCaption_)),
      icon(iconType),
      textMemo(nullptr),
      buttonRow1(nullptr, ws0x0),
      iconColumn(nullptr, ws0x0),
      textArea(nullptr, ws0x0),
      iconBox(nullptr, ws0x0),
      iconGap(nullptr, ws0x0),
      buttonRow2(nullptr, ws0x0),
      buttonRow3(nullptr, ws0x0),
      okButton(okCaption.c_str(), 0),
      noButton(noCaption ? noCaption : "Нет", 0),
      cancelButton("Отмена", 0),
      defaultButton(defaultButton_)
{
    detach(textMemo);
    textMemo.size(100, 50);
    textMemo.scrollAlwaysVisible(true);
    inset_x = inset_y = 10;
    core::removeIncorrectChars(text);
    const bool hasNo = !isAlertBtn(buttons, AlertNoNo);
    const bool hasCancel = !isAlertBtn(buttons, AlertNoCancel);

    fl_font(okButton.labelfont(), okButton.labelsize());
    int mw = 0, mh = 0;
    measureUnwrapped(okCaption_, mw, mh);
    const int okText = okCaption_ ? mw + 10 : 10;
    measureUnwrapped(noCaption, mw, mh);
    const int noText = noCaption ? mw + 10 : 10;
    const int buttonW = std::max({okButton.w(), okText, noText});
    okButton.size(buttonW, okButton.h());
    noButton.size(buttonW, noButton.h());
    const int cancelW = cancelButton.w();
    const int vw = viewport_w();
    narrow = vw < 2 * buttonW + buttonW + cancelW + 4 * SpacerSize;
    veryNarrow = vw < int(0.65 * buttonW) + buttonW + cancelW + 3 * SpacerSize;
    if (veryNarrow)
        narrow = true;

    messageLook(textMemo, *this, font);
    setMessageContent(textMemo, text.c_str());

    placeRow(buttonRow1, spacers);
    const bool allThree = hasNo && hasCancel;
    if (veryNarrow) {
        alignWidget(okButton, waCenter);
        buttonRow1 << okButton;
        if (hasNo || hasCancel) {
            placeRow(buttonRow2, spacers);
            Button& second = hasNo ? noButton : cancelButton;
            alignWidget(second, waCenter);
            buttonRow2 << second;
            rowCount = 2;
        }
        if (allThree) {
            placeRow(buttonRow3, spacers);
            alignWidget(cancelButton, waCenter);
            buttonRow3 << cancelButton;
            rowCount = 3;
        }
    } else if (narrow && allThree) {
        alignWidget(okButton, waLeft, 5);
        alignWidget(noButton, waRight, 3);
        buttonRow1 << okButton << noButton;
        placeRow(buttonRow2, spacers);
        alignWidget(cancelButton, waCenter);
        buttonRow2 << cancelButton;
        rowCount = 2;
    } else {
        alignWidget(okButton, waRight, 5);
        buttonRow1 << okButton;
        if (hasNo) {
            spacer(spacers, buttonRow1, waRight, 4, SpacerSize, SpacerSize);
            alignWidget(noButton, waRight, 3);
            buttonRow1 << noButton;
        }
        if (hasCancel) {
            spacer(spacers, buttonRow1, waRight, 2, SpacerSize, SpacerSize);
            alignWidget(cancelButton, waRight, 1);
            buttonRow1 << cancelButton;
        }
    }
    placeButton(&okButton, veryNarrow ? 1 : (narrow && allThree ? 0 : 2));
    placeButton(&noButton, veryNarrow ? 1 : 2);
    placeButton(&cancelButton, veryNarrow || (narrow && hasNo) ? 1 : 2);

    alignWidget(iconColumn, waLeft, 1);
    iconColumn.size(fl_pixel_width == 1 ? 60 : 74, iconColumn.h());
    alignWidget(iconBox, waLeft, 1);
    iconBox.size(50, iconBox.h());
    alignWidget(icon, waTop, 1);
    iconBox << icon;
    alignWidget(iconGap, waLeft, 2);
    iconGap.size(10, iconGap.h());
    iconColumn << iconBox << iconGap;
    alignWidget(textArea, waClient);
    spacer(spacers, textArea, waTop, 1, SpacerSize, 6);
    spacer(spacers, textArea, waRight, 1, SpacerSize, SpacerSize);
    alignWidget(textMemo, waClient);
    textArea << textMemo;

    alignWidget(buttonRow1, waBottom, rowCount == 1 ? 0 : 3);
    alignWidget(buttonRow2, waBottom, 2);
    alignWidget(buttonRow3, waBottom, 1);
    *this << iconColumn << textArea << buttonRow1;
    if (rowCount >= 2)
        *this << buttonRow2;
    if (rowCount >= 3)
        *this << buttonRow3;

    okButton.callback(&ConfirmDialog::okCallback);
    noButton.callback(&ConfirmDialog::noCallback);
    cancelButton.callback(static_cast<Fl_Callback*>(&ConfirmDialog::cancelCallback));
    initSizes(buttons);
}

ConfirmDialog::~ConfirmDialog()
{
    if (visible())
        hide();
    // The widgets are members: no member group may delete them.
    for (Group* g : {&buttonRow1, &iconColumn, &textArea, &iconBox, &iconGap, &buttonRow2, &buttonRow3})
        g->removeAll();
    for (Spacer* s : spacers)
        delete s;
}

void ConfirmDialog::placeButton(Fl_Widget* b, int slot)
{
    insertAtSlot(buttonOrder, 3, b, slot);
}

bool ConfirmDialog::placed(const Fl_Widget* b) const
{
    return b && b->parent() != nullptr;
}

void ConfirmDialog::initSizes(unsigned)
{
    fl_font(textMemo.textfont(), textMemo.textsize());
    int tw = 0, th = 0;
    measureUnwrapped(text.c_str(), tw, th);
    const int textW = std::max(tw, measureTextWidthByEditV1(text.c_str())) + 2 * MemoMargin;
    const int iconW = iconColumn.w();
    int width = std::max(15 + iconW + textW + 10 + client_dw(), 140);
    int buttonsW = client_dw() + okButton.w() + 50;
    if (noButton.parent() == &buttonRow1)
        buttonsW += 10 + noButton.w();
    if (cancelButton.parent() == &buttonRow1)
        buttonsW += 10 + cancelButton.w();
    width = std::max(width, buttonsW);
    const int maxWidth = veryNarrow ? viewport_w() : int(viewport_w() * 2 / 2.4);
    width = std::min(width, maxWidth);
    int ww = 0, wh = 0;
    measureWrapped(text.c_str(), std::max(1, width - 15 - iconW - client_dw()), ww, wh);
    int height = std::max(icon.h(), wh) + 10 + RowH + client_dh() + scrollSize();
    height += (rowCount - 1) * (RowH + 10);
    height = std::max(height, 162);
    height = std::min(height, viewport_h() * 2 / 3);
    minW = 140;
    minH = 162;
    maxW = int16_t(std::min(2 * viewport_w(), 32767));
    maxH = int16_t(std::min(2 * viewport_h(), 32767));
    resize(x(), y(), width, height);
}

void ConfirmDialog::focusDefault()
{
    const bool noPlaced = placed(&noButton);
    const bool cancelPlaced = placed(&cancelButton);
    Fl_Widget* target = &okButton;
    switch (defaultButton) {
    case 0:
        target = cancelPlaced ? &cancelButton : noPlaced ? static_cast<Fl_Widget*>(&noButton) : &okButton;
        break;
    case 2:
        target = noPlaced ? &noButton : cancelPlaced ? static_cast<Fl_Widget*>(&cancelButton) : &okButton;
        break;
    case 3:
        target = noPlaced ? (cancelPlaced ? static_cast<Fl_Widget*>(&cancelButton) : &okButton) : &okButton;
        break;
    default:
        break;
    }
    target->take_focus();
}

void ConfirmDialog::execute(bool modal)
{
    if (modal)
        showModal(this, static_cast<void (*)(core::Signal&)>(&ConfirmDialog::cancelCallback));
    focusDefault();
}

void ConfirmDialog::setOkCallback(Fl_Callback* cb, void* data)
{
    okButton.callback(cb, data);
}

void ConfirmDialog::changeButtonFocus(bool left)
{
    moveFocus(*this, buttonOrder, 3, left);
}

int ConfirmDialog::handle(int event)
{
    if (event != FL_KEYBOARD)
        return Window::handle(event);
    const int key = Fl::event_key();
    if (key == FL_Escape) {
        modalResult(ModalResult::Cancel);
        return 1;
    }
    if (key == FL_Enter && is_modifier_key(false, false, false)) {
        Fl_Widget* f = Fl::focus();
        modalResult(f == &noButton ? ModalResult::No : f == &cancelButton ? ModalResult::Cancel : ModalResult::OK);
        return 1;
    }
    if ((key == FL_Left || key == FL_Right) && is_modifier_key(false, false, false)) {
        changeButtonFocus(key == FL_Left);
        return 1;
    }
    return Window::handle(event);
}

void ConfirmDialog::cancelCallback(core::Signal& s)
{
    // Runs as the close handler, after the dialog has closed: only the
    // dialog that owns the handler is ended, never another question that
    // happens to be modal below it.
    auto* self = dynamic_cast<ConfirmDialog*>(s.receiver);
    if (self && modalOf<ConfirmDialog>() == self)
        self->modalResult(ModalResult::Cancel);
}

void ConfirmDialog::okCallback(Fl_Widget*, void*)
{
    if (ConfirmDialog* d = modalOf<ConfirmDialog>())
        d->modalResult(ModalResult::OK);
}

void ConfirmDialog::noCallback(Fl_Widget*, void*)
{
    if (ConfirmDialog* d = modalOf<ConfirmDialog>())
        d->modalResult(ModalResult::No);
}

void ConfirmDialog::cancelCallback(Fl_Widget*, void*)
{
    if (ConfirmDialog* d = modalOf<ConfirmDialog>())
        d->modalResult(ModalResult::Cancel);
}

// --- ConfirmFourButtonDialog

ConfirmFourButtonDialog::ConfirmFourButtonDialog(const char* caption, const char* text_, const char* okCaption_,
                                                 const char* noCaption, const char* retryCaption,
                                                 core::IconType iconType, unsigned defaultButton_,
                                                 const FontDesc* font)
    : Window(adt::LongString(orEmpty(caption)), DialogFlags),
      text(orEmpty(text_)),
      okCaption(orEmpty(okCaption_)),
      icon(iconType),
      textMemo(nullptr),
      buttonRow1(nullptr, ws0x0),
      iconColumn(nullptr, ws0x0),
      textArea(nullptr, ws0x0),
      iconBox(nullptr, ws0x0),
      iconGap(nullptr, ws0x0),
      buttonRow2(nullptr, ws0x0),
      buttonRow3(nullptr, ws0x0),
      okButton(okCaption.c_str(), 0),
      noButton(noCaption ? noCaption : "Нет", 0),
      retryButton(retryCaption ? retryCaption : "Повторить", 0),
      cancelButton("Отмена", 0),
      defaultButton(defaultButton_)
{
    detach(textMemo);
    textMemo.size(100, 50);
    inset_x = inset_y = 10;
    core::removeIncorrectChars(text);
    const int okW = okButton.w(), noW = noButton.w(), cancelW = cancelButton.w(), retryW = retryButton.w();
    const int vw = viewport_w();
    narrow = vw < 2 * okW + noW + cancelW + 4 * SpacerSize;
    veryNarrow = vw < int(0.65 * okW + 0.5) + cancelW + noW + 3 * SpacerSize;
    if (veryNarrow)
        narrow = true;
    const bool retryPlaced = 2 * okW + noW + cancelW + retryW + 5 * SpacerSize < vw && !narrow;

    messageLook(textMemo, *this, font);
    setMessageContent(textMemo, text.c_str());

    int rows = 1;
    placeRow(buttonRow1, spacers);
    if (veryNarrow) {
        alignWidget(okButton, waCenter);
        buttonRow1 << okButton;
        placeRow(buttonRow2, spacers);
        alignWidget(noButton, waCenter);
        buttonRow2 << noButton;
        placeRow(buttonRow3, spacers);
        alignWidget(cancelButton, waCenter);
        buttonRow3 << cancelButton;
        rows = 3;
    } else if (narrow) {
        alignWidget(okButton, waLeft, 7);
        alignWidget(noButton, waRight, 5);
        buttonRow1 << okButton << noButton;
        placeRow(buttonRow2, spacers);
        alignWidget(cancelButton, waCenter);
        buttonRow2 << cancelButton;
        rows = 2;
    } else {
        alignWidget(okButton, waRight, 7);
        buttonRow1 << okButton;
        spacer(spacers, buttonRow1, waRight, 6, SpacerSize, SpacerSize);
        alignWidget(noButton, waRight, 5);
        buttonRow1 << noButton;
        spacer(spacers, buttonRow1, waRight, 4, SpacerSize, SpacerSize);
        if (retryPlaced) {
            alignWidget(retryButton, waRight, 3);
            buttonRow1 << retryButton;
            spacer(spacers, buttonRow1, waRight, 2, SpacerSize, SpacerSize);
        }
        alignWidget(cancelButton, waRight, 1);
        buttonRow1 << cancelButton;
    }
    placeButton(&okButton, veryNarrow ? 1 : narrow ? 0 : 3);
    placeButton(&noButton, veryNarrow ? 1 : 3);
    placeButton(&retryButton, 3);
    placeButton(&cancelButton, narrow ? 1 : 3);

    alignWidget(iconColumn, waLeft, 1);
    iconColumn.size(fl_pixel_width == 1 ? 60 : 74, iconColumn.h());
    alignWidget(iconBox, waLeft, 1);
    iconBox.size(50, iconBox.h());
    alignWidget(icon, waTop, 1);
    iconBox << icon;
    alignWidget(iconGap, waLeft, 2);
    iconGap.size(10, iconGap.h());
    iconColumn << iconBox << iconGap;
    alignWidget(textArea, waClient);
    spacer(spacers, textArea, waTop, 1, SpacerSize, 6);
    spacer(spacers, textArea, waRight, 1, SpacerSize, SpacerSize);
    alignWidget(textMemo, waClient);
    textArea << textMemo;
    alignWidget(buttonRow1, waBottom, rows == 1 ? 0 : 3);
    alignWidget(buttonRow2, waBottom, 2);
    alignWidget(buttonRow3, waBottom, 1);
    *this << iconColumn << textArea << buttonRow1;
    if (rows >= 2)
        *this << buttonRow2;
    if (rows >= 3)
        *this << buttonRow3;

    okButton.callback(&ConfirmFourButtonDialog::okCallback);
    noButton.callback(&ConfirmFourButtonDialog::noCallback);
    retryButton.callback(&ConfirmFourButtonDialog::retryCallback);
    cancelButton.callback(static_cast<Fl_Callback*>(&ConfirmFourButtonDialog::cancelCallback));

    fl_font(textMemo.textfont(), textMemo.textsize());
    int tw = 0, th = 0;
    measureUnwrapped(text.c_str(), tw, th);
    const int textW = std::max(tw, measureTextWidthByEditV1(text.c_str())) + 2 * MemoMargin;
    int width = std::max(15 + iconColumn.w() + textW + 10 + client_dw(), 140);
    int buttonsW = client_dw() + okW + 50;
    if (noButton.parent() == &buttonRow1)
        buttonsW += 10 + noW;
    if (cancelButton.parent() == &buttonRow1)
        buttonsW += 10 + cancelW;
    if (retryPlaced)
        buttonsW += 10 + retryW;
    width = std::max(width, buttonsW);
    const int maxWidth = veryNarrow ? vw : int(vw * 2 / 2.4 + 0.5);
    width = std::min(width, maxWidth);
    int ww = 0, wh = 0;
    measureWrapped(text.c_str(), std::max(1, width - 15 - iconColumn.w() - client_dw()), ww, wh);
    int height = std::max(icon.h(), wh) + 10 + RowH + client_dh() + scrollSize() + (rows - 1) * (RowH + 10);
    height = std::min(std::max(height, 162), viewport_h() * 2 / 3);
    minW = 140;
    minH = 162;
    maxW = int16_t(std::min(2 * vw, 32767));
    maxH = int16_t(std::min(2 * viewport_h(), 32767));
    resize(x(), y(), width, height);
}

ConfirmFourButtonDialog::~ConfirmFourButtonDialog()
{
    if (visible())
        hide();
    for (Group* g : {&buttonRow1, &iconColumn, &textArea, &iconBox, &iconGap, &buttonRow2, &buttonRow3})
        g->removeAll();
    for (Spacer* s : spacers)
        delete s;
}

void ConfirmFourButtonDialog::placeButton(Fl_Widget* b, int slot)
{
    insertAtSlot(buttonOrder, 4, b, slot);
}

bool ConfirmFourButtonDialog::placed(const Fl_Widget* b) const
{
    return b && b->parent() != nullptr;
}

void ConfirmFourButtonDialog::focusDefault()
{
    Fl_Widget* target = &okButton;
    switch (defaultButton) {
    case 0:
    case 4:
        target = &cancelButton;
        break;
    case 2:
        target = &noButton;
        break;
    case 3:
        target = placed(&retryButton) ? static_cast<Fl_Widget*>(&retryButton) : &cancelButton;
        break;
    default:
        break;
    }
    target->take_focus();
}

void ConfirmFourButtonDialog::changeButtonFocus(bool left)
{
    moveFocus(*this, buttonOrder, 4, left);
}

int ConfirmFourButtonDialog::handle(int event)
{
    if (event != FL_KEYBOARD)
        return Window::handle(event);
    const int key = Fl::event_key();
    if (key == FL_Escape) {
        modalResult(ModalResult::Cancel);
        return 1;
    }
    if (key == FL_Enter && is_modifier_key(false, false, false)) {
        Fl_Widget* f = Fl::focus();
        modalResult(f == &noButton      ? ModalResult::No
                    : f == &cancelButton ? ModalResult::Cancel
                    : f == &retryButton  ? ModalResult::Retry
                                         : ModalResult::OK);
        return 1;
    }
    if ((key == FL_Left || key == FL_Right) && is_modifier_key(false, false, false)) {
        changeButtonFocus(key == FL_Left);
        return 1;
    }
    return Window::handle(event);
}

void ConfirmFourButtonDialog::cancelCallback(core::Signal& s)
{
    auto* self = dynamic_cast<ConfirmFourButtonDialog*>(s.receiver);
    if (self && modalOf<ConfirmFourButtonDialog>() == self)
        self->modalResult(ModalResult::Cancel);
}

void ConfirmFourButtonDialog::okCallback(Fl_Widget*, void*)
{
    if (auto* d = modalOf<ConfirmFourButtonDialog>())
        d->modalResult(ModalResult::OK);
}

void ConfirmFourButtonDialog::noCallback(Fl_Widget*, void*)
{
    if (auto* d = modalOf<ConfirmFourButtonDialog>())
        d->modalResult(ModalResult::No);
}

void ConfirmFourButtonDialog::retryCallback(Fl_Widget*, void*)
{
    if (auto* d = modalOf<ConfirmFourButtonDialog>())
        d->modalResult(ModalResult::Retry);
}

void ConfirmFourButtonDialog::cancelCallback(Fl_Widget*, void*)
{
    if (auto* d = modalOf<ConfirmFourButtonDialog>())
        d->modalResult(ModalResult::Cancel);
}

// --- ErrorMessageBox

namespace {

void appendVersion(adt::StringBuffer& out, uint32_t major, uint32_t minor, uint32_t build)
{
    out << int(major);
    if (major == 0 || minor != 0) {
        out << '.';
        out << int(minor);
    }
    out << '.';
    out << int(build);
}

adt::LongString versionText()
{
    adt::StringBuffer b;
    productDescriptor.appendTo(b);
    b.Append(" v ");
    appendVersion(b, client_version[0], client_version[1], client_version[2]);
    if (productDescriptor.channel && *productDescriptor.channel) {
        b.Append(productDescriptor.channel);
        b << int(client_version[3]);
    }
    core::VersionInfo agent;
    getAgentVersion(agent);
    if (agent.major != 0) {
        b.Append("/");
        appendVersion(b, agent.major, agent.minor, agent.build);
    }
    b.Append(" (");
    b.Append(core::dateTimeToString(double(adt::CurrentDateTime()), true, true, false).c_str());
    b.Append(")");
    return adt::LongString(b.c_str());
}

} // namespace

ErrorMessageBox::ErrorMessageBox(const char* caption, const char* text_, const char* details_,
                                 core::IconType iconType, bool selfDelete)
    : Window(adt::LongString(orEmpty(caption)), DialogFlags),
      text(trimLine(text_)),
      details(orEmpty(details_)),
      okCaption("Ok"),
      icon(iconType),
      textMemo(nullptr),
      detailsMemo(nullptr),
      buttonBar(nullptr, ws0x0),
      iconColumn(nullptr, ws0x0),
      textArea(nullptr, ws0x0),
      topBand(nullptr, ws0x0),
      toolbarBox(nullptr, ws0x0),
      okBox(nullptr, ws0x0),
      detailsButton(new Button(nullptr, 1013)),
      copyButton(new Button("Копировать Ctrl+C", 102)),
      okButton("Ok", 0)
{
    detach(textMemo);
    detach(detailsMemo);
    textMemo.size(100, 50);
    detailsMemo.size(100, detailsHeight);
    inset_x = inset_y = 10;
    core::removeIncorrectChars(text);

    messageLook(textMemo, *this, nullptr);
    alignWidget(textMemo, waClient);
    setMessageContent(textMemo, text.c_str());

    detailsMemo.type(OutputPlain);
    detailsMemo.textsize(FL_NORMAL_SIZE);
    alignWidget(detailsMemo, waClient);
    detailsMemo.value(details.c_str());
    detailsMemo.hide();

    versionLine = versionText();

    okButton.size(okButton.w(), 24);
    alignWidget(okButton, waCenter);
    okButton.callback(&ErrorMessageBox::okCallback);
    okBox.size(viewport_w() < 2 * minWidth ? okButton.w() / 2 : okButton.w(), 36);
    alignWidget(okBox, waRight, 1);
    okBox << okButton;

    // The two toolbar commands: details (disabled without details) and copy.
    detailsButton->size(26, 26);
    // Room for the copy icon, the caption and the button's margins.
    copyButton->size(copyButton->calc_w() + 16 + 12, 26);
    detailsButton->buttonCode = DetailsCommand;
    if (details.Length() == 0)
        detailsButton->deactivate();
    copyButton->tooltip("Копировать Ctrl+C");
    copyButton->buttonCode = CopyCommand;
    for (Button* b : {detailsButton, copyButton}) {
        alignWidget(*b, waLeft, b == detailsButton ? 1 : 2);
        b->callback(&ErrorMessageBox::toolbarCallback, this);
        toolbarBox << b;
    }
    toolbarBox.size(detailsButton->w() + copyButton->w(), 36);
    alignWidget(toolbarBox, waLeft, 1);

    buttonBar.size(buttonBar.w(), 36);
    alignWidget(buttonBar, waBottom, 1);
    spacer(spacers, buttonBar, waTop, 1, SpacerSize, SpacerSize);
    buttonBar << toolbarBox << okBox;

    topBand.size(topBand.w(), 75);
    alignWidget(topBand, waTop, 1);
    iconColumn.size(fl_pixel_width == 1 ? 45 : 21, 75);
    alignWidget(iconColumn, waLeft, 1);
    alignWidget(icon, waTop, 1);
    iconColumn << icon;
    spacer(spacers, topBand, waLeft, 2, fl_pixel_width == 1 ? 15 : 35, SpacerSize);
    alignWidget(textArea, waClient);
    spacer(spacers, textArea, waTop, 1, SpacerSize, textTopGap);
    spacer(spacers, textArea, waRight, 1, textRightGap, SpacerSize);
    textArea << textMemo;
    topBand << iconColumn << textArea;

    *this << topBand;
    spacer(spacers, *this, waTop, 2, SpacerSize, SpacerSize);
    *this << detailsMemo << buttonBar;

    initSizes();
    showModal(this, selfDelete ? &ErrorMessageBox::freeCallback : nullptr);
}

ErrorMessageBox::~ErrorMessageBox()
{
    if (visible())
        hide();
    for (Group* g : {&buttonBar, &iconColumn, &textArea, &topBand, &toolbarBox, &okBox})
        g->removeAll();
    for (Spacer* s : spacers)
        delete s;
    delete detailsButton;
    delete copyButton;
}

void ErrorMessageBox::initSizes()
{
    fl_font(labelfont(), alertFontSize());
    int t = 0, th = 0;
    measureUnwrapped(text.c_str(), t, th);
    const int vw = viewport_w();
    const int maxWidth = vw < 2 * minWidth ? vw : int(vw * 2 / 2.4);
    const int minUsed = vw >= 2 * minWidth ? minWidth * 3 / 2 : minWidth;
    const int memoExtra = 2 * MemoMargin;
    int width = std::max(memoExtra + 10 + t + scrollSize() + iconGap + iconColumn.w() + client_dw(), minUsed);
    width = std::max(width, client_dw() + okBox.w() + 50);
    if (adt::utf8CodePointCount(text.c_str(), size_t(text.Length())) > 50)
        width += scrollSize();
    width = std::min(width, maxWidth);
    int ww = 0, h = 0;
    measureWrapped(text.c_str(),
                   std::max(1, width - memoExtra - 10 - scrollSize() - iconGap - iconColumn.w() - client_dw()), ww,
                   h);
    int band = 75;
    if (band < h)
        band = h + 10;
    int height = band + baseHeight + 10;
    const int bound = viewport_h() * 2 / 3;
    if (height > bound) {
        band = bound - baseHeight - 10;
        height = bound;
    }
    topBand.size(topBand.w(), band);
    minW = int16_t(minUsed);
    minH = int16_t(baseHeight + 75);
    maxW = int16_t(std::min(2 * vw, 32767));
    maxH = int16_t(std::min(2 * viewport_h(), 32767));
    resize(x(), y(), width, height);
}

void ErrorMessageBox::show()
{
    Window::show();
    okButton.take_focus();
}

void ErrorMessageBox::toolbarCommand(int command)
{
    if (command == DetailsCommand) {
        const int base = baseHeight + topBand.h() + 10;
        if (_detailsShown) {
            detailsMemo.hide();
            size(w(), base);
            detailsButton->imageId = 1013;
        } else {
            detailsMemo.show();
            size(w(), base + detailsHeight);
            detailsButton->imageId = 1012;
        }
        _detailsShown = !_detailsShown;
        damage_viewport();
    } else if (command == CopyCommand) {
        const adt::LongString copied = copiedText();
        if (copied.Length())
            core::globalClipboard.copy(copied.c_str(), size_t(copied.Length()));
    }
}

adt::LongString ErrorMessageBox::copiedText() const
{
    adt::StringBuffer b;
    b.Append(trimLine(textMemo.value()).c_str());
    const adt::LongString d = trimLine(detailsMemo.value());
    if (d.Length()) {
        b.Append("\n\n");
        b.Append(d.c_str());
    }
    const adt::LongString v = trimLine(versionLine.c_str());
    if (v.Length()) {
        b.Append("\n\n");
        b.Append(v.c_str());
    }
    return adt::LongString(b.c_str());
}

void ErrorMessageBox::draw()
{
    Window::draw();
    fl_font(0, FL_NORMAL_SIZE - 1);
    fl_color(Fl_Color(0xACA89900));
    const int tw = int(fl_width(versionLine.c_str()));
    fl_draw(versionLine.c_str(), versionLine.Length(), x() + w() - tw - 12, y() + fl_height() + client_dy() / 2 + 2);
}

int ErrorMessageBox::handle(int event)
{
    if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
        const int key = Fl::event_key();
        if (key == FL_Enter && is_modifier_key(false, false, false) && Fl::focus() == &okButton) {
            modalResult(ModalResult::OK);
            return 1;
        }
        if (key == FL_Escape) {
            modalResult(ModalResult::Cancel);
            return 1;
        }
    }
    return Window::handle(event);
}

void ErrorMessageBox::okCallback(Fl_Widget*, void*)
{
    if (auto* box = modalOf<ErrorMessageBox>())
        box->modalResult(ModalResult::OK);
}

void ErrorMessageBox::freeCallback(core::Signal& s)
{
    delete dynamic_cast<ErrorMessageBox*>(s.receiver);
}

void ErrorMessageBox::toolbarCallback(Fl_Widget* w, void* data)
{
    auto* box = static_cast<ErrorMessageBox*>(data);
    if (auto* b = dynamic_cast<Button*>(w))
        box->toolbarCommand(b->buttonCode);
}

// --- MessageDialog

MessageDialog::MessageDialog(const char* caption, const char* text_, const char* details_, unsigned flags)
    : Window(adt::LongString(orEmpty(caption)), 0x238),
      text(orEmpty(text_)),
      details(orEmpty(details_)),
      content(nullptr, ws0x0),
      textEdit(nullptr),
      expandButton("@2>", 0),
      detailsEdit(nullptr),
      escapeCloses((flags & 1) != 0)
{
    detach(textEdit);
    detach(detailsEdit);
    textEdit.size(100, 50);
    detailsEdit.size(100, 50);
    inset_x = inset_y = 3;
    textEdit.type(OutputWrapped);
    textEdit.color(FL_BACKGROUND_COLOR);
    textEdit.box(FL_NO_BOX);
    textEdit.value(text.c_str());
    expandButton.specialSymbols = 1;
    expandButton.size(20, 20);
    if (details.Length() == 0)
        expandButton.hide();
    expandButton.callback(&MessageDialog::expandCallback);
    detailsEdit.type(OutputPlain);
    detailsEdit.value(details.c_str());
    detailsEdit.hide();
    content.box(FL_FLAT_BOX);
    content << textEdit << expandButton << detailsEdit;
    *this << content;
    resizable(nullptr);
    showModal(this, &MessageDialog::freeCallback);
}

MessageDialog::~MessageDialog()
{
    if (visible())
        hide();
    content.removeAll();
}

int MessageDialog::client_dy() const
{
    return Window::client_dy() + 10;
}

int MessageDialog::client_dh() const
{
    return Window::client_dh() + 10;
}

void MessageDialog::calc_size(int& W, int& H)
{
    fl_font(labelfont(), labelsize());
    const int dw = Window::client_dw();
    const int dh = Window::client_dh() + 10;
    const int b = expandButton.h() + 20;
    const int maxW = viewport_w() - dw - dw / 2;
    const int maxH = viewport_h() - dh - dh / 2 - b;
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    measureWrapped(text.c_str(), maxW, w1, h1);
    measureWrapped(details.c_str(), maxW, w2, h2);
    h1 += 4;
    w1 += 46;
    w2 += 4 + Fl::box_dw(detailsEdit.box()) + 2 * MemoMargin;
    h2 += 4 + Fl::box_dh(detailsEdit.box()) + 2 * MemoMargin;
    w1 = std::min(w1, maxW);
    w2 = std::min(w2, maxW);
    if (h1 + h2 > maxH) {
        const int half = maxH / 2;
        if (h1 < half)
            h2 = maxH - h1;
        else if (h2 < half)
            h1 = maxH - h2;
        else
            h1 = h2 = half;
    }
    _contentW = std::max(w1, w2);
    _textH = h1;
    _detailsH = h2;
    _gapH = b;
    W = _contentW + dw;
    H = h1 + b + (detailsEdit.visible() ? h2 : 0) + dh;
}

void MessageDialog::placeContent()
{
    const int dx = Window::client_dx();
    const int dy = Window::client_dy() + 10;
    const int W = _contentW;
    const int H = _textH + _gapH + (detailsEdit.visible() ? _detailsH : 0);
    content.resize(x() + dx, y() + dy, W, H);
    textEdit.resize(content.x() + 32, content.y(), W + dx - 42, _textH);
    const int side = expandButton.h();
    expandButton.resize(content.x() + W - side, content.y() + _textH + 10, side, side);
    detailsEdit.resize(content.x(), content.y() + _textH + _gapH, W, _detailsH);
}

void MessageDialog::layout()
{
    if (!_sized) {
        _sized = true;
        set_calc_size();
    }
    Window::layout();
    placeContent();
}

int MessageDialog::handle(int event)
{
    if (escapeCloses && (event == FL_KEYBOARD || event == FL_SHORTCUT) && Fl::event_key() == FL_Escape) {
        modalResult(ModalResult::Cancel);
        return 1;
    }
    return Window::handle(event);
}

void MessageDialog::expandCallback(Fl_Widget*, void*)
{
    auto* d = modalOf<MessageDialog>();
    if (!d)
        return;
    if (!d->detailsEdit.visible()) {
        d->detailsEdit.show();
        d->expandButton.copy_label("@2<");
    } else {
        d->detailsEdit.hide();
        d->expandButton.copy_label("@2>");
    }
    d->_sized = false;
    d->recalc();
}

void MessageDialog::freeCallback(core::Signal& s)
{
    delete dynamic_cast<MessageDialog*>(s.receiver);
}

// --- PromptWindow

PromptWindow::PromptWindow(const char* caption, const char* labelText, const char* value, unsigned windowFlags,
                           uint8_t flags)
    : Window(adt::LongString(caption && *caption ? caption : "Сообщение"), windowFlags | 0x204),
      content(nullptr, ws0x0),
      label(nullptr, orEmpty(labelText), ws0x0),
      input(0, 0, 200, 24),
      buttonRow(nullptr, ws0x0),
      buttonGap(SpacerSize),
      rowGap(SpacerSize),
      okButton("Ok", 0),
      cancelButton("Отмена", 0)
{
    detach(input);
    inset_x = inset_y = 10;
    label.labelsize(Fl_Fontsize(alertFontSize()));
    label.labelcolor(DarkBlue);
    fl_font(labelfont(), alertFontSize());
    int mw = w(), mh = h();
    fl_measure(orEmpty(labelText), mw, mh);
    label.size(mw + 10, mh);
    input.type(FL_NORMAL_INPUT);
    input.value(orEmpty(value));
    input.maximum_size(260);
    if (flags & pfLabelAbove) {
        label.labelFlags |= Label::autoSize;
        label.layout();
        alignWidget(label, waTop, 1);
        alignWidget(input, waBottom, 1);
        input.position(input.x(), label.y() + label.h());
    } else {
        alignWidget(label, waLeft, 1);
        alignWidget(input, waClient);
    }
    if ((flags & pfSelectText) && input.position() > 0)
        input.position(input.position(), 0);
    alignWidget(okButton, waRight, 3);
    okButton.callback(&PromptWindow::okCallback);
    buttonRow << okButton;
    if (flags & pfCancelButton) {
        alignWidget(buttonGap, waRight, 2);
        alignWidget(cancelButton, waRight, 1);
        cancelButton.callback(static_cast<Fl_Callback*>(&PromptWindow::cancelCallback));
        buttonRow << buttonGap << cancelButton;
    }
    buttonRow.size(buttonRow.w(), 25);
    alignWidget(buttonRow, waBottom, 1);
    alignWidget(content, waClient);
    content << input << label;
    alignWidget(rowGap, waBottom, 2);
    *this << content << rowGap << buttonRow;
    setSizes(flags);
}

PromptWindow::~PromptWindow()
{
    if (visible())
        hide();
    buttonRow.removeAll();
    content.removeAll();
}

void PromptWindow::setSizes(uint8_t flags)
{
    int width, height;
    if (flags & pfLabelAbove) {
        width = label.w() + client_dw();
        height = client_dh() + input.h() + label.h() + 10 + 25;
    } else {
        width = input.w() + label.w() + client_dw();
        height = 123;
    }
    int rowW = okButton.w();
    if (flags & pfCancelButton)
        rowW += buttonGap.w() + cancelButton.w();
    width = std::max({width, 450, rowW + client_dw()});
    minW = int16_t(width >= 451 && width <= 999 ? width : 450);
    maxW = 1000;
    minH = int16_t(height >= 124 && height <= 649 ? height : 123);
    maxH = 650;
    resize(x(), y(), width, height);
}

void PromptWindow::confirm()
{
    enteredText.Assign(orEmpty(input.value()));
    entered = true;
    modalResult(ModalResult::OK);
}

int PromptWindow::handle(int event)
{
    if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
        const int key = Fl::event_key();
        if (key == FL_Enter && is_modifier_key(false, false, false)) {
            confirm();
            return 1;
        }
        if (key == FL_Escape) {
            modalResult(ModalResult::Cancel);
            return 1;
        }
    }
    return Window::handle(event);
}

void PromptWindow::okCallback(Fl_Widget*, void*)
{
    if (auto* p = modalOf<PromptWindow>())
        p->confirm();
}

void PromptWindow::cancelCallback(Fl_Widget*, void*)
{
    if (auto* p = modalOf<PromptWindow>())
        p->modalResult(ModalResult::Cancel);
}

void PromptWindow::cancelCallback(core::Signal& s)
{
    auto* self = dynamic_cast<PromptWindow*>(s.receiver);
    if (self && modalOf<PromptWindow>() == self)
        self->modalResult(ModalResult::Cancel);
}

// --- Entry points

namespace {

void showErrorBox(const char* text, const char* caption, const char* details, core::IconType icon)
{
    if (silent(text))
        return;
    new ErrorMessageBox(caption, text, details, icon, true);
}

void errorDialogService(const char* text, const char* detail, bool)
{
    showErrorBox(text, "Ошибка", detail, core::Error);
}

} // namespace

void error_dialog(const char* text, const char* details, int icon, bool)
{
    showErrorBox(text, "Ошибка", details, iconOfArgument(icon));
}

void error_dialog(const char* text, const char* caption, const char* details, int icon, bool)
{
    showErrorBox(text, caption, details, iconOfArgument(icon));
}

namespace {

Window* createErrorDialogService(const char* text, const char* details)
{
    if (silent(text))
        return nullptr;
    return new ErrorMessageBox("Ошибка", text, details, core::Error, false);
}

Window* confirmService(const char* title, const char* text, bool showNow, const char* firstCaption,
                       const char* secondCaption, int iconKind, unsigned buttonKind, unsigned flags)
{
    return confirm(title, text, showNow, firstCaption, secondCaption, core::IconType(iconKind), buttonKind, flags,
                   nullptr, nullptr);
}

} // namespace

void alert_dialog(const char* text, const char* details)
{
    new MessageDialog("Сообщение", text, details, 0);
}

void warning_dialog(const char* text, const char* details)
{
    new MessageDialog("Предупреждение", text, details, 0);
}

namespace {

void warningDialogService(const char* text, const char* quoted, unsigned flags)
{
    adt::StringBuffer b;
    b.Append(orEmpty(text));
    if (quoted) {
        b.Append("\n\"");
        b.Append(quoted);
        b.Append("\"");
    }
    new MessageDialog("Предупреждение", b.c_str(), nullptr, flags);
}

} // namespace

Window* confirm(const char* caption, const char* text, bool modal, const char* okCaption, const char* noCaption,
                core::IconType icon, unsigned buttons, unsigned defaultButton, Fl_Callback* callback, void* data)
{
    auto* d = new ConfirmDialog(caption, text, okCaption, noCaption, icon, buttons, defaultButton, nullptr);
    if (callback)
        d->setOkCallback(callback, data);
    d->execute(modal);
    return d;
}

Window* createMessageBox(const char* caption, const char* text, unsigned flags, bool modal)
{
    const char* ok = "ОК";
    const char* no = "";
    unsigned buttons = AlertOkOnly;
    int count = 1;
    if (flags & mbOkCancelBase) {
        if (flags & mbYesNoCancel) {
            ok = "Да";
            no = "Нет";
            buttons = AlertOkNoCancel;
            count = 3;
        } else {
            buttons = AlertNoNo;
            count = 2;
        }
    } else if (flags & mbYesNo) {
        ok = "Да";
        no = "Нет";
        buttons = AlertNoCancel;
        count = 2;
    } else if (flags & mbHelp) {
        ok = "Помощь";
        no = "ОК";
        buttons = AlertNoCancel;
        count = 2;
    }
    core::IconType icon = core::None;
    if ((flags & 0x30) == 0x30)
        icon = core::Warning;
    else if (flags & mbIconQuestion)
        icon = core::Question;
    else if (flags & mbIconError)
        icon = core::Error;
    else if (flags & mbIconInformation)
        icon = core::Information;
    unsigned def = 1;
    if ((flags & 0x300) == 0x300)
        def = 4;
    else if (flags & mbDefButton3)
        def = 3;
    else if (flags & mbDefButton2)
        def = 2;
    if (def > unsigned(count))
        def %= unsigned(count);
    return confirm(caption, text, modal, ok, no, icon, buttons, def, nullptr, nullptr);
}

Window* confirmSave(const char* text)
{
    return confirm("Сохранение", text, true, "Сохранить", "Не сохранять", core::Question, AlertOkNoCancel, 0,
                   nullptr, nullptr);
}

Window* confirmClose(const char* text)
{
    return confirm("Закрытие программы", text, true, "Да", "Нет", core::Question, AlertNoCancel, 2, nullptr,
                   nullptr);
}

Window* confirm4Btns(const char* caption, const char* text, bool modal, const char* okCaption,
                     const char* noCaption, const char* retryCaption, core::IconType icon, unsigned defaultButton)
{
    auto* d = new ConfirmFourButtonDialog(caption, text, okCaption, noCaption, retryCaption, icon, defaultButton,
                                          nullptr);
    if (modal)
        d->showModal(d, static_cast<void (*)(core::Signal&)>(&ConfirmFourButtonDialog::cancelCallback));
    d->focusDefault();
    return d;
}

void addConfirmOwner(Window* window, const void* owner)
{
    if (auto* d = dynamic_cast<ConfirmDialog*>(window))
        d->setOwner(owner);
}

void disposeConfirmOwner(Window* window, const void* owner)
{
    auto* d = dynamic_cast<ConfirmDialog*>(window);
    if (d && d->getOwner() == owner)
        d->modalResult(ModalResult::Cancel);
}

Window* createPrompt(const char* caption, const char* label, const char* value, bool modal, unsigned windowFlags,
                     uint8_t flags)
{
    auto* p = new PromptWindow(caption, label, value, windowFlags, flags);
    if (modal)
        p->showModal(p, static_cast<void (*)(core::Signal&)>(&PromptWindow::cancelCallback));
    p->input.take_focus();
    return p;
}

Window* showPrompt(const PromptArgs& args)
{
    auto* p = new PromptWindow(args.caption, args.label, args.value, 0x38, args.flags);
    if (args.format) {
        // The input takes no format of its own yet; the whole text is
        // selected as for a formatted value.
        p->input.position(p->input.size(), 0);
    }
    p->showModal(p, static_cast<void (*)(core::Signal&)>(&PromptWindow::cancelCallback));
    p->input.take_focus();
    return p;
}

void getPromptBuffer(Window* window, adt::LongString& out)
{
    auto* p = dynamic_cast<PromptWindow*>(window);
    if (p && p->entered)
        out = p->enteredText;
}

// --- Deferred error window

namespace {

class AsyncErrorWindow;
// The one deferred error window; the application window deletes it with
// itself at the end, and the window clears this pointer when it goes.
AsyncErrorWindow* asyncErrorWindowPtr = nullptr;

class AsyncErrorWindow : public Window {
public:
    AsyncErrorWindow() : Window(adt::LongString("Ошибки"), 0x234), errorMemo(0, 0, 100, 100)
    {
        detach(errorMemo);
        inset_x = inset_y = 10;
        resize(x(), y(), 600, 300);
        alignWidget(errorMemo, waClient);
        errorMemo.type(OutputPlain);
        errorMemo.box(FL_NO_BOX);
        errorMemo.color(color());
        errorMemo.textcolor(DarkBlue);
        errorMemo.textsize(Fl_Fontsize(FL_NORMAL_SIZE + 1));
        *this << errorMemo;
    }
    ~AsyncErrorWindow() override
    {
        if (asyncErrorWindowPtr == this)
            asyncErrorWindowPtr = nullptr;
        if (visible())
            hide();
    }

    static void _closeCallback(Fl_Widget*, void*);

    Fl_Input errorMemo;
};

void AsyncErrorWindow::_closeCallback(Fl_Widget*, void*)
{
    AsyncErrorWindow* w = asyncErrorWindowPtr;
    if (!w)
        return;
    w->hide();
    if (Fl_Group* p = w->parent())
        p->remove(w);
    if (w->errorMemo.size() > 0) {
        w->errorMemo.value("");
        w->errorMemo.position(0);
        w->errorMemo.do_callback();
    }
}

} // namespace

void update_async_error_window()
{
    if (!asyncErrorWindowPtr)
        asyncErrorWindowPtr = new AsyncErrorWindow;
    AsyncErrorWindow& w = *asyncErrorWindowPtr;
    adt::LongString batch;
    async_error_list.pop(batch);
    core::removeIncorrectChars(batch);
    if (batch.Length() == 0)
        return;
    adt::StringBuffer b;
    const char* old = orEmpty(w.errorMemo.value());
    b.Append(old);
    if (*old)
        b.Append("\n");
    b.Append(batch.c_str());
    setMessageContent(w.errorMemo, b.c_str());
    if (Fl_Group* p = w.parent())
        p->remove(w);
    w.show(nullptr);
    if (BarButton* close = w.closeButton())
        close->callback(&AsyncErrorWindow::_closeCallback, nullptr);
}

Window* asyncErrorWindow()
{
    return asyncErrorWindowPtr;
}

// --- DebugAlert

void DebugAlert::add(const char* name, const char* value)
{
    Item& item = items.pushBack(Item{});
    item.name.Assign(orEmpty(name));
    item.value.Assign(orEmpty(value));
}

void DebugAlert::add(const char* name, double number)
{
    adt::StringBuffer b;
    b << number;
    add(name, b.c_str());
}

void DebugAlert::addIf(const char* name, const char* value)
{
    if (value && *value)
        add(name, value);
}

void DebugAlert::addHex(const char* name, uint32_t number)
{
    add(name, adt::Hexify(number).c_str());
}

void DebugAlert::getText(adt::StringBuffer& out, const char* separator)
{
    if (items.count() == 0) {
        if (header.Length()) {
            out.Append(header.c_str());
            out.Append("\n");
        }
        out.Append(footer.c_str() ? footer.c_str() : "");
        return;
    }
    int widest = 0;
    for (Item& item : items) {
        item.width = int(adt::utf8CodePointCount(item.name.c_str(), size_t(item.name.Length())));
        widest = std::max(widest, item.width);
    }
    if (header.Length()) {
        out.Append(header.c_str());
        out.Append("\n");
    }
    for (const Item& item : items) {
        out.Append(item.name.c_str() ? item.name.c_str() : "");
        for (int i = item.width; i < widest; ++i)
            out.Append(" ");
        if (separator)
            out.Append(separator);
        out.Append(item.value.c_str() ? item.value.c_str() : "");
        out.Append("\n");
    }
    out.Append(footer.c_str() ? footer.c_str() : "");
}

bool DebugAlert::alert()
{
    adt::StringBuffer listing;
    getText(listing, " = ");
    static int fixedFont = 0;
    const FontDesc desc{"courier new", 10, 0};
    if (fixedFont == 0) {
        bool inProcess = false;
        const int found = get_font(desc, inProcess);
        if (inProcess || found <= 0)
            return false;
        fixedFont = found;
    }
    const char* shownCaption = caption.Length() ? caption.c_str() : "Отладка";
    if (text.Length()) {
        auto* box = new ErrorMessageBox(shownCaption, text.c_str(), listing.c_str(), core::Information, true);
        box->detailsMemo.textfont(Fl_Font(fixedFont));
        box->detailsMemo.textsize(10);
        box->toolbarCommand(ErrorMessageBox::DetailsCommand);
    } else {
        auto* d = new ConfirmDialog(shownCaption, listing.c_str(), "ОК", nullptr, core::Information, AlertOkOnly, 0,
                                    fixedFont ? &desc : nullptr);
        d->execute(true);
    }
    return true;
}

// --- Services

namespace {

const core::DialogServices syswinServices = [] {
    core::DialogServices s;
    s.errorDialog = &errorDialogService;
    s.warningDialog = &warningDialogService;
    s.create_error_dialog = &createErrorDialogService;
    s.confirm = &confirmService;
    return s;
}();

} // namespace

void installSyswinServices()
{
    core::installDialogServices(&syswinServices);
    installChooseValueWindow();
    installVirtualKeyboard();
}

void syswinResetForTests()
{
    virtualKeyboardResetForTests();
    findDialogResetForTests();
    core::installDialogServices(nullptr);
    core::installChooseValueServices(nullptr);
    installWaitTaskServices(nullptr);
    notify::NotifyView::resetForTests();
    notify::installNotifyButtonServices(nullptr);
    installNotifyExecuteServices(nullptr);
    delete ::waitDependencies;
    ::waitDependencies = nullptr;
    globalWaitWindowHidden = true;
    // Wait windows let go by their listeners are deleted on the next pass.
    Fl::check();
    delete asyncErrorWindowPtr;
    DebugLogWindow::resetForTests();
    notify::NotifyView::resetForTests();
    bookmarks.reset();
    loaderResetForTests();
    inlineHistoryResetForTests();
    installLoginWindowServices(nullptr);
    smartTreeResetForTests();
    developerLoginUser.Clear();
    developerLoginServer.Clear();
    mtdTreeMenuResetForTests();
}

} // namespace gui
