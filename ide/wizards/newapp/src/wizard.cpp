// The new-application wizard's window: the page graph (forward, Back, an
// invalid page falling back to page 1), the questions before a missing
// folder is made and before a file is overwritten, the summary face, the
// finishing protocol with the folder, the file and the generated source,
// and the directory dialog of page 1.
#include <cstring>
#include <string>

#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "qk_wiz/folder.h"
#include "qk_wiz/requests.h"
#include "qk_wiz/texts.h"
#include "qkw_newa/wizard.h"
#include "rtbase/file.h"
#include "rtbase/str.h"
#include "utilkit/sysmsg.h"
#include "views/vdlg.h"
#include "views/vmsg.h"

using namespace qk::literals;

namespace qkw_newa {

// Drives the new-application wizard from page to page and then writes the result. Moving forward
// asks NextPage for the target and appends it to history, while moving back drops the last entry,
// so Back retraces the route really taken. SetLastPage sets quietRefusal, PrepareFinish reads it
// and opens TargetFile, and Finish writes through that handle or saves to TargetPath, so these
// three depend on running in that order. Finishing from page 1 writes the short skeleton, and
// finishing from the summary writes the full application. CloseTarget resets the shared handle
// wherever it is closed.
w32::HMODULE HThisDLLInstance = nullptr;

namespace {

constexpr const char* kTitle = "Průvodce novou aplikací systému Quorvik Lab"_cz;
constexpr const char* kFileExists = "Zadaný soubor již existuje"_cz;
constexpr const char* kOverwrite = "Přejete si jej přepsat?"_cz;
constexpr const char* kDirDialogTitle = "Výběr adresáře aplikace"_cz;
constexpr const char* kDirDialogLabel = "Adresář aplikace"_cz;
constexpr std::uint32_t kDialogAccepted = 4;
constexpr DWORD kLastPage = 8;
// The picture's places on the pages and on the summary.
constexpr vcore::TRect kPictureFrameRect{9, 9, 122, 332};
// Rectangles are left, top, width and height. The picture sits one unit inside its frame on every
// side: 9 + 122 = 131 is the frame's right edge and 10 + 120 = 130 the picture's. The summary pair
// keeps the same inset, so a change to one rectangle needs the same change in its partner.
constexpr vcore::TRect kPictureRect{10, 10, 120, 330};
constexpr vcore::TRect kSummaryFrameRect{9, 49, 202, 252};
constexpr vcore::TRect kSummaryPictureRect{10, 50, 200, 250};

void ShowView(view::CView* v) {
  if (v == nullptr) return;
  v->Show();
  v->InvalidateView();
}

}  // namespace

CNewApplicationWizard::CNewApplicationWizard() {
  rtbase::StrAssign(qk_wiz::kWizardTitleHigh, title, DWORD(std::strlen(kTitle)), kTitle);
  // The environment's last folder; empty when it does not answer.
  char dir[qk_main::kWizardPathHigh + 1] = {};
  qk_wiz::GetLastDirectory(dir);
  rtbase::StrAssign(kPathHigh - 1, Directory, qk_main::kWizardPathHigh, dir);
}

CNewApplicationWizard::~CNewApplicationWizard() { CloseTarget(); }

void CNewApplicationWizard::Done() {
  FreePanels(Panels);
  CloseTarget();
  qk_wiz::CWizard::Done();
}

// Resetting the handle makes a repeated call do nothing, which lets Done, the destructor and the
// finishing steps all call it without checking who closed the file first.
void CNewApplicationWizard::CloseTarget() {
  if (TargetFile != rtbase::INVALID_FILE) rtbase::FileClose(TargetFile);
  TargetFile = rtbase::INVALID_FILE;
}

void CNewApplicationWizard::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) && event->Code == kCmBrowse) {
    // The dialog works directly on Directory, and page_.directory is null when the current page
    // has no such field, so the field is refreshed only if it exists.
    if (vdlg::GetDirName(this, kDirDialogTitle, kDirDialogLabel, kPathHigh - 1, Directory) == kDialogAccepted &&
        page_.directory != nullptr) {
      page_.directory->SetText(Directory);
      page_.directory->InvalidateView();
    }
    // Stopped whether or not the dialog was accepted, and the base class does not get the browse
    // command.
    StopEvent(event);
    return;
  }
  qk_wiz::CWizard::ReceiveEvent(event);
}

void CNewApplicationWizard::DoneOldObjects() {
  qk_wiz::CWizard::DoneOldObjects();
  // Views registered inside the page's groups ended with them.
  for (view::CView* v : page_.inGroups)
    delete v;
  // Clearing the record drops pointers to views that no longer exist. ReceiveEvent relies on this
  // when it tests page_.directory, and a second call finds no views to delete again.
  page_ = TPageControls{};
}

// --- The page graph ------------------------------------------------------------------------------

