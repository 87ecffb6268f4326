// Type information built from a description (com/typeinfo.h), and the
// dispatch lookups over type information (com/dispatch.h).
#include "com/typeinfo.h"

#include <atomic>
#include <memory>
#include <new>

#include "w32/codepage.h"

namespace w32 {

namespace {

// Serves COM type information straight from a LibraryDescription. CreateTypeLib checks the
// references in the description and builds a TypeLibImpl, which copies it and makes one
// TypeInfoImpl per type, plus one for a stock IDispatch. The infos have no count of their own:
// AddRef and Release go to the library, so a held info keeps the library and its other infos
// alive. Descriptors are allocated on each request and must go back to the matching Release method
// of the info. The Disp functions at the end forward to the ITypeInfo they are given.
bool SameNameNoCase(const std::u16string& a, const OLECHAR* b) {
  std::size_t i = 0;
  for (; i < a.size(); ++i)
    if (!b[i] || ToLowerW(a[i]) != ToLowerW(b[i])) return false;
  return b[i] == 0;
}

// The string belongs to whoever receives it and is freed with SysFreeString.
BSTR NewBStr(const std::u16string& s) { return SysAllocStringLen(s.data(), UINT(s.size())); }

// TYPEDESCs of a TypeRef: the outermost in `top`, the inner ones kept in
// `chain`.
struct TypeDescChain {
  // Each node is allocated on its own because TYPEDESCs point at one another; growing the vector
  // must not move them. One chain can serve several Fill calls, as it does for the parameters of a
  // function.
  std::vector<std::unique_ptr<TYPEDESC>> chain;
  // Works from the outermost pointer inwards and writes the base type last. VT_I4 with 2 pointers
  // gives VT_PTR in top, VT_PTR in the first node and VT_I4 in the second; with 0 pointers only
  // top is written.
  void Fill(const TypeRef& r, TYPEDESC& top) {
    TYPEDESC* cur = &top;
    for (int i = 0; i < r.pointers; ++i) {
      cur->vt = VT_PTR;
      chain.push_back(std::make_unique<TYPEDESC>());
      cur->lptdesc = chain.back().get();
      cur = cur->lptdesc;
    }
    cur->vt = r.vt;
    cur->hreftype = 0;
    // The handle is the type's index in the library, or kHrefIDispatch for the stock interface.
    // TypeLibImpl::Ref resolves these same values.
    if (r.vt == VT_USERDEFINED) cur->hreftype = r.ref == kRefIDispatch ? kHrefIDispatch : HREFTYPE(r.ref);
  }
};

// The records derive from the public structs and carry the memory those point into. The caller
// sees a plain descriptor, and a single delete in the Release method frees everything.
struct AttrRecord : TYPEATTR {
  TypeDescChain types;
};
struct FuncRecord : FUNCDESC {
  std::vector<ELEMDESC> params;
  TypeDescChain types;
};
struct VarRecord : VARDESC {
  // Lives in the record because lpvarValue points at it, so the value is valid until
  // ReleaseVarDesc.
  VARIANT constant;
  TypeDescChain types;
};

class TypeLibImpl;

// Owned by its library through a unique_ptr and never deleted by Release. The pointers to the
// library and the description are plain: an owning one back to the library would form a cycle.
class TypeInfoImpl final : public ITypeInfo {
 public:
  TypeInfoImpl(TypeLibImpl* lib, const TypeDescription* desc, UINT index) : lib_(lib), desc_(desc), index_(index) {}

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT GetTypeAttr(TYPEATTR** attr) override {
    if (!attr) return E_INVALIDARG;
    auto* a = new (std::nothrow) AttrRecord();
    if (!a) return E_OUTOFMEMORY;
    a->guid = desc_->guid;
    a->memidConstructor = a->memidDestructor = MEMBERID_NIL;
    a->typekind = desc_->kind;
    a->cFuncs = WORD(desc_->funcs.size());
    a->cVars = WORD(desc_->vars.size());
    a->cImplTypes = WORD(desc_->impl.size());
    // Slots are 8 bytes, with 7 ahead of the described functions: 3 functions give 8 * (7 + 3) =
    // 80.
    a->cbSizeVft = WORD(8 * (7 + desc_->funcs.size()));
    a->cbAlignment = 8;
    a->wTypeFlags = desc_->flags;
    a->wMajorVerNum = 1;
    a->types.Fill(desc_->alias, a->tdescAlias);
    *attr = a;
    return S_OK;
  }

