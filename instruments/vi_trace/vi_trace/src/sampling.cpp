// Sampling, the sample buffers and the archive binding of the trend
// (vi_trace/trend.h): the graph length in samples, the buffers and their
// prefill from the archive, the start of a run, one sample per activation
// with its archive record, and the value texts.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <cmath>
#include <cstring>

#include "qk_ardt/ardt.h"
#include "qk_net/value.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_trace/panels.h"
#include "vi_trace/trend.h"
#include "views/vcont.h"
#include "views/vcore.h"

namespace vi_trace {

namespace {

// The type a failed evaluation leaves in its value; Action tests a condition and an item's value
// against it before using them.
constexpr DWORD kFailed = qk_def::vtNotAValue;
// A high is the largest index, so a buffer is declared with one more element: 255 here means 256
// bytes, the last for the terminator.
constexpr DWORD kValueTextHigh = 255;
constexpr DWORD kMomentTextHigh = 79;
// Seconds of each graph length unit (samples have none).
constexpr double kUnitSeconds[] = {0, 1, 60, 3600, 86400};
// Used in both directions: a time step in milliseconds is divided by it, and the seconds of a
// stamp are multiplied by it for the engine.
constexpr double kMsPerSecond = 1000;

// The day number and the second of the day of now, from one reading of
// the clock: a date read on either side of midnight is read again with
// the time, so a stamp never pairs one day's date with the next day's time.
void Now(DWORD& date, DWORD& seconds, std::int32_t& year, std::int32_t& month, std::int32_t& day) {
  std::int32_t weekDay = 0, y2 = 0, m2 = 0, d2 = 0;
  vcore::GetDate(year, month, day, weekDay);
  std::uint32_t ms = vcore::GetTimeMS();
  vcore::GetDate(y2, m2, d2, weekDay);
  if (y2 != year || m2 != month || d2 != day) {
    year = y2, month = m2, day = d2;
    ms = vcore::GetTimeMS();
  }
  // The conversion takes day, month and year in this order, the reverse of this function's own
  // parameters.
  date = DWORD(qk_ardt::DMYtoDate(day, month, year));
  // Whole seconds only, the fraction is cut off: 86399999 ms gives 86399, so the last moment of a
  // day stays within that day.
  seconds = ms / 1000;
}

// Whether two names are equal in upper case.
bool SameUpper(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b)
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
  // The loop ends at the shorter name, so the names are equal only when both have ended: "AB"
  // against "ABC" compares the terminator with 'C' and fails.
  return *a == *b;
}

}  // namespace

// --- The graph length and the buffers -------------------------------------------------------

void CTrend::CalcGraphSamples() {
  // A length in time units becomes a count of samples by dividing its seconds by the time step.
  // Ten minutes at a step of 500 ms give 10 * 60 / 0.5 = 1200 samples. A length in samples, or a
  // trend without a timer, takes the number as it stands.
  double n = 0;
  // The upper bound on the unit also keeps the index inside kUnitSeconds.
  if (HasTimer() && GraphLengthUnits != guSamples && GraphLengthUnits <= guDays) {
    DWORD step = 0, offset = 0;
    // With no usable step, a step of one second is assumed, which also keeps the division away
    // from zero.
    double t = 1;
    if (GetEffectiveTimeStep(step, offset) && step != 0 && step != qk_vinst::kInfiniteStep) t = step / kMsPerSecond;
    n = std::trunc(double(GraphLength) * kUnitSeconds[GraphLengthUnits] / t);
  } else {
    n = double(GraphLength);
  }
  // The limit is applied while the number is still a double, because converting a double beyond
  // the range of DWORD is undefined. A short length with a long step can come out as 0, for
  // instance 10 seconds at a step of one minute, and is then raised to kMinSamples.
  Samples = n > kMaxSamples ? kMaxSamples : DWORD(n);
  if (Samples < kMinSamples) Samples = kMinSamples;
}

