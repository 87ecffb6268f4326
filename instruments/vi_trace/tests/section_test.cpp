// The trend's section as the compiler reads it (edit mode, on a host
// whose instrument manager holds vi_trace): the defaults, the entries and
// every message of the section, the icon entry's log line, the graph
// length in samples, the value texts, and a trend made and ended without a
// section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_main/log.h"
#include "qk_serv/instrument_library.h"
#include "section_compiler.h"
#include "trace_host.h"
#include "vi_trace/trend.h"
#include "w32/module.h"

namespace {

using vi_trace::CTrend;
using vi_trace::CTrendItem;

// Compiles short application texts, each holding one trend called t, and checks the trend the
// compiler fills or the message it gives. App wraps a section body, a CSectionCompiler takes the
// text, and Instrument("t") hands back the trend to inspect. The later TrendAlone tests skip the
// compiler: TLoaded makes the trend through the library's export, so they set its fields directly
// before calling its methods. The suite's shared host is needed only by the tests that compile.
class TrendSection : public vi_trace_test::CTraceHostSuite {
 protected:
  static std::string App(const std::string& body) {
    return "instrument\n  trend t;\n" + body + "\n  end_trend;\nend_instrument;\n";
  }
};

// Where it is used, this is the first item of the section, so it takes number 1 and items written
// after it count on from 2.
const char kItem[] = "    item name = 'A'; length = 6; dec_places = 1; expression = 1; end_item;\n";

// Numbers start at 1 in the order of the section, not at 0.
CTrendItem* Item(CTrend* t, qk::DWORD number) { return t->ItemAt(number); }

TEST_F(TrendSection, DefaultsEntriesAndBlocks) {
  {
    // Each block has a compiler of its own, so the second trend starts again from the defaults and
    // not from the first one's values.
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(App(""))) << c.FirstMessage();
    auto* t = static_cast<CTrend*>(c.Instrument("t"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GraphLength, 10u);
    EXPECT_EQ(t->GraphLengthUnits, vi_trace::guSamples);
    // The default unit is samples, so the length of 10 is taken over as it is, with no time step
    // involved.
    EXPECT_EQ(t->Samples, 10u);
    // Content is a set of bits: 111 is 64 + 32 + 8 + 4 + 2 + 1, so bit 4 is the only one of the
    // lowest seven left out.
    EXPECT_EQ(t->Content, 111u);
    EXPECT_TRUE(t->Items.IsEmpty());
    EXPECT_EQ(t->Stamps, nullptr) << "no items, no time stamps";
    EXPECT_EQ(t->Descriptor.Trend, 1) << "the restricted file section";
    EXPECT_STREQ(t->TimeFormat, "hh:mm:ss");
    EXPECT_EQ(t->CursorMoveEvent, -1);
  }
  {
    vi_basic_test::CSectionCompiler c;
    const std::string body = std::string(kItem) +
                             "    content = h_control_panel;\n"
                             "    title = 'Nádrž'; frame = 2; graph_length = 60, samples;\n"
                             "    h_grid = 4; v_grid = 3; show_grid = false; adjust_grid;\n"
                             "    item name = B; length = 8; expression = 2; range_from = -5; range_to = 5;\n"
                             "      units = 'm'; label = 'Bé'; color = 255, 0, 0; status = invisible, select; end_item;\n"
                             "    item name = 'C'; length = 8; expression = 3; end_item;\n"
                             "    colors; text = 51, 34, 17; graph_background = 102, 85, 68; h_grid = 3, 2, 1;\n"
                             "      value_text = 12, 11, 10; button_down_background = 15, 14, 13; end_colors;\n";
    ASSERT_TRUE(c.Compile(App(body))) << c.FirstMessage();
    auto* t = static_cast<CTrend*>(c.Instrument("t"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Content, 1u << vi_trace::cnHPanel) << "content replaces the whole default set";
    // The stored text is compared through _cz because the trend keeps its strings in CP1250, while
    // the literal here is UTF-8.
    EXPECT_STREQ(t->Title, "Nádrž"_cz);
    EXPECT_EQ(t->Frame, 2);
    EXPECT_EQ(t->Samples, 60u);
    EXPECT_EQ(t->HGrid, 4);
    EXPECT_EQ(t->Graph.VGrid, 3);
    EXPECT_EQ(t->Graph.ShowGrid, 0);
    // The entry adjust_grid stands without a value; naming it is enough to set the field to 1.
    EXPECT_EQ(t->Graph.AdjustGrid, 1);
    ASSERT_EQ(t->Items.count, 3u);
    CTrendItem* b = Item(t, 2);
    EXPECT_STREQ(b->Name, "B");
    EXPECT_STREQ(Item(t, 3)->Name, "C");
    EXPECT_EQ(b->DisplayFrom, -5);
    EXPECT_EQ(b->DisplayTo, 5);
    EXPECT_STREQ(b->Units, "m");
    EXPECT_STREQ(b->Label, "Bé"_cz);
    // Colours are written red, green, blue and kept with red in the lowest byte: 255, 0, 0 gives
    // 0x0000FF, and 51, 34, 17 (0x33, 0x22, 0x11) gives 0x112233.
    EXPECT_EQ(b->Color, 0x0000FFu);
    // Both words of the list are kept, one bit each: 1 + 2 = 3.
    EXPECT_EQ(b->Status, 3u);
    EXPECT_EQ(t->MainContext.TextColor, 0x112233u);
    EXPECT_EQ(t->ButtonUpContext.TextColor, 0x112233u) << "text is copied into the button contexts";
    EXPECT_EQ(t->Graph.Background, 0x445566u);
    EXPECT_EQ(t->Graph.HGridColor, 0x010203u);
    EXPECT_EQ(t->ValueContext.TextColor, 0x0A0B0Cu);
    EXPECT_EQ(t->ButtonDownContext.PaperColor, 0x0D0E0Fu);
    ASSERT_NE(t->Stamps, nullptr);
    // The bound is inclusive: a graph of 60 samples has 61 places, 0 to 60. The value -5 is the
    // item's range_from.
    for (qk::DWORD i = 0; i <= 60; ++i) ASSERT_EQ(b->Samples[i], -5) << "an empty graph lies on the bottom line";
    ASSERT_NE(t->Engine, nullptr);
  }
}

TEST_F(TrendSection, ANameAsIdentifierOrAsStringGivesOneName) {
  std::vector<std::string> names;
  for (const char* form : {"Q_1", "'Q_1'"}) {
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(App(std::string("    item name = ") + form + "; length = 6; end_item;"))) << c.FirstMessage();
    auto* t = static_cast<CTrend*>(c.Instrument("t"));
    ASSERT_NE(t, nullptr);
    names.push_back(Item(t, 1)->Name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Q_1", "Q_1"}));
}

// An icon entry is read and left aside with a line in the log.
TEST_F(TrendSection, AnIconIsLoggedAndIgnored) {
  // Drops the entries left by earlier work, so that the lines collected below come from this
  // compilation.
  qk_main::TakeLogEntries();
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(App("    icon = 't.ico';\n" + std::string(kItem)))) << c.FirstMessage();
  auto* t = static_cast<CTrend*>(c.Instrument("t"));
  ASSERT_NE(t, nullptr);
  EXPECT_NE(Item(t, 1), nullptr) << "the entries after it are read";
  std::vector<std::string> lines;
  for (const qk_main::TLogEntry& e : qk_main::TakeLogEntries()) lines.push_back(e.Text);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "trend t : Parametr ignorován (icon = t.ico)"_cz), lines.end())
      << testing::PrintToString(lines);
}

