// The data viewer's section compiled by the real compiler (edit mode, on
// the host of the basic instruments) and read into the viewer's model: a
// section with every block, the defaults of an empty one, the keyword
// tables' edge cases and every error with its message and position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_desc/enumerators.h"
#include "qk_vinst/description.h"
#include "../viewer_kit.h"
#include "viewer_host.h"
#include "vi_cdeview/section.h"
#include "vi_dlg/readers.h"

namespace {

using vi_deview_test::CTestViewer;
using vi_deview_test::CViewerSuite;
using vi_basic_test::CSectionCompiler;

// Compiles the source of a data_viewer section with the real compiler, fetches the viewer named dv
// from it and compares the fields of its Chart, or the recorded compile errors, with fixed
// expectations. The source comes from a fixture file or from App, which wraps a few lines under
// test in a valid program. The suite installs the viewer's class manager before its first test and
// puts the host's manager back after the last, which is how the compile reaches the section
// reader. The viewer is fetched through the compiler object, so that object stays in scope while
// the model is read. The last test calls the keyword tables directly and needs no host.
class ViewerSection : public CViewerSuite {
 protected:
  // A section of the given body over two boiler sections and an array.
  static std::string App(const std::string& body) {
    // The body goes in as it stands, so it has to bring its own semicolons. The instrument has to
    // stay named dv: Viewer looks that name up by default.
    return "data\nvar Boiler1;\n  T1 : real;\n  T2 : real;\nend_var;\n"
           "var Boiler2;\n  T1 : real;\nend_var;\n"
           "var\n  flow : real;\n  levels : array[1..10] of real;\nend_var;\nend_data;\n"
           "instrument\n  data_viewer dv;\n" + body + "\n  end_data_viewer;\nend_instrument;\n";
  }
};

TEST_F(ViewerSection, EveryBlockOfAFullSection) {
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile(Fixture("full.qk"))) << c.FirstMessage();
  // A fault read with recovery is recorded while reading goes on, so the error list is checked
  // beside the result of Compile.
  EXPECT_TRUE(c.Errors.empty()) << c.FirstMessage();
  CTestViewer* v = Viewer(c);
  ASSERT_NE(v, nullptr);
  CDataViewerChart& m = v->Chart;
  EXPECT_EQ(m.WindowRect.x, 10);
  EXPECT_EQ(m.WindowRect.height, 300);
  EXPECT_EQ(m.ViewMode, 0u);
  EXPECT_EQ(m.TimeZone, 1u);
  EXPECT_EQ(m.UserRights, kRightsMask);
  EXPECT_EQ(m.HistoryLength, 500u);
  EXPECT_EQ(m.Content, vchart::kContentTitle | vchart::kContentLegend | vchart::kContentToolBar |
                           vchart::kContentYAxis | vchart::kContentXAxis | vchart::kContentGrid);
  // Bits 0, 2 and 4 make 0x15. The comparison is exact, so one tool bit too many fails as well as
  // a missing one.
  EXPECT_EQ(m.ToolContent, 0x1u | 0x4u | 0x10u);
  // From the high byte down the channels are 30, 20 and 10. Since all three differ, a swapped
  // channel order would show here, which a grey could not reveal.
  EXPECT_EQ(m.Options.BackgroundColor, 0x1E140Au);
  // Title.
  EXPECT_EQ(m.Title.Position, 0u);
  EXPECT_EQ(m.Title.Transparent, 0);
  EXPECT_STREQ(m.Title.Text, "Kotelna");
  EXPECT_STREQ(m.Title.Text2, "Teploty");
  EXPECT_EQ(m.Title.Frame, 1);
  // Chart description and its blocks.
  EXPECT_EQ(m.Options.Orientation, vchart::kVertical);
  EXPECT_EQ(m.Options.ChartType, 3u);
  EXPECT_EQ(m.Options.ClusteredValues, vchart::kClusterAvg);
  EXPECT_EQ(m.AxisStyle.Arrange, 1u);
  EXPECT_EQ(m.AxesRatio, 30u);
  EXPECT_EQ(m.slopingChart, 0);
  EXPECT_EQ(m.Grid.MinorGrid, 1);
  EXPECT_EQ(m.Grid.MajorLineStyle, 1u);
  EXPECT_EQ(m.Grid.MinorLineStyle, 3u);
  EXPECT_EQ(m.TimeAxis.Content, vchart::kTimeContentTime);
  EXPECT_EQ(m.TimeAxis.GridCount, 6);
  EXPECT_EQ(m.TimeAxis.Interval, 5400.0);
  EXPECT_STREQ(m.TimeAxis.TimeMask, "HH:mm");
  // The chart holds its text in code page 1250 while this source is UTF-8, so accented literals
  // pass through _cz before the byte comparison. Plain ASCII ones are the same in both.
  EXPECT_STREQ(m.TimeAxis.Label, "Čas"_cz);
  EXPECT_EQ(m.AxisStyle.Position, 1u);
  // Asserted rather than expected, because first and last are cast to axes and read below. With
  // exactly two entries they are also the whole list, so no axis goes unseen.
  ASSERT_EQ(m.Axes->count, 2u) << "one axis in y_axes, one beside it, in source order";
  auto* t = vi_deviewdl::ViewerAxisOf(m.Axes->first);
  EXPECT_STREQ(t->Name, "Teplota");
  EXPECT_STREQ(t->Units, "°C"_cz);
  EXPECT_EQ(t->RangeTo, 200.0);
  EXPECT_EQ(t->HighLimit, 180.0);
  EXPECT_EQ(t->MajorIncrement, 50.0);
  EXPECT_EQ(t->Decimals, 1);
  auto* p = vi_deviewdl::ViewerAxisOf(m.Axes->last);
  EXPECT_STREQ(p->Name, "Tlak");
  EXPECT_EQ(p->ScaleType, vchart::kScaleLog);
  EXPECT_EQ(m.Legend.Position, 3u);
  EXPECT_EQ(m.ValuesWindow.Decimals, 3);
  EXPECT_EQ(m.Table.Decimals, 1u);
  EXPECT_STREQ(m.Table.DateMask, "dd.MM.yyyy");
  EXPECT_EQ(m.Statistics.Position.width, 300);
  EXPECT_EQ(m.Statistics.Content, 0x1u | 0x4u);
  EXPECT_STREQ(m.StatisticsRows[3].Title, "Průměr"_cz);
  EXPECT_EQ(m.StatisticsRows[3].Length, 10u);
  EXPECT_EQ(m.StatisticsRows[3].Precision, 3u);
  EXPECT_EQ(m.Statistics.HeadTextColor, 0xFF0000u);
  EXPECT_EQ(m.Grid.LowLimitColor, 0xFF0000u);
  EXPECT_EQ(m.Options.BlinkColor, 0x0000FFu);
  // Groups, the active one by name, the masks and the print setup.
  ASSERT_EQ(m.Groups->count, 2u);
  // Groups are numbered from 1, so a count of 2 gives the numbers 1 and 2. ActiveGroup counts the
  // same way, which leaves its 0 in an empty section to stand for no group.
  vchart::CDataGroup* g1 = m.Groups->GroupAt(1);
  EXPECT_STREQ(g1->Name, "kotle");
  EXPECT_STREQ(g1->Title, "Kotle");
  ASSERT_EQ(g1->Items->count, 2u);
  const vchart::CGroupItem* i1 = vchart::ItemOf(g1->Items->first);
  EXPECT_STREQ(i1->Name, "Boiler1.T1");
  EXPECT_EQ(i1->LineWidth, 3);
  EXPECT_EQ(i1->Color, 0x00FF00);
  EXPECT_STREQ(i1->Description, "Kotel 1");
  // A name with wildcards stays one entry as written, even after ReadSelf has bound the group
  // elements. It is not replaced by the elements it matches, hence the count of two above.
  EXPECT_STREQ(vchart::ItemOf(g1->Items->last)->Name, "Boil*.T?");
  vchart::CDataGroup* g2 = m.Groups->GroupAt(2);
  ASSERT_EQ(g2->Items->count, 2u);
  EXPECT_STREQ(vchart::ItemOf(g2->Items->first)->Name, "levels");
  // The index of an array element is kept apart from its name: Name is the bare levels and the 3
  // stands here. Code that compares names must look at both to tell two elements of one array
  // apart.
  EXPECT_EQ(vchart::ItemOf(g2->Items->first)->ArrayIndex, 3);
  EXPECT_STREQ(vchart::ItemOf(g2->Items->first)->Mask, "0.0");
  EXPECT_STREQ(vchart::ItemOf(g2->Items->last)->Name, "flow");
  EXPECT_EQ(m.ActiveGroup, 2u);
  ASSERT_EQ(m.Masks.count, 1u);
  EXPECT_TRUE(m.Masks.Match("Boiler1", "T2"));
  EXPECT_EQ(m.PrintSetup.FirstPageNumber, 3u);
  EXPECT_EQ(m.PrintSetup.Zooming, 1u);
  EXPECT_EQ(m.PrintSetup.IntervalType, 1u);
  EXPECT_EQ(m.PrintSetup.TimeInterval, 7200.0);
  EXPECT_EQ(m.PrintSetup.Header.Visible, 1);
  EXPECT_STREQ(m.PrintSetup.Header.Parts[0].Lines[0].Text, "Kotelna");
  EXPECT_STREQ(m.PrintSetup.Header.Parts[1].Lines[1].Text, "Strana");
}

