// The sections of the basic 3D instruments through the real compiler with
// the manager holding vi_solid: the faults of each class end reading with
// their texts (an unknown look with the word after the message, a second
// expression, an entry that is no identifier, a type the value does not
// take, a word in a colour block), good sections read every entry, and a
// section written back by the inspector's description compiles to the
// same instrument.
#include <gtest/gtest.h>

#include <string>

#include "frame_fixtures.h"
#include "section_compiler.h"
#include "test_host.h"
#include "vi_solidbut/button.h"
#include "vi_solidknb/knob.h"
#include "vi_solidled/led.h"
#include "vi_solidpos/poster.h"
#include "vi_solidptr/pointer.h"
#include "vi_solidsgd/segment_display.h"
#include "vi_solidstd/string_display.h"
#include "vi_solidtxd/text_display.h"
#include "vi_solidtxl/text_label.h"

namespace {

// One row of the table below. Class and Body go into the source text through Section, and Message
// is compared with the compiler's first error, so the rows stay independent of one another.
struct TCase {
  // Used twice in the generated source, to open the section and, after end_, to close it, so it
  // must be the exact class keyword.
  const char* Class;
  // The entries alone, each with its own semicolon, without the instrument's name or the closing
  // keyword. Section adds those.
  const char* Body;
  // The full expected text of the first error, not a fragment. An empty string means the section
  // must compile without an error.
  const char* Message;
};

// Declarations put before each instrument block so that the entries have something to refer to:
// two reals (r and q), a string s and a boolean b. One element of each type is enough to provoke
// the type clashes, and the second real lets a row write one element from another, as in q = r.
constexpr char kData[] =
    "var r : real {init_value = 0}; s : string {init_value = ''}; b : boolean {init_value = false};"
    " q : real {init_value = 0}; end_var;\n";

// Builds a whole program around one section. For class gl_led and body "7;" the part after the
// declarations reads "instrument", then "gl_led i; 7; end_gl_led;", then "end_instrument;". The
// instrument's name is i in every row, which cannot clash because each row is compiled as a
// program of its own.
std::string Section(const TCase& k) {
  return std::string(kData) + "instrument\n  " + k.Class + " i; " + k.Body + " end_" + k.Class +
         ";\nend_instrument;\n";
}

// Runs the table through one started host, with a new compiler per row. A failing row is reported
// with its class and body and the loop goes on, because the comparison is an EXPECT.
TEST(SolidSections, FaultyEntriesEndReadingWithTheirMessages) {
  vi_basic_test::CTestHost host;
  std::string error;
  // The host has to be running with the library joined before the first Compile, since the gl_
  // classes in the rows come from vi_solid.so. A failure here ends the test, as the rows would
  // then fail for an unrelated reason.
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_solid.so"}, error)) << error;
  // The same entry can be right for one class and wrong for another: expression = r suits
  // gl_pointer but clashes with the boolean gl_led. The form element = expression fills the same
  // place as expression, so "expression = r; q = r;" counts as a redefinition. Rows with an empty
  // message also fix what must stay accepted, among them equal range ends (10 and 10), a real_step
  // of 0, a mono_time of -0.5 and a history_x of 0.
  const TCase cases[] = {
      {"gl_pointer", "look = look_3;", "Neznámé klíčové slovo look_3"},
      {"gl_pointer", "look = 3;", "Očekáván identifikátor"},
      {"gl_pointer", "expression = r; expression = r;", "Výraz redefinován"},
      {"gl_pointer", "blink = b; blink = b;", "Výraz redefinován"},
      {"gl_pointer", "expression = r; q = r;", "Výraz redefinován"},
      {"gl_pointer", "expression = r; nothing = r;", "Neznámý identifikátor"},
      {"gl_pointer", "q = s;", "kolize typů, očekáván real"},
      {"gl_pointer", "b = b;", "nesprávný typ"},
      {"gl_pointer", "7;", "Očekáván identifikátor"},
      {"gl_pointer", "colors; shade = 0; end_colors;", "Neznámé klíčové slovo"},
      {"gl_pointer", "colors; 5; end_colors;", "Očekáván identifikátor"},
      {"gl_pointer", "material item name = 'nothing'; end_item; end_material;",
       "Materiál nothing nebyl v tomto přístroji nalezen"},
      {"gl_pointer",
       "range_from = 10; range_to = 10; low_limit = 35; high_limit = 85; dec_places = 1; look = "
       "look_2;"
       " q = r; blink = b; blink_rate = quick; colors; background = 48, 32, 16; end_colors;"
       " blink_colors; background = 16, 32, 48; end_blink_colors; synchronization = parallel;"
       " material item name = 'pointer'; diffuse = 0.5, 0.5, 0.5, 1; end_item; end_material;",
       ""},
      {"gl_led", "look = look_3;", "Neznámé klíčové slovo look_3"},
      {"gl_led", "expression = b; expression = b;", "Výraz redefinován"},
      {"gl_led", "expression = b; lit = b;", "Neznámý identifikátor"},
      {"gl_led", "lit = r;", "Neznámý identifikátor (lit)"},
      {"gl_led", "expression = r;", "kolize typů, očekáván boolean"},
      {"gl_led", "q = r;", "nesprávný typ"},
      {"gl_led", "colors; led = 0; end_colors;", "Neznámé klíčové slovo"},
      {"gl_led", "7;", "Očekáván identifikátor"},
      {"gl_knob", "nothing = 1;", "Neznámý identifikátor"},
      {"gl_knob", "blink = b; blink = b;", "Výraz redefinován"},
      {"gl_knob", "colors; x = 1; end_colors;", "Neznámé klíčové slovo"},
      {"gl_knob", "output = b;", "nesprávný typ"},
      {"gl_knob",
       "range_from = -5; range_to = 5; init_value = 2; real_step = 0; output = q; auto_update;"
       " blink = b; blink_rate = slow; colors; background = 9, 9, 9; end_colors;",
       ""},
      {"gl_button", "logic = toggle;", "Neznámé klíčové slovo"},
      {"gl_button", "logic = 5;", "Očekáván identifikátor"},
      {"gl_button", "output = r;", "nesprávný typ"},
      {"gl_button", "whatever;", "Neznámý identifikátor"},
      {"gl_button",
       "logic = set_true_on_press; mono_time = -0.5; mono_level = true; init_value = true;"
       " sound = 'click.wav'; animations = 4; output = b; blink_colors; background = 1, 2, 3;"
       " end_blink_colors;",
       ""},
      {"gl_segment_display", "look = look_3;", "Neznámé klíčové slovo look_3"},
      {"gl_segment_display", "expression = r; expression = r;", "Výraz redefinován"},
      {"gl_segment_display", "material item name = 'value'; end_item; end_material;",
       "Materiál value nebyl v tomto přístroji nalezen"},
      {"gl_segment_display",
       "range_from = -10; range_to = 10; dec_places = 0; look = look_2; q = r;"
       " material item name = 'high_limit'; end_item; end_material;",
       ""},
      {"gl_text_display", "justify = middle;", "Neznámé klíčové slovo"},
      {"gl_text_display", "justify = 2;", "Očekáván identifikátor"},
      {"gl_text_display", "mask = '000.0';", "Nesprávný formát masky"},
      {"gl_text_display", "expression = r; expression = r;", "Výraz redefinován"},
      {"gl_text_display", "look = look_2;", "Neznámý identifikátor (look)"},
      {"gl_text_display",
       "mask = '##@.#'; justify = center; thickness = -2; font = 'Arial', 12, bold; q = r;"
       " material item name = 'value'; end_item; end_material;",
       ""},
      {"gl_string_display", "justify = middle;", "Neznámé klíčové slovo"},
      {"gl_string_display", "expression = s; expression = s;", "Výraz redefinován"},
      {"gl_string_display", "expression = r;", "kolize typů, očekáván string"},
      {"gl_string_display", "blink = b; blink = b;", "Výraz redefinován"},
      {"gl_string_display", "justify = left; thickness = 3; s = s; blink = b;", ""},
      {"gl_text_label", "justify = middle;", "Neznámé klíčové slovo"},
      {"gl_text_label", "whatever = 1;", "Očekáván identifikátor"},
      {"gl_text_label", "text_list; 5; end_text_list;", "Očekáván identifikátor"},
      {"gl_text_label", "blink = b; blink = b;", "Výraz redefinován"},
      {"gl_text_label",
       "text_list; text = 'a'; text = 'b'; end_text_list; justify = left; thickness = -1;"
       " material item name = 'surface'; end_item; end_material;",
       ""},
      {"gl_chart", "item; value_color = 1, 2, 3; end_item;", "Výraz nedefinován"},
      {"gl_chart", "item; expression = r; expression = r; end_item;", "Výraz redefinován"},
      {"gl_chart", "item; expression = r; q = r; end_item;", "Výraz redefinován"},
      {"gl_chart", "look = tower;", "Neznámé klíčové slovo"},
      {"gl_chart", "colors; value_from = 1, 2, 3; end_colors;", "Neznámé klíčové slovo"},
      {"gl_chart", "whatever = 1;", "Neznámý identifikátor"},
      {"gl_chart",
       "look = cone; history = 10; v_grid = 2; h_grid = 3; range_to = 50; blink = b;"
       " colors; background = 1, 2, 3; grid = 4, 5, 6; end_colors;"
       " item; q = r; value_bottom_color = 9, 9, 9; end_item; item; expression = r; end_item;",
       ""},
      {"gl_poster", "look = look_3;", "Neznámé klíčové slovo look_3"},
      {"gl_poster", "reflections_type = mirror;", "Neznámé klíčové slovo mirror"},
      {"gl_poster", "reflections_type = 1;", "Očekáván identifikátor"},
      {"gl_poster", "blink = b; blink = b;", "Výraz redefinován"},
      {"gl_poster", "colors; shade = 1, 2, 3; end_colors;", "Očekáván identifikátor"},
      {"gl_poster", "expression = r;", "Neznámý identifikátor"},
      {"gl_poster", "7;", "Očekáván identifikátor"},
      {"gl_poster",
       "look = look_2; x_tex_repeat = 0; y_tex_repeat = 2.5; reflections; reflections_type ="
       " subtractive; transparent_mirror; use_mirror_background_color; planar_shadows;"
       " blink = b; blink_rate = quick; colors; background = 1, 2, 3; mirror_background ="
       " 4, 5, 6; end_colors; blink_colors; mirror_background = 7, 8, 9; end_blink_colors;"
       " material item name = 'surface'; diffuse = 0.5, 0.5, 0.5, 1; end_item; end_material;",
       ""},
      {"gl_graph", "look = solid;", "Neznámé klíčové slovo"},
      {"gl_graph", "expression = r; expression = r;", "Výraz redefinován"},
      {"gl_graph", "colors; value = 1, 2, 3; end_colors;", "Neznámé klíčové slovo"},
      {"gl_graph", "dec_places = 2;", "Neznámý identifikátor (dec_places)"},
      {"gl_graph",
       "look = transparent_sloping; history_x = 0; history_z = 0; v_grid = 3; h_grid = 4;"
       " line_width = 2; low_limit = 50; high_limit = 50; q = r;"
       " colors; grid = 1, 2, 3; value_from = 4, 5, 6; end_colors;",
       ""},
      {"gl_led",
       "look = look_2; expression = b; blink = b; colors; background = 48, 32, 16; end_colors;"
       " material item name = 'led_on'; diffuse = 0, 1, 0, 1; end_item; end_material;",
       ""},
  };
  // The compiler is created inside the loop so that Errors starts empty for each row. With a
  // shared one, Errors[0] could still be the message of an earlier row.
  for (const TCase& k : cases) {
    // The result of Compile is not looked at, because many rows are meant to fail. The verdict
    // rests on the error list alone.
    vi_basic_test::CSectionCompiler c;
    c.Compile(Section(k));
    // Only the first error counts, so follow-up errors after a fault do not matter. An empty list
    // is turned into an empty string first, which both avoids indexing an empty list and matches
    // the empty Message of a good row.
    EXPECT_EQ(c.Errors.empty() ? std::string() : c.Errors[0], k.Message)
        << k.Class << ": " << k.Body;
  }
  // Each row's compiler has gone out of scope by now, so the host outlives the compilers that work
  // with its library.
  host.Stop();
}

// A good section is read into the fields, and the description writes it
// back so that it reads the same again.
TEST(SolidSections, ReadSectionsAreWrittenBackAsRead) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_solid.so"}, error)) << error;
  // The two instruments split the cases between them: the pointer takes its value by q = r and has
  // a colors block, while the LED uses expression = b and has only a blink_colors block.
  const std::string text =
      std::string(kData) +
      "instrument\n"
      "  gl_pointer p; position = 10, 20, 150, 130; range_from = 10; range_to = 110;"
      " low_limit = 35; high_limit = 85; dec_places = 1; look = look_2; q = r; blink = b;"
      " blink_rate = quick; colors; background = 48, 32, 16; end_colors; end_gl_pointer;\n"
      "  gl_led l; position = 5, 5, 30, 30; look = look_2; expression = b;"
      " blink_colors; background = 0, 255, 0; end_blink_colors; end_gl_led;\n"
      "end_instrument;\n";
  {
    // The braces end this compiler's life before WriteBack is given the same text. The pointers
    // taken from it below are not used beyond them.
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(text)) << c.FirstMessage();
    // Checked apart from the result of Compile, so that a run that returns true but has logged an
    // error also fails.
    ASSERT_TRUE(c.Errors.empty()) << c.FirstMessage();
    // The cast is unchecked: the null test below catches a missing name but not a wrong class, so
    // the type here must follow the class that the text gives to p.
    auto* p = static_cast<vi_solidptr::CGLPointer*>(c.Instrument("p"));
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(p->RangeFrom, 10);
    EXPECT_DOUBLE_EQ(p->RangeTo, 110);
    EXPECT_DOUBLE_EQ(p->LowLimit, 35);
    EXPECT_DOUBLE_EQ(p->HighLimit, 85);
    EXPECT_EQ(p->DecPlaces, 1u);
    // Looks are stored counting from zero, so look_2 reads as 1.
    EXPECT_EQ(p->Section.Look, 1u);
    EXPECT_EQ(p->Section.BlinkRate, 3u);
    // The colour word holds red in its lowest byte: 48, 32, 16 is 0x30, 0x20, 0x10 and packs to
    // 0x102030. Three different components are used so that a swapped order would show.
    EXPECT_EQ(p->Section.Backgrounds.Normal, 0x102030u);
    // The entry q = r names no expression keyword, yet it must leave the value expression set.
    EXPECT_NE(p->Section.ValueExpr, nullptr);
    EXPECT_NE(p->Section.BlinkExpr, nullptr);
    // The third number of position is a width, not a right edge: with x = 10 the result is 150,
    // not 140.
    EXPECT_EQ(p->Rect.w, 150);
    auto* l = static_cast<vi_solidled::CGLLED*>(c.Instrument("l"));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->State.Section.Look, 1u);
    EXPECT_EQ(l->State.Section.Backgrounds.Blink, 0x00FF00u);
    // The LED has no colors block, so its normal background must stay 0 even though the blink
    // block was read. The two colours are set independently.
    EXPECT_EQ(l->State.Section.Backgrounds.Normal, 0u);
  }
  const vi_basic_test::TWrittenBack trip = vi_basic_test::WriteBack(text);
  ASSERT_TRUE(trip.Ok) << trip.Message;
  // The two written texts are compared with each other, not with the source, whose layout and
  // spelling of values may differ from what the description writes.
  EXPECT_EQ(trip.First, trip.Second);
  // Equality alone would also hold if an entry were missing from both texts, so the entries are
  // looked up by name and value as well.
  for (const char* entry :
       {"range_from = 10", "range_to = 110", "low_limit = 35", "high_limit = 85", "dec_places = 1",
        "look = look_2", "blink_rate = quick"})
    EXPECT_NE(trip.First.find(entry), std::string::npos) << entry << "\n" << trip.First;
  host.Stop();
}

