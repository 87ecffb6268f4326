// The instrument and receiver choosers (qk_sdiv/instrument_choosers.h).
#include "qk_sdiv/instrument_choosers.h"

#include <algorithm>

#include "box_text.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/idtree.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_msg_/texts.h"
#include "qk_sdi_/sdi_.h"
#include "qk_vinst/instrument.h"
#include "rtbase/storage.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"
#include "utilkit/storage_new.h"
#include "views/vdlg.h"
#include "views/vmsg.h"

namespace qk_sdiv {

namespace {

// Written between receivers by CReceiversView::Receivers. Items splits at the bare comma and
// trims, so the blank is lost again on reading.
constexpr char kReceiverSeparator[] = ", ";
constexpr char kModuleSeparator[] = " : ";
// Gaps of the instrument view and the receivers view.
constexpr std::int32_t kChooserGap = 5;
// Left free on each side of the middle of the receivers view, between the chooser and the receiver
// list.
constexpr std::int32_t kHalfGap = 2;
constexpr std::int32_t kButtonGap = 4;
// The dialogs' label.
constexpr std::int32_t kListDialogLabelY = 5;
// The pop-ups' views.
constexpr std::int32_t kInstrumentPopUpSide = 200;
constexpr std::int32_t kReceiversPopUpWidth = 250;
constexpr std::int32_t kReceiversPopUpHeight = 200;
// The default button bit of the dialogs' OK.
constexpr bool kDefaultButton = true;

std::int32_t TextHeight() { return vgr::GetTextD(vgr::DefaultFont()); }

// The trimmed items of a ","-separated text up to the first empty one.
std::vector<std::string> Items(const std::string& text) {
  // "a, b,,c" gives "a" and "b" only. Duplicates are kept, and a blank text gives an empty vector.
  std::vector<std::string> items;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = text.find(',', from);
    const std::string item = Trimmed(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (item.empty()) break;
    items.push_back(item);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return items;
}

// The class handle of an instrument name of the compiler; -1 when it
// names none.
qk::INT ClassOf(qk_comp::CCompiler* compiler, const std::string& name, qk_vinst::CInstrument** found = nullptr) {
  // The comparison is exact, case included, and the first instrument with that name wins. When
  // nothing matches, found is left untouched, so only a result other than -1 tells that it was
  // set.
  if (compiler == nullptr) return -1;
  qk_vinst::CInstrument* i = nullptr;
  for (bool more = compiler->Administrator.GetFirst(i); more; more = compiler->Administrator.GetNext(i))
    if (i != nullptr && name == i->Name.Text) {
      if (found) *found = i;
      return i->ClassHandle;
    }
  return -1;
}

vgr::TIcon ClassIcon(qk::INT handle) {
  // The handle is tested while still signed; -1 converted to an unsigned DWORD would look like a
  // very large handle.
  if (handle < 0 || qk_main::PInstrumentManager == nullptr) return nullptr;
  char name[qk_serv::kClassNameHigh + 1] = {};
  vgr::TIcon small = nullptr, icon = nullptr;
  qk::DWORD flags = 0;
  // GetClassInfoA fills all of these outputs in one call, though only the small icon is used. The
  // name buffer has one byte beyond the given length for the terminator.
  qk_main::PInstrumentManager->GetClassInfoA(qk_serv::kClassNameHigh, name, small, icon, flags, 0, nullptr,
                                            qk::DWORD(handle));
  return small;
}

std::string ClassName(qk::INT handle) {
  // No manager or a negative handle gives an empty name, which ClassHandleOf in turn maps to -1.
  if (handle < 0 || qk_main::PInstrumentManager == nullptr) return std::string();
  char name[qk_serv::kClassNameHigh + 1] = {};
  vgr::TIcon small = nullptr, icon = nullptr;
  qk::DWORD flags = 0;
  qk_main::PInstrumentManager->GetClassInfoA(qk_serv::kClassNameHigh, name, small, icon, flags, 0, nullptr,
                                            qk::DWORD(handle));
  return name;
}

qk::INT ClassHandleOf(const std::string& name) {
  if (qk_main::PInstrumentManager == nullptr || name.empty()) return -1;
  return qk::INT(qk_main::PInstrumentManager->GetClassHandle(qk::DWORD(name.size()), name.c_str()));
}

// The text before the first dot is taken as a module's name. Such names are not looked up among
// the compiler's own instruments, so they get neither class nor icon.
bool IsDotted(const std::string& name) { return name.find('.') != std::string::npos; }

}  // namespace

// --- CMyExportInstrInfo ---------------------------------------------------------------------------

void CMyExportInstrInfo::Class(qk::DWORD handle, qk::DWORD nameHigh, const char* name, vgr::TIcon smallIcon,
                               vgr::TIcon icon, qk::DWORD, qk::DWORD, const char*, qk::DWORD, const char*,
                               vgr::TIcon, vgr::TIcon) {
  // CInstrumentView::Update hands this object to DescribeClasses, which reports classes through
  // this method. A class is shown only if the compiler has an instrument of it. A blank Classes
  // text admits every class.
  if (Compiler == nullptr) return;
  if (!Trimmed(Classes).empty()) {
    // Every ","-separated name counts; empty ones name nothing.
    bool allowed = false;
    std::size_t from = 0;
    while (from <= Classes.size() && !allowed) {
      // When no comma is left, find returns npos and min turns it into the text's size. For "A,B"
      // the commas are 1 and 3, so from becomes 2 and then 4, which ends the loop.
      const std::size_t comma = std::min(Classes.find(',', from), Classes.size());
      const qk::INT named = ClassHandleOf(Trimmed(Classes.substr(from, comma - from)));
      // The sign is tested before the cast, so an unknown class name, which gives -1, matches no
      // handle.
      allowed = named >= 0 && qk::DWORD(named) == handle;
      from = comma + 1;
    }
    if (!allowed) return;
  }
  const std::string className = BoundedText(nameHigh, name);
  qk_vinst::CInstrument* i = nullptr;
  for (bool more = Compiler->Administrator.GetFirst(i); more; more = Compiler->Administrator.GetNext(i)) {
    if (i == nullptr || qk::DWORD(i->ClassHandle) != handle) continue;
    if (ListBox != nullptr) ListBox->AddString(className.c_str(), smallIcon);
    if (TreeViewer != nullptr) {
      vcont::CTreeViewerTreeElem* top = nullptr;
      // The class node is looked up by its id for each instrument, so that further instruments of
      // the class hang below the same node instead of creating a second one.
      for (const auto& root : TreeViewer->Roots())
        if (root->Id == handle) top = root.get();
      if (top == nullptr) {
        top = TreeViewer->Append(nullptr, className.c_str(), smallIcon, icon, nullptr,
                                 vcont::CTreeViewerTreeElem::kDefaultTextColor, false, false);
        top->Id = handle;
      }
      // The instrument equal to Self is shown under the keyword kwSELF and in the caption font,
      // but its receiver handle is still looked up by its real name.
      const bool self = i == Self;
      vcont::CTreeViewerTreeElem* child =
          TreeViewer->Append(top, self ? qk_keyw::kwSELF : i->Name.Text, smallIcon, nullptr,
                             self ? vgr::CaptionFont() : nullptr, vcont::CTreeViewerTreeElem::kDefaultTextColor,
                             false, false);
      qk::INT receiver = -1;
      Compiler->Administrator.GetReceiverHandle(kReceiverNameHigh, i->Name.Text, true, receiver);
      // The child's id is the instrument's receiver handle; its parent's,
      // the class handle.
      child->Id = std::uint32_t(receiver);
    }
    // Without AllInstances the first instrument of the class is enough, so the class enters the
    // list box once. With it, the list box gets a row for each instrument.
    if (!AllInstances) break;
  }
}

// --- CInstrumentView ------------------------------------------------------------------------------

CInstrumentView::~CInstrumentView() {
  // own_ lists the children made in Init. Each is taken out of the view before it is deleted, so
  // the view holds no pointer to a freed child.
  for (view::CView* v : own_) {
    Forget(v);
    delete v;
  }
}

void CInstrumentView::Init(const TRect& rect, qk_comp::CCompiler* compiler, std::uint32_t classesHigh,
                           const char* classes, bool withNone, bool withNameBox) {
  CView::Init(rect);
  Classes = BoundedText(std::min(classesHigh, kClassesHigh), classes);
  WithNone = withNone;
  // Every child goes through this step, which notes it for the destructor and makes it part of the
  // view.
  const auto keep = [&](view::CView* v) {
    own_.push_back(v);
    Register(v);
  };
  const std::int32_t h = FieldHeight();
  std::int32_t y = 0;
  // The name box is optional. Without it NameBox stays null, the lists begin at the top, and
  // Instrument reads the selected row instead.
  if (withNameBox) {
    NameBox = new vcont::CEditBox;
    NameBox->Init(TRect{0, 0, rect.w, h}, kNameBoxHigh, "");
    NameBox->SetOptions(vcont::eoNotifyOnEnter);
    NameBox->Resize = view::rsRight;
    // Naming this view as receiver brings the child's notifications to ReceiveEvent, which tells
    // the senders apart by event->Data.
    NameBox->Receiver = this;
    keep(NameBox);
    y = h + kChooserGap;
  }
  auto* classesLabel = new vcont::CStaticText;
  classesLabel->Init(TRect{0, y, rect.w, TextHeight()}, qk_msg_::_InstrumentsClasses);
  keep(classesLabel);
  y += TextHeight();
  ClassBox = new vcont::CComboBox;
  ClassBox->Init(TRect{0, y, rect.w, h}, kClassBoxStyle, kClassBoxRows);
  ClassBox->Resize = view::rsRight;
  ClassBox->Receiver = this;
  keep(ClassBox);
  y += h + kChooserGap;
  auto* namesLabel = new vcont::CStaticText;
  namesLabel->Init(TRect{0, y, rect.w, TextHeight()}, qk_msg_::_InstrumentsNames);
  keep(namesLabel);
  y += TextHeight();
  Instances = new vcont::CListBox;
  // The list takes the remaining height but is never lower than one field, even when the given
  // rectangle is too small.
  Instances->Init(TRect{0, y, rect.w, std::max(h, rect.h - y)});
  Instances->Resize = view::rsFill;
  Instances->Receiver = this;
  keep(Instances);
  // Filling comes last because Update needs the class box and, through UpdateListBox, the list of
  // instances.
  Update(compiler);
}

void CInstrumentView::Update(qk_comp::CCompiler* compiler) {
  // The new compiler is stored even when the boxes do not exist yet. A null compiler is allowed
  // and leaves both lists empty.
  Compiler = compiler;
  if (ClassBox == nullptr) return;
  ClassBox->DeleteList();
  if (compiler != nullptr && qk_main::PInstrumentManager != nullptr) {
    CMyExportInstrInfo info;
    info.ListBox = ClassBox;
    info.Compiler = compiler;
    info.Classes = Classes;
    qk_main::PInstrumentManager->DescribeClasses(kChooserClasses, info);
  }
  ClassBox->ListUpdated();
  // Positions in the class box count from 1, and 0 stands for no class. The index is read back
  // rather than assumed, so that ClassIndex also fits an empty box.
  ClassBox->SetSelIndex(1);
  ClassIndex = ClassBox->GetSelIndex();
  ClassBox->DisplayUpdate();
  UpdateListBox();
}

void CInstrumentView::UpdateListBox() {
  if (Instances == nullptr) return;
  Instances->DeleteAll();
  if (Compiler != nullptr && ClassBox->GetSelIndex() > 0) {
    // The class box stores only names, so the handle is found again from the selected text. An
    // unknown class gives -1, and then no instrument is listed.
    const qk::INT handle = ClassHandleOf(ClassBox->GetString(ClassBox->GetSelIndex()));
    const vgr::TIcon icon = ClassIcon(handle);
    qk_vinst::CInstrument* i = nullptr;
    for (bool more = Compiler->Administrator.GetFirst(i); more; more = Compiler->Administrator.GetNext(i))
      if (i != nullptr && handle >= 0 && i->ClassHandle == handle) Instances->AddString(i->Name.Text, icon);
    // The row for no instrument is added only above real instruments. It is row 0, so the
    // selection below falls on it whenever it exists.
    if (Instances->Count() > 0 && WithNone) Instances->Pane->InsertString(0, qk_msg_::_NONE);
  }
  Instances->SetSel(0);
  Instances->InvalidateView();
}

void CInstrumentView::ShowExternal() {
  if (ClassBox) {
    // A dotted name belongs to another module, so no class can be selected and there are no
    // instances to offer. kExternalClass is shown as plain text instead.
    ClassBox->SetSel(-1);
    ClassBox->SetTextString(kExternalClass);
    ClassBox->DisplayUpdate();
  }
  if (Instances) {
    Instances->DeleteAll();
    Instances->InvalidateView();
  }
}

void CInstrumentView::SetInstrument(std::uint32_t nameHigh, const char* name) {
  if (Compiler == nullptr) return;
  const std::string n = BoundedText(nameHigh, name);
  // The name box gets the name as given, before any lookup, so an unknown or external name stays
  // visible and is what Instrument returns.
  if (NameBox) NameBox->SetText(n.c_str());
  if (IsDotted(n)) {
    ShowExternal();
    return;
  }
  const qk::INT handle = ClassOf(Compiler, n);
  // For an unknown name the class and its list stay as they are, and the search below runs in the
  // list already shown.
  if (handle >= 0) {
    const std::string cls = ClassName(handle);
    for (std::int32_t e = 1; e <= ClassBox->Count(); ++e)
      if (ClassBox->GetString(e) == cls) {
        ClassBox->SetSelIndex(e);
        // ClassIndex is kept equal to the box's selection. A later notification for the same class
        // then finds no difference and does not refill the list.
        ClassIndex = e;
      }
    ClassBox->DisplayUpdate();
    UpdateListBox();
  }
  // The search must follow UpdateListBox, since it looks only in the rows of the class now shown.
  // A name that is not there selects row 0.
  const std::int32_t at = Instances->Pane->Find(n.c_str());
  Instances->SetSel(at >= 0 ? at : 0);
  Instances->InvalidateView();
}

std::string CInstrumentView::Instrument() {
  std::string n;
  // The name box has priority over the list, so a typed name counts even if no row has it.
  if (NameBox) n = NameBox->Text();
  else if (Instances && Instances->GetSel() >= 0) n = Instances->Item(Instances->GetSel())->Text;
  n = Trimmed(n);
  // The row for no instrument carries a display text, which is turned back into an empty name here
  // so that callers do not take it for an instrument.
  return n == qk_msg_::_NONE ? std::string() : n;
}

void CInstrumentView::GetInstrument(std::uint32_t nameHigh, char* name) { CopyOut(Instrument(), nameHigh, name); }

// A selected row is copied as shown, including the one for no instrument. Without a name box or a
// selection nothing happens.
void CInstrumentView::CopyToNameBox() {
  if (NameBox == nullptr || Instances == nullptr || Instances->GetSel() < 0) return;
  NameBox->SetText(Instances->Item(Instances->GetSel())->Text.c_str());
  NameBox->InvalidateView();
}

void CInstrumentView::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind == vcore::evCommand) {
    if (event->Code == ncValueChanged && NameBox != nullptr && event->Data == NameBox) {
      const std::string text = Trimmed(NameBox->Text());
      if (IsDotted(text)) {
        // The module is the part before the first dot: "a.b.c" gives "a".
        const std::string module = text.substr(0, text.find('.'));
        qk_expr::CIdTreeElem* found = nullptr;
        if (Compiler != nullptr && Compiler->SearchIdOfKind(qk_expr::ssFrames, qk_expr::skFilterByKind,
                                                           kConstantElementKind, 0, 0,
                                                           qk::DWORD(module.size()), module.c_str(), found)) {
          const std::string line = module + kModuleSeparator + qk_err_::_Unknown_module;
          vdlg::DoMessageBox(this, qk_sdi_::_Warning, line.c_str(), nullptr, nullptr, vdlg::mbOK,
                             vdlg::miExclamation);
          NameBox->Select();
          StopEvent(event);
          return;
        }
        ShowExternal();
      }
      StopEvent(event);
      return;
    }
    if ((event->Code == ncValueChanged || event->Code == vcont::ncSelectionConfirmed ||
         event->Code == vcont::ncSelectionMoved) &&
        event->Data == ClassBox) {
      StopEvent(event);
      // The class box can report one choice through several codes. Only a real change of index
      // refills the list, as a refill would reset the selected instance and overwrite the typed
      // name.
      if (ClassBox->GetSelIndex() != ClassIndex) {
        ClassIndex = ClassBox->GetSelIndex();
        UpdateListBox();
        CopyToNameBox();
      }
      return;
    }
    if (event->Data == Instances && event->Code == vcont::ncSelectionMoved) {
      StopEvent(event);
      CopyToNameBox();
      return;
    }
    if (event->Data == Instances && event->Code == vcont::ncSelectionConfirmed) {
      // A confirmed instance confirms a pop-up pane or a dialog.
      StopEvent(event);
      CopyToNameBox();
      // The owner decides what the confirmation means: a receivers view appends the instrument,
      // and the instrument dialog closes with OK. The name is copied first so that the owner reads
      // the confirmed one.
      if (Owner) view::CEventHandler::Send(Owner, vcore::evBroadcast, cmPopUpOK);
      return;
    }
  }
  view::CDBNodeView::ReceiveEvent(event);
}

