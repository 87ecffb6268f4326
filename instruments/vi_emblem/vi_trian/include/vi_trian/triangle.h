// The triangle symbol (vi_trian::CTriangle): the shape design of vi_emblem/shape.h
// drawn as a triangle whose base lies on one side (side_mode), its palette page and its module initialiser.
//
// Threads: the GUI thread. Errors: as the symbol skeleton's.
#pragma once

#include "vi_emblem/shape.h"

namespace vi_trian {

// side_mode: the side the triangle's base lies on.
inline constexpr qk::DWORD smDown = 0;
inline constexpr qk::DWORD smLeft = 1;
inline constexpr qk::DWORD smUp = 2;
inline constexpr qk::DWORD smRight = 3;
extern const vi_emblem::TSymbolModeTable kSideModes;
// The vertices of a triangle of w x h by side mode.
void Vertices(qk::DWORD sideMode, qk::INT w, qk::INT h, qk::INT (&xs)[3], qk::INT (&ys)[3]);

class CTriangle : public vi_emblem::CShape {
 public:
  CTriangle();
  qk::DWORD side_mode = smDown;

  void ResetDefaults() override;

 protected:

  void Fill(qk::INT w, qk::INT h, bool outline) override;
  void Outline(qk::INT w, qk::INT h) override;
  TEntry ReadOwnEntry(qk::DWORD high, char* err, const char* word) override;
  void DescribeOwn(qk_desc::CPropertiesEnumerator* e) override;
};

}  // namespace vi_trian
