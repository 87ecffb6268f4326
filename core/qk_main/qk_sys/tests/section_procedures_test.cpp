// Procedures written in data sections, read by the compiler into the real
// scheduler: qualified names, event slots bound by RemapRPC, the compile
// errors and the unused-procedure warning, the procedures written back as
// source text, the start and stop events, and name resolution of section
// methods.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../qk_comp/tests/string_output.h"
#include "../../qk_data/tests/expression_fixture.h"
#include "qk/cp1250.h"
#include "qk_comp/data_sections.h"
#include "qk_proc/parameters.h"
#include "qk_proc/procedure.h"
#include "qk_sys/scheduler.h"
#include "qk_sys/section_methods.h"

namespace qk_sys_proc_test {

using qk::DWORD;
using qk::INT;
using qk_test::kMsgHigh;

// The scheduler with its written lines recorded.
class CWritingScheduler : public qk_sys::CScheduler {
 public:
  std::vector<std::string> Lines;
  void WriteLine(DWORD high, const char* text) override { Lines.emplace_back(text, rtbase::StrLength(high, text)); }
};

struct ProcedureFixture {
  qk_test::CCountingCompiler c;
  CWritingScheduler sched;
  qk_expr::CDataElementSection* plant = nullptr;
  char msg[kMsgHigh + 1] = "";