DWORD CNewApplicationWizard::NextPage() {
  // The route depends on the options. With pcWithoutChoice and RealTime off it is 1, 2, 3, 5, 8;
  // with a panel choice, smTabs and RealTime on it is 1 through 8 without a gap. A refused
  // question on page 1 returns 1, so the page is rebuilt, and a refused folder skips the overwrite
  // question.
  switch (pageNumber) {
    case 0:
      return 1;
    case 1:
      return ConfirmFolder() && ConfirmOverwrite() ? 2 : 1;
    case 2:
      return 3;
    case 3:
      return PanelConfig == pcWithoutChoice ? 5 : PanelConfig == pcSinglePanel ? 8 : 4;
    case 4:
      return 5;
    case 5:
      if (PanelConfig == pcWithoutChoice || SwitchMethod == smAreasAndKeys || SwitchMethod == smKeysOnly ||
          SwitchMethod == smAreas)
        return RealTime ? 7 : 8;
      return 6;
    case 6:
      return RealTime ? 7 : 8;
    case 7:
      return 8;
    default:
      return pageNumber;
  }
}

// Going forward from page 8 changes neither the page nor the history, and going back from page 1
// changes nothing either, yet in both cases the page is rebuilt.
void CNewApplicationWizard::SetNewPage(BOOLEAN forward) {
  forward_ = forward != 0;
  if (forward) {
    const DWORD from = pageNumber;
    const DWORD to = NextPage();
    if (from != kLastPage) {
      auto* h = new qk_wiz::CHistoryListElem;
      h->pageNumber = to;
      history.Append(h);
      pageNumber = to;
    }
  } else if (pageNumber > 1) {
    if (FinishShown && nextButton != nullptr) {
      nextButton->Init(nextButton->Rect, qk_wiz_::_Next, qk_wiz::kCmNextPage, true);
      nextButton->InvalidateView();
      FinishShown = 0;
    }
    // The last entry is the current page itself, so it is removed first and the new last entry is
    // where Back leads. With 1, 2, 3, 5 in history, Back from 5 gives 3, not 4.
    if (auto* last = static_cast<qk_wiz::CHistoryListElem*>(history.last)) {
      history.Locate(last);
      history.Remove();
      delete last;
    }
    if (history.last != nullptr) pageNumber = static_cast<qk_wiz::CHistoryListElem*>(history.last)->pageNumber;
  }
  DoneOldObjects();
  // Page 0 leads to 1 in NextPage without questions, so the nested call lands on a valid page and
  // does not recurse again.
  if (pageNumber < 1 || pageNumber > kLastPage) {
    pageNumber = 0;
    SetNewPage(1);
    return;
  }
  BuildPage();
}

BOOLEAN CNewApplicationWizard::ConfirmFolder() { return qk_wiz::ConfirmTargetFolder(this, Directory); }

// A target that does not exist passes without a question. Of the box's results only cmNo refuses.
BOOLEAN CNewApplicationWizard::ConfirmOverwrite() {
  const std::string path = JoinedTarget(Directory, FileName);
  if (!rtbase::FileExists(DWORD(path.size()), path.c_str())) return 1;
  return vdlg::DoMessageBox(this, qk_wiz_::_Warning, path.c_str(), kFileExists, kOverwrite, vdlg::mbYesNo,
                            vdlg::miExclamation) == vdlg::cmNo
             ? 0
             : 1;
}

// --- Finishing -----------------------------------------------------------------------------------

void CNewApplicationWizard::SetLastPage() {
  if (pageNumber == 1) {
    // The page is updated before the questions, which read Directory and FileName. The answer goes
    // to quietRefusal because this method returns nothing, and PrepareFinish picks it up.
    UpdateActualPage(vcore::TEvent{});
    quietRefusal = ConfirmFolder() && ConfirmOverwrite() ? 0 : 1;
    return;
  }
  // A folder gone since page 1 is not made unasked either: the page stays.
  quietRefusal = ConfirmFolder() ? 0 : 1;
  if (quietRefusal) return;
  DoneOldObjects();
  // The loop takes the addresses of the members so that they become null themselves. PrepareFinish
  // tests for null to decide whether the buttons must be made again.
  for (vcont::CButton** b : {&backButton, &nextButton}) {
    if (*b == nullptr) continue;
    (*b)->Done();
    delete *b;
    *b = nullptr;
  }
  FinishShown = 0;
  const std::int32_t W = width, H = height;
  // The Cancel button is reused as a centred OK that sends kCmFinished. PrepareFinish turns it
  // back into Close if the file cannot be created.
  cancelButton->Init(vcore::TRect{W / 2 - kButtonW / 2, H - kButtonsFromBottom, kButtonW, kButtonH}, vmsg_::_OK,
                     qk_wiz::kCmFinished, true);
  pictureFrame->NewRect(kSummaryFrameRect);
  if (picture != nullptr) picture->NewRect(kSummaryPictureRect);
  ShowPicture(kSummaryPicture);
  const std::string target = JoinedTarget(Directory, FileName);
  // PrepareFinish does not set TargetPath again when it is called from the summary, so the path
  // stored here is the one Finish reports.
  rtbase::StrAssign(kPathHigh - 1, TargetPath, DWORD(target.size()), target.c_str());
  BuildSummary();
  InvalidateView();
}

