// The viewer's archive: the list of sources built from the file mask, the
// table mask or the SQL query, and the window of samples read across the
// sources as one long sequence of records: filled, shifted one sample back
// or forward, fitted to a time interval or to a range of record numbers.
#include <algorithm>
#include <cstring>
#include <string>

#include "dv_trend/texts.h"
#include "dv_trend/trendview.h"
#include "rtbase/convert.h"
#include "rtbase/wildcard.h"
#include "utilkit/storage_new.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "w32/file.h"

namespace dv_trend {

namespace {

std::string Upper(const char* s) {
  std::string u(s);
  // The cast is needed because toupper is undefined for negative values, which a plain char can
  // hold for characters beyond ASCII.
  for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Inserts a source after every source whose upper-cased path is not
// greater than its own.
void InsertSorted(vlist::CBList& list, CFileListElem* elem) {
  // Only the key is upper-cased; the path keeps its spelling. With A.DBF and C.DBF in the list,
  // b.dbf is compared as B.DBF and goes in before C.DBF.
  const std::string key = Upper(elem->path);
  for (vlist::CBListElem* e = list.first; e != nullptr; e = e->next) {
    if (Upper(static_cast<CFileListElem*>(e)->path) > key) {
      list.Locate(e);
      list.Insert(elem);
      return;
    }
  }
  list.Append(elem);
}

// The value of a field text: trimmed, read as a real number.
double FieldValue(const char* text) {
  std::size_t b = 0, e = std::strlen(text);
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  // The outcome flag is not looked at: the number returned by StrToReal is used in either case.
  // For "  12.5 " the trimmed range is 2 to 6, so four characters are converted.
  bool ok = true;
  return rtbase::StrToReal(qk::DWORD(e - b), text + b, ok);
}

// Shows the busy pointer for as long as the object lives, so that every way out of the enclosing
// block ends it.
class CBusyPointer {
 public:
  CBusyPointer() : previous_(vgr::GetStockMouse()) { vgr::SetStockMouse(vgr::smBusy); }
  // If the pointer was already busy at the start, it becomes the arrow instead of staying busy.
  ~CBusyPointer() { vgr::SetStockMouse(previous_ == vgr::smBusy ? vgr::smArrow : previous_); }

 private:
  std::uint32_t previous_;
};

}  // namespace

// Releases each block in the way it was allocated: values, plots and stamps with delete[], points
// and segments with free. plotCount must still match the plots array on entry, so it is reset only
// after the loop.
void CTrendViewer::FreePlots() {
  if (plots != nullptr) {
    for (DWORD i = 0; i < plotCount; ++i) {
      delete[] plots[i].values;
      std::free(plots[i].points);
      std::free(plots[i].segments);
    }
    delete[] plots;
  }
  plots = nullptr;
  plotCount = 0;
  samplesRead = 0;
  delete[] stamps;
  stamps = nullptr;
  windowLength_ = 0;
}

// Each source is closed and finished before the list is disposed of, and the connection ends only
// after the sources that may use it.
void CTrendViewer::FreeFiles() {
  for (vlist::CBListElem* e = files.first; e != nullptr; e = e->next) {
    auto* f = static_cast<CFileListElem*>(e);
    f->Close(this);
    f->Done();
  }
  DisposeSources(files);
  odbc.Done();
  // The stamps can outlive the sources. With the pointers cleared, ReadPrevData and ReadNextData
  // return false instead of reaching a disposed element.
  for (DWORD k = 0; stamps != nullptr && k < windowLength_; ++k) stamps[k].source = nullptr;
  undoFile = nullptr;
}

void CTrendViewer::FreeSeries(vlist::CList& list) { list.DisposeList(); }

void CTrendViewer::WarningBox(const char* path, const char* error) {
  vdlg::DoMessageBox(this, dv_trend_::_Warning, path, error, nullptr, vdlg::mbOK, vdlg::miExclamation);
}

void CTrendViewer::ODBCErrorBox() {
  char text[512] = {};
  odbc.GetLastError(sizeof text - 1, text);
  const std::string line1 = std::string(dv_trend_::_CantConnectToDSN) + odbc.dataSource;
  vdlg::DoMessageBox(this, dv_trend_::_Error, line1.c_str(), text, nullptr, vdlg::mbOK, vdlg::miExclamation);
}

void CTrendViewer::Repaint() { InvalidateView(); }

// Rebuilds the list from nothing. A non-empty SQL command comes first, provided odbc.enabled is
// set; otherwise the mask is used, either for tables or for a directory search. With neither, the
// list stays empty.
void CTrendViewer::CreateFileList() {
  FreeFiles();
  const char* sql = nullptr;
  DWORD sqlLength = 0;
  if (sqlCommand != nullptr) utilkit::DStrGet(sqlCommand, sql, sqlLength);
  if (sqlLength > 0 && odbc.enabled) {
    if (!odbc.Init(DWORD(std::strlen(fileMask)), fileMask, this)) {
      ODBCErrorBox();
      return;
    }
    // A document's query may only read.
    if (!IsReadOnlyQuery(sql, sqlLength)) {
      std::strncpy(odbc.errorText, dv_trend_::_QueryRefused, sizeof odbc.errorText - 1);
      ODBCErrorBox();
      odbc.Done();
      return;
    }
    auto* q = utilkit::StorageNew<CODBCFileListElem>();
    utilkit::DStrAssign(q->statement, sqlCommand);
    q->userQuery = true;
    char error[80] = {};
    if (q->Open(this, &odbc, sizeof error - 1, error)) {
      files.Append(q);
    } else {
      // This source never joined the list, so FreeFiles would not find it. It is taken down here
      // in the same order: close, finish, dispose.
      q->Close(this);
      q->Done();
      DisposeSource(q);
    }
  } else if (fileMask[0] != '\0') {
    if (odbc.enabled) {
      // The table mask has no extension.
      char* name = fileMask;
      // Finds the part after the last separator, so that a dot in a folder name is not taken for
      // the extension: plant.a/line1.dbf becomes plant.a/line1. The mask itself is changed.
      for (char* p = fileMask; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
      if (char* dot = std::strrchr(name, '.')) *dot = '\0';
      if (!odbc.Init(DWORD(std::strlen(fileMask)), fileMask, this)) {
        ODBCErrorBox();
        return;
      }
      odbc.CreateFileList(files);
    } else {
      // The directory listing matches the name without regard to case.
      const char* name = fileMask;
      for (const char* p = fileMask; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
      // The search returns bare file names, so the folder part, including its last separator, is
      // kept to be put in front of each.
      const std::string dir(fileMask, std::size_t(name - fileMask));
      w32::WIN32_FIND_DATAA found{};
      w32::HANDLE find = w32::FindFirstFileA(fileMask, &found);
      if (find != w32::INVALID_HANDLE_VALUE) {
        do {
          if (found.dwFileAttributes & w32::FILE_ATTRIBUTE_DIRECTORY) continue;
          const std::string full = dir + found.cFileName;
          // Longer paths are left out, because the strcpy below does not check the size.
          if (full.size() > kPathHigh) continue;
          auto* f = utilkit::StorageNew<CDBFFileListElem>();
          std::strcpy(f->path, full.c_str());
          InsertSorted(files, f);
        } while (w32::FindNextFileA(find, &found));
        w32::FindClose(find);
      }
    }
  }
  if (files.first != nullptr) {
    auto* first = static_cast<CFileListElem*>(files.first);
    char error[80] = {};
    // A failure gives no message here; PrepareSeriesValues warns when it cannot open the source it
    // needs.
    if (first->Open(this, &odbc, sizeof error - 1, error)) first->Close(this);
  }
}

// Compares without regard to case and returns the first match. source is null whenever the result
// is false.
bool CTrendViewer::FindPFileElemByPath(DWORD high, const char* path, CFileListElem*& source) {
  source = nullptr;
  if (path == nullptr) return false;
  // high is the highest index, so at most high + 1 characters are read, and the path may come
  // without a closing zero.
  const std::string key = Upper(std::string(path, ::strnlen(path, std::size_t(high) + 1)).c_str());
  for (vlist::CBListElem* e = files.first; e != nullptr; e = e->next)
    if (Upper(static_cast<CFileListElem*>(e)->path) == key) {
      source = static_cast<CFileListElem*>(e);
      return true;
    }
  return false;
}

void CTrendViewer::DropUndo() {
  FreeSeries(undoSeries);
  UpdateMenu();
}

// Brings the plots in line with the series list and then fills the window from the given record.
// Callers pass nullptr and 1 to start at the first source.
void CTrendViewer::PrepareSeries(CFileListElem* source, DWORD position) {
  if (series.count != plotCount) {
    // FreePlots walks the array with the old plotCount, so the new count may be stored only
    // afterwards.
    FreePlots();
    plotCount = series.count;
    samplesRead = 0;
    if (plotCount > 0) plots = new TPlot[plotCount];
  }
  if (plotCount > 0) {
    DWORD i = 0;
    for (vlist::CListElem* e = series.first; e != nullptr && i < plotCount; e = e->next, ++i) {
      auto* s = static_cast<CSerieDescriptor*>(e);
      plots[i].offset = s->rangeFrom;
      // The scale is the width of the range: rangeFrom 20 and rangeTo 80 give offset 20 and scale
      // 60.
      plots[i].scale = s->rangeTo - s->rangeFrom;
      plots[i].color = s->color;
      plots[i].screenLine = s->screenLine;
      plots[i].printLine = s->printLine;
      plots[i].hidden = (s->status & ssInvisible) != 0;
    }
    PrepareSeriesValues(source, position);
  } else {
    FreeSeries(undoSeries);
  }
  UpdateMenu();
}

// Stores the current record of the source in slot q of the window. The caller must already have
// moved the source there; position is only noted in the stamp.
void CTrendViewer::ReadSample(DWORD q, CFileListElem* source, DWORD position) {
  TStamp& st = stamps[q];
  st.source = source;
  st.position = position;
  // The date or time keeps kNoValue when its item name is empty or the source has no such field.
  st.date = st.time = kNoValue;
  char text[kFieldTextHigh + 1];
  if (dateItem[0] != '\0' && source->HasDate()) source->ReadDate(st.date);
  if (timeItem[0] != '\0' && source->HasTime()) source->ReadTime(kFieldTextHigh, text, st.time);
  DWORD i = 0;
  for (vlist::CListElem* e = series.first; e != nullptr && i < plotCount; e = e->next, ++i) {
    auto* s = static_cast<CSerieDescriptor*>(e);
    // The slot is not written for these series; it keeps the zero with which PrepareSeriesValues
    // filled the array.
    if ((s->status & ssUnavailable) != 0 || s->itemType != itNumeric) continue;
    if (s->column != nullptr)
      source->ReadColumn(s->column, kFieldTextHigh, text);
    else
      source->ReadField(DWORD(std::strlen(s->itemName)), s->itemName, kFieldTextHigh, text);
    plots[i].values[q] = FieldValue(text);
  }
}

// Allocates a window of graphLength samples and reads it forward from the given record, going on
// into the following sources. samplesRead tells how many slots were really filled; it stays below
// windowLength_ when the records run out.
void CTrendViewer::PrepareSeriesValues(CFileListElem* source, DWORD position) {
  if (plots == nullptr || plotCount == 0) return;
  // The length is limited before it sizes the arrays, so callers may set graphLength without
  // checking it.
  graphLength = std::clamp<DWORD>(graphLength, kMinGraphLength, kMaxGraphLength);
  for (DWORD i = 0; i < plotCount; ++i) {
    delete[] plots[i].values;
    plots[i].values = new double[graphLength]();
    std::free(plots[i].points);
    std::free(plots[i].segments);
    plots[i].points = nullptr;
    plots[i].segments = nullptr;
    plots[i].pointCount = plots[i].pointCapacity = plots[i].segmentCount = plots[i].segmentCapacity = 0;
  }
  delete[] stamps;
  stamps = new TStamp[graphLength];
  windowLength_ = graphLength;
  samplesRead = 0;
  bool known = false;
  // The pointer is only compared, never followed, until it is found in the list. A null or unknown
  // source is replaced by the first one at record 1.
  for (vlist::CBListElem* e = files.first; e != nullptr && source != nullptr; e = e->next)
    if (e == source) known = true;
  if (!known) {
    source = static_cast<CFileListElem*>(files.first);
    position = 1;
  }
  if (source != nullptr) {
    char error[80] = {};
    if (!source->Open(this, &odbc, sizeof error - 1, error)) {
      WarningBox(source->path, error);
    } else {
      CBusyPointer busy;
      bool ok = source->GotoRecord(position);
      while (samplesRead < graphLength && ok) {
        ReadSample(samplesRead, source, position);
        ++samplesRead;
        ok = source->ReadNext();
        ++position;
        // At the end of a source reading goes on at record 1 of the next. With graphLength 10 and
        // a start at record 95 of 100, six samples come from this source and records 1 to 4 from
        // the next one.
        if (!ok && samplesRead < graphLength && source->next != nullptr) {
          source = static_cast<CFileListElem*>(source->next);
          error[0] = '\0';
          if (!source->Open(this, &odbc, sizeof error - 1, error)) {
            WarningBox(source->path, error);
            break;
          }
          ok = source->GotoRecord(1);
          position = 1;
        }
      }
    }
  }
  // A shorter window may have left the cursor behind its last sample, so it is drawn back to that
  // one.
  if (showCursor && samplesRead > 0) cursorPos = std::min(cursorPos, samplesRead - 1);
  CalcTrendLines();
  CalcStatisticsValues();
}

// Moves the window one record back and reads the new sample into slot 0. The record is located
// before the arrays are shifted, so a false result leaves the window's contents as they were.
bool CTrendViewer::ReadPrevData() {
  if (stamps == nullptr || windowLength_ == 0 || stamps[0].source == nullptr || plots == nullptr) return false;
  CFileListElem* source = stamps[0].source;
  DWORD position = stamps[0].position - 1;
  // Before record 1 the position is 0, which fails the test and leads to the last record of the
  // previous source.
  bool ok = position >= 1 && source->GotoRecord(position);
  if (!ok && source->prev != nullptr) {
    source = static_cast<CFileListElem*>(source->prev);
    char error[80] = {};
    if (!source->Open(this, &odbc, sizeof error - 1, error)) {
      WarningBox(source->path, error);
      return false;
    }
    position = source->RecordCount();
    ok = source->GotoRecord(position);
  }
  if (!ok) return false;
  // The series read through the columns of this source.
  char error[80] = {};
  source->Open(this, &odbc, sizeof error - 1, error);
  // The ranges overlap, hence memmove. The newest sample drops out at the end and slot 0 becomes
  // free.
  std::memmove(static_cast<void*>(stamps + 1), stamps, sizeof(TStamp) * (windowLength_ - 1));
  for (DWORD i = 0; i < plotCount; ++i)
    std::memmove(plots[i].values + 1, plots[i].values, sizeof(double) * (windowLength_ - 1));
  ReadSample(0, source, position);
  return true;
}

// The counterpart of ReadPrevData: the oldest sample drops out and the new record goes into the
// last slot.
bool CTrendViewer::ReadNextData() {
  // A window that is not full has already reached the end of the records, and its last slot holds
  // no sample to continue from.
  if (stamps == nullptr || plots == nullptr || windowLength_ == 0 || samplesRead < windowLength_) return false;
  const DWORD last = windowLength_ - 1;
  if (stamps[last].source == nullptr) return false;
  CFileListElem* source = stamps[last].source;
  DWORD position = stamps[last].position + 1;
  bool ok = source->GotoRecord(position);
  // The record after the last one does not exist in this source, so the step leads to record 1 of
  // the next.
  if (!ok && source->next != nullptr) {
    source = static_cast<CFileListElem*>(source->next);
    char error[80] = {};
    if (!source->Open(this, &odbc, sizeof error - 1, error)) {
      WarningBox(source->path, error);
      return false;
    }
    position = 1;
    ok = source->GotoRecord(position);
  }
  if (!ok) return false;
  char error[80] = {};
  source->Open(this, &odbc, sizeof error - 1, error);
  std::memmove(static_cast<void*>(stamps), stamps + 1, sizeof(TStamp) * last);
  for (DWORD i = 0; i < plotCount; ++i) std::memmove(plots[i].values, plots[i].values + 1, sizeof(double) * last);
  ReadSample(last, source, position);
  return true;
}

// Finds the first source with a record for the start time, counts the records up to the end time
// across the sources, and makes that count the window length.
void CTrendViewer::ReadIntervalData(const vdate::TDateTimeRec& from, const vdate::TDateTimeRec& to) {
  CreateFileList();
  // Shows the data from the beginning first, so the viewer has a valid window even when the
  // interval is empty or no start is found.
  PrepareSeries(nullptr, 1);
  if (files.first == nullptr || (from.date == to.date && from.time == to.time)) return;
  char error[80] = {};
  CFileListElem* start = nullptr;
  DWORD startPos = 1;
  bool after = false;
  for (vlist::CBListElem* e = files.first; e != nullptr; e = e->next) {
    auto* f = static_cast<CFileListElem*>(e);
    if (!f->Open(this, &odbc, sizeof error - 1, error)) continue;
    DWORD pos = 1;
    if (f->FindRecord(true, from.date, from.time, pos, after)) {
      start = f;
      startPos = pos;
      break;
    }
    f->Close(this);
  }
  if (start == nullptr) return;
  DWORD endPos = startPos;
  bool endFound = false;
  std::uint64_t count = 0;
  if (start->FindRecord(true, to.date, to.time, endPos, after)) {
    // When after is set, the found record is left out, unless that would leave fewer than two. A
    // start at 10 and an end found at 15 give records 10 to 14, a count of 5.
    if (after && endPos - startPos + 1 > 2) --endPos;
    endFound = true;
  } else {
    // The end is not in this source, so the rest of it counts: from record 90 of 100 that makes 11
    // samples. The loop below goes on with the following sources.
    endPos = start->RecordCount();
  }
  count = endPos >= startPos ? endPos - startPos + 1 : 0;
  for (vlist::CBListElem* e = start->next; e != nullptr && !endFound; e = e->next) {
    auto* f = static_cast<CFileListElem*>(e);
    if (!f->Open(this, &odbc, sizeof error - 1, error)) continue;
    DWORD pos = 1;
    if (!f->FindRecord(true, to.date, to.time, pos, after)) {
      // A source without the end time lies wholly inside the interval: 50 records after the 11
      // above make 61.
      count += f->RecordCount();
      continue;
    }
    endFound = true;
    if (after && count + pos > 2) {
      // Leaving out record 1 means that this source adds nothing, so the count stays as it is.
      if (pos == 1) {
        f->Close(this);
        break;
      }
      --pos;
    }
    count += pos;
  }
  // The sum is kept in 64 bits and limited before it is narrowed, so many large sources cannot
  // wrap it.
  graphLength = DWORD(std::min<std::uint64_t>(count, kMaxGraphLength));
  PrepareSeries(start, startPos);
  Repaint();
}

// The number of records in all sources together, limited to the longest window allowed.
DWORD CTrendViewer::GetMaxGraphLen() {
  std::uint64_t total = 0;
  for (vlist::CBListElem* e = files.first; e != nullptr; e = e->next)
    total += static_cast<CFileListElem*>(e)->RecordCount();
  return DWORD(std::min<std::uint64_t>(total, kMaxGraphLength));
}

// Lengths below 3 are ignored; the upper limit is applied later in PrepareSeriesValues. The source
// list is built anew and the window starts again at the first record.
void CTrendViewer::SetGraphLen(DWORD length) {
  if (length < 3) return;
  if (showCursor) SetCursor(false);
  DropUndo();
  graphLength = length;
  SetSaved(false);
  CreateFileList();
  PrepareSeries(nullptr, 1);
  if (samplesRead > 0) cursorPos = std::min(cursorPos, samplesRead - 1);
  Repaint();
}

// Record numbers count through all sources as one sequence starting at 1; a from of 0 is taken as
// 1.
void CTrendViewer::SetGraphSampleInterval(DWORD from, DWORD to) {
  const DWORD first = std::max<DWORD>(1, from);
  if (to == first || files.first == nullptr) return;
  std::uint64_t before = 0;
  CFileListElem* source = nullptr;
  for (vlist::CBListElem* e = files.first; e != nullptr; e = e->next) {
    auto* f = static_cast<CFileListElem*>(e);
    const DWORD n = f->RecordCount();
    // Finds the source that holds the first record. With sources of 100 and 50 records and first =
    // 120, the second is chosen with before = 100, and reading starts at its record 20.
    if (before + n >= first) {
      source = f;
      break;
    }
    before += n;
  }
  if (source == nullptr) return;
  DropUndo();
  // A to below first gives the shortest window instead of an unsigned difference that wraps
  // around.
  graphLength = to > first ? std::min<DWORD>(to - first, kMaxGraphLength) : kMinGraphLength;
  PrepareSeries(source, DWORD(first - before));
  SetSaved(false);
  Repaint();
}

// The query and the mask exclude each other: setting the command empties the mask, and SetFileMask
// drops the command. Without odbc.enabled nothing is changed and the result is false.
bool CTrendViewer::SetSQLCommand(const utilkit::TDStringA* command) {
  if (!odbc.enabled) return false;
  DropUndo();
  FreeFiles();
  fileMask[0] = '\0';
  utilkit::DStrAssign(sqlCommand, command);
  SetSaved(false);
  CreateFileList();
  PrepareSeries(nullptr, 1);
  Repaint();
  return true;
}

// A null mask empties the source list, because the SQL command is dropped as well.
bool CTrendViewer::SetFileMask(DWORD high, const char* mask) {
  DropUndo();
  utilkit::DStrAssign(sqlCommand, nullptr);
  std::memset(fileMask, 0, sizeof fileMask);
  // high is the highest index, so up to high + 1 characters are taken, but no more than kPathHigh.
  // The memset before it leaves zeros behind the copied text.
  if (mask != nullptr) std::strncpy(fileMask, mask, std::min<std::size_t>(std::size_t(high) + 1, kPathHigh));
  SetSaved(false);
  CreateFileList();
  PrepareSeries(nullptr, 1);
  Repaint();
  return true;
}

}  // namespace dv_trend
