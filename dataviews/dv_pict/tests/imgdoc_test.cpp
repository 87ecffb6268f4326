// The IMG document: its layout at any stream position (compared byte for
// byte with kept files), the colour tables by depth, reading back, the
// plain-row and chunk-order cases, and hostile documents.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "../../../platform/views/tests/golden_files.h"
#include "view_fixtures.h"

namespace pict_tests {

namespace {

// Little-endian read that needs no alignment. The top byte is widened to unsigned before its
// shift, because as a plain int a value such as 0x80 << 24 would not fit the sign bit.
std::uint32_t U32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24; }
// The length is given because an id in the document has no terminating zero behind it.
std::string Id(const std::uint8_t* p) { return std::string(reinterpret_cast<const char*>(p), 4); }

// Copies from the first byte of the stream, not from its position, so bytes written ahead of the
// document are included.
std::vector<std::uint8_t> Contents(vstream::CMemoryStream& s) {
  return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
}

// Compares bytes with a kept file (QK_UPDATE_GOLDEN=1 writes it).
void ExpectSameFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const fs::path p = fs::path(QK_TEST_DATA_DIR) / "imgdoc" / name;
  // In update mode the file is written and nothing is compared, so the expectation below holds
  // only in an ordinary run.
  if (UpdateGoldens()) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return;
  }
  EXPECT_EQ(ReadAll(p), bytes) << name;
}

}  // namespace

class ImgDoc : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    v_ = NewView();
  }
  void TearDown() override {
    Dispose(v_);
    ViewTest::TearDown();
  }
  // ASSERT_TRUE leaves only this helper when it fails; the calling test goes on with whatever v_
  // then holds.
  void Load(const Bitmap& b) {
    char msg[kMsgHigh + 1] = {};
    ASSERT_TRUE(v_->OpenBitmap(Detached(b), kMsgHigh, msg));
  }
  // Reads a document into a fresh view.
  bool ReadBack(const std::vector<std::uint8_t>& bytes, std::uint32_t at, dv_pict::CImageView*& out) {
    // The stream is local and ends with this call, so the view can be examined afterwards only
    // through what it took over while reading.
    vstream::CMemoryStream s;
    s.Init(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    s.Seek(at);
    // The view is handed out before the read is tried, so the caller must Dispose it on a false
    // result too.
    out = NewView();
    out->DVFlags |= vdata::dfOriginalSize;
    return out->OpenDoc(&s);
  }
  dv_pict::CImageView* v_ = nullptr;
};

TEST_F(ImgDoc, AnEmptyViewWritesTwelveBytesAtAnyPosition) {
  // Four bytes of ".IMG", four of its end position and four of ".NIL", which has no end field.
  EXPECT_EQ(12u, v_->DocSize());
  for (std::uint32_t at : {0u, 5u}) {
    vstream::CMemoryStream s;
    s.WrCharRep('x', at);
    // False here means there was no picture to save; the twelve bytes are still written and read
    // back as a valid document.
    EXPECT_FALSE(v_->SaveDoc(&s));
    const std::vector<std::uint8_t> b = Contents(s);
    ASSERT_EQ(at + 12, b.size());
    EXPECT_EQ(".IMG", Id(&b[at]));
    // Ends are positions in the stream, not lengths: at 5 the field holds 17.
    EXPECT_EQ(at + 12, U32(&b[at + 4]));
    EXPECT_EQ(".NIL", Id(&b[at + 8]));
    EXPECT_EQ(at + 12, s.GetPos());
    dv_pict::CImageView* back = nullptr;
    EXPECT_TRUE(ReadBack(b, at, back));
    EXPECT_TRUE(back->DataEmpty());
    Dispose(back);
  }
}

