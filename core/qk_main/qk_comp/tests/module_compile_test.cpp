// Compiling a whole module: the top-level blocks over small sources, the
// error limit, warnings and the Esc poll, the compile phases in the order
// the project manager and the development environment drive them, and run
// control with the runtime kernel over a test host.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../../qk_core/tests/core_fixture.h"
#include "../../qk_data/tests/data_fixture.h"
#include "qk/cp1250.h"
#include "qk_comp/buffers.h"
#include "qk_comp/data_sections.h"
#include "qk_comp/module_services.h"
#include "qk_err/codes.h"
#include "qk_err/status.h"
#include "qk_data/channel.h"
#include "qk_data/value.h"
#include "qk_expr/section.h"
#include "qk_expr/runtime_links.h"
#include "qk_serv/apps.h"
#include "qk_serv/sysvars.h"
#include "qk_main/log.h"
#include "qk_sys/procedure_groups.h"
#include "qk_sys/system.h"
#include "module_services_double.h"
#include "section_fixture.h"
#include "views/vcore.h"
#include "views/view.h"

namespace {

using qk::DWORD;
using qk::INT;
using qk_vinst::CInstrument;
using qk_vinst::TErrorRecord;

// --- Doubles of the runtime services ---------------------------------------------------------

struct TAppEntry {
  // Fields hold what MakeApplication was given, copied into strings so that a test can read them
  // after the compile. Run is the flag from the call, which tells an edit compile (false) from one
  // that is to start the application.
  std::string File, Params;
  qk_serv::TAppRect Rect;
  bool Minimized, Run;
};

// Keeps a reference to the caller's list and no entries of its own, so a test reads what was
// recorded from CModServices::Apps without reaching the manager. The list must outlive the
// manager.
class CModAppManager : public qk_serv::CAppManager {
 public:
  explicit CModAppManager(std::vector<TAppEntry>& log) : log_(log) {}
  bool MakeApplication(DWORD, const char* file, DWORD, const char* params, const qk_serv::TAppRect& rect,
                       bool minimized, bool run, DWORD, char*) override {
    // File and Params are built from plain character pointers, so an entry without parameters has
    // to arrive as an empty string and not as null. The result is true for any input, hence errors
    // seen in these tests come from the block reader and not from here.
    log_.push_back({file, params, rect, minimized, run});
    return true;
  }

 private:
  std::vector<TAppEntry>& log_;
};

struct TDriverCall {
  std::string Library, Params;
  bool Invisible;
};

// Stands in for the services that a compiler asks for and records the calls in public lists. The
// base class is constructed before the member Host, so its constructor is given an address whose
// object does not exist yet and may only store it.
class CModServices : public qk_test::CModuleServicesDouble {
 public:
  CModServices() : CModuleServicesDouble(&Host) {}

  std::vector<TAppEntry> Apps;
  // Both lists share one record type, but CheckDriverParameters is not told about invisibility and
  // files false. Invisible therefore has a meaning only in Bound.
  std::vector<TDriverCall> Checked, Bound;
  int Runs = 0, Stops = 0;
  bool FailSysVars = false;
  qk_core_test::TTestHost Host;

  qk_serv::CSysVarManager* MakeSysVarManager(qk_comp::CCompiler&, TErrorRecord& error) override {
    // With FailSysVars set, the failure is told in two parts: a null manager and the text in
    // error.Message. The data phase has to hand that text on unchanged, which the test of the
    // failing manager compares word for word.
    if (!FailSysVars) return new qk_test::CNoValueSysVars;
    std::snprintf(error.Message, sizeof error.Message, "system variables refused");
    return nullptr;
  }
  qk_serv::CAppManager* MakeAppManager(qk_comp::CCompiler&) override { return new CModAppManager(Apps); }
  bool GetDriverLibrary(qk_comp::CCompiler&, DWORD, const char* library, DWORD& version) override {
    version = 1;
    // A library is refused when "missing" occurs anywhere in its path, so 'missing.dll' fails and
    // 'lib.dll' passes without a file of either name on the disk. The version is set in both
    // cases.
    return std::string(library).find("missing") == std::string::npos;
  }
  DWORD CheckDriverParameters(qk_comp::CCompiler&, qk_data::CDriversTreeElem&, DWORD, const char* library, DWORD,
                              const char* params, DWORD, char*) override {
    Checked.push_back({library, params, false});
    return qk_comp::dcOk;
  }
  void BindDriver(qk_comp::CCompiler&, qk_data::CDriversTreeElem&, DWORD, const char* library, DWORD,
                  const char* params, bool invisible) override {
    Bound.push_back({library, params, invisible});
  }
  void RunDriver(qk_data::CDriversTreeElem&) override { ++Runs; }
  void StopDriver(qk_data::CDriversTreeElem&) override { ++Stops; }
};

// --- Instruments whose run operations a test scripts ---------------------------------------------

struct TRunLog {
  std::vector<std::string> Calls;
};
// The manager's factories take no arguments, so an instrument made inside a compile can find the
// log only through a global. Null switches logging off, which is what tests that do not look at
// the order of calls rely on. A test that points it at a local log must set it back to null before
// that log goes away.
TRunLog* gModRunLog = nullptr;

// The overrides of the run operations write a name to the log and do not call the base class. A
// test thus sees which operations the compiler calls and in what order, with no effect of the
// operations themselves.
class CModRunInstrument : public qk_test::CKitInstrument {
 public:
  bool FailRunData = false;
  // On failure it moves position to 7, a value a test can tell from the instrument's own place in
  // the source, so the reported error shows that the position set here was used. The 9 is the
  // length of "no memory".
  bool BuildRunData(DWORD& position, DWORD high, char* err) override {
    Log("build");
    if (!FailRunData) return true;
    position = 7;
    rtbase::StrAssign(high, err, 9, "no memory");
    return false;
  }
  // Fails like BuildRunData but leaves position alone. The error is then expected at the
  // instrument's own SourcePosition, which shows what the caller put there before the call.
  bool Initialize(DWORD&, DWORD high, char* err) override {
    Log("init");
    if (!FailRunData) return true;
    rtbase::StrAssign(high, err, 11, "no channels");
    return false;
  }
  void CheckEventProcedureRemapping() override { Log("remap-events"); }
  void InstrumentUpdate(bool, bool, bool) override { Log("update"); }
  void Run() override { Log("run"); }
  void Stop(bool) override { Log("stop"); }
  void Finalize(bool) override { Log("finalize"); }
  void ModuleCompiled() override { Log("compiled"); }
  void RemapRPC() override { Log("rpc"); }
  // Replaces the filing of errors with a list of "position:text", for example "7:no memory".
  // Because the base method is not called, the compiler's error count has to be raised here; the
  // total that Initialize reports is made from it.
  void AddCompileError(INT position, DWORD high, const char* text) override {
    Errors.push_back(std::to_string(position) + ":" + std::string(text, rtbase::StrLength(high, text)));
    if (PCompiler) ++PCompiler->CompileErrorCount;
  }
  std::vector<std::string> Errors;

 private:
  void Log(const char* what) {
    if (gModRunLog) gModRunLog->Calls.push_back(std::string(Name.Text) + ":" + what);
  }
};

// The instance is created in the middle of a compile, out of a test's reach, so the failure is
// chosen by the class name in the source ("failing") and set in the constructor.
class CFailingRunInstrument : public CModRunInstrument {
 public:
  CFailingRunInstrument() { FailRunData = true; }
};

// The test classes, the module's system instrument and its scheduler.
class CModManager : public qk_test::CSectionManager {
 public:
  // The system class has to stay at index 0: tests that need the real system instrument replace
  // Classes[0] and append further classes behind. The names are the words by which the sources in
  // these tests declare an instrument, such as "runner a;".
  CModManager() {
    Classes.push_back({"system", [] { return new qk_test::CTestCalc; }, 0});
    Classes.push_back({"i ARCHIVING SCHEDULER", [] { return new qk_test::CTestScheduler; }, 0});
    Classes.push_back({"runner", [] { return new CModRunInstrument; }, 0});
    Classes.push_back({"failing", [] { return new CFailingRunInstrument; }, 0});
  }
  CInstrument* MakeInstrument(INT handle, qk_comp::CCompiler* compiler, DWORD& flags) override {
    CInstrument* i = CSectionManager::MakeInstrument(handle, compiler, flags);
    // The cast gives null for other classes and also for a null result of the base method, so just
    // the scheduler receives the compiler.
    if (auto* s = dynamic_cast<qk_test::CTestScheduler*>(i)) s->Compiler = compiler;
    return i;
  }
};

// A compiler of a whole module: it keeps the scheduler CompileData makes
// (not the double's own) and reads its source from a buffer of its own.
class CModuleCompiler : public qk_test::CDataCompiler {
 public:
  // Drops the scheduler pointer set up by the base class, so that a scheduler found after Data is
  // the one CompileData made.
  CModuleCompiler() { PScheduler = nullptr; }
  // Clearing has to happen in this destructor. By the time the base destructor runs, source_ and
  // text_ are already destroyed, and calls to virtual methods no longer reach this class.
  ~CModuleCompiler() override { Clear(); }

