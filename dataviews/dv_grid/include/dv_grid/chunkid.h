// The chunk identifier readers that every chunked document of the system
// (the table file, its frames, the graph document, the spreadsheet
// editor's settings) takes its next identifier with.
//
// Threads: the stream's. Errors: never raised; a short read or a stream
// error reads as the group end ".NIL".
#pragma once

#include "dv_grid/gr_const.h"
#include "views/vstream.h"

namespace sw_dlg {

// The next four bytes as an identifier; ".NIL" after a failed or short read
// (the position then stands where the stream left it).
gr_const::TStr3_ GetId(vstream::CStream& s);
// TRUE, and behind the identifier, when the next one is id (compared byte
// for byte); else FALSE with the position as it was.
bool CheckDataId(vstream::CStream& s, const gr_const::TStr3_& id);

}  // namespace sw_dlg
