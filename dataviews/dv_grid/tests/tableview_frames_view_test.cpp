// Frames over a table view made through the DataView registry, with the
// graph and picture DataViews of the run directory: embedding, selection
// handles, the z-order and copy commands, the graph area; the mouse loops
// that draw, move and resize frames and stretch a graph's range, driven by
// real input through the view's window; drops and the editing of an
// embedded DataView in a window of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "dv_grid/gr_const.h"
#include "tableview_edit_fixture.h"
#include "tableview_frames_helpers.h"

namespace dv_grid_edit {

namespace {

using dv_grid::TCellDialog;
using dv_grid::TCellDialogRequest;
using gr_dta::CFrameListElem;

constexpr std::uint32_t kFrameEsc = vcore::MakeKeyCode(vcore::VK_ESCAPE, 0x1B);
constexpr std::uint32_t kKeyEnterCode = vcore::MakeKeyCode(vcore::VK_RETURN, 0x0D);
using CPointsView = dv_grid::CPoints;

std::function<std::uint32_t(CTableView&, TCellDialogRequest&)> frameAnswer;
std::uint32_t FrameScriptedDialog(CTableView& v, TCellDialogRequest& r) {
  return frameAnswer ? frameAnswer(v, r) : dv_grid::kDialogCancel;
}

// A DataView with no size and no natural size.
class TSizeless : public vdata::CDataView {
 public:
  vdata::TStr3_ GetDataId() override { return vdata::MakeId(".TST"); }
};

// A graph as the table sees it: it keeps the range it is given and
// records the events it receives.
class TRecordingGraph : public vdata::CDataView {
 public:
  vdata::TStr3_ GetDataId() override { return vdata::MakeId(".GRA"); }
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind != gr_dta::kEvGraphClass) return vdata::CDataView::ReceiveEvent(e);
    codes.push_back(e->Code);
    if (log != nullptr) log->push_back(e->Code);
    if (e->Code == gr_dta::kEvGraphGetArea) std::memcpy(e->Data, &range, gr_dta::kGraphAreaBytes);
    // The event carries the area's bytes without its padding byte, which stays as it was.
    if (e->Code == gr_dta::kEvGraphSetArea) std::memcpy(static_cast<void*>(&range), e->Data, gr_dta::kGraphAreaBytes);
  }
  gr_dta::TGraphArea range{};
  std::vector<std::uint32_t> codes;
  std::vector<std::uint32_t>* log = nullptr;  // the codes kept past the graph's end
};

class TableFrames : public TableEdit {
 protected:
  void SetUp() override {
    TableEdit::SetUp();
    frameAnswer = nullptr;
    dv_grid::SetCellDialogRunner(&FrameScriptedDialog);
    setenv("QK_MSGBOX_ANSWERS", "ok", 1);
    // The view makes its DataViews through the registry of the run directory.
    savedBase_ = vdata::DataViewBase;
    vdata::DataViewBase = &registry_;
  }
  void TearDown() override {
    vdata::DataViewBase = savedBase_;
    dv_grid::SetCellDialogRunner(nullptr);
    frameAnswer = nullptr;
    unsetenv("QK_MSGBOX_ANSWERS");
    TableEdit::TearDown();
  }
  // The columns left of col locked as titles (the lock dialog answered
  // with its columns mode).
  void LockColumnsBefore(std::int32_t col) {
    v_->SetItem(col, 0);
    frameAnswer = [](CTableView&, TCellDialogRequest& r) {
      r.mode = 1;
      return dv_grid::kDialogOK;
    };
    CommandTo(*v_, dv_grid::cmLockTitles);
  }
  // The rows above row locked as titles (the dialog's rows mode).
  void LockRowsBefore(std::int32_t row) {
    v_->SetItem(0, row);
    frameAnswer = [](CTableView&, TCellDialogRequest& r) {
      r.mode = 2;
      return dv_grid::kDialogOK;
    };
    CommandTo(*v_, dv_grid::cmLockTitles);
  }
  vdata::CDataView* PictureFrame(std::int32_t x, std::int32_t y) {
    vdata::CDataView* p = registry_.InitDataView(".IMG");
    if (p != nullptr) v_->InitDV(p, x, y);
    return p;
  }
  vdata::CDataView* Graph(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2, std::int32_t x,
                          std::int32_t y, std::int32_t w = 120, std::int32_t h = 80) {
    vdata::CDataView* g = registry_.InitDataView(".GRA");
    if (g == nullptr) return nullptr;
    g->NewRect({0, 0, w, h});
    gr_dta::TGraphArea area{r1, c1, r2, c2, v_->ActualLayer};
    gr_dta::TGraphAttach attach{v_->PDTA, &area};
    gr_dta::SendGraphEvent(g, gr_dta::kEvGraphBind, &attach);
    gr_dta::SendGraphEvent(g, gr_dta::kEvGraphAttach, v_->PDTA);
    v_->FrameList.InitGraphName(g);
    v_->InitDV(g, x, y);
    return g;
  }
  // An 80 x 50 recording graph over a range, embedded at x, y.
  TRecordingGraph* Recording(const gr_dta::TGraphArea& range, std::int32_t x, std::int32_t y) {
    auto* g = new TRecordingGraph;
    g->Init(vcore::TRect{0, 0, 80, 50});
    g->range = range;
    v_->InitDV(g, x, y);
    return g;
  }
  static gr_dta::TGraphArea Range(vdata::CDataView* g) { return dv_grid_frames::GraphRange(g); }
  static std::string Name(vdata::CDataView* g) {
    char name[gr_dta::kGraphNameHigh + 1] = {};
    gr_dta::GetGraphName(g, name);
    return name;
  }
  CFrameListElem* FrameOf(vdata::CDataView* dv) { return dv_grid_frames::FrameHolding(*v_, dv); }
  std::vector<CFrameListElem*> Order() {
    std::vector<CFrameListElem*> out;
    for (auto& f : v_->FrameList.Elements()) out.push_back(f.get());
    return out;
  }
  // The frame's rectangle on the screen, and its holder's place among the
  // view's children (0 in front).
  vcore::TRect Shown(vdata::CDataView* dv) { return FrameOf(dv)->frameView->Rect; }
  std::size_t ZOf(vdata::CDataView* dv) {
    const auto& c = v_->Children();
    return std::size_t(std::find(c.begin(), c.end(), FrameOf(dv)->frameView.get()) - c.begin());
  }
  // A drag of the mouse through the window, step by step inside the
  // view's modal loop.
  void DragThrough(TPt from, std::vector<TPt> path) {
    std::vector<std::function<void()>> steps;
    for (const TPt& p : path) steps.push_back(Move(p));
    steps.push_back(Release(path.back()));
    Script(Press(from), std::move(steps));
  }
  vdata::CDataViewBase* savedBase_ = nullptr;
  void ExpectPicture(const std::string& name) {
    const QImage shown = Inner(Grab());
    ExpectGolden("dv_grid_frames_" + name, shown, 48, 0.004);
  }
};

// A column widened from its header: the frames right of it move, the
// selected frame's handles and the area of the graph being drawn follow.
TEST_F(TableFrames, AColumnResizedFromTheHeaderTakesTheHandlesAndTheGraphAreaAlong) {
  TRecordingGraph* g = Recording({1, 1, 4, 3, 1}, 200, 30);
  v_->SelectFrame(FrameOf(g));
  ASSERT_NE(v_->PGraphArea, nullptr);
  ASSERT_EQ(v_->PActFrame, FrameOf(g));
  const std::int32_t frameX = FrameOf(g)->x;
  const vcore::TRect handles = v_->FramePoints.rect;
  auto* head = v_->PColHead;
  ASSERT_NE(head, nullptr);
  // The border of column A in the header, which lies over the cells.
  const std::int32_t edge = v_->GetXPos(0) - v_->VGridWidth + v_->ColSize.GetSize(0);
  const TPt from{edge, 5 - head->Rect.h};
  Script(Press(from), {Move({from.x + 10, from.y}), Move({from.x + 20, from.y}), Release({from.x + 20, from.y})});
  EXPECT_EQ(FrameOf(g)->x, frameX + 20);
  EXPECT_EQ(v_->PActFrame, FrameOf(g));
  EXPECT_EQ(v_->FramePoints.rect.x, handles.x + 20);
  EXPECT_EQ(v_->FramePoints.rect.y, handles.y);
  EXPECT_EQ(v_->PGraphArea->Rect.x, v_->GetXPos(1));
}

