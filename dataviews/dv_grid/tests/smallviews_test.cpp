// The table's small views: the separator line's groove of two frame
// widths (a length of 0 keeps it), the cut frame's two pixels, the frame
// of an embedded DataView (white paper, its border's sides, its child
// kept in place when it is cut), the tool
// box that gives the table one command 2300 for each report of its own
// combo boxes and drops the rest, the cover of a pane that is off dotted
// in the button face's colour, and the graph data area record written
// field by field against its 23-byte golden.
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "dlg_test.h"
#include "dv_grid/dlg_colors.h"
#include "dv_grid/frames.h"
#include "dv_grid/graph_range.h"
#include "dv_grid/smallviews.h"
#include "views/vdata.h"
#include "views/vscreen.h"
#include "views/vwin.h"

namespace smallviews_tests {

using dlgtest::DialogTest;

// A window with a few views for their pictures, in the window's pixels.
class SmallViews : public DialogTest {
 protected:
  void SetUp() override {
    win_.Init(vcore::TRect{0, 0, 200, 120}, sw_dlg::kDialogKind, "Views");
    bg.Register(&win_);
  }
  void TearDown() override {
    win_.Done();
    DialogTest::TearDown();
  }
  QImage Picture() {
    win_.Show();
    return vtest::WindowImage(&win_);
  }
  // A pixel of a view, from its own top-left corner.
  static QColor At(const QImage& image, view::CView& v, std::int32_t x, std::int32_t y) {
    v.ConvertToAbs(x, y);
    return image.pixelColor(x, y);
  }
  vwin::CWindow win_;
};

TEST_F(SmallViews, TheSeparatorIsAGrooveOfTwoFrameWidthsWhateverItsThickness) {
  const std::int32_t f = vcore::HeightOfFrame;
  ASSERT_GT(f, 0);
  sw_dlg::CLineBox across, down, tinted;
  across.Init(vcore::TRect{10, 10, 120, 0}, true);
  down.Init(vcore::TRect{150, 10, 40, 80}, false);
  tinted.Init(vcore::TRect{10, 60, 120, 17}, true);
  tinted.SetLineColor(0x000080, 0x00C000);
  EXPECT_EQ(across.Rect.h, 2 * f);
  EXPECT_EQ(across.Rect.w, 120);
  EXPECT_EQ(down.Rect.w, 2 * f);
  EXPECT_EQ(down.Rect.h, 80);
  EXPECT_EQ(tinted.Rect.h, 2 * f);
  for (view::CView* v : {static_cast<view::CView*>(&across), static_cast<view::CView*>(&down),
                         static_cast<view::CView*>(&tinted)})
    win_.Register(v);
  const QImage image = Picture();
  const QColor black(0, 0, 0), white(255, 255, 255), dark(128, 0, 0), green(0, 192, 0);
  for (std::int32_t i = 0; i < f; ++i) {
    for (std::int32_t along : {0, 60, 119}) {
      EXPECT_EQ(At(image, across, along, i), black) << along << "," << i;
      EXPECT_EQ(At(image, across, along, f + i), white) << along << "," << f + i;
      EXPECT_EQ(At(image, tinted, along, i), dark) << along << "," << i;
      EXPECT_EQ(At(image, tinted, along, f + i), green) << along << "," << f + i;
    }
    for (std::int32_t along : {0, 40, 79}) {
      EXPECT_EQ(At(image, down, i, along), black) << i << "," << along;
      EXPECT_EQ(At(image, down, f + i, along), white) << f + i << "," << along;
    }
  }
  for (auto* v : {&across, &down, &tinted}) v->Done();
}

TEST_F(SmallViews, TheCutFrameIsTwoPixelsRoundItsRectangle) {
  sw_dlg::CCutFrame frame;
  frame.Init(vcore::TRect{20, 20, 60, 40});
  win_.Register(&frame);
  const QImage image = Picture();
  const QColor inside = At(image, frame, 30, 20);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{59, 39}, std::pair{58, 38},
                             std::pair{30, 0}, std::pair{0, 20}, std::pair{30, 39}, std::pair{59, 20}})
    EXPECT_NE(At(image, frame, x, y), inside) << x << "," << y;
  for (const auto& [x, y] : {std::pair{2, 2}, std::pair{57, 37}, std::pair{30, 2}, std::pair{2, 20}})
    EXPECT_EQ(At(image, frame, x, y), inside) << x << "," << y;
  EXPECT_EQ(At(image, frame, 0, 0), At(image, frame, 59, 39));
  frame.Done();
}

