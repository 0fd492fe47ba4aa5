#include "thinclient/rq_inspector_tab.h"

namespace core {

namespace {

const char* const rqiCaption = "Инспектор запросов";

} // namespace

RqInspectorTab::RqInspectorTab(FormCache* cache) : TopForm(TabId, 0, cache) {}

void RqInspectorTab::init()
{
    initBuiltIn(rqiCaption, ImageId);
}

} // namespace core
