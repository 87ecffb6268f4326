// The application compiler: an expression engine that reads the source of
// one module block by block through a stack of source texts, hands out its
// tokens (with the closing word of an instrument section protected),
// resolves the names the engine asks for, reports compile errors and
// warnings to the project manager, and owns the module it compiled.
//
// This header declares the whole object; the operations are built in the
// files of this folder (compiler.cpp: source stack, block scan, errors and
// progress; tokens.cpp: token reading, recovery and source output;
// names.cpp: module lookup and name resolution; redirection.cpp: the
// `directories` block; data_sections.cpp: data sections; constants.cpp,
// values.cpp: constants and typed values; settings_block.cpp: the
// `settings` block; instrument_sections.cpp: instrument sections, their
// registration and the disposal of compiled data). The operations of the
// instrument text round trip, compile phases, run control and source
// generation are built in source_generation.cpp and round_trip.cpp.
//
// Ownership: the compiler owns its redirection table, its source stack's
// elements (not the buffers on it), its scheduler (PScheduler) and the
// trees it reads; the project element, the inspector and the buffers belong
// to their creators. Threads: GUI thread only. Errors: readers answer false
// with one Czech message in the caller's buffer (highest index, characters);
// compile errors and warnings go to the project manager.
#pragma once

#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_comp/administrator.h"
#include "qk_comp/redirection.h"
#include "qk_comp/settings.h"
#include "qk_expr/engine.h"
#include "qk_expr/reference.h"
#include "qk_expr/source_buffer.h"
#include "qk_net/value.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"
#include "views/vtape.h"

namespace qk_sys {
class CScheduler;
class CSystem;
}  // namespace qk_sys
namespace qk_serv {
class CSysVarManager;
class CAppManager;
class CIconManager;
}  // namespace qk_serv
namespace qk_core {
class CCore;
class CTimeStepTracker;
}  // namespace qk_core
namespace vgr {
struct TFontInfoEx;
}
namespace dv_note {
class CTextView;
}
namespace qk_vinst {
class CInstrument;
class CInstrumentEnumerator;
class IInstrumentInspector;
struct TErrorRecord;
}  // namespace qk_vinst
namespace qk_expr {
struct TExprTreeRecord;
}
namespace qk_main {
class CProjectElement;
}

