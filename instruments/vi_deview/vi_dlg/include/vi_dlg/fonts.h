// The fonts a viewer's chart model holds references to: the fonts its
// source and settings readers made (the framework's shared, counted
// fonts). The keeper gives them back when the model ends; a copy of a
// model takes references of its own, so either may end first.
//
// Ownership: the keeper owns one reference per font it took. Threads: GUI
// thread. Errors: none; a null font is not kept.
#pragma once

#include <vector>

#include "views/vgr.h"

namespace vi_dlg {

class CFontKeeper {
 public:
  CFontKeeper() = default;
  CFontKeeper(const CFontKeeper&) = delete;
  CFontKeeper& operator=(const CFontKeeper&) = delete;
  ~CFontKeeper() { Release(); }

  // Stores a font the caller holds a reference of into a field; the keeper
  // keeps that reference.
  void Take(vgr::HFONT& field, vgr::HFONT font);
  // The other keeper takes a reference of every font this one holds.
  void ShareInto(CFontKeeper& other) const;
  // Hands every reference this keeper holds over to the other one (this
  // one ends empty): for a copy whose fields the other model takes over,
  // so that the fonts the copy made live on with the fields that name them.
  void MoveInto(CFontKeeper& other);
  void Release();

 private:
  std::vector<vgr::HFONT> fonts_;
};

}  // namespace vi_dlg
