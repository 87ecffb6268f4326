// Patterns, pen styles and colour records: the source forms with their
// change blocks and named colours, evaluation, comparison and the stream
// payload.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "draw_host_fixture.h"
#include "qk_err/messages.h"
#include "vi_cnvso/colors.h"
#include "vi_cnvso/stream_format.h"
#include "views/vstream.h"

namespace {

using qk::DWORD;
using vi_cnvso::CColorRecord;

using vi_cnvs_test::kBlue;
using vi_cnvs_test::kRed;
using vi_cnvs_test::kHigh;

// Counts the set bits of the eight pattern rows, 0 for an empty pattern and 64 when all rows are
// 255, so a dot pattern's density can be checked without fixing where its dots lie.
int Bits(const vgr::TPattern& p) {
  int n = 0;
  for (std::uint8_t r : p.Rows)
    for (int b = 0; b < 8; ++b) n += (r >> b) & 1;
  return n;
}

TEST(Patterns, KeywordsReadAndWriteBackAndOtherBytesAsEightNumbers) {
  const char* names[] = {"full",  "empty", "dot6",  "dot12", "dot19", "dot25", "dot31", "dot38",
                         "dot44", "dot50", "dot56", "dot62", "dot69", "dot75", "dot81", "dot88",
                         "dot94", "hline", "vline", "slash", "bkslash", "cross", "xcross"};
  // Runs parallel to the first 17 names and holds their set bits out of 64. The number in a dot
  // keyword is roughly that share in percent: dot12 has 8 bits, 8 / 64 = 12.5 %, and dot19 has 12,
  // 18.75 %.
  const int dots[] = {64, 0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60};
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < std::size(names); ++i) {
    vgr::TPattern p;
    ASSERT_TRUE(vi_cnvso::ReadPatternName(names[i], p)) << names[i];
    char line[64] = "";
    vi_cnvso::AppendPatternText(p, 63, line);
    EXPECT_STREQ(line, names[i]);  // every keyword names bytes of its own
    // The six names from "hline" on have no entry in dots, so for them only the way from name to
    // bytes and back is checked.
    if (i < std::size(dots)) {
      EXPECT_EQ(Bits(p), dots[i]) << names[i];
    }
  }
  vgr::TPattern p;
  // Keywords must match exactly: a capital letter is refused, and so is a density between two
  // steps.
  EXPECT_FALSE(vi_cnvso::ReadPatternName("Dot12", p));
  EXPECT_FALSE(vi_cnvso::ReadPatternName("dot13", p));
  const vgr::TPattern odd = {{255, 0, 255, 1, 255, 0, 255, 0}};
  // The text already in the line must survive, since AppendPatternText adds behind it. The limit
  // 63 leaves one byte of the buffer for the terminator.
  char line[64] = "pattern_paper ";
  vi_cnvso::AppendPatternText(odd, 63, line);
  EXPECT_STREQ(line, "pattern_paper 255, 0, 255, 1, 255, 0, 255, 0");
  // The unnamed hatches are written as numbers too.
  char dense[64] = "";
  vi_cnvso::AppendPatternText(vi_cnvso::GetDrawPattern(17), 63, dense);
  EXPECT_STREQ(dense, "255, 0, 255, 0, 255, 0, 255, 0");
  // Starts at a value other than the expected 4, so the check below proves that the lookup stored
  // its result.
  DWORD style = 9;
  EXPECT_TRUE(vi_cnvso::FindPenStyleName("dashdotdot", style));
  EXPECT_EQ(style, 4u);
  EXPECT_FALSE(vi_cnvso::FindPenStyleName("dotted", style));
}

// Each test works on rec, which is freed at the end; a further record that a test fills with
// changes has to be freed by that test itself.
class ColorRecords : public vi_cnvs_test::DrawFixture {
 protected:
  CColorRecord rec;
  // The changes hold references to entries of the fixture's expression table, and giving them back
  // needs the instrument. They must therefore go before the base class tears the fixture down.
  void TearDown() override {
    rec.FreeChanges(&draw);
    DrawFixture::TearDown();
  }
  // Makes the text the current source and reads one colour from its start. The position stays
  // behind what was read, so Next() afterwards shows what the reader left; on failure the message
  // is in err.
  bool Read(const std::string& text, CColorRecord& r) {
    Source(text);
    return vi_cnvso::ReadColorSpec(&draw, &r, sizeof err - 1, err);
  }
  // Returns the source lines for one record. Lines is cleared first so that earlier output does
  // not mix in; the keyword opens the first line, and the ";" passed along ends the last one,
  // after the colour or after "end".
  std::vector<std::string> Written(CColorRecord& r, const char* keyword = "ink ") {
    draw.Lines.clear();
    char line[kHigh + 1];
    rtbase::StrAssign(kHigh, line, kHigh, keyword);
    EXPECT_TRUE(vi_cnvso::WriteColorValue(&draw, &r, kHigh, line, ";", false));
    return draw.Lines;
  }
};

