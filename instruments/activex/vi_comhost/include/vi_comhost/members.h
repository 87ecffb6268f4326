// The member tables of a hosted control: its properties (an AVL tree keyed
// by the lower-cased name, so names match in any case), its methods (which
// become instrument procedures from id 8) and its events (matched with the
// application's event procedures), read from the control's type
// information. Each entry holds prepared VARIANTs of the member's types
// that values are converted into and out of (qk_com).
//
// Signatures follow the system's procedure format: the member name, "#",
// a letter per argument (qk_expr::EncodeTable of the value type) and, with
// a result, "#" and its letter. A method with trailing optional parameters
// gives one entry per count of omitted parameters (Add#III#I, Add#II#I);
// members whose types have no value type, with more than 64 parameters, a
// variable argument list or a VARIANT retval are left out.
//
// Ownership: the tables own their entries and everything in them (VARIANTs
// with their by-reference storage, BSTRs). Threads: the GUI thread.
// Errors: none; a member that cannot be read is absent.
#pragma once

#include "com/dispatch.h"
#include "qk/types.h"
#include "utilkit/list.h"
#include "utilkit/tree.h"

namespace qk_expr {
struct TExprTreeRecord;
}

namespace vi_comhost {

using qk::DWORD;

inline constexpr DWORD kMemberNameHigh = 79;
inline constexpr DWORD kHelpHigh = 255;
inline constexpr DWORD kSignatureHigh = 127;
inline constexpr DWORD kParamNameHigh = 63;
inline constexpr DWORD kFirstMethodId = 8;
inline constexpr int kMaxMethodParams = 64;

// Result kinds of a method entry.
enum : DWORD { rkNone = 0, rkReturnValue = 1, rkRetval = 2 };

class CPropertyElem final : public vtree::CAVLTreeElem {
 public:
  CPropertyElem();
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  void Done() override;

  char Name[kMemberNameHigh + 1] = {};
  char Key[kMemberNameHigh + 1] = {};
  w32::VARIANT Value;
  w32::DISPID Dispid = 0;
  char Help[kHelpHigh + 1] = {};
  qk_expr::TExprTreeRecord* InitExpression = nullptr;
  bool ReadOnly = true;
};

class CMethodElem final : public vlist::CListElem {
 public:
  ~CMethodElem();
  // The parameter names, each followed by a blank ("Param<i>" where the
  // names array has none).
  void ParameterNames(DWORD high, char* out) const;
  // The readable declaration of the signature and parameter names.
  void Declaration(DWORD high, char* out) const;

  DWORD Id = 0;
  w32::DISPID Dispid = 0;
  DWORD N = 0;  // arguments, without a retval parameter
  DWORD M = 0;  // trailing optional parameters this entry leaves out
  w32::VARIANT* Args = nullptr;  // N of them, the last parameter first
  char Signature[kSignatureHigh + 1] = {};
  w32::BSTR* Names = nullptr;  // the member's name, then its parameters'
  DWORD NameCount = 0;
  DWORD ResultKind = rkNone;
};

class CMemberTables {
 public:
  CMemberTables() = default;
  ~CMemberTables();
  CMemberTables(const CMemberTables&) = delete;
  CMemberTables& operator=(const CMemberTables&) = delete;

  // From the object's IDispatch (its type information 0).
  void BuildPropertyTable(w32::IDispatch* dispatch);
  // Once per control (the built flag), from the object's IDispatch.
  void BuildMethodTable(w32::IDispatch* dispatch);
  // Once per control, from the type information of its event source.
  void BuildEventTable(w32::ITypeInfo* events);
  void ClearMemberTables();

  // The property of a name in any case (null when none).
  CPropertyElem* FindProperty(DWORD high, const char* name);
  CMethodElem* MethodById(DWORD id);
  // The first event entry of a DISPID.
  CMethodElem* EventByDispid(w32::DISPID id);

  vtree::CAVLTree Properties;
  vlist::CList Methods;
  vlist::CList Events;
  bool MethodsBuilt = false;
  bool EventsBuilt = false;

 private:
  enum class TFilter { kMethods, kEvents, kProperties };
  void Walk(w32::ITypeInfo* info, TFilter filter, int depth);
  void AddProperties(w32::ITypeInfo* info, const w32::TYPEATTR& attr);
  void AddProperty(w32::ITypeInfo* info, const w32::TYPEDESC& type, w32::DISPID id, bool writable);
  void AddFunctions(w32::ITypeInfo* info, const w32::TYPEATTR& attr, TFilter filter);
  void AddFunction(w32::ITypeInfo* info, const w32::FUNCDESC& f, vlist::CList& table);
};

}  // namespace vi_comhost
