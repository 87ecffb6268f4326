// What the tests of the procedures and the dial-up share: a driver started
// on a parameter text, its procedures called as the kernel calls QueryProc
// (the name in a 256-character buffer, the argument by address), its queue
// of exceptions taken whole, and the scripted dial-up library
// (ras/scripted_ras.h) reset for every test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "exchange_fixture.h"
#include "ras/scripted_ras.h"
#include "w32/module.h"

extern "C" void QueryProc(qk::DWORD instance, qk_def::TValue name, qk_def::TValue* argument);

namespace qknetdrv_test {

// A code-11 value over a 256-character buffer of its own.
struct TTextArgument {
  char Buffer[256] = {};
  TValue Value{};
  explicit TTextArgument(const std::string& text = "") {
    std::strncpy(Buffer, text.c_str(), sizeof Buffer - 1);
    Value.Type = qknetdrv::vtString;
    Value.DrvBuffer = Buffer;
  }
  std::string Text() const { return std::string(Buffer, strnlen(Buffer, sizeof Buffer)); }
};

// Calls a procedure of the driver by name.
inline void Procedure(DWORD instance, const std::string& name, TValue* argument) {
  TTextArgument n(name);
  QueryProc(instance, n.Value, argument);
}
inline void Procedure(DWORD instance, const std::string& name, const std::string& text) {
  TTextArgument a(text);
  Procedure(instance, name, &a.Value);
}

// One queued exception.
using TRecord = std::tuple<int, int, std::string, std::string>;
// Every queued record, oldest first; the queue is emptied.
inline std::vector<TRecord> TakeAll(qknetdrv::CNetDriver& driver) {
  std::vector<TRecord> records;
  while (const qknetdrv::TNetException* e = driver.OldestException()) {
    records.emplace_back(e->Kind, e->Code, e->Text, e->Name);
    driver.ConsumeException();
  }
  return records;
}

class DialUpTest : public NetTest {
 protected:
  scripted_ras::TScript* script = nullptr;
  scripted_ras::TPostDialEvent postEvent = nullptr;
  w32::HMODULE library = nullptr;

  void SetUp() override {
    NetTest::SetUp();
    // The test program's run directory holds the scripted library.
    library = w32::LoadLibraryA(ras::kLibraryName);
    ASSERT_NE(nullptr, library);
    auto take = w32::ProcAs<scripted_ras::TScriptedRas>(w32::GetProcAddress(library, scripted_ras::kScriptedRas));
    postEvent = w32::ProcAs<scripted_ras::TPostDialEvent>(w32::GetProcAddress(library, scripted_ras::kPostDialEvent));
    ASSERT_NE(nullptr, take);
    script = take();
    script->Reset();
  }
  void TearDown() override {
    if (library != nullptr) w32::FreeLibrary(library);
    NetTest::TearDown();
  }
  // A plain server 1 and a server 2 behind dial-up, whose address the
  // dial-up gives, at the port.
  fs::path Servers(int plainPort, int dialledPort, const std::string& options = "") {
    return File("net.par", options + "[remote_server_1]\nserver=127.0.0.1:" + std::to_string(plainPort) +
                               "\nserver_id=plain\nblock=10,11,10,REAL,INPUT\n"
                               "[remote_server_2]\nport=" + std::to_string(dialledPort) +
                               "\nserver_id=dialled\ndial_up_entry=office, home\ndial_up_get_adr=TRUE\n"
                               "block=20,21,10,REAL,INPUT\n");
  }
  static ras::RASCONNA Connection(const char* entry, std::uintptr_t handle) {
    ras::RASCONNA c{};
    c.dwSize = sizeof c;
    c.hrasconn = reinterpret_cast<ras::HRASCONN>(handle);
    ras::PutText(c.szEntryName, entry);
    return c;
  }
};

}  // namespace qknetdrv_test
