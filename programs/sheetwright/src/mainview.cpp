// The editor's main view: its settings in the registry, the recent-file
// list and its entries in the File menu, and the commands that use them.
#include "sheetwright/mainview.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "dv_grid/fonts.h"
#include "dv_grid/numbers.h"
#include "dv_grid/styles.h"
#include "qk/cp1250.h"
#include "utilkit/regscan.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "views/vstop.h"
#include "w32/codepage.h"
#include "w32/path.h"

namespace sheetwright {

namespace {

constexpr char kKey[] = "\\Sheetwright";
constexpr char kPickList[] = "pick list";
constexpr char kMain[] = "main";
constexpr char kFilePrefix[] = "file_";
constexpr char kBackup[] = "backup files";
constexpr char kPickFiles[] = "pick files";
constexpr char kLayerNumber[] = "layer number";
constexpr char kRectangle[] = "rectangle";
constexpr char kUndoEnable[] = "undo enable";
constexpr char kUndoSize[] = "undo size";
constexpr char kStart[] = "start";
constexpr char kNumberFormat[] = "number format";
constexpr char kFonts[] = "fonts";
constexpr char kStyles[] = "styles";
constexpr char kEnterMove[] = "enter move";
constexpr char kMaximized[] = "MAXIMIZED";
constexpr char kMinimized[] = "MINIMIZED";
// The highest index, not the length: the buffer in ReadSettings is one larger, 260 bytes with the
// closing zero.
constexpr std::uint32_t kPathHigh = 259;
constexpr std::uint32_t kUndoUnit = 1000000;
// The rectangle of a "main" section that lacks the key.
constexpr vdata::TRect kSectionRect{0, 0, 420, 350};
// Commands of the menu.
constexpr std::uint32_t cmUndo = 2122, cmRedo = 2123;
constexpr char kExitShortcut[] = "Alt+F4";
// The recovery file's name for a table that has no file yet, and the
// extension of the table's own format, in which every recovery file is
// written.
constexpr char kUntitledTable[] = "untitled.TBW";
constexpr char kTableExt[] = ".TBW";
// Why a recovery file's place cannot take it: a name without code page
// 1250 letters; the longest system reason of a failed write.
constexpr char kNameNotCp1250[] = "the name cannot be written in code page 1250";
constexpr std::uint32_t kReasonHigh = 255;

// The index of the last character, which the registry calls here take in place of a length: 3 for
// "main". An empty text would wrap to 4294967295, so it is used with the non-empty constants above
// only.
std::uint32_t High(const char* text) { return std::uint32_t(std::strlen(text)) - 1; }

// The cast to unsigned char is needed: toupper is undefined for negative values, which code page
// 1250 letters can be where char is signed. Whether letters above 127 change depends on the C
// locale.
std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Strips spaces only, not tabs; a text of nothing but spaces gives "". For "  a b " the ends are 2
// and 4, so three characters from 2 remain: "a b".
std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  const std::size_t b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

std::string SettingsPath() { return vcore::GetRegistryIniPath() + kKey; }

// For "C:\a\b\c\t.TBW" the backslashes are at 2, 4, 6 and 8: the first 4 characters "C:\a", then
// "\...", then everything from 6, give "C:\a\...\c\t.TBW".
std::string ShortenPath(const std::string& path) {
  std::vector<std::size_t> slashes;
  for (std::size_t i = 0; i < path.size(); ++i)
    if (path[i] == '\\') slashes.push_back(i);
  if (slashes.size() < 3) return path;
  return path.substr(0, slashes[1]) + "\\..." + path.substr(slashes[slashes.size() - 2]);
}

CMainTableView::CMainTableView() { Options |= dv_grid::opUndo; }

// The order matters: the defaults for Enter are set after the table view's Init and before
// ReadSettings, so that a stored "enter move" overrides them. The layers come last because
// ReadSettings may change Common.newLayers.
void CMainTableView::Init(std::int32_t rows, std::int32_t cols, const vdata::TRect& rect) {
  dv_grid::CTableView::Init(rows, cols, rect);
  // Enter moves the cursor down until a step takes another way.
  AutoMove = 1;
  MoveDir = dv_grid::mdDown;
  ReadSettings();
  LayerList.InitList(Common.newLayers);
}

// done_ lets the settings be written on the first call only; the table view's Done runs on every
// call. The window is asked for its state before that Done.
void CMainTableView::Done() {
  if (!done_) {
    done_ = true;
    // The window's state and its normal rectangle, while it still has them.
    if (DataWindow) {
      Maximized = DataWindow->WinState() == vwin::wstMaximized;
      Minimized = DataWindow->WinState() == vwin::wstMinimized;
      // A maximized or minimized window stores its normal rectangle, so that the next start does
      // not take the enlarged or hidden one as its ordinary size.
      WindowRect = Maximized || Minimized ? DataWindow->NormalRect() : DataWindow->Rect;
    }
    WriteSettings();
  }
  dv_grid::CTableView::Done();
  if (OnDone) {
    // The callback is moved to a local and the member cleared before the call, so it is told once
    // even if Done is entered again from inside it, and the function object lives until it
    // returns.
    const std::function<void()> told = std::move(OnDone);
    OnDone = nullptr;
    told();
  }
}

// When the settings key cannot be opened, this returns before changing anything, the recent list
// included. Otherwise each value is taken on its own, and one that is absent leaves its field
// alone, except the rectangle.
void CMainTableView::ReadSettings() {
  const std::string path = SettingsPath();
  vscan::CRegScannerA s;
  if (!s.Init(0, nullptr, qk::DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER)) return;
  Recent.clear();
  // Reads file_1, file_2 and so on until a key is missing or eight files are held. A gap in the
  // numbers therefore ends the list, while an empty value is passed over and the next number
  // tried.
  if (s.SetSection(High(kPickList), kPickList))
    for (std::uint32_t i = 1; Recent.size() < kMaxRecent; ++i) {
      const std::string key = kFilePrefix + std::to_string(i);
      char file[kPathHigh + 1] = {};
      if (!s.GetKeyStr(qk::DWORD(key.size()) - 1, key.c_str(), kPathHigh, file)) break;
      if (file[0]) AddRecent(file);
    }
  // With file_1 = A and file_2 = B the list stands as B, A after the loop; reversing gives A, B,
  // the most recent first again.
  std::reverse(Recent.begin(), Recent.end());  // AddRecent put the last read first
  s.SetRootSection();
  if (s.SetSection(High(kMain), kMain)) {
    bool flag = false;
    qk::DWORD value = 0;
    if (s.GetKeyBool(High(kBackup), kBackup, flag)) {
      Common.backup = flag ? 1 : 0;
      Common.backupCopies = flag ? 1 : 0;
    }
    // Zero is accepted and leaves the File menu without recent entries, though Recent itself is
    // still kept and written back.
    if (s.GetKeyCard(High(kPickFiles), kPickFiles, value)) PickFiles = std::min<qk::DWORD>(value, kMaxRecent);
    // Zero is ignored, so a new table has at least the default layers; 100 becomes 64.
    if (s.GetKeyCard(High(kLayerNumber), kLayerNumber, value) && value >= 1)
      Common.newLayers = std::int32_t(std::min<qk::DWORD>(value, kMaxLayerNumber));
    vcom::CRect r;
    // Two defaults apply: without a "main" section SavedRect keeps its value from the class, and
    // with the section but no rectangle in it kSectionRect is used.
    SavedRect = kSectionRect;
    if (s.GetKeyRect(High(kRectangle), kRectangle, r)) SavedRect = vdata::TRect{r.x, r.y, r.width, r.height};
    if (s.GetKeyBool(High(kUndoEnable), kUndoEnable, flag)) Common.undo = flag ? 1 : 0;
    if (s.GetKeyBool(High(kEnterMove), kEnterMove, flag)) AutoMove = flag ? 1 : 0;
    if (s.GetKeyCard(High(kUndoSize), kUndoSize, value)) UndoSize = std::min<qk::DWORD>(value, kMaxUndoSize);
    char start[32] = {};
    if (s.GetKeyStr(High(kStart), kStart, 31, start)) {
      // Trimmed and upper-cased before the comparison, so the lower-case words that WriteSettings
      // stores are recognised. Any other word sets no flag.
      const std::string word = Upper(Trim(start));
      if (word == kMaximized) StartFlags |= sfStartMaximized;
      if (word == kMinimized) StartFlags |= sfStartMinimized;
    }
  }
  // Outside the "main" block on purpose of effect: the defaults of PickFiles and UndoSize reach
  // Common also when that section is missing.
  Common.fileList = std::int32_t(PickFiles);
  Common.undoSizeMB = std::int32_t(UndoSize);
  WindowRect = SavedRect;
  // Undo as the settings say.
  if (PDTA) {
    // Three cases change something: undo is wanted but off, unwanted but on, or on with another
    // limit. The limit is set before UndoInit in both cases that call it; an undo size of 16 gives
    // 16000000 bytes.
    const bool on = PDTA->undoEnabled != 0;
    if (Common.undo && !on) {
      PDTA->undoLimit = UndoSize * kUndoUnit;
      PDTA->UndoInit();
    } else if (!Common.undo && on) {
      PDTA->UndoDone();
      // The menu bar is null until InitFriendMenu has run, as it is when Init reads the settings.
      if (menuBar_) {
        menuBar_->Disable(cmUndo);
        menuBar_->Disable(cmRedo);
      }
    } else if (on && PDTA->undoLimit != UndoSize * kUndoUnit) {
      PDTA->undoLimit = UndoSize * kUndoUnit;
      PDTA->UndoInit();
    }
  }
  s.SetRootSection();
  if (PDTA && PDTA->numberList) PDTA->numberList->OpenRegSection(s, High(kNumberFormat), kNumberFormat);
  s.SetRootSection();
  if (PDTA && PDTA->fontList) PDTA->fontList->OpenRegSection(s, High(kFonts), kFonts);
  s.SetRootSection();
  if (PDTA && PDTA->styleList) PDTA->styleList->OpenRegSection(s, High(kStyles), kStyles);
  s.Done();
}

// Rewrites the settings from the fields. The "pick list" and "main" sections are deleted first,
// since leftovers would be read back: with five files stored and three now, file_4 and file_5
// would return, and an old "start" would outlive a window closed at normal size.
void CMainTableView::WriteSettings() {
  const std::string path = SettingsPath();
  vscan::CRegScannerA s;
  if (!s.Create(0, nullptr, qk::DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER)) return;
  s.DeleteSection(High(kPickList), kPickList);
  s.SetRootSection();
  if (s.CreateSection(High(kPickList), kPickList))
    for (std::size_t i = 0; i < Recent.size(); ++i) {
      const std::string key = kFilePrefix + std::to_string(i + 1);
      s.SetKeyStr(qk::DWORD(key.size()) - 1, key.c_str(), qk::DWORD(Recent[i].size()) - 1, Recent[i].c_str());
    }
  s.SetRootSection();
  s.DeleteSection(High(kMain), kMain);
  s.SetRootSection();
  if (s.CreateSection(High(kMain), kMain)) {
    s.SetKeyBool(High(kBackup), kBackup, Common.backup != 0);
    s.SetKeyCard(High(kPickFiles), kPickFiles, PickFiles);
    s.SetKeyCard(High(kLayerNumber), kLayerNumber, qk::DWORD(Common.newLayers));
    s.SetKeyBool(High(kUndoEnable), kUndoEnable, Common.undo != 0);
    s.SetKeyCard(High(kUndoSize), kUndoSize, UndoSize);
    s.SetKeyBool(High(kEnterMove), kEnterMove, AutoMove != 0);
    s.SetKeyRect(High(kRectangle), kRectangle, WindowRect.x, WindowRect.y, WindowRect.w, WindowRect.h);
    // "start" is written only for these two states, and no key means a normal window. The 8 is the
    // index of the last letter of either nine-letter word.
    if (Minimized) s.SetKeyStr(High(kStart), kStart, 8, "minimized");
    else if (Maximized) s.SetKeyStr(High(kStart), kStart, 8, "maximized");
  }
  s.SetRootSection();
  if (PDTA && PDTA->numberList) PDTA->numberList->SaveRegSection(s, High(kNumberFormat), kNumberFormat);
  s.SetRootSection();
  if (PDTA && PDTA->fontList) {
    // An identity table, each font handle mapped to itself, with one more entry than the last
    // handle so that this handle is a valid index too. Fonts and styles are saved with the same
    // table, which is why the styles are written only when there is a font list.
    std::vector<std::uint32_t> remap(std::size_t(PDTA->fontList->GetLastHandle()) + 1);
    for (std::size_t i = 0; i < remap.size(); ++i) remap[i] = std::uint32_t(i);
    PDTA->fontList->SaveRegSection(s, High(kFonts), kFonts, remap.data());
    s.SetRootSection();
    if (PDTA->styleList) PDTA->styleList->SaveRegSection(s, High(kStyles), kStyles, remap.data());
  }
  s.Done();
}

// An older entry for the same path is removed before the insertion, so the newest spelling stays:
// adding "b" to A, B, C gives b, A, C. At nine entries the last one drops off; an empty path is
// ignored.
void CMainTableView::AddRecent(const std::string& path) {
  if (path.empty()) return;
  const std::string key = Upper(path);
  Recent.erase(std::remove_if(Recent.begin(), Recent.end(), [&](const std::string& p) { return Upper(p) == key; }),
               Recent.end());
  Recent.insert(Recent.begin(), path);
  if (Recent.size() > kMaxRecent) Recent.resize(kMaxRecent);
}

bool CMainTableView::Open(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) {
  // Remembered before the load, because opening a table can replace AutoMove with the file's own
  // value.
  const std::uint8_t enterMove = AutoMove;
  if (!dv_grid::CTableView::Open(high, name, errHigh, err)) return false;
  // The file's own choice gives way to the editor's (its menu's mark too).
  if ((AutoMove != 0) != (enterMove != 0)) ToggleAutoMove();
  if (FileName[0]) AddRecent(FileName);
  RebuildRecentMenu();
  return true;
}

bool CMainTableView::Save(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) {
  if (!dv_grid::CTableView::Save(high, name, errHigh, err)) return false;
  // The name may lack a closing zero within its high + 1 characters, so its length is bounded. It
  // serves only when the view holds no file name after the save.
  AddRecent(FileName[0] ? std::string(FileName) : std::string(name, ::strnlen(name, std::size_t(high) + 1)));
  RebuildRecentMenu();
  return true;
}

std::string StopRecoveryPath(const std::string& document) {
  std::string path = view::RecoveryPath(document, kUntitledTable);
  const std::size_t n = std::strlen(kTableExt);
  // The length test comes first, as the subtraction would wrap on a shorter path. The comparison
  // ignores case, so "t.recovery.tbw" gets no second extension.
  if (path.size() < n || Upper(path.substr(path.size() - n)) != kTableExt) path += kTableExt;
  return path;
}

bool CMainTableView::KeepForStop(std::string& path, std::string& error) {
  path.clear();
  error.clear();
  // A value still being typed in the edit line goes into its cell first.
  vdata::TakeTypedEdits(this);
  // Tested only after the typed value is stored, since that can itself make the table unsaved.
  // Both strings are still empty here, which tells the caller that nothing had to be kept.
  if (DataSaved()) return true;
  // Counted saved whatever follows: the close after a stop asks nothing
  // and never writes the table's own file.
  SetSaved(true);
  const std::string beside = StopRecoveryPath(FileName[0] ? w32::MapPathA(FileName) : std::string());
  // The table's own image, as a save in its format writes it (no export,
  // no question, no lock box; a protected table stays enciphered).
  SaveLayerParams(ActualLayer);
  gr_dta::ClearIniBlock(CphHeader);
  const bool kept = view::WriteRecoveryFile(
      beside,
      [&](const std::string& target, std::string& reason) {
        // The recovery file's name is UTF-8, the table's files are named in
        // code page 1250: converted once, on the way to the table.
        const std::string name = w32::Utf8ToCp1250(target);
        // A letter that code page 1250 lacks does not survive the way there and back, so a
        // difference refuses this place with a reason instead of writing under an altered name.
        if (w32::Cp1250ToUtf8(name) != target) {
          reason = kNameNotCp1250;
          return false;
        }
        char why[kReasonHigh + 1] = {};
        if (WriteWhole(name, false, kReasonHigh, why)) return true;
        reason = w32::Cp1250ToUtf8(why);
        return false;
      },
      path, error);
  // The current cell is read again whether or not a place took the file.
  if (PDTA) PDTA->ReadElem(ActualRow, ActualCol);
  return kept;
}

// On a later call the table view returns null, and the menu pointers kept from the first call stay
// as they are.
view::CMenuBar* CMainTableView::InitFriendMenu() {
  view::CMenuBar* bar = dv_grid::CTableView::InitFriendMenu();
  if (bar == nullptr) return nullptr;
  menuBar_ = bar;
  fileMenu_ = PFileMenu;
  // The program ends by Alt+F4 also where no window manager offers it.
  const std::vector<view::TMenuItemRec>& items = fileMenu_->Items();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].Command == vdata::cmFileExit) fileMenu_->MutableItem(i)->Shortcut = kExitShortcut;
  for (std::uint32_t command : kDisabledCommands) menuBar_->Disable(command);
  RebuildRecentMenu();
  return menuBar_;
}

