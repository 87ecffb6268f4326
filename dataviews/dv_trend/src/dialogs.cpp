// The graph dimensions dialog, the time interval dialog, the print
// defaults in the registry and the line style combo's mapping.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dv_trend/dialogs.h"
#include "dialog_layout.h"
#include "dv_trend/texts.h"
#include "dv_trend/trendview.h"
#include "utilkit/rect.h"
#include "utilkit/regscan.h"
#include "views/vcore.h"
#include "views/vdate.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "w32/registry.h"

namespace dv_trend {

namespace {

// The highest index of an edit text. Buffers for it are declared with kEditHigh + 1 bytes, the
// last one for the terminating zero.
constexpr std::uint32_t kEditHigh = 79;
using dlg::kButtonH;
using dlg::kEditH;
constexpr char kDateMask[] = "dd.mm.yyyy";
constexpr char kTimeMask[] = "hh:mm:ss";
using dlg::Design;
using dlg::Own;
using dlg::Trimmed;

// The window around a client area of the design size, at the corner of
// the rectangle given.
vcore::TRect WindowAround(const vcore::TRect& at, std::int32_t clientW, std::int32_t clientH) {
  // The design size is scaled to the display first. AdjustWindowSize then changes w and h in
  // place, from the client area to the whole window. Only the corner of the rectangle given is
  // used.
  const vcore::TRect size = Design(0, 0, clientW, clientH);
  std::int32_t w = size.w, h = size.h;
  vcore::AdjustWindowSize(w, h, true, false, false);
  return {at.x, at.y, w, h};
}

// OK and Cancel in a column, OK the default.
void AddButtons(view::CNodeView& to, std::vector<view::CView*>& owned, std::int32_t x, std::int32_t y,
                std::int32_t width, vcont::CButton*& ok, vcont::CButton*& cancel) {
  ok = Own(owned, new vcont::CButton);
  ok->Init(Design(x, y, width, kButtonH), vmsg_::_OK, vcore::cmOK, true);
  cancel = Own(owned, new vcont::CButton);
  // Cancel sends cmClose, the same command as the close box, so EndsWithCancel handles both in one
  // place. It sits 30 units below OK, which with a height of 24 leaves a gap of 6.
  cancel->Init(Design(x, y + 30, width, kButtonH), vmsg_::_Cancel, vcore::cmClose);
  to.Register(ok);
  to.Register(cancel);
}

using dlg::AddLabel;

// The close box and Cancel end a dialog with 5.
bool EndsWithCancel(vwin::CWindow& box, vcore::TEvent* event) {
  // Returns true when it has ended the dialog. The caller must then return at once and not hand
  // the event to the base class.
  if (event == nullptr || (event->Kind & vcore::evAnyCommand) == 0 || event->Code != vcore::cmClose) return false;
  view::CView::StopEvent(event);
  box.EndModal(vcore::cmCancel);
  return true;
}

// Formats with a fixed number of decimals: 12.5 with 2 decimals gives "12.50".
std::string Fixed(double value, std::uint32_t decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", int(decimals), value);
  return text;
}

}  // namespace

// Stores the settings under the current user's registry key. The result is true only if the key
// could be created and all five values were written.
bool WritePrintDefaults(const TPrintSettings& s) {
  const std::string path = vcore::GetRegistryIniPath() + kPrintDefaultsKey;
  vscan::CRegScannerA reg;
  bool ok = reg.Create(0, "", DWORD(path.size() - 1), path.c_str(), w32::HKEY_CURRENT_USER);
  if (ok) {
    ok = reg.SetKeyCard(4, "units", s.units);
    // The call stands before "&& ok", so each value is still written after an earlier one has
    // failed. The number is the index of the last letter of the name: 10 for the eleven letters of
    // "graph_width".
    ok = reg.SetKeyReal(10, "graph_width", s.graphWidth) && ok;
    ok = reg.SetKeyReal(10, "graph_depth", s.graphDepth) && ok;
    ok = reg.SetKeyBool(7, "bw_print", s.bwPrint) && ok;
    ok = reg.SetKeyBool(8, "landscape", s.landscape) && ok;
  }
  reg.Done();
  return ok;
}

// --- The dimension edit box ----------------------------------------------------------------------------

bool CDimensionBox::Accepts(char c, std::uint32_t) { return (c >= '0' && c <= '9') || c == '.'; }

void CDimensionBox::Show(double value, std::uint32_t decimals) {
  SetText(Fixed(value, decimals).c_str());
  InvalidateView();
}

// Reads as far as the text forms a number: an empty box gives 0, and "1.2.3" gives 1.2.
double CDimensionBox::Value() const { return std::strtod(Trimmed(Text()).c_str(), nullptr); }

// --- The graph dimensions dialog -------------------------------------------------------------------------

void CGraphDimensionsDialog::Init(const vcore::TRect& rect, TPrintSettings* settings) {
  // The record is only pointed to, so it must live until Exec has returned. Exec is where the
  // user's values are written to it.
  record = settings;
  // Anything other than inches is treated as centimetres, so one of the two radio buttons is
  // always set at the start.
  shownUnits_ = settings->units == unInches ? unInches : unCentimetres;
  vwin::CWindow::Init(WindowAround(rect, 350, 115), 0xB03, dv_trend_::_GraphDimensionsBox);
  auto* body = Own(owned_, new view::CDBNodeView);
  body->Init(Design(0, 0, 350, 115));
  RegisterFirst(body);
  auto* frame = Own(owned_, new vcont::CButtonGroup);
  frame->Init(Design(10, 10, 135, 75), dv_trend_::_GraphDimesion);
  body->Register(frame);
  width = Own(owned_, new CDimensionBox);
  width->Init(Design(60, 30, 75, kEditH), kEditHigh, "");
  depth = Own(owned_, new CDimensionBox);
  depth->Init(Design(60, 55, 75, kEditH), kEditHigh, "");
  // Sends the boxes' notifications to the dialog, where ReceiveEvent tidies up a number after it
  // has been edited.
  for (CDimensionBox* b : {width, depth}) b->Receiver = this;
  // AddLabel looks at the rectangle of its control to cut a label that would reach into it. The
  // box must therefore have had its Init before its label is made.
  AddLabel(*body, owned_, 20, 33, dv_trend_::_Width, width);
  body->Register(width);
  AddLabel(*body, owned_, 20, 58, dv_trend_::_Depth, depth);
  body->Register(depth);
  width->Show(settings->graphWidth, Decimals());
  depth->Show(settings->graphDepth, Decimals());
  unitGroup = Own(owned_, new vcont::CButtonGroup);
  unitGroup->Init(Design(155, 10, 100, 75), dv_trend_::_Units);
  // The order matters: ShownUnits reads the first button as bit 1 and the second as bit 2.
  unitGroup->AddRadioButton(79, dv_trend_::_Inches, shownUnits_ == unInches);
  unitGroup->AddRadioButton(79, dv_trend_::_Centimeters, shownUnits_ == unCentimetres);
  body->Register(unitGroup);
  bw = Own(owned_, new vcont::CCheckBox);
  bw->Init(Design(10, 90, 0, 0), dv_trend_::_BWPrint, settings->bwPrint);
  body->Register(bw);
  landscape = Own(owned_, new vcont::CCheckBox);
  landscape->Init(Design(155, 90, 0, 0), dv_trend_::_Landscape, settings->landscape);
  body->Register(landscape);
  AddButtons(*body, owned_, 265, 15, 75, ok, cancel);
}

// Gives the unit now selected in the group. If there is no group yet, or no button is set, the
// last unit shown stands.
DWORD CGraphDimensionsDialog::ShownUnits() {
  if (unitGroup == nullptr) return shownUnits_;
  const std::uint32_t v = unitGroup->GetValue();
  if (v & 1u) return unInches;
  if (v & 2u) return unCentimetres;
  return shownUnits_;
}

// Converts both numbers when the unit changes and reformats a number when its box has been left.
// Apart from a cancel, every event still goes on to the base class.
void CGraphDimensionsDialog::ReceiveEvent(vcore::TEvent* event) {
  if (EndsWithCancel(*this, event)) return;
  if (event != nullptr && (event->Kind & vcore::evAnyCommand)) {
    if (event->Code == vcont::ncRadioChanged) {
      const DWORD now = ShownUnits();
      // The numbers are converted only if the unit really differs from the one they are shown in,
      // so a repeated notification does not scale them twice.
      if (now != shownUnits_) {
        // With 2.54 centimetres to the inch, 10 inches become 25.4 and the way back divides again.
        // The numbers come from the boxes' text, so each switch starts from the rounded value on
        // show.
        const double factor = now == unInches ? 1.0 / kCmPerInch : kCmPerInch;
        width->Show(width->Value() * factor, Decimals());
        depth->Show(depth->Value() * factor, Decimals());
        shownUnits_ = now;
      }
    } else if (event->Code == vcont::ncTextChanged) {
      // A box that still has the selection is left alone, since rewriting its text would disturb
      // the user's typing.
      for (CDimensionBox* b : {width, depth})
        if (event->Data == static_cast<view::CView*>(b) && !b->IsSelected()) b->Show(b->Value(), Decimals());
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

// Returns cmOK only if the user confirmed and at least one value differs from the record. An OK
// without changes is reported as cmCancel, and nothing is written to the registry.
std::uint32_t CGraphDimensionsDialog::Exec() {
  std::uint32_t result = 0;
  // Other results start the window again, so only OK or Cancel leads out.
  do {
    result = vwin::CWindow::Exec();
  } while (result != vcore::cmOK && result != vcore::cmCancel);
  if (result != vcore::cmOK) return vcore::cmCancel;
  bool changed = false;
  // Assigns only on a difference and notes it in changed, whatever the type of the member.
  auto take = [&changed](auto& member, auto value) {
    if (member != value) {
      member = value;
      changed = true;
    }
  };
  take(record->graphWidth, width->Value());
  take(record->graphDepth, depth->Value());
  take(record->units, ShownUnits());
  take(record->bwPrint, bw->Checked());
  take(record->landscape, landscape->Checked());
  if (!changed) return vcore::cmCancel;
  WritePrintDefaults(*record);
  return vcore::cmOK;
}

void CGraphDimensionsDialog::Done() {
  // The window is finished while its views still exist, and they are deleted afterwards.
  // DeleteOwned starts with the view made last, so the body, made first, goes after the controls
  // registered in it.
  vwin::CWindow::Done();
  dlg::DeleteOwned(owned_);
}

// --- The time interval dialog ------------------------------------------------------------------------------

void CTimeIntervalDialog::Init(const vcore::TRect& rect, TIntervalRec* fromRec, TIntervalRec* toRec) {
  // Both records are only pointed to and must outlive Exec, which writes to them on OK.
  from = fromRec;
  to = toRec;
  vwin::CWindow::Init(WindowAround(rect, 320, 165), 0xB03, dv_trend_::_FromToBox);
  auto* body = Own(owned_, new view::CDBNodeView);
  body->Init(Design(0, 0, 320, 165));
  RegisterFirst(body);
  // An unset date is shown as an empty box, not as kNoValue converted to a date.
  auto dateText = [](std::int32_t date) {
    char text[kEditHigh + 1] = {};
    if (date != kNoValue) vdate::DateToDateString(date, kEditHigh, text);
    return std::string(text);
  };
  auto timeText = [](std::int32_t time) {
    char text[kEditHigh + 1] = {};
    if (time != kNoValue) vdate::TimeToTimeString(time, kEditHigh, text);
    return std::string(text);
  };
  // One row for each half of the dialog. The date and time entries point to the dialog's own
  // members, so the loop can store the boxes it makes in them.
  struct TPart {
    std::int32_t top;
    const char* title;
    TIntervalRec* rec;
    vcont::CEditBox** date;
    vcont::CEditBox** time;
  };
  // Both halves share one layout and differ in their top edge. The frames are 70 high and start at
  // 10 and 85, which leaves 5 between them.
  for (const TPart& p : {TPart{10, dv_trend_::_From, from, &fromDate, &fromTime},
                         TPart{85, dv_trend_::_To, to, &toDate, &toTime}}) {
    auto* frame = Own(owned_, new vcont::CButtonGroup);
    frame->Init(Design(10, p.top, 210, 70), p.title);
    body->Register(frame);
    *p.date = Own(owned_, new vcont::CEditBox);
    (*p.date)->Init(Design(120, p.top + 15, 90, kEditH), kEditHigh, dateText(p.rec->date).c_str());
    *p.time = Own(owned_, new vcont::CEditBox);
    (*p.time)->Init(Design(120, p.top + 40, 90, kEditH), kEditHigh, timeText(p.rec->time).c_str());
    AddLabel(*body, owned_, 20, p.top + 18, dv_trend_::_Date_yyyymmdd, *p.date);
    body->Register(*p.date);
    AddLabel(*body, owned_, 20, p.top + 43, dv_trend_::_Time_hhmmss, *p.time);
    body->Register(*p.time);
  }
  AddButtons(*body, owned_, 230, 15, 80, ok, cancel);
}

void CTimeIntervalDialog::ReceiveEvent(vcore::TEvent* event) {
  if (EndsWithCancel(*this, event)) return;
  vwin::CWindow::ReceiveEvent(event);
}

// On OK all four fields are taken from the boxes, and the result is cmOK even if nothing was
// changed. On Cancel the records stay as they were.
std::uint32_t CTimeIntervalDialog::Exec() {
  std::uint32_t result = 0;
  do {
    result = vwin::CWindow::Exec();
  } while (result != vcore::cmOK && result != vcore::cmCancel);
  if (result != vcore::cmOK) return vcore::cmCancel;
  auto date = [](vcont::CEditBox* box) {
    const std::string t = Trimmed(box->Text());
    // sizeof counts the terminating zero, so for the ten letters of the mask it is 11, and 9 is
    // passed: the index of the last letter.
    return StrToDate(DWORD(sizeof kDateMask - 2), kDateMask, DWORD(t.size()), t.c_str());
  };
  auto time = [](vcont::CEditBox* box) {
    const std::string t = Trimmed(box->Text());
    return StrToTime(DWORD(sizeof kTimeMask - 2), kTimeMask, DWORD(t.size()), t.c_str());
  };
  from->date = date(fromDate);
  from->time = time(fromTime);
  to->date = date(toDate);
  to->time = time(toTime);
  return vcore::cmOK;
}

void CTimeIntervalDialog::Done() {
  vwin::CWindow::Done();
  dlg::DeleteOwned(owned_);
}

// --- The table selection dialog ----------------------------------------------------------------------------

void CTableSelectDialog::Init(const vcore::TRect& rect, vlist::CBList& sources, char* name) {
  // The caller's buffer for the chosen name. Exec writes up to kEditHigh characters and a zero to
  // it, so it needs at least 80 bytes.
  result = name;
  vwin::CWindow::Init(WindowAround(rect, 350, 250), 0xB03, dv_trend_::_SelectTable);
  auto* body = Own(owned_, new view::CDBNodeView);
  body->Init(Design(0, 0, 350, 250));
  RegisterFirst(body);
  list = Own(owned_, new vcont::CListBox);
  list->Init(Design(5, 20, 245, 175));
  list->SetAddMethod(vcont::amAppend);
  for (vlist::CBListElem* e = sources.first; e != nullptr; e = e->next)
    list->AddString(static_cast<CFileListElem*>(e)->path);
  // The first entry starts out selected, so OK works without a click. An empty list has no
  // selection, and Exec then returns cmCancel.
  if (list->Count() > 0) list->SetSel(0);
  list->Receiver = this;
  AddLabel(*body, owned_, 5, 5, dv_trend_::_TableList, list);
  body->Register(list);
  decode = Own(owned_, new vcont::CCheckBox);
  decode->Init(Design(5, 200, 0, 0), dv_trend_::_DecodeTableName, false);
  decode->Receiver = this;
  body->Register(decode);
  status = Own(owned_, new vcont::CStaticText);
  status->Init(Design(5, 228, 240, 20), "");
  body->Register(status);
  AddButtons(*body, owned_, 260, 20, 80, ok, cancel);
  // Reads the list and the check box and writes to the status line, so all three must exist by
  // now.
  UpdateStatus();
}

// Shows the selected name or, with the box checked, the date and time decoded from it. A name that
// cannot be decoded is shown as it is, and no selection clears the line.
void CTableSelectDialog::UpdateStatus() {
  const std::int32_t at = list->GetSel();
  std::string text = at >= 0 && at < list->Count() ? list->Item(at)->Text : std::string();
  char date[kEditHigh + 1] = {}, time[kEditHigh + 1] = {};
  if (decode->Checked() && !text.empty() && DecodeArchiveTableName(text.c_str(), kEditHigh, date, kEditHigh, time))
    text = std::string(date) + " " + time;
  status->SetText(text.c_str());
  status->InvalidateView();
}

void CTableSelectDialog::ReceiveEvent(vcore::TEvent* event) {
  if (EndsWithCancel(*this, event)) return;
  if (event != nullptr && (event->Kind & vcore::evAnyCommand)) {
    // A moved selection and a switched check box both change what the status line has to show. The
    // event is not stopped and also reaches the base class.
    if (event->Code == vcont::ncSelectionMoved || event->Code == vcont::ncCheckChanged) UpdateStatus();
    // Confirming an entry in the list ends the dialog just as the OK button does. The sender is
    // compared so that only this list can do so.
    if (event->Code == vcont::ncSelectionConfirmed && event->Data == static_cast<view::CView*>(list)) {
      view::CView::StopEvent(event);
      EndModal(vcore::cmOK);
      return;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CTableSelectDialog::Exec() {
  std::uint32_t r = 0;
  do {
    r = vwin::CWindow::Exec();
  } while (r != vcore::cmOK && r != vcore::cmCancel);
  const std::int32_t at = list->GetSel();
  // OK without a valid selection counts as a cancel, and the caller's buffer keeps its contents.
  if (r != vcore::cmOK || at < 0 || at >= list->Count()) return vcore::cmCancel;
  const std::string& text = list->Item(at)->Text;
  // A longer name is cut to 79 characters, which leaves the 80th byte for the zero.
  const std::size_t n = std::min<std::size_t>(text.size(), kEditHigh);
  std::memcpy(result, text.data(), n);
  result[n] = '\0';
  return vcore::cmOK;
}

void CTableSelectDialog::Done() {
  vwin::CWindow::Done();
  dlg::DeleteOwned(owned_);
}

// --- The line style combo ----------------------------------------------------------------------------------

std::uint32_t LineStyleEntry(std::uint32_t code) {
  // Indexed by the style code. Codes 1 and 2 change places, because the combo lists dot before
  // dashed: code 1 is entry 3 and code 2 is entry 2. An unknown code gives entry 1.
  constexpr std::uint32_t kEntries[5] = {1, 3, 2, 4, 5};
  return code < 5 ? kEntries[code] : 1;
}

std::uint32_t LineStyleCode(std::uint32_t entry) {
  // The inverse of LineStyleEntry, indexed by the entry: entry 3 gives code 1 again. Entry 0,
  // which stands for no selection, and entries above 5 give code 0. A change to one table needs
  // the matching change in the other.
  constexpr std::uint32_t kCodes[6] = {0, 0, 2, 1, 3, 4};
  return entry <= 5 ? kCodes[entry] : 0;
}

}  // namespace dv_trend
