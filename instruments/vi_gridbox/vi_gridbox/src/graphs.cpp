// The table instrument's procedures on the graphs embedded in its table:
// creating one at a cell, finding one by name, its data area, its frame's
// rectangle, and the commands that steer the graph DataView
// (vi_gridbox/table_procedures.h).
#include <algorithm>
#include <cstring>
#include <string>
#include <memory>

#include "dv_grid/frames.h"
#include "dv_grid/texts.h"
#include "qk_expr/convert.h"
#include "rtbase/str.h"
#include "vi_gridbox/table_formats.h"
#include "vi_gridbox/table_instrument.h"
#include "vi_gridbox/table_procedures.h"
#include "vi_gridbox_/icons.h"

namespace vi_gridbox {

namespace {

using qk_def::TValue;
using vi_dvgrid::CInstrumentTableView;

// A graph name argument takes at most 63 characters; the text is read a
// little further so that a longer one is seen and refused, never cut.
constexpr DWORD kGraphArgumentHigh = 63;
constexpr DWORD kGraphNameReadHigh = 255;
// The graph DataView's type, a new graph's frame, and its commands.
constexpr char kGraphType[] = ".GRA";
constexpr std::int32_t kNewGraphWidth = 240;
constexpr std::int32_t kNewGraphDepth = 160;
enum : std::uint32_t {
  gcDataChanged = 1002,
  gcGetArea = gr_dta::kEvGraphGetArea,
  gcSetArea = gr_dta::kEvGraphSetArea,
  gcDeriveArea = 1007,
  gcSeriesShown = 1017,
  gcSeriesColor = 1018,
  gcPartShown = 1019,
  gcSetAxisY = 1020,
  gcSetAxisX = 1021,
  gcAutoAxisY = 1022,
  gcAutoAxisX = 1023,
  gcChartType0 = 3300,
};
// The divisor that folds a chart type argument into the consecutive command codes from
// gcChartType0 on: type 16 is sent as 3316, type 17 as 3300 again and type 20 as 3303.
inline constexpr DWORD kChartTypes = 17;
// The parts command 1019 shows or hides.
enum : std::uint32_t { gpLegend = 0, gpTitle = 1 };
// Delivers the event by a direct call to the view, so a caller may pass the address of one of its
// locals as data. A null view is ignored; the commands below rely on that and pass the graph of an
// unknown name without testing it.
void SendGraphCommand(vdata::CDataView* view, std::uint32_t code, std::uint32_t info, std::int32_t y, void* data) {
  if (view == nullptr) return;
  vcore::TEvent e;
  e.Kind = gr_dta::kEvGraphClass;
  e.Code = code;
  e.Info = info;
  e.Y = y;
  e.Data = data;
  view->ReceiveEvent(&e);
}

// The frame of the graph of that name, as the table's frame list finds it
// (case-blind, over the first 32 characters); null when none has it.
gr_dta::CFrameListElem* FindGraph(CInstrumentTableView* v, const char* name) {
  // Without a table view there is no frame list to search, so the answer is the same as for an
  // unknown name.
  if (v == nullptr) return nullptr;
  gr_dta::CFrameListElem* frame = nullptr;
  return v->FrameList.CheckGraphName(kGraphArgumentHigh, name, &frame) ? frame : nullptr;
}

// The frame placed in the view by its table coordinates, anchored to the
// cells under it.
void PlaceFrame(CInstrumentTableView& v, gr_dta::CFrameListElem& f) {
  // Area and margin are worked out from the frame's table coordinates and the view's column, row
  // and grid sizes, so x, y, width and height must hold their new values before this function is
  // called.
  v.FrameList.SetArea(f, v.ColSize, v.RowSize);
  v.FrameList.SetMargin(f, v.ColSize, v.RowSize, v.VGridWidth, v.HGridWidth);
  // Copied before the recalculation, so that the place the frame leaves is repainted as well as
  // the one it moves to.
  const vcore::TRect old = f.viewRect;
  v.RecalcFrames(v.FrameList, v.LogPos, false);
  // A frame on another layer has nothing on screen to repaint. Its anchoring and recalculation
  // above are done all the same.
  if (f.layer == std::uint32_t(v.ActualLayer)) {
    v.InvalidateRect(old);
    v.InvalidateRect(f.viewRect);
  }
}

}  // namespace

// Creation is handled whole at the top, because its graph does not exist yet. The other procedures
// share one path: check the id, read the graph's name from a[0], check the arguments, look the
// frame up, act. An id outside the list returns false with no error text. An unknown graph name is
// no error: the procedures that ask something answer false, and those that set something return
// true without having done anything.
bool CTableInstrument::RunGraphProcedure(DWORD id, TValue* a, TValue& result, DWORD errHigh, char* errText) {
  const auto answer = [&result](bool value) { qk_def::SetValueBoolean(&result, value); };
  CInstrumentTableView* v = TableView;
  if (id == prCreateGraph) {
    TCellPos pos;
    if (!ArgumentPosition(a, pos, errHigh, errText)) return false;
    char name[kGraphNameReadHigh + 1] = "";
    qk_expr::ValueToStringEx(a[3], kGraphNameReadHigh, name, this);
    if (std::strlen(name) > kGraphArgumentHigh)
      return RejectArgument(errHigh, errText, vi_gridbox_::_WrongArgumentType);
    const DWORD layer = LayerOf(pos.Layer);
    char message[kGraphNameReadHigh + 1] = "";
    // Arguments count rows and columns from 1, the view from 0, so row 1, column 1 is looked up as
    // cell 0, 0. The tests below 1 stop a position that the subtraction would push before the
    // first cell. A missing cell answers false, and the message filled in by CellExist is not
    // passed on.
    if (v == nullptr || v->PDTA == nullptr || pos.Row < 1 || pos.Column < 1 ||
        !v->CellExist(layer, pos.Row - 1, pos.Column - 1, kGraphNameReadHigh, message)) {
      answer(false);
      return true;
    }
    // A missing DataViewBase and a type it cannot create end the same way: the load error goes
    // into errText and the result is false, while the call itself returns true.
    vdata::CDataView* graph = vdata::DataViewBase != nullptr ? vdata::DataViewBase->InitDataView(kGraphType) : nullptr;
    if (graph == nullptr) {
      RejectArgument(errHigh, errText, vi_gridbox_::_LoadDVError);
      answer(false);
      return true;
    }
    // At the cell, on its layer, over the active cell until its area is set.
    const std::int32_t current = v->ActualLayer;
    // The switch comes before ActualRow and ActualCol are read and before the frame is positioned,
    // so that all of it refers to the graph's own layer. The layer shown until now is restored
    // once InitDV is done.
    v->ChangedLayer(std::int32_t(layer));
    graph->NewRect(vcore::TRect{0, 0, kNewGraphWidth, kNewGraphDepth});
    // First and last row are the same, and so are first and last column: the graph starts on an
    // area of one cell.
    gr_dta::TGraphArea area{v->ActualRow, v->ActualCol, v->ActualRow, v->ActualCol, std::int32_t(layer), 1, 0, 0};
    gr_dta::TGraphAttach attach{v->PDTA, &area};
    gr_dta::SendGraphEvent(graph, gr_dta::kEvGraphBind, &attach);
    v->FrameList.MakeGraphName(graph, kGraphArgumentHigh, name);
    const std::uint32_t options = v->Options;
    // Set for the InitDV call only. The saved word is put back instead of clearing the bit, so a
    // view that already had the option keeps it.
    v->Options |= dv_grid::opProgramFrames;
    v->InitDV(graph, v->GetXPos(std::int32_t(pos.Column - 1)), v->GetYPos(std::int32_t(pos.Row - 1)));
    v->Options = options;
    v->ChangedLayer(current);
    // The name argument is an output too: it receives the buffer as it stands after MakeGraphName.
    qk_expr::AssignValueStringEx(&a[3], kGraphArgumentHigh, name, this);
    answer(true);
    return true;
  }

  // Every other graph procedure names its graph first.
  static constexpr DWORD kGraphProcedures[] = {
      prExistGraph,        prGetGraphArea,      prGetGraphPos,      prGetGraphRect,
      prGetGraphSize,      prGraphLegendVisible, prGraphSerieVisible, prGraphTitleVisible,
      prSetAutoDepAxis,    prSetAutoIndepAxis,  prSetGraphArea,     prSetGraphPos,
      prSetGraphRect,      prSetGraphSize,      prSetGraphSerieColorIndex, prSetGraphSerieColorRgb,
      prSetGraphType,      prSetUserDepAxis,    prSetUserIndepAxis};
  // This check guards the last switch, whose default branch takes whatever reaches it for one of
  // the two automatic axis procedures. A new graph procedure therefore needs an entry in the list
  // as well as its own case.
  if (std::find(std::begin(kGraphProcedures), std::end(kGraphProcedures), id) == std::end(kGraphProcedures))
    return false;
  char name[kGraphNameReadHigh + 1] = "";
  qk_expr::ValueToStringEx(a[0], kGraphNameReadHigh, name, this);
  if (std::strlen(name) > kGraphArgumentHigh) return RejectArgument(errHigh, errText, vi_gridbox_::_WrongArgumentType);

  // The arguments first, so that a rejected one changes nothing.
  DWORD number = 0;
  TCellArea area;
  switch (id) {
    case prSetGraphArea:
      if (!ArgumentLayer(a[1], area.Layer, errHigh, errText) || !ArgumentRow(a[2], area.Row1, errHigh, errText) ||
          !ArgumentColumn(a[3], area.Col1, errHigh, errText) || !ArgumentRow(a[4], area.Row2, errHigh, errText) ||
          !ArgumentColumn(a[5], area.Col2, errHigh, errText))
        return false;
      // An area of no cell: its last row or column before its first.
      if (area.Row1 < 1 || area.Row2 < area.Row1) return RejectArgument(errHigh, errText, dv_grid_::_BadRow);
      // Equal bounds pass, since columns 3 to 3 are an area of one column; columns 5 to 3 are
      // refused.
      if (area.Col1 < 1 || area.Col2 < area.Col1) return RejectArgument(errHigh, errText, dv_grid_::_BadCol);
      break;
    case prSetGraphType:
      // The number is unsigned, so a negative type shows only when it is read as signed. Let
      // through, -1 would be 4294967295, and the modulo further down would turn it into type 0.
      if (!ArgumentNumber(a[1], number) || std::int32_t(number) < 0)
        return RejectArgument(errHigh, errText, vi_gridbox_::_WrongArgumentType);
      break;
    default:
      break;
  }

  gr_dta::CFrameListElem* f = FindGraph(v, name);
  vdata::CDataView* graph = f != nullptr ? f->DataView() : nullptr;
  // A frame can only have been found in a view, so once f is known not to be null, v may be used
  // as well.
  const bool current = f != nullptr && f->layer == std::uint32_t(v->ActualLayer);
  const auto repaint = [&] {
    if (current && f->frameView) f->frameView->InvalidateView();
  };
  // Reads its arguments one after another from index from: a rectangle takes x, y, width and
  // height from a[1] to a[4], a size alone takes width and height from a[1] and a[2]. What is not
  // asked for keeps the frame's present value. Reals lose their fraction (10.9 becomes 10) and a
  // negative size becomes 0. The frame must not be null.
  const auto rect = [&](DWORD from, bool position, bool size) {
    std::int32_t x = f->x, y = f->y, w = f->width, h = f->height;
    DWORD k = from;
    if (position) {
      x = std::int32_t(qk_expr::ValueToLongRealEx(a[k++], this));
      y = std::int32_t(qk_expr::ValueToLongRealEx(a[k++], this));
    }
    if (size) {
      w = std::max(0, std::int32_t(qk_expr::ValueToLongRealEx(a[k++], this)));
      h = std::max(0, std::int32_t(qk_expr::ValueToLongRealEx(a[k++], this)));
    }
    f->x = x;
    f->y = y;
    f->width = w;
    f->height = h;
    PlaceFrame(*v, *f);
  };
  switch (id) {
    case prExistGraph:
      answer(f != nullptr);
      return true;
    case prGetGraphArea: {
      if (graph == nullptr) {
        answer(false);
        return true;
      }
      gr_dta::TGraphArea got;
      gr_dta::SendGraphEvent(graph, gcGetArea, &got);
      // The graph counts rows and columns from 0, the procedures from 1: rows 0 to 4 are reported
      // as 1 to 5. The layer goes out unchanged. The order is the one in which prSetGraphArea
      // takes its arguments.
      const std::int32_t values[5] = {got.layer, got.firstRow + 1, got.firstCol + 1, got.lastRow + 1, got.lastCol + 1};
      for (DWORD i = 0; i < 5; ++i) qk_expr::AssignValueCard32Ex(&a[1 + i], DWORD(values[i]), this);
      answer(true);
      return true;
    }
    case prSetGraphArea: {
      if (graph == nullptr) return true;
      gr_dta::TGraphArea set;
      set.firstRow = std::int32_t(area.Row1 - 1);
      set.firstCol = std::int32_t(area.Col1 - 1);
      set.lastRow = std::int32_t(area.Row2 - 1);
      set.lastCol = std::int32_t(area.Col2 - 1);
      set.layer = std::int32_t(LayerOf(area.Layer));
      // The new area has to be sent first: the two events after it carry no data of their own, so
      // the graph can only work from the area it already holds.
      gr_dta::SendGraphEvent(graph, gcSetArea, &set);
      gr_dta::SendGraphEvent(graph, gcDeriveArea, nullptr);
      gr_dta::SendGraphEvent(graph, gcDataChanged, nullptr);
      repaint();
      return true;
    }
    case prGetGraphPos:
    case prGetGraphSize:
    case prGetGraphRect: {
      if (f == nullptr) {
        answer(false);
        return true;
      }
      // The index runs on through both halves, so the size lands in a[3] and a[4] after a
      // position, but in a[1] and a[2] when it is asked for alone.
      DWORD k = 1;
      if (id != prGetGraphSize) {
        qk_expr::AssignValueInt32Ex(&a[k++], f->x, this);
        qk_expr::AssignValueInt32Ex(&a[k++], f->y, this);
      }
      if (id != prGetGraphPos) {
        qk_expr::AssignValueInt32Ex(&a[k++], f->width, this);
        qk_expr::AssignValueInt32Ex(&a[k++], f->height, this);
      }
      answer(true);
      return true;
    }
    case prSetGraphPos:
    case prSetGraphSize:
    case prSetGraphRect:
      if (f != nullptr) rect(1, id != prSetGraphSize, id != prSetGraphPos);
      return true;
    case prSetGraphType:
      if (graph != nullptr) {
        SendGraphCommand(graph, gcChartType0 + number % kChartTypes, 0, 0, nullptr);
        repaint();
      }
      return true;
    case prGraphLegendVisible:
    case prGraphTitleVisible:
      SendGraphCommand(graph, gcPartShown, id == prGraphTitleVisible ? gpTitle : gpLegend,
                       qk_expr::ValueToBooleanEx(a[1], this) ? 1 : 0, nullptr);
      return true;
    case prGraphSerieVisible:
      SendGraphCommand(graph, gcSeriesShown, qk_expr::ValueToCard32Ex(a[1], this),
                       qk_expr::ValueToBooleanEx(a[2], this) ? 1 : 0, nullptr);
      return true;
    case prSetGraphSerieColorIndex:
    case prSetGraphSerieColorRgb: {
      const DWORD color = id == prSetGraphSerieColorIndex
                              ? ColorIndexArgument(a[2])
                              : ColorOfRgb(qk_expr::ValueToCard32Ex(a[2], this), qk_expr::ValueToCard32Ex(a[3], this),
                                           qk_expr::ValueToCard32Ex(a[4], this));
      // The series travels in Info and the colour in Y. A colour from ColorOfRgb fills 24 bits at
      // most, so it stays positive as a signed number.
      SendGraphCommand(graph, gcSeriesColor, qk_expr::ValueToCard32Ex(a[1], this), std::int32_t(color), nullptr);
      return true;
    }
    case prSetUserDepAxis:
    case prSetUserIndepAxis: {
      // A real does not fit the integer fields of the event, so it is passed by address, and a[1]
      // goes into Info.
      double value = qk_expr::ValueToLongRealEx(a[2], this);
      SendGraphCommand(graph, id == prSetUserDepAxis ? gcSetAxisY : gcSetAxisX, qk_expr::ValueToCard32Ex(a[1], this),
                       0, &value);
      return true;
    }
    default:  // prSetAutoDepAxis, prSetAutoIndepAxis
      SendGraphCommand(graph, id == prSetAutoDepAxis ? gcAutoAxisY : gcAutoAxisX,
                       qk_expr::ValueToCard32Ex(a[1], this), 0, nullptr);
      return true;
  }
}

}  // namespace vi_gridbox