// Can be called at any time and repeatedly: without a File menu, or with no Exit in it, nothing
// changes, and the old entries are removed before new ones are added.
void CMainTableView::RebuildRecentMenu() {
  if (fileMenu_ == nullptr) return;
  // The items up to Exit stay; the recent entries follow it.
  const std::vector<view::TMenuItemRec>& items = fileMenu_->Items();
  // The item count stands for "not found", as no item has that index.
  std::size_t exit = items.size();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].Command == vdata::cmFileExit) exit = i;
  if (exit == items.size()) return;
  fileMenu_->RemoveItemsAfter(exit);
  // With five recent files and PickFiles at 3, three entries follow the line, with commands 2600
  // to 2602. ReadSettings caps PickFiles at eight, which keeps the commands inside the range
  // ReceiveEvent accepts.
  const std::size_t shown = std::min<std::size_t>(Recent.size(), PickFiles);
  if (shown > 0) fileMenu_->AddLine();
  for (std::size_t i = 0; i < shown; ++i) {
    const std::string text = std::to_string(i + 1) + " " + ShortenPath(Recent[i]);
    fileMenu_->AddItem(text.c_str(), nullptr, 0, nullptr, nullptr, cmRecentFirst + std::uint32_t(i));
  }
  fileMenu_->InitItems();
}

