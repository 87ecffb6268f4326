// The object parameter inspector's model: the tree of property rows that a
// drawing object's announced properties become. The collector turns the
// rows an object describes (DescribeProperties) into tables of rows; text
// rows and appearance rows are then expanded into sub-tables of their own
// (the appearance rows 40000-40035 with their conditional and gradient
// colours are built here from the object's attribute record); applying
// turns the rows back into value records and hands them to the object
// (SetProperty). The edits of the sheet that change the lists (a vertex or
// a gradient colour inserted between two, a row refused) are operations of
// the tables, so the sheet only calls them.
//
// Ownership: a table owns its rows and a row its sub-table. An appearance
// row points at the object's attribute record without owning it; a colour
// row points at an entry of the instrument's colour table without owning
// it. Records built by conversion (an attribute record, a vertex array, a
// text) pass to the object that accepts them; when the object refuses one
// the applier gives it back.
// Threads: the GUI thread only; nothing is shared.
// Errors: conversions answer false for a row that carries no value of its
// own; a row with an error text blocks applying. Applying checks every row
// before it writes any, so a tree with an error leaves the object as it
// was.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qk/types.h"
#include "vi_cnvso/draw_object.h"
#include "views/vgr.h"

namespace vi_cnvs {
class CDrawHost;
class CDrawColorEntry;
}  // namespace vi_cnvs
namespace vi_cnvse {
class TExprEntry;
}
namespace vi_cnvso {
class CColorRecord;
class CGradient;
}  // namespace vi_cnvso

