// The `core` procedures of the system instrument called through its
// dispatch: the debug output forms and their limits, the profiling reads,
// the stop request and the routing of injected input.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../qk_data/tests/data_fixture.h"
#include "qk/cp1250.h"
#include "qk_drv_impl/core_driver.h"
#include "qk_err/codes.h"
#include "qk_err/status.h"
#include "qk_main/log.h"
#include "qk_main/profiling.h"
#include "qk_sys/procedure_groups.h"
#include "qk_sys/system.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vview.h"
#include "views/vwin.h"
#include "w32/module.h"

namespace {

using qk::DWORD;
using qk_def::TValue;

// Argument arrays built from plain values; they free what they hold.
struct TCoreArgs {
  std::vector<TValue> Values;
  ~TCoreArgs() {
    for (TValue& v : Values) qk_def::DoneValue(&v);
  }
  TCoreArgs& Text(const std::string& text) {
    TValue v{};
    qk_def::SetValueString(&v, 0, "");
    qk_def::SetValueStringBuffer(&v, text.data(), DWORD(text.size()));
    Values.push_back(v);
    return *this;
  }
  TCoreArgs& Card(DWORD x) {
    TValue v{};
    qk_def::SetValueCard32(&v, x);
    Values.push_back(v);
    return *this;
  }
  TCoreArgs& Int(qk::INT x) {
    TValue v{};
    qk_def::SetValueInt32(&v, x);
    Values.push_back(v);
    return *this;
  }
  TCoreArgs& Real(double x) {
    TValue v{};
    qk_def::SetValueLongReal(&v, x);
    Values.push_back(v);
    return *this;
  }
  TCoreArgs& Bool(bool b) {
    TValue v{};
    qk_def::SetValueBoolean(&v, b);
    Values.push_back(v);
    return *this;
  }
};

class CoreProceduresTest : public ::testing::Test {
 protected:
  qk_sys::CSystem* system = new qk_sys::CSystem;
  char errors[256] = "";

