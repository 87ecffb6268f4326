// The viewer models' own rules, without an application: indexed and
// qualified names, the mask list's tests, the series list's step range,
// the print setup's defaults, texts by name, measured heights and its
// settings form, the group and time-zone arguments of procedures, and the
// chart models' defaults, copies and lists.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "chart_views.h"
#include "qk/cp1250.h"
#include "qk_net/value.h"
#include "utilkit/dstring.h"
#include "vchart/init.h"
#include "qk_vinst/instrument.h"
#include "vi_deviewdl/chart.h"
#include "vi_dlg/groups.h"
#include "vi_dlg/names.h"
#include "vi_dlg/fonts.h"
#include "vi_dlg/print.h"
#include "vi_dlg/readers.h"
#include "vchtool/settings.h"

namespace {

using qk::DWORD;
using qk::INT;

TEST(ViewerNames, IndexedAndQualifiedNames) {
  // Expected outcome of one split; when ok is false, name and index are still checked, because a
  // refused text keeps its leading name and resets the index.
  struct TCase {
    const char* text;
    const char* name;
    INT index;
    bool ok;
  };
  // Only a closed pair of brackets around a number that fits INT counts as an index. A refused
  // text gives the part before its first bracket and index 0: "temp[x]" yields "temp" and 0. The
  // sign is accepted, so "t[-2]" gives -2, while 99999999999 exceeds 32 bits and is refused rather
  // than wrapped.
  const TCase cases[] = {
      {"temp[3]", "temp", 3, true},   {"temp", "temp", 0, false}, {"temp]3[", "temp", 0, false},
      {"temp[x]", "temp", 0, false},  {"t[-2]", "t", -2, true},   {"t[]", "t", 0, false},
      {"t[99999999999]", "t", 0, false},
  };
  for (const TCase& c : cases) {
    char name[16] = {};
    // No case expects 7, so an index that the call leaves unwritten fails the check below, also
    // for the refused texts.
    INT index = 7;
    // The size argument is the number of characters without the terminating zero, here 15 for a
    // buffer of 16.
    EXPECT_EQ(vi_dlg::SplitIndexedName(c.text, sizeof name - 1, name, index), c.ok) << c.text;
    EXPECT_STREQ(name, c.name) << c.text;
    EXPECT_EQ(index, c.index) << c.text;
  }
  char out[32] = {};
  vi_dlg::MakeIndexedName("levels", 12, sizeof out - 1, out);
  EXPECT_STREQ(out, "levels[12]");
  // The section name --NONAME-- stands for no section: the element is named alone, without a dot,
  // whereas section s gives "s.a".
  vi_dlg::MakeElementName("--NONAME--", "a", sizeof out - 1, out);
  EXPECT_STREQ(out, "a");
  vi_dlg::MakeElementName("s", "a", sizeof out - 1, out);
  EXPECT_STREQ(out, "s.a");
  char q[32] = "--NONAME--.flow";
  // The inverse for a finished name: the placeholder and its dot are cut in place, and a name with
  // a real section such as Boiler1.T1 stays untouched.
  vi_dlg::StripUnnamedSection(sizeof q - 1, q);
  EXPECT_STREQ(q, "flow");
  char kept[32] = "Boiler1.T1";
  vi_dlg::StripUnnamedSection(sizeof kept - 1, kept);
  EXPECT_STREQ(kept, "Boiler1.T1");
  EXPECT_TRUE(vi_dlg::IsMask("Boil*"));
  EXPECT_TRUE(vi_dlg::IsMask("T?"));
  EXPECT_FALSE(vi_dlg::IsMask("T1"));
  // Without an engine every index is in bounds (nothing says otherwise).
  EXPECT_TRUE(vi_dlg::IndexInBounds(nullptr, "levels", 99));
}

TEST(ViewerMasks, TheListsTests) {
  vi_dlg::CMaskList empty;
  EXPECT_TRUE(empty.MatchSection("s1"));
  EXPECT_TRUE(empty.MatchElement("x"));
  EXPECT_FALSE(empty.Match("s1", "x")) << "an empty list admits nothing for Match";
  vi_dlg::CMaskList list;
  // The order of the two entries matters: the one without a section mask has to come first for the
  // MatchSection checks below.
  list.Add("", "x*");
  list.Add("s*", "*");
  EXPECT_FALSE(list.MatchSection("s1")) << "the first entry, without a section mask, decides";
  EXPECT_TRUE(list.MatchSection(""));
  EXPECT_TRUE(list.MatchElement("x1"));
  EXPECT_TRUE(list.MatchElement("anything")) << "the second entry's *";
  // Match needs both masks of the same entry to fit. For "s1" and "y" the first entry fails on x*,
  // and the second fits with s* and *. For "other" and "y" the first fails on the element and the
  // second on the section, so nothing admits it.
  EXPECT_TRUE(list.Match("s1", "y"));
  EXPECT_TRUE(list.Match("other", "x2")) << "an empty section mask matches every section";
  EXPECT_FALSE(list.Match("other", "y"));
  // The qualified name is taken apart at the dot and tested as section s9 with element y, which
  // the second entry admits.
  EXPECT_TRUE(list.MatchQualified("s9.y"));
  vi_dlg::CMaskItem copy;
  // The copy carries the section mask, and an entry added from plain text has no constant assigned
  // to its section.
  static_cast<vi_dlg::CMaskItem*>(list.last)->CopyTo(copy);
  EXPECT_STREQ(copy.SectionMask, "s*");
  EXPECT_EQ(copy.SectionConstant, vi_dlg::kNoConstant);
}

// A history series expects the step of the instrument that drives the
// viewer, unlimited without one; every series takes 2.5 steps without a
// value as a gap, and the list's step range follows.
TEST(ViewerSeries, GapTimesFollowTheInstrumentsStep) {
  // Steps are in milliseconds but gap limits are in days, the unit of the Julian dates on the
  // axis, so the expected values are divided by this.
  constexpr double kMsPerDay = 86400000.0;
  // The largest signed 32-bit value serves as the step without limit; a timer step of 0 is turned
  // into it as well, not into a gap of zero length.
  constexpr DWORD kUnlimited = 0x7FFFFFFF;
  struct TCase {
    const char* What;
    bool Driven;  // an instrument drives the chart
    DWORD TimerFlags;
    DWORD TimerStep;
    DWORD HistoryStep;  // the step the history series expects
  } cases[] = {
      {"no instrument", false, 0, 0, kUnlimited},
      {"an instrument without a timer", true, 0, 0, kUnlimited},
      {"a time step of 2 s", true, qk_vinst::tfPresent | qk_vinst::tfTimeStep, 2000, 2000},
      {"a time step of 0", true, qk_vinst::tfPresent | qk_vinst::tfTimeStep, 0, kUnlimited},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Declared before the chart, so it is destroyed after it; the chart holds a plain pointer to
    // this instrument.
    qk_vinst::CInstrument owner;
    owner.TimerInfo.Flags = c.TimerFlags;
    owner.TimerInfo.Step = c.TimerStep;
    CDataViewerChart chart;
    // The chart has no series list until this call, so it has to come before ViewerSeries() is
    // dereferenced.
    chart.ResetLists();
    chart.Instrument = c.Driven ? &owner : nullptr;
    vi_deviewdl::CViewerSeriesList& list = *chart.ViewerSeries();
    list.AddSeries("s", "h", "", 0, vi_deviewdl::kSourceHistory);
    // AddSeries makes the new series the current one, so its pointer is fetched before the next
    // one is added.
    auto* history = vi_deviewdl::ViewerSeriesOf(list.current);
    list.AddSeries("s", "l", "", 0, vi_deviewdl::kSourceLive);
    auto* live = vi_deviewdl::ViewerSeriesOf(list.current);
    live->TimeStep = 400;
    list.AddSeries("s", "u", "", 0, vi_deviewdl::kSourceLive);
    auto* undefined = vi_deviewdl::ViewerSeriesOf(list.current);
    undefined->TimeStep = vi_deviewdl::kStepUndefined;
    // Preset to a value other than -1, so the check proves that UpdateGapTimes writes the limit
    // for an undefined step too.
    undefined->GapLimit = 1.0;
    chart.UpdateGapTimes();
    EXPECT_EQ(history->TimeStep, c.HistoryStep);
    // With a step of 2000 ms the limit is 5000 ms, about 5.8e-5 days; the unlimited step gives
    // about 62 days. The factor 2.5 makes the product a double, so the large step does not
    // overflow.
    EXPECT_NEAR(history->GapLimit, c.HistoryStep * 2.5 / kMsPerDay, 1e-9);
    EXPECT_EQ(live->TimeStep, 400u) << "a live series keeps its element's step";
    // 400 ms times 2.5 is 1000 ms, whatever timer the instrument has.
    EXPECT_NEAR(live->GapLimit, 1000.0 / kMsPerDay, 1e-12);
    EXPECT_EQ(undefined->GapLimit, -1.0) << "an undefined step has no gap";
    // The live series' 400 ms is below the history step in each of the cases, so the minimum is
    // 400; the undefined step does not lower it but shows up as the maximum.
    EXPECT_EQ(list.MinStep, std::min(400u, c.HistoryStep));
    EXPECT_EQ(list.MaxStep, vi_deviewdl::kStepUndefined);
    chart.Done();
  }
}

TEST(ViewerSeries, StepRangeAndTheSmallestStep) {
  vi_deviewdl::CViewerSeriesList list;
  // Binding an empty list must work and leaves the range at 1 to 1, so the smallest step is 1 and
  // not 0.
  list.BindAll();
  EXPECT_EQ(list.Kind1Count + list.Kind2Count, 0u);
  EXPECT_EQ(list.MinStep, 1u);
  EXPECT_EQ(list.MaxStep, 1u);
  EXPECT_EQ(list.GetMinStep(), 1);
  // The undefined step stands between the two real ones, so neither the first nor the last series
  // alone can give the right range.
  for (DWORD step : {500u, vi_deviewdl::kStepUndefined, 200u}) {
    // The step doubles as the name because the list refuses a second series with the same name and
    // index.
    list.AddSeries("s", std::to_string(step).c_str(), "", 0, vi_deviewdl::kSourceLive);
    vi_deviewdl::ViewerSeriesOf(list.current)->TimeStep = step;
  }
  // The steps were written straight into the series after they were added, so the range has to be
  // recomputed before it is read.
  list.UpdateStepRange();
  EXPECT_EQ(list.MinStep, 200u);
  EXPECT_EQ(list.MaxStep, vi_deviewdl::kStepUndefined) << "compared unsigned";
  EXPECT_EQ(list.GetMinStep(), 200);
  // One history series is enough to make the smallest step 0. No UpdateStepRange comes between, so
  // GetMinStep looks at the source kinds itself instead of relying on the stored MinStep of 200.
  vi_deviewdl::ViewerSeriesOf(list.first)->SourceKind = vi_deviewdl::kSourceHistory;
  EXPECT_EQ(list.GetMinStep(), 0) << "a series of source kind 1";
  // The same name and index twice: one series, the first stays current.
  vi_deviewdl::CViewerSeriesList twice;
  twice.AddSeries("s", "a", "osa", 0, vi_deviewdl::kSourceLive);
  vlist::CListElem* first = twice.current;
  // The axis name plays no part in the comparison: the second call is refused, and the series
  // keeps the axis "osa" it was added with.
  EXPECT_FALSE(twice.AddSeries("s", "a", "jina", 0, vi_deviewdl::kSourceLive));
  EXPECT_EQ(twice.count, 1u);
  EXPECT_EQ(twice.current, first);
  EXPECT_STREQ(vi_deviewdl::ViewerSeriesOf(first)->AxisName, "osa");
  // Removal takes the series out of the list without freeing it, so the test keeps the pointer in
  // first and deletes the object itself.
  twice.RemoveCurrent();
  EXPECT_EQ(twice.count, 0u);
  delete vi_deviewdl::ViewerSeriesOf(first);
  // All undefined: no smallest step.
  vi_deviewdl::CViewerSeriesList undefined;
  undefined.AddSeries("s", "u", "", 0, vi_deviewdl::kSourceLive);
  vi_deviewdl::ViewerSeriesOf(undefined.current)->TimeStep = vi_deviewdl::kStepUndefined;
  undefined.UpdateStepRange();
  // The undefined marker is never returned as a step; callers get 0 instead.
  EXPECT_EQ(undefined.GetMinStep(), 0);
  // Without an engine: colour 0xFF0000 even for a colour of its own.
  auto* s = vi_deviewdl::ViewerSeriesOf(undefined.first);
  s->Color = 0x00FF00;
  std::int32_t colour = 0;
  s->GetColor(nullptr, colour);
  EXPECT_EQ(colour, vi_deviewdl::kDefaultSeriesColour);
  EXPECT_EQ(vi_deviewdl::CViewerSeries::ValueKindOfType(qk_def::vtBoolean), vi_deviewdl::kValueBoolean);
  EXPECT_EQ(vi_deviewdl::CViewerSeries::ValueKindOfType(qk_def::vtString), vi_deviewdl::kValueString);
  EXPECT_EQ(vi_deviewdl::CViewerSeries::ValueKindOfType(qk_def::vtInt16), vi_deviewdl::kValueNumeric);
  EXPECT_EQ(vi_deviewdl::CViewerSeries::ValueKindOfType(qk_def::vtBuffer), vi_deviewdl::kValueOther);
  list.Clear();
  undefined.Clear();
}

// Starts the views and the chart library once, before the first test of the suite, because the
// tests create and measure real fonts and build whole charts.
class ViewerPrint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    chart_test::StartViews();
    vchart::Init_();
  }
};

