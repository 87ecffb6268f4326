// Source generation over whole modules: a module compiled for editing is
// written back, that text compiled again and written back again, and the
// two texts must be equal byte for byte (chosen sources equal their
// expected files); single blocks; the token form of a source.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../qk_data/tests/data_fixture.h"
#include "qk/cp1250.h"
#include "qk_comp/buffers.h"
#include "qk_comp/module_services.h"
#include "qk_panel/panel.h"
#include "qk_serv/apps.h"
#include "qk_serv/instrument_manager.h"
#include "qk_serv/sysvars.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/instrument_window.h"
#include "module_services_double.h"
#include "section_fixture.h"
#include "string_output.h"
#include "views/view.h"

namespace {

using qk::DWORD;
using qk::INT;
using qk_vinst::CInstrument;
using qk_vinst::TErrorRecord;

// --- Doubles of the runtime services: an application manager that keeps its entries ------

class CGenAppManager : public qk_serv::CAppManager {
 public:
  std::vector<qk_serv::TAppInfo> Apps;
  bool MakeApplication(DWORD, const char* file, DWORD, const char* params, const qk_serv::TAppRect& rect,
                       bool minimized, bool, DWORD, char*) override {
    Apps.push_back({file, params, rect, minimized});
    return true;
  }
  bool GetNextApp(DWORD& cursor, qk_serv::TAppInfo& info) override {
    if (cursor >= Apps.size()) return false;
    info = Apps[cursor++];
    return true;
  }
};

// Drivers are found and take their parameters; applications are kept.
class CGenServices : public qk_test::CModuleServicesDouble {
 public:
  qk_serv::CAppManager* MakeAppManager(qk_comp::CCompiler&) override { return new CGenAppManager; }
  bool GetDriverLibrary(qk_comp::CCompiler&, DWORD, const char*, DWORD& version) override {
    version = 1;
    return true;
  }
  DWORD CheckDriverParameters(qk_comp::CCompiler&, qk_data::CDriversTreeElem&, DWORD, const char*, DWORD,
                              const char*, DWORD, char*) override {
    return qk_comp::dcOk;
  }
};

// A compiler of a whole module for editing, its background a panel.
class CGenCompiler : public qk_test::CDataCompiler {
 public:
  CGenCompiler() { PScheduler = nullptr; }
  // The background ends with the compiled data.
  ~CGenCompiler() override { Clear(); }
  bool Compile(const std::string& text, TErrorRecord& error) {
    text_ = text;
    source_.Init(text_.data(), DWORD(text_.size()));
    auto* background = new qk_test::CSectionPanel;
    background->PCompiler = this;
    return CompileData(error, qk_comp::kModeFullEdit, &source_, background) && CompileCode(error);
  }
  // Generate with both data and instrument blocks into a human-readable text.
  std::string Write(bool& ok, std::string& message, DWORD mode = kBothHalves) {
    qk_test::CStringOutput out;
    char err[qk_vinst::kErrorTextHigh + 1] = "";
    ok = Generate(sizeof err - 1, err, mode, &out);
    message = err;
    return out.Text;
  }
  static constexpr DWORD kBothHalves = (1u << 7) | (1u << 8);
  // The buffers the round trip of one instrument writes and reads.
  bool GetSourceBuffer(DWORD id, qk_expr::CSourceTextBuffer*& buffer) override {
    switch (id) {
      case qk_expr::kLinkBufferId: buffer = &link_; return true;
      case qk_expr::kReadWriteBufferId: buffer = &rw_; return true;
      default: buffer = nullptr; return false;
    }
  }