  // Runs the data phase over a text. The text is copied into a member first because source_ is
  // given a pointer to its characters, and CompileCode is called after this method has returned
  // and the caller's string may be gone. A second call on the same object replaces both the text
  // and the buffer.
  bool Data(const std::string& text, DWORD mode, TErrorRecord& error) {
    text_ = text;
    source_.Init(text_.data(), DWORD(text_.size()));
    return CompileData(error, mode, &source_, nullptr);
  }
  qk_comp::CLinkBuffer source_;

 private:
  std::string text_;
};

// Googletest builds a new fixture for each test, so the recorded lists start empty. The compilers
// are not handed the manager or the services, yet they reach them; both must therefore exist
// before a compiler is made and outlive it, which holds for compilers declared inside a test.
class ModuleCompile : public ::testing::Test {
 protected:
  CModManager manager;
  CModServices services;
  TErrorRecord error;
};

constexpr DWORD kEdit = qk_comp::kModeFullEdit;  // the development environment's check
constexpr DWORD kRun = qk_comp::kModeRunBuild;

// Makes the expected summary with the library's own function, so the tests fix the number of
// errors and not the wording. The array has one character more than the highest index passed, for
// the terminator.
std::string Summary(DWORD count) {
  char text[qk_vinst::kErrorTextHigh + 1] = {};
  qk_err::FillErrorStringWithCount(count, qk_vinst::kErrorTextHigh, text);
  return text;
}

// --- Blocks ------------------------------------------------------------------------------------------

TEST_F(ModuleCompile, BlockWithoutSemicolonIsAbandonedAfterItsContents) {
  CModuleCompiler c;
  // The text ends right behind the end word. The same message is expected in two places: in error,
  // which explains the false result to the caller, and in the compiler's list of filed errors.
  EXPECT_FALSE(c.Data("application run = 'a.exe', 1, 2, 3, 4; end_application", kEdit, error));
  EXPECT_STREQ(error.Message, "Očekáván ;"_cz);
  ASSERT_EQ(services.Apps.size(), 1u);  // the contents were compiled
  EXPECT_EQ(qk_test::Texts(c.Errors), std::vector<std::string>{"Očekáván ;"_cz});
}

TEST_F(ModuleCompile, ApplicationEntriesReachTheManagerWithOrWithoutParameters) {
  CModuleCompiler c;
  // The result is true although the third entry is wrong: a filed error does not fail the data
  // phase of an edit compile. That is why the list of errors is checked separately below.
  ASSERT_TRUE(c.Data("application\n"
                     "  run = 'a.exe', 1, 2, 30, 40;\n"
                     "  run_minimized = 'b.exe', 5, 6, 7, 8, '-x y';\n"
                     "  start = 'c.exe', 0, 0, 1, 1;\n"
                     "end_application;",
                     kEdit, error))
      << error.Message;
  ASSERT_EQ(services.Apps.size(), 3u);
  EXPECT_EQ(services.Apps[0].Params, "");
  // The four numbers behind the file are the rectangle, width third: 1, 2, 30, 40 gives 30.
  EXPECT_EQ(services.Apps[0].Rect.Width, 30);
  EXPECT_FALSE(services.Apps[0].Minimized);
  EXPECT_FALSE(services.Apps[0].Run);  // an edit compile only records them
  EXPECT_EQ(services.Apps[1].Params, "-x y");
  EXPECT_TRUE(services.Apps[1].Minimized);
  // A wrong keyword is an error, and the entry is still handed on.
  EXPECT_EQ(qk_test::Texts(c.Errors), std::vector<std::string>{"Neznámé klíčové slovo"_cz});
  // An error outside an instrument carries the name of its block in place of an instrument's name.
  EXPECT_EQ(c.Errors[0].Name, "application block");
}

TEST_F(ModuleCompile, CommentIsKeptByteForByte) {
  CModuleCompiler c;
  // The body mixes a lone line feed, a CR LF pair, a tab and apostrophes, 29 characters in all.
  // Anything that normalised line ends or read the apostrophes as a string would change the length
  // or the content. The one space before end_comment is a separator and does not belong to the
  // body.
  const std::string body = "\n  first line\r\n\t'second' line";
  ASSERT_TRUE(c.Data("comment" + body + " end_comment;", kEdit, error)) << error.Message;
  ASSERT_EQ(c.CommentLength, body.size());
  EXPECT_EQ(std::string(c.PComment, c.CommentLength), body);
  EXPECT_TRUE(c.Errors.empty());
}

// A comment is free text: what the writer puts between the words comes back
// whole, whatever characters it ends with or holds.
TEST_F(ModuleCompile, FreeTextCommentsComeBackWholeAfterWritingAndReading) {
  for (const std::string body : {" it's ours", " ends with a bracket)", " (x)", " a.b", " 'quoted'", " x;"}) {
    CModuleCompiler c;
    ASSERT_TRUE(c.Data("comment" + body + " end_comment;", kEdit, error)) << body << ": " << error.Message;
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list. The same holds for the uses of Errors[0] behind such checks in the other
    // tests.
    EXPECT_TRUE(c.Errors.empty()) << body << ": " << qk_test::Texts(c.Errors).front();
    // Has to stop the test here, since the next line builds a string from the pointer.
    ASSERT_NE(c.PComment, nullptr) << body;
    EXPECT_EQ(std::string(c.PComment, c.CommentLength), body);
  }
}

TEST_F(ModuleCompile, DriverEntryWithLevelAndInvisibleWarnsAndBindsInvisible) {
  const std::string params = ::testing::TempDir() + "qk_mod_driver.par";
  // The stream is a temporary, closed at the end of this statement, so the file is complete on the
  // disk before the compile looks for it. Without the file the entry would get the error about a
  // file not found, as 'nowhere.par' does in the next test.
  std::ofstream(params) << "x";
  CModuleCompiler c;
  // The two entries differ on purpose: d1 uses "=", a level and invisible, d2 uses ":" and stops
  // after the parameter file. One warning for two entries shows that the level causes it, and d2
  // gives the visible case for Bound.
  const std::string text = "driver d1 = 'lib.dll', 'map.dmf', '" + params + "', 3, invisible; " +
                           "d2 : 'lib.dll', 'map.dmf', '" + params + "'; end_driver;";
  ASSERT_TRUE(c.Data(text, kEdit, error)) << error.Message;
  EXPECT_TRUE(c.Errors.empty()) << qk_test::Texts(c.Errors)[0];
  ASSERT_EQ(c.Warnings.size(), 1u);
  EXPECT_EQ(c.Warnings[0].Code, qk_err::ecLevelForDriverIsObsolete);
  EXPECT_EQ(c.GetErrorCount(), 0u);  // warnings never count
  EXPECT_EQ(services.Checked.size(), 2u);
  EXPECT_TRUE(services.Bound.empty());  // bound only in a run compile

  CModuleCompiler run;
  // A second compiler reads the same text with the same services. Bound was still empty after the
  // edit compile, so the two records found now come from this one, in the order of the entries.
  ASSERT_TRUE(run.Data(text, kRun, error)) << error.Message;
  ASSERT_EQ(services.Bound.size(), 2u);
  EXPECT_TRUE(services.Bound[0].Invisible);
  EXPECT_FALSE(services.Bound[1].Invisible);
  std::remove(params.c_str());
}

TEST_F(ModuleCompile, DriverErrorsAreReportedAndTheBlockGoesOn) {
  CModuleCompiler c;
  ASSERT_TRUE(c.Data("driver d1 = 'missing.dll', 'm', 'nowhere.par', 1, loud; d2 ; end_driver;", kEdit, error))
      << error.Message;
  // The first three messages follow the fields of d1 from left to right: the refused library, the
  // parameter file that does not exist, and the word loud where invisible could stand. None of
  // them ends the block, so Data still returns true.
  EXPECT_EQ(qk_test::Texts(c.Errors),
            (std::vector<std::string>{"Nesprávná cesta k souboru ovladače"_cz, "Nenalezen soubor"_cz,
                                      "Neznámý identifikátor"_cz, "Očekáván ;"_cz, "Očekáváno ="_cz}));
}

TEST_F(ModuleCompile, DataSectionHeadWithoutSemicolonIsTheFirstElement) {
  CModuleCompiler c;
  // The word behind var or const is a section name only if a semicolon follows it. Here level is
  // followed by a colon, so it has to be taken back and read as a variable, while named is
  // followed by a semicolon and names its section. All three words must then resolve.
  ASSERT_TRUE(c.Data("data\n  var level : real; end_var;\n  const named; top = 1; end_const;\nend_data;", kEdit, error))
      << error.Message << (c.Errors.empty() ? "" : c.Errors[0].Text);
  EXPECT_TRUE(c.Errors.empty()) << c.Errors[0].Text;
  EXPECT_NE(c.Resolve("level"), nullptr);  // read again as the section's element
  EXPECT_NE(c.Resolve("named"), nullptr);  // a section name
  EXPECT_NE(c.Resolve("top"), nullptr);
}

TEST_F(ModuleCompile, FrameworkClosedByEndTimerIsAccepted) {
  // The block reader takes either closing word for either head.
  CModuleCompiler c;
  // One block kind, bkTimer, serves both heads. The compiler is used again for each text, so an
  // error left by an earlier one would show in the check behind the loop.
  for (const char* text : {"framework end_timer;", "timer end_framework;", "framework end_framework;"}) {
    c.SetSource(text);
    EXPECT_TRUE(c.CompileBlock(qk_comp::bkTimer, error)) << text << ": " << error.Message;
  }
  EXPECT_TRUE(c.Errors.empty());
  // So does the scan of the whole text: the module compiles through both
  // phases, the block behind the framework found.
  const std::pair<const char*, const char*> texts[] = {
      {"framework sequencer f; end_sequencer; end_timer;\ninstrument runner a; end_runner; end_instrument;", "f"},
      {"timer sequencer t; end_sequencer; end_framework;\ninstrument runner a; end_runner; end_instrument;", "t"}};
  for (const auto& [text, timer] : texts) {
    SCOPED_TRACE(text);
    CModuleCompiler whole;
    ASSERT_TRUE(whole.Data(text, kEdit, error)) << error.Message;
    ASSERT_TRUE(whole.CompileCode(error)) << error.Message << (whole.Errors.empty() ? "" : whole.Errors[0].Text);
    EXPECT_TRUE(whole.Errors.empty());
    // Finding the sequencer shows that the contents of the timer block were compiled. Finding a
    // shows that the scan went on at the right place behind the other closing word; had it missed
    // the end, the instrument block would be lost.
    for (const char* name : {timer, "a"})
      EXPECT_NE(whole.Administrator.GetInstrumentByName(qk_comp::kInstrumentNameHigh, name), nullptr) << name;
  }
}

TEST_F(ModuleCompile, InstrumentBlockWritesItsTimeToTheDebugOutput) {
  CModuleCompiler c;
  ASSERT_TRUE(c.Data("instrument runner a; end_runner; end_instrument;", kEdit, error)) << error.Message;
  std::vector<std::string> lines;
  {
    // The capture lives in a block of its own around CompileCode alone. Output of the data phase
    // stays out of it, so exactly two lines can be expected, and it ends before the lines are
    // examined.
    qk_core_test::TTraceCapture trace;
    ASSERT_TRUE(c.CompileCode(error)) << error.Message;
    lines = trace.Lines();
  }
  const std::string stop = "stop of compile instruments, consumed: ";
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Start of compile instruments...");
  ASSERT_EQ(lines[1].compare(0, stop.size(), stop), 0) << lines[1];
  char* end = nullptr;
  // Needs a name of its own, since end will point into its characters and is read after the
  // conversion.
  const std::string ms = lines[1].substr(stop.size());
  const double spent = std::strtod(ms.c_str(), &end);
  // The time differs from run to run, so just its form is checked: the end pointer has to be at
  // the terminator, which rules out a unit or other text behind the number.
  EXPECT_TRUE(end && *end == '\0' && spent >= 0) << lines[1];
}

TEST_F(ModuleCompile, SecondBlockOfAKindStopsTheDataPhase) {
  CModuleCompiler c;
  // The scan refuses a repeated block word before any block is compiled.
  EXPECT_FALSE(c.Data("application end_application; application end_application;", kEdit, error));
}

// --- Errors, limit, stop ----------------------------------------------------------------------

TEST_F(ModuleCompile, ErrorReachingTheLimitIsFiledAndLeavesTheBlock) {
  CModuleCompiler c;
  c.SetSource("application 1; 2; 3; end_application;");
  // Each of the three numbers stands where an entry's keyword is due and costs one error. The
  // first brings the count to 1; the second reaches the limit of 2, is filed and leaves the block,
  // so the 3 adds nothing.
  c.ErrorLimit = 2;
  EXPECT_FALSE(c.CompileBlock(qk_comp::bkApplication, error));
  EXPECT_EQ(c.Errors.size(), 2u);  // the second is still filed, the third never read
  // The caller gets the summary with the count and not the text of the error that reached the
  // limit.
  EXPECT_STREQ(error.Message, Summary(2).c_str());
  // Outside a block only the counts grow.
  c.AddCompileError(-1, 0, "", 1, "x");
  EXPECT_EQ(c.GetErrorCount(), 3u);
}

// The import block's entries: a module with its attributes and a local
// module by path become imported modules under their names; an empty
// path, a repeated name and entries that are no identifier are reported
// and the block goes on.
TEST_F(ModuleCompile, ImportEntriesAndTheirErrors) {
  const std::string remote = "{scope = imported_remotely; required = not_required; server = '127.0.0.1', 'srv';}";
  // Each case lists the names that must be found as imported modules and the errors in order. A
  // local module takes its name from the path without directory and extension: 'plant/other.qk'
  // becomes other. A repeated name keeps the first module and files one error. The bare word
  // unknown is passed over without an error, and the entry behind it is still read.
  const struct {
    std::string body;
    std::vector<std::string> names;
    std::vector<std::string> errors;
  } cases[] = {
      {"module m " + remote + ";", {"m"}, {}},
      {"local = 'plant/other.qk';", {"other"}, {}},
      {"local = '';", {}, {"Prázdná cesta k modulu není povolena"_cz}},
      {"module m " + remote + "; module m " + remote + ";", {"m"},
       {"Konflikt identifikátoru se jménem modulu, ovladače nebo datové sekce"_cz}},
      {"5; local = 'b.qk';", {"b"}, {"Očekáván identifikátor"_cz}},
      {"unknown; local = 'c.qk';", {"c"}, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.body);
    CModuleCompiler c;
    c.SetSource("import " + k.body + " end_import;");
    // The result is not looked at, because the cases differ in whether errors occur; the filed
    // errors and the identifiers of the top frame tell the outcome.
    c.CompileBlock(qk_comp::bkImport, error);
    std::vector<std::string> errors;
    // Cuts off a detail in brackets that a message may carry, so the cases can list the plain
    // text. Without " (" the search gives npos and substr keeps the whole message.
    for (const std::string& t : qk_test::Texts(c.Errors)) errors.push_back(t.substr(0, t.find(" (")));
    EXPECT_EQ(errors, k.errors);
    for (const std::string& name : k.names) {
      qk_expr::CIdTreeElem* e = nullptr;
      EXPECT_TRUE(c.TopFrame()->Identifiers.SearchId(DWORD(name.size()), name.c_str(), e)) << name;
      EXPECT_NE(dynamic_cast<qk_data::CImportedModule*>(e), nullptr) << name;
    }
  }
}

TEST_F(ModuleCompile, EscapeKeyStopsTheBlockAtThePollAndOtherEventsAreDropped) {
  CModuleCompiler c;
  c.SetSource("import first; second; end_import;");
  view::CEventHandler target;
  // The mouse event is queued ahead of the key, so the poll has to get past it to see Escape. The
  // empty queue at the end shows that both events were taken out.
  target.MakeEvent(vcore::evMouseDown, 1, 1, 0, nullptr);
  target.MakeEvent(vcore::evKeyDown, qk_comp::kKeyEscape, 0, 0, nullptr);
  // Moves the last poll two intervals into the past, which makes the next one due at once. Without
  // this the two short entries would be read long before the interval had passed, and the key
  // would go unnoticed.
  c.LastPollTime = vcore::GetTimeMS() - 2 * qk_comp::kStopPollMs;
  EXPECT_FALSE(c.CompileBlock(qk_comp::bkImport, error));
  EXPECT_STREQ(error.Message, "Překlad ukončen uživatelem"_cz);
  EXPECT_EQ(qk_test::Texts(c.Errors), std::vector<std::string>{"Překlad ukončen uživatelem"_cz});
  EXPECT_FALSE(vcore::EventPresent());
}

// --- Phases -------------------------------------------------------------------------------------

TEST_F(ModuleCompile, OnlySettingsAndCommentIsAnEmptyApplication) {
  CModuleCompiler c;
  ASSERT_TRUE(c.Data("comment x end_comment; settings end_settings;", kRun, error)) << error.Message;
  // The data phase succeeds and marks itself done; it is the code phase of a run compile that
  // refuses a module with nothing to run.
  EXPECT_TRUE(c.Flags & qk_comp::kModeDataDone);
  EXPECT_FALSE(c.CompileCode(error));
  EXPECT_STREQ(error.Message, "Aplikace je prázdná a nebude spuštěna"_cz);
  // The same module checked for editing is fine.
  CModuleCompiler edit;
  ASSERT_TRUE(edit.Data("comment x end_comment; settings end_settings;", kEdit, error));
  EXPECT_TRUE(edit.CompileCode(error)) << error.Message;
}

TEST_F(ModuleCompile, DataErrorsFailOnlyTheCodePhaseUnlessBitFiveAsks) {
  CModuleCompiler c;
  // The 1 in the application block gives exactly one error, and the empty instrument block gives
  // the code phase something to reach.
  const std::string text = "application 1; end_application; instrument end_instrument;";
  ASSERT_TRUE(c.Data(text, kRun, error)) << error.Message;
  EXPECT_FALSE(c.CompileCode(error));
  EXPECT_STREQ(error.Message, Summary(1).c_str());
  // A summary belongs to no single place in the source, hence position -1.
  EXPECT_EQ(error.SourcePosition, -1);
  EXPECT_FALSE(c.Flags & qk_comp::kModeCodeDone);

  CModuleCompiler strict;
  // The extra bit turns the same error into a failure of Data itself, here even in an edit
  // compile, where it would otherwise return true.
  EXPECT_FALSE(strict.Data(text, kEdit | qk_comp::kModeDataErrorsFail, error));
  EXPECT_STREQ(error.Message, Summary(1).c_str());
  EXPECT_EQ(error.SourcePosition, -1);
}

TEST_F(ModuleCompile, FinishBuildCompileNeedsScannedBlocks) {
  CModuleCompiler c;
  ASSERT_TRUE(c.Data("instrument end_instrument;", kEdit, error));
  // The limit passed with a text buffer is its highest index, not its size: 255 for 256
  // characters, which leaves room for the terminator. The same convention is behind "sizeof err -
  // 1" further down.
  char text[256] = "";
  DWORD position = 0;
  // Called after the data phase but without CompileCode, so the blocks it works on have not been
  // scanned. It answers with a message and position 0xFFFFFFFF, the unsigned form of -1, and thus
  // no place in the source.
  EXPECT_FALSE(c.FinishBuildCompile(false, 255, text, position));
  EXPECT_STREQ(text, "Internal error -- CheckProcedureCalls invalid call");
  EXPECT_EQ(position, 0xFFFFFFFFu);
}

TEST_F(ModuleCompile, RunCompileOfARunningModuleIsRefused) {
  CModuleCompiler c;
  // Setting the bit by hand is enough to pass for a running module; no kernel has to be started.
  // The refusal must come before CompileData stores the new mode, or the bit would be lost.
  c.Flags |= qk_comp::kModeInitialized;
  EXPECT_FALSE(c.Data("instrument end_instrument;", kRun, error));
  EXPECT_STREQ(error.Message, "Aplikační program běží"_cz);
  EXPECT_TRUE(c.Flags & qk_comp::kModeInitialized);  // the mode word was not replaced
}

TEST_F(ModuleCompile, SystemVariableManagerFailureFailsTheDataPhase) {
  services.FailSysVars = true;
  CModuleCompiler c;
  EXPECT_FALSE(c.Data("instrument end_instrument;", kEdit, error));
  EXPECT_STREQ(error.Message, "system variables refused");
}

// The project manager's record of an imported section, noting the
// elements linked to its module's data.
class CModImportRecord : public qk_expr::CRemoteSectionLink {
 public:
  // Names in the order in which LinkElementData was called, so a test can check the order of
  // elements as well as their presence.
  std::vector<std::string> Linked;
  // Reports no connection and no current server. Linking elements must not depend on either, since
  // RemapData is expected to link them all the same.
  bool IsConnected() override { return false; }
  INT CurrentServerItem() override { return -1; }
  bool CurrentServer(qk_expr::TServerDescription&) override { return false; }
  DWORD dbGetHistoricalValue(qk_expr::CDataElement*, qk_def::TValue*, INT, DWORD, const qk_def::CUTC&,
                             qk_expr::TSequentialState*, DWORD&, qk_expr::CHistoricalValueInfo*) override {
    return qk_err::ecDBNoData;
  }
  bool LinkElementData(qk_expr::CDataElement* element) override {
    // GetId receives the highest index, so up to 63 characters and the terminator fit.
    char name[64] = "";
    element->GetId(sizeof name - 1, name);
    Linked.push_back(name);
    return true;
  }
};

TEST_F(ModuleCompile, RemapDataLinksTheElementsOfImportedSectionsToTheirModule) {
  using namespace qk_expr;
  // What decides is the combination of bits. Without scImported nothing is linked. With it,
  // kInitialScope or scImportedNoBackup1 keeps the data apart, but in the synchronised case
  // scExported joins kInitialScope and the elements are linked again.
  struct TCase {
    const char* Name;
    DWORD Scope;
    bool Linked;
  } cases[] = {
      {"imported", scImported, true},
      {"imported, its data kept apart (as constructed)", kInitialScope | scImported, false},
      {"imported, its data kept apart (the other bit)", scImported | scImportedNoBackup1, false},
      {"synchronised", kInitialScope | scImported | scExported, true},
      {"exported only", scExported, false},
      {"private", 0, false},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    CModuleCompiler c;
    auto* section = dynamic_cast<CDataElementSection*>(c.GlobalTree.AddSection(0, skFilterByKind, qk_comp::kSectionVar, 3, "imp"));
    ASSERT_NE(section, nullptr);
    section->Scope = k.Scope;
    CModImportRecord record;
    // The section holds a plain pointer to a record that lives on the stack of this iteration.
    section->PRemoteSection = &record;
    c.Element<qk_data::CVariable>(section, "a", qk_def::vtLongReal);
    c.Element<qk_data::CVariable>(section, "b", qk_def::vtBoolean);
    c.RemapData();
    const std::vector<std::string> expected = k.Linked ? std::vector<std::string>{"a", "b"} : std::vector<std::string>{};
    EXPECT_EQ(record.Linked, expected);
    // The record is declared after the compiler and so is destroyed first. The pointer has to be
    // cleared before that, or the compiler's destructor would clear a section that points at a
    // dead record.
    section->PRemoteSection = nullptr;
  }
  // A section without its record links nothing and fails nothing.
  CModuleCompiler c;
  auto* section = dynamic_cast<CDataElementSection*>(c.GlobalTree.AddSection(0, skFilterByKind, qk_comp::kSectionVar, 3, "imp"));
  ASSERT_NE(section, nullptr);
  section->Scope = scImported;
  c.Element<qk_data::CVariable>(section, "a", qk_def::vtLongReal);
  c.RemapData();
}

// --- Run control ---------------------------------------------------------------------------------

TEST_F(ModuleCompile, EveryFailingInstrumentIsReportedInEachPassAndTheRunStillGoesOn) {
  TRunLog log;
  gModRunLog = &log;
  CModuleCompiler c;
  ASSERT_TRUE(c.Data("instrument failing a; end_failing; failing b; end_failing; end_instrument;", kEdit, error))
      << error.Message;
  ASSERT_TRUE(c.CompileCode(error)) << error.Message << (c.Errors.empty() ? "" : c.Errors[0].Text);
  EXPECT_FALSE(c.Initialize(error));
  // Two instruments fail in two passes each, BuildRunData and then Initialize, which makes 4. A
  // count of 2 would mean that the first failures had kept the second pass from running.
  EXPECT_STREQ(error.Message, Summary(4).c_str());
  EXPECT_EQ(error.SourcePosition, -1);
  CInstrument* i = nullptr;
  int instruments = 0;
  for (bool more = c.Administrator.GetFirst(i); more; more = c.Administrator.GetNext(i)) {
    auto* r = dynamic_cast<CModRunInstrument*>(i);
    // The walk also meets instruments of other classes, such as the system instrument; they have
    // no list of errors and are skipped.
    if (!r) continue;
    ++instruments;
    // The first entry has the position that BuildRunData set, the second the instrument's own,
    // because Initialize left it unchanged.
    EXPECT_EQ(r->Errors, (std::vector<std::string>{"7:no memory", std::to_string(r->SourcePosition) + ":no channels"}));
  }
  EXPECT_EQ(instruments, 2);
  // The marks of the run data, the outputs and the initialisation are all set despite the false
  // result, so a caller can still run the module and must later stop and finalize it.
  for (DWORD bit : {qk_comp::kModeRunDataBuilt, qk_comp::kModeOutputsSettled, qk_comp::kModeInitialized})
    EXPECT_TRUE(c.Flags & bit);
  // The log is a local of this test, so the global must not keep pointing at it.
  gModRunLog = nullptr;
}

TEST_F(ModuleCompile, StopAndFinalizeWithoutAKernelReachTheInstrumentsOnly) {
  TRunLog log;
  gModRunLog = &log;
  CModuleCompiler c;
  ASSERT_TRUE(c.Data("instrument runner a; end_runner; end_instrument;", kEdit, error));
  ASSERT_TRUE(c.CompileCode(error));
  // In an edit compile Stop returns without touching the instruments; the run bit set below is
  // what makes the same call reach them.
  c.Stop(0);  // an edit compile: nothing
  EXPECT_TRUE(log.Calls.empty());
  c.Flags |= qk_comp::kModeRunBuild;  // as after a run compile that failed before the kernel was made
  ASSERT_EQ(c.PCore, nullptr);
  c.Stop(0);
  c.Finalize(0);
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"a:stop", "a:finalize"}));
  EXPECT_EQ(c.Administrator.Items(), 0u);  // cleared
  gModRunLog = nullptr;
}

