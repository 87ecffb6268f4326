// The data element base class: an identifier of the identifier tree that
// carries a value type, an initial value and the attributes common to all
// elements, the slots that the concrete element classes override, and the
// front operations through which every read and write of a value or an
// attribute passes (expressions, procedures, the remote-data server, the
// communicators): index checks, error texts with their prefixes, write
// modes, data events, sequence numbers for remote clients, historical
// reads, dead-band comparison and range adjustment.
//
// Ownership: an element owns its initial value, its attribute strings and
// values, its run data and its edit data; its tree owns the element.
// Threads: the thread of the engine (GUI), except EnterDataArea and
// LeaveDataArea, which guard the value for network and communicator
// threads. Errors: slots that can fail answer false (attribute slots 0)
// with one Czech message in the caller's buffer; the front operations
// prefix it ("Nelze přečíst element, " ...) and raise a run-time error
// only for elements of a running application (rtfRun). The typed attribute
// readers leave an evaluation by CEvaluateException; outside one they log
// their text and answer 0, false or "".
#pragma once

#include <atomic>
#include <cstdint>

#include "qk/types.h"
#include "qk_expr/idtree.h"
#include "qk_net/utc.h"
#include "qk_net/value.h"
#include "rtbase/storage.h"
#include "utilkit/dstring.h"
#include "views/vgr.h"

namespace qk_desc {
class CElementEnumerator;
}

