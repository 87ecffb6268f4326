// The spreadsheet editor's main view: sheetwright::CMainTableView, the
// table view in the program's own window, with the list of recently used
// files in its File menu and the program's settings under
// HKEY_CURRENT_USER, the framework's registry path + "\Sheetwright":
// "pick list" (file_1 ... the most recent first), "main" (backup files,
// pick files, layer number, rectangle, undo enable, undo size, start,
// enter move), "number format", "fonts" and "styles". Whether Enter moves
// the cursor (enter move, on by default; first down, then the way of the
// last step) is the editor's setting: a table opened keeps it, whatever
// its file holds.
//
// Ownership: the view owns its recent list and its menu bar until the data
// window takes the menu bar over (InitFriendMenu); the window owns the
// view. Threads: the GUI thread. Errors: settings that are missing or out
// of range keep their defaults; a recent file that no longer opens is
// dropped from the list after the open-failed message; nothing else is
// reported.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dv_grid/tableview.h"
#include "views/vmenu.h"

namespace sheetwright {

// Menu commands of the program: the recent files 1 to 8.
inline constexpr std::uint32_t cmRecentFirst = 2600;
// The table view's commands the editor keeps disabled in its menu.
inline constexpr std::uint32_t kDisabledCommands[] = {2521, 2522, 2523};
inline constexpr std::uint32_t kMaxRecent = 8;
inline constexpr std::uint32_t kMaxLayerNumber = 64;
// "undo size" in millions of bytes: its default and the most it may be.
inline constexpr std::uint32_t kDefaultUndoSize = 16;
inline constexpr std::uint32_t kMaxUndoSize = 16;
// Start flags.
enum : std::uint32_t { sfStartMaximized = 1u << 0, sfStartMinimized = 1u << 1 };

// The recent path as the menu shows it: a path with at least three
// backslashes keeps the part up to its second backslash, "..." and the
// part from its second-to-last backslash on.
std::string ShortenPath(const std::string& path);

// The recovery file of a stop for a table's file (a new table's: "" ),
// always one of the table's own format: the framework's recovery name
// (views/vstop.h), with ".TBW" added where it has another extension
// ("t.recovery.TBW" for "t.TBW", "t.recovery.csv.TBW" for "t.csv").
std::string StopRecoveryPath(const std::string& document);

class CMainTableView : public dv_grid::CTableView {
 public:
  CMainTableView();

  // The table view's Init, then the settings; the layers of a new table
  // follow "layer number".
  void Init(std::int32_t rows, std::int32_t cols, const vdata::TRect& rect);
  // The settings are written, then the table view's Done; OnDone is told.
  void Done() override;
  // The recent files (2600 to 2607) and Save As (196); the rest as the
  // table view.
  void ReceiveEvent(vcore::TEvent* event) override;
  bool Open(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) override;
  bool Save(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) override;
  // The table view's menu bar, its File menu with the recent files after
  // Exit (and Alt+F4 on Exit); null when the bar exists already.
  view::CMenuBar* InitFriendMenu() override;
  // Rebuilds the recent-file entries of the File menu.
  virtual void RebuildRecentMenu();
  // The close of a stop signal: a value still typed in the edit line is
  // stored in its cell (vdata::TakeTypedEdits, asking nothing); then an
  // unsaved table is written in the table's own format, which asks
  // nothing, to its recovery file (StopRecoveryPath beside the table,
  // else in the user's recovery folder: view::WriteRecoveryFile), and
  // counts as saved from then on, written or not, so that the close asks
  // nothing and never writes the table's own file; the recent list stays
  // as it was. The file's path in path ("" when nothing was unsaved);
  // false with each place's reason (UTF-8) in error when no place takes
  // it.
  bool KeepForStop(std::string& path, std::string& error);

  // Moves a file to the top of the recent list (one entry per path,
  // compared upper-cased; at most 8).
  void AddRecent(const std::string& path);
  void ReadSettings();
  void WriteSettings();

  std::vector<std::string> Recent;
  std::uint32_t StartFlags = 0;
  vdata::TRect SavedRect{20, 20, 600, 320};
  // The rectangle the settings are written with (the window's normal one).
  vdata::TRect WindowRect{20, 20, 600, 320};
  bool Maximized = false, Minimized = false;
  std::uint32_t PickFiles = kMaxRecent;
  std::uint32_t UndoSize = kDefaultUndoSize;
  std::function<void()> OnDone;

 private:
  void OpenRecent(std::size_t index);
  bool done_ = false;
  view::CMenuBar* menuBar_ = nullptr;
  view::CPopUpMenu* fileMenu_ = nullptr;
};

// The registry key of the program's settings.
std::string SettingsPath();

}  // namespace sheetwright
