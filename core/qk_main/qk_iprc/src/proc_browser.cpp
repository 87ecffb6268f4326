// The procedure browser: its pane, the modal window, the box and the
// pop-up box (qk_iprc/proc_browser.h).
#include "qk_iprc/proc_browser.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "compiler_text.h"
#include "modal_run.h"
#include "dbgcon/dbgcon.h"
#include "qk_bmp/icons.h"
#include "qk_comp/compiler.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/signature.h"
#include "qk_expr/tree.h"
#include "qk_iex/editor.h"
#include "qk_iprc/proc_entries.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/expression_box.h"
#include "qk_sdiv/instrument_choosers.h"
#include "qk_serv/instrument_manager.h"
#include "qk_vinst/instrument.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vdata.h"
#include "views/vmsg.h"
#include "views/vtape.h"

namespace qk_iprc {

namespace {

// Appended to the call text in SetProcedure, so that a complete call is followed by a semicolon
// token. Finding that token is how the method knows that nothing else stood after the call.
constexpr char kTextEnd[] = ";;";
constexpr char kDot[] = ".";
constexpr char kArgumentsStart = '(';
// The wild letter of a value type (0 to 14), the mark of a whole array
// and of a data element passed by reference.
constexpr char kWildLetters[] = "??lnnnnnnnn!u*s";
// Last valid index into kWildLetters. Type 2 gives "l", types 3 to 10 give "n" and type 14 gives
// "s"; CallSignature sends anything higher to kOtherItemType before indexing.
constexpr DWORD kLastLetterType = 14;
// Index 13 holds "*", the letter for an argument whose type has no letter of its own.
constexpr DWORD kOtherItemType = 13;
constexpr char kWholeArrayMark = qk_expr::kSigArray;
constexpr char kReferenceMark = qk_expr::kSigByRef;
// Texts of the arguments rebuilt from a call.
constexpr char kThisName[] = "this";
constexpr char kIndexOpen[] = "[ ";
constexpr char kIndexClose[] = " ]";
constexpr char kAttributeMark[] = ":";
// As elsewhere here, a "high" is the last index of a buffer and not its size: 255 goes with an
// array of 256 characters.
constexpr DWORD kReadErrorHigh = 255;
constexpr DWORD kArgumentHigh = 2047;
constexpr DWORD kElementNameHigh = 127;
// The debug line of an administrator that knows a handle but gives no
// instrument.
constexpr char kNoInstrumentAssertion[] = "PInstr != 0";
// The pop-up box's own initialisation: an empty caption, option 1.
constexpr bool kPopUpScrollBars = true;

// Turns a caller's text with its high into a string. A null text counts as empty, so the callers
// need no null test of their own.
std::string Bounded(DWORD high, const char* text) {
  return text != nullptr ? std::string(text, rtbase::StrLength(high, text)) : std::string();
}

// The counterpart of Bounded for output: high limits what is written to the caller's buffer, and a
// null buffer is skipped.
void CopyOut(const std::string& text, DWORD high, char* out) {
  if (out != nullptr) rtbase::StrAssign(high, out, DWORD(text.size()), text.c_str());
}

// The length comes from the string itself and not from a search for a terminator; a description
// without characters gives an empty string.
std::string DescriptionText(const vdstr::TDStringA* description) {
  const char* chars = nullptr;
  DWORD length = 0;
  utilkit::DStrGet(description, chars, length);
  return std::string(chars != nullptr ? chars : "", length);
}

// Kinds other than the three named ones get a null icon, so their rows are added without a
// picture.
vgr::TIcon KindIcon(qk_desc::TDescribeProcedureKind kind) {
  switch (kind) {
    case qk_desc::pekEvent: return qk_bmp::piTreeProcEvent;
    case qk_desc::pekPrivate: return qk_bmp::piTreeProcUser;
    case qk_desc::pekMethod: return qk_bmp::piTreeProcNative;
    default: return nullptr;
  }
}

void FreeEntries(vlist::CList& list) { list.DisposeList(); }

// An argument that is a literal: a constant the run-time reader keeps as
// a value, and the development compiler as a constant tree.
bool IsLiteral(const qk_expr::TParameter& a) {
  return a.Flag == qk_expr::pfConstant ||
         (a.Flag == qk_expr::pfExpression && a.Expression != nullptr && a.Expression->Kind == qk_expr::etConst);
}

// One argument of a call read back as the grid shows it.
std::string ArgumentText(qk_comp::CCompiler& compiler, const qk_expr::TParameter& a) {
  // One buffer serves both calls of RebuildExpression. That works because the element name is
  // collected in out, and the buffer is copied there as soon as the index is rebuilt.
  char text[kArgumentHigh + 1] = "";
  switch (a.Flag) {
    case qk_expr::pfExpression:
      // A literal is a constant argument, which the grid leaves empty.
      if (IsLiteral(a)) return "";
      compiler.RebuildExpression(a.Expression, kArgumentHigh, text);
      return text;
    case qk_expr::pfDataElement:
    case qk_expr::pfRefDataElement:
    case qk_expr::pfVarDataElement:
    case qk_expr::pfArray: {
      // Without its element the argument has no name to show, so the cell stays empty.
      if (a.DataElement == nullptr) return "";
      // Only the two by-reference flags get "&"; a plain element or a whole array starts with its
      // name. A reference to Speed with the index i ends up as "&Speed[ i ]".
      std::string out = a.Flag == qk_expr::pfRefDataElement || a.Flag == qk_expr::pfVarDataElement ? "&" : "";
      // The name flags carry the way the name was written in the call: as "this", in its long form
      // or in its short one. Following them lets the grid show the same spelling.
      if ((a.NameFlags & qk_expr::kWriteNameThis) != 0) {
        out += kThisName;
      } else {
        char name[kElementNameHigh + 1] = "";
        if ((a.NameFlags & qk_expr::kWriteNameLong) != 0) a.DataElement->GetLongName(kElementNameHigh, name, false);
        else a.DataElement->GetName(kElementNameHigh, name, false);
        out += name;
      }
      if (a.IndexExpression != nullptr) {
        compiler.RebuildExpression(a.IndexExpression, kArgumentHigh, text);
        out += kIndexOpen + std::string(text) + kIndexClose;
      }
      // The lower bound is tested first, so the difference used as an index runs from 0 to
      // kAttributeSlots - 1. Smaller attribute values add nothing to the text.
      if (a.Attribute >= qk_keyw::kFirstNamedAttribute &&
          a.Attribute - qk_keyw::kFirstNamedAttribute < qk_keyw::kAttributeSlots) {
        const qk_err::TRecordRef& r = qk_keyw::attributes[a.Attribute - qk_keyw::kFirstNamedAttribute];
        // A slot may have no text; then the colon is left out as well.
        if (r.Text != nullptr) {
          out += kAttributeMark;
          out += Bounded(r.High, r.Text);
        }
      }
      return out;
    }
    // Constants arrive here too, and like literal expressions they leave the cell empty.
    default: return "";
  }
}

// The call's signature: the name, "#" and a wild letter an argument.
std::string CallSignature(qk_comp::CCompiler& compiler, const std::string& name, const qk_expr::TParameter* args,
                          DWORD count) {
  // Builds the key that SetProcedure compares with the described signatures, so both must follow
  // the same letter scheme. An argument of type 3 given by reference adds kReferenceMark and then
  // "n"; a constant of type 14 adds just "s".
  std::string signature = name + qk_expr::kSigSeparator;
  for (DWORD i = 0; i < count; ++i) {
    const qk_expr::TParameter& a = args[i];
    // Stays in force for a flag the switch does not handle, so such an argument still takes one
    // place in the signature, as "*".
    DWORD type = kOtherItemType;
    switch (a.Flag) {
      case qk_expr::pfDataElement:
      case qk_expr::pfRefDataElement:
      case qk_expr::pfVarDataElement:
      case qk_expr::pfArray:
        // The mask is applied before the type is encoded; whether the argument goes by reference
        // is told by the flag, through the mark below.
        type = qk_expr::EncodeValueType(a.ValueType & qk_expr::kByRefTypeMask);
        if (a.Flag == qk_expr::pfArray) signature += kWholeArrayMark;
        // A data element given by reference fits only a by-reference
        // parameter, which the described signatures mark so.
        else if (a.Flag != qk_expr::pfDataElement) signature += kReferenceMark;
        break;
      case qk_expr::pfExpression: type = compiler.GetExpressionType(a.Expression); break;
      case qk_expr::pfConstant: type = a.Constant.Type; break;
      default: break;
    }
    // The letter follows its mark. A type of 20, for example, is above 14 and is written as "*".
    signature += kWildLetters[type <= kLastLetterType ? type : kOtherItemType];
  }
  return signature;
}

}  // namespace

// --- CBrowserProcEnum -------------------------------------------------------------------------------

void CBrowserProcEnum::EnumeratedSignature(bool, DWORD kinds, DWORD sigHigh, const char* signature,
                                           const vdstr::TDStringA* description, void*) {
  // The row text is the description, or the bare signature when there is none. It is cut once,
  // before both uses, so the list row and the entry start from the same text; SetProcedure relies
  // on this when it looks up a row by its declaration.
  std::string declaration = DescriptionText(description);
  if (declaration.empty()) declaration = Bounded(sigHigh, signature);
  if (declaration.size() > kBrowserLineHigh + 1) declaration.resize(kBrowserLineHigh + 1);
  // The list box and the entry list are independent targets. CreateProceduresList sets both, while
  // SetProcedure sets only the entries and so can search without touching the screen.
  if (ListBox != nullptr) ListBox->AddString(declaration.c_str(), KindIcon(qk_desc::PEKSetToPEK(kinds)));
  if (Entries != nullptr) {
    // The entry passes to the list it is appended to, and whoever set Entries must release it with
    // FreeEntries.
    auto* e = utilkit::StorageNew<CBrowserProcListElem>();
    rtbase::StrAssign(kBrowserSignatureHigh, e->Signature, sigHigh, signature != nullptr ? signature : "");
    CopyOut(declaration, kBrowserDeclarationHigh, e->Declaration);
    Entries->Append(e);
  }
}

// --- CBrowserSplitter -------------------------------------------------------------------------------

void CBrowserSplitter::PaintBar(const vcore::TRect& bar) {
  vgr::TGContext* gc = vgr::GetPGraphicsContext();
  // Both colours are saved before they are replaced, because the setters below change the context
  // they are read from.
  const vgr::TColor top = gc->TShadow, bottom = gc->BShadow;
  // The outer frame in the context's inner shades, the inner one in its
  // top and bottom shadow colours: a raised double frame.
  vgr::SetGCTShadow(gc->TShadowAlt);
  vgr::SetGCBShadow(gc->BShadowAlt);
  vgr::ShadedFrameFill(bar.x, bar.y, bar.w, bar.h, 1);
  // Restoring the colours serves two ends: the inner frame needs them, and later painting in the
  // same context finds them unchanged.
  vgr::SetGCTShadow(top);
  vgr::SetGCBShadow(bottom);
  // One pixel inside the outer frame on each side. A bar narrower than 2 would give a negative
  // size, hence the lower limit of 0.
  vgr::ShadedFrame(bar.x + 1, bar.y + 1, std::max(0, bar.w - 2), std::max(0, bar.h - 2), 1);
}

// --- CProcedureBrowserPane --------------------------------------------------------------------------

CProcedureBrowserPane::~CProcedureBrowserPane() {
  // Works with or without an earlier Done: that method sets container_ to null, and then only the
  // entries and the owned views are left to handle.
  FreeBrowserEntries();
  // The container ends before the sheet it holds.
  if (container_ != nullptr) {
    if (SheetHost != nullptr) SheetHost->Forget(container_);
    delete container_;
  }
  // own_ is destroyed after this body, so the views are taken off the pane while they still exist.
  for (auto& v : own_) Forget(v.get());
}

void CProcedureBrowserPane::FreeBrowserEntries() { FreeEntries(BrowserEntries); }

// Builds the tree on the left and, on the right, the parameter grid above the procedure list. The
// compiler, stack frame, instrument, entries and call buffer are kept as pointers, so they must
// outlive their use by the pane. The entries may be null; then the pane's own instrument is listed
// from its description like the others.
void CProcedureBrowserPane::Init(const vcore::TRect& rect, qk_comp::CCompiler* compiler,
                                 qk_expr::CStackFrame* stackFrame, qk_vinst::CInstrument* instrument,
                                 vlist::CBList* entries, DWORD classesHigh, const char* classes, DWORD callHigh,
                                 char* call) {
  view::CNodeView::Init(rect);
  Compiler = compiler;
  StackFrame = stackFrame;
  Instrument = instrument;
  Entries = entries;
  CallHigh = callHigh;
  Call = call;
  // Hands each view to own_ straight after its creation. The container is deliberately not passed
  // here, since it has to go before the grid it holds.
  const auto own = [&](view::CView* v) { own_.emplace_back(v); };
  Outer = new CBrowserSplitter;
  own(Outer);
  Outer->Init(vcore::TRect{0, 0, rect.w, rect.h}, vsplit::smSideBySide);
  Outer->Resize = view::rsFill;
  Register(Outer);
  Tree = new vcont::CTreeViewer;
  own(Tree);
  Tree->Init(vcore::TRect{0, 0, rect.w / 2, rect.h});
  Tree->Receiver = this;
  Inner = new CBrowserSplitter;
  own(Inner);
  Inner->Init(vcore::TRect{0, 0, rect.w / 2, rect.h}, vsplit::smStacked);
  Inner->Ratio = kInnerSplitRatio;
  Inner->KeepRatio = true;
  SheetHost = new view::CNodeView;
  own(SheetHost);
  SheetHost->Init(vcore::TRect{0, 0, rect.w / 2, rect.h / 2});
  List = new vcont::CListBox;
  own(List);
  List->Init(vcore::TRect{0, 0, rect.w / 2, rect.h / 2});
  List->SetAddMethod(vcont::amAppend);
  List->Receiver = this;
  Outer->SetViews(Tree, Inner);
  Inner->SetViews(SheetHost, List);
  // The grid in its container over the whole host, stretching with it.
  Sheet = new CParameterSheet;
  own(Sheet);
  const vcore::TRect hostRect{0, 0, SheetHost->Rect.w, SheetHost->Rect.h};
  Sheet->Init(hostRect, compiler, stackFrame, true);
  container_ = new vdata::CDataContainer;
  container_->Init(hostRect, Sheet);
  container_->Resize = view::rsFill;
  SheetHost->Register(container_);
  // Without a compiler or an instrument manager the tree stays empty, and no instrument can be
  // chosen.
  if (compiler != nullptr && qk_main::PInstrumentManager != nullptr) {
    qk_sdiv::CMyExportInstrInfo info;
    info.TreeViewer = Tree;
    info.Compiler = compiler;
    info.Self = instrument;
    // The filter is limited twice: by the caller's high and by kClassFilterHigh, whichever is
    // smaller.
    info.Classes = Bounded(std::min(classesHigh, kClassFilterHigh), classes);
    info.AllInstances = true;
    qk_main::PInstrumentManager->DescribeClasses(kBrowserClassKinds, info);
    Tree->TreeUpdated();
  }
  // Must come last: SetProcedure looks for the instrument among the tree items just added and
  // fills the list and the grid.
  SetProcedure(callHigh, call);
}

void CProcedureBrowserPane::Done() {
  // A pane ends once, with its owner or by its creator, whichever comes first.
  if (ended_) return;
  ended_ = true;
  // The cell editor is put away first, while the grid and its container still exist.
  if (Sheet != nullptr) Sheet->HideCellEditor(true);
  if (SheetHost != nullptr && container_ != nullptr) {
    SheetHost->Forget(container_);
    container_->Done();
    delete container_;
    // Tells the destructor that the container is gone; otherwise it would be deleted twice.
    container_ = nullptr;
  }
  if (Sheet != nullptr) Sheet->Done();
  view::CDBNodeView::Done();
  // Entries are released here and again in the destructor; the second call finds an emptied list.
  FreeBrowserEntries();
}

// Walks the tree in order and compares handles only on items with a parent. Top items are classes,
// so an Id of theirs that happens to equal the handle is not taken for an instrument.
vcont::CTreeViewerTreeElem* CProcedureBrowserPane::InstrumentItem(std::uint32_t handle) const {
  if (Tree == nullptr) return nullptr;
  for (vcont::CTreeViewerTreeElem* e = Tree->GetFirst(); e != nullptr; e = Tree->GetNext(e))
    if (e->Parent() != nullptr && e->Id == handle) return e;
  return nullptr;
}

// Refills the list for the selected instrument. It is run by a move in the tree and by
// SetProcedure. With a class item or no item selected it returns before clearing, so the previous
// list stays.
void CProcedureBrowserPane::CreateProceduresList() {
  if (Compiler == nullptr || Tree == nullptr || List == nullptr) return;
  vcont::CTreeViewerTreeElem* item = Tree->GetSelectedItem();
  // Class items carry no instrument.
  if (item == nullptr || item->Parent() == nullptr) return;
  // The rows and BrowserEntries are filled together by the enumeration, so they are emptied
  // together.
  List->DeleteAll();
  FreeBrowserEntries();
  std::string name = item->Text;
  // The item for the own instrument may read as the keyword. Replacing it by the real name lets
  // the lookup below find it, and lets Procedure recognise it by comparing names.
  if (name == qk_keyw::kwSELF && Instrument != nullptr) name = Instrument->Name.Text;
  CopyOut(name, kListedNameHigh, ListedName);
  qk::INT handle = -1;
  // If the name has no handle, the list simply stays empty and the grid is still cleared below.
  if (Compiler->Administrator.GetReceiverHandle(kListedNameHigh, ListedName, true, handle)) {
    qk_vinst::CInstrument* instrument = Compiler->Administrator.GetInstrument(handle, nullptr, false);
    if (instrument == nullptr) {
      dbgcon::WriteStr(kNoInstrumentAssertion);
      dbgcon::WriteLn();
    } else if (instrument == Instrument && Entries != nullptr) {
      // For the own instrument the editor's entries are used instead of a description. They also
      // tell whether an event procedure is enabled, which picks one of two icons.
      for (CEditorProcListElem* e = FirstEntry(Entries); e != nullptr; e = NextEntry(e)) {
        vgr::TIcon icon = nullptr;
        if (e->Kind == qk_desc::pekEvent)
          icon = (e->Flags & pfEnabled) != 0 ? qk_bmp::piTreeProcEvent : qk_bmp::piTreeProcDisable;
        else if (e->Kind == qk_desc::pekPrivate)
          icon = qk_bmp::piTreeProcUser;
        List->AddString(e->Header, icon);
      }
    } else {
      CBrowserProcEnum e;
      e.ListBox = List;
      e.Entries = &BrowserEntries;
      instrument->DescribeProcedures(kBrowserProcedureKinds, &e);
    }
  }
  List->InvalidateView();
  // No line is selected yet: the grid shows no parameters.
  if (Sheet != nullptr) {
    // An empty parameter list removes the parameters of the procedure shown before.
    vlist::CList none;
    Sheet->SetParameters(none, false);
  }
}

void CProcedureBrowserPane::ShowSelectedLine() {
  if (List == nullptr || Sheet == nullptr) return;
  const std::int32_t at = List->GetSelIndex();
  // Rows count from 1, so 0 or less means that no row is selected and the grid is left as it is.
  if (at <= 0) return;
  std::string line = List->GetString(at);
  if (line.size() > kSelectedLineHigh + 1) line.resize(kSelectedLineHigh + 1);
  Sheet->SetProcedureHeader(DWORD(line.size()), line.c_str());
}

// Commands are recognised by sender and code together, since the tree and the list both report to
// the pane. Anything else goes on to the base class.
void CProcedureBrowserPane::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if ((event->Kind & vcore::evAnyCommand) != 0) {
    if (event->Data == Tree && Tree != nullptr && event->Code == vcont::tcSelectionMoved) {
      StopEvent(event);
      CreateProceduresList();
      return;
    }
    if (event->Data == List && List != nullptr && event->Code == vcont::ncSelectionMoved) {
      StopEvent(event);
      ShowSelectedLine();
      return;
    }
    if (event->Data == List && List != nullptr && event->Code == vcont::ncSelectionConfirmed) {
      StopEvent(event);
      if (Owner != nullptr) {
        // Confirming a row does not close anything here. A new event is sent to the owner, which
        // decides what to do, because the original one has already been stopped.
        vcore::TEvent ok;
        ok.Kind = vcore::evBroadcast;
        ok.Code = cmConfirmed;
        Owner->ReceiveEvent(&ok);
      }
      return;
    }
  }
  view::CDBNodeView::ReceiveEvent(event);
}

