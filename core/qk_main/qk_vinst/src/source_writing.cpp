// How an instrument writes its section back: its local sections, its
// properties through the compiler's source-writing enumerator, and its
// procedures; the expression services a class uses for the trees it owns;
// and whether the instrument's window may be transparent.
#include <cstring>
#include <string>

#include "qk_comp/compiler.h"
#include "qk_main/core.h"
#include "qk_proc/parameters.h"
#include "qk_proc/procedure.h"
#include "qk_vinst/description.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"

namespace qk_vinst {

namespace {

constexpr char kProcedureWord[] = "procedure ";
constexpr char kEndProcedureLine[] = "end_procedure;";
constexpr DWORD kHeaderHigh = 8191;

}  // namespace

// The high argument is the index of the text's last character, not its length; an empty line goes
// out as 0 with "". Output that is not meant for human readers gets a blank ahead of the line.
void CInstrument::WriteLine(DWORD high, const char* text) {
  if (!PCompiler) return;
  qk_expr::CSourceTextBuffer* out = PCompiler->PSourceText;
  if (out && !out->HumanReadable()) PCompiler->AddString(0, " ");
  PCompiler->AddIndentedLine(high, text);
}

// With woPrepared set, the stack frame, Prepare and Finish are left to the caller; without it they
// are done here. The order of the output is fixed: local sections, properties, procedures.
bool CInstrument::WriteSelf(DWORD high, char* err, DWORD flags) {
  if (!PCompiler) return false;
  if (PStackFrame && !WriteDataElements(high, err)) return false;
  const bool prepared = (flags & woPrepared) != 0;
  CInstrumentEnumerator& e = PCompiler->InstrumentEnumerator();
  if (!prepared) {
    PushStackFrame(false);
    e.SetOutput(PCompiler->PSourceText);
    e.Prepare(this, flags);
  }
  DescribeSystemProperties(kCommonPart, &e);
  DescribeProperties(kFirstClassPart, &e);
  if (!prepared) PopStackFrame();
  const bool humanReadable = e.HumanReadable();
  bool first = true;
  for (vlist::CListElem* l = Procedures.first; l; l = l->next) {
    auto* p = static_cast<qk_proc::CProcedureListElem*>(l);
    if (!p->Procedure || p->HiddenFlag) continue;
    if (first) WriteLine(0, "");
    first = false;
    // The header takes the decoration only up to '#': "run#12" gives "procedure run" followed by
    // the parameters. Without a '#' the whole decoration is used.
    const char* hash = std::strchr(p->Decoration, '#');
    std::string header = kProcedureWord;
    header.append(p->Decoration, hash ? size_t(hash - p->Decoration) : std::strlen(p->Decoration));
    char parameters[kHeaderHigh + 1] = "";
    qk_proc::ParametersToString(p->Procedure->Parameters, p->Procedure->ResultType, kHeaderHigh, parameters);
    header += parameters;
    WriteLine(DWORD(header.size() - 1), header.c_str());
    p->Procedure->WriteProcedure(high, err, this, humanReadable);
    // The size counts the terminating null, so minus 2 gives the last index: 14 characters, sizeof
    // 15, high 13.
    WriteLine(sizeof kEndProcedureLine - 2, kEndProcedureLine);
    WriteLine(0, "");
  }
  if (!prepared) e.Finish();
  return true;
}

qk_expr::TExprTreeRecord* CInstrument::CopyExpression(qk_expr::TExprTreeRecord* tree) {
  return PCompiler && tree ? PCompiler->CopyExpression(tree) : nullptr;
}

void CInstrument::RebuildExpression(qk_expr::TExprTreeRecord* tree, DWORD high, char* text) {
  // A high of ~0 is what a buffer of no bytes gives (0 minus 1), so not even a terminator may be
  // written then. Emptying the text before the checks leaves a valid string when there is no
  // compiler or tree.
  if (high != ~DWORD(0)) text[0] = '\0';
  if (!PCompiler || !tree) return;
  PushStackFrame(false);
  PCompiler->RebuildExpression(tree, high, text);
  PopStackFrame();
}

// Two backgrounds count, the global one and the compiler's own; without an owner the answer is
// false.
bool CInstrument::TransparencyDisabled() {
  if (!Owner) return false;
  auto onBackground = [this](view::CView* v) {
    return v != nullptr && (v == qk_main::PBackground || (PCompiler && v == PCompiler->PBackground));
  };
  if (StateFlags & sfInWindow) {
    // The instrument's view is the client of its window: the window's owner counts.
    return onBackground(Owner->Owner);
  }
  return onBackground(Owner);
}

}  // namespace qk_vinst
