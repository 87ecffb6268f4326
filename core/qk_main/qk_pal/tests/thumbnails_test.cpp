// The palette's thumbnail view and page: the page geometry, captions and
// the placing of a picture in its cell, the selection and its keys,
// presses, the context menu and drag detection with the drag records a
// drop target sees, the container's scroll bar and wheel, the
// asynchronous preparation with a worker that takes its time, and the
// pictures of a page (goldens).
#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <functional>

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../../../platform/views/tests/golden_files.h"
#include "qk/cp1250.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_pal/thumbnail_view.h"
#include "rtbase/str.h"
#include "views/vgr.h"
#include "views/vkeys.h"
#include "views/vtest.h"
#include "views/vwin.h"
#include "w32/thread.h"

namespace {

using qk::DWORD;
using qk::INT;
using qk_pal::CThumbnailContainer;
using qk_pal::CThumbnailView;
using vcore::TRect;

struct TElem {
  INT W = 50, H = 50;
  bool Stretch = true;
  std::string Caption;
  vgr::TColor Color = 0x0000FF;
  vgr::TColor Centre = 0x0000FF;  // a middle square of half the size in this colour
};

// A view of elements drawn as coloured blocks; it records the commands it
// sends itself and checks that every element is drawn between its
// InitElem and its DoneElem, never while the worker holds an element.
class CTestThumbs : public CThumbnailView {
 public:
  std::vector<TElem> Elems;
  DWORD Scheme = 0;
  DWORD AsyncSleepMs = 0;
  std::vector<std::uint32_t> Commands;
  std::set<INT> Live;       // elements between InitElem and DoneElem
  std::map<INT, int> Done;  // DoneElem calls by element
  int Faults = 0;
  std::atomic<bool> AsyncRunning{false};
  std::atomic<int> AsyncCalls{0};
  DWORD ClassHandle = 7;
  view::CPopUpMenu* Menu = nullptr;

  DWORD GetElemCount() override { return DWORD(Elems.size()); }
  void GetRenderAsyncScheme(DWORD& flags) override { flags = Scheme; }
  void InitElem(INT i) override {
    if (!Live.insert(i).second) ++Faults;
  }
  void InitElemAsync(INT) override {
    AsyncRunning = true;
    if (AsyncSleepMs) w32::Sleep(AsyncSleepMs);
    ++AsyncCalls;
    AsyncRunning = false;
  }
  void DoneElem(INT i) override {
    if (Live.erase(i) != 1) ++Faults;
    ++Done[i];
  }
  void GetElemSize(INT i, INT& w, INT& h, bool& stretch) override {
    w = Elems[std::size_t(i)].W;
    h = Elems[std::size_t(i)].H;
    stretch = Elems[std::size_t(i)].Stretch;
  }
  void RenderElem(INT i) override {
    if (!Live.count(i) || AsyncRunning) ++Faults;
    const TElem& e = Elems[std::size_t(i)];
    vgr::TGContext gc;
    gc.PaperColor = e.Color;
    vgr::SetGContext(&gc);
    vgr::Rectangle(0, 0, e.W, e.H);
    gc.PaperColor = e.Centre;
    vgr::SetGContext(&gc);
    vgr::Rectangle(e.W / 4, e.H / 4, e.W / 2, e.H / 2);
  }
  void GetElemText(INT i, DWORD high, char* text) override {
    const std::string& c = Elems[std::size_t(i)].Caption;
    rtbase::StrAssign(high, text, c.empty() ? 0 : DWORD(c.size() - 1), c.empty() ? "" : c.c_str());
  }
  DWORD GetElemClassHandle(INT) override { return ClassHandle; }
  void GetElemRequestedWD(INT i, INT& w, INT& d) override {
    w = 100 + i;
    d = 40;
  }
  view::CPopUpMenu* GetElemPopUpMenu(INT) override { return Menu; }
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind == vcore::evCommand && e->Data == this && e->Code != qk_pal::cmElementReady) Commands.push_back(e->Code);
    CThumbnailView::ReceiveEvent(e);
  }
};

class CTestPage : public CThumbnailContainer {
 public:
  void CreateThumbnailView(CThumbnailView*& view, const TRect& rect) override {
    Thumbs = new CTestThumbs;
    Thumbs->Elems = Initial;
    Thumbs->Scheme = Scheme;
    Thumbs->Init(rect);
    view = Thumbs;
  }
  std::vector<TElem> Initial;
  DWORD Scheme = 0;
  CTestThumbs* Thumbs = nullptr;
};

