// The framework's own message boxes: a window with an icon, lines or a
// paragraph and a row of buttons; run modally (vdlg::CMessageBox,
// DoMessageBox2, DoParagraphMessageBox) or left open (vwin::CMessageBox).
#include <QString>

#include <algorithm>
#include <cstdio>
#include <string>

#include "qk/cp1250.h"
#include "views/vcont.h"
#include "views/vdlg.h"
#include "views/view.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "qt_text.h"
#include "w32/msgbox.h"

namespace vdlg {

namespace {

constexpr std::int32_t kMargin = 12;
constexpr std::int32_t kIconGap = 12;
constexpr std::int32_t kButtonW = 75;
constexpr std::int32_t kButtonH = 23;
constexpr std::int32_t kButtonGap = 8;
constexpr std::int32_t kMinTextW = 120;
constexpr std::int32_t kParagraphW = 320;
constexpr std::uint32_t kBoxStyle = vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsDialog;
constexpr std::uint32_t kTextHigh = 0xFFFF;
// The underlined letter of Ano and Ne.
constexpr std::int32_t kAnswerHotPos = 0;

// Covers the commands ButtonCommands can return; cmCancel is the default case.
const char* ButtonText(std::uint32_t command) {
  switch (command) {
    case cmOK: return vmsg_::_OK;
    case cmYes: return vmsg_::_Yes;
    case cmNo: return vmsg_::_No;
    default: return vmsg_::_Cancel;
  }
}

// The w32 icon bits of a stock icon, for the text the log and the
// script answer take.
qk::UINT IconType(vgr::TIcon icon) {
  if (!icon) return 0;
  if (icon == vstock::iconStop) return w32::MB_ICONSTOP;
  if (icon == vstock::iconQMark) return w32::MB_ICONQUESTION;
  if (icon == vstock::iconEMark) return w32::MB_ICONEXCLAMATION;
  if (icon == vstock::iconInfo) return w32::MB_ICONINFORMATION;
  return 0;
}

qk::UINT ButtonType(std::uint32_t buttons) {
  switch (buttons) {
    case mbOKCancel: return w32::MB_OKCANCEL;
    case mbYesNoCancel: return w32::MB_YESNOCANCEL;
    case mbYesNo: return w32::MB_YESNO;
    default: return w32::MB_OK;
  }
}

// The reverse of the w32 side of Exec: an id not listed, such as that of a failed call, counts as
// Cancel.
std::uint32_t CommandOfId(int id) {
  switch (id) {
    case w32::IDOK: return cmOK;
    case w32::IDYES: return cmYes;
    case w32::IDNO: return cmNo;
    default: return cmCancel;
  }
}

vgr::HFONT BoxFont() { return vgr::MessageFont(); }

}  // namespace

// The order is that of the buttons from left to right. defaultButton_ and buttonViews_ are indexed
// by it, so the lists must stay parallel. The list is never empty.
std::vector<std::uint32_t> CMessageBox::ButtonCommands(std::uint32_t buttons) {
  switch (buttons) {
    case mbOKCancel: return {cmOK, cmCancel};
    case mbYesNoCancel: return {cmYes, cmNo, cmCancel};
    case mbYesNo: return {cmYes, cmNo};
    default: return {cmOK};
  }
}

// The box owns its buttons. Done doesn't delete them; this does.
CMessageBox::~CMessageBox() {
  for (view::CView* b : buttonViews_) delete b;
}

void CMessageBox::Init(const vcore::TRect& rect, const char* title, const char* line1, const char* line2,
                       const char* line3, std::uint32_t buttons, vgr::TIcon icon, std::uint32_t defaultButton) {
  lines_.clear();
  for (const char* line : {line1, line2, line3})
    if (line && *line) lines_.emplace_back(line);
  isParagraph_ = false;
  Build(rect, title, buttons, icon, defaultButton);
}

void CMessageBox::InitLines(const vcore::TRect& rect, const char* title, const std::vector<std::string>& lines,
                            std::uint32_t buttons, vgr::TIcon icon, std::uint32_t defaultButton) {
  lines_ = lines;
  isParagraph_ = false;
  Build(rect, title, buttons, icon, defaultButton);
}

void CMessageBox::InitParagraph(const vcore::TRect& rect, const char* title, const char* text, std::uint32_t buttons,
                                vgr::TIcon icon, std::uint32_t defaultButton) {
  paragraph_ = text ? text : "";
  // Stored as a line as well, so that Text() gives the paragraph without a case of its own.
  lines_ = {paragraph_};
  isParagraph_ = true;
  Build(rect, title, buttons, icon, defaultButton);
}

// Lays out and creates the window from lines_ or paragraph_, which the Init methods must have set
// before, together with isParagraph_.
void CMessageBox::Build(const vcore::TRect& rect, const char* title, std::uint32_t buttons, vgr::TIcon icon,
                        std::uint32_t defaultButton) {
  icon_ = icon;
  buttons_ = buttons;
  const std::vector<std::uint32_t> commands = ButtonCommands(buttons);
  // An index past the last button falls back to the first: 2 with Yes and No becomes 0. This keeps
  // the indexing below and in DefaultCommand in range.
  defaultButton_ = defaultButton < commands.size() ? defaultButton : 0;
  vgr::HFONT font = BoxFont();
  std::int32_t iconW = 0, iconH = 0;
  vgr::GetIconSize(icon, iconW, iconH);
  // With an icon 32 wide the text starts at 12 + 32 + 12 = 56, without one at 12.
  textX_ = kMargin + (iconW ? iconW + kIconGap : 0);
  textY_ = kMargin;
  if (isParagraph_) {
    textW_ = kParagraphW;
    textH_ = vgr::GetParagraphD(font, textW_, kTextHigh, paragraph_.c_str());
  } else {
    textW_ = kMinTextW;
    for (const std::string& l : lines_) textW_ = std::max(textW_, vgr::GetTextW(font, kTextHigh, l.c_str()));
    textH_ = static_cast<std::int32_t>(lines_.size()) * vgr::GetTextD(font);
  }
  const auto n = static_cast<std::int32_t>(commands.size());
  // Two buttons take 2 * 75 + 8 = 158, three take 3 * 75 + 2 * 8 = 241.
  const std::int32_t rowW = n * kButtonW + (n - 1) * kButtonGap;
  // The wider of text and button row decides. With the text at 56 and 120 wide, the text asks for
  // 188; two buttons ask for 182, but three ask for 265.
  const std::int32_t clientW = std::max(textX_ + textW_ + kMargin, rowW + 2 * kMargin);
  const std::int32_t bodyH = std::max(textH_, iconH);
  // A body 32 high gives 12 + 32 + 12 + 23 + 12 = 91, which puts the buttons at y = 56.
  const std::int32_t clientH = kMargin + bodyH + kMargin + kButtonH + kMargin;
  // The window is made first, then sized to hold a client area of that size.
  vwin::CWindow::Init(vcore::TRect{rect.x, rect.y, clientW, clientH}, kBoxStyle, title ? title : "");
  std::int32_t fx = 0, fy = 0;
  GetClientOffset(fx, fy);
  // The frame is counted as fx at the left, right and bottom and fy at the top. With fx 3 and fy
  // 22, a client area of 188 by 91 needs a window of 194 by 116.
  NewRect(vcore::TRect{rect.x, rect.y, clientW + 2 * fx, clientH + fy + fx});
  // When the box is set up a second time, the old buttons are first taken out of the window, so it
  // keeps no pointer to a deleted view.
  for (view::CView* b : buttonViews_) {
    Forget(b);
    delete b;
  }
  buttonViews_.clear();
  std::int32_t x = (clientW - rowW) / 2;
  const std::int32_t y = clientH - kMargin - kButtonH;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    auto* b = new vcont::CButton;
    b->Init(vcore::TRect{x, y, kButtonW, kButtonH}, ButtonText(commands[i]), commands[i], i == defaultButton_);
    // Ano and Ne have their first letters underlined: Alt+A and Alt+N
    // press them.
    if (commands[i] == cmYes || commands[i] == cmNo) b->SetHotPos(kAnswerHotPos);
    // The button's command comes to this box, as the commands made from keys in ReceiveEvent do.
    b->Receiver = this;
    Register(b);
    buttonViews_.push_back(b);
    x += kButtonW + kButtonGap;
  }
  // Marks the default button as selected from the start. ReceiveEvent looks Current up in
  // buttonViews_ for Enter, Tab and the arrows.
  Current = buttonViews_[defaultButton_];
  Current->State |= view::sfSelected;
}