BOOLEAN CNewApplicationWizard::CreateTargetFile(DWORD high, char* message) {
  // A handle left from an earlier attempt is closed first, since the call below overwrites
  // TargetFile.
  CloseTarget();
  return qkw_newa::CreateTargetFile(Directory, FileName, high, message, TargetFile) ? 1 : 0;
}

BOOLEAN CNewApplicationWizard::PrepareFinish(DWORD high, char* message) {
  // The user has already answered No, so the message is left untouched.
  if (quietRefusal) return 0;
  if (pageNumber == 1) {
    // Without a file name no file is created, and Finish hands the skeleton to a text view
    // instead.
    if (FileName[0] == '\0') return 1;
    // Joined before the folder walk changes the current directory.
    const std::string target = JoinedTarget(Directory, FileName);
    rtbase::StrAssign(kPathHigh - 1, TargetPath, DWORD(target.size()), target.c_str());
    return CreateTargetFile(high, message);
  }
  if (CreateTargetFile(high, message)) return 1;
  // Back to the first page with the usual buttons.
  pageNumber = 0;
  // The old route is emptied so that Back cannot return to pages from before the failure. Page 0
  // then makes SetNewPage append page 1 as the first entry.
  while (auto* last = static_cast<qk_wiz::CHistoryListElem*>(history.last)) {
    history.Locate(last);
    history.Remove();
    delete last;
  }
  const std::int32_t W = width, H = height, y = H - kButtonsFromBottom;
  if (backButton == nullptr) {
    backButton = new vcont::CButton;
    backButton->Init(vcore::TRect{W - kBackFromRight, y, kButtonW, kButtonH}, qk_wiz_::_Back, qk_wiz::kCmPrevPage);
    RegisterBefore(backButton, cancelButton);
  }
  if (nextButton == nullptr) {
    nextButton = new vcont::CButton;
    nextButton->Init(vcore::TRect{W - kNextFromRight, y, kButtonW, kButtonH}, qk_wiz_::_Next, qk_wiz::kCmNextPage,
                     true);
    RegisterBefore(nextButton, cancelButton);
  }
  ShowView(backButton);
  ShowView(nextButton);
  cancelButton->Init(vcore::TRect{W - kCancelFromRight, y, kButtonW, kButtonH}, qk_wiz_::_Close,
                     qk_wiz::kCmCancelWizard);
  pictureFrame->NewRect(kPictureFrameRect);
  if (picture != nullptr) picture->NewRect(kPictureRect);
  SetNewPage(1);
  InvalidateView();
  return 0;
}

BOOLEAN CNewApplicationWizard::Finish(DWORD high, char* message, DWORD* result) {
  if (pageNumber == 1) {
    vdata::CDataView* data = dv_note::InitDataView();
    auto* text = dynamic_cast<dv_note::CTextView*>(data);
    if (text == nullptr) {
      delete data;
      return 0;
    }
    const std::vector<std::string> lines = SkeletonLines(*this);
    for (std::size_t i = 0; i < lines.size(); ++i)
      text->InsertLine(DWORD(lines[i].size()), lines[i].c_str(), DWORD(i));
    bool ok = true;
    if (FileName[0] != '\0') {
      // Save takes the path rather than the handle, so the handle opened by PrepareFinish is
      // closed before it.
      CloseTarget();
      ok = text->Save(kPathHigh, TargetPath, high, message);
      if (ok) qk_wiz::FileWasCreated(kPathHigh, TargetPath, 1);
    } else {
      qk_wiz::SetPTextView(static_cast<view::CView*>(data), 0);
    }
    data->Done();
    delete data;
    if (!ok) return 0;
    *result = qk_wiz::kCmFinished;
    return 1;
  }
  if (!GenerateSource(high, message)) {
    CloseTarget();
    *result = qk_wiz::kCmCancelWizard;
    return 0;
  }
  // The file is closed before it is announced as created.
  CloseTarget();
  qk_wiz::FileWasCreated(kPathHigh, TargetPath, 1);
  *result = qk_wiz::kCmAbstractFinish;
  return 1;
}

// WriteApplication returns no status, so the writer's stored error is checked once after the whole
// text. The message is the system's reason, a space and FileName. TargetFile stays open, and
// closing it is left to the caller.
BOOLEAN CNewApplicationWizard::GenerateSource(DWORD high, char* message) {
  CLineWriter out(TargetFile);
  WriteApplication(*this, out);
  if (out.Error() == 0) return 1;
  char reason[kNameHigh + 1] = {};
  utilkit::GetSystemErrorText(out.Error(), kNameHigh - 1, reason);
  const std::string text = std::string(reason) + " " + FileName;
  if (message != nullptr) rtbase::StrAssign(high, message, DWORD(text.size()), text.c_str());
  return 0;
}

}  // namespace qkw_newa
