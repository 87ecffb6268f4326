// The viewers' dialog texts, scaled rectangles, window sizes and item label
// parts.
#include "vi_dlg/texts.h"

#include <cstring>

#include "qk_serv/run_messages.h"
#include "utilkit/rect.h"
#include "vi_dlg/names.h"
#include "views/vmsg.h"

namespace vi_dlg {

// Supplies dialog texts from the shared message scanner with built-in fallbacks, and the geometry
// and label helpers that go with them. RunText selects the section first, as both key lookups
// depend on it, then reads the text under the key and its hot position under the key plus "P"; a
// missing position gives -1. InitAnswerButtons builds on RunText and ScaledRect.
TRunText RunText(const char* section, const char* key, const char* fallback) {
  qk_serv::CRuntimeMessageScanner& s = qk_main::RunMsgScanner;
  s.Scanner.SetSection(DWORD(std::strlen(section) - 1), section);
  TRunText t;
  t.Text = s.GetKeyPMsg(DWORD(std::strlen(key) - 1), key, DWORD(std::strlen(fallback) - 1), fallback);
  const std::string hot = std::string(key) + "P";
  t.HotPos = std::int32_t(s.GetKeyHotPos(DWORD(hot.size() - 1), hot.c_str(), 0xFFFFFFFFu));
  return t;
}

void InitAnswerButtons(vcont::CButton& ok, vcont::CButton& cancel, INT paneWidth) {
  const TRunText okText = RunText("common", "_OK", vmsg::_OK);
  const TRunText cancelText = RunText("common", "_Cancel", vmsg::_Cancel);
  INT fromRight = kAnswerButtonsFromRight, unused = 0;
  utilkit::ScaleToDisplay(fromRight, unused);
  // x is given as 0 because the real one is counted from the right edge: a pane of 400 with a
  // scaled distance of 90 puts both buttons at 310.
  const view::TRect okAt = ScaledRect(0, kAnswerOKY, kAnswerButtonWidth, kAnswerButtonHeight);
  const view::TRect cancelAt = ScaledRect(0, kAnswerCancelY, kAnswerButtonWidth, kAnswerButtonHeight);
  ok.Init(view::TRect{paneWidth - fromRight, okAt.y, okAt.w, okAt.h}, okText.Text.c_str(), vcore::cmOK, true);
  ok.SetHotPos(okText.HotPos >= 0 ? okText.HotPos : 0);
  cancel.Init(view::TRect{paneWidth - fromRight, cancelAt.y, cancelAt.w, cancelAt.h}, cancelText.Text.c_str(),
              vcore::cmCancel);
  cancel.SetHotPos(cancelText.HotPos >= 0 ? cancelText.HotPos : 0);
}

view::TRect ScaledRect(INT x, INT y, INT w, INT h) {
  utilkit::ScaleToDisplay(x, y);
  utilkit::ScaleToDisplay(w, h);
  return view::TRect{x, y, w, h};
}

// Adds the difference between wanted and present client size to the outer rectangle, so the frame
// keeps its size: client 300 in a window of 310, wanted 400, gives 410.
void FitClientSize(vwin::CWindow& window, INT w, INT h) {
  std::int32_t cw = 0, ch = 0;
  window.GetClientSize(cw, ch);
  view::TRect r = window.Rect;
  r.w += w - cw;
  r.h += h - ch;
  window.NewRect(r);
}

// Without a bracket, find returns npos and substr gives the whole label.
std::string LabelName(const std::string& label) { return label.substr(0, label.find('[')); }

bool LabelIndex(const std::string& label, INT& index) {
  // Just the index is wanted, so the name part goes into a tiny buffer with limit 0 and is
  // dropped.
  char name[2] = {};
  return SplitIndexedName(label.c_str(), 0, name, index);
}

}  // namespace vi_dlg
