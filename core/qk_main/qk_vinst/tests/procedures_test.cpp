// An instrument's procedures and local data read from its section: event
// procedures and their forms, the order of Procedures, clashes, dropped
// procedures, hidden data, and data element names of entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../qk_proc/tests/procedure_fixture.h"
#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_proc/messages.h"

namespace {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

using qk_proc_test::CProcCompiler;
using qk_proc_test::CProcInstrument;
using qk_proc_test::MessageTexts;

struct TSection {
  CProcCompiler c;
  CProcInstrument inst;
  std::string Message;
  bool Read(const std::string& body) { return qk_proc_test::ReadProcedures(c, inst, body, &Message); }
  std::vector<std::string> Decorations() {
    std::vector<std::string> r;
    for (vlist::CListElem* e = inst.Procedures.first; e; e = e->next)
      r.push_back(static_cast<qk_proc::CProcedureListElem*>(e)->Decoration);
    return r;
  }
};

TEST(InstrumentProcedures, EventProceduresAndTheirForms) {
  namespace p = qk_proc_;
  struct TCase {
    const char* Text;
    int Event;
    DWORD Form;
    std::vector<std::string> Errors;
  } cases[] = {
      {"procedure OnActivate(); begin end_procedure;", 0, 0, {}},
      {"procedure OnActivate(m : longcard); begin end_procedure;", 0, 1, {}},
      {"procedure OnActivate(a, b, c, d : boolean); begin end_procedure;", 0, 4, {}},
      {"procedure OnActivate(a : boolean; b : integer); begin end_procedure;", 0, 0,
       {std::string(p::_Wrong_event_parameters) + "OnActivate"}},
      {"procedure OnKeyDown(c : longcard); begin end_procedure;", 8, 0, {}},
      {"procedure OnFoo(); begin end_procedure;", -1, 0, {}},
      {"procedure Onkeydown(c : longcard); begin end_procedure;", -1, 0, {}},
      // The class does not offer mouse events: reported, kept.
      {"procedure OnMouseDown(x, y : longint; l, m, r : boolean); begin end_procedure;", 4, 0,
       {std::string(p::_Procedure_head) + "OnMouseDown" + p::_Event_not_offered_tail}},
  };
  for (const TCase& tc : cases) {
    TSection t;
    t.inst.SystemEvents = 0xFFFFF & ~(1u << 4);
    EXPECT_TRUE(t.Read(tc.Text)) << tc.Text << ": " << t.Message;
    ASSERT_EQ(t.inst.Procedures.count, 1u) << tc.Text;
    EXPECT_EQ(t.inst.Element(0)->EventNumber, tc.Event) << tc.Text;
    EXPECT_EQ(t.inst.Element(0)->EventFlag, tc.Event >= 0 ? 1 : 0) << tc.Text;
    EXPECT_EQ(t.inst.Element(0)->OnActivateForm, tc.Form) << tc.Text;
    EXPECT_EQ(MessageTexts(t.c.Errors), tc.Errors) << tc.Text;
  }
  // A class that offers mouse events; events 0 to 3 are always offered.
  TSection t;
  t.inst.SystemEvents = 1u << 4;
  EXPECT_TRUE(t.Read("procedure OnStartup(); begin end_procedure;"));
  EXPECT_TRUE(t.Read("procedure OnMouseDown(x, y : longint; l, m, r : boolean); begin end_procedure;"));
  EXPECT_TRUE(t.c.Errors.empty());
}

TEST(InstrumentProcedures, OrderClashesAndDroppedProcedures) {
  TSection t;
  t.inst.SystemEvents = 0xFFFFF;
  ASSERT_TRUE(t.Read("procedure Plain(); begin end_procedure;"
                     "procedure OnKeyDown(c : longcard); begin end_procedure;"
                     "procedure OnActivate(); begin end_procedure;"
                     "procedure Other(a : real); begin end_procedure;"
                     "procedure OnStartup(); begin end_procedure;"
                     "procedure Other(b : integer); begin end_procedure;"
                     "procedure OnStartup(); begin end_procedure;"
                     "procedure Broken( 5 ); begin end_procedure;"
                     "procedure Bad(); x = 1; end_procedure;"
                     "flag;"))
      << t.Message;
  // Event procedures by event number, then the others in source order; a
  // redefined procedure is reported and kept; a header that fails before
  // its ";" is read on with what it declared; a body that cannot be read
  // drops its procedure.
  EXPECT_EQ(t.Decorations(), (std::vector<std::string>{"OnActivate#", "OnStartup#", "OnStartup#", "OnKeyDown#C",
                                                       "Plain#", "Other#R", "Other#i", "Broken##*"}));
  const std::string redefined = std::string(qk_proc_::_Procedure_head);
  EXPECT_EQ(MessageTexts(t.c.Errors),
            (std::vector<std::string>{redefined + "Other" + qk_proc_::_Procedure_redefined_tail,
                                      redefined + "OnStartup" + qk_proc_::_Procedure_redefined_tail,
                                      qk_proc_::_Expected_identifier_or_rparen, qk_proc_::_Must_return_value,
                                      qk_proc_::_Expected_declaration}))
      << t.Message;
  EXPECT_EQ(t.inst.Flag, 1);  // read on behind them
  // The procedure keeps its source text while the instrument is not ready
  // (without the blanks that end it).
  const qk_proc::CProcedure* plain = t.inst.Element(4)->Procedure;
  EXPECT_EQ(std::string(plain->Frame.SourceText, plain->Frame.SourceLength), " begin");
  // The method dispatch names a procedure's decoration by its object.
  char signature[128] = "";
  EXPECT_TRUE(t.inst.GetProcedureSignature(t.inst.Element(3)->Procedure, 127, signature));
  EXPECT_STREQ(signature, "OnKeyDown#C");
  qk_proc::CProcedure stranger;
  EXPECT_FALSE(t.inst.GetProcedureSignature(&stranger, 127, signature));
}

TEST(InstrumentProcedures, HiddenDataIsNotWrittenBack) {
  TSection t;
  ASSERT_TRUE(t.Read("var v : real; end_var;")) << t.Message;
  t.inst.StartReadHiddenData();
  ASSERT_TRUE(t.Read("var h : real; end_var; static st : real; end_static; procedure Secret(); begin end_procedure;"))
      << t.Message;
  t.inst.StopReadHiddenData();
  EXPECT_TRUE(t.c.Errors.empty());
  ASSERT_EQ(t.c.Sections.size(), 3u);
  EXPECT_EQ(t.c.Sections[0].Flags, 0u);
  EXPECT_EQ(t.c.Sections[1].Flags, 0x10000000u);
  EXPECT_EQ(t.c.Sections[2].Flags, 0x10000000u);
  EXPECT_EQ(t.c.Sections[2].Kind, 512u);
  EXPECT_EQ(t.inst.Element(0)->HiddenFlag, 1);
  char err[64] = "";
  EXPECT_TRUE(t.inst.WriteDataElements(63, err));
  EXPECT_EQ(t.c.Written, "v;");
  // The local data live in the instrument's own frame.
  ASSERT_NE(t.inst.PStackFrame, nullptr);
  EXPECT_TRUE(t.inst.PStackFrame->Identifiers.IdExists(1, "v"));
  EXPECT_TRUE(t.inst.PStackFrame->Identifiers.IdExists(1, "h"));
  // Without local data there is nothing to write.
  TSection u;
  EXPECT_TRUE(u.inst.WriteDataElements(63, err));
  EXPECT_TRUE(u.c.Written.empty());
}

TEST(InstrumentProcedures, DataElementNames) {
  TSection t;
  qk_expr::CIdSection* sec = t.c.GlobalTree.AddSection(0, 0x20, 0, 3, "sec");
  auto* arr = utilkit::StorageNew<qk_proc_test::CTestData>();
  arr->Kind = qk_proc_test::kVariable | qk_expr::dkArray;
  arr->Type = qk_def::vtLongReal;
  arr->Values.resize(3);
  arr->SetIdAddress("arr", 3);
  t.c.GlobalTree.AddElementToSection(2, "arr", sec, arr);
  qk_proc_test::CTestData* ro = t.c.AddReal("ro", 0, qk_proc_test::kVariable | qk_proc_test::kScalar | qk_expr::dkInputOnly);
  qk_proc_test::CTestData* x = t.c.AddReal("x", 0);
  t.inst.PCompiler = &t.c;
  char err[256] = "";
  qk_expr::TDELongHandle ref = 0;
  qk_expr::TExprTreeRecord* index = nullptr;
  DWORD type = 0;

  // A dotted name with an index, read for writing.
  t.c.SetSource(".arr[2] ;");
  ASSERT_TRUE(t.inst.ReadDataElement(255, err, 3, "sec", qk_vinst::kAccessWrite, ref, index, type)) << err;
  EXPECT_EQ(qk_expr::GetDEElem(ref), arr);
  EXPECT_NE(qk_expr::GetDEKind(ref) & qk_expr::rfQualified, 0u);
  EXPECT_NE(index, nullptr);
  EXPECT_EQ(type, DWORD(qk_def::vtLongReal));
  auto* listed = static_cast<qk_vinst::CDataElementListElem*>(t.inst.DataElementList.last);
  EXPECT_EQ(listed->PElement, arr);
  EXPECT_NE(listed->Flags & qk_vinst::deWriteOnly, 0u);
  t.c.FreeExpression(index);

  // An attribute: its number in the reference and its type.
  t.c.SetSource(":user0 ;");
  ASSERT_TRUE(t.inst.ReadDataElement(255, err, 1, "x", 0, ref, index, type)) << err;
  EXPECT_EQ(qk_attr::GetAttributeIndex1(ref), qk_attr::atUser0);
  EXPECT_EQ(type, DWORD(qk_def::vtString));
  EXPECT_EQ(qk_expr::GetDEElem(ref), x);

  // Writing a read-only element is reported and reading goes on; an element
  // whose read-only mark writing clears is accepted.
  t.c.SetSource(" ;");
  EXPECT_TRUE(t.inst.ReadDataElement(255, err, 2, "ro", qk_vinst::kAccessWrite, ref, index, type));
  EXPECT_EQ(MessageTexts(t.c.Errors), std::vector<std::string>{qk_err_::_Cannot_assign_readonly_dataelement});
  ro->Kind |= 1u << 31;
  t.c.SetSource(" ;");
  EXPECT_TRUE(t.inst.ReadDataElement(255, err, 2, "ro", qk_vinst::kAccessWrite, ref, index, type));
  EXPECT_EQ(t.c.Errors.size(), 1u);
  EXPECT_EQ(ro->Kind & qk_expr::dkInputOnly, 0u);
  // So is writing a read-only attribute of a writable element; reading it
  // and writing a writable one are not.
  const struct {
    const char* Source;
    DWORD Access;
    std::size_t Errors;
  } attributes[] = {
      {":long_name ;", qk_vinst::kAccessWrite, 1},
      {":long_name ;", 0, 0},
      {":user0 ;", qk_vinst::kAccessWrite, 0},
  };
  for (const auto& a : attributes) {
    SCOPED_TRACE(std::string(a.Source) + " access " + std::to_string(a.Access));
    const std::size_t before = t.c.Errors.size();
    t.c.SetSource(a.Source);
    EXPECT_TRUE(t.inst.ReadDataElement(255, err, 1, "x", a.Access, ref, index, type)) << err;
    EXPECT_EQ(t.c.Errors.size(), before + a.Errors);
    if (t.c.Errors.size() > before) {
      EXPECT_EQ(MessageTexts(t.c.Errors).back(), qk_err_::_Cannot_assign_readonly_dataelement);
      t.c.Errors.pop_back();
    }
  }

  // Faults answer false without a compile error.
  t.c.SetSource(". ; ");
  EXPECT_FALSE(t.inst.ReadDataElement(255, err, 3, "sec", 0, ref, index, type));
  EXPECT_STREQ(err, qk_err_::_Expected_identifier_or_number);
  t.c.SetSource(" ;");
  EXPECT_FALSE(t.inst.ReadDataElement(255, err, 4, "none", 0, ref, index, type));
  EXPECT_EQ(t.c.Errors.size(), 1u);

  // The checks leave the source where it was.
  t.c.SetSource(".arr ;");
  const DWORD before = t.c.PSourceText->GetReadOutPos();
  EXPECT_TRUE(t.inst.CheckDataElementName2(3, "sec"));
  EXPECT_EQ(t.c.PSourceText->GetReadOutPos(), before);
  t.c.AddReal("ro2", 0, qk_proc_test::kVariable | qk_proc_test::kScalar | qk_expr::dkInputOnly);
  t.c.SetSource(" ;");
  EXPECT_FALSE(t.inst.CheckDataElementName(255, err, 3, "ro2", qk_vinst::kAccessWrite, ref, type));
  EXPECT_TRUE(t.inst.CheckDataElementName(255, err, 3, "ro2", 0, ref, type));
  EXPECT_EQ(t.c.Errors.size(), 1u);  // checking reports nothing
  t.c.SetSource(".nothing ;");
  EXPECT_FALSE(t.inst.CheckDataElementName2(3, "sec"));
  vtape::TToken tok;
  ASSERT_TRUE(t.c.ReadToken(255, err, tok, false));
  EXPECT_EQ(tok.Kind, DWORD(vtape::tkPoint));
  // element = expression ;
  t.c.SetSource(" = 3 + 4 ;");
  qk_expr::TExprTreeRecord* value = nullptr;
  ASSERT_TRUE(t.inst.ReadDataElementEquExpression(255, err, 1, "x", ref, value, index, type)) << err;
  EXPECT_NE(value, nullptr);
  t.inst.FreeExpression(value);
}

TEST(InstrumentProcedures, InvisibleInstrumentWithViewExpressions) {
  TSection t;
  t.inst.PCompiler = &t.c;
  t.inst.InstrumentRegistered();
  EXPECT_TRUE(t.c.Warnings.empty());
  t.inst.AscendExpr = t.c.NewNode(qk_expr::etTrue);
  t.inst.InstrumentRegistered();
  EXPECT_EQ(MessageTexts(t.c.Warnings), std::vector<std::string>{qk_proc_::_Invisible_instrument_expressions});
}

}  // namespace
