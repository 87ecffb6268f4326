// The server list box of the imported modules' editors (namespace
// qk_diimp): CServerListBox, a pop-up property box titled "Server" whose
// text is the servers of a module joined by "; ", each in the form the
// application language writes a server (the address, the module path and,
// with a login name, the login name, the password and the interactive
// logon value), and CServerListView, its pop-up view that lists the entries
// and edits the selected one in separate fields.
//
// Every text of an entry is a literal of the language: the view writes each
// with qk_dicom::CorrectStringLiteral and reads it back with
// qk_tool::StringLiteralToString, and cuts entries at ";" and items at ","
// only outside literals, so that an apostrophe, a comma or a semicolon in a
// value stays in it. Passwords are shown as one asterisk per character in
// the list and in the box's field (MaskServerPasswords); the real text is
// kept for editing, comparing and storing and is never logged.
//
// Ownership: the box owns its pane and the pane's view (made the first
// time the pop-up opens, ended with the box); the view owns its controls.
// Threads: the GUI thread. Errors: none; the import editors compile the
// entries and drop the first one they cannot read with those after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_sdiv/property_pane.h"
#include "views/vcont.h"
#include "views/vview.h"

namespace qk_diimp {

using qk::DWORD;

// The view's buttons.
inline constexpr std::uint32_t cmAddServer = 1001;
inline constexpr std::uint32_t cmInsertServer = 1002;
inline constexpr std::uint32_t cmDeleteServer = 1003;
// The longest text of a field, and of the joined entries.
inline constexpr DWORD kServerFieldHigh = 255;
inline constexpr DWORD kServerTextHigh = 2047;
// The layout: a control every 40 pixels, 15 below its label; the list, its
// buttons, the view's first height and the pop-up's least width.
inline constexpr std::int32_t kServerStep = 40;
inline constexpr std::int32_t kServerLabelHeight = 15;
inline constexpr std::int32_t kServerListHeight = 75;
inline constexpr std::int32_t kServerListNarrowing = 65;
inline constexpr std::int32_t kServerButtonWidth = 60;
inline constexpr std::int32_t kServerViewHeight = 365;
inline constexpr std::int32_t kServerPopUpMinWidth = 200;
// The combo style of the interactive-logon box.
inline constexpr std::uint32_t kInteractiveBoxStyle = 0x70001;

// Cuts a text at a separator outside literals; the parts keep their
// blanks.
std::vector<std::string> SplitOutsideLiterals(const std::string& text, char separator);
// The servers text with every password (the fourth item of an entry)
// shown as one asterisk per character.
std::string MaskServerPasswords(const std::string& servers);

class CServerListView : public view::CDBNodeView {
 public:
  bool remote = false;
  vcont::CEditBox* serverNameBox = nullptr;  // only when remote
  vcont::CEditBox* pathBox = nullptr;
  vcont::CEditBox* loginBox = nullptr;
  vcont::CEditBox* passwordBox = nullptr;
  vcont::CComboBox* interactiveBox = nullptr;
  vcont::CListBox* serverList = nullptr;

  ~CServerListView() override;
  void Init(const vcore::TRect& rect, bool isRemote);
  void Done() override;
  // The buttons and the fields' and list's notifications (each stopped),
  // then the base.
  void ReceiveEvent(vcore::TEvent* event) override;
  // The entries that are not "<none>", joined by "; " (at most high).
  void GetText(DWORD high, char* text);
  std::string Text() const;
  // Null or "<none>" gives the one entry "<none>"; otherwise the entries
  // cut at ";" up to the first empty one. Entry 1 is selected and loaded.
  void SetText(const char* text);
  // Fills the fields from the selected entry.
  void LoadEntry();
  // Writes the fields into the selected entry (added as the first when
  // the list is empty).
  void StoreEntry();
  // The entries as they are (real passwords), for tests and the box.
  const std::vector<std::string>& Entries() const { return entries_; }

 private:
  // The list shows the entries with masked passwords; the selection is
  // the list's (0 none).
  void Refresh(std::int32_t select);
  std::int32_t Selected() const;
  bool IsNone(std::int32_t index) const;
  std::vector<std::string> entries_;
  std::vector<view::CView*> own_;
};

class CServerListBox : public qk_sdiv::CPropertyPopUpBox {
 public:
  CServerListView* serverView = nullptr;
  bool remote = false;

  ~CServerListBox() override;
  void Init(const vcore::TRect& rect, bool isRemote);
  void Done() override;
  void CreatePopUpViews() override;
  void GetPropertyString(vdstr::TDStringA*& value) override;
  void SetPropertyString(const vdstr::TDStringA* value) override;
  // The field shows the text with masked passwords; the box keeps the
  // real text.
  void SetTextString(const char* text) override;
  void SetValueText(DWORD high, const char* text);
  void GetValueText(DWORD high, char* text);
  const std::string& ValueText() const { return value_; }

 private:
  std::string value_;
};

}  // namespace qk_diimp