namespace vi_cnvsi {

using qk::DWORD;
using qk::INT;

// The record through which an object announces a property and takes a new
// value (kept in memory only).
using TPropertyData = vi_cnvso::TPropertyValue;

// Record kinds.
enum TPropertyKind : DWORD {
  pkNone = 0,
  pkName = 1,
  pkAppearance = 2,
  pkNumber = 3,
  pkVertex = 4,
  pkVertexList = 5,
  pkTextExpressions = 6,
  pkBoolean = 7,
  pkFont = 8,
  pkCursor = 9,
  pkGroup = 10,
};

// Property flags announced with a property.
inline constexpr DWORD kPropHasChildren = 1u << 0;
inline constexpr DWORD kPropExpressionColumn = 1u << 2;
inline constexpr DWORD kPropFixedLength = 1u << 4;

// How a row stores, shows and edits its value.
enum TPropertyValueType : DWORD {
  pvtNone = 0,
  pvtName = 2,
  pvtAppearance = 3,
  pvtNumber = 4,
  pvtVertexList = 6,
  pvtTextHeader = 7,
  pvtTextExpressions = 8,
  pvtBoolean = 9,
  pvtFont = 10,
  pvtLineStyle = 11,
  pvtFillKind = 12,
  pvtPattern = 13,
  pvtGradientStyle = 14,
  pvtGradientDirection = 15,
  pvtColor = 16,
  pvtColorChange = 17,
  pvtCursor = 18,
};

// Row state bits.
inline constexpr DWORD kRowPlaceholder = 1u << 0;
inline constexpr DWORD kRowHidden = 1u << 1;
inline constexpr DWORD kRowTitle = 1u << 2;
inline constexpr DWORD kRowModified = 1u << 3;
inline constexpr DWORD kRowReadOnly = 1u << 4;
inline constexpr DWORD kRowNoSwatch = 1u << 7;

// Column option bit: the inspector paints the column's cells itself.
inline constexpr DWORD kColumnOwnerPainted = 1u << 0;

// The inspector's own rows of an object's appearance.
inline constexpr DWORD kIdOutlineTitle = 40000;
inline constexpr DWORD kIdOutlineColor = 40002;
inline constexpr DWORD kIdOutlineColorChange = 40003;
inline constexpr DWORD kIdLineWidth = 40004;
inline constexpr DWORD kIdLineStyle = 40006;
inline constexpr DWORD kIdFillTitle = 40010;
inline constexpr DWORD kIdFillKind = 40011;
inline constexpr DWORD kIdFillColor = 40012;
inline constexpr DWORD kIdFillColorChange = 40013;
inline constexpr DWORD kIdPattern = 40014;
inline constexpr DWORD kIdPatternFore = 40015;
inline constexpr DWORD kIdPatternForeChange = 40016;
inline constexpr DWORD kIdPatternBack = 40017;
inline constexpr DWORD kIdPatternBackChange = 40018;
inline constexpr DWORD kIdGradientStyle = 40019;
inline constexpr DWORD kIdGradientDirection = 40020;
inline constexpr DWORD kIdGradientColors = 40021;
inline constexpr DWORD kIdGradientColor = 40022;
inline constexpr DWORD kIdGradientColorChange = 40023;
inline constexpr DWORD kIdTopShadow = 40030;
inline constexpr DWORD kIdTopShadowChange = 40031;
inline constexpr DWORD kIdBottomShadow = 40032;
inline constexpr DWORD kIdBottomShadowChange = 40033;
inline constexpr DWORD kIdTextColor = 40034;
inline constexpr DWORD kIdTextColorChange = 40035;

// Fill modes of an appearance row and their bits in the allowed set.
inline constexpr INT kFillModeOutline = 1;
inline constexpr INT kFillModeFill = 2;
inline constexpr INT kFillModeBoth = 3;

// Lengths of the row's texts.
inline constexpr DWORD kCaptionHigh = 79;
inline constexpr DWORD kNameHigh = 79;
inline constexpr DWORD kExpressionHigh = 4095;
inline constexpr DWORD kFontTextHigh = 255;
inline constexpr DWORD kErrorHigh = 255;
inline constexpr DWORD kColumnTitleHigh = 63;

// White, the colour of new colour rows.
inline constexpr DWORD kWhite = 0xFFFFFF;

// The cursor table: code and name, in the order the combo box lists them.
struct TCursorEntry {
  DWORD Code;
  const char* Name;
};
inline constexpr DWORD kCursorCount = 7;
extern const TCursorEntry kCursorTable[kCursorCount];
// The code's index in the table, kCursorCount when it is not there.
DWORD CursorIndex(DWORD code);

// The conditional-colour id of a colour row's id (0 for any other id).
DWORD ColorChangeId(DWORD colorId);

// Expanded states of sub-tables by the id of the row that owns them.
using TExpandStates = std::map<DWORD, bool>;

class CPropertyTable;

class CPropertyRow {
 public:
  std::unique_ptr<CPropertyTable> SubTable;
  DWORD Id = 0;
  DWORD Kind = pkNone;  // the kind under which the value goes back
  DWORD Flags = 0;
  std::string Caption;
  std::string Description;
  DWORD Type = pvtNone;
  DWORD State = 0;
  std::string Errors[3];  // columns 1 to 3; empty: none

  // Value storage; which fields hold the value depends on the type.
  std::string Text;        // 2 the name, 4 the expression, 7/8 expression 1, 10 the font, 17 the condition
  std::string Text2;       // 7/8 expression 2
  bool Valid = false;      // 2, 4, 17, and 7/8 for expression 1
  bool Valid2 = false;     // 7/8 expression 2
  // 7/8: expression 1 is the object's literal or was typed; when it is one
  // string literal it goes back as the text alone, as the reader keeps it.
  bool TextIsLiteral = false;
  INT Number = 0;          // 4
  bool Relative = false;   // 4
  vi_cnvso::CObjectCommon* Attributes = nullptr;  // 3: the object's, not owned
  DWORD Mask = 0;          // 3 the attribute mask, 12 likewise
  INT FillMode = 0;        // 3
  DWORD AllowedFillModes = 0;  // 3
  DWORD Count = 0;         // 6 vertices
  bool Flag = false;       // 9
  vgr::TFontInfoEx Font{};  // 10
  DWORD Value = 0;         // 11 style, 12 fill kind, 14 style, 15 direction, 18 cursor code
  DWORD Index = 0;         // 18 the cursor's index in the table
  vgr::TPattern Pattern{};  // 13
  DWORD Color = 0;         // 16, 17
  vi_cnvs::CDrawColorEntry* Entry = nullptr;  // 16: a named colour, not owned

