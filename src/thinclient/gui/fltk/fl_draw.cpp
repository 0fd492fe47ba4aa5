// Multi-line text in a box: line expansion (tabs, control characters, &
// shortcuts, word wrap), placement by the alignment, measuring; the plain
// family and the one that draws @-symbols beside the text.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "thinclient/gui/fltk/FL/fl_draw.H"

#include "thinclient/gui/fltk/FL/Fl_Image.H"
#include "thinclient/gui/fltk/FL/fl_utf8.h"

char fl_draw_shortcut = 0;

namespace {

// Where the character after an & mark landed in the line just expanded.
const char* underline_at = nullptr;

// A line buffer of the toolkit's own: it grows whenever a line needs more
// room and never shrinks, so a line is never cut and a buffer large enough
// once is reused without allocating.
struct LineBuffer {
    char* data = nullptr;
    int size = 0;

    void grow(int by)
    {
        char* bigger = static_cast<char*>(std::realloc(data, size_t(size) + size_t(by)));
        if (!bigger)
            std::abort();
        data = bigger;
        size += by;
    }
};

constexpr int l_local_buff = 500;

LineBuffer expandBuffer;
LineBuffer symbolExpandBuffer;

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Expands one line of from. With own set the line goes to that growing
// buffer, otherwise to buf of maxbuf bytes, where it stops 4 bytes short of
// the end. Returns where the next line starts.
const char* expandLine(const char* from, LineBuffer* own, char* buf, int maxbuf, double maxw, int& n,
                       double& width, int wrap, bool symbols)
{
    if (own && !own->data)
        own->grow(l_local_buff);
    underline_at = nullptr;
    // Positions are offsets, so that they survive the buffer moving.
    auto out = [&]() -> char* { return own ? own->data : buf; };
    auto size = [&]() { return own ? own->size : maxbuf; };
    int o = 0;
    int wordEnd = 0;
    int underline = -1;
    double w = 0;
    const char* wordStart = from;
    const char* p = from;
    for (;; ++p) {
        const unsigned c = static_cast<unsigned char>(*p);
        if (!c || c == ' ' || c == '\n') {
            if (wrap && wordStart < p) {
                const double wider = w + fl_width(out() + wordEnd, o - wordEnd);
                if (wordEnd > 0 && wider > maxw) {
                    o = wordEnd;
                    p = wordStart;
                    break;
                }
                wordEnd = o;
                w = wider;
            }
            if (!c)
                break;
            if (c == '\n') {
                ++p;
                break;
            }
            wordStart = p + 1;
        }
        if (o > size() - 4) {
            if (!own)
                break;
            own->grow(o - (own->size - 4) + 200);
        }
        char* b = out();
        if (c == '\t') {
            for (int k = fl_utf_nb_char(reinterpret_cast<const unsigned char*>(b), o) % 8; k < 8; ++k) {
                // A tab writes up to eight bytes at once: the own buffer grows
                // for them, a caller's buffer keeps its last 4 bytes free.
                if (o >= size() - 4) {
                    if (!own)
                        break;
                    own->grow(200);
                    b = out();
                }
                b[o++] = ' ';
            }
        } else if (c == '&' && fl_draw_shortcut && p[1]) {
            if (p[1] == '&') {
                b[o++] = '&';
                ++p;
            } else if (fl_draw_shortcut == 1) {
                underline = o;
            }
        } else if (c == '\r') {
            // dropped: CR LF ends a line like LF alone
        } else if (c < ' ' || c == 127) {
            b[o++] = '^';
            b[o++] = char(c ^ 0x40);
        } else if (symbols && c == '@') {
            // An @ that starts a name ends the text: it is the trailing symbol.
            if (p[1] && p[1] != '@')
                break;
            b[o++] = '@';
            if (p[1] == '@')
                ++p;
        } else {
            b[o++] = char(c);
        }
    }
    char* b = out();
    b[o] = 0;
    n = o;
    width = w + fl_width(b + wordEnd, o - wordEnd);
    if (underline >= 0)
        underline_at = b + underline;
    return p;
}

const char* expand_text_(const char* from, double maxw, int& n, double& width, int wrap)
{
    return expandLine(from, &expandBuffer, nullptr, 0, maxw, n, width, wrap, false);
}

const char* expand_text_with_special_symbols_(const char* from, double maxw, int& n, double& width, int wrap)
{
    return expandLine(from, &symbolExpandBuffer, nullptr, 0, maxw, n, width, wrap, true);
}

// An @ that is not doubled ends the text of the symbol family.
bool endsSymbolText(const char* e)
{
    return !*e || (*e == '@' && e[1] != '@');
}

int firstBaseline(int y, int h, int lines, int height, Fl_Align align)
{
    if (align & FL_ALIGN_BOTTOM)
        return y + h - (lines - 1) * height;
    if (align & FL_ALIGN_TOP)
        return y + height;
    return y + (h - lines * height) / 2 + height;
}

int rounded(double width)
{
    return int(width + 0.5);
}

void drawUnderline(const char* line, int n, int xpos, int ypos, void (*callthis)(const char*, int, int, int))
{
    if (underline_at && underline_at >= line && underline_at < line + n)
        callthis("_", 1, xpos + int(fl_width(line, int(underline_at - line))), ypos);
}

} // namespace

