// The control site of the ActiveX container: creation from the registry,
// the OLE site and container interfaces, ambient properties, properties
// through IDispatch and the event sink (vi_comhost/site.h).
#include "vi_comhost/site.h"

#include <cfenv>
#include <cstring>
#include <new>
#include <vector>

#include "qk/cp1250.h"
#include "qk_com/com.h"
#include "rtbase/str.h"
#include "views/vgdi.h"
#include "w32/codepage.h"
#include "w32/registry.h"

namespace vi_comhost {

using namespace w32;
using namespace qk::literals;

namespace {

constexpr DWORD kClsidHigh = 63;  // the registry's CLSID texts are read into 64 bytes
constexpr LCID kUserLocale = LOCALE_USER_DEFAULT;
constexpr int kHimetricPerInch = 2540;
constexpr int kHeadlessLogPixels = 96;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

void Message(DWORD high, char* buf, const char* text) {
  // The error buffer is optional; a null one just loses the text, and the caller still reports the
  // failure by its return value.
  if (buf) rtbase::StrAssign(high, buf, DWORD(std::strlen(text)), text);
}

// The floating-point exception flags a control may leave set.
void ClearFloatFlags() { std::feclearexcept(FE_ALL_EXCEPT); }

// Opens HKEY_CLASSES_ROOT\parent\sub (CP1250 names).
bool OpenKey(HKEY parent, const char* sub, HKEY& out) {
  out = nullptr;
  return RegOpenKeyExA(parent, sub, 0, KEY_READ, &out) == ERROR_SUCCESS;
}

// The key's default value when it is a REG_SZ, into 64 bytes.
bool DefaultText(HKEY key, char (&buf)[kClsidHigh + 1]) {
  // A braced CLSID has 38 characters and a terminator, 39 bytes in all, so it fits. A longer value
  // makes the query fail. The last byte is forced to zero in case the stored text has no
  // terminator.
  std::memset(buf, 0, sizeof buf);
  DWORD size = sizeof buf, type = 0;
  if (RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS)
    return false;
  buf[kClsidHigh] = 0;
  return type == REG_SZ;
}

// Asks an information context of the display for its resolution. When there is no display or it
// reports 0, 96 is used, so SetRect can divide by the result.
int LogPixels(int index) {
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  int v = ic ? GetDeviceCaps(ic, index) : 0;
  if (ic) DeleteDC(ic);
  return v > 0 ? v : kHeadlessLogPixels;
}

}  // namespace

// A subkey that exists but cannot be opened for reading counts as absent. The class list of the
// inspector pane uses this test too.
bool HasSubkey(HKEY key, const char* name) {
  HKEY sub;
  if (!OpenKey(key, name, sub)) return false;
  RegCloseKey(sub);
  return true;
}

// --- The control site's interface objects ---------------------------------------------

struct CControlSite::TClientSite final : IOleClientSite {
  explicit TClientSite(CControlSite* s) : Site(s) {}
  // The site's interface objects pass QueryInterface, AddRef and Release on to CControlSite. To a
  // control they are therefore one COM object with one identity and one count, and none of them
  // ends by itself.
  HRESULT QueryInterface(REFIID iid, void** out) override { return Site->QueryInterface(iid, out); }
  ULONG AddRef() override { return Site->AddRef(); }
  ULONG Release() override { return Site->Release(); }
  HRESULT SaveObject() override { return E_FAIL; }
  HRESULT GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetContainer(IOleContainer** container) override {
    if (container) *container = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT ShowObject() override {
    // Draws at once into the container's window instead of waiting for a repaint. Without a window
    // the device context is null, and the result then depends on what the control's Draw makes of
    // it.
    CSiteOwner* owner = Site->Container ? Site->Container->Owner : nullptr;
    HWND window = owner ? owner->ContainerWindow() : nullptr;
    HDC dc = window ? GetDC(window) : nullptr;
    bool drawn = Site->Draw(dc);
    if (dc) ReleaseDC(window, dc);
    return drawn ? S_OK : E_FAIL;
  }
  HRESULT OnShowWindow(qk::BOOL) override { return S_OK; }
  HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }
  CControlSite* Site;
};

struct CControlSite::TAdviseSink final : IAdviseSink {
  explicit TAdviseSink(CControlSite* s) : Site(s) {}
  HRESULT QueryInterface(REFIID iid, void** out) override { return Site->QueryInterface(iid, out); }
  ULONG AddRef() override { return Site->AddRef(); }
  ULONG Release() override { return Site->Release(); }
  void OnDataChange(FORMATETC*, STGMEDIUM*) override {}
  void OnViewChange(DWORD aspect, LONG) override {
    // Only the content aspect is shown, so changes of other aspects are ignored. The area is just
    // marked for repainting; the drawing happens later through the owner.
    if (aspect != DVASPECT_CONTENT || !Site->Container || !Site->Container->Owner) return;
    Site->Container->Owner->InvalidateArea(Site->X, Site->Y, Site->Width, Site->Height);
  }
  void OnRename(IMoniker*) override {}
  void OnSave() override {}
  void OnClose() override {}
  CControlSite* Site;
};

struct CControlSite::TInPlaceSite final : IOleInPlaceSite {
  explicit TInPlaceSite(CControlSite* s) : Site(s) {}
  HRESULT QueryInterface(REFIID iid, void** out) override { return Site->QueryInterface(iid, out); }
  ULONG AddRef() override { return Site->AddRef(); }
  ULONG Release() override { return Site->Release(); }
  HRESULT GetWindow(HWND* window) override {
    if (!window) return E_POINTER;
    CSiteOwner* owner = Site->Container ? Site->Container->Owner : nullptr;
    *window = owner ? owner->ContainerWindow() : nullptr;
    return *window ? S_OK : E_FAIL;
  }
  HRESULT ContextSensitiveHelp(qk::BOOL) override { return E_UNEXPECTED; }
  HRESULT CanInPlaceActivate() override { return S_OK; }
  HRESULT OnInPlaceActivate() override { return S_OK; }
  HRESULT OnUIActivate() override { return S_OK; }
  HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, RECT* pos, RECT* clip,
                           OLEINPLACEFRAMEINFO* info) override {
    CControlContainer* c = Site->Container;
    if (frame) {
      *frame = c ? reinterpret_cast<IOleInPlaceFrame*>(c->Frame) : nullptr;
      // An interface handed out carries a reference that the control gives back with Release.
      if (*frame) (*frame)->AddRef();
    }
    if (doc) {
      *doc = c ? reinterpret_cast<IOleInPlaceUIWindow*>(c->UIWindow) : nullptr;
      if (*doc) (*doc)->AddRef();
    }
    // The clipping rectangle is the control's own rectangle, so no further clipping is asked for.
    const RECT r = {Site->X, Site->Y, Site->X + Site->Width, Site->Y + Site->Height};
    if (pos) *pos = r;
    if (clip) *clip = r;
    if (info) {
      info->cb = 20;
      info->fMDIApp = 0;
      info->hwndFrame = nullptr;
      info->haccel = nullptr;
      info->cAccelEntries = 0;
    }
    return S_OK;
  }
  HRESULT Scroll(SIZEL) override { return S_FALSE; }
  HRESULT OnUIDeactivate(qk::BOOL) override { return S_OK; }
  HRESULT OnInPlaceDeactivate() override { return S_OK; }
  HRESULT DiscardUndoState() override { return S_OK; }
  HRESULT DeactivateAndUndo() override {
    if (Site->InPlaceObject) Site->InPlaceObject->UIDeactivate();
    return S_OK;
  }
  HRESULT OnPosRectChange(const RECT* pos) override {
    // SetRect calls into the control, which may answer with this very notification. UpdatingRect
    // stops the two from calling each other without end.
    if (Site->UpdatingRect || !pos) return S_OK;
    // Edges become a position and a size: left 10 and right 110 give x 10 and width 100.
    Site->SetRect(pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top);
    return S_OK;
  }
  CControlSite* Site;
};

