// Moving a library item's content into a draw instrument and back
// (library.h): local data, tables and procedures taken from an instrument
// as source text and raw chunks; the drawing, tables, local data and
// procedures put back, each text tested on a temporary draw instrument of
// the target's compiler before it reaches the target; and the conversion
// of an older item's drawing through such an instrument.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "drawlib/library.h"
#include "qk/cp1250.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_proc/parameters.h"
#include "qk_proc/procedure.h"
#include "qk_vinst/error_record.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/drawing_view.h"
#include "vi_cnvso/stream_format.h"
#include "vi_cnvso/stream_text.h"
#include "views/vdlg.h"
#include "views/vstream.h"

namespace drawlib {

namespace {

// The registration of a temporary instrument with its compiler, and its
// removal.
constexpr DWORD kRegisterTemporary = 0x10000;
constexpr DWORD kUnregisterTemporary = 0x20000;
constexpr DWORD kErrHigh = qk_vinst::kErrorTextHigh;
constexpr DWORD kHeaderHigh = 1023;
constexpr DWORD kReserveBytes = 0x10000;

const char* const kError = "Chyba"_cz;
const char* const kLocalDataFailed =
    "Chyba načítání lokálních dat. Lokální data přístroje nebudou aktualizována podle knihovny."_cz;
const char* const kReplaceQuestion = "Procedura stejného jména již existuje. Přejete si nahradit tuto proceduru?"_cz;
const char* const kProcedureLine = "Procedura:  "_cz;
const char* const kReplaceChoice =
    "Pokud zvolíte <Ano>, původní procedura přístroje bude odstraněna. Pokud zvolíte <Ne>, původní procedura přístroje zůstane zachována."_cz;
const char* const kProcedureFailed = "Chyba při čtení procedury."_cz;
const char* const kProcedureDropped = "Procedura nebude zařazena do přístroje."_cz;

// The name up to its first "#".
std::string PlainName(const char* decorated) {
  // "Move#12" gives "Move", and a name without "#" is returned whole. The short form serves for
  // source text and messages; procedures are matched by the full decorated name.
  const char* hash = std::strchr(decorated, '#');
  return hash ? std::string(decorated, hash) : std::string(decorated);
}

// A draw instrument of the compiler for one operation: initialised, with
// the drawing constants, registered; ended by the destructor.
class CTemporaryDraw {
 public:
  // With a null compiler or a failed registration get() returns null, so each user has to test it.
  // An instrument that could not be registered is destroyed at once and is not unregistered later.
  explicit CTemporaryDraw(qk_comp::CCompiler* compiler) {
    if (!compiler) return;
    auto* d = new vi_cnvs::CDraw;
    d->PCompiler = compiler;
    d->InitInstrument();
    d->RegisterObjectConstants();
    qk_vinst::TErrorRecord error;
    qk_vinst::CInstrument* updated = nullptr;
    if (!compiler->UpdateInstrument(error, kRegisterTemporary, d, nullptr, updated, 0)) {
      qk_vinst::DestroyInstrument(d);
      return;
    }
    draw_ = d;
  }
  ~CTemporaryDraw() {
    if (!draw_) return;
    qk_vinst::TErrorRecord error;
    qk_vinst::CInstrument* updated = nullptr;
    // The compiler must drop the instrument before it is destroyed, or it would keep a pointer to
    // freed memory.
    draw_->PCompiler->UpdateInstrument(error, kUnregisterTemporary, draw_, nullptr, updated, 0);
    qk_vinst::DestroyInstrument(draw_);
  }
  // Two copies would unregister and destroy the same instrument twice.
  CTemporaryDraw(const CTemporaryDraw&) = delete;
  CTemporaryDraw& operator=(const CTemporaryDraw&) = delete;
  vi_cnvs::CDraw* get() const { return draw_; }

 private:
  vi_cnvs::CDraw* draw_ = nullptr;
};

// The instrument's frame pushed for the scope.
class CFramePushed {
 public:
  // The instrument must not be null and must outlive the scope. The destructor keeps pushes and
  // pops paired on early returns too.
  explicit CFramePushed(qk_vinst::CInstrument* i) : i_(i) { i_->PushStackFrame(false); }
  ~CFramePushed() { i_->PopStackFrame(); }
  CFramePushed(const CFramePushed&) = delete;
  CFramePushed& operator=(const CFramePushed&) = delete;

