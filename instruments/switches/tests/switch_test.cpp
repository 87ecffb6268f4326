// The multiplexer and demultiplexer in a running application of the test
// host, with vi_mux joined to its run directory: the selection, the
// default and the resent value, the writes of the demultiplexer, the item
// list (numbers, the scroll bar only when needed; golden), the meter's
// procedures, and the section's messages.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "qk_err/record.h"
#include "frame_host.h"
#include "golden_files.h"
#include "qk_net/value.h"
#include "section_compiler.h"
#include "qk_main/core.h"
#include "qk_serv/instrument_manager.h"
#include "qk_serv/run_messages.h"
#include "views/vmenu.h"
#include "views/vtest.h"
#include "w32/codepage.h"
#include "vi_mux/switch.h"

namespace {

namespace fs = std::filesystem;
using vi_mux::CDataSwitch;
using vi_mux::CSwitchItem;

// Runs multiplexers and demultiplexers compiled from text and checks what they write, draw, report
// and offer in their menu. THost starts the test host, joins vi_mux to it and, given a text, runs
// it as an application; Switch then finds an instrument by name. Tests call Action themselves to
// make a switch work through its items, and Element reads the written variable back. The tests on
// messages, modes and a missing meter compile short sections with CSectionCompiler instead, which
// finds classes through the instrument manager set at that moment.
constexpr char kApplication[] = R"(var
  out1 : real {init_value = -1};
  out2 : real {init_value = -1};
  out3 : real {init_value = -1};
  o1 : real {init_value = -1};
  o2 : real {init_value = -1};
  o3 : real {init_value = -1};
end_var;
instrument
  panel scene; owner = background; position = 0, 0, 420, 200; colors; color = white; end_colors; end_panel;
  multiplexer first; owner = scene; position = 5, 5, 130, 90; output = out1; show_inputs; show_numbers;
    input_item; condition = false; expression = 10; end_input_item;
    input_item; condition = true; expression = 20; end_input_item;
    input_item; condition = true; expression = 30; end_input_item;
  end_multiplexer;
  multiplexer fallback; owner = scene; position = 140, 5, 130, 90; output = out2; default_input = 99;
    show_inputs = true; show_numbers = false;
    input_item; condition = false; expression = 10; end_input_item;
  end_multiplexer;
  multiplexer resend; owner = scene; position = 275, 5, 130, 90; output = out3;
    input_item; condition = false; expression = 10; end_input_item;
  end_multiplexer;
  demultiplexer spread; owner = scene; position = 5, 100, 200, 60; input = 7; show_outputs; show_numbers;
    output_item; condition = true; output = o1; end_output_item;
    output_item; condition = false; output = o2; end_output_item;
    output_item; condition = true; output_to = o3; end_output_item;
    output_item; condition = false; output = o2; end_output_item;
    output_item; condition = false; output = o2; end_output_item;
  end_demultiplexer;
end_instrument;
)";

// Start has to succeed before Switch is used, since Switch searches from the background panel and
// asks the instrument manager for class handles.
struct THost {
  vi_basic_test::CTestHost Host;
  bool Start(const std::string& application) {
    if (!Host.Start()) return false;
    std::string error;
    // The library is joined before the application runs, because the text names classes that
    // vi_mux brings. The error goes to Host.Error, where the tests look for the reason when Start
    // returns false.
    if (!vi_frame_test::AddLibraries(Host, {"vi_mux.so"}, error)) {
      Host.Error = error;
      return false;
    }
    // An empty text counts as success and leaves the host running with the library joined but no
    // application, which is enough for tests that compile their own sections.
    return application.empty() || vi_basic_test::RunText(Host, "switches", application);
  }
  // Returns null both for an unknown name and for an instrument of another class, such as the
  // panel "scene". The class handle is compared first because the static cast checks nothing
  // itself.
  CDataSwitch* Switch(const char* name) {
    qk_vinst::CInstrument* i = vi_basic_test::FindInstrument(qk_main::PBackground, name);
    if (i == nullptr) return nullptr;
    for (const char* c : {"multiplexer", "demultiplexer"})
      if (qk::DWORD(i->ClassHandle) == qk_main::PInstrumentManager->GetClassHandle(qk::DWORD(std::strlen(c)), c))
        return static_cast<CDataSwitch*>(i);
    return nullptr;
  }
};

