// The path and resource boxes (qk_sdiv/path_boxes.h).
#include "qk_sdiv/path_boxes.h"

#include <cstdlib>
#include <cstring>

#include "box_text.h"
#include "qk_comp/compiler.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/module.h"
#include "qk_serv/wave_player.h"
#include "qk_tool/file_paths.h"
#include "qk_tool/set_path_window.h"
#include "rtbase/path.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vstock.h"
#include "w32/process.h"

namespace qk_sdiv {

namespace {

// The extensions are given without a dot. The filters are not passed as separate arguments: they
// go in as the starting name of the file or icon dialog, so the dialog opens with a pattern such
// as "*.wav" in its name.
constexpr char kWaveExtension[] = "wav";
constexpr char kIconExtension[] = "ico";
constexpr char kDataSourceExtension[] = "DSN";
constexpr char kWaveFilter[] = "*.wav";
constexpr char kIconFilter[] = "*.ico";
constexpr char kDataSourceFilter[] = "*.dsn";
// The icon palette's mode.
constexpr std::uint32_t kIconPaletteMode = 0;

// The name with ".ext" when it has no extension.
std::string WithExtension(const std::string& name, const char* ext) {
  // One character beyond kPathHigh, zeroed, leaves room for the terminator when the name fills the
  // whole limit.
  char buffer[kPathHigh + 1] = {};
  CopyOut(name, kPathHigh, buffer);
  rtbase::PathAddExt(kPathHigh, buffer, std::uint32_t(std::strlen(ext)), ext);
  return buffer;
}

}  // namespace

// --- CPathBox -------------------------------------------------------------------------------------

CPathBox::~CPathBox() {
  // Each child is taken out with Forget before it is deleted, because the base class destructor
  // runs after this body and must not find a deleted view among its children.
  for (CPropertyButton* b : Buttons) {
    Forget(b);
    delete b;
  }
  if (Edit) {
    Forget(Edit);
    delete Edit;
  }
}

std::int32_t CPathBox::Height() const {
  // A negative EditHeight means that no height was set, so the default field height applies. Zero
  // counts as a height that was set.
  if (EditHeight >= 0) return EditHeight;
  return FieldHeight();
}

// Lays out the edit field at the left and the buttons in a row at its right; rect.h is not used,
// as the height comes from Height(). With buttons 20 wide, a rect 200 wide and three buttons, the
// field gets 140 and the buttons start at 140, 160 and 180. The first entry in the list must be
// the browse button, since ReceiveEvent takes the front button's command for Browse and hands the
// others to ButtonCommand.
void CPathBox::Build(const TRect& rect, std::uint32_t high, const char* text, std::initializer_list<TButton> buttons) {
  const std::int32_t h = Height();
  const std::int32_t editWidth = std::max<std::int32_t>(0, rect.w - kPathButtonWidth * std::int32_t(buttons.size()));
  CNodeViewControl::Init(TRect{rect.x, rect.y, rect.w, h});
  Edit = new vcont::CEditBox;
  Edit->Init(TRect{0, 0, editWidth, h}, high, text ? BoundedText(high, text).c_str() : "");
  Edit->SetRefusedChars(kRefusedPathChars);
  // With the box as receiver, the field's ncValueChanged arrives in ReceiveEvent, which calls
  // Typed.
  Edit->Receiver = this;
  Edit->Resize = view::rsFill;
  Register(Edit);
  std::int32_t x = editWidth;
  for (const TButton& entry : buttons) {
    auto* b = new CPropertyButton;
    b->Init(TRect{x, 0, kPathButtonWidth, h}, entry.Icon, entry.GreyIcon, entry.Command, "");
    // The rect does not change here. The call is made for CPropertyButton::NewRect, which centres
    // the icon in the button's height.
    b->NewRect(b->Rect);
    b->Receiver = this;
    Buttons.push_back(b);
    Register(b);
    x += kPathButtonWidth;
  }
}

void CPathBox::SetHeight(std::int32_t height) {
  // Kept even before Build has made the field; Build then picks it up through Height(). A negative
  // value goes back to the default height.
  EditHeight = height;
  if (!Edit) return;
  const std::int32_t h = Height();
  Edit->NewRect(TRect{Edit->Rect.x, Edit->Rect.y, Edit->Rect.w, h});
  for (CPropertyButton* b : Buttons) b->NewRect(TRect{b->Rect.x, b->Rect.y, b->Rect.w, h});
  NewRect(TRect{Rect.x, Rect.y, Rect.w, h});
}

// The namespace has to be written out, because inside the class the plain name finds this member,
// which takes no argument.
std::string CPathBox::Trimmed() const { return Edit ? qk_sdiv::Trimmed(Edit->Text()) : std::string(); }

// Changes the field without calling ReportChange, so a caller whose change must reach the receiver
// has to report it itself.
void CPathBox::Show(const std::string& text) {
  if (!Edit) return;
  Edit->SetText(text.c_str());
  Edit->InvalidateView();
}

// True means that the name may be stored, and it may have been replaced by the one DoSetPathBox
// left in the buffer. False means that the user did not settle the path, and callers then leave
// the field as it is. Without a compiler there is no path to check against, so each name passes.
bool CPathBox::PathCheck(std::string& name) {
  if (Compiler == nullptr) return true;
  if (qk_tool::FileOnPath(Compiler, std::uint32_t(name.size()), name.c_str())) return true;
  char buffer[qk_tool::kFileNameHigh + 1] = {};
  CopyOut(name, qk_tool::kFileNameHigh, buffer);
  if (!qk_tool::DoSetPathBox(this, Compiler, qk_tool::kFileNameHigh, buffer)) return false;
  name = buffer;
  return true;
}

// The extension is added first and the directory dropped afterwards: with "wav" and no
// kModeFullPaths, "C:\snd\beep" becomes "C:\snd\beep.wav" and then "beep.wav". Callers run
// PathCheck beforehand, while the directory is still there, because the short name has to be found
// again through the compiler's path. Without a compiler the full path stays.
void CPathBox::StorePath(std::string name, const char* ext) {
  if (ext != nullptr && !name.empty()) name = WithExtension(name, ext);
  if (Compiler != nullptr && !(Compiler->Flags & qk_comp::kModeFullPaths)) {
    char dir[kPathHigh + 1] = {}, file[kPathHigh + 1] = {};
    rtbase::PathSplitName(std::uint32_t(name.size()), name.c_str(), kPathHigh, dir, kPathHigh, file);
    name = file;
  }
  Show(name);
}

// The start text may be a pattern or a name. The chosen string is written only when the dialog
// ends with OK, so a cancelled dialog leaves the caller's value alone.
bool CPathBox::BrowseFile(const char* start, std::string& chosen) {
  char buffer[kPathHigh + 1] = {};
  CopyOut(start, kPathHigh, buffer);
  if (vdlg::GetInFileName(this, qk_sdi_::_FileSelect, kPathHigh, buffer) != vdlg::cmOK) return false;
  chosen = buffer;
  return true;
}

void CPathBox::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind == vcore::evKeyDown && vcore::FoldShift(event->Code) == vcore::MakeKeyCode(vcore::VK_RETURN, '\n', vcore::kcCtrl)) {
    StopEvent(event);
    Browse();
    return;
  }
  if (event->Kind & vcore::evAnyCommand) {
    // The test does not look at which kind of command event it is, so a menu or key that sends the
    // same command also opens the dialog.
    if (!Buttons.empty() && event->Code == Buttons.front()->Command) {
      StopEvent(event);
      Browse();
      return;
    }
    // The comparison with Edit keeps out value changes of other controls that use the same code.
    // The return stands outside the test of Typed, so a change that Typed declines is not given to
    // the base class either.
    if (event->Kind == vcore::evCommand && event->Code == ncValueChanged && event->Data == Edit) {
      if (Typed()) StopEvent(event);
      return;
    }
    // Starts at 1 because the front button was dealt with above. When ButtonCommand returns false
    // the event is not stopped and goes on to the base class.
    for (std::size_t i = 1; i < Buttons.size(); ++i)
      if (event->Code == Buttons[i]->Command && ButtonCommand(event->Code)) {
        StopEvent(event);
        return;
      }
  }
  CNodeViewControl::ReceiveEvent(event);
}