 private:
  std::string text_;
  qk_comp::CLinkBuffer source_, link_;
  qk_comp::CRWBuffer rw_;
};

class Generation : public ::testing::Test {
 protected:
  // Windowed instruments are checked against the platform's minimum sizes.
  void SetUp() override { qk_tool::Init(); }
  qk_test::CSectionManager manager;
  CGenServices services;
};

std::string GenFixture(const std::string& name) {
  std::ifstream in(std::string(QK_TEST_DATA_DIR) + "/generation/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compiles the source, writes it back, compiles that and writes it again.
struct TTrip {
  std::string First, Second;
  std::vector<std::string> Errors;
};

TTrip RoundTrip(const std::string& source) {
  TTrip trip;
  std::string message;
  bool ok = false;
  {
    CGenCompiler c;
    TErrorRecord error;
    EXPECT_TRUE(c.Compile(source, error)) << error.Message;
    for (const auto& e : c.Errors) trip.Errors.push_back(e.Text);
    trip.First = c.Write(ok, message);
    EXPECT_TRUE(ok) << message;
  }
  {
    CGenCompiler c;
    TErrorRecord error;
    EXPECT_TRUE(c.Compile(trip.First, error)) << error.Message;
    for (const auto& e : c.Errors) trip.Errors.push_back("second: " + e.Text);
    trip.Second = c.Write(ok, message);
    EXPECT_TRUE(ok) << message;
  }
  return trip;
}

TEST_F(Generation, CorpusReadsBackToTheSameTextByteForByte) {
  // Each source; those with an expected file must be written as it stands.
  for (const char* name : {"timers", "panels", "procedures", "settings", "invisible", "applications", "quoting",
                           "groups"}) {
    const std::string source = GenFixture(std::string(name) + ".qk");
    ASSERT_FALSE(source.empty()) << name;
    const TTrip trip = RoundTrip(source);
    for (const std::string& e : trip.Errors) ADD_FAILURE() << name << ": " << e;
    EXPECT_EQ(trip.First, trip.Second) << name;
    const std::string expected = GenFixture(std::string(name) + ".expected");
    if (!expected.empty()) {
      EXPECT_EQ(trip.First, expected) << name;
    }
  }
}

// A comment is free text: written and read twice it keeps an apostrophe, a
// closing bracket, a final line break and a trailing blank.
TEST_F(Generation, CommentsKeepTheirTextThroughWritingAndReading) {
  for (const std::string body : {" it's ours", " (done)", " last line\r\n", " trailing ", "\r\nline\r\n"}) {
    const TTrip trip = RoundTrip("comment" + body + " end_comment;\r\n");
    for (const std::string& e : trip.Errors) ADD_FAILURE() << body << ": " << e;
    EXPECT_EQ(trip.First, trip.Second) << body;
    EXPECT_EQ(0u, trip.First.find("comment" + body + " end_comment;")) << trip.First;
  }
}

// A folder of the test's own holding a driver's parameter file, and the
// directories block through which a module finds it; the folder goes with
// the object.
struct TParameterFolder {
  std::string Folder, Block;
  TParameterFolder(const std::string& name, const std::string& file)
      : Folder(::testing::TempDir() + name),
        Block("directories\n  '*.par' = '" + Folder + "';\nend_directories;\n") {
    std::filesystem::create_directories(Folder);
    std::ofstream(Folder + "/" + file) << "; parameters\n";
  }
  ~TParameterFolder() { std::filesystem::remove_all(Folder); }
};

// A driver entry is written back with the file names it was read with; its
// parameter file must exist, so the module finds it in a folder of its own
// through the directories block.
TEST_F(Generation, DriverEntriesKeepTheirFileNames) {
  const TParameterFolder folder("qk_gen_drivers", "io.par");
  const std::string source = folder.Block +
                             "driver\n"
                             "  io = 'drv.dll', 'io.dmf', 'io.par', invisible;\n"
                             "  plc : 'drv.dll', 'plc.dmf', 'io.par';\n"
                             "end_driver;\n";
  const TTrip trip = RoundTrip(source);
  for (const std::string& e : trip.Errors) ADD_FAILURE() << e;
  EXPECT_EQ(trip.First, trip.Second);
  EXPECT_NE(trip.First.find("driver\r\n"
                            "  io : 'drv.dll', 'io.dmf', 'io.par', invisible;\r\n"
                            "  plc : 'drv.dll', 'plc.dmf', 'io.par';\r\n"
                            "end_driver;\r\n"),
            std::string::npos)
      << trip.First;
}

// The data side of a small plant: a driver whose parameter file is found
// through the directories block, channels and the expressions over them,
// a schedule, an alarm and an archive whose elements carry attributes
// (their own timers among them), the settings with their log sub-block and
// a comment that ends in a line break. Written and read twice it keeps
// every line that carries its meaning.
TEST_F(Generation, PlantDataSideKeepsItsMeaningThroughWritingAndReading) {
  const TParameterFolder folder("qk_gen_plant", "plant.par");
  const std::string source = "comment\n  Plant: the level follows the sine.\n  last line.\nend_comment;\n" +
                             folder.Block +
                             "settings\n"
                             "  messages_logging\n"
                             "    log_window_enabled = false;\n"
                             "    log_window_history = 50;\n"
                             "  end_messages_logging;\n"
                             "end_settings;\n"
                             "driver\n  gen = 'simdrv.dll', 'plant.dmf', 'plant.par';\nend_driver;\n"
                             "channel\n"
                             "  swing : real, 1, gen, input;\n"
                             "  ramp : real, 4, gen, input;\n"
                             "end_channel;\n"
                             "var\n  flow : real {init_value = 0};\nend_var;\n"
                             "data\n"
                             "  expression\n"
                             "    level = 50 + 4 * swing;\n"
                             "    temperature = 40 + ramp / 2;\n"
                             "  end_expression;\n"
                             "  schedule\n    every_second = level + 1 {timer = 2};\n  end_schedule;\n"
                             "  alarm alarms\n  {\n    table_name = 'alarms';\n    head = 'Teplota vody'\n  };\n"
                             "    hot_water = temperature {timer = 1; hi_alarm = 80; message = 'Horko'};\n"
                             "  end_alarm;\n"
                             "  archive history\n  {\n    table_name = 'history'\n  };\n"
                             "    level_h = level {timer = 1};\n"
                             "    flow_h = flow {timer = 1};\n"
                             "  end_archive;\n"
                             "end_data;\n";
  const TTrip trip = RoundTrip(source);
  for (const std::string& e : trip.Errors) ADD_FAILURE() << e;
  EXPECT_EQ(trip.First, trip.Second);
  for (const char* line : {"  last line.\n end_comment;", "    log_window_enabled = false;",
                           "    log_window_history = 50;", "level = 50 + 4 * swing", "temperature = 40 + ramp / 2",
                           "hot_water = temperature {", "hi_alarm = 80", "level_h = level {", "flow_h = flow {",
                           "timer = 1", "every_second = level + 1 {", "timer = 2"})
    EXPECT_NE(trip.First.find(line), std::string::npos) << line << "\n" << trip.First;
  // The alarm's watched expression stands once, in its head.
  EXPECT_EQ(trip.First.find("expression = temperature"), std::string::npos) << trip.First;
}

// --- Single blocks ---------------------------------------------------------------------------

TEST_F(Generation, BlocksWithoutContentsAndModeBitEightAlone) {
  CGenCompiler c;
  TErrorRecord error;
  ASSERT_TRUE(c.Compile("import end_import;\n"
                        "application run = 'a.exe', 1, 2, 3, 4; end_application;\n"
                        "timer sequencer s; timer = 1; end_sequencer; end_timer;\n"
                        "instrument calc k; end_calc; end_instrument;",
                        error))
      << error.Message;
  ASSERT_TRUE(c.Blocks[qk_comp::bkImport].Flag1);  // compiled, but no module imported
  qk_test::CStringOutput out;
  char err[qk_vinst::kErrorTextHigh + 1] = "";
  ASSERT_TRUE(c.PrepareGenerate(sizeof err - 1, err, &out, true));
  struct {
    DWORD Block;
    const char* Text;
  } cases[] = {
      {qk_comp::bkImport, ""},
      {qk_comp::bkDriver, "driver\r\nend_driver;\r\n\r\n"},
      {qk_comp::bkApplication, "application\r\n  run = 'a.exe', 1, 2, 3, 4;\r\nend_application;\r\n\r\n"},
      {qk_comp::bkConst, ""},
      {qk_comp::kBlockKinds, ""},
  };
  for (const auto& k : cases) {
    out.Text.clear();
    EXPECT_TRUE(c.GenerateBlock(sizeof err - 1, err, k.Block)) << k.Block << ": " << err;
    EXPECT_EQ(out.Text, k.Text) << k.Block;
  }
  // Mode bit 8 alone: the timer and instrument blocks only.
  bool ok = false;
  std::string message;
  const std::string code = c.Write(ok, message, 1u << 8);
  ASSERT_TRUE(ok) << message;
  EXPECT_EQ(code.rfind("timer\r\n", 0), 0u) << code;
  EXPECT_NE(code.find("instrument\r\n"), std::string::npos);
  for (const char* word : {"settings", "driver", "application", "directories", "data"})
    EXPECT_EQ(code.find(std::string(word) + "\r\n"), std::string::npos) << word;
  EXPECT_EQ(c.Flags & 0x1C0u, 0u);  // the generation's mode bits are gone again
}

TEST_F(Generation, InstrumentBlockWithoutOwnerInstrumentIsAnInternalError) {
  CGenCompiler c;
  TErrorRecord error;
  ASSERT_TRUE(c.Compile("instrument end_instrument;", error)) << error.Message;
  c.PBackground = nullptr;
  qk_test::CStringOutput out;
  char err[qk_vinst::kErrorTextHigh + 1] = "";
  ASSERT_TRUE(c.PrepareGenerate(sizeof err - 1, err, &out, true));
  EXPECT_FALSE(c.GenerateBlock(sizeof err - 1, err, qk_comp::bkInstrument));
  EXPECT_STREQ(err, "Vnitřní chyba"_cz);
}

// An entry of the invisible-view list that is the window an instrument is
// shown in writes that instrument; any other view fails the generation.
TEST_F(Generation, InvisibleWindowEntryWritesItsInstrument) {
  CGenCompiler c;
  TErrorRecord error;
  ASSERT_TRUE(c.Compile("instrument calc k; rem = 'in a window'; end_calc; end_instrument;", error))
      << error.Message;
  ASSERT_EQ(c.InvisibleViews.count, 1u);
  auto* entry = static_cast<qk_comp::CViewListElem*>(c.InvisibleViews.first);
  view::CView* own = entry->View;
  qk_vinst::CInstrumentWindow window;
  window.Interior = own;
  entry->View = &window;
  bool ok = false;
  std::string message;
  const std::string code = c.Write(ok, message, 1u << 8);
  EXPECT_TRUE(ok) << message;
  EXPECT_NE(code.find("  calc k;\r\n    rem = 'in a window';\r\n  end_calc;"), std::string::npos) << code;
  view::CView stranger;
  entry->View = &stranger;
  c.Write(ok, message, 1u << 8);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "Vnitřní chyba"_cz);
  window.Interior = nullptr;
  entry->View = own;
}

// --- Token form -----------------------------------------------------------------------------

TEST_F(Generation, TokenFormRecordsLengthsAndEndsWithTheEndByte) {
  const std::string id254(254, 'a'), id255(255, 'b');
  const std::string text = id254 + " " + id255 + " 'it''s' 12.5;";
  qk_comp::CLinkBuffer source;
  source.Init(text.data(), DWORD(text.size()));
  qk_test::CStringOutput tokens(false);
  CGenCompiler c;
  char err[qk_vinst::kErrorTextHigh + 1] = "";
  ASSERT_TRUE(c.ConvertTextToTokens(sizeof err - 1, err, &source, &tokens)) << err;
  std::string expected;
  expected += char(vtape::tkIdentifier);
  expected += char(254);
  expected += id254;
  expected += char(vtape::tkIdentifier);
  expected += std::string("\xFF\xFF\x00", 3);  // 255, then 255 as 16 bits, low byte first
  expected += id255;
  expected += char(vtape::tkString);
  expected += char(4);
  expected += "it's";
  expected += char(vtape::tkNumber);
  expected += char(4);
  expected += "12.5";
  expected += char(vtape::tkSemicolon);
  expected += char(vtape::tkEnd);
  EXPECT_EQ(tokens.Text, expected);
  EXPECT_EQ(tokens.Text.back(), char(38));
}

TEST_F(Generation, TokenFormReadingErrorIsReportedAndKeepsWhatWasStored) {
  const std::string text = "a 'never closed\nb";
  qk_comp::CLinkBuffer source;
  source.Init(text.data(), DWORD(text.size()));
  qk_test::CStringOutput tokens(false);
  CGenCompiler c;
  char err[qk_vinst::kErrorTextHigh + 1] = "";
  const DWORD depth = c.SourceDepth();
  EXPECT_FALSE(c.ConvertTextToTokens(sizeof err - 1, err, &source, &tokens));
  EXPECT_NE(err[0], '\0');
  EXPECT_EQ(tokens.Text, std::string("\x01\x01" "a", 3));  // the token before the fault
  EXPECT_EQ(c.SourceDepth(), depth);  // the text was stopped
}

// --- The core's instrument manager ------------------------------------------------------------

// The core's own instrument manager, over a class map without libraries:
// it makes the built-in timers and names their classes.
class GenerationByTheCore : public ::testing::Test {
 protected:
  qk_serv::CInstrumentManager manager;
  CGenServices services;

  void SetUp() override {
    view::Init_();
    char error[qk_vinst::kErrorTextHigh + 1] = "", detail[qk_vinst::kErrorTextHigh + 1] = "";
    const std::string map = std::string(QK_TEST_DATA_DIR) + "/instr/builtin_only.ini";
    ASSERT_TRUE(manager.Init(sizeof error - 1, error, sizeof detail - 1, detail, DWORD(map.size()), map.c_str()))
        << error;
    qk_vinst::SetInstrumentManager(&manager);
  }
  void TearDown() override {
    qk_vinst::SetInstrumentManager(nullptr);
    manager.DisposeData();
  }
};

TEST_F(GenerationByTheCore, TimersSequencersAndSelectorCasesReadBackToTheSameText) {
  const std::string source =
      "timer\r\n"
      "  sequencer seq1;\r\n"
      "    timer = 0.5;\r\n"
      "  end_sequencer;\r\n"
      "  selector sel1;\r\n"
      "    timer = seq1;\r\n"
      "    case\r\n"
      "      fast = 1 > 0;\r\n"
      "      slow = 2 < 1;\r\n"
      "    end_case;\r\n"
      "  end_selector;\r\n"
      "  sequencer slow1;\r\n"
      "    timer = sel1.slow;\r\n"
      "  end_sequencer;\r\n"
      "  iterator it1;\r\n"
      "    timer = sel1.fast;\r\n"
      "    exit = 3 > 2;\r\n"
      "  end_iterator;\r\n"
      "  sequencer seq2;\r\n"
      "    timer = seq1;\r\n"
      "  end_sequencer;\r\n"
      "end_timer;\r\n";
  const TTrip trip = RoundTrip(source);
  for (const std::string& e : trip.Errors) ADD_FAILURE() << e;
  EXPECT_EQ(trip.First, trip.Second);
  // The timer block in ring order, the selector's cases one after another
  // (fast before slow, whatever the order of their subordinates' sections),
  // each section headed by the class name the manager gives.
  std::size_t previous = 0;
  for (const char* head : {"timer\r\n", "  sequencer seq1;", "  selector sel1;", "case", "fast = ", "slow = ",
                           "end_case;", "  iterator it1;", "exit = ", "  sequencer slow1;", "  sequencer seq2;",
                           "end_timer;"}) {
    const std::size_t at = trip.First.find(head, previous);
    ASSERT_NE(std::string::npos, at) << head << " after " << previous << "\n" << trip.First;
    previous = at;
  }
}

// A panel whose subordinates follow the scroll bars of its data container:
// source generation (mode bit 6) writes a subordinate at its place in the
// unscrolled panel and leaves it where it is shown; replacing the panel
// puts the subordinates back at those places in the new one.
TEST_F(GenerationByTheCore, ScrolledPanelContentsAreWrittenUnscrolled) {
  CGenCompiler c;
  TErrorRecord error;
  ASSERT_TRUE(c.Compile("instrument panel p; owner = background; position = 0, 0, 300, 200; end_panel;"
                        " panel q; owner = p; position = 40, 50, 60, 70; end_panel; end_instrument;",
                        error))
      << error.Message;
  CInstrument *pi = nullptr, *q = nullptr;
  ASSERT_TRUE(c.PanelTree.SearchIdInstrument(1, "p", pi));
  ASSERT_TRUE(c.PanelTree.SearchIdInstrument(1, "q", q));
  auto* p = dynamic_cast<qk_panel::CPanel*>(pi);
  ASSERT_NE(p, nullptr);
  // The subordinate moves into a data container, which scrolls by 20, 30.
  p->IForget(q);
  p->Container = new qk_panel::CPanelDataContainer;
  p->Register(p->Container);
  p->IRegister(q);
  ASSERT_EQ(q->Owner, p->Container);
  p->Flags[qk_panel::pfFollowScrollbars] = 1;
  vcore::TEvent shift{vcore::evBroadcast, qk_panel::cmPanelScrollShift, -30, DWORD(-20)};
  p->ReceiveEvent(&shift);
  ASSERT_EQ(q->Position.x, 20);
  ASSERT_EQ(q->Position.y, 20);

  bool ok = false;
  std::string message;
  constexpr DWORD kGenerating = 1u << 6;
  std::string code = c.Write(ok, message, (1u << 8) | kGenerating);
  ASSERT_TRUE(ok) << message;
  EXPECT_NE(code.find("  panel q;\r\n    owner = p;\r\n    position = 40, 50, 60, 70;"), std::string::npos) << code;
  EXPECT_EQ(q->Position.x, 20);  // shown where it was
  EXPECT_EQ(q->Position.y, 20);
  // Without bit 6 the place as shown is written.
  code = c.Write(ok, message, 1u << 8);
  ASSERT_TRUE(ok) << message;
  EXPECT_NE(code.find("position = 20, 20, 60, 70;"), std::string::npos) << code;

  // The replacement is not scrolled: the subordinate takes its unscrolled place.
  CInstrument* edited = nullptr;
  char err[qk_vinst::kErrorTextHigh + 1] = "";
  ASSERT_TRUE(c.GetInstrumentClone(sizeof err - 1, err, edited, p, true)) << err;
  CInstrument* made = nullptr;
  ASSERT_TRUE(c.UpdateInstrument(error, 1, p, edited, made, 0)) << error.Message;
  qk_vinst::DestroyInstrument(edited);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(q->PVOwner, made);
  EXPECT_EQ(q->Position.x, 40);
  EXPECT_EQ(q->Position.y, 50);
}

TEST_F(GenerationByTheCore, AnInstrumentOfNoClassIsTheCompilersInternalError) {
  CGenCompiler c;
  TErrorRecord error;
  ASSERT_TRUE(c.Compile("timer sequencer s; timer = 1; end_sequencer; end_timer;", error)) << error.Message;
  CInstrument* s = nullptr;
  DWORD cursor = 0;
  auto* root = dynamic_cast<qk_vinst::ITimerOwner*>(c.PRootSequencer);
  ASSERT_NE(nullptr, root);
  ASSERT_TRUE(root->ITimedEnumerate(cursor, s));
  const INT saved = s->ClassHandle;
  s->ClassHandle = qk_vinst::kNoClass;
  bool ok = true;
  std::string message;
  c.Write(ok, message);
  s->ClassHandle = saved;
  EXPECT_FALSE(ok);
  EXPECT_EQ("Vnitřní chyba překladače"_cz, message);
}

// The timer block starts at the module's root sequencer: a root that is no
// timer is a fault of the compiler, and nothing of the block is written.
TEST_F(GenerationByTheCore, ARootSequencerThatIsNoTimerIsAnInternalError) {
  CGenCompiler c;
  TErrorRecord error;
  ASSERT_TRUE(c.Compile("timer sequencer s; timer = 1; end_sequencer; end_timer;", error)) << error.Message;
  ASSERT_NE(nullptr, c.PRootSequencer);
  bool ok = false;
  std::string message;
  EXPECT_NE(std::string::npos, c.Write(ok, message).find("sequencer s;"));
  ASSERT_TRUE(ok) << message;
  const DWORD saved = c.PRootSequencer->InstrumentOptions;
  c.PRootSequencer->InstrumentOptions &= ~qk_vinst::ioTimer;
  const std::string code = c.Write(ok, message);
  c.PRootSequencer->InstrumentOptions = saved;
  EXPECT_FALSE(ok) << code;
  EXPECT_EQ("Vnitřní chyba"_cz, message);
  EXPECT_EQ(std::string::npos, code.find("sequencer s;")) << code;
}

}  // namespace