  void SetUp() override {
    qk_sys::RegisterCoreProcedures();
    qk_sys::RegisterSystemProcedures();
    qk_main::TakeLogEntries();
  }
  void TearDown() override {
    qk_vinst::DestroyInstrument(system);
    qk_main::TakeLogEntries();
  }
  bool Call(DWORD id, TCoreArgs& args, TValue* result = nullptr) {
    return system->InvokeProcedure(id, args.Values.data(), result, sizeof errors - 1, errors);
  }
  static std::vector<std::string> DebugEntries() {
    std::vector<std::string> r;
    for (const qk_main::TLogEntry& e : qk_main::TakeLogEntries())
      if (e.Flag & qk_main::kLogDebug) r.push_back(e.Text);
    return r;
  }
};

TEST_F(CoreProceduresTest, DebugOutputFormsWriteOneEntryEach) {
  struct TCase {
    DWORD Id;
    TCoreArgs Args;
    std::string Expected;
  };
  TCase cases[5];
  cases[0] = {qk_sys::kIdDebugOutput, {}, "plain text"};
  cases[0].Args.Text("plain text");
  cases[1] = {qk_sys::kIdDebugOutputValue, {}, "value 2.5"};
  cases[1].Args.Text("value").Real(2.5);
  cases[2] = {qk_sys::kIdDebugOutputNumBase, {}, "mask 1010"};
  cases[2].Args.Text("mask").Card(10).Card(2);
  cases[3] = {qk_sys::kIdDebugOutputNumBase, {}, "hex FF"};
  cases[3].Args.Text("hex").Card(255).Card(16);
  cases[4] = {qk_sys::kIdDebugOutputNumPlaces, {}, "t 3.14"};
  cases[4].Args.Text("t").Real(3.14159).Int(2);
  for (TCase& c : cases) {
    SCOPED_TRACE(c.Expected);
    EXPECT_TRUE(Call(c.Id, c.Args));
    EXPECT_STREQ(errors, "");
    EXPECT_EQ(DebugEntries(), std::vector<std::string>{c.Expected});
  }
}

TEST_F(CoreProceduresTest, DebugOutputCharactersNamesAndNumbersTheBytes) {
  struct TCase {
    bool CtrlNumbers, CtrlNames, OthersAsNumbers, DisplayIndexes;
    std::string Expected;
  };
  const std::string bytes("A\n\x7F", 3);
  const TCase cases[] = {
      {true, true, false, true, "x 0:A 1:LF[0A] 2:DEL[7F]"},
      {false, true, false, false, "x A LF DEL"},
      {true, false, true, false, "x [41] [0A] [7F]"},
      {false, false, false, false, "x A  "},
  };
  for (const TCase& c : cases) {
    TCoreArgs args;
    args.Text("x").Text(bytes).Bool(c.CtrlNumbers).Bool(c.CtrlNames).Bool(c.OthersAsNumbers).Bool(c.DisplayIndexes);
    EXPECT_TRUE(Call(qk_sys::kIdDebugOutputCharacters, args));
    EXPECT_EQ(DebugEntries(), std::vector<std::string>{c.Expected});
  }
  // A zero byte is a byte of the string like any other.
  TCoreArgs zero;
  zero.Text("z").Text(std::string("\0B", 2)).Bool(false).Bool(true).Bool(false).Bool(true);
  EXPECT_TRUE(Call(qk_sys::kIdDebugOutputCharacters, zero));
  EXPECT_EQ(DebugEntries(), std::vector<std::string>{"z 0:NUL 1:B"});
}

TEST_F(CoreProceduresTest, DebugOutputCharactersOverflowWritesOnlyTheOverflowEntry) {
  TCoreArgs args;
  args.Text("long").Text(std::string(600, '\x01')).Bool(true).Bool(true).Bool(false).Bool(true);
  EXPECT_TRUE(Call(qk_sys::kIdDebugOutputCharacters, args));
  EXPECT_EQ(DebugEntries(), std::vector<std::string>{qk_sys::kCharactersOverflow});
}

TEST_F(CoreProceduresTest, ProfilingReadsBelowThirteenOnly) {
  qk_main::DBProfilingReset();
  for (DWORD id : {qk_sys::kIdDBProfilingGetTime, qk_sys::kIdDBProfilingGetTotalTime}) {
    for (DWORD index : {0u, 12u, 13u, 0xFFFFFFFFu}) {
      TCoreArgs args;
      args.Card(index);
      TValue result{};
      ASSERT_TRUE(Call(id, args, &result));
      EXPECT_EQ(result.Type, qk_def::vtLongReal);
      EXPECT_EQ(result.LongReal, index < qk_main::kMeasuredValueCount ? 0.0 : -1.0) << id << " " << index;
    }
  }
}

TEST_F(CoreProceduresTest, StopApplicationOnlyStops) {
  qk_main::TakeStopRequests();
  TCoreArgs none;
  EXPECT_TRUE(Call(qk_sys::kIdStopApplication, none));
  EXPECT_EQ(qk_main::TakeStopRequests(), 1u);
  EXPECT_TRUE(qk_main::TakeLogEntries().empty());
}

// A view that keeps the input events it receives: "kind x y info".
class CInjectedInputProbe : public view::CView {
 public:
  std::vector<std::string> Seen;
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind & (vcore::evMouse | vcore::evKeyboard)) {
      Seen.push_back(std::to_string(e->Kind) + " " + std::to_string(e->X()) + " " + std::to_string(e->Y) + " " +
                     std::to_string(e->Info));
      view::CEventHandler::StopEvent(e);
      return;
    }
    view::CView::ReceiveEvent(e);
  }
};

