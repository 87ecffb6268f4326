// The table's procedure language end to end: programs from files run
// against the recording host and give their expected logs; signatures and
// their matching; calls from formulas, by-reference write-back, binding
// failures and refused calls; every compile error with its message; the
// code limit; the predefined constants.
#include <filesystem>

#include "procedure_test.h"
#include "qk/cp1250.h"

namespace proctest {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps a carriage return as part of its line, so expected logs need plain line feeds.
// A missing file gives an empty list, which can't equal a run's log because Run adds at least its
// result line.
std::vector<std::string> Lines(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST_F(ProcedureTest, ProgramsFromFilesGiveTheirExpectedLogs) {
  // Rows and columns count from zero, so row 2, column 2 is C3, here holding 4. NewProgram
  // replaces just the program, so the table lives through the whole loop.
  Number(0, 2, 2, 4);  // C3 of layer 0, the cell a procedure reads and writes by reference
  const fs::path dir = fs::path(QK_TEST_DATA_DIR) / "procedures";
  int programs = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".prc") continue;
    ++programs;
    // Run returns everything the host has recorded so far, so the previous program's lines have to
    // go first.
    host.log.clear();
    NewProgram();
    const std::string name = entry.path().string();
    // Text lengths are passed as the index of the last character, hence size minus one. Nothing
    // compiles the loaded text here; DoRun inside Run does that itself.
    ASSERT_TRUE(program->LoadFile(static_cast<std::uint32_t>(name.size()) - 1, name.c_str())) << name;
    // The expected log lies beside the program under the same stem: assign.prc is compared with
    // assign.log.
    fs::path expected = entry.path();
    expected.replace_extension(".log");
    EXPECT_EQ(Lines(expected), Run()) << name;
    if (entry.path().stem() == "assign") {
      // The integer variable computes as a real and reads by its declared type.
      const TValue n = Var("n");
      EXPECT_EQ(vtInteger, n.type);
      // The value sits in the low 16 bits of word, so the cast is needed to read it with its sign.
      EXPECT_EQ(7, static_cast<std::int16_t>(n.word));
    }
  }
  // The loop would also pass over a directory with no programs; the fixed count prevents that.
  // Adding or removing a .prc file means changing this number.
  EXPECT_EQ(7, programs);
  const std::string missing = "/nonexistent/program.prc";
  EXPECT_FALSE(program->LoadFile(static_cast<std::uint32_t>(missing.size()) - 1, missing.c_str()));
}

TEST_F(ProcedureTest, SignaturesMatchByTheirLetters) {
  // The rows show that matching has a direction. A declared n takes the call's R, while a declared
  // result R does not take n. A star is taken on either side, names are case sensitive, and a name
  // without its "__" part does not match even itself.
  struct TCase {
    const char* declared;
    const char* call;
    bool match;
  } cases[] = {
      {"Sum__nn", "Sum__RR", true},   {"Sum__**", "Sum__RR", true},    {"Sum__sn", "Sum__RR", false},
      {"Sum__nn", "Sum__R", false},   {"Sum__nn", "Sum__nn__R", false}, {"Sum__n", "Sum__?", false},
      {"Sum__n", "Sum__m", false},    {"Sum__", "Sum__", true},        {"Sum__n", "sum__n", false},
      {"Sum__*", "Sum__s", true},     {"Sum__l", "Sum__*", true},      {"Get__n__n", "Get__n__R", true},
      {"Get__n__R", "Get__n__n", false}, {"Get__n__s", "Get__n__*", true}, {"Sum", "Sum", false},
  };
  // The bound of 63 is larger than these literals, so the declared text ends at its terminating
  // zero. The call's text gets its exact last index.
  for (const TCase& c : cases)
    EXPECT_EQ(c.match, sw_comp::Match(63, c.declared, static_cast<std::uint32_t>(std::strlen(c.call)) - 1, c.call))
        << c.declared << " " << c.call;
  char sig[32];
  // One letter comes out per type code, in order: 2 gives l, 3 gives b, and so on to 12, which
  // gives m. Codes 6 and 14 both give i, so the letters cannot be turned back into codes without
  // loss.
  const std::uint32_t good[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14};
  ASSERT_TRUE(sw_comp::EncodeCallSignature("P", good, 12, 31, sig));
  EXPECT_STREQ("P__lbcCiIrRs*mi", sig);
  for (std::uint32_t bad : {0u, 1u, 13u, 15u}) EXPECT_FALSE(sw_comp::EncodeCallSignature("P", &bad, 1, 31, sig)) << bad;
  // "Long", the two underscores and twelve letters need 18 characters, but a high index of 8
  // leaves room for 8 and the zero. The encoder reports failure.
  EXPECT_FALSE(sw_comp::EncodeCallSignature("Long", good, 12, 8, sig));
}

