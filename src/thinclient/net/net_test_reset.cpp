#include "thinclient/net/net_test_reset.h"

#include "thinclient/net/login_handshake.h"
#include "thinclient/net/server_connection.h"

void resetNetForTests()
{
    if (serverConnection)
        serverConnection->close();
    serverConnectionHolder.free();
    resetServerConnectionGlobals();
    resetLoginHandshake();
}