namespace qk_comp {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

class CKernelHost;

// The constant reference of a value written as a literal.
inline constexpr DWORD kLiteral = 0xFFFFFFFF;

// The longest token text the compiler keeps (characters, terminator apart).
inline constexpr DWORD kTokenTextHigh = 1023;
// The longest protected closing word.
inline constexpr DWORD kProtectedEndHigh = 1023;

// A file path of 260 characters.
struct TPathRecord {
  char Text[kPathHigh + 1];
};

// Top-level blocks of a source: the kind is the index into the block table
// and the bit in a scan mask.
enum TBlockKind : DWORD {
  bkComment = 0,
  bkDirectories = 1,
  bkSettings = 2,
  bkImport = 3,
  bkDriver = 4,
  bkConst = 5,
  bkVar = 6,
  bkChannel = 7,
  bkData = 8,
  bkLogin = 9,
  bkApplication = 10,
  bkTimer = 11,  // also "framework"
  bkInstrument = 12,
};
inline constexpr DWORD kBlockKinds = 13;

// Stop rules of a scan mask.
inline constexpr DWORD kScanStopAtFirst = 1u << 28;
inline constexpr DWORD kScanStopAtTimer = 1u << 29;  // at the first timer or instrument block
inline constexpr DWORD kScanAlways = 1u << 31;
// The two masks in use: preparing a compile, and the code compiler's search
// for the next login, application, timer or instrument block.
inline constexpr DWORD kScanForCompile = 0xA00007FF;
inline constexpr DWORD kScanForCode = 0x10001E00;

// Results of ScanBlocks.
enum TScanResult : DWORD {
  srStopped = 0,     // a stop rule ended the scan
  srEnded = 1,       // the text ended outside any block
  srBroken = 2,      // the text ended inside a block
  srRedefined = 3,   // a block word came a second time
  srUnexpected = 4,  // text outside any block that is no block word
};

// Where a top-level block lies (offsets of its word and of its closing
// word's first character, -1 none) and the block compilers' two flags.
struct TBlockRecord {
  INT Start = -1;
  INT End = -1;
  BYTE Flag1 = 0;
  BYTE Flag2 = 1;
};

// The word of a block kind ("timer" for bkTimer).
const char* BlockWord(DWORD kind);

// A token-kind set: bit k stands for token kind k.
constexpr qk::ULONGLONG TokenSet(DWORD kind) { return qk::ULONGLONG(1) << kind; }

// Engine mode bits the compiler reads or sets.
inline constexpr DWORD kModeRunBuild = qk_expr::efRunTime;  // the running application is being built
inline constexpr DWORD kModeGenerating = 1u << 6;     // source generation: no compile messages
inline constexpr DWORD kModeCompilingText = 1u << 11; // cleared whenever a text's compile stops
inline constexpr DWORD kModeNameMessages = 1u << 12;
inline constexpr DWORD kModeNoStopPoll = 1u << 13;
inline constexpr DWORD kModeNoRemote = 1u << 18;
inline constexpr DWORD kModeRelativePaths = 1u << 22;
inline constexpr DWORD kModeFullPaths = 1u << 23;      // file names are kept with their directories
inline constexpr DWORD kModeCompilerDefault = (1u << 24) | (1u << 25);
inline constexpr DWORD kModeEndOfData = 1u << 26;
inline constexpr DWORD kModeInspector = (1u << 28) | (1u << 29);
// Mode bits of the compile phases and of run control.
inline constexpr DWORD kModeBlocksScanned = 1u << 4;   // the caller scanned the blocks; FinishBuildCompile allowed
inline constexpr DWORD kModeDataErrorsFail = 1u << 5;  // data-phase errors fail it with their count
inline constexpr DWORD kModeDataDone = 1u << 12;
inline constexpr DWORD kModeCodeDone = 1u << 13;
inline constexpr DWORD kModeCodeRemapped = 1u << 14;
inline constexpr DWORD kModeRPCRemapped = 1u << 15;
inline constexpr DWORD kModeRunDataBuilt = 1u << 16;   // Initialize: instruments prepared
inline constexpr DWORD kModeOutputsSettled = 1u << 17; // Initialize: initial outputs dealt with
inline constexpr DWORD kModeInitialized = 1u << 18;    // Initialize done: the module runs
inline constexpr DWORD kModeReopenBackup = 1u << 21;   // the backup is opened again behind the data block
// Milliseconds between two looks at the framework's queue for Esc.
inline constexpr DWORD kStopPollMs = 150;
inline constexpr DWORD kKeyEscape = 27;

class CCompiler : public qk_expr::CExpressionEngine {
 public:
  CCompiler();
  // Ends the views whose disposal was deferred and forgets the timer.
  ~CCompiler() override;
  // Clears the compiled module (Clear), ends the deferred views, then the
  // engine's Done.
  void Done() override;
  // The framework's timer (kind 0x8000) ends the deferred views and stops
  // the timer; other events are ignored.
  void ReceiveEvent(vcore::TEvent* event) override;

  // --- The module ---------------------------------------------------------------
  CQKRed Redirection;                                      // the module's `directories` rules
  TSettingsRecord SettingsRecord = defSettingsRecord;      // the module's `settings` (settings.h)
  qk_main::CProjectElement* PModuleElement = nullptr;      // the module compiled, null none
  void* PBackupStorage = nullptr;                          // retained values, null none
  INT BackupIndex = -1;                                    // -1 none
  qk_serv::CSysVarManager* PSysVarManager = nullptr;
  qk_serv::CAppManager* PAppManager = nullptr;
  qk_sys::CSystem* PSystem = nullptr;                      // POwnSystem as the system class, null none
  qk_sys::CScheduler* PScheduler = nullptr;                // the scheduler instrument it keeps
  qk_core::CCore* PCore = nullptr;
  CKernelHost* PKernelHost = nullptr;                      // the kernel's host, with PCore (owned)
  qk_vinst::CInstrument* POwnSystem = nullptr;             // the system instrument CompileData made (owned)
  TBlockRecord Blocks[kBlockKinds];
  DWORD CommentLength = 0;                                 // the `comment` block's text
  char* PComment = nullptr;

