// The effects' and the billboard's sections through the real compiler with
// the manager holding vi_particles: the faults end reading with the
// system's texts, and good sections read every entry (the gamma limited
// to 0 .. 1, the fire's colour in its blink block, counts of 0 taken).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "description_recorders.h"
#include "frame_fixtures.h"
#include "section_compiler.h"
#include "test_host.h"
#include "vi_billb/billboard.h"
#include "vi_particles/effect.h"

namespace {

// One case: Class is the keyword the section is opened and closed with, Body its entries, and
// Message the text expected as the first compile error. A case expected to compile carries an
// empty Message.
struct TParticleSectionCase {
  const char* Class;
  const char* Body;
  const char* Message;
};

// The variables the section bodies refer to. Their types matter: r is the real that a boolean
// entry must refuse, b the boolean that a real entry must refuse, and q a second boolean that
// serves as an output element.
constexpr char kParticleData[] =
    "var r : real {init_value = 0}; b : boolean {init_value = false};"
    " q : boolean {init_value = false}; end_var;\n";

// Wraps a body into a whole source text with one instrument, always named i1. For "gl_smoke" and
// "look = 2;" the instrument line reads "gl_smoke i1; look = 2; end_gl_smoke;", so each entry in
// the body must bring its own semicolon.
std::string ParticleSection(const char* cls, const std::string& body) {
  return std::string(kParticleData) + "instrument\n  " + cls + " i1; " + body + " end_" + cls +
         ";\nend_instrument;\n";
}

class ParticleSections : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    // A fatal failure here makes the test framework skip the test's body, but TearDown still runs,
    // so host_.Stop() is also called after a start that failed.
    ASSERT_TRUE(vi_frame_test::StartWithLibraries(host_, {"vi_particles.so"}, error)) << error;
  }
  void TearDown() override { host_.Stop(); }
  vi_basic_test::CTestHost host_;
};

TEST_F(ParticleSections, FaultyEntriesEndReadingWithTheirMessages) {
  // The "Výraz redefinován" rows for a value pair up entries that fill the same expression: in
  // "expression = b; q = b;" the second one gives a value again, this time through an output
  // element. A word that is no keyword of the class is looked up as such an element, which is why
  // "nothing = b" ends as an unknown identifier.
  const TParticleSectionCase cases[] = {
      {"gl_smoke", "look = look_3;", "Neznámé klíčové slovo look_3"},
      {"gl_smoke", "look = 2;", "Očekáván identifikátor"},
      {"gl_smoke", "7;", "Očekáván identifikátor"},
      {"gl_smoke", "expression = b; expression = b;", "Výraz redefinován"},
      {"gl_fire", "expression = b; q = b;", "Výraz redefinován"},
      {"gl_fire", "blink = b; blink = b;", "Výraz redefinován"},
      {"gl_sparkle", "expression = r;", "kolize typů, očekáván boolean"},
      {"gl_blast", "r = b;", "kolize typů, očekáván real"},
      {"gl_blast", "nothing = b;", "Neznámý identifikátor (nothing)"},
      {"gl_sparkle", "render_source_particle = true;",
       "Neznámý identifikátor (render_source_particle)"},
      {"gl_fire", "colors; shade = 1; end_colors;", "Očekáván identifikátor"},
      {"gl_smoke", "colors; 5; end_colors;", "Očekáván identifikátor"},
      {"gl_billboard", "paint_texture_method = blurry;", "Neznámé klíčové slovo blurry"},
      {"gl_billboard", "transparency = r; transparency = r;", "Výraz redefinován"},
      {"gl_billboard", "transparency = b;", "kolize typů, očekáván real"},
      {"gl_billboard", "look = look_1;", "Neznámý identifikátor (look)"},
      {"gl_smoke", "particles = 0; animations = 0; look = look_2;", ""},
      {"gl_billboard", "image_mask = 'nowhere.png';", ""},
  };
  for (const TParticleSectionCase& k : cases) {
    vi_basic_test::CSectionCompiler c;
    // The result is not checked, because the table mixes sections that fail with sections that
    // compile; the comparison below decides for both.
    c.Compile(ParticleSection(k.Class, k.Body));
    // Errors[0] may be read only when there is an error; without one an empty text is compared.
    // Later errors are not looked at.
    EXPECT_EQ(c.Errors.empty() ? std::string() : c.Errors[0], k.Message)
        << k.Class << ": " << k.Body;
  }
}

