// The data inspector's tree of a large application: CreateTree (every
// item, the expert attributes on) of a generated module of 200 variable
// sections of 50 elements with a user procedure each, against the plain
// tree viewer filled with the same texts and icons by its own calls.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_host.h"
#include "qk_di/inspector.h"
#include "ratio.h"
#include "views/view.h"
#include "views/vtreeview.h"

namespace {

constexpr int kSections = 200;
constexpr int kElements = 50;

std::string GeneratedApplication() {
  std::string s = "data\n";
  for (int k = 0; k < kSections; ++k) {
    s += "  var s" + std::to_string(k) + ";\n";
    for (int e = 0; e < kElements; ++e) s += "    v" + std::to_string(k) + "_" + std::to_string(e) + " : real;\n";
    s += "    procedure Reset();\n    begin\n      v" + std::to_string(k) + "_0 = 0\n    end_procedure;\n";
    s += "  end_var;\n";
  }
  return s + "end_data;\n";
}

// The module compiled, and an inspector over it.
struct Fixture {
  qk_di::CDataInspector* inspector = nullptr;
  bool stale = true;  // not built over the current compile
  di_bench::CBenchModule module{"big.qk", GeneratedApplication, [this] {
                                  qk_di::InvalidateData(nullptr, inspector);
                                  stale = true;
                                }};
  bool ok = false;
  Fixture() {
    qk_comp::CCompiler* c = module.Use();
    ok = c != nullptr;
    inspector = new qk_di::CDataInspector;
    inspector->Init({0, 0, 800, 600}, nullptr, nullptr, nullptr);
    Use();
    inspector->expertAttributesButton->SetChecked(true);
  }
  // The module compiled again when another replaced it.
  void Use() {
    qk_comp::CCompiler* c = module.Use();
    if (c == nullptr || !stale) return;
    inspector->RebuildData(c);
    stale = false;
  }
};

Fixture& Shared() {
  static Fixture* f = new Fixture;  // lives to the end of the program
  f->Use();
  return *f;
}

// The same items by the plain viewer's own calls: the texts and icons of
// the inspector's tree, copied once.
struct TPlainItem {
  int level;
  std::string text;
  vgr::TIcon icon;
};
std::vector<TPlainItem>& PlainItems() {
  static std::vector<TPlainItem> items = [] {
    std::vector<TPlainItem> out;
    Fixture& f = Shared();
    f.inspector->CreateTree(qk_di::ditAll);
    for (vcont::CTreeViewerTreeElem* e = f.inspector->tree->GetFirst(); e != nullptr; e = f.inspector->tree->GetNext(e))
      out.push_back({e->Level(), e->Text, e->Icon});
    return out;
  }();
  return items;
}

void FillPlain(vcont::CTreeViewer& v) {
  v.DeleteTree(false);
  std::vector<vcont::CTreeViewerTreeElem*> parents;
  for (const TPlainItem& i : PlainItems()) {
    parents.resize(std::size_t(i.level));
    vcont::CTreeViewerTreeElem* parent = parents.empty() ? nullptr : parents.back();
    parents.push_back(v.Append(parent, i.text.c_str(), i.icon, i.icon, nullptr,
                               vcont::CTreeViewerTreeElem::kDefaultTextColor, false, false));
  }
  v.TreeUpdated();
}

void BM_CreateTree(benchmark::State& state) {
  Fixture& f = Shared();
  if (!f.ok) state.SkipWithError("the generated application did not compile");
  for (auto _ : state) f.inspector->CreateTree(qk_di::ditAll);
  state.SetItemsProcessed(state.iterations() * std::int64_t(PlainItems().size()));
}
BENCHMARK(BM_CreateTree)->Unit(benchmark::kMillisecond);

// The same without the procedure lists (expert attributes off).
void BM_CreateTreeBasic(benchmark::State& state) {
  Fixture& f = Shared();
  PlainItems();
  f.inspector->expertAttributesButton->SetChecked(false);
  for (auto _ : state) f.inspector->CreateTree(qk_di::ditAll);
  f.inspector->expertAttributesButton->SetChecked(true);
}
BENCHMARK(BM_CreateTreeBasic)->Unit(benchmark::kMillisecond);

vcont::CTreeViewer* PlainViewer() {
  static vcont::CTreeViewer* v = [] {
    auto* t = new vcont::CTreeViewer;  // lives to the end of the program
    t->Init({0, 0, 200, 600});
    return t;
  }();
  return v;
}

void BM_PlainTree(benchmark::State& state) {
  for (auto _ : state) FillPlain(*PlainViewer());
  state.SetItemsProcessed(state.iterations() * std::int64_t(PlainItems().size()));
}
BENCHMARK(BM_PlainTree)->Unit(benchmark::kMillisecond);

QK_RATIO("di_tree_build_vs_plain_tree", [] { Shared().inspector->CreateTree(qk_di::ditAll); },
         [] { FillPlain(*PlainViewer()); });

}  // namespace
