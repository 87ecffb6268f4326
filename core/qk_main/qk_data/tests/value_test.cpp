// Value elements: local and communicated data areas, storing and writing,
// output marking, time-outs and validity, attributes, array heads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "data_fixture.h"
#include "qk_data/reading.h"
#include "qk_err/codes.h"
#include "qk_err/messages.h"

namespace qk_test {
namespace {

using namespace qk_data;
using qk_expr::kNoArea;


// Follows a variable without a communicator through its life: reads fail before CreateRunData and
// again after DestroyRunData, and in between one area serves both reads and writes.
TEST(Variable, LocalScalarSharesOneAreaAndRefusesAnotherType) {
  CDataCompiler c;
  auto* s = c.Section("values");
  auto* v = c.Element<CVariable>(s, "level", qk_def::vtLongReal);
  v->InitElement(s);
  char msg[kMsgHigh + 1] = "";
  TValue out{};
  EXPECT_FALSE(v->GetValueErrorString(kMsgHigh, msg, out, 0)) << "no run data yet";

  ASSERT_EQ(0u, v->CreateRunData());
  EXPECT_NE(kNoArea, v->RDataArea);
  // With a single area, a value that is set can be read back at once, as the 4.5 below shows.
  EXPECT_EQ(v->RDataArea, v->WDataArea);
  ASSERT_TRUE(v->SetValueErrorString(kMsgHigh, msg, Num(4.5), 0, qk_expr::smAssign, nullptr));
  DWORD err = 0;
  EXPECT_DOUBLE_EQ(4.5, v->GetReal(err));

  TValue text = Str("x");
  EXPECT_FALSE(v->StoreValueErrorString(kMsgHigh, msg, text, 0, qk_expr::smAssign, nullptr, false));
  EXPECT_STREQ(qk_err_::_Type_mismatch, msg);
  // A refused store must leave the old value untouched, not clear it or half convert it.
  EXPECT_DOUBLE_EQ(4.5, v->GetReal(err));
  qk_def::DoneValue(&text);

  v->DestroyRunData();
  EXPECT_EQ(kNoArea, v->RDataArea);
  EXPECT_EQ(kNoArea, v->WDataArea);
  EXPECT_FALSE(v->GetValueErrorString(kMsgHigh, msg, out, 0));
}

TEST(Variable, StoreDetectsChangesThroughTheDeadBand) {
  CDataCompiler c;
  auto* s = c.Section("values");
  auto* v = c.Element<CVariable>(s, "flow", qk_def::vtLongReal);
  v->InitElement(s);
  v->DeadBand = new TValue(Num(2.0));  // half of it either side
  ASSERT_EQ(0u, v->CreateRunData());
  char msg[kMsgHigh + 1] = "";
  const DWORD mode = qk_expr::smDetectChanges | qk_expr::smCompare;
  struct Step {
    double value;
    bool changed;
    // The value read back after the step; for a step that is no change it is still the earlier
    // one.
    double after;
  } steps[] = {{0.5, false, 0.0}, {2.0, true, 2.0}, {2.9, false, 2.0}, {0.0, true, 0.0}};
  for (const Step& st : steps) {
    // Preset to the opposite of the expected answer, so a call that left the flag alone would fail
    // the check.
    bool changed = !st.changed;
    ASSERT_TRUE(v->StoreValueErrorString(kMsgHigh, msg, Num(st.value), 0, mode, &changed, false));
    EXPECT_EQ(st.changed, changed) << st.value;
    DWORD err = 0;
    EXPECT_DOUBLE_EQ(st.after, v->GetReal(err)) << st.value;
  }
  v->DestroyRunData();
  // The test allocated the dead band, so it frees it and clears the pointer; the element stays in
  // its section and must not keep a dangling one.
  delete v->DeadBand;
  v->DeadBand = nullptr;
}

// A communicated variable with a read and a write area, bound to a
// recording communicator.
struct CommunicatedFixture {
  // The order of these members matters: s and v are built by calls on c, so c has to be declared,
  // and thus constructed, before them.
  CDataCompiler c;
  CRecordingCommunicator comm;
  qk_expr::CDataElementSection* s = c.Section("remote");
  CVariable* v = c.Element<CVariable>(s, "speed", qk_def::vtLongReal);

