// Test doubles of the alarm tests: a scripted tick count; the scheduler's
// alarm notification as the runtime services will build it (the event
// record from the state word, the event procedures, notification kind 4)
// on top of the recording test scheduler; the history database's alarmed
// element, answering alarm history from a script and entered as the
// creator of the alarm kinds; the remote section of a server mirror; the
// local section that publishes an alarm section; and a receiver of the
// confirmation requests (notification kind 5).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "expression_fixture.h"
#include "qk_data/alarm.h"
#include "qk_expr/factory.h"
#include "qk_expr/runtime_links.h"

namespace qk_test {

inline DWORD gAlarmTicks = 0;
inline DWORD ScriptedAlarmTicks() { return gAlarmTicks; }

// The scheduler's alarm-event notification, recording each record it
// builds for one alarmed expression.
class CAlarmScheduler : public CTestScheduler {
 public:
  std::vector<qk_expr::TAlarmEventNotify> Notifications;

  void RealizeNotificationOfAlarmEvents(qk_expr::CDataElement* element) override {
    qk_expr::TAlarmEventNotify n;
    auto* e = dynamic_cast<qk_data::CAlarmedExpression*>(element);
    if (e != nullptr && e->PExpressionEngine != nullptr && AlarmEventRecord(e, n)) Notifications.push_back(n);
    CTestScheduler::RealizeNotificationOfAlarmEvents(element);
  }

  // The events of the last notification as "S1 F3" (set-off or finish and
  // limit index), "" without one since the last call.
  std::string TakeEvents() {
    std::string s;
    for (const qk_expr::TAlarmEventNotify& n : Notifications) {
      for (DWORD k = 0; k < n.Count; ++k) {
        if (!s.empty()) s += ' ';
        s += n.Events[k].Event == qk_expr::aeSetOff ? 'S' : 'F';
        s += char('0' + n.Events[k].Limit);
      }
    }
    Notifications.clear();
    return s;
  }
};

// The history database's element: answers alarm history from a script
// (an empty script gives this class's own answer) and records requests.
// A success fills the event of EventTime with the set-off flag into an
// alarm record; no data empties the record.
class CScriptedAlarmedExpression : public qk_data::CAlarmedExpression {
 public:
  struct TRequest {
    DWORD Request;
    DWORD Hint;
  };
  static inline std::deque<DWORD> Answers;
  static inline std::vector<TRequest> Requests;
  static inline qk_def::CUTC EventTime;