// Reads the present value of a variable through the switch as a double. The index is null for a
// plain variable that is passed without one, as for the demultiplexer's items.
double Element(CDataSwitch* s, const qk_expr::TDELongHandle& element, qk_expr::TExprTreeRecord* index) {
  qk_def::TValue v{};
  s->GetDataElement(element, index, &v);
  const double x = qk_expr::ValueToLongReal(v);
  // The value is released only after its number has been copied into x.
  qk_def::DoneValue(&v);
  return x;
}

// Counts from 0: Item(s, 2) takes two steps from the first element to the third. Past the end the
// walk stops and the result is null, so callers must ask only for items the application text
// declares.
CSwitchItem* Item(CDataSwitch* s, int n) {
  vlist::CListElem* e = s->Items.first;
  while (n-- > 0 && e != nullptr) e = e->next;
  return static_cast<CSwitchItem*>(e);
}

TEST(DataSwitch, SelectionDefaultResendAndWrites) {
  THost h;
  ASSERT_TRUE(h.Start(kApplication)) << h.Host.Error;
  CDataSwitch* first = h.Switch("first");
  CDataSwitch* fallback = h.Switch("fallback");
  CDataSwitch* resend = h.Switch("resend");
  CDataSwitch* spread = h.Switch("spread");
  for (CDataSwitch* s : {first, fallback, resend, spread}) ASSERT_NE(s, nullptr);
  // One step of each switch, called directly so that the checks below see the result of a known
  // action.
  for (CDataSwitch* s : {first, fallback, resend, spread}) s->Action(1);
  EXPECT_EQ(Element(first, first->Output, first->OutputIndex), 20) << "the first condition that holds";
  // The conditions are false, true, true. The third item holds as well but must stay inactive, so
  // at most one row is marked as selected.
  EXPECT_EQ(Item(first, 0)->Active, 0);
  EXPECT_EQ(Item(first, 1)->Active, 1);
  EXPECT_EQ(Item(first, 2)->Active, 0) << "only the first is selected";
  EXPECT_EQ(first->Meter->Value, 20);
  // The only item's condition is false, so default_input supplies the value.
  EXPECT_EQ(Element(fallback, fallback->Output, fallback->OutputIndex), 99);
  // No condition holds and there is no default. Nothing has been switched yet, so the resent value
  // is 0; out3 starts at -1, which shows that 0 was really written.
  EXPECT_EQ(Element(resend, resend->Output, resend->OutputIndex), 0) << "the last switched value again";
  EXPECT_EQ(Element(spread, Item(spread, 0)->Output, nullptr), 7);
  // o2 is the output of the second, fourth and fifth items, all with false conditions. Had one of
  // them written, it would read 7 instead of its initial -1.
  EXPECT_EQ(Element(spread, Item(spread, 1)->Output, nullptr), -1);
  EXPECT_EQ(Element(spread, Item(spread, 2)->Output, nullptr), 7);
  EXPECT_EQ(spread->Meter->Value, 7);
  // The meter's procedures are the switch's.
  qk_def::TValue range[2] = {};
  qk_def::SetValueLongReal(&range[0], 0);
  qk_def::SetValueLongReal(&range[1], 200);
  qk_def::TValue result{};
  char err[64] = "";
  // The first argument is the index of the last character, not the length: "SetRange#RR" has 11
  // characters, so 10 is passed. The two values in range are the arguments.
  const qk::DWORD id = first->GetIdOfName(10, "SetRange#RR", true, 0, nullptr);
  ASSERT_NE(id, qk_vinst::kNoMethod);
  ASSERT_TRUE(first->Invoke(id, range, result, sizeof err - 1, err));
  EXPECT_EQ(first->Meter->RangeTo, 200);
  h.Host.Stop();
  // Asked after Stop, so an error during the run fails the test even when the values above were
  // right.
  EXPECT_FALSE(h.Host.StoppedAfterError());
}

