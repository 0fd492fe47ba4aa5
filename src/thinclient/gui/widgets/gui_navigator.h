// A bar (a row, or a column when vertical) of small buttons drawn as one
// strip. Buttons that do not fit are hidden and offered in the popup list of
// a chevron button at the far end of the bar. Edit controls hold two such
// bars for their type and extra buttons.
#pragma once

#include <memory>

#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_text_widget.h"
#include "thinclient/gui/widgets/navigator_style.h"

namespace gui {

class InputGroup;
class Navigator;
class NavigatorButton;

// Arrow directions of the control glyphs.
enum ArrowType : int { arNone = 0, arLeft = 1, arRight = 2, arUp = 3, arDown = 4 };

// The popup list of a bar's hidden buttons. The menus, built above the
// widgets, provide it; the bar owns the list it was given and deletes it
// with itself, so an open list never outlives its bar.
class NavigatorChevronList {
public:
    virtual ~NavigatorChevronList() = default;
    // Offers the bar's hidden buttons under the chevron and clicks the one
    // chosen (doClick(true)).
    virtual void popup(Navigator& bar, NavigatorButton& chevron) = 0;
};

// What the bars use of the menus: the menus install the real table at
// start-up; until then the default gives no list and a chevron press shows
// nothing.
struct NavigatorMenuServices {
    NavigatorChevronList* (*createChevronList)(Navigator& bar) = noChevronList;

    static NavigatorChevronList* noChevronList(Navigator& bar);
};
// Null puts back the defaults; answers the table installed before.
const NavigatorMenuServices* installNavigatorMenuServices(const NavigatorMenuServices* services);

class NavigatorButton : public TextWidget<Fl_Widget> {
public:
    enum Flag : uint32_t {
        fSeparator = 0x0001,
        fChevron = 0x0002,
        fChecked = 0x0004,
        fEnabled = 0x0010,
        fDropDownArrow = 0x0020,
        fAsCheckbox = 0x0040,
        fCheckboxChecked = 0x0080,
        fHilighted = 0x0100,
        fPushed = 0x0200,
        fHidden = 0x0400,
        fHideCaption = 0x0800,
        fCaptionAlwaysVisibility = 0x1000,
        fFontColorWithFrame = 0x2000,
        fRightMouseButtonBelow = 0x4000,
    };

    NavigatorButton();
    ~NavigatorButton() override;

    void draw() override;
    int handle(int event) override;

    virtual bool waitClickEvent(bool) { return false; }
    virtual bool waitPopupAction() { return false; }
    // Runs the widget's toolkit callback with its user data.
    virtual void doClick(bool byChevron);
    virtual unsigned short collectButtonState();
    virtual void drawDropDownArrow(bool active, int x, int y, int w, int h);
    virtual bool inDropDownArrowPart(int x, int y);

    void calcSizes(int& w, int& h);
    void updateSizes();
    // The state bits of a button on one of an edit control's two bars.
    unsigned short collectEditButtonState(const InputGroup& edit) const;
    // The box with the edge bits of the bar and this button's state.
    void drawButtonBox(const NavigatorStyle& style, const Navigator& bar, bool active);

#define VURO_NAV_FLAG(name, bit)                                                                                     \
    bool name() const { return (_flags & (bit)) != 0; }                                                              \
    void name(bool on) { _flags = on ? (_flags | (bit)) : (_flags & ~uint32_t(bit)); }
    VURO_NAV_FLAG(separator, fSeparator)
    VURO_NAV_FLAG(checked, fChecked)
    VURO_NAV_FLAG(enabled, fEnabled)
    VURO_NAV_FLAG(dropDownArrow, fDropDownArrow)
    VURO_NAV_FLAG(asCheckbox, fAsCheckbox)
    VURO_NAV_FLAG(checkboxChecked, fCheckboxChecked)
    VURO_NAV_FLAG(hilighted, fHilighted)
    VURO_NAV_FLAG(pushed, fPushed)
    VURO_NAV_FLAG(hidden, fHidden)
    VURO_NAV_FLAG(hideCaption, fHideCaption)
    VURO_NAV_FLAG(captionAlwaysVisibility, fCaptionAlwaysVisibility)
    VURO_NAV_FLAG(fontColorWithFrame, fFontColorWithFrame)
    VURO_NAV_FLAG(rightMouseButtonBelow, fRightMouseButtonBelow)
#undef VURO_NAV_FLAG
    bool chevron() const { return (_flags & fChevron) != 0; }
    void setChevron() { _flags |= fChevron; }
    uint32_t flags() const { return _flags; }

