// What the archiver, the journal and the backup instrument tell the development
// environment's inspector: the rows of their property groups (keyword,
// hint, defined or not, value, editor and its list), the group rules with
// their parts and flags, and the current item that an item group shows.
// The instruments are compiled from application text with vi_store loaded
// on the test host, and their rules go through the inspector's own
// enumerator.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame_host.h"
#include "qk/cp1250.h"
#include "qk_sdi/edit_panes.h"
#include "qk_vinst/description.h"
#include "section_compiler.h"
#include "store_host.h"
#include "vi_alarm/alarm.h"
#include "vi_jrnl/journal.h"
#include "vi_rcp/recipe.h"
#include "vi_store/archiver.h"

namespace {

using vi_basic_test::CSectionCompiler;

// One rule as the inspector would get it, kept as copies with the texts in UTF-8. Flags on a
// keyword tell whether it is defined, on a group how it stands among its like; Part is the part a
// group opens.
struct TRow {
  qk::DWORD Token = 0;
  qk::DWORD Part = 0;
  std::string Text, Hint;
  std::uint64_t Flags = 0;
  qk::DWORD Editor = 0;
  std::string List;
};

// Receives the rules of one description part as the inspector does.
class CRows : public qk_vinst::IRuleReceiver {
 public:
  // Keyword, Value and Groups hand out pointers and references into this vector. The next call of
  // Of clears it, so results must be used or copied before then.
  std::vector<TRow> Rows;

  // Replaces the rows with those of one part. The enumerator stands between: the instrument
  // describes itself to it, and it calls Rule below for what it passes on.
  void Of(qk_vinst::CInstrument* instrument, qk::DWORD part) {
    Rows.clear();
    qk_vinst::CInspectorEnumerator e;
    e.Init(this);
    instrument->DescribeProperties(part, &e);
  }
  void Rule(qk_desc::TSyntaxToken token, qk::DWORD part, qk::DWORD, const char* text, qk::DWORD, const char* hint,
            std::uint64_t flags, qk_desc::TExclusiveAttributes editor, qk::DWORD, const char* list,
            view::CView* pane) override {
    // The receiver owns a pane as the inspector's cell does.
    if (pane != nullptr) {
      pane->Done();
      delete pane;
    }
    // A null text is stored as an empty string, so the tests compare without asking for null. The
    // conversion from code page 1250 lets the Czech hints match the literals of this source.
    Rows.push_back({qk::DWORD(token), part, w32::Cp1250ToUtf8(text ? text : ""), w32::Cp1250ToUtf8(hint ? hint : ""),
                    flags, qk::DWORD(editor), w32::Cp1250ToUtf8(list ? list : "")});
  }
  // The keyword rule of a word and the value rule after its " = ".
  const TRow* Keyword(const std::string& word) const {
    // A property comes as three rows, such as "mode", the equals sign and its value. The bound i +
    // 2 guarantees that the third row exists, which Value relies on when it steps two ahead. A
    // keyword without an equals sign after it is skipped, and the first match wins.
    for (size_t i = 0; i + 2 < Rows.size(); ++i)
      if (Rows[i].Token == qk_desc::stKeyword && Rows[i].Text == word && Rows[i + 1].Token == qk_desc::stEqual)
        return &Rows[i];
    // An unknown word fails the test but does not stop it. Value and Defined allow for the null; a
    // test that reads the hint directly asserts the keyword first where it may be absent.
    ADD_FAILURE() << "no keyword " << word;
    return nullptr;
  }
  const TRow& Value(const std::string& word) const {
    // The empty row returned for an unknown word. It is static because the function returns a
    // reference, which must outlive the call.
    static const TRow none;
    const TRow* k = Keyword(word);
    return k != nullptr ? *(k + 2) : none;
  }
  // The flag is read from the keyword's row, not from the value two rows further on.
  bool Defined(const std::string& word) const {
    const TRow* k = Keyword(word);
    return k != nullptr && (k->Flags & qk_vinst::rfDefined) != 0;
  }
  // Collects, in the order received, the rules that open a part of their own and those that carry
  // an editing pane.
  std::vector<const TRow*> Groups() const {
    std::vector<const TRow*> out;
    for (const TRow& r : Rows)
      if (r.Token == qk_desc::stBlock || r.Token == qk_desc::stCellPane) out.push_back(&r);
    return out;
  }
};

class Description : public vi_store_test::CStoreHostSuite {};

// The main part of an instrument class. The groups it lists have parts of their own from 0x11
// upwards, and the tests ask for those by number.
constexpr qk::DWORD kTop = qk_vinst::kFirstClassPart;

// Compares a backup with nothing set and one with everything set, row by row. Hints, editors and
// choice lists must be the same for both; the defined flag, the values and the list's flags
// differ.
TEST_F(Description, BackupRowsEmptyAndSet) {
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile("var\n  PUMPA : boolean;\nend_var;\ninstrument\n"
                        "  backup empty; end_backup;\n"
                        "  backup set; file_name = 'zaloha'; mode = restore_only, restore_question;\n"
                        "    list var = PUMPA; end_list;\n  end_backup;\n"
                        "end_instrument;\n"))
      << c.FirstMessage();
  qk_vinst::CInstrument* empty = c.Instrument("empty");
  qk_vinst::CInstrument* set = c.Instrument("set");
  ASSERT_TRUE(empty && set);
  // The choices of the bit set editor, one check box for each word the mode can hold. They are
  // offered in full whatever the instrument has set.
  const std::string modes = "checkb{backup_only};checkb{restore_only};checkb{restore_question}";
  struct TCase {
    qk_vinst::CInstrument* B;
    bool Defined;
    std::string File, Mode;
    // The expected flags of the list row: 1 for a backup without a list, 3 for one with an entry,
    // so the added 2 marks it as defined.
    std::uint64_t ListFlags;
  } cases[] = {{empty, false, "''", "", 1}, {set, true, "'zaloha'", "restore_only, restore_question", 3}};
  CRows r;
  for (const TCase& k : cases) {
    r.Of(k.B, kTop);
    const std::string label = k.Defined ? "set" : "empty";
    // Asserted before the lines that follow, since they use the returned pointer without a check.
    ASSERT_NE(r.Keyword("file_name"), nullptr) << label;
    EXPECT_EQ(r.Keyword("file_name")->Hint, "Jméno souboru");
    EXPECT_EQ(r.Defined("file_name"), k.Defined) << label;
    // A file name that is not set still shows as a pair of quotes, while an unset mode shows as
    // nothing.
    EXPECT_EQ(r.Value("file_name").Text, k.File) << label;
    EXPECT_EQ(r.Value("file_name").Editor, qk::DWORD(qk_desc::eaFile));
    EXPECT_EQ(r.Value("file_name").List, "*.cbk");
    ASSERT_NE(r.Keyword("mode"), nullptr) << label;
    EXPECT_EQ(r.Keyword("mode")->Hint, "Definice módu");
    EXPECT_EQ(r.Defined("mode"), k.Defined) << label;
    EXPECT_EQ(r.Value("mode").Text, k.Mode) << label;
    EXPECT_EQ(r.Value("mode").Editor, qk::DWORD(qk_desc::eaBitset));
    EXPECT_EQ(r.Value("mode").List, modes);
    // The list is the last row: a rule of its own for the list editor.
    ASSERT_FALSE(r.Rows.empty());
    // Refers into the rows, so it may be used just until the loop below asks for another part.
    const TRow& list = r.Rows.back();
    EXPECT_EQ(list.Token, qk::DWORD(qk_desc::stCellPane)) << label;
    EXPECT_EQ(list.Part, kTop);
    EXPECT_EQ(list.Text, "var");
    EXPECT_EQ(list.Hint, "Seznam zálohovaných proměnných");
    EXPECT_EQ(list.Flags, k.ListFlags) << label;
    // Nothing below the class's first part, nor in a part it lacks.
    for (qk::DWORD part : {qk_vinst::kCommonPart, kTop + 1}) {
      // A part number that the class does not describe gives no rows and no failure.
      r.Of(k.B, part);
      EXPECT_TRUE(r.Rows.empty()) << label << " part " << part;
    }
  }
}