TEST_F(TrendSection, Messages) {
  struct Case {
    const char* what;
    std::string body;
    const char* message;
  };
  // Every body must fail to compile, and the message is the first one reported. The last case gets
  // past the words of the section: three decimals do not fit a field of length 1, and that message
  // starts with the item's name.
  const Case cases[] = {
      {"both control panels", "    content = v_control_panel, h_control_panel;",
       "Není možné definovat dva ovládací panely"},
      {"a second graph length", "    graph_length = 5, samples; graph_length = 6, samples;",
       "Parametr graph_length byl již definován"},
      {"units that are no word", "    graph_length = 5, 7;", "Očekáván identifikátor"},
      {"units not in the list", "    graph_length = 5, weeks;", "Neznámé klíčové slovo"},
      {"seconds without a timer", "    graph_length = 60, seconds;",
       "Není definován timer. Chybné jednotky u graph_length"},
      {"an empty range", "    item name = 'A'; length = 6; range_from = 10; range_to = 10; end_item;",
       "Chybně zadaný rozsah"},
      {"a second condition", "    condition = true; condition = false;", "Výraz redefinován"},
      {"a second item expression", "    item name = 'A'; length = 6; expression = 1; expression = 2; end_item;",
       "Výraz redefinován"},
      {"an unknown word of an item", "    item name = 'A'; colour = 1; end_item;", "Neznámý identifikátor"},
      {"an unknown colour", "    colors; paper = 0; end_colors;", "Neznámé klíčové slovo"},
      {"a number for an entry", "    5;", "Očekáván identifikátor"},
      {"a word no archive knows", "    colour_of_file = 3;", "Neznámý identifikátor"},
      {"a field the engine refuses", "    item name = 'A'; length = 1; dec_places = 3; expression = 1; end_item;",
       "A : Příliš mnoho desetinných míst"},
  };
  for (const Case& k : cases) {
    vi_basic_test::CSectionCompiler c;
    EXPECT_FALSE(c.Compile(App(k.body))) << k.what;
    EXPECT_EQ(k.message, c.FirstMessage()) << k.what;
  }
  // The counterpart of the case in seconds: the same length of 60 needs no timer when it is
  // counted in samples.
  vi_basic_test::CSectionCompiler timed;
  EXPECT_TRUE(timed.Compile(App("    graph_length = 60, samples;"))) << timed.FirstMessage();
}