// A name of 64 characters is kept in 63, so that the administrator finds
// the instrument by it however its owner's name fills the bytes after it:
// an instrument given up on its error leaves the administrator, and stopping
// the module reaches only what is left.
TEST_F(ModuleCompile, AnInstrumentNamedPastItsLimitLeavesNothingBehind) {
  // Both names have 64 characters, one more than is kept. The letters differ so that a comparison
  // running past the 63rd character into the owner's name would fail to match.
  const std::string name = "p" + std::string(63, 'a'), owner = "o" + std::string(63, 'b');
  CModuleCompiler c;
  ASSERT_TRUE(c.Data(
      "instrument panel " + name + "; owner = " + owner + "; unknown_word = 1; end_panel; end_instrument;", kRun,
      error));
  EXPECT_FALSE(c.CompileCode(error));
  ASSERT_FALSE(c.Errors.empty());
  // The kept name is p and 62 letters a. The error has to carry this shortened form, the one under
  // which the administrator knows the instrument.
  EXPECT_EQ(c.Errors[0].Name, name.substr(0, 63));
  c.Stop(0);
  c.Finalize(0);
  EXPECT_EQ(c.Administrator.Items(), 0u);
}

TEST_F(ModuleCompile, RunCompileThroughInitializeRunStopAndFinalize) {
  TRunLog log;
  gModRunLog = &log;
  CModuleCompiler c;
  // b sets its outputs from its own state at the start (the third pass).
  ASSERT_TRUE(c.Data("var level : real; end_var;\n"
                     "instrument runner a; end_runner; runner b;\n"
                     "  startup_options output_action = init_self; end_startup_options;\n"
                     "end_runner; end_instrument;",
                     kRun, error))
      << error.Message << (c.Errors.empty() ? "" : c.Errors[0].Text);
  ASSERT_NE(c.PCore, nullptr);
  // Of bits 12 to 27 only the data phase's mark is set at this point. The later marks are checked
  // one by one after the steps that set them.
  EXPECT_EQ(c.Flags & 0xFFFF000, qk_comp::kModeDataDone);
  // The scheduler's own repeating timer is switched off.
  ASSERT_NE(c.PScheduler, nullptr);
  EXPECT_EQ(c.PScheduler->TimerInfo.Kind(), qk_vinst::tfPresent | qk_vinst::tfTimeStep);
  EXPECT_EQ(c.PScheduler->TimerInfo.Step, qk_vinst::kInfiniteStep);
  EXPECT_EQ(c.PScheduler->TimerInfo.Step2, qk_vinst::kNoSecondStep);
  // From here the order matters: the data is remapped and declared satisfied before the code is
  // compiled, then the code and the remote calls are remapped, and only then is the module
  // initialised. Each step builds on the one before.
  c.RemapData();
  c.DataSatisfied();
  ASSERT_TRUE(c.CompileCode(error)) << error.Message << (c.Errors.empty() ? "" : c.Errors[0].Text);
  EXPECT_TRUE(c.Flags & qk_comp::kModeCodeDone);
  ASSERT_TRUE(c.RemapCode(error)) << error.Message;
  EXPECT_TRUE(c.Flags & qk_comp::kModeCodeRemapped);
  ASSERT_TRUE(c.RemapRPC(error)) << error.Message;
  EXPECT_TRUE(c.Flags & qk_comp::kModeRPCRemapped);
  ASSERT_TRUE(c.Initialize(error)) << error.Message;
  EXPECT_TRUE(c.Flags & qk_comp::kModeInitialized);
  // The system instrument is not counted.
  EXPECT_EQ(c.GetNumberOfCodeObjects(), 3u);  // a, b and the scheduler
  // The order shows how the passes walk. compiled and rpc come in pairs, instrument by instrument.
  // Then build visits both instruments before the first init, and init and remap-events again come
  // in pairs. The third pass updates just b, whose startup option asks for it.
  std::vector<std::string> expected = {"a:compiled", "a:rpc",  "b:compiled",     "b:rpc",  "a:build",
                                       "b:build",    "a:init", "a:remap-events", "b:init", "b:remap-events",
                                       "b:update"};
  EXPECT_EQ(log.Calls, expected) << "a takes no update of its own";
  // Emptied so that the next comparison holds nothing but the calls from Run to Finalize.
  log.Calls.clear();
  char text[256] = "";
  EXPECT_TRUE(c.Run(255, text));  // the kernel's timing thread started
  EXPECT_EQ(c.PSourceText, nullptr);  // a running module has no source text
  c.Stop(0);
  c.Finalize(0);
  // Each operation reaches both instruments before the next one begins: b is stopped before a is
  // finalized, so no instrument loses its resources while another is still active.
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"a:run", "b:run", "a:stop", "b:stop", "a:finalize", "b:finalize"}));
  EXPECT_EQ(c.PCore, nullptr);
  gModRunLog = nullptr;
}


