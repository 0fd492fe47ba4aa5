#include "bench_connection.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "adt/adt_date.h"
#include "adt/adt_log.h"
#include "testserver/server.h"
#include "thinclient/core/connection_params.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/shell_services.h"

namespace bench {

namespace {
void quietLog(adt::LogLevel, const char*) {}
} // namespace

std::function<void()> afterFrame;

std::string item(uint8_t tag, const std::string& payload)
{
    return std::string(1, char(tag)) + char(payload.size()) + payload;
}

std::string f64(double value)
{
    std::string out(8, '\0');
    std::memcpy(out.data(), &value, 8);
    return out;
}

std::string i32(int32_t value)
{
    std::string out(4, '\0');
    std::memcpy(out.data(), &value, 4);
    return out;
}

FixtureDir::FixtureDir(const char* name)
{
    std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    _path = pattern;
    std::filesystem::create_directories(_path + "/nodes");
}

FixtureDir::~FixtureDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

void FixtureDir::write(const std::string& name, const std::string& bytes) const
{
    std::ofstream(_path + "/" + name, std::ios::binary) << bytes;
}

void FixtureDir::copy(const std::string& from, const std::string& name) const
{
    std::filesystem::copy_file(from, _path + "/" + name);
}

InProcessServer::InProcessServer(const std::string& fixturesDir)
{
    testserver::ServerOptions options;
    options.fixturesDir = fixturesDir;
    _server = std::make_unique<testserver::Server>(options);
    _server->listen();
    _thread = std::thread([this] { _server->run(); });
}

InProcessServer::~InProcessServer()
{
    _server->stop();
    _thread.join();
}

uint16_t InProcessServer::port() const
{
    return _server->port();
}

void frame()
{
    core::frameTick = static_cast<uint32_t>(adt::Clock());
    ++core::globalFrameNo;
    serverConnection->iterate();
    if (afterFrame)
        afterFrame();
}

void freshConnection()
{
    adt::SetLogWriter(quietLog);
    serverConnectionHolder.free();
    resetServerConnectionGlobals();
    core::resetServerConnectionServices();
    core::nagleOffCmdOption = true;
    serverConnectionHolder = new ServerConnection;
    serverConnection->start();
}

bool logIn(uint16_t port)
{
    const std::string address = "127.0.0.1:" + std::to_string(port);
    core::ConnectionParams params;
    params.server = address.c_str();
    params.database = "demo";
    params.user = "admin";
    params.password = "admin";
    serverConnection->connect(&params);
    return pump([] { return serverConnection->getConnectionState() == CS_CONNECTED ||
                            serverConnection->getConnectionState() == CS_ERROR; }) &&
           serverConnection->getConnectionState() == CS_CONNECTED;
}

} // namespace bench