// The list is written back by the development environment: whole arrays,
// one index and scalars, in order, and the written text compiles to the
// same list (written again the same); an empty list writes no block.
TEST_F(Description, BackupListIsWrittenBack) {
  // The list mixes the forms an entry can take: a scalar, one index of an array, the whole array
  // and a string. The second backup has no list, so the written text shows what an empty one
  // leaves.
  const std::string app =
      "var\n  PUMPA : boolean;\n  pole : array[ 1..3 ] of real;\n  s1 : string;\nend_var;\ninstrument\n"
      "  backup set; file_name = 'zaloha';\n    list var = PUMPA; var = pole[ 2 ]; var = pole; var = s1; end_list;\n"
      "  end_backup;\n  backup empty; file_name = 'jina'; end_backup;\nend_instrument;\n";
  // The text is compiled, written, compiled from the written form and written again. Equal results
  // mean that the first writing lost nothing that the second compilation needed.
  const vi_basic_test::TWrittenBack trip = vi_basic_test::WriteBack(app);
  ASSERT_TRUE(trip.Ok) << trip.Message;
  EXPECT_EQ(trip.First, trip.Second);
  // The written text without blanks: one block, its entries in order.
  std::string compact;
  // Blanks and carriage returns go, line feeds stay. The comparison then ignores indentation and
  // spacing but still sees the order of the lines and where one ends.
  for (char ch : trip.First)
    if (ch != ' ' && ch != '\r') compact += ch;
  const std::string block = "\nlist\nvar=PUMPA;\nvar=pole[2];\nvar=pole;\nvar=s1;\nend_list;\n";
  // The second search starts one character after the first match, so it can find just another
  // block. Had the first search failed, at + 1 would wrap to 0 and the whole text would be
  // searched.
  const std::size_t at = compact.find(block);
  EXPECT_NE(at, std::string::npos) << trip.First;
  EXPECT_EQ(compact.find("\nlist\n", at + 1), std::string::npos) << "the empty list wrote a block\n" << trip.First;
}

using vi_store_test::CPaneText;

