// The box symbol (vi_box::CBox): the shape design of vi_emblem/shape.h
// drawn as a rectangle, its palette page and its module initialiser.
//
// Threads: the GUI thread. Errors: as the symbol skeleton's.
#pragma once

#include "vi_emblem/shape.h"

namespace vi_box {

class CBox : public vi_emblem::CShape {
 public:
  CBox();

 protected:
  bool BackgroundAlways() const override { return false; }
  void Fill(qk::INT w, qk::INT h, bool outline) override;
  void Outline(qk::INT w, qk::INT h) override;
};

}  // namespace vi_box