// The lettering and readout classes read their entries (a negative
// thickness as 0, the label's lines in order) and are written back as
// read.
TEST(SolidSections, DisplaySectionsAreWrittenBackAsRead) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_solid.so"}, error)) << error;
  // Four classes in one program. The text display gets a dec_places of 3 beside a mask with one
  // decimal, and the string display a fractional thickness, to tell apart values that are kept
  // from those that are adjusted.
  const std::string text =
      std::string(kData) +
      "instrument\n"
      "  gl_segment_display g; range_from = -10; range_to = 10; high_limit = 5; dec_places = 1;"
      " look = look_2; q = r; end_gl_segment_display;\n"
      "  gl_text_display t; mask = '##@.#'; justify = left; thickness = -2; dec_places = 3;"
      " expression = r; end_gl_text_display;\n"
      "  gl_string_display s; justify = center; thickness = 2.5; expression = s;"
      " blink_colors; background = 0, 0, 255; end_blink_colors; end_gl_string_display;\n"
      "  gl_text_label l; justify = center; text_list; text = 'první'; text = 'druhý';"
      " end_text_list; end_gl_text_label;\n"
      "end_instrument;\n";
  {
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(text)) << c.FirstMessage();
    ASSERT_TRUE(c.Errors.empty()) << c.FirstMessage();
    auto* g = static_cast<vi_solidsgd::CGLSegmentDisplay*>(c.Instrument("g"));
    auto* t = static_cast<vi_solidtxd::CGLTextDisplay*>(c.Instrument("t"));
    auto* s = static_cast<vi_solidstd::CGLStringDisplay*>(c.Instrument("s"));
    auto* l = static_cast<vi_solidtxl::CGLTextLabel*>(c.Instrument("l"));
    // The four pointers are tested together before the first one is used. The casts above leave a
    // null pointer null.
    ASSERT_TRUE(g && t && s && l);
    EXPECT_DOUBLE_EQ(g->RangeFrom, -10);
    EXPECT_DOUBLE_EQ(g->HighLimit, 5);
    EXPECT_EQ(g->Section.Look, 1u);
    // STREQ compares the characters. EXPECT_EQ on C strings would compare addresses.
    EXPECT_STREQ(t->Mask, "##@.#");
    EXPECT_EQ(t->Lettering.Justify, vi_solidstd::kJustifyLeft);
    // The source says -2. The string display's 2.5 below comes through unchanged, so only the
    // negative value is raised to 0.
    EXPECT_DOUBLE_EQ(t->Lettering.Thickness, 0);
    // The 3 is kept in the field, but the mask decides the text shown: with r at 0, '##@.#' gives
    // two blanks for the leading # signs, then 0.0 with a single decimal.
    EXPECT_EQ(t->DecPlaces, 3u);
    // The readout is formatted when the section is read.
    EXPECT_STREQ(t->DisplayedText, "  0.0");
    EXPECT_EQ(s->Lettering.Justify, vi_solidstd::kJustifyCenter);
    EXPECT_DOUBLE_EQ(s->Lettering.Thickness, 2.5);
    // Blue lands in the highest byte: 0, 0, 255 gives 0xFF0000.
    EXPECT_EQ(s->Section.Backgrounds.Blink, 0xFF0000u);
    // An ASSERT, since the next two lines index the list and must not run on a shorter one.
    ASSERT_EQ(l->SourceLines.size(), 2u);
    // The stored text has one byte per accented letter: í is 0xED here and ý is 0xFD in the next
    // line. The expected strings are therefore written with escapes, not with the letters
    // themselves.
    EXPECT_EQ(l->SourceLines[0].Text, "prvn\xED");
    EXPECT_EQ(l->SourceLines[1].Text, "druh\xFD");
  }
  const vi_basic_test::TWrittenBack trip = vi_basic_test::WriteBack(text);
  ASSERT_TRUE(trip.Ok) << trip.Message;
  EXPECT_EQ(trip.First, trip.Second);
  // The thickness of -2 is expected back as 0, which shows that the description writes the value
  // held in the field and not the source's wording.
  for (const char* entry : {"range_from = -10", "look = look_2", "mask = '##@.#'", "justify = left",
                            "thickness = 0", "justify = center", "thickness = 2.5"})
    EXPECT_NE(trip.First.find(entry), std::string::npos) << entry << "\n" << trip.First;
  host.Stop();
}

} // namespace