// The table scrolled by its scroll bar under a selected frame: the
// handles go with the frame, where a click finds them.
TEST_F(TableFrames, AScrolledTableTakesTheSelectedFramesHandlesAlong) {
  TRecordingGraph* g = Recording({1, 1, 4, 3, 1}, 200, 30);
  v_->SelectFrame(FrameOf(g));
  ASSERT_EQ(v_->PActFrame, FrameOf(g));
  const vcore::TRect handles = v_->FramePoints.rect;
  v_->NewLogPos({1, 2});
  const std::int32_t dx = v_->ColSize.GetSize(0), dy = v_->RowSize.GetAbsDist(0, 2);
  EXPECT_EQ(v_->PActFrame, FrameOf(g));
  EXPECT_EQ(v_->FramePoints.rect.x, handles.x - dx);
  EXPECT_EQ(v_->FramePoints.rect.y, handles.y - dy);
  const vcore::TRect shown = FrameOf(g)->frameView->Rect;
  EXPECT_EQ(v_->FramePoints.rect.x, shown.x);
  EXPECT_EQ(v_->FramePoints.rect.y, shown.y);
  std::uint32_t handle = 0;
  EXPECT_TRUE(v_->FramePoints.InRect(shown.x + shown.w - 1, shown.y + shown.h - 1, handle));
}

// A cursor moved by a key takes the selected frame's handles and the
// graph's area away.
TEST_F(TableFrames, ACursorMovedByAKeyLetsTheSelectedFrameGo) {
  TRecordingGraph* g = Recording({1, 1, 4, 3, 1}, 200, 30);
  v_->SelectFrame(FrameOf(g));
  ASSERT_EQ(v_->PActFrame, FrameOf(g));
  ASSERT_NE(v_->PGraphArea, nullptr);
  ASSERT_TRUE(v_->FramePoints.visible);
  KeyCode(vcore::MakeKeyCode(vcore::VK_DOWN, 0));
  EXPECT_EQ(v_->ActualRow, 1);
  EXPECT_EQ(v_->PActFrame, nullptr);
  EXPECT_FALSE(v_->FramePoints.visible);
  EXPECT_EQ(v_->PGraphArea, nullptr);
  // The frame chosen again shows its handles: nothing of it was lost.
  v_->SelectFrame(FrameOf(g));
  EXPECT_TRUE(v_->FramePoints.visible);
}

// --- Embedding and the frame commands ------------------------------------------------------------

TEST_F(TableFrames, ADataViewWithoutASizeIsEmbeddedSelectedAt120By100) {
  auto* p = new TSizeless;
  p->Init(vcore::TRect{});
  v_->InitDV(p, 40, 30);
  CFrameListElem* f = FrameOf(p);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->width, 120);
  EXPECT_EQ(f->height, 100);
  EXPECT_EQ(f->kind, gr_dta::fkOther);
  EXPECT_EQ(v_->PActFrame, f);
  EXPECT_TRUE(v_->FramePoints.visible);
  // Table coordinates: the first shown column and row are the origin.
  EXPECT_EQ(f->x, 40);
  EXPECT_EQ(f->firstCol, 0);
  EXPECT_EQ(f->lastCol, 2);
  EXPECT_TRUE(p->Embedded);
  EXPECT_FALSE(p->Editable);
  // A frame made by program is not selected.
  v_->Options |= dv_grid::opProgramFrames;
  vdata::CDataView* q = PictureFrame(200, 30);
  v_->Options &= ~dv_grid::opProgramFrames;
  EXPECT_NE(v_->PActFrame, FrameOf(q));
}

TEST_F(TableFrames, DeletingTheSelectedFrameAsksFirstAndAGraphIsToldBeforeItGoes) {
  std::vector<std::uint32_t> told;
  TRecordingGraph* g = Recording({0, 0, 2, 1, 1}, 40, 30);
  g->log = &told;
  ASSERT_EQ(v_->PActFrame, FrameOf(g));
  ASSERT_EQ(v_->PActFrame->kind, gr_dta::fkGraph);
  v_->PDTA->SeekLayerElem(v_->ActualLayer, v_->ActualRow, v_->ActualCol);
  v_->PDTA->GetElem();
  v_->PDTA->item.type = gr_dta::ctNumber;
  gr_dta::SetItemReal(v_->PDTA->item, 7);
  v_->PDTA->PutElem();
  // The cells are never cleared while a frame is selected: no clear box.
  bool clearAsked = false;
  frameAnswer = [&](CTableView&, TCellDialogRequest& r) {
    clearAsked = clearAsked || r.which == TCellDialog::Clear;
    r.mode = dv_grid::clAll;
    return dv_grid::kDialogOK;
  };
  auto ask = [&](std::uint32_t command, const char* answer) {
    setenv("QK_MSGBOX_ANSWERS", answer, 1);
    testing::internal::CaptureStderr();
    CommandTo(*v_, command);
    return testing::internal::GetCapturedStderr();
  };
  std::string said = ask(dv_grid::cmFrameDelete, "no");
  EXPECT_NE(said.find("Skutečně zrušit graf?"), std::string::npos) << said;
  EXPECT_EQ(v_->FrameList.Count(), 1u);
  EXPECT_EQ(v_->PActFrame, FrameOf(g));
  said = ask(dv_grid::cmDelete, "yes");
  EXPECT_EQ(v_->FrameList.Count(), 0u);
  EXPECT_EQ(v_->PActFrame, nullptr);
  EXPECT_NE(std::find(told.begin(), told.end(), 1009u), told.end());
  EXPECT_TRUE(v_->Children().empty() ||
              std::none_of(v_->Children().begin(), v_->Children().end(),
                           [](view::CView* c) { return dynamic_cast<sw_dlg::CShadedNodeView*>(c) != nullptr; }));
  // Any other DataView is asked about as a DataView.
  auto* p = new TSizeless;
  p->Init(vcore::TRect{});
  v_->InitDV(p, 40, 30);
  said = ask(dv_grid::cmFrameDelete, "yes");
  EXPECT_NE(said.find("Skutečně smazat DataView?"), std::string::npos) << said;
  EXPECT_EQ(v_->FrameList.Count(), 0u);
  EXPECT_FALSE(clearAsked);
  v_->PDTA->ReadLayerElem(v_->ActualLayer, v_->ActualRow, v_->ActualCol);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(v_->PDTA->item), 7);
  // With no frame selected, Del clears the cursor cell.
  ask(dv_grid::cmDelete, "ok");
  EXPECT_TRUE(clearAsked);
  v_->PDTA->ReadLayerElem(v_->ActualLayer, v_->ActualRow, v_->ActualCol);
  EXPECT_EQ(v_->PDTA->item.type, gr_dta::ctEmpty);
}

TEST_F(TableFrames, TheFrameBorderAndPropertiesBoxesChangeTheSelectedFrameOnlyOnOK) {
  auto* p = new TSizeless;
  p->Init(vcore::TRect{});
  v_->InitDV(p, 40, 30);
  CFrameListElem* f = FrameOf(p);
  ASSERT_EQ(v_->PActFrame, f);
  f->anchoring = gr_dta::faMove;
  f->frameView->border.side[dv_grid::bsTop] = dv_grid::BorderThin;
  std::vector<TCellDialogRequest> asked;
  std::uint32_t answer = dv_grid::kDialogCancel;
  frameAnswer = [&](CTableView&, TCellDialogRequest& r) {
    asked.push_back(r);
    if (answer != dv_grid::kDialogOK) return answer;
    if (r.which == TCellDialog::FrameProperties) r.mode = gr_dta::faMove | gr_dta::faSize;
    if (r.which == TCellDialog::Border) r.border.side[dv_grid::b2Left] = dv_grid::BorderThick;
    return answer;
  };
  auto same = [](const gr_dta::TItemBorder& a, const gr_dta::TItemBorder& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  };
  v_->Saved = true;
  for (std::uint32_t a : {dv_grid::kDialogCancel, dv_grid::kDialogOK}) {
    answer = a;
    CommandTo(*v_, dv_grid::cmFrameProperties);
    CommandTo(*v_, dv_grid::cmFrameBorder);
  }
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[0].which, TCellDialog::FrameProperties);
  EXPECT_EQ(asked[0].mode, gr_dta::faMove);
  // The border box gets the frame's four lines on a white sample, one cell.
  const TCellDialogRequest& box = asked[1];
  EXPECT_EQ(box.which, TCellDialog::Border);
  EXPECT_EQ(box.textColor, 0xFFFFFFu);
  EXPECT_EQ(box.paper.paperColor, 0xFFFFFFu);
  EXPECT_FALSE(box.several);
  EXPECT_TRUE(same(box.border.side[dv_grid::b2Top], dv_grid::BorderThin));
  EXPECT_TRUE(same(box.border.side[dv_grid::b2InnerH], dv_grid::BorderEmpty));
  EXPECT_EQ(f->anchoring, gr_dta::faMove | gr_dta::faSize);
  EXPECT_TRUE(same(f->frameView->border.side[dv_grid::bsLeft], dv_grid::BorderThick));
  EXPECT_TRUE(same(f->frameView->border.side[dv_grid::bsTop], dv_grid::BorderThin));
  // The border changes the document but opens no undo step.
  EXPECT_FALSE(v_->Saved);
  EXPECT_TRUE(v_->PDTA->UndoEmpty());
  // Without a selected frame neither box opens.
  v_->DonePoints();
  v_->PActFrame = nullptr;
  CommandTo(*v_, dv_grid::cmFrameProperties);
  CommandTo(*v_, dv_grid::cmFrameBorder);
  EXPECT_EQ(asked.size(), 4u);
}

