// The small controls of the trend settings dialog: the line style combo
// (five entries that show their line, its face a line in the chosen
// style), the font selection control (a shaded field with the font's
// description and a button that opens the font dialog) and the data source
// file control (an edit box of a file data source's path with a file
// button and a button that starts the ODBC administrator).
//
// Rectangles are the caller's, already scaled to the display.
// Ownership: each control owns the views it is made of; the font selection
// control holds its own reference of its font. The caller's variables
// handed to Init are read there and, for the data source path, given the
// extension there; the controls keep their own copies afterwards.
// Threads: GUI thread only.
// Errors: a dialog that ends with anything but OK changes nothing; a
// program that cannot be started changes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "dv_trend/sources.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/vtool.h"
#include "views/vview.h"

namespace dv_trend {

// Commands and keys of the controls.
inline constexpr std::uint32_t cmSelectFont = 1015;
inline constexpr std::uint32_t cmFontChanged = 1016;
inline constexpr std::uint32_t cmSelectDSNFile = 1017;
inline constexpr std::uint32_t cmStartODBCAdministrator = 1018;
// Enter opens the font dialog; Ctrl+Enter the file dialog.
inline constexpr std::uint32_t kcSelectFontKey = vcore::MakeKeyCode(vcore::VK_RETURN, '\r');
inline constexpr std::uint32_t kcSelectFileKey = vcore::kcBrowseKey;
// The width of the controls' buttons.
inline constexpr std::int32_t kControlButtonWidth = 26;

class CLineStyleBox : public vcont::CComboBox {
 public:
  void Init(const vcore::TRect& rect, DWORD code);
  // The face: a line through the middle of the field in the selected style
  // inside a shaded frame, the drop-down button at the right.
  void PaintView() override;
  // Selects the entry of a code (an unknown code: the full line).
  void SetCode(DWORD code);
  DWORD Code() const;
};

// "'Face', size, style" of a font: the size in points of its height at the
// resolution given (0 or -1: the display's, 96 when it cannot be asked),
// with " (resolution)" after it for a resolution of the font's own; the
// style the weight's name, with ", italic" for an italic font of another
// weight than normal and bold, which give "italic" and "bolditalic".
std::string FontSelectText(vgr::HFONT font, std::int32_t ownResolution = 0);

// A button of a control that sends its command to the control it belongs
// to (Owner) instead of the window.
class COwnerToolButton : public vtool::CToolButton {
 public:
  void Fire() override;
};

class CFontSelect : public view::CNodeView {
 public:
  ~CFontSelect() override;
  // The height is the text font's plus 4, at most 20; the font is the
  // control's own reference (the caller's stays the caller's).
  void Init(const vcore::TRect& rect, vgr::HFONT font, vgr::TColor color);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  // Runs the font dialog on the font and colour; on OK with a change both
  // are stored, the text refreshed and cmFontChanged sent (Data this) to
  // the receiver. TRUE when something changed.
  bool Choose();
  // Replaces the font (a reference of the control's own is taken) and the
  // colour without a notification.
  void SetFont(vgr::HFONT font, vgr::TColor color);
  vgr::HFONT Font() const { return font_; }
  vgr::TColor Color() const { return color_; }
  const std::string& Text() const { return text_; }
  // The handler told of a change (null: the owner).
  view::CEventHandler* Receiver = nullptr;
  COwnerToolButton button;

 private:
  vgr::HFONT font_ = nullptr;
  vgr::TColor color_ = 0;
  std::string text_;
};

class CDataSourceFile : public view::CNodeView {
 public:
  // high and path: the caller's text (given ".DSN" when its name has no
  // extension); the control takes the edit box's height.
  void Init(const vcore::TRect& rect, DWORD high, char* path);
  void Done() override;
  void PreviewInput(vcore::TEvent* event) override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // Shows a path: a path that is not empty and whose name has no extension
  // gets ".DSN", in the caller's text too (at most high characters).
  void SetPath(DWORD high, char* path);
  // The edit box's text without leading and trailing blanks and tabs.
  std::string Path() const;
  // The file dialog "Výběr souboru" on "*.DSN"; OK puts the path chosen
  // into the edit box.
  void SelectFile();
  // Starts the ODBC administrator (odbclink::StartDataSourceAdministrator)
  // with its window at the control's corner.
  void StartAdministrator();
  vcont::CEditBox edit;
  COwnerToolButton fileButton, dsnButton;
};

// The characters the data source file control refuses.
inline constexpr char kRefusedDSNChars[] = " \"*+,/;<=?[]";

}  // namespace dv_trend
