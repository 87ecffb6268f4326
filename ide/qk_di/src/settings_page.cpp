// The data inspectors' settings page: its texts, its controls laid out from
// the top, the default colours of its button, and saving
// (qk_di/settings_page.h).
#include "qk_di/settings_page.h"

#include <algorithm>
#include <cstring>

#include "qk_di/inspector.h"
#include "qk_err/record.h"
#include "utilkit/rect.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace qk_di_ {

// Edits a private copy of the inspector settings on one page. Init takes the copy from the
// inspector, or loads it when there is none, and lays out check boxes, colour samples and a
// button. The samples themselves hold the colours being edited until SaveSettings reads them back,
// saves the copy and gives it to the inspector. DefaultColors resets the copy and the samples
// without saving.
QK_RECORD(_DIS_DropDownList, "Editovat hodnoty ve výběrovém řádku");
QK_RECORD(_DIS_Autocomplete, "Automaticky dokončovat zadávané hodnoty");
QK_RECORD(_DIS_ColorDisabled, "Barva textu nepřístupné hodnoty");
QK_RECORD(_DIS_ColorInherited, "Barva textu zděděné hodnoty");
QK_RECORD(_DIS_ColorRequired, "Barva textu očekávané hodnoty");
QK_RECORD(_DIS_ColorInvalid, "Barva textu neplatné hodnoty");
QK_RECORD(_DIS_DefaultColors, "Standardní barvy");

}  // namespace qk_di_

namespace qk_di {

namespace {

using qk_dicom::CInspectorSettings;

// Design units (1/96 inch).
constexpr std::int32_t kDisMargin = 5;
// Added to the margin that follows the last check box, so the samples start 5 + 10 = 15 units
// below it.
constexpr std::int32_t kDisColorsGap = 10;
constexpr std::int32_t kDisSampleW = 35, kDisSampleH = 30;
constexpr std::int32_t kDisButtonW = 120;
constexpr std::int32_t kDisButtonPad = 5;
// What the samples show.
constexpr char kDisSampleText[] = "abc";

// The colour each sample shows and the label beside it.
struct TDisSampleColor {
  // A pointer to member lets one table serve for showing the colours in Init and ShowColors and
  // for storing them in SaveSettings.
  vgr::TColor CInspectorSettings::*Field;
  const char* Label;
};
// Entry i belongs to samples[i], so the order here is also the order on the page.
const TDisSampleColor kDisSampleColors[kSettingsSamples] = {
    {&CInspectorSettings::colorDisabled, qk_di_::_DIS_ColorDisabled},
    {&CInspectorSettings::colorInherited, qk_di_::_DIS_ColorInherited},
    {&CInspectorSettings::colorRequired, qk_di_::_DIS_ColorRequired},
    {&CInspectorSettings::colorInvalid, qk_di_::_DIS_ColorInvalid},
};

// ScaleToDisplay changes both coordinates in place, so the axis not wanted gets a 0 that is thrown
// away.
std::int32_t DisUnitsX(std::int32_t v) {
  std::int32_t x = v, y = 0;
  utilkit::ScaleToDisplay(x, y);
  return x;
}

std::int32_t DisUnitsY(std::int32_t v) {
  std::int32_t x = 0, y = v;
  utilkit::ScaleToDisplay(x, y);
  return y;
}

std::int32_t DisTextW(const char* text) {
  return vgr::GetTextW2(vgr::DefaultFont(), std::uint32_t(std::strlen(text)), text);
}

}  // namespace

CDataInspectorSettings::~CDataInspectorSettings() {
  // The views are freed with own_ after this body. Each is first taken out of its owner, which
  // would otherwise keep a pointer to a deleted view.
  for (auto& v : own_)
    if (v->Owner != nullptr) v->Owner->Forget(v.get());
}

void CDataInspectorSettings::Init(const vcore::TRect& rect, view::CView* inspector) {
  view::CView::Init(rect);
  // The cast gives null for no view or one of another class; the settings are then loaded instead
  // of copied.
  dataInspector = dynamic_cast<CDataInspector*>(inspector);
  if (dataInspector != nullptr) settings = dataInspector->settings;
  else settings.Load();
  const std::int32_t x = DisUnitsX(kDisMargin), gap = DisUnitsY(kDisMargin);
  std::int32_t y = gap, right = 0, bottom = 0;
  // Besides registering the view it records the furthest right and bottom edges, from which the
  // page size is worked out at the end.
  auto add = [&](view::CView* v) {
    Register(v);
    right = std::max(right, v->Rect.x + v->Rect.w);
    bottom = std::max(bottom, v->Rect.y + v->Rect.h);
  };
  auto check = [&](const char* text, bool checked) {
    auto* box = Make<vcont::CCheckBox>();
    // Starts with no width or height. The height read below is the one the box has after its Init,
    // so the order matters.
    box->Init(vcore::TRect{x, y, 0, 0}, text, checked);
    add(box);
    y += box->Rect.h + gap;
    return box;
  };
  dropDownList = check(qk_di_::_DIS_DropDownList, settings.dropDownList);
  autocomplete = check(qk_di_::_DIS_Autocomplete, settings.autocomplete);
  y += DisUnitsY(kDisColorsGap);
  const vgr::TColor background = vcore::GCArray(qk_sdiv::kSampleContext)->PaperColor;
  const std::int32_t textH = vgr::GetTextD(vgr::DefaultFont());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    auto* sample = Make<qk_sdiv::CTextColorView>();
    // The length leaves out the terminator: "abc" takes 4 bytes and 3 are passed.
    sample->Init(vcore::TRect{x, y, DisUnitsX(kDisSampleW), DisUnitsY(kDisSampleH)}, DWORD(sizeof kDisSampleText - 1), kDisSampleText,
                 settings.*kDisSampleColors[i].Field, background, true, false);
    samples[i] = sample;
    add(sample);
    auto* label = Make<vcont::CStaticText>();
    const char* text = kDisSampleColors[i].Label;
    // Centres the label on its sample: with a sample 30 high and text 14 high it starts (30 - 14)
    // / 2 = 8 lower.
    label->Init(vcore::TRect{x + sample->Rect.w + gap, y + (sample->Rect.h - textH) / 2, DisTextW(text), textH}, text);
    add(label);
    y += sample->Rect.h + gap;
  }
  defaultColors = Make<vcont::CButton>();
  defaultColors->Init(vcore::TRect{x, y, DisUnitsX(kDisButtonW), textH + 2 * DisUnitsY(kDisButtonPad)}, qk_di_::_DIS_DefaultColors,
                      cmDefaultColors);
  // Directs the button's command to ReceiveEvent of this page.
  defaultColors->Receiver = this;
  add(defaultColors);
  // The page grows to hold its controls but does not get smaller than the rectangle it was given.
  Rect.w = std::max(rect.w, right + DisUnitsX(kDisMargin));
  Rect.h = std::max(rect.h, bottom + DisUnitsY(kDisMargin));
  // Set last, because DefaultColors and SaveSettings use the controls and do nothing until they
  // exist.
  made_ = true;
}

