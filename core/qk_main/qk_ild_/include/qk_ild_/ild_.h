// The local data sheet's texts (namespace qk_ild_): the "<přidat>" row,
// the titles of the variables' tables, the base names of new elements, the
// local data page's tab titles, and the texts of the column and comment
// catalogue that the sheet's users may show. Constant CP1250 records
// (qk_err/record.h), exactly their text and a terminator.
//
// Threads: any (the records are constant). Errors: none.
#pragma once

#include "qk_err/record.h"

namespace qk_ild_ {

// Run-once: counts its calls.
void Init_();

extern const char (&_AddNewRow)[9];
extern const char (&_ScalarVariables)[9];
extern const char (&_ArrayVariables)[16];
extern const char (&_BufferVariables)[21];
extern const char (&_NewConst)[5];
extern const char (&_NewVar)[5];
extern const char (&_NewStatic)[5];
extern const char (&_NewDataElement)[5];
extern const char (&_Tab_Constants)[10];
extern const char (&_Tab_Variables)[9];
extern const char (&_Tab_Statics)[18];
extern const char (&_Constants)[10];
extern const char (&_Name)[6];
extern const char (&_Type)[4];
extern const char (&_Value)[8];
extern const char (&_Note)[9];
extern const char (&_Length)[6];
extern const char (&_MinIndex)[11];
extern const char (&_MaxIndex)[11];
extern const char (&_InvalidIndex)[15];
extern const char (&_NewDataSection)[11];
extern const char (&_ConstComment)[149];
extern const char (&_VarComment)[159];

}  // namespace qk_ild_
