// Test doubles of the history database tests: a compiler whose module has a
// source file in a temporary folder (and whose registry hive lives there),
// archive sections built as the compiler builds them, an alarm section that
// carries its alarm table's descriptor, a server that counts its timers and
// read passes, a connection whose information answers are scripted, and a
// busy window that records what it shows; the sections of the write tests
// (an archive section of four types and a real alarm section) and a
// receiver of the confirmations the database stored.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../qk_data/tests/data_fixture.h"
#include "../../qk_main/tests/recording_project.h"
#include "odbclink/connection.h"
#include "qk_data/alarm.h"
#include "qk_data/archive.h"
#include "qk_data/value.h"
#include "qk_db/connection.h"
#include "qk_db/database.h"
#include "qk_db/expressions.h"
#include "qk_db/server.h"
#include "qk_db/table.h"
#include "qk_expr/factory.h"
#include "qk_expr/notify.h"
#include "qk_main/log.h"
#include "qk_serv/busy.h"
#include "testkit/own_process.h"
#include "testkit/settings.h"
#include "views/view.h"
#include "views/vtest.h"
#include "w32/thread.h"

namespace qk_test {

namespace fs = std::filesystem;

inline std::string DbText(const vdstr::TDStringA* s) {
  const char* chars = nullptr;
  DWORD length = 0;
  utilkit::DStrGet(s, chars, length);
  return chars ? std::string(chars, length) : std::string();
}

inline void SetText(vdstr::TDStringA*& var, const std::string& text) {
  utilkit::DStrAssignChars(var, text.data(), DWORD(text.size()));
}

// A temporary folder that is also the home of the registry while it lives.
// Its settings are made while the test's thread is alone: a test that has
// one runs in a process of its own (testkit::TOwnProcessTest,
// testkit::RunInOwnProcess).
class CTempHome {
public:
  CTempHome() {
    char tmpl[] = "/tmp/qk_db_XXXXXX";
    Path = mkdtemp(tmpl);
    settings_.Set("QK_HOME", Path);
    settings_.Set("QK_MACHINE_HOME", Path);
  }
  ~CTempHome() {
    std::error_code ec;
    fs::remove_all(Path, ec);
  }
  std::string Path;

private:
  testkit::TScopedSettings settings_;  // restored after the folder is gone
};

// The alarm section as the server reaches it: through its alarm table's
// descriptor.
class CTestAlarmSection : public qk_data::CArchiverDatabaseSection {
public:
  qk_data::CDatabaseDescriptor AlarmTable;
  CTestAlarmSection() {
    AlarmTable.POwner = this;
    AlarmTable.DescriptorFlags |= qk_data::dfAlarmTable;
  }
  void Done() override {
    AlarmTable.Done(nullptr);
    CArchiverDatabaseSection::Done();
  }
};

inline qk_data::CDatabaseDescriptor* TestAlarmDescriptor(qk_expr::CIdSection* section) {
  auto* a = dynamic_cast<CTestAlarmSection*>(section);
  return a ? &a->AlarmTable : nullptr;
}

// A compiler of the module <folder>/<name>.qk with archive and alarm sections.
class CDbCompiler : public CDataCompiler {
public:
  CDbCompiler(const std::string& folder, const std::string& name)
      : Element(folder + "/" + name + ".qk") {
    PModuleElement = &Element;
    Redirection.InitForCompile(*this);
    previousSection_ = qk_expr::SetSectionCreator(qk_expr::scAlarmDatabaseSection, [] {
      return static_cast<qk_expr::CIdSection*>(utilkit::StorageNew<CTestAlarmSection>());
    });
    previousSource_ = qk_db::SetAlarmDescriptorSource(&TestAlarmDescriptor);
    StepJD = 2461000.5;
  }
  ~CDbCompiler() override {
    GlobalTree.DisposeTree();
    qk_expr::SetSectionCreator(qk_expr::scAlarmDatabaseSection, previousSection_);
    qk_db::SetAlarmDescriptorSource(previousSource_);
  }

