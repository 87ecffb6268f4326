// The commands on the selected frame: deleting it after a question (a
// graph told first), its own border and its follow flags; and the frames a
// table paste brought, which follow the paste's undo group out of the
// table and back.
#include <algorithm>
#include <iterator>

#include "dv_grid/tableview.h"
#include "dv_grid/texts.h"
#include "views/vdlg.h"
#include "views/vmsg.h"

namespace dv_grid {

namespace {

using gr_dta::CFrameListElem;

// The graph's event before its frame is deleted.
constexpr std::uint32_t kEvGraphRemoved = 1009;
// The border box's sample: white text on white paper.
constexpr std::uint32_t kFrameSampleColor = 0xFFFFFF;

}  // namespace

CTableView::TPastedFrames::~TPastedFrames() {
  for (auto& f : taken)
    if (f && f->frameView) f->frameView->Done();
}

bool CTableView::DeleteSelectedFrame() {
  if (PActFrame == nullptr) return false;
  CFrameListElem* frame = PActFrame;
  const char* question = frame->kind == gr_dta::fkGraph ? dv_grid_::_ReallyDeleteGraph : dv_grid_::_ReallyDeleteDataView;
  if (vdlg::DoMessageBox(this, vmsg_::_EditDelete, question, nullptr, nullptr, vdlg::mbYesNo, vdlg::miQuestion) !=
      vdlg::cmYes)
    return true;
  DonePoints();
  PActFrame = nullptr;
  if (frame->kind == gr_dta::fkGraph) gr_dta::SendGraphEvent(frame->DataView(), kEvGraphRemoved, nullptr);
  auto& list = FrameList.Elements();
  const auto at = std::find_if(list.begin(), list.end(), [frame](const auto& f) { return f.get() == frame; });
  if (at == list.end()) return true;
  for (TPastedFrames& r : PastedFrames) std::erase(r.shown, frame);
  if (PEditFrame == frame) PEditFrame = nullptr;
  sw_dlg::CShadedNodeView* holder = frame->frameView.get();
  if (holder != nullptr) {
    holder->SetVisible(false);
    InvalidateRect(holder->Rect);
    Forget(holder);
    holder->Done();
  }
  list.erase(at);
  PaintModified(true);
  return true;
}

void CTableView::DoFrameBorder() {
  if (PActFrame == nullptr || !PActFrame->frameView) return;
  sw_dlg::CShadedNodeView& holder = *PActFrame->frameView;
  TCellDialogRequest r;
  r.which = TCellDialog::Border;
  r.textColor = kFrameSampleColor;
  r.paper.paperColor = kFrameSampleColor;
  for (std::uint32_t s : {b2Top, b2Bottom, b2Left, b2Right}) r.border.side[s] = holder.border.side[s];
  r.border.side[b2InnerV] = r.border.side[b2InnerH] = BorderEmpty;
  r.several = false;
  if (RunCellDialog(*this, r) != kDialogOK) return;
  HidePoints();
  for (std::uint32_t s : {b2Top, b2Bottom, b2Left, b2Right}) holder.border.side[s] = r.border.side[s];
  if (holder.GetChild() != nullptr) {
    holder.NewRect(holder.Rect);
    holder.InvalidateView();
    holder.Paint();
  }
  ShowPoints();
  PaintModified(true);
}

void CTableView::DoFrameProperties() {
  if (PActFrame == nullptr) return;
  TCellDialogRequest r;
  r.which = TCellDialog::FrameProperties;
  r.mode = PActFrame->anchoring;
  if (RunCellDialog(*this, r) != kDialogOK) return;
  PActFrame->anchoring = r.mode & (gr_dta::faMove | gr_dta::faSize);
}

// --- The frames of a paste --------------------------------------------------------------------------

void CTableView::RecordPastedFrames(std::uint32_t serial, std::vector<CFrameListElem*> frames) {
  PastedFrames.remove_if([this](const TPastedFrames& r) { return PDTA == nullptr || !PDTA->UndoSerialKept(r.serial); });
  if (serial == 0 || frames.empty()) return;
  TPastedFrames& r = PastedFrames.emplace_back();
  r.serial = serial;
  r.shown = std::move(frames);
}

void CTableView::PastedFramesFollowUndo(std::uint32_t serial, bool redo) {
  if (PDTA == nullptr) return;
  PastedFrames.remove_if([this](const TPastedFrames& r) { return !PDTA->UndoSerialKept(r.serial); });
  const auto r = std::find_if(PastedFrames.begin(), PastedFrames.end(),
                              [serial](const TPastedFrames& p) { return serial != 0 && p.serial == serial; });
  if (r == PastedFrames.end()) return;
  auto& list = FrameList.Elements();
  if (!redo) {
    // Out of the table in their order, front first; a selected one loses
    // its handles first.
    for (auto f = list.begin(); f != list.end();) {
      if (std::find(r->shown.begin(), r->shown.end(), f->get()) == r->shown.end()) {
        ++f;
        continue;
      }
      if (PActFrame == f->get()) {
        DonePoints();
        PActFrame = nullptr;
      }
      if (PEditFrame == f->get()) PEditFrame = nullptr;
      view::CView* holder = (*f)->frameView.get();
      if (holder != nullptr) {
        InvalidateRect(holder->Rect);
        holder->SetVisible(false);
        Forget(holder);
      }
      r->taken.push_back(std::move(*f));
      f = list.erase(f);
    }
    r->shown.clear();
  } else {
    // Back in front, in the order they had.
    for (auto f = r->taken.rbegin(); f != r->taken.rend(); ++f) {
      if ((*f)->frameView) RegisterFirst((*f)->frameView.get());
      r->shown.insert(r->shown.begin(), f->get());
      list.push_front(std::move(*f));
    }
    r->taken.clear();
    RecalcFrames(FrameList, LogPos, true);
  }
  PaintModified(true);
}

}  // namespace dv_grid
