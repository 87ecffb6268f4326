// The inspector's settings page and window (qk_sdi/settings.h).
#include "qk_sdi/settings.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk_sdi/inspector.h"
#include "qk_sdi_/sdi_.h"
#include "utilkit/regscan.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "w32/registry.h"

namespace qk_sdi {

namespace {

constexpr std::int32_t kMargin = 5;
constexpr std::int32_t kLineWidth = 10;
// Sizes in pixels at 96 dots per inch, passed through Scaled before use; kMargin serves both raw,
// as a gap, and scaled, in a line's height.
constexpr std::int32_t kSampleW = 35, kSampleH = 30;
constexpr std::int32_t kDefaultsW = 120, kForgetW = 170;
constexpr std::int32_t kWindowButtonW = 70;
constexpr std::int32_t kWindowButtonGap = 30;
constexpr std::int32_t kDesignResolution = 96;
// Both the buffer size ReadWord offers and the exact size it demands back, so a stored value of
// another length counts as absent.
constexpr DWORD kValueBytes = 4;
constexpr char kClassesSection[] = "instruments";

// The check boxes' values and option bits, in the page's order; which of
// them a shaded line follows.
// A check box: its value's name, its option bit, its text and the position
// of its access key in the text.
struct TOption {
  const char* Name;
  DWORD Bit;
  const char* Text;
  std::int32_t HotPos;
};
// Options[i] on the page belongs to kOptions[i], in Init, DefaultSettings and SaveSettings alike,
// so a new entry needs a matching slot in Options. Name is the registry value's name: changing it
// orphans what users have already stored.
const TOption kOptions[] = {
    {"auto accept", ioAutoAccept, qk_sdi_::_ISB_AutoAccept, 0},
    {"open in properties", ioOpenInProperties, qk_sdi_::_ISB_OpenInProperties, 0},
    {"remember class settings", ioPerClass, qk_sdi_::_ISB_RememberClassSettings, 2},
    {"cell editor 3d effect", io3DEffect, qk_sdi_::_ISB_CellEditor3dEffect, 0},
    {"expand one table", ioOneSubTable, qk_sdi_::_ISB_ShowOneSubtable, 0},
    {"auto align columns", ioAlignColumns, qk_sdi_::_ISB_AutoAlignColumns, 1},
    {"copy inserted data", ioCopyRows, qk_sdi_::_ISB_CopyData, 0},
};
// A zero-based index: the line comes after the third box, "remember class settings".
constexpr std::size_t kLineAfterOption = 2;
// The colour views: text value, background value (null: the page's
// background, not stored), their defaults, and whether the background may
// be chosen.
struct TColorView {
  const char* Text;
  const char* TextValue;
  const char* BackValue;
  vgr::TColor TextDefault;
  vgr::TColor BackDefault;
  const char* Label;
};
// Runs parallel to Colors, index by index. Where BackValue is null, BackDefault is a mere filler:
// the code takes the page's paper colour instead.
const TColorView kColorViews[] = {
    {"defined value color", "defined value color", nullptr, 0xFF0000, 0, qk_sdi_::_ISB_DefinedValue},
    {"modified value color", "modified value color", nullptr, 0x0000FF, 0, qk_sdi_::_ISB_ModifiedValue},
    {"warning", "warning value color", "warning value bkcolor", 0x000000, 0x00FFFF, qk_sdi_::_ISB_WarningValue},
    {"error", "error value color", "error value bkcolor", 0x00FFFF, 0x0000FF, qk_sdi_::_ISB_ErrorValue},
};

// Multiplies before dividing, so the fraction is lost just once: 35 at a resolution of 120 gives
// 4200 / 96 = 43. Dividing first would give 0 for each value below 96.
std::int32_t Scaled(std::int32_t v) { return v * vgr::GetResolution() / kDesignResolution; }

// The two parts are joined as they are, with no separator added here.
std::string InspectorKey() { return vcore::GetRegistryIniPath(kRegistryPathKind) + kInspectorKey; }

// Leaves value untouched when it returns false, so a caller can keep its default. The registry
// type is fetched but not checked; the size alone decides. The bytes are put together low byte
// first, so FF FF 00 00 reads as 0x00FFFF.
bool ReadWord(vscan::CRegScannerA& s, const char* name, DWORD& value) {
  std::uint8_t data[kValueBytes] = {};
  DWORD size = kValueBytes, type = 0;
  if (!s.GetKeyData(DWORD(std::strlen(name)), name, data, size, type) || size != kValueBytes) return false;
  value = DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 | DWORD(data[3]) << 24;
  return true;
}

// The mirror of ReadWord: the low byte goes first whatever the machine's byte order. The two must
// change together.
void WriteWord(vscan::CRegScannerA& s, const char* name, DWORD value) {
  const std::uint8_t data[kValueBytes] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                                          std::uint8_t(value >> 24)};
  s.SetKeyData(DWORD(std::strlen(name)), name, data, kValueBytes, w32::REG_DWORD);
}

vgr::TColor PageBackground(view::CView* page) { return page->GetPGContext(page->GCKind)->PaperColor; }

}  // namespace

