// The settings block read into the record, the warnings of the main module
// and of data-driven modules, recovery after errors, the end-of-block
// rules, and the block written back and read again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_comp/buffers.h"
#include "qk_comp/settings.h"
#include "../../qk_main/tests/recording_project.h"
#include "qk_bckp/storage.h"
#include "qk_err/codes.h"
#include "qk_err/status.h"
#include "qk_main/session.h"
#include "qk_serv/users.h"
#include "test_compiler.h"
#include "testkit/own_process.h"
#include "testkit/settings.h"
#include "utilkit/dstring.h"
#include "views/vini.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

using qk::DWORD;
using qk_comp::TSettingsRecord;

namespace fs = std::filesystem;

// The user's settings (the framework's settings file among them) in a
// folder of the test while it lives. The setting is made while the test's
// thread is alone: each test that has a home runs in a process of its own.
class CScopedHome {
 public:
  // Folder() is static, so the initializer may call it before the object is complete. The setting
  // is in place before Fresh makes the empty folder.
  CScopedHome() : home_("QK_HOME", Folder().string()) { Fresh(); }
  ~CScopedHome() {
    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // end the process from within a destructor. home_ is destroyed only after this body, so the
    // folder goes while the setting still lives.
    fs::remove_all(Folder(), ignored);
  }
  const fs::path& Dir() const { return Folder(); }
  // The folder as new: a read starts without what an earlier one wrote.
  static void Fresh() {
    // A missing folder is no error here, so the first call works too. Any other failure throws,
    // unlike in the destructor, and stops the test before it reads from a stale folder.
    fs::remove_all(Folder());
    fs::create_directories(Folder());
  }

 private:
  static const fs::path& Folder() {
    // Computed once per process. The process id keeps tests that run side by side out of each
    // other's folder. Two CScopedHome objects in one process would share it, and the end of the
    // first would delete the folder of the second.
    static const fs::path dir = fs::path(::testing::TempDir()) / ("qk_settings_" + std::to_string(::getpid()));
    return dir;
  }
  testkit::TScopedSetting home_;
};

// Reads "settings <body> end_settings" into c's record, in a fresh home.
bool ReadBlock(qk_test::CTestCompiler& c, const std::string& body, bool main = true,
               const TSettingsRecord* mainRecord = nullptr) {
  // Clears the folder that a living CScopedHome points the settings to, so the caller needs one in
  // scope. The second call below also drops what this read wrote; a test that wants to look at the
  // settings file afterwards has to call ReadSettingsBlock itself.
  CScopedHome::Fresh();
  // The source starts behind the opening word, so a body must hold neither "settings" nor the
  // closing word. The line break keeps the last token of the body apart from end_settings.
  c.SetSource(body + "\nend_settings");
  // True means that the block was read to its end, not that it was free of errors: a body with
  // five reported errors still gives true. Callers check c.Errors separately.
  const bool ok = c.ReadSettingsBlock(main, mainRecord);
  CScopedHome::Fresh();
  return ok;
}

// Gives the text the compiler writes for its current record, with the opening and closing words.
// Failed steps are reported with EXPECT, so the function goes on and may return an incomplete text
// with the test marked as failed.
std::string Generate(qk_test::CTestCompiler& c) {
  qk_comp::CRWBuffer out;
  out.Init(0);
  char err[64] = "";
  EXPECT_TRUE(c.PrepareGenerate(63, err, &out, true));
  EXPECT_TRUE(c.GenerateSettingsBlock(63, err)) << err;
  // Closes the writing before the size is asked for; the string is then made exactly that long and
  // filled in place.
  out.WrittingFinished();
  std::string text(out.GetDataSize(), '\0');
  EXPECT_TRUE(out.GetSourceText(0, out.GetDataSize(), text.data()));
  return text;
}

// Copies a dynamic string into a standard one for comparisons. The limit of 255 leaves room for
// the terminating zero in the 256 bytes.
std::string Str(const vdstr::TDStringA* s) {
  char buf[256] = "";
  utilkit::DStrToArray(255, buf, s);
  return buf;
}

using qk_test::Texts;

