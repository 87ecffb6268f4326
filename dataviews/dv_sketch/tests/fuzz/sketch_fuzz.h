// What the drawing's fuzz targets share: the framework started once on an
// empty run folder, a drawing made and ended for one input, and the round
// trip of a drawing that opened: its native image is as long as the
// document says, and reading that image and writing it once more gives
// the same bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dv_sketch/dv_sketch.h"
#include "qk_fuzz.h"
#include "views/vcore.h"
#include "views/view.h"

namespace sketch_fuzz {

inline void StartViews() {
  static const bool ready = [] {
    setenv("QK_HEADLESS", "1", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const bool started = view::Init_();
    // The DataView registry loads and unloads the run folder's libraries
    // when it starts; an empty folder keeps their counters from vanishing
    // under the fuzzer.
    static std::string runFolder = "/tmp/qk_fuzz_sketch_XXXXXX";
    if (mkdtemp(runFolder.data()) != nullptr) vcore::SetRunPath(runFolder);
    dv_sketch::Init_();
    return started;
  }();
  (void)ready;
}

struct Drawing {
  dv_sketch::CPicture* picture = static_cast<dv_sketch::CPicture*>(dv_sketch::InitDataView());
  ~Drawing() {
    vdata::CDataView* v = picture;
    v->Done();
    delete v;
  }
};

inline std::vector<std::uint8_t> Save(dv_sketch::CPicture& p) {
  vstream::CMemoryStream s;
  QK_FUZZ_CHECK(p.SaveDoc(&s));
  QK_FUZZ_CHECK(s.Size() == p.DocSize());
  return {s.Data(), s.Data() + s.Size()};
}

inline void RoundTrip(dv_sketch::CPicture& opened) {
  const std::vector<std::uint8_t> image = Save(opened);
  Drawing second;
  vstream::CMemoryStream again;
  again.Init(image.data(), static_cast<std::uint32_t>(image.size()));
  QK_FUZZ_CHECK(second.picture->OpenDoc(&again));
  QK_FUZZ_CHECK(again.GetPos() == image.size());
  QK_FUZZ_CHECK(Save(*second.picture) == image);
}

// Any bytes read as a drawing document from a memory stream.
inline int ReadDocument(const std::uint8_t* data, std::size_t size) {
  StartViews();
  Drawing first;
  vstream::CMemoryStream in;
  in.Init(data, static_cast<std::uint32_t>(size));
  if (!first.picture->OpenDoc(&in)) {
    QK_FUZZ_CHECK(first.picture->DataEmpty());
    QK_FUZZ_CHECK(first.picture->Objects.count == 0);
    return 0;
  }
  RoundTrip(*first.picture);
  return 0;
}

}  // namespace sketch_fuzz
