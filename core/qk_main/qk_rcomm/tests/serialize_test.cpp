// The network forms of strings: counted strings within their chunk and
// bound, BLOB strings within the BLOB, and both text widths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "ipclink/wthread.h"
#include "qk_net/adpstream.h"
#include "qk_rcomm/serialize.h"
#include "utilkit/storage_new.h"

namespace {

using qk::DWORD;
using Bytes = std::vector<std::uint8_t>;

// Checks that strings written in network form read back unchanged and that damaged or oversized
// input is refused. Counted strings go through a chunk buffer with a running offset, while BLOB
// strings are found by the offset their writer returned. This helper does the counted reads: it
// returns the text and reports success and the bytes consumed through its reference parameters.
// The handler passed in selects the text width, with null giving one-byte counts and characters.
std::string Read(const qk_clnt::CADPHandler* h, const Bytes& b, DWORD high, bool& ok, std::size_t& used) {
  const std::uint8_t* pos = b.data();
  char buf[300] = {};
  // The call advances pos itself, so the difference below is what was consumed; a refused read is
  // expected to leave it at 0.
  ok = qk_rcomm::DeserializeString(h, pos, b.data() + b.size(), high, buf);
  used = std::size_t(pos - b.data());
  return buf;
}

TEST(CountedStrings, RoundTripAndEveryBoundIsChecked) {
  qk_rcomm::CChunkBuffer buffer;
  DWORD offset = 0;
  ASSERT_TRUE(qk_rcomm::SerializeString(nullptr, buffer, offset, "pump", 4));
  ASSERT_TRUE(qk_rcomm::SerializeString(nullptr, buffer, offset, "", 0));
  // One count byte plus four characters, then a lone zero count for the empty string: 5 + 1 = 6.
  EXPECT_EQ(6u, offset);
  Bytes b(buffer.Bytes(), buffer.Bytes() + offset);
  EXPECT_EQ((Bytes{4, 'p', 'u', 'm', 'p', 0}), b);
  bool ok = false;
  std::size_t used = 0;
  EXPECT_EQ("pump", Read(nullptr, b, 63, ok, used));
  EXPECT_TRUE(ok);
  EXPECT_EQ(5u, used);

  // A one-byte count reaches only 255, so 256 characters must be refused with the offset unmoved.
  const std::string over(256, 'x');
  DWORD at = 0;
  EXPECT_FALSE(qk_rcomm::SerializeString(nullptr, buffer, at, over.c_str(), DWORD(over.size())));
  EXPECT_EQ(0u, at);

  // The second row promises five characters but holds two; the third is complete, but its four
  // characters exceed the bound of 3.
  struct {
    const char* what;
    Bytes bytes;
    DWORD high;
  } bad[] = {
      {"nothing", {}, 63},
      {"characters past the chunk", {5, 'a', 'b'}, 63},
      {"longer than the bound", {4, 'a', 'b', 'c', 'd'}, 3},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ("", Read(nullptr, c.bytes, c.high, ok, used));
    EXPECT_FALSE(ok);
    EXPECT_EQ(0u, used);
  }
}

TEST(BLOBStrings, RoundTripAndStringsOutsideTheBLOBAreRefused) {
  qk_clnt::CBLOBSerializer blob;
  blob.StartStoring(1, 0);
  vdstr::TDStringA* text = nullptr;
  utilkit::DStrAssignChars(text, "Čerpadlo"_cz, DWORD(std::strlen("Čerpadlo"_cz)));
  const DWORD at = qk_rcomm::SerializeDString(nullptr, blob, text);
  // This 8 is the offset of the first string, not its length, which happens to be 8 too.
  EXPECT_EQ(8u, at);
  // A null string takes offset 0, which the reader below turns back into an empty one.
  EXPECT_EQ(0u, qk_rcomm::SerializeDString(nullptr, blob, nullptr));
  qk_clnt::CCommonStream* stream = blob.GetBLOB();
  ASSERT_NE(nullptr, stream);
  Bytes b(stream->Bytes(), stream->Bytes() + stream->Length());

  vdstr::TDStringA* back = nullptr;
  ASSERT_TRUE(qk_rcomm::DeserializeDString(nullptr, b.data(), DWORD(b.size()), at, back));
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(std::string("Čerpadlo"_cz), std::string(back->Chars(), back->length));
  // Offset 0 empties the variable.
  EXPECT_TRUE(qk_rcomm::DeserializeDString(nullptr, b.data(), DWORD(b.size()), 0, back));
  EXPECT_TRUE(utilkit::DStrIsEmpty(back));
  // A length past the BLOB, an offset inside the header, an offset past it.
  Bytes cut(b.begin(), b.end() - 1);
  // Refilled so that the emptiness check after the failed read proves the reader cleared the old
  // value.
  utilkit::DStrAssignChars(back, "x", 1);
  EXPECT_FALSE(qk_rcomm::DeserializeDString(nullptr, cut.data(), DWORD(cut.size()), at, back));
  EXPECT_TRUE(utilkit::DStrIsEmpty(back));
  // Offset 4 lies before the first string at 8; the next call's offset equals the size, just past
  // the last byte.
  EXPECT_FALSE(qk_rcomm::DeserializeDString(nullptr, b.data(), DWORD(b.size()), 4, back));
  EXPECT_FALSE(qk_rcomm::DeserializeDString(nullptr, b.data(), DWORD(b.size()), DWORD(b.size()), back));
  utilkit::DStrAssignChars(text, nullptr, 0);
  utilkit::DStrAssignChars(back, nullptr, 0);
}

TEST(CountedStrings, AUnicodePeerGetsTwoByteCountsAndUTF16) {
  auto* stream = utilkit::StorageNew<qk_adp::CADPStream>();
  // The flag on the handler's stream is what switches both directions to the wide form.
  stream->versionFlags = qk_adp::vfUnicode;
  qk_clnt::CADPHandler handler;
  handler.stream = stream;
  qk_rcomm::CChunkBuffer buffer;
  DWORD offset = 0;
  // The length 2 counts CP1250 bytes, one per letter. On the wire the count becomes 02 00, Ž
  // (U+017D) becomes 7D 01 and 'a' becomes 61 00, six bytes in all.
  ASSERT_TRUE(qk_rcomm::SerializeString(&handler, buffer, offset, "Ža"_cz, 2));
  Bytes b(buffer.Bytes(), buffer.Bytes() + offset);
  EXPECT_EQ((Bytes{2, 0, 0x7D, 0x01, 'a', 0}), b);
  bool ok = false;
  std::size_t used = 0;
  EXPECT_EQ(std::string("Ža"_cz), Read(&handler, b, 63, ok, used));
  EXPECT_TRUE(ok);
  EXPECT_EQ(6u, used);
  // An odd byte short of the last character.
  Bytes cut(b.begin(), b.end() - 1);
  // Five bytes remain: the count asks for four bytes of text, but only three follow it.
  Read(&handler, cut, 63, ok, used);
  EXPECT_FALSE(ok);
  // Detached first, so the handler, which lives until the end of the test, doesn't keep a pointer
  // to the released stream.
  handler.stream = nullptr;
  stream->Done();
  vwthread::ReleaseStorage(stream);
}

}  // namespace
