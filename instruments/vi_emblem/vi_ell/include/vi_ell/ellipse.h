// The ellipse symbol (vi_ell::CEllipse): the shape design of vi_emblem/shape.h
// drawn as an ellipse in its rectangle, its palette page and its module initialiser.
//
// Threads: the GUI thread. Errors: as the symbol skeleton's.
#pragma once

#include "vi_emblem/shape.h"

namespace vi_ell {

class CEllipse : public vi_emblem::CShape {
 public:
  CEllipse();

 protected:

  void Fill(qk::INT w, qk::INT h, bool outline) override;
  void Outline(qk::INT w, qk::INT h) override;
};

}  // namespace vi_ell
