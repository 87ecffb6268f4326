// The component the container's tests host: class "Quorvik.TestControl"
// {6B1D2F3C-8E4A-4F72-AC9B-3D5E7F901B24}, a visual control with a dual
// interface described by its module's type library:
//   properties Caption (text), Value (long), Count (read-only: calls of Add)
//   and UserMode (read-only: the site's ambient UserMode when it was sited);
//   Add(a, b, [optional] c) -> a + b + c; Describe(n) -> "n: <Caption>";
//   Twice([in, out] v) -> doubles v, answers its old value as text;
//   Take(dispatch), Any(n) -> VARIANT, AnyOut([out, retval] VARIANT) (members
//   the container drops or keeps without a result); Fire(times, arguments)
//   fires Changed(value, text) `times` times with 2 arguments, or with one
//   when `arguments` is 1; Cell(row, column), an indexed property whose
//   writes log their arguments in the order they came.
// The control draws its caption on a light yellow box (IViewObject::Draw
// into a views device context) and keeps a log of what its site asked of
// it, which the tests read through TestControlLog.
#include <atomic>
#include <new>
#include <string>

#include "server_kit.h"
#include "views/vgdi.h"
#include "views/vgr.h"
#include "w32/codepage.h"
#include "w32/module.h"
#include "w32/resource.h"

namespace {

using namespace w32;

// The binary form of the identifier the tests write as text under CLSID in the registry.
// DllGetClassObject compares against it and GetClassInfo looks the coclass up by it in kTypeLib,
// so the three must stay equal.
constexpr CLSID kClsid = {0x6B1D2F3C, 0x8E4A, 0x4F72, {0xAC, 0x9B, 0x3D, 0x5E, 0x7F, 0x90, 0x1B, 0x24}};
constexpr IID kEvents = {0x6B1D2F3E, 0x8E4A, 0x4F72, {0xAC, 0x9B, 0x3D, 0x5E, 0x7F, 0x90, 0x1B, 0x24}};
constexpr IID kInterface = {0x6B1D2F3D, 0x8E4A, 0x4F72, {0xAC, 0x9B, 0x3D, 0x5E, 0x7F, 0x90, 0x1B, 0x24}};

// The number after each member is its dispatch id: GetIDsOfNames resolves names from this text,
// and Invoke switches on the same numbers, so a new member needs both. ITestControl has to stay
// first, since GetTypeInfo answers with entry 0.
constexpr char kTypeLib[] =
    R"(library TestControlLib {6B1D2F3B-8E4A-4F72-AC9B-3D5E7F901B24} 1.0 0 "Test control library"
interface ITestControl {6B1D2F3D-8E4A-4F72-AC9B-3D5E7F901B24} dual|oleautomation "Test control"
  base IDispatch
  propget 1 Caption(out|retval bstr* value) hresult "Text"
  propput 1 Caption(bstr value) hresult "Text"
  propget 2 Value(out|retval i4* value) hresult "Value"
  propput 2 Value(i4 value) hresult
  propget 3 Count(out|retval i4* value) hresult "Calls of Add"
  propget 11 UserMode(out|retval i4* value) hresult
  method 4 Add(i4 a, i4 b, opt i4 c, out|retval i4* sum) hresult "Sum"
  method 5 Describe(i4 n, out|retval bstr* text) hresult "Text of n"
  method 6 Twice(in|out i4* value, out|retval bstr* text) hresult
  method 7 Take(dispatch other) hresult
  method 8 Any(i4 n) variant
  method 9 AnyOut(out|retval variant* v) hresult
  method 10 Fire(i4 times, i4 arguments) hresult
  propget 12 Cell(i4 row, i4 column, out|retval i4* value) hresult
  propput 12 Cell(i4 row, i4 column, i4 value) hresult
dispinterface ITestControlEvents {6B1D2F3E-8E4A-4F72-AC9B-3D5E7F901B24} none "Events"
  method 1 Changed(i4 value, bstr text) void
coclass TestControl {6B1D2F3C-8E4A-4F72-AC9B-3D5E7F901B24} "Test control"
  implements ITestControl default
  implements ITestControlEvents default|source
)";

const ResourceEntry kResources[] = {{0, 1, nullptr, kTypeLib, sizeof kTypeLib - 1, u"TYPELIB"}};
const ResourceTable kTable(kResources);

std::atomic<int> gLive{0};
// One log for all controls of the module, emptied by TestControlLog.
std::string gLog;