  // --- Instruments (administrator.cpp) -------------------------------------------
  CInstrumentAdministrator Administrator{this};            // instruments and receiver names
  CInstrumentsIdTree TimerTree;                            // timers, panels and groups by name
  CInstrumentsIdTree PanelTree;
  CInstrumentsIdTree GroupTree;
  // The module's icon cache: the compiler's own, made with it and freed with
  // it (its icons are disposed with the compiled data); a caller may point
  // PIconManager at another cache, which stays the caller's.
  qk_serv::CIconManager* PIconManager = nullptr;
  qk_serv::CIconManager* POwnIconManager = nullptr;
  // Lists of instrument_sections.cpp (elements: instrument_sections.h).
  vlist::CBList FrameworkList;                             // CFrameworkListElem: instruments in reading order
  vlist::CList BackgroundViews;                            // CViewListElem: views registered in the background
  vlist::CList InvisibleViews;                             // CViewListElem: instruments without a visual owner
  vlist::CList DeferredViews;                              // CViewListElem: views disposed later
  vlist::CList KernelTimed;                                // CInstrListElem: instruments the kernel times

  // --- Reading --------------------------------------------------------------------
  char ProtectedEnd[kProtectedEndHigh + 1] = {};           // closing word of the section being read
  DWORD ProtectedEndLength = 0;                            // 0: none
  bool ProtectedEndReached = false;
  qk_expr::CSourceTextBuffer* PRootSource = nullptr;       // the first text pushed
  vtape::TToken Token;                                     // the recovery operations' token
  DWORD ProgressCounter = 0;
  qk_vinst::CInstrument* PCompiledInstrument = nullptr;    // the instrument being compiled
  qk_expr::CIdTreeElem* PCurrentElement = nullptr;         // the element being read
  qk_expr::CIdSection* PCurrentDataSection = nullptr;      // the data section being read
  INT OwnerPosition = -1;                                  // entries of the section being read
  INT TimerPosition = -1;
  INT PlacePosition = -1;
  INT WindowPosition = -1;
  DWORD LastPollTime = 0;
  DWORD CompileErrorCount = 0;
  DWORD ErrorLimit = 0xFFFFFFFF;                           // none
  qk_vinst::CInstrument* PFirstRead = nullptr;             // instruments read, in reading order
  qk_vinst::CInstrument* PLastRead = nullptr;
  vlist::CList ReadChain;                                  // CInstrListElem: the chain from PFirstRead to PLastRead
  qk_vinst::CInstrument* PRootSequencer = nullptr;
  qk_vinst::CInstrument* PBackground = nullptr;
  void* PInspector = nullptr;                              // the inspector told of errors

  // --- Source texts (compiler.cpp) -------------------------------------------------------
  // A system source buffer of the development environment; false without one.
  virtual bool GetSourceBuffer(DWORD bufferId, qk_expr::CSourceTextBuffer*& buffer);
  // Pushes the buffer as the active text and, with scan, finds its blocks
  // (kScanForCompile); false with the record filled when there is no buffer
  // or the scan fails (the text is popped again).
  virtual bool PrepareCompile(qk_vinst::TErrorRecord& error, qk_expr::CSourceTextBuffer* buffer,
                              qk_vinst::CInstrument* instrument, bool scan);
  // Makes the buffer active and prepares it for writing.
  virtual bool PrepareGenerate(DWORD high, char* errorText, qk_expr::CSourceTextBuffer* buffer, bool reset);
  // Finds the top-level blocks of the buffer from its position; a TScanResult.
  virtual DWORD ScanBlocks(qk_vinst::TErrorRecord& error, qk_expr::CSourceTextBuffer* buffer, DWORD mask,
                           DWORD& found);
  virtual DWORD StartCompileText(qk_expr::CSourceTextBuffer* buffer, bool keepPosition,
                                 qk_vinst::CInstrument* instrument);
  virtual DWORD StopCompileText();
  virtual void PushSourceText(qk_expr::CSourceTextBuffer* buffer);
  virtual bool PopSourceText(qk_expr::CSourceTextBuffer*& buffer);
  virtual bool SetTopSourceTextAsActive();

  // --- The module's channels whose qualified names fit a mask (names.cpp) ----------
  virtual bool GetFirstMaskChannel(qk_expr::TDEParseData& pd, DWORD maskHigh, const char* mask,
                                   qk_expr::CDataElement*& channel);
  virtual bool GetNextMaskChannel(qk_expr::TDEParseData& pd, DWORD maskHigh, const char* mask,
                                  qk_expr::CDataElement*& channel);