TEST_F(ImgDoc, APictureIsWrittenWithAbsoluteEndsAndReadBack) {
  Bitmap src = Picture8(12, 5);
  Load(src);
  v_->NewRect(vcore::TRect{3, 4, 30, 20});
  v_->LogPos = vdata::TLogCoord{2, 1};
  // Two different values, so that a swap of the fields shows up; the document stores extra2 ahead
  // of extra1.
  v_->cuts[0].extra1 = 0x11;
  v_->cuts[0].extra2 = 0x22;
  const std::uint32_t size = v_->DocSize();
  for (std::uint32_t at : {0u, 7u}) {
    vstream::CMemoryStream s;
    s.WrCharRep('x', at);
    EXPECT_TRUE(v_->SaveDoc(&s));
    const std::vector<std::uint8_t> b = Contents(s);
    // The kept file includes the leading 'x' bytes, and since the ends are absolute the two files
    // also differ inside the document.
    ExpectSameFile("picture8_at" + std::to_string(at) + ".img", b);
    ASSERT_EQ(at + size, b.size());
    const std::uint8_t* d = &b[at];
    EXPECT_EQ(at + size, U32(d + 4));
    // Offsets and ends count from the start of the document. Each chunk begins where the one
    // before it ends, so at 7 the ".VER" end field holds 27 and ".CUT" starts at stream position
    // 27.
    const struct {
      std::uint32_t offset;
      const char* id;
      std::uint32_t end;
    } chunks[] = {{8, ".VER", 20}, {20, ".CUT", 44}, {44, ".SIZ", 68}, {68, ".CMP", 80}, {80, ".P01", 104}};
    for (const auto& c : chunks) {
      EXPECT_EQ(c.id, Id(d + c.offset));
      EXPECT_EQ(at + c.end, U32(d + c.offset + 4)) << c.id;
    }
    EXPECT_EQ(0x00020000u, U32(d + 16));
    EXPECT_EQ(12u, U32(d + 36));  // cut width
    EXPECT_EQ(30u, U32(d + 60));  // view width
    EXPECT_EQ(1u, U32(d + 76));   // run-length rows
    EXPECT_EQ(2u, U32(d + 88));
    EXPECT_EQ(0x22u, U32(d + 96));
    EXPECT_EQ(0x11u, U32(d + 100));
    EXPECT_EQ(".BMP", Id(d + 104));
    EXPECT_EQ(at + size - 4, U32(d + 108));  // where ".NIL" stands
    EXPECT_EQ(".NIL", Id(d + size - 4));
    EXPECT_EQ(40u, U32(d + 112));
    // The table follows the 40-byte header that starts at 112, and has 256 entries of four bytes.
    EXPECT_EQ(0, std::memcmp(d + 152, img_dlg::GetColorAddr(src.p), 1024));

    dv_pict::CImageView* back = nullptr;
    ASSERT_TRUE(ReadBack(b, at, back));
    const img_dlg::TPackedBitmap* got = back->ReadBitmap();
    ASSERT_NE(nullptr, got);
    // Equal sizes must be settled first, or the compare below could run past the end of the
    // picture read back.
    ASSERT_EQ(img_dlg::GetBitmapSize(src.p), img_dlg::GetBitmapSize(got));
    EXPECT_EQ(0, std::memcmp(img_dlg::GetBitmapAddr(got), img_dlg::GetBitmapAddr(src.p), img_dlg::GetDataSize(src.p)));
    EXPECT_EQ(3, back->Rect.x);
    EXPECT_EQ(4, back->Rect.y);
    EXPECT_EQ(30, back->Rect.w);
    EXPECT_EQ(20, back->Rect.h);
    EXPECT_EQ((vdata::TLogCoord{2, 1}), back->LogPos);
    EXPECT_EQ(0x11u, back->cuts[0].extra1);
    EXPECT_EQ(12u, back->cuts[0].width);
    EXPECT_EQ(12u, back->GetWidth());
    Dispose(back);
  }
}

