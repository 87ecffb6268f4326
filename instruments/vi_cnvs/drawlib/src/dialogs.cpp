// The library dialogs (dialogs.h): creating a library file, renaming a
// component, choosing the component to replace.
#include "drawlib/dialogs.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_main/core.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "rtbase/redir.h"
#include "rtbase/str.h"
#include "utilkit/sysmsg.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vkeys.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "w32/errors.h"
#include "w32/file.h"
#include "w32/handle.h"

namespace drawlib {

// This text fills the file name and title boxes of a new library and the name box of the rename
// dialog until the caller or the user replaces it.
const char* const kUnnamedText = "Bezejména"_cz;
const char* const kLibraryFileDescription = "Knihovny draw";
const char* const kAllFilesDescription = "Všechny soubory (*.*)"_cz;

namespace {

const char* const kNewLibraryTitle = "Vytvořit novou knihovnu"_cz;
const char* const kRenameTitle = "Přejmenovat obrázek"_cz;
const char* const kReplaceTitle = "Nahradit…"_cz;
constexpr char kFileLabel[] = "Soubor";
const char* const kTitleLabel = "Jméno"_cz;
constexpr char kLibraryFrame[] = "Knihovna";
const char* const kCreateText = "Vytvořit"_cz;
const char* const kNameLabel = "Název"_cz;
const char* const kNoteLabel = "Poznámka"_cz;
const char* const kItemFrame = "Obrázek"_cz;
const char* const kOpenLibraryTitle = "Otevřít soubor knihovny"_cz;
constexpr char kExtension[] = "ldr";
constexpr char kDotExtension[] = ".ldr";
constexpr char kAllMask[] = "*.*";
// A "High" value here is the longest text allowed without its final zero, so each buffer is
// declared one char larger, as in reason[kMessageHigh + 1].
constexpr DWORD kMessageHigh = 255;
constexpr DWORD kEditHigh = 255;
// Layout (interior coordinates).
constexpr INT kLabelX = 10;
// The first row starts at 18 and the second at 18 + 21 + 6 = 45. Both two-row dialogs work out
// secondY this way, so a change here moves them together.
constexpr INT kRowY = 18;
constexpr INT kRowGap = 6;
constexpr INT kEditHeight = 21;
constexpr INT kNewEditX = 65;
// What is left of the width to the right of the edit box. With a width of 420 the box gets 420 -
// 65 - 102 = 253, ends at 318, and the browse button takes 318 to 344, still inside the frame,
// which ends at 352.
constexpr INT kNewEditRoom = 102;
constexpr INT kBrowseWidth = 26;
constexpr INT kRenameEditX = 75;
constexpr INT kRenameEditRoom = 76;
constexpr INT kButtonWidth = 60;
constexpr INT kButtonHeight = 24;
constexpr INT kOkY = 10;
constexpr INT kCancelY = 40;
constexpr INT kButtonsFromRight = 66;
constexpr INT kFrameX = 4;
constexpr INT kFrameRoom = 72;
constexpr INT kBelowFrame = 6;
constexpr INT kNewWidth = 420;
constexpr INT kRenameWidth = 392;
constexpr INT kReplaceButtonWidth = 80;
// Both distances run from the right interior edge to the left side of a button. OK covers w - 168
// to w - 88 and Cancel w - 84 to w - 4, which leaves 4 between them and 4 at the edge.
constexpr INT kReplaceOkFromRight = 168;
constexpr INT kReplaceCancelFromRight = 84;
constexpr INT kReplaceGap = 4;
constexpr std::uint32_t kDialogStyle = vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsDialog;
constexpr std::uint32_t kSizeableStyle = kDialogStyle | vwin::wsSizeable;

DWORD DialogLen(const char* s) { return DWORD(std::strlen(s)); }

}  // namespace

// --- Library files -----------------------------------------------------------------------------

TLibraryMasks::TLibraryMasks() {
  // The size less one leaves room for the final zero. The mask is put together from the same
  // extension that new files get, and comes out as "*.ldr".
  PutText(sizeof Libraries.Mask - 1, Libraries.Mask, (std::string("*") + kDotExtension).c_str());
  PutText(sizeof Libraries.Comment - 1, Libraries.Comment, kLibraryFileDescription);
  PutText(sizeof All.Mask - 1, All.Mask, kAllMask);
  PutText(sizeof All.Comment - 1, All.Comment, kAllFilesDescription);
  // The link points into this same object, so the masks must live as long as the file dialog uses
  // them, and a memberwise copy would still point at the All of the original.
  Libraries.Next = &All;
}

// Returns true only when the user confirmed and the file exists. On false the caller's path is
// left as it was. The result is cut to high characters, so path needs high + 1.
bool ChooseLibraryFile(view::CEventHandler* owner, DWORD high, char* path) {
  const TLibraryMasks masks;
  char name[kPathHigh + 1] = "";
  // The name starts as the mask itself, so the file dialog opens with "*.ldr" in its name.
  PutText(kPathHigh, name, masks.Libraries.Mask);
  if (vdlg::GetInFileName(owner, kOpenLibraryTitle, kPathHigh, name, &masks.Libraries) != vcore::cmOK) return false;
  if (!rtbase::FileExists(DialogLen(name), name)) return false;
  PutText(high, path, name);
  return true;
}

// Adds the file to the manager, refills the combo box and then looks the path up in it. The lookup
// is the test of success: a library that did not get into the list gives -1 and a message instead
// of a selection.
void SelectLibraryFile(view::CEventHandler* owner, CLibraryManager* manager, vcont::CComboBox* combo,
                       const char* path) {
  if (!manager || !combo) return;
  manager->AddLibraryFile(path);
  // The refill has to come before the search, because the index is a position in the new list.
  manager->FillComboBox(combo, false);
  const INT position = manager->FindComboIndex(combo, path);
  if (position == -1)
    vdlg::DoMessageBox(owner, kWarningCaption, kReadErrorText, kBadLibraryText, nullptr, vdlg::mbOK, vdlg::miStop);
  else
    combo->SetSelIndex(position);
}

// --- The shared loop ---------------------------------------------------------------------------

void CLibraryDialog::EndWith(std::uint32_t command) { MakeEvent(vcore::evCommand, command, 0, 0, this); }

// Turns keys and close requests into a closing command before the window sees them. Keys held with
// Ctrl or Alt skip the first block and go to the window unchanged.
void CLibraryDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event && event->Kind == vcore::evKeyDown && (event->Code & (vcore::kcCtrl | vcore::kcAlt)) == 0) {
    // Enter is the default button, Escape Cancel, as in the framework's
    // dialog bodies (the edit boxes pass Enter on).
    const std::uint32_t vk = vcore::KeyVirtual(event->Code);
    if (vk == vcore::VK_RETURN) {
      // The first enabled default button wins and its own command is sent, so in the new library
      // dialog Enter gives cmCreateLibrary and not cmOK. With no such button the key goes on to
      // the window.
      for (view::CView* c : Children())
        if (auto* b = dynamic_cast<vcont::CButton*>(c); b && b->IsDefault && !b->IsDisabled()) {
          StopEvent(event);
          EndWith(b->Command);
          return;
        }
    }
    if (vk == vcore::VK_ESCAPE) {
      StopEvent(event);
      EndWith(vcore::cmCancel);
      return;
    }
  }
  // Closing the window by its frame counts as Cancel, so Exec has just two answers to deal with.
  if (event && (event->Kind & vcore::evAnyCommand) && event->Code == cmCloseRequest) {
    StopEvent(event);
    EndWith(vcore::cmCancel);
    return;
  }
  vwin::CWindow::ReceiveEvent(event);
}