// Body for ReadBlock, so without the opening and closing words. The expected values in the first
// test are worked out from these entries by hand; a changed value here needs its counterpart
// changed there.
constexpr char kEveryKey[] = R"(
  operation_mode = real_time;
  suppress_task_switch = true;
  hard_real_time = true;
  show_timing_info = true;
  process_priority = high;
  kernel_timer_resolution = medium;
  time_error_limit = infinite;
  paint_time_limit = 0.5;
  instrument_time_limit = 2;
  input_timeout = 1.25;
  output_timeout = 0.001;
  skip_init_outputs = true;
  send_same_data = off;
  startup_options
    call_procedures = true;
    activate_receivers = false;
    output_action = init_self;
  end_startup_options;
  backup
    method = periodic;
    period = 60;
    storage = database;
    name = 'store';
  end_backup;
  expression_exceptions
    divide_by_zero = true;
    overflow = false;
  end_expression_exceptions;
  procedure_instruction_limit = 4096;
  independent_procedure_execution = true;
  messages_logging
    log_window_enabled = false;
    log_window_history = 100;
    clear_log_on_start = false;
    ignore_same_message = false;
    ignore_time_interval = 2;
    log_file_size = 128;
  end_messages_logging;
  system_dsn
    name = 'dsn';
    user_name = 'operator';
    password = 'pw';
  end_system_dsn;
  compact_mdb_on_start = false;
  remote_access
    default_scope = shared_remotely;
    scope = shared_locally;
    section_scan = always;
    recover_delay = 3;
    polling_delay = infinite;
    default_access_policy = deny;
    client_access = allow, '10.1.2.0/24', clients = 4, level = [1..3];
    client_access = deny;
    server_port = 7001;
  end_remote_access;
  settings_3D
    z_buffer_depth = 32;
    stencil_buffer_depth = 4;
    slices = 20;
    detail_slices = 10;
    line_smooth = false;
    view_angle = 30.5;
    eye_distance_factor = 1.5;
    print_background_color = 10, 20, 30;
    original_print_background_color = false;
    print_method = screen_on_top;
    shadow_volume_front_cap_polygon_offset = 4;
    planar_shadows_polygon_offset = 1;
  end_settings_3D;
  dv_read_only = true;
  tidy_bitmaps = true;
  login
    login_system_enabled = true;
    login_window_visible = false;
    receivers = self;
    receivers = self, self;
    stop_access = [0..2, 5];
  end_login;)";

// Client access addresses are constant string expressions whose trees the
// writer gives back: this compiler reads them with the compiler's own
// reader.
class CStringExpressionCompiler : public qk_test::CTestCompiler {
 public:
  bool ReadConstantExpressionToDString(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                       vdstr::TDStringA*& result) override {
    // The qualified name calls this base version directly, past whatever CTestCompiler does. An
    // unqualified call would be dispatched back to this override without end.
    return qk_comp::CCompiler::ReadConstantExpressionToDString(high, msg, tree, result);
  }
};

