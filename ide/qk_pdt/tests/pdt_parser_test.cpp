// The definition reader: the corpus of tests/data/pdt against its golden
// model dumps, the messages of the language's errors with line and
// position, expressions (trees and values), and texts the tape cannot
// read or that nest too deep.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "model_dump.h"
#include "qk/cp1250.h"
#include "qk_pdt/pdt_parser.h"
#include "recording_document.h"

namespace qk_pdt {
namespace pdt_parser_test {

// Answers the parser's question for the language with a fixed index. The tagged corpus files are
// read with 0 for Czech and 1 for English.
class CLanguage : public vpdt::CAbstractPdtIdeCallBack {
 public:
  explicit CLanguage(DWORD l) : language(l) {}
  void GetLanguage(DWORD& index) override { index = language; }
  DWORD language;
};

// One text read into a fresh model; the model is disposed with the
// reading.
struct TReading {
  // The outcome is kept as plain values and text, so it stays valid after Read has disposed of the
  // model.
  bool ok = false;
  std::string message;
  DWORD line = 0, position = 0;
  bool multiple = false, noChannels = false;
  std::string model;
  TParValue firstDefault;  // the value of the first number item's default, when there is one

  // This text is what the .dump files hold, for example "ok at 3:1 multiple" and then the model. A
  // change of the format makes the existing goldens differ.
  std::string Report() const {
    std::string s = ok ? "ok" : "error '" + message + "'";
    s += " at " + std::to_string(line) + ":" + std::to_string(position);
    if (multiple) s += " multiple";
    if (noChannels) s += " no_channels";
    return s + "\n" + model;
  }
};

// The order matters: the parser is finished and destroyed first, then the model is dumped and the
// defaults evaluated, and only then is the model disposed of. The document and the root scope are
// tied together both ways beforehand, because CRecordingDocument links and unlinks scopes through
// its root pointer.
TReading Read(const std::string& text, vpdt::CAbstractPdtIdeCallBack* language = nullptr) {
  CRecordingDocument doc;
  CVarScope root;
  root.SetOwner(&doc);
  doc.root = &root;
  vlist::CList sections, keywords;
  CChannelTable table;
  TReading r;
  {
    CPdtParser parser;
    parser.callBack = language;
    parser.Init(&doc, text, &root, &sections);
    // Zeroed, so that r.message is an empty string when the parser writes no message.
    char message[kTextHigh + 1] = {};
    r.ok = parser.Parse(&table, &keywords, kTextHigh, message, r.line, r.position, r.multiple, r.noChannels);
    r.message = message;
    parser.Done();
  }
  r.model = dump::Model(sections, keywords, table, &root);
  // Goes down from sections to keys, parameters and pattern items, and evaluates the defaults of
  // number items. The search goes on while the value is still ptInvalid, so a default that
  // evaluates to an invalid value does not stop it, and a later valid one is taken.
  for (vlist::CListElem* e = sections.first; e; e = e->next) {
    for (vlist::CListElem* k = static_cast<CSectionDef*>(e)->keys.first; k; k = k->next)
      for (vlist::CListElem* p = static_cast<CKeyDef*>(k)->pars.first; p; p = p->next)
        for (vlist::CListElem* i = static_cast<CParDef*>(p)->pattern->group.items.first; i; i = i->next)
          if (auto* n = dynamic_cast<CNumberItem*>(i); n && n->defaultExpr && r.firstDefault.type == ptInvalid)
            n->defaultExpr->Evaluate(r.firstDefault);
  }
  // Must come after the loop above, since Evaluate works on expression nodes that belong to the
  // model.
  dump::DisposeModel(sections, keywords, root);
  return r;
}

// The variable only has to exist; its value is not looked at, so even "0" turns updating on.
bool UpdateGoldens() { return std::getenv("QK_UPDATE_GOLDEN") != nullptr; }

// A file that cannot be opened gives an empty string and no error, so callers who care must check
// for the file themselves.
std::string FileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Files named tagged_* are read under the Czech and the English language;
// the others without a language callback.
TEST(PdtReader, CorpusEqualsItsGoldenDumps) {
  const std::filesystem::path dir = std::filesystem::path(QK_TEST_DATA_DIR) / "pdt";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".pdt") continue;
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string text = FileText(entry.path());
    std::string dumped;
    // rfind with position 0 tests only the start of the name, so it is a prefix test.
    if (entry.path().filename().string().rfind("tagged_", 0) == 0) {
      CLanguage cz(0), en(1);
      // Each language gets its own reading with a new model, and both reports go into one golden
      // under their headings.
      dumped = "-- CZ\n" + Read(text, &cz).Report() + "-- EN\n" + Read(text, &en).Report();
    } else {
      dumped = Read(text).Report();
    }
    std::filesystem::path golden = entry.path();
    golden.replace_extension(".dump");
    if (UpdateGoldens()) {
      std::ofstream(golden, std::ios::binary) << dumped;
      continue;
    }
    // Checked before reading, because FileText would turn a missing golden into an empty text and
    // the failure would look like a plain difference.
    ASSERT_TRUE(std::filesystem::exists(golden)) << "missing golden " << golden;
    EXPECT_EQ(FileText(golden), dumped);
  }
  // Guards against a wrong or nearly empty directory, where the loop would pass without comparing
  // much.
  EXPECT_GE(files, 15);
}

