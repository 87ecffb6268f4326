// The start dialog: its layout of three choices with the recent
// applications and the path, the reactions of its controls, and AskStart.
#include "qke_dlg/start_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_tool/sourcetext.h"
#include "qke_com/com_ide.h"
#include "qke_com/file_services.h"
#include "qke_com/icons.h"
#include "qke_dlg/dialog_codes.h"
#include "qke_dlg/options.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "w32/codepage.h"

using namespace qk::literals;

namespace qke_dlg {

namespace {

constexpr const char* kStartTitle = "Nová aplikace"_cz;
constexpr const char* kChoiceTexts[3] = {"Vytvořit novou aplikaci"_cz, "Otevřít existující aplikaci"_cz,
                                         "Vybrat ukázkovou aplikaci"_cz};
// Runs parallel to kChoiceTexts: the radio button at index i gives the answer at index i, and
// kOpenChoice is the place of saOpenExisting in both.
constexpr std::uint32_t kAnswers[3] = {saCreateNew, saOpenExisting, saSample};
constexpr std::int32_t kOpenChoice = 1;

// Design units (1/96 inch).
constexpr std::int32_t kStartSide = 100;
constexpr std::int32_t kStartMargin = 6, kStartIconGap = 10, kStartRowGap = 6;
constexpr std::int32_t kListLines = 10, kListExtra = 6;
constexpr std::int32_t kPathRightGap = 32, kBrowseW = 26, kOKW = 90, kStartButtonH = 23, kEditH = 21;
constexpr std::int32_t kLeastWidth = 320;
constexpr std::int32_t kStartLineH = 2;
constexpr std::uint32_t kStartStyle = vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsDialog;
constexpr char kStartOpenParen[] = "  (";
constexpr char kStartCloseParen[] = ")";


// LinePath returns a reference, so the line without a path needs a string that outlives the call.
const std::string kNoPath;

}  // namespace

// Measures icons and choices first to find the width, then stacks the rows downwards with y as the
// running position. Where y ends gives the height, so the starting square is only a placeholder.
CStartDialog::CStartDialog() {
  const vcore::TRect start = DesignRect(0, 0, kStartSide, kStartSide);
  Init(vcore::TRect{0, 0, start.w, start.h}, kStartStyle, kStartTitle);
  vgr::TIcon icons[3] = {qke_bmp::piNewApp, qke_bmp::piOpenApp, qke_bmp::piExampleApp};
  std::int32_t iconColumn = 0;
  std::int32_t iw[3] = {}, ih[3] = {};
  for (int i = 0; i < 3; ++i) {
    vgr::GetIconSize(icons[i], iw[i], ih[i]);
    iconColumn = std::max(iconColumn, iw[i]);
  }
  // The radio buttons share one column behind the widest icon: at 96 dpi with icons 32 wide,
  // radioX is 6 + 32 + 10 = 48.
  const std::int32_t m = DesignUnits(kStartMargin), radioX = m + iconColumn + DesignUnits(kStartIconGap), gap = DesignUnits(kStartRowGap);
  // The width the rows ask for decides the width of the list and the path.
  std::int32_t right = DesignUnits(kLeastWidth);
  for (int i = 0; i < 3; ++i) {
    Choices[i].Init(vcore::TRect{}, kChoiceTexts[i], i == 0);
    // The widest row wins over the least width: from 48, a button 200 wide ends at 248 and leaves
    // 320, one 300 wide raises it to 348.
    right = std::max(right, radioX + Choices[i].Rect.w);
  }
  const std::int32_t width = right + m;
  std::int32_t y = m;
  // Places one icon and its choice, both centred on the taller of the two, and moves y on. An icon
  // 32 high beside a button 16 high puts the button 8 lower, and y advances by 32 plus the gap.
  auto row = [&](int i) {
    const std::int32_t h = std::max(ih[i], Choices[i].Rect.h);
    Icons[i].Init(vcore::TRect{m, y + (h - ih[i]) / 2, iw[i], ih[i]}, icons[i]);
    Choices[i].NewRect(vcore::TRect{radioX, y + (h - Choices[i].Rect.h) / 2, Choices[i].Rect.w, Choices[i].Rect.h});
    Register(&Icons[i]);
    Register(&Choices[i]);
    y += h + gap;
  };
  row(0);
  Lines[0].Init(vcore::TRect{0, y, width, DesignUnits(kStartLineH)});
  Register(&Lines[0]);
  y += DesignUnits(kStartLineH) + gap;
  row(1);
  // The list shows whole lines only.
  Recent.Init(vcore::TRect{m, y, width - 2 * m, 0});
  // The list must exist before its height is known, since the height of an item is asked from its
  // pane; until then the rectangle has height 0.
  Recent.CreateListBox();
  const std::int32_t item = Recent.Pane->ItemHeight();
  const std::int32_t wanted = kListLines * vgr::GetTextD(vgr::DefaultFont()) + DesignUnits(kListExtra);
  // Rounds the wanted height down to whole items. If 136 is wanted, with items of 15 and a frame
  // of 1, (136 - 2) / 15 gives 8 lines and a list 122 high. The inner max prevents a division by
  // zero, the outer one keeps at least one line.
  const std::int32_t lines = std::max<std::int32_t>(1, (wanted - 2 * vcont::CListBox::kFrame) / std::max(1, item));
  Recent.NewRect(vcore::TRect{m, y, width - 2 * m, lines * item + 2 * vcont::CListBox::kFrame});
  // Directs the list's notifications to this dialog, where ReceiveEvent recognises them by their
  // sender.
  Recent.Receiver = this;
  Register(&Recent);
  y += Recent.Rect.h + gap;
  const std::int32_t editH = DesignUnits(kEditH);
  // The field ends where the browse button begins: kPathRightGap, 32, is the margin 6 plus the
  // button width 26. Change it together with either of them.
  Path.Init(vcore::TRect{m, y, width - DesignUnits(kPathRightGap) - m, editH}, kStartPathHigh, "");
  Browse.Init(vcore::TRect{width - m - DesignUnits(kBrowseW), y, DesignUnits(kBrowseW), editH}, vstock::siconFileBrowse,
              vstock::siconGFileBrowse, nullptr, kCmBrowse);
  Register(&Path);
  Register(&Browse);
  y += editH + gap;
  Lines[1].Init(vcore::TRect{0, y, width, DesignUnits(kStartLineH)});
  Register(&Lines[1]);
  y += DesignUnits(kStartLineH) + gap;
  row(2);
  const std::int32_t buttonH = DesignUnits(kStartButtonH);
  OK.Init(vcore::TRect{width - m - DesignUnits(kOKW), y, DesignUnits(kOKW), buttonH}, vmsg_::_OK, kCmOK, true);
  Register(&OK);
  y += buttonH + m;
  // The frame around the fitted client area.
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  // y now includes the lower margin and is the full client height; the added differences are what
  // the window's frame takes.
  NewRect(vcore::TRect{0, 0, width + (Rect.w - cw), y + (Rect.h - ch)});
  // Needs the list, the path and the button set up. The first choice is the checked one, so the
  // three start disabled.
  EnableOpen();
  Choices[0].Select();
}

// Derives the state of the list, the path and the browse button from the checked choice alone, so
// it can be called at any time after a change.
void CStartDialog::EnableOpen() {
  const bool on = Choices[kOpenChoice].Checked();
  for (view::CView* v : {static_cast<view::CView*>(&Recent), static_cast<view::CView*>(&Path),
                         static_cast<view::CView*>(&Browse)}) {
    v->SetDisable(!on);
    v->InvalidateView();
  }
}

// Takes any line number: one out of range, or one whose slot was never filled, gives the empty
// path instead of an access outside the vector.
const std::string& CStartDialog::LinePath(std::int32_t line) const {
  if (line < 0 || line >= std::int32_t(paths_.size()) || !paths_[line]) return kNoPath;
  return *paths_[line];
}

// Shows the module name with a capital and the full path in parentheses, while paths_ keeps the
// bare path under the list's index. The path is therefore never parsed back out of the shown line.
void CStartDialog::AddRecentFile(std::uint32_t pathHigh, const char* path) {
  std::string full;
  if (path != nullptr) full.assign(path, strnlen(path, std::min<std::size_t>(pathHigh, kStartPathHigh) + 1));
  char module[kStartPathHigh + 1] = {};
  qk_tool::GetModuleName(std::uint32_t(full.size()), full.c_str(), kStartPathHigh, module);
  std::string line = module;
  if (!line.empty()) line[0] = char(std::toupper(static_cast<unsigned char>(line[0])));
  line += kStartOpenParen;
  line += full;
  line += kStartCloseParen;
  const std::int32_t index = Recent.AddString(line.c_str());
  // The list decides the index. Growing the vector up to it leaves skipped slots null, which
  // LinePath allows for.
  if (index >= std::int32_t(paths_.size())) paths_.resize(std::size_t(index) + 1);
  paths_[std::size_t(index)] = std::make_unique<std::string>(full);
  // Each added file takes the selection, so after several calls the last one is selected.
  Recent.SetSel(index);
}

void CStartDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if ((event->Kind & vcore::evKeyDown) && event->Code == kEscapeKeyCode) {
    StopEvent(event);
    EndModal(saCancel);
    return;
  }
  if (event->Kind & vcore::evAnyCommand) {
    if (event->Code == vcore::cmClose) {
      StopEvent(event);
      // Makes Exec leave its loop whatever end code the modal loop returns.
      closed_ = true;
      EndModal(saCancel);
      return;
    }
    // The pointer is only compared with the dialog's own controls and never followed, so a command
    // carrying other data simply matches none of them.
    auto* sender = static_cast<view::CView*>(event->Data);
    if (event->Code == vcont::ncRadioChanged) {
      for (vcont::CRadioButton& r : Choices)
        if (sender == &r) {
          StopEvent(event);
          EnableOpen();
          return;
        }
    }
    if (sender == &Recent && event->Code == vcont::ncSelectionMoved) {
      StopEvent(event);
      // Moving in the list overwrites the path field. AskStart reads the field and not the list,
      // so a path typed afterwards is the one that counts.
      Path.SetText(LinePath(Recent.GetSel()).c_str());
      Path.InvalidateView();
      return;
    }
    if (sender == &Recent && event->Code == vcont::ncSelectionConfirmed) {
      StopEvent(event);
      // The path is set before the dialog ends, because AskStart takes it from the field once the
      // loop is over.
      Path.SetText(LinePath(Recent.GetSel()).c_str());
      EndModal(kCmOK);
      return;
    }
    if (event->Code == kCmBrowse) {
      StopEvent(event);
      // The command is consumed even while the button is disabled, but then it changes nothing.
      if (Browse.IsDisabled()) return;
      char chosen[qke_com::kPathHigh + 1] = {};
      // The browse starts from the path now in the field. The zeroed buffer has one byte more than
      // strncpy may fill, which keeps the text terminated; the field changes only when BrowseOpen
      // returns true.
      std::strncpy(chosen, Path.Text().c_str(), qke_com::kPathHigh);
      qke_com::CcomIDE* ide = qke_com::TheIDE;
      if (ide != nullptr && ide->FileServices != nullptr &&
          ide->FileServices->BrowseOpen(0, this, qke_com::kPathHigh, chosen, vmsg_::_OpenTitle)) {
        Path.SetText(chosen);
        Path.InvalidateView();
      }
      return;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

// Turns kCmOK into the answer of the checked choice, so callers see the sa codes: OK with the
// second button checked returns saOpenExisting. Closing, Escape or no checked choice gives
// saCancel.
std::uint32_t CStartDialog::Exec() {
  std::uint32_t code = 0;
  do {
    code = vwin::CWindow::Exec();
  } while (code != kCmOK && code != saCancel && !closed_);
  if (code != kCmOK) return saCancel;
  for (int i = 0; i < 3; ++i)
    if (Choices[i].Checked()) return kAnswers[i];
  return saCancel;
}

namespace {

// pathHigh is the highest index, so the buffer must hold pathHigh + 1 bytes. Longer text is cut:
// with pathHigh 3, "abcde" is written as "abc" and the terminator. A null path is skipped.
void CopyPath(const std::string& text, std::uint32_t pathHigh, char* path) {
  if (path == nullptr) return;
  const std::size_t n = std::min<std::size_t>(text.size(), pathHigh);
  std::memcpy(path, text.data(), n);
  path[n] = '\0';
}

// The answer the setting gives in a headless run; false when there is no
// setting (the dialog is shown).
bool SetAnswer(std::uint32_t pathHigh, char* path, std::uint32_t& answer) {
  const char* setting = std::getenv(kStartAnswerSetting);
  // Outside a headless run the setting is ignored and the dialog is shown.
  if (setting == nullptr || !view::IsHeadless()) return false;
  const std::string text = setting;
  // sizeof counts the terminator of the array, which is not part of the prefix.
  const std::size_t openLength = sizeof kStartAnswerOpen - 1;
  if (text == kStartAnswerNew) {
    answer = saCreateNew;
  } else if (text == kStartAnswerSample) {
    answer = saSample;
  } else if (text.size() > openLength && text.compare(0, openLength, kStartAnswerOpen) == 0) {
    // Reached only when at least one character follows the prefix. The prefix alone, like any
    // unknown text, ends as saCancel below.
    answer = saOpenExisting;
    CopyPath(text.substr(openLength), pathHigh, path);
  } else {
    answer = saCancel;
  }
  std::fprintf(stderr, "QK dialog: %s -> %s\n", w32::Cp1250ToUtf8(kStartTitle).c_str(),
               w32::Cp1250ToUtf8(text.c_str()).c_str());
  return true;
}

}  // namespace

// Empties path before anything else, so it holds text only after saOpenExisting. The headless
// answer returns before a dialog is built.
std::uint32_t AskStart(std::uint32_t pathHigh, char* path) {
  if (path != nullptr) path[0] = '\0';
  std::uint32_t answer = saCancel;
  if (SetAnswer(pathHigh, path, answer)) return answer;
  CStartDialog dialog;
  qke_com::CcomIDE* ide = qke_com::TheIDE;
  // Without an environment the list stays empty; unused entries, marked by an empty path, are left
  // out.
  if (ide != nullptr)
    for (const qke_com::TRecentFile& f : ide->RecentFiles)
      if (f.Path[0] != '\0') dialog.AddRecentFile(qke_com::kRecentPathHigh, f.Path);
  const std::uint32_t code = RunDialog(ide, &dialog);
  // The text is copied while the dialog's controls still stand, before Done takes them down.
  if (code == saOpenExisting) CopyPath(dialog.Path.Text(), pathHigh, path);
  dialog.Done();
  return code;
}

}  // namespace qke_dlg
