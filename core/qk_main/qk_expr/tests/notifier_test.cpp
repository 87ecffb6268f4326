// The data element notifier: kind conversion of the alarm group, matching
// by element, section and masks, bursts, growth of the receiver table,
// refused registrations, and the activation of instruments through their
// kernels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "element_fixture.h"
#include "qk_expr/engine.h"

namespace {

using namespace qk_test;
using namespace qk_expr;

// Logs every call as "name.call kind".
class CLoggingReceiver : public CDataElementNotifyReceiver {
 public:
  // Prefix of each line this receiver logs; the tests tell receivers that share one log apart by
  // it.
  std::string Name;
  // Borrowed from the fixture, so the vector must outlive the receiver; receivers that share it
  // also record the order between them.
  std::vector<std::string>* Log;
  CLoggingReceiver(std::string name, std::vector<std::string>* log) : Name(std::move(name)), Log(log) {}
  void StartDENotifying(TDENotifyKind kind, bool immediate, void*) override {
    Log->push_back(Name + ".start " + std::to_string(kind) + (immediate ? " immediate" : ""));
  }
  // The element's name is added only when there is one: kind 4 without an element logs "r4.notify
  // 4", with x it ends in " x".
  void DENotify(TDENotifyKind kind, CDataElement* element, void*) override {
    Log->push_back(Name + ".notify " + std::to_string(kind) + (element ? " " + std::string(element->GetId2().Text) : ""));
  }
  void DENotified(TDENotifyKind kind) override { Log->push_back(Name + ".end " + std::to_string(kind)); }
};

// c must stay declared before n: members are initialised in order of declaration, and n is bound
// to the notifier inside c.
struct NotifierTest : ::testing::Test {
  CElementCompiler c;
  std::vector<std::string> log;
  CDataElementNotifier& n = c.Notifier;
  // Hands over the lines logged since the last call and leaves the log empty, so each expectation
  // sees only its own step.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
};

TEST_F(NotifierTest, AlarmKindsAreConverted) {
  CLoggingReceiver only4("r4", &log), both("r46", &log), only5("r5", &log), only6("r6", &log);
  // Kinds 4, 5 and 6 share one group. The group number in a handle counts from 1, so group 4 is
  // Groups[3]; the low bits are the index of the record in that group.
  TReceiverHandle h[4] = {n.RegisterReceiver(4, &only4, false, nullptr, nullptr, nullptr, ~0u, 0, 0),
                          n.RegisterReceiver(4, &both, false, nullptr, nullptr, nullptr, ~0u, 0, 0),
                          n.RegisterReceiver(5, &only5, false, nullptr, nullptr, nullptr, ~0u, 0, 0),
                          n.RegisterReceiver(6, &only6, false, nullptr, nullptr, nullptr, ~0u, 0, 0)};
  // The record of "both" wants 4 and 6 (records are stored unaligned).
  CReceiverData record;
  // Get copies the record into an aligned local, the bit for kind 6 is added there, and memcpy
  // puts it back at the address from GetPtr. Setting the flag through a typed pointer would be a
  // misaligned access.
  ASSERT_TRUE(n.Groups[3].Receivers.Get(h[1] & kReceiverIndexMask, &record));
  record.Flags |= 1u << 6;
  void* p = nullptr;
  ASSERT_TRUE(n.Groups[3].Receivers.GetPtr(h[1] & kReceiverIndexMask, p));
  std::memcpy(p, &record, sizeof record);
  for (TReceiverHandle x : h) EXPECT_EQ(x >> kReceiverGroupShift, 4u);

  // A receiver that wants both 4 and 6 is told once per event, under the other kind: 4 reaches r46
  // as 6, and 6 reaches it as 4. r5 hears of kind 5 only.
  const struct {
    TDENotifyKind kind;
    std::vector<std::string> delivered;
  } cases[] = {
      {4, {"r4.notify 4", "r46.notify 6", "r6.notify 6"}},
      {6, {"r4.notify 4", "r46.notify 4", "r6.notify 6"}},
      // Kind 5 without an element prefers 4, then 6, then 5.
      {5, {"r4.notify 4", "r46.notify 6", "r5.notify 5", "r6.notify 6"}},
  };
  for (const auto& k : cases) {
    n.StartDENotifying(true, k.kind, false, nullptr);
    n.DENotify(true, k.kind, nullptr, nullptr);
    std::vector<std::string> notified;
    // Starts are logged too, since the burst is opened lazily by the notification; only the notify
    // lines are compared.
    for (const auto& line : Take())
      if (line.find(".notify") != std::string::npos) notified.push_back(line);
    EXPECT_EQ(notified, k.delivered) << k.kind;
    // The burst has to be closed before the next case, and its end lines are thrown away by the
    // Take that follows.
    n.DENotified(true, k.kind);
    Take();
  }
  // ForgetReceiver takes the handle by reference and resets it. The group's flag goes out once its
  // last receiver has left.
  for (TReceiverHandle& x : h) n.ForgetReceiver(x);
  EXPECT_EQ(h[0], kNoReceiver);
  EXPECT_FALSE(n.Groups[3].Flags & ngHasReceivers);
}

TEST_F(NotifierTest, BurstsStartOnceAndNest) {
  CDataElementSection* s = c.Section("s");
  auto* x = c.Element(s, "x", qk_def::vtLongReal);
  // The receiver is registered with the mask dkVar, so x needs that bit to match.
  x->Kind |= dkVar;
  CLoggingReceiver r("r", &log);
  TReceiverHandle h = n.RegisterReceiver(1, &r, false, nullptr, nullptr, nullptr, dkVar, 0, 0);
  // Bursts are counted per source, the first argument: after these three calls the source true
  // stands at 2 and the source false at 1.
  n.StartDENotifying(true, 1, false, nullptr);
  n.StartDENotifying(true, 1, false, nullptr);  // nested
  n.StartDENotifying(false, 1, false, nullptr);  // another source
  EXPECT_TRUE(Take().empty());  // started lazily
  n.DENotify(true, 1, x, nullptr);
  n.DENotify(true, 1, x, nullptr);
  EXPECT_EQ(Take(), (std::vector<std::string>{"r.start 1", "r.notify 1 x", "r.notify 1 x"}));
  n.DENotified(true, 1);
  EXPECT_TRUE(Take().empty());  // the inner burst
  // This source's count falls from 1 to 0, which ends the started receivers although the source
  // true still has one burst open.
  n.DENotified(false, 1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"r.end 1"}));  // the other source's only burst
  n.DENotified(true, 1);
  EXPECT_TRUE(Take().empty());  // nothing started any more
  // An immediate burst starts and ends every matching receiver at once.
  n.StartDENotifying(true, 1, true, nullptr);
  // No notification and no DENotified is needed here: the start itself logs both lines.
  EXPECT_EQ(Take(), (std::vector<std::string>{"r.start 1 immediate", "r.end 1"}));
  n.ForgetReceiver(h);
}

