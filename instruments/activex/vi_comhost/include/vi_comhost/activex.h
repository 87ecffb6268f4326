// The active_x instrument, class "active_x" of vi_comhost: one component
// object in an application, named in the section by ProgID ("name") or
// class identifier ("CLSID"), with constant initial values of its
// properties ("properties ... end_properties;"). The application reads and
// writes properties with SetProperty and GetProperty (0 to 3 indices),
// calls the object's methods as procedures (ids from 8, signatures from
// its type information) and handles its events in procedures named and
// typed after them. A visual control draws itself into the instrument's
// rectangle; an automation object without a window shows a box with a
// text.
//
// Ownership: made by the library's MakeInstrument, ended by Done and the
// core's release; it owns its container (and so the object) and its
// member tables. Threads: the GUI thread, where it initialises OLE.
// Errors: ReadSelf answers false with the message for what it cannot
// read and reports the creation and initial-value faults as compile
// errors at their entries; procedures answer false with the message.
#pragma once

#include "qk/types.h"
#include "qk_net/value.h"
#include "qk_vinst/instrument.h"
#include "vi_comhost/members.h"
#include "vi_comhost/site.h"

namespace vi_comhost {

using qk::DWORD;
using qk::INT;

inline constexpr DWORD kNameHigh = 255;
inline constexpr DWORD kClsidTextHigh = 63;
inline constexpr DWORD kPropertyNameHigh = 127;
inline constexpr DWORD kBuiltInProcedures = 8;

// The window messages the instrument answers (the platform's numbers).
inline constexpr qk::UINT kMsgSetFocus = 0x0007;
inline constexpr qk::UINT kMsgKillFocus = 0x0008;
inline constexpr qk::UINT kMsgShowWindow = 0x0018;

// Settings of the base.
inline constexpr DWORD kActiveXOptions = qk_vinst::ioNoTabSelect | qk_vinst::ioNoAccess;
inline constexpr DWORD kActiveXSystemMethods = 0xE07;
inline constexpr DWORD kActiveXSystemEvents = 0x7F801;

struct TBuiltInProcedure {
  const char* Signature;
  const char* Names;
};
extern const TBuiltInProcedure BuiltInProcedures[kBuiltInProcedures];

class CActiveX final : public qk_vinst::CInstrument, public CSiteOwner {
 public:
  CActiveX();
  ~CActiveX() override;

  // --- The base's operations it overrides ---------------------------------------------
  // Focus activates and deactivates the control; WM_SHOWWINDOW shows or
  // hides it (answered 0, not passed on).
  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
  // The control lives in the instrument's window, so the window outlasts
  // the view's: a DeletePeerWindow while the instrument is not being
  // destroyed parks it (unbound from the view, the control hidden) and the
  // next CreatePeerWindow takes the same window back (the control shown
  // when the instrument is visible, at its rectangle). Only Done's
  // DeletePeerWindow destroys it.
  qk::BOOL CreatePeerWindow() override;
  void DeletePeerWindow() override;
  void Done() override;
  // The control takes the focus in its own window: the instrument is never
  // marked selected (no focus mark over the control, no select events).
  void SetSelect(bool) override {}
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;
  void InitInstrument() override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void Finalize(bool failure) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;

  // --- What the container asks of it -----------------------------------------------------
  w32::HWND ContainerWindow() override;
  void InvalidateArea(int x, int y, int width, int height) override;
  bool InRunMode() override;
  w32::HRESULT DispatchEvent(w32::DISPID id, w32::DISPPARAMS* params, w32::VARIANT* result,
                             w32::UINT* argErr) override;

  // --- Fields -----------------------------------------------------------------------------------
  char Name[kNameHigh + 1] = {};
  DWORD NameConst = qk_vinst::kLiteralConst;
  w32::CLSID ClassId = w32::GUID_NULL;
  DWORD ClassIdConst = qk_vinst::kLiteralConst;
  CControlContainer* Container = nullptr;
  CMemberTables Members;
  qk_def::TValue* EventArgs = nullptr;
  DWORD EventArgCount = 0;
  bool Destroying = false;
  // The instrument's window, bound to the view or parked.
  w32::HWND KeptWindow = nullptr;
  bool OleInitialised = false;

 private:
  void Clear();
  // A visual control fills the instrument's rectangle.
  void PlaceControl();
  CAutomationSite* FirstSite() { return Container ? Container->FirstSite() : nullptr; }
  bool RunProperty(DWORD id, qk_def::TValue* arguments, DWORD errHigh, char* errText);
  bool CallMethod(CMethodElem& entry, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                  char* errText);
  void BindEvents();
  void DescribeInitialValues(qk_desc::CPropertiesEnumerator* enumerator);
};

qk_vinst::CInstrument* MakeActiveX();

}  // namespace vi_comhost
