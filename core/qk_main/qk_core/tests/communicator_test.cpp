// Data communicators: marking, index lists, pushed updates, error lines,
// notifications from data source threads and communicators that leave.
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "core_fixture.h"
#include "qk/cp1250.h"
#include "qk_err/codes.h"

namespace qk_core_test {

TEST_F(CoreFixture, MarkingRules) {
  TTestCommunicator& d = AddComm("d");
  Start();
  CCommunicatedValue* v = elements.NewValue();
  CCommunicatedValue* w = elements.NewValue();

  // Twice in one step: marked once, one request.
  EXPECT_TRUE(d.MarkInput(v, 0, false));
  EXPECT_FALSE(d.MarkInput(v, 0, false));
  EXPECT_EQ(1u, v->Requests);
  EXPECT_EQ(1u, d.InputMarks);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v), d.InputHead);
  EXPECT_EQ(d.InputHead, d.InputTail);
  EXPECT_TRUE(core.Flags.load() & cfInputPending);
  EXPECT_EQ(csInputMarked | csInputListFull | csInCoreInputList,
            d.Status.load() & (csInputMarked | csInputListFull | csInCoreInputList));
  EXPECT_EQ(&d, core.InputListHead);

  // Marked while its request is still running: bit 12 instead.
  core.SequenceNumber.fetch_add(1);
  v->VStatus = (v->VStatus & ~vsInputMarked) | vsInputRequested;
  EXPECT_FALSE(d.MarkInput(v, 0, false));
  EXPECT_TRUE(v->VStatus & vsMarkedWhileRunning);
  EXPECT_EQ(1u, v->Requests);

  // A value that is not communicated is never marked.
  w->VStatus = vsFixed;
  EXPECT_FALSE(d.MarkInput(w, 1, false));
  EXPECT_FALSE(d.MarkOutput(w, 1, true, false));
  EXPECT_EQ(0u, w->Requests);
  EXPECT_EQ(vsFixed, w->VStatus);

  // Output: twice marks once; marking clears the last result bits.
  w->VStatus = vsOutputOK | vsOutputFailed;
  EXPECT_TRUE(d.MarkOutput(w, 1, true, false));
  EXPECT_FALSE(d.MarkOutput(w, 1, true, false));
  EXPECT_EQ(vsOutputMarked | vsInOutputList, w->VStatus);
  EXPECT_EQ(1u, d.OutputMarks);
  EXPECT_TRUE(core.Flags.load() & cfOutputPending);
}

