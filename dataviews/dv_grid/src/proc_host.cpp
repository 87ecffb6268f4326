// The procedure language's calls: signatures and their matching, the
// compiler's look-up of call targets by name and by signature, the call of
// a target with its arguments evaluated and by-reference ones written back,
// the compiler's own Invoke, its debugger hooks, and the host interface's
// base answers.
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "dv_grid/expr_engine.h"
#include "dv_grid/gr_const.h"
#include "dv_grid/gr_dta.h"
#include "dv_grid/sw_comp.h"
#include "dv_grid/sw_dlg.h"
#include "dv_grid/texts.h"
#include "expr_tables.h"
#include "proc_internal.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "views/vwin_module.h"

namespace sw_comp {

using sw_expr::PutText;

namespace {

// The argument high is the highest index of the buffer, so at most high + 1 characters are looked
// at, even if no zero ends the text. With high 4 and "abc" the view has 3 characters. A null
// pointer gives an empty view. The view borrows the buffer and must not outlive it.
std::string_view Text(std::uint32_t high, const char* s) { return {s, s ? strnlen(s, std::size_t(high) + 1) : 0}; }

// strchr also finds the zero that ends its own list, so a zero letter needs the second test to be
// refused.
bool IsNumberLetter(char c) { return std::strchr("bcCjiIrR", c) != nullptr && c != 0; }
bool IsPlainLetter(char c) { return std::strchr("lnsu", c) != nullptr && c != 0; }

// Does the call's result letter accept the declared one?
bool ResultAccepts(char call, char declared) {
  // A declared result of '*' satisfies only a call that asks for '*', which is stricter than the
  // rule for parameters. A number letter such as 'r' or 'i' accepts itself or the general 'n', so
  // a declared 'n' serves both.
  if (call == '*') return true;
  if (IsPlainLetter(call)) return declared == call;
  if (IsNumberLetter(call)) return declared == call || declared == 'n';
  return false;
}

// Does the call's parameter letter accept the declared one?
bool ParameterAccepts(char call, char declared) {
  // Here a declared '*' takes the plain and the number letters. A letter in neither group, such as
  // 'm' or '?', matches nothing, not even a declared '*'.
  if (call == '*') return true;
  if (IsPlainLetter(call)) return declared == call || declared == '*';
  if (IsNumberLetter(call)) return declared == call || declared == 'n' || declared == '*';
  return false;
}

// A host method's identifier as a call target; -1: none.
bool HostTarget(std::int32_t id, std::int32_t& kind, std::int32_t& index) {
  // The kind and index are written in both cases, so a caller that ignores the answer still finds
  // ckNone rather than a leftover kind.
  kind = id == -1 ? ckNone : ckHost;
  index = id;
  return id != -1;
}

template <class T>
void DeleteAll(vlist::CList& list) {
  // The link is read before the delete because it lies in the element being freed. The cast
  // matters too: the element must be deleted as the type it was created with.
  while (list.first) {
    auto* e = static_cast<T*>(list.first);
    list.first = e->next;
    delete e;
  }
  list.Reset();
}

}  // namespace

void DisposeParameters(vlist::CList& list) { DeleteAll<CParameterListElem>(list); }
void DisposePatches(vlist::CList& list) { DeleteAll<CPatchElem>(list); }
void DisposeLabels(vlist::CList& list) {
  // A label owns the patches still waiting for it, so these go first, while the label elements
  // that lead to them still exist.
  for (vlist::CListElem* e = list.first; e; e = e->next) DisposePatches(static_cast<CLabelElem*>(e)->pending);
  DeleteAll<CLabelElem>(list);
}

bool Match(std::uint32_t declHigh, const char* declared, std::uint32_t callHigh, const char* call) {
  // A signature is a name, "__", one letter a parameter and, if a result is stated, "__" with one
  // letter. Declared "Sum__n*__n" matches the call "Sum__rs__i": both are 10 long with separators
  // at 3 and 7, 'r' fits 'n', 's' fits '*', and the result 'i' fits 'n'. As letters are compared
  // place by place, unequal lengths can be refused at once.
  const std::string_view d = Text(declHigh, declared), c = Text(callHigh, call);
  if (d.size() != c.size()) return false;
  const std::size_t p = d.find("__");
  if (p == std::string_view::npos || c.find("__") != p) return false;
  const std::size_t q = d.find("__", p + 2);
  // Both sides must have the result part at the same place or both lack it, in which case q is
  // npos on both sides. A call that asks for a result therefore never matches a declaration that
  // states none.
  if (c.find("__", p + 2) != q) return false;
  // Exactly one letter may follow the second separator, which is what makes reading index q + 2
  // below valid.
  if (q != std::string_view::npos && q + 3 != d.size()) return false;
  if (d.substr(0, p) != c.substr(0, p)) return false;
  if (q != std::string_view::npos && !ResultAccepts(c[q + 2], d[q + 2])) return false;
  const std::size_t end = q == std::string_view::npos ? d.size() : q;
  for (std::size_t i = p + 2; i < end; ++i)
    if (!ParameterAccepts(c[i], d[i])) return false;
  return true;
}

bool EncodeCallSignature(const char* name, const std::uint32_t* kinds, std::int32_t count, std::uint32_t high,
                         char* out) {
  // The letter is found by using the type code as index. The array's size counts the closing zero,
  // hence the minus one in the range test below: codes from 15 up are refused.
  static const char kLetters[] = "??lbcCiIrRs*m?i";
  std::string s = std::string(name) + "__";
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint32_t k = kinds[i];
    if (k == sw_expr::vtCleared || k == sw_expr::vtError || k == 13 || k >= sizeof kLetters - 1) return false;
    s += kLetters[k];
  }
  // A signature that does not fit is refused, not shortened, since a shortened one could match a
  // procedure with fewer parameters. The longest that passes has exactly high characters, leaving
  // index high for the zero.
  if (s.size() > high) return false;
  PutText(high, out, s.c_str());
  return true;
}

