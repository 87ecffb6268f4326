// The sheet's pictures compared with their goldens: a derived sheet in a
// data window with every friend view, the flat effect with its dotted grid
// and without it, raised and sunken, shortened and wrapped texts, a title
// row's gradient and the inverted row, column and cell; the rows read only
// where the clip needs them; and a printed table of three pages by two.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "../../../platform/views/tests/pdf_text.h"
#include "dv_leaf/friends.h"
#include "sheet_double.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/vwin.h"

namespace dv_leaf::test::paint {

namespace {

// Pictures with text: a few pixels of a font build may differ.
constexpr int kTolerance = 48;
constexpr double kShare = 0.003;
constexpr QRgb kUnpainted = qRgb(255, 0, 255);
// The grid lines' colour of the pictures.
constexpr vgr::TColor kLineColour = 0x808080;
enum : DWORD { kMachines = 1, kTitled = 2, kWide = 3 };
enum : DWORD { kPlant = 100 };

// A sheet whose data source also gives title rows and title lines.
class CPaintSheet : public CRecordingSheet {
 public:
  std::vector<std::string> titleLines;
  bool DS_ReadTitleRow(DWORD table, DWORD row, vgr::TIcon& icon, DWORD high, char* text, vgr::HFONT& font,
                       DWORD& textColour, DWORD& paper, DWORD& secondPaper) override {
    calls.push_back(Call("TitleRow", {table, row}));
    icon = nullptr;
    font = nullptr;
    std::strncpy(text, ("Section " + std::to_string(row)).c_str(), high);
    textColour = 0xFFFFFF;
    paper = 0x800000;
    secondPaper = row == 1 ? 0xFF8080 : 0x800000;
    return true;
  }
  bool DS_GetTitleInfo(DWORD line, DWORD, DWORD high, char* text, DWORD& justify, vgr::HFONT&,
                       DWORD& colour) override {
    if (line == 0 || line > titleLines.size()) return false;
    std::strncpy(text, titleLines[line - 1].c_str(), high);
    justify = 0;
    colour = kDefaultColour;
    return true;
  }
};

TTestColumn Sized(const char* title, DWORD mode, std::int32_t width) {
  TTestColumn c = Named(title);
  c.widthMode = mode;
  c.userWidth = width;
  c.width = std::min(width, 40);
  return c;
}

void Describe(CPaintSheet& s) {
  s.nodes = {{kPlant, kNoHandle, "Plant"}};
  TTestTable m;
  m.handle = kMachines;
  m.parent = kPlant;
  m.name = "Machines";
  m.flags = tfRowNumbers | tfColumnTitles | tfRowSelect | tfAppendRow | tfColumnSelect | tfMovableColumns;
  m.rows = 5;
  // Right edges on even x, where the stock dotted pattern has its dots.
  m.columns = {Sized("Name", wmUser, 91), Sized("State", wmUser, 60), Sized("Note", wmUser, 70)};
  for (DWORD r = 1; r <= 4; ++r) {
    m.cells[{r, 1}] = "Press " + std::to_string(r);
    m.cells[{r, 2}] = r % 2 ? "on" : "off";
  }
  m.cells[{1, 3}] = "a note much too long for its column";
  m.cells[{2, 3}] = "WWWWWWWWWWWWWWWW";
  TTestTable t;
  t.handle = kTitled;
  t.parent = kPlant;
  t.name = "Titled";
  t.flags = tfColumnTitles | tfTitleRows | tfCellSelect;
  t.rows = 4;
  t.titleRows = {1, 3};
  t.columns = {Sized("Left", wmUser, 80), Sized("Right", wmUser, 120)};
  t.cells[{2, 1}] = "two";
  t.cells[{2, 2}] = "a wrapped text that runs over";
  t.cells[{4, 1}] = "four";
  TTestTable w;
  w.handle = kWide;
  w.name = "Wide";
  w.flags = tfColumnTitles | tfRowSelect;
  s.source = {m, t, w};
}

class Paint : public SheetTest {
 protected:
  void SetUp() override {
    Describe(sheet);
    vgr::SetDisplayColors(0);
  }
  void TearDown() override {
    if (win_ != nullptr) {
      win_->Done();
      delete win_;
    }
    sheet.Done();
    vgr::SetDisplayColors(0);
  }
  // The sheet alone, painted into an image of its size.
  void Init(DWORD options, vcore::TRect rect = {0, 0, 300, 150}) {
    sheet.Init(rect, options, 5, "Sheet");
    sheet.SetData();
    sheet.gc->InkColor = kLineColour;
  }
  QImage Picture(const vcore::TRect* clip = nullptr) {
    QImage img(sheet.Rect.w, sheet.Rect.h, QImage::Format_RGB32);
    img.fill(kUnpainted);
    if (clip != nullptr) vgr::InitDeviceGCRect(&img, 0, 0, clip->x, clip->y, clip->w, clip->h);
    else vgr::InitDeviceGC(&img);
    sheet.PaintView();
    vgr::ReleaseResources();
    vgr::DoneDeviceGC();
    return img;
  }
  CPaintSheet sheet;
  view::CBackground bg_;
  vwin::CWindow* win_ = nullptr;
};

// The sheet in a data window with its tree pane (title and icon), title
// view, header (a selected column, a drop mark), row numbers (the append
// symbol, the selected row), corners and status bar.
TEST_F(Paint, TheSheetInItsWindow) {
  auto* s = new CPaintSheet;  // the window owns it
  Describe(*s);
  s->Init({0, 0, 400, 260}, soTableTree | soTreeTitle | soColumnHeader | soRowNumbers | soTitleView, 5, "Sheet");
  s->titleLines = {"Machines of the plant", "a second line"};
  s->SetTreeTitle(6, "Tables", dv_leaf_::InfoIcon());
  s->gc->InkColor = kLineColour;
  win_ = vdata::GetDataWindow(s, {10, 10, 520, 320});
  bg_.RegisterFirst(win_);
  win_->Show();
  s->SetData();
  ASSERT_TRUE(s->ShowTable(kMachines));
  ASSERT_TRUE(s->SelColumnNumber(2));
  ASSERT_TRUE(s->SelRowNumber(3));
  s->ColumnAt(3)->stateFlags |= csDropMark;
  std::strcpy(s->FileName, "/data/plant.sht");
  s->SetSaved(false);
  ASSERT_NE(s->statusBar, nullptr);
  ASSERT_NE(s->cornerView, nullptr);
  ExpectGolden("sheet_window", vtest::WindowImage(win_), kTolerance, kShare);
}

// Three rows in a view of ten: the flat grid, its dotted continuation (none
// with option 9), the raised and the sunken effect.
TEST_F(Paint, EffectsAndTheGridBelowTheRows) {
  struct TCase {
    const char* golden;
    DWORD options;
    DWORD effect;
  };
  const TCase cases[] = {{"flat_grid", 0, ceFlat},
                         {"flat_no_dotted_grid", soNoGrid, ceFlat},
                         {"raised", 0, ceRaised},
                         {"sunken", 0, ceSunken}};
  sheet.source[0].rows = 3;
  sheet.source[0].flags &= ~tfAppendRow;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.golden);
    Init(c.options);
    ASSERT_TRUE(sheet.ShowTable(kMachines));
    sheet.cellEffect = c.effect;
    sheet.gc->InkColor = kLineColour;
    const QImage img = Picture();
    ExpectGolden(std::string("sheet_") + c.golden, img, kTolerance, kShare);
    // Below the rows: paper only without the dotted grid.
    bool plain = true;
    for (int y = 3 * sheet.rowHeight + 2; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) plain = plain && img.pixel(x, y) == img.pixel(0, img.height() - 1);
    EXPECT_EQ(plain, c.options == soNoGrid || c.effect != ceFlat);
    sheet.Done();
  }
}

