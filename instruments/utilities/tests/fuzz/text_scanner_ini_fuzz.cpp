// Fuzz target: settings files read by the text scanner. A running
// application (the test host) binds a text scanner's keys to elements of
// every value type; each input is loaded as the scanner's file, saved,
// and the saved file loaded again: the elements must hold what the first
// load gave them (reals within the 15 digits the scanner writes).
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "../../../frame/tests/frame_fuzz.h"
#include "frame_host.h"
#include "test_host.h"
#include "vi_tscan/text_scanner.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__has_feature)
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define QK_LSAN_SCOPE 1
#endif
#endif

namespace {

// The running application is never torn down in the fuzz process (it
// lives as long as the program): what it allocates while it runs, the
// element values a load writes among it, is not a leak of an input.
struct TAppAllocations {
#ifdef QK_LSAN_SCOPE
  TAppAllocations() { __lsan_disable(); }
  ~TAppAllocations() { __lsan_enable(); }
#endif
};

constexpr char kApplication[] = R"(var
  b : boolean {init_value = false}; sc : shortcard {init_value = 0}; c : cardinal {init_value = 0};
  lc : longcard {init_value = 0}; si : shortint {init_value = 0}; i : integer {init_value = 0};
  li : longint {init_value = 0}; sr : shortreal {init_value = 0}; r : real {init_value = 0};
  s : string {init_value = ''};
  a : array[ 1..2 ] of real {init_value = 0};
end_var;
instrument
  text_scanner t;
    section; name = 'S';
      items; 'b' = b; 'sc' = sc; 'c' = c; 'lc' = lc; 'si' = si; 'i' = i; 'li' = li; 'sr' = sr; 'r' = r;
        's' = s; end_items;
    end_section;
    section; name = 'A'; range = 1, 2; items; 'v' = a; end_items; end_section;
  end_text_scanner;
end_instrument;
)";

// Relative difference two reals may show after a save and a load.
constexpr double kRealTolerance = 1e-13;

struct TRun {
  vi_basic_test::CTestHost Host;
  vi_tscan::CTextScannerInstrument* Scanner = nullptr;
  std::string Dir;
};

TRun& Run() {
  static TRun* run = [] {
    [[maybe_unused]] TAppAllocations application;  // empty without the leak checker
    // Loaded for the whole process: the host's scan unloads what it
    // loaded, and the fuzzer keeps counting in a library's code after it
    // was unloaded once.
    for (const char* library : {"vi_basic.so", "vi_system.so"})
      QK_FUZZ_CHECK(w32::LoadLibraryA((vi_frame_fuzz::BuiltLibraries() + "/" + library).c_str()) != nullptr);
    auto* r = new TRun;
    QK_FUZZ_CHECK(r->Host.Start());
    std::string error;
    QK_FUZZ_CHECK(vi_frame_test::AddLibraries(r->Host, {"vi_system.so"}, error));
    r->Dir = r->Host.RunDir.string();
    const std::string app = r->Dir + "/scanner.qk";
    std::ofstream(app, std::ios::binary) << kApplication;
    if (!r->Host.Run(app)) std::fprintf(stderr, "host: %s\n", r->Host.Error.c_str());
    QK_FUZZ_CHECK(r->Host.Error.empty());
    qk_comp::CCompiler* compiler = nullptr;
    QK_FUZZ_CHECK(qk_main::PProjectManager->GetTopCompiler(compiler) && compiler != nullptr);
    qk_vinst::CInstrument* found = nullptr;
    QK_FUZZ_CHECK(compiler->Administrator.GetFirstInstrumentByName(1, "t", found));
    r->Scanner = static_cast<vi_tscan::CTextScannerInstrument*>(found);
    return r;
  }();
  return *run;
}

// Calls a procedure of the scanner with a text argument.
bool Call(vi_tscan::CTextScannerInstrument& t, qk::DWORD id, const std::string& text) {
  qk_def::TValue argument{}, result{};
  qk_def::SetValueString(&argument, qk::DWORD(text.size()), text.c_str());
  char error[256] = "";
  QK_FUZZ_CHECK(t.Invoke(id, &argument, result, sizeof error - 1, error));
  const bool ok = result.Type == qk_def::vtBoolean && result.Boolean != 0;
  qk_def::DoneValue(&argument);
  qk_def::DoneValue(&result);
  return ok;
}

// The values of the bound elements, in the order of the definitions.
std::vector<qk_def::TValue> Values(vi_tscan::CTextScannerInstrument& t) {
  std::vector<qk_def::TValue> values;
  for (vlist::CListElem* s = t.Sections.first; s != nullptr; s = s->next) {
    auto* section = static_cast<vi_tscan::CSectionDef*>(s);
    for (qk::DWORD k = 0; k < section->SectionCount(); ++k)
      for (vlist::CListElem* e = section->Keys.first; e != nullptr; e = e->next) {
        auto* key = static_cast<vi_tscan::CKeyDef*>(e);
        const bool array = (qk_expr::GetDEKind(key->Reference) & qk_expr::rfArray) != 0;
        qk_def::TValue v{};
        t.GetDataElementIndex(key->Reference, array ? section->SectionIndex(k) : -1, &v);
        values.push_back(v);
      }
  }
  return values;
}

bool Same(const qk_def::TValue& a, const qk_def::TValue& b) {
  if (a.Type != b.Type) return false;
  if (a.Type == qk_def::vtString) {
    char x[257] = "", y[257] = "";
    qk_expr::ValueToString(a, 255, x);
    qk_expr::ValueToString(b, 255, y);
    return std::string(x) == y;
  }
  const double x = qk_expr::ValueToLongReal(a), y = qk_expr::ValueToLongReal(b);
  if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
  if (x == y) return true;
  // The scanner writes bound reals with 15 significant digits.
  return std::fabs(x - y) <= kRealTolerance * std::fmax(std::fabs(x), std::fabs(y));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TRun& run = Run();
  [[maybe_unused]] TAppAllocations application;  // empty without the leak checker
  vi_tscan::CTextScannerInstrument& t = *run.Scanner;
  const std::string in = run.Dir + "/in.ini", out = run.Dir + "/out.ini";
  std::ofstream(in, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  std::filesystem::remove(out);
  if (!Call(t, vi_tscan::prOpen, in)) return 0;
  std::vector<qk_def::TValue> first = Values(t);
  QK_FUZZ_CHECK(Call(t, vi_tscan::prSave, out));
  Call(t, vi_tscan::prClear, "");
  QK_FUZZ_CHECK(Call(t, vi_tscan::prOpen, out));
  std::vector<qk_def::TValue> again = Values(t);
  QK_FUZZ_CHECK(first.size() == again.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (!Same(first[i], again[i])) {
      char x[257] = "", y[257] = "";
      qk_expr::ValueToString(first[i], 255, x);
      qk_expr::ValueToString(again[i], 255, y);
      std::fprintf(stderr, "element %zu: type %u [%s], then type %u [%s]\n", i, first[i].Type, x, again[i].Type, y);
    }
    QK_FUZZ_CHECK(Same(first[i], again[i]));
  }
  for (qk_def::TValue& v : first) qk_def::DoneValue(&v);
  for (qk_def::TValue& v : again) qk_def::DoneValue(&v);
  return 0;
}