TEST_F(ImgDoc, TheTableFollowsTheDepth) {
  // Table sizes in bytes: 2 and 16 entries of four bytes give 8 and 64, three colour masks give
  // 12, and the other two have no table.
  struct Case {
    std::uint32_t bits, compression, table;
  } cases[] = {{1, w32::BI_RGB, 8}, {4, w32::BI_RGB, 64}, {24, w32::BI_RGB, 0},
               {16, w32::BI_BITFIELDS, 12}, {16, w32::BI_RGB, 0}};
  for (const Case& c : cases) {
    Bitmap b(7, 3, c.bits, c.compression);
    Scramble(b, c.bits);
    if (c.compression == w32::BI_BITFIELDS) b.SetMasks(0xF800, 0x07E0, 0x001F);
    // The same view is loaded again in each round, so the saved document must show nothing of the
    // picture before.
    Load(b);
    vstream::CMemoryStream s;
    ASSERT_TRUE(v_->SaveDoc(&s));
    EXPECT_EQ(v_->DocSize(), s.Size()) << c.bits;
    const std::vector<std::uint8_t> bytes = Contents(s);
    // Measuring starts at the third row in memory, which is the top one, since the bitmap keeps
    // its bottom row first and the document its top row first.
    const std::uint32_t rle = img_dlg::SizeRLcode(img_dlg::GetBitmapAddr(b.p) + img_dlg::GetBPL(b.p) * 2, 3,
                                                  img_dlg::GetBPL(b.p), img_dlg::GetBPL(b.p));
    // 156 is the 152 bytes up to the end of the bitmap header plus the closing ".NIL".
    EXPECT_EQ(156 + c.table + rle, bytes.size()) << c.bits;
    dv_pict::CImageView* back = nullptr;
    ASSERT_TRUE(ReadBack(bytes, 0, back)) << c.bits;
    ASSERT_NE(nullptr, back->ReadBitmap());
    EXPECT_EQ(0, std::memcmp(back->ReadBitmap(), b.p, img_dlg::GetBitmapSize(b.p))) << c.bits;
    Dispose(back);
  }
}

// A hand-made document: a 2 x 2 8-bit picture of two entries.
Bytes SmallDoc(bool withCmp, std::uint32_t compression, bool plainRows) {
  Bytes d;
  d.tag(".IMG").u32(0);  // end patched below
  // The size is taken after the tag is added, an order C++17 guarantees for chained calls: 12 + 4
  // for this field + 4 for the value gives an end of 20.
  if (withCmp) d.tag(".CMP").u32(d.size() + 8).u32(compression);
  d.tag(".BMP").u32(0);
  // Remembers where the zero just written stands; the end of ".BMP" is known only after the rows
  // are added.
  const std::size_t bmpEnd = d.size() - 4;
  d.u32(40).u32(2).u32(2).u16(1).u16(8).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
  d.u32(0x00000000).u32(0x00FF0000);  // entry 0 black, 1 red
  // With the two entries above this fills 1024 bytes. The header's colour count is 0, which for 8
  // bits means a full table of 256.
  d.fill(1016);
  // A row of two pixels is padded to four bytes, so the pixels are 1 0 above 0 1.
  if (plainRows) d.raw({1, 0, 0, 0, 0, 1, 0, 0});  // top row first
  else d.raw({0xC2, 1, 0xC2, 0, 0xC2, 0, 0xC2, 1});  // run-length: 1 1 0 0 | 0 0 1 1
  // Taken before the tag is added, because ".BMP" ends where ".NIL" begins.
  const std::uint32_t nil = static_cast<std::uint32_t>(d.size());
  d.tag(".NIL");
  const std::uint32_t end = static_cast<std::uint32_t>(d.size());
  std::memcpy(&d.b[4], &end, 4);
  std::memcpy(&d.b[bmpEnd], &nil, 4);
  return d;
}

TEST_F(ImgDoc, PlainRowsAreReadAsTheyStandAndRunLengthIsTheDefault) {
  // The second case has no ".CMP" chunk, so its compression value goes unused and the rows must
  // still be taken as run-length.
  struct Case {
    bool withCmp;
    std::uint32_t compression;
    bool plain;
    std::uint8_t top[2], bottom[2];
  } cases[] = {{true, 0, true, {1, 0}, {0, 1}}, {false, 0, false, {1, 1}, {0, 0}}, {true, 1, false, {1, 1}, {0, 0}}};
  for (const Case& c : cases) {
    const Bytes d = SmallDoc(c.withCmp, c.compression, c.plain);
    dv_pict::CImageView* back = nullptr;
    ASSERT_TRUE(ReadBack(d.b, 0, back)) << c.withCmp << c.compression;
    const img_dlg::TPackedBitmap* got = back->ReadBitmap();
    ASSERT_NE(nullptr, got);
    EXPECT_EQ(2u, img_dlg::GetWidth(got));
    // Rows are four bytes apart, so index 4 starts the second one. The padding is not compared.
    const std::uint8_t* rows = img_dlg::GetBitmapAddr(got);
    EXPECT_EQ(c.top[0], rows[4]);  // the top row is the second in memory
    EXPECT_EQ(c.top[1], rows[5]);
    EXPECT_EQ(c.bottom[0], rows[0]);
    EXPECT_EQ(c.bottom[1], rows[1]);
    Dispose(back);
  }
}

