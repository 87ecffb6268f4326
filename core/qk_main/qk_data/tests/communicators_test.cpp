// Driver and remote-client communicators: a time step driven in the
// kernel's order over channels of a scripted driver, the driver's error
// texts, the streams of a remote section in request and push mode, and the
// server's answers finalised from a network thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data_fixture.h"
#include "qk/cp1250.h"
#include "qk_core/core.h"
#include "qk_core/host.h"
#include "qk_data/communicators.h"
#include "qk_data/element_services.h"
#include "qk_expr/engine.h"
#include "qk_main/log.h"
#include "qk_net/valuetext.h"
#include "rtbase/timing.h"
#include "w32/sync.h"

namespace qk_test {
namespace {

using namespace qk_data;
using qk_core::CCommunicatedValue;
using qk_def::TUTCStamp;

constexpr DWORD kDriverStatusDefault = 7;

TUTCStamp Stamp(DWORD ms) { return TUTCStamp{ms, 17, 12, 2026}; }

std::string CommText(const TValue& v) {
  char buf[64] = {};
  qk_def::ValueToStringA(v, false, sizeof buf - 2, buf);
  return buf;
}

// The read and write records of a channel's slot.
CCommunicatedValue* Rec(CChannel* ch, INT i) {
  void* p = nullptr;
  return ch->GetRDataArea(p, i) ? static_cast<CCommunicatedValue*>(p) : nullptr;
}
CCommunicatedValue* WRec(CChannel* ch, INT i) {
  void* p = nullptr;
  return ch->GetWDataArea(p, i) ? static_cast<CCommunicatedValue*>(p) : nullptr;
}

// A driver whose channels finish at once with the values of a script; every
// call is logged.
class CStepDriver : public CScriptedDriver {
 public:
  struct TInput {
    double value = 0;
    DWORD aux = kDriverStatusDefault;
    bool giveStamp = true;
    TUTCStamp stamp = Stamp(0);
    DWORD error = 0;
  };
  struct TOutput {
    DWORD channel = 0;
    std::string value;
    DWORD aux = 0;
    TUTCStamp stamp{};
    bool copied = false;  // the value handed over is not the record's own
  };
  std::map<DWORD, TInput> inputs;
  std::vector<std::string> calls;
  std::vector<TOutput> outputs;
  std::vector<const TValue*> recordValues;  // the records' values, to tell copies
  w32::CRITICAL_SECTION* dataLock = nullptr;  // when set: whether another thread finds it held
  std::vector<bool> lockHeld;
  std::map<DWORD, std::string> texts;
  std::map<DWORD, int> queries;

  bool QueryErrorCode(DWORD code, DWORD high, char* buffer) override {
    ++queries[code];
    auto t = texts.find(code);
    if (t == texts.end()) return false;
    std::snprintf(buffer, high + 1, "%s", t->second.c_str());
    return true;
  }
  void InputRequestStart() override { calls.push_back("IRS"); }
  void InputRequest(DWORD channel) override { calls.push_back("IR " + std::to_string(channel)); }
  void InputRequestCompleted() override { calls.push_back("IRC"); }
  bool InputFinalized(DWORD channel, DWORD& status) override {
    calls.push_back("IF " + std::to_string(channel));
    status = inputs[channel].error;
    return true;
  }
  bool GetInput(DWORD& status, DWORD channel, TValue& value, DWORD& aux, TUTCStamp& stamp) override {
    calls.push_back("GI " + std::to_string(channel));
    const TInput& in = inputs[channel];
    qk_def::SetValueLongReal(&value, in.value);
    aux = in.aux;
    if (in.giveStamp) stamp = in.stamp;
    status = 0;
    return true;
  }
  void OutputRequestStart() override { calls.push_back("ORS"); }
  bool OutputRequest(DWORD& status, DWORD channel, const TValue& value, DWORD aux, const TUTCStamp& stamp) override {
    calls.push_back("OR " + std::to_string(channel));
    bool copied = true;
    for (const TValue* r : recordValues) copied = copied && r != &value;
    outputs.push_back({channel, CommText(value), aux, stamp, copied});
    if (dataLock) {
      bool held = false;
      std::thread other([&] {
        held = !w32::TryEnterCriticalSection(dataLock);
        if (!held) w32::LeaveCriticalSection(dataLock);
      });
      other.join();
      lockHeld.push_back(held);
    }
    status = 0;
    return true;
  }
  void OutputRequestCompleted() override { calls.push_back("ORC"); }
  bool OutputFinalized(DWORD channel, DWORD& status) override {
    calls.push_back("OF " + std::to_string(channel));
    status = 0;
    return true;
  }
};

// A driver entry with channels 5 (input), 7 (bidirectional), 8 (output)
// and 10 to 12 (an input array), its real communicator and the process's
// element services, which the data element module installed.
struct DriverStep {
  CDataCompiler c;
  CDriversTreeElem* drv;
  CStepDriver* driver = new CStepDriver();
  qk_expr::CDataElementSection* s;
  CDriverCommunicator* comm = nullptr;
  qk_core::CElementServices* services = qk_core::ElementServices();
  CChannel *in, *bi, *out, *arr;