const char* fl_expand_text(const char* from, char* buf, int maxbuf, double maxw, int& n, double& width, int wrap)
{
    // A buffer that cannot hold even the terminator is no buffer.
    if (maxbuf <= 0 || !buf)
        return expandLine(from, &expandBuffer, nullptr, 0, maxw, n, width, wrap, false);
    return expandLine(from, nullptr, buf, maxbuf, maxw, n, width, wrap, false);
}

// The picture above the text, the two as one block placed by the alignment.
static void drawWithImage(const char* str, int x, int y, int w, int h, Fl_Align align,
                   void (*callthis)(const char* s, int n, int x, int y), Fl_Image& img)
{
    int textW = w;
    int textH = 0;
    if (str && *str) {
        textW = (align & FL_ALIGN_WRAP) ? w : 0;
        fl_measure(str, textW, textH);
    }
    const int total = img.h() + textH;
    int top;
    if (align & FL_ALIGN_TOP)
        top = y;
    else if (align & FL_ALIGN_BOTTOM)
        top = y + h - total;
    else
        top = y + (h - total) / 2;
    int left;
    if (align & FL_ALIGN_LEFT)
        left = x;
    else if (align & FL_ALIGN_RIGHT)
        left = x + w - img.w();
    else
        left = x + (w - img.w()) / 2;
    img.draw(left, top);
    if (textH > 0)
        fl_draw(str, x, top + img.h(), w, textH, Fl_Align(align & ~(FL_ALIGN_TOP | FL_ALIGN_BOTTOM)), callthis,
                nullptr);
}

void fl_draw(const char* str, int x, int y, int w, int h, Fl_Align align,
             void (*callthis)(const char* s, int n, int x, int y), Fl_Image* img)
{
    if (img && img->w() > 0 && img->h() > 0) {
        drawWithImage(str, x, y, w, h, align, callthis, *img);
        return;
    }
    const int wrap = align & FL_ALIGN_WRAP;
    int lines = 0;
    int n = 0;
    double width = 0;
    const char* e = nullptr;
    if (str) {
        for (const char* p = str;; p = e) {
            e = expand_text_(p, w, n, width, wrap);
            ++lines;
            if (!*e)
                break;
        }
    }
    const int height = fl_height();
    int ypos = firstBaseline(y, h, lines, height, align);
    if (!str)
        return;
    ypos -= fl_descent();
    for (const char* p = str;; ypos += height) {
        if (lines > 1)
            e = expand_text_(p, w, n, width, wrap);
        const int tw = rounded(width);
        int xpos;
        if (align & FL_ALIGN_LEFT)
            xpos = x;
        else if (align & FL_ALIGN_RIGHT)
            xpos = x + w - tw;
        else
            xpos = x + (w - tw) / 2;
        const char* line = expandBuffer.data;
        callthis(line, n, xpos, ypos);
        drawUnderline(line, n, xpos, ypos, callthis);
        if (!*e)
            break;
        p = e;
    }
}

void fl_draw(const char* str, int x, int y, int w, int h, Fl_Align align, Fl_Image* img)
{
    if ((!str || !*str) && !img)
        return;
    if (w && h && !fl_not_clipped(x, y, w, h) && (align & FL_ALIGN_INSIDE))
        return;
    const bool clip = (align & FL_ALIGN_CLIP) != 0;
    if (clip)
        fl_push_clip(x, y, w, h);
    fl_draw(str, x, y, w, h, align, static_cast<void (*)(const char*, int, int, int)>(fl_draw), img);
    if (clip)
        fl_pop_clip();
}

