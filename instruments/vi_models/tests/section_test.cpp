// The sections of the model instruments through the real compiler with the
// manager holding vi_models: the faults end reading with their texts
// ("look" is no word of the flange, so "look = look_1;" reads as an output
// element name; the valve's material blocks are checked against the
// materials of its look once its model is read), and a good section reads
// every entry.
#include <gtest/gtest.h>

#include <string>

#include "frame_fixtures.h"
#include "section_compiler.h"
#include "test_host.h"
#include "vi_flang/flange.h"

namespace {

// One row of the table: a section of class Class with entries Body, and the first message its
// compilation must give. ModelSection builds the source from the first two, and the test loop
// compares the third.
struct TModelSectionCase {
  // Serves twice in the source, as the opening keyword and after "end_" in the closing one, so a
  // single spelling keeps both ends matched.
  const char* Class;
  // Pasted in unchanged between two spaces, so each row brings its own semicolons and closes its
  // own blocks, such as end_colors or end_material.
  const char* Body;
  // The whole text of the first error, not a part of it. An empty string marks a good section,
  // which must compile with no error at all.
  const char* Message;
};

// The rows lean on these names and types: b and q are both boolean, so "q = b" fits a flange,
// while r and i are there for the type conflicts. Renaming or retyping one changes which message a
// row gets.
constexpr char kModelData[] =
    "var r : real {init_value = 0}; b : boolean {init_value = false};"
    " q : boolean {init_value = false}; i : integer {init_value = 0}; end_var;\n";

std::string ModelSection(const TModelSectionCase& k) {
  // The conversion to std::string comes first because two character pointers cannot be added. For
  // "gl_flange" and "7;" the part after the data reads "instrument", then "gl_flange i1; 7;
  // end_gl_flange;", then "end_instrument;".
  return std::string(kModelData) + "instrument\n  " + k.Class + " i1; " + k.Body + " end_" +
         k.Class + ";\nend_instrument;\n";
}

// One started host serves the whole table, while the compiler is made anew for each row. Just the
// first error of a row is compared, so further errors that follow from it do not matter.
TEST(ModelSections, FaultyEntriesEndReadingWithTheirMessages) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_models.so"}, error)) << error;
  // "q = b" names the output element and gives the value expression in one entry, which is why it
  // collides with an earlier "expression = b" as a redefinition.
  const TModelSectionCase cases[] = {
      {"gl_flange", "look = look_1;", "Neznámý identifikátor (look)"},
      {"gl_flange", "expression = b; expression = b;", "Výraz redefinován"},
      {"gl_flange", "expression = b; q = b;", "Výraz redefinován"},
      {"gl_flange", "blink = b; blink = b;", "Výraz redefinován"},
      {"gl_flange", "expression = r;", "kolize typů, očekáván boolean"},
      {"gl_flange", "r = b;", "kolize typů, očekáván real"},
      {"gl_flange", "i = b;", "kolize typů, očekáván real"},
      {"gl_flange", "colors; flange = 0; end_colors;", "Neznámé klíčové slovo"},
      {"gl_flange", "7;", "Očekáván identifikátor"},
      {"gl_flange", "material item name = 'disc'; end_item; end_material;",
       "Materiál disc nebyl v tomto přístroji nalezen"},
      {"gl_bend", "look = moving;", "Neznámé klíčové slovo moving"},
      {"gl_bend", "thickness = huge;", "Neznámé klíčové slovo huge"},
      {"gl_bend", "thickness = wide;", "Neznámé klíčové slovo wide"},
      {"gl_bend", "look = 2;", "Očekáván identifikátor"},
      {"gl_bend", "expression = b; expression = b;", "Výraz redefinován"},
      {"gl_bend", "r = b;", "kolize typů, očekáván real"},
      {"gl_bend", "look = look_3; thickness = thick; q = b;", ""},
      {"gl_tank", "look = look_9;", "Neznámé klíčové slovo look_9"},
      {"gl_tank", "look = 8;", "Očekáván identifikátor"},
      {"gl_tank", "expression = b;", "kolize typů, očekáván real"},
      {"gl_tank", "expression = r; r = r;", "Výraz redefinován"},
      {"gl_tank", "expression = r; nothing = r;", "Neznámý identifikátor"},
      {"gl_tank", "range_from = b;",
       "Očekávána konstatní hodnota (jméno konstanty nebo číslo), uvedený element není"
       " konstantní"},
      {"gl_tank", "colors; liquid = 0, 0, 0; end_colors;", "Neznámé klíčové slovo"},
      {"gl_tank", "material item name = 'glass'; end_item; end_material;",
       "Materiál glass nebyl v tomto přístroji nalezen"},
      {"gl_tank",
       "r = r * 2; look = look_8; range_from = -5; range_to = 5; low_limit = -1; high_limit = 1;"
       " y_tex_repeat = 0; x_tex_repeat = 2; blink = q;"
       " material item name = 'center_limit'; diffuse = 0, 0, 1, 1; end_item; end_material;",
       ""},
      {"gl_valve", "look = look_9;", "Neznámé klíčové slovo look_9"},
      {"gl_valve", "look = 3;", "Očekáván identifikátor"},
      {"gl_valve", "expression = r;", "kolize typů, očekáván boolean"},
      {"gl_valve", "expression = b; q = b;", "Výraz redefinován"},
      {"gl_valve", "angle_step = r;",
       "Očekávána konstatní hodnota (jméno konstanty nebo číslo), uvedený element není"
       " konstantní"},
      {"gl_valve", "colors; handle = 0, 0, 0; end_colors;", "Neznámé klíčové slovo"},
      // The blocks are applied once the model is read: the engine is the
      // actuator's only.
      {"gl_valve", "material item name = 'mat_engine'; end_item; end_material;",
       "Materiál mat_engine nebyl v tomto přístroji nalezen"},
      {"gl_valve",
       "q = b; look = look_3; angle_step = 5; time_step = 0.1; animations = 10; blink = b;"
       " material item name = 'mat_engine'; diffuse = 0, 0, 1, 1; end_item;"
       " item name = 'on'; diffuse = 0, 1, 0, 1; end_item; end_material;",
       ""},
      {"gl_ventilator", "look = look_9;", "Neznámé klíčové slovo look_9"},
      {"gl_ventilator", "normals_mode = automatic;", "Neznámé klíčové slovo"},
      {"gl_ventilator", "expression = r;", "kolize typů, očekáván boolean"},
      {"gl_mixer", "look = look_6;", "Neznámé klíčové slovo look_6"},
      {"gl_gauge", "expression = b;", "kolize typů, očekáván real"},
      {"gl_gauge", "animations = 3;", "Neznámý identifikátor (animations)"},
      // A keyword of another kind is a data element's name.
      {"gl_pump", "look = look_1;", "Neznámý identifikátor (look)"},
      {"gl_pump", "material item name = 'mat_engine'; end_item; end_material;", ""},
      {"gl_pump", "material item name = 'mat_valve'; end_item; end_material;",
       "Materiál mat_valve nebyl v tomto přístroji nalezen"},
      // The tree passes over an identifier that is none of its entries and
      // reads on from the next token.
      {"gl_tree", "shadow amplitude = 0.5; blink = q; use_animation_shader;", ""},
      {"gl_tree", "look = look_2;", "Očekáván identifikátor"},
      {"gl_gauge",
       "r = r * 2; look = look_4; range_from = -5; range_to = 5; normals_mode = computed_smooth;"
       " smoothing_angle = 30; blink = q; material item name = 'mat_pointer'; end_item; end_material;",
       ""},
      {"gl_shape", "look = pyramid;", "Neznámé klíčové slovo"},
      {"gl_shape", "look = 4;", "Očekáván identifikátor"},
      {"gl_shape", "blink = q; blink = q;", "Výraz redefinován"},
      {"gl_shape", "expression = q;", "Neznámý identifikátor"},
      {"gl_shape",
       "look = open_cut_cone; blink = q; blink_rate = slow; y_tex_repeat = 0; x_tex_repeat = 3;"
       " ground_tex_repeat = 2; colors; background = 1, 2, 3; end_colors;"
       " material item name = 'ground'; end_item; end_material;",
       ""},
      {"gl_flange",
       "q = b; blink = b; blink_rate = quick; colors; background = 48, 32, 16; end_colors;"
       " blink_colors; background = 16, 32, 48; end_blink_colors;"
       " material item name = 'screws'; diffuse = 0.5, 0.5, 0.5, 1; end_item; end_material;",
       ""},
  };
  for (const TModelSectionCase& k : cases) {
    // Made inside the loop so that Errors[0] can come from this row alone, and destroyed before
    // the next row and before the host stops.
    vi_basic_test::CSectionCompiler c;
    // The result is left unused because most rows are meant to fail; the error list decides.
    c.Compile(ModelSection(k));
    // The test for an empty list keeps Errors[0] from reading past a vector without elements, and
    // turns "no error" into the empty string that good rows expect. EXPECT lets the remaining rows
    // run after a mismatch.
    EXPECT_EQ(c.Errors.empty() ? std::string() : c.Errors[0], k.Message)
        << k.Class << ": " << k.Body;
  }
  host.Stop();
}

