// Fuzz target: the network driver's parameter file reader. The input is
// the file's bytes. What must hold: the reader answers, its message is
// empty exactly when the file was read, fits its 256 characters and is one
// of the reader's messages; every block it built has the buffers its size
// and type ask for; and the object ends cleanly.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_fuzz.h"
#include "qknetdrv/net_driver.h"
#include "views/view.h"

namespace {

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

bool BlocksSound(const vlist::CList& blocks) {
  for (const vlist::CListElem* e = blocks.first; e != nullptr; e = e->next) {
    const auto* b = static_cast<const qknetdrv::CBlockListElem*>(e);
    if (b->Data == nullptr) continue;  // the line that failed
    if (b->LastChannel < b->FirstChannel || b->ChannelFlags == nullptr || b->Size == 0) return false;
    if (b->LastChannel - b->FirstChannel >= qknetdrv::kMaxBlockChannels) return false;
    if ((b->Direction == qknetdrv::dirBidirectional) != (b->Output != nullptr)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool framework = view::Init_();
  (void)framework;
  static const std::string path = "/tmp/qknetdrv_params_fuzz_" + std::to_string(::getpid()) + ".par";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  if (size != 0) std::fwrite(data, 1, size, f);
  std::fclose(f);

  auto* driver = new qknetdrv::CNetDriver;
  std::strcpy(driver->ParameterFile, path.c_str());
  const bool ok = driver->ReadParameters();
  const char* m = driver->Message;
  QK_FUZZ_CHECK(::strnlen(m, sizeof driver->Message) <= qknetdrv::kTextHigh + 1);
  QK_FUZZ_CHECK(ok == (m[0] == 0));
  QK_FUZZ_CHECK(ok || StartsWith(m, "Nenalezen soubor parametrů"_cz) || StartsWith(m, "Chybí parametr: "_cz) ||
                StartsWith(m, "Špatný parametr "_cz));
  QK_FUZZ_CHECK(BlocksSound(driver->LocalBlocks));
  for (const vlist::CListElem* e = driver->RemoteServers.first; e != nullptr; e = e->next)
    QK_FUZZ_CHECK(BlocksSound(static_cast<const qknetdrv::CRemoteServerListElem*>(e)->Blocks));
  QK_FUZZ_CHECK(driver->MaxExceptions >= qknetdrv::kDefaultMaxExceptions);
  driver->Done();
  delete driver;
  std::remove(path.c_str());
  return 0;
}