TEST_F(TableFrames, AFrameInsideTheLockedTitlesIsAnchoredAtTheLockedColumns) {
  v_->NewLogPos({4, 0});
  LockColumnsBefore(6);
  ASSERT_EQ(v_->TitleCol, 4);
  ASSERT_EQ(v_->TitleCols, 6);
  v_->NewLogPos({9, 0});
  vdata::CDataView* p = PictureFrame(10, 20);
  EXPECT_EQ(FrameOf(p)->firstCol, 4);
  vdata::CDataView* q = PictureFrame(v_->TitleWidth + 10, 20);
  EXPECT_EQ(FrameOf(q)->firstCol, 9);
}

TEST_F(TableFrames, AnUnknownTypeWarnsAndInsertsNothing) {
  vdata::CDataViewBase empty;
  vdata::CDataViewBase* saved = vdata::DataViewBase;
  vdata::DataViewBase = &empty;
  testing::internal::CaptureStderr();
  v_->InsertGraph({10, 10, 50, 50});
  const std::string log = testing::internal::GetCapturedStderr();
  vdata::DataViewBase = saved;
  EXPECT_NE(log.find(".GRA"), std::string::npos) << log;
  EXPECT_NE(log.find("Chyba při inicializaci DataView!"), std::string::npos) << log;
  EXPECT_EQ(v_->FrameList.Count(), 0u);
}

TEST_F(TableFrames, UpAndDownSkipFramesOfOtherLayersAndCarryTheirAnchors) {
  vdata::CDataView* a = PictureFrame(10, 10);
  v_->ChangedLayer(2);
  vdata::CDataView* b = PictureFrame(20, 20);
  v_->ChangedLayer(1);
  vdata::CDataView* c = PictureFrame(200, 90);
  CFrameListElem *fa = FrameOf(a), *fb = FrameOf(b), *fc = FrameOf(c);
  const std::int32_t cx = fc->x, cFirst = fc->firstCol, aFirst = fa->firstCol;
  ASSERT_EQ(Order(), (std::vector<CFrameListElem*>{fc, fb, fa}));
  ASSERT_LT(ZOf(c), ZOf(a));
  CommandTo(*v_, dv_grid::cmFrameDown);
  EXPECT_EQ(Order(), (std::vector<CFrameListElem*>{fa, fb, fc}));
  EXPECT_GT(ZOf(c), ZOf(a));
  EXPECT_EQ(FrameOf(c)->x, cx);
  EXPECT_EQ(FrameOf(c)->firstCol, cFirst);
  EXPECT_EQ(FrameOf(a)->firstCol, aFirst);
  EXPECT_EQ(v_->PActFrame, nullptr);
  // Up again: the same two exchange.
  v_->SelectFrame(FrameOf(c));
  CommandTo(*v_, dv_grid::cmFrameUp);
  EXPECT_EQ(Order(), (std::vector<CFrameListElem*>{fc, fb, fa}));
  EXPECT_LT(ZOf(c), ZOf(a));
  // Top and bottom.
  v_->SelectFrame(FrameOf(a));
  CommandTo(*v_, dv_grid::cmFrameTop);
  EXPECT_EQ(Order().front(), fa);
  EXPECT_EQ(ZOf(a), 0u);
  v_->SelectFrame(FrameOf(a));
  CommandTo(*v_, dv_grid::cmFrameBottom);
  EXPECT_EQ(Order().back(), fa);
}

TEST_F(TableFrames, ACopiedGraphGetsTheNextNameAndAMovedFrameGoesToItsLayer) {
  vdata::CDataView* g = Graph(1, 1, 3, 2, 30, 30);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(Name(g), "GRA0000");
  EXPECT_EQ(FrameOf(g)->kind, gr_dta::fkGraph);
  std::vector<std::int32_t> layers;
  frameAnswer = [&layers](CTableView&, TCellDialogRequest& r) {
    layers.push_back(r.layer);
    return dv_grid::kDialogOK;
  };
  v_->SelectFrame(FrameOf(g));
  CommandTo(*v_, dv_grid::cmFrameCopy);
  ASSERT_EQ(v_->FrameList.Count(), 2u);
  vdata::CDataView* copy = Order().front()->DataView() == g ? Order().back()->DataView() : Order().front()->DataView();
  EXPECT_EQ(Name(copy), "GRA0001");
  EXPECT_EQ(FrameOf(copy)->layer, 1u);
  EXPECT_EQ(Shown(copy).x, Shown(g).x + 16);
  const gr_dta::TGraphArea range = Range(copy);
  EXPECT_EQ(range.lastRow, 3);
  EXPECT_EQ(range.lastCol, 2);
  // Moving asks for the layer: the frame leaves the shown layer.
  frameAnswer = [](CTableView&, TCellDialogRequest& r) {
    EXPECT_TRUE(r.add);
    r.layer = 2;
    return dv_grid::kDialogOK;
  };
  v_->SelectFrame(FrameOf(g));
  CommandTo(*v_, dv_grid::cmFrameMove);
  EXPECT_EQ(FrameOf(g)->layer, 2u);
  EXPECT_FALSE(FrameOf(g)->frameView->IsVisible());
  EXPECT_EQ(layers, (std::vector<std::int32_t>{1}));
}

// A copy of the table has copies of its frames, in order, with their
// layers, places and anchors: each with a DataView of its own of the same
// kind, registered in the copy; a graph keeps its range and name. Only the
// frames of the shown layer are shown.
TEST_F(TableFrames, ACopyOfTheTableHasCopiesOfItsFrames) {
  vdata::CDataView* g = Graph(1, 1, 3, 2, 30, 30);
  vdata::CDataView* p = PictureFrame(200, 40);
  ASSERT_TRUE(g && p);
  FrameOf(p)->layer = 2;
  v_->RecalcFrames(v_->FrameList, v_->LogPos, false);
  const std::vector<CFrameListElem*> from = Order();

  vdata::CDataView* made = v_->Copy();
  auto* copy = dynamic_cast<CTableView*>(made);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->FrameList.Count(), from.size());
  std::size_t i = 0;
  for (const auto& f : copy->FrameList.Elements()) {
    const CFrameListElem& o = *from[i++];
    SCOPED_TRACE(i);
    EXPECT_EQ(f->kind, o.kind);
    EXPECT_EQ(f->layer, o.layer);
    EXPECT_EQ(std::vector<std::int32_t>({f->x, f->y, f->width, f->height, f->firstCol, f->firstRow, f->lastCol,
                                         f->lastRow}),
              std::vector<std::int32_t>({o.x, o.y, o.width, o.height, o.firstCol, o.firstRow, o.lastCol, o.lastRow}));
    ASSERT_NE(f->DataView(), nullptr);
    EXPECT_NE(f->DataView(), o.DataView());
    EXPECT_TRUE(vdata::SameId(f->DataView()->GetDataId(), o.DataView()->GetDataId()));
    EXPECT_EQ(f->frameView->Owner, copy);
    EXPECT_EQ(f->frameView->IsVisible(), f->layer == 1u);
  }
  vdata::CDataView* graphCopy = copy->FrameList.Elements().front()->kind == gr_dta::fkGraph
                                    ? copy->FrameList.Elements().front()->DataView()
                                    : copy->FrameList.Elements().back()->DataView();
  const gr_dta::TGraphArea a = Range(graphCopy), b = Range(g);
  EXPECT_EQ(std::vector<std::int32_t>({a.firstRow, a.firstCol, a.lastRow, a.lastCol}),
            std::vector<std::int32_t>({b.firstRow, b.firstCol, b.lastRow, b.lastCol}));
  EXPECT_EQ(Name(graphCopy), Name(g));
  vdata::DoneDataView(made);
}