// --- CInspectorSettingsNodeView -----------------------------------------------------------------

CInspectorSettingsNodeView::~CInspectorSettingsNodeView() {
  // The page deletes the controls it made through own_. Each is first taken out of its owner's
  // list, so that the base destructors, which run afterwards, don't meet a deleted view.
  for (view::CView* v : own_) {
    if (v->Owner) v->Owner->Forget(v);
    delete v;
  }
}

// Lays the controls out from top to bottom, with y as the next free position and right as the
// widest edge so far, then grows the page to fit them. An empty rect therefore yields the smallest
// page that holds everything, which is how the window learns its own size. Stored values are read
// last, over controls that already exist.
void CInspectorSettingsNodeView::Init(const vcore::TRect& rect) {
  view::CView::Init(rect);
  std::int32_t y = kMargin, right = 0;
  std::vector<vcont::CShadedLine*> lines;
  // Reads the position back from the view's own Rect, not from the rectangle asked for, because
  // the check boxes are asked for with zero width and height.
  auto add = [&](view::CView* v) {
    own_.push_back(v);
    Register(v);
    right = std::max(right, v->Rect.x + v->Rect.w);
    y = v->Rect.y + v->Rect.h + kMargin;
  };
  // The width is provisional: the page's final width isn't known until the buttons are placed, so
  // the lines are collected and stretched at the end.
  auto line = [&] {
    auto* l = new vcont::CShadedLine;
    l->Init(vcore::TRect{kMargin, y, Scaled(kLineWidth), Scaled(kMargin * 2)});
    lines.push_back(l);
    add(l);
  };
  for (std::size_t i = 0; i < Options.size(); ++i) {
    auto* box = new vcont::CCheckBox;
    box->Init(vcore::TRect{kMargin, y, 0, 0}, kOptions[i].Text);
    box->SetHotPos(kOptions[i].HotPos);
    Options[i] = box;
    add(box);
    if (i == kLineAfterOption) line();
  }
  line();
  const vgr::TColor back = PageBackground(this);
  // Worked out from the first sample and reused, so the labels sit alike beside their samples. A
  // sample 30 high with text 16 high gives (30 - 16) / 2 = 7.
  std::int32_t labelOffset = -1;
  for (std::size_t i = 0; i < Colors.size(); ++i) {
    const TColorView& c = kColorViews[i];
    auto* sample = new qk_sdiv::CTextColorView;
    sample->Init(vcore::TRect{kMargin, y, Scaled(kSampleW), Scaled(kSampleH)}, DWORD(std::strlen(qk_sdi_::_ISB_SampleText)),
                 qk_sdi_::_ISB_SampleText, c.TextDefault, c.BackValue ? c.BackDefault : back, true, c.BackValue != nullptr);
    Colors[i] = sample;
    add(sample);
    auto* label = new vcont::CStaticText;
    const std::int32_t w = vgr::GetTextW2(vgr::DefaultFont(), DWORD(std::strlen(c.Label)), c.Label);
    const std::int32_t h = vgr::GetTextD(vgr::DefaultFont());
    if (labelOffset < 0) labelOffset = (sample->Rect.h - h) / 2;
    label->Init(vcore::TRect{sample->Rect.x + sample->Rect.w + kMargin, sample->Rect.y + labelOffset, w, h}, c.Label);
    // Not passed through add, which would move y below the label; the next sample's position must
    // follow from the sample. It still has to enter own_ to be deleted.
    own_.push_back(label);
    Register(label);
    right = std::max(right, label->Rect.x + label->Rect.w);
  }
  line();
  auto* defaults = new vcont::CButton;
  const std::int32_t buttonH = vgr::GetTextD(vgr::DefaultFont()) + 2 * kMargin;
  defaults->Init(vcore::TRect{kMargin, y, Scaled(kDefaultsW), buttonH}, qk_sdi_::_ISB_DefaultSettings, cmDefaultSettings);
  // Directs the button's command to this page, where ReceiveEvent handles it.
  defaults->Receiver = this;
  // Kept because add moves y on, while the second button belongs in the same row.
  const std::int32_t buttonsY = y;
  add(defaults);
  auto* forget = new vcont::CButton;
  // At least as wide as its text and the button's frames.
  const std::int32_t forgetW =
      std::max(Scaled(kForgetW), vgr::GetTextW2(vgr::DefaultFont(), DWORD(std::strlen(qk_sdi_::_ISB_DeleteClassSettings)),
                                                qk_sdi_::_ISB_DeleteClassSettings) +
                                     2 * kMargin);
  forget->Init(vcore::TRect{defaults->Rect.x + defaults->Rect.w + kMargin, buttonsY, forgetW, buttonH},
               qk_sdi_::_ISB_DeleteClassSettings, cmForgetClassSettings);
  right = std::max(right, forget->Rect.x + forget->Rect.w);
  forget->Receiver = this;
  add(forget);
  // The page's size, and the lines across it.
  const std::int32_t w = std::max(rect.w, right + kMargin);
  const std::int32_t h = std::max(rect.h, forget->Rect.y + forget->Rect.h + kMargin);
  Rect.w = w;
  Rect.h = h;
  for (vcont::CShadedLine* l : lines) l->NewRect(vcore::TRect{l->Rect.x, l->Rect.y, w - 2 * kMargin, l->Rect.h});
  // Set before the registry is read: a missing key ends Init early, yet the controls exist and
  // DefaultSettings and SaveSettings must work on them.
  made_ = true;
  // The stored values.
  const std::string key = InspectorKey();
  vscan::CRegScannerA s;
  if (!s.Init(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_CURRENT_USER)) return;
  DWORD v = 0;
  for (std::size_t i = 0; i < Options.size(); ++i)
    if (ReadWord(s, kOptions[i].Name, v)) Options[i]->SetChecked(v != 0);
  for (std::size_t i = 0; i < Colors.size(); ++i) {
    const TColorView& c = kColorViews[i];
    // Text and background fall back separately. If the warning view has a stored background but no
    // stored text colour, it shows the stored background under the default 0x000000 text.
    vgr::TColor text = c.TextDefault, background = c.BackValue ? c.BackDefault : back;
    if (ReadWord(s, c.TextValue, v)) text = v;
    else if (!c.BackValue) Colors[i]->GetColors(text, background);
    if (c.BackValue && ReadWord(s, c.BackValue, v)) background = v;
    Colors[i]->SetColors(text, background);
  }
  s.Done();
}

