// The ribbon's pieces: the split button, ribbon lines and groups, and the
// delimiter between controls.
//
// A split button shows up to three parts, an image, a caption and a
// drop-down arrow, stacked (vertical) or side by side (horizontal). Without
// a drop-down callback it is one plain button (a monolith); with one, the
// image part and the drop-down part (caption and arrow) hover, press, call
// back and show tooltips on their own, and a toggle button toggles only
// through its toggle part. It lays out its part boxes itself and can size
// itself to them.
//
// Ribbon lines and groups give the layout rules; the concrete ribbon derives
// from them and decides names, margins, minimizing and scrolling.
#pragma once

#include <cstdint>

#include "adt/adt_rc.h"
#include "thinclient/core/core_geometry.h"
#include "thinclient/gui/fltk/FL/Fl_Button.H"
#include "thinclient/gui/fltk/gui_sdl_surface.h"
#include "thinclient/gui/gui_image_size.h"
#include "thinclient/gui/widgets/button_style.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_layout.h"
#include "thinclient/gui/widgets/gui_text_widget.h"

struct SvgParameters;

namespace gui {

// Throws "Result undefined in <signature> at <path>:<line>": a function
// asked for a result its state does not define.
[[noreturn]] void resultUndefined(const char* file, int line, const char* signature);

class SplitButton : public TextWidget<Fl_Button> {
public:
    enum LayoutType : uint8_t { Vertical = 1, Horizontal = 2 };
    enum State : uint8_t { Idle = 0, MainHover = 1, MainPushed = 2, DropHover = 4, DropPushed = 8 };
    enum ImageSource : uint8_t { ImageId = 0, Surface = 1 };
    enum class ArrowType : uint8_t { atNone = 0, atLeft = 1, atRight = 2, atUp = 3, atDown = 4, atDownBar = 5 };
    enum Flags : uint16_t {
        ArrowMask = 0x07,
        AutoSize = 0x08,
        OwnDropDownTooltip = 0x20,
        ToggleMain = 0x40,
        ToggleDrop = 0x80,
        SurfaceInDevicePixels = 0x100,
    };
    struct ArrowInfo {
        ArrowType direction = ArrowType::atNone;
        int32_t size = 0;
    };

    SplitButton(const char* title, LayoutType layoutType);
    ~SplitButton() override;

    void layout() override;
    void draw() override;
    int handle(int event) override;

    virtual core::Rect textRect() const;
    virtual core::Rect arrowRect() const;
    virtual void idle();
    virtual void handlePush();

    void imageId(int id);
    int imageId() const { return _imageId; }
    void imageSize(ImageSize size);
    ImageSize imageSize() const { return _imageSize; }
    void imageSurface(adt::SharedPtr<SdlSurface>&& surface);
    void imageSource(ImageSource source) { _imageSource = source; }
    bool hasImage() const;
    int imageWidth() const;
    int imageHeight() const;
    int minArrowBoxSize() const;
    core::Size calculateSplitButtonSize() const;
    core::Rect imageDrawSpace() const;
    core::Rect textDrawSpace() const;
    core::Rect arrowDrawSpace() const;
    State necessaryForToggleButtonPart() const;
    void necessaryForToggleButtonPart(State s);
    bool togglePartPushed() const;
    State actualState() const;
    const char* actualTooltip() const;
    void doCallback();
    bool drawEdges() const;
    // The icon's tone by state and the style's icon colours that are set,
    // for a style that colours icons.
    SvgParameters iconParameters(const ButtonStyle& style) const;
    bool monolithButton() const { return _dropDownCallback == nullptr; }

    // Configuration.
    void arrowInfo(const ArrowInfo& info);
    void arrowColor(unsigned colour) { _arrowColor = colour; }
    void autoSize(bool on);
    bool autoSize() const { return (_flags & AutoSize) != 0; }
    void surfaceInDevicePixels(bool on);
    void dropDownCallback(Fl_Callback* callback, void* data);
    // With copy the button keeps its own copy of the text.
    void dropDownTooltip(const char* text, bool copy);
    void style(adt::SharedPtr<ButtonStyle> s) { _style = std::move(s); }
    const ButtonStyle& styleRef() const;