// Clearing all layers lets go of the selected frame, or of the one whose
// handles were taken away, before the frames go: the handles' operations
// afterwards touch no frame. The status bar's value and the edit line's
// text are emptied and the frame commands are off.
TEST_F(TableFrames, ClearingAllLayersLetsGoOfTheSelectedFrame) {
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden);
    vdata::CDataView* g = Graph(1, 1, 3, 2, 30, 30);
    ASSERT_NE(g, nullptr);
    v_->SelectFrame(FrameOf(g));
    ASSERT_NE(v_->PActFrame, nullptr);
    if (hidden) {
      v_->HidePoints();
      ASSERT_NE(v_->PHiddenFrame, nullptr);
    }
    auto* status = dynamic_cast<sw_dlg::CStatus*>(v_->PStatusBar);
    ASSERT_NE(status, nullptr);
    status->SetValue(12.5);
    ASSERT_TRUE(v_->PToolBox && v_->PEditLine && v_->PEditLine->Box());
    dv_grid::CEditLineBox* line = v_->PEditLine->Box();
    line->SetText("=A1");
    v_->ClearAllLayers(false);
    EXPECT_EQ(v_->FrameList.Count(), 0u);
    EXPECT_EQ(v_->PActFrame, nullptr);
    EXPECT_EQ(v_->PHiddenFrame, nullptr);
    EXPECT_EQ(status->ValueText(), "");
    EXPECT_EQ(line->Text(), "");
    EXPECT_FALSE(v_->PToolBox->IsEnabled(dv_grid::cmFrameDelete));
    v_->ShowPoints();
    v_->HidePoints();
    v_->DonePoints();
    EXPECT_EQ(v_->PActFrame, nullptr);
  }
}

TEST_F(TableFrames, TheGraphAreaHasOnlyItsThreeRightAndBottomHandles) {
  vdata::CDataView* g = Graph(1, 1, 3, 2, 250, 120);
  v_->SelectFrame(FrameOf(g));
  ASSERT_TRUE(v_->GraphAreaShown);
  EXPECT_EQ(v_->GraphPoints.handles, dv_grid::kAreaHandles);
  const vcore::TRect r = v_->GraphPoints.rect;
  std::uint32_t handle = 0;
  EXPECT_FALSE(v_->GraphPoints.InRect(r.x + 1, r.y + 1, handle));
  ASSERT_TRUE(v_->GraphPoints.InRect(r.x + r.w - 1, r.y + r.h - 1, handle));
  EXPECT_EQ(handle, dv_grid::hpBottomRight);
  ASSERT_TRUE(v_->GraphPoints.InRect(r.x + r.w / 2, r.y + r.h - 2, handle));
  EXPECT_EQ(handle, dv_grid::hpBottom);
  // A frame of another kind shows none.
  vdata::CDataView* p = PictureFrame(10, 150);
  EXPECT_EQ(v_->PActFrame, FrameOf(p));
  EXPECT_FALSE(v_->GraphAreaShown);
}

TEST_F(TableFrames, TheHandlesOfTheSelectedFrameStayThroughRepaints) {
  vdata::CDataView* p = PictureFrame(100, 60);
  sw_dlg::CShadedNodeView* holder = FrameOf(p)->frameView.get();
  ASSERT_NE(holder->Points(), nullptr);
  const QImage first = Picture();
  // A second paint of the whole view draws them again, not away.
  const QImage again = Picture();
  EXPECT_TRUE(vtest::SameImage(first, again));
  ExpectGolden("dv_grid_frames_handles", Inner(again), 48, 0.004);
  // Hiding and showing keeps the one handles view; deselecting ends it.
  v_->HidePoints();
  EXPECT_EQ(holder->Points(), nullptr);
  v_->ShowPoints();
  sw_dlg::CPointsView* points = holder->Points();
  ASSERT_NE(points, nullptr);
  holder->HidePoints();
  EXPECT_FALSE(points->IsVisible());
  holder->ShowPoints();
  EXPECT_EQ(holder->Points(), points);
  EXPECT_EQ(std::count(holder->Children().begin(), holder->Children().end(), points), 1);
  v_->DonePoints();
  EXPECT_EQ(holder->Points(), nullptr);
  const QImage plain = Picture();
  EXPECT_FALSE(vtest::SameImage(plain, again));
  // The handle at the top-left corner is where the picture changed.
  const vcore::TRect r = holder->Rect;
  EXPECT_NE(Px(again, r.x + 3, r.y + 3), Px(plain, r.x + 3, r.y + 3));
  EXPECT_EQ(Px(again, r.x + r.w / 2, r.y + r.h / 2), Px(plain, r.x + r.w / 2, r.y + r.h / 2));
}

TEST_F(TableFrames, TheGraphAreaMarkerOutlinesTheNamesLabelsAndDataCells) {
  const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
  TRecordingGraph* graph = Recording({}, 300, 150);
  struct TCase {
    std::uint8_t labels, names, inRows;
    QRgb firstRow, firstCol;  // the colour on the first row's (column's) inner line; 0: the data's
  } cases[] = {
      {0, 0, 0, 0, 0},
      {1, 1, 0, red, green},
      {1, 1, 1, green, red},
      {0, 1, 0, red, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.labels) * 100 + int(c.names) * 10 + int(c.inRows));
    graph->range = {1, 1, 4, 3, 1, c.labels, c.names, c.inRows};
    v_->SelectFrame(FrameOf(graph));
    ASSERT_NE(v_->PGraphArea, nullptr);
    const sw_dlg2::CGraphArea& marker = *v_->PGraphArea;
    const vcore::TRect m = marker.Rect;
    EXPECT_EQ(m.x, v_->GetXPos(1));
    EXPECT_EQ(m.y, v_->GetYPos(1));
    EXPECT_EQ(m.w, v_->ColSize.GetAbsDist(1, 4));
    const std::int32_t t = v_->RowSize.GetSize(1), l = v_->ColSize.GetSize(1);
    const std::int32_t top = c.firstRow != 0 ? t : 0, left = c.firstCol != 0 ? l : 0;
    vcore::TRect data{};
    marker.CalcPointsRect(data, v_->LogPos, v_->VGridWidth + v_->TitleWidth, v_->HGridWidth + v_->TitleHeight);
    EXPECT_EQ(data.x, m.x + left);
    EXPECT_EQ(data.y, m.y + top);
    EXPECT_EQ(data.w, m.w - left);
    const QImage shown = Picture();
    // Each outline lies one pixel inside what it marks.
    EXPECT_EQ(Px(shown, m.x + left + 1, m.y + m.h / 2 + 3), blue);
    EXPECT_EQ(Px(shown, m.x + m.w / 2, m.y + top + 1), blue);
    if (c.firstRow != 0) {
      EXPECT_EQ(Px(shown, m.x + m.w / 2, m.y + 1), c.firstRow);
    }
    if (c.firstCol != 0) {
      EXPECT_EQ(Px(shown, m.x + 1, m.y + m.h / 2), c.firstCol);
    }
    // The grips: bottom right filled.
    EXPECT_EQ(Px(shown, m.x + m.w - 4, m.y + m.h - 4), blue);
    if (c.labels == 1 && c.names == 1 && c.inRows == 0) ExpectGolden("dv_grid_frames_marker", Inner(shown), 48, 0.004);
    v_->DonePoints();
    EXPECT_EQ(v_->PGraphArea, nullptr);
  }
  // Scrolled past the area's first column: the marker starts at the shown
  // origin, narrower by the hidden column.
  graph->range = {1, 1, 4, 3, 1};
  v_->SelectFrame(FrameOf(graph));
  const std::int32_t full = v_->ColSize.GetAbsDist(1, 4);
  v_->NewLogPos({2, 0});
  v_->RecalcFrames(v_->FrameList, v_->LogPos, true);
  ASSERT_NE(v_->PGraphArea, nullptr);
  EXPECT_EQ(v_->PGraphArea->Rect.x, v_->VGridWidth + v_->TitleWidth);
  EXPECT_EQ(v_->PGraphArea->Rect.w, full - v_->ColSize.GetSize(1));
  // Resizing with notify asks the graph for its range first (1004) and
  // follows the answer: a range one column wider.
  graph->range.lastCol = 5;
  graph->codes.clear();
  v_->PGraphArea->Resize(true, v_->LogPos, v_->VGridWidth + v_->TitleWidth, v_->HGridWidth + v_->TitleHeight);
  EXPECT_EQ(graph->codes, (std::vector<std::uint32_t>{gr_dta::kEvGraphGetArea}));
  EXPECT_EQ(v_->PGraphArea->area.lastCol, 5);
  EXPECT_EQ(v_->PGraphArea->Rect.w, v_->ColSize.GetAbsDist(1, 6) - v_->ColSize.GetSize(1));
  // Without notify the graph is not asked.
  graph->codes.clear();
  v_->PGraphArea->Resize(false, v_->LogPos, v_->VGridWidth + v_->TitleWidth, v_->HGridWidth + v_->TitleHeight);
  EXPECT_TRUE(graph->codes.empty());
}