// Records every drag event the root view routes, and accepts queries over
// a rectangle (absolute coordinates).
class CDropRecorder : public view::CEventHandler {
 public:
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind != qk_pal::kDragEventKind || e->Info != qk_pal::kDragEventInfo) return;
    const auto* d = static_cast<const qk_pal::TPaletteDragData*>(e->Data);
    Records.push_back(*d);
    if (d->Phase == qk_pal::dpQuery && d->X >= Accept.x && d->X < Accept.x + Accept.w && d->Y >= Accept.y &&
        d->Y < Accept.y + Accept.h)
      StopEvent(e);
  }
  std::vector<qk_pal::TPaletteDragData> Records;
  TRect Accept{};
};

std::vector<TElem> Blocks(int n, const std::string& caption = "") {
  std::vector<TElem> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    v[std::size_t(i)].Caption = caption.empty() ? "" : caption + std::to_string(i + 1);
    v[std::size_t(i)].Color = vgr::TColor(0x20 * (i % 7)) | 0x00A000;
    v[std::size_t(i)].Centre = v[std::size_t(i)].Color;
  }
  return v;
}

// Runs the idle-time steps until the view's pass is over.
bool Prepared(CThumbnailView* v) {
  return vtest::RunUntil([v] { return (v->PrepareState() & qk_pal::psPreparing) == 0; });
}

class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    qk_pal::Init_();
  }
  // A page of the client size in a window of its own.
  CTestPage* Open(std::vector<TElem> elems, INT w, INT h, INT thumb = 50, DWORD scheme = 0) {
    std::int32_t ww = w, wh = h;
    vcore::AdjustWindowSize(ww, wh, true, false, false);
    win = std::make_unique<vwin::CWindow>();
    win->Init(TRect{10, 10, ww, wh}, vwin::wsTitle | vwin::wsFrame, "Paleta");
    background.Register(win.get());
    win->Show();
    page = new CTestPage;
    page->Initial = std::move(elems);
    page->Scheme = scheme;
    page->Init(0, 0, w, h);
    win->Register(page);
    page->SetThumbnailSize(thumb, thumb);
    page->ContentUpdated();
    return page;
  }
  void TearDown() override { Close(); }
  void Close() {
    if (page) {
      page->DonePalette();
      page = nullptr;
    }
    if (win) {
      win->Done();
      win.reset();
    }
  }
  // A point of the view in the window's frame coordinates.
  void At(INT& x, INT& y) {
    page->View()->ConvertToAbs(x, y);
    x -= win->Rect.x;
    y -= win->Rect.y;
  }
  void Press(INT x, INT y, std::uint8_t button = vcore::mbLeft) {
    At(x, y);
    vtest::MousePress(win.get(), x, y, button);
  }
  void Move(INT x, INT y, std::uint8_t buttons = vcore::mbLeft) {
    At(x, y);
    vtest::MouseMove(win.get(), x, y, buttons);
  }
  void Release(INT x, INT y, std::uint8_t button = vcore::mbLeft) {
    At(x, y);
    vtest::MouseRelease(win.get(), x, y, button);
  }
  // The centre of an element's frame.
  void Centre(INT index, INT& x, INT& y) {
    TRect r;
    ASSERT_TRUE(page->View()->GetRectOfElem(index, r));
    x = r.x + r.w / 2;
    y = r.y + r.h / 2;
  }
  view::CBackground background;
  std::unique_ptr<vwin::CWindow> win;
  CTestPage* page = nullptr;
};

