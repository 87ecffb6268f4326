// The member tables of a hosted control (vi_comhost/members.h).
#include "vi_comhost/members.h"

#include <cstring>
#include <string>
#include <vector>

#include "qk_com/com.h"
#include "qk_expr/signature.h"
#include "rtbase/case.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace vi_comhost {

using namespace w32;

namespace {

// How deep base interfaces are followed.
constexpr int kMaxBaseDepth = 16;
// Either flag is enough: Readable accepts a TKIND_INTERFACE when it is dual or derives from
// IDispatch, so that its members can be reached by DISPID.
constexpr WORD kDispatchableFlags = TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE;

// The signature letter of a VARTYPE's value type; 0 when it has none.
char LetterOf(VARTYPE vt) {
  // The value type is an index into EncodeTable.Text, and only 0 to 14 are looked up. A conversion
  // that fails or gives 15 or more yields 0, which AddFunction takes as a reason to leave the
  // member out.
  unsigned type;
  if (!qk_com::VartypeToValueType(vt, &type) || type > 14) return 0;
  return qk_expr::EncodeTable.Text[type];
}

bool Readable(const TYPEATTR& attr) {
  return attr.typekind == TKIND_DISPATCH || (attr.typekind == TKIND_INTERFACE && (attr.wTypeFlags & kDispatchableFlags));
}

// Frees an array made in AddFunction. A variant still marked VT_BYREF after DoneVariantBYREF is
// set to VT_EMPTY, so that VariantClear sees no reference. A null array, which a method without
// arguments has, is accepted.
void FreeArgs(VARIANT* args, DWORD n) {
  if (!args) return;
  for (DWORD i = 0; i < n; ++i) {
    qk_com::DoneVariantBYREF(&args[i]);
    if (args[i].vt & VT_BYREF) args[i].vt = VT_EMPTY;
    VariantClear(&args[i]);
  }
  delete[] args;
}

void FreeNames(BSTR* names, DWORD count) {
  if (!names) return;
  for (DWORD i = 0; i < count; ++i) SysFreeString(names[i]);
  delete[] names;
}

}  // namespace

// --- Entries --------------------------------------------------------------------------------

CPropertyElem::CPropertyElem() { VariantInit(&Value); }

// Order and equality in the property tree rest on Key alone, the lower-case name, so "Caption" and
// "CAPTION" are one entry. An element must have its Key set before it is passed to Find or Insert.
qk::INT CPropertyElem::Compare(vtree::CAVLTreeElem* other) {
  auto* o = static_cast<CPropertyElem*>(other);
  return rtbase::StrCompare(kMemberNameHigh, Key, kMemberNameHigh, o->Key);
}

// Releases what Value holds but not the element itself. AddProperty calls it just before the
// destructor when it throws an element away.
void CPropertyElem::Done() {
  qk_com::DoneVariantBYREF(&Value);
  if (Value.vt & VT_BYREF) Value.vt = VT_EMPTY;
  VariantClear(&Value);
}

CMethodElem::~CMethodElem() {
  FreeArgs(Args, N);
  FreeNames(Names, NameCount);
}

// Builds one name per parameter, each followed by a space. Names[0] is the member's own name, so
// parameter i is at Names[i] and the loop starts at 1. With N = 2 and NameCount = 2 the first name
// comes from the type library and the second becomes "Param2".
void CMethodElem::ParameterNames(DWORD high, char* out) const {
  std::string s;
  for (DWORD i = 1; i <= N; ++i) {
    if (NameCount > i) {
      char name[kParamNameHigh + 1];
      qk_com::BStr2Str(Names[i], kParamNameHigh, name);
      name[kParamNameHigh] = 0;
      s += name;
    } else {
      s += "Param" + std::to_string(i);
    }
    s += ' ';
  }
  rtbase::StrAssign(high, out, DWORD(s.size()), s.c_str());
}

void CMethodElem::Declaration(DWORD high, char* out) const {
  char names[1024];
  ParameterNames(sizeof names - 1, names);
  // If no description can be made, the output is set to an empty string, so callers can use the
  // buffer without a result code.
  if (!qk_expr::CreateProcedureDescriptionString(kSignatureHigh, Signature, sizeof names - 1, names, high, out))
    out[0] = 0;
}

// --- Tables ----------------------------------------------------------------------------------

CMemberTables::~CMemberTables() { ClearMemberTables(); }

void CMemberTables::ClearMemberTables() {
  for (vlist::CList* list : {&Methods, &Events}) {
    // The chain's head is kept before Reset empties the list, and next is read before each delete,
    // since the link lives in the element being freed. Clearing the two flags at the end lets the
    // tables be built again for another control.
    vlist::CListElem* e = list->first;
    list->Reset();
    while (e) {
      vlist::CListElem* next = e->next;
      delete static_cast<CMethodElem*>(e);
      e = next;
    }
  }
  Properties.DisposeTree();
  MethodsBuilt = false;
  EventsBuilt = false;
}

