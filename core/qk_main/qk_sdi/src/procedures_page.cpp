// The inspector's procedures page (qk_sdi/procedures_page.h): the tree of
// event and user procedures, the editor of the selected one, reading a
// changed heading back, adding, removing and sorting procedures, and the
// page's state in the registry.
#include "qk_sdi/procedures_page.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qk_bmp/icons.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_err/status.h"
#include "qk_expr/signature.h"
#include "qk_expr/source_buffer.h"
#include "qk_expr/tree.h"
#include "qk_iex/editor.h"
#include "qk_iprc/param_editor.h"
#include "qk_iprc/proc_entries.h"
#include "qk_keyw/keywords.h"
#include "qk_proc/parameters.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/source_page.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/vi_editor.h"
#include "qk_vinst/instrument.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "utilkit/regscan.h"
#include "views/vdlg.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vsplit.h"
#include "views/vstock.h"
#include "views/vtool.h"
#include "views/vtreeview.h"
#include "w32/registry.h"

namespace qk_sdi {

namespace {

using qk_iprc::CEditorProcListElem;

constexpr std::int32_t kNoMnemonic = -1;
constexpr char kNoProcedureKind[] = "procedure kind";
// The registry values of the page.
constexpr char kSplitValue[] = "procedure split";
// The split and the sorting are kept in the general key. The open states of the two headings go to
// the general key and also to the class key, and the selected procedure to the class key alone.
constexpr char kSortValue[] = "procedure sort";
constexpr char kEventOpenValue[] = "event proc tree open";
constexpr char kUserOpenValue[] = "user proc tree open";
constexpr char kSelectedValue[] = "sel procedure";
constexpr char kClassSubKey[] = "\\procedures";
// The longest stored signature without its terminating zero; the buffer in LoadEditorState is one
// character larger.
constexpr DWORD kSelectedHigh = 255;
// The tree options the page adds (lines, buttons, lines at the roots and
// own line colours).
constexpr std::uint32_t kTreeOptions = 0x4B;
// What a signature's name ends at.
constexpr char kDecorationMark = '#';
// A decoration of the mark alone; StoreProcedure accepts it as one of the three forms of the first
// system procedure.
constexpr char kPlainDecoration[] = "#";
constexpr char kSemicolon = ';';
constexpr DWORD kMessageHigh = kPaneMessageHigh;
constexpr DWORD kParametersHigh = qk_iprc::kEntryHeaderHigh;
constexpr char kProcedurePrefix[] = "procedure ";
// The tool box commands a heading disables and a procedure enables again.
constexpr std::uint32_t kDisabledTools[] = {502,  1010, 1011, 209, 210, 211, 212,
                                            1012, 1013, 224,  225, 226, cmRemoveProcedure, cmExpressionEditor};
// Shorter than the disabling list: eight of its fourteen commands are not switched on again by
// this page, so opening a procedure leaves those as they are.
constexpr std::uint32_t kEnabledTools[] = {502, 224, 225, 226, cmRemoveProcedure, cmExpressionEditor};

CInspectorEditor* MakeProceduresPage(const vcore::TRect& rect, CInstrumentInspector* inspector) {
  auto* page = new CProceduresEditor;
  page->Init(rect, inspector);
  return page;
}

// Called through the page registry with a page of the base type; a page of another class is left
// alone. The false means that the registry state is not read at this point.
void FillPage(CInspectorEditor* page, CInstrumentInspector*) {
  if (auto* p = dynamic_cast<CProceduresEditor*>(page)) p->FillProcedureTree(false);
}

// "Run#x" gives "Run". A text without the mark comes back whole, since find then returns npos, and
// null gives an empty string.
std::string NameOf(const char* signature) {
  const std::string s(signature ? signature : "");
  return s.substr(0, s.find(kDecorationMark));
}

// Signatures are compared with the expression engine's own Match, not with ==, so that this page
// agrees with the engine on when two names are the same.
bool Matches(const std::string& a, const char* b) {
  return qk_expr::Match(DWORD(a.size()), a.c_str(), DWORD(std::strlen(b)), b);
}

// Strips semicolons and blanks in any mixture from the end, so "Run(); ;" becomes "Run()".
// StoreProcedure and AppendProcedure both use it, which keeps their headings comparable.
std::string WithoutSemicolon(std::string text) {
  while (!text.empty() && (text.back() == kSemicolon || text.back() == ' ')) text.pop_back();
  return text;
}


// Returns a copy, so the caller does not depend on the editor's block. Fetching the block moves
// the text view's cursor; a caller that needs the position must save it first.
std::string TextOf(qk_sdiv::CVIEditor* editor) {
  const char* text = nullptr;
  DWORD length = 0;
  editor->GetTextBlock(text, length);
  return std::string(text ? text : "", length);
}

}  // namespace

CProceduresEditor::CProceduresEditor() = default;

CProceduresEditor::~CProceduresEditor() { DoneEditorFriends(); }

// Three views compete for the right half: the editor and the two information panes. The splitter
// starts with the editor, and ShowOnRight swaps them later, so the other two have no owner and
// remain the page's responsibility.
void CProceduresEditor::Init(const vcore::TRect& rect, CInstrumentInspector* inspector) {
  CInspectorEditor::Init(rect, inspector);
  const vcore::TRect inner{0, 0, rect.w, rect.h};
  Splitter = new vsplit::CSplitterPane;
  Splitter->Init(inner, vsplit::smSideBySide);
  Splitter->Resize = kPageGravity;
  Splitter->Ratio = kProcedureSplitRatio;
  Register(Splitter);
  Tree = new vcont::CTreeViewer;
  Tree->Init(vcore::TRect{0, 0, rect.w / 2, rect.h});
  // The current parameters are read first and the page's options are added with OR, so the tree's
  // other settings survive.
  vcont::TTreeParameters params;
  Tree->FillParameters(params);
  params.Words[vcont::tpOptions] |= kTreeOptions;
  Tree->SetParameters(params);
  Tree->Receiver = this;
  const vcore::TRect right{0, 0, rect.w / 2, rect.h};
  Editor = new qk_sdiv::CVIEditor;
  Editor->Init(right);
  if (Editor->TextView) Editor->TextView->Options |= kEditorTextOption;
  EventInfo = new qk_iprc::CProcedureInfoPane;
  EventInfo->Init(right, qk_desc::pekEvent);
  UserInfo = new qk_iprc::CProcedureInfoPane;
  UserInfo->Init(right, qk_desc::pekPrivate);
  Splitter->SetViews(Tree, Editor);
}

// Ends the text view's menus and tools while the editor still exists, because Friends.Done needs
// its text view. The owner test below also needs living views, so it comes before the base class
// ends the splitter.
void CProceduresEditor::Done() {
  DoneEditorFriends();
  // The views the splitter does not hold now are the page's to end.
  for (view::CView* v : {static_cast<view::CView*>(Editor), static_cast<view::CView*>(EventInfo),
                         static_cast<view::CView*>(UserInfo)})
    if (v && !v->Owner) {
      v->Done();
      delete v;
    }
  Editor = nullptr;
  EventInfo = UserInfo = nullptr;
  Tree = nullptr;
  Splitter = nullptr;
  CInspectorEditor::Done();
}

void CProceduresEditor::PaintView() {
  // The frame is drawn after the base class has painted, otherwise the background could cover it.
  CInspectorEditor::PaintView();
  vgr::BorderFrame(0, 0, Rect.w, Rect.h, vcore::HeightOfFrame, vgr::bfSunken);
}

// --- The tree ---------------------------------------------------------------------------------------

CEditorProcListElem* CProceduresEditor::EntryOfId(std::int32_t id) const {
  // kNoProcedure is turned away before the search. The ids of the headings and of the
  // new-procedure item are not given to entries by this page, so they find nothing here;
  // OpenProcedure relies on that to recognise them.
  if (id == kNoProcedure) return nullptr;
  for (CEditorProcListElem* e = qk_iprc::FirstEntry(Procedures); e; e = qk_iprc::NextEntry(e))
    if (e->TreeId == id) return e;
  return nullptr;
}

vcont::CTreeViewerTreeElem* CProceduresEditor::Heading(std::uint32_t id) const {
  return Tree ? Tree->GetElementOfId(id) : nullptr;
}

// Finds the place of a new item among the heading's children; with before left null it goes to the
// end.
vcont::CTreeViewerTreeElem* CProceduresEditor::AddItem(vcont::CTreeViewerTreeElem* heading, const char* text,
                                                       vgr::TIcon icon) {
  vcont::CTreeViewerTreeElem* before = nullptr;
  if (heading) {
    for (const auto& child : heading->Children()) {
      // The new-procedure item must stay last, so the search stops there whether or not sorting is
      // on.
      if (child->Id == kNewProcedureId) {
        before = child.get();
        break;
      }
      // Stops at the first child that sorts after the text, which presumes the children are
      // already in order. With "Alpha" and "Delta" present, "Beta" passes "Alpha" and goes before
      // "Delta". Equal texts are not greater, so the later one goes behind and keeps the list
      // order.
      if (SortByName && rtbase::StrCompare(DWORD(child->Text.size()), child->Text.c_str(), DWORD(std::strlen(text)),
                                           text) > 0) {
        before = child.get();
        break;
      }
    }
  }
  return Tree->Insert(heading, before, text, icon, nullptr, nullptr, vcont::CTreeViewerTreeElem::kDefaultTextColor,
                      false);
}

// Ids are handed out again from 1 after this, so Current is reset too; otherwise it could point at
// a different procedure once the tree is refilled. The procedures themselves are untouched.
void CProceduresEditor::ClearEditorData() {
  if (Tree) Tree->DeleteTree(false);
  ItemCounter = 0;
  Current = kNoProcedure;
}

// Rebuilds the tree from the inspector's list and opens the first procedure. The text in the
// editor is not stored here; SortProcedures calls StoreProcedure beforehand for that reason.
void CProceduresEditor::FillProcedureTree(bool loadState) {
  if (!Tree || !Inspector) return;
  // The state is read before the items are added, because AddItem needs SortByName to place them.
  if (loadState && Inspector->GetPInstrument() && !Inspector->ClassName.empty()) {
    char key[kRegistryPathHigh + 1] = "", classKey[kRegistryPathHigh + 1] = "";
    Inspector->GetRegistryPath(kRegistryPathHigh, key, kRegistryPathHigh, classKey);
    LoadEditorState(DWORD(std::strlen(key)), key, DWORD(std::strlen(classKey)), classKey);
  }
  Procedures = Inspector->GetPProcedureList();
  ClearEditorData();
  const vgr::TColor ink = vcont::CTreeViewerTreeElem::kDefaultTextColor;
  vcont::CTreeViewerTreeElem* events =
      Tree->Append(nullptr, qk_sdi_::_EventProcedures, qk_bmp::piTreeProcEventList, nullptr, nullptr, ink, false, false);
  events->Id = kEventHeadingId;
  vcont::CTreeViewerTreeElem* users =
      Tree->Append(nullptr, qk_sdi_::_UserProcedures, qk_bmp::piTreeProcUserList, nullptr, nullptr, ink, false, false);
  users->Id = kUserHeadingId;
  for (CEditorProcListElem* e = qk_iprc::FirstEntry(Procedures); e; e = qk_iprc::NextEntry(e)) {
    vcont::CTreeViewerTreeElem* heading = nullptr;
    vgr::TIcon icon = nullptr;
    // An event procedure has the active icon when it has text and is either modified or not marked
    // as defined. One that is defined and unmodified shows the disabled icon even if it has text.
    if (e->Kind == qk_desc::pekEvent) {
      heading = events;
      icon = (e->Text && e->TextLength && (e->Flags & qk_iprc::pfModified || !(e->Flags & qk_iprc::pfDefined)))
                 ? qk_bmp::piTreeProcEvent
                 : qk_bmp::piTreeProcDisable;
    } else if (e->Kind == qk_desc::pekPrivate) {
      heading = users;
      icon = qk_bmp::piTreeProcUser;
    } else {
      // An entry of another kind is reported and left out: it gets no item and no id in this pass,
      // as the counter is raised further down.
      qk_expr::AssertionFailed(kNoProcedureKind);
      continue;
    }
    vcont::CTreeViewerTreeElem* item = AddItem(heading, e->Header, icon);
    // The same number goes to the entry and to its tree item; it is the one link between the two.
    // Numbers follow the list, so with sorting on, id 1 is still the first entry of the list, not
    // the top item of the tree.
    e->TreeId = ++ItemCounter;
    item->Id = std::uint32_t(e->TreeId);
  }
  Tree->Expand(events, false, false);
  // Added after the loop so that it ends up below the user procedures, with its own fixed id by
  // which AddItem and AppendProcedure find it.
  vcont::CTreeViewerTreeElem* added = Tree->Append(users, qk_sdi_::_NewProcedureTree, qk_bmp::piTreeProcUserNew,
                                                   nullptr, nullptr, ink, false, false);
  added->Id = kNewProcedureId;
  Tree->Expand(users, false, false);
  Tree->TreeUpdated();
  // Opens the first entry of the list. With an empty list the event heading and its information
  // pane are shown instead.
  if (EntryOfId(1) && OpenProcedure(1)) return;
  Tree->SelectItem(events);
  ShowInformation(kEventHeadingId);
}

// Puts the selection back on the procedure in the editor, mainly after StoreProcedure refused its
// text and the user had already moved on in the tree.
void CProceduresEditor::SelectCurrentItem() {
  if (!Tree) return;
  vcont::CTreeViewerTreeElem* item = Current != kNoProcedure ? Tree->GetElementOfId(std::uint32_t(Current)) : nullptr;
  if (item) Tree->SelectItem(item);
}

// --- Showing ------------------------------------------------------------------------------------------

void CProceduresEditor::ShowOnRight(view::CView* view) {
  if (!Splitter || !view) return;
  view::CView* shown = Splitter->Second();
  if (shown == view) return;
  // The old view is taken out of the splitter before the new one goes in, so it lives on for the
  // next switch. Done later finds it without an owner and deletes it.
  if (shown) Splitter->Forget(shown);
  Splitter->SetViews(Tree, view);
  view->Show();
}

// Switches the commands that make sense only with an open procedure. The menu bar and tool box are
// created on demand, so either may be missing; their getters call this again after building them.
void CProceduresEditor::EnableProcedureCommands(bool on) {
  if (Friends.MenuBar) {
    if (on) Friends.MenuBar->Enable(cmRemoveProcedure);
    else Friends.MenuBar->Disable(cmRemoveProcedure);
    // The text view's menus follow "Procedura".
    bool after = false;
    // The flag is raised at the end of each pass, so the procedure menu itself stays usable while
    // the menus behind it change, up to Help. For A, Procedure, B, C, Help, only B and C are
    // switched.
    for (std::size_t i = 0; i < Friends.MenuBar->Items().size(); ++i) {
      view::TMenuItemRec* item = Friends.MenuBar->MutableItem(i);
      if (!item) break;
      if (item->Text == vmsg_::_Help) break;
      if (after) item->Flags = on ? (item->Flags & ~view::misDisabled) : (item->Flags | view::misDisabled);
      after = after || item->Text == qk_sdi_::_Procedure;
    }
    Friends.MenuBar->InvalidateView();
  }
  if (Friends.ToolBox) {
    if (on)
      for (std::uint32_t c : kEnabledTools) Friends.ToolBox->Enable(c);
    else
      for (std::uint32_t c : kDisabledTools) Friends.ToolBox->Disable(c);
  }
}

// Current is cleared first, so StoreProcedure and InsertExpression do nothing while a pane is
// shown. An id other than the user heading's brings up the event pane.
void CProceduresEditor::ShowInformation(std::uint32_t headingId) {
  Current = kNoProcedure;
  EnableProcedureCommands(false);
  ShowOnRight(headingId == kUserHeadingId ? UserInfo : EventInfo);
}

// Loads a procedure into the editor by its tree id. The text already there is replaced without
// being stored, so a caller that wants to keep it must call StoreProcedure first and stop if that
// fails.
bool CProceduresEditor::OpenProcedure(std::uint32_t id) {
  if (!Editor || !Tree) return false;
  CEditorProcListElem* entry = EntryOfId(std::int32_t(id));
  if (!entry) {
    // The new-procedure item has no entry: choosing it starts the dialog, and false keeps
    // AppendProcedure from calling back here. If the user cancels or the id is unknown, the user
    // heading is shown and false returned.
    if (id != kNewProcedureId || !AppendProcedure(false)) {
      Tree->SelectItem(Heading(kUserHeadingId));
      ShowInformation(kUserHeadingId);
      return false;
    }
    // AppendProcedure puts its entry at the end of the list, so the last element is the one just
    // made.
    entry = qk_iprc::FirstEntry(Procedures) ? static_cast<CEditorProcListElem*>(Procedures->last) : nullptr;
    if (!entry) return false;
  }
  if (!entry->Text || entry->TextLength == 0) entry->CreateEmptyProcedure();
  Editor->Clear();
  Editor->WriteProcedure(entry->Text, entry->TextLength);
  // Loading is not an edit: from here on DataModified tells of the user's changes alone, and
  // StoreProcedure uses it to set pfModified.
  Editor->SetModified(false);
  // Set before the item is selected, so a selection event for this item finds its id equal to
  // Current and ReceiveEvent does nothing more.
  Current = entry->TreeId;
  SelectCurrentItem();
  // The commands are switched only when an information pane gives way to the editor; going from
  // one procedure to another leaves them as they are.
  if (Splitter && Splitter->Second() != Editor) {
    ShowOnRight(Editor);
    EnableProcedureCommands(true);
  }
  return true;
}

// --- Storing ------------------------------------------------------------------------------------------

void CProceduresEditor::Refuse(const char* message) {
  vdlg::DoMessageBox2(this, vmsg_::_Error, message, nullptr, nullptr, vdlg::mbOK, vstock::iconEMark);
}

// A user procedure disappears altogether and its entry is deleted, so callers must not touch the
// pointer afterwards. An event procedure belongs to the fixed set: it stays in the list and the
// tree and is only emptied.
void CProceduresEditor::DropProcedure(CEditorProcListElem* entry) {
  if (!entry || !Procedures) return;
  if (entry->Kind == qk_desc::pekPrivate) {
    if (vcont::CTreeViewerTreeElem* item = Tree->GetElementOfId(std::uint32_t(entry->TreeId)))
      Tree->Delete(item, false, true);
    // Locate makes the entry the list's current element, and Remove then takes out that element.
    // It is unlinked before being deleted, so the list keeps no pointer to it.
    if (Procedures->Locate(entry)) Procedures->Remove();
    if (entry->TreeId == Current) Current = kNoProcedure;
    entry->Done();
    delete entry;
    if (Inspector) Inspector->InspectorState |= isModified;
    return;
  }
  // Worked out before CreateEmptyProcedure replaces the text. Dropping a procedure that is defined
  // and unmodified does not mark the instrument as modified.
  const bool hadText = (entry->Flags & qk_iprc::pfModified) || !(entry->Flags & qk_iprc::pfDefined);
  entry->CreateEmptyProcedure();
  if (hadText && Inspector) Inspector->InspectorState |= isModified;
  if (vcont::CTreeViewerTreeElem* item = Tree->GetElementOfId(std::uint32_t(entry->TreeId)))
    Tree->SetIcons(item, qk_bmp::piTreeProcDisable, nullptr);
}

// Moves the editor's text back into the current entry after checking its heading. True also covers
// having nothing to store; false means the text was refused, the user has been told, and the
// caller must not leave the procedure. The entry can be gone after true, since an empty text drops
// it.
bool CProceduresEditor::StoreProcedure() {
  CEditorProcListElem* entry = CurrentEntry();
  if (!entry || !Editor || !Tree) return true;
  if (Editor->DataEmpty()) {
    DropProcedure(entry);
    return true;
  }
  qk_comp::CCompiler* compiler = Inspector ? Inspector->PCompiler : nullptr;
  if (!compiler) return false;
  const std::string text = TextOf(Editor);
  // The text is read through the compiler's link buffer (an own one when
  // it has none), for the inspector's instrument.
  qk_comp::CLinkBuffer own;
  qk_comp::CLinkBuffer* buffer = &own;
  qk_expr::CSourceTextBuffer* shared = nullptr;
  if (compiler->GetSourceBuffer(qk_expr::kLinkBufferId, shared))
    if (auto* link = dynamic_cast<qk_comp::CLinkBuffer*>(shared)) buffer = link;
  // The buffer gets exactly the editor's text, so read positions count from its start and can be
  // passed to GoToOffset on an error.
  buffer->Init(text.data(), DWORD(text.size()));
  if (compiler->StartCompileText(buffer, false, Inspector->GetPInstrument()) != 0) {
    char summary[kMessageHigh + 1] = "";
    qk_err::FillErrorStringWithCount(compiler->GetErrorCount(), kMessageHigh, summary);
    Refuse(summary);
    return false;
  }
  char message[kMessageHigh + 1] = "";
  vtape::TToken token;
  vlist::CList parameters;
  DWORD resultType = 0;
  std::string name;
  // From here on read stays false after the first failure and message keeps the reason, so the
  // later steps are skipped and one block reports the error. Only the heading is read: keyword,
  // name and parameters. The body is stored as typed.
  bool read = compiler->ReadToken(kMessageHigh, message, token, false);
  if (read && token.Kind == vtape::tkEnd) {
    // No heading at all: the procedure is dropped as an empty one.
    compiler->StopCompileText();
    // The compiler is stopped before this point because DropProcedure may delete the entry;
    // nothing after it may use the entry.
    DropProcedure(entry);
    return true;
  }
  if (read && !(token.Kind == vtape::tkIdentifier && std::string(token.Text, token.Length) == qk_keyw::kwPROCEDURE)) {
    rtbase::StrAssign(kMessageHigh, message, DWORD(std::strlen(qk_sdi_::_Expected_identifier_procedure)),
                      qk_sdi_::_Expected_identifier_procedure);
    read = false;
  }
  if (read) {
    read = compiler->ReadToken(kMessageHigh, message, token, false);
    if (read && token.Kind != vtape::tkIdentifier) {
      rtbase::StrAssign(kMessageHigh, message, DWORD(std::strlen(qk_sdi_::_Expected_procedure_name)),
                        qk_sdi_::_Expected_procedure_name);
      read = false;
    }
    if (read) name.assign(token.Text, token.Length);
  }
  if (read) read = qk_proc::ReadParameters(kMessageHigh, message, parameters, resultType, *compiler);
  if (!read) {
    // The read position is taken while the compiler is still reading the text, because it puts the
    // cursor at the place of the error once the message is up.
    const DWORD at = compiler->PSourceText ? compiler->PSourceText->GetReadOutPos() : 0;
    compiler->StopCompileText();
    parameters.DisposeList();
    Editor->GoToOffset(at);
    Refuse(message);
    Editor->Select();
    return false;
  }
  compiler->StopCompileText();
  // Two forms of the same parameters: the declaration is the readable heading shown in the tree,
  // the decoration goes behind the name to form the signature that identifies the procedure.
  char declaration[kParametersHigh + 1] = "", decoration[kParametersHigh + 1] = "";
  qk_proc::ParametersToString(parameters, resultType, kParametersHigh, declaration);
  qk_proc::ParametersToDecoration(parameters, resultType, kParametersHigh, decoration);
  parameters.DisposeList();
  const std::string heading = WithoutSemicolon(name + declaration);
  const std::string signature = name + decoration;
  vcont::CTreeViewerTreeElem* item = Tree->GetElementOfId(std::uint32_t(entry->TreeId));
  // The first system procedure may be declared in three ways: without parameters or with either of
  // two parameter forms.
  const bool onActivate = name == qk_proc::ProcedureNames[0].Text &&
                          (Matches(decoration, kPlainDecoration) || Matches(decoration, qk_proc::OnActivateDecoration2) ||
                           Matches(decoration, qk_proc::OnActivateDecoration3));
  // A change among the accepted forms of that procedure counts as unchanged provided the stored
  // name is the same, so entry->Name keeps its old signature while the heading below may still be
  // updated.
  const bool unchanged = Matches(signature, entry->Name) || (onActivate && NameOf(entry->Name) == name);
  // The signature of an event procedure is fixed, so a differing one is refused. The message
  // depends on whether the name itself or just the parameters differ.
  if (!unchanged && entry->Kind == qk_desc::pekEvent) {
    Refuse(NameOf(entry->Name) != name ? qk_sdi_::_CantChangeNameOfSystemProcedure
                                       : qk_sdi_::_CantChangeParametersOfSystemProcedure);
    return false;
  }
  // Every other entry is compared, event procedures included, so a user procedure cannot take the
  // signature of an event. Nothing has been written to the entry yet, so a refusal leaves it
  // whole.
  if (!unchanged) {
    for (CEditorProcListElem* e = qk_iprc::FirstEntry(Procedures); e; e = qk_iprc::NextEntry(e))
      if (e != entry && Matches(signature, e->Name)) {
        Refuse(qk_sdi_::_ProcedureAlreadyExists);
        return false;
      }
    rtbase::StrAssign(qk_iprc::kEntryNameHigh, entry->Name, DWORD(signature.size()), signature.c_str());
  }
  // Checked apart from the signature, because the readable heading can differ while the signature
  // still matches.
  if (heading != entry->Header) {
    rtbase::StrAssign(qk_iprc::kEntryHeaderHigh, entry->Header, DWORD(heading.size()), heading.c_str());
    if (item) Tree->SetText(item, entry->Header);
  }
  const bool modified = Editor->DataModified();
  // The old text is released and the new one copied into a storage block that the entry keeps as
  // its own; the local string ends with this method. The text cannot be empty here, as that case
  // left at the top.
  entry->FreeText();
  void* block = nullptr;
  rtbase::StorageAllocate(block, text.size());
  std::memcpy(block, text.data(), text.size());
  entry->Text = static_cast<char*>(block);
  entry->TextLength = DWORD(text.size());
  // The flag is only ever added here. Storing an untouched text again does not take away the mark
  // of an earlier edit.
  if (modified) entry->Flags |= qk_iprc::pfModified;
  if (entry->Kind == qk_desc::pekEvent && item) {
    // The icon stays when the procedure is defined and was never modified. A defined one that has
    // just been edited has pfModified by now and gets the active icon.
    const bool untouched = (entry->Flags & qk_iprc::pfDefined) && !(entry->Flags & qk_iprc::pfModified);
    if (!untouched) Tree->SetIcons(item, entry->TextLength ? qk_bmp::piTreeProcEvent : qk_bmp::piTreeProcDisable, nullptr);
  }
  Tree->TreeUpdated();
  return true;
}

// --- Adding, removing, sorting ------------------------------------------------------------------------

bool CProceduresEditor::AppendProcedure(bool open) {
  // The current procedure is stored first, because the new one will take its place in the editor.
  // If its text is refused, no dialog appears.
  if (!StoreProcedure() || !Procedures || !Tree) return false;
  char name[qk_iprc::kEntryNameHigh + 1] = "";
  char decoration[qk_iprc::kEntryNameHigh + 1] = "";
  char declaration[qk_iprc::kEntryHeaderHigh + 1] = "";
  vlist::CList parameters;
  DWORD resultType = qk_iprc::kNoResultType;
  vcom::CRect at;
  at.Init(Rect.x, Rect.y, 0, 0);
  // Repeats until the signature is new or the user cancels. The buffers live outside the loop, so
  // the dialog opens again with the earlier entries.
  for (;;) {
    if (!qk_iprc::DoProcParamEditor(at, this, true, qk_iprc::kEntryNameHigh, name, qk_iprc::kEntryNameHigh,
                                    decoration, qk_iprc::kEntryHeaderHigh, declaration, parameters, &resultType)) {
      parameters.DisposeList();
      return false;
    }
    const std::string signature = std::string(name) + decoration;
    bool exists = false;
    // Only user procedures are compared here, by the full signature. "Run" with other parameters
    // has another decoration and is accepted as a separate procedure.
    for (CEditorProcListElem* e = qk_iprc::FirstEntry(Procedures); e && !exists; e = qk_iprc::NextEntry(e))
      exists = e->Kind == qk_desc::pekPrivate && signature == e->Name;
    if (!exists) break;
    // The same signature again: the editor opens again with what was entered.
    const std::string line = std::string(kProcedurePrefix) + name + declaration;
    vdlg::DoMessageBox2(this, vmsg_::_Error, line.c_str(), qk_sdi_::_ProcedureAlreadyExists, nullptr, vdlg::mbOK,
                        vstock::iconEMark);
  }
  parameters.DisposeList();
  auto* entry = new CEditorProcListElem;
  entry->Kind = qk_desc::pekPrivate;
  const std::string signature = std::string(name) + decoration;
  const std::string heading = WithoutSemicolon(std::string(name) + declaration);
  rtbase::StrAssign(qk_iprc::kEntryNameHigh, entry->Name, DWORD(signature.size()), signature.c_str());
  rtbase::StrAssign(qk_iprc::kEntryHeaderHigh, entry->Header, DWORD(heading.size()), heading.c_str());
  entry->ResultType = resultType;
  entry->CreateEmptyProcedure();
  entry->Flags |= qk_iprc::pfModified;
  // The list takes the entry over at its end, where OpenProcedure looks for it. Name, heading and
  // empty text are already filled in.
  Procedures->Append(entry);
  if (Inspector) Inspector->InspectorState |= isModified;
  // "<nová procedura>" becomes the new procedure's item; a fresh one follows.
  vcont::CTreeViewerTreeElem* users = Heading(kUserHeadingId);
  // The placeholder's item is reused instead of inserting one: it takes the next counter value as
  // its id, which frees kNewProcedureId for the item appended below. The new procedure stays at
  // the end even with sorting on, until the tree is filled again.
  if (vcont::CTreeViewerTreeElem* added = Tree->GetElementOfId(kNewProcedureId)) {
    Tree->SetText(added, entry->Header);
    Tree->SetIcons(added, qk_bmp::piTreeProcUser, nullptr);
    entry->TreeId = ++ItemCounter;
    added->Id = std::uint32_t(entry->TreeId);
  }
  vcont::CTreeViewerTreeElem* fresh = Tree->Append(users, qk_sdi_::_NewProcedureTree, qk_bmp::piTreeProcUserNew, nullptr,
                                                   nullptr, vcont::CTreeViewerTreeElem::kDefaultTextColor, false, false);
  fresh->Id = kNewProcedureId;
  Tree->TreeUpdated();
  // OpenProcedure itself calls with open false and goes on to load the entry, so the two do not
  // call each other in a circle.
  if (open) OpenProcedure(std::uint32_t(entry->TreeId));
  return true;
}

// Works on the current procedure after a confirmation. Its text is not stored or checked first, so
// one with a faulty heading can be removed as well.
void CProceduresEditor::RemoveProcedure() {
  CEditorProcListElem* entry = CurrentEntry();
  if (!entry || !Tree) return;
  vcont::CTreeViewerTreeElem* item = Tree->GetElementOfId(std::uint32_t(entry->TreeId));
  const std::string question = std::string(vmsg_::_AreYouSure) + " " + qk_sdi_::_YouWantToRemoveProcedure;
  if (vdlg::DoMessageBox2(this, qk_sdi_::_Warning, question.c_str(), item ? item->Text.c_str() : entry->Header, nullptr,
                          vdlg::mbYesNo, vstock::iconQMark) != vdlg::cmYes)
    return;
  // The entry of an event procedure survives DropProcedure, so it can be opened again at once and
  // the editor shows its empty form.
  if (entry->Kind != qk_desc::pekPrivate) {
    DropProcedure(entry);
    OpenProcedure(std::uint32_t(entry->TreeId));
    return;
  }
  // The following procedure is opened, the previous one after the last.
  std::int32_t next = kNoProcedure;
  // The neighbour is found before the drop, which deletes the item and shifts its siblings. With
  // A, B, C and the new-procedure item, removing B leads to C and removing C leads back to B.
  // Removing a lone A finds no neighbour, and the user heading is shown.
  if (item && item->Parent()) {
    const auto& siblings = item->Parent()->Children();
    for (std::size_t i = 0; i < siblings.size(); ++i)
      if (siblings[i].get() == item) {
        if (i + 1 < siblings.size() && siblings[i + 1]->Id != kNewProcedureId) next = std::int32_t(siblings[i + 1]->Id);
        else if (i > 0) next = std::int32_t(siblings[i - 1]->Id);
        break;
      }
  }
  DropProcedure(entry);
  Current = kNoProcedure;
  if (next != kNoProcedure && EntryOfId(next)) {
    OpenProcedure(std::uint32_t(next));
  } else {
    Tree->SelectItem(Heading(kUserHeadingId));
    ShowInformation(kUserHeadingId);
  }
}

// Looks for the whole signature first and then for the name alone, so a signature remembered in
// the registry still finds its procedure after its parameters have changed. Among several of the
// same name, the fallback takes the first in the list.
bool CProceduresEditor::SelectProcedure(const std::string& signature) {
  for (CEditorProcListElem* e = qk_iprc::FirstEntry(Procedures); e; e = qk_iprc::NextEntry(e))
    if (signature == e->Name) return OpenProcedure(std::uint32_t(e->TreeId));
  const std::string name = NameOf(signature.c_str());
  for (CEditorProcListElem* e = qk_iprc::FirstEntry(Procedures); e; e = qk_iprc::NextEntry(e))
    if (name == NameOf(e->Name)) return OpenProcedure(std::uint32_t(e->TreeId));
  return false;
}

void CProceduresEditor::SortProcedures() {
  if (!Editor) return;
  // The cursor is taken before the text is read back: reading the whole
  // text block moves the text view's cursor.
  const DWORD line = Editor->TextView ? Editor->TextView->Line : 0;
  const DWORD column = Editor->TextView ? Editor->TextView->Column : 0;
  if (!StoreProcedure()) return;
  // The order changes only after the text was accepted; on a refusal the tree, the flag and the
  // check marks stay as they were.
  SortByName = !SortByName;
  if (Friends.MenuBar) SortByName ? Friends.MenuBar->Check(cmSortProcedures) : Friends.MenuBar->Uncheck(cmSortProcedures);
  if (Friends.ToolBox) SortByName ? Friends.ToolBox->Check(cmSortProcedures) : Friends.ToolBox->Uncheck(cmSortProcedures);
  // Fetched after storing, which may have renamed or dropped the procedure. The signature is
  // copied because FillProcedureTree clears Current and opens the first entry; the search by
  // signature then leads back.
  CEditorProcListElem* entry = CurrentEntry();
  const std::string signature = entry ? entry->Name : "";
  FillProcedureTree(false);
  if (!signature.empty() && SelectProcedure(signature) && Editor->TextView) {
    Editor->TextView->SetLineIndex(line, column);
    Editor->TextView->FitCursor();
  }
}

// The offset counts from the start of the procedure's text. To reach another procedure, the
// current one must be stored first; if it is refused, the page stays there and the error position
// is not shown.
void CProceduresEditor::GoToError(const CEditorProcListElem* procedure, DWORD offset) {
  if (!procedure || !Editor) return;
  if (Current != procedure->TreeId && !(StoreProcedure() && OpenProcedure(std::uint32_t(procedure->TreeId)))) return;
  Editor->GoToOffset(offset);
  Editor->Select();
}

void CProceduresEditor::InsertExpression() {
  if (Current != kNoProcedure) InsertExpressionAtCursor(this, Inspector, Editor);
}

// --- The page contract --------------------------------------------------------------------------------

bool CProceduresEditor::ActivateEditor() {
  if (!Inspector || !Tree) return false;
  Procedures = Inspector->GetPProcedureList();
  vcont::CTreeViewerTreeElem* selected = Tree->GetSelectedItem();
  bool ok = true;
  // The tree keeps its selection between activations, so the right side is restored from it: a
  // heading brings its pane, another item its procedure.
  if (!selected || selected->Id == kEventHeadingId) ShowInformation(kEventHeadingId);
  else if (selected->Id == kUserHeadingId) ShowInformation(kUserHeadingId);
  else ok = OpenProcedure(selected->Id);
  // Read after the selected item is opened, so a procedure remembered for the class takes
  // precedence over it.
  if (Inspector->GetPInstrument() && !Inspector->ClassName.empty()) {
    char key[kRegistryPathHigh + 1] = "", classKey[kRegistryPathHigh + 1] = "";
    Inspector->GetRegistryPath(kRegistryPathHigh, key, kRegistryPathHigh, classKey);
    LoadEditorState(DWORD(std::strlen(key)), key, DWORD(std::strlen(classKey)), classKey);
  }
  return ok;
}

// The state is saved before the text is checked, so it is written even when the page then stays
// open. False means the text was refused: the selection goes back to the procedure and the page
// remains current.
bool CProceduresEditor::DeactivateEditor() {
  if (Inspector && Inspector->GetPInstrument() && !Inspector->ClassName.empty()) {
    char key[kRegistryPathHigh + 1] = "", classKey[kRegistryPathHigh + 1] = "";
    Inspector->GetRegistryPath(kRegistryPathHigh, key, kRegistryPathHigh, classKey);
    SaveEditorState(DWORD(std::strlen(key)), key, DWORD(std::strlen(classKey)), classKey);
  }
  if (!StoreProcedure()) {
    SelectCurrentItem();
    return false;
  }
  // The list belongs to the inspector. The page lets go of it and ActivateEditor asks for it
  // again, as it may be another by then.
  Procedures = nullptr;
  return true;
}

bool CProceduresEditor::IsEditorModified() { return Editor && Editor->DataModified(); }

view::CMenuBar* CProceduresEditor::GetEditorMenuBar() {
  if (Friends.MenuBar) return Friends.MenuBar;
  // The text view's own bar is the starting material: MakeTextPageMenuBar combines it with the
  // procedure menu, and EnableProcedureCommands counts on the text menus coming after that one.
  view::CMenuBar* own = Friends.Menu(TextView());
  auto* procedure = new view::CPopUpMenu;
  procedure->AddItem(qk_sdi_::_Append, nullptr, kNoMnemonic, qk_sdi_::PiconAppendProcedure,
                     qk_sdi_::GiconAppendProcedure, cmAppendProcedure);
  procedure->AddItem(qk_sdi_::_Remove, nullptr, kNoMnemonic, qk_sdi_::PiconDeleteProcedure,
                     qk_sdi_::GiconDeleteProcedure, cmRemoveProcedure);
  procedure->AddItem(qk_sdi_::_SortByName, nullptr, kNoMnemonic, qk_bmp::piSortProcedures, qk_bmp::piSortProcedures,
                     cmSortProcedures);
  if (SortByName) procedure->Check(cmSortProcedures);
  Friends.MenuBar = MakeTextPageMenuBar(own, qk_sdi_::_Procedure, procedure);
  // A fresh bar knows nothing of the page's state, so the commands are matched to whether a
  // procedure is open.
  EnableProcedureCommands(Current != kNoProcedure);
  return Friends.MenuBar;
}

vtool::CToolBox* CProceduresEditor::GetEditorToolBox() {
  if (Friends.ToolBox) return Friends.ToolBox;
  Friends.ToolBox = MakeTextPageToolBox(Friends.Tools(TextView()), [this](vtool::CToolBox* box) {
    // Button creation can return null, so the size is set only on a button that was really made.
    for (auto [icon, grey, command, help] :
         {std::tuple{qk_sdi_::PiconAppendProcedure, qk_sdi_::GiconAppendProcedure, cmAppendProcedure,
                     qk_sdi_::_AppendProcedure},
          std::tuple{qk_sdi_::PiconDeleteProcedure, qk_sdi_::GiconDeleteProcedure, cmRemoveProcedure,
                     qk_sdi_::_RemoveProcedure}})
      if (vtool::CToolButton* b = box->AddTool(icon, grey, command, help)) b->Rect.w = b->Rect.h = kToolButtonSize;
    if (vtool::CToolCheckBox* t = box->AddCheck(qk_bmp::piSortProcedures, qk_bmp::piSortProcedures, cmSortProcedures,
                                                qk_sdi_::_SortProcedures, SortByName))
      t->Rect.w = t->Rect.h = kToolButtonSize;
    box->AddSpace();
  });
  EnableProcedureCommands(Current != kNoProcedure);
  return Friends.ToolBox;
}

view::CView* CProceduresEditor::GetEditorStatusBar() { return Friends.Status(TextView()); }

void CProceduresEditor::DoneEditorFriends() { Friends.Done(TextView()); }

// Null once Done has dropped the editor, so the destructor can still call DoneEditorFriends
// without reaching into it.
vdata::CDataView* CProceduresEditor::TextView() { return Editor ? Editor->TextView : nullptr; }

// --- State ----------------------------------------------------------------------------------------------

bool CProceduresEditor::LoadEditorState(DWORD keyHigh, const char* key, DWORD classKeyHigh, const char* classKey) {
  (void)keyHigh, (void)classKeyHigh;
  vscan::CRegScannerA s;
  if (!key || !s.Init(0, "", DWORD(std::strlen(key)), key, w32::HKEY_CURRENT_USER)) return false;
  double ratio = 0;
  // The ratio must lie strictly between 0 and 1; with 0 or 1 one half would vanish, so such a
  // value leaves the split as it was.
  if (s.GetKeyReal(DWORD(std::strlen(kSplitValue)), kSplitValue, ratio) && Splitter && ratio > 0 && ratio < 1) {
    Splitter->Ratio = ratio;
    Splitter->Layout();
  }
  bool sort = SortByName;
  if (s.GetKeyBool(DWORD(std::strlen(kSortValue)), kSortValue, sort)) {
    // Sets the flag and the check marks but does not reorder items already in the tree; the new
    // order shows at the next filling.
    SortByName = sort;
    if (Friends.MenuBar) sort ? Friends.MenuBar->Check(cmSortProcedures) : Friends.MenuBar->Uncheck(cmSortProcedures);
    if (Friends.ToolBox) sort ? Friends.ToolBox->Check(cmSortProcedures) : Friends.ToolBox->Uncheck(cmSortProcedures);
  }
  // The known flags separate a stored "closed" from no stored value; without one, the heading
  // keeps its present state.
  eventOpenKnown_ = s.GetKeyBool(DWORD(std::strlen(kEventOpenValue)), kEventOpenValue, eventOpen_);
  userOpenKnown_ = s.GetKeyBool(DWORD(std::strlen(kUserOpenValue)), kUserOpenValue, userOpen_);
  s.Done();
  bool ok = true;
  // The class key counts only with one of these two options set. What it holds overrides the
  // general values read above, and a value absent from it leaves the general one in force.
  if (Inspector && (Inspector->Value & (ioPerClass | ioApplying)) && classKey && classKey[0]) {
    const std::string k = std::string(classKey) + kClassSubKey;
    vscan::CRegScannerA c;
    if (c.Init(0, "", DWORD(k.size()), k.c_str(), w32::HKEY_CURRENT_USER)) {
      char selected[kSelectedHigh + 1] = "";
      if (c.GetKeyStr(DWORD(std::strlen(kSelectedValue)), kSelectedValue, kSelectedHigh + 1, selected) && selected[0])
        SelectProcedure(selected);
      if (c.GetKeyBool(DWORD(std::strlen(kEventOpenValue)), kEventOpenValue, eventOpen_)) eventOpenKnown_ = true;
      if (c.GetKeyBool(DWORD(std::strlen(kUserOpenValue)), kUserOpenValue, userOpen_)) userOpenKnown_ = true;
      c.Done();
    } else {
      // A missing class key makes the result false, yet the general values still apply and the
      // headings are still set below.
      ok = false;
    }
  }
  // Done last, when both keys have been read. Before the tree is first filled Heading returns null
  // and nothing happens.
  if (Tree) {
    for (auto [known, open, id] : {std::tuple{eventOpenKnown_, eventOpen_, kEventHeadingId},
                                   std::tuple{userOpenKnown_, userOpen_, kUserHeadingId}})
      if (known)
        if (vcont::CTreeViewerTreeElem* h = Heading(id)) Tree->SetExpanded(h, open, true);
  }
  return ok;
}

bool CProceduresEditor::SaveEditorState(DWORD keyHigh, const char* key, DWORD classKeyHigh, const char* classKey) {
  (void)keyHigh, (void)classKeyHigh;
  vscan::CRegScannerA s;
  if (!key || !s.Create(0, "", DWORD(std::strlen(key)), key, w32::HKEY_CURRENT_USER)) return false;
  vcont::CTreeViewerTreeElem* events = Heading(kEventHeadingId);
  vcont::CTreeViewerTreeElem* users = Heading(kUserHeadingId);
  // A heading that does not exist is saved as closed.
  const bool eventOpen = events && events->Expanded();
  const bool userOpen = users && users->Expanded();
  if (Splitter) s.SetKeyReal(DWORD(std::strlen(kSplitValue)), kSplitValue, Splitter->Ratio);
  s.SetKeyBool(DWORD(std::strlen(kSortValue)), kSortValue, SortByName);
  s.SetKeyBool(DWORD(std::strlen(kEventOpenValue)), kEventOpenValue, eventOpen);
  s.SetKeyBool(DWORD(std::strlen(kUserOpenValue)), kUserOpenValue, userOpen);
  s.Done();
  if (Inspector && (Inspector->Value & (ioPerClass | ioApplying)) && classKey && classKey[0]) {
    const std::string k = std::string(classKey) + kClassSubKey;
    vscan::CRegScannerA c;
    if (!c.Create(0, "", DWORD(k.size()), k.c_str(), w32::HKEY_CURRENT_USER)) return false;
    CEditorProcListElem* entry = CurrentEntry();
    // With a heading selected there is no current entry and an empty text is written, which
    // LoadEditorState passes over. This also replaces the name of an earlier selection.
    const char* selected = entry ? entry->Name : "";
    c.SetKeyStr(DWORD(std::strlen(kSelectedValue)), kSelectedValue, DWORD(std::strlen(selected)), selected);
    c.SetKeyBool(DWORD(std::strlen(kEventOpenValue)), kEventOpenValue, eventOpen);
    c.SetKeyBool(DWORD(std::strlen(kUserOpenValue)), kUserOpenValue, userOpen);
    c.Done();
  }
  return true;
}

// --- Events ---------------------------------------------------------------------------------------------

void CProceduresEditor::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  // The Tab key moves the focus from the tree to whatever is on the right; elsewhere the key goes
  // on to the base class, so the editor can use it itself.
  if (event->Kind == vcore::evKeyDown && event->Code == kTabKeyCode && Tree && Tree->IsSelected() && Splitter &&
      Splitter->Second()) {
    Splitter->Second()->Select();
    StopEvent(event);
  } else if ((event->Kind & vcore::evAnyCommand) && event->Data == Tree && Tree &&
             (event->Code == vcont::tcSelectionMoved || event->Code == vcont::tcSelectionConfirmed)) {
    StopEvent(event);
    vcont::CTreeViewerTreeElem* selected = Tree->GetSelectedItem();
    // Moving to an item and confirming it both arrive here. The second finds the procedure already
    // open and returns, so the text is not loaded again over fresh edits.
    if (!selected || (Current != kNoProcedure && selected->Id == std::uint32_t(Current))) return;
    // The text is stored before another item is opened. On a refusal the tree has already moved,
    // so its selection is put back to match the editor.
    if (!StoreProcedure()) {
      SelectCurrentItem();
      return;
    }
    if (selected->Id == kEventHeadingId || selected->Id == kUserHeadingId) ShowInformation(selected->Id);
    else OpenProcedure(selected->Id);
    return;
  } else if (event->Kind & vcore::evAnyCommand) {
    switch (event->Code) {
      // The event is stopped before the work starts, since the work can open dialogs and replace
      // views; afterwards nobody handles the same command again.
      case cmAppendProcedure: StopEvent(event); AppendProcedure(true); return;
      case cmRemoveProcedure: StopEvent(event); RemoveProcedure(); return;
      case cmSortProcedures: StopEvent(event); SortProcedures(); return;
      case cmExpressionEditor: StopEvent(event); InsertExpression(); return;
      default: break;
    }
    // Broadcasts that are not the page's own commands also go to the text view directly, and then
    // on to the base class unless their kind was cleared.
    if (event->Kind == vcore::evBroadcast && Editor && Editor->TextView) Editor->TextView->ReceiveEvent(event);
  }
  if (event->Kind != 0) CInspectorEditor::ReceiveEvent(event);
}

// Registers a fill function besides the maker, which lets the tree be filled without the page
// being activated.
void RegisterProceduresPage() { RegisterEditorMaker(ekProcedures, MakeProceduresPage, FillPage); }

}  // namespace qk_sdi