TEST_F(TableFrames, TheHandlesOfAFrameAreFoundAtTheirPlacesAndTheInsideIsTheMove) {
  vdata::CDataView* p = PictureFrame(100, 60);
  ASSERT_EQ(v_->PActFrame, FrameOf(p));
  const CPointsView pts = v_->FramePoints;
  const vcore::TRect r = pts.rect;
  ASSERT_EQ(r.w, 64);
  struct TCase {
    std::int32_t x, y;
    std::uint32_t handle;
  };
  const std::int32_t x = r.x, y = r.y, w = r.w, h = r.h;
  for (const TCase& c : {TCase{x + 1, y + 1, 13}, TCase{x + w / 2, y + 2, 14}, TCase{x + w - 2, y + 2, 15},
                         TCase{x + w - 2, y + h / 2, 16}, TCase{x + w - 2, y + h - 2, 17},
                         TCase{x + w / 2, y + h - 2, 18}, TCase{x + 1, y + h - 2, 19}, TCase{x + 1, y + h / 2, 20},
                         TCase{x + w / 4, y + h / 4, 21}}) {
    std::uint32_t handle = 0;
    EXPECT_TRUE(pts.InRect(c.x, c.y, handle)) << c.handle;
    EXPECT_EQ(handle, c.handle);
  }
  std::uint32_t none = 0;
  EXPECT_FALSE(pts.InRect(x - 2, y + 10, none));
  EXPECT_FALSE(pts.InRect(x + w + 2, y + h + 2, none));
}

TEST_F(TableFrames, TheInsertPopUpMakesItsKindAndBindsAGraphToTheBlock) {
  vdata::TStr3_ id = vdata::NilId;
  char name[80] = {};
  std::uint32_t graph = 0;
  while (registry_.GetDataViewProp2(graph, id, sizeof name - 1, name, nullptr) && !vdata::SameId(id, vdata::MakeId(".GRA")))
    ++graph;
  ASSERT_TRUE(vdata::SameId(id, vdata::MakeId(".GRA")));
  v_->SelectBlock(false, 0, 2, 1, 5, 2);
  CommandTo(*v_, dv_grid::cmFirstDataViewKind + graph);
  ASSERT_EQ(v_->FrameList.Count(), 1u);
  CFrameListElem* f = v_->FrameList.Elements().front().get();
  EXPECT_EQ(f->kind, gr_dta::fkGraph);
  EXPECT_EQ(Shown(f->DataView()).x, v_->TitleWidth + 8);
  const gr_dta::TGraphArea a = Range(f->DataView());
  EXPECT_EQ((std::vector<std::int32_t>{a.firstRow, a.firstCol, a.lastRow, a.lastCol, a.layer}),
            (std::vector<std::int32_t>{2, 1, 5, 2, 1}));
}

TEST_F(TableFrames, AGraphRereadsWhenACellOfItsRangeOrAFormulaInItChanges) {
  TRecordingGraph* over = Recording({1, 1, 3, 2, 1}, 250, 100);
  TRecordingGraph* beside = Recording({10, 5, 12, 6, 1}, 250, 170);
  over->codes.clear();
  beside->codes.clear();
  v_->SetItem(1, 2);
  Type("5", kKeyEnterCode);
  EXPECT_EQ(std::count(over->codes.begin(), over->codes.end(), gr_dta::kEvGraphUpdate), 1);
  EXPECT_EQ(std::count(beside->codes.begin(), beside->codes.end(), gr_dta::kEvGraphUpdate), 0);
  // A formula inside the second graph's range counts too.
  Formula(11, 5, "=B3*2");
  EXPECT_GE(std::count(beside->codes.begin(), beside->codes.end(), gr_dta::kEvGraphUpdate), 1);
}

TEST_F(TableFrames, TheBlockCommandsMakeTheGraphsOverTheChangedCellsReadAgain) {
  TRecordingGraph* over = Recording({1, 1, 3, 2, 1}, 250, 100);
  TRecordingGraph* beside = Recording({10, 5, 12, 6, 1}, 250, 170);
  v_->DonePoints();
  for (std::int32_t r = 1; r <= 3; ++r) Number(r, 1, 10 - r);
  Number(20, 8, 7);
  Number(21, 8, 8);
  frameAnswer = [](CTableView&, TCellDialogRequest& r) {
    if (r.which == TCellDialog::Clear) r.mode = dv_grid::clAll;
    if (r.which == TCellDialog::Series) r.step = 1;
    if (r.which == TCellDialog::Sort) r.sort = {1, 1, 1, -1, 1, -1, 1};
    if (r.which == TCellDialog::Paste) r.mode = dv_grid::pmValues | dv_grid::pmAttributes;
    return dv_grid::kDialogOK;
  };
  auto copyFrom20 = [this] {
    v_->SelectBlock(false, 0, 20, 8, 21, 8);
    CommandTo(*v_, dv_grid::cmCopy);
    v_->DeselectArea();
  };
  struct TCase {
    const char* what;
    std::function<void()> run;
    bool overUpdated;
  } cases[] = {
      {"paste into the range",
       [&] {
         copyFrom20();
         v_->SetItem(2, 2);
         CommandTo(*v_, dv_grid::cmPaste);
       },
       true},
      {"paste beside both ranges",
       [&] {
         copyFrom20();
         v_->SetItem(9, 30);
         CommandTo(*v_, dv_grid::cmPaste);
       },
       false},
      {"cut",
       [&] {
         v_->SelectBlock(false, 0, 3, 2, 4, 2);
         CommandTo(*v_, dv_grid::cmCut);
       },
       true},
      {"clear",
       [&] {
         v_->SelectBlock(false, 0, 0, 0, 1, 1);
         CommandTo(*v_, dv_grid::cmDelete);
       },
       true},
      {"series fill",
       [&] {
         v_->SelectBlock(false, 0, 1, 1, 3, 1);
         CommandTo(*v_, dv_grid::cmSeries);
       },
       true},
      {"sort",
       [&] {
         Number(1, 1, 9);
         v_->SelectBlock(false, 0, 1, 1, 3, 2);
         CommandTo(*v_, dv_grid::cmSort);
       },
       true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    over->codes.clear();
    beside->codes.clear();
    c.run();
    EXPECT_EQ(std::count(over->codes.begin(), over->codes.end(), gr_dta::kEvGraphUpdate), c.overUpdated ? 1 : 0);
    EXPECT_EQ(std::count(beside->codes.begin(), beside->codes.end(), gr_dta::kEvGraphUpdate), 0);
    v_->DeselectArea();
  }
}

TEST_F(TableFrames, AGraphOverAPastedBlockShowsThePastedData) {
  for (std::int32_t r = 1; r <= 3; ++r) {
    Number(r, 1, r);
    Number(r, 2, 2 * r);
    Number(r + 20, 1, 9 - 2 * r);
    Number(r + 20, 2, r * r);
  }
  vdata::CDataView* g = Graph(1, 1, 3, 2, 260, 20);
  v_->DonePoints();
  const vcore::TRect at = Shown(g);
  const QImage before = Grab().copy(at.x, at.y, at.w, at.h);
  frameAnswer = [](CTableView&, TCellDialogRequest& r) {
    r.mode = dv_grid::pmValues | dv_grid::pmAttributes;
    return dv_grid::kDialogOK;
  };
  v_->SelectBlock(false, 0, 21, 1, 23, 2);
  CommandTo(*v_, dv_grid::cmCopy);
  v_->DeselectArea();
  v_->SetItem(1, 1);
  CommandTo(*v_, dv_grid::cmPaste);
  ASSERT_DOUBLE_EQ(Value(1, 1), 7);
  // A graph made afresh over the same cells is what the old one must show.
  vdata::CDataView* fresh = Graph(1, 1, 3, 2, 260, 20 + at.h + 20);
  v_->DonePoints();
  const vcore::TRect freshAt = Shown(fresh);
  const QImage shown = Picture();
  const QImage after = shown.copy(at.x, at.y, at.w, at.h);
  EXPECT_FALSE(vtest::SameImage(after, before));
  EXPECT_TRUE(vtest::SameImage(after, shown.copy(freshAt.x, freshAt.y, freshAt.w, freshAt.h)));
}

// A graph read back with its table takes the table's cells as its data
// again: it shows what it showed before the save.
TEST_F(TableFrames, AGraphOfAnOpenedTableShowsTheCellsOfItsRange) {
  for (std::int32_t r = 1; r <= 3; ++r) {
    Number(r, 1, r);
    Number(r, 2, 4 - r);
  }
  vdata::CDataView* g = Graph(1, 1, 3, 2, 260, 20);
  const std::uint64_t graphSerial = g->Serial();  // the reopened graph may take its address
  v_->DonePoints();
  const vcore::TRect at = Shown(g);
  const QImage before = Picture().copy(at.x, at.y, at.w, at.h);
  gridtest::TFolder dir{"dv_grid_frames_reopen"};
  const std::string file = dir.Path("graph.tbw");
  char err[256] = {};
  ASSERT_TRUE(v_->Save(std::uint32_t(file.size()) - 1, file.c_str(), 255, err)) << err;
  ASSERT_TRUE(v_->Open(std::uint32_t(file.size()) - 1, file.c_str(), 255, err)) << err;
  ASSERT_EQ(v_->FrameList.Count(), 1u);
  vdata::CDataView* back = v_->FrameList.Elements().front()->DataView();
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->Serial(), graphSerial);
  v_->DonePoints();
  const vcore::TRect backAt = Shown(back);
  EXPECT_EQ((std::vector<std::int32_t>{backAt.x, backAt.y, backAt.w, backAt.h}),
            (std::vector<std::int32_t>{at.x, at.y, at.w, at.h}));
  const QImage reopened = Picture().copy(backAt.x, backAt.y, backAt.w, backAt.h);
  EXPECT_TRUE(vtest::SameImage(reopened, before));
}

