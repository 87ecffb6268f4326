// The compact text form of a type library, the content of a module's
// "TYPELIB" resource. One declaration or member per line; blanks separate
// words; texts are in double quotes (\" and \\ inside), UTF-8; '#' starts
// a comment.
//
//   library NAME {GUID} MAJOR.MINOR LCID "help"
//   enum NAME {GUID} "help"                  then:  const NAME VALUE
//   alias NAME TYPE
//   interface NAME {GUID} FLAGS "help"       FLAGS: words joined by '|':
//   dispinterface NAME {GUID} FLAGS "help"     dual, dispatchable, oleautomation, control, none
//     base NAME                              the interface it derives from (IDispatch, or one above)
//     method DISPID NAME(PARAMS) RESULT "help"
//     propget DISPID NAME(PARAMS) RESULT "help"
//     propput DISPID NAME(PARAMS) RESULT "help"
//     property DISPID NAME TYPE "help"       a dispinterface's property
//   coclass NAME {GUID} "help"
//     implements NAME FLAGS                  FLAGS: default, source, none
//
// PARAMS are comma-separated "[FLAGS] TYPE NAME" with FLAGS a '|'-joined
// list of in, out, retval, opt; the opt parameters at the end (before a
// retval parameter) make the optional count. A member of a dispinterface is FUNC_DISPATCH, of an
// interface FUNC_PUREVIRTUAL. TYPE is one of i1 i2 i4 i8 ui1 ui2 ui4 ui8
// int uint r4 r8 cy date bstr dispatch unknown error bool variant decimal
// void hresult, or a type declared earlier, with one '*' per pointer. A
// DISPID is a decimal number (negative allowed) or 0x hexadecimal.
//
// Threads: any. Errors: false and a message naming the line.
#pragma once

#include <string>
#include <string_view>

#include "com/typeinfo.h"

namespace w32 {

bool ParseTypeLibText(std::string_view text, LibraryDescription& out, std::string* error);

}  // namespace w32