// A run of values is marked exactly as the same values one by one: the
// same bits, requests, steps and list order, and the same count; a missing
// record is passed over. Both forms are checked on lists of pointers and of
// memory indexes.
TEST_F(CoreFixture, MarkingARunMarksAsOneByOne) {
  TTestCommunicator& one = AddComm("one");
  TTestCommunicator& run = AddComm("run");
  struct TCase {
    const char* what;
    DWORD status;  // VStatus before marking
    bool markedThisStep;
  };
  const std::vector<TCase> cases{{"plain", 0, false},
                                 {"fixed", vsFixed, false},
                                 {"requested", vsInputRequested, false},
                                 {"marked this step", 0, true},
                                 {"old result bits", vsInputOK | vsInputFailed | vsPushed, false},
                                 {"plain again", 0, false}};
  const DWORD n = static_cast<DWORD>(cases.size());
  for (bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "index lists" : "pointer lists");
    elements.memory.clear();
    // Value memory: the run's values first, then the same values for the
    // one-by-one marking.
    for (int copy = 0; copy < 2; ++copy)
      for (const TCase& c : cases) {
        CCommunicatedValue* v = elements.NewValue();
        v->VStatus = c.status;
      }
    for (TTestCommunicator* c : {&one, &run}) {
      c->InputHead = c->InputTail = indexed ? kNoIndex : 0;
      c->InputMarks = 0;
      if (indexed) c->Status.fetch_or(csInputIndexed);
      else c->Status.fetch_and(~csInputIndexed);
    }
    const DWORD step = run.CurrentSequenceNumber();
    std::vector<CCommunicatedValue*> values;
    for (DWORD i = 0; i < n; ++i) {
      values.push_back(elements.memory[i].get());
      if (cases[i].markedThisStep) values[i]->Sequence = elements.memory[n + i]->Sequence = step;
    }
    values.insert(values.begin() + 2, nullptr);  // a missing record
    DWORD singles = 0;
    for (DWORD i = 0; i < n; ++i)
      if (one.MarkInputOrQueueNotify(elements.memory[n + i].get(), n + i, true, false, false)) ++singles;
    // The missing record takes memory index 2 in the run: the values after
    // it stand one index further on.
    std::vector<CCommunicatedValue*> shifted(values);
    elements.memory.insert(elements.memory.begin() + 2, nullptr);
    const DWORD marked = run.MarkInputs(shifted.data(), 0, static_cast<DWORD>(shifted.size()), true, false, false);
    elements.memory.erase(elements.memory.begin() + 2);
    EXPECT_EQ(singles, marked);
    EXPECT_EQ(3u, marked);
    EXPECT_EQ(one.InputMarks, run.InputMarks);
    for (DWORD i = 0; i < n; ++i) {
      const CCommunicatedValue& a = *elements.memory[n + i];
      const CCommunicatedValue& b = *elements.memory[i];
      EXPECT_EQ(a.VStatus, b.VStatus) << cases[i].what;
      EXPECT_EQ(a.Requests, b.Requests) << cases[i].what;
      EXPECT_EQ(a.Sequence, b.Sequence) << cases[i].what;
    }
    EXPECT_TRUE(elements.memory[2]->VStatus & vsMarkedWhileRunning);
    // The lists hold the same values in the same order.
    auto order = [&](TTestCommunicator& c, DWORD base) {
      std::vector<DWORD> out;
      for (CCommunicatedValue* v = c.FirstInput(); v && out.size() <= n; v = c.NextInputOf(v))
        for (DWORD i = 0; i < n; ++i)
          if (elements.memory[base + i].get() == v) out.push_back(i);
      return out;
    };
    if (indexed) {
      // In index form the run's values stand one index on after the gap.
      std::vector<DWORD> got;
      for (std::uintptr_t link = run.InputHead; link != kNoIndex && got.size() <= n;) {
        const DWORD k = static_cast<DWORD>(link);
        got.push_back(k > 2 ? k - 1 : k);
        link = elements.memory[k > 2 ? k - 1 : k]->NextInput;
      }
      EXPECT_EQ((std::vector<DWORD>{0, 4, 5}), got);
      EXPECT_EQ(order(one, n), (std::vector<DWORD>{0, 4, 5}));
    } else {
      EXPECT_EQ(order(one, n), order(run, 0));
      EXPECT_EQ((std::vector<DWORD>{0, 4, 5}), order(run, 0));
    }
  }
  // A list in index form refuses a run without indexes.
  run.Status.fetch_or(csInputIndexed);
  CCommunicatedValue* v = elements.NewValue();
  EXPECT_EQ(0u, run.MarkInputs(&v, static_cast<DWORD>(kNoIndex), 1, true, false, false));
  EXPECT_EQ(0u, v->Requests);
}

