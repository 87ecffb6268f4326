// The trend viewer instrument: its viewer from the DataView registry, its
// section read into that viewer (the cases of every sub-section, the
// column-name check while ODBC is off, the completed archive mask, the
// margins at the end of print), a second reading leaving one viewer, the
// section without the DataView library, the colours by name, the data
// source it needs and the cursor notice; then a running application
// (trend_viewer.qk) over the trend's archive, calling the viewer's
// procedures and logging what they give back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dv_trend/trendview.h"
#include "golden_files.h"
#include "qk_desc/procedures.h"
#include "qk_net/value.h"
#include "qk_vinst/description.h"
#include "section_compiler.h"
#include "trend_run.h"
#include "trace_host.h"
#include "views/vdata.h"
#include "views/vtest.h"
#include "vi_tvi/viewer_instrument.h"

namespace {

namespace fs = std::filesystem;
using vi_tvi::CTrendViewerInstrument;

class TrendViewerSection : public vi_trace_test::CTraceHostSuite {
 protected:
  static std::string App(const std::string& body) {
    return "instrument\n  trend_viewer v;\n    position = 0, 0, 400, 300;\n" + body + "\n  end_trend_viewer;\nend_instrument;\n";
  }
  // The instrument of a section that compiled (null: it did not).
  CTrendViewerInstrument* Read(vi_basic_test::CSectionCompiler& c, const std::string& body) {
    if (!c.Compile(App(body))) {
      ADD_FAILURE() << c.FirstMessage();
      return nullptr;
    }
    return dynamic_cast<CTrendViewerInstrument*>(c.Instrument("v"));
  }
};

std::size_t ViewerChildren(CTrendViewerInstrument* v) {
  std::size_t n = 0;
  for (view::CView* c : v->Children()) n += dynamic_cast<dv_trend::CTrendViewer*>(c) != nullptr ? 1 : 0;
  return n;
}

// Every entry lands in the viewer.
TEST_F(TrendViewerSection, EntriesGoIntoTheViewer) {
  vi_basic_test::CSectionCompiler c;
  CTrendViewerInstrument* v = Read(c, R"(    title = 'Hladiny'; legend_title = 'Legenda';
    h_grid = 4; v_grid = 6; show_grid = false; grid_style = dash_dot;
    content = title, legend, statistics, time_stamp;
    graph_length = 2;
    date_item_name = 'datum'; time_item_name = 'cas';
    statistics; minimum = true, 'Min', 7, 2; sum = false, 'Suma', 5, 0; end_statistics;
    item name = 'hladina'; dec_places = 2; label = 'Hladina'; units = 'm'; range_from = -5; range_to = 5;
      color = 255, 0, 0; line_style = dot, dashed; status = select; end_item;
    item name = 'T1'; end_item;
    colors; grid = 0, 255, 0; background = 16, 32, 48; sheet = blue; end_colors;
    icon = 'x.ico';)");
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->Viewer, nullptr);
  const dv_trend::CTrendViewer& t = *v->Viewer;
  EXPECT_STREQ(t.title, "Hladiny");
  EXPECT_STREQ(t.legendTitle, "Legenda");
  EXPECT_EQ(t.hGrid, 4u);
  EXPECT_EQ(t.vGrid, 6u);
  EXPECT_FALSE(t.showGrid);
  EXPECT_EQ(t.gridLine, dv_trend::lsDashDot);
  EXPECT_EQ(t.content, dv_trend::ctTitle | dv_trend::ctLegend | dv_trend::ctStatistics | dv_trend::ctTimeStamps);
  EXPECT_EQ(t.graphLength, 2u);
  EXPECT_STREQ(t.dateItem, "DATUM") << "column names are upper case while ODBC is off";
  EXPECT_STREQ(t.timeItem, "CAS");
  EXPECT_EQ(t.statsVisible, 1u << dv_trend::stMinimum);
  EXPECT_STREQ(t.stats[dv_trend::stMinimum].label, "Min");
  EXPECT_EQ(t.stats[dv_trend::stMinimum].width, 7u);
  EXPECT_EQ(t.stats[dv_trend::stMinimum].precision, 2u);
  EXPECT_EQ(v->StatisticShown[dv_trend::stMinimum], 1);
  EXPECT_EQ(v->StatisticShown[dv_trend::stSum], 0);
  ASSERT_NE(t.series.first, nullptr);
  const auto* first = static_cast<const dv_trend::CSerieDescriptor*>(t.series.first);
  EXPECT_STREQ(first->itemName, "HLADINA");
  EXPECT_EQ(first->precision, 2);
  EXPECT_STREQ(first->label, "Hladina");
  EXPECT_EQ(first->rangeFrom, -5);
  EXPECT_EQ(first->rangeTo, 5);
  EXPECT_EQ(first->color, 0x0000FFu);
  EXPECT_EQ(first->screenLine, dv_trend::lsDot);
  EXPECT_EQ(first->printLine, dv_trend::lsDashed);
  EXPECT_EQ(first->status, 1u);
  EXPECT_EQ(first->itemType, 2);
  ASSERT_NE(first->next, nullptr);
  EXPECT_STREQ(static_cast<const dv_trend::CSerieDescriptor*>(first->next)->itemName, "T1");
  EXPECT_EQ(t.PGContext->InkColor, 0x00FF00u);
  EXPECT_EQ(t.PGContext->PaperColor, 0x302010u);
  EXPECT_EQ(v->InstrumentGetColor(3, "grid", false), 0x00FF00u);
  EXPECT_EQ(v->InstrumentGetColor(4, "sheet", false), t.statsSheet->PGContext->PaperColor);
  EXPECT_EQ(v->InstrumentGetColor(6, "unknown", false), 0u);
  EXPECT_EQ(v->InstrumentGetColor(3, "grid", true), 0u);
  EXPECT_EQ(v->Viewer->Owner, v);
  EXPECT_EQ(v->Viewer->notifyTarget, v);
  EXPECT_EQ(v->Viewer->Rect.w, 400);
  EXPECT_EQ(v->Viewer->Rect.h, 300);
}

