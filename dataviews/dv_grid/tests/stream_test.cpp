// The table file stream on real files: buffers enciphered on their own
// after the plain header, the checksum of the stored bytes, the write lock,
// resizing, reads past what was loaded, the line readers, and the chunk
// identifier readers.
#include <cstring>
#include <numeric>

#include "dv_grid/bfstream.h"
#include "dv_grid/chunkid.h"
#include "dv_grid/gr_dta.h"
#include "grid_test.h"
#include "utilkit/checksum.h"
#include "w32/errors.h"

namespace {

using gridtest::TBytes;

constexpr std::uint32_t kHeader = 16;  // the plain header of the test files
constexpr std::uint32_t kCapacity = 256;

TBytes Pattern(std::size_t n, std::uint8_t seed) {
  TBytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8));
  return b;
}

// A protected file: a plain header, then body, each buffer enciphered.
TBytes WriteProtected(const std::string& path, const char* password, const TBytes& header, const TBytes& body) {
  gr_dta::TCphHeader h;
  gr_dta::InitHeader(h);
  std::strcpy(h.openPassword, password);
  h.openLength = static_cast<std::uint32_t>(std::strlen(password));
  h.enciphered = 1;
  EXPECT_TRUE(gr_dta::InitKey(true, h));
  TBytes bytes = gridtest::WriteThroughFile(path, [&](sw_dlg::CBFileStream& s) {
    s.Resize(kCapacity);
    // The plain header is on the file before the cipher is set.
    s.WrBin(0, header.data(), static_cast<std::uint32_t>(header.size()));
    s.Flush();
    s.SetCphHeader(&h);
    s.SetOfs(static_cast<std::uint32_t>(header.size()));
    s.Seek(static_cast<std::uint32_t>(header.size()));
    s.WrBin(0, body.data(), static_cast<std::uint32_t>(body.size()));
  });
  gr_dta::DoneKey(h);
  return bytes;
}

TBytes ReadProtected(const std::string& path, const char* password, std::uint32_t capacity, std::uint32_t headerLength,
                     std::uint32_t n) {
  gr_dta::TCphHeader h;
  gr_dta::InitHeader(h);
  std::strcpy(h.openPassword, password);
  h.enciphered = 1;
  EXPECT_TRUE(gr_dta::InitKey(false, h));
  TBytes out(n);
  gridtest::ReadThroughFile(path, [&](sw_dlg::CBFileStream& s) {
    s.SetCphHeader(&h);
    s.Resize(capacity);
    s.SetOfs(headerLength);
    s.Seek(headerLength);
    EXPECT_EQ(n, s.RdBin(0, out.data(), n));
  });
  gr_dta::DoneKey(h);
  return out;
}

TEST(Stream, ProtectedFileReadsBackWithItsPasswordAndCapacityOnly) {
  gridtest::TFolder dir("dv_grid_stream");
  const TBytes header = Pattern(kHeader, 1);
  const TBytes body = Pattern(3 * kCapacity - kHeader, 9);
  const std::string path = dir.Path("protected.tbw");
  const TBytes stored = WriteProtected(path, "heslo", header, body);
  ASSERT_EQ(3 * kCapacity, stored.size());
  EXPECT_TRUE(std::equal(header.begin(), header.end(), stored.begin()));  // the header stays plain
  EXPECT_NE(0, std::memcmp(stored.data() + kHeader, body.data(), body.size()));
  EXPECT_EQ(body, ReadProtected(path, "heslo", kCapacity, kHeader, static_cast<std::uint32_t>(body.size())));
  EXPECT_NE(body, ReadProtected(path, "jine", kCapacity, kHeader, static_cast<std::uint32_t>(body.size())));
  // Another capacity deciphers across the written buffers' bounds.
  EXPECT_NE(body, ReadProtected(path, "heslo", 2 * kCapacity, kHeader, static_cast<std::uint32_t>(body.size())));
}

TEST(Stream, EqualBuffersGiveEqualCipherText) {
  // The documented weakness: every buffer restarts from the one stored seed.
  gridtest::TFolder dir("dv_grid_stream");
  const TBytes header = Pattern(kHeader, 3);
  TBytes body(3 * kCapacity - kHeader, 0x41);
  const TBytes stored = WriteProtected(dir.Path("same.tbw"), "heslo", header, body);
  ASSERT_EQ(3 * kCapacity, stored.size());
  EXPECT_TRUE(std::equal(stored.begin() + kCapacity, stored.begin() + 2 * kCapacity, stored.begin() + 2 * kCapacity));
}