// A look-up answers with a kind and an index. Kind 0 is a compiled procedure and the index its
// place in order of declaration; kind 1 is a host method and the index the host's own id; a failed
// look-up sets kind to -1.
TEST_F(ProcedureTest, CallTargetsByNameAndBySignature) {
  ASSERT_EQ("", Compile("procedure Sum(a: real; var b: real): real; begin return a + b end_procedure;\n"
                        "procedure Text(s: string); begin Log(s) end_procedure;"));
  sw_comp::CCompiler& c = *host.compiler;
  char msg[81] = {};
  // These start values cannot be real answers, so the checks below tell a written output from an
  // untouched one. For instance, third still holds 77 after Sum is found.
  std::int32_t kind = -9, index = -9;
  std::uint32_t third = 77, result = 0;
  EXPECT_TRUE(c.ExistMethod(80, msg, 2, "Sum", kind, index, third));
  EXPECT_EQ(0, kind);
  EXPECT_EQ(0, index);
  EXPECT_EQ(77u, third);
  EXPECT_FALSE(c.ExistMethod(80, msg, 2, "sum", kind, index, third));
  EXPECT_EQ(-1, kind);
  EXPECT_TRUE(c.ExistMethod(80, msg, 2, "Log", kind, index, third));
  EXPECT_EQ(1, kind);
  EXPECT_EQ(CRecordingHost::idLog, index);
  // Text is the second procedure, so its index is 1. It declares no result, which is reported as
  // type 0.
  EXPECT_TRUE(c.RemapMethod(80, msg, 6, "Text__s", kind, index, result));
  EXPECT_EQ(1, index);
  EXPECT_EQ(0u, result);
  EXPECT_TRUE(c.RemapMethod(80, msg, 6, "Sum__RR", kind, index, result));
  EXPECT_EQ(0, kind);
  EXPECT_EQ(vtReal, result);
  // A result part never matches a procedure: such calls go to the host.
  EXPECT_FALSE(c.RemapMethod(80, msg, 9, "Sum__RR__R", kind, index, result));
  // The name is not a compiled procedure, so the host answers: its GetIdOfName matches "Log__s"
  // against the declared "Log__*".
  EXPECT_TRUE(c.RemapMethod(80, msg, 5, "Log__s", kind, index, result));
  EXPECT_EQ(1, kind);
  EXPECT_STREQ("", msg);
  // By-reference flags of the procedure's parameters and of the host's methods.
  TParameter args[2];
  // Of Sum's two parameters just b is declared with var, so the first flag stays 0 and the second
  // becomes 1.
  c.InitializeVarFlags(0, 0, args, 2);
  EXPECT_EQ(0, args[0].byRef);
  EXPECT_EQ(1, args[1].byRef);
  c.InitializeVarFlags(1, CRecordingHost::idDouble, args, 1);
  EXPECT_EQ(1, args[0].byRef);
  char name[32];
  EXPECT_TRUE(c.GetNameOfId(CRecordingHost::idScale, 31, name));
  EXPECT_STREQ("Scale", name);
}

TEST_F(ProcedureTest, InvokePassesArgumentsAndStopLeavesTheResultAlone) {
  ASSERT_EQ("", Compile("procedure Deep(a: real): real; begin if a > 0 then loop stop end end; return 1 end_procedure;\n"
                        "procedure Ret(a: real; var b: string): real; begin b = 'zpět'; return a + 4 end_procedure;"_cz));
  sw_comp::CCompiler& c = *host.compiler;
  char msg[256] = {};
  TValue values[2];
  SetValueLongReal(values[0], 1);
  TValue result;
  // The 7 is a marker. Deep is called with 1, so it enters the loop and stops before reaching its
  // return; Invoke still succeeds and the marker must survive.
  SetValueLongReal(result, 7);
  EXPECT_TRUE(c.Invoke(0, values, &result, 0, 255, msg)) << msg;
  EXPECT_EQ(7, result.real);
  // The second argument is by reference and therefore needs a string value of its own that the
  // procedure can replace. Ret gives 1 + 4 = 5 and leaves its new text in values[1].
  SetValuePString(values[1], 255, "tam");
  EXPECT_TRUE(c.Invoke(1, values, &result, 0, 255, msg)) << msg;
  EXPECT_EQ(5, result.real);
  EXPECT_STREQ("zpět"_cz, values[1].str);
  // A value the parameter refuses.
  FreeValueString(values[1]);
  // A number is now offered to the string parameter b. The message counts arguments from zero, so
  // number 1 is the second one.
  SetValueLongReal(values[1], 3);
  EXPECT_FALSE(c.Invoke(1, values, &result, 0, 255, msg));
  EXPECT_STREQ("procedure Ret nelze předat argument č. 1"_cz, msg);
  // Two procedures are compiled, so index 5 names none of them and the call has to fail instead of
  // reading past the list.
  EXPECT_FALSE(c.Invoke(5, values, &result, 0, 255, msg));
  // EvalAndCall with a target that has gone.
  EXPECT_FALSE(c.EvalAndCall(7, 0, values, nullptr, 0, &result, 0, 255, msg));
  EXPECT_STREQ("Chyba při volání procedury"_cz, msg);
}