void CMainTableView::OpenRecent(std::size_t index) {
  if (index >= Recent.size()) return;
  if (!AskSave()) return;
  const std::string file = Recent[index];
  char err[256] = {};
  if (!Open(std::uint32_t(file.size()) - 1, file.c_str(), 255, err)) {
    vdlg::DoMessageBox(this, Caption.c_str(), vdata_::_OpenFailed, file.c_str(), nullptr, vdlg::mbOK,
                       vdlg::miInformation);
    // A failed Open returns before its AddRecent, so the failing call has not reordered the list.
    Recent.erase(Recent.begin() + std::ptrdiff_t(index));
    RebuildRecentMenu();
  }
  InvalidateView();
}

void CMainTableView::ReceiveEvent(vcore::TEvent* event) {
  if (event && (event->Kind & dv_grid::evCommands)) {
    const std::uint32_t code = event->Code;
    // The command's distance from the first is the index in Recent: 2603 opens entry 3, shown as
    // number 4. Clearing Kind marks the event as handled, and the table view does not get it.
    if (code >= cmRecentFirst && code < cmRecentFirst + kMaxRecent) {
      OpenRecent(code - cmRecentFirst);
      event->Kind = 0;
      return;
    }
    if (code == vdata::cmFileSaveAs) {
      // A copy, because the table view changes FileName while it handles the command. A different,
      // non-empty name afterwards means the table got a new file; after a cancelled dialog the
      // names are equal and the list is left alone here.
      const std::string before = FileName;
      dv_grid::CTableView::ReceiveEvent(event);
      if (FileName[0] && before != FileName) {
        AddRecent(FileName);
        RebuildRecentMenu();
      }
      return;
    }
  }
  dv_grid::CTableView::ReceiveEvent(event);
}

}  // namespace sheetwright
