// The module services of a run: the kernel's host of a compiler (its
// settings, file, step bracket and counter) and the services' managers and
// installation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qk5run/run_services.h"
#include "qk_comp/compiler.h"
#include "qk_comp/settings.h"
#include "qk_data/module.h"
#include "qk_main/project.h"
#include "qk_serv/apps.h"
#include "qk_serv/sysvars.h"
#include "qk_vinst/error_record.h"
#include "rtbase/str.h"

namespace {

using qk::DWORD;

class CServicesTestCompiler : public qk_comp::CCompiler {
 public:
  ~CServicesTestCompiler() override { Clear(); }
};

class CServicesTestElement : public qk_main::CProjectElement {
 public:
  std::string Path;
  void GetFilePath(DWORD high, char* buf) override { rtbase::StrAssign(high, buf, DWORD(Path.size()), Path.c_str()); }
};

class Qk5runRunServices : public ::testing::Test {
 protected:
  void SetUp() override { qk_data::Init_(); }
};

TEST_F(Qk5runRunServices, TheKernelHostReadsTheModuleSettingsWhenAsked) {
  CServicesTestCompiler compiler;
  qk5run::CRunCoreHost host(compiler);
  const qk_core::TCoreSettings& defaults = host.CoreSettings();
  EXPECT_FALSE(defaults.DataDriven);
  EXPECT_EQ(30000u, defaults.TimeErrorLimit);
  EXPECT_EQ(qk_core::kNoLimit, defaults.InstrumentTimeLimit) << "infinite is no limit";

  // Settings compiled after the host was made are what it answers.
  compiler.SettingsRecord.OperationMode = qk_comp::kOperationDataDriven;
  compiler.SettingsRecord.HardRealTime = 1;
  compiler.SettingsRecord.SkipInitOutputs = 1;
  compiler.SettingsRecord.ShowTimingInfo = 1;
  compiler.SettingsRecord.TimeErrorLimit = qk_comp::kTimeInfinite;
  compiler.SettingsRecord.PaintTimeLimit = 250;
  compiler.SettingsRecord.InstrumentTimeLimit = 40;
  const qk_core::TCoreSettings& s = host.CoreSettings();
  EXPECT_TRUE(s.DataDriven);
  EXPECT_TRUE(s.HardRealTime);
  EXPECT_TRUE(s.SkipInitOutputs);
  EXPECT_TRUE(s.ShowTimingInfo);
  EXPECT_EQ(qk_core::kNoLimit, s.TimeErrorLimit);
  EXPECT_EQ(250u, s.PaintTimeLimit);
  EXPECT_EQ(40u, s.InstrumentTimeLimit);
}

TEST_F(Qk5runRunServices, TheKernelHostGivesTheFileAndTheStepTimeVariables) {
  CServicesTestCompiler compiler;
  qk5run::CRunCoreHost host(compiler);
  EXPECT_STREQ("", host.FilePath()) << "no module element";
  CServicesTestElement element;
  element.Path = "/apps/hello.qk";
  compiler.PModuleElement = &element;
  EXPECT_STREQ("/apps/hello.qk", host.FilePath());
  compiler.PModuleElement = nullptr;

  EXPECT_EQ(&compiler, host.Engine());
  const qk_core::TStepTimeVariables vars = host.StepTimeVariables();
  EXPECT_EQ(&compiler.StepJD, vars.StepJD);
  EXPECT_NE(nullptr, vars.StepTime);
  EXPECT_NE(nullptr, vars.StepUTC);
  EXPECT_NE(nullptr, vars.StepZonal);
  // Without a project manager: no state, no run event (the run starts at once).
  EXPECT_EQ(0u, host.ProjectManagerState());
  EXPECT_EQ(nullptr, host.RunEvent());
}

TEST_F(Qk5runRunServices, ServicesMakeTheManagersAndAHostPerCompileAndGiveBackThePrevious) {
  qk_comp::IModuleServices* before = qk_comp::GetModuleServices();
  CServicesTestCompiler compiler;
  {
    qk5run::CRunModuleServices outer;
    outer.Install();
    EXPECT_EQ(&outer, qk_comp::GetModuleServices());
    qk5run::CRunModuleServices run;
    run.Install();
    EXPECT_EQ(&run, qk_comp::GetModuleServices());

    // The managers of a compile belong to the compiler: the runtime
    // services' own system variables of this compiler, and an application
    // manager.
    qk_vinst::TErrorRecord error;
    qk_serv::CSysVarManager* vars = run.MakeSysVarManager(compiler, error);
    ASSERT_NE(nullptr, vars) << error.Message;
    EXPECT_EQ(&compiler, vars->PCompiler);
    delete vars;
    qk_serv::CAppManager* apps = run.MakeAppManager(compiler);
    ASSERT_NE(nullptr, apps);
    qk::DWORD cursor = 0;
    qk_serv::TAppInfo info;
    EXPECT_FALSE(apps->GetFirstApp(cursor, info)) << "a new manager holds no program";
    delete apps;

    // A new host for every compile, answering for its compiler.
    qk_core::CCoreHost* first = run.CoreHost(compiler);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(&compiler, first->Engine());
    qk_core::CCoreHost* second = run.CoreHost(compiler);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(&compiler, second->Engine());

    run.Uninstall();
    EXPECT_EQ(&outer, qk_comp::GetModuleServices());
  }
  EXPECT_EQ(before, qk_comp::GetModuleServices()) << "the last one gave back what was there";
}

}  // namespace
