// Identifier trees: every named object of an application (section, data
// element, module, alias) is an identifier element, and all elements of one
// compilation live in one tree. The tree is a balanced search tree ordered
// by name with the owning section as tie-break, and it keeps each section's
// elements in declaration order in the section's own array; the root
// section lists the sections in declaration order.
//
// Ownership: a tree owns every element it holds; deleting or disposing ends
// the element (Done) and frees its storage without running a destructor, so
// elements given to a tree are made with utilkit::StorageNew. Removing gives
// an element back still allocated. A section only lists its elements; an
// element owns its name.
//
// Handles: every element made (search keys excepted) holds a 32-bit handle
// of the core's handle table (qk_expr/handles.h) until its Done; the tree's
// handle operations go through that table and never through a pointer.
//
// Errors: names are passed as (highest index, characters); lookups of absent
// names give false (kNoHandle for GetHandle). The tree refuses an element
// equal to one it holds, and an addition or insertion without a section to
// go into, with false and the tree unchanged.
//
// Threads: trees are built and used on one thread (the thread of the
// compiler and the running application); they have no lock.
#pragma once

#include "qk/types.h"
#include "qk_expr/handles.h"
#include "qk_net/lwarray.h"
#include "utilkit/dstring.h"
#include "utilkit/tree.h"

namespace qk_comp {
class CCompiler;
}

namespace qk_expr {

using qk::DWORD;
using qk::INT;

// Bounded name results: 63, 128 and 31 characters and a terminator.
struct TStr63_ {
  char Text[64];
};
struct TStr128_ {
  char Text[129];
};
struct TStr31_ {
  char Text[32];
};

// Bits of GetIdKind: each class's value holds its base's bits.
inline constexpr DWORD ikIdentifier = 1u << 0;
inline constexpr DWORD ikAlias = 1u << 1;
inline constexpr DWORD ikSectionBase = 1u << 2;
inline constexpr DWORD ikSection = 1u << 3;
inline constexpr DWORD ikDataElement = 1u << 4;
inline constexpr DWORD ikLink = 1u << 5;
inline constexpr DWORD kIdKindElem = ikIdentifier;
inline constexpr DWORD kIdKindAlias = ikIdentifier | ikAlias;
inline constexpr DWORD kIdKindSection = ikIdentifier | ikSectionBase | ikSection;
inline constexpr DWORD kIdKindDataElement = ikIdentifier | ikDataElement;
inline constexpr DWORD kIdKindLink = ikIdentifier | ikDataElement | ikLink;

// RTFlags bits that the tree gives meaning to (the others are the data
// element's).
inline constexpr DWORD rtfSectionSelf = 1u << 0;
inline constexpr DWORD rtfEdit = 1u << 21;
inline constexpr DWORD rtfRun = 1u << 27;

// Kind bit: the element is known by its qualified name (its name is shared
// with an element of another section).
inline constexpr DWORD kKindQualifiedName = 1u << 14;

// Section kind bits the tree interprets.
inline constexpr DWORD skMember = 1u << 0;         // a member of the root section (every section)
inline constexpr DWORD skNew = 1u << 1;            // set by construction
inline constexpr DWORD skFilterByKind = 1u << 5;   // searches and enumerations also test Kind
inline constexpr DWORD skHidden = 1u << 28;        // not given by the section enumeration
inline constexpr DWORD skGlobal = 1u << 30;
inline constexpr DWORD kRootSectionKind = skMember | skGlobal;
inline constexpr DWORD kNewSectionKind = skNew;

// Tree kinds (set by the stack frame that holds the tree).
enum TIdTreeKind : DWORD {
  itkNone = 0,
  itkGlobal = 2,      // the engine's global identifiers
  itkInstrument = 3,  // an instrument's local identifiers
  itkProcedure = 4,   // a procedure's local data
};

// The longest name that a search can find: longer names sort by their
// first 64 characters only.
inline constexpr DWORD kSearchNameHigh = 63;

class CIdSection;
class CIdTree;
class CDataElementSection;
class CServerListElem;

class CIdTreeElem : public vtree::CIndexedAVLTreeElem {
 public:
  qk_comp::CCompiler* PExpressionEngine = nullptr;  // set when added to a tree
  vdstr::TDStringA* Id = nullptr;                   // owned; null or empty: unnamed
  CIdSection* Section = nullptr;                    // the section listing it
  DWORD OrderNumber = 0;
  DWORD Kind = 0;
  DWORD RTFlags = 0;
  DWORD StateFlags = 0;
  DWORD Handle = kNoHandle;
  // Of a section: counts the scheduler's preparations of its elements. A
  // preparation clears the due marks of all of them by moving it, and an
  // element's marks count only when they were set at the current count
  // (qk_data::CExpression::DueStamp). It fills the word beside Handle, so
  // no identifier grows for it; other identifiers leave it at 0.
  DWORD DuePreparation = 0;
  CIdTree* LinkedTree = nullptr;  // the tree the element is linked into

