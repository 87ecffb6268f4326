// The driver binding over the test driver libraries: binding by export
// names, initialisation and parameters, the callbacks and their handles,
// and the value transfer in every form.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "qk/cp1250.h"
#include "qk_drv/driver.h"
#include "qk_drv/driver_abi.h"
#include "qk_drv_impl/core_driver.h"
#include "qk_err/codes.h"
#include "w32/module.h"

namespace {

using qk::DWORD;
using qk_def::TValue;

constexpr DWORD kDrvMsgHigh = 511;

std::string DrvTestPath(const char* name) { return w32::RunDirectory() + "/../bin/" + name + ".so"; }

// A test driver library loaded by its resolved path, and a driver bound
// to it.
struct TBoundTestDriver {
  w32::HMODULE Module = nullptr;
  qk_drv_impl::CCoreDriver Driver;
  char Msg[kDrvMsgHigh + 1] = "";
  bool Ok = false;

  explicit TBoundTestDriver(const char* lib, DWORD mode = qk_drv::CDriver::dmApplication, const char* name = "drv") {
    Module = w32::LoadLibraryA(DrvTestPath(lib).c_str());
    if (Module == nullptr) return;
    Ok = Driver.Init(kDrvMsgHigh, Msg, mode, 0, 63, name, nullptr, nullptr, nullptr, Module);
  }
  ~TBoundTestDriver() {
    Driver.Done();
    if (Module) w32::FreeLibrary(Module);
  }
  bool Params(const std::string& file = "") {
    DWORD line = 0, column = 0;
    char detail[256] = "";
    return Driver.ReadParameters(259, file.c_str(), kDrvMsgHigh, Msg, line, column, 255, detail);
  }
  double Probe(DWORD what) {
    auto f = w32::ProcAs<double (*)(DWORD, DWORD)>(w32::GetProcAddress(Module, "TestDriverProbe"));
    return f ? f(Driver.Instance, what) : -2;
  }
};

std::string DrvTestParamFile(const std::string& text) {
  static int n = 0;
  const std::string path = w32::RunDirectory() + "/qkt_drv_" + std::to_string(::getpid()) + "_" +
                           std::to_string(++n) + ".par";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return path;
}

std::string DrvValueText(const TValue& v) {
  const char* chars = nullptr;
  DWORD length = 0;
  if (v.Type == qk_def::vtString) utilkit::DStrGet(v.String, chars, length);
  return chars ? std::string(chars, length) : std::string();
}

TValue DrvStringValue(const std::string& text) {
  TValue v{};
  qk_def::SetValueString(&v, DWORD(text.size()), text.c_str());
  return v;
}

}  // namespace

TEST(DriverBinding, BindsByExportNames) {
  const std::string notFound = " procedura nebyla nalezena v souboru "_cz;
  struct {
    const char* Lib;
    bool Ok;
    bool Wide;
    std::string Msg;
  } cases[] = {
      {"qkt_drv_narrow", true, false, ""},
      {"qkt_drv_wide", true, true, ""},
      {"qkt_drv_both", true, false, ""},
      {"qkt_drv_nodriverproc", false, false, "DriverProc" + notFound + "drv"},
      {"qkt_drv_nooutput", false, false, "OutputRequest, OutputRequest2, OutputRequest3" + notFound + "drv"},
      {"qkt_drv_makefails", false, false, std::string("drv : Nelze vytvořit ovladač."_cz)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Lib);
    TBoundTestDriver d(c.Lib);
    ASSERT_NE(nullptr, d.Module);
    EXPECT_EQ(c.Ok, d.Ok) << d.Msg;
    if (!c.Ok) {
      EXPECT_EQ(c.Msg, d.Msg);
      EXPECT_EQ(0u, d.Driver.Instance);
      continue;
    }
    EXPECT_EQ(c.Wide, d.Driver.IsWide());
    DWORD version = 0;
    EXPECT_TRUE(d.Driver.Version(version));
    EXPECT_EQ(0x40002u, d.Driver.DriverVersion);
    char info[256] = "";
    EXPECT_TRUE(d.Driver.GetDriverInfo(255, info));
    EXPECT_STREQ("Test driver", info);
    EXPECT_TRUE(d.Driver.ComponentInfo.AbleToRunInThisQK(kDrvMsgHigh, d.Msg, 5, 0, 0));
    char text[256] = "";
    EXPECT_TRUE(d.Driver.QueryErrorCode(7, 255, text));
    EXPECT_STREQ("error 7", text);
    EXPECT_FALSE(d.Driver.QueryErrorCode(0, 255, text));
  }
}