// Takes a written call apart and shows it: read the names, read the arguments, match the
// signature, then fill the controls. Each failure on the way returns or falls through without
// changing the selection, the list or the grid.
void CProcedureBrowserPane::SetProcedure(DWORD high, const char* call) {
  if (Compiler == nullptr) return;
  const std::string text = Bounded(high, call);
  if (text.empty()) return;
  qk_comp::CCompiler& compiler = *Compiler;
  qk_expr::TParameterArray args = nullptr;
  DWORD count = 0;
  DWORD receiver = 0;
  std::string procedure;
  {
    // The reader lives only for this block. The argument array is declared outside it, because it
    // is needed until the grid is filled.
    CCompilerText reader(compiler, text + kTextEnd, Instrument, StackFrame);
    if (!reader.Started()) return;
    char err[kReadErrorHigh + 1] = "";
    vtape::TToken t;
    std::string names[3];
    const auto identifier = [&](std::string& out) {
      if (!compiler.ReadToken(kReadErrorHigh, err, t, false) || t.Kind != vtape::tkIdentifier) return false;
      out.assign(t.Text, t.Length);
      return true;
    };
    // With peek set, the token is looked at but left in place for the next read.
    const auto dot = [&](bool peek) {
      return compiler.ReadToken(kReadErrorHigh, err, t, peek) && t.Kind == vtape::tkPoint;
    };
    if (!identifier(names[0]) || !dot(false) || !identifier(names[1])) return;
    std::string instrument = names[0];
    procedure = names[1];
    // Two or three names are accepted. In "A.B.C(1)" the instrument is B and the procedure C; in
    // "A.B(1)" they are A and B. Peeking matters: in the second form the next token is the
    // parenthesis, which ReadCall still has to find.
    if (dot(true)) {
      dot(false);
      if (!identifier(names[2])) return;
      instrument = names[1];
      procedure = names[2];
    }
    // The names are passed with their last index, hence size less one: "Move" is passed with 3.
    if (!compiler.ReadCall(kReadErrorHigh, err, qk_expr::kNoModule, DWORD(instrument.size() - 1), instrument.c_str(),
                           DWORD(procedure.size() - 1), procedure.c_str(), receiver, args, count))
      return;
    // The call must be the whole text.
    if (!compiler.ReadToken(kReadErrorHigh, err, t, false) || t.Kind != vtape::tkSemicolon) {
      // The arguments have been read by now, so this exit must free them, unlike the earlier ones.
      qk_expr::FreeParameterArray(args, count, &compiler);
      return;
    }
  }
  const std::string signature = CallSignature(compiler, procedure, args, count);
  // The instrument's described procedures are matched first, so that a
  // call the browser cannot show leaves the browser as it was.
  vcont::CTreeViewerTreeElem* item = InstrumentItem(receiver);
  // The instrument is fetched only when the tree has an item for it. One kept out by the class
  // filter therefore counts as not found.
  qk_vinst::CInstrument* instrument =
      item != nullptr ? compiler.Administrator.GetInstrument(qk::INT(receiver), nullptr, false) : nullptr;
  std::string declaration;
  if (instrument != nullptr && !(instrument == Instrument && Entries != nullptr)) {
    vlist::CList described;
    CBrowserProcEnum e;
    e.Entries = &described;
    instrument->DescribeProcedures(kBrowserProcedureKinds, &e);
    // Stops at the first matching entry with a text. The declaration is copied, so it remains
    // valid after the list is freed below.
    for (vlist::CListElem* l = described.first; l != nullptr && declaration.empty(); l = l->next) {
      const auto* b = static_cast<const CBrowserProcListElem*>(l);
      if (signature == b->Signature) declaration = b->Declaration;
    }
    FreeEntries(described);
  }
  if (!declaration.empty()) {
    // The order matters: CreateProceduresList reads the selected item, and it also clears the
    // grid, so the header and the values can only be set afterwards.
    Tree->SelectItem(item);
    CreateProceduresList();
    for (std::int32_t i = 1; i <= List->Count(); ++i)
      if (List->GetString(i) == declaration) {
        List->SetSelIndex(i);
        break;
      }
    Sheet->SetProcedureHeader(DWORD(declaration.size()), declaration.c_str());
    // Arguments count from 0 and grid parameters from 1: args[0] goes to parameter 1. The smaller
    // of the two counts ends the loop.
    for (DWORD n = 0; n < count && n < Sheet->ParameterCount(); ++n)
      Sheet->SetValue(n + 1, ArgumentText(compiler, args[n]));
  }
  // Reached with or without a match, after ArgumentText has made its last use of the arguments.
  qk_expr::FreeParameterArray(args, count, &compiler);
  FreeBrowserEntries();
}

