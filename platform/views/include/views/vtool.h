// Tool boxes: rows of icon buttons, check buttons, spaces and other views
// along a window's top (or left) edge.
//
// A tool button sends its command into its window as a command event of
// kind 0x1000 (as a chosen menu item does) when the left button is
// released over it; Press and Release give its pressed look and may be
// extended. A tool check box swaps its checked state before it sends. The
// tool box enables, disables, checks and unchecks its buttons by command.
// Buttons paint with the contexts of kinds 24 (up) and 25 (pressed or
// checked); a disabled button shows its grey icon (and its text in the
// context's bottom shadow colour). A button may show a text in the
// context's font and text colour beside or instead of its icon; icon and
// text stand at their origins, or centred where an origin is -1. A button
// initialised on an empty rectangle takes its natural size: its icon and
// its text side by side with a margin around them.
//
// Ownership: the tool box owns the buttons it makes (AddTool, AddCheck)
// and deletes them with itself; views given to AddView stay their
// creator's. Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "views/vcont.h"
#include "views/vview.h"

namespace vtool {

using vcore::TRect;

class CToolButton : public vcont::CControl {
 public:
  void Init(const TRect& rect, vgr::TIcon icon, vgr::TIcon greyIcon, std::uint32_t command, const char* help);
  // The same with a text (CP1250; null or "" for none).
  void Init(const TRect& rect, vgr::TIcon icon, vgr::TIcon greyIcon, const char* text, std::uint32_t command,
            const char* help);
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  // The pressed look (a left press); Release ends it.
  virtual void Press();
  virtual void Release();
  // Sends the command into the window (kind 0x1000).
  virtual void Fire();
  bool IsPressed() const { return pressed_; }
  bool Checked() const { return checked_; }
  void SetChecked(bool on);
  std::uint32_t Command = 0;
  vgr::TIcon Icon = nullptr;
  vgr::TIcon GreyIcon = nullptr;
  std::string Text;  // CP1250
  // Where the icon's and the text's top-left corners lie (-1: centred).
  std::int32_t IconX = -1, IconY = -1;
  std::int32_t TextX = -1, TextY = -1;
  // The margin of the natural size around icon and text, and the gap
  // between them.
  static constexpr std::int32_t kNaturalMargin = 4;
  static constexpr std::int32_t kIconTextGap = 4;

 protected:
  bool checked_ = false;

 private:
  bool pressed_ = false;
};

class CToolCheckBox : public CToolButton {
 public:
  void Fire() override;
};

// A radio button of a tool box: pressing it checks it and unchecks the
// other radio buttons of its box, then sends its command.
class CToolRadio : public CToolButton {
 public:
  void Fire() override;
};

// A tool button that opens a panel: its face sends its command as a tool
// button does, with the button's value (Value) in the event's Info; a
// left press on the arrow at its right edge (kArrowW wide) runs the panel
// (RunPanel) and, when a cell was picked there, sends the command with the
// new value. The base has no panel: RunPanel answers FALSE.
// PanelPlace is where a panel opens: under the button, in the coordinates
// of the button's top view (w and h 0: the panel takes its own size).
class CToolPopUpButton : public CToolButton {
 public:
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  void Fire() override;
  virtual std::uint32_t Value() const { return 0; }
  // Runs the panel modally over owner at place; TRUE when a cell was picked
  // (the button then holds the picked value).
  virtual bool RunPanel(view::CNodeView* owner, const TRect& place);
  TRect PanelPlace();
  // The arrow was pressed: RunPanel over the top view, then Fire on a pick.
  void PopUp();
  static constexpr std::int32_t kArrowW = 10;
};

// AddView layout flags.
enum : std::uint32_t {
  tvFill = 0x1,      // the view takes the rest of its row's width
  tvCenterY = 0x2,   // the view is centred in the row's height (else at its top)
};

class CToolBox : public view::CNodeView {
 public:
  ~CToolBox() override;
  // rect: the box's place (its height is set by the rows); vertical boxes
  // lay their items from the top down.
  void Init(const TRect& rect, bool vertical = false);
  CToolButton* AddTool(vgr::TIcon icon, vgr::TIcon greyIcon, std::uint32_t command, const char* help);
  CToolCheckBox* AddCheck(vgr::TIcon icon, vgr::TIcon greyIcon, std::uint32_t command, const char* help,
                          bool checked = false);
  CToolRadio* AddRadio(vgr::TIcon icon, vgr::TIcon greyIcon, std::uint32_t command, const char* help);
  // The state of the radio buttons as a set: bit i for the i-th radio
  // button (of at most 64) checked. SetData checks exactly the buttons of
  // the set.
  std::uint64_t GetData() const;
  void SetData(std::uint64_t set);
  // Unchecks every radio button but the one given.
  void UncheckOtherRadios(const CToolRadio* kept);
  // The size of the buttons made from here on.
  std::int32_t ButtonW = kButtonW;
  std::int32_t ButtonH = kButtonH;
  // Items that would reach past the box's end continue on a new row (a
  // new column in a vertical box), a group of items between two spaces
  // kept together where it fits; off, they are cut at the end.
  bool WrapRows = false;
  // Places a view of the caller's after the last item.
  void AddView(view::CView* view, std::uint32_t flags);
  // A gap between groups of items.
  void AddSpace();
  // Starts a new row (a new column in a vertical box).
  void NewRow();
  // Virtual so that a box can pass the state of its commands on (an
  // editor's box forwarding them to the environment's menus and tools).
  virtual void Enable(std::uint32_t command);
  virtual void Disable(std::uint32_t command);
  void Check(std::uint32_t command);
  void Uncheck(std::uint32_t command);
  bool IsEnabled(std::uint32_t command) const;
  bool IsChecked(std::uint32_t command) const;
  // The first tool button with the command, or null.
  CToolButton* FindTool(std::uint32_t command) const;
  // Places the items and sets the box's height (width when vertical).
  void Layout();
  void NewRect(const TRect& rect) override;
  void PaintView() override;
  static constexpr std::int32_t kButtonW = 24;
  static constexpr std::int32_t kButtonH = 22;

 private:
  struct Entry {
    view::CView* view = nullptr;  // null: a space or a row break
    bool space = false;
    bool rowBreak = false;
    bool owned = false;
    std::uint32_t flags = 0;
  };
  void Add(Entry e);
  // The live tool buttons (made here or added as views) with a command.
  std::vector<CToolButton*> Tools(std::uint32_t command) const;
  std::vector<CToolRadio*> Radios() const;
  std::vector<Entry> entries_;
  bool vertical_ = false;
  bool layingOut_ = false;
};

// Module initialiser: sets up the framework on the calling thread (view::Init_).
void Init_();

}  // namespace vtool