// Values marked while the data is compiled are kept by memory index and
// resolved when the communicator is registered, or later with every list.
TEST_F(CoreFixture, IndexListsResolvedAtOrAfterRegistration) {
  TTestCommunicator& early = AddComm("early");
  TTestCommunicator& late = AddComm("late");
  for (int i = 0; i < 4; ++i) elements.NewValue();
  // Before registration: index form.
  EXPECT_TRUE(early.MarkInput(nullptr, 2, false));
  EXPECT_TRUE(early.MarkInput(nullptr, 0, false));
  EXPECT_TRUE(early.MarkOutput(nullptr, 3, false, false));
  EXPECT_FALSE(early.MarkInput(nullptr, static_cast<DWORD>(kNoIndex), false));
  EXPECT_EQ(2u, early.InputHead);
  EXPECT_EQ(0u, elements.memory[2]->NextInput);
  EXPECT_EQ(kNoIndex, elements.memory[0]->NextInput);

  core.Init(&host);
  core.RegisterDataCommunicator(&early);  // resolution is still put off
  EXPECT_TRUE(early.Status.load() & csInputIndexed);
  core.ResolveAllLists();
  EXPECT_FALSE(early.Status.load() & (csInputIndexed | csOutputIndexed));
  EXPECT_EQ(elements.memory[2].get(), early.FirstInput());
  EXPECT_EQ(elements.memory[0].get(), early.NextInputOf(early.FirstInput()));
  EXPECT_EQ(nullptr, early.NextInputOf(elements.memory[0].get()));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(elements.memory[0].get()), early.InputTail);
  EXPECT_EQ(elements.memory[3].get(), early.FirstOutput());

  EXPECT_TRUE(late.MarkInput(nullptr, 1, false));
  core.RegisterDataCommunicator(&late);  // after ResolveAllLists: at once
  EXPECT_FALSE(late.Status.load() & csInputIndexed);
  EXPECT_EQ(elements.memory[1].get(), late.FirstInput());
  // A communicator without marks resolves to empty lists.
  EXPECT_EQ(nullptr, late.FirstOutput());
}

// A remote section's pushed update queues values as requested; its
// finalization notice collects them.
TEST_F(CoreFixture, PushedUpdateCollected) {
  TTestCommunicator& r = AddComm("r");
  r.Options &= ~coFetchInput;  // the section has stored the values itself
  Start();
  CCommunicatedValue* a = elements.NewValue();
  CCommunicatedValue* b = elements.NewValue();
  r.BeginPushedUpdate();
  EXPECT_TRUE(r.Status.load() & csPushedUpdate);
  EXPECT_TRUE(r.QueuePushedValue(a));
  EXPECT_TRUE(r.QueuePushedValue(b));
  EXPECT_EQ(vsInputRequested | vsInputSent | vsPushed | vsInInputList, a->VStatus);
  r.EndPushedUpdate();
  EXPECT_EQ(csInputRequested | csInputListFull,
            r.Status.load() & (csInputRequested | csInputListFull | csPushedUpdate | csPushedQueued));
  // The section answers the values itself: make them finalized.
  r.later = true;
  r.InputRequest(a);
  r.InputRequest(b);
  std::thread section([&] { r.CompleteInputs(); });
  section.join();
  ASSERT_TRUE(PumpUntil([&] { return elements.Count(b->Index, deCommunicated) == 1; }));
  EXPECT_EQ(1, elements.Count(a->Index, deCommunicated));
  EXPECT_EQ(0u, r.InputHead);
  EXPECT_FALSE(r.Status.load() & csInputListFull);
  EXPECT_TRUE(elements.stored.empty());  // no GetInput without the fetch option

  // An update that queued nothing only ends.
  r.BeginPushedUpdate();
  r.EndPushedUpdate();
  EXPECT_FALSE(r.Status.load() & csPushedUpdate);
}

// A pushed value is queued under the list lock: the connection's thread
// that stores it waits while the kernel holds the list, and the value is
// in the list once it has the lock.
TEST_F(CoreFixture, PushedValueIsQueuedUnderTheListLock) {
  TTestCommunicator& r = AddComm("r");
  Start();
  CCommunicatedValue* a = elements.NewValue();
  r.BeginPushedUpdate();
  std::atomic<bool> started{false}, queued{false};
  w32::EnterCriticalSection(&r.ListLock);
  std::thread connection([&] {
    started = true;
    EXPECT_TRUE(r.QueuePushedValue(a));
    queued = true;
  });
  EXPECT_TRUE(PumpUntil([&] { return started.load(); }));
  // Nothing shows a thread waiting for a lock: it is given time to get
  // past the lock if it did not take it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(queued.load());
  EXPECT_EQ(0u, r.InputHead);
  w32::LeaveCriticalSection(&r.ListLock);
  connection.join();
  EXPECT_TRUE(queued.load());
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a), r.InputHead);
  EXPECT_TRUE(a->VStatus & vsPushed);
  r.EndPushedUpdate();
}

