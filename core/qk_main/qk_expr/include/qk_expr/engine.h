// The expression engine: owner of the identifiers of one application and
// of everything that turns source text into values: the parser of
// expressions (parser.cpp), the operations on trees (trees.cpp), their
// evaluation (evaluate.cpp) and the memory of nodes and values
// (exprmem.cpp).
//
// Ownership: the engine owns its global identifier tree and the elements in
// it, the pages of expression nodes and the value areas; whoever reads a
// tree owns it and gives it back through FreeExpression. Threads: the
// engine lives on the GUI thread; EvaluateLock (re-entrant) is held for a
// whole evaluation, procedure calls included, and is the one lock other
// threads take to reach the data it guards. Errors: operations that can
// fail answer false (or null) with one Czech message in the caller's
// buffer; an evaluation that fails gives a value of type 1.
#pragma once

#include <atomic>

#include "qk/types.h"
#include "qk_expr/element.h"
#include "qk_expr/idtree.h"
#include "qk_expr/notifier.h"
#include "qk_expr/runtime_links.h"
#include "qk_expr/section.h"
#include "qk_expr/signature.h"
#include "qk_expr/tree.h"
#include "qk_net/utc.h"
#include "utilkit/blockpool.h"
#include "utilkit/list.h"
#include "utilkit/tree.h"
#include "qk_net/value.h"
#include "views/view.h"
#include "views/vtape.h"
#include "w32/sync.h"

namespace qk_expr {

class CSourceTextBuffer;
class CDataElement;
struct TExprTreeRecord;

// Mode bits of Flags.
inline constexpr DWORD kEngineInitialFlags = 0x400000;
inline constexpr DWORD efDataMode = 1u << 1;      // data-mode application
inline constexpr DWORD efDescriptions = 1u << 4;  // attribute descriptions allowed
inline constexpr DWORD efRunTime = 1u << 2;       // compiled application that runs: folding, no editing
inline constexpr DWORD efRemoteIndex = 1u << 27;  // an index of a channel or remote array is being read
inline constexpr DWORD efEvaluating = 1u << 30;   // an evaluation runs

// Bits of ExpressionExceptions: a set bit substitutes a value for the fault.
inline constexpr DWORD xeDivideByZero = 1u << 0;
inline constexpr DWORD xeOverflow = 1u << 2;
inline constexpr DWORD xeIndexOutOfRange = 1u << 4;
inline constexpr DWORD xeStringConversion = 1u << 5;
inline constexpr DWORD xeInvalidOperation = 1u << 6;

// Failure codes of an evaluation (what leaves by CEvaluateException,
// qk_expr/element.h, besides those of the data element reads).
inline constexpr DWORD efcWrongClass = 2;
inline constexpr DWORD efcCallFailed = 3;

// The trees a search by kind looks in, chosen apart from the kind masks
// (whose bit 5 only makes the search test Kind, qk_expr/idtree.h).
enum TSearchScope : DWORD {
  ssGlobalTree = 0,  // the application's identifiers, whatever frame is pushed
  ssFrames = 1,      // the frames from the top down (an enumeration: the top frame's tree)
};
inline constexpr DWORD efcPureVirtual = 4;
inline constexpr DWORD efcRealToString = 6;
inline constexpr DWORD efcStringToReal = 7;
inline constexpr DWORD efcFloatFault = 8;
inline constexpr DWORD efcIndexType = 9;

// Expression memory: a page of nodes (10,000 blocks), ordered by the
// address of its storage.
inline constexpr DWORD kExprPageBlocks = 10000;
class CExprPage : public vtree::CAVLTreeElem {
 public:
  utilkit::CBlockPoolEx Pool;
  INT Compare(vtree::CAVLTreeElem* other) override;
  void Done() override { Pool.Done(); }
};

// Value memory: S areas hold one value each, C areas one communication
// record (qk_core::CCommunicatedValue, whose size gives the slot size of
// C memory); an area is a 32-bit index, kNoArea for none.
inline constexpr DWORD kNoArea = 0xFFFFFFFF;
inline constexpr DWORD kValueMemSBlock = sizeof(qk_def::TValue);
inline constexpr DWORD kValueMemSInitial = 256;
inline constexpr DWORD kValueMemCInitial = 128;
// Slots of address space each value memory reserves: its storage never
// moves, so driver and network threads may keep looking slots up while the
// GUI thread allocates more; an allocation beyond it fails (kNoArea).
inline constexpr DWORD kValueMemSlotLimit = 1u << 24;

// The deepest tree the parser builds (nesting and operator chains): what
// evaluation, copying and rebuilding recurse through safely on the GUI
// thread's stack.
inline constexpr DWORD kMaxExpressionDepth = 512;

// A frame of identifiers: the application's global ones, or the local ones
// of an instrument or a procedure while they are in scope. Whoever creates
// a frame owns it (the engine owns its global frame); the frame owns the
// identifiers in its tree.
class CStackFrame final : public vlist::CListElem {
 public:
  CDataElementTree Identifiers;
  bool Pushed = false;  // linked into an engine's stack