TEST(DriverBinding, ComponentExportsAreRequired) {
  // The core library itself exports none of them.
  w32::HMODULE self = w32::LoadLibraryA((w32::RunDirectory() + "/../bin/libqk_main.so").c_str());
  ASSERT_NE(nullptr, self);
  qk_drv::CDriverComponentDLLHelper info;
  char msg[kDrvMsgHigh + 1] = "";
  EXPECT_FALSE(info.Init(kDrvMsgHigh, msg, self));
  EXPECT_EQ(std::string("GetDriverInfo, GetDriverInfoW") + " procedura nebyla nalezena v souboru "_cz, msg);
  EXPECT_FALSE(info.AbleToRunInThisQK(kDrvMsgHigh, msg, 5, 0, 0));
  EXPECT_STREQ("DLL ovladače nevyváží požadované rozhraní: "_cz, msg);
  bool wide = false;
  EXPECT_FALSE(info.IsUNICODE(wide));
  w32::FreeLibrary(self);
}

TEST(DriverBinding, ParametersThroughInitAndReadParameters) {
  {
    TBoundTestDriver app("qkt_drv_narrow");
    ASSERT_TRUE(app.Ok) << app.Msg;
    EXPECT_TRUE(app.Params(DrvTestParamFile("textlength 20 delay 0")));
    EXPECT_EQ(1, app.Probe(0));  // firstUse TRUE
  }
  {
    TBoundTestDriver temp("qkt_drv_narrow", qk_drv::CDriver::dmEnumerate);
    ASSERT_TRUE(temp.Ok);
    EXPECT_TRUE(temp.Params());
    EXPECT_EQ(0, temp.Probe(0));  // firstUse FALSE
  }
  {
    // The driver's error starts with the driver's name it was given.
    TBoundTestDriver bad("qkt_drv_narrow", 0, "plc");
    ASSERT_TRUE(bad.Ok);
    EXPECT_FALSE(bad.Params(DrvTestParamFile("speed 3")));
    EXPECT_STREQ("plc: bad parameters", bad.Msg);
  }
  {
    TBoundTestDriver e("qkt_drv_enum", qk_drv::CDriver::dmEnumerate);
    ASSERT_TRUE(e.Ok);
    EXPECT_EQ(2, e.Probe(0));  // Init3 got the mode
    DWORD line = 0, column = 0;
    char detail[256] = "";
    EXPECT_FALSE(e.Driver.ReadParameters(259, DrvTestParamFile("delay x").c_str(), kDrvMsgHigh, e.Msg, line, column,
                                         255, detail));
    EXPECT_STREQ("parameters", e.Msg);
    EXPECT_STREQ("line", detail);
    EXPECT_EQ(1u, line);
    EXPECT_TRUE(e.Driver.AbleToEnumerateChannels(true));
  }
}

