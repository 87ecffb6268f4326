// Row and column sizes with their flags, their run form and stored form,
// and the overwrite grid of the visible cells.
#include "dv_grid/sizes.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "dv_grid/bfstream.h"
#include "views/vgdi.h"

namespace sw_dlg {

// Two stores for the grid view live here. CElemSize keeps one axis as two parallel arrays, sizes_
// and flags_, both count_ long from Init to Done; inserting and deleting shift values inside that
// fixed length. Positions and distances are summed afresh through GetSize, which gives 0 for a
// hidden element, so hiding needs no stored totals to be updated. For storage, Pack turns both
// arrays into runs of equal values, and DocSize and SaveDoc both go through it so that they agree.
// COverwrite is a row-by-row grid of 16-bit owners, allocated at the first real write.
const std::uint32_t cClrOpt[3] = {0xFEFEFEFE, 0xFDFDFDFD, 0xFBFBFBFB};

namespace {

// Covers the three 32-bit fields SaveDoc writes besides the runs: the count of size runs, the
// resolution and the count of flag runs.
constexpr std::uint32_t kSizesStoredHead = 12;
constexpr std::uint32_t kMaxRunLength = 0xFFFF;

// Runs of equal values; the count rounded up to whole steps of 4.
template <class T, class F>
std::vector<TRun> MakeRuns(const std::vector<T>& values, F value) {
  std::vector<TRun> runs(kRunStep);
  std::size_t used = 0;
  auto put = [&](std::uint32_t length, std::uint32_t v) {
    // Exactly four runs fill the first step and leave no spare entry, so a reader must stop at the
    // end of the vector as well as at a zero length.
    if (used == runs.size()) runs.resize(runs.size() + kRunStep);
    runs[used++] = TRun{static_cast<std::uint16_t>(length), v};
  };
  std::size_t i = 0;
  while (i < values.size()) {
    const std::uint32_t v = value(values[i]);
    // A run stops at 65535 because its length is stored in 16 bits: 70000 equal values become runs
    // of 65535 and 4465.
    std::size_t j = i + 1;
    while (j < values.size() && value(values[j]) == v && j - i < kMaxRunLength) ++j;
    put(static_cast<std::uint32_t>(j - i), v);
    i = j;
  }
  return runs;
}

// Fills from entry 0; false when the runs end before the table is full.
template <class T>
bool ApplyRuns(const std::vector<TRun>& runs, std::vector<T>& values) {
  std::size_t at = 0;
  for (const TRun& r : runs) {
    if (r.length == 0 || at >= values.size()) break;
    // A run reaching past the table is trimmed: with 10 entries and runs of 6 and 8, the second
    // fills entries 6 to 9.
    const std::size_t end = std::min(values.size(), at + r.length);
    std::fill(values.begin() + at, values.begin() + end, static_cast<T>(r.value));
    at = end;
  }
  return at >= values.size();
}

}  // namespace

std::uint32_t DisplayResolution(std::uint8_t axis) {
  // The display's resolution holds for the whole session, and every
  // layer's set-up and every conversion of units asks for it: it is read
  // from the display once.
  static const std::array<std::uint32_t, 2> resolution = [] {
    // 96 stays in force for an axis when the display context can't be had or reports nothing
    // positive.
    std::array<std::uint32_t, 2> r = {96, 96};
    if (w32::HDC ic = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr)) {
      const int x = w32::GetDeviceCaps(ic, w32::LOGPIXELSX), y = w32::GetDeviceCaps(ic, w32::LOGPIXELSY);
      if (x > 0) r[0] = static_cast<std::uint32_t>(x);
      if (y > 0) r[1] = static_cast<std::uint32_t>(y);
      w32::DeleteDC(ic);
    }
    return r;
  }();
  // Any axis other than kAxisColumns gets the vertical resolution.
  return resolution[axis == kAxisColumns ? 0 : 1];
}

void CElemSize::Init(std::uint32_t count, std::uint16_t defaultSize, std::uint8_t axis) {
  count_ = count;
  defaultSize_ = defaultSize;
  axis_ = axis;
  sizes_.assign(count, defaultSize);
  flags_.assign(count, 0);
}

void CElemSize::Done() {
  sizes_.clear();
  flags_.clear();
  count_ = 0;
}

// Leaves flags_ and defaultSize_ alone, so a later Clear goes back to the size given to Init, not
// to this one.
void CElemSize::InitSize(std::uint16_t size) { std::fill(sizes_.begin(), sizes_.end(), size); }