// A long list is collected in runs: the values answered leave it, the
// others stay linked in order with the tail right, values marked again
// while the pass runs stay in it once each, and the ticks of the calls
// reach the communicator and the core alike.
TEST_F(CoreFixture, LongInputListCollectedInRuns) {
  TTestCommunicator& d = AddComm("d");
  d.later = true;
  Start();
  constexpr int kValues = 300;  // several runs of values
  std::vector<CCommunicatedValue*> values;
  for (int i = 0; i < kValues; ++i) values.push_back(elements.NewValue());
  for (int i = 0; i < kValues; ++i) ASSERT_TRUE(d.MarkInput(values[i], static_cast<DWORD>(i), false));
  d.IssueInputRequests(true);
  ASSERT_EQ(static_cast<size_t>(kValues), d.PendingInputs());
  // Every hundredth value stays unanswered.
  std::set<CCommunicatedValue*> unanswered;
  for (int i = 0; i < kValues; i += 100) unanswered.insert(values[i]);
  d.CompleteInputsWhere([&](CCommunicatedValue* v) { return unanswered.count(v) == 0; });
  // Answering value 90 marks values 30 and 70, answered before it, for the
  // next step.
  elements.onEvent = [&](INT index, DWORD event) {
    if (index == values[90]->Index && event == deCommunicated) {
      core.SequenceNumber.fetch_add(1);
      EXPECT_TRUE(d.MarkInput(values[30], 30, false));
      EXPECT_TRUE(d.MarkInput(values[70], 70, false));
    }
  };
  const LONGLONG used = d.UsedTime;
  const LONGLONG tracker = core.TrackerTime;
  DWORD minT = 0, maxT = 0;
  EXPECT_FALSE(d.ProcessInputFinalized(false, false, minT, maxT));
  elements.onEvent = nullptr;
  EXPECT_EQ(1000u, maxT);

  std::multiset<CCommunicatedValue*> expected(unanswered.begin(), unanswered.end());
  expected.insert(values[30]);
  expected.insert(values[70]);
  std::vector<CCommunicatedValue*> left;
  for (CCommunicatedValue* v = d.FirstInput(); v && left.size() <= static_cast<size_t>(kValues); v = d.NextInputOf(v))
    left.push_back(v);
  EXPECT_EQ(expected, std::multiset<CCommunicatedValue*>(left.begin(), left.end()));
  // The unanswered values keep their order.
  std::vector<CCommunicatedValue*> kept;
  for (CCommunicatedValue* v : left)
    if (unanswered.count(v)) kept.push_back(v);
  EXPECT_EQ((std::vector<CCommunicatedValue*>{values[0], values[100], values[200]}), kept);
  ASSERT_FALSE(left.empty());
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(left.back()), d.InputTail);
  EXPECT_TRUE(d.Status.load() & csInputListFull);
  for (int i = 0; i < kValues; ++i) {
    CCommunicatedValue* v = values[i];
    EXPECT_EQ(expected.count(v) != 0, (v->VStatus & vsInInputList) != 0) << i;
    EXPECT_EQ(unanswered.count(v) ? 0 : 1, elements.Count(v->Index, deCommunicated)) << i;
  }
  EXPECT_TRUE(values[30]->VStatus & vsInputMarked);
  EXPECT_TRUE(values[70]->VStatus & vsInputMarked);
  EXPECT_GT(d.UsedTime, used);
  EXPECT_EQ(d.UsedTime - used, core.TrackerTime - tracker);

  // The rest answered: only the values marked again are left.
  d.CompleteInputsWhere([](CCommunicatedValue*) { return true; });
  EXPECT_TRUE(d.ProcessInputFinalized(false, false, minT, maxT));
  left.clear();
  for (CCommunicatedValue* v = d.FirstInput(); v && left.size() <= static_cast<size_t>(kValues); v = d.NextInputOf(v))
    left.push_back(v);
  EXPECT_EQ((std::multiset<CCommunicatedValue*>{values[30], values[70]}),
            std::multiset<CCommunicatedValue*>(left.begin(), left.end()));
  ASSERT_FALSE(left.empty());
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(left.back()), d.InputTail);
  EXPECT_EQ(0u, left.back()->NextInput);
}

