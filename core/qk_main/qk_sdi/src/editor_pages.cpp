// The inspector's page base, the pieces every page repeats (menus, tool
// box, status bar), the tab pane page and the table of page makers
// (qk_sdi/editor_pages.h).
#include "qk_sdi/editor_pages.h"

#include <array>
#include <cstring>

#include "qk_bmp/icons.h"
#include "qk_sdi/edit_panes.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi_/sdi_.h"
#include "qk_vinst/instrument.h"
#include "views/vdlg.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "views/vtool.h"

namespace qk_sdi {

namespace {

constexpr char kAcceptShortcut[] = "F12";
constexpr std::int32_t kNoMnemonic = -1;
// The first major version of the NT family with window transparency.
constexpr std::uint32_t kTransparencyMajor = 5;

struct TMakerEntry {
  TEditorMaker Maker = nullptr;
  TEditorDataSetter Setter = nullptr;
};
// The table starts out with null makers and setters and is indexed by the page kind. A kind that
// nobody registers keeps its null maker, and the inspector then adds no tab for it.
std::array<TMakerEntry, kEditorKindCount> g_makers{};

vtool::CToolButton* Tool(vtool::CToolBox* box, vgr::TIcon icon, vgr::TIcon grey, std::uint32_t command,
                         const char* help) {
  vtool::CToolButton* b = box->AddTool(icon, grey, command, help);
  // The size is set by hand before the box is laid out, so the buttons come out square. AddTool's
  // result is tested because the button is written to here.
  if (b) b->Rect.w = b->Rect.h = kToolButtonSize;
  return b;
}

}  // namespace

// --- CInspectorEditor ---------------------------------------------------------------------------

CInspectorEditor::CInspectorEditor() { Options |= kPageOption; }

void CInspectorEditor::Init(const vcore::TRect& rect, CInstrumentInspector* inspector) {
  Inspector = inspector;
  view::CView::Init(rect);
  Resize = kPageGravity;
}

// --- Shared pieces ------------------------------------------------------------------------------

void AddInspectorMenu(view::CMenuBar* bar, bool icons) {
  if (!bar) return;
  auto* menu = new view::CPopUpMenu;
  menu->AddItem(qk_sdi_::_Accept, kAcceptShortcut, kNoMnemonic, icons ? qk_bmp::sicOK : nullptr,
                icons ? qk_bmp::grsicOK : nullptr, cmAccept);
  menu->AddItem(qk_sdi_::_Close, nullptr, kNoMnemonic, icons ? qk_bmp::sicClose : nullptr,
                icons ? qk_bmp::grsicClose : nullptr, cmInspectorClose);
  menu->AddLine();
  menu->AddItem(qk_sdi_::_SettingsDot, nullptr, kNoMnemonic, nullptr, nullptr, cmInspectorSettings);
  bar->AddMenu(qk_sdi_::_Inspector, kNoMnemonic, nullptr, nullptr, menu);
}

void AddHelpMenu(view::CMenuBar* bar) {
  if (!bar) return;
  auto* menu = new view::CPopUpMenu;
  menu->AddItem(qk_sdi_::_Reference, nullptr, kNoMnemonic, qk_sdi_::PiconDocRef, qk_sdi_::GiconDocRef, cmReferenceHelp);
  menu->AddItem(qk_sdi_::_QCLMethods, nullptr, kNoMnemonic, qk_sdi_::PiconDocQCL, qk_sdi_::GiconDocQCL,
                cmNativeProceduresHelp);
  bar->AddMenu(vmsg_::_Help, kNoMnemonic, nullptr, nullptr, menu);
}

bool TransparencySupported(const vcore::TOSInfo& os) {
  // Both parts must hold: major version 4 of the NT family gives false, 5 and above give true. The
  // same test decides whether the button is made and whether the inspector reads or stores its
  // state, so the two stay in step.
  return os.Platform == vcore::kPlatformNT && os.Major >= kTransparencyMajor;
}

vtool::CToolBox* MakeInspectorToolBox(const vcore::TOSInfo& os) {
  // The box is returned without a final layout. A page first merges its own tools, and
  // AddHelpButtons then adds the last ones and calls Layout.
  auto* box = new vtool::CToolBox;
  box->Init(vcore::TRect{0, 0, 0, kToolButtonSize});
  Tool(box, qk_bmp::sicOK, qk_bmp::grsicOK, cmAccept, qk_sdi_::_AcceptTool);
  Tool(box, qk_bmp::sicAcceptAndClose, qk_bmp::grsicAcceptAndClose, cmAcceptAndClose, qk_sdi_::_AcceptAndClose);
  Tool(box, qk_bmp::sicClose, qk_bmp::grsicClose, cmInspectorClose, qk_sdi_::_Close);
  if (TransparencySupported(os)) {
    box->AddSpace();
    vtool::CToolCheckBox* t =
        box->AddCheck(qk_sdi_::PiconTransparent, qk_sdi_::GiconTransparent, cmTransparentWindow, qk_sdi_::_Transparent);
    if (t) t->Rect.w = t->Rect.h = kToolButtonSize;
  }
  return box;
}

void AddHelpButtons(vtool::CToolBox* box) {
  if (!box) return;
  box->AddSpace();
  Tool(box, qk_sdi_::PiconDocRef, qk_sdi_::GiconDocRef, cmReferenceHelp, qk_sdi_::_Reference);
  Tool(box, qk_sdi_::PiconDocQCL, qk_sdi_::GiconDocQCL, cmNativeProceduresHelp, qk_sdi_::_QCLMethods);
  box->Layout();
}

void EndPageViews(std::initializer_list<view::CView*> views) {
  // A view is taken from its owner before it is ended and deleted, so the owner keeps no pointer
  // to it. Null entries are skipped. The list holds copies of the pointers, so the caller has to
  // reset its own, as DoneEditorFriends does.
  for (view::CView* v : views) {
    if (!v) continue;
    if (v->Owner) v->Owner->Forget(v);
    v->Done();
    delete v;
  }
}

void ShowRefusal(view::CEventHandler* owner, const char* message) {
  vdlg::DoMessageBox2(owner, qk_sdi_::_Warning, message, nullptr, nullptr, vdlg::mbOK, vstock::iconEMark);
}

// --- CInspectorStatusBar ------------------------------------------------------------------------

void CInspectorStatusBar::SetTexts(const std::string& left, const std::string& right) {
  Left = left;
  Right = right;
  InvalidateView();
}

void CInspectorStatusBar::PaintView() {
  // A negative FrameWidth stands for the common frame height. The left field has a fixed width and
  // the right one takes what remains, held at 0 when the bar is narrower than the left field and
  // the gap.
  const std::int32_t f = FrameWidth < 0 ? vcore::HeightOfFrame : FrameWidth;
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  const std::int32_t top = TopLineHeight;
  const std::int32_t h = Rect.h - top;
  const std::int32_t rightX = kStatusLeftField + kStatusFieldGap;
  vgr::BorderFrame(0, top, kStatusLeftField, h, f, vgr::bfSunken);
  vgr::BorderFrame(rightX, top, std::max(0, Rect.w - rightX), h, f, vgr::bfSunken);
  // The texts are drawn without filling their background; the solid paper is switched on again at
  // the end for whatever is painted next.
  vgr::SetGCSolidPaper(false);
  vgr::OutTextXYWD(TextX, TextY, kStatusLeftField - 2 * TextX, h, DWORD(Left.size()), Left.c_str());
  vgr::OutTextXYWD(rightX + TextX, TextY, std::max(0, Rect.w - rightX - 2 * TextX), h, DWORD(Right.size()),
                   Right.c_str());
  vgr::SetGCSolidPaper(true);
}

// --- CTabPaneEditor -----------------------------------------------------------------------------

CTabPaneEditor::~CTabPaneEditor() { DoneEditorFriends(); }

void CTabPaneEditor::Init(const vcore::TRect& rect, CInstrumentInspector* inspector, CTabEditPane* pane) {
  CInspectorEditor::Init(rect, inspector);
  ClearEditorData();
  SetPane(pane);
}

void CTabPaneEditor::SetPane(CTabEditPane* pane) {
  // The former pane is let go before the new one is registered. The page does not own its pane:
  // ClearEditorData unregisters it without deleting it, and a null pane leaves the page empty.
  ClearEditorData();
  Pane = pane;
  if (!Pane) return;
  Pane->NewRect(vcore::TRect{0, 0, Rect.w, Rect.h});
  Pane->Resize = kPageGravity;
  Pane->InspectorWindow = Inspector;
  Register(Pane);
}

void CTabPaneEditor::ReceiveEvent(vcore::TEvent* event) {
  // The pane hears its own commands first. If it consumes the event, Kind is 0 and the base does
  // not get it again.
  if (event && event->Kind == vcore::evBroadcast && event->Code >= kFirstPaneCommand && Pane)
    Pane->ReceiveEvent(event);
  if (event && event->Kind != 0) CInspectorEditor::ReceiveEvent(event);
}

void CTabPaneEditor::ClearEditorData() {
  if (!Pane) return;
  Forget(Pane);
  Pane->InspectorWindow = nullptr;
  Pane = nullptr;
}

bool CTabPaneEditor::ActivateEditor() {
  if (!Pane) return true;
  char message[kPaneMessageHigh + 1] = "";
  qk_vinst::CInstrument* clone = nullptr;
  if (Pane->Options & poNeedsClone) {
    // A failing clone call is not reported here, since with true as its first argument it shows
    // its errors itself. The clone is then taken from its owner, because this method ends it.
    if (!Inspector || !Inspector->CreateInspectorClone(true, kPaneMessageHigh, message, clone)) return false;
    if (clone && clone->Owner) clone->Owner->Forget(clone);
  }
  const bool ok = Pane->Activate(clone, kPaneMessageHigh, message);
  // The clone lives only during Activate, so a pane must not keep the pointer. A clone exists only
  // if the inspector was tested above, which is why Inspector is used here without a test.
  if (clone) Inspector->DisposeInspectorClone(clone);
  if (!ok) ShowRefusal(Inspector, message);
  return ok;
}

bool CTabPaneEditor::DeactivateEditor() {
  if (!Pane) return true;
  // The change is noted before the pane is asked to leave, so it is remembered even when the pane
  // refuses.
  if (Pane->IsModified() && Inspector) Inspector->InspectorState |= isModified;
  char message[kPaneMessageHigh + 1] = "";
  const bool ok = Pane->Deactivate(kPaneMessageHigh, message);
  if (!ok) ShowRefusal(Inspector, message);
  return ok;
}

bool CTabPaneEditor::IsEditorModified() { return Pane && Pane->IsModified(); }

view::CMenuBar* CTabPaneEditor::GetEditorMenuBar() {
  // The bar is built once and kept until DoneEditorFriends. The order of the calls is the order of
  // the menus: the inspector's, the pane's, then help. InitItems runs last so that it covers the
  // merged items.
  if (MenuBar) return MenuBar;
  MenuBar = new view::CMenuBar;
  AddInspectorMenu(MenuBar, false);
  if (Pane) Pane->MergeMenu(MenuBar);
  AddHelpMenu(MenuBar);
  MenuBar->InitItems();
  return MenuBar;
}

vtool::CToolBox* CTabPaneEditor::GetEditorToolBox() {
  if (ToolBox) return ToolBox;
  ToolBox = MakeInspectorToolBox();
  if (Pane) Pane->MergeToolBar(ToolBox);
  AddHelpButtons(ToolBox);
  return ToolBox;
}

view::CView* CTabPaneEditor::GetEditorStatusBar() {
  // The flag records that the pane was asked, so a pane without a status bar is not asked again on
  // later calls.
  if (!statusAsked_ && Pane) Pane->GetStatusBar(StatusBar);
  statusAsked_ = true;
  return StatusBar;
}

void CTabPaneEditor::DoneEditorFriends() {
  // The pane drops its pointers to the bars while they still exist; only then are they deleted.
  // The members are null afterwards, so a second call, as from the destructor, finds nothing to
  // end, and the next Get call builds new bars.
  if (Pane && (MenuBar || ToolBox)) Pane->ForgetBars();
  EndPageViews({MenuBar, ToolBox});
  // The status bar is the pane's: only forgotten here.
  if (StatusBar && StatusBar->Owner) StatusBar->Owner->Forget(StatusBar);
  MenuBar = nullptr;
  ToolBox = nullptr;
  StatusBar = nullptr;
  statusAsked_ = false;
}

// --- The page makers ----------------------------------------------------------------------------

TEditorMaker RegisterEditorMaker(TEditorKind kind, TEditorMaker maker, TEditorDataSetter setter) {
  // The conversion to an unsigned type turns a negative kind into a large number, so one
  // comparison covers both ends. A null result means either that the kind is out of range or that
  // it had no maker. The setter is replaced along with the maker.
  if (DWORD(kind) >= kEditorKindCount) return nullptr;
  const TEditorMaker previous = g_makers[kind].Maker;
  g_makers[kind] = TMakerEntry{maker, setter};
  return previous;
}

TEditorMaker EditorMaker(TEditorKind kind) { return DWORD(kind) < kEditorKindCount ? g_makers[kind].Maker : nullptr; }

TEditorDataSetter EditorDataSetter(TEditorKind kind) {
  return DWORD(kind) < kEditorKindCount ? g_makers[kind].Setter : nullptr;
}

}  // namespace qk_sdi