  CommunicatedFixture() {
    v->RTFlags |= qk_expr::rtfCommunicated;
    v->PCommunicator = &comm;
    // The two defaults differ on purpose, so that a record's time-out shows which of them it was
    // given.
    c.DefaultInputTimeout = 3000;
    c.DefaultOutputTimeout = 7000;
  }
  // The read record for index 0, or null when the element has no such area. The pointer leads into
  // the run data, so fetch it again after CreateRunData and don't keep it past DestroyRunData.
  CCommunicatedValue* Read() {
    void* p = nullptr;
    return v->GetRDataArea(p, 0) ? static_cast<CCommunicatedValue*>(p) : nullptr;
  }
  CCommunicatedValue* Write() {
    void* p = nullptr;
    // The qualified name selects CValueElement's version of the call, whatever CVariable itself
    // declares.
    return v->CValueElement::GetWDataArea(p, 0) ? static_cast<CCommunicatedValue*>(p) : nullptr;
  }
};

TEST(Variable, CommunicatedAreasQueueInitialOutputsUnlessSkipped) {
  for (bool skip : {false, true}) {
    CommunicatedFixture f;
    f.c.SkipInitOutputs = skip;
    ASSERT_EQ(0u, f.v->CreateRunData());
    ASSERT_NE(kNoArea, f.v->RDataArea);
    ASSERT_NE(kNoArea, f.v->WDataArea);
    EXPECT_NE(f.v->RDataArea, f.v->WDataArea);
    CCommunicatedValue* r = f.Read();
    CCommunicatedValue* w = f.Write();
    ASSERT_TRUE(r && w);
    EXPECT_TRUE(r->VStatus & rsReadRecord);
    // The variable has no time-out of its own here, so the compiler's input default applies.
    EXPECT_EQ(3000u, r->TimeoutMS);
    EXPECT_EQ(f.v, r->Element);
    // The write record is a copy of the read record, marked as a write record.
    EXPECT_FALSE(w->VStatus & rsReadRecord);
    EXPECT_EQ(qk_def::vtLongReal, w->Value.Type);
    EXPECT_TRUE(f.comm.Outputs.empty()) << "a copied record is not an initial output";
    f.v->DestroyRunData();
    EXPECT_EQ(kNoArea, f.v->RDataArea);
    EXPECT_EQ(kNoArea, f.v->WDataArea);
  }
  // An output-only element starts with its initial value queued.
  for (bool skip : {false, true}) {
    CommunicatedFixture f;
    // Without the input bit there is no read record to copy, so the write record is set up as an
    // output in its own right.
    f.v->Kind &= ~qk_expr::dkInput;
    f.c.SkipInitOutputs = skip;
    ASSERT_EQ(0u, f.v->CreateRunData());
    EXPECT_EQ(skip ? 0u : 1u, f.comm.Outputs.size());
    CCommunicatedValue* w = f.Write();
    ASSERT_NE(nullptr, w);
    // Holds with and without skipping: SkipInitOutputs only keeps the record out of the queue, it
    // doesn't change how the record is set up.
    EXPECT_EQ(kNewOutputQos, w->Aux);
    EXPECT_EQ(7000u, w->TimeoutMS);
    f.v->DestroyRunData();
  }
}

// A connection's thread gives a served element its communicator and takes
// it back while the engine's thread writes values that go out through it:
// each write either goes to the communicator (and wakes it) or stays local,
// never reaching a communicator that was taken back between its check and
// its use.
TEST(Variable, WritesGoOutOrStayWhileAConnectionGivesAndTakesBackTheCommunicator) {
  CommunicatedFixture f;
  // Directs writes to the write area, from which they can go out to the communicator.
  f.v->StateFlags |= qk_expr::sfDataFlowOn;
  ASSERT_EQ(0u, f.v->CreateRunData());
  // The areas are made while the communicator is still set; it is taken away only now, so the
  // thread starts from the detached state.
  f.v->PCommunicator = nullptr;
  // Atomic because the connection's thread sets it while this thread polls it in the write loop.
  std::atomic<bool> done{false};
  std::thread connection([&] {
    for (int i = 0; i < 20000; ++i) {
      f.v->PCommunicator = &f.comm;
      f.v->PCommunicator = nullptr;
    }
    done.store(true);
  });
  char msg[kMsgHigh + 1] = "";
  // With smOutputAlways each write tries to go out, whether or not the value changed, so the
  // communicator is tested on every pass.
  const DWORD mode = qk_expr::smAssign | qk_expr::smOutputAlways;
  int writes = 0;
  bool ok = true;
  while (ok && !done.load()) ok = f.v->SetValueErrorString(kMsgHigh, msg, Num(++writes), 0, mode, nullptr);
  // The thread uses f and done by reference, so it must have ended before either goes out of
  // scope; destroying a thread that was not joined would also end the program.
  connection.join();
  EXPECT_TRUE(ok) << msg;
  EXPECT_EQ(f.comm.Outputs.size(), size_t(f.comm.WakeUps)) << "each queued write woke the communicator";
  // Only an upper bound can be checked: how many writes find the communicator missing and stay
  // local depends on the timing of the two threads.
  EXPECT_LE(f.comm.Outputs.size(), size_t(writes));
  f.v->DestroyRunData();
}

TEST(Variable, WritesQueueOutputAndBidirectionalElementsStoreEveryValue) {
  CommunicatedFixture f;
  f.v->StateFlags |= qk_expr::sfDataFlowOn;  // writes land in the write area
  // Half of 1.0 counts either way, so the write of 0.5 over the initial 0.0 lies exactly on the
  // limit and is still no change.
  f.v->DeadBand = new TValue(Num(1.0));
  ASSERT_EQ(0u, f.v->CreateRunData());
  char msg[kMsgHigh + 1] = "";
  const DWORD mode = qk_expr::smCompare | qk_expr::smOutputChanged;
  // Starts true, so the first write has to clear it.
  bool changed = true;
  // Within the dead band: not a change, not queued, but stored all the same.
  ASSERT_TRUE(f.v->SetValueErrorString(kMsgHigh, msg, Num(0.5), 0, mode, &changed));
  EXPECT_FALSE(changed);
  EXPECT_TRUE(f.comm.Outputs.empty());
  EXPECT_DOUBLE_EQ(0.5, f.Write()->Value.LongReal);
  // A change is queued once, the record marked written and the kernel woken.
  ASSERT_TRUE(f.v->SetValueErrorString(kMsgHigh, msg, Num(5.0), 0, mode, &changed));
  // The comparison is with the 0.5 just stored: 5.0 is 4.5 away, well over the limit of 0.5.
  EXPECT_TRUE(changed);
  ASSERT_EQ(1u, f.comm.Outputs.size());
  EXPECT_EQ(f.Write(), f.comm.Outputs[0]);
  EXPECT_TRUE(f.Write()->VStatus & qk_core::vsValueWritten);
  EXPECT_EQ(1, f.comm.WakeUps);
  // A refused mark is not "written" and wakes nobody.
  f.comm.RefuseOutputs = true;
  // The accepted write above left this bit set; unless it is cleared first, the check below could
  // not tell an old mark from a new one.
  f.Write()->VStatus &= ~qk_core::vsValueWritten;
  // The write itself still succeeds when the communicator refuses the mark. The change flag may be
  // null when the caller doesn't want it.
  ASSERT_TRUE(f.v->SetValueErrorString(kMsgHigh, msg, Num(9.0), 0, qk_expr::smOutputAlways, nullptr));
  EXPECT_FALSE(f.Write()->VStatus & qk_core::vsValueWritten);
  EXPECT_EQ(1, f.comm.WakeUps);
  // Reads see the read record, which only stores change.
  DWORD err = 0;
  // Still the initial 0.0, although 0.5, 5.0 and 9.0 were written: with data flow on, a write does
  // not show in reads.
  EXPECT_DOUBLE_EQ(0.0, f.v->GetReal(err));
  f.v->DestroyRunData();
  delete f.v->DeadBand;
  f.v->DeadBand = nullptr;
}

// A store, unlike a write, goes to the read record. The first one, 3.0 over the initial 0.0, must
// mark the record both as set and as changed, and the vaValueSet attribute must then answer true.
TEST(Variable, StoredValueSetsTheRecordBits) {
  CommunicatedFixture f;
  ASSERT_EQ(0u, f.v->CreateRunData());
  char msg[kMsgHigh + 1] = "";
  bool changed = false;
  ASSERT_TRUE(f.v->StoreValueErrorString(kMsgHigh, msg, Num(3.0), 0, qk_expr::smDetectChanges | qk_expr::smCompare,
                                         &changed, false));
  EXPECT_TRUE(changed);
  // Masked, because the record also carries other bits, such as rsReadRecord.
  EXPECT_EQ(rsValueSet | qk_core::vsChanged, f.Read()->VStatus & (rsValueSet | qk_core::vsChanged));
  TValue v{};
  EXPECT_EQ(kAttrDone, f.v->GetAttributeErrorString(kMsgHigh, msg, v, 0, vaValueSet));
  EXPECT_TRUE(v.Boolean);
  f.v->DestroyRunData();
}

TEST(Variable, TimeoutAttributeAtRunTimeAndValidity) {
  CommunicatedFixture f;
  ASSERT_EQ(0u, f.v->CreateRunData());
  char msg[kMsgHigh + 1] = "";
  TValue v{};
  // The attribute is in seconds and the records hold milliseconds, so 5 becomes 5000 in the read
  // and the write record alike.
  ASSERT_EQ(kAttrDone, f.v->SetAttributeErrorString(kMsgHigh, msg, Num(5), 0, vaTimeout));
  EXPECT_EQ(5000u, f.Read()->TimeoutMS);
  EXPECT_EQ(5000u, f.Write()->TimeoutMS);
  // -2 asks for the defaults, and each record takes the one for its own direction, so one call
  // gives two different values.
  ASSERT_EQ(kAttrDone, f.v->SetAttributeErrorString(kMsgHigh, msg, Num(-2), 0, vaTimeout));
  EXPECT_EQ(3000u, f.Read()->TimeoutMS) << "input default";
  EXPECT_EQ(7000u, f.Write()->TimeoutMS) << "output default";
  ASSERT_EQ(kAttrDone, f.v->SetAttributeErrorString(kMsgHigh, msg, Num(-1), 0, vaTimeout));
  ASSERT_EQ(kAttrDone, f.v->GetAttributeErrorString(kMsgHigh, msg, v, 0, vaTimeout));
  // -1 is stored as the largest 32-bit count, 4294967295 ms, and reading it back divides by 1000;
  // it doesn't come back as -1.
  EXPECT_DOUBLE_EQ(4294967.295, v.LongReal);
  ASSERT_EQ(kAttrDone, f.v->GetAttributeErrorString(kMsgHigh, msg, v, 0, vaValidityTime));
  // This is 4294967294 ms, one below the infinite time-out, so the two special values stay
  // distinct even as seconds.
  EXPECT_DOUBLE_EQ(4294967.294, v.LongReal);
  EXPECT_EQ(kAttrNotMine, f.v->GetAttributeErrorString(kMsgHigh, msg, v, 0, vaAcks));
  DWORD type = 0;
  EXPECT_FALSE(f.v->IsValidAttribute(kMsgHigh, msg, vaAcks, type));
  EXPECT_FALSE(f.v->IsValidAttribute(kMsgHigh, msg, vaWriteAcks, type));
  EXPECT_TRUE(f.v->IsValidAttribute(kMsgHigh, msg, vaWriteValue, type)) << "bidirectional";
  f.v->DestroyRunData();
}

TEST(Variable, ValidityIsTwiceTheTimeoutAndExpiresWithTheCounter) {
  CommunicatedFixture f;
  f.v->Timeout = 5000;
  // The validity is worked out here from the time-out, 2 * 5000 = 10000 ms, so Timeout has to be
  // set before this call.
  EXPECT_EQ(0u, f.v->ReadFinished(f.s, false));
  EXPECT_EQ(10000u, f.v->ValidityTime);
  ASSERT_EQ(0u, f.v->CreateRunData());
  // The scripted counter makes the age exact, with one tick counting as one millisecond. The
  // previous source is kept because the setting is not tied to this fixture and has to be put
  // back.
  const TCounterSource previous = SetCounterSource(&ScriptedCounter, 1000);
  gScriptedTicks = 1000;
  f.Read()->LastDone = 1000;
  char msg[kMsgHigh + 1] = "";
  TValue v{};
  // The age is 9999 ms, one below the validity time, so the value still counts as valid.
  gScriptedTicks = 1000 + 9999;
  ASSERT_EQ(kAttrDone, f.v->GetAttributeErrorString(kMsgHigh, msg, v, 0, vaValueValid));
  EXPECT_TRUE(v.Boolean);
  // At an age of exactly 10000 ms the value has expired: the limit itself is no longer valid.
  gScriptedTicks = 1000 + 10000;
  ASSERT_EQ(kAttrDone, f.v->GetAttributeErrorString(kMsgHigh, msg, v, 0, vaValueValid));
  EXPECT_FALSE(v.Boolean);
  DWORD info = 0;
  f.v->GetCommunicationInfo(0, info);
  EXPECT_EQ(ciStale, info);
  // Put back before the run data is destroyed and the second fixture is built, so neither runs on
  // the scripted clock.
  SetCounterSource(previous, 0);
  f.v->DestroyRunData();

  // An infinite time-out leaves the validity undefined.
  CommunicatedFixture g;
  g.v->Timeout = kTimeInfinite;
  g.v->ReadFinished(g.s, false);
  EXPECT_EQ(kTimeUndefined, g.v->ValidityTime);
}

TEST(Variable, ArrayHeads) {
  // The limits are tested on both sides: 0 .. 1048575 is 1048576 booleans and passes, one more is
  // refused. The range -2147483647 .. 10 has 2147483658 elements, more than a signed 32-bit count
  // can hold, and must be refused as too long, not wrap to a small number. Bounds of 5 .. 4 are an
  // index error, not an empty array.
  struct Case {
    const char* text;
    const char* message;  // null: accepted
    INT low, high;
  } cases[] = {
      {"array [0 .. 9] of real", nullptr, 0, 9},
      {"array [5 .. 4] of real", qk_err_::_Invalid_indexes, 0, 0},
      {"array [0 .. 1048576] of boolean", qk_err_::_Array_too_long, 0, 0},
      {"array [0 .. 1048575] of boolean", nullptr, 0, 1048575},
      {"array [-2147483647 .. 10] of real", qk_err_::_Array_too_long, 0, 0},
      {"array [0 .. 16777216] of real", qk_err_::_Array_too_long, 0, 0},
      {"array [0 .. 3] of buffer", qk_err_::_Invalid_type, 0, 0},
      {"list [0 .. 3] of real", qk_err_::_Expected_ARRAY, 0, 0},
      {"array [0 .. 3] real", qk_err_::_Expected_OF, 0, 0},
  };
  for (const Case& k : cases) {
    // The case's text is the compiler's source, so each case needs a compiler of its own that
    // starts reading at the first character.
    CDataCompiler c(k.text);
    auto* s = c.Section("values");
    auto* v = c.Element<CVariable>(s, "a", qk_def::vtLongReal);
    char msg[kMsgHigh + 1] = "";
    const bool ok = v->ReadArrayHead(kMsgHigh, msg, 0);
    EXPECT_EQ(k.message == nullptr, ok) << k.text;
    // Only the message is checked for a refused head; the bounds in such a case are mere fillers.
    if (k.message) {
      EXPECT_STREQ(k.message, msg) << k.text;
    } else {
      EXPECT_TRUE(v->IsArray());
      EXPECT_EQ(k.low, v->LowIndex);
      EXPECT_EQ(k.high, v->HighIndex);
    }
  }
}

TEST(Variable, LocalArrayKeepsOneValuePerIndex) {
  CDataCompiler c("array [-2 .. 2] of string");
  auto* s = c.Section("values");
  auto* v = c.Element<CVariable>(s, "names", qk_def::vtString);
  char msg[kMsgHigh + 1] = "";
  // The head sets the bounds, so it is read before CreateRunData makes room for the values.
  ASSERT_TRUE(v->ReadArrayHead(kMsgHigh, msg, 0));
  v->InitElement(s);
  ASSERT_EQ(0u, v->CreateRunData());
  for (INT i = -2; i <= 2; ++i) {
    TValue t = Str(std::to_string(i).c_str());
    // The index is the declared one, from -2 to 2, not an offset from zero.
    ASSERT_TRUE(v->SetValueErrorString(kMsgHigh, msg, t, i, qk_expr::smAssign, nullptr));
    // The test's own string is released right after the write, so the second loop also shows that
    // the array kept the text for itself.
    qk_def::DoneValue(&t);
  }
  // Reading starts only after all five writes, so two indexes that shared a place would show up as
  // a wrong text.
  for (INT i = -2; i <= 2; ++i) {
    DWORD err = 0;
    vdstr::TDStringA* str = nullptr;
    v->GetArrayIndexString(i, str, err);
    const char* chars = nullptr;
    DWORD len = 0;
    utilkit::DStrGet(str, chars, len);
    EXPECT_EQ(std::to_string(i), std::string(chars ? chars : "", len));
    utilkit::DStrAssign(str, nullptr);
  }
  TValue out{};
  // 3 is one past the high bound of 2; the read fails and doesn't fall back on the nearest
  // element.
  EXPECT_FALSE(v->GetValueErrorString(kMsgHigh, msg, out, 3)) << "outside the bounds";
  v->DestroyRunData();
}

TEST(Variable, StaticSectionDropsTheVarBitAndReadsInitialValueAndComment) {
  // The text holds the values by position: the initial value first, then the comment.
  CDataCompiler c("7, 'setpoint'");
  auto* s = c.Section("statics");
  auto* v = c.Element<CVariable>(s, "sp", qk_def::vtLongReal);
  v->InitElement(s);
  EXPECT_FALSE(v->Kind & qk_expr::dkVar);
  EXPECT_TRUE(v->Kind & dkScalar);
  char msg[kMsgHigh + 1] = "";
  ASSERT_TRUE(v->ReadSelfPositional(kMsgHigh, msg)) << msg;
  EXPECT_DOUBLE_EQ(7.0, v->InitValue.LongReal);
  char comment[64] = "";
  // The limit is one less than the buffer's size, which leaves room for the terminating null.
  v->GetComment(63, comment);
  EXPECT_STREQ("setpoint", comment);
}

// Outside edit mode the given attributes go to a record shared by every
// element; an initial value's expression must not stay there, or the next
// compiler would free a tree of the engine that is gone.
TEST(Variable, InitialValuesReadByTwoCompilersInTurnKeepNoTreeOutsideEditMode) {
  for (const char* text : {"7 + 1", "2 * 3"}) {
    SCOPED_TRACE(text);
    // This compiler is gone at the end of the pass while the shared record lives on, which is why
    // two passes are needed.
    CDataCompiler c(text);
    auto* s = c.Section("statics");
    auto* v = c.Element<CVariable>(s, "sp", qk_def::vtLongReal);
    v->InitElement(s);
    char msg[kMsgHigh + 1] = "";
    ASSERT_TRUE(ReadInitialValue(v, kMsgHigh, msg)) << msg;
    // Checked while the compiler still exists, so a tree left behind is caught here, before it
    // could dangle.
    EXPECT_EQ(nullptr, qk_expr::CDataElement::ScratchEditData().Expressions[0]);
  }
}

}  // namespace
}  // namespace qk_test

