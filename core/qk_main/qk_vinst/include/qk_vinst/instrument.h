// The instrument base: every instrument an application declares (and every
// plug-in class) derives from CInstrument, a node view of the framework
// that adds the link to the compiler that made it, the data read from its
// source section, its runtime state words and the virtual operations of
// the plug-in contract, declared here in their slot order. The class's
// reading kit (single tokens, values, the "Equ" entries with recovery to
// the next ";") and the system keywords every section shares are members
// too; they are built in reading_kit.cpp and system_keywords.cpp.
//
// Ownership: an instrument is made by its class (through the instrument
// manager), belongs to the compiler's administrator and ends through Done
// followed by its release (DestroyInstrument). It owns its texts, access
// list, read expressions, conditions, procedures, group list and stack
// frame. It is never copied. Threads: GUI thread only, save StateFlags,
// which the render thread of a 3D instrument reads while the kernel sets
// it. Errors: readers answer false with a Czech message in the caller's
// buffer (highest index, characters); faults of meaning become compile
// errors titled by the instrument's name.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "qk/types.h"
#include "qk_expr/idtree.h"
#include "qk_expr/notify.h"
#include "qk_expr/reference.h"
#include "qk_desc/enumerators.h"
#include "qk_desc/procedures.h"
#include "qk_net/value.h"
#include "qk_vinst/timer_info.h"
#include "utilkit/list.h"
#include "utilkit/shared_bits.h"
#include "views/vtape.h"
#include "views/vview.h"

namespace qk_comp {
class CCompiler;
class CQKRed;
struct TACL;
}  // namespace qk_comp
namespace qk_expr {
struct TExprTreeRecord;
class CStackFrame;
class CDataElement;
}  // namespace qk_expr
namespace qk_drv {
class CDriver;
}
namespace qk_data {
class CDriversTreeElem;
}
namespace qk_core {
class CCore;
}
namespace vgr {
struct TFontInfoEx;
struct TIconObj;
}  // namespace vgr
namespace vdstr {
struct TDStringA;
}
namespace qk_proc {
class CProcedure;
class CProcedureListElem;
}  // namespace qk_proc