  // --- Operations of the data sections, value readers, instruments, blocks, ----
  // compile phases, run control and source generation.
  // Readers answer false with the message in errorText; constRef is the
  // constant a value came from (kLiteral for a literal).
  // One data section of the kind (qk_comp/data_sections.h: kinds and
  // reading flags) from behind its keyword up to its end word, into the
  // top frame's tree; errors inside are reported and reading goes on
  // behind them; false (message in errorText) when the text ended during a
  // recovery (data_sections.cpp).
  virtual bool ReadDataSection(DWORD high, char* errorText, DWORD readingFlags, DWORD sectionFlags, DWORD kind);
  // The top frame's data sections as source text into the active buffer;
  // false for a section of unknown kind.
  virtual bool WriteDataSections(DWORD high, char* errorText, bool withDataBlock, bool withEndWords,
                                 bool withSectionNames);
  virtual bool ReadFileName(DWORD high, char* errorText, bool allowConstants, DWORD nameHigh, char* name,
                            DWORD& constRef);
  virtual bool ReadReal(DWORD high, char* errorText, bool allowConstants, double& value, DWORD& constRef);
  virtual bool ReadTimeMS(DWORD high, char* errorText, bool allowConstants, DWORD& ms, DWORD& constRef);
  virtual bool ReadInteger(DWORD high, char* errorText, bool allowConstants, INT& value, DWORD& constRef);
  virtual bool ReadCardinal(DWORD high, char* errorText, bool allowConstants, DWORD& value, DWORD& constRef);
  virtual bool ReadBoolean(DWORD high, char* errorText, bool allowConstants, BYTE& value, DWORD& constRef);
  virtual bool ReadString(DWORD high, char* errorText, bool allowConstants, DWORD textHigh, char* text,
                          DWORD& constRef);
  virtual bool ReadDString(DWORD high, char* errorText, bool allowConstants, vdstr::TDStringA*& text,
                           DWORD& constRef);
  virtual bool ReadXYWD(DWORD high, char* errorText, INT& x, INT& y, INT& width, INT& height);
  // A font keyword, or face, size (resolution) and style words: the font
  // (a reference the caller releases; the framework's default font, the
  // description unchanged, when it cannot be made) and its description.
  virtual bool ReadFontEx(DWORD high, char* errorText, vgr::TFontInfoEx& info, void*& font);
  virtual bool ReadColor(DWORD high, char* errorText, DWORD& color);
  // A receiver name (a module's receiver as module.name) resolved for the
  // instrument being read: -2 self, -4 children, else the administrator's.
  virtual bool ReadReceiver(DWORD high, char* errorText, DWORD ownerHigh, const char* owner, INT& handle);
  // "=" and receivers separated by "," up to ";", appended to the list as
  // qk_vinst::CReceiverListElem (storage service); those appended before a
  // failure stay.
  virtual bool ReadEquReceivers(DWORD high, char* errorText, DWORD ownerHigh, const char* owner,
                                vlist::CList& receivers);
  // Instrument sections (instrument_sections.cpp). Clear stops every text
  // still being compiled and disposes the compiled data; DeallocateData
  // disposes everything the last compile built, each instrument once.
  virtual void Clear();
  virtual void DeallocateData();
  // The views of replaced instruments wait on DeferredViews for the
  // compiler's timer, started with this period when one is put there.
  static constexpr std::uint32_t kDeferredDisposalMs = 1000;
  void DeferViewDisposal(view::CView* view);
  void EndDeferredViews();
  // Registration of an instrument just read (the entry positions of the
  // section are the positions of their messages); always true but for a
  // timer registration that cannot take place.
  virtual bool RegisterToTimer(DWORD high, char* errorText, qk_vinst::CInstrument* instrument);
  virtual bool RegisterToOwner(DWORD high, char* errorText, qk_vinst::CInstrument* instrument, bool first);
  virtual bool RegisterToGroups(DWORD high, char* errorText, qk_vinst::CInstrument* instrument);
  // Hand a tracker to the runtime core (only while there is one).
  virtual void RegisterTimeStepTracker(qk_core::CTimeStepTracker* tracker);
  virtual void ForgetTimeStepTracker(qk_core::CTimeStepTracker* tracker);
  // Reads one section (reading flags: instrument_sections.h): true with the
  // instrument, or true without one when the section failed, was reported
  // and skipped; false with the record filled when it could not be read.
  virtual bool ReadInstrument(qk_vinst::TErrorRecord& error, DWORD readingFlags, DWORD runtimeIndex,
                              qk_vinst::CInstrument*& instrument);
  virtual bool WriteInstrument(DWORD high, char* errorText, qk_vinst::CInstrument* instrument, DWORD writeFlags);
  virtual bool ReadInstrumentFromBuffer(qk_vinst::TErrorRecord& error, qk_expr::CSourceTextBuffer* buffer,
                                        bool fromStart, DWORD readingFlags, DWORD runtimeIndex,
                                        qk_vinst::CInstrument*& instrument);
  virtual bool WriteInstrumentToBuffer(DWORD high, char* errorText, qk_expr::CSourceTextBuffer*& buffer,
                                       bool prepare, qk_vinst::CInstrument* instrument, DWORD writeFlags);
  virtual bool ReadInstrumentFromText(qk_vinst::TErrorRecord& error, dv_note::CTextView* view, bool fromStart,
                                      DWORD readingFlags, DWORD runtimeIndex, qk_vinst::CInstrument*& instrument);
  virtual bool WriteInstrumentToText(DWORD high, char* errorText, dv_note::CTextView* view, bool prepare,
                                     qk_vinst::CInstrument* instrument, DWORD writeFlags);
  virtual void ActivateInspector(vlist::CList* instruments, view::CEventHandler* handler, bool unused,
                                 DWORD value);
  virtual bool UpdateInstrument(qk_vinst::TErrorRecord& error, DWORD requestFlags, qk_vinst::CInstrument* instrument,
                                qk_vinst::CInstrument* edited, qk_vinst::CInstrument*& updated, DWORD place);
  virtual bool GetInstrumentClone(DWORD high, char* errorText, qk_vinst::CInstrument*& clone,
                                  qk_vinst::CInstrument* instrument, bool unregistered);
  // The enumerator that writes instruments' sections (made on first use,
  // owned) and the instrument inspector ActivateInspector made (owned).
  qk_vinst::CInstrumentEnumerator& InstrumentEnumerator();
  qk_vinst::CInstrumentEnumerator* PInstrumentEnumerator = nullptr;
  qk_vinst::IInstrumentInspector* PInstrumentInspector = nullptr;
  // --- Top-level blocks (blocks.cpp) ---------------------------------------------------------
  // Compiles the block of the kind whose start the caller has sought to,
  // and the ";" behind it; false when the block was abandoned (its message
  // is in the record and was reported).
  virtual bool CompileBlock(DWORD index, qk_vinst::TErrorRecord& error);
  // Inside CompileBlock: files the message in the block's record (at the
  // read-out position), reports it with the block name as label, and leaves
  // the block (by an exception that CompileBlock catches).
  [[noreturn]] void AbandonBlock(DWORD messageHigh, const char* message, DWORD nameHigh, const char* name);
  // The record of the block being compiled, null outside a block.
  qk_vinst::TErrorRecord* PBlockError = nullptr;


