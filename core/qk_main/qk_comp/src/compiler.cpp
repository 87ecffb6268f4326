// The compiler object: construction, the stack of source texts, the block
// scan of a source, compile errors and warnings, stop requests and the
// progress bar.
#include "qk_comp/compiler.h"
#include "qk_comp/module.h"
#include "dv_note/textengine.h"
#include "qk_comp/textbuffer.h"
#include "qk_vinst/description.h"
#include "bounded.h"
#include "block_exit.h"
#include "comment_end.h"

#include <cstring>
#include <string>

#include "qk_comp/messages.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_err/status.h"
#include "qk_main/core.h"
#include "qk_main/ide.h"
#include "qk_main/log.h"
#include "qk_main/project.h"
#include "qk_serv/icons.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/view.h"

namespace qk_comp {

namespace {

using bounded::Put;
using bounded::View;

// Characters read between two moves of the progress display.
constexpr DWORD kProgressStep = 128;

const char* const kBlockWords[kBlockKinds] = {"comment", "directories", "settings",    "import", "driver",
                                              "const",   "var",         "channel",     "data",   "login",
                                              "application", "timer",   "instrument"};
constexpr char kFrameworkWord[] = "framework";
constexpr char kClosingPrefix[] = "end_";
// A timer block closes with either closing word, whichever head opened it
// (the block reader takes both as well).
constexpr std::string_view kTimerClosings[] = {"end_timer", "end_framework"};
// The longest word a scan compares: longer identifiers are no block words.
constexpr DWORD kScanWordHigh = 15;

// The block kind of a word, -1 when it is none.
INT BlockKindOf(const vtape::TToken& t) {
  if (t.Kind != vtape::tkIdentifier || t.Length > kScanWordHigh) return -1;
  const std::string_view w(t.Text, t.Length);
  for (DWORD k = 0; k < kBlockKinds; ++k)
    if (w == kBlockWords[k]) return INT(k);
  return w == kFrameworkWord ? INT(bkTimer) : -1;
}

// Whether a word closes the block of the kind being crossed.
bool Closes(INT kind, const std::string& closing, std::string_view word) {
  if (kind != INT(bkTimer)) return closing == word;
  for (std::string_view w : kTimerClosings)
    if (w == word) return true;
  return false;
}

// The first letters of the block words a mask looks for.
std::string ScanLetters(DWORD mask) {
  std::string letters;
  for (DWORD k = 0; k < kBlockKinds; ++k)
    if (mask & (1u << k)) letters += kBlockWords[k][0];
  if (mask & (1u << bkTimer)) letters += kFrameworkWord[0];
  if (mask & kScanStopAtTimer) letters += "it";
  return letters;
}

// Fills the error record of a failing scan.
void Fail(qk_vinst::TErrorRecord& error, INT offset, const std::string& text) {
  rtbase::StrAssign(qk_vinst::kErrorTextHigh, error.Message, DWORD(text.size()), text.c_str());
  Put(qk_vinst::kErrorTextHigh, error.Name, qk_err_::_Compiler);
  error.SourcePosition = offset;
}

}  // namespace

const char* BlockWord(DWORD kind) { return kind < kBlockKinds ? kBlockWords[kind] : ""; }

CCompiler::CCompiler() {
  Flags |= kModeCompilerDefault;
  GlobalTree.SetEngine(qk_expr::itkGlobal, this);
  ClearBlockDescription();
  POwnIconManager = new qk_serv::CIconManager;
  PIconManager = POwnIconManager;
}

CCompiler::~CCompiler() {
  EndDeferredViews();
  delete PInstrumentEnumerator;
  delete PInstrumentInspector;
  FreeSettingsRecord(SettingsRecord, this);
  GlobalTree.DisposeTree();
  if (PComment) rtbase::StorageFree(PComment);
  delete POwnIconManager;
}

void CCompiler::Done() {
  Clear();
  EndDeferredViews();
  qk_expr::CExpressionEngine::Done();
}

void CCompiler::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind != vcore::evTimer) return;
  EndDeferredViews();
}

// --- Source texts ---------------------------------------------------------------------

