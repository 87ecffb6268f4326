// The busy window: a small box with a title and two lines of text that
// long operations of the compiler show while they run. The runtime
// services draw it; until a display is registered (SetBusyDisplay) the
// calls change nothing, so a headless process runs the same code.
//
// Threads: the GUI thread. Ownership: the registered display belongs to
// whoever set it and must outlive its registration.
#pragma once

#include "qk/types.h"

namespace qk_serv {

// What draws the busy window.
class IBusyDisplay {
 public:
  virtual ~IBusyDisplay() = default;
  virtual void Show(const char* title, const char* text) = 0;
  virtual void SetText(const char* text) = 0;
  virtual void SetText2(const char* text) = 0;
  virtual void Close() = 0;
  // Advances the animation when its frame time has come.
  virtual void Animate() {}
};

// The display in use (null: none).
IBusyDisplay* GetBusyDisplay();
void SetBusyDisplay(IBusyDisplay* display);

// Opens the box with its title and first line.
void MakeBusyInfo(const char* title, const char* text);
// Advances the box's animation.
void UpdateBusyInfo();
// Replaces the first line.
void UpdateNewTextBusyInfo(const char* text);
// Replaces the second line ("" empties it).
void SetText2BusyInfo(const char* text);
// Closes the box.
void DoneBusyInfo();

}  // namespace qk_serv