// Gives the graph either the running buffers or the ones kept for the locked view. An item without
// the chosen buffer gets no series.
void CTrend::RegisterSeries(bool locked) {
  vlist::CListElem* e;
  for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
    auto* item = static_cast<CTrendItem*>(e);
    double* buffer = locked ? item->Locked : item->Samples;
    if (buffer != nullptr) Graph.AddSerie(buffer, item->DisplayFrom, item->DisplayTo, Samples, item->Color);
  }
}

// Rebuilds each buffer for the present value of Samples, so CalcGraphSamples has to run first. The
// order matters: the series are cleared before the buffers they were registered with are freed,
// and registered again once the new ones exist.
void CTrend::AllocateBuffers(bool prefill) {
  Graph.ClearSeries();
  if (!Items.IsEmpty()) {
    // Positions run from 0 to Samples, with the newest sample at Samples. Position 0 takes what
    // the shift in Action pushes out, so position 1 is the oldest one the prefill fills.
    const DWORD n = Samples + 1;
    FreeStamps();
    Stamps = new TTimeStamp[n]();
    LockedStamps = new TTimeStamp[n]();
    vlist::CListElem* e;
    for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
      auto* item = static_cast<CTrendItem*>(e);
      item->FreeBuffers();
      item->Samples = new double[n];
      // Positions the archive cannot fill stay at the lower end of the displayed range.
      std::fill(item->Samples, item->Samples + n, item->DisplayFrom);
      item->Locked = new double[n];
    }
    RegisterSeries(false);
  }
  Graph.BuildSeries();
  SyncSerieVisibility(true);
  if (prefill && Engine != nullptr && Stamps != nullptr) Prefill();
  // The lock is set again because the buffers it worked with have just been replaced.
  if (Locked) SetLock(true);
}

// Reads the stamp of the engine's current record by way of text, parsed with the descriptor's own
// date and time formats. A record without a readable date gives false and leaves the stamp
// untouched.
bool CTrend::ReadStamp(TTimeStamp& stamp) {
  qk_def::TValue v{};
  char text[kValueTextHigh + 1] = "";
  Engine->GetDateValue(v);
  qk_def::GetValueString(v, kValueTextHigh, text);
  qk_def::DoneValue(&v);
  const qk_odbc::TDateTimeItem& d = Descriptor.DateItem;
  const qk_ardt::TDate date = qk_ardt::DateStringToDate(qk_odbc::kFormatHigh, d.Format, kValueTextHigh, text);
  if (date == 0 || date == qk_ardt::kNoDate) return false;
  text[0] = 0;
  Engine->GetTimeValue(v);
  qk_def::GetValueString(v, kValueTextHigh, text);
  qk_def::DoneValue(&v);
  const qk_odbc::TDateTimeItem& t = Descriptor.TimeItem;
  const qk_ardt::TTime time = qk_ardt::TimeStringToTime(qk_odbc::kFormatHigh, t.Format, kValueTextHigh, text);
  stamp.Date = DWORD(date);
  // An unreadable time does not reject the record; it counts as time 0 of its date.
  stamp.Time = time == qk_ardt::kNoTime ? 0 : DWORD(time);
  return true;
}

double CTrend::ReadItemValue(const CTrendItem& item) {
  char text[kValueTextHigh + 1] = "";
  Engine->GetItemValueString(kItemNameHigh, item.Name, kValueTextHigh, text);
  // The column text is trimmed at both ends before it is converted, so a value padded with blanks
  // still reads as a number.
  rtbase::StrTrimLeft(kValueTextHigh, text);
  rtbase::StrTrimRight(kValueTextHigh, text);
  bool ok = false;
  return rtbase::StrToReal(kValueTextHigh, text, ok);
}

