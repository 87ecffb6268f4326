// Component libraries: a library of 200 items (each a drawing of 50
// objects of mixed kinds from the kept drawing of the tests, local data
// and two procedures of 2 KB stored compressed) loaded from its file,
// every drawing parsed into objects and every text decoded, against one
// buffered read of the same file's bytes and inflating the same texts
// stored with zlib at level 6.
#include <benchmark/benchmark.h>
#include <zlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "drawlib/library.h"
#include "headless_framework.h"
#include "ratio.h"
#include "vi_cnvso/drawing_view.h"
#include "vi_cnvso/stream_format.h"
#include "views/vstream.h"

namespace cnvs_library_bench {

// Writes a library file once during setup and then times reading it back in two ways. The setup
// object builds the items in memory, saves them to a temporary file and keeps the same texts
// deflated by zlib. The library side loads the file through a new library object on every pass;
// the plain side reads the bytes and inflates the kept texts into one reused buffer.
constexpr int kItems = 200;
constexpr std::size_t kObjectsPerDrawing = 50;
constexpr std::size_t kProcedureBytes = 2048;

// Returns an empty vector when the file cannot be opened; a read error ends the loop just as the
// end of the file does.
std::vector<std::uint8_t> ReadWhole(const std::string& path) {
  std::vector<std::uint8_t> b;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::uint8_t chunk[1 << 16];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) b.insert(b.end(), chunk, chunk + n);
    std::fclose(f);
  }
  return b;
}

// A procedure text of about 2 KB, different for each item.
std::string ProcedureText(int item, int which) {
  std::string t = "procedure P" + std::to_string(which) + "();\r\nbegin\r\n";
  for (int line = 0; t.size() < kProcedureBytes; ++line)
    t += "  level" + std::to_string((item + line) % 17) + " = level + " + std::to_string(line * which + item) +
         ";\r\n";
  return t + "end_procedure;\r\n";
}

struct TLibraryFile {
  std::string Path;
  std::vector<std::vector<std::uint8_t>> Deflated;  // the same texts, zlib level 6
  std::vector<uLong> Sizes;
  std::vector<std::uint8_t> Out;

  TLibraryFile() {
    // The process number keeps the files of runs going on at the same time apart.
    Path = "/tmp/qk_bench_library_" + std::to_string(::getpid()) + ".ldr";
    // The drawing: the kept drawing's objects, repeated to 50.
    const std::vector<std::uint8_t> file = ReadWhole(QK_CNVS_DATA_DIR "/drawings/every_kind.vd");
    vstream::CMemoryStream s;
    // The stream begins after the file header, as ReadDrawing is told the version by its argument.
    s.Init(file.data() + vi_cnvso::kFileHeaderSize, std::uint32_t(file.size() - vi_cnvso::kFileHeaderSize));
    vi_cnvso::CDrawingView kept;
    kept.ReadDrawing(&s, vi_cnvso::kVersionCurrent);
    vi_cnvso::CDrawingView fifty;
    fifty.Width = kept.Width;
    fifty.Height = kept.Height;
    // Goes over the kept objects again and again until there are 50: with 12 of them, four full
    // passes and 2 from a fifth. The test for an empty list keeps this from running forever.
    // Objects are cloned because each carries its own list link and so can be in only one list.
    while (fifty.Objects.count < kObjectsPerDrawing && kept.Objects.count > 0)
      for (vlist::CBListElem* e = kept.Objects.first; e && fifty.Objects.count < kObjectsPerDrawing; e = e->next)
        fifty.Objects.Append(static_cast<vi_cnvso::CDrawObject*>(e)->Clone());
    vstream::CMemoryStream drawing;
    fifty.WriteDrawing(drawing);
    // The drawing has been written to its stream by now, so the objects are no longer needed.
    kept.Clear();
    fifty.Clear();
    drawlib::CLibrary library;
    library.Items = new vlist::CList;
    library.SetTitle(5, "Bench");
    const std::string local = "var\r\n  level : real;\r\n  count : integer;\r\nend_var;\r\n";
    for (int i = 0; i < kItems; ++i) {
      auto* item = new drawlib::CLibraryItem;
      // Every item gets its own copy of the same drawing bytes; only the procedures and the
      // identifier differ.
      item->Drawing.assign(drawing.Data(), drawing.Data() + drawing.Size());
      drawlib::CLibrary::NewUuid(item->Identifier);
      item->LocalData.assign(local.begin(), local.end());
      // Three texts for each item, the local data and two procedures, which makes 600 deflated
      // texts in all.
      std::vector<std::string> texts{local};
      for (int p = 1; p <= 2; ++p) {
        const std::string t = ProcedureText(i, p);
        item->AddProcedure(("P" + std::to_string(p) + "#").c_str(), t.data(), qk::DWORD(t.size()));
        texts.push_back(t);
      }
      for (const std::string& t : texts) {
        // The buffer starts at zlib's worst case size; compress2 then sets n to the length used
        // and the resize cuts the rest.
        uLongf n = compressBound(uLong(t.size()));
        std::vector<std::uint8_t> z(n);
        compress2(z.data(), &n, reinterpret_cast<const Bytef*>(t.data()), uLong(t.size()), 6);
        z.resize(n);
        Deflated.push_back(std::move(z));
        Sizes.push_back(uLong(t.size()));
      }
      library.Items->Append(item);
    }
    vstream::CMemoryStream out;
    library.Write(out);
    if (std::FILE* f = std::fopen(Path.c_str(), "wb")) {
      std::fwrite(out.Data(), 1, out.Size(), f);
      std::fclose(f);
    }
    // 8192 bytes, far above the longest text of about 2100, and allocated once so that the timed
    // loop does not allocate it.
    Out.resize(kProcedureBytes * 4);
  }
  ~TLibraryFile() { std::remove(Path.c_str()); }

  void OursLoad() {
    // A new library on each pass, so nothing loaded earlier can be reused; its destruction is part
    // of the measured time.
    drawlib::CLibrary l;
    l.SetPath(qk::DWORD(Path.size()), Path.c_str());
    benchmark::DoNotOptimize(l.Load());
    benchmark::DoNotOptimize(l.Items);
  }
  void TheirsReadInflate() {
    const std::vector<std::uint8_t> bytes = ReadWhole(Path);
    benchmark::DoNotOptimize(bytes.data());
    for (std::size_t i = 0; i < Deflated.size(); ++i) {
      // Set anew for every text, because uncompress takes the capacity in n and replaces it with
      // the length written.
      uLongf n = uLongf(Out.size());
      uncompress(Out.data(), &n, Deflated[i].data(), uLong(Deflated[i].size()));
      benchmark::DoNotOptimize(Out.data());
    }
  }
};

TLibraryFile& LibraryFile() {
  static TLibraryFile* f = [] {
    // Must come before the constructor below, which creates drawing objects.
    vi_basic_bench::StartHeadlessFramework();
    return new TLibraryFile;
  }();
  return *f;
}

void BM_LibraryLoad(benchmark::State& state) {
  for (auto _ : state) LibraryFile().OursLoad();
}
BENCHMARK(BM_LibraryLoad);

void BM_ReadAndInflate(benchmark::State& state) {
  for (auto _ : state) LibraryFile().TheirsReadInflate();
}
BENCHMARK(BM_ReadAndInflate);

QK_RATIO("library_load_vs_read_inflate", [] { LibraryFile().OursLoad(); }, [] { LibraryFile().TheirsReadInflate(); });

}  // namespace cnvs_library_bench
