// vuro-testserver: the test application server as a program. Tests start it
// on a free port and read the port from the first line it prints.
#include "testserver/server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace {

testserver::Server* runningServer = nullptr;

void onSignal(int)
{
    if (runningServer)
        runningServer->stop();
}

void usage(std::FILE* out)
{
    std::fputs("usage: vuro-testserver [--port N] [--fixtures DIR] [--scenario NAME[=VALUE][,...]]\n"
               "                       [--log FILE] [--tls-cert FILE --tls-key FILE]\n"
               "                       [--data FILE [--data-reset]]\n"
               "Serves the client's wire protocol on 127.0.0.1; prints \"PORT n\" once it listens.\n",
               out);
}

} // namespace

int main(int argc, char** argv)
{
    testserver::ServerOptions options;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--help" || arg == "-h") {
                usage(stdout);
                return 0;
            }
            if (arg == "--data-reset") {
                options.dataReset = true;
                continue;
            }
            if (i + 1 >= argc)
                throw std::invalid_argument("unknown option or missing value: " + arg);
            const std::string value = argv[++i];
            if (arg == "--port") {
                char* end = nullptr;
                const unsigned long port = std::strtoul(value.c_str(), &end, 10);
                if (value.empty() || *end || port > 65535)
                    throw std::invalid_argument("--port needs a port number");
                options.port = static_cast<uint16_t>(port);
            } else if (arg == "--fixtures") {
                options.fixturesDir = value;
            } else if (arg == "--scenario") {
                testserver::parseScenarios(value, options.scenarios);
            } else if (arg == "--data") {
                options.dataPath = value;
            } else if (arg == "--log") {
                options.logPath = value;
            } else if (arg == "--tls-cert") {
                options.tlsCert = value;
            } else if (arg == "--tls-key") {
                options.tlsKey = value;
            } else {
                throw std::invalid_argument("unknown option " + arg);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vuro-testserver: %s\n", e.what());
        usage(stderr);
        return 2;
    }

    try {
        testserver::Server server(options);
        server.listen();
        runningServer = &server;
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
        std::signal(SIGPIPE, SIG_IGN);
        std::printf("PORT %u\n", static_cast<unsigned>(server.port()));
        std::fflush(stdout);
        server.run();
        runningServer = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vuro-testserver: %s\n", e.what());
        return 2;
    }
    return 0;
}