  // --- Compile errors and warnings (position -1: the read-out position) -----------
  // While the compiler clones or updates an instrument for the inspector
  // (kModeInspector), the four message operations also tell the
  // inspector, unless it takes none now.
  qk_vinst::IInstrumentInspector* UpdateErrorReceiver();
  virtual void AddCompileWarning(INT position, DWORD labelHigh, const char* label, DWORD messageHigh,
                                 const char* message);
  virtual void AddCompileWarningCode(INT position, DWORD code);
  virtual void AddCompileError(INT position, DWORD labelHigh, const char* label, DWORD messageHigh,
                               const char* message);
  virtual void AddCompileErrorCode(INT position, DWORD code);
  virtual DWORD GetErrorCount();
  virtual DWORD GetCurrentTextErrorCount();
  // True when the project manager asks to stop the compile, or when the
  // user pressed Esc (the framework's queue is polled at most every 150 ms;
  // other events taken then are dropped).
  virtual bool CompileShouldStop();
  // Inside a block: leaves it when the error count has reached the limit.
  void CheckErrorLimit();
  // The number of identifiers of the top frame, and of instruments held.
  DWORD GetNumberOfDataObjects();
  DWORD GetNumberOfCodeObjects() { return Administrator.Items(); }

  // --- Compile phases and run control (phases.cpp): each failing phase
  // leaves its message in the record (position -1: a summary). Source
  // generation and the token form: source_generation.cpp. ------------------------------------------------
  virtual bool CompileData(qk_vinst::TErrorRecord& error, DWORD mode, qk_expr::CSourceTextBuffer* buffer,
                           qk_vinst::CInstrument* instrument);
  virtual void RemapData();
  virtual void DataSatisfied();
  virtual bool CompileCode(qk_vinst::TErrorRecord& error);
  virtual bool RemapCode(qk_vinst::TErrorRecord& error);
  virtual bool FinishBuildCompile(bool withRPC, DWORD high, char* errorText, DWORD& position);
  virtual bool RemapRPC(qk_vinst::TErrorRecord& error);
  virtual bool Initialize(qk_vinst::TErrorRecord& error);
  virtual bool Run(DWORD high, char* errorText);
  virtual void Stop(BYTE mode);
  virtual void Finalize(BYTE mode);
  virtual bool GenerateBlock(DWORD high, char* errorText, DWORD index);
  virtual bool Generate(DWORD high, char* errorText, DWORD mode, qk_expr::CSourceTextBuffer* buffer);
  virtual bool ConvertTextToTokens(DWORD high, char* errorText, qk_expr::CSourceTextBuffer* text,
                                   qk_expr::CSourceTextBuffer* tokens);

