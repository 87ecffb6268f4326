// The recipe, class "recipe" of vi_store: parameter records kept in a
// dBase file. Each item of the section is one field of the table, one
// control of the instrument's form, an optional input expression (the
// process value) and an optional output element (where the recipe value
// goes). The whole file lives in the instrument's table (vi_arxb); the
// form shows the current record. The operator browses, edits, appends,
// inserts, deletes and searches records through the window's menu, tool
// box and page keys, and sends a record to the process (set recipe) or
// takes the process values into one (get recipe); the application does the
// same through the procedures and the boolean request elements read at
// each activation (Action).
//
// Records are written back from the form before every move, save, set
// recipe and new record. The file is read only by Open, OpenFile, a
// file_update reload and once at the end of reading the section; it is
// written only by Save, Save as, SaveFile and a file_update save. Records
// not saved are lost when the application stops.
//
// Ownership: made by the library's MakeInstrument, ended by Done and the
// core's release. It owns its items (their expressions, values and the
// table field each is bound to through the table), its expressions, its
// table, its form (scroller, form view, controls, pane) and the menu bar,
// tool box and status bar it makes for its window. An item's field is the
// table's: it is bound again or cleared whenever the table's fields are
// replaced, never left pointing into a list that is gone.
// Threads: the GUI thread only (reading, activation, procedures, events,
// painting); nothing is locked.
// Errors: ReadSelf answers false with the message in the caller's buffer;
// the commands show their messages under "Upozornění" while interactive
// and set failed; the procedures answer failed as their only error; a
// failed request expression ends that activation.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "qk_expr/reference.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/instrument_window.h"
#include "qk_vinst/methods.h"
#include "utilkit/list.h"
#include "vi_arxb/dbf_table.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/vmenu.h"
#include "views/vscroll.h"
#include "views/vtool.h"
#include "views/vwin.h"

namespace vdata {
class CDataView;
}

namespace vi_rcp {

using qk::BOOL;
using qk::BYTE;
using qk::DWORD;
using qk::INT;

inline constexpr DWORD kNoConst = 0xFFFFFFFF;
inline constexpr DWORD kFileHigh = 259;
inline constexpr DWORD kItemNameHigh = 10;
inline constexpr DWORD kLabelHigh = 63;
inline constexpr DWORD kValueHigh = 255;
inline constexpr DWORD kDataViewIdHigh = 3;
inline constexpr DWORD kDateHigh = 79;

// Item types (the positions in qk_odbc::isItemType).
enum : INT { itNone = -1, itCharacter = 0, itNumeric = 1, itLogical = 2, itDate = 3 };

// Commands of the window and of the procedures.
enum : DWORD {
  cmNewFile = 192,
  cmOpenFile = 193,
  cmSaveFile = 195,
  cmSaveFileAs = 196,
  cmAppend = 1000,
  cmInsert = 1001,
  cmDelete = 1002,
  cmList = 1003,
  cmNext = 1004,
  cmPrevious = 1005,
  cmCopyData = 1006,
  cmGoTo = 1008,
  cmFind = 1009,
  cmFindNext = 1010,
  cmSetRecipe = 1011,
  cmGetRecipe = 1012,
  cmGoToFirst = 1020,
  cmGoToLast = 1021,
};

// The procedures by id: 0 to 14 the current forms, 15 to 28 the older
// forms that answer through a by-reference parameter.
enum : DWORD {
  prNewFile, prOpenFile, prSaveFile, prAppendRecord, prInsertRecord, prDeleteRecord, prDeleteAllRecords,
  prGetRecordNumber, prGoPrevRecord, prGoNextRecord, prGoToRecord, prFindRecord, prFindNextRecord, prSetRecipe,
  prGetRecipe, kCurrentProcedures,
  prOpenFileOld = kCurrentProcedures, prSaveFileOld, prAppendRecordOld, prInsertRecordOld, prDeleteRecordOld,
  prDeleteAllRecordsOld, prGetRecordNumberOld, prGoPrevRecordOld, prGoNextRecordOld, prGoToRecordOld,
  prFindRecordOld, prFindNextRecordOld, prSetRecipeOld, prGetRecipeOld, kRecipeProcedures
};
// The entries of eventIds.
enum : DWORD { evOnGetRecipe = 0, evOnSetRecipe = 1, kRecipeEvents = 2 };

// The eight colour names and their slots.
enum : DWORD {
  clText, clBackground, clInk, clPaper, clSelectedInk, clSelectedPaper, clTopShadow, clBottomShadow, kRecipeColors
};
extern const char* const ColorNames[kRecipeColors];

// A data element the recipe writes.
struct TOutput {
  qk_expr::TDELongHandle reference = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* index = nullptr;
};

class CRecipeItem : public vlist::CListElem {
 public:
  char name[kItemNameHigh + 1] = {};
  DWORD nameConst = kNoConst;
  INT type = itNone;
  DWORD length = 0;
  DWORD lengthConst = kNoConst;
  DWORD decPlaces = 0;
  DWORD decPlacesConst = kNoConst;
  double rangeFrom = 0.0;
  DWORD rangeFromConst = kNoConst;
  double rangeTo = 100.0;
  DWORD rangeToConst = kNoConst;
  view::TRect position{};
  qk_vinst::TPoint labelPos{};
  char labelText[kLabelHigh + 1] = {};
  DWORD labelTextConst = kNoConst;
  qk_expr::TExprTreeRecord* inputExpr = nullptr;
  TOutput output;
  bool protect = false;
  DWORD protectConst = kNoConst;
  qk_def::TValue value{};
  DWORD inputType = 0;
  view::CView* control = nullptr;
  view::CView* label = nullptr;
  vi_arxb::CDBFField* field = nullptr;