// Fills the buffers backwards, from the last record of the last file in the list towards older
// ones, until Samples records are taken or the files run out. Action later shifts the same
// buffers, so both must keep the newest sample at position Samples.
void CTrend::Prefill() {
  FileList.DisposeList();
  Engine->CreateFileList(FileList);
  DWORD taken = 0;
  vlist::CBListElem* file = FileList.last;
  for (; file != nullptr && taken < Samples; file = file->prev) {
    const char* path = static_cast<qk_odbc::CFileListElem*>(file)->Path;
    // A file that cannot be opened ends the prefill instead of being skipped, so older data never
    // closes up against newer data across a gap.
    if (!Engine->PrepareForRead(DWORD(::strnlen(path, qk_odbc::kPathHigh)), path)) break;
    for (bool read = Engine->ReadLastRecord(); read && taken < Samples; read = Engine->ReadPrevRecord()) {
      TTimeStamp stamp;
      if (!ReadStamp(stamp)) continue;  // a record without a date is not drawn
      // With 100 samples the first record goes to position 100, the next to 99 and the hundredth
      // to 1. A record passed over above does not raise the count and so leaves no hole.
      const DWORD position = Samples - taken;
      Stamps[position] = stamp;
      vlist::CListElem* e;
      for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
        auto* item = static_cast<CTrendItem*>(e);
        item->Samples[position] = ReadItemValue(*item);
      }
      ++taken;
    }
    Engine->FinishRead();
  }
  // The list is left empty because NoteNewFile later collects in it the files begun while the
  // trend is locked.
  FileList.DisposeList();
}

// --- The run ---------------------------------------------------------------------------------

bool CTrend::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  if (!CInstrument::Initialize(state, errHigh, errBuf)) return false;
  // Only a running trend touches its archive. If the connection or the table structure fails, the
  // engine's own error text is handed to the caller and the start is refused.
  if (Running() && Engine != nullptr) {
    if (!Engine->DatabaseConnect() || !Engine->CreateStructure()) {
      Engine->GetLastError(errHigh, errBuf);
      return false;
    }
    DWORD year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, fraction = 0;
    char text[kMomentTextHigh + 1] = "";
    Engine->GetDate(year, month, day, kMomentTextHigh, text);
    Engine->GetTime(hour, minute, second, fraction, kMomentTextHigh, text);
    char name[qk_odbc::kPathHigh + 1] = "";
    // The name the archive file has at this moment is worked out from the engine's date and time,
    // since CorrectHistory needs it.
    Engine->CreateFileName(year, month, day, hour, minute, qk_odbc::kPathHigh, name);
    Engine->CorrectHistory(qk_odbc::kPathHigh, name);
  }
  CalcGraphSamples();
  AllocateBuffers(true);
  if (HasPanel()) {
    // The cursor counts from 0 and the buffers from 1, so cursor 0 shows position 1 of the locked
    // buffers. Without a cursor the panel shows the newest sample.
    if (CursorShown) ShowValues(DWORD(CursorPos) + 1, true);
    else ShowValues(Samples, false);
  }
  return true;
}