  CIdTreeElem();
  // Releases the handle and the name of an element that ends without Done
  // (one that never was in a tree); a tree ends its elements by Done only.
  virtual ~CIdTreeElem();

  // Tree order: name, then section (sections by their own order).
  INT Compare(vtree::CAVLTreeElem* other) override;
  // Frees the name, the per-phase data by RTFlags, takes the element out of
  // its section and gives back its handle.
  void Done() override;
  virtual DWORD GetIdKind();
  virtual bool HaveAlias(CIdTreeElem*& alias);
  virtual bool GetOwnSection(CIdSection*& section);
  // The element this identifier stands for (an alias: its target).
  virtual bool GetSelf(CIdTreeElem*& elem);
  virtual CIdTreeElem* GetSelf2();
  // Copies length characters into the name; a null pointer empties it. An
  // element linked into a tree is renamed through the tree (unlinked and
  // linked again), and keeps its name when the new one is taken.
  virtual void SetIdAddress(const char* chars, DWORD length);
  virtual void GetId(DWORD high, char* buf);
  virtual void GetIdAddress(const char*& chars, DWORD& length);
  virtual void GetLongId(DWORD high, char* buf);
  virtual DWORD ToString(DWORD high, char* buf, DWORD mode);
  virtual DWORD CreateReadData();
  virtual void DestroyReadData();
  virtual DWORD CreateEditData();
  virtual void DestroyEditData();
  virtual DWORD CreateRunData();
  virtual void DestroyRunData();
  virtual void RemapMethods(CIdSection* section);
  virtual DWORD Initialize();

  void SetId(DWORD high, const char* name);
  TStr63_ GetId2();
  TStr128_ GetLongId2();
  void GetName(DWORD high, char* buf, bool useAlias);
  TStr63_ GetName2(bool useAlias);
  void GetLongName(DWORD high, char* buf, bool useAlias);
  TStr128_ GetLongName2(bool useAlias);
  void GetDisplayName(DWORD high, char* buf);
  TStr128_ GetDisplayName2();
  bool GetSourceSection(CIdSection*& section);
  CIdSection* GetSourceSection2();

  // The method id of the event procedure of that name in the element's
  // source section, asked of the compiler's scheduler (kNoHandle without
  // one).
  DWORD GetIdOfEventName(DWORD high, const char* name);

  // Compile errors and warnings about this element, through its compiler
  // (nothing without one). The ...IfRun forms report an error for an
  // element of a running application and a warning otherwise.
  void AddError(DWORD high, const char* msg);
  void AddError2(INT position, DWORD high, const char* msg);
  void AddErrorCode(DWORD code);
  void AddErrorCode2(INT position, DWORD code);
  void AddWarning(DWORD high, const char* msg);
  void AddWarning2(INT position, DWORD high, const char* msg);
  void AddWarningCode(DWORD code);
  void AddWarningCode2(INT position, DWORD code);
  void AddErrorIfRun(DWORD high, const char* msg);
  void AddError2IfRun(INT position, DWORD high, const char* msg);
  void AddErrorCodeIfRun(DWORD code);
  void AddErrorCode2IfRun(INT position, DWORD code);

