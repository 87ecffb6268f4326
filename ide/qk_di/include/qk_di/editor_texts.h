// The texts of the data inspector's server list box and procedures editors
// (namespace qk_di_): constant records of code page 1250 as
// qk_err/record.h describes them (pass qk_err::High(name) as the highest
// index).
//
// Threads: constant data, readable from any thread.
#pragma once

namespace qk_di_ {

// The server list box.
extern const char (&_Server)[7];
extern const char (&_ServerName)[29];
extern const char (&_ModulePath)[26];
extern const char (&_LoginName)[19];
extern const char (&_Password)[6];
extern const char (&_InteractiveLogin)[26];
extern const char (&_ServerList)[15];

// The comment editor's head.
extern const char (&_CommentDescription)[35];

// The procedures editors.
extern const char (&_Procedures)[10];
extern const char (&_ProcedureExpected)[22];
extern const char (&_CannotSaveProcedure)[41];
extern const char (&_CompileProcedure)[19];
extern const char (&_UserProcListTitle)[30];
extern const char (&_EventProcListTitle)[28];

}  // namespace qk_di_
