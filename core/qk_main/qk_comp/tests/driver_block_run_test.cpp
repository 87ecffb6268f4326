// An application's `driver` block end to end: compiled to run with the
// core's driver manager and the real driver binding over the test driver
// libraries (narrow and wide), named only by their file name, with a
// channel map file and a parameter file. The channels exchange values with
// the driver through the entry's communicator, a driver exception in the
// running kernel queues the instrument whose clause names the driver, and
// the library goes back to the manager when the module is finalised.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../../qk_core/tests/core_fixture.h"
#include "../../qk_data/tests/data_fixture.h"
#include "qk/cp1250.h"
#include "qk_comp/buffers.h"
#include "qk_data/communicators.h"
#include "qk_data/element_services.h"
#include "qk_drv/driver_abi.h"
#include "qk_drv_impl/core_driver.h"
#include "qk_main/core.h"
#include "qk_main/session.h"
#include "qk_serv/apps.h"
#include "qk_serv/driver_manager.h"
#include "qk_serv/driver_services.h"
#include "qk_serv/instrument_manager.h"
#include "qk_serv/sysvars.h"
#include "qk_serv/users.h"
#include "module_services_double.h"
#include "section_fixture.h"
#include "views/vcore.h"
#include "views/view.h"
#include "w32/module.h"

namespace {

namespace fs = std::filesystem;
using qk::DWORD;
using qk::INT;

// The module services of a host: the real driver part, a test kernel host.
class CBlockRunServices : public qk_serv::CDriverModuleServices {
 public:
  qk_core_test::TTestHost Host;
  qk_serv::CSysVarManager* MakeSysVarManager(qk_comp::CCompiler&, qk_vinst::TErrorRecord&) override {
    return new qk_test::CNoValueSysVars;
  }
  qk_serv::CAppManager* MakeAppManager(qk_comp::CCompiler&) override { return new qk_test::CAcceptingApps; }
  qk_core::CCoreHost* CoreHost(qk_comp::CCompiler&) override { return &Host; }
};

class CBlockRunManager : public qk_test::CSectionManager {
 public:
  CBlockRunManager() {
    Classes.push_back({"system", [] { return new qk_test::CTestCalc; }, 0});
    Classes.push_back({"i ARCHIVING SCHEDULER", [] { return new qk_test::CTestScheduler; }, 0});
    Classes.push_back({"runner", [] { return new qk_test::CKitInstrument; }, 0});
  }
  qk_vinst::CInstrument* MakeInstrument(INT handle, qk_comp::CCompiler* compiler, DWORD& flags) override {
    qk_vinst::CInstrument* i = CSectionManager::MakeInstrument(handle, compiler, flags);
    if (auto* s = dynamic_cast<qk_test::CTestScheduler*>(i)) s->Compiler = compiler;
    // As the core's instrument manager does: an instance of a run build is ready.
    if (i && compiler && (compiler->Flags & qk_serv::kModeRunTimeBit)) i->StateFlags |= qk_serv::kStateRunTime;
    return i;
  }
};

class CBlockRunCompiler : public qk_test::CDataCompiler {
 public:
  CBlockRunCompiler() { PScheduler = nullptr; }
  ~CBlockRunCompiler() override { Clear(); }
  bool Data(const std::string& text, qk_vinst::TErrorRecord& error) {
    text_ = text;
    source_.Init(text_.data(), DWORD(text_.size()));
    return CompileData(error, qk_comp::kModeRunBuild, &source_, nullptr);
  }

 private:
  qk_comp::CLinkBuffer source_;
  std::string text_;
};

// Instruments the test host offers the kernel (more than the module has).
constexpr DWORD kBlockRunInstruments = 8;

qk_core::CCommunicatedValue* BlockRunValue(qk_data::CChannel* ch) {
  void* p = nullptr;
  return ch->GetRDataArea(p, INT(ch->LowIndex)) ? static_cast<qk_core::CCommunicatedValue*>(p) : nullptr;
}

// A channel named in a section: its alias stands for the channel under
// its driver.
qk_data::CChannel* BlockRunChannel(qk_expr::CIdTreeElem* named) {
  auto* alias = dynamic_cast<qk_expr::CIdAlias*>(named);
  return dynamic_cast<qk_data::CChannel*>(alias ? alias->Target : named);
}

class DriverBlockRun : public ::testing::TestWithParam<const char*> {
 protected:
  CBlockRunManager instruments;
  CBlockRunServices services;
  qk_comp::IModuleServices* previous_ = nullptr;
  qk_serv::CDriverManager* manager_ = nullptr;
  std::string savedRunPath_;
  fs::path dir_;
  qk_vinst::TErrorRecord error;

