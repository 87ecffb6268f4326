// The data viewer's properties by path and its procedures, on a viewer of
// the reading fixture: visibility, texts and the Y axes' values read and
// written by dotted, case-insensitive paths; paths that name nothing; the
// changes a read under way queues (one request per axis and code, the
// last value kept) and applies after it in the order they were made; and
// the procedure table as the compiler finds and calls it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qk_desc/procedures.h"
#include "qk_expr/convert.h"
#include "qk_vinst/description.h"
#include "reading_fixture.h"
#include "vchart/axis.h"
#include "vi_deviewdl/series.h"
#include "vi_dlg/requests.h"
#include "viewer_host.h"

namespace vi_deview_test {
namespace {

using namespace vi_deview;

// Drives a real viewer from a fresh reading fixture in each test and compares what its path calls
// return with the chart's own fields, so a setter and getter that agree on the wrong field still
// fail. The setters take one of two routes. On an idle viewer they write at once; after a page
// read is started they leave requests in the viewer's queue, which the tests inspect and then let
// drain by pumping events. The procedure tests reach the same state by signature through
// GetIdOfName and Invoke, with arguments held in CArgs.
class ViewerProperties : public CPluginSuite {};
class ViewerProcedures : public CPluginSuite {};

// Appends at the end of the chart's Y axis list, which the fixture leaves empty, so the order of
// calls gives the positions: the first axis added is 0, the second 1. The axis is left to the list
// and is not deleted here. The name is copied without a length check and must fit the axis's Name
// field.
vchart::CAxis* AddNamedAxis(CViewer& v, const char* name) {
  auto* axis = new vi_deviewdl::CViewerAxis;
  std::strcpy(axis->Name, name);
  v.chart.Axes->Append(axis);
  return axis;
}

// The buffer starts as "x" so that a path naming no text must actively clear it: an empty result
// proves that the call wrote an empty string, not that it left the buffer alone. The 255 passed
// leaves one byte of the 256 for the terminator.
std::string PartText(CViewer& v, const char* path) {
  char text[256] = "x";
  v.GetPartText(path, 255, text);
  return text;
}

TEST_F(ViewerProperties, VisibilityByPath) {
  CReadingFixture f;
  CViewer& v = *f.viewer;
  struct TCase {
    const char* set;
    const char* get;
    bool on;
    DWORD contentBit;  // the content bit it lands in (0: another field)
  };
  // Most rows write by one spelling and read by another, which shows that both reach the same
  // flag: "grid.MAJOR" is read back as "grid", and "print.header" as "header". The rows run on one
  // viewer and their effects add up, so the grid ends with major lines off and minor lines on.
  const TCase cases[] = {
      {"Legend", "LEGEND", false, vchart::kContentLegend},
      {"grid.MAJOR", "grid", false, vchart::kContentGrid},
      {"grid.minor", "Grid.Minor", true, 0},
      {"limits", "limits", true, vchart::kContentLimits},
      {"title.frame", "title.frame", true, 0},
      {"time_stamp", "time_stamp", true, 0},
      {"print.header", "header", true, 0},
      {"footer", "print.footer", true, 0},
  };
  for (const TCase& c : cases) {
    // Taken again for each row because earlier rows have already changed content bits; a row with
    // contentBit 0 must leave the whole word as it found it.
    const DWORD before = v.chart.Content;
    v.SetPartVisible(c.set, c.on);
    EXPECT_EQ(v.GetPartVisible(c.get), c.on) << c.set;
    if (c.contentBit != 0) EXPECT_EQ((v.chart.Content & c.contentBit) != 0, c.on) << c.set;
    else EXPECT_EQ(v.chart.Content, before) << c.set << " is no content bit";
  }
  EXPECT_NE(v.chart.Grid.MinorGrid, 0) << "grid.minor is the minor grid's flag, not the content bit";
  EXPECT_TRUE(v.GetPartVisible("grid.minor"));
  // Turns both grid flags the other way round from how the table left them, so neither can be
  // following the other.
  v.SetPartVisible("grid", true);
  v.SetPartVisible("grid.minor", false);
  EXPECT_TRUE(v.GetPartVisible("grid.major"));
  EXPECT_FALSE(v.GetPartVisible("grid.minor"));

  // Paths that name nothing: read false, change nothing.
  const DWORD content = v.chart.Content;
  // Each path is written with true before it is read, so a write that landed anywhere readable by
  // that path would show as true. The list covers a name without a visibility, too many parts, an
  // empty path and an unknown name.
  for (const char* path : {"values", "legend.a.b.c", "", "nothing", "title.frame.x.y"}) {
    v.SetPartVisible(path, true);
    EXPECT_FALSE(v.GetPartVisible(path)) << path;
  }
  EXPECT_EQ(v.chart.Content, content);
  const std::string longPart(64, 'a');
  EXPECT_FALSE(v.GetPartVisible(("legend." + longPart).c_str())) << "a part longer than 63 characters";
}

TEST_F(ViewerProperties, TextsByPath) {
  CReadingFixture f;
  CViewer& v = *f.viewer;
  AddNamedAxis(v, "Tlak");
  v.SetPartText("Title.1", "Kotelna");
  v.SetPartText("title.2", "Teploty");
  // The group line is put straight into the chart's field because its path accepts no writes; the
  // later read of "title.3" must still give "kotle", not "changed".
  std::strcpy(v.chart.Title.GroupText, "kotle");
  v.SetPartText("title.3", "changed");
  EXPECT_EQ(PartText(v, "title.1"), "Kotelna");
  EXPECT_EQ(PartText(v, "TITLE.2"), "Teploty");
  EXPECT_EQ(PartText(v, "title.3"), "kotle") << "the group line is read only";
  EXPECT_EQ(PartText(v, "title"), "") << "the title alone names no text";
  v.SetPartText("x_axis.label", "Cas");
  v.SetPartText("x_axis.units", "s");
  EXPECT_EQ(PartText(v, "x_axis.label"), "Cas");
  EXPECT_EQ(PartText(v, "x_axis.units"), "s");
  // The print setup's texts by their three parts.
  v.SetPartText("header.middle_part.1", "Strana");
  EXPECT_EQ(PartText(v, "Header.Middle_Part.1"), "Strana");
  EXPECT_EQ(PartText(v, "header.nothing.1"), "");
  // A title longer than its field keeps its first 127 characters.
  const std::string longText(300, 'x');
  v.SetPartText("title.1", longText.c_str());
  EXPECT_EQ(PartText(v, "title.1"), std::string(127, 'x'));

  char text[64] = "x";
  v.SetAxisText("y_axis.label", "Tlak", "Tlak kotle");
  v.SetAxisText("y_axis.units", "Tlak", "bar");
  v.GetAxisText("Y_AXIS.LABEL", "Tlak", 63, text);
  EXPECT_STREQ(text, "Tlak kotle");
  v.GetAxisText("y_axis.units", "Tlak", 63, text);
  EXPECT_STREQ(text, "bar");
  // The buffer still holds "bar" from the read before, so the empty text shows that a missing axis
  // clears the caller's buffer.
  v.GetAxisText("y_axis.label", "none", 63, text);
  EXPECT_STREQ(text, "") << "an axis that is not there";
}

TEST_F(ViewerProperties, AxisValuesAndPairs) {
  CReadingFixture f;
  CViewer& v = *f.viewer;
  vchart::CAxis* axis = AddNamedAxis(v, "Tlak");
  // The setters below are checked right after each call, which holds only while no read is under
  // way; otherwise they would wait in the queue.
  ASSERT_TRUE(v.Idle());
  v.SetAxisPair("y_axis.range", "Tlak", 100, 0);
  EXPECT_EQ(axis->RangeFrom, 0);
  EXPECT_EQ(axis->RangeTo, 100) << "the pair put in order";
  v.SetAxisValue("y_axis.range_to", "Tlak", 250);
  EXPECT_EQ(axis->RangeTo, 250);
  v.SetAxisValue("y_axis.major_incr", "Tlak", -5);
  EXPECT_EQ(axis->MajorIncrement, 5) << "an increment is stored without its sign";
  // The pair for increments is minor first, then major, and here the values already stand in that
  // order. It also replaces the 5 that the single write left as the major increment.
  v.SetAxisPair("y_axis.incr", "Tlak", 1, 10);
  EXPECT_EQ(axis->MinorIncrement, 1);
  EXPECT_EQ(axis->MajorIncrement, 10);
  v.SetAxisPair("y_axis.limits", "Tlak", 80, 20);
  EXPECT_EQ(axis->LowLimit, 20);
  EXPECT_EQ(axis->HighLimit, 80);

  struct TRead {
    const char* path;
    double value;
  };
  // Expected values are those of the last write to each field: range_to is 250 from the single
  // write, not the pair's 100, and major_incr is 10, not 5. The last two rows read 0 because the
  // name after the dot is unknown, or because the path belongs to the other axis.
  for (const TRead& r : {TRead{"y_axis.range_from", 0}, TRead{"y_axis.range_to", 250}, TRead{"y_axis.low_limit", 20},
                         TRead{"y_axis.high_limit", 80}, TRead{"y_axis.major_incr", 10},
                         TRead{"y_axis.minor_incr", 1}, TRead{"y_axis.nothing", 0}, TRead{"x_axis.range_to", 0}})
    EXPECT_EQ(v.GetAxisValue(r.path, "Tlak"), r.value) << r.path;
  EXPECT_EQ(v.GetAxisValue("y_axis.range_to", "none"), 0);
  double first = -1, second = -1;
  v.GetAxisPair("y_axis.incr", "Tlak", first, second);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 10);
  // Both variables hold 1 and 10 from the previous call, so the zeros prove that the outputs are
  // written even when the axis is not found.
  v.GetAxisPair("y_axis.range", "none", first, second);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  // The 60 is the interval in seconds that the fixture sets for its one-minute window.
  EXPECT_EQ(v.GetTimeAxisValue("x_axis.time_interval"), 60);
  EXPECT_EQ(v.GetTimeAxisValue("X_Axis.Step_Number"), double(v.chart.TimeAxis.GridCount));
  EXPECT_EQ(v.GetTimeAxisValue("y_axis.time_interval"), 0);