TEST_F(ColorRecords, AChangeBlockSelectsTheFirstTrueConditionAndWritesBackWithEnd) {
  ASSERT_TRUE(Read("blue change_color x > 2, red; x > 1, blue; end_change_color ;", rec)) << err;
  EXPECT_EQ(Next(), ";");  // the block's end word is consumed, nothing more
  EXPECT_EQ(rec.Design, kBlue);
  EXPECT_EQ(rec.TableEntry, nullptr);
  ASSERT_FALSE(rec.HasNoChanges());
  EXPECT_EQ(rec.Changes->count, 2u);
  // Before the first evaluation the effective colour is the design colour.
  EXPECT_EQ(rec.Evaluated, vi_cnvso::kNoColor);
  EXPECT_EQ(rec.GetEffectiveColor(), kBlue);

  // At 3 both conditions hold and the earlier one wins, giving red. At 1.5 only the second holds,
  // and at 0 none does, which falls back to the design colour, blue as well.
  const struct {
    double x;
    DWORD color;
  } cases[] = {{3, kRed}, {1.5, kBlue}, {0, kBlue}};
  for (const auto& c : cases) {
    Set(c.x);
    EXPECT_EQ(rec.Evaluate(&draw), c.color) << c.x;
    EXPECT_EQ(rec.GetEffectiveColor(), c.color);
  }
  // The loop ended with x = 0 and blue. Reevaluate reports whether the colour changed, so the
  // first call gives true and the second, with x still 3, gives false.
  Set(3);
  EXPECT_TRUE(rec.Reevaluate(&draw));  // blue to red
  EXPECT_FALSE(rec.Reevaluate(&draw));

  EXPECT_EQ(Written(rec), (std::vector<std::string>{"ink blue", "  change_color", "    x > 2, red;",
                                                      "    x > 1, blue;", "  end;"}));
  // The block may end with "end" as well; the writer always writes "end".
  CColorRecord other;
  ASSERT_TRUE(Read("blue change_color x > 2, red; x > 1, blue; end", other)) << err;
  EXPECT_EQ(Next(), "");
  EXPECT_TRUE(rec.Equals(&draw, &other));
  EXPECT_EQ(Written(other), Written(rec));
  other.FreeChanges(&draw);
}

TEST_F(ColorRecords, TheOverrideSkipsTheConditionsUntilCleared) {
  ASSERT_TRUE(Read("blue change_color x > 1, red; end", rec)) << err;
  vi_cnvse::TExprEntry* cond = static_cast<vi_cnvso::CColorChange*>(rec.Changes->first)->Condition;
  ASSERT_NE(cond, nullptr);
  rec.SetOverride(0x123456);
  // With x = 3 the condition would select red, so any other result has to come from the override.
  Set(3);
  EXPECT_EQ(rec.Evaluate(&draw), 0x123456u);
  EXPECT_EQ(cond->Valid, 0) << "the condition was evaluated under an override";
  rec.ClearOverride();
  EXPECT_EQ(rec.GetEffectiveColor(), 0x123456u);  // the last evaluation stands until the next
  EXPECT_EQ(rec.Evaluate(&draw), kRed);
  EXPECT_EQ(cond->Valid, 1);
}

TEST_F(ColorRecords, ANonBooleanConditionNeverSelectsAndAllFalseGiveTheDesign) {
  rec.Design = kBlue;
  vi_cnvse::TExprEntry* real = nullptr;
  vi_cnvse::TExprEntry* never = nullptr;
  // At x = 5 this gives the number 6, which is not taken as true although it is not zero; "x < 0"
  // is plainly false, so both red changes are passed over.
  ASSERT_TRUE(table.AddExpressionText(kHigh, "x + 1", real));
  ASSERT_TRUE(table.AddExpressionText(kHigh, "x < 0", never));
  rec.AddChange(real, kRed);
  rec.AddChange(never, kRed);
  rec.AddChange(nullptr, kRed);  // no condition: no item
  EXPECT_EQ(rec.Changes->count, 2u);
  Set(5);
  EXPECT_EQ(rec.Evaluate(&draw), kBlue);
  // A condition that is not boolean does not make the check fail.
  EXPECT_TRUE(rec.CheckExpressions(&draw, vi_cnvse::kCheckInfoMask));
}

