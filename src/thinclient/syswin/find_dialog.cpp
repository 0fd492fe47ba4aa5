#include "thinclient/syswin/find_dialog.h"

#include <cstring>

#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/widgets/gui_grid_layout.h"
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
    releaseMemberChildren();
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

namespace gui {

namespace {

void placeAt(Fl_Widget& w, int column, int row, int colSpan = 0)
{
    auto* a = dynamic_cast<Alignable*>(&w);
    if (!a)
        return;
    Ranking* r = a->rank();
    r->column = column;
    r->row = row;
    r->colSpan = colSpan;
}

bool sameText(const char* a, const char* b)
{
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

} // namespace

FindTextDialog::FindTextDialog(const char* title, Mode m, double node)
    : Window(adt::LongString(title), 0xa3c), mode(m), mainGroup(nullptr, ws320x240), searchLabel("Искать", ws120x20),
      replaceLabel("Заменить", ws120x20), actionButton1(m == Find ? "Найти с начала" : "Заменить", 0),
      actionButton2(m == Find ? "Найти далее" : "Заменить все", 0), closeButton("Закрыть", 0), nodeId(node)
{
    resize(x(), y(), 20, 20);
    struct Option {
        NavigatorButton& button;
        const char* caption;
    } options[] = {{caseButton, "Учет регистра"}, {exactButton, "Точное соответствие"}, {scopeButton, "Область выделения"}};
    for (Option& o : options) {
        o.button.caption(adt::LongString(o.caption));
        o.button.image(optionOffImage);
        o.button.hideCaption(false);
        o.button.callback(&FindTextDialog::optionClicked, this);
    }
    optionBar.add(caseButton);
    optionBar.add(exactButton);
    if (mode == Replace)
        optionBar.add(scopeButton);
    optionBar.autoSize(true);

    auto* grid = new GridLayout();
    grid->newLayout(3, 4, 1, 5);
    grid->_marginLeft = 10;
    grid->_marginTop = 5;
    grid->_marginRight = 10;
    grid->_marginBottom = 10;
    grid->_horzGap = 0;
    grid->_vertGap = 10;
    grid->columnRanging(1, lrStretch);
    mainGroup.setLayout(grid);

    searchGroup.uiType(2, 0);
    searchGroup.typeButton1.callback(&FindTextDialog::openSearchHistoryCallback, this);
    historyList = adt::SharedPtr<TextInplaceListData>(new TextInplaceListData(searchHistory->getNodeSearchHistory(nodeId)));
    historyList->useSavedIndex(true);

    searchLabel.labelFlags |= Label::autoSize;
    replaceLabel.labelFlags |= Label::autoSize;
    placeAt(searchLabel, 0, 0);
    placeAt(searchGroup, 1, 0);
    searchGroup.ranking()->horzRanging = lrStretch;
    searchGroup.ranking()->vertRanging = lrStretch;
    mainGroup << searchLabel;
    mainGroup << searchGroup;
    if (mode == Replace) {
        placeAt(replaceLabel, 0, 1);
        placeAt(replaceInput, 1, 1);
        replaceInput.ranking()->horzRanging = lrStretch;
        mainGroup << replaceLabel;
        mainGroup << replaceInput;
    }
    placeAt(optionBar, 0, mode == Replace ? 2 : 1, 2);
    placeAt(actionButton1, 2, 0);
    placeAt(actionButton2, 2, 1);
    placeAt(closeButton, 2, 2);
    mainGroup << optionBar;
    mainGroup << actionButton1;
    mainGroup << actionButton2;
    mainGroup << closeButton;
    mainGroup.widgetAlign(waClient);
    add(mainGroup);

    closeButton.callback(&FindTextDialog::closeClicked, this);
    closeButton.shortcut(0xff1b);
    (mode == Find ? actionButton2 : actionButton1).shortcut(0xff0d);
}

FindTextDialog::~FindTextDialog()
{
    historyPopup.Free();
    // The groups hold members of this object: they must not delete them.
    optionBar.removeAll();
    mainGroup.removeAll();
    releaseMemberChildren();
}

const char* FindTextDialog::searchValue() const
{
    return searchGroup.input.value();
}

void FindTextDialog::setSearchText(const char* text)
{
    searchGroup.input.value(text, false);
    searchGroup.do_callback();
}

void FindTextDialog::searchValue(const char* text)
{
    if (!sameText(text, searchValue()))
        setSearchText(text ? text : "");
}

const char* FindTextDialog::replaceValue() const
{
    return replaceInput.value();
}

void FindTextDialog::replaceValue(const char* text)
{
    replaceInput.value(text ? text : "", false);
}

void FindTextDialog::setOption(NavigatorButton& b, bool on)
{
    b.checked(on);
    updateOption(&b);
}

void FindTextDialog::updateOption(NavigatorButton* b)
{
    b->checkboxChecked(b->checked());
    b->image(b->checked() ? optionOnImage : optionOffImage);
}

void FindTextDialog::toggleOption(NavigatorButton* b)
{
    if (!b)
        return;
    b->checked(!b->checked());
    updateOption(b);
    optionBar.updateSizes();
}

void FindTextDialog::optionClicked(Fl_Widget* w, void* dialog)
{
    static_cast<FindTextDialog*>(dialog)->toggleOption(dynamic_cast<NavigatorButton*>(w));
}

void FindTextDialog::closeClicked(Fl_Widget*, void* dialog)
{
    static_cast<FindTextDialog*>(dialog)->modalResult(2);
}

void FindTextDialog::fromBeginningCallback(Fl_Callback* fn, void* data)
{
    if (mode != Find)
        return;
    actionCallback1 = fn;
    actionData1 = data;
    actionButton1.callback(&FindTextDialog::executeSearchCallback, this);
}

void FindTextDialog::nextCallback(Fl_Callback* fn, void* data)
{
    if (mode != Find)
        return;
    actionCallback2 = fn;
    actionData2 = data;
    actionButton2.callback(&FindTextDialog::executeSearchCallback, this);
}

void FindTextDialog::replaceCallback(Fl_Callback* fn, void* data)
{
    if (mode == Replace)
        actionButton1.callback(fn, data);
}

void FindTextDialog::replaceAllCallback(Fl_Callback* fn, void* data)
{
    if (mode == Replace)
        actionButton2.callback(fn, data);
}

void FindTextDialog::executeSearchCallback(Fl_Widget* w, void* dialog)
{
    auto* self = static_cast<FindTextDialog*>(dialog);
    const char* text = self->searchValue();
    if (text && *text) {
        searchHistory->addRecordToHistory(self->nodeId, adt::LongString(text));
        self->historyList =
            adt::SharedPtr<TextInplaceListData>(new TextInplaceListData(searchHistory->getNodeSearchHistory(self->nodeId)));
    }
    if (w == &self->actionButton1 && self->actionCallback1)
        self->actionCallback1(w, self->actionData1);
    else if (w == &self->actionButton2 && self->actionCallback2)
        self->actionCallback2(w, self->actionData2);
}

void FindTextDialog::openSearchHistoryCallback(Fl_Widget*, void* dialog)
{
    static_cast<FindTextDialog*>(dialog)->openSearchHistoryPopup();
}

void FindTextDialog::openSearchHistoryPopup()
{
    historyPopup.Free();
    auto* popup = new InplacePopupList(historyList, nullptr, 0);
    historyPopup = popup;
    const Fl_Widget& f = searchGroup;
    popup->popupRect(core::Rect{f.x(), f.y(), f.x() + f.w(), f.y() + f.h()});
    popup->showPopup(this, &FindTextDialog::selectSearchRecordCallback);
}

void FindTextDialog::selectSearchRecordCallback(core::Signal& s)
{
    auto* self = dynamic_cast<FindTextDialog*>(s.receiver);
    if (!self || s.intData != 1)
        return;
    const int index = self->historyList->currentIndex();
    if (index < 0 || index >= self->historyList->getRowCount())
        return;
    adt::LongString text;
    self->historyList->getRowText(index, text);
    if (!sameText(text.c_str(), self->searchValue()))
        self->setSearchText(text.c_str() ? text.c_str() : "");
    self->searchGroup.input.take_focus();
}

void FindTextDialog::calc_size(int& w, int& h)
{
    // The window's layout asks for this size again.
    if (_inCalcSize) {
        Window::calc_size(w, h);
        return;
    }
    _inCalcSize = true;
    optionBar.updateSizes();
    relayout();
    layout();
    _inCalcSize = false;
    Window::calc_size(w, h);
    minH = maxH = int16_t(h);
    maxW = 0;
    minW = int16_t(client_dw() + 4 * exactButton.w());
}

int FindTextDialog::handle(int event)
{
    if (event == FL_SHOW) {
        searchGroup.input.take_focus();
        if (historyList->getRowCount() > 0) {
            adt::LongString first;
            historyList->getRowText(0, first);
            searchGroup.input.position(0, int(first.Length()));
        }
    }
    return Window::handle(event);
}

} // namespace gui
