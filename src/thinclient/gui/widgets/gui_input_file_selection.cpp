#include "thinclient/gui/widgets/gui_input_file_selection.h"

#include <cstring>
#include <vector>

#include "adt/adt_exception.h"
#include "adt/adt_file.h"
#include "adt/adt_log.h"
#include "thinclient/core/file_dialog_services.h"

namespace gui {

namespace {

const char fileMissing[] = "Данный файл не существует";
const char wrongFormat[] = "Неправильный фармат файла";
constexpr unsigned Red = 88;
constexpr unsigned FocusEdge = 0x3484C400u;
constexpr unsigned Edge = 0xCBCBCB00u;

adt::Array<adt::LongString> split(const adt::LongString& text, char separator)
{
    adt::Array<adt::LongString> parts;
    const char* s = text.c_str();
    for (;;) {
        const char* end = strchr(s, separator);
        if (!end) {
            parts.pushBack(adt::LongString(s));
            return parts;
        }
        parts.pushBack(adt::LongString(s, int(end - s)));
        s = end + 1;
    }
}

} // namespace

InputFileSelection::InputFileSelection() : Group(nullptr, ws320x240), browseButton("...", 0)
{
    size(w(), 25);
    inputGroup.widgetAlign(waClient);
    inputGroup.input.callback(callbackInputFileName, this);
    inputGroup.input.when(FL_WHEN_CHANGED);
    inputGroup.input.textAlign = 1;
    browseButton.widgetAlign(waRight);
    browseButton.size(40, browseButton.h());
    browseButton.callback(selectFileCallback, this);
    *this << inputGroup << browseButton;
    inputGroup.updateBtnsVisible();
}

InputFileSelection::~InputFileSelection()
{
    // Both children are members: they leave before the group deletes its
    // children.
    remove(inputGroup);
    remove(browseButton);
}

adt::LongString InputFileSelection::getPath() const
{
    return adt::LongString(inputGroup.input.value(), inputGroup.input.size());
}

bool InputFileSelection::IsFileExists(adt::LongString path)
{
    return adt::File::IsExists(path.c_str());
}

bool InputFileSelection::checkPathWidthFilters(const adt::LongString& path, const adt::LongString& filterList)
{
    const adt::Array<adt::LongString> parts = split(path, '.');
    if (parts.count() < 2)
        return false;
    const adt::LongString& extension = parts[parts.count() - 1];
    for (const adt::LongString& f : split(filterList, ','))
        if (f.Equals(extension))
            return true;
    return false;
}

void InputFileSelection::showCheck(const char* problem)
{
    Input& input = inputGroup.input;
    if (!input.style || !input.style->isCopy)
        input.style = adt::SharedPtr<EditStyle>(new EditStyle(input.styleRef()));
    EditStyle& style = *input.style;
    const char* groupTip = inputGroup.tooltip();
    if (problem) {
        style.focusEdgeColor = Red;
        style.edgeColor = Red;
        input.showPlaceholder = true;
        input.copy_tooltip(groupTip);
        inputGroup.copy_tooltip(problem);
    } else {
        style.focusEdgeColor = FocusEdge;
        style.edgeColor = Edge;
        input.showPlaceholder = false;
        // A complaint about an earlier path must not outlive it.
        const char* own = inputGroup.Fl_Group::tooltip();
        if (own && (!strcmp(own, fileMissing) || !strcmp(own, wrongFormat))) {
            inputGroup.copy_tooltip(nullptr);
            groupTip = inputGroup.tooltip();
        }
        input.copy_tooltip(groupTip);
    }
    inputGroup.redraw();
}

void InputFileSelection::callbackInputFileName(Fl_Widget*, void* data)
{
    InputFileSelection* self = static_cast<InputFileSelection*>(data);
    const adt::LongString path = self->getPath();
    const bool empty = path.Length() == 0;
    if (!empty && !IsFileExists(path)) {
        self->showCheck(fileMissing);
        self->valid = false;
    } else if (self->filters.Length() && !checkPathWidthFilters(path, self->filters)) {
        self->showCheck(wrongFormat);
        self->valid = false;
    } else {
        self->showCheck(nullptr);
        // No path is no file.
        self->valid = !empty;
    }
    if (self->callback)
        self->callback(self, self->userData);
}

void InputFileSelection::updateFile()
{
    const adt::LongString path = getPath();
    if (path.Length() == 0)
        return;
    if (IsFileExists(path)) {
        valid = true;
    } else {
        valid = false;
        labelcolor(Red);
    }
    if (callback)
        callback(this, userData);
}

void InputFileSelection::selectFileCallback(Fl_Widget*, void* data)
{
    InputFileSelection* self = static_cast<InputFileSelection*>(data);
    const adt::LongString current = self->getPath();
    const adt::LongString start = IsFileExists(current) ? current : adt::LongString();
    adt::LongString chosen;
    std::vector<const char*> names;
    names.reserve(self->filterNames.count());
    for (const adt::LongString& name : self->filterNames)
        names.push_back(name.c_str() ? name.c_str() : "");
    int filterIndex = 0;
    const int answer = NFDOpenDialog(self->filters.c_str(), start.c_str(), nullptr, names.data(), int(names.size()),
                                     chosen, filterIndex, true);
    if (answer == 2)
        return;
    if (answer != 1)
        core::throwFileDialogError();
    if (!chosen.Equals(current))
        self->inputGroup.input.value(chosen.c_str(), chosen.Length());
    self->updateFile();
}

} // namespace gui
