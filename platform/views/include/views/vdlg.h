// Message boxes. With a display they are Qt message boxes; headless the
// caption and the lines go to standard error and the answer is the default
// or the next one scripted in QK_MSGBOX_ANSWERS (see w32/msgbox.h; the
// framework and w32::MessageBox share one script).
//
// Message boxes of the framework's own (vdlg::CMessageBox, run modally by
// its caller; vwin::CMessageBox, left open), DoMessageBox2 and
// DoParagraphMessageBox: a window with a stock icon, a title, lines and a
// button set. Headless a modal run writes the box's text to the log and
// answers like DoMessageBox (the default button or the script of
// QK_MSGBOX_ANSWERS); a box left open writes its text to the log when it
// is made and waits for its buttons.
//
// The font dialog and the printer and page set-up dialogs: Qt's with a
// display, the dialog script headless (see ScriptedAnswer).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "views/vgr.h"
#include "views/vwin.h"

namespace view {
class CEventHandler;
}

namespace vdlg {

// Answers (the closing commands of the framework's dialogs).
enum : std::uint32_t { cmOK = 4, cmCancel = 5, cmYes = 6, cmNo = 7 };

// Button sets.
enum : std::uint32_t { mbOK = 0, mbOKCancel = 1, mbYesNoCancel = 3, mbYesNo = 4 };
// Icons.
enum : std::uint32_t { miNone = 0, miStop = 1, miQuestion = 2, miExclamation = 3, miInformation = 4 };

// Shows title and up to three lines (null or empty lines are left out)
// with the buttons; defaultButton is the 0-based button that Enter (or the
// headless default) chooses. Texts are CP1250. Gives cmOK, cmCancel, cmYes
// or cmNo.
std::uint32_t DoMessageBox(view::CEventHandler* owner, const char* title, const char* line1, const char* line2,
                           const char* line3, std::uint32_t buttons = mbOK, std::uint32_t icon = miNone,
                           std::uint32_t defaultButton = 0);
// The same box with its top left corner at a point of the screen (a
// question shown below the item it asks about). Headless it answers as
// DoMessageBox does.
std::uint32_t DoMessageBoxAt(view::CEventHandler* owner, std::int32_t x, std::int32_t y, const char* title,
                             const char* line1, const char* line2, const char* line3, std::uint32_t buttons = mbOK,
                             std::uint32_t icon = miNone, std::uint32_t defaultButton = 0);

// Headless dialogs take their answers from the dialog script: a text file,
// named by the setting (environment variable) QK_DIALOG_ANSWERS, with one
// answer a line, CP1250 (a path, a font, a colour, a menu command, or
// "cancel").
// Each call writes the question to the log (standard error) and gives the
// next line; FALSE when there is no script or no answer left. Another
// script (a change of the setting, or the file written anew) starts from its
// first line. Thread-safe.
bool ScriptedAnswer(const char* question, std::string& answer);
// The same for an answer that is a secret (a password): the log names the
// question and whether an answer was given, never the answer.
bool ScriptedSecret(const char* question, std::string& answer);
// The script's answer that cancels a dialog.
inline constexpr const char* kCancelAnswer = "cancel";

// One entry of a file dialog's filter list: a mask ("*.txt;*.log", up to
// 255 characters) and its comment (up to 79), linked to the next entry.
struct CMaskListElem {
  char Mask[256] = {};
  char Comment[80] = {};
  CMaskListElem* Next = nullptr;
};

// File and directory dialogs. title and the texts are CP1250; name (dir)
// is the starting name and, on cmOK, the path chosen, exactly as chosen
// (at most high characters and a zero). masks is the filter list (null for
// none); flags are kept for the callers and have no meaning here. With a
// display they are Qt's dialogs; headless each takes the next answer of the
// dialog script: a path, or "cancel". cmCancel when cancelled, when no
// answer is left, or when the path does not fit the buffer (the buffer is
// then left as it was).
std::uint32_t GetInFileName(view::CEventHandler* owner, const char* title, std::uint32_t high, char* name,
                            const CMaskListElem* masks = nullptr, std::uint32_t flags = 0);
std::uint32_t GetOutFileName(view::CEventHandler* owner, const char* title, std::uint32_t high, char* name,
                             const CMaskListElem* masks = nullptr, std::uint32_t flags = 0);
// label: the prompt shown over the choice (null for none).
std::uint32_t GetDirName(view::CEventHandler* owner, const char* title, const char* label, std::uint32_t high,
                         char* dir);

// The icon palette: chooses an icon file. dir (dirHigh) is the folder it
// opens on, name (nameHigh) the mask it starts with ("*.ico"); on cmOK
// name holds the file chosen and dir its folder (when the choice names
// one). The four numbers are the palette's own settings (the first shown
// icon, the selected one, the columns and the icon size), which the
// caller keeps between runs; the palette hands them back, changed by what
// the user did. mode is kept for the callers. With a display it is the
// file dialog on the folder with the mask; headless it takes the next
// answer of the dialog script (a path, or "cancel"). cmCancel when
// cancelled, when no answer is left, or when the path does not fit (both
// buffers then stay as they were).
std::uint32_t DoIconPalette(const vcore::TRect& rect, view::CEventHandler* owner, std::uint32_t mode,
                            std::uint32_t dirHigh, char* dir, std::uint32_t nameHigh, char* name,
                            std::int32_t& first, std::int32_t& selected, std::int32_t& columns,
                            std::int32_t& size);

// --- Message boxes of the framework's own --------------------------------------------
// The box's buttons send their commands (4 OK, 5 Cancel, 6 Yes, 7 No; kind
// 0x2000) to the box; Enter presses the default button, Escape the
// cancelling one (Cancel, else No, else OK), Alt+A and Alt+N Ano and Ne
// (their underlined letters). Texts are CP1250; the icon is
// one of the stock icons (vstock::iconStop ...) or any icon (null: none).
class CMessageBox : public vwin::CWindow {
 public:
  // rect.x, rect.y place the box; its size follows its texts. Null or
  // empty lines are left out.
  void Init(const vcore::TRect& rect, const char* title, const char* line1, const char* line2,
            const char* line3, std::uint32_t buttons = mbOK, vgr::TIcon icon = nullptr,
            std::uint32_t defaultButton = 0);
  // The same with any number of lines; an empty line keeps its place.
  void InitLines(const vcore::TRect& rect, const char* title, const std::vector<std::string>& lines,
                 std::uint32_t buttons = mbOK, vgr::TIcon icon = nullptr, std::uint32_t defaultButton = 0);
  // The same with one paragraph (wrapped to the box's width, "\n" breaks).
  void InitParagraph(const vcore::TRect& rect, const char* title, const char* text, std::uint32_t buttons = mbOK,
                     vgr::TIcon icon = nullptr, std::uint32_t defaultButton = 0);
  void ReceiveEvent(vcore::TEvent* event) override;
  // Headless: the text to the log and the scripted or default answer; with
  // a display the window's modal run.
  std::uint32_t Exec() override;
  void PaintView() override;
  void Done() override;
  ~CMessageBox() override;