// The two buttons differ in when they take effect. Default settings changes just the controls and
// reaches the registry through SaveSettings; forgetting the class settings deletes them at once,
// so a later Cancel doesn't bring them back.
void CInspectorSettingsNodeView::ReceiveEvent(vcore::TEvent* event) {
  if (event && (event->Kind & vcore::evAnyCommand)) {
    if (event->Code == cmDefaultSettings) {
      DefaultSettings();
      StopEvent(event);
    } else if (event->Code == cmForgetClassSettings) {
      const std::string key = InspectorKey();
      vscan::CRegScannerA s;
      // Opens with Init, not Create: when the key can't be opened, there is nothing to delete and
      // the command still counts as handled.
      if (s.Init(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_CURRENT_USER)) {
        // The length leaves out the terminating zero: 11 for "instruments".
        s.DeleteSection(DWORD(sizeof kClassesSection - 1), kClassesSection);
        s.Done();
      }
      StopEvent(event);
    }
  }
  view::CDBNodeView::ReceiveEvent(event);
}

// Does nothing before Init has made the controls, since the arrays would hold no views to set.
void CInspectorSettingsNodeView::DefaultSettings() {
  if (!made_) return;
  for (std::size_t i = 0; i < Options.size(); ++i) Options[i]->SetChecked((kInitialInspectorOptions & kOptions[i].Bit) != 0);
  const vgr::TColor back = PageBackground(this);
  for (std::size_t i = 0; i < Colors.size(); ++i)
    Colors[i]->SetColors(kColorViews[i].TextDefault, kColorViews[i].BackValue ? kColorViews[i].BackDefault : back);
}

