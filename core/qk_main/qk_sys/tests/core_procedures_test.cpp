// The `core` procedures of the system instrument called through its
// dispatch: the debug output forms and their limits, the profiling reads
// and the stop request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk_main/log.h"
#include "qk_main/profiling.h"
#include "qk_sys/procedure_groups.h"
#include "qk_sys/system.h"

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

}  // namespace
