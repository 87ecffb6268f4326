// The operations that install, start, stop and remove the administration
// service. The service is the systemd unit "QkIPCSvc.service" in the folder
// QK_SYSTEMD_UNIT_DIR (default /etc/systemd/system); `systemctl`, found in
// the run directory or on PATH, is started from an argument vector and
// waited for at most the time-out. The unit runs the program as the user
// QK_SERVICE_USER names when the unit is written (default "quorvik"), with
// the settings of the environment file /etc/quorvik/qksvc.env, which must
// exist when the service starts.
//
// Every operation returns a Win32 code: 0, ERROR_SERVICE_EXISTS (1073),
// ERROR_SERVICE_DOES_NOT_EXIST (1060), ERROR_SERVICE_ALREADY_RUNNING
// (1056), ERROR_SERVICE_NOT_ACTIVE (1062), ERROR_SERVICE_REQUEST_TIMEOUT
// (1053), ERROR_ACCESS_DENIED (5) when the unit folder may not be written,
// ERROR_INVALID_PARAMETER (87) when the service's user is no user name (a
// letter or '_', then letters, digits, '_', '.' or '-', 32 at most),
// ERROR_FILE_NOT_FOUND (2) without systemctl, ERROR_GEN_FAILURE (31) when
// systemctl fails otherwise. Texts are bounded (highest index, characters).
// Any thread; one operation at a time is the caller's business.
#pragma once

#include <string>

#include "qk/types.h"

namespace svcutil_def {

inline constexpr char16_t defaultIPCSvcNameW[] = u"QkIPCSvc";
inline constexpr char defaultIPCSvcNameA[] = "QkIPCSvc";
inline constexpr char defaultIPCSvcDisplayName[] = "Quorvik Lab IPC";
// The service's user without QK_SERVICE_USER, and the file of its settings.
inline constexpr char defaultServiceUser[] = "quorvik";
inline constexpr char serviceEnvironmentFile[] = "/etc/quorvik/qksvc.env";
// The machine store's folder without QK_MACHINE_HOME (as the registry
// stand-in reads it): the one folder the service writes.
inline constexpr char defaultMachineHome[] = "/var/lib/quorvik";

}  // namespace svcutil_def

namespace svcutil {

using qk::DWORD;

// The unit file of the service.
std::string UnitPath();
// The text of the unit: Description, the user, the environment file,
// ExecStart (quoted for systemd), restart on failure and the confinement:
// no new privileges, a private /tmp, umask 0027, the file system
// read-only but for the machine store's folder (MachineStoreFolder, as
// QK_MACHINE_HOME names it when the unit is written).
std::string MachineStoreFolder();
std::string UnitText(const std::u16string& path, const std::u16string& description, const std::string& user);

DWORD CreateDefaultService(DWORD nPath, const char16_t* path, DWORD nDescription,
                           const char16_t* description);
DWORD CreateAndStartDefaultService(DWORD nPath, const char16_t* path, DWORD nDescription,
                                   const char16_t* description, DWORD timeoutMs);
DWORD StartDefaultService(DWORD timeoutMs);
DWORD StopDefaultService(DWORD timeoutMs);
// Stops the service when it runs, disables it and removes its unit file.
// A failed disable still removes the file, and its code is the answer.
DWORD StopAndDeleteDefaultService(DWORD timeoutMs);

}  // namespace svcutil