bool CCompiler::GetSourceBuffer(DWORD bufferId, qk_expr::CSourceTextBuffer*& buffer) {
  // The system source buffers belong to the development environment.
  buffer = nullptr;
  return qk_main::PIDE != nullptr && qk_main::PIDE->GetSystemSourceBuffer(bufferId, buffer);
}

bool CCompiler::PrepareCompile(qk_vinst::TErrorRecord& error, qk_expr::CSourceTextBuffer* buffer,
                               qk_vinst::CInstrument* instrument, bool scan) {
  if (!buffer) {
    Put(qk_vinst::kErrorTextHigh, error.Message, qk_comp_::_Cannot_read_text);
    Put(qk_vinst::kErrorTextHigh, error.Name, qk_err_::_Compiler);
    error.SourcePosition = 0;
    return false;
  }
  StartCompileText(buffer, false, instrument);
  if (!scan) return true;
  ClearBlockDescription();
  DWORD found = 0;
  const DWORD result = ScanBlocks(error, PSourceText, kScanForCompile, found);
  if (result == srStopped || result == srEnded) return true;
  StopCompileText();
  return false;
}

bool CCompiler::PrepareGenerate(DWORD high, char* errorText, qk_expr::CSourceTextBuffer* buffer, bool reset) {
  if (!buffer) {
    Put(high, errorText, qk_comp_::_Cannot_write_text);
    return false;
  }
  PSourceText = buffer;
  buffer->PrepareWrite(reset);
  return true;
}

DWORD CCompiler::StartCompileText(qk_expr::CSourceTextBuffer* buffer, bool keepPosition,
                                  qk_vinst::CInstrument* instrument) {
  PushSourceText(buffer);
  SetTopSourceTextAsActive();
  ProtectedEndReached = false;
  // PrepareRead rewinds a buffer to its data start; a kept position is
  // restored before the reader starts on it.
  const DWORD at = buffer->GetPosition();
  buffer->PrepareRead();
  if (keepPosition) buffer->SeekTo(at);
  buffer->StartReading(keepPosition, kProgressStep);
  PCompiledInstrument = instrument;
  return 0;
}

DWORD CCompiler::StopCompileText() {
  qk_expr::CSourceTextBuffer* buffer = nullptr;
  if (PopSourceText(buffer)) {
    buffer->ReadFinished();
    SetTopSourceTextAsActive();
  } else {
    // Popping more texts than were pushed is a fault of the caller.
    static constexpr char kEmptyStack[] = "FALSE qk_comp";
    qk_main::AddLogError(0, sizeof kEmptyStack - 1, kEmptyStack);
  }
  Flags &= ~kModeCompilingText;
  return 0;
}

void CCompiler::PushSourceText(qk_expr::CSourceTextBuffer* buffer) {
  if (stack_.empty()) {
    PRootSource = buffer;
    CompileErrorCount = 0;
    // The file a text buffer's view shows, kept as a path: the buffer may
    // end before the compiler asks for it.
    rootTextPath_[0] = '\0';
    auto* text = dynamic_cast<CTextBuffer*>(buffer);
    auto* view = text ? dynamic_cast<vdata::CDataView*>(text->GetView()) : nullptr;
    if (view) rtbase::StrAssign(kPathHigh, rootTextPath_, vdata::kFileNameHigh, view->FileName);
  } else {
    stack_.back().SavedProtectedEnd = ProtectedEndReached;
  }
  if (buffer != nullptr) buffer->SetInUse(true);
  stack_.push_back({buffer, false});
}

bool CCompiler::PopSourceText(qk_expr::CSourceTextBuffer*& buffer) {
  if (stack_.empty()) return false;
  buffer = stack_.back().Buffer;
  if (buffer != nullptr) buffer->SetInUse(false);
  stack_.pop_back();
  return true;
}

bool CCompiler::SetTopSourceTextAsActive() {
  if (stack_.empty()) return false;
  PSourceText = stack_.back().Buffer;
  ProtectedEndReached = stack_.back().SavedProtectedEnd;
  return true;
}