TEST_F(TrendViewerSection, Messages) {
  struct Case {
    const char* what;
    const char* body;
    const char* message;  // null: the section is taken
  };
  const Case cases[] = {
      {"a graph of one sample", "    graph_length = 1;", "Chybná délka grafu"},
      {"a graph of two samples", "    graph_length = 2;", nullptr},
      {"a column starting with a digit", "    date_item_name = '1DATE';", "Chybné jméno položky"},
      {"a column of 11 characters", "    time_item_name = 'ABCDEFGHIJK';", "Chybné jméno položky"},
      {"a column of 10 characters", "    time_item_name = 'ABCDEFGHIJ';", nullptr},
      {"a column with a minus", "    date_item_name = 'DATE-1';", "Chybné jméno položky - nepřípustný znak"},
      {"an empty column", "    date_item_name = '';", "Není definováno jméno položky"},
      {"any column after odbc", "    odbc; enable; end_odbc; date_item_name = 'datum-1';", nullptr},
      {"a reversed range", "    item name = 'A'; range_from = 100; range_to = 0; end_item;", "Chybně zadaný rozsah"},
      {"an item without a name", "    item label = 'x'; end_item;", "Není definováno jméno položky"},
      {"two names in two cases", "    item name = 'T1'; end_item; item name = 't1'; end_item;",
       "Jméno položky je již použito"},
      {"two cases after odbc", "    odbc; enable; end_odbc; item name = 'T1'; end_item; item name = 't1'; end_item;",
       nullptr},
      {"an unknown line style", "    grid_style = wavy;", "Neznámé klíčové slovo"},
      {"a line style that is no word", "    grid_style = 3;", "Očekáván identifikátor"},
      {"an unknown colour", "    colors; paper = 0; end_colors;", "Neznámé klíčové slovo"},
      {"an unknown word of odbc", "    odbc; server = 'x'; end_odbc;", "Neznámý identifikátor"},
      {"an unknown statistic", "    statistics; median = true, 'M', 5, 1; end_statistics;", "Neznámý identifikátor"},
      {"an unknown word of print", "    print; paper = 3; end_print;", "Neznámý identifikátor"},
      {"an unknown word of an item", "    item name = 'A'; width = 3; end_item;", "Neznámý identifikátor"},
      {"an unknown word", "    frame = 3;", "Neznámý identifikátor"},
  };
  for (const Case& k : cases) {
    vi_basic_test::CSectionCompiler c;
    const bool taken = c.Compile(App(k.body));
    EXPECT_EQ(taken, k.message == nullptr) << k.what << ": " << c.FirstMessage();
    if (k.message != nullptr) {
      EXPECT_EQ(c.FirstMessage(), k.message) << k.what;
    }
  }
}