TEST_F(ProcedureTest, AFormulaInTheTableCallsAProcedureAndShowsItsResult) {
  ASSERT_EQ("", Compile("procedure Sq(a: real): real; begin return a * a end_procedure;"));
  Number(1, 0, 0, 3);  // A1
  char msg[256] = {};
  // The formula goes to row 0, column 1 of layer 1, beside the cell A1 it reads. With A1 = 3 it
  // gives 3 * 3 + 1 = 10.
  engine.AddExprList(1, 0, 1, 255, "=Sq(A1) + 1", 255, msg);
  engine.EvaluateAll();
  // The read has to follow EvaluateAll, because table.item holds the element last read and would
  // not show a result computed later.
  table.ReadLayerElem(1, 0, 1);
  EXPECT_EQ(gr_dta::ctFormulaNumber, table.item.type);
  EXPECT_EQ(10, gr_dta::ItemReal(table.item));
}

TEST_F(ProcedureTest, ARecursiveCallFailsAtRunTimeWithoutHanging) {
  ASSERT_EQ("", Compile("procedure P(a: real): real; begin A1 = a; return a end_procedure;\n"
                        "begin Log(P(1)) end"));
  // A cell write of the running procedure recalculates a formula that calls it again.
  char msg[256] = {};
  TExprTreeRecord* again = engine.ParseFormula("=P(2)", 1, 255, msg);
  ASSERT_NE(nullptr, again) << msg;
  // The hook runs inside PutValue while P is still executing on the same thread, so evaluating
  // "=P(2)" tries to enter P a second time. The inner text is recorded to show how that attempt
  // ended.
  host.onPut = [&] {
    TValue v;
    char inner[256] = {};
    engine.EvaluateAnyExpression(again, &v, 255, inner);
    host.Record("inner type " + std::to_string(v.type) + ": " + inner);
  };
  // The cell write is logged before the hook runs, so it comes first. The refused inner call
  // leaves the outer one intact: P returns 1, Log shows it and the run succeeds.
  EXPECT_EQ((std::vector<std::string>{"Put 0 0 0 1", "inner type 1: Chyba při volání procedury"_cz, "Log 1",
                                      "DoRun TRUE"}),
            Run());
  // The procedure's frame left the engine's list as it came.
  EXPECT_EQ(1u, engine.frames.count);
  // The test parsed this expression itself, outside the table's formulas, so it also disposes it,
  // while the engine is still alive.
  engine.DisposeExpression(again);
}

// A procedure with a result called as a statement has no result value to
// fill: its return still evaluates the expression for what it calls and
// drops the value, and a failing evaluation does not fail the call.
TEST_F(ProcedureTest, AReturnWithoutAResultValueEvaluatesItsExpression) {
  // P(5) evaluates Q(5) + 1, and Q logs the 5 on the way. R(0) divides by zero with nowhere to put
  // a result, yet Log(2) still runs after it.
  ASSERT_EQ("", Compile("procedure Q(a: real): real; begin Log(a); return a end_procedure;\n"
                        "procedure P(a: real): real; begin return Q(a) + 1 end_procedure;\n"
                        "procedure R(a: real): real; begin return 1 / a end_procedure;\n"
                        "begin P(5); R(0); Log(2) end"));
  EXPECT_EQ((std::vector<std::string>{"Log 5", "Log 2", "DoRun TRUE"}), Run());
}

