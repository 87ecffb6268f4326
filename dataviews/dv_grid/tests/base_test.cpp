// The base module: chunk ids, the byte budget, the cipher header, cell-type
// families, the file version look-up and the code-page conversions.
#include <QImage>

#include <cstring>
#include <string>

#include "dv_grid/gr_const.h"
#include "dv_grid/gr_dta.h"
#include "grid_test.h"
#include "views/vgr.h"
#include "views/view.h"
#include "w32/module.h"

namespace {

// Pins down the base module's fixed values and its behaviour at the limits: stored ids and headers
// byte by byte, allocations just over a budget, texts cut to a short buffer. The last test works
// on pictures instead. Picture sets up a font, a graphics context and an image around a paint
// callback, and InkOutside looks for drawn pixels beyond a rectangle, so clipped output can be
// compared with a reference drawn another way.
TEST(Base, ChunkIdsAreFourBytesAndTheIniHeadTenBytes) {
  const struct {
    gr_const::TStr3_ id;
    const char* text;
  } ids[] = {{gr_const::cTableId, ".TBW"},     {gr_const::cTableDLLId, ".TBL"},  {gr_const::cLogicalId, "t004"},
             {gr_const::cCryptId, "t017"},     {gr_const::cSelectListId, "t029"}, {gr_const::cNumberListId2, "t030"},
             {gr_const::cWGraphId, ".GRW"},    {gr_const::cDescriptXId, "g008"}, {gr_const::cPaintStId, "i002"},
             {gr_const::cFontListId, ".FON"},  {gr_const::cNumberListId, ".FNB"}, {gr_const::cNilId, ".NIL"}};
  // The ids carry no terminating null, so the string is built from exactly 4 characters.
  for (const auto& row : ids) EXPECT_EQ(std::string(row.text), std::string(row.id.data(), 4));
  static_assert(sizeof gr_const::cTableId == 4);
  EXPECT_STREQ("TBW", gr_const::cTableExt);
  // The header holds 0x1A and ends in a null that counts as its tenth byte, hence a memory
  // comparison.
  const char ini[10] = {'.', 'I', 'N', 'I', 0x1A, '.', 'T', 'B', 'W', 0};
  EXPECT_EQ(0, std::memcmp(ini, gr_const::IniHeader, 10));
  static_assert(sizeof gr_const::IniHeader == 10);
}

TEST(Base, BudgetRefusesWhatWouldPassIt) {
  gr_dta::CHeap heap;
  heap.MemInit(1000);
  void* a = nullptr;
  void* b = nullptr;
  void* c = nullptr;
  ASSERT_TRUE(heap.MemAlloc(a, 600));
  EXPECT_NE(nullptr, a);
  // 600 more on top of 600 would pass 1000. A refused request hands back a null pointer.
  EXPECT_FALSE(heap.MemAlloc(b, 600));
  EXPECT_EQ(nullptr, b);
  heap.MemFree(a);
  EXPECT_EQ(nullptr, a);
  EXPECT_EQ(0u, heap.budgetUsed);
  ASSERT_TRUE(heap.MemAlloc(c, 600));
  // Starts as a non-null pointer so that the check below proves a request for 0 bytes clears it.
  void* zero = &heap;
  EXPECT_FALSE(heap.MemAlloc(zero, 0));
  EXPECT_EQ(nullptr, zero);
  EXPECT_FALSE(heap.MemAlloc(b, 1001));
  const std::uint32_t used = heap.budgetUsed;
  // The budget may be charged more than was asked for, so just a lower bound is checked; after the
  // release it must be back at 0.
  EXPECT_GE(used, 600u);
  heap.MemFree(c);
  heap.MemFree(c);  // null does nothing
  EXPECT_EQ(0u, heap.budgetUsed);
  // The private heap keeps each block's byte count.
  heap.HeapInit(100);
  void* h = nullptr;
  ASSERT_TRUE(heap.HeapAlloc(h, 60));
  EXPECT_EQ(60u, heap.HeapSize(h));
  void* h2 = nullptr;
  // 60 + 41 = 101, one byte over the private heap's 100.
  EXPECT_FALSE(heap.HeapAlloc(h2, 41));
  heap.HeapFree(h);
  EXPECT_EQ(0u, heap.heapUsed);
  heap.HeapDone();
}

// Equal types are not always compatible: 15 goes with itself, but 7, 14 and 16 do not. Callers
// cannot replace the call by a comparison of the two numbers.
TEST(Base, CellTypeFamilies) {
  struct {
    std::uint32_t a, b;
    bool same;
  } rows[] = {{5, 11, true},  {10, 13, true}, {1, 0, true},  {4, 12, true},  {15, 15, true}, {7, 7, false},
              {14, 14, false}, {2, 3, false}, {16, 16, false}, {9, 3, false}, {8, 2, true},   {15, 1, false}};
  for (const auto& r : rows) EXPECT_EQ(r.same, gr_dta::DataCompatible(r.a, r.b)) << r.a << " " << r.b;
}

TEST(Base, CipherHeaderDefaultsKeysAndTheStoredPart) {
  gr_dta::TCphHeader h;
  // Filled with junk first, so that a field InitHeader forgets to set would show.
  std::memset(&h, 0x5A, sizeof h);
  gr_dta::InitHeader(h);
  EXPECT_EQ(4u, h.checkKind);
  EXPECT_EQ(9u, h.cipherKind);
  EXPECT_EQ(8u, h.chainLength);
  EXPECT_EQ(nullptr, h.context);
  EXPECT_EQ(0, h.openPassword[0]);
  EXPECT_EQ(0, h.decryptSeed[255]);
  // An empty open password still makes a context.
  ASSERT_TRUE(gr_dta::InitKey(true, h));
  EXPECT_NE(nullptr, h.context);
  // Passwords and seed are filled in after InitKey so that DoneKey has something to wipe; it must
  // clear them as well as release the context.
  std::strcpy(h.openPassword, "tajne");
  std::strcpy(h.editPassword, "jine");
  std::memset(h.encryptSeed, 1, sizeof h.encryptSeed);
  gr_dta::DoneKey(h);
  EXPECT_EQ(nullptr, h.context);
  EXPECT_EQ(0, h.openPassword[0]);
  EXPECT_EQ(0, h.editPassword[0]);
  EXPECT_EQ(0, h.encryptSeed[0]);
  h.cipherKind = 99;
  // An unknown cipher kind makes InitKey fail.
  EXPECT_FALSE(gr_dta::InitKey(false, h));
  // The stored 45 bytes, field by field.
  gr_dta::InitHeader(h);
  // This date has an exact binary fraction, so it can be compared for equality after the round
  // trip.
  h.passwordDate = 2453000.25;
  h.passwordSalt = 0x01020304;
  h.openLength = 5;
  h.enciphered = 1;
  h.cipherKind = 12;
  h.fileLength = 0xAABBCCDD;
  h.fileChecksum = 0x11223344;
  sw_dlg::CBMemoryStream m;
  ASSERT_TRUE(gr_dta::SaveCphHeader(m, h));
  ASSERT_EQ(45u, m.Size());
  // Numbers are stored with the low byte first. The date takes bytes 0 to 7, the salt starts at 8,
  // the file length at 37 and the checksum at 41, which ends the header at 45.
  EXPECT_EQ(0x04, m.Data()[8]);
  EXPECT_EQ(1, m.Data()[32]);
  EXPECT_EQ(12, m.Data()[33]);
  EXPECT_EQ(0xDD, m.Data()[37]);
  EXPECT_EQ(0x44, m.Data()[41]);
  gr_dta::TCphHeader back;
  gr_dta::InitHeader(back);
  m.Seek(0);
  ASSERT_TRUE(gr_dta::OpenCphHeader(m, back));
  EXPECT_EQ(h.passwordDate, back.passwordDate);
  // The header saved above still had the 8 of InitHeader, so the 16 is derived from the cipher
  // kind, not carried over from the field.
  EXPECT_EQ(16u, back.chainLength);  // kind 12 chains 16 bytes
  EXPECT_EQ(0xAABBCCDDu, back.fileLength);
}

TEST(Base, VersionOfAFileBesideTheFrameworkLibrary) {
  char text[32];
  ASSERT_TRUE(gr_dta::GetVersionInfo(20, "dv_grid_vertest.so", sizeof text - 1, text));
  EXPECT_STREQ("5.3.1.20", text);
  char cut[4];
  ASSERT_TRUE(gr_dta::GetVersionInfo(20, "dv_grid_vertest.so", sizeof cut - 1, cut));
  EXPECT_STREQ("5.3", cut);
  // A library without a version block, and no file at all.
  EXPECT_FALSE(gr_dta::GetVersionInfo(20, "dv_grid.so", sizeof text - 1, text));
  EXPECT_FALSE(gr_dta::GetVersionInfo(20, "nothing_here.so", sizeof text - 1, text));
}

// The last argument goes in as the room in the target and comes out as the number of characters
// written, so it has to be set to 8 again before each call. An input of length 0 still gives a
// terminated, empty text.
TEST(Base, CodePageConversions) {
  char16_t wide[8];
  std::uint32_t n = 8;
  gr_dta::A2UP(1250, "x", 0, wide, n);
  EXPECT_EQ(0u, n);
  EXPECT_EQ(0, wide[0]);
  n = 8;
  gr_dta::A2UP(1250, "\x8A\xE8", 2, wide, n);
  ASSERT_EQ(2u, n);
  EXPECT_EQ(u'Š', wide[0]);
  EXPECT_EQ(u'č', wide[1]);
  char narrow[8];
  n = 8;
  gr_dta::U2AP(1250, wide, 2, narrow, n);
  EXPECT_EQ(2u, n);
  EXPECT_STREQ("\x8A\xE8", narrow);
}

}  // namespace