namespace qk_expr {

// Kind bits of a data element (the kind itself is under kDEKindMask,
// qk_expr/reference.h).
// The lock flag of the element's data-area calls (EnterDataArea,
// StoreValueErrorString …): set when the caller holds the data area.
inline constexpr bool kDataAreaHeld = true;
inline constexpr bool kDataAreaNotHeld = false;

inline constexpr DWORD dkConst = 1u << 8;
inline constexpr DWORD dkExpression = 1u << 11;
inline constexpr DWORD dkArray = 1u << 16;
inline constexpr DWORD dkInput = 1u << 17;
inline constexpr DWORD dkOutput = 1u << 18;
inline constexpr DWORD dkVar = 1u << 19;
inline constexpr DWORD dkArchived = 1u << 21;
inline constexpr DWORD dkAlarmed = 1u << 22;
inline constexpr DWORD dkRemote = 1u << 23;
inline constexpr DWORD dkSystem = 1u << 25;
inline constexpr DWORD dkInputOnly = 1u << 26;
inline constexpr DWORD dkDataFlow = 1u << 27;
inline constexpr DWORD dkDataFlowArray = 1u << 28;
inline constexpr DWORD dkReadableOnDemand = 1u << 29;

// RTFlags bits of a data element (rtfSectionSelf, rtfEdit and rtfRun are
// the tree's, qk_expr/idtree.h).
inline constexpr DWORD rtfMarkRefused = 1u << 1;
inline constexpr DWORD rtfPassive = 1u << 2;
inline constexpr DWORD rtfBackuped = 1u << 3;
inline constexpr DWORD rtfModulo = 1u << 4;
inline constexpr DWORD rtfActivateOnChange = 1u << 5;
inline constexpr DWORD rtfStoreChanges = 1u << 6;     // stores detect changes
inline constexpr DWORD rtfFlowWrites = 1u << 7;       // data flow on: writes detect changes
inline constexpr DWORD rtfTrackAttributes = 1u << 9;  // data flow on: attribute changes are tracked
inline constexpr DWORD rtfChangeProcs = 1u << 10;
inline constexpr DWORD rtfChangeOrCommProcs = 1u << 11;
inline constexpr DWORD rtfSource2 = 1u << 12;
inline constexpr DWORD rtfSource4 = 1u << 13;
inline constexpr DWORD rtfRestricted = 1u << 15;
inline constexpr DWORD rtfBackupedDefault = 1u << 16;
inline constexpr DWORD rtfBackupedAtRun = 1u << 17;
inline constexpr DWORD rtfModuloDefault = 1u << 18;
inline constexpr DWORD rtfModifiedExternally = 1u << 19;
inline constexpr DWORD rtfHistoryPending = 1u << 20;
inline constexpr DWORD rtfTextReader = 1u << 22;
inline constexpr DWORD rtfHasContainer = 1u << 23;  // a section with a common container
inline constexpr DWORD rtfCommunicated = 1u << 26;

// StateFlags bits of a data element (and of a section).
inline constexpr DWORD sfImported = 1u << 0;
inline constexpr DWORD sfRemoteSection = 1u << 1;  // of a section: it is remote
// A source line uses the element (the compiler marks every element a name
// resolves to); an imported section drops the elements without it.
inline constexpr DWORD sfReferenced = 1u << 2;
inline constexpr DWORD sfUseCurrentValues = 1u << 3;
inline constexpr DWORD sfServerDriven = 1u << 4;
// An expression of the running application reads attributes of the
// element that its section asks of its server.
inline constexpr DWORD sfRemoteAttributesRead = 1u << 5;
inline constexpr DWORD sfFlowPassive = 1u << 6;
inline constexpr DWORD sfFlowActive = 1u << 7;
inline constexpr DWORD sfDataFlowOn = 1u << 8;
inline constexpr DWORD sfImportedOnly = 1u << 9;
inline constexpr DWORD sfColorMinusOne = 1u << 10;

// Scope word bits of a data element section (qk_attr/attributes.h reads
// and writes the scope keywords into them).
inline constexpr DWORD scSelectServerAutomatically = 1u << 3;
inline constexpr DWORD scImported = 1u << 12;
inline constexpr DWORD scExported = 1u << 13;
inline constexpr DWORD scImportedNoBackup1 = 1u << 20;
inline constexpr DWORD scImportedNoBackup2 = 1u << 21;
inline constexpr DWORD kDefaultScopeMask = 0x60007000;

// The write mode word passed to slots 50 and 51.
inline constexpr DWORD smDefaultSource = 1u << 0;
inline constexpr DWORD smSource2 = 1u << 1;
inline constexpr DWORD smSource4 = 1u << 2;
inline constexpr DWORD smSource8 = 1u << 3;
inline constexpr DWORD smOutputChosen = 1u << 4;
inline constexpr DWORD smDetectChanges = 1u << 16;
inline constexpr DWORD smAssign = 1u << 18;
inline constexpr DWORD smCompare = 1u << 19;
inline constexpr DWORD smOutputAlways = 1u << 20;
inline constexpr DWORD smOutputChanged = 1u << 21;
inline constexpr DWORD smNotifyCommunicator = 1u << 22;
inline constexpr DWORD kSourceBits = smSource2 | smSource4 | smSource8;
inline constexpr DWORD kSlotClearedBits = kSourceBits | smOutputChosen;
// Write sources (SetValueIndex).
inline constexpr DWORD wsInstrumentOption = 2;
inline constexpr DWORD wsInstrument = 4;
inline constexpr DWORD wsNoInstrument = 8;
// The engine's data-flow option: source-8 writes go out unconditionally.
inline constexpr DWORD kDataFlowSource8Always = 1u << 1;
// ExpressionExceptions bit: out-of-range indexes are clamped.
inline constexpr DWORD kClampIndexes = 1u << 4;
// Engine Flags bits the elements read and set.
inline constexpr DWORD efBuildsRunData = 1u << 2;
inline constexpr DWORD efBackupReadFailed = 1u << 21;

// The index that means the whole element.
inline constexpr INT kWholeElement = 0x7FFFFFFF;

// The time code of a period or time-out that is not given.
inline constexpr DWORD kUndefinedTime = 0xFFFFFFFEu;

// Data event codes.
enum TDataEventCode : DWORD {
  decActivate = 0,
  decStartup = 1,
  decTerminate = 2,
  decChangeAfterStore = 3,
  decChangeFromKernel = 4,
  decWriteRequest = 5,
  decChangeAfterWrite = 6,
  decTimeout = 7,
  decCommunicated = 8,
};

// The bit of a data event code in CDataElement::BoundEvents, and the
// events of a change, which have receivers besides procedures.
constexpr DWORD DataEventBit(DWORD code) { return code < 32 ? 1u << code : 0; }
inline constexpr DWORD kChangeDataEvents =
    DataEventBit(decChangeAfterStore) | DataEventBit(decChangeFromKernel) | DataEventBit(decChangeAfterWrite);

// The event procedures of an element, in the order of EventProcIds.
inline constexpr DWORD epActivate = 0;
inline constexpr DWORD epChange = 1;
inline constexpr DWORD epTimeout = 2;
inline constexpr DWORD epCommunicated = 3;
inline constexpr DWORD epWriteRequest = 4;
inline constexpr DWORD kEventProcCount = 5;

// Historical read requests and results.
inline constexpr DWORD hrValueAt = 6;
inline constexpr DWORD hrNearest = 13;
inline constexpr DWORD hrPrevious = 16;
inline constexpr DWORD hrNext = 32;
inline constexpr DWORD hrRange = 64;
inline constexpr DWORD hrNoValue = 0x212004EB;
inline constexpr DWORD hrPending = 0x61201403;
inline constexpr DWORD hrRemoteNoHistory = 0x2749;
// Measurements of the project manager's profiling counters.
inline constexpr DWORD kMeasureHistoryRead = 9;
inline constexpr DWORD kMeasureHistorySequential = 10;
inline constexpr DWORD kMeasureHistoryPending = 11;

// Element chains and the link a chain kind uses.
inline constexpr DWORD dechActivate = 0;
inline constexpr DWORD dechChange = 2;
inline constexpr DWORD dechBackup = 4;

// A chain link that is in no chain.
inline CIdTreeElem* const kNotChained = reinterpret_cast<CIdTreeElem*>(~std::uintptr_t(0));

class CDEEditData;
class COnChangeActivatedReceivers;
class CDataElement;
class CDataElementSection;
class CHistoricalValueInfo;
struct TSequentialState;
struct TExprTreeRecord;

// SetChainNext's value for "not in the chain".
inline CDataElement* const kNotChainedElement = reinterpret_cast<CDataElement*>(~std::uintptr_t(0));

// Failure codes with which a data element read leaves an evaluation.
inline constexpr DWORD eeIndexOutOfRange = 1;
inline constexpr DWORD eeAttributeRead = 5;
inline constexpr DWORD eeIndexType = 9;

// The exception that ends an evaluation (the evaluator catches it and
// makes its value a failed one). For eeIndexOutOfRange it names the
// element, the index and the attribute.
struct CEvaluateException {
  DWORD Code = 0;
  CDataElement* Element = nullptr;
  INT Index = 0;
  DWORD Attribute = 0;
};

struct TStr255_ {
  char Text[256];
};

using TTime64 = qk::ULONGLONG;

class CDataElement : public CIdTreeElem {
 public:
  // First, right behind the tree's RTFlags: what every store reads (the
  // dead band and the range its values are clipped to) lies beside the
  // flags it sets, so a stream of stores touches one or two lines of each
  // element object, not four.
  qk_def::TValue* DeadBand = nullptr;
  qk_def::TValue* LoRange = nullptr;
  qk_def::TValue* HiRange = nullptr;
  DWORD Type = 0;            // value type code; 0 not given yet, 13 untyped
  DWORD ChannelNumber = 0;
  qk_def::TValue InitValue{};  // for Type 12: element type (1 byte) and length (16 bits) in the data
  vdstr::TDStringA* Comment = nullptr;
  vdstr::TDStringA* Mask = nullptr;
  INT Color = -1;
  void* Font = nullptr;
  vdstr::TDStringA* User0 = nullptr;
  vdstr::TDStringA* User1 = nullptr;
  qk_def::TValue* LoLimit = nullptr;
  qk_def::TValue* HiLimit = nullptr;
  CDEEditData* PEditData = nullptr;
  INT BackupIndex = -1;
  // The run-time flags that clients of a served section ask for (the
  // change detection and tracking bits of RTFlags), set by a connection's
  // thread while the engine's thread reads RTFlags: they live in a word of
  // their own, read and set only through RemoteUse and SetRemoteUse, so the
  // engine's word has one writer.
  DWORD RemoteUseFlags = 0;
  COnChangeActivatedReceivers* PReceivers = nullptr;
  CIdTreeElem* PNextToActivateOrInitialize = kNotChained;
  CIdTreeElem* PNextInSectionToBackup = kNotChained;
  std::uintptr_t VSequence = 0;  // a number, or for an array a block of numbers
  std::uintptr_t ASequence = 0;
  DWORD EventProcIds[kEventProcCount] = {kNoHandle, kNoHandle, kNoHandle, kNoHandle, kNoHandle};
  // The data events (bit DataEventBit(code)) that have an own or a section
  // procedure: NotifyDataEvent leaves an event whose bit is clear at once,
  // after its receivers, with no call. None at construction, as no id is
  // bound; UpdateBoundEvents sets it from the ids.
  DWORD BoundEvents = 0;

