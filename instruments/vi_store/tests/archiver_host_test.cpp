// The archiver in a running application of the test host, with vi_store
// joined to its run directory: the test is its timer, activating it
// through the kernel's entry every simulated second (the test holds the
// millisecond count and advances it, and the clock the engine dates its
// records by follows that count, in UTC) and reads back the dBase files
// it writes; its procedures, its strip and the messages of its section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "frame_host.h"
#include "store_host.h"
#include "golden_files.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_net/value.h"
#include "qk_odbc/dataview.h"
#include "qk_odbc/descriptor.h"
#include "qk_odbc/file_box.h"
#include "section_compiler.h"
#include "testkit/time_scale.h"
#include "set_ticks.h"
#include "tick_clock.h"
#include "vi_store/archiver.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/vwin.h"
#include "views/vtest.h"

namespace {

namespace fs = std::filesystem;
using namespace qk::literals;
using vi_store::CArchiver;

using vi_frame_test::CTickClock;

std::string Bytes(const fs::path& f) { return vi_basic_test::ReadFile(f); }

// The application: a panel holding one archiver of three items, writing
// hourly files of the new code with a history of 2; its output is the
// variable written.
std::string Application(const std::string& archiverBody) {
  return R"(var
  written : boolean {init_value = false};
  level : real {init_value = 12.5};
end_var;
instrument
  panel main; owner = background; position = 0, 0, 320, 48; colors; color = white; end_colors; end_panel;
  archiver arch;
    owner = main;
    position = 10, 10, 300, 28;
)" + archiverBody +
         R"(
  end_archiver;
end_instrument;
)";
}

const char kTimedArchiver[] = R"(    output = written;
    file name = 'ARC'; length = hour; history = 2; name_type = new_code; end_file;
    item name = 'HLADINA'; type = numeric; length = 8; dec_places = 3; expression = level; end_item;
    item name = 'CERPADLO'; type = logical; length = 1; expression = written; end_item;
    item name = 'STAV'; type = character; length = 10; expression = 'Běží'; end_item;)";

struct THost {
  vi_basic_test::CTestHost Host;
  bool Start(const std::string& application) {
    if (!vi_store_test::StartStoreHost(Host)) return false;
    return application.empty() || vi_basic_test::RunText(Host, "archive", application);
  }
  CArchiver* Archiver(const char* name = "arch") {
    qk_vinst::CInstrument* i = vi_basic_test::FindInstrument(qk_main::PBackground, name);
    const qk::DWORD handle = qk_main::PInstrumentManager->GetClassHandle(8, "archiver");
    return i != nullptr && qk::DWORD(i->ClassHandle) == handle ? static_cast<CArchiver*>(i) : nullptr;
  }
};

bool Output(CArchiver* a) {
  qk_def::TValue v{};
  a->GetDataElement(a->Output, a->OutputIndex, &v);
  const bool b = v.Type == qk_def::vtBoolean && v.Boolean;
  qk_def::DoneValue(&v);
  return b;
}

void SetOutput(CArchiver* a, bool on) {
  qk_def::TValue v{};
  qk_def::SetValueBoolean(&v, on);
  a->SetDataElement(a->Output, a->OutputIndex, v);
  qk_def::DoneValue(&v);
}

std::vector<std::string> ArchiveFiles(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".DBF") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

constexpr int kThreeHours = 3 * 3600;

// Activates the archiver once a simulated second, as its timer would; each
// activation writes a record and sets the output.
void RunSeconds(CArchiver* a, w32_test::CHeldTicks& ticks, int seconds) {
  for (int second = 0; second < seconds; ++second) {
    SetOutput(a, false);
    a->PrepareActivate(qk_vinst::rsByTimer);
    a->Activate(qk_vinst::rsByTimer);
    ASSERT_TRUE(Output(a)) << "second " << second;
    ticks.Advance(1000);
  }
}

