// History of an imported section's archived element, read on the importing
// side: the element's request goes through its remote section's history
// cache to a local section of this process, whose element reads an SQLite
// history table; the answer comes back through the manager's window and
// reaches the element's receivers. Values before, at, between and after
// the rows, the time range, a request that waits while the database reads,
// and a lost connection releasing a waiting request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

// The protocol's headers come before the fixtures': those bring the GUI
// toolkit, whose keyword macros would take the protocol stream's members.
#include "qk_main/history_cache.h"
#include "qk_main/local_section.h"
#include "qk_main/log.h"
#include "qk_main/remote_section.h"
#include "qk_main/work_queues.h"

#include "history_served.h"
#include "project_fixture.h"
#include "qk_attr/attributes.h"
#include "qk_db/cache.h"
#include "qk_db/expressions.h"
#include "qk_err/codes.h"
#include "qk_expr/notifier.h"
#include "qk_expr/messages.h"
#include "qk_expr/notify.h"
#include "qk_expr/server_lists.h"
#include "qk_sys/scheduler.h"
#include "utilkit/dstring.h"
#include "utilkit/storage_new.h"

namespace {

using qk::DWORD;
using qk_test::ReaderRowTime;
using namespace qk_main;

constexpr int kRemoteRows = rhtest::kHistoryRows;

// Server: the archive section "trend" of module "pump" (x holds the row
// number at each row's time), served by a local section. Client: an
// imported "trend" declaring x, whose only server it is.
class RemoteHistoryTest : public testkit::TOwnProcessTest, protected rhtest::CHistoryViewer {
 protected:
  qk_test::CTempHome home;
  qk_test::Connected db{home.Path};
  rhtest::CInstalledHistoryServer installed{&db.server};
  qk_test::CWriteSections sections;
  pmtest::CProbeManager* manager = nullptr;
  pmtest::CProbeModule* module = nullptr;
  CLocalSection* server = nullptr;
  qk_test::CDataCompiler clientCompiler;
  qk_expr::CDataElementSection* clientData = clientCompiler.Section("trend");
  qk_test::CTestElement clientModule;
  CRemoteSection* section = nullptr;