namespace qk_vinst {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

class CInstrument;

// --- InstrumentOptions: what kind of instrument a class is -------------------------
inline constexpr DWORD ioPanel = 1u << 1;             // owns subordinate instruments
inline constexpr DWORD ioAcceptsPanels = 1u << 2;     // takes subordinates, panels among them
inline constexpr DWORD ioPropagateSetRect = 1u << 3;
inline constexpr DWORD ioNoPaintMark = 1u << 4;       // never marked by a subordinate's stale paint data
inline constexpr DWORD ioTimer = 1u << 5;             // activates subordinates in time
inline constexpr DWORD ioGroup = 1u << 6;             // instrument group
inline constexpr DWORD kOptionWriteSource2 = 1u << 7; // writes count as write source 2 (else 4)
inline constexpr DWORD ioNoNotification = 1u << 8;
inline constexpr DWORD ioSequencer = 1u << 9;
inline constexpr DWORD ioWritesOutputs = 1u << 10;    // `send_same_data` applies
inline constexpr DWORD ioFixedSize = 1u << 16;
inline constexpr DWORD ioInvisible = 1u << 17;
inline constexpr DWORD ioNoTabSelect = 1u << 18;
inline constexpr DWORD ioNoAccess = 1u << 19;
inline constexpr DWORD ioNoPosition = 1u << 21;
inline constexpr DWORD ioInvalidateAfterAction = 1u << 22;
inline constexpr DWORD ioThreeD = 1u << 24;           // paints through a 3D device of its own
// The receiver remembers the name it was addressed by (administrator).
inline constexpr DWORD ioRemembersReceiver = 1u << 0;

// --- StateFlags ----------------------------------------------------------------------
inline constexpr DWORD sfReady = 1u << 1;
inline constexpr DWORD sfDataDriven = 1u << 2;
inline constexpr DWORD sfRunning = 1u << 4;
inline constexpr DWORD sfInWindow = 1u << 5;
inline constexpr DWORD sfToolWindow = 1u << 6;
inline constexpr DWORD sfSendSameData = 1u << 7;
inline constexpr DWORD sfCallsItself = 1u << 8;       // a procedure addresses "self"
inline constexpr DWORD sfPrepareAfterProcedures = 1u << 9;
inline constexpr DWORD sfPrepared = 1u << 10;
inline constexpr DWORD sfSubordinatesPrepared = 1u << 11;  // iterator, selector: waiting for activation
inline constexpr DWORD sfActionPending = 1u << 12;
inline constexpr DWORD sfStop = 1u << 13;
inline constexpr DWORD sfExceptionBatch = 1u << 14;
inline constexpr DWORD sfBlinking = 1u << 15;
inline constexpr DWORD sfBlinkOn = 1u << 16;
inline constexpr DWORD sfPaintDataStale = 1u << 17;     // its own paint data are stale
inline constexpr DWORD sfSubPaintDataStale = 1u << 18;  // a subordinate's paint data are stale
inline constexpr DWORD sfScheduler = 1u << 19;          // the module's scheduler (set by its constructor)
inline constexpr DWORD sfStartup = 1u << 20;
inline constexpr DWORD sfTerminate = 1u << 21;
// The development environment's mark on the instrument being edited and its
// subordinates: they are not offered as owners. A bit of its own, so that
// setting and clearing it leaves sfCallsItself alone.
inline constexpr DWORD sfExcludedFromChoice = 1u << 22;

// --- OptionFlags -----------------------------------------------------------------------
inline constexpr DWORD ofSectionRead = 1u << 0;
inline constexpr DWORD ofReadingProcedure = 1u << 1;
inline constexpr DWORD ofReadingDataDrivenActivate = 1u << 2;
inline constexpr DWORD ofReadingHiddenData = 1u << 3;
inline constexpr DWORD ofSendSameDataGiven = 1u << 4;
inline constexpr DWORD ofTimedByKernel = 1u << 5;     // destroyed with the kernel-timed list
inline constexpr DWORD ofClipboardRoot = 1u << 12;

// --- StartupFlags ------------------------------------------------------------------------
inline constexpr DWORD suCallProcedures = 1u << 0;
inline constexpr DWORD suActivateReceivers = 1u << 1;
inline constexpr DWORD suOutputCompatible = 1u << 2;
inline constexpr DWORD suOutputDefault = 1u << 3;
inline constexpr DWORD suOutputInitSelf = 1u << 4;
inline constexpr DWORD suOutputNone = 1u << 5;
inline constexpr DWORD suOutputSetAll = 1u << 6;
inline constexpr DWORD suOutputSetLocal = 1u << 7;
inline constexpr DWORD suOutputSetRemote = 1u << 8;
inline constexpr DWORD suOutputMask = 0x1FCu;         // bits 2 to 8
inline constexpr DWORD suCallProceduresGiven = 1u << 16;
inline constexpr DWORD suActivateReceiversGiven = 1u << 17;
inline constexpr DWORD suOutputGiven = 1u << 18;
inline constexpr DWORD suFromCompiler = 1u << 31;
inline constexpr DWORD kDefaultStartupFlags = suCallProcedures;

// --- Positions ----------------------------------------------------------------------------
// Origin words: 0 is the left (top) edge, these two the centre and the far edge.
inline constexpr INT kOriginCenter = 0x7FFFFFFE;
inline constexpr INT kOriginFar = 0x7FFFFFFF;
// Gravity bits.
inline constexpr DWORD gvLeft = 1u << 0;
inline constexpr DWORD gvTop = 1u << 1;
inline constexpr DWORD gvRight = 1u << 2;
inline constexpr DWORD gvBottom = 1u << 3;
inline constexpr DWORD gvCenterX = 1u << 4;
inline constexpr DWORD gvCenterY = 1u << 5;
// WinOptions: the window operations `win_disable` may take away.
inline constexpr DWORD woMove = 1u << 1;
inline constexpr DWORD woZoom = 1u << 2;
inline constexpr DWORD woMaximize = 1u << 3;
inline constexpr DWORD woMinimize = 1u << 4;
inline constexpr DWORD woToolWindow = 1u << 5;        // added by GetWinOptions
inline constexpr DWORD kAllWinOptions = woMove | woZoom | woMaximize | woMinimize;  // 30

// A value read as a literal, not from a named constant.
inline constexpr DWORD kLiteralConst = 0xFFFFFFFF;
// Number of event procedure slots (events 1 to 19).
inline constexpr DWORD kEventProcedureSlots = 19;
// The enumeration cursor past the last subordinate (IEnumerate).
inline constexpr DWORD kEnumerationEnd = 0xFFFFFFFF;
// No event procedure / method.
inline constexpr INT kNoEventProcedure = -1;
// Texts of the section: the `rem` and `bubble` reader's limit, `win_title`'s.
inline constexpr DWORD kRemTextHigh = 255;
inline constexpr DWORD kWinTitleHigh = 79;
// The flags of a data element list entry (AddToDataElementList): the
// attribute number in the low byte, read, written only, not needed before
// the action.
inline constexpr DWORD deAttributeMask = 0xFF;
inline constexpr DWORD deRead = 1u << 8;
inline constexpr DWORD deWriteOnly = 1u << 9;
inline constexpr DWORD deNotBeforeAction = 1u << 31;
// Whether an attribute is one of those an instrument may have read for it
// before its action.
bool ReadableAttribute(DWORD attribute);
// The "any" type of a read expression.
inline constexpr DWORD kAnyType = 13;
// Data element access: the instrument writes the element (any other value
// reads it).
inline constexpr DWORD kAccessWrite = 9;
// The first method id of the instrument's procedures.
inline constexpr DWORD kProcedureMethodBase = 0x80000000;

// Activation reasons (bits above rsByData are the kernel's).
inline constexpr DWORD rsByTimer = 1u << 0;
inline constexpr DWORD rsByInstrument = 1u << 1;
inline constexpr DWORD rsByDriver = 1u << 2;
inline constexpr DWORD rsContinuation = 1u << 3;
inline constexpr DWORD rsByData = 1u << 4;
inline constexpr DWORD kBaseReasonMask = 0x1F;
// Kinds of AddLogMessage.
inline constexpr DWORD lkMessage = 0;
inline constexpr DWORD lkError = 1;
inline constexpr DWORD lkDebug = 2;
// Engine mode bit the run control sets once the module's start-up is over.
inline constexpr DWORD kModeStartupOver = 1u << 18;

struct TPoint {
  INT x = 0;
  INT y = 0;
};

// A data element an instrument's expressions use.
class CDataElementListElem : public vlist::CListElem {
 public:
  DWORD Flags = 0;  // low byte: attribute; deRead, deWriteOnly, deNotBeforeAction
  qk_expr::CDataElement* PElement = nullptr;
  qk_expr::TExprTreeRecord* IndexExpr = nullptr;
};

// One receiver of a `receivers` list.
class CReceiverListElem : public vlist::CListElem {
 public:
  INT Receiver = -1;
};

// An expression read from the section, waiting to be bound.
class CReadExpressionElem : public vlist::CBListElem {
 public:
  qk_expr::TExprTreeRecord* Expression = nullptr;
  DWORD Type = kAnyType;
  DWORD Position = 0;
};

// Called at each activation of the instrument it is registered with.
class CActionHook {
 public:
  virtual ~CActionHook() = default;
  virtual void Action(DWORD reasons) { (void)reasons; }
};

// One case of a selector: its own ring of subordinates (PTLast, the last
// one; null when empty), its name, its number (0 when not given), its
// condition and the condition's last value.
inline constexpr DWORD kCaseNameHigh = 63;
class CLastListElem : public vlist::CListElem {
 public:
  CInstrument* PTLast = nullptr;
  char Name[kCaseNameHigh + 1] = {};
  DWORD Id = 0;
  qk_expr::TExprTreeRecord* Condition = nullptr;
  BYTE Active = 0;
};

// The receiver through which the engine tells the instrument about data
// elements; it passes every notification on to its instrument.
class CInstrumentDENotifyReceiver : public qk_expr::CDataElementNotifyReceiver {
 public:
  explicit CInstrumentDENotifyReceiver(CInstrument* instrument) : PInstrument(instrument) {}
  CInstrument* PInstrument;

  void StartDENotifying(qk_expr::TDENotifyKind kind, bool immediate, void* data) override;
  void DENotify(qk_expr::TDENotifyKind kind, qk_expr::CDataElement* element, void* data) override;
  void DENotified(qk_expr::TDENotifyKind kind) override;
};

class CInstrument : public view::CNodeView {
 public:
  // Sets option bit 11 of the view (an instrument) and every field to its
  // initial value; allocates nothing.
  CInstrument();
  ~CInstrument() override;
  CInstrument(const CInstrument&) = delete;
  CInstrument& operator=(const CInstrument&) = delete;