// --- CDirNameBox ----------------------------------------------------------------------------------

void CDirNameBox::Init(const TRect& rect, std::uint32_t textHigh, const char* text) {
  Build(rect, kPathHigh, BoundedText(textHigh, text).c_str(),
        {{cmBrowseDirectory, vstock::siconDirBrowse, vstock::siconGDirBrowse}});
}

void CDirNameBox::SetDirName(std::uint32_t textHigh, const char* text) {
  // Unlike the other setters in these boxes, this one reports the change; Browse relies on that
  // and does not report again.
  Show(BoundedText(textHigh, text));
  ReportChange();
}

void CDirNameBox::GetDirName(std::uint32_t textHigh, char* text) { CopyOut(Trimmed(), textHigh, text); }

void CDirNameBox::Browse() {
  char buffer[kPathHigh + 1] = {};
  if (Edit) CopyOut(Edit->Text(), kPathHigh, buffer);
  if (vdlg::GetDirName(this, qk_sdi_::_DirSelect, nullptr, kPathHigh, buffer) == vdlg::cmOK)
    SetDirName(kPathHigh, buffer);
}

bool CDirNameBox::Typed() {
  // Each change in the field is passed on as a change of the box. Returning true stops the field's
  // own notification.
  ReportChange();
  return true;
}