// A round trip in three steps: the text is read and the record checked field by field, the record
// is written and parts of the text are checked, then that text is read by a second compiler whose
// record and output must equal the first one's.
TEST(SettingsBlock, EveryKeyReadsWritesAndReadsBack) {
  // Stands before the home, because the setting and the folder belong to the test's own process.
  // Where the call gives false the test ends here with nothing made.
  if (!testkit::RunInOwnProcess()) return;
  const CScopedHome home;
  CStringExpressionCompiler c;
  ASSERT_TRUE(ReadBlock(c, kEveryKey));
  EXPECT_TRUE(c.Errors.empty()) << (c.Errors.empty() ? "" : c.Errors[0].Text);
  EXPECT_TRUE(c.Warnings.empty());
  const TSettingsRecord& r = c.SettingsRecord;
  EXPECT_EQ(r.ProcessPriority, qk_comp::kPriorityHigh);
  EXPECT_EQ(r.KernelTimerResolution, qk_comp::kTimerResolutionMedium);
  EXPECT_EQ(r.TimeErrorLimit, qk_comp::kTimeInfinite);
  // Times are written in seconds and kept in whole milliseconds: 0.5 becomes 500, 1.25 becomes
  // 1250, 0.001 becomes 1, and the backup period of 60 becomes 60000.
  EXPECT_EQ(r.PaintTimeLimit, 500u);
  EXPECT_EQ(r.InputTimeout, 1250u);
  EXPECT_EQ(r.OutputTimeout, 1u);
  // The given bit records that the key stood in the text, which the value alone could not tell.
  // The writer depends on it: a key that was never read is not written.
  EXPECT_EQ(r.SendSameData, qk_comp::kSendSameGiven | qk_comp::kSendSameOff);
  // One word holds the switches and the output action together. activate_receivers = false
  // contributes no bit, so an exact comparison also proves that it stayed off.
  EXPECT_EQ(r.StartupOptions, qk_comp::kStartupGiven | qk_comp::kStartupCallProcedures | qk_comp::kOutputActionInitSelf);
  EXPECT_EQ(r.Backup.BackupMethod, qk_comp::kBackupPeriodic);
  EXPECT_EQ(r.Backup.BackupPeriod, 60000u);
  EXPECT_EQ(Str(r.Backup.BackupName), "store");
  // The high 16 bits mark the exceptions named in the block, the low 16 those switched off.
  // divide_by_zero = true sets only its high bit; overflow = false sets both its high and its low
  // bit.
  EXPECT_EQ(c.ExpressionExceptions, (qk_expr::xeDivideByZero | qk_expr::xeOverflow) << 16 | qk_expr::xeOverflow);
  EXPECT_EQ(r.LogWindowHistory, 100u);
  EXPECT_EQ(r.IgnoreTimeInterval, 2000u);
  EXPECT_EQ(Str(r.DsnPassword), "pw");
  EXPECT_EQ(r.DefaultScope, qk_comp::kScopeGiven | qk_comp::kScopeSharedRemotely);
  EXPECT_EQ(r.ModuleScope, qk_comp::kScopeGiven | qk_comp::kScopeSharedLocally);
  EXPECT_EQ(r.RecoverDelay, 3000u);
  EXPECT_EQ(r.PollingDelay, qk_comp::kTimeInfinite);
  EXPECT_EQ(r.DefaultAccessPolicy, qk_comp::kAccessPolicyDeny);
  EXPECT_EQ(r.ServerPort, 7001u);
  EXPECT_EQ(r.Settings3D.ViewAngle, 30.5);
  EXPECT_EQ(r.Settings3D.PrintMethod, qk_comp::kPrintScreenOnTop);
  EXPECT_EQ(r.Settings3D.PlanarShadowsPolygonOffset, 1.0);
  // The first number goes into the lowest byte: 10, 20, 30 are 0x0A, 0x14, 0x1E, which gives
  // 0x1E140A.
  EXPECT_EQ(r.Settings3D.PrintBackgroundColor, 0x1E140Au);
  EXPECT_EQ(r.DvReadOnly, 1);
  ASSERT_NE(r.ClientAccess, nullptr);
  EXPECT_EQ(r.ClientAccess->count, 2u);
  // The visible key is stored inverted: login_window_visible = false sets the invisible bit.
  EXPECT_EQ(r.LoginFlags, qk_comp::kLoginGiven | qk_comp::kLoginEnabled | qk_comp::kLoginWindowInvisible);
  ASSERT_NE(r.LoginReceivers, nullptr);
  EXPECT_EQ(r.LoginReceivers->count, 3u) << "a second receivers entry adds to the list";
  // Counts the entries of the list, not the levels they cover: 0..2 is one entry and 5 the other.
  EXPECT_EQ(r.StopAccessCount, 2u);

  const std::string text = Generate(c);
  EXPECT_NE(text.find("    client_access = allow, '10.1.2.0/24', clients = 4, level = [ 1..3 ];\r\n"
                      "    client_access = deny;\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  login\r\n    login_system_enabled = true;\r\n    login_window_visible = false;\r\n"
                      "    receivers = self, self, self;\r\n    stop_access = [ 0..2, 5 ];\r\n  end_login;\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  time_error_limit = infinite;\r\n"), std::string::npos);
  EXPECT_NE(text.find("    password = 'pw';\r\n"), std::string::npos);
  CStringExpressionCompiler again;
  // ReadBlock takes a body only, so the 10 characters of the opening line and the 17 of the
  // closing word with its empty line are cut off. A change in how the writer ends the block has to
  // be followed here.
  const std::string body = text.substr(std::strlen("settings\r\n"), text.size() - std::strlen("settings\r\n") -
                                                                        std::strlen("end_settings;\r\n\r\n"));
  ASSERT_TRUE(ReadBlock(again, body));
  EXPECT_TRUE(again.Errors.empty()) << (again.Errors.empty() ? "" : again.Errors[0].Text);
  // Works on copies, because the pointers are about to be cleared. The compilers' own records keep
  // theirs, and Generate(again) below still needs them.
  TSettingsRecord a = again.SettingsRecord, b = c.SettingsRecord;
  for (TSettingsRecord* x : {&a, &b}) {
    // Each compiler has its own strings and lists, so equal contents lie at different addresses
    // and would fail a comparison of bytes. Their contents are compared through the generated text
    // at the end.
    x->Backup.BackupName = nullptr;
    x->DsnName = x->DsnUserName = x->DsnPassword = nullptr;
    x->LoginReceivers = x->ClientAccess = nullptr;
    x->StopAccess = nullptr;
  }
  // Compares everything in front of Settings3D byte by byte; Settings3D has a comparison of its
  // own. A new pointer field in that front part must be cleared above as well, or equal records
  // will differ.
  EXPECT_EQ(std::memcmp(&a, &b, offsetof(TSettingsRecord, Settings3D)), 0);
  EXPECT_TRUE(qk_comp::SameSettings3D(a.Settings3D, b.Settings3D));
  EXPECT_EQ(again.ExpressionExceptions, c.ExpressionExceptions);
  // Covers what was cleared from the copies: strings, receivers, client access and stop levels
  // must come out as the same text.
  EXPECT_EQ(Generate(again), text);
}