void fl_draw_with_special_symbols(const char* str, int x, int y, int w, int h, Fl_Align align,
                                  void (*callthis)(const char* s, int n, int x, int y), Fl_Image*)
{
    char symbol[2][255] = {};
    bool present[2] = {false, false};
    int symwidth[2] = {0, 0};
    if (str && str[0] == '@' && str[1] && str[1] != '@') {
        int k = 0;
        const char* p = str;
        while (*p && !isWhiteSpace(*p) && k < 254)
            symbol[0][k++] = *p++;
        if (isWhiteSpace(*p))
            ++p;
        str = p;
        present[0] = true;
        symwidth[0] = std::min(w, h);
    }
    if (str) {
        const char* at = std::strrchr(str, '@');
        if (at && at > str + 1 && at[-1] != '@') {
            std::strncpy(symbol[1], at, 254);
            present[1] = true;
            symwidth[1] = std::min(w, h);
        }
    }

    const int wrap = align & FL_ALIGN_WRAP;
    int lines = 0;
    int n = 0;
    double width = 0;
    const char* e = nullptr;
    if (str) {
        for (const char* p = str;; p = e) {
            e = expand_text_with_special_symbols_(p, w - symwidth[0] - symwidth[1], n, width, wrap);
            ++lines;
            if (endsSymbolText(e))
                break;
        }
    }

    const int height = fl_height();
    for (int i = 0; i < 2; ++i) {
        if (present[i])
            symwidth[i] = lines * height;
    }
    const int symtotal = symwidth[0] + symwidth[1];

    int textWidth = 0;
    if (str) {
        int ypos = firstBaseline(y, h, lines, height, align) - fl_descent();
        for (const char* p = str;; ypos += height) {
            if (lines > 1)
                e = expand_text_with_special_symbols_(p, w - symtotal, n, width, wrap);
            const int tw = rounded(width);
            textWidth = std::max(textWidth, tw);
            int xpos;
            if (align & FL_ALIGN_LEFT)
                xpos = x + symwidth[0];
            else if (align & FL_ALIGN_RIGHT)
                xpos = x + w - tw - symwidth[1];
            else
                xpos = x + symwidth[0] + (w - tw - symtotal) / 2;
            const char* line = symbolExpandBuffer.data;
            callthis(line, n, xpos, ypos);
            drawUnderline(line, n, xpos, ypos, callthis);
            if (endsSymbolText(e))
                break;
            p = e;
        }
    }

    auto symbolY = [&](int size) {
        if (align & FL_ALIGN_BOTTOM)
            return y + h - size;
        if (align & FL_ALIGN_TOP)
            return y;
        return y + (h - size) / 2;
    };
    if (present[0]) {
        int xpos;
        if (align & FL_ALIGN_LEFT)
            xpos = x;
        else if (align & FL_ALIGN_RIGHT)
            xpos = x + w - symtotal - textWidth;
        else
            xpos = x + (w - textWidth - symtotal) / 2;
        fl_draw_symbol(symbol[0], xpos, symbolY(symwidth[0]), symwidth[0], symwidth[0], fl_color());
    }
    if (present[1]) {
        int xpos;
        if (align & FL_ALIGN_LEFT)
            xpos = x + textWidth + symwidth[0];
        else if (align & FL_ALIGN_RIGHT)
            xpos = x + w - symwidth[1];
        else
            xpos = x + (w - textWidth - symtotal) / 2 + textWidth + symwidth[0];
        fl_draw_symbol(symbol[1], xpos, symbolY(symwidth[1]), symwidth[1], symwidth[1], fl_color());
    }
}

void fl_draw_with_special_symbols(const char* str, int x, int y, int w, int h, Fl_Align align, Fl_Image* img)
{
    if ((!str || !*str) && !img)
        return;
    if (w && h && !fl_not_clipped(x, y, w, h) && (align & FL_ALIGN_INSIDE))
        return;
    const bool clip = (align & FL_ALIGN_CLIP) != 0;
    if (clip)
        fl_push_clip(x, y, w, h);
    fl_draw_with_special_symbols(str, x, y, w, h, align, static_cast<void (*)(const char*, int, int, int)>(fl_draw),
                                 img);
    if (clip)
        fl_pop_clip();
}

void fl_measure(const char* str, int& w, int& h)
{
    if (!str || !*str) {
        w = 0;
        h = 0;
        return;
    }
    const int height = fl_height();
    const int maxw = w;
    int widest = 0;
    int lines = 0;
    int n = 0;
    double width = 0;
    for (const char* p = str;;) {
        const char* e = expand_text_(p, maxw, n, width, maxw != 0);
        widest = std::max(widest, int(std::ceil(width)));
        ++lines;
        if (!*e)
            break;
        p = e;
    }
    w = widest;
    h = height * lines;
}

void fl_measure_with_special_symbols(const char* str, int& w, int& h)
{
    if (!str || !*str) {
        w = 0;
        h = 0;
        return;
    }
    const int H = fl_height();
    h = H;
    int symwidth[2] = {0, 0};
    const char* search = str;
    if (str[0] == '@') {
        if (str[1] == '@') {
            search = str + 2;
        } else {
            const char* p = str;
            while (*p && !isWhiteSpace(*p))
                ++p;
            if (*p)
                ++p;
            symwidth[0] = H;
            str = p;
            search = p;
        }
    }
    const char* at = std::strchr(search, '@');
    if (at && at[1] != '@')
        symwidth[1] = H;

    const int maxw = w - symwidth[0] - symwidth[1];
    const int wrap = w != 0;
    int widest = 0;
    int lines = 0;
    int n = 0;
    double width = 0;
    for (const char* p = str;;) {
        const char* e = expand_text_with_special_symbols_(p, maxw, n, width, wrap);
        widest = std::max(widest, int(std::ceil(width)));
        ++lines;
        if (endsSymbolText(e))
            break;
        p = e;
    }
    if (symwidth[0] || symwidth[1]) {
        const int size = lines * fl_height();
        if (symwidth[0])
            symwidth[0] = size;
        if (symwidth[1])
            symwidth[1] = size;
    }
    w = widest + symwidth[0] + symwidth[1];
    h = H * lines;
}

int fl_height(int font, int size)
{
    if (font == fl_font() && size == fl_size())
        return fl_height();
    const Fl_Font savedFont = fl_font();
    const Fl_Fontsize savedSize = fl_size();
    fl_font(font, size);
    const int height = fl_height();
    fl_font(savedFont, savedSize);
    return height;
}
