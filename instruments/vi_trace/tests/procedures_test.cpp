// The trend's procedures called by a compiled application in the test
// host (trend_procedures.qk): every procedure's arguments and results as
// the application's debug lines, in one table, with the edge cases of
// lengths, ranges, grid counts, colours, the cursor of an unlocked graph
// and a disabled selected item; then what the procedures left in the
// trend; the procedure browser's list and the event; procedure ids past
// the table; the colours by name.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "qk_desc/procedures.h"
#include "qk_net/value.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "section_compiler.h"
#include "set_ticks.h"
#include "tick_clock.h"
#include "trace_host.h"
#include "trend_run.h"
#include "vi_trace/panels.h"
#include "vi_trace/trend.h"
#include "views/vcont.h"

namespace {

namespace fs = std::filesystem;
using vi_frame_test::CTickClock;
using vi_trace::CTrend;

// The procedure browser's entries: kind and signature.
class CListedProcedures : public qk_desc::CProcedureEnumerator {
 public:
  void EnumeratedSignature2(bool implemented, qk::DWORD kinds, qk::DWORD, const char* signature, qk::DWORD,
                            const char* names, const vdstr::TDStringA*, void*) override {
    Entries.push_back(std::to_string(qk_desc::PEKSetToPEK(kinds)) + (implemented ? " " : " - ") + signature + " (" +
                      (names != nullptr ? names : "") + ")");
  }
  std::vector<std::string> Entries;
};

struct TProcedureRun {
  vi_basic_test::CTestHost Host;
  CTrend* Trend = nullptr;
  CTrend* Calls = nullptr;
  std::vector<std::string> Lines;
};

// Runs the fixture: three samples of "tr" a simulated second apart, then
// the calls, from 21:00:00 UTC of 15 March 2005.
void RunFixture(TProcedureRun& run, w32_test::CHeldTicks& ticks) {
  ASSERT_TRUE(vi_trace_test::StartTraceHost(run.Host)) << run.Host.Error;
  ASSERT_TRUE(vi_basic_test::RunText(run.Host, "procedures", vi_trace_test::Fixture("trend_procedures.qk")))
      << run.Host.Error;
  run.Trend = vi_trace_test::FindTrend("tr");
  run.Calls = vi_trace_test::FindTrend("calls");
  ASSERT_NE(run.Trend, nullptr);
  ASSERT_NE(run.Calls, nullptr);
  const std::size_t first = run.Host.DebugLines.size();
  vi_trace_test::RunSeconds({run.Calls}, ticks, 4);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] {
    return run.Host.DebugLines.size() > first && run.Host.DebugLines.back() == "end";
  }));
  run.Lines.assign(run.Host.DebugLines.begin() + std::ptrdiff_t(first), run.Host.DebugLines.end());
}

