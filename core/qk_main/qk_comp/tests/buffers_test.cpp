// Source buffers: link, block, file (mapped and read block by block) and
// read-write buffers, and the tokens the tape reader reads through them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "qk_comp/buffers.h"
#include "source_text.h"
#include "qk_err/codes.h"
#include "rtbase/file.h"
#include "views/vtape.h"
#include "w32/errors.h"
#include "w32/file.h"
#include "w32/memory.h"

namespace {

using qk::DWORD;
using qk_comp::CBlockBuffer;
using qk_comp::CFileBuffer;
using qk_comp::CLinkBuffer;
using qk_comp::CRWBuffer;
using qk_comp_test::MakeSource;
using qk_comp_test::Tokens;

DWORD Page() {
  w32::SYSTEM_INFO info;
  w32::GetSystemInfo(&info);
  return info.dwPageSize;
}

class TempDir {
 public:
  // The process id keeps parallel test runs apart, and the counter keeps directories apart within
  // one process.
  TempDir() {
    path_ = std::filesystem::temp_directory_path() /
            ("qk_buffers_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    std::filesystem::create_directories(path_);
  }
  // The object is declared before the buffers in each test, so it is destroyed after them and
  // their files are released before the directory goes.
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

void WriteFile(const std::string& path, const std::string& data) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete when the function returns. An existing file is replaced.
  std::ofstream(path, std::ios::binary).write(data.data(), std::streamsize(data.size()));
}

std::string ReadFile(const std::string& path) {
  // Binary mode keeps line ends and zero bytes as they are; a file that cannot be opened reads as
  // an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LinkBuffer, PositionsAreClampedAndWritingIsRefused) {
  const char text[] = "0123456789";
  CLinkBuffer b;
  b.Init(text, 10);
  EXPECT_EQ(b.GetBufferId(), qk_expr::kLinkBufferId);
  EXPECT_EQ(b.PrepareRead(), 0u);
  // A seek past the end stops at the end, 10, where there is no character to get. A relative move
  // below the start, 2 - 5, stops at 0 in the same way.
  b.SeekTo(20);
  EXPECT_EQ(b.GetPosition(), 10u);
  char ch = 0;
  EXPECT_FALSE(b.GetChar(ch));
  b.SeekTo(2);
  b.SeekAbout(-5);
  EXPECT_EQ(b.GetPosition(), 0u);
  ASSERT_TRUE(b.ReadChar(ch));
  EXPECT_EQ(ch, '0');
  EXPECT_EQ(b.GetPosition(), 1u);
  // The zeros matter: the call copies three bytes, and the string built below ends at the first
  // zero after them.
  char copy[8] = {};
  EXPECT_TRUE(b.GetSourceText(7, 8, copy));  // only the 3 bytes left
  EXPECT_EQ(std::string(copy), "789");
  EXPECT_EQ(b.PrepareWrite(true), qk_err::ecSourceTextBufferIsReadOnly);
  EXPECT_EQ(b.StoreEOL(), qk_err::ecSourceTextBufferIsReadOnly);
  // Without Init there is no text behind the buffer, so even a one-byte request fails.
  CLinkBuffer empty;
  EXPECT_FALSE(empty.GetSourceText(0, 1, copy));
}

TEST(LinkBuffer, SeekForgetsWhatTheReaderReadAhead) {
  const std::string text = "alpha beta gamma";
  CLinkBuffer b;
  b.Init(text.data(), DWORD(text.size()));
  b.StartReading(false);
  std::uint32_t error = 0;
  vtape::TToken token;
  ASSERT_TRUE(b.ReadToken(error, token, false));
  ASSERT_TRUE(b.ReadToken(error, token, true));  // "beta" peeked
  EXPECT_EQ(std::string(token.Text, token.Length), "beta");
  // Offset 11 is the "g" of gamma. The peeked "beta" must be dropped, or the next read would hand
  // it out in spite of the seek.
  b.Seek(11);
  EXPECT_EQ(b.GetReadOutPos(), 11u);
  ASSERT_TRUE(b.ReadToken(error, token, false));
  EXPECT_EQ(std::string(token.Text, token.Length), "gamma");
  b.Seek(0);
  b.StartReading(true);  // keeps the position
  ASSERT_TRUE(b.ReadToken(error, token, false));
  EXPECT_EQ(std::string(token.Text, token.Length), "alpha");
}

TEST(BlockBuffer, BlockSizesAreWholePages) {
  CBlockBuffer b;
  b.Init(0, 5000);
  // Rounded up to whole pages: with pages of 4096, (5000 + 4095) / 4096 gives 2, so the block has
  // 8192 bytes.
  EXPECT_EQ(b.GetBlockSize(), (5000 + Page() - 1) / Page() * Page());
  if (Page() == 4096) {
    EXPECT_EQ(b.GetBlockSize(), 8192u);
  }
  b.Init(0, 0);
  EXPECT_EQ(b.GetBlockSize(), qk_comp::kDefaultBlockSize);
  // Both this marker and an explicit size of 0x40000 lead to the same block size, and a size that
  // already is a whole number of pages is left alone.
  b.Init(0, qk_comp::kNoBlockSize);
  EXPECT_EQ(b.GetBlockSize(), 0x40000u);
  b.Init(0, 0x40000);
  EXPECT_EQ(b.GetBlockSize(), 0x40000u);
}

TEST(FileBuffer, MappedReadMapsTheBlockHoldingTheOffset) {
  TempDir dir;
  std::string data(0x60000, 0);
  // A block of 0x40000 bytes is no multiple of 26, so equal places in neighbouring blocks hold
  // different letters. Offset 0x50000 holds "c" and 0x10000 holds "q", and a read from the wrong
  // block is noticed.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = char('a' + i % 26);
  WriteFile(dir.File("m.src"), data);
  CFileBuffer b;
  const std::string path = dir.File("m.src");
  ASSERT_EQ(b.InitPath(DWORD(path.size()), path.c_str(), qk_comp::fbMapped, 0x40000), 0u);
  EXPECT_EQ(b.GetBufferId(), qk_expr::kFileBufferId);
  EXPECT_EQ(b.GetDataSize(), 0x60000u);
  ASSERT_EQ(b.PrepareRead(), 0u);
  b.SeekTo(0x50000);
  // Offset 0x50000 lies in the second block, which starts at 0x40000 and has only the 0x20000
  // bytes left in the file.
  EXPECT_EQ(b.GetBlockStart(), 0x40000u);
  EXPECT_EQ(b.GetBlockLength(), 0x20000u);
  char ch = 0;
  ASSERT_TRUE(b.GetChar(ch));
  EXPECT_EQ(ch, data[0x50000]);
  char span[16];
  // Eight bytes come from each side of the border at 0x40000, so one request needs both blocks.
  ASSERT_TRUE(b.GetSourceText(0x3FFF8, 16, span));  // across the two blocks
  EXPECT_EQ(std::string(span, 16), data.substr(0x3FFF8, 16));
  EXPECT_EQ(b.ReadFinished(), 0u);
  EXPECT_EQ(b.GetFileHandle(), w32::INVALID_HANDLE_VALUE);
}

TEST(FileBuffer, SamePathIsRewoundNotReopened) {
  TempDir dir;
  const std::string path = dir.File("r.src");
  WriteFile(path, std::string(1000, 'x'));
  CFileBuffer b;
  ASSERT_EQ(b.InitPath(DWORD(path.size()), path.c_str(), qk_comp::fbReadBlocks, 0), 0u);
  const w32::HANDLE first = b.GetFileHandle();
  EXPECT_TRUE(b.GetFlags() & qk_comp::fbOwnsFile);
  // The position is moved away from the start first, so that the zero checked below proves a
  // rewind.
  rtbase::FileSeek(first, 500);
  ASSERT_EQ(b.InitPath(DWORD(path.size()), path.c_str(), qk_comp::fbReadBlocks, 0), 0u);
  EXPECT_EQ(b.GetFileHandle(), first);
  EXPECT_EQ(rtbase::FileGetPos(first), 0u);
  EXPECT_STREQ(b.GetPath(), path.c_str());
}

TEST(FileBuffer, ResultCodes) {
  TempDir dir;
  CFileBuffer b;
  EXPECT_EQ(b.InitFile(w32::INVALID_HANDLE_VALUE, qk_comp::fbReadBlocks, 0), w32::ERROR_INVALID_PARAMETER);
  // After a refused handle the buffer is as good as uninitialised: size 0, no character, and both
  // preparations answer that there is no file.
  EXPECT_EQ(b.GetDataSize(), 0u);
  EXPECT_EQ(b.PrepareRead(), w32::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(b.PrepareWrite(true), w32::ERROR_FILE_NOT_FOUND);
  char ch;
  EXPECT_FALSE(b.GetChar(ch));
  const std::string missing = dir.File("missing.src");
  EXPECT_EQ(b.InitPath(DWORD(missing.size()), missing.c_str(), qk_comp::fbReadBlocks, 0), w32::ERROR_FILE_NOT_FOUND);
  const std::string path = dir.File("ro.src");
  WriteFile(path, "abc");
  ASSERT_EQ(b.InitPath(DWORD(path.size()), path.c_str(), qk_comp::fbReadBlocks, 0), 0u);
  // The file was opened without fbWritable, so writing is refused when it is prepared and not only
  // at the first store.
  EXPECT_EQ(b.PrepareWrite(true), w32::ERROR_ACCESS_DENIED);
  const std::string out = dir.File("w.src");
  CFileBuffer w;
  // This file does not exist yet. With fbWritable that is no error, unlike the missing file opened
  // for reading above.
  ASSERT_EQ(w.InitPath(DWORD(out.size()), out.c_str(), qk_comp::fbWritable | qk_comp::fbReadBlocks, 0), 0u);
  EXPECT_EQ(w.PrepareWrite(false), w32::ERROR_INVALID_PARAMETER);  // only writing from empty
}

TEST(FileBuffer, FileTooLargeForTheDataSizeIsRefused) {
  TempDir dir;
  const std::string path = dir.File("big.src");
  {
    std::ofstream create(path, std::ios::binary);
  }
  std::error_code ec;
  // The low 32 bits of this size are just 10, so a buffer that looked at them alone would take the
  // file for a text of ten bytes.
  std::filesystem::resize_file(path, (std::uint64_t(1) << 32) + 10, ec);  // sparse
  if (ec) GTEST_SKIP() << "no sparse files here";
  CFileBuffer b;
  EXPECT_NE(b.InitPath(DWORD(path.size()), path.c_str(), qk_comp::fbReadBlocks, 0), 0u);
  EXPECT_EQ(b.GetDataSize(), 0u);
  EXPECT_NE(b.PrepareRead(), 1u);
  char ch;
  EXPECT_FALSE(b.GetChar(ch));
}

TEST(FileBuffer, WritesFullBlocksThenTheRestAtTheEnd) {
  TempDir dir;
  const std::string path = dir.File("out.src");
  std::string data(0x50000, 0);
  // A fixed seed repeats the same bytes in every run; they include zeros and line ends, which must
  // pass through unchanged.
  std::mt19937 rng(7);
  for (char& c : data) c = char(rng());
  CFileBuffer w;
  ASSERT_EQ(w.InitPath(DWORD(path.size()), path.c_str(), qk_comp::fbWritable | qk_comp::fbReadBlocks, 0x40000), 0u);
  ASSERT_EQ(w.PrepareWrite(true), 0u);
  ASSERT_EQ(w.StoreBinaryBlock(data.data(), DWORD(data.size())), 0u);
  EXPECT_EQ(w.GetCurrentStoreOffset(), 0x50000u);
  DWORD high = 0;
  // Of 0x50000 bytes stored, one full block of 0x40000 is on disk. The other 0x10000 wait in the
  // buffer until WrittingFinished writes them and closes the file.
  EXPECT_EQ(w32::GetFileSize(w.GetFileHandle(), &high), 0x40000u);  // the first block only
  ASSERT_EQ(w.WrittingFinished(), 0u);
  EXPECT_EQ(w.GetFileHandle(), w32::INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadFile(path), data);

  // Both ways of reading are tried with blocks smaller than those used for writing, so the single
  // request below spans many of them.
  for (DWORD flags : {qk_comp::fbReadBlocks, qk_comp::fbMapped}) {
    CFileBuffer r;
    ASSERT_EQ(r.InitPath(DWORD(path.size()), path.c_str(), flags, 5000), 0u);
    ASSERT_EQ(r.PrepareRead(), 0u);
    std::string back(data.size(), 0);
    ASSERT_TRUE(r.GetSourceText(0, DWORD(back.size()), back.data()));
    EXPECT_TRUE(back == data) << flags;
  }
}

// Lines written through the compiler's indentation into a file, the
// buffer ended by Done: the blanks and the last block are in the file.
TEST(FileBuffer, AnIndentedLineKeepsItsBlankAndDoneSavesTheRest) {
  TempDir dir;
  const std::string path = dir.File("lines.src");
  CFileBuffer w;
  // The text has 8 + 1 + 10 = 19 bytes, far less than a block, so no store fills one and the file
  // depends on Done for its content.
  ASSERT_EQ(w.InitPath(DWORD(path.size()), path.c_str(), qk_comp::fbWritable | qk_comp::fbReadBlocks, 0x1000), 0u);
  ASSERT_EQ(w.PrepareWrite(true), 0u);
  ASSERT_EQ(w.StoreTextBlock("panel p;", 8), 0u);
  w.StoreIndentation();
  ASSERT_EQ(w.StoreTextBlock("end_panel;", 10), 0u);
  w.Done();
  EXPECT_EQ(ReadFile(path), "panel p; end_panel;");
}

TEST(FileBuffer, TokensMatchTheStringReaderAcrossBlocks) {
  TempDir dir;
  const std::string path = dir.File("big.src");
  const std::string source = MakeSource(1 << 20, 11);
  WriteFile(path, source);
  vtape::CStringTapeReader reference(source);
  const std::vector<std::string> expected = Tokens(reference);
  // Guards against an empty or tiny token list, with which the comparisons below would prove
  // little.
  ASSERT_GT(expected.size(), 100000u);
  struct Case {
    DWORD flags;
    DWORD blockSize;
  };
  // A size of 0 takes the default; 5000 gives small blocks, so that many tokens are cut by a block
  // border.
  for (const Case& c : {Case{qk_comp::fbMapped, 0}, Case{qk_comp::fbReadBlocks, 0}, Case{qk_comp::fbReadBlocks, 5000},
                        Case{qk_comp::fbMapped, 5000}}) {
    CFileBuffer b;
    ASSERT_EQ(b.InitPath(DWORD(path.size()), path.c_str(), c.flags, c.blockSize), 0u);
    ASSERT_EQ(b.PrepareRead(), 0u);
    b.StartReading(false);
    EXPECT_TRUE(Tokens(b) == expected) << c.flags << " " << c.blockSize;
    // A failed load shows itself to the reader as the end of the text, so the error is asked for
    // separately.
    EXPECT_EQ(b.GetLoadError(), 0u);
  }
  CLinkBuffer link;
  link.Init(source.data(), DWORD(source.size()));
  link.StartReading(false);
  EXPECT_TRUE(Tokens(link) == expected);
}

TEST(FileBuffer, ShrunkFileEndsTheTextAndKeepsTheError) {
  TempDir dir;
  const std::string source = MakeSource(200000, 3);
  for (DWORD flags : {qk_comp::fbReadBlocks, qk_comp::fbMapped}) {
    const std::string path = dir.File("shrink" + std::to_string(flags) + ".src");
    WriteFile(path, source);
    CFileBuffer b;
    ASSERT_EQ(b.InitPath(DWORD(path.size()), path.c_str(), flags, 5000), 0u);
    ASSERT_EQ(b.PrepareRead(), 0u);
    b.StartReading(false);
    std::uint32_t error = 0;
    vtape::TToken token;
    ASSERT_TRUE(b.ReadToken(error, token, false));
    // The file is cut while it is open and after the first token was read, so the buffer still
    // goes by the old size and meets the new end in a later block.
    ASSERT_EQ(::truncate(path.c_str(), 30000), 0);
    const std::vector<std::string> rest = Tokens(b);
    EXPECT_EQ(b.GetLoadError(), w32::ERROR_HANDLE_EOF) << flags;
    // The bound leaves room for rounding: with blocks of 8192 bytes, offset 30000 lies in the one
    // that ends at 32768.
    EXPECT_LT(b.GetPosition(), 40000u);
    ASSERT_FALSE(rest.empty());
    // The reader saw the end of the text (or a token cut by it).
    EXPECT_TRUE(rest.back() == "38:" || rest.back().rfind("error", 0) == 0) << rest.back();
  }
}

TEST(RWBuffer, DataSurvivesGrowingPastTheReservation) {
  CRWBuffer b;
  b.Init(1);  // a reservation of one page: it must move as it grows
  EXPECT_EQ(b.GetBufferId(), qk_expr::kReadWriteBufferId);
  ASSERT_EQ(b.PrepareWrite(true), 0u);
  const DWORD firstReservation = b.GetReservedSize();
  std::string data(0x50000, 0);
  std::mt19937 rng(5);
  for (char& c : data) c = char(rng());
  // In pieces that do not fit pages, so blocks fill part-way.
  for (std::size_t at = 0; at < data.size(); at += 777) {
    const DWORD n = DWORD(std::min<std::size_t>(777, data.size() - at));
    ASSERT_EQ(b.StoreBinaryBlock(data.data() + at, n), 0u);
  }
  ASSERT_EQ(b.WrittingFinished(), 0u);
  EXPECT_GT(b.GetReservedSize(), firstReservation);
  // Memory is committed in pages, so it may exceed the data, while the data size below must be
  // exact.
  EXPECT_GE(b.GetCommittedSize(), 0x50000u);
  EXPECT_EQ(b.GetDataSize(), 0x50000u);
  ASSERT_EQ(b.PrepareRead(), 0u);
  std::string back;
  char ch;
  while (b.ReadChar(ch)) back += ch;
  EXPECT_TRUE(back == data);
  EXPECT_EQ(b.ReadFinished(), 0u);
  // Finishing the read gives back the memory down to one page but keeps the reservation, which
  // goes only with Done.
  EXPECT_EQ(b.GetCommittedSize(), b.GetPageSize());
  b.Done();
  EXPECT_EQ(b.GetReservedSize(), 0u);
}

TEST(RWBuffer, WrittenSourceReadsAsTokens) {
  const std::string source = MakeSource(100000, 9);
  vtape::CStringTapeReader reference(source);
  const std::vector<std::string> expected = Tokens(reference);
  CRWBuffer b;
  b.Init(0);
  ASSERT_EQ(b.PrepareWrite(true), 0u);
  ASSERT_EQ(b.StoreTextBlock(source.data(), DWORD(source.size())), 0u);
  // The line end added after the source yields no token, so the list must still equal that of the
  // plain string.
  ASSERT_EQ(b.StoreEOL(), 0u);
  ASSERT_EQ(b.PrepareRead(), 0u);
  b.StartReading(false);
  const std::vector<std::string> got = Tokens(b);
  ASSERT_EQ(got.size(), expected.size());
  // Comparing one by one names the first token that differs, instead of printing two long lists.
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expected[i]) << i;
}

}  // namespace