// The inspector's list pane of a backup, written against an application:
// its entries in order as one block, those whose element the application
// no longer has left out, and nothing at all when none is left.
TEST_F(Description, BackupListPaneWritesTheBlock) {
  CSectionCompiler made;
  ASSERT_TRUE(made.Compile("var\n  PUMPA : boolean;\n  pole : array[ 1..3 ] of real;\n  s1 : string;\nend_var;\n"
                           "instrument\n  backup b; list var = PUMPA; var = pole[ 2 ]; var = s1; end_list; end_backup;\n"
                           "end_instrument;\n"))
      << made.FirstMessage();
  // Keeps the pane that CRows would destroy, as this test works on the pane itself. Ownership
  // passes to the test, which ends it with Done and delete at the bottom.
  struct : qk_vinst::IRuleReceiver {
    view::CView* Pane = nullptr;
    void Rule(qk_desc::TSyntaxToken token, qk::DWORD, qk::DWORD, const char*, qk::DWORD, const char*, std::uint64_t,
              qk_desc::TExclusiveAttributes, qk::DWORD, const char*, view::CView* p) override {
      // Panes that come with other tokens are not taken; of several with this token the last would
      // stay.
      if (token == qk_desc::stCellPane) Pane = p;
    }
  } receiver;
  qk_vinst::CInspectorEnumerator e;
  e.Init(&receiver);
  made.Instrument("b")->DescribeProperties(kTop, &e);
  // The cast checks the pane's class and also yields null when no pane arrived, so one assertion
  // covers both.
  auto* pane = dynamic_cast<qk_sdi::CCellEditPane*>(receiver.Pane);
  ASSERT_NE(pane, nullptr);
  // The list has entries, so the pane counts as defined from the start. Nothing was edited, so it
  // is not modified.
  EXPECT_TRUE(pane->IsDefined());
  EXPECT_FALSE(pane->IsModified());
  char cell[64] = "";
  // The size is given as the highest index, 63 for the 64 bytes, which leaves room for the
  // terminator.
  pane->GetCellString(sizeof cell - 1, cell);
  EXPECT_STREQ(cell, "list");
  pane->GetParametrCellString(sizeof cell - 1, cell);
  EXPECT_STREQ(cell, "...");
  // The applications shrink from case to case: with PUMPA, pole and s1 the three entries stay,
  // with pole alone one stays, with none of them the text is empty. The last case has no bare
  // "list" and "end_list" either.
  struct TCase {
    const char* Vars;
    std::string Written;
  } cases[] = {
      {"  PUMPA : boolean;\n  pole : array[ 1..3 ] of real;\n  s1 : string;\n",
       "list\nvar = PUMPA;\nvar = pole[ 2 ];\nvar = s1;\nend_list"},
      {"  pole : array[ 1..3 ] of real;\n", "list\nvar = pole[ 2 ];\nend_list"},
      {"  jina : boolean;\n", ""},
  };
  for (const TCase& k : cases) {
    CSectionCompiler now;
    ASSERT_TRUE(now.Compile(std::string("var\n") + k.Vars + "end_var;\n")) << now.FirstMessage();
    CPaneText out;
    // One pane is written against three applications. PrepareWriteSelf is given the application
    // whose elements count and so has to run again before each WriteSelf, which merely puts out
    // the text.
    pane->PrepareWriteSelf(0, &now, &out, nullptr);
    pane->WriteSelf(&out);
    EXPECT_EQ(out.Text, k.Written) << k.Vars;
  }
  pane->Done();
  delete pane;
}

