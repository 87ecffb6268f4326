// The attribute record: its statements read through the compiler and
// written back against the running state, zoomed pen widths, copies by
// paper type, the graphics context it sets and the ".OCM" chunk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw_host_fixture.h"
#include "qk_err/messages.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/stream_format.h"
#include "views/vstream.h"

namespace {

using qk::DWORD;
using vi_cnvs_test::kHigh;
using vi_cnvso::CObjectCommon;

using vi_cnvs_test::kBlue;
using vi_cnvs_test::kRed;

// Drives attribute records without a drawing section: state plays the running state, Object copies
// it, Statement changes a copy and Written shows what differs from state.
class Attributes : public vi_cnvs_test::DrawFixture {
 protected:
  CObjectCommon state;  // the running attribute state
  // Owns the records handed out by New, so a test must not free them. Records that a test declares
  // on its own stack are not in here and are freed by the test where needed.
  std::vector<CObjectCommon*> made;

  void SetUp() override {
    DrawFixture::SetUp();
    // Paper types take their first colours from the module context, so a test that expects
    // particular defaults needs it reset.
    vi_cnvso::ResetModuleGC();
  }
  void TearDown() override {
    // FreeAttributes works with draw, so it has to run before the base fixture is torn down, and
    // for the made records before their memory goes.
    state.FreeAttributes(&draw);
    for (CObjectCommon* o : made) {
      o->FreeAttributes(&draw);
      rtbase::StorageFree(o);
    }
    DrawFixture::TearDown();
  }
  CObjectCommon* New() {
    made.push_back(utilkit::StorageNew<CObjectCommon>());
    return made.back();
  }
  // Reads one attribute statement (keyword and body) into the record.
  bool Statement(CObjectCommon& r, const std::string& keyword, const std::string& body) {
    // Only the body is given to the compiler; the keyword just selects the reader, which therefore
    // starts behind it.
    Source(body);
    using Reader = bool (CObjectCommon::*)(vi_cnvs::CDrawHost*, DWORD, char*);
    const struct {
      const char* word;
      Reader read;
    } readers[] = {{"ink", &CObjectCommon::ReadInk},          {"solid_paper", &CObjectCommon::ReadSolidPaper},
                   {"pattern_paper", &CObjectCommon::ReadPatternPaper}, {"shade", &CObjectCommon::ReadShade},
                   {"textcolor", &CObjectCommon::ReadTextColor},  {"pen_width", &CObjectCommon::ReadPenWidth},
                   {"pen_style", &CObjectCommon::ReadPenStyle},  {"fill", &CObjectCommon::ReadFill}};
    // The size passed on leaves room in err for the terminator.
    for (const auto& r2 : readers)
      if (keyword == r2.word) return (r.*r2.read)(&draw, sizeof err - 1, err);
    // A misspelt keyword is reported here, because the plain false below would satisfy a test that
    // expects the statement to fail.
    ADD_FAILURE() << keyword;
    return false;
  }
  // An object as the drawing section makes it: a copy of the state.
  CObjectCommon* Object() {
    CObjectCommon* o = New();
    state.CopyTo(&draw, o);
    return o;
  }
  // The lines are cleared first, so the result holds this call's output alone. The set limits
  // which kinds are written; the comparison is against state as it is now, not as it was when the
  // record was copied.
  std::vector<std::string> Written(CObjectCommon& r, DWORD set = vi_cnvso::kAllKinds) {
    draw.Lines.clear();
    char line[kHigh + 1] = "";
    EXPECT_TRUE(r.WriteSource(&draw, &state, set, kHigh, line));
    return draw.Lines;
  }
  // The bytes are copied out because the stream ends with this function.
  std::vector<std::uint8_t> Chunk(CObjectCommon& r) {
    vstream::CMemoryStream s;
    EXPECT_TRUE(r.WriteStream(s, &draw, true));
    return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
  }
};

TEST_F(Attributes, AnObjectWritesOnlyTheStatementsInWhichItDiffersFromTheRunningState) {
  // The state needs real attributes to compare with; an object copied from it then starts out
  // equal in each kind.
  state.EnsureAttributes(vi_cnvso::kAllKinds & ~vi_cnvso::KindBit(vi_cnvso::kKindBitmap), false);
  state.SetPaperType(vi_cnvso::kPaperSolid);
  CObjectCommon* same = Object();
  EXPECT_TRUE(Written(*same).empty());

  CObjectCommon* o = Object();
  ASSERT_TRUE(Statement(*o, "ink", "red;")) << err;
  ASSERT_TRUE(Statement(*o, "textcolor", "blue change_color x > 2, red; end;")) << err;
  ASSERT_TRUE(Statement(*o, "shade", "red : blue;")) << err;
  ASSERT_TRUE(Statement(*o, "pen_width", "3 {x * 2};")) << err;
  ASSERT_TRUE(Statement(*o, "pen_style", "dashdot;")) << err;
  // No solid_paper line is expected, as the paper was not touched. The change block is spread over
  // lines of its own, and the colon of the shade loses its blanks.
  EXPECT_EQ(Written(*o), (std::vector<std::string>{"ink red;", "textcolor blue", "  change_color",
                                                    "    x > 2, red;", "  end;", "shade red:blue;",
                                                    "pen_width 3 {x * 2};", "pen_style dashdot;"}));
  // Only the kinds the object shows.
  EXPECT_EQ(Written(*o, vi_cnvso::KindBit(vi_cnvso::kKindInk)),
            (std::vector<std::string>{"ink red;", "pen_width 3 {x * 2};", "pen_style dashdot;"}));

  // A paper type other than the state's is written even with equal colours.
  CObjectCommon* pattern = Object();
  pattern->SetPaperType(vi_cnvso::kPaperPattern);
  CObjectCommon* solid = Object();
  // The state changes its type after both copies were made, so the solid copy now differs by type
  // alone while the pattern copy agrees.
  state.SetPaperType(vi_cnvso::kPaperPattern);
  EXPECT_EQ(Written(*solid), std::vector<std::string>{"solid_paper lyellow;"});
  EXPECT_TRUE(Written(*pattern).empty());
}

TEST_F(Attributes, PatternPaperTakesForegroundBackgroundAndPatternAndWritesThemWithoutBlanks) {
  CObjectCommon* o = Object();
  ASSERT_TRUE(Statement(*o, "pattern_paper", "red : blue : dot50;")) << err;
  EXPECT_EQ(o->GetPaperType(), vi_cnvso::kPaperPattern);
  DWORD fore = 0, back = 0;
  o->GetColor(vi_cnvso::kKindPatternFore, fore);
  o->GetColor(vi_cnvso::kKindPatternBack, back);
  EXPECT_EQ(fore, kRed);
  EXPECT_EQ(back, kBlue);
  EXPECT_EQ(Written(*o), std::vector<std::string>{"pattern_paper red:blue:dot50;"});

  ASSERT_TRUE(Statement(*o, "pattern_paper", "red : blue : 255, 0, 255, 0, 255, 0, 255, 1;")) << err;
  // The rows keep the order of the statement: the eighth number is the only 1 and lands in the
  // last row.
  EXPECT_EQ(o->Pattern.Rows[7], 1);
  EXPECT_EQ(Written(*o), std::vector<std::string>{"pattern_paper red:blue:255, 0, 255, 0, 255, 0, 255, 1;"});
  // A change block after a colour ends its line; the statement goes on.
  ASSERT_TRUE(Statement(*o, "pattern_paper", "red change_color x > 2, blue; end : blue : dot50;")) << err;
  // Here "end" has no semicolon, unlike that of a textcolor statement, because the remaining parts
  // of the paper follow it.
  EXPECT_EQ(Written(*o), (std::vector<std::string>{"pattern_paper red", "  change_color", "    x > 2, blue;",
                                                    "  end", "  :blue:dot50;"}));

  // The first row has nine numbers: after the eighth the reader wants the semicolon and finds a
  // comma.
  const struct {
    const char* body;
    const char* message;
  } errors[] = {
      {"red : blue : 255, 0, 255, 0, 255, 0, 255, 0, 255;", qk_err_::_Expected_semicolon},
      {"red blue : dot50;", qk_err_::_Expected_colon},
      {"red : blue : dot51;", qk_err_::_Unknown_keyword},
      {"red : blue : 255, 0, 255 0, 255, 0, 255, 0;", qk_err_::_Expected_comma},
      {"red : blue : 'dot50';", qk_err_::_Syntax_error},
      {"red : blue : 255, 0, limit, 0, 255, 0, 255, 0;", qk_err_::_Constant_is_not_allowed},
  };
  // The constant must be known before the loop runs, so that the row with "limit" is refused for
  // being a constant.
  compiler.AddConstInternal(kHigh, err, 5, "limit", [] {
    qk_def::TValue v{};
    qk_def::SetValueLongReal(&v, 7);
    return v;
  }(), true);
  for (const auto& e : errors) {
    // A new record for each row keeps a statement that failed halfway from influencing the next
    // one.
    CObjectCommon* r = Object();
    EXPECT_FALSE(Statement(*r, "pattern_paper", e.body)) << e.body;
    EXPECT_STREQ(err, e.message) << e.body;
  }
}

TEST_F(Attributes, PenWidthsFollowTheirExpressionAndTheZoomRoundingHalvesDown) {
  CObjectCommon* o = Object();
  // The colon form is read as an expression too, but written back in braces, as the last check of
  // this object shows.
  ASSERT_TRUE(Statement(*o, "pen_width", "3 : x;")) << err;
  EXPECT_EQ(o->PenWidth, 3u);
  ASSERT_NE(o->PenWidthExpression, nullptr);
  o->SetZoom(1.5f, 1.5f);
  Set(2.6);
  vgr::TGContext gc;
  vgr::SetGContext(&gc);
  // This gives the object an ink of its own, which state was not given in this test; hence the
  // "ink black;" among the lines written below.
  o->EnsureAttributes(vi_cnvso::KindBit(vi_cnvso::kKindInk), false);
  o->ApplyEvaluatedColors(&draw);
  EXPECT_EQ(gc.InkWidth, 4);  // trunc(2.6 · 1.5 + 0.49999997)
  // The context is a local variable, so it is detached before it goes out of scope.
  vgr::SetGContext(nullptr);
  Set(1.0);
  // The result tells whether the evaluation changed something: the width goes from 4 to 1, and the
  // second call with the same x finds nothing new.
  EXPECT_TRUE(o->Evaluate(&draw));
  EXPECT_EQ(o->ZoomedPenWidth, 1u);  // 1.5 + 0.49999997: the half goes down
  EXPECT_FALSE(o->Evaluate(&draw));
  // The source keeps the design width 3; the evaluated width is not written.
  EXPECT_EQ(Written(*o), (std::vector<std::string>{"ink black;", "pen_width 3 {x};"}));

  const struct {
    DWORD width;
    float zx, zy;
    DWORD zoomed;
  } zooms[] = {{3, 1.0f, 2.0f, 4}, {4, 1.0f, 2.0f, 6}, {3, 1.0f, 1.0f, 3}, {1, 0.5f, 0.5f, 0}};
  for (const auto& z : zooms) {
    CObjectCommon r;
    r.SetPenWidth(z.width);
    r.SetZoom(z.zx, z.zy);
    EXPECT_EQ(r.ZoomedPenWidth, z.zoomed) << z.width << " at " << z.zx << ", " << z.zy;
  }
  CObjectCommon scaled;
  scaled.SetPenWidth(3);
  // Unlike a zoom, scaling changes the design width itself.
  scaled.ScalePenWidth(2.0f, 1.0f);
  EXPECT_EQ(scaled.PenWidth, 4u);

  // A missing "}" is a compile error and reading goes on; a bad style word
  // fails the statement.
  const std::size_t before = compiler.Errors.size();
  ASSERT_TRUE(Statement(*o, "pen_width", "2 {x;")) << err;
  ASSERT_EQ(compiler.Errors.size(), before + 1);
  EXPECT_EQ(compiler.Errors.back().Text, std::string("Očekáváno }"_cz));
  EXPECT_FALSE(Statement(*o, "pen_style", "dotted;"));
  EXPECT_STREQ(err, qk_err_::_Unknown_keyword);
  EXPECT_FALSE(Statement(*o, "pen_style", "2;"));
  EXPECT_STREQ(err, qk_err_::_Expected_identifier);
}

TEST_F(Attributes, PaperTypesMakeTheirMembersFromTheModuleContextAndMaskedCopiesFollowThem) {
  CObjectCommon r;
  r.SetPaperType(vi_cnvso::kPaperPattern);
  ASSERT_NE(r.Colors[vi_cnvso::kKindPatternBack], nullptr);
  EXPECT_EQ(r.Colors[vi_cnvso::kKindPatternBack]->Design, 0x00FFFFu);
  EXPECT_EQ(r.Colors[vi_cnvso::kKindPatternFore]->Design, 0x0000FFu);
  EXPECT_EQ(r.GetPaperType(), vi_cnvso::kPaperPattern);
  // Pattern is remembered as the design type. The bitmap and gradient types set below count as
  // run-time changes, and ResetRuntimeState returns past both of them.
  r.SaveDesignPaperType();
  r.SetPaperType(vi_cnvso::kPaperBitmap);
  ASSERT_NE(r.BitmapFill, nullptr);
  // For the bitmap kind the colour goes into the fill's background instead of a colour record.
  r.SetColor(vi_cnvso::kKindBitmap, kBlue);
  EXPECT_EQ(r.BitmapFill->Background, kBlue);
  r.SetPaperType(7);  // no such type: unchanged
  EXPECT_EQ(r.GetPaperType(), vi_cnvso::kPaperBitmap);
  r.SetColorOverride(vi_cnvso::kKindPatternBack, kRed);
  r.SetPaperType(vi_cnvso::kPaperGradient);
  r.ResetRuntimeState();
  EXPECT_EQ(r.GetPaperType(), vi_cnvso::kPaperPattern);
  EXPECT_EQ(r.Colors[vi_cnvso::kKindPatternBack]->Override, vi_cnvso::kNoColor);

  // Masked copies keep the kinds of the source's paper type.
  ASSERT_TRUE(Statement(r, "solid_paper", "red;")) << err;
  ASSERT_TRUE(Statement(r, "ink", "blue;")) << err;
  CObjectCommon* t = New();
  r.CopyMaskedTo(&draw, t, vi_cnvso::kAllKinds, false);
  EXPECT_EQ(t->GetPaperType(), vi_cnvso::kPaperSolid);
  ASSERT_NE(t->Colors[vi_cnvso::kKindSolidPaper], nullptr);
  EXPECT_EQ(t->Colors[vi_cnvso::kKindSolidPaper]->Design, kRed);
  EXPECT_EQ(t->Colors[vi_cnvso::kKindPatternBack], nullptr);
  CObjectCommon* all = New();
  // With the last argument true the colours of the paper types not in use are copied as well.
  r.CopyMaskedTo(&draw, all, vi_cnvso::kAllKinds, true);
  EXPECT_NE(all->Colors[vi_cnvso::kKindPatternBack], nullptr);

  // The gradient's direction follows mirrors and turns.
  ASSERT_TRUE(Statement(r, "fill", "direction right; color red; color blue; end;")) << err;
  // The rows build on each other, starting from right. Transformation 2 is a quarter turn against
  // the clock (right to up, up to left), 1 swaps left and right, 0 swaps up and down.
  const DWORD turns[][2] = {{2, vi_cnvso::kGradientUp}, {2, vi_cnvso::kGradientLeft}, {1, vi_cnvso::kGradientRight},
                            {2, vi_cnvso::kGradientUp}, {0, vi_cnvso::kGradientDown}};
  for (const auto& t2 : turns) {
    r.TransformFill(t2[0], 0, 0);
    EXPECT_EQ(r.Gradient->Direction, t2[1]) << t2[0];
  }
  EXPECT_TRUE(r.SetGradientColorCount(vi_cnvso::kKindGradient, 4, &draw));
  DWORD n = 0;
  EXPECT_TRUE(r.GetGradientColorCount(vi_cnvso::kKindGradient, n));
  EXPECT_EQ(n, 4u);
  // The count can also shrink, here from four stops to one; a kind that is no gradient is refused.
  EXPECT_TRUE(r.SetGradientColorCount(vi_cnvso::kKindGradient, 1, &draw));
  EXPECT_EQ(r.Gradient->Stops.count, 1u);
  EXPECT_FALSE(r.SetGradientColorCount(vi_cnvso::kKindInk, 1, &draw));
  // This record is not in the fixture's list, so the test frees its attributes itself.
  r.FreeAttributes(&draw);
}

TEST_F(Attributes, TheContextTakesDesignColoursInTheEditorAndEffectiveOnesAtRunTime) {
  CObjectCommon* o = Object();
  ASSERT_TRUE(Statement(*o, "ink", "red;")) << err;
  ASSERT_TRUE(Statement(*o, "solid_paper", "blue;")) << err;
  ASSERT_TRUE(Statement(*o, "pen_style", "dash;")) << err;
  // The override must not show in the design colours, where ink stays red, and must win in the
  // run-time ones.
  o->SetColorOverride(vi_cnvso::kKindInk, 0x123456);
  vgr::TGContext gc;
  // The mode starts as pattern so that the solid mode expected below can only come from the call.
  gc.PaperMode = vgr::pmPattern;
  vgr::SetGContext(&gc);
  o->ApplyDesignColors();
  EXPECT_EQ(gc.InkColor, kRed);
  EXPECT_EQ(gc.InkStyle, DWORD(vgr::isDash));
  EXPECT_EQ(gc.PaperMode, DWORD(vgr::pmSolid));
  EXPECT_EQ(gc.PaperColor, kBlue);
  o->ApplyRuntimeColors();
  EXPECT_EQ(gc.InkColor, 0x123456u);
  // Pattern paper: both colours, the bytes and the pattern mode.
  ASSERT_TRUE(Statement(*o, "pattern_paper", "red : blue : hline;")) << err;
  o->ApplyDesignColors();
  EXPECT_EQ(gc.PaperMode, DWORD(vgr::pmPattern));
  EXPECT_EQ(gc.PaperFColor, kRed);
  EXPECT_EQ(gc.PaperColor, kBlue);
  EXPECT_TRUE(vi_cnvso::SamePattern(gc.Pattern, vi_cnvso::GetDrawPattern(18)));
  vgr::SetGContext(nullptr);
}

TEST_F(Attributes, TheChunkRoundTripsByteForByteAndBitmapPaperHasNoPaperItem) {
  // The entry must exist before the statements are read, since "warm" is looked up in the colour
  // table of draw.
  vi_cnvs::CDrawColorEntry* warm = draw.AddColorEntry(4, "warm");
  warm->Record.Design = 0x0080FF;
  CObjectCommon* o = Object();
  ASSERT_TRUE(Statement(*o, "ink", "warm;")) << err;
  ASSERT_TRUE(Statement(*o, "textcolor", "blue change_color x > 2, red; end;")) << err;
  ASSERT_TRUE(Statement(*o, "shade", "red : blue;")) << err;
  ASSERT_TRUE(Statement(*o, "fill", "direction up; color red; color warm; end;")) << err;
  ASSERT_TRUE(Statement(*o, "pen_width", "5;")) << err;
  const std::vector<std::uint8_t> bytes = Chunk(*o);
  // Guards the fixed positions read below: four bytes of tag and the first item behind it.
  ASSERT_GT(bytes.size(), 5u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), ".OCM");
  EXPECT_EQ(bytes[4], vi_cnvso::kItemPatternAndPen);
  EXPECT_EQ(bytes.back(), vi_cnvso::kItemEnd);