  void SetUp() override {
    view::Init_();
    previousArchived_ = qk_expr::SetElementCreator(qk_expr::dcArchivedExpression, nullptr);
    previousAlarmed_ = qk_expr::SetElementCreator(qk_expr::dcAlarmedExpression, nullptr);
    qk_db::RegisterExpressionCreators();
    ASSERT_NO_FATAL_FAILURE(sections.Make(db.c));
    ASSERT_TRUE(db.Connect()) << db.error;
    ASSERT_NO_FATAL_FAILURE(rhtest::FillHistoryRows(sections, home.Path));

    manager = new pmtest::CProbeManager;
    ASSERT_TRUE(manager->Init());
    ASSERT_TRUE(manager->CreateElementSections());
    module = utilkit::StorageNew<pmtest::CProbeModule>();
    module->Init(manager, nullptr, nullptr, nullptr);
    manager->ElementTree.SetSection(manager->LocalModules);
    module->SetIdAddress("pump", 4);
    ASSERT_TRUE(manager->AddRunnableElement(module));
    // Both sides declare the section archived.
    sections.Trend->SectionKind |= dskArchive;
    clientData->SectionKind |= dskArchive;
    server = utilkit::StorageNew<CLocalSection>();
    server->Init(manager, module, sections.Trend, &db.c);
    manager->ElementTree.SetSection(module);
    server->SetIdAddress("trend", 5);
    ASSERT_TRUE(manager->AddRunnableElement(server));

    clientModule.Compiler = &clientCompiler;
    ASSERT_NO_FATAL_FAILURE(rhtest::ImportArchivedX(clientCompiler, clientData, sections, x));
    clientData->Servers = utilkit::StorageNew<vlist::CList>();
    clientData->Scope |= qk_expr::scSelectServerAutomatically | qk_attr::sfRequiredOnStartup;
    auto* entry = utilkit::StorageNew<qk_expr::CServerListElem>();
    entry->ServerFlags |= qk_attr::sfScopeImported;
    utilkit::DStrAssignChars(entry->ModulePath, "pump", 4);
    utilkit::DStrAssignChars(entry->RemoteSectionName, "trend", 5);
    clientData->Servers->Append(entry);
    section = utilkit::StorageNew<CRemoteSection>();
    section->Init(manager, &clientModule, clientData);
    section->DataFlow = kDataFlowServerDriven;
    manager->ElementTree.SetSection(manager->RemoteSections);
    section->SetIdAddress("trend", 5);
    ASSERT_TRUE(manager->AddRunnableElement(section));
    clientData->PRemoteSection = section->SectionLink();
    ASSERT_NE(nullptr, clientData->PRemoteSection);

    const DWORD opened = section->DataCompiled();
    ASSERT_TRUE(opened == 0 || opened == qk_err::ecCompileProjectWait) << std::hex << opened;
    ASSERT_TRUE(pmtest::PumpProjectUntil(
        [&] { return section->OpeningAutomaton(1, 0) != qk_err::ecCompileProjectWait; }));
    ASSERT_EQ(reosOpened, section->OpeningState);
    ASSERT_EQ(0u, section->RemapCode()) << Codes();
    ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return section->IsConnected() != qk_err::ecCompileProjectWait; }));
    ASSERT_TRUE(section->IsMarkedConnected()) << Codes();

    Watch(clientCompiler);
  }
  void TearDown() override {
    Unwatch(clientCompiler);
    clientData->PRemoteSection = nullptr;
    if (manager != nullptr) manager->Done();
    sections.Restore();
    qk_expr::SetElementCreator(qk_expr::dcArchivedExpression, previousArchived_);
    qk_expr::SetElementCreator(qk_expr::dcAlarmedExpression, previousAlarmed_);
  }

  std::string Codes() const {
    std::string t;
    char b[16];
    for (const auto& e : manager->CompileErrors) {
      std::snprintf(b, sizeof b, " %08X", e.Code);
      t += b;
    }
    return t;
  }
 private:
  qk_expr::TElementCreator previousArchived_ = nullptr, previousAlarmed_ = nullptr;
};

TEST_F(RemoteHistoryTest, ValuesAtAndAroundATimeComeThroughTheCache) {
  int pendings = 0;
  // The time range: asked of the server once, then known.
  ASSERT_EQ(0u, Ask(qk_db::hvrTimeRange, qk_def::CUTC{}, pendings));
  EXPECT_EQ(1, pendings);
  EXPECT_TRUE(info.PrevUTC.Equal(ReaderRowTime(0)));
  EXPECT_TRUE(info.NextUTC.Equal(ReaderRowTime(kRemoteRows - 1)));

  // A value at a row's time; its neighbours come with it.
  ASSERT_EQ(0u, Ask(qk_db::hvrExactTimeValue, ReaderRowTime(300), pendings));
  EXPECT_EQ(2, pendings);
  EXPECT_EQ(300.0, Value());
  EXPECT_TRUE(info.UTC.Equal(ReaderRowTime(300)));
  EXPECT_TRUE(info.PrevUTC.Equal(ReaderRowTime(299)));
  EXPECT_TRUE(info.NextUTC.Equal(ReaderRowTime(301)));

  // Around that time the cache answers without the server.
  const qk_def::CUTC between{ReaderRowTime(303).JulianDate + qk_test::kReaderStep / 2, 0};
  struct Case {
    const char* name;
    DWORD flags;
    qk_def::CUTC time;
    double expected;
  } around[] = {
      {"at or before, between rows", qk_db::hvrNearestTimeValue | qk_db::hvrSoonerValue, between, 303},
      {"at or after, between rows", qk_db::hvrNearestTimeValue | qk_db::hvrLaterValue, between, 304},
      {"previous", qk_db::hvrPreviousValue, ReaderRowTime(300), 299},
      {"next", qk_db::hvrNextValue, ReaderRowTime(300), 301},
  };
  for (const Case& k : around) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(0u, AskOnce(k.flags, k.time));
    EXPECT_EQ(k.expected, Value());
  }
  EXPECT_EQ(qk_db::hrNoData, AskOnce(qk_db::hvrExactTimeValue, between)) << "no row at that time";

  EXPECT_EQ(2, pendings) << "the cache answered around the time";
}

