// The viewer's printing through its hidden copy, over scripted archives
// into a PDF file: the copy made over a locked copy of the merger while
// the viewer on the screen goes on reading, its header and footer with
// their placeholders, a chart page of each zooming compared with its
// golden (the PDF's first page rendered), a table of a fixed interval on
// its pages and a default table on one, and the copy gone after its
// print with print enabled again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "golden_files.h"
#include "pdf_text.h"
#include "reading_fixture.h"
#include "vi_deview/table.h"
#include "viewer_host.h"
#include "vi_dlg/datetime.h"
#include "views/vtest.h"

namespace vi_deview_test {
namespace {

namespace fs = std::filesystem;
using namespace vi_deview;

// 2024-01-01 00:00 UTC, the window's fixed start.
constexpr double kPrintDay = 2460310.5;
constexpr INT kPrintWidth = 400;
constexpr INT kPrintHeight = 240;
constexpr int kPrintWaitMs = 30000;

void SetLine(vi_dlg::CPrintLine& line, const char* text) {
  std::strncpy(line.Text, text, sizeof line.Text - 1);
}

// The pages pdftotext finds, each without its form feed.
std::vector<std::string> PdfPages(const std::string& pdf) {
  std::vector<std::string> pages;
  const std::string text = PdfText(pdf);
  std::size_t from = 0;
  for (std::size_t at = text.find('\f'); at != std::string::npos; at = text.find('\f', from)) {
    pages.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  return pages;
}

// The rows of a printed table page: its lines that are a time of day.
int TimeRows(const std::string& page) {
  int rows = 0;
  std::size_t from = 0;
  for (std::size_t at = page.find('\n'); at != std::string::npos; from = at + 1, at = page.find('\n', from)) {
    const std::string line = page.substr(from, at - from);
    if (line.size() == 12 && line[2] == ':' && line[5] == ':' && line[8] == ',') ++rows;
  }
  return rows;
}

// The first page of a PDF as a picture at 40 dots per inch.
QImage FirstPage(const std::string& pdf, const fs::path& folder) {
  const fs::path stem = folder / "page";
  const std::string cmd = "pdftoppm -r 40 -png -f 1 -l 1 -singlefile '" + pdf + "' '" + stem.string() + "'";
  if (std::system(cmd.c_str()) != 0) return {};
  return QImage(QString::fromStdString(stem.string() + ".png"));
}

class ViewerPrinting : public CPluginSuite {
 protected:
  void SetUp() override {
    folder = vi_basic_test::NewTempFolder("viewer_print");
    pdf = (folder / "print.pdf").string();
    ::setenv("QK_PRINT_FILE", pdf.c_str(), 1);
  }
  void TearDown() override {
    delete shown;
    ::unsetenv("QK_PRINT_FILE");
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  // The viewer over two archives of a sample every 100 ms through the
  // window's minute, in chart or table mode.
  CCountingViewer& Show(bool table) {
    shown = new CShownViewer(2, kPrintDay, kPrintWidth, kPrintHeight, [table](CCountingViewer& v) {
      v.chart.ViewMode = table ? 1 : 0;
      v.chart.MainAxis->RangeFrom = -10;
      v.chart.MainAxis->RangeTo = 110;
      v.chart.TimeAxis.GridCount = 6;
      const std::int32_t colours[] = {0x0000FF, 0x00A000};
      DWORD i = 0;
      for (vlist::CListElem* e = v.chart.Series->first; e != nullptr; e = e->next) vchart::SeriesOf(e)->Color = colours[i++];
    });
    for (int i = 0; i < 600; ++i) {
      shown->f->elements[0]->Samples.emplace_back(kPrintDay + (50 + 100 * i) * kMs, 50 + 40 * std::sin(0.02 * i));
      shown->f->elements[1]->Samples.emplace_back(kPrintDay + (50 + 100 * i) * kMs, i / 6.0);
    }
    CCountingViewer& v = *shown->f->viewer;
    vi_dlg::CPrintSetup& ps = v.chart.PrintSetup;
    ps.FirstPageNumber = 1;
    ps.Header.Visible = 1;
    SetLine(ps.Header.Parts[0].Lines[0], "Strana #");
    SetLine(ps.Header.Parts[2].Lines[0], "x#y#");
    ps.Footer.Visible = 1;
    SetLine(ps.Footer.Parts[0].Lines[0], "Vlevo");
    SetLine(ps.Footer.Parts[2].Lines[0], "Vpravo");
    return v;
  }
  // Prints through the copy and waits until its master has destroyed it.
  void PrintAndWait(CCountingViewer& v) {
    view::CEventHandler::Send(&v, vcore::evCommand, cmPrint);
    ASSERT_NE(v.printCopy, nullptr);
    ASSERT_TRUE(shown->f->PumpUntil([&] { return v.printCopy == nullptr; }, kPrintWaitMs));
  }

  fs::path folder;
  std::string pdf;
  CShownViewer* shown = nullptr;
};

TEST_F(ViewerPrinting, TheCopyPrintsTheChartWhileTheViewerGoesOnReading) {
  CCountingViewer& v = Show(false);
  CReadingFixture& f = *shown->f;
  // Half the minute archived and read live.
  std::vector<std::pair<double, double>> later[2];
  for (int e = 0; e < 2; ++e) {
    auto& samples = f.elements[e]->Samples;
    later[e].assign(samples.begin() + 300, samples.end());
    samples.resize(300);
  }
  v.SendCommand(cmPageRead);
  ASSERT_TRUE(f.PumpIdle());
  const double before = f.LastBuffered(1);

  v.StartPrint();
  CViewer* copy = v.printCopy;
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsPrintCopy());
  EXPECT_EQ(copy->printSource, &v);
  EXPECT_NE(copy->PrintLock, qk_data::kNoMergerHandle);
  EXPECT_EQ(copy->chartWindow->ToolBox, nullptr) << "no tool box in a printing copy";
  EXPECT_EQ(copy->chart.Content & vchart::kContentToolBar, 0u);
  // A second print while the copy exists is ignored.
  view::CEventHandler::Send(&v, vcore::evCommand, cmPrint);
  EXPECT_EQ(v.printCopy, copy);

  // The viewer takes the rest of the minute while its copy waits.
  for (int e = 0; e < 2; ++e) f.elements[e]->Samples.insert(f.elements[e]->Samples.end(), later[e].begin(), later[e].end());
  v.SendCommand(cmPageRead);
  ASSERT_TRUE(f.PumpIdle());
  EXPECT_GT(f.LastBuffered(1), before);
  EXPECT_EQ(v.printCopy, copy);

  view::CEventHandler::Send(copy, vcore::evCommand, cmPrintStart);
  ASSERT_TRUE(f.PumpUntil([&] { return v.printCopy == nullptr; }, kPrintWaitMs));
  EXPECT_EQ(v.chart.FlagWord & csPrintCopy, 0u);
  const std::vector<std::string> pages = PdfPages(pdf);
  ASSERT_EQ(pages.size(), 1u) << PdfText(pdf);
  // The first "#" of a line only, an empty middle part leaves the others.
  EXPECT_NE(pages[0].find("Strana 1"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("x1y#"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("Vlevo"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("Vpravo"), std::string::npos) << pages[0];
  // The viewer reads on after the print, and prints again.
  PrintAndWait(v);
  EXPECT_FALSE(PdfPages(pdf).empty());
}

// A lost database connection while the copy reads ends the print with
// what the copy had read; the copy shows neither the reading notice nor
// the connection notice.
TEST_F(ViewerPrinting, ALostConnectionEndsThePrintWithoutANotice) {
  CCountingViewer& v = Show(false);
  CReadingFixture& f = *shown->f;
  v.StartPrint();
  CViewer* copy = v.printCopy;
  ASSERT_NE(copy, nullptr);
  const int reads = f.elements[0]->Reads + f.elements[1]->Reads;
  for (int e = 0; e < 2; ++e) f.elements[e]->FailFrom = f.elements[e]->Reads + 1;
  view::CEventHandler::Send(copy, vcore::evCommand, cmPrintStart);
  bool noticed = false;
  ASSERT_TRUE(f.PumpUntil(
      [&] {
        if (v.printCopy == nullptr) return true;
        noticed = noticed || copy->lostMessage != nullptr || copy->readingMessage != nullptr;
        return false;
      },
      kPrintWaitMs));
  EXPECT_GT(f.elements[0]->Reads + f.elements[1]->Reads, reads) << "the copy asked the archives";
  EXPECT_FALSE(noticed);
  EXPECT_TRUE(fs::exists(pdf)) << "printed with what it had";
}

TEST_F(ViewerPrinting, AChartPageByEachZooming) {
  CCountingViewer& v = Show(false);
  CReadingFixture& f = *shown->f;
  v.SendCommand(cmPageRead);
  ASSERT_TRUE(f.PumpIdle());
  struct TCase {
    DWORD zooming;
    std::uint8_t option;
    const char* golden;
  };
  for (const TCase& c : {TCase{0, 0, "viewer_print_proportion"}, TCase{1, 1, "viewer_print_maximize"}}) {
    SCOPED_TRACE(c.golden);
    v.chart.PrintSetup.Zooming = c.zooming;
    v.chart.PrintSetup.PrintOption = c.option;
    fs::remove(pdf);
    PrintAndWait(v);
    const QImage page = FirstPage(pdf, folder);
    ASSERT_FALSE(page.isNull());
    // Maximize on a landscape page: the page is wider than high.
    EXPECT_EQ(page.width() > page.height(), c.option != 0);
    ExpectGolden(c.golden, page, 8, 0.03);
  }
}

// The pixels of a page near a colour (the curves of the two series).
int PixelsNear(const QImage& page, QRgb colour) {
  int n = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QRgb p = page.pixel(x, y);
      if (std::abs(qRed(p) - qRed(colour)) < 60 && std::abs(qGreen(p) - qGreen(colour)) < 60 &&
          std::abs(qBlue(p) - qBlue(colour)) < 60)
        ++n;
    }
  return n;
}

// The curves are on the page both when the copy prints and when the
// framework prints the viewer's own chart window: each sample's pixel
// lies within the window it was read for.
TEST_F(ViewerPrinting, ThePageShowsTheCurvesOfTheCopyAndOfTheWindowItself) {
  CCountingViewer& v = Show(false);
  CReadingFixture& f = *shown->f;
  v.SendCommand(cmPageRead);
  ASSERT_TRUE(f.PumpIdle());
  const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 160, 0);
  PrintAndWait(v);
  QImage page = FirstPage(pdf, folder);
  ASSERT_FALSE(page.isNull());
  EXPECT_GT(PixelsNear(page, red), 100) << "the first series' curve on the copy's page";
  EXPECT_GT(PixelsNear(page, green), 100) << "the second series' curve on the copy's page";
  // Every sample the copy read lay in its window; the viewer's own too.
  fs::remove(pdf);
  ASSERT_NE(v.chartWindow, nullptr);
  ASSERT_TRUE(v.chartWindow->DoPrint(nullptr));
  page = FirstPage(pdf, folder);
  ASSERT_FALSE(page.isNull());
  EXPECT_GT(PixelsNear(page, red), 100) << "the first series' curve on the window's page";
  EXPECT_GT(PixelsNear(page, green), 100) << "the second series' curve on the window's page";
}

TEST_F(ViewerPrinting, ATableOfAFixedIntervalOnItsPagesAndTheDefaultTableOnOne) {
  CCountingViewer& v = Show(true);
  ASSERT_NE(v.tablePane, nullptr);
  v.chart.PrintSetup.IntervalType = 1;
  v.chart.PrintSetup.TimeInterval = 60;
  PrintAndWait(v);
  const std::vector<std::string> pages = PdfPages(pdf);
  ASSERT_GE(pages.size(), 3u) << PdfText(pdf);
  EXPECT_NE(pages[2].find("Strana 3"), std::string::npos) << pages[2];
  EXPECT_EQ(pages[2].find("Strana 2"), std::string::npos) << pages[2];
  EXPECT_NE(pages[2].find("x3y#"), std::string::npos) << pages[2];
  EXPECT_NE(pages.back().find("Vpravo"), std::string::npos);
  // Every row of the minute on the pages, once, none lost at a page's
  // break: the last value (599 / 6) is on the last page, and every page
  // but the last is full.
  EXPECT_NE(pages.back().find("99"), std::string::npos) << pages.back();
  int rows = 0;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    rows += TimeRows(pages[i]);
    if (i + 1 < pages.size()) {
      EXPECT_EQ(TimeRows(pages[i]), TimeRows(pages[0])) << i;
    }
  }
  EXPECT_EQ(rows, 600);

  v.chart.PrintSetup.IntervalType = 0;
  fs::remove(pdf);
  PrintAndWait(v);
  const std::vector<std::string> one = PdfPages(pdf);
  ASSERT_EQ(one.size(), 1u) << PdfText(pdf);
  EXPECT_NE(one[0].find("Strana 1"), std::string::npos) << one[0];
}

// The default table print: the newest rows, read back from the last data
// time of the print's snapshot (not the rows the table showed), at most
// 100 of them.
TEST_F(ViewerPrinting, TheDefaultTablePrintReadsItsRowsBackFromTheLastData) {
  CCountingViewer& v = Show(true);
  CReadingFixture& f = *shown->f;
  v.SendCommand(cmPageRead);
  ASSERT_TRUE(f.PumpIdle());
  // Archived after the table's read: the print's snapshot holds them.
  for (int i = 0; i < 30; ++i) {
    const double t = kPrintDay + (60050 + 100 * i) * kMs;
    f.elements[0]->Samples.emplace_back(t, 10.5);
    f.elements[1]->Samples.emplace_back(t, 777.25 + i);
  }
  const int reads[2] = {f.elements[0]->Reads, f.elements[1]->Reads};
  PrintAndWait(v);
  const std::vector<std::string> one = PdfPages(pdf);
  ASSERT_EQ(one.size(), 1u) << PdfText(pdf);
  // The newest rows: those archived after the table's read, none before,
  // the newest of all on the page, and as many as the page holds.
  EXPECT_NE(one[0].find("800.25"), std::string::npos) << one[0];
  EXPECT_NE(one[0].find("806.25"), std::string::npos) << one[0];
  EXPECT_EQ(one[0].find("99.67"), std::string::npos) << one[0];
  // A hundred rows back, not the whole history: the merger reads two
  // values of an element for each value it hands on.
  for (int e = 0; e < 2; ++e) {
    EXPECT_LE(f.elements[e]->Reads - reads[e], 2 * 100 + 10) << e;
    EXPECT_GE(f.elements[e]->Reads - reads[e], 2 * 100) << e;
  }
  // The rows go down to the footer, which stands as far from the page's
  // bottom as the header from its top (the margins are alike) less the
  // footer's height: no row's room is left empty above it.
  const TPdfWords words = PdfWords(pdf);
  std::vector<double> rowTops;
  double header = -1, footer = -1, lastRowBottom = -1;
  for (const TPdfWord& w : words.Words) {
    if (w.Page != 1) continue;
    if (w.Text == "Strana") header = w.YMin;
    if (w.Text == "Vlevo") footer = w.YMin;
    if (TimeRows(w.Text + "\n") == 1) {
      rowTops.push_back(w.YMin);
      lastRowBottom = std::max(lastRowBottom, w.YMax);
    }
  }
  ASSERT_GE(rowTops.size(), 2u);
  std::sort(rowTops.begin(), rowTops.end());
  const double pitch = rowTops[1] - rowTops[0];
  ASSERT_GT(pitch, 0);
  ASSERT_GT(header, 0);
  EXPECT_LT(lastRowBottom, footer);
  EXPECT_LT((words.PageHeight - footer) - header, 2 * pitch) << "the footer stands above the page's end";
  EXPECT_LT(footer - lastRowBottom, 2 * pitch) << "room for a row is left empty above the footer";
  // A page's room: the rows of the first page of a print of many pages.
  v.chart.PrintSetup.IntervalType = 1;
  v.chart.PrintSetup.TimeInterval = 60;
  fs::remove(pdf);
  PrintAndWait(v);
  const std::vector<std::string> pages = PdfPages(pdf);
  ASSERT_GE(pages.size(), 2u) << PdfText(pdf);
  EXPECT_EQ(TimeRows(one[0]), TimeRows(pages[0])) << one[0];
}

// A user interval: the time interval dialog over the printing viewer
// offers its window within the data, in the viewer's time zone; the
// interval chosen is printed (its end through the end of its second), in
// a table as in a chart; a cancel ends the print with nothing printed.
TEST_F(ViewerPrinting, AUserIntervalIsChosenInTheTimeIntervalDialog) {
  for (const bool table : {true, false}) {
    SCOPED_TRACE(table ? "table" : "chart");
    CCountingViewer& v = Show(table);
    CReadingFixture& f = *shown->f;
    v.chart.TimeZone = 1;  // UTC: the dialog shows the stamps as they are
    v.chart.PrintSetup.IntervalType = vi_dlg::kPrintIntervalUser;
    v.SendCommand(cmPageRead);
    ASSERT_TRUE(f.PumpIdle());
    const double windowStart = v.chart.TimeAxis.Start.JulianDate, windowEnd = v.chart.TimeAxis.End.JulianDate;
    const double first = kPrintDay + 50 * kMs, last = kPrintDay + 59950 * kMs;
    const std::size_t ran = vtest::RunWithSteps<vi_dlg::CTimeIntervalDialog>(
        [&] { PrintAndWait(v); },
        {[&](vi_dlg::CTimeIntervalDialog& d) {
          EXPECT_EQ(d.WinTitle(), "Časový interval"_cz);
          if (table) ExpectGolden("viewer_print_interval", vtest::WindowImage(&d), 48, 0.004);
          // The window offered within the data, to the second.
          EXPECT_NEAR(vchtool::JDDiffMs(std::max(windowStart, first), d.From.GetValue()), 0, 1000);
          EXPECT_NEAR(vchtool::JDDiffMs(std::min(windowEnd, last), d.To.GetValue()), 0, 1000);
          EXPECT_EQ(d.From.Minimum, first);
          EXPECT_EQ(d.To.Maximum, last);
          d.From.SetValue(kPrintDay + 20000 * kMs);
          d.To.SetValue(kPrintDay + 40000 * kMs);
          vtest::KeyPress(&d, vcore::VK_RETURN, '\r');
        }},
        &shown->bg);
    EXPECT_EQ(ran, 1u);
    const std::vector<std::string> pages = PdfPages(pdf);
    ASSERT_FALSE(pages.empty()) << PdfText(pdf);
    std::string all;
    for (const std::string& page : pages) all += page;
    if (table) {
      // Every row of 00:00:20 to 00:00:40,950 (with the value standing at
      // the start) and no other.
      EXPECT_NE(pages.front().find("00:00:20,050"), std::string::npos) << pages.front();
      EXPECT_NE(pages.back().find("00:00:40,950"), std::string::npos) << pages.back();
      for (const char* outside : {"00:00:19,850", "00:00:41,050", "00:00:10,050", "00:00:50,050"})
        EXPECT_EQ(all.find(outside), std::string::npos) << outside;
    } else {
      // The time axis of the chosen seconds, from 20 to the end of 40.
      EXPECT_NE(all.find("00:00:20"), std::string::npos) << all;
      EXPECT_NE(all.find("00:00:41"), std::string::npos) << all;
      EXPECT_EQ(all.find("00:00:50"), std::string::npos) << all;
    }

    // Cancelled: nothing printed, the print over, printing possible again.
    fs::remove(pdf);
    const std::size_t cancelled = vtest::RunWithSteps<vi_dlg::CTimeIntervalDialog>(
        [&] { PrintAndWait(v); },
        {[&](vi_dlg::CTimeIntervalDialog& d) { vtest::KeyPress(&d, vcore::VK_ESCAPE, 27); }}, &shown->bg);
    EXPECT_EQ(cancelled, 1u);
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_EQ(v.printCopy, nullptr);
    delete shown;
    shown = nullptr;
  }
}

}  // namespace
}  // namespace vi_deview_test
