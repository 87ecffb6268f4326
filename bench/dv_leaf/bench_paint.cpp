// Painting a page of the sheet DataView: PaintView of 30 rows by 8 text
// columns with grid lines, against QPainter drawing the same cell
// rectangles, lines and texts (same face and size) into the same image;
// and scrolling the page by one row (ShiftView moves the pixels, one row
// is painted) against painting the whole page again, both in a shown
// window and both ending with the window's picture.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstring>
#include <string>
#include <vector>

#include "dv_leaf/sheet.h"
#include "ratio.h"
#include "views/vdata.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace dv_leaf_bench {

using qk::DWORD;

// Two pairs of functions are timed against each other, each working from data built on first use.
// P() holds a sheet outside any window, with an image and a font made to fit it; Ours has the
// sheet paint into that image, and Theirs draws the grid and texts there with QPainter. W() holds
// a second sheet in a shown window and takes its row height from P(). ShiftOne and RepaintPage
// both work on that window and end by taking its picture, so that cost counts on either side.
constexpr DWORD kRows = 30;
constexpr DWORD kColumns = 8;
constexpr DWORD kTable = 1;
constexpr std::int32_t kColumnWidth = 90;
constexpr DWORD kScrollRows = 1000;

// A sheet of one table of texts.
class CTextSheet : public dv_leaf::CSheetDataView {
 public:
  // Holds 30 * 8 = 240 texts once filled; DS_ReadDataString indexes it unchecked, so Fill has to
  // run before a cell is read.
  std::vector<std::string> texts;  // row by row
  // May exceed kRows, since the texts then repeat.
  DWORD rows = kRows;
  bool DS_GetTableInfo(DWORD index, DWORD, const char*, DWORD& handle, DWORD& parentId, char* name, vgr::TIcon& icon,
                       vgr::TIcon& secondIcon, vgr::HFONT& font, DWORD& textColour, DWORD& reserved,
                       DWORD& tableFlags, DWORD& rowMode, std::int32_t& rowDepth) override {
    if (index != 1) return false;
    handle = kTable;
    parentId = dv_leaf::kNoHandle;
    std::strcpy(name, "Page");
    icon = secondIcon = nullptr;
    font = nullptr;
    textColour = dv_leaf::kDefaultColour;
    reserved = 0;
    tableFlags = dv_leaf::tfColumnTitles | dv_leaf::tfRowSelect;
    rowMode = dv_leaf::rmStandard;
    rowDepth = 0;
    return true;
  }
  bool DS_GetColumnInfo(DWORD index, DWORD, DWORD high, char* title, DWORD& widthMode, DWORD& contentFlags,
                        std::int32_t& width, std::int32_t& userWidth, DWORD& textJustify, DWORD& iconJustify,
                        DWORD& maxChars, vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) override {
    if (index == 0 || index > kColumns) return false;
    std::strncpy(title, ("Column " + std::to_string(index)).c_str(), high);
    widthMode = dv_leaf::wmUser;
    contentFlags = 0;
    width = 20;
    userWidth = kColumnWidth;
    textJustify = dv_leaf::kTextJustifyDefault;
    iconJustify = dv_leaf::kIconJustifyDefault;
    maxChars = 0;
    iconSize = {};
    font = nullptr;
    colour = dv_leaf::kDefaultColour;
    return true;
  }
  DWORD DS_ReadRowsCount(DWORD) override { return rows; }
  bool DS_PrepareForRead(DWORD) override { return true; }
  bool DS_ReadRowData(DWORD, DWORD) override { return true; }
  bool DS_ReadDataString(DWORD, DWORD row, DWORD column, DWORD high, char* text, DWORD& textColour) override {
    // Rows and columns count from 1. Rows wrap after kRows, so 1000 rows need no more texts: row
    // 32, column 3 gives (31 % 30) * 8 + 2 = 10, the text of row 2.
    const std::string& s = texts[((row - 1) % kRows) * kColumns + (column - 1) % kColumns];
    std::strncpy(text, s.c_str(), high);
    // strncpy leaves out the terminator when the text has high characters or more, so the buffer
    // must hold high + 1 bytes.
    text[high] = '\0';
    textColour = dv_leaf::kDefaultColour;
    return true;
  }
};

void Fill(CTextSheet& s) {
  static const char* words[] = {"Tank", "Pump 12", "Open", "21.5", "Alarm", "Flow", "High", "Motor"};
  for (DWORD r = 0; r < kRows; ++r)
    for (DWORD c = 0; c < kColumns; ++c) s.texts.push_back(std::string(words[(r + c) % 8]) + " " + std::to_string(r));
}