TEST_F(ImgDoc, APictureReadBeforeAFailureStaysAndDisplayOnlyDropsTheReadImage) {
  // A bad chunk after the picture: the read is refused, the picture stays.
  Bytes d = SmallDoc(true, 1, false);
  // Removes ".NIL" so that another chunk can follow the picture; the end stored in ".BMP" stays
  // right, as ".CUT" now begins there.
  d.b.resize(d.size() - 4);
  d.tag(".CUT").u32(100000).fill(16).tag(".NIL");
  // The document's end is patched again for the new length, which leaves the ".CUT" end of 100000
  // as the only wrong position.
  const std::uint32_t end = static_cast<std::uint32_t>(d.size());
  std::memcpy(&d.b[4], &end, 4);
  dv_pict::CImageView* back = nullptr;
  EXPECT_FALSE(ReadBack(d.b, 0, back));
  // A false result therefore does not mean an empty view.
  ASSERT_NE(nullptr, back->ReadBitmap());
  EXPECT_EQ(2u, img_dlg::GetWidth(back->ReadBitmap()));
  Dispose(back);

  // Display only: the read image goes, the cut record comes from the display.
  const Bytes good = SmallDoc(true, 1, false);
  vstream::CMemoryStream s;
  s.Init(good.b.data(), static_cast<std::uint32_t>(good.size()));
  back = NewView();
  back->DVFlags |= vdata::dfOriginalSize;
  // The option has to be set before OpenDoc, so the view is built here instead of through
  // ReadBack.
  back->options |= dv_pict::opDisplayOnly;
  ASSERT_TRUE(back->OpenDoc(&s));
  EXPECT_EQ(nullptr, back->ReadBitmap());
  ASSERT_NE(nullptr, back->DisplayBitmap());
  EXPECT_EQ(0u, back->cutLevel);
  EXPECT_EQ(2u, back->cuts[0].width);
  EXPECT_EQ(2u, back->cuts[0].height);
  EXPECT_EQ(img_dlg::GetBPL(back->DisplayBitmap()), back->cuts[0].bytesPerLine);
  // The stream is left just behind ".NIL", so a caller can read on from there.
  EXPECT_EQ(good.size(), s.GetPos());
  Dispose(back);
}

TEST_F(ImgDoc, IdsTheReaderDoesNotKnowAreNotSkipped) {
  // ".CLR" and ".BPP" carry no end position: the next four bytes are an id.
  Bytes d;
  // The ".CUT" end is 40: 8 bytes of ".IMG" and its end, 8 for the two bare ids, 4 for the ".CUT"
  // id, then 20 for its end field and four values. Taking ".BPP" as an end position would never
  // lead to ".CUT".
  d.tag(".IMG").u32(0).tag(".CLR").tag(".BPP").tag(".CUT").u32(8 + 8 + 4 + 20).u32(1).u32(2).u32(33).u32(44);
  d.tag(".NIL");
  const std::uint32_t end = static_cast<std::uint32_t>(d.size());
  std::memcpy(&d.b[4], &end, 4);
  dv_pict::CImageView* back = nullptr;
  // A document without a picture still reads as a success.
  EXPECT_TRUE(ReadBack(d.b, 0, back));
  EXPECT_EQ(33u, back->cuts[0].width);
  EXPECT_EQ(44u, back->cuts[0].height);
  Dispose(back);
}

