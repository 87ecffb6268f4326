// The control site of the ActiveX container: the container an active_x
// instrument owns, its sites (an OLE control site in-place active in the
// instrument's window, or an automation holder of a class without the
// "Control" key), the ambient dispatch interface the controls ask for
// their ambient properties, and the event sink on the object's default
// event source.
//
// The container looks classes up under HKEY_CLASSES_ROOT (CreateByName,
// CreateByCLSID), creates the object through the component stand-in
// (OleCreate, CoCreateInstance) and reads and writes its properties through
// IDispatch (GetSetControlProperty). What it needs of its instrument is
// CSiteOwner: the instrument's window, repainting part of its view, the run
// mode the ambient properties answer, and the dispatch of events.
//
// Ownership: the instrument owns the container; the container owns its
// site entries and sites (DoneAll releases them); a site holds one
// reference on itself while the container owns it. The ambient type
// information comes from the "TYPELIB" resource of vi_comhost.so.
// Threads: the GUI thread of the instrument, where OLE was initialised.
// Errors: the creation and property operations answer false with a Czech
// message in the caller's buffer (CP1250); everything else is tolerated.
#pragma once

#include "com/classes.h"
#include "com/ole.h"
#include "qk/types.h"
#include "utilkit/list.h"
#include "w32/registry.h"

namespace vi_comhost {

using qk::DWORD;

// What the container asks of its instrument.
class CSiteOwner {
 public:
  // The instrument's window (null while it has none).
  virtual w32::HWND ContainerWindow() = 0;
  // Repaints a rectangle of the instrument's view (its coordinates).
  virtual void InvalidateArea(int x, int y, int width, int height) = 0;
  // Whether the application runs (the ambient UserMode and UIDead).
  virtual bool InRunMode() = 0;
  // An event of the control, arguments as the control passed them.
  virtual w32::HRESULT DispatchEvent(w32::DISPID id, w32::DISPPARAMS* params, w32::VARIANT* result,
                                     w32::UINT* argErr) = 0;

 protected:
  ~CSiteOwner() = default;
};

// Identifiers of the ambient type library.
inline constexpr w32::GUID kLibId = {0xEE47F167, 0x1712, 0x4D04, {0xAA, 0x37, 0xB8, 0xBA, 0x71, 0x55, 0xC6, 0xC1}};
inline constexpr w32::IID IID_IAXSiteDispatch = {0xB9AD2310, 0x03E2, 0x4AFC,
                                                 {0xA1, 0xF2, 0xD5, 0x8C, 0xB5, 0xCF, 0x5C, 0x0F}};
inline constexpr w32::CLSID CLSID_AXSite = {0xE2A499DD, 0x2DA0, 0x48CB, {0x87, 0xD1, 0x2F, 0xDD, 0x0B, 0xBF, 0x90, 0x95}};
// The ambient type library: the "TYPELIB" resource of the module that
// holds the container (vi_comhost.so).
w32::HRESULT LoadAmbientTypeLib(w32::ITypeLib** out);

// Answers of the ambient properties.
inline constexpr qk::ULONG kAmbientBackColor = 12632256;  // light grey
inline constexpr qk::ULONG kAmbientLocaleId = 0x0800;
// "AutoConvertTo" steps followed before creation gives up.
inline constexpr int kMaxAutoConvert = 16;

// The ambient dispatch interface: eight property getters.
class IAXSiteDispatch : public w32::IDispatch {
 public:
  virtual w32::HRESULT get_BakColor(qk::ULONG* value) = 0;
  virtual w32::HRESULT get_LocaleID(qk::ULONG* value) = 0;
  virtual w32::HRESULT get_UserMode(qk::LONG* value) = 0;
  virtual w32::HRESULT get_UIDead(qk::LONG* value) = 0;
  virtual w32::HRESULT get_ShowGrabHandles(qk::LONG* value) = 0;
  virtual w32::HRESULT get_ShowHatching(qk::LONG* value) = 0;
  virtual w32::HRESULT get_DisplayAsDefault(qk::LONG* value) = 0;
  virtual w32::HRESULT get_AutoClip(qk::LONG* value) = 0;

 protected:
  ~IAXSiteDispatch() = default;
};

class CControlContainer;

// Whether a registry key has a subkey of the name (which it can open).
bool HasSubkey(w32::HKEY key, const char* name);
class CAutomationSite;

struct CSiteListElem final : vlist::CListElem {
  CAutomationSite* Site = nullptr;
  bool Visual = false;
};

// The event sink: an IDispatch of the default source interface whose
// Invoke reaches the instrument's event dispatcher.
class CEventSink final : public w32::IDispatch {
 public:
  explicit CEventSink(CAutomationSite* holder) : Holder(holder) {}
  w32::HRESULT QueryInterface(w32::REFIID iid, void** out) override;
  qk::ULONG AddRef() override { return ++Refs; }
  qk::ULONG Release() override { return --Refs; }
  w32::HRESULT GetTypeInfoCount(w32::UINT* count) override;
  w32::HRESULT GetTypeInfo(w32::UINT index, w32::LCID locale, w32::ITypeInfo** info) override;
  w32::HRESULT GetIDsOfNames(w32::REFIID iid, w32::OLECHAR** names, w32::UINT count, w32::LCID locale,
                             w32::DISPID* ids) override;
  w32::HRESULT Invoke(w32::DISPID id, w32::REFIID iid, w32::LCID locale, w32::WORD flags, w32::DISPPARAMS* params,
                      w32::VARIANT* result, w32::EXCEPINFO* excep, w32::UINT* argErr) override;