// A trend made by the library and ended without a section; the graph
// length in samples from the length, its units and the time step; the
// value texts.
struct TLoaded {
  w32::HMODULE Module = nullptr;
  CTrend* Trend = nullptr;
  TLoaded() {
    const std::string path = std::string(QK_RUN_DIR) + "/vi_trace.so";
    Module = w32::LoadLibraryA(path.c_str());
    if (Module == nullptr) return;
    auto make = reinterpret_cast<qk_serv::TLibMakeInstrument>(
        reinterpret_cast<void*>(w32::GetProcAddress(Module, qk_serv::kExportMakeInstrument)));
    if (make != nullptr) Trend = static_cast<CTrend*>(make(4, "trend"));
  }
  // The trend goes first, since its code lives in the module that FreeLibrary may unload.
  ~TLoaded() {
    if (Trend != nullptr) qk_vinst::DestroyInstrument(Trend);
    if (Module != nullptr) w32::FreeLibrary(Module);
  }
};

TEST(TrendAlone, MadeAndEndedWithoutASection) {
  TLoaded l;
  ASSERT_NE(l.Trend, nullptr);
  // No section was read, so there is no engine; the compiled trend with items above has one.
  EXPECT_EQ(l.Trend->Engine, nullptr);
  EXPECT_EQ(l.Trend->Rect.w, 250);
  EXPECT_EQ(l.Trend->Rect.h, 200);
  qk_vinst::TPoint minimum, maximum;
  ASSERT_TRUE(l.Trend->GetMinMaxSize(minimum, maximum));
  EXPECT_EQ(minimum.x, 100);
  EXPECT_EQ(maximum.y, 30000);
  qk::BYTE out[260] = {};
  EXPECT_FALSE(l.Trend->GetInstrumentInfo(0, 0, sizeof out, out[0])) << "no ODBC archive";
  l.Trend->Descriptor.Enable = 1;
  std::strcpy(l.Trend->Descriptor.DSN, "archive.dsn");
  EXPECT_TRUE(l.Trend->GetInstrumentInfo(0, 0, sizeof out, out[0]));
  EXPECT_STREQ(reinterpret_cast<const char*>(out), "archive.dsn");
  // Only the second argument differs from the call that succeeded, so the enabled archive alone is
  // not enough for an answer.
  EXPECT_FALSE(l.Trend->GetInstrumentInfo(0, 1, sizeof out, out[0]));
}