// A value marked anew while a pass runs is appended behind the last value
// of a run not yet unlinked: it is what the list keeps, at both of its ends.
TEST_F(CoreFixture, ValueMarkedDuringPassFollowsAnUnlinkedRun) {
  TTestCommunicator& d = AddComm("d");
  d.later = true;
  Start();
  constexpr int kValues = 100;  // one full run of values and one still open at the end
  std::vector<CCommunicatedValue*> values;
  for (int i = 0; i < kValues; ++i) values.push_back(elements.NewValue());
  CCommunicatedValue* fresh = elements.NewValue();
  for (int i = 0; i < kValues; ++i) ASSERT_TRUE(d.MarkInput(values[i], static_cast<DWORD>(i), false));
  d.IssueInputRequests(true);
  d.CompleteInputsWhere([](CCommunicatedValue*) { return true; });
  elements.onEvent = [&](INT index, DWORD event) {
    if (index == values[kValues - 1]->Index && event == deCommunicated) {
      core.SequenceNumber.fetch_add(1);
      EXPECT_TRUE(d.MarkInput(fresh, static_cast<DWORD>(fresh->Index), false));
    }
  };
  DWORD minT = 0, maxT = 0;
  EXPECT_TRUE(d.ProcessInputFinalized(false, false, minT, maxT));
  elements.onEvent = nullptr;

  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fresh), d.InputHead);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fresh), d.InputTail);
  EXPECT_EQ(0u, fresh->NextInput);
  EXPECT_TRUE(fresh->VStatus & vsInInputList);
  EXPECT_TRUE(d.Status.load() & csInputListFull);
  for (int i = 0; i < kValues; ++i) {
    EXPECT_FALSE(values[i]->VStatus & vsInInputList) << i;
    EXPECT_EQ(0u, values[i]->NextInput) << i;
    EXPECT_EQ(1, elements.Count(values[i]->Index, deCommunicated)) << i;
  }
}

// Error lines: one per new code, the exact texts, recovery on success.
TEST_F(CoreFixture, CommunicationErrorsLoggedOncePerCode) {
  struct TCase {
    DWORD code;
    bool decimal;
    const char* driverText;  // none: ""
    const char* line;
  } cases[] = {
      {0x1002A, true, "", "uživatelská chyba (ovladač 42)"_cz},
      {0x1002A, false, "", "uživatelská chyba (ovladač 0x2A)"_cz},
      {0x1002A, false, "přetečení"_cz, "přetečení (ovladač 0x2A)"_cz},
      {3, false, "", "neznámý element (systém 0x3)"_cz},
      {3, true, "", "neznámý element (systém 3)"_cz},
      {7, false, "", "zařízení odstaveno (ovladač 0x7)"_cz},
      // The system's own codes: their message, from the system, unless
      // the driver has a text of its own for them.
      {0xE1201046, false, "", "Chybná procedura ovladače GetInput (systém 0xE1201046)"_cz},
      {0xE1201487, true, "", "Chybný index hodnoty (systém 3776976007)"_cz},
      {0xE1201046, false, "vlastní text"_cz, "vlastní text (ovladač 0xE1201046)"_cz},
      {0xE1221046, false, "", "uživatelská chyba (ovladač 0xE1221046)"_cz},
  };
  for (const TCase& c : cases) {
    char text[512] = {};
    std::snprintf(text, sizeof text, "%s", c.driverText);
    FormatElementStatus(false, nullptr, 0, c.code, *c.driverText != 0, c.decimal, 511, text);
    EXPECT_EQ(std::string(c.line), std::string(text)) << std::hex << c.code;
  }

  TTestCommunicator& d = AddComm("ovl1");
  Start();
  CCommunicatedValue* v = elements.NewValue();
  auto cycle = [&](DWORD error) {
    if (error) d.errors[v] = error;
    else d.errors.erase(v);
    core.SequenceNumber.fetch_add(1);
    ASSERT_TRUE(d.MarkInput(v, 0, false));
    ASSERT_TRUE(Step());
    ASSERT_TRUE(Finished());
  };
  const std::string prefix = "Chyba komunikace: ovl1, element: kanal0, kód: "_cz;
  cycle(0x1002A);
  cycle(0x1002A);  // the same code again: counted, not logged
  cycle(3);
  cycle(0);
  cycle(0);
  // The errors go to the error log, the recovery to the message log.
  std::vector<std::pair<bool, std::string>> lines;
  for (auto& e : qk_main::TakeLogEntries()) lines.emplace_back((e.Flag & qk_main::kLogMessage) != 0, e.Text);
  EXPECT_EQ((std::vector<std::pair<bool, std::string>>{{false, prefix + "uživatelská chyba (ovladač 0x2A)"_cz},
                                                        {false, prefix + "neznámý element (systém 0x3)"_cz},
                                                        {true, prefix + "element OK (0)"}}),
            lines);
  EXPECT_EQ(3u, d.InputErrors);
  EXPECT_EQ(3u, d.LastInputError);
  EXPECT_EQ(v, d.LastInputErrorValue);
  EXPECT_EQ(1, elements.Count(v->Index, deCommunicated, 3));
  EXPECT_EQ(2, elements.Count(v->Index, deCommunicated, 0x1002A));
}