  // The run fields of a procedure's frame: the procedure module sets and
  // owns them; the frame only carries them.
  void* CodeBlock = nullptr;
  DWORD InstructionPointer = 0;
  DWORD CodeLimit = 0;
  DWORD RunState = 0;
  qk::ULONGLONG WakeTime = 0;
  DWORD RunFlags = 0;
  DWORD CallSlotCount = 0;
  qk_def::TValue* CallValues = nullptr;
  DWORD* CallIndexes = nullptr;
  DWORD InstructionCounter = 0;
  char* SourceText = nullptr;
  DWORD SourceLength = 0;

  void Init(TIdTreeKind kind, CExpressionEngine* engine);
  // Disposes of every identifier of the frame.
  void DeallocateData() { Identifiers.DisposeTree(); }
};

class CExpressionEngine : public view::CEventHandler {
 public:
  CExpressionEngine();
  ~CExpressionEngine() override;

  DWORD Flags = kEngineInitialFlags;
  CSourceTextBuffer* PSourceText = nullptr;  // set by the compiler
  DWORD EvaluateError = 0;
  CStackFrame GlobalFrame;                   // the bottom of Stack
  CIdTree& GlobalTree = GlobalFrame.Identifiers;  // the application's global identifiers
  vlist::CList Stack;                        // frames, the first is the top
  w32::CRITICAL_SECTION EvaluateLock{};
  DWORD StepSequence = 0;
  double StepJD = 0;
  DWORD StepUniqueCounter = 0;
  w32::CRITICAL_SECTION SecondLock{};
  DWORD DataError = 0;
  CDataElement* PThisElement = nullptr;      // what "this" names while an element reads its text
  void* PEvaluateException = nullptr;        // the evaluation under way, null outside one
  DWORD ExpressionExceptions = 0;
  qk::ULONGLONG EvaluateTime1 = 0;
  qk::ULONGLONG EvaluateTime2 = 0;
  // Intermediate strings of evaluation; kept allocated between evaluations.
  vdstr::TDStringA** StringStack = nullptr;
  DWORD StringStackSize = 0;
  DWORD StringStackDepth = 0;
  vtree::CAVLTree ExprPages;
  CExprPage* CurrentExprPage = nullptr;
  utilkit::CBlockPool ValueMemS;
  utilkit::CBlockPool ValueMemC;
  // The slots handed out of each value memory, published to the threads
  // that look slots up (written by the allocating thread after the slots
  // are ready; the storage itself never moves).
  std::atomic<DWORD> ValueMemSUsed{0};
  std::atomic<DWORD> ValueMemCUsed{0};