// --- CReceiversView -------------------------------------------------------------------------------

CReceiversView::~CReceiversView() {
  // The chooser, the buttons, the label and the list were all made in Init and are released here.
  for (view::CView* v : own_) {
    Forget(v);
    delete v;
  }
}

void CReceiversView::Init(const TRect& rect, qk_comp::CCompiler* compiler, vlist::CList* receiverList,
                          std::uint32_t classesHigh, const char* classes, bool withNone) {
  CView::Init(rect);
  Compiler = compiler;
  const auto keep = [&](view::CView* v) {
    own_.push_back(v);
    Register(v);
  };
  Chooser = new CInstrumentView;
  // The chooser is always built with a name box here, so receivers can also be typed, among them
  // dotted names that no list offers.
  Chooser->Init(TRect{0, 0, rect.w / 2 - kHalfGap, rect.h}, compiler, classesHigh, classes, withNone, true);
  keep(Chooser);
  const auto button = [&](vtool::CToolButton*& b, vgr::TIcon icon, vgr::TIcon grey, std::uint32_t command,
                          const char* help) {
    b = new vtool::CToolButton;
    b->Init(TRect{0, 0, kReceiverButtonSide, kReceiverButtonSide}, icon, grey, command, help);
    b->Receiver = this;
    keep(b);
  };
  button(Append, qk_sdi_::PiconAppendElem, qk_sdi_::GiconAppendElem, cmAppendReceiver, qk_sdi_::_Append);
  button(Insert, qk_sdi_::PiconInsertElem, qk_sdi_::GiconInsertElem, cmInsertReceiver, qk_sdi_::_Insert);
  button(Delete, qk_sdi_::PiconDeleteElem, qk_sdi_::GiconDeleteElem, cmDeleteReceiver, qk_sdi_::_Remove);
  button(DeleteList, qk_sdi_::PiconDeleteList, qk_sdi_::GiconDeleteList, cmDeleteReceivers, qk_sdi_::_Delete);
  Label = new vcont::CStaticText;
  // The label and the list start with empty rectangles, as do the buttons with position 0; Layout
  // places them once all exist.
  Label->Init(TRect{}, qk_sdi_::_DefinedReceivers);
  keep(Label);
  List = new vcont::CListBox;
  List->Init(TRect{});
  List->Receiver = this;
  keep(List);
  Layout();
  // A null list is allowed and leaves the receivers empty; the pop-up and the dialog start that
  // way and then load a text.
  SetData(receiverList);
  SetListButtons();
}

