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
  EXPECT_EQ((std::vector<std::uint8_t>{1, 2, 3, 4, 0, 0, 0, 0, 9}), std::vector<std::uint8_t>(s.Data(), s.Data() + 9));
}

// Fields of 1 to 8 bytes, overwrites after a seek back, truncations and
// gaps past the end, against a plain byte vector doing the same: the
// stream holds the same bytes after every step.
TEST(Stream, MemoryStreamWritesMatchAPlainByteModel) {
  vstream::CMemoryStream s;
  std::vector<std::uint8_t> model;
  std::uint32_t pos = 0;
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (int step = 0; step < 20000; ++step) {
    const std::uint32_t what = next(100);
    if (what < 85) {
      std::uint8_t field[8];
      const std::uint32_t n = 1 + next(8);
      for (std::uint32_t i = 0; i < n; ++i) field[i] = std::uint8_t(next(255) + 1);
      ASSERT_EQ(n, s.WrBin(n, field, n));
      if (model.size() < pos + n) model.resize(pos + n);
      std::memcpy(model.data() + pos, field, n);
      pos += n;
    } else if (what < 93) {
      pos = next(std::uint32_t(model.size()) + 16);  // back, or past the end
      s.Seek(pos);
    } else if (what < 96) {
      s.Truncate();
      if (pos < model.size()) model.resize(pos);
    } else {
      pos = std::uint32_t(model.size());
      s.Seek(pos);
    }
    ASSERT_EQ(model.size(), s.Size()) << "step " << step;
    ASSERT_EQ(pos, s.GetPos());
  }
  ASSERT_EQ(0, std::memcmp(model.data(), s.Data(), model.size()));
  std::vector<std::uint8_t> back(model.size());
  s.Seek(0);
  EXPECT_EQ(back.size(), s.RdBin(std::uint32_t(back.size()), back.data(), std::uint32_t(back.size())));
  EXPECT_EQ(model, back);
  std::uint8_t past;
  EXPECT_EQ(0u, s.RdBin(1, &past, 1));  // nothing after the end, though room was reserved
  EXPECT_EQ(w32::ERROR_HANDLE_EOF, s.IOresult());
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
