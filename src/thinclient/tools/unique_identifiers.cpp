#include "thinclient/tools/unique_identifiers.h"

#include <atomic>

#include "adt/adt_date.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/request_task.h"
#include "thinclient/core/tools_services.h"

namespace tools {

namespace {

constexpr int32_t defaultMaxCounter = 99;
// Days kept apart by the time-based templates before they repeat.
constexpr int32_t templateDayCycle = 121545;
constexpr int rqServerTemplate = 118;

bool timeBasedTemplate(double& templateId);
bool serverTemplate(double& templateId);

using TemplateGenerator = bool (*)(double& templateId);

std::atomic<double> staticTemplateId{0};
std::atomic<int32_t> staticCounter{defaultMaxCounter};
std::atomic<int32_t> staticMaxCounter{defaultMaxCounter};
std::atomic<TemplateGenerator> templateGenerator{timeBasedTemplate};
std::atomic<bool> isWaitingTemplate{false};
std::atomic<double> timebasedTemplateId{0};
std::atomic<int32_t> timebasedCounter{defaultMaxCounter};
std::atomic<int32_t> staticTemplateDays{0};
std::atomic<int32_t> staticTemplateMSecs{0};
std::atomic<int32_t> staticTemplateDev{0};

const adt::Date base_date(2000, 1, 1);

bool timeBasedTemplate(double& templateId)
{
    adt::TimeInfo now;
    adt::CurrentTimeInfo(&now);
    const int32_t days = (int32_t(adt::Date(now)) - int32_t(base_date)) % templateDayCycle;
    if (staticTemplateDev == 0) {
        int32_t dev = 0;
        // A run's own offset keeps two clients started in the same
        // millisecond apart. A stopped clock gives the same random value
        // again, so a zero draw is stepped past rather than drawn anew.
        for (uint32_t seed = adt::GetInitialRandomValue(); dev == 0; ++seed)
            dev = int32_t(seed % 1009);
        staticTemplateDev = dev;
    }
    int32_t ms = ((now.hour * 3600 + now.minute * 60 + now.second) * 1000 + now.millisecond) - staticTemplateDev;
    // A clock that stands still or goes back must not repeat a template.
    if (days == staticTemplateDays && ms <= staticTemplateMSecs)
        ms = staticTemplateMSecs + 1;
    staticTemplateDays = days;
    staticTemplateMSecs = ms;
    templateId = (double(days) * 24 * 3600 * 1000 + ms) * 100;
    return true;
}

class ServerSideTemplateRequset : public core::RequestTask {
public:
    ServerSideTemplateRequset() : core::RequestTask(rqServerTemplate, 0) {}

    void execute() override
    {
        adt::TaggedBufferReader reader;
        getResultReader(reader);
        serverTemplateReceived(reader);
    }

    void error(const adt::LongString& text, const adt::LongString& detail) override
    {
        adt::StringBuffer line;
        line.Append("ServerSideTemplateRequset: ").Append(text.c_str());
        adt::WriteLog(adt::LogError, line.c_str());
        if (detail.Length() != 0)
            adt::WriteLog(adt::LogError, detail.c_str());
        isWaitingTemplate = false;
    }
};

// Always fails: the template comes with the reply to the request it sends.
bool serverTemplate(double&)
{
    if (core::hasServerConnection())
        core::addServerConnectionNetTask(nullptr, new ServerSideTemplateRequset());
    return false;
}

const core::ToolsServices identifierServices{
    .initIDTemplate = initUniqueIDTemplate,
    .generateUniqueNumberIdentifier = generateUniqueID,
};

} // namespace

const core::ToolsServices* toolsServices()
{
    return &identifierServices;
}

void initUniqueIDTemplate(int type, double templateId, int32_t maxCounter)
{
    staticMaxCounter = maxCounter != 0 ? maxCounter : defaultMaxCounter;
    if (templateId != 0) {
        staticTemplateId = templateId;
        staticCounter = 1;
    } else {
        staticCounter = int32_t(staticMaxCounter);
    }
    if (type == IDTimeBased)
        templateGenerator = timeBasedTemplate;
    else if (type == IDServer)
        templateGenerator = serverTemplate;
    isWaitingTemplate = false;
}

bool generateUniqueID(double& id)
{
    TemplateGenerator generator = templateGenerator;
    ADT_ASSERT_TEXT(generator != nullptr, "templateGenerator != 0");
    if (isWaitingTemplate)
        return false;
    const int32_t counter = ++staticCounter;
    if (counter > staticMaxCounter) {
        double templateId = 0;
        if (!generator(templateId)) {
            isWaitingTemplate = true;
            return false;
        }
        staticTemplateId = templateId;
        staticCounter = 1;
        id = 1 + templateId;
        return true;
    }
    id = counter + staticTemplateId;
    return true;
}

double generateTimeBasedUniqueNumber()
{
    int32_t counter = ++timebasedCounter;
    if (counter >= 100) {
        double templateId = 0;
        timeBasedTemplate(templateId);
        timebasedTemplateId = templateId;
        timebasedCounter = counter = 1;
    }
    return counter + timebasedTemplateId;
}

void serverTemplateReceived(adt::TaggedReader& reply)
{
    double templateId = 0;
    int32_t maxCounter = 0;
    while (adt::Tag tag = reply.NextTag()) {
        if (tag == 1)
            templateId = reply.GetDouble();
        else if (tag == 2)
            maxCounter = reply.GetInt32();
    }
    if (maxCounter <= 0)
        return;
    staticMaxCounter = maxCounter;
    staticTemplateId = templateId;
    staticCounter = 1;
    isWaitingTemplate = false;
}

void resetUniqueIdentifiers()
{
    staticTemplateId = 0;
    staticCounter = defaultMaxCounter;
    staticMaxCounter = defaultMaxCounter;
    templateGenerator = timeBasedTemplate;
    isWaitingTemplate = false;
    timebasedTemplateId = 0;
    timebasedCounter = defaultMaxCounter;
    staticTemplateDays = 0;
    staticTemplateMSecs = 0;
    staticTemplateDev = 0;
}

} // namespace tools