  // --- Sections and elements by kind (qk_expr/factory.h) ------------------------------
  // A section of the class of the kind; false when no module provides it.
  virtual bool CreateSection(DWORD rtFlags, DWORD ignored, DWORD kind, CIdSection*& section);
  // An element of the class of the kind; false for an unknown kind or a
  // class that no module provides.
  virtual bool CreateElement(DWORD rtFlags, DWORD stateFlags, DWORD kind, bool array, CDataElement*& element);
  // The unnamed system section of kind 3 or 4 becomes the global tree's
  // current section (made when missing).
  void SetSystemSection(DWORD kind);
  // Describes every attribute an element of the kind can have (descriptions
  // must be allowed: Flags bit 4); 0, or ecGenericCompileError when no
  // element of the kind can be made.
  DWORD DescribeAllPossibleAttributes(DWORD kind, DWORD selection, qk_desc::CElementEnumerator* enumerator);
  // A constant (a variable) added by program to the top frame's current
  // section: its handle, or kNoHandle with the message.
  DWORD AddConstInternal(DWORD errHigh, char* errBuf, DWORD nameHigh, const char* name, qk_def::TValue value,
                         bool flag);
  DWORD AddVarInternal(DWORD errHigh, char* errBuf, DWORD nameHigh, const char* name, qk_def::TValue value,
                       bool dropInitial, bool system);
  // Empties the global identifiers and the per-application settings; the
  // engine, its memory and its locks stay.
  virtual void DisposeAllData();

  // The time of the current time step.
  double GetCurrentStepJD() const { return StepJD; }
  qk_def::CUTC GetCurrentStepUTC() const;
  qk_def::CUTC GetCurrentStepUniqueUTC();

  // --- Notifications (forwarded to Notifier) ----------------------------------------
  TReceiverHandle RegisterDENReceiver(TDENotifyKind kind, CDataElementNotifyReceiver* receiver, bool bySection,
                                      void* element, const char* longName, const char* text, DWORD anyMask,
                                      DWORD noneMask, DWORD allMask) {
    return Notifier.RegisterReceiver(kind, receiver, bySection, element, longName, text, anyMask, noneMask, allMask);
  }
  void ForgetDENReceiver(TReceiverHandle& handle) { Notifier.ForgetReceiver(handle); }
  void StartDENotifyingInternal(bool first, TDENotifyKind kind, bool immediate, void* data) {
    Notifier.StartDENotifying(first, kind, immediate, data);
  }
  void DENotifyInternal(bool first, TDENotifyKind kind, CDataElement* element, void* data) {
    Notifier.DENotify(first, kind, element, data);
  }
  void DENotifiedInternal(bool first, TDENotifyKind kind) { Notifier.DENotified(first, kind); }
  void StartDENotifying(TDENotifyKind kind, bool immediate, void* data) {
    StartDENotifyingInternal(true, kind, immediate, data);
  }
  void DENotify(TDENotifyKind kind, CDataElement* element, void* data) { DENotifyInternal(true, kind, element, data); }
  void DENotified(TDENotifyKind kind) { DENotifiedInternal(true, kind); }

  // --- Frames --------------------------------------------------------------------------
  // Makes the frame the top; with activate its data elements start again
  // from their initial values. A frame already in the stack is refused.
  void PushStackFrame(CStackFrame* frame, bool activate);
  // Unlinks the top frame (not disposed); the global frame stays.
  void PopStackFrame();
  CStackFrame* TopFrame() { return static_cast<CStackFrame*>(Stack.first); }
  // The tree an enumeration by kind walks (see GetFirstSectionOfKind).
  CIdTree& TreeOfSearch(TSearchScope scope);
  // Every data element of the frame back to its initial value, arrays for
  // every index of their range.
  void ActivateFrame(CStackFrame* frame);

