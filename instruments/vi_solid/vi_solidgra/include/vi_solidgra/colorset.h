// The colour sets of the history graph and chart: a normal and a blink
// set of named colours (entry 0 the background), which of them is shown,
// and what the instrument does with them: the colour blocks of the
// section, InstrumentSetColor and InstrumentGetColor by name, the blink
// switch, and the description of the two blocks and their entries.
//
// Ownership: the set refers to the instrument's arrays and texts, which
// outlive it. Threads: the GUI thread; the colours are written and read
// under the instrument's lock. Errors: the block reader answers false with
// the core's message ("Neznámé klíčové slovo" for a name of no colour).
#pragma once

#include "qk/types.h"
#include "qk_3d/instrument.h"

namespace vi_solidgra {

using qk::DWORD;

struct TColorSet {
  const char* const* Names;
  const char* const* Hints;
  const DWORD* Defaults;
  const DWORD* BlinkDefaults;
  DWORD Count;
  DWORD* Colors;      // under CS
  DWORD* BlinkColors; // under CS
  bool* BlinkShown;   // under CS
  // The set in force (the caller holds CS).
  const DWORD* Active() const { return *BlinkShown ? BlinkColors : Colors; }
};

// The set back to its defaults, the normal one shown.
void ResetColorSet(qk_3d::C3DInstrument& i, const TColorSet& s);
// "colors ; name = colour ; ... end_colors ;" (blink: the blink block).
bool ReadColorSet(qk_3d::C3DInstrument& i, DWORD high, char* err, bool blink, const TColorSet& s);
void SetSetColor(qk_3d::C3DInstrument& i, const TColorSet& s, DWORD nameHigh, const char* name,
                 bool blink, DWORD color);
DWORD GetSetColor(qk_3d::C3DInstrument& i, const TColorSet& s, DWORD nameHigh, const char* name,
                  bool blink);
void BlinkSet(qk_3d::C3DInstrument& i, const TColorSet& s, bool on);
// The entries of part 17 (colours) or 18 (blink colours); false for
// another part.
bool DescribeColorSet(qk_3d::C3DInstrument& i, qk_desc::CPropertiesEnumerator* e, DWORD part,
                      const TColorSet& s);
// The two blocks of the class's page, marked changed when a colour
// differs from its default.
void DescribeColorSetGroups(qk_3d::C3DInstrument& i, qk_desc::CPropertiesEnumerator* e,
                            const TColorSet& s);

} // namespace vi_solidgra