// Texts that stop the reader: message, line and position (the token where
// the error was found; lines and columns from 1).
TEST(PdtReader, ErrorsGiveTheirMessageLineAndPosition) {
  struct Case {
    const char* text;
    std::string message;
    DWORD line, position;
  };
  // Messages are compared as a whole: one of these two openings, then the accepted words with a
  // blank before each, in the reader's order. Changing the order in which the reader offers them
  // changes the message.
  const std::string one = "Očekáván "_cz, any = "Očekáváno jedno z "_cz;
  const std::string section = any + " name def_key required multiple depend_on channels end_section";
  const std::string key = any + " name label multiple par enable_if end_key var";
  const std::string attribute = any +
                                " default range_from range_to id label comment bubble procedure load_pdt optional "
                                "enable_if ch_number ch_from ch_to ch_type ch_direction write_if_all floating";
  // Positions count from 1. In "def_section name = 'a'; xyz" the word xyz starts at column 25,
  // which is the expected position. For "def_section" alone the text ends after 11 characters, so
  // the error is placed at 12. Some errors carry an empty message; those are recognised by ok
  // being false and by their position.
  const Case cases[] = {
      {"def_section", section, 1, 12},
      {"def_section name = 'a'; xyz end_section", section, 1, 25},
      {"keywords = 'a', 3;", one + " " + "řetězec"_cz, 1, 17},
      {"keywords = 'a' 'b';", one + " ;", 1, 16},
      {"ver_from = x;", one + " " + "číslo"_cz, 1, 12},
      {"ver_from = 50041;", "Chybná verze qk_pdt.dll"_cz, 1, 12},
      {"channels = 1, 2, input, input;", one + " string shortcard boolean", 1, 18},
      {"channels = 1, 2, real, real;", one + " input output bidirectional", 1, 24},
      {"channels = 1, 2, real, input, 5;", one + " " + "řetězec"_cz, 1, 31},
      {"channels = 1, 2, real, input, [EN 'x';", one + " " + "řetězec"_cz, 1, 35},
      {"def_section depend_on = %x%; end_section", "Nedefinovaný identifikátor."_cz, 1, 30},
      {"var", one + " def_section", 1, 1},
      {"def_section var %a%; depend_on = %b%; end_section", "Nedefinovaný identifikátor."_cz, 1, 39},
      {"def_section def_key name = %a%; end_key end_section", "Nedefinovaný identifikátor."_cz, 1, 31},
      {"def_section def_key name = %; end_key end_section", one + " " + "identifikátor"_cz, 1, 29},
      {"def_section def_key name = 5; end_key end_section", any + " " + "řetězec"_cz + " number string dll %", 1, 28},
      {"def_section def_key enable_if true; end_key end_section", key, 1, 21},
      {"def_section def_key par = number { xyz }; end_key end_section", attribute, 1, 36},
      {"def_section def_key par = number { optional = 1 }; end_key end_section", any + " = ;", 1, 45},
      {"def_section def_key par = number { ch_count 5 }; end_key end_section", any + " ; =", 1, 45},
      {"def_section def_key par = number { ch_type = 5 }; end_key end_section", any + " string", 1, 46},
      {"def_section def_key par = number { range_from = x }; end_key end_section", "", 1, 49},
      {"def_section def_key par = number { id = %5% }; end_key end_section", "", 1, 42},
      {"def_section def_key par = number { ch_type %5% = input }; end_key end_section", "", 1, 45},
      {"def_section def_key par = number { default = zz }; end_key end_section", "Očekávána funkce"_cz, 1, 46},
      {"def_section def_key par = number { default = ; }; end_key end_section", any + " " + "číslo řetězec"_cz + " % ( true false", 1, 46},
      {"def_section def_key par = number { default = %q% }; end_key end_section", "Nedefinovaný identifikátor."_cz, 1, 50},
      {"def_section def_key par = number { default = % }; end_key end_section", any + " " + "identifikátor"_cz, 1, 48},
      {"def_section def_key par = number { label = 5 }; end_key end_section", any + " " + "řetězec"_cz + " [", 1, 44},
      {"def_section def_key label = ['EN'] 'x'; end_key end_section", one + " " + "identifikátor"_cz, 1, 30},
      {"def_section def_key label = [EN 'x'; end_key end_section", one + " ]", 1, 33},
      {"def_section def_key label = [EN] 5; end_key end_section", one + " " + "řetězec"_cz, 1, 34},
      {"def_section var %a% { x }; end_section", any + " } init_value", 1, 23},
      {"def_section var %a% { init_value = x; } end_section", any + " " + "řetězec číslo"_cz + " create_new_channel", 1, 36},
      {"def_section var a; end_section", one + " %", 1, 17},
      {"def_section var %5%; end_section", one + " " + "identifikátor"_cz, 1, 18},
      {"def_section depend_on = %a%; end_section", "Nedefinovaný identifikátor."_cz, 1, 30},
      {"def_section name = 'a' = %v%; depend_on = %v%; depend_on = %v%; end_section", "Vic jak jeden depend_on", 1, 65},
      {"def_section def_key par = number { ch_from = 1 }; end_key end_section", "Chybná definice channels_group"_cz, 1, 46},
      {"no_channels; def_section channels; end_section", "V tomto PARu nelze definovat kanály"_cz, 1, 26},
      {"def_section def_key name = 'a'; name = 'b'; end_key end_section", "", 1, 38},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TReading r = Read(c.text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(c.message, r.message);
    EXPECT_EQ(c.line, r.line);
    EXPECT_EQ(c.position, r.position);
  }
  // The newest version this reader takes.
  const TReading newest = Read("ver_from = 50040;");
  // Together with the refused 50041 in the table this fixes the border of the accepted versions.
  EXPECT_TRUE(newest.ok) << newest.message;
}

// Binary operators of equal rank group to the right, which changes results: "8 - 4 - 2" is 8 - (4
// - 2) = 6, and only parentheses give 2. In the same way "17 mod 5 * 2" is 17 mod 10 = 7.
// Multiplication still binds tighter than addition.
TEST(PdtReader, ExpressionsNestToTheRightAndEvaluate) {
  struct Case {
    const char* expression;
    std::string tree;
    DWORD value;
  };
  // The last case depends on CRecordingDocument, whose channels start at 10: new_channel(2) gives
  // 10 and the sum is 11. Read makes a new document each time, so earlier cases do not shift the
  // number.
  const Case cases[] = {
      {"2 + 3 * 4", "add(2, multiply(3, 4))", 14},
      {"8 - 4 - 2", "subtract(8, subtract(4, 2))", 6},
      {"(8 - 4) - 2", "subtract(subtract(8, 4), 2)", 2},
      {"- - 5 + 7", "add(negate(negate(5)), 7)", 12},
      {"17 mod 5 * 2", "mod(17, multiply(5, 2))", 7},
      {"new_channel(2) + 1", "add(new_channel(2), 1)", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    const TReading r =
        Read(std::string("def_section def_key par = number { default = ") + c.expression + " }; end_key end_section");
    ASSERT_TRUE(r.ok) << r.message;
    // Only the default's part of the dump is searched for, so other changes in the dump do not
    // disturb this test.
    EXPECT_NE(std::string::npos, r.model.find("default " + c.tree)) << r.model;
    EXPECT_EQ(ptNumber, r.firstDefault.type);
    EXPECT_EQ(c.value, r.firstDefault.Number());
  }
  const TReading big = Read("def_section def_key par = number { default = 99999999999 }; end_key end_section");
  // The number does not fit below 4294967296, yet the reading itself succeeds; only the value is
  // invalid.
  ASSERT_TRUE(big.ok);
  EXPECT_EQ(ptInvalid, big.firstDefault.type) << "a constant beyond 32 bits is invalid";
}

// The tape's faults are errors at their place, not the end of the text.
TEST(PdtReader, LexicalFaultsAreErrors) {
  // In the first text the open comment runs to the end. If it counted as a normal end, the reading
  // would succeed with section 'a' alone and silently lose the rest.
  const char* texts[] = {
      "def_section name = 'a'; end_section\n(* the rest is cut\ndef_section name = 'b'; end_section",
      "def_section name = 'unterminated; end_section",
  };
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    const TReading r = Read(t);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ("Chybný lexikální prvek"_cz, r.message);
  }
}

// The reader must give up with a message before 100000 nested levels use up the stack.
// Parentheses, "not (" and the minus sign are tried separately, because each of them nests an
// expression in another way.
TEST(PdtReader, DeepNestingStopsWithAMessage) {
  for (const char* unit : {"(", "not (", "- "}) {
    std::string e;
    for (int i = 0; i < 100000; i++) e += unit;
    e += "1";
    SCOPED_TRACE(unit);
    const TReading r = Read("def_section def_key par = number { default = " + e + " }; end_key end_section");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ("Výraz je příliš složitý"_cz, r.message);
  }
  // A chain without parentheses is deep as well: since + groups to the right, each further " + 1"
  // lies one level below the one before.
  std::string chain = "1";
  for (int i = 0; i < 100000; i++) chain += " + 1";
  const TReading r = Read("def_section def_key par = number { default = " + chain + " }; end_key end_section");
  EXPECT_EQ("Výraz je příliš složitý"_cz, r.message);
  // The limit must not hit reasonable input: 50 levels, each with a parenthesis and an addition,
  // still have to be read.
  std::string shallow = "1";
  for (int i = 0; i < 50; i++) shallow = "(" + shallow + " + 1)";
  EXPECT_TRUE(Read("def_section def_key par = number { default = " + shallow + " }; end_key end_section").ok);
}

// With a null channel table Parse returns false before it touches its outputs. They are preset to
// values it would hardly produce, so a stray write shows up. Init and Done have to cope with the
// null arguments too.
TEST(PdtReader, WithoutChannelTableNothingIsRead) {
  CPdtParser parser;
  parser.Init(nullptr, "def_section", nullptr, nullptr);
  char message[kTextHigh + 1] = "unchanged";
  DWORD line = 77, position = 77;
  bool multiple = true, noChannels = true;
  EXPECT_FALSE(parser.Parse(nullptr, nullptr, kTextHigh, message, line, position, multiple, noChannels));
  EXPECT_STREQ("unchanged", message);
  EXPECT_EQ(77u, line);
  EXPECT_TRUE(multiple);
  parser.Done();
}

// The first argument of KeywordCode is the highest index of the text: 10 for the 11 letters of
// "def_section". Upper case is not accepted, and new_channel is no keyword although expressions
// know it as a function.
TEST(PdtReader, KeywordsAreTheTableInCodeOrder) {
  EXPECT_EQ(100u, KeywordCode(10, "def_section"));
  EXPECT_EQ(169u, KeywordCode(16, "no_case_sensitive"));
  EXPECT_EQ(kNoNumber, KeywordCode(10, "DEF_SECTION"));
  EXPECT_EQ(kNoNumber, KeywordCode(10, "new_channel"));
  // The codes 100 to 169 must have no gap, and each text must lead back to its own code. Here the
  // index given is that of the largest keyword, so shorter texts have to end at their zero.
  for (DWORD code = 100; code < 170; code++) EXPECT_EQ(code, KeywordCode(kKeywordSize - 1, KeywordText(code)));
  char text[kTextHigh + 1] = "Očekáván ";
  AppendTokenKindText(kTextHigh, text, vtape::tkNotEqual);
  AppendTokenKindText(kTextHigh, text, tkPdtEnd);
  AppendTokenKindText(kTextHigh, text, kwEndKey);
  // Each call adds a blank and then the kind's text. The text already ends with a blank, hence two
  // before "<>"; tkPdtEnd adds only its blank, hence two before "end_key".
  EXPECT_STREQ("Očekáván  <>  end_key", text);
}

}  // namespace pdt_parser_test
}  // namespace qk_pdt
