// The small HTML subset of labels, hints and cells: bold, italic and
// underlined runs, font tags (size, face, colour, background), line breaks
// and icons. The text is cut into runs of one style, laid out in rows for a
// box and drawn through the toolkit's current driver. GUI thread only:
// layout and drawing change the driver's font and colour.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/gui/font_manager.h"

namespace gui {

// True when the text has a '<' and a '>' somewhere after it.
bool ensureHtml(const char* text);

// One run of text of a single style.
class HTMLRenderItem {
public:
    enum : uint32_t {
        Bold = 0x1,
        Italic = 0x2,
        Underline = 0x4,
        LineBreak = 0x10,
        SizeGiven = 0x20,
        FaceGiven = 0x40,
        ColorGiven = 0x80,
        BackgroundGiven = 0x100,
        Image = 0x200,
        Su = 0x400,
    };

    // Starts with font number 0's description.
    HTMLRenderItem();
    ~HTMLRenderItem();
    HTMLRenderItem(const HTMLRenderItem&) = delete;
    HTMLRenderItem& operator=(const HTMLRenderItem&) = delete;

    // An image run is 16 square, and stores it.
    int w();
    int h();
    bool isFontEquals(HTMLRenderItem* other) const;
    void merge(HTMLRenderItem* other);
    // The text from byte pos onward as a new run on the next row; this run
    // keeps the bytes before pos - 1 (the blank there goes). Null when there
    // is nothing to split.
    HTMLRenderItem* split(int pos);
    // Points the description's name at the face buffer holding this name.
    void setFace(const char* name, int length);

    adt::StringBuffer text;
    adt::StringBuffer face;
    uint32_t flags = 0;
    FontDesc font;
    unsigned textColor = 0;
    unsigned background;
    int _w = 0;
    int _h = 0;
    int row = 0;
    int drawLength = 0;
    int imageId = 0;
};

class SimpleHTMLRender {
public:
    SimpleHTMLRender();
    ~SimpleHTMLRender();
    SimpleHTMLRender(const SimpleHTMLRender&) = delete;
    SimpleHTMLRender& operator=(const SimpleHTMLRender&) = delete;

    void clear();
    void setFont(int font, int size, unsigned int color);
    void parse(bool noLayout);
    // Lays out for the box when it changed and answers the content's size.
    void measure(int& w, int& h, unsigned int align);
    void draw(int x, int y, int w, int h, unsigned int align, bool inactive);

    void replaceBr();
    void killSpecSymb();
    void mergeItems();
    void mergeFont(HTMLRenderItem* item);
    void layout();
    void drawRow(int x, int y, int row);
    // The copy is the lower-cased source, which text ends with textEnd.
    void fillFontDesc(const char* text, int depth, HTMLRenderItem* item);
    // Answers the tag's length up to its '>' minus two.
    int fillImageDesc(const char* tag, HTMLRenderItem* item);
    static unsigned text2Color(const char* name);
    static unsigned hex2Color(const char* text);
    static int hexVal(char* p);

    static bool isOpenedTag(const char* p);
    static bool isOpenedTag(const char* p, const char* name);
    static bool isClosedTag(const char* p);
    static bool isClosedTag(const char* p, const char* name);

    int fontNumber = 0;
    int fontSize;
    unsigned textColor;
    bool multiLine = false;
    bool parsed = false;
    bool dirty = true;
    int width = 0;
    int height = 0;
    int contentWidth = 0;
    int contentHeight = 0;
    int rowHeight = 0;
    int rowCount = 1;
    bool inactive = false;
    unsigned align = 0x15;
    adt::LongString source;
    adt::Array<HTMLRenderItem*, true> items;
    adt::Array<int, true> fontTags;

private:
    // The three-way test of measure and draw.
    void updateBox(int w, int h, unsigned int align);
    void measureSizes();
    // Where the copy of the source being parsed ends: every scan stops there.
    const char* _copyEnd = nullptr;
};

} // namespace gui