TEST_F(ColorRecords, ATableNameCopiesTheEntryWithItsChangesAndWritesBackBare) {
  vi_cnvs::CDrawColorEntry* alarm = draw.AddColorEntry(5, "alarm");
  alarm->Record.Design = kRed;
  vi_cnvse::TExprEntry* c = nullptr;
  ASSERT_TRUE(table.AddExpressionText(kHigh, "x > 2", c));
  alarm->Record.AddChange(c, kBlue);

  ASSERT_TRUE(Read("alarm ;", rec)) << err;
  EXPECT_EQ(Next(), ";");  // no change block after a name
  EXPECT_EQ(rec.TableEntry, alarm);
  EXPECT_EQ(rec.Design, kRed);
  ASSERT_FALSE(rec.HasNoChanges());
  EXPECT_EQ(static_cast<vi_cnvso::CColorChange*>(rec.Changes->first)->Condition, c);  // shared entry
  // One reference belongs to the change in the table's record and one to the copied change in rec.
  // Freeing either record leaves the other's condition in place.
  EXPECT_EQ(c->References, 2u);
  Set(3);
  EXPECT_EQ(rec.Evaluate(&draw), kBlue);
  // Only the name is written, without the change block, because reading the name fetches the
  // changes from the table again.
  EXPECT_EQ(Written(rec), std::vector<std::string>{"ink alarm;"});
  char line[64] = "x";
  // The "x" in the line is replaced, not kept: unlike AppendPatternText, this call starts the text
  // anew.
  EXPECT_TRUE(vi_cnvso::AppendColorText(&draw, &rec, false, 63, line));
  EXPECT_STREQ(line, "alarm");

  // A record whose entry has left the table writes its colour word.
  CColorRecord orphan;
  orphan.Design = kRed;
  // Any address that is no entry of the table will do here. The result false tells the caller that
  // the name was not found, yet the line still gets a usable colour.
  orphan.TableEntry = reinterpret_cast<vi_cnvs::CDrawColorEntry*>(&orphan);
  EXPECT_FALSE(vi_cnvso::AppendColorText(&draw, &orphan, false, 63, line));
  EXPECT_STREQ(line, "red");

  CColorRecord unknown;
  EXPECT_FALSE(Read("nic", unknown));
  EXPECT_EQ(std::string(err), std::string("Neexistující barva"_cz) + " (nic)");
}

// A change joins the list once its condition is read, before its comma and colour. That is why "x
// > 1 red" leaves one change and a bad second colour leaves two, and why the caller must free the
// changes after a failed read too. In the third case 7 is taken as the first of three colour
// numbers, so a comma is missed after it.
TEST_F(ColorRecords, BlockErrorsGiveTheReadersMessagesAndKeepWhatWasRead) {
  const struct {
    const char* text;
    const char* message;
    DWORD kept;
  } cases[] = {
      {"blue change_color x > 1 red; end", qk_err_::_Expected_comma, 1},
      {"blue change_color x > 1, red end", qk_err_::_Expected_semicolon, 1},
      {"blue change_color x > 1, red; x > 2, 7; end", qk_err_::_Expected_comma, 2},  // the colour reader's
  };
  for (const auto& c : cases) {
    CColorRecord r;
    EXPECT_FALSE(Read(c.text, r)) << c.text;
    EXPECT_STREQ(err, c.message) << c.text;
    ASSERT_NE(r.Changes, nullptr) << c.text;
    EXPECT_EQ(r.Changes->count, c.kept) << c.text;
    r.FreeChanges(&draw);
  }
  EXPECT_EQ(table.count, 0u);  // every condition went back to the table
}

