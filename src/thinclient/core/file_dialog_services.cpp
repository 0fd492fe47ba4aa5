#include "thinclient/core/file_dialog_services.h"

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_services.h"

namespace core {

namespace {

adt::ServiceSlot<FileDialogServices> dialogs;

} // namespace

int FileDialogServices::noDialog(const char*, const char*, const char*, const char* const*, int, adt::LongString&,
                                 int&)
{
    return 2;
}

const char* FileDialogServices::noError()
{
    return "";
}

const FileDialogServices* installFileDialogServices(const FileDialogServices* services)
{
    return dialogs.install(services);
}

} // namespace core

int NFDOpenDialog(const char* filterList, const char* defaultPath, const char* defaultName,
                  const char* const* filterTexts, int filterCount, adt::LongString& outPath, int& outFilterIndex, bool)
{
    return core::dialogs.get().openDialog(filterList, defaultPath, defaultName, filterTexts, filterCount, outPath,
                                          outFilterIndex);
}

int NFD_SaveDialog(const char* filterList, const char* defaultFolder, const char* defaultName,
                   const char* const* descriptions, int descriptionCount, adt::LongString& outPath,
                   int& outFilterIndex, bool, bool)
{
    return core::dialogs.get().saveDialog(filterList, defaultFolder, defaultName, descriptions, descriptionCount,
                                          outPath, outFilterIndex);
}

const char* NFD_GetError()
{
    return core::dialogs.get().lastError();
}

void core::throwFileDialogError()
{
    const char* error = NFD_GetError();
    adt::WriteLog(adt::LogError, error);
    throw adt::Exception(error);
}