void Log(const std::string& s) { gLog += s + "\n"; }

ITypeLib* Library() {
  static ITypeLib* lib = com_test::ModuleTypeLib(kTypeLib);
  return lib;
}

// A long argument: VT_I4 or VT_I2, by value or by reference.
bool Long(const VARIANT& v, LONG& out) {
  // The members of a VARIANT's union share one address, so &v.llVal serves a VT_I4 and a VT_I2
  // alike. A null address can only come from a by-reference argument without a target.
  const void* at = (v.vt & VT_BYREF) ? v.byref : &v.llVal;
  if (!at) return false;
  switch (v.vt & VT_TYPEMASK) {
    case VT_I4: out = *static_cast<const LONG*>(at); return true;
    case VT_I2: out = *static_cast<const std::int16_t*>(at); return true;
    default: return false;
  }
}

// The caller owns the returned BSTR and must free it, or hand it to a VARIANT whose VariantClear
// does.
BSTR NewText(const std::u16string& s) { return SysAllocStringLen(s.data(), UINT(s.size())); }

std::u16string Number(LONG n) { return Utf8ToUtf16(std::to_string(n)); }

// A container reaches the members by name through GetIDsOfNames and Invoke, and drives placement
// through the OLE interfaces, whose calls mostly just leave a log line. State flows back three
// ways: Invoke's results, events fired at the Sink, and view changes told to advise_. The site
// must be set before UserMode can be read, and the sink connected before Fire has any effect.
class Control final : public IDispatch,
                      public IOleObject,
                      public IOleInPlaceObject,
                      public IViewObject,
                      public IProvideClassInfo,
                      public com_test::CServerObject {
 public:
  Control() : CServerObject(kClsid, kEvents, nullptr) { ++gLive; }

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // With several interface bases each cast gives a different address. IUnknown is answered
    // through the IDispatch base every time, because COM compares objects by that one pointer.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kInterface) *out = static_cast<IDispatch*>(this);
    else if (iid == IID_IOleObject) *out = static_cast<IOleObject*>(this);
    else if (iid == IID_IOleInPlaceObject || iid == IID_IOleWindow) *out = static_cast<IOleInPlaceObject*>(this);
    else if (iid == IID_IViewObject) *out = static_cast<IViewObject*>(this);
    else if (iid == IID_IProvideClassInfo) *out = static_cast<IProvideClassInfo*>(this);
    else if (iid == IID_IConnectionPointContainer) *out = static_cast<IConnectionPointContainer*>(this);
    else if (iid == IID_IPersistStorage) *out = static_cast<IPersistStorage*>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The count is kept in a local, as refs_ no longer exists after the delete.
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  // --- IDispatch ------------------------------------------------------------------
  HRESULT GetTypeInfoCount(UINT* n) override {
    *n = 1;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    return Library() ? Library()->GetTypeInfo(0, info) : E_FAIL;
  }
  HRESULT GetIDsOfNames(REFIID, OLECHAR** names, UINT count, LCID, DISPID* ids) override {
    ITypeInfo* info = nullptr;
    if (FAILED(GetTypeInfo(0, 0, &info))) return E_FAIL;
    HRESULT hr = DispGetIDsOfNames(info, names, count, ids);
    info->Release();
    return hr;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result, EXCEPINFO*,
                 UINT* argErr) override {
    if (!p) return E_INVALIDARG;
    // The flags may come combined, as method together with property get; the properties test get
    // first, so such a call reads.
    const bool get = flags & DISPATCH_PROPERTYGET, put = flags & DISPATCH_PROPERTYPUT;
    const bool call = flags & DISPATCH_METHOD;
    // Automation passes arguments last first: for Add(1, 2, 3) rgvarg holds 3, 2, 1 and arg(0) is
    // rgvarg[2], the 1. The index is unchecked, so cArgs has to be tested before arg is used.
    auto arg = [&](UINT i) -> VARIANT& { return p->rgvarg[p->cArgs - 1 - i]; };  // in declaration order
    // A caller may pass no result; the member then still does its work and the answer is dropped.
    // The VARIANT must be initialised, since its old content is cleared first.
    auto answerLong = [&](LONG v) {
      if (result) {
        VariantClear(result);
        result->vt = VT_I4;
        result->lVal = v;
      }
    };
    auto answerText = [&](const std::u16string& s) {
      if (result) {
        VariantClear(result);
        result->vt = VT_BSTR;
        result->bstrVal = NewText(s);
      }
    };
    LONG a = 0, b = 0, c = 0;
    switch (id) {
      case 1:
        if (get) {
          answerText(caption_);
          return S_OK;
        }
        // A text by value or by reference, as an interface's coercion takes both.
        if (put && p->cArgs == 1 && (arg(0).vt & VT_TYPEMASK) == VT_BSTR) {
          // A by-reference text without a target and a null BSTR both end as an empty caption, for
          // SysStringLen of null is 0.
          BSTR text = (arg(0).vt & VT_BYREF) ? (arg(0).pbstrVal ? *arg(0).pbstrVal : nullptr) : arg(0).bstrVal;
          caption_.assign(text ? text : u"", SysStringLen(text));
          Log("Caption=" + Utf16ToUtf8(caption_));
          ViewChanged();
          return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
      case 2:
        if (get) {
          answerLong(value_);
          return S_OK;
        }
        if (put && p->cArgs == 1) {
          if (!Long(arg(0), a)) return DISP_E_TYPEMISMATCH;
          value_ = a;
          return S_OK;
        }
        return DISP_E_BADPARAMCOUNT;
      case 3:
        if (!get) return DISP_E_MEMBERNOTFOUND;
        answerLong(count_);
        return S_OK;
      case 11:
        if (!get) return DISP_E_MEMBERNOTFOUND;
        answerLong(userMode_);
        return S_OK;
      case 4:
        if (!call) return DISP_E_MEMBERNOTFOUND;
        // An omitted c still has to come as a placeholder; two bare arguments are refused.
        if (p->cArgs != 3) return DISP_E_BADPARAMCOUNT;
        if (!Long(arg(0), a) || !Long(arg(1), b)) return DISP_E_TYPEMISMATCH;
        // VT_ERROR with this code is Automation's mark for an optional argument left out: Add(2,
        // 3) answers 2 + 3 + 0 = 5.
        if (arg(2).vt == VT_ERROR && arg(2).scode == DISP_E_PARAMNOTFOUND) c = 0;
        else if (!Long(arg(2), c)) return DISP_E_TYPEMISMATCH;
        // Counted only once the arguments have been accepted, so a refused call leaves Count as it
        // was.
        ++count_;
        answerLong(a + b + c);
        return S_OK;
      case 5:
        if (!call || p->cArgs != 1 || !Long(arg(0), a)) return DISP_E_TYPEMISMATCH;
        answerText(Number(a) + u": " + caption_);
        return S_OK;
      case 6:
        // The type must match exactly, without the leniency of Long, because the result is written
        // back through the pointer as a LONG.
        if (!call || p->cArgs != 1 || arg(0).vt != (VT_I4 | VT_BYREF) || !arg(0).plVal) return DISP_E_TYPEMISMATCH;
        // The text is made before the doubling: a 21 is answered as "21" and the caller's variable
        // becomes 42.
        answerText(Number(*arg(0).plVal));
        *arg(0).plVal *= 2;
        return S_OK;
      case 12:
        // An indexed property; a write logs its arguments as they came.
        if (get) {
          // The arguments are read in arrival order, not through arg: row 2, column 3 sent last
          // first arrives as 3, 2 and answers 302.
          if (p->cArgs != 2 || !Long(p->rgvarg[0], a) || !Long(p->rgvarg[1], b)) return DISP_E_BADPARAMCOUNT;
          answerLong(a * 100 + b);
          return S_OK;
        }
        if (put) {
          std::string line = "Cell";
          // Any number of arguments is accepted, and one that is not a long shows as "?". Cell(2,
          // 3) = 7 sent last first logs "Cell 7 3 2".
          for (UINT i = 0; i < p->cArgs; ++i) line += Long(p->rgvarg[i], a) ? " " + std::to_string(a) : " ?";
          Log(line);
          return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
      case 10:
        if (!call || p->cArgs != 2 || !Long(arg(0), a) || !Long(arg(1), b)) return DISP_E_TYPEMISMATCH;
        // A count of zero or less fires nothing. A refused event does not end the loop; its code
        // goes to the log, where the tests look for it.
        for (LONG i = 1; i <= a; ++i) {
          HRESULT hr = Fire(i, b);
          Log("Changed -> 0x" + Hex(hr));
        }
        return S_OK;
      default:
        // Take, Any and AnyOut end here too: the type library describes them, but no case carries
        // them out.
        if (argErr) *argErr = 0;
        return DISP_E_MEMBERNOTFOUND;
    }
  }

  // --- IOleObject -------------------------------------------------------------------
  HRESULT SetClientSite(IOleClientSite* site) override {
    KeepSite(site);
    // ReadAmbientUserMode uses Site unchecked, so a null site, as Close passes, must not reach it.
    // UserMode then keeps its last value.
    if (Site) ReadAmbientUserMode();
    return S_OK;
  }
  HRESULT GetClientSite(IOleClientSite** site) override {
    *site = Site;
    if (Site) Site->AddRef();
    return S_OK;
  }
  HRESULT Close(DWORD) override {
    Log("Close");
    return SetClientSite(nullptr);
  }
  HRESULT DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND, const RECT* pos) override {
    Log("DoVerb " + std::to_string(verb) +
        (pos ? " " + std::to_string(pos->left) + "," + std::to_string(pos->top) + "," + std::to_string(pos->right) +
                   "," + std::to_string(pos->bottom)
             : std::string()));
    return S_OK;
  }
  HRESULT GetUserClassID(CLSID* id) override {
    *id = kClsid;
    return S_OK;
  }
  HRESULT SetExtent(DWORD aspect, SIZEL* size) override {
    if (aspect != DVASPECT_CONTENT || !size) return E_INVALIDARG;
    // OLE gives extents in hundredths of a millimetre: at 96 dots per inch 150 pixels are 150 *
    // 2540 / 96 = 3968 and 60 are 1587, fractions dropped.
    Log("SetExtent " + std::to_string(size->cx) + "x" + std::to_string(size->cy));
    return S_OK;
  }
  HRESULT GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  HRESULT Advise(IAdviseSink* sink, DWORD* cookie) override {
    if (!sink || !cookie) return E_INVALIDARG;
    // There is room for one view sink: a second Advise replaces the first under the same cookie.
    if (advise_) advise_->Release();
    advise_ = sink;
    advise_->AddRef();
    *cookie = 11;
    return S_OK;
  }
  // Two kinds of connection end here, told apart by cookie: 11 is the view sink from Advise,
  // kSinkCookie the event sink held by the base. The two values must differ.
  HRESULT Unadvise(DWORD cookie) override {
    if (cookie == 11 && advise_) {
      advise_->Release();
      advise_ = nullptr;
      return S_OK;
    }
    if (cookie == kSinkCookie) return UnadviseSink(cookie);
    return OLE_E_NOCONNECTION;
  }
  HRESULT GetMiscStatus(DWORD, DWORD* status) override {
    *status = 0;
    return S_OK;
  }

  // --- IOleInPlaceObject --------------------------------------------------------------
  HRESULT GetWindow(HWND* w) override {
    *w = nullptr;
    // The control has no window of its own; it draws only through Draw.
    return E_FAIL;
  }
  HRESULT ContextSensitiveHelp(qk::BOOL) override { return E_NOTIMPL; }
  HRESULT InPlaceDeactivate() override { return S_OK; }
  HRESULT UIDeactivate() override {
    Log("UIDeactivate");
    return S_OK;
  }
  HRESULT SetObjectRects(const RECT* pos, const RECT*) override {
    Log("SetObjectRects " + std::to_string(pos->left) + "," + std::to_string(pos->top) + "," +
        std::to_string(pos->right) + "," + std::to_string(pos->bottom));
    // A control that answers by moving itself: the site ignores it while
    // it sets the rectangle.
    IOleInPlaceSite* ip = nullptr;
    if (Site && SUCCEEDED(Site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&ip)))) {
      // 0,0,150,60 is reported back as 1,1,151,61, so a site that obeyed would show a shifted
      // control.
      RECT moved = {pos->left + 1, pos->top + 1, pos->right + 1, pos->bottom + 1};
      ip->OnPosRectChange(&moved);
      ip->Release();
    }
    return S_OK;
  }
  HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }

  // --- IViewObject ------------------------------------------------------------------------
  HRESULT Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, const RECTL* bounds, const RECTL*,
               qk::BOOL (*)(qk::UINT_PTR), qk::UINT_PTR) override {
    if (aspect != DVASPECT_CONTENT || !dc || !bounds) return E_INVALIDARG;
    vgr::TImage* image = GetSelectedBitmapImage(dc);
    // InitDeviceGC and DoneDeviceGC form a pair around the drawing, both skipped when the context
    // has no image.
    if (image) vgr::InitDeviceGC(image);
    const std::int32_t x = bounds->left, y = bounds->top;
    const std::int32_t w = bounds->right - bounds->left, h = bounds->bottom - bounds->top;
    // Red is the lowest byte: 0x80FFFF is red FF, green FF, blue 80, the pixel the test expects,
    // and the ink 0x800000 is a dark blue.
    vgr::SetGCPaperColor(0x80FFFF);  // light yellow
    vgr::SetGCInkColor(0x800000);
    vgr::Box(x, y, w, h);
    vgr::SetGCTextColor(0x000000);
    // Converted before its size is taken, as the count passed on is of code page 1250 bytes, not
    // of UTF-16 units.
    std::string text = Utf16ToCp1250(caption_);
    vgr::OutParagraph(x + 4, y + 4, w - 8, h - 8, std::uint32_t(text.size()), text.c_str());
    if (image) vgr::DoneDeviceGC();
    ++draws_;
    return S_OK;
  }

  // --- Class information and events ------------------------------------------------
  HRESULT GetClassInfo(ITypeInfo** info) override {
    return Library() ? Library()->GetTypeInfoOfGuid(kClsid, info) : E_FAIL;
  }
 private:
  // Private, so that a control ends through Release and not by a delete from outside.
  ~Control() {
    if (advise_) advise_->Release();
    --gLive;
  }
  static std::string Hex(HRESULT hr) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    // Highest digit first; the unsigned cast keeps a failure code's sign bit from being extended
    // by the shift.
    for (int i = 7; i >= 0; --i) s += kDigits[(std::uint32_t(hr) >> (4 * i)) & 0xF];
    return s;
  }
  HRESULT Fire(LONG i, LONG arguments) {
    // Without a sink the event counts as S_FALSE, which Fire's caller logs as 0x00000001.
    if (!Sink) return S_FALSE;
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    // The last argument first.
    args[0].vt = VT_BSTR;
    args[0].bstrVal = NewText(u"event " + Number(i));
    args[1].vt = VT_I4;
    args[1].lVal = i * 10;
    // For one argument the array starts at args[1], so the value goes alone and the text is left
    // out. The first event otherwise carries 10 and "event 1".
    DISPPARAMS p{arguments == 1 ? &args[1] : args, nullptr, arguments == 1 ? 1u : 2u, 0};
    VARIANT result;
    VariantInit(&result);
    UINT argErr = 0;
    HRESULT hr = Sink->Invoke(1, IID_NULL, 0x400, DISPATCH_METHOD, &p, &result, nullptr, &argErr);
    VariantClear(&result);
    // Only the text owns memory, and it is freed whether or not the sink accepted the event.
    VariantClear(&args[0]);
    return hr;
  }
  void ViewChanged() {
    if (advise_) advise_->OnViewChange(DVASPECT_CONTENT, -1);
  }
  void ReadAmbientUserMode() {
    IDispatch* ambient = nullptr;
    if (FAILED(Site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambient))) || !ambient) return;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT v;
    VariantInit(&v);
    // Only a VT_I4 answer is taken; a failure or another type leaves userMode_ unchanged.
    if (SUCCEEDED(ambient->Invoke(-709, IID_NULL, 0x400, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr)) &&
        v.vt == VT_I4)
      userMode_ = v.lVal;
    VariantClear(&v);
    ambient->Release();
  }

  // Starts at 1, the reference that belongs to whoever created the control.
  std::atomic<ULONG> refs_{1};
  std::u16string caption_;
  LONG value_ = 0;
  LONG count_ = 0;
  // -1 tells a site that never answered from one that answered 0.
  LONG userMode_ = -1;
  int draws_ = 0;
  IAdviseSink* advise_ = nullptr;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid,
                                                                            void** out) {
  return com_test::ClassObjectOf<Control>(kClsid, clsid, iid, out);
}
extern "C" __attribute__((visibility("default"))) int TestControlLive() { return gLive.load(); }
// The log since the last call (what the control's site asked of it).
extern "C" __attribute__((visibility("default"))) const char* TestControlLog() {
  // The returned pointer stays valid until the next call, which refills this buffer. The swap
  // leaves the previously taken text in gLog, hence the clear after it.
  static std::string taken;
  taken.swap(gLog);
  gLog.clear();
  return taken.c_str();
}