  vstream::CMemoryStream s;
  s.Init(bytes.data(), DWORD(bytes.size()));
  CObjectCommon* back = New();
  ASSERT_TRUE(back->ReadStream(s, vi_cnvso::kVersionCurrent, &draw, true));
  EXPECT_EQ(s.GetPos(), s.Size());
  EXPECT_EQ(back->GetPaperType(), vi_cnvso::kPaperGradient);
  // The same entry, not merely the same colour: the name in the chunk is resolved against the
  // table of draw.
  EXPECT_EQ(back->Colors[vi_cnvso::kKindInk]->TableEntry, warm);
  EXPECT_EQ(back->PenWidth, 5u);
  // Writing the record that was read must give the same bytes, which also covers the parts not
  // compared one by one.
  EXPECT_EQ(Chunk(*back), bytes);

  // Every cut of the chunk fails, as does an unknown item.
  for (std::size_t cut = 0; cut + 1 < bytes.size(); ++cut) {
    vstream::CMemoryStream part;
    part.Init(bytes.data(), DWORD(cut));
    CObjectCommon r;
    EXPECT_FALSE(r.ReadStream(part, vi_cnvso::kVersionCurrent, &draw, true)) << cut;
    // A read that failed partway may already have made attributes.
    r.FreeAttributes(&draw);
  }
  const std::uint8_t unknown[] = {'.', 'O', 'C', 'M', 100, 255};
  vstream::CMemoryStream u;
  u.Init(unknown, sizeof unknown);
  CObjectCommon r;
  EXPECT_FALSE(r.ReadStream(u, vi_cnvso::kVersionCurrent, &draw, true));