// Three hours of records, one each simulated second,
// from 21:00:00 UTC of 15 March 2005: the files of the last two hours stay
// (history 2), the first is deleted, each equal to its golden; the strip
// shows the current file's name.
TEST(Archiver, TheKernelArchivesEverySecondIntoHourlyFilesWithTheirHistory) {
  w32_test::CHeldTicks& ticks = w32_test::CHeldTicks::Installed();
  ticks.Hold();
  ticks.Advance(1000 - ticks.Ticks() % 1000);
  CTickClock clock(2005, 3, 15, 21, 0, 0);
  THost h;
  ASSERT_TRUE(h.Start(Application(kTimedArchiver))) << h.Host.Error;
  CArchiver* a = h.Archiver();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->Engine, nullptr);
  RunSeconds(a, ticks, kThreeHours);
  qk_def::TValue result{};
  char err[80] = "";
  ASSERT_TRUE(a->Invoke(vi_store::prFlushBuffer, nullptr, result, sizeof err - 1, err));
  const fs::path dir = h.Host.RunDir;
  const std::vector<std::string> files = ArchiveFiles(dir);
  ASSERT_EQ(files.size(), 2u) << testing::PrintToString(files);
  EXPECT_STREQ(a->Engine->CurrentFileName, files.back().c_str());
  for (const std::string& f : files) {
    const fs::path golden = fs::path(QK_TEST_DATA_DIR) / "golden" / "archive" / f;
    if (UpdateGoldens()) {
      fs::create_directories(golden.parent_path());
      fs::copy_file(dir / f, golden, fs::copy_options::overwrite_existing);
      continue;
    }
    EXPECT_EQ(Bytes(dir / f), Bytes(golden)) << f;
  }
  qk_vinst::CInstrument* main = h.Host.TopInstrument("main");
  ExpectGolden("archiver_strip", vtest::WindowImage(main), 48, 0.02);
  // The strip's button opens the file box on the archive's files, with
  // the library's three presentations.
  std::vector<std::string> lines, captions;
  vtest::RunWithSteps<qk_odbc::CArchiveFileBox>([&] { ASSERT_TRUE(vtest::ClickOn(*main, a->Button)); },
                                                {[&](qk_odbc::CArchiveFileBox& box) {
                                                   for (std::int32_t i = 1; i <= box.List.Count(); ++i)
                                                     lines.push_back(box.List.GetString(i));
                                                   for (const qk_odbc::CDataViewDescriptor* p : box.Presentations)
                                                     captions.push_back(w32::Cp1250ToUtf8(p->Name));
                                                 },
                                                 [](qk_odbc::CArchiveFileBox& box) { box.EndModal(vcore::cmCancel); }});
  EXPECT_EQ(lines, (std::vector<std::string>{"Data od  15.03.2005 22:00:00", "Data od  15.03.2005 23:00:00"}));
  EXPECT_EQ(captions,
            (std::vector<std::string>{"Výpis v dBase prohlížeči", "Výpis v ODBC prohlížeči", "Tabulku v Sheetwright"}));
  // With the table DataView of the run directory, ".TBL" opens the chosen
  // file in it (read through the import plug-in) in a window beside the
  // application.
  vdata::DataViewBase->Scan(QK_RUN_DIR);
  ASSERT_TRUE(vdata::DataViewBase->DataViewExists(".TBL"));
  // The import plug-in lies in the run directory of the application.
  fs::create_symlink(fs::path(QK_RUN_DIR) / "grid_io.so", dir / "grid_io.so");
  view::CNodeView* root = dynamic_cast<view::CNodeView*>(a->GetRoot());
  ASSERT_NE(root, nullptr);
  const auto before = root->Children();
  bool offered = false;
  vtest::RunWithSteps<qk_odbc::CArchiveFileBox>([&] { ASSERT_TRUE(vtest::ClickOn(*main, a->Button)); },
                                                {[&](qk_odbc::CArchiveFileBox& box) {
                                                   offered = !box.Radios[2]->IsDisabled();
                                                   box.List.SetSelIndex(2);
                                                   box.Group.SetValue(1u << 2);
                                                   box.EndModal(vcore::cmOK);
                                                 }});
  EXPECT_TRUE(offered);
  vwin::CWindow* window = nullptr;
  for (view::CView* v : root->Children())
    if (std::find(before.begin(), before.end(), v) == before.end()) window = dynamic_cast<vwin::CWindow*>(v);
  ASSERT_NE(window, nullptr);
  view::ProcessPending();
  // The picture without the status bar, whose file name holds the run's
  // own folder.
  const QImage shown = vtest::WindowImage(window);
  ExpectGolden("archiver_file_in_table", shown.copy(0, 0, shown.width(), shown.height() - 24), 48, 0.02);
  window->Done();
  delete window;
  ticks.Release();
  h.Host.Stop();
  EXPECT_FALSE(h.Host.StoppedAfterError());
}

