// The kernel status window "Časování": four pages that show how a running
// application uses its time — the core's time-step timing, one data
// communicator, one data element and one instrument. It reads the
// counters of the core, of its communicators and of the activation records,
// and changes nothing but the core's three recent step counters, which it
// resets after showing them.
//
// Each page is a column of rows: a label and one to three value cells,
// groups headed by their column titles and separated by shaded lines. All
// positions are given at 96 dpi and scaled to the display. Headless, the
// visible page can be read back as text (PageText): one line per row, the
// shown strings separated by tabs.
//
// Ownership: the core creates the window (CCore::OpenStatusWindow) and
// disposes it in its Done; the window owns its tab control, pages, combo
// boxes and static texts. It holds the core, not owning it.
// Threads: GUI thread only. The counters it reads are written by the GUI
// thread and the timing thread without a common lock, so one refresh may
// show values of slightly different moments.
// Errors: divisions by zero give 0; missing references show "<none>",
// "infinite" or "n/a".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "qk/types.h"
#include "views/vcont.h"
#include "views/vtab.h"
#include "views/vwin.h"

namespace qk_expr {
class CDataElement;
}

namespace qk_core {

using qk::DWORD;
using qk::LONGLONG;
using qk::ULONGLONG;

class CCore;
class CDataCommunicator;
struct CCommunicatedValue;

// The pages, in the order of their tabs.
enum TStatusPage : std::int32_t { spTiming = 0, spCommunication = 1, spElements = 2, spInstruments = 3 };
inline constexpr std::int32_t kStatusPageCount = 4;

// The key that writes the core's flags to the debug log.
inline constexpr std::uint32_t kStatusDumpKey = 0x64D00;
// The element combo box's command (an element entry chosen).
inline constexpr std::uint32_t kElementChosenCommand = 70;
// The application's icon in the program's resources: the window's icon.
inline constexpr std::uint32_t kApplicationIconId = 109;

// Geometry at 96 dpi.
inline constexpr std::int32_t kStatusWidth = 350;
inline constexpr std::int32_t kStatusHeight = 485;
inline constexpr std::int32_t kStatusRowHeight = 18;
inline constexpr std::int32_t kStatusGroupGap = 27;  // 1.5 rows
inline constexpr std::int32_t kStatusValueX = 195;
inline constexpr std::int32_t kStatusValueW = 75;
inline constexpr std::int32_t kStatusPercentX = 280;
inline constexpr std::int32_t kStatusPercentW = 45;

class CKernelStatusWindow : public vwin::CWindow {
 public:
  CKernelStatusWindow();
  ~CKernelStatusWindow() override;

  // Builds the window for the application at filePath (CP1250) with the
  // hard-real-time setting shown on the timing page.
  void Init(const char* filePath, bool hardRealTime, CCore* core);
  // Recomputes the visible page: start, application and achieved time in
  // ms of rtbase::TickCount64 (achieved kNever: none).
  void Refresh(LONGLONG startTime, LONGLONG appTime, LONGLONG achievedTime);
  // Key 0x64D00 logs the core's flags; command 70 from the element box
  // chooses the element its entry names; other events go to the framework
  // window.
  void ReceiveEvent(vcore::TEvent* event) override;
  void Done() override;

  // The visible page as text: one line per row, its strings tab-separated;
  // a page with a combo box starts with the box's text in brackets.
  std::string PageText();
  // The cell texts of a page's row (label first); empty when no such row.
  std::vector<std::string> RowTexts(std::int32_t page, std::int32_t row);

  vtab::CTab Tabs;
  vcont::CComboBox* CommunicatorBox = nullptr;
  vcont::CComboBox* ElementBox = nullptr;
  vcont::CComboBox* InstrumentBox = nullptr;

  struct TRowViews {
    std::int32_t Row = -1;  // the row's number on its page, -1 for a heading
    vcont::CStaticText* Label = nullptr;
    std::vector<vcont::CStaticText*> Cells;
  };
  struct TPage {
    view::CNodeView* View = nullptr;
    vcont::CComboBox* Box = nullptr;
    std::vector<TRowViews> Rows;  // in their order on the page
    LONGLONG PreviousMoment = 0;  // ms of the previous refresh
    ULONGLONG PreviousCount[2] = {0, 0};
    const void* PreviousSubject = nullptr;  // whose counters PreviousCount holds
  };
  // A page's views and rows (kStatusPageCount pages).
  const TPage& Page(std::int32_t page) const { return pages_[page]; }

 private:
  // Building.
  void BuildPage(std::int32_t page, const char* title);
  std::int32_t y_ = 0;
  void Heading(TPage& p, std::initializer_list<const char*> titles);
  void Row(TPage& p, std::int32_t row, const char* label, std::initializer_list<const char*> cells);
  void Gap(TPage& p, bool headed);
  vcont::CStaticText* Text(TPage& p, std::int32_t x, std::int32_t w, const char* text);
  void Own(view::CView* v);

  // Refreshing.
  void RefreshTiming(LONGLONG start, LONGLONG app, LONGLONG achieved);
  void RefreshCommunication();
  void RefreshInstrument(LONGLONG start, LONGLONG app);
  void RefreshElement();
  // Takes the element box's entry: a name of the application's identifier
  // tree, with an index in brackets for an array and none for a scalar.
  void ChooseElement();
  void FillCommunicators();
  void FillInstruments();
  CDataCommunicator* ChosenCommunicator();
  void Set(std::int32_t page, std::int32_t row, std::int32_t cell, const std::string& text);
  // Per-second rate of a counter of a page since its previous refresh.
  double Rate(TPage& p, std::int32_t slot, ULONGLONG count, LONGLONG now);

  CCore* core_ = nullptr;
  TPage pages_[kStatusPageCount];
  std::vector<view::CView*> owned_;
  std::vector<const void*> listedCommunicators_;
  DWORD listedInstruments_ = 0;
  // The element chosen on the element page (null: none or an invalid
  // entry), its index and its communicated value (null: not communicated).
  qk_expr::CDataElement* element_ = nullptr;
  qk::INT elementIndex_ = 0;
  CCommunicatedValue* elementValue_ = nullptr;
};

// An element entry: a name, optionally followed by a decimal index in
// brackets. False for anything else.
bool ParseElementEntry(const std::string& entry, std::string& name, bool& indexed, qk::INT& index);

// Fixed-point text of x with the given decimals and suffix (as the window
// shows numbers).
std::string StatusNumber(double x, int decimals, const char* suffix = "");

}  // namespace qk_core
