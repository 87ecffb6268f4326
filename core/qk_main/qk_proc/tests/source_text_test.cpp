// A procedure's own source text: what is stored when it is read, how it is
// written back (reindented or as it stands, whatever line breaks the source
// used), the access summary, and the listing of its code.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "../../qk_comp/tests/string_output.h"
#include "procedure_fixture.h"
#include "qk_comp/administrator.h"
#include "qk_data/value.h"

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

// Deliberately whole: a line cut at the writer's page would lose the rest
// of the procedure's text in the written section.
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

// What a write adds, by the element's kind and section: a global section
// names what is written, a local one only whether it is a variable.
TEST(ProcedureAccessSummary, AWriteAddsTheBitsOfTheElementsKind) {
  using namespace qk_proc;
  using qk_proc_test::kScalar;
  using qk_proc_test::kVariable;
  constexpr DWORD kScheduledKind = 1u << 20;
  constexpr DWORD kWriteBits = 0x7FF;
  const struct {
    const char* name;
    bool global;
    DWORD kind, state, bits;
  } cases[] = {
      {"local variable", false, kVariable | kScalar, 0, piLocalVariable},
      {"local channel", false, qk_data::dkChannel | qk_expr::dkOutput | kScalar, 0, piLocalElement},
      {"global variable", true, kVariable | kScalar, 0, piGlobalVariable},
      {"imported variable", true, kVariable | kScalar, qk_expr::sfImportedOnly, piGlobalVariable | piExternalChannel},
      {"global constant", true, qk_expr::dkConst | kScalar, 0, piGlobalConstant},
      {"input channel", true, qk_data::dkChannel | qk_expr::dkInput | kScalar, 0, piChannelIn},
      {"output channel", true, qk_data::dkChannel | qk_expr::dkOutput | kScalar, 0, piChannelOut},
      {"expression", true, qk_expr::dkExpression | kScalar, 0, piGlobalExpression},
      {"scheduled, archived, alarmed expression", true,
       qk_expr::dkExpression | kScheduledKind | qk_expr::dkArchived | qk_expr::dkAlarmed | kScalar, 0,
       piGlobalExpression | piScheduled | piArchived | piAlarmed},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    TSourceCase t;
    if (k.global) t.c.Global->SectionKind |= qk_expr::skGlobal;
    t.c.AddReal("e", 0, k.kind)->StateFlags |= k.state;
    CProcedure* p = t.Read("procedure P(); begin e = 1 end_procedure;");
    ASSERT_NE(p, nullptr);
    DWORD summary = 0;
    p->GetProcedureInfo(summary, &t.inst);
    EXPECT_EQ(summary & kWriteBits, k.bits) << std::hex << summary;
  }
}

// A second instrument "Other" with a procedure Bump beside the procedures'
// instrument, both known to the compiler's administrator of a run build.
struct TTwoInstruments {
  CProcCompiler c;
  CProcInstrument inst, other;
  std::string Message;
  TTwoInstruments() {
    c.AddReal("g", 0);
    c.Flags |= qk_comp::kModeRunBuild;
    std::snprintf(inst.Name.Text, sizeof inst.Name.Text, "%s", "inst");
    std::snprintf(other.Name.Text, sizeof other.Name.Text, "%s", "Other");
    for (CProcInstrument* i : {&inst, &other}) i->StateFlags |= qk_vinst::sfDataDriven;
    c.Administrator.AddInstrument(&other);
    c.Administrator.AddInstrument(&inst);
    c.PCompiledInstrument = &inst;
    EXPECT_TRUE(qk_proc_test::ReadProcedures(c, other, "procedure Bump(var w : real); begin w = w + 1 end_procedure;"));
  }
  ~TTwoInstruments() {
    c.Administrator.RemoveInstrument(&other);
    c.Administrator.RemoveInstrument(&inst);
  }
  TTwoInstruments(const TTwoInstruments&) = delete;
  TTwoInstruments& operator=(const TTwoInstruments&) = delete;
  // The last procedure of the text.
  CProcedure* Read(const std::string& text) {
    EXPECT_TRUE(qk_proc_test::ReadProcedures(c, inst, text, &Message)) << Message;
    CProcedure* last = nullptr;
    for (int i = 0; inst.Procedure(i) != nullptr; ++i) last = inst.Procedure(i);
    return last;
  }
};

// A send and a call add the bit of their receiver.
TEST(ProcedureAccessSummary, SendsAndCallsAddTheBitsOfTheirReceivers) {
  using namespace qk_proc;
  constexpr DWORD kModuleSection = 8;  // an imported module's section kind
  constexpr DWORD kReceiverBits = piSendOther | piSendSelf | piSendExternal | piCallForeign | piCallSelf |
                                  piCallBuiltIn | piCallRemote;
  const struct {
    const char* body;
    DWORD bits;
  } cases[] = {
      {"send self", piSendSelf},
      {"send Other", piSendOther},
      {"Other.Bump(g)", piCallForeign},
      {"self.Bump(g); Bump(g)", piCallSelf},
      {"core.Beep()", piCallBuiltIn},
      {"send plant.Other", piSendExternal},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.body);
    TTwoInstruments t;
    t.c.Administrator.Init(true, false);  // the built-in receivers
    t.c.GlobalTree.AddSection(0, kModuleSection, 0, 5, "plant");
    CProcedure* p = t.Read(std::string("procedure Bump(var w : real); begin w = 2 end_procedure; procedure P(); begin ") +
                           k.body + " end_procedure;");
    ASSERT_NE(p, nullptr);
    DWORD summary = 0;
    p->GetProcedureInfo(summary, &t.inst);
    EXPECT_EQ(summary & kReceiverBits, k.bits) << std::hex << summary;
  }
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

// Each code's line: a jump table with one line per entry, an indexed
// write and its empty line, a move, a call with its source text, a send
// with its receiver.
TEST(ProcedureListing, EachCodeHasItsLine) {
  TTwoInstruments t;
  t.c.AddRealArray("a", {1, 2, 3});
  t.c.AddRealArray("b", {0, 0, 0});
  CProcedure* p = t.Read(
      "procedure P(); begin switch g of case 3; g = 30; case 1; g = 10 end; b[1] = g; move a[0], b[0], 2; "
      "Other.Bump(g); send self end_procedure;");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> lines;
  p->Disassembly(&t.inst, CollectListing, &lines);
  std::string all;
  for (const std::string& l : lines) all += l;
  const std::string hex = "[0-9A-F]{8}";
  const std::string padded = " {30}";
  const auto has = [&](const std::string& pattern) {
    for (const std::string& l : lines)
      if (std::regex_match(l, std::regex(pattern))) return true;
    return false;
  };
  EXPECT_TRUE(has(hex + " JumpTable            g else " + hex + "\r\n")) << all;
  EXPECT_TRUE(has(padded + "3, " + hex + "\r\n")) << all;
  EXPECT_TRUE(has(padded + "1, " + hex + "\r\n")) << all;
  EXPECT_TRUE(has(hex + " SetDataElement       " + hex + "\\[ 1 \\], g\r\n")) << all;
  EXPECT_TRUE(has(hex + " Move                 vajco, vajco, vajco\r\n")) << all;
  EXPECT_TRUE(has(hex + " Call                 Other\\.Bump\\( g \\)\r\n")) << all;
  EXPECT_TRUE(has(hex + " Send                 FFFFFFFE\r\n")) << all;
  // The indexed write is followed by its empty line.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].find(" SetDataElement ") == std::string::npos) continue;
    EXPECT_EQ("\r\n", lines[i + 1]);
  }
}

}  // namespace
