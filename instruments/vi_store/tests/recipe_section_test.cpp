// The recipe's section through the real compiler on the test host with
// vi_store joined to its run directory: each refused entry with its
// message, the item normalisation and the length the table writes back, a
// name the table refuses, a section without items, the colours, the files
// named to the environment and the procedure ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <string>

#include "frame_host.h"
#include "qk/cp1250.h"
#include "section_compiler.h"
#include "store_host.h"
#include "store_run.h"
#include "vi_rcp/recipe.h"
#include "views/vgr.h"
#include "w32/codepage.h"

namespace recipe_section_tests {
namespace {

using vi_rcp::CRecipe;
using vi_rcp::CRecipeItem;

// Every test compiles a small source made by App and then looks either at the compiler's messages
// or at the instrument "rc" that came out of it; no application is run here.
class RecipeSection : public vi_store_test::CStoreHostSuite {
 protected:
  static std::string App(const std::string& body) {
    return "var\n  s : string; r : real; b : boolean; i : integer;\nend_var;\ninstrument\n  recipe rc;\n"
           "    position = 0, 0, 300, 200;\n" +
           body + "\n  end_recipe;\nend_instrument;\n";
  }
  // Items stand in the list in the order of the source, so index 0 is the first item of the body.
  // The walk stops when the list runs out, and the result is then null; callers that are not sure
  // of the count check it.
  static CRecipeItem* Item(CRecipe* r, int index) {
    vlist::CListElem* e = r->items.first;
    for (int i = 0; i < index && e != nullptr; ++i) e = e->next;
    return static_cast<CRecipeItem*>(e);
  }
};

// Only the first message is compared, since one refused entry may lead the compiler to report more
// after it.
TEST_F(RecipeSection, RefusedEntriesGiveTheirMessages) {
  struct Case {
    const char* what;
    const char* body;
    const char* message;
  };
  // Several cases depend on the order of entries: length needs type before it, and dec_places
  // needs length. Others sit on a limit: 'abcdefghijk' has 11 characters where 10 are allowed, and
  // 2 decimals are refused in length 3, while ItemsAreNormalised accepts them in length 4.
  const Case cases[] = {
      {"a number for an entry", "    5;", "Očekáván identifikátor"},
      {"an unknown entry", "    colour = 1;", "Neznámý identifikátor"},
      {"record_number twice", "    record_number = r; record_number = r;", "Výraz redefinován"},
      {"input_mode twice", "    input_mode = b; input_mode = b;", "Výraz redefinován"},
      {"a string record_set", "    record_set = s;", "nesprávný typ"},
      {"a missing pane file", "    pane_file = 'neni_zde.bmp';", "Soubor nenalezen"},
      {"an unknown colour", "    colors red = 1; end_colors;", "Neznámé klíčové slovo"},
      {"an unknown item entry", "    item colour = 1; end_item;", "Neznámý identifikátor"},
      {"a name in another case used twice",
       "    item name = abc; type = logical; end_item;\n    item name = ABC; type = logical; end_item;",
       "Jméno položky je již použito"},
      {"length before type", "    item name = a; length = 3; end_item;", "Není definovanán typ položky"},
      {"length twice", "    item name = a; type = character; length = 3; length = 4; end_item;",
       "Délka položky redefinována"},
      {"decimals without length", "    item name = a; type = numeric; dec_places = 2; end_item;",
       "Není definována délka položky"},
      {"2 decimals in 3", "    item name = a; type = numeric; length = 3; dec_places = 2; end_item;",
       "Příliš mnoho desetinných míst"},
      {"a character item without length", "    item name = a; type = character; end_item;",
       "Není definována délka položky"},
      {"an item without name", "    item type = logical; end_item;", "Není definováno jméno položky"},
      {"an item without type", "    item name = a; end_item;", "Není definovanán typ položky"},
      {"output before type", "    item name = a; output = s; end_item;", "Není definovanán typ položky"},
      {"input before type", "    item name = a; input = s; end_item;", "Není definovanán typ položky"},
      {"a name too long", "    item name = 'abcdefghijk'; type = logical; end_item;",
       "Příliš dlouhé jméno položky. (max.10 znaků)"},
      {"a name longer than the reader's room", "    item name = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ'; type = logical; end_item;",
       "Příliš dlouhé jméno položky. (max.10 znaků)"},
      {"a name starting with a digit", "    item name = '1a'; type = logical; end_item;",
       "Jméno položky nesmí začínat číslicí"},
      {"a name with a dash", "    item name = 'a-b'; type = logical; end_item;", "Nepřípustný znak v názvu položky"},
      {"a boolean date input", "    item name = d; type = date; input = b; end_item;",
       "Pro datumovou položku není povolen tento typ výrazu"},
      {"a string numeric output", "    item name = n; type = numeric; length = 5; output = s; end_item;",
       "nesprávný typ"},
      {"an integer date output", "    item name = d; type = date; output = i; end_item;", "nesprávný typ"},
      {"a name the table refuses", "    item name = 'A#B'; type = logical; end_item;",
       "Nepřípustný znak v názvu položky"},
  };
  // A new compiler for each case, so that no message is left over from the case before.
  for (const Case& k : cases) {
    vi_basic_test::CSectionCompiler c;
    EXPECT_FALSE(c.Compile(App(k.body))) << k.what;
    EXPECT_EQ(k.message, c.FirstMessage()) << k.what;
  }
}

// A compiler that keeps where each message points: the line and the
// column (both from 1) of its source offset, or of the reader's position
// when the message gives none.
class CPlacedCompiler : public vi_basic_test::CSectionCompiler {
 public:
  // Line and column count from 1, so 0, 0 stands for a message whose place could not be told.
  struct TPlace {
    int Line = 0, Column = 0;
  };
  // One place is added for each message, in the order of reporting, so Places[0] belongs to the
  // first message and is read together with Errors[0].
  std::vector<TPlace> Places;
  // Called during compilation for each message. It notes the place and then passes the arguments
  // on unchanged, so that the base class still collects the message itself.
  void AddCompileError(qk::INT position, qk::DWORD labelHigh, const char* label, qk::DWORD messageHigh,
                       const char* message) override {
    // A position of -1 means that the message carries no offset; the reader's position then stands
    // in for it. Without a source text to read the value stays -1 and the place stays 0, 0.
    const qk::INT at = position != -1 ? position : PSourceText != nullptr ? qk::INT(PSourceText->GetReadOutPos()) : -1;
    TPlace place;
    if (at >= 0) {
      // An offset may lie past the end of the text, as when the reader has run to the end, so it
      // is cut to the text's size before the line breaks are counted.
      const std::string before = text.substr(0, std::min<std::size_t>(std::size_t(at), text.size()));
      place.Line = int(std::count(before.begin(), before.end(), '\n')) + 1;
      // The characters since the last line break, plus one. With "ab\ncd" before the offset the
      // size is 5 and the line starts at 3, so the column is 5 - 3 + 1 = 3. On the first line
      // there is no break and the line starts at 0.
      place.Column = int(before.size() - (before.rfind('\n') == std::string::npos ? 0 : before.rfind('\n') + 1)) + 1;
    }
    Places.push_back(place);
    vi_basic_test::CSectionCompiler::AddCompileError(position, labelHigh, label, messageHigh, message);
  }
  // The text must be set before Compile, because AddCompileError reads it while the compiler runs;
  // after a plain Compile the places would be counted in an empty or older text. The code page
  // holds each character in one byte, so an offset is also a count of characters.
  bool CompilePlaced(const std::string& utf8) {
    text = w32::Utf8ToCp1250(utf8);
    return Compile(utf8);
  }
  std::string text;
};

// Refused entries point at their own line, at the entry or after it; a
// check made when the block ends points at the block's end.
TEST_F(RecipeSection, RefusalsPointAtTheirLine) {
  struct Case {
    const char* what;
    const char* body;  // the refused entry on the body's last line
    const char* entry;  // the entry's text on that line
    const char* message;
  };
  // Each body has exactly two lines, with the refused entry on the second. The search for the
  // entry below relies on this.
  const Case cases[] = {
      {"an unknown entry", "    data_file = 'a';\n    colour = 1;", "colour", "Neznámý identifikátor"},
      {"record_number twice", "    record_number = r;\n    record_number = r;", "record_number",
       "Výraz redefinován"},
      {"a string record_set", "    data_file = 'a';\n    record_set = s;", "record_set", "nesprávný typ"},
      {"length twice", "    item name = a; type = character; length = 3;\n      length = 4; end_item;", "length",
       "Délka položky redefinována"},
      {"a name starting with a digit", "    item type = logical;\n      name = '1a'; end_item;", "name",
       "Jméno položky nesmí začínat číslicí"},
      {"an item without type", "    item name = a;\n    end_item;", "end_item", "Není definovanán typ položky"},
  };
  for (const Case& k : cases) {
    CPlacedCompiler c;
    const std::string app = App(k.body);
    EXPECT_FALSE(c.CompilePlaced(app)) << k.what;
    // Stops the test here when there is no message, since Errors[0] and Places[0] are read next.
    ASSERT_FALSE(c.Errors.empty()) << k.what;
    EXPECT_EQ(k.message, c.Errors[0]) << k.what;
    // The entry's line and column in the whole source.
    const std::string cp = w32::Utf8ToCp1250(app);
    // Offset of the body in the whole source; the line and the column must be those of the source,
    // not of the body.
    const std::size_t last = cp.find(w32::Utf8ToCp1250(k.body));
    ASSERT_NE(last, std::string::npos);
    // The search starts after the body's first line break. For "record_number twice" it therefore
    // finds the second entry, the refused one, and not the valid one on the line above.
    const std::size_t entry = cp.find(k.entry, cp.find('\n', last) + 1);
    const int line = int(std::count(cp.begin(), cp.begin() + std::ptrdiff_t(entry), '\n')) + 1;
    // The distance from the line break before the entry is already a column from 1: "colour" after
    // four spaces is 5 characters past the break, so column 5.
    const int column = int(entry - cp.rfind('\n', entry));
    EXPECT_EQ(c.Places[0].Line, line) << k.what;
    // The line must match exactly, the column only be at the entry or to its right, since some
    // checks are made after the value has been read.
    EXPECT_GE(c.Places[0].Column, column) << k.what;
  }
}

// Names upper-cased, lengths and decimals normalised by type and by the
// table, a missing data file, a second record_set, 2 decimals in 4.
TEST_F(RecipeSection, ItemsAreNormalised) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(App("    data_file = 'neni_zde';\n    record_set = r; record_set = i;\n"
                            "    item name = jmeno; type = character; length = 12; dec_places = 0; end_item;\n"
                            "    item name = cislo; type = numeric; length = 30; dec_places = 2; end_item;\n"
                            "    item name = 'F_1'; type = logical; length = 5; end_item;\n"
                            "    item name = datum; type = date; end_item;\n"
                            "    item name = m; type = numeric; length = 4; dec_places = 2; end_item;")))
      << c.FirstMessage();
  auto* r = static_cast<CRecipe*>(c.Instrument("rc"));
  ASSERT_NE(r, nullptr);
  struct Expect {
    const char* name;
    int type;
    unsigned length, decimals;
  };
  // The source asks for other values in some of these: the numeric length 30 comes down to 19, the
  // logical length 5 becomes 1, and the date, given no length, gets 8.
  const Expect expected[] = {{"JMENO", vi_rcp::itCharacter, 12, 0},
                             {"CISLO", vi_rcp::itNumeric, 19, 2},
                             {"F_1", vi_rcp::itLogical, 1, 0},
                             {"DATUM", vi_rcp::itDate, 8, 0},
                             {"M", vi_rcp::itNumeric, 4, 2}};
  for (int i = 0; i < 5; ++i) {
    CRecipeItem* item = Item(r, i);
    ASSERT_NE(item, nullptr) << i;
    EXPECT_STREQ(item->name, expected[i].name);
    EXPECT_EQ(item->type, expected[i].type) << expected[i].name;
    EXPECT_EQ(item->length, expected[i].length) << expected[i].name;
    EXPECT_EQ(item->decPlaces, expected[i].decimals) << expected[i].name;
    ASSERT_NE(item->field, nullptr) << expected[i].name;
    // The item and its table field must agree on the length, whichever of them made the
    // correction.
    EXPECT_EQ(item->field->Length, expected[i].length) << expected[i].name;
  }
  EXPECT_EQ(r->table.FieldCount, 5u);
  // The name is kept as written; the extension is added only when GetInstrumentInfo reports the
  // file.
  EXPECT_STREQ(r->dataFile, "neni_zde");
  EXPECT_EQ(r->recordSetOut.reference, vi_store_test::ElementOf(r, "i")) << "the second record_set is kept";
}

