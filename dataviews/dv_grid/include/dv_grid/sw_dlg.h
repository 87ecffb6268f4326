// The pattern every option dialog of the table is built from (module
// sw_dlg): an option pane that holds the controls, reads the caller's
// records when it is built and writes them only in SaveChanges; a dialog
// box (a top-level window of kind 0xB03) that holds the pane with OK and
// Cancel and runs the modal loop; entry functions that build a box on an
// owner, run it and tell whether the user confirmed. Also the vertical tab
// container of the property sheets and the graph settings.
//
// Geometry is given in pixels of a 96 dots-per-inch display and scaled to
// the display (utilkit::ScaleToDisplay, truncated) before it reaches the
// framework. Controls that the framework sizes by their font (buttons,
// check boxes, radio buttons, combo boxes) are given height 0 and take the
// dialog layer's line heights below.
//
// Ownership: a pane or a box makes its controls with new through Make and
// keeps them; Done ends them and the destructor frees them. The caller of a
// box makes it with new, runs it and disposes of it with Done and delete
// (RunBox does all of it). A pane keeps pointers to the caller's records,
// never copies, and writes them only in SaveChanges; the box writes
// nothing itself. Threads: GUI thread only, inside the framework's modal
// loop. Errors: input a pane refuses is told in a message box by the pane,
// and a validating box stays open until the input is accepted or Cancel.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "dv_grid/gr_dta.h"
#include "utilkit/rect.h"
#include "views/vcont.h"
#include "views/vcore.h"
#include "views/vwin.h"

namespace sw_dlg {

// The window kind of every dialog box of the table (title, frame, dialog).
inline constexpr std::uint32_t kDialogKind = 0xB03;
// The commands a vertical tab container sends to the page it leaves and
// to the page it shows.
enum : std::uint32_t { cmPageLeave = 3100, cmPageShow = 3101 };
// The line heights (96 dpi) of the controls given height 0.
inline constexpr std::int32_t kButtonHeight = 23;
inline constexpr std::int32_t kCheckHeight = 17;
inline constexpr std::int32_t kComboHeight = 21;

// A rectangle of 96-dpi pixels scaled to the display; a height of 0 takes
// the line height given first.
vcore::TRect Scaled(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                    std::int32_t lineHeight = kButtonHeight);
// A caller's rectangle as the framework's.
inline vcore::TRect ToView(const vcom::CRect& r) { return vcore::TRect{r.x, r.y, r.width, r.height}; }

// The views a pane or a box made and handed to the framework.
class CMadeViews {
 public:
  template <class T>
  T* Make() {
    T* view = new T;
    made_.emplace_back(view);
    return view;
  }
  // Ends every view made (the last made first).
  void EndAll();

 private:
  std::vector<std::unique_ptr<view::CView>> made_;
};

// An option pane: the node view that holds a dialog's controls.
class COptionPane : public view::CDBNodeView {
 public:
  void Done() override;
  // Refreshes the controls from the records (a sheet shows the page again).
  virtual void ReInit() {}
  // Writes the controls into the caller's records; FALSE when the pane
  // refuses the input (after telling the user why).
  virtual bool SaveChanges() { return true; }

 protected:
  template <class T>
  T* Make() {
    return made_.Make<T>();
  }
  CMadeViews made_;
};

// The dialog box: the window, OK and Cancel, the close rule and the loop.
class CDialogBox : public vwin::CWindow {
 public:
  // The window at the rectangle's position, its client area w x h (96 dpi,
  // scaled), kind 0xB03 (unless another is given) and the title (CP1250).
  void InitBox(const vcom::CRect& rect, std::int32_t w, std::int32_t h, const char* title,
               std::uint32_t kind = kDialogKind);
  // OK (command 4, the default button) and Cancel (5), both w wide, at
  // (okX, okY) and (cancelX, cancelY), registered into holder.
  void AddButtons(view::CNodeView* holder, std::int32_t okX, std::int32_t okY, std::int32_t cancelX,
                  std::int32_t cancelY, std::int32_t w);
  // The two buttons one above the other at x.
  void AddButtons(view::CNodeView* holder, std::int32_t x, std::int32_t okY, std::int32_t cancelY, std::int32_t w) {
    AddButtons(holder, x, okY, x, cancelY, w);
  }
  // A dialog body over the client area, registered in the window: the
  // controls of a box without a pane stand in it, which gives Enter,
  // Escape and Tab their dialog meaning.
  view::CDBNodeView* MakeBody();
  // A close request (33) of a command kind becomes a posted Cancel (5).
  void ReceiveEvent(vcore::TEvent* event) override;
  // Runs the modal loop until OK or Cancel; on OK asks Accept, and a
  // validating box runs on while Accept refuses. Gives 4 or 5.
  std::uint32_t Exec() override;
  void Done() override;
  vcont::CButton* OK = nullptr;
  vcont::CButton* Cancel = nullptr;

 protected:
  // Told when the loop ended with OK: TRUE accepts (the base: TRUE).
  virtual bool Accept() { return true; }
  template <class T>
  T* Make() {
    return made_.Make<T>();
  }
  bool validating_ = false;
  CMadeViews made_;
};

// A dialog box holding one pane: OK calls the pane's SaveChanges (whose
// answer keeps a validating box open).
class CPaneBox : public CDialogBox {
 public:
  COptionPane* Pane() const { return pane_; }

 protected:
  // Makes the pane on the box's client area and registers it first.
  template <class P>
  P* MakePane() {
    P* pane = Make<P>();
    pane_ = pane;
    return pane;
  }
  // The rectangle a pane covers: the client area.
  vcom::CRect PaneRect();
  // Registers the pane after its Init (first, or at the end).
  void RegisterPane(bool first = true);
  bool Accept() override;

 private:
  COptionPane* pane_ = nullptr;
};

// Builds a box with new, Init (the rectangle and the arguments), runs it
// with RunModal(box, 0) on the owner (Exec alone without an owner), ends
// it with Done and frees it: the modal result (4 or 5).
template <class Box, class... Args>
std::uint32_t RunBoxAt(view::CNodeView* owner, const vcom::CRect& rect, Args&&... args) {
  std::unique_ptr<Box> box(new Box);
  box->Init(rect, std::forward<Args>(args)...);
  const std::uint32_t result = owner ? owner->RunModal(box.get(), view::rmAsIs) : box->Exec();
  box->Done();
  return result;
}
// The same on a zero rectangle, as the entry functions build their boxes.
template <class Box, class... Args>
std::uint32_t RunBox(view::CNodeView* owner, Args&&... args) {
  return RunBoxAt<Box>(owner, vcom::CRect(), std::forward<Args>(args)...);
}

// The vertical tab container of the property sheets: a choice in its tab
// list sends cmPageLeave (kind 0x1000) to the page shown, switches the
// page and sends cmPageShow to the page shown then; a missing page is
// skipped.
class CVTabContainer : public vcont::CTabContainer {
 public:
  void ReceiveEvent(vcore::TEvent* event) override;
};

}  // namespace sw_dlg
