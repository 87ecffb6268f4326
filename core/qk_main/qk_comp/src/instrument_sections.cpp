// Instrument sections: reading one section (the class name, the instrument's
// name, the body the instrument reads itself, the closing word), the
// registration of the instrument with its timer, its visual owner and its
// groups and with the compiler's name trees and lists, the recovery of a
// faulty section, and the disposal of everything a compile built.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "bounded.h"
#include "qk_comp/compiler.h"
#include "qk_comp/instrument_messages.h"
#include "qk_comp/instrument_sections.h"
#include "qk_comp/kernel_host.h"
#include "qk_serv/apps.h"
#include "qk_core/core.h"
#include "qk_err/messages.h"
#include "qk_err/status.h"
#include "qk_expr/engine.h"
#include "qk_proc/parameters.h"
#include "qk_serv/busy.h"
#include "qk_serv/icons.h"
#include "qk_serv/sysvars.h"
#include "qk_sys/scheduler.h"
#include "qk_tool/instrument_views.h"
#include "views/view.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/instrument_window.h"
#include "qk_vinst/neighbours.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vview.h"

namespace qk_comp {

namespace {

using bounded::Put;
using qk_vinst::CInstrument;

constexpr char kEndPrefix[] = "end_";
constexpr char kWindowWord[] = "window";
constexpr char kStartupName[] = "startup";
constexpr char kTerminateName[] = "terminate";
constexpr char kBackgroundOwner[] = "background";
// Words at which the recovery of a faulty section stops before them: the
// closing words of the two blocks that hold sections.
constexpr std::string_view kBlockEnds[] = {"end_instrument", "end_timer", "end_framework"};
// Section kinds of data sections whose names an instrument may not take
// (constants, variables, channels, expressions), and the driver mark.
constexpr DWORD kNamedDataSectionKinds = 0xF00;
constexpr DWORD kDriverSectionMark = 1u << 6;
// The longest message of a registration step.
constexpr DWORD kStepMessageHigh = 511;

bool IsTimerClass(const CInstrument* i) { return (i->InstrumentOptions & qk_vinst::ioTimer) != 0; }
bool IsGroupClass(const CInstrument* i) { return (i->InstrumentOptions & qk_vinst::ioGroup) != 0; }
bool IsPanelClass(const CInstrument* i) { return (i->InstrumentOptions & qk_vinst::ioPanel) != 0; }
bool IsFrameworkClass(const CInstrument* i) { return IsTimerClass(i) || IsGroupClass(i); }

// An instrument without a visual owner: an invisible class, no owner name
// (the entry `owner = invisible` leaves it empty).
bool HasNoVisualOwner(const CInstrument* i) {
  return (i->InstrumentOptions & qk_vinst::ioInvisible) || i->OwnerName[0] == '\0';
}

// Whether the instrument's first procedure is its OnActivate (event
// procedures come first, by event number).
bool FirstProcedureIsOnActivate(const CInstrument* i) {
  const auto* first = static_cast<const qk_proc::CProcedureListElem*>(i->Procedures.first);
  return first && first->EventNumber == INT(qk_proc::kOnActivate);
}

// The tree of the instrument's kind (panels, timers, groups), null for others.
CInstrumentsIdTree* TreeOf(CCompiler& c, const CInstrument* i) {
  if (IsPanelClass(i)) return &c.PanelTree;
  if (IsTimerClass(i)) return &c.TimerTree;
  if (IsGroupClass(i)) return &c.GroupTree;
  return nullptr;
}

void AppendView(vlist::CList& list, view::CView* v) {
  if (!v) return;
  auto* e = utilkit::StorageNew<CViewListElem>();
  e->View = v;
  list.Append(e);
}

// Unlinks and frees the first element of the list whose item (the field
// of the element class) is the one given.
template <class TElem, class TItem>
void RemoveItem(vlist::CList& list, TItem* TElem::*field, const void* item) {
  for (vlist::CListElem* e = list.first; e; e = e->next) {
    if (static_cast<TElem*>(e)->*field != item) continue;
    list.Locate(e);
    list.Remove();
    rtbase::StorageFree(e);
    return;
  }
}

void RemoveView(vlist::CList& list, const view::CView* v) { RemoveItem(list, &CViewListElem::View, v); }

void AppendInstrument(vlist::CList& list, CInstrument* i) {
  auto* e = utilkit::StorageNew<CInstrListElem>();
  e->Instrument = i;
  list.Append(e);
}

void RemoveInstrument(vlist::CList& list, const CInstrument* i) {
  RemoveItem(list, &CInstrListElem::Instrument, i);
}

// Ends a view: an instrument, or the window shown in an instrument's place,
// through the instrument's end (which takes its window with it), any other
// view through the framework's.
void DestroyView(view::CView* v) {
  if (!v) return;
  if (v->Options & view::ofInstrument) {
    qk_vinst::DestroyInstrument(static_cast<CInstrument*>(v));
    return;
  }
  if (v->Options & view::ofOwnerInPlace)
    if (auto* window = dynamic_cast<qk_vinst::CInstrumentWindow*>(v); window && window->PInstrument) {
      qk_vinst::DestroyInstrument(window->PInstrument);
      return;
    }
  v->Done();
  delete v;
}

// A view of an instrument that the kernel-timed list ends.
bool IsKernelTimed(const view::CView* v) {
  return (v->Options & view::ofInstrument) &&
         (static_cast<const CInstrument*>(v)->OptionFlags & qk_vinst::ofTimedByKernel);
}

// Empties a list of views and ends each view, except, when asked, those the
// kernel-timed list ends.
void EndViews(vlist::CList& list, bool skipKernelTimed) {
  while (vlist::CListElem* e = list.first) {
    view::CView* v = static_cast<CViewListElem*>(e)->View;
    list.Locate(e);
    list.Remove();
    rtbase::StorageFree(e);
    if (!(skipKernelTimed && IsKernelTimed(v))) DestroyView(v);
  }
}

template <size_t N>
void PutRecord(qk_vinst::TErrorRecord& error, const char (&text)[N]) {
  Put(qk_vinst::kErrorTextHigh, error.Message, text);
}

// One call of ReadInstrument: the state of the section being read and its
// undoing when it fails.
class CSectionReader {
 public:
  CSectionReader(CCompiler& c, qk_vinst::TErrorRecord& error, DWORD flags) : c_(c), error_(error), flags_(flags) {}