  // The command of the default button; the lines as shown.
  std::uint32_t DefaultCommand() const;
  const std::vector<std::string>& Lines() const { return lines_; }
  // The box's text as one text, lines separated by "\n".
  std::string Text() const;
  // The commands of the button set, left to right.
  static std::vector<std::uint32_t> ButtonCommands(std::uint32_t buttons);

 protected:
  void Build(const vcore::TRect& rect, const char* title, std::uint32_t buttons, vgr::TIcon icon,
             std::uint32_t defaultButton);
  std::vector<std::string> lines_;
  std::string paragraph_;
  bool isParagraph_ = false;
  vgr::TIcon icon_ = nullptr;
  std::uint32_t buttons_ = mbOK;
  std::uint32_t defaultButton_ = 0;
  std::int32_t textX_ = 0, textY_ = 0, textW_ = 0, textH_ = 0;
  std::vector<view::CView*> buttonViews_;
};

// DoMessageBox with a stock icon: a modal CMessageBox centred over the
// active window. Gives cmOK, cmCancel, cmYes or cmNo.
std::uint32_t DoMessageBox2(view::CEventHandler* owner, const char* title, const char* line1, const char* line2,
                            const char* line3, std::uint32_t buttons = mbOK, vgr::TIcon icon = nullptr,
                            std::uint32_t defaultButton = 0);
// The about box of a library: a title, four lines (null gives an empty
// line, which keeps its place), an icon (null: none) and OK; modal as
// DoMessageBox2. Gives cmOK (cmCancel when the box was closed).
std::uint32_t DoAboutBox(view::CEventHandler* owner, const char* title, const char* line1, const char* line2,
                         const char* line3, const char* line4, vgr::TIcon icon);
// The same with one paragraph of text.
std::uint32_t DoParagraphMessageBox(view::CEventHandler* owner, const char* title, const char* text,
                                    vgr::TIcon icon = nullptr, std::uint32_t buttons = mbOK,
                                    std::uint32_t defaultButton = 0);

// --- Font dialog ---------------------------------------------------------------------
// Shows the font dialog on a font and a text colour (mode and the three
// option flags are kept for the callers; the dialog always offers face,
// size, weight and the styles). cmOK with chosen a new font (the caller
// releases it with vgr::ReleaseFont) and chosenColor; cmCancel with both
// untouched. Headless the answer is the next line of the dialog script: a
// font as the application writes it ("Arial, 12, bold, italic",
// "Courier New(EASTEUROPE), 10, normal", or one of font_text, font_caption,
// font_small, font_monospaced, font_symbol), optionally followed by a colour
// "#RRGGBB" as its last item; anything else is cmCancel.
std::uint32_t GetFont(view::CEventHandler* owner, std::uint32_t mode, vgr::HFONT font, vgr::TColor color,
                      bool option0, bool option1, bool option2, view::CEventHandler* receiver,
                      vgr::HFONT& chosen, vgr::TColor& chosenColor);
// The font a font text names (as GetFont takes it), with the colour when
// the text ends with one: a font reference the caller releases, or null
// for a text that names none (a standard face at a standard size is the
// framework's font of that family).
vgr::HFONT FontFromText(const char* text, bool& hasColor, vgr::TColor& color);

// --- Printer and page set-up ---------------------------------------------------------
// The printer set-up of a print record: with a display Qt's print dialog;
// headless the next answer of the dialog script is the PDF file the jobs
// of this record write. cmOK with the record changed; cmCancel with it
// untouched.
std::uint32_t DoPrinterSetup(view::CEventHandler* owner, vgr::TPrintParam* param);
// The page set-up: orientation and margins. Headless the answer is
// "portrait" or "landscape", optionally followed by the four margins
// (left, top, right, bottom) in millimetres: "landscape, 10, 15, 10, 15".
// The margins are stored in the record's unit. cmOK with the record
// changed; cmCancel with it untouched.
std::uint32_t DoPageSetup(view::CEventHandler* owner, vgr::TPrintParam* param);

// Module initialiser: sets up the framework on the calling thread (view::Init_).
void Init_();

}  // namespace vdlg

namespace vwin {

// A message box left open: register it (first) in the background view and
// show it; its buttons send their commands (4, 5, 6, 7) to it. A class
// derived from it turns them into reports to its owner; the base
// remembers the answer and hides. Headless its text goes to the log when
// it is made.
class CMessageBox : public vdlg::CMessageBox {
 public:
  void Init(const vcore::TRect& rect, const char* title, const char* line1, const char* line2, const char* line3,
            std::uint32_t buttons = vdlg::mbOK, vgr::TIcon icon = nullptr, std::uint32_t defaultButton = 0);
  void ReceiveEvent(vcore::TEvent* event) override;
  // The command of the button that closed it (0 while open).
  std::uint32_t Answer() const { return answer_; }

 private:
  std::uint32_t answer_ = 0;
};

}  // namespace vwin