  CPropertyRow();
  ~CPropertyRow();
  CPropertyRow(const CPropertyRow&) = delete;
  CPropertyRow& operator=(const CPropertyRow&) = delete;

  void SetValueType(DWORD type);
  // Builds the sub-table of a text or an appearance row, then expands the
  // rows of the sub-table (the whole tree depth first).
  void Expand(vi_cnvs::CDrawHost* instrument);
  // Captions of the sub-table's rows from the row given on (all: null).
  void Renumber(const CPropertyRow* first);
  void SetError(DWORD column, const std::string& text);
  bool HasError() const;
  bool Placeholder() const { return (State & kRowPlaceholder) != 0; }
  // A text typed into a cell (column 2 or 3) checked and stored as the
  // row's type wants it: a name must be an identifier, expressions must
  // compile to the type of the cell (a number's expression real, a text's
  // first expression a constant string, its second a string, a condition
  // a boolean). The cell's error text is set or cleared. True when the
  // row changed.
  bool StoreCellText(vi_cnvs::CDrawHost* instrument, DWORD column, const std::string& text);
  // The row as a value record (false: it carries no value of its own).
  // A record made here that the object does not take is given back with
  // ReleasePropertyData.
  bool ElemToPropertyData(vi_cnvs::CDrawHost* instrument, DWORD& id, TPropertyData& data);

  // Appearance and colour rows.
  void BuildColorChanges(vi_cnvs::CDrawHost* instrument, const vi_cnvso::CColorRecord* color, DWORD id);
  void BuildGradientColors(vi_cnvs::CDrawHost* instrument, vi_cnvso::CGradient* gradient);
  void UpdateVisibility();
  void StoreColor(vi_cnvs::CDrawHost* instrument, vi_cnvso::CColorRecord* color) const;
  void StoreGradient(vi_cnvs::CDrawHost* instrument, vi_cnvso::CGradient* gradient) const;
  // An appearance row written straight into an attribute record: the
  // colours (not the gradient's), the line width and style, the pattern,
  // the gradient's style and direction, and the fill kind (into fillKind
  // when given, else the record's paper type). False for every other row.
  bool StoreAttribute(vi_cnvs::CDrawHost* instrument, vi_cnvso::CObjectCommon& record,
                      DWORD* fillKind = nullptr) const;

 private:
  void ExpandAppearance(vi_cnvs::CDrawHost* instrument);
  void ExpandText();
  bool AppearanceToData(vi_cnvs::CDrawHost* instrument, TPropertyData& data);
};

class CPropertyTable {
 public:
  struct TColumn {
    std::string Title;
    DWORD SheetFlags = 0;
    DWORD Options = 0;
  };

  std::vector<std::unique_ptr<CPropertyRow>> Rows;
  INT Handle = -1;
  DWORD ColumnCount = 0;
  TColumn Columns[3];
  INT MaxRows = -1;
  bool Titled = false;
  bool Expanded = false;
  bool EditableList = false;
  bool Bound = false;

  CPropertyRow* Append(std::unique_ptr<CPropertyRow> row);
  CPropertyRow* InsertAt(size_t index, std::unique_ptr<CPropertyRow> row);
  // The row's position in this table (Rows.size() when it is not here).
  size_t IndexOf(const CPropertyRow* row) const;
  void SetColumn(DWORD column, const std::string& title, DWORD sheetFlags, DWORD options);

  void ExpandRows(vi_cnvs::CDrawHost* instrument);
  // Frees every row with what it owns (the tree's expression texts only;
  // the object's records stay the object's).
  void Dispose();
  // The row whose sub-table holds the row, searched depth first; false
  // (parent null) for a row of this table or one not in the tree.
  bool FindRowParent(const CPropertyRow* row, CPropertyRow*& parent) const;
  bool HasErrors() const;
  bool FirstErrorRow(CPropertyRow*& row) const;
  void ClearModified();
  void SetBoundToTable(bool bound);
  void SaveExpandStates(TExpandStates& states) const;
  void LoadExpandStates(const TExpandStates& states);
  // Writes the rows into the object: checks first that no row at any
  // depth has an error (false, the object untouched), then hands every
  // converted row to the object. False without instrument or object.
  bool ApplyAll(vi_cnvs::CDrawHost* instrument, vi_cnvso::CDrawObject* object);
  // Every row at every depth, rows before their sub-tables.
  template <class F>
  void ForEach(F&& f) const;

