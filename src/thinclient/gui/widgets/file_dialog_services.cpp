#include "thinclient/gui/widgets/file_dialog_services.h"

#include "adt/adt_services.h"

namespace gui {

namespace {

adt::ServiceSlot<FileDialogServices> services;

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

const FileDialogServices* installFileDialogServices(const FileDialogServices* table)
{
    return services.install(table);
}

const FileDialogServices& fileDialogServices()
{
    return services.get();
}

} // namespace gui

int NFDOpenDialog(const char* filterList, const char* defaultPath, const char* defaultName,
                  const adt::Array<adt::LongString>& filterNames, int filterCount, adt::LongString& outPath,
                  int* outFilterIndex, int flags)
{
    return gui::fileDialogServices().openDialog(filterList, defaultPath, defaultName, filterNames, filterCount,
                                                outPath, outFilterIndex, flags);
}

const char* NFD_GetError()
{
    return gui::fileDialogServices().lastError();
}