// A write whose end its data source cannot know (it went out, no
// confirmation came) ends neither done nor failed but unknown, with its
// code; marked again, it is a write like any other.
TEST_F(CoreFixture, AWriteOfUnknownOutcomeEndsNeitherDoneNorFailed) {
  TTestCommunicator& d = AddComm("d");
  Start();
  CCommunicatedValue* out = elements.NewValue();
  constexpr DWORD kEnds = vsOutputUnknown | vsOutputFailed | vsOutputOK | vsOutputTimedOut | vsOutputRequested;
  const struct {
    DWORD error;
    DWORD ends;
  } cases[] = {{qk_err::ecWriteOutcomeUnknown, vsOutputUnknown},
               {qk_err::ecClientNotOpened, vsOutputFailed},
               {0, vsOutputOK},
               {qk_err::ecWriteOutcomeUnknown, vsOutputUnknown}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    if (c.error != 0) d.errors[out] = c.error;
    else d.errors.erase(out);
    core.SequenceNumber.fetch_add(1);
    ASSERT_TRUE(d.MarkOutput(out, 0, true, false));
    ASSERT_TRUE(Step());
    ASSERT_TRUE(Finished());
    EXPECT_EQ(c.ends, out->VStatus & kEnds);
    if (c.error != 0) {
      EXPECT_EQ(c.error, out->LastError);
    }
  }
  TakeLogTexts();
}

// A driver that wrote beyond a string stops the application, on output
// and on input; a value the element refuses stops it too.
TEST_F(CoreFixture, FatalCommunicationErrorsStopTheApplication) {
  TTestCommunicator& d = AddComm("d");
  Start();
  CCommunicatedValue* out = elements.NewValue();
  CCommunicatedValue* in = elements.NewValue();
  const std::string overwrite = std::string("QuorvikLab Core, ") + "Chyba komunikace -- nepřípustná alokace paměti"_cz;

  d.outputError = qk_err::ecDriverOverwrittenString;
  ASSERT_TRUE(d.MarkOutput(out, 0, true, false));
  ASSERT_TRUE(Step());
  EXPECT_EQ(1u, qk_main::TakeStopRequests());
  EXPECT_EQ((std::vector<std::string>{overwrite}), TakeLogTexts());

  d.getInputError = qk_err::ecDriverOverwrittenBuffer;
  core.SequenceNumber.fetch_add(1);
  ASSERT_TRUE(d.MarkInput(in, 1, false));
  ASSERT_TRUE(Step());
  EXPECT_EQ(1u, qk_main::TakeStopRequests());
  std::vector<std::string> log = TakeLogTexts();
  ASSERT_EQ(2u, log.size());
  EXPECT_EQ(overwrite, log[0]);
  EXPECT_TRUE(in->VStatus & vsInputFailed);

  d.getInputError = 0;
  elements.refuseStore = true;
  core.SequenceNumber.fetch_add(1);
  ASSERT_TRUE(d.MarkInput(in, 1, false));
  ASSERT_TRUE(Step());
  EXPECT_EQ(1u, qk_main::TakeStopRequests());
  log = TakeLogTexts();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(std::string("QuorvikLab Core, nesprávný typ kanal"), log[0]);
}