struct CControlSite::TControlSite final : IOleControlSite {
  explicit TControlSite(CControlSite* s) : Site(s) {}
  HRESULT QueryInterface(REFIID iid, void** out) override { return Site->QueryInterface(iid, out); }
  ULONG AddRef() override { return Site->AddRef(); }
  ULONG Release() override { return Site->Release(); }
  HRESULT OnControlInfoChanged() override { return S_FALSE; }
  HRESULT LockInPlaceActive(qk::BOOL) override { return E_NOTIMPL; }
  HRESULT GetExtendedControl(IDispatch** control) override {
    if (control) *control = nullptr;
    return E_NOTIMPL;
  }
  HRESULT TransformCoords(POINTL*, POINTF*, DWORD) override { return S_FALSE; }
  HRESULT TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
  HRESULT OnFocus(qk::BOOL) override { return S_FALSE; }
  HRESULT ShowPropertyFrame() override { return E_NOTIMPL; }
  CControlSite* Site;
};

struct CControlSite::TAmbient final : IAXSiteDispatch {
  explicit TAmbient(CControlSite* s) : Site(s) {}
  HRESULT QueryInterface(REFIID iid, void** out) override { return Site->QueryInterface(iid, out); }
  ULONG AddRef() override { return Site->AddRef(); }
  ULONG Release() override { return Site->Release(); }
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = Site->TypeInfo ? 1 : 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = nullptr;
    // The ambient type information is loaded in the site's constructor. If that failed, the type
    // information methods, GetIDsOfNames and Invoke all answer E_NOTIMPL.
    if (!Site->TypeLib || !Site->TypeInfo) return E_NOTIMPL;
    if (index != 0) return DISP_E_BADINDEX;
    *info = Site->TypeInfo;
    Site->TypeInfo->AddRef();
    return S_OK;
  }
  HRESULT GetIDsOfNames(REFIID, OLECHAR** names, UINT count, LCID, DISPID* ids) override {
    if (!Site->TypeInfo) return E_NOTIMPL;
    return DispGetIDsOfNames(Site->TypeInfo, names, count, ids);
  }
  // The getters by DISPID: a member the interface's type information
  // describes reaches its get_ method; any other is not found.
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    if (!Site->TypeInfo) return E_NOTIMPL;
    FUNCDESC* found = nullptr;
    TYPEATTR* attr = nullptr;
    if (FAILED(Site->TypeInfo->GetTypeAttr(&attr)) || !attr) return E_FAIL;
    // Each descriptor that does not match is released inside the loop, while the matching one is
    // kept for the check of its kind and released right after it.
    for (UINT i = 0; i < attr->cFuncs && !found; ++i) {
      FUNCDESC* f = nullptr;
      if (FAILED(Site->TypeInfo->GetFuncDesc(i, &f)) || !f) continue;
      if (f->memid == id) found = f;
      else Site->TypeInfo->ReleaseFuncDesc(f);
    }
    Site->TypeInfo->ReleaseTypeAttr(attr);
    if (!found) return DISP_E_MEMBERNOTFOUND;
    const bool getter = found->invkind == INVOKE_PROPERTYGET;
    Site->TypeInfo->ReleaseFuncDesc(found);
    if (!getter || !(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
    // Ambient properties take no arguments, so any argument is refused; null params count as none.
    if (params && params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
    qk::ULONG u = 0;
    LONG l = 0;
    VARTYPE vt = VT_I4;
    // Color and locale are unsigned and returned as VT_UI4, while the flags stay VT_I4. The comma
    // sets vt in the same statement as the getter. A new ambient property needs a case here as
    // well as an entry in the type information.
    switch (id) {
      case -701: get_BakColor(&u), vt = VT_UI4; break;
      case -705: get_LocaleID(&u), vt = VT_UI4; break;
      case -709: get_UserMode(&l); break;
      case -710: get_UIDead(&l); break;
      case -711: get_ShowGrabHandles(&l); break;
      case -712: get_ShowHatching(&l); break;
      case -713: get_DisplayAsDefault(&l); break;
      case -715: get_AutoClip(&l); break;
      default: return DISP_E_MEMBERNOTFOUND;
    }
    // The caller may pass no result; the call then succeeds without handing anything out.
    if (result) {
      VariantInit(result);
      result->vt = vt;
      if (vt == VT_UI4) result->ulVal = u;
      else result->lVal = l;
    }
    return S_OK;
  }
  // A site without a container or owner counts as being in design mode. UserMode and UIDead are
  // both derived from this and are exact opposites: in run mode they are 1 and 0.
  bool Running() {
    CSiteOwner* owner = Site->Container ? Site->Container->Owner : nullptr;
    return owner && owner->InRunMode();
  }
  HRESULT get_BakColor(qk::ULONG* v) override { return *v = kAmbientBackColor, S_OK; }
  HRESULT get_LocaleID(qk::ULONG* v) override { return *v = kAmbientLocaleId, S_OK; }
  HRESULT get_UserMode(LONG* v) override { return *v = Running() ? 1 : 0, S_OK; }
  HRESULT get_UIDead(LONG* v) override { return *v = Running() ? 0 : 1, S_OK; }
  HRESULT get_ShowGrabHandles(LONG* v) override { return *v = 0, S_OK; }
  HRESULT get_ShowHatching(LONG* v) override { return *v = 0, S_OK; }
  HRESULT get_DisplayAsDefault(LONG* v) override { return *v = 0, S_OK; }
  HRESULT get_AutoClip(LONG* v) override { return *v = 1, S_OK; }
  CControlSite* Site;
};

// --- The container's interface objects --------------------------------------------------

// What the document window and the frame answer alike, each object with a
// count of its own that never ends the container.
template <class I>
struct TWindowObject : I {
  explicit TWindowObject(CControlContainer* c) : C(c) {}
  // The interfaces the object answers, IUnknown first.
  virtual bool Answers(REFIID iid) const = 0;
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The result is null unless the object answers the interface, and a reference is added only on
    // success.
    if (!Answers(iid)) return E_NOINTERFACE;
    *out = static_cast<I*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++Refs; }
  // The count stops at 0 instead of wrapping round. Reaching 0 has no effect on the object, which
  // the container creates and deletes itself.
  ULONG Release() override { return Refs ? --Refs : 0; }
  HRESULT GetWindow(HWND* window) override { return C->WindowOf(window); }
  HRESULT ContextSensitiveHelp(qk::BOOL) override { return E_UNEXPECTED; }
  HRESULT GetBorder(RECT* border) override { return C->BorderOf(border); }
  HRESULT RequestBorderSpace(const RECT*) override { return E_FAIL; }
  HRESULT SetBorderSpace(const RECT*) override { return E_UNEXPECTED; }
  HRESULT SetActiveObject(IOleInPlaceActiveObject* object, const OLECHAR*) override {
    C->ActiveObject = object;
    return S_OK;
  }
  ULONG Refs = 0;
  CControlContainer* C;
};

