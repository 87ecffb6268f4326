// The driver manager dialog "Správce ovladačů - konfigurace" (namespace
// qke_dlg): the core's list of device-driver libraries with their states;
// the engineer adds and removes libraries and enables or disables them,
// "Apply" hands the changes to the manager and has it save its list,
// "Prohledat" makes the manager search for drivers by itself. Changes not
// applied are dropped when the dialog closes.
//
// The owner is told before the dialog changes the manager's list (apply,
// search) with the code before and afterwards with the code after (kind
// 0x2000); a code 0 sends nothing.
//
// Ownership: RunDriverManagerDialog makes and ends its window; the dialog
// owns its entries and the four state icons (loaded from the environment's
// common library when it is built, freed with it); the manager is the
// core's. Threads: the GUI thread. Errors: the manager's refusals (a
// library that is not a driver, a failed save or search) are shown in a
// message box with the manager's message and change nothing else; a list
// the manager could not save stays unsaved with "Apply" enabled, so that
// applying again (once the administration service runs) saves it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qk_serv/driver_manager.h"
#include "views/vcont.h"
#include "views/vwin.h"

namespace qke_dlg {

// The dialog's commands.
enum : std::uint32_t {
  kCmApply = 10,
  kCmAddDriver = 1100,
  kCmRemoveDriver = 1101,
  kCmEnableDriver = 1102,
  kCmDisableDriver = 1103,
  kCmSearchDrivers = 1104,
};
// The codes the environment's window gets around changes of the list.
inline constexpr std::uint32_t kDriversChanging = 3010;
inline constexpr std::uint32_t kDriversChanged = 3011;
// A driver added in the dialog and not yet applied.
inline constexpr std::uint32_t kNewDriverHandle = 0xFFFFFFFF;
// Text sizes (highest index; the path and the file version as the
// manager's).
inline constexpr std::uint32_t kDriverNameHigh = 127;
inline constexpr std::uint32_t kDriverDetailsHigh = 255;
inline constexpr std::uint32_t kDriverMessageHigh = 255;
// The state flags an applied new driver is added with (user-added, plus
// disabled).
inline constexpr std::uint32_t kAddedDriverFlags = qk_serv::dsUserAdded;

// One line of the dialog.
struct TDriverEntry {
  std::uint32_t Handle = kNewDriverHandle;
  std::string Path;         // lower-cased
  std::string FileVersion;  // empty when unknown
  std::uint32_t Version = 0;
  std::string Name;
  bool Disabled = false;
  bool Unknown = false;
  bool Removed = false;
  bool Unavailable = false;
};

class CDriverManagerDialog;

// Hands the manager's drivers to the dialog.
class CDriverInfoReceiver : public qk_serv::CExportDrvInfo {
 public:
  explicit CDriverInfoReceiver(CDriverManagerDialog& dialog) : dialog_(dialog) {}
  void AddDrvInfo2(qk::DWORD handle, qk::DWORD pathHigh, const char* path, qk::DWORD fileVersionHigh,
                   const char* fileVersion, qk::DWORD version, qk::DWORD descriptionHigh, const char* description,
                   qk::BYTE disabled, qk::BYTE unknown, qk::BYTE unavailable) override;

 private:
  CDriverManagerDialog& dialog_;
};

class CDriverManagerDialog : public vwin::CWindow {
 public:
  // The window over the manager (null: an empty list that nothing can
  // change); the owner gets the two codes.
  CDriverManagerDialog(qk_serv::CDriverManager* manager, view::CEventHandler* owner, std::uint32_t before,
                       std::uint32_t after);
  ~CDriverManagerDialog() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // Runs until "Zavřít" or the close request (5).
  std::uint32_t Exec() override;

  // Lists the manager's drivers anew, updates the details and clears the
  // modified flag.
  void Refresh();
  // A new entry (path lower-cased) with its line, which becomes selected.
  void AddEntry(std::uint32_t handle, const std::string& path, const std::string& fileVersion, std::uint32_t version,
                const std::string& name, bool disabled, bool unknown, bool unavailable);
  // The buttons and the details text for the selected entry.
  void UpdateDetails();
  // The entry of a list line, or null.
  TDriverEntry* EntryOfLine(std::int32_t line);
  bool Modified() const { return modified_; }
  const std::string& DetailsText() const { return details_; }

  qk_serv::CDriverManager* Manager = nullptr;
  std::vector<std::unique_ptr<TDriverEntry>> Entries;  // in list order, removed ones kept

  vcont::CStaticText ListLabel;
  vcont::CListBox List;
  vcont::CButton Add, Remove, Enable, Disable;
  vcont::CButtonGroup DetailsGroup, SearchGroup;
  vcont::CParagraphText Details, SearchText;
  vcont::CButton Search, Apply, Close;

 private:
  void SetModified(bool on);
  void Tell(std::uint32_t code);
  void Inform(const char* title, const char* message);
  vgr::TIcon IconOf(const TDriverEntry& e) const;
  void AddCommand();
  void ApplyCommand();
  void SearchCommand();
  // Opens the core's channel to the administration service again when it
  // has none, before a save that goes through it.
  void RenewServiceChannel();
  view::CEventHandler* owner_ = nullptr;
  std::uint32_t before_ = 0, after_ = 0;
  vgr::TIcon icons_[4] = {};  // disabled, unknown, active, unavailable
  std::string details_;
  bool modified_ = false;
};

// Builds the dialog over the core's driver manager, runs it centred on
// the owner and ends it.
void RunDriverManagerDialog(view::CNodeView* owner, std::uint32_t before, std::uint32_t after);

}  // namespace qke_dlg
