// Fuzz target: the server's texts. The first byte picks the channel of a
// fixed model (each value type, and a block of three), the rest is the
// text as the bus delivered it; it is converted as a read's answer, as
// advised data and as a block's text, and the block's text is made again.
// What must hold: no conversion reads past the text, and the block's text
// is within its buffer and terminated.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ddeclient/driver.h"
#include "qk_fuzz.h"
#include "qk_main/log.h"
#include "views/view.h"

namespace {

constexpr char kModel[] =
    "[server]\nname = S\ntopic = T\ndecimal_char = ,\ndata_sep = 3B\n"
    "[channels]\n1 = boolean bidirectional, 'b'\n2 = shortcard bidirectional, 'c'\n3 = integer bidirectional, 'i'\n"
    "4 = longcard bidirectional, 'l'\n5 = shortreal bidirectional, 'f'\n6 = real bidirectional, 'r'\n"
    "7 = string bidirectional, 's'\n10 = block bidirectional, 'B::1'\n[B::1]\na = real, 'x'\nb = string, 'y'\n"
    "c = longint, 'z'\n";

ddeclient::CDDEDriver* Model() {
  static ddeclient::CDDEDriver* driver = [] {
    view::Init_();
    const std::string path = "/tmp/ddeclient_values_fuzz_" + std::to_string(::getpid()) + ".par";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f != nullptr) {
      std::fwrite(kModel, 1, sizeof kModel - 1, f);
      std::fclose(f);
    }
    auto* d = new ddeclient::CDDEDriver;
    std::strcpy(d->ParameterFile, path.c_str());
    char message[256] = {};
    QK_FUZZ_CHECK(d->ReadParameters(sizeof message - 1, message));
    std::remove(path.c_str());
    return d;
  }();
  return driver;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ddeclient::CDDEDriver* d = Model();
  const ddeclient::DWORD pick = data[0] % d->ChannelCount;
  // An exact copy, so that a read past the text is seen.
  std::unique_ptr<char[]> text(new char[size - 1 + 1]);
  std::memcpy(text.get(), data + 1, size - 1);
  const auto length = ddeclient::DWORD(size - 1);
  ddeclient::TChannel& c = d->Channels[pick];
  if (!c.IsBlockRecord()) d->TextToValue(text.get(), length, c);
  ddeclient::CBlockElem& block = *d->Blocks[0];
  d->BlockTextToChannels(text.get(), length, block, ddeclient::smRead);
  const std::string item = c.HasItem() ? c.Item : "";
  d->DataAdvised(ddeclient::DWORD(item.size()), item.c_str(), text.get(), length, ddeclient::kCfText, 0);
  // The input values become output values and are written back.
  for (ddeclient::DWORD i = 0; i < d->ChannelCount; ++i) {
    ddeclient::TChannel& ch = d->Channels[i];
    if (ch.Type != ddeclient::vtString) std::memcpy(ch.Output.Bytes, ch.Input.Bytes, sizeof ch.Output.Bytes);
  }
  char buffer[64];
  ddeclient::DWORD n = sizeof buffer;
  if (d->BlockChannelsToText(block, buffer, n)) {
    QK_FUZZ_CHECK(n >= 1 && n <= sizeof buffer);
    QK_FUZZ_CHECK(buffer[n - 1] == 0);
  }
  n = sizeof buffer;
  if (!c.IsBlockRecord() && d->ValueToText(c, buffer, n)) QK_FUZZ_CHECK(n <= sizeof buffer);
  qk_main::TakeLogEntries();
  return 0;
}