namespace {

bool IsWindowInterface(REFIID iid) {
  // IOleWindow is the base of IOleInPlaceUIWindow, so one pointer serves all three identifiers.
  // The frame adds its own interface to this set.
  return iid == IID_IUnknown || iid == IID_IOleWindow || iid == IID_IOleInPlaceUIWindow;
}

}  // namespace

struct CControlContainer::TUIWindow final : TWindowObject<IOleInPlaceUIWindow> {
  using TWindowObject::TWindowObject;
  bool Answers(REFIID iid) const override { return IsWindowInterface(iid); }
};

struct CControlContainer::TFrame final : TWindowObject<IOleInPlaceFrame> {
  using TWindowObject::TWindowObject;
  bool Answers(REFIID iid) const override { return IsWindowInterface(iid) || iid == IID_IOleInPlaceFrame; }
  HRESULT InsertMenus(HMENU, void*) override { return E_FAIL; }
  HRESULT SetMenu(HMENU, void*, HWND) override { return E_FAIL; }
  HRESULT RemoveMenus(HMENU) override { return E_FAIL; }
  HRESULT SetStatusText(const OLECHAR*) override { return E_FAIL; }
  HRESULT EnableModeless(qk::BOOL) override { return S_OK; }
  HRESULT TranslateAccelerator(MSG*, WORD) override { return S_FALSE; }
};

// --- Event sink ------------------------------------------------------------------------------

HRESULT CEventSink::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  bool match = iid == IID_IUnknown;
  ITypeInfo* info = Holder ? Holder->EventInfo : nullptr;
  // Without event type information nothing is answered, not even IUnknown, since there is no event
  // interface the sink could stand for.
  if (!info) return E_NOINTERFACE;
  if (!match) {
    TYPEATTR* attr = nullptr;
    if (SUCCEEDED(info->GetTypeAttr(&attr)) && attr) {
      // The event interface differs from control to control, so its identifier is read from the
      // type information at run time instead of being a constant.
      match = iid == attr->guid;
      info->ReleaseTypeAttr(attr);
    }
  }
  if (!match) return E_NOINTERFACE;
  *out = this;
  AddRef();
  return S_OK;
}