// Runs the window's loop again until the answer is OK or Cancel, so other commands that end the
// inner loop do not close the dialog. When the application is terminating the loop ends with
// whatever came, and anything but OK is reported as Cancel.
std::uint32_t CLibraryDialog::Exec() {
  std::uint32_t answer = 0;
  do answer = vwin::CWindow::Exec();
  while (answer != vcore::cmOK && answer != vcore::cmCancel && !view::Terminating());
  return answer == vcore::cmOK ? vcore::cmOK : vcore::cmCancel;
}

// Sizes the window by its interior: the difference between the wanted and the present interior is
// added to the outer rectangle. If a window 420 wide has an interior of 414 and 420 is wanted, it
// becomes 426 wide.
void CLibraryDialog::FitInterior(INT w, INT h) {
  const TRect in = InteriorRect();
  TRect r = Rect;
  r.w += w - in.w;
  r.h += h - in.h;
  NewRect(r);
}

// --- Creating a library -----------------------------------------------------------------------

void CNewLibraryDialog::Init(const TRect& rect, FIOR::CRed2A* redirection) {
  // Only the position is taken from rect. The height of 120 is provisional, since the borders can
  // be measured only once the window exists; FitInterior then sets the real size.
  vwin::CWindow::Init(TRect{rect.x, rect.y, kNewWidth, 120}, kDialogStyle, kNewLibraryTitle);
  const INT width = kNewWidth;
  const INT editWidth = width - kNewEditX - kNewEditRoom;
  const INT secondY = kRowY + kEditHeight + kRowGap;
  // With the present constants this is 45 + 21 + 6 + 6 + 4 = 82. The button column needs 40 + 24 +
  // 6 = 70, so the rows decide the height.
  const INT interiorH = secondY + kEditHeight + kRowGap + kBelowFrame + 4;
  FitInterior(width, std::max(interiorH, kCancelY + kButtonHeight + kBelowFrame));
  frame_.Init(TRect{kFrameX, kFrameX, width - kFrameRoom, InteriorRect().h - 2 * kFrameX}, kLibraryFrame);
  char name[kPathHigh + 1] = "";
  PutText(kPathHigh, name, (std::string(kUnnamedText) + kDotExtension).c_str());
  // The redirection may give the proposed file another folder. An empty result keeps the bare
  // default name.
  if (redirection) {
    char resolved[kPathHigh + 1] = "";
    redirection->Resolve(DialogLen(name), name, kPathHigh, resolved);
    if (resolved[0]) PutText(kPathHigh, name, FullForm(resolved).c_str());
  }
  fileLabel_.Init(TRect{kLabelX, kRowY + 2, kNewEditX - kLabelX, kEditHeight}, kFileLabel);
  FileEdit.Init(TRect{kNewEditX, kRowY, editWidth, kEditHeight}, kPathHigh, name);
  browse_.Init(TRect{kNewEditX + editWidth, kRowY, kBrowseWidth, kEditHeight}, vstock::siconFileBrowse,
               vstock::siconGFileBrowse, "...", cmBrowseLibrary, nullptr);
  // The button reports to the dialog itself, where ReceiveEvent turns cmBrowseLibrary into a call
  // of Browse.
  browse_.Receiver = this;
  titleLabel_.Init(TRect{kLabelX, secondY + 2, kNewEditX - kLabelX, kEditHeight}, kTitleLabel);
  TitleEdit.Init(TRect{kNewEditX, secondY, editWidth, kEditHeight}, kTitleHigh, kUnnamedText);
  FileEdit.SetOptions(vcont::eoEnterToOwners);
  TitleEdit.SetOptions(vcont::eoEnterToOwners);
  const INT buttonX = width - kButtonsFromRight;
  // The button carries its own command, which ReceiveEvent translates to cmOK. The file is made
  // only after that, in Exec, when the inner loop has ended.
  create_.Init(TRect{buttonX, kOkY, kButtonWidth, kButtonHeight}, kCreateText, cmCreateLibrary, true);
  cancel_.Init(TRect{buttonX, kCancelY, kButtonWidth, kButtonHeight}, vmsg::_Cancel, vcore::cmCancel);
  for (view::CView* v : {static_cast<view::CView*>(&fileLabel_), static_cast<view::CView*>(&FileEdit),
                         static_cast<view::CView*>(&browse_), static_cast<view::CView*>(&titleLabel_),
                         static_cast<view::CView*>(&TitleEdit), static_cast<view::CView*>(&create_),
                         static_cast<view::CView*>(&cancel_)})
    Register(v);
  // The frame behind the rows (the first registered lie in front).
  Register(&frame_);
}