// The bare show_grid switches the grid on; odbc keeps the credentials;
// margins of 2.54 cm on a page setup in thousandths of an inch are 1000;
// a mask without an extension gets ".DBF" and, without a redirection in
// the editor, stays as it is for the viewer; a second reading makes a new
// viewer and leaves only it.
TEST_F(TrendViewerSection, GridOdbcMarginsMaskAndASecondReading) {
  vi_basic_test::CSectionCompiler c;
  CTrendViewerInstrument* v = Read(c, R"(    show_grid = false; show_grid;
    odbc; enable; dsn = 'archiv.dsn'; user_name = 'operator'; password = 'tajne'; end_odbc;
    print; units = centimeters; margins = 2.54, 2.54, 5.08, 1.27; graph = 20, 12; bw_print; landscape = false;
    end_print;)");
  ASSERT_NE(v, nullptr);
  const dv_trend::CTrendViewer& t = *v->Viewer;
  EXPECT_TRUE(t.showGrid);
  EXPECT_TRUE(t.odbc.enabled);
  EXPECT_STREQ(t.odbc.dataSource, "archiv.dsn") << "a bare name in the editor is kept as written";
  EXPECT_STREQ(t.odbc.userName, "operator");
  EXPECT_STREQ(t.odbc.password, "tajne");
  EXPECT_EQ(t.units, vi_tvi::puCentimetres);
  EXPECT_EQ(t.graphWidth, 20);
  EXPECT_EQ(t.graphDepth, 12);
  EXPECT_TRUE(t.bwPrint);
  EXPECT_FALSE(t.landscape);
  ASSERT_NE(t.PrintParam, nullptr);
  // The viewer's own page setup is in thousandths of a centimetre; it
  // keeps left, top, right, bottom.
  ASSERT_EQ(t.PrintParam->Unit, vi_tvi::puCentimetres);
  EXPECT_EQ(t.PrintParam->Margin[0], 2540);
  EXPECT_EQ(t.PrintParam->Margin[2], 2540);
  EXPECT_EQ(t.PrintParam->Margin[1], 5080);
  EXPECT_EQ(t.PrintParam->Margin[3], 1270);
  EXPECT_EQ(v->Margins[2], 5.08);
  // On a page setup in thousandths of an inch 2.54 cm are 1000.
  t.PrintParam->Unit = vi_tvi::puInches;
  v->SetPageMargins(v->Margins);
  EXPECT_EQ(t.PrintParam->Margin[0], 1000);
  EXPECT_EQ(t.PrintParam->Margin[1], 2000);
  EXPECT_EQ(t.PrintParam->Margin[3], 500);
  v->Viewer->units = vi_tvi::puInches;
  const double inches[4] = {1, 1, 0.5, 0.25};
  v->SetPageMargins(inches);
  EXPECT_EQ(t.PrintParam->Margin[0], 1000);
  EXPECT_EQ(t.PrintParam->Margin[3], 250);
  char dsn[300] = "";
  EXPECT_TRUE(v->GetInstrumentInfo(0, 0, sizeof dsn, reinterpret_cast<qk::BYTE&>(dsn[0])));
  EXPECT_STREQ(dsn, "archiv.dsn");
  EXPECT_FALSE(v->GetInstrumentInfo(0, 1, sizeof dsn, reinterpret_cast<qk::BYTE&>(dsn[0])));

  vi_basic_test::CSectionCompiler d;
  CTrendViewerInstrument* w = Read(d, "    file_mask = 'TEMP';");
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(w->ArchiveMask, "TEMP.DBF");
  EXPECT_STREQ(w->Viewer->fileMask, "TEMP.DBF");
  EXPECT_FALSE(w->GetInstrumentInfo(0, 0, sizeof dsn, reinterpret_cast<qk::BYTE&>(dsn[0])))
      << "a viewer without ODBC needs no data source";
  const dv_trend::CTrendViewer* before = w->Viewer;
  EXPECT_EQ(ViewerChildren(w), 1u);
  w->SetDefaults();
  EXPECT_NE(w->Viewer, nullptr);
  EXPECT_EQ(ViewerChildren(w), 1u) << "the old viewer went with the new defaults";
  EXPECT_EQ(w->Viewer->fileMask[0], 0) << (before == w->Viewer ? "the same viewer" : "a fresh viewer");
  // Without OnCursorMove the viewer's notice does nothing.
  vcore::TEvent notice{};
  notice.Kind = vi_tvi::kViewerNotice;
  notice.Code = dv_trend::cmCursorMoved;
  w->ReceiveEvent(&notice);
  EXPECT_EQ(notice.Kind, 0u) << "the notice is taken";
}

