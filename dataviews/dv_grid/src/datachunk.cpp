// The cell storage's chunk "t008": each layer's row index with offsets
// counted over the whole layer, then the used bytes of its blocks; the
// reader checks every element before it keeps a layer. Also the
// conversion of stored texts to ANSI that runs before every save and right
// after a read.
#include <algorithm>
#include <cstring>
#include <vector>

#include "dv_grid/bfstream.h"
#include "dv_grid/datatable.h"
#include "dv_grid/gr_const.h"
#include "element.h"

namespace sw_dta {

namespace {

// Runs are written in pieces of at most this many bytes.
constexpr std::uint32_t kPieceBytes = 32768;
constexpr std::uint32_t kChunkHead = 12;  // identifier, end, layer count
constexpr std::uint32_t kEntryBytes = 8;
constexpr std::uint32_t kShortEntryBytes = 6;

bool WriteRun(vstream::CStream& s, const std::uint8_t* data, std::uint32_t n) {
  for (std::uint32_t done = 0; done < n;) {
    const std::uint32_t piece = std::min(kPieceBytes, n - done);
    s.WrBin(piece, data + done, piece);
    if (s.IOresult() != 0) return false;
    done += piece;
  }
  return true;
}

}  // namespace

void CDataTable::ConvertToANSI() {
  if (ansiText) return;
  // Texts that are wide by the table's version are marked wide one by one
  // first, so that each cell rewritten in ANSI below reads right at once.
  const bool wideByVersion = WideByVersion();
  for (std::int32_t k = 1; k <= static_cast<std::int32_t>(kMaxLayers) && wideByVersion; ++k)
    for (TRowBlock& b : layers[k].blocks)
      for (std::uint32_t at = 0, n; b.data && at < b.used; at += n) {
        n = elem::Length(b.data, at, b.used, true);
        if (n == 0) break;
        if (gr_dta::IsString(b.data[at + 4])) b.data[at + 7] |= gr_dta::caWideText;
      }
  ansiText = 1;
  TBakElem keep;
  Push2(keep);
  const gr_dta::TItem saved = item;
  for (std::int32_t k = 1; k <= static_cast<std::int32_t>(kMaxLayers); ++k) {
    if (!layers[k].rowIndex) continue;
    SeekLayer(k);
    // Rewriting a text never adds or removes an entry, and leaves the
    // offset on the element it wrote.
    for (std::int32_t i = 0; i <= layers[k].lastIndex; ++i) {
      SeekRow(layers[k].rowIndex[i].row);
      if (!SeekFirstCol()) continue;
      do {
        if ((layers[k].dataPtr[7] & gr_dta::caWideText) && GetElem() && gr_dta::IsString(item.type)) PutElem();
      } while (SkipCol());
    }
  }
  item = saved;
  Pop2(keep);
}

std::uint32_t CDataTable::DocSize() {
  std::uint32_t n = kChunkHead;
  for (std::int32_t k = 1; k <= LayerCount(); ++k) {
    const TLayer& l = layers[k];
    if (!l.rowIndex || l.lastIndex < 0) {
      n += 4;
      continue;
    }
    n += kEntryBytes * std::uint32_t(l.lastIndex + 1) + 12;
    for (const TRowBlock& b : l.blocks)
      if (b.data) n += b.used;
  }
  return n;
}

bool CDataTable::SaveDoc(vstream::CStream& s) {
  ConvertToANSI();
  const std::uint32_t end = s.GetPos() + DocSize();
  s.WrBin(4, gr_const::cDataId.data(), 4);
  s.WrCard32(end);
  const std::int32_t count = LayerCount();
  s.WrCard32(std::uint32_t(count));
  if (s.IOresult() != 0) return false;
  for (std::int32_t k = 1; k <= count; ++k) {
    const TLayer& l = layers[k];
    const std::uint32_t n = l.rowIndex && l.lastIndex >= 0 ? std::uint32_t(l.lastIndex + 1) : 0;
    s.WrCard32(n);
    if (s.IOresult() != 0) return false;
    if (n == 0) continue;
    // Offsets over the whole layer: the used bytes of the blocks before.
    std::uint32_t before[kBlocks];
    std::uint32_t total = 0;
    for (std::int32_t b = 0; b < kBlocks; ++b) {
      before[b] = total;
      if (l.blocks[b].data) total += l.blocks[b].used;
    }
    std::vector<std::uint8_t> entries(kEntryBytes * n);
    for (std::uint32_t i = 0; i < n; ++i) {
      const TRowIndexEntry& e = l.rowIndex[i];
      const std::uint32_t offset = e.offset + before[e.row / kBlockRows];
      std::uint8_t* at = entries.data() + kEntryBytes * i;
      std::memcpy(at, &e.row, 2);
      std::memcpy(at + 2, &offset, 4);
      std::memcpy(at + 6, &e.lastCol, 2);
    }
    if (!WriteRun(s, entries.data(), std::uint32_t(entries.size()))) return false;
    s.WrCard32(total);
    if (s.IOresult() != 0) return false;
    for (const TRowBlock& b : l.blocks)
      if (b.data && !WriteRun(s, b.data, b.used)) return false;
    s.WrCard32(total);
    if (s.IOresult() != 0) return false;
  }
  return true;
}

bool CDataTable::OpenDoc(sw_dlg::CBMemoryStream& s, std::uint32_t v) {
  version = v;
  ansiText = v < kWideFirst;
  const bool wideByVersion = v >= kWideFirst && v <= kWideLast;
  const std::uint32_t entryBytes = v <= kShortEntryVersion ? kShortEntryBytes : kEntryBytes;
  const std::uint32_t start = s.GetPos();
  const std::uint32_t end = s.RdCard32();
  const std::uint32_t count = s.RdCard32();
  if (s.IOresult() != 0 || end < start + 8 || end > s.Size()) return false;
  if (count > (end - start - 8) / 4) return false;

  for (std::uint32_t k = 1; k <= count; ++k) {
    const bool kept = k <= kMaxLayers;
    const std::int32_t layer = static_cast<std::int32_t>(k);
    if (kept) LayerDone(layer);
    auto fail = [&] {
      if (kept) LayerDone(layer);
      return false;
    };
    const std::uint32_t n = s.RdCard32();
    if (s.IOresult() != 0) return fail();
    if (n == 0) {
      if (kept) LayerInit(layer);
      continue;
    }
    if (n > std::uint32_t(kMaxRow + 1) || std::uint64_t(n) * entryBytes + 8 > s.BytesBefore(end)) return fail();
    if (!kept) {
      // Passed over: its size is all that is read.
      s.Seek(s.GetPos() + n * entryBytes);
      const std::uint32_t total = s.RdCard32();
      if (s.IOresult() != 0 || std::uint64_t(total) + 4 > s.BytesBefore(end)) return false;
      s.Seek(s.GetPos() + total + 4);
      continue;
    }
    std::vector<std::uint8_t> raw(std::size_t(n) * entryBytes);
    if (s.RdBin(std::uint32_t(raw.size()), raw.data(), std::uint32_t(raw.size())) != raw.size()) return fail();
    const std::uint32_t total = s.RdCard32();
    if (s.IOresult() != 0 || std::uint64_t(total) + 4 > s.BytesBefore(end)) return fail();
    std::vector<TRowIndexEntry> entries(n);
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint8_t* at = raw.data() + std::size_t(i) * entryBytes;
      const std::int32_t row = static_cast<std::uint16_t>(elem::I16(at));
      const std::uint32_t offset = elem::U32(at + 2);
      if (row > kMaxRow || (i > 0 && row <= entries[i - 1].row)) return fail();
      if (offset > total || (i == 0 ? offset != 0 : offset < entries[i - 1].offset)) return fail();
      entries[i] = TRowIndexEntry{static_cast<std::uint16_t>(row), offset, -1};
    }
    std::vector<std::uint8_t> data(total);
    if (total && s.RdBin(total, data.data(), total) != total) return fail();
    s.RdCard32();  // the total again
    if (s.IOresult() != 0) return fail();

    // Every row's bytes are its elements: its row, ascending columns, a
    // stored type and a length that fits.
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t limit = i + 1 < n ? std::uint32_t(entries[i + 1].offset) : total;
      std::int32_t last = -1;
      for (std::uint32_t at = entries[i].offset; at < limit;) {
        const std::uint32_t len = elem::Length(data.data(), at, limit, wideByVersion);
        if (len == 0) return fail();
        const std::int32_t col = elem::I16(data.data() + at + 2);
        if (elem::I16(data.data() + at) != entries[i].row || col <= last || col > kMaxCol) return fail();
        last = col;
        at += len;
      }
      entries[i].lastCol = static_cast<std::int16_t>(last);
    }