// Writes what the controls show, defaults included. Create is used here because the key may not
// exist before the first save; if it fails, nothing is stored and the caller isn't told.
void CInspectorSettingsNodeView::SaveSettings() {
  if (!made_) return;
  const std::string key = InspectorKey();
  vscan::CRegScannerA s;
  if (!s.Create(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_CURRENT_USER)) return;
  // An unchecked box is stored as 0 and not left out, so that the next Init can tell a box turned
  // off from one never saved.
  for (std::size_t i = 0; i < Options.size(); ++i) WriteWord(s, kOptions[i].Name, Options[i]->Checked() ? 1 : 0);
  for (std::size_t i = 0; i < Colors.size(); ++i) {
    vgr::TColor text = 0, background = 0;
    Colors[i]->GetColors(text, background);
    WriteWord(s, kColorViews[i].TextValue, text);
    if (kColorViews[i].BackValue) WriteWord(s, kColorViews[i].BackValue, background);
  }
  s.Done();
}

// --- CInspectorSettingsWindow -------------------------------------------------------------------

CInspectorSettingsWindow::~CInspectorSettingsWindow() {
  // The pointers are null if Init never ran. The views are detached before deletion, as in the
  // page's destructor.
  for (view::CView* v : {static_cast<view::CView*>(OK), static_cast<view::CView*>(Cancel),
                         static_cast<view::CView*>(Page)}) {
    if (!v) continue;
    if (v->Owner) v->Owner->Forget(v);
    delete v;
  }
}

// The page is made first, with an empty rectangle, because its resulting size plus the room for
// the buttons determines the client area; AdjustWindowSize then turns that into the outer size the
// window needs.
void CInspectorSettingsWindow::Init(const vcore::TRect& rect) {
  Page = new CInspectorSettingsNodeView;
  Page->Init(vcore::TRect{0, 0, 0, 0});
  std::int32_t w = Page->Rect.w + kSettingsButtonRoom, h = Page->Rect.h;
  vcore::AdjustWindowSize(w, h, true, false, false);
  vwin::CWindow::Init(vcore::TRect{rect.x, rect.y, w, h}, kSettingsWindowStyle, qk_sdi_::_ISB_InspectorSettings);
  Register(Page);
  std::int32_t cw = 0, ch = 0;
  // The buttons are placed from the client width the window really got, measured back from its
  // right edge.
  GetClientSize(cw, ch);
  const std::int32_t buttonH = vgr::GetTextD(vgr::DefaultFont()) + 2 * 5;
  OK = new vcont::CButton;
  OK->Init(vcore::TRect{cw - kSettingsButtonRoom, 5, Scaled(kWindowButtonW), buttonH}, vmsg_::_OK, vcore::cmOK, true);
  Cancel = new vcont::CButton;
  Cancel->Init(vcore::TRect{cw - kSettingsButtonRoom, 5 + kWindowButtonGap, Scaled(kWindowButtonW), buttonH},
               vmsg_::_Cancel, vcore::cmCancel);
  Register(OK);
  Register(Cancel);
}

void CInspectorSettingsWindow::ReceiveEvent(vcore::TEvent* event) {
  // The code is rewritten before the base class sees it, so closing the window takes the same path
  // as the Cancel button.
  if (event && (event->Kind & vcore::evAnyCommand) && event->Code == vcore::cmClose) event->Code = vcore::cmCancel;
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CInspectorSettingsWindow::Exec() {
  // The page's controls still hold the user's choices after the base loop ends, so they are saved
  // here, and on OK alone. Every other ending is reported as cmCancel, which leaves callers two
  // results to handle.
  const std::uint32_t end = vwin::CWindow::Exec();
  if (end == vcore::cmOK && Page) Page->SaveSettings();
  return end == vcore::cmOK ? vcore::cmOK : vcore::cmCancel;
}

}  // namespace qk_sdi