  bool Read(DWORD runtimeIndex, CInstrument*& out);

 private:
  CCompiler& c_;
  qk_vinst::TErrorRecord& error_;
  const DWORD flags_;
  CInstrument* made_ = nullptr;
  std::string endWord_;
  bool noRecovery_ = false;
  bool reported_ = false;  // the failure was reported as compile errors already
  // The section is sound but its class refused: the recovery passes over
  // class names (words of its attributes and procedures) to its end word.
  bool skipWhole_ = false;
  INT windowPosition_ = -1;

  INT ReadOutPos() const { return c_.PSourceText ? INT(c_.PSourceText->GetReadOutPos()) : 0; }
  bool Strict() const { return (flags_ & rfStrict) != 0; }
  // Whether new errors fail the reading (strict), marking it reported.
  bool NewErrorsFail(DWORD before) {
    const DWORD now = c_.GetErrorCount();
    if (!Strict() || now == before) return false;
    qk_err::FillErrorStringWithCount(now - before, qk_vinst::kErrorTextHigh, error_.Message);
    noRecovery_ = reported_ = true;
    return true;
  }
  void ReleaseEndWord() {
    c_.ProtectedEndLength = 0;
    c_.ProtectedEnd[0] = '\0';
    c_.ProtectedEndReached = false;
  }
  void Undo();
  bool Recover(INT& start);
  bool Fail();
  void CheckName(const char* name);
  void CheckWindowSize();
  void MakeWindow();
  qk_vinst::CInstrumentWindow* window_ = nullptr;
};

void CSectionReader::Undo() {
  CInstrument* i = made_;
  made_ = nullptr;
  c_.Administrator.RemoveInstrument(i);
  view::CView* v = qk_tool::GetViewFromInstr(i);
  RemoveView(c_.InvisibleViews, v);
  RemoveView(c_.BackgroundViews, v);
  RemoveInstrument(c_.KernelTimed, i);
  // Its end takes it out of its timer, its visual owner and its groups.
  qk_vinst::DestroyInstrument(i);
}

bool CSectionReader::Recover(INT& start) {
  start = ReadOutPos();
  qk_vinst::IInstrumentManager* manager = qk_vinst::GetInstrumentManager();
  char message[qk_vinst::kErrorTextHigh + 1];
  for (;;) {
    vtape::TToken t;
    if (!c_.ReadUnprotectedToken(sizeof message - 1, message, t, true) || t.Kind == vtape::tkEnd) return false;
    if (t.Kind == vtape::tkIdentifier) {
      const std::string_view id(t.Text, t.Length);
      if (id == endWord_) {
        if (!c_.ReadUnprotectedToken(sizeof message - 1, message, t, false) ||
            !c_.ReadUnprotectedToken(sizeof message - 1, message, t, true) || t.Kind != vtape::tkSemicolon)
          return false;
        return c_.ReadUnprotectedToken(sizeof message - 1, message, t, false);
      }
      for (std::string_view end : kBlockEnds)
        if (id == end) return true;
      if (!skipWhole_ && manager && manager->FindClass(t.Length, t.Text) != qk_vinst::kNoClass) return true;
    }
    if (!c_.ReadUnprotectedToken(sizeof message - 1, message, t, false)) return false;
  }
}

bool CSectionReader::Fail() {
  if (error_.SourcePosition == qk_vinst::kNoSourcePosition) error_.SourcePosition = ReadOutPos();
  c_.PCompiledInstrument = nullptr;
  if (made_) Undo();
  ReleaseEndWord();
  if (!Strict() && !noRecovery_) {
    INT start = 0;
    if (Recover(start)) {
      if (!reported_)
        c_.AddCompileError(start, qk_vinst::kErrorTextHigh, error_.Name, qk_vinst::kErrorTextHigh, error_.Message);
      return true;
    }
  }
  if ((c_.Flags & kModeInspector) && !reported_)
    c_.AddCompileError(-1, qk_vinst::kErrorTextHigh, error_.Name, qk_vinst::kErrorTextHigh, error_.Message);
  return false;
}

// The checks of an instrument's name (not a timer's): the startup and
// terminate instruments, names of data sections and of system instruments.
void CSectionReader::CheckName(const char* name) {
  const std::string_view n(name);
  auto error = [&](const qk_err::TRecordRef& m) { made_->AddCompileError(-1, m.High, m.Text); };
  if (n == kStartupName || n == kTerminateName) {
    const bool startup = n == kStartupName;
    if (c_.Flags & (startup ? kModeStartupRead : kModeTerminateRead))
      error(startup ? QK_RECORD_REF(qk_comp_::_Startup_redefined) : QK_RECORD_REF(qk_comp_::_Terminate_redefined));
    made_->StateFlags |= startup ? qk_vinst::sfStartup : qk_vinst::sfTerminate;
    return;
  }
  qk_expr::CIdSection* section = nullptr;
  if (qk_expr::CStackFrame* top = c_.TopFrame();
      top && top->Identifiers.SearchSectionOfKind(0, 0, 0, 0, DWORD(n.size()), name, section) && section &&
      (section->SectionKind & kNamedDataSectionKinds)) {
    error((section->SectionKind & kDriverSectionMark) ? QK_RECORD_REF(qk_err_::_Instrument_name_collides_with_driver)
                                                     : QK_RECORD_REF(qk_err_::_Instrument_name_collides_with_section));
    return;
  }
  for (const char* reserved : kBuiltInReceivers)
    if (n == reserved) {
      error(QK_RECORD_REF(qk_comp_::_Reserved_instrument_name));
      return;
    }
}

// An instrument shown in a window must be large enough for it.
void CSectionReader::CheckWindowSize() {
  CInstrument* i = made_;
  const bool tool = (i->StateFlags & qk_vinst::sfToolWindow) != 0;
  if (qk_tool::CheckMinWindowSize(tool, i)) return;
  const INT at = windowPosition_ >= 0 ? windowPosition_ : c_.WindowPosition;
  if (tool) {
    i->AddCompileError(at, qk_err::High(qk_err_::_Windowed_instrument_too_small),
                       qk_err_::_Windowed_instrument_too_small);
  } else if (windowPosition_ >= 0 && qk_tool::CheckMinWindowSize(true, i)) {
    i->StateFlags |= qk_vinst::sfToolWindow;
    c_.AddCompileWarning(at, sizeof i->Name.Text - 1, i->Name.Text,
                         qk_err::High(qk_comp_::_Windowed_instrument_uses_tool_window),
                         qk_comp_::_Windowed_instrument_uses_tool_window);
  } else {
    i->AddCompileError(at, qk_err::High(qk_err_::_Windowed_instrument_too_small_use_tool),
                       qk_err_::_Windowed_instrument_too_small_use_tool);
  }
}

// The window of an instrument that asked for one: it takes the view's
// stay-on-top flag and its disabled state, and is placed so that the
// instrument's client area lies where the instrument's rectangle says (the
// window's client offset counts its frame and title bar); the window keeps
// the size it was given.
void CSectionReader::MakeWindow() {
  CInstrument* i = made_;
  const view::TRect place = i->Rect;
  auto* window = new qk_vinst::CInstrumentWindow;
  window->Init(i);
  window_ = window;
  if (i->Options & view::ofStayOnTop) {
    i->Options &= ~view::ofStayOnTop;
    window->Options |= view::ofStayOnTop;
  }
  std::int32_t cx = 0, cy = 0;
  window->GetClientOffset(cx, cy);
  window->NewRect(view::TRect{place.x - cx - i->Rect.x, place.y - cy - i->Rect.y, window->Rect.w, window->Rect.h});
  if (i->IsDisabled()) {
    i->SetDisable(false);
    window->SetDisable(true);
  }
}

bool CSectionReader::Read(DWORD runtimeIndex, CInstrument*& out) {
  char* const msg = error_.Message;
  constexpr DWORD high = qk_vinst::kErrorTextHigh;
  vtape::TToken t;

  // 1-3: the class name, with `window` before it in the instrument block.
  if (!c_.ReadToken(high, msg, t, true)) return Fail();
  if (t.Kind == vtape::tkEnd) {
    Put(high, msg, qk_err_::_Unexpected_end_of_source);
    return Fail();
  }
  const bool otherClasses = (flags_ & rfOtherClasses) != 0;
  auto expectClass = [&] {
    if ((flags_ & rfTimerClasses) && !otherClasses)
      PutRecord(error_, qk_err_::_Expected_instrument_class);
    else
      PutRecord(error_, qk_err_::_Expected_instrument_class_or_window);
    noRecovery_ = true;
    return Fail();
  };
  if (!c_.ReadToken(high, msg, t, false)) return Fail();
  if (t.Kind != vtape::tkIdentifier) return expectClass();
  if (otherClasses && std::string_view(t.Text, t.Length) == kWindowWord) {
    windowPosition_ = ReadOutPos();
    if (!c_.ReadToken(high, msg, t, false)) return Fail();
    if (t.Kind != vtape::tkIdentifier) {
      PutRecord(error_, qk_err_::_Expected_instrument_class);
      noRecovery_ = true;
      return Fail();
    }
  }
  const std::string className(t.Text, t.Length);

  // 4: the closing word is protected; the class makes the instrument.
  endWord_ = kEndPrefix + className;
  if (endWord_.size() > kProtectedEndHigh) endWord_.resize(kProtectedEndHigh);
  std::memcpy(c_.ProtectedEnd, endWord_.c_str(), endWord_.size() + 1);
  c_.ProtectedEndLength = DWORD(endWord_.size());
  c_.ProtectedEndReached = false;
  qk_vinst::IInstrumentManager* manager = qk_vinst::GetInstrumentManager();
  const INT classHandle = manager ? manager->FindClass(DWORD(className.size()), className.c_str()) : qk_vinst::kNoClass;
  if (classHandle == qk_vinst::kNoClass) {
    PutRecord(error_, qk_err_::_Unknown_instrument);
    return Fail();
  }
  DWORD classFlags = 0;
  made_ = manager->MakeInstrument(classHandle, &c_, classFlags);
  if (!made_) {
    PutRecord(error_, qk_comp_::_Cannot_create_instrument);
    return Fail();
  }
  CInstrument* const i = made_;
  i->PCompiler = &c_;
  i->PRed = &c_.Redirection;
  i->ClassHandle = classHandle;
  c_.PCompiledInstrument = i;

  // 5: the class must fit the block and the runtime.
  if (IsFrameworkClass(i) ? !(flags_ & rfTimerClasses) : !otherClasses) {
    if (IsFrameworkClass(i))
      PutRecord(error_, qk_err_::_Expected_instrument_class);
    else
      PutRecord(error_, qk_err_::_Expected_framework_class);
    return Fail();
  }
  if (windowPosition_ >= 0 && (i->InstrumentOptions & qk_vinst::ioInvisible)) {
    i->AddCompileError(windowPosition_, qk_err::High(qk_err_::_Unable_to_create_invisible_instrument_with_window),
                       qk_err_::_Unable_to_create_invisible_instrument_with_window);
    windowPosition_ = -1;
  }
  if ((c_.Flags & kModeSmallDevice) && !(classFlags & qk_vinst::cfSmallDevice)) {
    i->AddCompileError(-1, qk_err::High(qk_err_::_Instrument_does_not_work_in_WinCE),
                       qk_err_::_Instrument_does_not_work_in_WinCE);
    PutRecord(error_, qk_err_::_Instrument_does_not_work_in_WinCE);
    // Its text is read past whole, so that the refusal is its one error.
    reported_ = skipWhole_ = true;
    return Fail();
  }

  // 6: defaults of the application.
  i->RuntimeIndex = INT(runtimeIndex);
  if (c_.Flags & qk_expr::efDataMode) i->StateFlags |= qk_vinst::sfDataDriven;
  i->StartupFlags = c_.SettingsRecord.StartupOptions;
  if (c_.SettingsRecord.SendSameData & kSendSameGiven) {
    if (c_.SettingsRecord.SendSameData & kSendSameOn)
      i->StateFlags |= qk_vinst::sfSendSameData;
    else
      i->StateFlags &= ~qk_vinst::sfSendSameData;
  }

  // 7-8: the name, its checks and the administrator.
  if (!c_.ReadToken(high, msg, t, false)) return Fail();
  bool nameTaken = false;
  if (t.Kind == vtape::tkIdentifier) {
    bounded::Keep(i->Name.Text, t.Length, t.Text);
    rtbase::StrAssign(high, error_.Name, sizeof i->Name.Text - 1, i->Name.Text);
    if ((flags_ & rfRegister) && !IsTimerClass(i)) CheckName(i->Name.Text);
    if (!c_.ReadSomeToken(high, msg, vtape::tkSemicolon)) return Fail();
  } else if (t.Kind == vtape::tkSemicolon) {
    if (IsFrameworkClass(i))
      i->AddCompileError(-1, qk_err::High(qk_err_::_Expected_identifier), qk_err_::_Expected_identifier);
  } else {
    PutRecord(error_, qk_err_::_Expected_identifier_or_semicolon);
    return Fail();
  }
  if (flags_ & rfRegister) {
    CInstrument* existing = nullptr;
    if (CInstrumentsIdTree* tree = TreeOf(c_, i);
        tree && i->Name.Text[0] && tree->SearchIdInstrument(sizeof i->Name.Text - 1, i->Name.Text, existing)) {
      nameTaken = true;
      i->AddCompileError(-1, qk_err::High(qk_comp_::_Name_redefined), qk_comp_::_Name_redefined);
    }
    c_.Administrator.AddInstrument(i);
  }

  // 9: the body.
  const DWORD errorsBefore = c_.GetErrorCount();
  if (windowPosition_ >= 0)
    i->StateFlags |= qk_vinst::sfInWindow;
  else
    i->StateFlags &= ~qk_vinst::sfInWindow;
  i->SourcePosition = ReadOutPos();
  c_.OwnerPosition = c_.TimerPosition = c_.PlacePosition = c_.WindowPosition = -1;
  i->PushStackFrame(false);
  const bool bodyRead = i->ReadSelf(high, msg);
  i->PopStackFrame();
  if (!bodyRead) return Fail();
  if (NewErrorsFail(errorsBefore)) return Fail();
  if (flags_ & rfFinalize) i->ReadFinalized();

  // 10-11: window size, a panel without owner.
  if (i->StateFlags & qk_vinst::sfInWindow) CheckWindowSize();
  if (IsPanelClass(i) && i->OwnerName[0] == '\0') {
    Put(sizeof i->OwnerName - 1, i->OwnerName, kBackgroundOwner);
    i->AddCompileError(c_.OwnerPosition, qk_err::High(qk_comp_::_Invisible_panel), qk_comp_::_Invisible_panel);
  }

  // 12: registration.
  if (flags_ & rfRegister) {
    DWORD before = c_.GetErrorCount();
    if (!c_.RegisterToTimer(high, msg, i) || NewErrorsFail(before)) return Fail();
    if (!IsTimerClass(i)) {
      // Only a running application shows the window; compiled for editing,
      // the instrument stays in its place with the geometry it declares.
      if ((i->StateFlags & qk_vinst::sfInWindow) && (c_.Flags & kModeRunBuild)) MakeWindow();
      const bool first = (flags_ & rfRegisterFirst) ||
                         ((flags_ & rfFirstWhenMarked) && (i->OptionFlags & qk_vinst::ofClipboardRoot));
      before = c_.GetErrorCount();
      if (!c_.RegisterToOwner(high, msg, i, first) || NewErrorsFail(before)) return Fail();
      if (window_ && i->PVOwner)
        window_->MoveView(window_->Rect.x + i->PVOwner->GetChildOriginX(),
                          window_->Rect.y + i->PVOwner->GetChildOriginY());
    }
    before = c_.GetErrorCount();
    if (!c_.RegisterToGroups(high, msg, i) || NewErrorsFail(before)) return Fail();
  }

  // 13: the closing word and its ";".
  ReleaseEndWord();
  if (!c_.ReadToken(high, msg, t, false)) return Fail();
  if (t.Kind != vtape::tkIdentifier || std::string_view(t.Text, t.Length) != endWord_) {
    Put(high, msg, qk_err_::_Expected_);
    rtbase::StrAppend(high, msg, DWORD(endWord_.size()), endWord_.c_str());
    return Fail();
  }
  if (!c_.ReadSomeToken(high, msg, vtape::tkSemicolon)) return Fail();

  // 14-16: the compiler's registries.
  if (flags_ & rfRegister) {
    if (i->StateFlags & qk_vinst::sfStartup) c_.Flags |= kModeStartupRead;
    if (i->StateFlags & qk_vinst::sfTerminate) c_.Flags |= kModeTerminateRead;
    if (!nameTaken) {
      if (CInstrumentsIdTree* tree = TreeOf(c_, i); tree && i->Name.Text[0]) tree->Add(i);
      if ((c_.Flags & kModeKeepStructures) && !IsPanelClass(i)) {
        auto* e = utilkit::StorageNew<CFrameworkListElem>();
        e->Instrument = i;
        c_.FrameworkList.Append(e);
      }
    }
  }
  if ((c_.Flags & kModeKeepStructures) && !(c_.Flags & kModeNoStopPoll)) {
    AppendInstrument(c_.ReadChain, i);
    if (!c_.PFirstRead) c_.PFirstRead = i;
    c_.PLastRead = i;
  }
  if ((flags_ & rfRegister) && (flags_ & rfFinalize)) i->InstrumentRegistered();
  c_.PCompiledInstrument = nullptr;
  made_ = nullptr;
  out = i;
  return true;
}

}  // namespace

bool CCompiler::ReadInstrument(qk_vinst::TErrorRecord& error, DWORD readingFlags, DWORD runtimeIndex,
                               qk_vinst::CInstrument*& instrument) {
  error.Name[0] = '\0';
  error.Message[0] = '\0';
  error.SourcePosition = qk_vinst::kNoSourcePosition;
  instrument = nullptr;
  CSectionReader reader(*this, error, readingFlags);
  return reader.Read(runtimeIndex, instrument);
}

// --- Registration ------------------------------------------------------------------------------

bool CCompiler::RegisterToTimer(DWORD high, char* errorText, qk_vinst::CInstrument* instrument) {
  using namespace qk_vinst;
  CTimerInfo& timer = instrument->TimerInfo;
  const INT at = TimerPosition;
  if (!(timer.Flags & tfPresent)) {
    if (!IsTimerClass(instrument)) return true;
    timer.SetTimerStep(kInfiniteStep, kNoSecondStep, this);
  }
  if (!instrument->AscendExpr && !instrument->DescendExpr && !instrument->VisibilityExpr && !instrument->SelectExpr &&
      !FirstProcedureIsOnActivate(instrument) && !instrument->NeedsTiming()) {
    instrument->AddCompileWarning(qk_err::High(qk_comp_::_Instrument_not_timed), qk_comp_::_Instrument_not_timed);
    if (Flags & kModeRunBuild) timer.Flags &= ~tfPresent;
  }
  if (timer.Flags & tfTimeStep) {
    if (!(Flags & kModeRunBuild)) {
      if (PRootSequencer) PRootSequencer->IRegister(instrument);
    } else if (IsTimerClass(instrument)) {
      AppendInstrument(KernelTimed, instrument);
    }
    return true;
  }
  // A named timer.
  char id[kInstrumentNameHigh + 1] = "";
  timer.GetTimerId(sizeof id - 1, id);
  CInstrument* owner = nullptr;
  bool placed = false;
  if (!TimerTree.SearchIdInstrument(sizeof id - 1, id, owner) || !owner) {
    instrument->AddCompileError(at, qk_err::High(qk_comp_::_Unknown_timer), qk_comp_::_Unknown_timer);
  } else if (char refusal[kStepMessageHigh + 1] = ""; !owner->IAbleToRegister(instrument, kStepMessageHigh, refusal)) {
    instrument->AddCompileError(at, kStepMessageHigh, refusal);
  } else {
    placed = true;
    IInstrumentManager* manager = GetInstrumentManager();
    ISelector* selector = nullptr;
    if (manager && owner->ClassHandle != kNoClass && owner->ClassHandle == manager->SelectorClassHandle())
      selector = dynamic_cast<ISelector*>(owner);
    char caseName[kInstrumentNameHigh + 1] = "";
    timer.GetSelectorCase(sizeof caseName - 1, caseName);
    bool faulty = true;
    if (caseName[0] && !selector) {
      instrument->AddCompileError(at, qk_err::High(qk_comp_::_Timer_is_not_selector), qk_comp_::_Timer_is_not_selector);
    } else if (caseName[0] && !selector->SetCaseName(sizeof caseName - 1, caseName)) {
      instrument->AddCompileError(at, qk_err::High(qk_comp_::_Unknown_selector_case), qk_comp_::_Unknown_selector_case);
    } else if (!caseName[0] && selector) {
      instrument->AddCompileError(at, qk_err::High(qk_comp_::_Selector_case_required),
                                  qk_comp_::_Selector_case_required);
    } else {
      faulty = false;
    }
    if (!faulty) {
      if (selector) timer.PCase = selector->GetCurrentCase();
      if (auto* sorted = dynamic_cast<ITimerOwner*>(owner))
        sorted->IRegisterSort(instrument);
      else
        owner->IRegister(instrument);
    }
  }
  if (!placed && HasNoVisualOwner(instrument)) {
    instrument->OptionFlags |= ofTimedByKernel;
    AppendInstrument(KernelTimed, instrument);
  }
  (void)high, (void)errorText;
  return true;
}

bool CCompiler::RegisterToOwner(DWORD high, char* errorText, qk_vinst::CInstrument* instrument, bool first) {
  using namespace qk_vinst;
  (void)high, (void)errorText;
  const INT at = OwnerPosition;
  auto toBackground = [&] {
    view::CView* v = qk_tool::GetViewFromInstr(instrument);
    if (Flags & kModeRunBuild) {
      if (view::PBackground && v) {
        if (first)
          view::PBackground->RegisterFirst(v);
        else
          view::PBackground->Register(v);
      }
      instrument->ISetVOwner(nullptr);
      AppendView(BackgroundViews, v);
    } else if (PBackground) {
      if (first)
        PBackground->IRegisterFirst(instrument);
      else
        PBackground->IRegister(instrument);
      if (v) v->Options &= ~view::ofSelectable;
    } else {
      // No background instrument to own it: it ends with the compiled data.
      AppendView(BackgroundViews, v);
    }
    return true;
  };
  const std::string_view owner(instrument->OwnerName);
  if (owner == kBackgroundOwner) return toBackground();
  if (HasNoVisualOwner(instrument)) {
    if (IsPanelClass(instrument))
      instrument->AddCompileError(at, qk_err::High(qk_comp_::_Invisible_panel), qk_comp_::_Invisible_panel);
    AppendView(InvisibleViews, qk_tool::GetViewFromInstr(instrument));
    return true;
  }
  view::CView* v = qk_tool::GetViewFromInstr(instrument);
  if (IsPanelClass(instrument) && v && (v->Options & view::ofStayOnTop)) {
    v->Options &= ~view::ofStayOnTop;
    instrument->AddCompileWarning(qk_err::High(qk_comp_::_Stay_on_top_only_on_background),
                                  qk_comp_::_Stay_on_top_only_on_background);
  }
  CInstrument* panel = nullptr;
  if (!PanelTree.SearchIdInstrument(DWORD(owner.size()), instrument->OwnerName, panel) || !panel) {
    instrument->AddCompileError(at, qk_err::High(qk_comp_::_Unknown_owner), qk_comp_::_Unknown_owner);
    return toBackground();
  }
  char refusal[kStepMessageHigh + 1] = "";
  if (!panel->IAbleToRegister(instrument, kStepMessageHigh, refusal)) {
    instrument->AddCompileError(at, kStepMessageHigh, refusal);
    return toBackground();
  }
  if (first)
    panel->IRegisterFirst(instrument);
  else
    panel->IRegister(instrument);
  if (v) v->Resize = instrument->Gravity;
  instrument->NewRect(instrument->GetRect(false));
  return true;
}

bool CCompiler::RegisterToGroups(DWORD high, char* errorText, qk_vinst::CInstrument* instrument) {
  (void)high, (void)errorText;
  if (!instrument->PGroups) return true;
  for (CInstrument* g : instrument->PGroups->Groups)
    if (auto* group = dynamic_cast<qk_vinst::IInstrumentGroup*>(g)) group->AddInstrument(instrument, 0);
  return true;
}

void CCompiler::RegisterTimeStepTracker(qk_core::CTimeStepTracker* tracker) {
  if (PCore && tracker) PCore->RegisterTimeStepTracker(tracker);
}

void CCompiler::ForgetTimeStepTracker(qk_core::CTimeStepTracker* tracker) {
  if (PCore && tracker) PCore->ForgetTimeStepTracker(tracker);
}

// --- Disposal ------------------------------------------------------------------------------------

void CCompiler::Clear() {
  while (SourceDepth() > 0) StopCompileText();
  DeallocateData();
}

namespace {

// Instruments of the administrator that no step of the disposal ends: an
// instrument ends with a view of the lists or an instrument given here
// (through its view's owners), or, as a timer, with its timer owner. The
// module's system instrument is its maker's.
std::vector<CInstrument*> Unowned(CCompiler& c) {
  std::unordered_set<const view::CView*> roots;
  auto addViews = [&](vlist::CList& list, bool skipKernelTimed) {
    for (vlist::CListElem* e = list.first; e; e = e->next) {
      view::CView* v = static_cast<CViewListElem*>(e)->View;
      if (!(skipKernelTimed && IsKernelTimed(v))) roots.insert(v);
    }
  };
  addViews(c.BackgroundViews, false);
  addViews(c.InvisibleViews, true);
  for (vlist::CListElem* e = c.KernelTimed.first; e; e = e->next) roots.insert(static_cast<CInstrListElem*>(e)->Instrument);
  for (const view::CView* v : {static_cast<const view::CView*>(c.PBackground),
                               static_cast<const view::CView*>(c.PRootSequencer),
                               static_cast<const view::CView*>(c.PScheduler),
                               static_cast<const view::CView*>(c.Administrator.PSystem)})
    if (v) roots.insert(v);

  const DWORD limit = c.Administrator.Items() + 1;  // no chain of owners is longer
  std::function<bool(CInstrument*, DWORD)> owned = [&](CInstrument* i, DWORD depth) -> bool {
    if (depth > limit) return false;
    for (const view::CView* v = i; v; v = v->Owner)
      if (roots.count(v)) return true;
    return IsTimerClass(i) && i->PTOwner && owned(i->PTOwner, depth + 1);
  };
  std::vector<CInstrument*> result;
  CInstrument* i = nullptr;
  for (bool more = c.Administrator.GetFirst(i); more; more = c.Administrator.GetNext(i))
    if (i && !owned(i, 0) && std::find(result.begin(), result.end(), i) == result.end()) result.push_back(i);
  return result;
}

}  // namespace

void CCompiler::DeferViewDisposal(view::CView* view) {
  if (view == nullptr) return;
  auto* e = utilkit::StorageNew<CViewListElem>();
  e->View = view;
  DeferredViews.Append(e);
  view::RegisterTimer(this, kDeferredDisposalMs);
}

void CCompiler::EndDeferredViews() {
  EndViews(DeferredViews, false);
  view::ForgetTimer(this);
}

void CCompiler::DeallocateData() {
  using namespace qk_comp_;
  char path[kPathHigh + 1] = "";
  GetFilePath(sizeof path - 1, path);
  qk_serv::MakeBusyInfo(_Compiler_at_work, path);
  qk_serv::SetText2BusyInfo(_May_take_minutes);

  // 1: views whose disposal was deferred.
  qk_serv::UpdateNewTextBusyInfo(_Disposing_old_data);
  EndDeferredViews();
  SetBarPosition(0);

  // 2: drivers. Each driver element owns its binding and releases it when
  // the identifier data is disposed (step 13).
  qk_serv::UpdateNewTextBusyInfo(_Removing_drivers);
  qk_serv::SetText2BusyInfo(_May_take_minutes);
  SetBarPosition(0);

  // 3: the administrator, after noting the instruments no list ends.
  qk_serv::UpdateNewTextBusyInfo(_Disposing_old_data);
  qk_serv::SetText2BusyInfo("");
  const std::vector<CInstrument*> unowned = Unowned(*this);
  Administrator.DoneData();
  SetBarPosition(0);

  // 4-6: views of the background, the edit-mode background, invisible views.
  EndViews(BackgroundViews, false);
  SetBarPosition(0);
  qk_vinst::DestroyInstrument(PBackground);
  PBackground = nullptr;
  ReadChain.DisposeList();
  PFirstRead = PLastRead = nullptr;
  SetBarPosition(0);
  EndViews(InvisibleViews, true);
  SetBarPosition(0);

  // 7-9: the runtime core, the edit-mode sequencer, the kernel-timed instruments.
  Administrator.PKernel = nullptr;
  if (PCore) {
    PCore->Done();
    delete PCore;
    PCore = nullptr;
  }
  delete PKernelHost;
  PKernelHost = nullptr;
  SetBarPosition(0);
  qk_vinst::DestroyInstrument(PRootSequencer);
  PRootSequencer = nullptr;
  SetBarPosition(0);
  while (vlist::CListElem* e = KernelTimed.first) {
    CInstrument* i = static_cast<CInstrListElem*>(e)->Instrument;
    KernelTimed.Locate(e);
    KernelTimed.Remove();
    rtbase::StorageFree(e);
    qk_vinst::DestroyInstrument(i);
  }
  for (CInstrument* i : unowned) qk_vinst::DestroyInstrument(i);
  SetBarPosition(0);

  // 10-11: the framework list, the module's service objects, icons.
  FrameworkList.DisposeList();
  qk_vinst::DestroyInstrument(PScheduler);
  PScheduler = nullptr;
  delete PSysVarManager;
  PSysVarManager = nullptr;
  delete PAppManager;
  PAppManager = nullptr;
  if (POwnSystem) {
    if (Administrator.PSystem == POwnSystem) Administrator.PSystem = nullptr;
    PSystem = nullptr;
    qk_vinst::DestroyInstrument(POwnSystem);
    POwnSystem = nullptr;
  }
  if (PIconManager) PIconManager->DisposeIcons();
  SetBarPosition(0);

  // 13: sources (the buffers are their creators'; texts still being
  // compiled stay active), identifiers, name trees, redirection.
  if (SourceDepth() == 0) {
    PSourceText = nullptr;
    PRootSource = nullptr;
  }
  DisposeAllData();
  TimerTree.DisposeTree();
  PanelTree.DisposeTree();
  GroupTree.DisposeTree();
  Redirection.Clear();
  SetBarPosition(0);

  // 14: the comment and the settings.
  if (PComment) rtbase::StorageFree(PComment);
  PComment = nullptr;
  CommentLength = 0;
  FreeSettingsRecord(SettingsRecord, this);
  SettingsRecord = defSettingsRecord;
  SetBarPosition(0);

  // 15: reading state.
  ProgressCounter = 0;
  Flags &= ~(kModeStartupRead | kModeTerminateRead);
  PCompiledInstrument = nullptr;
  OwnerPosition = TimerPosition = PlacePosition = WindowPosition = -1;
  if (!(Flags & kModeKeepStructures)) ClearBlockDescription();
  qk_serv::DoneBusyInfo();
}

}  // namespace qk_comp