CPropertyElem* CMemberTables::FindProperty(DWORD high, const char* name) {
  // The search element sits on the stack, and its Value stays VT_EMPTY, so no Done call is needed
  // for it. The name is lowered in the same way as the stored keys, which makes the lookup
  // case-insensitive.
  CPropertyElem key;
  rtbase::StrAssign(kMemberNameHigh, key.Key, high, name);
  rtbase::StrLower(kMemberNameHigh, key.Key);
  vtree::CAVLTreeElem* found = nullptr;
  Properties.Find(&key, found);
  return static_cast<CPropertyElem*>(found);
}

CMethodElem* CMemberTables::MethodById(DWORD id) {
  for (vlist::CListElem* e = Methods.first; e; e = e->next)
    if (static_cast<CMethodElem*>(e)->Id == id) return static_cast<CMethodElem*>(e);
  return nullptr;
}

CMethodElem* CMemberTables::EventByDispid(DISPID id) {
  for (vlist::CListElem* e = Events.first; e; e = e->next)
    if (static_cast<CMethodElem*>(e)->Dispid == id) return static_cast<CMethodElem*>(e);
  return nullptr;
}

// No flag guards against a second run here, unlike the method and event tables. A repeated walk
// finds each name already in the tree, and AddProperty drops the duplicate.
void CMemberTables::BuildPropertyTable(IDispatch* dispatch) {
  ITypeInfo* info = nullptr;
  if (!dispatch || FAILED(dispatch->GetTypeInfo(0, 0, &info)) || !info) return;
  Walk(info, TFilter::kProperties, 0);
  info->Release();
}

void CMemberTables::BuildMethodTable(IDispatch* dispatch) {
  if (MethodsBuilt || !dispatch) return;
  ITypeInfo* info = nullptr;
  // A failure returns before MethodsBuilt is set, so a later call tries again. The same holds for
  // a null dispatch, which may simply mean that the control does not exist yet.
  if (FAILED(dispatch->GetTypeInfo(0, 0, &info)) || !info) return;
  Walk(info, TFilter::kMethods, 0);
  info->Release();
  MethodsBuilt = true;
}

// The type information stays the caller's: it is walked but not released here, unlike the one the
// other two builders fetch for themselves.
void CMemberTables::BuildEventTable(ITypeInfo* events) {
  if (EventsBuilt || !events) return;
  Walk(events, TFilter::kEvents, 0);
  EventsBuilt = true;
}

// Goes to the base interface first, so inherited members come before the interface's own. Only
// implemented type 0 is followed, and depth counts from 0, so the deepest interface visited is at
// depth 16.
void CMemberTables::Walk(ITypeInfo* info, TFilter filter, int depth) {
  HREFTYPE ref = 0;
  ITypeInfo* base = nullptr;
  if (depth < kMaxBaseDepth && SUCCEEDED(info->GetRefTypeOfImplType(0, &ref)) &&
      SUCCEEDED(info->GetRefTypeInfo(ref, &base)) && base) {
    TYPEATTR* attr = nullptr;
    if (SUCCEEDED(base->GetTypeAttr(&attr)) && attr) {
      // IDispatch itself is left out, otherwise its four methods, such as Invoke, would be
      // considered as members of the control.
      if (!(attr->guid == IID_IDispatch)) Walk(base, filter, depth + 1);
      base->ReleaseTypeAttr(attr);
    }
    base->Release();
  }
  TYPEATTR* attr = nullptr;
  if (FAILED(info->GetTypeAttr(&attr)) || !attr) return;
  if (filter == TFilter::kProperties) AddProperties(info, *attr);
  else AddFunctions(info, *attr, filter);
  info->ReleaseTypeAttr(attr);
}

void CMemberTables::AddProperties(ITypeInfo* info, const TYPEATTR& attr) {
  if (!Readable(attr)) return;
  for (UINT i = 0; i < attr.cFuncs; ++i) {
    FUNCDESC* f = nullptr;
    if (FAILED(info->GetFuncDesc(i, &f)) || !f) continue;
    // A getter in vtable form returns an HRESULT and hands its value out through a parameter, so
    // the type is read from the first parameter when there is one, else from the function's return
    // type.
    const bool hasParams = f->cParams > 0 && f->lprgelemdescParam;
    if (f->invkind == INVOKE_PROPERTYGET)
      AddProperty(info, hasParams ? f->lprgelemdescParam[0].tdesc : f->elemdescFunc.tdesc, f->memid, false);
    else if (f->invkind == INVOKE_PROPERTYPUT && hasParams)
      AddProperty(info, f->lprgelemdescParam[0].tdesc, f->memid, true);
    info->ReleaseFuncDesc(f);
  }
  for (UINT i = 0; i < attr.cVars; ++i) {
    VARDESC* v = nullptr;
    if (FAILED(info->GetVarDesc(i, &v)) || !v) continue;
    if (v->varkind == VAR_DISPATCH) AddProperty(info, v->elemdescVar.tdesc, v->memid, true);
    info->ReleaseVarDesc(v);
  }
}