void CReceiversView::Layout() {
  // Without this test a NewRect before Init has made the children would use null pointers.
  if (Chooser == nullptr) return;
  // The chooser is resized first, because the positions below are taken from its class box and its
  // instance list. With Rect.w = 250 and a gap of 2 it is 123 wide, and the right half starts at
  // 127.
  Chooser->NewRect(TRect{0, 0, Rect.w / 2 - kHalfGap, Rect.h});
  const TRect& c = Chooser->ClassBox->Rect;
  const std::int32_t x0 = Rect.w / 2 + kHalfGap + vcore::HeightOfFieldFrame + kButtonGap;
  // This centres the buttons on the class box: a box 20 high and a button side of 16 give an
  // offset of 2.
  const std::int32_t y0 = c.y + (c.h - kReceiverButtonSide) / 2;
  std::int32_t x = x0;
  for (vtool::CToolButton* b : {Append, Insert, Delete, DeleteList}) {
    b->NewRect(TRect{x, y0, kReceiverButtonSide, kReceiverButtonSide});
    x += kReceiverButtonSide;
  }
  const std::int32_t right = Rect.w / 2 + kHalfGap;
  Label->NewRect(TRect{right, c.y + c.h + kChooserGap, Rect.w - right, TextHeight()});
  // Starting at the chooser's instance list keeps both lists level. The height is held at zero or
  // more for a view that is too low.
  const std::int32_t listTop = Chooser->Instances->Rect.y;
  List->NewRect(TRect{right, listTop, Rect.w - right, std::max(0, Rect.h - listTop)});
}