TEST(DriverBinding, CallbackCodesAndHandles) {
  TBoundTestDriver d("qkt_drv_narrow");
  ASSERT_TRUE(d.Ok);
  ASSERT_TRUE(d.Params());
  const DWORD h = d.Driver.DriverObject();
  ASSERT_NE(0u, h);
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(1u, qk_drv::QKDriverCallback(h, qk_drv::cbGetWorkerWindow, &p));   // no communicator
  EXPECT_EQ(1u, qk_drv::QKDriverCallbackW(h, qk_drv::cbReserved, nullptr));
  EXPECT_EQ(0xFFFFFFFFu, qk_drv::QKDriverCallback(h, 5, nullptr));
  EXPECT_EQ(2u, qk_drv::QKDriverCallback(h, qk_drv::cbInputFinalized, nullptr));
  EXPECT_EQ(2u, qk_drv::QKDriverCallback(h, qk_drv::cbGetRedirection, &p));     // no compiler
  EXPECT_EQ(0u, qk_drv::QKDriverCallback(h, qk_drv::cbGetCompiler, &p));
  EXPECT_EQ(nullptr, p);
  EXPECT_EQ(0xFFFFFFFFu, qk_drv::QKDriverCallback(0, qk_drv::cbReserved, nullptr));
  EXPECT_EQ(0xFFFFFFFFu, qk_drv::QKDriverCallback(h + 1, qk_drv::cbReserved, nullptr));
  // The driver calls back itself: an exception without a communicator.
  d.Driver.DriverProc(1, 0, 0, 0, 0);
  EXPECT_EQ(2, d.Probe(4));
  d.Driver.Done();
  EXPECT_EQ(0xFFFFFFFFu, qk_drv::QKDriverCallback(h, qk_drv::cbReserved, nullptr));
}

TEST(DriverBinding, CompletionThreadRacesDone) {
  // The driver completes from its own thread; Done may come first.
  for (int i = 0; i < 20; ++i) {
    TBoundTestDriver d("qkt_drv_narrow");
    ASSERT_TRUE(d.Ok);
    ASSERT_TRUE(d.Params());
    d.Driver.InputRequestStart();
    d.Driver.InputRequest(1);
    d.Driver.InputRequestCompleted();
    if (i % 2) {
      DWORD status = 1;
      for (int k = 0; k < 2000 && !d.Driver.InputFinalized(1, status); ++k) std::this_thread::yield();
      EXPECT_EQ(0u, status);
    }
    d.Driver.Done();
  }
}

TEST(DriverTransfer, NumbersInEveryForm) {
  qk_def::TUTCStamp stamp{};
  struct {
    const char* Lib;
    DWORD Aux;  // what the driver leaves in aux (form 1: 500)
  } cases[] = {{"qkt_drv_narrow", 4}, {"qkt_drv_forms12", 500}, {"qkt_drv_wide", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Lib);
    TBoundTestDriver d(c.Lib);
    ASSERT_TRUE(d.Ok) << d.Msg;
    ASSERT_TRUE(d.Params());
    for (DWORD cycle = 1; cycle <= 2; ++cycle) {
      d.Driver.InputRequestStart();
      TValue v{};
      v.Type = qk_def::vtLongReal;
      DWORD status = 1, aux = 0;
      EXPECT_TRUE(d.Driver.GetInput(status, 4, v, aux, stamp));
      EXPECT_EQ(0u, status);
      EXPECT_EQ(c.Aux, aux);
      EXPECT_EQ(4000.0 + cycle, v.LongReal);
    }
    TValue out{};
    qk_def::SetValueLongReal(&out, 12.5);
    DWORD status = 1;
    EXPECT_TRUE(d.Driver.OutputRequest(status, 3, out, 0, stamp));
    EXPECT_EQ(0u, status);
    EXPECT_EQ(12.5, d.Probe(5));
  }
}

TEST(DriverTransfer, LongTextGrowsTheScratchOnce) {
 for (const char* lib : {"qkt_drv_narrow", "qkt_drv_wide3"}) {
  SCOPED_TRACE(lib);
  TBoundTestDriver d(lib);
  ASSERT_TRUE(d.Ok);
  ASSERT_TRUE(d.Params(DrvTestParamFile("textlength 3000")));
  qk_def::TUTCStamp stamp{};
  for (int round = 0; round < 2; ++round) {
    TValue v = DrvStringValue("old");
    DWORD status = 1, aux = 0;
    EXPECT_TRUE(d.Driver.GetInput(status, 9, v, aux, stamp));
    EXPECT_EQ(0u, status);
    const std::string text = DrvValueText(v);
    ASSERT_EQ(3000u, text.size());
    EXPECT_EQ("abc", text.substr(0, 3));
    EXPECT_EQ('a' + 2999 % 26, text.back());
    // One second call with the room rounded up; the grown room stays.
    EXPECT_EQ(round == 0 ? 2 : 1, d.Probe(1));
    EXPECT_EQ(3008, d.Probe(2));
    qk_def::DoneValue(&v);
  }
 }
}

