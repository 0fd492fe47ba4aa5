// What the shell uses of the desktop integration at start and at the end:
// the per-user folders, the saved window geometry (the startup file), the
// command lines with which the client starts another instance of itself or
// an outside program, and a few answers of this platform.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_string.h"

namespace adt {
class MemoryBuffer;
}
namespace tools {
struct MainWindowStartup;
}

namespace forms {
// What the external-application component starts: an outside program, or
// another instance of this client.
enum ExternalAppType : int32_t {
    ExternalProgram = 0,
    ExternalThinClient = 1,
};
} // namespace forms

namespace core {

// $HOME/.config, made at start-up.
extern adt::LongString userHomeFolder;
// userHomeFolder + "/" + client_app_name, made at start-up.
extern adt::LongString configFolderPath;
// userHomeFolder + "/vuro-client", shared by the client and the console;
// empty until initStartupVars.
extern adt::LongString commonConfigFolderPath;
// client_app_name + ".x64": the checksum list of the installed files.
extern adt::LongString crcName;
// The files a self-update always replaces: the executable, then crcName,
// then a null entry.
extern const char* clientUpdateFiles[3];
// The profile ("--profile="); names the startup file. "default" unless
// given.
extern adt::LongString clientProfile;

// Makes the folders above (failures are not reported: later users of a
// folder fail on their own) and the key folder, then reads the startup file
// into mainWindowStartup when there is one.
void initStartupVars();
// Writes mainWindowStartup to the startup file.
void storeStartupVars();
// The startup file's bytes into the record: tags 1 to 5 as they are, tag 6
// only when 0, 1 or 2 (else 0), other tags skipped; the previous size and
// position become the read ones. Throws the tagged reader's error on a
// damaged stream (the record may then be half filled).
void readStartupRecord(const void* data, size_t size, tools::MainWindowStartup& record);
// The six items of the record, tags 1 to 6.
void writeStartupRecord(const tools::MainWindowStartup& record, adt::MemoryBuffer& out);
// The startup file: the log file's folder, then ".startup-" and the
// profile. Computed on first use and kept for the run.
const adt::LongString& startupVarsFilePath();

// The environment variables in which a started client receives the secrets
// that never go on a command line (the process list shows command lines to
// every user): the password of "-x", and the values of "--jwt=" and
// "--hsession=". The client takes them at start-up as those options.
inline constexpr const char ENV_PASSWORD[] = "VURO_PASSWORD";
inline constexpr const char ENV_JWT[] = "VURO_JWT";
inline constexpr const char ENV_HSESSION[] = "VURO_HSESSION";

// One argument: name immediately followed by value (either may be empty).
// strings owns the text, argv gets its pointer.
void addArg(const char* name, const char* value, adt::Array<const char*>& argv, adt::Array<adt::LongString>& strings);

// The command line of the client a self-update starts from folder: exePath
// is set (and made executable when it exists), the arguments after it are
// appended to argv (the caller puts exePath in front and ends the list).
// secrets gets "NAME=value" entries for the child's environment.
void makeCmdLine(const char* folder, adt::LongString& exePath, adt::Array<const char*>& argv,
                 adt::Array<adt::LongString>& strings, adt::Array<adt::LongString>& secrets);
// The command line of another client instance beside the running one;
// exePath is its first argument.
void makeCustomCmdLine(adt::LongString& exePath, adt::Array<const char*>& argv, adt::Array<adt::LongString>& strings,
                       adt::Array<adt::LongString>& secrets, const adt::LongString& server,
                       const adt::LongString& database, bool useSessionLogin, const adt::LongString& user,
                       const adt::LongString& password, bool loginDialog, bool runNode, double nodeId);

// The environment of a started client: this process's own without any of
// the secret variables, then the entries of secrets; null-ended. Built
// before the fork: the child only calls exec.
void makeChildEnvironment(const adt::Array<adt::LongString>& secrets, adt::Array<const char*>& envp,
                          adt::Array<adt::LongString>& strings);
// Forks; the child replaces itself with path (no search of PATH) with the
// null-ended argv and, when envp is not null, that environment, and ends at
// once with status 127 when exec fails. The parent does not wait. Answers
// the child's id, -1 when the fork failed.
int spawnProgram(const char* path, const char* const* argv, const char* const* envp);

// Starts another instance of this client (kind 1) or an outside program
// (kind 0); any other kind does nothing. A failed fork is not reported.
void launchThin(forms::ExternalAppType kind, const adt::LongString& program, const adt::LongString& arguments,
                const adt::LongString& server, const adt::LongString& database, bool useSessionLogin,
                const adt::LongString& user, const adt::LongString& password, bool loginDialog, bool runNode,
                double nodeId);
// The argument text of an outside program cut into arguments: a new one
// begins at every '-' that starts the text or follows a space; quotes are
// dropped.
void splitProgramArguments(const char* text, adt::Array<adt::LongString>& out);

// The operating-system user's login name (cut at its last '@'); false when
// checkShift is set and Shift is held, or when no name can be had.
bool getSystemCurrentUser(adt::LongString& name, bool checkShift);
// The operating-system user logs in ("-c", a link's single sign-on): its
// name, no password and no login screen. Nothing changes when the name
// cannot be had.
void loginAsSystemUser();

// This platform cannot find a port through an http link: always false
// with the reason in outError.
bool serverPort_Http2Socket(int32_t httpType, const adt::LongString& url, uint16_t port, uint16_t& outPort,
                            adt::LongString& outError);
// There is no separate runtime edition here.
bool isDefaultRE();
void setDefaultRE();
// The client of the older product family cannot be started from here.
enum class KrvLaunch : int32_t;
bool canLaunchKrv();
void launchKrv(KrvLaunch kind, double nodeId, int32_t value);

// For tests: the folders, the profile and the cached path as at start-up.
void resetStartupVars();

} // namespace core