void CReceiversView::NewRect(const TRect& rect) {
  // The base class comes first, since Layout computes from the updated Rect.
  view::CDBNodeView::NewRect(rect);
  Layout();
}

void CReceiversView::UpdateInstrumentsBox(qk_comp::CCompiler* compiler) {
  if (Chooser) Chooser->Update(compiler);
}

void CReceiversView::AddName(const std::string& name, std::int32_t at) {
  vgr::TIcon icon = nullptr;
  // An unknown name gives class -1 and thus a null icon, so it is still added, only without a
  // picture.
  if (!IsDotted(name)) icon = ClassIcon(ClassOf(Compiler, name));
  // A negative position appends, any other inserts before that row. Selection, redrawing and
  // button states are left to the caller.
  if (at < 0) List->Pane->AddString(name.c_str(), icon);
  else List->Pane->InsertString(at, name.c_str(), icon);
}

void CReceiversView::ShowSelected() {
  // The chooser follows the selected receiver, so its name is ready to be edited or added again.
  // With nothing selected the chooser keeps its content.
  if (Chooser != nullptr && List->GetSel() >= 0) {
    const std::string name = List->Item(List->GetSel())->Text;
    Chooser->SetInstrument(qk::DWORD(name.size()), name.c_str());
  }
}

void CReceiversView::SetReceivers(std::uint32_t textHigh, const char* text) {
  if (Compiler == nullptr || List == nullptr) return;
  List->DeleteAll();
  // The list is replaced by the text's items up to the first empty one. Duplicates in the text are
  // kept here; only Accept refuses them.
  for (const std::string& item : Items(BoundedText(textHigh, text))) AddName(item, -1);
  List->SetSel(0);
  List->InvalidateView();
  ShowSelected();
  SetListButtons();
}

