// The settings section editor: the head above the settings sheet, its
// menu and tool box with "Výchozí hodnoty", the editor protocol, the maker
// for tree item kind 1 and the module's initialiser.
#include <algorithm>

#include "dv_leaf/sheet.h"
#include "dv_note/textview.h"
#include "qk_di/comment_editor.h"
#include "qk_comp/module.h"
#include "qk_data/module.h"
#include "qk_di/editor_makers.h"
#include "qk_di/icons.h"
#include "qk_di/kinds.h"
#include "qk_di/module.h"
#include "qk_di/settings_sheet.h"
#include "qk_di/settings_texts.h"
#include "qk_err/record.h"
#include "qk_err/status.h"
#include "qk_keyw/keywords.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "views/vdlg.h"
#include "views/view.h"
#include "views/vmenu.h"

namespace qk_disys {

namespace {

// Joins a fixed head and the scrolling settings sheet into one editor and connects it to the
// development environment. Init builds the views and the menu and registers them; later calls such
// as InitData, Activate and SetModified are mostly passed on to the sheet, which holds the state.
// The menu and the tool box send the same command, which ReceiveEvent turns into SetDefaults.
// Closing differs by path: Done discards an open cell entry, while Deactivate lets the sheet store
// it.
constexpr DWORD kToolGroup = 2;
constexpr DWORD kToolGap = 8;
// Used as a mask: one of its two bits in the event kind is enough.
constexpr std::uint32_t kCommandKinds = 0x3000;

}  // namespace

// Answers by position: a gap at 0, the defaults button at 1. A higher index, or another group, id
// or key, gets false.
bool CSettingsToolBoxQuery::GetView(DWORD group, DWORD id, DWORD key, DWORD index, qke_di::TAnswer& answer) {
  if (group != kToolGroup || id != kSettingsEditorGroup || key != kSettingsContext) return false;
  switch (index) {
    case 0: answer = {qke_di::akGap, kToolGap, nullptr, nullptr, nullptr}; return true;
    case 1:
      answer = {qke_di::akButton, cmDefaultSettings, qk_di_::PiconDefaultSettings20, qk_di_::GiconDefaultSettings20,
                qk_di_::_DefaultSettings};
      return true;
    default: return false;
  }
}

CSettingsEditor::CSettingsEditor() = default;

CSettingsEditor::~CSettingsEditor() {
  // A menu bar the environment never took is the editor's.
  if (menu != nullptr && diIDE == nullptr) {
    menu->Done();
    delete menu;
  }
  // The sheet was made with new in Init and is deleted here; the container was given just its
  // pointer.
  delete sheet;
}

void CSettingsEditor::Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
                           qk_dicom::CInspectorSettings* inspectorSettings) {
  CAbstractDataEditor::Init(rect, ide, handler, inspectorSettings);
  header.Init({0, 0, rect.w, qk_dicom::kCommentViewHeight}, qk_err::High(qk_di_::_SystemTitle), qk_di_::_SystemTitle,
              qk_err::High(qk_di_::_SystemComment), qk_di_::_SystemComment, qk_di_::PiconSystem40);
  Register(&header);
  sheet = new CSettingsSheet;
  // Has to precede the sheet's Init, which calls ApplyFont and takes the text colour from these
  // settings.
  sheet->settings = inspectorSettings;
  // The sheet gets what the head leaves. In a window lower than the head the height is 0, not
  // negative.
  const vcore::TRect below{0, qk_dicom::kCommentViewHeight, rect.w,
                           std::max(0, rect.h - qk_dicom::kCommentViewHeight)};
  sheet->Init(below, ide);
  container.Init(below, sheet);
  Register(&container);
  menu = new view::CMenuBar;
  auto* items = new view::CPopUpMenu;
  items->AddItem(qk_di_::_DefaultSettings, nullptr, 0, qk_di_::PiconDefaultSettings20, qk_di_::GiconDefaultSettings20,
                 cmDefaultSettings);
  items->InitItems();
  menu->AddMenu(qk_di_::_SystemMenu, 0, nullptr, nullptr, items);
  menu->InitItems();
  editorContext = kSettingsContext;
  // Registers under the group and context that toolBoxQuery compares in GetView. Without an
  // environment the menu stays with the editor and the destructor frees it.
  if (ide != nullptr) ide->RegisterEditor(kSettingsEditorGroup, kSettingsContext, menu, &toolBoxQuery, nullptr);
}

