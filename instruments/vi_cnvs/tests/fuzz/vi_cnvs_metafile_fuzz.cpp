// Fuzz target: a whole metafile import into a drawing view. The input is
// the file (an enhanced metafile, a Windows metafile or one with a
// placeable header, whatever its bytes say). What must hold: the load
// neither crashes nor leaks, the records read stay within what the bytes
// can frame, the objects made stay within what the bytes can describe,
// no record is ignored that was not read, and the
// drawing made writes itself as a drawing stream.
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_draw.h"
#include "vi_cnvsi/metafile_reader.h"
#include "vi_cnvso/drawing_view.h"
#include "views/vstream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static qk_fuzz::Folder files("qk_vi_cnvs_metafile_files");
  (void)vi_cnvs_fuzz::Setup("qk_vi_cnvs_metafile");
  const std::string path = files.dir + "/input.emf";
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));

  vi_cnvso::CDrawingView view;
  {
    vi_cnvsi::CMetafileReader reader;
    const bool ok = reader.Load(&view.Objects, nullptr, qk::DWORD(path.size()), path.c_str(), nullptr);
    qk::DWORD read = 0, ignored = 0, errors = 0;
    reader.GetCounts(read, ignored, errors);
    // A record takes 8 bytes at least; the translation of a Windows
    // metafile makes at most one record of each 6 bytes, plus the header
    // and the end.
    QK_FUZZ_CHECK(read <= size / 6 + 2);
    QK_FUZZ_CHECK(ignored <= read);
    QK_FUZZ_CHECK(errors <= read + size);
    QK_FUZZ_CHECK(view.Objects.count <= size + 1);
    QK_FUZZ_CHECK(ok || view.Objects.count == 0 || read > 0);
    reader.Clear();
  }
  vstream::CMemoryStream s;
  QK_FUZZ_CHECK(view.WriteDrawing(s));
  view.Clear();
  return 0;
}
