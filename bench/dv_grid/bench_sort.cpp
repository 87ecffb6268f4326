// Sorting a table: 8192 rows of mixed numbers and texts in three columns,
// sorted by all three through the table view's sort command (the sort box
// answered by the benchmark, the move recorded for undo as a user's sort
// is), against std::stable_sort of the same keys on plain records (the
// three key values and the row's index) with the same comparison. Each
// round turns the first key's order round, on both sides alike, so that
// every round has work to do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dv_grid/cellcmd.h"
#include "dv_grid/tablesort.h"
#include "dv_grid/tableview.h"
#include "ratio.h"
#include "shown_table.h"
#include "views/vcore.h"
#include "views/view.h"

namespace dv_grid_sort_bench {

constexpr std::int32_t kSortRows = 8192;
constexpr std::int32_t kSortKeys = 3;

// What the sort box answers: by rows, the three columns, the first key's
// order as the round has it.
sw_dlg::TParamsRec sortAnswer{};

std::uint32_t AnswerSortBox(dv_grid::CTableView&, dv_grid::TCellDialogRequest& r) {
  if (r.which != dv_grid::TCellDialog::Sort) return dv_grid::kDialogCancel;
  r.sort = sortAnswer;
  return dv_grid::kDialogOK;
}

struct TRecord {
  dv_grid::TSortKey keys[kSortKeys];
  std::int32_t row = 0;
};

// The key values of a row: the first column a text every third row and a
// number else, the second a number, the third a text.
dv_grid::TSortKey KeyOf(std::int32_t row, std::int32_t col) {
  dv_grid::TSortKey k;
  char text[16];
  switch (col) {
    case 0:
      if (row % 3 == 0) {
        std::snprintf(text, sizeof text, "t%05d", (row * 7919) % 1000);
        k.kind = dv_grid::TSortKind::Text;
        k.text = text;
      } else {
        k.kind = dv_grid::TSortKind::Number;
        k.number = (row * 7919) % 1000;
      }
      break;
    case 1:
      k.kind = dv_grid::TSortKind::Number;
      k.number = (row * 31) % 97;
      break;
    default:
      std::snprintf(text, sizeof text, "k%03d", (row * 17) % 113);
      k.kind = dv_grid::TSortKind::Text;
      k.text = text;
      break;
  }
  return k;
}

struct TSortScene {
  view::CBackground background;
  dv_grid_bench::TShownTable shown;
  std::vector<TRecord> records;
  bool oursAscending = true;
  bool theirsAscending = true;

  TSortScene() {
    shown = dv_grid_bench::ShowTable(background, 600, 400);
    sw_dta::CDataTable& t = *shown.view->PDTA;
    records.resize(kSortRows);
    for (std::int32_t r = 0; r < kSortRows; ++r) {
      records[std::size_t(r)].row = r;
      for (std::int32_t c = 0; c < kSortKeys; ++c) {
        const dv_grid::TSortKey k = KeyOf(r, c);
        records[std::size_t(r)].keys[c] = k;
        t.ReadLayerElem(shown.view->ActualLayer, r, c);
        if (k.kind == dv_grid::TSortKind::Text) {
          t.item.type = gr_dta::ctText;
          gr_dta::SetItemText(t.item, k.text.c_str());
        } else {
          t.item.type = gr_dta::ctNumber;
          gr_dta::SetItemReal(t.item, k.number);
        }
        t.SeekLayerElem(shown.view->ActualLayer, r, c);
        t.PutElem();
      }
    }
    dv_grid::SetCellDialogRunner(&AnswerSortBox);
    shown.view->SelectBlock(false, shown.view->ActualLayer, 0, 0, kSortRows - 1, kSortKeys - 1);
  }
};

TSortScene& Scene() {
  static TSortScene* s = new TSortScene;  // lives as long as the run
  return *s;
}

void SortOurs() {
  TSortScene& s = Scene();
  sortAnswer = sw_dlg::TParamsRec{1, 0, std::uint8_t(s.oursAscending ? 1 : 0), 1, 0, 2, 1};
  s.oursAscending = !s.oursAscending;
  vcore::TEvent e;
  e.Kind = vcore::evCommand;
  e.Code = dv_grid::cmSort;
  const bool ascending = sortAnswer.ascending1 != 0;
  s.shown.view->ReceiveEvent(&e);
  // The rows must have moved: ascending, the first row starts with the
  // smallest number (numbers come before texts); descending, with a text.
  s.shown.view->PDTA->ReadLayerElem(s.shown.view->ActualLayer, 0, 0);
  const gr_dta::TItem& first = s.shown.view->PDTA->item;
  const bool sorted = ascending ? first.type == gr_dta::ctNumber && gr_dta::ItemReal(first) == 0.0
                                : first.type == gr_dta::ctText;
  if (!sorted) {
    std::fprintf(stderr, "bench_dv_grid: the sort command did not sort the rows\n");
    std::abort();
  }
}

void SortTheirs() {
  TSortScene& s = Scene();
  const bool first = s.theirsAscending;
  s.theirsAscending = !s.theirsAscending;
  std::stable_sort(s.records.begin(), s.records.end(), [first](const TRecord& a, const TRecord& b) {
    const bool order[kSortKeys] = {first, false, true};
    for (std::int32_t k = 0; k < kSortKeys; ++k) {
      const int c = dv_grid::CompareSortKeys(a.keys[k], b.keys[k], order[k]);
      if (c != 0) return c < 0;
    }
    return false;
  });
  qkbench::Keep(s.records.front().row);
}

void BM_TableSort(benchmark::State& state) {
  for (auto _ : state) SortOurs();
}
BENCHMARK(BM_TableSort)->Unit(benchmark::kMillisecond);

QK_RATIO("table_sort_vs_std_stable_sort", SortOurs, SortTheirs);

}  // namespace dv_grid_sort_bench