  HRESULT GetFuncDesc(UINT index, FUNCDESC** out) override {
    if (!out) return E_INVALIDARG;
    if (index >= desc_->funcs.size()) return TYPE_E_ELEMENTNOTFOUND;
    const FuncDescription& f = desc_->funcs[index];
    auto* r = new (std::nothrow) FuncRecord();
    if (!r) return E_OUTOFMEMORY;
    r->memid = f.id;
    r->funckind = f.kind;
    r->invkind = f.invoke;
    r->callconv = CC_STDCALL;
    r->cParams = std::int16_t(f.params.size());
    r->cParamsOpt = f.optional;
    // Follows the same layout as cbSizeVft: index 0 is at 56, index 2 at 72.
    r->oVft = std::int16_t(8 * (7 + index));
    // Sized in full before data() is taken below; growing it later would leave lprgelemdescParam
    // dangling.
    r->params.resize(f.params.size());
    for (std::size_t i = 0; i < f.params.size(); ++i) {
      r->types.Fill(f.params[i].type, r->params[i].tdesc);
      r->params[i].paramdesc.wParamFlags = f.params[i].flags;
    }
    r->lprgelemdescParam = r->params.empty() ? nullptr : r->params.data();
    r->types.Fill(f.result, r->elemdescFunc.tdesc);
    *out = r;
    return S_OK;
  }

  HRESULT GetVarDesc(UINT index, VARDESC** out) override {
    if (!out) return E_INVALIDARG;
    if (index >= desc_->vars.size()) return TYPE_E_ELEMENTNOTFOUND;
    const VarDescription& v = desc_->vars[index];
    auto* r = new (std::nothrow) VarRecord();
    if (!r) return E_OUTOFMEMORY;
    r->memid = v.id;
    r->varkind = v.kind;
    VariantInit(&r->constant);
    // Only constants carry a value, as a VT_I4; for other kinds lpvarValue is not set here.
    if (v.kind == VAR_CONST) {
      r->constant.vt = VT_I4;
      r->constant.lVal = v.value;
      r->lpvarValue = &r->constant;
    }
    r->types.Fill(v.type, r->elemdescVar.tdesc);
    *out = r;
    return S_OK;
  }

  HRESULT GetNames(MEMBERID id, BSTR* names, UINT maxNames, UINT* count) override {
    if (!names || !count) return E_INVALIDARG;
    *count = 0;
    // The first function with the id answers, so a getter and setter sharing an id give the names
    // of the one described first. The member's name comes first, then its parameters as far as
    // maxNames allows: 3 parameters and maxNames 2 give the member and one parameter.
    for (const auto& f : desc_->funcs) {
      if (f.id != id) continue;
      // The id is known, so this is a success with a count of 0.
      if (maxNames == 0) return S_OK;
      names[(*count)++] = NewBStr(f.name);
      for (const auto& p : f.params) {
        if (*count >= maxNames) break;
        names[(*count)++] = NewBStr(p.name);
      }
      return S_OK;
    }
    for (const auto& v : desc_->vars) {
      if (v.id != id) continue;
      if (maxNames > 0) names[(*count)++] = NewBStr(v.name);
      return S_OK;
    }
    return TYPE_E_ELEMENTNOTFOUND;
  }

  HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* ref) override {
    if (!ref) return E_INVALIDARG;
    if (index >= desc_->impl.size()) return TYPE_E_ELEMENTNOTFOUND;
    int r = desc_->impl[index].ref;
    *ref = r == kRefIDispatch ? kHrefIDispatch : HREFTYPE(r);
    return S_OK;
  }

  HRESULT GetImplTypeFlags(UINT index, int* flags) override {
    if (!flags) return E_INVALIDARG;
    if (index >= desc_->impl.size()) return TYPE_E_ELEMENTNOTFOUND;
    *flags = desc_->impl[index].flags;
    return S_OK;
  }