  // Bitmap paper: no paper item; the reader keeps its paper type.
  CObjectCommon* bitmap = Object();
  // The record is given a solid paper colour on purpose, so that the missing item below is due to
  // the bitmap type and not to a missing colour.
  bitmap->EnsureAttributes(vi_cnvso::KindBit(vi_cnvso::kKindInk) | vi_cnvso::KindBit(vi_cnvso::kKindSolidPaper), false);
  bitmap->SetPaperType(vi_cnvso::kPaperBitmap);
  const std::vector<std::uint8_t> plain = Chunk(*bitmap);
  // The scan begins behind the tag and compares every byte, not just the item codes, so no data
  // byte of this chunk may have that value either.
  for (std::size_t i = 4; i < plain.size(); ++i) EXPECT_NE(plain[i], vi_cnvso::kItemColorFirst + 1) << i;
  vstream::CMemoryStream p;
  p.Init(plain.data(), DWORD(plain.size()));
  CObjectCommon* keeps = New();
  // The type is set directly to one that differs from the writer's, to show that reading leaves it
  // alone.
  keeps->PaperType = vi_cnvso::kPaperPattern;
  ASSERT_TRUE(keeps->ReadStream(p, vi_cnvso::kVersionCurrent, &draw, true));
  EXPECT_EQ(keeps->GetPaperType(), vi_cnvso::kPaperPattern);

  // A name the table no longer holds fails.
  draw.ClearColorTable();
  // The first read left the stream at its end; without the rewind this read would fail for lack of
  // data and not for the lost name.
  s.Seek(0);
  CObjectCommon* lost = New();
  EXPECT_FALSE(lost->ReadStream(s, vi_cnvso::kVersionCurrent, &draw, true));
}

}  // namespace
