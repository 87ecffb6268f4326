// The element tree and the alarm list and group dialog
// (vi_aldlg/alarmlist.h).
#include "vi_aldlg/alarmlist.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_net/value.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/section.h"
#include "rtbase/str.h"
#include "vchtool/chtool.h"
#include "vi_alarmview/items.h"
#include "vi_dlg/groupchange.h"
#include "vi_dlg/names.h"
#include "vi_dlg/texts.h"
#include "views/vgr.h"
#include "views/vmsg.h"

namespace vi_alarmview {

namespace {

using vi_aldlg::CCheckTreeItem;
using vi_aldlg::CheckItemOf;

// Limits named High count characters without the terminator, which is why buffers in this code are
// declared as High + 1 or longer. A buffer of just High characters would have no room for the
// closing zero.
constexpr DWORD kListNameHigh = vi_aldlg::kCheckNameHigh;
constexpr DWORD kListSectionHigh = vi_dlg::kSectionNameHigh;
constexpr INT kListPaneGap = 5;
constexpr INT kListLabelGap = 8;
constexpr INT kListBoxWidth = 150;
constexpr INT kListBoxHeight = 20;
constexpr INT kListButtonsFromRight = 75;
constexpr INT kListButtonWidth = 60;
constexpr INT kListButtonHeight = 24;
constexpr INT kListOKY = 10, kListCancelY = 40;
constexpr INT kListPaneFromRight = 80;
constexpr std::uint32_t kListWindowStyle = 0xB03;
constexpr std::uint32_t kListPaneOptions = 12;
constexpr DWORD kListCloseRequest = 33;
constexpr std::uint32_t kListDialogOption = 0x40000000;
constexpr char kListViewerSection[] = "data_viewer";
constexpr char kListAlarmViewerSection[] = "alarm_viewer";
constexpr char kListCommonSection[] = "common";

// The buffer is zero-filled and the length scan stops at kListSectionHigh + 1, one byte short of
// its end, so the result is bounded even if GetName fills its whole allowance.
std::string ListNameOf(qk_expr::CIdTreeElem* e) {
  char buf[kListSectionHigh + 2] = {};
  e->GetName(kListSectionHigh, buf, true);
  return std::string(buf, ::strnlen(buf, kListSectionHigh + 1));
}

// Visits every element item with its section item.
template <class F>
void EachListElement(COutlineItemList* items, F&& f) {
  // A null list gives no visits, so callers need not check Items first.
  for (vlist::CListElem* s = items != nullptr ? items->first : nullptr; s != nullptr; s = s->next) {
    CCheckTreeItem* section = CheckItemOf(s);
    // A top-level item without children is itself an element and is passed with a null section. It
    // cannot be an empty section, since Build creates a section item just when it has a first
    // element to put in it.
    if (!section->HasChildren()) {
      f(*section, static_cast<CCheckTreeItem*>(nullptr));
      continue;
    }
    for (vlist::CListElem* e = section->Children->first; e != nullptr; e = e->next) f(*CheckItemOf(e), section);
  }
}

// Here high is the most characters to copy, so callers pass the array size less one, as in sizeof
// entry->Mask - 1.
void CopyListText(DWORD high, char* out, const char* text) {
  rtbase::StrAssign(high, out, DWORD(std::strlen(text)), text);
}

// The event lives on the stack and is handled before this call returns, so a handler must not keep
// its address.
void TellList(view::CEventHandler* to, DWORD code) {
  vcore::TEvent e;
  e.Kind = vcore::evBroadcast;
  e.Code = code;
  to->ReceiveEvent(&e);
}

}  // namespace

// --- The tree ---------------------------------------------------------------------------------

CElementTreeView::~CElementTreeView() { delete Items; }

// The fields are set before Build because Build reads Kind, Model, Engine and ItemFlags, and
// CreateParts copies GroupFlag into the view when it creates it.
void CElementTreeView::Init(const view::TRect& rect, DWORD kind, vi_aldlg::CAlarmViewerModel* model,
                            qk_expr::CExpressionEngine* engine, DWORD itemFlags) {
  Kind = kind;
  GroupFlag = kind == kTreeGroups ? 1 : 0;
  Model = model;
  Engine = engine;
  ItemFlags = itemFlags;
  COutlinePane::Init(rect);
  Build();
}

// Builds the key under which an element is looked up and stored in the model. Holds, SetChecks,
// Refresh and Save depend on the same spelling, so a change here must suit names already held in
// groups and in the alarm list. A null section is treated as an empty section name.
void CElementTreeView::QualifiedName(const CCheckTreeItem& item, const CCheckTreeItem* section, DWORD high,
                                     char* name) {
  vi_dlg::MakeElementName(section != nullptr ? section->Text.c_str() : "", item.Text.c_str(), high, name);
  vi_dlg::StripUnnamedSection(high, name);
}

// Tells whether the model has the element switched on: in the active group for kTreeGroups,
// otherwise in the alarm list. *mask is written just when an entry is found, so callers preset it
// to null. It points into the model's entry and is good only as long as that entry lives.
bool CElementTreeView::Holds(const char* name, const char** mask) {
  if (Model == nullptr) return false;
  if (Kind == kTreeGroups) {
    // An entry whose enabled flag was cleared stays in the group, with its
    // mask, but shows unchecked.
    vchart::CGroupItem* entry = nullptr;
    if (!Model->Groups.FindItem(Model->ActiveGroup, name, 0, entry) || entry == nullptr) return false;
    if (mask != nullptr) *mask = entry->Mask;
    return entry->Visible != 0;
  }
  CAlarmListItem* item = nullptr;
  if (!FindAlarmListItem(Model->AlarmList, DWORD(std::strlen(name)), name, item) || item == nullptr) return false;
  if (mask != nullptr) *mask = item->Mask;
  return true;
}

// Rebuilds the items from the engine's sections. The view lets go of the root before the list is
// cleared, so it never holds items that are being removed, and gets it back once the new items are
// complete.
void CElementTreeView::Build() {
  if (View != nullptr) View->SetRoot(nullptr);
  if (Items == nullptr) Items = new COutlineItemList;
  Items->Clear();
  if (Engine != nullptr) {
    qk_expr::TSectionParseData cursor;
    qk_expr::CIdSection* section = nullptr;
    for (bool s = Engine->GetFirstSectionOfKind(cursor, qk_expr::ssGlobalTree, kAlarmSectionKind, kAlarmSectionAny,
                                                kAlarmSectionNone, kAlarmSectionAll, section);
         s && section != nullptr; s = Engine->GetNextSectionOfKind(cursor, section)) {
      const std::string sectionName = ListNameOf(section);
      CCheckTreeItem* sectionItem = nullptr;
      qk_expr::CIdTreeElem* e = nullptr;
      for (bool more = section->GetFirst(e); more && e != nullptr; more = section->GetNext(e)) {
        const std::string elementName = ListNameOf(e);
        // The group tree offers just those elements that are in the alarm list, and with no model
        // it stays empty. Of a section with three elements, one of them in the alarm list, one
        // child is shown.
        if (Kind == kTreeGroups && (Model == nullptr ||
                                    !HasAlarmListName(Model->AlarmList, sectionName.c_str(), elementName.c_str())))
          continue;
        // The section item is made when its first element is accepted, so a section whose elements
        // are all filtered out leaves no empty node behind.
        if (sectionItem == nullptr) {
          sectionItem = new CCheckTreeItem;
          sectionItem->SetText(sectionName.empty() ? vi_dlg::kNoName : sectionName.c_str());
          if (qk_expr::CDataElementSection* ds = section->AsDataElementSection()) sectionItem->Icon = ds->GetIconOfKind();
          sectionItem->Filler = section;
          sectionItem->EnsureChildren();
          Items->Append(sectionItem);
        }
        auto* item = new CCheckTreeItem;
        item->SetText(elementName.c_str());
        // The flags go to elements and not to section items, so the two can differ in whether they
        // carry a check box.
        item->State |= ItemFlags;
        sectionItem->Children->Append(item);
      }
    }
  }
  // CreateParts must come before SetRoot, because it creates the View if there is none yet.
  SetChecks();
  CreateParts();
  View->SetRoot(Items);
}

// Sets the checked bit from the model and ties identified elements to the view. An item whose name
// is not identified gets no Owner here, and Toggle on an item without an Owner flips the bit but
// reports nothing.
void CElementTreeView::SetChecks() {
  EachListElement(Items, [&](CCheckTreeItem& item, CCheckTreeItem* section) {
    char name[kListNameHigh + 1] = {};
    QualifiedName(item, section, kListNameHigh, name);
    // Names are resolved through the model's engine, while Build walks the engine handed to Init.
    qk_expr::CDataElement* element = vi_dlg::IdentifyElement(Model != nullptr ? Model->Engine : nullptr, name);
    if (Holds(name, nullptr)) item.State |= vi_aldlg::kItemChecked;
    else item.State &= ~vi_aldlg::kItemChecked;
    if (element != nullptr) {
      item.Icon = element->GetIconOfType();
      item.Owner = View;
    }
  });
}

// Brings the items in line with the model after Init or a change of group: sections are folded,
// then those with a checked element are opened again and the first checked element is scrolled
// into view.
void CElementTreeView::Refresh() {
  if (View == nullptr) return;
  // CurrentItem is cleared directly and not through DeselectAll, so no kCmdTreeCleared is sent to
  // the selection receiver.
  View->CurrentItem = nullptr;
  for (vlist::CListElem* s = Items != nullptr ? Items->first : nullptr; s != nullptr; s = s->next)
    CheckItemOf(s)->State &= ~(kItemSelected | kItemExpanded | kItemFocused | kItemOnPath);
  COutlineItem* firstChecked = nullptr;
  EachListElement(Items, [&](CCheckTreeItem& item, CCheckTreeItem* section) {
    item.State &= ~(kItemSelected | kItemFocused | kItemOnPath);
    char name[kListNameHigh + 1] = {};
    QualifiedName(item, section, kListNameHigh, name);
    const char* mask = nullptr;
    const bool checked = Holds(name, &mask);
    // An entry that is present but switched off also delivers its mask, since Holds sets the
    // pointer before it looks at Visible.
    if (mask != nullptr) CopyListText(vi_aldlg::kCheckMaskHigh, item.Mask, mask);
    if (checked) {
      item.State |= vi_aldlg::kItemChecked;
      if (section != nullptr) section->State |= kItemExpanded;
      if (firstChecked == nullptr) firstChecked = &item;
    } else {
      item.State &= ~vi_aldlg::kItemChecked;
      item.Icon = item.Owner != nullptr ? item.Icon : nullptr;
    }
  });
  // The expanded bits have just changed, so the rows must be counted anew before GetItemRow can
  // give a usable row.
  View->Recount();
  if (firstChecked != nullptr) {
    const INT row = View->GetItemRow(firstChecked);
    if (row >= 0) View->ScrollToRow(row);
  }
  View->InvalidateView();
}

// Writes check marks and masks into the model. In a group, an existing entry is updated in place:
// unchecking it sets Visible to 0 and keeps its mask for later. An element without an entry gets
// one if it is checked. In the alarm list, unchecking removes the element.
void CElementTreeView::Save() {
  if (Model == nullptr) return;
  EachListElement(Items, [&](CCheckTreeItem& item, CCheckTreeItem* section) {
    char name[kListNameHigh + 1] = {};
    QualifiedName(item, section, kListNameHigh, name);
    const bool checked = item.IsChecked();
    if (Kind == kTreeGroups) {
      vchart::CGroupItem* entry = nullptr;
      if (Model->Groups.FindItem(Model->ActiveGroup, name, 0, entry) && entry != nullptr) {
        entry->Visible = checked ? 1 : 0;
        // AddItem hands back no entry, so a new one is looked up again to receive its mask.
        CopyListText(sizeof entry->Mask - 1, entry->Mask, item.Mask);
      } else if (checked && Model->Groups.AddItem(Model->ActiveGroup, name, 0) &&
                 Model->Groups.FindItem(Model->ActiveGroup, name, 0, entry) && entry != nullptr) {
        CopyListText(sizeof entry->Mask - 1, entry->Mask, item.Mask);
      }
      // This leaves the visitor for the current element; the walk goes on with the next one.
      return;
    }
    if (checked) Model->AddAlarmElement(name, item.Mask);
    else Model->RemoveAlarmElement(name);
  });
}

// The root is detached before the items are deleted, and Items is nulled so that the destructor's
// delete does nothing afterwards.
void CElementTreeView::Done() {
  if (View != nullptr) View->SetRoot(nullptr);
  delete Items;
  Items = nullptr;
  vi_aldlg::CCheckTreePane::Done();
}

// --- The pane -------------------------------------------------------------------------------

void CAlarmListPane::Init(const view::TRect& rect, DWORD kind, vi_aldlg::CAlarmViewerModel* model,
                          qk_expr::CExpressionEngine* engine, DWORD itemFlags) {
  // Lays the pane out from top to bottom: for groups a labelled combo box, then the tree, then the
  // mask label and box. The tree takes the height that is left, so the mask box is created first
  // for its height and moved into place later.
  view::CDBNodeView::Init(rect);
  Model = model;
  Kind = kind;
  INT top = kListPaneGap;
  // 1.
  if (kind == kTreeGroups) {
    const vi_dlg::TRunText label = vi_dlg::RunText(kListViewerSection, "_Group", "Skupina: "_cz);
    const INT labelW = vgr::GetTextW(vgr::DefaultFont(), DWORD(label.Text.size()), label.Text.c_str());
    GroupBox = new vcont::CComboBox;
    const view::TRect box = vi_dlg::ScaledRect(0, 0, kListBoxWidth, kListBoxHeight);
    GroupBox->Init(view::TRect{labelW + kListLabelGap, 0, box.w, box.h}, vcont::CComboBox::kListOnly | 1);
    char name[vi_dlg::kSectionNameHigh + 1] = {};
    for (vlist::CListElem* g = model != nullptr ? model->Groups.first : nullptr; g != nullptr; g = g->next) {
      vchtool::SetText(name, vchart::GroupOf(g)->Name);
      // A group without a name still gets a row, which keeps row numbers equal to group indexes.
      // The selection below and the group change in ReceiveEvent both rely on that.
      GroupBox->AddString(name[0] != 0 ? name : vi_dlg::kNoName);
    }
    GroupBox->ListUpdated();
    if (model != nullptr) GroupBox->SetSelIndex(INT(model->ActiveGroup));
    // The receiver is set after the rows and the selection, so a notice from that setup could not
    // reach the pane while Tree is still null.
    GroupBox->Receiver = this;
    GroupLabel = new vcont::CSelectableText;
    GroupLabel->Init(view::TRect{3, 3, labelW, box.h - 3}, label.Text.c_str(), GroupBox);
    GroupLabel->SetHotPos(label.HotPos >= 0 ? label.HotPos : 0);
    Register(GroupLabel);
    Register(GroupBox);
    // Without the kToolChangeGroup right the box still shows the active group but cannot be used
    // to switch it.
    if (model != nullptr && (model->ToolContent & vi_aldlg::kToolChangeGroup) == 0) {
      GroupBox->SetDisable(true);
      GroupLabel->SetDisable(true);
    }
    top = GroupBox->Rect.y + GroupBox->Rect.h + kListPaneGap;
  }
  // 2.
  const vi_dlg::TRunText mask = vi_dlg::RunText(kListViewerSection, "_tsbMask", "Maska:");
  const INT maskW = vgr::GetTextW(vgr::DefaultFont(), DWORD(mask.Text.size()), mask.Text.c_str());
  MaskBox = new vcont::CEditBox;
  MaskBox->Init(view::TRect{maskW + kListLabelGap, 0, kListBoxWidth, kListBoxHeight}, kMaskBoxHigh, "");
  MaskBox->SetOptions(vcont::eoNotifyOnEnter);
  MaskBox->Receiver = this;
  MaskLabel = new vcont::CStaticText;
  MaskLabel->Init(view::TRect{0, 0, maskW, kListBoxHeight}, mask.Text.c_str());
  // 3.
  Tree = new CElementTreeView;
  // For the alarm list with Rect.h 400 and a mask box 20 high, this gives 400 - 5 - 20 - 5 = 370.
  // The tree then ends at 375 and the mask box runs from 380 to 400. A pane too low for this gets
  // a tree of height 0 instead of a negative one.
  const INT treeH = std::max<INT>(0, Rect.h - top - MaskBox->Rect.h - kListPaneGap);
  Tree->Init(view::TRect{0, top, Rect.w, treeH}, kind, model, engine, itemFlags);
  Tree->Options = kListPaneOptions;
  // Build has set just the checked bits; Refresh also loads the stored masks into the items and
  // opens the sections that have checked elements.
  Tree->Refresh();
  // The pane takes both kinds of report: checks made or removed through CheckReceiver, and moves
  // of the selection through SelectionReceiver.
  if (vi_aldlg::CCheckTreeView* v = Tree->Tree()) {
    v->CheckReceiver = this;
    v->SelectionReceiver = this;
  }
  Register(Tree);
  // 4.
  const INT below = Tree->Rect.y + Tree->Rect.h + kListPaneGap;
  MaskLabel->MoveView(0, below + 3);
  MaskBox->MoveView(MaskBox->Rect.x, below);
  Register(MaskLabel);
  Register(MaskBox);
  // 5.
  Tree->SetChecks();
  UpdateMaskBox();
}

// The label goes before the combo box it was initialised with. In the alarm list kind both are
// null and skipped, and since pointers are nulled after deletion, a repeated call skips them all.
void CAlarmListPane::Done() {
  for (view::CView** v : {reinterpret_cast<view::CView**>(&GroupLabel), reinterpret_cast<view::CView**>(&GroupBox),
                          reinterpret_cast<view::CView**>(&Tree), reinterpret_cast<view::CView**>(&MaskLabel),
                          reinterpret_cast<view::CView**>(&MaskBox)}) {
    if (*v == nullptr) continue;
    (*v)->Done();
    Forget(*v);
    delete *v;
    *v = nullptr;
  }
  view::CDBNodeView::Done();
}

// Gives the selected element, or null when nothing or a section is selected. *section may be null
// next to a valid item: that is an element at top level.
CCheckTreeItem* CAlarmListPane::SelectedElement(CCheckTreeItem** section) {
  if (section != nullptr) *section = nullptr;
  if (Tree == nullptr || Tree->View == nullptr || Tree->View->CurrentItem == nullptr) return nullptr;
  auto* item = static_cast<CCheckTreeItem*>(Tree->View->CurrentItem);
  if (item->HasChildren()) return nullptr;
  COutlineItem* parent = nullptr;
  Tree->View->GetParentItem(item, parent);
  if (section != nullptr) *section = static_cast<CCheckTreeItem*>(parent);
  return item;
}

// Shows the selected element's mask, and enables the box just for an identified element of numeric
// type. For other elements the text is still shown but cannot be edited.
void CAlarmListPane::UpdateMaskBox() {
  if (MaskBox == nullptr) return;
  CCheckTreeItem* section = nullptr;
  CCheckTreeItem* item = SelectedElement(&section);
  if (item == nullptr) {
    ClearMaskBox();
    return;
  }
  MaskBox->SetText(item->Mask);
  // An array item is looked up by its array's name.
  std::string text = item->Text.substr(0, item->Text.find('['));
  char name[kListNameHigh + 1] = {};
  // With Text "Temp[3]" the bracket is at index 4 and "Temp" is looked up. Without a bracket, find
  // returns npos and substr keeps the whole text.
  vi_dlg::MakeElementName(section != nullptr ? section->Text.c_str() : "", text.c_str(), kListNameHigh, name);
  vi_dlg::StripUnnamedSection(kListNameHigh, name);
  qk_expr::CDataElement* element = vi_dlg::IdentifyElement(Model != nullptr ? Model->Engine : nullptr, name);
  MaskBox->SetDisable(element == nullptr || !qk_def::IsNumericType(element->Type));
  MaskBox->InvalidateView();
}

void CAlarmListPane::ClearMaskBox() {
  if (MaskBox == nullptr) return;
  MaskBox->SetText("");
  MaskBox->SetDisable(true);
  MaskBox->InvalidateView();
}

// Links the pane's parts: a new group reloads the tree, an edited mask goes into the selected
// item, and reports from the tree update the mask box. Events that are not commands go straight to
// the base.
void CAlarmListPane::ReceiveEvent(vcore::TEvent* event) {
  if ((event->Kind & vcore::evAnyCommand) == 0) {
    view::CDBNodeView::ReceiveEvent(event);
    return;
  }
  const DWORD code = event->Code;
  const bool changed = code == vcont::ncTextChanged || code == vcont::ncSelectionConfirmed ||
                       code == vcont::ncSelectionMoved;
  if (changed && GroupBox != nullptr && event->Data == GroupBox) {
    // The marks of the group that was active go into its entries.
    vchart::CDataGroup* left = Model != nullptr ? Model->Groups.GroupAt(Model->ActiveGroup) : nullptr;
    // This must come before ActiveGroup changes; afterwards the marks still in the tree would be
    // stored under the newly chosen group.
    if (left != nullptr) Tree->CollectChecked(left->Items);
    if (Model != nullptr && GroupBox->GetSelIndex() > 0) Model->ActiveGroup = DWORD(GroupBox->GetSelIndex());
    // Holds reads ActiveGroup, so these calls show the new group just because the index was
    // changed above.
    Tree->SetChecks();
    Tree->Refresh();
    Tree->NewRect(Tree->Rect);
    Tree->InvalidateView();
    StopEvent(event);
  } else if ((code == vcont::ncTextChanged || code == vcont::ncSelectionConfirmed) && MaskBox != nullptr &&
             event->Data == MaskBox) {
    // The mask is kept in the tree item for now. It reaches the model through CollectChecked on a
    // change of group, or through Save.
    if (CCheckTreeItem* item = SelectedElement())
      CopyListText(vi_aldlg::kCheckMaskHigh, item->Mask, MaskBox->Text().c_str());
    StopEvent(event);
  } else if (code == vi_aldlg::kCmdTreeItem) {
    CCheckTreeItem* item = SelectedElement();
    // Merely selecting an unchecked element leaves the box empty and disabled, so a mask can be
    // typed for checked elements only.
    if (item != nullptr && item->IsChecked()) UpdateMaskBox();
    else ClearMaskBox();
    StopEvent(event);
  } else if (code == vi_aldlg::kCmdTreeCleared) {
    ClearMaskBox();
    StopEvent(event);
  } else if (code == vi_aldlg::kCmdGroupChecked || code == vi_aldlg::kCmdListChecked ||
             code == vi_aldlg::kCmdGroupUnchecked || code == vi_aldlg::kCmdListUnchecked) {
    const bool checked = code == vi_aldlg::kCmdGroupChecked || code == vi_aldlg::kCmdListChecked;
    if (checked) UpdateMaskBox();
    else ClearMaskBox();
    // The model's owner hears of it as the viewer's trees report.
    if (Model != nullptr && Model->Viewer != nullptr) Model->Viewer->ReceiveEvent(event);
    // The event is stopped after the viewer has had it, so the viewer receives it still unhandled.
    StopEvent(event);
  }
  // None of the branches above returns, so the base also sees the commands handled here, after
  // StopEvent.
  view::CDBNodeView::ReceiveEvent(event);
}

void CAlarmListPane::SaveChanges() {
  if (Tree != nullptr) Tree->Save();
}

// --- The dialog -----------------------------------------------------------------------------

void CAlarmListDialog::Init(const view::TRect& rect, DWORD kind, vi_aldlg::CAlarmViewerModel* model,
                            qk_expr::CExpressionEngine* engine, DWORD itemFlags) {
  // Just the position is taken from rect; the size comes from the scaled dialog constants.
  const view::TRect size = vi_dlg::ScaledRect(0, 0, kAlarmListDialogWidth, kAlarmListDialogHeight);
  const vi_dlg::TRunText title = kind == kTreeGroups ? vi_dlg::RunText(kListViewerSection, "_Series", "Skupiny")
                                                     : vi_dlg::RunText(kListAlarmViewerSection, "_tAlarmList", "Seznam alarmů"_cz);
  vwin::CWindow::Init(view::TRect{rect.x, rect.y, size.w, size.h}, kListWindowStyle, title.Text.c_str());
  vi_dlg::FitClientSize(*this, size.w, size.h);
  const INT w = size.w, h = size.h;
  // The fourth and third values are sizes, not edges. At a scale of 1 the pane ends at 5 + w - 80
  // = w - 75, which is where the buttons begin; they are 60 wide and leave 15 at the right.
  Pane.Init(view::TRect{kListPaneGap, kListPaneGap, w - kListPaneFromRight, h - 2 * kListPaneGap}, kind, model, engine, itemFlags);
  Pane.Options = kListPaneOptions;
  RegisterFirst(&Pane);
  const vi_dlg::TRunText ok = vi_dlg::RunText(kListCommonSection, "_OK", vmsg::_OK);
  const vi_dlg::TRunText cancel = vi_dlg::RunText(kListCommonSection, "_Cancel", vmsg::_Cancel);
  OK.Init(vi_dlg::ScaledRect(kAlarmListDialogWidth - kListButtonsFromRight, kListOKY, kListButtonWidth, kListButtonHeight),
          ok.Text.c_str(), vcore::cmOK, true);
  OK.SetHotPos(ok.HotPos >= 0 ? ok.HotPos : 0);
  Cancel.Init(vi_dlg::ScaledRect(kAlarmListDialogWidth - kListButtonsFromRight, kListCancelY, kListButtonWidth, kListButtonHeight),
              cancel.Text.c_str(), vcore::cmCancel);
  Cancel.SetHotPos(cancel.HotPos >= 0 ? cancel.HotPos : 0);
  OK.Options = Cancel.Options = 1;
  Register(&OK);
  Register(&Cancel);
  // Tells Done that the pane and buttons have been initialised and need releasing.
  Built = true;
}

// A request to close the window is turned into cmCancel, one of the two results that end Exec. The
// new event comes back through this method with a different code and so goes on to the base.
void CAlarmListDialog::ReceiveEvent(vcore::TEvent* event) {
  if ((event->Kind & vcore::evAnyCommand) != 0 && event->Code == kListCloseRequest) {
    StopEvent(event);
    TellList(this, vcore::cmCancel);
    return;
  }
  vi_dlg::CAnswerWindow::ReceiveEvent(event);
}

// Results other than OK and Cancel start the wait again. On OK the tree is saved while the pane
// still exists, so the model is up to date before the caller calls Done.
std::uint32_t CAlarmListDialog::Exec() {
  std::uint32_t end = 0;
  do {
    end = vi_dlg::CAnswerWindow::Exec();
  } while (end != vcore::cmOK && end != vcore::cmCancel);
  if (end == vcore::cmOK) Pane.SaveChanges();
  return end;
}

// The parts are members, so they are closed but not deleted, and this happens before the window
// itself closes. Built keeps a second call from closing them twice.
void CAlarmListDialog::Done() {
  if (Built) {
    for (view::CView* v : {static_cast<view::CView*>(&Cancel), static_cast<view::CView*>(&OK),
                           static_cast<view::CView*>(&Pane)})
      v->Done();
    Built = false;
  }
  vwin::CWindow::Done();
}

// Runs the dialog on the caller's copy of the model and returns true for OK. Switching groups
// writes into the copy at once, so after false it may already differ from what was passed in. With
// neither a root nor a background it returns false without opening anything.
bool DoAlarmListDialog(DWORD kind, view::CNodeView* root, const view::TRect& viewer,
                       vi_aldlg::CAlarmViewerModel& copy, qk_expr::CExpressionEngine* engine) {
  if (root == nullptr) root = view::PBackground;
  if (root == nullptr) return false;
  CAlarmListDialog dialog;
  dialog.Init(view::TRect{0, 0, 0, 0}, kind, &copy, engine, kElementItemFlags);
  dialog.Options |= kListDialogOption;
  // The place depends on the dialog's final size, so the dialog is initialised at 0, 0 and moved
  // afterwards.
  const view::TRect at = vi_dlg::GroupChangePlace(viewer, dialog.Rect.w, dialog.Rect.h);
  dialog.MoveView(at.x, at.y);
  const bool ok = root->RunModal(&dialog, view::rmAsIs) == vcore::cmOK;
  dialog.Done();
  return ok;
}

}  // namespace vi_alarmview