  // --- Progress bar ---------------------------------------------------------------------
  virtual void CreateBar(DWORD titleHigh, const char* title, DWORD textHigh, const char* text, DWORD unitHigh,
                         const char* unit, DWORD total);
  virtual void DestroyBar();
  virtual void SetBarPosition(DWORD position);
  // Line information and breakpoints: this compiler keeps none.
  virtual void AddLineInfo(DWORD kind, DWORD owner, DWORD firstLine, DWORD lastLine, DWORD offset) {
    (void)kind, (void)owner, (void)firstLine, (void)lastLine, (void)offset;
  }
  virtual bool SetBreakpoint(DWORD line, qk_expr::CIdTreeElem*& element) {
    (void)line;
    element = nullptr;
    return false;
  }

  // --- Engine operations the compiler supplies (names.cpp) ---------------------------------
  qk_expr::CDataElement* IdentifyDataElement(DWORD errHigh, char* errBuf, DWORD nameHigh, const char* name,
                                             DWORD& foundSet) override;
  bool HaveBackup() override;
  // The answer of the compiler's own kernel while it has one: the step it
  // runs has begun on this thread and not finished.
  bool StepUnderWay() override;
  void AddCompileError2(INT sourceOffset, DWORD code, DWORD labelHigh, const char* label, DWORD msgHigh,
                        const char* msg) override;
  // Receiver names and calls between instruments (instrument_calls.cpp).
  DWORD RemapInstrument(DWORD ownerHandle, DWORD nameHigh, const char* name, bool flag, void* context,
                        DWORD textHigh, const char* text, DWORD& id) override;
  bool GetInstrumentName(DWORD instrumentId, qk_expr::TStr63_& name) override;
  bool IsInstrumentExternal(DWORD instrumentId) override;
  DWORD RegisterCalledMethod(DWORD instrumentId, DWORD sigHigh, const char* signature) override;
  DWORD GetInstrumentReceiverKind(DWORD instrumentId) override;
  bool RemapMethod(DWORD instrumentId, void* context, DWORD nameHigh, const char* procedureName,
                   const DWORD* callTypes, DWORD count, DWORD& callKind, bool tryFirstForm, DWORD& methodId,
                   DWORD sigHigh, char* signature, DWORD errHigh, char* errBuf) override;
  bool Call(DWORD instrumentId, void* context, DWORD methodId, qk_def::TValueArray arguments, DWORD count,
            qk_def::TValue& result, DWORD errHigh, char* errBuf) override;
  // Evaluates the arguments of a call into values (indexes: the element
  // index of each argument, when given); false when one fails (logged).
  bool Eval(qk_def::TValueArray values, qk_expr::TParameterArray parameters, INT* indexes, DWORD count, void* caller,
            void* procedure);
  // Eval, then Call with the caller's and the procedure's frames taken off
  // the engine for the call.
  bool EvalAndCall(DWORD instrumentId, DWORD methodId, qk_def::TValueArray values, void* parameters, INT* indexes,
                   DWORD count, qk_def::TValue& result, void* caller, void* procedure, DWORD errHigh,
                   char* errBuf) override;