// --- The mouse -----------------------------------------------------------------------------------------

TEST_F(TableFrames, ACornerDragKeepsTheRatioAndAFrameNeverEndsBelowEightByEight) {
  vdata::CDataView* p = PictureFrame(60, 40);
  // A 100 x 50 frame.
  CFrameListElem* f = FrameOf(p);
  f->width = 100;
  f->height = 50;
  v_->RecalcFrames(v_->FrameList, v_->LogPos, true);
  v_->SelectFrame(f);
  const vcore::TRect r = v_->FramePoints.rect;
  const TPt corner{r.x + r.w - 2, r.y + r.h - 2};
  DragThrough(corner, {{corner.x + 20, corner.y + 20}, {corner.x + 40, corner.y + 25}});
  // The pointer is put on the corner after each step: the second step
  // counts from there (18 to the right).
  EXPECT_EQ(f->width, 138);
  EXPECT_EQ(f->height, 69);
  EXPECT_EQ(f->x, 60);
  ExpectPicture("corner");
  // The right handle dragged past the left edge: a mirrored frame, at least 8 wide.
  v_->SelectFrame(f);
  const vcore::TRect s = v_->FramePoints.rect;
  const TPt right{s.x + s.w - 2, s.y + s.h / 2};
  DragThrough(right, {{right.x - 60, right.y}, {s.x - 30, right.y}});
  EXPECT_EQ(f->x, 60 - 30 + 2);
  EXPECT_EQ(f->width, 30 - 2);
  v_->SelectFrame(f);
  const vcore::TRect t = v_->FramePoints.rect;
  const TPt bottom{t.x + t.w / 2, t.y + t.h - 2};
  DragThrough(bottom, {{bottom.x, bottom.y - 20}, {bottom.x, t.y + 2}});
  EXPECT_EQ(f->height, 8);
  EXPECT_EQ(f->width, 28);
  ExpectPicture("small");
}

TEST_F(TableFrames, APictureIsPlacedWhereTheUserClicksAtItsNaturalSize) {
  gridtest::TFolder dir{"dv_grid_frames_picture"};
  const std::string bmp = dir.Path("p.bmp"), script = dir.Path("answers");
  dv_grid_frames::WriteBmp(bmp);
  std::ofstream(script) << bmp << "\n";
  setenv("QK_DIALOG_ANSWERS", script.c_str(), 1);
  Script([this] { CommandTo(*v_, dv_grid::cmPicture); }, {Press({130, 70}), Release({130, 70})});
  unsetenv("QK_DIALOG_ANSWERS");
  ASSERT_EQ(v_->FrameList.Count(), 1u);
  CFrameListElem* f = v_->FrameList.Elements().front().get();
  EXPECT_EQ(f->width, 3);
  EXPECT_EQ(f->height, 2);
  // The press point's cell holds the frame's corner.
  EXPECT_EQ(f->firstCol, v_->GetAbsCol(130));
  EXPECT_EQ(f->firstRow, v_->GetAbsRow(70));
  EXPECT_FALSE(f->DataView()->DataEmpty());
}

TEST_F(TableFrames, AFrameDraggedPastTheViewsEdgeScrollsTheTableAndTravelsWithIt) {
  vdata::CDataView* p = PictureFrame(300, 60);
  CFrameListElem* f = FrameOf(p);
  ASSERT_EQ(v_->PActFrame, f);
  const vcore::TRect r = v_->FramePoints.rect;
  const TPt inside{r.x + r.w / 2, r.y + r.h / 2};
  const std::int32_t beyond = v_->Rect.w + 5;
  DragThrough(inside, {{inside.x + 10, inside.y}, {beyond, inside.y}, {beyond, inside.y}});
  ASSERT_GT(v_->LogPos.x, 0);
  // In the view the frame moved as the pointer did; in the table further,
  // by the columns scrolled away.
  const std::int32_t scrolled = v_->ColSize.GetAbsPos(std::uint32_t(v_->LogPos.x), 0);
  EXPECT_EQ(f->x, 300 + (beyond - inside.x) + scrolled);
  EXPECT_EQ(f->y, 60);
  EXPECT_EQ(f->width, 64);
}

TEST_F(TableFrames, AFrameInTheLockedTitlesKeepsTheirMappingWhileTheViewIsScrolled) {
  LockColumnsBefore(3);
  ASSERT_EQ(v_->TitleCols, 3);
  v_->NewLogPos({8, 0});
  ASSERT_EQ(v_->LogPos.x, 8);
  vdata::CDataView* p = PictureFrame(20, 40);
  CFrameListElem* f = FrameOf(p);
  ASSERT_EQ(f->x, 20);
  const vcore::TRect r = v_->FramePoints.rect;
  const TPt inside{r.x + r.w / 2, r.y + r.h / 2};
  DragThrough(inside, {{inside.x + 4, inside.y}, {inside.x + 10, inside.y}});
  EXPECT_EQ(f->x, 30);
  EXPECT_EQ(f->firstCol, 0);
  EXPECT_EQ(Shown(p).x, 30);
}

// A frame scrolled partly under the locked columns is cut at their edge,
// and one reaching past the printed page at the page's edge; its graph
// keeps its size and its place on the screen either way.
TEST_F(TableFrames, AFrameCutUnderTheTitlesOrAtThePageEdgeKeepsItsGraphWholeInPlace) {
  LockColumnsBefore(1);
  ASSERT_EQ(v_->TitleCols, 1);
  vdata::CDataView* g = Graph(1, 2, 3, 3, 250, 60);
  CFrameListElem* f = FrameOf(g);
  ASSERT_NE(f, nullptr);
  const vcore::TRect whole = g->Rect;
  ASSERT_EQ(whole.w, 120);
  bool cut = false;
  for (std::int32_t col = 2; col < 12 && !cut; ++col) {
    v_->NewLogPos({col, 0});
    const vcore::TRect shown = Shown(g);
    if (shown.x != v_->TitleWidth || shown.w >= whole.w) continue;
    cut = true;
    const std::int32_t hidden = whole.w - shown.w;
    EXPECT_EQ(g->Rect.w, whole.w);
    EXPECT_EQ(g->Rect.h, whole.h);
    EXPECT_EQ(g->Rect.x, whole.x - hidden);
    EXPECT_EQ(g->Rect.y, whole.y);
  }
  ASSERT_TRUE(cut);
  // Scrolled back, the frame and its graph are whole again.
  v_->NewLogPos({1, 0});
  EXPECT_EQ(Shown(g).w, f->width);
  EXPECT_EQ(g->Rect.x, whole.x);
  EXPECT_EQ(g->Rect.w, whole.w);

  // Printing: the part inside the page is kept, the graph as it was.
  const vcore::TRect before = Shown(g);
  v_->State |= dv_grid::stPrinting;
  const vcore::TRect page = v_->Rect;
  v_->Rect.w = before.x + before.w / 2;
  v_->RecalcPrintFrames(v_->FrameList, v_->LogPos);
  v_->State &= ~dv_grid::stPrinting;
  const vcore::TRect printed = Shown(g);
  v_->Rect = page;
  EXPECT_EQ(printed.x + printed.w, before.x + before.w / 2);
  EXPECT_EQ(g->Rect.x, whole.x);
  EXPECT_EQ(g->Rect.w, whole.w);
  EXPECT_EQ(g->Rect.h, whole.h);
}