  CDataElement() = default;

  // --- Identifier slots -------------------------------------------------------
  DWORD GetIdKind() override;
  // Releases the initial value, the attribute strings and values and the
  // receiver list, then the identifier's Done. Edit and run data are
  // released by their own slots.
  void Done() override;
  DWORD CreateEditData() override;
  void DestroyEditData() override;
  DWORD CreateRunData() override;
  void DestroyRunData() override;
  // Binds the element's own event procedures and sets the handler bits
  // and BoundEvents.
  void RemapMethods(CIdSection* section) override;
  // Sets BoundEvents from the own ids and those of the section's event
  // table. Every writer of EventProcIds, or of a section's data event
  // slots, calls it for the elements concerned (the binding does).
  void UpdateBoundEvents();

  // --- Slots 20-73 with their base behaviour ------------------------------------
  virtual void FillMandatoryAttributes() {}                      // 20
  virtual void InitElement(CDataElementSection* section);        // 21
  virtual vgr::TIcon GetIconOfKind() { return nullptr; }         // 22
  virtual vgr::TIcon GetIconOfType();                            // 23
  virtual vgr::TIcon GetIcon() { return nullptr; }               // 24
  virtual void GetArrayRange(INT& low, INT& high) {              // 25: unchanged
    (void)low;
    (void)high;
  }
  virtual bool IsValidIndex(INT) { return true; }                // 26
  // Whether the element has the attribute; 31 value and 133 write_value
  // give the element's type. A refusal assigns the reason to msg.
  virtual bool IsValidAttribute(DWORD high, char* msg, DWORD attribute, DWORD& type);  // 27
  virtual void StoreBackupArraySectionDescriptor(DWORD) {}       // 28
  virtual void FetchBackupArraySectionDescriptor(DWORD&) {}      // 29
  // The section's container's time-out, else the engine's default
  // (kUndefinedTime without an engine).
  virtual DWORD GetInputTimeout(CDataElementSection* section);   // 30
  virtual DWORD GetOutputTimeout(CDataElementSection* section);  // 31
  virtual bool GetPeriod1(DWORD& period, DWORD& offset);         // 32: no period
  virtual bool GetPeriod2(DWORD& period, DWORD& offset);         // 33
  virtual void SetNextTime1(TTime64 time);                       // 34: not to be called
  virtual void SetNextTime2(TTime64 time);                       // 35: not to be called
  virtual bool IsNextTimeLE1(TTime64, TTime64, TTime64&) { return false; }  // 36
  virtual bool IsNextTimeLE2(TTime64, TTime64, TTime64&) { return false; }  // 37
  virtual void IncrementNextTime1(TTime64 now, TTime64 limit, TTime64& next, bool flag);  // 38: not to be called
  virtual void IncrementNextTime2(TTime64 now, TTime64 limit, TTime64& next, bool flag);  // 39: not to be called
  virtual void SwitchDataFlow(bool on, bool keep, bool local);   // 40
  // Element chains: chains 0 and 2 link through
  // PNextToActivateOrInitialize, chain 4 through PNextInSectionToBackup;
  // other chains have no link here. IsChained answers for chains 0 and 2
  // only. GetChainNext is false at the end of the chain and for an element
  // that is not in it.
  virtual bool IsChained(DWORD chain);                                   // 41
  virtual void SetChainNext(DWORD chain, CDataElement* next);            // 42
  virtual bool GetChainNext(DWORD chain, CDataElement*& next);           // 43
  virtual bool MarkErrorString(DWORD, char*, INT, DWORD, qk::BYTE&) { return false; }           // 44
  virtual bool MarkArrayErrorString(DWORD, char*, INT, INT, DWORD, qk::BYTE&) { return false; }  // 45
  virtual void GetCommunicationInfo(INT, DWORD& info) { info = 1; }     // 46
  virtual void EnterDataArea(bool) {}                                    // 47
  virtual void LeaveDataArea(bool) {}                                    // 48
  // 49-52: the value slots; the base has no value (not to be called).
  virtual bool GetValueErrorString(DWORD high, char* msg, qk_def::TValue& value, INT index);  // 49
  virtual bool StoreValueErrorString(DWORD high, char* msg, const qk_def::TValue& value, INT index, DWORD mode,
                                     bool* changed, bool lock);  // 50: forwards to 51
  virtual bool SetValueErrorString(DWORD high, char* msg, const qk_def::TValue& value, INT index, DWORD mode,
                                   bool* changed);  // 51
  virtual bool PeekValueErrorString(DWORD high, char* msg, qk_def::TValue& value, INT index,
                                    bool flag);  // 52: forwards to 49
  // 53, 54: 1 done, 0 failed with a reason, 2 not this class's attribute.
  virtual DWORD GetAttributeErrorString(DWORD high, char* msg, qk_def::TValue& value, INT index,
                                        DWORD attribute);  // 53
  virtual DWORD SetAttributeErrorString(DWORD high, char* msg, const qk_def::TValue& value, INT index,
                                        DWORD attribute);  // 54
  // Not archived: only the engine's current time stamp has a value.
  virtual DWORD GetHistoricalValue(qk_def::TValue* value, INT index, DWORD request, const qk_def::CUTC& time,
                                   TSequentialState* state, DWORD& count, CHistoricalValueInfo* info);  // 55
  virtual bool GetPValue(INT, qk_def::TValue*&, bool&) { return false; }  // 56
  virtual void StartRTTCounting(DWORD) {}                                // 57
  virtual void StopRTTCounting(DWORD) {}                                 // 58
  virtual double GetReal(DWORD& error) {                                 // 59
    (void)error;
    return 0.0;
  }
  virtual bool GetBoolean(DWORD& error) {                                // 60
    (void)error;
    return false;
  }
  virtual void GetString(vdstr::TDStringA*& str, DWORD& error) {         // 61
    (void)str;
    (void)error;
  }
  virtual double GetArrayIndexReal(INT, DWORD&) { return 0.0; }          // 62
  virtual bool GetArrayIndexBoolean(INT, DWORD&) { return false; }       // 63
  virtual void GetArrayIndexString(INT, vdstr::TDStringA*&, DWORD&) {}   // 64
  // 65-69, 72, 73: reading and describing declarations
  // (element_declaration.cpp). The head of a scalar: with flags bit 6 the
  // type keyword, with bit 7 nothing; arrays and the positional form are
  // the subclasses' (the base refuses them).
  virtual bool ReadScalarHead(DWORD high, char* msg, DWORD flags);       // 65
  virtual bool ReadArrayHead(DWORD high, char* msg, DWORD flags);        // 66
  // One attribute's value (listPosition -1 and remove false while reading
  // source): 1 read, 0 failed with the reason in msg.
  virtual DWORD ReadAttributeData(DWORD high, char* msg, DWORD attribute, INT listPosition, bool remove);  // 67
  virtual bool ReadSelfPositional(DWORD high, char* msg);                // 68
  // Completes the element (container: the section's common container,
  // which also checks the section's scope, servers and client access).
  virtual DWORD ReadFinished(CDataElementSection* section, bool container);  // 69
  virtual DWORD ExternalsSolved(bool) { return 0; }                      // 70
  virtual void DescribeSpecificAttributes(DWORD, qk_desc::CElementEnumerator*) {}  // 71
  // Appends the attribute's current text (capacity high + 1); nonzero when
  // it wrote one. isDefault: the text is the attribute's default.
  virtual DWORD DescribeAttributeData(DWORD attribute, DWORD flags, qk_desc::CElementEnumerator* enumerator,
                                      bool& isDefault, DWORD high, char* text);  // 72
  // Edit flags of the attribute in bits 24-31 (bit 25: not editable in place).
  virtual DWORD GetAttributeEditInfo(DWORD attribute, DWORD flags);  // 73

