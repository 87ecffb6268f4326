// The library's user texts (module odbclink_, code page 1250) and its
// exported constants: the Access connection-string prefixes of the
// system and the parameter marker of named commands.
#pragma once

#include <cstdint>

namespace odbclink_ {

extern const char* const _DBCanNotCreateDatabase;
extern const char* const _DBCanNotConnectToDatabase;
extern const char* const _DBConnectionResumed;
extern const char* const _DBConnectionLost;
extern const char* const _DB;
extern const char* const _UnknownColumnName;
extern const char* const _UnknownRecordsetName;
extern const char* const _InternalError_InvalidStatementHandle;
extern const char* const _InvalidDSNFile;
extern const char* const _CantOpenFile;
// A name the library refuses to put into SQL (control characters, or
// characters other than letters, digits and "_" without a quote).
extern const char* const _InvalidName;

// Counts its calls; nothing to set up.
void Init_();
std::uint32_t InitCount();

}  // namespace odbclink_

namespace odbclink {

extern const char* const csdBaseIII;
extern const char* const csdMDB;
extern const char* const mdbDBQ;
// The two characters "\?" that mark a parameter in a command's SQL.
extern const char* const macroParameter;

// Run-once initialiser of the library: the framework modules, the debug
// output and the text module.
void Init_();

}  // namespace odbclink