TEST_F(ProcedureTest, BindingAndCallFailures) {
  // An argument that does not evaluate, a host method that refuses.
  ASSERT_EQ("", Compile("var z = real, 0;\nbegin Log(1 / z) end"));
  // The division by zero happens while the argument is evaluated, so Log is not entered and leaves
  // no line. The trailing 0 in the message is the argument's index from zero.
  EXPECT_EQ((std::vector<std::string>{
                "DoRun FALSE: Chyba při volání procedury -- Chyba při vyčíslení parametru procedury 0"_cz}),
            Run());
  const std::string text = "begin\n  Log(1);\n  Refuse()\nend";
  ASSERT_EQ("", Compile(text));
  EXPECT_EQ((std::vector<std::string>{"Log 1", "DoRun FALSE: Chyba při volání procedury -- host refused"_cz}), Run());
  // After the failure the reader stands at the statement that caused it: its position is the
  // offset of "Refuse" in the text, past the Log(1) that succeeded.
  EXPECT_EQ(text.find("Refuse"), engine.reader.GetPos());
  // A host method gone between compile and run: the run does not start, a
  // later one fails at the unbound call.
  host.log.clear();
  ASSERT_EQ("", Compile("begin Log(2); Scale(1, 2) end"));
  const sw_comp::TCodeWord* code = program->code;
  ASSERT_NE(nullptr, code);
  // Rebind the host's signature look-up through a host without Scale.
  class CNoScale : public CRecordingHost {
   public:
    // Just Scale is hidden; other signatures still resolve through the base class, so Log binds
    // and Scale alone makes binding fail.
    std::int32_t GetIdOfName(std::uint32_t high, const char* sig) override {
      const std::int32_t id = CRecordingHost::GetIdOfName(high, sig);
      return id == idScale ? -1 : id;
    }
  } other;
  // The program was compiled with Scale present. Swapping the compiler's host now affects the
  // look-up made when the run binds its calls.
  host.compiler->host = &other;
  // There is no "Log 2" line, although that statement comes first: binding is done before any
  // instruction executes.
  EXPECT_EQ((std::vector<std::string>{"DoRun FALSE: Volání neexistující metody: Scale"_cz}), Run());
  EXPECT_EQ(0u, program->State() & (sw_comp::psRunning | sw_comp::psStopRequested));
  // The substitute is a local object, so the compiler must get the fixture's host back before this
  // test ends and TearDown uses it.
  host.compiler->host = &host;
  // Scale exists again, but its call remains unbound from the failed attempt. This time the run
  // starts, logs 2 and fails on reaching that call.
  EXPECT_EQ((std::vector<std::string>{"Log 2", "DoRun FALSE: Chyba při volání procedury"_cz}), Run());
  // DoRun after a failed compile compiles again.
  host.log.clear();
  EXPECT_NE("", Compile("begin Log(1"));
  EXPECT_EQ(0u, program->State());
  // The text is given to the reader without a call to DoCompile, so the success below and the
  // psCompiled flag come from DoRun's own compile.
  SetText("begin Log(3) end");
  EXPECT_EQ((std::vector<std::string>{"Log 3", "DoRun TRUE"}), Run());
  EXPECT_NE(0u, program->State() & sw_comp::psCompiled);
}