// --- The compiler ---------------------------------------------------------------------------------

CCompiler::CCompiler() = default;

CCompiler::~CCompiler() { Clear(); }

// The compiler owns both the list elements and the procedures they point to. Indices handed out
// earlier by the look-ups mean nothing after this, so code bound to them must be dropped together
// with the list.
void CCompiler::Clear() {
  while (procedures.first) {
    auto* e = static_cast<CProcedureListElem*>(procedures.first);
    procedures.first = e->next;
    if (e->procedure) {
      e->procedure->Done();
      delete e->procedure;
    }
    delete e;
  }
  procedures.Reset();
}

// The index is the place in the declaration list, counted from 0, and bound call instructions keep
// it. Removing or reordering elements would therefore redirect compiled calls. A negative or too
// large index gives null.
CProcedure* CCompiler::ProcedureAt(std::int32_t index) {
  std::int32_t i = 0;
  for (vlist::CListElem* e = procedures.first; e; e = e->next, ++i)
    if (i == index) return static_cast<CProcedureListElem*>(e)->procedure;
  return nullptr;
}

bool CCompiler::ExistMethod(std::uint32_t, char*, std::uint32_t nameHigh, const char* name, std::int32_t& kind,
                            std::int32_t& index, std::uint32_t&) {
  // Only the part before "__" is compared, so among procedures that share a name the first
  // declared answers, whatever its parameters. RemapMethod is the look-up that tells them apart.
  // The result type is left untouched here.
  const std::string_view wanted = Text(nameHigh, name);
  std::int32_t i = 0;
  for (vlist::CListElem* e = procedures.first; e; e = e->next, ++i) {
    const std::string_view sig = static_cast<CProcedureListElem*>(e)->signature;
    if (sig.substr(0, sig.find("__")) == wanted) {
      kind = ckProcedure;
      index = i;
      return true;
    }
  }
  // The host is asked only after the procedures, so a procedure hides a host method of the same
  // name.
  return HostTarget(host ? host->ExistMethod(nameHigh, name) : -1, kind, index);
}