void CMemberTables::AddProperty(ITypeInfo* info, const TYPEDESC& type, DISPID id, bool writable) {
  // The element is built first and thrown away at the end unless it is kept. It needs a known,
  // nonzero value type, a readable name and a key not yet in the tree.
  auto* p = utilkit::StorageNew<CPropertyElem>();
  VARTYPE vt = 0;
  qk_com::TypedescToVariant(info, type, &p->Value, &vt);
  unsigned valueType;
  BSTR name = nullptr, doc = nullptr;
  bool keep = qk_com::VartypeToValueType(vt, &valueType) && valueType != 0 &&
              SUCCEEDED(info->GetDocumentation(id, &name, &doc, nullptr, nullptr));
  if (keep) {
    qk_com::BStr2Str(name, kMemberNameHigh, p->Name);
    qk_com::BStr2Str(doc, kHelpHigh, p->Help);
    p->Name[kMemberNameHigh] = 0;
    p->Help[kHelpHigh] = 0;
    rtbase::StrAssign(kMemberNameHigh, p->Key, kMemberNameHigh, p->Name);
    rtbase::StrLower(kMemberNameHigh, p->Key);
    p->Dispid = id;
    p->ReadOnly = !writable;
  }
  SysFreeString(name);
  SysFreeString(doc);
  vtree::CAVLTreeElem* existing = nullptr;
  // Get and put of one property arrive as separate functions. Whichever comes first creates the
  // entry; a later put clears ReadOnly, while a later get changes nothing, so the result does not
  // depend on their order.
  if (keep && Properties.Find(p, existing) && existing) {
    // One entry per name: a put function makes the property writable.
    if (writable) static_cast<CPropertyElem*>(existing)->ReadOnly = false;
    keep = false;
  }
  if (keep) {
    Properties.Insert(p);
    return;
  }
  // The memory comes from StorageNew, so delete must not be used: the value is released, the
  // destructor is called by hand and the block goes back through StorageFree.
  p->Done();
  p->~CPropertyElem();
  rtbase::StorageFree(p);
}

void CMemberTables::AddFunctions(ITypeInfo* info, const TYPEATTR& attr, TFilter filter) {
  // Event interfaces must be pure dispatch interfaces, as events arrive through the sink's Invoke.
  // For methods, dual and dispatchable interfaces qualify too.
  if (filter == TFilter::kEvents ? attr.typekind != TKIND_DISPATCH : !Readable(attr)) return;
  for (UINT i = 0; i < attr.cFuncs; ++i) {
    FUNCDESC* f = nullptr;
    if (FAILED(info->GetFuncDesc(i, &f)) || !f) continue;
    if (filter != TFilter::kEvents || f->funckind == FUNC_DISPATCH)
      AddFunction(info, *f, filter == TFilter::kEvents ? Events : Methods);
    info->ReleaseFuncDesc(f);
  }
}