HRESULT CEventSink::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = Holder && Holder->EventInfo ? 1 : 0;
  return S_OK;
}

HRESULT CEventSink::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  if (!Holder || !Holder->EventInfo) return E_NOTIMPL;
  if (index != 0) return DISP_E_BADINDEX;
  *info = Holder->EventInfo;
  (*info)->AddRef();
  return S_OK;
}

HRESULT CEventSink::GetIDsOfNames(REFIID, OLECHAR** names, UINT count, LCID, DISPID* ids) {
  if (!Holder || !Holder->EventInfo) return E_NOTIMPL;
  return DispGetIDsOfNames(Holder->EventInfo, names, count, ids);
}

// Hands the event to the container's owner under its DISPID, with the control's arguments passed
// on unconverted. When there is nobody to take it, S_FALSE tells the control that nothing was done
// without signalling an error.
HRESULT CEventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                           UINT* argErr) {
  CControlContainer* c = Holder ? Holder->Container : nullptr;
  if (!c || !c->Owner) return S_FALSE;
  return c->Owner->DispatchEvent(id, params, result, argErr);
}

// --- Automation holder ------------------------------------------------------------------------

CAutomationSite::CAutomationSite(CControlContainer* container, CSiteListElem* entry)
    : Container(container), Entry(entry) {}

void CAutomationSite::ReleaseAll() {
  // Each pointer is cleared after its release, so ReleaseAll can run more than once, as it may
  // when creation fails part of the way.
  auto drop = [](auto*& p) {
    if (p) p->Release();
    p = nullptr;
  };
  drop(EventInfo);
  drop(Point);
  drop(PointContainer);
  drop(Dispatch);
  drop(Object);
}

// Makes a control without a visible part; the position and size are ignored. IDispatch is
// required, because properties and methods are reached only through it.
bool CAutomationSite::Create(const CLSID& clsid, int, int, int, int) {
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&Object))) ||
      !Object) {
    Object = nullptr;
    return false;
  }
  if (FAILED(Object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&Dispatch))) || !Dispatch) {
    Dispatch = nullptr;
    // Object stays held on this failure. The caller has to run ReleaseAll, as CreateByCLSID does.
    return false;
  }
  // Events are optional, so creation succeeds even when no event source is found.
  FindEventSource(Object);
  return true;
}

// Finds the control's default event interface through its class information and leaves it in
// EventInfo, with the connection point container beside it. Nothing is connected yet; that is left
// to ConnectEvents. Once EventInfo is set, further calls do nothing.
void CAutomationSite::FindEventSource(IUnknown* object) {
  if (EventInfo || !object) return;
  IProvideClassInfo* pci = nullptr;
  if (FAILED(object->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&pci))) || !pci) return;
  if (FAILED(object->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&PointContainer))))
    PointContainer = nullptr;
  if (PointContainer) {
    ITypeInfo* cls = nullptr;
    if (SUCCEEDED(pci->GetClassInfo(&cls)) && cls) {
      for (UINT i = 0;; ++i) {
        int flags = 0;
        // The index has no known upper bound here: the call fails behind the last implemented
        // interface, and that ends the loop.
        if (FAILED(cls->GetImplTypeFlags(i, &flags))) break;
        // Both flags must be set. IMPLTYPEFLAG_FDEFAULT is 1 and IMPLTYPEFLAG_FSOURCE is 2, so 3
        // qualifies, while 1, the default incoming interface, and 2, a secondary event interface,
        // do not.
        if ((flags & IMPLTYPEFLAG_FDEFAULT) && (flags & IMPLTYPEFLAG_FSOURCE)) {
          HREFTYPE ref = 0;
          if (SUCCEEDED(cls->GetRefTypeOfImplType(i, &ref)) && FAILED(cls->GetRefTypeInfo(ref, &EventInfo)))
            EventInfo = nullptr;
          break;
        }
      }
      cls->Release();
    }
  }
  pci->Release();
}

void CAutomationSite::ConnectEvents() {
  // EventsAdvised keeps the sink from being connected twice, which would deliver each event twice
  // and lose the first cookie.
  if (!EventInfo || !PointContainer || EventsAdvised) return;
  TYPEATTR* attr = nullptr;
  if (FAILED(EventInfo->GetTypeAttr(&attr)) || !attr) return;
  // The connection point is kept after a disconnect, so connecting again reuses it instead of
  // searching once more.
  if (!Point && FAILED(PointContainer->FindConnectionPoint(attr->guid, &Point))) Point = nullptr;
  EventInfo->ReleaseTypeAttr(attr);
  if (Point) EventsAdvised = SUCCEEDED(Point->Advise(&Sink, &EventCookie));
}

void CAutomationSite::DisconnectEvents() {
  // The cookie has a meaning only while EventsAdvised is true, hence the check before it is used.
  if (!EventsAdvised) return;
  if (Point) Point->Unadvise(EventCookie);
  EventsAdvised = false;
}