TEST_F(ColorRecords, EqualityComparesEntryColourAndChangesPairwise) {
  ASSERT_TRUE(Read("blue change_color x > 1, red; end", rec)) << err;
  // After the equal first case, each text departs from rec in one respect: design colour, change
  // colour, condition, number of changes, or no changes at all. Both directions are compared, so a
  // longer list on either side must be noticed.
  const struct {
    const char* text;
    bool equal;
  } cases[] = {
      {"blue change_color x > 1, red; end", true},
      {"red change_color x > 1, red; end", false},
      {"blue change_color x > 1, blue; end", false},
      {"blue change_color x > 2, red; end", false},
      {"blue change_color x > 1, red; x > 2, red; end", false},
      {"blue", false},
  };
  for (const auto& c : cases) {
    CColorRecord r;
    ASSERT_TRUE(Read(c.text, r)) << err;
    EXPECT_EQ(rec.Equals(&draw, &r), c.equal) << c.text;
    EXPECT_EQ(r.Equals(&draw, &rec), c.equal) << c.text;
    r.FreeChanges(&draw);
  }
  // Copies: with the instrument the changes come along, without it not.
  CColorRecord copy;
  rec.CopyTo(&draw, &copy);
  EXPECT_TRUE(copy.Equals(&draw, &rec));
  // Copying without the instrument also drops the changes that copy held from the call before, so
  // nothing is left in it to free.
  rec.CopyTo(nullptr, &copy);
  EXPECT_TRUE(copy.HasNoChanges());
  EXPECT_FALSE(copy.Equals(&draw, &rec));
  CColorRecord* clone = rec.Clone(&draw);
  EXPECT_TRUE(clone->Equals(&draw, &rec));
  // The clone belongs to the caller. Its changes are freed first, while the instrument is at hand,
  // and then the record itself.
  clone->FreeChanges(&draw);
  vi_cnvso::DeleteRecord(clone);
}

TEST_F(ColorRecords, StreamPayloadRoundTripsOldRecordsAndRefusesCountsThatCannotFit) {
  ASSERT_TRUE(Read("blue change_color x > 1, red; x < 0, 0, 128, 0; end", rec)) << err;
  vstream::CMemoryStream s;
  ASSERT_TRUE(rec.WriteStream(s, &draw, true));
  s.Seek(0);
  CColorRecord back;
  ASSERT_TRUE(back.ReadStream(s, vi_cnvso::kVersionCurrent, &draw, true));
  // The reader must stop exactly at the end of its own payload, or whatever follows in a stream
  // would be read from the wrong place.
  EXPECT_EQ(s.GetPos(), s.Size());
  EXPECT_TRUE(back.Equals(&draw, &rec));
  back.FreeChanges(&draw);

  // Not bound: the texts are skipped and no change is kept.
  s.Seek(0);
  ASSERT_TRUE(back.ReadStream(s, vi_cnvso::kVersionCurrent, nullptr, false));
  EXPECT_EQ(s.GetPos(), s.Size());
  EXPECT_TRUE(back.HasNoChanges());
  // Written unbound: the design colour and no changes.
  vstream::CMemoryStream u;
  ASSERT_TRUE(rec.WriteStream(u, &draw, false));
  // Four bytes of colour and four bytes of change count, which is zero here.
  EXPECT_EQ(u.Size(), 8u);

  // A 1.x record holds the colour only.
  const std::uint8_t old[] = {0x11, 0x22, 0x33, 0x00, 0xAA};
  vstream::CMemoryStream o;
  o.Init(old, sizeof old);
  CColorRecord r1;
  ASSERT_TRUE(r1.ReadStream(o, 0x10005, &draw, true));
  EXPECT_EQ(r1.Design, 0x332211u);
  EXPECT_TRUE(r1.HasNoChanges());
  EXPECT_EQ(o.GetPos(), 4u);

  // A change count beyond the bytes left fails before anything is made;
  // a short read fails as well.
  const std::uint8_t huge[] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 0, 0, 0, 0};
  vstream::CMemoryStream h;
  h.Init(huge, sizeof huge);
  CColorRecord rh;
  EXPECT_FALSE(rh.ReadStream(h, vi_cnvso::kVersionCurrent, &draw, true));
  EXPECT_EQ(rh.Changes, nullptr);
  // Tries prefixes from 0 to Size - 2 bytes. A read that fails midway may already have made
  // changes, so each record is freed all the same.
  for (std::uint32_t cut = 0; cut + 1 < s.Size(); ++cut) {
    vstream::CMemoryStream part;
    part.Init(s.Data(), cut);
    CColorRecord rp;
    EXPECT_FALSE(rp.ReadStream(part, vi_cnvso::kVersionCurrent, &draw, true)) << cut;
    rp.FreeChanges(&draw);
  }
}

}  // namespace
