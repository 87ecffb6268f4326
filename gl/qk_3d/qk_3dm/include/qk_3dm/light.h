// The material and light module of the 3D support library: the lights an
// instrument carries, the entries of its material list, and the module's
// run-once initialiser.
//
// The lights are the scene library's light set; the reading, describing
// and writing of the instrument's "lights" entries build on it here. A
// material list entry is the list element the section reader fills.
//
// Ownership: an instrument owns its lights and its material list entries.
// Threads: the GUI thread; the render thread reads the lights while it
// draws a frame of the instrument. Errors: none.
#pragma once

#include "glview/gllight.h"
#include "utilkit/list.h"

namespace qk_3dm {

// The eight lights of a 3D instrument.
class CInstrumentLight : public glview::CLight {};

// One material of an instrument's section.
class CMatListElem : public vlist::CListElem {};

// What the inspector shows of an instrument's materials.
class CMaterialInfo;

// The module's run-once initialiser: the modules it uses, then nothing of
// its own yet.
void Init_();
// How many times Init_ ran its chain (for tests).
unsigned InitChainRuns();

}  // namespace qk_3dm