    TLayer& l = layers[layer];
    l.indexCapacity = static_cast<std::int32_t>((n + kIndexStep - 1) / kIndexStep * kIndexStep);
    l.rowIndex = new TRowIndexEntry[std::size_t(l.indexCapacity)]();
    l.indexPos = 0;
    l.lastIndex = static_cast<std::int32_t>(n) - 1;
    l.lastRow = entries[n - 1].row;
    // The bytes of each block: from its first entry to the next block's.
    for (std::uint32_t i = 0; i < n;) {
      const std::int32_t b = entries[i].row / kBlockRows;
      std::uint32_t j = i;
      while (j < n && entries[j].row / kBlockRows == b) ++j;
      const std::uint32_t from = entries[i].offset;
      const std::uint32_t to = j < n ? std::uint32_t(entries[j].offset) : total;
      for (std::uint32_t e = i; e < j; ++e) {
        l.rowIndex[e] = entries[e];
        l.rowIndex[e].offset -= from;
      }
      TRowBlock& block = l.blocks[b];
      block.used = to - from;
      block.capacity = (block.used + kAreaStep) / kAreaStep * kAreaStep;
      block.data = new std::uint8_t[block.capacity + kSpareBytes];
      std::memset(block.data, 0xFF, block.capacity + kSpareBytes);
      if (block.used) std::memcpy(block.data, data.data() + from, block.used);
      i = j;
    }
    l.dataOffset = 0;
    l.dataPtr = l.blocks[0].data;
  }
  s.Seek(end);
  // One encoding from here on: every text is held in ANSI.
  ConvertToANSI();
  return true;
}

}  // namespace sw_dta