void CElemSize::Clear() {
  std::fill(flags_.begin(), flags_.end(), 0);
  std::fill(sizes_.begin(), sizes_.end(), defaultSize_);
}

// A hidden element keeps its stored size, which counts again once it is shown. SetSize, IncSize
// and DecSize work on that stored size whether or not the element is hidden.
std::uint16_t CElemSize::GetSize(std::uint32_t i) const { return i < count_ && !Hidden(i) ? sizes_[i] : 0; }
void CElemSize::SetSize(std::uint32_t i, std::uint16_t v) {
  if (i < count_) sizes_[i] = v;
}
void CElemSize::IncSize(std::uint32_t i, std::uint16_t v) {
  if (i < count_) sizes_[i] = static_cast<std::uint16_t>(sizes_[i] + v);
}
void CElemSize::DecSize(std::uint32_t i, std::uint16_t v) {
  if (i < count_) sizes_[i] = static_cast<std::uint16_t>(sizes_[i] - v);
}

// The index is held to the last element, so this never yields the table's end. With sizes 20, 30,
// 40 and start 5, index 2 gives 55 and so does index 9. For the full extent use GetAbsDist(0,
// count_), here 90.
std::int32_t CElemSize::GetAbsPos(std::uint32_t index, std::int32_t start) const {
  if (count_ == 0) return start;
  index = std::min(index, count_ - 1);
  std::int32_t p = start;
  for (std::uint32_t i = 0; i < index; ++i) p += GetSize(i);
  return p;
}

// Sums the half-open range from the smaller index up to, but without, the larger one; the order of
// the arguments doesn't matter, and indexes past the table add nothing.
std::int32_t CElemSize::GetAbsDist(std::uint32_t a, std::uint32_t b) const {
  std::int32_t d = 0;
  for (std::uint32_t i = std::min(a, b); i < std::max(a, b) && i < count_; ++i) d += GetSize(i);
  return d;
}

std::int32_t CElemSize::GetDist(std::uint32_t a, std::uint32_t b) const {
  return b < a ? -GetAbsDist(a, b) : GetAbsDist(a, b);
}

// With sizes 20, 30, 40, position 19 gives 0, position 20 gives 1 and position 500 gives the last
// index. A hidden element adds nothing to p and so can't match in the loop, but the final fallback
// may return one.
std::uint32_t CElemSize::GetAbsIndex(std::int32_t position) const {
  if (count_ == 0 || position < 0) return 0;
  std::int32_t p = 0;
  for (std::uint32_t i = 0; i < count_; ++i) {
    p += GetSize(i);
    if (position < p) return i;
  }
  return count_ - 1;
}

// Steps over whole elements as long as they fit in the distance, in either direction, and stays
// within the table. With sizes 20, 30, 40, going 50 from index 0 ends at 2; going -35 from index 2
// passes the 30, has 5 left and ends at 1. Distance 0 still moves forward off a hidden element,
// since its size 0 fits.
std::uint32_t CElemSize::GetRelIndex(std::int32_t distance, std::uint32_t index) const {
  if (count_ == 0) return 0;
  index = std::min(index, count_ - 1);
  if (distance >= 0) {
    while (index < count_ - 1 && GetSize(index) <= distance) {
      distance -= GetSize(index);
      ++index;
    }
    return index;
  }
  std::int32_t rest = -distance;
  while (index > 0 && GetSize(index - 1) <= rest) {
    rest -= GetSize(index - 1);
    --index;
  }
  return index;
}

// On false the caller's index is unchanged. An index of 0xFFFFFFFF wraps to 0, which makes the
// search start at the first element.
bool CElemSize::NextElem(std::uint32_t& index) const {
  for (std::uint32_t i = index + 1; i < count_; ++i)
    if (!Hidden(i)) {
      index = i;
      return true;
    }
  return false;
}

bool CElemSize::PrevElem(std::uint32_t& index) const {
  // An index past the end starts the search at the last element; testing before the decrement lets
  // the unsigned counter reach 0 without a further turn.
  for (std::uint32_t i = std::min(index, count_); i-- > 0;)
    if (!Hidden(i)) {
      index = i;
      return true;
    }
  return false;
}

bool CElemSize::InBS(std::uint32_t i, std::uint32_t bit) const { return i < count_ && bit < 8 && (flags_[i] >> bit) & 1; }

// The search includes the starting index itself, so a caller looking for the next match has to
// pass the index after the last one found.
bool CElemSize::FindBit(std::uint32_t& index, std::uint32_t bit) const {
  for (std::uint32_t i = index; i < count_; ++i)
    if (InBS(i, bit)) {
      index = i;
      return true;
    }
  return false;
}

