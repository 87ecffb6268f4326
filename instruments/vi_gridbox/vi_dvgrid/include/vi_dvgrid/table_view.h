// The table view a table instrument embeds: vi_dvgrid::CInstrumentTableView,
// the table DataView that passes its data model's notifications and its
// printing state to the instrument and limits its bars to the instrument's
// table look; vi_dvgrid::CTableFrameView, the node view that lays the
// view and the bars it took over out inside the instrument; and the one
// cell write the instrument's bindings and procedures share.
//
// Ownership: the instrument owns both views (frame view first, then the
// view, disposed by the instrument's reset). The frame view owns the bars
// and the client it took over as its children; the table view is owned by
// the instrument, also while it is the frame's client. Threads: the GUI
// thread. Errors: a cell write outside the table writes nothing (false).
#pragma once

#include <cstdint>

#include "dv_grid/tableview.h"
#include "views/vdata.h"
#include "views/vview.h"

namespace vi_dvgrid {

// Bits of the table look (`table_look`).
enum : std::uint32_t {
  tlContainer = 1u << 0,
  tlMenu = 1u << 1,
  tlToolBar = 1u << 2,
  tlStatusBar = 1u << 3,
};

// The view's size and place when it is made.
inline constexpr std::int32_t kViewRows = 8192;
inline constexpr std::int32_t kViewCols = 256;
inline constexpr vcore::TRect kViewRect{10, 10, 600, 280};
// The event class of broadcasts to the instrument, and the codes the view
// sends it besides its data model's (4000, 4001, 4002).
inline constexpr std::uint32_t kBroadcast = 8192;
inline constexpr std::uint32_t kEvPrinting = 200;
// The command the view prints on, and its class.
inline constexpr std::uint32_t kCmPrint = 502;
inline constexpr std::uint32_t kCmPrintLayers = 2076;
inline constexpr std::uint32_t kCommandClass = 4096;
inline constexpr std::uint32_t kCmPrintStart = 520;
inline constexpr std::uint32_t kCmFrameStopped = 93;
// The view's editing commands.
inline constexpr std::uint32_t kCmEditOpen = 193;
inline constexpr std::uint32_t kCmEditDelete = 212;
// The grow mode of the client and the frame.
inline constexpr std::uint32_t kGrowAll = 12;
// The landscape bit of the print options.
inline constexpr std::uint32_t kPrintLandscape = 1u << 10;

// A cell value as the instrument exchanges it.
enum : std::uint32_t { ckNone = 0, ckNumber = 1, ckBoolean = 2, ckText = 3 };
struct TCellValue {
  std::uint32_t Kind = ckNone;
  double Number = 0;
  std::uint8_t Boolean = 0;
  char Text[dv_grid::kTextHigh + 1] = {};
};

class CInstrumentTableView : public dv_grid::CTableView {
 public:
  CInstrumentTableView();

  void ReceiveEvent(vcore::TEvent* event) override;
  void SetDocumentPrinting(bool printing) override;
  view::CMenuBar* InitFriendMenu() override;
  view::CView* InitFriendToolBox() override;
  view::CView* InitFriendVToolBox() override;
  view::CView* InitFriendStatusBar() override;
  void SendEvent(std::uint32_t code) override;
  // The base's layer parameters; a view the instrument keeps read-only is
  // made read-only again.
  void SetLayerParams(std::int32_t layer) override;

  // The cell at layer (0: the current one), row and column counted from 0;
  // false outside the table or when the store fails. The change events of
  // the data model are off while the cell is stored, so the write raises
  // no "data entered" notification; the cell repaints.
  bool WriteCell(std::int32_t layer, std::int32_t row, std::int32_t col, const TCellValue& value);
  // The cell's value, or kind none for an empty cell or one without a
  // value; false outside the table.
  bool ReadCell(std::int32_t layer, std::int32_t row, std::int32_t col, TCellValue& value);
  // The data model's type code of the cell (0 for a missing cell or one
  // outside the table).
  std::uint32_t CellType(std::int32_t layer, std::int32_t row, std::int32_t col);
  // The formulas computed anew, and the view repainted when asked.
  void Recalculate(bool repaint);
  // The view editable or read-only, with option bit 7 held clear meanwhile.
  void SetViewEditable(bool editable);
  // The document printing state (the DataView's printing mark).
  bool DocumentPrinting() const { return DocPrinting; }

  std::uint32_t TableLook = 0;
  bool InstrumentEditable = false;
  view::CEventHandler* PInstrument = nullptr;
  bool ResetSetup = true;
  bool Landscape = true;
};

// The node view holding the embedded view and the bars it took over.
class CTableFrameView : public view::CNodeView {
 public:
  // Takes the bars (null: none) and the client as its children, in this
  // order.
  void Init(const vcore::TRect& rect, view::CView* menuBar, view::CView* toolBox, view::CView* vToolBox,
            view::CView* statusBar, view::CView* client, CInstrumentTableView* table);
  void NewRect(const vcore::TRect& rect) override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // Forgets the bars (their owner ends them) and the table view (the
  // instrument's), then ends the rest as a node view.
  void Done() override;

  view::CView* MenuBar = nullptr;
  view::CView* ToolBox = nullptr;
  view::CView* VToolBox = nullptr;
  view::CView* StatusBar = nullptr;
  view::CView* Client = nullptr;
  CInstrumentTableView* Table = nullptr;
};

// The module start: the framework's modules, then the table's (its texts,
// the table view, the chunk ids, the engine, the storage, the dialogs) and
// the graph DataView's; once.
void Init_();

}  // namespace vi_dvgrid