struct Page {
  CTextSheet* sheet = nullptr;
  QImage image;
  QFont font;
  Page() {
    view::Init_();
    dv_leaf::Init_();
    sheet = new CTextSheet;
    Fill(*sheet);
    sheet->Init({0, 0, 800, 800}, 0, 4, "Page");
    sheet->SetData();
    sheet->ShowTable(kTable);
    sheet->gc->InkColor = 0;  // grid lines that show
    // Cuts the view to exactly one page, 8 * 90 = 720 pixels wide and 30 row heights high; the
    // image then takes its size from the view.
    sheet->NewRect({0, 0, std::int32_t(kColumns) * kColumnWidth, std::int32_t(kRows) * sheet->rowHeight});
    image = QImage(sheet->Rect.w, sheet->Rect.h, QImage::Format_RGB32);
    vgr::TFontInfoEx info;
    vgr::GetFontInfoEx(sheet->SheetFont() ? sheet->SheetFont() : vgr::DefaultFont(), info);
    font = QFont(QString::fromLatin1(info.FaceName));
    // A negative height counts by its absolute value, so -13 gives 13 pixels; zero is raised to 1
    // because setPixelSize needs a size above zero.
    font.setPixelSize(info.Height < 0 ? -info.Height : std::max(1, info.Height));
    font.setStyleStrategy(QFont::NoAntialias);
  }
};

Page& P() {
  static Page p;
  return p;
}

void Ours() {
  Page& p = P();
  vgr::InitDeviceGC(&p.image);
  p.sheet->PaintView();
  vgr::ReleaseResources();
  vgr::DoneDeviceGC();
  // constBits never detaches the image, where bits could copy the pixels.
  qkbench::Keep(p.image.constBits());
}

void Theirs() {
  Page& p = P();
  QPainter painter(&p.image);
  painter.setFont(p.font);
  const std::int32_t rh = p.sheet->rowHeight;
  const std::int32_t right = std::int32_t(kColumns) * kColumnWidth - 1;
  painter.fillRect(0, 0, p.image.width(), p.image.height(), Qt::white);
  painter.setPen(Qt::black);
  std::int32_t y = 0;
  for (DWORD r = 1; r <= kRows; ++r, y += rh) {
    for (DWORD c = 0; c < kColumns; ++c) {
      const std::int32_t x = std::int32_t(c) * kColumnWidth;
      const std::string& s = p.sheet->texts[(r - 1) * kColumns + c];
      // The text keeps 4 pixels from either side of its cell and 1 from top and bottom, clear of
      // the lines.
      painter.drawText(QRect(x + 4, y + 1, kColumnWidth - 8, rh - 2), Qt::AlignLeft | Qt::AlignTop,
                       QString::fromLatin1(s.data(), int(s.size())));
      // The column line takes the last pixel column of the cell and stops one pixel above the row
      // line, which is drawn once across the page.
      painter.drawLine(x + kColumnWidth - 1, y, x + kColumnWidth - 1, y + rh - 2);
    }
    painter.drawLine(0, y + rh - 1, right, y + rh - 1);
  }
  // Ends painting on the image before its pixels are read.
  painter.end();
  qkbench::Keep(p.image.constBits());
}

QK_RATIO("sheet_dv_paint_vs_qpainter", Ours, Theirs);

// The same page in a shown window of a long table.
struct Window {
  view::CBackground background;
  CTextSheet* sheet = nullptr;
  vwin::CWindow* window = nullptr;
  std::int32_t y = 0;
  Window() {
    // Runs the Init_ calls before a sheet is made here; without it they would depend on which
    // benchmark runs first.
    P();
    sheet = new CTextSheet;
    Fill(*sheet);
    sheet->rows = kScrollRows;
    sheet->Init({0, 0, 800, 800}, 0, 4, "Page");
    window = vdata::GetDataWindow(sheet, {0, 0, std::int32_t(kColumns) * kColumnWidth + 40,
                                          std::int32_t(kRows) * P().sheet->rowHeight + 80});
    background.RegisterFirst(window);
    window->Show();
    sheet->SetData();
    sheet->ShowTable(kTable);
    sheet->gc->InkColor = 0;
    qkbench::Keep(vtest::WindowImage(window).constBits());
  }
};

Window& W() {
  static Window w;
  return w;
}

void ShiftOne() {
  Window& w = W();
  // The top row runs from 0 to 969 and then returns to 0, so the page stays within the 1000 rows.
  // That one step in 970 is a long jump, not a shift by one row.
  w.y = w.y + 1 < std::int32_t(kScrollRows) - std::int32_t(kRows) ? w.y + 1 : 0;
  w.sheet->Scroll(0, w.y);
  qkbench::Keep(vtest::WindowImage(w.window).constBits());
}

// Leaves the scroll position where ShiftOne put it and marks the whole view for painting.
void RepaintPage() {
  Window& w = W();
  w.sheet->InvalidateView();
  qkbench::Keep(vtest::WindowImage(w.window).constBits());
}

QK_RATIO("scroll_row_shift_vs_repaint", ShiftOne, RepaintPage);

// Gives the time of our painting on its own, next to the ratio.
void BM_PaintView(benchmark::State& state) {
  for (auto _ : state) Ours();
}
BENCHMARK(BM_PaintView)->Unit(benchmark::kMicrosecond);

}  // namespace dv_leaf_bench