std::string CReceiversView::Receivers() {
  std::string out;
  if (Compiler == nullptr || List == nullptr) return out;
  // The result joins the rows in list order, so "a" and "b" give "a, b", which SetReceivers can
  // read back.
  for (std::int32_t i = 0; i < List->Count(); ++i) {
    if (!out.empty()) out += kReceiverSeparator;
    out += List->Item(i)->Text;
  }
  return out;
}

void CReceiversView::GetReceivers(std::uint32_t textHigh, char* text) { CopyOut(Receivers(), textHigh, text); }

void CReceiversView::SetData(vlist::CList* receiverList) {
  if (Compiler == nullptr || List == nullptr) return;
  List->DeleteAll();
  for (vlist::CListElem* e = receiverList ? receiverList->first : nullptr; e; e = e->next) {
    // The buffer is cleared anew for each element, so no part of a previous name can carry over.
    // The list must hold CReceiverListElem objects, as the cast relies on it.
    char name[kReceiverHandleNameHigh + 1] = {};
    Compiler->Administrator.GetReceiverName(static_cast<qk_vinst::CReceiverListElem*>(e)->Receiver,
                                            kReceiverHandleNameHigh, name);
    AddName(name, -1);
  }
  List->SetSel(0);
  List->InvalidateView();
  ShowSelected();
  SetListButtons();
}

void CReceiversView::GetData(vlist::CList* receiverList) {
  if (Compiler == nullptr || receiverList == nullptr || List == nullptr) return;
  // Old elements are disposed of only after the null tests, so a view without a compiler leaves
  // the caller's list as it was. The new elements come from StorageNew and are handed to that
  // list.
  receiverList->DisposeList();
  for (std::int32_t i = 0; i < List->Count(); ++i) {
    auto* elem = utilkit::StorageNew<qk_vinst::CReceiverListElem>();
    const std::string name = BoundedText(kReceiverHandleNameHigh, List->Item(i)->Text.c_str());
    // The reverse of SetData: names become handles again. A name longer than
    // kReceiverHandleNameHigh is cut before the lookup.
    Compiler->Administrator.GetReceiverHandle(qk::DWORD(name.size()), name.c_str(), false, elem->Receiver);
    receiverList->Append(elem);
  }
}

void CReceiversView::SetListButtons() {
  if (List == nullptr) return;
  // Insert and both delete buttons refer to existing rows and are disabled on an empty list.
  // Append needs no row and stays enabled.
  const bool any = List->Count() > 0;
  for (vtool::CToolButton* b : {Insert, Delete, DeleteList}) {
    b->SetDisable(!any);
    b->InvalidateView();
  }
  Append->SetDisable(false);
}

// Fetches the chooser's name and prepares the list for it; false means that nothing may be added.
// It can remove a row, so callers must work out positions afterwards.
bool CReceiversView::Accept(std::string& name) {
  name = BoundedText(kReceiverNameHigh, Chooser->Instrument().c_str());
  if (name.empty()) return false;
  if (List->Pane->Find(name.c_str()) >= 0) {
    vdlg::DoMessageBox(this, qk_sdi_::_Warning, name.c_str(), qk_sdi_::_ReceiverAlreadyDefined, nullptr, vdlg::mbOK,
                       vdlg::miExclamation);
    return false;
  }
  // The entry for any receiver gives way as soon as a specific one is added. The duplicate test
  // comes first, so adding kAnyReceiver a second time is refused and the existing entry stays.
  if (List->Count() > 0 && List->Item(0)->Text == kAnyReceiver) List->Pane->DeleteIndex(0);
  return true;
}

void CReceiversView::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  const bool command = (event->Kind & vcore::evAnyCommand) != 0;
  // Shared by the Append button and by an instance confirmed in the chooser. The new row is
  // selected, but its name is not sent back to the chooser, which already holds it.
  const auto append = [&] {
    std::string name;
    if (!Accept(name)) return;
    AddName(name, -1);
    List->SetSel(List->Count() - 1);
    List->InvalidateView();
    SetListButtons();
  };
  if (command && event->Code == cmAppendReceiver) {
    StopEvent(event);
    append();
    return;
  }
  if (command && event->Code == cmInsertReceiver) {
    StopEvent(event);
    std::string name;
    if (!Accept(name)) return;
    // The selection is read after Accept, which may have deleted row 0. Without a selection, -1
    // becomes 0 and the name goes to the top.
    const std::int32_t at = std::max(0, List->GetSel());
    AddName(name, at);
    List->SetSel(at);
    List->InvalidateView();
    SetListButtons();
    return;
  }
  if (command && (event->Code == cmDeleteReceiver || event->Code == cmDeleteReceivers)) {
    StopEvent(event);
    const bool all = event->Code == cmDeleteReceivers;
    // Without a selected row there is nothing to delete, so no question is asked. Deleting the
    // whole list does not need a selection.
    if (!all && List->GetSel() < 0) return;
    const char* question = all ? qk_sdi_::_YouWantToDeleteAllDefinedReceivers : qk_sdi_::_YouWantToDeleteSelectedReceiver;
    if (vdlg::DoMessageBox(this, qk_sdi_::_Warning, vmsg_::_AreYouSure, question, nullptr, vdlg::mbYesNo,
                           vdlg::miQuestion) != vdlg::cmYes)
      return;
    if (all) {
      List->DeleteAll();
    } else {
      const std::int32_t at = List->GetSel();
      List->Pane->DeleteIndex(at);
      // The selection stays at the same position or moves to the new last row: deleting row 2 of 3
      // selects row 1. Deleting the only row gives -1, no selection.
      List->SetSel(std::min(at, List->Count() - 1));
    }
    List->InvalidateView();
    SetListButtons();
    return;
  }
  if (event->Kind == vcore::evCommand && event->Data == List && event->Code == vcont::ncSelectionMoved) {
    StopEvent(event);
    ShowSelected();
    return;
  }
  if (event->Kind == vcore::evBroadcast && event->Code == cmPopUpOK) {
    // A confirmed instance of the chooser (its list's 74, re-issued as 604
    // to its owner) works as Append.
    StopEvent(event);
    append();
    return;
  }
  view::CDBNodeView::ReceiveEvent(event);
}