// The inputs of a collecting pass are stored a run at a time; each value
// still has its own events in its own order (8, then 4 when it changed),
// and a value its element refuses stops the application once, keeps its
// event 8 and leaves the values after it stored.
TEST_F(CoreFixture, CollectedRunKeepsEachValuesEventsAroundARefusedStore) {
  TTestCommunicator& d = AddComm("d");
  Start();
  std::vector<CCommunicatedValue*> values;
  for (int i = 0; i < 4; ++i) values.push_back(elements.NewValue());
  elements.stored[2] = 1;  // value 2 reads what its element holds: no change
  elements.refuseIndexes = {1};
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(d.MarkInput(values[i], static_cast<DWORD>(i), false));
  elements.TakeEvents();
  ASSERT_TRUE(Step());
  std::vector<std::pair<INT, DWORD>> got;
  for (const auto& e : elements.TakeEvents())
    if (e.event == deCommunicated || e.event == deChange) got.emplace_back(e.index, e.event);
  EXPECT_EQ((std::vector<std::pair<INT, DWORD>>{
                {0, deCommunicated}, {0, deChange}, {1, deCommunicated}, {2, deCommunicated}, {3, deCommunicated},
                {3, deChange}}),
            got);
  EXPECT_EQ(1u, qk_main::TakeStopRequests());
  EXPECT_EQ((std::vector<std::string>{"QuorvikLab Core, nesprávný typ kanal"}), TakeLogTexts());
  EXPECT_EQ(1, elements.stored[0]);
  EXPECT_EQ(0u, elements.stored.count(1));
  EXPECT_EQ(1, elements.stored[3]);
  for (CCommunicatedValue* v : values) EXPECT_FALSE(v->VStatus & (vsChanged | vsInInputList));
}

// Out-of-band input: channels that name a readable channel are fetched at
// once, the others skipped.
TEST_F(CoreFixture, OutOfBandInputFetched) {
  class TSectioned : public TTestCommunicator {
   public:
    using TTestCommunicator::TTestCommunicator;
    bool GetCorrespondingSection(qk_expr::CIdSection*& section) override {
      section = reinterpret_cast<qk_expr::CIdSection*>(this);
      return true;
    }
  };
  comms.push_back(std::make_unique<TSectioned>(nullptr, "oob"));
  TTestCommunicator& d = *comms.back();
  d.Init(true, nullptr);
  Start();
  CCommunicatedValue* ch5 = elements.NewValue();
  elements.readable[5] = ch5;
  d.oobChannels = {9, 5};
  std::thread driver([&] { EXPECT_TRUE(d.NotifyOOBData()); });
  driver.join();
  EXPECT_FALSE(d.NotifyOOBData());  // one message at a time
  ASSERT_TRUE(PumpUntil([&] { return !(d.Status.load() & csOOBPosted); }));
  EXPECT_EQ(1, elements.stored[ch5->Index]);
  EXPECT_EQ(1, elements.Count(ch5->Index, deCommunicated));
  EXPECT_EQ(1, elements.Count(ch5->Index, deChange));  // the store changed it
  EXPECT_EQ(2u, elements.TakeEvents().size());          // channel 9 names nothing
}

// A communicator forgotten (and freed) while its notification is queued:
// the message is dropped.
TEST_F(CoreFixture, NotificationForForgottenCommunicatorDropped) {
  TTestCommunicator& keep = AddComm("keep");
  auto gone = std::make_unique<TTestCommunicator>(&calls, "gone");
  gone->Init(true, nullptr);
  Start();
  core.RegisterDataCommunicator(gone.get());
  CCommunicatedValue* v = elements.NewValue();
  CCommunicatedValue* w = elements.NewValue();
  ASSERT_TRUE(gone->MarkInput(v, 0, false));
  ASSERT_TRUE(keep.MarkInput(w, 1, false));
  gone->later = true;
  keep.later = true;
  ASSERT_TRUE(Step());  // both wait
  gone->CompleteInputs();  // posts 1284 naming it
  core.ForgetTimeStepTracker(gone.get());
  EXPECT_EQ(nullptr, gone->Core.load());
  EXPECT_EQ(&keep, core.InputListHead);
  EXPECT_EQ(nullptr, keep.NextInput);
  gone->Done();
  gone.reset();
  PumpAll();  // the stale message must not touch the freed communicator
  EXPECT_EQ(clsInputRequest, core.State);
  EXPECT_EQ(0, elements.Count(v->Index, deCommunicated));
  keep.CompleteInputs();
  ASSERT_TRUE(PumpUntil([&] { return Finished(); }));
  EXPECT_EQ(1, elements.Count(w->Index, deCommunicated));
}