TEST(DataSwitch, TheDemultiplexerWritesItsItemsInTheirOrder) {
  // The second item moves the index the first writes through: in item
  // order the first writes arr[1] and arr[7] keeps its initial value; the
  // other way round arr[7] would take the value. Multiplexers read both.
  constexpr char kOrdered[] = R"(var
  k : integer {init_value = 1};
  arr : array [1..8] of real {init_value = -1};
  seen_first : real {init_value = 0};
  seen_last : real {init_value = 0};
end_var;
instrument
  panel scene; owner = background; position = 0, 0, 420, 200; end_panel;
  demultiplexer ordered; owner = scene; position = 5, 5, 200, 60; input = 7;
    output_item; condition = true; output = arr[k]; end_output_item;
    output_item; condition = true; output = k; end_output_item;
  end_demultiplexer;
  multiplexer probe_first; owner = scene; position = 210, 5, 100, 60; output = seen_first;
    input_item; condition = true; expression = arr[1]; end_input_item;
  end_multiplexer;
  multiplexer probe_last; owner = scene; position = 310, 5, 100, 60; output = seen_last;
    input_item; condition = true; expression = arr[7]; end_input_item;
  end_multiplexer;
end_instrument;
)";
  THost h;
  ASSERT_TRUE(h.Start(kOrdered)) << h.Host.Error;
  CDataSwitch* ordered = h.Switch("ordered");
  CDataSwitch* first = h.Switch("probe_first");
  CDataSwitch* last = h.Switch("probe_last");
  for (CDataSwitch* s : {ordered, first, last}) ASSERT_NE(s, nullptr);
  // The order matters: the probes copy arr[1] and arr[7] as they stand when they act, so before
  // this step both would read the initial -1.
  ordered->Action(1);
  first->Action(1);
  last->Action(1);
  EXPECT_EQ(Element(first, first->Output, first->OutputIndex), 7) << "the first item wrote before the index moved";
  // seen_last starts at 0, so -1 proves two things: the probe did copy arr[7], and arr[7] was
  // never given the 7.
  EXPECT_EQ(Element(last, last->Output, last->OutputIndex), -1) << "nothing wrote after the index moved";
  h.Host.Stop();
  EXPECT_FALSE(h.Host.StoppedAfterError());
}

TEST(DataSwitch, TheItemListWithNumbersAndItsScrollBar) {
  THost h;
  ASSERT_TRUE(h.Start(kApplication)) << h.Host.Error;
  CDataSwitch* first = h.Switch("first");
  CDataSwitch* fallback = h.Switch("fallback");
  CDataSwitch* resend = h.Switch("resend");
  CDataSwitch* spread = h.Switch("spread");
  for (CDataSwitch* s : {first, fallback, resend, spread}) ASSERT_NE(s, nullptr);
  ASSERT_NE(first->Pane, nullptr);
  ASSERT_NE(fallback->Pane, nullptr);
  // Without a list there is no pane at all, so Pane must be tested for null before its fields are
  // read, as done for the other three.
  EXPECT_EQ(resend->Pane, nullptr) << "no list without show_inputs";
  ASSERT_NE(spread->Pane, nullptr);
  EXPECT_GT(first->Pane->NumberWidth, 0);
  EXPECT_EQ(fallback->Pane->NumberWidth, 0) << "show_numbers = false";
  EXPECT_FALSE(first->Pane->BarEnabled()) << "three rows fit 90 pixels";
  EXPECT_TRUE(spread->Pane->BarEnabled()) << "five rows do not fit 60 pixels";
  EXPECT_EQ(first->Pane->Rect.x, 0) << "the multiplexer's list at the left";
  // The sum is compared with the switch's width alone, without its x of 5 in the scene, because
  // the pane's rectangle is counted from the switch's own left edge.
  EXPECT_EQ(spread->Pane->Rect.x + spread->Pane->Rect.w, spread->Rect.w) << "the demultiplexer's at the right";
  // The switches act before the picture is taken, so it shows the selected rows and the values.
  // All four belong to the panel "scene", so one image covers them.
  for (CDataSwitch* s : {first, fallback, resend, spread}) s->Action(1);
  ExpectGolden("switches", vtest::WindowImage(h.Host.TopInstrument("scene")), vi_basic_test::kTextChannelDiff,
               vi_basic_test::kTextShare);
  h.Host.Stop();
  EXPECT_FALSE(h.Host.StoppedAfterError());
}

