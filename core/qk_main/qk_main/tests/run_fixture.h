// Shared pieces of the tests of a project's start, run and stop: project
// elements that answer each phase as a test scripts them and write what
// they were asked into a log, a manager that records its notifications and
// events, a log window double, and a fixture with the framework, a
// background view and the manager's window.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>

#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ipclink/sockstart.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_err/codes.h"
#include "qk_main/ide.h"
#include "qk_main/core.h"
#include "qk_main/log.h"
#include "qk_main/project_manager.h"
#include "qk_main/run_window.h"
#include "qk_main/services.h"
#include "qk_main/session.h"
#include "utilkit/storage_new.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vview.h"
#include "w32/thread.h"

namespace runtest {

using qk::DWORD;
using namespace qk_main;

// Calls of the elements, "name:R3" (phase 3 started), "name:F3" (phase 3
// polled), "name:direct" (finished at once by a cancelled stop).
using TCallLog = std::vector<std::string>;

// The top module's compiler: its phases succeed without a source (the
// scripted elements stand for the project), and its run starts at once.
class CPhaseCompiler : public qk_comp::CCompiler {
 public:
  bool CompileData(qk_vinst::TErrorRecord&, DWORD, qk_expr::CSourceTextBuffer* buffer,
                   qk_vinst::CInstrument*) override {
    return buffer != nullptr;
  }
  bool CompileCode(qk_vinst::TErrorRecord&) override { return true; }
  bool RemapCode(qk_vinst::TErrorRecord&) override { return true; }
  bool RemapRPC(qk_vinst::TErrorRecord&) override { return true; }
  bool Initialize(qk_vinst::TErrorRecord&) override { return true; }
  bool Run(DWORD, char*) override {
    Flags |= qk_comp::kModeInitialized;
    return true;
  }
  void Stop(qk::BYTE) override {}
  void Finalize(qk::BYTE) override { Flags &= ~qk_comp::kModeInitialized; }
};
inline qk_comp::CCompiler* MakePhaseCompiler() { return new CPhaseCompiler; }

// An environment that loads every module as an empty source of its own.
class CEmptySourceIDE : public CIDE {
 public:
  DWORD LoadModule(CProjectElement*, CProjectElement*, qk_expr::CSourceTextBuffer*& buffer) override {
    source_.Init(text_, 0);
    buffer = &source_;
    return 0;
  }

 private:
  char text_[1] = {};
  qk_comp::CLinkBuffer source_;
};

// An element ended by its tree (Done without its destructor): only
// trivially destructible members.
class CScriptedElement : public CProjectElement {
 public:
  char Name[16] = {};
  TCallLog* Calls = nullptr;
  DWORD RealizeAnswer[kPhaseCount + 1] = {};
  DWORD FinishAnswer[kPhaseCount + 1] = {};
  DWORD PendingPolls[kPhaseCount + 1] = {};  // pending answers before FinishAnswer
  const std::function<void(DWORD)>* OnRealize = nullptr;

  DWORD Realize(DWORD phase) {
    Record("R", phase);
    if (OnRealize != nullptr) (*OnRealize)(phase);
    return RealizeAnswer[phase];
  }
  DWORD Finished(DWORD phase) {
    Record("F", phase);
    if (PendingPolls[phase] != 0) {
      --PendingPolls[phase];
      return qk_err::ecCompileProjectWait;
    }
    return FinishAnswer[phase];
  }
  void Record(const char* what, DWORD phase) {
    if (Calls != nullptr) Calls->push_back(std::string(Name) + ":" + what + std::to_string(phase));
  }
  DWORD CompileData() override { return Realize(1); }
  DWORD DataCompiled() override { return Finished(1); }
  DWORD RemapData() override { return Realize(2); }
  DWORD DataSatisfied() override { return Finished(2); }
  DWORD CompileCode() override { return Realize(3); }
  DWORD CodeCompiled() override { return Finished(3); }
  DWORD RemapCode() override { return Realize(4); }
  DWORD CodeSatisfied() override { return Finished(4); }
  DWORD RemapRPC() override { return Realize(5); }
  DWORD RPCSatisfied() override { return Finished(5); }
  DWORD Initialize() override { return Realize(6); }
  DWORD IsInitialized() override { return Finished(6); }
  DWORD Run() override { return Realize(7); }
  DWORD IsRunning() override { return Finished(7); }
  DWORD PrepareStop(bool) override { return Realize(8); }
  DWORD IsStopPrepared() override { return Finished(8); }
  DWORD Stop(bool) override { return Realize(9); }
  DWORD IsStopped() override { return Finished(9); }
  DWORD Finalize(bool) override { return Realize(10); }
  DWORD IsFinalized() override { return Finished(10); }
};

struct TNotification {
  DWORD Event, Value, Further;
};

class CRunProbe : public CMainProjectManager {
 public:
  std::vector<TNotification> Notified;
  std::vector<std::pair<DWORD, DWORD>> Events;  // kind, code of ReceiveEvent (idle events left out)
  std::vector<DWORD> States;
  std::vector<std::string> Boxes;
  std::function<void(DWORD)> OnNotify;
  int FlushMessages = 0;

  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override {
    if (msg == kMsgFlushLog) ++FlushMessages;
    return CMainProjectManager::ReceiveMsg(msg, wParam, lParam, result);
  }

