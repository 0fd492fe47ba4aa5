#include "thinclient/syswin/inline_history.h"

#include "adt/adt_tagged_reader.h"
#include "common/zip.h"
#include "thinclient/syswin/alerts.h"

namespace gui {

namespace {

constexpr char Title[] = "Аудит записи";
constexpr char InfoEntry[] = ".ChlInfo";

adt::UniquePtr<InlineHistory> historyWindow;

} // namespace

InlineHistory::InlineHistory() : Window(adt::LongString(Title), 0x38) {}

InlineHistory::~InlineHistory() = default;

void InlineHistory::setImportContent(const adt::MemoryBuffer& bytes)
{
    importBytes.Assign(bytes.Data(), bytes.Size());
}

void InlineHistory::doAfterImportContent()
{
    if (importBytes.Size() == 0)
        return;
    archive.free();
    archive = new zip::ZipReader(std::move(importBytes));
    if (archive->indexOfEntry(InfoEntry) < 0) {
        message.free();
        message = createMessageBox(Title, "Загруженный файл не поддерживает CHL-формат!", 0x30, true);
        return;
    }
    canChowHistory = true;
    getChlInfo();
}

void InlineHistory::getChlInfo()
{
    tableId = -1.0;
    recordId = -1.0;
    requestedFieldId = -1;
    datasourceUid = -1;
    adt::MemoryBuffer info;
    archive->getContentEntryByName(InfoEntry, info);
    if (info.Size() == 0)
        return;
    adt::TaggedBufferReader reader(info);
    while (adt::Tag tag = reader.NextTag()) {
        switch (tag) {
        case 1:
            tableId = reader.GetDouble();
            break;
        case 2:
            recordId = reader.GetDouble();
            break;
        case 3:
            requestedFieldId = reader.GetInt32();
            break;
        case 4:
            datasourceUid = reader.GetInt32();
            break;
        default:
            break;
        }
    }
    // The archive carries the record's history: nothing is asked of the
    // server for it.
    currentFieldId = requestedFieldId;
    lastLoadedRecordId = recordId;
}

void executeInlineHistoryFromContent(adt::MemoryBuffer& bytes)
{
    if (bytes.Size() == 0)
        return;
    historyWindow.free();
    historyWindow = new InlineHistory();
    historyWindow->setImportContent(bytes);
    historyWindow->doAfterImportContent();
    if (historyWindow->canChowHistory)
        historyWindow->showModal(nullptr, nullptr);
}

InlineHistory* inlineHistoryWindow()
{
    return historyWindow.get();
}

void inlineHistoryResetForTests()
{
    historyWindow.free();
}

} // namespace gui