TEST_F(ViewerSection, AnEmptySectionShowsNothingAndOffersNoCommand) {
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile(App(""))) << c.FirstMessage();
  CTestViewer* v = Viewer(c);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Chart.Content, 0u);
  EXPECT_EQ(v->Chart.ToolContent, 0u);
  // Leaving a key out does not always mean zero. The two masks above end up empty, while the time
  // labels and the history length of 1000 fall back to working values.
  EXPECT_EQ(v->Chart.TimeAxis.Content, kDefaultTimeContent) << "labelled with time and date";
  EXPECT_EQ(v->Chart.HistoryLength, 1000u);
  EXPECT_EQ(v->Chart.ActiveGroup, 0u);
}

// The keyword tables at the section: the words outside their tables.
TEST_F(ViewerSection, KeywordTablesOfTheBlocks) {
  {
    // Each source gets a compiler of its own in its own scope, so neither errors nor a model carry
    // over from one case to the next.
    CSectionCompiler c;
    // Neither diagonal nor bars is a word these two keys know, yet the compile has to succeed:
    // here an unknown word falls back quietly instead of being reported.
    ASSERT_TRUE(c.Compile(App("chart_description; orientation = diagonal; clustered_values = bars; "
                              "end_chart_description;\ncontent = title, time_stamp;\n")))
        << c.FirstMessage();
    const CDataViewerChart& m = Viewer(c)->Chart;
    EXPECT_EQ(m.Options.Orientation, 0u) << "diagonal reads as horizontal";
    // The two fallbacks differ. An unknown orientation is stored as 0, while an unknown clustering
    // word writes nothing, so the value the chart started with remains.
    EXPECT_EQ(m.Options.ClusteredValues, vchart::kClusterExtMid) << "an unknown word leaves the value";
    EXPECT_EQ(m.Content, vchart::kContentTitle);
    // The word time_stamp stands in the content list but ends up as a flag of the time axis, added
    // to its default flags. Content itself therefore holds the title bit and nothing else.
    EXPECT_EQ(m.TimeAxis.Content, kDefaultTimeContent | vchart::kTimeContentStamp);
  }
  {
    // An unknown content word is a compile error; the section reads on
    // after its ";". An axis block without keys adds no axis.
    CSectionCompiler c;
    // The history key stands behind the faulty list on purpose: reading 7 instead of the default
    // 1000 proves that the reader picked up again after the semicolon.
    c.Compile(App("content = title, foo;\nhistory = 7;\n"
                  "chart_description; axis_element; end_axis_element; end_chart_description;\n"));
    ASSERT_FALSE(c.Errors.empty());
    // Recorded errors are compared as UTF-8, so this literal needs no _cz, unlike the texts held
    // in the chart.
    EXPECT_EQ(c.Errors[0], "Neznámé klíčové slovo");
    const CDataViewerChart& m = Viewer(c)->Chart;
    EXPECT_EQ(m.HistoryLength, 7u);
    EXPECT_EQ(m.Axes->count, 0u);
  }
  {
    CSectionCompiler c;
    // For shadow the successful compile is the whole check: both blocks accept the key, while in
    // other blocks the same word is an error.
    ASSERT_TRUE(c.Compile(App("title; position = center; shadow = true; end_title;\n"
                              "chart_description; grid; shadow = true; end_grid; end_chart_description;\n")))
        << c.FirstMessage();
    EXPECT_EQ(Viewer(c)->Chart.Title.Position, 2u);
  }
}

