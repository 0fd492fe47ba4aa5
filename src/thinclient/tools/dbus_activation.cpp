#include "thinclient/tools/dbus_activation.h"

#include <cstdlib>
#include <cstring>
#include <dbus/dbus.h>
#include <memory>
#include <string>

#include "adt/adt_crc64.h"
#include "adt/adt_log.h"
#include "thinclient/core/async_task.h"
#include "thinclient/core/async_task_queue.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/shell_settings.h"

namespace tools {

namespace {

// One connection to the session bus; the root instance keeps it.
class VuroDBus {
public:
    VuroDBus()
    {
        dbus_error_init(&error);
        connection = dbus_bus_get(DBUS_BUS_SESSION, &error);
        if (dbus_error_is_set(&error)) {
            logError("VuroDBus::VuroDBus");
            connection = nullptr;
        }
        if (connection)
            dbus_connection_set_exit_on_disconnect(connection, false);
    }
    ~VuroDBus()
    {
        // The connection is the process's shared one: released, never closed.
        if (connection)
            dbus_connection_unref(connection);
        dbus_error_free(&error);
    }
    VuroDBus(const VuroDBus&) = delete;
    VuroDBus& operator=(const VuroDBus&) = delete;

    // Logs "[where] message" at error level and frees the error.
    void logError(const char* where)
    {
        const std::string line = std::string("[") + where + "] " + (error.message ? error.message : "");
        adt::WriteLog(adt::LogError, line.c_str());
        dbus_error_free(&error);
        dbus_error_init(&error);
    }

    DBusConnection* connection = nullptr;
    DBusError error;
    adt::LongString interface;
    adt::LongString member;
    // The name this root holds: a hand-over is addressed to it.
    adt::LongString busName;
};

class DBusTask;
class ActivationTask;

std::unique_ptr<VuroDBus> rootDBus;
DBusTask* dbusTask = nullptr;
ActivationTask* activationTask = nullptr;
// New links go in at the front and are taken from the back.
adt::Array<ActivationURL> activationUrls;

// Reads the root's connection once per frame.
class DBusTask : public core::AsyncTask {
public:
    DBusTask() { dbusTask = this; }
    ~DBusTask() override
    {
        if (dbusTask == this)
            dbusTask = nullptr;
    }

    bool isComplete() override
    {
        if (!rootDBus)
            return true;
        DBusConnection* connection = rootDBus->connection;
        dbus_connection_read_write(connection, 0);
        if (DBusMessage* message = dbus_connection_pop_message(connection)) {
            receive(message);
            dbus_message_unref(message);
        }
        if (core::mainWindowRunning())
            return false;
        rootDBus.reset();
        return true;
    }

private:
    static void receive(DBusMessage* message)
    {
        const VuroDBus& bus = *rootDBus;
        if (!dbus_message_is_signal(message, bus.interface.c_str(), bus.member.c_str()))
            return;
        // Every root listens on the same interface: only what was handed to
        // this root's own name is its to open.
        const char* destination = dbus_message_get_destination(message);
        if (!destination || std::strcmp(destination, bus.busName.c_str()) != 0) {
            adt::WriteLog(adt::LogInfo, "activation link: a signal for another instance is ignored");
            return;
        }
        DBusMessageIter it;
        if (!dbus_message_iter_init(message, &it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_STRING)
            return;
        const char* text = nullptr;
        dbus_message_iter_get_basic(&it, &text);
        ActivationURL url;
        if (text && url.parse(adt::StringView(text)))
            runActivationTask(url);
    }
};

// Carries out the queued links, one per frame, each when the main window
// is ready for it.
class ActivationTask : public core::AsyncTask {
public:
    ActivationTask() { activationTask = this; }
    ~ActivationTask() override
    {
        if (activationTask == this)
            activationTask = nullptr;
    }