// Goes through the archiver's three parts: the main one, the item group at 0x11 and the colours at
// 0x12. Each is read for an instrument where little or nothing is set, then for one with items, or
// for the current item.
TEST_F(Description, ArchiverTopItemsAndColors) {
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile("var\n  gate : boolean;\n  done : boolean;\nend_var;\ninstrument\n"
                        "  archiver bare; end_archiver;\n"
                        "  archiver full; condition = gate; output = done;\n"
                        "    item name = 'A'; type = numeric; length = 6; dec_places = 1; expression = 2.5; end_item;\n"
                        "    item name = 'B'; type = character; length = 10; expression = 'x'; end_item;\n"
                        "    item name = 'C'; type = logical; length = 1; expression = gate; end_item;\n"
                        "    colors; text = red; end_colors;\n"
                        "  end_archiver;\n"
                        "end_instrument;\n"))
      << c.FirstMessage();
  // The casts give access to the item list, which the test needs for choosing the current item.
  // The names in the compiled text decide the class, so both must be archivers there.
  auto* bare = static_cast<vi_store::CArchiver*>(c.Instrument("bare"));
  auto* full = static_cast<vi_store::CArchiver*>(c.Instrument("full"));
  ASSERT_TRUE(bare && full);
  CRows r;

  // Without anything set: condition and output undefined, one item group
  // rule of flags 4, the colours group with the defaults' flags.
  r.Of(bare, kTop);
  ASSERT_NE(r.Keyword("condition"), nullptr);
  EXPECT_EQ(r.Keyword("condition")->Hint, "Podmínka pro povolení činnosti přístroje");
  EXPECT_FALSE(r.Defined("condition"));
  EXPECT_EQ(r.Keyword("output")->Hint, "Datový element, který bude nastaven na true po provedeném zápisu do souboru");
  EXPECT_FALSE(r.Defined("output"));
  // The mask drops the low four bits and whatever lies above bit 31, so this compares the middle
  // of the value's flags and leaves the others open.
  EXPECT_EQ(r.Value("output").Flags & 0xFFFFFFF0u, 0x170010u);
  std::vector<const TRow*> groups = r.Groups();
  ASSERT_GE(groups.size(), 2u);
  // The colours come last and the item rule directly before them, hence the second from the end.
  // The size was asserted above, so the index cannot wrap.
  const TRow& item = *groups[groups.size() - 2];
  EXPECT_EQ(item.Text, "item");
  EXPECT_EQ(item.Part, 0x11u);
  EXPECT_EQ(item.Hint, "Definice archivovaných položek");
  EXPECT_EQ(item.Flags, 4u);
  EXPECT_EQ(groups.back()->Text, "colors");
  EXPECT_EQ(groups.back()->Part, 0x12u);
  EXPECT_EQ(groups.back()->Hint, "Nastavení barev");
  // 0x80000000 is the value with no colour changed. The full archiver below sets one colour and
  // gets 0x80000002, so here too the 2 means that something is defined.
  EXPECT_EQ(groups.back()->Flags, 0x80000000u);
  // The item group of an archiver without items: every row undefined.
  r.Of(bare, 0x11);
  // 0x11 is the part the item rule above announced. Asking for it with no item present still gives
  // the rows, so the inspector can offer them for a first item.
  for (const char* word : {"name", "type", "length", "dec_places", "expression"}) EXPECT_FALSE(r.Defined(word)) << word;
  EXPECT_EQ(r.Keyword("length")->Hint, "Délka položky včetně desetinné čárky");

  // Set: the condition and output shown, one item rule per item (6, then
  // 10), the colours group changed.
  r.Of(full, kTop);
  EXPECT_TRUE(r.Defined("condition"));
  EXPECT_EQ(r.Value("condition").Text, "gate");
  EXPECT_TRUE(r.Defined("output"));
  EXPECT_EQ(r.Value("output").Text, "done");
  // The vector is filled anew, because its old pointers went into rows that the last call of Of
  // has cleared.
  groups = r.Groups();
  std::vector<std::uint64_t> itemFlags;
  for (const TRow* g : groups)
    if (g->Text == "item") itemFlags.push_back(g->Flags);
  // 6 is 4 + 2 and 10 is 8 + 2. The empty archiver's single rule had 4, so the 2 comes with a
  // defined item, the 4 with the first rule and the 8 with the ones that follow it.
  EXPECT_EQ(itemFlags, (std::vector<std::uint64_t>{6, 10, 10}));
  EXPECT_EQ(groups.back()->Flags, 0x80000002u);

  // The item group shows the current item: each value defined when set.
  struct TItem {
    int Index;
    std::string Name, Type;
    bool TypeSet, LengthSet, DecimalsSet;
  } items[] = {{0, "'A'", "numeric", true, true, true}, {1, "'B'", "character", true, true, false},
               {2, "'C'", "logical", true, true, false}};
  for (const TItem& k : items) {
    // Walks to the item by its index: 0 stays at 'A', 2 takes two steps to 'C'. Locate then makes
    // it the current one, and the group's rows are read from that item.
    vlist::CListElem* e = full->Items.first;
    for (int i = 0; i < k.Index; ++i) e = e->next;
    full->Items.Locate(e);
    r.Of(full, 0x11);
    EXPECT_TRUE(r.Defined("name")) << k.Name;
    EXPECT_EQ(r.Value("name").Text, k.Name);
    EXPECT_EQ(r.Defined("type"), k.TypeSet) << k.Name;
    if (k.TypeSet) {
      EXPECT_EQ(r.Value("type").Text, k.Type);
    }
    EXPECT_EQ(r.Value("type").List, "character;numeric;logical;date");
    EXPECT_EQ(r.Defined("length"), k.LengthSet) << k.Name;
    // Items B and C give no decimal places, so the row is there but undefined. This also shows
    // that nothing of the item shown before is left in the rows.
    EXPECT_EQ(r.Defined("dec_places"), k.DecimalsSet) << k.Name;
    EXPECT_TRUE(r.Defined("expression")) << k.Name;
  }
  EXPECT_EQ(r.Keyword("dec_places")->Hint, "Počet desetinných míst numerické položky");
  EXPECT_EQ(r.Keyword("expression")->Hint, "Výraz, jehož vyhodnocením bude získána archivovaná hodnota");

  // The colours group: eleven colours, only the text colour defined;
  // button_up_background carries the top-shadow wording.
  r.Of(full, 0x12);
  // Counts keywords and not rows, as a colour takes several rows: its word, the equals sign and
  // its value.
  int colors = 0;
  for (const TRow& row : r.Rows)
    if (row.Token == qk_desc::stKeyword) ++colors;
  EXPECT_EQ(colors, 11);
  EXPECT_TRUE(r.Defined("text"));
  EXPECT_FALSE(r.Defined("background"));
  EXPECT_FALSE(r.Defined("button_down_bottom_shadow"));
  EXPECT_EQ(r.Keyword("button_up_background")->Hint, "Barva horního stínu tlačítka");
  EXPECT_EQ(r.Keyword("select")->Hint, "Barva výběrového rámečku");
}

