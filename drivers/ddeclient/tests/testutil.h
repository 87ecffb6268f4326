// What the driver's tests share: a driver made for a parameter text, and a
// DDE client that records the driver's registrations in place of a
// conversation, so that the pump and the completions run step by step on
// the test thread.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "ddeclient/driver.h"
#include "qk_main/log.h"
#include "testkit/time_scale.h"
#include "views/view.h"
#include "views/vtest.h"

namespace ddeclient_test {

using namespace ddeclient;
namespace fs = std::filesystem;

// A folder of this test process for parameter files.
inline fs::path TestFolder() {
  static const fs::path dir = [] {
    char pattern[] = "/tmp/ddeclient_test_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return fs::path(made != nullptr ? made : "/tmp");
  }();
  return dir;
}

inline void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// One registration the driver made.
struct TRegistration {
  BYTE Kind;
  DWORD Id;
  std::string Item;
  std::string Data;
  DWORD Timeout;
  WORD Format;
  bool Open = true;  // not answered yet
};

class CRecordingClient : public CDriverDDEClient {
 public:
  std::vector<TRegistration> Registrations;
  DWORD Slots = 1;
  DWORD InFlight = 0;
  DWORD Overflows = 0;  // registrations tried without a free slot
  bool Refuse = false;
  DWORD Wakes = 0;

  DWORD GetRequestsFree() override { return InFlight < Slots ? Slots - InFlight : 0; }
  BOOL RegisterRequest(BYTE kind, DWORD identifier, DWORD nameHigh, const char* name, const void* data,
                       DWORD length, DWORD timeoutMs, WORD format, BYTE) override {
    if (InFlight >= Slots) {
      ++Overflows;
      return 0;
    }
    if (Refuse) return 0;
    TRegistration r{kind, identifier, name != nullptr ? std::string(name, ::strnlen(name, nameHigh + 1)) : "",
                    data != nullptr ? std::string(static_cast<const char*>(data), length) : "", timeoutMs, format};
    Registrations.push_back(r);
    ++InFlight;
    return 1;
  }
  // While set, a wake runs the pump and the server confirms a disconnect,
  // as a closing driver needs it.
  bool AnswerDisconnects = false;
  void WakeUpClient() override {
    ++Wakes;
    if (!AnswerDisconnects) return;
    Driver->Pump();
    if (InFlight != 0 && Registrations.back().Open && Registrations.back().Kind == ddelink::rkDisconnect)
      Answer(idConnection, ddelink::ccDone);
  }
  BOOL ReleaseRequests(BOOL, BOOL, BOOL) override { return 1; }
  // The server's answer to the last registration with this identifier.
  void Answer(DWORD id, DWORD code, const std::string& data = std::string(), WORD format = kCfText) {
    ASSERT_GT(InFlight, 0u);
    for (auto& r : Registrations)
      if (r.Open && r.Id == id) {
        r.Open = false;
        break;
      }
    --InFlight;
    Driver->Completed(id, data.empty() ? nullptr : data.c_str(), DWORD(data.size()), format, code, 0);
  }
  // Ends every open request as a closing conversation does.
  void CancelOpen() {
    for (std::size_t i = 0; i < Registrations.size(); ++i)
      if (Registrations[i].Open) Answer(Registrations[i].Id, ddelink::ccCancelled);
  }
  // The last registrations' identifiers.
  std::vector<DWORD> Ids(std::size_t from = 0) const {
    std::vector<DWORD> ids;
    for (std::size_t i = from; i < Registrations.size(); ++i) ids.push_back(Registrations[i].Id);
    return ids;
  }
};

// Runs the framework's loop until done() holds, at most `limit` (times the
// suite's time scale), so that timers and the idle-time background events
// arrive meanwhile.
template <class F>
bool WaitUntil(F&& done, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
  if (done()) return true;
  bool ok = false;
  QTimer poll;
  const auto end = std::chrono::steady_clock::now() + testkit::Scaled(limit);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done()) {
      ok = true;
      poll.stop();
      view::Quit(0);
    } else if (std::chrono::steady_clock::now() > end) {
      poll.stop();
      view::Quit(1);
    }
  });
  poll.start(2);
  view::Run();
  return ok;
}

// Compares a window's picture with its golden (tests/data/golden/NAME.png);
// texts differ slightly between font builds, so up to 1 % of the pixels
// may differ.
inline void ExpectWindowGolden(const QImage& image, const std::string& name) {
  ASSERT_FALSE(image.isNull());
  ExpectGolden(name, image, 0, 0.01);
}

// The log lines since the last call.
inline std::vector<std::string> TakeLog() {
  std::vector<std::string> lines;
  for (const auto& e : qk_main::TakeLogEntries()) lines.push_back(e.Text);
  return lines;
}

class DriverTest : public ::testing::Test {
 protected:
  CDDEDriver* driver = nullptr;
  CRecordingClient* client = nullptr;
  char message[256] = {};
  static inline std::vector<DWORD> callbacks;

  static DWORD Callback(DWORD, DWORD code, void*) {
    callbacks.push_back(code);
    return qk_drv::kCallbackDone;
  }
  void SetUp() override {
    view::Init_();
    driver = new CDDEDriver;
    std::strcpy(driver->DriverName, "DDE");
    TakeLog();
    callbacks.clear();
  }
  void TearDown() override {
    if (client != nullptr && driver != nullptr && driver->Client == client) {
      client->CancelOpen();
      client->AnswerDisconnects = true;
    }
    if (driver != nullptr) driver->Done();
    TakeLog();
  }
  fs::path FileFor(const std::string& text) {
    static int counter = 0;
    const fs::path path = TestFolder() / ("p" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".par");
    WriteFile(path, text);
    return path;
  }
  static std::string Server(const std::string& extra = std::string()) {
    return "[server]\nname = Plant\ntopic = Line\n" + extra;
  }
  // Reads the parameter text; the message is in `message`.
  bool Read(const std::string& text) {
    const fs::path path = FileFor(text);
    std::strcpy(driver->ParameterFile, path.c_str());
    message[0] = 0;
    return driver->ReadParameters(sizeof message - 1, message) != 0;
  }
  // Runs Init with a recording client; the connect request is registered.
  bool Start(const std::string& text, DWORD slotCount = 1) {
    client = new CRecordingClient;
    client->Slots = slotCount;
    driver->Client = client;
    const fs::path path = FileFor(text);
    std::strcpy(message, "DDE");
    return driver->Init(DWORD(path.string().size()), path.c_str(), sizeof message - 1, message, 0, 1, "DDE", 1,
                        &Callback, nullptr) != 0;
  }
  // Completes the connect and the advise links, leaving the driver Ready.
  void BringUp() {
    ASSERT_EQ(dsConnecting, driver->State.load());
    client->Answer(idConnection, ddelink::ccDone);
    for (int i = 0; i < 100 && driver->State == dsAdvising; ++i) {
      const std::size_t before = client->Registrations.size();
      driver->Pump();
      for (std::size_t k = before; k < client->Registrations.size(); ++k)
        client->Answer(client->Registrations[k].Id, ddelink::ccDone);
    }
    driver->Pump();
    ASSERT_EQ(dsReady, driver->State.load());
  }
  TChannel& Ch(DWORD number) {
    TChannel* c = driver->FindChannel(number);
    EXPECT_NE(nullptr, c) << number;
    static TChannel none;
    return c != nullptr ? *c : none;
  }
};

}  // namespace ddeclient_test
