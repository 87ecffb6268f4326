// Menus: the items of a window's menu bar and of pop-up menus, their
// states, their shortcut texts as accelerators, and the run of a pop-up.
//
// An item has a command id, a text and a shortcut text (CP1250), the
// position of its underlined character (-1 none), an icon and a grey icon
// (not owned), and the checked and disabled states; an item made with
// AddMenu opens a pop-up menu instead of sending a command. Check, Uncheck,
// Enable and Disable find the item by command, in submenus too.
//
// Accelerators: the shortcut text of an enabled item ("Ctrl+N",
// "Ctrl+Shift+S", "Alt+F4", "F5", "Del" ...) names a key; a key press that
// no view of the window stopped becomes that item's command, routed into
// the window as a command event (kind 0x1000) like a chosen item.
//
// Ownership: a menu owns the pop-up menus added to it with AddMenu and
// deletes them in DeallocateItems (and when it is deleted); the icons stay
// the caller's. A window keeps its menu bar as a pointer; whoever made the
// window deletes the bar after it.
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "views/vgr.h"
#include "views/vview.h"

namespace view {

class CAbstractMenu;

// Item state bits.
enum : std::uint32_t {
  misChecked = 0x1,
  misDisabled = 0x2,
  misLine = 0x4,  // a separator line (no command)
};

struct TMenuItemRec {
  std::uint32_t Command = 0;
  std::string Text;
  std::string Shortcut;
  std::int32_t Mnemonic = -1;
  vgr::TIcon Icon = nullptr;
  vgr::TIcon GreyIcon = nullptr;
  std::uint32_t Flags = 0;
  std::unique_ptr<CAbstractMenu> Sub;  // the pop-up this item opens, or null
};

class CAbstractMenu : public CView {
 public:
  CAbstractMenu();
  ~CAbstractMenu() override;

  // Adds a command item at the end; shortcut may be null or empty.
  virtual void AddItem(const char* text, const char* shortcut, std::int32_t mnemonic, vgr::TIcon icon,
                       vgr::TIcon greyIcon, std::uint32_t command);
  // Adds an item that opens a pop-up menu; the menu takes the pop-up over.
  virtual void AddMenu(const char* text, std::int32_t mnemonic, vgr::TIcon icon, vgr::TIcon greyIcon,
                       CAbstractMenu* popUp);
  // Adds a separator line.
  virtual void AddLine();
  // Set and clear the check mark and the disabled state of the item with the
  // command (every such item, submenus included); nothing when there is none.
  virtual void Check(std::uint32_t command);
  virtual void Uncheck(std::uint32_t command);
  virtual void Enable(std::uint32_t command);
  virtual void Disable(std::uint32_t command);
  // Makes the menu ready to be shown (its size from its items).
  virtual void InitItems();
  // Removes every item and deletes the submenus.
  virtual void DeallocateItems();
  // Gives the item at index (0 first) a new pop-up menu, which the menu
  // takes over; the old one is deleted. Nothing for an index past the end
  // (the new pop-up is deleted then).
  void SetSubMenu(std::size_t index, CAbstractMenu* popUp);
  // Removes every item after the one at index (their pop-ups are deleted);
  // nothing when no item follows it.
  void RemoveItemsAfter(std::size_t index);
  // The item at index for changing its state or its pop-up, or null past
  // the end.
  TMenuItemRec* MutableItem(std::size_t index);

  // --- Helpers ---------------------------------------------------------------------------------
  const std::vector<TMenuItemRec>& Items() const { return items_; }
  // The item with the command (submenus searched too), or null.
  const TMenuItemRec* FindItem(std::uint32_t command) const;
  bool IsChecked(std::uint32_t command) const;
  bool IsEnabled(std::uint32_t command) const;
  // The command of the enabled item whose shortcut names the key (a key
  // code of vcore: virtual key and modifier bits; the character is not
  // compared), submenus searched too; 0 when none.
  std::uint32_t CommandOfKey(std::uint32_t keyCode) const;

 private:
  void SetFlag(std::uint32_t command, std::uint32_t flag, bool on);
  std::vector<TMenuItemRec> items_;
};

// The menu of a window (vwin::CWindow::Init takes it and lays it along the
// top of its client area). Its items usually open pop-up menus (AddMenu): a
// left press on an enabled title runs its pop-up under the title, and the
// command chosen goes into the window as a command event (kind 0x1000); a
// title that is a plain item sends its own command. Each title shows its
// underlined character (the item's mnemonic position), as each item of the
// pop-ups does.
//
// The keyboard (TakeKey, which the window calls for a key that neither a
// view nor an accelerator took): Alt with a title's underlined letter or
// digit opens that title's pop-up, F10 the first enabled one. A pop-up
// opened by a key starts on its first enabled item; Up and Down walk its
// items, Left and Right go on to the pop-up of the title beside it (round
// the ends), Enter runs the item and Escape closes the pop-up. The title
// of the open pop-up shows selected.
class CMenuBar : public CAbstractMenu {
 public:
  void PaintView() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // The height of the bar: one line of the menu font and its margins.
  static std::int32_t BarHeight();
  // The index of the item whose title lies at x (this view's coordinates),
  // -1 when none.
  std::int32_t ItemAt(std::int32_t x) const;
  // The index of the enabled title a key opens (Alt and its underlined
  // letter, F10 the first), -1 when none.
  std::int32_t TitleOfKey(std::uint32_t keyCode) const;
  // Opens the pop-up of the title a key names and runs it; FALSE (nothing
  // done) when the key names none.
  bool TakeKey(std::uint32_t keyCode);

  // The width the bar's titles take, its margin included (a window at its
  // least size shows them whole).
  std::int32_t ItemsWidth() const;

 private:
  // Where the title of the item at index begins (this view's coordinates).
  std::int32_t TitleX(std::size_t index) const;
  // The next enabled title from index from, step +1 or -1, round the ends;
  // -1 when none is enabled.
  std::int32_t NextTitle(std::int32_t from, std::int32_t step) const;
  // Runs the title's pop-up and those that Left and Right walk to, then
  // sends the command chosen.
  void RunTitle(std::int32_t index, bool keyboard);
  std::int32_t open_ = -1;  // the title whose pop-up is open
};

// A pop-up menu run by DoMenu.
class CPopUpMenu : public CAbstractMenu {
 public:
  // Shows the menu at a screen position and gives the command of the item
  // chosen, 0 when none was (or the item is disabled). With a display it is
  // a Qt menu, each item's text with its underlined character (its
  // mnemonic position); headless the answer is the next line of the dialog
  // script (vdlg::ScriptedAnswer: a command number of an enabled item;
  // anything else, "cancel", or no answer left gives 0), and the question
  // is logged.
  virtual std::uint32_t DoMenu(std::int32_t x, std::int32_t y);

 private:
  friend class CMenuBar;
  // The run of a menu bar's pop-up: keyboard, opened by a key (it starts
  // on its first enabled item); walk is set to -1 or +1 when Left or Right
  // closed it to go on to the title beside it (0 otherwise).
  std::uint32_t RunFromBar(std::int32_t x, std::int32_t y, bool keyboard, std::int32_t& walk);
  std::uint32_t Run(std::int32_t x, std::int32_t y, bool keyboard, bool fromBar, std::int32_t& walk);
};

// The key code a shortcut text names (virtual key and vcore::kcShift,
// kcCtrl, kcAlt; character 0), or 0 when the text names none.
std::uint32_t ShortcutKey(const char* shortcut);

}  // namespace view

namespace vcont {
// The controls' pop-up menu: the same menu.
using CPopUpMenu = view::CPopUpMenu;
}  // namespace vcont