  // Section attributes read from the compiler's tokens into a flags word
  // and written back as source text (qk_attr/attributes.h has the bits).
  // The readers report a wrong keyword through AddError and go on (TRUE,
  // the bits cleared); a missing "=" or ";" gives FALSE with the
  // compiler's message in errBuf.
  bool ReadScopeAttribute(DWORD high, char* errBuf, bool allScopes, bool sharingScopes, bool framed,
                          DWORD& flags);
  bool ReadRequiredAttribute(DWORD high, char* errBuf, bool framed, DWORD& flags);
  bool ReadImportanceAttribute(DWORD high, char* errBuf, bool framed, DWORD& flags);
  static void ScopeAttributeToString(DWORD flags, DWORD indent, bool valueOnly, DWORD high, char* buf);
  static void RequiredAttributeToString(DWORD flags, DWORD indent, bool valueOnly, DWORD high, char* buf);
  static void ImportanceAttributeToString(DWORD flags, DWORD indent, bool valueOnly, DWORD high,
                                          char* buf);
  // One server entry ([priority ,] [dependency ,] address , module path
  // [, remote section name] [, login name , password , allow_interactive_logon])
  // for the section (qk_expr/server_lists.h); the entry belongs to the
  // caller. A failure frees the half-built entry (server := null).
  bool ReadServerAttribute(DWORD high, char* errBuf, bool withRemoteName, bool plain, bool framed,
                           CDataElementSection* section, CServerListElem*& server);
  // The entry as source text: its items as literals, or as the texts of
  // the expressions they were read from. Without withPassword the login
  // password is written as an empty literal (texts that are shown, not
  // compiled).
  static void ServerAttributeToString(CServerListElem* server, DWORD indent, bool withRemoteName, bool valueOnly,
                                      bool asLiterals, DWORD high, char* buf, bool withPassword = true);

 protected:
  struct TNoHandle {};
  // For search keys: no handle is taken.
  explicit CIdTreeElem(TNoHandle) {}

 private:
  // Reads "=" (framed) and an identifier into ident; false with errBuf set.
  bool ReadAttributeOpening(DWORD high, char* errBuf, bool framed, DWORD identHigh, char* ident);
};

class CIdSection : public CIdTreeElem {
 public:
  qk_def::CLWArray Elements;  // element pointers in declaration order
  DWORD NextOrderNumber = 0;
  // Counts the changes of Elements made by AddId, InsertIdIndex, InsertId
  // and RemoveId: a reader that keeps the slots (the scheduler) lists them
  // again when it moves.
  DWORD ListRevision = 0;
  DWORD SectionKind = kNewSectionKind;
  INT SourcePosition = -1;

  DWORD GetIdKind() override;
  // Detaches every listed element, frees the array, then the element's Done.
  void Done() override;
  // This section as a section of data elements, null for other sections;
  // asked at every store, where a class check would cost more.
  virtual CDataElementSection* AsDataElementSection() { return nullptr; }

  void AddId(CIdTreeElem* elem);
  void InsertIdIndex(DWORD index, CIdTreeElem* elem);
  void InsertId(CIdTreeElem* before, CIdTreeElem* elem);
  void RemoveId(CIdTreeElem* elem);
  DWORD NumberOfElements() const { return Elements.count; }
  // Resolved through GetSelf (an alias gives its target).
  bool GetIndex(DWORD index, CIdTreeElem*& elem) const;
  bool GetFirst(CIdTreeElem*& elem);
  bool GetNext(CIdTreeElem*& elem);
  bool GetActive(CIdTreeElem*& elem);
  // The position of that very element (no resolution).
  bool GetIndexOfElement(CIdTreeElem* elem, DWORD& index) const;
  // The element in a slot as listed (null for an empty slot or past the end).
  CIdTreeElem* Slot(DWORD index) const;
};

class CIdAlias : public CIdTreeElem {
 public:
  CIdTreeElem* Target = nullptr;