TEST_F(CoreProceduresTest, InjectedInputReachesTheViewUnderThePointerOrTheSelectedView) {
  ASSERT_TRUE(view::Init_());
  std::unique_ptr<view::CBackground> ownBackground;
  if (view::PBackground == nullptr) ownBackground = std::make_unique<view::CBackground>();
  ASSERT_NE(view::PBackground, nullptr);
  vwin::CWindow win;
  win.Init(vcore::TRect{300, 200, 320, 200}, vwin::wsTitle | vwin::wsFrame, "Vstup"_cz);
  view::PBackground->Register(&win);
  CInjectedInputProbe left, right;
  left.Init(vcore::TRect{10, 10, 60, 40});
  right.Init(vcore::TRect{150, 10, 60, 40});
  win.Register(&left);
  win.Register(&right);
  auto screen = [](view::CView& v, std::int32_t x, std::int32_t y) {
    v.ConvertToAbs(x, y);
    return std::pair{x, y};
  };
  using V = std::vector<std::string>;

  const auto [lx, ly] = screen(left, 5, 6);
  TCoreArgs click;
  click.Int(lx).Int(ly).Bool(true).Bool(false);
  ASSERT_TRUE(Call(qk_sys::kIdDebugMouseClick, click));
  ASSERT_TRUE(vtest::PumpUntil([&] { return left.Seen.size() >= 2; }));
  EXPECT_EQ(left.Seen, (V{"16 5 6 1", "32 5 6 1"}));

  // A drag presses over one view and releases over the other.
  left.Seen.clear();
  const auto [rx, ry] = screen(right, 7, 8);
  TCoreArgs drag;
  drag.Int(lx).Int(ly).Int(rx - lx).Int(ry - ly);
  ASSERT_TRUE(Call(qk_sys::kIdDebugMouseDrag, drag));
  ASSERT_TRUE(vtest::PumpUntil([&] { return !right.Seen.empty(); }));
  EXPECT_EQ(left.Seen, (V{"16 5 6 1"}));
  EXPECT_EQ(right.Seen, (V{"32 7 8 1"}));

  // Keys go to the selected view.
  right.Seen.clear();
  left.Seen.clear();
  right.Select();
  TCoreArgs key;
  key.Card(65);
  ASSERT_TRUE(Call(qk_sys::kIdDebugKeyboardCode, key));
  ASSERT_TRUE(vtest::PumpUntil([&] { return right.Seen.size() >= 2; }));
  EXPECT_EQ(right.Seen, (V{"1 65 0 0", "2 65 0 0"}));

  // A click beside the window reaches neither view; the key pressed after it
  // shows that its events were handled.
  right.Seen.clear();
  TCoreArgs beside;
  beside.Int(290).Int(190).Bool(true).Bool(false);
  ASSERT_TRUE(Call(qk_sys::kIdDebugMouseClick, beside));
  TCoreArgs key2;
  key2.Card(66);
  ASSERT_TRUE(Call(qk_sys::kIdDebugKeyboardCode, key2));
  ASSERT_TRUE(vtest::PumpUntil([&] { return right.Seen.size() >= 2; }));
  EXPECT_EQ(right.Seen, (V{"1 66 0 0", "2 66 0 0"}));
  EXPECT_TRUE(left.Seen.empty());
  view::PBackground->Forget(&win);
}

// A test driver library bound as the driver of a named entry of a data
// compiler; the entry owns the driver, this holder the library.
struct TQueryDriverHolder {
  w32::HMODULE Module = nullptr;
  explicit TQueryDriverHolder(const char* lib)
      : Module(w32::LoadLibraryA((w32::RunDirectory() + "/../bin/" + lib + ".so").c_str())) {}
  ~TQueryDriverHolder() {
    if (Module) w32::FreeLibrary(Module);
  }
  bool Bind(qk_data::CDriversTreeElem* entry) {
    if (Module == nullptr) return false;
    auto* driver = new qk_drv_impl::CCoreDriver;
    char msg[512] = "";
    const bool ok = driver->Init(sizeof msg - 1, msg, qk_drv::CDriver::dmApplication, 0, 63, "plc", nullptr, nullptr,
                                 nullptr, Module);
    delete entry->PDriver;
    entry->PDriver = driver;
    EXPECT_TRUE(ok) << msg;
    return ok;
  }
};

TEST_F(CoreProceduresTest, DriverQueryProcAsksTheNamedDriverAndFailsWithItsMessage) {
  TQueryDriverHolder withQuery("qkt_drv_narrow"), withoutQuery("qkt_drv_wide");
  qk_test::CDataCompiler c;
  ASSERT_TRUE(withQuery.Bind(c.Driver("plc")));
  ASSERT_TRUE(withoutQuery.Bind(c.Driver("rtu")));
  system->PCompiler = &c;

  TCoreArgs number;
  number.Text("plc").Real(21).Real(0);
  ASSERT_TRUE(Call(qk_sys::kIdDriverQueryProc, number)) << errors;
  EXPECT_EQ(qk_def::ValueToLongReal(number.Values[2], 0), 42.0);

  // The driver's own refusal comes back as the failed call's message.
  TCoreArgs refused;
  refused.Text("rtu").Real(21).Real(0);
  EXPECT_FALSE(Call(qk_sys::kIdDriverQueryProc, refused));
  char expected[256] = "";
  ASSERT_TRUE(qk_err::GetErrorMessage(qk_err::ecDriverMissingQueryProc, sizeof expected - 1, expected));
  EXPECT_STREQ(errors, expected);
  EXPECT_EQ(qk_def::ValueToLongReal(refused.Values[2], 0), 0.0);
  system->PCompiler = nullptr;
}

}  // namespace