// The journal's top level (the record structure's four choices, changed
// when they differ from text, old_value, new_value, operator), one group
// per item and template, the item, mask and array groups of the current
// element with their hints, and the colours.
TEST_F(Description, JournalTopItemsTemplatesAndColors) {
  // The full journal has two plain items, one mask template and one array template, so each of the
  // three lists has something to locate. Its record structure names two columns in another order
  // than the default.
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile("var\n  gate : boolean; r : real; pole : array[ 1..4 ] of real;\nend_var;\ninstrument\n"
                        "  journal bare; end_journal;\n"
                        "  journal full; condition = gate; register_login = true;\n"
                        "    record_structure = new_value, text;\n"
                        "    item text = 'A'; expression = r; plus_hysteresis = 1; end_item;\n"
                        "    item text = 'B'; expression = gate; text_for_true = 'ano'; end_item;\n"
                        "    mask_item text = 'M'; expression = 'r*'; end_mask_item;\n"
                        "    array_item index_range = 2, 3; expression = pole; end_array_item;\n"
                        "    colors; select = red; end_colors;\n"
                        "  end_journal;\n"
                        "end_instrument;\n"))
      << c.FirstMessage();
  auto* bare = static_cast<vi_jrnl::CJournal*>(c.Instrument("bare"));
  auto* full = static_cast<vi_jrnl::CJournal*>(c.Instrument("full"));
  ASSERT_TRUE(bare && full);
  CRows r;
  // Both helpers read whatever part was asked for last, so they are called after Of. They return
  // copies, which stay valid when the rows are replaced.
  const auto choices = [&] {
    std::vector<std::string> out;
    for (const TRow& row : r.Rows)
      if (row.Token == qk_desc::stChoice) out.push_back(row.Text);
    return out;
  };
  // Puts a group into one line of word, part, flags and hint, such as "item 17 4" and its hint.
  // The numbers are decimal: part 17 is 0x11, and 2147483648 is 0x80000000.
  const auto groups = [&] {
    std::vector<std::string> out;
    for (const TRow* g : r.Groups())
      out.push_back(g->Text + " " + std::to_string(g->Part) + " " + std::to_string(g->Flags) + " " + g->Hint);
    return out;
  };

  r.Of(bare, kTop);
  EXPECT_EQ(r.Keyword("condition")->Hint, "Podmínka pro povolení zápisu do archivního souboru");
  EXPECT_EQ(r.Keyword("initialize")->Hint, "Inicializace provozního deníku");
  EXPECT_EQ(r.Keyword("register_login")->Hint, "Registrovat přihlašování a odhlašování obsluhy");
  EXPECT_EQ(r.Keyword("record_structure")->Hint, "Pořadí položek v záznamu v databázovém souboru");
  EXPECT_FALSE(r.Defined("condition"));
  EXPECT_FALSE(r.Defined("register_login"));
  // The four choices are shown although none was written in the text; the property counts as
  // undefined while they equal the default order.
  EXPECT_FALSE(r.Defined("record_structure")) << "the default order";
  EXPECT_EQ(choices(), (std::vector<std::string>{"text", "old_value", "new_value", "operator"}));
  EXPECT_EQ(r.Value("record_structure").List, "none;text;old_value;new_value;operator");
  const std::vector<std::string> bareGroups = groups();
  ASSERT_GE(bareGroups.size(), 4u);
  // Compares the last four groups, so groups that come before them do not matter. The size is
  // asserted first, since end() - 4 needs that many elements.
  EXPECT_EQ(std::vector<std::string>(bareGroups.end() - 4, bareGroups.end()),
            (std::vector<std::string>{"item 17 4 Definice sledovaných změn",
                                      "mask_item 18 4 Definice sledovaných změn pomocí masek",
                                      "array_item 19 4 Definice sledovaných změn pomocí polí",
                                      "colors 20 2147483648 Nastavení barev"}));

  r.Of(full, kTop);
  EXPECT_TRUE(r.Defined("condition"));
  EXPECT_EQ(r.Value("condition").Text, "gate");
  EXPECT_TRUE(r.Defined("register_login"));
  EXPECT_TRUE(r.Defined("record_structure"));
  // Two columns were written and four places exist, so the rest is filled with "none". An order
  // that differs from the default makes the property defined.
  EXPECT_EQ(choices(), (std::vector<std::string>{"new_value", "text", "none", "none"}));
  const std::vector<std::string> fullGroups = groups();
  ASSERT_GE(fullGroups.size(), 5u);
  // The numbering starts again for each kind: the second item has 10, but the mask and array
  // templates, being the first of theirs, have 6. The colours end in 2147483650, which is
  // 0x80000002.
  EXPECT_EQ(std::vector<std::string>(fullGroups.end() - 5, fullGroups.end()),
            (std::vector<std::string>{"item 17 6 Definice sledovaných změn", "item 17 10 Definice sledovaných změn",
                                      "mask_item 18 6 Definice sledovaných změn pomocí masek",
                                      "array_item 19 6 Definice sledovaných změn pomocí polí",
                                      "colors 20 2147483650 Nastavení barev"}));

  // The second item is current: its texts and expressions.
  full->itemList.Locate(full->itemList.first->next);
  r.Of(full, 0x11);
  EXPECT_EQ(r.Value("text").Text, "'B'");
  EXPECT_EQ(r.Value("expression").Text, "gate");
  // The hysteresis belongs to item A. That it is undefined here shows that the rows follow the
  // current item and not the first.
  EXPECT_FALSE(r.Defined("plus_hysteresis"));
  EXPECT_EQ(r.Value("text_for_true").Text, "'ano'");
  EXPECT_FALSE(r.Defined("text_for_false"));
  const std::pair<const char*, const char*> itemHints[] = {
      {"text", "Textový popis sledované události"},
      {"expression", "Výraz, jehož vyhodnocením bude získána sledovaná hodnota"},
      {"condition", "Podmínka pro sledování změny hodnoty"},
      {"plus_hysteresis", "Plus hystereze pro numerické veličiny"},
      {"minus_hysteresis", "Minus hystereze pro numerické veličiny"},
      {"text_for_true", "Text, který bude zapsán, pokud bude výsledek výrazu true"},
      {"text_for_false", "Text, který bude zapsán, pokud bude výsledek výrazu false"}};
  for (const auto& [word, hint] : itemHints) EXPECT_EQ(r.Keyword(word)->Hint, hint) << word;

  // The mask template: its masks as texts, the hints by key.
  full->maskItemList.Locate(full->maskItemList.first);
  r.Of(full, 0x12);
  // A mask is a text and so keeps its quotes, unlike the expression of the array template below,
  // which shows the bare name of the array.
  EXPECT_EQ(r.Value("expression").Text, "'r*'");
  EXPECT_EQ(r.Keyword("expression")->Hint, "vi_store_._KW_MaskItemJournalExpression");
  EXPECT_EQ(r.Keyword("minus_hysteresis")->Hint, "vi_store_._KW_MaskItemJournalMinusHysteresis");
  EXPECT_EQ(r.Keyword("text_for_false")->Hint, "Text, který bude zapsán, pokud bude výsledek výrazu false");

  // The array template: the index range and the array.
  full->arrayItemList.Locate(full->arrayItemList.first);
  r.Of(full, 0x13);
  EXPECT_TRUE(r.Defined("index_range"));
  EXPECT_EQ(r.Keyword("index_range")->Hint, "Rozsah indexů pole");
  // The range 2, 3 comes as separate values. The row right after the equals sign holds the first
  // index and has a hint of its own.
  EXPECT_EQ(r.Value("index_range").Text, "2");
  EXPECT_EQ(r.Value("index_range").Hint, "První index pole");
  EXPECT_EQ(r.Value("expression").Text, "pole");
  EXPECT_FALSE(r.Defined("condition"));

  // The colours: eleven, only select defined.
  r.Of(full, 0x14);
  int colors = 0;
  for (const TRow& row : r.Rows)
    if (row.Token == qk_desc::stKeyword) ++colors;
  // The number of colours stays the same whatever is set; one changed colour makes just its own
  // row defined.
  EXPECT_EQ(colors, 11);
  EXPECT_TRUE(r.Defined("select"));
  EXPECT_FALSE(r.Defined("text"));
  EXPECT_EQ(r.Keyword("button_down_background")->Hint, "Barva horního stínu stisknutého tlačítka");
}