  // An archive section with elements of the given names and value types.
  qk_data::CArchiverDatabaseSection*
  Archive(const char* name, const std::vector<std::pair<std::string, DWORD>>& elements,
          const char* table = nullptr) {
    auto* s = dynamic_cast<qk_data::CArchiverDatabaseSection*>(GlobalTree.AddSection(
        0, qk_expr::skHasAttributes, qk_data::kArchivedKindAll, DWORD(std::strlen(name)), name));
    EXPECT_NE(nullptr, s);
    s->SourcePosition = 40;
    SetText(s->Descriptor.TableName, table ? table : std::string("ar") + name);
    for (const auto& [id, type] : elements)
      AddElement(s, id, type);
    return s;
  }
  qk_data::CArchivedExpression* AddElement(qk_expr::CIdSection* s, const std::string& id,
                                           DWORD type) {
    qk_expr::CDataElement* e = nullptr;
    EXPECT_TRUE(CreateElement(0, 0, qk_data::kArchivedKindAll, false, e));
    auto* x = dynamic_cast<qk_data::CArchivedExpression*>(e);
    qk_data::SetElementType(x, type);
    x->SetId(DWORD(id.size()), id.c_str());
    EXPECT_TRUE(GlobalTree.AddElementToSection(DWORD(id.size()), id.c_str(), s, x));
    return x;
  }
  CTestAlarmSection* Alarm(const char* name) {
    auto* s = dynamic_cast<CTestAlarmSection*>(GlobalTree.AddSection(
        0, qk_expr::skHasAttributes, qk_data::kAlarmedKindAll, DWORD(std::strlen(name)), name));
    EXPECT_NE(nullptr, s);
    SetText(s->AlarmTable.TableName, std::string("al") + name);
    return s;
  }

  CTestElement Element;

private:
  qk_expr::TSectionCreator previousSection_ = nullptr;
  qk_db::TAlarmDescriptorOf previousSource_ = nullptr;
};

// Sets an element's value as an evaluation would.
inline void SetValue(qk_expr::CDataElement* e, qk_def::TValue v) {
  char msg[256] = {};
  ASSERT_TRUE(e->SetValueErrorString(255, msg, v, 0, qk_expr::smAssign, nullptr)) << msg;
  qk_def::DoneValue(&v);
}

inline qk_def::TValue DbBool(bool b) {
  qk_def::TValue v{};
  qk_def::SetValueBoolean(&v, b);
  return v;
}
inline qk_def::TValue DbInt(std::int32_t x) {
  qk_def::TValue v{};
  qk_def::SetValueInt32(&v, x);
  return v;
}

// The confirmations stored (notifications of kind 6) that reach an
// element: the event, the limit, the operator and the alarm's stamp.
class CRecordingReceiver : public qk_expr::CDataElementNotifyReceiver {
public:
  struct TEvent {
    DWORD Event, Limit;
    std::string User;
    qk_def::CUTC SetOff;
  };
  std::vector<TEvent> Events;
  void DENotify(qk_expr::TDENotifyKind kind, qk_expr::CDataElement*, void* data) override {
    if (kind != qk_expr::denkAlarmServer || data == nullptr) return;
    const auto& n = *static_cast<const qk_expr::TAlarmEventNotify*>(data);
    for (DWORD i = 0; i < n.Count; ++i)
      Events.push_back({DWORD(n.Events[i].Event), DWORD(n.Events[i].Limit),
                        n.Events[i].UserName ? n.Events[i].UserName : "", n.Events[i].SetOffTime});
  }
};

// The sections of the write tests: archive section "trend" (b boolean,
// n integer, x real, s string) and the data element module's alarm section
// "boiler" with the real-valued alarmed element "level"; the elements have
// their run data. Restore releases it and the section creator.
class CWriteSections {
public:
  qk_data::CArchiverDatabaseSection* Trend = nullptr;
  qk_db::CDBAlarmedExpression* Level = nullptr;

