// Fuzz target: the hive reader of the registry's file store. Any text given
// as the store of HKEY_CURRENT_USER is either refused as damaged, and a
// write refused with it leaves the file as it was, or read; then a change
// elsewhere rewrites the hive, the rewritten hive reads back with every key
// and value on its path, and a further rewrite gives the same text.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "../registry_tree.h"
#include "qk_fuzz.h"

namespace {

using w32::testing_tree::ReadTree;
using w32::testing_tree::RegTree;

constexpr const char16_t* kMarker = u"QkFuzzMarker\x01";

// The store lives in a folder of its own.
struct Store {
  qk_fuzz::Folder folder{"qk_fuzz_reg"};
  std::string file, keep, incoming;
  Store() {
    setenv("QK_HOME", folder.dir.c_str(), 1);
    const std::string reg = folder.dir + "/registry";
    QK_FUZZ_CHECK(mkdir(reg.c_str(), 0700) == 0);
    file = reg + "/HKEY_CURRENT_USER.reg";
    keep = folder.dir + "/previous.reg";
    incoming = folder.dir + "/incoming.reg";
  }
  // Puts the input in place of the store. The store read last stays linked
  // under another name, so the new file never reuses its identity and the
  // store's cache always sees a new file.
  void Put(const std::uint8_t* data, std::size_t size) {
    ::unlink(keep.c_str());
    (void)::link(file.c_str(), keep.c_str());
    int fd = ::open(incoming.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    QK_FUZZ_CHECK(fd >= 0);
    std::size_t done = 0;
    while (done < size) {
      ssize_t n = ::write(fd, data + done, size - done);
      QK_FUZZ_CHECK(n > 0);
      done += std::size_t(n);
    }
    ::close(fd);
    QK_FUZZ_CHECK(::rename(incoming.c_str(), file.c_str()) == 0);
  }
  std::string Text() const {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

bool CreateMarker() {
  w32::HKEY key = nullptr;
  if (w32::RegCreateKeyExW(w32::HKEY_CURRENT_USER, kMarker, 0, nullptr, 0, w32::KEY_ALL_ACCESS, nullptr, &key,
                           nullptr) != w32::ERROR_SUCCESS)
    return false;
  w32::RegCloseKey(key);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Store store;
  store.Put(data, size);
  const std::string input(reinterpret_cast<const char*>(data), size);

  RegTree before;
  const w32::LONG read = ReadTree(w32::HKEY_CURRENT_USER, before);
  if (read == w32::LONG(w32::ERROR_BADDB)) {
    w32::HKEY key = nullptr;
    QK_FUZZ_CHECK(w32::RegCreateKeyExW(w32::HKEY_CURRENT_USER, kMarker, 0, nullptr, 0, w32::KEY_ALL_ACCESS, nullptr,
                                       &key, nullptr) == w32::LONG(w32::ERROR_BADDB));
    QK_FUZZ_CHECK(store.Text() == input);
    return 0;
  }
  QK_FUZZ_CHECK(read == w32::ERROR_SUCCESS);
  if (before.count(kMarker)) return 0;

  QK_FUZZ_CHECK(CreateMarker());
  const std::string rewritten = store.Text();
  RegTree after;
  QK_FUZZ_CHECK(ReadTree(w32::HKEY_CURRENT_USER, after) == w32::ERROR_SUCCESS);
  QK_FUZZ_CHECK(after.erase(kMarker) == 1);
  QK_FUZZ_CHECK(after == before);

  QK_FUZZ_CHECK(w32::RegDeleteKeyW(w32::HKEY_CURRENT_USER, kMarker) == w32::ERROR_SUCCESS);
  QK_FUZZ_CHECK(CreateMarker());
  QK_FUZZ_CHECK(store.Text() == rewritten);
  return 0;
}