// The default colours, and the colours set by name: the border takes the
// table's scroller along, a name is compared with its case, and the blink
// flag sets and gives nothing.
TEST_F(TrendViewerSection, DefaultAndNamedColours) {
  vi_basic_test::CSectionCompiler c;
  CTrendViewerInstrument* v = Read(c, "");
  ASSERT_NE(v, nullptr);
  const dv_trend::CTrendViewer& t = *v->Viewer;
  ASSERT_NE(t.PGContext, nullptr);
  ASSERT_NE(t.statsScroller, nullptr);
  ASSERT_NE(t.statsScroller->PGContext, nullptr);
  EXPECT_EQ(v->InstrumentGetColor(4, "grid", false), 0x7F7F7Fu);
  EXPECT_EQ(v->InstrumentGetColor(10, "background", false), 0u);
  EXPECT_EQ(v->InstrumentGetColor(5, "title", false), t.PGContext->TextColor);
  EXPECT_EQ(t.statsScroller->PGContext->PaperColor, t.borderColor);
  const struct {
    const char* name;
    bool blink;
    bool changes;
  } cases[] = {
      {"text", false, true},   {"title", false, true}, {"border", false, true}, {"grid", false, true},
      {"background", false, true}, {"selected", false, true}, {"sheet", false, true}, {"line", false, true},
      {"value", false, true},  {"Grid", false, false}, {"grid", true, false},  {"frame", false, false},
  };
  qk::DWORD color = 0x010203;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const qk::DWORD high = qk::DWORD(std::strlen(k.name));
    const qk::DWORD before = v->InstrumentGetColor(high, k.name, false);
    v->InstrumentSetColor(high, k.name, k.blink, ++color);
    EXPECT_EQ(v->InstrumentGetColor(high, k.name, false), k.changes ? color : before);
    if (k.changes && std::strcmp(k.name, "border") == 0) {
      EXPECT_EQ(t.statsScroller->PGContext->PaperColor, color);
    }
  }
  EXPECT_EQ(v->InstrumentGetColor(4, "grid", false), 0x010207u) << "only the exact name sets the grid";
}

// The fuzz target's seeds of both classes are sections the compiler
// takes, so that the fuzzer starts from the inside of real sections.
TEST_F(TrendViewerSection, TheFuzzSeedsAreTaken) {
  for (const char* seed : {"viewer.txt", "procedures.txt"}) {
    vi_basic_test::CSectionCompiler c;
    const std::string text =
        vi_basic_test::ReadFile(fs::path(QK_TEST_DATA_DIR) / "fuzz" / "vi_trace_section" / seed);
    EXPECT_TRUE(c.Compile("instrument\n" + text + "end_instrument;\n")) << seed << ": " << c.FirstMessage();
  }
}