// --- The dialogs --------------------------------------------------------------------------------

CInstrumentListWindow::~CInstrumentListWindow() {
  // own_ holds the label and the two buttons, but not the view passed to Build, which stays the
  // caller's property.
  for (view::CView* v : own_) {
    Forget(v);
    delete v;
  }
}

void CInstrumentListWindow::Build(const TRect& rect, view::CView* view, bool confirmOnInstance) {
  confirmOnInstance_ = confirmOnInstance;
  // Only the position is taken from rect; the size is fixed. That is why the boxes pass a
  // rectangle with zero width and height.
  Init(TRect{rect.x, rect.y, kListDialogWidth, kListDialogHeight}, kListDialogOptions, qk_sdi_::_InstrumentsList);
  std::int32_t w = 0, h = 0;
  GetClientSize(w, h);
  auto* label = new vcont::CStaticText;
  label->Init(TRect{kListDialogMargin, kListDialogLabelY, kListDialogViewWidth, TextHeight()}, qk_sdi_::_Instrument);
  own_.push_back(label);
  Register(label);
  const std::int32_t top = kListDialogLabelY + TextHeight();
  // The view's earlier size is replaced here by what the client area leaves below the label, so
  // callers need not give an exact one.
  view->NewRect(TRect{kListDialogMargin, top, kListDialogViewWidth, std::max(0, h - top - kChooserGap)});
  view->Resize = view::rsFill;
  Register(view);
  auto* ok = new vcont::CButton;
  ok->Init(TRect{kListDialogButtonX, kListDialogOkY, kListDialogButtonWidth, vcore::HeightOfButton}, vmsg_::_OK,
           vcore::cmOK, kDefaultButton);
  own_.push_back(ok);
  Register(ok);
  auto* cancel = new vcont::CButton;
  cancel->Init(TRect{kListDialogButtonX, kListDialogCancelY, kListDialogButtonWidth, vcore::HeightOfButton},
               vmsg_::_Cancel, vcore::cmCancel);
  own_.push_back(cancel);
  Register(cancel);
}

void CInstrumentListWindow::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if ((event->Kind & vcore::evAnyCommand) && event->Code == vcore::cmClose) {
    // Closing the window is treated like Cancel, so the modal run does not end with cmOK and the
    // caller's text is kept.
    event->Code = vcore::cmCancel;
  } else if (confirmOnInstance_ && (event->Kind & vcore::evAnyCommand) && event->Code == cmPopUpOK) {
    // The chooser's confirmed instance.
    event->Kind = vcore::evBroadcast;
    // The event is changed in place and passed on, so the base class sees an ordinary OK. The
    // receivers dialog does not ask for this, because there a confirmed instance is appended and
    // the dialog stays open.
    event->Code = vcore::cmOK;
  }
  vwin::CWindow::ReceiveEvent(event);
}

namespace {

// Runs the window modally on the background view; true for OK.
bool RunListWindow(CInstrumentListWindow& window) {
  // Without a background view nothing can run modally. The answer is then the same as for Cancel,
  // and the caller's buffer is not written.
  if (view::PBackground == nullptr) return false;
  const std::uint32_t result = view::PBackground->RunModal(&window, view::rmAsIs);
  return result == vcore::cmOK;
}

}  // namespace

bool DoInstrumentDialogBox(const TRect& rect, view::CView*, qk_comp::CCompiler* compiler, std::uint32_t nameHigh,
                           char* name, std::uint32_t classesHigh, const char* classes, bool withNone) {
  // The chooser is a local object that the window only borrows. Its contents can therefore still
  // be read after the modal run.
  CInstrumentView chooser;
  chooser.Init(TRect{0, 0, kListDialogViewWidth, kListDialogHeight / 2}, compiler, classesHigh, classes, withNone,
               true);
  const std::string start = BoundedText(nameHigh, name);
  chooser.SetInstrument(qk::DWORD(start.size()), start.c_str());
  CInstrumentListWindow window;
  window.Build(rect, &chooser, true);
  const bool ok = RunListWindow(window);
  // The result is limited twice, by the longest instrument name and by the caller's buffer length.
  // After Cancel, name keeps its old content.
  if (ok) CopyOut(BoundedText(kInstrumentNameHigh, chooser.Instrument().c_str()), std::min(nameHigh, kInstrumentNameHigh), name);
  // The window must let go of the chooser before the end of the scope, where both locals are
  // destroyed and the chooser must not be reached through the window.
  window.Forget(&chooser);
  window.Done();
  return ok;
}