// Procedures with declarations of their own, compiled by the real compiler
// and run by the interpreter: a local section may close with its end word
// (with or without ";") or simply stop at the next declaration or "begin".
constexpr DWORD kOnStartupEvent = 1;  // its number in the event procedure table

TEST_F(ModuleCompile, ProcedureLocalSectionsCompileAndRun) {
  // The class has to be known before Data, because the source declares an instrument of it.
  manager.Classes.push_back({"kit", [] { return new qk_test::CKitInstrument; }, 0});
  CModuleCompiler c;
  // The sections of Scale show three ways to end: const with its end word and a semicolon, var
  // with the end word alone, and static with none, closed by begin. OnStartup calls Scale twice in
  // one expression, which needs separate locals but one shared counter.
  ASSERT_TRUE(c.Data("var level : real; end_var;\n"
                     "instrument\n"
                     "  kit k;\n"
                     "    procedure Scale(x : real) : real;\n"
                     "      const factor = 3; end_const;\n"
                     "      var w : real; end_var\n"
                     "      static calls : real;\n"
                     "    begin\n"
                     "      calls = calls + 1;\n"
                     "      w = x * factor;\n"
                     "      return w + calls\n"
                     "    end_procedure;\n"
                     "    procedure OnStartup();\n"
                     "      var t : real; end_var;\n"
                     "    begin\n"
                     "      t = 2;\n"
                     "      level = Scale(t) + Scale(t)\n"
                     "    end_procedure;\n"
                     "  end_kit;\n"
                     "end_instrument;\n",
                     kRun, error))
      << error.Message << (c.Errors.empty() ? "" : c.Errors[0].Text);
  EXPECT_TRUE(c.Errors.empty()) << c.Errors[0].Text;
  c.RemapData();
  c.DataSatisfied();
  ASSERT_TRUE(c.CompileCode(error)) << error.Message << (c.Errors.empty() ? "" : c.Errors[0].Text);
  ASSERT_TRUE(c.RemapCode(error)) << error.Message;
  ASSERT_TRUE(c.RemapRPC(error)) << error.Message;
  ASSERT_TRUE(c.Initialize(error)) << error.Message;
  CInstrument* k = nullptr;
  CInstrument* i = nullptr;
  // The loop ends as soon as k is found, since GetNext would otherwise move on to the next
  // instrument.
  for (bool more = c.Administrator.GetFirst(i); more && !k; more = c.Administrator.GetNext(i))
    if (i && std::string(i->Name.Text) == "k") k = i;
  ASSERT_NE(k, nullptr);
  auto* level = dynamic_cast<qk_expr::CDataElement*>(c.Resolve("level"));
  ASSERT_NE(level, nullptr);
  const auto value = [&] {
    qk_def::TValue v{};
    level->GetValueIndex(v, qk_expr::kWholeElement, 0, nullptr);
    // A value of another type becomes -1, which equals neither 0 nor 15, so a wrong type cannot
    // pass for a right result. The number is taken out before DoneValue releases the value.
    const double r = v.Type == qk_def::vtLongReal ? v.LongReal : -1;
    qk_def::DoneValue(&v);
    return r;
  };
  // Initialize alone has not run OnStartup. The module is not started in this test, so the
  // procedure runs once, by the explicit call below, and the counter starts from zero.
  ASSERT_EQ(value(), 0.0);
  ASSERT_TRUE(k->InvokeEventProcedure(kOnStartupEvent, nullptr, false));
  // (2 * 3 + 1) + (2 * 3 + 2): the static counter outlives each call.
  EXPECT_EQ(value(), 15.0);
  c.Stop(0);
  c.Finalize(0);
}