// The controls are members, not heap objects, so they are only ended here and never deleted. They
// go before the window in which they are registered.
void CNewLibraryDialog::Done() {
  for (view::CView* v : {static_cast<view::CView*>(&cancel_), static_cast<view::CView*>(&create_),
                         static_cast<view::CView*>(&TitleEdit), static_cast<view::CView*>(&titleLabel_),
                         static_cast<view::CView*>(&browse_), static_cast<view::CView*>(&FileEdit),
                         static_cast<view::CView*>(&fileLabel_), static_cast<view::CView*>(&frame_)})
    v->Done();
  vwin::CWindow::Done();
}

void CNewLibraryDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event && (event->Kind & vcore::evAnyCommand)) {
    if (event->Code == cmCreateLibrary) {
      StopEvent(event);
      EndWith(vcore::cmOK);
      return;
    }
    if (event->Code == cmBrowseLibrary) {
      StopEvent(event);
      Browse();
      return;
    }
  }
  CLibraryDialog::ReceiveEvent(event);
}

// Lets the user pick the target and writes it into the edit box; nothing is created yet.
// Cancelling leaves the typed name alone.
void CNewLibraryDialog::Browse() {
  char name[kPathHigh + 1] = "";
  PutText(kPathHigh, name, FileEdit.Text().c_str());
  const TLibraryMasks masks;
  if (vdlg::GetOutFileName(this, kNewLibraryTitle, kPathHigh, name, &masks.Libraries) != vcore::cmOK) return;
  char ext[kPathHigh + 1] = "";
  rtbase::PathGetExt(DialogLen(name), name, kPathHigh, ext);
  // A name without an extension gets one, so "motor" becomes "motor.ldr", while "motor.lib" stays
  // as chosen.
  if (!ext[0]) PutText(kPathHigh, name, (std::string(name) + kDotExtension).c_str());
  FileEdit.SetText(name);
  FileEdit.InvalidateView();
}

