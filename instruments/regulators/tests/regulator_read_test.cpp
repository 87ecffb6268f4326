// The regulators' sections read by the real compiler (checked, not run)
// with vi_loop in the host's run directory: the layout of the three
// sections, the minimum size, the blocks and their messages, and one
// activation of a checked PID regulator on a set count across the 32-bit
// wrap.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "qk_serv/instrument_manager.h"
#include "regulator_host.h"
#include "views/vcore.h"
#include "section_compiler.h"
#include "set_ticks.h"
#include "vi_loop/pid_regulator.h"

namespace regulator_read_tests {
namespace {

using vi_basic_test::CSectionCompiler;
using vi_basic_test::CTestHost;
using vi_loop::CPidRegulator;
using vi_loop0::LayoutSections;
using vi_loop0::scOutput;
using vi_loop0::scValue;
using vi_loop0::scWish;
using vi_loop0::TSectionPlace;

TEST(RegulatorLayout, RatiosAndViewPositionsPlaceTheSections) {
  // Each row gives its ratios, positions and places in the order wish, value, output, whatever
  // order the sections take on the screen. A width is the truncated share of the ratios and the
  // last place takes what is left: ratios 1, 1, 1 on 100 pixels give 33, 33 and 34. On 3 pixels
  // with ratios 1, 1, 0 the first two get 3 * 1 / 2 = 1 and the last keeps 1, which is too narrow
  // to be enabled.
  const struct {
    const char* What;
    qk::INT Ratios[3];        // wish, value, output
    // Unsigned, so 0xFFFFFFFF is the largest position and puts its section last; read as -1 it
    // would come first. In that row the wish gets X = 75, after 25 pixels of value and 50 of
    // output.
    qk::DWORD Positions[3];   // wish, value, output
    qk::INT Width;
    TSectionPlace Places[3];  // wish, value, output
  } rows[] = {
      {"ratios 0, 0, 0: all to the output", {0, 0, 0}, {1, 2, 3}, 100, {{0, 0, false}, {0, 0, false}, {0, 100, true}}},
      {"ratios 1, 1, 1", {1, 1, 1}, {1, 2, 3}, 100, {{0, 33, true}, {33, 33, true}, {66, 34, true}}},
      {"positions 3, 2, 1", {1, 1, 1}, {3, 2, 1}, 100, {{66, 34, true}, {33, 33, true}, {0, 33, true}}},
      {"equal positions: output, wish, value", {1, 1, 1}, {5, 5, 5}, 100, {{33, 33, true}, {66, 34, true}, {0, 33, true}}},
      {"positions compared unsigned", {1, 1, 2}, {0xFFFFFFFF, 1, 2}, 100, {{75, 25, true}, {0, 25, true}, {25, 50, true}}},
      {"a last place of 1 pixel is disabled", {1, 1, 0}, {1, 2, 3}, 3, {{0, 1, true}, {1, 1, true}, {2, 1, false}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.What);
    TSectionPlace places[3];
    LayoutSections(r.Ratios, r.Positions, r.Width, places);
    for (int s = 0; s < 3; ++s) {
      EXPECT_EQ(places[s].X, r.Places[s].X) << s;
      EXPECT_EQ(places[s].Width, r.Places[s].Width) << s;
      EXPECT_EQ(places[s].Enabled, r.Places[s].Enabled) << s;
    }
  }
}

namespace fs = std::filesystem;
using THost = vi_loop_test::CRegulatorHost;
using vi_loop_test::AsPid;

// The body is placed after wish_value and expression, so a body that sets expression again is a
// redefinition. The constants 50 and 40 give a fixed control error of 10, on which the expected
// output of the activation test rests.
std::string Pid(const std::string& body) {
  return "instrument\n  pid_regulator p;\n    owner = background;\n    wish_value = 50; expression = 40;\n" + body +
         "\n  end_pid_regulator;\nend_instrument;\n";
}

TEST(RegulatorRead, SectionsAreReadIntoTheirMetersAndLaidOut) {
  THost h;
  ASSERT_TRUE(h.Start()) << h.Host.Error;
  CSectionCompiler c;
  // The ratios are 2 for the wish, 0 for the output and the default 1 for the value, so 300 pixels
  // split into 200, 0 and 100. The compile must succeed although the wish section is closed by
  // end_value_section and the value section by end_output_section: the closing word is not tied to
  // the section it ends.
  ASSERT_TRUE(c.Compile(Pid(R"(    position = 0, 0, 300, 100;
    show_description;
    wish_value_section;
      ratio = 2; view_position = 3; mode = text_display; content = max;
      range_from = -10; range_to = 10; history = 20; dec_places = 1;
    end_value_section;
    value_section; mode = flow_graph; content = med; end_output_section;
    output_section; ratio = 0; end_output_section;
    colors; ink = red; end_colors;)")))
      << c.FirstMessage();
  CPidRegulator* p = AsPid(c.Instrument("p"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Meters[scWish]->Mode, vi_meter::mdTextDisplay);
  EXPECT_EQ(p->Meters[scWish]->Content, vi_meter::ctMax);
  EXPECT_EQ(p->Meters[scWish]->RangeFrom, -10);
  EXPECT_EQ(p->Meters[scWish]->History, 20u);
  EXPECT_EQ(p->Meters[scValue]->Mode, vi_meter::mdFlowGraph);
  // The colour word keeps red in the lowest byte, here at 127.
  EXPECT_EQ(p->NormalColors.Ink, 0x00007Fu) << "red";
  EXPECT_EQ(p->Meters[scValue]->NormalColors.Ink, p->NormalColors.Ink) << "the colours spread to the meters";
  // Value (position 2) first, then wish; the output's ratio 0 gives it
  // the last place's remainder of 0 pixels.
  EXPECT_EQ(p->Meters[scValue]->Rect.x, 0);
  EXPECT_EQ(p->Meters[scValue]->Rect.w, 100);
  EXPECT_EQ(p->Meters[scWish]->Rect.x, 100);
  EXPECT_EQ(p->Meters[scWish]->Rect.w, 200);
  EXPECT_TRUE(p->Meters[scOutput]->IsDisabled());
  EXPECT_FALSE(p->Captions[scWish]->IsDisabled());
  EXPECT_EQ(p->Captions[scWish]->Rect.y, vi_loop0::kCaptionY);
  EXPECT_TRUE(p->Captions[scOutput]->IsDisabled());
  // Minimum size: text display max (50 x 18) plus a med graph (100 x 60);
  // the output section's ratio 0 adds nothing.
  qk_vinst::TPoint minimum, maximum;
  ASSERT_TRUE(p->GetMinMaxSize(minimum, maximum));
  // Widths of the sections add up, 50 + 100 = 150, while the height is that of the tallest one,
  // max(18, 60) = 60. The captions are shown here and still add nothing to the height.
  EXPECT_EQ(minimum.x, 150);
  EXPECT_EQ(minimum.y, 60);
  // The largest signed 32-bit value, which means no upper limit.
  EXPECT_EQ(maximum.x, 2147483647);
}

TEST(RegulatorRead, MessagesOfTheSection) {
  THost h;
  ASSERT_TRUE(h.Start()) << h.Host.Error;
  // The texts are compared whole, so a reworded message must be changed here too. An unknown
  // value, such as a mode or a regulator type, is reported as an unknown keyword and an unknown
  // entry as an unknown identifier, except in the colors block, where an unknown entry counts as a
  // keyword as well.
  const struct {
    const char* Body;
    const char* Message;
  } rows[] = {
      {"parameters; regulator_type = variable; end_parameters;",
       "Regulátor typu \"variable\" musí být autoadaptivní"},
      {"parameters; regulator_type = fast; end_parameters;", "Neznámé klíčové slovo"},
      {"parameters; speed = 1; end_parameters;", "Neznámý identifikátor"},
      {"speed = 1;", "Neznámý identifikátor"},
      {"expression = 1;", "Výraz redefinován"},
      {"output_section; mode = double_graph; end_output_section;", "Neznámé klíčové slovo"},
      {"value_section; ratio = 1; colour = 1; end_value_section;", "Neznámý identifikátor"},
      {"colors; shade = 1; end_colors;", "Neznámé klíčové slovo"},
      {"wish_value_section; mode = gauge; end_wish_value_section;", "Neznámé klíčové slovo"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Body);
    CSectionCompiler c;
    EXPECT_FALSE(c.Compile(Pid(r.Body)));
    EXPECT_EQ(c.FirstMessage(), r.Message);
  }
  // The accepted counterparts of two rows above: the variable type passes once adaptive is true,
  // and double_graph, refused in the output section, is a valid mode of the wish section.
  CSectionCompiler ok;
  EXPECT_TRUE(ok.Compile(Pid("parameters; regulator_type = variable; adaptive = true; end_parameters;\n"
                             "wish_value_section; mode = double_graph; end_wish_value_section;")))
      << ok.FirstMessage();
}

// One activation of a checked regulator: the law runs on constant
// expressions, on counts set by the test.
TEST(RegulatorRead, AStepAcrossTheCounterWrapTakesTheUnsignedDifference) {
  THost h;
  ASSERT_TRUE(h.Start()) << h.Host.Error;
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile(Pid("parameters; param_1 = 1; param_2 = 1; param_3 = 0; end_parameters;"))) << c.FirstMessage();
  CPidRegulator* p = AsPid(c.Instrument("p"));
  ASSERT_NE(p, nullptr);
  // The low 32 bits of the count are 0x32 = 50, and LastTick is set 50 below the wrap. The
  // unsigned 32-bit difference 0x32 - 0xFFFFFFCE is 0x64 = 100 ms, although the new count is the
  // smaller number.
  w32_test::CSetTicks ticks(0x100000032ull);
  p->LastTick = 0xFFFFFFCEu;
  p->Action(1);
  EXPECT_DOUBLE_EQ(p->Model.T, 0.1) << "100 ms across the wrap";
  // e = 10, T/TI = 0.1: u = 0 + 1 * (10 + 1) = 11.
  EXPECT_DOUBLE_EQ(p->LastOutput, 11.0);
  // Only the low 32 bits of the count are kept for the next step.
  EXPECT_EQ(p->LastTick, 0x32u);
}

}  // namespace
}  // namespace regulator_read_tests

namespace regulator_read_tests {
namespace {

// The save commands write the identified model to the parameter file,
// creating its folder; the next compile of a regulator of the same type
// reads it, one of another type does not.
TEST(PidParameterFile, SaveCommandsWriteTheFileAndTheSameTypeReadsItBack) {
  THost h;
  ASSERT_TRUE(h.Start()) << h.Host.Error;
  const fs::path dir = vi_basic_test::NewTempFolder("pid_params");
  const fs::path file = dir / "model" / "pid.par";
  // Only the regulator type varies between the sections; the file name stays the same, so a
  // difference in what is loaded comes from the type or from the file's content.
  const auto section = [&](const char* type) {
    return Pid(std::string("parameters; regulator_type = ") + type + "; adaptive = true; file_name = '" +
               file.string() + "'; end_parameters;");
  };
  for (const qk::DWORD command : {vi_loop::cmSave, vi_loop::cmSaveAll}) {
    SCOPED_TRACE(command);
    // Removing the folder makes each command create it again, and keeps the file of the first pass
    // from satisfying the checks of the second. It also means that this compile finds no parameter
    // file, which is not an error.
    fs::remove_all(dir / "model");
    CSectionCompiler c;
    ASSERT_TRUE(c.Compile(section("takahashi"))) << c.FirstMessage();
    CPidRegulator* p = AsPid(c.Instrument("p"));
    ASSERT_NE(p, nullptr);
    p->Model.a1 = -1.5;
    p->Model.b1 = 0.1;
    p->Model.a2 = 0.56;
    p->Model.b2 = 0.08;
    p->Model.L[1] = 0.25;
    p->Model.Lambda = 0.9;
    p->Model.Rho = 0.75;
    vcore::TEvent other{vi_loop::kCommandEvent, 2};
    p->ReceiveEvent(&other);
    EXPECT_FALSE(fs::exists(file)) << "another command writes nothing";
    vcore::TEvent save{vi_loop::kCommandEvent, command};
    p->ReceiveEvent(&save);
    ASSERT_TRUE(fs::exists(file));
    // Both commands must give exactly the stored file, so a change of the file's format needs a
    // new pid_params.par. The file of the last pass stays on disk for the compiles below.
    EXPECT_EQ(vi_basic_test::ReadFile(file), vi_basic_test::ReadFile(std::string(QK_TEST_DATA_DIR) + "/pid_params.par"));
  }
  CSectionCompiler same;
  ASSERT_TRUE(same.Compile(section("takahashi"))) << same.FirstMessage();
  CPidRegulator* p = AsPid(same.Instrument("p"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Model.a1, -1.5);
  // 0.08 and 0.9 have no exact binary form, so these exact comparisons also require that the file
  // keeps full double precision; a value rounded to float would fail.
  EXPECT_EQ(p->Model.b2, 0.08);
  EXPECT_EQ(p->Model.L[1], 0.25);
  EXPECT_EQ(p->Model.Lambda, 0.9);
  EXPECT_EQ(p->Model.Rho, 0.75);
  CSectionCompiler other;
  ASSERT_TRUE(other.Compile(section("classical"))) << other.FirstMessage();
  CPidRegulator* q = AsPid(other.Instrument("p"));
  ASSERT_NE(q, nullptr);
  // -0.1 is the value a regulator has when no file was loaded, as opposed to the saved -1.5.
  EXPECT_EQ(q->Model.a1, -0.1) << "a file of another type is not read";
  // A cut file loads nothing.
  fs::resize_file(file, 59);
  // The type matches this time, so only the missing end of the file can stop the load.
  CSectionCompiler cut;
  ASSERT_TRUE(cut.Compile(section("takahashi"))) << cut.FirstMessage();
  EXPECT_EQ(AsPid(cut.Instrument("p"))->Model.a1, -0.1);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace regulator_read_tests

namespace regulator_read_tests {
namespace {

// A run directory whose manager knows no "meter": a regulator's section
// fails with the message instead of working on missing meters.
TEST(RegulatorRead, WithoutTheBasicInstrumentsTheSectionFails) {
  THost h;
  ASSERT_TRUE(h.Start()) << h.Host.Error;
  // The folder holds nothing but a link to vi_loop.so, so a manager that scans it finds the
  // regulators but not the library that provides meter.
  const fs::path dir = vi_basic_test::NewTempFolder("loop_alone");
  fs::create_symlink(fs::path(QK_RUN_DIR) / "vi_loop.so", dir / "vi_loop.so");
  const std::string saved = vcore::RunPath();
  vcore::SetRunPath(dir.string() + "/");
  {
    qk_serv::CInstrumentManager alone;
    // The calls take the highest index of a buffer, not its size, hence sizeof - 1 below.
    char message[qk_serv::kErrorHigh + 1] = {}, detail[qk_serv::kErrorHigh + 1] = {};
    ASSERT_TRUE(alone.ScanInstrumentsWriteIni(sizeof message - 1, message)) << message;
    ASSERT_TRUE(alone.Init(sizeof message - 1, message, sizeof detail - 1, detail, qk_err::High(qk_serv::fileInstrIni),
                           qk_serv::fileInstrIni))
        << message;
    // The inner manager lives only to the end of this block, so the previous one must be put back
    // before the block closes, or the global pointer would refer to a destroyed object.
    qk_vinst::IInstrumentManager* previous = qk_vinst::GetInstrumentManager();
    qk_vinst::SetInstrumentManager(&alone);
    // All three classes build their sections on meters, so each must fail with the message that
    // names the missing class.
    for (const char* cls : {"pid_regulator", "boolean_regulator", "step_regulator"}) {
      CSectionCompiler c;
      EXPECT_FALSE(c.Compile(std::string("instrument\n  ") + cls + " r; wish_value = 1; end_" + cls +
                             ";\nend_instrument;\n"))
          << cls;
      EXPECT_EQ(c.FirstMessage(), "Neznámý přístroj meter") << cls;
    }
    qk_vinst::SetInstrumentManager(previous);
  }
  // The run path is global to the process, so later tests would look for their libraries in the
  // removed folder if it were not restored.
  vcore::SetRunPath(saved);
  std::error_code ec;
  // The overload with an error code does not throw, so a failed removal of the folder does not
  // fail the test.
  fs::remove_all(dir, ec);
  h.Host.Stop();
}

}  // namespace
}  // namespace regulator_read_tests