namespace qk_test {
namespace {

TEST(Variable, StoreWithChangeDetectionRaisesChangeOnce) {
  using namespace qk_data;
  CDataCompiler c;
  auto* s = c.Section("values");
  auto* v = c.Element<CVariable>(s, "level", qk_def::vtLongReal);
  v->InitElement(s);
  v->RTFlags |= qk_expr::rtfStoreChanges | qk_expr::rtfChangeProcs;
  v->EventProcIds[qk_expr::epChange] = 42;
  // Called after the flags and the procedure id are set, so that the element's bound events are
  // worked out from both.
  v->UpdateBoundEvents();
  ASSERT_EQ(0u, v->CreateRunData());
  char msg[kMsgHigh + 1] = "";
  // Taken before the stores, since only the difference matters, not the section's starting count.
  const DWORD counter = s->ChangeCounter;
  bool changed = false;
  // The first store turns 0 into 8 and is a change; the second stores 8 over 8, and must neither
  // call the procedure nor advance the counter.
  ASSERT_TRUE(v->StoreValueErrorStringInternal(kMsgHigh, msg, Num(8), 0, &changed, false, false, false));
  EXPECT_TRUE(changed);
  ASSERT_TRUE(v->StoreValueErrorStringInternal(kMsgHigh, msg, Num(8), 0, &changed, false, false, false));
  EXPECT_FALSE(changed);
  EXPECT_EQ(1u, c.Scheduler.Invocations.size()) << "one Change procedure call";
  // The size check above doesn't stop the test when it fails, so an empty list must be kept from
  // being indexed.
  if (!c.Scheduler.Invocations.empty()) {
    EXPECT_EQ(42u, c.Scheduler.Invocations[0].MethodId);
  }
  EXPECT_EQ(counter + 1, s->ChangeCounter) << "one change numbered for remote clients";
  DWORD err = 0;
  EXPECT_DOUBLE_EQ(8.0, v->GetReal(err));
  v->DestroyRunData();
}

}  // namespace
}  // namespace qk_test
