// The base of every widget style: a reference-counted record of colours,
// font and sizes. Each style class has one shared default style, built
// lazily from the theme values on first use and dropped whenever a theme is
// applied; a widget holds either no style (and asks for the default at each
// use) or a copy of its own that setters change.
#pragma once

#include "adt/adt_rc.h"
#include "thinclient/gui/widgets/theme.h"

namespace gui {

class GenericStyle : public adt::RcObject {
public:
    GenericStyle(unsigned color, unsigned fontColor);
    // The changeable kind: isCopy is set.
    GenericStyle(const GenericStyle& other);
    GenericStyle& operator=(const GenericStyle&) = delete;
    ~GenericStyle() override;

    // The class's shared default style.
    virtual const GenericStyle& getDefaultStyleRef() const = 0;

    // Colors::clNone stores the same field of the default style.
    void setColor(unsigned value);
    void setFontColor(unsigned value);
    // A negative size stores the toolkit's normal size.
    void setFontSize(int value);

    // A dotted rectangle whose dots alternate all the way round; nothing
    // for Colors::clNone.
    static void drawFocus(int x, int y, int w, int h, unsigned color);

    // One shared default style per class T: built on first use by T's
    // default constructor, which reads the current theme values.
    template <class T, bool>
    struct DefaultStyle {
        static adt::SharedPtr<T> Style;
        // Whether clearStyle has been given to the theme.
        static bool Registered;

        static T& defaultStyleRef() { return *build(); }
        static adt::SharedPtr<T> defaultStyle() { return adt::SharedPtr<T>(build()); }
        // Holders of the old object keep it until they let go.
        static void clearStyle() { Style = nullptr; }

    private:
        static T* build()
        {
            if (Style)
                return Style.get();
            if (!Registered) {
                theme::registerStyleClear(&clearStyle);
                theme::detail::rememberRegisteredFlag(&Registered);
                Registered = true;
            }
            // Assigning releases whatever the constructor's own requests for
            // the default may have left there.
            adt::SharedPtr<T> made(new T());
            Style = made;
            return Style.get();
        }
    };

    unsigned color;
    int font = 0;
    int fontSize;
    unsigned fontColor;
    bool isCopy = false;

    // The dark and light ends of the check box and radio button shading.
    static unsigned _lowerColor;
    static unsigned _upperColor;
};

template <class T, bool B>
adt::SharedPtr<T> GenericStyle::DefaultStyle<T, B>::Style;
template <class T, bool B>
bool GenericStyle::DefaultStyle<T, B>::Registered = false;

// The base of styles whose widgets draw SVG icons: up to four colours that
// replace colours of the icon.
class SvgStyle : public GenericStyle {
public:
    SvgStyle(unsigned color, unsigned fontColor);
    SvgStyle(const SvgStyle& other) = default;

    unsigned svgColors[4];
};

} // namespace gui