void CSettingsEditor::Done() {
  // True discards the open entry, so nothing is stored or reported while the editor is being taken
  // down.
  if (sheet != nullptr) sheet->HideCellEditor(true);
  CAbstractDataEditor::Done();
}

// Repeats the split made in Init; the two have to stay alike.
void CSettingsEditor::NewRect(const vcore::TRect& rect) {
  CAbstractDataEditor::NewRect(rect);
  header.NewRect({0, 0, rect.w, qk_dicom::kCommentViewHeight});
  container.NewRect({0, qk_dicom::kCommentViewHeight, rect.w, std::max(0, rect.h - qk_dicom::kCommentViewHeight)});
}

// Both the menu item and the tool box button arrive here with the code cmDefaultSettings.
void CSettingsEditor::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & kCommandKinds) != 0 && event->Code == cmDefaultSettings) {
    if (sheet != nullptr) sheet->SetDefaults();
    StopEvent(event);
    return;
  }
  view::CNodeView::ReceiveEvent(event);
}

// A null compiler is ignored by SetCompiler, so the sheet then keeps the one it had.
void CSettingsEditor::InitData(qk_comp::CCompiler* newCompiler) {
  CAbstractDataEditor::InitData(newCompiler);
  if (sheet != nullptr) sheet->SetCompiler(newCompiler);
}

// The sheet keeps the saved state, the opposite of modified. Without a sheet nothing counts as
// modified.
bool CSettingsEditor::DataModified() { return sheet != nullptr && !sheet->DataSaved(); }

void CSettingsEditor::SetModified(bool modified) {
  if (sheet != nullptr) sheet->SetSaved(!modified);
}

void CSettingsEditor::Activate(DWORD treeItemKind) {
  CAbstractDataEditor::Activate(treeItemKind);
  if (sheet != nullptr) sheet->Activate();
}

// The sheet goes first, so that an open cell entry is stored before the base deactivates. The
// result is true whatever the base does.
bool CSettingsEditor::Deactivate(DWORD high, char* message, bool keepModified) {
  if (sheet != nullptr) sheet->Deactivate();
  CAbstractDataEditor::Deactivate(high, message, keepModified);
  return true;
}

// Opens the receivers row again after a build, continuing the selection for which
// CSettingsReceiversBox requested it.
void CSettingsEditor::BuildCodeRequestCompleted() {
  if (sheet != nullptr) sheet->ShowReceiversEditor();
}

namespace {

qk_dicom::CAbstractDataEditor* MakeEditor(const vcore::TRect& rect, qke_di::CdiIDE* ide,
                                          view::CEventHandler* handler, qk_dicom::CInspectorSettings* settings, DWORD,
                                          bool) {
  // The editor is returned initialised, and the caller takes it over. The two unnamed arguments
  // have no effect here.
  auto* e = new CSettingsEditor;
  e->Init(rect, ide, handler, settings);
  return e;
}

// The maker is known as soon as the library is loaded.
struct TRegistration {
  // Runs during static initialisation, before Init_ is called; Init_ then registers the same maker
  // again.
  TRegistration() { RegisterEditors(); }
} const g_registration;

}  // namespace

void RegisterEditors() { qk_di::RegisterDataEditor(qk_dicom::tikSettings, {&MakeEditor, nullptr}); }

void Init_() {
  static bool done = false;
  if (done) return;
  // Set before the other modules start, so a call that comes back here during their start returns
  // at once.
  done = true;
  // The compiler, the framework (core, graphics, data, views, controls and
  // tools start together), the text DataView, errors, dialogs, instruments
  // and data, the sheet DataView, the inspectors' shared module and icons,
  // keywords, the core's tools, editor panes and texts.
  qk_comp::Init_();
  view::Init_();
  dv_note::Init_();
  qk_err::Init_();
  vdlg::Init_();
  qk_vinst::Init_();
  qk_data::Init_();
  dv_leaf::Init_();
  qk_dicom::Init_();
  qk_di_::Init_();
  qk_keyw::Init_();
  qk_tool::Init_();
  qk_sdiv::Init_();
  qk_sdi_::Init_();
  qk_di::Init_();
  // Comes after the modules above have been initialised.
  RegisterEditors();
  RegisterCommentEditor();
}

}  // namespace qk_disys