TEST_F(PaletteTest, PageGeometryAndCaptionsFollowTheCountsAndSizes) {
  const struct {
    int count;
    INT thumbW, thumbH;
    std::string caption;
    INT pageW, pageH, cells;
    bool captions;
  } cases[] = {
      {45, 100, 100, "", 2000, 300, 60, false},  // 20 columns, 3 rows; no element has a caption
      {3, 100, 100, "A", 300, 100, 3, true},
      {21, 100, 100, "A", 2000, 200, 40, true},
      {5, 25, 25, "A", 125, 25, 5, false},  // 25 + 8 is not above 33
      {5, 26, 26, "A", 130, 26, 5, true},
      {2, 3000, 10, "A", 2048, 20, 2, false},  // wider than the page: taken as 2048
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count * 10000 + c.thumbW);
    CTestPage* p = Open(Blocks(c.count, c.caption), 400, 300, 50);
    p->SetThumbnailSize(c.thumbW, c.thumbH);
    CThumbnailView* v = p->View();
    INT tw = 0, th = 0;
    v->GetThumbnailSize(tw, th);
    EXPECT_EQ(tw, std::min<INT>(c.thumbW, qk_pal::kMaxPageWidth));
    EXPECT_EQ(th, c.thumbH);
    EXPECT_EQ(v->PageWidth(), c.pageW);
    EXPECT_EQ(v->PageHeight(), c.pageH);
    EXPECT_EQ(v->CellCount(), c.cells);
    EXPECT_EQ(v->CaptionsPresent(), c.captions);
    INT ow = 0, oh = 0;
    v->GetThumbnailOuterSize(ow, oh);
    EXPECT_EQ(ow, tw + 8 + 6);
    EXPECT_EQ(oh, th + 8 + 6 + (c.captions ? v->CaptionLineHeight() + 3 : 0));
    Close();
  }
}

TEST_F(PaletteTest, APictureIsFittedOrCentredInItsCell) {
  std::vector<TElem> e(5);
  e[0] = {200, 100, true, "", 0x0000FF, 0x0000FF};   // 100 x 50, 25 down
  e[1] = {50, 200, true, "", 0x00FF00, 0x00FF00};    // 25 x 100, 37 right
  e[2] = {200, 200, false, "", 0xFF0000, 0x00FF00};  // its centre: all green
  e[3] = {40, 20, false, "", 0xFF00FF, 0xFF00FF};    // centred: 30 right, 40 down
  e[4] = {0, 30, true, "", 0x000000, 0x000000};      // no picture: background
  CTestPage* p = Open(e, 700, 300, 100);
  CThumbnailView* v = p->View();
  ASSERT_TRUE(Prepared(v));
  const QImage* pageImage = v->PageImage();
  ASSERT_NE(pageImage, nullptr);
  const QRgb background = pageImage->pixel(0, 0) == qRgb(0, 0, 255) ? 0 : pageImage->pixel(4 * 100 + 50, 50);
  auto at = [&](INT index, INT x, INT y) {
    INT cx = 0, cy = 0;
    EXPECT_TRUE(v->GetCellPos(v->CellOf(index), cx, cy));
    return pageImage->pixel(cx + x, cy + y);
  };
  const struct {
    INT index, x, y;
    QRgb want;
  } probes[] = {
      {0, 50, 24, background}, {0, 50, 25, qRgb(255, 0, 0)}, {0, 50, 74, qRgb(255, 0, 0)}, {0, 50, 75, background},
      {1, 36, 50, background}, {1, 37, 50, qRgb(0, 255, 0)}, {1, 61, 50, qRgb(0, 255, 0)}, {1, 62, 50, background},
      {2, 0, 0, qRgb(0, 255, 0)}, {2, 99, 99, qRgb(0, 255, 0)},
      {3, 29, 45, background}, {3, 30, 40, qRgb(255, 0, 255)}, {3, 69, 59, qRgb(255, 0, 255)}, {3, 70, 50, background},
      {4, 50, 50, background},
  };
  for (const auto& pr : probes) {
    SCOPED_TRACE(pr.index * 1000 + pr.x);
    EXPECT_EQ(at(pr.index, pr.x, pr.y), pr.want) << std::hex << at(pr.index, pr.x, pr.y);
  }
  // Every element went through InitElem and DoneElem once, in step.
  EXPECT_EQ(page->Thumbs->Faults, 0);
  EXPECT_TRUE(page->Thumbs->Live.empty());
}

