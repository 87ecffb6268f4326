// Data element sections and the data element tree. A data element section
// holds the data elements of one "data" block of the application source;
// it adds its common container (the section's own element carrying the
// section attributes), the scope and data-flow words, its 35 event method
// ids with the parameter block the data events fill, the link to a remote
// section and its server list, the state of its retained-value backup and
// two links by which the scheduler chains sections. CDataSectionChain is
// that intrusive chain; CDataElementTree is the identifier tree of data
// sections, which creates them through the engine and queues new elements.
//
// Ownership: a section owns its common container, its server list and its
// argument values; a chain owns nothing. Threads: the GUI thread (compiler,
// scheduler, editors); nothing is locked. The scope word is atomic: a
// connection's thread marks in it that the section has clients, while the
// GUI thread reads its other bits. Errors: creation and attribute
// forwarding answer 0xE1201000 (ecGenericCompileError); backup reads
// answer the storage's code and mark the engine (efBackupReadFailed).
#pragma once

#include <atomic>

#include "qk/types.h"
#include "qk_desc/procedures.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/idtree.h"
#include "qk_expr/notify.h"
#include "qk_expr/runtime_links.h"
#include "qk_net/value.h"
#include "utilkit/list.h"

namespace qk_expr {

// Positions of the 35 event method ids of a section. The data events come
// in groups of three (Numerical, Logical, String).
inline constexpr DWORD seScalarActivate = 0;
inline constexpr DWORD seArrayActivate = 3;
inline constexpr DWORD seStartup = 6;
inline constexpr DWORD seTerminate = 7;
inline constexpr DWORD seSynchronizeStateChange = 8;
inline constexpr DWORD seServerDisconnect = 9;
inline constexpr DWORD seServerConnect = 10;
inline constexpr DWORD seScalarDataTimeout = 11;
inline constexpr DWORD seScalarDataCommunicated = 14;
inline constexpr DWORD seScalarDataChange = 17;
inline constexpr DWORD seScalarWriteRequest = 20;
inline constexpr DWORD seArrayDataTimeout = 23;
inline constexpr DWORD seArrayDataCommunicated = 26;
inline constexpr DWORD seArrayDataChange = 29;
inline constexpr DWORD seArrayWriteRequest = 32;
inline constexpr DWORD kSectionEventCount = 35;
// Value groups within a group of three.
inline constexpr DWORD vgNumerical = 0;
inline constexpr DWORD vgLogical = 1;
inline constexpr DWORD vgString = 2;

inline constexpr DWORD kSectionArgumentCount = 6;
// Scope word at construction.
inline constexpr DWORD kInitialScope = 0x200008;
// Section kind bits of data sections.
inline constexpr DWORD skHasAttributes = 1u << 5;   // the section may have a common container
inline constexpr DWORD skRemoteAttributes = 1u << 29;
// Flags of CreateSection: the section never has backup.
inline constexpr DWORD kCreateWithoutBackup = 0x100;
// Mode of a store of a retained value (write source 3).
inline constexpr DWORD kBackupStoreMode = 0x40000 | 3;
// Kind and flags of the common container's creation.
inline constexpr DWORD kContainerElementKind = 0x200001;
// A section link in no chain.
inline constexpr std::uintptr_t kSectionNotChained = ~std::uintptr_t(0);
inline constexpr DWORD kNoBackupWord = 0xFFFFFFFF;

class CDataElementSection : public CIdSection {
 public:
  CRemoteSectionLink* PRemoteSection = nullptr;
  vlist::CList* Servers = nullptr;  // server list elements, owned
  std::atomic<DWORD> Scope{kInitialScope};
  // Numbers the changes of its elements for remote clients: counted on the
  // window thread, read by the connections' threads.
  std::atomic<DWORD> ChangeCounter{0};
  DWORD UpdateMode = 0;
  DWORD BackupHandle = kNoBackupWord;
  DWORD BackupPosition = kNoBackupWord;
  DWORD BackupPeriod = kNoBackupWord;
  qk::ULONGLONG NextBackupTime = 0;
  CDataElementChain BackupChain;    // selector 4
  CDataElement* CommonContainer = nullptr;
  std::uintptr_t ChainLinks[2] = {kSectionNotChained, kSectionNotChained};
  DWORD FirstProcedureIndex = 0;
  void* FirstProcedure = nullptr;
  void* LastProcedure = nullptr;
  DWORD EventMethodIds[kSectionEventCount];
  DWORD HistoricalValueReadId = kNoHandle;
  DWORD ConnectedClients = 0;       // remote clients connected to the exported section
  // Counts the run-time writes of its elements' periods and offsets
  // (CDataElement::TimingChanged): the scheduler reads their timing again
  // when it moves.
  DWORD TimingRevision = 0;
  qk_def::TValue Arguments[kSectionArgumentCount] = {};
  TParameter Parameters[kSectionArgumentCount] = {};