TEST(Stream, CalcCrcCoversTheStoredBytesAfterThePlainHeader) {
  gridtest::TFolder dir("dv_grid_stream");
  const std::string path = dir.Path("crc.tbw");
  const TBytes stored = WriteProtected(path, "heslo", Pattern(kHeader, 5), Pattern(700, 2));
  // Exactly one capacity, and a file that ends inside a buffer.
  for (std::uint32_t size : {kCapacity, std::uint32_t(stored.size())}) {
    SCOPED_TRACE(size);
    const std::string p = dir.Path("crc_" + std::to_string(size));
    gridtest::WriteBytes(p, TBytes(stored.begin(), stored.begin() + size));
    gridtest::ReadThroughFile(p, [&](sw_dlg::CBFileStream& s) {
      s.Resize(kCapacity);
      s.SetOfs(kHeader);
      s.Seek(100);
      std::uint32_t sum = 0, length = 0;
      EXPECT_TRUE(s.CalcCRC(3, sum, length));
      EXPECT_EQ(size, length);
      EXPECT_EQ(utilkit::ChecksumUpdate(3, stored.data() + kHeader, size - kHeader, 0), sum);
      EXPECT_EQ(100u, s.GetPos());  // the position stays
      std::uint8_t b = 0;
      s.RdBin(1, &b, 1);
      EXPECT_EQ(stored[100], b);
    });
  }
}

TEST(Stream, StatusBitZeroLeavesTheFileUntouched) {
  gridtest::TFolder dir("dv_grid_stream");
  const std::string path = dir.Path("locked.tbw");
  const TBytes before = Pattern(600, 4);
  gridtest::WriteBytes(path, before);
  rtbase::HFILE h = rtbase::FileOpen(static_cast<qk::DWORD>(path.size()), path.c_str(), 0);
  ASSERT_NE(rtbase::INVALID_FILE, h);
  sw_dlg::CBFileStream s;
  s.Init(h);
  s.Resize(kCapacity);
  s.SetStatus(sw_dlg::kStatusReadOnly);
  const TBytes junk(1000, 0xEE);
  EXPECT_EQ(0u, s.WrBin(0, junk.data(), 1000));
  s.Seek(300);
  s.WrCard32(7);
  s.Flush();
  s.Done();
  rtbase::FileClose(h);
  EXPECT_EQ(before, gridtest::ReadBytes(path));
}

TEST(Stream, ResizeRoundsUpToWholeSteps) {
  sw_dlg::CBFileStream s;
  EXPECT_EQ(sw_dlg::kStreamCapacity, s.Capacity());
  s.Resize(0);
  EXPECT_EQ(sw_dlg::kStreamCapacity, s.Capacity());
  s.Resize(1);
  EXPECT_EQ(256u, s.Capacity());
  s.Resize(256);
  EXPECT_EQ(256u, s.Capacity());
  s.Resize(257);
  EXPECT_EQ(512u, s.Capacity());
}

TEST(Stream, ReadsStopAtWhatWasLoaded) {
  gridtest::TFolder dir("dv_grid_stream");
  const std::string path = dir.Path("short.bin");
  const TBytes bytes = Pattern(300, 8);
  gridtest::WriteBytes(path, bytes);
  gridtest::ReadThroughFile(path, [&](sw_dlg::CBFileStream& s) {
    s.Resize(kCapacity);
    TBytes out(400, 0xAA);
    // Across a buffer bound and past the end: only the file's bytes.
    EXPECT_EQ(300u, s.RdBin(0, out.data(), 400));
    EXPECT_EQ(w32::ERROR_HANDLE_EOF, s.IOresult());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), out.begin()));
    EXPECT_EQ(0xAA, out[300]);
    EXPECT_EQ(0u, s.RdBin(0, out.data(), 4));  // at the size
    s.Seek(296);
    EXPECT_EQ(bytes[296] | bytes[297] << 8 | bytes[298] << 16 | std::uint32_t(bytes[299]) << 24, s.RdCard32());
    EXPECT_EQ(0u, s.IOresult());
    s.RdCard32();  // a short read sets end of file, so that chunk readers stop
    EXPECT_EQ(w32::ERROR_HANDLE_EOF, s.IOresult());
  });
  // The file shrank after the stream took its size: nothing stale is handed out.
  gridtest::ReadThroughFile(path, [&](sw_dlg::CBFileStream& s) {
    s.Resize(kCapacity);
    ::truncate(path.c_str(), 100);
    TBytes out(200, 0xAA);
    EXPECT_EQ(100u, s.RdBin(0, out.data(), 200));
    EXPECT_EQ(0xAA, out[100]);
  });
}