TEST(SettingsBlock, WarningsAndEndOfBlockRules) {
  if (!testkit::RunInOwnProcess()) return;
  const CScopedHome home;
  {  // data-driven, compiled to be run: the warning, and the time rules
    qk_test::CTestCompiler c;
    c.Flags |= qk_comp::kModeRunBuild;
    ASSERT_TRUE(ReadBlock(c, "operation_mode = data_driven; hard_real_time = true;"));
    EXPECT_EQ(Texts(c.Warnings), std::vector<std::string>{"parametr hard_real_time je v datově řízeném modulu ignorován"_cz});
    EXPECT_EQ(c.SettingsRecord.HardRealTime, 0);
    // No time_error_limit was given; the infinite value follows from the data-driven mode.
    EXPECT_EQ(c.SettingsRecord.TimeErrorLimit, qk_comp::kTimeInfinite);
    EXPECT_EQ(c.SettingsRecord.RecoverDelay, qk_comp::kDefaultRemoteDelay);
    EXPECT_EQ(c.SettingsRecord.PollingDelay, qk_comp::kDefaultRemoteDelay);
    EXPECT_EQ(c.SettingsRecord.SectionScan, qk_comp::kSectionScanOnDemand);
  }
  {  // another module takes the main module's delays and warns of main-only keys
    qk_test::CTestCompiler c;
    c.Flags |= qk_comp::kModeRunBuild;
    TSettingsRecord main = qk_comp::defSettingsRecord;
    main.RecoverDelay = 1234;
    main.PollingDelay = 15000;
    ASSERT_TRUE(ReadBlock(c, "process_priority = idle; log_file_size = 10;", false, &main));
    EXPECT_EQ(Texts(c.Warnings),
              (std::vector<std::string>{"parametr process_priority je mimo hlavní modul ignorován"_cz,
                                        "parametry okna zpráv jsou mimo hlavní modul ignorovány"_cz}));
    // The warning does not keep the value out of the record: idle is stored all the same.
    EXPECT_EQ(c.SettingsRecord.ProcessPriority, qk_comp::kPriorityIdle);
    EXPECT_EQ(c.SettingsRecord.RecoverDelay, 1234u);
  }
  {  // skip_init_procedures acts only before a startup_options sub-block
    qk_test::CTestCompiler c;
    ASSERT_TRUE(ReadBlock(c, "skip_init_procedures = false;"));
    // The key has the opposite sense of the bit: not skipping the procedures means calling them,
    // so false sets it.
    EXPECT_TRUE(c.SettingsRecord.StartupOptions & qk_comp::kStartupCallProcedures);
    ASSERT_TRUE(ReadBlock(c, "startup_options end_startup_options; skip_init_procedures = true;"));
    // Had the late key acted, its true would have cleared the bit.
    EXPECT_TRUE(c.SettingsRecord.StartupOptions & qk_comp::kStartupCallProcedures);
  }
  {  // a backup without a method warns and is not written back
    qk_test::CTestCompiler c;
    ASSERT_TRUE(ReadBlock(c, "backup method = no_backup; end_backup; send_same_data = default;"));
    EXPECT_EQ(Texts(c.Warnings), std::vector<std::string>{"Není definován způsob zálohování, zálohování nebude zapnuto."_cz});
    const std::string text = Generate(c);
    EXPECT_EQ(text.find("backup"), std::string::npos);
    // default is written back because the key was given; the last case below shows the same key
    // left out.
    EXPECT_NE(text.find("  send_same_data = default;"), std::string::npos);
    EXPECT_EQ(c.SettingsRecord.Backup.BackupGiven, 0);
  }
  {  // scope left out takes the default scope without its given bit
    qk_test::CTestCompiler c;
    ASSERT_TRUE(ReadBlock(c, "remote_access default_scope = shared_locally; end_remote_access;"));
    EXPECT_EQ(c.SettingsRecord.ModuleScope, qk_comp::kScopeSharedLocally);
    const std::string text = Generate(c);
    EXPECT_NE(text.find("    default_scope = shared_locally;"), std::string::npos);
    // The four spaces matter: without them the search would find the end of default_scope, which
    // is in the text.
    EXPECT_EQ(text.find("    scope"), std::string::npos);
  }
  {  // without the key, the writer writes no send_same_data
    qk_test::CTestCompiler c;
    EXPECT_EQ(Generate(c).find("send_same_data"), std::string::npos);
  }
}

