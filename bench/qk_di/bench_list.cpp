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
#include "qk_di/kinds.h"
#include "qk_di/settings.h"
#include "qk_expr/element.h"
#include "qk_expr/section.h"
#include "qk_ild/attributes.h"
#include "ratio.h"

namespace {

// The generated source, the checks before the timed loop and the item counts all take their size
// from here, so one change keeps them in step.
constexpr int kElementsInSection = 10000;

// All elements go into the single variable section "many", and the index keeps their names
// distinct: e = 0 gives "m0 : real;", e = 9999 gives "m9999 : real;".
std::string Application() {
  std::string s = "data\n  var many;\n";
  for (int e = 0; e < kElementsInSection; ++e) s += "    m" + std::to_string(e) + " : real;\n";
  return s + "  end_var;\nend_data;\n";
}

// The section and the element pointers belong to the current compile, so they may be used only
// while stale is false. The module's callback captures this, so the fixture must stay at one
// address.
struct ListFixture {
  qk_dicom::CInspectorSettings settings;
  qk_dide::CDataElementsEditor* editor = nullptr;
  qk_expr::CDataElementSection* section = nullptr;
  std::vector<qk_expr::CDataElement*> elements;
  bool stale = true;
  // Runs before the replacing module is compiled, so the editor is deactivated while the objects
  // it shows still exist; only then are the pointers dropped.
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
  // Brings the editor and the element list up to the current compile. When no section is found,
  // stale stays true and the next call searches again.
  bool Use() {
    qk_comp::CCompiler* c = module.Use();
    if (c == nullptr) return false;
    // Timed passes come through here on every call, so an unchanged compile must cost no more than
    // this test.
    if (!stale) return true;
    editor->InitData(c);
    // The generated section: the one data section of the variables.
    section = nullptr;
    qk_expr::TSectionParseData pd;
    qk_expr::CIdSection* s = nullptr;
    qk::DWORD any = 0, none = 0, all = 0;
    qk_dicom::GetEnumerateDEKindsOfDEK(qk_dicom::dekVariable, any, none, all);
    // The step expression runs before the condition is tested again, so s may already have moved
    // on when the loop ends; section keeps the one that was found.
    for (bool more =
             c->GetFirstSectionOfKind(pd, qk_expr::ssGlobalTree, qk_dicom::kDataSectionClass, any, none, all, s);
         more && section == nullptr; more = c->GetNextSectionOfKind(pd, s))
      if (s != nullptr) section = s->AsDataElementSection();
    if (section == nullptr) return false;
    elements.clear();
    for (qk::DWORD i = 0; i < section->NumberOfElements(); ++i) {
      qk_expr::CIdTreeElem* slot = section->Slot(i);
      qk_expr::CIdTreeElem* self = slot != nullptr ? slot->GetSelf2() : nullptr;
      // The cast below is unchecked, so the kind bit has to be tested first. Empty slots and other
      // kinds are left out.
      if (self != nullptr && (self->GetIdKind() & qk_expr::ikDataElement) != 0)
        elements.push_back(static_cast<qk_expr::CDataElement*>(self));
    }
    editor->active = true;
    editor->ShowElements(qk_dicom::dekVariable, section, false, false);
    stale = false;
    return true;
  }
};

// Use runs on every call, not just the first, because another benchmark's module may have replaced
// this one in between.
ListFixture& Lists() {
  static ListFixture* f = new ListFixture;  // lives to the end of the program
  f->Use();
  return *f;
}

// Every row and every cell, in order.
std::size_t ReadSheet() {
  qk_dide::CDataElementsSheet& sheet = Lists().editor->sheet;
  sheet.ForgetRows();
  const qk::DWORD rows = sheet.DS_ReadRowsCount(qk_dide::kElementsTable);
  std::size_t chars = 0;
  char text[256];
  // Rows and columns count from 1, and the last row is included: 10,000 elements give 10,001 rows.
  for (qk::DWORD r = 1; r <= rows; ++r) {
    sheet.DS_ReadRowData(qk_dide::kElementsTable, r);
    // No column count is asked for; the first column without a cell ends the row.
    for (qk::DWORD c = 1; sheet.cells.PossibleAt(c) != nullptr; ++c) {
      qk::DWORD colour = 0;
      sheet.DS_ReadDataString(qk_dide::kElementsTable, r, c, sizeof text - 1, text, colour);
      // Counts cells that are not empty, not characters: "real" adds 1, an empty text adds 0.
      chars += text[0] != 0;
    }
  }
  return chars;
}

// The core describing each element's attributes into the enumerator.
std::size_t DescribeAll() {
  ListFixture& f = Lists();
  std::size_t n = 0;
  for (qk_expr::CDataElement* e : f.elements) {
    vtree::CAVLTree2 values;
    qk_ild::CAttributeEnumerator en;
    en.Init(&values);
    e->DescribeAttributes(qk_dide::kElementPurpose | qk_dide::kPurposeScalars | qk_dide::kPurposeNoExpert |
                              qk_dide::kPurposeNoNetwork,
                          &en);
    // The count has to be read before the tree is disposed of.
    n += values.count;
    values.DisposeTree();
  }
  return n;
}

// Lists() builds the fixture in these checks, outside the timed loop. After SkipWithError the loop
// body does not run.
void BM_ElementRows(benchmark::State& state) {
  if (!Lists().Use() || Lists().elements.size() != std::size_t(kElementsInSection))
    state.SkipWithError("the generated application did not compile");
  else if (Lists().editor->sheet.DS_ReadRowsCount(qk_dide::kElementsTable) != kElementsInSection + 1)
    state.SkipWithError("the sheet does not list the section");
  for (auto _ : state) benchmark::DoNotOptimize(ReadSheet());
  state.SetItemsProcessed(state.iterations() * kElementsInSection);
}
BENCHMARK(BM_ElementRows)->Unit(benchmark::kMillisecond);

void BM_DescribeElements(benchmark::State& state) {
  if (!Lists().Use()) state.SkipWithError("the generated application did not compile");
  for (auto _ : state) benchmark::DoNotOptimize(DescribeAll());
  state.SetItemsProcessed(state.iterations() * kElementsInSection);
}
BENCHMARK(BM_DescribeElements)->Unit(benchmark::kMillisecond);

// Both sides go through Lists(), so either may run first: whichever finds the fixture stale
// rebuilds it.
QK_RATIO("di_element_rows_vs_describe", [] { benchmark::DoNotOptimize(ReadSheet()); },
         [] { benchmark::DoNotOptimize(DescribeAll()); });

}  // namespace
