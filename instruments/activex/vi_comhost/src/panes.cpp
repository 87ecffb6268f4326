// The active_x instrument's inspector panes: the class identifier cell
// with its class browser, and the information tab (vi_comhost/panes.h).
#include "vi_comhost/panes.h"

#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_bmp/icons.h"
#include "qk_com/com.h"
#include "qk_expr/reference.h"
#include "qk_expr/signature.h"
#include "qk_tool/literals.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "vi_comhost/activex.h"
#include "vi_comhost/site.h"
#include "vi_comhost_/icons.h"
#include "vi_frame/reading.h"
#include "views/vgr.h"
#include "w32/errors.h"
#include "w32/registry.h"

namespace vi_comhost {

using namespace qk::literals;

// Shared by all information panes: Deactivate stores which branches were expanded and Activate
// expands them again, so the state outlives the single pane. The index is the branch number, as in
// Branches.
bool InfoBranchOpen[kInfoBranches] = {};

void ClearInfoBranches() {
  for (bool& open : InfoBranchOpen) open = false;
}

namespace {

// The notifications the pop-up's children send (kind 0x1000), and the
// stock cursors shown while the list is filled.
constexpr std::uint32_t kChildNotification = vcore::evCommand;
constexpr std::uint32_t kListSelected = vcont::ncSelectionMoved;
constexpr std::uint32_t kListConfirmed = vcont::ncSelectionConfirmed;
constexpr std::uint32_t kCheckChanged = vcont::ncCheckChanged;
constexpr std::uint32_t kBusyCursor = 10;
constexpr std::uint32_t kArrowCursor = 0;
constexpr int kEditBoxHeight = 20;
constexpr int kClassListHeight = 128;
constexpr int kNoteTop = 4;
constexpr int kTreeTop = 20;
constexpr int kTextHeight = 16;
constexpr char kClassesKey[] = "CLSID";
constexpr char kAutoConvertToKey[] = "AutoConvertTo";
constexpr char kControlKey[] = "Control";
constexpr char kInProcServerKey[] = "InProcServer32";
constexpr char kUnknownType[] = "unknown";
constexpr DWORD kTypeWordHigh = 63;
constexpr DWORD kDeclarationHigh = 1023;

// A null buffer is accepted and left alone, for callers that do not want the text.
void CopyText(DWORD high, char* out, const std::string& text) {
  if (out) rtbase::StrAssign(high, out, DWORD(text.size()), text.c_str());
}

std::string TextOf(const vdstr::TDStringA* value) {
  return value ? std::string(value->Chars(), value->length) : std::string();
}

// A key's default value when it is a REG_SZ of at most bytes (with its
// terminator).
bool RegistryText(w32::HKEY key, DWORD bytes, std::string& text) {
  // A value longer than the buffer makes RegQueryValueExA fail, so long texts are refused rather
  // than cut. The buffer starts as zeros and the length is bounded by strnlen, because a stored
  // REG_SZ need not end with a terminator.
  std::string buf(bytes, '\0');
  w32::DWORD type = 0, size = bytes;
  if (w32::RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<w32::BYTE*>(buf.data()), &size) !=
          w32::ERROR_SUCCESS ||
      type != w32::REG_SZ)
    return false;
  text.assign(buf.c_str(), strnlen(buf.c_str(), bytes));
  return true;
}

// The class identifier of a list entry: the text after its last "{" with
// the brace, only when exactly 38 characters long; its class name the text
// before.
bool SplitEntry(const std::string& entry, std::string& name, std::string& classId) {
  // Searching from the end lets a class name contain a brace of its own. The name keeps the space
  // that FillClassList puts before the identifier.
  const std::size_t brace = entry.rfind('{');
  if (brace == std::string::npos || entry.size() - brace != kClassIdLength) return false;
  classId = entry.substr(brace);
  name = entry.substr(0, brace);
  return true;
}

}  // namespace

// --- The class identifier cell ----------------------------------------------------------------

CClassIdPane::~CClassIdPane() {
  // The pop-up's views exist only after CreatePopUpViews, so each pointer may still be null. Done
  // has to run before delete.
  for (view::CView* v : {static_cast<view::CView*>(ClassList), static_cast<view::CView*>(InvisibleBox),
                         static_cast<view::CView*>(ClassIdBox), static_cast<view::CView*>(ClassNameBox)}) {
    if (!v) continue;
    v->Done();
    delete v;
  }
}

