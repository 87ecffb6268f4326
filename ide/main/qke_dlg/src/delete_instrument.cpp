// The confirmation asked before an instrument is deleted.
#include "qke_dlg/delete_instrument.h"

#include <cstring>

#include "qk_main/core.h"
#include "qke_dlg/options.h"
#include "qke_com/texts.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "views/vview.h"

namespace qke_dlg {

namespace {

// Design units (1/96 inch).
constexpr std::int32_t kWidth = 455, kHeight = 106;
constexpr std::int32_t kQuestionIconX = 14, kQuestionIconY = 16, kQuestionIconSide = 32;
constexpr std::int32_t kQuestionY = 20;
constexpr std::int32_t kNameGap = 2;
constexpr std::int32_t kLineX = 2, kLineY = 66, kLineMargin = 4, kLineH = 2;
constexpr std::int32_t kAnswerY = 77, kAnswerW = 100, kAnswerH = 23;
constexpr std::int32_t kYesX = 10, kNextX = 116, kYesForAllX = 224, kCancelX = 346;
// A fixed dialog with a title and a close box.
constexpr std::uint32_t kDeleteStyle = vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsDialog;
constexpr char kQuestionMark[] = "?";


std::int32_t TextWidth(const char* text) {
  return vgr::GetTextW2(vgr::DefaultFont(), std::uint32_t(std::strlen(text)), text);
}

bool IsAnswer(std::uint32_t code) { return code == daCancel || code == daYes || code == daNext || code == daYesForAll; }

}  // namespace

CDeleteInstrumentDialog::CDeleteInstrumentDialog(const char* name, bool nextAllowed, bool yesForAllAllowed) {
  Text.assign(name != nullptr ? name : "");
  Text += kQuestionMark;
  if (Text.size() > kDeleteTextHigh + 1) Text.resize(kDeleteTextHigh + 1);
  std::int32_t fx = 0, fy = 0;
  const vcore::TRect client = DesignRect(0, 0, kWidth, kHeight);
  Init(vcore::TRect{0, 0, client.w, client.h}, kDeleteStyle, qke_msg_::sInstrumentDeleting);
  GetFrameOffsets(fx, fy);
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  NewRect(vcore::TRect{0, 0, client.w + (client.w - cw), client.h + (client.h - ch)});
  GetClientSize(cw, ch);
  SetWinIcon(static_cast<vgr::TIcon>(qk_main::DefaultIconHandle), static_cast<vgr::TIcon>(qk_main::DefaultIconHandleBig));
  Icon.Init(DesignRect(kQuestionIconX, kQuestionIconY, kQuestionIconSide, kQuestionIconSide), vstock::iconQMark);
  const std::int32_t lineH = vgr::GetTextD(vgr::DefaultFont());
  const std::int32_t qw = TextWidth(qke_msg_::sToDeleteInstrument);
  const vcore::TRect q = DesignRect(0, kQuestionY, 0, 0);
  Question.Init(vcore::TRect{(cw - qw) / 2, q.y, qw, lineH}, qke_msg_::sToDeleteInstrument);
  const std::int32_t nw = TextWidth(Text.c_str());
  Name.Init(vcore::TRect{(cw - nw) / 2, q.y + lineH + DesignRect(0, kNameGap, 0, 0).y, nw, lineH}, Text.c_str());
  const vcore::TRect l = DesignRect(kLineX, kLineY, 0, kLineH);
  Line.Init(vcore::TRect{l.x, l.y, cw - DesignRect(kLineMargin, 0, 0, 0).x, l.h});
  Yes.Init(DesignRect(kYesX, kAnswerY, kAnswerW, kAnswerH), vmsg_::_Yes, daYes, true);
  Next.Init(DesignRect(kNextX, kAnswerY, kAnswerW, kAnswerH), qke_msg_::sNext, daNext);
  YesForAll.Init(DesignRect(kYesForAllX, kAnswerY, kAnswerW, kAnswerH), qke_msg_::sYesForAll, daYesForAll);
  Cancel.Init(DesignRect(kCancelX, kAnswerY, kAnswerW, kAnswerH), vmsg_::_Cancel, daCancel);
  Next.SetDisable(!nextAllowed);
  YesForAll.SetDisable(!yesForAllAllowed);
  for (view::CView* v : {static_cast<view::CView*>(&Icon), static_cast<view::CView*>(&Question),
                         static_cast<view::CView*>(&Name), static_cast<view::CView*>(&Line),
                         static_cast<view::CView*>(&Yes), static_cast<view::CView*>(&Next),
                         static_cast<view::CView*>(&YesForAll), static_cast<view::CView*>(&Cancel)})
    Register(v);
  Yes.Select();
}

void CDeleteInstrumentDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind & vcore::evAnyCommand) {
    // The frame's close cancels.
    if (event->Code == vcore::cmClose) event->Code = daCancel;
    if (event->Code == daNext || event->Code == daYesForAll) {
      StopEvent(event);
      EndModal(event->Code);
      return;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CDeleteInstrumentDialog::Exec() {
  std::uint32_t code = 0;
  do {
    code = vwin::CWindow::Exec();
  } while (!IsAnswer(code));
  return code;
}

std::uint32_t AskDeleteInstrument(view::CNodeView* owner, std::uint32_t nameHigh, const char* name, bool nextAllowed,
                                  bool yesForAllAllowed) {
  std::string bounded;
  if (name != nullptr) bounded.assign(name, strnlen(name, nameHigh + std::size_t(1)));
  CDeleteInstrumentDialog dialog(bounded.c_str(), nextAllowed, yesForAllAllowed);
  view::CNodeView* runner = owner != nullptr ? owner : view::PBackground;
  const std::uint32_t code = runner != nullptr ? runner->RunModal(&dialog, view::rmCenterOwner) : daCancel;
  dialog.Done();
  return code;
}

}  // namespace qke_dlg