TEST(TrendProcedures, ArgumentsAndResultsThroughTheApplication) {
  w32_test::CHeldTicks& ticks = vi_trace_test::HeldOnASecond();
  CTickClock clock(2005, 3, 15, 21, 0, 0);
  TProcedureRun run;
  RunFixture(run, ticks);
  if (HasFatalFailure()) return;
  const std::vector<std::string> expected = {
      "GetGraphLen n1 20", "GetGraphLen n2 1",
      // Units 0 and 6 are no units; seconds need a timer of the trend's own.
      "units 0 n1 20", "units 0 n2 1",
      "units 6 n1 20", "units 6 n2 1",
      "seconds without a timer n1 20", "seconds without a timer n2 1",
      "minutes on a timer n1 2", "minutes on a timer n2 3",
      "interval 15.03.2005 21:00:00 15.03.2005 21:00:02",
      // A new length reallocates and refills the buffers from the archive.
      "samples n1 25", "samples n2 1",
      "refilled 15.03.2005 21:00:00 15.03.2005 21:00:02",
      "left FLOW 2",
      "left by number LEVEL",
      "left by an unknown name LEVEL",
      // A reversed range is swapped; equal ends change nothing.
      "swapped range b false", "swapped range r1 10", "swapped range r2 50",
      "equal ends r1 10", "equal ends r2 50",
      // An unknown serie writes nothing.
      "unknown name b true", "unknown name r1 -7", "unknown name r2 -8",
      "unknown number b true", "unknown number r1 -7", "unknown number r2 -8",
      // The cursor of an unlocked graph leaves the outputs alone.
      "unlocked cursor x y -1",
      "unlocked cursor_value false",
      "lock ok true", "lock b true",
      "cursor 15.03.2005 21:00:02 30",
      "kurzor",
      "cursor left 15.03.2005 21:00:01 20",
      "cursor_value ok true", "cursor_value n1 20",
      "cursor_value text ok true", "cursor_value text s1 48.0",
      "kurzor",
      "cursor right 21:00:02 30",
      "unlocked ok true", "unlocked b false",
      "lock as a number false",
      "other property false",
      // Green (0, 255, 0) is colour 10 of the 16; (10, 20, 30) is none of them.
      "color ok true", "color n1 10",
      "color outside the table false",
      "components n1 10", "components n2 20", "components r1 30",
      "a component as text false",
      "color number 12",
      "red 255",
      "range ok true", "range r1 0", "range r2 50",
      "range as texts false",
      "units in two false",
      "units ok true", "units s1 m3/h",
      "units of a number false",
      "units of an unknown serie false",
      "hidden true",
      "shown false",
      "selected LEVEL",
      // The selected item disabled: no item is selected, none takes its place.
      "disabled ok true", "disabled []", "disabled n1 0",
      "sql_type of dBase false",
      "other set false",
      "end",
  };
  for (std::size_t i = 0; i < std::max(run.Lines.size(), expected.size()); ++i)
    EXPECT_EQ(i < run.Lines.size() ? run.Lines[i] : "(none)", i < expected.size() ? expected[i] : "(none)")
        << "line " << i;

  // What the procedures left in the trend.
  CTrend* t = run.Trend;
  EXPECT_EQ(t->HGrid, 999) << "5000 lines are limited to 999";
  EXPECT_EQ(t->VGrid, 3);
  EXPECT_EQ(t->Samples, 25u);
  EXPECT_EQ(t->Graph.ShowGrid, 0);
  ASSERT_NE(t->ToolsPanel, nullptr);
  EXPECT_FALSE(t->ToolsPanel->GridBox.Checked());
  EXPECT_FALSE(t->ToolsPanel->LockBox.Checked());
  EXPECT_EQ(t->CursorOnClick, 0);
  EXPECT_EQ(t->Landscape, 1);
  EXPECT_STREQ(t->Title, "Nov\xFD titulek");
  EXPECT_STREQ(t->TimeFormat, "hh:mm");
  EXPECT_STREQ(t->DateFormat, "dd.mm.");
  EXPECT_EQ(t->ShowTime, 0);
  EXPECT_EQ(t->ShowDate, 1);
  EXPECT_TRUE(t->Has(vi_trace::cnTimeStamp));
  EXPECT_STREQ(t->ItemAt(2)->Label, "Tok");
  EXPECT_EQ(t->ItemAt(1)->Lamp, nullptr) << "a disabled item has no controls";
  EXPECT_EQ(t->ItemAt(1)->Status & 7u, 5u) << "disabled and invisible, not selected";
  EXPECT_EQ(t->ItemAt(1)->Color, 0x0000FFu);
  run.Host.Stop();
}

// The browser lists the event (when the application defines it, or when
// asked for unimplemented ones) and the procedures 0 to 36; the property
// procedures 37 to 44 resolve all the same; ids past the table and
// unknown signatures answer nothing.
// A suite of its own on the host the section compiler needs.
class TrendProcedureKit : public vi_trace_test::CTraceHostSuite {};