TEST(DriverTransfer, RoomAskedBeyondTheLimitIsRefused) {
  TBoundTestDriver d("qkt_drv_narrow");
  ASSERT_TRUE(d.Ok);
  ASSERT_TRUE(d.Params(DrvTestParamFile("textlength " + std::to_string(qk_drv::CDriver::kMaxScratchChars + 1))));
  qk_def::TUTCStamp stamp{};
  TValue v = DrvStringValue("old");
  DWORD status = 0, aux = 0;
  EXPECT_FALSE(d.Driver.GetInput(status, 9, v, aux, stamp));
  EXPECT_EQ(qk_err::ecDriverSecondRequestForAllocation, status);
  EXPECT_EQ(1, d.Probe(1));  // no second call
  EXPECT_EQ(0u, v.Type);
}

TEST(DriverTransfer, RefusalsAndReplacedAddressesClearTheValue) {
  qk_def::TUTCStamp stamp{};
  {
    TBoundTestDriver d("qkt_drv_asksless");
    ASSERT_TRUE(d.Ok);
    TValue v = DrvStringValue("keep?");
    DWORD status = 0, aux = 0;
    EXPECT_FALSE(d.Driver.GetInput(status, 1, v, aux, stamp));
    EXPECT_EQ(qk_err::ecDriverRequestForLessMemory, status);
    EXPECT_EQ(0u, v.Type);
  }
  {
    TBoundTestDriver d("qkt_drv_replaces");
    ASSERT_TRUE(d.Ok);
    TValue v = DrvStringValue("text");
    DWORD status = 0, aux = 0;
    EXPECT_FALSE(d.Driver.GetInput(status, 1, v, aux, stamp));
    EXPECT_EQ(qk_err::ecDriverOverwrittenString, status);
    EXPECT_EQ(0u, v.Type);

    TValue b{};
    b.Type = qk_def::vtBuffer;
    b.BufInfo.ElemType = qk_def::vtCard8;
    b.BufInfo.Size = 1;
    ASSERT_NE(0u, qk_def::AllocateValueBuffer(&b));
    ASSERT_NE(nullptr, b.BufBlock);
    EXPECT_FALSE(d.Driver.GetInput(status, 2, b, aux, stamp));
    EXPECT_EQ(qk_err::ecDriverOverwrittenBuffer, status);
    const char zero[sizeof(TValue)] = {};
    EXPECT_EQ(0, std::memcmp(&b, zero, sizeof b));
  }
  {
    // A driver without input forms.
    qk_drv::CDriver none;
    TValue v = DrvStringValue("x");
    DWORD status = 0, aux = 0;
    EXPECT_FALSE(none.GetInput(status, 1, v, aux, stamp));
    EXPECT_EQ(qk_err::ecDriverBadInputRoutine, status);
    EXPECT_EQ(0u, v.Type);
    EXPECT_FALSE(none.OutputRequest(status, 1, v, 0, stamp));
    EXPECT_EQ(qk_err::ecDriverBadOutputRoutine, status);
    EXPECT_FALSE(none.QueryProc(status, v, v));
    EXPECT_EQ(qk_err::ecDriverMissingQueryProc, status);
  }
}

TEST(DriverTransfer, ShortFormsCutOutputTo255) {
  qk_def::TUTCStamp stamp{};
  const std::string long300(300, 'x');
  for (const char* lib : {"qkt_drv_forms12", "qkt_drv_wide", "qkt_drv_narrow"}) {
    SCOPED_TRACE(lib);
    TBoundTestDriver d(lib);
    ASSERT_TRUE(d.Ok);
    TValue v = DrvStringValue(long300);
    DWORD status = 1;
    EXPECT_TRUE(d.Driver.OutputRequest(status, 5, v, 0, stamp));
    EXPECT_EQ(0u, status);
    // The long form takes the whole text.
    EXPECT_EQ(std::string(lib) == "qkt_drv_narrow" ? 300 : 255, d.Probe(3));
    qk_def::DoneValue(&v);
  }
}