// The same run into tables of the SQLite driver, through a data source
// file of the test: the tables of the last two hours stay, each with a
// record for every second of its hour.
// The folder of a database that commits thousands of times: in memory
// where the machine has a memory file system, since on a disk each commit
// waits for the disk to sync, and the test reads back what was written,
// not what a power cut would keep.
fs::path MemoryTempFolder() {
  std::error_code ec;
  if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return fs::temp_directory_path();
}

TEST(Archiver, TheSameRunFillsTheTablesOfTheSqliteDriver) {
  const fs::path folder = MemoryTempFolder() / ("vi_store_odbc_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path dsn = folder / "archive.dsn";
  std::ofstream(dsn) << "[ODBC]\nDRIVER=SQLite3\nDatabase=" << (folder / "archive.db").string() << "\n";
  w32_test::CHeldTicks& ticks = w32_test::CHeldTicks::Installed();
  ticks.Hold();
  CTickClock clock(2005, 3, 15, 21, 0, 0);
  THost h;
  const std::string body = std::string(kTimedArchiver) + "\n    odbc enable; dsn = '" + dsn.string() + "'; end_odbc;";
  ASSERT_TRUE(h.Start(Application(body))) << h.Host.Error;
  CArchiver* a = h.Archiver();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->Engine, nullptr);
  RunSeconds(a, ticks, kThreeHours);
  // The records go in behind the steps: the list is empty while they
  // still wait, and answered when asked again once they are in.
  vlist::CBList tables;
  testkit::WaitUntil([&] {
    a->Engine->CreateFileList(tables);
    if (tables.first != nullptr) return true;
    tables.DisposeList();
    return false;
  }, 60000);
  std::vector<std::string> names;
  for (vlist::CBListElem* e = tables.first; e != nullptr; e = e->next) {
    const auto* t = static_cast<qk_odbc::CFileListElem*>(e);
    names.push_back(t->Path);
    ASSERT_TRUE(a->Engine->PrepareForRead(qk::DWORD(std::strlen(t->Path)), t->Path)) << t->Path;
    qk::DWORD count = 0;
    ASSERT_TRUE(a->Engine->ReadRecordsCount(count));
    EXPECT_EQ(count, 3600u) << t->Path;
    ASSERT_TRUE(a->Engine->ReadLastRecord());
    char level[32] = {};
    a->Engine->GetItemValueString(6, "HLADINA", sizeof level - 1, level);
    EXPECT_STREQ(level, "12.500");
    a->Engine->FinishRead();
  }
  tables.DisposeList();
  EXPECT_EQ(names, (std::vector<std::string>{"ARCAB01$", "ARCAB02K"}));
  ticks.Release();
  h.Host.Stop();
  EXPECT_FALSE(h.Host.StoppedAfterError());
  fs::remove_all(folder);
}

// An archiver whose data source cannot be opened stops the start of its
// application with the engine's message (a driver that is not there).
TEST(Archiver, AnUnopenableDataSourceStopsTheStartWithTheEnginesMessage) {
  const fs::path folder = fs::temp_directory_path() / ("vi_store_unopenable_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path dsn = folder / "nowhere.dsn";
  std::ofstream(dsn) << "[ODBC]\nDRIVER=NoSuchDriverAtAll\nDatabase=" << (folder / "nowhere.db").string() << "\n";
  THost h;
  const std::string body = std::string(kTimedArchiver) + "\n    odbc enable; dsn = '" + dsn.string() + "'; end_odbc;";
  testing::internal::CaptureStderr();
  const bool started = h.Start(Application(body));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(started);
  // The archiver's start reports the engine's text under its name.
  EXPECT_NE(std::string::npos, log.find("arch: ODBC: Nelze se napojit na " + dsn.string())) << log;
  EXPECT_EQ(nullptr, h.Archiver()) << "the application does not run";
  h.Host.Stop();
  fs::remove_all(folder);
}

}  // namespace
