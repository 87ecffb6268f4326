// Procedure-language programs: the predefined constants and the colour
// array of the global frame, loading a program text, the program grammar
// (procedure, const, var and label sections, then the main block), the
// procedure headers with their parameters and result types, and the
// program's compile, run and stop.
#include <cstring>
#include <string>
#include <vector>

#include "dv_grid/expr_engine.h"
#include "dv_grid/sw_comp.h"
#include "dv_grid/texts.h"
#include "expr_tables.h"
#include "proc_internal.h"
#include "rtbase/file.h"
#include "views/vpalette.h"

namespace sw_comp {

using sw_expr::PutText;

namespace {

// Names and values are added as constants to the global frame, where program texts find them by
// name.
struct TPredefined {
  const char* name;
  double value;
};

// The constants for the arguments of host methods, in declaration order.
constexpr TPredefined kPredefined[] = {
    {"ptColor", 1}, {"ptTextColor", 2}, {"ptFont", 3}, {"ptFontFamily", 4}, {"ptFontSize", 5},
    {"ptFontStyle", 6}, {"ptOrientation", 7}, {"ptJustify", 8}, {"ptBorder", 9}, {"ptBorderLine", 10},
    {"ptBorderStyle", 11}, {"ptBorderColor", 12}, {"ptAttrib", 13}, {"ptRowSize", 14}, {"ptColSize", 15},
    {"ptGraphType", 30}, {"ptGraphArea", 31}, {"ptGraphSerieVisible", 32}, {"ptSetGraphSerieColor", 33},
    {"ptGraphLegendVisible", 34}, {"ptGraphTitleVisible", 35}, {"ptSetUserDepAxis", 36},
    {"ptSetUserIndepAxis", 37}, {"ptSetAutoDepAxis", 38}, {"ptSetAutoIndepAxis", 39}, {"ptGraphSize", 40},
    {"ptGraphPos", 41},
    {"ftNormal", 0}, {"ftBold", 1}, {"ftItalic", 2}, {"ftStrike", 8}, {"ftUnderline", 4},
    {"toHorizontal", 0}, {"toVertical", 10}, {"to090", 11}, {"to270", 12},
    {"jsNone", 1}, {"jsLeft", 2}, {"jsHCenter", 4}, {"jsRight", 8}, {"jsTop", 16}, {"jsVCenter", 32},
    {"jsBaseline", 64}, {"jsBottom", 128}, {"jsFull", 256}, {"jsParagraph", 512}, {"jsVertical", 1024},
    {"js090", 2048}, {"js270", 4096},
    {"boTop", 1}, {"boBottom", 2}, {"boLeft", 4}, {"boRight", 8}, {"boVertical", 16}, {"boHorizontal", 32},
    {"boFrame", 15}, {"boRaster", 48}, {"boAll", 63},
    {"blNone", 0}, {"bl1P", 1}, {"bl2P", 2}, {"bl3P", 3}, {"blDouble", 256}, {"bl1PDouble", 257},
    {"bl2PDouble", 258}, {"bl3PDouble", 259},
    {"lsFull", 0}, {"lsDot", 2}, {"lsDash", 1}, {"lsDashDot", 3}, {"lsDashDotDot", 4},
    {"atReadOnly", 1}, {"atHidden", 2}, {"atAll", 3},
    {"gaLo", 0}, {"gaHi", 1}, {"gaMajor", 3}, {"gaMinor", 4},
    {"foLeft", 1}, {"foRight", 2}, {"foDown", 3}, {"foUp", 4},
    {"ciBlack", 0}, {"ciBlue", 1}, {"ciGreen", 2}, {"ciCyan", 3}, {"ciRed", 4}, {"ciMagenta", 5},
    {"ciYellow", 6}, {"ciLGray", 7}, {"ciDGray", 8}, {"ciLBlue", 9}, {"ciLGreen", 10}, {"ciLCyan", 11},
    {"ciLRed", 12}, {"ciLMagenta", 13}, {"ciLYellow", 14}, {"ciWhite", 15},
};
// The count guards against an entry lost or added by accident; a wanted change to the table has to
// change it too.
static_assert(sizeof kPredefined / sizeof kPredefined[0] == 98);

}  // namespace

CProgram::CProgram() {
  // The capacity bounds the walks over the code in Initialize and DoRun.
  capacity = kCodeLimit;
  state.store(0);
  resultType = 0;
}

CProgram::~CProgram() {
  // A destructor does not reach a derived class's Done, and the qualified call says so. The
  // compiler must still exist here, since Done clears its procedures. The text is freed separately
  // because Done keeps it for the next compile.
  CProgram::Done();
  delete[] text_;
}

void CProgram::Init(CCompiler* c, sw_expr::CTableExprEngine* engine, CAbstractTableView* host,
                    view::CNodeView* debugger) {
  // The compiler carries the engine, host and debugger for all procedures, so these are set before
  // anything is compiled or run.
  c->engine = engine;
  c->host = host;
  c->debugger = debugger;
  CProcedure::Init(c);
  // Constants and arrays go into the frame on top, so the global one is pushed just for filling
  // it. DoCompile and DoRun push it again when they need it.
  engine->PushStackFrame(&global, true);
  char msg[256];
  for (const TPredefined& p : kPredefined) {
    sw_expr::TValue v;
    // The name's length is passed as its highest index, one less than strlen; "Colors" with its 6
    // letters below is passed as 5 for the same reason.
    sw_expr::SetValueLongReal(v, p.value);
    engine->AddConst(255, msg, static_cast<std::uint32_t>(std::strlen(p.name)) - 1, p.name, v);
  }
  sw_expr::TValue zero;
  sw_expr::SetValueLongReal(zero, 0);
  // Without an initial value, so that pushing the frame keeps the colours.
  const std::int32_t colors = engine->AddArray(255, msg, 5, "Colors", sw_expr::vtReal, 0, 15, zero, 1);
  // A negative handle means the array could not be added, and the colours are then left out.
  if (colors >= 0)
    for (std::int32_t i = 0; i < 16; ++i) {
      const vgr::TRGBQuad& q = vgr::RGB16B[static_cast<std::size_t>(i)];
      sw_expr::TValue v;
      // Red is the lowest byte, green the second and blue the third. Red 128 alone gives 128,
      // green 128 alone 32768 and blue 128 alone 8388608.
      sw_expr::SetValueLongReal(v, double(std::uint32_t(q.Red) | std::uint32_t(q.Green) << 8 |
                                          std::uint32_t(q.Blue) << 16));
      engine->SetArrayElement(static_cast<std::uint32_t>(colors), i, v);
    }
  engine->PopStackFrame();
}

bool CProgram::LoadFile(std::uint32_t nameHigh, const char* name) {
  const rtbase::HFILE h = rtbase::FileOpenRead(nameHigh, name, 0);
  if (h == rtbase::INVALID_FILE) return false;
  const rtbase::DWORD size = rtbase::FileSize(h);
  if (size == rtbase::kFileSizeFailed) {
    rtbase::FileClose(h);
    return false;
  }
  // One byte more than the file's size leaves room for the closing zero, which goes after the
  // bytes really read.
  char* block = new char[std::size_t(size) + 1];
  const rtbase::DWORD read = size ? rtbase::FileRead(h, size, block, size) : 0;
  block[read] = 0;
  rtbase::FileClose(h);
  // The reader is given the new text before the old block is deleted, so it is at no time left
  // with a freed one.
  compiler->engine->reader.SetText(block, read);
  delete[] text_;
  text_ = block;
  // After a short read the part that arrived stays loaded, but the answer is FALSE.
  return read == size;
}

void CProgram::Done() {
  // The compiler is null if Init was never called. The loaded text and the global frame are not
  // touched, so a compile can follow directly.
  if (compiler) compiler->Clear();
  CProcedure::Done();
}

bool CProgram::DoCompile(std::uint32_t msgHigh, char* msg, std::uint32_t secondHigh, char* second) {
  msg[0] = 0;
  if (second) second[0] = 0;
  // Procedures, code and state of an earlier compile go first; otherwise each procedure would be
  // refused as already declared.
  Done();
  NewCode();
  sw_expr::CTableExprEngine& e = *compiler->engine;
  // The global frame lies below the program's own, so that the predefined names are there while
  // the text is read. Both are popped below on success and on failure alike.
  e.PushStackFrame(&global, true);
  e.PushStackFrame(&frame, true);
  e.reader.Seek(0);
  const bool ok = ReadProgram(msgHigh, msg, secondHigh, second);
  // A text the tape reader cannot read (a comment or string without end)
  // stops a reader without a message of its own.
  if (!ok && !msg[0]) PutText(msgHigh, msg, dv_grid_::_Syntax_error_in_expression);
  e.PopStackFrame();
  e.PopStackFrame();
  if (ok) ChangeState(psCompiled, 0);
  else ChangeState(0, ~0u);
  return ok;
}

bool CProgram::ReadProgram(std::uint32_t msgHigh, char* msg, std::uint32_t secondHigh, char* second) {
  CCompiler& c = *compiler;
  // The end label is entered before any section is read, so it exists even in a program that
  // declares no labels.
  labels = new vlist::CList;
  auto* end = new CLabelElem;
  PutText(kLabelHigh, end->name, kEndLabel);
  labels->Append(end);
  char opening[256] = {};
  bool ok = true;
  for (;;) {
    std::uint32_t pos = 0;
    // TRUE as the last argument looks at the token without taking it; the same call with FALSE
    // takes it.
    if (!c.ReadToken(pos, c.token, true)) break;  // the text may end after any section
    if (c.token.Kind != vtape::tkIdentifier) {
      ok = Fail(msgHigh, msg, texts::kUnknownKeyword);
      break;
    }
    // The word is copied because the section readers overwrite the shared token, while the choice
    // below and the failure report still need it.
    PutText(sizeof opening - 1, opening, c.token.Text);
    c.ReadToken(pos, c.token, false);
    const std::string w = opening;
    if (w == "procedure") ok = ReadProcedure(msgHigh, msg, secondHigh, second);
    else if (w == "const") ok = c.ReadConst(msgHigh, msg);
    else if (w == "var") ok = c.ReadVar(msgHigh, msg, 0);
    else if (w == "label") ok = c.RdLabelList(*labels, msgHigh, msg) && c.ReadSemicolon(msgHigh, msg);
    else if (w == "begin") {
      // An overflow may be thrown from any depth of nested statements and is turned into an
      // ordinary failure here, so that the labels are still released below.
      try {
        ok = RdBlock(msgHigh, msg);
      } catch (const TCodeOverflow&) {
        ok = Fail(msgHigh, msg, texts::kCodeTooLong);
      }
      if (ok && (!c.ReadToken(pos, c.token, false) || !Is(c.token, "end"))) ok = false;
      if (!ok && !msg[0]) Fail(msgHigh, msg, texts::kExpectedSemicolonEnd);
      // The main block is the last thing read; text after its "end" is not looked at.
      break;
    } else {
      ok = Fail(msgHigh, msg, texts::kUnknownKeyword);
    }
    if (!ok) break;
  }
  if (!ok) {
    // The section's opening word is the fallback for the second text, used when nothing more exact
    // was put there.
    if (second && !second[0]) PutText(secondHigh, second, opening);
    // On failure the list is released here. On success it stays, as FinishCode still runs after
    // this.
    DisposeLabels(*labels);
    delete labels;
    labels = nullptr;
    return false;
  }
  return FinishCode(msgHigh, msg, secondHigh, second);
}

bool CProgram::ReadProcedure(std::uint32_t msgHigh, char* msg, std::uint32_t secondHigh, char* second) {
  char name[vtape::kMaxTokenText + 1] = {};
  if (!compiler->ReadIdentifier(msgHigh, msg, sizeof name - 1, name)) return false;
  // The name is cut to kNameHigh characters before the signature is built from it, so longer names
  // that differ only beyond that count as the same.
  name[kNameHigh] = 0;
  vlist::CList parameters;
  std::uint32_t result = 0;
  if (!ReadParameters(msgHigh, msg, parameters, result)) {
    // A failed header may leave parameters already read in the list. After this point
    // ReadProcedureBody frees the list on its own failures.
    DisposeParameters(parameters);
    return false;
  }
  return ReadProcedureBody(msgHigh, msg, secondHigh, second, name, parameters, result);
}

bool CProgram::ReadParameters(std::uint32_t msgHigh, char* msg, vlist::CList& parameters, std::uint32_t& result) {
  CCompiler& c = *compiler;
  vtape::TToken& t = c.token;
  std::uint32_t pos = 0;
  result = 0;
  // The parentheses are optional. The token is only looked at, so that a colon or semicolon is
  // still there for the check after the parameters.
  if (c.ReadToken(pos, t, true) && t.Kind == vtape::tkLParen) {
    c.ReadToken(pos, t, false);
    if (c.ReadToken(pos, t, true) && t.Kind == vtape::tkRParen) {
      c.ReadToken(pos, t, false);
    } else {
      for (bool groups = true; groups;) {
        // Names separated by commas share one type, which is known only after the colon, so they
        // are collected first. In "var a, b: real; c: real" the groups are a, b and then c.
        std::vector<CParameterListElem*> group;
        // The word var holds from where it stands to the end of its group: in that example a and b
        // are by reference and c is not.
        bool byRef = false;
        for (;;) {
          if (!c.ReadToken(pos, t, false)) return Fail(msgHigh, msg, texts::kExpectedIdentifierRParen);
          if (Is(t, "var")) {
            byRef = true;
            if (!c.ReadToken(pos, t, false)) return Fail(msgHigh, msg, texts::kExpectedIdentifierRParen);
          }
          if (t.Kind != vtape::tkIdentifier) return Fail(msgHigh, msg, texts::kExpectedIdentifierRParen);
          auto* p = new CParameterListElem;
          PutText(kNameHigh, p->name, t.Text);
          p->byRef = byRef ? 1 : 0;
          // The parameter joins the list at once, so that the caller can free it if a later token
          // makes the header fail.
          parameters.Append(p);
          group.push_back(p);
          if (!c.ReadToken(pos, t, false)) return Fail(msgHigh, msg, texts::kExpectedColonComma);
          if (t.Kind == vtape::tkColon) break;
          if (t.Kind != vtape::tkComma) return Fail(msgHigh, msg, texts::kExpectedColonComma);
          // Set on names followed by a comma, so a has it and b, the last of its group, does not.
          p->moreInGroup = 1;
        }
        std::uint32_t type = 0;
        if (!c.ReadToken(pos, t, false) || !TypeOfName(t, true, type)) return Fail(msgHigh, msg, texts::kUnknownType);
        for (CParameterListElem* p : group) p->type = type;
        if (!c.ReadToken(pos, t, false)) return Fail(msgHigh, msg, texts::kExpectedSemicolonRParen);
        if (t.Kind == vtape::tkRParen) groups = false;
        else if (t.Kind != vtape::tkSemicolon) return Fail(msgHigh, msg, texts::kExpectedSemicolonRParen);
      }
    }
  }
  if (!c.ReadColonSemicolon(msgHigh, msg)) return false;
  // t refers to the compiler's shared token, so it now holds the separator just read. A semicolon
  // means that there is no result type, and result stays 0.
  if (t.Kind == vtape::tkSemicolon) return true;
  // A result type that is no word at all still gets a message.
  if (!c.ReadToken(pos, t, false) || t.Kind != vtape::tkIdentifier) return Fail(msgHigh, msg, texts::kExpectedIdentifier);
  if (!TypeOfName(t, true, result)) return Fail(msgHigh, msg, texts::kUnknownType);
  return c.ReadSemicolon(msgHigh, msg);
}

bool CProgram::ReadProcedureBody(std::uint32_t msgHigh, char* msg, std::uint32_t secondHigh, char* second,
                                 const char* name, vlist::CList& parameters, std::uint32_t result) {
  // The number types share the letter 'n' here, while a call names its exact kind. Two number
  // parameters of Sum give "Sum__nn", which Match accepts for a call "Sum__ri".
  static const char kLetters[] = "??lnnnnnnns*m?n";
  std::string sig = std::string(name) + "__";
  for (vlist::CListElem* e = parameters.first; e; e = e->next) {
    const std::uint32_t type = static_cast<CParameterListElem*>(e)->type;
    sig += type < sizeof kLetters - 1 ? kLetters[type] : '?';
  }
  if (sig.size() > 127) sig.resize(127);
  char cut[kSignatureSize] = {};
  PutText(kSignatureSize - 1, cut, sig.c_str());
  // Procedures may share a name if their parameter letters differ. The result type is not in the
  // signature, so two that differ only in it, or only in the kind of number they take, are
  // refused.
  for (vlist::CListElem* e = compiler->procedures.first; e; e = e->next)
    if (std::strcmp(static_cast<CProcedureListElem*>(e)->signature, cut) == 0) {
      DisposeParameters(parameters);
      return Fail(msgHigh, msg, (std::string(texts::kProcedureQuote) + name + texts::kRedefinedQuote).c_str());
    }
  // The element joins the list only after its body has compiled. So a failure leaves nothing
  // behind there, and Initialize and Stop may use each element's procedure without a null test.
  auto* elem = new CProcedureListElem;
  PutText(kSignatureSize - 1, elem->signature, cut);
  // The count before appending is the index the procedure will have, the same as in ProcedureAt.
  elem->ordinal = static_cast<std::int32_t>(compiler->procedures.count);
  auto* p = new CProcedure;
  p->Init(compiler);
  p->resultType = result;
  // The flags are copied before the list is passed on to the reader of the body.
  p->MkVarFlags(parameters);
  CCompiler& c = *compiler;
  std::uint32_t pos = 0;
  bool ok = p->ReadProcedure(msgHigh, msg, secondHigh, second, parameters);
  if (ok && (!c.ReadToken(pos, c.token, false) || !Is(c.token, "end_procedure")))
    ok = Fail(msgHigh, msg, texts::kExpectedEndProcedure);
  if (ok && !c.ReadSemicolon(msgHigh, msg)) ok = Fail(msgHigh, msg, texts::kExpectedSemicolon);
  if (!ok) {
    // A reader may fail without giving a reason, so a general message is put in and the caller
    // never gets an empty one.
    if (!msg[0]) Fail(msgHigh, msg, texts::kExpectedEndProcedure);
    p->Done();
    delete p;
    delete elem;
    DisposeParameters(parameters);
    return false;
  }
  elem->procedure = p;
  compiler->procedures.Append(elem);
  return true;
}

bool CProgram::Initialize(std::uint32_t msgHigh, char* msg, std::uint32_t secondHigh, char* second) {
  // Binding waits until the whole text is compiled, so a call can reach a procedure declared
  // further down. The main block comes first, and the first failure ends the binding.
  if (!CProcedure::Initialize(msgHigh, msg, secondHigh, second)) return false;
  for (vlist::CListElem* e = compiler->procedures.first; e; e = e->next)
    if (!static_cast<CProcedureListElem*>(e)->procedure->Initialize(msgHigh, msg, secondHigh, second)) return false;
  return true;
}

bool CProgram::DoRun(std::uint32_t msgHigh, char* msg, std::uint32_t flags) {
  msg[0] = 0;
  // The text is compiled on the first run, and psCompiled stays set afterwards, so later runs
  // reuse the code.
  if (!(State() & psCompiled) && !DoCompile(msgHigh, msg, sizeof scratch - 1, scratch)) return false;
  sw_expr::CTableExprEngine& e = *compiler->engine;
  e.PushStackFrame(&global, true);
  // This must come before current is set: with no run active it clears old stop requests in the
  // program and its procedures. DoRun below initialises again, but then finds the calls bound and
  // keeps new requests.
  bool ok = Initialize(msgHigh, msg, sizeof scratch - 1, scratch);
  if (ok) {
    ChangeState(psRunning | (flags & kDebugFlags), 0);
    // From here procedures called by the program count as nested, so Invoke does not clear their
    // stop requests.
    compiler->current.store(this, std::memory_order_release);
    e.PushStackFrame(&frame, false);
    ok = CProcedure::DoRun(nullptr, flags, msgHigh, msg);
    e.PopStackFrame();
    compiler->current.store(nullptr, std::memory_order_release);
  }
  e.PopStackFrame();
  // The stop request goes as well, so that it ends this run and not the next.
  ChangeState(0, (flags & kDebugFlags) | psRunning | psStopRequested);
  return ok;
}

void CProgram::Stop() {
  // A stopped procedure ends as if successful, and its caller would simply go on. So all
  // procedures get the request, and the program last.
  if (compiler)
    for (vlist::CListElem* e = compiler->procedures.first; e; e = e->next)
      static_cast<CProcedureListElem*>(e)->procedure->ChangeState(psStopRequested, 0);
  ChangeState(psStopRequested, 0);
  // The wait ends when the run has cleared psRunning, so this must be called from a thread other
  // than the running one, which would otherwise wait for itself.
  WaitWhile(psRunning);
}

}  // namespace sw_comp
