// One running client per server and database agent for links: a process
// started with a link either claims the bus name of its server and agent on
// the D-Bus session bus (the root instance, which then listens for links
// handed over by later processes) or hands its link to the process that
// holds the name and ends.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_string.h"
#include "adt/adt_string_view.h"
#include "thinclient/tools/url_activation.h"

namespace tools {

// The CRC-64/WE of the bytes (ECMA-182 polynomial, initial value and final
// XOR all ones, not reflected).
uint64_t crc64we(const void* data, size_t size, uint64_t crc = ~uint64_t(0));

// The bus names of a service name, and of one server and agent.
adt::LongString activationBusName(const adt::LongString& serviceName, const adt::LongString& host,
                                  const adt::LongString& agent);
adt::LongString activationObjectPath(const adt::LongString& serviceName);
adt::LongString activationInterface(const adt::LongString& serviceName);
adt::LongString activationMember(const adt::LongString& serviceName);

// The start-up's entry for a link: becomes the root instance of the link's
// server and agent, or hands the link over and ends with 0, or, without a
// bus, carries the link out alone.
void activateUrlActivation(ActivationURL url);
// Carries a link out now (no main window yet) or queues it for the main
// window, which takes one per frame when it is ready.
void runActivationTask(const ActivationURL& url);

// Whether this process holds the bus name of its server and agent.
bool isActivationRoot();
// For tests: no root connection, no tasks, no queued links.
void resetDBusActivation();

} // namespace tools