// A mask_element block with only a section mask admits every element of
// the sections it matches; another identifier is passed over, and the ";"
// after it is no identifier.
TEST_F(ViewerSection, MaskElementBlocks) {
  {
    CSectionCompiler c;
    ASSERT_TRUE(c.Compile(App("mask_element; section_mask = 'Boil*'; end_mask_element;\n"))) << c.FirstMessage();
    vi_dlg::CMaskList& masks = Viewer(c)->Chart.Masks;
    ASSERT_EQ(masks.count, 1u);
    const auto* m = static_cast<const vi_dlg::CMaskItem*>(masks.first);
    EXPECT_STREQ(m->SectionMask, "Boil*");
    EXPECT_STREQ(m->ElementMask, "");
    EXPECT_TRUE(masks.Match("Boiler2", "anything"));
    // Both halves have to fit. T1 would pass the empty element mask, but Other already fails
    // against Boil*.
    EXPECT_FALSE(masks.Match("Other", "T1"));
  }
  {
    CSectionCompiler c;
    EXPECT_FALSE(c.Compile(App("mask_element; shadow; end_mask_element;\n")));
    EXPECT_EQ(c.FirstMessage(), "E001: Očekáván identifikátor - ;");
  }
}

// One row of the error table. The token in at is searched for in the fixture's own text, so it is
// spelled as in the source: for E008 the message says x, while at holds 'x' with its quotes, and
// the position is measured behind the closing quote.
struct TErrorCase {
  const char* what;
  const char* file;  // of tests/data/section/errors
  const char* message;  // UTF-8
  const char* at;       // the token the error points behind
};