    int image() const { return _image; }
    void image(int id) { _image = id; }
    int arrowType() const { return _arrowType; }
    void arrowType(int t) { _arrowType = t; }
    void arrowSize(int s) { _arrowSize = s; }
    int captionArrow() const { return _captionArrow; }
    void captionArrow(int t) { _captionArrow = t; }
    void captionArrowSize(int s) { _captionArrowSize = s; }
    const adt::LongString& caption() const { return _caption; }
    void caption(const adt::LongString& text) { _caption = text; }
    void fixWidth(int w) { _fixWidth = w; }
    void fixHeight(int h) { _fixHeight = h; }
    void fontColor(unsigned c) { _fontColor = c; }
    void fontColorOffsetX(int v) { _fontColorOffsetX = v; }
    void fontColorOffsetY(int v) { _fontColorOffsetY = v; }
    void doPopupMenuCallback(Fl_Callback* cb, void* data)
    {
        _popupMenuCallback = cb;
        _popupMenuData = data;
    }
    bool isEditmodeOnly() const { return _editmodeOnly; }
    void isEditmodeOnly(bool on) { _editmodeOnly = on; }

    Navigator* navigator() const;

private:
    // Icon size of the bar: 16, or the large size with large buttons.
    int iconSize() const;
    bool captionShown() const;

    uint32_t _flags = fEnabled;
    int _image = 0;
    int _arrowType = 0;
    int _arrowSize = 7;
    int _captionArrow = 0;
    int _captionArrowSize = 7;
    adt::LongString _caption;
    int _fixWidth = 0;
    int _fixHeight = 0;
    unsigned _fontColor = unsigned(-225);
    int _fontColorOffsetX = 0;
    int _fontColorOffsetY = 0;
    Fl_Callback* _popupMenuCallback = nullptr;
    void* _popupMenuData = nullptr;
    bool _editmodeOnly = false;
};

class Navigator : public Group {
public:
    Navigator();
    ~Navigator() override;

    void draw() override;
    int handle(int event) override;

    virtual void doButtonClick(NavigatorButton*) {}
    virtual bool eventBusy() { return false; }

    void updateSizes();
    // The own style; inside an edit control the edit style's navigator
    // style, taken as the own style on first use.
    const NavigatorStyle& style() const;
    void style(adt::SharedPtr<NavigatorStyle> s) { _style = std::move(s); }
    // A style the caller may change, kept as the bar's own from now on.
    NavigatorStyle& styleCopy();
    // The strip behind the buttons; available is the length left for them.
    void drawNavigatorBox(const NavigatorStyle& style, int available, bool overflow) const;
    int largeImageSize() const { return _largeImageSize; }
    void largeImageSize(int size);
    bool largeButtons() const { return _largeButtons; }
    void largeButtons(bool on) { _largeButtons = on; }
    bool vertical() const { return _vertical; }
    void vertical(bool on) { _vertical = on; }
    void autoSize(bool on) { _autoSize = on; }
    void setIgnoredThemePaddings(bool on) { _ignoreThemePaddings = on; }
    bool ignoreThemePaddings() const { return _ignoreThemePaddings; }
    void firstSeparator(bool on) { _firstSeparator = on; }
    unsigned onEdge(const NavigatorButton& b) const;
    // Icon size in pixels: 16, or the large image size with large buttons.
    int iconSize() const;

    int buttonsW() const { return _buttonsW; }
    int buttonsH() const { return _buttonsH; }
    int hiddenStart() const { return _hiddenStart; }
    int chevronStart() const { return _chevronStart; }
    // The list the menus made at the first chevron press; null before.
    NavigatorChevronList* chevronList() const { return _chevronList.get(); }

    void chevronPopup();

private:
    bool overflows() const;
    // The edit control this bar belongs to, or null.
    const InputGroup* edit() const;

    mutable adt::SharedPtr<NavigatorStyle> _style;
    int _largeImageSize = 1;
    bool _largeButtons = false;
    bool _vertical = false;
    bool _autoSize = true;
    int _buttonsW = 0;
    int _buttonsH = 0;
    int _chevronW = 0;
    int _chevronH = 0;
    int _hiddenStart = -1;
    int _chevronStart = -1;
    bool _ignoreThemePaddings = false;
    std::unique_ptr<NavigatorChevronList> _chevronList;
    bool _firstSeparator = false;
};

} // namespace gui