TEST(DataSwitch, SectionMessages) {
  THost h;
  ASSERT_TRUE(h.Start("")) << h.Host.Error;
  // Each body holds one mistake and is wrapped into an instrument section before compiling. For
  // example, an input item with a condition but no expression is reported at its end, and a second
  // input as a redefinition.
  const struct {
    const char* Body;
    const char* Message;
  } rows[] = {
      {"multiplexer m; input_item; condition = true; end_input_item; end_multiplexer;", "Výraz nedefinován"},
      {"multiplexer m; input_item; colour = 1; end_input_item; end_multiplexer;", "Neznámý identifikátor"},
      {"multiplexer m; output_item; end_output_item; end_multiplexer;", "Očekáván identifikátor"},
      {"demultiplexer d; output_item; condition = true; end_output_item; end_demultiplexer;",
       "Neznámý datový element"},
      {"demultiplexer d; input = 1; input = 2; end_demultiplexer;", "Výraz redefinován"},
      {"multiplexer m; mode = double_graph; end_multiplexer;", "Neznámé klíčové slovo"},
      {"multiplexer m; colors; shade = 1; end_colors; end_multiplexer;", "Neznámé klíčové slovo"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Body);
    // A new compiler for each row keeps messages of earlier rows out. Only the first message is
    // compared, so later ones caused by the same mistake do not matter.
    vi_basic_test::CSectionCompiler c;
    EXPECT_FALSE(c.Compile(std::string("instrument\n  ") + r.Body + "\nend_instrument;\n"));
    EXPECT_EQ(c.FirstMessage(), r.Message);
  }
}

// The graph modes keep the activation on every step, the others give it
// up; colours by name reach the chosen set, an unknown name reads 0.
TEST(DataSwitch, ModesKeepTheSequencerOnlyForGraphsAndColoursGoByName) {
  THost h;
  ASSERT_TRUE(h.Start("")) << h.Host.Error;
  // The empty mode checks the default, which keeps the sequencer option just as the two graph
  // modes do.
  const struct {
    const char* Mode;
    bool Sequencer;
  } rows[] = {{"", true}, {"mode = digital;", false}, {"mode = flow_graph;", true},
              {"mode = line_flow_graph;", true}, {"mode = text_display;", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Mode);
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(std::string("instrument\n  multiplexer m; ") + r.Mode +
                          " input_item; condition = true; expression = 1; end_input_item; end_multiplexer;\n"
                          "end_instrument;\n"))
        << c.FirstMessage();
    auto* m = static_cast<CDataSwitch*>(c.Instrument("m"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ((m->InstrumentOptions & qk_vinst::ioSequencer) != 0, r.Sequencer);
  }
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile("instrument\n  demultiplexer d; input = 1; end_demultiplexer;\nend_instrument;\n"))
      << c.FirstMessage();
  auto* d = static_cast<CDataSwitch*>(c.Instrument("d"));
  ASSERT_NE(d, nullptr);
  // The last argument chooses between two separate colour sets, and the first is again the index
  // of the name's last character: "number_color" has 12, so 11.
  EXPECT_EQ(d->InstrumentGetColor(11, "number_color", false), 0xFFFFFFu);
  EXPECT_EQ(d->InstrumentGetColor(11, "number_color", true), 0x0000FFu);
  d->InstrumentSetColor(4, "paper", true, 0x123456);
  EXPECT_EQ(d->InstrumentGetColor(4, "paper", true), 0x123456u);
  // Setting "paper" in one set must leave the other as it was.
  EXPECT_NE(d->InstrumentGetColor(4, "paper", false), 0x123456u);
  // Setting an unknown name is silently ignored. Had it been stored, the next line would read
  // 0x654321 instead of 0.
  d->InstrumentSetColor(4, "shade", false, 0x654321);
  EXPECT_EQ(d->InstrumentGetColor(4, "shade", false), 0u);
  d->Blink(true);
  EXPECT_EQ(d->CurrentColors, d->BlinkColors);
  d->Blink(false);
  EXPECT_EQ(d->CurrentColors, d->Colors);
}

}  // namespace

