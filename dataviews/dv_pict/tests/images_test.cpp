// The image list, the colour and intensity tables and the buffered reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dv_pict/dialogs.h"
#include "dv_pict/images.h"
#include "utilkit/storage_new.h"
#include "pict_fixtures.h"
#include "views/vstream.h"

namespace pict_tests {

using namespace img_dlg;

// The expected results fit weights of 0.3, 0.6 and 0.1 for red, green and blue, cut to whole
// numbers: 0.3 x 255 = 76.5 gives 76 and 0.1 x 255 = 25.5 gives 25.
TEST(Tables, IntensitiesAndGreyLevels) {
  EXPECT_EQ(255, CalcIntensity(255, 255, 255));
  EXPECT_EQ(76, CalcIntensity(255, 0, 0));
  EXPECT_EQ(25, CalcIntensity(0, 0, 255));
  EXPECT_EQ(CalcIntensity(10, 200, 30), CalcIntensityWithGamma(10, 200, 30, 1.0));
  // The exponent 0 gives full intensity whatever the colour, even to black.
  EXPECT_EQ(255, CalcIntensityWithGamma(0, 0, 0, 0.0));
  EXPECT_EQ(64, CalcIntensityWithGamma(128, 128, 128, 2.0));  // (128/255)^2 x 255

  TQRGBTable t;
  MakeGrayTable(4, t);
  std::vector<int> levels;
  for (int i = 0; i < 16; ++i) levels.push_back(t[i].Red);
  // Entry i above 0 is 16 x i - 1, so entry 15 is 239: the 4-bit grey table stops short of 255,
  // which the 8-bit and 1-bit ones reach.
  EXPECT_EQ((std::vector<int>{0, 15, 31, 47, 63, 79, 95, 111, 127, 143, 159, 175, 191, 207, 223, 239}), levels);
  EXPECT_EQ(0, t[16].Red);
  MakeGrayTable(8, t);
  EXPECT_EQ(200, t[200].Green);
  EXPECT_EQ(255, t[255].Blue);
  MakeGrayTable(1, t);
  EXPECT_EQ(255, t[1].Red);
  // An 8-bit table stood in t just before; entry 2 must be 0 again, so that one table variable can
  // be reused for a smaller depth.
  EXPECT_EQ(0, t[0].Red + t[2].Red);
  MakeColorTable(1, t);
  EXPECT_EQ(255, t[1].Green);
  EXPECT_EQ(0, t[0].Green);
  MakeColorTable(4, t);
  // 64 bytes are 16 entries of 4 bytes; the 1024 below are 256 entries.
  EXPECT_EQ(0, std::memcmp(t.data(), vgr::RGB16B.data(), 64));
  EXPECT_EQ(0, t[16].Red);
  MakeColorTable(8, t);
  EXPECT_EQ(0, std::memcmp(t.data(), vgr::RGB332B.data(), 1024));
  // A depth without a palette leaves zeros where the 256 colours stood.
  MakeColorTable(24, t);
  EXPECT_EQ(0, t[255].Red + t[1].Blue);

  TIntensityTable in;
  MakeColorTable(4, t);
  MakeIntensityTable(4, t, in);
  EXPECT_EQ(255, in[15]);
  EXPECT_EQ(0, in[16]);
  // Entry 200 lies beyond the 16 colours of this depth and is raised as well: the correction does
  // not stop at the depth's own entries.
  IntensityTableGammaCorrection(4, in, 0.0);
  EXPECT_EQ(255, in[200]);
  AddIntensity(4, t);
  EXPECT_EQ(255, t[15].Reserved);
  EXPECT_EQ(0, t[16].Reserved);
}

TEST(ImageList, UseCountsDecideWhenAnElementGoes) {
  CImageList list;
  // A writable array, not a pointer to a literal, because AddElem changes the caller's buffer.
  char name[] = "c:/Obr/Logo.bmp";
  TImageElem* a = list.AddElem(sizeof name - 1, name);
  EXPECT_STREQ("C:/OBR/LOGO.BMP", name);  // upper-cased in place
  EXPECT_EQ(a, list.SetElem(255, "C:/OBR/LOGO.BMP"));
  EXPECT_EQ(nullptr, list.SetElem(255, ""));
  EXPECT_EQ(nullptr, list.current);
  // A long name is cut to the element's 259 characters; no name is empty.
  std::string longName(300, 'a');
  TImageElem* cut = list.AddElem(static_cast<std::uint32_t>(longName.size()), longName.data());
  EXPECT_EQ(std::string(259, 'A'), cut->fileName);
  TImageElem* unnamed = list.AddElem(0, nullptr);
  EXPECT_STREQ("", unnamed->fileName);
  list.DeleteElem(cut);
  list.DeleteElem(unnamed);
  EXPECT_EQ(a, list.head);

  TImageElem* b = list.AddBitmap(AllocPackedBitmap(5, 3, 8));
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(5u, b->bitmap->first.width);
  EXPECT_EQ(8u, b->bitmap->bitsPerPixel);
  // Header 40, palette 256 x 4 = 1024, and three rows of 5 pixels, each padded to 8 bytes: 24.
  EXPECT_EQ(40u + 1024 + 24, b->bitmap->dataSize);
  EXPECT_EQ(-1, b->bitmap->first.transparentIndex);
  EXPECT_EQ(nullptr, list.AddBitmap(nullptr));

  // The count is now 2: the first DeleteElem only lowers it to 1, the second takes the last use,
  // unlinks the element and sets the caller's pointer to null.
  ++a->useCount;
  TImageElem* keep = a;
  list.DeleteElem(keep);
  EXPECT_EQ(a, keep);  // still used: stays, pointer unchanged
  EXPECT_EQ(1u, a->useCount);
  list.DeleteElem(keep);
  EXPECT_EQ(nullptr, keep);
  EXPECT_EQ(b, list.head);
  // With b alone in the list, this also shows that AddBitmap(nullptr) linked no element.
  EXPECT_EQ(nullptr, list.head->next);
  TImageElem* none = nullptr;
  list.DeleteElem(none);
  list.Done();  // releases b and its bitmap
  EXPECT_EQ(nullptr, list.head);
}

// The buffer keeps reading from the stream it was given, so stream is declared before buf and
// outlives it.
class Reader : public ::testing::Test {
 protected:
  void Open(const std::vector<std::uint8_t>& bytes) {
    stream.Init(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    buf.Init(&stream);
  }
  vstream::CMemoryStream stream;
  CDataBuffer buf;
};

TEST_F(Reader, WordsInBothByteOrders) {
  Open({0x12, 0x34, 0x12, 0x34, 1, 2, 3, 4});
  EXPECT_EQ(0x3412u, buf.GetWord());
  buf.byteOrder = CDataBuffer::boBigEndian;
  EXPECT_EQ(0x1234u, buf.GetWord());
  EXPECT_EQ(0x01020304u, buf.GetDWord());
  // All 8 bytes are used up. A 0 may also be real data, so only delivered tells the end apart.
  EXPECT_EQ(0u, buf.GetByte());
  EXPECT_FALSE(buf.delivered);
}

TEST_F(Reader, BitsInBothOrders) {
  Open({0x80, 0x80});
  std::string msb, lsb;
  for (int i = 0; i < 8; ++i) msb += char('0' + buf.GetBit());
  // The order changes on a byte boundary, after eight bits; the second 0x80 then gives its set bit
  // last.
  buf.bitOrder = CDataBuffer::boLsbFirst;
  for (int i = 0; i < 8; ++i) lsb += char('0' + buf.GetBit());
  EXPECT_EQ("10000000", msb);
  EXPECT_EQ("00000001", lsb);
}

TEST_F(Reader, TheLimitEndsTheDataUntilARefill) {
  std::vector<std::uint8_t> bytes(20);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
  Open(bytes);
  buf.limit = 5;
  std::uint8_t got[8] = {};
  // Eight bytes are asked for and five come; the rest of the target keeps its old contents.
  buf.BufferRead(got, 8);
  EXPECT_EQ(5, got[4]);
  EXPECT_EQ(0, got[5]);
  EXPECT_FALSE(buf.delivered);
  EXPECT_EQ(0u, buf.GetByte());
  buf.FillBuffer();  // reads on regardless of the limit
  EXPECT_TRUE(buf.delivered);
  EXPECT_EQ(6, buf.GetByte());
  // Passes 7, 8 and 9.
  buf.SkipData(3);
  EXPECT_EQ(10, buf.GetByte());
  buf.SkipData(100);  // past the end: stops quietly
  EXPECT_FALSE(buf.delivered);
}

TEST_F(Reader, SkipsAcrossBufferBlocks) {
  std::vector<std::uint8_t> bytes(25000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  Open(bytes);
  EXPECT_EQ(bytes[0], buf.GetByte());
  // One byte read and 20999 skipped lead to index 21000. As 7 is odd, the values repeat only every
  // 256 bytes, so a skip that is off by less shows up.
  buf.SkipData(20999);
  EXPECT_EQ(bytes[21000], buf.GetByte());
  CDataBuffer empty;
  EXPECT_EQ(0u, empty.GetByte());  // without a stream
  EXPECT_FALSE(empty.delivered);
}

}  // namespace pict_tests

namespace pict_tests {

TEST(AnimationLists, StepRoundAndFreeTheirBlocks) {
  img_dlg::COAnimList list;
  img_dlg::COAnimElem* elems[3];
  for (auto*& e : elems) {
    e = utilkit::StorageNew<img_dlg::COAnimElem>();
    // Both blocks belong to the element once it is in the list: Clear has to free them with it.
    rtbase::StorageAllocate(e->block, 16);
    rtbase::StorageAllocate(e->block2, 16);
    list.Append(e);
  }
  vlist::CListElem* at = nullptr;
  ASSERT_TRUE(list.GetFirst(at));
  EXPECT_EQ(elems[0], at);
  EXPECT_TRUE(list.GetNext(at));
  // GetNext keeps the element it has just left in list.previous.
  EXPECT_EQ(elems[0], list.previous);
  EXPECT_EQ(elems[1], at);
  EXPECT_TRUE(list.GetNext2(at));
  EXPECT_EQ(elems[2], at);
  // GetNext2 returns true on the wrap too, so a loop that waits for false would not end here.
  EXPECT_TRUE(list.GetNext2(at));  // from the last back to the first
  EXPECT_EQ(elems[0], at);
  list.Clear();  // the sanitizer sees any block left
  EXPECT_EQ(0u, list.count);
}

}  // namespace pict_tests
