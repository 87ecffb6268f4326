// The list editor of data elements reading a section of 10,000 elements:
// every row and every cell of the sheet in order (the rows' attributes
// described, their completeness told, each cell's text and colour), against
// the core describing the same 10,000 elements' attributes into the
// attribute enumerator in a plain loop.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_host.h"
#include "qk_di/elements_editor.h"
#include "qk_di/settings.h"
#include "qk_expr/element.h"
#include "qk_expr/section.h"
#include "qk_ild/attributes.h"
#include "ratio.h"

namespace {

constexpr int kElementsInSection = 10000;

std::string Application() {
  std::string s = "data\n  var many;\n";
  for (int e = 0; e < kElementsInSection; ++e) s += "    m" + std::to_string(e) + " : real;\n";
  return s + "  end_var;\nend_data;\n";
}

struct ListFixture {
  qk_dicom::CInspectorSettings settings;
  qk_dide::CDataElementsEditor* editor = nullptr;
  qk_expr::CDataElementSection* section = nullptr;
  std::vector<qk_expr::CDataElement*> elements;
  bool stale = true;
  di_bench::CBenchModule module{"many.qk", Application, [this] {
                                  char message[256] = {};
                                  editor->Deactivate(sizeof message - 1, message, false);
                                  section = nullptr;
                                  elements.clear();
                                  stale = true;
                                }};
  ListFixture() {
    editor = new qk_dide::CDataElementsEditor;  // lives to the end of the program
    editor->Init({0, 0, 800, 600}, nullptr, nullptr, &settings, qk_dicom::tikScalarDataElements, false);
  }
  bool Use() {
    qk_comp::CCompiler* c = module.Use();
    if (c == nullptr) return false;
    if (!stale) return true;
    editor->InitData(c);
    section = nullptr;
    for (qk::DWORD i = 0; i < c->GlobalTree.RootSection.NumberOfElements() && section == nullptr; ++i)
      if (auto* s = dynamic_cast<qk_expr::CIdSection*>(c->GlobalTree.RootSection.Slot(i)))
        section = s->AsDataElementSection();
    if (section == nullptr) return false;
    elements.clear();
    for (qk::DWORD i = 0; i < section->NumberOfElements(); ++i)
      if (auto* e = dynamic_cast<qk_expr::CDataElement*>(section->Slot(i))) elements.push_back(e);
    editor->active = true;
    editor->ShowElements(qk_dicom::dekVariable, section, false, false);
    stale = false;
    return true;
  }
};

ListFixture& Shared() {
  static ListFixture* f = new ListFixture;  // lives to the end of the program
  f->Use();
  return *f;
}

// Every row and every cell, in order.
std::size_t ReadSheet() {
  qk_dide::CDataElementsSheet& sheet = Shared().editor->sheet;
  sheet.ForgetRows();
  const qk::DWORD rows = sheet.DS_ReadRowsCount(qk_dide::kElementsTable);
  std::size_t chars = 0;
  char text[256];
  for (qk::DWORD r = 1; r <= rows; ++r) {
    sheet.DS_ReadRowData(qk_dide::kElementsTable, r);
    for (qk::DWORD c = 1; sheet.cells.PossibleAt(c) != nullptr; ++c) {
      qk::DWORD colour = 0;
      sheet.DS_ReadDataString(qk_dide::kElementsTable, r, c, sizeof text - 1, text, colour);
      chars += text[0] != 0;
    }
  }
  return chars;
}

// The core describing each element's attributes into the enumerator.
std::size_t DescribeAll() {
  ListFixture& f = Shared();
  std::size_t n = 0;
  for (qk_expr::CDataElement* e : f.elements) {
    vtree::CAVLTree2 values;
    qk_ild::CAttributeEnumerator en;
    en.Init(&values);
    e->DescribeAttributes(qk_dide::kElementPurpose | qk_dide::kPurposeScalars | qk_dide::kPurposeNoExpert |
                              qk_dide::kPurposeNoNetwork,
                          &en);
    n += values.count;
    values.DisposeTree();
  }
  return n;
}

void BM_ElementRows(benchmark::State& state) {
  if (!Shared().Use() || Shared().elements.size() != std::size_t(kElementsInSection))
    state.SkipWithError("the generated application did not compile");
  for (auto _ : state) benchmark::DoNotOptimize(ReadSheet());
  state.SetItemsProcessed(state.iterations() * kElementsInSection);
}
BENCHMARK(BM_ElementRows)->Unit(benchmark::kMillisecond);

void BM_DescribeElements(benchmark::State& state) {
  if (!Shared().Use()) state.SkipWithError("the generated application did not compile");
  for (auto _ : state) benchmark::DoNotOptimize(DescribeAll());
  state.SetItemsProcessed(state.iterations() * kElementsInSection);
}
BENCHMARK(BM_DescribeElements)->Unit(benchmark::kMillisecond);

QK_RATIO("di_element_rows_vs_describe", [] { benchmark::DoNotOptimize(ReadSheet()); },
         [] { benchmark::DoNotOptimize(DescribeAll()); });

}  // namespace
