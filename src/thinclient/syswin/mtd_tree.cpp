#include "thinclient/syswin/mtd_tree.h"

#include <cstdint>
#include <cstring>

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "thinclient/core/core_intf.h"
#include "thinclient/gui/fltk/FL/Fl.H"

namespace gui {

std::unique_ptr<Bookmarks> bookmarks;

namespace {

constexpr core::ConfigurationType BookmarksConfiguration = core::ConfigurationType(10);
const char* const BookmarksTopic = "BOOKMARKS";

constexpr unsigned GotoWindowFlags = 56;

} // namespace

// --- GotoNodeDlg

GotoNodeDlg::GotoNodeDlg()
    : Window(adt::LongString("Переход к узлу"), GotoWindowFlags),
      label("Введите ID узла:", ws0x0),
      button("Перейти", 0)
{
    label.set_calc_size();
    input.textFont = labelfont();
    input.textSize = labelsize();
    input.textColor = labelcolor();
    input.labelfont(labelfont());
    input.labelsize(labelsize());
    input.adjustHeight();
    naturalInputWidth = input.w();
    button.set_calc_size();
    button.callback(&GotoNodeDlg::gotoCallback);
    inset_x = inset_y = (input.h() + 1) / 2;
    *this << label << input << button;
}

GotoNodeDlg::~GotoNodeDlg()
{
    if (visible())
        hide();
    removeAll();
}

bool GotoNodeDlg::getNodeId(double& id)
{
    const char* text = input.value();
    if (!text || !*text)
        return false;
    return core::parseID(adt::LongString(text), id);
}

void GotoNodeDlg::gotoCallback(Fl_Widget* w, void*)
{
    for (Fl_Widget* p = w ? w->parent() : nullptr; p; p = p->parent()) {
        if (auto* window = dynamic_cast<Window*>(p)) {
            window->modalResult(ModalResult::OK);
            return;
        }
    }
}

int GotoNodeDlg::handle(int event)
{
    if (event == FL_KEYDOWN || event == FL_SHORTCUT) {
        if (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) {
            modalResult(ModalResult::OK);
            return 1;
        }
        if (Fl::event_key() == FL_Escape) {
            modalResult(ModalResult::Cancel);
            return 1;
        }
    }
    if (event == FL_SHOW) {
        const int r = Window::handle(event);
        input.value("");
        input.take_focus();
        return r;
    }
    return Window::handle(event);
}

void GotoNodeDlg::calc_size(int& w, int& h)
{
    const int clientW = label.w() + 2 * naturalInputWidth;
    const int clientH = label.h();
    const int cx = x() + client_dx();
    const int cy = y() + client_dy();
    label.position(cx, cy + (clientH - label.h()) / 2 + 2);
    input.resize(label.x() + label.w() + 2, cy + (clientH - input.h()) / 2, 2 * naturalInputWidth, input.h());
    button.position(input.x() + input.w() - button.w(), cy + clientH + label.h());
    w = clientW + client_dw();
    h = clientH + label.h() + button.h() + client_dh();
}

// --- Bookmarks

Bookmarks::Bookmarks(::ServerConnection*& connection) : configuration(connection)
{
    configuration.load(BookmarksConfiguration, this, 0);
}

double Bookmarks::getBookmark(char key) const
{
    return key >= '0' && key <= '9' ? ids[key - '0'] : 0;
}

void Bookmarks::setBookmark(char key, double id)
{
    if (key < '0' || key > '9')
        return;
    ids[key - '0'] = id;
    store();
}

double Bookmarks::getBookmarkIndex(int index) const
{
    return index >= 0 && index < Count ? ids[index] : 0;
}

void Bookmarks::store()
{
    uint8_t bytes[StoredSize];
    for (int i = 0; i < Count; ++i) {
        uint64_t bits;
        std::memcpy(&bits, &ids[i], sizeof bits);
        for (int b = 0; b < 8; ++b)
            bytes[i * 8 + b] = uint8_t(bits >> (8 * b));
    }
    adt::MemoryBuffer value;
    value.Assign(bytes, StoredSize);
    configuration.setTopic(0, BookmarksTopic, value);
    configuration.store();
}

void Bookmarks::notifyComplete(core::CompleteNotifier* cc)
{
    adt::MemoryBuffer value;
    configuration.getTopic(0, BookmarksTopic, value);
    if (value.Size() == StoredSize) {
        const auto* bytes = static_cast<const uint8_t*>(value.Data());
        for (int i = 0; i < Count; ++i) {
            uint64_t bits = 0;
            for (int b = 0; b < 8; ++b)
                bits |= uint64_t(bytes[i * 8 + b]) << (8 * b);
            std::memcpy(&ids[i], &bits, sizeof bits);
        }
    }
    CompleteWaiter::notifyComplete(cc);
}

} // namespace gui