// The fonts of the font procedures: a stock font for a stock face,
// weight and size, a font of its own for any other, a character set in
// brackets, or a style as the type's third item (runs of commas between
// the items); the height by the display's 96 pixels an inch, rounded.
TEST_F(TrendViewerSection, FontsOfTheFontProcedures) {
  vi_basic_test::CSectionCompiler c;
  CTrendViewerInstrument* v = Read(c, "");
  ASSERT_NE(v, nullptr);
  struct Case {
    const char* name;
    qk::DWORD size;
    const char* type;
    bool stock;
    std::uint32_t family, style;  // of a stock font
    std::int32_t height, weight;  // of a font of its own
    bool italic;
  };
  const Case cases[] = {
      {"Swiss", 12, "bold", true, vgr::ffSwiss, vgr::fsBold, 0, 0, false},
      {"TIMES", 10, "italic", true, vgr::ffTimes, vgr::fsItalic, 0, 0, false},
      {"Courier", 12, "bolditalic", true, vgr::ffCourier, vgr::fsBoldItalic, 0, 0, false},
      {"System", 9, "bold", false, 0, 0, -12, 700, false},
      // 11 points are 14.67 pixels: rounded to 15.
      {"Swiss", 11, "normal", false, 0, 0, -15, 400, false},
      {"Arial", 12, "bold", false, 0, 0, -16, 700, false},
      {"Swiss (EASTEUROPE)", 12, "normal", false, 0, 0, -16, 400, false},
      {"Courier", 12, "normal,,italic", false, 0, 0, -16, 400, false},
      // No weight name: the framework makes the normal weight.
      {"Courier", 12, "normal, 1, italic", false, 0, 0, -16, 400, true},
  };
  for (const Case& k : cases) {
    const std::string what = std::string(k.name) + " " + std::to_string(k.size) + " " + k.type;
    vgr::HFONT font = v->MakeFont(k.name, k.size, k.type);
    ASSERT_NE(font, nullptr) << what;
    vgr::TFontInfo stock;
    ASSERT_EQ(vgr::GetFontInfo(font, stock), k.stock) << what;
    if (k.stock) {
      EXPECT_EQ(stock.Family, k.family) << what;
      EXPECT_EQ(stock.Style, k.style) << what;
      EXPECT_EQ(stock.Size, k.size) << what;
    } else {
      vgr::TFontInfoEx own;
      ASSERT_TRUE(vgr::GetFontInfoEx(font, own)) << what;
      EXPECT_EQ(own.Height, k.height) << what;
      EXPECT_EQ(own.Weight, k.weight) << what;
      EXPECT_EQ(own.Italic != 0, k.italic) << what;
    }
    vgr::ReleaseFont(font);
  }
}