// Joining the fixture with the parameter interface makes each table row a test that passes or
// fails by itself, while the host is started once for all the rows.
class ViewerSectionErrors : public ViewerSection, public ::testing::WithParamInterface<TErrorCase> {};

// Every message of the section: the compile fails with it (or, for the
// faults read with recovery, reports it and goes on).
TEST_P(ViewerSectionErrors, MessageAndPosition) {
  const TErrorCase& e = GetParam();
  vi_deview_test::CPositionCompiler c;
  const std::string text = Fixture(std::string("errors/") + e.file);
  c.Compile(text);
  EXPECT_EQ(c.FirstMessage(), e.message) << e.what;
  // Guards the access to Positions[0] below. CPositionCompiler notes a position only for a call
  // that brings a message.
  ASSERT_FALSE(c.Positions.empty()) << e.what;
  // It points behind the token it names (within the blank after it).
  const std::size_t at = text.find(e.at, text.find("data_viewer dv;"));
  // A fixture without the viewer header or without the token gives npos, and adding a length to
  // that would wrap round to a small, meaningless offset.
  ASSERT_NE(at, std::string::npos) << e.what;
  // A two-character token at offset 200 is expected at 202, and 201 to 203 pass. The compiler
  // counts code page 1250 bytes but the fixture is UTF-8, where an accented Czech letter takes two
  // bytes, so each one ahead of the token moves the two offsets apart by one.
  EXPECT_NEAR(double(c.Positions[0]), double(at + std::strlen(e.at)), 1.0) << e.what;

}

