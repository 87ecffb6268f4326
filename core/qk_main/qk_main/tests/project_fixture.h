// Shared pieces of the project manager's tests: a bounded message pump, a
// manager that records what its window receives and what it hands to the
// network browser, and a module whose Open answers what it is told.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qk_err/codes.h"
#include "qk_main/core.h"
#include "qk_main/project_manager.h"
#include "testkit/time_scale.h"
#include "utilkit/storage_new.h"
#include "w32/message.h"

namespace pmtest {

using qk::DWORD;

// What a remote section or module answers while its server's compile is
// still on its way.
inline constexpr DWORD kPending = qk_err::ecCompileProjectWait;

// Dispatches the thread's messages until pred holds; false after a bounded
// time without it.
inline bool PumpProjectUntil(const std::function<bool()>& pred, int timeoutMs = 20000) {
  const auto end = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::milliseconds(timeoutMs));
  for (;;) {
    w32::MSG msg{};
    while (w32::PeekMessageW(&msg, nullptr, 0, 0, w32::PM_REMOVE)) {
      w32::DispatchMessageW(&msg);
      if (pred()) return true;
    }
    if (pred()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

struct TPosted {
  qk::UINT Msg;
  qk::WPARAM WParam;
  qk::LPARAM LParam;
};

// A compile error the manager was given: its source position and code.
struct TCompileErrorAt {
  qk::INT Position;
  DWORD Code;
};

class CProbeManager : public qk_main::CMainProjectManager {
 public:
  std::vector<TPosted> Posted;
  std::vector<std::string> Scanned, Forgotten;
  std::vector<std::uint32_t> ScannedAddresses, ForgottenAddresses;
  // Whether a browser takes the names to look for.
  bool BrowserRuns = true;
  std::vector<TCompileErrorAt> CompileErrors;
  bool LocalRange = false;

  void AddCompileError(qk_main::CProjectElement* element, qk::INT position, DWORD code, DWORD labelHigh,
                       const char* label, DWORD messageHigh, const char* message) override {
    CompileErrors.push_back(TCompileErrorAt{position, code});
    qk_main::CMainProjectManager::AddCompileError(element, position, code, labelHigh, label, messageHigh, message);
  }

  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override {
    Posted.push_back(TPosted{msg, wParam, lParam});
    return qk_main::CMainProjectManager::ReceiveMsg(msg, wParam, lParam, result);
  }
  bool Received(qk::UINT msg) const {
    for (const TPosted& p : Posted)
      if (p.Msg == msg) return true;
    return false;
  }

 protected:
  bool ScanName(DWORD high, const char* name) override {
    Scanned.emplace_back(name, high);
    return BrowserRuns;
  }
  void ForgetScannedName(DWORD high, const char* name) override { Forgotten.emplace_back(name, high); }
  void ScanAddress(std::uint32_t address) override { ScannedAddresses.push_back(address); }
  void ForgetScannedAddress(std::uint32_t address) override { ForgottenAddresses.push_back(address); }
  bool RangeIsLocal(std::uint32_t, std::uint32_t) override { return LocalRange; }
};

// A local module whose Open answers Answer and remembers its client.
class CProbeModule : public qk_main::CLocalModule {
 public:
  DWORD Answer = 0;
  qk_main::CLogInADPHandler* Client = nullptr;
  DWORD Argument = 0;
  DWORD Open(DWORD argument, qk_main::CLogInADPHandler* client) override {
    Argument = argument;
    Client = client;
    return Answer;
  }
};

// A manager with its window, made for a test and ended after it.
class ManagerFixture : public ::testing::Test {
 protected:
  CProbeManager* manager = nullptr;

  void SetUp() override {
    manager = new CProbeManager;
    ASSERT_TRUE(manager->Init());
  }
  void TearDown() override {
    if (manager != nullptr) manager->Done();
  }
};

}  // namespace pmtest
