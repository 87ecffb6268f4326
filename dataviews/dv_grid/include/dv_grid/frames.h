// Frames of embedded DataViews (graphs, tables, pictures) that float over a
// table's cells. sw_dlg::CShadedNodeView is the node view holding one
// embedded DataView with its border record; gr_dta::CFrameList lists the
// frames and names graphs ("GRA" + four digits); sw_dlg2::CFrameList adds
// the anchoring to the cells (area and margins), follows row and column
// resizes, inserts and deletes, and stores chunks "t001" (frames with their
// DataViews' documents) and "t021" (anchors, 36 bytes a frame).
//
// Ownership: a frame list owns its elements and their frame views; a frame
// view owns its child DataView (made by the registry, ended by
// vdata::DoneDataView). Threads: the owning table view's (GUI). Errors:
// SaveDoc answers FALSE at the first failed write; OpenDoc skips records
// of unknown types or unreadable documents (boxes only with an owner view)
// and answers TRUE; counts and record ends are bounded by the chunk's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "dv_grid/bfstream.h"
#include "dv_grid/gr_dta.h"
#include "dv_grid/graph_range.h"
#include "dv_grid/items.h"
#include "dv_grid/layerparams.h"
#include "dv_grid/points.h"
#include "dv_grid/sizes.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/vview.h"

namespace sw_dlg {

// The drawing context for handles: solid paper, text and ink in the
// colour, one-pixel solid lines, the write mode; answers the mode before.
std::uint32_t SetPointsInk(std::uint32_t writeMode, std::uint32_t color);

// The eight selection handles of a selected frame: a view over the whole
// frame, in front of the embedded DataView, so each paint of the frame
// draws them again over what the DataView painted. Not printed.
class CPointsView : public view::CView {
 public:
  CPointsView();
  void PaintView() override;
  std::uint32_t handles = dv_grid::kFrameHandles;
  bool frame = true;  // a one-pixel outline round the whole view
  std::uint32_t writeMode = vgr::wmXor;
  std::uint32_t color = 0xFFFFFF;
};

// The node view that frames one embedded DataView in the table; while the
// frame is selected it holds the handles view in front of the DataView.
class CShadedNodeView : public view::CNodeView {
 public:
  CShadedNodeView();
  ~CShadedNodeView() override;
  // The handles view follows the frame's size, and the child DataView
  // takes the area inside the border (GetDVRect) when it differs from its
  // present one.
  void NewRect(const vcore::TRect& rect) override;
  // White paper and the border's sides (top, bottom, left, right) inside
  // the frame's edge; a side the child reaches beyond is left out. The
  // children paint over it afterwards.
  void PaintView() override;
  // The frame cut to rect at its left or top: the child keeps its size
  // and moves by the cut so that it stays where it was on the screen.
  void CutRect(const vcore::TRect& rect);
  // The frame cut to rect at its right or bottom: the child keeps its
  // rectangle.
  void CutRect2(const vcore::TRect& rect);
  // The child's area in a frame of rect's size: inside the occupied widths
  // of the border's four sides.
  void GetDVRect(vcore::TRect* rect) const;
  // Makes the handles view (once) and shows it; DonePoints ends it,
  // HidePoints and ShowPoints hide and show one that exists.
  void InitPoints();
  void DonePoints();
  void HidePoints();
  void ShowPoints();
  CPointsView* Points() const { return points_.get(); }
  // Registers the DataView as the only child (an earlier one is ended).
  void SetChild(vdata::CDataView* child);
  vdata::CDataView* GetChild() const { return child_; }
  // The child forgotten without ending it (it is taken out for editing).
  void ReleaseChild();
  // Ends the child DataView and the view.
  void Done() override;
  gr_dta::TBorder border{};

 private:
  void RepaintNow();
  vdata::CDataView* child_ = nullptr;
  std::unique_ptr<CPointsView> points_;
};

}  // namespace sw_dlg