void CClassIdPane::Init(DWORD high, const char* text) {
  // Opened is the text the cell had at the start. IsModified compares against it, and the pop-up's
  // identifier box starts from it. A null text counts as empty.
  rtbase::StrAssign(kClassIdCellHigh, Opened, text ? rtbase::StrLength(high, text) : 0, text ? text : "");
  const char* label = "Identifikátor Active X třídy"_cz;
  CCellEditPane::Init(vcore::TRect{0, 0, 100, 0}, vi_frame::TextHigh(label), label, false);
  SetMinPopUpPaneSize(kPaneWidth, kPaneHeight);
  SetEditBoxString(kClassIdCellHigh, Opened);
}

void CClassIdPane::Clear() {
  // Only the pop-up's box is emptied; without a pop-up this does nothing, and the cell's own text
  // is not touched here.
  if (ClassIdBox) ClassIdBox->SetText("");
}

BOOLEAN CClassIdPane::IsDefined() {
  char cell[kClassIdCellHigh + 1] = "";
  GetCellString(kClassIdCellHigh, cell);
  return cell[0] != 0;
}

BOOLEAN CClassIdPane::IsModified() {
  char cell[kClassIdCellHigh + 1] = "";
  GetCellString(kClassIdCellHigh, cell);
  // The comparison is exact, including letter case. Text that was changed and then typed back
  // counts as unmodified.
  return std::strcmp(cell, Opened) != 0;
}

void CClassIdPane::GetSourceText(DWORD high, char* text) {
  char cell[kClassIdCellHigh + 1] = "";
  GetCellString(kClassIdCellHigh, cell);
  // The cell holds the bare identifier, while the source text needs it as a string literal, so
  // quoting is done only here, on the way out.
  qk_tool::StringToStringLiteral(high, text, kClassIdCellHigh, cell);
}

void CClassIdPane::GetCellString(DWORD high, char* text) { GetEditBoxString(high, text); }

// Builds the class browser from top to bottom: name box, identifier box, check box and list. The
// check box and the list name this pane as their Receiver, which brings their notifications to
// ReceiveEvent.
void CClassIdPane::CreatePopUpViews() {
  const char* nameLabel = "Jméno Active X třídy"_cz;
  const char* idLabel = "Identifikátor Active X třídy"_cz;
  const char* invisible = "Zobrazit neviditelné COM Automation komponenty"_cz;
  const char* listLabel = "Výběr instalovaných Active X tříd"_cz;
  ClassNameBox = new vcont::CEditBox;
  ClassNameBox->Init(vcore::TRect{0, 0, kPaneWidth, kEditBoxHeight}, kClassNameBoxHigh, "");
  AddView(vi_frame::TextHigh(nameLabel), nameLabel, 0, ClassNameBox);
  ClassIdBox = new vcont::CEditBox;
  ClassIdBox->Init(vcore::TRect{0, 0, kPaneWidth, kEditBoxHeight}, kClassIdCellHigh, Opened);
  AddView(vi_frame::TextHigh(idLabel), idLabel, 0, ClassIdBox);
  InvisibleBox = new vcont::CCheckBox;
  InvisibleBox->Init(vcore::TRect{0, 0, 0, 0}, invisible, false);
  InvisibleBox->Receiver = this;
  AddView(0, "", 0, InvisibleBox);
  ClassList = new vcont::CListBox;
  ClassList->Init(vcore::TRect{0, 0, kPaneWidth, kClassListHeight});
  ClassList->Receiver = this;
  AddView(vi_frame::TextHigh(listLabel), listLabel, 0, ClassList);
  // Filling comes last because FillClassList needs ClassList and reads the state of InvisibleBox.
  FillClassList();
}

void CClassIdPane::GetPropertyString(vdstr::TDStringA*& value) {
  const std::string text = ClassIdBox ? ClassIdBox->Text() : std::string();
  utilkit::DStrAssignChars(value, text.c_str(), DWORD(text.size()));
}

// Puts a value into the pop-up, cut to the length the cell can hold, then looks for it in the
// list. A null value gives an empty box.
void CClassIdPane::SetPropertyString(const vdstr::TDStringA* value) {
  if (!ClassIdBox) return;
  const std::string text = TextOf(value).substr(0, kClassIdCellHigh);
  ClassIdBox->SetText(text.c_str());
  SelectEntryOfClassId();
}

