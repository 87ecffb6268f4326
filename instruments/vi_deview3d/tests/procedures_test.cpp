// The 3D data viewer's procedure table as the compiler finds and calls it:
// the rows are the ids (the forms naming a group found though the
// inspector does not list them), the 3D methods still reach the 3D base,
// the getters' fallbacks without the group, axis or samples asked for,
// the chart types by word and the boolean that is none, and the changes
// that wait in the request queue while a read runs, each with its own
// encoding, applied in order once the read has ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qk_3d/instrument.h"
#include "qk_desc/procedures.h"
#include "qk_expr/convert.h"
#include "qk_vinst/description.h"
#include "vi_deview3d/library.h"
#include "vi_deview3d/paths.h"
#include "vi_deview3d/procedures.h"
#include "vi_deview3d/viewer.h"
#include "vi_deviewdl/series.h"
#include "vi_dlg/requests.h"
#include "viewer_host.h"

namespace vi_deview3d_test {
namespace {

using namespace vi_deview3d;

// The arguments of one call: texts, whole numbers, reals or booleans, as
// the compiler passes them.
class CCallArgs {
 public:
  explicit CCallArgs(std::size_t n) : a(n) {
    for (auto& v : a) qk_def::InitValue(&v);
  }
  ~CCallArgs() {
    for (auto& v : a) qk_def::DoneValue(&v);
  }
  CCallArgs(const CCallArgs&) = delete;
  CCallArgs& operator=(const CCallArgs&) = delete;
  std::vector<qk_def::TValue> a;
};

struct TArg {
  // 's' text, 'C' cardinal, 'R' real, 'l' boolean; '&' a real and '#' a
  // cardinal the procedure fills in.
  char kind;
  const char* text = "";
  double number = 0;
};

class ViewerProcedures : public CPluginSuite {
 protected:
  void SetUp() override {
    InstallViewerForm();
    viewer.InitInstrument();
    axis = new vi_deviewdl::CViewerAxis;
    axis->SetDefaults();
    axis->RangeFrom = 0;
    axis->RangeTo = 100;
    viewer.chart.Axes->Append(axis);
    viewer.requestQueue = new vi_dlg::CRequestQueue;
  }
  void TearDown() override {
    delete viewer.requestQueue;
    viewer.requestQueue = nullptr;
    viewer.Done();
    RemoveViewerForm();
  }
  // Runs the procedure the call's signature names; its result as text
  // ("<none>" when no row matches, "failed" when the call fails), the
  // references after a bar.
  std::string Call(const char* signature, std::vector<TArg> args = {}) {
    char declared[64] = {};
    const DWORD id = viewer.GetIdOfName(DWORD(std::strlen(signature)) - 1, signature, true, 63, declared);
    if (id == kNoMethod) return "<none>";
    CCallArgs values(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
      qk_def::TValue& v = values.a[i];
      switch (args[i].kind) {
        case 's': qk_def::SetValueString(&v, DWORD(std::strlen(args[i].text)), args[i].text); break;
        case 'C': qk_def::SetValueCard32(&v, DWORD(args[i].number)); break;
        case 'R':
        case '&': qk_def::SetValueLongReal(&v, args[i].number); break;
        case '#': qk_def::SetValueCard32(&v, 0); break;
        case 'l': qk_def::SetValueBoolean(&v, args[i].number != 0 ? 1 : 0); break;
        default: break;
      }
    }
    qk_def::TValue result;
    qk_def::InitValue(&result);
    char err[64] = "x";
    const bool ok = viewer.Invoke(id, values.a.data(), result, 63, err);
    std::string out = ok ? "" : "failed";
    char text[256] = {};
    if (result.Type != 0) {
      qk_expr::ValueToString(result, 255, text);
      out += text;
    }
    qk_def::DoneValue(&result);
    for (std::size_t i = 0; i < args.size(); ++i)
      if (args[i].kind == '&' || args[i].kind == '#') {
        qk_expr::ValueToString(values.a[i], 255, text);
        out += std::string("|") + text;
      }
    EXPECT_STREQ(err, "") << signature << ": the error text is cleared";
    return out;
  }
  CViewer viewer;
  vi_deviewdl::CViewerAxis* axis = nullptr;
};

class CListedProcedures : public qk_desc::CProcedureEnumerator {
 public:
  std::vector<std::string> Methods, Events;
  void EnumeratedSignature2(bool, DWORD kinds, DWORD sigHigh, const char* signature, DWORD, const char*,
                            const vdstr::TDStringA*, void*) override {
    const std::string text(signature, strnlen(signature, sigHigh + 1));
    (qk_desc::PEKSetToPEK(kinds) == qk_desc::pekEvent ? Events : Methods).push_back(text);
  }
};

TEST_F(ViewerProcedures, TheRowsAreTheIdsAndTheBaseKeepsItsOwn) {
  struct TCase {
    const char* call;
    DWORD id;
    const char* declared;
  } cases[] = {
      {"Print#", 0, "Print#"},
      {"SetZone#s", 3, "SetZone#*"},  // a text for any type
      {"GetSeriesVisible#ss#l", 19, "GetSeriesVisible#ss#l"},
      {"SetSeriesColor#ssbbb", 39, "SetSeriesColor#ssbbb"},  // not listed, still found
      {"SetChartType#l", 48, "SetChartType#*"},
      {"SetXAxisTime#R", 62, "SetXAxisTime#R"},
      {"GetLastJD#&R#l", 66, "GetLastJD#&R#l"},
      {"SetZone#s#R", kNoMethod, ""},
  };
  for (const TCase& c : cases) {
    char declared[64] = {};
    EXPECT_EQ(viewer.GetIdOfName(DWORD(std::strlen(c.call)) - 1, c.call, true, 63, declared), c.id) << c.call;
    EXPECT_STREQ(declared, c.declared) << c.call;
  }
  // The 3D methods keep their ids and reach the 3D base.
  char declared[64] = {};
  const DWORD hidden = viewer.GetIdOfName(6, "Hidden#", true, 63, declared);
  EXPECT_GE(hidden, qk_3d::kFirst3DMethod);
  EXPECT_LT(hidden, qk_vinst::kProcedureMethodBase);

  CListedProcedures listed;
  viewer.DescribeProcedures(qk_vinst::dpMethods, &listed);
  const auto has = [&](const char* s) {
    return std::find(listed.Methods.begin(), listed.Methods.end(), s) != listed.Methods.end();
  };
  for (const char* s : {"Print#", "SetSeriesColor#sIbbb", "GetFirstJD#&R#l", "SetChartSloping#l"})
    EXPECT_TRUE(has(s)) << s;
  for (const char* s : {"GetSeriesVisible#ss#l", "GetSeriesColor#ssI#C", "SetSeriesColor#ssbbb", "SetSeriesWidth#ssIC"})
    EXPECT_FALSE(has(s)) << s << " is not offered";
  EXPECT_TRUE(listed.Events.empty()) << "events only with their flag";

  // An application that declares OnBlink only: the other event is listed
  // only when the unimplemented ones are asked for.
  viewer.onBlinkId = qk_vinst::kProcedureMethodBase + 1;
  const auto events = [&](DWORD flags) {
    CListedProcedures e;
    viewer.DescribeProcedures(flags, &e);
    return e.Events;
  };
  const std::vector<std::string> implemented = events(qk_vinst::dpEvents);
  EXPECT_NE(std::find(implemented.begin(), implemented.end(), "OnBlink#l"), implemented.end());
  EXPECT_EQ(std::find(implemented.begin(), implemented.end(), "OnGroupChanged#C"), implemented.end());
  const std::vector<std::string> all = events(qk_vinst::dpEvents | qk_vinst::dpUnimplementedEvents);
  EXPECT_NE(std::find(all.begin(), all.end(), "OnGroupChanged#C"), all.end());
  viewer.onBlinkId = kNoMethod;

  qk_def::TValue result;
  qk_def::InitValue(&result);
  char err[64] = "x";
  EXPECT_FALSE(viewer.Invoke(kProcedureCount, nullptr, result, 63, err)) << "beyond the table";
  EXPECT_STREQ(err, "");
  EXPECT_FALSE(viewer.Invoke(qk_3d::kFirst3DMethod - 1, nullptr, result, 63, err));
  qk_def::DoneValue(&result);
}

TEST_F(ViewerProcedures, AnswersAndFallbacks) {
  struct TCase {
    const char* call;
    std::vector<TArg> args;
    const char* answer;
  } cases[] = {
      {"GetZoneName##s", {}, "locale"},
      {"SetZone#s", {{'s', " UTC "}}, ""},
      {"GetZone##C", {}, "1"},
      {"GetGroup##C", {}, "0"},
      {"GetGroupName#C#s", {{'C', "", 5}}, ""},  // no such group
      {"GetLastGroup##C", {}, "0"},
      {"SetGroup#C", {{'C', "", 1}}, ""},         // no groups: nothing
      {"GetChartName##s", {}, "line"},
      {"SetChartType#s", {{'s', "cone"}}, "4"},
      {"GetChartName##s", {}, "cone"},
      {"SetChartType#l", {{'l', "", 1}}, "4"},   // a boolean is no type
      {"SetChartType#C", {{'C', "", 9}}, "0"},   // a number beyond the types: line
      {"GetChartSloping##l", {}, "true"},
      {"SetChartSloping#l", {{'l', "", 0}}, ""},
      {"GetChartSloping##l", {}, "false"},
      // A group that does not exist, and an entry the group does not hold.
      {"GetSeriesColor#ss#C", {{'s', "nothing"}, {'s', "a"}}, "16711680"},
      {"GetSeriesWidth#ss#C", {{'s', "nothing"}, {'s', "a"}}, "2"},
      {"GetSeriesVisible#ss#l", {{'s', "nothing"}, {'s', "a"}}, "false"},
      {"GetSeriesWidth#s#C", {{'s', "a"}}, "0"},
      {"GetSeriesColor#s#C", {{'s', "a"}}, "4294967295"},
      {"GetSeriesVisible#sI#l", {{'s', "a"}, {'C', "", 3}}, "false"},
      {"SetSeriesWidth#ssC", {{'s', "nothing"}, {'s', "a"}, {'C', "", 4}}, ""},
      // The Y axis by path, its clamps, the pairs, the scale.
      {"SetYAxisValue#sR", {{'s', "range_from"}, {'R', "", 200}}, ""},
      {"GetYAxisValue#s#R", {{'s', "RANGE_FROM"}}, "100"},
      {"SetYAxisRange#sRR", {{'s', "limits"}, {'R', "", 80}, {'R', "", 20}}, ""},
      {"GetYAxisRange#s&R&R", {{'s', "limits"}, {'&'}, {'&'}}, "|20|80"},
      {"GetYAxisRange#s&R&R", {{'s', "range.x.y.z"}, {'&'}, {'&'}}, "|0|0"},  // four parts
      {"GetYAxisLogScale##l", {}, "false"},
      {"SetYAxisLogScale#l", {{'l', "", 1}}, ""},
      {"GetYAxisLogScale##l", {}, "true"},
      // The time axis; no samples buffered.
      {"SetXAxis#RC", {{'R', "", 600}, {'C', "", 5}}, ""},
      {"GetXAxis#&R&C", {{'&'}, {'#'}}, "|600|5"},
      {"GetXAxisSteps##C", {}, "5"},
      {"SetXAxisSteps#C", {{'C', "", 0}}, ""},  // no grid: nothing
      {"GetXAxisTime##R", {}, "600"},
      {"GetFirstJD#&R#l", {{'&'}}, "false|0"},
      {"GetLastJD#&R#l", {{'&'}}, "false|0"},
      // Texts and visibility by path.
      {"SetText#ss", {{'s', "Title.1"}, {'s', "Kotelna"}}, ""},
      {"GetText#s#s", {{'s', "title.1"}}, "Kotelna"},
      {"GetText#s#s", {{'s', "title.1.x.y"}}, ""},
      {"SetVisible#sl", {{'s', "GRID.minor"}, {'l', "", 1}}, ""},
      {"GetVisible#s#l", {{'s', "grid.MINOR"}}, "true"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Call(c.call, c.args), c.answer) << c.call;
  EXPECT_EQ(viewer.chart.TimeZone, 1u);
  EXPECT_EQ(axis->RangeFrom, 100) << "range_from clamped to range_to";
  EXPECT_EQ(axis->ScaleType, vchart::kScaleLog);
  EXPECT_NEAR(viewer.chart.TimeAxis.End.JulianDate - viewer.chart.TimeAxis.Start.JulianDate, 600.0 / 86400, 1e-9)
      << "a window of the new length";
  EXPECT_EQ(viewer.requestQueue->first, nullptr) << "idle: nothing waits";
}

TEST_F(ViewerProcedures, ChangesDuringAReadWaitWithTheirEncodingAndApplyInOrder) {
  viewer.chart.TimeAxis.Interval = 60;
  viewer.chart.TimeAxis.GridCount = 10;
  viewer.chart.RunState = cmUpdate;  // a read runs
  Call("SetXAxisTime#R", {{'R', "", 3600}});
  Call("SetXAxisSteps#C", {{'C', "", 6}});
  Call("SetChartType#s", {{'s', "block"}});
  Call("SetYAxisLogScale#l", {{'l', "", 1}});
  Call("SetZone#s", {{'s', "utc"}});
  EXPECT_EQ(viewer.chart.TimeAxis.Interval, 60) << "nothing at once";
  EXPECT_EQ(viewer.chart.Options.ChartType, kChartLine);
  EXPECT_EQ(axis->ScaleType, vchart::kScaleLinear);
  EXPECT_EQ(viewer.chart.TimeZone, 0u);

  struct TWaiting {
    int command;
    double real;
    DWORD card;
  };
  std::vector<TWaiting> waiting;
  for (auto* r = viewer.requestQueue->Head(); r != nullptr; r = static_cast<vi_dlg::CRequest*>(r->next))
    waiting.push_back({r->Command, r->Real[0], r->Card[0] + r->Flag});
  ASSERT_EQ(waiting.size(), 5u);
  EXPECT_EQ(waiting[0].command, kRequestWindowLength);
  EXPECT_EQ(waiting[0].real, 3600) << "the length as one real";
  EXPECT_EQ(waiting[1].command, kRequestGridCount);
  EXPECT_EQ(waiting[1].card, 6u);
  EXPECT_EQ(waiting[2].command, kRequestChartType);
  EXPECT_EQ(waiting[2].card, kChartBlock);
  EXPECT_EQ(waiting[3].command, kRequestLogScale);
  EXPECT_EQ(waiting[3].card, 1u);
  EXPECT_EQ(waiting[4].command, kRequestTimeZone);

  // The read ends: applied in order, the length first and the grid after it.
  viewer.chart.RunState = kCommandIdle;
  const DWORD flags = viewer.chart.FlagWord;
  ApplyQueuedRequests(viewer);
  EXPECT_EQ(viewer.requestQueue->first, nullptr);
  EXPECT_EQ(viewer.chart.TimeAxis.Interval, 3600);
  EXPECT_EQ(viewer.chart.TimeAxis.GridCount, 6);
  EXPECT_EQ(viewer.chart.TimeAxis.IntervalMs, 3600000);
  EXPECT_EQ(viewer.chart.Options.ChartType, kChartBlock);
  EXPECT_EQ(axis->ScaleType, vchart::kScaleLog);
  EXPECT_EQ(viewer.chart.TimeZone, 1u);
  EXPECT_EQ(viewer.chart.FlagWord, flags) << "the flag members put back";

  // Idle while a request waits: the new change goes behind it and both apply now.
  viewer.chart.RunState = cmUpdate;
  Call("SetXAxisTime#R", {{'R', "", 120}});
  viewer.chart.RunState = kCommandIdle;
  Call("SetXAxisSteps#C", {{'C', "", 4}});
  EXPECT_EQ(viewer.requestQueue->first, nullptr);
  EXPECT_EQ(viewer.chart.TimeAxis.Interval, 120);
  EXPECT_EQ(viewer.chart.TimeAxis.GridCount, 4);
}

}  // namespace
}  // namespace vi_deview3d_test
