// What is dropped on the table view (a DataView, a file, a DataView kind
// from a palette) becoming a frame, a graph bound to the table's cells or
// the table document itself; and an embedded DataView lifted out of its
// frame to be edited in a window of its own and put back.
#include <cstring>
#include <string>

#include "dv_grid/gr_const.h"
#include "dv_grid/tableview.h"
#include "dv_grid/texts.h"
#include "views/vdlg.h"
#include "views/vmsg.h"

namespace dv_grid {

namespace {

// Payload kinds of a drop (Info): a file name, a DataView, a kind id.
enum : std::uint32_t { dpFile = 0, dpDataView = 1, dpKind = 3 };
// The events of taking an embedded DataView out and putting it back, the
// framework's request to show it in a window, and the help receiver a
// table or graph frame is told.
constexpr std::uint32_t cmShowTakenOut = 593;
constexpr std::uint32_t cmTellHost = 3500;
constexpr std::uint32_t kErrorHigh = 80;

// The file's extension in capitals, without the dot.
std::string Extension(const char* name) {
  const char* dot = std::strrchr(name, '.');
  const char* slash = std::strrchr(name, '/');
  const char* back = std::strrchr(name, '\\');
  if (dot == nullptr || (slash != nullptr && slash > dot) || (back != nullptr && back > dot)) return {};
  std::string ext(dot + 1);
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

void CTableView::ReceiveDrop(vcore::TEvent* event) {
  if (event == nullptr) return;
  vdata::CDataView* made = nullptr;
  const std::int32_t x = event->X(), y = event->Y;
  if (event->Info == dpDataView && event->Data != nullptr && event->Data != static_cast<void*>(this)) {
    auto* dropped = static_cast<vdata::CDataView*>(event->Data);
    const vdata::TStr3_ id = dropped->GetDataId();
    if (vdata::SameId(id, vdata::MakeId(".TBW")) && !dropped->DataEmpty()) {
      vdata::CDataView::ReceiveEvent(event);
      return;
    }
    if (vdata::DataViewBase != nullptr) made = vdata::DataViewBase->InitDataView(id);
    if (made != nullptr) {
      made->CopyData(dropped);
      if (vdata::SameId(id, gr_const::cGraphId)) {
        made->NewRect(dropped->Rect);
        gr_dta::SendGraphEvent(made, gr_dta::kEvGraphAttach, PDTA);
        made->InvalidateView();
      }
    }
  } else if (event->Info == dpFile && event->Data != nullptr) {
    const char* name = static_cast<const char*>(event->Data);
    const std::string ext = Extension(name);
    if (ext == "TBW") {
      std::uint32_t answer = vdlg::cmNo;
      // The value still being typed is the table's before it is asked about.
      vdata::TakeTypedEdits(this);
      if (!Saved) {
        std::string title(Caption.empty() ? FileName : Caption.c_str());
        if (title.size() > kTitleHigh) title.resize(kTitleHigh);
        answer = vdlg::DoMessageBox(this, title.c_str(), vdata_::_NotSaved, name, vdata_::_SaveIt,
                                    vdlg::mbYesNoCancel, vdlg::miQuestion);
        if (answer == vdlg::cmYes) view::CEventHandler::Send(this, evCommand, cmSave);
      }
      if (answer != vdlg::cmCancel) {
        char error[kErrorHigh + 1] = {};
        if (!Open(kFileNameHigh, name, kErrorHigh, error))
          vdlg::DoMessageBox(this, vdata_::_OpenFailed, name, error, nullptr, vdlg::mbOK, vdlg::miInformation);
        InvalidateView();
      }
      StopEvent(event);
      return;
    }
    if (ext == "GRA") {
      StopEvent(event);
      return;
    }
    if (vdata::DataViewBase != nullptr) made = vdata::DataViewBase->InitDataViewFile(kFileNameHigh, name);
  } else if (event->Info == dpKind && event->Data != nullptr) {
    char text[5] = {};
    std::memcpy(text, event->Data, 4);
    const vdata::TStr3_ id = vdata::MakeId(text);
    if (vdata::DataViewBase != nullptr) made = vdata::DataViewBase->InitDataView(id);
    if (made != nullptr && vdata::SameId(id, gr_const::cGraphId)) {
      const sw_dlg::TTableArea block = CurrentBlock();
      gr_dta::TGraphArea area{block.firstRow, block.firstCol, block.lastRow, block.lastCol, ActualLayer, 1, 0, 0};
      gr_dta::TGraphAttach attach{PDTA, &area};
      gr_dta::SendGraphEvent(made, gr_dta::kEvGraphBind, &attach);
      FrameList.InitGraphName(made);
    }
  }
  StopEvent(event);
  if (made == nullptr) return;
  made->SetEditable(false);
  InitDV(made, x, y);
  made->SetSelect(false);
  Select();
}

void CTableView::TakeOutDataView(vcore::TEvent* event) {
  // The sender names itself in Data; only a DataView of one of the frames counts.
  if (event->Data == nullptr || !FindDataViewFrame(static_cast<vdata::CDataView*>(event->Data))) return;
  vdata::CDataView* dv = PEditFrame->frameView->GetChild();
  DeselectArea();
  EditFrameRect = dv->Rect;
  PEditDataView = dv;
  EditDataViewSaved = dv->Saved ? 1 : 0;
  std::int32_t x = dv->Rect.x, y = dv->Rect.y;
  PEditFrame->frameView->ConvertToAbs(x, y);
  PEditFrame->frameView->ReleaseChild();
  if (Owner != nullptr && Owner->Owner != nullptr) Owner->Owner->ConvertToRel(x, y);
  dv->NewRect({x, y, dv->Rect.w, dv->Rect.h});
  SetEditable(false);
  dv->SetEditable(true);
  dv->view::CView::Options |= view::ofSelectable;
  MakeEvent(gr_dta::kEvGraphClass, cmShowTakenOut, 0, 0, dv);
  StopEvent(event);
  if (PEditFrame->kind == gr_dta::fkTable || PEditFrame->kind == gr_dta::fkGraph)
    gr_dta::SendGraphEvent(dv, cmTellHost, this);
  DonePoints();
}

void CTableView::PutBackDataView(vcore::TEvent* event) {
  vdata::CDataView* dv = PEditDataView;
  if (dv == nullptr || event->Data != static_cast<void*>(dv)) return;
  if (dv->Owner != nullptr) dv->Owner->Forget(dv);
  if (PEditFrame != nullptr && PEditFrame->frameView) PEditFrame->frameView->SetChild(dv);
  else InitDV(dv, EditFrameRect.x, EditFrameRect.y);
  dv->NewRect(EditFrameRect);
  dv->view::CView::Options &= ~view::ofSelectable;
  dv->SetEditable(false);
  dv->SetSelect(false);
  SetEditable(true);
  PEditDataView = nullptr;
  PEditFrame = nullptr;
  PaintModified(true);
  StopEvent(event);
}

}  // namespace dv_grid
