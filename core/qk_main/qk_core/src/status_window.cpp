// The kernel status window "Časování": building its four pages and
// refreshing the visible one from the core's counters.
#include "qk_core/status_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_core/communicator.h"
#include "qk_core/core.h"
#include "qk_core/host.h"
#include "qk_core/time_base.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/idtree.h"
#include "qk_main/log.h"
#include "rtbase/convert.h"
#include "rtbase/timing.h"
#include "utilkit/rect.h"
#include "views/vgr.h"

namespace qk_core {

namespace {

// Serves twice in Init: as the base of the window title, which also takes the file path, and as
// the caption of the timing tab.
const char* const kTitle = "Časování"_cz;
const char* const kNone = "<none>";
const char* const kUnknown = "<unknown>";
const char* const kNA = "n/a";
// Shown where a time equals the kNever sentinel, and for a timeout of kNoTimeout. Those values
// stand for "no limit", so they are tested before any arithmetic and replaced by this word.
const char* const kInfinite = "infinite";
// Shown for a reference period of 0 on the timing page and for an instrument with arEveryStep set.
const char* const kBursted = "bursted";
const char* const kCoreStatus = "Core status: ";

// Initial cell texts.
const char* const kSec0 = "0.000 s";
const char* const kMs0 = "0.000 ms";
const char* const kMs5 = "0.00000 ms";
const char* const kPct0 = "0.00";
const char* const kCount0 = "0";
const char* const kRate0 = "0.0";
const char* const kRatePerSec0 = "0.0 za [s]";

// Starts with a space because StatusNumber appends the suffix directly to the digits: a rate of
// 12.5 reads "12.5 za [s]".
const char* const kPerSecond = " za [s]";
constexpr int kSecDecimals = 3;
constexpr int kMsDecimals = 3;
constexpr int kFineMsDecimals = 5;
constexpr int kPctDecimals = 2;
constexpr int kRateDecimals = 1;
constexpr double kFullPercent = 100.0;

// Text lengths of the status cells.
constexpr DWORD kCommErrorHigh = 79;
// The "High" lengths count characters without the terminator, so a buffer is declared one larger
// and the callee is given the High value itself.
constexpr DWORD kElementValueHigh = 31;
constexpr DWORD kElementErrorHigh = 255;
// The longest element name looked up.
constexpr DWORD kElementNameHigh = 255;
// The timeout of a value that never times out.
constexpr DWORD kNoTimeout = 0xFFFFFFFF;
// Codes above this one may have the driver's own text.
constexpr DWORD kLastSystemStatus = 0xFFFF;

// Positions at 96 dpi beyond the value columns.
constexpr std::int32_t kMargin = 8;
// Where a page's first row (or its combo box) starts: the tab's frame is
// margin enough, and the timing page needs the room for its last row.
constexpr std::int32_t kPageTop = 2;
// Leaves 2 units free between the end of the label and the value column. Rows with three cells use
// a narrower label, 110 - 8 - 2 = 100 units, because their first cell starts at kThirdX.
constexpr std::int32_t kLabelW = kStatusValueX - kMargin - 2;
constexpr std::int32_t kThirdX = 110;  // the first cell of a three-cell row
constexpr std::int32_t kThirdW = 80;
constexpr std::int32_t kBoxH = 22;
constexpr std::int32_t kRowTextH = 16;
constexpr std::int32_t kLineH = 2;

// Timing page rows.
enum : std::int32_t {
  // Row ids are lookup keys, not positions: Set and RowTexts take the first row of the page whose
  // id matches. Ids must therefore be unique within a page, while different pages may reuse the
  // same numbers.
  trElapsed = 0, trAchieved, trBehind, trDrift, trSteps = 4, trAvgLength, trAvgReserve, trRecentLength,
  trRecentReserve, trTotal, trWait, trTrackers, trInstruments, trEvents, trLatency, trOverhead,
  trStrict = 100,  // the static row of the strict real-time setting
};
// Communicator page rows.
enum : std::int32_t {
  // RefreshCommunication's helper relies on this order: from crInputMarks or crOutputMarks, +1 is
  // the in-time row, +2 the errors and +3 the last error. The text of the last error stands in a
  // row of its own with 1000 added, so 3 becomes 1003 and 7 becomes 1007.
  crInputMarks = 0, crInputsInTime, crInputErrors, crInputError, crOutputMarks, crOutputsInTime, crOutputErrors,
  crOutputError, crSinceLast, crAverage, crAllTrackers, crThisOne,
};
// Instrument page rows.
enum : std::int32_t {
  irElapsed = 0, irAchieved, irBehind, irStep, irLag, irAsync, irRate, irAverage, irAllInstruments, irThisOne,
  irLagTime,
};
// Element page rows.
enum : std::int32_t {
  // The descriptive rows start at 200 so that they stay clear of the counter rows, which start
  // again at 0. The error text row is erLastError + 1000, that is 1204.
  erCommunicator = 200, erNumber, erDirection, erValue, erLastError,
  erRequests = 0, erInTime, erTimeout, erSinceLast, erAverage, erRecent,
};

// Both ScaleToDisplay calls change their arguments in place. Positions and sizes elsewhere in the
// layout code stay in 96 dpi units and are converted here once; passing in a rectangle that is
// already scaled would enlarge it twice.
vcore::TRect Scaled(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  utilkit::ScaleToDisplay(x, y);
  utilkit::ScaleToDisplay(w, h);
  return vcore::TRect{x, y, w, h};
}

// A zero whole gives 0 instead of a division by zero, so counters that have not started yet show
// as 0. Callers depend on this and do not test their divisors.
double Ratio(double part, double whole) { return whole == 0 ? 0 : part / whole; }
double Percent(double part, double whole) { return Ratio(part * kFullPercent, whole); }

// Caps the figure at 100, since a part can be read slightly later than its whole and come out
// larger. There is no lower cap: a negative share is printed as it is.
std::string Pct(double x) { return StatusNumber(std::min(x, kFullPercent), kPctDecimals); }
std::string Sec(double seconds) { return StatusNumber(seconds, kSecDecimals, " s"); }
std::string Ms(double ms, int decimals = kMsDecimals) { return StatusNumber(ms, decimals, " ms"); }
// Goes through double, which holds whole numbers exactly up to 2^53; beyond that the last digits
// are rounded.
std::string Count(ULONGLONG n) { return StatusNumber(static_cast<double>(n), 0); }
std::string TickSec(LONGLONG ticks) { return Sec(rtbase::CounterToSeconds(ticks)); }

// Seconds from a counter stamp to now (0 before the first stamp).
double SinceStamp(LONGLONG stamp, LONGLONG now) {
  // Both arguments must come from the performance counter, not from the millisecond tick count. A
  // stamp later than now also gives 0 rather than a negative time.
  return stamp == 0 || now < stamp ? 0 : rtbase::CounterToSeconds(now - stamp);
}

}  // namespace

std::string StatusNumber(double x, int decimals, const char* suffix) {
  char buffer[64] = {};
  bool ok = false;
  // One byte is held back for the terminator, and the buffer starts zeroed.
  rtbase::FixLngRealToStr(decimals, x, sizeof buffer - 1, buffer, ok);
  return std::string(buffer) + suffix;
}

CKernelStatusWindow::CKernelStatusWindow() = default;
CKernelStatusWindow::~CKernelStatusWindow() {
  // Deletes whatever Done has not already deleted. Done empties the list after deleting, so
  // calling it before destruction does not free a view twice.
  for (view::CView* v : owned_) delete v;
}

// Hands the view to this window for deletion. The pages, rows and public box pointers refer to the
// same objects without owning them, so a view must be entered here exactly once.
void CKernelStatusWindow::Own(view::CView* v) { owned_.push_back(v); }

vcont::CStaticText* CKernelStatusWindow::Text(TPage& p, std::int32_t x, std::int32_t w, const char* text) {
  // Places the text at the current y_ without moving it, so that a label and its cells can share
  // one line. The caller advances y_ when the row is complete. p.View must already exist, which
  // means BuildPage comes first.
  auto* t = new vcont::CStaticText;
  t->Init(Scaled(x, y_, w, kRowTextH), text);
  p.View->Register(t);
  Own(t);
  return t;
}

void CKernelStatusWindow::Heading(TPage& p, std::initializer_list<const char*> titles) {
  TRowViews r;
  // Takes at most three titles. Three titles narrow the label and start at kThirdX; with fewer,
  // the leftmost columns stay empty.
  const std::int32_t n = static_cast<std::int32_t>(titles.size());
  r.Label = Text(p, kMargin, n == 3 ? kThirdX - kMargin - 2 : kLabelW, "");
  std::int32_t i = 0;
  for (const char* title : titles) {
    const std::int32_t column = i + (3 - n);  // titles fill the value columns from the right
    const std::int32_t x = column == 0 ? kThirdX : column == 1 ? kStatusValueX : kStatusPercentX;
    const std::int32_t w = column == 0 ? kThirdW : column == 1 ? kStatusValueW : kStatusPercentW;
    r.Cells.push_back(Text(p, x, w, title));
    ++i;
  }
  p.Rows.push_back(std::move(r));
  y_ += kStatusRowHeight;
}

void CKernelStatusWindow::Row(TPage& p, std::int32_t row, const char* label, std::initializer_list<const char*> cells) {
  TRowViews r;
  // The id is what later lets Set find this row; the order of the Row calls decides only where it
  // appears.
  r.Row = row;
  const std::int32_t n = static_cast<std::int32_t>(cells.size());
  r.Label = Text(p, kMargin, n == 3 ? kThirdX - kMargin - 2 : kLabelW, label);
  std::int32_t i = 0;
  for (const char* cell : cells) {
    // Cells are aligned to the right: with two cells, i = 0 and 1 give columns 1 and 2; a single
    // cell lands in column 2, the percent column. An empty list gives a label alone, which is how
    // the error text gets the line to itself.
    const std::int32_t column = i + (3 - n);
    const std::int32_t x = column == 0 ? kThirdX : column == 1 ? kStatusValueX : kStatusPercentX;
    const std::int32_t w = column == 0 ? kThirdW : column == 1 ? kStatusValueW : kStatusPercentW;
    r.Cells.push_back(Text(p, x, w, cell));
    ++i;
  }
  p.Rows.push_back(std::move(r));
  y_ += kStatusRowHeight;
}

// The line between groups; a group headed by column titles starts its
// heading inside the gap, so that a page keeps within the window.
void CKernelStatusWindow::Gap(TPage& p, bool headed) {
  // A headed gap is shorter by one row height because the Heading call that follows adds that
  // height itself. Calling it with headed set but no heading after it would pull the next row up
  // towards the line.
  const std::int32_t gap = headed ? kStatusGroupGap - kStatusRowHeight : kStatusGroupGap;
  auto* line = new vcont::CShadedLine;
  // (gap - kLineH) / 2 centres the line vertically within the gap.
  line->Init(Scaled(kMargin, y_ + (gap - kLineH) / 2, kStatusWidth - 3 * kMargin, kLineH));
  p.View->Register(line);
  Own(line);
  y_ += gap;
}

void CKernelStatusWindow::BuildPage(std::int32_t page, const char* title) {
  // Starts a page and resets the shared cursor y_, so all rows of one page must be added before
  // the next BuildPage call. Pages must be built in the order of their ids, because Refresh and
  // PageText use the selected tab's number as an index into pages_.
  TPage& p = pages_[page];
  const vcore::TRect area = Tabs.PageRect();
  p.View = new view::CNodeView;
  p.View->Init(vcore::TRect{0, 0, area.w, area.h});
  Own(p.View);
  y_ = kPageTop;
  // The timing page describes the whole core and needs no choice of subject; the other pages get a
  // combo box above their rows.
  if (page != spTiming) {
    p.Box = new vcont::CComboBox;
    p.Box->Init(Scaled(kMargin, y_, kStatusWidth - 3 * kMargin, kBoxH),
                page == spElements ? 0x10001 : vcont::CComboBox::kListOnly | 0x1);
    // Directs the box's events to this window, where ReceiveEvent compares the event's Data with
    // ElementBox.
    p.Box->Receiver = this;
    p.View->Register(p.Box);
    Own(p.Box);
    // Rows then begin at 2 + 22 + 8 = 32 units instead of 2.
    y_ += kBoxH + kMargin;
  }
  Tabs.AddTab(title, nullptr, nullptr, p.View);
}

void CKernelStatusWindow::Init(const char* filePath, bool hardRealTime, CCore* core) {
  // A null core is accepted: the pages are still built, but the lists stay empty and Refresh
  // returns at once.
  core_ = core;
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  vgr::GetWorkArea(x, y, w, h);
  vcore::TRect frame = Scaled(0, 0, kStatusWidth, kStatusHeight);
  // Puts the window in the upper right corner of the work area. frame.w is already scaled here, so
  // it can be subtracted from the real screen coordinates.
  frame.x = x + w - frame.w;
  frame.y = y;
  const std::string title = vwin::CreateTitleString(kTitle, filePath ? filePath : "");
  vwin::CWindow::Init(frame, vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsMinBox, title.c_str());
  const vcore::TRect area = InteriorRect();
  Tabs.Init(area, vtab::tfLeft | vtab::tfTop);
  Tabs.Resize = view::rsFill;
  Register(&Tabs);

  // "Časování"
  BuildPage(spTiming, kTitle);
  TPage& t = pages_[spTiming];
  Heading(t, {"Čas [s]"_cz, "%"});
  Row(t, trElapsed, "Čas od rozběhu aplikace"_cz, {kSec0, kPct0});
  Row(t, trAchieved, "Dosažený čas aplikace"_cz, {kSec0, kPct0});
  Row(t, trBehind, "Rozdíl"_cz, {kSec0, kPct0});
  Gap(t, true);
  Heading(t, {"Čas [ms/den]"_cz, "Čas [ms]"_cz});
  Row(t, trDrift, "Odchylka/korekce denního času"_cz, {kMs0, kMs0});
  // This text is written once from the argument; none of the refresh methods touches the row
  // again.
  Row(t, trStrict, "Striktní reálný čas"_cz, {hardRealTime ? "zapnuto" : "vypnuto"});
  Gap(t, true);
  Heading(t, {"Nejkratší"_cz, "Počet"_cz, "Počet/[s]"_cz});
  Row(t, trSteps, "Časové kroky"_cz, {kNA, kCount0, kRate0});
  Gap(t, true);
  Heading(t, {"Čas [ms]"_cz, "%"});
  Row(t, trAvgLength, "Průměrná délka časového kroku"_cz, {kMs0, kPct0});
  Row(t, trAvgReserve, "Průměrná rezerva časového kroku"_cz, {kMs0, kPct0});
  Row(t, trRecentLength, "Okamžitá délka časového kroku"_cz, {kMs0, kPct0});
  Row(t, trRecentReserve, "Okamžitá rezerva časového kroku"_cz, {kMs0, kPct0});
  Gap(t, true);
  Heading(t, {"Čas [s]"_cz, "%"});
  Row(t, trTotal, "Celkový spotřebovaný čas"_cz, {kSec0, kPct0});
  Row(t, trWait, "Čekání a synchronizace"_cz, {kSec0, kPct0});
  Row(t, trTrackers, "Spotřeba komunikací"_cz, {kSec0, kPct0});
  Row(t, trInstruments, "Spotřeba přístrojů"_cz, {kSec0, kPct0});
  Row(t, trEvents, "Události Windows"_cz, {kSec0, kPct0});
  Row(t, trLatency, "Režie Windows"_cz, {kSec0, kPct0});
  Row(t, trOverhead, "Režie časování systému Quorvik Lab"_cz, {kSec0, kPct0});

  // "Komunikace"
  BuildPage(spCommunication, "Komunikace");
  TPage& c = pages_[spCommunication];
  Heading(c, {"Počet"_cz, "%"});
  Row(c, crInputMarks, "Požadavky na čtení"_cz, {kCount0, kRatePerSec0});
  Row(c, crInputsInTime, "Přečteno do timeoutu"_cz, {kCount0, kPct0});
  Row(c, crInputErrors, "Počet chyb při čtení"_cz, {kCount0, kPct0});
  // The row has no cells because the message goes into the label of the next row, where it has the
  // wide label column to itself.
  Row(c, crInputError, "Poslední chyba čtení"_cz, {});
  Row(c, crInputError + 1000, "", {});  // the error text's own line
  Gap(c, false);
  Row(c, crOutputMarks, "Požadavky na zápis"_cz, {kCount0, kRatePerSec0});
  Row(c, crOutputsInTime, "Zapsáno do timeoutu"_cz, {kCount0, kPct0});
  Row(c, crOutputErrors, "Počet chyb při zápisu"_cz, {kCount0, kPct0});
  Row(c, crOutputError, "Poslední chyba zápisu"_cz, {});
  Row(c, crOutputError + 1000, "", {});
  Gap(c, true);
  Heading(c, {"Čtení"_cz, "Zápis"_cz});
  Row(c, crSinceLast, "Čas od poslední komunikace"_cz, {kSec0, kSec0});
  Row(c, crAverage, "Průměrná doba komunikace"_cz, {kMs0, kMs0});
  Gap(c, true);
  Heading(c, {"Čas [s]"_cz, "%"});
  Row(c, crAllTrackers, "Spotřeba komunikací"_cz, {kSec0, kPct0});
  Row(c, crThisOne, "Spotřeba této komunikace"_cz, {kSec0, kPct0});
  CommunicatorBox = c.Box;

  // "Elementy"
  BuildPage(spElements, "Elementy");
  TPage& e = pages_[spElements];
  Row(e, erCommunicator, "Jméno komunikace"_cz, {kNone});
  Row(e, erNumber, "Číslo elementu"_cz, {kNone});
  Row(e, erDirection, "Směr elementu"_cz, {kUnknown});
  Row(e, erValue, "Současná hodnota"_cz, {kUnknown});
  // Only the caption stands here. The message replaces the label of the row below, which Set
  // reaches with cell -1.
  Row(e, erLastError, "Poslední chyba"_cz, {});
  Row(e, erLastError + 1000, kUnknown, {});
  Gap(e, true);
  Heading(e, {"Počet"_cz, "Počet/[s]"_cz});
  Row(e, erRequests, "Požadavky na komunikaci"_cz, {kNone, kNone});
  Heading(e, {"Počet"_cz, "%"});
  Row(e, erInTime, "Ukončeno do timeoutu"_cz, {kNone, kNone});
  Heading(e, {"Čas"_cz});
  Row(e, erTimeout, "Timeout", {kNone});
  Row(e, erSinceLast, "Čas od poslední komunikace"_cz, {kNone});
  Row(e, erAverage, "Průměrná doba komunikace"_cz, {kNone});
  Row(e, erRecent, "Okamžitá doba komunikace"_cz, {kNone});
  ElementBox = e.Box;

  // "Přístroje"
  BuildPage(spInstruments, "Přístroje"_cz);
  TPage& i = pages_[spInstruments];
  Heading(i, {"Čas [s]"_cz, "%"});
  Row(i, irElapsed, "Čas od rozběhu aplikace"_cz, {kSec0, kPct0});
  Row(i, irAchieved, "Dosažený čas přístroje"_cz, {kNone, kNone});
  Row(i, irBehind, "Rozdíl"_cz, {kNone, kNone});
  Gap(i, true);
  Heading(i, {"Délka"_cz, "Počet"_cz, "%"});
  Row(i, irStep, "Časový krok"_cz, {kNone, kCount0, kPct0});
  Row(i, irLag, "Počet kroků zpracovaných ve skluzu"_cz, {kCount0, kPct0});
  Row(i, irAsync, "Počet asynchronních aktivací"_cz, {kCount0, kPct0});
  Row(i, irRate, "Počet časových kroků za 1 sekundu"_cz, {kRate0});
  Row(i, irAverage, "Průměrná spotřeba v jednom kroku"_cz, {kMs5});
  Gap(i, true);
  Heading(i, {"Čas [s]"_cz, "%"});
  Row(i, irAllInstruments, "Spotřeba přístrojů"_cz, {kSec0, kPct0});
  Row(i, irThisOne, "Spotřeba tohoto přístroje"_cz, {kSec0, kPct0});
  Row(i, irLagTime, "Čas strávený ve skluzu"_cz, {kSec0, kPct0});
  InstrumentBox = i.Box;

  // Gives Rate a starting moment. Left at 0, the first interval would span the time since the
  // system started and the first rates would come out close to zero.
  const LONGLONG now = static_cast<LONGLONG>(rtbase::TickCount64());
  for (TPage& p : pages_) p.PreviousMoment = now;
  Tabs.SelectTab(spTiming);
  // Filling needs the box pointers set above, so it comes after the pages are built. The element
  // box is not filled: its entries come from ChooseElement as valid names are entered.
  FillCommunicators();
  FillInstruments();
}

void CKernelStatusWindow::Done() {
  // The window is closed down before its views are deleted. Afterwards the box pointers are
  // cleared and the pages reset, since both would otherwise still point at deleted views; the
  // filling methods test the box pointers for null.
  vwin::CWindow::Done();
  for (view::CView* v : owned_) delete v;
  owned_.clear();
  CommunicatorBox = ElementBox = InstrumentBox = nullptr;
  for (TPage& p : pages_) p = TPage{};
}

void CKernelStatusWindow::ReceiveEvent(vcore::TEvent* event) {
  // Data is compared with the box, so the same command from another control goes on to the base
  // class. A handled event is stopped and not passed on.
  if (event->Kind == vcore::evCommand && event->Code == kElementChosenCommand && ElementBox &&
      event->Data == ElementBox) {
    ChooseElement();
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evKeyDown && event->Code == kStatusDumpKey && core_) {
    char text[64];
    // Writes the core's flags to the debug log in hexadecimal; the window itself does not change.
    std::snprintf(text, sizeof text, "%s%X", kCoreStatus, static_cast<unsigned>(core_->Flags.load()));
    qk_main::AddLogDebug(0, static_cast<DWORD>(std::strlen(text)), text);
    StopEvent(event);
    return;
  }
  vwin::CWindow::ReceiveEvent(event);
}

// --- Reading back -------------------------------------------------------------------------------

std::vector<std::string> CKernelStatusWindow::RowTexts(std::int32_t page, std::int32_t row) {
  // The label comes first, followed by the cells from left to right. An unknown page or row gives
  // an empty list.
  std::vector<std::string> out;
  if (page < 0 || page >= kStatusPageCount) return out;
  for (const TRowViews& r : pages_[page].Rows) {
    if (r.Row != row) continue;
    out.push_back(r.Label->Text());
    for (const vcont::CStaticText* c : r.Cells) out.push_back(c->Text());
    break;
  }
  return out;
}

std::string CKernelStatusWindow::PageText() {
  // Reads the selected tab: the box's text in square brackets if the page has one, then one line
  // per row with the cells separated by tabs. Headings are included, since they are stored as rows
  // too.
  const std::int32_t page = Tabs.GetSelected();
  if (page < 0 || page >= kStatusPageCount) return {};
  const TPage& p = pages_[page];
  std::string out;
  if (p.Box) out += "[" + p.Box->GetText() + "]\n";
  for (const TRowViews& r : p.Rows) {
    std::string line = r.Label->Text();
    for (const vcont::CStaticText* c : r.Cells) line += "\t" + c->Text();
    out += line + "\n";
  }
  return out;
}

// --- Refreshing ---------------------------------------------------------------------------------

void CKernelStatusWindow::Set(std::int32_t page, std::int32_t row, std::int32_t cell, const std::string& text) {
  for (TRowViews& r : pages_[page].Rows) {
    if (r.Row != row) continue;
    // A negative cell means the label. A cell number the row does not have is ignored, as is an
    // unknown row; ChooseElement uses this when it clears cells 0 and 1 even in rows with a single
    // cell.
    vcont::CStaticText* t = cell < 0 ? r.Label : cell < static_cast<std::int32_t>(r.Cells.size()) ? r.Cells[cell] : nullptr;
    // Text that has not changed is not set again, so a refresh touches just the fields whose value
    // moved.
    if (t && t->Text() != text) t->SetText(text.c_str());
    return;
  }
}

double CKernelStatusWindow::Rate(TPage& p, std::int32_t slot, ULONGLONG count, LONGLONG now) {
  // Returns events per second since the page's previous refresh: 120 growing to 150 within 500 ms
  // gives 30 * 1000 / 500 = 60. The count is remembered here but the moment is not, because slots
  // of a page share it; the caller must set PreviousMoment after its last Rate call.
  const LONGLONG ms = now - p.PreviousMoment;
  const ULONGLONG before = p.PreviousCount[slot];
  p.PreviousCount[slot] = count;
  // A count that went down gives 0; the unsigned subtraction would otherwise wrap to a huge
  // number. No elapsed time also gives 0 instead of a division by zero.
  if (ms <= 0 || count < before) return 0;
  return static_cast<double>(count - before) * 1000.0 / static_cast<double>(ms);
}

void CKernelStatusWindow::Refresh(LONGLONG startTime, LONGLONG appTime, LONGLONG achievedTime) {
  if (!core_) return;
  // Only the visible page is refreshed. The others keep their own previous counts and moments, so
  // when one is shown again its first rate is the average over the time it was hidden.
  switch (Tabs.GetSelected()) {
    case spTiming: RefreshTiming(startTime, appTime, achievedTime); break;
    case spCommunication: RefreshCommunication(); break;
    case spElements: RefreshElement(); break;
    case spInstruments: RefreshInstrument(startTime, appTime); break;
    default: break;
  }
}

void CKernelStatusWindow::RefreshTiming(LONGLONG start, LONGLONG app, LONGLONG achieved) {
  // Before the application runs there is nothing to measure, so the cells keep their initial
  // texts. Past this line the elapsed time is positive and can serve as the 100 % base.
  if (start == kNever || app == kNever || app <= start) return;
  CCore& k = *core_;
  TPage& p = pages_[spTiming];
  const LONGLONG now = static_cast<LONGLONG>(rtbase::TickCount64());
  // The times are in milliseconds. With start 1000, app 11000 and achieved 9000, elapsed is 10 s,
  // achieved 8 s (80 %) and behind 2 s (20 %).
  const double e = static_cast<double>(app - start) / 1000.0;
  Set(spTiming, trElapsed, 0, Sec(e));
  Set(spTiming, trElapsed, 1, Pct(kFullPercent));
  if (achieved == kNever) {
    Set(spTiming, trAchieved, 0, kInfinite);
    Set(spTiming, trAchieved, 1, kNA);
  } else {
    const double a = static_cast<double>(achieved - start) / 1000.0;
    Set(spTiming, trAchieved, 0, Sec(a));
    Set(spTiming, trAchieved, 1, Pct(Percent(a, e)));
  }
  // Being ahead, or having no limit, counts as no delay, so the difference is never negative.
  const double behind = achieved != kNever && app > achieved ? static_cast<double>(app - achieved) / 1000.0 : 0;
  Set(spTiming, trBehind, 0, Sec(behind));
  Set(spTiming, trBehind, 1, Pct(Percent(behind, e)));

  CTimeDriftAdjuster* drift = PTimeDriftAdjuster.load();
  // The daily drift is shown with its sign reversed, and 0 when there is no adjuster. The pointer
  // is loaded once, so the null test and the call use the same object.
  Set(spTiming, trDrift, 0, Ms(drift ? -drift->GetDriftPerDay() : 0.0));
  Set(spTiming, trDrift, 1, Ms(static_cast<double>(k.CurrentCorrection - k.BaseCorrection)));

  // Steps: the shortest step is the reference record's period.
  std::string shortest = kNA;
  // The sign is tested before the cast to DWORD, as a negative index would become a very large
  // one. Without a valid reference record the cell reads "n/a".
  if (k.ReferenceRecord >= 0 && static_cast<DWORD>(k.ReferenceRecord) < k.InstrumentCount && k.Records) {
    const LONGLONG period = k.Records[k.ReferenceRecord].RPeriod;
    shortest = period == kNever ? kInfinite : period == 0 ? kBursted : Sec(static_cast<double>(period) / 1000.0);
  }
  const ULONGLONG steps = k.SequenceNumber.load();
  Set(spTiming, trSteps, 0, shortest);
  Set(spTiming, trSteps, 1, Count(steps));
  Set(spTiming, trSteps, 2, StatusNumber(Rate(p, 0, steps, now), kRateDecimals));

  // Average and recent step length against reserve (the reserve in µs).
  auto lengthAndReserve = [&](std::int32_t lengthRow, std::int32_t reserveRow, LONGLONG lengthTicks, LONGLONG reserveUs,
                              ULONGLONG count) {
    // Averages per step in ms. For example 500 ms of length and 1,500,000 µs of reserve over 100
    // steps give l = 5 and r = 15, so the length takes 25 % and the reserve 75 %. A count of 0
    // gives zeros through Ratio.
    const double l = Ratio(rtbase::CounterToMsReal(lengthTicks), static_cast<double>(count));
    Set(spTiming, lengthRow, 0, Ms(l));
    // kNever marks an unlimited reserve, not a number of microseconds, so it has to be caught
    // before the division.
    if (reserveUs == kNever) {
      Set(spTiming, lengthRow, 1, Pct(0));
      Set(spTiming, reserveRow, 0, kInfinite);
      Set(spTiming, reserveRow, 1, Pct(kFullPercent));
      return;
    }
    const double r = Ratio(static_cast<double>(reserveUs) / 1000.0, static_cast<double>(count));
    const double share = Percent(l, l + r);
    Set(spTiming, lengthRow, 1, Pct(share));
    Set(spTiming, reserveRow, 0, Ms(r));
    Set(spTiming, reserveRow, 1, Pct(kFullPercent - share));
  };
  lengthAndReserve(trAvgLength, trAvgReserve, k.StepLengthSum.load(), k.StepReserveSum.load(), steps);
  // The recent sums start again from 0 (the timing thread adds on).
  const ULONGLONG recentCount = k.RecentStepCount.exchange(0);
  // exchange reads and clears in one atomic step. With a separate load and store, an addition made
  // by the timing thread in between would be lost.
  const LONGLONG recentLength = k.RecentStepLength.exchange(0);
  const LONGLONG recentReserve = k.RecentStepReserve.exchange(0);
  lengthAndReserve(trRecentLength, trRecentReserve, recentLength, recentReserve, recentCount);

  const LONGLONG total = k.StepLengthSum.load() + k.BetweenStepsTime + k.IdleWorkTime.load();
  Set(spTiming, trTotal, 0, TickSec(total));
  Set(spTiming, trTotal, 1, Pct(kFullPercent));
  // Must precede the early return below: Rate has already stored the new step count, and the
  // moment has to move with it or the next rate would be too low.
  p.PreviousMoment = now;
  if (total == 0) return;
  const LONGLONG parts[] = {k.WaitTime.load(), k.TrackerTime.load(), k.InstrumentTime, k.WindowsEventTime.load(),
                            k.MessageLatency.load()};
  const std::int32_t rows[] = {trWait, trTrackers, trInstruments, trEvents, trLatency};
  // The overhead is not measured but is what remains of the total once the five measured parts are
  // taken off: 100 less 60, 10, 15, 5 and 2 leaves 8. parts and rows must keep the same order and
  // length.
  LONGLONG rest = total;
  for (int i = 0; i < 5; ++i) {
    Set(spTiming, rows[i], 0, TickSec(parts[i]));
    Set(spTiming, rows[i], 1, Pct(Percent(static_cast<double>(parts[i]), static_cast<double>(total))));
    rest -= parts[i];
  }
  // The counters are read one after another while the core may still be adding to them, so the
  // parts can slightly exceed the total read earlier.
  if (rest < 0) rest = 0;
  Set(spTiming, trOverhead, 0, TickSec(rest));
  Set(spTiming, trOverhead, 1, Pct(Percent(static_cast<double>(rest), static_cast<double>(total))));
}

void CKernelStatusWindow::FillCommunicators() {
  if (!CommunicatorBox || !core_) return;
  std::vector<const void*> now;
  // Not every tracker is a communicator; only those with the coCommunicator option are listed.
  for (DWORD i = 0; i < core_->TrackerCount; ++i)
    if (core_->Trackers[i]->Options & coCommunicator) now.push_back(core_->Trackers[i]);
  // With the same communicators in the same order, the box is left alone and the user's selection
  // is not disturbed.
  if (now == listedCommunicators_) return;
  // Must be asked before DeleteAll and before the list is replaced, because it combines the box's
  // selection with the old list.
  const void* chosen = ChosenCommunicator();
  CommunicatorBox->DeleteAll();
  std::int32_t keep = -1;
  for (const void* t : now) {
    char name[kCommNameHigh + 1] = {};
    auto* c = const_cast<CDataCommunicator*>(static_cast<const CDataCommunicator*>(t));
    c->GetName(kCommNameHigh, name);
    const std::int32_t at = CommunicatorBox->AddString(name, nullptr, reinterpret_cast<std::uintptr_t>(t));
    // The selection follows the object rather than its position, so adding or removing other
    // communicators does not switch the page to a different one. If the chosen one is gone, the
    // first entry is taken.
    if (t == chosen) keep = at;
  }
  listedCommunicators_ = std::move(now);
  if (keep < 0 && !listedCommunicators_.empty()) keep = 0;
  if (keep >= 0) CommunicatorBox->SetSel(keep);
}

CDataCommunicator* CKernelStatusWindow::ChosenCommunicator() {
  if (!CommunicatorBox) return nullptr;
  const std::int32_t sel = CommunicatorBox->GetSel();
  // The selection number is used directly as an index, so listedCommunicators_ must keep the same
  // order as the box.
  if (sel < 0 || sel >= static_cast<std::int32_t>(listedCommunicators_.size())) return nullptr;
  const void* t = listedCommunicators_[static_cast<std::size_t>(sel)];
  // A communicator forgotten since the list was made is not read.
  if (!core_->IsRegistered(t)) return nullptr;
  return const_cast<CDataCommunicator*>(static_cast<const CDataCommunicator*>(t));
}

void CKernelStatusWindow::RefreshCommunication() {
  // The list is brought up to date first, so that a removed communicator is replaced by another
  // choice before any counters are read.
  FillCommunicators();
  CDataCommunicator* c = ChosenCommunicator();
  if (!c) return;
  TPage& p = pages_[spCommunication];
  const LONGLONG nowMs = static_cast<LONGLONG>(rtbase::TickCount64());
  // Two clocks are needed: rates work in milliseconds of the tick count, while the LastInputDone
  // and LastOutputDone stamps are performance counter values.
  const LONGLONG nowTicks = rtbase::ReadCounter();
  // A newly chosen communicator starts from its current counts, so its first rate is 0. Otherwise
  // its totals would be compared with those of the previous one.
  if (p.PreviousSubject != c) {
    p.PreviousSubject = c;
    p.PreviousCount[0] = c->InputMarks;
    p.PreviousCount[1] = c->OutputMarks;
  }
  const bool decimal = (core_->Options.load() & ooDecimalCodes) != 0;
  // Fills the four rows of one direction. first is the id of its marks row and slot its own place
  // in PreviousCount, so that reads and writes do not overwrite each other's baseline.
  auto direction = [&](std::int32_t first, std::int32_t slot, ULONGLONG marks, ULONGLONG inTime, ULONGLONG errors,
                       DWORD lastError, CCommunicatedValue* lastValue) {
    Set(spCommunication, first, 0, Count(marks));
    Set(spCommunication, first, 1, StatusNumber(Rate(p, slot, marks, nowMs), kRateDecimals, kPerSecond));
    Set(spCommunication, first + 1, 0, Count(inTime));
    Set(spCommunication, first + 1, 1, Pct(Percent(static_cast<double>(inTime), static_cast<double>(marks))));
    Set(spCommunication, first + 2, 0, Count(errors));
    Set(spCommunication, first + 2, 1, Pct(Percent(static_cast<double>(errors), static_cast<double>(marks))));
    // The driver's own text of its codes goes in first.
    char text[kCommErrorHigh + 1] = {};
    // The driver is asked only for codes above 0xFFFF. text works in both directions: it carries
    // the driver's message into FormatElementStatus when haveText is true and holds the finished
    // line afterwards.
    const bool haveText = lastError > kLastSystemStatus && c->GetErrorCodeText(lastError, kCommErrorHigh, text);
    FormatElementStatus(lastValue != nullptr, lastValue ? lastValue->Element : nullptr,
                        lastValue ? lastValue->Index : 0, lastError, haveText, decimal, kCommErrorHigh, text);
    Set(spCommunication, first + 3 + 1000, -1, text);
  };
  direction(crInputMarks, 0, c->InputMarks, c->InputsInTime, c->InputErrors, c->LastInputError,
            c->LastInputErrorValue);
  direction(crOutputMarks, 1, c->OutputMarks, c->OutputsInTime, c->OutputErrors, c->LastOutputError,
            c->LastOutputErrorValue);
  // Both directions have been passed to Rate by now; the rest of the page uses totals and
  // averages, which need no baseline.
  Set(spCommunication, crSinceLast, 0, Sec(SinceStamp(c->LastInputDone, nowTicks)));
  Set(spCommunication, crSinceLast, 1, Sec(SinceStamp(c->LastOutputDone, nowTicks)));
  // Divides by the completed inputs, not by the requests, so pending requests do not lower the
  // average.
  Set(spCommunication, crAverage, 0,
      Ms(Ratio(rtbase::CounterToMsReal(c->InputTime), static_cast<double>(c->InputsDone))));
  Set(spCommunication, crAverage, 1,
      Ms(Ratio(rtbase::CounterToMsReal(c->OutputTime), static_cast<double>(c->OutputsDone))));
  // Here 100 % is the time used by all trackers together, so the last row shows this
  // communicator's share of it.
  const LONGLONG all = core_->TrackerTime.load();
  const LONGLONG mine = c->UsedTime.load();
  Set(spCommunication, crAllTrackers, 0, TickSec(all));
  Set(spCommunication, crAllTrackers, 1, Pct(kFullPercent));
  Set(spCommunication, crThisOne, 0, TickSec(mine));
  Set(spCommunication, crThisOne, 1, Pct(Percent(static_cast<double>(mine), static_cast<double>(all))));
  p.PreviousMoment = nowMs;
}

// --- The element page ----------------------------------------------------------------------

bool ParseElementEntry(const std::string& entry, std::string& name, bool& indexed, qk::INT& index) {
  // Splits an entry such as "  Tank [ -3 ] " into name "Tank" and index -3, ignoring spaces at the
  // ends, before the bracket and inside it. The outputs may already be partly written when it
  // returns false, so callers must use them only after true.
  const auto first = entry.find_first_not_of(' ');
  const auto last = entry.find_last_not_of(' ');
  if (first == std::string::npos) return false;
  const std::string text = entry.substr(first, last - first + 1);
  const auto open = text.find('[');
  indexed = open != std::string::npos;
  index = 0;
  name = text.substr(0, indexed ? open : text.size());
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // Rejects an entry with nothing before the bracket, such as "[3]", and names longer than 255
  // characters.
  if (name.empty() || name.size() > kElementNameHigh) return false;
  if (!indexed) return true;
  if (text.back() != ']') return false;
  // Takes what lies between the first '[' and the final ']'. For "A[]" the length is 3 - 1 - 2 =
  // 0, and the empty result is refused below.
  std::string digits = text.substr(open + 1, text.size() - open - 2);
  const auto a = digits.find_first_not_of(' ');
  const auto b = digits.find_last_not_of(' ');
  if (a == std::string::npos) return false;
  digits = digits.substr(a, b - a + 1);
  // Skips a leading minus; a minus with no digits after it is refused.
  std::size_t at = digits[0] == '-' ? 1 : 0;
  if (at == digits.size()) return false;
  long long value = 0;
  for (; at < digits.size(); ++at) {
    if (digits[at] < '0' || digits[at] > '9') return false;
    value = value * 10 + (digits[at] - '0');
    // Tested after each digit, so value cannot overflow however long the input is. 2147483648
    // still passes here because it is the magnitude of the smallest index, -2147483648.
    if (value > 0x80000000LL) return false;
  }
  if (digits[0] == '-') value = -value;
  // Now that the sign is known, this refuses a positive 2147483648, which does not fit the index
  // type.
  if (value > 0x7FFFFFFFLL || value < -0x80000000LL) return false;
  index = static_cast<qk::INT>(value);
  return true;
}

void CKernelStatusWindow::ChooseElement() {
  if (!ElementBox || !core_) return;
  const std::string entry = ElementBox->GetText();
  // The old choice is dropped before the new entry is examined. If the entry turns out to be
  // invalid, RefreshElement finds no element and leaves the placeholders in place.
  element_ = nullptr;
  elementValue_ = nullptr;
  std::string name;
  bool indexed = false;
  qk::INT index = 0;
  qk_expr::CDataElement* e = nullptr;
  qk_expr::CExpressionEngine* engine = core_->Compiler ? core_->Compiler->Engine() : nullptr;
  if (engine && ParseElementEntry(entry, name, indexed, index)) {
    qk_expr::CIdTreeElem* found = nullptr;
    if (engine->GlobalTree.SearchId(static_cast<DWORD>(name.size()), name.c_str(), found) && found) {
      qk_expr::CIdTreeElem* self = found;
      // An alias is replaced by what it stands for, and the kind is checked only after that. The
      // cast is valid only for ids marked ikDataElement.
      if (found->GetIdKind() & qk_expr::ikAlias) found->GetSelf(self);
      if (self && (self->GetIdKind() & qk_expr::ikDataElement)) e = static_cast<qk_expr::CDataElement*>(self);
    }
  }
  // An array needs an index valid for it, a scalar takes none.
  if (e && (indexed != e->IsArray() || (indexed && !e->IsValidIndex(index)))) e = nullptr;

  // All fields go back to placeholders before the new element is shown, so nothing from the
  // previous one remains where the new one has no data.
  const char* const rows[] = {kNone, kNone, kUnknown, kUnknown};
  const std::int32_t rowIds[] = {erCommunicator, erNumber, erDirection, erValue};
  for (int r = 0; r < 4; ++r) Set(spElements, rowIds[r], 0, rows[r]);
  Set(spElements, erLastError + 1000, -1, kUnknown);
  for (std::int32_t r : {erRequests, erInTime, erTimeout, erSinceLast, erAverage, erRecent})
    for (std::int32_t cell : {0, 1}) Set(spElements, r, cell, kNone);
  if (!e) return;

  element_ = e;
  // kWholeElement stands for "no index" in the calls that follow.
  elementIndex_ = indexed ? index : qk_expr::kWholeElement;
  CElementServices* services = ElementServices();
  // Stays null when the element has no communicated value. The page then shows just the direction,
  // value and status, and the communicator, number and counters keep their placeholders.
  elementValue_ = services ? services->CommunicatedValue(e, elementIndex_) : nullptr;
  if (elementValue_) {
    char commName[kCommNameHigh + 1] = {};
    if (CDataCommunicator* c = services->Communicator(e)) c->GetName(kCommNameHigh, commName);
    Set(spElements, erCommunicator, 0, commName);
    Set(spElements, erNumber, 0, std::to_string(elementValue_->Index));
  }
  const bool input = (e->Kind & qk_expr::dkInput) != 0;
  const bool output = (e->Kind & qk_expr::dkOutput) != 0;
  Set(spElements, erDirection, 0, !input ? "výstup"_cz : output ? "vstup i výstup"_cz : "vstup");
  // A valid entry is kept in the list, with the element's icon.
  bool listed = false;
  for (std::int32_t i = 0; i < ElementBox->Count() && !listed; ++i) {
    const vcont::TListItem* item = ElementBox->List ? ElementBox->List->Item(i) : nullptr;
    listed = item && item->Text == entry;
  }
  // An entry already in the list is not added twice. The comparison uses the exact text, so the
  // same element typed with different spacing makes a separate entry.
  if (!listed) ElementBox->AddString(entry.c_str(), e->GetIcon());
  ElementBox->SetText(entry.c_str());
  // Makes RefreshElement take a new baseline even when the same element is chosen again.
  pages_[spElements].PreviousSubject = nullptr;
  RefreshElement();
}

void CKernelStatusWindow::RefreshElement() {
  if (!element_) return;
  const bool decimal = (core_->Options.load() & ooDecimalCodes) != 0;
  char value[kElementValueHigh + 1] = {};
  char status[kElementErrorHigh + 1] = {};
  CCommunicatedValue* v = elementValue_;
  // Without a communicated value the current value is read from the element itself and the status
  // is formatted from code 0, which reads "element OK (0)".
  if (!v) {
    qk_def::TValue current{};
    if (element_->GetValueIndex(current, elementIndex_, 0, nullptr))
      qk_expr::ValueToString(current, kElementValueHigh, value);
    // Releases the value once its text has been made. It runs even when nothing was read, which is
    // why current is initialised empty.
    qk_def::DoneValue(&current);
    FormatElementStatus(false, nullptr, 0, 0, false, decimal, kElementErrorHigh, status);
    Set(spElements, erValue, 0, value);
    Set(spElements, erLastError + 1000, -1, status);
    return;
  }
  TPage& p = pages_[spElements];
  const LONGLONG nowMs = static_cast<LONGLONG>(rtbase::TickCount64());
  const LONGLONG nowTicks = rtbase::ReadCounter();
  // As on the communicator page, a new subject starts from its current count, so its first rate is
  // 0.
  if (p.PreviousSubject != v) {
    p.PreviousSubject = v;
    p.PreviousCount[0] = v->Requests;
  }
  qk_expr::ValueToString(v->Value, kElementValueHigh, value);
  // The driver is not asked for its text here. A driver code such as 0x00010005 therefore reads
  // "uživatelská chyba (ovladač 0x5)", or with a plain 5 when decimal codes are chosen.
  FormatElementStatus(true, element_, elementIndex_, v->LastError, false, decimal, kElementErrorHigh, status);
  Set(spElements, erValue, 0, value);
  Set(spElements, erLastError + 1000, -1, status);
  Set(spElements, erRequests, 0, Count(v->Requests));
  Set(spElements, erRequests, 1, StatusNumber(Rate(p, 0, v->Requests, nowMs), kRateDecimals));
  Set(spElements, erInTime, 0, Count(v->InTime));
  Set(spElements, erInTime, 1, Pct(Percent(static_cast<double>(v->InTime), static_cast<double>(v->Requests))));
  // The timeout is in milliseconds: 1500 is shown as 1.5 seconds. The "no timeout" value is tested
  // first, as it would otherwise print as a very long time.
  Set(spElements, erTimeout, 0, v->TimeoutMS == kNoTimeout ? kInfinite : Sec(v->TimeoutMS / 1000.0));
  Set(spElements, erSinceLast, 0, Sec(SinceStamp(v->LastDone, nowTicks)));
  Set(spElements, erAverage, 0,
      Ms(Ratio(rtbase::CounterToMsReal(v->TotalTime), static_cast<double>(v->Completions))));
  // The recent average covers the interval since the previous refresh.
  Set(spElements, erRecent, 0,
      Ms(Ratio(rtbase::CounterToMsReal(v->RecentTime), static_cast<double>(v->RecentCompletions))));
  // Cleared after being shown, so the next refresh covers only communications completed since this
  // one. If none completes, Ratio turns the zero count into 0.
  v->RecentTime = 0;
  v->RecentCompletions = 0;
  p.PreviousMoment = nowMs;
}

void CKernelStatusWindow::FillInstruments() {
  if (!InstrumentBox || !core_ || !core_->Compiler) return;
  const DWORD count = core_->Compiler->InstrumentCount();
  // The list is rebuilt only when the number of instruments changes; otherwise the box and its
  // selection are left alone.
  if (count == listedInstruments_) return;
  const std::int32_t sel = InstrumentBox->GetSel();
  InstrumentBox->DeleteAll();
  for (DWORD i = 0; i < count; ++i) {
    CKernelInstrument* inst = core_->Compiler->Instrument(i);
    if (inst) InstrumentBox->AddString(inst->KernelName(), nullptr, reinterpret_cast<std::uintptr_t>(inst));
  }
  listedInstruments_ = count;
  // The selected position, read before the list was emptied, is restored if it still exists;
  // otherwise the first entry is selected. An empty list leaves nothing selected.
  if (InstrumentBox->Count() > 0) InstrumentBox->SetSel(sel >= 0 && sel < InstrumentBox->Count() ? sel : 0);
}

void CKernelStatusWindow::RefreshInstrument(LONGLONG start, LONGLONG app) {
  FillInstruments();
  const std::int32_t sel = InstrumentBox ? InstrumentBox->GetSel() : -1;
  if (sel < 0 || !core_->Compiler || static_cast<DWORD>(sel) >= core_->Compiler->InstrumentCount()) return;
  CKernelInstrument* inst = core_->Compiler->Instrument(static_cast<DWORD>(sel));
  if (!inst || !core_->Records) return;
  // Activation records are ordered by runtime index, which need not equal the position in the box,
  // so the index is taken from the instrument and checked against the core's count.
  const DWORD index = inst->RuntimeIndex();
  if (index >= core_->InstrumentCount) return;
  const TActivationRecord& r = core_->Records[index];
  TPage& p = pages_[spInstruments];
  const LONGLONG now = static_cast<LONGLONG>(rtbase::TickCount64());
  // Prevents the steps of the previously shown instrument from entering the rate of this one.
  if (p.PreviousSubject != inst) {
    p.PreviousSubject = inst;
    p.PreviousCount[0] = r.PreparedCount;
  }
  // Both flags must be set. An instrument with just one of them has no achieved time or delay to
  // show.
  const bool timed = (inst->TimerFlags() & (tifTimerEntry | tifTimeStep)) == (tifTimerEntry | tifTimeStep);
  const bool running = start != kNever && app != kNever && app > start;
  // When the application is not running this is 0, and the percentages based on it become 0 as
  // well.
  const double e = running ? static_cast<double>(app - start) / 1000.0 : 0;
  Set(spInstruments, irElapsed, 0, Sec(e));
  Set(spInstruments, irElapsed, 1, Pct(kFullPercent));
  if (!timed) {
    for (std::int32_t cell : {0, 1}) {
      Set(spInstruments, irAchieved, cell, kNone);
      Set(spInstruments, irBehind, cell, kNone);
    }
    Set(spInstruments, irStep, 0, kNone);
  } else if (r.RPeriod == kNever) {
    Set(spInstruments, irAchieved, 0, kInfinite);
    Set(spInstruments, irAchieved, 1, kNA);
    Set(spInstruments, irBehind, 0, kNone);
    Set(spInstruments, irBehind, 1, kNone);
  } else {
    // RNext serves as the time the instrument has reached. With start 1000, app 11000 and RNext
    // 10500 it has achieved 9.5 s (95 %) and is 0.5 s (5 %) behind.
    const double a = r.RNext == kNever || start == kNever ? 0 : static_cast<double>(r.RNext - start) / 1000.0;
    Set(spInstruments, irAchieved, 0, Sec(a));
    Set(spInstruments, irAchieved, 1, Pct(Percent(a, e)));
    const double behind = app != kNever && r.RNext != kNever && app > r.RNext ? static_cast<double>(app - r.RNext) / 1000.0 : 0;
    Set(spInstruments, irBehind, 0, Sec(behind));
    Set(spInstruments, irBehind, 1, Pct(Percent(behind, e)));
  }
  if (timed) {
    // arEveryStep is tested before the period, so such an instrument reads "bursted" whatever
    // RPeriod holds.
    const std::string step = (r.Flags & arEveryStep) ? kBursted
                             : r.RPeriod == kNever  ? kInfinite
                                                    : Sec(static_cast<double>(r.RPeriod) / 1000.0);
    Set(spInstruments, irStep, 0, step);
  }
  // Prepared steps are the 100 % base for the lagging steps and asynchronous activations, and the
  // divisor of the average consumption per step.
  const double prepared = static_cast<double>(r.PreparedCount);
  Set(spInstruments, irStep, 1, Count(r.PreparedCount));
  Set(spInstruments, irStep, 2, Pct(kFullPercent));
  Set(spInstruments, irLag, 0, Count(r.LagCount));
  Set(spInstruments, irLag, 1, Pct(Percent(static_cast<double>(r.LagCount), prepared)));
  Set(spInstruments, irAsync, 0, Count(r.ActivationCount));
  Set(spInstruments, irAsync, 1, Pct(Percent(static_cast<double>(r.ActivationCount), prepared)));
  Set(spInstruments, irRate, 0, StatusNumber(Rate(p, 0, r.PreparedCount, now), kRateDecimals));
  // An instrument's consumption includes its painting as well as its action.
  const LONGLONG used = r.ActionTime + r.PaintTime;
  Set(spInstruments, irAverage, 0, Ms(Ratio(rtbase::CounterToMsReal(used), prepared), kFineMsDecimals));
  Set(spInstruments, irAllInstruments, 0, TickSec(core_->InstrumentTime));
  Set(spInstruments, irAllInstruments, 1, Pct(kFullPercent));
  Set(spInstruments, irThisOne, 0, TickSec(used));
  Set(spInstruments, irThisOne, 1,
      Pct(Percent(static_cast<double>(used), static_cast<double>(core_->InstrumentTime))));
  // The share here is of this instrument's own consumption, not of the time of all instruments as
  // in the row above.
  Set(spInstruments, irLagTime, 0, TickSec(r.LagTime));
  Set(spInstruments, irLagTime, 1, Pct(Percent(static_cast<double>(r.LagTime), static_cast<double>(used))));
  p.PreviousMoment = now;
}

}  // namespace qk_core