TEST_F(ViewerPrint, DefaultsTextsByNameAndHeights) {
  vi_dlg::CPrintSetup p;
  EXPECT_TRUE(p.IsDefault());
  // Half a second away from the default of 60 already counts as a change. Each field is put back
  // before the next is altered, so the checks test one difference at a time.
  p.TimeInterval = 60.5;
  EXPECT_FALSE(p.IsDefault());
  p.TimeInterval = 60;
  p.FirstPageNumber = 0;
  EXPECT_FALSE(p.IsDefault());
  p.FirstPageNumber = 1;
  // Texts are addressed by the words of the settings form: header or footer, part and line. The
  // words are compared with their case, so "Footer" is refused below, and so is line "3".
  ASSERT_TRUE(vi_dlg::SetPrintText(p, "footer", "middle_part", "2", "Strana"));
  EXPECT_FALSE(p.IsDefault()) << "a footer switched off but with a text";
  char text[32] = {};
  ASSERT_TRUE(vi_dlg::GetPrintText(p, "footer", "middle_part", "2", sizeof text - 1, text));
  EXPECT_STREQ(text, "Strana");
  EXPECT_FALSE(vi_dlg::SetPrintText(p, "footer", "right_part", "2", "x")) << "the part is spelled righ_part";
  EXPECT_FALSE(vi_dlg::SetPrintText(p, "Footer", "middle_part", "2", "x"));
  EXPECT_FALSE(vi_dlg::GetPrintText(p, "header", "left_part", "3", sizeof text - 1, text));
  // A line with a font of its own is not empty.
  vi_dlg::CPrintPart part;
  EXPECT_TRUE(part.IsEmpty());
  // IsEmpty looks at fonts as well as texts and reaches the line at index 2.
  part.Lines[2].Font = vgr::GetFont2(vgr::ffSwiss, 14, 0, vgr::GetResolution());
  EXPECT_FALSE(part.IsEmpty());
  // The test obtained this font itself and has to hand it back, as it does for the header fonts
  // further down.
  vgr::ReleaseFont(part.Lines[2].Font);
  // Heights: rows of the tallest text among the parts, 5 apart, 10 more.
  vi_dlg::CPrintSetup m;
  m.Header.Visible = 1;
  // Without texts the height stays 0; the extra 10 is not added to an empty header.
  m.MeasureHeaderFooter();
  EXPECT_EQ(m.HeaderHeight, 0) << "a visible header without texts";
  // The two texts sit in different parts and in different rows, so their heights add up. In the
  // same row only the taller one would count.
  m.Header.Parts[0].Lines[0].Font = vgr::GetFont2(vgr::ffSwiss, 12, 0, vgr::GetResolution());
  m.Header.Parts[1].Lines[1].Font = vgr::GetFont2(vgr::ffSwiss, 18, 0, vgr::GetResolution());
  vchtool::SetText(m.Header.Parts[0].Lines[0].Text, "Kotelna");
  vchtool::SetText(m.Header.Parts[1].Lines[1].Text, "Strana");
  // Set before the second measuring because that call copies it to PageCounter and also fills in
  // the date and time texts.
  m.FirstPageNumber = 4;
  m.MeasureHeaderFooter();
  const INT h1 = vgr::GetTextD(m.Header.Parts[0].Lines[0].Font), h2 = vgr::GetTextD(m.Header.Parts[1].Lines[1].Font);
  // If the two texts were 16 and 24 high, the header would take 16 + 5 + 24 + 5 + 10 = 60; the 5
  // also follows the last row.
  EXPECT_EQ(m.HeaderHeight, h1 + 5 + h2 + 5 + 10);
  EXPECT_EQ(m.FooterHeight, 0);
  EXPECT_EQ(m.PageCounter, 4u);
  EXPECT_NE(m.DateText[0], 0);
  EXPECT_EQ(std::strlen(m.TimeText), 8u) << "HH:mm:ss";
  vgr::ReleaseFont(m.Header.Parts[0].Lines[0].Font);
  vgr::ReleaseFont(m.Header.Parts[1].Lines[1].Font);
}

