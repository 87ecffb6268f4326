// The journal's section through the real compiler on the test host with
// vi_store joined to its run directory: each refused entry with its
// message, what the record and file structures give, the icon's log line,
// the strip's size, and the templates that a compile for editing keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame_host.h"
#include "qk/cp1250.h"
#include "section_compiler.h"
#include "store_host.h"
#include "vi_jrnl/journal.h"
#include "w32/codepage.h"

namespace journal_section_tests {
namespace {

using vi_jrnl::CJournal;

// Compiles small application texts holding one journal section and checks either the first message
// of a refused compile or the fields of the compiled instrument. App wraps a test's section body
// in a complete application, a CSectionCompiler compiles it, and then FirstMessage gives the
// refusal or Instrument("jr") gives the journal to inspect. Compile has to come first, and each
// compiled text gets a compiler of its own, so no result of one text is taken for another's.
class JournalSection : public vi_store_test::CStoreHostSuite {
 protected:
  // The declared names are the operands the bodies use: a string constant, booleans, a real, and a
  // boolean and a real array, both indexed 1 to 4. Changing a type or a bound here changes which
  // message a refused entry earns. The body goes in as it is, so it brings its own semicolons; an
  // empty one leaves a journal with only its position.
  static std::string App(const std::string& body, const char* position = "0, 0, 150, 28") {
    return "const\n  jmeno = 'J';\nend_const;\nvar\n  a : boolean; b : boolean; pole : array[ 1..4 ] of boolean;\n"
           "  cisla : array[ 1..4 ] of real; r : real;\nend_var;\ninstrument\n  journal jr;\n    position = " +
           std::string(position) + ";\n" + body + "\n  end_journal;\nend_instrument;\n";
  }
};

TEST_F(JournalSection, RefusedEntriesGiveTheirMessages) {
  struct Case {
    const char* what;
    const char* body;
    const char* message;
  };
  // Only the first message is compared, so a body should hold a single fault. The range 0, 3 spans
  // four elements, as many as cisla has, so that case turns on the bounds and not on the size.
  const Case cases[] = {
      {"a record structure of none", "    record_structure = none;", "Struktura záznamu nebyla dostatečně definována"},
      {"text twice", "    record_structure = text, new_value, text;", "Položka byla již definována"},
      {"an unknown column", "    record_structure = text, value;", "Neznámé klíčové slovo"},
      {"a missing comma", "    record_structure = text new_value;", "Očekávána , ;"},
      {"a file structure of date and time", "    file_structure = date, time;",
       "Struktura souboru nebyla dostatečně definována"},
      {"a repeated file structure word", "    file_structure = date, text, date;", "Položka byla již definována"},
      {"a word after six", "    file_structure = date, time, text, old_value, new_value, operator, none;",
       "Očekáván ;"},
      {"a second condition", "    condition = a; condition = b;", "Výraz redefinován"},
      {"a second initialize", "    initialize = a; initialize = b;", "Výraz redefinován"},
      {"a second item expression", "    item expression = r; expression = r; end_item;", "Výraz redefinován"},
      {"a named constant for a text", "    item text = jmeno; end_item;", "Konstanta zde není přípustná"},
      {"an unknown word of an item", "    item colour = 1; end_item;", "Neznámý identifikátor"},
      {"an unknown word of a mask", "    mask_item colour = 'a'; end_mask_item;", "Neznámý identifikátor"},
      {"a named constant for a mask", "    mask_item expression = jmeno; end_mask_item;",
       "Konstanta zde není přípustná"},
      {"an array before the index range", "    array_item condition = pole; index_range = 1, 4; end_array_item;",
       "Parametr index_range nebyl nadefinován"},
      {"a reversed index range", "    array_item index_range = 5, 2; end_array_item;", "Chybný rozsah indexů"},
      {"a range the array does not hold", "    array_item index_range = 0, 3; expression = cisla; end_array_item;",
       "Pole nevyhovuje definovánému rozsahu indexů"},
      {"a plain variable for an array", "    array_item index_range = 1, 4; expression = r; end_array_item;",
       "Očekáváno pole"},
      {"a real array for a condition", "    array_item index_range = 1, 4; condition = cisla; end_array_item;",
       "Očekáváno pole typu boolean"},
      {"a boolean array for a hysteresis",
       "    array_item index_range = 1, 4; plus_hysteresis = pole; end_array_item;", "Očekáváno numerické pole"},
      {"an unknown colour", "    colors paper = red; end_colors;", "Neznámé klíčové slovo"},
      {"a number for an entry", "    5;", "Očekáván identifikátor"},
  };
  for (const Case& k : cases) {
    vi_basic_test::CSectionCompiler c;
    // EXPECT and not ASSERT, so that one failing case still lets the rest of the table run; k.what
    // names the case in the output.
    EXPECT_FALSE(c.Compile(App(k.body))) << k.what;
    EXPECT_EQ(k.message, c.FirstMessage()) << k.what;
  }
}

// The column order of record_structure (none skipped), the older
// file_structure that leaves out the date and time columns, an accepted
// real hysteresis array, an accepted icon, and the strip's height.
TEST_F(JournalSection, AcceptedStructuresIconAndHeight) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(App("    record_structure = new_value, none, text;\n    register_login;\n    icon = 'j.ico';\n"
                            "    array_item index_range = 1, 4; plus_hysteresis = cisla; end_array_item;",
                            "0, 0, 300, 200")))
      << c.FirstMessage();
  // The cast is not checked at run time: jr has to be the journal that App declares.
  auto* j = static_cast<CJournal*>(c.Instrument("jr"));
  ASSERT_NE(j, nullptr);
  // The list new_value, none, text fills slots 0 and 1 with the two columns; none takes no slot,
  // and slot 2 reads ckNone after the last column.
  EXPECT_EQ(j->recordStructure[0], vi_jrnl::ckNewValue);
  EXPECT_EQ(j->recordStructure[1], vi_jrnl::ckText);
  EXPECT_EQ(j->recordStructure[2], vi_jrnl::ckNone);
  EXPECT_TRUE(j->registerLogin);
  EXPECT_FALSE(j->Descriptor.DateItem.Disable) << "record_structure leaves the date column";
  EXPECT_EQ(j->Rect.w, 300);
  EXPECT_EQ(j->Rect.h, 28) << "a strip is 28 pixels high";
  // The journal holds its texts in code page 1250, so they are converted before the comparison
  // with the UTF-8 literals.
  EXPECT_EQ(w32::Cp1250ToUtf8(std::string(j->loginText)), "Přihlášení");
  EXPECT_EQ(w32::Cp1250ToUtf8(std::string(j->invalidLoginText)), "Neúspěšné přihlášení");
  // The body declares no plain item, so this list would fill only if the array_item were expanded
  // over its indexes 1 to 4.
  EXPECT_TRUE(j->itemList.IsEmpty()) << "compiled for editing, templates stay";
  EXPECT_FALSE(j->arrayItemList.IsEmpty());

