// The instrument manager over class maps of the tests' data folder and the
// test instrument libraries, copied into a temporary run directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <typeinfo>
#include <sstream>
#include <string>
#include <vector>

#include "../../qk_comp/tests/section_fixture.h"
#include "../../qk_comp/tests/test_compiler.h"
#include "plugins/instr_loads.h"
#include "testkit/own_process.h"
#include "qk/cp1250.h"
#include "qk_main/core.h"
#include "qk_main/log.h"
#include "qk_db/scheduler.h"
#include "qk_pal/palette_node.h"
#include "qk_panel/palette.h"
#include "qk_serv/instrument_library.h"
#include "qk_serv/instrument_manager.h"
#include "qk_sys/remote_calls.h"
#include "qk_sys/scheduler.h"
#include "qk_sys/system.h"
#include "qk_vinst/builtin.h"
#include "qk_vinst/instrument.h"
#include "views/vcore.h"
#include "views/vtest.h"
#include "views/view.h"
#include "w32/module.h"

namespace {

namespace fs = std::filesystem;
using qk::DWORD;
using qk::INT;
using qk_serv::CInstrumentManager;

// The names are bare: SetUp adds ".so" and copies each library into the run directory.
// "instr_missing" must not be added here, because the tests of a failing load rely on its absence.
const char* const kTestLibraries[] = {"instr_good",    "instr_partial", "instr_newer", "instr_refuses",
                                      "instr_nocheck", "instr_noinfo",  "instr_oldicon"};

std::string InstrData(const std::string& name) { return std::string(QK_TEST_DATA_DIR) + "/instr/" + name; }

// Binary mode keeps the line ends as stored, so the scan test compares the two maps byte for byte.
// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A plain instrument for the built-in classes.
class CBuiltinTestInstrument : public qk_vinst::CInstrument {};
// The function has the form SetBuiltinCreator takes. The new object belongs to whoever asked the
// manager for it and is ended with DestroyInstrument.
qk_vinst::CInstrument* MakeBuiltinTestInstrument() { return new CBuiltinTestInstrument; }

// A temporary run directory holding copies of the test libraries.
// The count of the test libraries' loads goes with the program.
const struct TLoadCountGone {
  // The destructor of a static object runs when the program ends, so the count lives on from one
  // test to the next. A test must therefore compare it with a value taken beforehand, never with
  // zero.
  ~TLoadCountGone() { instrloads::Forget(); }
} loadCountGone;

// Each test gets its own manager and its own run directory. Three global settings are replaced for
// the test's duration: the run path, the creator of the panel class and the manager that instances
// report to. TearDown has to put all of them back, or later tests would work with a dead object or
// a deleted folder.
class InstrumentManagerTest : public ::testing::Test {
 protected:
  std::string savedRunPath_;
  fs::path run_;
  CInstrumentManager m_;
  char error_[256] = {};
  char detail_[256] = {};
  // These are indexes into the table of system classes. savedCreators_ is indexed the same way, so
  // the slots of entries not listed here stay null and must not be written back.
  static constexpr DWORD kTestMadeEntries[] = {qk_main::scPanel};
  qk_serv::TBuiltinCreator savedCreators_[qk_main::kSystemClassCount] = {};