// Previous and next values from times without a row: the nearest row on
// that side of the time, whether the server or the cache answers. The
// rows 256 to 343 lie in no buffer of the first two requests, so the
// questions between rows 300 and 301 go to the server.
TEST_F(RemoteHistoryTest, PreviousAndNextFromTimesWithoutARowAreTheNearestRowOnThatSide) {
  const qk_def::CUTC before{ReaderRowTime(0).JulianDate - 1, 0};
  const qk_def::CUTC after{ReaderRowTime(kRemoteRows - 1).JulianDate + 1, 0};
  const qk_def::CUTC between{ReaderRowTime(300).JulianDate + qk_test::kReaderStep / 2, 0};
  CheckCases({
      {"next from before the first row", qk_db::hvrNextValue, before, 0, true},
      {"previous from after the last row", qk_db::hvrPreviousValue, after, kRemoteRows - 1, true},
      {"the first row again, from the cache", qk_db::hvrNextValue, before, 0, false},
      {"next from between two rows", qk_db::hvrNextValue, between, 301, true},
      {"previous from the same time", qk_db::hvrPreviousValue, between, 300, true},
      {"previous from before the first row", qk_db::hvrPreviousValue, before, kNoRow, true},
      {"at the time after the last row", qk_db::hvrExactTimeValue, after, kNoRow, true},
      {"at or before that time, from the cache", qk_db::hvrNearestTimeValue | qk_db::hvrSoonerValue, after,
       kRemoteRows - 1, false},
  });
}

// A read at a row leaves the server's reader inside the table: the first
// row is still found from before it afterwards.
TEST_F(RemoteHistoryTest, TheFirstRowIsFoundFromBeforeItAfterAReadInsideTheTable) {
  int pendings = 0;
  ASSERT_EQ(0u, Ask(qk_db::hvrExactTimeValue, ReaderRowTime(300), pendings));
  EXPECT_EQ(300.0, Value());
  ASSERT_EQ(0u, Ask(qk_db::hvrNextValue, {ReaderRowTime(0).JulianDate - 1, 0}, pendings));
  EXPECT_EQ(2, pendings);
  EXPECT_EQ(0.0, Value());
  EXPECT_TRUE(info.UTC.Equal(ReaderRowTime(0)));
}

// An application reads x's history through its section's read
// procedures: the first read answers the first row and each next read the
// row after it. A read that must wait answers its code, and the next read
// goes on from where the waiting one stood.
class SectionHistoryReading : public RemoteHistoryTest {
 protected:
  qk_sys::CScheduler scheduler;
  qk_expr::TParameter element;
  qk_def::TValue first[3] = {}, next[1] = {};

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RemoteHistoryTest::SetUp());
    (void)TakeLogEntries();
    scheduler.PCompiler = &clientCompiler;
    clientData->Kind |= qk_expr::dkArchived;
    // A running application's element: a read it raised would stop it.
    x->RTFlags |= qk_expr::rtfRun;
    element.DataElement = x;
    qk_expr::SetValueDataElement(&first[0], &element);
    qk_def::SetValueLongReal(&first[1], 0);
  }
  void TearDown() override {
    for (auto& v : first) qk_def::DoneValue(&v);
    qk_def::DoneValue(&next[0]);
    RemoteHistoryTest::TearDown();
  }
  // Whether a read raised its failure, which stops a running application.
  static bool Raised() {
    for (const TLogEntry& e : TakeLogEntries())
      if (e.Text.find(qk_expr_::_Cannot_read_element) != std::string::npos) return true;
    return false;
  }
  // The answer of a waiting read has come (bounded).
  void AwaitAnswer(size_t notes) {
    vtest::PumpUntil([&] { return receiver.Notes.size() > notes; }, 30000);
  }
  // The values of the first read and of the next reads, until count rows
  // are answered (a bounded number of reads).
  std::vector<double> ReadRows(size_t count) {
    std::vector<double> rows;
    size_t notes = receiver.Notes.size();
    DWORD code = scheduler.GetFirstHistoricalValue(clientData, first);
    if (code == 0) rows.push_back(first[2].LongReal);
    for (int reads = 0; rows.size() < count && reads < 10; ++reads) {
      if (code == qk_err::ecCompileProjectWait) AwaitAnswer(notes);
      notes = receiver.Notes.size();
      code = scheduler.GetNextHistoricalValue(clientData, next);
      EXPECT_TRUE(code == 0 || code == qk_err::ecCompileProjectWait) << std::hex << code;
      if (code == 0) rows.push_back(next[0].LongReal);
    }
    return rows;
  }
};

