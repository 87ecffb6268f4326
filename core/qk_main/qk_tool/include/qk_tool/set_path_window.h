// The dialog that offers to make a file the application does not find
// findable: add its directory to the file-name redirection, copy it where
// the redirection places files of its kind, or keep full paths in the
// application; beside its texts the development environment's picture.
//
// Ownership: the dialog belongs to its caller, which ends it with Done;
// it writes into the caller's file name buffer (260 characters) and into
// the compiler's redirection and flags. Threads: the GUI thread. Errors: a
// failed copy shows its message in a box and keeps the dialog open.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "views/vcont.h"
#include "views/vwin.h"

namespace qk_comp {
class CCompiler;
class CQKRed;
}  // namespace qk_comp
namespace vdata {
class CDataView;
}

namespace qk_tool {

using qk::DWORD;

// The caller's file name buffer: 260 characters.
inline constexpr DWORD kFileNameHigh = 259;

class CSetPathWindow : public vwin::CWindow {
 public:
  // fileName: the caller's buffer of kFileNameHigh + 1 characters.
  void Init(qk_comp::CCompiler* compiler, char* fileName);
  void Done() override;
  // The close command acts as Cancel.
  void ReceiveEvent(vcore::TEvent* event) override;
  // Runs until OK or Cancel; OK carries out the chosen action (a failed
  // copy keeps the dialog open), Cancel empties the caller's file name.
  std::uint32_t Exec() override;

  // Adds the directory of the file name to the redirection: to the first
  // rule with directories whose mask matches the name's wildcard form,
  // else to a new rule at the end; relative to the redirection's base
  // directory where possible. Nothing for a name without a directory.
  static void AddDirectoryToRedirection(qk_comp::CQKRed& redirection, const char* fileName);

  qk_comp::CQKRed* PRed = nullptr;
  qk_comp::CCompiler* PCompiler = nullptr;
  char* FileName = nullptr;
  char Target[kFileNameHigh + 1] = {};  // where a copy goes; empty: nowhere
  bool FileExists = false;

  // The picture beside the texts (the window's own; null when no image
  // view could be made).
  vdata::CDataView* Picture = nullptr;
  view::CDBNodeView Body;
  vcont::CStaticText NameText, NotFoundText, ChooseText;
  vcont::CParagraphText ExplanationText;
  vcont::CRadioButton AddPath, CopyFile, FullPaths;
  vcont::CShadedLine Line;
  vcont::CButton Ok, Cancel;

 private:
  // Carries out the selected action; false when the dialog stays open.
  bool Apply();
  // The caller's file name becomes its name part alone.
  void KeepNamePart();
};

// Offers the dialog for a file that exists or that the redirection finds
// by its name part: true when it ends with OK. Otherwise an error box
// ("Soubor nebyl nalezen na definovaných cestách") and false. view: where
// the dialog runs (its top view; the background view when null).
bool DoSetPathBox(view::CView* view, qk_comp::CCompiler* compiler, DWORD high, char* fileName);

}  // namespace qk_tool