// The settings form: the block's keys in their order with the values
// written, read back to the same record; reading compares exactly and
// falls back to the defaults.
TEST_F(ViewerPrint, SettingsFormWritesTheBlockAndReadsItBack) {
  // The process id in the name keeps test programs running at the same time from using the same
  // file.
  const std::string path = ::testing::TempDir() + "qk_print_setup_" + std::to_string(::getpid()) + ".qks";
  // Leaves an empty file on the disk, closed at the end of the statement, so that the Load below
  // has something to open.
  std::ofstream(path, std::ios::binary).flush();
  vi_dlg::CPrintSetup p;
  p.IntervalType = 1;
  // 5400 seconds are 1 hour and 30 minutes, which the file holds as "1h, 30m".
  p.TimeInterval = 5400;
  p.FirstPageNumber = 3;
  p.Header.Visible = 1;
  vchtool::SetText(p.Header.Parts[2].Lines[1].Text, "Strana");
  vgr::TFontInfoEx info;
  // Ten points turned into pixels: at 96 dots per inch 10 * 96 / 72 is about 13, stored as a
  // negative height. The file gets the size in points again, so the text does not depend on the
  // resolution.
  info.Height = -vgr::MulDiv(10, vgr::GetResolution(), 72);
  info.Weight = vgr::fwBold;
  std::snprintf(info.FaceName, sizeof info.FaceName, "Arial");
  p.Header.Parts[0].Lines[0].Font = vgr::GetFontEx(info);
  {
    vchtool::CSettingsFile f;
    ASSERT_TRUE(f.Load(path.c_str()));
    ASSERT_TRUE(f.CreateSection(255, "DataViewer1"));
    vi_dlg::WritePrintSetupSettings(p, f, 2);
    // The block has to be saved before the second settings object loads the file by its path.
    ASSERT_TRUE(f.Save());
    f.Done();
  }
  // The file holds the font as text, so the font object is not needed for the reading below.
  vgr::ReleaseFont(p.Header.Parts[0].Lines[0].Font);
  std::vector<std::string> names, want = {"print_setup", "print_interval_type", "time_interval", "first_page_number"};
  for (const char* hf : {"header", "footer"}) {
    want.push_back(hf);
    want.push_back("visible");
    // These words are part of the file format: the block is written with righ_part and
    // end_righ_part, and a changed spelling would no longer match files already saved.
    for (const char* part : {"left_part", "middle_part", "righ_part"}) {
      // Both lines of a part are written even when empty. The whole list has 4 opening keys, 2 *
      // (2 + 3 * 6 + 1) = 42 for header and footer, and the closing one: 47 keys.
      want.insert(want.end(), {part, "text", "font", "text_2", "font_2", std::string("end_") + part});
    }
    want.push_back(std::string("end_") + hf);
  }
  want.push_back("end_print_setup");
  std::map<std::string, std::string> first;
  vchtool::CSettingsFile r;
  ASSERT_TRUE(r.Load(path.c_str()));
  ASSERT_TRUE(r.SetSection(255, "DataViewer1"));
  // Each buffer is one longer than the length passed with it, which leaves room for the
  // terminating zero.
  char key[81] = {}, value[257] = {};
  for (bool ok = r.GetFirstKey(80, key, 256, value); ok; ok = r.GetNextKey(80, key, 256, value)) {
    names.push_back(key);
    // Keys repeat within the block, and emplace keeps the first value. So "visible" below is the
    // header's and not the footer's, and "font" is that of the header's left part.
    first.emplace(key, value);
  }
  EXPECT_EQ(names, want);
  EXPECT_EQ(first["print_interval_type"], "fixed");
  EXPECT_EQ(first["time_interval"], "1h, 30m");
  EXPECT_EQ(first["first_page_number"], "3");
  EXPECT_EQ(first["visible"], "true");
  EXPECT_EQ(first["font"], "'Arial', 10, bold");
  // Read back from the block's first key on.
  vi_dlg::CPrintSetup q;
  // Takes part in reading the fonts back. The test releases none of the fonts read, and the keeper
  // is declared ahead of their last use.
  vi_dlg::CFontKeeper fonts;
  // Selecting the section again and fetching its first key rewinds the file after the loop above.
  // The reader expects to stand on print_setup, the key that opens the block.
  ASSERT_TRUE(r.SetSection(255, "DataViewer1"));
  ASSERT_TRUE(r.GetFirstKey(80, key, 256, value));
  vi_dlg::ReadPrintSetupSettings(q, r, fonts);
  r.Done();
  EXPECT_EQ(q.IntervalType, 1u);
  EXPECT_DOUBLE_EQ(q.TimeInterval, 5400);
  EXPECT_EQ(q.FirstPageNumber, 3u);
  EXPECT_EQ(q.Header.Visible, 1);
  EXPECT_EQ(q.Footer.Visible, 0);
  EXPECT_STREQ(q.Header.Parts[2].Lines[1].Text, "Strana");
  vgr::TFontInfoEx back;
  ASSERT_TRUE(vgr::GetFontInfoEx(q.Header.Parts[0].Lines[0].Font, back));
  EXPECT_STREQ(back.FaceName, "Arial");
  EXPECT_EQ(back.Weight, vgr::fwBold);
  // Values read exactly: FIXED and TRUE are not the words, an interval
  // not above 0 and a page number that does not parse take the defaults.
  std::ofstream(path, std::ios::binary) << "[DataViewer1]\r\n  print_setup\r\n    print_interval_type = FIXED\r\n"
                                           "    time_interval = 0s\r\n    first_page_number = three\r\n"
                                           "    header\r\n      visible = TRUE\r\n    end_header\r\n"
                                           "  end_print_setup\r\n  after = 1\r\n";
  // Each field starts away from its default, so a default seen afterwards was written by the
  // reader and not merely left in place.
  vi_dlg::CPrintSetup d;
  d.IntervalType = 2;
  d.TimeInterval = 10;
  d.FirstPageNumber = 9;
  d.Header.Visible = 1;
  ASSERT_TRUE(r.Load(path.c_str()));
  ASSERT_TRUE(r.SetSection(255, "DataViewer1"));
  ASSERT_TRUE(r.GetFirstKey(80, key, 256, value));
  vi_dlg::ReadPrintSetupSettings(d, r, fonts);
  EXPECT_EQ(d.IntervalType, 0u);
  EXPECT_DOUBLE_EQ(d.TimeInterval, 60);
  EXPECT_EQ(d.FirstPageNumber, 1u);
  EXPECT_EQ(d.Header.Visible, 0);
  // The block's end ends the reading: the next key is the one after it.
  ASSERT_TRUE(r.GetNextKey(80, key, 256, value));
  EXPECT_STREQ(key, "after");
  r.Done();
  std::remove(path.c_str());
}

