#include "thinclient/main_window_rql.h"

#include <cstdio>

#include "adt/adt_date.h"
#include "adt/adt_path.h"
#include "adt/adt_system.h"
#include "adt/adt_tagged_writer.h"
#include "common/session_data.h"
#include "common/zip.h"
#include "thinclient/core/request_inspector.h"
#include "thinclient/core/core_files.h"
#include "thinclient/core/shell_settings.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/main_window.h"
#include "thinclient/net/server_connection.h"

const char* const rqlFileFilter = "Файл инспектора запросов (*.rql)|*.rql";

std::unique_ptr<adt::MemoryBuffer> MainWindow::srqlCache;

namespace {

// At most one save waits: a new request for one replaces the pending one.
void scheduleSave()
{
    Fl::remove_timeout(MainWindow::saveRqlSrqlImpl, mainWindow.get());
    Fl::add_timeout(0, MainWindow::saveRqlSrqlImpl, mainWindow.get());
}

} // namespace

GetSrqlTask::GetSrqlTask(adt::Array<int32_t>& numbers) : RequestTask(RequestCode, 0)
{
    adt::MemoryTaggedWriter writer;
    for (int32_t number : numbers)
        writer.PutUint32(1, static_cast<uint32_t>(number));
    writer.PutDouble(3, application::sessionId());
    writer.Flush();
    writer.AssignTo(body);
}

bool GetSrqlTask::start()
{
    query.body = body.Size() ? body.Data() : nullptr;
    query.bodySize = static_cast<uint32_t>(body.Size());
    asyncSend();
    return true;
}

void GetSrqlTask::execute()
{
    MainWindow::srqlCache = std::make_unique<adt::MemoryBuffer>();
    MainWindow::srqlCache->Assign(resultContent.Data(), resultContent.Size());
    scheduleSave();
}

void GetSrqlTask::error(const adt::LongString&, const adt::LongString&)
{
    // The client's trace is still worth having without the server's.
    MainWindow::srqlCache.reset();
    scheduleSave();
}

void MainWindow::saveRql(core::Signal&)
{
    if (mainWindow)
        saveRqlSrqlImpl(nullptr);
}

void MainWindow::saveRqlSrql(core::Signal&)
{
    core::RequestInspectorSlice slice;
    core::requestInspector.getRequestInspectorSlice(slice, true);
    adt::Array<int32_t> numbers;
    slice.getRequestNos(numbers);
    if (numbers.count() == 0 || !serverConnection) {
        saveRqlSrqlImpl(nullptr);
        return;
    }
    serverConnection->addNetTask(new GetSrqlTask(numbers));
}

void MainWindow::saveRqlSrqlCallback(adt::MemoryBuffer* trace)
{
    srqlCache.reset();
    if (trace) {
        srqlCache = std::make_unique<adt::MemoryBuffer>();
        srqlCache->Assign(trace->Data(), trace->Size());
    }
    scheduleSave();
}

adt::LongString MainWindow::rqlDefaultPath()
{
    adt::FilePath folder;
    if (requestInspectorFilePath.Length() != 0) {
        folder.Assign(requestInspectorFilePath.c_str());
    } else {
        char exe[4096];
        adt::GetExeFileName(exe, sizeof exe);
        folder.Assign(exe);
        folder.ExtractPath();
    }
    folder.FullPath();
    adt::TimeInfo now;
    adt::CurrentTimeInfo(&now);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "-%d-%02d-%02d-%02d%02d%02d.rql", int(now.year), int(now.month),
                  int(now.day), int(now.hour), int(now.minute), int(now.second));
    adt::StringBuffer name;
    name.Append(serverAgentName.c_str());
    name.Append("_");
    name.Append(userName.c_str());
    name.Append(stamp);
    folder.AppendName(name.c_str());
    return adt::LongString(folder.c_str());
}

void MainWindow::saveRqlSrqlImpl(void*)
{
    Fl::remove_timeout(saveRqlSrqlImpl, mainWindow.get());
    // The dialog may be cancelled: a server trace fetched for this save
    // belongs to it alone and never rides along with a later file.
    std::unique_ptr<adt::MemoryBuffer> serverTrace = std::move(srqlCache);
    core::saveToFile(rqlDefaultPath(), rqlFileFilter, [&](adt::MemoryBuffer& buffer, const adt::LongString&) {
        zip::ZipWriter zip(buffer, false);
        if (serverTrace) {
            zip.nextEntry(".srql", adt::NoCompression, adt::DateTime(-1.0));
            zip.Write(serverTrace->Data(), static_cast<unsigned>(serverTrace->Size()));
        }
        core::requestInspector.storeRQLToZip(zip);
        zip.finish();
        if (mainWindow)
            mainWindow->take_focus();
    });
}