TEST(DriverTransfer, CzechTextSurvivesEveryDriverBothWays) {
  qk_def::TUTCStamp stamp{};
  const std::string czech = "Příliš žluťoučký kůň úpěl ďábelské ódy"_cz;
  for (const char* lib : {"qkt_drv_wide", "qkt_drv_wide3", "qkt_drv_narrow", "qkt_drv_forms12"}) {
    SCOPED_TRACE(lib);
    TBoundTestDriver d(lib);
    ASSERT_TRUE(d.Ok);
    TValue out = DrvStringValue(czech);
    DWORD status = 1, aux = 0;
    ASSERT_TRUE(d.Driver.OutputRequest(status, 7, out, 0, stamp));
    TValue in = DrvStringValue("");
    ASSERT_TRUE(d.Driver.GetInput(status, 7, in, aux, stamp));
    EXPECT_EQ(czech, DrvValueText(in));
    qk_def::DoneValue(&out);
    qk_def::DoneValue(&in);
  }
}

TEST(DriverTransfer, QueryProcLongAndShortForms) {
  for (const char* lib : {"qkt_drv_narrow", "qkt_drv_forms12"}) {
    SCOPED_TRACE(lib);
    TBoundTestDriver d(lib);
    ASSERT_TRUE(d.Ok);
    TValue in{}, out{};
    qk_def::SetValueLongReal(&in, 4);
    qk_def::SetValueLongReal(&out, 0);
    DWORD status = 1;
    EXPECT_TRUE(d.Driver.QueryProc(status, in, out));
    EXPECT_EQ(8.0, out.LongReal);
    const std::string czech = "dotaz č. 5"_cz;
    TValue tin = DrvStringValue(czech), tout = DrvStringValue("previous");
    EXPECT_TRUE(d.Driver.QueryProc(status, tin, tout));
    EXPECT_EQ(0u, status);
    EXPECT_EQ(czech, DrvValueText(tout));
    qk_def::DoneValue(&tin);
    qk_def::DoneValue(&tout);
  }
}

TEST(DriverBinding, ChannelDescriptionsOutOfBandChannelsAndBuffers) {
  for (const char* lib : {"qkt_drv_narrow", "qkt_drv_wide"}) {
    SCOPED_TRACE(lib);
    TBoundTestDriver d(lib);
    ASSERT_TRUE(d.Ok) << d.Msg;
    char text[256] = "", name[64] = "";
    ASSERT_TRUE(d.Driver.GetChannelDescription(12, 255, text, 63, name));
    EXPECT_STREQ("Channel 12", text);
    EXPECT_STREQ("ch12", name);
    EXPECT_FALSE(d.Driver.GetChannelDescription(0, 255, text, 63, name));

    // The out-of-band channels one a call, then none.
    DWORD position = 0, channel = 0;
    std::vector<DWORD> oob;
    while (d.Driver.InputOOBDataQuery(position, channel) && oob.size() < 10) oob.push_back(channel);
    EXPECT_EQ((std::vector<DWORD>{3, 7}), oob);

    // A buffer within the driver's limit is taken, a larger one refused.
    DWORD error = 0;
    EXPECT_TRUE(d.Driver.BufferInfo(error, 4, qk_def::vtInt16, 4096));
    EXPECT_EQ(4, d.Probe(7));
    EXPECT_EQ(qk_def::vtInt16, d.Probe(8));
    EXPECT_EQ(4096, d.Probe(9));
    EXPECT_FALSE(d.Driver.BufferInfo(error, 4, qk_def::vtInt16, 4097));
    EXPECT_EQ(qk_err::ecDriverBufferInfoFailure, error);
    char block[16] = {};
    ASSERT_TRUE(d.Driver.SetBufferAddr(error, 6, block));
    EXPECT_EQ(6, d.Probe(7));
    auto address = reinterpret_cast<void* (*)(DWORD)>(
        reinterpret_cast<void*>(w32::GetProcAddress(d.Module, "TestDriverBufferAddress")));
    ASSERT_NE(nullptr, address);
    EXPECT_EQ(static_cast<void*>(block), address(d.Driver.Instance));
  }
}