  // --- Non-virtual ------------------------------------------------------------------------
  void SeekTo(DWORD offset);
  void ClearBlockDescription();
  // The buffer on top of the source stack, null when it is empty.
  qk_expr::CSourceTextBuffer* TopSource() const;
  DWORD SourceDepth() const { return DWORD(stack_.size()); }

  // --- Tokens (tokens.cpp) ----------------------------------------------------------------
  // The next token of the active text; peek leaves it unread.
  bool ReadUnprotectedToken(DWORD high, char* errorText, vtape::TToken& token, bool peek);
  // As ReadUnprotectedToken, but the protected closing word is never read:
  // it and every read after it fail with "Pokus o čtení za koncem kódu
  // přístroje".
  // The engine's parser reads through it too.
  bool ReadToken(DWORD high, char* errorText, vtape::TToken& token, bool peek) override;
  // Reports errorText, then consumes tokens up to one of the set.
  bool Recover(qk::ULONGLONG kinds, DWORD titleHigh, const char* title, DWORD high, char* errorText);
  // As Recover, stopping also before the identifier name1 or name2.
  bool RecoverId2(qk::ULONGLONG kinds, DWORD name1High, const char* name1, DWORD name2High, const char* name2,
                  DWORD titleHigh, const char* title, DWORD high, char* errorText);
  bool RecoverId(qk::ULONGLONG kinds, DWORD nameHigh, const char* name, DWORD titleHigh, const char* title,
                 DWORD high, char* errorText);
  // Whether the identifier id ends the item list of a data section.
  bool CheckAndReadOutDataSectionIdentifier(DWORD high, char* errorText, DWORD idHigh, const char* id,
                                            DWORD titleHigh, const char* title, DWORD expectedHigh,
                                            const char* expected, DWORD flags);
  // The instrument whose own text is compiled (the compiled instrument
  // unless it is the module's scheduler); null when there is none.
  qk_vinst::CInstrument* SingleCompiledInstrument() const;
  // Reports errorText and skips the faulty item of a data section.
  bool RecoverDataSectionId(DWORD high, char* errorText, DWORD titleHigh, const char* title,
                            DWORD expectedHigh, const char* expected, DWORD flags);
  // A type keyword token to its value type code.
  bool TokenToType(DWORD high, char* errorText, const vtape::TToken& token, DWORD& type);
  // Peeks the next token into Token: true when it is of the kind, else the
  // kind's expectation message; nothing consumed.
  bool CheckSomeToken(DWORD high, char* errorText, DWORD kind);
  // CheckSomeToken, and the token consumed on success (its text: TokenText).
  bool ReadSomeToken(DWORD high, char* errorText, DWORD kind);
  const char* TokenText() const { return tokenText_; }
  // A constant expression taken as a cardinal (the long real truncated
  // toward zero, its low 32 bits); the tree is kept unless the running
  // application is built.
  virtual bool ReadConstantExpressionToCardinal(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                                DWORD& result);
  // Further constant expression readers (constants.cpp): the expression
  // read as the type, evaluated at compile time; false with the message.
  virtual bool ReadConstantExpressionToBoolean(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                               BYTE& result);
  virtual bool ReadConstantExpressionToString(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                              DWORD resultHigh, char* result);
  virtual bool ReadConstantExpressionToValue(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                             qk_def::TValue& result);
  virtual bool ReadConstantExpressionToInteger(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                               INT& result);
  virtual bool ReadConstantExpressionToLongReal(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                                double& result);
  virtual bool ReadConstantExpressionToDString(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                               vdstr::TDStringA*& result);

  // --- The settings block (settings_block.cpp) ----------------------------------------------
  // Reads the block from behind `settings` to `end_settings` into
  // SettingsRecord, reporting errors and reading on behind them, then
  // applies the end-of-block rules (mainRecord: the main module's record,
  // null when this is the main module); false when the text ended inside
  // the block.
  bool ReadSettingsBlock(bool mainModule, const TSettingsRecord* mainRecord);
  // Appends the block as source text to the active buffer; false when a
  // real value cannot be written.
  bool GenerateSettingsBlock(DWORD high, char* errorText);
  // Applies the login settings of the main module: without login enabled
  // nobody needs to log in (level 0, name "none"); with it, an application
  // built to run gets its one user manager (qk_serv/users.h). Nothing
  // outside the main module.
  void SetupLogin(bool mainModule);
  // Disposes the backup storage the compiler has and, when the settings ask
  // for a backup, makes a new one (qk_bckp) and opens the module's backup
  // in it (reopen: anew, after its values could not be read); the status,
  // reported when it fails.
  DWORD SetupBackupStorage(bool reopen);