namespace gr_dta {

// The graph DataView's events (class 4096) that the frame list sends.
inline constexpr std::uint32_t kEvGraphClass = 4096;
inline constexpr std::uint32_t kEvGraphGetArea = 1004;  // Data: TGraphArea filled in
inline constexpr std::uint32_t kEvGraphSetArea = 1006;  // Data: TGraphArea taken
inline constexpr std::uint32_t kEvGraphGetName = 1013;  // Data: a buffer, Info: its size
inline constexpr std::uint32_t kEvGraphSetName = 1014;  // Info: length, Data: text
inline constexpr std::uint32_t kEvGraphLoaded = 1016;   // Data: TGraphArea after 1004
inline constexpr std::uint32_t kGraphNameHigh = 32;
// The buffer event 1013 fills (its size in the event's Info).
inline constexpr std::uint32_t kGraphNameBuffer = 65;

// The graph's other events: the data table as its source, reread and
// repaint, derive the values after a range change, bind a new graph to a
// range (Data: TGraphAttach), the data of the range changed.
inline constexpr std::uint32_t kEvGraphAttach = 1001;
inline constexpr std::uint32_t kEvGraphReread = 1002;
inline constexpr std::uint32_t kEvGraphDerive = 1007;
inline constexpr std::uint32_t kEvGraphBind = 1008;
inline constexpr std::uint32_t kEvGraphUpdate = 1010;
// The table's copy of a graph's data area: its first 23 bytes are the
// record the graph reads and writes (sw_cmd::TC4, which names the fields
// as the graph does: titleCol is categoryLabels, titleRow seriesNames,
// labelsRead seriesInRows).
struct TGraphArea {
  std::int32_t firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0, layer = 0;
  std::uint8_t titleCol = 0, titleRow = 0, labelsRead = 0;
};
inline constexpr std::uint32_t kGraphAreaBytes = sw_cmd::kTC4Size;
static_assert(offsetof(TGraphArea, firstRow) == offsetof(sw_cmd::TC4, firstRow) &&
              offsetof(TGraphArea, firstCol) == offsetof(sw_cmd::TC4, firstColumn) &&
              offsetof(TGraphArea, lastRow) == offsetof(sw_cmd::TC4, lastRow) &&
              offsetof(TGraphArea, lastCol) == offsetof(sw_cmd::TC4, lastColumn) &&
              offsetof(TGraphArea, layer) == offsetof(sw_cmd::TC4, layer) &&
              offsetof(TGraphArea, titleCol) == offsetof(sw_cmd::TC4, categoryLabels) &&
              offsetof(TGraphArea, titleRow) == offsetof(sw_cmd::TC4, seriesNames) &&
              offsetof(TGraphArea, labelsRead) == offsetof(sw_cmd::TC4, seriesInRows) &&
              sizeof(TGraphArea) >= sw_cmd::kTC4Size);
struct TGraphAttach {
  CAbstractData* source = nullptr;
  const TGraphArea* area = nullptr;
};

enum : std::uint32_t { fkTable = 1, fkGraph = 2, fkOther = 3 };
// Anchoring bits: the frame moves with the cells, is resized with them.
enum : std::uint32_t { faMove = 1, faSize = 2 };

struct CFrameListElem {
  std::uint32_t layer = 1;
  std::unique_ptr<sw_dlg::CShadedNodeView> frameView;
  std::uint32_t kind = fkOther;
  vcore::TRect viewRect{};
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  std::int32_t firstCol = 0, firstRow = 0, lastCol = 0, lastRow = 0;
  TRect margin{};  // a left, b top, c right, d bottom
  std::uint32_t anchoring = faMove;