TEST(ViewerArguments, GroupAndTimeZoneOfAProcedure) {
  vi_dlg::CViewerGroupList groups;
  for (const char* name : {"Pressure", "Flow"}) {
    auto* g = new vi_dlg::CViewerGroup;
    vchtool::SetText(g->Name, name);
    groups.Append(g);
  }
  qk_def::TValue v{};
  // Blanks and tabs at both ends are dropped before the name is compared, so this finds the first
  // group; groups are numbered from 1.
  qk_def::SetValueString(&v, 12, "  Pressure\t ");
  EXPECT_EQ(groups.GroupFromValue(v), 1);
  qk_def::DoneValue(&v);
  qk_def::SetValueString(&v, 4, "Heat");
  EXPECT_EQ(groups.GroupFromValue(v), vi_dlg::kNoGroup);
  // A text other than locale means UTC, which is zone 1, so even a word that names no zone gives
  // 1.
  EXPECT_EQ(vi_dlg::ValueToTimeZone(v), 1u);
  qk_def::DoneValue(&v);
  qk_def::SetValueString(&v, 9, " LOCALE  ");
  EXPECT_EQ(vi_dlg::ValueToTimeZone(v), 0u) << "trimmed and lower-cased";
  qk_def::DoneValue(&v);
  // The numbers just outside the valid range of 1 to 2 for two groups.
  for (std::int32_t n : {0, 3}) {
    qk_def::TValue num{};
    num.Type = qk_def::vtInt32;
    num.Int32 = n;
    EXPECT_EQ(groups.GroupFromValue(num), vi_dlg::kNoGroup) << n;
  }
  qk_def::TValue two{};
  two.Type = qk_def::vtInt32;
  two.Int32 = 2;
  EXPECT_EQ(groups.GroupFromValue(two), 2);
  // Zones are only 0 and 1, so the number 2 becomes 1 and is not passed through.
  EXPECT_EQ(vi_dlg::ValueToTimeZone(two), 1u);
  // A value that is neither a number nor a text selects no group, and its zone is 0, local time,
  // unlike an unknown word.
  qk_def::TValue none{};
  none.Type = qk_def::vtDrvBuffer;
  EXPECT_EQ(groups.GroupFromValue(none), vi_dlg::kNoGroup);
  EXPECT_EQ(vi_dlg::ValueToTimeZone(none), 0u);
}