  // --- Name conflicts (true: conflict, the message in errBuf) ------------------------------
  virtual bool CheckNewIdConflictSectionStackFrame(DWORD errHigh, char* errBuf, CStackFrame* frame,
                                                   CIdSection* section, DWORD nameHigh, const char* name,
                                                   CIdTreeElem* newElement);
  virtual bool CheckNewIdConflictSection(DWORD errHigh, char* errBuf, CIdSection* section, DWORD nameHigh,
                                         const char* name, CIdTreeElem* newElement);
  bool CheckNewIdConflict(DWORD errHigh, char* errBuf, DWORD nameHigh, const char* name, CIdTreeElem* newElement);
  virtual bool CheckIdConflictSection(DWORD errHigh, char* errBuf, CIdSection* section, DWORD nameHigh,
                                      const char* name);
  bool CheckIdConflict(DWORD errHigh, char* errBuf, DWORD nameHigh, const char* name);

  // --- Searches by name and kind -----------------------------------------------------
  // Every search and enumeration of identifiers by kind goes through these:
  // the scope chooses the trees, the kind mask and the three masks are the
  // tree's (qk_expr/idtree.h; its bit 5 tests Kind against the masks).
  bool SearchId(DWORD nameHigh, const char* name, CIdTreeElem*& elem);
  // ssFrames: each frame from the top down, the first hit; ssGlobalTree:
  // the global tree alone.
  bool SearchIdOfKind(TSearchScope scope, DWORD kindMask, DWORD anyMask, DWORD noneMask, DWORD allMask,
                      DWORD nameHigh, const char* name, CIdTreeElem*& elem);
  bool SearchSectionOfKind(TSearchScope scope, DWORD kindMask, DWORD anyMask, DWORD noneMask, DWORD allMask,
                           DWORD nameHigh, const char* name, CIdSection*& section);
  // Enumerations by kind: the first walks the top frame's tree (ssFrames)
  // or the global tree (ssGlobalTree) and keeps that tree in the cursor;
  // the next goes on in the cursor's tree (false at its end, or for a
  // cursor no first has set).
  bool GetFirstSectionOfKind(TSectionParseData& pd, TSearchScope scope, DWORD kindMask, DWORD anyMask,
                             DWORD noneMask, DWORD allMask, CIdSection*& section);
  bool GetNextSectionOfKind(TSectionParseData& pd, CIdSection*& section);
  bool GetFirstElementOfKind(TDEParseData& pd, TSearchScope scope, DWORD sectionMask, DWORD anyMask,
                             DWORD noneMask, DWORD allMask, CIdTreeElem*& elem);
  bool GetNextElementOfKind(TDEParseData& pd, CIdTreeElem*& elem);
  // Variables (and arrays) of the global tree whose names fit a mask
  // (case-sensitive wildcards).
  virtual bool GetFirstMaskVariable(TDEParseData& pd, DWORD maskHigh, const char* mask, CIdTreeElem*& elem);
  virtual bool GetFirstMaskArray(TDEParseData& pd, DWORD maskHigh, const char* mask, CIdTreeElem*& elem);
  virtual bool GetNextMaskElement(TDEParseData& pd, DWORD maskHigh, const char* mask, CIdTreeElem*& elem);

  // --- Expression memory ----------------------------------------------------------
  void ExprMemInit();
  void ExprMemDone();
  // Disposes of every page without a node in use.
  void ExprMemTidy();
  // A node: kind etNone, source offset the read-out position of PSourceText.
  void ExprMemAlloc(TExprTreeRecord*& node);
  void ExprMemFree(TExprTreeRecord*& node);
  DWORD ExprPageCount() const { return ExprPages.count; }