  // The limits of the item's number box: the field's own limit narrowed by
  // the range (or, for a range at the double's end, by inputType's).
  double MinValue() const;
  double MaxValue() const;
};

// A control of the form painting with the recipe's contexts: kind 26 (its
// field) with the selected-control context, kind 27 with the control
// context, each when set; any other kind as the framework's.
template <class Base>
class CRecipeContexts : public Base {
 public:
  vgr::TGContext* normalContext = nullptr;
  vgr::TGContext* selectedContext = nullptr;
  void SetContexts(vgr::TGContext* normal, vgr::TGContext* selected) {
    normalContext = normal;
    selectedContext = selected;
  }
  vgr::TGContext* GetPGContext(std::uint32_t kind) override {
    if (kind == vcont::gckField && selectedContext != nullptr) return selectedContext;
    if (kind == vcont::gckSelected && normalContext != nullptr) return normalContext;
    return view::CView::GetPGContext(kind);
  }
};

// The form's text and date control.
class CRecipeEditBox : public CRecipeContexts<vcont::CEditBox> {};

// The form's number control: a value within minimum .. maximum shown with
// decimals places, stepped by the arrows (wrapping round when wrap is set).
class CRecipeNumberBox : public CRecipeContexts<vcont::CCountBox> {
 public:
  double value = 0.0;
  double step = 1.0;
  double minimum = 0.0;
  double maximum = 0.0;
  BYTE wrap = 0;
  DWORD decimals = 2;
  static constexpr DWORD kMostDecimals = 17;
  static constexpr DWORD kTextHigh = 31;

  void Init(const view::TRect& rect, DWORD places);
  void SetRange(double x, double stepBy, double low, double high, bool wrapRound);
  void SetValue(double x);
  double GetValue();
  // Reads the typed text: a number is clamped and kept, anything else
  // reverts to the previous value; the text is written anew either way.
  void UpdateText() override;
  void StepUp() override;
  void StepDown() override;

