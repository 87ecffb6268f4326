// The chunk identifier readers of the chunked documents.
#include "dv_grid/chunkid.h"

#include <cstdint>

namespace sw_dlg {

gr_const::TStr3_ GetId(vstream::CStream& s) {
  gr_const::TStr3_ id = gr_const::cNilId;
  const std::uint32_t n = s.RdBin(4, id.data(), 4);
  if (s.IOresult() != 0 || n != 4) return gr_const::cNilId;
  return id;
}

bool CheckDataId(vstream::CStream& s, const gr_const::TStr3_& id) {
  const std::uint32_t position = s.GetPos();
  if (GetId(s) == id) return true;
  s.Seek(position);
  return false;
}

}  // namespace sw_dlg