// The procedure browser lists the procedures 0 to 54; the older forms 55
// to 61 resolve all the same; ids past the table and an instrument
// without a viewer answer false.
TEST_F(TrendViewerSection, TheBrowsersListAndTheOlderForms) {
  vi_basic_test::CSectionCompiler c;
  CTrendViewerInstrument* v = Read(c, "");
  ASSERT_NE(v, nullptr);
  struct : qk_desc::CProcedureEnumerator {
    std::vector<std::string> Listed;
    void EnumeratedSignature2(bool, qk::DWORD kinds, qk::DWORD, const char* signature, qk::DWORD, const char*,
                              const vdstr::TDStringA*, void*) override {
      if (qk_desc::PEKSetToPEK(kinds) == qk_desc::pekMethod) Listed.push_back(signature);
    }
  } methods;
  v->DescribeProcedures(qk_vinst::dpMethods, &methods);
  ASSERT_GE(methods.Listed.size(), 55u);
  const std::vector<std::string> own(methods.Listed.end() - 55, methods.Listed.end());
  EXPECT_EQ(own.front(), "Clear#");
  EXPECT_EQ(own.back(), "ShowSettingsBox#");
  for (const char* older : {"Open#s&l", "GetStatisticValue#ss&R&l", "SetPaperOrientation#l"})
    EXPECT_EQ(std::find(own.begin(), own.end(), older), own.end()) << older;
  struct Case {
    const char* call;
    qk::DWORD id;
  };
  for (const Case& k : {Case{"Open#s#l", 1}, Case{"Open#s&l", 55}, Case{"GetStatisticValue#ss&R&l", 60},
                        Case{"GetMaxGraphLength#&R", 59}, Case{"SetPaperOrientation#l", 61},
                        Case{"SetContent#lllllll", 58}}) {
    char declared[64] = "";
    EXPECT_EQ(v->GetIdOfName(qk::DWORD(std::strlen(k.call)) - 1, k.call, false, sizeof declared - 1, declared), k.id)
        << k.call;
  }
  qk_def::TValue result{};
  char error[64] = "";
  EXPECT_FALSE(v->Invoke(62, nullptr, result, sizeof error - 1, error));
  EXPECT_TRUE(v->Invoke(0, nullptr, result, sizeof error - 1, error)) << "Clear#";
  CTrendViewerInstrument bare;
  bare.SetDefaults();
  if (bare.Viewer != nullptr) {
    // Without a viewer every procedure answers false.
    dv_trend::CTrendViewer* viewer = bare.Viewer;
    bare.Viewer = nullptr;
    EXPECT_FALSE(bare.Invoke(0, nullptr, result, sizeof error - 1, error));
    bare.Viewer = viewer;
  }
}

// Without a trend viewer among the DataViews the section is refused with
// its message, and the instrument has no viewer.
TEST_F(TrendViewerSection, WithoutTheDataViewLibrary) {
  const fs::path empty = fs::temp_directory_path() / ("vi_tvi_empty_" + std::to_string(::getpid()));
  fs::create_directories(empty);
  ASSERT_NE(vdata::DataViewBase, nullptr);
  vdata::DataViewBase->Scan(empty.string());
  vi_basic_test::CSectionCompiler c;
  const bool taken = c.Compile(App(""));
  const std::string message = c.FirstMessage();
  vdata::DataViewBase->Scan(gHost->RunDir.string());
  fs::remove_all(empty);
  EXPECT_FALSE(taken);
  EXPECT_EQ(message, "DataView 'Trend' nebylo nalezeno! - Přístroj nelze používat!");
  vi_basic_test::CSectionCompiler again;
  EXPECT_TRUE(again.Compile(App(""))) << again.FirstMessage();
}

