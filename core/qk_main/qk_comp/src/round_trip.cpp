// The instrument text round trip: one instrument's section written as
// text, one section read back from a buffer or a text view, clones, and
// the updates of a compiled module that replace, insert or remove one
// instrument; the activation of the instrument inspector.
#include <cstring>
#include <string>
#include <vector>

#include "bounded.h"
#include "dv_note/textview.h"
#include "ipclink/dbgout.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_comp/generation_messages.h"
#include "qk_comp/instrument_messages.h"
#include "qk_comp/instrument_sections.h"
#include "qk_comp/messages.h"
#include "qk_comp/textbuffer.h"
#include "qk_err/status.h"
#include "qk_panel/panel.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/description.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/neighbours.h"
#include "rtbase/str.h"
#include "rtbase/timing.h"
#include "utilkit/storage_new.h"
#include "views/vview.h"

namespace qk_comp {

using bounded::Put;
using qk_vinst::CInstrument;

namespace {

// Source buffers of the development environment by kind.
constexpr DWORD kUpdateBuffer = 5;
// Update request flags.
constexpr DWORD urReplace = 1u << 0;
constexpr DWORD urHumanReadable = 1u << 2;
constexpr DWORD urHidden = 1u << 3;
constexpr DWORD urInsert = 1u << 16;
constexpr DWORD urRemove = 1u << 17;
// Reading flags of a clone (unregistered or registered) and of an update.
constexpr DWORD kCloneReading = rfTimerClasses | rfOtherClasses | rfFinalize | rfStrict;  // 27
constexpr DWORD kRegisteredCloneReading = kCloneReading | rfRegister;                   // 31
constexpr DWORD kUpdateTimerReading = rfTimerClasses | rfRegister | rfFinalize | rfStrict;  // 29
constexpr DWORD kUpdateReading = rfOtherClasses | rfRegister | rfFinalize | rfStrict;       // 30
// Engine mode bits of the round trip.
constexpr DWORD kModeCloning = 1u << 28;
constexpr DWORD kModeUpdating = 1u << 29;
// Indentation of a section's head and body in a human-readable buffer.
constexpr DWORD kHeadIndentation = 2;
constexpr DWORD kBodyIndentation = 4;
// An order number after the timer's name that was given, once removed.
constexpr INT kFirstOrder = 1;
// The owner name of the background and the place values of an insertion.
constexpr char kBackgroundOwner[] = "background";
constexpr DWORD kPlaceAtEnd = 0xFFFFFFFF;
constexpr DWORD kPlaceFirst = 0;
// The framework events an instrument's view is told when its update
// begins and when it ends without success.
constexpr std::uint32_t evUpdate = 0x4000;
constexpr std::uint32_t kUpdateBegins = 607;
constexpr std::uint32_t kUpdateFailed = 608;

// Timing traces of an update: the milliseconds since the previous trace,
// and at the end since the start.
class CUpdateTrace {
 public:
  CUpdateTrace() : start_(rtbase::ReadCounter()), last_(start_) {}
  void Step(const char* label) {
    const qk::LONGLONG now = rtbase::ReadCounter();
    vwthread::DbgOutSCA(DWORD(std::strlen(label) - 1), label, Ms(now - last_));
    last_ = now;
  }
  void Total() { vwthread::DbgOutSCA(9, "U* TOTAL: ", Ms(rtbase::ReadCounter() - start_)); }

 private:
  static DWORD Ms(qk::LONGLONG ticks) {
    const qk::LONGLONG frequency = rtbase::CounterFrequency();
    return frequency > 0 ? DWORD(ticks * 1000 / frequency) : 0;
  }
  qk::LONGLONG start_, last_;
};

bool IsTimer(const CInstrument* i) { return (i->InstrumentOptions & qk_vinst::ioTimer) != 0; }
bool IsPanel(const CInstrument* i) { return (i->InstrumentOptions & qk_vinst::ioPanel) != 0; }
bool IsGroup(const CInstrument* i) { return (i->InstrumentOptions & qk_vinst::ioGroup) != 0; }

CInstrumentsIdTree* TreeOfKind(CCompiler& c, const CInstrument* i) {
  if (IsPanel(i)) return &c.PanelTree;
  if (IsTimer(i)) return &c.TimerTree;
  if (IsGroup(i)) return &c.GroupTree;
  return nullptr;
}

void RemoveViewOf(vlist::CList& list, const view::CView* v) {
  for (vlist::CListElem* e = list.first; e; e = e->next)
    if (static_cast<CViewListElem*>(e)->View == v) {
      list.Locate(e);
      list.Remove();
      rtbase::StorageFree(e);
      return;
    }
}

void AppendViewTo(vlist::CList& list, view::CView* v) {
  if (!v) return;
  auto* e = utilkit::StorageNew<CViewListElem>();
  e->View = v;
  list.Append(e);
}

// The name entry of an instrument taken out of its kind's tree, held for
// a rollback.
struct TRemovedName {
  CInstrumentsIdTree* Tree = nullptr;
  vtree::CAVLTreeElem* Entry = nullptr;