bool CCompiler::RemapMethod(std::uint32_t, char*, std::uint32_t sigHigh, const char* signature, std::int32_t& kind,
                            std::int32_t& index, std::uint32_t& resultType) {
  // The first procedure whose declared signature accepts the call's wins, so declaration order
  // decides when several fit. The result type is set only for a procedure; for a host method the
  // caller's value stays, so callers should preset it.
  std::int32_t i = 0;
  for (vlist::CListElem* e = procedures.first; e; e = e->next, ++i) {
    auto* p = static_cast<CProcedureListElem*>(e);
    if (Match(kSignatureSize - 1, p->signature, sigHigh, signature)) {
      kind = ckProcedure;
      index = i;
      resultType = p->procedure ? p->procedure->resultType : 0;
      return true;
    }
  }
  return HostTarget(host ? host->GetIdOfName(sigHigh, signature) : -1, kind, index);
}

bool CCompiler::GetNameOfId(std::int32_t id, std::uint32_t high, char* name) {
  if (!host) {
    if (name) name[0] = 0;
    return false;
  }
  return host->GetNameOfId(id, high, name);
}

void CCompiler::InitializeVarFlags(std::int32_t kind, std::int32_t index, sw_expr::TParameter* args,
                                   std::int32_t count) {
  // This has to happen before EvalAndCall, which writes back only arguments whose byRef mark is
  // set. The index is a list place for a procedure but the host's own identifier for a host
  // method.
  if (kind == ckProcedure) {
    if (CProcedure* p = ProcedureAt(index)) p->InitializeVarFlags(args, count);
  } else if (kind == ckHost && host) {
    host->InitializeVarFlags(index, args, count);
  }
}

std::uint32_t CCompiler::RunningFlags() {
  // The flags come from the innermost procedure running, since Invoke sets current for the length
  // of its run. With nothing running the answer is 0.
  CProcedure* p = current.load(std::memory_order_acquire);
  return p ? p->State() & kDebugFlags : 0;
}

