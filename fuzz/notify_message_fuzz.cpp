// Arbitrary bytes as an instant message the server pushes (item 63), as the
// main window's timer hands it to the notification centre: read, merged
// with what the centre holds (the same message twice takes the merge path),
// counted for the button and its hint, written as the stored lists; then the
// same bytes as the stored notification list of the user's configuration.
// The centre goes after each input, as at the end of a session. Refusals
// are expected; a crash, a sanitizer report, a leak or a failed check is a
// finding.
#include <cstdint>

#include "adt/adt_buffer.h"
#include "fuzz_refusal.h"
#include "thinclient/gui/fltk/FL/Fl_Box.H"
#include "thinclient/net/connection_io_thread.h"
#include "thinclient/syswin/notify_window.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    adt::SetLogWriter(vuro_fuzz::quietLog);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fl_Box* button = new Fl_Box(0, 0, 20, 20);
    {
        notify::NotifyView& view = notify::NotifyView::instance();
        view.setNotifyButton(button);
        ImMessage message;
        message.data.Assign(data, size);
        try {
            view.checkNotificationMessage(&message);
            view.checkNotificationMessage(&message);
            int topics = 0, total = 0, unread = 0;
            view.getCommonInfo(topics, total, unread);
            view.showPostponedNotify();
            adt::MemoryBuffer stored;
            view.writeNotifyList(stored);
            view.writePostponedNotifyList(stored);
        } catch (const adt::Exception& e) {
            vuro_fuzz::refused(e);
        }
        notify::NotifyView::resetForTests();
    }
    {
        notify::NotifyView& view = notify::NotifyView::instance();
        view.setNotifyButton(button);
        adt::MemoryBuffer block;
        block.Assign(data, size);
        try {
            // The list as loadNotifyList reads it into the centre.
            auto& topics = const_cast<notify::TopicList&>(view.topics());
            view.getTopicsList(block, topics, true);
            notify::NotifyView::clearEmptyTopics(topics);
            int t = 0, total = 0, unread = 0;
            view.getCommonInfo(t, total, unread);
            adt::MemoryBuffer again;
            view.writeNotifyList(again);
        } catch (const adt::Exception& e) {
            vuro_fuzz::refused(e);
        }
        notify::NotifyView::resetForTests();
    }
    return 0;
}
