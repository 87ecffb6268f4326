// What a fuzz target needs besides its entry point: QK_FUZZ_CHECK for what
// must hold for every input (a failure prints the condition and aborts, so
// that libFuzzer keeps the input and a replay test fails), and the replay
// of kept inputs that the test build runs (cmake/QuorvikFuzz.cmake).
//
// A target is one process-wide function; targets keep no state between
// inputs that could change what a later input does, except caches they
// reset themselves.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#define QK_FUZZ_CHECK(cond) ((cond) ? (void)0 : qk_fuzz::Fail(#cond, __FILE__, __LINE__))

namespace qk_fuzz {

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, file, line);
  std::fflush(stderr);
  std::abort();
}

// A folder of its own for a target's files, in memory where the machine
// has a memory file system; removed when the program ends.
struct Folder {
  std::string dir;
  explicit Folder(const char* prefix) {
    std::string shm = std::string("/dev/shm/") + prefix + "_XXXXXX";
    std::string tmp = std::string("/tmp/") + prefix + "_XXXXXX";
    const char* made = mkdtemp(shm.data());
    if (!made) made = mkdtemp(tmp.data());
    if (!made) Fail("a folder for the target's files", __FILE__, __LINE__);
    dir = made;
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  // Writes the bytes as that file of the folder; its path.
  std::string Write(const char* name, const std::uint8_t* data, std::size_t size) const {
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return path;
  }
};

using Target = int (*)(const std::uint8_t* data, std::size_t size);

// Runs the target over every file of the corpus folder (in name order); a
// test failure when the folder holds none.
void ReplayCorpus(const char* name, Target target, const char* corpus);

// Runs the target over `runs` inputs mutated from the corpus with a fixed
// seed (flipped, inserted, removed, repeated and spliced bytes). The input
// in hand is written to fuzz-last-<name> in the working folder first, so
// that an input that aborts the program can be kept.
void ShortRun(const char* name, Target target, const char* corpus, std::size_t runs);

}  // namespace qk_fuzz