// Takes one sample: the condition is checked, the stamp and the item values are shifted in, the
// record is written, the output is set and the graph is repainted. The engine collects the date,
// the time and the item values first, and PrepareRecord and WriteRecord then store them as one
// record.
void CTrend::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  if (Items.IsEmpty()) return;
  if (Condition != nullptr) {
    qk_def::TValue c{};
    EvaluateExpression(Condition, qk_def::vtBoolean, c);
    // A condition that fails to evaluate counts as false, so no sample is taken.
    const bool go = c.Type != kFailed && qk_def::ValueToBoolean(c, 0) != 0;
    qk_def::DoneValue(&c);
    if (!go) return;
  }
  if (Stamps != nullptr) {
    // Source and target overlap, which memmove allows and memcpy does not. Samples elements move
    // down by one place, and the freed last place gets the new stamp.
    std::memmove(Stamps, Stamps + 1, sizeof(TTimeStamp) * Samples);
    std::int32_t year = 0, month = 0, day = 0;
    DWORD date = 0, seconds = 0;
    Now(date, seconds, year, month, day);
    Stamps[Samples] = {date, seconds};
    if (Engine != nullptr) {
      qk_def::TValue v{};
      // The date travels as one number of the form yyyymmdd: year 1999, month 3, day 7 give
      // 19990000 + 300 + 7 = 19990307.
      qk_def::SetValueLongReal(&v, double(year) * 10000 + month * 100 + day);
      Engine->SetDateValue(v);
      qk_def::SetValueLongReal(&v, double(seconds) * kMsPerSecond);
      Engine->SetTimeValue(v);
      qk_def::DoneValue(&v);
    }
  }
  const bool panel = HasPanel();
  vlist::CListElem* e;
  for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
    auto* item = static_cast<CTrendItem*>(e);
    if (item->Expression == nullptr) continue;
    qk_def::TValue v{};
    EvaluateExpression(item->Expression, qk_def::vtLongReal, v);
    if (v.Type == kFailed) {
      qk_def::DoneValue(&v);
      return;
    }
    const double value = v.Type == qk_def::vtLongReal ? v.LongReal : 0;
    // The engine must get the value before DoneValue below releases it.
    if (Engine != nullptr) Engine->SetItemValue(kItemNameHigh, item->Name, v);
    qk_def::DoneValue(&v);
    if (item->Samples != nullptr) {
      std::memmove(item->Samples, item->Samples + 1, sizeof(double) * Samples);
      item->Samples[Samples] = value;
    }
    // While locked, the value fields belong to the locked samples and must not follow the run.
    // Otherwise a text is rebuilt only when the value changes.
    if (panel && !Locked && value != item->LastValue) {
      item->LastValue = value;
      item->SetValueText(value);
    }
  }
  if (Engine != nullptr) {
    char previous[qk_odbc::kPathHigh + 1];
    // PrepareRecord may move on to another file, so the name is copied beforehand for NoteNewFile
    // to compare.
    std::memcpy(previous, Engine->CurrentFileName, sizeof previous);
    if (Engine->PrepareRecord()) Engine->WriteRecord(false);
    if (Locked) NoteNewFile(previous);
  }
  // The output becomes true only after the record has been dealt with; nothing in this method sets
  // it back.
  if (Output != qk_expr::kEmptyReference) {
    qk_def::TValue out{};
    qk_def::SetValueBoolean(&out, 1);
    SetDataElement(Output, OutputIndex, out);
    qk_def::DoneValue(&out);
  }
  // A locked trend goes on sampling and writing its archive; only the repaint is left out.
  if (Locked || Owner == nullptr) return;
  Owner->OffXorRect(Rect);
  Graph.Refresh();
  if (Has(cnXRuler)) RefreshXRuler();
}

// Adds an archive file begun during a lock to FileList, which otherwise would know only the files
// that existed before. An unchanged name adds nothing.
void CTrend::NoteNewFile(const char* previousName) {
  const char* current = Engine->CurrentFileName;
  if (std::strncmp(current, previousName, qk_odbc::kPathHigh + 1) == 0) return;
  char error[qk_odbc::kPathHigh + 1] = "";
  Engine->CreateErrorFileName(qk_odbc::kPathHigh, error);
  const char* errorName = std::strrchr(error, '/');
  const char* errorBack = std::strrchr(error, '\\');
  // Either separator may occur, so the later of the two marks the start of the bare name.
  if (errorBack != nullptr && (errorName == nullptr || errorBack > errorName)) errorName = errorBack;
  errorName = errorName != nullptr ? errorName + 1 : error;
  // The engine's error file can become the current file too, but it holds no samples to list.
  if (SameUpper(current, errorName)) return;
  char mask[qk_odbc::kPathHigh + 1] = "";
  Engine->CreatePathMask(qk_odbc::kPathHigh, mask);
  std::string path(mask);
  const std::size_t cut = path.find_last_of("/\\");
  path = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  path += current;
  vlist::CBListElem* was = FileList.current;
  auto* elem = utilkit::StorageNew<qk_odbc::CFileListElem>();
  rtbase::StrAssign(qk_odbc::kPathHigh, elem->Path, DWORD(path.size()), path.c_str());
  FileList.Append(elem);
  // The place in the list is restored after the append, so whoever is stepping through the files
  // stays where they were.
  FileList.current = was;
}