  // --- Value memory (areas are never reused before the engine ends) ---------------
  // A slot keeps its address from its allocation to the engine's end, and
  // the look-ups may run on any thread while the engine's own thread
  // allocates (they see the slots allocated before them).
  void ValueMemInit();
  void ValueMemDone();
  void ValueMemAllocS(DWORD count, DWORD& index);
  // The slot look-ups are inline: every value stored or read goes through
  // one of them.
  bool ValueMemGetS(DWORD index, qk_def::TValue*& ptr) {
    if (index >= ValueMemSUsed.load(std::memory_order_acquire)) return false;
    ptr = reinterpret_cast<qk_def::TValue*>(ValueMemS.array.BlockAt(index));
    return true;
  }
  qk_def::TValue* ValueMemGetS2(DWORD index);
  void ValueMemFreeS(DWORD& index) { index = kNoArea; }
  void ValueMemAllocC(DWORD count, DWORD& index);
  bool ValueMemGetC(DWORD index, void*& ptr) {
    if (index >= ValueMemCUsed.load(std::memory_order_acquire)) return false;
    ptr = ValueMemC.array.BlockAt(index);
    return true;
  }
  void* ValueMemGetC2(DWORD index);
  void ValueMemFreeC(DWORD& index) { index = kNoArea; }

  // The parser's nesting across the expressions it reads inside others
  // (indexes, call arguments), and the depth of the tree read last.
  DWORD ReadNesting = 0;
  DWORD LastTreeDepth = 0;

  // --- Reading expressions ------------------------------------------------------------
  // The next token of PSourceText (peek: not consumed); false with the
  // tokenizer's message. The compiler reads through its own source.
  virtual bool ReadToken(DWORD high, char* msg, vtape::TToken& token, bool peek);
  // A tree of the wanted type (13: any), or null with the message; no part
  // of a failed tree is left behind. A run-time engine folds the tree.
  virtual TExprTreeRecord* ReadExpression(DWORD errHigh, char* errBuf, DWORD wanted);
  virtual bool ReadCall(DWORD errHigh, char* errBuf, DWORD module, DWORD instHigh, const char* instrumentName,
                        DWORD procHigh, const char* procedureName, DWORD& instrumentId, TParameterArray& args,
                        DWORD& count);
  // One 32-bit type a call argument (null for none); initialise settles
  // expression arguments first.
  bool CreateCallTypesArray(DWORD errHigh, char* errBuf, bool initialise, void* context, DWORD count,
                            TParameterArray args, DWORD*& types);
  // After a data element's name: the index in brackets (required for an
  // array, refused for a scalar; an element whose shape its first use
  // decides takes it from here) and the attribute after ":", with the type
  // of what is named; false with the message.
  bool FinalizeReadDataElement(DWORD errHigh, char* errBuf, CDataElement* element, TExprTreeRecord*& index,
                               DWORD& attribute, DWORD& type);
  virtual bool TestExpressionType(TExprTreeRecord* tree, DWORD wanted, DWORD errHigh, char* errBuf);
  virtual DWORD GetExpressionType(TExprTreeRecord* tree);
  virtual bool IsConstantExpression(TExprTreeRecord* tree);

  // --- Trees ---------------------------------------------------------------------------
  // The tree's value type (through EncodeValueType), 1 with the message and
  // the failing node's offset.
  virtual DWORD InitializeExpression(DWORD errHigh, char* errBuf, DWORD& errorOffset, TExprTreeRecord* tree,
                                     void* context);
  virtual void OptimizeExpression(TExprTreeRecord*& tree);
  virtual TExprTreeRecord* CopyExpression(TExprTreeRecord* tree);
  bool MarkExpression(TExprTreeRecord* tree, void* caller, void* procedure) {
    return MarkExpressionInternal(false, tree, caller, procedure);
  }
  virtual bool MarkExpressionInternal(bool first, TExprTreeRecord* tree, void* caller, void* procedure);
  virtual bool MarkCall(TParameterArray args, DWORD count, void* caller, void* procedure);
  virtual void GetExpressionInfo(TExprTreeRecord* tree, DWORD& info, void* unused);
  void RebuildExpression(TExprTreeRecord* tree, DWORD high, char* text) {
    RebuildExpressionInternal(tree, false, high, text);
  }
  virtual void RebuildExpressionInternal(TExprTreeRecord* tree, bool append, DWORD high, char* text);
  virtual void RebuildCall(DWORD instrumentId, const char* name, TParameterArray args, DWORD count, bool append,
                           DWORD high, char* text);
  // The kind of receiver the compiler's administrator keeps for an
  // instrument (GetExpressionInfo); 0 for none.
  virtual DWORD GetInstrumentReceiverKind(DWORD instrumentId);