bool CCompiler::EvalAndCall(std::int32_t kind, std::int32_t index, sw_expr::TValueArray values,
                            sw_expr::TParameter* args, std::int32_t count, sw_expr::TValue* result,
                            std::uint32_t flags, std::uint32_t msgHigh, char* msg) {
  // The buffer must exist: it is written before anything is tested. An empty message also tells
  // the end of this method that no callee gave a reason.
  msg[0] = 0;
  bool ok = engine != nullptr;
  for (std::int32_t i = 0; ok && i < count; ++i) {
    // An argument without an expression keeps the value the caller has already put into the array.
    if (!args[i].node) continue;
    sw_expr::FreeValueString(values[i]);
    values[i] = sw_expr::TValue();
    if (!EvaluateAnyExpression(args[i].node, values[i], msgHigh, msg)) {
      // The evaluation's own message is replaced by the argument's place, counted from 0. The
      // closing step then puts the general prefix in front of it.
      PutText(msgHigh, msg, (std::string(texts::kArgumentFailed) + std::to_string(i)).c_str());
      ok = false;
    }
  }
  if (ok) {
    if (kind == ckProcedure) ok = Invoke(index, values, result, flags, msgHigh, msg);
    else if (kind == ckHost && host) ok = host->Invoke(index, values, result, flags, msgHigh, msg);
    else ok = false;
  }
  // Write-back happens only after a successful call, in argument order. It relies on the callee
  // having left the new values in the array, as Invoke does. Arguments that are neither a
  // variable, an array element nor a cell are passed over.
  for (std::int32_t i = 0; ok && i < count; ++i) {
    const sw_expr::TParameter& a = args[i];
    if (!a.byRef || !a.node) continue;
    switch (a.node->code) {
      case sw_expr::ncVar: engine->SetVar(a.node->atom, values[i]); break;
      // The index expression is evaluated again here, after the call, so it sees what the call and
      // earlier write-backs changed. If i went from 1 to 2 meanwhile, an argument a[i] is stored
      // into a[2].
      case sw_expr::ncArrayElem: {
        sw_expr::TValue at;
        if (!EvaluateExpression(a.node->op[0], sw_expr::vtReal, at, msgHigh, msg)) {
          ok = false;
          break;
        }
        std::int64_t t = 0;
        // An index that cannot be truncated to 32 bits stores nothing, yet the call still counts
        // as successful. DoRun treats array assignments the same way.
        if (sw_expr::CheckedTruncate(at.real, t) && t >= INT32_MIN && t <= INT32_MAX)
          engine->SetArrayElement(a.node->atom, static_cast<std::int32_t>(t), values[i]);
        break;
      }
      case sw_expr::ncCell: {
        std::int32_t layer = 0, row = 0, col = 0;
        bool al = false, ar = false, ac = false;
        // A cell argument refers to its coordinates through the engine's value table. An index
        // outside that table is passed over without failing the call.
        if (a.node->index < 0 || a.node->index >= engine->values.count) break;
        engine->values.GetValue(a.node->index, layer, row, col, al, ar, ac);
        if (host) host->PutValue(layer, row, col, values[i]);
        break;
      }
      default: break;
    }
  }
  if (!ok) {
    // The text is copied first because msg is both the source and the target of the new message.
    const std::string own(msg);
    PutText(msgHigh, msg, own.empty() ? texts::kCallFailed : (std::string(texts::kCallFailedPrefix) + own).c_str());
  }
  return ok;
}

bool CCompiler::Invoke(std::int32_t index, sw_expr::TValueArray values, sw_expr::TValue* result,
                       std::uint32_t flags, std::uint32_t msgHigh, char* msg) {
  CProcedure* p = ProcedureAt(index);
  if (!p || !engine) return false;
  // One frame a procedure: a procedure already running is not entered again.
  for (vlist::CListElem* f = engine->frames.first; f; f = f->next)
    if (f == &p->frame) return false;
  // The parameters are variables of the procedure's frame, so they can be set only once it is
  // pushed. From here on each way out has to pop it again.
  engine->PushStackFrame(&p->frame, true);
  std::int32_t i = 0;
  for (vlist::CListElem* e = p->first; e; e = e->next, ++i) {
    if (engine->SetVar(static_cast<std::uint32_t>(static_cast<CParameterListElem*>(e)->handle), values[i])) continue;
    char name[kSignatureSize] = {};
    // A procedure does not hold its own name, so the signature is found by searching the list for
    // its pointer.
    for (vlist::CListElem* l = procedures.first; l; l = l->next)
      if (static_cast<CProcedureListElem*>(l)->procedure == p)
        PutText(kSignatureSize - 1, name, static_cast<CProcedureListElem*>(l)->signature);
    if (char* cut = std::strchr(name, '_')) *cut = 0;
    PutText(msgHigh, msg,
            (std::string(texts::kProcedureWord) + name + texts::kCannotPass + std::to_string(i)).c_str());
    engine->PopStackFrame();
    return false;
  }
  CProcedure* previous = current.load(std::memory_order_acquire);
  // A call from outside any run starts afresh: an old stop request is gone.
  if (!previous) p->ChangeState(0, psStopRequested);
  // DoRun's Initialize sees current set and so leaves stop requests alone. That is why a stale one
  // had to be cleared above, before this line.
  current.store(p, std::memory_order_release);
  // Caller and callee share one engine. The callee's expressions may change the error mark, so the
  // caller's is put back afterwards.
  const std::uint8_t callerError = engine->evalError;
  const bool ok = p->DoRun(result, flags, msgHigh, msg);
  engine->evalError = callerError;
  current.store(previous, std::memory_order_release);
  // The parameters are read back even after a failed run, and by-value ones too; EvalAndCall picks
  // those to write back. It must be done before the pop, while the frame's variables can still be
  // reached.
  i = 0;
  for (vlist::CListElem* e = p->first; e; e = e->next, ++i)
    engine->GetVar(static_cast<std::uint32_t>(static_cast<CParameterListElem*>(e)->handle), values[i]);
  engine->PopStackFrame();
  return ok;
}

