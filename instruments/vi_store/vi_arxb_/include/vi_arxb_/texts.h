// The texts of the dBase table engine (namespace vi_arxb_): the messages a
// table leaves in its last error (CP1250).
//
// Threads: any (constants). Errors: none.
#pragma once

namespace vi_arxb_ {

extern const char (&_Sorting)[30];
extern const char (&_BadFieldName)[21];
extern const char (&_BadFieldChar)[33];
extern const char (&_UnknownFieldType)[20];
extern const char (&_NoFields)[32];
extern const char (&_UnknownField)[22];
extern const char (&_NoRecord)[24];
extern const char (&_NoPrevRecord)[32];
extern const char (&_NoNextRecord)[34];
extern const char (&_BadRecordNumber)[23];
extern const char (&_NotFound)[21];
extern const char (&_TooManyToAdd)[43];
extern const char (&_NoMemoryToAdd)[47];
extern const char (&_NoMemoryToDelete)[47];
extern const char (&_CannotOpen)[21];
extern const char (&_BadFile)[14];
extern const char (&_TooManyInFile)[31];
extern const char (&_NoMemory)[25];
extern const char (&_CannotCreate)[21];
extern const char (&_NoSortKey)[31];
extern const char (&_BadSortDirection)[38];

// Run once: nothing besides its guard.
void Init_();

}  // namespace vi_arxb_