std::uint32_t CMessageBox::DefaultCommand() const { return ButtonCommands(buttons_)[defaultButton_]; }

std::string CMessageBox::Text() const {
  std::string text;
  for (const std::string& l : lines_) {
    // Empty lines at the start leave no trace, later ones do: "", "A", "", "B" gives A, an empty
    // line and B.
    if (!text.empty()) text += '\n';
    text += l;
  }
  return text;
}

void CMessageBox::PaintView() {
  vwin::CWindow::PaintView();
  if (icon_) vgr::PutIcon(kMargin, kMargin, icon_);
  vgr::TGContext* gc = vgr::GetPGraphicsContext();
  // The graphics context is shared, so its font and justification are saved here and put back at
  // the end.
  const vgr::HFONT savedFont = gc->Font;
  const std::uint32_t savedJustify = gc->TextJustify;
  vgr::SetGCFont(BoxFont());
  vgr::SetGCTextJustify(vgr::tjLeft | vgr::tjTop);
  if (isParagraph_) {
    vgr::OutParagraph(textX_, textY_, textW_, textH_, kTextHigh, paragraph_.c_str());
  } else {
    // Must be the font and line height Build measured with, or the text won't fit its space. Empty
    // lines move y down too, as they were counted in textH_.
    const std::int32_t lineH = vgr::GetTextD(BoxFont());
    std::int32_t y = textY_;
    for (const std::string& l : lines_) {
      vgr::OutTextXY(textX_, y, kTextHigh, l.c_str());
      y += lineH;
    }
  }
  vgr::SetGCTextJustify(savedJustify);
  vgr::SetGCFont(savedFont);
}

