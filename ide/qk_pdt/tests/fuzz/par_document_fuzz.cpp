// Fuzz target: the configuration document. The bytes are a PAR read
// against a fixed PDT (options, channel blocks, numbered sections, a
// section created by a variable, an optional entry and a key that reads
// the rest of its line) and written back; whatever the text, reading ends,
// and from the second writing on the text is written unchanged.
#include <cstdint>
#include <string>
#include <string_view>

#include "dv_note/textview.h"
#include "qk_fuzz.h"
#include "qk_pdt/document.h"
#include "qk_pdt/window.h"
#include "qk_pdt/writer.h"
#include "views/view.h"

namespace {

constexpr std::string_view kPdt = R"(
def_section
  name = 'options';
  required;
  def_key name = 'max_exceptions'; par = number { range_from = 1; range_to = 100000; default = 256 }; end_key
  def_key name = 'line';
    par = options { option = 'COM1'; option = 'COM2'; optional };
    par = number { range_from = 1; range_to = 115200 };
  end_key
end_section
def_section
  name = 'local_server';
  def_key name = 'client'; multiple; par = string; par = string { optional; read_all }; end_key
  def_key name = 'block'; multiple;
    var %from%, %to%, %kind%;
    par = number { id = %from%; range_from = 1; range_to = 65535 };
    par = number { id = %to%; range_from = 1; range_to = 65535 };
    par = options { id = %kind%; option = 'REAL'; option = 'BOOLEAN' };
    channels_group { ch_from = %from%; ch_to = %to%; type %kind% = 'REAL', real; type %kind% = 'BOOLEAN', boolean;
                     direction true, input };
  end_key
end_section
def_section
  name = 'Server' + number { range_from = 1; range_to = 99; id = %srv% };
  multiple;
  def_key name = 'port'; par = number { range_from = 1; range_to = 65535 }; end_key
end_section
def_section
  name = 'Config_' + %srv%;
  depend_on = %srv%;
  def_key name = 'mode'; par = options { option = 'fast'; option = 'slow' }; end_key
end_section
)";

// The text of a view.
std::string Text(dv_note::CTextView* view) {
  const char* chars = nullptr;
  qk::DWORD n = 0;
  view->GetTextBlock(chars, n);
  return std::string(chars, n);
}

// The PDT read, the PAR text compiled and written back.
std::string RoundTrip(qk_pdt::CParDocument& doc, std::string_view par) {
  doc.Clear();
  doc.channels.Clear();
  char error[256] = {};
  qk::DWORD line = 0, position = 0;
  QK_FUZZ_CHECK(doc.ReadPdtText(kPdt, &doc.definitions, 255, error, line, position));
  dv_note::CTextView editor;
  editor.Init(vcore::TRect{0, 0, 200, 100});
  editor.InsertText(par.data(), static_cast<qk::DWORD>(par.size()));
  doc.ReadParFromText(&editor);
  editor.Done();
  dv_note::CTextView out;
  out.Init(vcore::TRect{0, 0, 200, 100});
  qk_pdt::CTextViewWriter writer;
  writer.SetView(&out);
  doc.WriteSections(&writer);
  std::string text = Text(&out);
  out.Done();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    ::setenv("QK_HEADLESS", "1", 1);
    ::setenv("QK_MSGBOX_ANSWERS", "", 1);
    return view::Init_();
  }();
  QK_FUZZ_CHECK(ready);
  qk_pdt::CConfigWindowBase window;
  qk_pdt::CParDocument doc;
  doc.AttachWindow(&window, nullptr);
  qk_pdt::ConfigDocument = &doc;
  const std::string written = RoundTrip(doc, std::string_view(reinterpret_cast<const char*>(data), size));
  // Sections no definition knows are kept after the placed ones and the
  // missing required ones after both, so one more reading may reorder
  // them; from then on the text stays as it is.
  const std::string again = RoundTrip(doc, written);
  QK_FUZZ_CHECK(RoundTrip(doc, again) == again);
  doc.Done();
  qk_pdt::ConfigDocument = nullptr;
  return 0;
}