// The alarm's main group in its order: the record structure's default
// (not defined: classify, text, value, operator, priority and two none),
// the message content's list ending in ";", the groups of an instrument
// without definitions (three empty entries) and with them, the colour
// group defined by one changed colour; the item group's hints (the
// expression's the same as the finish condition's), the mask and array
// groups' rules, and the colour hints.
TEST_F(Description, AlarmGroupsHintsAndDefaults) {
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile("var\n  a : boolean; v : real; p : array[ 1..3 ] of boolean;\nend_var;\ninstrument\n"
                        "  alarm bare; end_alarm;\n"
                        "  alarm full; content = tool_bar; record_structure = text, priority; sort_mode = by_rise;\n"
                        "    item text = 'A'; group = 'G'; priority = 2; condition = a; expression = v;\n"
                        "      rise_action = write, set_channel; end_item;\n"
                        "    item text = 'B'; condition = a; end_item;\n"
                        "    mask_item text = 'M'; condition = 'a*'; end_mask_item;\n"
                        "    array_item index_range = 1, 3; condition = p; end_array_item;\n"
                        "    colors; list_box = red; end_colors;\n"
                        "  end_alarm;\n"
                        "end_instrument;\n"))
      << c.FirstMessage();
  // The plain class is enough for the empty alarm, as it is merely described. The full one is cast
  // because the test moves through its lists.
  qk_vinst::CInstrument* bare = c.Instrument("bare");
  auto* full = static_cast<vi_alarm::CAlarm*>(c.Instrument("full"));
  ASSERT_TRUE(bare && full);
  CRows r;
  // Collects the texts of one kind of row, for keywords and choices alike, from the part asked for
  // last.
  const auto words = [&](qk::DWORD token) {
    std::vector<std::string> out;
    for (const TRow& row : r.Rows)
      if (row.Token == token) out.push_back(row.Text);
    return out;
  };
  const auto groups = [&] {
    std::vector<std::string> out;
    for (const TRow* g : r.Groups())
      out.push_back(g->Text + " " + std::to_string(g->Part) + " " + std::to_string(g->Flags) + " " + g->Hint);
    return out;
  };

  r.Of(bare, 0x10);
  const std::vector<std::string> keywords = words(qk_desc::stKeyword);
  ASSERT_GE(keywords.size(), 10u);
  // Compares the first ten keywords with their order; properties that follow receivers are left
  // open.
  EXPECT_EQ(std::vector<std::string>(keywords.begin(), keywords.begin() + 10),
            (std::vector<std::string>{"content", "record_structure", "message_content", "font", "sort_mode",
                                      "condition", "output", "journal", "disable_backup", "receivers"}));
  EXPECT_EQ(r.Keyword("content")->Hint, "Vzhled přístroje");
  EXPECT_FALSE(r.Defined("content"));
  EXPECT_FALSE(r.Defined("record_structure")) << "the default structure";
  EXPECT_FALSE(r.Defined("sort_mode"));
  EXPECT_FALSE(r.Defined("journal"));
  const std::vector<std::string> choices = words(qk_desc::stChoice);
  ASSERT_GE(choices.size(), 19u);
  // The choice rows of several properties follow one another in one list, so the places are
  // counted: 0 is the content, 1 to 7 the seven columns of the record structure, and the message
  // content begins at 8. The content is a single row that holds both its words.
  EXPECT_EQ(choices[0], "tool_bar, list_box") << "the content's value";
  EXPECT_EQ(std::vector<std::string>(choices.begin() + 1, choices.begin() + 8),
            (std::vector<std::string>{"classify", "text", "value", "operator", "priority", "none", "none"}));
  EXPECT_EQ(std::vector<std::string>(choices.begin() + 8, choices.begin() + 13),
            (std::vector<std::string>{"rise_date", "rise_time", "priority", "text", "operator"}));
  EXPECT_EQ(r.Value("message_content").List,
            "none;rise_date;rise_time;finish_date;finish_time;confirm_date;confirm_time;group;text;value;operator;"
            "priority;");
  EXPECT_EQ(r.Value("record_structure").List, "none;classify;group;alarm_id;text;value;operator;priority");
  EXPECT_EQ(r.Keyword("output")->Hint, "Datový element, na který bude nastavován počet aktivních alarmů");
  EXPECT_EQ(r.Keyword("disable_backup")->Hint, "Nezálohovat aktivní a nepotvrzené alarmy při ukončení aplikace");
  const std::vector<std::string> bareGroups = groups();
  ASSERT_GE(bareGroups.size(), 5u);
  // The part numbers run on from 17. The synchronizing group has flags 0, where the empty item,
  // mask and array groups have 4.
  EXPECT_EQ(std::vector<std::string>(bareGroups.end() - 5, bareGroups.end()),
            (std::vector<std::string>{"synchronize 17 0 Parametry pro synchronizaci alarmů",
                                      "item 18 4 Definice alarmů", "mask_item 19 4 Definice alarmů pomocí masek",
                                      "array_item 20 4 Definice alarmů pomocí polí",
                                      "colors 21 2147483648 Nastavení barev"}));

  r.Of(full, 0x10);
  EXPECT_TRUE(r.Defined("content"));
  EXPECT_TRUE(r.Defined("record_structure"));
  EXPECT_TRUE(r.Defined("sort_mode"));
  const std::vector<std::string> fullGroups = groups();
  ASSERT_GE(fullGroups.size(), 5u);
  // With two items there is one group more, so the last five now begin at the first item and the
  // synchronizing group falls outside the comparison.
  EXPECT_EQ(std::vector<std::string>(fullGroups.end() - 5, fullGroups.end()),
            (std::vector<std::string>{"item 18 6 Definice alarmů", "item 18 10 Definice alarmů",
                                      "mask_item 19 6 Definice alarmů pomocí masek",
                                      "array_item 20 6 Definice alarmů pomocí polí",
                                      "colors 21 2147483650 Nastavení barev"}));

  // The first item: its values, its hints and the rise action's editors.
  full->items.Locate(full->items.first);
  r.Of(full, 0x12);
  EXPECT_EQ(r.Value("text").Text, "'A'");
  EXPECT_TRUE(r.Defined("priority"));
  // Item A has a rise action and no finish action, so the pair shows that the two are judged
  // apart.
  EXPECT_TRUE(r.Defined("rise_action"));
  EXPECT_FALSE(r.Defined("finish_action"));
  // Compares the two hints with each other and not with a text, so the wording may change as long
  // as they stay the same.
  EXPECT_EQ(r.Keyword("expression")->Hint, r.Keyword("finish_condition")->Hint);
  EXPECT_EQ(r.Keyword("priority")->Hint, "Priorita alarmu (0 = bez priority, 1 = nejvyšší priorita)");
  EXPECT_EQ(r.Keyword("rise_time")->Hint, "Čas, po který musí být podmínka platná, aby vznikl alarm");
  EXPECT_EQ(r.Keyword("confirm_output")->Hint,
            "Výstupní datový element, který bude nastaven na true po potvrzení alarmu");

  // The mask template: masks as texts without hints; the array template's
  // index range.
  full->maskItems.Locate(full->maskItems.first);
  r.Of(full, 0x13);
  // The quotes show that the mask is held as a text; the array template further down shows its
  // condition as the bare name p.
  EXPECT_EQ(r.Value("condition").Text, "'a*'");
  EXPECT_EQ(r.Keyword("condition")->Hint, "");
  EXPECT_EQ(r.Keyword("group")->Hint, "Skupina alarmů");
  EXPECT_EQ(r.Keyword("confirm_output")->Hint, "") << "hints of the outputs only in the template entry";
  full->arrayItems.Locate(full->arrayItems.first);
  r.Of(full, 0x14);
  EXPECT_TRUE(r.Defined("index_range"));
  // The text gives 1, 3 as the range, and the row after the equals sign carries the 1 with its own
  // hint.
  EXPECT_EQ(r.Value("index_range").Text, "1");
  EXPECT_EQ(r.Value("index_range").Hint, "První index pole");
  EXPECT_EQ(r.Value("condition").Text, "p");

  // The colours: sixteen, only list_box defined.
  r.Of(full, 0x15);
  // The alarm has sixteen colours where the archiver and the journal have eleven. One of them is
  // set in the text, and active_alarm stands for those left alone.
  EXPECT_EQ(words(qk_desc::stKeyword).size(), 16u);
  EXPECT_TRUE(r.Defined("list_box"));
  EXPECT_FALSE(r.Defined("active_alarm"));
  EXPECT_EQ(r.Keyword("list_box")->Hint, "Barva pozadí seznamu");
  EXPECT_EQ(r.Keyword("button_up_background")->Hint, "Barva horního stínu tlačítka");
  EXPECT_EQ(r.Keyword("inactive_confirmed_alarm")->Hint, "Barva neaktivního potvrzeného alarmu");
}


