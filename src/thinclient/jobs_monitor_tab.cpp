#include "thinclient/jobs_monitor_tab.h"

namespace gui {

namespace {

const char* const JOBS_MONITOR_DESC = "Мониторинг назначенных заданий";

} // namespace

JobsMonitorTab::JobsMonitorTab(FormCache* cache) : TopForm(TabId, 0, cache) {}

void JobsMonitorTab::init()
{
    initBuiltIn(JOBS_MONITOR_DESC, ImageId);
}

} // namespace gui
