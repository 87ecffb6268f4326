// The inner view of the backup list pane: its controls, their layout by
// the view's width, and adding and removing entries of the backup list.
#include "vi_bak/backup_list_view.h"

#include <algorithm>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_expr/element.h"
#include "qk_tool/element_lists.h"
#include "vi_bak/backup.h"
#include "vi_bak/backup_list_pane.h"

namespace vi_bak {

using vcore::TRect;
using namespace qk::literals;

namespace {

// The middle column between the two lists is 80 pixels with 5 pixels of
// margin on each side; the lists are 150 high.
constexpr std::int32_t kMiddleColumn = 80;
constexpr std::int32_t kMiddleMargin = 5;
constexpr std::int32_t kListHeight = 150;
constexpr std::int32_t kButtonHeight = 23;
constexpr std::int32_t kRemoveTop = 25;
constexpr std::int32_t kWholeTop = 60;
constexpr std::int32_t kRadioGap = 5;
constexpr std::int32_t kBoxGap = 3;
constexpr std::int32_t kBoxMinWidth = 36;
constexpr std::int32_t kBoxRise = 6;  // the box is this much taller than the radio button
// Every value type, and the variables and channels of both directions,
// 16-bit ones too.
constexpr qk::DWORD kAllTypes = 0xFFFFFFFFu;
constexpr qk::DWORD kListFlags = 0x70000;
constexpr char kAnyName[] = "*";

}  // namespace

CBackupListView::~CBackupListView() {
  for (auto it = own_.rbegin(); it != own_.rend(); ++it) {
    Forget(*it);
    delete *it;
  }
  own_.clear();
}

void CBackupListView::Init(const TRect& rect, CBackupListPane* pane) {
  view::CView::Init(rect);
  pane_ = pane;
  auto own = [&](auto* v) {
    own_.push_back(v);
    return v;
  };
  Available = own(new vcont::CListBox);
  Available->Init(TRect{});
  Available->SetMultipleSelection(true);
  Available->Receiver = this;
  Register(Available);
  AddButton = own(new vcont::CButton);
  AddButton->Init(TRect{}, "Přidat ->"_cz, cmAddToBackupList);
  AddButton->Receiver = this;
  Register(AddButton);
  RemoveButton = own(new vcont::CButton);
  RemoveButton->Init(TRect{}, "Smazat", cmRemoveFromBackupList);
  RemoveButton->Receiver = this;
  Register(RemoveButton);
  Whole = own(new vcont::CRadioButton);
  Whole->Init(TRect{}, "Celé pole"_cz, true);
  Whole->Receiver = this;
  Register(Whole);
  Indexed = own(new vcont::CRadioButton);
  Indexed->Init(TRect{}, "Index");
  Indexed->Receiver = this;
  Register(Indexed);
  IndexBox = own(new vcont::CIntegerCountBox);
  IndexBox->Init(TRect{}, 0, 0, 0);
  IndexBox->Receiver = this;
  Register(IndexBox);
  Chosen = own(new vcont::CListBox);
  Chosen->Init(TRect{});
  Chosen->SetMultipleSelection(true);
  Chosen->Receiver = this;
  Register(Chosen);
  Layout();
  EnableIndexChoice(false);
  ShowEntries();
}

void CBackupListView::NewRect(const TRect& rect) {
  const bool wider = rect.w != Rect.w;
  view::CDBNodeView::NewRect(rect);
  if (wider && Available != nullptr) Layout();
}

void CBackupListView::Layout() {
  const std::int32_t w = Rect.w;
  const std::int32_t listW = std::max(0, (w - kMiddleColumn) / 2);
  const std::int32_t middleX = listW + kMiddleMargin;
  const std::int32_t middleW = std::max(0, w - 2 * listW - 2 * kMiddleMargin);
  Available->NewRect(TRect{0, 0, listW, kListHeight});
  Chosen->NewRect(TRect{w - listW, 0, listW, kListHeight});
  AddButton->NewRect(TRect{middleX, 0, middleW, kButtonHeight});
  RemoveButton->NewRect(TRect{middleX, kRemoveTop, middleW, kButtonHeight});
  // The radio buttons take their natural sizes from an empty rectangle.
  Whole->NewRect(TRect{middleX, kWholeTop, Whole->Rect.w, Whole->Rect.h});
  const std::int32_t indexTop = kWholeTop + Whole->Rect.h + kRadioGap;
  Indexed->NewRect(TRect{middleX, indexTop, Indexed->Rect.w, Indexed->Rect.h});
  // The index box beside "Index", or under it when the column is too
  // narrow for a box with its arrows there.
  const std::int32_t boxH = Indexed->Rect.h + kBoxRise;
  const std::int32_t besideX = middleX + Indexed->Rect.w + kBoxGap;
  const std::int32_t besideW = middleX + middleW - besideX;
  if (besideW >= kBoxMinWidth)
    IndexBox->NewRect(TRect{besideX, indexTop - kBoxRise / 2, besideW, boxH});
  else
    IndexBox->NewRect(TRect{middleX, indexTop + Indexed->Rect.h + kRadioGap, middleW, boxH});
}

void CBackupListView::EnableIndexChoice(bool on) {
  Whole->SetDisable(!on);
  Indexed->SetDisable(!on);
  IndexBox->SetDisable(!on || !Indexed->Checked());
  Whole->InvalidateView();
  Indexed->InvalidateView();
  IndexBox->InvalidateView();
}

void CBackupListView::FillAvailable(qk_comp::CCompiler* compiler) {
  Available->DeleteAll();
  records_.clear();
  if (compiler != nullptr) {
    qk_tool::AddVarToListBox(Available, kAllTypes, kListFlags, 0, kAnyName, false, false, compiler, nullptr);
    qk_tool::AddChannelToListBox(Available, kAllTypes, kListFlags, 0, kAnyName, false, compiler);
  }
  for (std::int32_t i = 0; i < Available->Count(); ++i) {
    TAvailable r;
    qk_expr::CDataElement* e = FindListElement(compiler, Available->Item(i)->Text);
    if (e != nullptr) {
      r.DisplayName = GetElementDisplayName(e, kWholeArray);
      r.Type = e->Type;
      r.Array = e->IsArray();
      if (r.Array) e->GetArrayRange(r.Low, r.High);
    }
    records_.push_back(r);
  }
  AvailableSelectionMoved();
  Available->InvalidateView();
}

void CBackupListView::ShowEntries() {
  if (Chosen == nullptr || pane_ == nullptr) return;
  Chosen->DeleteAll();
  for (const CBackupListPane::TEntry& entry : pane_->Entries)
    Chosen->AddString(entry.Name.c_str(), nullptr, entry.Type);
  Chosen->InvalidateView();
}

void CBackupListView::AvailableSelectionMoved() {
  const std::vector<std::int32_t> selected = Available->SelectedItems();
  const TAvailable* one = selected.size() == 1 && std::size_t(selected[0]) < records_.size()
                              ? &records_[std::size_t(selected[0])]
                              : nullptr;
  if (one == nullptr || !one->Array) {
    EnableIndexChoice(false);
    return;
  }
  const std::int32_t value = IndexBox->GetValue();
  IndexBox->Min = one->Low;
  IndexBox->Max = one->High;
  IndexBox->SetValue(value >= one->Low && value <= one->High ? value : one->Low);
  EnableIndexChoice(true);
}

void CBackupListView::AddSelected() {
  if (pane_ == nullptr) return;
  const std::vector<std::int32_t> selected = Available->SelectedItems();
  // One index only while the choice is offered (one array selected).
  const bool atIndex = selected.size() == 1 && Indexed->Checked() && !Indexed->IsDisabled();
  for (std::int32_t i : selected) {
    if (std::size_t(i) >= records_.size() || records_[std::size_t(i)].DisplayName.empty()) continue;
    const TAvailable& r = records_[std::size_t(i)];
    std::string name = r.DisplayName;
    if (r.Array && atIndex) name += "[ " + std::to_string(IndexBox->GetValue()) + " ]";
    const bool present = std::any_of(pane_->Entries.begin(), pane_->Entries.end(),
                                     [&](const CBackupListPane::TEntry& e) { return e.Name == name; });
    if (present) continue;
    pane_->Entries.push_back({name, r.Type});
    pane_->Modified = true;
  }
  ShowEntries();
}

void CBackupListView::RemoveSelected() {
  if (pane_ == nullptr) return;
  const std::vector<std::int32_t> selected = Chosen->SelectedItems();
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    if (std::size_t(*it) >= pane_->Entries.size()) continue;
    pane_->Entries.erase(pane_->Entries.begin() + *it);
    pane_->Modified = true;
  }
  ShowEntries();
}

void CBackupListView::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand)) {
    const bool fromLeft = event->Data == Available;
    if (event->Code == cmAddToBackupList || (fromLeft && event->Code == vcont::ncSelectionConfirmed)) {
      AddSelected();
      StopEvent(event);
      return;
    }
    if (event->Code == cmRemoveFromBackupList) {
      RemoveSelected();
      StopEvent(event);
      return;
    }
    if (fromLeft && event->Code == vcont::ncSelectionMoved) {
      AvailableSelectionMoved();
      StopEvent(event);
      return;
    }
    if (event->Code == vcont::ncRadioChanged) {
      IndexBox->SetDisable(Whole->IsDisabled() || !Indexed->Checked());
      IndexBox->InvalidateView();
      StopEvent(event);
      return;
    }
  }
  view::CDBNodeView::ReceiveEvent(event);
}

}  // namespace vi_bak
