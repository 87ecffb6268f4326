// Reading the tokens of a generated 10 MB source through a mapped file
// buffer, beside the tape reader's own string reader over the same text.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "qk_comp/buffers.h"
#include "ratio.h"
#include "views/vtape.h"

namespace {

// Generates one text in memory, writes it to a temporary file on first need, and counts its tokens
// through two readers. Both go through CountTokens, so the loop is the same and the difference
// lies in the reader behind it. Text and file are made once and shared by the rounds.
constexpr std::size_t kSourceSize = 10u << 20;

const std::string& Source() {
  static const std::string text = [] {
    // The fixed seed, used with plain remainders, gives the same text on each run, so results can
    // be compared.
    std::mt19937 rng(2026);
    const char* pieces[] = {"begin\r\n", "  x := y + 12.5e3;\r\n", "  (* a comment *)\r\n", "  s := 'text';\r\n",
                            "  a[1..5] <> b;\r\n",  "end_procedure;\r\n", "  value_real = 3.25;\r\n"};
    std::string s;
    // The size is checked before two lines of at most 22 bytes each are added, so the text can
    // pass kSourceSize by up to 43 bytes; the spare 64 avoid a reallocation.
    s.reserve(kSourceSize + 64);
    while (s.size() < kSourceSize) {
      s += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
      s += "  element" + std::to_string(rng() % 100000) + " := 0;\r\n";
    }
    return s;
  }();
  return text;
}

// The source as a file, removed when the program ends.
const std::string& SourcePath() {
  struct TFile {
    std::string path;
    TFile() {
      // The process id keeps benchmarks running at the same time from sharing a file.
      path = (std::filesystem::temp_directory_path() / ("qk_bench_source_" + std::to_string(::getpid()) + ".src"))
                 .string();
      // The temporary stream closes at the end of this statement, so the file is complete before a
      // buffer opens it. Binary mode keeps the line ends as generated.
      std::ofstream(path, std::ios::binary).write(Source().data(), std::streamsize(Source().size()));
    }
    ~TFile() { std::remove(path.c_str()); }
  };
  static const TFile file;
  return file.path;
}

// Stops at the end token, which is not counted, or at the first failed read.
std::uint64_t CountTokens(vtape::CTapeReader& reader) {
  std::uint64_t count = 0;
  std::uint32_t error = 0;
  vtape::TToken token;
  while (reader.ReadToken(error, token, false) && token.Kind != vtape::tkEnd) ++count;
  return count;
}

void FileBufferTokens() {
  qk_comp::CFileBuffer buffer;
  const std::string& path = SourcePath();
  buffer.InitPath(qk::DWORD(path.size()), path.c_str(), qk_comp::fbMapped, 0);
  buffer.PrepareRead();
  buffer.StartReading(false);
  qkbench::Keep(CountTokens(buffer));
  buffer.ReadFinished();
}

void StringReaderTokens() {
  vtape::CStringTapeReader reader(Source());
  qkbench::Keep(CountTokens(reader));
}

void BM_FileBufferTokens(benchmark::State& state) {
  for (auto _ : state) FileBufferTokens();
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(Source().size()));
}
BENCHMARK(BM_FileBufferTokens)->Unit(benchmark::kMillisecond);

void BM_StringReaderTokens(benchmark::State& state) {
  for (auto _ : state) StringReaderTokens();
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(Source().size()));
}
BENCHMARK(BM_StringReaderTokens)->Unit(benchmark::kMillisecond);

QK_RATIO("file_buffer_tokens_vs_string", FileBufferTokens, StringReaderTokens);

}  // namespace