TEST_F(ProcedureTest, CompileErrorsGiveTheirMessages) {
  // One argument plus 130 more makes 131, too many to encode as a call signature. The call is
  // otherwise well formed, so this is the error that shows.
  const std::string many = "begin Log(" + [] {
    std::string s = "1";
    for (int i = 0; i < 130; ++i) s += ", 1";
    return s;
  }() + ") end";
  // The field second is what DoCompile leaves in its second buffer. It is often the keyword that
  // opened the failing section, such as var or begin, but it can be the name at fault, as with an
  // undefined label or the parameter A1.
  struct TCase {
    std::string text;
    const char* message;
    const char* second;
  } cases[] = {
      {"const b = yes;", "Očekáváno true false"_cz, "const"},
      {"const 5 = 1;", "Očekáván identifikátor"_cz, "const"},
      {"const k 5;", "Očekáváno ="_cz, "const"},
      {"const c = (1);", "Očekáváno číslo řetězec true false"_cz, "const"},
      {"const c = -x;", "Očekáváno číslo řetězec true false"_cz, "const"},
      {"const c = 1 'a';", "Očekáván ;"_cz, "const"},
      {"label a, 5;", "Očekáván identifikátor"_cz, "label"},
      {"var x = real, 0; var x = real, 1;", "Identifikátor redefinován"_cz, "var"},
      {"var a = array [1 .. 2] real, 0;", "Očekáváno of"_cz, "var"},
      {"var a = array [1 2] of real, 0;", "Očekávána .."_cz, "var"},
      {"var a = array 1 .. 2] of real, 0;", "Očekávána ["_cz, "var"},
      {"var a = array [1 .. 2 of real, 0;", "Očekávána ]"_cz, "var"},
      {"var a = array [x .. 2] of real, 0;", "Očekáváno integer číslo"_cz, "var"},
      {"var n = integer, 1.5;", "Nesprávné číslo"_cz, "var"},
      {"var n = integer, 'a';", "Očekáváno číslo"_cz, "var"},
      {"var s = string, 1;", "Očekáván řetězec"_cz, "var"},
      {"var v = any, 1;", "Neznámý typ"_cz, "var"},
      {"var b = boolean, 1;", "Očekáván identifikátor"_cz, "var"},
      {"var b = boolean, yes;", "Očekáváno true false"_cz, "var"},
      {"var n = real 1;", "Očekávána ,"_cz, "var"},
      {"const t = true; var r = real, t;", "Nesprávný typ"_cz, "var"},
      {"Begin end", "Neznámé klíčové slovo"_cz, "Begin"},
      {"begin Log(1) Log(2) end", "Očekáváno ; end"_cz, "begin"},
      {"begin Log(1)", "Očekáváno ; end"_cz, "begin"},
      {"begin exit end", "Očekávána ("_cz, "begin"},
      {"begin x = 1 end", "Očekávána ("_cz, "begin"},
      {"var i = real, 0; begin while i < 1 Log(i) end end", "Očekáváno do"_cz, "begin"},
      {"var i = real, 0; begin while i < 1 do Log(i) until end", "Očekáváno end"_cz, "begin"},
      {"var i = real, 0; begin while i < 1 do Log(i) end", "Očekáváno ; end"_cz, "begin"},
      {"var i = real, 0; begin repeat Log(i) end", "Očekáváno until"_cz, "begin"},
      {"begin loop Log(1) until", "Očekáváno end"_cz, "begin"},
      {"var i = real, 0; var s = real, 1; begin for i = 1 to 5 by s do Log(i) end end",
       "Výraz kroku cyklu není konstantní"_cz, "begin"},
      {"var s = string, 'a'; begin for s = 1 to 2 do Log(s) end end", "Očekávána jednoduchá numerická proměnná"_cz,
       "begin"},
      {"begin for 5 = 1 to 2 do Log(1) end end", "Očekávána jednoduchá numerická proměnná"_cz, "begin"},
      {"var i = real, 0; begin for i = 1 till 2 do Log(i) end end", "Očekáváno to"_cz, "begin"},
      {"var i = real, 0; begin for i = 1 to 2 Log(i) end end", "Očekáváno by do"_cz, "begin"},
      {"var i = real, 0; begin for i = 1 to 2 by 1 Log(i) end end", "Očekáváno do"_cz, "begin"},
      {"begin if 1 = 1 Log(1) end end", "Očekáváno then"_cz, "begin"},
      {"begin if 1 = 1 then Log(1) until end", "Očekáváno elsif else end"_cz, "begin"},
      {"begin if 1 = 1 then Log(1) elsif 1 = 2 then Log(2) until end", "Očekáváno else end"_cz, "begin"},
      {"begin if 1 = 1 then Log(1) else Log(2) until", "Očekáváno end"_cz, "begin"},
      {"begin if 1 then Log(1) end end", "Nesprávný typ"_cz, "begin"},
      {"label a; begin a Log(1) end", "Očekávána :"_cz, "begin"},
      {"label a; begin a: Log(1); a: Log(2) end", "Vícenásobná definice návěští"_cz, "begin"},
      {"label a; begin goto a end", "Nedefinováno návěští"_cz, "a"},
      {"begin goto b end", "Nedefinované návěští"_cz, "begin"},
      {"begin goto 5 end", "Očekáván identifikátor"_cz, "begin"},
      {"procedure P(var v: real); begin v = 1 end_procedure; begin P(&1) end", "Výraz zde není povolen"_cz,
       "begin"},
      {"procedure Sum(a: real; b: real): real; begin return a + b end_procedure; begin Sum(1) end",
       "Volání neexistující metody: Sum"_cz, "begin"},
      {"procedure Sum(a: real; b: real): real; begin return a + b end_procedure; begin sum(1, 2) end",
       "Volání neexistující metody: sum"_cz, "begin"},
      {"procedure Sum(a: real); begin Log(a) end_procedure; procedure Sum(b: real); begin Log(b) end_procedure;",
       "Procedure 'Sum' redefinován"_cz, "procedure"},
      {"procedure P(a: real); begin Log(1 2) end_procedure;", "Očekávána , )"_cz, "procedure"},
      {many, "Nelze zakódovat signatura procedure"_cz, "begin"},
      {"procedure F: real; begin return 'a' end_procedure;", "Nesprávný typ"_cz, "procedure"},
      {"procedure 5;", "Očekáván identifikátor"_cz, "procedure"},
      {"procedure P; Log(1) end_procedure;", "Očekáváno begin var static const label"_cz, "Log"},
      {"procedure P; 5 end_procedure;", "Očekáván identifikátor"_cz, "procedure"},
      {"procedure P;", "Očekáván identifikátor"_cz, "procedure"},
      {"procedure P; var x = real, 0; procedure Q;", "Očekáváno begin var static const label"_cz, "procedure"},
      {"procedure P; begin Log(1) end;", "Očekáváno end_procedure"_cz, "procedure"},
      {"procedure P; begin Log(1) end_procedure begin end", "Očekáván ;"_cz, "procedure"},
      {"procedure P(1: real);", "Očekáván identifikátor )"_cz, "procedure"},
      {"procedure P(a real);", "Očekávána : ,"_cz, "procedure"},
      {"procedure P(a: complex);", "Neznámý typ"_cz, "procedure"},
      {"procedure P(a: real, b: real);", "Očekáváno ; )"_cz, "procedure"},
      {"procedure P(a: real) begin", "Očekávána : ;"_cz, "procedure"},
      {"procedure P: complex;", "Neznámý typ"_cz, "procedure"},
      {"procedure P: real begin", "Očekáván ;"_cz, "procedure"},
      {"procedure P(A1: real); begin Log(1) end_procedure;", "Identifikátor redefinován"_cz, "A1"},
      {"procedure P; label x; begin goto x end_procedure;", "Nedefinováno návěští"_cz, "x"},
  };
  // The cases share one program and compiler, so each compile must also cope with what the failed
  // one before it left.
  for (const TCase& c : cases) {
    std::string second;
    EXPECT_EQ(std::string(c.message), Compile(c.text, &second)) << c.text;
    EXPECT_EQ(c.second, second) << c.text;
    // A failed compile leaves no state flag set, so the program does not look compiled and a later
    // DoRun will compile again.
    EXPECT_EQ(0u, program->State()) << c.text;
  }
  // A procedure that failed is discarded; the ones before it stay.
  Compile("procedure A; begin Log(1) end_procedure; procedure B; begin Log( end_procedure;");
  EXPECT_EQ(1u, host.compiler->procedures.count);
  // var c = cardinal, -3 gives 3: the minus has no effect on unsigned types.
  ASSERT_EQ("", Compile("var c = cardinal, -3; var n = integer, -3; const k = -5, 'záporná'; var r = real, k;"_cz));
  EXPECT_EQ(vtCardinal, Var("c").type);
  EXPECT_EQ(3u, Var("c").word);
  // Unlike the cardinal above, a signed integer keeps its minus. The low 16 bits have to be read
  // as signed to see -3.
  EXPECT_EQ(-3, static_cast<std::int16_t>(Var("n").word));
  EXPECT_EQ(-5, Var("r").real);
  // Named constants that gave an initial value or a bound are recorded.
  ASSERT_EQ("", Compile("const k = 2; const z = 0; var r = real, k; var a = array [z .. k] of real, k;"));
  // Names of the program are found through its stack frame, so the frame must be pushed before the
  // handles are asked for and popped afterwards.
  engine.PushStackFrame(&program->frame, false);
  const std::int32_t k = engine.GetHandleOfName(0, "k"), z = engine.GetHandleOfName(0, "z");
  const sw_expr::CVarTreeElem* r = host.compiler->FindVarElem(std::uint32_t(engine.GetHandleOfName(0, "r")));
  const sw_expr::CArrayTreeElem* a = host.compiler->FindArrayElem(std::uint32_t(engine.GetHandleOfName(0, "a")));
  ASSERT_TRUE(r && a);
  // What is recorded is the constant's handle, not its value. For the bounds, lowConst and
  // highConst refer to z and k, while high holds the number 2 taken from k.
  EXPECT_EQ(k, r->initialConst);
  EXPECT_EQ(k, a->initialConst);
  EXPECT_EQ(z, a->lowConst);
  EXPECT_EQ(k, a->highConst);
  EXPECT_EQ(2, a->high);
  engine.PopStackFrame();
}