void CMemberTables::AddFunction(ITypeInfo* info, const FUNCDESC& f, vlist::CList& table) {
  // A cParamsOpt of -1 marks a variable argument list, which a signature with a fixed run of
  // letters cannot express. Property accessors are turned away by the same line.
  if (f.invkind != INVOKE_FUNC || f.cParamsOpt == -1) return;
  if (f.cParams < 0 || f.cParams > kMaxMethodParams) return;
  if (f.cParams > 0 && !f.lprgelemdescParam) return;
  const UINT params = UINT(f.cParams);
  // GetNames returns the member's name first and then the parameters', hence one more slot than
  // there are parameters.
  const UINT wanted = params ? params + 1 : 1;
  std::vector<BSTR> got(wanted, nullptr);
  UINT count = 0;
  if (FAILED(info->GetNames(f.memid, got.data(), wanted, &count)) || count == 0 || count > wanted) {
    for (UINT i = 0; i < count && i < wanted; ++i) SysFreeString(got[i]);
    return;
  }
  char memberName[kSignatureHigh + 1];
  qk_com::BStr2Str(got[0], kSignatureHigh, memberName);
  memberName[kSignatureHigh] = 0;
  std::string signature = std::string(memberName) + "#";

  // A last parameter flagged as the return value is taken out of the argument count and becomes
  // the result. With three parameters, the last of them flagged, n is 2.
  const bool retval = params > 0 && (f.lprgelemdescParam[params - 1].paramdesc.wParamFlags & PARAMFLAG_FRETVAL);
  const DWORD n = retval ? params - 1 : params;
  DWORD kind = retval ? rkRetval : rkNone;
  auto* args = n ? new VARIANT[n] : nullptr;
  for (DWORD i = 0; i < n; ++i) VariantInit(&args[i]);
  // Until the elements are built, this function owns args and the names in got, so each early
  // return from here on has to go through drop.
  auto drop = [&] {
    FreeArgs(args, n);
    for (UINT i = 0; i < count; ++i) SysFreeString(got[i]);
  };
  std::string letters;
  for (DWORD i = 0; i < n; ++i) {
    VARTYPE vt = 0;
    // Arguments are stored last to first, the order DISPPARAMS expects. With n = 3, parameter 0
    // goes to args[2] and parameter 2 to args[0], while the letters stay in declaration order.
    qk_com::TypedescToVariant(info, f.lprgelemdescParam[i].tdesc, &args[n - 1 - i], &vt);
    char letter = LetterOf(vt);
    if (!letter || letter == '?') return drop();
    letters += letter;
  }
  signature += letters;
  auto resultLetter = [&](const TYPEDESC& td) {
    VARIANT tmp;
    VARTYPE vt = 0;
    qk_com::TypedescToVariant(info, td, &tmp, &vt);
    qk_com::DoneVariantBYREF(&tmp);
    if (tmp.vt & VT_BYREF) tmp.vt = VT_EMPTY;
    VariantClear(&tmp);
    unsigned type;
    if (!qk_com::VartypeToValueType(vt, &type) || type == 0) return char(0);
    char letter = LetterOf(vt);
    // A '*' or '?' cannot stand for a result. For a flagged return parameter this drops the whole
    // method; for a plain return type the method is kept without a result.
    return letter == '*' || letter == '?' ? char(0) : letter;
  };
  if (kind == rkRetval) {
    char letter = resultLetter(f.lprgelemdescParam[params - 1].tdesc);
    if (!letter) return drop();
    signature += std::string("#") + letter;
  } else if (f.elemdescFunc.tdesc.vt != VT_HRESULT) {
    if (char letter = resultLetter(f.elemdescFunc.tdesc)) {
      signature += std::string("#") + letter;
      kind = rkReturnValue;
    }
  }
  // Names: without parameters only the member's, which is not kept.
  BSTR* names = nullptr;
  DWORD nameCount = 0;
  if (params == 0) {
    SysFreeString(got[0]);
  } else {
    names = new BSTR[count];
    for (UINT i = 0; i < count; ++i) names[i] = got[i];
    nameCount = count;
  }
  // The search starts behind the first '#', so it finds the one that opens the result part, or
  // npos when there is no result.
  const std::size_t resultPart = signature.find('#', std::strlen(memberName) + 1);
  const DWORD optional = f.cParamsOpt > 0 ? DWORD(f.cParamsOpt) : 0;
  // Makes one element per allowed count of omitted trailing arguments. With n = 3 and two optional
  // parameters, m runs 0, 1, 2 and the signatures carry 3, 2 and 1 letters.
  for (DWORD m = 0; m <= optional && m <= n; ++m) {
    auto* e = new CMethodElem();
    e->Id = table.count + kFirstMethodId;
    e->Dispid = f.memid;
    e->N = n;
    e->M = m;
    e->ResultKind = kind;
    std::string sig = signature;
    const std::size_t lettersEnd = resultPart == std::string::npos ? sig.size() : resultPart;
    // Cuts m letters from the end of the parameter part and leaves the result alone. For
    // "Open#xyz#r" lettersEnd is 8, so m = 1 erases index 7 and gives "Open#xy#r".
    sig.erase(lettersEnd - m, m);
    rtbase::StrAssign(kSignatureHigh, e->Signature, DWORD(sig.size()), sig.c_str());
    // The first element takes over the original arrays; the later ones get copies, because each
    // CMethodElem frees its own in its destructor.
    if (m == 0) {
      e->Args = args;
      e->Names = names;
      e->NameCount = nameCount;
    } else {
      e->Args = n ? new VARIANT[n] : nullptr;
      for (DWORD i = 0; i < n; ++i) {
        VariantInit(&e->Args[i]);
        VariantCopy(&e->Args[i], &args[i]);
        // VariantCopy copies only the pointer of a VT_BYREF variant, so the copy is initialised
        // again rather than left pointing at the first element's data.
        if (e->Args[i].vt & VT_BYREF) qk_com::InitVariantBYREF(&e->Args[i]);
      }
      if (names) {
        e->Names = new BSTR[nameCount];
        for (DWORD i = 0; i < nameCount; ++i) e->Names[i] = SysAllocString(names[i]);
        e->NameCount = nameCount;
      }
    }
    table.Append(e);
  }
}

}  // namespace vi_comhost