// A black patch for the cover to lie over.
class CBlackPatch : public view::CView {
 public:
  void PaintView() override {
    vgr::SetGCSolidPaper(true);
    vgr::SetGCPaperColor(0);
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
  }
};

TEST_F(SmallViews, TheCoverOfAPaneThatIsOffDotsEverySecondPointInTheButtonFace) {
  CBlackPatch patch;
  patch.Init(vcore::TRect{20, 20, 41, 21});
  sw_dlg::CDisableView cover;
  cover.Init(vcore::TRect{20, 20, 41, 21});
  win_.Register(&patch);
  win_.RegisterFirst(&cover);  // in front
  const QImage image = Picture();
  const vgr::TColor c = vcore::WindowsColor[vcore::wcBtnFace];
  const QColor face(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)), black(0, 0, 0);
  ASSERT_NE(face, black);
  // Odd points on the first row, even ones on the next, alternating to
  // the last row and column; the patch shows between them.
  for (std::int32_t y = 0; y < cover.Rect.h; ++y)
    for (std::int32_t x = 0; x < cover.Rect.w; ++x)
      ASSERT_EQ(At(image, cover, x, y), (x + y) % 2 == 1 ? face : black) << x << "," << y;
  cover.Done();
  patch.Done();
}

// An embedded DataView that is only a green patch.
class CGreenDataView : public vdata::CDataView {
 public:
  vdata::TStr3_ GetDataId() override { return vdata::MakeId(".TST"); }
  void PaintView() override {
    vgr::SetGCSolidPaper(true);
    vgr::SetGCPaperColor(kGreen);
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
  }
  static constexpr vgr::TColor kGreen = 0x00C000;
};

// The frame's picture row by row: w white paper, c the child, and the
// sides' colours R (top), B (bottom), K (left), G (right).
QColor FramePixel(char c) {
  switch (c) {
    case 'w': return QColor(255, 255, 255);
    case 'c': return QColor(0, 192, 0);
    case 'R': return QColor(255, 0, 0);
    case 'B': return QColor(0, 0, 255);
    case 'K': return QColor(0, 0, 0);
    default: return QColor(128, 128, 128);
  }
}