 private:
  qk_vinst::CInstrument* i_;
};

// Compiles a text as the compiler's current text with the instrument's
// frame pushed: true when the reader succeeds and the compiler counts no
// error in the text. The compiler's state of the text it was reading
// before is given back on every path.
bool CompileText(vi_cnvs::CDraw* d, const TBytes& text, const std::function<bool()>& reader) {
  qk_comp::CCompiler* c = d->PCompiler;
  CFramePushed frame(d);
  qk_comp::CLinkBuffer buffer;
  buffer.Init(reinterpret_cast<const char*>(text.data()), DWORD(text.size()));
  // Both values are taken before StartCompileText changes them, since this can run while the
  // compiler is in the middle of another text.
  qk_vinst::CInstrument* compiled = c->PCompiledInstrument;
  const DWORD compiling = c->Flags & qk_comp::kModeCompilingText;
  bool ok = false;
  // Zero means that the compiler accepted the text. Otherwise the reader is not run and the result
  // is false.
  if (c->StartCompileText(&buffer, false, d) == 0) {
    // The guard stops the compilation however the block is left. It runs after the error count has
    // been read and before the saved state is put back below.
    struct TStop {
      qk_comp::CCompiler* c;
      ~TStop() { c->StopCompileText(); }
    } stop{c};
    // Both conditions are needed: a reader may return true although the compiler has counted
    // errors on the way.
    ok = reader() && c->GetCurrentTextErrorCount() == 0;
  }
  c->PCompiledInstrument = compiled;
  // This only sets the flag again if it was set before; a flag that was clear is not touched.
  c->Flags |= compiling;
  return ok;
}

// Memory that takes the text as a person reads it (lines, no token
// separators), as a text component would.
class CTextOutput : public qk_comp::CRWBuffer {
 public:
  bool HumanReadable() override { return true; }
  // Lines start where the text starts: no separating blank.
  void StoreIndentation() override {}
};

// Generates text into a buffer of its own through the instrument's line
// writer; the text written, or empty when generation cannot start.
TBytes GenerateText(vi_cnvs::CDraw* d, const std::function<bool()>& writer) {
  qk_comp::CCompiler* c = d->PCompiler;
  CTextOutput buffer;
  buffer.Init(kReserveBytes);
  // The generation's target buffer is a local object, so the compiler's source pointer has to go
  // back to its former value before this function returns.
  qk_expr::CSourceTextBuffer* previous = c->PSourceText;
  char err[kErrHigh + 1] = "";
  TBytes out;
  if (c->PrepareGenerate(kErrHigh, err, &buffer, true)) {
    const bool written = writer();
    // Writing is closed before the size is asked for, and PrepareRead switches the buffer over
    // before the text is copied out.
    buffer.WrittingFinished();
    const DWORD size = buffer.GetDataSize();
    if (written && size > 0) {
      out.resize(size);
      buffer.PrepareRead();
      // A failed copy gives an empty result rather than bytes that were only partly filled.
      if (!buffer.GetSourceText(0, size, reinterpret_cast<char*>(out.data()))) out.clear();
    }
  }
  c->PSourceText = previous;
  return out;
}

}  // namespace

// --- Taking from an instrument -------------------------------------------------------------------

void CLibraryItem::TakeFromInstrument(vi_cnvs::CDraw* d) {
  LocalData.clear();
  if (!d) return;
  if (d->PCompiler) {
    // The frame is pushed inside the writer, so it covers only the writing of the data elements.
    // If the writing fails, LocalData stays empty.
    LocalData = GenerateText(d, [&] {
      CFramePushed frame(d);
      char err[kErrHigh + 1] = "";
      return d->WriteDataElements(kErrHigh, err);
    });
  }
  Tables.clear();
  vstream::CMemoryStream m;
  // Both chunks go into one stream, expressions first and colours second, and LoadTablesInto reads
  // them in that order. If either fails, Tables stays empty, so half a pair is never stored.
  if (d->WriteExpressionChunk(m) && d->WriteColorChunk(m)) Tables.assign(m.Data(), m.Data() + m.Size());
}

// Replaces the stored procedures by the selected ones. The old ones are cleared first, so an empty
// selection leaves the item with none. Entries without a procedure are skipped.
void CLibraryItem::TakeProcedures(vi_cnvs::CDraw* d, const std::vector<qk_proc::CProcedureListElem*>* selected) {
  ClearProcedures();
  if (!selected || selected->empty() || !d || !d->PCompiler) return;
  CFramePushed frame(d);
  for (qk_proc::CProcedureListElem* entry : *selected) {
    if (!entry || !entry->Procedure) continue;
    const TBytes text = GenerateText(d, [&] {
      // The header is built here from the keyword, the plain name and the parameters, because the
      // "#" part of the decoration does not belong in source text.
      std::string header = std::string(qk_keyw::kwPROCEDURE) + " " + PlainName(entry->Decoration);
      char parameters[kHeaderHigh + 1] = "";
      qk_proc::ParametersToString(entry->Procedure->Parameters, entry->Procedure->ResultType, kHeaderHigh,
                                  parameters);
      header += parameters;
      d->WriteLine(DWORD(header.size()), header.c_str());
      char err[kErrHigh + 1] = "";
      if (!entry->Procedure->WriteProcedure(kErrHigh, err, d, d->PCompiler->PSourceText->HumanReadable()))
        return true;
      const std::string end = std::string(qk_keyw::kwEND_PROCEDURE) + ";";
      d->WriteLine(DWORD(end.size()), end.c_str());
      return true;
    });
    // The full decoration is kept as the name, since MergeProceduresInto compares it with the
    // instrument's own decorations.
    AddProcedure(entry->Decoration, text.data(), DWORD(text.size()));
  }
}

// --- Putting into an instrument ------------------------------------------------------------------

bool CLibraryItem::LoadLocalDataInto(vi_cnvs::CDraw* d) {
  if (!d || !d->PCompiler) return false;
  // The drawing constants are made sure of even when there is no local data, because the return
  // for empty data comes after this line.
  d->EnsureObjectConstants();
  if (LocalData.empty()) return true;
  return CompileText(d, LocalData, [&] {
    char err[kErrHigh + 1] = "";
    for (;;) {
      vtape::TToken t;
      // The end of the text, or a token that is not an identifier, ends the reading without
      // failure here; errors counted by the compiler still make CompileText return false.
      if (!d->ReadToken(kErrHigh, err, t, false) || t.Kind != vtape::tkIdentifier) return true;
      const std::string_view word(t.Text, t.Length);
      bool ok = true;
      if (word == qk_keyw::kwCONST)
        ok = d->ReadConst(kErrHigh, err);
      else if (word == qk_keyw::kwVAR)
        ok = d->ReadVar(kErrHigh, err);
      else if (word == qk_keyw::kwSTATIC)
        ok = d->ReadStatic(kErrHigh, err);
      else
        return true;
      // A section that fails ends the reading at once, and the sections after it are not tried.
      if (!ok) return false;
    }
  });
}

bool CLibraryItem::LoadTablesInto(vi_cnvs::CDraw* d) {
  // An item without tables has nothing to load, which counts as success.
  if (Tables.empty()) return true;
  if (!d) return false;
  vstream::CMemoryStream m;
  m.Init(Tables.data(), DWORD(Tables.size()));
  // The second chunk is read even when the first one fails, and only then are the two results
  // joined. Version is passed on because the item may come from an older library.
  const bool expressions = d->ReadExpressionChunk(m, Version);
  const bool colors = d->ReadColorChunk(m, Version);
  return expressions && colors;
}

// Replaces the instrument's objects by the stored drawing. The stream holds width, height, paper
// colour and a transparency byte, then for each object its kind and data, up to the end mark.
// Local data and tables should be in place first, since the objects bind their expressions while
// they are read.
void CLibraryItem::LoadDrawingInto(vi_cnvs::CDraw* d) {
  if (!d) return;
  CFramePushed frame(d);
  d->ClearObjects();
  vstream::CMemoryStream m;
  m.Init(Drawing.data(), DWORD(Drawing.size()));
  DWORD width = 0, height = 0, paper = 0;
  BYTE transparent = 0;
  // If the header is cut short, the size and background stay as they were and no objects are read,
  // though the old ones are already gone.
  if (vi_cnvso::ReadStreamWord(m, width) && vi_cnvso::ReadStreamWord(m, height) &&
      vi_cnvso::ReadStreamWord(m, paper) && m.RdBin(1, &transparent, 1) == 1) {
    d->DrawWidth = INT(width);
    d->DrawHeight = INT(height);
    d->Background = paper;
    d->NewRect({d->Rect.x, d->Rect.y, INT(width), INT(height)});
    for (;;) {
      DWORD kind = 0;
      if (!vi_cnvso::ReadStreamWord(m, kind) || kind == vi_cnvso::kDrawingEndMark) break;
      vi_cnvso::CDrawObject* o = vi_cnvso::CreateDrawObject(INT(kind), d);
      // An unknown kind ends the reading, because without its object there is no telling how many
      // bytes to skip.
      if (!o) break;
      o->SetBindExpressions(true);
      if (!o->ReadStream(m, Version)) {
        // The object is not in the list yet, so it has to be disposed of here. The objects read
        // before it remain.
        vi_cnvso::DisposeDrawObject(o);
        break;
      }
      // From here the object belongs to the instrument's list. The zoom is set before the screen
      // coordinates that are worked out from it.
      d->Objects.Append(o);
      o->SetZoom(d->ZoomX, d->ZoomY);
      o->CalcScreenCoords();
    }
  }
  d->TransparencySuppressed = (transparent && d->TransparencyDisabled()) ? 1 : 0;
  d->SetTransparent(transparent != 0);
}

// Tries local data and tables on a temporary instrument and passes on to d only what loaded there.
// The two parts are judged separately, so faulty local data does not keep good tables out.
void CLibraryItem::MergeDataInto(vi_cnvs::CDraw* d, view::CView* parent, bool interactive) {
  if (!d || !d->PCompiler) return;
  // Without a parent window there is nothing to show a message on, so the merge goes on silently.
  interactive = interactive && parent;
  CTemporaryDraw temporary(d->PCompiler);
  vi_cnvs::CDraw* t = temporary.get();
  if (!t) return;
  auto complain = [&] {
    if (interactive)
      vdlg::DoMessageBox(parent, kError, kLocalDataFailed, nullptr, nullptr, vdlg::mbOK, vdlg::miExclamation);
  };
  if (!LocalData.empty()) {
    if (LoadLocalDataInto(t)) {
      // An instrument whose content is already loaded keeps its own local data; the test on the
      // temporary one is made all the same.
      if (!(d->ContentFlags & vi_cnvs::kContentLoaded)) LoadLocalDataInto(d);
    } else {
      complain();
    }
  }
  // The temporary instrument already holds the local data at this point, so expressions in the
  // tables can refer to it.
  if (LoadTablesInto(t))
    LoadTablesInto(d);
  else
    complain();
}

bool CLibraryItem::CompileProcedure(vi_cnvs::CDraw* d, const TBytes& text, bool test) {
  // Declared outside the block so that the temporary instrument lives until the compilation at the
  // end is over.
  std::unique_ptr<CTemporaryDraw> temporary;
  vi_cnvs::CDraw* on = d;
  if (test) {
    temporary = std::make_unique<CTemporaryDraw>(d->PCompiler);
    on = temporary->get();
    if (!on) return false;
    // The procedure may use the item's own data and tables, so the test instrument gets them
    // first. Their results are not looked at; if something needed is missing, the procedure itself
    // fails to compile.
    LoadLocalDataInto(on);
    LoadTablesInto(on);
  }
  return CompileText(on, text, [&] {
    char err[kErrHigh + 1] = "";
    vtape::TToken t;
    // The stored text must begin with the procedure keyword, which is consumed here before
    // ReadProcedure takes the rest.
    if (!on->ReadToken(kErrHigh, err, t, false) || t.Kind != vtape::tkIdentifier ||
        std::string_view(t.Text, t.Length) != qk_keyw::kwPROCEDURE)
      return false;
    return on->ReadProcedure(kErrHigh, err);
  });
}

void CLibraryItem::MergeProceduresInto(vi_cnvs::CDraw* d, view::CView* parent, bool interactive) {
  if (Procedures.IsEmpty() || !d || !d->PCompiler) return;
  interactive = interactive && parent;
  d->EnsureObjectConstants();
  for (vlist::CListElem* e = Procedures.first; e; e = e->next) {
    auto* stored = static_cast<CItemProcedure*>(e);
    qk_proc::CProcedureListElem* existing = nullptr;
    for (vlist::CListElem* l = d->Procedures.first; l; l = l->next) {
      auto* p = static_cast<qk_proc::CProcedureListElem*>(l);
      // The whole decorated name is compared, so two procedures that share only the part before
      // "#" do not collide.
      if (std::strcmp(p->Decoration, stored->Name) == 0) {
        existing = p;
        break;
      }
    }
    if (existing) {
      // With nobody to ask, the instrument's own procedure wins and the stored one is left out.
      if (!interactive) continue;
      std::string line = std::string(kProcedureLine) + PlainName(stored->Name);
      if (existing->Procedure) {
        char parameters[kHeaderHigh + 1] = "";
        qk_proc::ParametersToString(existing->Procedure->Parameters, existing->Procedure->ResultType, kHeaderHigh,
                                    parameters);
        std::string p(parameters);
        // The closing semicolon is dropped because the text is shown as a line in a message, not
        // as source.
        if (!p.empty() && p.back() == ';') p.pop_back();
        line += p;
      }
      if (vdlg::DoMessageBox(parent, kWarningCaption, kReplaceQuestion, line.c_str(), kReplaceChoice, vdlg::mbYesNo,
                             vdlg::miQuestion) != vdlg::cmYes)
        continue;
      if (existing->Procedure) {
        existing->Procedure->Done(d);
        delete existing->Procedure;
        existing->Procedure = nullptr;
      }
      // Remove works on the list's current position, so the element is located first. It is freed
      // only after it has left the list.
      d->Procedures.Locate(existing);
      d->Procedures.Remove();
      void* block = existing;
      rtbase::StorageFree(block);
    }
    if (stored->Text.empty()) continue;
    // The target is compiled into only after the test has passed; a failure in either step leads
    // to the report below.
    if (CompileProcedure(d, stored->Text, true) && CompileProcedure(d, stored->Text, false)) continue;
    const std::string line = std::string(kProcedureLine) + PlainName(stored->Name);
    if (interactive) {
      vdlg::DoMessageBox(parent, kError, kProcedureFailed, line.c_str(), kProcedureDropped, vdlg::mbOK,
                         vdlg::miExclamation);
    } else {
      // No one to ask: the application's compile hears of it.
      const std::string message = std::string(kProcedureFailed) + " " + line + ". " + kProcedureDropped;
      d->AddCompileError(-1, DWORD(message.size()), message.c_str());
    }
  }
}

// --- Conversion ------------------------------------------------------------------------------------

bool CLibraryItem::ConvertDrawing() {
  if (Version == kLibraryVersion) return true;
  // With nothing to convert, only the version is raised.
  if (Drawing.empty()) {
    Version = kLibraryVersion;
    return true;
  }
  if (!qk_main::PDummyCompiler) return false;
  // This instrument is not registered with the compiler, unlike CTemporaryDraw, so destroying it
  // at the end is enough.
  auto* t = new vi_cnvs::CDraw;
  t->PCompiler = qk_main::PDummyCompiler;
  t->InitInstrument();
  // The order matters: data and tables come first, then the procedures that may use them, and last
  // the drawing whose objects bind to them.
  MergeDataInto(t, nullptr, false);
  MergeProceduresInto(t, nullptr, false);
  LoadDrawingInto(t);
  vi_cnvso::CDrawingView view;
  view.Width = t->DrawWidth;
  view.Height = t->DrawHeight;
  view.Paper = t->Background;
  view.Transparent = 1;
  // The view only borrows the instrument's list by copying its ends and count; the objects still
  // belong to t.
  view.Objects.first = t->Objects.first;
  view.Objects.last = t->Objects.last;
  view.Objects.count = t->Objects.count;
  vstream::CMemoryStream m;
  const bool written = view.WriteDrawing(m);
  // The borrowed list is let go before Done, so that the objects are freed once, with the
  // instrument.
  view.Objects.Reset();
  view.Done();
  // Drawing and Version change together and only after a successful write; a failed conversion
  // leaves the item in its old form.
  if (written) {
    Drawing.assign(m.Data(), m.Data() + m.Size());
    Version = kLibraryVersion;
  }
  qk_vinst::DestroyInstrument(t);
  return written;
}

}  // namespace drawlib
