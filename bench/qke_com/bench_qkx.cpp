// Reading a compiled application file: every token of a generated 4 MB
// application through Load and the QKX buffer (blocks deciphered as they
// are reached), against the tape reader lexing the same application's
// text from a link buffer.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qke_com/qkx.h"
#include "ratio.h"
#include "views/vtape.h"
#include "views/view.h"
#include "scene.h"

namespace qkx_bench {

using qk::DWORD;

constexpr std::size_t kTextSize = 4u << 20;

// The settings of the program, made at the start of main while its
// thread is alone (the framework's threads would read them).
const int benchQkxSettingsAtStart = qkbench::AtBenchStart([] {
  ::setenv("QK_HEADLESS", "1", 1);
});

struct Data {
  std::string text;
  std::string path;
  Data() {
    view::Init_();
    qke_QKX::Init_();
    text = "var\r\n";
    for (int i = 0; text.size() < kTextSize / 2; ++i)
      text += "  counter_" + std::to_string(i) + " : real {init_value = " + std::to_string(i % 97) + ".5};\r\n";
    text += "end_var;\r\n\r\ndata\r\n  expression\r\n";
    for (int i = 0; text.size() < kTextSize; ++i)
      text += "    doubled_" + std::to_string(i) + " = counter_" + std::to_string(i) + " * 2 + (counter_" +
              std::to_string(i + 1) + " - 1) / 3; (* note *)\r\n";
    text += "  end_expression;\r\nend_data;\r\n";
    path = "/tmp/bench_qke_com_" + std::to_string(::getpid()) + ".qkx";
    qk_comp::CLinkBuffer source;
    source.Init(text.data(), DWORD(text.size()));
    qk_comp::CCompiler compiler;
    if (qke_QKX::Save(DWORD(path.size()), path.c_str(), &compiler, &source, false, 0, "") != 0) {
      std::fprintf(stderr, "bench_qke_com: cannot save %s\n", path.c_str());
      std::exit(1);
    }
  }
  ~Data() { std::remove(path.c_str()); }
};

const Data& D() {
  static const Data d;
  return d;
}

// Reads every token of a prepared buffer; the count.
std::size_t ReadAll(qk_expr::CSourceTextBuffer& buffer) {
  std::size_t tokens = 0;
  for (;; ++tokens) {
    std::uint32_t error = 0;
    vtape::TToken token;
    if (!buffer.vtape::CTapeReader::ReadToken(error, token, false) || token.Kind == vtape::tkEnd) break;
  }
  return tokens;
}

void OursQkx() {
  const Data& d = D();
  qke_QKX::CQKXFileBuffer buffer;
  DWORD code = buffer.InitPath(DWORD(d.path.size()), d.path.c_str(), qke_QKX::kReadFlags, qke_QKX::kBlockSize);
  if (code == 0) code = qke_QKX::Load(buffer);
  if (code != 0) std::abort();
  buffer.PrepareRead();
  buffer.StartReading(true);
  qkbench::Keep(ReadAll(buffer));
  buffer.Done();
}

void TheirsLex() {
  const Data& d = D();
  qk_comp::CLinkBuffer source;
  source.Init(d.text.data(), DWORD(d.text.size()));
  source.PrepareRead();
  source.StartReading(false);
  qkbench::Keep(ReadAll(source));
  source.Done();
}

QK_RATIO("qkx_read_vs_source_lex", OursQkx, TheirsLex);

}  // namespace qkx_bench
