// A small in-process server for the component model's tests: class
// "Quorvik.TestCounter" {5A0C1E2B-7D3F-4E61-9B8A-2C4D6E8F0A13}, an object
// with a dispatch interface described by the module's type library (a
// property Value, a method Add), an event source with one connection
// point, IOleObject and IPersistStorage enough for OleCreate. Counts of
// live objects and of InitNew calls are exported for the tests.
#include <atomic>
#include <new>

#include "server_kit.h"

namespace {

using namespace w32;

// One Counter object holds a LONG that clients read, set or add to through IDispatch, and each
// change is reported to the connected sink. Names and type information come from the embedded
// library text, while Invoke is written by hand and has to agree with that text on ids and
// argument order. The connection point, storage and site handling come from the
// com_test::CServerObject base. Objects enter through DllGetClassObject and end in their last
// Release, with gLive following both.
constexpr CLSID kClsid = {0x5A0C1E2B, 0x7D3F, 0x4E61, {0x9B, 0x8A, 0x2C, 0x4D, 0x6E, 0x8F, 0x0A, 0x13}};
// Must stay equal to the ICounterEvents GUID in the text below and to the id that the tests' Sink
// answers.
constexpr IID kEvents = {0x5A0C1E2C, 0x7D3F, 0x4E61, {0x9B, 0x8A, 0x2C, 0x4D, 0x6E, 0x8F, 0x0A, 0x13}};

// Order matters. ICounter comes first because GetTypeInfo asks the library for index 0, and the
// events are the coclass's second implements line because the tests look for the source interface
// at index 1.
constexpr char kTypeLib[] = R"(library CounterLib {5A0C1E2A-7D3F-4E61-9B8A-2C4D6E8F0A13} 1.0 0 "Counter library"
dispinterface ICounter {5A0C1E2D-7D3F-4E61-9B8A-2C4D6E8F0A13} dispatchable "Counter"
  propget 1 Value() i4 "The count"
  propput 1 Value(i4 value) void
  method 2 Add(i4 step, opt i4 times) i4 "Adds"
dispinterface ICounterEvents {5A0C1E2C-7D3F-4E61-9B8A-2C4D6E8F0A13} none "Events"
  method 1 Changed(i4 value) void
coclass Counter {5A0C1E2B-7D3F-4E61-9B8A-2C4D6E8F0A13} "Counter class"
  implements ICounter default
  implements ICounterEvents default|source
)";

// The size leaves out the literal's terminating null.
const ResourceEntry kResources[] = {{0, 1, nullptr, kTypeLib, sizeof kTypeLib - 1, u"TYPELIB"}};
const ResourceTable kTable(kResources);

std::atomic<int> gLive{0};
std::atomic<int> gInitNew{0};

// Built on the first call and shared by all Counters. A null result is kept too, which is why
// callers test it before use.
ITypeLib* Library() {
  static ITypeLib* lib = com_test::ModuleTypeLib(kTypeLib);
  return lib;
}