TEST_F(SectionHistoryReading, TheFirstReadAnswersTheFirstRowAndTheNextReadsTheRowsAfterIt) {
  EXPECT_EQ((std::vector<double>{0, 1, 2}), ReadRows(3));
  EXPECT_FALSE(Raised());
  // Read again, the history starts at its first row again, now from the
  // cache.
  EXPECT_EQ(0u, scheduler.GetFirstHistoricalValue(clientData, first));
  EXPECT_EQ(0.0, first[2].LongReal);
}

// A read that fails answers its code: the application goes on.
TEST_F(SectionHistoryReading, AFailedReadAnswersItsCodeAndStopsNothing) {
  section->ProcessAsynchronousNetworkError(qk_err::ecClientNotOpened, true, false);
  qk_def::SetValueLongReal(&first[2], -1);
  const DWORD code = scheduler.GetFirstHistoricalValue(clientData, first);
  EXPECT_NE(0u, code);
  EXPECT_NE(qk_err::ecCompileProjectWait, code);
  EXPECT_EQ(-1.0, first[2].LongReal) << "nothing is stored";
  EXPECT_FALSE(Raised());
}

TEST_F(RemoteHistoryTest, ARequestWaitsWhileTheDatabaseReadsAndItsAnswerNamesIt) {
  // The first request cannot be answered at once: the viewer's record
  // names the time asked, no sample, and the answer comes with its hint.
  ASSERT_EQ(qk_err::ecCompileProjectWait, AskOnce(qk_db::hvrExactTimeValue, ReaderRowTime(42)));
  EXPECT_TRUE(info.UTC.Equal(ReaderRowTime(42)));
  EXPECT_EQ(~std::uintptr_t{0}, info.SequentialState.Position) << "no sample yet";
  EXPECT_EQ(nullptr, receiver.Of(hint)) << "nothing is answered before the window runs";
  const qk_expr::THistoryNotify* n = Answer();
  ASSERT_NE(nullptr, n);
  EXPECT_EQ(0u, n->Result);
  EXPECT_TRUE(!n->From.Greater(ReaderRowTime(42)) && !n->To.Less(ReaderRowTime(42)))
      << "the answer's range holds the time asked";
  ASSERT_EQ(0u, AskOnce(qk_db::hvrExactTimeValue, ReaderRowTime(42)));
  EXPECT_EQ(42.0, Value());
}

TEST_F(RemoteHistoryTest, ALostConnectionReleasesAWaitingRequest) {
  ASSERT_EQ(qk_err::ecCompileProjectWait, AskOnce(qk_db::hvrExactTimeValue, ReaderRowTime(7)));
  // The server side goes away before its answer came.
  section->ProcessAsynchronousNetworkError(qk_err::ecClientNotOpened, true, false);
  const qk_expr::THistoryNotify* n = Answer();
  ASSERT_NE(nullptr, n) << "the waiting viewer is released";
  EXPECT_EQ(kHistoryConnectionLost, n->Result);
  EXPECT_TRUE(n->From.Empty() && n->To.Empty());
  // The database's late answer finds no waiting request and is not
  // notified a second time.
  const std::size_t notes = receiver.Notes.size();
  vtest::PumpUntil([&] { return manager->Queues.QueuedHistoryRequests() == 0; }, 30000);
  EXPECT_EQ(notes, receiver.Notes.size());
}

}  // namespace
