// The suite of the alarm viewer's tests on the real core: the host of the
// basic instruments started once for a suite, in UTC, running the
// fixture tests/data/alarms.qk from its run directory (where the alarm
// databases are written), and a test instrument that the model registers
// its receivers for: it keeps the alarm events the core delivers.
//
// Threads: the GUI thread (the test's). Errors: a failed host start or run
// fails the suite.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "qk_comp/compiler.h"
#include "qk_expr/notify.h"
#include "qk_vinst/instrument.h"
#include "section_compiler.h"
#include "test_host.h"
#include "qk_expr/element.h"
#include "vi_aldlg/model.h"
#include "vi_dlg/names.h"

namespace vi_alarmview_test {

using qk::DWORD;
using qk::INT;

// One alarm event as the test instrument received it.
struct TSeenEvent {
  std::string Element;
  qk_expr::TAlarmEvent Event = qk_expr::aeSetOff;
  qk_expr::TAlarmEvent Limit = qk_expr::aeNoLimit;
  qk_def::CUTC SetOff;
};

// An instrument outside the application's tree, on its compiler: the
// receiver the model registers.
class CAlarmReceiver : public qk_vinst::CInstrument {
 public:
  std::vector<TSeenEvent> Events;
  void DENotify(DWORD kind, qk_expr::CDataElement* element, void* data) override {
    if (kind != qk_expr::denkAlarmEvents || data == nullptr || element == nullptr) return;
    const auto* n = static_cast<const qk_expr::TAlarmEventNotify*>(data);
    char name[256] = {};
    element->GetLongId(sizeof name - 1, name);
    for (DWORD i = 0; i < n->Count && i < qk_expr::kAlarmEventNotifyMax; ++i)
      Events.push_back({name, n->Events[i].Event, n->Events[i].Limit, n->Events[i].SetOffTime});
  }
  std::size_t Count(qk_expr::TAlarmEvent event) const {
    std::size_t c = 0;
    for (const TSeenEvent& e : Events) c += e.Event == event;
    return c;
  }
};

class CAlarmHostSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    gHost = new vi_basic_test::CTestHost;
    // The class map names the plug-in too.
    gHost->RunDirFiles.push_back(std::string(QK_RUN_DIR) + "/vi_alarmview.so");
    ASSERT_TRUE(gHost->Start()) << gHost->Error;
    const std::string app = vi_basic_test::ReadFile(vi_basic_test::FixturePath("alarms.qk"));
    ASSERT_TRUE(vi_basic_test::RunText(*gHost, "alarms", w32::Cp1250ToUtf8(app))) << gHost->Error;
  }
  static void TearDownTestSuite() {
    delete gHost;
    gHost = nullptr;
  }
  void SetUp() override {
    qk_vinst::CInstrument* panel = gHost->TopInstrument("main");
    ASSERT_NE(panel, nullptr);
    Receiver.PCompiler = panel->PCompiler;
    Model.Engine = panel->PCompiler;
    Model.Viewer = &Receiver;
  }
  void TearDown() override {
    Model.ForgetAlarmList();
    Model.Release();
    Model.Clear();
  }

  // The level's step a sequencer period (the fixture's variable step).
  static void SetStep(qk_expr::CExpressionEngine* engine, float step) {
    qk_expr::CDataElement* e = vi_dlg::IdentifyElement(engine, "step");
    ASSERT_NE(e, nullptr);
    qk_def::TValue v;
    qk_def::InitValue(&v);
    qk_def::SetValueReal(&v, step);
    ASSERT_TRUE(e->SetValueIndex(v, 0, kValueAttribute, nullptr));
    qk_def::DoneValue(&v);
  }
  static constexpr DWORD kValueAttribute = 31;

  // A group of the model with the given entries.
  void AddGroup(const char* name, std::initializer_list<const char*> entries) {
    auto* g = new vi_dlg::CViewerGroup;
    vchtool::SetText(g->Name, name);
    for (const char* e : entries) {
      auto* item = new vchart::CGroupItem;
      vchtool::SetText(item->Name, e);
      g->EnsureItems().Append(item);
    }
    Model.Groups.Append(g);
  }
  std::vector<std::string> ListNames() const {
    std::vector<std::string> names;
    for (const vi_alarmview::CAlarmListItem* i = Model.AlarmList.First(); i != nullptr;
         i = vi_alarmview::CAlarmItemList::Next(i))
      names.emplace_back(i->Name);
    return names;
  }

  static inline vi_basic_test::CTestHost* gHost = nullptr;
  CAlarmReceiver Receiver;
  vi_aldlg::CAlarmViewerModel Model;
};

}  // namespace vi_alarmview_test