TEST_F(ImgDoc, HostileDocumentsAreRefusedWithoutALoop) {
  // Wraps the chunks in a correct ".IMG" start, end and ".NIL", so a refusal comes from the chunks
  // that build adds.
  const auto doc = [](auto build) {
    Bytes d;
    d.tag(".IMG").u32(0);
    build(d);
    d.tag(".NIL");
    const std::uint32_t end = static_cast<std::uint32_t>(d.size());
    std::memcpy(&d.b[4], &end, 4);
    return d.b;
  };
  // The first chunk starts at 8, so an end of 4 lies before it and 12 is its own end field;
  // following either would lead back over bytes already read. In the negative view the width
  // 0xFFFFFFF0 is -16 as a signed number.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"chunk pointing back", doc([](Bytes& d) { d.tag(".VER").u32(4).u32(0x20000); })},
      {"chunk pointing at itself", doc([](Bytes& d) { d.tag(".VER").u32(12).u32(0x20000); })},
      {"chunk past the stream", doc([](Bytes& d) { d.tag(".CUT").u32(100000).u32(1); })},
      {"huge picture", doc([](Bytes& d) {
         // The end is right (16 + 40 + 120 = 176), but the rows would need 60000 x 60000 x 4 =
         // 14.4 billion bytes. In 32 bits that wraps to about 1.5 billion, so the size has to be
         // checked without wrapping.
         d.tag(".BMP").u32(176).u32(40).u32(60000).u32(60000).u16(1).u16(32).fill(24).fill(120);
       })},
      {"table past the chunk", doc([](Bytes& d) {
         // An 8-bit picture with colour count 0 needs 1024 bytes of table, and only 100 stand
         // before the chunk's end.
         d.tag(".BMP").u32(12 + 4 + 40 + 100).u32(40).u32(2).u32(2).u16(1).u16(8).fill(24).fill(100);
       })},
      {"unknown compression", doc([](Bytes& d) {
         // The positions add up (the ".BMP" end is 80), so the compression value 7 is what must be
         // refused.
         d.tag(".CMP").u32(20).u32(7).tag(".BMP").u32(12 + 8 + 4 + 4 + 40 + 12).u32(40).u32(1).u32(1).u16(1).u16(24)
             .fill(24).fill(12);
       })},
      {"bad header size", doc([](Bytes& d) {
         // The size field says 12 while 40 header bytes follow, so the chunk's end still agrees
         // with its contents.
         d.tag(".BMP").u32(12 + 4 + 40 + 8).u32(12).u32(1).u32(1).u16(1).u16(24).fill(24).fill(8);
       })},
      {"negative view", doc([](Bytes& d) { d.tag(".SIZ").u32(32).u32(0).u32(0).u32(0xFFFFFFF0).u32(5); })},
      {"plain rows that do not fit", doc([](Bytes& d) {
         // Four 24-bit pixels take 12 bytes a row, so four rows need 48 where 4 are present.
         d.tag(".CMP").u32(20).u32(0).tag(".BMP").u32(12 + 8 + 4 + 4 + 40 + 4).u32(40).u32(4).u32(4).u16(1).u16(24)
             .fill(24).fill(4);
       })},
  };
  for (const Case& c : cases) {
    dv_pict::CImageView* back = nullptr;
    EXPECT_FALSE(ReadBack(c.bytes, 0, back)) << c.what;
    EXPECT_TRUE(back->DataEmpty()) << c.what;
    Dispose(back);
  }
  // The document's own end before its start or past the stream.
  for (std::uint32_t end : {0u, 4u, 1000u}) {
    Bytes d;
    d.tag(".IMG").u32(end).tag(".NIL");
    dv_pict::CImageView* back = nullptr;
    EXPECT_FALSE(ReadBack(d.b, 0, back)) << end;
    Dispose(back);
  }
  Bytes wrong;
  // The end is right for these 12 bytes; only the id differs.
  wrong.tag(".IMX").u32(12).tag(".NIL");
  dv_pict::CImageView* back = nullptr;
  EXPECT_FALSE(ReadBack(wrong.b, 0, back));
  Dispose(back);
}

}  // namespace pict_tests
