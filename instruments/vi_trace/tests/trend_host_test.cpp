// The trend in a running application of the test host, with vi_trace
// joined to its run directory: the test is its timer, activating it
// through the kernel's entry every simulated second (the test holds the
// millisecond count and advances it, and the clock the samples are
// stamped by follows that count, in UTC). The archive it writes is read
// back, a second run fills its graph from that archive, and its pictures
// are compared with their goldens.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "golden_files.h"
#include "qk/cp1250.h"
#include "qk_ardt/ardt.h"
#include "qk_net/value.h"
#include "section_compiler.h"
#include "set_ticks.h"
#include "tick_clock.h"
#include "trace_host.h"
#include "trend_run.h"
#include "vi_trace/panels.h"
#include "vi_trace/trend.h"
#include "views/vcore.h"
#include "views/vtest.h"

namespace {

namespace fs = std::filesystem;
using vi_frame_test::CTickClock;
using vi_trace::CTrend;
using vi_trace::CTrendItem;

using namespace vi_trace_test;

// 100 simulated seconds from 21:00:00 UTC of 15 March 2005: every sample
// is a record of the archive with its date, time and three values, and
// the file equals its golden apart from its date; the closed trend (its
// condition false) writes nothing and leaves its buffers and output; the
// picture equals its golden, and after a sample's incremental paint it
// equals a full paint. A second run of the application on that archive
// fills its graph from it and shows the first run's last picture.
TEST(TrendRun, ArchivesEverySampleAndTheNextRunStartsFromTheArchive) {
  w32_test::CHeldTicks& ticks = vi_trace_test::HeldOnASecond();
  CTickClock clock(2005, 3, 15, 21, 0, 0);
  QImage last;
  const fs::path archive = fs::temp_directory_path() / ("vi_trace_archive_" + std::to_string(::getpid()));
  fs::remove_all(archive);
  fs::create_directories(archive);
  {
    TRun run;
    ASSERT_TRUE(run.Start()) << run.Host.Error;
    CTrend* t = run.Trend;
    ASSERT_NE(t->Engine, nullptr);
    EXPECT_EQ(t->Samples, 60u) << "60 seconds on a timer of 1 s";
    RunSeconds({t, run.Closed}, ticks, 100);
    EXPECT_TRUE(Output(t));
    EXPECT_FALSE(Output(run.Closed)) << "a false condition leaves the output";
    for (qk::DWORD i = 0; i <= run.Closed->Samples; ++i)
      ASSERT_EQ(run.Closed->ItemAt(1)->Samples[i], run.Closed->ItemAt(1)->DisplayFrom);
    EXPECT_TRUE(Files(run.Host.RunDir, "CLS").empty());
    // The buffers hold the last 60 samples with their stamps.
    const CTrendItem* level = t->ItemAt(1);
    EXPECT_EQ(level->Samples[60], 100);
    EXPECT_EQ(level->Samples[1], 41);
    EXPECT_EQ(t->Stamps[60].Time, qk::DWORD(21 * 3600 + 99));
    EXPECT_EQ(t->Stamps[60].Date, qk::DWORD(qk_ardt::DMYtoDate(15, 3, 2005)));

    // The archive: one record a sample.
    const std::vector<std::string> files = Files(run.Host.RunDir, "TRD");
    ASSERT_EQ(files.size(), 1u);
    qk_odbc::CDataEngine* e = t->Engine;
    const std::string path = (run.Host.RunDir / files[0]).string();
    ASSERT_TRUE(e->PrepareForRead(qk::DWORD(path.size()), path.c_str()));
    qk::DWORD count = 0;
    ASSERT_TRUE(e->ReadRecordsCount(count));
    EXPECT_EQ(count, 100u);
    ASSERT_TRUE(e->ReadFirstRecord());
    char text[64] = "";
    e->GetItemValueString(5, "LEVEL", sizeof text - 1, text);
    EXPECT_STREQ(text, "1.00");
    qk_def::TValue v{};
    e->GetTimeValue(v);
    qk_def::GetValueString(v, sizeof text - 1, text);
    EXPECT_STREQ(text, "21:00:00");
    e->GetDateValue(v);
    qk_def::GetValueString(v, sizeof text - 1, text);
    EXPECT_STREQ(text, "15.03.2005");
    qk_def::DoneValue(&v);
    e->FinishRead();
    const fs::path golden = fs::path(QK_TEST_DATA_DIR) / "golden" / files[0];
    if (UpdateGoldens()) fs::copy_file(run.Host.RunDir / files[0], golden, fs::copy_options::overwrite_existing);
    EXPECT_EQ(WithoutDate(vi_basic_test::ReadFile(run.Host.RunDir / files[0])),
              WithoutDate(vi_basic_test::ReadFile(golden)));

    qk_vinst::CInstrument* main = run.Host.TopInstrument("main");
    ASSERT_NE(main, nullptr);
    last = vtest::WindowImage(main);
    ExpectGolden("trend_run", last, 0, 0.0);
    // One more sample, painted incrementally, then the same sample painted in full.
    RunSeconds({t}, ticks, 1);
    const QImage incremental = vtest::WindowImage(main);
    t->InvalidateView();
    EXPECT_TRUE(vtest::SameImage(incremental, vtest::WindowImage(main)));
    last = vtest::WindowImage(main);
    fs::copy_file(run.Host.RunDir / files[0], archive / files[0]);
    run.Host.Stop();
    EXPECT_FALSE(run.Host.StoppedAfterError());
  }
  {
    TRun run;
    ASSERT_TRUE(run.Start(archive)) << run.Host.Error;
    CTrend* t = run.Trend;
    EXPECT_EQ(t->ItemAt(1)->Samples[60], 101) << "the newest archived record";
    EXPECT_EQ(t->ItemAt(1)->Samples[1], 42);
    EXPECT_EQ(t->Stamps[60].Time, qk::DWORD(21 * 3600 + 100));
    qk_vinst::CInstrument* main = run.Host.TopInstrument("main");
    ASSERT_NE(main, nullptr);
    std::int64_t differ = 0;
    EXPECT_TRUE(vtest::SameImage(last, vtest::WindowImage(main), 0, 0.0, &differ)) << differ << " pixels differ";
    run.Host.Stop();
  }
  fs::remove_all(archive);
  ticks.Release();
}

// The stamp of a sample: the day and the whole second of one reading of
// the clock; 750 ms after 23:59:59 stays 23:59:59 of that day, and the
// sample at midnight carries the new day with its time 0, in the buffers
// and in the archive's record; a locked trend lists the new day's file
// beside the one it browses, and its cursor steps across the two files.
TEST(TrendRun, AStampIsTheDayAndTheWholeSecondOfOneReading) {
  w32_test::CHeldTicks& ticks = w32_test::CHeldTicks::Installed();
  ticks.Hold();
  CTickClock clock(2005, 3, 15, 23, 59, 59);
  {
    vi_basic_test::CTestHost host;
    ASSERT_TRUE(vi_trace_test::StartTraceHost(host)) << host.Error;
    const std::string app = R"(instrument
  panel main; owner = background; position = 0, 0, 300, 200; end_panel;
  trend night; owner = main; position = 0, 0, 300, 200;
    file name = 'NGT'; length = day; end_file;
    item name = 'A'; length = 6; expression = 5; end_item;
  end_trend;
end_instrument;
)";
    ASSERT_TRUE(vi_basic_test::RunText(host, "night", app)) << host.Error;
    CTrend* t = vi_trace_test::FindTrend("night");
    ASSERT_NE(t, nullptr);
    ticks.Advance(750);
    t->PrepareActivate(qk_vinst::rsByTimer);
    t->Activate(qk_vinst::rsByTimer);
    EXPECT_EQ(t->Stamps[t->Samples].Date, qk::DWORD(qk_ardt::DMYtoDate(15, 3, 2005)));
    EXPECT_EQ(t->Stamps[t->Samples].Time, 86399u) << "the milliseconds are dropped";
    // Locked, the trend browses the files it had; the day's new file joins
    // their list once, at its end, and the browsed file stays current.
    t->SetLock(true);
    std::vector<std::string> listed;
    const auto list = [&] {
      std::vector<std::string> names;
      for (vlist::CBListElem* e = t->FileList.first; e != nullptr; e = e->next) {
        const std::string path = static_cast<qk_odbc::CFileListElem*>(e)->Path;
        names.push_back(path.substr(path.find_last_of("/\\") + 1));
      }
      return names;
    };
    listed = list();
    ASSERT_EQ(listed.size(), 1u);
    vlist::CBListElem* browsed = t->FileList.current;
    ticks.Advance(250);
    t->PrepareActivate(qk_vinst::rsByTimer);
    t->Activate(qk_vinst::rsByTimer);
    EXPECT_EQ(t->Stamps[t->Samples].Date, qk::DWORD(qk_ardt::DMYtoDate(16, 3, 2005)));
    EXPECT_EQ(t->Stamps[t->Samples].Time, 0u);
    const std::vector<std::string> files = Files(host.RunDir, "NGT");
    ASSERT_EQ(files.size(), 2u);
    listed.push_back(files.back());
    EXPECT_EQ(list(), listed);
    EXPECT_EQ(t->FileList.current, browsed);
    const std::string path = (host.RunDir / files.back()).string();
    ASSERT_TRUE(t->Engine->PrepareForRead(qk::DWORD(path.size()), path.c_str()));
    ASSERT_TRUE(t->Engine->ReadLastRecord());
    char text[32] = "";
    qk_def::TValue v{};
    t->Engine->GetDateValue(v);
    qk_def::GetValueString(v, sizeof text - 1, text);
    EXPECT_STREQ(text, "16.03.2005");
    t->Engine->GetTimeValue(v);
    qk_def::GetValueString(v, sizeof text - 1, text);
    EXPECT_STREQ(text, "00:00:00");
    qk_def::DoneValue(&v);
    t->Engine->FinishRead();
    // The next record goes to the same file, which is listed once.
    ticks.Advance(1000);
    t->PrepareActivate(qk_vinst::rsByTimer);
    t->Activate(qk_vinst::rsByTimer);
    EXPECT_EQ(list(), listed);
    t->SetLock(false);
    // Locked again over both files, the cursor steps from the first record
    // of the new day's file back to the last one of the day before, and
    // forward into the new file again.
    const auto reading = [&] {
      char date[32] = "";
      char time[32] = "";
      qk_def::TValue value{};
      t->Engine->GetDateValue(value);
      qk_def::GetValueString(value, sizeof date - 1, date);
      t->Engine->GetTimeValue(value);
      qk_def::GetValueString(value, sizeof time - 1, time);
      qk_def::DoneValue(&value);
      return std::string(date) + " " + time;
    };
    t->SetLock(true);
    ASSERT_EQ(list().size(), 2u);
    EXPECT_EQ(reading(), "16.03.2005 00:00:01");
    const qk::INT newest = t->CursorPos;
    t->MoveCursorLeft(false);
    EXPECT_EQ(reading(), "16.03.2005 00:00:00");
    EXPECT_EQ(t->FileList.current, t->FileList.last);
    t->MoveCursorLeft(false);
    EXPECT_EQ(reading(), "15.03.2005 23:59:59");
    EXPECT_EQ(t->FileList.current, t->FileList.first);
    EXPECT_EQ(t->CursorPos, newest - 2);
    t->MoveCursorRight(false);
    EXPECT_EQ(reading(), "16.03.2005 00:00:00");
    EXPECT_EQ(t->FileList.current, t->FileList.last);
    EXPECT_EQ(t->CursorPos, newest - 1);
    t->SetLock(false);
    host.Stop();
  }
  ticks.Release();
}