TEST_F(ProcedureTest, TheHostInterfaceAnswersWithoutMethodsAndDisposesWhatItOwns) {
  sw_comp::CAbstractTableView plain;
  // The buffer starts as "x" so that the check below proves a failed GetNameOfId empties it.
  char name[8] = "x";
  TValue v;
  EXPECT_EQ(-1, plain.ExistMethod(2, "Log"));
  EXPECT_EQ(0, plain.ExistMethodOfType(1, 2, "t"));
  EXPECT_FALSE(plain.GetNameOfId(1, 7, name));
  EXPECT_STREQ("", name);
  EXPECT_EQ(-1, plain.GetIdOfName(5, "Log__R"));
  EXPECT_FALSE(plain.Invoke(1, &v, &v, 0, 7, name));
  EXPECT_FALSE(plain.PutValue(0, 0, 0, v));
  EXPECT_FALSE(plain.IsBreak(0));
  ASSERT_NE(nullptr, plain.compiler);
  // The host takes ownership of the program, so it must come from new. It is left without an Init
  // here, and Done has to dispose of it even so.
  plain.program = new sw_comp::CProgram;
  plain.Done();
  EXPECT_EQ(nullptr, plain.program);
  EXPECT_EQ(nullptr, plain.compiler);
}

TEST_F(ProcedureTest, CodePastTheLimitFailsAtTheSameLength) {
  // Each statement x = 1 is a mark (16) and a set-variable (12): 9362 of
  // them and the end (4) fill 262,140 bytes; one more passes 262,144.
  auto text = [](int statements) {
    // The closing text adds one more statement, so text(n) holds n + 1 of them. For 9361 that is
    // 9362 * 28 + 4 = 262,140 bytes of code; for 9362 it is 262,168, past the limit.
    std::string s = "procedure P; var x = real, 0; begin\n";
    for (int i = 0; i < statements; ++i) s += "x = 1;\n";
    return s + "x = 1 end_procedure;";
  };
  EXPECT_EQ("", Compile(text(9361)));
  ASSERT_EQ(1u, host.compiler->procedures.count);
  // The capacity equals the exact code size, so the buffer is cut to length after compiling and
  // keeps no spare room.
  EXPECT_EQ(262140u, host.compiler->ProcedureAt(0)->capacity);
  const std::string longer = text(9362);
  // The source is itself longer than 65,536 characters. The reader must get through all of it for
  // the code limit, not the text length, to be the reason for failure.
  EXPECT_GT(longer.size(), 65536u);
  EXPECT_EQ("Program příliš dlouhý (kód překročil 256KB)"_cz, Compile(longer));
  EXPECT_EQ(0u, host.compiler->procedures.count);
}