// The dotted grid below the rows shows dots on every further row boundary
// and on every column's right edge, whether the line falls on an even or
// an odd pixel.
TEST_F(Paint, TheDottedGridShowsOnEveryBoundary) {
  sheet.source[0].rows = 3;
  sheet.source[0].flags &= ~tfAppendRow;
  const QRgb line = qRgb(0x80, 0x80, 0x80);
  for (const std::int32_t firstWidth : {91, 92}) {
    SCOPED_TRACE(firstWidth);
    sheet.source[0].columns[0].userWidth = firstWidth;
    Init(0);
    ASSERT_TRUE(sheet.ShowTable(kMachines));
    const QImage img = Picture();
    const std::int32_t h = sheet.rowHeight, bottom = 3 * h;
    ASSERT_GT(h, 2);
    const auto dotsInRow = [&](int y) {
      int n = 0;
      for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == line;
      return n;
    };
    const auto dotsInColumn = [&](int x) {
      int n = 0;
      for (int y = bottom; y < img.height(); ++y) n += img.pixel(x, y) == line;
      return n;
    };
    int bars = 0;
    for (int y = bottom + h - 1; y < img.height(); y += h, ++bars)
      EXPECT_GE(dotsInRow(y), img.width() / 4) << "row boundary at y " << y;
    EXPECT_GE(bars, 2);
    for (DWORD pos = 1; pos <= 3; ++pos) {
      const CColumnListElem* c = sheet.ColumnAt(pos);
      ASSERT_NE(c, nullptr);
      EXPECT_GE(dotsInColumn(c->x + c->width - 1), (img.height() - bottom) / 4) << "column edge " << pos << " at x " << c->x + c->width - 1;
    }
    sheet.Done();
  }
}