namespace {

// A picture of 60 x 60 white pixels drawn with black Arial text.
QImage Picture(const std::function<void(vgr::HFONT)>& paint) {
  vgr::TFontInfoEx info;
  std::strcpy(info.FaceName, "Arial");
  info.Height = -14;
  vgr::HFONT font = vgr::GetFontEx(info);
  QImage img(60, 60, QImage::Format_RGB32);
  img.fill(Qt::white);
  vgr::TGContext gc;
  gc.Font = font;
  gc.TextColor = 0;
  // The context and the device must both be in place before paint runs. They are taken down before
  // the font is released, and the context is set back to null because gc ends with this function.
  vgr::SetGContext(&gc);
  vgr::InitDeviceGC(&img);
  paint(font);
  vgr::DoneDeviceGC();
  vgr::SetGContext(nullptr);
  vgr::ReleaseFont(font);
  return img;
}

bool InkOutside(const QImage& img, int left, int top, int w, int h) {
  // The right and bottom edges, left + w and top + h, already count as outside. The mask drops the
  // alpha byte, so just the colour is compared with white.
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if ((x < left || x >= left + w || y < top || y >= top + h) && (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return true;
  return false;
}

}  // namespace

TEST(Base, TextsDrawnIntoAClipRectangle) {
  ASSERT_TRUE(view::Init_());
  // Across the rectangle's edge: the part inside is the whole text's.
  const QImage clipped = Picture([](vgr::HFONT) { gr_dta::OutTextXYWDEx(5, 10, 12, 8, 20, 10, 255, "WWWWWW"); });
  const QImage whole = Picture([](vgr::HFONT) { vgr::OutTextXY(5, 10, 255, "WWWWWW"); });
  EXPECT_FALSE(InkOutside(clipped, 12, 8, 20, 10));
  // Shows that the unclipped text really does spill over; without this the check before it could
  // pass on a text that fits anyway.
  EXPECT_TRUE(InkOutside(whole, 12, 8, 20, 10));
  QImage expected(60, 60, QImage::Format_RGB32);
  expected.fill(Qt::white);
  // The reference is white except for columns 12 to 31 and rows 8 to 17, copied from the unclipped
  // picture, so clipping may neither shift nor alter the glyphs inside.
  for (int y = 8; y < 18; ++y)
    for (int x = 12; x < 32; ++x) expected.setPixel(x, y, whole.pixel(x, y));
  EXPECT_EQ(expected, clipped);

  // Vertically: each character centred under x, one line apart, clipped.
  std::int32_t line = 0;
  const QImage vertical = Picture([&](vgr::HFONT f) {
    // Measured here because the font exists just while Picture runs; the checks after the call use
    // the value too.
    line = vgr::GetTextD(f);
    // The text starts at y = 2 and the clip ends at 2 + 2 * line, exactly where the third
    // character would begin.
    gr_dta::OutVTextXYWDEx(30, 2, 0, 0, 60, 2 + 2 * line, f, 255, "WiM");
  });
  const QImage byHand = Picture([&](vgr::HFONT f) {
    const char* t = "WiM";
    // Draws the first two characters one at a time, each moved left by half its own width.
    for (int i = 0; i < 2; ++i) vgr::OutTextXY2(30 - vgr::GetCharW(f, std::uint8_t(t[i])) / 2, 2 + i * line, 1, t + i);
  });
  EXPECT_EQ(byHand, vertical);  // the third character lies outside the clip
  EXPECT_FALSE(InkOutside(vertical, 0, 0, 60, 2 + 2 * line));
  EXPECT_TRUE(InkOutside(vertical, 0, 0, 60, 2 + line));  // the second character
  // Without a device nothing is drawn, and nothing breaks.
  gr_dta::OutTextXYWDEx(0, 0, 0, 0, 10, 10, 255, "x");
  gr_dta::OutVTextXYWDEx(0, 0, 0, 0, 10, 10, nullptr, 255, "x");
}