void CClassIdPane::ReceiveEvent(vcore::TEvent* event) {
  // A notification names its sender in Data, so the pointer is compared with the child views
  // before the code is looked at. Every event, handled or not, then goes on to the base class.
  if (event && event->Kind == kChildNotification && event->Data) {
    if (event->Data == ClassList && event->Code == kListSelected) {
      TakeSelectedEntry();
    } else if (event->Data == ClassList && event->Code == kListConfirmed) {
      // Confirming a list entry has the same effect as the pop-up's OK. The selection itself is
      // taken over by the branch above, not by this one.
      if (PopUpBox && PopUpBox->Pane) view::CEventHandler::Send(PopUpBox->Pane, vcore::evBroadcast, qk_sdiv::cmPopUpOK);
    } else if (event->Data == InvisibleBox && event->Code == kCheckChanged) {
      // Reading the whole CLSID key opens a subkey for each registered class and can take a while,
      // so the busy cursor is shown around it.
      vgr::SetStockMouse(kBusyCursor);
      FillClassList();
      vgr::SetStockMouse(kArrowCursor);
    }
  }
  CCellEditPane::ReceiveEvent(event);
}

// Rebuilds the list from HKEY_CLASSES_ROOT\CLSID. It runs when the pop-up is made and again at
// each change of the check box, and starts from an empty list so that entries do not pile up.
void CClassIdPane::FillClassList() {
  if (!ClassList) return;
  ClassList->DeleteAll();
  const bool invisible = InvisibleBox && InvisibleBox->Checked();
  w32::HKEY classes = nullptr;
  if (w32::RegOpenKeyExA(w32::HKEY_CLASSES_ROOT, kClassesKey, 0, w32::KEY_READ, &classes) == w32::ERROR_SUCCESS) {
    for (DWORD i = 0;; ++i) {
      char name[kClassKeyNameHigh + 1] = {};
      // RegEnumKeyExA overwrites size with the length of the name it returned, so it must be set
      // to the full buffer size again in each round.
      w32::DWORD size = sizeof name;
      const w32::LSTATUS status = w32::RegEnumKeyExA(classes, i, name, &size, nullptr, nullptr, nullptr, nullptr);
      if (status == w32::ERROR_NO_MORE_ITEMS) break;
      if (status != w32::ERROR_SUCCESS) continue;
      w32::HKEY key = nullptr;
      if (w32::RegOpenKeyExA(classes, name, 0, w32::KEY_READ, &key) != w32::ERROR_SUCCESS) continue;
      std::string text;
      // A class is listed when it is not converted to another one, has an in-process server and
      // has a name in its default value. Without the check box it must also carry the Control key,
      // which marks visual controls.
      const bool listed = !HasSubkey(key, kAutoConvertToKey) && (invisible || HasSubkey(key, kControlKey)) &&
                          HasSubkey(key, kInProcServerKey) && RegistryText(key, kClassTextBytes, text);
      w32::RegCloseKey(key);
      // The entry is the class name, a space and the key name in braces. SplitEntry relies on the
      // identifier being at the very end.
      if (listed) ClassList->AddString((text + " " + name).c_str());
    }
    w32::RegCloseKey(classes);
  }
  ClassList->DisplayUpdate();
}

void CClassIdPane::ShowEntry(const std::string& entry) {
  std::string name, classId;
  // An entry that does not end in an identifier of the full length leaves both boxes as they are.
  if (!SplitEntry(entry, name, classId)) return;
  if (ClassIdBox) {
    ClassIdBox->SetText(classId.c_str());
    ClassIdBox->InvalidateView();
  }
  if (ClassNameBox) {
    ClassNameBox->SetText(name.substr(0, kClassNameBoxHigh).c_str());
    ClassNameBox->InvalidateView();
  }
}

void CClassIdPane::TakeSelectedEntry() {
  if (!ClassList) return;
  const std::int32_t at = ClassList->GetSelIndex();
  // List positions count from 1, so 0 means that nothing is selected and the boxes stay unchanged.
  if (at > 0) ShowEntry(ClassList->GetString(at));
}