  vi_basic_test::CSectionCompiler older;
  ASSERT_TRUE(older.Compile(App("    file_structure = text, new_value;"))) << older.FirstMessage();
  auto* o = static_cast<CJournal*>(older.Instrument("jr"));
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->Descriptor.DateItem.Disable);
  EXPECT_TRUE(o->Descriptor.TimeItem.Disable);
  EXPECT_EQ(o->recordStructure[0], vi_jrnl::ckText);
  EXPECT_EQ(o->recordStructure[1], vi_jrnl::ckNewValue);
  EXPECT_EQ(o->recordStructure[2], vi_jrnl::ckNone);
}

// The procedures answer their ids; the event is described only when the
// application implements it or all events are asked for.
TEST_F(JournalSection, ProceduresAndTheirIds) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(App(""))) << c.FirstMessage();
  auto* j = static_cast<CJournal*>(c.Instrument("jr"));
  ASSERT_NE(j, nullptr);
  char declared[32] = "";
  // The first argument is the index of the last character, not the length: "Notify#s" has 8
  // characters and passes 7. An empty name would wrap around to 0xFFFFFFFF. The 31 leaves room for
  // the terminator in declared.
  const auto id = [&](const char* s) { return j->GetIdOfName(qk::DWORD(std::strlen(s)) - 1, s, true, 31, declared); };
  EXPECT_EQ(id("Initialize#"), qk::DWORD(vi_jrnl::prInitialize));
  EXPECT_EQ(id("Notify#sRRRRl"), qk::DWORD(vi_jrnl::prNotify)) << "as an alarm binds it";
  // Every call of id passes the same buffer, so this check has to stay directly after the lookup
  // it belongs to.
  EXPECT_STREQ(declared, "Notify#s**nnl");
  // The name before # matches but the parameter letters stop short, so the lookup finds nothing:
  // the parameters count as part of the name.
  EXPECT_EQ(id("Notify#s"), 0xFFFFFFFFu);
  EXPECT_EQ(j->onChangeId, 0xFFFFFFFFu) << "no OnChange procedure";
  qk_def::TValue result{};
  // Starts non-empty so that the empty text checked at the end shows that Invoke cleared it.
  char err[80] = "x";
  EXPECT_FALSE(j->Invoke(7, nullptr, result, sizeof err - 1, err)) << "an unknown id";
  EXPECT_STREQ(err, "");
}

}  // namespace
}  // namespace journal_section_tests