qk_expr::CSourceTextBuffer* CCompiler::TopSource() const {
  return stack_.empty() ? nullptr : stack_.back().Buffer;
}

void CCompiler::SeekTo(DWORD offset) {
  if (PSourceText) PSourceText->Seek(offset);
}

void CCompiler::ClearBlockDescription() {
  for (TBlockRecord& b : Blocks) b = TBlockRecord{};
}

// --- Block scan -------------------------------------------------------------------------
//
// The tape reader gives the tokens of the text or of its token form; the
// scan keeps two states, outside any block and inside one waiting for its
// closing word. Offsets are the reader's: where a token starts, and where
// the text goes on after it.

DWORD CCompiler::ScanBlocks(qk_vinst::TErrorRecord& error, qk_expr::CSourceTextBuffer* buffer, DWORD mask,
                            DWORD& found) {
  found = 0;
  if (!buffer || buffer->GetDataSize() == 0) return srEnded;
  if (mask == 0) return srStopped;
  const bool tokenForm = buffer->GetTypeOfSourceCode() == qk_expr::kSourceTypeTokens;
  // A buffer that was given a new text since its last reading still counts
  // the old one's offsets: the tape starts again where the buffer stands,
  // so the offsets found are the text's own.
  if (buffer->GetTapePosition().Offset != buffer->GetPosition()) buffer->Seek(buffer->GetPosition());
  const std::string letters = ScanLetters(mask);
  const std::string section(qk_err_::_Section_);

  INT inside = -1;       // the kind of the block being crossed
  std::string word;      // its word as written
  std::string closing;   // and its closing word
  INT afterWord = 0;     // the offset just after its word

  auto report = [&](INT offset, const std::string& text) {
    Fail(error, offset, text);
    AddCompileError(offset, qk_err::High(qk_err_::_Compiler), qk_err_::_Compiler, DWORD(text.size()),
                    text.c_str());
  };
  auto textEnded = [&]() -> DWORD {
    if (inside < 0) return srEnded;
    report(afterWord, section + word + qk_err_::_Section_corrupted_Missing_ + closing);
    return srBroken;
  };

  for (;;) {
    std::uint32_t code = 0;
    vtape::TToken t;
    const bool ok = buffer->vtape::CTapeReader::ReadToken(code, t, false);
    const INT start = INT(buffer->GetTokenPosition().Offset);
    const INT after = INT(buffer->GetTapePosition().Offset);
    if (!ok) {
      if (code == vtape::teEndOfText) return textEnded();
      if (!tokenForm && code == vtape::teCommentNotEnded) {
        report(start + 2, qk_err_::_Comment_not_terminated);
        return textEnded();
      }
      if (!tokenForm && code == vtape::teStringNotEnded && inside >= 0) {
        report(start + 1, qk_err_::_Literal_not_terminated);
        return textEnded();
      }
      if (tokenForm || inside >= 0) continue;  // skipped like any other text
      report(after, qk_err_::_Unexpected_token);
      return srUnexpected;
    }
    if (t.Kind == vtape::tkEnd) return textEnded();
    if (inside >= 0) {
      if (t.Kind == vtape::tkIdentifier && Closes(inside, closing, std::string_view(t.Text, t.Length))) {
        Blocks[inside].End = start;
        inside = -1;
      }
      continue;
    }
    INT kind = -1;
    if (tokenForm) {
      if (t.Kind != vtape::tkIdentifier || t.Length > kScanWordHigh ||
          letters.find(t.Text[0]) == std::string::npos)
        continue;
      kind = BlockKindOf(t);
      if (kind < 0) continue;
    } else {
      if (t.Kind == vtape::tkSemicolon) continue;
      kind = BlockKindOf(t);
      if (kind < 0) {
        report(after, qk_err_::_Unexpected_token);
        return srUnexpected;
      }
    }
    word.assign(t.Text, t.Length);
    found |= 1u << kind;
    // A block seen by an earlier scan at this very place (the code phase
    // scans again behind a framework block that did not stop the first
    // scan) is no redefinition.
    if (Blocks[kind].Start != -1 && Blocks[kind].Start != start) {
      report(start, section + word + qk_err_::_Section_redefined);
      return srRedefined;
    }
    Blocks[kind].Start = start;
    if ((mask & kScanStopAtFirst) ||
        ((mask & kScanStopAtTimer) && (word == kBlockWords[bkTimer] || word == kBlockWords[bkInstrument])))
      return srStopped;
    inside = kind;
    closing = kClosingPrefix + word;
    afterWord = after;
    if (inside == bkComment && !tokenForm) {
      // The comment's free text is searched, not read as tokens.
      DWORD end = 0;
      if (!FindCommentEnd(*buffer, DWORD(afterWord), end)) {
        buffer->Seek(buffer->GetDataSize());
        return textEnded();
      }
      Blocks[inside].End = INT(end);
      inside = -1;
      buffer->Seek(end + DWORD(sizeof kEndCommentWord - 1));
    }
  }
}