bool CCompiler::SetArrow(std::uint32_t position) {
  // DoRun calls this with the source position of a statement mark after it has paused. Without a
  // debugger no event is sent.
  if (!debugger) return false;
  vcore::TEvent ev;
  ev.Kind = kArrowEventKind;
  ev.Code = kArrowEventCode;
  ev.Y = static_cast<std::int32_t>(position);
  debugger->ReceiveEvent(&ev);
  return true;
}

bool CCompiler::IsBreak(std::uint32_t position) { return host && host->IsBreak(position); }

// --- The host interface ---------------------------------------------------------------------------

CAbstractTableView::CAbstractTableView() : compiler(new (std::nothrow) CCompiler) {}

CAbstractTableView::~CAbstractTableView() {
  // The program goes before the compiler because its Done clears the procedure list through its
  // compiler pointer. After an earlier Done both pointers are null and nothing is freed twice.
  if (program) {
    program->Done();
    delete program;
  }
  delete compiler;
}

void CAbstractTableView::Done() {
  // The same order as in the destructor: program first, compiler second. The pointers are nulled
  // so that the destructor finds nothing left to free.
  if (program) {
    program->Done();
    delete program;
    program = nullptr;
  }
  if (compiler) {
    compiler->Clear();
    delete compiler;
    compiler = nullptr;
  }
  vdata::CDataView::Done();
}

// A host without methods answers -1, which HostTarget turns into ckNone, so the compiler's look-up
// fails cleanly.
std::int32_t CAbstractTableView::ExistMethod(std::uint32_t, const char*) { return -1; }
std::uint8_t CAbstractTableView::ExistMethodOfType(std::uint32_t, std::uint32_t, const char*) { return 0; }
bool CAbstractTableView::GetNameOfId(std::int32_t, std::uint32_t, char* name) {
  if (name) name[0] = 0;
  return false;
}
std::int32_t CAbstractTableView::GetIdOfName(std::uint32_t, const char*) { return -1; }
void CAbstractTableView::InitializeVarFlags(std::int32_t, sw_expr::TParameter*, std::int32_t) {}
bool CAbstractTableView::Invoke(std::int32_t, sw_expr::TValueArray, sw_expr::TValue*, std::uint32_t,
                                std::uint32_t, char*) {
  return false;
}
bool CAbstractTableView::PutValue(std::int32_t, std::int32_t, std::int32_t, sw_expr::TValue) { return false; }
void CAbstractTableView::PaintViewItem() {}
bool CAbstractTableView::IsBreak(std::uint32_t) { return false; }

// --- The module -----------------------------------------------------------------------------------

void Init_() {
  // The counter rises before the other modules are started, so a call that leads back here during
  // the start returns at once instead of running in circles.
  static std::uint32_t calls = 0;
  if (calls++ > 0) return;
  (void)vgr::Init_();
  (void)view::Init_();
  vcore::Init_();
  vwin::Init_();
  vdata::Init_();
  vcont::Init_();
  gr_dta::Init_();
  gr_const::Init_();
  dv_grid_::Init_();
  sw_expr::Init_();
  sw_dlg::Init_();
  vdlg::Init_();
  vstock::Init_();
  vdata_::Init_();
  // The module's own texts need no start: nothing of sw_comp_ to call.
}

}  // namespace sw_comp