TEST_F(ParticleSections, GoodSectionsReadEveryEntry) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(
      std::string(kParticleData) +
      "instrument\n"
      "  gl_fire f; position = 5, 6, 30, 90; q = b; blink = b; blink_rate = slow; look = look_2;"
      " particles = 40; animations = 6; render_source_particle = true;"
      " transparecy_gamma_correction = 1.5;"
      " colors; fire = 255, 0, 0; background = 0, 0, 64; end_colors;"
      " blink_colors; fire = 0, 255, 0; end_blink_colors; end_gl_fire;\n"
      "  gl_smoke s; transparecy_gamma_correction = -2; end_gl_smoke;\n"
      "  gl_billboard bb; transparency = r; paint_texture_method = nearest_texture;"
      " transparecy_gamma_correction = 0.25; colors; billboard = 1, 2, 3; end_colors;"
      " end_gl_billboard;\n"
      "end_instrument;\n"))
      << c.FirstMessage();
  ASSERT_TRUE(c.Errors.empty()) << c.FirstMessage();
  // The cast is unchecked, so the name asked for must belong to an instrument of that class in the
  // source above.
  auto* f = static_cast<vi_particles::CEffectInstrument*>(c.Instrument("f"));
  ASSERT_NE(f, nullptr);
  EXPECT_NE(f->State.Section.ValueExpr, nullptr);
  EXPECT_NE(f->State.Section.OutputElement, qk_expr::kEmptyReference);
  EXPECT_EQ(f->State.Section.BlinkRate, 1u);
  EXPECT_EQ(f->State.Section.Look, vi_3dcommon::kLook2);
  EXPECT_EQ(f->particleCount, 40u);
  EXPECT_EQ(f->animationSteps, 6u);
  EXPECT_EQ(f->renderSource, 1);
  // The source gives 1.5, which is limited to 1; the smoke's -2 further down becomes 0. Comparing
  // doubles exactly is sound here, as 0, 0.25 and 1 have exact binary forms.
  EXPECT_EQ(f->Gamma, 1.0);
  // Both blocks use the word "fire", with red in one and green in the other. Equal values would
  // mean that one block had written into the other's colour.
  EXPECT_NE(f->EffectColor, f->BlinkEffectColor);
  EXPECT_NE(f->BlinkEffectColor, vi_particles::kDefaultBlinkEffectColor);
  EXPECT_NE(f->State.Section.Backgrounds.Normal, vi_particles::kDefaultBackground);
  EXPECT_EQ(f->TimerPeriod(), 60u);
  auto* s = static_cast<vi_particles::CEffectInstrument*>(c.Instrument("s"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Gamma, 0.0);
  // The smoke's section sets nothing but the gamma, so the counts and the space are the ones its
  // class starts with.
  EXPECT_EQ(s->particleCount, 26u);
  EXPECT_EQ(s->animationSteps, 8u);
  EXPECT_EQ(s->Space.y, 300.0f);
  auto* bb = static_cast<vi_billb::CGLBillboard*>(c.Instrument("bb"));
  ASSERT_NE(bb, nullptr);
  // The billboard keeps its "transparency" expression in the same field that "expression" fills
  // for an effect.
  EXPECT_NE(bb->Section.ValueExpr, nullptr);
  EXPECT_EQ(bb->paintMethod, vi_billb::pmNearestTexture);
  EXPECT_EQ(bb->Gamma, 0.25);
}

