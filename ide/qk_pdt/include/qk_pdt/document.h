// The configuration document: one driver's parameter definition (PDT) and
// parameter file (PAR) inside the inspector.
//
// The document owns the PDT's section definitions and variables, the
// section instances read from the PAR, the channel table and the sheet's
// bookkeeping (table handles, the open cell editor). It is the data source
// of the parameter sheet: the ten data-source operations answer the
// sheet's questions table by table (rows and columns from 1; table 1 is
// the list of sections, the other handles are handed out from 2 as rows
// that need a table of their own are first shown, and never reused). It
// is filled by LoadPdt and ReadParFromText and written back by
// WriteSections; what it finds wrong goes to its window's message list.
//
// Value items, variables and expressions reach the one document of the
// inspector through the module global ConfigDocument: they ask it for
// channel blocks, tell it of changed variables and ask it to change a
// block's attributes. Those operations are virtual as well, so that the
// model can be tested against stand-ins of the document.
//
// Threads: the window thread only. Ownership: the document owns its
// definitions, instances, channel table, keyword entries and the record
// of the open cell editor; the window and the sheet are not owned. The
// global does not own the document; whoever installs one clears the
// global before the document ends. Errors: PDT and PAR problems become
// messages of the window (line and position where known); nothing read
// from a file stops the document from being used.
#pragma once
#include <string_view>
#include <vector>

#include "qk_pdt/channels.h"
#include "qk_pdt/value.h"
#include "qk_pdt/variables.h"
#include "utilkit/list.h"

namespace dv_note {
class CTextView;
}
namespace sheetlib {
class CSheetView;
}
namespace view {
class CView;
}
namespace par_scanner {
class CParScanner;
}

namespace qk_pdt {

class CCellEditContext;
class CConfigWindowBase;
class CDefNode;
class CItemGroup;
class CKeyDef;
class CLoadedSectionList;
class CParSectionEntry;
class CParSheetView;
class CSectionDef;
class CTextViewWriter;
class CValuePattern;

// The kind of the edit record of the append row's list box.
inline constexpr DWORD ekAppendList = 4;
// The root table: the list of sections.
inline constexpr DWORD kRootTable = 1;
// The first handle of a section's or key's own table.
inline constexpr DWORD kFirstTableHandle = 2;

// Columns of the sheet's tables.
inline constexpr DWORD scLabel = 1;
inline constexpr DWORD scValue = 2;
inline constexpr DWORD scDescription = 3;

class CParDocument {
 public:
  CVarScope scope;
  CChannelTable channels;
  vlist::CList definitions;  // CSectionDef, owned
  BYTE rootAppendable = 0;
  BYTE noChannels = 0;
  vlist::CList sections;  // CSectionDef instances, owned
  CSectionDef* cursorElement = nullptr;
  DWORD cursorIndex = kNoNumber;
  DWORD nextTableHandle = kFirstTableHandle;
  CCellEditContext* editRecord = nullptr;  // owned
  CConfigWindowBase* window = nullptr;
  CParSheetView* sheet = nullptr;
  vlist::CList keywords;  // CTextEntry
  BYTE reading = 0;

  CParDocument();
  CParDocument(const CParDocument&) = delete;
  CParDocument& operator=(const CParDocument&) = delete;
  virtual ~CParDocument();

  // --- The sheet's data source ------------------------------------------------------------
  virtual void GetCellBubble(DWORD table, DWORD row, DWORD column, DWORD high, char* text);
  virtual void CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor);
  // true: a row was added and the sheet must be prepared again.
  virtual bool DoneCellEditor(DWORD table, bool accept);
  virtual bool IsCellEditable(DWORD table, DWORD row, DWORD column);
  virtual bool CanAppendRow(DWORD table);
  virtual bool HasSingleAppendChoice(DWORD table);
  virtual DWORD ReadRowsCount(DWORD table);
  virtual void ReadCellData(DWORD table, DWORD row, DWORD column, DWORD high, char* text, bool& isNode,
                            DWORD& subTable, bool& expandable, bool& disabled);
  virtual void DescribeColumns(DWORD table, sheetlib::CSheetView* view);
  virtual void RowSelected(DWORD table, DWORD row);

  // --- The window's operations --------------------------------------------------------------
  void AttachWindow(CConfigWindowBase* w, CParSheetView* s);
  // choice: the 1-based number among the definitions that can be added,
  // or kNoNumber for the first of them.
  void AddRow(DWORD table, DWORD choice);
  void RemoveSelectedRow(sheetlib::CSheetView* view);
  void InsertRow(sheetlib::CSheetView*) {}
  void WriteSections(CTextViewWriter* writer);
  void Clear();
  void ResetRowCursor();
  void Done();
  // The index-th section instance from 0; null past the last.
  CSectionDef* SectionAt(DWORD index);