// The recipe's main group in its order with its hints, the item groups of
// a recipe without items (one empty entry) and with two, the colour group
// defined by one changed colour; an item's entries with what they define,
// the template's hints with no item current, and the colour hints.
TEST_F(Description, RecipeTopItemsTemplateAndColors) {
  // The first item has a label and is protected but has no position; the second has a position, an
  // input and an upper limit but no label. Together they show rows both defined and undefined for
  // the same words.
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile("var\n  r : real; b : boolean;\nend_var;\ninstrument\n"
                        "  recipe bare; end_recipe;\n"
                        "  recipe full; data_file = 'recepty'; record_number = r; data_updated = b;\n"
                        "    item name = jmeno; type = character; length = 10; label_text = 'Jméno'; protect; end_item;\n"
                        "    item name = cislo; type = numeric; length = 6; dec_places = 2; range_to = 500;\n"
                        "      position = 10, 20, 80, 24; input = r; end_item;\n"
                        "    colors paper = 0, 0, 255; end_colors;\n"
                        "  end_recipe;\n"
                        "end_instrument;\n"))
      << c.FirstMessage();
  auto* bare = static_cast<vi_rcp::CRecipe*>(c.Instrument("bare"));
  auto* full = static_cast<vi_rcp::CRecipe*>(c.Instrument("full"));
  ASSERT_TRUE(bare && full);
  CRows r;
  // Takes the keywords that have an equals sign after them, by the same rule as CRows::Keyword, so
  // a keyword that stands alone does not appear in the compared lists.
  const auto keywords = [&] {
    std::vector<std::string> out;
    for (std::size_t i = 0; i + 1 < r.Rows.size(); ++i)
      if (r.Rows[i].Token == qk_desc::stKeyword && r.Rows[i + 1].Token == qk_desc::stEqual)
        out.push_back(r.Rows[i].Text);
    return out;
  };
  const auto groups = [&] {
    std::vector<std::string> out;
    for (const TRow* g : r.Groups())
      out.push_back(g->Text + " " + std::to_string(g->Part) + " " + std::to_string(g->Flags) + " " + g->Hint);
    return out;
  };

  r.Of(bare, kTop);
  // Compares the whole list, unlike the alarm's test: a property added to the recipe, or moved,
  // fails here until the list is brought in line.
  EXPECT_EQ(keywords(), (std::vector<std::string>{"data_file", "pane_file", "dv_id", "font", "record_number",
                                                  "create_record", "delete_record", "record_set", "records_count",
                                                  "data_update", "data_updated", "file_update", "file_updated",
                                                  "input_mode", "receivers"}));
  const std::pair<const char*, const char*> topHints[] = {
      {"data_file", "Databázový soubor receptury"},
      {"pane_file", "Soubor pro podklad panelu"},
      {"dv_id", "DataView, pro zobrazování podkladu panelu"},
      {"font", "Písmo"},
      {"record_number", "Numerický výraz pro číslo záznamu"},
      {"create_record", "Logický výraz pro podmínku"},
      {"record_set", "Výstupní datový element"},
      {"input_mode", "Logický výraz pro řízení směru toku dat"},
      {"receivers", "Seznam objektů přijímajících zprávy"}};
  for (const auto& [word, hint] : topHints) EXPECT_EQ(r.Keyword(word)->Hint, hint) << word;
  EXPECT_FALSE(r.Defined("data_file"));
  EXPECT_FALSE(r.Defined("font")) << "the default font";
  // The full list of groups, since a recipe has no others: one empty item rule and the colours.
  EXPECT_EQ(groups(), (std::vector<std::string>{"item 17 4 Definice položek receptury",
                                                "colors 18 2147483648 Nastavení barev"}));

  r.Of(full, kTop);
  EXPECT_TRUE(r.Defined("data_file"));
  EXPECT_TRUE(r.Defined("record_number"));
  EXPECT_EQ(r.Value("record_number").Text, "r");
  EXPECT_TRUE(r.Defined("data_updated"));
  // The text sets data_file, record_number and data_updated. The count of records is not among
  // them, so its row stays undefined.
  EXPECT_FALSE(r.Defined("records_count"));
  EXPECT_EQ(groups(), (std::vector<std::string>{"item 17 6 Definice položek receptury",
                                                "item 17 10 Definice položek receptury",
                                                "colors 18 2147483650 Nastavení barev"}));

  // The second item current: what it defines.
  full->items.Locate(full->items.first->next);
  r.Of(full, 17);
  EXPECT_EQ(keywords(), (std::vector<std::string>{"name", "type", "length", "dec_places", "range_from", "range_to",
                                                  "position", "label_pos", "label_text", "input", "output",
                                                  "protect"}));
  EXPECT_EQ(r.Keyword("name")->Hint, "Jméno položky");
  EXPECT_EQ(r.Keyword("length")->Hint, "Délku položky");
  EXPECT_EQ(r.Value("type").List, "character;numeric;logical;date");
  // These seven words and the five below make up the twelve rows of the item, so each row is
  // checked one way or the other. range_from stays undefined although range_to is set.
  for (const char* word : {"name", "type", "length", "dec_places", "range_to", "position", "input"})
    EXPECT_TRUE(r.Defined(word)) << word;
  for (const char* word : {"range_from", "label_pos", "label_text", "output", "protect"})
    EXPECT_FALSE(r.Defined(word)) << word;
  full->items.Locate(full->items.first);
  // The same part read again after moving to the first item: protect and the label are now
  // defined, which they were not for the second.
  r.Of(full, 17);
  EXPECT_TRUE(r.Defined("protect"));
  EXPECT_TRUE(r.Defined("label_text"));
  EXPECT_FALSE(r.Defined("position")) << "placed by the form";

  // No item current: the template's hints, nothing defined.
  r.Of(bare, 17);
  EXPECT_EQ(r.Keyword("name")->Hint, "Jméno databázové položky");
  EXPECT_EQ(r.Keyword("length")->Hint, "Délka položky včetně desetinné čárky");
  EXPECT_EQ(r.Keyword("dec_places")->Hint, "Počet desetinných míst numerické položky");
  for (const char* word : {"name", "type", "length", "range_from", "range_to", "position", "protect"})
    EXPECT_FALSE(r.Defined(word)) << word;

  r.Of(full, 18);
  // Part 18 is the colours group. It has eight words, and the one set in the text as three
  // numbers, paper, is defined while ink is not.
  EXPECT_EQ(keywords().size(), 8u);
  EXPECT_TRUE(r.Defined("paper"));
  EXPECT_FALSE(r.Defined("ink"));
  EXPECT_EQ(r.Keyword("paper")->Hint, "Barva papíru");
  EXPECT_EQ(r.Keyword("bottom_shadow")->Hint, "Barva dolního stínu");
}

}  // namespace