// Reads or writes one property through IDispatch, with optional indices for array-like properties.
// On failure errBuf gets a text; several of the texts begin with " - ", so that they can follow a
// property name.
bool CAutomationSite::PropertyGetSet(DWORD errHigh, char* errBuf, bool isGet, DISPID id, VARIANT* value,
                                     DWORD indexCount, const LONG* indices) {
  if (!Dispatch) {
    Message(errHigh, errBuf, "Komponenta neposkytuje žádné vlastnsti"_cz);
    return false;
  }
  HRESULT hr;
  if (isGet) {
    std::vector<VARIANT> args(indexCount);
    for (DWORD k = 0; k < indexCount; ++k) {
      VariantInit(&args[k]);
      args[k].vt = VT_I4;
      args[k].lVal = indices[k];
    }
    DISPPARAMS p{indexCount ? args.data() : nullptr, nullptr, indexCount, 0};
    // The value is initialised without being cleared, so anything it held before must already have
    // been released by the caller. Afterwards the caller owns the result.
    VariantInit(value);
    hr = Dispatch->Invoke(id, IID_NULL, kUserLocale, DISPATCH_PROPERTYGET, &p, value, nullptr, nullptr);
    ClearFloatFlags();
    if (FAILED(hr)) {
      Message(errHigh, errBuf, " - nelze přečíst vlastnost"_cz);
      return false;
    }
    return true;
  }
  // A property put has to name its new value with DISPID_PROPERTYPUT. Named arguments come first
  // in the argument array, so the value is at index 0 and the indices follow it.
  DISPID put = DISPID_PROPERTYPUT;
  std::vector<VARIANT> args;
  DISPPARAMS p{value, &put, 1, 1};
  // Without indices the caller's value is passed directly. With two indices the array has three
  // entries: a copy of the value, then both indices as VT_I4.
  if (indexCount > 0) {
    args.resize(indexCount + 1);
    for (auto& a : args) VariantInit(&a);
    VariantCopy(&args[0], value);
    for (DWORD k = 0; k < indexCount; ++k) {
      args[k + 1].vt = VT_I4;
      args[k + 1].lVal = indices[k];
    }
    p.rgvarg = args.data();
    p.cArgs = indexCount + 1;
  }
  hr = Dispatch->Invoke(id, IID_NULL, kUserLocale, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr, nullptr);
  // Only the first entry can own memory, as the rest are plain integers. The vector is empty when
  // the caller's own value was passed, and that one must not be cleared here.
  if (!args.empty()) VariantClear(&args[0]);
  ClearFloatFlags();
  if (FAILED(hr)) {
    if (hr == DISP_E_BADVARTYPE || hr == DISP_E_TYPEMISMATCH) Message(errHigh, errBuf, " - špatný typ vlastnosti"_cz);
    else if (hr == DISP_E_OVERFLOW) Message(errHigh, errBuf, " - přetečení nebo podtečení hodnoty vlastnosti"_cz);
    else Message(errHigh, errBuf, " - nelze zapsat vlastnost"_cz);
    return false;
  }
  return true;
}

// --- Control site ------------------------------------------------------------------------------

CControlSite::CControlSite(CControlContainer* container, CSiteListElem* entry)
    : CAutomationSite(container, entry),
      ClientSite(new TClientSite(this)),
      AdviseSink(new TAdviseSink(this)),
      InPlaceSite(new TInPlaceSite(this)),
      ControlSite(new TControlSite(this)),
      Ambient(new TAmbient(this)) {
  // The ambient properties are described by the first type in this library. When either step fails
  // the pointer stays null, and the site works without ambient properties.
  if (SUCCEEDED(LoadAmbientTypeLib(&TypeLib)) && TypeLib) {
    if (FAILED(TypeLib->GetTypeInfo(0, &TypeInfo))) TypeInfo = nullptr;
  } else {
    TypeLib = nullptr;
  }
}

CControlSite::~CControlSite() {
  // Release clears both pointers when it ends the site itself, so they are not released a second
  // time here. The control's own interfaces must have been released through ReleaseAll before.
  if (TypeInfo) TypeInfo->Release();
  if (TypeLib) TypeLib->Release();
  delete ClientSite;
  delete AdviseSink;
  delete InPlaceSite;
  delete ControlSite;
  delete Ambient;
}

HRESULT CControlSite::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // One table for all the interface objects of the site. IUnknown leads to the same pointer
  // whichever object is asked, as COM's identity rule demands. Each cast fixes the interface
  // before the pointer becomes void*.
  if (iid == IID_IUnknown || iid == IID_IOleClientSite) *out = static_cast<IOleClientSite*>(ClientSite);
  else if (iid == IID_IAdviseSink) *out = static_cast<IAdviseSink*>(AdviseSink);
  else if (iid == IID_IOleInPlaceSite || iid == IID_IOleWindow) *out = static_cast<IOleInPlaceSite*>(InPlaceSite);
  else if (iid == IID_IDispatch || iid == IID_IAXSiteDispatch) *out = static_cast<IAXSiteDispatch*>(Ambient);
  else if (iid == IID_IOleControlSite) *out = static_cast<IOleControlSite*>(ControlSite);
  else return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG CControlSite::Release() {
  // While the site is being torn down, a control may still release its last references; with the
  // count at 0 such a call ends here and does not start the clean-up again.
  if (Refs == 0) return 0;
  ULONG n = --Refs;
  // Only a site its container owns ends through its count; one that is
  // being made or released by its owner is freed there.
  if (n == 0 && Container && Entry && Container->Sites.Locate(Entry)) {
    if (TypeInfo) TypeInfo->Release();
    if (TypeLib) TypeLib->Release();
    TypeInfo = nullptr;
    TypeLib = nullptr;
    ReleaseAll();
    Container->Sites.Remove();
    delete Entry;
    Entry = nullptr;
  }
  return n;
}