TEST_F(PaletteTest, TheSelectionFollowsTheContentAndTheKeys) {
  CTestPage* p = Open(Blocks(10), 3 * 64 + 6 + 4 + 2, 400);  // three columns
  CTestThumbs* v = p->Thumbs;
  ASSERT_EQ(v->Columns(), 3);
  EXPECT_EQ(v->GetSelIndex(), 0);  // the first ContentUpdated selects 0
  v->SetSelIndex(7);
  v->Elems.resize(12);
  p->ContentUpdated();  // the container selects 0 again
  EXPECT_EQ(v->GetSelIndex(), 0);
  v->SetSelIndex(9);
  v->ContentUpdated();  // the view keeps it
  EXPECT_EQ(v->GetSelIndex(), 9);
  v->Elems.resize(5);
  v->ContentUpdated();  // or clamps it
  EXPECT_EQ(v->GetSelIndex(), 4);
  v->SetSelIndex(9);  // beyond the count: ignored
  EXPECT_EQ(v->GetSelIndex(), 4);
  v->Elems = Blocks(10);
  v->ContentUpdated();

  const struct {
    INT from;
    std::uint32_t vk;
    INT to;
  } keys[] = {
      {0, vcore::VK_LEFT, 0}, {0, vcore::VK_UP, 0}, {9, vcore::VK_RIGHT, 9}, {8, vcore::VK_DOWN, 8}, {6, vcore::VK_DOWN, 9}, {7, vcore::VK_DOWN, 7},
      {4, vcore::VK_UP, 1},   {2, vcore::VK_UP, 2}, {4, vcore::VK_RIGHT, 5}, {3, vcore::VK_LEFT, 2},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.from * 1000 + k.vk);
    v->SetSelIndex(k.from);
    vtest::PumpOnce();
    v->Commands.clear();
    vcore::TEvent ev;
    ev.Kind = vcore::evKeyDown;
    ev.Code = vcore::MakeKeyCode(k.vk, 0);
    v->ReceiveEvent(&ev);
    EXPECT_EQ(ev.Kind, 0u);
    vtest::PumpOnce();
    EXPECT_EQ(v->GetSelIndex(), k.to);
    EXPECT_EQ(v->Commands, k.to == k.from ? std::vector<std::uint32_t>{}
                                          : std::vector<std::uint32_t>{qk_pal::cmSelectionChanged});
  }
  // A subclass that removed its last element: the cell is freed, the
  // selection moves to the new last element, the others keep their cells.
  ASSERT_TRUE(Prepared(v));
  const INT kept = v->CellOf(3);
  v->SetSelIndex(9);
  v->Elems.pop_back();
  v->DeleteElem(9);
  EXPECT_EQ(v->ElemCount(), 9u);
  EXPECT_EQ(v->GetSelIndex(), 8);
  EXPECT_EQ(v->CellOf(9), qk_pal::kNoCell);
  EXPECT_EQ(v->CellOf(3), kept);
  EXPECT_EQ(v->GetCellFree(), 9);
  v->DeleteElem(20);  // beyond the count: ignored
  EXPECT_EQ(v->ElemCount(), 9u);
  // Without elements a key is the framework's.
  v->Elems.clear();
  v->ContentUpdated();
  EXPECT_EQ(v->GetSelIndex(), qk_pal::kNoSelection);
  EXPECT_EQ(v->PrepareState(), 0u);
  vcore::TEvent ev;
  ev.Kind = vcore::evKeyDown;
  ev.Code = vcore::MakeKeyCode(vcore::VK_RIGHT, 0);
  v->ReceiveEvent(&ev);
  EXPECT_NE(ev.Kind, 0u);
}

