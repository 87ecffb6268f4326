// What the in-process test servers share: the type library of their own
// module, a class factory, the one connection point of an object's event
// interface (one sink at a time), its client site, and storage that is
// only ever started new (InitNew counted).
//
// A server's object derives from CServerObject besides its own interfaces
// and overrides QueryInterface, AddRef, Release and Unadvise (the last one
// calls UnadviseSink for the connection point's cookie).
//
// Threads: the thread that made the object. Errors: HRESULTs.
#pragma once

#include <atomic>
#include <new>

#include "com/classes.h"
#include "com/ole.h"
#include "w32/resource.h"

namespace com_test {

using namespace w32;

// The type library of the module that holds the address, kept for the
// process (null when it has none).
inline ITypeLib* ModuleTypeLib(const void* anchor) {
  ITypeLib* lib = nullptr;
  if (FAILED(LoadTypeLibOfModule(ModuleOfAddress(anchor), &lib))) return nullptr;
  return lib;
}

// The class object of T: new instances through QueryInterface.
template <class T>
class TClassFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!(iid == IID_IUnknown || iid == IID_IClassFactory)) return E_NOINTERFACE;
    *out = this;
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    T* object = new (std::nothrow) T();
    if (!object) return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  HRESULT LockServer(qk::BOOL) override { return S_OK; }
};

// DllGetClassObject of a server of one class.
template <class T>
HRESULT ClassObjectOf(REFCLSID own, REFCLSID asked, REFIID iid, void** out) {
  static TClassFactory<T> factory;
  if (!out) return E_POINTER;
  if (!(asked == own)) {
    *out = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  return factory.QueryInterface(iid, out);
}

class CServerObject : public IConnectionPointContainer, public IConnectionPoint, public IPersistStorage {
 public:
  CServerObject(REFCLSID clsid, REFIID events, std::atomic<int>* initNewCount)
      : Clsid(clsid), Events(events), initNew_(initNewCount) {}

  // --- The connection point of the event interface ------------------------------
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    if (!point) return E_POINTER;
    *point = nullptr;
    if (!(iid == Events)) return CONNECT_E_NOCONNECTION;
    *point = this;
    static_cast<IConnectionPoint*>(this)->AddRef();
    return S_OK;
  }
  HRESULT GetConnectionInterface(IID* iid) override {
    *iid = Events;
    return S_OK;
  }
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** c) override {
    *c = this;
    static_cast<IConnectionPoint*>(this)->AddRef();
    return S_OK;
  }
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
    if (!sink || !cookie) return E_POINTER;
    if (Sink) return CONNECT_E_ADVISELIMIT;
    if (FAILED(sink->QueryInterface(Events, reinterpret_cast<void**>(&Sink))) || !Sink) {
      Sink = nullptr;
      return CONNECT_E_CANNOTCONNECT;
    }
    *cookie = kSinkCookie;
    return S_OK;
  }
  // The connection point's Unadvise (the object's override calls it).
  HRESULT UnadviseSink(DWORD cookie) {
    if (cookie != kSinkCookie || !Sink) return CONNECT_E_NOCONNECTION;
    Sink->Release();
    Sink = nullptr;
    return S_OK;
  }

  // --- Storage: started new only -----------------------------------------------------
  HRESULT GetClassID(CLSID* id) override {
    *id = Clsid;
    return S_OK;
  }
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT InitNew(IStorage* storage) override {
    if (initNew_) ++*initNew_;
    return storage ? S_OK : E_POINTER;
  }
  HRESULT Load(IStorage*) override { return E_NOTIMPL; }
  HRESULT Save(IStorage*, qk::BOOL) override { return E_NOTIMPL; }
  HRESULT SaveCompleted(IStorage*) override { return S_OK; }
  HRESULT HandsOffStorage() override { return S_OK; }

  // --- The client site ---------------------------------------------------------------
  HRESULT KeepSite(IOleClientSite* site) {
    if (site) site->AddRef();
    if (Site) Site->Release();
    Site = site;
    return S_OK;
  }

  static constexpr DWORD kSinkCookie = 12;
  const CLSID Clsid;
  const IID Events;
  IDispatch* Sink = nullptr;
  IOleClientSite* Site = nullptr;

 protected:
  ~CServerObject() {
    if (Sink) Sink->Release();
    if (Site) Site->Release();
  }

 private:
  std::atomic<int>* initNew_;
};

}  // namespace com_test