// Puts the call together from the selected row and the grid. For the row "Move(x)" and the
// arguments text "(5)" on the instrument Arm, the row is cut to "Move" and the result is
// "Arm.Move(5)". With no row selected the result is empty.
std::string CProcedureBrowserPane::Procedure() {
  if (Sheet == nullptr || List == nullptr) return "";
  // The cell editor is closed before the arguments are collected from the grid.
  Sheet->HideCellEditor(false);
  const std::string arguments = Sheet->ArgumentsText();
  const std::int32_t at = List->GetSelIndex();
  if (at <= 0) return "";
  std::string line = List->GetString(at).substr(0, kCalledLineHigh + 1);
  line = qk_sdiv::TrimText(line);
  if (line.empty()) return "";
  const std::size_t paren = line.find(kArgumentsStart);
  if (paren != std::string::npos) line.resize(paren);
  std::string call = line + arguments;
  // The own instrument's procedures are written without a prefix. The comparison uses ListedName,
  // the name the list was filled for, and not the current tree selection.
  if (Instrument == nullptr || std::strcmp(ListedName, Instrument->Name.Text) != 0)
    call = std::string(ListedName) + kDot + call;
  return call;
}

void CProcedureBrowserPane::GetProcedure(DWORD high, char* call) { CopyOut(Procedure(), high, call); }