// Literals longer than their fields are cut and stay terminated.
TEST_F(RecipeSection, LongLiteralsAreCut) {
  vi_basic_test::CSectionCompiler c;
  // 80 characters against the 63 that the label keeps.
  const std::string label(80, 'a');
  ASSERT_TRUE(c.Compile(App("    dv_id = 'ABCDEFGH';\n    item name = a; type = logical; label_text = '" + label +
                            "'; end_item;")))
      << c.FirstMessage();
  auto* r = static_cast<CRecipe*>(c.Instrument("rc"));
  ASSERT_NE(r, nullptr);
  // Only four characters are read from the id, so this check needs no terminator after them. The
  // label below is read as a C string and does need one.
  EXPECT_EQ(std::string(r->dataViewId, 4), "ABCD");
  EXPECT_EQ(std::string(Item(r, 0)->labelText), label.substr(0, 63));
}

// An empty body is valid: the form view is still created, with no children, and both event ids
// hold 0xFFFFFFFF, the value GetIdOfName also gives for a name it does not offer.
TEST_F(RecipeSection, SectionWithoutItems) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(App(""))) << c.FirstMessage();
  auto* r = static_cast<CRecipe*>(c.Instrument("rc"));
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->items.IsEmpty());
  EXPECT_EQ(r->table.FieldCount, 0u);
  ASSERT_NE(r->formView, nullptr);
  EXPECT_TRUE(r->formView->Children().empty());
  EXPECT_EQ(r->eventIds[vi_rcp::evOnGetRecipe], 0xFFFFFFFFu);
  EXPECT_EQ(r->eventIds[vi_rcp::evOnSetRecipe], 0xFFFFFFFFu);
}

