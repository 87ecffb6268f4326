// The rounded_box symbol (vi_rbox::CRoundedBox): the shape design of vi_emblem/shape.h
// drawn as a rectangle with rounded corners (radius), its palette page and its module initialiser.
//
// Threads: the GUI thread. Errors: as the symbol skeleton's.
#pragma once

#include "vi_emblem/shape.h"

namespace vi_rbox {

inline constexpr qk::INT kDefaultRadius = 8;

class CRoundedBox : public vi_emblem::CShape {
 public:
  CRoundedBox();
  qk::INT radius = kDefaultRadius;
  qk::DWORD radiusConstant = qk_vinst::kLiteralConst;

  void ResetDefaults() override;

 protected:

  void Fill(qk::INT w, qk::INT h, bool outline) override;
  void Outline(qk::INT w, qk::INT h) override;
  TEntry ReadOwnEntry(qk::DWORD high, char* err, const char* word) override;
  void DescribeOwn(qk_desc::CPropertiesEnumerator* e) override;
};

}  // namespace vi_rbox