namespace {

// The mode menu of a switch shown in a window of its own: the texts of
// the runtime message scanner's section "vi_basic", the defaults where
// the run directory's qkrunmsg.ini has none.
TEST(DataSwitch, TheModeMenuTakesTheRuntimeTexts) {
  THost h;
  ASSERT_TRUE(h.Start(kApplication)) << h.Host.Error;
  CDataSwitch* first = h.Switch("first");
  ASSERT_NE(first, nullptr);
  // The stream is a temporary, so the file is complete and closed at the end of this statement,
  // before the scanner is initialised. The text is converted to code page 1250, the encoding in
  // which the menu texts are held.
  std::ofstream(h.Host.RunDir / "qkrunmsg.ini", std::ios::binary)
      << w32::Utf8ToCp1250("[vi_basic]\r\n_Mode = Režim\r\n_Pointer = Ručka\r\n");
  ASSERT_TRUE(qk_main::RunMsgScanner.Init());
  // The menu is made only after the scanner has been initialised, since its texts are expected to
  // come from the file just written.
  auto* bar = static_cast<view::CMenuBar*>(first->InitWinMenu());
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->Items().size(), 1u);
  EXPECT_EQ(w32::Cp1250ToUtf8(bar->Items()[0].Text), "Režim");
  // A mode's command is cmFirstMode plus the mode's number. The bar itself has a single item, so
  // FindItem also has to look into the menu below it.
  const view::TMenuItemRec* pointer = bar->FindItem(vi_meter::cmFirstMode + vi_meter::mdPointer);
  const view::TMenuItemRec* digital = bar->FindItem(vi_meter::cmFirstMode + vi_meter::mdDigital);
  ASSERT_NE(pointer, nullptr);
  ASSERT_NE(digital, nullptr);
  EXPECT_EQ(w32::Cp1250ToUtf8(pointer->Text), "Ručka");
  EXPECT_EQ(w32::Cp1250ToUtf8(digital->Text), "Segmentový číslicový") << "the default text";
  // A switch does not offer the double graph, which matches the section compiler refusing "mode =
  // double_graph" above.
  EXPECT_EQ(bar->FindItem(vi_meter::cmFirstMode + vi_meter::mdDoubleGraph), nullptr) << "nine modes";
  h.Host.Stop();
}

// A run directory whose manager knows no "meter": the switch's section
// fails with the message.
TEST(DataSwitch, WithoutTheBasicInstrumentsTheSectionFails) {
  THost h;
  ASSERT_TRUE(h.Start("")) << h.Host.Error;
  // The folder holds nothing but a link to vi_mux.so, so a scan of it cannot find the library with
  // the meter.
  const fs::path dir = vi_basic_test::NewTempFolder("mux_alone");
  fs::create_symlink(fs::path(QK_RUN_DIR) / "vi_mux.so", dir / "vi_mux.so");
  // The run path is shared by the whole process, so it is kept here and put back once the separate
  // manager is gone.
  const std::string saved = vcore::RunPath();
  vcore::SetRunPath(dir.string() + "/");
  {
    qk_serv::CInstrumentManager alone;
    char message[qk_serv::kErrorHigh + 1] = {}, detail[qk_serv::kErrorHigh + 1] = {};
    // The scan writes the list of instruments that Init then takes, so it has to come first and
    // needs the run path already set to the new folder.
    ASSERT_TRUE(alone.ScanInstrumentsWriteIni(sizeof message - 1, message)) << message;
    ASSERT_TRUE(alone.Init(sizeof message - 1, message, sizeof detail - 1, detail, qk_err::High(qk_serv::fileInstrIni),
                           qk_serv::fileInstrIni))
        << message;
    qk_vinst::IInstrumentManager* previous = qk_vinst::GetInstrumentManager();
    // The compiler below now looks up classes in this manager. The inner block ends the compiler's
    // life while the manager is still in place, and the previous one is set again before alone is
    // destroyed.
    qk_vinst::SetInstrumentManager(&alone);
    {
      vi_basic_test::CSectionCompiler c;
      // The body is faulty too, with an output item in a multiplexer, yet the missing meter is the
      // first message: it is looked up before the items are read.
      EXPECT_FALSE(c.Compile("instrument\n  multiplexer m; output_item; end_multiplexer;\nend_instrument;\n"));
      EXPECT_EQ(c.FirstMessage(), "Neznámý přístroj meter");
    }
    qk_vinst::SetInstrumentManager(previous);
  }
  vcore::SetRunPath(saved);
  std::error_code ec;
  // Removes the link, not the library it points to. With the error code a failed removal throws
  // nothing and does not affect the result.
  fs::remove_all(dir, ec);
  h.Host.Stop();
}

}  // namespace