class Counter final : public IDispatch, public IProvideClassInfo, public IOleObject, public com_test::CServerObject {
 public:
  // refs_ starts at 1, so whoever creates the object already owns a reference.
  Counter() : CServerObject(kClsid, kEvents, &gInitNew) { ++gLive; }

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The casts matter: each base interface sits at its own address inside the object. IUnknown is
    // always answered through IDispatch, so a client comparing IUnknown pointers sees one
    // identity.
    if (iid == IID_IUnknown || iid == IID_IDispatch) *out = static_cast<IDispatch*>(this);
    else if (iid == IID_IProvideClassInfo) *out = static_cast<IProvideClassInfo*>(this);
    else if (iid == IID_IConnectionPointContainer) *out = static_cast<IConnectionPointContainer*>(this);
    else if (iid == IID_IOleObject) *out = static_cast<IOleObject*>(this);
    else if (iid == IID_IPersistStorage) *out = static_cast<IPersistStorage*>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The count is kept in a local because refs_ is gone once the object deletes itself.
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  // IDispatch, by hand.
  HRESULT GetTypeInfoCount(UINT* n) override {
    *n = 1;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    if (index != 0) return DISP_E_BADINDEX;
    return Library() ? Library()->GetTypeInfo(0, info) : E_FAIL;
  }
  HRESULT GetIDsOfNames(REFIID, OLECHAR** names, UINT count, LCID, DISPID* ids) override {
    ITypeInfo* info = nullptr;
    // Names resolve against ICounter in the type library, so a renamed member needs a change only
    // in the text. The type info is released whether or not the lookup succeeds.
    if (FAILED(GetTypeInfo(0, 0, &info))) return E_FAIL;
    HRESULT hr = DispGetIDsOfNames(info, names, count, ids);
    info->Release();
    return hr;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    // The flags are tested as bits, so a call that combines method and property get also reads the
    // value.
    if (id == 1 && (flags & DISPATCH_PROPERTYGET)) {
      if (result) {
        result->vt = VT_I4;
        result->lVal = value_;
      }
      return S_OK;
    }
    if (id == 1 && (flags & DISPATCH_PROPERTYPUT)) {
      // Takes exactly one VT_I4 and converts nothing; a refused call leaves the value alone and
      // fires no event.
      if (p->cArgs != 1 || p->rgvarg[0].vt != VT_I4) return DISP_E_TYPEMISMATCH;
      value_ = p->rgvarg[0].lVal;
      Fire();
      return S_OK;
    }
    if (id == 2 && (flags & DISPATCH_METHOD)) {
      // An omitted times must still occupy its slot, as a VT_ERROR argument; passing one argument
      // is refused.
      if (p->cArgs != 2) return DISP_E_BADPARAMCOUNT;
      // Arguments arrive last first, so rgvarg[0] is times and rgvarg[1] is step. Step 5 with
      // times 3 adds 15; with times omitted it adds 5.
      LONG times = p->rgvarg[0].vt == VT_ERROR ? 1 : p->rgvarg[0].lVal;
      value_ += p->rgvarg[1].lVal * times;
      if (result) {
        result->vt = VT_I4;
        result->lVal = value_;
      }
      Fire();
      return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  }

  HRESULT GetClassInfo(ITypeInfo** info) override {
    return Library() ? Library()->GetTypeInfoOfGuid(kClsid, info) : E_FAIL;
  }

  HRESULT Unadvise(DWORD cookie) override { return UnadviseSink(cookie); }

  HRESULT SetClientSite(IOleClientSite* site) override { return KeepSite(site); }
  HRESULT GetClientSite(IOleClientSite** site) override {
    *site = Site;
    // The caller receives its own reference and has to release it.
    if (Site) Site->AddRef();
    return S_OK;
  }
  // Closing only lets go of the client site; the object lives on until its references are
  // released.
  HRESULT Close(DWORD) override { return SetClientSite(nullptr); }
  HRESULT DoVerb(LONG, MSG*, IOleClientSite*, LONG, HWND, const RECT*) override { return S_OK; }
  HRESULT GetUserClassID(CLSID* id) override {
    *id = kClsid;
    return S_OK;
  }
  HRESULT SetExtent(DWORD, SIZEL*) override { return S_OK; }
  HRESULT GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  HRESULT Advise(IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT GetMiscStatus(DWORD, DWORD* status) override {
    *status = 0;
    return S_OK;
  }

 private:
  // Private, so that outside code cannot delete a Counter or place one on the stack; its life ends
  // in Release.
  ~Counter() { --gLive; }
  void Fire() {
    // With no sink connected, a change goes unreported and the call still succeeds.
    if (!Sink) return;
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_I4;
    // Callers store value_ before firing, so the event carries the new value. A VT_I4 owns
    // nothing, so arg needs no clearing.
    arg.lVal = value_;
    DISPPARAMS p{&arg, nullptr, 1, 0};
    Sink->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &p, nullptr, nullptr, nullptr);
  }
  std::atomic<ULONG> refs_{1};
  LONG value_ = 0;
};

}  // namespace

// C linkage keeps the exported name plain and default visibility keeps it in the module's dynamic
// symbol table, so it can be found by name at run time.
extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid,
                                                                            void** out) {
  return com_test::ClassObjectOf<Counter>(kClsid, clsid, iid, out);
}
// The tests fetch this and the next function by name through GetProcAddress and call them as int
// (*)(), so name and signature must stay as they are.
extern "C" __attribute__((visibility("default"))) int ComTestServerLive() { return gLive.load(); }
extern "C" __attribute__((visibility("default"))) int ComTestServerInitNew() { return gInitNew.load(); }