TEST_F(PaletteTest, PressesSelectOpenAndDragPastThreePixels) {
  CTestPage* p = Open(Blocks(6), 400, 300);
  CTestThumbs* v = p->Thumbs;
  ASSERT_TRUE(Prepared(v));
  CDropRecorder drop;
  view::RegisterEventHook(&drop, qk_pal::kDragEventKind);
  INT x = 0, y = 0;
  Centre(2, x, y);
  // A press selects (2000); a move of 3 pixels starts no drag, 4 do.
  Press(x, y);
  vtest::PumpOnce();
  EXPECT_EQ(v->GetSelIndex(), 2);
  EXPECT_EQ(v->Commands, std::vector<std::uint32_t>{qk_pal::cmSelectionChanged});
  Move(x + 3, y - 3);
  EXPECT_FALSE(v->Dragging());
  Move(x + 4, y);
  EXPECT_TRUE(v->Dragging());
  EXPECT_TRUE(drop.Records.empty());
  // Each move sends leave at the old position and query at the new one;
  // the release drops with the page.
  INT ax = x + 4, ay = y, bx = x + 40, by = y + 5;
  page->View()->ConvertToAbs(ax, ay);
  page->View()->ConvertToAbs(bx, by);
  drop.Accept = TRect{bx - 1, by - 1, 3, 3};
  Move(x + 40, y + 5);
  Release(x + 40, y + 5);
  EXPECT_FALSE(v->Dragging());
  ASSERT_EQ(drop.Records.size(), 3u);
  const struct {
    DWORD phase;
    INT x, y;
    bool node;
  } want[] = {{qk_pal::dpLeave, ax, ay, false}, {qk_pal::dpQuery, bx, by, false}, {qk_pal::dpDrop, bx, by, true}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& r = drop.Records[i];
    EXPECT_EQ(r.Phase, want[i].phase);
    EXPECT_EQ(r.X, want[i].x);
    EXPECT_EQ(r.Y, want[i].y);
    EXPECT_EQ(r.SourceKind, qk_pal::kPaletteDragSource);
    EXPECT_EQ(r.ClassHandle, 7u);
    EXPECT_EQ(r.RequestedWidth, 102);
    EXPECT_EQ(r.RequestedDepth, 40);
    EXPECT_EQ(r.PaletteNode, want[i].node ? static_cast<qk_pal::CAbstractPaletteNode*>(page) : nullptr);
  }
  EXPECT_EQ(vgr::GetStockMouse(), qk_pal::kCursorNormal);

  // A double click opens (2001) and never drags; a press outside every
  // element neither selects nor drags; a right press without a menu only
  // selects.
  drop.Records.clear();
  Centre(4, x, y);
  INT wx = x, wy = y;
  At(wx, wy);
  vtest::DoubleClick(win.get(), wx, wy);
  vtest::PumpOnce();
  EXPECT_EQ(v->GetSelIndex(), 4);
  EXPECT_NE(std::find(v->Commands.begin(), v->Commands.end(), qk_pal::cmElementOpened), v->Commands.end());
  Move(x + 20, y);
  EXPECT_FALSE(v->Dragging());
  Release(x + 20, y);
  Press(2, 2);
  Move(40, 40);
  EXPECT_EQ(v->GetSelIndex(), 4);
  EXPECT_FALSE(v->Dragging());
  Release(40, 40);
  Centre(1, x, y);
  v->Commands.clear();
  Press(x, y, vcore::mbRight);
  Move(x + 20, y, vcore::mbRight);
  Release(x + 20, y, vcore::mbRight);
  vtest::PumpOnce();
  EXPECT_EQ(v->GetSelIndex(), 1);
  EXPECT_FALSE(v->Dragging());
  EXPECT_TRUE(drop.Records.empty());
  // With dragging disabled a press only selects.
  page->SetDragDisabled(true);
  Centre(3, x, y);
  Press(x, y);
  Move(x + 20, y);
  EXPECT_FALSE(v->Dragging());
  Release(x + 20, y);
  view::ForgetEventHook(&drop);
}

TEST_F(PaletteTest, TheScrollBarComesWithATallerContentAndTheWheelStepsByRows) {
  CTestPage* p = Open(Blocks(3), 300, 200);
  CTestThumbs* v = p->Thumbs;
  EXPECT_FALSE(p->ScrollBarShown());
  EXPECT_EQ(v->Rect.w, 300 - 4);
  v->Elems = Blocks(40);
  p->ContentUpdated();
  ASSERT_TRUE(p->ScrollBarShown());
  EXPECT_EQ(v->Rect.w, 300 - 4 - vcore::ScrollBarSize);
  const INT depth = v->GetMaxDepth(v->Rect);
  INT ow = 0, step = 0;
  v->GetThumbnailOuterSize(ow, step);
  EXPECT_EQ(p->ScrollBar()->Step(), step);
  // A delta under 120 does not scroll; one notch back steps one row.
  INT x = 20, y = 20;
  At(x, y);
  vtest::Wheel(win.get(), x, y, -60);
  vtest::PumpOnce();
  EXPECT_EQ(v->GetVerticalOffs(), 0);
  vtest::Wheel(win.get(), x, y, -120);
  vtest::PumpOnce();
  EXPECT_EQ(v->GetVerticalOffs(), step);
  vtest::Wheel(win.get(), x, y, 120);
  vtest::PumpOnce();
  EXPECT_EQ(v->GetVerticalOffs(), 0);
  // Selecting the last element scrolls it into view.
  p->SetSelIndex(39);
  vtest::PumpOnce();
  TRect r;
  ASSERT_TRUE(v->GetRectOfElem2(39, r));
  EXPECT_LE(r.y + r.h, v->Rect.h);
  EXPECT_GE(r.y, 0);
  EXPECT_GT(v->GetVerticalOffs(), 0);
  // Shrinking keeps the last row at the bottom.
  p->ScrollBar()->SetPosition(depth);
  p->NewRect(p->Rect);
  const INT before = v->GetVerticalOffs();
  p->NewRect(TRect{0, 0, 300, 260});
  const INT after = v->GetVerticalOffs();
  EXPECT_LT(after, before);
  EXPECT_EQ(after, v->GetMaxDepth(v->Rect) - v->Rect.h);
}