// Makes the full path from a typed name: first the extension, if there is none, then the
// redirected full form. Working on local buffers lets name and path be the same memory.
void CNewLibraryDialog::LibraryPath(const char* name, DWORD high, char* path) {
  char withExt[kPathHigh + 1] = "";
  PutText(kPathHigh, withExt, name);
  char ext[kPathHigh + 1] = "";
  rtbase::PathGetExt(DialogLen(withExt), withExt, kPathHigh, ext);
  // PathSetExt is given the extension without its dot, unlike the places that append kDotExtension
  // to a string.
  if (!ext[0]) rtbase::PathSetExt(kPathHigh, withExt, DialogLen(kExtension), kExtension);
  char full[kPathHigh + 1] = "";
  rtbase::RedFullPath(DialogLen(withExt), withExt, kPathHigh, full);
  PutText(high, path, full);
}

void CNewLibraryDialog::DefaultTitle(const char* path, DWORD high, char* title) {
  char dir[kPathHigh + 1] = "";
  char name[kPathHigh + 1] = "";
  rtbase::PathSplitName(DialogLen(path), path, kPathHigh, dir, kPathHigh, name);
  // The cut is at the first dot, so a file named "motor.v2.ldr" gets the title "motor".
  if (char* dot = std::strchr(name, '.')) *dot = '\0';
  PutText(high, title, name);
}

