// The small modal windows of the component libraries: creating an empty
// library file (CNewLibraryDialog), renaming a component
// (CRenameItemDialog) and choosing the component a newly stored drawing
// replaces (CReplaceItemDialog). Each ends with 4 (OK) or 5 (Cancel); the
// close request (33) becomes 5.
//
// The new-library dialog creates its file only when no file of that name
// exists: otherwise it shows the system's text for the error and stays
// open, so an existing library is never cut to an empty one.
//
// Ownership: the dialogs own their controls; the replace dialog shows a
// library of the caller's and, when it loaded the library's items itself,
// drops them again when it ends. Threads: the GUI thread. Errors: message
// boxes owned by the dialog.
#pragma once

#include <cstdint>

#include "drawlib/item_views.h"
#include "drawlib/library.h"
#include "drawlib/manager.h"
#include "views/vdlg.h"
#include "views/vcont.h"
#include "views/vtool.h"
#include "views/vwin.h"

namespace FIOR {
class CRed2A;
}

namespace drawlib {

// Commands of the dialogs.
inline constexpr std::uint32_t cmCreateLibrary = 1001;
inline constexpr std::uint32_t cmBrowseLibrary = 1002;
inline constexpr std::uint32_t cmCloseRequest = 33;
// The defaults of the texts (CP1250).
extern const char* const kUnnamedText;
extern const char* const kLibraryFileDescription;
extern const char* const kAllFilesDescription;

// The file dialogs' masks of library files: "*.ldr" ("Knihovny draw"),
// then "*.*".
struct TLibraryMasks {
  vdlg::CMaskListElem Libraries;
  vdlg::CMaskListElem All;
  TLibraryMasks();
};
// "Otevřít soubor knihovny": true with an existing file chosen in path
// (high + 1 bytes).
bool ChooseLibraryFile(view::CEventHandler* owner, DWORD high, char* path);
// The file added to the manager, the combo box filled again and the
// file's entry selected; a file that is no library shows the read error.
void SelectLibraryFile(view::CEventHandler* owner, CLibraryManager* manager, vcont::CComboBox* combo,
                       const char* path);

// The modal loop and the close request shared by the three dialogs.
class CLibraryDialog : public vwin::CWindow {
 public:
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;

 protected:
  // Ends the run with a command (re-issued to the window itself).
  void EndWith(std::uint32_t command);
  // Fits the window so that its interior is w x h.
  void FitInterior(INT w, INT h);
};

class CNewLibraryDialog : public CLibraryDialog {
 public:
  vcont::CEditBox FileEdit;
  vcont::CEditBox TitleEdit;
  char Path[kPathHigh + 1] = "";

  void Init(const TRect& rect, FIOR::CRed2A* redirection);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // Runs until OK created the library (or the name was empty) or Cancel.
  std::uint32_t Exec() override;
  void GetPath(DWORD high, char* path) const;
  // The OK step: false when the dialog must stay open (a file of the name
  // exists or cannot be made).
  bool CreateLibrary();
  // The title of a library at a path when none is typed: the file name
  // cut at its first ".".
  static void DefaultTitle(const char* path, DWORD high, char* title);
  // The file name made a full path with the extension "ldr".
  static void LibraryPath(const char* name, DWORD high, char* path);

 private:
  void Browse();
  vcont::CButtonGroup frame_;
  vcont::CStaticText fileLabel_, titleLabel_;
  vtool::CToolButton browse_;
  vcont::CButton create_, cancel_;
};

class CRenameItemDialog : public CLibraryDialog {
 public:
  vcont::CEditBox NameEdit;
  vcont::CEditBox NoteEdit;

  void Init();
  void Done() override;
  void SetTexts(DWORD nameHigh, const char* name, DWORD noteHigh, const char* note);
  void GetTexts(DWORD nameHigh, char* name, DWORD noteHigh, char* note) const;

 private:
  vcont::CButtonGroup frame_;
  vcont::CStaticText nameLabel_, noteLabel_;
  vcont::CButton ok_, cancel_;
};

class CReplaceItemDialog : public CLibraryDialog {
 public:
  CLibraryContainer* Thumbnails = nullptr;  // owned (registered)
  CLibrary* OwnLibrary = nullptr;           // the library whose items this dialog loaded

  void Init(const TRect& rect, CLibrary* library, INT preselected);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const TRect& rect) override;
  virtual bool GetSelectedIndex(INT& position);

 private:
  void LoadOwn();
  void PlaceViews();
  vcont::CButton ok_, cancel_;
};

}  // namespace drawlib
