// Data events of data elements: binding the own event procedures through
// the scheduler, raising each event code with the parameters of the own
// and the section procedure, the handler bits, writes to bidirectional
// channels, remote writes through the RPC queue, and the instruments
// registered to be activated on change.
#include <gtest/gtest.h>

#include <string>

#include "element_fixture.h"
#include "qk_expr/engine.h"

namespace {

using namespace qk_test;
using namespace qk_expr;

struct EventTest : ::testing::Test {
  CElementCompiler c;
  CDataElementSection* s = nullptr;

  void SetUp() override {
    s = c.Section("data");
    ASSERT_NE(s, nullptr);
  }
  void Bind(const char* name, DWORD id) { c.Scheduler.Ids[{s, name}] = id; }
  // The invocations since the last call: "id(arguments)", the arguments as
  // their texts, a by-reference argument as "&element". The argument values
  // are emptied first, so that a call shows what it was given.
  std::vector<std::string> Calls(int arguments) {
    std::vector<std::string> out;
    for (const auto& call : c.Scheduler.Invocations) {
      std::string text = std::to_string(call.MethodId) + "(";
      for (int i = 0; i < arguments && call.Arguments[i].Type != qk_def::vtEmpty; ++i) {
        const TValue& v = call.Arguments[i];
        if (i) text += ",";
        if (IsByReference(v.Type)) {
          auto* p = static_cast<TParameter*>(v.BufBlock);
          text += "&" + std::string(p->DataElement->GetId2().Text);
          if (p->Flag == pfArray) text += "[]";
        } else {
          text += Text(v);
        }
      }
      out.push_back(text + ")");
    }
    c.Scheduler.Invocations.clear();
    for (auto& a : s->Arguments) SetValueType(&a, qk_def::vtEmpty, 0, nullptr);
    return out;
  }
};

TEST_F(EventTest, RemapMethodsBindsOwnProceduresAndSetsHandlerBits) {
  auto* temp = c.Element(s, "Temp", qk_def::vtLongReal);
  auto* pole = c.Element(s, "Pole", qk_def::vtBoolean, true, 0, 3);
  auto* buffer = c.Element(s, "Buf", qk_def::vtBuffer);
  auto* comm = c.Element(s, "Comm", qk_def::vtString);
  Bind("On_Temp_Change#", 101);
  Bind("On_Temp_WriteRequest#", 105);
  Bind("On_Pole_Activate#IC", 200);
  Bind("On_Buf_Change#", 301);
  s->EventMethodIds[seScalarDataCommunicated + vgString] = 414;
  s->RemapMethods(s);
  EXPECT_EQ(temp->EventProcIds[epChange], 101u);
  EXPECT_EQ(temp->EventProcIds[epWriteRequest], 105u);
  EXPECT_EQ(temp->EventProcIds[epActivate], kNoHandle);
  EXPECT_EQ(temp->RTFlags & (rtfChangeProcs | rtfChangeOrCommProcs), rtfChangeProcs | rtfChangeOrCommProcs);
  EXPECT_EQ(pole->EventProcIds[epActivate], 200u);
  EXPECT_EQ(pole->RTFlags & (rtfChangeProcs | rtfChangeOrCommProcs), 0u);
  // A buffer binds its procedures but sets no handler bits.
  EXPECT_EQ(buffer->EventProcIds[epChange], 301u);
  EXPECT_EQ(buffer->RTFlags & (rtfChangeProcs | rtfChangeOrCommProcs), 0u);
  // The section's Communicated procedure of the string group.
  EXPECT_EQ(comm->RTFlags & (rtfChangeProcs | rtfChangeOrCommProcs), rtfChangeOrCommProcs);
  // The scheduler was asked by name in the element's section.
  bool askedArray = false;
  for (const auto& q : c.Scheduler.Questions) askedArray |= q.Section == s && q.Name == "On_Pole_Change#I";
  EXPECT_TRUE(askedArray);
  // The event index of the scheduler's table gives the name.
  EXPECT_EQ(temp->GetIdOfEventName(55), 101u);    // scalar numerical DataChange
  EXPECT_EQ(temp->GetIdOfEventName(61), 105u);    // scalar WriteRequest
  EXPECT_EQ(pole->GetIdOfEventName(47), 200u);   // array Activate
  EXPECT_EQ(pole->GetIdOfEventName(44), kNoHandle);  // scalar Activate: "On_Pole_Activate#C"
  EXPECT_EQ(temp->GetIdOfEventName(50), kNoHandle);
}

TEST_F(EventTest, NotifyDataEventRunsOwnThenSectionProcedure) {
  auto* x = c.Element(s, "x", qk_def::vtLongReal);
  for (DWORD e = 0; e < kEventProcCount; ++e) x->EventProcIds[e] = 10 + e;
  const DWORD n = vgNumerical;
  s->EventMethodIds[seScalarActivate + n] = 20;
  s->EventMethodIds[seStartup] = 21;
  s->EventMethodIds[seTerminate] = 22;
  s->EventMethodIds[seScalarDataChange + n] = 23;
  s->EventMethodIds[seScalarWriteRequest + n] = 25;
  s->EventMethodIds[seScalarDataTimeout + n] = 27;
  s->EventMethodIds[seScalarDataCommunicated + n] = 28;
  x->UpdateBoundEvents();
  const struct {
    DWORD code;
    DWORD rt;
    bool asBoolean;
    std::vector<std::string> calls;
  } cases[] = {
      {decActivate, 0, false, {"10(7)", "20(&x,7)"}},
      {decStartup, 0, false, {"21(7)"}},
      {decTerminate, 0, true, {"22(true)"}},
      {decChangeAfterStore, 0, false, {}},
      {decChangeAfterStore, rtfChangeProcs, false, {"11(7)", "23(&x,7)"}},
      {decChangeAfterStore, rtfChangeProcs | rtfCommunicated, false, {}},
      {decChangeAfterStore, rtfMarkRefused, false, {"11(7)", "23(&x,7)"}},
      {decChangeFromKernel, 0, false, {}},
      {decChangeFromKernel, rtfChangeProcs, false, {"11(7)", "23(&x,7)"}},
      {decWriteRequest, 0, false, {}},
      {decWriteRequest, rtfCommunicated, false, {"14(7)", "25(&x,7)"}},
      {decChangeAfterWrite, rtfChangeProcs, false, {"11(7)", "23(&x,7)"}},
      {decTimeout, 0, false, {"12(7)", "27(&x,7)"}},
      {decCommunicated, 0, false, {"13(7)", "28(&x,7)"}},
  };
  for (const auto& k : cases) {
    x->RTFlags = k.rt;
    x->NotifyDataEvent(k.code, kWholeElement, k.asBoolean, true, 7, false);
    EXPECT_EQ(Calls(2), k.calls) << "code " << k.code << " rt " << k.rt;
  }
  // An array's procedures get the index.
  auto* a = c.Element(s, "a", qk_def::vtString, true, 0, 9);
  a->EventProcIds[epTimeout] = 40;
  s->EventMethodIds[seArrayDataTimeout + vgString] = 41;
  a->UpdateBoundEvents();
  a->NotifyDataEvent(decTimeout, 4, false, false, 0, false);
  EXPECT_EQ(Calls(3), (std::vector<std::string>{"40(4,0)", "41(&a[],4,0)"}));
  EXPECT_EQ(s->Parameters[0].Index, 4);
}

// The binding records which events have a procedure; an event without one
// runs nothing, and binding again follows the ids.
TEST_F(EventTest, OnlyEventsWithABoundProcedureRunOne) {
  auto* x = c.Element(s, "x", qk_def::vtLongReal);
  auto* flag = c.Element(s, "flag", qk_def::vtBoolean);
  auto* a = c.Element(s, "a", qk_def::vtString, true, 0, 9);
  // Nothing is bound before the first binding.
  for (CDataElement* e : {x, flag, a}) e->NotifyDataEvent(decActivate, kWholeElement, false, false, 7, false);
  EXPECT_EQ(Calls(2), (std::vector<std::string>{}));
  Bind("On_x_Activate#C", 100);
  s->EventMethodIds[seScalarDataTimeout + vgNumerical] = 27;
  s->EventMethodIds[seArrayActivate + vgString] = 31;
  s->EventMethodIds[seTerminate] = 22;
  s->RemapMethods(s);
  const struct {
    CDataElement* element;
    DWORD code;
    std::vector<std::string> calls;
  } cases[] = {
      {x, decActivate, {"100(7)"}},         // own only
      {x, decTimeout, {"27(&x,7)"}},        // the section's, numerical group
      {x, decCommunicated, {}},             // none
      {x, decTerminate, {"22(7)"}},         // the section's own event
      {flag, decTimeout, {}},               // another value group
      {flag, decActivate, {}},
      {a, decActivate, {"31(&a[],2147483647,7)"}},  // the array slot of the string group
      {a, decTimeout, {}},
  };
  for (const auto& k : cases) {
    k.element->NotifyDataEvent(k.code, kWholeElement, false, false, 7, false);
    EXPECT_EQ(Calls(3), k.calls) << k.element->GetId2().Text << " code " << k.code;
  }
  // A type given after the binding: the event finds its new group's slot.
  flag->Type = qk_def::vtLongReal;
  flag->NotifyDataEvent(decTimeout, kWholeElement, false, false, 7, false);
  EXPECT_EQ(Calls(2), (std::vector<std::string>{"27(&flag,7)"}));
  // An element that joins the section later (as a remote section's do)
  // takes the section's procedures without a binding by name.
  auto* late = c.Element(s, "late", qk_def::vtLongReal);
  late->InitElement(s);
  late->NotifyDataEvent(decTimeout, kWholeElement, false, false, 7, false);
  EXPECT_EQ(Calls(2), (std::vector<std::string>{"27(&late,7)"}));
  // Binding again after the procedures went away: nothing runs.
  c.Scheduler.Ids.clear();
  std::fill(std::begin(s->EventMethodIds), std::end(s->EventMethodIds), kNoHandle);
  s->RemapMethods(s);
  for (const auto& k : cases) k.element->NotifyDataEvent(k.code, kWholeElement, false, false, 7, false);
  EXPECT_EQ(Calls(3), (std::vector<std::string>{}));
}

TEST_F(EventTest, WritesRaiseWriteRequestAndChange) {
  auto* x = c.Element(s, "x", qk_def::vtLongReal);
  x->EventProcIds[epChange] = 11;
  x->EventProcIds[epWriteRequest] = 14;
  x->UpdateBoundEvents();
  x->RTFlags = rtfChangeProcs | rtfCommunicated;
  ASSERT_TRUE(x->SetValueIndex(Real(5), kWholeElement, 0, nullptr));
  EXPECT_EQ(Calls(1), (std::vector<std::string>{"14(0)", "11(0)"}));
  // The same value again is no change.
  ASSERT_TRUE(x->SetValueIndex(Real(5), kWholeElement, 0, nullptr));
  EXPECT_EQ(Calls(1), (std::vector<std::string>{"14(0)"}));
  // A bidirectional readable channel: the request, never the change.
  x->Kind |= dkInput | dkOutput | dkReadableOnDemand;
  ASSERT_TRUE(x->SetValueIndex(Real(6), kWholeElement, 0, nullptr));
  EXPECT_EQ(Calls(1), (std::vector<std::string>{"14(0)"}));
  x->Kind &= ~(dkInput | dkOutput | dkReadableOnDemand);
  // A remote client's write: the change procedure goes through the RPC
  // queue (the request runs where it is).
  char msg[256] = "";
  ASSERT_TRUE(x->SetValueErrorStringInternal(255, msg, Real(9), kWholeElement, smDefaultSource, true));
  EXPECT_EQ(Calls(1), (std::vector<std::string>{"14(0)"}));
  ASSERT_EQ(c.ProjectManager.Calls.size(), 1u);
  EXPECT_EQ(c.ProjectManager.Calls[0].Kind, 3u);
  EXPECT_EQ(c.ProjectManager.Calls[0].Section, s);
  EXPECT_EQ(c.ProjectManager.Calls[0].MethodId, 11u);
  EXPECT_EQ(c.ProjectManager.Calls[0].Count, 1u);
  EXPECT_TRUE(x->RTFlags & rtfModifiedExternally);
  // A store of a changed value raises Change after store.
  ASSERT_TRUE(x->StoreValueErrorStringInternal(255, msg, Real(10), kWholeElement, nullptr, false, false, true));
  EXPECT_EQ(Calls(1), (std::vector<std::string>{}));  // communicated: only with marking refused
  x->RTFlags &= ~rtfCommunicated;
  ASSERT_TRUE(x->StoreValueErrorStringInternal(255, msg, Real(11), kWholeElement, nullptr, false, false, true));
  EXPECT_EQ(Calls(1), (std::vector<std::string>{"11(0)"}));
  EXPECT_FALSE(x->RTFlags & rtfModifiedExternally);
}

TEST_F(EventTest, ClientsAreWokenForExportedSections) {
  auto* x = c.Element(s, "x", qk_def::vtLongReal);
  std::vector<std::string> log;
  CTestKernel kernel("k", &log);
  c.Links.Kernel = &kernel;
  x->RTFlags |= rtfChangeProcs;
  char msg[256] = "";
  x->StoreValueErrorStringInternal(255, msg, Real(1), 0, nullptr, false, false, true);
  EXPECT_EQ(kernel.Signals, 0u);  // not exported
  s->Scope |= scExported;
  x->StoreValueErrorStringInternal(255, msg, Real(2), 0, nullptr, false, false, true);
  EXPECT_EQ(kernel.Signals, 0u);  // no client connected
  s->ConnectedClients = 1;
  x->StoreValueErrorStringInternal(255, msg, Real(3), 0, nullptr, false, false, true);
  EXPECT_EQ(kernel.Signals, 1u);
  x->StateFlags |= sfDataFlowOn;
  x->CheckIfClientsShouldBeNotified();
  EXPECT_EQ(kernel.Signals, 1u);
  c.Links.Kernel = nullptr;
}

TEST_F(EventTest, InstrumentsToNotify) {
  auto* x = c.Element(s, "x", qk_def::vtLongReal);
  std::vector<CTestInstrument*> made;
  for (int i = 0; i < 20; ++i) made.push_back(new CTestInstrument("i"));
  made[3]->OwnTimer = true;
  for (auto* i : made) x->RegisterInstrumentToNotify(i);
  ASSERT_NE(x->PReceivers, nullptr);
  EXPECT_EQ(x->PReceivers->Count, 20u);
  EXPECT_EQ(x->PReceivers->Capacity, 32u);
  EXPECT_EQ(x->PReceivers->Items[0], made[0]);
  EXPECT_EQ(x->PReceivers->Items[3], nullptr);  // driven by its own timer
  EXPECT_EQ(x->PReceivers->Items[19], made[19]);
  auto* passive = c.Element(s, "p", qk_def::vtLongReal);
  passive->RTFlags |= rtfPassive;
  passive->RegisterInstrumentToNotify(made[0]);
  EXPECT_EQ(passive->PReceivers, nullptr);
  for (auto* i : made) delete i;
}

}  // namespace