// The column categories of the sql_type property: the texts of each, and
// the engine's type record it replaces.
struct TSqlCategory {
  const char* Texts[4];
  INT Kind;
};
const TSqlCategory kSqlCategories[] = {
    {{"varchar", "char", nullptr, nullptr}, qk_odbc::ikCharacter},
    {{"double", "float", "numeric", "decimal"}, qk_odbc::ikNumeric},
    {{"real", nullptr, nullptr, nullptr}, qk_odbc::ikNumeric},
    {{"datetime", "timestamp", "date", "type_timestamp"}, qk_odbc::ikDate},
};

// Replaces the engine's record of a whole column category with the type named in the value, then
// has the table structure built anew. The name must match a listed text exactly, case included.
// The engine's record is changed only after GetDataTypeInfo has accepted the type.
bool CTrend::SetSqlType(DWORD nameHigh, const char* name, const qk_def::TValue& value) {
  if (std::string_view(name, ::strnlen(name, std::size_t(nameHigh) + 1)) != kSqlTypeProperty) return false;
  if (value.Type != qk_def::vtString || Engine == nullptr) return false;
  char text[kValueTextHigh + 1] = "";
  qk_def::GetValueString(value, kValueTextHigh, text);
  INT kind = -1;
  for (const TSqlCategory& c : kSqlCategories)
    for (const char* t : c.Texts)
      if (t != nullptr && std::strcmp(t, text) == 0) kind = c.Kind;
  if (kind < 0) return false;
  qk_odbc::TTypeInfo info{};
  if (!Engine->GetDataTypeInfo(kValueTextHigh, text, info)) return false;
  Engine->TypeInfo[kind] = info;
  (void)Engine->CreateStructure();
  return true;
}

// --- Values ----------------------------------------------------------------------------------

void CTrendItem::SetValueText(double value) {
  // The text is cleared first, so an invisible item ends with an empty field. The view is updated
  // in either case.
  ValueText[0] = 0;
  if (!((Status >> isInvisible) & 1u)) {
    bool ok = false;
    char number[kTextHigh + 1] = "";
    rtbase::FixLngRealToStr(INT(DecPlaces), value, kTextHigh, number, ok);
    const std::size_t length = std::strlen(number);
    // Only the number is measured, not the units. With Length 4 and two decimal places, 123.45 has
    // six characters and is shown as four stars, so a cut number is never mistaken for a real one.
    if (length > Length) {
      const DWORD stars = std::min<DWORD>(Length, kTextHigh);
      std::memset(ValueText, '*', stars);
      ValueText[stars] = 0;
    } else {
      std::string text = std::string(number) + " " + Units;
      rtbase::StrAssign(kTextHigh, ValueText, DWORD(text.size()), text.c_str());
    }
  }
  if (ValueView != nullptr) {
    ValueView->SetText(ValueText);
    ValueView->InvalidateView();
  }
}

// Shows the samples of one buffer position in the panel. Positions up to and including Samples are
// valid, as the buffers have one element more; a position beyond is ignored.
void CTrend::ShowValues(DWORD position, bool locked) {
  if (!HasPanel() || position > Samples) return;
  vlist::CListElem* e;
  for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
    auto* item = static_cast<CTrendItem*>(e);
    const double* buffer = locked ? item->Locked : item->Samples;
    if (buffer != nullptr) item->SetValueText(buffer[position]);
  }
}

}  // namespace vi_trace
