// The metafile import wizard: the modal window that brings an ".emf",
// ".wmf" or ".apm" file into the drawing being edited. Seven pages: the
// welcome page with the file box and its browse button (1), the loading
// with a progress bar (2), the result with the reader's messages (3), the
// size of the picture with a preview (4), the name of the group (5), the
// finishing pass with a progress bar (6) and the error page (7). The two
// long steps (CMetafileImport) run in an idle-kind event the window queues
// for itself (the modal loop delivers it after the page is shown, where
// the framework's idle registration serves only the top-level loop); the
// reader's progress messages reach the window's ReceiveMsg synchronously.
//
// The side picture is the JPEG resource of type 4193, id 2001, of the
// module that holds this code; a module without it shows none. The browse
// button starts in, and stores, the directory "ImportPath" in section
// "Inspector" of the key "Draw" under the framework's registry path.
//
// Ownership: the wizard owns its controls, the caption, the side picture
// and the CMetafileImport with the loaded drawing; ImportMetafile hands the
// finished group to the caller's list. Threads: the GUI thread. Errors:
// a missing file keeps the user on page 1 with a warning box; a failed
// load shows an error box and page 7, which closes without handing
// anything over.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "utilkit/list.h"
#include "vi_cnvsi/metafile_import.h"
#include "views/vcont.h"
#include "views/vview.h"
#include "views/vwin.h"

namespace dv_pict {
class CImageView;
}
namespace vtool {
class CToolButton;
}
namespace vi_cnvso {
class CDrawingView;
}

namespace vi_cnvsi {

using qk::DWORD;
using qk::INT;

// The wizard's commands.
inline constexpr DWORD kWizardBack = 1000;
inline constexpr DWORD kWizardNext = 1001;
inline constexpr DWORD kWizardDetails = 1002;
inline constexpr DWORD kWizardFinish = 1003;
inline constexpr DWORD kWizardBrowse = 193;
// The side picture: resource type and id in the module's resources.
inline constexpr DWORD kWizardPictureType = 4193;
inline constexpr DWORD kWizardPictureId = 2001;
// The window's size and the strip of buttons at its bottom.
inline constexpr INT kWizardWidth = 512;
inline constexpr INT kWizardHeight = 384;
inline constexpr INT kWizardButtonStrip = 45;
// The registry value of the last browsed directory.
inline constexpr char kImportPathValue[] = "ImportPath";
// The status text's capacity (highest index).
inline constexpr DWORD kWizardTextHigh = 2047;

// The grey product name with an engraved line to its right.
class CWizardCaption : public view::CView {
 public:
  void Init(const vcore::TRect& rect);
  void PaintView() override;
};

// The frame "Náhled" around a drawing view (not owned) scaled to fit.
class CPreviewFrame : public view::CNodeView {
 public:
  vi_cnvso::CDrawingView* Shown = nullptr;
  INT CaptionHeight = 0;
  INT PictureWidth = 0;
  INT PictureHeight = 0;
  void Init(const vcore::TRect& rect, vi_cnvso::CDrawingView* view, INT width, INT height);
  void NewRect(const vcore::TRect& rect) override;
  void PaintView() override;
  // Forgets the drawing view (hidden and disabled; the wizard keeps it).
  void Done() override;
};

// The shadow behind the side picture.
class CWizardShadow : public view::CView {
 public:
  void PaintView() override;
};

class CMetafileWizard : public vwin::CWindow {
 public:
  CMetafileImport Import;
  vcont::CButton* BackButton = nullptr;
  vcont::CButton* NextButton = nullptr;
  vcont::CButton* CancelButton = nullptr;
  CWizardCaption* Caption = nullptr;
  dv_pict::CImageView* Picture = nullptr;
  CWizardShadow* Shadow = nullptr;
  INT Page = 0;
  std::string Text;  // the status text, then the result message
  // The current page's controls (null when the page has none).
  vcont::CParagraphText* Paragraph = nullptr;
  vcont::CEditBox* FileBox = nullptr;
  vtool::CToolButton* BrowseButton = nullptr;
  vcont::CStaticText* StatusText = nullptr;
  vcont::CBarMeter* Progress = nullptr;
  vcont::CIntegerCountBox* WidthBox = nullptr;
  vcont::CIntegerCountBox* HeightBox = nullptr;
  vcont::CStaticText* WidthLabel = nullptr;
  vcont::CStaticText* HeightLabel = nullptr;
  CPreviewFrame* Preview = nullptr;
  vcont::CCheckBox* KeepBox = nullptr;
  vcont::CStaticText* NameLabel = nullptr;
  vcont::CEditBox* NameBox = nullptr;
  vcont::CButton* DetailsButton = nullptr;
  bool KeepProportions = true;
  bool MessagesShown = false;
  // The command Enter sends on the page (0: none).
  DWORD DefaultCommand = 0;

  CMetafileWizard() = default;
  ~CMetafileWizard() override;

  void Init();
  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // Enter, wherever the focus is, sends the page's default command.
  void PreviewInput(vcore::TEvent* event) override;
  // Runs until the wizard completes (4) or is cancelled (5).
  std::uint32_t Exec() override;
  void NewRect(const vcore::TRect& rect) override;

  void Next();
  void Back();
  void ShowPage(INT page);
  void Browse();
  void ShowDetails();
  void Finish();
  // The message of page 3 from the counts of the last load.
  std::string ResultMessage() const;

 private:
  void TearDownPage();
  void SetButton(vcont::CButton* button, const char* text, DWORD command, bool shown, bool enabled);
  template <class T>
  T* Add(T* control);
  void IdleStep();
  void ProportionChanged(vcont::CIntegerCountBox* changed);
  void LayOut();
  bool IsEnter(const vcore::TEvent* event) const;
  void SendDefault();
  bool Deferred = false;
};

// Runs the wizard modally on the owner; when it completes, the imported
// group is appended to target. TRUE always.
bool ImportMetafile(view::CNodeView* owner, DWORD mode, vlist::CBList* target);

// The registry value "ImportPath" (empty when missing) and its writing.
std::string ReadImportPath();
void WriteImportPath(const std::string& directory);

}  // namespace vi_cnvsi