TEST(TrendAlone, GraphSamplesFromLengthUnitsAndStep) {
  TLoaded l;
  ASSERT_NE(l.Trend, nullptr);
  CTrend& t = *l.Trend;
  struct Case {
    qk::DWORD length, units;
    bool timer;
    qk::DWORD stepMs;  // 0: a timer without a step
    qk::DWORD samples;
  };
  // Time units are divided by the step and the result is held within 2 to 65536. One hour every
  // 2000 ms is 3600000 / 2000 = 1800; without a step one second is used, giving 3600. One day
  // every second would be 86400 and is cut to 65536; one second every 5000 ms comes to 0 and is
  // raised to 2. A length in samples ignores the step.
  const Case cases[] = {
      {1, vi_trace::guSamples, false, 0, 2},         {100000, vi_trace::guSamples, false, 0, 65536},
      {1, vi_trace::guHours, true, 2000, 1800},      {1, vi_trace::guHours, true, 0, 3600},
      {2, vi_trace::guMinutes, true, 500, 240},      {1, vi_trace::guDays, true, 1000, 65536},
      {30, vi_trace::guSamples, true, 2000, 30},     {1, vi_trace::guSeconds, true, 5000, 2},
  };
  for (const Case& c : cases) {
    t.GraphLength = c.length;
    t.GraphLengthUnits = c.units;
    t.TimerInfo.Flags = c.timer ? qk_vinst::tfPresent | (c.stepMs != 0 ? qk_vinst::tfTimeStep : 0) : 0;
    // A timer without a step carries kInfiniteStep and lacks the tfTimeStep flag; the two are set
    // together.
    t.TimerInfo.Step = c.stepMs != 0 ? c.stepMs : qk_vinst::kInfiniteStep;
    t.CalcGraphSamples();
    EXPECT_EQ(t.Samples, c.samples) << c.length << " in units " << c.units << " every " << c.stepMs;
  }
  // The flags were set by hand, so they are cleared before l destroys the trend.
  t.TimerInfo.Flags = 0;
}

TEST(TrendAlone, ValueTexts) {
  CTrendItem item;
  struct Case {
    qk::DWORD length, decimals, status;
    double value;
    const char* text;
  };
  std::strcpy(item.Units, "m");
  // The length covers the number, a space and the units: "12.50 m" has exactly 7 characters and
  // still fits, while "12345.6 m" has 9 and becomes 4 asterisks without units. A shorter text such
  // as "-3 m" in 5 is not padded.
  const Case cases[] = {
      {0, 0, 0, 5, ""},               // the default length shows nothing (zero asterisks)
      {4, 1, 0, 12345.6, "****"},     // longer than the length
      {7, 2, 0, 12.5, "12.50 m"},
      {7, 1, 1u << vi_trace::isInvisible, 12.5, ""},
      {5, 0, 0, -3, "-3 m"},
  };
  // One item serves all cases, so each sets length, decimals and status anew; only the units carry
  // over.
  for (const Case& c : cases) {
    item.Length = c.length;
    item.DecPlaces = c.decimals;
    item.Status = c.status;
    item.SetValueText(c.value);
    EXPECT_STREQ(item.ValueText, c.text) << c.value;
  }
}

}  // namespace
