// Classes registered as on the platform, under HKEY_CLASSES_ROOT (w32's
// merged view of the user's and the machine's classes), and their
// in-process servers:
//
//   HKEY_CLASSES_ROOT\<ProgID>\CLSID          default: "{CLSID}"
//   HKEY_CLASSES_ROOT\CLSID\{CLSID}           default: the class's name
//     InProcServer32                          default: the server's absolute path
//     Control                                 (present for a visual control)
//     AutoConvertTo                           default: "{another CLSID}"
//
// An in-process server is a shared library compiled against these headers
// that exports
//
//   extern "C" w32::HRESULT DllGetClassObject(const w32::CLSID&, const w32::IID&, void**);
//
// It is loaded with w32's LoadLibrary from the absolute path the class key
// names, once per process, and stays loaded. A path that is not absolute or
// not a regular file is refused (CO_E_DLLNOTFOUND), as is a library without
// the export (CO_E_ERRORINDLL).
//
// Type libraries: LoadTypeLibEx of a module reads its resource "TYPELIB"
// id 1, a compact text description of the library (com/typelib_text.h),
// never the platform's binary format.
//
// Threads: any thread; the table of loaded servers has its own lock.
// Errors: HRESULTs.
#pragma once

#include "com/base.h"
#include "com/dispatch.h"
#include "w32/handle.h"

namespace w32 {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hexadecimal digits of either
// case) into a CLSID; CO_E_CLASSSTRING otherwise.
HRESULT CLSIDFromString(const OLECHAR* text, CLSID* out);
// The registry form with upper-case digits and its terminator into size
// characters; the count written with the terminator, 0 when size < 39.
int StringFromGUID2(REFGUID id, OLECHAR* out, int size);

// The CLSID of a ProgID (HKEY_CLASSES_ROOT\<ProgID>\CLSID);
// REGDB_E_CLASSNOTREG / CO_E_CLASSSTRING.
HRESULT CLSIDFromProgID(const OLECHAR* progId, CLSID* out);

// The class object of an in-process class; only CLSCTX_INPROC_SERVER is
// served (REGDB_E_CLASSNOTREG for a class without an in-process server).
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID iid, void** out);
// A new instance through the class object's IClassFactory::CreateInstance.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);

enum REGKIND { REGKIND_DEFAULT = 0, REGKIND_REGISTER = 1, REGKIND_NONE = 2 };
// The type library of a module (its file name as LoadLibrary takes it; a
// module already loaded is used as it is). Only REGKIND_NONE is needed
// here: nothing is registered. TYPE_E_CANTLOADLIBRARY without the module
// or the resource, TYPE_E_INVDATAREAD for a description that does not
// read.
HRESULT LoadTypeLibEx(const OLECHAR* file, REGKIND kind, ITypeLib** out);
// The same from a module already loaded (the program or a library, as
// ModuleOfAddress gives it).
HRESULT LoadTypeLibOfModule(HMODULE module, ITypeLib** out);

}  // namespace w32
