// The colour sets of the history graph and chart (vi_solidgra/colorset.h).
#include "vi_solidgra/colorset.h"

#include <algorithm>
#include <cstring>

#include "qk_3d_/keywords.h"
#include "qk_msg_/texts.h"
#include "qk_vinst/description.h"
#include "rtbase/str.h"
#include "vi_3dcommon/value.h"
#include "vi_frame/reading.h"

namespace vi_solidgra {

namespace {

// The state of a colour block's rule when a colour differs from its
// default (written and shown open).
constexpr std::uint64_t kChangedSet = 0x80000000u | qk_vinst::rfDefined;

// Answers the place of a name in the set, which is also its place in the colour arrays, or -1. The
// result is signed for that reason, and callers test it before indexing.
qk::INT IndexOf(const TColorSet& s, DWORD high, const char* name) {
  for (DWORD k = 0; k < s.Count; ++k)
    if (rtbase::StrCompare(high, name, vi_frame::TextHigh(s.Names[k]), s.Names[k]) == 0)
      return qk::INT(k);
  return -1;
}

} // namespace

void ResetColorSet(qk_3d::C3DInstrument& i, const TColorSet& s) {
  vi_3dcommon::TInstrumentLock lock(i);
  std::copy(s.Defaults, s.Defaults + s.Count, s.Colors);
  std::copy(s.BlinkDefaults, s.BlinkDefaults + s.Count, s.BlinkColors);
  *s.BlinkShown = false;
  // Entry 0 is the background, and the normal set is in force by now, so its background is the one
  // to show.
  vi_3dcommon::ShowColor(i, s.Colors[0]);
}

// Reads entries until the end word, which may come at once. Colours not named keep what they had,
// so the caller resets the set first; a name given twice keeps the last colour.
bool ReadColorSet(qk_3d::C3DInstrument& i, DWORD high, char* err, bool blink, const TColorSet& s) {
  if (!i.ReadBlockStart(high, err)) return false;
  const char* endWord = blink ? qk_3d_::kwEND_BLINK_COLORS : qk_3d_::kwEND_COLORS;
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(i, high, err, word)) return false;
    if (std::strcmp(word, endWord) == 0) return i.ReadSemicolon(high, err);
    const qk::INT k = IndexOf(s, DWORD(std::strlen(word)), word);
    if (k < 0) return vi_frame::RefuseUnknownKeyword(high, err);
    DWORD color = 0;
    if (!i.ReadEquColor(high, err, color)) return false;
    // Taken for each entry after its text has been parsed, so the lock is not held while the
    // source is being read.
    vi_3dcommon::TInstrumentLock lock(i);
    (blink ? s.BlinkColors : s.Colors)[k] = color;
    if (!blink && k == 0) vi_3dcommon::ShowColor(i, color);
  }
}

// An unknown name changes no colour and reports nothing. The view is invalidated after the lock is
// released.
void SetSetColor(qk_3d::C3DInstrument& i, const TColorSet& s, DWORD nameHigh, const char* name,
                 bool blink, DWORD color) {
  const qk::INT k = IndexOf(s, nameHigh, name);
  if (k >= 0) {
    vi_3dcommon::TInstrumentLock lock(i);
    (blink ? s.BlinkColors : s.Colors)[k] = color;
    if (k == 0) vi_3dcommon::ShowColor(i, color);
  }
  i.InvalidateView();
}

// The blink argument selects the set to read, whichever set is shown at the moment; an unknown
// name yields kNoColor.
DWORD GetSetColor(qk_3d::C3DInstrument& i, const TColorSet& s, DWORD nameHigh, const char* name,
                  bool blink) {
  const qk::INT k = IndexOf(s, nameHigh, name);
  if (k < 0) return vi_3dcommon::kNoColor;
  vi_3dcommon::TInstrumentLock lock(i);
  return (blink ? s.BlinkColors : s.Colors)[k];
}

void BlinkSet(qk_3d::C3DInstrument& i, const TColorSet& s, bool on) {
  {
    vi_3dcommon::TInstrumentLock lock(i);
    *s.BlinkShown = on;
    // Active reads the flag just written, so this is the background of the set being switched to.
    // Swapping the two lines would show the old one.
    vi_3dcommon::ShowColor(i, s.Active()[0]);
  }
  // The qualified name is essential: a virtual call would reach CGLGraph::Blink, which calls
  // BlinkSet again without end.
  i.qk_vinst::CInstrument::Blink(on);
  i.InvalidateView();
}

// The answer tells the caller whether the part was one of the two colour blocks; on false
// CGLGraph::DescribeProperties goes on with its own entries.
bool DescribeColorSet(qk_3d::C3DInstrument& i, qk_desc::CPropertiesEnumerator* e, DWORD part,
                      const TColorSet& s) {
  if (part != vi_3dcommon::kPartColors && part != vi_3dcommon::kPartBlinkColors) return false;
  const bool blink = part == vi_3dcommon::kPartBlinkColors;
  using vi_frame::TextHigh;
  for (DWORD k = 0; k < s.Count; ++k)
    i.DescribeKeywordEquColor(e, TextHigh(s.Names[k]), s.Names[k], TextHigh(s.Hints[k]), s.Hints[k],
                              (blink ? s.BlinkColors : s.Colors)[k],
                              (blink ? s.BlinkDefaults : s.Defaults)[k]);
  return true;
}

void DescribeColorSetGroups(qk_3d::C3DInstrument& i, qk_desc::CPropertiesEnumerator* e,
                            const TColorSet& s) {
  using vi_frame::TextHigh;
  // Each block is compared with its own defaults, so one changed grid colour in the normal set
  // marks the colours block and leaves the blink block unmarked.
  const bool changed = !std::equal(s.Colors, s.Colors + s.Count, s.Defaults);
  const bool blinkChanged = !std::equal(s.BlinkColors, s.BlinkColors + s.Count, s.BlinkDefaults);
  i.Rule(qk_desc::stBlock, vi_3dcommon::kPartColors, TextHigh(qk_3d_::kwCOLORS), qk_3d_::kwCOLORS,
         TextHigh(qk_msg_::_Color_settings), qk_msg_::_Color_settings, changed ? kChangedSet : 0,
         qk_desc::eaNone, 0, "", nullptr, e);
  i.Rule(qk_desc::stBlock, vi_3dcommon::kPartBlinkColors, TextHigh(qk_3d_::kwBLINK_COLORS),
         qk_3d_::kwBLINK_COLORS, TextHigh(qk_msg_::_Blink_color_settings),
         qk_msg_::_Blink_color_settings, blinkChanged ? kChangedSet : 0, qk_desc::eaNone, 0, "",
         nullptr, e);
}

} // namespace vi_solidgra
