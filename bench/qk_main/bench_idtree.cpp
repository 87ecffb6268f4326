// Name lookup in an identifier tree (100,000 names in 100 sections, each
// found with its section) beside std::map::find on the same names.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "../../core/qk_main/qk_comp/tests/test_compiler.h"
#include "qk_expr/idtree.h"
#include "ratio.h"
#include "utilkit/storage_new.h"

namespace {

constexpr int kSections = 100;
// Must stay a multiple of kSections for equal sections: 100,000 names over 100 sections give 1,000
// each.
constexpr int kNames = 100000;

// The tree and the map hold the same element pointers, so the two lookups differ only in the
// search. names and sectionOf are parallel: entry i of one belongs to entry i of the other, and
// any reordering has to change both.
struct TData {
  qk_test::CTestCompiler compiler;  // only its tree is used
  std::vector<qk_expr::CIdSection*> sections;
  std::vector<std::string> names;               // lookup order
  std::vector<qk_expr::CIdSection*> sectionOf;  // beside names
  // The transparent comparator lets MapRound search by string_view without building a std::string
  // for each lookup.
  std::map<std::string, qk_expr::CIdTreeElem*, std::less<>> map;

  TData() {
    // The fixed seed repeats the same names and the same lookup order in each run.
    std::mt19937 rng(2026);
    for (int s = 0; s < kSections; ++s) {
      const std::string n = "section_" + std::to_string(s);
      sections.push_back(compiler.GlobalTree.AddSection(0, 0, 0, qk::DWORD(n.size()), n.c_str()));
    }
    for (int i = 0; i < kNames; ++i) {
      // The trailing index keeps names unique even when the random part repeats, so emplace drops
      // none. For i = 205 the name ends in _205 and goes to section 5.
      const std::string n = "element_" + std::to_string(rng() % 1000) + "_" + std::to_string(i);
      qk_expr::CIdSection* s = sections[i % kSections];
      auto* e = utilkit::StorageNew<qk_expr::CIdTreeElem>();
      e->SetId(qk::DWORD(n.size()), n.c_str());
      compiler.GlobalTree.AddElementToSection(0, nullptr, s, e);
      map.emplace(n, e);
      names.push_back(n);
      sectionOf.push_back(s);
    }
    // One shuffled index list permutes both vectors, so lookups don't follow insertion order and
    // each name keeps its section.
    std::vector<int> order(kNames);
    for (int i = 0; i < kNames; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<std::string> n2;
    std::vector<qk_expr::CIdSection*> s2;
    for (int i : order) {
      n2.push_back(names[i]);
      s2.push_back(sectionOf[i]);
    }
    names.swap(n2);
    sectionOf.swap(s2);
  }
};

TData& Data() {
  // Never deleted, so the element and section pointers stay valid until the process ends.
  static TData* data = new TData;
  return *data;
}

std::size_t TreeRound() {
  TData& d = Data();
  std::size_t found = 0;
  for (std::size_t i = 0; i < d.names.size(); ++i) {
    qk_expr::CIdTreeElem* e = nullptr;
    const std::string& n = d.names[i];
    found += d.compiler.GlobalTree.SearchIdSection(qk::DWORD(n.size()), n.c_str(), d.sectionOf[i], e);
    qkbench::Keep(e);
  }
  return found;
}

std::size_t MapRound() {
  TData& d = Data();
  std::size_t found = 0;
  for (const std::string& n : d.names) {
    auto it = d.map.find(std::string_view(n));
    found += it != d.map.end();
    qkbench::Keep(it);
  }
  return found;
}

void BM_IdTreeSearchIdSection(benchmark::State& state) {
  Data();  // built outside the timing
  for (auto _ : state) benchmark::DoNotOptimize(TreeRound());
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_IdTreeSearchIdSection)->Unit(benchmark::kMillisecond);

void BM_StdMapFind(benchmark::State& state) {
  // Builds the data before the timed loop when this benchmark runs alone.
  Data();
  for (auto _ : state) benchmark::DoNotOptimize(MapRound());
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_StdMapFind)->Unit(benchmark::kMillisecond);

QK_RATIO("id_lookup_vs_map", [] { qkbench::Keep(TreeRound()); }, [] { qkbench::Keep(MapRound()); });

}  // namespace
