// A procedure's own source text: what is stored when it is read, how it is
// written back (reindented or as it stands, whatever line breaks the source
// used), the access summary, and the listing of its code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../qk_comp/tests/string_output.h"
#include "procedure_fixture.h"

namespace {

using qk::DWORD;
using qk_proc::CProcedure;
using qk_proc_test::CProcCompiler;
using qk_proc_test::CProcInstrument;

struct TSourceCase {
  CProcCompiler c{false};  // an edit compile keeps the procedures' texts
  CProcInstrument inst;
  qk_test::CStringOutput out;
  std::string Message;

  TSourceCase() { c.AddReal("g", 0); }
  CProcedure* Read(const std::string& text) {
    EXPECT_TRUE(qk_proc_test::ReadProcedures(c, inst, text, &Message)) << Message;
    return inst.Procedure(0);
  }
  std::string Stored(CProcedure* p) { return p ? std::string(p->Frame.SourceText, p->Frame.SourceLength) : "?"; }
  // Written into a human-readable output indented by four, as a section body.
  std::string Written(CProcedure* p, bool reindent) {
    c.PrepareGenerate(0, nullptr, &out, true);
    out.SetIndentation(4);
    EXPECT_TRUE(p->WriteProcedure(0, nullptr, &inst, reindent));
    EXPECT_EQ(out.GetCurrentIndentation(), 4u);  // restored
    return out.Text;
  }
};

TEST(ProcedureSourceText, LeadingLineBreaksAndTrailingBlanksAreNotStored) {
  TSourceCase t;
  CProcedure* p = t.Read("procedure P();\r\n\r\n\n  begin\r\n    g = 1;\r\n    g = 2 \t \r\n\r\nend_procedure;");
  EXPECT_EQ(t.Stored(p), "  begin\r\n    g = 1;\r\n    g = 2");
}

TEST(ProcedureSourceText, ReindentBringsTheDeclarationsToTheFourthColumn) {
  struct {
    const char* body;
    const char* written;
  } cases[] = {
      // From column 2: two more; from column 5 (and beyond four): none.
      {"\n  begin\n    g = 1;\n    g = 2\n", "    begin\r\n      g = 1;\r\n      g = 2\r\n"},
      {"\n     begin\n       g = 1;\n       g = 2\n", "     begin\r\n       g = 1;\r\n       g = 2\r\n"},
      // Bare line feeds and CR LF come out alike, no character lost.
      {"\r\n  begin\r\n    g = 1;\r\n    g = 2\r\n", "    begin\r\n      g = 1;\r\n      g = 2\r\n"},
      {"\n  begin\n\n    g = 1;\n    g = 2 ", "    begin\r\n  \r\n      g = 1;\r\n      g = 2\r\n"},
  };
  for (const auto& k : cases) {
    TSourceCase t;
    CProcedure* p = t.Read(std::string("procedure P();") + k.body + "end_procedure;");
    ASSERT_NE(p, nullptr) << k.body;
    EXPECT_EQ(t.Written(p, true), k.written) << k.body;
  }
}

TEST(ProcedureSourceText, WithoutReindentTheTextIsWrittenAsItStands) {
  TSourceCase t;
  CProcedure* p = t.Read("procedure P();\n  begin\n  g = 1;\n  g = 2\nend_procedure;");
  EXPECT_EQ(t.Written(p, false), "  begin\n  g = 1;\n  g = 2");
}

TEST(ProcedureSourceText, LinesLongerThanAPageAreWrittenWhole) {
  TSourceCase t;
  const std::string comment = "(*" + std::string(5000, 'x') + "*)";
  const std::string page = "(*" + std::string(4092, 'y') + "*)";  // exactly 4096 characters
  CProcedure* p = t.Read("procedure P();\n    " + comment + "\n" + page + "\n    begin g = 1\nend_procedure;");
  const std::string written = t.Written(p, true);
  EXPECT_NE(written.find("    " + comment + "\r\n"), std::string::npos);
  EXPECT_NE(written.find(page + "\r\n"), std::string::npos);
}

// --- The access summary ---------------------------------------------------------------------

// The bits the drawing instrument refuses in a procedure of a component.
constexpr DWORD kRefusedBits = qk_proc::piGlobalConstant | qk_proc::piGlobalVariable | qk_proc::piExternalChannel |
                               qk_proc::piChannelIn | qk_proc::piChannelOut | qk_proc::piGlobalExpression |
                               qk_proc::piScheduled | qk_proc::piArchived | qk_proc::piAlarmed |
                               qk_proc::piReadsForeignCall | qk_proc::piReadsRemoteCall | qk_proc::piSendOther |
                               qk_proc::piSendExternal | qk_proc::piCallForeign | qk_proc::piCallRemote;

TEST(ProcedureAccessSummary, LocalDataOnlyHasNoneOfTheRefusedBits) {
  TSourceCase t;
  t.c.Global->SectionKind |= qk_expr::skGlobal;
  CProcedure* local = t.Read("procedure P(); var a : real; end_var; begin a = a + 1 end_procedure;");
  ASSERT_NE(local, nullptr);
  DWORD summary = 0xFFFFFFFF;
  local->GetProcedureInfo(summary, &t.inst);
  EXPECT_EQ(summary & kRefusedBits, 0u) << std::hex << summary;
  EXPECT_NE(summary & (qk_proc::piLocalVariable | qk_proc::piLocalElement), 0u) << std::hex << summary;

  // Writing a variable of the application's global section is refused.
  TSourceCase g;
  g.c.Global->SectionKind |= qk_expr::skGlobal;
  CProcedure* global = g.Read("procedure P(); begin g = 2 end_procedure;");
  ASSERT_NE(global, nullptr);
  global->GetProcedureInfo(summary, &g.inst);
  EXPECT_NE(summary & qk_proc::piGlobalVariable, 0u) << std::hex << summary;
  EXPECT_EQ(global->Frame.InstructionPointer, 0u);
}

// --- The listing ------------------------------------------------------------------------------

void CollectListing(void* context, DWORD high, const char* line) {
  static_cast<std::vector<std::string>*>(context)->emplace_back(line, high + 1);
}

TEST(ProcedureListing, CommitShowsNopInPlaceAndTheListingGoesOn) {
  TSourceCase t;
  CProcedure* p = t.Read("procedure P(); begin g = 1; commit; g = 2 end_procedure;");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> lines;
  p->Disassembly(&t.inst, CollectListing, &lines);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], std::string(qk_proc::kListingHead) + "\r\n");
  // SetDataElement (24 bytes) and its empty line, then the commit's Nop
  // (8 bytes).
  EXPECT_EQ(lines[1].substr(0, 8 + qk_proc::kListingNameWidth), "00000000 SetDataElement       ");
  EXPECT_EQ(lines[2], "\r\n");
  EXPECT_EQ(lines[3], "00000018 Nop\r\n");
  EXPECT_EQ(lines[4].substr(0, 23), "00000020 SetDataElement");
  EXPECT_EQ(lines.back().substr(8), " End\r\n");
  EXPECT_EQ(p->Frame.InstructionPointer, 0u);
}

}  // namespace