// --- Compile errors and warnings -----------------------------------------------------------

namespace {

INT Where(qk_expr::CSourceTextBuffer* active, INT position) {
  if (position != -1) return position;
  return active ? INT(active->GetReadOutPos()) : 0;
}

}  // namespace

// The inspector that takes the messages of a text compiled for it (while
// the compiler clones or updates an instrument), or null.
qk_vinst::IInstrumentInspector* CCompiler::UpdateErrorReceiver() {
  if (!(Flags & kModeInspector) || !PInstrumentInspector || !PInstrumentInspector->TakesUpdateErrors()) return nullptr;
  return PInstrumentInspector;
}

void CCompiler::AddCompileWarning(INT position, DWORD labelHigh, const char* label, DWORD messageHigh,
                                  const char* message) {
  if (Flags & kModeGenerating) return;
  if (qk_vinst::IInstrumentInspector* i = UpdateErrorReceiver())
    i->AddUpdateError(true, DWORD(Where(PSourceText, position)), labelHigh, label, messageHigh, message);
  if (qk_main::CProjectManager* pm = qk_main::GetProjectManager())
    pm->AddCompileWarning(PModuleElement, Where(PSourceText, position), 0, labelHigh, label, messageHigh, message);
}

void CCompiler::AddCompileWarningCode(INT position, DWORD code) {
  if (Flags & kModeGenerating) return;
  if (qk_vinst::IInstrumentInspector* i = UpdateErrorReceiver())
    i->AddUpdateErrorCode(true, DWORD(Where(PSourceText, position)), code);
  if (qk_main::CProjectManager* pm = qk_main::GetProjectManager())
    pm->AddCompileWarning(PModuleElement, Where(PSourceText, position), code, 0, "", 0, "");
}

void CCompiler::AddCompileError(INT position, DWORD labelHigh, const char* label, DWORD messageHigh,
                                const char* message) {
  if (Flags & kModeGenerating) return;
  if (PSourceText) PSourceText->CountError();
  ++CompileErrorCount;
  if (qk_vinst::IInstrumentInspector* i = UpdateErrorReceiver())
    i->AddUpdateError(false, DWORD(Where(PSourceText, position)), labelHigh, label, messageHigh, message);
  if (qk_main::CProjectManager* pm = qk_main::GetProjectManager())
    pm->AddCompileError(PModuleElement, Where(PSourceText, position), 0, labelHigh, label, messageHigh, message);
  CheckErrorLimit();
}

void CCompiler::AddCompileErrorCode(INT position, DWORD code) {
  if (Flags & kModeGenerating) return;
  if (PSourceText) PSourceText->CountError();
  ++CompileErrorCount;
  if (qk_vinst::IInstrumentInspector* i = UpdateErrorReceiver())
    i->AddUpdateErrorCode(false, DWORD(Where(PSourceText, position)), code);
  if (qk_main::CProjectManager* pm = qk_main::GetProjectManager())
    pm->AddCompileError(PModuleElement, Where(PSourceText, position), code, 0, "", 0, "");
  CheckErrorLimit();
}

