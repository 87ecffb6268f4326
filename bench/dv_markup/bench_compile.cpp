// The HTML compiler and layout against QTextDocument on the same 1 MB page
// (Czech text paragraphs, headings, B/I/TT, links, lists, references,
// comments and a script block): ours compiles in the viewer's steps of 256
// characters and lays every paragraph out at 800 pixels as it closes;
// theirs parses the same page (from CP1250) with setHtml and lays the whole
// document out at 800 pixels.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>

#include <QAbstractTextDocumentLayout>
#include <QString>
#include <QTextDocument>

#include "dv_markup/compiler.h"
#include "dv_markup/viewer.h"
#include "ratio.h"
#include "utilkit/storage_new.h"
#include "views/vdata.h"
#include "views/view.h"
#include "w32/codepage.h"
#include "scene.h"

namespace {

constexpr std::size_t kPageSize = 1u << 20;
constexpr std::int32_t kWidth = 800;
constexpr std::uint32_t kStep = dv_mkupc::kStepSize;

// The settings of the program, made at the start of main while its
// thread is alone (the framework's threads would read them).
const int benchCompileSettingsAtStart = qkbench::AtBenchStart([] {
  ::setenv("QK_HEADLESS", "1", 0);
});

struct Data {
  std::string page;  // CP1250
  QString unicode;
  dv_markup::CHTMLViewer* viewer = nullptr;
  Data() {
    view::Init_();
    vdata::Init_();
    std::mt19937 rng(2026);
    static const char* words[] = {"překladač", "hodnota", "čtení", "ovladač", "žádost", "údaj", "kanál",
                                  "archiv", "alarm", "přístroj", "výraz", "řádek", "value", "driver"};
    const auto sentence = [&] {
      std::string s;
      const int n = 8 + int(rng() % 12);
      for (int i = 0; i < n; ++i) {
        const std::string w = words[rng() % 14];
        switch (rng() % 16) {
          case 0: s += "<B>" + w + "</B>"; break;
          case 1: s += "<I>" + w + "</I>"; break;
          case 2: s += "<TT>" + w + "</TT>"; break;
          case 3: s += "<A HREF=\"page" + std::to_string(rng() % 50) + ".htm\">" + w + "</A>"; break;
          case 4: s += w + "&nbsp;&amp;&nbsp;&eacute;"; break;
          default: s += w; break;
        }
        s += ' ';
      }
      return s + ".\n";
    };
    std::string utf8 = "<HTML><HEAD><TITLE>Nápověda</TITLE><SCRIPT>function f(a) { return a < 2; }</SCRIPT></HEAD><BODY>\n";
    for (int section = 0; utf8.size() < kPageSize; ++section) {
      utf8 += "<H2>Kapitola " + std::to_string(section) + "</H2>\n<!-- oddíl " + std::to_string(section) + " -->\n";
      for (int p = 0; p < 4; ++p) utf8 += "<P>" + sentence() + sentence() + sentence();
      utf8 += section % 2 ? "<UL>" : "<OL>";
      for (int i = 0; i < 4; ++i) utf8 += "<LI>" + sentence();
      utf8 += section % 2 ? "</UL>\n" : "</OL>\n";
    }
    utf8 += "</BODY></HTML>\n";
    page = w32::Utf8ToCp1250(utf8);
    unicode = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    viewer = new dv_markup::CHTMLViewer;
    viewer->Init(vcore::TRect{0, 0, kWidth, 600});
    viewer->Rect.w = kWidth;
  }
};

const Data& D() {
  static const Data d;
  return d;
}

void Ours() {
  const Data& d = D();
  dv_markup::CHTMLViewer& v = *d.viewer;
  v.DeallocateStructures(true);
  v.FormatWhileCompiling = 1;
  v.Compiler = utilkit::StorageNew<dv_mkupc::CHTMLCompiler>();
  v.Compiler->Init(&v, d.page.data(), std::uint32_t(d.page.size()), kStep);
  while (v.Compiler->Step() == dv_mkupc::rsBudget) {
  }
  v.Compiler->Dispose();
  v.Compiler = nullptr;
  qkbench::Keep(v.FormattedHeight);
}

void Theirs() {
  QTextDocument doc;
  doc.setHtml(D().unicode);
  doc.setTextWidth(kWidth);
  qkbench::Keep(doc.documentLayout()->documentSize().height());
}

void BM_CompileAndLayout(benchmark::State& state) {
  for (auto _ : state) Ours();
}
BENCHMARK(BM_CompileAndLayout)->Unit(benchmark::kMillisecond);

void BM_QTextDocument(benchmark::State& state) {
  for (auto _ : state) Theirs();
}
BENCHMARK(BM_QTextDocument)->Unit(benchmark::kMillisecond);

}  // namespace

QK_RATIO("compile_layout_vs_qtextdocument", Ours, Theirs);
