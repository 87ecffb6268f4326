// A format plug-in for the tests, built as grid_io.so in a folder of its
// own: it lists one format, ".CSV", after the table's native one, for
// opening and for saving, as the import/export plug-in's format walk does.
#include <cstdint>
#include <cstring>

namespace {

constexpr char kNativeId[] = ".TBW";
constexpr char kCsvId[] = ".CSV";
constexpr char kCsvDescription[] = "Text CSV";

void Copy(const char* text, std::uint32_t high, char* out) {
  std::size_t n = std::strlen(text);
  if (n > high) n = high;
  std::memcpy(out, text, n);
  out[n] = '\0';
}

// The native format is followed by ".CSV", which ends the walk.
void Next(std::uint32_t idHigh, char* id, std::uint32_t descHigh, char* desc) {
  if (id == nullptr || desc == nullptr || idHigh < 3) return;
  if (std::memcmp(id, kNativeId, 4) == 0) {
    Copy(kCsvId, idHigh, id);
    Copy(kCsvDescription, descHigh, desc);
  } else {
    std::memset(id, 0, 4);
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void GetOpenId(std::uint32_t idHigh, char* id,
                                                                 std::uint32_t descHigh, char* desc) {
  Next(idHigh, id, descHigh, desc);
}

extern "C" __attribute__((visibility("default"))) void GetSaveId(std::uint32_t idHigh, char* id,
                                                                 std::uint32_t descHigh, char* desc) {
  Next(idHigh, id, descHigh, desc);
}