// A procedure of the application writes to the debug list through the
// real system instrument, addressed as `core`.
TEST_F(ModuleCompile, CoreDebugOutputOfAProcedureReachesTheDebugList) {
  qk_sys::RegisterCoreProcedures();
  qk_sys::RegisterSystemProcedures();
  // Takes the place of the test's calculator at index 0, so that PSystem becomes the real system
  // instrument; the check after Data confirms it.
  manager.Classes[0] = {"system", [] { return new qk_sys::CSystem; }, 0};
  manager.Classes.push_back({"kit", [] { return new qk_test::CKitInstrument; }, 0});
  CModuleCompiler c;
  ASSERT_TRUE(c.Data("instrument\n"
                     "  kit k;\n"
                     "    procedure OnStartup();\n"
                     "    begin\n"
                     "      core.DebugOutput('hello ' + 'world');\n"
                     "      core.DebugOutput('n =', 3)\n"
                     "    end_procedure;\n"
                     "  end_kit;\n"
                     "end_instrument;\n",
                     kRun, error))
      << error.Message << (c.Errors.empty() ? "" : c.Errors[0].Text);
  EXPECT_TRUE(c.Errors.empty()) << c.Errors[0].Text;
  ASSERT_NE(dynamic_cast<qk_sys::CSystem*>(c.Administrator.PSystem), nullptr);
  c.RemapData();
  c.DataSatisfied();
  ASSERT_TRUE(c.CompileCode(error)) << error.Message << (c.Errors.empty() ? "" : c.Errors[0].Text);
  ASSERT_TRUE(c.RemapCode(error)) << error.Message;
  ASSERT_TRUE(c.RemapRPC(error)) << error.Message;
  ASSERT_TRUE(c.Initialize(error)) << error.Message;
  CInstrument* k = nullptr;
  CInstrument* i = nullptr;
  for (bool more = c.Administrator.GetFirst(i); more && !k; more = c.Administrator.GetNext(i))
    if (i && std::string(i->Name.Text) == "k") k = i;
  ASSERT_NE(k, nullptr);
  // Taking the entries empties the log, so what compiling and initialising wrote does not mix with
  // the output of the procedure.
  qk_main::TakeLogEntries();
  ASSERT_TRUE(k->InvokeEventProcedure(kOnStartupEvent, nullptr, false));
  std::vector<std::string> debug;
  for (const qk_main::TLogEntry& e : qk_main::TakeLogEntries())
    if (e.Flag & qk_main::kLogDebug) debug.push_back(e.Text);
  // 'hello ' + 'world' is joined by the expression and arrives as one argument. 'n =' and 3 are
  // two arguments, which DebugOutput joins with a space.
  EXPECT_EQ(debug, (std::vector<std::string>{"hello world", "n = 3"}));
  c.Stop(0);
  c.Finalize(0);
}