// --- CFilePathBox ---------------------------------------------------------------------------------

void CFilePathBox::Init(const TRect& rect, std::uint32_t textHigh, const char* text, std::uint32_t filterHigh,
                        const char* filter, qk_comp::CCompiler* compiler) {
  Compiler = compiler;
  // Limited to kPathHigh because BrowseFile copies the filter into a name buffer of that size.
  Filter = BoundedText(std::min(filterHigh, kPathHigh), filter);
  Build(rect, kPathHigh, BoundedText(textHigh, text).c_str(),
        {{cmBrowseFile, vstock::siconFileBrowse, vstock::siconGFileBrowse}});
  // A typed path is checked when Enter confirms it, not at each key.
  Edit->SetOptions(vcont::eoNotifyOnEnter);
}

void CFilePathBox::SetFilePath(std::uint32_t textHigh, const char* text) { Show(BoundedText(textHigh, text)); }

void CFilePathBox::GetFilePath(std::uint32_t textHigh, char* text) { CopyOut(Trimmed(), textHigh, text); }

void CFilePathBox::Browse() {
  std::string chosen;
  // PathCheck runs only after a file was chosen. If either step is refused, the field keeps its
  // old text and nothing is reported.
  if (!BrowseFile(Filter.c_str(), chosen) || !PathCheck(chosen)) return;
  StorePath(chosen, nullptr);
  ReportChange();
}

bool CFilePathBox::Typed() {
  std::string typed = Edit ? Edit->Text() : std::string();
  // A path that fails the check stays in the field as typed, but is neither stored nor reported.
  // The event counts as handled in both cases.
  if (PathCheck(typed)) {
    StorePath(typed, nullptr);
    ReportChange();
  }
  return true;
}

// --- CSoundBox ----------------------------------------------------------------------------------------

void CSoundBox::Init(const TRect& rect, std::uint32_t, const char*, qk_comp::CCompiler* compiler) {
  Compiler = compiler;
  Build(rect, kSoundPathHigh, "",
        {{cmBrowseFile, vstock::siconFileBrowse, vstock::siconGFileBrowse},
         {cmPlaySound, qk_sdi_::PiconSpeaker, qk_sdi_::GiconSpeaker},
         {cmStopSound, qk_sdi_::PiconSpeakerStop, qk_sdi_::GiconSpeakerStop}});
}

void CSoundBox::SetSoundPath(std::uint32_t textHigh, const char* text) { Show(BoundedText(textHigh, text)); }

void CSoundBox::GetSoundPath(std::uint32_t textHigh, char* text) { CopyOut(Trimmed(), textHigh, text); }

void CSoundBox::Browse() {
  std::string chosen;
  if (!BrowseFile(kWaveFilter, chosen)) return;
  chosen = qk_sdiv::Trimmed(chosen);
  if (PathCheck(chosen)) StorePath(chosen, kWaveExtension);
}

bool CSoundBox::ButtonCommand(std::uint32_t command) {
  qk_serv::CDWWavePlayer* player = qk_main::WavePlayer;
  // Returns true here too, so the command is used up even when nothing can be played.
  if (player == nullptr || Compiler == nullptr) return true;
  if (command == cmPlaySound) {
    const std::string path = Trimmed();
    // The field may hold a bare file name, as StorePath drops the directory, so the player is
    // given the compiler's redirection to find the file.
    player->PlayWaveFile(std::uint32_t(path.size()), path.c_str(), &Compiler->Redirection);
  } else if (command == cmStopSound) {
    player->StopWave();
  }
  return true;
}

// --- CIconBox -------------------------------------------------------------------------------------------

