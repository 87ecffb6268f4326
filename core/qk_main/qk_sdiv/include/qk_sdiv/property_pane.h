// The pop-up pattern of the property editors and the module's small
// support views:
//  - CPropertyPane: a modal pane with a title, an OK (604) and a Cancel (5)
//    icon button, views stacked under them (AddView), and, with scroll
//    bars, a size grip that resizes it between its minimum (at least the
//    caption width) and maximum size, live or with an exclusive-or outline
//    as the full-window-drag setting says. Enter and a left click outside
//    confirm it (604); Escape, Cancel and a right click outside cancel it
//    (5); a broadcast 604 or 5 is re-issued as a command, which ends the
//    modal run.
//  - CPropertyPopUpBox: a combo box whose drop-down button runs its pane
//    under the box; OK writes the property string (the value as source
//    text) back into the edit text and sends the box's receiver control
//    event 70 (kind 0x1000, Data the box). Subclasses create their views
//    in CreatePopUpViews and load and produce the string in
//    SetPropertyString and GetPropertyString.
//  - CPropertyButton: a tool button whose icon is centred vertically.
//  - CButtonGroup: a frame-less group of check boxes and radio buttons.
//  - CDelComboBox: a combo box whose entry "<smazat>" empties the field.
//  - CAbstractStatusBar and CTabListBoxFrame: the base of the inspector
//    pages' status bars and the raised frame beside tab lists.
//
// Ownership: a pane owns its title, buttons and labels, not the views
// handed to AddView (their creator ends them after the pane); a pop-up box
// owns its pane, ended by Done or with the box. Threads: the GUI thread.
// Errors: none reported; a null view given to AddView is ignored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "utilkit/dstring.h"
#include "views/vcont.h"
#include "views/vtool.h"
#include "views/vview.h"

namespace qk_sdiv {

using vcore::TRect;

// Commands of a pane: OK and Cancel; the notification of a changed value.
inline constexpr std::uint32_t cmPopUpOK = 604;
inline constexpr std::uint32_t cmPopUpCancel = 5;
inline constexpr std::uint32_t ncValueChanged = 70;
// The stock cursor of the size grip.
inline constexpr std::uint32_t kGripCursor = 17;
// Mouse moves of a resize are dropped while this many events wait.
inline constexpr std::size_t kBusyQueueLength = 64;
// The width of the outline of a resize without full-window dragging.
inline constexpr std::int32_t kOutlineWidth = 5;
// The longest pane title of a pop-up box.
inline constexpr std::uint32_t kTitleHigh = 79;

class CPropertyButton : public vtool::CToolButton {
 public:
  // The framework's placement, then the icon centred vertically.
  void NewRect(const TRect& rect) override;
};

class CPropertyPane : public view::CDBNodeView {
 public:
  ~CPropertyPane() override;
  // At the rectangle's position; a title (cut at titleHigh) when not empty;
  // the grip with scroll bars.
  void Init(const TRect& rect, std::uint32_t titleHigh, const char* title, bool withScrollBars);
  // Places a view (and a label bound to it) under the others; nothing for
  // a null view.
  void AddView(std::uint32_t labelHigh, const char* label, std::uint32_t labelOption, view::CView* view);
  void SetMinSize(std::int32_t x, std::int32_t y);
  void SetMaxSize(std::int32_t x, std::int32_t y);
  // Holds the mouse and runs the modal loop until 604 or 5.
  std::uint32_t Exec() override;
  // Starts resizing from the grip at (x, y) of the pane (only while shown).
  void Zoom(std::int32_t x, std::int32_t y);
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const TRect& rect) override;
  void PaintView() override;

  std::int32_t Margin = 0;
  std::int32_t FrameWidth = 0;
  std::int32_t NextFreeY = 0;
  TRect Grip{};
  std::int32_t MinWidth = 2 * vcore::ScrollBarSize;
  std::int32_t MinHeight = 2 * vcore::ScrollBarSize;
  std::int32_t MaxWidth = 0x7FFFFFFF;
  std::int32_t MaxHeight = 0x7FFFFFFF;
  std::int32_t CaptionWidth = 0;
  CPropertyButton* OK = nullptr;
  CPropertyButton* Cancel = nullptr;
  vcont::CStaticText* Title = nullptr;

 private:
  // Ends the modal run with a command, re-issued as kind 0x1000.
  void End(std::uint32_t command);
  // The resize in progress (a mouse move or the release).
  void ZoomTo(std::int32_t x, std::int32_t y, bool last);
  // The rectangle (absolute) the owners leave visible.
  TRect VisibleArea();
  std::vector<view::CView*> own_;  // title, buttons and labels
  std::int32_t titleWidth_ = 0;    // the whole title's width
  bool running_ = false;
  bool zooming_ = false;
  bool outline_ = false;
  std::int32_t zoomX_ = 0, zoomY_ = 0;  // the start point (absolute)
  TRect zoomStart_{};                    // the pane's rectangle at the start
  TRect shownOutline_{};                 // the outline on the screen (owner's coordinates)
};

class CPropertyPopUpBox : public vcont::CComboBox {
 public:
  ~CPropertyPopUpBox() override;
  // Stores the title and the flag, then the framework's combo box (style
  // 0, one line), which calls CreateComboBox.
  void Init(const TRect& rect, std::uint32_t titleHigh, const char* title, bool withScrollBars);
  void Done() override;
  // Makes the pane under the box, then CreatePopUpViews.
  void CreateComboBox() override;
  // Runs the pane (see the header).
  void DoListBox() override;
  virtual void AddView(std::uint32_t labelHigh, const char* label, std::uint32_t labelOption, view::CView* view);
  virtual void CreatePopUpViews() {}
  // The base leaves the string as it is.
  virtual void GetPropertyString(vdstr::TDStringA*& value) { (void)value; }
  // The base sets the edit text to the string.
  virtual void SetPropertyString(const vdstr::TDStringA* value);

  CPropertyPane* Pane = nullptr;
  std::int32_t MinPopUpWidth = 0;
  char PaneTitle[kTitleHigh + 1] = {};
  bool ScrollBars = false;
};

class CButtonGroup : public vcont::CButtonGroup {
 public:
  // A plain view: no frame and no title.
  void Init(const TRect& rect) { vcont::CButtonGroup::Init(rect); }
  // The background only with option bit 3.
  void PaintView() override;
  static constexpr std::uint32_t kFillBackground = 1u << 3;
};

class CDelComboBox : public vcont::CComboBox {
 public:
  // "<smazat>" empties the field; any other text is set unchanged.
  void SetTextString(const char* text) override;
};

class CAbstractStatusBar : public view::CView {
 public:
  CAbstractStatusBar();
  // The height follows the status font: top line x frame + text height + 4.
  void Init(const TRect& rect);
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const TRect& rect) override;
  void PaintView() override;
  vgr::TGContext* GetPGContext(std::uint32_t kind) override;

  std::int32_t FrameWidth = -1;  // -1: the framework's frame height
  std::int32_t TopLineHeight = 2;
  std::int32_t TextY = 0;
  std::int32_t TextX = 0;
  TRect Inner{};

 private:
  std::int32_t Frame() const;
  vgr::TGContext context_;
};

class CTabListBoxFrame : public view::CView {
 public:
  void Init(const TRect& rect, std::uint32_t value);
  void PaintView() override;
  std::uint32_t Value = 0;
};

}  // namespace qk_sdiv