  DWORD GetIdKind() override;
  bool GetSelf(CIdTreeElem*& elem) override;
  CIdTreeElem* GetSelf2() override;
};

// A search key on the stack: borrows the caller's characters. At most the
// first 64 characters of the key take part (kSearchNameHigh).
class CSearchHelperIdTreeElem : public CIdTreeElem {
 public:
  const char* Name = nullptr;
  DWORD NameLength = 0;  // characters of Name that take part

  CSearchHelperIdTreeElem() : CIdTreeElem(TNoHandle{}) {}
  ~CSearchHelperIdTreeElem() override { Id = nullptr; }

  void AssignId(DWORD high, const char* name);
  INT Compare(vtree::CAVLTreeElem* node) override;
  void Done() override;
};

// Cursors of the enumerations; the caller owns them.
class CIdTree;

// The cursors of the enumerations by kind. Tree is the tree the
// enumeration walks: GetFirst...OfKind sets it (the tree's own, or the one
// the expression engine chose), and the engine's GetNext...OfKind goes on
// in it.
struct TSectionParseData {
  DWORD Position = 0;
  DWORD KindMask = 0;
  DWORD AnyMask = 0;
  DWORD NoneMask = 0;
  DWORD AllMask = 0;
  CIdTree* Tree = nullptr;
};

struct TDEParseData {
  DWORD SectionPosition = 0;
  DWORD ElementPosition = 0;
  DWORD SectionMask = 0;
  DWORD AnyMask = 0;
  DWORD NoneMask = 0;
  DWORD AllMask = 0;
  CIdTree* Tree = nullptr;
};

class CIdTree : public vtree::CIndexedAVLTree {
 public:
  TIdTreeKind TreeKind = itkNone;
  qk_comp::CCompiler* PExpressionEngine = nullptr;
  CIdSection RootSection;
  CIdSection* CurrentSection = nullptr;

  CIdTree();
  // Ends whatever the tree still holds.
  virtual ~CIdTree();
  CIdTree(const CIdTree&) = delete;
  CIdTree& operator=(const CIdTree&) = delete;

  // Ends every element; the tree is empty with no current section.
  void DisposeTree() override;
  // Linking and unlinking keep the elements' LinkedTree.
  void Insert(vtree::CAVLTreeElem* elem) override;
  bool Remove(vtree::CAVLTreeElem* key, vtree::CAVLTreeElem*& out) override;
  // Makes a section of this tree's class, named, kind ORed into its
  // section kind, flags in its Kind. 0 on success.
  virtual DWORD CreateSection(DWORD kind, DWORD reserved1, DWORD reserved2, DWORD flags, DWORD high,
                              const char* name, CIdSection*& section);
  virtual void ElementAdded(CIdTreeElem* elem);
  virtual void ElementRemoved(CIdTreeElem* elem);

  // Sets the engine of the tree and of its root section.
  void SetEngine(TIdTreeKind kind, qk_comp::CCompiler* engine);

  void SetSection(CIdSection* section) { CurrentSection = section; }
  bool SetSectionId(DWORD high, const char* name);
  CIdSection* AddSection(DWORD reserved, DWORD kind, DWORD flags, DWORD high, const char* name);
  CIdSection* InsertSection(DWORD reserved, DWORD kind, DWORD flags, CIdSection* before, DWORD high,
                            const char* name);
  CIdSection* InsertSectionToIndex(DWORD reserved, DWORD kind, DWORD flags, DWORD index, DWORD high,
                                   const char* name);
  // Links a section made elsewhere; false (nothing changed) when an equal
  // section is held.
  bool AddSectionInternal(CIdSection* section);
  bool RemoveSection(CIdSection* section);
  void DeleteSection(CIdSection* section);