  // --- Reading a declaration (element_declaration.cpp) ---------------------------
  // The rest of a declaration after the name: the head, then ";", a
  // positional list after "," (flags bit 3) or a brace block.
  bool ReadSelf(DWORD high, char* msg, DWORD flags);
  // Attribute assignments up to "}" (not consumed). Attribute errors are
  // reported as compile errors and reading goes on after the next ";".
  bool ReadAttributesChain(DWORD high, char* msg, bool forSection, bool editing);
  // Seconds (a constant expression, kept in expression) or "infinite"
  // (ms := 0xFFFFFFFF, no expression).
  bool ReadTimeAttribute(DWORD high, char* msg, TExprTreeRecord*& expression, DWORD& ms);
  // found: a "," followed and was consumed; false only when no token could
  // be read.
  bool CheckAndReadComma(DWORD high, char* msg, bool& found);
  bool IsAttributeGiven(DWORD attribute);
  void SetAttributeGiven(DWORD attribute, bool given);

  // --- Editing attributes (the declaration reader and describer build
  // these; until then they refuse with ecGenericCompileError) ----------------
  DWORD SetAttributeData(DWORD purpose, DWORD attribute, INT index, char* text, bool& flag);
  DWORD ResetAttributeData(DWORD purpose, DWORD attribute, INT index, bool& flag);
  DWORD CopyAttributes(CDataElement* other, bool& flag);
  DWORD DescribeAttributes(DWORD flags, qk_desc::CElementEnumerator* enumerator);
  // One attribute to the enumerator, filtered by the describe flags.
  void DescribeAttribute(DWORD attribute, DWORD flags, qk_desc::CElementEnumerator* enumerator);
  // Text helpers, appending to text (capacity high + 1): the head (name and
  // type, array bounds from the two expressions), an expression's text
  // (false for none), a time ("infinite" for 0xFFFFFFFF).
  bool DescribeHead(DWORD high, char* text, TExprTreeRecord* low, TExprTreeRecord* highIndex);
  // The text of an attribute a common container describes as given by its
  // section, made afresh from the section (scope, the input time-out in
  // seconds, the module's data source); other attributes keep text.
  void SectionLevelText(DWORD attribute, CDataElementSection* section, DWORD high, char* text);
  bool DescribeExpression(DWORD high, char* text, DWORD, TExprTreeRecord* expression);
  bool DescribeTimeMS(DWORD high, char* text, DWORD, DWORD ms, TExprTreeRecord* expression);
  // The element's declaration as source text (emptied first, except for a
  // section's common container, whose text is appended).
  DWORD ToString(DWORD high, char* text, DWORD flags) override;