void CCompiler::AddCompileError2(INT sourceOffset, DWORD, DWORD labelHigh, const char* label, DWORD msgHigh,
                                 const char* msg) {
  // While an instrument is compiled (its own text, the section being read,
  // or the scheduler of the `data` block) its messages go through the
  // instrument, which titles them with its name.
  if (PCompiledInstrument) {
    PCompiledInstrument->AddCompileError(sourceOffset, msgHigh, msg);
    return;
  }
  AddCompileError(sourceOffset, labelHigh, label, msgHigh, msg);
}

DWORD CCompiler::GetErrorCount() { return CompileErrorCount; }

DWORD CCompiler::GetCurrentTextErrorCount() {
  const qk_expr::CSourceTextBuffer* top = TopSource();
  return top ? top->GetErrorCount() : 0;
}

bool CCompiler::CompileShouldStop() {
  if (Flags & (kModeRunBuild | kModeCompilingText)) {
    qk_main::CProjectManager* pm = qk_main::GetProjectManager();
    if (pm && pm->CompileShouldStop()) return true;
  }
  if (Flags & kModeNoStopPoll) return false;
  // The clock counts from midnight: across it the difference is huge and
  // the queue is polled at once.
  const DWORD now = vcore::GetTimeMS();
  if (now - LastPollTime < kStopPollMs) return false;
  LastPollTime = now;
  bool stop = false;
  view::EnterDispatchLoop();
  vcore::TEvent event;
  while (vcore::PeekEventQueue(event))
    if ((event.Kind & vcore::evKeyDown) && event.Code == kKeyEscape) stop = true;
  view::LeaveDispatchLoop();
  return stop;
}

void CCompiler::CheckErrorLimit() {
  if (!PBlockError || CompileErrorCount < ErrorLimit) return;
  // The block's record says why it was left: the count of errors.
  PBlockError->Name[0] = '\0';
  PBlockError->SourcePosition = -1;
  qk_err::FillErrorStringWithCount(CompileErrorCount, qk_vinst::kErrorTextHigh, PBlockError->Message);
  throw CBlockLeft{};
}

DWORD CCompiler::GetNumberOfDataObjects() {
  qk_expr::CStackFrame* frame = TopFrame();
  return frame ? frame->Identifiers.NumberOfElements() : 0;
}

// --- Progress bar -------------------------------------------------------------------------

void CCompiler::CreateBar(DWORD titleHigh, const char* title, DWORD textHigh, const char* text, DWORD unitHigh,
                          const char* unit, DWORD total) {
  qk_main::CProjectManager* pm = qk_main::GetProjectManager();
  if (!pm) return;
  char totalText[qk_main::kProgressTotalHigh + 1] = {};
  const std::string digits = std::to_string(total);
  rtbase::StrConcat(qk_main::kProgressTotalHigh, totalText, DWORD(digits.size()), digits.c_str(), unitHigh, unit);
  char barTitle[qk_main::kProgressTitleHigh + 1] = {};
  char path[qk_main::kProgressTitleHigh + 1] = {};
  GetFilePath(qk_main::kProgressTitleHigh, path);
  rtbase::StrAssign(qk_main::kProgressTitleHigh, barTitle, titleHigh, title);
  if (path[0]) {
    static constexpr char kSeparator[] = " - ";
    rtbase::StrAppend(qk_main::kProgressTitleHigh, barTitle, sizeof kSeparator - 1, kSeparator);
    rtbase::StrAppend(qk_main::kProgressTitleHigh, barTitle, qk_main::kProgressTitleHigh, path);
  }
  pm->ProgressBarInit(qk_main::kProgressTitleHigh, barTitle, textHigh, text, qk_main::kProgressTotalHigh, totalText,
                      total);
}

void CCompiler::DestroyBar() {
  if (qk_main::CProjectManager* pm = qk_main::GetProjectManager()) pm->ProgressBarDone();
}

void CCompiler::SetBarPosition(DWORD position) {
  if (qk_main::CProjectManager* pm = qk_main::GetProjectManager()) pm->ProgressBarUpdate(position);
}

// The module's initialiser: its counter only.
void Init_() {
  static int runs = 0;
  ++runs;
}

}  // namespace qk_comp