TEST_F(TableFrames, EscWhileDrawingANewGraphLeavesNoFrameAndADrawnOneIsBoundToTheBlock) {
  v_->SelectBlock(false, 0, 1, 1, 4, 3);
  Script([this] { CommandTo(*v_, dv_grid::cmGraph); }, {KeyStep(kFrameEsc)});
  EXPECT_EQ(v_->FrameList.Count(), 0u);
  Script([this] { CommandTo(*v_, dv_grid::cmGraph); }, {Press({100, 50}, 0, vcore::mbRight)});
  EXPECT_EQ(v_->FrameList.Count(), 0u);
  Script([this] { CommandTo(*v_, dv_grid::cmGraph); },
         {Press({100, 50}), Move({150, 80}), Move({220, 130}), Release({220, 130})});
  ASSERT_EQ(v_->FrameList.Count(), 1u);
  CFrameListElem* f = v_->FrameList.Elements().front().get();
  EXPECT_EQ(f->kind, gr_dta::fkGraph);
  EXPECT_EQ(f->width, 120);
  EXPECT_EQ(f->height, 80);
  const gr_dta::TGraphArea range = Range(f->DataView());
  EXPECT_EQ((std::vector<std::int32_t>{range.firstRow, range.firstCol, range.lastRow, range.lastCol, range.layer}),
            (std::vector<std::int32_t>{1, 1, 4, 3, 1}));
}

TEST_F(TableFrames, TheAreaBottomHandleDraggedTwoRowsDownExtendsTheRange) {
  for (std::int32_t r = 1; r <= 6; ++r) Number(r, 1, r * 2);
  vdata::CDataView* g = Graph(1, 1, 3, 2, 200, 30);
  v_->SelectFrame(FrameOf(g));
  ASSERT_TRUE(v_->GraphAreaShown);
  const vcore::TRect r = v_->GraphPoints.rect;
  const TPt bottom{r.x + r.w / 2, r.y + r.h - 3};
  const std::int32_t two = v_->RowSize.GetSize(4) + v_->RowSize.GetSize(5);
  DragThrough(bottom, {{bottom.x, bottom.y + 10}, {bottom.x, bottom.y + two}});
  EXPECT_EQ(Range(g).lastRow, 5);
  EXPECT_EQ(Range(g).lastCol, 2);
  EXPECT_EQ(v_->GraphPoints.rect.h, r.h + two);
  ExpectPicture("area");
  // A press and release without a move keeps the range.
  DragThrough(bottom, {{bottom.x, bottom.y + two}});
  EXPECT_EQ(Range(g).lastRow, 5);
}

// The area drag holds the pointer right of and below the area's left and
// top edges; when the table scrolls under the drag, the hold follows the
// area's edge to its new place, and it ends with the drag.
TEST_F(TableFrames, TheAreaDragHoldsThePointerFromTheAreasEdgeAsTheTableScrolls) {
  vdata::CDataView* g = Graph(1, 1, 3, 2, 200, 30);
  v_->SelectFrame(FrameOf(g));
  ASSERT_TRUE(v_->GraphAreaShown);
  const vcore::TRect r = v_->GraphPoints.rect;
  const TPt right{r.x + r.w - 3, r.y + r.h / 2};
  std::vector<std::int32_t> held, edge;
  const auto note = [&] {
    vcore::TRect range;
    ASSERT_TRUE(vcore::GetMouseRange(range));
    std::int32_t x = v_->GraphPoints.rect.x, y = v_->GraphPoints.rect.y;
    v_->ConvertToAbs(x, y);
    held.insert(held.end(), {range.x, range.y});
    edge.insert(edge.end(), {x, y});
  };
  const std::int32_t beyond = v_->Rect.w + 5;
  Script(Press(right), {Move({right.x + 5, right.y}), note, Move({beyond, right.y}), Move({beyond, right.y}), note,
                        Release({beyond, right.y})});
  ASSERT_GT(v_->LogPos.x, 0) << "the table scrolled";
  ASSERT_EQ(4u, held.size());
  EXPECT_EQ(edge, held);
  EXPECT_LT(held[2], held[0]) << "the area's edge moved with the cells";
  vcore::TRect range;
  EXPECT_FALSE(vcore::GetMouseRange(range));
}

// A frame's top edge dragged into the locked title rows of an unscrolled
// view lies in the titles from then on, and out of them when dragged back;
// once the view is scrolled past the titles it keeps what it was.
TEST_F(TableFrames, AFrameDraggedIntoTheLockedTitleRowsLiesInThem) {
  LockRowsBefore(3);
  ASSERT_EQ(v_->TitleRows, 3);
  ASSERT_EQ(v_->LogPos.y, 3);
  vdata::CDataView* p = PictureFrame(200, v_->TitleHeight + 40);
  CFrameListElem* f = FrameOf(p);
  ASSERT_EQ(v_->PActFrame, f);
  ASSERT_EQ(0, v_->FramePoints.inTitleRows);
  const vcore::TRect r = v_->FramePoints.rect;
  const TPt top{r.x + r.w / 2, r.y + 2};
  std::vector<int> inTitles;
  const auto note = [&] { inTitles.push_back(v_->FramePoints.inTitleRows); };
  Script(Press(top), {Move({top.x, top.y - 10}), note, Move({top.x, v_->TitleHeight - 5}), note,
                      Move({top.x, top.y}), note, Move({top.x, v_->TitleHeight - 5}), note, Move({top.x, top.y}),
                      note, Release({top.x, top.y})});
  EXPECT_EQ((std::vector<int>{0, 1, 0, 1, 0}), inTitles);
  // Scrolled past the titles, a frame moved over them (the pointer below
  // them, so that nothing scrolls) stays in the part that scrolls.
  v_->NewLogPos({0, 4});
  ASSERT_EQ(v_->LogPos.y, 4);
  v_->SelectFrame(f);
  const vcore::TRect s = v_->FramePoints.rect;
  ASSERT_GE(s.y, v_->TitleHeight);
  ASSERT_GE(s.h, 24);
  const TPt inside{s.x + s.w / 2, s.y + s.h / 2};
  const std::int32_t up = s.y - v_->TitleHeight + 5;
  inTitles.clear();
  Script(Press(inside), {Move({inside.x, inside.y - 2}), Move({inside.x, inside.y - up}), note,
                         Release({inside.x, inside.y - up})});
  EXPECT_EQ(v_->LogPos.y, 4);
  EXPECT_EQ((std::vector<int>{0}), inTitles);
}