// The table keeps its length, so elements pushed past the end are lost. With 6 elements, inserting
// 2 at index 2 moves 2 and 3 to 4 and 5 and drops the old 4 and 5.
void CElemSize::InsertElems(std::uint32_t first, std::uint32_t n, std::uint16_t size) {
  if (first >= count_ || n == 0) return;
  n = std::min(n, count_ - first);
  // Copying from the back is needed because source and target overlap. Sizes and flags must shift
  // alike, or flags would end up on the wrong elements.
  std::move_backward(sizes_.begin() + first, sizes_.end() - n, sizes_.end());
  std::move_backward(flags_.begin() + first, flags_.end() - n, flags_.end());
  std::fill_n(sizes_.begin() + first, n, size);
  std::fill_n(flags_.begin() + first, n, std::uint8_t(0));
}

// The counterpart of InsertElems: the tail closes up over the gap, and the n places freed at the
// end get the given size and no flags.
void CElemSize::DeleteElems(std::uint32_t first, std::uint32_t n, std::uint16_t size) {
  if (first >= count_ || n == 0) return;
  n = std::min(n, count_ - first);
  std::move(sizes_.begin() + first + n, sizes_.end(), sizes_.begin() + first);
  std::move(flags_.begin() + first + n, flags_.end(), flags_.begin() + first);
  std::fill(sizes_.end() - n, sizes_.end(), size);
  std::fill(flags_.end() - n, flags_.end(), std::uint8_t(0));
}

bool CElemSize::SetBit(std::uint32_t i, std::uint32_t bit) {
  if (i >= count_ || bit >= 8) return false;
  flags_[i] = static_cast<std::uint8_t>(flags_[i] | (1u << bit));
  return true;
}

// True means the bit was set and is now cleared, whereas SetBit returns true for any valid element
// and bit, even one already set.
bool CElemSize::ClrBit(std::uint32_t i, std::uint32_t bit) {
  if (!InBS(i, bit)) return false;
  flags_[i] = static_cast<std::uint8_t>(flags_[i] & ~(1u << bit));
  return true;
}

bool CElemSize::SetSeriesBit(std::uint32_t index, std::uint32_t n, std::uint32_t bit) {
  if (index >= count_ || n == 0 || bit >= 8) return false;
  // The sum is taken in 64 bits so that a huge n can't wrap: index 5 with n 0xFFFFFFFF in a table
  // of 10 gives last = 9.
  const std::uint32_t last = std::min<std::uint64_t>(std::uint64_t(index) + n - 1, count_ - 1);
  for (std::uint32_t i = index; i <= last; ++i) SetBit(i, bit);
  return true;
}

bool CElemSize::ClrSeriesBit(std::uint32_t index, std::uint32_t n, std::uint32_t bit) {
  if (index >= count_ || n == 0) return false;
  const std::uint32_t last = std::min<std::uint64_t>(std::uint64_t(index) + n - 1, count_ - 1);
  bool any = false;
  // ClrBit has to stand left of the ||; the other way round, the first cleared bit would
  // short-circuit the calls for the rest.
  for (std::uint32_t i = index; i <= last; ++i) any = ClrBit(i, bit) || any;
  return any;
}

std::uint32_t CElemSize::OpInDist(std::uint32_t index, std::uint32_t n, std::uint32_t bit) const {
  std::uint32_t c = 0;
  for (std::uint64_t i = index; i < std::uint64_t(index) + n && i < count_; ++i) c += InBS(std::uint32_t(i), bit);
  return c;
}

void CElemSize::ClrOption(std::uint32_t bit) {
  if (bit > 2) return;
  std::uint32_t i = 0;
  // Clears four flag bytes at a time. The four bytes of a mask are equal, so byte order doesn't
  // matter: for bit 1 each byte is ANDed with 0xFD, turning 0x07 into 0x05. memcpy avoids any
  // demand on the alignment of the byte array.
  for (; i + 4 <= count_; i += 4) {
    std::uint32_t w;
    std::memcpy(&w, flags_.data() + i, 4);
    w &= cClrOpt[bit];
    std::memcpy(flags_.data() + i, &w, 4);
  }
  // The last one to three bytes, where the mask's low byte does the same work: with 10 elements
  // these are 8 and 9.
  for (; i < count_; ++i) flags_[i] = static_cast<std::uint8_t>(flags_[i] & cClrOpt[bit]);
}