  // --- Fields, in their order -------------------------------------------------------------
  qk_comp::CCompiler* PCompiler = nullptr;
  qk_comp::CQKRed* PRed = nullptr;
  INT RuntimeIndex = -1;
  INT SourcePosition = -1;
  INT ClassHandle = -1;
  DWORD InstrumentOptions = ioWritesOutputs;
  // Set by the kernel on the GUI thread each cycle and read by the render
  // threads of the 3D instruments: each bit operation is atomic.
  utilkit::TSharedBits StateFlags = 0;
  DWORD OptionFlags = 0;
  qk_expr::TStr63_ Name{};
  char OwnerName[64] = {};
  CTimerInfo TimerInfo;
  CGroupInfo* PGroups = nullptr;
  CInstrument* PTOwner = nullptr;
  CInstrument* PTNext = nullptr;
  CInstrument* PVOwner = nullptr;
  vlist::CList DataElementList;
  CInstrumentDENotifyReceiver DENotifyReceiver{this};
  vlist::CBList* PReadExpressions = nullptr;
  qk_expr::CStackFrame* PStackFrame = nullptr;
  INT StackDepth = 0;
  INT FrameDepth = 0;
  TPoint Position;
  TPoint PositionOrigin;
  TPoint ChildOrigin;
  DWORD Gravity = 0;
  DWORD WinOptions = kAllWinOptions;
  char* WinTitle = nullptr;
  DWORD WinTitleConst = kLiteralConst;
  qk_comp::TACL* PACL = nullptr;
  DWORD ACLCount = 0;
  INT TabSelect = -1;
  DWORD TabSelectConst = kLiteralConst;
  char* Rem = nullptr;
  DWORD RemLength = 0;
  DWORD RemConst = kLiteralConst;
  char* Bubble = nullptr;
  DWORD BubbleLength = 0;
  DWORD BubbleConst = kLiteralConst;
  DWORD BubbleState = 0;
  DWORD BubbleTicks = 0;
  view::CView* PBubble = nullptr;
  // The driver whose exceptions activate the instrument: the application's
  // entry of the driver (not owned); none: null.
  qk_data::CDriversTreeElem* PDriverException = nullptr;
  DWORD StartupFlags = kDefaultStartupFlags;
  DWORD CallProceduresConst = kLiteralConst;
  DWORD ActivateReceiversConst = kLiteralConst;
  qk_expr::TExprTreeRecord* AscendExpr = nullptr;
  qk_expr::TExprTreeRecord* DescendExpr = nullptr;
  qk_expr::TExprTreeRecord* VisibilityExpr = nullptr;
  qk_expr::TExprTreeRecord* SelectExpr = nullptr;
  DWORD SystemMethods = 0;
  DWORD SystemEvents = 0;
  vlist::CList Procedures;
  vlist::CListElem* PCurrentProcedure = nullptr;
  INT EventProcedureIds[kEventProcedureSlots];
  vlist::CListElem** PMethodTable = nullptr;
  std::vector<CActionHook*>* PActionHooks = nullptr;
  DWORD Reserved = 0;

  // --- Framework operations the base overrides ----------------------------------------------
  // Destroys what the instrument owns and takes it out of its owners; the
  // release of the object itself is the caller's (DestroyInstrument).
  void Done() override;
  // View behaviour (view_behaviour.cpp). NewRect keeps Position (relative
  // to the origin) up to date with the rectangle and, while the
  // application runs, calls OnNewPosition. A window-less instrument paints
  // through its nearest windowed ancestor: InitGC then invalidates the
  // area there and answers false. ReceiveEvent checks the user's access,
  // calls the mouse and key event procedures and runs the bubble help.
  void NewRect(const view::TRect& rect) override;
  void PaintWindow(const view::TRect& area) override;
  qk::BOOL InitGC() override;
  qk::BOOL InitGCRect(const view::TRect& rect) override;
  void InvalidateRect(const view::TRect& rect) override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void SetSelect(bool on) override;
  void SetVisible(bool on) override;