// The form: labels from (10, 13), controls in the column after the widest
// label, 5 pixels apart from y 10; an explicit position moves the control
// cursor; the extent is the controls' plus 10; compiled for editing no
// control takes input.
TEST_F(RecipeSection, FormLayout) {
  vi_basic_test::CSectionCompiler c;
  // An instrument smaller than its form: the form view has the extent.
  std::string app = App("    item name = a; type = character; length = 5; label_text = 'Aa'; end_item;\n"
                        "    item name = b; type = numeric; length = 5; end_item;\n"
                        "    item name = c; type = logical; position = 100, 80, 50, 20; end_item;\n"
                        "    item name = d; type = date; protect; end_item;\n");
  // 14 is the length of the text replaced.
  app.replace(app.find("0, 0, 300, 200"), 14, "0, 0, 120, 60");
  ASSERT_TRUE(c.Compile(app)) << c.FirstMessage();
  auto* r = static_cast<CRecipe*>(c.Instrument("rc"));
  ASSERT_NE(r, nullptr);
  CRecipeItem *a = Item(r, 0), *b = Item(r, 1), *cc = Item(r, 2), *d = Item(r, 3);
  ASSERT_NE(a->label, nullptr);
  EXPECT_EQ(b->label, nullptr);
  EXPECT_EQ(a->label->Rect.x, 10);
  EXPECT_EQ(a->label->Rect.y, 13);
  // The left margin of 10, the width of the only label, and a gap of 10 before the controls.
  const qk::INT column = vgr::GetTextW(vgr::DefaultFont(), 1, "Aa") + 20;
  EXPECT_EQ(a->control->Rect.x, column);
  EXPECT_EQ(a->control->Rect.y, 10);
  EXPECT_EQ(a->control->Rect.w, 100);
  EXPECT_EQ(b->control->Rect.x, column);
  EXPECT_EQ(b->control->Rect.y, 10 + a->control->Rect.h + 5);
  EXPECT_EQ(cc->control->Rect.x, 100);
  EXPECT_EQ(cc->control->Rect.y, 80);
  EXPECT_EQ(d->control->Rect.x, 100) << "under the explicit position";
  // The explicit control ends at 80 + 20 = 100, and the gap of 5 gives 105.
  EXPECT_EQ(d->control->Rect.y, 105);
  // The rightmost control is d, from x 100 and 100 wide; item c ends at 150. With the margin of 10
  // the extent is 210.
  EXPECT_EQ(r->formView->Rect.w, 100 + 100 + 10);
  EXPECT_EQ(r->formView->Rect.h, 105 + d->control->Rect.h + 10);
  for (CRecipeItem* item : {a, b, cc, d}) EXPECT_EQ(item->control->Options, 0u) << item->name;
}