bool CControlSite::Create(const CLSID& clsid, int x, int y, int width, int height) {
  // The control gets a storage in memory, made only if there is none yet. The second argument of
  // CreateILockBytesOnHGlobal frees the memory block together with the last reference.
  if (!Storage) {
    if (FAILED(CreateILockBytesOnHGlobal(nullptr, 1, &LockBytes)) || !LockBytes) {
      LockBytes = nullptr;
      return false;
    }
    if (FAILED(StgCreateDocfileOnILockBytes(LockBytes, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0,
                                            &Storage)) ||
        !Storage) {
      Storage = nullptr;
      // Without a storage the byte array is of no use, so it is released at once, and both
      // pointers are null for the next attempt.
      LockBytes->Release();
      LockBytes = nullptr;
      return false;
    }
  }
  // ClientSite is passed along, so the control may call the site back before OleCreate returns.
  // OleObject is not set during such calls.
  if (FAILED(OleCreate(clsid, IID_IOleObject, OLERENDER_DRAW, nullptr, ClientSite, Storage,
                       reinterpret_cast<void**>(&OleObject))) ||
      !OleObject) {
    OleObject = nullptr;
    // Storage and LockBytes are still held here; ReleaseAll, called by CreateByCLSID after a
    // failure, lets them go.
    return false;
  }
  OleSetContainedObject(OleObject, 1);
  DWORD misc = 0;
  if (SUCCEEDED(OleObject->GetMiscStatus(DVASPECT_CONTENT, &misc)))
    ActivateWhenVisible = (misc & OLEMISC_ACTIVATEWHENVISIBLE) != 0;
  AdviseSink->AddRef();  // the site's reference on itself while its container owns it
  // The cookie is valid only if Advised is true, and ReleaseAll checks that before it disconnects.
  Advised = SUCCEEDED(OleObject->Advise(AdviseSink, &AdviseCookie));
  // These three interfaces are optional. Their pointers are null when the control lacks them, and
  // the users check that: Draw returns false, PropertyGetSet reports an error and SetRect skips
  // the in-place part.
  if (FAILED(OleObject->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&ViewObject)))) ViewObject = nullptr;
  if (FAILED(OleObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&Dispatch)))) Dispatch = nullptr;
  if (FAILED(OleObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&InPlaceObject))))
    InPlaceObject = nullptr;
  FindEventSource(OleObject);
  // Placed last, because it passes the size through OleObject and the position through
  // InPlaceObject, which must both have been fetched.
  SetRect(x, y, width, height);
  return true;
}

void CControlSite::SetRect(int x, int y, int width, int height) {
  UpdatingRect = true;
  // The fields are set before the control is called, so a GetWindowContext call coming back during
  // SetObjectRects already sees the new rectangle.
  X = x;
  Y = y;
  Width = width;
  Height = height;
  if (OleObject) {
    // OLE measures extents in hundredths of a millimetre, 2540 to the inch. Multiplying first
    // keeps the precision: 200 pixels at 96 per inch give 508000 / 96 = 5291, whereas 200 / 96
    // would first be cut to 2.
    SIZEL size{LONG(width * kHimetricPerInch / LogPixels(LOGPIXELSX)),
               LONG(height * kHimetricPerInch / LogPixels(LOGPIXELSY))};
    OleObject->SetExtent(DVASPECT_CONTENT, &size);
  }
  if (InPlaceObject) {
    const RECT r = {x, y, x + width, y + height};
    InPlaceObject->SetObjectRects(&r, &r);
  }
  UpdatingRect = false;
}

void CControlSite::Show(bool show) {
  if (!OleObject) return;
  CSiteOwner* owner = Container ? Container->Owner : nullptr;
  HWND window = owner ? owner->ContainerWindow() : nullptr;
  if (show) {
    // The rectangle is sent again before the verb, so the control appears at its current place and
    // size.
    SetRect(X, Y, Width, Height);
    const RECT r = {X, Y, X + Width, Y + Height};
    // A control marked as activate-when-visible is shown by activating its user interface and
    // tracked by UIActive; any other gets the show verb and is tracked by Shown. The flags keep a
    // repeated Show from sending the verb again.
    if (ActivateWhenVisible && !UIActive) {
      OleObject->DoVerb(OLEIVERB_UIACTIVATE, nullptr, ClientSite, 0, window, &r);
      UIActive = true;
    } else if (!ActivateWhenVisible && !Shown) {
      OleObject->DoVerb(OLEIVERB_SHOW, nullptr, ClientSite, 0, window, &r);
      Shown = true;
    }
    return;
  }
  // Hiding undoes only what the flags say was done, so a control that was not shown gets no verb.
  if (UIActive && InPlaceObject) {
    InPlaceObject->UIDeactivate();
    UIActive = false;
  }
  if (Shown) {
    const RECT r = {X, Y, X + Width, Y + Height};
    OleObject->DoVerb(OLEIVERB_HIDE, nullptr, ClientSite, 0, window, &r);
    Shown = false;
  }
}

// Follows the window's activation. It shares UIActive with Show, so a control activated by one of
// them is not activated a second time by the other.
void CControlSite::Activate(bool active) {
  if (active) {
    if (OleObject && !UIActive) {
      CSiteOwner* owner = Container ? Container->Owner : nullptr;
      const RECT r = {X, Y, X + Width, Y + Height};
      OleObject->DoVerb(OLEIVERB_UIACTIVATE, nullptr, ClientSite, 0, owner ? owner->ContainerWindow() : nullptr, &r);
      UIActive = true;
    }
  } else if (UIActive && InPlaceObject) {
    InPlaceObject->UIDeactivate();
    UIActive = false;
  }
}

bool CControlSite::Draw(HDC dc) {
  if (!ViewObject) return false;
  const RECTL bounds = {X, Y, X + Width, Y + Height};
  // Only S_OK counts as drawn, so a success code such as S_FALSE gives false too. The index -1
  // asks for the whole object, placed at the site's rectangle within the container.
  return ViewObject->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0) == S_OK;
}