// While the document prints, the selected graph's handles and its area
// are gone and the tool box, its edit line and the line's box are not
// selected; afterwards the handles and the area are back and each bar is
// selected again as it was.
TEST_F(TableFrames, DocumentPrintingTakesTheHandlesAndTheBarsSelectionAwayAndBack) {
  vdata::CDataView* g = Graph(1, 1, 3, 2, 200, 30);
  v_->SelectFrame(FrameOf(g));
  CFrameListElem* f = v_->PActFrame;
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(v_->GraphAreaShown);
  ASSERT_TRUE(v_->PToolBox && v_->PEditLine && v_->PEditLine->Box());
  view::CView* const bars[] = {v_->PToolBox, v_->PEditLine, v_->PEditLine->Box()};
  const bool selected[] = {true, false, true};
  for (int i = 0; i < 3; ++i)
    bars[i]->State = selected[i] ? bars[i]->State | view::sfSelected : bars[i]->State & ~view::sfSelected;
  const auto selectedNow = [&] {
    std::vector<bool> now;
    for (view::CView* b : bars) now.push_back((b->State & view::sfSelected) != 0);
    return now;
  };

  v_->SetDocumentPrinting(true);
  EXPECT_EQ(v_->PActFrame, nullptr);
  EXPECT_EQ(v_->PHiddenFrame, f);
  EXPECT_FALSE(v_->GraphAreaShown);
  EXPECT_EQ(v_->PGraphArea, nullptr);
  EXPECT_EQ(selectedNow(), (std::vector<bool>{false, false, false}));

  v_->SetDocumentPrinting(false);
  EXPECT_EQ(v_->PActFrame, f);
  EXPECT_EQ(v_->PHiddenFrame, nullptr);
  EXPECT_TRUE(v_->GraphAreaShown);
  EXPECT_NE(v_->PGraphArea, nullptr);
  EXPECT_EQ(selectedNow(), (std::vector<bool>(std::begin(selected), std::end(selected))));
}

TEST_F(TableFrames, WithLockedTitlesTheAreaDragLandsOnTheColumnUnderThePointer) {
  LockColumnsBefore(1);
  ASSERT_EQ(v_->TitleCols, 1);
  vdata::CDataView* g = Graph(1, 2, 3, 3, 250, 120);
  v_->SelectFrame(FrameOf(g));
  ASSERT_TRUE(v_->GraphAreaShown);
  const vcore::TRect r = v_->GraphPoints.rect;
  const TPt right{r.x + r.w - 3, r.y + r.h / 2};
  // Into the middle of column 5.
  const std::int32_t target = v_->GetXPos(5) + v_->ColSize.GetSize(5) / 2;
  DragThrough(right, {{right.x + 5, right.y}, {target, right.y}});
  EXPECT_EQ(Range(g).lastCol, 5);
}

// --- Drops and embedded editing -------------------------------------------------------------------------

TEST_F(TableFrames, ADroppedGraphBecomesAGraphOfThisTableAtItsFormerSize) {
  vdata::CDataView* other = registry_.InitDataView(".GRA");
  ASSERT_NE(other, nullptr);
  other->NewRect({0, 0, 140, 90});
  vcore::TEvent drop;
  drop.Kind = dv_grid::evDrop;
  drop.Code = 50;
  drop.Y = 40;
  drop.Info = 1;
  drop.Data = other;
  v_->ReceiveEvent(&drop);
  ASSERT_EQ(v_->FrameList.Count(), 1u);
  CFrameListElem* f = v_->FrameList.Elements().front().get();
  EXPECT_EQ(f->kind, gr_dta::fkGraph);
  EXPECT_NE(f->DataView(), other);
  EXPECT_EQ(f->width, 140);
  EXPECT_EQ(f->height, 90);
  vdata::DoneDataView(other);
}

TEST_F(TableFrames, APaletteGraphKindBindsTheMarkedBlockOfTheShownLayer) {
  v_->ChangedLayer(3);
  v_->SelectBlock(false, 0, 1, 1, 4, 3);
  vcore::TEvent drop;
  drop.Kind = dv_grid::evDrop;
  drop.Code = 60;
  drop.Y = 60;
  drop.Info = 3;
  char kind[4] = {'.', 'G', 'R', 'A'};
  drop.Data = kind;
  v_->ReceiveEvent(&drop);
  ASSERT_EQ(v_->FrameList.Count(), 1u);
  CFrameListElem* f = v_->FrameList.Elements().front().get();
  const gr_dta::TGraphArea range = Range(f->DataView());
  EXPECT_EQ((std::vector<std::int32_t>{range.firstRow, range.firstCol, range.lastRow, range.lastCol, range.layer}),
            (std::vector<std::int32_t>{1, 1, 4, 3, 3}));
  EXPECT_EQ(f->layer, 3u);
}

TEST_F(TableFrames, ATableFileDroppedOnAModifiedTableAsksAndCancelKeepsEverything) {
  gridtest::TFolder dir{"dv_grid_frames_drop"};
  const std::string other = dir.Path("other.tbw");
  {
    CTableView* keep = v_;
    Number(0, 0, 42);
    char err[256] = {};
    ASSERT_TRUE(keep->Save(std::uint32_t(other.size()) - 1, other.c_str(), 255, err)) << err;
  }
  Number(0, 0, 7);
  v_->PaintModified(true);
  ASSERT_FALSE(v_->Saved);
  char name[260] = {};
  std::snprintf(name, sizeof name, "%s", other.c_str());
  vcore::TEvent drop;
  drop.Kind = dv_grid::evDrop;
  drop.Info = 0;
  drop.Data = name;
  setenv("QK_MSGBOX_ANSWERS", "cancel", 1);
  testing::internal::CaptureStderr();
  v_->ReceiveEvent(&drop);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("other.tbw"), std::string::npos) << log;
  EXPECT_EQ(Value(0, 0), 7.0);
  EXPECT_FALSE(v_->Saved);
  // No: the dropped file opens here.
  setenv("QK_MSGBOX_ANSWERS", "no", 1);
  vcore::TEvent again = drop;
  again.Kind = dv_grid::evDrop;
  testing::internal::CaptureStderr();
  v_->ReceiveEvent(&again);
  const std::string opened = testing::internal::GetCapturedStderr();
  SCOPED_TRACE(opened);
  EXPECT_EQ(Value(0, 0), 42.0);
  // A graph file does nothing.
  const std::string gra = dir.Path("chart.gra");
  std::ofstream(gra) << "x";
  std::snprintf(name, sizeof name, "%s", gra.c_str());
  vcore::TEvent graph = drop;
  graph.Kind = dv_grid::evDrop;
  v_->ReceiveEvent(&graph);
  EXPECT_EQ(v_->FrameList.Count(), 0u);
  EXPECT_EQ(Value(0, 0), 42.0);
}

TEST_F(TableFrames, AnEmbeddedPictureTakenOutForEditingAndPutBackKeepsItsFrame) {
  vdata::CDataView* p = PictureFrame(40, 40);
  CFrameListElem* f = FrameOf(p);
  const vcore::TRect before = p->Rect;
  vcore::TEvent out;
  out.Kind = dv_grid::evCommand;
  out.Code = dv_grid::kEvTakeOutDataView;
  out.Data = p;
  v_->ReceiveEvent(&out);
  EXPECT_EQ(out.Kind, 0u);
  EXPECT_EQ(v_->PEditDataView, p);
  EXPECT_EQ(v_->PEditFrame, f);
  EXPECT_EQ(f->frameView->GetChild(), nullptr);
  EXPECT_FALSE(v_->Editable);
  EXPECT_TRUE(p->Editable);
  // Another sender's 595 is ignored.
  vcore::TEvent stranger;
  stranger.Kind = dv_grid::evCommand;
  stranger.Code = dv_grid::kEvPutBackDataView;
  stranger.Data = v_;
  v_->ReceiveEvent(&stranger);
  EXPECT_EQ(v_->PEditDataView, p);
  vcore::TEvent back = stranger;
  back.Kind = dv_grid::evCommand;
  back.Data = p;
  v_->ReceiveEvent(&back);
  EXPECT_EQ(v_->PEditDataView, nullptr);
  EXPECT_EQ(f->frameView->GetChild(), p);
  EXPECT_EQ(FrameOf(p), f);
  EXPECT_EQ(p->Rect.w, before.w);
  EXPECT_EQ(p->Rect.h, before.h);
  EXPECT_TRUE(v_->Editable);
  EXPECT_FALSE(p->Editable);
  // A DataView of no frame asking is ignored.
  vdata::CDataView* loose = registry_.InitDataView(".IMG");
  vcore::TEvent foreign = out;
  foreign.Kind = dv_grid::evCommand;
  foreign.Data = loose;
  v_->ReceiveEvent(&foreign);
  EXPECT_EQ(v_->PEditDataView, nullptr);
  vdata::DoneDataView(loose);
}

TEST_F(TableFrames, TheMovingFrameIsNotDrawnUnderTheLockedTitles) {
  LockColumnsBefore(2);
  v_->NewLogPos({5, 0});
  const QImage before = Inner(Picture());
  v_->Marquee = {0, 2, 1, 0, 0};
  v_->StepMarquee();
  EXPECT_TRUE(vtest::SameImage(Inner(Grab()), before));
  EXPECT_EQ(v_->Marquee.phase, 1u);
}

}  // namespace

}  // namespace dv_grid_edit