TEST_F(TrendProcedureKit, TheBrowsersListAndTheIdsPastTheTable) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile("instrument\n  trend t;\n    item name = 'A'; length = 5; expression = 1; end_item;\n"
                        "  end_trend;\nend_instrument;\n"))
      << c.FirstMessage();
  auto* t = static_cast<CTrend*>(c.Instrument("t"));
  ASSERT_NE(t, nullptr);
  const auto cursorEvents = [&](qk::DWORD flags) {
    CListedProcedures events;
    t->DescribeProcedures(flags, &events);
    std::vector<std::string> found;
    for (const std::string& e : events.Entries)
      if (e.find("OnCursorMove#") != std::string::npos) found.push_back(e);
    return found;
  };
  EXPECT_TRUE(cursorEvents(qk_vinst::dpEvents).empty()) << "no OnCursorMove in the section";
  EXPECT_EQ(cursorEvents(qk_vinst::dpEvents | qk_vinst::dpUnimplementedEvents),
            std::vector<std::string>{"1 - OnCursorMove# ()"});
  CListedProcedures methods;
  t->DescribeProcedures(qk_vinst::dpMethods, &methods);
  std::vector<std::string> own;
  for (const std::string& e : methods.Entries)
    if (e.rfind("3 ", 0) == 0) own.push_back(e);
  ASSERT_GE(own.size(), 37u);
  const std::vector<std::string> tail(own.end() - 37, own.end());
  EXPECT_EQ(tail.front(), "3 DoArchive# ()");
  EXPECT_EQ(tail[7], "3 GetGraphTimeInterval#&s&s&s&s (FromDate FromTime ToDate ToTime)");
  EXPECT_EQ(tail.back(), "3 Print#l (BlackAndWhite)");
  for (const std::string& e : tail) EXPECT_EQ(e.find("Property#"), std::string::npos) << e;

  struct Case {
    const char* call;
    qk::DWORD id;
    const char* declared;
  };
  const Case cases[] = {
      {"DoArchive#", 0, "DoArchive#"},
      {"GetSerieProperty#ns&R#l", 40, "GetSerieProperty#ns&*#l"},
      {"GetSerieProperty#ss&s&s#l", 41, "GetSerieProperty#ss&*&*#l"},
      {"SetSerieProperty#nsl#l", 44, "SetSerieProperty#ns*#l"},
      {"GetProperty#s&l#l", 37, "GetProperty#s&*#l"},
      {"GetLeftYLegend#&n", 4, "GetLeftYLegend#&n"},
      {"GetLeftYLegend#n", 4, "GetLeftYLegend#&n"},
      {"NoSuchProcedure#", qk_vinst::kNoMethod, ""},
  };
  for (const Case& k : cases) {
    char declared[64] = "";
    EXPECT_EQ(t->GetIdOfName(qk::DWORD(std::strlen(k.call)) - 1, k.call, false, sizeof declared - 1, declared), k.id)
        << k.call;
    EXPECT_STREQ(declared, k.declared) << k.call;
  }
  qk_def::TValue result{};
  char error[128] = "";
  EXPECT_FALSE(t->Invoke(45, nullptr, result, sizeof error - 1, error));
  EXPECT_FALSE(t->Invoke(0x7FFF, nullptr, result, sizeof error - 1, error));
}

// Colours by name: the keys of the colors block; a shadow recomputes its
// context's inner ring; the text colour is not copied into the buttons;
// the blink flag and unknown names do nothing and give 0.
TEST_F(TrendProcedureKit, ColoursByName) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile("instrument\n  trend t;\n  end_trend;\nend_instrument;\n")) << c.FirstMessage();
  auto* t = static_cast<CTrend*>(c.Instrument("t"));
  ASSERT_NE(t, nullptr);
  const auto set = [&](const char* name, qk::DWORD color, bool blink = false) {
    t->InstrumentSetColor(qk::DWORD(std::strlen(name)) - 1, name, blink, color);
  };
  const auto get = [&](const char* name, bool blink = false) {
    return t->InstrumentGetColor(qk::DWORD(std::strlen(name)) - 1, name, blink);
  };
  set("graph_background", 0x123456);
  EXPECT_EQ(t->Graph.Background, 0x123456u);
  EXPECT_EQ(get("graph_background"), 0x123456u);
  const qk::DWORD buttonText = t->ButtonUpContext.TextColor;
  set("text", 0x010203);
  EXPECT_EQ(t->MainContext.TextColor, 0x010203u);
  EXPECT_EQ(t->ButtonUpContext.TextColor, buttonText);
  vgr::TGContext expected = t->ValueContext;
  expected.TShadow = 0xFFFFFF;
  vgr::UpdateShadowAltColors(&expected);
  set("value_top_shadow", 0xFFFFFF);
  EXPECT_EQ(t->ValueContext.TShadow, 0xFFFFFFu);
  EXPECT_EQ(t->ValueContext.TShadowAlt, expected.TShadowAlt);
  set("button_down_bottom_shadow", 0x00AA00);
  EXPECT_EQ(get("button_down_bottom_shadow"), 0x00AA00u);
  set("h_grid", 0x0000FF, true);
  EXPECT_EQ(t->Graph.HGridColor, 0x7F7F7Fu) << "a set with the blink flag does nothing";
  EXPECT_EQ(get("h_grid", true), 0u);
  EXPECT_EQ(get("no_such_colour"), 0u);
  set("no_such_colour", 0x0000FF);
}

}  // namespace
