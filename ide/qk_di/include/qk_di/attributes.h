// Attribute values of data sections and elements (namespace qk_dide): what
// the list sheet (one row an item, one column an attribute) and the
// single-item sheet (one row an attribute) do alike with the core's
// descriptions. CAttributeCells holds a sheet's two attribute trees (the
// possible attributes of the shown kind, in sequence order, and the values
// of the current item by attribute key), its state word and its rejected
// value (CCellError), and gives the cell texts and colours, the mark of an
// attribute that does not apply, the value editor of a cell and the
// writing back of an edited value. The two sheets differ only where
// TSheetKind says.
//
// Values are texts of any length the core takes (up to 8191 characters)
// and are written back whole; a refused one is kept whole in CCellError
// and reopens in the next editor of its cell.
//
// Ownership: the trees own their records; the compiler, the settings, the
// receiver and the current item are borrowed. Threads: the GUI thread.
// Errors: the core refuses what it cannot take (its message reaches the
// user through the inspector's error list); nothing is written without a
// compiler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_ild/attributes.h"
#include "utilkit/tree2.h"
#include "views/vgr.h"
#include "views/vview.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CDataElement;
class CDataElementSection;
}  // namespace qk_expr
namespace qk_dicom {
class CInspectorSettings;
}

namespace qk_dide {

using qk::DWORD;

// The flags bits of a described attribute that the sheets test.
enum : DWORD {
  afRequired = 1u << 9,
  afInherited = 1u << 10,
  afMultiValued = 1u << 21,
  afExplicit = 1u << 24,
  afMissing = 1u << 25,
  afNotApplicable = 1u << 26,
  afInvalid = 1u << 27,
  afChangesOthers = 1u << 30,
  afUndetermined = 1u << 31,
};
// Attributes with these bits get no editor.
inline constexpr DWORD kNoEditorFlags = afNotApplicable | afUndetermined;

// Purpose words passed to the core.
inline constexpr DWORD kSectionPurpose = 0x10C0FE0;
inline constexpr DWORD kElementPurpose = 0x1080FE0;
enum : DWORD {
  kPurposeScalars = 1u << 13,
  kPurposeArrays = 1u << 14,
  kPurposeBuffers = 1u << 15,
  kPurposeNoExpert = 1u << 16,
  kPurposeNoNetwork = 1u << 17,
};

// The sheet state word.
enum : DWORD {
  ssSectionMode = 1u << 0,
  ssEditorFlag = 1u << 1,  // passed to the value editors
  ssExpert = 1u << 2,
  ssNetwork = 1u << 3,
  ssReadingForEditor = 1u << 4,
};
inline constexpr DWORD kInitialSheetState = ssEditorFlag;

// Attribute numbers the sheets know.
enum : DWORD {
  atSectionName = 2,
  atElementName = 23,
  atType = 25,
  atInitialValue = 27,
  atChannelType = 35,
};
// The syntax token of a string literal.
inline constexpr DWORD kStringLiteralToken = 11;

// The inspector's notifications the sheets send.
enum : std::uint32_t {
  ntRejectedCleared = 13400,
  ntRejected = 13401,
};

// The items of a multi-valued attribute's text: runs of characters other
// than ";" (so ";;" separates like ";") with blanks and tabs trimmed, up to
// the first item that is then empty.
std::vector<std::string> SplitValueItems(const std::string& text);

// A cell editor that is a plain combo box takes typing, or offers its list
// only, as the settings' drop-down-list flag says; any other view, and the
// box of the exclusive class 3 (always a list), keeps its mode.
void SetComboMode(view::CView* editor, DWORD exclusiveClass, const qk_dicom::CInspectorSettings& settings);

// The last rejected value of a sheet.
class CCellError {
 public:
  DWORD row = 0;
  DWORD column = 0;
  std::string text;  // whole, as typed
  view::CEventHandler* receiver = nullptr;

  virtual ~CCellError() = default;
  // Keeps the cell and its text and tells the receiver (13401).
  virtual void SetError(DWORD errorRow, DWORD errorColumn, const std::string& value);
  // Forgets them and tells the receiver (13400).
  virtual void ClearError();
  virtual bool HasError() const { return row != 0 && column != 0; }
};

// Which of the two sheets the routines serve.
enum TSheetKind : DWORD { skList = 0, skItem = 1 };

using qk_ild::CAttributeTreeElem;

class CAttributeCells {
 public:
  explicit CAttributeCells(TSheetKind sheetKind) : kind(sheetKind) {}
  ~CAttributeCells();
  CAttributeCells(const CAttributeCells&) = delete;
  CAttributeCells& operator=(const CAttributeCells&) = delete;

  TSheetKind kind;
  qk_comp::CCompiler* engine = nullptr;
  qk_dicom::CInspectorSettings* settings = nullptr;
  view::CEventHandler* receiver = nullptr;  // the inspector
  vtree::CAVLTree2 possible;                // by sequence number, then by key
  vtree::CAVLTree2 values;                  // of the current item
  DWORD state = kInitialSheetState;
  CCellError error;
  DWORD dataElementKind = 0;  // the shown kind (2 to 9)
  // The current item: a section in section mode, else an element.
  qk_expr::CDataElementSection* section = nullptr;
  qk_expr::CDataElement* element = nullptr;
  // The purpose word of the current item's values.
  DWORD valuePurpose = 0;

  bool SectionMode() const { return (state & ssSectionMode) != 0; }
  // The purpose bits of the display options (expert, network).
  DWORD OptionPurpose() const;

  // Refills the possible attributes of the shown kind.
  void DescribePossible(DWORD purpose);
  // Refills the values of the current item (none: empty).
  void DescribeValues();
  void SetItem(qk_expr::CDataElementSection* itemSection, qk_expr::CDataElement* itemElement);
  // The possible attribute of a sequence number and its value record
  // (null when the item has none); FALSE without a possible attribute.
  bool Find(DWORD sequence, CAttributeTreeElem*& attribute, CAttributeTreeElem*& value);
  CAttributeTreeElem* PossibleAt(DWORD sequence);
  // The column or row title of an attribute: its name, " [+]" after a
  // multi-valued one.
  static std::string Title(CAttributeTreeElem* attribute);
  // The text of a value cell (values of a multi-valued attribute joined by
  // "; ") and its colour; FALSE when the item has no value record for it.
  bool CellText(DWORD sequence, std::string& text, vgr::TColor& colour);
  // The mark of an attribute that does not apply, over the rectangle in
  // the context that is current (list sheet: grey, centred over the cell;
  // single-item sheet: the disabled colour, left with a 4-pixel inset).
  void PaintMark(const vcore::TRect& rect) const;
  // The value editor of a cell, null when the attribute takes none.
  view::CView* OpenEditor(const vcore::TRect& rect, DWORD row, DWORD column, DWORD sequence);

  // What writing an edited value back did.
  struct TWriteBack {
    bool reached = false;  // the value was new (or invalid) and was written
    bool stored = false;   // the core took it
    bool othersChanged = false;
    DWORD attribute = 0;
  };
  // Reads the editor's value, disposes the editor and writes the value into
  // the current item (see the algorithm in attributes.cpp).
  TWriteBack WriteBack(DWORD row, DWORD column, DWORD sequence, view::CView*& editor, bool cancelled);

  // The registry name of a sheet's layout under the inspectors' key.
  static std::string SettingsName(bool single, bool sectionMode, DWORD dataElementKind, DWORD listKind);

 private:
  DWORD Set(DWORD attribute, DWORD index, const std::string& text, bool& others);
  DWORD Reset(DWORD attribute, DWORD index, bool& others);
};

}  // namespace qk_dide