  void NotifyEvent(DWORD event, DWORD value, std::uintptr_t object, DWORD further) override {
    Notified.push_back(TNotification{event, value, further});
    if (OnNotify) OnNotify(event);
    CMainProjectManager::NotifyEvent(event, value, object, further);
  }
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event->Kind != vcore::evException) Events.emplace_back(event->Kind, event->Code);
    CMainProjectManager::ReceiveEvent(event);
  }
  size_t Count(DWORD event) const {
    size_t n = 0;
    for (const TNotification& t : Notified) n += t.Event == event ? 1 : 0;
    return n;
  }

 protected:
  // Recorded, and sent on to the administration connection when a test
  // gave the core one.
  void ReportState(DWORD state) override {
    States.push_back(state);
    std::fprintf(stderr, "state %u\n", state);
    CMainProjectManager::ReportState(state);
  }
  void ShowRuntimeErrorBox(const char* name, const char* text) override {
    Boxes.push_back(std::string(name) + "|" + text);
    CMainProjectManager::ShowRuntimeErrorBox(name, text);
  }
};

// The log window: what reaches it, in order (GUI thread only).
class CLogDouble : public CLogWindowLink {
 public:
  struct TLine {
    DWORD Kind;
    bool WithTime;
    std::string Text;
  };
  std::vector<TLine> Lines;
  int Shown = 0;
  void AddEntry(DWORD kind, bool withTime, const char* text) override {
    Lines.push_back(TLine{kind, withTime, text});
  }
  void ShowAfterRun() override { ++Shown; }
};

class RunFixture : public ::testing::Test {
 protected:
  CRunProbe* manager = nullptr;
  view::CBackground background;
  TCallLog calls;
  TCompilerMaker savedMaker = nullptr;
  CEmptySourceIDE environment;

  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    ASSERT_EQ(0u, vnet::StartupSockets());
    savedMaker = SetCompilerMaker(MakePhaseCompiler);
    IDEInitialized(&environment);
    QKThreadId = w32::GetCurrentThreadId();
    PBackground = &background;
    manager = new CRunProbe;
    ASSERT_TRUE(manager->Init());
  }
  void TearDown() override {
    if (GetProjectManager() == manager) SetProjectManager(nullptr);
    PLog = nullptr;
    manager->Done();
    PBackground = nullptr;
    LoginLevel = 0;
    SetCompilerMaker(savedMaker);
    if (PIDE == &environment) IDEInitialized(nullptr);
    environment.Done();
    vnet::CleanupSockets();
  }

  // A local element of the manager's runnable list.
  CScriptedElement* AddElement(const char* name) {
    EXPECT_TRUE(manager->CreateElementSections());
    auto* e = utilkit::StorageNew<CScriptedElement>();
    std::snprintf(e->Name, sizeof e->Name, "%s", name);
    e->Calls = &calls;
    e->Manager = manager;
    e->ElementFlags |= efLocal;
    manager->ElementTree.SetSection(manager->LocalModules);
    e->SetIdAddress(e->Name, static_cast<DWORD>(std::strlen(e->Name)));
    EXPECT_TRUE(manager->AddRunnableElement(e));
    return e;
  }

  // Pumps the framework (messages, queued events) until pred holds.
  template <typename Pred>
  bool PumpUntil(Pred pred, int timeoutMs = 20000) {
    return vtest::PumpUntil(pred, timeoutMs);
  }
  // Runs the top-level loop (idle events included) until pred holds; start
  // runs once inside the loop first.
  bool RunLoopUntil(const std::function<bool()>& pred, const std::function<void()>& start = {},
                    int timeoutMs = 20000) {
    bool ok = false;
    QTimer poll;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (pred()) {
        ok = true;
        poll.stop();
        view::Quit(0);
      } else if (std::chrono::steady_clock::now() > deadline) {
        poll.stop();
        view::Quit(1);
      }
    });
    if (start) QTimer::singleShot(0, start);
    poll.start(2);
    view::Run();
    return ok;
  }
};

}  // namespace runtest
