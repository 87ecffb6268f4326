// Memory storage and the creation of OLE objects (com/ole.h).
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "com/classes.h"
#include "com/ole.h"

namespace w32 {

namespace {

// Keeps a compound file's bytes in memory and hands them to new OLE objects. MemoryLockBytes holds
// the bytes in a vector, MemoryStorage holds a counted reference to an ILockBytes, and both take
// their lifetime from Counted. Callers create the bytes first, then the storage over them, then
// pass the storage to OleCreate. The storage has its own reference, so the caller may release the
// bytes before it.
constexpr std::uint64_t kMaxLockBytes = std::uint64_t(1) << 30;  // a memory block past 1 GiB is refused

// The count starts at 1 for whoever creates the object. The destructor is protected, so objects
// live on the heap and end through Release.
template <class I>
class Counted : public I {
 public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The local copy is needed because refs_ is gone once the object has deleted itself.
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

 protected:
  virtual ~Counted() = default;
  bool Answer(REFIID iid, const IID& own, void** object) {
    if (!object) return false;
    if (iid == IID_IUnknown || iid == own) {
      *object = static_cast<I*>(this);
      AddRef();
      return true;
    }
    *object = nullptr;
    return false;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

class MemoryLockBytes final : public Counted<ILockBytes> {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    return Answer(iid, IID_ILockBytes, object) ? S_OK : E_NOINTERFACE;
  }
  HRESULT ReadAt(std::uint64_t offset, void* data, ULONG size, ULONG* read) override {
    if (!data && size) return STG_E_INVALIDPOINTER;
    ULONG n = 0;
    // A read past the end is shortened, not failed: with 10 bytes, offset 8 and size 5 give 2
    // bytes, and offset 10 gives 0, both with S_OK.
    if (offset < bytes_.size()) n = ULONG(std::min<std::uint64_t>(size, bytes_.size() - offset));
    if (n) std::memcpy(data, bytes_.data() + offset, n);
    if (read) *read = n;
    return S_OK;
  }
  HRESULT WriteAt(std::uint64_t offset, const void* data, ULONG size, ULONG* written) override {
    if (!data && size) return STG_E_INVALIDPOINTER;
    if (offset + size > kMaxLockBytes) return E_OUTOFMEMORY;
    // A write beyond the end fills the gap with zeros: 4 bytes held, offset 10 and size 2 leave 12
    // bytes, of which 4 to 9 are zero.
    if (offset + size > bytes_.size()) bytes_.resize(offset + size);
    if (size) std::memcpy(bytes_.data() + offset, data, size);
    if (written) *written = size;
    return S_OK;
  }
  HRESULT Flush() override { return S_OK; }
  HRESULT SetSize(std::uint64_t size) override {
    if (size > kMaxLockBytes) return E_OUTOFMEMORY;
    bytes_.resize(size);
    return S_OK;
  }

 private:
  std::vector<BYTE> bytes_;
};

class MemoryStorage final : public Counted<IStorage> {
 public:
  explicit MemoryStorage(ILockBytes* bytes) : bytes_(bytes) { bytes_->AddRef(); }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    return Answer(iid, IID_IStorage, object) ? S_OK : E_NOINTERFACE;
  }
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }

 private:
  ~MemoryStorage() override { bytes_->Release(); }
  ILockBytes* bytes_;
};

}  // namespace

HRESULT CreateILockBytesOnHGlobal(void* global, qk::BOOL, ILockBytes** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (global) return E_INVALIDARG;  // only new memory
  *out = new (std::nothrow) MemoryLockBytes();
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT StgCreateDocfileOnILockBytes(ILockBytes* bytes, DWORD mode, DWORD, IStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  if (!bytes) return STG_E_INVALIDPOINTER;
  // The mode must match this exact combination; extra or fewer flags are refused.
  if (mode != (STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE)) return STG_E_INVALIDFUNCTION;
  *out = new (std::nothrow) MemoryStorage(bytes);
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT OleCreate(REFCLSID clsid, REFIID iid, DWORD, FORMATETC*, IOleClientSite* site, IStorage* storage,
                  void** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  if (OleInitializeCount() == 0) return CO_E_NOTINITIALIZED;
  IOleObject* ole = nullptr;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, reinterpret_cast<void**>(&ole));
  if (FAILED(hr)) return hr;
  if (site) ole->SetClientSite(site);
  if (storage) {
    IPersistStorage* persist = nullptr;
    // An object without IPersistStorage is no error; it is simply created without the storage.
    if (SUCCEEDED(ole->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist))) && persist) {
      hr = persist->InitNew(storage);
      persist->Release();
      if (FAILED(hr)) {
        ole->Close(OLECLOSE_NOSAVE);
        ole->Release();
        return hr;
      }
    }
  }
  // This takes the caller's reference. The one from CoCreateInstance is dropped below in either
  // case, so after a failure nothing here keeps the object alive.
  hr = ole->QueryInterface(iid, object);
  if (FAILED(hr)) {
    *object = nullptr;
    ole->Close(OLECLOSE_NOSAVE);
    ole->SetClientSite(nullptr);
  }
  ole->Release();
  return hr;
}

HRESULT OleSetContainedObject(IUnknown* object, qk::BOOL) { return object ? S_OK : E_INVALIDARG; }

}  // namespace w32