  // --- Lifecycle and data ---------------------------------------------------------
  // The element's edit data, or the shared scratch record without rtfEdit.
  CDEEditData* EditData();
  static CDEEditData& ScratchEditData();
  // Whether slot is one of the scratch record's expression slots. The
  // scratch record is shared by every element outside edit mode and
  // outlives the engines that read into it, so it keeps no expression: a
  // tree read for it is freed at once.
  static bool IsScratchExpressionSlot(TExprTreeRecord* const* slot);
  void SetComment(DWORD high, const char* text);
  void SetCommentAddress(const char* chars, DWORD count);
  void GetComment(DWORD high, char* buf);
  // The element's section as a data element section (null for none).
  CDataElementSection* DataSection();
  // Every writer of the element's period or offset (of either timing) calls
  // this after the write: it moves the TimingRevision of the data section
  // listing the element, so that a scheduler timing it reads it again.
  void TimingChanged();
  bool IsArray() const { return (Kind & dkArray) != 0; }
  bool IsBackuped() const;

  // --- Names ------------------------------------------------------------------------
  void GetDisplayNameIndex(INT index, DWORD high, char* buf);
  void GetDisplayNameIExpr(TExprTreeRecord* indexExpr, DWORD high, char* buf);
  // flags bit 0 long identifier, bit 1 the alias, bit 2 "this".
  void GetWriteName(DWORD flags, bool append, DWORD high, char* buf);
  TStr128_ GetWriteName2(DWORD flags);
  void GetWriteNameIndex(DWORD flags, INT index, bool append, DWORD high, char* buf);
  void GetWriteNameIExpr(DWORD flags, TExprTreeRecord* indexExpr, bool append, DWORD high, char* buf);

  // --- Indexes ---------------------------------------------------------------------
  // True with result := index when slot 26 accepts it; else the
  // out-of-range text is logged, the engine's last error set, and with the
  // clamp setting the nearest bound is the result (true).
  bool CheckIndex(INT index, INT& result, void* caller, void* procedure);

  // --- Sequence numbers ---------------------------------------------------------------
  void IncVSequenceNumber(INT index);
  void SetUpdateVSequenceNumber(INT index, DWORD number);
  bool CheckUpdateV(bool whole, INT index, DWORD number);
  bool CheckUpdateVIndex(bool whole, INT index, DWORD number);
  void IncASequenceNumber(INT index);
  void SetUpdateASequenceNumber(INT index, DWORD number);
  bool CheckUpdateA(bool whole, INT index, DWORD number);
  bool CheckUpdateAIndex(bool whole, INT index, DWORD number);

  void StartRTTCountingInternal(DWORD bit);
  void StopRTTCountingInternal(DWORD bit);

  // --- Value access ------------------------------------------------------------------
  bool GetValueIndex(qk_def::TValue& value, INT index, DWORD attribute, void* caller);
  bool SetValueIndex(const qk_def::TValue& value, INT index, DWORD attribute, void* caller);
  bool GetValueIExpr(qk_def::TValue& value, TExprTreeRecord* indexExpr, DWORD attribute, void* caller,
                     void* procedure);
  bool SetValueIExpr(const qk_def::TValue& value, TExprTreeRecord* indexExpr, DWORD attribute, void* caller,
                     void* procedure);
  bool PeekValueIndex(qk_def::TValue& value, INT index, bool flag);
  // The write source of a write made by the caller instrument (null: none).
  DWORD WriteSource(void* caller) const;

  // Typed attribute readers of compiled expressions.
  double GetAttributeReal(INT index, DWORD attribute);
  bool GetAttributeBoolean(INT index, DWORD attribute);
  void GetAttributeString(INT index, DWORD attribute, vdstr::TDStringA*& str);
  double GetArrayIExprReal(TExprTreeRecord* indexExpr, DWORD attribute, DWORD& error, void* caller,
                           void* procedure);
  bool GetArrayIExprBoolean(TExprTreeRecord* indexExpr, DWORD attribute, DWORD& error, void* caller,
                            void* procedure);
  void GetArrayIExprString(TExprTreeRecord* indexExpr, DWORD attribute, vdstr::TDStringA*& str, DWORD& error,
                           void* caller, void* procedure);

