#include "thinclient/gui/gui_simple_html.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "thinclient/core/interface_strings.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/gui_draw_helpers.h"
#include "thinclient/gui/global_image_list.h"

namespace gui {

namespace {

constexpr int imageEdge = 16;

// Bytes of the UTF-8 character whose lead byte this is; a stray byte is one.
int charLength(unsigned char c)
{
    if (c >= 0xF0 && c <= 0xF7)
        return 4;
    if (c >= 0xE0)
        return c <= 0xEF ? 3 : 1;
    if (c >= 0xC0)
        return 2;
    return 1;
}

// Length of a well-formed UTF-8 character at p (before end), 0 if none.
int validCharLength(const unsigned char* p, const unsigned char* end)
{
    const unsigned char c = *p;
    if (c < 0x80)
        return 1;
    int length;
    unsigned min;
    unsigned code;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        min = 0x80;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        min = 0x800;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        min = 0x10000;
        code = c & 0x07;
    } else {
        return 0;
    }
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool tagLetter(char c)
{
    return c == 'b' || c == 'f' || c == 'h' || c == 'i' || c == 's' || c == 'u';
}

// First occurrence of needle in [from, end), or end.
const char* find(const char* from, const char* end, std::string_view needle)
{
    if (from >= end)
        return end;
    const std::string_view hay(from, static_cast<size_t>(end - from));
    const size_t at = hay.find(needle);
    return at == std::string_view::npos ? end : from + at;
}

// A decimal number as strtol reads it, from at most the bytes before end;
// values beyond int saturate.
long boundedNumber(const char* p, const char* end)
{
    char digits[32];
    size_t n = 0;
    while (p + n < end && n + 1 < sizeof digits) {
        digits[n] = p[n];
        ++n;
    }
    digits[n] = 0;
    const long value = std::strtol(digits, nullptr, 10);
    return std::clamp<long>(value, INT_MIN, INT_MAX);
}

// An attribute value after an optional quote, running to the next quote or
// the end of the text.
std::string_view attributeValue(const char* p, const char* end)
{
    if (p < end && (*p == '\'' || *p == '"'))
        ++p;
    const char* stop = p;
    while (stop < end && *stop != '\'' && *stop != '"')
        ++stop;
    return {p, static_cast<size_t>(stop - p)};
}

unsigned colorValue(std::string_view value)
{
    if (!value.empty() && value.front() == '#')
        return SimpleHTMLRender::hex2Color(std::string(value.substr(1)).c_str());
    return SimpleHTMLRender::text2Color(std::string(value).c_str());
}

unsigned char styleOf(uint32_t flags)
{
    unsigned char style = 0;
    if (flags & HTMLRenderItem::Bold)
        style |= 1;
    if (flags & HTMLRenderItem::Italic)
        style |= 2;
    if (flags & HTMLRenderItem::Underline)
        style |= 4;
    if (flags & HTMLRenderItem::Su)
        style |= 0x10;
    return style;
}

bool sameFaceName(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    for (; *a && *b; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

// (n * 11 + 9) / 10 is n times 1.1 rounded up, without floating point.
int timesOnePointOne(int n)
{
    return static_cast<int>((static_cast<long long>(n) * 11 + 9) / 10);
}

// A font's description; before the toolkit has made its fonts, that of
// the font number 0 will have.
FontDesc descriptionOf(int number)
{
    FontDesc desc{core::S_SYSTEMFONTNAME, static_cast<uint8_t>(std::clamp(FL_NORMAL_SIZE, 0, 255)), 0};
    if (fontCache.count() > 0)
        get_font(number, desc);
    if (!desc.name)
        desc.name = core::S_SYSTEMFONTNAME;
    return desc;
}

int widthOf(const char* text, int length)
{
    return length > 0 ? static_cast<int>(fl_width(text, length)) : 0;
}

} // namespace

bool ensureHtml(const char* text)
{
    if (!text)
        return false;
    const char* open = std::strchr(text, '<');
    return open && std::strchr(open + 1, '>');
}

// ---------------------------------------------------------------- the run

HTMLRenderItem::HTMLRenderItem() : background(Colors::clNone)
{
    const FontDesc base = descriptionOf(0);
    font.size = base.size;
    font.style = base.style;
    setFace(base.name, static_cast<int>(std::strlen(base.name)));
}

HTMLRenderItem::~HTMLRenderItem() = default;

void HTMLRenderItem::setFace(const char* name, int length)
{
    face.Clear();
    face.Append(name, static_cast<size_t>(std::max(length, 0)));
    font.name = face.c_str();
}

int HTMLRenderItem::w()
{
    if (flags & Image)
        _w = imageEdge;
    return _w;
}

int HTMLRenderItem::h()
{
    if (flags & Image)
        _h = imageEdge;
    return _h;
}

bool HTMLRenderItem::isFontEquals(HTMLRenderItem* other) const
{
    return other && font.equals(other->font) && textColor == other->textColor && background == other->background;
}

void HTMLRenderItem::merge(HTMLRenderItem* other)
{
    if (!other)
        return;
    text.Append(other->text.c_str(), static_cast<size_t>(other->text.Length()));
    drawLength = text.Length();
}

HTMLRenderItem* HTMLRenderItem::split(int pos)
{
    if (text.Length() == 0 || pos <= 0 || pos >= text.Length() || (flags & Image))
        return nullptr;
    auto* rest = new HTMLRenderItem;
    rest->text.Append(text.c_str() + pos, static_cast<size_t>(text.Length() - pos));
    rest->flags = flags & ~static_cast<uint32_t>(LineBreak);
    rest->textColor = textColor;
    rest->background = background;
    rest->setFace(face.c_str(), face.Length());
    rest->font.size = font.size;
    rest->font.style = font.style;
    rest->_h = _h;
    rest->row = row + 1;

    adt::StringBuffer head;
    head.Append(text.c_str(), static_cast<size_t>(pos - 1));
    text.Swap(head);
    drawLength = text.Length();
    rest->drawLength = rest->text.Length();
    // The caller has made this run's font current.
    _w = widthOf(text.c_str(), text.Length());
    rest->_w = widthOf(rest->text.c_str(), rest->text.Length());
    return rest;
}

// ---------------------------------------------------------------- the renderer

SimpleHTMLRender::SimpleHTMLRender() : textColor(Colors::clNone)
{
    fontSize = descriptionOf(0).size;
}

SimpleHTMLRender::~SimpleHTMLRender()
{
    clear();
}

void SimpleHTMLRender::clear()
{
    for (HTMLRenderItem* item : items)
        delete item;
    items.clear();
    fontTags.clear();
    source.Clear();
    multiLine = false;
    parsed = false;
    inactive = false;
    width = height = 0;
    contentWidth = contentHeight = 0;
    rowHeight = 0;
    rowCount = 1;
    align = 0x15;
    dirty = true;
}

void SimpleHTMLRender::setFont(int font, int size, unsigned int color)
{
    textColor = color;
    if (font != fontNumber || size != fontSize) {
        fontNumber = font;
        fontSize = size;
        dirty = true;
        layout();
    } else {
        dirty = false;
    }
}

void SimpleHTMLRender::updateBox(int w, int h, unsigned int newAlign)
{
    const bool wrapChanged = ((newAlign ^ align) & FL_ALIGN_WRAP) != 0;
    if (w != width || h != height || wrapChanged) {
        if (w != width)
            width = w;
        height = h;
        align = newAlign;
        dirty = true;
        layout();
    } else {
        align = newAlign;
        height = h;
        dirty = false;
    }
}

void SimpleHTMLRender::measure(int& w, int& h, unsigned int newAlign)
{
    updateBox(w, h, newAlign);
    w = contentWidth;
    h = contentHeight;
}

void SimpleHTMLRender::draw(int x, int y, int w, int h, unsigned int newAlign, bool isInactive)
{
    if (!parsed || x < 0 || y < 0 || w < 0 || h < 0)
        return;
    inactive = isInactive;
    updateBox(w, h, newAlign);
    for (int r = 0; r < rowCount; ++r)
        drawRow(x, y, r);
}

// ---------------------------------------------------------------- parsing

void SimpleHTMLRender::replaceBr()
{
    const char* text = source.c_str();
    const int length = source.Length();
    if (!std::memchr(text, '\n', static_cast<size_t>(length)))
        return;
    adt::StringBuffer out(length + 16);
    for (int i = 0; i < length;) {
        const int n = std::min(charLength(static_cast<unsigned char>(text[i])), length - i);
        if (n == 1 && text[i] == '\n')
            out.Append(" <br>", 5);
        else
            out.Append(text + i, static_cast<size_t>(n));
        i += n;
    }
    source = out;
}

bool SimpleHTMLRender::isOpenedTag(const char* p)
{
    return p && p[0] == '<' && tagLetter(p[1]);
}

bool SimpleHTMLRender::isOpenedTag(const char* p, const char* name)
{
    if (!p || !name || p[0] != '<' || p[1] != name[0] || !name[0])
        return false;
    return name[1] ? p[2] == name[1] : p[2] == '>';
}

bool SimpleHTMLRender::isClosedTag(const char* p)
{
    return p && p[0] == '<' && p[1] == '/' && tagLetter(p[2]);
}

bool SimpleHTMLRender::isClosedTag(const char* p, const char* name)
{
    return p && name && p[0] == '<' && p[1] == '/' && name[0] && p[2] == name[0];
}

void SimpleHTMLRender::parse(bool noLayout)
{
    if (parsed)
        return;
    replaceBr();
    const int length = source.Length();
    const char* src = source.c_str();
    // Tags and values are read from a lower-cased copy, byte for byte, so
    // positions agree with the source the text is copied from.
    std::string copy(src, static_cast<size_t>(length));
    for (char& c : copy)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const char* lc = copy.c_str();
    _copyEnd = lc + length;

    HTMLRenderItem* current = new HTMLRenderItem;
    items.pushBack(current);
    fontTags.clear();

    int bold = 0, italic = 0, underline = 0, su = 0;
    bool inTag = false, inClosingTag = false, breakPending = false;

    auto newRun = [&]() {
        auto* run = new HTMLRenderItem;
        if (bold > 0)
            run->flags |= HTMLRenderItem::Bold;
        if (italic > 0)
            run->flags |= HTMLRenderItem::Italic;
        if (underline > 0)
            run->flags |= HTMLRenderItem::Underline;
        if (su > 0)
            run->flags |= HTMLRenderItem::Su;
        if (fontTags.count() > 0)
            fillFontDesc(lc, static_cast<int>(fontTags.count()), run);
        return run;
    };
    // '>' ends whatever tag is open: what follows is a run of the state now.
    auto endTag = [&]() {
        HTMLRenderItem* run = newRun();
        if (breakPending) {
            run->flags |= HTMLRenderItem::LineBreak;
            items.pushBack(run);
            run = newRun();
        }
        items.pushBack(run);
        current = run;
        inTag = false;
        inClosingTag = false;
        breakPending = false;
    };
    auto at = [&](int i) { return i < length ? lc[i] : '\0'; };

    for (int i = 0; i < length;) {
        const int n = std::min(charLength(static_cast<unsigned char>(lc[i])), length - i);
        const char c = lc[i];
        if (c == '<' && tagLetter(at(i + 1))) {
            const char a = at(i + 1);
            const char b = at(i + 2);
            inTag = true;
            if (a == 'b' && b == '>') {
                ++bold;
            } else if (a == 'i' && b == '>') {
                ++italic;
            } else if (a == 'u' && b == '>') {
                ++underline;
            } else if (a == 's' && b == 'u') {
                ++su;
            } else if (a == 'f' && b == 'o') {
                fontTags.pushBack(i);
            } else if (a == 'b' && b == 'r') {
                breakPending = true;
                multiLine = true;
            } else if (a == 'i' && b == 'm') {
                const char* close = static_cast<const char*>(std::memchr(lc + i, '>', static_cast<size_t>(length - i)));
                if (close) {
                    // The image is a run of its own; its '>' then starts the
                    // run after it.
                    HTMLRenderItem* image = newRun();
                    image->flags |= HTMLRenderItem::Image;
                    i += fillImageDesc(lc + i, image) + 2;
                    items.pushBack(image);
                    current = image;
                    continue;
                }
                // Without a '>' the rest of the text is the tag.
            }
            ++i;
            continue;
        }
        if (c == '<' && at(i + 1) == '/' && tagLetter(at(i + 2))) {
            switch (at(i + 2)) {
            case 'b':
                bold = std::max(bold - 1, 0);
                break;
            case 'i':
                italic = std::max(italic - 1, 0);
                break;
            case 'u':
                underline = std::max(underline - 1, 0);
                break;
            case 's':
                su = std::max(su - 1, 0);
                break;
            case 'f':
                if (fontTags.count() > 0)
                    fontTags.deleteAt(fontTags.count() - 1);
                break;
            default:
                break;
            }
            inTag = false;
            inClosingTag = true;
            i += 3;
            continue;
        }
        if (c == '>') {
            if (!inTag && !inClosingTag)
                current->text.Append(src + i, 1);
            endTag();
            ++i;
            continue;
        }
        if (!inTag && !inClosingTag)
            current->text.Append(src + i, static_cast<size_t>(n));
        i += n;
    }

    for (HTMLRenderItem* item : items)
        item->font.style = static_cast<uint8_t>(item->font.style | styleOf(item->flags));
    fontTags.clear();
    _copyEnd = nullptr;
    parsed = true;
    if (!noLayout)
        layout();
}

void SimpleHTMLRender::fillFontDesc(const char* text, int depth, HTMLRenderItem* item)
{
    const char* end = _copyEnd ? _copyEnd : text + std::strlen(text);
    for (int k = std::min(depth, static_cast<int>(fontTags.count())) - 1; k >= 0; --k) {
        const char* t = text + fontTags[static_cast<size_t>(k)];
        if (t >= end)
            continue;
        // An outer tag's attributes stop where its first inner tag or its
        // own end begins, whichever comes first.
        const char* close = find(t, end, "</font>");
        const char* next = find(t + 1, end, "<font");
        const char* limit = std::min(close, next);
        auto attribute = [&](std::string_view name) -> const char* {
            const char* p = find(t, limit, name);
            return p + name.size() <= limit && p < limit ? p + name.size() : nullptr;
        };

        if (!(item->flags & HTMLRenderItem::SizeGiven)) {
            if (const char* p = attribute("size=")) {
                if (p < end && (*p == '\'' || *p == '"'))
                    ++p;
                long value = boundedNumber(p, end);
                static constexpr int sizes[] = {8, 10, 12, 14, 16};
                if (value >= 1 && value <= 5)
                    value = sizes[value - 1];
                const auto size = static_cast<uint8_t>(value & 0xFF);
                // A size of nought would be a font no text can be measured in.
                if (size != 0) {
                    item->font.size = size;
                    item->flags |= HTMLRenderItem::SizeGiven;
                }
            }
        }
        if (!(item->flags & HTMLRenderItem::FaceGiven)) {
            if (const char* p = attribute("face=")) {
                const std::string_view value = attributeValue(p, end);
                item->setFace(value.data(), static_cast<int>(value.size()));
                item->flags |= HTMLRenderItem::FaceGiven;
            }
        }
        if (!(item->flags & HTMLRenderItem::ColorGiven)) {
            if (const char* p = attribute(" color=")) {
                item->textColor = colorValue(attributeValue(p, end));
                item->flags |= HTMLRenderItem::ColorGiven;
            }
        }
        if (!(item->flags & HTMLRenderItem::BackgroundGiven)) {
            if (const char* p = attribute("bgcolor=")) {
                item->background = colorValue(attributeValue(p, end));
                item->flags |= HTMLRenderItem::BackgroundGiven;
            }
        }
    }
}

int SimpleHTMLRender::fillImageDesc(const char* tag, HTMLRenderItem* item)
{
    const char* end = _copyEnd ? _copyEnd : tag + std::strlen(tag);
    const char* close = find(tag, end, ">");
    const char* p = find(tag, close, "src=");
    if (p < close) {
        p += 4;
        if (p < close && (*p == '\'' || *p == '"'))
            ++p;
        if (p < close && (*p == 'i' || *p == 'I'))
            p = std::min(p + 4, close);
        item->imageId = static_cast<int>(boundedNumber(p, close));
    }
    return static_cast<int>(close - tag) - 2;
}

unsigned SimpleHTMLRender::text2Color(const char* name)
{
    struct Named {
        const char* name;
        unsigned color;
    };
    static constexpr Named names[] = {
        {"red", 0xFF000000u},    {"black", 0x00000000u},  {"blue", 0x0000FF00u},   {"green", 0x00800000u},
        {"aqua", 0x7FFFD400u},   {"yellow", 0xFFFF0000u}, {"white", 0xFFFFFF00u},  {"lime", 0x32CD3200u},
        {"silver", 0xC0C0C000u}, {"gray", 0x80808000u},   {"olive", 0x80800000u},  {"navy", 0x00008000u},
        {"purple", 0x9370D800u}, {"teal", 0x00808000u},   {"maroon", 0x80000000u},
    };
    if (!name)
        return 0;
    const char* bare = name;
    if (std::tolower(static_cast<unsigned char>(name[0])) == 'c' &&
        std::tolower(static_cast<unsigned char>(name[1])) == 'l')
        bare = name + 2;
    for (const Named& entry : names) {
        if (sameFaceName(bare, entry.name))
            return entry.color;
    }
    return 0;
}

namespace {

int hexDigit(char c)
{
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - '0';
}

unsigned pairValue(const char* p)
{
    return static_cast<unsigned>(hexDigit(p[0]) * 16 + hexDigit(p[1])) & 0xFFu;
}

} // namespace

unsigned SimpleHTMLRender::hex2Color(const char* text)
{
    if (!text || std::strlen(text) < 6)
        return 0;
    return (pairValue(text) << 24) | (pairValue(text + 2) << 16) | (pairValue(text + 4) << 8);
}

int SimpleHTMLRender::hexVal(char* p)
{
    if (!p || !p[0] || !p[1])
        return 0;
    return static_cast<int>(pairValue(p));
}

// ---------------------------------------------------------------- layout

void SimpleHTMLRender::killSpecSymb()
{
    for (HTMLRenderItem* item : items) {
        const auto* p = reinterpret_cast<const unsigned char*>(item->text.c_str());
        const auto* end = p + item->text.Length();
        adt::StringBuffer kept(item->text.Length());
        bool lastSpace = false;
        while (p < end) {
            if (*p < 0x20) {
                ++p;
                continue;
            }
            if (*p >= 0x80) {
                const int n = validCharLength(p, end);
                if (n == 0) {
                    ++p;
                    continue;
                }
                kept.Append(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
                lastSpace = false;
                p += n;
                continue;
            }
            if (*p == ' ') {
                if (!lastSpace)
                    kept.Append(" ", 1);
                lastSpace = true;
            } else {
                kept.Append(reinterpret_cast<const char*>(p), 1);
                lastSpace = false;
            }
            ++p;
        }
        if (kept.Length() != item->text.Length())
            item->text.Swap(kept);
    }
}

void SimpleHTMLRender::mergeItems()
{
    size_t i = 0;
    while (i < items.count()) {
        HTMLRenderItem* item = items[i];
        const bool keeps = (item->flags & (HTMLRenderItem::LineBreak | HTMLRenderItem::Image)) != 0;
        if (item->text.Length() == 0 && !keeps) {
            delete item;
            items.deleteAt(i);
            continue;
        }
        if (i > 0 && !keeps) {
            HTMLRenderItem* before = items[i - 1];
            if (!(before->flags & HTMLRenderItem::Image) && before->isFontEquals(item)) {
                before->merge(item);
                delete item;
                items.deleteAt(i);
                continue;
            }
        }
        ++i;
    }
}

void SimpleHTMLRender::mergeFont(HTMLRenderItem* item)
{
    FontDesc desc = descriptionOf(fontNumber);
    if (!sameFaceName(item->font.name, core::S_SYSTEMFONTNAME))
        desc.name = item->font.name;
    if (item->font.size != FL_NORMAL_SIZE)
        desc.size = item->font.size;
    desc.style = static_cast<uint8_t>(desc.style | styleOf(item->flags));
    set_font(get_font(desc));
}

void SimpleHTMLRender::layout()
{
    if (!dirty)
        return;
    rowCount = 1;
    killSpecSymb();
    mergeItems();
    const bool wrap = (align & FL_ALIGN_WRAP) != 0;
    double x = 0;
    int row = 0;

    // Whether some run laid out so far (up to index last) shows text on the row.
    auto rowShows = [&](size_t last) {
        for (size_t k = 0; k <= last && k < items.count(); ++k) {
            if (items[k]->row == row && items[k]->drawLength != 0)
                return true;
        }
        return false;
    };

    size_t i = 0;
    while (i < items.count()) {
        HTMLRenderItem* item = items[i];
        mergeFont(item);
        item->row = row;
        if (i > 0 && items[i - 1]->row == row && (item->flags & HTMLRenderItem::LineBreak)) {
            ++row;
            ++rowCount;
            x = 0;
            item->row = row;
        }
        if (item->flags & HTMLRenderItem::Image) {
            x += item->w();
            ++i;
            continue;
        }
        const char* text = item->text.c_str();
        const int length = item->text.Length();
        if (x > width) {
            item->drawLength = 0;
            ++i;
            continue;
        }
        int accepted = 0;
        double acceptedWidth = 0;
        int lastBreak = 0;
        bool fits = true;
        // A prefix is never wider than the whole text, so a text that fits
        // whole needs no walk by characters.
        const double whole = length > 0 ? fl_width(text, length) : 0.0;
        if (x + whole <= width) {
            accepted = length;
            acceptedWidth = whole;
        }
        while (accepted < length) {
            const int n = std::min(charLength(static_cast<unsigned char>(text[accepted])), length - accepted);
            const double prefixWidth = fl_width(text, accepted + n);
            if (x + prefixWidth > width) {
                fits = false;
                break;
            }
            acceptedWidth = prefixWidth;
            accepted += n;
            if (text[accepted - 1] == ' ')
                lastBreak = accepted;
        }
        if (fits) {
            x += acceptedWidth;
            item->drawLength = length;
            ++i;
            continue;
        }
        if (!wrap) {
            item->drawLength = accepted;
            x = width + acceptedWidth;
            ++i;
            continue;
        }
        size_t next;
        if (HTMLRenderItem* rest = item->split(lastBreak)) {
            items.insert(i + 1, rest);
            next = i + 1;
        } else {
            item->drawLength = accepted;
            next = accepted == 0 ? i : i + 1;
        }
        // A row that shows nothing would take the same run again for ever:
        // the run goes past as it is.
        if (!rowShows(i))
            ++next;
        ++row;
        ++rowCount;
        x = 0;
        i = next;
    }
    measureSizes();
    dirty = false;
}

void SimpleHTMLRender::measureSizes()
{
    rowHeight = 0;
    contentWidth = 0;
    auto measureRun = [&](HTMLRenderItem* item) {
        if (item->flags & HTMLRenderItem::Image) {
            rowHeight = std::max(rowHeight, item->h());
            return item->w();
        }
        mergeFont(item);
        item->_w = widthOf(item->text.c_str(), item->text.Length());
        item->_h = fl_height();
        rowHeight = std::max(rowHeight, item->_h);
        return item->_w;
    };
    if ((align & FL_ALIGN_WRAP) || multiLine) {
        for (int r = 0; r < rowCount; ++r) {
            long long rowWidth = 0;
            for (HTMLRenderItem* item : items) {
                if (item->row == r)
                    rowWidth += measureRun(item);
            }
            contentWidth = static_cast<int>(std::max<long long>(contentWidth, std::min<long long>(rowWidth, INT_MAX)));
        }
        contentHeight = timesOnePointOne(rowCount * rowHeight);
    } else {
        long long sum = 0;
        for (HTMLRenderItem* item : items)
            sum += measureRun(item);
        contentWidth = static_cast<int>(std::min<long long>(sum, INT_MAX));
        contentHeight = items.count() == 0 ? 0 : timesOnePointOne(rowHeight);
    }
}

// ---------------------------------------------------------------- drawing

void SimpleHTMLRender::drawRow(int x, int y, int row)
{
    if (row < 0 || row >= rowCount || items.count() == 0 ||
        static_cast<long long>(height) < static_cast<long long>(rowHeight) * (row + 1))
        return;
    long long sum = 0;
    for (HTMLRenderItem* item : items) {
        if (item->row == row)
            sum += item->w();
    }
    long long xs = x;
    if (align & FL_ALIGN_LEFT) {
        xs = x;
    } else if (align & FL_ALIGN_RIGHT) {
        xs = std::max<long long>(x, x + width - sum);
    } else {
        const long long spare = width - sum;
        // Rounded up, also for a negative spare.
        const long long half = spare >= 0 ? (spare + 1) / 2 : -((-spare) / 2);
        xs = std::max<long long>(x, x + half);
    }
    long long ys = y + static_cast<long long>(row) * rowHeight;
    if (!(align & FL_ALIGN_TOP)) {
        const long long spare = height - static_cast<long long>(rowCount) * rowHeight;
        if (align & FL_ALIGN_BOTTOM)
            ys += spare;
        else
            ys += spare >= 0 ? (spare + 1) / 2 : -((-spare) / 2);
    }

    long long offset = 0;
    adt::StringBuffer shown;
    for (HTMLRenderItem* item : items) {
        if (item->row != row)
            continue;
        const int w = item->w();
        const int h = item->h();
        const int X = static_cast<int>(xs + offset);
        const int top = static_cast<int>(ys + rowHeight - h);
        if (item->background != Colors::clNone) {
            fl_color(inactive ? fl_inactive(item->background) : item->background);
            fl_rectf(X, top, w, h);
        }
        if ((item->flags & HTMLRenderItem::Image) && offset + imageEdge < width && ys - y + imageEdge <= height) {
            draw_image(item->imageId, 0, X, static_cast<int>(ys + rowHeight - imageEdge), inactive, nullptr);
        } else {
            mergeFont(item);
            unsigned color = item->textColor;
            if (color == 0)
                color = textColor == Colors::clNone ? 0 : textColor;
            fl_color(inactive ? fl_inactive(color) : color);
            shown.Clear();
            shown.Append(item->text.c_str(), static_cast<size_t>(std::clamp(item->drawLength, 0, item->text.Length())));
            draw_text(shown.c_str(), X, top, w, h, 0x15, false, X, top, w, h);
        }
        offset += w;
    }
}

} // namespace gui