// An instrument that counts its selections.
class CSelectProbe : public qk_test::CKitInstrument {
 public:
  int Selected = 0;
  int Updates = 0;
  // Counts without calling the base class, whereas InstrumentUpdate counts and then does the real
  // update.
  void Select() override { ++Selected; }
  void InstrumentUpdate(bool setOutput, bool callReceivers, bool callProcedures) override {
    ++Updates;
    qk_test::CKitInstrument::InstrumentUpdate(setOutput, callReceivers, callProcedures);
  }
};

// The element access, activation and encoded-call procedures of `core`
// over a compiled module, called through the system instrument's dispatch.
class CoreOverModule : public ModuleCompile {
 protected:
  // As a member of the derived fixture, the compiler is constructed after manager and services and
  // destroyed before them, the order it needs.
  CModuleCompiler c;
  qk_sys::CSystem* sys = nullptr;
  char err[256] = "";

  // Brings a run compile up to the initialised state and stops there. Run is not called, so the
  // kernel exists but its timing thread has not been started, and the tests call procedures
  // themselves. If an assertion fails here, googletest skips the test body but still calls
  // TearDown.
  void SetUp() override {
    qk_sys::RegisterCoreProcedures();
    qk_sys::RegisterSystemProcedures();
    manager.Classes[0] = {"system", [] { return new qk_sys::CSystem; }, 0};
    manager.Classes.push_back({"kit", [] { return new qk_test::CKitInstrument; }, 0});
    manager.Classes.push_back({"probe", [] { return new CSelectProbe; }, 0});
    ASSERT_TRUE(c.Data("var level : real; row : array [1..2] of real; end_var;\n"
                       "instrument\n"
                       "  probe p; end_probe;\n"
                       "  kit k;\n"
                       "    procedure Twice(x : real) : real;\n"
                       "    begin\n"
                       "      return 2 * x\n"
                       "    end_procedure;\n"
                       "  end_kit;\n"
                       "end_instrument;\n",
                       kRun, error))
        << error.Message << (c.Errors.empty() ? "" : c.Errors[0].Text);
    c.RemapData();
    c.DataSatisfied();
    ASSERT_TRUE(c.CompileCode(error)) << error.Message << (c.Errors.empty() ? "" : c.Errors[0].Text);
    ASSERT_TRUE(c.RemapCode(error)) << error.Message;
    ASSERT_TRUE(c.RemapRPC(error)) << error.Message;
    ASSERT_TRUE(c.Initialize(error)) << error.Message;
    sys = dynamic_cast<qk_sys::CSystem*>(c.Administrator.PSystem);
    ASSERT_NE(sys, nullptr);
  }
  void TearDown() override {
    c.Stop(0);
    c.Finalize(0);
  }
  // The value belongs to whoever receives it and has to be released with DoneValue. Code and Code2
  // do this for their arguments; tests that call InvokeProcedure directly do it themselves.
  static qk_def::TValue Text(const std::string& t) {
    qk_def::TValue v{};
    qk_def::SetValueString(&v, DWORD(t.size()), t.c_str());
    return v;
  }
  static qk_def::TValue Real(double x) {
    qk_def::TValue v{};
    qk_def::SetValueLongReal(&v, x);
    return v;
  }
  // The code of a call with the arguments (freed afterwards); out receives
  // the second argument as the call left it.
  DWORD Code(DWORD id, std::vector<qk_def::TValue> args, qk_def::TValue* out = nullptr) {
    qk_def::TValue result{};
    EXPECT_TRUE(sys->InvokeProcedure(id, args.data(), &result, sizeof err - 1, err)) << err;
    // A procedure may write to its arguments, so the copy is taken after the call and before the
    // loop releases them. It comes from the last argument, which is the second for the calls with
    // two. The caller owns the copy and must release it.
    if (out != nullptr && args.size() > 1) qk_def::CopyValue(out, args[args.size() - 1]);
    for (qk_def::TValue& v : args) qk_def::DoneValue(&v);
    EXPECT_EQ(result.Type, qk_def::vtCard32);
    return result.Card32;
  }
  static qk_def::TValue SysCard(DWORD x) {
    qk_def::TValue v{};
    qk_def::SetValueCard32(&v, x);
    return v;
  }
  // A call whose result is a boolean (false when none was given).
  bool Code2(DWORD id, std::vector<qk_def::TValue> args) {
    qk_def::TValue result{};
    EXPECT_TRUE(sys->InvokeProcedure(id, args.data(), &result, sizeof err - 1, err)) << err;
    for (qk_def::TValue& v : args) qk_def::DoneValue(&v);
    // Type 0 means that the procedure gave no result. It is tested first, so that such a value is
    // not converted.
    return result.Type != 0 && qk_def::ValueToBoolean(result, 0);
  }
  // Reads an element past the dispatch of `core`, as an independent check on what the calls wrote.
  // The index counts from the declared lower bound: row is [1..2], so 2 is its last item.
  double Element(const char* name, INT index = qk_expr::kWholeElement) {
    auto* e = dynamic_cast<qk_expr::CDataElement*>(c.Resolve(name));
    EXPECT_NE(e, nullptr) << name;
    qk_def::TValue v{};
    e->GetValueIndex(v, index, 0, nullptr);
    const double r = qk_def::ValueToLongReal(v, 0);
    qk_def::DoneValue(&v);
    return r;
  }
};