  // --- Evaluation ----------------------------------------------------------------------
  // value := the tree's value (type 2, 10 or 14), 13 for a tree of unknown
  // class, 1 when the evaluation failed or the wanted type (13: any) is not
  // the tree's class.
  virtual void EvaluateExpression(TExprTreeRecord* tree, DWORD wanted, qk_def::TValue& value, void* caller,
                                  void* procedure);
  // Leaves the evaluation under way with a failure code: a CEvaluateException
  // that only the innermost EvaluateExpression catches.
  [[noreturn]] void RaiseEvaluateFailure(DWORD code);

  // --- Operations the compiler supplies; these are the engine's defaults ------
  // The data element of a (possibly qualified) name; null with a message.
  virtual CDataElement* IdentifyDataElement(DWORD errHigh, char* errBuf, DWORD nameHigh, const char* name,
                                            DWORD& nameFlags);
  virtual bool HaveBackup();
  // Whether the kernel that runs the application is inside a time step (a
  // forced evaluation then takes the step's time): here the kernel link's
  // answer, no step without a link.
  virtual bool StepUnderWay();
  virtual DWORD RemapInstrument(DWORD instrumentId, DWORD nameHigh, const char* instrumentName, bool flag,
                                void* context, DWORD procHigh, const char* name, DWORD& id);
  virtual bool GetInstrumentName(DWORD instrumentId, TStr63_& name);
  virtual bool IsInstrumentExternal(DWORD instrumentId);
  virtual DWORD RegisterCalledMethod(DWORD instrumentId, DWORD sigHigh, const char* signature);
  virtual bool RemapMethod(DWORD instrumentId, void* context, DWORD nameHigh, const char* procedureName,
                           const DWORD* callTypes, DWORD count, DWORD& resultType, bool flag, DWORD& methodId,
                           DWORD sigHigh, char* signature, DWORD errHigh, char* errBuf);
  virtual bool Call(DWORD instrumentId, void* context, DWORD methodId, qk_def::TValueArray arguments, DWORD count,
                    qk_def::TValue& result, DWORD errHigh, char* errBuf);
  virtual bool EvalAndCall(DWORD instrumentId, DWORD methodId, qk_def::TValueArray values, void* parameters,
                           INT* indexes, DWORD count, qk_def::TValue& result, void* caller, void* procedure,
                           DWORD errHigh, char* errBuf);
  // Gives a whole tree back to expression memory (null is ignored); the
  // caller forgets its pointer.
  virtual void FreeExpression(TExprTreeRecord* tree);
  virtual void AddCompileError2(INT sourceOffset, DWORD code, DWORD textHigh, const char* text, DWORD msgHigh,
                                const char* msg);

  // A node of that kind with words 1-6 cleared (expression memory).
  TExprTreeRecord* NewNode(DWORD kind);

  // --- What data elements, their sections and the notifier use of the engine ----
  CDataElementNotifier Notifier;             // initialised with the engine
  TRuntimeLinks Links;                       // set by the owner of the running application
  DWORD DataFlowOptions = 0;                 // kDataFlowSource8Always
  DWORD DefaultInputTimeout = kUndefinedTime;
  DWORD DefaultOutputTimeout = kUndefinedTime;
  DWORD BackupPeriod = kUndefinedTime;       // of sections created with backup
  DWORD CurrentBackupHandle = kUndefinedTime;
  DWORD ActivationDelay = 0;                 // before the scheduler runs the change receivers
  DWORD DefaultValidityTime = kUndefinedTime;  // of elements whose validity_time is set to undefined
  bool SkipInitOutputs = false;              // initial values of outputs are not sent at start

};

}  // namespace qk_expr