  HRESULT GetIDsOfNames(OLECHAR** names, UINT count, MEMBERID* ids) override {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    // MEMBERID_NIL marks what is still unresolved; the check after the parameter search depends on
    // it.
    for (UINT i = 0; i < count; ++i) ids[i] = MEMBERID_NIL;
    if (!names[0]) return DISP_E_UNKNOWNNAME;
    for (const auto& f : desc_->funcs) {
      if (!SameNameNoCase(f.name, names[0])) continue;
      ids[0] = f.id;
      HRESULT hr = S_OK;
      // Names after the first are parameters, and their ids are positions from 0: for Move(x, y),
      // the names Move and y give the id of Move and 1. An unknown name does not stop the loop, so
      // the others are still filled in although the result is DISP_E_UNKNOWNNAME.
      for (UINT i = 1; i < count; ++i) {
        for (std::size_t p = 0; p < f.params.size(); ++p)
          if (names[i] && SameNameNoCase(f.params[p].name, names[i])) ids[i] = MEMBERID(p);
        if (ids[i] == MEMBERID_NIL) hr = DISP_E_UNKNOWNNAME;
      }
      return hr;
    }
    for (const auto& v : desc_->vars) {
      if (!SameNameNoCase(v.name, names[0])) continue;
      ids[0] = v.id;
      // A variable has no parameters, so further names cannot match; ids[0] is set even then.
      return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
    }
    return DISP_E_UNKNOWNNAME;
  }

  HRESULT Invoke(void*, MEMBERID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

  HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) override {
    const std::u16string* n = nullptr;
    const std::u16string* d = nullptr;
    if (id == MEMBERID_NIL) {
      n = &desc_->name;
      d = &desc_->doc;
    } else {
      // The !n test keeps the first match and lets functions win over variables with the same id.
      for (const auto& f : desc_->funcs)
        if (!n && f.id == id) n = &f.name, d = &f.doc;
      for (const auto& v : desc_->vars)
        if (!n && v.id == id) n = &v.name, d = &v.doc;
    }
    if (!n) return TYPE_E_ELEMENTNOTFOUND;
    if (name) *name = NewBStr(*n);
    // A missing help text is returned as a null string here, while the library's own text below is
    // always allocated.
    if (doc) *doc = d->empty() ? nullptr : NewBStr(*d);
    if (helpContext) *helpContext = 0;
    if (helpFile) *helpFile = nullptr;
    return S_OK;
  }

  HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) override;
  HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) override;

  // The cast back to the record type lets the delete destroy the vectors too. Only a descriptor
  // from GetTypeAttr may be passed; the two methods below pair with their getters in the same way.
  void ReleaseTypeAttr(TYPEATTR* attr) override { delete static_cast<AttrRecord*>(attr); }
  void ReleaseFuncDesc(FUNCDESC* desc) override { delete static_cast<FuncRecord*>(desc); }
  void ReleaseVarDesc(VARDESC* desc) override { delete static_cast<VarRecord*>(desc); }

 private:
  TypeLibImpl* lib_;
  const TypeDescription* desc_;
  // Position in the library, or UINT(-1) for the stock IDispatch.
  UINT index_;
};