std::uint32_t CElemSize::ElemsInDist(std::uint32_t index, std::int32_t distance) const {
  std::uint32_t n = 0;
  std::int64_t sum = 0;
  for (std::uint32_t i = index; i < count_; ++i) {
    sum += sizes_[i];
    if (sum > distance) break;
    ++n;
  }
  // At least 1, even when the first element alone is too large, so a caller paging by this number
  // always advances. Sizes 20, 30, 40 with distance 55 give 2, with distance 10 give 1.
  return std::max<std::uint32_t>(n, 1);
}

bool CElemSize::Pack(TElemRec& rec, bool dropAutoBreaks) const {
  rec.sizes.clear();
  if (sizes_.empty()) return false;
  rec.sizes = MakeRuns(sizes_, [](std::uint16_t v) { return std::uint32_t(v); });
  rec.flags.clear();
  if (flags_.empty()) return false;
  // The automatic-break bit is masked before values are compared, so neighbours differing only in
  // that bit share a run; flags_ itself keeps it.
  rec.flags = MakeRuns(flags_, [dropAutoBreaks](std::uint8_t v) {
    return std::uint32_t(dropAutoBreaks ? (v & ~(1u << ebAutoBreak)) : v);
  });
  return true;
}

// The result tells only whether the size runs filled the table. Sizes written before the runs gave
// out remain, and flags are applied or cleared in either case.
bool CElemSize::Unpack(const TElemRec& rec) {
  bool ok = false;
  if (!rec.sizes.empty()) ok = ApplyRuns(rec.sizes, sizes_);
  if (!rec.flags.empty())
    ApplyRuns(rec.flags, flags_);
  else
    std::fill(flags_.begin(), flags_.end(), 0);
  return ok;
}

// Data is a sequence of 32-bit pairs, length then value, first for sizes and then for flags. Both
// loops draw on the one counter v, so flags are read right where sizes stopped. For 5 elements the
// words 3, 20, 2, 30 give sizes 20, 20, 20, 30, 30.
bool CElemSize::Unpack3000(std::uint32_t bytes, const std::uint8_t* data) {
  const std::uint32_t values = bytes / 4;
  std::uint32_t v = 0;
  auto next = [&](std::uint32_t& out) {
    if (v >= values) return false;
    std::memcpy(&out, data + 4 * v++, 4);
    return true;
  };
  std::uint64_t at = 0;
  while (at < count_) {
    std::uint32_t length, value;
    if (!next(length) || !next(value)) return false;
    // Size runs have to end exactly at count_, so an overlong one is refused, not trimmed. Runs
    // filled before a failure stay in sizes_.
    if (at + length > count_) return false;
    std::fill(sizes_.begin() + at, sizes_.begin() + at + length, static_cast<std::uint16_t>(value));
    at += length;
    // A zero length would leave at where it is; giving up here bounds the loop.
    if (length == 0) return false;
  }
  at = 0;
  while (at < count_) {
    std::uint32_t length, value;
    // Flags are optional: when they run short the remaining elements keep the flags they had, and
    // the sizes still count as read.
    if (!next(length) || !next(value) || length == 0) break;
    const std::uint64_t end = std::min<std::uint64_t>(count_, at + length);
    std::fill(flags_.begin() + at, flags_.begin() + end, static_cast<std::uint8_t>(value));
    at = end;
  }
  return true;
}

std::uint32_t CElemSize::DocSize() const {
  TElemRec rec;
  Pack(rec, true);
  // Spare entries of the last step are counted too, because SaveDoc writes the vectors whole. A
  // change to the layout in SaveDoc has to be matched here.
  return kSizesStoredHead + kRunBytes * static_cast<std::uint32_t>(rec.sizes.size() + rec.flags.size());
}

bool CElemSize::SaveDoc(vstream::CStream& s, std::uint32_t) const {
  TElemRec rec;
  Pack(rec, true);
  s.WrCard32(static_cast<std::uint32_t>(rec.sizes.size()));
  s.WrCard32(DisplayResolution(axis_));
  for (const TRun& r : rec.sizes) {
    s.WrCard16(r.length);
    s.WrCard32(r.value);
  }
  s.WrCard32(static_cast<std::uint32_t>(rec.flags.size()));
  for (const TRun& r : rec.flags) {
    s.WrCard16(r.length);
    s.WrCard32(r.value);
  }
  return s.IOresult() == 0;
}

