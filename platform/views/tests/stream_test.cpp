#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "views/vstream.h"
#include "w32/errors.h"

namespace {

void WriteSample(vstream::CStream& s) {
  s.WrCard8(0x01);
  s.WrCard16(0x0302);
  s.WrCard32(0x07060504);
  s.WrInt32(-2);
  s.WrLngReal(1.5);
  s.WrStr(2, "abcdef");  // at most 3 characters
  s.WrLn();
  const std::uint16_t words[2] = {0x1122, 0x3344};
  EXPECT_EQ(2u, s.Write(vstream::ekWords, words, 2));
  const std::uint32_t pair[2] = {0xAABBCCDD, 5};
  EXPECT_EQ(1u, s.Write(vstream::ekPairs, pair, 1));
  EXPECT_EQ(1u, s.Write(vstream::ekId, ".TXT", 1));
}

const std::vector<std::uint8_t> kSampleBytes = {
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xFE, 0xFF, 0xFF, 0xFF,
    0, 0, 0, 0, 0, 0, 0xF8, 0x3F,  // 1.5
    'a', 'b', 'c', '\r', '\n',
    0x22, 0x11, 0x44, 0x33,
    0xDD, 0xCC, 0xBB, 0xAA, 5, 0, 0, 0,
    '.', 'T', 'X', 'T'};

void CheckSample(vstream::CStream& s) {
  s.Seek(0);
  EXPECT_EQ(0x01, s.RdCard8());
  EXPECT_EQ(0x0302, s.RdCard16());
  EXPECT_EQ(0x07060504u, s.RdCard32());
  EXPECT_EQ(-2, s.RdInt32());
  EXPECT_EQ(1.5, s.RdLngReal());
  char text[5] = {};
  EXPECT_EQ(5u, s.Read(vstream::ekBytes, text, 5));
  EXPECT_EQ(0, std::memcmp(text, "abc\r\n", 5));
  std::uint16_t words[2];
  EXPECT_EQ(2u, s.Read(vstream::ekWords, words, 2));
  EXPECT_EQ(0x3344, words[1]);
  std::uint32_t pair[2];
  EXPECT_EQ(1u, s.Read(vstream::ekPairs, pair, 1));
  EXPECT_EQ(0xAABBCCDDu, pair[0]);
  EXPECT_EQ(5u, pair[1]);
  char id[4];
  EXPECT_EQ(1u, s.Read(vstream::ekId, id, 1));
  EXPECT_EQ(0, std::memcmp(id, ".TXT", 4));
  EXPECT_EQ(0u, s.IOresult());
  // Reading past the end: short count, zero value, error until the next seek.
  EXPECT_EQ(0u, s.RdCard32());
  EXPECT_EQ(w32::ERROR_HANDLE_EOF, s.IOresult());
  s.Seek(s.Size() - 1);
  EXPECT_EQ(0u, s.IOresult());
  std::uint32_t dw;
  EXPECT_EQ(0u, s.Read(vstream::ekDWords, &dw, 1));
}

TEST(Stream, MemoryStreamLayoutIsLittleEndianFieldByField) {
  vstream::CMemoryStream s;
  WriteSample(s);
  ASSERT_EQ(kSampleBytes.size(), s.Size());
  EXPECT_EQ(0, std::memcmp(kSampleBytes.data(), s.Data(), kSampleBytes.size()));
  CheckSample(s);
  s.Seek(4);
  s.Truncate();
  EXPECT_EQ(4u, s.Size());
  s.Seek(8);  // writing past the end fills the gap with zeros
  s.WrCard8(9);
  EXPECT_EQ(9u, s.Size());
  EXPECT_EQ(0, s.Data()[6]);
}

TEST(Stream, FileStreamRoundTripAndErrors) {
  const auto dir = std::filesystem::temp_directory_path() / ("views_stream_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = (dir / "sample.bin").string();
  {
    vstream::CFileStream f;
    ASSERT_TRUE(f.Open(path, vstream::CFileStream::omCreate));
    WriteSample(f);
    EXPECT_EQ(0u, f.IOresult());
    EXPECT_EQ(kSampleBytes.size(), f.Size());
    CheckSample(f);
  }
  {
    vstream::CFileStream f;
    ASSERT_TRUE(f.Open(path, vstream::CFileStream::omRead));
    CheckSample(f);
    f.Seek(0);
    f.WrCard8(1);  // read-only file
    EXPECT_NE(0u, f.IOresult());
  }
  vstream::CFileStream missing;
  EXPECT_FALSE(missing.Open((dir / "none.bin").string(), vstream::CFileStream::omRead));
  EXPECT_EQ(w32::ERROR_FILE_NOT_FOUND, missing.IOresult());
  EXPECT_EQ(0u, missing.RdBin(4, nullptr, 0));
  vstream::CFileStream directory;
  EXPECT_FALSE(directory.Open(dir.string(), vstream::CFileStream::omRead));
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

TEST(Stream, RdStrReadsLinesToTheirCarriageReturn) {
  vstream::CMemoryStream s;
  const char text[] = "first\r\nsecond line\r\n\r\nx\rYlast";
  s.Init(text, sizeof text - 1);
  char line[8];
  s.RdStr(7, line);
  EXPECT_STREQ("first", line);
  s.RdStr(7, line);  // longer than the room: cut, the rest of the line dropped
  EXPECT_STREQ("second ", line);
  s.RdStr(7, line);
  EXPECT_STREQ("", line);
  s.RdStr(7, line);  // the byte after the return is taken whatever it is
  EXPECT_STREQ("x", line);
  EXPECT_EQ(0u, s.IOresult());
  s.RdStr(7, line);  // the end of the stream ends the line and sets the error
  EXPECT_STREQ("last", line);
  EXPECT_EQ(w32::ERROR_HANDLE_EOF, s.IOresult());
  EXPECT_EQ(s.Size(), s.GetPos());
}

}  // namespace