  void SetUp() override {
    view::Init_();
    savedRunPath_ = vcore::RunPath();
    // The process id and the test's name keep parallel runs and neighbouring tests out of each
    // other's folder, for example "qk_instr_4711_ItemsKeepSixtyThreeCharacters".
    run_ = fs::temp_directory_path() / ("qk_instr_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // copy_file throws when its target exists, so a folder left by an earlier process with the
    // same id has to go first.
    fs::remove_all(run_);
    fs::create_directories(run_);
    const fs::path plugins = fs::path(QK_RUN_DIR) / "instr_test_plugins";
    for (const char* lib : kTestLibraries) fs::copy_file(plugins / (std::string(lib) + ".so"), run_ / (std::string(lib) + ".so"));
    vcore::SetRunPath(run_.string() + "/");
    // The panel is the test's own here.
    for (DWORD i : kTestMadeEntries) savedCreators_[i] = CInstrumentManager::SetBuiltinCreator(i, MakeBuiltinTestInstrument);
    qk_vinst::SetInstrumentManager(&m_);  // instances report their end to it
    // The result is dropped on purpose. Entries left from earlier work would otherwise turn up in
    // the exact lists of log texts the tests compare.
    qk_main::TakeLogEntries();
  }
  // The global pointer is cleared first, so nothing can report to the manager while its data goes.
  // The creators and the run path follow, and the folder is removed last, when the manager no
  // longer needs the libraries in it.
  void TearDown() override {
    qk_vinst::SetInstrumentManager(nullptr);
    m_.DisposeData();
    for (DWORD i : kTestMadeEntries) CInstrumentManager::SetBuiltinCreator(i, savedCreators_[i]);
    vcore::SetRunPath(savedRunPath_);
    // With an error code remove_all does not throw, so a folder that cannot be deleted does not
    // fail a test that has passed.
    std::error_code ec;
    fs::remove_all(run_, ec);
  }

  // Both buffers are emptied first, so a message from the previous map cannot satisfy a check on
  // this one. The lengths passed are 255 for buffers of 256 bytes, which leaves room for the
  // terminating null.
  bool InitMap(const std::string& path) {
    error_[0] = detail_[0] = 0;
    return m_.Init(sizeof error_ - 1, error_, sizeof detail_ - 1, detail_, DWORD(path.size()), path.c_str());
  }
  DWORD Handle(const char* name) { return m_.GetClassHandle(DWORD(std::strlen(name)), name); }
  std::vector<std::string> LogTexts() {
    std::vector<std::string> out;
    for (const qk_main::TLogEntry& e : qk_main::TakeLogEntries()) out.push_back(e.Text);
    return out;
  }
};

// --- Class maps -----------------------------------------------------------------------------

struct TMapCase {
  const char* File;
  bool Result;
  const char* Error;   // null: not checked (a good map)
  // Compared only for a failed map that also leaves "panel" without a handle. In the rows for a
  // map file that was not found the value is not looked at.
  const char* Detail;
  // A syntax error or a duplicate name leaves even the built-in names unknown (kNoClassHandle),
  // while a map file that is not found leaves them in place, so "panel" keeps handle 6.
  DWORD PanelHandle;   // after Init
  // The position gives the expected handle, 12 plus the index: in "two_blocks.ini" gauge gets 12,
  // nocheck_gauge 13 and dial 14, counted on across the libraries.
  std::vector<const char*> Classes;  // plug-in classes from handle 12 on
  size_t Libraries;
};

// The cases run on one manager without disposing of it in between, so they also check that Init
// drops what the previous map left. "upper_end.ini", for instance, must end with no library
// although the map before it loaded one.
TEST_F(InstrumentManagerTest, ClassMapsAreReadByTheirRules) {
  const DWORD none = qk_serv::kNoClassHandle;
  const char* mapError = "Chyba v mapovacím souboru virtuálních přístrojů"_cz;
  const TMapCase cases[] = {
      {"good.ini", true, nullptr, "", 6, {"gauge", "dial"}, 1},
      {"upper_begin.ini", true, nullptr, "", 6, {"gauge"}, 1},
      {"upper_end.ini", false, mapError, "end.", none, {}, 0},
      {"two_blocks.ini", true, nullptr, "", 6, {"gauge", "nocheck_gauge", "dial"}, 2},
      {"last_item.ini", true, nullptr, "", 6, {"gauge"}, 1},
      {"duplicate.ini", false, "Zdvojen identifikátor třídy virtuálního přístroje"_cz, "gauge", none, {}, 0},
      {"builtin_name.ini", false, "Zdvojen identifikátor třídy virtuálního přístroje"_cz, "panel", none, {}, 0},
      {"end_in_block.ini", false, mapError, "end.", none, {}, 0},
      {"eof_in_block.ini", false, mapError, "gauge", none, {}, 0},
      {"no_begin.ini", false, "Nenalezeno první klíčové slovo begin"_cz, "", none, {}, 0},
      {"utf16.ini", false, "Nenalezen mapovací soubor virtuálních přístrojů"_cz, "", 6, {}, 0},
      {"missing.ini", false, "Nenalezen mapovací soubor virtuálních přístrojů"_cz, "", 6, {}, 0},
  };
  for (const TMapCase& c : cases) {
    SCOPED_TRACE(c.File);
    EXPECT_EQ(c.Result, InitMap(InstrData(c.File)));
    if (c.Error) {
      EXPECT_STREQ(c.Error, error_);
      if (!c.Result && c.PanelHandle == none) {
        EXPECT_STREQ(c.Detail, detail_);
      }
    }
    EXPECT_EQ(c.PanelHandle, Handle("panel"));
    for (size_t i = 0; i < c.Classes.size(); ++i) EXPECT_EQ(DWORD(12 + i), Handle(c.Classes[i])) << c.Classes[i];
    EXPECT_EQ(c.Libraries, m_.Libraries.size());
    // The built-in classes are made by the handles stored in the table,
    // whatever became of the map.
    DWORD flags = 0;
    // The handle comes from the table and not from Handle("panel"), because after a failed map the
    // lookup by name finds nothing. The instance itself is made by the creator set in SetUp.
    qk_vinst::CInstrument* panel = m_.MakeInstrument(qk_main::SystemClassInfo[qk_main::scPanel].ClassHandle, nullptr, flags);
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(qk_serv::kPanelMadeFlags, flags);
    qk_vinst::DestroyInstrument(panel);
  }
}

TEST_F(InstrumentManagerTest, ItemsKeepSixtyThreeCharacters) {
  const fs::path map = run_ / "long.ini";
  // An item holds at most 63 characters, so 70 of them split into one item of 63 and a second one
  // of 7.
  const std::string longName(70, 'x');
  std::ofstream(map, std::ios::binary) << "begin\r\n  instr_good\r\n    " << longName << "\r\n  end\r\nend.\r\n";
  // The long item reads as two classes, neither known to the library.
  EXPECT_TRUE(InitMap(map.string()));
  EXPECT_EQ(qk_serv::kNoClassHandle, Handle(std::string(63, 'x').c_str()));
  // A class the library does not know is only a warning: Init still succeeds, and the log gets one
  // entry for each of the two pieces, in the order they were read.
  const auto log = LogTexts();
  ASSERT_EQ(2u, log.size());
  EXPECT_EQ("Upozornění: knihovna 'instr_good' neobsahuje přístroj '"_cz + std::string(63, 'x') + "'", log[0]);
  EXPECT_EQ("Upozornění: knihovna 'instr_good' neobsahuje přístroj 'xxxxxxx'"_cz, log[1]);
}

// --- Probing ----------------------------------------------------------------------------------

// In a process of its own that starts with the answer of the failure's box.
TEST_F(InstrumentManagerTest, FailingLibrariesLoseTheirClassesAndAreLogged) {
  // Where the call returns false the test ends here. The checks below run only in the process
  // started with the scripted answer, since the failure opens a message box that has to be
  // answered.
  if (!testkit::RunInOwnProcess({{"QK_MSGBOX_ANSWERS", "ok"}})) return;
  // Init reports success and still fills the error text: libraries that fail their probing cost
  // their own classes, not the whole map.
  EXPECT_TRUE(InitMap(InstrData("probing.ini")));
  EXPECT_STREQ("Chyba inicializace systému (nahlédněte do systémového log souboru)"_cz, error_);
  EXPECT_EQ(12u, Handle("gauge"));
  EXPECT_EQ(13u, Handle("dial"));
  EXPECT_NE(qk_serv::kNoClassHandle, Handle("nocheck_gauge"));
  EXPECT_NE(qk_serv::kNoClassHandle, Handle("nocheck_dial"));
  // partial_gauge and partial_dial go together with "ghost". One listed class that the library
  // lacks drops all of that library's classes, although only the missing one is named in the log.
  for (const char* gone : {"partial_gauge", "ghost", "partial_dial", "newer_gauge", "refuses_gauge", "noinfo_gauge",
                           "oldicon_gauge", "missing_gauge", "path_gauge"})
    EXPECT_EQ(qk_serv::kNoClassHandle, Handle(gone)) << gone;
  // The libraries that fail are taken out of the list as well, so only instr_good and
  // instr_nocheck remain, with instr_good in front.
  ASSERT_EQ(2u, m_.Libraries.size());
  EXPECT_STREQ("Test library instr_good", m_.Libraries.front().Description);
  EXPECT_EQ(qk_serv::kInstrumentLibraryVersion, m_.Libraries.front().Version);
  const std::string bad = "Nesprávný formát DLL knihovny s virtuálními přístroji - knihovna '"_cz;
  // The list is compared whole and in order: seven failing libraries give seven entries, and the
  // two good ones give none. A library that does not exist is logged with the same text as one
  // refused by its check.
  const std::vector<std::string> expected = {
      "Upozornění: knihovna 'instr_partial' neobsahuje přístroj 'ghost'"_cz,
      bad + "instr_newer'",
      bad + "instr_refuses'",
      "Procedura GetDLLInfo nenalezena v DLL knihovně s virtuálními přístroji - knihovna 'instr_noinfo'"_cz,
      "Je vyžadována nová ikona - knihovna 'instr_oldicon'"_cz,
      bad + "instr_missing'",
      bad + "../instr_test_plugins/instr_good'",
  };
  // The entries are taken directly and not through LogTexts, because their flags are checked too
  // and LogTexts passes on the texts alone.
  const std::vector<qk_main::TLogEntry> entries = qk_main::TakeLogEntries();
  std::vector<std::string> texts;
  for (const qk_main::TLogEntry& e : entries) {
    texts.push_back(e.Text);
    // The system-message list, each line with its time stamp.
    EXPECT_EQ(qk_main::kLogSystem | 1u, e.Flag) << e.Text;
  }
  EXPECT_EQ(expected, texts);
  // Probing leaves no library loaded.
  EXPECT_EQ(nullptr, w32::GetModuleHandleA((run_ / "instr_good.so").c_str()));
}

// Loading and checking are separate steps. A library that the check refuses has been loaded all
// the same, so the caller frees the module in either case.
TEST_F(InstrumentManagerTest, ComponentChecksOfInstrumentLibraries) {
  struct TCase {
    const char* Library;
    bool Ok;
    const char* Error;
  };
  const TCase cases[] = {
      {"instr_good", true, ""},
      {"instr_nocheck", true, ""},
      {"instr_newer", false, "Nesprávná verze DLL knihovny s virtuálními přístroji"_cz},
      {"instr_refuses", false, "Nepřípustná verze API"_cz},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Library);
    char error[256] = {}, detail[256] = {};
    // 63 is an upper limit here, not the length of the name: "instr_good" has ten characters and
    // ends at its null. The bare name is found through the run path set in SetUp.
    w32::HMODULE module = qk_serv::LoadComponentLibrary(255, error, 255, detail, 63, c.Library);
    ASSERT_NE(nullptr, module);
    DWORD version = 0;
    EXPECT_EQ(c.Ok, qk_serv::CheckComponentLibrary(255, error, 255, detail, version, 63, c.Library, module,
                                                   qk_serv::kComponentInstruments));
    EXPECT_STREQ(c.Error, error);
    // The detail names the library only when the check fails, and stays empty on success.
    EXPECT_STREQ(c.Ok ? "" : c.Library, detail);
    w32::FreeLibrary(module);
  }
  char error[256] = {}, detail[256] = {};
  EXPECT_EQ(nullptr, qk_serv::LoadComponentLibrary(255, error, 255, detail, 63, "instr_missing"));
  EXPECT_STREQ("Nelze zavést DLL knihovnu s komponenty"_cz, error);
  EXPECT_STREQ("instr_missing", detail);
  // The buffer still holds the message of the missing library. It is emptied so that the next
  // check can show that an empty name fails without any message.
  error[0] = 0;
  EXPECT_EQ(nullptr, qk_serv::LoadComponentLibrary(255, error, 255, detail, 63, ""));
  EXPECT_STREQ("", error);
}

TEST_F(InstrumentManagerTest, ComponentChecksOfDriverLibraries) {
  struct TCase {
    const char* Library;
    bool Ok;
    const char* Error;
    // A driver that could describe itself is named by its description even when it refuses the
    // core, as "qkt_drv_refuses" shows. The library's name stands in where the check failed
    // earlier.
    const char* Detail;  // null: the library's name
  };
  const std::string missingExports = std::string("GetDriverInfo, GetDriverInfoW") +
                                     " procedura nebyla nalezena v souboru "_cz;
  const TCase cases[] = {
      {"qkt_drv_narrow", true, "", "Test driver"},
      {"qkt_drv_wide", true, "", "Test driver"},
      // The version's high word must be 3 or 4.
      {"qkt_drv_v5", false, "Nesprávná verze DLL"_cz, nullptr},
      // The driver's own check refuses the core's version: its message.
      {"qkt_drv_refuses", false, "built for another core", "Test driver"},
      // An instrument library has none of the driver exports.
      {"instr_good", false, missingExports.c_str(), nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Library);
    // rfind with position 0 tests for a prefix. The driver libraries are not among the copies in
    // the temporary folder, so they are loaded from the build's run directory, while "instr_good"
    // comes from the copies.
    const fs::path folder = std::string(c.Library).rfind("qkt_drv", 0) == 0 ? fs::path(QK_RUN_DIR) : run_;
    const std::string path = (folder / (std::string(c.Library) + ".so")).string();
    char error[256] = {}, detail[256] = {};
    w32::HMODULE module = qk_serv::LoadComponentLibrary(255, error, 255, detail, DWORD(path.size()), path.c_str());
    ASSERT_NE(nullptr, module) << error;
    DWORD version = 0;
    // The module was loaded by its full path, but the check gets the bare name, and that is what
    // the detail repeats.
    EXPECT_EQ(c.Ok, qk_serv::CheckComponentLibrary(255, error, 255, detail, version, DWORD(std::strlen(c.Library)),
                                                   c.Library, module, qk_serv::kComponentDrivers));
    EXPECT_STREQ(c.Error, error);
    EXPECT_STREQ(c.Detail != nullptr ? c.Detail : c.Library, detail);
    if (c.Ok) {
      // The version holds two 16-bit words: 0x40002 is 4 in the high word, which the check
      // accepts, and 2 in the low word.
      EXPECT_EQ(0x40002u, version);
    }
    w32::FreeLibrary(module);
  }
}

// --- Scanning the run directory ----------------------------------------------------------------

TEST_F(InstrumentManagerTest, ScanWritesTheClassMapOfTheRunDirectory) {
  fs::copy_file(fs::path(QK_RUN_DIR).parent_path() / "tests" / "w32_testplugin.so", run_ / "w32_testplugin.so");
  // A driver library fails the instrument check and stays out of the map.
  fs::copy_file(fs::path(QK_RUN_DIR) / "qkt_drv_narrow.so", run_ / "qkt_drv_narrow.so");
  // This file and the folder below bear the extension of a library but cannot be loaded. The scan
  // has to pass over both and still succeed.
  std::ofstream(run_ / "notalib.so") << "not a library\n";
  fs::create_directory(run_ / "folder.so");
  EXPECT_TRUE(m_.ScanInstrumentsWriteIni(sizeof error_ - 1, error_));
  // The comparison covers the order of libraries and classes and the line ends, so any change to
  // how the scan writes its map needs a new "scanned.ini".
  EXPECT_EQ(ReadWhole(InstrData("scanned.ini")), ReadWhole((run_ / "instr.ini").string()));
  // Reading the written map back shows that the scan and Init agree on the format. partial_gauge
  // and partial_dial are known this time, because this map lists no class that their library
  // lacks.
  EXPECT_TRUE(InitMap((run_ / "instr.ini").string()));
  for (const char* name : {"gauge", "dial", "nocheck_gauge", "nocheck_dial", "partial_gauge", "partial_dial"})
    EXPECT_NE(qk_serv::kNoClassHandle, Handle(name)) << name;
  for (const char* name : {"noinfo_gauge", "oldicon_gauge"}) EXPECT_EQ(qk_serv::kNoClassHandle, Handle(name)) << name;
}

// --- Instances --------------------------------------------------------------------------------

TEST_F(InstrumentManagerTest, BuiltinClassesAreMadeByHandle) {
  ASSERT_TRUE(InitMap(InstrData("good.ini")));
  DWORD flags = 0;
  // These names have handles and can be looked up, but they stand for groups without instances, so
  // making one gives null.
  for (const char* group : {"core", "files", "printer", "date"})
    EXPECT_EQ(nullptr, m_.MakeInstrument(Handle(group), nullptr, flags)) << group;
  EXPECT_EQ(nullptr, m_.MakeInstrument(qk_serv::kNoClassHandle, nullptr, flags));
  // The core's own classes, by the handles of their entries.
  qk_test::CTestCompiler compiler;
  // The lambda writes to the outer flags, which is why the loop below clears them before each
  // call.
  auto made = [&](DWORD entry) { return m_.MakeInstrument(qk_main::SystemClassInfo[entry].ClassHandle, &compiler, flags); };
  // typeid asks for the exact class. A dynamic_cast would also accept a derived class and could
  // miss two creators being mixed up.
  const std::vector<std::pair<DWORD, std::function<bool(qk_vinst::CInstrument*)>>> builtins = {
      {qk_main::scScheduler, [](auto* i) { return typeid(*i) == typeid(qk_sys::CScheduler); }},
      {qk_main::scArchivingScheduler, [](auto* i) { return typeid(*i) == typeid(qk_db::CDBScheduler); }},
      {qk_main::scRemoteCallHandler, [](auto* i) { return typeid(*i) == typeid(qk_sys::CRemoteCallHandler); }},
      {qk_main::scSequencer, [](auto* i) { return typeid(*i) == typeid(qk_vinst::CSequencer); }},
      {qk_main::scIterator, [](auto* i) { return typeid(*i) == typeid(qk_vinst::CIterator); }},
      {qk_main::scSelector, [](auto* i) { return typeid(*i) == typeid(qk_vinst::CSelector); }},
      {qk_main::scSystem, [](auto* i) { return typeid(*i) == typeid(qk_sys::CSystem); }},
  };
  for (const auto& [entry, isClass] : builtins) {
    SCOPED_TRACE(qk_main::SystemClassInfo[entry].Name);
    flags = 0;
    qk_vinst::CInstrument* i = made(entry);
    ASSERT_NE(nullptr, i);
    EXPECT_TRUE(isClass(i));
    EXPECT_EQ(qk_serv::kBuiltinMadeFlags, flags);
    EXPECT_EQ(INT(entry), i->ClassHandle);
    qk_vinst::DestroyInstrument(i);
  }
  // Without a compiler the instance gets the core's shared one.
  qk_test::CTestCompiler shared;
  // The global pointer is put back straight after the one call. If it waited until after the
  // ASSERT, a failure there would leave it pointing at a local object that is gone.
  qk_comp::CCompiler* const savedShared = qk_main::PDummyCompiler;
  qk_main::PDummyCompiler = &shared;
  qk_vinst::CInstrument* seq = m_.MakeInstrument(Handle("sequencer"), nullptr, flags);
  qk_main::PDummyCompiler = savedShared;
  ASSERT_NE(nullptr, seq);
  EXPECT_EQ(qk_serv::kBuiltinMadeFlags, flags);
  EXPECT_EQ(3, seq->ClassHandle);
  EXPECT_EQ(&shared, seq->PCompiler);
  qk_vinst::DestroyInstrument(seq);
  EXPECT_FALSE(m_.TimerRunning);  // built-in instances hold no library
  EXPECT_EQ(5, m_.SelectorClassHandle());
  // The names the compiler writes in the heads of sections.
  char name[64] = "x";
  // Each name goes to a handle and back to the same text, for built-in classes and for the plug-in
  // class "gauge" alike.
  for (const char* cls : {"sequencer", "selector", "panel", "date", "i SCHEDULER", "gauge"}) {
    EXPECT_TRUE(m_.GetClassName(INT(Handle(cls)), sizeof name - 1, name)) << cls;
    EXPECT_STREQ(cls, name);
  }
  // The buffer still holds "gauge" from the loop, so the empty string shows that a failed lookup
  // clears it.
  EXPECT_FALSE(m_.GetClassName(qk_vinst::kNoClass, sizeof name - 1, name));
  EXPECT_STREQ("", name);
  EXPECT_FALSE(m_.GetClassName(999, sizeof name - 1, name));
  // Only four characters are passed, so the name looked up is "noth".
  EXPECT_EQ(qk_vinst::kNoClass, m_.FindClass(4, "nothing"));
}

// Making an instance loads the library and raises RefCount. Destroying one only adds to
// PendingReleases and starts the timer, and the library is let go at the tick, so it is not
// unloaded while its last instance is still ending.
TEST_F(InstrumentManagerTest, PluginInstancesAreReleasedTogetherAtTheTimerTick) {
  ASSERT_TRUE(InitMap(InstrData("good.ini")));
  const std::string path = (run_ / "instr_good.so").string();
  ASSERT_EQ(nullptr, w32::GetModuleHandleA(path.c_str()));
  qk_test::CTestCompiler compiler;
  compiler.Flags |= qk_serv::kModeRunTimeBit | qk_serv::kModeSmallDeviceBit;
  // Reading the map has already loaded the library for probing, so the starting value is taken
  // after InitMap.
  const int loadsBefore = instrloads::Count();
  std::vector<qk_vinst::CInstrument*> made;
  // The second instance is a "dial" and the other two are "gauge", so handles and flags must
  // follow the class while all three share one library.
  for (int i = 0; i < 3; ++i) {
    DWORD flags = 0;
    qk_vinst::CInstrument* inst = m_.MakeInstrument(Handle(i == 1 ? "dial" : "gauge"), &compiler, flags);
    ASSERT_NE(nullptr, inst);
    EXPECT_EQ(i == 1 ? 0x02000000u : 0x01000000u, flags);
    EXPECT_EQ(&compiler, inst->PCompiler);
    // The instance points into the compiler object, so the compiler has to outlive it.
    EXPECT_EQ(&compiler.Redirection, inst->PRed);
    EXPECT_EQ(qk::INT(i == 1 ? 13 : 12), inst->ClassHandle);
    EXPECT_EQ(qk_serv::kStateRunTime | qk_serv::kStateSmallDevice, inst->StateFlags & 3u);
    made.push_back(inst);
  }
  // One load of the library serves every instance.
  EXPECT_EQ(loadsBefore + 1, instrloads::Count());
  EXPECT_EQ(3u, m_.Libraries.front().RefCount);
  for (qk_vinst::CInstrument* inst : made) qk_vinst::DestroyInstrument(inst);
  EXPECT_TRUE(m_.TimerRunning);
  EXPECT_EQ(3u, m_.Libraries.front().PendingReleases);
  EXPECT_NE(nullptr, w32::GetModuleHandleA(path.c_str()));  // still loaded until the tick
  // The tick arrives through the event loop, so the test has to pump events until the manager
  // stops its timer.
  EXPECT_TRUE(vtest::PumpUntil([&] { return !m_.TimerRunning; }, 10000));
  EXPECT_EQ(0u, m_.Libraries.front().PendingReleases);
  EXPECT_EQ(0u, m_.Libraries.front().RefCount);
  EXPECT_EQ(nullptr, w32::GetModuleHandleA(path.c_str()));
  // Made again, it is loaded again.
  DWORD flags = 0;
  qk_vinst::CInstrument* again = m_.MakeInstrument(Handle("gauge"), nullptr, flags);
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(loadsBefore + 2, instrloads::Count());
  qk_vinst::DestroyInstrument(again);
  m_.UnloadDLLs();  // the pending release is taken by the unload
  EXPECT_EQ(nullptr, w32::GetModuleHandleA(path.c_str()));
  // No tick will come for this timer once it is forgotten, so the flag is reset by hand. A timer
  // left registered would point to the manager after the fixture is gone.
  view::ForgetTimer(&m_);
  m_.TimerRunning = false;
}

// A palette page keeps its library loaded from MakeInstrumentPalette to DoneInstrumentPalette.
// Unlike the release of an instance, this one takes effect at once, without the timer.
TEST_F(InstrumentManagerTest, PalettePagesHoldTheirLibrary) {
  ASSERT_TRUE(InitMap(InstrData("good.ini")));
  const std::string path = (run_ / "instr_good.so").string();
  qk_pal::CAbstractPaletteNode* page = m_.MakeInstrumentPalette(Handle("gauge"), vcore::TRect{0, 0, 100, 40});
  ASSERT_NE(nullptr, page);
  EXPECT_NE(nullptr, w32::GetModuleHandleA(path.c_str()));
  m_.DoneInstrumentPalette(Handle("gauge"), page);
  EXPECT_EQ(nullptr, w32::GetModuleHandleA(path.c_str()));
  // The library makes no page for "dial": it is released at once.
  EXPECT_EQ(nullptr, m_.MakeInstrumentPalette(Handle("dial"), vcore::TRect{0, 0, 100, 40}));
  EXPECT_EQ(nullptr, w32::GetModuleHandleA(path.c_str()));
  EXPECT_EQ(0u, m_.Libraries.front().RefCount);
}

// The panel class's page is the panel's own: its thumbnails make the
// panel class; the manager ends it through the node.
TEST_F(InstrumentManagerTest, ThePanelPageComesFromThePanel) {
  ASSERT_TRUE(InitMap(InstrData("good.ini")));
  const DWORD panel = Handle("panel");
  ASSERT_NE(panel, qk_serv::kNoClassHandle);
  qk_pal::CAbstractPaletteNode* page = m_.MakeInstrumentPalette(panel, vcore::TRect{0, 0, 340, 130});
  auto* panelPage = dynamic_cast<qk_panel::CPanelThumbnailContainer*>(page);
  ASSERT_NE(panelPage, nullptr);
  ASSERT_NE(panelPage->View(), nullptr);
  EXPECT_EQ(panelPage->View()->GetElemCount(), 3u);
  // The thumbnail carries the handle under which the manager knows "panel", so choosing it makes
  // the right class.
  EXPECT_EQ(panelPage->View()->GetElemClassHandle(0), panel);
  m_.DoneInstrumentPalette(panel, page);
}

TEST_F(InstrumentManagerTest, TheCompilerMakesPluginInstrumentsThroughTheManager) {
  ASSERT_TRUE(InitMap(InstrData("good.ini")));
  const std::string path = (run_ / "instr_good.so").string();
  {
    qk_test::CKitCompiler c;
    c.PScheduler = nullptr;
    c.Flags |= qk_comp::kModeRunBuild;
    auto* background = new qk_test::CSectionPanel;
    c.PBackground = background;
    // Two instrument sections give two results, and "end_instrument" closes the block that is
    // being read.
    c.SetSource("gauge g; end_gauge; dial d; end_dial; end_instrument");
    const std::vector<qk_test::TSectionResult> results = qk_test::ReadSections(c, qk_comp::kInstrumentBlockReading);
    ASSERT_EQ(2u, results.size());
    for (const qk_test::TSectionResult& r : results) EXPECT_TRUE(r.Ok && r.Message.empty()) << r.Message;
    // Every error the compiler collected becomes a failure of its own with its text, so a broken
    // section can be told from the output.
    for (const auto& e : c.Errors) ADD_FAILURE() << e.Text;
    qk_vinst::CInstrument* g = nullptr;
    qk_vinst::CInstrument* d = nullptr;
    ASSERT_TRUE(c.Administrator.GetFirstInstrumentByName(1, "g", g));
    ASSERT_TRUE(c.Administrator.GetFirstInstrumentByName(1, "d", d));
    EXPECT_EQ(12, g->ClassHandle);
    EXPECT_EQ(13, d->ClassHandle);
    EXPECT_EQ(&c, g->PCompiler);
    EXPECT_EQ(2u, m_.Libraries.front().RefCount);
    // The instances end here while the compiler they point to is still whole. Their releases stay
    // pending until events are pumped after the block.
    c.Clear();
  }
  // Both instances ended; their library goes at the timer tick.
  EXPECT_TRUE(vtest::PumpUntil([&] { return !m_.TimerRunning; }, 10000));
  EXPECT_EQ(0u, m_.Libraries.front().RefCount);
  EXPECT_EQ(nullptr, w32::GetModuleHandleA(path.c_str()));
}

// --- Descriptions -------------------------------------------------------------------------------

class CClassList : public qk_serv::IClassEnumerator {
 public:
  // Names and Groups grow together, so the same index in both belongs to the same class.
  std::vector<std::string> Names;
  std::vector<std::string> Groups;
  void Class(DWORD, DWORD, const char* name, vgr::TIcon, vgr::TIcon, DWORD, DWORD, const char*, DWORD,
             const char* group, vgr::TIcon, vgr::TIcon) override {
    Names.emplace_back(name);
    Groups.emplace_back(group);
  }
};

TEST_F(InstrumentManagerTest, DescribeClassesReportsTheRequestedGroups) {
  ASSERT_TRUE(InitMap(InstrData("good.ini")));
  struct TCase {
    DWORD Request;
    std::vector<std::string> Names;
  };
  const TCase cases[] = {
      {qk_serv::drBuiltin, {"sequencer", "iterator", "selector", "panel"}},
      {qk_serv::drSystem, {"system", "core", "files", "printer", "date"}},
      {qk_serv::drPlugins, {"gauge", "dial"}},
  };
  for (const TCase& c : cases) {
    // The enumerator only appends, so each request needs a fresh list.
    CClassList list;
    m_.DescribeClasses(c.Request, list);
    EXPECT_EQ(c.Names, list.Names) << c.Request;
  }
  CClassList plugins;
  m_.DescribeClasses(qk_serv::drPlugins, plugins);
  // A plug-in class is grouped under its library's description, so both classes of instr_good give
  // the same text.
  EXPECT_EQ((std::vector<std::string>{"Test library instr_good", "Test library instr_good"}), plugins.Groups);

  char name[64], description[512];
  vgr::TIcon small = nullptr, icon = nullptr;
  DWORD flags = 0;
  m_.GetClassInfoA(63, name, small, icon, flags, 511, description, Handle("dial"));
  EXPECT_STREQ("dial", name);
  EXPECT_STREQ("The dial", description);
  EXPECT_EQ(0x02000000u, flags);
  EXPECT_NE(nullptr, small);
  // The buffers still hold the data of "dial". The empty description shows that values are
  // overwritten even where a class has none.
  m_.GetClassInfoA(63, name, small, icon, flags, 511, description, Handle("system"));
  EXPECT_STREQ("system", name);
  EXPECT_EQ(0xE1000000u, flags);
  EXPECT_STREQ("", description);
  // No class has this handle. The name, flags and icon are cleared, so a caller does not see those
  // of the class asked for before.
  m_.GetClassInfoA(63, name, small, icon, flags, 511, description, 999);
  EXPECT_STREQ("", name);
  EXPECT_EQ(0u, flags);
  EXPECT_EQ(nullptr, icon);
}

}  // namespace
