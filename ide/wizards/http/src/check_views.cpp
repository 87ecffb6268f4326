// The list box with a check box on every line and the tree element and
// pane with a check mark (check_views.h).
#include "qkw_http/check_views.h"

#include <algorithm>

#include "views/vcore.h"
#include "utilkit/rect.h"
#include "views/vkeys.h"

namespace qkw_http {

namespace {

constexpr std::int32_t kItemInset = 2;
constexpr vgr::TColor kBoxInk = 0x000000;
constexpr vgr::TColor kBoxPaper = 0xFFFFFF;

}  // namespace

vcore::TRect ScaledToDisplay(const vcore::TRect& rect) {
  vcom::CRect c;
  c.Init(rect.x, rect.y, rect.w, rect.h);
  c.ScaleToDisplay();
  return vcore::TRect{c.x, c.y, c.width, c.height};
}

void PaintCheckBox(std::int32_t x, std::int32_t y, bool checked, bool disabled) {
  vgr::SetGCWriteMode(vgr::wmCopy);
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(disabled ? vcore::WindowsColor[vcore::wcBtnFace] : kBoxPaper);
  vgr::SetGCInkColor(disabled ? vcore::WindowsColor[vcore::wcGrayText] : kBoxInk);
  vgr::SetGCInkWidth(1);
  vgr::Box(x, y, kCheckBoxSide, kCheckBoxSide);
  if (!checked) return;
  // A tick two pixels wide.
  for (std::int32_t d = 0; d < 2; ++d) {
    vgr::Line(x + 2, y + 4 + d, x + 4, y + 6 + d);
    vgr::Line(x + 4, y + 6 + d, x + 8, y + 2 + d);
  }
}

// --- The list ----------------------------------------------------------------------------

void CCheckListPane::Toggle(std::int32_t index) {
  if (index < 0 || index >= Count() || std::size_t(index) >= Marks.size()) return;
  if (Item(index)->Disabled) return;
  Marks[std::size_t(index)] = !Marks[std::size_t(index)];
  InvalidateView();
}

void CCheckListPane::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft) != 0 && event->Y >= 0 &&
      event->X() >= kItemInset && event->X() < kItemInset + kCheckBoxSide) {
    const std::int32_t index = Top() + event->Y / std::max(1, ItemHeight());
    CListPane::ReceiveEvent(event);  // selects the line
    Toggle(index);
    return;
  }
  if (event->Kind == vcore::evKeyDown && vcore::KeyVirtual(event->Code) == vcore::VK_SPACE && GetSel() >= 0) {
    Toggle(GetSel());
    StopEvent(event);
    return;
  }
  CListPane::ReceiveEvent(event);
}

void CCheckListPane::PaintView() {
  UseContext(vcont::gckList);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  const std::int32_t h = std::max(1, ItemHeight());
  for (std::int32_t i = Top(), y = 0; i < Count() && y < Rect.h; ++i, y += h) {
    const vcont::TListItem& item = *Item(i);
    vgr::TGContext look = *GetPGContext(i == GetSel() ? vcont::gckSelected : vcont::gckList);
    look.Flags &= std::uint8_t(~vgr::gcOwned);
    if (i == GetSel() && GetPGContext(vcont::gckSelected) == vcore::GCArray(vcont::gckSelected)) {
      look.PaperColor = vcore::WindowsColor[vcore::wcHighlight];
      look.TextColor = vcore::WindowsColor[vcore::wcHighlightText];
    }
    if (item.Disabled) look.TextColor = vcore::WindowsColor[vcore::wcGrayText];
    vgr::SetGContext(&look);
    vgr::Rectangle(0, y, Rect.w, h);
    const bool checked = std::size_t(i) < Marks.size() && Marks[std::size_t(i)];
    PaintCheckBox(kItemInset, y + (h - kCheckBoxSide) / 2, checked, item.Disabled);
    vgr::SetGContext(&look);
    look.TextJustify = vgr::tjLeft | vgr::tjTop;
    vgr::SetGContext(&look);
    const vgr::HFONT font = look.Font != nullptr ? look.Font : vgr::DefaultFont();
    vgr::OutTextXY2(kItemInset + kCheckBoxRoom, y + (h - vgr::GetTextD(font)) / 2, std::uint32_t(item.Text.size()),
                    item.Text.data());
  }
  UseContext(vcont::gckList);
}