  bool AddElement(DWORD high, const char* name, CIdTreeElem* elem);
  bool AddElementHandle(DWORD high, const char* name, CIdTreeElem* elem, DWORD& handle);
  bool AddElementToSection(DWORD high, const char* name, CIdSection* section, CIdTreeElem* elem);
  bool InsertElement(CIdTreeElem* before, CIdTreeElem* elem);
  bool InsertElementToSection(CIdSection* section, CIdTreeElem* before, CIdTreeElem* elem);
  bool InsertElementIndex(DWORD index, CIdTreeElem* elem);
  bool InsertElementIndexToSection(CIdSection* section, DWORD index, CIdTreeElem* elem);
  DWORD CurrentAddPosition(CIdSection* section);

  // False for kNoHandle, an unknown or ended handle and an element of
  // another engine.
  bool CheckHandle(DWORD handle, CIdTreeElem*& elem);
  bool SearchId(DWORD high, const char* name, CIdTreeElem*& elem);
  bool SearchIdSection(DWORD high, const char* name, CIdSection* section, CIdTreeElem*& elem);
  bool IdExists(DWORD high, const char* name);
  DWORD GetHandle(DWORD high, const char* name);
  bool SearchIdOfKind(DWORD kindMask, DWORD anyMask, DWORD noneMask, DWORD allMask, DWORD high,
                      const char* name, CIdTreeElem*& elem);
  bool SearchSectionOfKind(DWORD kindMask, DWORD anyMask, DWORD noneMask, DWORD allMask, DWORD high,
                           const char* name, CIdSection*& section);
  void GetId(DWORD handle, DWORD high, char* buf);
  TStr63_ GetId2(DWORD handle);
  // Renames the element of the old name: unlinks, renames, links again.
  // False when none has the old name, or when the new name would equal an
  // element held (then nothing changes).
  bool ChangeId(DWORD oldHigh, const char* oldName, DWORD newHigh, const char* newName);
  // Renames an element linked here the same way; false (name kept) when the
  // new name would equal an element held or the element is not linked here.
  bool Rename(CIdTreeElem* elem, const char* chars, DWORD length);

  bool RemoveElement(CIdTreeElem* elem);
  void DeleteElement(CIdTreeElem* elem);
  void DeleteHandle(DWORD handle);
  void DeleteId(DWORD high, const char* name);

  bool GetFirstSectionOfKind(TSectionParseData& pd, DWORD kindMask, DWORD anyMask, DWORD noneMask,
                             DWORD allMask, CIdSection*& section);
  bool GetNextSectionOfKind(TSectionParseData& pd, CIdSection*& section);
  bool GetFirstElementOfKind(TDEParseData& pd, DWORD sectionMask, DWORD anyMask, DWORD noneMask,
                             DWORD allMask, CIdTreeElem*& elem);
  bool GetNextElementOfKind(TDEParseData& pd, CIdTreeElem*& elem);

  DWORD NumberOfElements();
  DWORD NumberOfElementsInSection(CIdSection* section);
  DWORD NumberOfElementsOfKind(DWORD mask, DWORD anyMask, DWORD noneMask, DWORD allMask);
  DWORD NumberOfElementsOfKindInSection(CIdSection* section, DWORD mask, DWORD anyMask, DWORD noneMask,
                                        DWORD allMask);

 private:
  // Links the element unless an equal one is held.
  bool Link(CIdTreeElem* elem);
  // Unlinks that very element; false when it is not linked here.
  bool Unlink(CIdTreeElem* elem);
  CIdTreeElem* Lookup(DWORD high, const char* name, CIdSection* section);
  // how: 0 appended, 1 in front of before, 2 at index of the root section.
  bool PlaceSection(CIdSection* section, DWORD kind, DWORD flags, CIdSection* before, DWORD index,
                    int how);
  CIdSection* NewSection(DWORD reserved, DWORD kind, DWORD flags, DWORD high, const char* name,
                         CIdSection* before, DWORD index, int how);
};

}  // namespace qk_expr
