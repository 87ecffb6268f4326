// The replay of fuzz inputs in the test build: every kept input of a
// target, then a bounded pass over inputs mutated from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qk_fuzz.h"

namespace qk_fuzz {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the regular files of the folder itself, without descending into subfolders. A folder that
// can't be opened sets ec and gives an empty list, which both callers turn into a test failure.
std::vector<Bytes> ReadCorpus(const char* corpus) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(corpus, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  // Directory order is unspecified, and ShortRun picks seeds by index, so the fixed random
  // sequence needs a fixed file order.
  std::sort(files.begin(), files.end());
  std::vector<Bytes> inputs;
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
  }
  return inputs;
}

// A small generator of its own, so that the pass is the same on every
// machine and library version.
struct Random {
  std::uint64_t state;
  // A linear congruential step that relies on unsigned 64-bit wraparound. The result is the upper
  // 31 bits, because the low bits of such a generator repeat after short periods.
  std::uint32_t Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return std::uint32_t(state >> 33);
  }
  // A number from 0 to n - 1. For n = 0 it gives 0 without dividing and without advancing the
  // state.
  std::size_t Below(std::size_t n) { return n ? Next() % n : 0; }
};

constexpr std::size_t kMaxMutatedSize = 1 << 16;
// Bytes that often mean something to a parser.
constexpr std::uint8_t kInteresting[] = {0, 0x0A, 0x0D, 0x1A, ' ', '\t', '=', '[', ']', '%', '\\', '"',
                                         '\'', ':', ',', ';', 'f', 'u', 0x7F, 0x80, 0xFE, 0xFF};

// Applies one to four edits in place. The position may equal the size, which lets an insertion
// append; the edits that need an existing byte test for that and then do nothing. The corpus must
// not be empty, since the splice picks a member of it.
void Mutate(Bytes& b, const std::vector<Bytes>& corpus, Random& r) {
  const int edits = 1 + int(r.Below(4));
  for (int e = 0; e < edits; ++e) {
    const std::size_t at = r.Below(b.size() + 1);
    switch (r.Below(7)) {
      case 0:
        if (at < b.size()) b[at] ^= std::uint8_t(1u << r.Below(8));
        break;
      case 1:
        if (at < b.size()) b[at] = std::uint8_t(r.Next());
        break;
      case 2:
        b.insert(b.begin() + std::ptrdiff_t(at), kInteresting[r.Below(sizeof kInteresting)]);
        break;
      case 3:
        // Removes 1 to 16 bytes, clipped at the end: with size 10, at = 7 and a draw of 9, the end
        // is min(10, 17), so bytes 7 to 9 go.
        if (at < b.size()) b.erase(b.begin() + std::ptrdiff_t(at),
                                   b.begin() + std::ptrdiff_t(std::min(b.size(), at + 1 + r.Below(16))));
        break;
      case 4:
        if (at < b.size()) {
          const std::size_t len = std::min(b.size() - at, 1 + r.Below(64));
          // The piece is copied out first because a vector can't insert a range of its own
          // elements.
          Bytes piece(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + len));
          b.insert(b.begin() + std::ptrdiff_t(r.Below(b.size() + 1)), piece.begin(), piece.end());
        }
        break;
      case 5: {
        const Bytes& other = corpus[r.Below(corpus.size())];
        const std::size_t from = r.Below(other.size() + 1);
        b.resize(at);
        b.insert(b.end(), other.begin() + std::ptrdiff_t(from), other.end());
        break;
      }
      default:
        b.resize(at);
        break;
    }
  }
  // Repeats and splices can grow the input, so the limit is applied once after the last edit.
  if (b.size() > kMaxMutatedSize) b.resize(kMaxMutatedSize);
}

}  // namespace

void ReplayCorpus(const char* name, Target target, const char* corpus) {
  const std::vector<Bytes> inputs = ReadCorpus(corpus);
  // A fatal assertion returns from this function, so the target isn't called at all without
  // inputs.
  ASSERT_FALSE(inputs.empty()) << "no kept inputs for " << name << " in " << corpus;
  for (const Bytes& in : inputs) target(in.data(), in.size());
}

void ShortRun(const char* name, Target target, const char* corpus, std::size_t runs) {
  const std::vector<Bytes> seeds = ReadCorpus(corpus);
  ASSERT_FALSE(seeds.empty()) << "no kept inputs for " << name << " in " << corpus;
  const std::string last = std::string("fuzz-last-") + name;
  Random r{0x51AB5EEDull};
  for (std::size_t i = 0; i < runs; ++i) {
    // A fresh copy for each run, so edits don't pile up from run to run and the seeds stay as
    // read.
    Bytes in = seeds[r.Below(seeds.size())];
    Mutate(in, seeds, r);
    {
      // The inner block closes the stream before the target runs; otherwise an abort could lose
      // bytes still in its buffer.
      std::ofstream out(last, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(in.data()), std::streamsize(in.size()));
    }
    target(in.data(), in.size());
  }
  // Reached only when no run ended the program, so a file left behind holds the input that did.
  std::filesystem::remove(last);
}

}  // namespace qk_fuzz