// Checks the stored section itself, where the table above looks at messages only: each entry must
// have reached its field of the flange.
TEST(ModelSections, AGoodFlangeSectionIsRead) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_models.so"}, error)) << error;
  {
    // The inner block ends the compiler's life, and the use of f, before host.Stop() is called.
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(std::string(kModelData) +
                          "instrument\n  gl_flange f; position = 5, 6, 30, 90; q = b; blink = b;"
                          " blink_rate = slow; blink_colors; background = 0, 255, 0;"
                          " end_blink_colors; end_gl_flange;\nend_instrument;\n"))
        << c.FirstMessage();
    ASSERT_TRUE(c.Errors.empty()) << c.FirstMessage();
    // The cast checks nothing at run time; it holds because the source declares f as gl_flange. A
    // null result stays null through it, so the next line still catches a missing instrument.
    auto* f = static_cast<vi_flang::CGLFlange*>(c.Instrument("f"));
    ASSERT_NE(f, nullptr);
    // The source has no "expression" entry: "q = b" alone must fill both ValueExpr, from b, and
    // OutputElement, from q.
    EXPECT_NE(f->State.Section.ValueExpr, nullptr);
    EXPECT_NE(f->State.Section.BlinkExpr, nullptr);
    EXPECT_NE(f->State.Section.OutputElement, qk_expr::kEmptyReference);
    // "slow" is stored as 1. A flange dropped from the palette has 2, so this value shows that the
    // entry was read and not left at its default.
    EXPECT_EQ(f->State.Section.BlinkRate, 1u);
    // 0, 255, 0 puts 255 in the middle byte, giving 0x00FF00. The number would be the same with
    // red and blue exchanged, so it says nothing about their order.
    EXPECT_EQ(f->State.Section.Backgrounds.Blink, 0x00FF00u);
  }
  host.Stop();
}

} // namespace
