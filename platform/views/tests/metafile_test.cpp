// Metafiles of the device layer: enhanced metafiles made from bytes and
// files, their enumeration with the framing checks, the translation of
// Windows metafiles into enhanced metafile records, and the stock objects.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "metafile_writer.h"
#include "views/vgdi.h"
#include "w32/errors.h"

namespace metafile_tests {

using namespace w32;
using qk_test_metafile::EmfWriter;
using qk_test_metafile::Pt16;
using qk_test_metafile::WmfWriter;

// A record as the enumeration handed it.
struct SeenRecord {
  std::uint32_t type;
  std::uint32_t size;
  std::vector<std::uint32_t> params;
  bool operator==(const SeenRecord&) const = default;
};

struct Seen {
  std::vector<SeenRecord> records;
  int handles = -1;
  int stopAfter = -1;  // the callback gives 0 at this record
};

int Collect(HDC, HANDLETABLE*, const ENHMETARECORD* r, int handles, qk::LPARAM data) {
  auto* seen = reinterpret_cast<Seen*>(data);
  seen->handles = handles;
  std::vector<std::uint32_t> params(r->dParm, r->dParm + (r->nSize - 8) / 4);
  seen->records.push_back({r->iType, r->nSize, params});
  return seen->stopAfter == static_cast<int>(seen->records.size()) - 1 ? 0 : 1;
}

HENHMETAFILE FromBytes(const std::vector<std::uint8_t>& b) {
  return SetEnhMetaFileBits(static_cast<qk::UINT>(b.size()), b.data());
}

// Types of the records after the header and before the end.
std::vector<SeenRecord> Body(const Seen& s) {
  std::vector<SeenRecord> body;
  for (const auto& r : s.records)
    if (r.type != EMR_HEADER && r.type != EMR_EOF) body.push_back(r);
  return body;
}

TEST(EnhancedMetafiles, EnumeratesEveryRecordInOrderWithItsParameters) {
  const auto bytes = EmfWriter(5).Rec(17, {8}).Rec(54, {10, -20}).Bytes();
  HENHMETAFILE mf = FromBytes(bytes);
  ASSERT_NE(nullptr, mf);
  Seen seen;
  EXPECT_EQ(qk::TRUE_, EnumEnhMetaFile(nullptr, mf, Collect, &seen, nullptr));
  ASSERT_EQ(4u, seen.records.size());
  EXPECT_EQ(EMR_HEADER, seen.records[0].type);
  EXPECT_EQ(88u, seen.records[0].size);
  EXPECT_EQ((SeenRecord{17, 12, {8}}), seen.records[1]);
  EXPECT_EQ((SeenRecord{54, 16, {10, static_cast<std::uint32_t>(-20)}}), seen.records[2]);
  EXPECT_EQ(EMR_EOF, seen.records[3].type);
  EXPECT_EQ(5, seen.handles);
  EXPECT_EQ(bytes.size(), GetEnhMetaFileBits(mf, 0, nullptr));

  // A callback that answers 0 stops the enumeration, which fails.
  Seen stopped;
  stopped.stopAfter = 1;
  EXPECT_EQ(qk::FALSE_, EnumEnhMetaFile(nullptr, mf, Collect, &stopped, nullptr));
  EXPECT_EQ(2u, stopped.records.size());

  EXPECT_EQ(qk::TRUE_, DeleteEnhMetaFile(mf));
  EXPECT_EQ(qk::FALSE_, DeleteEnhMetaFile(mf));
  EXPECT_EQ(qk::FALSE_, EnumEnhMetaFile(nullptr, mf, Collect, &seen, nullptr));
}

TEST(EnhancedMetafiles, HeadersThatAreNoneAreRefused) {
  auto patched = [](std::size_t word, std::uint32_t value) {
    auto b = EmfWriter().Bytes();
    std::memcpy(b.data() + 4 * word, &value, 4);
    return b;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<std::uint8_t> good = EmfWriter().Bytes();
  const std::vector<Case> cases = {
      {"shorter than a header", std::vector<std::uint8_t>(good.begin(), good.begin() + 76)},
      {"first record no header", patched(0, 2)},
      {"header size below 80", patched(1, 76)},
      {"header size no multiple of 4", patched(1, 90)},
      {"no signature", patched(10, 0x12345678)},
      {"nBytes past the data", patched(12, static_cast<std::uint32_t>(good.size() + 4))},
      {"nBytes no multiple of 4", patched(12, static_cast<std::uint32_t>(good.size() - 2))},
      {"nBytes below the header", patched(12, 40)},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(nullptr, FromBytes(c.bytes)) << c.what;
    EXPECT_EQ(ERROR_INVALID_DATA, GetLastError()) << c.what;
  }
  // The first version's header of 80 bytes is a header.
  HENHMETAFILE old = FromBytes(EmfWriter(1, 80).Bytes());
  ASSERT_NE(nullptr, old);
  Seen seen;
  EXPECT_EQ(qk::TRUE_, EnumEnhMetaFile(nullptr, old, Collect, &seen, nullptr));
  EXPECT_EQ(80u, seen.records[0].size);
  DeleteEnhMetaFile(old);
}

TEST(EnhancedMetafiles, EnumerationStopsAtTheFirstBadlyFramedRecord) {
  struct Case {
    const char* what;
    std::uint32_t size;
  };
  for (const Case& c : {Case{"size no multiple of 4", 14}, Case{"size below 8", 4}, Case{"size 0", 0},
                        Case{"size past the end", 4096}}) {
    EmfWriter w;
    w.Rec(17, {1}).Record(54, {1, 2}, c.size).Rec(17, {2});
    auto bytes = w.Bytes();
    if (c.size == 0) {  // the writer takes 0 for the real size: patch it in
      const std::size_t at = 88 + 12 + 4;
      std::memset(bytes.data() + at, 0, 4);
    }
    HENHMETAFILE mf = FromBytes(bytes);
    ASSERT_NE(nullptr, mf) << c.what;
    Seen seen;
    SetLastError(0);
    EXPECT_EQ(qk::FALSE_, EnumEnhMetaFile(nullptr, mf, Collect, &seen, nullptr)) << c.what;
    EXPECT_EQ(ERROR_INVALID_DATA, GetLastError()) << c.what;
    // The header and the good record before it were seen, the bad one not.
    ASSERT_EQ(2u, seen.records.size()) << c.what;
    EXPECT_EQ(17u, seen.records[1].type) << c.what;
    DeleteEnhMetaFile(mf);
  }
  // A metafile without end record ends at nBytes.
  HENHMETAFILE open = FromBytes(EmfWriter().Rec(17, {1}).WithoutEof().Bytes());
  Seen seen;
  EXPECT_EQ(qk::TRUE_, EnumEnhMetaFile(nullptr, open, Collect, &seen, nullptr));
  EXPECT_EQ(2u, seen.records.size());
  DeleteEnhMetaFile(open);
  // Data after nBytes are not records.
  auto bytes = EmfWriter().Rec(17, {1}).WithoutEof().Bytes();
  const auto n = static_cast<std::uint32_t>(bytes.size());
  bytes.insert(bytes.end(), {9, 9, 9, 9, 3, 0, 0, 0});
  std::memcpy(bytes.data() + 48, &n, 4);
  HENHMETAFILE trailing = FromBytes(bytes);
  Seen seen2;
  EXPECT_EQ(qk::TRUE_, EnumEnhMetaFile(nullptr, trailing, Collect, &seen2, nullptr));
  EXPECT_EQ(2u, seen2.records.size());
  DeleteEnhMetaFile(trailing);
}

TEST(EnhancedMetafiles, FilesAreReadWhole) {
  const auto dir = std::filesystem::temp_directory_path() / ("qk_emf_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string good = (dir / "a.emf").string(), wmf = (dir / "a.wmf").string();
  const auto bytes = EmfWriter().Rec(27, {3, 4}).Bytes();
  std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const auto w = WmfWriter().Rec(0x0214, {4, 3}).Bytes();
  std::ofstream(wmf, std::ios::binary).write(reinterpret_cast<const char*>(w.data()), w.size());

  HENHMETAFILE mf = GetEnhMetaFileA(good.c_str());
  ASSERT_NE(nullptr, mf);
  Seen seen;
  EXPECT_EQ(qk::TRUE_, EnumEnhMetaFile(nullptr, mf, Collect, &seen, nullptr));
  EXPECT_EQ((std::vector<SeenRecord>{{27, 16, {3, 4}}}), Body(seen));
  DeleteEnhMetaFile(mf);
  // A Windows metafile is no enhanced one; a missing file is none either.
  EXPECT_EQ(nullptr, GetEnhMetaFileA(wmf.c_str()));
  EXPECT_EQ(nullptr, GetEnhMetaFileA((dir / "missing.emf").string().c_str()));
  EXPECT_EQ(nullptr, GetEnhMetaFileA(nullptr));
  std::filesystem::remove_all(dir);
}

std::vector<SeenRecord> Translated(const std::vector<std::uint8_t>& wmf, int* handles = nullptr) {
  HENHMETAFILE mf = SetWinMetaFileBits(static_cast<qk::UINT>(wmf.size()), wmf.data(), nullptr, nullptr);
  EXPECT_NE(nullptr, mf);
  if (!mf) return {};
  Seen seen;
  EXPECT_EQ(qk::TRUE_, EnumEnhMetaFile(nullptr, mf, Collect, &seen, nullptr));
  DeleteEnhMetaFile(mf);
  if (handles) *handles = seen.handles;
  return Body(seen);
}

std::uint32_t U(int v) { return static_cast<std::uint32_t>(v); }

TEST(WindowsMetafiles, StateAndFiguresBecomeTheirEnhancedRecords) {
  WmfWriter w;
  w.Rec(0x0103, {8})                        // SETMAPMODE
      .Rec(0x020C, {-50, 100})              // SETWINDOWEXT y, x
      .Rec(0x020B, {7, 6})                  // SETWINDOWORG
      .Rec(0x020E, {20, 10})                // SETVIEWPORTEXT
      .Rec(0x020D, {2, 1})                  // SETVIEWPORTORG
      .Rec(0x0410, {4, 3, 2, 1})            // SCALEWINDOWEXT yDenom, yNum, xDenom, xNum
      .Rec(0x012E, {24})                    // SETTEXTALIGN
      .Rec(0x0209, {0x00FF, 0x0012})        // SETTEXTCOLOR 0x1200FF
      .Rec(0x0201, {0xFF00, 0})             // SETBKCOLOR
      .Rec(0x001E, {})                      // SAVEDC
      .Rec(0x0127, {-1})                    // RESTOREDC
      .Rec(0x0214, {5, 4})                  // MOVETO y, x
      .Rec(0x0213, {9, 8})                  // LINETO
      .Rec(0x0325, {3, 1, 2, 3, 4, -5, 6})  // POLYLINE
      .Rec(0x0324, {3, 0, 0, 9, 0, 9, 9})   // POLYGON
      .Rec(0x0538, {2, 3, 2, 0, 0, 1, 0, 1, 1, 5, 5, 6, 6})  // POLYPOLYGON
      .Rec(0x041B, {40, 30, 20, 10})        // RECTANGLE bottom, right, top, left
      .Rec(0x0418, {41, 31, 21, 11})        // ELLIPSE
      .Rec(0x061C, {6, 8, 42, 32, 22, 12})  // ROUNDRECT height, width, box
      .Rec(0x0817, {1, 2, 3, 4, 43, 33, 23, 13})  // ARC end y, x, start y, x, box
      .Rec(0x081A, {5, 6, 7, 8, 44, 34, 24, 14})  // PIE
      .Rec(0x0830, {0, 0, 0, 0, 45, 35, 25, 15})  // CHORD
      .Rec(0x0F43, {1, 2, 3});                     // STRETCHDIB: no record
  const std::vector<SeenRecord> want = {
      {17, 12, {8}},
      {9, 16, {100, U(-50)}},
      {10, 16, {6, 7}},
      {11, 16, {10, 20}},
      {12, 16, {1, 2}},
      {32, 24, {1, 2, 3, 4}},
      {22, 12, {24}},
      {24, 12, {0x1200FF}},
      {25, 12, {0xFF00}},
      {33, 8, {}},
      {34, 12, {U(-1)}},
      {27, 16, {4, 5}},
      {54, 16, {8, 9}},
      {87, 40, {0, 0, 0, 0, 3, Pt16(1, 2), Pt16(3, 4), Pt16(-5, 6)}},
      {86, 40, {0, 0, 0, 0, 3, Pt16(0, 0), Pt16(9, 0), Pt16(9, 9)}},
      {91, 60, {0, 0, 0, 0, 2, 5, 3, 2, Pt16(0, 0), Pt16(1, 0), Pt16(1, 1), Pt16(5, 5), Pt16(6, 6)}},
      {43, 24, {10, 20, 30, 40}},
      {42, 24, {11, 21, 31, 41}},
      {44, 32, {12, 22, 32, 42, 8, 6}},
      {45, 40, {13, 23, 33, 43, 4, 3, 2, 1}},
      {47, 40, {14, 24, 34, 44, 8, 7, 6, 5}},
      {46, 40, {15, 25, 35, 45, 0, 0, 0, 0}},
  };
  EXPECT_EQ(want, Translated(w.Bytes()));
}

TEST(WindowsMetafiles, ObjectsTakeTheLowestFreeIndexAndTextsKeepTheirBytes) {
  WmfWriter w;
  auto font = std::vector<std::uint16_t>{static_cast<std::uint16_t>(-16), 0, 0, 0, 700, 0x0001, 0xEE00, 0, 0};
  for (auto v : WmfWriter::TextWords("Arial")) font.push_back(v);
  auto text = std::vector<std::uint16_t>{3};
  for (auto v : WmfWriter::TextWords("abc")) text.push_back(v);
  text.push_back(30), text.push_back(20);  // y, x
  auto ext = std::vector<std::uint16_t>{31, 21, 2, 0x0004, 0, 0, 9, 9};  // y, x, count, clipped, rectangle
  for (auto v : WmfWriter::TextWords("de")) ext.push_back(v);
  w.Rec(0x02FA, {5, 3, 0, 0x00FF, 0})        // pen: index 0
      .Rec(0x00F7, {0x300, 0})               // palette: index 1, no record
      .Rec(0x02FC, {2, 0xFF00, 0, 4})        // hatched brush: index 2
      .Rec(0x01F0, {0})                      // delete the pen
      .Record(0x02FB, font)                  // font: index 0 again
      .Rec(0x012D, {2})                      // select the brush
      .Record(0x0521, text)                  // TEXTOUT
      .Record(0x0A32, ext);                  // EXTTEXTOUT with a rectangle
  int handles = 0;
  const auto got = Translated(w.Bytes(), &handles);
  ASSERT_EQ(7u, got.size());
  EXPECT_EQ((SeenRecord{38, 28, {1, 5, 3, 0, 0xFF}}), got[0]);
  EXPECT_EQ((SeenRecord{39, 24, {3, 2, 0xFF00, 4}}), got[1]);
  EXPECT_EQ((SeenRecord{40, 12, {1}}), got[2]);
  ASSERT_EQ(82u, got[3].type);
  ASSERT_EQ(104u, got[3].size);
  EXPECT_EQ(1u, got[3].params[0]);
  EXPECT_EQ(U(-16), got[3].params[1]);
  EXPECT_EQ(700u, got[3].params[5]);
  EXPECT_EQ(0xEE000001u, got[3].params[6]);  // italic 1, character set 238
  const auto* face = reinterpret_cast<const std::uint16_t*>(&got[3].params[8]);
  EXPECT_EQ(std::u16string(u"Arial"), std::u16string(reinterpret_cast<const char16_t*>(face)));
  EXPECT_EQ((SeenRecord{37, 12, {3}}), got[4]);
  ASSERT_EQ(83u, got[5].type);
  EXPECT_EQ(4, handles);  // the metafile and the three indices used
  auto textOf = [](const SeenRecord& r) {
    // ptlReference, nChars, offString from the emrtext (parameter 7 on).
    const auto* params = reinterpret_cast<const char*>(r.params.data());
    return std::to_string(r.params[7]) + "," + std::to_string(r.params[8]) + ":" +
           std::string(params + r.params[10] - 8, r.params[9]);
  };
  EXPECT_EQ("20,30:abc", textOf(got[5]));
  EXPECT_EQ("21,31:de", textOf(got[6]));
}

TEST(WindowsMetafiles, HeadersAndRecordsThatLeaveTheDataEndTheTranslation) {
  auto bytes = WmfWriter().Type(3).Bytes();
  SetLastError(0);
  EXPECT_EQ(nullptr, SetWinMetaFileBits(static_cast<qk::UINT>(bytes.size()), bytes.data(), nullptr, nullptr));
  EXPECT_EQ(ERROR_INVALID_DATA, GetLastError());
  bytes = WmfWriter().Bytes();
  bytes[2] = 8;  // header size
  EXPECT_EQ(nullptr, SetWinMetaFileBits(static_cast<qk::UINT>(bytes.size()), bytes.data(), nullptr, nullptr));
  EXPECT_EQ(nullptr, SetWinMetaFileBits(10, bytes.data(), nullptr, nullptr));
  // Disk metafiles (type 2) translate as memory ones.
  EXPECT_EQ((std::vector<SeenRecord>{{17, 12, {8}}}), Translated(WmfWriter().Type(2).Rec(0x0103, {8}).Bytes()));

  // A record whose size passes the data's end, and one whose point count
  // does, end the translation after what came before.
  EXPECT_EQ((std::vector<SeenRecord>{{17, 12, {8}}}),
            Translated(WmfWriter().Rec(0x0103, {8}).Record(0x0213, {1, 2}, 5000).Rec(0x0103, {7}).Bytes()));
  EXPECT_EQ((std::vector<SeenRecord>{{17, 12, {8}}}),
            Translated(WmfWriter().Rec(0x0103, {8}).Rec(0x0325, {400, 1, 2, 3, 4}).Rec(0x0103, {7}).Bytes()));
  EXPECT_EQ((std::vector<SeenRecord>{}),
            Translated(WmfWriter().Rec(0x0538, {2, 60000, 60000, 1, 2}).Bytes()));
  EXPECT_EQ((std::vector<SeenRecord>{}), Translated(WmfWriter().Rec(0x0521, {300, 1, 2}).Bytes()));
  // A record below the three words of its frame ends it too.
  EXPECT_EQ((std::vector<SeenRecord>{}), Translated(WmfWriter().Record(0x0103, {8}, 2).Rec(0x0103, {7}).Bytes()));
}

TEST(StockObjects, FontsAndTheDisplaysResolution) {
  EXPECT_EQ(vgr::FixedFont(), GetStockObject(ANSI_FIXED_FONT));
  EXPECT_EQ(vgr::FixedFont(), GetStockObject(SYSTEM_FIXED_FONT));
  EXPECT_EQ(vgr::DefaultFont(), GetStockObject(DEFAULT_GUI_FONT));
  EXPECT_EQ(vgr::DefaultFont(), GetStockObject(SYSTEM_FONT));
  for (int n : {WHITE_BRUSH, NULL_PEN, 9, DEFAULT_PALETTE, 18, -1}) EXPECT_EQ(nullptr, GetStockObject(n)) << n;
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, ic);
  EXPECT_EQ(96, GetDeviceCaps(ic, LOGPIXELSX));
  EXPECT_EQ(96, GetDeviceCaps(ic, LOGPIXELSY));
  DeleteDC(ic);
}

}  // namespace metafile_tests