TEST_F(ProcedureTest, PredefinedConstantsAndColours) {
  ASSERT_EQ("", Compile("begin Log(ptColor); Log(ptGraphPos); Log(js270); Log(bl3PDouble); Log(ciWhite);\n"
                        "Log(Colors[0]); Log(Colors[4]); Log(Colors[7]); Log(Colors[15]) end"));
  // Values are logged with six significant digits, so the two large colours are compared in
  // rounded form and a small change in them would not show here.
  EXPECT_EQ((std::vector<std::string>{"Log 1", "Log 41", "Log 4096", "Log 259", "Log 15", "Log 0", "Log 128",
                                      "Log 1.26323e+07", "Log 1.67772e+07", "DoRun TRUE"}),
            Run());
}

}  // namespace
}  // namespace proctest

namespace proctest {
namespace {

TEST_F(ProcedureTest, ProcedureCodeArgumentsAndSourceText) {
  // An empty block is the end instruction alone; x = 1 a mark and a set-variable.
  std::string params, args;
  for (int i = 0; i < 20; ++i) {
    // The trailing x keeps the names from having the shape of a cell address; a parameter called
    // A1, for one, is refused as redefined.
    params += (i ? "; p" : "p") + std::to_string(i) + "x: real";
    args += (i ? ", " : "") + std::to_string(i);
  }
  // The call passes the values 0 to 19 in order, and Many logs its last parameter. A lost or
  // shifted argument would therefore give something other than 19.
  ASSERT_EQ("", Compile("procedure E; begin end_procedure;\n"
                        "procedure One; var x = real, 0; begin x = 1 end_procedure;\n"
                        "procedure Many(" + params + "); begin Log(p19x) end_procedure;\n"
                        "begin Many(" + args + ") end"));
  EXPECT_EQ(4u, host.compiler->ProcedureAt(0)->capacity);
  EXPECT_EQ(sw_comp::kInstructionSize[sw_comp::icMark] + sw_comp::kInstructionSize[sw_comp::icSetVar] +
                sw_comp::kInstructionSize[sw_comp::icEnd],
            host.compiler->ProcedureAt(1)->capacity);
  // The caller's argument buffer grows to the call's twenty values.
  EXPECT_EQ((std::vector<std::string>{"Log 19", "DoRun TRUE"}), Run());
  EXPECT_EQ(20, program->argCount);
  // A second run binds nothing again and gives the same.
  EXPECT_NE(0u, program->State() & sw_comp::psBound);
  // The log is cleared but the program is not compiled again, so the second run works with the
  // code and bindings of the first.
  host.log.clear();
  EXPECT_EQ((std::vector<std::string>{"Log 19", "DoRun TRUE"}), Run());

  sw_comp::CProcedure* p = host.compiler->ProcedureAt(0);
  const char text[] = "\r\n\nprocedure E;\r\n begin end_procedure; \t\r\n";
  // The length here is a count of characters without the terminating zero, unlike the high indexes
  // used elsewhere.
  p->SetSourceText(text, sizeof text - 1);
  // Leading line ends and trailing blanks, tabs and line ends are cut off, while the line break
  // and indent inside the text stay as they were.
  EXPECT_EQ("procedure E;\r\n begin end_procedure;", std::string(p->sourceText, p->sourceLength));
  // A null text drops the stored one and leaves the pointer null.
  p->SetSourceText(nullptr, 0);
  EXPECT_EQ(nullptr, p->sourceText);
}

}  // namespace
}  // namespace proctest

