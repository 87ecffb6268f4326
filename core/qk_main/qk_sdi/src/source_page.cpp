// The inspector's source text page and the tool box and menu bar of the
// text pages (qk_sdi/source_page.h).
#include "qk_sdi/source_page.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "qk_comp/compiler.h"
#include "qk_comp/messages.h"
#include "qk_comp/textbuffer.h"
#include "qk_expr/tree.h"
#include "qk_iex/editor.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/source_writer.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/vi_editor.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "views/vcont.h"
#include "views/vmenu.h"
#include "views/vtool.h"

namespace qk_sdi {

namespace {

// The source buffer the page writes the instrument's text into.
constexpr DWORD kSourcePageBuffer = qk_expr::kTextBufferId;
// What the writer writes on entering: the body, human-readable.
constexpr DWORD kWriteSelfFlags = 1;
constexpr std::int32_t kNoMnemonic = -1;
// The internal errors of a text view that lends no menu bar or tool box.
constexpr char kNoMenuBar[] = "PMenuBar != 0";
constexpr char kNoToolBar[] = "PToolBar != 0";

// Tells whether a text tool's command is on the list of those the inspector's tool box leaves out.
bool Dropped(std::uint32_t command) {
  return std::find(std::begin(kDroppedTextCommands), std::end(kDroppedTextCommands), command) !=
         std::end(kDroppedTextCommands);
}

// The maker RegisterSourcePage registers for ekSource. It returns a page that is initialised but
// not yet filled; ActivateEditor writes the text.
CInspectorEditor* MakeSourcePage(const vcore::TRect& rect, CInstrumentInspector* inspector) {
  auto* page = new CSourceEditor;
  page->Init(rect, inspector);
  return page;
}


}  // namespace

// --- The text pages' tool box and menu bar ------------------------------------------------------

vtool::CToolBox* MakeTextPageToolBox(view::CView* textTools, const std::function<void(vtool::CToolBox*)>& pageTools) {
  // Builds a new box by copying buttons, so the text view's own box stays as it was. The order is
  // inspector tools, text tools, the page's tools, the expression editor, help. If textTools is
  // null or no CToolBox, its group and the space after it are left out.
  vtool::CToolBox* box = MakeInspectorToolBox();
  box->AddSpace();
  if (auto* tools = dynamic_cast<vtool::CToolBox*>(textTools)) {
    for (view::CView* v : tools->Children()) {
      // Children that aren't buttons are passed over, so the text box's own spacing isn't carried
      // across.
      auto* b = dynamic_cast<vtool::CToolButton*>(v);
      if (!b || Dropped(b->Command)) continue;
      // Must be tested before the plain case: a check box also arrives here as a CToolButton and
      // would otherwise be copied without its checked state.
      if (auto* check = dynamic_cast<vtool::CToolCheckBox*>(b))
        box->AddCheck(check->Icon, check->GreyIcon, check->Command, check->HelpText().c_str(), check->Checked());
      else if (vtool::CToolButton* made = box->AddTool(b->Icon, b->GreyIcon, b->Command, b->HelpText().c_str()))
        made->Rect.w = made->Rect.h = kToolButtonSize;
    }
    box->AddSpace();
  }
  if (pageTools) pageTools(box);
  if (vtool::CToolButton* b = box->AddTool(qk_sdi_::PiconExpressionEditor, qk_sdi_::GiconExpressionEditor,
                                           cmExpressionEditor, qk_sdi_::_ExpressionEditor))
    b->Rect.w = b->Rect.h = kToolButtonSize;
  AddHelpButtons(box);
  return box;
}

// Assembles the inspector's menu, the optional page menu, the text view's menus and help, in that
// order. The text view's first item is skipped: a text bar of A, B, C contributes B and C. This
// empties textMenu of its submenus, so the same bar can't serve as the source twice.
view::CMenuBar* MakeTextPageMenuBar(view::CMenuBar* textMenu, const char* pageTitle, view::CPopUpMenu* pageMenu) {
  auto* bar = new view::CMenuBar;
  AddInspectorMenu(bar, true);
  if (pageMenu) bar->AddMenu(pageTitle ? pageTitle : "", kNoMnemonic, nullptr, nullptr, pageMenu);
  if (textMenu)
    for (std::size_t i = 1; i < textMenu->Items().size(); ++i) {
      view::TMenuItemRec* item = textMenu->MutableItem(i);
      if (!item) break;
      // release hands the submenu over to the new bar; the lent bar must no longer own it, or both
      // would delete it. On a second pass Sub would be null and the entry would turn into a plain
      // command item.
      if (item->Sub)
        bar->AddMenu(item->Text.c_str(), item->Mnemonic, item->Icon, item->GreyIcon, item->Sub.release());
      else
        bar->AddItem(item->Text.c_str(), item->Shortcut.c_str(), item->Mnemonic, item->Icon, item->GreyIcon,
                     item->Command);
    }
  AddHelpMenu(bar);
  // Called once the last menu is in place, help included.
  bar->InitItems();
  return bar;
}

// --- What a text page borrows ---------------------------------------------------------------------

view::CMenuBar* TTextPageFriends::Menu(vdata::CDataView* textView) {
  // Lent records that the view gave something, which obliges Done to call DoneFriendWinViews. A
  // null view and a view without a menu bar are both reported as an internal error.
  view::CMenuBar* own = textView ? textView->InitFriendMenu() : nullptr;
  Lent = Lent || own;
  if (!own) qk_expr::AssertionFailed(kNoMenuBar);
  return own;
}

view::CView* TTextPageFriends::Tools(vdata::CDataView* textView) {
  view::CView* own = textView ? textView->InitFriendToolBox() : nullptr;
  Lent = Lent || own;
  if (!own) qk_expr::AssertionFailed(kNoToolBar);
  return own;
}

view::CView* TTextPageFriends::Status(vdata::CDataView* textView) {
  // StatusAsked remembers the question, not the answer: a view without a status bar is asked once,
  // and null is a valid result here, unlike for the menu and the tools. A call without a view
  // doesn't count as asking.
  if (!StatusAsked && textView) {
    StatusAsked = true;
    StatusBar = textView->InitFriendStatusBar();
    Lent = Lent || StatusBar;
  }
  return StatusBar;
}

// Ends the page's own bar and box first, then lets the text view take down what it lent. The
// status bar belongs to the view, so it is merely detached from its owner and not deleted. The
// final resets make a later request start afresh and a repeated call find nothing lent.
void TTextPageFriends::Done(vdata::CDataView* textView) {
  EndPageViews({MenuBar, ToolBox});
  MenuBar = nullptr;
  ToolBox = nullptr;
  if (StatusBar && StatusBar->Owner) StatusBar->Owner->Forget(StatusBar);
  if (Lent && textView) textView->DoneFriendWinViews();
  Lent = false;
  StatusBar = nullptr;
  StatusAsked = false;
}

// Opens the expression editor at the owner's position and puts its result at the cursor. An empty
// result leaves the text and its modified state alone.
void InsertExpressionAtCursor(view::CNodeView* owner, CInstrumentInspector* inspector, qk_sdiv::CVIEditor* editor) {
  if (!owner || !inspector || !editor) return;
  vdstr::TDStringA* text = nullptr;
  vcom::CRect rect;
  rect.Init(owner->Rect.x, owner->Rect.y, 0, 0);
  if (qk_iex::DoExpressionEditor(rect, owner, inspector->PCompiler, inspector->LocalFrame, &text)) {
    const char* chars = nullptr;
    DWORD length = 0;
    utilkit::DStrGet(text, chars, length);
    if (chars && length) {
      editor->InsertTextToCursorPos(chars, length);
      // An insertion is an edit of the text like any typed one.
      editor->SetModified(true);
    }
  }
  // Stands outside the dialog's success branch because the block has to be freed whenever one was
  // returned. It must come after the insertion, which still uses chars.
  if (text) {
    void* block = text;
    rtbase::StorageFree(block);
  }
}

// --- CSourceEditor --------------------------------------------------------------------------------

CSourceEditor::CSourceEditor() = default;

// Covers a page destroyed without Done. After Done the editor pointer is null and nothing is
// marked as lent, so the repeated call has no lent views to return.
CSourceEditor::~CSourceEditor() { DoneEditorFriends(); }

// Puts the name label and name box in a top row and gives the editor the rest. Widths and heights
// are held at zero or above, so a rectangle smaller than the row doesn't produce negative sizes.
void CSourceEditor::Init(const vcore::TRect& rect, CInstrumentInspector* inspector) {
  CInspectorEditor::Init(rect, inspector);
  const std::int32_t labelW = vgr::GetTextW(vgr::DefaultFont(), DWORD(std::strlen(qk_sdi_::_InstrumentName)),
                                            qk_sdi_::_InstrumentName);
  const std::int32_t textH = vgr::GetTextD(vgr::DefaultFont());
  NameLabel = new vcont::CStaticText;
  NameLabel->Init(vcore::TRect{0, kNameLabelTop, labelW, textH}, qk_sdi_::_InstrumentName);
  Register(NameLabel);
  const std::int32_t boxX = labelW + kNameBoxGap;
  // The same margin above and below the text, which lines the label's text up with the middle of
  // the box.
  const std::int32_t boxH = textH + 2 * kNameLabelTop;
  NameBox = new vcont::CEditBox;
  NameBox->Init(vcore::TRect{boxX, 0, std::max(0, rect.w - boxX), boxH}, kInstrumentNameHigh, "");
  NameBox->Resize = kNameBoxGravity;
  Register(NameBox);
  const std::int32_t editorY = boxH + kEditorGap;
  Editor = new qk_sdiv::CVIEditor;
  Editor->Init(vcore::TRect{0, editorY, rect.w, std::max(0, rect.h - editorY)});
  if (Editor->TextView) Editor->TextView->Options |= kEditorTextOption;
  Register(Editor);
}

void CSourceEditor::Done() {
  // Must come before Editor is cleared: the friends are given back through TextView(), which
  // returns null once Editor is null, and DoneFriendWinViews would then be skipped.
  DoneEditorFriends();
  // The node view ends the children; the page no longer reaches them.
  Editor = nullptr;
  NameBox = nullptr;
  NameLabel = nullptr;
  CInspectorEditor::Done();
}

vdata::CDataView* CSourceEditor::TextView() { return Editor ? Editor->TextView : nullptr; }

void CSourceEditor::ClearEditorData() {
  if (NameBox) NameBox->SetText("");
  if (Editor) Editor->Clear();
}

// Generates the text anew from the inspector's cell tree into the editor. On failure the page is
// left empty, the reason is shown and false is returned.
bool CSourceEditor::ActivateEditor() {
  ClearEditorData();
  if (!Inspector || !Inspector->PCompiler || !Editor) return false;
  qk_comp::CCompiler* compiler = Inspector->PCompiler;
  // Cut to the length the name box is limited to, because IsEditorModified compares the box with
  // this copy; an uncut long name would look edited at once.
  InstrumentName = Inspector->GetInstrumentName(Inspector->CellTree).substr(0, kInstrumentNameHigh);
  char message[kPaneMessageHigh + 1] = "";
  qk_expr::CSourceTextBuffer* buffer = nullptr;
  auto* text = compiler->GetSourceBuffer(kSourcePageBuffer, buffer) ? dynamic_cast<qk_comp::CTextBuffer*>(buffer)
                                                                     : nullptr;
  if (!text) {
    ShowRefusal(this, qk_comp_::_Cannot_write_text);
    return false;
  }
  // Connects the buffer to the editor's text view while the writer runs. The connection is undone
  // below on success and failure alike, so the compiler's buffer doesn't keep pointing at a view
  // that may go away.
  text->Init(Editor->TextView);
  // The compiler's current source text is remembered because generating works on this page's
  // buffer; it is put back before the result is examined.
  qk_expr::CSourceTextBuffer* active = compiler->PSourceText;
  bool ok = compiler->PrepareGenerate(kPaneMessageHigh, message, text, true);
  if (ok) {
    qk_vinst::CInstrument* instrument = Inspector->GetPInstrument();
    CInspectorSourceWriter writer;
    writer.Init(compiler, DWORD(InstrumentName.size()), InstrumentName.c_str(),
                instrument ? instrument->ClassHandle : qk_vinst::kNoClass, Inspector->CellTree, Inspector->LocalFrame,
                Inspector->GetPProcedureList(), &Inspector->SourceMarks, Editor, false);
    // Runs only if PrepareGenerate succeeded; either step may leave its reason in message for the
    // refusal.
    ok = writer.WriteSelf(kPaneMessageHigh, message, kWriteSelfFlags);
    writer.Done();
  }
  compiler->PSourceText = active;
  text->Init(nullptr);
  if (!ok) {
    ClearEditorData();
    ShowRefusal(this, message);
    return false;
  }
  NameBox->SetText(InstrumentName.c_str());
  Editor->GoToOffset(0);
  // Comes after the writing, so that the generated text doesn't count as the user's edit and
  // trigger a compile on leaving.
  Editor->SetModified(false);
  Editor->Select();
  return true;
}

// Either an edited text or a changed name counts. The name is compared after the same cut as in
// ActivateEditor.
bool CSourceEditor::IsEditorModified() {
  if (Editor && Editor->DataModified()) return true;
  return NameBox && NameBox->Text().substr(0, kInstrumentNameHigh) != InstrumentName;
}

// Takes the page's edits back into the inspector. A changed name goes straight into its cell; a
// changed text is compiled into a temporary clone, from which the inspector's data are rebuilt.
// False means the page can't be left with its text taken over; a new name has by then already
// reached the cell.
bool CSourceEditor::DeactivateEditor() {
  if (!Inspector || !Inspector->GetPInstrument() || !Inspector->PCompiler) return false;
  const std::string name = NameBox ? NameBox->Text().substr(0, kInstrumentNameHigh) : InstrumentName;
  // The name alone goes into the name cell; no compile is needed for it.
  CSyntaxListElem* keyword = FirstCell(Inspector->CellTree);
  if (keyword && keyword->Children && keyword->Children->last) {
    auto* nameCell = static_cast<CSyntaxListElem*>(keyword->Children->last);
    if (nameCell->Text != name) {
      Inspector->InspectorState |= isModified;
      nameCell->SetModified(true);
      nameCell->Text = name;
    }
  }
  // With the text untouched, the cell tree is still valid and no compile is needed. InstrumentName
  // is updated so that the page no longer reports the name as modified.
  if (!Editor || !Editor->DataModified()) {
    InstrumentName = name;
    return true;
  }
  Inspector->InspectorState |= isModified;
  qk_vinst::CInstrument* instrument = Inspector->GetPInstrument();
  qk_comp::CCompiler* compiler = Inspector->PCompiler;
  // The editor's lines, unchanged, through the compiler's clone making.
  Inspector->ResetErrors();
  CInspectorSourceWriter writer;
  // Here the writer's last argument is true, where ActivateEditor passes false: the lines now go
  // from the editor to the compiler.
  writer.Init(compiler, DWORD(name.size()), name.c_str(), instrument->ClassHandle, Inspector->CellTree,
              Inspector->LocalFrame, nullptr, &Inspector->SourceMarks, Editor, true);
  char message[kPaneMessageHigh + 1] = "";
  qk_vinst::CInstrument* made = nullptr;
  // Success needs both the compiler's consent and a clone; a clone returned along with a failure
  // is destroyed below.
  const bool ok = compiler->GetInstrumentClone(kPaneMessageHigh, message, made, &writer, true) && made;
  writer.Done();
  if (!ok) {
    if (made) qk_vinst::DestroyInstrument(made);
    Inspector->SetErrors();
    return false;
  }
  if (made->Owner) made->Owner->Forget(made);
  // The limit leaves room for the terminating zero in the fixed name field.
  rtbase::StrAssign(sizeof made->Name.Text - 1, made->Name.Text, DWORD(name.size()), name.c_str());
  auto* entry = static_cast<CInstrumentSyntaxListElem*>(Inspector->Instruments.first);
  // The state must be saved before the data it describes are cleared; LoadInspectorState restores
  // it once the new data are in place.
  Inspector->SaveInspectorState();
  Inspector->ClearInspectorData();
  // The entry points at the clone just while PrepareInspectorData reads it. The real instrument is
  // put back before the clone is destroyed, so the entry never refers to a destroyed one and the
  // inspector goes on working for the original.
  entry->Instrument = made;
  Inspector->PrepareInspectorData();
  entry->Instrument = instrument;
  qk_vinst::DestroyInstrument(made);
  Inspector->SetInspectorData();
  Inspector->LoadInspectorState();
  // Set again because the state was cleared and reloaded since the first time, and the reload may
  // bring back flags saved earlier.
  Inspector->InspectorState |= isModified;
  InstrumentName = name;
  return true;
}

void CSourceEditor::InsertExpression() { InsertExpressionAtCursor(this, Inspector, Editor); }

// Turns a position in the compiled source into one in the editor by subtracting where the copied
// text starts: with a start of 40, position 52 becomes 12. An error before that start goes to
// offset 0, since the unsigned difference would wrap around.
void CSourceEditor::GoToError(DWORD position) {
  if (!Editor || !Inspector) return;
  const DWORD start = Inspector->SourceMarks.CopiedStart;
  Editor->GoToOffset(position > start ? position - start : 0);
  Editor->Select();
}

// The base class goes first, and a Kind of 0 afterwards means it has used the event up. Setting
// Kind to 0 here tells later receivers the same about the expression editor's command.
void CSourceEditor::ReceiveEvent(vcore::TEvent* event) {
  CInspectorEditor::ReceiveEvent(event);
  if (!event || event->Kind == 0) return;
  if ((event->Kind & (vcore::evCommand | vcore::evBroadcast)) && event->Code == cmExpressionEditor) {
    InsertExpression();
    event->Kind = 0;
    return;
  }
  // Broadcasts are also handed to the text view directly.
  if (event->Kind == vcore::evBroadcast)
    if (vdata::CDataView* view = TextView()) view->ReceiveEvent(event);
}

view::CMenuBar* CSourceEditor::GetEditorMenuBar() {
  // Built on first request and kept until DoneEditorFriends. Keeping it matters, because building
  // it moves the submenus out of the text view's bar.
  if (!Friends.MenuBar) Friends.MenuBar = MakeTextPageMenuBar(Friends.Menu(TextView()));
  return Friends.MenuBar;
}

vtool::CToolBox* CSourceEditor::GetEditorToolBox() {
  if (!Friends.ToolBox) Friends.ToolBox = MakeTextPageToolBox(Friends.Tools(TextView()));
  return Friends.ToolBox;
}

view::CView* CSourceEditor::GetEditorStatusBar() { return Friends.Status(TextView()); }

// The one route by which Done and the destructor return the borrowed views; it needs Editor still
// set to reach the lender.
void CSourceEditor::DoneEditorFriends() { Friends.Done(TextView()); }

// Has to run before the inspector can make a page for ekSource through this maker.
void RegisterSourcePage() { RegisterEditorMaker(ekSource, MakeSourcePage); }

}  // namespace qk_sdi
