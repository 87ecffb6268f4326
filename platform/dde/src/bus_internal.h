// What the atom table and the bus tell each other: a reference of an atom
// was deleted by the process's code (the bus lets go of a linked copy), and
// the bus's own deletions, which must not be reported back.
#pragma once

#include "dde/dde.h"

namespace w32::ddebus {

// Called by GlobalDeleteAtom after a reference went.
void AtomDeleted(ATOM atom);
// Takes back one reference without telling the bus.
void DeleteAtomQuietly(ATOM atom);

}  // namespace w32::ddebus