namespace proctest {
namespace {

// The value readers that the grammar itself does not call.
TEST_F(ProcedureTest, ValueReadersTakeNumbersConstantsOrGiveTheirMessages) {
  // The constants come from a program of declarations alone, with no begin block. They are the
  // named values the readers below look up.
  ASSERT_EQ("", Compile("const k = 2.7; const t = true; const s = 'text';"));
  engine.PushStackFrame(&program->frame, false);
  sw_comp::CCompiler& c = *host.compiler;
  char msg[256];
  std::int32_t constant = 0;
  // Each call puts a new text before the reader while the compiled constants stay. The message is
  // cleared first, so a failure cannot show the text of an earlier one.
  auto read = [&](const char* text, auto&& reader) {
    SetText(text);
    msg[0] = 0;
    return reader() ? std::string("ok") : std::string(msg);
  };
  double d = 0;
  EXPECT_EQ("ok", read("-1.5", [&] { return c.ReadReal(255, msg, d, constant); }));
  EXPECT_EQ(-1.5, d);
  // The constant output is -1 for a literal. For a named constant it is that constant's handle, as
  // the next case shows.
  EXPECT_EQ(-1, constant);
  EXPECT_EQ("ok", read("k", [&] { return c.ReadReal(255, msg, d, constant); }));
  EXPECT_EQ(engine.GetHandleOfName(0, "k"), constant);
  EXPECT_EQ("Očekáváno real číslo"_cz, read("t", [&] { return c.ReadReal(255, msg, d, constant); }));
  std::int32_t i = 0;
  EXPECT_EQ("ok", read("k", [&] { return c.ReadInteger(255, msg, i, constant); }));
  // The constant k is 2.7 and is cut to 2, where rounding would give 3. A literal with a fraction,
  // such as 1.5 below, is refused instead.
  EXPECT_EQ(2, i);
  EXPECT_EQ("Očekáváno integer číslo"_cz, read("1.5", [&] { return c.ReadInteger(255, msg, i, constant); }));
  std::uint32_t u = 0;
  EXPECT_EQ("ok", read("40000", [&] { return c.ReadCardinal(255, msg, u, constant); }));
  // 40000 lies above 32767, the largest signed 16-bit number, so it shows that the value is
  // handled as unsigned.
  EXPECT_EQ(40000u, u);
  // Here a minus is an error, whereas the declaration "cardinal, -3" compiles and drops it.
  EXPECT_EQ("Očekáváno cardinal číslo"_cz, read("-1", [&] { return c.ReadCardinal(255, msg, u, constant); }));
  std::uint8_t b = 0;
  EXPECT_EQ("ok", read("t", [&] { return c.ReadBoolean(255, msg, b, constant); }));
  EXPECT_EQ(1, b);
  EXPECT_EQ("Očekáváno true false"_cz, read("k", [&] { return c.ReadBoolean(255, msg, b, constant); }));
  char text[256];
  EXPECT_EQ("ok", read("s", [&] { return c.ReadString(255, msg, 255, text, constant); }));
  EXPECT_STREQ("text", text);
  EXPECT_EQ("Očekáván řetězec"_cz, read("1", [&] { return c.ReadString(255, msg, 255, text, constant); }));
  EXPECT_EQ("Očekávána ."_cz, read(",", [&] { return c.ReadPoint(255, msg); }));
  EXPECT_EQ("Očekávána ,"_cz, read(";", [&] { return c.ReadComma(255, msg); }));
  std::uint64_t handle = 0;
  TExprTreeRecord* index = nullptr;
  std::uint32_t type = 0;
  char copy[64];
  // The 6 is the last index of "unknown". The name matches no element, so the read fails, but it
  // is still copied out for the caller to report.
  EXPECT_EQ("Neznámý datový element"_cz, read("= 1", [&] {
              return c.ReadDataElement(255, msg, 6, "unknown", handle, index, type, 63, copy);
            }));
  EXPECT_STREQ("unknown", copy);
  engine.PopStackFrame();
}

}  // namespace
}  // namespace proctest