class TypeLibImpl final : public ITypeLib {
 public:
  // The infos keep addresses of elements of desc_.types, the library's own copy. Nothing may add
  // or remove types after this point, or those addresses go stale.
  explicit TypeLibImpl(const LibraryDescription& desc) : desc_(desc) {
    stockDispatch_.name = u"IDispatch";
    stockDispatch_.guid = IID_IDispatch;
    stockDispatch_.kind = TKIND_INTERFACE;
    for (UINT i = 0; i < desc_.types.size(); ++i)
      infos_.push_back(std::make_unique<TypeInfoImpl>(this, &desc_.types[i], i));
    // Kept out of infos_, so it is not counted or found by index or GUID; Ref hands it out for
    // kHrefIDispatch.
    dispatchInfo_ = std::make_unique<TypeInfoImpl>(this, &stockDispatch_, UINT(-1));
  }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ITypeLib) {
      *object = static_cast<ITypeLib*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  UINT GetTypeInfoCount() override { return UINT(infos_.size()); }
  HRESULT GetTypeInfo(UINT index, ITypeInfo** info) override {
    if (!info) return E_INVALIDARG;
    *info = nullptr;
    if (index >= infos_.size()) return TYPE_E_ELEMENTNOTFOUND;
    *info = infos_[index].get();
    // Counts on the library, which is what Release on the returned info will undo.
    AddRef();
    return S_OK;
  }
  HRESULT GetTypeInfoType(UINT index, TYPEKIND* kind) override {
    if (!kind) return E_INVALIDARG;
    if (index >= infos_.size()) return TYPE_E_ELEMENTNOTFOUND;
    *kind = desc_.types[index].kind;
    return S_OK;
  }
  HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) override {
    if (!info) return E_INVALIDARG;
    *info = nullptr;
    // With a GUID used twice, the first type wins.
    for (UINT i = 0; i < desc_.types.size(); ++i)
      if (desc_.types[i].guid == guid) return GetTypeInfo(i, info);
    return TYPE_E_ELEMENTNOTFOUND;
  }
  HRESULT GetDocumentation(qk::INT index, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) override {
    // Index -1 asks about the library itself, other valid indexes about a type.
    if (index == -1) {
      if (name) *name = NewBStr(desc_.name);
      if (doc) *doc = NewBStr(desc_.doc);
      if (helpContext) *helpContext = 0;
      if (helpFile) *helpFile = nullptr;
      return S_OK;
    }
    if (index < 0 || std::size_t(index) >= infos_.size()) return TYPE_E_ELEMENTNOTFOUND;
    return infos_[std::size_t(index)]->GetDocumentation(MEMBERID_NIL, name, doc, helpContext, helpFile);
  }

  // Turns a handle from a descriptor or from GetRefTypeOfImplType into an info, with a reference
  // for the caller.
  HRESULT Ref(HREFTYPE ref, ITypeInfo** info) {
    if (!info) return E_INVALIDARG;
    *info = nullptr;
    if (ref == kHrefIDispatch) *info = dispatchInfo_.get();
    else if (ref < infos_.size()) *info = infos_[ref].get();
    else return TYPE_E_ELEMENTNOTFOUND;
    AddRef();
    return S_OK;
  }

 private:
  ~TypeLibImpl() = default;
  std::atomic<ULONG> refs_{1};
  LibraryDescription desc_;
  TypeDescription stockDispatch_;
  std::vector<std::unique_ptr<TypeInfoImpl>> infos_;
  std::unique_ptr<TypeInfoImpl> dispatchInfo_;
};

// The type information shares its library's count.
HRESULT TypeInfoImpl::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_ITypeInfo) {
    *object = static_cast<ITypeInfo*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}
ULONG TypeInfoImpl::AddRef() { return lib_->AddRef(); }
ULONG TypeInfoImpl::Release() { return lib_->Release(); }
HRESULT TypeInfoImpl::GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) { return lib_->Ref(ref, info); }
HRESULT TypeInfoImpl::GetContainingTypeLib(ITypeLib** lib, UINT* index) {
  if (!lib) return E_INVALIDARG;
  *lib = lib_;
  lib_->AddRef();
  if (index) *index = index_;
  return S_OK;
}

// Runs before the library is built, so that the handles given out for functions, variables and
// implemented interfaces resolve in Ref. With 3 types the references 0 to 2 and kRefIDispatch
// pass, and 3 fails.
bool RefsValid(const LibraryDescription& d) {
  const int n = int(d.types.size());
  auto ok = [n](const TypeRef& r) {
    return r.pointers >= 0 && r.pointers <= 8 && (r.vt != VT_USERDEFINED || r.ref == kRefIDispatch || (r.ref >= 0 && r.ref < n));
  };
  for (const auto& t : d.types) {
    // The alias target is checked only where the kind gives it a meaning.
    if (t.kind == TKIND_ALIAS && !ok(t.alias)) return false;
    for (const auto& f : t.funcs) {
      if (!ok(f.result)) return false;
      for (const auto& p : f.params)
        if (!ok(p.type)) return false;
    }
    for (const auto& v : t.vars)
      if (!ok(v.type)) return false;
    for (const auto& i : t.impl)
      if (i.ref != kRefIDispatch && (i.ref < 0 || i.ref >= n)) return false;
  }
  return true;
}

}  // namespace

HRESULT CreateTypeLib(const LibraryDescription& desc, ITypeLib** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!RefsValid(desc)) return E_INVALIDARG;
  *out = new (std::nothrow) TypeLibImpl(desc);
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT DispGetIDsOfNames(ITypeInfo* info, OLECHAR** names, UINT count, DISPID* ids) {
  // Only the info is checked here; the names and ids are left to its own method.
  if (!info) return E_INVALIDARG;
  return info->GetIDsOfNames(names, count, ids);
}

HRESULT DispInvoke(void* object, ITypeInfo* info, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excep, UINT* argErr) {
  if (!info) return E_INVALIDARG;
  return info->Invoke(object, id, flags, params, result, excep, argErr);
}

}  // namespace w32