TEST_F(CoreOverModule, SetValueAndGetValueGiveTheirCodes) {
  EXPECT_EQ(Code(qk_sys::kIdSetValue, {Text("level"), Real(2.5)}), 0u);
  EXPECT_EQ(Element("level"), 2.5);
  EXPECT_EQ(Code(qk_sys::kIdSetValue, {Text("row[2]"), Real(7)}), 0u);
  EXPECT_EQ(Element("row", 2), 7.0);
  qk_def::TValue out{};
  EXPECT_EQ(Code(qk_sys::kIdGetValueReal, {Text("row[2]"), Real(0)}, &out), 0u);
  EXPECT_EQ(qk_def::ValueToLongReal(out, 0), 7.0);
  qk_def::DoneValue(&out);
  // Set back to an empty value after its release, so that the next copy does not start from the
  // old contents.
  out = qk_def::TValue{};
  EXPECT_EQ(Code(qk_sys::kIdGetValueString, {Text("level"), Text("")}, &out), 0u);
  char text[32] = "";
  qk_def::GetValueString(out, sizeof text - 1, text);
  // Compares the first three characters only, because the number of decimals in the text is not
  // the point here.
  EXPECT_EQ(std::string(text).substr(0, 3), "2.5");
  qk_def::DoneValue(&out);

  struct TCase {
    const char* Name;
    DWORD Code;
  };
  // The codes separate the ways a name can fail: row[3] lies outside 1..2 (5), row is an array
  // without an index (4), level[1] puts an index on a plain variable (3), and an unknown word
  // behind the colon gives 7. Malformed indexes, unknown names and the empty name share 1.
  for (const TCase k : {TCase{"row[3]", 5}, TCase{"row", 4}, TCase{"level[1]", 3}, TCase{"level:no_such_thing", 7},
                        TCase{"row[a]", 1}, TCase{"row[1", 1}, TCase{"row[]", 1}, TCase{"nothing", 1},
                        TCase{"", 1}}) {
    SCOPED_TRACE(k.Name);
    EXPECT_EQ(Code(qk_sys::kIdGetValueReal, {Text(k.Name), Real(0)}), k.Code);
  }
  EXPECT_EQ(Element("level"), 2.5);  // the failed calls wrote nothing
}

TEST_F(CoreOverModule, ActivateRefusesSelfAndUnknownNames) {
  // self and children are refused with the same code as an unknown name, although they are words
  // of their own; k shows that a plain instrument name is accepted.
  EXPECT_EQ(Code(qk_sys::kIdActivate, {Text("self")}), 1u);
  EXPECT_EQ(Code(qk_sys::kIdActivate, {Text("children")}), 1u);
  EXPECT_EQ(Code(qk_sys::kIdActivate, {Text("nobody")}), 1u);
  EXPECT_EQ(Code(qk_sys::kIdActivate, {Text("k")}), 0u);
}

TEST_F(CoreOverModule, DebugInvokeCallsByEncodedNameAndKeepsToItsSlots) {
  // The form without argument slots cannot carry the one parameter.
  EXPECT_EQ(Code(qk_sys::kIdFirstDebugInvoke, {Text("k"), Text("Twice#R#R"), Real(0)}), 9u);
  EXPECT_EQ(Code(qk_sys::kIdFirstDebugInvoke, {Text("nobody"), Text("Twice#R#R"), Real(0)}), 1u);
  EXPECT_EQ(Code(qk_sys::kIdFirstDebugInvoke + 1, {Text("k"), Text("Missing#R#R"), Real(0), Real(1)}), 2u);
  qk_def::TValue result{};
  {
    // Called directly and not through Code, which would copy the last argument, the 21. The result
    // of Twice comes back in the third slot, which starts at 0 and becomes 2 * 21 = 42, while code
    // receives the outcome of the call itself.
    std::vector<qk_def::TValue> args{Text("k"), Text("Twice#R#R"), Real(0), Real(21)};
    qk_def::TValue code{};
    ASSERT_TRUE(sys->InvokeProcedure(qk_sys::kIdFirstDebugInvoke + 1, args.data(), &code, sizeof err - 1, err)) << err;
    EXPECT_EQ(code.Card32, 0u);
    qk_def::CopyValue(&result, args[2]);
    for (qk_def::TValue& v : args) qk_def::DoneValue(&v);
  }
  EXPECT_EQ(qk_def::ValueToLongReal(result, 0), 42.0);
  qk_def::DoneValue(&result);
}