bool CElemSize::OpenDoc(CBMemoryStream& s, std::uint32_t version) {
  const std::uint32_t start = s.GetPos();
  const std::uint32_t end = s.RdCard32();
  // The stored end is a stream position, which may not lie before the end of its own four bytes or
  // past the stream.
  if (s.IOresult() != 0 || end < start + 4 || end > s.Size()) return false;
  // Blocks of another version are stepped over: the sizes and flags stay as they are and the
  // result is true.
  if (version == kSizesVersion3000) {
    const std::uint32_t bytes = s.RdCard32();
    // The length is checked against the block before the buffer is allocated by it.
    if (s.IOresult() != 0 || bytes > s.BytesBefore(end)) return false;
    std::vector<std::uint8_t> data(bytes);
    if (s.RdBin(bytes, data.data(), bytes) != bytes) return false;
    if (!Unpack3000(bytes, data.data())) return false;
  }
  // Whatever was left unread, the next reader starts right behind this block.
  s.Seek(end);
  return true;
}

// --- COverwrite ----------------------------------------------------------------------------------

// The cells are stored from the first owner written on: a grid nobody
// wrote is all free, whatever its size (the view sizes it before its size
// lists are set, for a moment to the whole table).
void COverwrite::ReAlloc(std::int32_t r, std::int32_t c) {
  if (r < 1 || c < 1 || (r == rows && c == cols)) return;
  if (!entries.empty()) {
    // The row stride changes with the column count, so entries are copied cell by cell: going from
    // 3 columns to 2 moves cell (1,1) from index 4 to index 3. Cells outside the old grid start
    // free.
    std::vector<std::uint16_t> grid(std::size_t(r) * c, kFree);
    for (std::int32_t y = 0; y < std::min(r, rows); ++y)
      for (std::int32_t x = 0; x < std::min(c, cols); ++x) grid[std::size_t(y) * c + x] = entries[std::size_t(y) * cols + x];
    entries.swap(grid);
  }
  rows = r;
  cols = c;
  count = r * c;
}

void COverwrite::InitData() { std::fill(entries.begin(), entries.end(), kFree); }

void COverwrite::Done() {
  entries.clear();
  rows = cols = count = 0;
}

std::uint32_t COverwrite::GetValue(std::int32_t row, std::int32_t col) const {
  // An outside cell gives a value that no 16-bit entry can equal, so it can't be mistaken for an
  // owner or for kFree.
  if (row < 0 || col < 0 || row >= rows || col >= cols) return 0xFFFFFFFF;
  return entries.empty() ? kFree : entries[std::size_t(row) * cols + col];
}

void COverwrite::SetValue(std::int32_t row, std::int32_t col, std::uint16_t value) {
  if (row < 0 || col < 0 || row >= rows || col >= cols) return;
  if (entries.empty()) {
    // Freeing a cell in an unwritten grid changes nothing, so it doesn't cause the allocation.
    if (value == kFree) return;
    entries.assign(std::size_t(count), kFree);
  }
  entries[std::size_t(row) * cols + col] = value;
}

// Shifts row from and all below it so that from lands on to. With 6 rows, 2 to 4 leaves rows 2 and
// 3 free, puts the old 2 and 3 at 4 and 5 and drops the old 4 and 5. From 4 to 2, rows 4 and 5
// replace 2 and 3, and the last two become free.
void COverwrite::MoveRows(std::int32_t from, std::int32_t to) {
  if (from == to || from < 0 || to < 0 || entries.empty()) return;
  std::vector<std::uint16_t> grid(entries.size(), kFree);
  for (std::int32_t y = 0; y < rows; ++y) {
    const std::int32_t src = y < std::min(from, to) ? y : y - (to - from);
    const bool moved = y >= std::min(from, to);
    if (!moved) {
      std::copy_n(entries.begin() + std::size_t(y) * cols, cols, grid.begin() + std::size_t(y) * cols);
      continue;
    }
    if (src >= from && src < rows)
      std::copy_n(entries.begin() + std::size_t(src) * cols, cols, grid.begin() + std::size_t(y) * cols);
  }
  entries.swap(grid);
}

void COverwrite::MoveCols(std::int32_t from, std::int32_t to) {
  if (from == to || from < 0 || to < 0 || entries.empty()) return;
  for (std::int32_t y = 0; y < rows; ++y) {
    // The same shift as in MoveRows, one row at a time through a buffer, so that no entry is
    // overwritten before it is read.
    std::vector<std::uint16_t> row(cols, kFree);
    for (std::int32_t x = 0; x < cols; ++x) {
      if (x < std::min(from, to)) {
        row[x] = entries[std::size_t(y) * cols + x];
        continue;
      }
      const std::int32_t src = x - (to - from);
      if (src >= from && src < cols) row[x] = entries[std::size_t(y) * cols + src];
    }
    std::copy(row.begin(), row.end(), entries.begin() + std::size_t(y) * cols);
  }
}

}  // namespace sw_dlg
