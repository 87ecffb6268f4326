// Fuzz target: the driver's parameter file reader. The input is the file's
// bytes. What must hold: the reader answers; a refused file leaves no model
// and a message; a read file gives a table sorted by number whose blocks
// lie within it, and items of at most 63 characters.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "ddeclient/driver.h"
#include "qk_fuzz.h"
#include "qk_main/log.h"
#include "views/view.h"

namespace {

void CheckBlocks(const ddeclient::CDDEDriver& d, const std::vector<std::unique_ptr<ddeclient::CBlockElem>>& list) {
  for (const auto& b : list) {
    if (b->ChannelCount != 0) {
      QK_FUZZ_CHECK(b->First >= d.Channels && b->First + b->ChannelCount <= d.Channels + d.ChannelCount);
    }
    QK_FUZZ_CHECK(b->Record != nullptr && b->Record->Number == b->Id);
    CheckBlocks(d, b->Nested);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool framework = view::Init_();
  (void)framework;
  static const std::string path = "/tmp/ddeclient_params_fuzz_" + std::to_string(::getpid()) + ".par";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  if (size != 0) std::fwrite(data, 1, size, f);
  std::fclose(f);

  auto* d = new ddeclient::CDDEDriver;
  std::strcpy(d->DriverName, "FUZZ");
  std::strcpy(d->ParameterFile, path.c_str());
  char message[256] = {};
  const bool ok = d->ReadParameters(sizeof message - 1, message);
  QK_FUZZ_CHECK(ok || message[0] != 0);
  QK_FUZZ_CHECK(ok || d->ChannelCount == 0);
  if (ok) {
    for (ddeclient::DWORD i = 0; i < d->ChannelCount; ++i) {
      const ddeclient::TChannel& c = d->Channels[i];
      if (i != 0) QK_FUZZ_CHECK(d->Channels[i - 1].Number < c.Number);
      if (c.Item != nullptr) QK_FUZZ_CHECK(::strnlen(c.Item, ddeclient::kItemHigh + 1) <= ddeclient::kItemHigh);
      QK_FUZZ_CHECK(d->FindIndex(c.Number) == i);
    }
    CheckBlocks(*d, d->Blocks);
    d->MakeBlockPlan();
  }
  qk_main::TakeLogEntries();
  d->Done();
  std::remove(path.c_str());
  return 0;
}
