// Printing of the table view: the page sequence on fixtures (a user break
// with room for ten columns, a column wider than the page, a print area,
// two layers, titles that fill the page), the automatic breaks, and whole
// jobs to a PDF read back with pdftotext (pages across then down, the
// footer's page numbers, the header's document name, nothing of them for
// an embedded view without a container) and rasterised with pdftoppm
// against a golden.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tableview_window.h"

namespace dv_grid_picture {

namespace {

struct TPage {
  std::int32_t layer, firstCol, firstRow, lastCol, lastRow;
  bool operator==(const TPage&) const = default;
};

std::ostream& operator<<(std::ostream& o, const TPage& p) {
  return o << "{layer " << p.layer << " cols " << p.firstCol << ".." << p.lastCol << " rows " << p.firstRow << ".."
           << p.lastRow << "}";
}

// A page of 561 x 341 points holds ten columns of 56 and twenty rows of 17
// with the grid line before them.
constexpr std::int32_t kPageW = 10 * 56 + 1, kPageH = 20 * 17 + 1;

class TablePrint : public TableWindow {
 protected:
  void SetUp() override {
    TableWindow::SetUp();
    v_->PrintPage.headerShown = v_->PrintPage.footerShown = 0;
  }
  // The pages the view steps through, as the framework's printing asks
  // for them, on a page of the given size.
  std::vector<TPage> Pages(std::int32_t w = kPageW, std::int32_t h = kPageH) {
    std::vector<TPage> pages;
    v_->SetDocumentPrinting(true);
    v_->SetPrinting(true);
    v_->NewRect({0, 0, w, h});
    vdata::TLogCoord pos;
    for (bool more = v_->FirstPrintLogPos(pos); more && pages.size() < 50; more = v_->NextPrintLogPos(pos))
      pages.push_back({v_->ActualLayer, v_->LogPos.x, v_->LogPos.y, v_->LogPos.x + v_->LogSize.x,
                       v_->LogPos.y + v_->LogSize.y});
    v_->SetPrinting(false);
    v_->SetDocumentPrinting(false);
    return pages;
  }
  void Row(std::int32_t row, std::int32_t lastCol) {
    for (std::int32_t c = 0; c <= lastCol; ++c) Number(row, c, c);
  }
};

TEST_F(TablePrint, AUserBreakAfterColumn4EndsThePageThereAndNoAutomaticBreakIsSet) {
  Row(0, 12);
  Number(30, 0, 1);
  v_->ColSize.SetBit(4, sw_dlg::ebUserBreak);
  EXPECT_EQ((std::vector<TPage>{{1, 0, 0, 4, 19}, {1, 5, 0, 12, 19}, {1, 0, 20, 0, 30}}), Pages());
  // The automatic breaks of a page without margins (595 points: ten
  // columns): none on the user break, the next ten columns on.
  v_->InitDefaultPrintPageParam();
  for (std::int32_t& m : v_->PrintParam->Margin) m = 0;
  v_->PageBreaks = 1;
  v_->CalcPageBreaks(0);
  EXPECT_FALSE(v_->ColSize.InBS(4, sw_dlg::ebAutoBreak));
  EXPECT_FALSE(v_->ColSize.InBS(9, sw_dlg::ebAutoBreak));
  EXPECT_TRUE(v_->ColSize.InBS(14, sw_dlg::ebAutoBreak));
  EXPECT_TRUE(v_->ColSize.InBS(24, sw_dlg::ebAutoBreak));
  EXPECT_TRUE(v_->RowSize.InBS(std::uint32_t(v_->RowSize.ElemsInDist(0, 842 - 0) - 1), sw_dlg::ebAutoBreak));
  // Switching them off and on again by the command.
  v_->SetPageBreaks();
  EXPECT_EQ(0u, v_->PageBreaks & 1);
  v_->SetPageBreaks();
  EXPECT_TRUE(v_->ColSize.InBS(14, sw_dlg::ebAutoBreak));
  // The user break commands act on the element before the cursor.
  v_->SetUserPageBreak(0, 4, false);
  EXPECT_TRUE(v_->ColSize.InBS(4, sw_dlg::ebUserBreak));  // column 4 is not before the cursor at 4
  v_->SetUserPageBreak(0, 5, false);
  EXPECT_FALSE(v_->ColSize.InBS(4, sw_dlg::ebUserBreak));
  EXPECT_TRUE(v_->ColSize.InBS(9, sw_dlg::ebAutoBreak));
  v_->SetUserPageBreak(7, 0, true);
  EXPECT_TRUE(v_->RowSize.InBS(6, sw_dlg::ebUserBreak));
}

TEST_F(TablePrint, AColumnWiderThanThePagePrintsCutOnAPageOfItsOwn) {
  Row(0, 5);
  v_->ColSize.SetSize(2, 700);
  EXPECT_EQ((std::vector<TPage>{{1, 0, 0, 1, 0}, {1, 2, 0, 2, 0}, {1, 3, 0, 5, 0}}), Pages());
  v_->InitDefaultPrintPageParam();
  for (std::int32_t& m : v_->PrintParam->Margin) m = 0;
  v_->PageBreaks = 1;
  v_->CalcPageBreaks(0);
  EXPECT_TRUE(v_->ColSize.InBS(1, sw_dlg::ebAutoBreak));
  EXPECT_TRUE(v_->ColSize.InBS(2, sw_dlg::ebAutoBreak));
}

// A cell far below whose format paints nothing (a font, a text colour)
// adds no pages of empty rows.
TEST_F(TablePrint, CellsThatPaintNothingAddNoPages) {
  Row(0, 3);
  Row(4, 3);
  Start(60, 1, gr_dta::ctFormat, 0).privateParts |= gr_dta::ppTextColor;
  Put();
  ASSERT_EQ(60, v_->PDTA->GetLastRow());
  EXPECT_EQ((std::vector<TPage>{{1, 0, 0, 3, 4}}), Pages());
}

TEST_F(TablePrint, APrintAreaPrintsAloneWithoutRepeatedTitles) {
  Row(0, 8);
  Row(5, 8);
  Titles(1, 1);
  v_->PrintAreaSet = 1;
  sw_dlg::MakeTArea(v_->PrintArea, 1, 1, 3, 3);
  EXPECT_EQ((std::vector<TPage>{{1, 1, 1, 3, 3}}), Pages());
  // Without the area the first column and row repeat on every page.
  v_->PrintAreaSet = 0;
  Row(0, 14);
  const std::vector<TPage> pages = Pages();
  ASSERT_EQ(2u, pages.size());
  EXPECT_EQ((TPage{1, 1, 1, 9, 5}), pages[0]);  // ten columns less the title's
  EXPECT_EQ((TPage{1, 10, 1, 14, 5}), pages[1]);
  EXPECT_EQ(1, v_->TitleCols);  // the titles are the view's again
}

TEST_F(TablePrint, TwoLayersPrintOneAfterTheOtherAndEmptyOnesAreSkipped) {
  Row(0, 2);
  v_->SaveLayerParams(v_->ActualLayer);
  v_->LayerList.SetLastIndex(3);
  for (std::int32_t l : {2, 3}) {
    v_->ActualLayer = l;
    v_->SaveLayerParams(v_->ActualLayer);
  }
  v_->ActualLayer = 3;
  Row(2, 11);
  v_->ActualLayer = 1;
  v_->PDTA->SeekLayer(1);
  v_->PrintLayerFrom = 1;
  v_->PrintLayerTo = 3;
  // Layer 2 holds nothing.
  EXPECT_EQ((std::vector<TPage>{{1, 0, 0, 2, 0}, {3, 0, 0, 9, 2}, {3, 10, 0, 11, 2}}), Pages());
  EXPECT_EQ(1, v_->ActualLayer);
}

TEST_F(TablePrint, TitlesThatFillThePageEndTheLayer) {
  Row(0, 20);
  Row(40, 3);
  Titles(11, 0);
  EXPECT_EQ(1u, Pages().size());
}

// --- Whole jobs -----------------------------------------------------------------------------------

class TablePrintJob : public TableWindow {
 protected:
  void SetUp() override {
    TableWindow::SetUp();
    dir_ = std::filesystem::temp_directory_path() / ("qk_dv_grid_print_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::snprintf(v_->FileName, sizeof v_->FileName, "%s", (dir_ / "Quarterly.TBW").c_str());
    // Header and footer in the test font; the footer numbers the pages.
    v_->PrintPage.headerFont = v_->PrintPage.footerFont = font_;
    std::snprintf(v_->PrintPage.header, sizeof v_->PrintPage.header, "Doc @N");
    std::snprintf(v_->PrintPage.footer, sizeof v_->PrintPage.footer, "Page # of #");
    // Four pages: two bands of rows, two pages across each.
    for (std::int32_t c = 0; c < 16; ++c) Number(0, c, c);
    Text(0, 0, "TopLeft");
    Text(0, 10, "TopRight");
    Text(60, 0, "BottomLeft");
    Text(60, 10, "BottomRight");
    Number(60, 15, 1);
  }
  void TearDown() override {
    TableWindow::TearDown();
    std::filesystem::remove_all(dir_);
  }
  std::string PrintToPdf(const std::string& name) {
    vgr::TPrintParam p;
    v_->InitDefaultPrintParam(&p);
    p.FileName = (dir_ / name).string();
    EXPECT_TRUE(v_->Print(&p));
    return p.FileName;
  }
  static std::vector<std::string> PdfPages(const std::string& pdf) {
    const std::string txt = pdf + ".txt";
    const std::string cmd = "pdftotext -layout '" + pdf + "' '" + txt + "' 2>/dev/null";
    std::vector<std::string> pages;
    if (std::system(cmd.c_str()) != 0) return pages;
    std::ifstream f(txt);
    std::stringstream all;
    all << f.rdbuf();
    std::string s = all.str(), page;
    for (char ch : s) {
      if (ch == '\f') {
        pages.push_back(page);
        page.clear();
      } else {
        page += ch;
      }
    }
    if (page.find_first_not_of(" \n") != std::string::npos) pages.push_back(page);
    return pages;
  }
  std::filesystem::path dir_;
};

TEST_F(TablePrintJob, PagesGoAcrossThenDownWithTheirNumbersAndTheDocumentName) {
  const std::vector<std::string> pages = PdfPages(PrintToPdf("pages.pdf"));
  ASSERT_EQ(4u, pages.size());
  const char* first[4] = {"TopLeft", "TopRight", "BottomLeft", "BottomRight"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NE(std::string::npos, pages[i].find(first[i])) << i << ":\n" << pages[i];
    for (std::size_t j = 0; j < 4; ++j)
      if (j != i) {
        EXPECT_EQ(std::string::npos, pages[i].find(std::string(first[j]) + " ")) << i << " " << j;
      }
    // "#" is replaced once: the second stays as typed.
    EXPECT_NE(std::string::npos, pages[i].find("Page " + std::to_string(i + 1) + " of #")) << pages[i];
    EXPECT_NE(std::string::npos, pages[i].find("Doc Quarterly.TB")) << pages[i];
  }
}

TEST_F(TablePrintJob, AnEmbeddedViewWithoutAContainerPrintsNoHeaderOrFooter) {
  v_->SetEmbedded(true);
  const std::vector<std::string> pages = PdfPages(PrintToPdf("embedded.pdf"));
  ASSERT_FALSE(pages.empty());
  EXPECT_NE(std::string::npos, pages[0].find("TopLeft"));
  EXPECT_EQ(std::string::npos, pages[0].find("Page"));
  EXPECT_EQ(std::string::npos, pages[0].find("Quarterly"));
}

TEST_F(TablePrintJob, TheFirstPageRasterisedEqualsItsGolden) {
  v_->PrintPage.frame = 1;
  Border(2, 1, dv_grid::bsBottom, 1, true);
  Border(2, 2, dv_grid::bsRight, 2);
  const std::string pdf = PrintToPdf("golden.pdf");
  const std::string base = pdf + ".page";
  const std::string cmd = "pdftoppm -r 75 -gray -f 1 -l 1 -singlefile -png '" + pdf + "' '" + base + "' 2>/dev/null";
  ASSERT_EQ(0, std::system(cmd.c_str()));
  QImage page(QString::fromStdString(base + ".png"));
  ASSERT_FALSE(page.isNull());
  // Grey levels within 64 where text is drawn, on at most 1% of the page.
  ExpectGolden("dv_grid_printed_page", page.convertToFormat(QImage::Format_RGB32), 64, 0.01);
}

}  // namespace

}  // namespace dv_grid_picture
