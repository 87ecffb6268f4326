// Around a connection: database files of the embedded driver (create,
// compact, check), file data sources turned into connection strings, and
// database passwords enciphered for storage in settings and documents.
//
// The system's Access database operations work here on SQLite
// database files through the SQLite ODBC driver ("SQLite3"); a file data
// source is recognised by that driver and its key "Database".
//
// Stored passwords are hexadecimal texts of the password's bytes
// enciphered with the DES cipher (utilkit cipher kind 2) under the
// password key, the setting QK_ODBC_PASSWORD_KEY (read once; default
// "PL_VEXA_842", so passwords stored by earlier versions stay readable).
//
// All strings are CP1250, bounded where the signature says so. No state
// beyond the key; callable from any thread. Passwords and connection
// strings never reach an error text.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/dstring.h"

namespace odbclink {

using qk::DWORD;

// Error texts (high + 1 characters) name the driver's messages joined by
// ", ", or "SQL Internal Error (Code=101)" (102, 103) when there are none.
bool CreateMDB(const char* fileName, DWORD errorHigh, char* errorText);
bool CompactMDB(const char* sourceFile, const char* targetFile, DWORD errorHigh, char* errorText);
bool RepairMDB(const char* fileName, DWORD errorHigh, char* errorText);
// Whether the file data source names an embedded database, and its file.
bool IsMDB(const char* fileDSN, DWORD fileHigh, char* databaseFile);
// How a file data source becomes a connection string, where callers
// differ: the default is the library's own rule; FileDSNSectionRules is the
// rule of the clients that require keys in the section and append a missing
// user name and password as "UID=user;PWD=password" without a final ";".
// Keys and values are read up to 511 characters.
struct TFileDSNRules {
  bool requireKeys = false;  // a section without key lines is an invalid file
  bool appendWithoutFinalSeparator = false;
};
inline constexpr TFileDSNRules FileDSNSectionRules{true, true};

// Section "ODBC" of the file as a connection string, UID and PWD replaced
// by the non-empty user name and password (keys compared in capitals,
// replaced in place; a value holding ";", "{" or "}" is braced). Both
// variables are released first; the error text names the file.
bool ReadFileDSN(const char* fileDSN, const char* userName, const char* password,
                 utilkit::TDStringA*& connectionString, utilkit::TDStringA*& errorText,
                 const TFileDSNRules& rules = TFileDSNRules{});
// The setting naming the ODBC administrator program, and its default.
inline constexpr char kDataSourceAdministratorSetting[] = "QK_ODBC_ADMINISTRATOR";
inline constexpr char kDataSourceAdministratorDefault[] = "odbcad32";
// Starts the ODBC administrator (the setting above) by argument vector,
// without a shell, its window at a screen point, not waited for; a
// program that cannot be started changes nothing. Every control that
// opens the administrator starts it so.
void StartDataSourceAdministrator(std::int32_t x, std::int32_t y);
// The same at the screen's top-left corner.
void ShowODBCAdministrator();
bool EncryptPassword(DWORD passwordHigh, const char* password, DWORD hexHigh, char* hex);
bool DecryptPassword(DWORD hexHigh, const char* hex, DWORD passwordHigh, char* password);

// The name of the embedded driver.
inline constexpr const char* kSQLiteDriver = "SQLite3";
// The embedded driver's busy time-out (its connection's Timeout) for a
// database that another connection holds: one slice of the wait, which
// the statement level repeats up to the request time-out, looking for a
// stop between two slices.
inline constexpr std::uint32_t kSQLiteBusySliceMs = 200;

}  // namespace odbclink