 private:
  void ShowValue();
  bool Enabled() const { return (view::CView::Options & view::ofSelectable) != 0; }
};

// The status bar of the recipe's window: "record:count" in its left field
// and the name part of the data file in its right one.
class CRecipeStatusBar : public view::CView {
 public:
  // The table whose current record number and count are shown, live.
  const vi_arxb::CDBFTable* table = nullptr;
  const char* dataFile = nullptr;
  INT fieldWidth = 0;
  void Init(const view::TRect& rect, const vi_arxb::CDBFTable* records, const char* file);
  // "record:count".
  std::string RecordText() const;
  // The name part of the data file: after its last "\" or "/".
  std::string FileNameText() const;
  void PaintView() override;
};

// The go-to dialog: a record number within 1 .. the record count.
class CRecipeGoToDialog : public vwin::CWindow {
 public:
  DWORD* number = nullptr;
  DWORD recordCount = 0;
  vcont::CIntegerCountBox* numberBox = nullptr;
  // number holds the record count on entry.
  void Init(INT x, INT y, DWORD* recordNumber);
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;
};

// The find dialog: an item (label text or name), a value and the two
// search options.
class CRecipeFindDialog : public vwin::CWindow {
 public:
  char* itemText = nullptr;
  char* value = nullptr;
  bool* ignoreCase = nullptr;
  bool* substring = nullptr;
  vcont::CComboBox* itemBox = nullptr;
  vcont::CEditBox* valueBox = nullptr;
  vcont::CCheckBox* ignoreCaseBox = nullptr;
  vcont::CCheckBox* substringBox = nullptr;
  void Init(INT x, INT y, vlist::CList& items, char* item, char* text, bool* ignore, bool* sub);
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;
};

class CRecipe : public qk_vinst::CInstrument {
 public:
  CRecipe();
  ~CRecipe() override;

  char dataFile[kFileHigh + 1] = {};
  char dataFileSpec[kFileHigh + 1] = {};
  DWORD dataFileConst = kNoConst;
  char paneFile[kFileHigh + 1] = {};
  DWORD paneFileConst = kNoConst;
  char dataViewId[kDataViewIdHigh + 1] = {};
  qk_expr::TExprTreeRecord* recordNumberExpr = nullptr;
  qk_expr::TExprTreeRecord* createRecordExpr = nullptr;
  qk_expr::TExprTreeRecord* deleteRecordExpr = nullptr;
  qk_expr::TExprTreeRecord* dataUpdateExpr = nullptr;
  qk_expr::TExprTreeRecord* fileUpdateExpr = nullptr;
  qk_expr::TExprTreeRecord* inputModeExpr = nullptr;
  TOutput recordSetOut;
  TOutput recordsCountOut;
  TOutput dataUpdatedOut;
  TOutput fileUpdatedOut;
  vlist::CList items;
  vlist::CList receivers;
  vgr::TGContext formGC{};
  vgr::TGContext editGC{};
  vgr::TGContext selectGC{};
  vi_arxb::CDBFTable table;
  bool copyData = false;
  CRecipeStatusBar* statusBar = nullptr;
  vdata::CDataView* paneView = nullptr;
  view::CNodeView* formView = nullptr;
  view::CScroller* scroller = nullptr;
  bool fileUpdateArmed = true;
  bool interactive = true;
  bool failed = false;
  DWORD eventIds[kRecipeEvents] = {qk_vinst::kNoMethod, qk_vinst::kNoMethod};
  // The window parts made for the instrument's window (owned).
  view::CMenuBar* menuBar = nullptr;
  vtool::CToolBox* toolBox = nullptr;
  // The dBase browser the List command opened last (owned).
  vwin::CWindow* browser = nullptr;

  // --- Instrument operations (recipe.cpp, section.cpp, records.cpp, procedures.cpp) -------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void InitInstrument() override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  void Action(DWORD reasons) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  void* InitWinMenu() override;
  void* InitWinToolBox() override;
  view::CView* InitWinStatusBar() override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  // Kind 0: index 0 the data file ("dbf" added to a name without an
  // extension), index 1 the pane file, capacity characters with the zero.
  bool GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) override;
  void DoneWinFriends() override;

  // --- Records and commands (records.cpp) -------------------------------------------------
  virtual void MoveToRecord(DWORD number);
  virtual void SetRecipe();
  virtual void GetRecipe();
  virtual void PublishCount();
  virtual void EnableCommand(bool disable, DWORD command);
  // The table empty with the items' fields; each item bound to its own.
  virtual void DefineTable();
  // Every item finds a field of its name, type, length and decimals (in
  // any order; the item is bound to it), and the table has no other.
  virtual bool TableMatchesItems();
  virtual void GoToDialog();
  virtual void FindDialog();
  virtual void FindNextCommand();
  // The form into the current record (FormToValues, ValuesToRecord), and
  // the current record onto the form (RecordToValues, ValuesToForm).
  void SaveForm();
  void ShowRecord();
  void RepaintBar();

