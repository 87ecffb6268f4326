// The knee symbol (vi_knee::CKnee): a run/stop symbol of
// vi_emblem/runstop.h drawn as a pipe fitting in one of fourteen forms
// (elbows, tees and the cross, with square or rounded joints) in one of
// six styles (shaded, lines or flat, each with or without flanges at the
// open ends), in its run or its stop colours; the five drawing primitives
// the forms are made of (a shaded band, flanges, arms with a curved inner
// end, a bend round a corner and a straight body); its palette page and
// its module initialiser.
//
// Threads: the GUI thread. Errors: as the run/stop symbols'.
#pragma once

#include "vi_emblem/runstop.h"
#include "vi_emblem/shadow.h"

namespace vi_knee {

// Forms (mode).
inline constexpr qk::DWORD mdLeftUp = 0;
inline constexpr qk::DWORD mdLeftDown = 1;
inline constexpr qk::DWORD mdRightUp = 2;
inline constexpr qk::DWORD mdRightDown = 3;
inline constexpr qk::DWORD mdLeftUpRight = 4;
inline constexpr qk::DWORD mdLeftDownRight = 5;
inline constexpr qk::DWORD mdLeftUpDown = 6;
inline constexpr qk::DWORD mdRightUpDown = 7;
inline constexpr qk::DWORD mdCross = 8;
inline constexpr qk::DWORD mdLeftUpRightRound = 9;
inline constexpr qk::DWORD mdLeftDownRightRound = 10;
inline constexpr qk::DWORD mdLeftUpDownRound = 11;
inline constexpr qk::DWORD mdRightUpDownRound = 12;
inline constexpr qk::DWORD mdCrossRound = 13;
inline constexpr qk::DWORD kForms = 14;
// Styles (content).
inline constexpr qk::DWORD cnShadedFlanges = 0;
inline constexpr qk::DWORD cnShaded = 1;
inline constexpr qk::DWORD cnLineShadedFlanges = 2;
inline constexpr qk::DWORD cnLineShaded = 3;
inline constexpr qk::DWORD cnFlatFlanges = 4;
inline constexpr qk::DWORD cnFlat = 5;
inline constexpr qk::DWORD kStyles = 6;
// From this size on (both sides) the line styles draw three shadow lines.
inline constexpr qk::INT kLargeSide = 48;
// The flange caps of the shaded style, whatever the knee's size.
inline constexpr qk::INT kCapWidth = 6;
inline constexpr qk::INT kFlangeRadius = 3;

// The corners of the instrument, by the sides they join.
enum class TCorner { TopLeft, TopRight, BottomLeft, BottomRight };
// Open ends.
struct TEnds {
  bool Top, Left, Bottom, Right;
};

class CKnee : public vi_emblem::CRunStop {
 public:
  CKnee();

  vi_emblem::CShadowGenerator shadow;
  qk::DWORD content = cnShadedFlanges;

  void ResetDefaults() override;
  void PaintView() override;

  // The form's open ends.
  static TEnds OpenEnds(qk::DWORD mode);

  // The primitives, in the current colours (public for the geometry
  // tests).
  void ShadedBand(qk::INT x, qk::INT y, qk::INT bw, qk::INT bh, bool horizontal);
  void Flanges(const TEnds& ends);
  void Arms(const TEnds& arms);
  void Bend(TCorner corner, bool reverse, bool ringBorder, bool ringOnly, bool arcsOnly);
  void StraightBody(bool horizontal);

 protected:
  TEntry ReadClassEntry(qk::DWORD high, char* err, const char* word) override;
  void DescribeClassEntries(qk_desc::CPropertiesEnumerator* e) override;
  void React() override;

 private:
  bool ShadedStyle() const { return content == cnShadedFlanges || content == cnShaded; }
  bool LineStyle() const { return content == cnLineShadedFlanges || content == cnLineShaded; }
  bool Large() const { return Rect.w >= kLargeSide && Rect.h >= kLargeSide; }
  qk::INT X(qk::INT k) const;
  qk::INT Y(qk::INT k) const;
  qk::INT X16(qk::INT k) const;
  qk::INT Y16(qk::INT k) const;
  void Corner(TCorner corner, qk::INT& cx, qk::INT& cy, qk::INT& px, qk::INT& py) const;
  void PaintRunStraight(qk::DWORD form);
  void PaintRunRound(qk::DWORD form);
  void ShadowLine(qk::INT x1, qk::INT y1, qk::INT x2, qk::INT y2, qk::DWORD ink);
  void ArcSet(qk::INT cx, qk::INT cy, bool reverse);

  qk::DWORD base_ = 0, top_ = 0, bottom_ = 0, ink_ = 0;
};

}  // namespace vi_knee