TEST_F(SmallViews, TheFrameIsWhiteWithTheBorderSidesTheChildLeavesRoomFor) {
  struct TSide {
    std::int8_t width;
    bool twice;
  };
  struct TCase {
    const char* what;
    std::int32_t w, h;
    TSide top, bottom, left, right;
    bool withChild;
    // The child's place; none: the area inside the border.
    std::optional<vcore::TRect> child;
    std::vector<const char*> rows;
  };
  const TCase cases[] = {
      {"double left of width 1: the child 3 pixels in",
       12, 5, {1, false}, {1, false}, {1, true}, {2, false}, true, std::nullopt,
       {"RRRRRRRRRRRR",
        "KwKcccccccGG",
        "KwKcccccccGG",
        "KwKcccccccGG",
        "BBBBBBBBBBBB"}},
      {"double top: its inner line between the left and right sides",
       10, 5, {1, true}, {0, false}, {1, false}, {1, false}, true, std::nullopt,
       {"RRRRRRRRRR",
        "KwwwwwwwwG",
        "KRRRRRRRRG",
        "KccccccccG",
        "KccccccccG"}},
      {"no child: every side, double ones shortened by the sides beside",
       8, 7, {1, false}, {1, true}, {1, true}, {1, false}, false, std::nullopt,
       {"RRRRRRRR",
        "KwKwwwwG",
        "KwKwwwwG",
        "KwKwwwwG",
        "KwKBBBBG",
        "KwwwwwwG",
        "BBBBBBBB"}},
      {"a child scrolled above the frame hides the top; the sides start at the edge",
       8, 6, {1, false}, {1, false}, {1, false}, {1, false}, true, vcore::TRect{1, -4, 6, 9},
       {"KccccccG",
        "KccccccG",
        "KccccccG",
        "KccccccG",
        "KccccccG",
        "BBBBBBBB"}},
      {"a child beyond the right and bottom hides them",
       6, 4, {1, false}, {1, false}, {1, false}, {1, false}, true, vcore::TRect{1, 1, 8, 8},
       {"RRRRRR",
        "Kccccc",
        "Kccccc",
        "Kccccc"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    sw_dlg::CShadedNodeView frame;
    frame.Options &= ~view::ofSelectable;
    frame.NewRect(vcore::TRect{10, 10, c.w, c.h});
    const std::pair<const TSide*, vgr::TColor> sides[4] = {
        {&c.top, 0x0000FF}, {&c.bottom, 0xFF0000}, {&c.left, 0x000000}, {&c.right, 0x808080}};
    for (std::uint32_t i = 0; i < 4; ++i) {
      frame.border.side[i].width = sides[i].first->width;
      frame.border.side[i].flags = sides[i].first->twice ? sw_dlg::bfDouble : 0;
      frame.border.side[i].color = sides[i].second;
    }
    if (c.withChild) {
      auto* child = new CGreenDataView;
      vcore::TRect area{0, 0, c.w, c.h};
      frame.GetDVRect(&area);
      child->Init(c.child.value_or(area));
      child->Options &= ~view::ofSelectable;
      frame.SetChild(child);
    }
    win_.Register(&frame);
    const QImage image = Picture();
    for (std::int32_t y = 0; y < c.h; ++y)
      for (std::int32_t x = 0; x < c.w; ++x)
        EXPECT_EQ(At(image, frame, x, y), FramePixel(c.rows[std::size_t(y)][x])) << x << "," << y;
    frame.Done();
  }
}

// Cut at its left or top, the frame moves its child back by the cut so
// that it stays in place on the screen; cut at its right or bottom, the
// child keeps its rectangle. Neither resizes the child.
TEST(FrameCut, TheChildStaysWhereItWasOnTheScreen) {
  struct TCase {
    vcore::TRect cut;
    bool leftOrTop;
    vcore::TRect want;
  };
  const TCase cases[] = {
      {{30, 20, 90, 60}, true, {-19, 1, 100, 60}},
      {{30, 35, 90, 45}, true, {-19, -14, 100, 60}},
      {{5, 20, 90, 60}, true, {-4, 1, 100, 60}},  // the distance counts, not its sign
      {{10, 20, 40, 30}, false, {1, 1, 100, 60}},
  };
  for (const TCase& c : cases) {
    sw_dlg::CShadedNodeView frame;
    frame.border.side[sw_dlg::bsTop].width = 1;
    frame.border.side[sw_dlg::bsLeft].width = 1;
    frame.NewRect(vcore::TRect{10, 20, 102, 62});
    auto* child = new CGreenDataView;
    child->Init(vcore::TRect{1, 1, 100, 60});
    frame.SetChild(child);
    if (c.leftOrTop) frame.CutRect(c.cut);
    else frame.CutRect2(c.cut);
    const vcore::TRect f = frame.Rect, got = child->Rect;
    EXPECT_EQ(std::vector<std::int32_t>({f.x, f.y, f.w, f.h}), std::vector<std::int32_t>({c.cut.x, c.cut.y, c.cut.w, c.cut.h}));
    EXPECT_EQ(std::vector<std::int32_t>({got.x, got.y, got.w, got.h}),
              std::vector<std::int32_t>({c.want.x, c.want.y, c.want.w, c.want.h}))
        << c.cut.x << "," << c.cut.y;
    frame.Done();
  }
}

// What the tool box passes on.
class CToolBoxListener : public view::CNodeView {
 public:
  struct TSeen {
    std::uint32_t kind, code;
    void* data;
  };
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event != nullptr && event->Kind != 0) seen.push_back({event->Kind, event->Code, event->Data});
  }
  std::vector<TSeen> seen;
};