// The board reads its entries (a repeat of 0 as 1, the two switches as
// the root group's options, the mirror colour shown from the block) and a
// section with both colour blocks is written back as read.
TEST(SolidSections, PosterSectionsAreWrittenBackAsRead) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_solid.so"}, error)) << error;
  // The first board sets nearly everything, including entries without a value such as reflections,
  // which act as switches by being present. The second is empty and shows the defaults, so the
  // checks on the first cannot pass merely because a default happens to match.
  const std::string text =
      std::string(kData) +
      "instrument\n"
      "  gl_poster p; position = 10, 20, 150, 130; look = look_2; x_tex_repeat = 0;"
      " y_tex_repeat = 2.5; reflections; reflections_type = subtractive; transparent_mirror;"
      " use_mirror_background_color; planar_shadows; blink = b; blink_rate = slow;"
      " colors; background = 1, 2, 3; mirror_background = 255, 0, 0; end_colors;"
      " blink_colors; mirror_background = 7, 8, 9; end_blink_colors; end_gl_poster;\n"
      "  gl_poster q; end_gl_poster;\n"
      "end_instrument;\n";
  {
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(text)) << c.FirstMessage();
    ASSERT_TRUE(c.Errors.empty()) << c.FirstMessage();
    auto* p = static_cast<vi_solidpos::CGLPoster*>(c.Instrument("p"));
    auto* q = static_cast<vi_solidpos::CGLPoster*>(c.Instrument("q"));
    ASSERT_TRUE(p && q);
    EXPECT_EQ(p->Look, 1u);
    // A repeat of 0 becomes 1, while the 2.5 in the other direction is kept as it is.
    EXPECT_DOUBLE_EQ(p->XTexRepeat, 1.0);
    EXPECT_DOUBLE_EQ(p->YTexRepeat, 2.5);
    EXPECT_TRUE(p->RootOption(vi_solidpos::goReflections));
    EXPECT_TRUE(p->RootOption(vi_solidpos::goPlanarShadows));
    EXPECT_EQ(p->ReflectionsType, vi_solidpos::kSubtractive);
    EXPECT_TRUE(p->TransparentMirror);
    EXPECT_TRUE(p->UseMirrorBackgroundColor);
    // The rate is stored as a number: slow is 1 here, where quick is 3 in the pointer's test.
    EXPECT_EQ(p->BlinkRate, 1u);
    // Red is the lowest byte again, so 1, 2, 3 packs to 0x030201.
    EXPECT_EQ(p->Normal.Background, 0x030201u);
    EXPECT_EQ(p->Normal.MirrorBackground, 0x0000FFu);
    EXPECT_EQ(p->Alternative.MirrorBackground, 0x090807u);
    // The blink block names only the mirror's colour, so the blink background must keep its own
    // default and not take over the 0x030201 of the normal block.
    EXPECT_EQ(p->Alternative.Background, vi_solidpos::kDefaultBlinkBackground);
    // The colour shown comes from the normal block: 255, 0, 0 gives 1.0 for red and 0.0 for green.
    // The blink block's 7, 8, 9 would give small values close to each other.
    EXPECT_FLOAT_EQ(p->MirrorRGB[0], 1.0f);
    EXPECT_FLOAT_EQ(p->MirrorRGB[1], 0.0f);
    // Until a colour is read, set or shown the mirror's is 0.25 grey,
    // whatever the (default) colour word says.
    EXPECT_EQ(q->Normal.MirrorBackground, vi_solidpos::kDefaultMirrorBackground);
    // The loop's c is a colour component and hides the compiler c for the length of the loop.
    for (float c : q->MirrorRGB)
      EXPECT_FLOAT_EQ(c, vi_solidpos::kInitialMirrorGrey);
    // Leaving the switch entries out must leave the options off, the counterpart of the two checks
    // on p above.
    EXPECT_FALSE(q->RootOption(vi_solidpos::goReflections));
    EXPECT_FALSE(q->RootOption(vi_solidpos::goPlanarShadows));
  }
  const vi_basic_test::TWrittenBack trip = vi_basic_test::WriteBack(text);
  ASSERT_TRUE(trip.Ok) << trip.Message;
  EXPECT_EQ(trip.First, trip.Second);
  // The names without a value are the switches, which are written by name alone. Finding
  // end_blink_colors shows that the second colour block was written too.
  for (const char* entry :
       {"look = look_2", "y_tex_repeat = 2.5", "reflections", "reflections_type = subtractive",
        "transparent_mirror", "use_mirror_background_color", "planar_shadows", "mirror_background",
        "end_blink_colors"})
    EXPECT_NE(trip.First.find(entry), std::string::npos) << entry << "\n" << trip.First;
  host.Stop();
}