  // Internal setters of the communicators, the remote-data server and the
  // expressions.
  bool StoreValueErrorStringInternal(DWORD high, char* msg, const qk_def::TValue& value, INT index, bool* changed,
                                     bool external, bool special, bool lock);
  bool SetValueErrorStringInternal(DWORD high, char* msg, const qk_def::TValue& value, INT index, DWORD mode,
                                   bool external);
  bool SetAttributeErrorStringInternal(DWORD high, char* msg, const qk_def::TValue& value, INT index,
                                       DWORD attribute, bool external, bool noCompare);
  // The element that an alias stands for (the element itself otherwise).
  CDataElement* AliasTarget();
  // The steps of StoreValueErrorStringInternal around the store itself, for
  // callers that resolved the element's slot beforehand: store(mode, report)
  // stores the value (slot 50's work, report as slot 50's changed) and is
  // called inside the element's data area, so it stores as one whose caller
  // holds it (kDataAreaHeld); lock set: the caller holds the data area
  // already. target is the element an alias stands for (the element itself
  // otherwise). After a store, the element and its target are marked as
  // modified externally or not (inside their data areas, since a store may
  // come from a connection's thread), and a change counts the target's
  // sequence number up and raises its data event, outside the data area.
  template <class TStore>
  bool StoreWithSteps(TStore&& store, CDataElement* target, INT index, bool* changed, bool external, bool special,
                      bool lock);
  // The part of StoreWithSteps inside the element's data area, for callers
  // that hold it across several stores: the mode, the store and the
  // element's own mark (not its target's). reported: the store asked for a
  // comparison and the value changed; the caller then calls ChangedByStore
  // on the target once it has left the data area.
  template <class TStore>
  bool StoreInDataArea(TStore&& store, bool* changed, bool external, bool special, bool& reported);
  // What a reported change does, outside the data area: the sequence number
  // of the index counts up, the data event "change after a store" is raised
  // and waiting clients are woken.
  void ChangedByStore(INT index, bool external) {
    IncVSequenceNumber(index);
    NotifyDataEvent(decChangeAfterStore, index, false, false, 0, external);
    CheckIfClientsShouldBeNotified();
  }
  // The run-time flags where another thread may read them (a driver's
  // thread asks whether attributes are tracked): the engine's thread
  // changes them as a whole word and other threads load it whole.
  DWORD LoadRTFlags() const {
    return std::atomic_ref<DWORD>(const_cast<DWORD&>(RTFlags)).load(std::memory_order_relaxed);
  }
  void SetRTFlags(DWORD bits) { std::atomic_ref<DWORD>(RTFlags).fetch_or(bits, std::memory_order_relaxed); }
  void ClearRTFlags(DWORD bits) { std::atomic_ref<DWORD>(RTFlags).fetch_and(~bits, std::memory_order_relaxed); }
  // The bits of RTFlags that a served section's clients asked for; any
  // thread. A client's use is never taken back while the element runs.
  DWORD RemoteUse() const {
    return std::atomic_ref<DWORD>(const_cast<DWORD&>(RemoteUseFlags)).load(std::memory_order_relaxed);
  }
  void SetRemoteUse(DWORD bits) { std::atomic_ref<DWORD>(RemoteUseFlags).fetch_or(bits, std::memory_order_relaxed); }
  // The run-time flags that decide how a value or attribute change is
  // detected and passed on: the element's own and its clients'.
  DWORD UseFlags() const { return LoadRTFlags() | RemoteUse(); }
  // Sets or clears rtfModifiedExternally; the caller holds the data area.
  // Written only when it changes: a stream of received values, all marked
  // alike, then leaves the element's cache line clean.
  void MarkModifiedExternally(bool external) {
    const bool marked = (LoadRTFlags() & rtfModifiedExternally) != 0;
    if (external && !marked) SetRTFlags(rtfModifiedExternally);
    if (!external && marked) ClearRTFlags(rtfModifiedExternally);
  }
  // The run-time flags under which a store compares to detect a change.
  static constexpr DWORD kStoreDetectsChanges = rtfBackuped | rtfActivateOnChange | rtfStoreChanges | rtfChangeProcs;
  // Whether a store that is not asked for a change assigns without a
  // comparison: StoreMode answers smAssign then, so nothing is reported.
  bool StoresByAssignment() const { return DeadBand == nullptr && !(UseFlags() & kStoreDetectsChanges); }
  // The mode word a store (slot 50) and a write (slot 51) are called with.
  DWORD StoreMode(bool haveChanged, bool special) const {
    DWORD m = DeadBand ? smCompare : 0;
    if (UseFlags() & kStoreDetectsChanges) m = smDetectChanges;
    if (haveChanged || (m & (smDetectChanges | smCompare | smOutputChanged)))
      m |= smCompare;
    else
      m = smAssign;
    if (special) m |= smNotifyCommunicator;
    return m;
  }
  DWORD WriteMode(DWORD mode) const;
  static bool IsTrackedAttribute(DWORD attribute);

