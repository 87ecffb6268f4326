// The password dialog (namespace qke_psw): a small modal window with a
// label, a box that shows one asterisk for each typed character, OK and
// Cancel. An entry ends with Enter in the box; in confirmation mode the
// password is typed twice, and two different entries start over.
//
// Headless, GetPassword takes its answer from the dialog script (see
// vdlg::ScriptedSecret): each line is typed into the window's box and ended
// with Enter, so the window's own path runs; a confirmation takes two
// lines, and "cancel" or no line left cancels. The log names the question,
// never the answer.
//
// Ownership: the caller owns the buffer; the window wipes its copies of the
// password when it ends. Threads: the GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "views/vcont.h"
#include "views/vwin.h"

namespace view {
class CNodeView;
}

namespace qke_psw {

using qk::DWORD;

// The window and its controls (framework coordinates: x, y, width, height;
// a height of 0 takes the control's natural height).
inline constexpr std::int32_t kWindowW = 231, kWindowH = 67;
inline constexpr std::uint32_t kWindowFlags = 771;
inline constexpr std::int32_t kLabelX = 7, kLabelY = 7;
inline constexpr std::int32_t kBoxX = 6, kBoxY = 23, kBoxW = 134;
inline constexpr std::int32_t kOkX = 146, kOkY = 7, kButtonW = 80;
inline constexpr std::int32_t kCancelX = 146, kCancelY = 37;
inline constexpr DWORD kPasswordHigh = 79;
// Commands and notifications the window acts on.
inline constexpr std::uint32_t kCmOK = 4;
inline constexpr std::uint32_t kCmCancel = 5;
inline constexpr std::uint32_t kCmClose = 33;
inline constexpr std::uint32_t kEntryEnded = 70;
// Graphics contexts of the box: enabled and disabled.
inline constexpr std::uint32_t kGcBoxEnabled = 26;
inline constexpr std::uint32_t kGcBoxDisabled = 27;
// Entry states.
enum : std::uint8_t { esFirst = 1, esRepeated = 2, esDone = 3 };

// The password box: paints asterisks in place of the text and reports the
// end of an entry (notification 70) only when it is ended with Enter.
class CPasswordBox : public vcont::CEditBox {
 public:
  CPasswordBox();
  ~CPasswordBox() override;
  void Init(const vcore::TRect& rect, DWORD high);
  void PaintView() override;
  // Empties the text (wiped) and repaints.
  void Clear();
  // Overwrites the text with zeros before it is emptied.
  void Wipe();
  // The first character shown (the box scrolls when the asterisks do not fit).
  std::uint32_t FirstVisible() const;

 protected:
  void EnterPressed() override;

 private:
  // Passes the box's notifications on while an entry ends, drops the rest.
  class CEntryFilter : public view::CEventHandler {
   public:
    explicit CEntryFilter(CPasswordBox* box) : box_(box) {}
    void ReceiveEvent(vcore::TEvent* event) override;

   private:
    CPasswordBox* box_;
  };
  CEntryFilter filter_;
  bool ending_ = false;
};

// The dialog window.
class CPasswordWindow : public vwin::CWindow {
 public:
  explicit CPasswordWindow(bool confirm);
  ~CPasswordWindow() override;

  void ReceiveEvent(vcore::TEvent* event) override;

  // Runs the window modally over the owner and copies the password into
  // the caller's buffer (cut to high characters) on OK, else empties it.
  bool Ask(view::CNodeView* owner, DWORD high, char* buffer);
  // The headless path: each answer is typed into the box and ended with
  // Enter; TRUE when the entries end with OK.
  bool Answer(const std::string& first, const std::string& second);
  // Copies the password as Ask does after a run that ended with result.
  bool Finish(std::uint32_t result, DWORD high, char* buffer);

  bool confirm;
  char password[kPasswordHigh + 1] = {};
  std::uint8_t entryState = esFirst;
  vcont::CStaticText label;
  CPasswordBox box;
  vcont::CButton ok;
  vcont::CButton cancel;

 private:
  void EntryEnded();
  void EnableOK();
  void Type(const std::string& text);
};

// Asks for a password; TRUE on OK with the password in the buffer (cut to
// its capacity), else FALSE and an empty buffer. Without an owner FALSE at
// once and nothing is shown.
bool GetPassword(bool confirm, view::CNodeView* owner, DWORD high, char* buffer);

// Run-once initialiser of the module and the modules it uses.
void Init_();

}  // namespace qke_psw
