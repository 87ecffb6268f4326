// The application manager: the records it keeps, the command it starts a
// program with (an argument vector, the parameters split by the quoting
// rules and never run through a shell), the records of an edit compile,
// the quit request at the end and the editing of records.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qk/cp1250.h"
#include "qk_serv/apps.h"
#include "testkit/time_scale.h"
#include "w32/module.h"
#include "w32/process.h"

namespace {

using qk::DWORD;
using qk_serv::CAppManager;
using qk_serv::TAppInfo;
using qk_serv::TAppRect;

std::string AppsProbePath() { return w32::RunDirectory() + "/../bin/qkt_progprobe"; }

// A folder of its own for the files the probe writes.
struct TAppsTempDir {
  std::string Path;
  TAppsTempDir() {
    char tmpl[] = "/tmp/qk_apps_XXXXXX";
    Path = ::mkdtemp(tmpl);
  }
  ~TAppsTempDir() { std::system(("rm -rf '" + Path + "'").c_str()); }
};

bool AppsWaitFor(const std::function<bool()>& pred) { return testkit::WaitUntil(pred, 20000, 5); }

std::string AppsReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool AppsFileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// True while the process exists, even as a zombie.
bool AppsProcessExists(DWORD pid) { return AppsFileExists("/proc/" + std::to_string(pid)); }

bool Make(CAppManager& m, const std::string& file, const std::string& params, bool run, std::string* error = nullptr,
          TAppRect rect = {}, bool minimized = false) {
  char text[256] = "?";
  const bool ok = m.MakeApplication(DWORD(file.size()), file.c_str(), DWORD(params.size()), params.c_str(), rect,
                                    minimized, run, sizeof text - 1, text);
  if (error) *error = text;
  return ok;
}

TEST(AppManager, ProgramWithoutExtensionGetsEXEAndAnEditCompileOnlyRecords) {
  CAppManager m;
  const TAppRect rect{10, 20, 300, 200};
  ASSERT_TRUE(Make(m, "calc", "-x 1", false, nullptr, rect, true));
  ASSERT_TRUE(Make(m, "tools.d/run.bat", "", false));
  ASSERT_TRUE(Make(m, "C:\\dir.x\\prog", "", false));
  ASSERT_EQ(m.Count(), 3u);
  const qk_serv::TAppRecord* r = m.Record(1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Info, (TAppInfo{"calc.EXE", "-x 1", rect, true}));
  EXPECT_EQ(r->ProcessId, 0u);
  EXPECT_EQ(r->Process, nullptr);
  EXPECT_EQ(m.Record(2)->Info.File, "tools.d/run.bat");
  EXPECT_EQ(m.Record(3)->Info.File, "C:\\dir.x\\prog.EXE");
  EXPECT_EQ(m.Record(4), nullptr);
  EXPECT_EQ(m.Record(0), nullptr);

  // The walk gives the entries in order, then false with emptied output.
  DWORD cursor = 0;
  TAppInfo info;
  ASSERT_TRUE(m.GetFirstApp(cursor, info));
  EXPECT_EQ(info.File, "calc.EXE");
  ASSERT_TRUE(m.GetNextApp(cursor, info));
  ASSERT_TRUE(m.GetNextApp(cursor, info));
  EXPECT_FALSE(m.GetNextApp(cursor, info));
  EXPECT_EQ(info, TAppInfo{});
  // Records that were never started end without a request to anything.
  m.DoneApplications();
  EXPECT_EQ(m.Count(), 0u);
}

TEST(AppManager, ParametersReachTheProgramAsTheQuotingRulesSplitThemAndRunNothingElse) {
  TAppsTempDir dir;
  const std::string out = dir.Path + "/args";
  const std::string marker = dir.Path + "/ran";
  const std::string params = "args " + out + " \"two words\" a;b $(touch " + marker + ") `touch " + marker +
                             "` \"say \\\"hi\\\"\" |x &y " + "P\xF8\xEDli\x9A";
  CAppManager m;
  std::string error;
  ASSERT_TRUE(Make(m, AppsProbePath(), params, true, &error)) << error;
  const qk_serv::TAppRecord* r = m.Record(1);
  ASSERT_NE(r, nullptr);
  EXPECT_NE(r->ProcessId, 0u);
  EXPECT_EQ(r->Info.File, AppsProbePath() + ".EXE");
  ASSERT_TRUE(AppsWaitFor([&] { return !AppsProcessExists(r->ProcessId) || AppsFileExists(out); }));
  ASSERT_TRUE(AppsWaitFor([&] { return !AppsReadFile(out).empty() && !AppsProcessExists(r->ProcessId); }));
  EXPECT_EQ(AppsReadFile(out), "two words\na;b\n$(touch\n" + marker + ")\n`touch\n" + marker +
                                   "`\nsay \"hi\"\n|x\n&y\nPříliš\n");
  EXPECT_FALSE(AppsFileExists(marker));
}

TEST(AppManager, AProgramThatCannotStartGivesTheTextAndNoRecord) {
  CAppManager m;
  std::string error;
  EXPECT_FALSE(Make(m, "/nonexistent/qk_no_such_program", "", true, &error));
  EXPECT_EQ(error, "Nelze spustit aplikační program"_cz);
  EXPECT_EQ(m.Count(), 0u);
}

TEST(AppManager, DoneApplicationsEndsAStartedProgramAndLeavesNoZombie) {
  TAppsTempDir dir;
  const std::string ready = dir.Path + "/pid";
  DWORD pid = 0;
  {
    CAppManager m;
    std::string error;
    ASSERT_TRUE(Make(m, AppsProbePath(), "wait " + ready, true, &error)) << error;
    ASSERT_TRUE(Make(m, "calc", "", false));  // recorded only: nothing to end
    pid = m.Record(1)->ProcessId;
    ASSERT_TRUE(AppsWaitFor([&] { return AppsFileExists(ready); }));
    EXPECT_EQ(std::stoul(AppsReadFile(ready)), pid);
    // The manager's end (the compiler deleting it) does what DoneApplications does.
  }
  EXPECT_TRUE(AppsWaitFor([&] { return !AppsProcessExists(pid); })) << "process " << pid << " left behind";
}

TEST(AppManager, RemoveAppAndUpdateApp) {
  TAppsTempDir dir;
  const std::string ready = dir.Path + "/pid";
  CAppManager m;
  std::string error;
  ASSERT_TRUE(Make(m, "a", "1", false));
  ASSERT_TRUE(Make(m, AppsProbePath(), "wait " + ready, true, &error)) << error;
  const DWORD pid = m.Record(2)->ProcessId;
  ASSERT_TRUE(AppsWaitFor([&] { return AppsFileExists(ready); }));

  const TAppInfo updated{"b.EXE", "2", {1, 2, 3, 4}, true};
  struct TUpdateCase {
    DWORD Index;
    bool Locked, Expected;
  };
  for (const TUpdateCase c : {TUpdateCase{0, false, false}, TUpdateCase{3, false, false}, TUpdateCase{1, true, false},
                              TUpdateCase{1, false, true}}) {
    SCOPED_TRACE(std::to_string(c.Index) + (c.Locked ? " locked" : ""));
    EXPECT_EQ(m.UpdateApp(c.Index, updated, c.Locked), c.Expected);
    EXPECT_EQ(m.Record(1)->Info == updated, c.Expected);
  }

  // Removal compares every field exactly.
  TAppInfo probe = m.Record(2)->Info;
  probe.Params += " ";
  EXPECT_FALSE(m.RemoveApp(probe, true));
  TAppInfo upper = updated;
  upper.File = "B.EXE";
  EXPECT_FALSE(m.RemoveApp(upper, false));
  EXPECT_TRUE(m.RemoveApp(m.Record(2)->Info, true));
  EXPECT_EQ(m.Count(), 1u);
  EXPECT_TRUE(AppsWaitFor([&] { return !AppsProcessExists(pid); }));
  EXPECT_TRUE(m.RemoveApp(updated, true));
  EXPECT_EQ(m.Count(), 0u);
}

}  // namespace