TEST_F(NotifierTest, MatchingByElementSectionNameAndMasks) {
  CDataElementSection* s = c.Section("s");
  CDataElementSection* t = c.Section("t");
  auto* x = c.Element(s, "x", qk_def::vtLongReal);
  auto* y = c.Element(t, "y", qk_def::vtLongReal);
  x->Kind |= dkVar;
  y->Kind |= dkVar | dkArray;
  s->Kind = dkVar;
  CLoggingReceiver byElement("e", &log), bySection("s", &log), byMask("m", &log), anyZero("z", &log), byName("n", &log);
  // The last three arguments are masks over Kind: a bit that must be present, bits that must be
  // absent, and a further required bit. With dkVar, dkArray, 0 the receiver m takes x but not the
  // array y; n asks for the array bit and for y's long name. The flag true makes s stand for all
  // elements of the section.
  TReceiverHandle h[] = {
      n.RegisterReceiver(2, &byElement, false, x, nullptr, nullptr, 0, 0, 0),
      n.RegisterReceiver(2, &bySection, true, s, nullptr, nullptr, 0, 0, 0),
      n.RegisterReceiver(2, &byMask, false, nullptr, nullptr, nullptr, dkVar, dkArray, 0),
      n.RegisterReceiver(2, &anyZero, false, nullptr, nullptr, nullptr, 0, 0, 0),
      n.RegisterReceiver(2, &byName, false, nullptr, y->GetLongId2().Text, nullptr, dkVar, 0, dkArray),
  };
  n.DENotify(true, 2, x, nullptr);
  n.DENotify(true, 2, y, nullptr);
  std::vector<std::string> notified;
  for (const auto& line : Take())
    if (line.find(".notify") != std::string::npos) notified.push_back(line);
  // For x the receivers are called in the order of registration. z is missing for both elements,
  // because an any-mask of 0 with neither element nor name matches no element.
  EXPECT_EQ(notified, (std::vector<std::string>{"e.notify 2 x", "s.notify 2 x", "m.notify 2 x", "n.notify 2 y"}));
  // Without an element every receiver of the kind matches (any-mask 0 too).
  n.DENotify(true, 2, nullptr, nullptr);
  // Four started receivers are notified; "z" is started and notified.
  EXPECT_EQ(Take().size(), 4u + 2u);
  n.DENotified(true, 2);
  for (TReceiverHandle& x2 : h) n.ForgetReceiver(x2);
}