  // --- Marking (reading on demand) -----------------------------------------------------
  qk::BYTE MarkIndex(INT index, DWORD mark, void* caller);
  qk::BYTE MarkIExpr(TExprTreeRecord* indexExpr, DWORD mark, void* caller, void* procedure);
  qk::BYTE MarkIExprInternal(bool force, TExprTreeRecord* indexExpr, DWORD mark, void* caller, void* procedure);
  qk::BYTE MarkRangeIndex(INT low, INT high, DWORD mark, void* caller);
  qk::BYTE MarkRangeIExpr(TExprTreeRecord* lowExpr, TExprTreeRecord* highExpr, DWORD mark, void* caller,
                          void* procedure);

  // --- Historical values --------------------------------------------------------------
  DWORD GetHistoricalValueInternal(qk_def::TValue* value, INT index, DWORD request, const qk_def::CUTC& time,
                                   TSequentialState* state, DWORD& count, CHistoricalValueInfo* info);
  DWORD GetHistoricalValueIndexTime(qk_def::TValue& value, INT index, const qk_def::CUTC& time, DWORD& count,
                                    CHistoricalValueInfo& info, void* caller);
  DWORD GetHistoricalValueIndexStep(qk_def::TValue& value, INT index, DWORD steps, DWORD& count,
                                    CHistoricalValueInfo& info, void* caller);
  DWORD GetNearestHistoricalValuesIndexTime(INT index, const qk_def::CUTC& time, DWORD& count,
                                            CHistoricalValueInfo& info, void* caller);
  DWORD GetRangeOfHistoricalValuesIndex(INT index, DWORD& count, CHistoricalValueInfo& info, void* caller);
  DWORD GetPrevHistoricalValueIndex(qk_def::TValue& value, INT index, TSequentialState& state, DWORD& count,
                                    CHistoricalValueInfo& info, void* caller);
  DWORD GetNextHistoricalValueIndex(qk_def::TValue& value, INT index, TSequentialState& state, DWORD& count,
                                    CHistoricalValueInfo& info, void* caller);
  DWORD GetHistoricalValueIExprTime(qk_def::TValue& value, TExprTreeRecord* indexExpr, const qk_def::CUTC& time,
                                    DWORD& count, CHistoricalValueInfo& info, void* caller, void* procedure);
  DWORD GetHistoricalValueIExprStep(qk_def::TValue& value, TExprTreeRecord* indexExpr, DWORD steps, DWORD& count,
                                    CHistoricalValueInfo& info, void* caller, void* procedure);
  DWORD GetNearestHistoricalValuesIExprTime(TExprTreeRecord* indexExpr, const qk_def::CUTC& time, DWORD& count,
                                            CHistoricalValueInfo& info, void* caller, void* procedure);
  DWORD GetRangeOfHistoricalValuesIExpr(TExprTreeRecord* indexExpr, DWORD& count, CHistoricalValueInfo& info,
                                        void* caller, void* procedure);
  DWORD GetPrevHistoricalValueIExpr(qk_def::TValue& value, TExprTreeRecord* indexExpr, TSequentialState& state,
                                    DWORD& count, CHistoricalValueInfo& info, void* caller, void* procedure);
  DWORD GetNextHistoricalValueIExpr(qk_def::TValue& value, TExprTreeRecord* indexExpr, TSequentialState& state,
                                    DWORD& count, CHistoricalValueInfo& info, void* caller, void* procedure);

  // --- Comparison, adjustment, display -----------------------------------------------
  bool CompareValuesUsingDeadBand(const qk_def::TValue& newValue, const qk_def::TValue& oldValue, bool& changed);
  bool AdjustValueToLimits(const qk_def::TValue& value, const qk_def::TValue& oldValue,
                           qk_def::TValue& adjusted);
  void GetDisplayString(const qk_def::TValue& value, DWORD high, char* buf);
  TStr255_ GetDisplayString2(const qk_def::TValue& value);

  // --- Data events ------------------------------------------------------------------------
  using CIdTreeElem::GetIdOfEventName;
  // The own procedure of the scheduler's system event index (-1: none).
  DWORD GetIdOfEventName(DWORD eventIndex);
  // Raises a data event: its receivers (instruments activated on change)
  // and the own and the section's procedure. An event that is no change
  // and has no bound procedure (a scheduled element's activation at every
  // period, as a rule) is decided here, on BoundEvents, without a call.
  void NotifyDataEvent(DWORD code, INT index, bool asBoolean, bool boolValue, DWORD cardValue, bool viaRPC) {
    if (!(BoundEvents & DataEventBit(code)) && !(kChangeDataEvents & DataEventBit(code))) return;
    RaiseDataEvent(code, index, asBoolean, boolValue, cardValue, viaRPC);
  }
  void RaiseDataEvent(DWORD code, INT index, bool asBoolean, bool boolValue, DWORD cardValue, bool viaRPC);
  DWORD FillParametersWithSelf(bool own, INT index, bool asBoolean, bool boolValue, DWORD cardValue);
  void CheckIfClientsShouldBeNotified();
  void RegisterInstrumentToNotify(void* instrument);

  // A tracked attribute of an element whose data flow is on changed: value
  // elements offer the index's read-data area to their communicator's
  // output queue. Nothing in the base.
  virtual void OfferAttributeChange(INT index) { (void)index; }

  // The result of the last historical read that reached the history (what
  // a read refused for its index answers).
  DWORD LastHistoryResult = 0;