  vdata::CDataView* DataView() const { return frameView ? frameView->GetChild() : nullptr; }
};

// A new DataView of the frame's type with a copy of its data, of the
// frame's size; null when the frame has none or the registry cannot make
// one. The caller owns it.
vdata::CDataView* CopyOfFrame(const CFrameListElem& f);
// A graph's name through event 1013 (empty without a DataView).
void GetGraphName(vdata::CDataView* view, char (&name)[kGraphNameHigh + 1]);
void SendGraphEvent(vdata::CDataView* view, std::uint32_t code, void* data, std::uint32_t info = 0);

class CFrameList {
 public:
  CFrameList() = default;
  CFrameList(const CFrameList&) = delete;
  CFrameList& operator=(const CFrameList&) = delete;
  virtual ~CFrameList();

  void Done();
  void SetEditable(bool flag);
  std::uint32_t FindGraphPos() const;
  bool CheckGraphName(std::uint32_t high, const char* name, CFrameListElem** frame) const;
  void InitGraphName(vdata::CDataView* view) const;
  void MakeGraphName(vdata::CDataView* view, std::uint32_t high, char* name) const;

  // Takes the element (its frame view and DataView with it).
  CFrameListElem* Append(std::unique_ptr<CFrameListElem> elem);
  std::list<std::unique_ptr<CFrameListElem>>& Elements() { return list_; }
  std::size_t Count() const { return list_.size(); }

 protected:
  std::list<std::unique_ptr<CFrameListElem>> list_;
};

}  // namespace gr_dta

namespace sw_dlg2 {

using gr_dta::CFrameListElem;
using sw_dlg::CElemSize;

inline constexpr std::uint32_t kAnchorsVersion = 0x30009;
inline constexpr std::uint32_t kWideIdVersion = 0x10000000;
inline constexpr std::uint32_t kBorderBytes = 56;
inline constexpr std::uint32_t kAnchorBytes = 36;

class CFrameList : public gr_dta::CFrameList {
 public:
  void SetArea(CFrameListElem& f, const CElemSize& cols, const CElemSize& rows) const;
  void SetMargin(CFrameListElem& f, const CElemSize& cols, const CElemSize& rows, std::int32_t colOrigin,
                 std::int32_t rowOrigin) const;
  void Recalc(std::uint32_t layer, const CElemSize& cols, const CElemSize& rows, std::int32_t colOrigin,
              std::int32_t rowOrigin);
  void RecalcAll(sw_dlg::TLayerInterval (&layers)[sw_dta::kMaxLayers]);
  void RecalcDPI(sw_dlg::CLayerParams& params);
  std::uint32_t FramesInLayer(std::uint32_t layer) const;
  bool DataAreaInSelectArea(const CFrameListElem& f, std::uint32_t layer, const sw_dlg::TTableArea& area) const;

  // The sizes have already changed by d at index c.
  void IncXElem(const CElemSize& cols, std::uint32_t layer, std::uint32_t c, std::int32_t d);
  void IncYElem(const CElemSize& rows, std::uint32_t layer, std::uint32_t r, std::int32_t d);
  // The sizes already hold the inserted columns (rows).
  void InsertCols(const CElemSize& cols, std::uint32_t layer, std::uint32_t b, std::uint32_t n);
  void InsertRows(const CElemSize& rows, std::uint32_t layer, std::uint32_t b, std::uint32_t n);
  // Called while the sizes still hold the columns (rows) to go.
  void DeleteCols(const CElemSize& cols, std::uint32_t layer, std::uint32_t a, std::uint32_t n);
  void DeleteRows(const CElemSize& rows, std::uint32_t layer, std::uint32_t a, std::uint32_t n);

  bool SaveDoc(vstream::CStream& s) const;
  // After the identifier "t001" ("t021").
  bool OpenDoc(sw_dlg::CBMemoryStream& s, view::CNodeView* parent, view::CEventHandler* owner,
               std::uint32_t version);
  bool OpenDoc2(sw_dlg::CBMemoryStream& s, view::CNodeView* parent, view::CEventHandler* owner);

 private:
  // Positions of the records read by OpenDoc, skipped ones included, so
  // that "t021" entries meet the frames they were written for.
  // A skipped record leaves a null entry.
  std::vector<CFrameListElem*> read_;
  bool haveRead_ = false;
};

}  // namespace sw_dlg2