// Four data sources complete each input request from their own threads
// and notify, twice, while the core collects: no notification is lost (a
// lost one would leave a step waiting, as no time-out is played).
TEST_F(CoreFixture, FourDriverThreadsLoseNothing) {
  constexpr int kSources = 4;
  constexpr int kValuesEach = 8;
  constexpr int kSteps = 60;
  std::vector<std::vector<CCommunicatedValue*>> values(kSources);
  for (int s = 0; s < kSources; ++s) {
    TTestCommunicator& c = AddComm("src" + std::to_string(s), false);
    c.later = true;
  }
  for (int s = 0; s < kSources; ++s)
    for (int i = 0; i < kValuesEach; ++i) values[s].push_back(elements.NewValue(60000));
  TTestInstrument& reader = host.Add(calls, "reader");
  reader.onPrepare = [&](TTestInstrument& i) {
    i.stateFlags |= isfPrepared;
    for (int s = 0; s < kSources; ++s)
      for (CCommunicatedValue* v : values[s]) comms[s]->MarkInput(v, 0, false);
  };
  reader.onActivate = [](TTestInstrument& i) { i.stateFlags &= ~isfPrepared; };
  Start();
  for (auto& c : comms) c->StartSource();
  for (int step = 0; step < kSteps; ++step) {
    Queue(0);
    PostStep();
    ASSERT_TRUE(PumpUntil([&] { return Finished(); }, 20000)) << "step " << step;
  }
  for (auto& c : comms) c->StopSource();
  for (int s = 0; s < kSources; ++s)
    for (CCommunicatedValue* v : values[s]) {
      EXPECT_EQ(kSteps, elements.Count(v->Index, deCommunicated));
      EXPECT_EQ(kSteps, elements.stored[v->Index]);
      EXPECT_EQ(0, elements.Count(v->Index, deTimeout));
    }
  EXPECT_EQ(kSteps, reader.activations);
  EXPECT_FALSE(core.Flags.load() & cfInputTimedOut);
}

// A pass that also collects requested values leaves the direction open
// while a sent value is unanswered: a notice left over from the step
// before must not end the wait for this step's values.
TEST_F(CoreFixture, UnansweredSentValuesKeepACollectingPassOpen) {
  TTestCommunicator& d = AddComm("d");
  d.later = true;
  Start();
  CCommunicatedValue* a = elements.NewValue();
  CCommunicatedValue* b = elements.NewValue();
  ASSERT_TRUE(d.MarkInput(a, 0, false));
  ASSERT_TRUE(d.MarkInput(b, 1, false));
  d.IssueInputRequests(true);
  ASSERT_EQ(2u, d.PendingInputs());
  DWORD minT = 0, maxT = 0;
  EXPECT_FALSE(d.ProcessInputFinalized(false, true, minT, maxT));  // nothing answered yet
  d.CompleteInputsWhere([&](CCommunicatedValue* v) { return v == a; });
  EXPECT_FALSE(d.ProcessInputFinalized(false, true, minT, maxT));
  EXPECT_EQ(1, elements.Count(a->Index, deCommunicated));
  EXPECT_EQ(0, elements.Count(b->Index, deCommunicated));
  d.CompleteInputsWhere([](CCommunicatedValue*) { return true; });
  EXPECT_TRUE(d.ProcessInputFinalized(false, true, minT, maxT));
  EXPECT_EQ(1, elements.Count(b->Index, deCommunicated));
}

}  // namespace qk_core_test