  void Take(CCompiler& c, CInstrument* i) {
    Tree = TreeOfKind(c, i);
    CInstrumentIdTreeElem* found = nullptr;
    if (!Tree || !i->Name.Text[0] || !Tree->SearchIdElement(sizeof i->Name.Text - 1, i->Name.Text, found) ||
        found->Instrument != i || !Tree->Remove(found, Entry))
      Entry = nullptr;
  }
  // Puts the entry back; an entry whose name was taken meanwhile is ended.
  void Restore() {
    if (!Entry) return;
    auto* e = static_cast<CInstrumentIdTreeElem*>(Entry);
    CInstrument* other = nullptr;
    if (Tree->SearchIdInstrument(sizeof e->Instrument->Name.Text - 1, e->Instrument->Name.Text, other)) {
      e->Done();
      rtbase::StorageFree(Entry);
    } else {
      Tree->Insert(Entry);
    }
    Entry = nullptr;
  }
  void Discard() {
    if (!Entry) return;
    Entry->Done();
    rtbase::StorageFree(Entry);
    Entry = nullptr;
  }
};

// Takes a new instrument's own name entry out again (it is to be ended).
void ForgetName(CCompiler& c, CInstrument* i) {
  TRemovedName entry;
  entry.Take(c, i);
  entry.Discard();
}

// The timed subordinates of a timer, in ring order.
std::vector<CInstrument*> TimedSubordinates(CInstrument* timer) {
  std::vector<CInstrument*> subs;
  if (auto* owner = dynamic_cast<qk_vinst::ITimerOwner*>(timer)) {
    DWORD cursor = 0;
    CInstrument* sub = nullptr;
    while (owner->ITimedEnumerate(cursor, sub))
      if (sub) subs.push_back(sub);
  }
  return subs;
}

// The visual subordinates of a panel, in its order.
std::vector<CInstrument*> PanelSubordinates(CInstrument* panel) {
  std::vector<CInstrument*> subs;
  DWORD cursor = 0;
  CInstrument* sub = nullptr;
  while (panel->IEnumerate(cursor, sub))
    if (sub) subs.push_back(sub);
  return subs;
}

qk_vinst::ISelector* SelectorOf(CInstrument* i) {
  qk_vinst::IInstrumentManager* m = qk_vinst::GetInstrumentManager();
  if (!m || i->ClassHandle == qk_vinst::kNoClass || i->ClassHandle != m->SelectorClassHandle()) return nullptr;
  return dynamic_cast<qk_vinst::ISelector*>(i);
}

// Points a selector at the case of a subordinate (by its case name).
bool SelectCaseOf(qk_vinst::ISelector* selector, CInstrument* sub) {
  char caseName[qk_vinst::kTimerItemHigh + 1] = "";
  sub->TimerInfo.GetSelectorCase(sizeof caseName - 1, caseName);
  return selector->SetCaseName(sizeof caseName - 1, caseName);
}

// How far the scrolling of its panel moved a subordinate: the panel's
// scroll offset when the subordinate's owner is a built-in panel whose
// subordinates follow the scroll bars of its data container and the
// subordinate is held by that container; false (no shift) otherwise.
bool PanelScrollShift(CInstrument* sub, INT& dx, INT& dy) {
  auto* panel = dynamic_cast<qk_panel::CPanel*>(sub->PVOwner);
  if (!panel || !panel->Flags[qk_panel::pfFollowScrollbars] || !panel->Container) return false;
  view::CView* holder = qk_tool::GetViewFromInstr(sub);
  if (!holder || holder->Owner != panel->Container) return false;
  dx = panel->ScrollX;
  dy = panel->ScrollY;
  return dx != 0 || dy != 0;
}

// While it lives, the instrument's position is the one it has with its
// panel not scrolled (source generation writes that one).
class CUnscrolledPosition {
 public:
  CUnscrolledPosition(CInstrument* instrument, bool active) : instrument_(instrument) {
    if (!active || !PanelScrollShift(instrument, dx_, dy_)) dx_ = dy_ = 0;
    instrument_->Position.x -= dx_;
    instrument_->Position.y -= dy_;
  }
  ~CUnscrolledPosition() {
    instrument_->Position.x += dx_;
    instrument_->Position.y += dy_;
  }
  CUnscrolledPosition(const CUnscrolledPosition&) = delete;
  CUnscrolledPosition& operator=(const CUnscrolledPosition&) = delete;

