// Row and column sizes of a table layer: CElemSize keeps one size in
// pixels and one flag byte (bit 0 hidden, 1 automatic page break, 2 user
// page break) per row or column, packs them into runs (TElemRec) and
// stores the runs; COverwrite is the grid over the visible cells that the
// table view paints by.
//
// Ownership: each object owns its arrays and runs. Threads: the owning
// view's. Errors: an index outside the table does nothing and gives 0 or
// FALSE; damaged stored runs answer FALSE.
#pragma once

#include <cstdint>
#include <vector>

#include "views/vstream.h"

namespace sw_dlg {

class CBMemoryStream;

enum : std::uint32_t { ebHidden = 0, ebAutoBreak = 1, ebUserBreak = 2 };
// The masks ClrOption applies to four flag bytes at a time (bits 0 to 2).
extern const std::uint32_t cClrOpt[3];
inline constexpr std::uint32_t kRunBytes = 6;
inline constexpr std::uint32_t kRunStep = 4;
inline constexpr std::uint32_t kSizesVersion3000 = 0x30000;

struct TRun {
  std::uint16_t length = 0;
  std::uint32_t value = 0;
};

// The packed run form: the run counts are the sizes of the vectors.
struct TElemRec {
  std::uint32_t resolution = 0;
  std::vector<TRun> sizes;
  std::vector<TRun> flags;
};

class CElemSize {
 public:
  CElemSize() = default;
  CElemSize(const CElemSize&) = delete;
  CElemSize& operator=(const CElemSize&) = delete;

  // axis 1: columns (horizontal resolution), 0: rows.
  void Init(std::uint32_t count, std::uint16_t defaultSize, std::uint8_t axis);
  void Done();
  void InitSize(std::uint16_t size);
  void Clear();
  std::uint16_t GetSize(std::uint32_t index) const;
  void SetSize(std::uint32_t index, std::uint16_t value);
  void IncSize(std::uint32_t index, std::uint16_t value);
  void DecSize(std::uint32_t index, std::uint16_t value);
  std::int32_t GetAbsPos(std::uint32_t index, std::int32_t start) const;
  std::int32_t GetAbsDist(std::uint32_t a, std::uint32_t b) const;
  std::int32_t GetDist(std::uint32_t a, std::uint32_t b) const;
  std::uint32_t GetAbsIndex(std::int32_t position) const;
  std::uint32_t GetRelIndex(std::int32_t distance, std::uint32_t index) const;
  bool NextElem(std::uint32_t& index) const;
  bool PrevElem(std::uint32_t& index) const;
  bool InBS(std::uint32_t index, std::uint32_t bit) const;
  bool FindBit(std::uint32_t& index, std::uint32_t bit) const;
  bool SetBit(std::uint32_t index, std::uint32_t bit);
  bool ClrBit(std::uint32_t index, std::uint32_t bit);
  bool SetSeriesBit(std::uint32_t index, std::uint32_t n, std::uint32_t bit);
  bool ClrSeriesBit(std::uint32_t index, std::uint32_t n, std::uint32_t bit);
  std::uint32_t OpInDist(std::uint32_t index, std::uint32_t n, std::uint32_t bit) const;
  void ClrOption(std::uint32_t bit);
  // n entries opened at first (the entries from there move up by n, the
  // last n fall off) or removed there (the following move down, n entries
  // freed at the end): sizes and flag bytes travel together, the new or
  // freed entries get the size and no flags.
  void InsertElems(std::uint32_t first, std::uint32_t n, std::uint16_t size);
  void DeleteElems(std::uint32_t first, std::uint32_t n, std::uint16_t size);
  std::uint32_t ElemsInDist(std::uint32_t index, std::int32_t distance) const;
  bool Pack(TElemRec& rec, bool dropAutoBreaks) const;
  bool Unpack(const TElemRec& rec);
  bool Unpack3000(std::uint32_t bytes, const std::uint8_t* data);

  // The stored form inside the layer parameters (the identifier is not written).
  std::uint32_t DocSize() const;
  bool SaveDoc(vstream::CStream& s, std::uint32_t identifier) const;
  bool OpenDoc(CBMemoryStream& s, std::uint32_t version);

  std::uint32_t Count() const { return count_; }
  std::uint8_t Flags(std::uint32_t index) const { return index < count_ ? flags_[index] : 0; }
  std::uint8_t Axis() const { return axis_; }

 private:
  bool Hidden(std::uint32_t i) const { return flags_[i] & 1; }
  std::uint32_t count_ = 0;
  std::vector<std::uint16_t> sizes_;
  std::vector<std::uint8_t> flags_;
  std::uint16_t defaultSize_ = 0;
  std::uint8_t axis_ = 0;
};

// The axes of a size list: rows (vertical resolution) and columns.
inline constexpr std::uint8_t kAxisRows = 0;
inline constexpr std::uint8_t kAxisColumns = 1;
// The display's resolution (dots per inch) on an axis, read once per
// process; 96 headless.
std::uint32_t DisplayResolution(std::uint8_t axis);

class COverwrite {
 public:
  void ReAlloc(std::int32_t rows, std::int32_t cols);
  void InitData();
  void Done();
  std::uint32_t GetValue(std::int32_t row, std::int32_t col) const;
  void SetValue(std::int32_t row, std::int32_t col, std::uint16_t value);
  void MoveRows(std::int32_t from, std::int32_t to);
  void MoveCols(std::int32_t from, std::int32_t to);

  static constexpr std::uint16_t kFree = 0xFFFF;
  std::int32_t cols = 0;
  std::int32_t rows = 0;
  std::int32_t count = 0;
  std::vector<std::uint16_t> entries;
};

}  // namespace sw_dlg
