// The sample window over dBase archives that a running application writes
// (the archiving instrument of the archive engine's test library, compiled
// from application text by the real compiler in the test host, on the
// test's clock and time zone): the file list in upper-cased path order,
// windows across files, the shifts, intervals by record number and by time,
// the window length, and damaged or unusual files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "dv_trend/texts.h"
#include "engine_fixture.h"
#include "frame_host.h"
#include "qk_comp/administrator.h"
#include "qk_comp/compiler.h"
#include "qkt_archive/probe.h"
#include "section_compiler.h"
#include "trend_fixture.h"
#include "utilkit/dbf.h"
#include "views/vdate.h"

namespace {

using namespace dv_trend_test;
using dv_trend::kNoValue;

// The archive of the series: hourly dBase files ARC<code>.DBF with the date,
// the time and the numeric items A, B and C, written by series_probe in
// the run directory of the test host.
class TrendArchiveTest : public ::testing::Test, public CViewerParts {
 protected:
  vi_basic_test::CTestHost Host;
  qk_odbc_test::CTestClock Clock;
  qkt_archive::CArchiveProbe* Probe = nullptr;
  fs::path Dir;

  void SetUp() override {
    ::setenv("TZ", "Europe/Prague", 1);
    ::tzset();
    ASSERT_TRUE(Host.Start()) << Host.Error;
    std::string error;
    ASSERT_TRUE(vi_frame_test::AddLibraries(Host, {"qkt_archive.so"}, error)) << error;
    Dir = Host.RunDir;
    MakeViewer();
  }
  void TearDown() override {
    DropViewer();
    Host.Stop();
  }
  // The application runs and its archive is made.
  void Structure() {
    Clock.At(2026, 3, 15, 0, 0, 0);
    ASSERT_TRUE(vi_basic_test::RunText(Host, "series",
                                       "instrument\n"
                                       "  panel main; owner = background; position = 0, 0, 20, 20; end_panel;\n"
                                       "  series_probe arch;\n"
                                       "    file name = 'ARC'; history = 100; end_file;\n"
                                       "    odbc file_extension = 'DBF'; end_odbc;\n"
                                       "  end_series_probe;\n"
                                       "end_instrument;\n"))
        << Host.Error;
    qk_vinst::CInstrument* main = Host.TopInstrument("main");
    ASSERT_TRUE(main != nullptr && main->PCompiler != nullptr);
    Probe = static_cast<qkt_archive::CArchiveProbe*>(main->PCompiler->Administrator.GetInstrumentByName(4, "arch"));
    ASSERT_NE(nullptr, Probe);
    ASSERT_NE(nullptr, Probe->Engine) << Probe->Error;
    ASSERT_EQ(0, Probe->Error[0]) << Probe->Error;
  }
  // One record at the moment: A = hour * 100 + minute, B = 2 A, C = -A.
  void Record(int day, int hour, int minute, int second = 0) {
    Clock.At(2026, 3, day, hour, minute, second);
    const double a = hour * 100 + minute;
    ASSERT_TRUE(Probe->RecordSeries(a, 2 * a, -a)) << Probe->Error;
  }
  // count records a minute apart from hour:00 on, in that hour's file.
  void Hour(int hour, int count, int day = 15) {
    for (int m = 0; m < count; ++m) Record(day, hour, m);
  }
  // The file mask of the archive's files.
  std::string Mask() const { return (Dir / "ARC*.DBF").string(); }
  std::string FileOfHour(int hour, int day = 15) {
    char path[qk_odbc::kPathHigh + 1] = {};
    Probe->Engine->CreateFileName(2026, 3, DWORD(day), DWORD(hour), 0, qk_odbc::kPathHigh, path);
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
  }
};

std::string FileText(const fs::path& f) { return qk_odbc_test::FileBytes(f); }
void WriteText(const fs::path& f, const std::string& bytes) {
  std::ofstream out(f, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

TEST_F(TrendArchiveTest, MaskReadsFilesInUpperCasedPathOrder) {
  Structure();
  Hour(6, 1);
  Hour(7, 1);
  Hour(8, 1);
  // The same archive under the names B, a and C.
  fs::rename(FileOfHour(6), Dir / "B.DBF");
  fs::rename(FileOfHour(7), Dir / "a.DBF");
  fs::rename(FileOfHour(8), Dir / "C.DBF");
  fs::create_directories(Dir / "D.DBF");  // a directory is no source
  AddSerie(*Viewer, "A");
  Open((Dir / "*.dbf").string());
  std::vector<std::string> names;
  for (vlist::CBListElem* e = Viewer->files.first; e != nullptr; e = e->next)
    names.push_back(fs::path(static_cast<dv_trend::CFileListElem*>(e)->path).filename().string());
  EXPECT_EQ((std::vector<std::string>{"a.DBF", "B.DBF", "C.DBF"}), names);
  EXPECT_EQ((std::vector<double>{700, 600, 800}), ValuesA());
}

TEST_F(TrendArchiveTest, WindowAcrossFilesAndItsShifts) {
  Structure();
  Hour(6, 4);
  Hour(7, 20);
  AddSerie(*Viewer, "A");
  AddSerie(*Viewer, "C", -2000, 0);
  Open(Mask());
  ASSERT_EQ(2u, Viewer->files.count);
  EXPECT_EQ(10u, Viewer->samplesRead);
  const std::string f6 = fs::path(FileOfHour(6)).filename().string();
  const std::string f7 = fs::path(FileOfHour(7)).filename().string();
  EXPECT_EQ((std::vector<std::string>{f6 + ":1", f6 + ":2", f6 + ":3", f6 + ":4", f7 + ":1", f7 + ":2", f7 + ":3",
                                      f7 + ":4", f7 + ":5", f7 + ":6"}),
            Stamps());
  EXPECT_EQ((std::vector<double>{600, 601, 602, 603, 700, 701, 702, 703, 704, 705}), ValuesA());
  EXPECT_EQ(-705.0, Viewer->plots[1].values[9]);
  EXPECT_EQ(vdate::DMYtoDate(15, 3, 2026), Viewer->stamps[4].date);
  EXPECT_EQ(vdate::HMStoTime(7, 0, 0), Viewer->stamps[4].time);
  EXPECT_EQ(vdate::HMStoTime(6, 3, 0), Viewer->stamps[3].time);
  EXPECT_EQ(24u, Viewer->GetMaxGraphLen());

  // Shifts forward read the next records; back across the file boundary
  // the predecessor's last record comes first.
  ASSERT_TRUE(Viewer->ReadNextData());
  EXPECT_EQ(601.0, ValuesA().front());
  EXPECT_EQ(706.0, ValuesA().back());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Viewer->ReadNextData());
  EXPECT_EQ(f7 + ":1", Stamps().front());
  ASSERT_TRUE(Viewer->ReadPrevData());
  EXPECT_EQ(f6 + ":4", Stamps().front());
  EXPECT_EQ(603.0, ValuesA().front());
  EXPECT_EQ(f7 + ":9", Stamps().back());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Viewer->ReadPrevData());
  EXPECT_FALSE(Viewer->ReadPrevData()) << "before the first record of the archive";
  EXPECT_EQ(600.0, ValuesA().front());
  EXPECT_EQ(10u, Viewer->samplesRead);
  // The last window of the archive cannot move on.
  Viewer->SetGraphSampleInterval(15, 24);
  ASSERT_EQ(9u, Viewer->samplesRead);
  Viewer->SetGraphLen(10);
  Viewer->SetGraphSampleInterval(15, 25);
  EXPECT_EQ(719.0, ValuesA().back());
  EXPECT_FALSE(Viewer->ReadNextData());
}

TEST_F(TrendArchiveTest, CopyRebuildsItsOwnSources) {
  Structure();
  Hour(6, 4);
  Hour(7, 20);
  AddSerie(*Viewer, "A", 0, 1000);
  std::strcpy(Viewer->title, "Kotel");
  Viewer->content |= dv_trend::ctStatistics;
  Open(Mask());
  Viewer->SetGraphSampleInterval(3, 9);
  vdata::CDataView* made = Viewer->Copy();
  auto* copy = dynamic_cast<CTrendViewer*>(made);
  ASSERT_NE(nullptr, copy);
  EXPECT_STREQ("Kotel", copy->title);
  ASSERT_EQ(2u, copy->files.count);
  for (vlist::CBListElem* e = copy->files.first; e != nullptr; e = e->next) {
    EXPECT_NE(nullptr, dynamic_cast<dv_trend::CDBFFileListElem*>(static_cast<dv_trend::CFileListElem*>(e)));
    bool own = true;
    for (vlist::CBListElem* o = Viewer->files.first; o != nullptr; o = o->next) own = own && o != e;
    EXPECT_TRUE(own);
  }
  ASSERT_EQ(6u, copy->samplesRead);
  EXPECT_EQ(602.0, copy->plots[0].values[0]);
  EXPECT_EQ(copy->files.first, copy->stamps[0].source);
  EXPECT_EQ(copy->files.last, copy->stamps[5].source);
  EXPECT_DOUBLE_EQ(Viewer->plots[0].statValues[dv_trend::stAverage], copy->plots[0].statValues[dv_trend::stAverage]);
  // The original's sources are its own still.
  Viewer->Clear();
  EXPECT_TRUE(copy->ReadNextData());
  made->Done();
  delete made;
}

TEST_F(TrendArchiveTest, SampleIntervalsAndWindowLengths) {
  Structure();
  Hour(6, 10);
  Hour(7, 10);
  AddSerie(*Viewer, "B");
  Open(Mask());
  struct Case {
    DWORD from, to;
    DWORD length;
    std::string first;  // file hour and position of the first stamp
  };
  const std::string f6 = fs::path(FileOfHour(6)).filename().string();
  const std::string f7 = fs::path(FileOfHour(7)).filename().string();
  const Case cases[] = {{10, 15, 5, f6 + ":10"}, {11, 15, 4, f7 + ":1"}, {1, 1, 4, f7 + ":1"}};
  for (const Case& c : cases) {
    Viewer->SetGraphSampleInterval(c.from, c.to);
    EXPECT_EQ(c.length, Viewer->graphLength) << c.from << ".." << c.to;
    EXPECT_EQ(c.first, Stamps().front()) << c.from << ".." << c.to;
  }
  EXPECT_EQ(1400.0, Viewer->plots[0].values[0]);

  Viewer->SetGraphLen(2);
  EXPECT_EQ(4u, Viewer->graphLength) << "a length below 3 is ignored";
  Viewer->SetGraphLen(3);
  EXPECT_EQ(3u, Viewer->graphLength);
  EXPECT_EQ(f6 + ":1", Stamps().front()) << "a new length reads from the start";
  // A window longer than the archive is not full and does not shift.
  Viewer->SetGraphLen(50);
  EXPECT_EQ(20u, Viewer->samplesRead);
  EXPECT_FALSE(Viewer->ReadNextData());
  // The lower limit is written back.
  Viewer->graphLength = 1;
  Viewer->PrepareSeriesValues(nullptr, 1);
  EXPECT_EQ(2u, Viewer->graphLength);
}

// A viewer kept on the last records of an archive that grows while the
// viewer's sources are open, as a running application keeps it: the file
// mask set again lists the new hour's file and counts every record
// written since, and the sample interval over the last records then
// shows them; the shifts go back from there across the files.
TEST_F(TrendArchiveTest, TheLastRecordsOfAGrowingArchive) {
  Structure();
  Hour(6, 10);
  AddSerie(*Viewer, "A");
  Viewer->graphLength = 4;
  Open(Mask());
  auto last = [&] {
    Viewer->SetFileMask(DWORD(Mask().size() - 1), Mask().c_str());
    const DWORD n = Viewer->GetMaxGraphLen();
    Viewer->SetGraphSampleInterval(n - 3, n + 1);
  };
  last();
  EXPECT_EQ((std::vector<double>{606, 607, 608, 609}), ValuesA());
  // Written while the window's source is open.
  Record(15, 6, 10);
  Record(15, 6, 11);
  last();
  EXPECT_EQ((std::vector<double>{608, 609, 610, 611}), ValuesA());
  Hour(7, 2);
  last();
  const std::string f6 = fs::path(FileOfHour(6)).filename().string();
  const std::string f7 = fs::path(FileOfHour(7)).filename().string();
  EXPECT_EQ((std::vector<std::string>{f6 + ":11", f6 + ":12", f7 + ":1", f7 + ":2"}), Stamps());
  EXPECT_EQ((std::vector<double>{610, 611, 700, 701}), ValuesA());
  EXPECT_EQ(4u, Viewer->graphLength);
  // Back from there, one record a shift, across the files.
  ASSERT_TRUE(Viewer->ReadPrevData());
  ASSERT_TRUE(Viewer->ReadPrevData());
  EXPECT_EQ((std::vector<double>{608, 609, 610, 611}), ValuesA());
}

TEST_F(TrendArchiveTest, IntervalByTime) {
  Structure();
  Hour(6, 10);
  Hour(7, 10);
  AddSerie(*Viewer, "A");
  Open(Mask());
  Viewer->SetGraphLen(5);
  const std::int32_t day = vdate::DMYtoDate(15, 3, 2026);
  // Equal bounds: the window from the start with the old length.
  Viewer->ReadIntervalData({day, vdate::HMStoTime(6, 3, 0)}, {day, vdate::HMStoTime(6, 3, 0)});
  EXPECT_EQ(5u, Viewer->graphLength);
  EXPECT_EQ(600.0, ValuesA().front());
  // From 06:03:30 (the next record is 06:04) to 07:02:00.
  Viewer->ReadIntervalData({day, vdate::HMStoTime(6, 3, 30)}, {day, vdate::HMStoTime(7, 2, 0)});
  EXPECT_EQ(9u, Viewer->graphLength);
  EXPECT_EQ((std::vector<double>{604, 605, 606, 607, 608, 609, 700, 701, 702}), ValuesA());
}

TEST_F(TrendArchiveTest, EmptyFloatTruncatedAndZeroLengthFiles) {
  Structure();
  Hour(6, 3);
  const fs::path good = FileOfHour(6);
  const std::string bytes = FileText(good);
  AddSerie(*Viewer, "A");
  std::vector<std::string> boxes;

  auto openOne = [&](const std::string& content, char* error) {
    const fs::path f = Dir / "one.dbf";
    WriteText(f, content);
    auto* src = utilkit::StorageNew<dv_trend::CDBFFileListElem>();
    std::strcpy(src->path, f.string().c_str());
    const bool ok = src->Open(Viewer, &Viewer->odbc, 79, error);
    const bool stillOpen = src->IsOpen();
    const std::int32_t range[4] = {src->firstDate, src->firstTime, src->lastDate, src->lastTime};
    src->Close(Viewer);
    src->Done();
    dv_trend::DisposeSource(src);
    EXPECT_FALSE(!ok && stillOpen) << "a refused file is closed";
    return std::make_pair(ok, std::vector<std::int32_t>(range, range + 4));
  };
  char error[80] = {};
  // A file of the engine without records: open, no range.
  std::string empty = bytes.substr(0, utilkit::DbfHeaderLength(5)) + "\x1A";
  empty[4] = empty[5] = empty[6] = empty[7] = 0;
  auto r = openOne(empty, error);
  EXPECT_TRUE(r.first) << error;
  EXPECT_EQ(std::vector<std::int32_t>(4, kNoValue), r.second);

  struct Bad {
    const char* what;
    std::string content;
    const char* text;
  };
  std::string floatField = bytes;
  floatField[32 + 2 * 32 + 11] = 'F';  // item A
  std::string zeroLength = bytes;
  zeroLength[10] = zeroLength[11] = 0;
  std::string shortRecord = bytes;
  shortRecord[10] = 5;
  std::string shortHeader = bytes;
  shortHeader[8] = 20, shortHeader[9] = 0;
  const Bad bad[] = {
      {"F field", floatField, dv_trend_::_UnknownItemType},
      {"zero record length", zeroLength, dv_trend_::_InvalidFile},
      {"record shorter than its fields", shortRecord, dv_trend_::_InvalidFile},
      {"header length below 33", shortHeader, dv_trend_::_InvalidFile},
      {"cut inside the header", bytes.substr(0, 100), dv_trend_::_InvalidFile},
      {"empty file", "", dv_trend_::_InvalidFile},
  };
  for (const Bad& b : bad) {
    error[0] = 0;
    EXPECT_FALSE(openOne(b.content, error).first) << b.what;
    EXPECT_STREQ(b.text, error) << b.what;
  }
  // A file cut inside its records reads the whole records it holds.
  const std::string cut = bytes.substr(0, bytes.size() - 1 - 20);
  WriteText(Dir / "cut.dbf", cut);
  auto* src = utilkit::StorageNew<dv_trend::CDBFFileListElem>();
  std::strcpy(src->path, (Dir / "cut.dbf").string().c_str());
  EXPECT_EQ(2u, src->RecordCount()) << "closed";
  ASSERT_TRUE(src->Open(Viewer, &Viewer->odbc, 79, error));
  EXPECT_EQ(2u, src->RecordCount());
  EXPECT_FALSE(src->GotoRecord(3));
  EXPECT_EQ(vdate::HMStoTime(6, 1, 0), src->lastTime);
  src->Close(Viewer);
  dv_trend::DisposeSource(src);
  // A missing file.
  auto* missing = utilkit::StorageNew<dv_trend::CDBFFileListElem>();
  std::strcpy(missing->path, (Dir / "none.dbf").string().c_str());
  EXPECT_FALSE(missing->Open(Viewer, &Viewer->odbc, 79, error));
  EXPECT_STREQ(dv_trend_::_CantOpenFile, error);
  EXPECT_EQ(0u, missing->RecordCount());
  dv_trend::DisposeSource(missing);
}

// A file of the layout with its own time texts and a character item
// named like a numeric series.
std::string TimeTextFile(const std::vector<std::string>& times) {
  utilkit::TDbfField fields[3];
  std::strcpy(fields[0].Name, "DATE"), fields[0].Type = 'D', fields[0].Length = 8;
  std::strcpy(fields[1].Name, "TIME"), fields[1].Type = 'C', fields[1].Length = 8;
  std::strcpy(fields[2].Name, "A"), fields[2].Type = 'C', fields[2].Length = 4;
  utilkit::TDbfHeader h;
  h.RecordCount = std::uint32_t(times.size());
  h.HeaderLength = std::uint16_t(utilkit::DbfHeaderLength(3));
  h.RecordLength = 1 + 8 + 8 + 4;
  std::uint8_t raw[32];
  utilkit::WriteDbfHeader(h, raw);
  std::string out(reinterpret_cast<char*>(raw), 32);
  for (const auto& f : fields) {
    utilkit::WriteDbfField(f, raw);
    out.append(reinterpret_cast<char*>(raw), 32);
  }
  out += '\x0D';
  for (const std::string& t : times) out += " 20260315" + (t + "        ").substr(0, 8) + "  12";
  return out + '\x1A';
}

TEST_F(TrendArchiveTest, TimeMasksOfTheTimeField) {
  const fs::path f = Dir / "times.dbf";
  WriteText(f, TimeTextFile({"7:5:0", "13:45", "10:20:30"}));
  dv_trend::CSerieDescriptor* s = AddSerie(*Viewer, "A");
  struct Case {
    const char* mask;
    std::int32_t first, second, third;
  };
  const Case cases[] = {
      {"hh:mm:ss", vdate::HMStoTime(7, 5, 0), vdate::HMStoTime(13, 45, 0), vdate::HMStoTime(10, 20, 30)},
      {"hh:mm", vdate::HMStoTime(7, 5, 0), vdate::HMStoTime(13, 45, 0), vdate::HMStoTime(10, 20, 0)},
      {"mm:hh", vdate::HMStoTime(5, 7, 0), vdate::HMStoTime(45, 13, 0), vdate::HMStoTime(20, 10, 0)},
  };
  for (const Case& c : cases) {
    std::strcpy(Viewer->timeMask, c.mask);
    auto* src = utilkit::StorageNew<dv_trend::CDBFFileListElem>();
    std::strcpy(src->path, f.string().c_str());
    char error[80] = {};
    ASSERT_TRUE(src->Open(Viewer, &Viewer->odbc, 79, error)) << error;
    EXPECT_TRUE(src->HasDate() && src->HasTime());
    std::int32_t t[3] = {};
    char text[32];
    for (DWORD n = 1; n <= 3; ++n) {
      ASSERT_TRUE(src->GotoRecord(n));
      src->ReadTime(31, text, t[n - 1]);
    }
    EXPECT_EQ(c.first, t[0]) << c.mask;
    EXPECT_EQ(c.second, t[1]) << c.mask;
    EXPECT_EQ(c.third, t[2]) << c.mask;
    // The character item A is not the numeric series A.
    EXPECT_NE(0u, s->status & dv_trend::ssUnavailable);
    src->Close(Viewer);
    dv_trend::DisposeSource(src);
  }
}


// A settings file over the archive: the window starts at the first record
// at or after "data_from", and saving writes the first stamp back.
TEST_F(TrendArchiveTest, SettingsFileStartsTheWindowAtDataFrom) {
  Structure();
  Hour(6, 10);
  Hour(7, 10);
  auto tvi = [&](const std::string& from) {
    const fs::path f = Dir / "arc.tvi";
    WriteText(f, "[main]\r\nfile_mask = " + Mask() + "\r\ngraph_length = 5\r\nseries = 1\r\n"
                 "\r\n[x_axis]\r\ndate_item = DATE\r\ntime_item = TIME\r\ntime_mask = hh:mm:ss\r\ndata_from = " +
                     from + "\r\n\r\n[serie_1]\r\nitem_name = A\r\nitem_type = numeric\r\nrange_to = 1000\r\n");
    return f.string();
  };
  std::string f = tvi("15.03.2026, 06:04:30");
  ASSERT_TRUE(Viewer->Open(DWORD(f.size()), f.c_str(), 0, nullptr));
  EXPECT_EQ((std::vector<double>{605, 606, 607, 608, 609}), ValuesA());
  EXPECT_NE(0u, Viewer->SerieAt(0)->status & dv_trend::ssSelected);
  const fs::path out = Dir / "saved.tvi";
  ASSERT_TRUE(Viewer->Save(DWORD(out.string().size()), out.string().c_str(), 0, nullptr));
  EXPECT_NE(std::string::npos, FileText(out).find("data_from = 15.03.2026, 06:05:00\r\n"));
  // Across the file boundary, and past the archive's end: from the start.
  f = tvi("15.03.2026, 06:59:00");
  ASSERT_TRUE(Viewer->Open(DWORD(f.size()), f.c_str(), 0, nullptr));
  EXPECT_EQ(700.0, ValuesA().front());
  f = tvi("16.03.2026, 00:00:00");
  ASSERT_TRUE(Viewer->Open(DWORD(f.size()), f.c_str(), 0, nullptr));
  EXPECT_EQ(600.0, ValuesA().front());
}


TEST_F(TrendArchiveTest, UndoReadsTheSavedWindowAgain) {
  Structure();
  Hour(6, 10);
  AddSerie(*Viewer, "A");
  Open(Mask());
  Viewer->SetGraphSampleInterval(3, 7);
  ASSERT_EQ(602.0, ValuesA().front());
  Viewer->AddUndo();
  ASSERT_TRUE(Viewer->ReadNextData());
  ASSERT_TRUE(Viewer->ReadNextData());
  EXPECT_EQ(604.0, ValuesA().front());
  Viewer->Undo();
  EXPECT_EQ((std::vector<double>{602, 603, 604, 605}), ValuesA());
}

}  // namespace
