// The set-path dialog and its entry point.
#include "qk_tool/set_path_window.h"

#include <cstring>
#include <string>

#include "dv_pict/imageview.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_comp/redirection.h"
#include "qk_file/file_ops.h"
#include "qk_main/core.h"
#include "qk_tool/file_paths.h"
#include "rtbase/file.h"
#include "rtbase/redir.h"
#include "rtbase/str.h"
#include "rtbase/wildcard.h"
#include "views/vdlg.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/vview.h"
#include "w32/module.h"

namespace qk_tool {

namespace {

// Asks the user how to deal with a file that lies outside the configured paths, and carries out
// the choice. DoSetPathBox checks that the file can be found, copies its name to a local buffer
// and runs CSetPathWindow modally on it. Init enables the choices that are possible, Exec loops
// until one is applied or the dialog is cancelled, and Apply changes the redirection, copies the
// file or sets a compiler flag. The window holds plain pointers to the compiler, its redirection
// and the name buffer, so all three must outlive it. An emptied buffer marks a cancel.
const char* const kSetPathTitle = "Nastavení cesty k souboru"_cz;
const char* const kSetPathNotFound = "Soubor nebyl nalezen na definovaných cestách"_cz;
const char* const kSetPathExplanation =
    "Je nezbytné specifikovat cesty k externím souborům nebo tyto soubory umístit do adresářů s již zadanými "
    "cestami, aby Quorvik Lab mohl spustit aplikaci."_cz;
const char* const kSetPathChoose = "Vyberte z následujících možností, co chcete se souborem udělat"_cz;
const char* const kSetPathAddPath = "Přidat cestu do seznamu cest k souborům"_cz;
const char* const kSetPathCopyFile = "Zkopírovat soubor do adresáře na zadané cestě"_cz;
const char* const kSetPathFullPaths = "Zapnout volbu 'Generovat plné cesty'"_cz;

constexpr std::uint32_t kSetPathWindowOptions = 2819;
constexpr std::int32_t kSetPathWidth = 480, kSetPathHeight = 210;
constexpr std::int32_t kSetPathDesignDpi = 96;
constexpr std::int32_t kSetPathTextX = 100, kSetPathTextWidth = 370, kSetPathRowHeight = 15;
// KeepNamePart writes to the caller's buffer with this bound, so the buffer given to Init must
// hold kFileNameHigh + 1 characters.
constexpr DWORD kSetPathHigh = kFileNameHigh;
// The highest index of the copy's error message.
constexpr DWORD kCopyMessageHigh = 255;
// The picture beside the texts: the development environment library's
// JPEG picture 100, in a view 80 x 150 at the left, centred in a height of
// 190 (the library's file, which the environment makes known to the module
// layer when it starts).
constexpr char kPictureLibrary[] = "libqk_ide.so";
constexpr char kPictureType[] = "JPEGBinary";
constexpr std::uint32_t kPictureId = 100;
constexpr std::int32_t kPictureX = 10, kPictureWidth = 80, kPictureHeight = 150, kPictureSpan = 190;
constexpr DWORD kPictureMessageHigh = 255;

std::string SetPathNameText(const char* name) { return name ? std::string(name, rtbase::StrLength(kSetPathHigh, name)) : ""; }

// The directory (with its last separator) and the name of a path.
void SplitSetPathName(const std::string& path, std::string& dir, std::string& name) {
  // Either separator counts: "src\a.txt" splits into "src\" and "a.txt". A bare name gives an
  // empty directory, and a path ending in a separator gives an empty name.
  const size_t cut = path.find_last_of("\\/");
  dir = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  name = cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string SetPathWildcardOf(FIOR::CRed2A& red, const std::string& name) {
  char wild[kSetPathHigh + 1] = {};
  rtbase::StrAssign(kSetPathHigh, wild, DWORD(name.size()), name.c_str());
  // MakeWildcard rewrites the buffer in place, so it works on a copy and the caller's name is
  // kept.
  red.MakeWildcard(kSetPathHigh, wild);
  return wild;
}

// Scales a design size to the screen: 480 at a resolution of 120 gives 480 * 120 / 96 = 600.
std::int32_t ScaledSetPathSize(std::int32_t size) { return size * vcore::ScreenResolution / kSetPathDesignDpi; }

}  // namespace

void CSetPathWindow::AddDirectoryToRedirection(qk_comp::CQKRed& red, const char* fileName) {
  std::string dir, name;
  SplitSetPathName(SetPathNameText(fileName), dir, name);
  // A bare name has no directory to add, so the redirection stays unchanged.
  if (dir.empty()) return;
  // A directory without its closing separator, relative to the base
  // directory where the two share one.
  std::string stored = dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir;
  char relative[kSetPathHigh + 1] = {};
  // If no relative path can be made, the absolute directory is stored.
  if (CreateRelativePath(sizeof red.baseDir - 1, red.baseDir, DWORD(stored.size()), stored.c_str(), kSetPathHigh,
                         relative))
    stored = relative;
  const std::string wild = SetPathWildcardOf(red, name);
  FIOR::TRedRule* target = nullptr;
  // The first matching rule that has directories wins, and the loop ends as soon as target is set.
  // Extending that rule avoids adding a second one for the same kind of file.
  for (FIOR::TRedRule* rule = red.rules; rule != nullptr && target == nullptr; rule = rule->next)
    if (rule->dirs != nullptr && rtbase::StrMatch(DWORD(wild.size()), wild.c_str(),
                                                  rtbase::StrLength(sizeof rule->pattern - 1, rule->pattern),
                                                  rule->pattern))
      target = rule;
  // No usable rule matched, so a new one is made from the file's own wildcard; the directory is
  // then added to it just as to a found rule.
  if (target == nullptr) target = red.AppendRule(DWORD(wild.size()), wild.c_str());
  red.AppendDirectory(target, DWORD(stored.size()), stored.c_str());
}

// Takes no copy of fileName for later: Exec and Apply write the outcome into that same buffer. The
// compiler may be null, in which case there is no redirection, no copy target and no full-paths
// choice.
void CSetPathWindow::Init(qk_comp::CCompiler* compiler, char* fileName) {
  PCompiler = compiler;
  PRed = compiler ? &compiler->Redirection : nullptr;
  FileName = fileName;
  const std::string path = SetPathNameText(fileName);
  std::string dir, name;
  SplitSetPathName(path, dir, name);
  // Decides which controls are usable; it is tested once here and not again when the user presses
  // OK.
  FileExists = !path.empty() && rtbase::FileExists(DWORD(path.size()), path.c_str());
  // Where the redirection places a new file of this kind.
  Target[0] = 0;
  if (PRed != nullptr && !name.empty()) {
    const std::string wild = SetPathWildcardOf(*PRed, name);
    char place[kSetPathHigh + 1] = {};
    // Only the directory of the resolved place is used, joined with the real file name: a place of
    // "lib\x.txt" and the name "a.txt" give "lib\a.txt". If nothing resolves, or the place has no
    // directory, Target stays empty and the copy choice is disabled.
    if (PRed->Resolve(DWORD(wild.size()), wild.c_str(), kSetPathHigh, place)) {
      std::string placeDir, placeName;
      SplitSetPathName(SetPathNameText(place), placeDir, placeName);
      if (!placeDir.empty()) {
        const std::string target = placeDir + name;
        rtbase::StrAssign(kSetPathHigh, Target, DWORD(target.size()), target.c_str());
      }
    }
  }

  // The controls are laid out on a client area of 480 x 210: the frame
  // and the title bar come around it.
  vwin::CWindow::Init(vcore::TRect{0, 0, ScaledSetPathSize(kSetPathWidth), ScaledSetPathSize(kSetPathHeight)}, kSetPathWindowOptions, kSetPathTitle);
  std::int32_t w = 0, h = 0;
  GetClientSize(w, h);
  // The window is first created at the wanted client size, then enlarged by what the frame took.
  // If 480 was asked for and the client area came out as 474, the width grows by 6. The client
  // size is read again afterwards because Body must fill the final area.
  NewRect(vcore::TRect{Rect.x, Rect.y, Rect.w + ScaledSetPathSize(kSetPathWidth) - w, Rect.h + ScaledSetPathSize(kSetPathHeight) - h});
  GetClientSize(w, h);
  SetWinIcon(static_cast<vgr::TIcon>(qk_main::RedIconHandle), static_cast<vgr::TIcon>(qk_main::RedIconHandleBig));
  Body.Init(vcore::TRect{0, 0, w, h});
  Register(&Body);
  Picture = dv_pict::InitDataView();
  // The picture is optional: Done checks the pointer again, and the dialog works without it.
  if (Picture != nullptr) {
    view::CEventHandler::Send(Picture, vcore::evCommand, dv_pict::cmBusyCursorOff);
    Picture->NewRect(vcore::TRect{kPictureX, (kSetPathHeight - kPictureSpan) / 2, kPictureWidth, kPictureHeight});
    // Without the environment's library the view stays empty.
    if (w32::HMODULE library = w32::GetModuleHandleA(kPictureLibrary)) {
      // Receives the loader's error text, which is not shown, because a missing picture should not
      // stop the dialog.
      char message[kPictureMessageHigh + 1] = {};
      Picture->OpenResource(library, DWORD(sizeof kPictureType - 1), kPictureType, 0, 0, "", kPictureId,
                            kPictureMessageHigh, message);
    }
    Body.Register(Picture);
  }
  NameText.Init(vcore::TRect{kSetPathTextX, 10, kSetPathTextWidth, kSetPathRowHeight}, path.c_str());
  NotFoundText.Init(vcore::TRect{kSetPathTextX, 25, kSetPathTextWidth, kSetPathRowHeight}, kSetPathNotFound);
  ExplanationText.Init(vcore::TRect{kSetPathTextX, 45, kSetPathTextWidth, 40}, kSetPathExplanation);
  ChooseText.Init(vcore::TRect{kSetPathTextX, 90, kSetPathTextWidth, kSetPathRowHeight}, kSetPathChoose);
  AddPath.Init(vcore::TRect{kSetPathTextX, 110, kSetPathTextWidth, kSetPathRowHeight}, kSetPathAddPath, FileExists);
  CopyFile.Init(vcore::TRect{kSetPathTextX, 125, kSetPathTextWidth, kSetPathRowHeight}, kSetPathCopyFile);
  FullPaths.Init(vcore::TRect{kSetPathTextX, 140, kSetPathTextWidth, kSetPathRowHeight}, kSetPathFullPaths);
  // Without an existing file all three choices and OK are disabled, which leaves Cancel as the way
  // out.
  AddPath.SetDisable(!FileExists);
  // Copying needs both a source file and a directory found through the redirection.
  CopyFile.SetDisable(!(FileExists && Target[0] != 0));
  // Offered only while the compiler does not yet generate full paths, since otherwise it would
  // change nothing.
  FullPaths.SetDisable(!(FileExists && PCompiler && !(PCompiler->Flags & qk_comp::kModeFullPaths)));
  Line.Init(vcore::TRect{5, 170, 470, 2});
  Ok.Init(vcore::TRect{300, 180, 80, 23}, vmsg_::_OK, vcore::cmOK, FileExists);
  Cancel.Init(vcore::TRect{390, 180, 80, 23}, vmsg_::_Cancel, vcore::cmCancel, !FileExists);
  Ok.SetDisable(!FileExists);
  for (view::CView* v : std::initializer_list<view::CView*>{&NameText, &NotFoundText, &ExplanationText, &ChooseText,
                                                            &AddPath, &CopyFile, &FullPaths, &Line, &Ok, &Cancel})
    Body.Register(v);
}

void CSetPathWindow::Done() {
  // The picture is the one control created on the heap, so it is taken out of Body and deleted
  // here. The others are members and just need their Done.
  if (Picture != nullptr) {
    Body.Forget(Picture);
    Picture->Done();
    delete Picture;
    Picture = nullptr;
  }
  // Body comes last in the list so that the controls registered in it are finished before their
  // container.
  for (view::CView* v : std::initializer_list<view::CView*>{&NameText, &NotFoundText, &ExplanationText, &ChooseText,
                                                            &AddPath, &CopyFile, &FullPaths, &Line, &Ok, &Cancel,
                                                            &Body})
    v->Done();
  vwin::CWindow::Done();
}

void CSetPathWindow::ReceiveEvent(vcore::TEvent* event) {
  // Closing the window is turned into a cancel, so Exec sees cmCancel and empties the name as it
  // does for the button. The event is stopped first and does not reach the base class.
  if (event && (event->Kind & vcore::evAnyCommand) && event->Code == vcore::cmClose) {
    view::CEventHandler::StopEvent(event);
    EndModal(vcore::cmCancel);
    return;
  }
  vwin::CWindow::ReceiveEvent(event);
}

// Runs the base dialog again until there is a final result. A failed Apply returns to the dialog,
// so the user can choose differently; results other than OK and Cancel are ignored.
std::uint32_t CSetPathWindow::Exec() {
  for (;;) {
    const std::uint32_t result = vwin::CWindow::Exec();
    if (result == vcore::cmOK) {
      if (!Apply()) continue;
      return result;
    }
    if (result == vcore::cmCancel) {
      // The empty name tells the caller that no file was chosen; DoSetPathBox passes it on.
      if (FileName) FileName[0] = 0;
      return result;
    }
  }
}

// Cuts the buffer down to the bare file name, for use once the redirection can supply the
// directory. "src\a.txt" becomes "a.txt".
void CSetPathWindow::KeepNamePart() {
  std::string dir, name;
  SplitSetPathName(SetPathNameText(FileName), dir, name);
  if (FileName) rtbase::StrAssign(kSetPathHigh, FileName, DWORD(name.size()), name.c_str());
}

bool CSetPathWindow::Apply() {
  // The tests run in a fixed order and the first that holds is the one carried out. With nothing
  // checked, no change is made and OK still closes the dialog.
  if (AddPath.Checked() && PRed != nullptr) {
    AddDirectoryToRedirection(*PRed, FileName);
    KeepNamePart();
  } else if (CopyFile.Checked()) {
    // The core's copy, through the redirection: it overwrites what the
    // target holds; one file, no progress window, no wildcards, and the
    // dialog waits for it.
    DWORD error = 0;
    char message[kCopyMessageHigh + 1] = {};
    // The name is shortened only after the copy succeeds. On failure it keeps its full path, so a
    // second attempt from the reopened dialog still finds the source.
    if (!qk_file::CopyFileA(PRed, 0, 0, 0, rtbase::StrLength(kSetPathHigh, FileName), FileName,
                            rtbase::StrLength(kSetPathHigh, Target), Target, error, kCopyMessageHigh, message)) {
      vdlg::DoMessageBox(this, vmsg_::_Error, message, nullptr, nullptr, vdlg::mbOK, vdlg::miStop);
      return false;
    }
    KeepNamePart();
  } else if (FullPaths.Checked() && PCompiler != nullptr) {
    // Sets one bit and leaves the other modes alone. The name keeps its directory here, unlike in
    // the two cases above.
    PCompiler->Flags |= qk_comp::kModeFullPaths;
  }
  return true;
}

// Returns true only when the dialog ends with OK. If the file is not found, fileName is left as it
// was; after a cancel it is empty.
bool DoSetPathBox(view::CView* view, qk_comp::CCompiler* compiler, DWORD high, char* fileName) {
  std::string path = SetPathNameText(fileName);
  // high is the highest index of the caller's buffer, so at most high + 1 characters belong to the
  // name.
  if (path.size() > high + 1u) path.resize(high + 1u);
  std::string dir, name;
  SplitSetPathName(path, dir, name);
  char found[kSetPathHigh + 1] = {};
  const bool exists = !path.empty() && rtbase::FileExists(DWORD(path.size()), path.c_str());
  // Only the result of the search matters here; the path written to found is not used afterwards.
  const bool onPath = compiler != nullptr && !name.empty() &&
                      compiler->Redirection.GetFullPath(DWORD(name.size()), name.c_str(), kSetPathHigh, found);
  if (!exists && !onPath) {
    vdlg::DoMessageBox(view, vmsg_::_Error, kSetPathNotFound, nullptr, nullptr, vdlg::mbOK, vdlg::miStop);
    return false;
  }
  // The dialog works on a buffer of its own size.
  char buffer[kFileNameHigh + 1] = {};
  rtbase::StrAssign(kFileNameHigh, buffer, DWORD(path.size()), path.c_str());
  // Climbs the owners and keeps the last node view met, which is the outermost one, so the dialog
  // is centred there and not on an inner view. A null view skips the loop and the background is
  // used.
  view::CNodeView* top = nullptr;
  for (view::CView* v = view; v != nullptr; v = v->Owner)
    if (auto* node = dynamic_cast<view::CNodeView*>(v)) top = node;
  if (top == nullptr) top = qk_main::PBackground;
  auto* dialog = new CSetPathWindow;
  dialog->Init(compiler, buffer);
  // Without any view to run it, the dialog runs its own loop; both ways give the closing command.
  const std::uint32_t result = top ? top->RunModal(dialog, view::rmCenterOwner) : dialog->Exec();
  dialog->Done();
  delete dialog;
  // Copied back whatever the result, and after the dialog is gone, since the buffer belongs to
  // this function. It now holds the bare name, the unchanged path or an empty string.
  rtbase::StrAssign(high, fileName, DWORD(std::strlen(buffer)), buffer);
  return result == vcore::cmOK;
}

}  // namespace qk_tool