TEST_F(SmallViews, TheToolBoxGivesOneCommandForEachReportOfItsOwnComboBoxes) {
  CToolBoxListener table;
  sw_dlg::CSWToolBox box;
  box.Notify = &table;
  box.Init(vcore::TRect{0, 0, 200, 0});
  auto* combo = new vcont::CComboBox;  // the box owns the views it lays out
  combo->Init(vcore::TRect{0, 0, 80, 22});
  combo->Receiver = &box;
  for (const char* item : {"7", "8", "9"}) combo->AddString(item);
  combo->ListUpdated();
  box.AddView(combo, vtool::tvCenterY);
  auto* field = new vcont::CEditBox;
  field->Init(vcore::TRect{0, 0, 60, 20}, 20, "");
  field->Receiver = &box;
  box.AddView(field, vtool::tvCenterY);
  box.Layout();
  win_.Register(&box);
  win_.Show();
  // Down in the combo's field only moves its choice; Enter there reports
  // the text, a choice in its list reports once as well.
  combo->Select();
  auto key = [&](std::uint32_t vk, std::uint8_t c) {
    vtest::KeyPress(&win_, vk, c);
    vtest::KeyRelease(&win_, vk, c);
  };
  key(vcore::VK_DOWN, 0);
  EXPECT_TRUE(table.seen.empty());
  key(vcore::VK_RETURN, '\r');
  ASSERT_EQ(table.seen.size(), 1u);
  vcore::TEvent chosen;
  chosen.Kind = vcore::evCommand;
  chosen.Code = vcont::ncSelectionConfirmed;
  chosen.Data = combo->List;
  combo->List->SetSel(2);
  combo->ReceiveEvent(&chosen);
  ASSERT_EQ(table.seen.size(), 2u);
  for (const auto& s : table.seen) {
    EXPECT_EQ(s.kind, vcore::evCommand);
    EXPECT_EQ(s.code, sw_dlg::cmToolBoxCombo);
    EXPECT_EQ(s.data, combo);
  }
  EXPECT_EQ(combo->GetString(combo->GetSelIndex()), "9");
  // A confirmed text of a plain field, and reports of a sender the box
  // does not hold (a pointer that is no view at all among them), stop at
  // the box.
  field->Select();
  key(vcore::VK_RETURN, '\r');
  vcont::CComboBox stranger;
  int notAView = 0;
  for (void* sender : {static_cast<void*>(&stranger), static_cast<void*>(&notAView), static_cast<void*>(nullptr)})
    for (std::uint32_t code : {vcont::ncSelectionConfirmed, vcont::ncTextChanged}) {
      vcore::TEvent e;
      e.Kind = vcore::evBroadcast;
      e.Code = code;
      e.Data = sender;
      box.ReceiveEvent(&e);
      EXPECT_EQ(e.Kind, 0u) << code;
    }
  EXPECT_EQ(table.seen.size(), 2u);
  box.Done();
}

TEST(GraphRange, TheRecordWrittenFieldByFieldEqualsItsGoldenAndReadsBack) {
  sw_cmd::TC4 area{};
  area.firstRow = 2;
  area.firstColumn = 3;
  area.lastRow = 40;
  area.lastColumn = 7;
  area.layer = 0x01020304;
  area.categoryLabels = 1;
  area.seriesNames = 0;
  area.seriesInRows = 1;
  gridtest::TBytes bytes(sw_cmd::kTC4Size);
  std::memcpy(bytes.data(), &area, bytes.size());
  gridtest::ExpectGolden("graph_range.bin", bytes);
  const gridtest::TBytes expected = gridtest::ReadBytes(gridtest::GoldenPath("graph_range.bin"));
  ASSERT_EQ(expected.size(), sw_cmd::kTC4Size);
  // Read back from the golden: the same fields, and the table's own copy
  // of a graph's area takes them where the graph wrote them.
  sw_cmd::TC4 back{};
  std::memcpy(&back, expected.data(), sw_cmd::kTC4Size);
  EXPECT_EQ(0, std::memcmp(&back, &area, sw_cmd::kTC4Size));
  gr_dta::TGraphArea table;
  // The area's bytes without its padding byte, which stays as it was.
  std::memcpy(static_cast<void*>(&table), expected.data(), gr_dta::kGraphAreaBytes);
  EXPECT_EQ(table.firstRow, 2);
  EXPECT_EQ(table.firstCol, 3);
  EXPECT_EQ(table.lastRow, 40);
  EXPECT_EQ(table.lastCol, 7);
  EXPECT_EQ(table.layer, 0x01020304);
  EXPECT_EQ(table.titleCol, 1);
  EXPECT_EQ(table.titleRow, 0);
  EXPECT_EQ(table.labelsRead, 1);
}

}  // namespace smallviews_tests
