// The backup file: the golden file written byte for byte and read back,
// corrupt files refused with their codes, random damage never crashing.
#include "qk_bckp/backup_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

#include "backup_fixture.h"
#include "ipclink/frame.h"
#include "qk_err/codes.h"

namespace {

using namespace qk_bckp;
using namespace qk_bckp_test;

TEST(BackupFile, CreatingTheGoldenBackupWritesItByteForByte) {
  const std::vector<BYTE> golden = Golden();
  ASSERT_EQ(golden.size(), 2672u);
  CBackupFile f;
  BuildGolden(f);
  const std::vector<BYTE> written = f.Write();
  ASSERT_EQ(written.size(), golden.size());
  for (std::size_t i = 0; i < golden.size(); ++i) ASSERT_EQ(written[i], golden[i]) << "offset " << i;
}

TEST(BackupFile, OpeningTheGoldenBackupReadsEveryValue) {
  std::vector<BYTE> bytes = Golden();
  CBackupFile f;
  ASSERT_EQ(f.Open(bytes.data(), bytes.size(), false), 0u);
  ExpectGoldenValues(f);
  std::u16string name;
  EXPECT_FALSE(f.ItemName(0, 2, name));  // the element that is not backed up
  ASSERT_TRUE(f.ItemName(0, 3, name));
  EXPECT_EQ(name, u"R");
  EXPECT_FALSE(f.HasItemNames(1));
}

TEST(BackupFile, StringsGrowAndShrinkThePoolAndKeepItsFreeChain) {
  std::vector<BYTE> bytes = Golden();
  const std::vector<BYTE> before = bytes;
  CBackupFile f;
  ASSERT_EQ(f.Open(bytes.data(), bytes.size(), true), 0u);
  // 500 characters take 18 blocks: more than the 12 free, so the pool grows
  // by 16; the 29-character value's two blocks return to the free chain.
  const std::string longText(500, 'x');
  ASSERT_EQ(f.Store(0, 7, Str(longText)), 0u);
  EXPECT_EQ(f.Pool.Capacity, 32u);
  EXPECT_EQ(f.Pool.FreeCount, 32u - 4u - 18u + 2u);
  ASSERT_EQ(f.Store(0, 6, Str("x")), 0u);  // 28 -> 1 character: same block count
  EXPECT_TRUE(f.Modified);
  // The pool's bytes in the file were never touched: it was copied first;
  // only the string slots changed in place.
  constexpr std::size_t kPoolData = 1640, kStringSlots = 1152;
  EXPECT_TRUE(std::equal(bytes.begin() + kPoolData, bytes.end(), before.begin() + kPoolData));
  for (std::size_t i = 0; i < kPoolData; ++i)
    if (i < kStringSlots + 4 || i >= kStringSlots + 12) {
      ASSERT_EQ(bytes[i], before[i]) << "offset " << i;
    }
  qk_def::TValue v{};
  ASSERT_EQ(f.Fetch(0, 7, v), 0u);
  EXPECT_EQ(StrOf(v), longText);
  ASSERT_EQ(f.Fetch(0, 6, v), 0u);
  EXPECT_EQ(StrOf(v), "x");
  qk_def::DoneValue(&v);

  // The patched file reopens with the same values and free chain.
  std::vector<BYTE> patched = bytes;
  for (const auto& p : f.PoolPatches()) {
    if (patched.size() < p.Offset + p.Bytes.size()) patched.resize(p.Offset + p.Bytes.size());
    std::memcpy(patched.data() + p.Offset, p.Bytes.data(), p.Bytes.size());
  }
  EXPECT_EQ(patched.size() % 8, 0u);
  CBackupFile g;
  ASSERT_EQ(g.Open(patched.data(), patched.size(), false), 0u);
  EXPECT_EQ(g.Pool.Capacity, f.Pool.Capacity);
  EXPECT_EQ(g.Pool.FreeCount, f.Pool.FreeCount);
  EXPECT_EQ(g.Pool.NextIndex, f.Pool.NextIndex);
  ASSERT_EQ(g.Fetch(0, 7, v), 0u);
  EXPECT_EQ(StrOf(v), longText);
  qk_def::DoneValue(&v);
}

TEST(BackupFile, CorruptFilesGiveTheirCodes) {
  using vnet::PutLE32;
  const std::vector<BYTE> golden = Golden();
  struct TCase {
    const char* What;
    std::function<void(std::vector<BYTE>&)> Damage;
    DWORD Code;
  };
  const DWORD corrupt = qk_err::ecBackupFileCorrupted, index = qk_err::ecBackupBadItemIndex;
  const TCase cases[] = {
      {"empty", [](auto& b) { b.clear(); }, corrupt},
      {"short header", [](auto& b) { b.resize(100); }, corrupt},
      {"wrong magic", [](auto& b) { b[0] ^= 1; }, corrupt},
      {"other version", [](auto& b) { PutLE32(&b[hoVersion], 0x00010002); }, qk_err::ecBackupUnsupportedFileVersion},
      {"record descriptor beyond the end", [](auto& b) { PutLE32(&b[hoRecordDescriptor], DWORD(b.size() - 10)); }, corrupt},
      {"pool descriptor negative", [](auto& b) { PutLE32(&b[hoPoolDescriptor], 0xFFFFFFF0); }, corrupt},
      {"value table beyond the end", [](auto& b) { PutLE32(&b[hoValueTable], DWORD(b.size() - 100)); }, corrupt},
      {"pool data beyond the end", [](auto& b) { b.resize(b.size() - 16); }, corrupt},
      {"record data beyond the end", [](auto& b) { PutLE32(&b[hoRecordData], DWORD(b.size() - 160)); }, corrupt},
      {"wrong record block size", [](auto& b) { PutLE32(&b[424 + 8], 164); }, corrupt},
      {"wrong value slot size", [](auto& b) { PutLE32(&b[792 + 10 * 20 + 8], 4); }, corrupt},
      {"item index beyond its record's area", [](auto& b) { PutLE32(&b[448], 1000); }, corrupt},
      {"value slot beyond its array", [](auto& b) { PutLE32(&b[240 + 3 * 8 + 4], 5); }, index},
      {"item of an unknown type", [](auto& b) { PutLE32(&b[240 + 3 * 8], 12); }, index},
      {"item name beyond the names", [](auto& b) { PutLE32(&b[312 + 4], 7); }, index},
      {"name order entry beyond the record", [](auto& b) { PutLE32(&b[352], 8); }, index},
      {"broken string chain", [](auto& b) { PutLE32(&b[1640 + 2 * 64 + 4], 40); }, index},
      {"string chain into a free block", [](auto& b) { PutLE32(&b[1640 + 2 * 64 + 4], 9); }, index},
      {"cyclic string chain", [](auto& b) { PutLE32(&b[1640 + 3 * 64 + 4], 2); }, index},
      {"two strings on one chain", [](auto& b) { PutLE32(&b[1152 + 8], vnet::GetLE32(&b[1152 + 4])); }, index},
      {"cyclic name chain", [](auto& b) { PutLE32(&b[1192], 0); }, index},
      {"cyclic free chain", [](auto& b) { PutLE32(&b[1640 + 6 * 64], 4); }, index},
      {"parent beyond the records", [](auto& b) { PutLE32(&b[448 + 160 + 156], 9); }, index},
  };
  for (const TCase& c : cases) {
    std::vector<BYTE> bytes = golden;
    c.Damage(bytes);
    CBackupFile f;
    EXPECT_EQ(f.Open(bytes.data(), bytes.size(), false), c.Code) << c.What;
  }
}

// Areas laid over each other: a store into one would change what Open
// checked in the other (a record's counts and indexes, the header's
// offsets), so such a file is refused as damaged, also for reading.
TEST(BackupFile, OverlappingAreasAreRefused) {
  using vnet::GetLE32;
  using vnet::PutLE32;
  const std::vector<BYTE> golden = Golden();
  const DWORD records = GetLE32(&golden[hoRecordData]);
  const DWORD table = GetLE32(&golden[hoValueTable]);
  const DWORD pool = GetLE32(&golden[hoPoolData]);
  const DWORD firstItems = GetLE32(&golden[records + roItems]);
  const DWORD secondItems = GetLE32(&golden[records + kRecordSize + roItems]);
  struct TCase {
    const char* What;
    DWORD Field;  // the header field moved
    DWORD To;
  };
  const TCase cases[] = {
      {"int32 values over the record table", hoValueData + 4 * qk_def::vtInt32, records},
      {"card16 values over the header", hoValueData + 4 * qk_def::vtCard16, 8},
      {"long real values over the value table", hoValueData + 4 * qk_def::vtLongReal, table},
      {"string slots over the pool", hoValueData + 4 * qk_def::vtString, pool},
      {"name blocks over the record table", hoNameData, records + 8},
      {"section order over the header", hoSectionOrder, 4},
      {"pool descriptor inside the record table", hoPoolDescriptor, records + 16},
  };
  for (const TCase& c : cases) {
    std::vector<BYTE> bytes = golden;
    PutLE32(&bytes[c.Field], c.To);
    for (bool writable : {false, true}) {
      CBackupFile f;
      EXPECT_EQ(f.Open(bytes.data(), bytes.size(), writable), qk_err::ecBackupFileCorrupted) << c.What;
    }
  }
  // A record's items laid over another record's items.
  std::vector<BYTE> bytes = golden;
  PutLE32(&bytes[records + kRecordSize + roItems], firstItems);
  CBackupFile f;
  EXPECT_EQ(f.Open(bytes.data(), bytes.size(), true), qk_err::ecBackupFileCorrupted);
  EXPECT_NE(firstItems, secondItems);

  // The golden file itself and a patched copy of it still open.
  bytes = golden;
  CBackupFile g;
  ASSERT_EQ(g.Open(bytes.data(), bytes.size(), true), 0u);
  ASSERT_EQ(g.Store(0, 7, Str(std::string(300, 'y'))), 0u);
  for (const auto& p : g.PoolPatches()) {
    if (bytes.size() < p.Offset + p.Bytes.size()) bytes.resize(p.Offset + p.Bytes.size());
    std::memcpy(bytes.data() + p.Offset, p.Bytes.data(), p.Bytes.size());
  }
  CBackupFile h;
  EXPECT_EQ(h.Open(bytes.data(), bytes.size(), true), 0u);
}

// Reads everything an opened file offers, as the storage and the editor do.
void ReadAll(const CBackupFile& f) {
  for (DWORD r = 0; r < f.RecordCount(); ++r) {
    (void)f.RecordName(r);
    (void)f.FindRecord(f.Parent(r), f.RecordName(r));
    for (DWORD i = 0; i < f.ItemCount(r); ++i) {
      qk_def::TValue v{};
      const DWORD code = f.Fetch(r, i, v);
      EXPECT_TRUE(code == 0 || code == ecBackupNoValue) << std::hex << code;
      qk_def::DoneValue(&v);
      std::u16string name;
      if (f.ItemName(r, i, name)) (void)f.FindItem(r, name);
    }
  }
}

TEST(BackupFile, RandomDamageGivesACodeOrValidValues) {
  const std::vector<BYTE> golden = Golden();
  std::mt19937 random(53);
  int opened = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<BYTE> bytes = golden;
    const int changes = 1 + int(random() % 4);
    for (int k = 0; k < changes; ++k) {
      // Half of the changes hit the header and the structures before the pool.
      const std::size_t at = random() % 2 ? random() % 1640 : random() % bytes.size();
      bytes[at] = BYTE(random());
    }
    CBackupFile f;
    const DWORD code = f.Open(bytes.data(), bytes.size(), false);
    if (code != 0) {
      EXPECT_TRUE(code == qk_err::ecBackupFileCorrupted || code == qk_err::ecBackupUnsupportedFileVersion ||
                  code == qk_err::ecBackupBadItemIndex)
          << std::hex << code;
      continue;
    }
    ++opened;
    ReadAll(f);
  }
  EXPECT_GT(opened, 0);
}

}  // namespace