// The result says whether the dialog may close, not whether a library was made. False sends the
// user back to correct the name; success shows in Path, which is filled only after a good save.
bool CNewLibraryDialog::CreateLibrary() {
  // Cleared first so that a path from an earlier attempt cannot pass for the result of this one.
  Path[0] = '\0';
  const std::string typed = FileEdit.Text();
  // With no name typed the dialog closes with OK and an empty Path, so callers must test the path
  // as well as the answer.
  if (typed.empty()) return true;
  char path[kPathHigh + 1] = "";
  LibraryPath(typed.c_str(), kPathHigh, path);
  // Only a new file: an existing library is never cut to an empty one.
  w32::HANDLE file = w32::CreateFileA(path, w32::GENERIC_WRITE, 0, nullptr, w32::CREATE_NEW, 0, nullptr);
  if (file == w32::INVALID_HANDLE_VALUE) {
    char reason[kMessageHigh + 1] = "";
    // The error code is read before any other system call can replace it.
    utilkit::GetSystemErrorText(w32::GetLastError(), kMessageHigh, reason);
    vdlg::DoMessageBox(this, kWarningCaption, kWriteErrorText, path, reason, vdlg::mbOK, vdlg::miStop);
    return false;
  }
  // The handle was opened with no sharing, so it must be closed before Save opens the same path.
  w32::CloseHandle(file);
  CLibrary library;
  library.SetPath(kPathHigh, path);
  char title[kTitleHigh + 1] = "";
  PutText(kTitleHigh, title, TitleEdit.Text().c_str());
  // An empty title is replaced by the file's name without folder and extension.
  if (!title[0]) DefaultTitle(path, kTitleHigh, title);
  library.SetTitle(kTitleHigh, title);
  char message[kMessageHigh + 1] = "";
  if (library.Save(kMessageHigh, message)) {
    PutText(kPathHigh, Path, path);
  } else {
    // The file was created a moment ago by this method, so removing it after a failed save loses
    // no earlier library.
    w32::DeleteFileA(path);
    vdlg::DoMessageBox(this, kWarningCaption, kWriteErrorText, message, nullptr, vdlg::mbOK, vdlg::miStop);
  }
  library.Done();
  return true;
}

// Each OK leads to an attempt to create the file. If the file cannot be created, the dialog runs
// again with the user's texts still in the boxes.
std::uint32_t CNewLibraryDialog::Exec() {
  for (;;) {
    const std::uint32_t answer = CLibraryDialog::Exec();
    if (answer != vcore::cmOK) return answer;
    if (CreateLibrary()) return answer;
  }
}

void CNewLibraryDialog::GetPath(DWORD high, char* path) const { PutText(high, path, Path); }

// --- Renaming a component ---------------------------------------------------------------------

