// The "O souboru" box (dv_grid/dlg_fileinfo.h): eight lines of labels and
// values over a strip with the OK button.
#include "dv_grid/dlg_fileinfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "qk/cp1250.h"
#include "rtbase/path.h"
#include "views/vgr.h"
#include "views/vmsg.h"

using namespace qk::literals;

namespace dv_grid_ {
// Shows eight read-only facts about one file and closes with OK. The pane works out its own size
// from the font height, and the box then takes its size from the pane and puts the button on it.
// Painting asks for each label and value by line number, reading them from the caller's record,
// which is kept by pointer and must outlive the box.
const char* const _FileInfoTitle = "O souboru";
const char* const _InfoFile = "Soubor:";
const char* const _InfoLength = "Délka souboru:"_cz;
const char* const _InfoTableVersion = "Verze tabulky:";
const char* const _InfoFileVersion = "Verze souboru:";
const char* const _InfoLayers = "Počet vrstev:"_cz;
const char* const _InfoExpressions = "Počet výrazů:"_cz;
const char* const _InfoDataViews = "Počet vložených DataView:"_cz;
const char* const _InfoUndo = "Velikost Undo bufferu:";
}  // namespace dv_grid_

namespace sw_dlg2 {

namespace {

constexpr std::int32_t kPaneW = 280;
constexpr std::int32_t kStrip = 32;
constexpr std::int32_t kLabelX = 5, kValueX = 140, kFirstY = 5, kLinesY = 10, kLineGap = 5;
constexpr std::int32_t kOkW = 75, kOkH = 25;
constexpr std::int32_t kLabelGap = 8;

std::int32_t TextHeight() { return vgr::GetTextD(vgr::DefaultFont()); }

// Seven lines with their gaps over the button strip; the gaps and the
// strip scaled to the display.
std::int32_t PaneHeight() {
  std::int32_t unused = 0, gap = kLineGap, strip = kStrip;
  utilkit::ScaleToDisplay(unused, gap);
  utilkit::ScaleToDisplay(unused, strip);
  // With a text height of 16 and no scaling this is 7 * 21 + 5 + 32 = 184. The groove then stands
  // at 184 - 32 = 152, and the last line, at 10 + 7 * 16 = 122, ends above it.
  return 7 * (TextHeight() + gap) + gap + strip;
}

std::string Hex(std::uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

}  // namespace

void CInfoPane::Init(const TInfo* info) {
  info_ = info;
  vcom::CRect r;
  r.Init(0, 0, kPaneW, 0);
  r.ScaleToDisplay();
  std::int32_t strip = kStrip, unused = 0;
  utilkit::ScaleToDisplay(unused, strip);
  // Scaled the same way as in PaneHeight, so that the groove drawn by PaintView falls where the
  // height left room for the strip.
  strip_ = strip;
  view::CView::Init(vcore::TRect{0, 0, r.width, PaneHeight()});
}

// The label table and the switch share one order, so a new line has to go into both at the same
// place. A line past the end gives two empty strings; without a record the labels still come out
// and the values stay empty.
void CInfoPane::Line(std::uint32_t line, std::string& label, std::string& value) const {
  static const char* const labels[kLines] = {dv_grid_::_InfoFile,        dv_grid_::_InfoLength,
                                              dv_grid_::_InfoTableVersion, dv_grid_::_InfoFileVersion,
                                              dv_grid_::_InfoLayers,       dv_grid_::_InfoExpressions,
                                              dv_grid_::_InfoDataViews,    dv_grid_::_InfoUndo};
  label = line < kLines ? labels[line] : "";
  value.clear();
  if (info_ == nullptr || line >= kLines) return;
  switch (line) {
    case 0: {
      char dir[dv_grid::kFileNameHigh + 1] = {}, name[dv_grid::kFileNameHigh + 1] = {};
      const auto n = std::uint32_t(strnlen(info_->fileName, sizeof info_->fileName));
      // The split takes the index of the last character, hence n - 1. An empty name is skipped
      // because the subtraction would wrap. Only the name part is shown, not the directory.
      if (n > 0) rtbase::PathSplitName(n - 1, info_->fileName, sizeof dir - 1, dir, sizeof name - 1, name);
      value = name;
      break;
    }
    case 1: value = std::to_string(info_->barTotal); break;
    case 2: value = Hex(kTableFormatVersion); break;
    case 3: value = Hex(info_->kind); break;
    default: value = std::to_string(info_->more[line - 4]); break;
  }
}

void CInfoPane::PaintView() {
  vgr::TGContext* gc = vgr::GetPGraphicsContext();
  vgr::SetGCSolidPaper(true);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  vgr::SetGCSolidPaper(false);
  const std::int32_t d = TextHeight();
  // The values stand at 140, or right of the widest label where the font
  // makes it wider.
  std::int32_t valueX = kValueX;
  for (std::uint32_t i = 0; i < kLines; ++i) {
    std::string label, value;
    Line(i, label, value);
    // A widest label of 150 pixels moves the values to 5 + 150 + 8 = 163, while one of 100 gives
    // 113 and leaves them at 140.
    valueX = std::max(valueX, kLabelX + vgr::GetTextW2(gc->Font, std::uint32_t(label.size()), label.c_str()) +
                                  kLabelGap);
  }
  for (std::uint32_t i = 0; i < kLines; ++i) {
    std::string label, value;
    Line(i, label, value);
    const std::int32_t y = i == 0 ? kFirstY : kLinesY + std::int32_t(i) * d;
    vgr::OutTextXY(kLabelX, y, std::uint32_t(label.size() - 1), label.c_str());
    // An empty value must not reach the call, since size() - 1 would turn into 0xFFFFFFFF.
    if (!value.empty()) vgr::OutTextXY(valueX, y, std::uint32_t(value.size() - 1), value.c_str());
  }
  // The groove over the button strip.
  const std::int32_t y = Rect.h - strip_;
  vgr::SetGCInkColor(gc->BShadow);
  vgr::Line(0, y, Rect.w - 1, y);
  vgr::SetGCInkColor(gc->TShadow);
  vgr::Line(0, y + 1, Rect.w - 1, y + 1);
  vgr::SetGCSolidPaper(true);
}

void CInfoBox::Init(const vcom::CRect& rect, const TInfo* info) {
  auto* pane = MakePane<CInfoPane>();
  // The pane comes first because the box is sized from its rectangle.
  pane->Init(info);
  // The box is as large as its pane (given in 96-dpi pixels).
  std::int32_t w = pane->Rect.w, h = pane->Rect.h;
  vcom::CRect one;
  one.Init(0, 0, 96, 96);
  one.ScaleToDisplay();
  // The pane's size is already scaled, so it is turned back into 96-dpi pixels: at 144 dpi a width
  // of 420 gives 420 * 96 / 144 = 280.
  InitBox(rect, w * 96 / one.width, h * 96 / one.height, dv_grid_::_FileInfoTitle);
  RegisterPane();
  OK = Make<vcont::CButton>();
  vcom::CRect ok;
  ok.Init(0, 0, kOkW, kOkH);
  ok.ScaleToDisplay();
  OK->Init(vcore::TRect{(pane->Rect.w - ok.width) / 2, pane->Rect.h - ok.height, ok.width, ok.height}, vmsg_::_OK,
           vcore::cmOK, true);
  pane->Register(OK);
}

void CInfoBox::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) && event->Code == vcore::cmClose) {
    StopEvent(event);
    // Closing the window is turned into the OK command, so both ways out end the box with the same
    // result.
    MakeEvent(vcore::evCommand, vcore::cmOK);
    return;
  }
  sw_dlg::CPaneBox::ReceiveEvent(event);
}

std::uint32_t DoFileInfo(view::CNodeView* owner, const TInfo* info) { return sw_dlg::RunBox<CInfoBox>(owner, info); }

}  // namespace sw_dlg2