    State state() const { return _state; }
    uint16_t flags() const { return _flags; }
    LayoutType layoutType() const { return _layoutType; }
    const core::Rect& imageBox() const { return _imageBox; }
    const core::Rect& textBox() const { return _textBox; }
    const core::Rect& arrowBox() const { return _arrowBox; }

private:
    // Where the fixed vertical layout put the arrow.
    enum ArrowPlace : uint8_t { NoArrow, ArrowAlone, ArrowBelow, ArrowBesideImage, ArrowBesideCaption };
    struct Boxes {
        core::Rect image{}, text{}, arrow{};
        ArrowPlace place = NoArrow;
    };

    int arrowDirection() const { return _flags & ArrowMask; }
    // Image size in logical pixels for the layouts.
    int layoutImageW() const;
    int layoutImageH() const;
    void measureCaption(int wrapWidth, int& tw, int& th) const;
    Boxes autoBoxes() const;
    Boxes fixedBoxes() const;
    void computeBoxes();
    void relayoutAfterImageChange();
    core::Rect drawSpace(const core::Rect& box, int a, int b, int c, int d) const;
    bool inBox(const core::Rect& box, int x, int y) const;
    void handleDrag();
    void setState(State s);


    int32_t _imageId = 0;
    ImageSize _imageSize = 0;
    core::Rect _imageBox{};
    core::Rect _textBox{};
    core::Rect _arrowBox{};
    int32_t _arrowSize = 0;
    unsigned _arrowColor = FL_BLACK;
    Fl_Callback* _dropDownCallback = nullptr;
    void* _dropDownData = nullptr;
    const char* _dropDownTooltip = nullptr;
    adt::SharedPtr<ButtonStyle> _style;
    LayoutType _layoutType;
    State _state = Idle;
    uint16_t _flags = AutoSize | ToggleMain;
    ImageSource _imageSource = ImageId;
    adt::SharedPtr<SdlSurface> _imageSurface;
    ArrowPlace _arrowPlace = NoArrow;
    char _oldValue = 0;
};

class RibbonLine : public Group {
public:
    RibbonLine(Fl_Group* parent, WidgetSize size) : Group(parent, size) {}
    ~RibbonLine() override;

    void layout() override;

    virtual bool allObjectsSameHeight() const = 0;
    virtual int currentHorizontalOffset() const = 0;

private:
    void arrange();
};

class RibbonGroup : public Group {
public:
    enum MinimizedState : uint8_t { Normal = 1, Shrunk = 2, Minimized = 3 };

    class InternalGroup : public Group {
    public:
        InternalGroup(Fl_Group* parent, WidgetSize size) : Group(parent, size) {}
        virtual void addWidgetToGroup(adt::UniquePtr<Fl_Widget> widget) = 0;
        // Answers what it does not keep; the caller destroys it.
        virtual adt::UniquePtr<Layout> newLayout(adt::UniquePtr<Layout> layout) = 0;
    };

    RibbonGroup(Fl_Group* parent, WidgetSize size) : Group(parent, size) {}
    ~RibbonGroup() override;

    void layout() override;
    void layoutNormal();
    void newLayout(adt::UniquePtr<Layout> layout);

    virtual int groupNameMargin() const = 0;
    virtual void groupNameMargin(int margin) = 0;
    virtual int groupContentTopMargin() const = 0;
    virtual void groupContentTopMargin(int margin) = 0;
    virtual InternalGroup* internalGroup() = 0;
    virtual const InternalGroup* internalGroup() const = 0;
    virtual MinimizedState minimizedState() = 0;
    virtual void onMinimizedButtonClick() = 0;
    virtual Fl_Widget* minimizedGroupWidget() = 0;
    virtual void layoutMinimized() = 0;
};

class Delimiter : public Widget<Fl_Widget> {
public:
    static constexpr unsigned BarColor = 0xD0D0D000;

    Delimiter();
    ~Delimiter() override;

    void draw() override;

    double barWidthRatio = 0.75;
};

} // namespace gui
