// The tree editor and its viewers (qke_tree/tree_editor.h): the fixed
// roots of the visibility and timing trees, the viewers' elements, and
// the editor's part in the visual page (the side of the trees, opening a
// tree's head).
#include "qke_tree/tree_editor.h"

#include "qk/cp1250.h"
#include "qk_bmp/icons.h"
#include "qke_com/icons.h"
#include "qke_scro/work_area.h"

namespace qke_tree {

namespace {

int initCalls = 0;

constexpr const char* kVisibleRoot = "Viditelné"_cz;
constexpr const char* kInvisibleRoot = "Neviditelné"_cz;
constexpr const char* kTimedRoot = "Časované"_cz;
constexpr const char* kUntimedRoot = "Nečasované"_cz;

}  // namespace

// --- Viewer ---------------------------------------------------------------------------------

void CInstrumentTreeViewer::Init(const vcore::TRect& rect, qke_com::CcomIDE* environment, DWORD kind,
                                 CTreeEditor* editor) {
  vcont::CTreeViewer::Init(rect);
  Environment = environment;
  Kind = kind;
  Spare = 0;
  Editor = editor;
  FirstRoot = SecondRoot = nullptr;
}

std::unique_ptr<vcont::CTreeViewerTreeElem> CInstrumentTreeViewer::NewElement() {
  return std::make_unique<CInstrumentTreeElem>();
}

void CInstrumentTreeViewer::Select() {
  vcont::CTreeViewer::Select();
  if (Editor != nullptr) Editor->TreeActivated(this);
}

void CInstrumentTreeViewer::MakeRoots() {
  DeleteTree(false);
  FirstRoot = SecondRoot = nullptr;
  const char* first = nullptr;
  const char* second = nullptr;
  vgr::TIcon firstIcon = nullptr, secondIcon = nullptr;
  DWORD firstFlags = 0, secondFlags = 0;
  if (Kind == tkVisibility) {
    first = kVisibleRoot, second = kInvisibleRoot;
    firstIcon = qk_bmp::piInstruments, secondIcon = qke_bmp::piInvisible;
    firstFlags = kVisibleRootFlags, secondFlags = kInvisibleRootFlags;
  } else if (Kind == tkTiming) {
    first = kTimedRoot, second = kUntimedRoot;
    firstIcon = qk_bmp::piClock, secondIcon = qke_bmp::piUntimed;
    firstFlags = kTimedRootFlags, secondFlags = kUntimedRootFlags;
  } else {
    TreeUpdated();
    return;
  }
  const vgr::HFONT font = vgr::CaptionFont();
  auto make = [&](const char* text, vgr::TIcon icon, DWORD flags) {
    auto* e = static_cast<CInstrumentTreeElem*>(
        Append(nullptr, text, icon, nullptr, font, CInstrumentTreeElem::kDefaultTextColor, true, false));
    e->Flags = flags;
    return e;
  };
  FirstRoot = make(first, firstIcon, firstFlags);
  SecondRoot = make(second, secondIcon, secondFlags);
  TreeUpdated();
}

// --- Editor ---------------------------------------------------------------------------------

void CTreeEditor::Init(const vcore::TRect& rect, qke_com::CcomIDE* environment) {
  qke_com::CEditorPane::Init(rect, environment);
  if (Settings == nullptr) Settings = &ownSettings_;
}

void CTreeEditor::SetTrees(CInstrumentTreeViewer* visibility, CInstrumentTreeViewer* timing,
                           CInstrumentTreeViewer* information) {
  Visibility = visibility;
  Timing = timing;
  Information = information;
  MakeRoots();
}

void CTreeEditor::MakeRoots() {
  for (CInstrumentTreeViewer* v : {Visibility, Timing, Information})
    if (v != nullptr) v->MakeRoots();
  // Every tree takes the row height of the visibility tree's first root.
  if (Visibility == nullptr || Visibility->FirstRoot == nullptr) return;
  const std::int32_t height = Visibility->FirstRoot->Height;
  for (CInstrumentTreeViewer* v : {Visibility, Timing, Information})
    if (v != nullptr && height > 0) v->SetHeight(height);
}

void CTreeEditor::OnNotify1(std::uintptr_t data) {
  const char* path = reinterpret_cast<const char*>(data);
  if (path != nullptr && *path != 0) Marks.WriteFile(path);
}

void CTreeEditor::OnNotify2(std::uintptr_t data) {
  const char* path = reinterpret_cast<const char*>(data);
  if (path != nullptr && *path != 0) Marks.ReadFile(path);
  else Marks.Clear();
}

void CTreeEditor::OnNotify6() {
  Marks.IntoNameForm();
  MakeRoots();
}

void CTreeEditor::OnNotify9() { Marks.IntoNameForm(); }

void CTreeEditor::OnNotify10(std::uintptr_t data) {
  if (Settings != nullptr) ReadTreeSettings(reinterpret_cast<qk_tool::CIDERegistryScanner*>(data), *Settings);
}

void CTreeEditor::OnNotify11(std::uintptr_t data) {
  if (Settings != nullptr) WriteTreeSettings(reinterpret_cast<qk_tool::CIDERegistryScanner*>(data), *Settings);
}

void CTreeEditor::OnNotify12() {
  if (WorkArea != nullptr) WorkArea->ApplySettings();
}

void CTreeEditor::TreeActivated(CInstrumentTreeViewer* tree) {
  if (WorkArea != nullptr) WorkArea->OpenTreeHead(tree);
}

void Init_() { ++initCalls; }

}  // namespace qke_tree
