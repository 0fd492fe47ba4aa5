// The later subsystems a request task calls, stood in by recorders: the
// browser, the script log, the connection's queue and web address, and the
// identifier generator. While it lives, what the code under test asks of
// them lands in its fields; the queued tasks are deleted with it.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "adt/adt_string.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/net_task.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/tools_services.h"

namespace core_test {

class CapturedServices {
public:
    CapturedServices()
    {
        current() = this;
        _previousShell = core::installShellServices(&shell);
        _previousTools = core::installToolsServices(&tools);
    }
    ~CapturedServices()
    {
        core::installShellServices(_previousShell);
        core::installToolsServices(_previousTools);
        core::installConnectionServices(nullptr);
        current() = nullptr;
    }
    CapturedServices(const CapturedServices&) = delete;
    CapturedServices& operator=(const CapturedServices&) = delete;

    // A connection whose web interface is at host:port.
    void connect(const char* host, uint16_t port, bool https)
    {
        httpHost = host;
        httpPort = port;
        httpsFlag = https;
        core::installConnectionServices(&connection);
    }

    std::vector<std::string> urls;
    std::vector<std::string> scriptLines;
    std::vector<std::unique_ptr<core::NetTask>> queued;
    // What the identifier generator hands out; empty: none available.
    std::deque<double> ids;
    std::string httpHost;
    uint16_t httpPort = 0;
    bool httpsFlag = false;

private:
    static CapturedServices*& current()
    {
        static CapturedServices* instance = nullptr;
        return instance;
    }
    static constexpr core::ShellServices shell{
        .webOpenUrl = [](const char* url) { current()->urls.push_back(url); },
        .writeLogLine =
            [](const char* text, bool silent) {
                current()->scriptLines.push_back(std::string(silent ? "silent " : "") + text);
            },
    };
    static constexpr core::ToolsServices tools{
        .generateUniqueNumberIdentifier =
            [](double& id) {
                auto& ids = current()->ids;
                if (ids.empty())
                    return false;
                id = ids.front();
                ids.pop_front();
                return true;
            },
    };
    static constexpr core::ConnectionServices connection{
        .addNetTask = [](::ServerConnection*, core::NetTask* task) { current()->queued.emplace_back(task); },
        .httpAddress =
            [](adt::LongString& host, uint16_t& port, bool& https) {
                host = current()->httpHost.c_str();
                port = current()->httpPort;
                https = current()->httpsFlag;
            },
    };

    const core::ShellServices* _previousShell = nullptr;
    const core::ToolsServices* _previousTools = nullptr;
};

} // namespace core_test
