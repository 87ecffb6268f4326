// The unit count box and its conversions, the dialogs' shared frame, and
// the scale, vertex count, units and print dialogs.
#include "dv_sketch/draw_db_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "dv_sketch/dv_sketch.h"
#include "qk/cp1250.h"
#include "rtbase/convert.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "views/vscreen.h"

namespace draw_db {

namespace {

// Converts stored whole numbers to values in the chosen unit and back, and gives the document
// dialogs their common life. A dialog's Init opens the window, puts its controls on Body and calls
// Buttons once they are made; Exec runs until OK or Cancel and calls Apply only on OK, and Done
// takes everything down. SetUnitValues fills a unit box and GetUnitValue reads it by the same
// table row, so both must be called with the same unit and direction. The dialogs here keep the
// caller's pointers from Init and write through them in Apply.
constexpr std::uint32_t kBoxTextHigh = 31;
constexpr std::uint32_t kDialogStyle = 2819;
constexpr std::int32_t kButtonWidth = 80;
constexpr std::int32_t kButtonHeight = 24;
constexpr std::int32_t kFieldHeight = 20;
constexpr std::int32_t kTextMargin = 4;
constexpr std::int32_t kCheckMarkWidth = 20;  // a check box's mark beside its text

// A row holds the factor from stored to shown, its inverse, the step, the decimals and the limit.
// The limit is 1652 stored units in every row: 1652 * 0.0254 = 41.9608 and 1652 * 0.01 = 16.52.
constexpr TUnitRow kUnits[] = {{1.0, 1.0, 1.0, 0, 1652.0},
                               {0.0254, 39.37007874015748, 0.1, 2, 41.9608},
                               {0.01, 100.0, 0.1, 2, 16.52}};

const char* const _Scale = "Nastavení měřítka"_cz;
const char* const _ScaleFrame = "Měřítko"_cz;
const char* const _Percent = "%  ";
const char* const _VertexTitle = "Pravidelný n-úhelník"_cz;
const char* const _VertexFrame = "Počet vrcholů"_cz;
const char* const _UnitsTitle = "Výběr jednotek"_cz;
const char* const _UnitsFrame = "Jednotky";
// Indexed by the same unit numbers as kUnits, so both must keep one order.
const char* const _UnitNames[] = {"Body", "Centimetry", "Palce"};
const char* const _PrintTitle = "Tisk";
const char* const _PrintFit = "Přizpůsobit stránce"_cz;
const char* const _PrintTile = "Dláždit"_cz;
const char* const _PrintOverlap = "S překryvem"_cz;
const char* const _PrintPoints = "bodů"_cz;

constexpr std::uint32_t cmPrinterSetup = 198, cmPageSetup = 199;

}  // namespace

// An unknown unit falls back to the points row, so the index stays in range.
const TUnitRow& UnitRow(std::uint8_t unit) { return kUnits[unit <= kUnitInches ? unit : kUnitPoints]; }

const char* UnitName(std::uint8_t unit) { return _UnitNames[unit <= kUnitInches ? unit : kUnitPoints]; }

// A zero size is worked out, any other passes through. Text 40 wide gives a width of 48, with 4 on
// both sides; a zero height becomes the given height or, when that is 0 too, the default font's
// plus 4. Without text a zero width stays 0.
vcore::TRect Natural(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const char* text,
                     std::int32_t height) {
  if (w == 0 && text != nullptr)
    w = vgr::GetTextW2(vgr::DefaultFont(), static_cast<std::uint32_t>(std::strlen(text)), text) + 2 * kTextMargin;
  if (h == 0) h = height != 0 ? height : vgr::GetTextD(vgr::DefaultFont()) + kTextMargin;
  return vcore::TRect{x, y, w, h};
}

// --- Unit count box --------------------------------------------------------------------------

void CUnitCountBox::Init(const vcore::TRect& rect, std::uint32_t n) {
  vcont::CCountBox::Init(rect, kBoxTextHigh, "");
  decimals = n < kMostDecimals + 1 ? n : kMostDecimals;
}

// Only the text is shortened to the decimals; value keeps its precision until UpdateText reads the
// text back.
void CUnitCountBox::Show() {
  char text[kBoxTextHigh + 1] = {};
  bool ok = false;
  rtbase::FixLngRealToStr(static_cast<qk::INT>(decimals), value, kBoxTextHigh, text, ok);
  vcont::CEditBox::SetText(text);
  InvalidateView();
}

// Clamps to the bounds passed in, since the fields still hold the old ones.
void CUnitCountBox::SetValues(double v, double s, double lo, double hi, std::uint8_t w) {
  value = v < lo ? lo : v > hi ? hi : v;
  Show();
  step = s;
  minimum = lo;
  maximum = hi;
  wrap = w;
}

void CUnitCountBox::SetValue(double v) {
  value = v < minimum ? minimum : v > maximum ? maximum : v;
  Show();
}

// A negative or too large count gives kMostDecimals. SetValue then shows the value again, clamped
// to the current bounds.
void CUnitCountBox::SetDecimals(std::int32_t n) {
  decimals = n < 0 || n > static_cast<std::int32_t>(kMostDecimals) ? kMostDecimals : static_cast<std::uint32_t>(n);
  SetValue(value);
}

// Checks only that the text is a number; TypedValue deals with the range.
bool CUnitCountBox::ValidateText() {
  bool ok = false;
  rtbase::StrToReal(kBoxTextHigh, Text().c_str(), ok);
  return ok;
}

// Reads the text without changing the box: text that is no finite number gives the last value, and
// a number out of range gives the nearer bound.
double CUnitCountBox::TypedValue() const {
  bool ok = false;
  const double typed = rtbase::StrToReal(kBoxTextHigh, Text().c_str(), ok);
  if (!ok || !std::isfinite(typed)) return value;
  return typed > maximum ? maximum : typed < minimum ? minimum : typed;
}

void CUnitCountBox::UpdateText() {
  value = TypedValue();
  Show();
}

// The typed text is taken over first, so counting starts from what the user sees. A step past the
// maximum is not taken in part: from 16.45 a step of 0.1 with a maximum of 16.52 leaves the value,
// or goes to the minimum when wrap is set.
void CUnitCountBox::CountUp() {
  if (!enabled) return;
  UpdateText();
  const double before = value;
  if (value + step <= maximum) value += step;
  else if (wrap) value = minimum;
  if (value != before) Show();
}

void CUnitCountBox::CountDown() {
  if (!enabled) return;
  UpdateText();
  const double before = value;
  if (value - step >= minimum) value -= step;
  else if (wrap) value = maximum;
  if (value != before) Show();
}

// A disabled box skips the count box's handling and gets only the plain view's.
void CUnitCountBox::ReceiveEvent(vcore::TEvent* event) {
  if (enabled) {
    vcont::CCountBox::ReceiveEvent(event);
    return;
  }
  view::CView::ReceiveEvent(event);
}

// Direction 0 negates the factor, which turns the bounds round, hence the swap. In centimetres 250
// within 0 to 1000 is shown as 6.35 within 0 to 25.4, or with direction 0 as -6.35 within -25.4 to
// 0. With kNoBounds as hi, lo is ignored and the unit's limit applies both ways.
void SetUnitValues(std::int32_t v, std::int32_t lo, std::int32_t hi, std::uint8_t unit, std::uint8_t growth,
                   CUnitCountBox* box) {
  if (box == nullptr) return;
  const TUnitRow& u = UnitRow(unit);
  const double factor = growth == 0 ? -u.Factor : u.Factor;
  double low = -u.Limit, high = u.Limit;
  if (hi != kNoBounds) {
    low = lo * factor;
    high = hi * factor;
    if (factor < 0) std::swap(low, high);
  }
  // SetValues comes first because SetDecimals clamps to the bounds it stores.
  box->SetValues(v * factor, u.Step, low, high, 0);
  box->SetDecimals(static_cast<std::int32_t>(u.Decimals));
}

// The box is updated from its text first, so an edit not yet taken over counts too; a null box
// gives 0.
std::int32_t GetUnitValue(std::uint8_t unit, std::uint8_t growth, CUnitCountBox* box) {
  if (box == nullptr) return 0;
  box->UpdateText();
  return StoredUnitValue(unit, growth, box->value);
}

std::int32_t StoredUnitValue(std::uint8_t unit, std::uint8_t growth, double shown) {
  const double back = growth == 0 ? -UnitRow(unit).Back : UnitRow(unit).Back;
  const double stored = std::trunc(shown * back + 0.5);
  return static_cast<std::int32_t>(std::clamp(stored, -2147483648.0, 2147483647.0));
}

// --- The dialogs' frame ------------------------------------------------------------------------

void CDocumentDialog::Open(const vcore::TRect& rect, std::int32_t width, std::int32_t height, const char* title,
                           std::uint32_t icon) {
  std::int32_t w = width, h = height;
  vcore::AdjustWindowSize(w, h, true, false, false);
  vwin::CWindow::Init(vcore::TRect{rect.x, rect.y, w, h}, kDialogStyle, title);
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  // The client area is measured once the window exists and the difference is added, so that the
  // controls' coordinates fit: 275 asked and 271 got widens the window by 4.
  vcore::TRect r = Rect;
  r.w += width - cw;
  r.h += height - ch;
  NewRect(r);
  Body.Init(vcore::TRect{0, 0, width, height});
  Register(&Body);
  if (icon != 0) {
    smallIcon_ = dv_sketch::LibraryIconSized(icon, 16);
    largeIcon_ = dv_sketch::LibraryIconSized(icon, 32);
    if (smallIcon_ != nullptr || largeIcon_ != nullptr) SetWinIcon(smallIcon_, largeIcon_);
  }
}

// Call this after the last Frame: it registers the frames that Frame only collects, and one made
// later would not reach Body. Clearing the list keeps a second call from registering them twice.
void CDocumentDialog::Buttons(std::int32_t okX, std::int32_t okY, std::int32_t cancelX, std::int32_t cancelY) {
  OK = Make<vcont::CButton>();
  OK->Init(vcore::TRect{okX, okY, kButtonWidth, kButtonHeight}, vmsg_::_OK, vcore::cmOK, true);
  OK->SetHotPos(0);
  Body.Register(OK);
  Cancel = Make<vcont::CButton>();
  Cancel->Init(vcore::TRect{cancelX, cancelY, kButtonWidth, kButtonHeight}, vmsg_::_Cancel, vcore::cmCancel);
  Body.Register(Cancel);
  // The frames lie behind every control.
  for (vcont::CButtonGroup* frame : frames_) Body.Register(frame);
  frames_.clear();
}

vcont::CButtonGroup* CDocumentDialog::Frame(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                            const char* title) {
  auto* frame = Make<vcont::CButtonGroup>();
  frame->Init(vcore::TRect{x, y, w, h}, title);
  frames_.push_back(frame);
  return frame;
}

vcont::CSelectableText* CDocumentDialog::Label(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                               const char* text, view::CView* control, std::int32_t hot) {
  auto* label = Make<vcont::CSelectableText>();
  label->Init(Natural(x, y, w, h, text, 0), text, control);
  label->SetHotPos(hot);
  Body.Register(label);
  return label;
}

CUnitCountBox* CDocumentDialog::UnitBox(std::int32_t x, std::int32_t y, std::int32_t w) {
  auto* box = Make<CUnitCountBox>();
  box->Init(vcore::TRect{x, y, w, kFieldHeight}, 0);
  return box;
}

void CDocumentDialog::ReceiveEvent(vcore::TEvent* event) {
  // The close request is Cancel.
  if (event != nullptr && (event->Kind & (vcore::evCommand | vcore::evBroadcast)) && event->Code == vcore::cmClose) {
    // Kind and Code are written after StopEvent so that the event lives on as a Cancel command.
    // The second pass no longer carries cmClose, so the call nests only once.
    StopEvent(event);
    event->Kind = vcore::evCommand;
    event->Code = vcore::cmCancel;
    ReceiveEvent(event);
    return;
  }
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CDocumentDialog::Exec() {
  SetWinTitle(std::string(WinTitle()).c_str());
  Body.Select();
  std::uint32_t answer = 0;
  // Any other answer starts the window again, unless the program is ending; leaving the loop that
  // way without OK applies nothing.
  do answer = vwin::CWindow::Exec();
  while (answer != vcore::cmOK && answer != vcore::cmCancel && !view::Terminating());
  if (answer == vcore::cmOK) Apply();
  return answer;
}

// Controls end first, newest to oldest, then the body that holds them and the window. The icons
// are given back last, after they have been taken off the window.
void CDocumentDialog::Done() {
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) (*it)->Done();
  Body.Done();
  vwin::CWindow::Done();
  SetWinIcon(nullptr, nullptr);
  vgr::DoneIcons(smallIcon_, largeIcon_);
}

// --- Scale -------------------------------------------------------------------------------------

void CScaleDialog::Init(const vcore::TRect& rect, std::uint32_t* percent) {
  percent_ = percent;
  Open(rect, 201, 96, _Scale, kScaleIcon);
  Frame(8, 5, 185, 46, _ScaleFrame);
  Percent = Make<vcont::CIntegerCountBox>();
  // Limited to 1000 while still unsigned, so a very large percentage cannot turn negative in the
  // cast.
  Percent->Init(vcore::TRect{82, 22, 69, 17}, static_cast<std::int32_t>(std::min<std::uint32_t>(*percent, 1000)), 1,
                1000, 1);
  Label(23, 23, 0, 0, _ScaleFrame, Percent);
  Body.Register(Percent);
  auto* sign = Make<vcont::CStaticText>();
  sign->Init(vcore::TRect{160, 23, 19, 15}, _Percent);
  Body.Register(sign);
  Buttons(10, 60, 111, 60);
  Percent->Select();
}

void CScaleDialog::Apply() { *percent_ = static_cast<std::uint32_t>(Percent->GetValue()); }

// --- Vertex count ------------------------------------------------------------------------------

void CVertexCountDialog::Init(const vcore::TRect& rect, std::uint8_t* vertices) {
  vertices_ = vertices;
  Open(rect, 190, 94, _VertexTitle, kPeaksIcon);
  Frame(8, 6, 174, 44, _VertexFrame);
  Count = Make<vcont::CIntegerCountBox>();
  Count->Init(vcore::TRect{119, 22, 48, 17}, *vertices, 3, 20, 1);
  Label(21, 24, 88, 15, _VertexFrame, Count);
  Body.Register(Count);
  Buttons(10, 60, 101, 60);
  Count->Select();
}

// The cast to a byte loses nothing, as the box counts from 3 to 20.
void CVertexCountDialog::Apply() { *vertices_ = static_cast<std::uint8_t>(Count->GetValue()); }

// --- Units -------------------------------------------------------------------------------------

void CUnitsDialog::Init(const vcore::TRect& rect, std::uint8_t* unit) {
  unit_ = unit;
  Open(rect, 215, 100, _UnitsTitle, kUnitIcon);
  Units = Frame(10, 10, 115, 80, _UnitsFrame);
  for (std::uint8_t u = kUnitPoints; u <= kUnitInches; ++u) {
    vcont::CRadioButton* b = Units->AddRadioButton(kBoxTextHigh, _UnitNames[u], u == *unit ? 1 : 0);
    b->SetHotPos(0);
  }
  Buttons(130, 20, 130, 55);
  Units->Select();
}

void CUnitsDialog::Apply() {
  // The group's value is read as a bit, not an index: the first, second and third buttons are 1, 2
  // and 4. Any other value leaves the unit as it was.
  switch (Units->GetValue()) {
    case 1: *unit_ = kUnitPoints; break;
    case 2: *unit_ = kUnitCentimetres; break;
    case 4: *unit_ = kUnitInches; break;
    default: break;
  }
}

// --- Print -------------------------------------------------------------------------------------

void CPrintDialog::Init(const vcore::TRect& rect, std::uint8_t* fit, std::uint8_t* tile, std::uint32_t* overlap,
                        dv_sketch::CPicture* document) {
  fit_ = fit;
  tile_ = tile;
  overlap_ = overlap;
  document_ = document;
  Open(rect, 295, 175, _PrintTitle, kPrintIcon);
  Frame(10, 10, 195, 95, _PrintTitle);
  Fit = Make<vcont::CCheckBox>();
  vcore::TRect r = Natural(20, 30, 0, 0, _PrintFit, 0);
  r.w += kCheckMarkWidth;
  Fit->Init(r, _PrintFit, *fit != 0);
  Fit->SetHotPos(0);
  Body.Register(Fit);
  Tile = Make<vcont::CCheckBox>();
  r = Natural(20, 55, 0, 0, _PrintTile, 0);
  r.w += kCheckMarkWidth;
  Tile->Init(r, _PrintTile, *tile != 0);
  Tile->SetHotPos(0);
  Body.Register(Tile);
  Overlap = Make<vcont::CIntegerCountBox>();
  // An overlap above 50 is shown as 50, and OK then stores the 50.
  Overlap->Init(vcore::TRect{97, 75, 60, kFieldHeight}, static_cast<std::int32_t>(std::min<std::uint32_t>(*overlap, 50)), 0, 50,
                1);
  Label(20, 78, 0, 0, _PrintOverlap, Overlap);
  Body.Register(Overlap);
  auto* points = Make<vcont::CStaticText>();
  points->Init(Natural(165, 78, 0, 0, _PrintPoints, 0), _PrintPoints);
  Body.Register(points);
  Buttons(210, 20, 210, 55);
  auto* printer = Make<vcont::CButton>();
  printer->Init(vcore::TRect{10, 115, 195, kButtonHeight}, vmsg_::_FilePrinterSetup, cmPrinterSetup);
  printer->SetHotPos(1);
  Body.Register(printer);
  auto* page = Make<vcont::CButton>();
  page->Init(vcore::TRect{10, 145, 195, kButtonHeight}, vmsg_::_FilePageSetup, cmPageSetup);
  page->SetHotPos(10);
  Body.Register(page);
  Fit->Select();
}

void CPrintDialog::ReceiveEvent(vcore::TEvent* event) {
  // The printer and the page setup run by the document while the dialog
  // is out of the way; it stays open.
  // The buttons send their commands as broadcasts.
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) && (event->Code == cmPrinterSetup || event->Code == cmPageSetup) &&
      document_ != nullptr) {
    Hide();
    document_->ReceiveEvent(event);
    Show();
    // Stopped whatever the document did with it, so the command does not travel on as well.
    StopEvent(event);
    return;
  }
  CDocumentDialog::ReceiveEvent(event);
}

// Covers only the three print options; what the document did for the setup buttons is not undone
// by Cancel.
void CPrintDialog::Apply() {
  *fit_ = Fit->Checked() ? 1 : 0;
  *tile_ = Tile->Checked() ? 1 : 0;
  *overlap_ = static_cast<std::uint32_t>(Overlap->GetValue());
}

}  // namespace draw_db