  // --- Form and conversions (form.cpp) -----------------------------------------------------
  virtual void BuildForm();
  virtual void FormToValues();
  virtual void ValuesToForm();
  virtual void RecordToValues();
  virtual void ValuesToRecord();
  virtual void ClearValues();

  bool CompiledForRun() const { return (StateFlags & qk_vinst::sfReady) != 0; }
  bool InOwnWindow() const { return (StateFlags & qk_vinst::sfInWindow) != 0; }

 private:
  void SetDefaults();
  void DisposeItems();
  // Ends and deletes the scroller, the form view, the pane and every
  // item's label and control.
  void DisposeForm();
  void FreeOutput(TOutput& output);
  // Ends and deletes a view the recipe made.
  template <class T>
  static void EndView(T*& view) {
    if (view == nullptr) return;
    view->Done();
    delete view;
    view = nullptr;
  }
  // The outputs every set and get recipe ends with: record_set, a TRUE
  // data_updated and the receivers.
  void ReportRecipe();
  // After the last entry; false with the table's message for an item
  // whose field the table refuses.
  bool ReadFinished(DWORD high, char* err);
  // Every item's field bound again by name (null when the table has none).
  void RebindFields();
  bool ReadItem(DWORD high, char* err);
  bool CheckItemName(DWORD high, char* err, const char* name);
  bool ReadColors(DWORD high, char* err);
  vgr::TColor* ColorSlot(DWORD index);
  vgr::TColor DefaultColor(DWORD index) const;
  // The value type an item's value takes (by its type and output element).
  DWORD ValueTypeOf(const CRecipeItem& item);
  void RunCommand(DWORD command);
  void ShowError(const char* text, const char* file);
  void FoundRecord(DWORD hit, DWORD before);
  void RunEvent(DWORD event);
  void SetOutput(const TOutput& output, const qk_def::TValue& value);
  void SendCommand(DWORD command);
  // The procedures' bodies (procedures.cpp).
  void RunProcedure(DWORD id, qk_def::TValue* arguments, qk_def::TValue& result);
  void CommandResult(DWORD id, qk_def::TValue* arguments, qk_def::TValue& result, DWORD resultArgument);
  qk_vinst::CInstrumentWindow* OwnWindow();
};

// --- Dates (form.cpp) -------------------------------------------------------------------------
// The user's short date format as the locale offers it, "d.M.yyyy" when
// it offers nothing usable.
inline constexpr char kFallbackDateFormat[] = "d.M.yyyy";
inline constexpr DWORD kDateFormatHigh = 31;
inline constexpr DWORD kTokenHigh = 79;
// "yyyymmdd" to the user's short date; empty for a text that is no date.
void DateToLocal(DWORD high, const char* text, char* out);
// A text in the user's short date to "yyyymmdd"; empty when it is no date.
void LocalToDate(DWORD high, const char* text, char* out);
void ParseLocalDate(DWORD high, const char* text, DWORD& day, DWORD& month, DWORD& year);
// The enumeration's callback: keeps a format starting with "M", "y" or
// "d" and stops; any other leaves "d.M.yyyy" and asks for the next.
BOOL DateFormatProc(char* format);
// The module's current format text.
const char* DateFormat();
// From position on: skips the characters outside set, then collects those
// inside it into token (at most tokenHigh + 1 characters kept).
void ScanToken(DWORD high, const char* text, const char* set, DWORD& position, DWORD tokenHigh, char* token);

// "dbf" after a "." when the name part has no extension (nothing when the
// name would not fit high).
void AddDbfExtension(DWORD high, char* name);

// The library's maker of the class.
qk_vinst::CInstrument* MakeRecipe();
// Run once: the modules the recipe builds on, in their fixed order.
void Init_();

}  // namespace vi_rcp