// Where a message ends in a token, that is usually the one the position follows. The empty group
// is different: it names g but points behind end_data_group, since the reader cannot know before
// the end that no entry came.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ViewerSectionErrors,
    ::testing::Values(
        TErrorCase{"E001", "e001.qk", "E001: Očekáván identifikátor - 12", "12"},
        TErrorCase{"E002", "e002.qk", "E002: Očekáván identifikátor - 5", "5"},
        TErrorCase{"E003", "e003.qk", "E003: Očekáván identifikátor - size", "size"},
        TErrorCase{"E004", "e004.qk", "E004: Neznámý identifikátor - shadow", "shadow"},
        TErrorCase{"E005", "e005.qk", "E005: Očekáván identifikátor - rows", "rows"},
        TErrorCase{"E006", "e006.qk", "E006: Očekáván identifikátor - shadow", "shadow"},
        TErrorCase{"E007 unknown", "e007_unknown.qk", "E007: Očekáván identifikátor - zoom", "zoom"},
        TErrorCase{"E007 value", "e007_value.qk", "E007: Očekáván identifikátor - time_interval", "time_interval"},
        TErrorCase{"E008", "e008.qk", "E008: Očekáván identifikátor - x", "'x'"},
        TErrorCase{"E011 token", "e011_token.qk", "E011: Očekáván identifikátor - 12", "12"},
        TErrorCase{"E011 word", "e011_word.qk", "E011: Neznámé klíčové slovo - shadow", "shadow"},
        TErrorCase{"E012", "e012.qk", "E012: Očekáván identifikátor - 5", "5"},
        TErrorCase{"E013", "e013.qk", "E013: Očekáván identifikátor - 5", "5"},
        TErrorCase{"E014", "e014.qk", "E014: Očekáván identifikátor - 5", "5"},
        TErrorCase{"E015", "e015.qk", "E015: Očekáván identifikátor - rows", "rows"},
        TErrorCase{"E016", "e016.qk", "E016: Očekáván identifikátor - rows", "rows"},
        TErrorCase{"chart type", "chart_type.qk", "Neznámý typ grafu.", "bars"},
        TErrorCase{"axis key", "axis_key.qk", "Neznámý identifikátor", "shadow"},
        TErrorCase{"empty group", "empty_group.qk", "Prázdná skupina dat - g", "end_data_group;"},
        TErrorCase{"title position", "title_position.qk", "Neznámé klíčové slovo - top", "top"},
        TErrorCase{"user rights", "user_rights.qk", "E011: Neznámé klíčové slovo - some", "some"},
        TErrorCase{"colors", "colors.qk", "Neznámé klíčové slovo", "shadow"}));

// Faults of a data-element reference cost the entry only: a compile error,
// and reading goes on after the ";".
TEST_F(ViewerSection, ElementReferenceFaultsDropTheEntry) {
  struct TCase {
    const char* file;
    const char* message;
  };
  const TCase cases[] = {
      {"element_out_of_bounds.qk", "Index do pole mimo definovamý rozsah:"},
      {"element_no_lbracket.qk", "Očekávána ["},
      {"element_no_rbracket.qk", "Očekávána ]"},
      {"element_no_identifier.qk", "Očekáván identifikátor"},
  };
  for (const TCase& k : cases) {
    CSectionCompiler c;
    // The result of Compile is left aside, since these faults are recorded while reading goes on.
    // The error list and the model tell the outcome.
    c.Compile(Fixture(std::string("errors/") + k.file));
    ASSERT_FALSE(c.Errors.empty()) << k.file;
    EXPECT_EQ(c.Errors[0], k.message) << k.file;
    CTestViewer* v = Viewer(c);
    ASSERT_NE(v, nullptr) << k.file;
    ASSERT_EQ(v->Chart.Groups->count, 1u) << k.file;
    const vchart::CGroupItemList* items = v->Chart.Groups->GroupAt(1)->Items;
    ASSERT_EQ(items->count, 1u) << k.file << ": the faulty entry is dropped";
    // The name matters as much as the count: it shows that the sound entry survived and the faulty
    // one went, not the other way round.
    EXPECT_STREQ(vchart::ItemOf(items->first)->Name, "flow");
  }
}

// The two deviations of the statistics content are taken into the set
// and read, but they have no row: nothing else changes.
TEST_F(ViewerSection, DeviationsAreAcceptedAndFillNoRow) {
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile(Fixture("deviations.qk"))) << c.FirstMessage();
  EXPECT_TRUE(c.Errors.empty()) << c.FirstMessage();
  const CDataViewerChart& m = Viewer(c)->Chart;
  // Bits 1, 9 and 10 add up to 2 + 512 + 1024 = 1538. The two deviations have to stay in the set
  // although no row belongs to them.
  EXPECT_EQ(m.Statistics.Content, (1u << 1) | (1u << 9) | (1u << 10));
  // A chart that has read nothing supplies the default titles and lengths, so the test need not
  // repeat them and follows when they change.
  const CDataViewerChart fresh;
  for (DWORD k = 0; k < kStatisticsRows; ++k) {
    EXPECT_STREQ(m.StatisticsRows[k].Title, fresh.StatisticsRows[k].Title) << k;
    EXPECT_EQ(m.StatisticsRows[k].Length, fresh.StatisticsRows[k].Length) << k;
  }
}

