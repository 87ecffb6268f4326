// Fuzz target: the channel map. The bytes are a map text read into the
// channel table and written back; the written text is accepted by the
// kernel's map reader, and reading it again gives the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dv_note/textview.h"
#include "qk_drv/driver.h"
#include "qk_fuzz.h"
#include "qk_pdt/channels.h"
#include "qk_pdt/writer.h"
#include "views/view.h"

namespace {

std::string Written(qk_pdt::CChannelTable& table) {
  dv_note::CTextView view;
  view.Init(vcore::TRect{0, 0, 200, 100});
  qk_pdt::CTextViewWriter writer;
  writer.SetView(&view);
  table.WriteChannelMap(&writer);
  const char* chars = nullptr;
  qk::DWORD n = 0;
  view.GetTextBlock(chars, n);
  std::string text(chars, n);
  view.Done();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    ::setenv("QK_HEADLESS", "1", 1);
    return view::Init_();
  }();
  QK_FUZZ_CHECK(ready);
  qk_pdt::CChannelTable table;
  QK_FUZZ_CHECK(table.ReadChannelMap(std::string_view(reinterpret_cast<const char*>(data), size)));
  const std::string text = Written(table);
  qk_drv::CChannelMap map;
  char msg[256] = {};
  QK_FUZZ_CHECK(map.LoadFromDString(255, msg, text));
  qk_pdt::CChannelTable again;
  QK_FUZZ_CHECK(again.ReadChannelMap(text));
  QK_FUZZ_CHECK(Written(again) == text);
  return 0;
}