// --- CProcedureBrowser ------------------------------------------------------------------------------

CProcedureBrowser::~CProcedureBrowser() {
  for (auto& v : own_) Forget(v.get());
}

// Only the position of the rectangle is used; the size is fixed. The call buffer serves as input
// here and as output in Exec, so it must remain valid until the window has finished.
void CProcedureBrowser::Init(const vcom::CRect& rect, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame,
                             qk_vinst::CInstrument* instrument, DWORD classesHigh, const char* classes,
                             DWORD callHigh, char* call) {
  callHigh_ = callHigh;
  call_ = call;
  vwin::CWindow::Init(vcore::TRect{rect.x, rect.y, kBrowserWidth, kBrowserHeight}, kBrowserOptions,
                      qk_sdi_::_ProcedureBrowser);
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  Pane = new CProcedureBrowserPane;
  own_.emplace_back(Pane);
  // The pane gets the client area less the insets and the room for the buttons, and never a
  // negative size.
  Pane->Init(vcore::TRect{kBrowserInset, kBrowserInset, std::max(0, cw - kBrowserButtonsRoom - 2 * kBrowserInset),
                          std::max(0, ch - 2 * kBrowserInset)},
             compiler, stackFrame, instrument, nullptr, classesHigh, classes, callHigh, call);
  Pane->Resize = view::rsFill;
  Register(Pane);
  OK = new vcont::CButton;
  own_.emplace_back(OK);
  OK->Init(vcore::TRect{cw - kBrowserButtonFromRight, kBrowserOkY, kBrowserButtonWidth, kWindowButtonHeight}, vmsg::_OK,
           vcore::cmOK, true);
  Register(OK);
  Cancel = new vcont::CButton;
  own_.emplace_back(Cancel);
  Cancel->Init(vcore::TRect{cw - kBrowserButtonFromRight, kBrowserCancelY, kBrowserButtonWidth, kWindowButtonHeight},
               vmsg::_Cancel, vcore::cmCancel);
  Register(Cancel);
  // Records where the buttons stand relative to the right edge; NewRect uses this to place them
  // again.
  KeepFromRight(rightEdge_, OK, cw);
  KeepFromRight(rightEdge_, Cancel, cw);
}