  // --- List edits of the sheet; parent is the row that owns this table ---
  // Appends the list's next placeholder(s): a vertex pair, a gradient
  // colour or a conditional colour. False for a table that is no editable
  // list, is full, bound or empty.
  bool AppendRow(CPropertyRow* parent);
  // Inserts before the 1-based row: a vertex at the midpoint of the vertex
  // before and this one ((0, 0) before the first), a gradient colour whose
  // channels are the rounded-down means of its neighbours (white first),
  // or a conditional colour (white, no condition yet: marked as an
  // error). The first new row, or null when the list refuses it.
  CPropertyRow* InsertRowNumber(vi_cnvs::CDrawHost* instrument, CPropertyRow* parent, size_t row);
  // Deletes the vertex (two rows) or the colour row of the 1-based row;
  // refused for a placeholder, a read-only row and a list that is not
  // editable (a fixed vertex list). The rows taken out go to removed when
  // it is given (so that their sub-tables can be forgotten first), else
  // they are freed.
  bool DeleteRowNumber(CPropertyRow* parent, size_t row,
                       std::vector<std::unique_ptr<CPropertyRow>>* removed = nullptr);
  // A filled-in placeholder becomes an item of the list: true when the
  // list then wants a new placeholder (AppendRow).
  bool CommitPlaceholder(vi_cnvs::CDrawHost* instrument, CPropertyRow* parent, CPropertyRow* row);

 private:
  bool ApplyRows(vi_cnvs::CDrawHost* instrument, vi_cnvso::CDrawObject* object);
  bool ListAccepts() const;
};

template <class F>
void CPropertyTable::ForEach(F&& f) const {
  for (const auto& r : Rows) {
    f(*r);
    if (r->SubTable) r->SubTable->ForEach(f);
  }
}

// An open table of the collector's stack: the rows an object announces go
// into the table on top.
struct CTableStackElem {
  CPropertyTable* Table = nullptr;  // not owned: its row holds it
};

// Turns an object's announced rows into a tree of tables.
class CPropertyCollector : public vi_cnvso::CPropertyRowSink {
 public:
  explicit CPropertyCollector(vi_cnvs::CDrawHost* instrument) : Instrument(instrument) {}
  // The root table of the object's rows (the caller owns it).
  std::unique_ptr<CPropertyTable> Collect(vi_cnvso::CDrawObject* object);
  void AddRow(DWORD rowId, DWORD valueKind, void* value, DWORD flags, DWORD captionLength, const char* caption,
              DWORD hintLength, const char* hint) override;

 private:
  vi_cnvs::CDrawHost* Instrument;
  vi_cnvso::CDrawObject* Object = nullptr;
  std::vector<CTableStackElem> Stack;  // the open tables, the top last
};

// Collect, then expand: the tree the inspector shows for an object.
std::unique_ptr<CPropertyTable> BuildPropertyTree(vi_cnvs::CDrawHost* instrument, vi_cnvso::CDrawObject* object);

// Gives back what a converted record holds (its attribute record, vertex
// array, text and expression references).
void ReleasePropertyData(vi_cnvs::CDrawHost* instrument, TPropertyData& data);

// The source text of an expression reference (empty for none or without
// the instrument's expression table).
std::string ExpressionSourceText(vi_cnvs::CDrawHost* instrument, vi_cnvse::TExprEntry* entry);
// A text compiled into the instrument's expression table: a new reference,
// none for an empty text or one that does not compile (the compiler has
// the message).
vi_cnvse::TExprEntry* CompileExpressionText(vi_cnvs::CDrawHost* instrument, const std::string& text);

// An identifier of the language: a letter, "_" or a character above 127,
// then such characters or digits.
bool CheckIdentifier(const std::string& text);

}  // namespace vi_cnvsi