  // registered: the kernel has resolved the communicator's lists (else
  // they still name values by their value memory indexes).
  explicit DriverStep(bool registered = true) {
    drv = c.Driver("drv");
    delete drv->PDriver;
    drv->PDriver = driver;
    s = c.Section("io");
    EXPECT_EQ(&qk_data::DataElementServices(), services) << "installed when the module started";
    EXPECT_EQ(0u, drv->CreateRunData());
    comm = dynamic_cast<CDriverCommunicator*>(drv->PCommunicator);
    if (registered) comm->ResolveLists();  // as registration with the kernel does
    in = Channel("in", 5, 5, kInputChannelKind);
    bi = Channel("bi", 7, 7, kBidirectionalChannelKind);
    out = Channel("out", 8, 8, kOutputChannelKind);
    arr = Channel("arr", 10, 12, kInputChannelKind);
  }
  ~DriverStep() {
    for (CChannel* ch : {in, bi, out, arr}) ch->DestroyRunData();
    drv->DestroyRunData();
  }
  CChannel* Channel(const char* name, INT low, INT high, DWORD kind) {
    CChannel* ch = c.Element<CChannel>(s, name, qk_def::vtLongReal);
    ch->InitElement(s);
    ch->Kind = (ch->Kind & ~dkDirectionMask) | (kind & dkDirectionMask);
    if (high != low) ch->Kind = (ch->Kind & ~dkScalar) | qk_expr::dkArray;
    ch->LowIndex = low;
    ch->HighIndex = high;
    ch->PDriverElem = drv;
    ch->PCommunicator = comm;
    EXPECT_EQ(0u, ch->CreateRunData());
    return ch;
  }
  // One input cycle over the records, in the kernel's order.
  void InputCycle(std::vector<CCommunicatedValue*> records) {
    for (CCommunicatedValue* r : records) EXPECT_TRUE(comm->MarkInputOrQueueNotify(r, 0, false, true, false));
    comm->IssueInputRequests(comm->InputRequestStart());
    comm->InputRequestCompleted();
    DWORD lo = 0, hi = 0;
    EXPECT_TRUE(comm->ProcessInputFinalized(false, true, lo, hi));
  }
  void OutputCycle() {
    comm->IssueOutputRequests(comm->OutputRequestStart());
    comm->OutputRequestCompleted();
    DWORD lo = 0, hi = 0;
    EXPECT_TRUE(comm->ProcessOutputFinalized(false, true, lo, hi));
  }
  double Read(CChannel* ch, INT index) {
    TValue v{};
    char msg[kMsgHigh + 1] = "";
    EXPECT_TRUE(ch->GetValueErrorString(kMsgHigh, msg, v, index)) << msg;
    const double x = v.LongReal;
    qk_def::DoneValue(&v);
    return x;
  }
};

TEST(DriverCommunicator, TimeStepMovesValuesStatusWordsAndStamps) {
  DriverStep f;
  EXPECT_EQ(&f.c.EvaluateLock, f.comm->DataLock) << "driver data and evaluation exclude each other";
  char name[64] = "";
  f.comm->GetName(63, name);
  EXPECT_STREQ("drv", name);
  qk_expr::CIdSection* section = nullptr;
  ASSERT_TRUE(f.comm->GetCorrespondingSection(section));
  EXPECT_EQ(f.drv, section);

  f.driver->inputs[5] = {1.5, 11, true, Stamp(1000)};
  f.driver->inputs[7] = {2.5, 12, true, Stamp(2000)};
  for (DWORD ch = 10; ch <= 12; ++ch) f.driver->inputs[ch] = {double(ch), 13, true, Stamp(ch)};
  CCommunicatedValue* arr1 = Rec(f.arr, 1);
  f.InputCycle({Rec(f.in, 0), Rec(f.bi, 0), Rec(f.arr, 0), arr1, Rec(f.arr, 2)});
  EXPECT_EQ((std::vector<std::string>{"IRS", "IR 5", "IR 7", "IR 10", "IR 11", "IR 12", "IRC", "IF 5", "GI 5",
                                      "IF 7", "GI 7", "IF 10", "GI 10", "IF 11", "GI 11", "IF 12", "GI 12"}),
            f.driver->calls);
  EXPECT_DOUBLE_EQ(1.5, f.Read(f.in, 5));
  EXPECT_DOUBLE_EQ(2.5, f.Read(f.bi, 7));
  EXPECT_DOUBLE_EQ(11.0, f.Read(f.arr, 11));
  EXPECT_EQ(11u, Rec(f.in, 0)->Aux);
  EXPECT_EQ(2000u, Rec(f.bi, 0)->TimeStamp.Milliseconds);
  EXPECT_EQ(13u, arr1->Aux);
  EXPECT_EQ(11u, arr1->TimeStamp.Milliseconds);
  EXPECT_TRUE(arr1->VStatus & qk_core::vsInputOK);

  // Output: the output channel's initial value was queued at start, the
  // bidirectional one is written now; the driver gets copies with the
  // records' status words and stamps.
  f.driver->calls.clear();
  char msg[kMsgHigh + 1] = "";
  TValue w = Num(9.5);
  ASSERT_TRUE(f.bi->SetValueErrorString(kMsgHigh, msg, w, 7, qk_expr::smAssign | qk_expr::smOutputAlways, nullptr));
  CCommunicatedValue* o8 = WRec(f.out, 0);
  EXPECT_EQ(kNewOutputQos, o8->Aux);
  o8->Aux = 21;
  o8->TimeStamp = Stamp(3000);
  f.driver->recordValues = {&o8->Value, &WRec(f.bi, 0)->Value};
  f.OutputCycle();
  EXPECT_EQ((std::vector<std::string>{"ORS", "OR 8", "OR 7", "ORC", "OF 8", "OF 7"}), f.driver->calls);
  ASSERT_EQ(2u, f.driver->outputs.size());
  const CStepDriver::TOutput& o = f.driver->outputs[0];
  EXPECT_EQ(8u, o.channel);
  EXPECT_EQ(21u, o.aux);
  EXPECT_EQ(3000u, o.stamp.Milliseconds);
  EXPECT_TRUE(o.copied);
  EXPECT_EQ("9.5", f.driver->outputs[1].value);
  EXPECT_TRUE(f.driver->outputs[1].copied);
  EXPECT_TRUE(o8->VStatus & qk_core::vsOutputOK);
  EXPECT_TRUE(WRec(f.bi, 0)->VStatus & qk_core::vsOutputOK);
}

// Two modules, each with its driver: the initial outputs each queues while
// it is made are named by indexes into its own engine's value memory, and
// the kernel's registration resolves them there, whichever module was made
// last; each driver gets its own module's values.
TEST(DriverCommunicator, EachModulesValueIndexesResolveInItsOwnValueMemory) {
  DriverStep first(false);
  DriverStep second(false);
  char msg[kMsgHigh + 1] = "";
  TValue one = Num(1.25), two = Num(2.75);
  ASSERT_TRUE(first.out->SetValueErrorString(kMsgHigh, msg, one, 8, qk_expr::smAssign | qk_expr::smOutputAlways,
                                             nullptr)) << msg;
  ASSERT_TRUE(second.out->SetValueErrorString(kMsgHigh, msg, two, 8, qk_expr::smAssign | qk_expr::smOutputAlways,
                                              nullptr)) << msg;
  first.comm->ResolveLists();
  second.comm->ResolveLists();
  EXPECT_EQ(WRec(first.out, 0), first.comm->FirstOutput());
  EXPECT_EQ(WRec(second.out, 0), second.comm->FirstOutput());
  first.OutputCycle();
  second.OutputCycle();
  for (auto [f, text] : {std::pair{&first, "1.25"}, std::pair{&second, "2.75"}}) {
    ASSERT_EQ(1u, f->driver->outputs.size());
    EXPECT_EQ(8u, f->driver->outputs[0].channel);
    EXPECT_EQ(text, f->driver->outputs[0].value);
    EXPECT_TRUE(WRec(f->out, 0)->VStatus & qk_core::vsOutputOK);
  }
}

// An element that other threads reach (its section is exported) hands its
// output over inside its data area: the driver is called while the data
// lock, the engine's evaluation lock, is held.
// The process's element services: the value memory of the engine whose
// driver entry made a communicator (forgotten with the communicator), the
// readable channels by number under the driver, names, and the store that
// refuses a value the element cannot take.
TEST(DriverCommunicator, ElementServicesReachTheRunningEnginesElements) {
  qk_data::CDataElementServices& services = qk_data::DataElementServices();
  qk_expr::CIdSection* driverSection = nullptr;
  {
    DriverStep f;
    EXPECT_EQ(&f.c, services.Engine());
    ASSERT_TRUE(f.comm->GetCorrespondingSection(driverSection));
    char name[64] = "";
    services.DisplayName(f.in, qk_expr::kWholeElement, sizeof name - 1, name);
    EXPECT_EQ(std::string("in"), name);
    char text[64] = "chyba";
    services.AppendSpaceAndName(f.in, sizeof text - 1, text);
    EXPECT_EQ(std::string("chyba in"), text);
    // Bound channels stand under their driver named by their numbers, as
    // the compiler enters them.
    for (auto [ch, id] : {std::pair{f.in, "5"}, std::pair{f.bi, "7"}, std::pair{f.out, "8"}}) {
      f.c.GlobalTree.RemoveElement(ch);
      ch->SetIdAddress(id, 1);
      ASSERT_TRUE(f.c.GlobalTree.AddElementToSection(1, id, f.drv, ch));
    }
    void* slot = nullptr;
    ASSERT_TRUE(f.in->GetRDataArea(slot, 0));
    EXPECT_EQ(slot, services.FindReadableChannel(driverSection, 5)) << "input";
    ASSERT_TRUE(f.bi->GetRDataArea(slot, 0));
    EXPECT_EQ(slot, services.FindReadableChannel(driverSection, 7)) << "bidirectional";
    EXPECT_EQ(nullptr, services.FindReadableChannel(driverSection, 8)) << "output";
    EXPECT_EQ(nullptr, services.FindReadableChannel(driverSection, 99)) << "no such channel";
    EXPECT_EQ(nullptr, services.FindReadableChannel(nullptr, 5));
    ASSERT_TRUE(f.in->GetRDataArea(slot, 0));
    EXPECT_EQ(slot, services.ValueMemGetC2(f.in->RDataArea));

    TValue value{};
    qk_def::SetValueLongReal(&value, 2.5);
    char err[256] = "";
    EXPECT_TRUE(services.StoreValue(f.in, qk_expr::kWholeElement, value, sizeof err - 1, err)) << err;
    TValue back{};
    char msg[256] = "";
    ASSERT_TRUE(f.in->GetValueErrorString(sizeof msg - 1, msg, back, qk_expr::kWholeElement)) << msg;
    EXPECT_EQ(2.5, back.LongReal);
    qk_def::SetValueString(&value, 8, "abc");
    EXPECT_FALSE(services.StoreValue(f.in, qk_expr::kWholeElement, value, sizeof err - 1, err));
    EXPECT_NE('\0', err[0]) << "the element's message";
    qk_def::DoneValue(&value);
  }
  EXPECT_EQ(nullptr, services.Engine()) << "released with the communicator";
  EXPECT_EQ(nullptr, services.ValueMemGetC2(0));
}

TEST(DriverCommunicator, OutputOfASharedElementIsHandedOverUnderTheDataLock) {
  for (bool shared : {false, true}) {
    DriverStep f;
    if (shared) f.s->Scope |= qk_expr::scExported;
    f.driver->dataLock = f.comm->DataLock;
    f.OutputCycle();
    EXPECT_EQ(std::vector<bool>{shared}, f.driver->lockHeld);
  }
}

// With the element's data flow on, a new stamp or status word advances the
// element's sequence number even when the value stays; without the flow
// nothing does.
TEST(DriverCommunicator, NewStampAdvancesTheSequenceNumberWhenDataFlowIsOn) {
  struct TCase {
    bool flowOn;
    bool giveStamp;
    DWORD aux;
    bool advances;
  };
  const TCase cases[] = {
      {true, true, kDriverStatusDefault, true},    // same value, new stamp
      {true, false, kDriverStatusDefault, false},  // nothing new
      {true, false, 99, true},                     // a new status word
      {false, true, 99, false},                    // data flow off
  };
  for (const TCase& k : cases) {
    DriverStep f;
    CCommunicatedValue* r = Rec(f.in, 0);
    r->Aux = kDriverStatusDefault;
    if (k.flowOn) f.in->RTFlags |= qk_expr::rtfTrackAttributes;
    f.driver->inputs[5] = {4.0, k.aux, k.giveStamp, Stamp(5000)};
    const std::uintptr_t before = f.in->ASequence;
    f.InputCycle({r});
    EXPECT_EQ(k.advances, f.in->ASequence != before) << k.flowOn << k.giveStamp << k.aux;
    EXPECT_DOUBLE_EQ(4.0, f.Read(f.in, 5));
    EXPECT_EQ(k.aux, r->Aux);
  }
}

TEST(DriverCommunicator, ErrorTextsAreAskedOnceAndRefusalsAreKept) {
  DriverStep f;
  f.driver->texts[0x10005] = "porucha čidla";
  char text[32] = "";
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(f.comm->GetErrorCodeText(0x10005, sizeof text - 1, text));
    EXPECT_STREQ("porucha čidla", text);
    std::strcpy(text, "keep");
    EXPECT_FALSE(f.comm->GetErrorCodeText(0x10006, sizeof text - 1, text));
    EXPECT_STREQ("keep", text);
  }
  EXPECT_EQ(1, f.driver->queries[0x10005]);
  EXPECT_EQ(1, f.driver->queries[0x10006]);
  // Cut at the caller's capacity.
  char small[8] = {};
  ASSERT_TRUE(f.comm->GetErrorCodeText(0x10005, 4, small));
  EXPECT_STREQ("poruc", small);
  // A failed input is logged with the driver's text and stays an error.
  f.driver->inputs[5].error = 0x10005;
  f.InputCycle({Rec(f.in, 0)});
  EXPECT_TRUE(Rec(f.in, 0)->VStatus & qk_core::vsInputFailed);
  EXPECT_EQ(0x10005u, Rec(f.in, 0)->LastError);
  EXPECT_EQ(1, f.driver->queries[0x10005]);
}

// --- Remote-client communicator -----------------------------------------------------------------

// An element whose attribute n reads as n * 10.
class CRemoteElement : public qk_expr::CDataElement {
 public:
  INT Low = 0, High = 0;
  void GetArrayRange(INT& low, INT& high) override {
    low = Low;
    high = High;
  }
  DWORD GetAttributeErrorString(DWORD, char* msg, TValue& value, INT, DWORD attribute) override {
    qk_def::SetValueLongReal(&value, attribute * 10.0);
    std::strcpy(msg, "dropped");
    return 1;
  }
};

struct TItem {
  DWORD item;
  std::string value;
  const CCommunicatedValue* record;
  bool operator==(const TItem&) const = default;
};

// A remote section whose streams record what is stored.
class CRecordingSection : public CRemoteSectionPort, public CUpdateRequestStream, public CValueStream {
 public:
  DWORD Flags = ccClientRequests;
  qk_def::CLongBitset* Attributes = nullptr;
  DWORD StartResult = 0;
  std::map<const qk_expr::CDataElement*, DWORD> Indexes;
  std::vector<std::string> Calls;
  std::vector<std::vector<DWORD>> Requests;
  std::vector<TItem> Items;
  DWORD Written = 0;
  qk_expr::CIdTreeElem* Module = nullptr;
  qk_expr::CDataElementSection* Section = nullptr;