TEST(Stream, SeekInsideTheBufferDoesNotFlush) {
  gridtest::TFolder dir("dv_grid_stream");
  const std::string path = dir.Path("seek.bin");
  rtbase::HFILE h = gridtest::Create(path);
  sw_dlg::CBFileStream s;
  s.Init(h);
  s.Resize(kCapacity);
  s.WrCard32(1);
  s.WrCard32(2);
  s.Seek(0);
  s.WrCard32(3);
  s.Seek(8);
  EXPECT_TRUE(gridtest::ReadBytes(path).empty());  // still in the buffer
  s.Flush();
  s.Done();
  rtbase::FileClose(h);
  EXPECT_EQ((TBytes{3, 0, 0, 0, 2, 0, 0, 0}), gridtest::ReadBytes(path));
}

TEST(Stream, LineReadersOfBothStreams) {
  const std::string narrow = "prvn\xED\r\nsecond\r\n";
  TBytes wide;
  for (char16_t u : std::u16string(u"Kč\r\nnext") + char16_t(26) + u"rest")
    for (int i = 0; i < 2; ++i) wide.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
  gridtest::TMemory m(TBytes(narrow.begin(), narrow.end()));
  char line[81];
  m.RdStrT(80, line, false);
  EXPECT_STREQ("prvn\xED", line);
  m.RdStrA(3, line);
  EXPECT_STREQ("sec", line);  // cut at the room, the rest of the line dropped
  gridtest::TMemory w(wide);
  w.RdStrT(80, line, true);
  EXPECT_STREQ("K\xE8", line);  // CP1250
  char16_t units[16];
  w.RdStrW(15, units);
  EXPECT_EQ(std::u16string(u"next"), std::u16string(units));  // ^Z ends the line
  // A wide field that comes back short leaves the destination as it was.
  gridtest::TMemory shortWide(TBytes{'A', 0, 'B'});
  std::strcpy(line, "kept");
  EXPECT_EQ(0u, shortWide.RdBinToStr(80, line, 2, true));
  EXPECT_STREQ("kept", line);
  // A narrow field longer than the room: cut, and the whole field consumed.
  gridtest::TMemory longNarrow(TBytes(100, 'x'));
  EXPECT_EQ(100u, longNarrow.RdBinToStr(10, line, 100, false));
  EXPECT_EQ(std::string(10, 'x'), line);
  EXPECT_EQ(100u, longNarrow.GetPos());
}

}  // namespace

namespace {

// The chunk identifier readers: an identifier is four bytes compared byte
// for byte; a short read is the group end; a mismatch leaves the position.
TEST(ChunkIds, GetIdAndCheckDataId) {
  vstream::CMemoryStream s;
  const char bytes[] = "t001T001abc";
  s.Init(bytes, 11);
  EXPECT_FALSE(sw_dlg::CheckDataId(s, gr_const::Id("T002")));
  EXPECT_EQ(0u, s.GetPos());
  EXPECT_FALSE(sw_dlg::CheckDataId(s, gr_const::Id("T001")));  // the case counts
  EXPECT_EQ(0u, s.GetPos());
  EXPECT_EQ(gr_const::Id("t001"), sw_dlg::GetId(s));
  EXPECT_EQ(4u, s.GetPos());
  EXPECT_TRUE(sw_dlg::CheckDataId(s, gr_const::Id("T001")));
  EXPECT_EQ(8u, s.GetPos());
  EXPECT_FALSE(sw_dlg::CheckDataId(s, gr_const::Id("abc\0")));  // three bytes left: ".NIL"
  EXPECT_EQ(8u, s.GetPos());
  EXPECT_TRUE(sw_dlg::CheckDataId(s, gr_const::cNilId));
  EXPECT_EQ(gr_const::cNilId, sw_dlg::GetId(s));
}

}  // namespace