// A history sample's cell: the series' mask first, then the element's own
// display format, then the table's decimals; booleans and strings by kind.
TEST(ViewerSamples, ANumberTakesTheMaskElseTheDisplayFormatElseTheDecimals) {
  vdstr::TDStringA* format = nullptr;
  utilkit::DStrAssignArray(format, 31, "##.#");
  vdstr::TDStringA* none = nullptr;
  qk_def::TValue number{};
  number.Type = qk_def::vtLongReal;
  number.LongReal = 3.14159;
  const struct {
    const char* mask;
    vdstr::TDStringA** format;
    const char* text;
  } cases[] = {{"#.###", &format, "3.142"}, {"", &format, " 3.1"}, {"", &none, "3.14"}, {nullptr, &none, "3.14"}};
  // The number 3.14159 is formatted with 2 table decimals. The mask #.### wins over the display
  // format and gives 3.142; ##.# gives " 3.1", where the blank keeps the place of the unused
  // digit; with neither, the decimals give 3.14. A null mask of length 0 acts like an empty one.
  for (const auto& c : cases) {
    std::uint8_t filled = 0;
    qk::DWORD kind = 0;
    char text[vi_dlg::kSampleTextHigh + 1] = "x";
    vi_dlg::FormatSampleCell(c.mask != nullptr ? DWORD(std::strlen(c.mask)) : 0, c.mask, *c.format, number, 2, filled,
                             kind, text);
    EXPECT_EQ(filled, 1);
    EXPECT_EQ(kind, vi_dlg::kSampleNumber);
    EXPECT_STREQ(text, c.text) << (c.mask ? c.mask : "(null)");
  }
  // A display format does not touch a boolean, a string or a value of no
  // text.
  qk_def::TValue flag{};
  flag.Type = qk_def::vtBoolean;
  flag.Boolean = 1;
  qk_def::TValue word{};
  qk_def::SetValueString(&word, 2, "abc");
  qk_def::TValue other{};
  other.Type = qk_def::vtDrvBuffer;
  const struct {
    const qk_def::TValue* value;
    std::uint8_t filled;
    qk::DWORD kind;
    const char* text;
  } kinds[] = {{&flag, 1, vi_dlg::kSampleBoolean, "TRUE"}, {&word, 1, vi_dlg::kSampleString, "abc"}, {&other, 0, 0, ""}};
  for (const auto& k : kinds) {
    // The presets 9 and "x" show that a value without a text is reported actively: filled and kind
    // become 0 and the text is emptied.
    std::uint8_t filled = 9;
    qk::DWORD kind = 9;
    char text[vi_dlg::kSampleTextHigh + 1] = "x";
    vi_dlg::FormatSampleCell(0, "", format, *k.value, 2, filled, kind, text);
    EXPECT_EQ(filled, k.filled) << k.text;
    EXPECT_EQ(kind, k.kind) << k.text;
    EXPECT_STREQ(text, k.text);
  }
  qk_def::DoneValue(&word);
  utilkit::DStrAssign(format, nullptr);
}