// Selects the first entry whose identifier equals the box's text, letter case included, and shows
// its class name. When none matches, the old selection and the old name remain.
void CClassIdPane::SelectEntryOfClassId() {
  if (!ClassList || !ClassIdBox || ClassList->Count() == 0) return;
  const std::string& wanted = ClassIdBox->Text();
  for (std::int32_t i = 1; i <= ClassList->Count(); ++i) {
    std::string name, classId;
    if (!SplitEntry(ClassList->GetString(i), name, classId) || classId != wanted) continue;
    ClassList->SetSelIndex(i);
    if (ClassNameBox) {
      ClassNameBox->SetText(name.substr(0, kClassNameBoxHigh).c_str());
      ClassNameBox->InvalidateView();
    }
    return;
  }
}

// --- The information tab ---------------------------------------------------------------------

CInfoPane::~CInfoPane() {
  for (view::CView* v : {static_cast<view::CView*>(Tree), static_cast<view::CView*>(Note)}) {
    if (!v) continue;
    v->Done();
    delete v;
  }
}

// The note takes the top strip and the tree the rest: it starts at 20 and is kPaneHeight - 20
// high. With rsFill the tree follows the pane's size, while the note only follows its width.
void CInfoPane::Init() {
  Options |= qk_sdi::poNeedsClone;
  view::CView::Init(vcore::TRect{0, 0, kPaneWidth, kPaneHeight});
  Note = new vcont::CStaticText;
  Note->Init(vcore::TRect{0, kNoteTop, kPaneWidth, kTextHeight},
             "Tento panel je pouze informativní. Zde není možno nic modifikovat."_cz);
  Note->Resize = view::rsRight;
  Register(Note);
  Tree = new vcont::CTreeViewer;
  Tree->Init(vcore::TRect{0, kTreeTop, kPaneWidth, kPaneHeight - kTreeTop});
  Tree->Resize = view::rsFill;
  Register(Tree);
}

void CInfoPane::GetTabInfo(DWORD high, char* title, vgr::TIcon& icon) {
  CopyText(high, title, "Active X Informace");
  icon = vi_comhost_::Icons[vi_comhost_::iconLibrary20];
}

