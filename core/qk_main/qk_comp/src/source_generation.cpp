// Source generation: the compiler writes the module it compiled back as
// source text, all blocks or a range of them (Generate) or one block
// (GenerateBlock), and turns a source text into its token form
// (ConvertTextToTokens).
#include <string>
#include <string_view>
#include <vector>

#include "bounded.h"
#include "qk_comp/compiler.h"
#include "qk_comp/generation_messages.h"
#include "qk_comp/instrument_sections.h"
#include "qk_comp/messages.h"
#include "qk_data/channel.h"
#include "qk_err/status.h"
#include "qk_serv/apps.h"
#include "qk_vinst/description.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/instrument_window.h"
#include "qk_vinst/neighbours.h"
#include "qk_tool/literals.h"
#include "rtbase/str.h"
#include "views/vtape.h"

namespace qk_comp {

using bounded::Put;
using qk_vinst::CInstrument;

namespace {

// The mode bits Generate takes from its caller: no compile messages, data
// blocks, instrument blocks.
constexpr DWORD kGenerateModeMask = 0x1C0;
constexpr DWORD kGenerateData = 1u << 7;
constexpr DWORD kGenerateInstruments = 1u << 8;
constexpr DWORD kLastDataBlock = bkApplication;
// The work buffer of a driver entry's text and its indentation.
constexpr DWORD kDriverTextHigh = 8191;
constexpr DWORD kDriverIndentation = 4;
// The token form: the longest text of a one-byte length, and the marker of
// a 16-bit length.
constexpr DWORD kShortTokenLimit = 255;
constexpr unsigned char kLongTokenMarker = 255;
// The write flags of instruments written by Generate.
constexpr DWORD kGenerateWriteFlags = qk_vinst::woHumanReadable;

// A string literal of the language (qk_tool's: apostrophes doubled, so
// that the literal cannot end early).
std::string Literal(std::string_view text) {
  std::string out(2 * text.size() + 3, '\0');
  DWORD written = 0;
  qk_tool::StringToStringLiteralAdrLen(text.data(), DWORD(text.size()), out.data(), DWORD(out.size()), written);
  out.resize(written);
  return out;
}

// The elements of type T among the top frame's identifiers (and the
// elements of its sections).
template <class T>
std::vector<T*> TopElements(CCompiler& c) {
  std::vector<T*> found;
  qk_expr::CStackFrame* frame = c.TopFrame();
  if (!frame) return found;
  qk_expr::CIdTree& tree = frame->Identifiers;
  for (DWORD i = 0; i < tree.RootSection.NumberOfElements(); ++i) {
    qk_expr::CIdTreeElem* slot = tree.RootSection.Slot(i);
    if (auto* t = dynamic_cast<T*>(slot)) {
      found.push_back(t);
      continue;
    }
    if (auto* section = dynamic_cast<qk_expr::CIdSection*>(slot))
      for (DWORD k = 0; k < section->NumberOfElements(); ++k)
        if (auto* t = dynamic_cast<T*>(section->Slot(k))) found.push_back(t);
  }
  return found;
}

// The instruments of a name tree, in the order of their names.
std::vector<CInstrument*> TreeInstruments(CInstrumentsIdTree& tree) {
  std::vector<CInstrument*> found;
  vtree::CAVLTreeElem* e = nullptr;
  for (bool more = tree.GetFirst(e); more && e; more = tree.GetNext(e, e))
    if (CInstrument* i = static_cast<CInstrumentIdTreeElem*>(e)->Instrument) found.push_back(i);
  return found;
}

// The instrument an entry of the invisible-view list stands for: the
// instrument's own view, or the window it is shown in; null for any other
// view.
CInstrument* InstrumentOfListedView(view::CView* v) {
  if (auto* instrument = dynamic_cast<CInstrument*>(v)) return instrument;
  if (auto* window = dynamic_cast<qk_vinst::CInstrumentWindow*>(v))
    return dynamic_cast<CInstrument*>(window->Interior);
  return nullptr;
}

}  // namespace

qk_vinst::CInstrumentEnumerator& CCompiler::InstrumentEnumerator() {
  if (!PInstrumentEnumerator) PInstrumentEnumerator = new qk_vinst::CInstrumentEnumerator;
  return *PInstrumentEnumerator;
}

// Counts one written object and moves the bar.
void CCompiler::CountWritten() { SetBarPosition(++writtenObjects_); }

bool CCompiler::Generate(DWORD high, char* errorText, DWORD mode, qk_expr::CSourceTextBuffer* buffer) {
  if (!PrepareGenerate(high, errorText, buffer, true)) return false;
  Flags |= (mode & kGenerateModeMask) | kModeCompilerDefault;
  writtenObjects_ = 0;
  buffer->SetStoreLine(0xFFFFFFFF);
  DWORD first = bkTimer, last = bkInstrument, total = GetNumberOfCodeObjects();
  if (mode & kGenerateData) {
    first = bkComment;
    last = (mode & kGenerateInstruments) ? bkInstrument : kLastDataBlock;
    total = GetNumberOfDataObjects() + ((mode & kGenerateInstruments) ? GetNumberOfCodeObjects() : 0);
  }
  CreateBar(qk_err::High(qk_comp_::_Compiler_at_work_bar), qk_comp_::_Compiler_at_work_bar,
            qk_err::High(qk_comp_::_Generating_source_text), qk_comp_::_Generating_source_text,
            qk_err::High(qk_comp_::_Objects_unit), qk_comp_::_Objects_unit, total);
  bool ok = true;
  for (DWORD index = first; index <= last && ok; ++index)
    if (Blocks[index].Flag2) ok = GenerateBlock(high, errorText, index);
  buffer->WrittingFinished();
  DestroyBar();
  Flags &= ~kGenerateModeMask;
  return ok;
}

bool CCompiler::GenerateBlock(DWORD high, char* errorText, DWORD index) {
  const TBlockRecord& block = index < kBlockKinds ? Blocks[index] : Blocks[0];
  switch (index) {
    case bkComment: {
      if (!block.Flag1) return true;
      AddString(7, "comment");
      const std::string_view text = PComment ? std::string_view(PComment, CommentLength) : std::string_view();
      // An empty comment still needs a blank before its closing word.
      if (text.empty() || !vtape::IsDelimiter(text.front())) AddString(0, " ");
      AddText(text.data(), DWORD(text.size()));
      // One blank always stands before the closing word, and the reader
      // takes that blank off again: a text that ends in a blank or a line
      // break keeps it.
      if (!text.empty()) AddString(0, " ");
      AddLine(11, "end_comment;");
      AddEOL();
      return true;
    }
    case bkDirectories:
      if (!block.Flag2) return true;
      if (!Redirection.WriteSelf(high, errorText, *this, 10, "directories", 14, "end_directories", false))
        return false;
      if (!block.Flag1 && PSourceText) PSourceText->SetSaved(false);
      return true;
    case bkSettings: return GenerateSettingsBlock(high, errorText);
    case bkImport: {
      if (!block.Flag1) return true;
      const std::vector<qk_data::CImportedModule*> modules = TopElements<qk_data::CImportedModule>(*this);
      if (modules.empty()) return true;
      AddLine(5, "import");
      for (qk_data::CImportedModule* m : modules) {
        m->WriteSelf();
        CountWritten();
      }
      AddLine(10, "end_import;");
      AddEOL();
      return true;
    }
    case bkDriver: {
      AddLine(5, "driver");
      for (qk_data::CDriversTreeElem* entry : TopElements<qk_data::CDriversTreeElem>(*this)) {
        std::vector<char> text(kDriverTextHigh + 1, '\0');
        entry->ToString(kDriverTextHigh, text.data(), kDriverIndentation);
        AddString(1, "  ");
        AddString(kDriverTextHigh, text.data());
        AddLine(0, ";");
        CountWritten();
      }
      AddLine(10, "end_driver;");
      AddEOL();
      return true;
    }
    case bkData: return WriteDataSections(high, errorText, true, true, true);
    case bkApplication: {
      if (!PAppManager) return true;
      qk_serv::TAppInfo app;
      DWORD cursor = 0;
      if (!PAppManager->GetFirstApp(cursor, app)) return true;
      AddLine(10, "application");
      do {
        std::string line = app.Minimized ? "  run_minimized = " : "  run = ";
        line += Literal(app.File) + ", " + std::to_string(app.Rect.X) + ", " + std::to_string(app.Rect.Y) + ", " +
                std::to_string(app.Rect.Width) + ", " + std::to_string(app.Rect.Height);
        line += app.Params.empty() ? ";" : ", " + Literal(app.Params) + ";";
        AddLine(DWORD(line.size() - 1), line.c_str());
      } while (PAppManager->GetNextApp(cursor, app));
      AddLine(15, "end_application;");
      AddEOL();
      return true;
    }
    case bkTimer: {
      if (!PRootSequencer && GroupTree.count == 0) return true;
      const bool framework = GroupTree.count != 0;
      std::vector<CInstrument*> timers;
      if (PRootSequencer && !CollectTimers(high, errorText, PRootSequencer, timers)) return false;
      if (timers.empty() && !framework) return true;
      AddLine(9, framework ? "framework" : "timer");
      // The groups come first, so that a timer's grouped_in finds them when
      // the text is read back.
      for (CInstrument* g : TreeInstruments(GroupTree)) {
        if (!WriteInstrument(high, errorText, g, kGenerateWriteFlags)) return false;
        CountWritten();
      }
      for (CInstrument* t : timers) {
        if (!WriteInstrument(high, errorText, t, kGenerateWriteFlags)) return false;
        CountWritten();
      }
      AddLine(14, framework ? "end_framework;" : "end_timer;");
      AddEOL();
      return true;
    }
    case bkInstrument: {
      if (!PBackground) {
        Put(high, errorText, qk_comp_::_Internal_error);
        return false;
      }
      AddLine(10, "instrument");
      AddEOL();
      if (!WritePanelContents(high, errorText, PBackground)) return false;
      for (vlist::CListElem* l = InvisibleViews.first; l; l = l->next) {
        CInstrument* instrument = InstrumentOfListedView(static_cast<CViewListElem*>(l)->View);
        if (!instrument) {
          Put(high, errorText, qk_comp_::_Internal_error);
          return false;
        }
        // Groups are listed here too; the framework block holds them.
        if (instrument->InstrumentOptions & qk_vinst::ioGroup) continue;
        if (!WriteInstrument(high, errorText, instrument, kGenerateWriteFlags)) return false;
        CountWritten();
      }
      AddLine(15, "end_instrument;");
      AddEOL();
      return true;
    }
    default: return true;
  }
}

// The timers from timer down: every instrument reached must be a timer.
// The other instruments of a ring (those a timer times) belong to the
// instrument block and are passed over here.
bool CCompiler::CollectTimers(DWORD high, char* errorText, CInstrument* timer, std::vector<CInstrument*>& out) {
  if (!(timer->InstrumentOptions & qk_vinst::ioTimer)) {
    Put(high, errorText, qk_comp_::_Internal_error);
    return false;
  }
  auto* owner = dynamic_cast<qk_vinst::ITimerOwner*>(timer);
  if (!owner) return true;
  DWORD cursor = 0;
  CInstrument* sub = nullptr;
  while (owner->ITimedEnumerate(cursor, sub)) {
    if (!(sub->InstrumentOptions & qk_vinst::ioTimer)) continue;
    out.push_back(sub);
    if (!CollectTimers(high, errorText, sub, out)) return false;
  }
  return true;
}

bool CCompiler::WritePanelContents(DWORD high, char* errorText, CInstrument* panel) {
  DWORD cursor = 0;
  CInstrument* sub = nullptr;
  while (panel->IEnumerate(cursor, sub)) {
    if (!sub) continue;
    if (!WriteInstrument(high, errorText, sub, kGenerateWriteFlags)) return false;
    CountWritten();
    if ((sub->InstrumentOptions & qk_vinst::ioPanel) && !WritePanelContents(high, errorText, sub)) return false;
  }
  return true;
}

bool CCompiler::ConvertTextToTokens(DWORD high, char* errorText, qk_expr::CSourceTextBuffer* text,
                                    qk_expr::CSourceTextBuffer* tokens) {
  if (!text || !tokens) {
    Put(high, errorText, qk_comp_::_Cannot_read_text);
    return false;
  }
  const DWORD status = StartCompileText(text, false, nullptr);
  if (status != 0) {
    qk_err::GetErrorMessage(status, high, errorText);
    return false;
  }
  CreateBar(qk_err::High(qk_comp_::_Compiler_at_work_bar), qk_comp_::_Compiler_at_work_bar,
            qk_err::High(qk_comp_::_Compiling_source_text), qk_comp_::_Compiling_source_text,
            qk_err::High(qk_comp_::_Characters_unit), qk_comp_::_Characters_unit, text->Size());
  std::vector<unsigned char> record;
  bool ok = true;
  for (;;) {
    vtape::TToken token;
    if (!ReadUnprotectedToken(high, errorText, token, false)) {
      // A reading error in mid-text: the form is not complete.
      ok = false;
      break;
    }
    record.assign(1, static_cast<unsigned char>(token.Kind));
    if (token.Kind == vtape::tkIdentifier || token.Kind == vtape::tkString || token.Kind == vtape::tkNumber) {
      const DWORD length = rtbase::StrLength(kTokenTextHigh, token.Text);
      if (length < kShortTokenLimit) {
        record.push_back(static_cast<unsigned char>(length));
      } else {
        record.push_back(kLongTokenMarker);
        record.push_back(static_cast<unsigned char>(length & 0xFF));
        record.push_back(static_cast<unsigned char>(length >> 8));
      }
      record.insert(record.end(), token.Text, token.Text + length);
    }
    const DWORD stored = tokens->StoreBinaryBlock(record.data(), DWORD(record.size()));
    if (stored != 0) {
      qk_err::GetErrorMessage(stored, high, errorText);
      ok = false;
      break;
    }
    if (token.Kind == vtape::tkEnd) break;
  }
  StopCompileText();
  DestroyBar();
  return ok;
}

}  // namespace qk_comp