  qk_core::CElementServices* previousElements_ = nullptr;

  void SetUp() override {
    // The process's own element services store the channels' values.
    previousElements_ = qk_core::ElementServices();
    qk_core::SetElementServices(&qk_data::DataElementServices());
    previous_ = qk_comp::SetModuleServices(&services);
    savedRunPath_ = vcore::RunPath();
    vcore::SetRunPath(std::string(QK_RUN_DIR) + "/");
    manager_ = new qk_serv::CDriverManager;
    qk_main::PDriverManager = manager_;
    dir_ = fs::temp_directory_path() / ("qk_drvblock_" + std::to_string(::getpid()) + "_" + GetParam());
    fs::create_directories(dir_);
    std::ofstream(dir_ / "plant.dmf") << "begin\n  5 real input\n  8 real output\n  12 boolean output\n  13 longint bidirectional\nend\n";
    std::ofstream(dir_ / "plant.par") << "delay 1\n";
  }
  void TearDown() override {
    qk_main::PDriverManager = nullptr;
    manager_->Done();
    delete manager_;
    qk_comp::SetModuleServices(previous_);
    qk_core::SetElementServices(previousElements_);
    vcore::SetRunPath(savedRunPath_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The rest of the build after the data: code, remapping, initialising.
  ::testing::AssertionResult CompileRest(CBlockRunCompiler& c) {
    c.RemapData();
    c.DataSatisfied();
    if (!c.CompileCode(error))
      return ::testing::AssertionFailure() << error.Message << (c.Errors.empty() ? "" : c.Errors[0].Text);
    if (!c.RemapCode(error) || !c.RemapRPC(error) || !c.Initialize(error))
      return ::testing::AssertionFailure() << error.Message;
    return ::testing::AssertionSuccess();
  }
  std::string Source() const {
    return std::string("driver d = '") + GetParam() + ".dll', '" + (dir_ / "plant.dmf").string() + "', '" +
           (dir_ / "plant.par").string() +
           "'; end_driver;\n"
           "channel temp : real, 5, d, input; setp : real, 8, d, output, 0; end_channel;\n"
           "instrument runner r; driver_exception = d; end_runner; end_instrument;";
  }
};

// Waits (bounded) until the driver has finished the channel.
bool BlockRunFinalized(qk_drv::CDriver& driver, bool input, DWORD channel) {
  for (int i = 0; i < 200000; ++i) {
    DWORD status = 0;
    if (input ? driver.InputFinalized(channel, status) : driver.OutputFinalized(channel, status)) return true;
    std::this_thread::yield();
  }
  return false;
}

TEST_P(DriverBlockRun, CompilesBindsThroughTheManagerExchangesValuesAndQueuesTheExceptionInstrument) {
  // The kernel's view of the module's instruments.
  qk_core_test::TCallLog log;
  for (DWORD i = 0; i < kBlockRunInstruments; ++i) services.Host.Add(log, "i" + std::to_string(i));
  CBlockRunCompiler c;
  ASSERT_TRUE(c.Data(Source(), error)) << error.Message << (c.Errors.empty() ? "" : c.Errors[0].Text);
  for (const qk_test::TCompileMessage& m : c.Errors) ADD_FAILURE() << m.Position << " " << m.Name << ": " << m.Text << " at: " << Source().substr(std::size_t(std::max(m.Position, 0)));

  // Bound through the manager, which added the library on demand.
  auto* entry = dynamic_cast<qk_data::CDriversTreeElem*>(c.Resolve("d"));
  ASSERT_NE(nullptr, entry);
  auto* driver = dynamic_cast<qk_drv_impl::CCoreDriver*>(entry->PDriver);
  ASSERT_NE(nullptr, driver);
  EXPECT_NE(0u, driver->Instance);
  const qk_serv::CDriverTreeElem* listed = manager_->Tree.SearchHandle(DWORD(driver->ManagerIndex));
  ASSERT_NE(nullptr, listed);
  EXPECT_EQ(std::string(GetParam()) + ".so", listed->FileName);
  EXPECT_EQ(qk_serv::dsOnDemand, listed->StateFlags);
  EXPECT_EQ(1u, listed->RefCount);  // the bound driver; the parameter check gave its own back
  EXPECT_EQ(std::string(GetParam()) == "qkt_drv_wide", driver->IsWide());

  ASSERT_TRUE(CompileRest(c));

  // Inputs arrive from the driver in the channel.
  auto* comm = dynamic_cast<qk_data::CDriverCommunicator*>(entry->PCommunicator);
  ASSERT_NE(nullptr, comm);
  EXPECT_EQ(driver, comm->PDriver);
  qk_data::CChannel* temp = BlockRunChannel(c.Resolve("temp"));
  qk_data::CChannel* setp = BlockRunChannel(c.Resolve("setp"));
  ASSERT_TRUE(temp && setp);
  for (int cycle = 1; cycle <= 2; ++cycle) {
    ASSERT_TRUE(comm->MarkInputOrQueueNotify(BlockRunValue(temp), 0, false, true, false));
    comm->IssueInputRequests(comm->InputRequestStart());
    comm->InputRequestCompleted();
    ASSERT_TRUE(BlockRunFinalized(*driver, true, 5));
    DWORD lo = 0, hi = 0;
    EXPECT_TRUE(comm->ProcessInputFinalized(false, true, lo, hi));
    // The driver answers channel * 1000 + its request cycle.
    qk_def::TValue v{};
    char text[256] = "";
    ASSERT_TRUE(temp->GetValueErrorString(255, text, v, 5)) << text;
    EXPECT_DOUBLE_EQ(5000.0 + cycle, v.LongReal);
    qk_def::DoneValue(&v);
  }

  // An output reaches the driver.
  char msg[256] = "";
  qk_def::TValue w = qk_test::Num(42.5);
  ASSERT_TRUE(setp->SetValueErrorString(255, msg, w, 8, qk_expr::smAssign | qk_expr::smOutputAlways, nullptr)) << msg;
  comm->IssueOutputRequests(comm->OutputRequestStart());
  comm->OutputRequestCompleted();
  ASSERT_TRUE(BlockRunFinalized(*driver, false, 8));
  DWORD lo = 0, hi = 0;
  EXPECT_TRUE(comm->ProcessOutputFinalized(false, true, lo, hi));
  auto probe = reinterpret_cast<double (*)(DWORD, DWORD)>(reinterpret_cast<void*>(w32::GetProcAddress(driver->Module, "TestDriverProbe")));
  ASSERT_NE(nullptr, probe);
  EXPECT_EQ(42.5, probe(driver->Instance, 5));

  // Running, a driver exception activates the instrument of its clause.
  qk_vinst::CInstrument* runner = c.Administrator.GetInstrumentByName(1, "r");
  ASSERT_NE(nullptr, runner);
  ASSERT_LT(DWORD(runner->RuntimeIndex), services.Host.instruments.size());
  // The instrument's driver_exception clause registered it with the driver's communicator.
  ASSERT_NE(nullptr, comm->ExceptionHead);
  EXPECT_EQ(DWORD(runner->RuntimeIndex), comm->ExceptionHead->InstrumentIndex);
  EXPECT_EQ(nullptr, comm->ExceptionHead->Next);
  // The kernel runs (as its timing thread marks it when the run starts):
  // a driver exception queues the instrument of the clause for activation
  // with the exception's reason.
  c.PCore->ChangeFlags(qk_core::cfThreadStarted | qk_core::cfRunning, 0);
  driver->DriverProc(1, 0, 0, 0, 0);  // the test driver raises an exception through the callback
  EXPECT_EQ(qk_drv::kCallbackDone, DWORD(probe(driver->Instance, 4)));
  for (DWORD i = 0; i < c.PCore->InstrumentCount; ++i) {
    SCOPED_TRACE(i);
    const bool queued = (c.PCore->Records[i].PendingReasons & qk_core::arReasonDriverException) != 0;
    EXPECT_EQ(i == DWORD(runner->RuntimeIndex), queued);
  }
  c.PCore->ChangeFlags(qk_core::cfStopped, qk_core::cfRunning | qk_core::cfThreadStarted);
  // Stopped, the kernel refuses it.
  EXPECT_EQ(qk_drv::kCallbackFailed, qk_drv::QKDriverCallback(driver->DriverObject(), qk_drv::cbDriverException, nullptr));
  c.Stop(0);
  c.Finalize(0);

  // The module's data is gone: the library is given back and unloaded.
  const std::string path = listed->GetPath();
  EXPECT_EQ(0u, listed->RefCount);
  EXPECT_EQ(nullptr, w32::GetModuleHandleA(path.c_str()));
}

// A bound driver is told nobody is logged in before it is bound, but only
// in a project with a user manager.
class CBlockRunUserManager : public qk_serv::CUserManager {
 public:
  void Init(qk_comp::CCompiler*) override {}
  void ShowMinimized() override {}
  void SetInvisible(bool) override {}
};

TEST_P(DriverBlockRun, ABoundDriverLearnsTheLoginLevelOnlyWithAUserManager) {
  // The maker installed for this test only, whatever it ends with.
  struct TMakerScope {
    qk_serv::TUserManagerMaker saved =
        qk_serv::SetUserManagerMaker([]() -> qk_serv::CUserManager* { return new CBlockRunUserManager; });
    ~TMakerScope() {
      qk_serv::ForgetUserManager();
      qk_serv::SetUserManagerMaker(saved);
    }
  } maker;
  for (const bool logins : {false, true}) {
    SCOPED_TRACE(logins);
    qk_serv::ForgetUserManager();
    if (logins) {
      ASSERT_NE(nullptr, qk_serv::MakeUserManager());
    }
    CBlockRunCompiler c;
    ASSERT_TRUE(c.Data(Source(), error)) << error.Message;
    auto* entry = dynamic_cast<qk_data::CDriversTreeElem*>(c.Resolve("d"));
    ASSERT_NE(nullptr, entry);
    auto* driver = dynamic_cast<qk_drv_impl::CCoreDriver*>(entry->PDriver);
    ASSERT_NE(nullptr, driver);
    auto probe = reinterpret_cast<double (*)(DWORD, DWORD)>(
        reinterpret_cast<void*>(w32::GetProcAddress(driver->Module, "TestDriverProbe")));
    ASSERT_NE(nullptr, probe);
    // Codes in call order: 6 (login level), 2 (bound), 1 (visible).
    EXPECT_EQ(logins ? 621.0 : 21.0, probe(driver->Instance, 10));
    if (logins) {
      EXPECT_EQ(double(qk_main::kNobodyLoggedIn), probe(driver->Instance, 11));
    }
  }
}

// A driver channel named only where it is used (`d.12`) is bound through
// the driver's channel map: it takes the map's type and direction, stands
// under its driver and exchanges values through the driver's communicator;
// a number the map does not offer is refused with the map's message.
TEST_P(DriverBlockRun, AChannelMadeOnFirstUseIsBoundThroughTheChannelMap) {
  CBlockRunCompiler c;
  ASSERT_TRUE(c.Data(Source(), error)) << error.Message << (c.Errors.empty() ? "" : c.Errors[0].Text);
  auto* entry = dynamic_cast<qk_data::CDriversTreeElem*>(c.Resolve("d"));
  ASSERT_NE(nullptr, entry);
  char err[256] = "";
  DWORD found = 0;
  const struct {
    const char* name;
    DWORD type;
    DWORD direction;  // the Kind bits of the map's direction
  } cases[] = {
      {"d.12", qk_def::vtBoolean, qk_data::kOutputChannelKind & qk_data::dkDirectionMask},
      {"d.13", qk_def::vtInt32, qk_data::kBidirectionalChannelKind & qk_data::dkDirectionMask},
  };
  std::vector<qk_data::CChannel*> made;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    err[0] = 0;
    auto* ch = dynamic_cast<qk_data::CChannel*>(c.IdentifyDataElement(255, err, DWORD(std::strlen(k.name)), k.name, found));
    ASSERT_NE(nullptr, ch) << err;
    EXPECT_EQ(k.type, ch->Type);
    EXPECT_EQ(k.direction, ch->Kind & qk_data::dkDirectionMask);
    EXPECT_EQ(entry, ch->Driver());
    EXPECT_EQ(DWORD(std::atoi(k.name + 2)), DWORD(ch->LowIndex));
    EXPECT_EQ(ch, c.IdentifyDataElement(255, err, DWORD(std::strlen(k.name)), k.name, found)) << "the same channel again";
    made.push_back(ch);
  }
  err[0] = 0;
  EXPECT_EQ(nullptr, c.IdentifyDataElement(255, err, 3, "d.9", found));
  EXPECT_EQ(std::string("Nesprávné číslo kanálu (d.9)"_cz), err);
  qk_expr::CIdTreeElem* nine = nullptr;
  EXPECT_FALSE(c.GlobalTree.SearchIdSection(1, "9", entry, nine) && nine) << "a refused channel is not kept";

  ASSERT_TRUE(CompileRest(c));
  for (qk_data::CChannel* ch : made) {
    EXPECT_EQ(entry->PCommunicator, ch->PCommunicator);
    EXPECT_NE(nullptr, BlockRunValue(ch)) << "its records were made with the others";
  }
  c.Stop(0);
  c.Finalize(0);
}

INSTANTIATE_TEST_SUITE_P(NarrowAndWide, DriverBlockRun, ::testing::Values("qkt_drv_narrow", "qkt_drv_wide"));

}  // namespace