// Builds the whole tree anew at each activation. If the clone is not a CActiveX, the root has no
// name and only the built-in procedures are listed.
BOOLEAN CInfoPane::Activate(qk_vinst::CInstrument* clone, DWORD high, char* message) {
  if (message) message[0] = 0;
  (void)high;
  if (!Tree) return true;
  Tree->DeleteTree(false);
  // The branch pointers refer to nodes of the tree just deleted, so they are cleared before
  // anything can use them.
  for (auto& b : Branches) b = nullptr;
  auto* activeX = dynamic_cast<CActiveX*>(clone);
  // The root: the class's name in the registry.
  std::string root;
  if (activeX && !(activeX->ClassId == w32::GUID_NULL)) {
    char id[kClsidTextHigh + 1] = "";
    qk_com::CLSIDtoString(activeX->ClassId, kClsidTextHigh, id);
    w32::HKEY key = nullptr;
    if (w32::RegOpenKeyExA(w32::HKEY_CLASSES_ROOT, (std::string(kClassesKey) + "\\" + id).c_str(), 0,
                           w32::KEY_READ, &key) == w32::ERROR_SUCCESS) {
      // A class without a readable default text still gets a root node, only with an empty
      // caption.
      if (!RegistryText(key, kRootTextBytes + 1, root)) root.clear();
      w32::RegCloseKey(key);
    }
  }
  const vgr::HFONT caption = vgr::CaptionFont();
  const vgr::TIcon tabIcon = vi_comhost_::Icons[vi_comhost_::iconLibrary20];
  vcont::CTreeViewerTreeElem* top = Tree->Append(nullptr, root.c_str(), tabIcon, nullptr, caption,
                                                 vcont::CTreeViewerTreeElem::kDefaultTextColor, false, false);
  const auto leaf = [&](vcont::CTreeViewerTreeElem* parent, const std::string& text) {
    Tree->Append(parent, text.c_str(), nullptr, nullptr, nullptr, vcont::CTreeViewerTreeElem::kDefaultTextColor,
                 false, false);
  };
  // Lists one line per table element, so a method with optional parameters appears once for each
  // argument count it can be called with.
  const auto declarations = [&](const vlist::CList& entries, vcont::CTreeViewerTreeElem* parent) {
    for (vlist::CListElem* l = entries.first; l; l = l->next) {
      char text[kDeclarationHigh + 1] = "";
      static_cast<CMethodElem*>(l)->Declaration(kDeclarationHigh, text);
      leaf(parent, text);
    }
  };
  const auto branch = [&](const char* text, vgr::TIcon icon) {
    return Tree->Append(top, text, icon, nullptr, caption, vcont::CTreeViewerTreeElem::kDefaultTextColor, false,
                        false);
  };

  // The properties, in the table's order.
  Branches[ibProperties] = branch("Active X vlastnosti", vi_comhost_::Icons[vi_comhost_::iconPane20]);
  if (activeX) {
    vtree::CAVLTreeElem* e = nullptr;
    // The property table is only read here. Unlike the method and event tables below, it is not
    // built on demand, so properties appear only if it was filled before. The same variable serves
    // GetNext as current element and as result.
    for (bool ok = activeX->Members.Properties.GetFirst(e); ok && e; ok = activeX->Members.Properties.GetNext(e, e)) {
      auto* p = static_cast<CPropertyElem*>(e);
      std::string text = std::string(p->Name) + " : ";
      unsigned type = 0;
      char word[kTypeWordHigh + 1] = "";
      char err[kTypeWordHigh + 1] = "";
      // The type word needs both conversions to succeed and a nonempty result; otherwise the line
      // says "unknown" and the property is still listed. A full line reads: name, " : ", type, the
      // read-only mark, then the help text in parentheses.
      if (qk_com::VartypeToValueType(p->Value.vt, &type) && qk_expr::TypeToString(kTypeWordHigh, err, type, kTypeWordHigh, word) &&
          word[0] != 0)
        text += word;
      else
        text += kUnknownType;
      if (p->ReadOnly) text += " (pouze čtení)"_cz;
      if (p->Help[0]) text += std::string(" (") + p->Help + ")";
      leaf(Branches[ibProperties], text);
    }
  }

  // The built-in procedures, then the control's methods.
  Branches[ibMethods] = branch("Active X metody", qk_bmp::piTreeProcNative);
  // These procedures come from a fixed table and do not depend on the control, so they are shown
  // even when there is none.
  for (const TBuiltInProcedure& b : BuiltInProcedures) {
    char text[kDeclarationHigh + 1] = "";
    if (qk_expr::CreateProcedureDescriptionString(vi_frame::TextHigh(b.Signature), b.Signature,
                                                  vi_frame::TextHigh(b.Names), b.Names, kDeclarationHigh, text))
      leaf(Branches[ibMethods], text);
  }
  if (activeX) {
    CAutomationSite* site = activeX->Container ? activeX->Container->FirstSite() : nullptr;
    // Without a site the pointer is null and the builder returns without marking the table as
    // built, so a later activation can still fill it.
    activeX->Members.BuildMethodTable(site ? site->Dispatch : nullptr);
    declarations(activeX->Members.Methods, Branches[ibMethods]);
  }

  // The events.
  Branches[ibEvents] = branch("Active X události"_cz, qk_bmp::piTreeProcEvent);
  if (activeX) {
    CAutomationSite* site = activeX->Container ? activeX->Container->FirstSite() : nullptr;
    // Events follow the same rule as methods: a null EventInfo leaves the table unbuilt and the
    // branch empty.
    activeX->Members.BuildEventTable(site ? site->EventInfo : nullptr);
    declarations(activeX->Members.Events, Branches[ibEvents]);
  }

  Tree->TreeUpdated();
  Tree->Expand(top, false, false);
  // Remembered branches are opened only now, after all leaves are in place.
  for (DWORD i = 0; i < kInfoBranches; ++i)
    if (InfoBranchOpen[i]) Tree->Expand(Branches[i], false, false);
  Tree->TreeUpdated();
  return true;
}

BOOLEAN CInfoPane::Deactivate(DWORD high, char* message) {
  (void)high;
  if (message) message[0] = 0;
  // A branch that was not created, because Activate has not run, keeps the state remembered
  // earlier.
  for (DWORD i = 0; i < kInfoBranches; ++i)
    if (Branches[i]) InfoBranchOpen[i] = Branches[i]->Expanded();
  return true;
}

}  // namespace vi_comhost
