#include "thinclient/gui/widgets/file_dialog_services.h"

namespace gui {

namespace {

const FileDialogServices defaults;
const FileDialogServices* installed = nullptr;

const FileDialogServices& current()
{
    return installed ? *installed : defaults;
}

} // namespace

int FileDialogServices::cancelled(const char*, const char*, const char*, const adt::Array<adt::LongString>&, int,
                                  adt::LongString&, int*, int)
{
    return 2;
}

const char* FileDialogServices::noError()
{
    return "";
}

const FileDialogServices* installFileDialogServices(const FileDialogServices* services)
{
    const FileDialogServices* previous = installed;
    installed = services;
    return previous;
}

} // namespace gui

int NFDOpenDialog(const char* filterList, const char* defaultPath, const char* defaultName,
                  const adt::Array<adt::LongString>& filterNames, int filterCount, adt::LongString& outPath,
                  int* outFilterIndex, int flags)
{
    return gui::current().openDialog(filterList, defaultPath, defaultName, filterNames, filterCount, outPath,
                                     outFilterIndex, flags);
}

const char* NFD_GetError()
{
    return gui::current().lastError();
}