// A colour group counts as set (and is written back to the source) when
// its background or the effect's own colour in it differs from its
// default; the billboard's own colour likewise.
TEST_F(ParticleSections, AColourGroupIsSetByItsBackgroundOrTheEffectsColour) {
  struct TGroupCase {
    const char* Body;
    bool Colors;
    bool BlinkColors;
  };
  const TGroupCase cases[] = {
      {"", false, false},
      {"colors; smoke = 255, 0, 0; end_colors;", true, false},
      {"blink_colors; smoke = 1, 2, 3; end_blink_colors;", false, true},
      {"colors; background = 0, 0, 64; end_colors;", true, false},
  };
  for (const TGroupCase& k : cases) {
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(ParticleSection("gl_smoke", k.Body))) << c.FirstMessage();
    qk_vinst::CInstrument* smoke = c.Instrument("i1");
    ASSERT_NE(smoke, nullptr);
    vi_basic_test::CRuleRecorder rules;
    smoke->DescribeProperties(vi_3dcommon::kPartOwn, &rules);
    // The rule's flags are a bit set; comparing with 0 turns the one bit into the bool that the
    // case holds.
    EXPECT_EQ((rules.Of("colors") & qk_vinst::rfDefined) != 0, k.Colors) << k.Body;
    EXPECT_EQ((rules.Of("blink_colors") & qk_vinst::rfDefined) != 0, k.BlinkColors) << k.Body;
  }
  // Written back, the section keeps an effect's or the billboard's colour
  // changed alone.
  for (const char* cls : {"gl_smoke", "gl_billboard"}) {
    // Dropping the three characters of "gl_" leaves the colour's keyword: "gl_smoke" gives "smoke"
    // and "gl_billboard" gives "billboard".
    const std::string word = std::string(cls).substr(3);
    const vi_basic_test::TWrittenBack trip = vi_basic_test::WriteBack(
        ParticleSection(cls, "colors; " + word + " = 255, 0, 0; end_colors;"));
    ASSERT_TRUE(trip.Ok) << trip.Message;
    // Equal texts alone would also result if the colour were lost both times, so the search below
    // makes sure that it is still there.
    EXPECT_EQ(trip.First, trip.Second);
    EXPECT_NE(trip.First.find(word + " = "), std::string::npos) << trip.First;
  }
}

// While edited, a billboard without a picture shows the library's own
// (picture 300); one with a mask but no picture loads nothing either.
TEST_F(ParticleSections, AnEditedBillboardWithoutAPictureShowsTheLibrarysPicture) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(std::string(kParticleData) +
                        "instrument\n  gl_billboard bb; image_mask = 'nowhere.png'; end_gl_billboard;\n"
                        "end_instrument;\n"))
      << c.FirstMessage();
  auto* bb = static_cast<vi_billb::CGLBillboard*>(c.Instrument("bb"));
  ASSERT_NE(bb, nullptr);
  // The mask's file does not exist, yet nothing fails: without an "image" the section skips
  // loading, so the mask's name is not opened, and ReadFinalized then takes the picture from the
  // library's resources.
  EXPECT_TRUE(bb->billboardMaterial.IsImage());
}

// A picture file that is missing or no picture is a compile error at the
// keyword, with the loader's words.
TEST_F(ParticleSections, APictureThatDoesNotLoadIsACompileError) {
  const std::string dir = vi_basic_test::NewTempFolder("vi_particles_pictures").string();
  { std::ofstream(dir + "/broken.png", std::ios::binary) << "not a picture"; }
  // Two different failures: the first name has no file behind it, while the second file opens but
  // holds plain text instead of a picture.
  for (const std::string& name : {dir + "/missing.png", dir + "/broken.png"}) {
    vi_basic_test::CSectionCompiler c;
    c.Compile(ParticleSection("gl_billboard", "image = '" + name + "';"));
    // This must be a fatal check, since the next line reads Errors[0]. There only the presence of
    // a text is required, because its wording comes from the loader.
    ASSERT_FALSE(c.Errors.empty()) << name;
    EXPECT_FALSE(c.Errors[0].empty());
  }
}

} // namespace