TEST_F(NotifierTest, RefusedRegistrationsAndGrowth) {
  CLoggingReceiver r("r", &log);
  // A refused registration returns kNoReceiver and leaves the group without its flag. Kinds run
  // from 1 to 6, so 0 and 7 are refused as well.
  EXPECT_EQ(n.RegisterReceiver(1, &r, false, nullptr, nullptr, "text", ~0u, 0, 0), kNoReceiver);
  EXPECT_EQ(n.RegisterReceiver(0, &r, false, nullptr, nullptr, nullptr, ~0u, 0, 0), kNoReceiver);
  EXPECT_EQ(n.RegisterReceiver(7, &r, false, nullptr, nullptr, nullptr, ~0u, 0, 0), kNoReceiver);
  EXPECT_FALSE(n.Groups[0].Flags & ngHasReceivers);
  std::vector<TReceiverHandle> handles;
  for (int i = 0; i < 40; ++i) handles.push_back(n.RegisterReceiver(1, &r, false, nullptr, nullptr, nullptr, ~0u, 0, 0));
  // Forty records do not fit in 32 slots; the table then has 32 + 64 = 96.
  EXPECT_EQ(n.Groups[0].Receivers.array.Capacity(), 32u + 64u);
  // Handles hold an index and not an address, so those given out before the table grew remain
  // usable.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(handles[i], (1u << kReceiverGroupShift) | DWORD(i));
  n.DENotify(true, 1, nullptr, nullptr);
  EXPECT_EQ(Take().size(), 80u);  // 40 starts, 40 notifications
  n.DENotified(true, 1);
  EXPECT_EQ(Take().size(), 40u);
  // A copy is needed because ForgetReceiver overwrites the handle it is given.
  TReceiverHandle stale = handles[5];
  n.ForgetReceiver(handles[5]);
  n.ForgetReceiver(stale);  // no longer in use: ignored
  EXPECT_EQ(stale, kNoReceiver);
  // handles[5] is already kNoReceiver here, so the loop also passes a handle that refers to
  // nothing.
  for (auto& h : handles) n.ForgetReceiver(h);
  EXPECT_FALSE(n.Groups[0].Flags & ngHasReceivers);
}

TEST_F(NotifierTest, ActivateInstrumentsLocksEachKernelOnce) {
  CDataElementSection* s = c.Section("s");
  auto* x = c.Element(s, "x", qk_def::vtLongReal);
  auto* y = c.Element(s, "y", qk_def::vtLongReal);
  CTestKernel k1("k1", &log), k2("k2", &log);
  CTestKernels kernels;
  CTestInstrument i1("i1"), i2("i2"), i3("i3"), i4("i4"), timer("t");
  // An instrument with its own timer is registered with x like the others but is not activated by
  // the change: it has no line in the expected log.
  timer.OwnTimer = true;
  kernels.Of = {{&i1, &k1}, {&i2, &k1}, {&i3, &k2}, {&i4, &k1}};
  // This kernel is asked to run the scheduler, after the ActivationDelay of 50; InstrumentKernels
  // finds the kernel of each instrument.
  c.Links.Kernel = &k1;
  c.Links.InstrumentKernels = &kernels;
  c.ActivationDelay = 50;
  for (auto* i : {&i1, &i2, &timer, &i3}) x->RegisterInstrumentToNotify(i);
  y->RegisterInstrumentToNotify(&i4);
  // This sets y apart from x and shows in the activation flags: i4 gets 1040, that is 16 + 1024,
  // where the instruments of x get 16.
  y->StateFlags |= sfDataFlowOn;
  // The first change asks for the scheduler once; an element is queued once.
  n.RegisterDataChange(x);
  n.RegisterDataChange(x);
  n.RegisterDataChange(y);
  EXPECT_EQ(Take(), (std::vector<std::string>{"k1.after scheduler 50 1"}));
  n.ActivateInstruments();
  // Neighbouring instruments of one kernel share a single enter and leave, and the wake comes
  // after the leave. Locks are not merged across elements: x takes k1 for i1 and i2, then k2 for
  // i3, and y takes k1 again for i4.
  EXPECT_EQ(Take(), (std::vector<std::string>{"k1.enter", "k1.activate i1 16", "k1.activate i2 16", "k1.leave",
                                              "k1.wake", "k2.enter", "k2.activate i3 16", "k2.leave", "k2.wake",
                                              "k1.enter", "k1.activate i4 1040", "k1.leave", "k1.wake"}));
  EXPECT_TRUE(n.ChangeChain.Empty());
  // Being off the chain is what lets a later change queue x again.
  EXPECT_FALSE(x->IsChained(dechChange));
  // The kernel's Change registers the element through its data event.
  x->RTFlags |= rtfActivateOnChange;
  x->NotifyDataEvent(decChangeFromKernel, kWholeElement, false, false, 0, false);
  EXPECT_TRUE(x->IsChained(dechChange));
  n.ActivateInstruments();
  // The links point to k1 and kernels, locals that are gone before the fixture destroys c, so they
  // are cleared here.
  c.Links = TRuntimeLinks{};
}

}  // namespace