// The viewer's procedures in a running application over the archive the
// trend fixture wrote (the golden archive of its 100 samples): the
// window of 20 records from the first, the series chosen by name and
// number, the ranges, the cursor (it starts in the window's middle) and
// OnCursorMove, the statistics, the paths of Save and Open, the results
// given as results and into Result arguments; then what the calls left
// in the viewer.
TEST(TrendViewerRun, ProceduresOverTheTrendsArchive) {
  const fs::path dir = fs::temp_directory_path() / ("vi_tvi_run_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "golden" / "TRDAB0$E.DBF", dir / "TRDAB0$E.DBF");
  std::string app = vi_trace_test::Fixture("trend_viewer.qk");
  for (std::size_t at = app.find("@DIR@"); at != std::string::npos; at = app.find("@DIR@", at))
    app.replace(at, 5, dir.string());
  w32_test::CHeldTicks& ticks = vi_trace_test::HeldOnASecond();
  vi_basic_test::CTestHost host;
  ASSERT_TRUE(vi_trace_test::StartTraceHost(host)) << host.Error;
  ASSERT_TRUE(vi_basic_test::RunText(host, "viewer", app)) << host.Error;
  CTrendViewerInstrument* v =
      dynamic_cast<CTrendViewerInstrument*>(vi_basic_test::FindInstrument(qk_main::PBackground, "v"));
  vi_trace::CTrend* calls = vi_trace_test::FindTrend("calls");
  ASSERT_NE(v, nullptr);
  ASSERT_NE(calls, nullptr);
  ASSERT_NE(v->Viewer, nullptr);
  EXPECT_EQ(v->Viewer->samplesRead, 20u) << "the window is read when the run starts";
  // The panel as the run shows it: the title, both axes, the time axis,
  // the legend and the three curves of the window's 20 samples.
  qk_vinst::CInstrument* panel = host.TopInstrument("main");
  ASSERT_NE(panel, nullptr);
  v->Viewer->InvalidateView();
  ExpectGolden("trend_viewer_panel", vtest::WindowImage(panel));
  const std::size_t first = host.DebugLines.size();
  vi_trace_test::RunSeconds({calls}, ticks, 1);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return host.DebugLines.size() > first && host.DebugLines.back() == "end"; }));
  const std::vector<std::string> lines(host.DebugLines.begin() + std::ptrdiff_t(first), host.DebugLines.end());
  const std::vector<std::string> expected = {
      "records 100",
      "records into Length 100",
      // Nothing is selected until a series is chosen.
      "selected ",
      "selected by name FLOW",
      "selected by number 3",
      "an unknown name keeps 3",
      "range ok true", "range from 0", "range to 120",
      "new range from 10", "new range to 20",
      "a reversed range keeps 10",
      "range of an unknown item false",
      // The cursor starts in the middle of the 20 samples: LEVEL is the
      // sample's second + 1.
      "cursor 15.03.2005 21:00:10 11",
      "viewer: kurzor",
      "cursor left 15.03.2005 21:00:09 10",
      "cursor of an unknown item [] 0",
      "maximum ok true", "maximum 20",
      "minimum into Result true", "minimum 1",
      "SQL without ODBC false",
      "saved true",
      "opened by its path true",
      "a name the redirection does not find false",
      "the same into Result false",
      "end",
  };
  for (std::size_t i = 0; i < std::max(lines.size(), expected.size()); ++i)
    EXPECT_EQ(i < lines.size() ? lines[i] : "(none)", i < expected.size() ? expected[i] : "(none)") << "line " << i;
  const dv_trend::CTrendViewer& t = *v->Viewer;
  EXPECT_TRUE(t.statsVisible & (1u << dv_trend::stMinimum));
  EXPECT_EQ(t.statsVisible & ~(1u << dv_trend::stMinimum), 0u) << "an unknown statistic changes nothing";
  EXPECT_EQ(t.content, dv_trend::ctTitle | dv_trend::ctTimeAxis | dv_trend::ctLegend | dv_trend::ctValues |
                           dv_trend::ctTimeStamps)
      << "the form without TimeStamp keeps the bit";
  EXPECT_STREQ(t.title, "Nov\xFD");
  EXPECT_EQ(t.hGrid, 3u);
  EXPECT_EQ(t.vGrid, 4u);
  EXPECT_EQ(t.PGContext->InkColor, 0x0000FFu);
  EXPECT_TRUE(t.landscape);
  // The time stamp follows its two switches.
  for (const char* step : {"step 2", "step 3"}) {
    vi_trace_test::RunSeconds({calls}, ticks, 1);
    ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return host.DebugLines.back() == step; })) << step;
    EXPECT_EQ((t.content & dv_trend::ctTimeStamps) != 0, std::string(step) == "step 3") << step;
    EXPECT_STREQ(t.timeFormat, "hh:mm");
    EXPECT_FALSE(t.showTime);
  }
  EXPECT_TRUE(t.showDate);
  // The cursor moved by a key of the viewer's key table: one line of
  // OnCursorMove a move.
  ASSERT_TRUE(t.showCursor);
  v->Viewer->Select();
  const std::size_t beforeKeys = host.DebugLines.size();
  const auto cursorAt = t.cursorPos;
  vtest::KeyPress(panel, vcore::VK_RIGHT, 0);
  vtest::KeyRelease(panel, vcore::VK_RIGHT, 0);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return host.DebugLines.size() > beforeKeys; }));
  EXPECT_EQ(host.DebugLines.back(), "viewer: kurzor");
  EXPECT_EQ(t.cursorPos, cursorAt + 1);
  host.Stop();
  fs::remove_all(dir);
}

}  // namespace