// Takes the control down in order: first its user interface is deactivated and hidden, while the
// interfaces for that are still held, then the interfaces are released, then the object is closed,
// and last its storage goes. Pointers and flags are reset, so a second call has nothing left to
// do.
void CControlSite::ReleaseAll() {
  CSiteOwner* owner = Container ? Container->Owner : nullptr;
  HWND window = owner ? owner->ContainerWindow() : nullptr;
  const RECT r = {X, Y, X + Width, Y + Height};
  if (UIActive && InPlaceObject) InPlaceObject->UIDeactivate();
  UIActive = false;
  if (Shown && OleObject) OleObject->DoVerb(OLEIVERB_HIDE, nullptr, ClientSite, 0, window, &r);
  Shown = false;
  // Releases the parts that sites without a visible control have as well: the event interfaces,
  // Dispatch and Object.
  CAutomationSite::ReleaseAll();
  if (ViewObject) ViewObject->Release();
  ViewObject = nullptr;
  if (InPlaceObject) InPlaceObject->Release();
  InPlaceObject = nullptr;
  if (OleObject) {
    // The advise connection must end before the object is released, since the cookie belongs to
    // that object.
    if (Advised) OleObject->Unadvise(AdviseCookie);
    Advised = false;
    OleObject->Close(OLECLOSE_NOSAVE);
    OleObject->Release();
    OleObject = nullptr;
  }
  // The storage goes before the byte array it writes to, and both outlive the object that uses
  // them.
  if (Storage) Storage->Release();
  Storage = nullptr;
  if (LockBytes) LockBytes->Release();
  LockBytes = nullptr;
}

// --- Container ------------------------------------------------------------------------------------

CControlContainer::CControlContainer(CSiteOwner* owner)
    : Owner(owner), UIWindow(new TUIWindow(this)), Frame(new TFrame(this)) {}

CControlContainer::~CControlContainer() {
  // The sites go first, because a control being closed may still call the window and frame objects
  // deleted below.
  DoneAll();
  delete UIWindow;
  delete Frame;
}

HRESULT CControlContainer::WindowOf(HWND* window) {
  if (!window) return E_POINTER;
  *window = Owner ? Owner->ContainerWindow() : nullptr;
  return *window ? S_OK : E_FAIL;
}

HRESULT CControlContainer::BorderOf(RECT* border) {
  vlist::CListElem* e = Sites.first;
  auto* entry = static_cast<CSiteListElem*>(e);
  // The cast in the next line is valid only for a visual entry, as CreateByCLSID makes a
  // CControlSite just for those. The border is that of the first site alone, whichever control
  // asks.
  if (!entry || !entry->Visual || !border) return E_UNEXPECTED;
  auto* s = static_cast<CControlSite*>(entry->Site);
  *border = RECT{s->X, s->Y, s->X + s->Width, s->Y + s->Height};
  return S_OK;
}

// Null for an empty container. The information pane uses it to reach the control's type
// information.
CAutomationSite* CControlContainer::FirstSite() {
  auto* entry = static_cast<CSiteListElem*>(Sites.first);
  return entry ? entry->Site : nullptr;
}

// Resolves a program name through its CLSID subkey in the registry and hands the identifier on to
// CreateByCLSID. Each step that can fail has its own message, and every opened key is closed
// before the result is looked at.
bool CControlContainer::CreateByName(DWORD errHigh, char* errBuf, DWORD nameHigh, const char* name, int x, int y,
                                     int width, int height) {
  char progId[256];
  rtbase::StrAssign(sizeof progId - 1, progId, nameHigh, name);
  HKEY key, clsidKey;
  // An empty name is refused before the registry is asked, as opening an empty subkey name would
  // succeed with HKEY_CLASSES_ROOT itself.
  if (!progId[0] || !OpenKey(HKEY_CLASSES_ROOT, progId, key)) {
    Message(errHigh, errBuf, "Jméno ActiveX komponenty nenalezeno ve Windows Registry"_cz);
    return false;
  }
  bool opened = OpenKey(key, "CLSID", clsidKey);
  RegCloseKey(key);
  if (!opened) {
    Message(errHigh, errBuf, "Nelze vyčíst CLSID ActiveX komponenty z Windows Registry"_cz);
    return false;
  }
  char text[kClsidHigh + 1];
  bool read = DefaultText(clsidKey, text);
  RegCloseKey(clsidKey);
  if (!read) {
    Message(errHigh, errBuf, "Nelze vyčíst CLSID ActiveX komponenty z Windows Registry"_cz);
    return false;
  }
  CLSID clsid;
  if (!qk_com::ParseCLSID(kClsidHigh, text, &clsid)) {
    Message(errHigh, errBuf,
            "Nelze dekódovat CLSID z Windows Registry. CLSID očekáváno ve tvaru {HHHHHHHH-HHHH-HHHH-HHHH-HHHHHHHHHHHH}"_cz);
    return false;
  }
  return CreateByCLSID(errHigh, errBuf, clsid, x, y, width, height);
}