void CRenameItemDialog::Init() {
  vwin::CWindow::Init(TRect{0, 0, kRenameWidth, 120}, kDialogStyle, kRenameTitle);
  const INT width = kRenameWidth;
  const INT editWidth = width - kRenameEditX - kRenameEditRoom;
  const INT secondY = kRowY + kEditHeight + kRowGap;
  // The rows end at 45 + 21 + 6 = 72 and the buttons at 40 + 24 = 64, so the frame reaches down to
  // 72 and the interior is 78 high.
  const INT frameBottom = std::max(secondY + kEditHeight + kRowGap, kCancelY + kButtonHeight);
  FitInterior(width, frameBottom + kBelowFrame);
  frame_.Init(TRect{kFrameX, kFrameX, width - kFrameRoom, frameBottom - kFrameX}, kItemFrame);
  nameLabel_.Init(TRect{kLabelX, kRowY + 2, kRenameEditX - kLabelX, kEditHeight}, kNameLabel);
  NameEdit.Init(TRect{kRenameEditX, kRowY, editWidth, kEditHeight}, kEditHigh, kUnnamedText);
  noteLabel_.Init(TRect{kLabelX, secondY + 2, kRenameEditX - kLabelX, kEditHeight}, kNoteLabel);
  NoteEdit.Init(TRect{kRenameEditX, secondY, editWidth, kEditHeight}, kEditHigh, "");
  NameEdit.SetOptions(vcont::eoEnterToOwners);
  NoteEdit.SetOptions(vcont::eoEnterToOwners);
  const INT buttonX = width - kButtonsFromRight;
  ok_.Init(TRect{buttonX, kOkY, kButtonWidth, kButtonHeight}, vmsg::_OK, vcore::cmOK, true);
  cancel_.Init(TRect{buttonX, kCancelY, kButtonWidth, kButtonHeight}, vmsg::_Cancel, vcore::cmCancel);
  for (view::CView* v : {static_cast<view::CView*>(&nameLabel_), static_cast<view::CView*>(&NameEdit),
                         static_cast<view::CView*>(&noteLabel_), static_cast<view::CView*>(&NoteEdit),
                         static_cast<view::CView*>(&ok_), static_cast<view::CView*>(&cancel_)})
    Register(v);
  // The frame is registered last so that it lies behind the controls it surrounds.
  Register(&frame_);
}

void CRenameItemDialog::Done() {
  for (view::CView* v : {static_cast<view::CView*>(&cancel_), static_cast<view::CView*>(&ok_),
                         static_cast<view::CView*>(&NoteEdit), static_cast<view::CView*>(&noteLabel_),
                         static_cast<view::CView*>(&NameEdit), static_cast<view::CView*>(&nameLabel_),
                         static_cast<view::CView*>(&frame_)})
    v->Done();
  vwin::CWindow::Done();
}

// Null texts count as empty, and the lengths are limited to the local buffers whatever the caller
// passes.
void CRenameItemDialog::SetTexts(DWORD nameHigh, const char* name, DWORD noteHigh, const char* note) {
  char n[kEditHigh + 1] = "", t[kEditHigh + 1] = "";
  PutText(std::min<DWORD>(nameHigh, kEditHigh), n, name ? name : "");
  PutText(std::min<DWORD>(noteHigh, kEditHigh), t, note ? note : "");
  NameEdit.SetText(n);
  NoteEdit.SetText(t);
}

// Each high is the capacity of the caller's buffer without the final zero; longer texts are cut to
// it.
void CRenameItemDialog::GetTexts(DWORD nameHigh, char* name, DWORD noteHigh, char* note) const {
  PutText(nameHigh, name, NameEdit.Text().c_str());
  PutText(noteHigh, note, NoteEdit.Text().c_str());
}

// --- Choosing the component to replace --------------------------------------------------------

void CReplaceItemDialog::Init(const TRect& rect, CLibrary* library, INT preselected) {
  vwin::CWindow::Init(rect, kSizeableStyle, kReplaceTitle);
  ok_.Init(TRect{0, 0, kReplaceButtonWidth, kButtonHeight}, vmsg::_OK, vcore::cmOK, true);
  cancel_.Init(TRect{0, 0, kReplaceButtonWidth, kButtonHeight}, vmsg::_Cancel, vcore::cmCancel);
  Thumbnails = new CLibraryContainer;
  Thumbnails->Init(0, 0, 100, 100);
  Thumbnails->SetDragDisabled(true);
  Register(Thumbnails);
  Register(&ok_);
  Register(&cancel_);
  // The buttons and the grid were given placeholder rectangles, and this call puts them where they
  // belong.
  PlaceViews();
  if (!library) return;
  if (!library->Items) {
    OwnLibrary = library;
    LoadOwn();
  } else if (!library->Items->IsEmpty()) {
    Thumbnails->SetContent(library->Items, library);
  }
  // The selection comes after the content, since an index means nothing to an empty grid; -1
  // stands for no preselection.
  if (preselected != -1) Thumbnails->SetSelIndex(preselected);
}