  // --- Reading ------------------------------------------------------------------------------
  bool LoadPdt(DWORD high, const char* path, DWORD errorHigh, char* error, DWORD& line, DWORD& position);
  bool ReadPdtFile(DWORD high, const char* path, vlist::CList* list, DWORD errorHigh, char* error, DWORD& line,
                   DWORD& position);
  // The same over a text in memory.
  bool ReadPdtText(std::string_view text, vlist::CList* list, DWORD errorHigh, char* error, DWORD& line,
                   DWORD& position);
  void ReadParFromText(dv_note::CTextView* view);
  void ReadPar(par_scanner::CParScanner* scanner);

  // --- What the model asks of the document --------------------------------------------------
  virtual DWORD AllocateChannel(DWORD configured, DWORD count);
  // A variable took a new value; accepted := false refuses it. The result
  // is the instance the change created, or null.
  virtual CDefNode* VariableChanged(CVariable* variable, const TParValue& value, bool& accepted);
  // Changes the attribute keyword of the block that starts at first
  // (kNoNumber when the keyword itself is the block's start) from the old
  // to the new value; false, after the bad channel number box, when the
  // change is refused.
  virtual bool ChangeChannelBlock(DWORD first, DWORD keyword, const TParValue& oldValue,
                                  const TParValue& newValue);
  virtual void LinkScope(CVarScope* linked);
  virtual void UnlinkScope();
  virtual bool ReserveBlock(DWORD first, DWORD last, DWORD type, DWORD direction);
  virtual void InsertFreeBlock(DWORD first, DWORD last, DWORD type, DWORD direction);
  virtual void ReportBadChannelNumber();
  // Replaces the definitions a library item loaded (listed in loaded) by
  // those of the named library's PDT; an empty name only removes them.
  virtual void LoadLibraryPdt(CLoadedSectionList* loaded, DWORD high, const char* library);
  virtual void ReleaseBlock(DWORD first);
  virtual void AppendSingleChannel(DWORD type, DWORD direction, DWORD& first, DWORD& last, bool configured);
  virtual void SelectChannel(DWORD channel);
  // An error line of the window: text and detail, at a line of the file
  // (kNoLine for none).
  virtual void AddError(DWORD high, const char* text, DWORD detailHigh, const char* detail, DWORD line);

 private:
  void SendCommand(DWORD command, DWORD info = 0);
  void Modified() { SendCommand(1001); }
  DWORD NewTableHandle() { return nextTableHandle++; }
  bool FindTableOwner(DWORD table, CSectionDef*& section, CKeyDef*& key);
  bool HasInstance(CSectionDef* definition);
  bool RootAddable(CSectionDef* definition);
  // The definitions that can be added to a table, in list order.
  std::vector<CDefNode*> AddableDefinitions(DWORD table);
  DWORD NameRowCount(CSectionDef* section);
  CKeyDef* KeyAt(CSectionDef* section, DWORD index);
  void AddSectionOf(CSectionDef* definition);
  void AddKeyOf(CSectionDef* section, CKeyDef* definition);
  void OpenAppendList(const std::vector<CDefNode*>& choices, bool sectionsList);
  void RemoveSection(CSectionDef* section);

  // Reading.
  void MatchSections(par_scanner::CParScanner* scanner, vlist::CList& pending, vlist::CList& left,
                     bool& progress);
  void MatchKeys(par_scanner::CParScanner* scanner, CSectionDef* section);
  void MatchPars(par_scanner::CParScanner* scanner, CSectionDef* section, CKeyDef* key);
  void RetainUnknownSection(par_scanner::CParScanner* scanner, const CParSectionEntry* section);
  // text null: the key line has no parameters.
  void AddUnknownKey(const char* name, const char* text, CSectionDef* section);
  void AddMissingSections();
  CSectionDef* NewInstance(CSectionDef* definition);

  // The definitions behind the entries of the open append list, in the
  // list's order.
  std::vector<CDefNode*> appendChoices_;
  CSectionDef* appendSection_ = nullptr;
};

// Matches a text against candidates' name patterns (candidates a list of
// section definitions, section instances or key definitions) or, without
// candidates, against one value pattern; the first whole match wins:
// definition := its candidate (or the tag given), match := the group of
// matched values (owned by the caller: Done, then delete). Both null when
// nothing matches.
void MatchDefinition(vlist::CList* candidates, CValuePattern* pattern, const char* text, void*& definition,
                     CItemGroup*& match, CDefNode* sectionNode, CDefNode* keyNode);

// The inspector's document; null while none is open.
extern CParDocument* ConfigDocument;

}  // namespace qk_pdt
