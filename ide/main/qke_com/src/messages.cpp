// The window's error and message display: compile errors and messages as
// lines of the message list (or of the data inspector's error list while
// page 2 is shown), errors collected during a combined generation, the
// message list opened for a new action with its head lines, the message
// pane shown again by an error, the system source buffers 5 and 6, and
// the saved states of the source and the structures.
//
// A composed line: two spaces, the module's name (or "<unknown module>"),
// its position "(line)" (or "(#offset)" when the buffer cannot tell the
// line; none for offset -1), the prefix and name when a name is given, the
// suffix, then the text, or for a code without text the core's message of
// the code (or "<unknown application error> (code)"). The message view
// cuts it at its longest line.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_comp/textbuffer.h"
#include "qk_di/inspector.h"
#include "qk_err/status.h"
#include "qk_main/core.h"
#include "qk_main/project.h"
#include "qk_main/project_manager.h"
#include "qk_tool/sourcetext.h"
#include "qke_com/com_ide.h"
#include "qke_com/qkx.h"
#include "dv_note/textengine.h"
#include "views/vcore.h"

using namespace qk::literals;

namespace qke_com {

namespace {

constexpr const char* kUnknownModule = "<unknown module>";
constexpr const char* kUnknownApplicationError = "<unknown application error>";
// The product caption line of the message list's head.
constexpr const char* kProductCaption = "Quorvik Lab Design Studio, verze "_cz;
// Codes that stand for "no code".
constexpr DWORD kNoCode = 0;
// Zero and all bits set both mean that a message has no code; HasCode tests for the two together.
constexpr DWORD kNoCodeB = 0xFFFFFFFF;
// Callers pass this when a message has no place in the source; AddCompileMessage then leaves out
// the bracketed position and gives the view kNoOffset.
constexpr INT kNoPosition = -1;
constexpr DWORD kModuleNameHigh = 63;
// The limit leaves out the ending zero, so the buffer for it is one character longer.
constexpr DWORD kCoreMessageHigh = 255;

bool HasCode(DWORD code) { return code != kNoCode && code != kNoCodeB; }

// Turns null into an empty string, because building a std::string from a null pointer is
// undefined.
std::string Text(const char* t) { return t != nullptr ? std::string(t) : std::string(); }

// The core's message of a code; empty when it has none.
std::string CoreMessage(DWORD code) {
  char text[kCoreMessageHigh + 1] = {};
  if (!qk_err::GetErrorMessage(code, kCoreMessageHigh, text)) return std::string();
  return text;
}

// "[dd.mm.yyyy hh:mm:ss]" of the framework's clock.
std::string Stamp() {
  std::int32_t year = 0, month = 0, day = 0, weekDay = 0, hour = 0, minute = 0, second = 0, ms = 0;
  vcore::GetDate(year, month, day, weekDay);
  vcore::GetTime(hour, minute, second, ms);
  char stamp[48] = {};
  // Day, month and the time parts are padded to two digits, so day 5 and hour 7 appear as 05 and
  // 07.
  std::snprintf(stamp, sizeof stamp, "[%02d.%02d.%04d %02d:%02d:%02d]", int(day), int(month), int(year), int(hour),
                int(minute), int(second));
  return stamp;
}

std::string ProductCaption() {
  DWORD v[8] = {};
  qk_main::GetVersion(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  // Only v[1] to v[4] of the eight numbers are shown: values 1, 2, 3 and 4 there end the caption
  // with 1.2.3.4.
  return std::string(kProductCaption) + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." +
         std::to_string(v[3]) + "." + std::to_string(v[4]);
}

}  // namespace

// --- Errors of the core ----------------------------------------------------------------------

void CcomIDE::DisplayError(const qk_vinst::TErrorRecord& record, bool withObject) {
  // While errors are collected nothing is displayed: the record is kept in PendingError, where a
  // later one overwrites it. The address test avoids copying PendingError onto itself.
  if (State & stCollectErrors) {
    if (&record != &PendingError) PendingError = record;
    return;
  }
  qk_main::CIDE::DisplayError(record, withObject);
}

// The base class handles the error first; only then is the message view moved to its first entry,
// if that option is on.
void CcomIDE::CompileError(qk_main::CProjectElement* element, const qk_vinst::TErrorRecord& record, bool withLine,
                           bool withObject, bool listIt) {
  qk_main::CIDE::CompileError(element, record, withLine, withObject, listIt);
  if ((Options & opFirstError) && MessageView != nullptr) MessageView->GoFirst(true);
}

void CcomIDE::AddCompileWarningInternal(bool isError, DWORD code, qk_main::CProjectElement* element, INT position,
                                        INT, const char* nameSeparator, DWORD nameHigh, const char* name,
                                        const char* detailSeparator, DWORD detailHigh, const char* detail) {
  // The name need not end with a zero: at most nameHigh + 1 characters are read, so a nameHigh of
  // 4 takes up to 5. The detail is read the same way.
  const std::string n = name != nullptr ? std::string(name, strnlen(name, nameHigh + 1)) : std::string();
  const std::string d = detail != nullptr ? std::string(detail, strnlen(detail, detailHigh + 1)) : std::string();
  // A null detail arrives as an empty text, which lets AddCompileMessage fall back on the message
  // of the code. The two separators become its prefix and suffix.
  AddCompileMessage(false, !isError, element, position, code, nameSeparator, detailSeparator, n.c_str(), d.c_str());
}

void CcomIDE::AddPlainMessage(const char* text, bool warning) {
  AddCompileMessage(true, warning, nullptr, kNoPosition, kNoCode, nullptr, nullptr, nullptr, text);
}

// A message has three possible destinations: the data inspector while its page is shown in
// graphical mode, CollectedErrors while errors are collected, otherwise the message view, and that
// only during a compile. The data page is tested first, so collecting does not affect it.
void CcomIDE::AddCompileMessage(bool plain, bool warning, qk_main::CProjectElement* element, INT offset, DWORD code,
                                const char* prefix, const char* suffix, const char* name, const char* text) {
  // The tabs count from 0 and the page codes from 1.
  const DWORD page = DWORD(Tabs.GetSelected() + 1);
  const bool dataPage = page == pgData && GraphicalMode();
  if (!dataPage) {
    if (State & stCollectErrors) {
      // Only errors are collected; warnings are dropped.
      if (warning) return;
      std::string t = Text(text);
      // Here the message of the code takes precedence over the given text, whereas in the composed
      // line below a given text wins.
      if (HasCode(code)) t = CoreMessage(code);
      std::string collected = Text(name) + ": " + t;
      if (collected.size() > kCollectedErrorHigh) collected.resize(kCollectedErrorHigh);
      CollectedErrors.push_back(collected);
      return;
    }
    if (!(RunState & rsCompiling)) return;
  }
  std::string line;
  std::string file;
  DWORD lineNumber = 0;
  if (plain) {
    line = Text(text);
  } else if (TextMode() || (RunState & rsCompiling)) {
    // An error brings a hidden pane back, a warning does not. The flag is set only if this call
    // really opened the pane, so that OpenMessageList later hides it again but leaves alone a pane
    // that was already visible.
    if (!warning && ResetMessageSplit()) State |= stListOpenedByError;
    line = "  ";
    qk_expr::CSourceTextBuffer* buffer = nullptr;
    char moduleName[kPathHigh + 1] = {};
    if (element != nullptr) {
      if (qk_main::PProjectManager != nullptr) qk_main::PProjectManager->GetSourceTextBuffer(element, buffer);
      char path[kPathHigh + 1] = {};
      element->GetFilePath(kPathHigh, path);
      file = path;
      element->GetId(kModuleNameHigh, moduleName);
    } else {
      // Without an element the message belongs to the file in the source view, and the module's
      // name is derived from that file's name.
      if (SourceView != nullptr) file = SourceView->FileName;
      qk_tool::GetModuleName(DWORD(file.size()), file.c_str(), kModuleNameHigh, moduleName);
    }
    line += moduleName[0] != '\0' ? moduleName : kUnknownModule;
    // Without a buffer of the element, the compiler's current top source is used to find the line,
    // and its root source if there is no top one.
    if (buffer == nullptr && Compiler != nullptr) {
      buffer = Compiler->TopSource();
      if (buffer == nullptr) buffer = Compiler->PRootSource;
    }
    if (buffer != nullptr && offset != kNoPosition) {
      if (buffer->Position2Line(DWORD(offset), lineNumber)) line += "(" + std::to_string(lineNumber) + ")";
      else line += "(#" + std::to_string(offset) + ")";
    }
    // The prefix appears only together with a name, the suffix in either case.
    if (name != nullptr && *name != '\0') line += Text(prefix) + name;
    line += Text(suffix);
    std::string t = Text(text);
    // The code is looked up only when no text was given. A code 17 without a core message ends the
    // line with "<unknown application error> (17)".
    if (HasCode(code) && t.empty()) {
      t = CoreMessage(code);
      if (t.empty()) line += std::string(kUnknownApplicationError) + " (" + std::to_string(code) + ")";
    }
    line += t;
  }
  if (dataPage) {
    if (DataInspector == nullptr) return;
    // The inspector gets the separate parts, not the composed line: the bare code when there is no
    // text, otherwise name and text with their lengths, null counting as empty.
    if (HasCode(code) && (text == nullptr || *text == '\0'))
      qk_di::AddDataElementErrorCode(DataInspector, warning, DWORD(offset), code);
    else
      qk_di::AddDataElementError(DataInspector, warning, DWORD(offset), DWORD(std::strlen(name ? name : "")),
                                 name ? name : "", DWORD(std::strlen(text ? text : "")), text ? text : "");
    return;
  }
  if (GraphicalMode() && !(RunState & rsCompiling)) return;
  if (MessageView == nullptr) return;
  // A plain message carries no offset, and the last two arguments tell the view whether the line
  // was composed and whether it is an error.
  MessageView->AddMessage(file.c_str(), offset == kNoPosition || plain ? kNoOffset : DWORD(offset), lineNumber,
                          line.c_str(), !plain, !warning);
}

// --- The message list ------------------------------------------------------------------------

void CcomIDE::OpenMessageList(const char* detail, const char* head, bool clear, bool writeHead) {
  // Only a pane that an error opened is hidden for the new action; the flag is dropped even if the
  // pane is hidden already.
  if (State & stListOpenedByError) {
    State &= ~stListOpenedByError;
    if (MessagePaneShown()) ShowMessagePane(false);
  }
  if (clear && MessageView != nullptr) MessageView->Clear();
  if (!writeHead || MessageView == nullptr) return;
  // The head lines are written whether or not a compile runs.
  const std::string caption = ProductCaption();
  // The head text comes before the detail, although the parameters are in the opposite order.
  const std::string stamp = Stamp() + Text(head) + Text(detail);
  MessageView->AddMessage("", kNoOffset, 0, caption.c_str(), false, false);
  MessageView->AddMessage("", kNoOffset, 0, stamp.c_str(), false, false);
}

void CcomIDE::OpenMessageList() { OpenMessageList(nullptr, nullptr, true, false); }

bool CcomIDE::MessagePaneShown() const { return MessageView != nullptr && MessageView->IsVisible(); }

void CcomIDE::ShowMessagePane(bool shown) {
  if (MessageView == nullptr) return;
  if (shown) MessageView->Show();
  else MessageView->Hide();
}

// True only if the pane was hidden and this call showed it; AddCompileMessage relies on that to
// set stListOpenedByError.
bool CcomIDE::ResetMessageSplit() {
  if (MessageView == nullptr || MessagePaneShown()) return false;
  ShowMessagePane(true);
  return true;
}

// --- Source buffers ----------------------------------------------------------------------------

bool CcomIDE::GetSystemSourceBuffer(DWORD id, qk_expr::CSourceTextBuffer*& buffer) {
  if (id == kGenerationBufferId) {
    // The buffer is made on first use and kept, so later requests return the same object, bound
    // anew each time.
    if (GenerationBuffer == nullptr) GenerationBuffer = new qk_comp::CTextBuffer;
    view::CView* bound = GraphicalMode() ? static_cast<view::CView*>(SourceView) : ScratchView;
    // In graphical mode it works on the source view, otherwise on the scratch view. The cast gives
    // null if that view is missing or is no text engine, and Init receives the null.
    GenerationBuffer->Init(dynamic_cast<dv_note::CTextEngine*>(bound));
    buffer = GenerationBuffer;
    return true;
  }
  if (id != qk_main::sbEnvironment) return qk_main::CIDE::GetSystemSourceBuffer(id, buffer);
  if (FileBuffer == nullptr) FileBuffer = new qke_QKX::CQKXFileBuffer;
  // One file buffer serves all requests and Done is called on it before each is answered, so a
  // pointer from an earlier request names the same object.
  FileBuffer->Done();
  buffer = FileBuffer;
  return true;
}

// --- Saved state -------------------------------------------------------------------------------

void CcomIDE::SetSaved(DWORD editor, bool saved) {
  if (editor == edStructuresB) editor = edStructures;
  DWORD bit = 0;
  if (editor == edSource) bit = stSourceSaved;
  else if (editor == edStructures) bit = stStructuresSaved;
  if (bit == 0) return;
  // This stands before the test for a change, so SavedLine is reset during a run even when the
  // source's flag already has the wanted value.
  if (editor == edSource && (RunState & rsRunning)) SavedLine = -1;
  // An unchanged state ends here, which spares the command and title updates below.
  if (((State & bit) != 0) == saved) return;
  if (saved) State |= bit;
  else State &= ~bit;
  if (SourceView == nullptr) return;
  if (editor != edSource) {
    // Find is disabled only in graphical mode with no items in the compiler's administrator; this
    // also covers a missing compiler.
    if (Compiler != nullptr && Compiler->Administrator.Items() != 0) Enable(edVisual, 0, cmFind);
    else if (GraphicalMode()) Disable(edVisual, 0, cmFind);
    else Enable(edVisual, 0, cmFind);
  }
  // The title is left alone during a build or while the source view's flags forbid it; the state
  // bit has changed by then all the same.
  if (!(State & stBuilding) && !(SourceView->Flags & kNoTitleUpdate)) UpdateTitle(SourceView->FileName, false);
}

// Text mode asks only about the source and graphical mode only about the structures. SavedAfter
// carries an unsaved state from one side to the other when the form changes.
bool CcomIDE::AllSaved() const {
  const bool page2 = Tabs.GetSelected() + 1 == INT(pgData);
  if (TextMode() && !(State & stSourceSaved)) return false;
  if (GraphicalMode() && page2 && !(State & stStructuresSaved)) return false;
  if (GraphicalMode() && !(State & stStructuresSaved)) return false;
  return true;
}

void CcomIDE::SavedAfter(DWORD operation) {
  switch (operation) {
    case saAfterGeneration:
      // The source takes over the state of the structures before they are marked saved. If the
      // structures are unsaved, the source becomes unsaved and the structures saved; in the
      // opposite order the source would always come out saved and the pending change would be
      // forgotten.
      SetSaved(edSource, (State & stStructuresSaved) != 0);
      SetSaved(edStructures, true);
      break;
    case saAfterBuild:
      // The mirror case: the structures take over the source's state first, for the same reason.
      SetSaved(edStructures, (State & stSourceSaved) != 0);
      SetSaved(edSource, true);
      break;
    case saBeforeClosing:
      // Both are marked saved, so AllSaved answers true in either mode afterwards.
      SetSaved(edStructures, true);
      SetSaved(edSource, true);
      break;
    default:
      break;
  }
}

}  // namespace qke_com