  qk_expr::CIdTreeElem* LocalModule() override { return Module; }
  qk_expr::CDataElementSection* DataSection() override { return Section; }
  DWORD ConnectionFlags() override { return Flags; }
  DWORD GetStreamItemSize() override { return 2; }
  DWORD ServerIndex(qk_expr::CDataElement* element) override { return Indexes[element]; }
  const qk_def::CLongBitset* RegisteredAttributes() override { return Attributes; }
  CUpdateRequestStream& UpdateRequests() override { return *this; }
  CValueStream& Values() override { return *this; }
  DWORD clUpdateRequestNotify() override {
    Calls.push_back("notify");
    return 0;
  }
  void SetWrittenCounter(DWORD counter) override { Written = counter; }

  DWORD StartStoring(DWORD counter, DWORD itemSize) override {
    Calls.push_back("request start " + std::to_string(counter) + " " + std::to_string(itemSize));
    return StartResult;
  }
  DWORD Add(DWORD serverIndex, DWORD arrayIndex, DWORD reserved) override {
    Requests.push_back({serverIndex, arrayIndex, reserved});
    return 0;
  }
  DWORD StartStoring(DWORD counter, DWORD itemSize, bool attributes, DWORD flag) override {
    Calls.push_back("values start " + std::to_string(counter) + " " + std::to_string(itemSize) + " " +
                    std::to_string(attributes) + " " + std::to_string(flag));
    return StartResult;
  }
  DWORD Add(DWORD item, const TValue& value, const CCommunicatedValue& record) override {
    Items.push_back({item, CommText(value), &record});
    return 0;
  }
  DWORD StopStoring(DWORD result, DWORD argument) override {
    Calls.push_back("stop " + std::to_string(result) + " " + std::to_string(argument));
    return 0;
  }
};

struct RemoteStep {
  CDataCompiler c;
  CRecordingSection section;
  CRemoteClientCommunicator comm;
  CRemoteElement scalar, array;
  CCommunicatedValue a, b, x;