TEST_F(RecipeSection, ColoursFilesAndProcedureIds) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(App("    data_file = 'data/recepty';\n    colors paper = 0, 0, 255; top_shadow = 0, 255, 0; end_colors;")))
      << c.FirstMessage();
  auto* r = static_cast<CRecipe*>(c.Instrument("rc"));
  ASSERT_NE(r, nullptr);
  // The first argument is the index of the name's last character, one less than its length: 4 for
  // "paper", 9 for "top_shadow".
  const qk::DWORD paper = r->InstrumentGetColor(4, "paper", false);
  const qk::DWORD top = r->InstrumentGetColor(9, "top_shadow", false);
  // The two must differ, or the checks of the contexts below could not tell one colour from the
  // other.
  EXPECT_NE(paper, top);
  EXPECT_EQ(r->editGC.PaperColor, paper);
  EXPECT_EQ(r->editGC.TShadow, top);
  EXPECT_EQ(r->selectGC.TShadow, top) << "the shadows go into both contexts";
  EXPECT_EQ(r->InstrumentGetColor(4, "paper", true), 0u) << "blinking";
  EXPECT_EQ(r->InstrumentGetColor(4, "pink", false), 0u);
  r->InstrumentSetColor(3, "pink", false, 7);
  r->InstrumentSetColor(2, "ink", true, 7);
  EXPECT_NE(r->InstrumentGetColor(2, "ink", false), 7u) << "blink and unknown names change nothing";
  r->InstrumentSetColor(12, "bottom_shadow", false, 0x123456);
  EXPECT_EQ(r->editGC.BShadow, 0x123456u);
  EXPECT_EQ(r->selectGC.BShadow, 0x123456u);

  char buffer[300] = "";
  auto* out = reinterpret_cast<qk::BYTE*>(buffer);
  ASSERT_TRUE(r->GetInstrumentInfo(0, 0, sizeof buffer, *out));
  EXPECT_STREQ(buffer, "data/recepty.dbf");
  // Writing the field directly tries further names without compiling again. An extension already
  // there is kept, with its case.
  std::strcpy(r->dataFile, "a.b/recepty.DAT");
  ASSERT_TRUE(r->GetInstrumentInfo(0, 0, sizeof buffer, *out));
  EXPECT_STREQ(buffer, "a.b/recepty.DAT");
  std::strcpy(r->dataFile, "a.b/recepty");
  ASSERT_TRUE(r->GetInstrumentInfo(0, 0, sizeof buffer, *out));
  EXPECT_STREQ(buffer, "a.b/recepty.dbf") << "a dot in a folder is no extension";
  // The second argument selects the file: 0 and 1 are answered, 2 is refused, and so is a first
  // argument other than 0.
  EXPECT_TRUE(r->GetInstrumentInfo(0, 1, sizeof buffer, *out));
  EXPECT_FALSE(r->GetInstrumentInfo(0, 2, sizeof buffer, *out));
  EXPECT_FALSE(r->GetInstrumentInfo(1, 0, sizeof buffer, *out));

  char declared[32] = "";
  // Passes the length less one, as with the colour names, and leaves room for the terminator in
  // declared.
  const auto id = [&](const char* s) { return r->GetIdOfName(qk::DWORD(std::strlen(s)) - 1, s, true, 31, declared); };
  EXPECT_EQ(id("NewFile#"), qk::DWORD(vi_rcp::prNewFile));
  EXPECT_EQ(id("GetRecipe#C#l"), qk::DWORD(vi_rcp::prGetRecipe));
  EXPECT_EQ(id("GetRecipe#nl"), qk::DWORD(vi_rcp::prGetRecipeOld)) << "a variable for the result";
  EXPECT_EQ(id("FindRecord#ssllln"), qk::DWORD(vi_rcp::prFindRecordOld));
  // Must come right after the FindRecord lookup, as declared is shared by all calls of id. The
  // last two parameters come back marked with & as variables: "ssllln" is declared as "ssll&l&n".
  EXPECT_STREQ(declared, "FindRecord#ssll&l&n");
  EXPECT_EQ(id("OnGetRecipe#R"), 0xFFFFFFFFu) << "the events are not procedures";
  qk_def::TValue result{};
  // Starts non-empty so that the check below shows that Invoke itself cleared the text.
  char err[80] = "x";
  EXPECT_FALSE(r->Invoke(29, nullptr, result, sizeof err - 1, err));
  EXPECT_STREQ(err, "");
}

}  // namespace
}  // namespace recipe_section_tests