// A shortened text ("..." alone where no character fits), a wrapped text,
// title rows with and without a gradient (plain at 256 colours), and the
// inverted row, column and cell.
TEST_F(Paint, TextsTitleRowsAndTheInvertedSelection) {
  Init(0);
  ASSERT_TRUE(sheet.ShowTable(kMachines));
  sheet.ColumnAt(3)->width = 30;
  sheet.ColumnsChanged();
  ExpectGolden("sheet_shortened", Picture(), kTolerance, kShare);

  sheet.drawFlags |= dfWordWrap;
  ASSERT_TRUE(sheet.ShowTable(kTitled));
  sheet.SetRowMode(rmUser, 2 * vgr::GetTextD(sheet.SheetFont()) + 11);
  ExpectGolden("sheet_title_rows", Picture(), kTolerance, kShare);
  vgr::SetDisplayColors(256);
  const QImage plain = Picture();
  EXPECT_EQ(plain.pixel(2, 2), plain.pixel(plain.width() / 2, 2));  // one colour without the gradient
  vgr::SetDisplayColors(0);

  sheet.drawFlags &= ~dfWordWrap;
  ASSERT_TRUE(sheet.ShowTable(kMachines));
  ASSERT_TRUE(sheet.SelRowNumber(2));
  ExpectGolden("sheet_inverted_row", Picture(), kTolerance, kShare);
  ASSERT_TRUE(sheet.SelColumnNumber(2));
  ExpectGolden("sheet_inverted_column", Picture(), kTolerance, kShare);
  ASSERT_TRUE(sheet.ShowTable(kTitled));
  ASSERT_TRUE(sheet.SelCellNumber(2, 2));
  ExpectGolden("sheet_inverted_cell", Picture(), kTolerance, kShare);
}

// The row is not inverted while the cell editor is open; the cell is.
TEST_F(Paint, TheEditorStopsTheRowsInversionNotTheCells) {
  Init(0);
  ASSERT_TRUE(sheet.ShowTable(kTitled));
  ASSERT_TRUE(sheet.SelCellNumber(2, 1));
  sheet.HideCellEditor(true);
  view::CView editor;
  editor.Init({0, 0, 1, 1});
  sheet.cellEditor = &editor;
  const QImage before = Picture();
  const auto invert = [&](auto paint) {
    QImage img = before;
    vgr::InitDeviceGC(&img);
    paint();
    vgr::DoneDeviceGC();
    return img;
  };
  EXPECT_EQ(invert([&] { sheet.PaintSelRow(2, true); }), before);
  const QImage cell = invert([&] { sheet.PaintSelCell(2, 1, true); });
  EXPECT_NE(cell, before);
  const std::int32_t x = sheet.ColumnAt(1)->x + 2, y = sheet.rowHeight + 2;
  EXPECT_EQ(cell.pixel(x, y), before.pixel(x, y) ^ 0x00FFFFFF);
  sheet.cellEditor = nullptr;
}

// Only the rows the clip crosses are read, in one batch; a data source that
// refuses the read gets no row painted.
TEST_F(Paint, RowsAreReadWhereTheClipNeedsThem) {
  sheet.source[0].rows = 40;
  Init(0, {0, 0, 300, 400});
  ASSERT_TRUE(sheet.ShowTable(kMachines));
  const std::int32_t rh = sheet.rowHeight;
  const vcore::TRect clip{0, 5 * rh + 2, 300, 2 * rh};
  sheet.Take();
  Picture(&clip);
  std::vector<std::string> rows;
  int prepares = 0, finishes = 0;
  for (const std::string& c : sheet.Take()) {
    if (c.rfind("RowData", 0) == 0) rows.push_back(c);
    prepares += c.rfind("Prepare", 0) == 0;
    finishes += c.rfind("Finish", 0) == 0;
  }
  EXPECT_EQ(prepares, 1);
  EXPECT_EQ(finishes, 1);
  ASSERT_FALSE(rows.empty());
  // Row 5 ends above the clip's top less a row; row 8 starts inside it.
  EXPECT_EQ(rows.front(), "RowData 1 6");
  EXPECT_EQ(rows.back(), "RowData 1 8");
  sheet.prepareAnswer = false;
  Picture();
  for (const std::string& c : sheet.Take()) EXPECT_NE(c.rfind("RowData", 0), 0u) << c;
}