  void Make(CDbCompiler& c) {
    previousSection_ = qk_expr::SetSectionCreator(qk_expr::scAlarmDatabaseSection, [] {
      return static_cast<qk_expr::CIdSection*>(
          utilkit::StorageNew<qk_data::CAlarmDatabaseSection>());
    });
    previousSource_ = qk_db::SetAlarmDescriptorSource(nullptr);
    restore_ = true;
    Trend = c.Archive("trend", {{"b", qk_def::vtBoolean},
                                {"n", qk_def::vtInt32},
                                {"x", qk_def::vtLongReal},
                                {"s", qk_def::vtString}});
    auto* boiler = dynamic_cast<qk_data::CAlarmDatabaseSection*>(c.GlobalTree.AddSection(
        0, qk_expr::skHasAttributes, qk_data::kAlarmedKindAll, 6, "boiler"));
    ASSERT_NE(nullptr, boiler);
    SetText(boiler->AlarmTable.TableName, "alboiler");
    SetText(boiler->Descriptor.TableName, "arboiler");
    qk_expr::CDataElement* e = nullptr;
    ASSERT_TRUE(c.CreateElement(0, 0, qk_data::kAlarmedKindAll, false, e));
    Level = dynamic_cast<qk_db::CDBAlarmedExpression*>(e);
    ASSERT_NE(nullptr, Level) << "the history database's creators are entered";
    qk_data::SetElementType(Level, qk_def::vtLongReal);
    Level->SetId(5, "level");
    ASSERT_TRUE(c.GlobalTree.AddElementToSection(5, "level", boiler, Level));
    Level->Id = 3;
    Level->Priority = 2;
    SetText(Level->Head, "Hi ");
    SetText(Level->Message, "level");
    SetText(Level->WarningHead, "W ");
    for (qk_expr::CIdTreeElem* x : Elements()) {
      auto* d = static_cast<qk_expr::CDataElement*>(x);
      d->InitElement(static_cast<qk_expr::CDataElementSection*>(d->Section));
      ASSERT_EQ(0u, d->CreateRunData());
    }
  }
  void Restore() {
    if (!restore_) return;
    restore_ = false;
    for (qk_expr::CIdTreeElem* x : Elements())
      static_cast<qk_expr::CDataElement*>(x)->DestroyRunData();
    qk_expr::SetSectionCreator(qk_expr::scAlarmDatabaseSection, previousSection_);
    qk_db::SetAlarmDescriptorSource(previousSource_);
  }
  std::vector<qk_expr::CIdTreeElem*> Elements() {
    std::vector<qk_expr::CIdTreeElem*> out;
    qk_expr::CIdTreeElem* e = nullptr;
    for (bool more = Trend && Trend->GetFirst(e); more; more = Trend->GetNext(e))
      out.push_back(e);
    if (Level) out.push_back(Level);
    return out;
  }
  qk_expr::CDataElement* Element(const char* name) {
    for (qk_expr::CIdTreeElem* e : Elements()) {
      char n[64] = {};
      e->GetName(63, n, false);
      if (std::string(n) == name) return static_cast<qk_expr::CDataElement*>(e);
    }
    ADD_FAILURE() << name;
    return nullptr;
  }

private:
  bool restore_ = false;
  qk_expr::TSectionCreator previousSection_ = nullptr;
  qk_db::TAlarmDescriptorOf previousSource_ = nullptr;
};

// A connection whose information answers can be scripted: each answer
// given here replaces the driver's.
class CScriptedConnection : public qk_db::CDBConnection {
public:
  using CDBConnection::CDBConnection;
  std::map<std::uint16_t, std::uint32_t> Cards;
  std::map<std::uint16_t, std::string> Texts;
  std::set<std::uint16_t> Failing;  // answers the driver cannot give
  bool NoSubqueries = false;
  const char* Keywords = nullptr;   // null: the driver's
  const char* ProbeError = nullptr; // non-null: the probe fails with it

  bool GetInfo(std::uint16_t info, void* buffer, std::int16_t length, std::int16_t& out) override {
    if (Failing.count(info) != 0) return false;
    if (info == qk_db::infoSubqueries && NoSubqueries) {
      *static_cast<std::uint32_t*>(buffer) = 0xF;
      out = 4;
      return true;
    }
    if (auto it = Cards.find(info); it != Cards.end()) {
      *static_cast<std::uint32_t*>(buffer) = it->second;
      out = 4;
      return true;
    }
    if (auto it = Texts.find(info); it != Texts.end()) {
      rtbase::StrAssign(DWORD(length - 1), static_cast<char*>(buffer), DWORD(it->second.size()),
                        it->second.c_str());
      out = std::int16_t(it->second.size());
      return true;
    }
    return CDBConnection::GetInfo(info, buffer, length, out);
  }
  void GetDBMS(DWORD high, char* text) override {
    if (auto it = Texts.find(qk_db::infoDbmsName); it != Texts.end())
      rtbase::StrAssign(high, text, DWORD(it->second.size()), it->second.c_str());
    else
      CDBConnection::GetDBMS(high, text);
  }
  bool GetKeywords(utilkit::TDStringA*& var) override {
    if (Keywords == nullptr) return CDBConnection::GetKeywords(var);
    SetText(var, Keywords);
    return true;
  }
  bool DirectExecuteSQL(const char* sql) override {
    if (ProbeError != nullptr && std::strstr(sql, qk_db::kProbeTable) != nullptr) {
      probeFailed_ = true;
      return false;
    }
    return CDBConnection::DirectExecuteSQL(sql);
  }
  void GetLastError(DWORD high, char* text) override {
    if (probeFailed_) {
      probeFailed_ = false;
      rtbase::StrAssign(high, text, DWORD(std::strlen(ProbeError)), ProbeError);
      return;
    }
    CDBConnection::GetLastError(high, text);
  }

private:
  bool probeFailed_ = false;
};

// A server that counts timer registrations and read passes, and makes its
// databases with connections that a test scripts.
class CTestServer : public qk_db::CDBServer {
public:
  std::map<DWORD, int> Started;
  std::map<DWORD, int> Stopped;
  std::vector<DWORD> TimerThreads; // the thread of each StartTimer
  int ReadPasses = 0;
  std::function<void(CScriptedConnection&)> Script;