// An item whose expression fails stops that activation: the earlier items
// have their sample, the failing one and the later ones none, no record
// is written and the output stays; a running application without an
// archive file name does not start.
TEST(TrendRun, AFailingItemStopsTheSampleAndAnArchiveNeedsAFile) {
  w32_test::CHeldTicks& ticks = w32_test::CHeldTicks::Installed();
  ticks.Hold();
  CTickClock clock(2005, 3, 15, 21, 0, 0);
  {
    vi_basic_test::CTestHost host;
    ASSERT_TRUE(vi_trace_test::StartTraceHost(host)) << host.Error;
    const std::string app = R"(var
  zero : real {init_value = 0};
  done : boolean {init_value = false};
end_var;
instrument
  panel main; owner = background; position = 0, 0, 300, 200; end_panel;
  trend bad; owner = main; position = 0, 0, 300, 200; output = done;
    file name = 'BAD'; end_file;
    item name = 'A'; length = 6; expression = 5; end_item;
    item name = 'B'; length = 6; expression = 1 / zero; end_item;
    item name = 'C'; length = 6; expression = 7; end_item;
  end_trend;
end_instrument;
)";
    ASSERT_TRUE(vi_basic_test::RunText(host, "bad", app)) << host.Error;
    CTrend* t = vi_trace_test::FindTrend("bad");
    ASSERT_NE(t, nullptr);
    t->PrepareActivate(qk_vinst::rsByTimer);
    t->Activate(qk_vinst::rsByTimer);
    EXPECT_EQ(t->ItemAt(1)->Samples[t->Samples], 5);
    EXPECT_EQ(t->ItemAt(2)->Samples[t->Samples], 0);
    EXPECT_EQ(t->ItemAt(3)->Samples[t->Samples], 0);
    EXPECT_FALSE(Output(t));
    EXPECT_TRUE(Files(host.RunDir, "BAD").empty());
    host.Stop();
  }
  {
    vi_basic_test::CTestHost host;
    ASSERT_TRUE(vi_trace_test::StartTraceHost(host)) << host.Error;
    const std::string app = "instrument\n  trend nofile;\n    item name = 'A'; length = 6; expression = 5; end_item;\n"
                            "  end_trend;\nend_instrument;\n";
    // The compile messages go to standard error: caught in a file.
    const fs::path caught = host.RunDir / "messages.txt";
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int fd = ::open(caught.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    ::dup2(fd, 2);
    ::close(fd);
    const bool ran = vi_basic_test::RunText(host, "nofile", app);
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    EXPECT_FALSE(ran);
    const std::string messages = vi_basic_test::ReadFile(caught);
    EXPECT_NE(messages.find("Parametr file_name nebyl nadefinován"), std::string::npos) << messages;
    host.Stop();
  }
  ticks.Release();
}

}  // namespace