// Loads OwnLibrary under a busy cursor and shows what it got. The cursor is put back before the
// message box, so the user does not answer it with a busy pointer.
void CReplaceItemDialog::LoadOwn() {
  vgr::SetStockMouse(qk_pal::kCursorBusy);
  const bool loaded = OwnLibrary->Load();
  vgr::SetStockMouse(qk_pal::kCursorNormal);
  if (!loaded)
    vdlg::DoParagraphMessageBox(this, kWarningCaption, kReadErrorText);
  if (OwnLibrary->Items && !OwnLibrary->Items->IsEmpty()) Thumbnails->SetContent(OwnLibrary->Items, OwnLibrary);
}

void CReplaceItemDialog::PlaceViews() {
  // In an interior of 400 by 300 the buttons lie at y = 300 - 24 - 4 = 272, OK at x = 232 and
  // Cancel at x = 316, and the grid gets the top 268.
  const TRect in = InteriorRect();
  const INT buttonY = in.h - kButtonHeight - kReplaceGap;
  ok_.NewRect(TRect{in.w - kReplaceOkFromRight, buttonY, kReplaceButtonWidth, kButtonHeight});
  cancel_.NewRect(TRect{in.w - kReplaceCancelFromRight, buttonY, kReplaceButtonWidth, kButtonHeight});
  // The grid is missing before Init creates it and after Done drops it. The lower limit of 0 keeps
  // its height from going negative in a very small window.
  if (Thumbnails) Thumbnails->NewRect(TRect{0, 0, in.w, std::max(0, buttonY - kReplaceGap)});
}

void CReplaceItemDialog::NewRect(const TRect& rect) {
  // The window takes its new size first, because PlaceViews measures the interior.
  vwin::CWindow::NewRect(rect);
  PlaceViews();
}

void CReplaceItemDialog::Done() {
  if (Thumbnails) {
    // The grid lets go of the items before the library that holds them is cleared, and it leaves
    // the window's list before it is deleted.
    Thumbnails->SetContent(nullptr, nullptr);
    Forget(Thumbnails);
    Thumbnails->Done();
    delete Thumbnails;
    Thumbnails = nullptr;
  }
  // Only the content loaded by this dialog is dropped. The library object itself stays with the
  // caller, and a borrowed library is not touched.
  if (OwnLibrary) OwnLibrary->Clear();
  OwnLibrary = nullptr;
  ok_.Done();
  cancel_.Done();
  vwin::CWindow::Done();
}

void CReplaceItemDialog::ReceiveEvent(vcore::TEvent* event) {
  if (IsLibrarySaved(event)) {
    // Not passed on: the windows beside this one get it from the owner.
    if (OwnLibrary && SamePath(OwnLibrary->Path, static_cast<const char*>(event->Data))) {
      // When the library on show has been saved elsewhere, its items are read again. The grid is
      // emptied first, as Clear would otherwise take the items away from under it.
      Thumbnails->SetContent(nullptr, nullptr);
      OwnLibrary->Clear();
      LoadOwn();
    }
    return;
  }
  // Opening an item in the grid works as choosing it and pressing OK.
  if (event && (event->Kind & vcore::evAnyCommand) && event->Code == cmItemOpened) {
    StopEvent(event);
    EndWith(vcore::cmOK);
    return;
  }
  CLibraryDialog::ReceiveEvent(event);
}

bool CReplaceItemDialog::GetSelectedIndex(INT& position) {
  position = Thumbnails ? Thumbnails->GetSelIndex() : -1;
  // An empty grid reports no selection, whatever index it may still hold.
  if (Thumbnails && (!Thumbnails->Thumbnails() || Thumbnails->Thumbnails()->GetElemCount() == 0)) position = -1;
  return position != -1;
}

}  // namespace drawlib