TEST_F(CoreOverModule, AllTimeStepsSwitchesTheKernelsCatchUp) {
  ASSERT_NE(c.PCore, nullptr);
  const DWORD others = c.PCore->Options.load() & ~qk_core::ooCatchUp;
  // Three steps make the option change in both directions whatever state it starts in.
  for (const bool on : {false, true, false}) {
    qk_def::TValue arg{};
    qk_def::SetValueBoolean(&arg, on);
    ASSERT_TRUE(sys->InvokeProcedure(qk_sys::kIdAllTimeSteps, &arg, nullptr, sizeof err - 1, err));
    EXPECT_EQ((c.PCore->Options.load() & qk_core::ooCatchUp) != 0, on);
    EXPECT_EQ(c.PCore->Options.load() & ~qk_core::ooCatchUp, others) << "the other options stay";
  }
}

TEST_F(CoreOverModule, RefreshAllUpdatesEveryInstrumentOnce) {
  auto* probe = dynamic_cast<CSelectProbe*>(c.Administrator.GetInstrumentByName(1, "p"));
  ASSERT_NE(probe, nullptr);
  // Initialising may already have updated the probe, so the test compares with the count before
  // the call.
  const int before = probe->Updates;
  ASSERT_TRUE(sys->InvokeProcedure(qk_sys::kIdRefreshAll, nullptr, nullptr, sizeof err - 1, err)) << err;
  EXPECT_EQ(probe->Updates, before + 1);
}

TEST_F(CoreOverModule, ActivateSchedulerQueuesTheSchedulersActivation) {
  ASSERT_NE(c.PCore, nullptr);
  ASSERT_NE(c.PScheduler, nullptr);
  // The index is used for the kernel's record table below, so a negative one has to end the test
  // here.
  ASSERT_GE(c.PScheduler->RuntimeIndex, 0);
  // A reference, so the later checks read the record as the procedure left it. With the kernel's
  // timing thread not started, the queued activation stays in place to be seen.
  const qk_core::TActivationRecord& r = c.PCore->Records[c.PScheduler->RuntimeIndex];
  const auto before = r.ActivationCount;
  ASSERT_TRUE(sys->InvokeProcedure(qk_sys::kIdActivateScheduler, nullptr, nullptr, sizeof err - 1, err)) << err;
  EXPECT_EQ(r.ActivationCount, before + 1);
  EXPECT_NE(r.Flags & qk_core::arQueued, 0u);
  // Without a scheduler the procedure does nothing.
  qk_sys::CScheduler* scheduler = c.PScheduler;
  c.PScheduler = nullptr;
  ASSERT_TRUE(sys->InvokeProcedure(qk_sys::kIdActivateScheduler, nullptr, nullptr, sizeof err - 1, err)) << err;
  // The pointer is put back before TearDown, so that stopping and finalizing find the module as it
  // was.
  c.PScheduler = scheduler;
  EXPECT_EQ(r.ActivationCount, before + 1);
}

TEST_F(CoreOverModule, DriverQueryProcOfAnUnknownDriverFailsTheCall) {
  // Three kinds of wrong name: empty, unknown, and level, which exists but is a variable and no
  // driver. Unlike the procedures that answer with a code, this one fails the call itself and
  // leaves its reason in err.
  for (const char* name : {"", "nodriver", "level"}) {
    std::vector<qk_def::TValue> args{Text(name), Real(1), Real(0)};
    EXPECT_FALSE(sys->InvokeProcedure(qk_sys::kIdDriverQueryProc, args.data(), nullptr, sizeof err - 1, err));
    EXPECT_STREQ(err, "volání QueryProc neexistujícího ovladače"_cz) << name;
    for (qk_def::TValue& v : args) qk_def::DoneValue(&v);
  }
}

// The framework events queued since the last call: kind, x, y, info.
std::vector<std::string> CoreTakeEvents() {
  std::vector<std::string> r;
  vcore::TEvent e;
  // PeekEventQueue takes an event out each time, so the loop ends with an empty queue and a call
  // doubles as a way to discard events. The code is written as a signed number, as it also carries
  // the x coordinate.
  while (vcore::PeekEventQueue(e))
    r.push_back(std::to_string(e.Kind) + " " + std::to_string(std::int32_t(e.Code)) + " " + std::to_string(e.Y) +
                " " + std::to_string(e.Info));
  return r;
}

TEST_F(CoreOverModule, InputInjectionQueuesTheEventsAndNamedFormsSelectFirst) {
  auto* probe = dynamic_cast<CSelectProbe*>(c.Administrator.GetInstrumentByName(1, "p"));
  ASSERT_NE(probe, nullptr);
  // Discards whatever was queued before, so that the first comparison sees just the injected
  // events.
  CoreTakeEvents();
  using V = std::vector<std::string>;
  Code2(qk_sys::kIdDebugKeyboardCode, {SysCard(65)});
  // One key code gives a pair of events, kinds 1 and 2, with the same code.
  EXPECT_EQ(CoreTakeEvents(), (V{"1 65 0 0", "2 65 0 0"}));
  EXPECT_EQ(probe->Selected, 0);
  EXPECT_TRUE(Code2(qk_sys::kIdDebugKeyboardCodeNamed, {Text("p"), SysCard(66)}));
  EXPECT_EQ(probe->Selected, 1);
  EXPECT_EQ(CoreTakeEvents(), (V{"1 66 0 0", "2 66 0 0"}));
  EXPECT_FALSE(Code2(qk_sys::kIdDebugKeyboardCodeNamed, {Text("nobody"), SysCard(66)}));
  EXPECT_FALSE(Code2(qk_sys::kIdDebugMouseClickNamed, {Text("nobody"), SysCard(1), SysCard(1), SysCard(1), SysCard(0)}));
  // With an unknown name the named forms return false and queue nothing, so the input does not end
  // up with whichever instrument is selected.
  EXPECT_TRUE(CoreTakeEvents().empty());
  Code2(qk_sys::kIdDebugKeyboardChar, {Text("xyz")});
  // Of the string only the first character is sent: x is 120, and y and z give no events.
  EXPECT_EQ(CoreTakeEvents(), (V{"1 120 0 0", "2 120 0 0"}));

  Code2(qk_sys::kIdDebugMouseClick, {SysCard(10), SysCard(20), SysCard(0), SysCard(1)});
  // The last two arguments of a click each stand for one bit of the info, 1 and 2: 0, 1 gives 2
  // here, and 1, 0 gives 1 in the double click below.
  EXPECT_EQ(CoreTakeEvents(), (V{"16 10 20 2", "32 10 20 2"}));
  Code2(qk_sys::kIdDebugMouseDoubleClick, {SysCard(1), SysCard(2), SysCard(1), SysCard(0)});
  // The second press carries 257, the button bit 1 plus 256 as the mark of a double click. There
  // is one release for the two presses.
  EXPECT_EQ(CoreTakeEvents(), (V{"16 1 2 1", "16 1 2 257", "32 1 2 1"}));
  qk_def::TValue up{};
  // The last two arguments of a drag are distances and may be negative, so this one is a signed
  // value. From 5, 5 a move by 3, -2 releases at 8, 3.
  qk_def::SetValueInt32(&up, -2);
  Code2(qk_sys::kIdDebugMouseDrag, {SysCard(5), SysCard(5), SysCard(3), up});
  EXPECT_EQ(CoreTakeEvents(), (V{"16 5 5 1", "32 8 3 1"}));
  EXPECT_TRUE(Code2(qk_sys::kIdDebugSelect, {Text("p")}));
  // The second selection since the start of the test; the mouse calls without a name in between
  // selected nothing.
  EXPECT_EQ(probe->Selected, 2);
  EXPECT_TRUE(CoreTakeEvents().empty());
}

}  // namespace
