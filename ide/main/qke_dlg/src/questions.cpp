// The source-format and redirection questions: the shared layout with its
// picture, the file names shown, the preselection from the stored answers
// and the answers.
#include "qke_dlg/questions.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "dv_pict/imageview.h"
#include "qk_main/core.h"
#include "qke_com/texts.h"
#include "qke_dlg/dialog_codes.h"
#include "qke_dlg/options.h"
#include "qke_main/main_ide.h"
#include "rtbase/case.h"
#include "rtbase/path.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vmsg.h"
#include "w32/resource.h"

namespace qke_dlg {

namespace {

// Design units (1/96 inch): the spacing and the button width, the picture
// and its frame, the message's height.
constexpr std::int32_t kQuestionSpacing = 10, kQuestionButtonW = 80, kQuestionButtonH = 23;
constexpr std::int32_t kPictureX = 9, kPictureY = 10, kPictureW = 80, kPictureH = 150;
// The frame stands two units outside the picture on each side: 9 - 7 = 2 at the left, and 7 + 84 =
// 91 against 9 + 80 = 89 at the right. A change to the picture's rectangle needs the matching
// change here.
constexpr std::int32_t kFrameX = 7, kFrameY = 8, kFrameW = 84, kFrameH = 154;
constexpr std::int32_t kHeightExtra = 153, kQuestionLineH = 2;
constexpr std::uint32_t kQuestionStyle = vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsDialog;
constexpr char kQkExt[] = "qk";
constexpr char kRedExt[] = "RED";
constexpr char kQuestionCloseParen[] = ")";
// The highest index of a name buffer, not its size: buffers are declared one longer for the
// terminator.
constexpr std::uint32_t kNameHigh = 259;


// Lowers the whole name, then raises its first character, so "REPORT.TXT" becomes "Report.txt".
// StrLower works in place, hence the writable copy with its own terminator.
std::string CaseRule(std::string name) {
  std::vector<char> b(name.begin(), name.end());
  b.push_back('\0');
  rtbase::StrLower(qk::DWORD(name.size()), b.data());
  name = b.data();
  // Without the cast a byte above 127 could reach toupper as a negative number, which the C
  // library leaves undefined.
  if (!name.empty()) name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

std::string Choice(const std::string& text) { return text.substr(0, kQuestionChoiceLength); }

// The environment's remembered answers, or null without its window.
qke_main::TDialogAnswers* StoredAnswers() {
  // The cast gives null both when there is no environment and when it is of another class, so the
  // one test below covers both.
  auto* ide = dynamic_cast<qke_main::CmainIDE*>(qke_com::TheIDE);
  return ide != nullptr ? &ide->Settings.Dialogs : nullptr;
}


}  // namespace

// Gives the file name without its directory, in the case of CaseRule. A null path counts as empty,
// a null ext keeps the extension. The case rule runs again after the extension is set, so kRedExt,
// written in capitals, is shown as "red".
std::string ShownFileName(const char* path, const char* ext) {
  char dir[kNameHigh + 1] = {}, name[kNameHigh + 1] = {};
  const std::string p = path != nullptr ? std::string(path, strnlen(path, kNameHigh)) : std::string();
  rtbase::PathSplitName(qk::DWORD(p.size()), p.c_str(), kNameHigh, dir, kNameHigh, name);
  std::string shown = CaseRule(name);
  if (ext != nullptr) {
    char renamed[kNameHigh + 1] = {};
    // strncpy adds no terminator when the text fills the count; the zeroed extra byte of the
    // buffer supplies it.
    std::strncpy(renamed, shown.c_str(), kNameHigh);
    rtbase::PathSetExt(kNameHigh, renamed, qk::DWORD(std::strlen(ext)), ext);
    shown = CaseRule(renamed);
  }
  return shown;
}

// Measures the choices first, because the widest one decides the window's width, then places the
// controls. The message is cut to kQuestionMessageHigh + 1 characters and kept in a member, so the
// text handed to Message.Init lasts as long as the dialog.
CQuestionDialog::CQuestionDialog(const char* title, std::uint32_t picture, const std::string& message,
                                 const std::string choices[3], bool withCancel)
    : MessageText(message.substr(0, kQuestionMessageHigh + 1)), WithCancel(withCancel) {
  const std::int32_t s = DesignUnits(kQuestionSpacing), b = DesignUnits(kQuestionButtonW), bh = DesignUnits(kQuestionButtonH);
  std::int32_t widest = 0;
  for (int i = 0; i < 3; ++i) {
    // The empty rectangle leaves the size to the button: the width read back on the next line is
    // used as its natural one, and the place follows further down.
    Choices[i].Init(vcore::TRect{}, choices[i].c_str(), false);
    widest = std::max(widest, Choices[i].Rect.w);
  }
  // At 96 dpi with a widest choice of 200 this gives 200 + 60 + 80 = 340 by 30 + 23 + 153 = 206.
  // The choices start at x = 100, which leaves four spacings, 40, to their right.
  const std::int32_t width = widest + 6 * s + b, height = 3 * s + bh + DesignUnits(kHeightExtra);
  Init(vcore::TRect{0, 0, width, height}, kQuestionStyle, title);
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  // The first rectangle was the outer one, so the client area came out smaller. Adding the
  // difference makes the client area the wanted size: width 340 with a client width of 334 gives
  // an outer width of 346.
  NewRect(vcore::TRect{0, 0, width + (Rect.w - cw), height + (Rect.h - ch)});
  SetWinIcon(static_cast<vgr::TIcon>(qk_main::RedIconHandle), static_cast<vgr::TIcon>(qk_main::RedIconHandleBig));
  Frame.NewRect(DesignRect(kFrameX, kFrameY, kFrameW, kFrameH));
  Register(&Frame);
  Picture = dv_pict::InitDataView();
  // The dialog also works without a picture; the text column keeps its place either way.
  if (Picture != nullptr) {
    Picture->NewRect(DesignRect(kPictureX, kPictureY, kPictureW, kPictureH));
    char error[256] = {};
    // The address of a function in this code finds the module that holds it, and the picture is
    // loaded from that module's resources.
    w32::HMODULE module = w32::ModuleOfAddress(reinterpret_cast<const void*>(&ShownFileName));
    Picture->OpenResource(module, std::uint32_t(std::strlen(kQuestionPictureType)), kQuestionPictureType, 0, 0, "",
                          picture, sizeof error - 1, error);
    Register(Picture);
  }
  const std::int32_t x = 2 * s + b;
  const std::int32_t lineH = vgr::GetTextD(vgr::DefaultFont());
  // The message gets five lines of the default font whatever its length; the window does not grow
  // with it.
  const std::int32_t messageH = 5 * lineH;
  Message.Init(vcore::TRect{x, s, width - x - s, messageH}, MessageText.c_str());
  Register(&Message);
  // The choices run down from the message. With a line height of 13 and buttons 16 high, they
  // stand at y = 85, 111 and 137.
  std::int32_t y = s + messageH + s;
  for (vcont::CRadioButton& r : Choices) {
    r.NewRect(vcore::TRect{x, y, r.Rect.w, r.Rect.h});
    Register(&r);
    y += r.Rect.h + s;
  }
  // The button row is reckoned from the bottom up, independently of the choices: at height 206 the
  // buttons start at 206 - 5 - 23 = 178 and the line at 178 - 5 - 2 = 171.
  const std::int32_t buttonY = height - s / 2 - bh;
  Line.Init(vcore::TRect{0, buttonY - s / 2 - DesignUnits(kQuestionLineH), width, DesignUnits(kQuestionLineH)});
  Register(&Line);
  const std::int32_t rightX = width - s / 2 - b;
  if (withCancel) {
    // OK moves left by a button and a spacing to leave the right corner to Cancel.
    OK.Init(vcore::TRect{rightX - s - b, buttonY, b, bh}, vmsg_::_OK, kCmOK, true);
    Cancel.Init(vcore::TRect{rightX, buttonY, b, bh}, vmsg_::_Cancel, kCmCancel);
    Register(&OK);
    Register(&Cancel);
  } else {
    // One button, which takes the answer.
    OK.Init(vcore::TRect{rightX, buttonY, b, bh}, vmsg_::_Close, kCmOK, true);
    Register(&OK);
  }
}

// The dialog owns the picture. It is taken out of its owner's list before it is deleted, so that
// no pointer to it stays there.
CQuestionDialog::~CQuestionDialog() {
  if (Picture != nullptr) {
    if (Picture->Owner != nullptr) Picture->Owner->Forget(Picture);
    Picture->Done();
    delete Picture;
  }
}

// Gives the index of the first checked choice, or -1 when none is checked; the callers map -1 to
// an answer of their own.
std::int32_t CQuestionDialog::Selected() const {
  for (int i = 0; i < 3; ++i)
    if (Choices[i].Checked()) return i;
  return -1;
}

// Sets all three buttons, so an earlier check is cleared. An index outside 0 to 2 leaves none
// checked and selects none.
void CQuestionDialog::Preselect(std::int32_t choice) {
  for (int i = 0; i < 3; ++i) Choices[i].SetChecked(i == choice);
  if (choice >= 0 && choice < 3) Choices[choice].Select();
}

void CQuestionDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  // The close request cancels; without a cancel button it takes the
  // answer as the one button does.
  if ((event->Kind & vcore::evAnyCommand) && event->Code == vcore::cmClose) {
    // Stopping the event and returning keeps the base window from handling the same close request
    // again.
    StopEvent(event);
    EndModal(WithCancel ? kCmCancel : kCmOK);
    return;
  }
  vwin::CWindow::ReceiveEvent(event);
}

// Runs the modal loop again for any other end code, so callers can take everything but kCmOK as a
// cancel. A further button that ends the dialog needs its code in this condition.
std::uint32_t CQuestionDialog::Exec() {
  std::uint32_t code = 0;
  do {
    code = vwin::CWindow::Exec();
  } while (code != kCmOK && code != kCmCancel);
  return code;
}

// Writes stored only after kCmOK; a cancelled question returns qaCancelled and leaves the
// remembered answer as it was.
std::uint32_t AskFormatChange(view::CNodeView* owner, std::uint32_t pathHigh, const char* path,
                              std::uint32_t& stored) {
  // pathHigh is the highest index, so up to pathHigh + 1 characters are read and the path needs no
  // terminator within them.
  const std::string bounded = path != nullptr ? std::string(path, strnlen(path, std::size_t(pathHigh) + 1)) : "";
  const std::string n = ShownFileName(bounded.c_str());
  const std::string message =
      std::string(qke_msg_::sDataFormatWasChangedDW1) + n + qke_msg_::sDataFormatWasChangedFromDWToQK2;
  // The order here is the index used by the preselection and by the answer below: 0
  // fcNewApplication, 1 fcSaveInto, 2 fcSaveAs. Change all three together.
  const std::string choices[3] = {
      Choice(std::string(qke_msg_::sDataFormatWasChangedChangeExtensionDW) + ShownFileName(bounded.c_str(), kQkExt) +
             kQuestionCloseParen),
      Choice(std::string(qke_msg_::sDataFormatWasChangedNoActionDW) + n + kQuestionCloseParen),
      Choice(qke_msg_::sDataFormatWasChangedSaveAs)};
  CQuestionDialog dialog(vmsg_::_SaveTitle, kFormatPicture, message, choices, true);
  const std::uint32_t last = stored;
  // A stored value that is none of the three answers gives -1, and the dialog opens with nothing
  // checked.
  dialog.Preselect(last == fcNewApplication ? 0 : last == fcSaveInto ? 1 : last == fcSaveAs ? 2 : -1);
  std::uint32_t answer = qaCancelled;
  if (RunDialog(owner, &dialog) == kCmOK) {
    const std::int32_t chosen = dialog.Selected();
    // OK with nothing checked counts as fcNewApplication.
    answer = chosen == 2 ? fcSaveAs : chosen == 1 ? fcSaveInto : fcNewApplication;
    stored = answer;
  }
  dialog.Done();
  return answer;
}

// The third choice changes its wording with directoriesPresent, but its answer is rqNothing in
// both cases. A true settled does not skip the question; it only preselects that choice.
std::uint32_t AskRedirection(view::CNodeView* owner, std::uint32_t pathHigh, const char* path, bool cancelAllowed,
                             bool keepAllowed, bool directoriesPresent, std::uint32_t& stored, bool settled) {
  const std::string bounded = path != nullptr ? std::string(path, strnlen(path, std::size_t(pathHigh) + 1)) : "";
  const std::string n = ShownFileName(bounded.c_str()), red = ShownFileName(bounded.c_str(), kRedExt);
  const std::string message = std::string(qke_msg_::sREDQueryTitle1) + n + qke_msg_::sREDQueryTitle2 + red +
                              qke_msg_::sREDQueryTitle3;
  const std::string choices[3] = {
      Choice(std::string(qke_msg_::sREDQueryCopyAndDelete1) + red + qke_msg_::sREDQueryCopyAndDelete2),
      Choice(std::string(qke_msg_::sREDQueryCopy1) + red + qke_msg_::sREDQueryCopy2),
      directoriesPresent ? Choice(std::string(qke_msg_::sREDQueryDoNothing1) + red + qke_msg_::sREDQueryDoNothing2)
                         : Choice(std::string(qke_msg_::sREDQueryUseRed1) + red + qke_msg_::sREDQueryUseRed2)};
  CQuestionDialog dialog(qke_msg_::sREDQueryWindowTitle, kRedirectionPicture, message, choices, cancelAllowed);
  const std::uint32_t last = stored;
  // settled goes before the stored answer: with settled true and rqCopy stored, the third choice
  // is still the one preselected.
  std::int32_t pre = settled ? 2 : last == rqCopyAndDelete ? 0 : last == rqCopy ? 1 : last == rqNothing ? 2 : -1;
  const bool thirdAllowed = keepAllowed || directoriesPresent;
  // A choice about to be disabled must not be preselected. With settled true but neither
  // keepAllowed nor directoriesPresent, 2 becomes -1 and nothing is checked.
  if (!thirdAllowed && pre == 2) pre = -1;
  dialog.Preselect(pre);
  dialog.Choices[2].SetDisable(!thirdAllowed);
  std::uint32_t answer = qaCancelled;
  if (RunDialog(owner, &dialog) == kCmOK) {
    const std::int32_t chosen = dialog.Selected();
    // Here OK with nothing checked counts as rqCopy.
    answer = chosen == 0 ? rqCopyAndDelete : chosen == 2 ? rqNothing : rqCopy;
    stored = answer;
  }
  dialog.Done();
  return answer;
}

// Binds the question to the remembered setting itself, so an accepted answer is written straight
// into it. Without the main window a local default takes its place and the answer is remembered
// nowhere.
std::uint32_t AskFormatChange(view::CNodeView* owner, std::uint32_t pathHigh, const char* path) {
  qke_main::TDialogAnswers* answers = StoredAnswers();
  std::uint32_t none = qke_main::TDialogAnswers{}.FormatChange;
  return AskFormatChange(owner, pathHigh, path, answers != nullptr ? answers->FormatChange : none);
}

std::uint32_t AskRedirection(view::CNodeView* owner, std::uint32_t pathHigh, const char* path, bool cancelAllowed,
                             bool keepAllowed, bool directoriesPresent) {
  qke_main::TDialogAnswers* answers = StoredAnswers();
  std::uint32_t none = qke_main::TDialogAnswers{}.DirectoriesMerge;
  // Tests TheIDE directly, as the state bit is read from its base class and does not need the main
  // window's settings.
  const bool settled = qke_com::TheIDE != nullptr && (qke_com::TheIDE->State & qke_com::stRedirectionAnswered);
  return AskRedirection(owner, pathHigh, path, cancelAllowed, keepAllowed, directoriesPresent,
                        answers != nullptr ? answers->DirectoriesMerge : none, settled);
}

}  // namespace qke_dlg