    bool isComplete() override
    {
        if (!core::hasMainWindow())
            return activationUrls.count() == 0;
        if (activationUrls.count() != 0 && ready()) {
            const ActivationURL url = activationUrls[activationUrls.count() - 1];
            activationUrls.deleteAt(activationUrls.count() - 1);
            executeUrlActivation(url);
        }
        return activationUrls.count() == 0;
    }

private:
    // Besides a form being created, the node of the start-up's own link
    // waits for the login: a link handed over before then waits too, so
    // that links open in the order they came and none is dropped for want
    // of a connection.
    static bool ready()
    {
        return !core::checkNodeActivationReadiness() && nodeActivation.nodeId == 0 && core::hasServerConnection();
    }
};

std::string replaced(const adt::LongString& text, bool keepDots)
{
    std::string out = text.c_str();
    for (char& c : out) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && !(keepDots && c == '.'))
            c = '_';
    }
    return out;
}

// The process that holds the name gets the link; this one ends. False when
// the signal could not be made or sent.
bool handOver(VuroDBus& bus, const adt::LongString& name, const adt::LongString& serviceName, const ActivationURL& url)
{
    const adt::LongString link = url.toString(core::ActivationApp::Self);
    const adt::LongString path = activationObjectPath(serviceName);
    const adt::LongString interface = activationInterface(serviceName);
    const adt::LongString member = activationMember(serviceName);
    DBusMessage* message = dbus_message_new_signal(path.c_str(), interface.c_str(), member.c_str());
    if (!message)
        return false;
    DBusMessageIter it;
    const char* text = link.c_str();
    dbus_message_iter_init_append(message, &it);
    const bool sent = dbus_message_set_destination(message, name.c_str()) &&
                      dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &text) &&
                      dbus_connection_send(bus.connection, message, nullptr);
    if (sent)
        dbus_connection_flush(bus.connection);
    dbus_message_unref(message);
    return sent;
}

} // namespace

uint64_t crc64we(const void* data, size_t size, uint64_t crc)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        crc = (crc << 8) ^ adt::crc64_table[uint8_t(crc >> 56) ^ bytes[i]];
    return crc;
}

adt::LongString activationBusName(const adt::LongString& serviceName, const adt::LongString& host,
                                  const adt::LongString& agent)
{
    uint64_t crc = crc64we(host.c_str(), size_t(host.Length()));
    crc = ~crc64we(agent.c_str(), size_t(agent.Length()), crc);
    return adt::LongString((std::string(serviceName.c_str()) + "._" + std::to_string(crc)).c_str());
}

adt::LongString activationObjectPath(const adt::LongString& serviceName)
{
    return adt::LongString(("/" + replaced(serviceName, false)).c_str());
}

adt::LongString activationInterface(const adt::LongString& serviceName)
{
    return adt::LongString((std::string(serviceName.c_str()) + ".interface.activation").c_str());
}

adt::LongString activationMember(const adt::LongString& serviceName)
{
    return adt::LongString((replaced(serviceName, false) + "_activation").c_str());
}

void runActivationTask(const ActivationURL& url)
{
    if (!core::hasMainWindow()) {
        executeUrlActivation(url);
        return;
    }
    activationUrls.insert(0, url);
    if (!activationTask)
        core::globalATQ.PushBack(new ActivationTask());
}

void activateUrlActivation(ActivationURL url)
{
    core::ActivationSettings settings;
    settings.load();
    if (rootDBus) {
        runActivationTask(url);
        return;
    }
    auto bus = std::make_unique<VuroDBus>();
    if (!bus->connection) {
        runActivationTask(url);
        return;
    }
    core::ActivationRedirect result;
    url.redirect(settings, result);
    if (result.clientApp != core::ActivationApp::Self || result.host.Length() == 0) {
        executeUrlActivation(url);
        return;
    }
    const adt::LongString name = activationBusName(settings.serviceName, result.host, result.agent);
    const int reply = dbus_bus_request_name(bus->connection, name.c_str(), DBUS_NAME_FLAG_DO_NOT_QUEUE, &bus->error);
    if (dbus_error_is_set(&bus->error)) {
        bus->logError("VuroDBus::isRoot");
    } else if (reply == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
        const std::string rule = std::string("type='signal',interface='") +
                                 activationInterface(settings.serviceName).c_str() + "'";
        dbus_bus_add_match(bus->connection, rule.c_str(), &bus->error);
        dbus_connection_flush(bus->connection);
        if (dbus_error_is_set(&bus->error)) {
            bus->logError("VuroDBus::registerRoot");
        } else {
            bus->interface = activationInterface(settings.serviceName);
            bus->member = activationMember(settings.serviceName);
            bus->busName = name;
            rootDBus = std::move(bus);
            adt::WriteLog(adt::LogInfo, "activation link: this client takes the links of its server");
            if (!dbusTask)
                core::globalATQ.PushBack(new DBusTask());
        }
        runActivationTask(url);
        return;
    }
    if (handOver(*bus, name, settings.serviceName, url)) {
        adt::WriteLog(adt::LogInfo, "activation link: handed over to the running client");
        bus.reset();
        std::exit(0);
    }
    runActivationTask(url);
}

bool isActivationRoot()
{
    return rootDBus != nullptr;
}

void resetDBusActivation()
{
    rootDBus.reset();
    activationUrls.clear();
    dbusTask = nullptr;
    activationTask = nullptr;
}

} // namespace tools
