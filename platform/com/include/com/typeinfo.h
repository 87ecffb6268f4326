// Type information built from a description: the stand-in's ITypeLib and
// ITypeInfo. A component (or the host, for its own interfaces) describes
// its types in a LibraryDescription and gets type information that answers
// the platform's queries (attributes, functions, variables, names,
// documentation, implemented types, referenced types).
//
// References between types (VT_USERDEFINED, implemented types) are
// indices into the library's types; kRefIDispatch names the stock
// IDispatch interface, the base of dual and dispatch interfaces.
//
// Ownership: CreateTypeLib copies the description; the library and its
// type information are counted objects (the type information holds its
// library). Records handed out (TYPEATTR, FUNCDESC, VARDESC) live until
// their Release call. Threads: an object is used on one thread at a time.
// Errors: HRESULTs (TYPE_E_ELEMENTNOTFOUND for an index or reference out of
// range).
#pragma once

#include <string>
#include <vector>

#include "com/dispatch.h"

namespace w32 {

inline constexpr int kRefIDispatch = -2;
inline constexpr HREFTYPE kHrefIDispatch = 0xFFFFFFFE;

// A type: vt, wrapped in `pointers` levels of VT_PTR; for VT_USERDEFINED
// `ref` is the index of the library's type it names.
struct TypeRef {
  VARTYPE vt = VT_EMPTY;
  int pointers = 0;
  int ref = -1;
};

struct ParamDescription {
  std::u16string name;
  TypeRef type;
  WORD flags = PARAMFLAG_FIN;
};

struct FuncDescription {
  MEMBERID id = 0;
  std::u16string name;
  std::u16string doc;
  INVOKEKIND invoke = INVOKE_FUNC;
  FUNCKIND kind = FUNC_DISPATCH;
  std::vector<ParamDescription> params;
  std::int16_t optional = 0;  // trailing optional parameters; -1 a variable list
  TypeRef result{VT_HRESULT};
};

struct VarDescription {
  MEMBERID id = 0;
  std::u16string name;
  std::u16string doc;
  TypeRef type;
  VARKIND kind = VAR_DISPATCH;
  LONG value = 0;  // VAR_CONST: the constant (an enumeration's member)
};

struct ImplDescription {
  int ref = kRefIDispatch;
  int flags = 0;
};

struct TypeDescription {
  std::u16string name;
  std::u16string doc;
  GUID guid = GUID_NULL;
  TYPEKIND kind = TKIND_DISPATCH;
  WORD flags = 0;
  std::vector<FuncDescription> funcs;
  std::vector<VarDescription> vars;
  std::vector<ImplDescription> impl;
  TypeRef alias;  // TKIND_ALIAS
};

struct LibraryDescription {
  std::u16string name;
  std::u16string doc;
  GUID guid = GUID_NULL;
  LCID lcid = 0;
  WORD major = 1;
  WORD minor = 0;
  std::vector<TypeDescription> types;
};

// The library of a description (with one reference for the caller).
// E_INVALIDARG when a reference names no type of the library.
HRESULT CreateTypeLib(const LibraryDescription& desc, ITypeLib** out);

}  // namespace w32