 private:
  bool ReadIndexInternal(qk_def::TValue& value, INT index, DWORD attribute, void* caller, void* procedure);
  bool WriteIndexInternal(const qk_def::TValue& value, INT index, DWORD attribute, void* caller, void* procedure);
  // What both share: the index check, the access (index, message buffer),
  // and the failure raised under failText.
  template <std::size_t N, typename Access>
  bool AccessIndex(INT index, DWORD attribute, void* caller, void* procedure, const char (&failText)[N],
                   Access access);
  // The index an index expression gives (the whole element for a scalar or
  // without one); false when it failed (reported under prefix unless the
  // evaluation already did).
  bool IndexOfExpression(TExprTreeRecord* indexExpr, DWORD attribute, void* caller, void* procedure,
                         const char* prefix, DWORD prefixHigh, INT& index);
  bool ReadTypedAttribute(INT index, DWORD attribute, DWORD wanted, qk_def::TValue& value);
  bool ArrayIndexOfExpression(TExprTreeRecord* indexExpr, DWORD attribute, void* caller, void* procedure,
                              INT& index);
  qk::BYTE MarkChecked(INT index, DWORD mark, void* caller, void* procedure);
  DWORD HistoryIndex(qk_def::TValue* value, INT index, DWORD request, const qk_def::CUTC& time,
                     TSequentialState* state, DWORD& count, CHistoricalValueInfo& info, void* caller,
                     void* procedure);
  bool HistoryIndexOfExpression(TExprTreeRecord* indexExpr, void* caller, void* procedure, bool sequential,
                                INT& index, DWORD& result);
};

template <class TStore>
bool CDataElement::StoreInDataArea(TStore&& store, bool* changed, bool external, bool special, bool& reported) {
  const DWORD mode = StoreMode(changed != nullptr, special);
  bool local = false;
  bool* report = changed;
  if (report == nullptr && (mode & smCompare)) report = &local;
  if (report) *report = false;
  const bool stored = store(mode & ~kSlotClearedBits, report);
  if (stored) MarkModifiedExternally(external);
  reported = stored && report != nullptr && *report;
  return stored;
}

template <class TStore>
bool CDataElement::StoreWithSteps(TStore&& store, CDataElement* target, INT index, bool* changed, bool external,
                                  bool special, bool lock) {
  bool reported = false;
  EnterDataArea(lock);
  const bool stored = StoreInDataArea(store, changed, external, special, reported);
  LeaveDataArea(lock);
  if (!stored) return false;
  if (target != this) {
    target->EnterDataArea(lock);
    target->MarkModifiedExternally(external);
    target->LeaveDataArea(lock);
  }
  if (reported) target->ChangedByStore(index, external);
  return true;
}

// Ends an object made with utilkit::StorageNew and frees its storage.
template <class T>
void StorageDelete(T* object) {
  if (object == nullptr) return;
  object->~T();
  void* p = object;
  rtbase::StorageFree(p);
}

// Shared element texts.
inline constexpr DWORD kDisplayIndexHigh = 79;
inline constexpr DWORD kMessageHigh = 255;
inline constexpr DWORD kLongNameTextHigh = 128;
inline constexpr DWORD kAttributeTextHigh = 511;
// Describe flags: the attribute's value text only.
inline constexpr DWORD kDescribeValueOnly = 1u << 7;
// Describe flags the element classes test: source text (the head carries
// type, bounds and a constant's value), the complete list of a section's
// attributes, an attribute given at section level.
inline constexpr DWORD dseToString = 1u << 0;
inline constexpr DWORD dseSectionGiven = 1u << 10;
inline constexpr DWORD dseSectionLevel = 1u << 18;
// The source-text enumerator's layout bits (a brace block on one line).
inline constexpr DWORD dseSourceBlock = (1u << 3) | (1u << 4);
// Whether the text goes to source that is compiled again (the source text
// itself, or the brace block that copying reads): only such text carries
// login passwords; inspectors never show them.
inline bool DescribesSource(DWORD flags) { return (flags & (dseToString | dseSourceBlock)) != 0; }
// Edit flags of GetAttributeEditInfo: not editable in place, the other of
// a pair of exclusive attributes was given, an assignment failed, a choice
// of its own.
inline constexpr DWORD eiNotInPlace = 1u << 25;
inline constexpr DWORD eiOtherGiven = 1u << 26;
inline constexpr DWORD eiAssignFailed = 1u << 27;
inline constexpr DWORD eiOwnChoice = 1u << 31;
// GetWriteName flags.
inline constexpr DWORD kWriteNameLong = 1u << 0;
inline constexpr DWORD kWriteNameAlias = 1u << 1;
inline constexpr DWORD kWriteNameThis = 1u << 2;
// Appends ":" and the attribute's name (31 characters), or its number in
// decimal when the name table has none.
void AppendAttributeName(DWORD high, char* buf, DWORD attribute);
// Appends "[", the index expression's source text and "]".
void AppendIndexExpression(CDataElement* element, TExprTreeRecord* indexExpr, DWORD high, char* buf);
// Appends ":", " ", "(" as asked, the element's name with its index (or
// "[*]" for a whole array), ":" and the attribute's name, and ")".
void AppendSpaceAndName(DWORD high, char* buf, bool colon, bool space, bool paren, CDataElement* element,
                        INT index, DWORD attribute);
// Attributes that the server of an imported section gives its clients'
// elements: once, when a client connects (the declaration's attributes),
// or with each of their changes (IsAttributeServedWithChanges).
bool IsAttributeServedOnce(DWORD attribute);
bool IsAttributeServedWithChanges(DWORD attribute);
// "Index do pole mimo definovamý rozsah: name[index](instrument.procedure)".
void CreateArrayOutOfRangeMessage(DWORD high, char* buf, CDataElement* element, INT index, DWORD attribute,
                                  void* caller, void* procedure);

}  // namespace qk_expr
