// The DDE client monitor: a window titled "DDE Client Monitor" with one row
// for each channel record of a DDE client driver: the channel, its item,
// the last value read and written, the times of the last read and write,
// counts, success percentages, average durations and unsolicited updates.
// The driver loads the library (ddewatch.so) by name and calls
// InitDDEWatch; the monitor reaches the driver's records only through the
// driver's callback (ddeclient/monitor.h).
//
// Ownership: the window owns its rows, its row list, its list view and its
// tool box; it frees itself in Done (closed by the user, or through
// DoneDDEWatch). The records are the driver's.
//
// Threads: GUI thread only; the records are read as they stand when a cell
// is painted, without a lock (values may be a step old).
//
// Errors: InitDDEWatch answers FALSE, making nothing, for a null handle
// pointer or when the driver gives no view; a row the driver does not bind
// paints empty cells; a division by a count of 0 shows "???".
#pragma once

#include <cstdint>
#include <string>

#include "collist/collist.h"
#include "ddeclient/channel.h"
#include "ddeclient/monitor.h"
#include "views/vtool.h"
#include "views/vwin.h"

namespace ddewatch {

using qk::BYTE;
using qk::DWORD;

// Commands of the tool box.
inline constexpr DWORD cmRepaint = 1001;
inline constexpr DWORD cmReadInputs = 1002;
inline constexpr DWORD cmWriteOutputs = 1003;
// Columns.
enum : DWORD {
  colChannel = 1, colItem, colInput, colLastRead, colReads, colReadsOk, colReadTime, colUnsolicited,
  colOutput, colLastWrite, colWrites, colWritesOk, colWriteTime,
};
inline constexpr DWORD kColumnCount = 13;
// The window: its size at the top right corner of the screen, its style
// (a tool window with every box, not in the task bar), the refresh period.
inline constexpr std::int32_t kWindowW = 460, kWindowH = 200;
inline constexpr DWORD kWindowStyle = 0x2A1F;
inline constexpr DWORD kRefreshMs = 3000;
// Value colours (0x00BBGGRR).
inline constexpr DWORD kInputColor = 0x007F00;
inline constexpr DWORD kOutputColor = 0x00007F;
// Texts of the cells.
inline constexpr char kUnknownText[] = "???";
inline constexpr char kBlockChannelText[] = "---";
inline constexpr char kBlockValueText[] = "Block";
inline constexpr char kTitle[] = "DDE Client Monitor";
inline constexpr DWORD kItemShown = 64;  // characters of an item shown at most
inline constexpr int kReal32Digits = 12;
inline constexpr int kReal64Digits = 16;

// "hh:mm:ss.hh" of a millisecond of the day.
std::string TimeText(DWORD ms);
// A record's value in the layout of its type; false (and "???") for a real
// that cannot be shown or a string value without a string; an empty text
// for types without a form.
bool ValueText(DWORD type, const ddeclient::TChannelValue& value, std::string& text);

class CClientMonitorWindow;

class CClientMonitorRow final : public collist::CColumnListRow {
 public:
  void PaintCell(std::int32_t x, std::int32_t y, DWORD column) override;
  // The cell's text and colour (the text colour of the context when
  // `colored` stays false); empty when the cell shows nothing.
  std::string CellText(DWORD column, bool& colored, DWORD& color) const;
  DWORD Number = 0;
  ddeclient::TChannel* Record = nullptr;
  CClientMonitorWindow* Window = nullptr;  // whose owner holds the record
};

class CClientMonitorWindow : public vwin::CWindow {
 public:
  CClientMonitorWindow(void* owner, ddeclient::TMonitorCallback callback, BYTE flag);
  ~CClientMonitorWindow() override;
  // Builds the window, its tool box and its list.
  void Build();
  // Frees the rows; reports code 4 unless the owner is closing the
  // monitor; then ends and frees the window.
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // The enumeration function of code 2: adds a row for the channel.
  static BYTE AddRow(void* handle, DWORD number);

  vlist::CList* Rows = nullptr;
  collist::CColumnListView* ListView = nullptr;
  void* Owner;
  ddeclient::TMonitorCallback Callback;
  BYTE Flag;
  bool Closing = false;

 private:
  void Fill();
  void MarkAndServe(DWORD definitionBit);
  vtool::CToolBox* tools_ = nullptr;
  bool filled_ = false;
  bool done_ = false;
};

}  // namespace ddewatch

namespace ddewatch_ {
// The module's initialiser: counts its calls and does nothing else.
void Init_();
}  // namespace ddewatch_