  qk_db::CDatabaseTreeElem* NewDatabase(vdstr::TDStringA* connectionString) override {
    if (!Script) return CDBServer::NewDatabase(connectionString);
    auto* a = new CScriptedConnection(Timeout);
    auto* r = new CScriptedConnection(Timeout);
    Script(*a);
    Script(*r);
    return utilkit::StorageNew<qk_db::CDatabaseTreeElem>(a, r, connectionString);
  }
  void ReadFromDatabase() override {
    ++ReadPasses;
    CDBServer::ReadFromDatabase();
  }
  qk_db::CDatabaseTreeElem* FirstDatabase() {
    vtree::CAVLTreeElem* e = nullptr;
    return Databases.GetFirst(e) ? static_cast<qk_db::CDatabaseTreeElem*>(e) : nullptr;
  }

protected:
  void StartTimer(DWORD id, DWORD periodMs) override {
    ++Started[id];
    TimerThreads.push_back(w32::GetCurrentThreadId());
    CDBServer::StartTimer(id, periodMs);
  }
  void StopTimer(DWORD id) override {
    ++Stopped[id];
    CDBServer::StopTimer(id);
  }
};

// The busy window's calls, in order, as the runtime's busy display gets
// them.
class CRecordingBusy : public qk_serv::IBusyDisplay {
public:
  std::vector<std::string> Calls;
  int Updates = 0;
  CRecordingBusy() {
    previous_ = qk_serv::GetBusyDisplay();
    qk_serv::SetBusyDisplay(this);
  }
  ~CRecordingBusy() override { qk_serv::SetBusyDisplay(previous_); }
  void Show(const char* line1, const char* line2) override {
    Calls.push_back(std::string("make ") + line1 + " | " + line2);
  }
  void SetText(const char* text) override { Calls.push_back(std::string("text ") + text); }
  void SetText2(const char* text) override { Calls.push_back(std::string("text2 ") + text); }
  void Animate() override { ++Updates; }
  void Close() override { Calls.push_back("done"); }

private:
  qk_serv::IBusyDisplay* previous_ = nullptr;
};

// A connected server of an application in the temporary folder.
struct Connected {
  explicit Connected(const std::string& folder, const std::string& name = "hello")
      : c(folder, name) {
    server.Init();
    server.Timeout = 30000;
  }
  ~Connected() {
    server.DisconnectDatabase();
    server.Done();
  }
  bool Connect() {
    error[0] = '\0';
    return server.ConnectDatabase(&c, sizeof error - 1, error);
  }
  CDbCompiler c;
  CTestServer server;
  char error[512] = {};
};

// Error log texts since the last call.
inline std::vector<std::string> LogTexts() {
  std::vector<std::string> out;
  for (const auto& e : qk_main::TakeLogEntries())
    out.push_back(e.Text);
  return out;
}

// What the sqlite3 program prints for statements on the test's database
// (rows one a line, columns joined by "|"), apart from the system's own
// connection; read only unless it is to write; "" when it cannot run.
inline std::string SqliteCli(const std::string& file, const std::string& sql, bool write = false) {
  const std::string cmd =
      std::string("sqlite3 ") + (write ? "" : "-readonly ") + "'" + file + "' \"" + sql + "\" 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  std::string out;
  if (!pipe) return out;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe.get()))
    out += line;
  return out;
}

} // namespace qk_test
