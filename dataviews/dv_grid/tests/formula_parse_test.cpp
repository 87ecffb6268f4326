// The formula engine's front end: the parse corpus (tree dumps and exact
// messages), regeneration and its round trip, the records (values, atoms,
// value list, reader), named values, and cell operands over a real storage.
#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "dv_grid/texts.h"
#include "formula_test.h"
#include "qk/cp1250.h"

namespace formulatest {
namespace {

// Reads the formulas with their expected results, split at the first tab; blank lines and lines
// starting with "#" are skipped, so a formula cannot begin with "#". A file that cannot be opened
// gives an empty list, not a failure.
std::vector<std::pair<std::string, std::string>> Corpus() {
  // Binary mode keeps the bytes as they stand, since the expected messages are compared byte for
  // byte.
  std::ifstream f(std::string(QK_TEST_DATA_DIR) + "/formulas/parse.txt", std::ios::binary);
  std::vector<std::pair<std::string, std::string>> cases;
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    // Without a tab, find gives npos and npos + 1 wraps to 0, so the whole line becomes both the
    // formula and its expected result.
    const std::size_t tab = line.find('\t');
    cases.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return cases;
}

TEST_F(FormulaTest, ParseCorpus) {
  Text(0, 3, "text");  // D1
  const auto cases = Corpus();
  // An empty or cut corpus would let the loop below pass without testing anything.
  ASSERT_GT(cases.size(), 50u);
  // Parse gives either the tree's dump or "! " and the message, so one column serves for formulas
  // that parse and for those that fail.
  for (const auto& [formula, want] : cases) EXPECT_EQ(want, Parse(formula)) << formula;
}

TEST_F(FormulaTest, RegenerationExamples) {
  layers.SetName(3, 5, "Costs");
  // Parentheses come from the tree, not from the typed text: "(A1-B1)-C1" loses them because
  // subtraction groups to the left anyway, while "A1-(B1-C1)" needs them to keep its value. The
  // spacing is fixed too, and differs between SUM, SIN and NOW.
  const std::pair<const char*, const char*> cases[] = {
      {"A1+B1*2", "=A1 + B1 * 2"},
      {"(A1+B1)*2", "=( A1 + B1 ) * 2"},
      {"SUM(A1:B2)", "=SUM( A1:B2 )"},
      {"NOW()", "=NOW()"},
      {"SIN(A1)", "=SIN(A1 )"},
      {"$C$3", "=$C$3"},
      {"Costs.C3", "=Costs.C3"},
      {"(A1 OR B1) AND C1", "=( A1 OR B1 ) AND C1"},
      {"A1 AND B1", "=A1 AND B1"},
      {"A1-(B1-C1)", "=A1 - ( B1 - C1 )"},
      {"(A1-B1)-C1", "=A1 - B1 - C1"},
      {"'it''s'", "='it''s'"},
      {"POW(2, A1)", "=POW( 2, A1 )"},
      {"SUBSTR('ab', 1, 1)", "=SUBSTR( 'ab', 1, 1 )"},
      {"CELL(1, 2, 'C')", "=CELL( 1, 2, 'C' )"},
      {"ROWS(A1:B2)", "=ROWS( A1:B2 )"},
      {"Draw(1, 'x', A1)", "=Draw( 1, 'x', A1 )"},
      {"K + ARR[1]", "=K + ARR[ 1 ]"},
  };
  for (const auto& [formula, want] : cases) {
    char msg[256] = {};
    // The number before a text buffer is its highest index, not its size: 255 for msg[256], 80 for
    // msg[81]. Names are passed the same way, "ARR" with 2.
    TExprTreeRecord* t = engine.ParseFormula(formula, 1, 255, msg);
    ASSERT_NE(nullptr, t) << formula << " " << msg;
    EXPECT_STREQ(want, engine.GetExprString(1, 0, 0, t).s) << formula;
    engine.DisposeExpression(t);
  }
  // An apostrophe left single ends the literal: that text is no string.
  EXPECT_EQ('!', Parse("'it's'")[0]) << Parse("'it's'");
  // Cut at 255.
  std::string longText = "'" + std::string(250, 'a') + "' = 'b'";
  // The typed text has 1 + 250 + 7 = 258 characters and regeneration puts "=" before it, so the
  // full text would be 259 long and has to be cut.
  char msg[256] = {};
  TExprTreeRecord* t = engine.ParseFormula(longText.c_str(), 1, 255, msg);
  ASSERT_NE(nullptr, t);
  EXPECT_EQ(255u, std::strlen(engine.GetExprString(1, 0, 0, t).s));
  engine.DisposeExpression(t);
}

// Two limits are at work: 300 nested parentheses or signs are refused, yet a sum of 1000 terms
// passes. The parentheses leave no node in the tree, so the dump of the accepted case is a bare
// "1".
TEST_F(FormulaTest, NestingIsBounded) {
  for (const auto& [depth, parses] : {std::pair{200, true}, std::pair{300, false}}) {
    const std::string f = std::string(std::size_t(depth), '(') + "1" + std::string(std::size_t(depth), ')');
    EXPECT_EQ(parses ? "1" : "! Syntaktická chyba ve výrazu"_cz, Parse(f)) << depth;
    const std::string minus = std::string(std::size_t(depth), '-') + "A1";
    EXPECT_EQ(parses, Parse(minus)[0] != '!') << depth;
  }
  // A chain of operators is as deep as it is long.
  auto chain = [](int terms) {
    std::string f = "1";
    for (int i = 1; i < terms; ++i) f += "+1";
    return f;
  };
  // An operator node's dump opens with a parenthesis and a failure with "!", so the first
  // character tells them apart.
  EXPECT_EQ('(', Parse(chain(1000))[0]);
  EXPECT_EQ("! Syntaktická chyba ve výrazu"_cz, Parse(chain(1100)));
}

// Every formula of the corpus that parses regenerates into a text whose
// parse regenerates the same text.
TEST_F(FormulaTest, RegenerationReadsBack) {
  // Counts the formulas that parsed, so that the test cannot pass by skipping them all.
  int parsed = 0;
  for (const auto& [formula, want] : Corpus()) {
    char msg[256] = {};
    TExprTreeRecord* t = engine.ParseFormula(formula.c_str(), 1, 255, msg);
    if (!t) continue;
    ++parsed;
    // The comparison is with this first regenerated text, not with the corpus, whose spacing and
    // parentheses may differ. It is copied into a string because the tree is disposed of before
    // the second parse.
    const std::string first = engine.GetExprString(1, 0, 0, t).s;
    engine.DisposeExpression(t);
    t = engine.ParseFormula(first.c_str(), 1, 255, msg);
    ASSERT_NE(nullptr, t) << formula << " -> " << first << ": " << msg;
    EXPECT_EQ(first, engine.GetExprString(1, 0, 0, t).s) << formula;
    engine.DisposeExpression(t);
  }
  EXPECT_GT(parsed, 30);
}

TEST(FormulaRecords, ValuesAtomsListReader) {
  TValue a, b;
  SetValuePString(a, 300, std::string(300, 'x').c_str());
  EXPECT_EQ(255u, std::strlen(a.str));
  SetValuePString(b, 2, "abc");
  // The block was made for three characters and must take 255 in the copy below without being
  // replaced, so a string's block needs room for the longest text from the start.
  char* block = b.str;
  CopyTValue(b, a);
  EXPECT_EQ(block, b.str);  // kept its block
  EXPECT_NE(a.str, b.str);  // never shares
  SetValueLongReal(a, 1);   // frees the block
  EXPECT_EQ(nullptr, a.str);
  FreeValueString(b);
  char msg[40] = {};
  EXPECT_TRUE(CheckTypeCompatibility(39, msg, vtByte, vtReal));
  EXPECT_FALSE(CheckTypeCompatibility(39, msg, vtString, vtReal));
  EXPECT_STREQ("Konflikt typů"_cz, msg);

  // Both tables draw their atoms from this one counter, so the same name gets different atoms in
  // each. Adding a name already present returns its atom and leaves the counter alone, hence 1
  // after two calls.
  std::uint32_t shared = 0;
  CAtomium one, two;
  one.counter = two.counter = &shared;
  EXPECT_EQ(-1, one.AddAtomA(0, ""));
  const std::int32_t x = one.AddAtomA(2, "Abc");
  EXPECT_EQ(x, one.AddAtomA(2, "Abc"));
  EXPECT_EQ(1u, shared);
  EXPECT_EQ(-1, one.GetAtom(2, "abc"));  // byte for byte
  const std::int32_t y = two.AddAtomA(2, "Abc");
  EXPECT_NE(x, y);
  const std::string longName(200, 'n');
  const std::int32_t z = one.AddAtomA(199, longName.c_str());
  EXPECT_EQ(z, one.GetAtom(126, longName.c_str()));  // cut to 127
  one.RemoveAtom(static_cast<std::uint32_t>(x));
  EXPECT_FALSE(one.AtomNameExists(2, "Abc"));
  // The counter does not go back on removal, so an old atom kept somewhere cannot come to mean a
  // name added later.
  EXPECT_GT(one.AddAtomA(2, "Abc"), y);  // never reused

  CValueList list;
  list.Init();
  for (int i = 0; i < 5000; ++i) list.AppendValue(1, i, 0, false, false, false);
  // 8192 is the first power of two that holds 5000 entries.
  EXPECT_EQ(8192, list.capacity);
  const std::int32_t i = list.AppendValue(1, 2, 1, false, true, true);
  std::int32_t l, r, c;
  bool al, ar, ac;
  list.GetValue(i, l, r, c, al, ar, ac);
  EXPECT_EQ(std::make_tuple(1, 2, 1, false, true, true), std::make_tuple(l, r, c, al, ar, ac));

  for (const char* text : {"==A1", "=A1", "A1"}) {
    CTextTapeReader reader;
    // The reader drops one or two leading "=" and ends the text with a ";" of its own, after which
    // reading fails.
    reader.SetFormulaText(text, static_cast<std::uint32_t>(std::strlen(text)));
    std::string read;
    std::uint32_t err = 0;
    char ch;
    while (reader.ReadCharacter(err, ch, false)) read += ch;
    EXPECT_EQ("A1;", read) << text;
    EXPECT_FALSE(reader.ReadCharacter(err, ch, true));
  }
}

TEST_F(FormulaTest, NamedValues) {
  char msg[81] = {};
  TValue v;
  SetValueLongReal(v, 1);
  for (const char* name : {"A1", "SUM", "Costs", "List2", "K"}) {
    // Cleared each time, or the message of the previous name would satisfy the check.
    msg[0] = 0;
    EXPECT_EQ(-1, engine.AddArray(80, msg, std::uint32_t(std::strlen(name)) - 1, name, vtReal, 1, 2, v, 0)) << name;
    EXPECT_STREQ("Identifikátor je redefinován"_cz, msg) << name;
  }
  engine.PopStackFrame();  // the own frame is innermost now
  // A function's name is not refused in every case: SIN passes here as a constant, while SUM
  // failed above as an array.
  EXPECT_GE(engine.AddConst(80, msg, 2, "SIN", v), 0);
  // The limit counts elements, not the highest index: 1..100000 has 100000 elements and fits,
  // 0..100000 has one more and does not.
  const struct {
    std::int32_t low, high;
    const char* message;
  } bounds[] = {{5, 4, "Neplatné indexy"_cz}, {1, 100000, ""}, {0, 100000, "Příliš dlouhé pole"_cz}};
  int n = 0;
  for (const auto& b : bounds) {
    msg[0] = 0;
    // The names Bax, Bbx and Bcx differ so that no case fails as a redefinition.
    const std::string name = "B" + std::string(1, char('a' + n++)) + "x";
    const std::int32_t atom = engine.AddArray(80, msg, 2, name.c_str(), vtReal, b.low, b.high, v, 0);
    EXPECT_EQ(b.message[0] == 0, atom >= 0) << b.low << ".." << b.high;
    EXPECT_STREQ(b.message, msg);
  }
  // A boolean array from a number starts FALSE; index 0 of an array from 1.
  const std::int32_t flags = engine.AddArray(80, msg, 4, "FLAGS", vtBoolean, 1, 3, v, 0);
  TValue e;
  engine.GetArrayElement(std::uint32_t(flags), 2, e);
  EXPECT_EQ(vtBoolean, e.type);
  EXPECT_EQ(0, e.byte);
  engine.GetArrayElement(std::uint32_t(flags), 0, e);
  EXPECT_EQ(vtError, e.type);
  // SetVar by declared type; a cardinal holding 65537.9 reads 1.
  TValue card;
  // A variable keeps the type it was declared with: the string is refused, and 65537.9 is
  // truncated to 65537 and then reduced modulo 65536 to 1.
  SetValueCardinal(card, 3);
  const std::int32_t cv = engine.AddVar(80, msg, 3, "CARD", card, 0);
  TValue s;
  SetValuePString(s, 1, "xy");
  EXPECT_FALSE(engine.SetVar(std::uint32_t(cv), s));
  SetValueLongReal(v, 65537.9);
  EXPECT_TRUE(engine.SetVar(std::uint32_t(cv), v));
  engine.GetVar(std::uint32_t(cv), e);
  EXPECT_EQ(vtCardinal, e.type);
  EXPECT_EQ(1u, e.word);
  TValue any;
  // A variable of type vtAny takes a string as well. The value read back has its own copy, so both
  // e and s are freed.
  any.type = vtAny;
  const std::int32_t av = engine.AddVar(80, msg, 2, "ANY", any, 0);
  EXPECT_TRUE(engine.SetVar(std::uint32_t(av), s));
  engine.GetVar(std::uint32_t(av), e);
  EXPECT_STREQ("xy", e.str);
  FreeValueString(e);
  FreeValueString(s);
  // Values outside the 64-bit range or not finite decode as unusable.
  SetValueLongReal(v, INFINITY);
  EXPECT_EQ(vtError, CTableExprEngine::DecodeValue(v, vtLongInt).type);
  SetValueLongReal(v, 1e300);
  EXPECT_EQ(vtError, CTableExprEngine::DecodeValue(v, vtByte).type);
  // Declared again after removal.
  SetValueLongReal(v, 4);
  const std::int32_t c1 = engine.AddConst(80, msg, 3, "CONS", v);
  EXPECT_EQ(-1, engine.AddConst(80, msg, 3, "CONS", v));
  EXPECT_TRUE(engine.RemoveConst(std::uint32_t(c1)));
  EXPECT_GT(engine.AddConst(80, msg, 3, "CONS", v), c1);
  // TearDown pops one frame, so the inner frame popped above has to be back in place.
  engine.PushStackFrame(&inner, false);
}

// Array elements: a string array starts with the initial text in every
// element and an integer array with the initial number; a write must match
// the element type and lie within the bounds; a number element reads back
// in the declared type; the initial value is kept only when asked for. A
// variable whose name is taken fails without a message.
TEST_F(FormulaTest, ArrayElementsAndVariableConflicts) {
  char msg[81] = {};
  TValue init;
  SetValuePString(init, 2, "abc");
  const std::int32_t words = engine.AddArray(80, msg, 4, "WORDS", vtString, 2, 4, init, 0);
  ASSERT_GE(words, 0) << msg;
  const auto w = std::uint32_t(words);
  TValue e;
  for (std::int32_t i = 2; i <= 4; ++i) {
    engine.GetArrayElement(w, i, e);
    ASSERT_EQ(vtString, e.type) << i;
    EXPECT_STREQ("abc", e.str) << i;
    FreeValueString(e);
  }
  TValue num;
  SetValueLongReal(num, 2);
  TValue text;
  SetValuePString(text, 1, "zz");
  EXPECT_FALSE(engine.SetArrayElement(w, 3, num));  // a number into strings
  EXPECT_FALSE(engine.SetArrayElement(w, 1, text));
  EXPECT_FALSE(engine.SetArrayElement(w, 5, text));
  // No array has the atom 0xFFFF; an unknown atom is refused like an index out of bounds.
  EXPECT_FALSE(engine.SetArrayElement(0xFFFF, 3, text));
  EXPECT_TRUE(engine.SetArrayElement(w, 3, text));
  engine.GetArrayElement(w, 3, e);
  EXPECT_STREQ("zz", e.str);
  FreeValueString(e);
  // The neighbour still reads "abc": the elements do not share the initial string.
  engine.GetArrayElement(w, 4, e);
  EXPECT_STREQ("abc", e.str);
  FreeValueString(e);

  const std::int32_t ints = engine.AddArray(80, msg, 3, "INTS", vtInteger, 0, 1, num, 1);
  ASSERT_GE(ints, 0) << msg;
  const auto n = std::uint32_t(ints);
  engine.GetArrayElement(n, 1, e);
  EXPECT_EQ(vtInteger, e.type);
  EXPECT_EQ(2, std::int32_t(e.word));
  TValue minus;
  SetValueInteger(minus, -5);
  EXPECT_TRUE(engine.SetArrayElement(n, 0, minus));
  engine.GetArrayElement(n, 0, e);
  EXPECT_EQ(vtInteger, e.type);
  EXPECT_EQ(-5, std::int32_t(e.word));
  // The last argument of AddArray decides this: WORDS passed 0 and keeps its initial value, INTS
  // passed 1 and has type 0 there.
  for (const auto& [atom, kept] : {std::pair{w, std::uint32_t(vtString)}, std::pair{n, 0u}}) {
    // The atom alone is the search key; the rest of the element can stay unset.
    CArrayTreeElem key;
    key.atom = atom;
    vtree::CAVLTreeElem* found = nullptr;
    ASSERT_TRUE(inner.arrays.Find(&key, found));
    EXPECT_EQ(kept, static_cast<CArrayTreeElem*>(found)->initial.type) << atom;
  }

  // A mark to show that AddVar leaves the buffer untouched for a taken name, where AddArray writes
  // a message.
  std::strcpy(msg, "kept");
  EXPECT_EQ(-1, engine.AddVar(80, msg, 4, "WORDS", num, 0));
  EXPECT_EQ(-1, engine.AddVar(80, msg, 1, "A1", num, 0));
  EXPECT_STREQ("kept", msg);
  engine.GetConst(0xFFFF, e);
  EXPECT_EQ(vtError, e.type);
  FreeValueString(text);
  FreeValueString(init);
}

TEST_F(FormulaTest, CommentsAndAFullAtomTable) {
  char msg[81] = {};
  TValue v;
  SetValueLongReal(v, 1);
  const std::int32_t x = engine.AddVar(80, msg, 1, "XX", v, 0);
  engine.AddVarComment(std::uint32_t(x), 20, "counts rows");
  CVarTreeElem key;
  key.atom = std::uint32_t(x);
  vtree::CAVLTreeElem* found = nullptr;
  ASSERT_TRUE(inner.vars.Find(&key, found));
  EXPECT_STREQ("counts rows", static_cast<CVarTreeElem*>(found)->comment);
  // The size includes the terminator: 11 characters and 1.
  EXPECT_EQ(12u, static_cast<CVarTreeElem*>(found)->commentSize);
  engine.AddVarComment(std::uint32_t(x), 0, "");  // an empty text changes nothing
  EXPECT_STREQ("counts rows", static_cast<CVarTreeElem*>(found)->comment);
  EXPECT_TRUE(engine.RemoveVar(std::uint32_t(x)));
  EXPECT_FALSE(engine.IsVar(std::uint32_t(x)));
  // Setting the counter to its end stands in for filling the table. Names already declared are
  // still found, as ARR shows.
  engine.sharedCounter = kAtomFull;
  EXPECT_EQ(-1, engine.AddVar(80, msg, 1, "YY", v, 0));
  EXPECT_STREQ("V atomiu již není místo"_cz, msg);
  std::uint32_t kind = 0, type = 0;
  std::int32_t low = 0, high = 0;
  ASSERT_TRUE(engine.GetHandleParams(std::uint32_t(engine.GetHandleOfName(2, "ARR")), kind, type, low, high));
  EXPECT_EQ(std::make_tuple(std::uint32_t(dkArray), std::uint32_t(vtReal), 1, 5), std::make_tuple(kind, type, low, high));
}

TEST_F(FormulaTest, ProcedureModeAndCallTypes) {
  char msg[81] = {};
  const char* text = "1 + 2 rest";
  engine.reader.SetText(text, std::uint32_t(std::strlen(text)));
  TExprTreeRecord* t = engine.AddExpression(1, 80, msg);
  EXPECT_EQ(nullptr, t);
  EXPECT_STREQ("Neznámý identifikátor"_cz, msg);
  // With this option the expression ends where it can go no further and the rest stays unread;
  // without it, the same text is an error.
  engine.options |= kOptProcedureMode;
  engine.reader.SetText(text, std::uint32_t(std::strlen(text)));
  t = engine.AddExpression(0, 80, msg);
  ASSERT_NE(nullptr, t);
  EXPECT_EQ("(9 1 2)", Dump(t));
  // SetError moves the reader to the error's place in procedure mode.
  engine.SetError(ecValue, 2);
  EXPECT_EQ(2u, engine.reader.GetPos());
  engine.DisposeExpression(t);
  engine.options = 0;
  // A host method's result type is settled by the context.
  t = engine.ParseFormula("Host(1)", 1, 80, msg);
  ASSERT_NE(nullptr, t) << msg;
  EXPECT_EQ("p3(1)", Dump(t));
  // The compiler answers "Host__n" with vtAny and index 3. Asking for a real leads to "Host__n__n"
  // and index 4; it knows no signature for a string, and that refusal leaves the tree fit for the
  // next try.
  EXPECT_TRUE(engine.TestUndef(t));
  EXPECT_FALSE(engine.SetCallType(t, vtString));
  EXPECT_TRUE(engine.SetCallType(t, vtReal));
  EXPECT_EQ("p4(1)", Dump(t));
  EXPECT_EQ(vtReal, t->type);
  engine.DisposeExpression(t);
}

// Handles carry no mark of their frame, so atoms must differ across frames for a handle to be
// unambiguous.
TEST_F(FormulaTest, InnerAndOwnAtomsNeverCoincide) {
  char msg[81];
  TValue v;
  SetValueLongReal(v, 1);
  const std::int32_t innerAtom = engine.AddVar(80, msg, 1, "XX", v, 0);
  engine.PopStackFrame();
  const std::int32_t ownAtom = engine.AddConst(80, msg, 1, "YY", v);
  engine.PushStackFrame(&inner, false);
  EXPECT_NE(innerAtom, ownAtom);
  EXPECT_NE(engine.GetHandleOfName(1, "XX"), engine.GetHandleOfName(1, "YY"));
}

// Every item type read as a number, boolean, string and value, with error 4
// where the table of operands says so; the storage's position stays.
TEST_F(FormulaTest, OperandTable) {
  Number(0, 0, 0.5);
  Logical(0, 1, true);
  Text(0, 2, "'123");
  ErrorCell(0, 3, 6);
  // E1 gets the type of a formula's result directly, without a formula behind it. F1 is never
  // written: it reads as 0, FALSE and an empty text without an error.
  table.ReadLayerElem(1, 0, 4);
  table.item.type = gr_dta::ctFormulaNumber;
  gr_dta::SetItemReal(table.item, 3);
  table.PutElem();
  struct TCase {
    const char* cell;
    double number;
    bool boolean;
    const char* text;
    std::uint8_t numberError, boolError, textError;
    std::uint32_t valueType;
  } cases[] = {
      {"A1", 0.5, true, "", 0, 0, 4, vtReal},
      {"B1", 1, true, "", 0, 0, 4, vtBoolean},
      {"C1", 0, false, "123", 4, 4, 0, vtString},
      {"D1", 0, false, "", 4, 4, 4, vtError},
      {"E1", 3, true, "", 0, 0, 4, vtReal},
      {"F1", 0, false, "", 0, 0, 0, vtAny},
  };
  // The reads below go to layer 1 and must put the storage back here, since callers may be in the
  // middle of working on an element.
  table.SeekLayerElem(2, 7, 9);
  for (const TCase& c : cases) {
    char msg[81];
    TExprTreeRecord* t = engine.ParseFormula(c.cell, 1, 80, msg);
    ASSERT_NE(nullptr, t);
    // Cleared before each read, so that an error left by one does not count for the next.
    engine.evalError = 0;
    EXPECT_DOUBLE_EQ(c.number, engine.GetNumber(t)) << c.cell;
    EXPECT_EQ(c.numberError, engine.evalError) << c.cell;
    engine.evalError = 0;
    EXPECT_EQ(c.boolean, engine.GetBool(t)) << c.cell;
    EXPECT_EQ(c.boolError, engine.evalError) << c.cell;
    engine.evalError = 0;
    EXPECT_STREQ(c.text, engine.GetString(t).s) << c.cell;
    EXPECT_EQ(c.textError, engine.evalError) << c.cell;
    engine.evalError = 0;
    std::int32_t l, r, col;
    bool al, ar, ac;
    engine.values.GetValue(t->index, l, r, col, al, ar, ac);
    TValue v = engine.ReadValue(l, r, col);
    EXPECT_EQ(c.valueType, v.type) << c.cell;
    if (v.type == vtString) {
      EXPECT_STREQ("'123", v.str);  // the value keeps the apostrophe
    }
    if (v.type == vtError) {
      // The value carries the cell's own code 6, while reading the same cell as a number, boolean
      // or string reports 4.
      EXPECT_EQ(6, v.byte);
    }
    FreeValueString(v);
    EXPECT_EQ(std::make_tuple(2, 7, 9), std::make_tuple(table.GetActualLayer(), table.GetActualRow(),
                                                        table.GetActualCol()));
    engine.DisposeExpression(t);
  }
}

TEST_F(FormulaTest, CellAddresses) {
  CExprListElem2* e = engine.NewElem();
  // Layer 0 in CELL means the layer of the current element, so the first case expects 2.
  e->layer = 2;
  engine.current = e;
  // Rows and columns count from 1 and end at the storage's 8192 and 256. Column letters work as
  // digits of base 26: "IV" is 9 * 26 + 22 = 256, the last column, and "ZZ" is 702, beyond it.
  const struct {
    const char* formula;
    bool ok;
    std::int32_t layer, row, col;
  } cases[] = {
      {"CELL(0, 1, 1)", true, 2, 1, 1},   {"CELL(1, 1, 'B')", true, 1, 1, 2},  {"CELL('Costs', 3, 'IV')", true, 3, 3, 256},
      {"CELL(1, 0, 1)", false, 0, 0, 0},  {"CELL(1, 1, 257)", false, 0, 0, 0}, {"CELL(-1, 1, 1)", false, 0, 0, 0},
      {"CELL(4, 1, 1)", false, 0, 0, 0},  {"CELL('Nope', 1, 1)", false, 0, 0, 0},
      {"CELL(1, 8193, 1)", false, 0, 0, 0}, {"CELL(1, 1, 'ZZ')", false, 0, 0, 0}, {"CELL(1, 1E300, 1)", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    char msg[81];
    TExprTreeRecord* t = engine.ParseFormula(c.formula, 1, 80, msg);
    ASSERT_NE(nullptr, t) << c.formula << msg;
    std::int32_t l, r, col;
    bool ok = false;
    engine.evalError = 0;
    engine.GetAddr(t, l, r, col, ok);
    EXPECT_EQ(c.ok, ok) << c.formula;
    if (c.ok) {
      EXPECT_EQ(std::make_tuple(c.layer, c.row, c.col), std::make_tuple(l, r, col)) << c.formula;
    }
    engine.DisposeExpression(t);
  }
  // As an area end, a failing CELL sets error 8.
  char msg[81];
  TExprTreeRecord* t = engine.ParseFormula("CELL(1, 0, 1):A2", 1, 80, msg);
  ASSERT_NE(nullptr, t);
  engine.evalError = 0;
  std::int32_t a[6];
  EXPECT_FALSE(engine.GetTableArea(t, a[0], a[1], a[2], a[3], a[4], a[5]));
  EXPECT_EQ(ecAddr, engine.evalError);
  engine.DisposeExpression(t);
  engine.options |= kOptProcedureMode;
  // In procedure mode the current element is not consulted: the layer is 0 although the element's
  // is 2.
  EXPECT_EQ(0, engine.GetActualLayer());
  engine.options = 0;
  // Detached first, so that the engine does not keep a pointer to a freed element.
  engine.current = nullptr;
  engine.FreeElem(e);
}

}  // namespace
}  // namespace formulatest