 private:
  CInstrument* instrument_;
  INT dx_ = 0, dy_ = 0;
};

void FailRecord(qk_vinst::TErrorRecord& error, DWORD high, const char* text, INT position) {
  rtbase::StrAssign(qk_vinst::kErrorTextHigh, error.Message, high, text);
  error.SourcePosition = position;
}

}  // namespace

// --- Writing -------------------------------------------------------------------------------

bool CCompiler::WriteInstrument(DWORD high, char* errorText, CInstrument* instrument, DWORD writeFlags) {
  if (!instrument || !PSourceText) {
    Put(high, errorText, qk_comp_::_Compiler_internal_error);
    return false;
  }
  char className[kInstrumentNameHigh + 1] = "";
  qk_vinst::IInstrumentManager* manager = qk_vinst::GetInstrumentManager();
  if (!manager || !manager->GetClassName(instrument->ClassHandle, sizeof className - 1, className)) {
    Put(high, errorText, qk_comp_::_Compiler_internal_error);
    return false;
  }
  qk_vinst::CInstrumentEnumerator& e = InstrumentEnumerator();
  e.SetOutput(PSourceText);
  e.Prepare(instrument, writeFlags & ~qk_vinst::woPrepared);
  const bool human = PSourceText->HumanReadable();
  PSourceText->SetIndentation(human ? kHeadIndentation : 0);
  const std::string head = std::string(className) + " " + instrument->Name.Text + ";";
  AddIndentedLine(DWORD(head.size() - 1), head.c_str());
  if (human) PSourceText->SetIndentation(kBodyIndentation);
  bool ok = false;
  {
    const CUnscrolledPosition unscrolled(instrument, (Flags & kModeGenerating) != 0);
    instrument->PushStackFrame(false);
    ok = instrument->WriteSelf(high, errorText, writeFlags | qk_vinst::woPrepared);
    instrument->PopStackFrame();
  }
  if (human) PSourceText->SetIndentation(kHeadIndentation);
  e.Finish();
  const std::string end = std::string("end_") + className + ";";
  AddIndentedLine(DWORD(end.size() - 1), end.c_str());
  PSourceText->SetIndentation(0);
  AddEOL();
  return ok;
}

bool CCompiler::WriteInstrumentToBuffer(DWORD high, char* errorText, qk_expr::CSourceTextBuffer*& buffer,
                                        bool prepare, CInstrument* instrument, DWORD writeFlags) {
  if (!buffer && !GetSourceBuffer(qk_expr::kReadWriteBufferId, buffer)) {
    Put(high, errorText, qk_comp_::_Cannot_write_text);
    return false;
  }
  if (prepare && !PrepareGenerate(high, errorText, buffer, true)) return false;
  if (!prepare) PSourceText = buffer;
  return WriteInstrument(high, errorText, instrument, writeFlags);
}

bool CCompiler::WriteInstrumentToText(DWORD high, char* errorText, dv_note::CTextView* view, bool prepare,
                                      CInstrument* instrument, DWORD writeFlags) {
  qk_expr::CSourceTextBuffer* buffer = nullptr;
  auto* text = GetSourceBuffer(qk_expr::kTextBufferId, buffer) ? dynamic_cast<CTextBuffer*>(buffer) : nullptr;
  if (!text || !view) {
    Put(high, errorText, qk_comp_::_Cannot_write_text);
    return false;
  }
  text->Init(view);
  return WriteInstrumentToBuffer(high, errorText, buffer, prepare, instrument, writeFlags);
}

// --- Reading -------------------------------------------------------------------------------

bool CCompiler::ReadInstrumentFromBuffer(qk_vinst::TErrorRecord& error, qk_expr::CSourceTextBuffer* buffer,
                                         bool fromStart, DWORD readingFlags, DWORD runtimeIndex,
                                         CInstrument*& instrument) {
  instrument = nullptr;
  if (!buffer) {
    Put(qk_vinst::kErrorTextHigh, error.Message, qk_comp_::_Cannot_read_text);
    return false;
  }
  StartCompileText(buffer, !fromStart, nullptr);
  CInstrument* made = nullptr;
  const bool read = ReadInstrument(error, readingFlags, runtimeIndex, made);
  const DWORD errors = buffer->GetErrorCount();
  StopCompileText();
  const bool strict = (readingFlags & rfStrict) != 0;
  if (!read && !strict) return false;
  if ((!read && strict) || errors > 0) {
    error = qk_vinst::TErrorRecord{};
    error.SourcePosition = -1;
    qk_err::FillErrorStringWithCount(errors ? errors : 1, qk_vinst::kErrorTextHigh, error.Message);
    if (strict) {
      if (made) qk_vinst::DestroyInstrument(made);
      return false;
    }
  }
  instrument = made;
  return true;
}

bool CCompiler::ReadInstrumentFromText(qk_vinst::TErrorRecord& error, dv_note::CTextView* view, bool fromStart,
                                       DWORD readingFlags, DWORD runtimeIndex, CInstrument*& instrument) {
  instrument = nullptr;
  qk_expr::CSourceTextBuffer* buffer = nullptr;
  auto* link = GetSourceBuffer(qk_expr::kLinkBufferId, buffer) ? dynamic_cast<CLinkBuffer*>(buffer) : nullptr;
  if (!link || !view) {
    Put(qk_vinst::kErrorTextHigh, error.Message, qk_comp_::_Cannot_read_text);
    return false;
  }
  const char* chars = nullptr;
  DWORD length = 0;
  view->GetTextBlock(chars, length);
  link->Init(chars, length);
  return ReadInstrumentFromBuffer(error, link, fromStart, readingFlags, runtimeIndex, instrument);
}

bool CCompiler::GetInstrumentClone(DWORD high, char* errorText, CInstrument*& clone, CInstrument* instrument,
                                   bool unregistered) {
  clone = nullptr;
  Flags |= kModeCloning;
  qk_expr::CSourceTextBuffer* active = PSourceText;
  qk_expr::CSourceTextBuffer* buffer = nullptr;
  bool ok = WriteInstrumentToBuffer(high, errorText, buffer, true, instrument, 0);
  if (ok) {
    buffer->WrittingFinished();
    qk_vinst::TErrorRecord error;
    ok = ReadInstrumentFromBuffer(error, buffer, true, unregistered ? kCloneReading : kRegisteredCloneReading, 0,
                                  clone);
    if (!ok) rtbase::StrAssign(high, errorText, qk_vinst::kErrorTextHigh, error.Message);
  }
  PSourceText = active;
  Flags &= ~kModeCloning;
  return ok;
}

// --- Updates -------------------------------------------------------------------------------

bool CCompiler::UpdateInstrument(qk_vinst::TErrorRecord& error, DWORD requestFlags, CInstrument* instrument,
                                 CInstrument* edited, CInstrument*& updated, DWORD place) {
  if (requestFlags & urReplace) return ReplaceInstrument(error, requestFlags, instrument, edited, updated);
  if (requestFlags & (urInsert | urRemove)) {
    const bool ok = (requestFlags & urInsert) ? InsertInstrument(error, requestFlags, instrument, place)
                                               : RemoveInstrumentFromModule(error, instrument);
    if (!ok) {
      error.SourcePosition = 0;
      if (instrument)
        rtbase::StrAssign(qk_vinst::kErrorTextHigh, error.Name, sizeof instrument->Name.Text - 1,
                          instrument->Name.Text);
    }
    return ok;
  }
  return true;
}

bool CCompiler::ReplaceInstrument(qk_vinst::TErrorRecord& error, DWORD requestFlags, CInstrument* old,
                                  CInstrument* edited, CInstrument*& updated) {
  updated = nullptr;
  Flags |= kModeUpdating;
  CUpdateTrace trace;
  if (old) view::CEventHandler::Send(old, evUpdate, kUpdateBegins);
  error.Name[0] = '\0';
  error.SourcePosition = 0;
  CInstrument* made = nullptr;
  auto fail = [&] {
    if (made) {
      ForgetName(*this, made);
      Administrator.RemoveInstrument(made);
      view::CView* v = qk_tool::GetViewFromInstr(made);
      RemoveViewOf(InvisibleViews, v);
      RemoveViewOf(BackgroundViews, v);
      qk_vinst::DestroyInstrument(made);
    }
    updated = nullptr;
    if (old) view::CEventHandler::Send(old, evUpdate, kUpdateFailed);
    Flags &= ~kModeUpdating;
    return false;
  };
  if (!old || !edited) {
    FailRecord(error, qk_err::High(qk_comp_::_Compiler_internal_error), qk_comp_::_Compiler_internal_error, 0);
    return fail();
  }
  // The copy as text.
  qk_expr::CSourceTextBuffer* buffer = nullptr;
  if (requestFlags & urHumanReadable) GetSourceBuffer(kUpdateBuffer, buffer);
  trace.Step("U* INIT: ");
  qk_expr::CSourceTextBuffer* active = PSourceText;
  char msg[qk_vinst::kErrorTextHigh + 1] = "";
  if (!WriteInstrumentToBuffer(qk_vinst::kErrorTextHigh, msg, buffer, true, edited,
                               (requestFlags & urHumanReadable) ? qk_vinst::woHumanReadable : 0)) {
    PSourceText = active;
    FailRecord(error, qk_err::High(qk_comp_::_Compiler_internal_error), qk_comp_::_Compiler_internal_error, 0);
    return fail();
  }
  buffer->WrittingFinished();
  PSourceText = active;
  trace.Step("U* WRITE: ");
  // The old name leaves its registry for the reading.
  TRemovedName removed;
  removed.Take(*this, old);
  const DWORD savedStartBits = Flags & (kModeStartupRead | kModeTerminateRead);
  if (old->StateFlags & qk_vinst::sfStartup) Flags &= ~kModeStartupRead;
  if (old->StateFlags & qk_vinst::sfTerminate) Flags &= ~kModeTerminateRead;
  const bool read = ReadInstrumentFromBuffer(error, buffer, true, IsTimer(old) ? kUpdateTimerReading : kUpdateReading,
                                             0, made);
  PSourceText = active;
  auto rollBack = [&] {
    if (made) ForgetName(*this, made);
    removed.Restore();
    Flags = (Flags & ~(kModeStartupRead | kModeTerminateRead)) | savedStartBits;
  };
  if (!read || !made) {
    rollBack();
    error.SourcePosition = INT(buffer->GetReadOutPos());
    return fail();
  }
  // Every subordinate of the old instrument must be welcome in the new one.
  const std::vector<CInstrument*> panelSubs = IsPanel(old) ? PanelSubordinates(old) : std::vector<CInstrument*>{};
  const std::vector<CInstrument*> timedSubs = IsTimer(old) ? TimedSubordinates(old) : std::vector<CInstrument*>{};
  for (const std::vector<CInstrument*>* subs : {&panelSubs, &timedSubs})
    for (CInstrument* sub : *subs)
      if (char refusal[qk_vinst::kErrorTextHigh + 1] = ""; !made->IAbleToRegister(sub, sizeof refusal - 1, refusal)) {
        made->AddCompileError(0, sizeof refusal - 1, refusal);
        rtbase::StrAssign(qk_vinst::kErrorTextHigh, error.Message, sizeof refusal - 1, refusal);
        rollBack();
        return fail();
      }
  removed.Discard();
  trace.Step("U* READ: ");
  // Handing over the subordinates.
  if (IsPanel(made)) {
    for (CInstrument* sub : panelSubs) {
      // The new panel is not scrolled: each takes its unscrolled place.
      INT dx = 0, dy = 0;
      const bool shifted = PanelScrollShift(sub, dx, dy);
      old->IForget(sub);
      if (view::CView* holder = qk_tool::GetViewFromInstr(sub); shifted && holder)
        holder->MoveView(holder->Rect.x - dx, holder->Rect.y - dy);
      made->IRegister(sub);
      rtbase::StrAssign(sizeof sub->OwnerName - 1, sub->OwnerName, sizeof made->Name.Text - 1, made->Name.Text);
      sub->InstrumentRegistered();
    }
  } else if (IsTimer(made)) {
    qk_vinst::ISelector* selector = SelectorOf(made);
    auto* sorted = dynamic_cast<qk_vinst::ITimerOwner*>(made);
    for (CInstrument* sub : timedSubs) {
      old->IForget(sub);
      if (selector && SelectCaseOf(selector, sub)) sub->TimerInfo.PCase = selector->GetCurrentCase();
      if (sorted) sorted->IRegisterSort(sub);
      else made->IRegister(sub);
      sub->PTOwner = made;
      sub->TimerInfo.SetTimerId(sizeof made->Name.Text - 1, made->Name.Text);
    }
  }
  if (IsGroup(made))
    if (auto* group = dynamic_cast<qk_vinst::IInstrumentGroup*>(old)) {
      CInstrument* member = nullptr;
      std::vector<CInstrument*> members;
      for (DWORD k = 0; group->GetMember(k, member); ++k) members.push_back(member);
      auto* newGroup = dynamic_cast<qk_vinst::IInstrumentGroup*>(made);
      for (CInstrument* m : members) {
        if (m->PGroups) m->PGroups->ChangeGroup(old, made);
        group->RemoveInstrument(m);
        if (newGroup) newGroup->AddInstrument(m, kPlaceAtEnd);
      }
    }
  // Both timer entries name a timer: the new one keeps the old order.
  if (old->TimerInfo.Kind() == qk_vinst::tfPresent && made->TimerInfo.Kind() == qk_vinst::tfPresent)
    made->TimerInfo.Offset = old->TimerInfo.Offset;
  // The old instrument leaves.
  Administrator.RemoveInstrument(old);
  view::CView* oldView = qk_tool::GetViewFromInstr(old);
  RemoveViewOf(InvisibleViews, oldView);
  RemoveViewOf(BackgroundViews, oldView);
  const bool oldDisabled = oldView && oldView->IsDisabled();
  if (oldView && !IsTimer(old) && !oldDisabled) {
    oldView->Hide();
    oldView->SetDisable(true);
  }
  // The new one takes its place in the visual owner's order.
  CInstrument* owner = old->PVOwner;
  if (!IsTimer(made) && owner) {
    CInstrument* successor = nullptr;
    const std::vector<CInstrument*> order = PanelSubordinates(owner);
    for (size_t k = 0; k < order.size(); ++k)
      if (order[k] == old && k + 1 < order.size()) successor = order[k + 1];
    if (successor == made) successor = nullptr;
    owner->IForget(old);
    if (made->PVOwner) made->PVOwner->IForget(made);
    if (successor)
      owner->IRegisterBefore(made, successor);
    else
      owner->IRegister(made);
    made->InstrumentRegistered();
  }
  if (CInstrument* timer = old->PTOwner) {
    if (qk_vinst::ISelector* selector = SelectorOf(timer); selector && !SelectCaseOf(selector, old)) {
      rtbase::StrAssign(qk_vinst::kErrorTextHigh, error.Name, sizeof old->Name.Text - 1, old->Name.Text);
      error.SourcePosition = 0;
      return fail();
    }
    timer->IForget(old);
  }
  if (old->PGroups) {
    for (CInstrument* g : std::vector<CInstrument*>(old->PGroups->Groups))
      if (auto* group = dynamic_cast<qk_vinst::IInstrumentGroup*>(g)) group->RemoveInstrument(old);
    delete old->PGroups;
    old->PGroups = nullptr;
  }
  if (!made->PGroups) made->PGroups = new qk_vinst::CGroupInfo;
  // The old view is disposed later; the new one shows.
  DeferViewDisposal(oldView);
  view::CView* newView = qk_tool::GetViewFromInstr(made);
  if (newView) {
    if (oldDisabled || IsTimer(made))
      newView->SetDisable(true);
    else if (made->PVOwner)
      newView->Show();
  }
  trace.Step("U* LAST: ");
  trace.Total();
  Flags &= ~kModeUpdating;
  updated = made;
  return true;
}

bool CCompiler::InsertInstrument(qk_vinst::TErrorRecord& error, DWORD requestFlags, CInstrument* instrument,
                                 DWORD place) {
  if (!instrument) return false;
  if (CInstrumentsIdTree* tree = TreeOfKind(*this, instrument); tree && instrument->Name.Text[0]) {
    CInstrument* existing = nullptr;
    if (tree->SearchIdInstrument(sizeof instrument->Name.Text - 1, instrument->Name.Text, existing)) {
      Put(qk_vinst::kErrorTextHigh, error.Message, qk_comp_::_Name_redefined);
      return false;
    }
    tree->Add(instrument);
  }
  if (instrument->TimerInfo.Kind() != 0) {
    char id[kInstrumentNameHigh + 1] = "";
    instrument->TimerInfo.GetTimerId(sizeof id - 1, id);
    CInstrument* timer = nullptr;
    if (!id[0] || !TimerTree.SearchIdInstrument(sizeof id - 1, id, timer) || !timer) timer = PRootSequencer;
    if (timer) {
      if (qk_vinst::ISelector* selector = SelectorOf(timer)) {
        if (!SelectCaseOf(selector, instrument)) {
          Put(qk_vinst::kErrorTextHigh, error.Message, qk_comp_::_Unknown_selector_case);
          return false;
        }
        instrument->TimerInfo.PCase = selector->GetCurrentCase();
      }
      auto* sorted = dynamic_cast<qk_vinst::ITimerOwner*>(timer);
      if (sorted && !TimedSubordinates(timer).empty())
        sorted->IRegisterSort(instrument);
      else
        timer->IRegister(instrument);
    }
  }
  if (!IsTimer(instrument)) {
    CInstrument* owner = nullptr;
    const std::string_view ownerName(instrument->OwnerName);
    if (ownerName == kBackgroundOwner)
      owner = PBackground;
    else if (!ownerName.empty())
      PanelTree.SearchIdInstrument(DWORD(ownerName.size()), instrument->OwnerName, owner);
    if (owner) {
      auto* before = reinterpret_cast<CInstrument*>(std::uintptr_t(place));
      if (place == kPlaceAtEnd)
        owner->IRegister(instrument);
      else if (place == kPlaceFirst)
        owner->IRegisterFirst(instrument);
      else
        owner->IRegisterBefore(instrument, before);
      view::CView* v = qk_tool::GetViewFromInstr(instrument);
      if (v) v->NewRect(instrument->GetRect(false));
      instrument->InstrumentRegistered();
      if (v && owner != PBackground) v->Options &= ~view::ofSelectable;
      if (v && !(requestFlags & urHidden)) v->Show();
    }
  }
  Administrator.AddInstrument(instrument);
  if (!IsTimer(instrument) && !instrument->PVOwner)
    AppendViewTo(InvisibleViews, qk_tool::GetViewFromInstr(instrument));
  return true;
}

bool CCompiler::RemoveInstrumentFromModule(qk_vinst::TErrorRecord& error, CInstrument* instrument) {
  (void)error;
  if (!instrument) return false;
  ForgetName(*this, instrument);
  if (CInstrument* timer = instrument->PTOwner) {
    if (qk_vinst::ISelector* selector = SelectorOf(timer); selector && !SelectCaseOf(selector, instrument))
      return false;
    timer->IForget(instrument);
    const bool ordered = instrument->TimerInfo.Offset != qk_vinst::kNoTimerOffset;
    instrument->TimerInfo.Clear(this);
    if (ordered) instrument->TimerInfo.Offset = kFirstOrder;
  }
  if (!IsTimer(instrument))
    if (CInstrument* owner = instrument->PVOwner) {
      if (view::CView* v = qk_tool::GetViewFromInstr(instrument)) {
        v->Hide();
        if (view::CView* ownerView = qk_tool::GetViewFromInstr(owner)) ownerView->InvalidateRect(v->Rect);
      }
      owner->IForget(instrument);
      instrument->OwnerName[0] = '\0';
    }
  Administrator.RemoveInstrument(instrument);
  view::CView* v = qk_tool::GetViewFromInstr(instrument);
  RemoveViewOf(InvisibleViews, v);
  RemoveViewOf(BackgroundViews, v);
  return true;
}

void CCompiler::ActivateInspector(vlist::CList* instruments, view::CEventHandler* handler, bool, DWORD value) {
  if (!PInstrumentInspector) PInstrumentInspector = qk_vinst::MakeInstrumentInspector();
  if (!PInstrumentInspector) return;
  PInstrumentInspector->SetValue(value);
  PInstrumentInspector->Activate(instruments, handler);
}

}  // namespace qk_comp