void CDataInspectorSettings::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) && event->Code == cmDefaultColors) {
    StopEvent(event);
    DefaultColors();
    return;
  }
  view::CDBNodeView::ReceiveEvent(event);
}

// The background is read back from each sample and returned unchanged, so just the text colour is
// replaced.
void CDataInspectorSettings::ShowColors() {
  for (std::size_t i = 0; i < samples.size(); ++i) {
    vgr::TColor text = 0, background = 0;
    samples[i]->GetColors(text, background);
    samples[i]->SetColors(settings.*kDisSampleColors[i].Field, background);
  }
}

void CDataInspectorSettings::DefaultColors() {
  if (!made_) return;
  // The check boxes are not refreshed. SaveSettings takes their values from the boxes again, so
  // they keep what the user sees.
  settings.SetDefault();
  ShowColors();
}

void CDataInspectorSettings::SaveSettings() {
  if (!made_) return;
  settings.dropDownList = dropDownList->Checked();
  settings.autocomplete = autocomplete->Checked();
  // comboStyle is derived from autocomplete and has to be set along with it, as the sheet's combo
  // boxes are made from comboStyle.
  settings.comboStyle = settings.autocomplete ? qk_dicom::kComboStyleAutocomplete : qk_dicom::kComboStylePlain;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    vgr::TColor text = 0, background = 0;
    samples[i]->GetColors(text, background);
    settings.*kDisSampleColors[i].Field = text;
  }
  settings.Save();
  if (dataInspector != nullptr) {
    // The inspector gets the new values after they were saved, and is redrawn to show the colours.
    dataInspector->settings = settings;
    dataInspector->InvalidateView();
  }
}

}  // namespace qk_di