  ProcedureFixture() {
    sched.PCompiler = &c;
    c.PScheduler = &sched;
    sched.InitInstrument();
  }
  ~ProcedureFixture() {
    sched.Done();
    c.PScheduler = &c.Scheduler;
  }
  // A named section of the kind read from text.
  qk_expr::CDataElementSection* Read(const char* name, const char* text, DWORD kind) {
    auto* s = dynamic_cast<qk_expr::CDataElementSection*>(
        c.GlobalTree.AddSection(0, 0x40000022, kind, DWORD(std::strlen(name)), name));
    c.SetSource(text);
    EXPECT_TRUE(c.ReadDataSection(kMsgHigh, msg, qk_comp::kReadStandaloneBlock & ~qk_comp::rdNewSection, 0, kind))
        << msg;
    return s;
  }
  std::vector<std::string> Decorations() {
    std::vector<std::string> d;
    for (vlist::CListElem* e = sched.Procedures.first; e; e = e->next)
      d.push_back(static_cast<qk_proc::CProcedureListElem*>(e)->Decoration);
    return d;
  }
};

constexpr char kPlantText[] =
    "level : real; ended : boolean;"
    " procedure OnStartup(); begin level := 1; end_procedure;"
    " procedure OnTerminate(failed : boolean); begin level := 3; ended := failed; end_procedure;"
    " procedure Reset(x : real); begin level := x; end_procedure;"
    " end_var";

TEST(SectionProcedures, ReadBoundAndRunByTheirEvents) {
  ProcedureFixture f;
  auto* plant = f.Read("plant", kPlantText, qk_comp::kSectionVar);
  EXPECT_TRUE(f.c.Errors.empty()) << f.c.Errors[0].Text;
  ASSERT_EQ(3u, f.sched.Procedures.count);
  EXPECT_EQ((std::vector<std::string>{"plant.OnStartup#", "plant.OnTerminate#l", "plant.Reset#R"}), f.Decorations());
  EXPECT_EQ(f.sched.Procedures.first, plant->FirstProcedure);
  EXPECT_EQ(f.sched.Procedures.last, plant->LastProcedure);
  EXPECT_EQ(0u, plant->FirstProcedureIndex);

  for (DWORD i = 0; i < plant->NumberOfElements(); ++i) {
    auto* e = static_cast<qk_expr::CDataElement*>(plant->Slot(i));
    e->InitElement(plant);
    EXPECT_EQ(0u, e->CreateRunData());
  }
  // The run data of the procedures' parameters, as the run phase makes it.
  for (vlist::CListElem* e = f.sched.Procedures.first; e; e = e->next) {
    qk_proc::CProcedure* proc = static_cast<qk_proc::CProcedureListElem*>(e)->Procedure;
    for (vlist::CListElem* q = proc->Parameters.first; q; q = q->next) {
      auto* local = static_cast<qk_proc::CParameterListElem*>(q)->LocalElement;
      if (local && local != qk_proc::kNoLocalElement) {
        EXPECT_EQ(0u, local->CreateRunData());
      }
    }
  }
  f.sched.RemapRPC();
  DWORD index = 0;
  ASSERT_TRUE(f.sched.SectionIndex(plant, index));
  EXPECT_EQ(f.sched.ProcedureId(0, index), plant->EventMethodIds[qk_expr::seStartup]);
  EXPECT_EQ(f.sched.ProcedureId(1, index), plant->EventMethodIds[qk_expr::seTerminate]);

  // The ordinary procedure and a section method resolve by name.
  f.sched.CurrentSection = plant;
  f.sched.SetCurrentReceiver(qk_comp::rhSelf);
  char declared[128] = "";
  EXPECT_EQ(f.sched.ProcedureId(2, index), f.sched.GetIdOfName(7, "Reset#R", false, 127, declared));
  EXPECT_STREQ("plant.Reset#R", declared);
  EXPECT_EQ(f.sched.MethodId(qk_sys::smBackup, index), f.sched.GetIdOfName(8, "Backup##l", false, 127, declared));
  EXPECT_STREQ("plant.Backup##l", declared);
  EXPECT_EQ(qk_expr::kNoHandle, f.sched.GetIdOfName(8, "Archive##l", false, 127, declared)) << "not archived";

  // Run raises OnStartup; Stop raises OnTerminate with the failure flag.
  f.c.Flags |= qk_expr::efRunTime | qk_vinst::kModeStartupOver;
  f.sched.StartupFlags |= qk_vinst::suCallProcedures;
  f.sched.Run();
  auto* level = dynamic_cast<qk_data::CVariable*>(f.c.Resolve("level"));
  auto* done = dynamic_cast<qk_data::CVariable*>(f.c.Resolve("ended"));
  ASSERT_NE(nullptr, level);
  ASSERT_NE(nullptr, done);
  qk_def::TValue v{};
  ASSERT_TRUE(level->GetValueErrorString(kMsgHigh, f.msg, v, 0));
  EXPECT_EQ(1.0, qk_expr::ValueToLongReal(v));
  f.sched.Stop(true);
  ASSERT_TRUE(done->GetValueErrorString(kMsgHigh, f.msg, v, 0));
  EXPECT_TRUE(v.Boolean);
  ASSERT_TRUE(level->GetValueErrorString(kMsgHigh, f.msg, v, 0));
  EXPECT_EQ(3.0, qk_expr::ValueToLongReal(v));
}

TEST(SectionProcedures, DataEventsTakeAnyNumericParameterAndBindTheSectionsOwnSlots) {
  // The table's "n" is the declared side: a real or a longint element by
  // reference matches it; an element by value does not.
  ProcedureFixture f;
  auto* plant = f.Read("plant",
                       "level : real; count : longint; on : boolean;"
                       " procedure OnScalarNumericalDataChange(var e : real); begin end_procedure;"
                       " procedure OnScalarNumericalWriteRequest(var e : longint); begin end_procedure;"
                       " procedure OnScalarLogicalDataChange(e : boolean); begin end_procedure;"
                       " end_var",
                       qk_comp::kSectionVar);
  EXPECT_EQ((std::vector<std::string>{"Špatné parametry systémové procedury: plant.OnScalarLogicalDataChange"_cz}),
            qk_test::Texts(f.c.Errors));
  f.sched.RemapRPC();
  // The section keeps its data events as timeout, communicated, change,
  // write request; the system table lists them as change, timeout, write
  // request, communicated.
  const DWORD shift = f.sched.IdShift;
  const auto procedureOf = [&](DWORD slot) {
    const DWORD id = plant->EventMethodIds[slot];
    return id == qk_expr::kNoHandle ? -1 : INT((id - qk_vinst::kProcedureMethodBase) >> shift);
  };
  EXPECT_EQ(0, procedureOf(qk_expr::seScalarDataChange + qk_expr::vgNumerical));
  EXPECT_EQ(1, procedureOf(qk_expr::seScalarWriteRequest + qk_expr::vgNumerical));
  EXPECT_EQ(2, procedureOf(qk_expr::seScalarDataChange + qk_expr::vgLogical));
  for (DWORD slot : {qk_expr::seScalarDataTimeout, qk_expr::seScalarDataCommunicated, qk_expr::seArrayDataChange,
                     qk_expr::seArrayWriteRequest})
    EXPECT_EQ(-1, procedureOf(slot + qk_expr::vgNumerical)) << slot;
}

TEST(SectionProcedures, CompileErrorsWarningAndTheWrittenText) {
  ProcedureFixture f;
  f.Read("plant",
         "level : real;"
         " procedure OnScalarNumericalActivate(e : real; m : longcard); begin end_procedure;"
         " procedure OnTerminate(x : real); begin end_procedure;"
         " procedure OnStartup(); begin level := 2; end_procedure;"
         " procedure OnLevelChange(); begin end_procedure;"
         " end_var",
         qk_comp::kSectionVar);
  EXPECT_EQ((std::vector<std::string>{"Procedure 'plant.OnScalarNumericalActivate' není možno u tohoto přístroje "
                                      "použít"_cz,
                                      "Špatné parametry systémové procedury: plant.OnTerminate"_cz}),
            qk_test::Texts(f.c.Errors));
  // Bound: the events; unused: the misspelt event-like procedure.
  f.c.Errors.clear();
  f.sched.RemapRPC();
  for (vlist::CListElem* e = f.sched.Procedures.first; e; e = e->next) {
    auto* p = static_cast<qk_proc::CProcedureListElem*>(e);
    if (std::string(p->Decoration).find("OnLevelChange") != std::string::npos) p->CalledFlag = 0;
  }
  f.sched.CheckEventProcedureRemapping();
  ASSERT_EQ(1u, f.c.Warnings.size());
  EXPECT_EQ(0u, f.c.Warnings[0].Text.find("Událostní procedura není volána"_cz));

  auto* plant = dynamic_cast<qk_expr::CDataElementSection*>(f.c.GlobalTree.RootSection.Slot(0));
  f.sched.Lines.clear();
  f.sched.WriteProcedures(plant, true);
  // The procedures of the section in reading order, each between empty
  // lines, with the body as it was stored (trailing blanks dropped).
  const std::vector<std::string> golden = {
      "",  "    procedure OnScalarNumericalActivate( e : real; m : longcard );", " begin", "    end_procedure;", "",
      "",  "    procedure OnTerminate( x : real );", " begin", "    end_procedure;", "",
      "",  "    procedure OnStartup();", " begin level := 2;", "    end_procedure;", "",
      "",  "    procedure OnLevelChange();", " begin", "    end_procedure;", ""};
  EXPECT_EQ(golden, f.sched.Lines);
  // In the token form the bodies go to the output as they were stored,
  // between the lines of the heads and ends.
  qk_test::CStringOutput compact(false);
  qk_expr::CSourceTextBuffer* const savedOutput = f.c.PSourceText;
  f.c.PSourceText = &compact;
  f.sched.Lines.clear();
  f.sched.WriteProcedures(plant, false);
  f.c.PSourceText = savedOutput;
  EXPECT_EQ(" begin begin begin level := 2; begin", compact.Text);
  std::vector<std::string> heads = golden;
  std::erase_if(heads, [](const std::string& l) { return l.find(" begin") == 0; });
  EXPECT_EQ(heads, f.sched.Lines);
  // Another section has none of them.
  f.sched.Lines.clear();
  f.sched.WriteProcedures(f.c.Section("other"), false);
  EXPECT_TRUE(f.sched.Lines.empty());
}

}  // namespace qk_sys_proc_test