  RemoteStep() {
    section.Section = c.Section("values");
    section.Section->ChangeCounter = 41;
    section.Module = c.Section("plant");
    EXPECT_EQ(0u, comm.Init(&section));
    comm.ResolveLists();
    scalar.Kind = dkScalar;
    array.Kind = qk_expr::dkArray;
    array.Low = 10;
    array.High = 19;
    section.Indexes = {{&scalar, 3}, {&array, 300}};
    for (CCommunicatedValue* r : {&a, &b, &x}) {
      r->Element = &scalar;
      r->Index = qk_expr::kWholeElement;
      qk_def::SetValueLongReal(&r->Value, 1.0);
    }
    x.Element = &array;
    x.Index = 12;
  }
  ~RemoteStep() {
    for (CCommunicatedValue* r : {&a, &b, &x}) qk_def::DoneValue(&r->Value);
    comm.Done();
  }
  // A write of v that its connection's end finished with code, taken by
  // the kernel: the error it ended with (none: it was not finished).
  std::optional<DWORD> WriteEndedWith(CCommunicatedValue& v, DWORD code) {
    comm.MarkOutput(&v, 0, false, false);
    v.VStatus |= qk_core::vsOutputRequested;
    comm.FinalizeWriting(0, code);
    DWORD error = 0;
    const bool finished = comm.OutputFinalized(&v, error);
    v.VStatus &= ~qk_core::vsOutputRequested;
    if (!finished) return std::nullopt;
    return error;
  }
};

TEST(RemoteClientCommunicator, NameOwnDataLockAndNoFetching) {
  RemoteStep f;
  char name[16] = {};
  f.comm.GetName(10, name);
  EXPECT_STREQ("plant.value", name);
  EXPECT_TRUE(f.comm.Options & qk_core::coOwnDataLock);
  EXPECT_NE(nullptr, f.comm.DataLock);
  EXPECT_FALSE(f.comm.Options & qk_core::coFetchInput);
}

TEST(RemoteClientCommunicator, UpdateRequestsFollowTheConnectionFlags) {
  struct TCase {
    DWORD flags;
    bool markedUnforced;
    bool started;
    std::vector<std::string> calls;
  };
  const TCase cases[] = {
      {0x04, true, true, {"request start 0 2", "stop 0 0"}},  // the client requests values
      {0x14, true, false, {"notify"}},
      {0x00, true, false, {"notify"}},
      {0x01, false, false, {}},  // the server pushes changes
      {0x05, false, false, {"stop 0 0"}},  // the send test does not look at 0x01
  };
  for (const TCase& k : cases) {
    RemoteStep f;
    f.section.Flags = k.flags;
    EXPECT_EQ(k.markedUnforced, f.comm.MarkInputOrQueueNotify(&f.a, 0, false, false, false)) << k.flags;
    EXPECT_TRUE(f.comm.MarkInputOrQueueNotify(&f.x, 0, false, true, false)) << k.flags;
    const bool started = f.comm.InputRequestStart();
    EXPECT_EQ(k.started, started) << k.flags;
    f.comm.IssueInputRequests(started);
    f.comm.InputRequestCompleted();
    EXPECT_EQ(k.calls, f.section.Calls) << k.flags;
    if (k.started) {
      EXPECT_EQ((std::vector<std::vector<DWORD>>{{3, kScalarRequestIndex, 0}, {300, 2, 0}}), f.section.Requests);
    } else {
      EXPECT_TRUE(f.section.Requests.empty()) << k.flags;
    }
    // Requested either way: the server's answer finishes them.
    EXPECT_TRUE(f.x.VStatus & qk_core::vsInputRequested);
  }
  // A stream that cannot start sends no per-value request.
  RemoteStep f;
  f.section.StartResult = 0xE1201000;
  EXPECT_FALSE(f.comm.InputRequestStart());
  EXPECT_FALSE(f.comm.OutputRequestStart());
}

TEST(RemoteClientCommunicator, ValueItemsWithAndWithoutRegisteredAttributes) {
  const DWORD written = qk_core::vsValueWritten | qk_core::vsAttributesWritten;
  {
    RemoteStep f;
    f.a.VStatus = written;
    ASSERT_TRUE(f.comm.OutputRequestStart());
    DWORD error = 1;
    EXPECT_TRUE(f.comm.OutputRequest(error, &f.a, false));
    EXPECT_EQ(0u, error);
    f.section.Section->ChangeCounter = 42;
    f.comm.OutputRequestCompleted();
    EXPECT_EQ((std::vector<std::string>{"values start 41 2 0 0", "stop 0 0"}), f.section.Calls);
    EXPECT_EQ((std::vector<TItem>{{3, "1", &f.a}}), f.section.Items);
    EXPECT_EQ(42u, f.section.Written);
    EXPECT_EQ(written, f.a.VStatus & written) << "bits are the attribute protocol's";
  }
  qk_def::CLongBitset set;
  set.Init(kAttributeCount);
  for (DWORD n : {54u, 3u, 200u}) set.Incl(n);
  struct TCase {
    DWORD status;
    std::vector<TItem> items;
  };
  RemoteStep f;
  const TCase cases[] = {
      {written, {{3 << 8, "1", &f.a}, {(3 << 8) + 3, "30", &f.a}, {(3 << 8) + 54, "540", &f.a},
                 {(3 << 8) + 200, "2000", &f.a}}},
      {qk_core::vsValueWritten, {{3 << 8, "1", &f.a}}},
      {qk_core::vsAttributesWritten, {{(3 << 8) + 3, "30", &f.a}, {(3 << 8) + 54, "540", &f.a},
                                      {(3 << 8) + 200, "2000", &f.a}}},
  };
  f.section.Attributes = &set;
  for (const TCase& k : cases) {
    f.section.Items.clear();
    f.section.Calls.clear();
    f.a.VStatus = k.status | qk_core::vsOutputRequested;
    ASSERT_TRUE(f.comm.OutputRequestStart());
    DWORD error = 0;
    EXPECT_TRUE(f.comm.OutputRequest(error, &f.a, false));
    EXPECT_EQ("values start 41 2 1 0", f.section.Calls[0]);
    EXPECT_EQ(k.items, f.section.Items) << k.status;
    EXPECT_EQ(qk_core::vsOutputRequested, f.a.VStatus);
  }
  set.Done();
}

// A write that failed (its connection ended) leaves its error on the
// value; the next write of the value waits for its own answer and ends
// with it. A read of the value still waiting keeps the error it got.
TEST(RemoteClientCommunicator, AWriteAfterAFailedOneWaitsForItsOwnAnswer) {
  constexpr DWORD kLost = 0x2746;
  RemoteStep f;
  DWORD error = 0;
  ASSERT_EQ(std::optional<DWORD>(kLost), f.WriteEndedWith(f.a, kLost));
  // The kernel took the failure; the application writes again.
  f.comm.MarkOutput(&f.a, 0, false, false);
  f.a.VStatus |= qk_core::vsOutputRequested;
  ASSERT_TRUE(f.comm.OutputRequestStart());
  EXPECT_TRUE(f.comm.OutputRequest(error, &f.a, false));
  f.comm.OutputRequestCompleted();
  EXPECT_FALSE(f.comm.OutputFinalized(&f.a, error)) << "ended by the old error before its answer";
  f.comm.FinalizeWriting(0, 0);
  ASSERT_TRUE(f.comm.OutputFinalized(&f.a, error));
  EXPECT_EQ(0u, error);

  f.x.VStatus = qk_core::vsInputRequested | qk_core::vsInputError | qk_core::vsOutputRequested;
  f.x.LastError = kLost;
  ASSERT_TRUE(f.comm.OutputRequestStart());
  EXPECT_TRUE(f.comm.OutputRequest(error, &f.x, false));
  f.comm.OutputRequestCompleted();
  ASSERT_TRUE(f.comm.InputFinalized(&f.x, error));
  EXPECT_EQ(kLost, error);
}

// A write whose request cannot go out (no connection) ends with the
// request's failure, not with the unknown outcome the write before it got.
TEST(RemoteClientCommunicator, AWriteThatCannotGoOutFailsWhateverTheWriteBeforeIt) {
  constexpr DWORD kNotOpened = 0xE1201457;
  RemoteStep f;
  ASSERT_EQ(std::optional<DWORD>(qk_err::ecWriteOutcomeUnknown), f.WriteEndedWith(f.a, qk_err::ecWriteOutcomeUnknown));

  f.comm.MarkOutput(&f.a, 0, false, false);
  f.section.StartResult = kNotOpened;
  const bool started = f.comm.OutputRequestStart();
  ASSERT_FALSE(started);
  f.comm.IssueOutputRequests(started);
  f.comm.OutputRequestCompleted();
  f.comm.FinalizeWriting(0, kNotOpened);
  DWORD error = 0;
  ASSERT_TRUE(f.comm.OutputFinalized(&f.a, error));
  EXPECT_EQ(kNotOpened, error);
}

// A remote section's error lines: the failures of lists that ended with
// the connection are its loss, one line at the end of the step with the
// count of items (an item's read and write records count once), told
// once for each connection whatever codes follow; a recovery is one line;
// an item the connected server refuses has its own line at once.
TEST(RemoteClientCommunicator, ALossIsToldOncePerConnectionWithTheCountOfItsItems) {
  constexpr DWORD kNotOpened = 0xE1201457, kTimeout = 0xE1200019, kRefused = 0xE1201487;
  RemoteStep f;
  qk_main::TakeLogEntries();
  // One step's pass: values failed (or recovered) with the code.
  const auto pass = [&](DWORD code, std::vector<CCommunicatedValue*> values) {
    const qk_core::TCommErrorLine line{code, values.front(), static_cast<DWORD>(values.size()), values.data()};
    f.comm.LogCommErrors(&line, 1);
  };
  const auto told = [&] {
    std::vector<std::string> lines;
    for (const qk_main::TLogEntry& e : qk_main::TakeLogEntries())
      lines.push_back(std::string((e.Flag & qk_main::kLogMessage) != 0 ? "I " : "E ") + e.Text);
    return lines;
  };
  const auto endsWith = [](const std::string& line, const std::string& end) {
    return line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0;
  };
  const std::string count2 = ", počet položek: 2"_cz;

  // No server yet: the reads and the writes fail (a and b are the read and
  // the write of one item), told at the step's end, once.
  f.comm.FinalizeReading(kNotOpened);
  pass(kNotOpened, {&f.a, &f.x});
  pass(kNotOpened, {&f.b});
  EXPECT_TRUE(told().empty()) << "told before the step ended";
  f.comm.TimeStepEnd();
  std::vector<std::string> lines = told();
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(0u, lines[0].rfind("E Chyba komunikace: plant.values, "_cz, 0)) << lines[0];
  EXPECT_TRUE(endsWith(lines[0], count2)) << lines[0];
  // Still no server, another code: nothing more.
  f.comm.FinalizeWriting(0, kTimeout);
  pass(kTimeout, {&f.a, &f.x});
  f.comm.TimeStepEnd();
  EXPECT_TRUE(told().empty());

  // Connected: the items are read again, one line; a later step's
  // recoveries add none.
  f.comm.ConnectionMade();
  pass(0, {&f.a, &f.x});
  pass(0, {&f.b});
  f.comm.TimeStepEnd();
  lines = told();
  ASSERT_EQ(1u, lines.size());
  EXPECT_NE(std::string::npos, lines[0].find("element OK (0)")) << lines[0];
  EXPECT_EQ(0u, lines[0].rfind("I ", 0)) << lines[0];
  EXPECT_TRUE(endsWith(lines[0], count2)) << lines[0];
  pass(0, {&f.b});
  f.comm.TimeStepEnd();
  EXPECT_TRUE(told().empty());

  // The server refuses an item: its line at once, without a count.
  pass(kRefused, {&f.x});
  lines = told();
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(std::string::npos, lines[0].find("počet"_cz)) << lines[0];

  // The connection is lost: told again, once, with a code seen before.
  f.comm.FinalizeReading(kTimeout);
  pass(kTimeout, {&f.a});
  f.comm.TimeStepBegin();
  lines = told();
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(0u, lines[0].rfind("E ", 0)) << lines[0];
  EXPECT_EQ(std::string::npos, lines[0].find("počet"_cz)) << lines[0];
  pass(kNotOpened, {&f.a, &f.x});
  f.comm.TimeStepEnd();
  EXPECT_TRUE(told().empty());
}

// The statistics of a remote client's communicator are added by the
// network thread finishing requests (under the list lock) and by the
// kernel's cycles on the GUI thread (without it): no update is lost and
// ThreadSanitizer finds no race.
TEST(RemoteClientCommunicator, StatisticsFromTheNetworkThreadAndTheKernelAddUp) {
  RemoteStep f;
  qk_core::CCore core;  // the counters only: not started
  f.comm.Core.store(&core);
  constexpr int kRounds = 2000;
  std::atomic<bool> networkDone{false};
  std::thread network([&] {
    for (int i = 0; i < kRounds; ++i) f.comm.FinalizeReading(0);
    networkDone = true;
  });
  LONGLONG stamp = rtbase::ReadCounter();
  for (int i = 0; i < kRounds; ++i) f.comm.iIncrementStatistics(stamp);
  network.join();
  EXPECT_TRUE(networkDone);
  EXPECT_GT(f.comm.UsedTime.load(), 0);
  EXPECT_EQ(f.comm.UsedTime.load(), core.TrackerTime.load()) << "each thread's time reaches both counters";
  f.comm.Core.store(nullptr);
}

// The server's answers come on the network thread: only values still
// waiting are finished, and 0x61201471 changes nothing. The GUI thread
// meanwhile waits for the answer through InputFinalized / OutputFinalized.
TEST(RemoteClientCommunicator, FinalizationFromTheNetworkThreadFinishesOnlyWaitingValues) {
  for (bool output : {false, true}) {
    RemoteStep f;
    const DWORD requested = output ? qk_core::vsOutputRequested : qk_core::vsInputRequested;
    const DWORD done = output ? qk_core::vsOutputDone : qk_core::vsPushed;
    for (CCommunicatedValue* r : {&f.a, &f.b, &f.x}) {
      if (output)
        f.comm.MarkOutput(r, 0, false, false);
      else
        f.comm.MarkInputOrQueueNotify(r, 0, false, true, false);
    }
    f.b.VStatus |= requested | done;  // finished before
    f.x.VStatus |= requested | qk_core::vsInputError;
    f.x.LastError = 5;
    f.a.VStatus |= requested;
    const DWORD b = f.b.VStatus, x = f.x.VStatus;
    auto finalize = [&](DWORD status) {
      std::thread network([&] {
        if (output)
          f.comm.FinalizeWriting(0, status);
        else
          f.comm.FinalizeReading(status);
      });
      network.join();
    };
    DWORD error = 0;
    finalize(kFinalizeIgnored);
    EXPECT_FALSE(output ? f.comm.OutputFinalized(&f.a, error) : f.comm.InputFinalized(&f.a, error));

    std::atomic<bool> answered{false};
    std::thread network([&] {
      if (output)
        f.comm.FinalizeWriting(0, 0);
      else
        f.comm.FinalizeReading(0);
      answered = true;
    });
    bool finished = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!finished && std::chrono::steady_clock::now() < until) {
      finished = output ? f.comm.OutputFinalized(&f.a, error) : f.comm.InputFinalized(&f.a, error);
      if (!finished) std::this_thread::yield();
    }
    network.join();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(finished);
    EXPECT_EQ(0u, error);
    EXPECT_EQ(b, f.b.VStatus);
    EXPECT_EQ(x, f.x.VStatus);
    ASSERT_TRUE(output ? f.comm.OutputFinalized(&f.x, error) : f.comm.InputFinalized(&f.x, error));
    EXPECT_EQ(5u, error);

    // An error status ends a value still waiting with that code.
    f.a.VStatus &= ~done;
    finalize(0xE1201002);
    ASSERT_TRUE(output ? f.comm.OutputFinalized(&f.a, error) : f.comm.InputFinalized(&f.a, error));
    EXPECT_EQ(0xE1201002u, error);
    EXPECT_EQ(x, f.x.VStatus);
  }
}

}  // namespace
}  // namespace qk_test