// Turns Enter and Escape into commands and moves the selection with Tab and the arrows; other
// events go on to the window.
void CMessageBox::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if (event->Kind == vcore::evKeyDown) {
    const std::uint32_t vk = vcore::KeyVirtual(event->Code);
    const std::vector<std::uint32_t> commands = ButtonCommands(buttons_);
    std::uint32_t command = 0;
    if (vk == vcore::VK_RETURN) {
      // Used when Current is not one of the buttons; otherwise the selected button's command
      // replaces it.
      command = DefaultCommand();
      for (std::size_t i = 0; i < buttonViews_.size(); ++i)
        if (buttonViews_[i] == Current) command = commands[i];
    } else if (vk == vcore::VK_ESCAPE) {
      // Escape: Cancel when offered, else No, else OK.
      for (std::uint32_t c : {cmCancel, cmNo, cmOK})
        if (std::find(commands.begin(), commands.end(), c) != commands.end()) {
          command = c;
          break;
        }
    } else if (vk == vcore::VK_TAB || vk == vcore::VK_RIGHT || vk == vcore::VK_LEFT) {
      auto it = std::find(buttonViews_.begin(), buttonViews_.end(), Current);
      if (it != buttonViews_.end() && !buttonViews_.empty()) {
        const std::size_t i = static_cast<std::size_t>(it - buttonViews_.begin());
        const bool back = vk == vcore::VK_LEFT || (vcore::FoldShift(event->Code) & vcore::kcShift);
        const std::size_t n = buttonViews_.size();
        // Wraps at both ends. Adding n before subtracting 1 keeps the unsigned index from going
        // below zero: of 3 buttons, back from 0 gives (0 + 3 - 1) % 3 = 2.
        buttonViews_[back ? (i + n - 1) % n : (i + 1) % n]->Select();
        StopEvent(event);
        return;
      }
    }
    if (command) {
      // The key is used up first; then its command is sent to the box itself, so a key and a
      // command share one way of closing.
      StopEvent(event);
      Send(this, vcore::evBroadcast, command);
      return;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CMessageBox::Exec() {
  if (view::IsHeadless()) {
    // The default button's index goes into bits 8 and up, where MB_DEFBUTTON2 is 0x100 and
    // MB_DEFBUTTON3 is 0x200: index 1 gives 0x100.
    const qk::UINT type = ButtonType(buttons_) | IconType(icon_) | (defaultButton_ << 8);
    return CommandOfId(w32::MessageBoxA(nullptr, Text().c_str(), WinTitle().c_str(), type));
  }
  return vwin::CWindow::Exec();
}

// Closes the buttons before the window that holds them; the objects stay until the destructor.
void CMessageBox::Done() {
  for (view::CView* b : buttonViews_) b->Done();
  vwin::CWindow::Done();
}

namespace {

// Without a background there is nothing to run the box modally, and headless no window is wanted,
// so Exec is called directly. Done comes after the answer is in hand and before the caller's box
// is destroyed.
std::uint32_t RunBox(CMessageBox& box) {
  std::uint32_t answer = cmCancel;
  if (view::IsHeadless() || !view::PBackground) answer = box.Exec();
  else answer = view::PBackground->RunModal(&box, view::rmCenterOwner);
  box.Done();
  return answer;
}

}  // namespace

std::uint32_t DoMessageBox2(view::CEventHandler*, const char* title, const char* line1, const char* line2,
                            const char* line3, std::uint32_t buttons, vgr::TIcon icon, std::uint32_t defaultButton) {
  vstock::Init_();
  CMessageBox box;
  box.Init(vcore::TRect{}, title, line1, line2, line3, buttons, icon, defaultButton);
  return RunBox(box);
}

std::uint32_t DoAboutBox(view::CEventHandler*, const char* title, const char* line1, const char* line2,
                         const char* line3, const char* line4, vgr::TIcon icon) {
  vstock::Init_();
  std::vector<std::string> lines;
  // Null lines become empty ones, so the box keeps the height of four lines whichever are given.
  for (const char* line : {line1, line2, line3, line4}) lines.emplace_back(line ? line : "");
  CMessageBox box;
  box.InitLines(vcore::TRect{}, title, lines, mbOK, icon, 0);
  return RunBox(box);
}

// The icon comes before the buttons here, the other way round than in DoMessageBox2.
std::uint32_t DoParagraphMessageBox(view::CEventHandler*, const char* title, const char* text, vgr::TIcon icon,
                                    std::uint32_t buttons, std::uint32_t defaultButton) {
  vstock::Init_();
  CMessageBox box;
  box.InitParagraph(vcore::TRect{}, title, text, buttons, icon, defaultButton);
  return RunBox(box);
}

}  // namespace vdlg

namespace vwin {

void CMessageBox::Init(const vcore::TRect& rect, const char* title, const char* line1, const char* line2,
                       const char* line3, std::uint32_t buttons, vgr::TIcon icon, std::uint32_t defaultButton) {
  // Cleared first, so a box used again doesn't show the answer from before.
  answer_ = 0;
  vdlg::CMessageBox::Init(rect, title, line1, line2, line3, buttons, icon, defaultButton);
  if (view::IsHeadless()) {
    std::string text = Text();
    for (char& c : text)
      if (c == '\n') c = '|';
    // The log is UTF-8; the texts are CP1250.
    const std::string line = WinTitle() + ": " + text;
    std::fprintf(stderr, "QK message: %s\n", view::QtText(line.c_str()).toUtf8().constData());
  }
}

// Records the answer and hides the box, which stays in existence so the answer can still be read.
// Enter and Escape go to the base first, which sends them back to this box as commands.
void CMessageBox::ReceiveEvent(vcore::TEvent* event) {
  // Tests a range of codes, so a new button command has to lie between cmOK and cmNo to count as
  // an answer.
  if (event && (event->Kind & vcore::evAnyCommand) && event->Code >= vdlg::cmOK && event->Code <= vdlg::cmNo) {
    answer_ = event->Code;
    StopEvent(event);
    Hide();
    return;
  }
  vdlg::CMessageBox::ReceiveEvent(event);
}

}  // namespace vwin