bool DoReceiversDialogBox(const TRect& rect, view::CView*, qk_comp::CCompiler* compiler, std::uint32_t textHigh,
                          char* text, std::uint32_t classesHigh, const char* classes, bool withNone) {
  CReceiversView receivers;
  receivers.Init(TRect{0, 0, kListDialogViewWidth, kListDialogHeight / 2}, compiler, nullptr, classesHigh, classes,
                 withNone);
  // The receivers come from the text rather than from a list of handles, so the view is first
  // initialised with a null list.
  receivers.SetReceivers(textHigh, text);
  CInstrumentListWindow window;
  window.Build(rect, &receivers, false);
  const bool ok = RunListWindow(window);
  if (ok) CopyOut(BoundedText(kReceiversHigh, receivers.Receivers().c_str()), std::min(textHigh, kReceiversHigh), text);
  // As in the instrument dialog, the borrowed view leaves the window before either is destroyed.
  window.Forget(&receivers);
  window.Done();
  return ok;
}

// --- CInstrumentBox and CReceiversBox ---------------------------------------------------------------

CInstrumentBox::~CInstrumentBox() {
  for (view::CView* v : {static_cast<view::CView*>(Edit), static_cast<view::CView*>(Button)}) {
    if (v == nullptr) continue;
    Forget(v);
    delete v;
  }
}

// Shared by the instrument box and the receivers box, which differ here only in the longest text
// allowed. The height is always one field, whatever rect.h says.
void CInstrumentBox::Build(const TRect& rect, std::uint32_t high, const std::string& text) {
  const std::int32_t h = FieldHeight();
  CNodeViewControl::Init(TRect{rect.x, rect.y, rect.w, h});
  Edit = new vcont::CEditBox;
  // The edit box takes the width left beside the button, and zero if the control is narrower than
  // the button.
  Edit->Init(TRect{0, 0, std::max(0, rect.w - kChooserButtonWidth), h}, high, text.c_str());
  Edit->Resize = view::rsFill;
  Edit->Receiver = this;
  Register(Edit);
  Button = new CPropertyButton;
  Button->Init(TRect{rect.w - kChooserButtonWidth, 0, kChooserButtonWidth, h}, qk_sdi_::PiconSelectInstrument,
               qk_sdi_::GiconSelectInstrument, cmSelectInstrument, "");
  Button->NewRect(Button->Rect);
  // The button's cmSelectInstrument thus reaches ReceiveEvent, which opens the dialog.
  Button->Receiver = this;
  Register(Button);
}

void CInstrumentBox::Init(const TRect& rect, qk_comp::CCompiler* compiler, std::uint32_t textHigh, const char* text,
                          std::uint32_t classesHigh, const char* classes, bool withNone) {
  // These values are not used while building. They are kept for the dialog, which is created anew
  // each time it is opened.
  Compiler = compiler;
  Classes = BoundedText(std::min(classesHigh, kClassesHigh), classes);
  WithNone = withNone;
  Build(rect, kInstrumentNameHigh, BoundedText(textHigh, text));
}

void CInstrumentBox::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  const bool ctrlEnter = event->Kind == vcore::evKeyDown &&
                         vcore::FoldShift(event->Code) == vcore::MakeKeyCode(vcore::VK_RETURN, '\n', vcore::kcCtrl);
  // Ctrl+Enter in the box does the same as a click on its button. The event is stopped before the
  // modal dialog runs.
  if (ctrlEnter || ((event->Kind & vcore::evAnyCommand) && event->Code == cmSelectInstrument)) {
    StopEvent(event);
    Choose();
    return;
  }
  CNodeViewControl::ReceiveEvent(event);
}

void CInstrumentBox::Choose() {
  // The dialog's upper left corner is the lower left corner of the box in absolute coordinates.
  std::int32_t x = 0, y = Rect.h;
  ConvertToAbs(x, y);
  char name[kInstrumentNameHigh + 1] = {};
  // The dialog starts with the current text, and the same buffer brings the choice back. The edit
  // box is changed only when the dialog ended with OK.
  if (Edit) CopyOut(Edit->Text(), kInstrumentNameHigh, name);
  if (DoInstrumentDialogBox(TRect{x, y, 0, 0}, this, Compiler, kInstrumentNameHigh, name, kClassesHigh,
                            Classes.c_str(), WithNone))
    SetInstrument(kInstrumentNameHigh, name);
}

void CInstrumentBox::SetInstrument(std::uint32_t nameHigh, const char* name) {
  if (Edit == nullptr) return;
  Edit->SetText(BoundedText(nameHigh, name).c_str());
  Edit->InvalidateView();
}

void CInstrumentBox::GetInstrument(std::uint32_t nameHigh, char* name) {
  // The text is trimmed on reading only; the edit box keeps what was typed. Without an edit box
  // the result is an empty name.
  CopyOut(Edit ? Trimmed(Edit->Text()) : std::string(), nameHigh, name);
}

void CReceiversBox::Init(const TRect& rect, qk_comp::CCompiler* compiler, std::uint32_t textHigh, const char* text,
                         std::uint32_t classesHigh, const char* classes, bool withNone) {
  Compiler = compiler;
  Classes = BoundedText(std::min(classesHigh, kClassesHigh), classes);
  WithNone = withNone;
  // Differs from the instrument box in the limit: the text holds a whole list of receivers, so
  // kReceiversHigh applies.
  Build(rect, kReceiversHigh, BoundedText(textHigh, text));
}

