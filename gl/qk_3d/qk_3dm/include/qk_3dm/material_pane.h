// The inspector's editor of one material of a 3D instrument: a sheet of
// fourteen parameter rows (name, the four colours, shininess, the three
// texture modes, the transparency gamma and the four image files) with an
// in-place editor for each value, a label with the material's name and a
// property button. The pane writes the material back as an "item" of the
// instrument's "material" section and maps compile errors of what it wrote
// back onto its rows.
//
// Rows and components: row 1 shows component 1 (the name), row r > 1
// component r + 1 (component 2 is not used): 3 .. 6 ambient, diffuse,
// specular, emissive; 7 shininess (shown divided by 128); 8 image format;
// 9 texture filter; 10 blending mode; 11 transparency gamma; 12 .. 15 the
// texture, texture mask, normal map and height map files.
//
// Ownership: the pane owns its working copy of the material; the
// redirection table, the compiler and the sheet view are borrowed. Once
// described, the inspector owns the pane. Threads: the GUI thread.
// Errors: a refused value leaves the component unchanged and a Czech
// message in the caller's buffer (none for an unknown mode name); the
// sheet keeps the editor open.
#pragma once

#include <cstdint>

#include "glview/material.h"
#include "qk_sdi/edit_panes.h"
#include "rtbase/redir.h"
#include "views/vtool.h"

namespace qk_comp {
class CCompiler;
}
namespace sheetlib {
class CSheetView;
}

namespace qk_3dm {

// The rows of the sheet, and the number of its rows.
inline constexpr qk::DWORD kMaterialRows = 14;
// The command of the pane's property button.
inline constexpr std::uint32_t kMaterialButtonCommand = 11001;
// The width of the property button at the pane's right edge.
inline constexpr std::int32_t kMaterialButtonWidth = 22;
// The range of an unwritten row (no position falls into it but this).
inline constexpr qk::DWORD kNoPosition = 0xFFFFFFFF;
// Longest name, value text and written line.
inline constexpr qk::DWORD kMaterialTextHigh = 255;

// The property button: its icon re-centred vertically on every new
// rectangle.
class CMaterialButton : public vtool::CToolButton {
 public:
  void NewRect(const vcore::TRect& rect) override;
};

class CMaterialEditPane : public qk_sdi::CSheetEditPane {
 public:
  CMaterialEditPane();

  // A copy of material (values and file names, no images) becomes the
  // pane's; the caller keeps its material. Builds the label and button.
  void Init(glview::CMaterial* material, FIOR::CRed2A* redirection, qk_comp::CCompiler* compiler, bool defined);

  // The text form of a component; numbers outside 1 and 3 .. 15 leave
  // text unchanged.
  void GetStringFromMaterialComponent(qk::DWORD component, qk::DWORD high, char* text);
  // Parses text into a component; false with the message in err when it is
  // refused (nothing of it is stored). Other numbers: true, nothing stored.
  bool SetStringToMaterialComponent(qk::DWORD errHigh, char* err, qk::DWORD component, qk::DWORD high,
                                    const char* text);

  void Done() override;
  // The property button's command opens the material editor; OK there
  // takes the edited material over and adds its image directories to the
  // redirection table.
  void ReceiveEvent(vcore::TEvent* event) override;
  qk::BOOLEAN IsDefined() override { return Modified || Defined; }
  qk::BOOLEAN IsModified() override { return Modified; }
  qk::BOOLEAN Activate(qk_vinst::CInstrument*, qk::DWORD, char*) override { return true; }
  qk::BOOLEAN Deactivate(qk::DWORD, char*) override { return true; }
  void WriteSelf(qk_desc::CPropertiesEnumerator* enumerator) override;
  void SetHeight(int height) override { CellHeight = height; }
  void GetCellString(qk::DWORD high, char* text) override;
  void GetCellIcon(vgr::TIcon& icon) override;
  void ClearErrors() override;
  void AddError(qk::DWORD position, qk::BOOLEAN warning) override;
  void GetErrorCell(qk::DWORD position, qk::DWORD& table, qk::DWORD& row, qk::DWORD& column) override;
  void DescribeSheet(view::CView* sheet) override;
  qk::DWORD DS_ReadRowsCount(qk::DWORD table) override;
  qk::BOOLEAN DS_ReadCellData(qk::DWORD table, qk::DWORD row, qk::DWORD column, qk::DWORD textHigh, char* text,
                              vgr::TIcon& icon, vgr::HFONT& font, vgr::TColor& textColor,
                              vgr::TColor& paperColor) override;
  qk::BOOLEAN DS_EditableCell(qk::DWORD table, qk::DWORD row, qk::DWORD column) override;
  qk::BOOLEAN DS_CreateCellEditor(qk::DWORD table, qk::DWORD row, qk::DWORD column, view::CView*& editor) override;
  void DS_DoneCellEditor(qk::DWORD table, qk::DWORD row, qk::DWORD column, view::CView*& editor,
                         qk::BOOLEAN discard) override;
  qk::BOOLEAN DS_CheckCellEditorData(qk::DWORD table, qk::DWORD row, qk::DWORD column, view::CView* editor) override;

  // Adds a redirection rule for name's kind of file (its wildcard, lower
  // case) with dir (relative to the table's default directory where it can
  // be): to the first rule with directories whose pattern matches, else as
  // a new rule at the end. Nothing for an empty dir or name.
  virtual void AddToRed(qk::DWORD dirHigh, const char* dir, qk::DWORD nameHigh, const char* name);

  // The component a row shows (0 for a row outside 1 .. 14).
  static qk::DWORD ComponentOfRow(qk::DWORD row);

  glview::CMaterial Material;
  char NameText[kMaterialTextHigh + 1] = "";
  FIOR::CRed2A* Redirection = nullptr;
  qk_comp::CCompiler* Compiler = nullptr;
  // False only while a cell editor takes its text.
  bool QuoteValues = true;
  sheetlib::CSheetView* SheetView = nullptr;
  qk::DWORD TableHandle = qk_sdi::kNoTableHandle;
  bool Modified = false;
  bool Defined = false;
  char StartText[kMaterialTextHigh + 1] = "";
  // Where WriteSelf put each row's value (inclusive), and its marks.
  struct TRowRange {
    qk::DWORD Start = 0, End = 0;
    bool Error = false, Warning = false;
  };
  TRowRange Rows[kMaterialRows];
  int CellHeight = 1;
  vcont::CStaticText Label;
  CMaterialButton Button;
};

}  // namespace qk_3dm