  CDataElementSection* AsDataElementSection() override { return this; }

  CDataElementSection();

  // Disposes the common container, the server list and the arguments,
  // then the identifier section.
  void Done() override;
  // Each element's RemapMethods in index order.
  void RemapMethods(CIdSection* section) override;
  // Switches the section's and its elements' data flow (always 0).
  DWORD Initialize() override;

  virtual DWORD InitSection();
  // Runs a procedure through the engine's scheduler; -1 succeeds at once.
  // Without arguments the section's six argument values are passed.
  virtual bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result);
  virtual bool IdentifyEventProcedure(DWORD nameHigh, const char* name, DWORD sigHigh, const char* signature,
                                      DWORD& eventIndex, bool& flag1, bool& flag2, DWORD& word);
  virtual DWORD GetIdOfNativeName(DWORD nameHigh, const char* name, bool strict, DWORD sigHigh, char* signature);
  virtual void AssignEventMethodId(DWORD eventIndex, DWORD methodId) {
    (void)eventIndex;
    (void)methodId;
  }
  virtual void SwitchDataFlow(bool on, bool keep, bool local) {
    (void)on;
    (void)keep;
    (void)local;
  }
  virtual void DescribeProcedures(DWORD kinds, qk_desc::CProcedureEnumerator* enumerator);
  // Reads back the retained values of the section's elements.
  virtual DWORD ReadFinished();

  bool IsEmpty();
  bool IsBackuped();
  // The attributes the application reads from the section's elements: an
  // imported section of a running application hands them to its remote
  // section, which takes those its elements have (checked); otherwise
  // nothing.
  void RegisterInternallyUsedAttributes(const qk_clnt::TAttributeSet& attributes);
  // An expression reads the attribute of one of the section's elements:
  // an imported section of a running application hands the use to its
  // remote section; false (nothing) otherwise.
  bool RecordUsedAttribute(CDataElement* element, DWORD attribute);
  vgr::TIcon GetIconOfKind();
  // While edited with a container: forwarded to it; else ecGenericCompileError.
  DWORD SetAttributeData(DWORD purpose, DWORD attribute, INT index, char* text, bool& flag);
  DWORD ResetAttributeData(DWORD purpose, DWORD attribute, INT index, bool& flag);
  DWORD CopyAttributes(CDataElementSection* other, bool& flag);
  DWORD DescribeAttributes(DWORD flags, qk_desc::CElementEnumerator* enumerator);
  bool CreateCommonContainer(bool keep, CDataElement*& element);
  void CommonContainerRead(CDataElement* element);
};

// An intrusive chain of sections through one of their two links.
class CDataSectionChain {
 public:
  DWORD Selector = 0;
  CDataElementSection* First = nullptr;
  CDataElementSection* Last = nullptr;

  // A section already in this chain is left where it is.
  void Queue(CDataElementSection* section);
  void DequeueAll();
  bool Empty() const { return First == nullptr; }
  bool GetFirst(CDataElementSection*& section, bool remove);
  // False at the end and for a null current section.
  bool GetNext(CDataElementSection* current, CDataElementSection*& next, bool remove);

 private:
  std::uintptr_t& Link(CDataElementSection* s) { return s->ChainLinks[Selector & 1]; }
};

// The identifier tree of data sections.
class CDataElementTree : public CIdTree {
 public:
  CDataElementChain NewElements;  // selector 0

  CDataElementTree() { NewElements.Selector = dechActivate; }

  DWORD CreateSection(DWORD kind, DWORD reserved1, DWORD reserved2, DWORD flags, DWORD high, const char* name,
                      CIdSection*& section) override;
  void ElementAdded(CIdTreeElem* elem) override;
};

}  // namespace qk_expr
