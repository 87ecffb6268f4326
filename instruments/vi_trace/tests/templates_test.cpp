// The trend's templates for the trend viewer: the keys of the fixture
// trend's template after its run against a golden text (apart from the
// window's start), the cases of content, line styles, decimals, the
// dBase header's record count, the enciphered password and a locked
// graph; every template a file of its own, readable by its owner only;
// CopyToViewer opening a viewer window of the trend's series and leaving
// no template behind, a named template that does not exist falling back,
// and Print writing its PDF.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dv_trend/trendview.h"
#include "frame_fixtures.h"
#include "golden_files.h"
#include "qk_odbc/common.h"
#include "section_compiler.h"
#include "trace_host.h"
#include "trend_run.h"
#include "utilkit/textscan.h"
#include "vi_trace/trend.h"
#include "views/vtest.h"
#include "w32/codepage.h"

namespace {

namespace fs = std::filesystem;
using vi_trace::CTrend;

// The template's lines: "[section]" and "key = value", CP1250 as UTF-8.
std::vector<std::string> TemplateLines(const std::string& path) {
  vscan::CTextScanner file;
  std::vector<std::string> lines;
  if (!file.Init(qk::DWORD(path.size()), path.c_str())) return lines;
  for (vlist::CListElem* e = file.lines.first; e != nullptr; e = e->next) {
    const auto* line = static_cast<vscan::CTextScannerLine*>(e);
    lines.push_back(line->isSection ? "[" + w32::Cp1250ToUtf8(line->name) + "]"
                                    : w32::Cp1250ToUtf8(line->name) + " = " + w32::Cp1250ToUtf8(line->value));
  }
  file.Done();
  return lines;
}

std::string Value(const std::vector<std::string>& lines, const std::string& section, const std::string& key) {
  bool in = false;
  for (const std::string& l : lines) {
    if (!l.empty() && l[0] == '[') in = l == "[" + section + "]";
    else if (in && l.rfind(key + " = ", 0) == 0) return l.substr(key.size() + 3);
  }
  return "(none)";
}

// The temporary templates left in the current directory.
std::size_t LeftTemplates() {
  std::size_t n = 0;
  for (const auto& e : fs::directory_iterator(fs::current_path()))
    n += e.path().filename().string().rfind("~T~M~P~", 0) == 0 ? 1 : 0;
  return n;
}

class TrendTemplate : public vi_trace_test::CTraceHostSuite {
 protected:
  // A trend of a section, read in the editor's mode.
  CTrend* Trend(vi_basic_test::CSectionCompiler& c, const std::string& body) {
    if (!c.Compile("instrument\n  trend t;\n" + body + "  end_trend;\nend_instrument;\n")) {
      ADD_FAILURE() << c.FirstMessage();
      return nullptr;
    }
    return static_cast<CTrend*>(c.Instrument("t"));
  }
  std::vector<std::string> Written(CTrend* t, bool withCount, bool print, const std::string& archive) {
    std::string path;
    EXPECT_TRUE(t->CreateTemplateFile(withCount, print, archive, path));
    const std::vector<std::string> lines = TemplateLines(path);
    std::remove(path.c_str());
    return lines;
  }
};

std::string Items(int n, const char* extra = "") {
  std::string text;
  for (int i = 1; i <= n; ++i)
    text += "    item name = 'I" + std::to_string(i) + "'; length = 7; dec_places = 2; expression = 1;" + extra +
            " end_item;\n";
  return text;
}

TEST_F(TrendTemplate, ContentLineStylesDecimalsAndTheRecordCount) {
  vi_basic_test::CSectionCompiler c;
  CTrend* t = Trend(c, "    content = left_y_ruler, x_ruler;\n    title = 'Skrytý';\n" +
                           Items(3, " range_from = -1.5; range_to = 12;"));
  ASSERT_NE(t, nullptr);
  std::vector<std::string> lines = Written(t, false, false, "TRD*.DBF");
  EXPECT_EQ(Value(lines, "main", "content"), "title, left_y_axis, x_axis, legend");
  EXPECT_EQ(Value(lines, "main", "title"), "t") << "a hidden title gives the instrument's name";
  EXPECT_EQ(Value(lines, "main", "file_mask"), "TRD*.DBF");
  EXPECT_EQ(Value(lines, "main", "series"), "3");
  EXPECT_EQ(Value(lines, "serie_3", "item_name"), "I3");
  EXPECT_EQ(Value(lines, "serie_4", "item_name"), "(none)");
  EXPECT_EQ(Value(lines, "serie_1", "range_from"), "-1.50") << "with the item's two decimals";
  EXPECT_EQ(Value(lines, "serie_1", "range_to"), "12.00");
  EXPECT_EQ(Value(lines, "serie_2", "line"), "full");
  EXPECT_EQ(Value(lines, "print", "done_after_print"), "FALSE");

  vi_basic_test::CSectionCompiler six;
  CTrend* p = Trend(six, Items(6));
  ASSERT_NE(p, nullptr);
  lines = Written(p, false, true, "TRD*.DBF");
  std::vector<std::string> styles;
  for (int i = 1; i <= 6; ++i) styles.push_back(Value(lines, "serie_" + std::to_string(i), "line"));
  EXPECT_EQ(styles, (std::vector<std::string>{"full", "dot", "dashed", "dashdot", "dashdotdot", "full"}));
  EXPECT_EQ(Value(lines, "print", "done_after_print"), "TRUE");

  // The browser's choice of one dBase file: its header's count.
  const fs::path dbf = fs::temp_directory_path() / ("vi_trace_count_" + std::to_string(::getpid()) + ".DBF");
  std::ofstream(dbf, std::ios::binary) << std::string("\x03\x69\x0c\x01\xa0\x05\x00\x00", 8) << std::string(24, '\0');
  lines = Written(p, true, false, dbf.string());
  EXPECT_EQ(Value(lines, "main", "graph_length"), "1440");
  EXPECT_EQ(Value(lines, "x_axis", "data_from"), "(none)");
  EXPECT_EQ(Value(lines, "x_axis", "show_cursor"), "(none)");
  fs::remove(dbf);
  lines = Written(p, true, false, "/nonexistent/TRD.DBF");
  EXPECT_EQ(Value(lines, "main", "graph_length"), "10") << "an archive that does not open: the trend's length";
}

// The archive file box offers four choices in order, the trend viewer's
// first; its own template holds the chosen dBase file's record count; a
// choice without a trend or of another DataView makes none.
TEST_F(TrendTemplate, TheArchiveFileBoxChoices) {
  vi_basic_test::CSectionCompiler c;
  CTrend* t = Trend(c, Items(2));
  ASSERT_NE(t, nullptr);
  std::vector<std::string> choices;
  vi_trace::CTrendDataViewDescriptor* viewer = nullptr;
  for (vlist::CListElem* e = t->Descriptor.DataViews.first; e != nullptr; e = e->next) {
    auto* d = static_cast<vi_trace::CTrendDataViewDescriptor*>(e);
    choices.push_back(std::string(d->TypeId.begin(), d->TypeId.end()) + " " + w32::Cp1250ToUtf8(d->Name) + " " +
                      std::to_string(d->Flags));
    EXPECT_EQ(d->Trend, t);
    if (d->TypeId == dv_trend::kTrendId) viewer = d;
  }
  EXPECT_EQ(choices, (std::vector<std::string>{".DBF Výpis v dBase prohlížeči 8", ".ODB Výpis v ODBC prohlížeči 20",
                                                ".TVI Trend v prohlížeči trendů 27", ".TBL Tabulku v Sheetwright 8"}));
  ASSERT_NE(viewer, nullptr);
  const fs::path dbf = fs::temp_directory_path() / ("vi_trace_choice_" + std::to_string(::getpid()) + ".DBF");
  std::ofstream(dbf, std::ios::binary) << std::string("\x03\x69\x0c\x01\xa0\x05\x00\x00", 8) << std::string(24, '\0');
  char path[300] = "", error[128] = "";
  ASSERT_TRUE(viewer->PrepareTemplateFile(qk::DWORD(dbf.string().size()), dbf.c_str(), sizeof path - 1, path,
                                          sizeof error - 1, error))
      << error;
  const std::vector<std::string> lines = TemplateLines(path);
  std::remove(path);
  fs::remove(dbf);
  EXPECT_EQ(Value(lines, "main", "graph_length"), "1440");
  EXPECT_EQ(Value(lines, "main", "file_mask"), dbf.string());
  vi_trace::CTrendDataViewDescriptor alone;
  alone.Init(dv_trend::kTrendId, 10, "x", 0);
  EXPECT_FALSE(alone.PrepareTemplateFile(3, "a.db", sizeof path - 1, path, sizeof error - 1, error));
  EXPECT_EQ(w32::Cp1250ToUtf8(error), "Vnitřní chyba - Nelze vytvořit soubor šablony pro DataView");
}

// The password goes in enciphered, an empty one as an empty value; each
// template is a new file of its own that only its owner reads.
TEST_F(TrendTemplate, TheStoredPasswordAndFilesOfTheirOwn) {
  const fs::path dsn = fs::temp_directory_path() / ("vi_trace_" + std::to_string(::getpid()) + ".dsn");
  std::ofstream(dsn) << "[ODBC]\nDRIVER=SQLite3\nDatabase=" << (fs::temp_directory_path() / "vi_trace.sqlite").string()
                     << "\n";
  vi_basic_test::CSectionCompiler c;
  CTrend* t = Trend(c, "    odbc enable; dsn = '" + dsn.string() +
                           "'; user_name = 'operator'; password = 'tajne'; end_odbc;\n" + Items(1));
  ASSERT_NE(t, nullptr);
  std::string first, second;
  ASSERT_TRUE(t->CreateTemplateFile(false, false, "/data/TRD_A.DBF", first));
  ASSERT_TRUE(t->CreateTemplateFile(false, false, "/data/TRD_A.DBF", second));
  EXPECT_NE(first, second);
  struct stat st {};
  ASSERT_EQ(::stat(first.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::vector<std::string> lines = TemplateLines(first);
  std::remove(first.c_str());
  std::remove(second.c_str());
  char hidden[200] = "";
  ASSERT_TRUE(qk_odbc::EncryptPassword(5, "tajne", sizeof hidden - 1, hidden));
  EXPECT_EQ(Value(lines, "main", "odbc_password"), hidden);
  EXPECT_NE(Value(lines, "main", "odbc_password"), "tajne");
  EXPECT_EQ(Value(lines, "main", "odbc_enable"), "TRUE");
  EXPECT_EQ(Value(lines, "main", "odbc_username"), "operator");
  EXPECT_EQ(Value(lines, "main", "odbc_dsn"), dsn.string()) << "an absolute path as it is";
  EXPECT_EQ(Value(lines, "main", "file_mask"), "TRD_A");
  for (const std::string& l : lines) EXPECT_EQ(l.find("tajne"), std::string::npos) << l;

  vi_basic_test::CSectionCompiler open;
  CTrend* o = Trend(open, "    odbc enable; dsn = '" + dsn.string() + "'; end_odbc;\n" + Items(1));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(Value(Written(o, false, false, "X"), "main", "odbc_password"), "");
  fs::remove(dsn);
}

// The fixture trend after 100 samples: its template against the golden
// text, the window's start apart; then locked, the content ends with
// values and the cursor is written. CopyToViewer opens a viewer of the
// trend's series and leaves no template; a named template that does not
// exist falls back; Print writes the PDF of QK_PRINT_FILE.
TEST(TrendTemplateRun, TheFixturesTemplateAndTheViewer) {
  w32_test::CHeldTicks& ticks = vi_trace_test::HeldOnASecond();
  vi_frame_test::CTickClock clock(2005, 3, 15, 21, 0, 0);
  vi_trace_test::TRun run;
  ASSERT_TRUE(run.Start()) << run.Host.Error;
  CTrend* t = run.Trend;
  vi_trace_test::RunSeconds({t}, ticks, 100);
  const fs::path cwd = fs::current_path();
  fs::current_path(run.Host.RunDir);
  char mask[300] = "";
  t->Engine->CreatePathMask(sizeof mask - 1, mask);
  std::string path;
  ASSERT_TRUE(t->CreateTemplateFile(false, false, mask, path));
  std::vector<std::string> lines = TemplateLines(path);
  std::remove(path.c_str());
  EXPECT_EQ(Value(lines, "x_axis", "data_from"), "15.03.2005, 21:00:40") << "the window's first of 60 samples";
  std::vector<std::string> golden;
  for (const std::string& l : lines)
    if (l.rfind("data_from = ", 0) != 0 && l.rfind("file_mask = ", 0) != 0) golden.push_back(l);
  vi_frame_test::ExpectGoldenLines("trend_template.txt", golden);

  t->SetLock(true);
  ASSERT_TRUE(t->CreateTemplateFile(false, false, mask, path));
  lines = TemplateLines(path);
  std::remove(path.c_str());
  const std::string content = Value(lines, "main", "content");
  EXPECT_EQ(content.substr(content.size() - 8), ", values");
  EXPECT_EQ(Value(lines, "x_axis", "show_cursor"), "TRUE");
  EXPECT_EQ(Value(lines, "x_axis", "cursor_pos"), std::to_string(t->CursorPos));
  t->SetLock(false);

  const auto viewers = [&] {
    std::vector<dv_trend::CTrendViewer*> found;
    std::vector<view::CView*> todo{t->GetRoot()};
    while (!todo.empty()) {
      view::CView* v = todo.back();
      todo.pop_back();
      if (auto* tv = dynamic_cast<dv_trend::CTrendViewer*>(v)) found.push_back(tv);
      if (auto* n = dynamic_cast<view::CNodeView*>(v))
        for (view::CView* c : n->Children()) todo.push_back(c);
    }
    return found;
  };
  ASSERT_TRUE(viewers().empty());
  t->CopyToTrendViewer(false);
  std::vector<dv_trend::CTrendViewer*> opened = viewers();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(LeftTemplates(), 0u) << "the template is gone once the viewer read it";
  std::vector<std::string> series;
  for (vlist::CListElem* e = opened[0]->series.first; e != nullptr; e = e->next)
    series.push_back(static_cast<dv_trend::CSerieDescriptor*>(e)->itemName);
  EXPECT_EQ(series, (std::vector<std::string>{"LEVEL", "FLOW", "WAVE"}));
  EXPECT_STREQ(opened[0]->FileName, "") << "the template is not the viewer's document";
  EXPECT_NE(opened[0]->DataWindow, nullptr);

  // A template the application names: its keys of the run updated, the
  // others kept, and the file stays.
  {
    std::ofstream named("named.tvi");
    named << "[main]\ntitle = Vlastni\ngraph_length = 5\n[print]\ndone_after_print = TRUE\n";
  }
  t->CopyToNamedViewer("named.tvi", false);
  lines = TemplateLines("named.tvi");
  EXPECT_EQ(Value(lines, "main", "title"), "Vlastni");
  EXPECT_EQ(Value(lines, "main", "graph_length"), "60");
  EXPECT_EQ(Value(lines, "print", "done_after_print"), "FALSE");
  EXPECT_EQ(Value(lines, "x_axis", "data_from"), "15.03.2005, 21:00:40");
  EXPECT_EQ(viewers().size(), 2u);
  fs::remove("named.tvi");

  t->CopyToNamedViewer("missing.tvi", false);
  EXPECT_EQ(viewers().size(), 3u) << "a named template that does not exist: the temporary one";
  EXPECT_EQ(LeftTemplates(), 0u);

  // The first window as it opened: the trend's title, menus, tools,
  // axes, legend and curves over the 60 samples of its graph (the window
  // paints once the framework's pending work ran).
  vtest::PumpOnce();
  opened[0]->InvalidateView();
  ExpectGolden("trend_copy_viewer", vtest::WindowImage(opened[0]));

  const fs::path pdf = fs::temp_directory_path() / ("vi_trace_print_" + std::to_string(::getpid()) + ".pdf");
  fs::remove(pdf);
  setenv("QK_PRINT_FILE", pdf.c_str(), 1);
  t->CopyToTrendViewer(true);
  unsetenv("QK_PRINT_FILE");
  EXPECT_TRUE(fs::exists(pdf)) << "Print writes its PDF";
  EXPECT_EQ(LeftTemplates(), 0u);
  fs::remove(pdf);
  fs::current_path(cwd);
  run.Host.Stop();
}

}  // namespace