void CReceiversBox::SelectInstruments() {
  std::int32_t x = 0, y = Rect.h;
  ConvertToAbs(x, y);
  // The buffer has one byte more than the longest text for the terminator. The dialog writes into
  // it directly, so the string keeps its full size and is read through c_str() afterwards.
  std::string text(kReceiversHigh + 1, '\0');
  if (Edit) CopyOut(Edit->Text(), kReceiversHigh, text.data());
  if (DoReceiversDialogBox(TRect{x, y, 0, 0}, this, Compiler, kReceiversHigh, text.data(), kClassesHigh,
                           Classes.c_str(), WithNone))
    SetReceivers(kReceiversHigh, text.c_str());
}

// Both kinds of box keep one plain text in Edit, so the instrument methods serve for a receiver
// list without any splitting.
void CReceiversBox::SetReceivers(std::uint32_t textHigh, const char* text) { SetInstrument(textHigh, text); }

void CReceiversBox::GetReceivers(std::uint32_t textHigh, char* text) { GetInstrument(textHigh, text); }

// --- The pop-up boxes -------------------------------------------------------------------------------

CInstrumentPopUpBox::~CInstrumentPopUpBox() {
  // The box owns View for its whole life, also while the view is shown in a pop-up. It is null if
  // Init never ran.
  if (View == nullptr) return;
  View->Done();
  delete View;
}

void CInstrumentPopUpBox::Init(const TRect& rect, qk_comp::CCompiler* compiler, std::uint32_t nameHigh,
                               const char* name, std::uint32_t classesHigh, const char* classes, bool withNone) {
  // The view is made before the base class is initialised, since CreatePopUpViews and the property
  // methods do nothing useful without it.
  View = new CInstrumentView;
  View->Init(TRect{0, 0, kInstrumentPopUpSide, kInstrumentPopUpSide}, compiler, classesHigh, classes, withNone, true);
  View->Resize = view::rsFill;
  CPropertyPopUpBox::Init(rect, 0, "", true);
  // This sets only the text of the closed box. The view receives a name through SetPropertyString.
  SetInstrument(nameHigh, name);
}

void CInstrumentPopUpBox::CreatePopUpViews() {
  if (View == nullptr) return;
  AddView(kTitleHigh, qk_sdi_::_Instrument, 0, View);
  // The pop-up may not become smaller than the size the view was created with. The pane's minimum
  // is set only if a pane exists.
  MinPopUpWidth = kInstrumentPopUpSide;
  if (Pane) Pane->SetMinSize(kInstrumentPopUpSide, kInstrumentPopUpSide);
}

void CInstrumentPopUpBox::GetPropertyString(vdstr::TDStringA*& value) {
  // The value comes from the view, not from the box's text. Without a view it is an empty string.
  AssignText(value, View ? BoundedText(kClassesHigh, View->Instrument().c_str()) : std::string());
}

void CInstrumentPopUpBox::SetPropertyString(const vdstr::TDStringA* value) {
  if (View == nullptr) return;
  // The text is cut to kClassesHigh before the view looks the name up and selects its class and
  // row.
  const std::string text = BoundedText(kClassesHigh, TextOf(value).c_str());
  View->SetInstrument(qk::DWORD(text.size()), text.c_str());
}

void CInstrumentPopUpBox::SetInstrument(std::uint32_t nameHigh, const char* name) {
  SetTextString(BoundedText(nameHigh, name).c_str());
  DisplayUpdate();
}

void CInstrumentPopUpBox::GetInstrument(std::uint32_t nameHigh, char* name) { CopyOut(GetText(), nameHigh, name); }

CReceiversPopUpBox::~CReceiversPopUpBox() {
  if (View == nullptr) return;
  View->Done();
  delete View;
}

void CReceiversPopUpBox::Init(const TRect& rect, qk_comp::CCompiler* compiler, std::uint32_t titleHigh,
                              const char* title, std::uint32_t receiversHigh, const char* receivers,
                              std::uint32_t classesHigh, const char* classes, bool withNone) {
  View = new CReceiversView;
  // The view starts without receivers, because they arrive as text and not as a list of handles.
  View->Init(TRect{0, 0, kReceiversPopUpWidth, kReceiversPopUpHeight}, compiler, nullptr, classesHigh, classes,
             withNone);
  View->Resize = view::rsFill;
  CPropertyPopUpBox::Init(rect, titleHigh, title, true);
  // As with the instrument pop-up, only the closed box's text is set here, and the view's list
  // stays empty until SetPropertyString.
  SetReceivers(receiversHigh, receivers);
}

void CReceiversPopUpBox::CreatePopUpViews() {
  if (View == nullptr) return;
  AddView(kTitleHigh, qk_sdi_::_Instrument, 0, View);
  MinPopUpWidth = kReceiversPopUpWidth;
  if (Pane) Pane->SetMinSize(kReceiversPopUpWidth, kReceiversPopUpHeight);
}

void CReceiversPopUpBox::GetPropertyString(vdstr::TDStringA*& value) {
  // The rows of the view are joined in their order and cut to kReceiversHigh, so a very long list
  // can lose its end.
  AssignText(value, View ? BoundedText(kReceiversHigh, View->Receivers().c_str()) : std::string());
}

void CReceiversPopUpBox::SetPropertyString(const vdstr::TDStringA* value) {
  if (View == nullptr) return;
  const std::string text = BoundedText(kReceiversHigh, TextOf(value).c_str());
  // The view replaces its whole list with the items of this text, so receivers from an earlier
  // value do not remain.
  View->SetReceivers(kReceiversHigh, text.c_str());
}

void CReceiversPopUpBox::SetReceivers(std::uint32_t textHigh, const char* text) {
  SetTextString(BoundedText(textHigh, text).c_str());
  DisplayUpdate();
}

// Returns the closed box's text; rows changed in the view count only once they have been taken
// over into that text.
void CReceiversPopUpBox::GetReceivers(std::uint32_t textHigh, char* text) { CopyOut(GetText(), textHigh, text); }

}  // namespace qk_sdiv