  // --- Constants (constants.cpp) ----------------------------------------------------------
  // The peeked token as a constant of the wanted value type (a literal or a
  // named constant, qualified by its module or not). False only when the
  // token cannot start a constant (message in errorText, nothing consumed);
  // errors of meaning are reported and the result stays true, and the
  // caller then consumes the token. constRef: kLiteral or the constant.
  bool TokenToConstantValue(DWORD high, char* errorText, vtape::TToken& token, DWORD wanted,
                            bool allowConstants, qk_def::TValue& value, DWORD& constRef);
  // The value's text for a literal, else the constant's name; always true.
  bool ConstantValueToString(DWORD high, char* errorText, const qk_def::TValue& value, DWORD constRef,
                             DWORD outHigh, char* out);
  // The constant element of a reference (null for kLiteral or an unknown one).
  qk_expr::CDataElement* ConstantElement(DWORD constRef) const;
  // A reference for a constant element (kept as long as the compiler).
  DWORD ConstantReference(qk_expr::CDataElement* element);

  // Source output into the active buffer (prepared by PrepareGenerate).
  void SetAddLine(DWORD line);
  void AddString(DWORD high, const char* text);
  void AddText(const char* text, DWORD length);
  void AddLine(DWORD high, const char* text);
  void AddIndentedLine(DWORD high, const char* text);
  void AddEOL();

  // --- Module files and names (names.cpp) ----------------------------------------------------
  // Finds the file of a module named in the project; on success name holds
  // its full path. extensionGiven: the name had an extension.
  bool ExpandExtensionAndFindPath(DWORD high, char* name, bool& extensionGiven);
  // The path of the source being compiled ("" when unknown).
  void GetFilePath(DWORD high, char* buf);
  // The same as a path record.
  TPathRecord GetFilePath2();
  // Its module name: file name without directory and extension, lower case.
  void GetModuleId(DWORD high, char* buf);
  qk_expr::TStr63_ GetModuleId2();
  // The written name of the element a reference denotes, in the form its
  // flags ask for (qualified, by alias, or plain); "" for the empty
  // reference. False for an element of another compiler; else true when
  // the name is not empty.
  bool GetDataElementName(qk_expr::TDELongHandle reference, DWORD high, char* buf);

 private:
  // Source generation (source_generation.cpp): one more object written;
  // the timers below a timer in ring order, depth first; a panel's
  // subordinates written in its order, depth first.
  void CountWritten();
  bool CollectTimers(DWORD high, char* errorText, qk_vinst::CInstrument* timer,
                     std::vector<qk_vinst::CInstrument*>& out);
  bool WritePanelContents(DWORD high, char* errorText, qk_vinst::CInstrument* panel);
  DWORD writtenObjects_ = 0;
  // The three updates of UpdateInstrument (round_trip.cpp).
  bool ReplaceInstrument(qk_vinst::TErrorRecord& error, DWORD requestFlags, qk_vinst::CInstrument* old,
                         qk_vinst::CInstrument* edited, qk_vinst::CInstrument*& updated);
  bool InsertInstrument(qk_vinst::TErrorRecord& error, DWORD requestFlags, qk_vinst::CInstrument* instrument,
                        DWORD place);
  bool RemoveInstrumentFromModule(qk_vinst::TErrorRecord& error, qk_vinst::CInstrument* instrument);

  struct TStackElem {
    qk_expr::CSourceTextBuffer* Buffer;
    bool SavedProtectedEnd;
  };
  std::vector<TStackElem> stack_;  // top last
  // The file shown by the view of the text buffer last pushed as the first
  // text ("" for any other buffer): GetFilePath's answer without a module
  // element.
  char rootTextPath_[kPathHigh + 1] = {};
  // Constant references index this table: a reference is 32 bits wide in
  // the readers' interfaces, an element pointer is not.
  std::vector<qk_expr::CDataElement*> constants_;
  char tokenText_[kTokenTextHigh + 1] = {};
};

}  // namespace qk_comp