void CIconBox::Init(const TRect& rect, std::uint32_t textHigh, const char* text, qk_comp::CCompiler* compiler) {
  Compiler = compiler;
  Build(rect, kPathHigh, "", {{cmBrowseFile, vstock::siconFileBrowse, vstock::siconGFileBrowse}});
  Edit->SetOptions(vcont::eoNotifyOnEnter);
  SetIconPath(textHigh, text);
}

void CIconBox::SetIconPath(std::uint32_t textHigh, const char* text) { Show(BoundedText(textHigh, text)); }

void CIconBox::GetIconPath(std::uint32_t textHigh, char* text) { CopyOut(Trimmed(), textHigh, text); }

void CIconBox::Browse() {
  const std::string current = Trimmed();
  // Opens the palette in the directory of the current icon. If the field is empty or the file is
  // not found, IconDirectory keeps the directory from before.
  if (Compiler != nullptr && !current.empty()) {
    char full[kPathHigh + 1] = {};
    if (Compiler->Redirection.GetFullPath(std::uint32_t(current.size()), current.c_str(), kPathHigh, full)) {
      char dir[kPathHigh + 1] = {}, file[kPathHigh + 1] = {};
      rtbase::PathSplitName(kPathHigh, full, kPathHigh, dir, kPathHigh, file);
      CopyOut(dir, kIconDirectoryHigh, IconDirectory);
    }
  }
  char name[kPathHigh + 1] = {};
  CopyOut(kIconFilter, kPathHigh, name);
  std::int32_t numbers[kIconPaletteNumbers];
  for (std::uint32_t i = 0; i < kIconPaletteNumbers; ++i) numbers[i] = std::int32_t(IconPalette[i]);
  const std::uint32_t result = vdlg::DoIconPalette(Rect, this, kIconPaletteMode, kIconDirectoryHigh, IconDirectory,
                                                   kPathHigh, name, numbers[0], numbers[1], numbers[2], numbers[3]);
  // The numbers are copied back before the result is tested, so the palette's state is remembered
  // after a cancel as well.
  for (std::uint32_t i = 0; i < kIconPaletteNumbers; ++i) IconPalette[i] = std::uint32_t(numbers[i]);
  if (result != vdlg::cmOK) return;
  std::string chosen = qk_sdiv::Trimmed(name);
  if (chosen.empty()) return;
  // Added before PathCheck so that the search is for the real file: "arrow" is looked up as
  // "arrow.ico". The same extension given to StorePath then changes nothing.
  chosen = WithExtension(chosen, kIconExtension);
  if (PathCheck(chosen)) {
    StorePath(chosen, kIconExtension);
    ReportChange();
  }
}

bool CIconBox::Typed() {
  std::string typed = Trimmed();
  // Without this, WithExtension would be asked to add an extension to an empty name.
  if (typed.empty()) return true;
  typed = WithExtension(typed, kIconExtension);
  if (PathCheck(typed)) {
    StorePath(typed, kIconExtension);
    ReportChange();
  }
  return true;
}

// --- CDataSourceNameBox ---------------------------------------------------------------------------

void CDataSourceNameBox::Init(const TRect& rect, std::uint32_t textHigh, const char* text,
                              qk_comp::CCompiler* compiler) {
  Compiler = compiler;
  Build(rect, kPathHigh, "",
        {{cmBrowseFile, vstock::siconFileBrowse, vstock::siconGFileBrowse},
         {cmDataSourceAdministrator, qk_sdi_::PiconSelectDSN, qk_sdi_::GiconSelectDSN}});
  SetDSNPath(textHigh, text);
}

void CDataSourceNameBox::SetDSNPath(std::uint32_t textHigh, const char* text) { Show(BoundedText(textHigh, text)); }

void CDataSourceNameBox::GetDSNPath(std::uint32_t textHigh, char* text) { CopyOut(Trimmed(), textHigh, text); }

void CDataSourceNameBox::Browse() {
  std::string chosen;
  if (!BrowseFile(kDataSourceFilter, chosen) || !PathCheck(chosen)) return;
  StorePath(chosen, kDataSourceExtension);
  ReportChange();
}

bool CDataSourceNameBox::ButtonCommand(std::uint32_t command) {
  // False sends other commands on to the base class through ReceiveEvent.
  if (command != cmDataSourceAdministrator) return false;
  // The point 0, 0 is the box's own top left corner, turned here into screen coordinates for the
  // administrator's window.
  std::int32_t x = 0, y = 0;
  ConvertToAbs(x, y);
  StartDataSourceAdministrator(x, y);
  return true;
}

}  // namespace qk_sdiv
