#include "thinclient/syswin/find_dialog.h"

#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/widgets/gui_widget_utils.h"

namespace gui {

SearchHistory* searchHistory = new SearchHistory();

SearchHistory::SearchHistory() : maxRecords(10) {}

int SearchHistory::find(double nodeId, bool& hit) const
{
    int low = 0;
    int high = int(nodes.count());
    hit = false;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const double id = nodes[middle].nodeId;
        if (id == nodeId) {
            hit = true;
            return middle;
        }
        if (nodeId > id)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void SearchHistory::addRecordToHistory(double nodeId, adt::LongString record)
{
    bool hit = false;
    const int at = find(nodeId, hit);
    if (!hit) {
        NodeSearchHistory h;
        h.nodeId = nodeId;
        h.records.pushBack(record);
        nodes.insert(size_t(at), h);
        return;
    }
    adt::Array<adt::LongString>& records = nodes[at].records;
    for (int i = 0; i < int(records.count()); ++i)
        if (records[i].Equals(record)) {
            records.deleteAt(i);
            break;
        }
    records.insert(0, record);
    if (records.count() > maxRecords)
        records.deleteAt(int(records.count()) - 1);
}

adt::Array<adt::LongString> SearchHistory::getNodeSearchHistory(double nodeId)
{
    bool hit = false;
    const int at = find(nodeId, hit);
    return hit ? nodes[at].records : adt::Array<adt::LongString>();
}

void findDialogResetForTests()
{
    searchHistory->nodes.clear();
    searchHistory->maxRecords = 10;
}

namespace {

constexpr int keyEnter = 0xff0d;
constexpr int keyEscape = 0xff1b;

void alignWith(Fl_Widget& w, unsigned align, int order)
{
    if (auto* a = dynamic_cast<Alignable*>(&w))
        a->widgetAlign(align);
    if (align == waRight)
        w.layoutRight = int16_t(order);
    else if (align == waBottom)
        w.layoutBottom = int16_t(order);
}

} // namespace

FindDialog::FindDialog(const adt::LongString& title)
    : Window(title, 0x23c), inputRow(nullptr, ws320x240), buttonRow(nullptr, ws320x240),
      searchLabel("Искать:", ws120x20), rowSpacer(6), buttonSpacer1(6), buttonSpacer2(6),
      fromBeginningButton("Найти с начала", 0), nextButton("Найти далее", 0), closeButton("Закрыть", 0)
{
    margins(10);
    searchLabel.labelsize(labelsize());
    int tw = 0, th = 0;
    fl_font(labelfont(), labelsize());
    fl_measure(searchLabel.label(), tw, th);
    searchLabel.size(tw + 30, th);
    searchLabel.align(Fl_Align(20));
    alignWith(searchLabel, waLeft, 0);
    searchInput.align(FL_ALIGN_LEFT);
    alignWith(searchInput, waClient, 0);
    inputRow.add(searchInput);
    inputRow.add(searchLabel);

    for (Button* b : {&fromBeginningButton, &nextButton, &closeButton}) {
        b->size(120, b->h());
        b->callback(&FindDialog::buttonClicked, this);
    }
    alignWith(closeButton, waRight, 1);
    alignWith(buttonSpacer2, waRight, 2);
    alignWith(nextButton, waRight, 3);
    alignWith(buttonSpacer1, waRight, 3);
    alignWith(fromBeginningButton, waRight, 4);
    buttonRow.add(fromBeginningButton);
    buttonRow.add(buttonSpacer1);
    buttonRow.add(nextButton);
    buttonRow.add(buttonSpacer2);
    buttonRow.add(closeButton);

    buttonRow.size(buttonRow.w(), 30);
    alignWith(buttonRow, waBottom, 1);
    alignWith(rowSpacer, waBottom, 2);
    alignWith(inputRow, waClient, 0);
    add(inputRow);
    add(rowSpacer);
    add(buttonRow);

    minW = 448;
    minH = 132;
    resize(x(), y(), 448, 132);
    searchInput.take_focus();
}

FindDialog::~FindDialog()
{
    // The rows hold members of this object: they must not delete them.
    inputRow.removeAll();
    buttonRow.removeAll();
    while (children())
        remove(0);
}

void FindDialog::initSearchText(const adt::LongString& text)
{
    searchInput.value(text.c_str() ? text.c_str() : "", false);
}

const char* FindDialog::searchText() const
{
    return searchInput.value();
}

void FindDialog::buttonClicked(Fl_Widget* w, void* data)
{
    auto* self = static_cast<FindDialog*>(data);
    if (w == &self->fromBeginningButton)
        self->fromBeginningSignal.call(self);
    else if (w == &self->nextButton)
        self->nextSignal.call(self);
    else if (w == &self->closeButton)
        self->modalResult(2);
}

int FindDialog::handle(int event)
{
    if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
        if (Fl::event_key() == keyEnter && is_modifier_key(false, false, false) && Fl::focus() == &searchInput) {
            nextSignal.call(this);
            return 1;
        }
        if (Fl::event_key() == keyEscape) {
            modalResult(2);
            return 1;
        }
    }
    return Window::handle(event);
}

} // namespace gui
