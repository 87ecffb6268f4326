// The default attribute records (what InitDefaults restores and what it
// leaves alone), the default palette, and the expansion of a record into
// the current graphics context.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dv_sketch/draw_pro.h"
#include "dv_sketch/sk_cnst.h"

namespace sk_cnst {
namespace {

// The records are globals that the tests overwrite, so every test starts by restoring them.
// InitDefaults does not reset every field: a change to RasterColor, Raster or FrameworkBytes
// outlives the test that made it unless that test clears it.
class Constants : public ::testing::Test {
 protected:
  void SetUp() override {
    draw_pro::Init_();
    InitDefaults();
  }
};

// Holds only the fields whose defaults differ between records. Values common to all seven are
// literals in the loop of the test, so a record that departs from one of them needs a new column
// here.
struct RecordCase {
  const char* name;
  const TAttributes* record;
  vgr::TColor ink;
  std::uint32_t lineKind;
  vgr::TColor paper;
  vgr::TColor text;
  std::uint32_t writeMode;
};

TEST_F(Constants, SevenRecordsHoldTheirDefaults) {
  // Colours keep red in the lowest byte: 0xFF0000 for the grid is blue, and 0x0000FF for the text
  // of the xor pen is red.
  const RecordCase cases[] = {
      {"paper", &PaperAttributes, 0x000000, vgr::isSolid, 0xFFFFFF, 0x000000, vgr::wmPaint},
      {"new object", &NewObjectAttributes, 0x000000, vgr::isSolid, 0xFFFFFF, 0x000000, vgr::wmPaint},
      {"grid", &GridAttributes, 0xFF0000, vgr::isSolid, 0xFFFFFF, 0x000000, vgr::wmPaint},
      {"slide paper", &SlidePaperAttributes, 0xFFFFFF, vgr::isSolid, 0x000000, 0x000000, vgr::wmPaint},
      {"handles", &HandleAttributes, 0xFFFFFF, vgr::isSolid, 0xFFFFFF, 0x000000, vgr::wmXor},
      {"xor pen", &XorPenAttributes, 0xFFFFFF, vgr::isSolid, 0xFFFFFF, 0x0000FF, vgr::wmXor},
      {"dashed xor pen", &DashedXorPenAttributes, 0xFFFFFF, vgr::isDash, 0xFFFFFF, 0x000000, vgr::wmXor},
  };
  for (const auto& c : cases) {
    // All records share the expectations below, so a failure could not be traced to its record
    // without the name.
    SCOPED_TRACE(c.name);
    const TAttributes& a = *c.record;
    EXPECT_EQ(a.InkColor, c.ink);
    EXPECT_EQ(a.LineKind, c.lineKind);
    EXPECT_EQ(a.LineWidth, 1u);
    EXPECT_EQ(a.PaperMode, 1u);
    EXPECT_EQ(a.PaperColor, c.paper);
    EXPECT_EQ(a.UpperShadow, 0xBFBFBFu);
    EXPECT_EQ(a.LowerShadow, 0x7F7F7Fu);
    EXPECT_EQ(a.Font, vgr::DefaultFont());
    EXPECT_EQ(a.TextAlign, 1u);
    EXPECT_EQ(a.TextColor, c.text);
    EXPECT_EQ(a.WriteMode, c.writeMode);
    EXPECT_EQ(a.Last, 0);
  }
}

TEST_F(Constants, InitDefaultsRestoresOnlyTheNamedFields) {
  // The first three fields belong to those InitDefaults restores, the next three to those it must
  // leave alone. Each gets a value unlike its default, so that both outcomes can be seen.
  NewObjectAttributes.InkColor = 0x123456;
  NewObjectAttributes.LineKind = vgr::isDot;
  NewObjectAttributes.Last = 7;
  NewObjectAttributes.RasterColor = 0x00AA00;
  NewObjectAttributes.Raster[3] = 0x55;
  NewObjectAttributes.FrameworkBytes[1] = 9;
  // Copying the whole record leaves isDash and a text colour of 0 here, so the checks for isSolid
  // and 0x0000FF below pass only if InitDefaults rewrites both fields.
  XorPenAttributes = DashedXorPenAttributes;  // a rubber band left behind
  InitDefaults();
  EXPECT_EQ(NewObjectAttributes.InkColor, 0u);
  EXPECT_EQ(NewObjectAttributes.LineKind, vgr::isSolid);
  EXPECT_EQ(NewObjectAttributes.Last, 0);
  EXPECT_EQ(NewObjectAttributes.RasterColor, 0x00AA00u);
  EXPECT_EQ(NewObjectAttributes.Raster[3], 0x55);
  EXPECT_EQ(NewObjectAttributes.FrameworkBytes[1], 9);
  EXPECT_EQ(XorPenAttributes.LineKind, vgr::isSolid);
  EXPECT_EQ(XorPenAttributes.TextColor, 0x0000FFu);
  // InitDefaults alone would leave the raster and framework values set above to later tests in the
  // same process. The record is cleared first and then given its defaults; the other order would
  // wipe the defaults again.
  NewObjectAttributes = TAttributes{};
  InitDefaults();
}

TEST_F(Constants, DefaultPaletteMatchesTheTable) {
  // The table as published: eight colours a row, red in the lowest byte.
  const char* rows[32] = {
      "000000 7F0000 00007F 7F007F 007F00 7F7F00 007F7F 7F7F7F",
      "BFBFBF FF0000 0000FF FF00FF 00FF00 FFFF00 00FFFF FFFFFF",
      "000000 171717 232323 2F2F2F 3B3B3B 474747 535353 636363",
      "737373 838383 939393 A3A3A3 B7B7B7 CBCBCB E3E3E3 FFFFFF",
      "FF0000 FF4300 FF7F00 FFBF00 FFFF00 BFFF00 7FFF00 43FF00",
      "00FF00 00FF43 00FF7F 00FFBF 00FFFF 00BFFF 007FFF 0043FF",
      "0000FF 4300FF 7F00FF BF00FF FF00FF FF00BF FF007F FF0043",
      "FF7F7F FF9F7F FFBF7F FFDF7F FFFF7F DFFF7F BFFF7F 9FFF7F",
      "7FFF7F 7FFF9F 7FFFBF 7FFFDF 7FFFFF 7FDFFF 7FBFFF 7F9FFF",
      "7F7FFF 9F7FFF BF7FFF DF7FFF FF7FFF FF7FDF FF7FBF FF7F9F",
      "FFB7B7 FFC7B7 FFDBB7 FFEBB7 FFFFB7 EBFFB7 DBFFB7 C7FFB7",
      "B7FFB7 B7FFC7 B7FFDB B7FFEB B7FFFF B7EBFF B7DBFF B7C7FF",
      "B7B7FF C7B7FF DBB7FF EBB7FF FFB7FF FFB7EB FFB7DB FFB7C7",
      "FFBFBF FFDFBF DFFFBF 9FDF9F 7FBF7F 5F9F5F 3F7F3F 2B5F2B",
      "007300 007331 00733B 007357 007373 005773 003B73 001F73",
      "000073 1F0073 3B0073 570073 730073 730057 73003B 73001F",
      "733B3B 73473B 73573B 73633B 73733B 63733B 57733B 47733B",
      "3B733B 3B7347 3B7357 3B7363 3B7373 3B6373 3B5773 3B4773",
      "3B3B73 473B73 573B73 633B73 733B73 733B63 733B57 733B47",
      "735353 735B53 736353 736B53 737353 6B7353 637353 5B7353",
      "537353 53735B 537363 53736B 537373 536B73 536373 535B73",
      "535373 5B5373 635373 6B5373 735373 73536B 735363 73535B",
      "430000 431300 432300 433300 434300 334300 234300 134300",
      "004300 004313 004323 004333 004343 003343 002343 001343",
      "000043 130043 230043 330043 430043 430033 430023 430013",
      "432323 432B23 433323 433B23 434323 3B4323 334323 2B4323",
      "234323 23432B 234333 23433B 234343 233B43 233343 232B43",
      "232343 2B2343 332343 3B2343 432343 43233B 432333 43232B",
      "432F2F 43332F 43372F 433F2F 43432F 3F432F 37432F 33432F",
      "2F432F 2F4333 2F4337 2F433F 2F4343 2F3F43 2F3743 2F3343",
      "2F2F43 332F43 372F43 3F2F43 432F43 432F3F 432F37 432F33",
      "432F2F 332F2F 2B2F2F 232F2F 2B2F33 332F33 373B3B 374343",
  };
  // 32 rows of 8 cover entries 0 to 255; row 4, column 0 is entry 32.
  for (unsigned row = 0; row < 32; ++row) {
    const char* p = rows[row];
    for (unsigned col = 0; col < 8; ++col) {
      char* end = nullptr;
      // strtoul skips the leading blank and stops after the digits, so end is where the next
      // colour of the row starts.
      const auto color = static_cast<vgr::TColor>(std::strtoul(p, &end, 16));
      // Without digits strtoul returns 0 and leaves end at p. Stopping here keeps a row that is
      // too short from being compared as black.
      ASSERT_NE(end, p);
      p = end;
      const unsigned i = row * 8 + col;
      EXPECT_EQ(DefaultPalette[i].Color, color) << "entry " << i;
      // The first two rows, entries 0 to 15, carry flag 0 and the rest flag 1.
      EXPECT_EQ(DefaultPalette[i].Flag, i < 16 ? 0 : 1) << "entry " << i;
    }
  }
  // Entries 9 and 32 hold the same colour and differ only in Flag, so a colour alone does not
  // identify an entry.
  EXPECT_EQ(DefaultPalette[9].Color, 0xFF0000u);
  EXPECT_EQ(DefaultPalette[9].Flag, 0);
  EXPECT_EQ(DefaultPalette[32].Color, 0xFF0000u);
  EXPECT_EQ(DefaultPalette[32].Flag, 1);
}

TEST_F(Constants, ApplyAttributesExpandsTheRecordAndNullChangesNothing) {
  // Works on a copy, so the global record keeps its defaults.
  TAttributes a = XorPenAttributes;
  a.RasterColor = 0x010203;
  a.Raster[0] = 0xAA;
  a.FrameworkBytes[0] = 0xFE;
  a.Last = 0x80;
  ApplyAttributes(&a);
  vgr::TGContext* gc = vgr::GetPGraphicsContext();
  EXPECT_EQ(gc->InkColor, 0xFFFFFFu);
  EXPECT_EQ(gc->WriteMode, vgr::wmXor);
  EXPECT_EQ(gc->TextColor, 0x0000FFu);
  // The context names several fields differently: RasterColor arrives in PaperFColor, UpperShadow
  // in TShadow, LowerShadow in BShadow, TextAlign in TextJustify and Last in Flags.
  EXPECT_EQ(gc->PaperFColor, 0x010203u);
  EXPECT_EQ(gc->Pattern.Rows[0], 0xAA);
  // FrameworkBytes[0] lands in the low byte of the word; the high byte stays zero.
  EXPECT_EQ(gc->FrameworkWord1, 0x00FE);
  EXPECT_EQ(gc->TShadow, 0xBFBFBFu);
  EXPECT_EQ(gc->BShadow, 0x7F7F7Fu);
  EXPECT_EQ(gc->Font, vgr::DefaultFont());
  EXPECT_EQ(gc->TextJustify, 1u);
  EXPECT_EQ(gc->Flags, 0x80);
  // A copy by value is needed because gc points at the live context; reading through it later
  // would compare the context with itself.
  const vgr::TGContext before = *gc;
  ApplyAttributes(nullptr);
  EXPECT_EQ(vgr::GetPGraphicsContext(), gc);
  EXPECT_EQ(vgr::GetPGraphicsContext()->InkColor, before.InkColor);
  // A real record after the null one shows that the context still accepts changes: ink goes from
  // 0xFFFFFF to 0xFF0000 and the write mode from wmXor back to wmPaint.
  ApplyAttributes(&GridAttributes);
  EXPECT_EQ(vgr::GetPGraphicsContext()->InkColor, 0xFF0000u);
  EXPECT_EQ(vgr::GetPGraphicsContext()->WriteMode, vgr::wmPaint);
}

}  // namespace
}  // namespace sk_cnst