TEST_F(PaletteTest, TheWorkerNeverRendersAnElementOfAnotherPass) {
  CTestPage* p = Open(Blocks(12), 400, 300, 50, qk_pal::rsAsynchronous);
  CTestThumbs* v = p->Thumbs;
  v->AsyncSleepMs = 15;
  // Started over twice and resized mid-pass, then let finish.
  vtest::RunUntil([v] { return v->AsyncCalls >= 2; });
  v->ContentUpdated();
  vtest::RunUntil([v] { return v->AsyncCalls >= 4; });
  p->SetThumbnailSize(40, 40);
  vtest::RunUntil([v] { return v->AsyncCalls >= 5; });
  v->ContentUpdated();
  ASSERT_TRUE(Prepared(v));
  EXPECT_EQ(v->PrepareState(), qk_pal::psPrepared);
  EXPECT_EQ(v->Faults, 0);
  EXPECT_TRUE(v->Live.empty());
  for (INT i = 0; i < 12; ++i) EXPECT_NE(v->CellOf(i), qk_pal::kNoCell) << i;
  // Every abandoned element got its one DoneElem: InitElem and DoneElem
  // stay paired, so the calls of each element are the passes that took it.
  int total = 0;
  for (const auto& [i, n] : v->Done) total += n;
  EXPECT_GE(total, 12);
  // Done in mid-pass ends the worker; late notices are dropped.
  v->Elems = Blocks(12);
  v->ContentUpdated();
  vtest::RunUntil([v] { return v->AsyncCalls >= 7; });
  page->DonePalette();
  page = nullptr;
  vtest::RunUntil([] { return false; }, 50);
}

// The page's pictures: captions with one fitted with the ellipsis, the
// selection with its wrapped caption in a focused and an unfocused view,
// and the scroll bar.
TEST_F(PaletteTest, PagePicturesMatchTheirGoldens) {
  std::vector<TElem> e = Blocks(9, std::string("Prvek "_cz));
  e[1].Caption = std::string("Dlouhý popisek druhého prvku"_cz);
  e[4].Caption = std::string("Vybraný prvek s delším popiskem"_cz);
  CTestPage* p = Open(e, 260, 200, 50);
  ASSERT_TRUE(Prepared(p->View()));
  p->SetSelIndex(4);
  p->View()->Select();
  ExpectGolden("palette_page_focused", vtest::WindowImage(win.get()), 48, 0.03);
  p->View()->Deselect();
  ExpectGolden("palette_page_unfocused", vtest::WindowImage(win.get()), 48, 0.03);
  // The ellipsis ends a caption that does not fit.
  const std::string fitted = CThumbnailView::FitCaption(nullptr, e[1].Caption, 58);
  ASSERT_FALSE(fitted.empty());
  EXPECT_EQ(fitted.back(), qk_pal::kEllipsis);
  EXPECT_LE(vgr::GetTextW(nullptr, DWORD(fitted.size()), fitted.c_str()), 58);
  EXPECT_EQ(CThumbnailView::FitCaption(nullptr, "ab", 200), "ab");
  EXPECT_EQ(CThumbnailView::FitCaption(nullptr, "abcdef", 1), std::string(1, qk_pal::kEllipsis));
  EXPECT_EQ(CThumbnailView::FitCaption(nullptr, "abc", 0), "");
}

}  // namespace