using viewer_test_kit::CTitleRecorder;

TEST_F(ViewerSection, TitleKeysToTheInspectorInOrder) {
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile(Fixture("full.qk"))) << c.FirstMessage();
  CTestViewer* v = Viewer(c);
  CTitleRecorder r;
  vi_cdeview::DescribeTitleProperties(v->Chart.Title, v, &r);
  // Words and Set run in parallel with 14 entries each: index 3 is text, index 12 is frame. A new
  // key has to enter both lists at the same place. Position counts as set although left is stored
  // as 0, so a zero does not mean that a key was absent.
  EXPECT_EQ(r.Words, (std::vector<std::string>{"position", "transparent", "refresh_title", "text", "font", "text_color",
                                               "text_2", "font_2", "text_color_2", "group_font", "group_text_color",
                                               "paper_color", "frame", "frame_color"}));
  // left, not transparent, a text, a second text and a frame were given.
  EXPECT_EQ(r.Set, (std::vector<bool>{true, true, false, true, false, false, true, false, false, false, false, false,
                                      true, false}));
  CTitleRecorder defaults;
  const CDataViewerChart fresh;
  vi_cdeview::DescribeTitleProperties(fresh.Title, v, &defaults);
  EXPECT_EQ(std::count(defaults.Set.begin(), defaults.Set.end(), true), 0) << "a default title sets nothing";
}

TEST(ViewerKeywordTables, WordsAndNumbers) {
  INT type = 0;
  EXPECT_TRUE(vi_dlg::TextToChartType(31, "line_marker", type));
  EXPECT_EQ(type, 2);
  EXPECT_FALSE(vi_dlg::TextToChartType(31, "bars", type));
  // A failed lookup still writes its result: the 2 found before is replaced by -1, so callers
  // cannot count on keeping their old value.
  EXPECT_EQ(type, -1);
  char word[16] = {};
  EXPECT_FALSE(vi_dlg::ChartTypeToText(7, sizeof word - 1, word));
  // A number outside the table answers false but still yields a usable word, the fallback line.
  EXPECT_STREQ(word, "line");
  EXPECT_TRUE(vi_dlg::LineStyleToText(4, sizeof word - 1, word));
  EXPECT_STREQ(word, "dash_dot_dot");
  DWORD v = 9;
  EXPECT_TRUE(vi_dlg::TextToZooming(31, "fill", v));
  EXPECT_EQ(v, 1u);
  EXPECT_TRUE(vi_dlg::TextToTimeZone(31, "UTC", v));
  EXPECT_EQ(v, 0u) << "words are case-sensitive";
  EXPECT_FALSE(vi_dlg::TextToUserRights(31, "any", v));
  EXPECT_EQ(v, 0u);
  EXPECT_TRUE(vi_cdeview::TextToChart3DType(31, "cylinder", type));
  EXPECT_EQ(type, 3);
  EXPECT_FALSE(vi_cdeview::Chart3DTypeToText(5, sizeof word - 1, word));
  EXPECT_STREQ(word, "line");
  DWORD pos = 7;
  EXPECT_FALSE(vi_cdeview::TextToLegendPosition("middle", pos));
  // Another fallback again: an unknown legend position overwrites the 7 with 1 instead of leaving
  // it.
  EXPECT_EQ(pos, 1u);
  EXPECT_TRUE(vi_cdeview::TextToTimeAxisPosition("up", pos));
  EXPECT_EQ(pos, 1u);
  EXPECT_TRUE(vi_cdeview::TextToAxisPosition("up", pos));
  // The same word has a different number in each table: up is 1 for the time axis and 0 for a
  // value axis, so the two lookups must not be exchanged.
  EXPECT_EQ(pos, 0u);
  char end[16] = {};
  vi_dlg::MakeEndKeyword(9, "data_group", sizeof end - 1, end);
  EXPECT_STREQ(end, "end_data_group");
  char cut[8] = {};
  // Lengths are passed as the highest index. The 9 covers the ten characters of data_group, and
  // the 6 admits seven characters, end_ and dat, which leaves the eighth byte of the array for the
  // terminator.
  vi_dlg::MakeEndKeyword(9, "data_group", 6, cut);
  EXPECT_STREQ(cut, "end_dat") << "cut at the capacity";
}

}  // namespace
