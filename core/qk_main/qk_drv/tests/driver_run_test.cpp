// A driver entry's real communicator over the core driver bound to a test
// driver library: channel values come in from the driver, which completes
// from its own thread, and outputs reach the driver.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "../../qk_data/tests/data_fixture.h"
#include "qk_core/host.h"
#include "qk_data/communicators.h"
#include "qk_expr/engine.h"
#include "qk_drv/driver_abi.h"
#include "qk_drv_impl/core_driver.h"
#include "w32/module.h"

namespace qk_test {
namespace {

using namespace qk_data;

CCommunicatedValue* DrvRunRead(CChannel* ch, INT i) {
  void* p = nullptr;
  return ch->GetRDataArea(p, i) ? static_cast<CCommunicatedValue*>(p) : nullptr;
}

// Values stored into the elements through their store operation.
class CDrvRunServices : public qk_core::CElementServices {
 public:
  explicit CDrvRunServices(qk_expr::CExpressionEngine* engine) : engine_(engine) {}
  CCommunicatedValue* ValueMemGetC2(DWORD memIndex) override {
    void* p = nullptr;
    return engine_->ValueMemGetC(memIndex, p) ? static_cast<CCommunicatedValue*>(p) : nullptr;
  }
  void NotifyDataEvent(qk_expr::CDataElement*, DWORD, INT, DWORD) override {}
  bool StoreValue(qk_expr::CDataElement* element, INT index, TValue& value, DWORD errHigh, char* err) override {
    return element->StoreValueErrorStringInternal(errHigh, err, value, index, nullptr, false, false, false);
  }
  void DisplayName(qk_expr::CDataElement* element, INT, DWORD high, char* text) override { element->GetId(high, text); }
  void AppendSpaceAndName(qk_expr::CDataElement*, DWORD, char*) override {}
  CCommunicatedValue* FindReadableChannel(qk_expr::CIdSection*, DWORD) override { return nullptr; }

 private:
  qk_expr::CExpressionEngine* engine_;
};

struct TDrvRun {
  CDataCompiler c;
  w32::HMODULE lib = nullptr;
  qk_drv_impl::CCoreDriver* driver = new qk_drv_impl::CCoreDriver();
  CDriversTreeElem* drv = nullptr;
  qk_expr::CDataElementSection* s = nullptr;
  CDriverCommunicator* comm = nullptr;
  CDrvRunServices services{&c};
  CChannel* in = nullptr;
  CChannel* out = nullptr;

  qk_core::CElementServices* previousServices = nullptr;
  explicit TDrvRun(const char* libName) {
    lib = w32::LoadLibraryA((w32::RunDirectory() + "/../bin/" + libName + ".so").c_str());
    EXPECT_NE(nullptr, lib);
    drv = c.Driver("drv");
    delete drv->PDriver;
    drv->PDriver = driver;
    s = c.Section("io");
    previousServices = qk_core::ElementServices();
    qk_core::SetElementServices(&services);
    EXPECT_EQ(0u, drv->CreateRunData());
    comm = dynamic_cast<CDriverCommunicator*>(drv->PCommunicator);
    comm->ResolveLists();
    char msg[256] = "";
    EXPECT_TRUE(driver->Init(255, msg, 0, 0, 63, "drv", nullptr, &c, comm, lib)) << msg;
    DWORD line = 0, column = 0;
    EXPECT_TRUE(driver->ReadParameters(259, "", 255, msg, line, column, 255, msg));
    in = Channel("in", 5, kInputChannelKind);
    out = Channel("out", 8, kOutputChannelKind);
  }
  ~TDrvRun() {
    for (CChannel* ch : {in, out}) ch->DestroyRunData();
    driver->Done();
    drv->DestroyRunData();
    qk_core::SetElementServices(previousServices);  // the tests after it keep the installed services
    c.GlobalTree.DisposeTree();
    if (lib) w32::FreeLibrary(lib);
  }
  CChannel* Channel(const char* name, INT channel, DWORD kind) {
    CChannel* ch = c.Element<CChannel>(s, name, qk_def::vtLongReal);
    ch->InitElement(s);
    ch->Kind = (ch->Kind & ~dkDirectionMask) | (kind & dkDirectionMask);
    ch->LowIndex = ch->HighIndex = channel;
    ch->PDriverElem = drv;
    ch->PCommunicator = comm;
    EXPECT_EQ(0u, ch->CreateRunData());
    return ch;
  }
  // Waits (bounded) for the driver's thread to finish the channel.
  bool WaitFinalized(bool input, DWORD channel) {
    for (int i = 0; i < 20000; ++i) {
      DWORD status = 0;
      if (input ? driver->InputFinalized(channel, status) : driver->OutputFinalized(channel, status)) return true;
      std::this_thread::yield();
    }
    return false;
  }
  double ReadIn() {
    TValue v{};
    char msg[kMsgHigh + 1] = "";
    EXPECT_TRUE(in->GetValueErrorString(kMsgHigh, msg, v, 5)) << msg;
    const double x = v.LongReal;
    qk_def::DoneValue(&v);
    return x;
  }
};

TEST(DriverRun, ChannelsReadAndWriteThroughTheDriverLibrary) {
  TDrvRun f("qkt_drv_narrow");
  for (int cycle = 1; cycle <= 3; ++cycle) {
    EXPECT_TRUE(f.comm->MarkInputOrQueueNotify(DrvRunRead(f.in, 0), 0, false, true, false));
    f.comm->IssueInputRequests(f.comm->InputRequestStart());
    f.comm->InputRequestCompleted();
    ASSERT_TRUE(f.WaitFinalized(true, 5));
    DWORD lo = 0, hi = 0;
    EXPECT_TRUE(f.comm->ProcessInputFinalized(false, true, lo, hi));
    // The driver answers channel * 1000 + its request cycle.
    EXPECT_DOUBLE_EQ(5000.0 + cycle, f.ReadIn());
    EXPECT_EQ(5u, DrvRunRead(f.in, 0)->Aux);
  }
  char msg[kMsgHigh + 1] = "";
  TValue w = Num(42.5);
  ASSERT_TRUE(f.out->SetValueErrorString(kMsgHigh, msg, w, 8, qk_expr::smAssign | qk_expr::smOutputAlways, nullptr))
      << msg;
  f.comm->IssueOutputRequests(f.comm->OutputRequestStart());
  f.comm->OutputRequestCompleted();
  ASSERT_TRUE(f.WaitFinalized(false, 8));
  DWORD lo = 0, hi = 0;
  EXPECT_TRUE(f.comm->ProcessOutputFinalized(false, true, lo, hi));
  auto probe = w32::ProcAs<double (*)(DWORD, DWORD)>(w32::GetProcAddress(f.lib, "TestDriverProbe"));
  ASSERT_NE(nullptr, probe);
  EXPECT_EQ(42.5, probe(f.driver->Instance, 5));
  // The worker window answers through the communicator now.
  void* hwnd = nullptr;
  EXPECT_EQ(0u, qk_drv::QKDriverCallback(f.driver->DriverObject(), qk_drv::cbGetWorkerWindow, &hwnd));
  void* compiler = nullptr;
  EXPECT_EQ(0u, qk_drv::QKDriverCallback(f.driver->DriverObject(), qk_drv::cbGetCompiler, &compiler));
  EXPECT_EQ(static_cast<void*>(&f.c), compiler);
}

}  // namespace
}  // namespace qk_test