  // --- Operations the base adds, in slot order ------------------------------------------------
  virtual void InitInstrument() {}
  virtual void InstrumentShow();
  virtual void InstrumentHide();
  virtual void InstrumentEnable() {}
  virtual void InstrumentDisable() {}
  virtual bool InstrumentIsEnabled() { return true; }
  virtual void InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                                  bool callProcedures) {
    (void)value, (void)setOutput, (void)callReceivers, (void)callProcedures;
  }
  virtual void InstrumentGetValue(qk_def::TValue* out) { (void)out; }
  virtual void InstrumentUpdate(bool setOutput, bool callReceivers, bool callProcedures) {
    (void)setOutput, (void)callReceivers, (void)callProcedures;
  }
  virtual void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
    (void)nameHigh, (void)colorName, (void)blink, (void)color;
  }
  virtual DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
    (void)nameHigh, (void)colorName, (void)blink;
    return 0;
  }
  virtual bool NeedsTiming() { return true; }
  // The run cycle (run_cycle.cpp). The kernel calls PrepareActivate for
  // every instrument it activates, performs the inputs Prepare marked,
  // then calls Activate; both walk the instrument's procedures (OnActivate
  // and suspended ones) before the instrument's own Prepare and Action.
  // A reasons word whose low five bits are exactly rsContinuation only
  // resumes suspended procedures.
  virtual void PrepareActivate(DWORD reasons);
  virtual void Activate(DWORD reasons);
  // Marks the communicated data elements the instrument reads for the
  // coming input; sets sfPrepared.
  virtual void Prepare(DWORD reasons);
  // Evaluates the ascend, descend, visibility and select conditions;
  // clears sfPrepared.
  virtual void Action(DWORD reasons);
  virtual void Blink(bool on);
  // Binds the procedures at application start: method table, event
  // procedure ids, called flags, the read expressions' types.
  virtual void RemapRPC();
  virtual bool BuildRunData(DWORD& state, DWORD errHigh, char* errBuf) {
    (void)state, (void)errHigh, (void)errBuf;
    return true;
  }
  virtual bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
    (void)state, (void)errHigh, (void)errBuf;
    return true;
  }
  // Sets sfRunning and calls OnStartup; Stop calls OnTerminate with the
  // failure flag (neither reports a failing procedure).
  virtual void Run();
  // The kernel starts the instrument's own timing when the run starts, and
  // re-aligns it after a change of the system time.
  virtual void StartTiming(qk_core::CCore* core) { (void)core; }
  virtual void Stop(bool failure);
  virtual void Finalize(bool failure) { (void)failure; }
  virtual void ChangeTime(qk_core::CCore* core) { (void)core; }
  // The step (and second step) the instrument is timed with.
  virtual bool GetCurrentTimingInfo(DWORD& step, DWORD& step2);
  // Warns about event procedures (and procedures named On...) that
  // nothing calls.
  virtual void CheckEventProcedureRemapping();
  virtual bool CheckStopRequest() { return false; }
  // What procedures ask of the run cycle, handed to the runtime core: an
  // activation of this instrument with rsContinuation (the continuation
  // of suspended procedures) at once or after delay milliseconds, and an
  // activation of one receiver by this instrument (only while the
  // application runs, and during its start-up only with
  // activate_receivers). RegisterExceptionReceiver resolves a
  // receiver name (of a module, or kNoModule) through the compiler into a
  // receiver handle; false with the message.
  virtual void ProcedureException(DWORD delay);
  virtual void SingleInstrumentException(std::uintptr_t module, INT receiver, DWORD reason);
  virtual bool RegisterExceptionReceiver(DWORD errHigh, char* errBuf, DWORD module, DWORD nameHigh,
                                         const char* name, INT& handle);
  // A batch of receiver activations under one hold of the activation
  // lock (sfExceptionBatch while open; not opened when the core forbids
  // batches); the receivers of a list activated in one batch.
  void StartSendingExceptions();
  void StopSendingExceptions();
  void MultipleInstrumentsException(vlist::CList& receivers, DWORD reason);
  // The time step the instrument runs with, its own or its timer owner's;
  // false without a timer.
  bool GetEffectiveTimeStep(DWORD& step, DWORD& offset);
  // Measures the instrument's time of a kind (0 painting, 1 activation)
  // for the core's statistics while the application runs (sfRunning):
  // Enter gives the counter's stamp (0 otherwise), Leave adds the ticks
  // since it to the instrument's record.
  qk::LONGLONG EnterInstrumentTime(DWORD kind);
  void LeaveInstrumentTime(DWORD kind, qk::LONGLONG stamp);
  // Asks the runtime core for an activation of this instrument with
  // reason rsByInstrument, at once (delay 0) or after delay milliseconds.
  void SendSelf(DWORD delay);
  // The core's blink timer: registration at rate kBlinkSlow, kBlinkNormal
  // or kBlinkQuick (sfBlinking while registered); false when not ready or
  // without a core.
  bool RegisterBlinking(DWORD rate);
  void ForgetBlinking();
  // Runs an event procedure (events 1 to 19) with the arguments given;
  // report: a failure goes to the run-time errors with the instrument's
  // name. False when the procedure failed; true without one.
  bool InvokeEventProcedure(DWORD event, qk_def::TValue* arguments, bool report);
  // Brackets of a notification run and one notification.
  // Action hooks: the hook is called with the activation reasons at every
  // activation, in index order; the index names it until it is forgotten
  // (an unknown index is ignored). The instrument does not own its hooks.
  DWORD RegisterActionHook(CActionHook* hook);
  void ForgetActionHook(DWORD index);
  void CallActionHooks(DWORD reasons);

  // Notifications about data elements the instrument registered for
  // (RegisterDENReceiver); the base ignores them.
  virtual void StartDENotifying(DWORD kind, bool flag, void* data) { (void)kind, (void)flag, (void)data; }
  virtual void DENotify(DWORD kind, qk_expr::CDataElement* element, void* data) {
    (void)kind, (void)element, (void)data;
  }
  virtual void DENotified(DWORD kind) { (void)kind; }
  // Records a data element the instrument uses (once per element,
  // attribute and index expression; the flags are merged).
  virtual void AddToDataElementList(DWORD flags, qk_expr::CDataElement* element, DWORD attribute,
                                    qk_expr::TExprTreeRecord* indexExpr);
  // The instrument's own frame on the engine's stack (counted; the frame,
  // when there is one, is pushed on the first push only).
  virtual void PushStackFrame(bool activate);
  virtual void PopStackFrame();
  // Inspector support (built with the inspector).
  virtual bool GetInPlaceEditInfo(void* info) {
    (void)info;
    return false;
  }
  virtual bool CreateInPlaceEditHelper(void*& helper) {
    helper = nullptr;
    return false;
  }
  // Self-description (self_description.cpp): parts below 16 are the
  // base's, the class describes its own from part 16 on; the procedures
  // the instrument offers (nothing without an enumerator).
  virtual void DescribeSystemProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator);
  virtual void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) {
    (void)part, (void)enumerator;
  }
  virtual void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator);
  // One rule to the enumerator (description_kit.cpp); a null enumerator is
  // a programming error.
  virtual void Rule(qk_desc::TSyntaxToken token, DWORD part, DWORD textHigh, const char* text, DWORD hintHigh,
                    const char* hint, std::uint64_t flags, qk_desc::TExclusiveAttributes editor, DWORD listHigh, const char* list,
                    view::CView* editPane, qk_desc::CPropertiesEnumerator* enumerator);
  // The `position` entry's value: a point, or a rectangle converted to
  // the view's top-left corner.
  virtual bool ReadPosition(DWORD high, char* err, INT& x, INT& y);
  virtual bool ReadRectangle(DWORD high, char* err, INT& x, INT& y, INT& width, INT& height);
  // Whether a procedure name is one of the class's event procedures.
  // signature: the parameter part of a procedure's decoration ("#...").
  // False for a name that is no event procedure; errors of an event
  // procedure (not offered, wrong parameters) are reported and answer true.
  virtual bool IdentifyEventProcedure(DWORD nameHigh, const char* name, DWORD sigHigh, char* signature,
                                      DWORD& event, bool& sorted, bool& second, DWORD& form);
  virtual void StartReadHiddenData() { OptionFlags |= ofReadingHiddenData; }
  virtual void StopReadHiddenData() { OptionFlags &= ~ofReadingHiddenData; }
  // The base part of reading the section; every class calls it first.
  virtual bool ReadSelf(DWORD high, char* err);
  virtual void ReadFinalized() {}
  virtual void InstrumentRegistered();
  virtual void ModuleCompiled() {}
  // Source writing (source_writing.cpp): one line of the section through
  // the compiler (a blank first in a compact buffer); the section's body:
  // local sections, properties, procedures (flags: qk_vinst/description.h
  // wo... bits; woPrepared: the caller opened the frame and prepared the
  // enumerator). False when the local sections cannot be written.
  virtual void WriteLine(DWORD high, const char* text);
  virtual bool WriteSelf(DWORD high, char* err, DWORD flags);
  // Window of the instrument.
  virtual bool GetWinOptions(DWORD& options);
  virtual bool GetWinTitle(DWORD high, char* text);
  virtual bool GetMinMaxSize(TPoint& minimum, TPoint& maximum) {
    (void)minimum, (void)maximum;
    return false;
  }
  virtual void* InitWinMenu() { return nullptr; }
  virtual void* InitWinToolBox() { return nullptr; }
  virtual void* InitWinVToolBox() { return nullptr; }
  virtual view::CView* InitWinStatusBar() { return nullptr; }
  virtual void DoneWinFriends() {}
  // True when the window (or, without one, the view) sits on the
  // application's background or the compiler's background instrument.
  virtual bool TransparencyDisabled();
  // Subordinates (subordinates.cpp). The base describes an instrument
  // without subordinates: registration only sets the subordinate's owner;
  // panels and sequencers override it (builtin.h).
  virtual bool IAbleToRegister(CInstrument* subordinate, DWORD high, char* err);
  virtual void IRegister(CInstrument* subordinate) { subordinate->ISetVOwner(this); }
  virtual void IRegisterFirst(CInstrument* subordinate) { subordinate->ISetVOwner(this); }
  virtual void IRegisterBefore(CInstrument* subordinate, CInstrument* before) {
    (void)before;
    subordinate->ISetVOwner(this);
  }
  virtual void IForget(CInstrument* subordinate) { subordinate->ISetVOwner(nullptr); }
  virtual void ISetVOwner(CInstrument* owner) { PVOwner = owner; }
  virtual void ISetTOwner(CInstrument* sequencer) { PTOwner = sequencer; }
  // The subordinate instruments in child order (a window shown in an
  // instrument's place gives its instrument): cursor 0 starts,
  // kEnumerationEnd ends.
  virtual bool IEnumerate(DWORD& cursor, CInstrument*& instrument);
  // Order of the subordinates (only of this instrument's own).
  virtual void IMoveUp(CInstrument* subordinate);
  virtual void IMoveDown(CInstrument* subordinate);
  virtual void IMoveToTop(CInstrument* subordinate);
  virtual void IMoveToBottom(CInstrument* subordinate);
  // No base behaviour: an owner class that uses them overrides them, and
  // calling the base is a programming error (asserted).
  virtual void ISetRect(const view::TRect& rect);
  virtual bool IGetRect(view::TRect& rect);
  virtual void ICalcRect(const view::TRect& a, const view::TRect& b, view::TRect& out);
  // Between this instrument's coordinates and a subordinate's.
  virtual void IConvertSelfToSubordinated(INT& x, INT& y, CInstrument* subordinate);
  virtual void IConvertSubordinatedToSelf(INT& x, INT& y, CInstrument* subordinate);
  // Hit tests over the instrument's area (its window's, in a window).
  virtual bool ITestPosition(const TPoint& point);
  virtual bool ITestRectangle(const view::TRect& rect, bool partial);
  // The innermost, topmost instrument at a point (false: none, or this
  // one is disabled).
  virtual bool IFindInstrumentAtPosition(const TPoint& point, CInstrument*& instrument);
  // Paint-data staleness marks: the instrument's own (sfPaintDataStale),
  // carried up to its panels (sfSubPaintDataStale) until one with
  // ioNoPaintMark; UpdatePaintData clears them top down and repaints.
  virtual void InvalidatePaintData();
  virtual void UpdatePaintData(bool invalidate, bool locked);
  virtual void EnterPaintData() {}
  virtual void LeavePaintData() {}
  // Methods (dispatch.cpp): the id of a procedure (kProcedureMethodBase +
  // its index) or of a system method (methods.h) matching the signature,
  // kNoMethod when nothing fits; running it (the id may come from a remote
  // peer: one that names no procedure and no enabled system method is
  // refused with the message); Invoke2 as a status code. A procedure that
  // is already running is not entered again (logged, true).
  virtual DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared);
  // A class's own procedure table: the index of the first of count
  // signatures (signatureAt(i)) that the called signature matches (as
  // qk_expr::Match2 with strict), its declaration copied into declared;
  // kNoMethod when none does.
  static DWORD FindOwnProcedure(DWORD count, const std::function<const char*(DWORD)>& signatureAt, DWORD nameHigh,
                                const char* signature, bool strict, DWORD sigHigh, char* declared);
  virtual bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                      char* errText);
  virtual DWORD Invoke2(DWORD methodId, DWORD callFlags, qk_def::TValue* arguments, qk_def::TValue& result,
                        DWORD errHigh, char* errText);
  virtual bool GetInstrumentInfo(DWORD a, DWORD b, DWORD c, BYTE& out) {
    (void)a, (void)b, (void)c, (void)out;
    return false;
  }
  virtual void AddLogMessage(DWORD kind, bool flag, DWORD high, const char* text);
  // The read-out position of the compiler's active source (0 without one).
  virtual DWORD GetCurrentTapeReaderOffset();
  // Compile messages titled by the instrument's name; the warning at the
  // current position, the error at position (-1: the current one).
  virtual void AddCompileWarning(DWORD high, const char* text);
  virtual void AddCompileError(INT position, DWORD high, const char* text);

  // --- Operations the engine and the scheduler rely on (after the contract) ------------------
  // Evaluates a compiled expression for this instrument.
  virtual void EvaluateExpression(qk_expr::TExprTreeRecord* tree, DWORD type, qk_def::TValue& value);
  // Driven by its own timer: data changes do not activate it.
  virtual bool IsDrivenByOwnTimer() const { return false; }
  // The signature of one of the instrument's procedures; false when the
  // procedure is not the instrument's.
  virtual bool GetProcedureSignature(void* procedure, DWORD high, char* signature);

  // --- Data elements seen from the instrument (data_access.cpp) -----------------------------
  // The kit plug-ins use on element references: a reference of no element
  // (qk_expr::kNoElement) or of an element of another compiler (foreign)
  // is refused; foreign ones report "Internal error -- <operation>" as a
  // run-time error with the instrument's name.
  DWORD GetDataElementType(const qk_expr::TDELongHandle& reference);
  bool MarkDataElementIndex(const qk_expr::TDELongHandle& reference, INT index);
  bool MarkDataElement(const qk_expr::TDELongHandle& reference, qk_expr::TExprTreeRecord* indexExpr);
  bool MarkRangeIndex(const qk_expr::TDELongHandle& reference, INT from, INT to);
  bool MarkRange(const qk_expr::TDELongHandle& reference, qk_expr::TExprTreeRecord* from,
                 qk_expr::TExprTreeRecord* to);
  // Writes follow the instrument's output_action while the application
  // starts (StartupFlags); SetDataElementIndex writes only while the
  // application runs.
  void SetDataElementIndex(const qk_expr::TDELongHandle& reference, INT index, const qk_def::TValue& value);
  void SetDataElement(const qk_expr::TDELongHandle& reference, qk_expr::TExprTreeRecord* indexExpr,
                      const qk_def::TValue& value);
  // Reads only while the application runs (the value is left otherwise).
  void GetDataElementIndex(const qk_expr::TDELongHandle& reference, INT index, qk_def::TValue* out);
  void GetDataElement(const qk_expr::TDELongHandle& reference, qk_expr::TExprTreeRecord* indexExpr,
                      qk_def::TValue* out);
  // The access list admits the logged-in user.
  bool AccessAllowed();
  // The written name of the element a reference denotes (false for an
  // element of another compiler; otherwise whether the name is not empty).
  bool GetDataElementName(const qk_expr::TDELongHandle& reference, DWORD high, char* buf);
  // The name of the named constant a reader gave back for a value (its
  // constant reference); an empty text for a literal or an unknown one.
  void GetConstName(DWORD constRef, DWORD high, char* buf);

  // --- Notifications and calls through the compiler (run_cycle.cpp, dispatch.cpp) ----------
  // Registers the instrument for notifications of a kind about an element
  // (or, by section, the elements of its section), an element's long name,
  // or the elements whose kind bits fit the masks; the handle, or
  // qk_expr::kNoReceiver when nothing was registered. The registration
  // holds until ForgetDENReceiver, which the instrument must call before
  // it ends; Forget empties the handle.
  DWORD RegisterDENReceiver(DWORD kind, bool bySection, void* element, const char* longName, const char* text,
                            DWORD anyMask, DWORD noneMask, DWORD allMask);
  void ForgetDENReceiver(DWORD& handle);
  // Records, for the compiler, a method that the instrument's own code
  // calls on a receiver (a remote one registers it with its module); 0 or
  // a status code.
  DWORD RegisterInternallyCalledMethod(DWORD receiver, DWORD sigHigh, const char* signature);
  // A method of a receiver by name and argument types, with this
  // instrument as the caller (callKind: the signature form, 13 any, given
  // back as the form found); false with the message.
  bool RemapMethod(DWORD errHigh, char* err, DWORD receiver, DWORD nameHigh, const char* name,
                   const DWORD* argumentTypes, DWORD argumentCount, DWORD& callKind, bool tryFirstForm,
                   DWORD& methodId, DWORD sigHigh, char* signature);
  // Runs a method of a receiver (its Invoke2 with the call flags); false
  // with the message.
  bool Call(DWORD receiver, DWORD methodId, qk_def::TValue* arguments, DWORD callFlags, qk_def::TValue& result,
            DWORD errHigh, char* err);

  // --- Geometry (non-virtual) --------------------------------------------------------------
  INT GetPositionOriginX();
  INT GetPositionOriginY();
  INT GetChildOriginX();
  INT GetChildOriginY();
  INT GetOriginX();
  INT GetOriginY();
  // From origin-relative x, y to the view's rectangle.
  void AdjustRectToOrigin(view::TRect& rect);
  // The view's rectangle from Position (raw: also for an instrument in a window).
  view::TRect GetRect(bool raw);

  // --- The reading kit (reading_kit.cpp) ---------------------------------------------------
  bool ReadToken(DWORD high, char* err, vtape::TToken& token, bool peek);
  bool ReadEqu(DWORD high, char* err);
  bool ReadSemicolon(DWORD high, char* err);
  // The ";" after a block's keyword ("colors;"): the source generator
  // writes the keyword alone on its line, sources written by hand carry
  // the ";"; both are read. False only when no token can be read.
  bool ReadBlockStart(DWORD high, char* err);
  bool ReadComma(DWORD high, char* err);
  bool ReadPoint(DWORD high, char* err);
  bool ReadIdentifier(DWORD high, char* err, DWORD nameHigh, char* name);
  bool ReadReal(DWORD high, char* err, bool allowConst, double& value, DWORD& ref);
  bool ReadTimeMS(DWORD high, char* err, bool allowConst, DWORD& ms, DWORD& ref);
  bool ReadInteger(DWORD high, char* err, bool allowConst, INT& value, DWORD& ref);
  bool ReadCardinal(DWORD high, char* err, bool allowConst, DWORD& value, DWORD& ref);
  bool ReadBoolean(DWORD high, char* err, bool allowConst, BYTE& value, DWORD& ref);
  bool ReadString(DWORD high, char* err, bool allowConst, DWORD textHigh, char* text, DWORD& ref);
  bool ReadColor(DWORD high, char* err, DWORD& color);
  bool ReadReceiver(DWORD high, char* err, INT& handle);
  bool ReadXYWD(DWORD high, char* err, INT& x, INT& y, INT& width, INT& height);
  bool ReadXY(DWORD high, char* err, INT& x, INT& y);
  bool ReadReal2(DWORD high, char* err, double& value, qk_expr::TExprTreeRecord*& tree);
  bool ReadInteger2(DWORD high, char* err, INT& value, qk_expr::TExprTreeRecord*& tree);
  bool ReadCardinal2(DWORD high, char* err, DWORD& value, qk_expr::TExprTreeRecord*& tree);
  bool ReadDString(DWORD high, char* err, vdstr::TDStringA*& text, qk_expr::TExprTreeRecord*& tree);
  bool ReadConstantExpression(DWORD high, char* err, qk_expr::TExprTreeRecord*& tree, DWORD type);
  bool ReadExpression(DWORD high, char* err, qk_expr::TExprTreeRecord*& tree, DWORD type);
  void AppendExprToDataElementList(qk_expr::TExprTreeRecord* tree);
  bool ReadACL(DWORD high, char* err, qk_comp::TACL*& acl, DWORD& count);
  // Skips to the next ";" (or the closing word) and reports err there.
  bool RecoverToSemicolon(DWORD high, char* err);
  bool ReadEquFile(DWORD high, char* err, DWORD nameHigh, char* name, DWORD& ref);
  bool ReadEquXY(DWORD high, char* err, INT& x, INT& y);
  bool ReadEquXYWD(DWORD high, char* err, INT& x, INT& y, INT& width, INT& height);
  bool ReadEquPosition(DWORD high, char* err, INT& x, INT& y);
  bool ReadEquRectangle(DWORD high, char* err, INT& x, INT& y, INT& width, INT& height);
  bool ReadEquFont(DWORD high, char* err, vgr::TFontInfoEx& info, void*& font);
  bool ReadEquExpression(DWORD high, char* err, qk_expr::TExprTreeRecord*& tree, DWORD type);
  bool ReadEquReceiver(DWORD high, char* err, INT& handle);
  bool ReadEquColor(DWORD high, char* err, DWORD& color);
  bool ReadEquReceivers(DWORD high, char* err, vlist::CList& receivers);
  // "=" file name ";" of an icon, loaded through the compiler's icon cache
  // with the instrument's redirection (not when only the syntax is
  // checked, engine mode bit 3, nor without a cache: the icon is then
  // null). An icon that cannot be loaded is a compile error and empties
  // the name; the entry is still read (true).
  bool ReadEquIcon(DWORD high, char* err, DWORD nameHigh, char* name, vgr::TIconObj*& icon, DWORD& ref);
  // The same with the icon's disabled look; an icon without one is a
  // compile warning and empties the name (the icon is kept).
  bool ReadEquIcon2(DWORD high, char* err, DWORD nameHigh, char* name, vgr::TIconObj*& icon,
                    vgr::TIconObj*& disabled, DWORD& ref);
  // "=" data element ";" (dotted parts, index and attribute as
  // ReadDataElement reads them; access kAccessWrite for an element the
  // instrument writes): its reference, index expression and type. A faulty
  // entry becomes a compile error with type kAnyType.
  bool ReadEquAnyDataElement(DWORD high, char* err, qk_expr::TDELongHandle& reference,
                             qk_expr::TExprTreeRecord*& index, DWORD& type, DWORD access);
  // The same for an element of the type given (kAnyType: any); another
  // type is a compile error, but an element of no type yet passes while
  // the instrument is not ready.
  bool ReadEquDataElement(DWORD high, char* err, qk_expr::TDELongHandle& reference, qk_expr::TExprTreeRecord*& index,
                          DWORD type, DWORD access);
  bool ReadEquBlinkRate(DWORD high, char* err, DWORD& rate);
  // names: ";"-separated keywords, the index of each the bit (the value).
  bool ReadEquBitset(DWORD high, char* err, DWORD& bits, DWORD namesHigh, const char* names);
  bool ReadEquIdentifierToCardinal(DWORD high, char* err, DWORD& value, DWORD namesHigh, const char* names);
  bool ReadFlagOrEquBoolean(DWORD high, char* err, bool allowConst, BYTE& flag, DWORD& ref);
  // Frees an expression of the instrument (and its read record).
  void FreeExpression(qk_expr::TExprTreeRecord*& tree);
  // A copy of a tree (the engine's), and a tree's source text with the
  // instrument's local names in reach (source_writing.cpp).
  qk_expr::TExprTreeRecord* CopyExpression(qk_expr::TExprTreeRecord* tree);
  void RebuildExpression(qk_expr::TExprTreeRecord* tree, DWORD high, char* text);

  // --- The description kit (description_kit.cpp): one property each, as
  // a keyword rule, " = " and a value rule, or nothing when the property
  // is not defined and the enumerator leaves undefined ones out. constRef:
  // the constant a value came from (kLiteralConst for a literal); a
  // constant is written by name and counts as defined. -------------------------------------
  void DescribeFlag(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw, DWORD hintHigh,
                    const char* hint, bool set);
  void DescribeKeywordEquBoolean(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw, DWORD hintHigh,
                                 const char* hint, bool defined, bool flag, DWORD constRef);
  void DescribeKeywordEquBooleanIAttr(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                      DWORD hintHigh, const char* hint, bool defined, bool flag, DWORD constRef,
                                      std::uint64_t attributes);
  void DescribeKeywordEquInteger(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw, DWORD hintHigh,
                                 const char* hint, bool defined, INT value, DWORD constRef);
  void DescribeKeywordEquIntegerIAttr(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                      DWORD hintHigh, const char* hint, bool defined, INT value, DWORD constRef,
                                      std::uint64_t attributes);
  void DescribeKeywordEquCardinal(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw, DWORD hintHigh,
                                  const char* hint, bool defined, DWORD value, DWORD constRef);
  void DescribeKeywordEquCardinalIAttr(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                       DWORD hintHigh, const char* hint, bool defined, DWORD value, DWORD constRef,
                                       std::uint64_t attributes);
  // 0xFFFFFFFF (no value) gives an empty text.
  void DescribeKeywordEquMaxCardinal(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                     DWORD hintHigh, const char* hint, bool defined, DWORD value, DWORD constRef);
  void DescribeKeywordEquCardinalIdentifier(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                            DWORD hintHigh, const char* hint, bool defined, DWORD value,
                                            DWORD constRef, DWORD listHigh, const char* list);
  void DescribeKeywordEquReal(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw, DWORD hintHigh,
                              const char* hint, bool defined, double value, DWORD constRef);
  void DescribeKeywordEquRealIAttr(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw, DWORD hintHigh,
                                   const char* hint, bool defined, double value, DWORD constRef,
                                   std::uint64_t attributes);
  void DescribeKeywordEquString(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw, DWORD hintHigh,
                                const char* hint, bool defined, DWORD textHigh, const char* text, DWORD constRef);
  void DescribeKeywordEquStringIAttr(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                     DWORD hintHigh, const char* hint, bool defined, DWORD textHigh,
                                     const char* text, DWORD constRef, std::uint64_t attributes);
  // Seconds; "infinite" for 0xFFFFFFFF, "undefined" for 0xFFFFFFFE.
  void DescribeKeywordEquTimeMS(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw, DWORD hintHigh,
                                const char* hint, bool defined, DWORD ms, DWORD constRef);
  void DescribeKeywordEquFont(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw, DWORD hintHigh,
                              const char* hint, bool defined, void* font, bool onlyScalable, bool effectPart);
  // Defined when the colour differs from its default.
  void DescribeKeywordEquColor(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw, DWORD hintHigh,
                               const char* hint, DWORD color, DWORD defaultColor);
  // File names: the name part only unless engine mode bit 23 is set.
  void DescribeKeywordEquIcon(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw, DWORD hintHigh,
                              const char* hint, DWORD nameHigh, const char* name, DWORD constRef);
  void DescribeKeywordEquSound(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw, DWORD hintHigh,
                               const char* hint, DWORD nameHigh, const char* name, DWORD constRef);
  void DescribeKeywordEquDSN(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw, DWORD hintHigh,
                             const char* hint, DWORD nameHigh, const char* name, DWORD constRef);
  void DescribeKeywordEquFile(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw, DWORD hintHigh,
                              const char* hint, DWORD nameHigh, const char* name, DWORD filterHigh,
                              const char* filter, DWORD constRef);
  void DescribeKeywordEquFileIAttr(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw, DWORD hintHigh,
                                   const char* hint, bool defined, DWORD nameHigh, const char* name,
                                   DWORD filterHigh, const char* filter, DWORD constRef);
  void DescribeKeywordEquDirectory(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                   DWORD hintHigh, const char* hint, DWORD nameHigh, const char* name,
                                   DWORD constRef);
  void DescribeKeywordEquReceiver(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw, DWORD hintHigh,
                                  const char* hint, INT handle);
  void DescribeKeywordEquReceivers(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                   DWORD hintHigh, const char* hint, vlist::CList* receivers);
  void DescribeKeywordEquIdentifier(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                    DWORD hintHigh, const char* hint, bool defined, DWORD index, DWORD listHigh,
                                    const char* list);
  void DescribeKeywordEquBitset(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw, DWORD hintHigh,
                                const char* hint, bool defined, DWORD bits, DWORD namesHigh, const char* names,
                                DWORD labelsHigh, const char* labels);
  void DescribeKeywordEquExpression(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                    DWORD hintHigh, const char* hint, qk_expr::TExprTreeRecord* expression);
  void DescribeKeywordEquDataElement(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                     DWORD hintHigh, const char* hint, const qk_expr::TDELongHandle& reference,
                                     qk_expr::TExprTreeRecord* index, std::uint64_t attributes);
  void DescribeKeywordEquDataViewId(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                    DWORD hintHigh, const char* hint, bool defined, DWORD textHigh,
                                    const char* text);
  void DescribeBlinkRate(qk_desc::CPropertiesEnumerator* e, DWORD hintHigh, const char* hint, DWORD rate);
  void DescribeKeywordEquPoint(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw, DWORD hintHigh,
                               const char* hint, bool defined, DWORD xHigh, const char* xCaption, DWORD yHigh,
                               const char* yCaption, const TPoint& point);
  void DescribeKeywordEquRect(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw, DWORD hintHigh,
                              const char* hint, bool defined, const view::TRect& rect);
  void DescribeKeywordDataElementEquExpression(qk_desc::CPropertiesEnumerator* e, DWORD nameHigh,
                                               const char* elementName, DWORD hintHigh, const char* hint,
                                               const qk_expr::TDELongHandle& reference,
                                               qk_expr::TExprTreeRecord* index, std::uint64_t attributes,
                                               qk_expr::TExprTreeRecord* expression);

  // --- Procedures, local sections and data element names (procedures.cpp) -------------------
  // After the word `procedure`: the name, the header, the body and
  // `end_procedure ;`. Faults are compile errors; false only when the text
  // cannot be read on.
  bool ReadProcedure(DWORD high, char* err);
  bool ReadProcedureInternal(DWORD high, char* err, DWORD nameHigh, const char* name);
  // After `const`, `var`, `static`: one local section of the instrument.
  bool ReadConst(DWORD high, char* err);
  bool ReadVar(DWORD high, char* err);
  bool ReadStatic(DWORD high, char* err);
  // The local sections as source text (none: true).
  bool WriteDataElements(DWORD high, char* err);
  // A data element named in an entry (its first identifier already read):
  // dotted parts, index and attribute; access kAccessWrite for an element
  // the instrument writes. False without a compile error when it is not
  // one.
  bool ReadDataElement(DWORD high, char* err, DWORD nameHigh, const char* firstName, DWORD access,
                       qk_expr::TDELongHandle& reference, qk_expr::TExprTreeRecord*& index, DWORD& type);
  // element = expression ;
  bool ReadDataElementEquExpression(DWORD high, char* err, DWORD nameHigh, const char* firstName,
                                    qk_expr::TDELongHandle& reference, qk_expr::TExprTreeRecord*& expression,
                                    qk_expr::TExprTreeRecord*& index, DWORD& type);
  // A data element's name without index or attribute; the check form
  // leaves the source where it was.
  bool ReadDataElementName(DWORD high, char* err, DWORD nameHigh, const char* firstName, DWORD access,
                           qk_expr::TDELongHandle& reference, DWORD& type);
  bool CheckDataElementName(DWORD high, char* err, DWORD nameHigh, const char* firstName, DWORD access,
                            qk_expr::TDELongHandle& reference, DWORD& type);
  bool CheckDataElementName2(DWORD nameHigh, const char* firstName);
  // The list element of a procedure object (null: not this instrument's).
  qk_proc::CProcedureListElem* FindProcedureElement(const qk_proc::CProcedure* procedure);

  // --- System keywords (system_keywords.cpp) --------------------------------------------------
  bool IsSystemKeyword(DWORD high, const char* word, DWORD& id);
  bool ReadSystemKeyword(DWORD high, char* err, DWORD id);
  // The longest entry word of a section.
  static constexpr DWORD kSectionWordHigh = 63;
  // Reads a section's entries after its base part (ReadSelf), up to the
  // section's closing word: "position" is read by position when the class
  // reads its own (else as a system keyword), a system keyword by
  // ReadSystemKeyword, and any other word is handed to entry, which reads
  // what follows it. FALSE at the first failure: a token that is no
  // identifier ("Expected identifier" in err), a fault of the tape, or the
  // reader's or entry's.
  bool ReadSectionEntries(DWORD high, char* err, const std::function<bool()>& position,
                          const std::function<bool(const char* word)>& entry);
  bool ReadEquOwner(DWORD high, char* err);
  bool ReadEquTimer(DWORD high, char* err);
  bool ReadEquRem(DWORD high, char* err);
  bool ReadEquBubble(DWORD high, char* err);
  bool ReadEquAccessLevel(DWORD high, char* err);
  bool ReadEquTabSelect(DWORD high, char* err);
  bool ReadEquSendSameData(DWORD high, char* err);
  bool ReadEquWinTitle(DWORD high, char* err);
  bool ReadEquGravity(DWORD high, char* err);
  bool ReadEquWinDisable(DWORD high, char* err);
  bool ReadEquDriverException(DWORD high, char* err);

 protected:
  // Takes Position from the rectangle just set and, while the application
  // runs, calls OnNewPosition: the part of NewRect that an instrument
  // which sets its rectangle in its own way (a node instrument) does too.
  void NotePosition();
  // Reads an identifier that must be one of a ";"-separated list: its
  // index, or -1 (reported as an unknown keyword at the word).
  INT ReadListWord(DWORD high, char* err, DWORD namesHigh, const char* names, bool& ok);
  // Skips the rest of an entry already reported: to the next ";" or the
  // closing word; false when the text ends or cannot be read.
  bool SkipEntry(DWORD high, char* err);

 private:
  bool ReadStartupOptions(DWORD high, char* err);
  bool ReadWindow(DWORD high, char* err);
  bool ReadPositionEntry(DWORD high, char* err);
  bool ReadOrigin(DWORD high, char* err, TPoint& origin);
  bool ReadClipboardRoot(DWORD high, char* err);
  bool ReadVisibility(DWORD high, char* err);
  void FreeText(char*& text, DWORD& length);
  // Gives back what the instrument owns (Done, or the destructor when Done
  // never ran).
  void Release();
  bool done_ = false;
  DWORD methodCount_ = 0;  // entries of PMethodTable
  // View behaviour (view_behaviour.cpp).
  void InvalidateThroughAncestor(const view::TRect& rect);
  void InvokeInputProcedure(const vcore::TEvent& event);
  void CloseBubble();
  // Binds the arguments to a procedure's parameters and runs it (Invoke).
  bool InvokeProcedure(vlist::CListElem* element, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                       char* errText);
  bool InvokeSystemMethod(DWORD id, qk_def::TValue* arguments, qk_def::TValue& result);
  bool InvokeGeometry(DWORD id, qk_def::TValue* arguments);
  // Whether output_action lets a write to the element through now.
  bool OutputAllowed(qk_expr::CDataElement* element);
  // Registers a ready data-driven instrument with an element it reads
  // (no attribute) for activation on its changes, when the element's
  // section notifies instruments and the class wants notifications.
  void RegisterForChanges(qk_expr::CDataElement* element, DWORD flags, DWORD attribute);
  // Whether the set-up lets Invoke run anything now.
  bool InvokeAllowed();
  // The procedure element of a method id (null: none).
  vlist::CListElem* MethodElement(DWORD id);
  bool ReadLocalSection(DWORD high, char* err, DWORD kind);
  bool ReadDataElementNameInternal(DWORD high, char* err, DWORD nameHigh, const char* firstName, DWORD access,
                                   bool checking, qk_expr::TDELongHandle& reference, DWORD& type);
  void DisposeProcedures();
};

// Ends an instrument (Done) and releases it.
void DestroyInstrument(CInstrument* instrument);

// Skips to the keyword (left unread) or the next ";", reporting err at the
// position where the skip started; atSemicolon tells which ended it.
bool RecoverToKeyword(CInstrument* instrument, DWORD keywordHigh, const char* keyword, DWORD high, char* err,
                      bool& atSemicolon);

}  // namespace qk_vinst
