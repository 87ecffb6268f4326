// The history cache blocks: the time range comparison, the column arrays
// filled from a read's rows or by write-back, trimming against the
// neighbouring blocks, ageing, and the entries read back as values and
// alarm events.
#include "qk_db/cache_blocks.h"

#include <cmath>
#include <cstring>

#include "odbclink/command.h"
#include "qk_data/alarm_info.h"
#include "qk_db/table.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/tree.h"
#include "rtbase/storage.h"
#include "utilkit/dstring.h"
#include "utilkit/storage_new.h"

namespace qk_db {

namespace {

// The width of an entry of a value storage type (0: none kept).
DWORD StorageWidth(DWORD storageType) {
  // A text takes one byte more than its longest length for the closing zero. With width 0 no array
  // is allocated, and the column's methods then do nothing.
  switch (storageType) {
  case qk_def::vtBoolean:
    return 1;
  case qk_def::vtLongReal:
    return sizeof(double);
  case qk_def::vtString:
    return kEntryTextHigh + 1;
  default:
    return 0;
  }
}

// The value column of a storage type in the aggregated rows.
const char* StageValueColumn(const char* prefix, DWORD storageType, char* name) {
  // The buffer must hold the prefix, seven characters and the closing zero: "S_VALUE_N" takes 10
  // bytes. Types that are not stored also get VALUE_S, but TValueColumn::Copy returns before it
  // looks the name up.
  const char* part = storageType == qk_def::vtBoolean    ? "VALUE_B"
                     : storageType == qk_def::vtLongReal ? "VALUE_N"
                                                         : "VALUE_S";
  std::strcpy(name, prefix);
  std::strcat(name, part);
  return name;
}

DWORD ColumnWidth(DWORD kind) {
  return kind == ncText ? kEntryTextHigh + 1 : kind == ncStamp ? DWORD(sizeof(qk_def::CUTC)) : DWORD(sizeof(double));
}

// Entries lie in a plain byte array and are therefore copied out instead of being read through a
// cast pointer. A column without an array reads as 0.0.
double RealAt(const TEntryColumn& c, DWORD i) {
  double d = 0.0;
  if (c.Data) std::memcpy(&d, c.At(i), sizeof d);
  return d;
}

qk_def::CUTC StampAt(const TEntryColumn& c, DWORD i) {
  qk_def::CUTC t;
  if (c.Data) std::memcpy(&t, c.At(i), sizeof t);
  return t;
}

// Gives an empty text and not null for a column without an array, so that SetText can measure it.
// The pointer is valid only while the column keeps its array.
const char* TextAt(const TEntryColumn& c, DWORD i) {
  return c.Data ? reinterpret_cast<const char*>(c.At(i)) : "";
}

// The event numbers that name a limit: the bits of avfLimitMask.
constexpr std::int32_t kLimitBits = 5;

// A real of a row converted to an integer by truncation (0 outside).
std::int32_t Truncated(double d) {
  // The bounds are those of the truncated result: 2147483647.9 still becomes 2147483647, while
  // 2147483648.0 gives 0. Infinities and NaN are sorted out first, as converting them to an
  // integer is undefined.
  return std::isfinite(d) && d > -2147483649.0 && d < 2147483648.0 ? std::int32_t(std::trunc(d)) : 0;
}

// Copies the named columns of the kept rows; a missing one is reported.
void CopyNamed(TNamedColumn* columns, DWORD count, CRowSource& rows, const std::uint32_t* kept,
               DWORD entries) {
  for (DWORD c = 0; c < count; ++c) {
    TNamedColumn& n = columns[c];
    n.Column.Width = ColumnWidth(n.Kind);
    // Allocated and zeroed before the column is looked up, so a missing column, a null or an
    // unreadable entry later reads as 0, an empty text or an empty stamp.
    n.Column.Allocate(entries);
    DWORD index = 0;
    if (!rows.FindColumn(n.Name, index)) {
      qk_expr::AssertionFailed("b");
      continue;
    }
    // i counts the entries of the block and kept[i] the row of the read it came from; the two
    // differ as soon as a row was left out.
    for (DWORD i = 0; i < entries; ++i) {
      bool isNull = true;
      if (n.Kind == ncReal) {
        double d = 0.0;
        if (rows.Real(index, kept[i], d, isNull) && !isNull) std::memcpy(n.Column.At(i), &d, sizeof d);
      } else {
        char text[kEntryTextHigh + 1] = {};
        if (!rows.Text(index, kept[i], kEntryTextHigh, text, isNull) || isNull) continue;
        if (n.Kind == ncText) {
          std::memcpy(n.Column.At(i), text, kEntryTextHigh + 1);
        } else {
          qk_def::CUTC t;
          // Stamps arrive as text and are rounded in the same way as the block's own times, so
          // that the two can be compared.
          if (ParseStamp(text, t)) {
            t = RoundedStamp(t);
            std::memcpy(n.Column.At(i), &t, sizeof t);
          }
        }
      }
    }
  }
}

void KeepNamed(TNamedColumn* columns, DWORD count, DWORD first, DWORD entries) {
  for (DWORD c = 0; c < count; ++c)
    columns[c].Column.Keep(first, entries);
}

void FreeNamed(TNamedColumn* columns, DWORD count) {
  for (DWORD c = 0; c < count; ++c)
    columns[c].Column.Free();
}

void SetText(vdstr::TDStringA*& var, const char* text) {
  utilkit::DStrAssignChars(var, text, DWORD(std::strlen(text)));
}

} // namespace

// ---- Time ranges -------------------------------------------------------------------------

TTimeRangeCompare CTimeRange::Compare(const CTimeRange& b) const {
  // Examples with b from 10 to 20: a from 12 to 15 is trcContains, 20 to 25 trcEqualAndGreater, 5
  // to 10 trcLessAndEqual, 15 to 25 trcContainsAndGreater, 5 to 15 trcLessAndContains and 5 to 25
  // trcLessAndGreater.
  const CTimeRange& a = *this;
  if (a.UTCmin.Equal(b.UTCmin) && a.UTCmax.Equal(b.UTCmax)) return trcEqual;
  if (a.UTCmin.GreaterOrEqual(b.UTCmin) && a.UTCmax.LessOrEqual(b.UTCmax)) return trcContains;
  // The order of the tests matters from here on. A range of 25 to 30 against 10 to 20 would also
  // pass the later test for trcContainsAndGreater, and 20 to 25 would too, so the separate and the
  // touching cases have to be sorted out first.
  if (a.UTCmax.Less(b.UTCmin)) return trcLess;
  if (a.UTCmin.Greater(b.UTCmax)) return trcGreater;
  if (a.UTCmin.Equal(b.UTCmax) && a.UTCmax.Greater(b.UTCmax)) return trcEqualAndGreater;
  if (a.UTCmin.Less(b.UTCmin) && a.UTCmax.Equal(b.UTCmin)) return trcLessAndEqual;
  if (a.UTCmin.GreaterOrEqual(b.UTCmin) && a.UTCmax.Greater(b.UTCmax)) return trcContainsAndGreater;
  if (a.UTCmin.Less(b.UTCmin) && a.UTCmax.LessOrEqual(b.UTCmax)) return trcLessAndContains;
  if (a.UTCmin.Less(b.UTCmin) && a.UTCmax.Greater(b.UTCmax)) return trcLessAndGreater;
  // Not reached for ranges whose start is not after their end: the cases above cover each position
  // of a against b.
  qk_expr::AssertionFailed("FALSE");
  return trcEqual;
}

// ---- Row sources -------------------------------------------------------------------------

DWORD CRecordsetRows::RowCount() {
  // Capped at the rowset size, as only that many rows can be addressed, whatever number was
  // reported as fetched.
  return recordset_.RowsFetched > recordset_.RowsetSize ? recordset_.RowsetSize
                                                        : DWORD(recordset_.RowsFetched);
}

bool CRecordsetRows::FindColumn(const char* name, DWORD& column) {
  odbclink::CField* f = nullptr;
  std::uint32_t index = 0;
  if (!recordset_.GetPFieldName(name, f, index)) return false;
  column = index;
  return true;
}

bool CRecordsetRows::Real(DWORD column, DWORD row, double& value, bool& isNull) {
  odbclink::CField* f = nullptr;
  // Set first, so that a column that cannot be found reads as null even to a caller that looks
  // only at isNull.
  isNull = true;
  return recordset_.GetPFieldIndex(column, f) && f->Value.GetLongReal(row, value, isNull);
}

bool CRecordsetRows::Boolean(DWORD column, DWORD row, bool& value, bool& isNull) {
  odbclink::CField* f = nullptr;
  isNull = true;
  if (!recordset_.GetPFieldIndex(column, f)) return false;
  // A boolean column may come back as a number or a text ("1", "0").
  double d = 0.0;
  // The number is tried first, and GetBoolean is asked only when the field cannot be read as one.
  // Any number other than 0 is true; a null leaves d at 0.0 and gives false with isNull set.
  if (!f->Value.GetLongReal(row, d, isNull)) return f->Value.GetBoolean(row, value, isNull);
  value = d != 0.0;
  return true;
}

bool CRecordsetRows::Text(DWORD column, DWORD row, DWORD high, char* text, bool& isNull) {
  odbclink::CField* f = nullptr;
  isNull = true;
  return recordset_.GetPFieldIndex(column, f) && f->Value.GetString(row, high, text, isNull);
}

// ---- Column arrays -----------------------------------------------------------------------

void TEntryColumn::Allocate(DWORD entries) {
  // Frees an earlier array first, so a column can be allocated again. With no width or no entries
  // Data stays null, which the other methods take as a column that is not kept.
  Free();
  if (Width == 0 || entries == 0) return;
  void* p = nullptr;
  rtbase::StorageAllocate(p, std::size_t(entries) * Width);
  std::memset(p, 0, std::size_t(entries) * Width);
  Data = static_cast<BYTE*>(p);
}

// Cuts the column to entries rows beginning at first: Keep(1, 3) moves the old entries 1 to 3 to 0
// to 2. The range must lie inside the old array and must not be empty.
void TEntryColumn::Keep(DWORD first, DWORD entries) {
  if (Data == nullptr) return;
  void* p = nullptr;
  rtbase::StorageAllocate(p, std::size_t(entries) * Width);
  std::memcpy(p, At(first), std::size_t(entries) * Width);
  // Only now, because the copy above still reads from the old array.
  Free();
  Data = static_cast<BYTE*>(p);
}

void TEntryColumn::Free() {
  if (Data != nullptr) rtbase::StorageFree(Data);
  Data = nullptr;
}

void TValueColumn::Allocate(DWORD storageType, DWORD entries) {
  StorageType = storageType;
  Values.Width = StorageWidth(storageType);
  // One byte per entry, and only where values are kept. The zeroed bytes mean "not null" until
  // Copy or Store sets them.
  Nulls.Width = Values.Width ? 1 : 0;
  Values.Allocate(entries);
  Nulls.Allocate(entries);
}

void TValueColumn::Keep(DWORD first, DWORD entries) {
  Values.Keep(first, entries);
  Nulls.Keep(first, entries);
}

void TValueColumn::Free() {
  Values.Free();
  Nulls.Free();
}

// Fills the column from the kept rows. A missing source column makes each entry null and returns
// false; a single row that cannot be read only makes its own entry null. A column that keeps
// nothing counts as success without a look at the rows.
bool TValueColumn::Copy(CRowSource& rows, const char* column, const std::uint32_t* kept, DWORD entries) {
  if (Values.Data == nullptr) return true;
  DWORD index = 0;
  if (!rows.FindColumn(column, index)) {
    for (DWORD i = 0; i < entries; ++i)
      *Nulls.At(i) = 1;
    return false;
  }
  for (DWORD i = 0; i < entries; ++i) {
    bool isNull = true, ok = false;
    if (StorageType == qk_def::vtBoolean) {
      bool b = false;
      ok = rows.Boolean(index, kept[i], b, isNull);
      *Values.At(i) = b ? 1 : 0;
    } else if (StorageType == qk_def::vtLongReal) {
      double d = 0.0;
      ok = rows.Real(index, kept[i], d, isNull);
      std::memcpy(Values.At(i), &d, sizeof d);
    } else {
      ok = rows.Text(index, kept[i], kEntryTextHigh, reinterpret_cast<char*>(Values.At(i)), isNull);
      // Closes the text in any case, so that Read can pass the entry on as a string however the
      // row was read.
      Values.At(i)[kEntryTextHigh] = 0;
    }
    *Nulls.At(i) = ok && !isNull ? 0 : 1;
  }
  return true;
}

// Converts the value to the type the column was allocated with and clears the null byte, so the
// entry reads as a value from now on.
void TValueColumn::Store(DWORD index, const qk_def::TValue& value) {
  if (Values.Data == nullptr) return;
  if (StorageType == qk_def::vtBoolean) {
    *Values.At(index) = qk_expr::ValueToBoolean(value) ? 1 : 0;
  } else if (StorageType == qk_def::vtLongReal) {
    const double d = qk_expr::ValueToLongReal(value);
    std::memcpy(Values.At(index), &d, sizeof d);
  } else {
    qk_expr::ValueToString(value, kEntryTextHigh, reinterpret_cast<char*>(Values.At(index)));
  }
  *Nulls.At(index) = 0;
}

// Entries are copied as raw bytes, which is only possible between columns of the same storage
// type; otherwise the target entry stays as it was.
void TValueColumn::Copy(DWORD to, const TValueColumn& from, DWORD index) {
  if (Values.Data == nullptr || from.Values.Data == nullptr || from.StorageType != StorageType) return;
  std::memcpy(Values.At(to), from.Values.At(index), Values.Width);
  *Nulls.At(to) = *from.Nulls.At(index);
}

void TValueColumn::Read(DWORD index, DWORD elementType, qk_def::TValue* value) const {
  if (value == nullptr) return;
  // The null byte decides before the data is looked at, because Copy also writes a default value
  // into entries that are null.
  if (Values.Data == nullptr || *Nulls.At(index) != 0) {
    qk_expr::SetValueType(value, 0, 0, nullptr);
    return;
  }
  if (StorageType == qk_def::vtBoolean) {
    qk_expr::SetValueType(value, 0, 0, nullptr);
    qk_def::SetValueBoolean(value, *Values.At(index) != 0);
  } else if (StorageType == qk_def::vtLongReal) {
    double d = 0.0;
    std::memcpy(&d, Values.At(index), sizeof d);
    // The number is stored as a long real, and the element's own type is passed along with it.
    qk_expr::SetValueType(value, elementType, qk_def::vtLongReal, &d);
  } else {
    qk_expr::SetValueType(value, 0, 0, nullptr);
    qk_def::SetValueString(value, kEntryTextHigh, reinterpret_cast<const char*>(Values.At(index)));
  }
}

// ---- Base block --------------------------------------------------------------------------

INT CRequestedUTCElem::Compare(vtree::CAVLTreeElem* other) {
  const qk_def::CUTC& o = static_cast<CRequestedUTCElem*>(other)->Time;
  return Time.Less(o) ? -1 : Time.Greater(o) ? 1 : 0;
}

void CCacheElem::Done() {
  if (Times != nullptr) rtbase::StorageFree(Times);
  if (UTCBiases != nullptr) rtbase::StorageFree(UTCBiases);
  if (DSTBiases != nullptr) rtbase::StorageFree(DSTBiases);
  // Cleared after freeing, so that a second call finds nothing left to free.
  Times = nullptr;
  UTCBiases = DSTBiases = nullptr;
  RequestedUTCs.DisposeTree();
}

// Makes the three zeroed arrays. At least one entry is allocated, so the pointers are valid even
// for a read without rows. Arrays already present are not freed, which makes this a step for new
// blocks only.
void CCacheElem::AllocateBase(DWORD entries) {
  auto alloc = [entries](auto*& p) {
    void* v = nullptr;
    const std::size_t bytes = std::size_t(entries ? entries : 1) * sizeof(*p);
    rtbase::StorageAllocate(v, bytes);
    std::memset(v, 0, bytes);
    p = static_cast<std::remove_reference_t<decltype(p)>>(v);
  };
  alloc(Times);
  alloc(UTCBiases);
  alloc(DSTBiases);
}

void CCacheElem::InitBase(const qk_def::CUTC& requested, CRowSource& rows, const char* timeColumn,
                          const char* utcBiasColumn, const char* dstBiasColumn,
                          std::uint32_t*& kept) {
  // The arrays are made for all rows of the read, but Size is set to the number kept. The list of
  // kept rows goes to the caller, who copies the value columns with it and then has to free it.
  const DWORD count = rows.RowCount();
  AllocateBase(count);
  void* k = nullptr;
  rtbase::StorageAllocate(k, std::size_t(count ? count : 1) * sizeof(std::uint32_t));
  kept = static_cast<std::uint32_t*>(k);
  DWORD timeIndex = 0, utcIndex = 0, dstIndex = 0;
  const bool hasTime = rows.FindColumn(timeColumn, timeIndex);
  const bool hasUtc = rows.FindColumn(utcBiasColumn, utcIndex);
  const bool hasDst = rows.FindColumn(dstBiasColumn, dstIndex);
  // Without a time column no row is taken, and the block ends with LastIndex at -1, which AddData
  // treats as no data. Missing bias columns leave their entries at 0.
  if (!hasTime || !hasUtc || !hasDst) qk_expr::AssertionFailed("b");
  DWORD n = 0;
  for (DWORD row = 0; hasTime && row < count; ++row) {
    char text[kEntryTextHigh + 1] = {};
    bool isNull = true;
    qk_def::CUTC t;
    if (!rows.Text(timeIndex, row, kEntryTextHigh, text, isNull) || isNull || !ParseStamp(text, t))
      continue;
    // Rounded before the comparison, so that order and equality are judged on the stamps the block
    // really stores.
    t = RoundedStamp(t);
    // Rows out of order would break the block's searches: left out.
    if (n > 0 && t.Less(Times[n - 1])) continue;
    Times[n] = t;
    double d = 0.0;
    if (hasUtc && rows.Real(utcIndex, row, d, isNull) && !isNull) UTCBiases[n] = d;
    d = 0.0;
    if (hasDst && rows.Real(dstIndex, row, d, isNull) && !isNull) DSTBiases[n] = d;
    // Example: rows with the times 10, 12, 11, 12 give the entries 10, 12, 12 and the kept rows 0,
    // 1, 3. The 11 is out of order; an equal time is not.
    kept[n++] = row;
  }
  Size = n;
  LastIndex = std::int32_t(n) - 1;
  RequestedUTC = requested;
  AddRequestedUTC(requested);
  if (n > 0) {
    // An empty block keeps its range unset, so LastIndex has to be checked before the range is
    // used.
    TimeRange.UTCmin = Times[0];
    TimeRange.UTCmax = Times[n - 1];
  }
}

void CCacheElem::InitWB(qk_expr::CDataElement*, CCacheElem* prev) {
  Flags |= cefWriteBack;
  // In a write-back block Size is the capacity and not the number of entries; LastIndex alone
  // tells how far it is filled.
  Size = kWriteBackEntries;
  AllocateBase(Size);
  LastIndex = -1;
  // Takes the last entry of the full block as its own first one, so that the new range starts
  // where the old one ends.
  if (prev != nullptr && prev->LastIndex >= 0) {
    const DWORD last = DWORD(prev->LastIndex);
    Times[0] = prev->Times[last];
    UTCBiases[0] = prev->UTCBiases[last];
    DSTBiases[0] = prev->DSTBiases[last];
    LastIndex = 0;
    TimeRange.UTCmin = TimeRange.UTCmax = Times[0];
    LastWBUTC = Times[0];
  }
}

bool CCacheElem::AddWBData(const qk_def::CUTC& time, double utcBias, double dstBias) {
  // Example: with Size 4 and LastIndex 3 there is no free entry, and the call returns false before
  // anything is changed, so the caller can go on with a new block.
  if (LastIndex + 1 >= std::int32_t(Size)) return false;
  const DWORD i = DWORD(++LastIndex);
  Times[i] = time;
  UTCBiases[i] = utcBias;
  DSTBiases[i] = dstBias;
  // Values have to arrive in ascending time: each one becomes the end of the range, and the
  // searches rely on sorted times.
  LastWBUTC = time;
  if (i == 0) TimeRange.UTCmin = time;
  TimeRange.UTCmax = time;
  return true;
}

// Finds the entries that fit between the neighbours, without changing the block. Example: rows 1,
// 4, 6, 9 with prev ending at 4 and next starting at 7 give first 1 and last 2, that is 4 and 6.
// Rows equal to a neighbour's boundary stay.
bool CCacheElem::GetTrimIndex(CCacheElem* prev, CCacheElem* next, DWORD& first, DWORD& last) const {
  if (LastIndex < 0) return false;
  first = 0;
  last = DWORD(LastIndex);
  if (prev != nullptr) {
    while (Times[first].Less(prev->TimeRange.UTCmax)) {
      // Checked before the step, so the index cannot leave the array. False means that no row
      // fits, and first and last are then not to be used.
      if (first >= last) return false;
      ++first;
    }
  }
  if (next == nullptr) return true;
  while (Times[last].Greater(next->TimeRange.UTCmin)) {
    if (last <= first) return false;
    --last;
  }
  return true;
}

// Cuts the base arrays to first to last and returns whether anything changed. Derived blocks cut
// their own columns only on true, which keeps all arrays at the same length.
bool CCacheElem::TrimInternal(DWORD first, DWORD last) {
  const DWORD count = last - first + 1;
  if (count == Size) return false;
  auto keep = [&](auto*& p) {
    void* v = nullptr;
    rtbase::StorageAllocate(v, std::size_t(count) * sizeof(*p));
    // The kept part is copied into an array of exact size before the old one is freed.
    std::memcpy(v, p + first, std::size_t(count) * sizeof(*p));
    rtbase::StorageFree(p);
    p = static_cast<std::remove_reference_t<decltype(p)>>(v);
  };
  keep(Times);
  keep(UTCBiases);
  keep(DSTBiases);
  Size = count;
  LastIndex = std::int32_t(count) - 1;
  // The range has to follow the remaining rows, since the merge compares blocks by it and not by
  // their times.
  TimeRange.UTCmin = Times[0];
  TimeRange.UTCmax = Times[count - 1];
  if (TimeRange.UTCmin.Empty()) qk_expr::AssertionFailed("! TimeRange.UTCmin.Empty()");
  if (TimeRange.UTCmax.Empty()) qk_expr::AssertionFailed("! TimeRange.UTCmax.Empty()");
  return true;
}

// True means that the block fits between its neighbours, even if nothing had to be cut; false
// leaves it unchanged.
bool CCacheElem::Trim(CCacheElem* prev, CCacheElem* next) {
  DWORD first = 0, last = 0;
  if (!GetTrimIndex(prev, next, first, last)) return false;
  TrimInternal(first, last);
  return true;
}

// Also takes back a mark set by a sweep, which saves the block from removal by the next one.
void CCacheElem::Access(double now) {
  AccessTime = now;
  Flags &= ~cefExpired;
}

// Returns true only for a mark set earlier. A block that is found too old now is marked and still
// reported as alive, which gives it one more sweep in which an access can save it.
bool CCacheElem::Expired(double now, double period) {
  if (Flags & cefExpired) return true;
  if (now - AccessTime > period) Flags |= cefExpired;
  return false;
}

void CCacheElem::AddRequestedUTC(const qk_def::CUTC& time) {
  // Keeps the tree free of duplicates, since one block can answer the same request more than once.
  if (IsRequestedUTC(time)) return;
  auto* n = utilkit::StorageNew<CRequestedUTCElem>();
  n->Time = time;
  RequestedUTCs.Insert(n);
}

bool CCacheElem::IsRequestedUTC(const qk_def::CUTC& time) {
  CRequestedUTCElem key;
  key.Time = time;
  vtree::CAVLTreeElem* found = nullptr;
  return RequestedUTCs.Find(&key, found);
}

// ---- History values ----------------------------------------------------------------------

void CHistoryCacheElem::Done() {
  Value.Free();
  CCacheElem::Done();
}

bool CHistoryCacheElem::Trim(CCacheElem* prev, CCacheElem* next) {
  DWORD first = 0, last = 0;
  if (!GetTrimIndex(prev, next, first, last)) return false;
  // Size is already the new count here, while first still refers to the old arrays, which is what
  // Keep needs.
  if (TrimInternal(first, last)) Value.Keep(first, Size);
  return true;
}

void CHistoryCacheElem::Init(const qk_def::CUTC& requested, qk_expr::CDataElement* element,
                             CRowSource& rows) {
  std::uint32_t* kept = nullptr;
  InitBase(requested, rows, "UTC", "UTC_BIAS", "DST_BIAS", kept);
  Element = element;
  // The column is sized by the kept rows, as InitBase has set Size to their number. Without an
  // element nothing is stored.
  Value.Allocate(element ? qk_expr::EncodeValueType(element->Type) : 0, Size);
  if (element != nullptr && Size > 0) {
    char column[kElementColumnHigh + 2] = {};
    ElementColumnName(element, kElementColumnHigh, column);
    if (!Value.Copy(rows, column, kept, Size)) qk_expr::AssertionFailed("b");
  }
  // Last use of the list that InitBase allocated.
  rtbase::StorageFree(kept);
}

void CHistoryCacheElem::InitWB(qk_expr::CDataElement* element, CCacheElem* prev) {
  // The base comes first: it sets Size, which the value column needs, and LastIndex, which shows
  // below whether an entry was carried over.
  CCacheElem::InitWB(element, prev);
  Element = element;
  Value.Allocate(element ? qk_expr::EncodeValueType(element->Type) : 0, Size);
  // Only a carried-over entry makes LastIndex 0 at this point. Its value has to be copied along
  // with its time, and the source must be a block of history values as well.
  if (LastIndex == 0)
    if (auto* p = dynamic_cast<CHistoryCacheElem*>(prev)) Value.Copy(0, p->Value, DWORD(p->LastIndex));
}

bool CHistoryCacheElem::AddWBData(const qk_def::CUTC& time, double utcBias, double dstBias) {
  // The base claims the entry and advances LastIndex; the value is then stored under that index.
  // When the block is full, nothing is read from the element.
  if (!CCacheElem::AddWBData(time, utcBias, dstBias)) return false;
  if (Element != nullptr) {
    qk_def::TValue v{};
    if (Element->GetValueIndex(v, 0, 0, nullptr)) Value.Store(DWORD(LastIndex), v);
    // Runs whether or not a value was obtained, for which v has to start out zeroed.
    qk_def::DoneValue(&v);
  }
  return true;
}

void CHistoryCacheElem::ReadData(DWORD index, qk_def::TValue* value) const {
  Value.Read(index, Element ? Element->Type : 0, value);
}

// ---- Alarm rows --------------------------------------------------------------------------

DWORD AlarmListEventFlags(double event, double kind, double status) {
  // Example: event 2, kind 1 and status 2 give limit bit 2, avfSetOff, avfHasData and avfFinished,
  // because status 2 has bit 1 set.
  DWORD flags = 0;
  const std::int32_t e = Truncated(event);
  // The event number names a limit (bits 0 to 4); other numbers set none.
  if (e >= 0 && e < kLimitBits) flags |= 1u << e;
  // Exactly one of the four numbers is expected; a combination such as 3 adds no flag.
  switch (Truncated(kind)) {
  case 1:
    flags |= qk_data::avfSetOff;
    break;
  case 2:
    flags |= qk_data::avfFinish;
    break;
  case 4:
    flags |= qk_data::avfConfirmation;
    break;
  case 8:
    flags |= qk_data::avfConfirmationOfAll;
    break;
  default:
    break;
  }
  flags |= qk_data::avfHasData;
  const std::uint32_t s = std::uint32_t(Truncated(status));
  if (s & (1u << 1)) flags |= qk_data::avfFinished;
  if (s & (1u << 2)) flags |= qk_data::avfConfirmed;
  // A confirmation of all also counts as a confirmation, so both flags are set and a test for
  // avfConfirmed alone is enough.
  if (s & (1u << 3)) flags |= qk_data::avfConfirmationOfAll | qk_data::avfConfirmed;
  return flags;
}

// Aggregated rows describe a whole alarm and not one step of it, so there is no kind to translate.
// Any number other than 0 counts as finished, while the confirmation has to match one of two fixed
// numbers.
DWORD AlarmAggrEventFlags(double event, double finished, double confirmed) {
  DWORD flags = 0;
  const std::int32_t e = Truncated(event);
  if (e >= 0 && e < kLimitBits) flags |= 1u << e;
  flags |= qk_data::avfHasData;
  if (Truncated(finished) != 0) flags |= qk_data::avfFinished;
  if (Truncated(confirmed) == std::int32_t(kConfirmedOne)) flags |= qk_data::avfConfirmed;
  if (Truncated(confirmed) == std::int32_t(kConfirmedAll))
    flags |= qk_data::avfConfirmationOfAll | qk_data::avfConfirmed;
  return flags;
}

void CAlarmListCacheElem::Done() {
  Value.Free();
  FreeNamed(Columns, kColumns);
  CCacheElem::Done();
}

bool CAlarmListCacheElem::Trim(CCacheElem* prev, CCacheElem* next) {
  DWORD first = 0, last = 0;
  if (!GetTrimIndex(prev, next, first, last)) return false;
  // Value and named columns are cut together with the times; ReadData uses one index for all of
  // them.
  if (TrimInternal(first, last)) {
    Value.Keep(first, Size);
    KeepNamed(Columns, kColumns, first, Size);
  }
  return true;
}

void CAlarmListCacheElem::Init(const qk_def::CUTC& requested, qk_expr::CDataElement* element,
                               CRowSource& rows) {
  std::uint32_t* kept = nullptr;
  InitBase(requested, rows, "UTC", "UTC_BIAS", "DST_BIAS", kept);
  Element = element;
  Value.Allocate(element ? qk_expr::EncodeValueType(element->Type) : 0, Size);
  // The alarm list has a single value column with a fixed name for all types, unlike the
  // aggregated rows. With no kept row there is no array, and Copy succeeds without looking for it.
  if (!Value.Copy(rows, "VALUE_X", kept, Size)) qk_expr::AssertionFailed("b");
  CopyNamed(Columns, kColumns, rows, kept, Size);
  rtbase::StorageFree(kept);
}

// Puts one event together from the columns of entry i, which must not be greater than LastIndex.
// Columns that were missing or null give 0, an empty stamp or an empty text.
void CAlarmListCacheElem::ReadData(DWORD i, qk_data::CSingleEventAlarmValueInfo& info) const {
  Value.Read(i, Element ? Element->Type : 0, &info.Value);
  info.AlarmFlags = AlarmListEventFlags(RealAt(Columns[colEvent].Column, i),
                                        RealAt(Columns[colEvKind].Column, i),
                                        RealAt(Columns[colEvStatus].Column, i));
  info.SetOffUTC = StampAt(Columns[colSUTC].Column, i);
  info.Priority = DWORD(Truncated(RealAt(Columns[colPriority].Column, i)));
  SetText(info.Message, TextAt(Columns[colMessage].Column, i));
  SetText(info.Operator, TextAt(Columns[colOperator].Column, i));
  info.UserId = DWORD(Truncated(RealAt(Columns[colUserId].Column, i)));
}

void CAlarmAggrCacheElem::Done() {
  Start.Free();
  Finish.Free();
  Confirmation.Free();
  FreeNamed(Columns, kColumns);
  CCacheElem::Done();
}

bool CAlarmAggrCacheElem::Trim(CCacheElem* prev, CCacheElem* next) {
  DWORD first = 0, last = 0;
  if (!GetTrimIndex(prev, next, first, last)) return false;
  // Three value columns, one for each stage, have to be cut in step with the times.
  if (TrimInternal(first, last)) {
    Start.Keep(first, Size);
    Finish.Keep(first, Size);
    Confirmation.Keep(first, Size);
    KeepNamed(Columns, kColumns, first, Size);
  }
  return true;
}

void CAlarmAggrCacheElem::Init(const qk_def::CUTC& requested, qk_expr::CDataElement* element,
                               CRowSource& rows) {
  std::uint32_t* kept = nullptr;
  // Aggregated rows are ordered by the start of the alarm, so the start's time and biases serve as
  // those of the block.
  InitBase(requested, rows, "S_UTC", "S_UTC_BIAS", "S_DST_BIAS", kept);
  Element = element;
  const DWORD storage = element ? qk_expr::EncodeValueType(element->Type) : 0;
  // Large enough for the longest name, nine characters and the closing zero; the buffer is reused
  // for each stage.
  char name[16] = {};
  struct {
    TValueColumn* Column;
    const char* Prefix;
  } stages[] = {{&Start, "S_"}, {&Finish, "F_"}, {&Confirmation, "C_"}};
  for (auto& s : stages) {
    s.Column->Allocate(storage, Size);
    if (!s.Column->Copy(rows, StageValueColumn(s.Prefix, storage, name), kept, Size))
      qk_expr::AssertionFailed("b");
  }
  CopyNamed(Columns, kColumns, rows, kept, Size);
  rtbase::StorageFree(kept);
}

// Fills in the start of the alarm and, if the object passed is a CAlarmValueInfo, its finish and
// confirmation too. A plain event gets the common part only.
void CAlarmAggrCacheElem::ReadData(DWORD i, qk_data::CSingleEventAlarmValueInfo& event) const {
  const DWORD type = Element ? Element->Type : 0;
  Start.Read(i, type, &event.Value);
  event.AlarmFlags = AlarmAggrEventFlags(RealAt(Columns[colEvent].Column, i),
                                        RealAt(Columns[colFinished].Column, i),
                                        RealAt(Columns[colConfirmed].Column, i));
  // The time of the entry is itself the start of the alarm, so no separate column is needed as in
  // the alarm list.
  event.SetOffUTC = Times[i];
  event.Priority = DWORD(Truncated(RealAt(Columns[colPriority].Column, i)));
  SetText(event.Message, TextAt(Columns[colMessage].Column, i));
  SetText(event.Operator, TextAt(Columns[colSOperator].Column, i));
  event.UserId = DWORD(Truncated(RealAt(Columns[colUserId].Column, i)));
  auto* whole = dynamic_cast<qk_data::CAlarmValueInfo*>(&event);
  if (whole == nullptr) return;
  qk_data::CAlarmValueInfo& info = *whole;
  // Where the finish or the confirmation is null in the row, the zeroed entries give the date 0,
  // biases of 0 and an empty operator.
  info.Finish.JulianDate = StampAt(Columns[colFUTC].Column, i).JulianDate;
  info.Finish.UTCBias = Truncated(RealAt(Columns[colFUTCBias].Column, i));
  info.Finish.DSTBias = Truncated(RealAt(Columns[colFDSTBias].Column, i));
  Finish.Read(i, type, &info.Finish.Value);
  SetText(info.Finish.Operator, TextAt(Columns[colFOperator].Column, i));
  info.Confirmation.JulianDate = StampAt(Columns[colCUTC].Column, i).JulianDate;
  info.Confirmation.UTCBias = Truncated(RealAt(Columns[colCUTCBias].Column, i));
  info.Confirmation.DSTBias = Truncated(RealAt(Columns[colCDSTBias].Column, i));
  Confirmation.Read(i, type, &info.Confirmation.Value);
  SetText(info.Confirmation.Operator, TextAt(Columns[colCOperator].Column, i));
}

} // namespace qk_db