// The entry reader's disposal: the object goes only when asked.
TEST(ViewerSamples, DisposeIfFreesOnlyOnTrue) {
  auto* item = new vchart::CGroupItem;
  // The result tells whether the object was freed. The pointer is passed by reference and is set
  // to null on disposal, so the caller cannot go on using the freed object.
  EXPECT_FALSE(vi_dlg::DisposeIf(item, false));
  EXPECT_NE(item, nullptr);
  EXPECT_TRUE(vi_dlg::DisposeIf(item, true));
  EXPECT_EQ(item, nullptr);
}

TEST_F(ViewerPrint, ChartModelsDefaultsAndCopies) {
  CDataViewerChart m;
  EXPECT_EQ(m.HistoryLength, 1000u);
  EXPECT_EQ(m.RunState, 1100u);
  EXPECT_EQ(m.ToolContent, 0x7FDFu);
  EXPECT_EQ(m.BlinkRate, 2u);
  // The box keeps the proportions 1.2 to 0.6 to 1: 99.4 * 1.2 = 119.28 and 99.4 * 0.6 = 59.64.
  EXPECT_FLOAT_EQ(m.View3D.Box[0], 119.28f);
  EXPECT_FLOAT_EQ(m.View3D.Box[1], 59.64f);
  EXPECT_FLOAT_EQ(m.View3D.Box[2], 99.4f);
  EXPECT_EQ(m.WindowRect.width, 320);
  EXPECT_STREQ(m.StatisticsRows[8].Title, "Směr. odch."_cz);
  EXPECT_EQ(m.StatisticsRows[0].Precision, 0u);
  EXPECT_EQ(m.Statistics.Content, 58u);
  EXPECT_EQ(m.Series, nullptr) << "no lists before ResetLists";
  m.ResetLists();
  // ResetLists has to create the viewer's own axis class, not the chart library's base class.
  ASSERT_NE(dynamic_cast<vi_deviewdl::CViewerAxis*>(m.MainAxis), nullptr);
  ASSERT_NE(m.ViewerSeries(), nullptr);
  EXPECT_EQ(m.TimeAxis.Content, kDefaultTimeContent);
  EXPECT_TRUE(m.Table.IsDefault());
  m.Table.Decimals = 5;
  EXPECT_FALSE(m.Table.IsDefault());
  // The viewer chart's copy: print setup, group, rights and zone, no masks.
  m.UserRights = kRightsAll;
  m.TimeZone = 1;
  m.PrintSetup.FirstPageNumber = 9;
  // Set directly while the chart has no groups yet; SetActiveGroup would check the number against
  // the list.
  m.ActiveGroup = 2;
  m.Masks.Add("s", "e");
  CDataViewerChart o;
  m.CopyTo(o);
  EXPECT_EQ(o.UserRights, kRightsAll);
  EXPECT_EQ(o.TimeZone, 1u);
  EXPECT_EQ(o.PrintSetup.FirstPageNumber, 9u);
  EXPECT_EQ(o.ActiveGroup, 2u);
  EXPECT_EQ(o.Masks.count, 0u);
  EXPECT_EQ(o.Table.Decimals, 5u);
  EXPECT_EQ(o.GetTimeZoneBias(), 0.0) << "UTC";
  {
    // Local time one hour east of UTC without daylight saving.
    const char* before = std::getenv("TZ");
    // Kept as a string of its own, because the pointer from getenv may no longer be valid once
    // setenv has run.
    const std::string saved = before != nullptr ? before : "";
    ::setenv("TZ", "Etc/GMT-1", 1);
    ::tzset();
    o.TimeZone = 1;
    EXPECT_EQ(o.GetTimeZoneBias(), 0.0) << "UTC whatever the zone";
    o.TimeZone = 0;
    // The bias is UTC minus local time in days: one hour east gives -1/24. The zone name has the
    // POSIX sign, so GMT-1 lies east.
    EXPECT_NEAR(o.GetTimeZoneBias(), -1.0 / 24.0, 1e-12);
    // A variable that was not set before is removed again rather than left empty, so later tests
    // see the time zone they started with.
    if (before != nullptr) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  // Groups: 0 and beyond the count give group 1 and its name.
  auto* g = new vi_dlg::CViewerGroup;
  vchtool::SetText(g->Name, "kotle");
  m.Groups->Append(g);
  m.SetActiveGroup(0);
  EXPECT_EQ(m.ActiveGroup, 1u);
  EXPECT_STREQ(m.ActiveGroupName, "kotle");
  m.SetActiveGroup(5);
  EXPECT_EQ(m.ActiveGroup, 1u);
  // Storing the series: descriptions cut at the entry's 63 characters.
  auto* s = new vi_deviewdl::CViewerSeries;
  vchtool::SetText(s->Name, "flow");
  const std::string longText(100, 'd');
  vchtool::SetText(s->Description, longText.c_str());
  m.Series->Append(s);
  // Writes the chart's series as entries into the active group. That is g, because the calls above
  // left group 1 active.
  m.StoreGroup();
  ASSERT_EQ(g->Items->count, 1u);
  EXPECT_EQ(std::strlen(vchart::ItemOf(g->Items->first)->Description), 63u);
  // The printing copy starts without preparing its time axis.
  m.FlagWord |= kPrintingCopy;
  // Arbitrary marks: with the printing flag set, Start has to leave the scroll step and the browse
  // stamps as the copy received them.
  m.TimeAxis.ScrollStep = 1234;
  m.BrowseStamps[0].JulianDate = 7;
  m.Start();
  EXPECT_EQ(m.TimeAxis.ScrollStep, 1234);
  EXPECT_EQ(m.BrowseStamps[0].JulianDate, 7);
  // A chart copy without an instrument scrolls by its default step.
  m.FlagWord = 0;
  m.TimeAxis.Interval = 60;
  m.TimeAxis.GridCount = 7;
  m.Start();
  // 60000 ms / 7 = 8571.4, which becomes 8572.
  EXPECT_EQ(m.TimeAxis.ScrollStep, 8572) << "60 s in 7 cells, rounded up";
  EXPECT_EQ(m.BrowseStamps[2].JulianDate, m.TimeAxis.Start.JulianDate);
  // A day number near 2.46 million leaves a double a resolution of about 0.04 ms, so the length is
  // compared to the millisecond and not exactly.
  EXPECT_NEAR((m.TimeAxis.End.JulianDate - m.TimeAxis.Start.JulianDate) * 86400.0, 60.0, 1e-3);
  m.Done();
  o.Done();
}

}  // namespace