  DWORD GetAlarmEvent(DWORD request, const qk_def::CUTC& time, qk_expr::TSequentialState* state, DWORD hint,
                      qk_expr::CHistoricalValueInfo* info) override {
    Requests.push_back({request, hint});
    if (Answers.empty()) return CAlarmedExpression::GetAlarmEvent(request, time, state, hint, info);
    const DWORD r = Answers.front();
    Answers.pop_front();
    if (r == qk_expr::hrNoValue && info) info->Done();
    if (r == 0 && info && !EventTime.Empty()) {
      info->UTC = EventTime;
      if (auto* event = dynamic_cast<qk_data::CSingleEventAlarmValueInfo*>(info))
        event->AlarmFlags = qk_data::avfSetOff | (1u << qk_expr::aeHighAlarm);
    }
    return r;
  }
};

inline qk_expr::CDataElement* NewScriptedAlarmed() { return utilkit::StorageNew<CScriptedAlarmedExpression>(); }

// The remote section of a server mirror: connected or not; records the
// alarm history requests and answers from a script.
class CRemoteAlarmSection : public qk_expr::CRemoteSectionLink {
 public:
  bool Connected = true;
  DWORD Answer = 0;
  std::vector<DWORD> Requests;
  bool IsConnected() override { return Connected; }
  qk::INT CurrentServerItem() override { return -1; }
  bool CurrentServer(qk_expr::TServerDescription&) override { return false; }
  DWORD dbGetHistoricalValue(qk_expr::CDataElement*, qk_def::TValue*, qk::INT, DWORD, const qk_def::CUTC&,
                             qk_expr::TSequentialState*, DWORD&, qk_expr::CHistoricalValueInfo*) override {
    return qk_expr::hrNoValue;
  }
  DWORD dbGetAlarmEvent(qk_expr::CDataElement*, DWORD request, const qk_def::CUTC&, qk_expr::TSequentialState*, DWORD,
                        qk_expr::CHistoricalValueInfo*) override {
    Requests.push_back(request);
    return Answer;
  }
};

// The local section that publishes the alarm section: records its forced
// updates.
class CRecordingPublisher : public qk_data::CAlarmPublisher {
 public:
  std::vector<qk_data::CAlarmedExpression*> Updates;
  void PrepareForcedUpdateOfAlarmedExpression(qk_expr::CDataElementSection*,
                                              qk_data::CAlarmedExpression* element) override {
    Updates.push_back(element);
  }
};

// Receives the confirmation requests (kind 5) as delivered.
class CConfirmationReceiver : public qk_expr::CDataElementNotifyReceiver {
 public:
  struct TDelivery {
    qk_expr::CDataElement* Element;
    qk_expr::TAlarmConfirmationRequest Request;
  };
  std::vector<TDelivery> Deliveries;
  // Every call of kind 5 in its order: "start", "start immediate",
  // "notify", "end".
  std::vector<std::string> Calls;
  void StartDENotifying(qk_expr::TDENotifyKind kind, bool immediate, void*) override {
    if (kind == qk_expr::denkAlarm) Calls.push_back(immediate ? "start immediate" : "start");
  }
  void DENotify(qk_expr::TDENotifyKind kind, qk_expr::CDataElement* element, void* data) override {
    if (kind != qk_expr::denkAlarm) return;
    Calls.push_back("notify");
    if (data) {
      TDelivery d{element, {}};
      std::memcpy(static_cast<void*>(&d.Request), data, sizeof d.Request);
      Deliveries.push_back(d);
    }
  }
  void DENotified(qk_expr::TDENotifyKind kind) override {
    if (kind == qk_expr::denkAlarm) Calls.push_back("end");
  }
};

// An alarm section of the kind (alarm or alarm_and_archive) with its
// elements made by kind, inputs a and l (real) and b (boolean), the alarm
// scheduler and the scripted tick count.
struct AlarmFixture {
  CCountingCompiler c;
  CAlarmScheduler scheduler;
  qk_data::CAlarmDatabaseSection* s = nullptr;
  qk_data::CVariable* a = nullptr;
  qk_data::CVariable* b = nullptr;
  qk_data::CVariable* l = nullptr;
  qk_data::TAlarmTickSource previousTicks = nullptr;
  qk_expr::TElementCreator previousCreator = nullptr;
  char msg[kMsgHigh + 1] = "";

  explicit AlarmFixture(DWORD kind = qk_data::kAlarmedKindAll, const char* name = "alarms") {
    previousTicks = qk_data::SetAlarmTickSource(&ScriptedAlarmTicks);
    previousCreator = qk_expr::SetElementCreator(qk_expr::dcAlarmedExpression, &NewScriptedAlarmed);
    c.PScheduler = &scheduler;
    s = dynamic_cast<qk_data::CAlarmDatabaseSection*>(
        c.GlobalTree.AddSection(0, qk_expr::skHasAttributes, kind, DWORD(std::strlen(name)), name));
    EXPECT_NE(nullptr, s);
    auto* vars = c.Section("values");
    a = Input(vars, "a", qk_def::vtLongReal);
    b = Input(vars, "b", qk_def::vtBoolean);
    l = Input(vars, "l", qk_def::vtLongReal);
    CScriptedAlarmedExpression::Answers.clear();
    CScriptedAlarmedExpression::Requests.clear();
    CScriptedAlarmedExpression::EventTime.Clear();
    gAlarmTicks = 0;
  }
  ~AlarmFixture() {
    qk_data::SetAlarmTickSource(previousTicks);
    qk_expr::SetElementCreator(qk_expr::dcAlarmedExpression, previousCreator);
  }

