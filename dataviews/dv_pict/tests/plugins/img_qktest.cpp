// A format plug-in for the registry's tests: two open formats and one save
// format through the two enumeration exports.
#include <cstring>

#include "dv_pict/registry.h"

namespace {

// Serves a list of formats one entry a call. The caller passes NilId to get the first entry and
// afterwards the id it got last; NilId comes back when the list is over. Each export hands its own
// table to Step, and nothing is kept between calls but the caller's id.
struct Format {
  vdata::TStr3_ id;
  const char* description;
  std::uint32_t minDepth, maxDepth;
};
constexpr Format kOpen[] = {{{'.', 'Q', 'K', '1'}, "Test one", 1, 8}, {{'.', 'Q', 'K', '2'}, "Test two", 4, 24}};
constexpr Format kSave[] = {{{'.', 'Q', 'K', '1'}, "Test one", 8, 8}};

template <std::size_t N>
void Step(const Format (&list)[N], vdata::TStr3_& id, std::uint32_t descHigh, char* desc, std::uint32_t& minDepth,
          std::uint32_t& maxDepth) {
  std::size_t next = 0;
  if (id != vdata::NilId) {
    // N means no such id: an unknown id ends the walk just as the last one does, whose i + 1 is N
    // too.
    next = N;
    for (std::size_t i = 0; i < N; ++i)
      if (list[i].id == id) next = i + 1;
  }
  if (next >= N) {
    id = vdata::NilId;
    return;
  }
  id = list[next].id;
  std::strncpy(desc, list[next].description, descHigh);
  minDepth = list[next].minDepth;
  maxDepth = list[next].maxDepth;
}

}  // namespace

extern "C" void img_qktest$GetOpenId(vdata::TStr3_& id, std::uint32_t descHigh, char* desc, std::uint32_t& minDepth,
                                     std::uint32_t& maxDepth) {
  Step(kOpen, id, descHigh, desc, minDepth, maxDepth);
}

extern "C" void img_qktest$GetSaveId(vdata::TStr3_& id, std::uint32_t descHigh, char* desc, std::uint32_t& minDepth,
                                     std::uint32_t& maxDepth) {
  Step(kSave, id, descHigh, desc, minDepth, maxDepth);
}
