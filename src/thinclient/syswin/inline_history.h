// The record audit history window, as far as a history archive (a
// ".chl" file: a ZIP archive of the history replies with an information
// entry) is opened from its bytes: the archive is judged, its information
// read and the window shown. Reading the histories into the window's grids
// comes with the window itself.
#pragma once

#include <cstdint>

#include "adt/adt_buffer.h"
#include "adt/adt_rc.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace zip {
class ZipReader;
}

namespace gui {

class InlineHistory : public Window {
public:
    InlineHistory();
    ~InlineHistory() override;

    // Copies the archive's bytes in.
    void setImportContent(const adt::MemoryBuffer& bytes);
    // Opens the archive: one without ".ChlInfo" is refused with a message
    // box; an accepted one can be shown, its information read.
    void doAfterImportContent();
    // The information entry's table, record, field and data source; -1 for
    // what it does not hold.
    void getChlInfo();

    adt::MemoryBuffer importBytes;
    adt::UniquePtr<zip::ZipReader> archive;
    bool canChowHistory = false;
    double tableId = -1.0;
    double recordId = -1.0;
    int32_t requestedFieldId = -1;
    int32_t datasourceUid = -1;
    int32_t currentFieldId = -1;
    double lastLoadedRecordId = -1.0;
    // The refusal of an archive, owned by the window.
    adt::UniquePtr<Window> message;
};

// Opens the history window over an archive's bytes, replacing the window of
// an earlier archive, and shows it modally once the archive was accepted.
// Empty bytes do nothing.
void executeInlineHistoryFromContent(adt::MemoryBuffer& bytes);
// The window of the last archive opened; null when none.
InlineHistory* inlineHistoryWindow();

// For tests: no window.
void inlineHistoryResetForTests();

} // namespace gui