bool CControlContainer::CreateByCLSID(DWORD errHigh, char* errBuf, const CLSID& given, int x, int y, int width,
                                      int height) {
  // Follows AutoConvertTo entries from class to class until one has none. For A to B to C the loop
  // runs three times and creates C.
  CLSID clsid = given;
  std::vector<CLSID> visited;
  HKEY classKey = nullptr;
  for (;;) {
    HKEY root;
    if (!OpenKey(HKEY_CLASSES_ROOT, "CLSID", root)) {
      Message(errHigh, errBuf, "Nelze vyčíst CLSID ActiveX komponenty z Windows Registry"_cz);
      return false;
    }
    char name[kClsidHigh + 1];
    qk_com::CLSIDtoString(clsid, kClsidHigh, name);
    bool opened = OpenKey(root, name, classKey);
    RegCloseKey(root);
    if (!opened) {
      Message(errHigh, errBuf, "Nelze nalézt zadané CLSID ve Windows Registry"_cz);
      return false;
    }
    HKEY convert;
    // Leaving the loop here keeps classKey open, and the checks below read from it. The error
    // returns after this point inside the loop close it themselves.
    if (!OpenKey(classKey, "AutoConvertTo", convert)) break;
    char text[kClsidHigh + 1];
    bool isText = DefaultText(convert, text);
    RegCloseKey(convert);
    // A conversion entry without readable text is ignored, and the class itself is created.
    if (!isText) break;
    CLSID next;
    // Added before the comparison, so a class that names itself is caught in the first round. For
    // A to B to A, the second round finds A in the list.
    visited.push_back(clsid);
    if (!qk_com::ParseCLSID(kClsidHigh, text, &next)) {
      RegCloseKey(classKey);
      Message(errHigh, errBuf, "Nelze nalézt zadané CLSID ve Windows Registry"_cz);
      return false;
    }
    // A chain that comes back to a class or runs on past the limit ends
    // here instead of looping.
    bool loops = false;
    for (const CLSID& v : visited) loops = loops || v == next;
    if (loops || visited.size() > std::size_t(kMaxAutoConvert)) {
      RegCloseKey(classKey);
      Message(errHigh, errBuf, "Nelze vytvořit ActiveX komponentu"_cz);
      return false;
    }
    RegCloseKey(classKey);
    clsid = next;
  }
  // Both answers come from the last class of the chain, not from the one asked for.
  const bool inProc = HasSubkey(classKey, "InProcServer32");
  const bool visual = HasSubkey(classKey, "Control");
  RegCloseKey(classKey);
  if (!inProc) {
    Message(errHigh, errBuf, "Zadaná ActiveX komponenta neposkytuje lokální server (InProcServer32)"_cz);
    return false;
  }
  auto* entry = new CSiteListElem();
  // Visual and the type of Site must agree: all later casts to CControlSite rest on this flag.
  entry->Visual = visual;
  CAutomationSite* site = visual ? static_cast<CAutomationSite*>(new CControlSite(this, entry))
                                 : new CAutomationSite(this, entry);
  entry->Site = site;
  if (!site->Create(clsid, x, y, width, height)) {
    // The entry is not in Sites yet, so a count that drops to 0 meanwhile does not make the site
    // remove itself. Site and entry are therefore freed here by hand.
    site->ReleaseAll();
    delete site;
    delete entry;
    Message(errHigh, errBuf, "Nelze vytvořit ActiveX komponentu"_cz);
    return false;
  }
  // From now on the container owns the site, and its index for GetSetControlProperty is its place
  // in this list.
  Sites.Append(entry);
  return true;
}

void CControlContainer::ShowAll(bool show) {
  vlist::CListElem* e;
  for (bool ok = Sites.GetFirst(e); ok; ok = Sites.GetNext(e)) {
    auto* entry = static_cast<CSiteListElem*>(e);
    // Sites without a visible control are plain CAutomationSite objects, so they have to be
    // skipped before the cast.
    if (entry->Visual) static_cast<CControlSite*>(entry->Site)->Show(show);
  }
}

void CControlContainer::ActivateAll(bool active) {
  // The control's active object, if one was set through SetActiveObject, hears of the frame's and
  // the document's activation before the sites change their state.
  if (ActiveObject) {
    ActiveObject->OnFrameWindowActivate(active);
    ActiveObject->OnDocWindowActivate(active);
  }
  vlist::CListElem* e;
  for (bool ok = Sites.GetFirst(e); ok; ok = Sites.GetNext(e)) {
    auto* entry = static_cast<CSiteListElem*>(e);
    if (entry->Visual) static_cast<CControlSite*>(entry->Site)->Activate(active);
  }
}

bool CControlContainer::DrawAll(HDC dc) {
  if (!dc) return false;
  bool any = false;
  vlist::CListElem* e;
  for (bool ok = Sites.GetFirst(e); ok; ok = Sites.GetNext(e)) {
    auto* entry = static_cast<CSiteListElem*>(e);
    if (!entry->Visual) continue;
    static_cast<CControlSite*>(entry->Site)->Draw(dc);
    // The result tells whether there was a visual site to draw, not whether its drawing succeeded.
    any = true;
  }
  return any;
}

bool CControlContainer::GetSetControlProperty(DWORD errHigh, char* errBuf, DWORD index, bool isGet, DISPID id,
                                              VARIANT* value, DWORD indexCount, const LONG* indices) {
  vlist::CListElem* e;
  DWORD i = 0;
  // The index counts from 0 over all sites, visual or not, in the order they were created. An
  // index past the end gives an error text and false.
  for (bool ok = Sites.GetFirst(e); ok; ok = Sites.GetNext(e), ++i) {
    if (i == index)
      return static_cast<CSiteListElem*>(e)->Site->PropertyGetSet(errHigh, errBuf, isGet, id, value, indexCount,
                                                                   indices);
  }
  Message(errHigh, errBuf, "VI_COMHOST Internal Error : GetSetControlProperty index out of range");
  return false;
}

void CControlContainer::DoneAll() {
  // The chain's head is saved before the list is emptied, and in the loop next is read before its
  // entry is deleted.
  vlist::CListElem* e = Sites.first;
  Sites.Reset();  // a Release during the walk finds no entry to take out
  while (e) {
    vlist::CListElem* next = e->next;
    auto* entry = static_cast<CSiteListElem*>(e);
    entry->Site->ReleaseAll();
    delete entry->Site;
    delete entry;
    e = next;
  }
  ActiveObject = nullptr;
}

}  // namespace vi_comhost