  qk_data::CVariable* Input(qk_expr::CDataElementSection* vars, const char* name, DWORD type) {
    auto* v = c.Element<qk_data::CVariable>(vars, name, type);
    v->InitElement(vars);
    EXPECT_EQ(0u, v->CreateRunData());
    return v;
  }
  void Set(qk_data::CVariable* v, const qk_def::TValue& value) {
    EXPECT_TRUE(v->SetValueErrorString(kMsgHigh, msg, value, 0, qk_expr::smAssign, nullptr)) << msg;
  }

  // An element of the section made by kind, as the compiler makes it.
  CScriptedAlarmedExpression* Element(const char* name, DWORD type = qk_def::vtLongReal) {
    qk_expr::CDataElement* e = nullptr;
    EXPECT_TRUE(c.CreateElement(0, 0, s->Kind, false, e));
    auto* x = dynamic_cast<CScriptedAlarmedExpression*>(e);
    EXPECT_NE(nullptr, x);
    x->SetId(DWORD(std::strlen(name)), name);
    EXPECT_TRUE(c.GlobalTree.AddElementToSection(DWORD(std::strlen(name)), name, s, x));
    x->InitElement(s);  // the container's defaults, then the declared type
    qk_data::SetElementType(x, type);
    return x;
  }
  qk_data::CAlarmedExpression* Container() {
    if (s->CommonContainer == nullptr) {
      qk_expr::CDataElement* e = nullptr;
      EXPECT_TRUE(c.CreateElement(0, 0, s->Kind, false, e));
      e->PExpressionEngine = &c;
      e->Section = s;
      e->RTFlags |= qk_data::rtfCommonContainer;
      s->CommonContainer = e;
    }
    return static_cast<qk_data::CAlarmedExpression*>(s->CommonContainer);
  }
  DWORD Read(qk_data::CAlarmedExpression* e, DWORD attribute, const char* text) {
    c.SetSource(text);
    msg[0] = '\0';
    return e->ReadAttributeData(kMsgHigh, msg, attribute, 0, false);
  }
  // Attributes from source, the reading finished, run data and start.
  void Start(qk_data::CAlarmedExpression* e, const char* expression,
             const std::vector<std::pair<DWORD, const char*>>& attributes) {
    EXPECT_EQ(qk_data::kAttrDone, Read(e, qk_data::xaExpression, expression)) << msg;
    for (const auto& [attribute, text] : attributes)
      EXPECT_EQ(qk_data::kAttrDone, Read(e, attribute, text)) << attribute << " " << text << ": " << msg;
    e->ReadFinished(s, false);
    EXPECT_EQ(0u, e->CreateRunData());
    e->Initialize();
  }
  // One due evaluation in a new time step at the tick.
  void Step(qk_data::CAlarmedExpression* e, DWORD tick) {
    gAlarmTicks = tick;
    c.NextStep();
    e->Evaluate(qk_data::xfDue1 | (e->ExpressionFlags & qk_data::kEvaluatePassMask));
  }
  // A value attribute (no string: nothing to release).
  qk_def::TValue Value(qk_data::CAlarmedExpression* e, DWORD attribute) {
    qk_def::TValue v{};
    EXPECT_EQ(qk_data::kAttrDone, e->GetAttributeErrorString(kMsgHigh, msg, v, 0, attribute));
    EXPECT_NE(DWORD(qk_def::vtString), v.Type);
    return v;
  }
  std::string Attribute(qk_data::CAlarmedExpression* e, DWORD attribute) {
    qk_def::TValue v{};
    EXPECT_EQ(qk_data::kAttrDone, e->GetAttributeErrorString(kMsgHigh, msg, v, 0, attribute));
    std::string r = AsText(v);
    qk_def::DoneValue(&v);
    return r;
  }
};

inline std::string AlarmText(const vdstr::TDStringA* s) {
  const char* chars = nullptr;
  DWORD length = 0;
  utilkit::DStrGet(s, chars, length);
  return chars ? std::string(chars, length) : std::string();
}

}  // namespace qk_test
