// Message boxes. With a display they are Qt message boxes; headless the
// caption and the lines go to standard error and the answer is the default
// or the next one scripted in QK_MSGBOX_ANSWERS (see w32/msgbox.h; the
// framework and w32::MessageBox share one script).
#pragma once

#include <cstdint>
#include <string>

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

// Headless dialogs take their answers from the dialog script: a text file,
// named by the setting (environment variable) QK_DIALOG_ANSWERS, with one
// answer a line, CP1250 (a path, a font, a colour, a menu command, or
// "cancel").
// Each call writes the question to the log (standard error) and gives the
// next line; FALSE when there is no script or no answer left. Another
// script (a change of the setting, or the file written anew) starts from its
// first line. Thread-safe.
bool ScriptedAnswer(const char* question, std::string& answer);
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

// Module initialiser: sets up the framework on the calling thread (view::Init_).
void Init_();

}  // namespace vdlg