TEST(SettingsBlock, ErrorsAreReportedAndReadingGoesOn) {
  if (!testkit::RunInOwnProcess()) return;
  const CScopedHome home;
  qk_test::CTestCompiler c;
  // One fault of each kind, in the order in which the errors are expected: an unknown value, an
  // unknown key, a missing value, a wrong choice in a sub-block and a number where a key belongs.
  // Valid keys stand between and after them to show where reading resumes.
  ASSERT_TRUE(ReadBlock(c, R"(
    process_priority = urgent;
    no_such_key = 1;
    messages_logging
      log_file_size = ;
      log_window_history = 7;
    end_messages_logging;
    startup_options output_action = everything; end_startup_options;
    5;
    paint_time_limit = 1;)"));
  EXPECT_EQ(Texts(c.Errors), (std::vector<std::string>{
                                 "Neznámý identifikátor"_cz,
                                 "Neznámé klíčové slovo"_cz,
                                 "Očekáváno log_window_enabled log_window_history clear_log_on_start ignore_same_message ignore_time_interval log_file_size"_cz,
                                 "Očekáváno compatible set_all set_local set_remote none"_cz,
                                 "Očekáván identifikátor"_cz,
                             }));
  EXPECT_EQ(c.Errors[0].Name, "settings block");
  // The rejected value leaves the priority at normal.
  EXPECT_EQ(c.SettingsRecord.ProcessPriority, qk_comp::kPriorityNormal);
  // This key follows the faulty one within the same sub-block, so recovery does not skip to the
  // end of the sub-block.
  EXPECT_EQ(c.SettingsRecord.LogWindowHistory, 7u);
  EXPECT_EQ(c.SettingsRecord.PaintTimeLimit, 1000u);
  // The end of the text inside the block abandons it.
  c.SetSource("paint_time_limit = ");
  EXPECT_FALSE(c.ReadSettingsBlock(true, nullptr));
}

// A user manager that records what the compiler asks of it.
struct TUserManagerCalls {
  int Made = 0;
  std::vector<std::string> Calls;
};
// Global, because the maker is a plain function without a context and the manager is made inside
// the code under test.
TUserManagerCalls gUsers;

class CRecordingUserManager : public qk_serv::CUserManager {
 public:
  // A null compiler is recorded under another name, so the expected list of calls also checks that
  // one was passed.
  void Init(qk_comp::CCompiler* compiler) override { gUsers.Calls.push_back(compiler ? "Init" : "Init without"); }
  void ShowMinimized() override { gUsers.Calls.push_back("ShowMinimized"); }
  void SetInvisible(bool invisible) override { gUsers.Calls.push_back(invisible ? "Invisible" : "Visible"); }
};

qk_serv::CUserManager* MakeRecordingUserManager() {
  ++gUsers.Made;
  return new CRecordingUserManager;
}

// Installs the recording maker for one test and forgets what it made.
struct UserManagerFixture {
  // Runs before the constructor's body, so the recording maker is installed by the time the old
  // manager is forgotten. The previous maker is kept for the destructor.
  qk_serv::TUserManagerMaker saved = qk_serv::SetUserManagerMaker(&MakeRecordingUserManager);
  UserManagerFixture() {
    qk_serv::ForgetUserManager();
    // Cleared last, so that nothing recorded while the old manager was being forgotten counts for
    // the test.
    gUsers = {};
  }
  ~UserManagerFixture() {
    // The manager goes before the earlier maker returns, so none made by the recording maker is
    // left for later code to find.
    qk_serv::ForgetUserManager();
    qk_serv::SetUserManagerMaker(saved);
    qk_main::LoginLevel = qk_main::kNobodyLoggedIn;
  }
};

TEST(SettingsLogin, SetupLoginMakesTheOneUserManagerOfARunningMainModule) {
  if (!testkit::RunInOwnProcess()) return;
  const CScopedHome home;
  UserManagerFixture users;
  {  // login not enabled: nobody has to log in
    qk_test::CTestCompiler c;
    // Set first so that the zero checked below must come from reading the block.
    qk_main::LoginLevel = qk_main::kNobodyLoggedIn;
    ASSERT_TRUE(ReadBlock(c, "login login_system_enabled = false; end_login;"));
    EXPECT_EQ(0u, qk_main::LoginLevel);
    EXPECT_STREQ("none", qk_main::LoginName);
    EXPECT_EQ(0, gUsers.Made);
    EXPECT_EQ(qk_comp::kLoginGiven, c.SettingsRecord.LoginFlags);
  }
  {  // an edit compile makes none; outside the main module nothing happens
    qk_test::CTestCompiler c;
    ASSERT_TRUE(ReadBlock(c, "login login_system_enabled = true; end_login;"));
    qk_test::CTestCompiler other;
    other.Flags |= qk_comp::kModeRunBuild;
    // The false makes this a module other than the main one. Even when built to run it makes no
    // manager, and stop_access gets a warning apart from that for the login keys.
    ASSERT_TRUE(ReadBlock(other, "login login_system_enabled = true; stop_access = [1]; end_login;", false));
    EXPECT_EQ(0, gUsers.Made);
    EXPECT_EQ(Texts(other.Warnings),
              (std::vector<std::string>{"parametry přihlašovacího systému jsou mimo hlavní modul ignorovány"_cz,
                                        "parametr stop_access je mimo hlavní modul ignorován"_cz}));
  }
  {  // built to run: made, set up, made invisible
    qk_test::CTestCompiler c;
    c.Flags |= qk_comp::kModeRunBuild;
    ASSERT_TRUE(ReadBlock(c, "login login_system_enabled = true; login_window_invisible = true; end_login;"));
    EXPECT_EQ(1, gUsers.Made);
    // The comparison covers the order too: the window is made invisible only after the manager was
    // set up and shown minimized.
    EXPECT_EQ(gUsers.Calls, (std::vector<std::string>{"Init", "ShowMinimized", "Invisible"}));
    // A second login section of the project is an error, and makes no second manager.
    qk_test::CTestCompiler second;
    second.Flags |= qk_comp::kModeRunBuild;
    // The first manager still exists here, which is what turns this section into an error. The
    // block is nevertheless read to its end, so the call gives true.
    ASSERT_TRUE(ReadBlock(second, "login login_system_enabled = true; end_login;"));
    EXPECT_EQ(Texts(second.Errors),
              std::vector<std::string>{"V rámci lokálního projektu je přípustná pouze jedna login sekce"_cz});
    EXPECT_EQ(second.Errors[0].Name, "login block");
    EXPECT_EQ(1, gUsers.Made);
  }
}

TEST(SettingsLogin, ErrorsInLoginAndClientAccessAreReportedAndReadingGoesOn) {
  if (!testkit::RunInOwnProcess()) return;
  const CScopedHome home;
  qk_test::CTestCompiler c;
  ASSERT_TRUE(ReadBlock(c, R"(
    login
      invisible;
      login_window_visible = false;
      stop_access = 5;
    end_login;
    remote_access
      client_access = maybe;
      server_port = 8;
    end_remote_access;)"));
  EXPECT_EQ(Texts(c.Errors), (std::vector<std::string>{
                                 "Očekáváno login_system_enabled login_window_visible receivers"_cz,
                                 "Očekávána ["_cz,
                                 qk_err_::_Expected_access_keyword,
                             }));
  // The key after the unknown one still took effect.
  EXPECT_EQ(c.SettingsRecord.LoginFlags, qk_comp::kLoginGiven | qk_comp::kLoginWindowInvisible);
  // A rejected entry leaves no list behind, not even an empty one.
  EXPECT_EQ(c.SettingsRecord.StopAccess, nullptr);
  EXPECT_EQ(c.SettingsRecord.ClientAccess, nullptr);
  EXPECT_EQ(c.SettingsRecord.ServerPort, 8u);
}

TEST(SettingsEnd, SettingsFileProjectManagerAndDataDrivenScheduler) {
  if (!testkit::RunInOwnProcess()) return;
  const CScopedHome home;
  qk_test::CRecordingProject project;
  {  // an edit compile: the settings file only
    qk_test::CTestCompiler c("dv_read_only = true; operation_mode = data_driven; end_settings");
    // Called directly and not through ReadBlock, which would clear the home and with it the
    // settings file read on the next line.
    ASSERT_TRUE(c.ReadSettingsBlock(true, nullptr));
    // The fallback is the opposite of the expected value, so the result can only come from the
    // file. The later check does the same the other way round, with true as fallback.
    EXPECT_TRUE(vcore::IniBase.ReadBool("qk_setup", "dv_read_only", false));
    EXPECT_TRUE(project.Calls.empty());
    EXPECT_TRUE(c.Scheduler.StateFlags & qk_vinst::sfDataDriven);
    EXPECT_FALSE(c.HaveBackup());
  }
  {  // compiled to be run: the project manager hears of the main module's settings only
    qk_test::CTestCompiler other("end_settings");
    other.Flags |= qk_comp::kModeRunBuild;
    ASSERT_TRUE(other.ReadSettingsBlock(false, nullptr));
    EXPECT_TRUE(project.Calls.empty());
    // The block without the key replaces the true left by the first case with false.
    EXPECT_FALSE(vcore::IniBase.ReadBool("qk_setup", "dv_read_only", true));
    qk_test::CTestCompiler c("end_settings");
    c.Flags |= qk_comp::kModeRunBuild;
    ASSERT_TRUE(c.ReadSettingsBlock(true, nullptr));
    EXPECT_EQ(project.Calls, std::vector<std::string>{"settings compiled"});
    EXPECT_FALSE(c.Scheduler.StateFlags & qk_vinst::sfDataDriven);
  }
}

// The module's backup storage, made in a folder of the test.
class SettingsBackup : public testkit::TOwnProcessTest {
 protected:
  // Declared before the compiler and so destroyed after it: the folder outlives the compiler that
  // keeps its storage there.
  CScopedHome home;
  qk_test::CTestCompiler c;
  SettingsBackup() {
    c.Flags |= qk_comp::kModeRunBuild;
    std::snprintf(c.Redirection.defaultDir, sizeof c.Redirection.defaultDir, "%s/", home.Dir().c_str());
    std::snprintf(c.Redirection.baseDir, sizeof c.Redirection.baseDir, "%s/", home.Dir().c_str());
  }
  // Without a method the storage is disposed.
  ~SettingsBackup() override {
    // Done in the destructor's body, while both the compiler and the folder still exist.
    c.SettingsRecord.Backup.BackupMethod = qk_comp::kBackupNone;
    c.SetupBackupStorage(false);
  }
  // Unlike ReadBlock this leaves the folder alone, so storage files made by one read are still
  // there for the next.
  bool Read(const std::string& body) {
    c.SetSource(body + " end_settings");
    return c.ReadSettingsBlock(true, nullptr);
  }
};

TEST_F(SettingsBackup, APeriodicBackupIsOpenedWithTheWarningsOfItsPeriod) {
  struct Case {
    const char* period;
    std::vector<std::string> warnings;
  } cases[] = {
      {"", {"Perioda zálohování není definována, zálohovaná data budou pouze obnovena."_cz}},
      {"period = infinite;", {"Perioda zálohování je nekonečná, zálohovaná data budou pouze obnovena."_cz}},
      {"period = 5;", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.period);
    // One compiler serves all the cases, so the warnings of the case before have to go first.
    c.Warnings.clear();
    ASSERT_TRUE(Read(std::string("backup method = periodic; name = 'plant'; ") + k.period + " end_backup;"));
    // The streamed text is evaluated only when the check fails, that is when there is at least one
    // error.
    EXPECT_TRUE(c.Errors.empty()) << c.Errors[0].Text;
    ASSERT_TRUE(c.HaveBackup());
    EXPECT_EQ(DWORD(c.BackupIndex), c.CurrentBackupHandle);
    ASSERT_NE(c.Links.BackupStorage, nullptr) << "the sections read their values from the storage";
    // The storage's own messages (a backup made anew) aside.
    std::vector<std::string> warnings;
    for (const auto& w : c.Warnings)
      if (w.Text.rfind("Perioda", 0) == 0) {
        warnings.push_back(w.Text);
        EXPECT_EQ("backup plant", w.Name);
      }
    EXPECT_EQ(k.warnings, warnings);
  }
  // Opened anew after its values could not be read: no period warning.
  c.Warnings.clear();
  // Sets up the state by hand. The period is marked as not given, which led to a warning in the
  // first case above, so its absence below is due to the flag.
  c.Flags |= qk_expr::efBackupReadFailed;
  c.SettingsRecord.Backup.BackupPeriod = qk_comp::kTimeNotGiven;
  EXPECT_FALSE(qk_err::IsError(c.SetupBackupStorage(true)));
  EXPECT_TRUE(c.HaveBackup());
  EXPECT_FALSE(c.Flags & qk_expr::efBackupReadFailed);
  for (const auto& w : c.Warnings) EXPECT_EQ(std::string::npos, w.Text.find("Perioda"));
}

TEST_F(SettingsBackup, NoMethodNoStorageAndAStorageThatCannotBeMadeIsAnError) {
  ASSERT_TRUE(Read("backup method = periodic; end_backup;"));
  ASSERT_TRUE(c.HaveBackup());
  ASSERT_TRUE(Read("backup method = no_backup; end_backup;"));
  EXPECT_FALSE(c.HaveBackup()) << "the storage made before is disposed";
  EXPECT_EQ(c.PBackupStorage, nullptr);
  // No error up to here, so the single one counted below belongs to the database storage.
  EXPECT_TRUE(c.Errors.empty());
  ASSERT_TRUE(Read("backup method = on_demand; storage = database; end_backup;"));
  EXPECT_FALSE(c.HaveBackup());
  // Has to stop the test on failure, because the first error is read afterwards.
  ASSERT_EQ(1u, c.Errors.size());
  char text[256] = "";
  // The expected text is fetched by its code, so the check holds whatever the wording of the
  // message is.
  qk_err::GetErrorMessage(qk_bckp::ecNotImplemented, 255, text);
  EXPECT_EQ(text, c.Errors[0].Text);
  EXPECT_EQ("backup", c.Errors[0].Name);
}

}  // namespace
