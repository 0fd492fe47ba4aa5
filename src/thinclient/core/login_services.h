// What the connection uses of the login screen, which is built on top of this
// library: the screen keeps these values and reads them on its next frame.
#pragma once

#include "adt/adt_string.h"

// Set by a failed login: the login dialog is to be shown again.
extern bool showLoginDialog;
// The password of the login dialog; a changed password replaces it.
extern adt::LongString userPassword;

// The connection the command line names (server after the port rule,
// database, user) with the "-x" password given for it. That password serves
// this connection alone: userPassword is overwritten by every login, so a
// login without a prompt takes its password from here and never from there.
struct CommandLineLogin {
    adt::LongString server;
    adt::LongString agent;
    adt::LongString user;
    adt::LongString password;
};
extern CommandLineLogin commandLineLogin;

// The command line's password when server, agent and user are exactly the
// command line's own, else an empty one.
adt::LongString commandLinePassword(const adt::LongString& server, const adt::LongString& agent,
                                    const adt::LongString& user);

// For tests: every value as at start-up.
void resetLoginServices();