void CProcedureBrowser::NewRect(const vcore::TRect& rect) {
  // The base class goes first, so that the client size read next is the new one.
  vwin::CWindow::NewRect(rect);
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  PlaceFromRight(rightEdge_, cw);
}

// The pane ends with the window's other views.
void CProcedureBrowser::Done() { vwin::CWindow::Done(); }

void CProcedureBrowser::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if ((event->Kind & vcore::evAnyCommand) != 0) {
    const std::uint32_t code = event->Code;
    if (code == vcore::cmClose || code == vcore::cmCancel || code == vcore::cmOK) {
      StopEvent(event);
      // Closing the window counts as cancelling: just cmOK ends the loop with cmOK.
      EndModal(code == vcore::cmOK ? vcore::cmOK : vcore::cmCancel);
      return;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CProcedureBrowser::Exec() {
  std::uint32_t result = vcore::cmCancel;
  do {
    result = vwin::CWindow::Exec();
  } while (result != vcore::cmOK && result != vcore::cmCancel);
  // The caller's buffer is written only after OK, so after a cancel it still holds the old call.
  // The length is limited by both the caller's high and kWrittenCallHigh.
  if (result == vcore::cmOK && Pane != nullptr) Pane->GetProcedure(std::min(callHigh_, kWrittenCallHigh), call_);
  return result;
}

void CProcedureBrowser::CreateProceduresList() {
  if (Pane != nullptr) Pane->CreateProceduresList();
}

void CProcedureBrowser::SetProcedure(DWORD high, const char* call) {
  if (Pane != nullptr) Pane->SetProcedure(high, call);
}

void CProcedureBrowser::GetProcedure(DWORD high, char* call) {
  // Without a pane the caller still gets a defined result, an empty string.
  if (Pane != nullptr) Pane->GetProcedure(high, call);
  else CopyOut("", high, call);
}

// --- CProcedureBrowserBox ---------------------------------------------------------------------------

CProcedureBrowserBox::~CProcedureBrowserBox() {
  // Both views were created by Init and are deleted here by hand, each one taken off the box
  // first.
  for (view::CView* v : {static_cast<view::CView*>(Edit), static_cast<view::CView*>(Button)}) {
    if (v == nullptr) continue;
    Forget(v);
    delete v;
  }
}

void CProcedureBrowserBox::Init(const vcore::TRect& rect, qk_comp::CCompiler* compiler,
                                qk_expr::CStackFrame* stackFrame, qk_vinst::CInstrument* instrument, DWORD callHigh,
                                const char* call, DWORD classesHigh, const char* classes) {
  Compiler = compiler;
  StackFrame = stackFrame;
  Instrument = instrument;
  // The filter is copied, since Browse needs it long after the caller's text may be gone.
  CopyOut(Bounded(std::min(classesHigh, kClassFilterHigh), classes), kClassFilterHigh, Classes);
  // The height comes from the edit line; the height in the rectangle is ignored.
  const std::int32_t h = qk_iex::EditLineHeight();
  vcont::CNodeViewControl::Init(vcore::TRect{rect.x, rect.y, rect.w, h});
  Edit = new vcont::CEditBox;
  Edit->Init(vcore::TRect{0, 0, std::max(0, rect.w - kBrowseButtonWidth), h}, kBoxCallHigh,
             Bounded(callHigh, call).c_str());
  Edit->Resize = view::rsRight;
  Edit->Receiver = this;
  Register(Edit);
  Button = new qk_sdiv::CPropertyButton;
  Button->Init(vcore::TRect{rect.w - kBrowseButtonWidth, 0, kBrowseButtonWidth, h}, qk_sdi_::PiconSelectInstrument,
               qk_sdi_::GiconSelectInstrument, cmBrowseProcedures, "");
  Button->NewRect(Button->Rect);
  Button->Receiver = this;
  Register(Button);
}

void CProcedureBrowserBox::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  // The key and the button lead to the same place. The shift state is folded out of the key code
  // before the comparison.
  const bool key = (event->Kind == vcore::evKeyDown || event->Kind == vcore::evKeyRepeat) &&
                   vcore::FoldShift(event->Code) == kBrowseKey;
  if (key || ((event->Kind & vcore::evAnyCommand) != 0 && event->Code == cmBrowseProcedures)) {
    StopEvent(event);
    Browse();
    return;
  }
  vcont::CNodeViewControl::ReceiveEvent(event);
}

void CProcedureBrowserBox::NewRect(const vcore::TRect& rect) {
  vcont::CNodeViewControl::NewRect(rect);
  // The edit field follows through its Resize setting, while the button is moved here to stay at
  // the right edge with its own height.
  if (Button != nullptr)
    Button->NewRect(vcore::TRect{rect.w - kBrowseButtonWidth, 0, kBrowseButtonWidth, Button->Rect.h});
}

void CProcedureBrowserBox::Browse() {
  // Carries the text into the window and the result back. Being local is enough, because the
  // window is run and deleted within this method.
  char call[kBoxCallHigh + 1] = "";
  if (Edit != nullptr) CopyOut(Edit->Text(), kBoxCallHigh, call);
  // The window opens at the box's place.
  vcom::CRect at;
  // The rectangle starts at 0, 0 because it is relative to the box; ScreenRect converts it.
  at.Init(0, 0, Rect.w, Rect.h);
  auto* window = new CProcedureBrowser;
  window->Init(ScreenRect(at, this), Compiler, StackFrame, Instrument, kClassFilterHigh, Classes, kBoxCallHigh, call);
  const std::uint32_t result = RunTopModal(this, window);
  window->Done();
  delete window;
  // After a cancel the edit field is not touched.
  if (result == vcore::cmOK) SetProcedure(kBoxCallHigh, call);
}

void CProcedureBrowserBox::SetProcedure(DWORD high, const char* call) {
  if (Edit == nullptr) return;
  Edit->SetText(Bounded(high, call).c_str());
  Edit->InvalidateView();
}

void CProcedureBrowserBox::GetProcedure(DWORD high, char* call) {
  CopyOut(Edit != nullptr ? qk_sdiv::TrimText(Edit->Text()) : std::string(), high, call);
}

// --- CProcedureBrowserPopUpBox ----------------------------------------------------------------------

CProcedureBrowserPopUpBox::~CProcedureBrowserPopUpBox() {
  if (Pane != nullptr) {
    // Done may already have been called by the pane's owner; its own guard makes this second call
    // harmless.
    Pane->Done();
    delete Pane;
    Pane = nullptr;
  }
}

void CProcedureBrowserPopUpBox::Init(const vcore::TRect& rect, qk_comp::CCompiler* compiler,
                                     qk_expr::CStackFrame* stackFrame, qk_vinst::CInstrument* instrument,
                                     vlist::CBList* entries, DWORD classesHigh, const char* classes, DWORD callHigh,
                                     const char* call) {
  // The settings are stored before the base class is initialised, so they are in place whenever
  // CreatePopUpViews builds the pane. The entries are kept as a pointer and must outlive the box;
  // the class filter and the call are copied.
  compiler_ = compiler;
  stackFrame_ = stackFrame;
  instrument_ = instrument;
  entries_ = entries;
  classes_ = Bounded(std::min(classesHigh, kClassFilterHigh), classes);
  CopyOut(Bounded(callHigh, call), kBoxCallHigh, call_);
  qk_sdiv::CPropertyPopUpBox::Init(rect, 0, "", kPopUpScrollBars);
  SetProcedure(kBoxCallHigh, call_);
}

void CProcedureBrowserPopUpBox::CreatePopUpViews() {
  Pane = new CProcedureBrowserPane;
  Pane->Init(vcore::TRect{0, 0, kPopUpPaneWidth, kPopUpPaneHeight}, compiler_, stackFrame_, instrument_, entries_,
             DWORD(classes_.size()), classes_.c_str(), kBoxCallHigh, call_);
  // The pane keeps its size while it is placed, then stretches with the
  // pop-up.
  AddView(0, "", 0, Pane);
  Pane->Resize = view::rsFill;
  MinPopUpWidth = kPopUpPaneWidth;
  // The qualified name is needed because this class has a Pane member of its own, the browser
  // pane, which hides the one of the base class.
  if (qk_sdiv::CPropertyPane* pane = qk_sdiv::CPropertyPopUpBox::Pane)
    pane->SetMinSize(pane->Rect.w, pane->Rect.h);
}

void CProcedureBrowserPopUpBox::GetPropertyString(vdstr::TDStringA*& value) {
  // As long as the pop-up views have not been created there is no pane, and the value becomes
  // empty.
  std::string call = Pane != nullptr ? Pane->Procedure() : std::string();
  if (call.size() > kBoxCallHigh + 1) call.resize(kBoxCallHigh + 1);
  utilkit::DStrAssignChars(value, call.data(), DWORD(call.size()));
}

void CProcedureBrowserPopUpBox::SetPropertyString(const vdstr::TDStringA* value) {
  const std::string call = DescriptionText(value);
  // A text that cannot be read or matched leaves the pane as it was; without a pane nothing
  // happens.
  if (Pane != nullptr) Pane->SetProcedure(DWORD(call.size()), call.c_str());
}

void CProcedureBrowserPopUpBox::SetProcedure(DWORD high, const char* call) {
  SetTextString(Bounded(high, call).c_str());
}

void CProcedureBrowserPopUpBox::GetProcedure(DWORD high, char* call) {
  // Reads the text of the box itself, not the pane, and trims the blanks around it.
  CopyOut(qk_sdiv::TrimText(GetText()), high, call);
}

}  // namespace qk_iprc