// A table three pages wide and two high prints six pages across, then
// down, each page starting with the titles of its columns; going back from
// the first page of the second page row gives the last of the first.
TEST_F(Paint, PrintingPagesAcrossThenDown) {
  const std::filesystem::path pdf =
      std::filesystem::path(::testing::TempDir()) / ("qk_dv_leaf_print_" + std::to_string(::getpid()) + ".pdf");
  Init(0);
  vgr::TPrintParam* param = sheet.InitDefaultPrintPageParam();
  ASSERT_NE(param, nullptr);
  param->FileName = pdf.string();
  // The page's printable area, from a job that prints nothing.
  std::int32_t pageW = 0, pageH = 0;
  ASSERT_TRUE(vgr::BeginPrintJob(*param));
  vgr::PrintPageArea(pageW, pageH);
  vgr::EndPrintJob();
  // Two columns fill a page's width exactly; the rows fill two pages.
  const std::int32_t columnW = (pageW / kLogUnit) * kLogUnit / 2;
  TTestTable& w = sheet.source[2];
  for (int i = 1; i <= 6; ++i) w.columns.push_back(Sized(("Col" + std::to_string(i)).c_str(), wmUser, columnW));
  sheet.SetData();
  ASSERT_TRUE(sheet.ShowTable(kWide));
  sheet.State |= view::sfPrinting;
  vdata::TLogCoord size;
  sheet.CalcLogSize(pageW, pageH, size);
  const int pw = size.x, ph = size.y;
  w.rows = DWORD(2 * ph - 1);
  for (DWORD r = 1; r <= w.rows; ++r)
    for (DWORD c = 1; c <= 6; ++c) w.cells[{r, c}] = "r" + std::to_string(r) + "c" + std::to_string(c);
  sheet.UpdateTable(kWide);

  // Stepping the pages.
  sheet.NewRect({0, 0, pageW, pageH});
  ASSERT_TRUE(sheet.FirstPrintPage());
  std::vector<std::pair<int, int>> pages{{sheet.LogPos.x, sheet.LogPos.y}};
  while (sheet.NextPrintPage()) pages.push_back({sheet.LogPos.x, sheet.LogPos.y});
  const std::vector<std::pair<int, int>> want = {{0, 0}, {pw, 0}, {2 * pw, 0}, {0, ph}, {pw, ph}, {2 * pw, ph}};
  EXPECT_EQ(pages, want);
  ASSERT_TRUE(sheet.FirstPrintPage());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(sheet.NextPrintPage());
  ASSERT_EQ(sheet.LogPos.x, 0);
  ASSERT_EQ(sheet.LogPos.y, ph);
  ASSERT_TRUE(sheet.PrevPrintPage());
  EXPECT_EQ(sheet.LogPos.x, 2 * pw);
  EXPECT_EQ(sheet.LogPos.y, 0);
  sheet.PrintPage = 0;
  sheet.State &= ~view::sfPrinting;
  sheet.NewRect({0, 0, 300, 150});
  sheet.NewLogPos({0, 0});

  // The PDF: six pages, the titles of each page's columns at its top, the
  // first cell of each page in the pages' order.
  ASSERT_TRUE(sheet.Print(param));
  const std::string text = PdfText(pdf.string());
  std::vector<std::string> pageTexts;
  for (std::size_t at = 0, ff; (ff = text.find('\f', at)) != std::string::npos; at = ff + 1)
    pageTexts.push_back(text.substr(at, ff - at));
  ASSERT_EQ(pageTexts.size(), 6u) << text;
  for (std::size_t p = 0; p < pageTexts.size(); ++p) {
    SCOPED_TRACE(p);
    const std::string& t = pageTexts[p];
    const int column = int(p % 3) * 2 + 1;
    const int row = p < 3 ? 1 : ph + 1;
    for (int c : {column, column + 1}) EXPECT_NE(t.find("Col" + std::to_string(c)), std::string::npos) << t;
    const std::size_t title = t.find("Col" + std::to_string(column));
    const std::size_t cell = t.find("r" + std::to_string(row) + "c" + std::to_string(column));
    ASSERT_NE(cell, std::string::npos) << t;
    EXPECT_LT(title, cell);
  }
  std::filesystem::remove(pdf);
}

}  // namespace

}  // namespace dv_leaf::test::paint