  qk::ULONG Refs = 0;
  CAutomationSite* Holder;
};

// A plain automation object without a window.
class CAutomationSite {
 public:
  CAutomationSite(CControlContainer* container, CSiteListElem* entry);
  virtual ~CAutomationSite() = default;

  // Releases every interface it holds, in order, and nulls the fields.
  virtual void ReleaseAll();
  // Creates the object of the class (rectangle of a visual control).
  virtual bool Create(const w32::CLSID& clsid, int x, int y, int width, int height);

  bool PropertyGetSet(DWORD errHigh, char* errBuf, bool isGet, w32::DISPID id, w32::VARIANT* value,
                      DWORD indexCount, const qk::LONG* indices);
  void ConnectEvents();
  void DisconnectEvents();

  CControlContainer* Container;
  CSiteListElem* Entry;
  w32::IUnknown* Object = nullptr;
  w32::IDispatch* Dispatch = nullptr;
  w32::IConnectionPointContainer* PointContainer = nullptr;
  w32::ITypeInfo* EventInfo = nullptr;
  w32::IConnectionPoint* Point = nullptr;
  CEventSink Sink{this};
  DWORD EventCookie = 0;
  bool EventsAdvised = false;

 protected:
  // The object's default source interface (once per holder).
  void FindEventSource(w32::IUnknown* object);
};

// A visual OLE control, in-place active in the container's window.
class CControlSite final : public CAutomationSite {
 public:
  CControlSite(CControlContainer* container, CSiteListElem* entry);
  ~CControlSite() override;

  void ReleaseAll() override;
  bool Create(const w32::CLSID& clsid, int x, int y, int width, int height) override;

  void Show(bool show);
  void Activate(bool active);
  bool Draw(w32::HDC dc);
  void SetRect(int x, int y, int width, int height);

  // The one count of all the site's interface objects.
  qk::ULONG AddRef() { return ++Refs; }
  qk::ULONG Release();

  qk::ULONG Refs = 0;
  bool Shown = false;
  bool UIActive = false;
  bool Advised = false;
  bool ActivateWhenVisible = false;
  bool UpdatingRect = false;
  int X = 0, Y = 0, Width = 0, Height = 0;
  w32::ILockBytes* LockBytes = nullptr;
  w32::IStorage* Storage = nullptr;
  w32::ITypeLib* TypeLib = nullptr;
  w32::ITypeInfo* TypeInfo = nullptr;
  w32::IOleObject* OleObject = nullptr;
  w32::IViewObject* ViewObject = nullptr;
  w32::IOleInPlaceObject* InPlaceObject = nullptr;
  DWORD AdviseCookie = 0;

  // The interface objects (defined in site.cpp), each holding the site.
  struct TClientSite;
  struct TAdviseSink;
  struct TInPlaceSite;
  struct TControlSite;
  struct TAmbient;
  TClientSite* ClientSite;
  TAdviseSink* AdviseSink;
  TInPlaceSite* InPlaceSite;
  TControlSite* ControlSite;
  TAmbient* Ambient;

  w32::HRESULT QueryInterface(w32::REFIID iid, void** out);
};

class CControlContainer {
 public:
  explicit CControlContainer(CSiteOwner* owner);
  ~CControlContainer();

  bool CreateByName(DWORD errHigh, char* errBuf, DWORD nameHigh, const char* name, int x, int y, int width,
                    int height);
  bool CreateByCLSID(DWORD errHigh, char* errBuf, const w32::CLSID& clsid, int x, int y, int width, int height);
  void ShowAll(bool show);
  void ActivateAll(bool active);
  bool DrawAll(w32::HDC dc);
  bool GetSetControlProperty(DWORD errHigh, char* errBuf, DWORD index, bool isGet, w32::DISPID id,
                             w32::VARIANT* value, DWORD indexCount, const qk::LONG* indices);
  void DoneAll();

  // The first site (null without one).
  CAutomationSite* FirstSite();

  // What the frame and document window objects answer.
  w32::HRESULT WindowOf(w32::HWND* window);
  w32::HRESULT BorderOf(w32::RECT* border);

  CSiteOwner* Owner;
  vlist::CList Sites;
  w32::IOleInPlaceActiveObject* ActiveObject = nullptr;  // no reference of its own

  // The frame and document window objects, each with its own count.
  struct TUIWindow;
  struct TFrame;
  TUIWindow* UIWindow;
  TFrame* Frame;
};

}  // namespace vi_comhost