  // The logarithmic scale by the axis's position.
  DWORD position = 99;
  ASSERT_EQ(v.FindYAxis("Tlak", position), axis);
  v.SetAxisLogScale(position, true);
  EXPECT_EQ(axis->ScaleType, vchart::kScaleLog);
  // Asks for false on purpose: if a position past the end were clamped to the last axis, the scale
  // would switch back from logarithmic.
  v.SetAxisLogScale(position + 5, false);
  EXPECT_EQ(axis->ScaleType, vchart::kScaleLog) << "a position outside the list";
}

TEST_F(ViewerProperties, ChangesDuringAReadWaitInTheQueueAndApplyInOrder) {
  CReadingFixture f;
  CViewer& v = *f.viewer;
  // 250 samples exceed the 100 values that one reading step hands on, so the read started below is
  // still under way when SendCommand returns. That gap is what lets the setters queue. The samples
  // run from 0.5 s to 25.4 s after the window start, well inside its 60 s.
  f.elements[0]->Fill(f.day0 + 500 * kMs, 250, 100);
  AddNamedAxis(v, "Prvni");
  vchart::CAxis* axis = AddNamedAxis(v, "Tlak");
  v.SendCommand(cmPageRead);
  ASSERT_FALSE(v.Idle());
  v.SetAxisValue("y_axis.range_from", "Tlak", 10);
  v.SetAxisValue("y_axis.range_from", "Tlak", 20);
  v.SetAxisValue("y_axis.range_from", "Tlak", 30);
  // The pair is put in order before it is queued, not when it is applied: 5 and -5 are already
  // stored as -5 and 5 in the request. Its code and axis both differ from the request before, so
  // it gets an entry of its own and the count is 2.
  v.SetAxisPair("y_axis.range", "Prvni", 5, -5);
  ASSERT_EQ(v.requestQueue->count, 2u);
  const auto* head = v.requestQueue->Head();
  EXPECT_EQ(head->Command, rqAxisLow);
  EXPECT_EQ(head->Key, 1u) << "keyed by the axis's position";
  EXPECT_EQ(head->Real[0], 30) << "one request, the last value";
  const auto* second = static_cast<const vi_dlg::CRequest*>(head->next);
  EXPECT_EQ(second->Command, rqAxisRange);
  EXPECT_EQ(second->Key, 0u);
  EXPECT_EQ(second->Real[0], -5);
  EXPECT_EQ(second->Real[1], 5);
  EXPECT_EQ(axis->RangeFrom, 0) << "nothing changed during the read";
  // Waits for both conditions, since an empty queue alone does not say that the read has ended,
  // and the values are checked only once both are settled.
  ASSERT_TRUE(f.PumpUntil([&] { return v.requestQueue->IsEmpty() && v.Idle(); }));
  EXPECT_EQ(axis->RangeFrom, 30);
  EXPECT_EQ(vchart::AxisOf(v.chart.Axes->first)->RangeTo, 5);
  EXPECT_EQ(f.viewer->Values, 250) << "the read was not disturbed";
}

TEST_F(ViewerProperties, ColoursByName) {
  CReadingFixture f;
  CViewer& v = *f.viewer;
  // InstrumentSetColor and InstrumentGetColor take the index of the name's last character, not its
  // length: "Grid_Color" has ten characters and is passed with 9. An empty name would wrap round
  // to the largest DWORD.
  auto set = [&](const char* name, bool blink, DWORD colour) {
    v.InstrumentSetColor(DWORD(std::strlen(name)) - 1, name, blink, colour);
  };
  auto get = [&](const char* name, bool blink) { return v.InstrumentGetColor(DWORD(std::strlen(name)) - 1, name, blink); };
  struct TCase {
    const char* name;
    const vgr::TColor* field;
  };
  const TCase cases[] = {
      {"background_color", &v.chart.Options.BackgroundColor},
      {"low_limit_color", &v.chart.Grid.LowLimitColor},
      {"high_limit_color", &v.chart.Grid.HighLimitColor},
      {"Legend.Paper_Color", &v.chart.Legend.PaperColor},
      {"legend.text_color", &v.chart.Legend.TextColor},
      {"TITLE.paper_color", &v.chart.Title.PaperColor},
      {"title.frame_color", &v.chart.Title.FrameColor},
      {"title.text_color.1", &v.chart.Title.TextColor},
      {"title.text_color.2", &v.chart.Title.TextColor2},
      {"title.text_color.3", &v.chart.Title.GroupTextColor},
      {"chart.paper_color", &v.chart.Options.PaperColor},
      {"chart.text_color", &v.chart.AxisStyle.TextColor},
      {"chart.label_color", &v.chart.AxisStyle.LabelColor},
      {"table.paper_color", &v.chart.Table.PaperColor},
      {"table.text_color", &v.chart.Table.TextColor},
      {"Grid_Color", &v.chart.Grid.GridColor},
  };
  // Raised before each row, so each of the 16 names gets its own colour, from 0x102031 to
  // 0x102040, and a value left by an earlier row cannot pass for a new one.
  DWORD colour = 0x102030;
  for (const TCase& c : cases) {
    set(c.name, false, ++colour);
    EXPECT_EQ(DWORD(*c.field), colour) << c.name;
    EXPECT_EQ(get(c.name, false), colour) << c.name;
    EXPECT_EQ(get(c.name, true), 0u) << c.name << " has no blink colour";
  }
  set("background_blink_color", true, 0xABCDEF);
  EXPECT_EQ(DWORD(v.chart.Options.BlinkColor), 0xABCDEFu);
  EXPECT_EQ(get("background_blink_color", true), 0xABCDEFu);
  EXPECT_EQ(get("background_blink_color", false), 0u) << "only with the blink flag";

  // Names that name nothing: 0, and nothing changes.
  const vgr::TColor second = v.chart.Title.TextColor2;
  // Dotted names ignore case, but a name without a dot does not, so "Background_Color" finds
  // nothing although "background_color" does. A title text colour needs a number from 1 to 3 and
  // nothing after it.
  for (const char* name : {"title.text_color", "title.text_color.4", "title.text_color.2.x", "Background_Color",
                           "legend", "nothing.paper_color"}) {
    EXPECT_EQ(get(name, false), 0u) << name;
    set(name, false, 0x123456);
  }
  EXPECT_EQ(v.chart.Title.TextColor2, second);
  EXPECT_NE(DWORD(v.chart.Options.BackgroundColor), 0x123456u) << "the single names match as written";
}

// --- Procedures ------------------------------------------------------------------------------

struct CArgs {
  // One slot for each parameter, fixed in number at construction. Each is initialised there and
  // released in the destructor, so a CArgs must outlive the Invoke that reads it. Text and Card do
  // not check the index.
  std::vector<qk_def::TValue> a;
  explicit CArgs(std::size_t n) : a(n) {
    for (auto& v : a) qk_def::InitValue(&v);
  }
  ~CArgs() {
    for (auto& v : a) qk_def::DoneValue(&v);
  }
  // Takes the full length of the text, unlike the signature calls, which take the last index.
  // Returning the object lets a two-argument call be filled in one line, and a slot may be set
  // again for the next call.
  CArgs& Text(std::size_t i, const char* s) {
    qk_def::SetValueString(&a[i], DWORD(std::strlen(s)), s);
    return *this;
  }
  CArgs& Card(std::size_t i, DWORD n) {
    qk_def::SetValueCard32(&a[i], n);
    return *this;
  }
};

// Runs the procedure the signature names; the result as text.
std::string Call(CViewer& v, const char* signature, CArgs& args) {
  char declared[64] = {};
  const DWORD id = v.GetIdOfName(DWORD(std::strlen(signature)) - 1, signature, true, 63, declared);
  if (id == kNoMethod) return "<none>";
  qk_def::TValue result;
  qk_def::InitValue(&result);
  char err[64] = "x";
  // err starts as "x", so the " err" mark is added unless Invoke clears it. An empty string from
  // Call therefore means three things at once: the call succeeded, it gave no text and it left no
  // error. A result whose Type is still 0 is not converted.
  const bool ok = v.Invoke(id, args.a.data(), result, 63, err);
  char text[256] = {};
  if (result.Type != 0) qk_expr::ValueToString(result, 255, text);
  qk_def::DoneValue(&result);
  return std::string(ok ? "" : "failed ") + text + (err[0] != 0 ? " err" : "");
}

class CListedProcedures : public qk_desc::CProcedureEnumerator {
 public:
  std::vector<std::string> Methods, Events;
  void EnumeratedSignature2(bool, DWORD kinds, DWORD sigHigh, const char* signature, DWORD, const char*,
                            const vdstr::TDStringA*, void*) override {
    // sigHigh is the index of the last character, so the length is at most sigHigh + 1; strnlen
    // stops earlier if a terminator comes first.
    const std::string text(signature, strnlen(signature, sigHigh + 1));
    (qk_desc::PEKSetToPEK(kinds) == qk_desc::pekEvent ? Events : Methods).push_back(text);
  }
};

TEST_F(ViewerProcedures, TheTableAsTheCompilerFindsAndCallsIt) {
  CReadingFixture f;
  CViewer& v = *f.viewer;
  CListedProcedures listed;
  v.DescribeProcedures(qk_vinst::dpMethods | qk_vinst::dpEvents | qk_vinst::dpUnimplementedEvents, &listed);
  // The viewer's own 116 procedures stand at the end of the list, after those of its base, so they
  // are cut off from the back. The size is asserted first because end() - 116 is valid only with
  // that many entries. The position within this slice is the id that Invoke takes: entry 83 is
  // found as id 83 below.
  ASSERT_GE(listed.Methods.size(), 116u);
  const std::vector<std::string> own(listed.Methods.end() - 116, listed.Methods.end());
  EXPECT_EQ(own[0], "Print#");
  EXPECT_EQ(own[83], "SetYAxisLogScale#sl");
  EXPECT_EQ(own[115], "GetLastJD#&R#l");
  ASSERT_GE(listed.Events.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(listed.Events.end() - 3, listed.Events.end()),
            (std::vector<std::string>{"OnBlink#l", "OnModeChanged#ll", "OnGroupChanged#C"}))
      << "after the base's events";
  char declared[64] = {};
  // 18 is the last index of the 19-character signature. The text returned in declared is the
  // table's own form, which can differ from the one asked for, as the wildcard parameter of
  // SetZone shows next.
  EXPECT_EQ(v.GetIdOfName(18, "SetYAxisLogScale#sl", true, 63, declared), 83u);
  EXPECT_STREQ(declared, "SetYAxisLogScale#sl");
  EXPECT_EQ(v.GetIdOfName(8, "SetZone#s", true, 63, declared), 11u) << "a text for any type";
  EXPECT_STREQ(declared, "SetZone#*");
  EXPECT_EQ(v.GetIdOfName(13, "SetZone#s#R", true, 63, declared), kNoMethod);

  qk_def::TValue result;
  qk_def::InitValue(&result);
  char err[64] = "x";
  // Ids run from 0 to 115, so 116 is the first one outside. The call fails, yet it still clears
  // the error text.
  EXPECT_FALSE(v.Invoke(116, nullptr, result, 63, err)) << "beyond the table";
  EXPECT_STREQ(err, "");

  // Getters and setters over the paths.
  CArgs none(0);
  EXPECT_EQ(Call(v, "GetModeName##s", none), "chart");
  CArgs zone(1);
  // The blanks and capitals are deliberate: the zone is accepted as " UTC " and reads back as
  // "utc".
  zone.Text(0, " UTC ");
  EXPECT_EQ(Call(v, "SetZone#s", zone), "");
  EXPECT_EQ(Call(v, "GetZoneName##s", none), "utc");
  CArgs legend(2);
  legend.Text(0, "Legend").Card(1, 0);
  Call(v, "SetVisible#sl", legend);
  CArgs legendName(1);
  legendName.Text(0, "legend");
  EXPECT_EQ(Call(v, "GetVisible#s#l", legendName), Call(v, "GetPrintVisible#s#l", legendName));
  EXPECT_EQ(v.chart.Content & vchart::kContentLegend, 0u);
  CArgs position(1);
  position.Text(0, "up");
  Call(v, "SetLegendPosition#s", position);
  EXPECT_EQ(v.chart.Legend.Position, 2u);
  CArgs style(2);
  style.Text(0, "minor").Text(1, "dash_dot");
  Call(v, "SetGridLineStyle#ss", style);
  CArgs minor(1);
  minor.Text(0, "minor");
  EXPECT_EQ(Call(v, "GetGridLineStyleName#s#s", minor), "dash_dot");
  CArgs start(1);
  qk_def::SetValueLongReal(&start.a[0], f.day0);
  const double windowStart = v.chart.TimeAxis.Start.JulianDate;
  Call(v, "SetXAxisStart#R", start);
  EXPECT_EQ(v.chart.TimeAxis.Start.JulianDate, windowStart) << "outside browse mode nothing moves";

  // While the chart is not started every procedure answers without effect.
  v.chart.Running = 0;
  position.Text(0, "left");
  EXPECT_EQ(Call(v, "SetLegendPosition#s", position), "");
  EXPECT_EQ(v.chart.Legend.Position, 2u);
  // The same id that failed above now succeeds, so the check for a running chart comes before the
  // id and the arguments are looked at.
  EXPECT_TRUE(v.Invoke(116, nullptr, result, 63, err));
  qk_def::DoneValue(&result);
}

TEST_F(ViewerProcedures, ProceduresDuringAReadTakeEffectAfterItInOrder) {
  CReadingFixture f;
  CViewer& v = *f.viewer;
  f.elements[0]->Fill(f.day0 + 500 * kMs, 250, 100);
  AddNamedAxis(v, "Tlak");
  v.SendCommand(cmPageRead);
  ASSERT_FALSE(v.Idle());
  CArgs legend(1), zone(1), steps(1), log(2);
  legend.Text(0, "down");
  Call(v, "SetLegendPosition#s", legend);
  // The second position replaces the value in the waiting request and keeps its place at the head
  // of the queue, ahead of the time zone asked for later. Its stored value becomes 0, the code for
  // "left".
  legend.Text(0, "left");
  Call(v, "SetLegendPosition#s", legend);
  zone.Text(0, "utc");
  Call(v, "SetZone#s", zone);
  steps.Card(0, 6);
  Call(v, "SetXAxisSteps#C", steps);
  log.Text(0, "Tlak").Card(1, 1);
  Call(v, "SetYAxisLogScale#sl", log);
  std::vector<INT> codes;
  for (vlist::CListElem* e = v.requestQueue->first; e != nullptr; e = e->next)
    codes.push_back(static_cast<vi_dlg::CRequest*>(e)->Command);
  EXPECT_EQ(codes, (std::vector<INT>{rqLegendPosition, rqTimeZone, rqGridCount, rqAxisLogScale}))
      << "one legend request, in the order made";
  EXPECT_EQ(v.requestQueue->Head()->Card[0], 0u) << "the later position";
  EXPECT_EQ(v.chart.TimeZone, 0u);
  ASSERT_TRUE(f.PumpUntil([&] { return v.requestQueue->IsEmpty() && v.Idle(); }));
  EXPECT_EQ(v.chart.Legend.Position, 0u);
  EXPECT_EQ(v.chart.TimeZone, 1u);
  EXPECT_EQ(v.chart.TimeAxis.GridCount, 6);
  EXPECT_EQ(vchart::AxisOf(v.chart.Axes->first)->ScaleType, vchart::kScaleLog);
  EXPECT_GE(f.viewer->Values, 250) << "the read went to its end (the new grid reads the window again)";
}

// History mode asked for during a read waits as one switch; asked off
// again before the read ends, the waiting switch is withdrawn rather than
// the wish lost, so the mode after the read is the one last asked for.
TEST_F(ViewerProcedures, HistoryModeAskedDuringAReadEndsAsLastAsked) {
  CReadingFixture f;
  CViewer& v = *f.viewer;
  f.elements[0]->Fill(f.day0 + 500 * kMs, 250, 100);
  // Counts only the switch requests, so other entries in the queue would not disturb the checks.
  // It reads the queue afresh on each call.
  auto waiting = [&] {
    int n = 0;
    for (vlist::CListElem* e = v.requestQueue->first; e != nullptr; e = e->next)
      n += static_cast<vi_dlg::CRequest*>(e)->Command == rqBrowseMode ? 1 : 0;
    return n;
  };
  CArgs on(1), off(1), none(0);
  on.Card(0, 1);
  off.Card(0, 0);
  v.SendCommand(cmPageRead);
  ASSERT_FALSE(v.Idle());
  Call(v, "SetBrowseMode#l", on);
  EXPECT_EQ(waiting(), 1);
  Call(v, "SetBrowseMode#l", on);
  EXPECT_EQ(waiting(), 1) << "asked twice, one switch";
  EXPECT_EQ(Call(v, "GetBrowseMode##l", none), "false") << "nothing at once";
  Call(v, "SetBrowseMode#l", off);
  EXPECT_EQ(waiting(), 0) << "withdrawn";
  // The first change queues a switch and the second withdraws it, so a change is judged against
  // the mode that is waiting, not against the chart's current one, which stays off throughout.
  Call(v, "ChangeBrowseMode#", none);
  Call(v, "ChangeBrowseMode#", none);
  EXPECT_EQ(waiting(), 0) << "changed twice: as it was";
  ASSERT_TRUE(f.PumpUntil([&] { return v.requestQueue->IsEmpty() && v.Idle(); }));
  EXPECT_EQ(v.chart.BrowseMode, 0);

  // Asked on during a read, the mode is on after it.
  v.SendCommand(cmPageRead);
  ASSERT_FALSE(v.Idle());
  // The reverse order of the first part: asking for off while the mode is already off must leave
  // nothing behind that would cancel the later request for on.
  Call(v, "SetBrowseMode#l", off);
  Call(v, "SetBrowseMode#l", on);
  EXPECT_EQ(waiting(), 1);
  ASSERT_TRUE(f.PumpUntil([&] { return v.chart.BrowseMode != 0; }));
}

}  // namespace
}  // namespace vi_deview_test