void CCheckListBox::CreateListBox() {
  if (Pane == nullptr) {
    Pane = new CCheckListPane;
    Pane->Init(vcore::TRect{});
    RegisterFirst(Pane);
  }
  CListBox::CreateListBox();
}

CCheckListPane* CCheckListBox::CheckPane() const { return static_cast<CCheckListPane*>(Pane); }

std::int32_t CCheckListBox::AddString(const char* text) {
  if (Pane == nullptr) return -1;
  const std::int32_t index = Pane->AddString(text);
  CCheckListPane* pane = CheckPane();
  pane->Marks.insert(pane->Marks.begin() + std::min<std::ptrdiff_t>(index, std::ptrdiff_t(pane->Marks.size())),
                     false);
  return index;
}

void CCheckListBox::DeleteAll() {
  CListBox::DeleteAll();
  if (Pane != nullptr) CheckPane()->Marks.clear();
}

void CCheckListBox::SetSelectionStatus(std::int32_t index, bool checked) {
  if (Pane == nullptr || index < 1 || std::size_t(index) > CheckPane()->Marks.size()) return;
  CheckPane()->Marks[std::size_t(index - 1)] = checked;
  Pane->InvalidateView();
}

bool CCheckListBox::GetSelectionStatus(std::int32_t index) const {
  if (Pane == nullptr || index < 1 || std::size_t(index) > CheckPane()->Marks.size()) return false;
  return CheckPane()->Marks[std::size_t(index - 1)];
}

void CCheckListBox::DisableIndex(std::int32_t index) {
  if (Pane != nullptr) Pane->EnableItem(index - 1, false);
}

std::int32_t CCheckListBox::GetLastIndex() const { return Pane != nullptr ? Pane->Count() : 0; }

void CCheckListBox::ListUpdated() {
  if (Pane != nullptr) Pane->InvalidateView();
  InvalidateView();
}

// --- The tree ----------------------------------------------------------------------------

void CCheckTreeElem::CountDimension() {
  CTreeViewerTreeElem::CountDimension();
  Width += kCheckBoxRoom;
}

void CCheckTreeElem::PaintTag(std::int32_t x, std::int32_t y) { PaintCheckBox(x, y, Marked(), false); }

void CCheckTreeElem::PaintContent(const vcont::TItemPaint& at) {
  vcont::TItemPaint text = at;
  if (ShowsCheckMark()) PaintTag(at.X, at.Y + (at.H - kCheckBoxSide) / 2);
  // The room stays without a check box, so the texts of a level line up.
  text.X += kCheckBoxRoom;
  CTreeViewerTreeElem::PaintContent(text);
}

void CCheckTreePane::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0 || Viewer == nullptr) return;
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft) != 0 && event->Y >= 0) {
    const std::int32_t h = std::max(1, Viewer->ItemHeight());
    auto* e = dynamic_cast<CCheckTreeElem*>(ElementAt(Top() + event->Y / h));
    vcore::TRect label{};
    if (e != nullptr && e->ShowsCheckMark() && GetElementRect(e, erLabel, label)) {
      const std::int32_t boxX = label.x - Rect.x + e->IconWidth();
      if (event->X() >= boxX && event->X() < boxX + kCheckBoxSide) {
        e->Flags ^= kTreeMarked;
        Viewer->SelectItem(e, true);
        Viewer->PaintElement(e);
        InvalidateView();
        StopEvent(event);
        return;
      }
    }
  }
  CTreeViewerPane::ReceiveEvent(event);
}

}  // namespace qkw_http
