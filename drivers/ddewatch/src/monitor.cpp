// The DDE client monitor: the window with its tool box and channel list,
// the rows' cells, the fill on the first background event, the 3 s
// refresh, the read and write buttons, the close, and the library's
// exports InitDDEWatch and DoneDDEWatch.
#include <cstdio>
#include <cstring>

#include "ddewatch/monitor_window.h"
#include "qk/cp1250.h"
#include "rtbase/convert.h"
#include "utilkit/dstring.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vscreen.h"
#include "w32/resource.h"

// Shows a driver's channels in a window and reaches the driver only through one callback.
// InitDDEWatch asks that callback for a view, builds the window and shows it; the first background
// event then enumerates the channels into rows and binds a record to each. From then on a timer
// repaints the changing columns, and each cell makes its text from the record at the moment it is
// painted. The buttons set flags in the records and ask the driver to serve them. Closing by
// either way ends in Done, which frees the rows and the window itself.
#define DDEWATCH_EXPORT extern "C" __attribute__((visibility("default")))

namespace ddewatch {

using ddeclient::TChannel;
using ddeclient::TChannelValue;

namespace {

// The highest index of a text buffer, so the arrays are one longer. The longest DWORD, 4294967295,
// has 10 digits and fits easily.
constexpr DWORD kNumberHigh = 31;
constexpr DWORD kRealHigh = 63;
constexpr DWORD kDecimal = 10;
// Time parts.
constexpr DWORD kMsPerHour = 3600000, kMsPerMinute = 60000, kMsPerSecond = 1000, kMsPerHundredth = 10;
constexpr DWORD kPercent = 100;

// The columns' titles, in id order.
const char* const* Titles() {
  // The order must follow the column enumeration: the title of column id n is at index n - 1.
  static const char* const titles[kColumnCount] = {
      "Kanál"_cz,         "Položka"_cz, "Vstup", "Naposledy čten"_cz, "Počet"_cz, "% OK", "Prům. čas"_cz,
      "Nevyžádaných"_cz, "Výstup"_cz,  "Naposledy zapsán"_cz, "Počet"_cz, "% OK", "Prům. čas"_cz};
  return titles;
}

// The tool box icons and their grey forms, made from the library's
// resources while a monitor window lives.
struct TToolIcons {
  vgr::TIcon Normal[3] = {};
  vgr::TIcon Grey[3] = {};
};
// Each number serves both as the button's command and as the number of its icon resource. The
// index is shared with the Normal and Grey arrays.
constexpr DWORD kToolCommands[3] = {cmRepaint, cmReadInputs, cmWriteOutputs};

std::string Decimal(DWORD n) {
  char text[kNumberHigh + 1] = {};
  bool ok = false;
  rtbase::CardToStr(n, kNumberHigh, text, kDecimal, ok);
  return text;
}

std::string Signed(std::int32_t n) {
  char text[kNumberHigh + 1] = {};
  bool ok = false;
  rtbase::IntToStr(n, kNumberHigh, text, kDecimal, ok);
  return text;
}

// Pads only below 10: 7 gives "07", and 100 stays "100".
std::string TwoDigits(DWORD n) {
  std::string s = Decimal(n);
  if (n < 10) s.insert(s.begin(), '0');
  return s;
}

// count / of, or "???" in grey for a count of 0. The count is 64 bits
// wide, so a percentage of many operations does not wrap.
std::string Ratio(std::uint64_t count, DWORD of, bool& grey) {
  if (of == 0) {
    grey = true;
    return kUnknownText;
  }
  // The division drops the fraction: 2 reads done of 3 come in as 200 and show 66.
  return Decimal(DWORD(count / of));
}

}  // namespace

// Each part is what the larger unit leaves over. 3723450 ms is 1 hour with 123450 left, 2 minutes
// with 3450 left, 3 seconds with 450 left and 45 hundredths: "01:02:03.45".
std::string TimeText(DWORD ms) {
  return TwoDigits(ms / kMsPerHour) + ":" + TwoDigits(ms % kMsPerHour / kMsPerMinute) + ":" +
         TwoDigits(ms % kMsPerMinute / kMsPerSecond) + "." + TwoDigits(ms % kMsPerSecond / kMsPerHundredth);
}

bool ValueText(DWORD type, const TChannelValue& value, std::string& text) {
  text.clear();
  switch (type) {
    case ddeclient::vtBoolean: text = value.Bytes[0] != 0 ? '1' : '0'; return true;
    case ddeclient::vtCard8: text = Decimal(value.Card8); return true;
    case ddeclient::vtCard16: text = Decimal(value.Card16); return true;
    case ddeclient::vtCard32: text = Decimal(value.Card32); return true;
    case ddeclient::vtInt8: text = Signed(value.Int8); return true;
    case ddeclient::vtInt16: text = Signed(value.Int16); return true;
    case ddeclient::vtInt32: text = Signed(value.Int32); return true;
    case ddeclient::vtReal32:
    case ddeclient::vtReal64: {
      char real[kRealHigh + 1] = {};
      bool ok = false;
      if (type == ddeclient::vtReal32) rtbase::LngRealToStr(kReal32Digits, false, value.Real, kRealHigh, real, ok);
      else rtbase::LngRealToStr(kReal64Digits, false, value.LongReal, kRealHigh, real, ok);
      text = ok ? real : kUnknownText;
      return ok;
    }
    case ddeclient::vtString: {
      const auto* s = static_cast<const vdstr::TDStringA*>(value.String);
      if (s == nullptr) {
        text = kUnknownText;
        return false;
      }
      // Copied by the stored length, not up to a nul.
      text.assign(s->Chars(), s->length);
      return true;
    }
    // An unknown type counts as shown but leaves the text empty, so PaintCell draws nothing.
    default: return true;
  }
}

// --- Rows ----------------------------------------------------------------------------------------------

std::string CClientMonitorRow::CellText(DWORD column, bool& colored, DWORD& color) const {
  colored = false;
  color = 0;
  const TChannel* r = Record;
  // A row has no record between AddRow and the binding in Fill, and keeps none if the driver does
  // not bind it.
  if (r == nullptr) return {};
  const bool block = r->IsBlockRecord();
  const bool input = r->IsInput(), output = r->IsOutput();
  bool grey = false;
  std::string text;
  switch (column) {
    case colChannel: text = block ? kBlockChannelText : Decimal(Number); break;
    case colItem:
      // The length is bounded at kItemShown, so a longer item is cut to 64 characters.
      if (r->Item != nullptr) text.assign(r->Item, ::strnlen(r->Item, kItemShown));
      break;
    case colInput:
    case colOutput: {
      // The column of a direction the channel does not have stays empty.
      if (column == colInput ? !input : !output) break;
      // Tested before ValueText, so a block record's value is never formatted; `colored` stays
      // false and "Block" takes the context's colour.
      if (block) {
        text = kBlockValueText;
        break;
      }
      grey = !ValueText(r->Type, column == colInput ? r->Input : r->Output, text);
      if (!grey) {
        colored = true;
        color = column == colInput ? kInputColor : kOutputColor;
      }
      break;
    }
    case colLastRead:
      if (input) text = TimeText(r->LastRead);
      break;
    case colReads:
      if (input) text = Decimal(r->Reads);
      break;
    case colReadsOk:
      // Widened before the multiplication: 50000000 reads times 100 is 5000000000, which is more
      // than 32 bits hold.
      if (input) text = Ratio(std::uint64_t(r->ReadsDone) * kPercent, r->Reads, grey);
      break;
    case colReadTime:
      if (input) text = Ratio(r->ReadTime, r->Reads, grey);
      break;
    case colUnsolicited:
      // Either bit is enough, so a channel with only dfAdvise shows its updates although the input
      // test is not used here.
      if (r->Definition & (ddeclient::dfInput | ddeclient::dfAdvise)) text = Decimal(r->Advised);
      break;
    case colLastWrite:
      if (output) text = TimeText(r->LastWrite);
      break;
    case colWrites:
      if (output) text = Decimal(r->Writes);
      break;
    case colWritesOk:
      if (output) text = Ratio(std::uint64_t(r->WritesDone) * kPercent, r->Writes, grey);
      break;
    case colWriteTime:
      if (output) text = Ratio(r->WriteTime, r->Writes, grey);
      break;
    default: break;
  }
  if (grey) {
    colored = true;
    color = vcore::WindowsColor[vcore::wcGrayText];
  }
  return text;
}

void CClientMonitorRow::PaintCell(std::int32_t x, std::int32_t y, DWORD column) {
  bool colored = false;
  DWORD color = 0;
  // The values are read under the owner's lock.
  const bool value = (column == colInput || column == colOutput) && Record != nullptr && Window != nullptr;
  // The same flag decides on the lock and the unlock, so the two calls always pair. CellText
  // returns its own copy of the text, which lets the drawing happen after the unlock.
  if (value) Window->Callback(Window->Owner, ddeclient::mcLockValues, 0, 0);
  const std::string text = CellText(column, colored, color);
  if (value) Window->Callback(Window->Owner, ddeclient::mcUnlockValues, 0, 0);
  if (text.empty()) return;
  // Values in the caption font, in their direction's colour.
  if (colored && (color == kInputColor || color == kOutputColor)) vgr::SetGCFont(vgr::CaptionFont());
  if (colored) vgr::SetGCTextColor(color);
  vgr::OutTextXY2(x, y, DWORD(text.size()), text.c_str());
}

// --- The window -------------------------------------------------------------------------------------------

namespace {

TToolIcons& ToolIcons() {
  static TToolIcons icons;
  return icons;
}
// Counts the live windows, which share one set of icons: the first makes them and the last gives
// them back.
int g_windows = 0;

void TakeIcons() {
  if (g_windows++ != 0) return;
  // An address inside this library finds the library's own module, where the icons are, and not
  // the main program's.
  void* self = w32::ModuleOfAddress(reinterpret_cast<const void*>(&Titles));
  for (int i = 0; i < 3; ++i)
    vgr::InitResIconsNum(self, kToolCommands[i], &ToolIcons().Normal[i], &ToolIcons().Grey[i]);
}

void GiveIconsBack() {
  if (--g_windows != 0) return;
  for (int i = 0; i < 3; ++i) vgr::DoneIcons(ToolIcons().Normal[i], ToolIcons().Grey[i]);
}

}  // namespace

CClientMonitorWindow::CClientMonitorWindow(void* owner, ddeclient::TMonitorCallback callback, BYTE flag)
    : Owner(owner), Callback(callback), Flag(flag) {
  TakeIcons();
}

CClientMonitorWindow::~CClientMonitorWindow() {
  // The tool box was given the shared icons, so it goes before they are given back. The rows are
  // not freed here but in Done.
  delete ListView;
  delete tools_;
  GiveIconsBack();
}

// The tool box is filled and laid out before Init takes it, and the interior is asked for only
// after Init has set up the window.
void CClientMonitorWindow::Build() {
  tools_ = new vtool::CToolBox;
  tools_->Init(vcore::TRect{0, 0, kWindowW, vtool::CToolBox::kButtonH});
  for (int i = 0; i < 3; ++i) tools_->AddTool(ToolIcons().Normal[i], ToolIcons().Grey[i], kToolCommands[i], "");
  tools_->Layout();
  Init(vcore::TRect{vcore::ScreenWidth - kWindowW, 0, kWindowW, kWindowH}, kWindowStyle, kTitle, nullptr, tools_);
  const vcore::TRect interior = InteriorRect();
  ListView = new collist::CColumnListView;
  ListView->Init(interior);
  ListView->Resize = view::rsFill;
  Register(ListView);
  for (DWORD id = 1; id <= kColumnCount; ++id) {
    const char* title = Titles()[id - 1];
    ListView->AddColumn(id, DWORD(std::strlen(title)), title, -1);
  }
  ListView->NewRect(interior);
  // Asks for the background event on which Fill runs, so the channels are enumerated after the
  // window has been built.
  view::RegisterException(this);
  view::RegisterTimer(this, kRefreshMs);
}

// Works in two passes: the enumeration adds rows that hold only a number, then each row is bound
// to its record. The request for background events is withdrawn first, because the fill happens
// once.
void CClientMonitorWindow::Fill() {
  view::ForgetException(this);
  filled_ = true;
  Callback(Owner, ddeclient::mcEnumerate, reinterpret_cast<std::uintptr_t>(this),
           reinterpret_cast<std::uintptr_t>(&CClientMonitorWindow::AddRow));
  if (ListView != nullptr) {
    ListView->RowsChanged();
    ListView->InvalidateView();
  }
  // The list is made by the first AddRow, so it is still null when the driver has no channels.
  if (Rows == nullptr) return;
  vlist::CListElem* e = nullptr;
  for (bool ok = Rows->GetFirst(e); ok; ok = Rows->GetNext(e)) {
    auto* row = static_cast<CClientMonitorRow*>(e);
    // The callback receives the address of this copy, so the row's own Number cannot be changed
    // through it.
    DWORD number = row->Number;
    Callback(Owner, ddeclient::mcBindRecord, reinterpret_cast<std::uintptr_t>(&row->Record),
             reinterpret_cast<std::uintptr_t>(&number));
  }
}

// Static because it travels through the callback as a plain function address, with the window
// passed back as the handle. The first channel creates the list and attaches it to the list view.
BYTE CClientMonitorWindow::AddRow(void* handle, DWORD number) {
  auto* window = static_cast<CClientMonitorWindow*>(handle);
  if (window == nullptr) return 0;
  if (window->Rows == nullptr) {
    window->Rows = new vlist::CList;
    if (window->ListView != nullptr) window->ListView->SetRows(window->Rows);
  }
  auto* row = new CClientMonitorRow;
  row->Number = number;
  row->Window = window;
  window->Rows->Append(row);
  return 1;
}

// Marks every bound record that has the bit, then asks the driver to serve once for all of them.
// The request goes out even when no record matched, but not when there are no rows.
void CClientMonitorWindow::MarkAndServe(DWORD definitionBit) {
  if (Rows == nullptr || Rows->IsEmpty()) return;
  vlist::CListElem* e = nullptr;
  for (bool ok = Rows->GetFirst(e); ok; ok = Rows->GetNext(e)) {
    TChannel* r = static_cast<CClientMonitorRow*>(e)->Record;
    if (r == nullptr || !(r->Definition & definitionBit)) continue;
    if (definitionBit == ddeclient::dfInput) r->ReadWanted = 1;
    else r->WriteWanted = 1;
  }
  Callback(Owner, ddeclient::mcServe, 0, 0);
}

void CClientMonitorWindow::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  const std::uint32_t kind = event->Kind;
  if (kind == vcore::evException) {
    if (!filled_) Fill();
    StopEvent(event);
    return;
  }
  if (kind == vcore::evTimer) {
    StopEvent(event);
    if (ListView != nullptr)
      for (DWORD id = colInput; id <= colWriteTime; ++id) ListView->RepaintColumn(id);
    return;
  }
  if (kind & vcore::evAnyCommand) {
    switch (event->Code) {
      case cmRepaint:
        StopEvent(event);
        if (ListView != nullptr) ListView->InvalidateView();
        return;
      case cmReadInputs:
        StopEvent(event);
        MarkAndServe(ddeclient::dfInput);
        return;
      case cmWriteOutputs:
        StopEvent(event);
        MarkAndServe(ddeclient::dfOutput);
        return;
      default: break;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

// The order matters: the list view lets go of the rows before they are freed, and the owner is
// told while the window still exists. done_ turns away a second call that arrives during the
// teardown.
void CClientMonitorWindow::Done() {
  if (done_) return;
  done_ = true;
  if (ListView != nullptr) ListView->SetRows(nullptr);
  if (Rows != nullptr) {
    vlist::CListElem* e = nullptr;
    while (Rows->GetFirst(e)) {
      // Each pass unlinks the first element before deleting it, so the loop ends when GetFirst
      // finds nothing.
      Rows->Remove();
      delete static_cast<CClientMonitorRow*>(e);
    }
    delete Rows;
    Rows = nullptr;
  }
  if (!Closing) Callback(Owner, ddeclient::mcMonitorClosed, reinterpret_cast<std::uintptr_t>(this), 0);
  if (ListView != nullptr) ListView->Done();
  if (tools_ != nullptr) tools_->Done();
  vwin::CWindow::Done();
  // Must stay last, since no member may be touched afterwards; the window therefore has to come
  // from new.
  delete this;
}

}  // namespace ddewatch

namespace ddewatch_ {

void Init_() {
  static int calls = 0;
  ++calls;
}

}  // namespace ddewatch_

// --- Exports -------------------------------------------------------------------------------------------------

DDEWATCH_EXPORT qk::BYTE InitDDEWatch(void* owner, ddeclient::TMonitorCallback callback, qk::BYTE flag,
                                      void** handle) {
  if (handle == nullptr || callback == nullptr) return 0;
  view::CNodeView* view = nullptr;
  // The driver writes the view through the passed address, so both its answer and the pointer are
  // checked. On any refusal nothing has been made and *handle is left as it was.
  if (!callback(owner, ddeclient::mcGetView, reinterpret_cast<std::uintptr_t>(&view), 0) || view == nullptr) return 0;
  auto* window = new ddewatch::CClientMonitorWindow(owner, callback, flag);
  window->Build();
  view->RegisterFirst(window);
  window->Show();
  *handle = window;
  return 1;
}

// Closing is set before Done so that the owner, who asked for this, gets no mcMonitorClosed. The
// handle is invalid afterwards; null is ignored.
DDEWATCH_EXPORT void DoneDDEWatch(void* handle) {
  auto* window = static_cast<ddewatch::CClientMonitorWindow*>(handle);
  if (window == nullptr) return;
  window->Closing = true;
  window->Done();
}
