// The alarm's list and the alarm manager's four lists filled anew over
// 20,000 records (each of twenty definitions of seven priorities rose and
// finished a thousand times; the first 8,000 were confirmed), sorted by
// priority. The list shows the 12,000 unconfirmed ones (the filter leaves
// the confirmed finished out); the manager files all of them. The
// reference is std::stable_sort of the same records by the same key, then
// each line's text and colour appended to plain list boxes of the
// framework (the plug-in's own text routines are not reachable from the
// program: the line is the rise's date and time and the definition's text
// formatted by snprintf).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_host.h"
#include "qk_net/value.h"
#include "ratio.h"
#include "section_compiler.h"
#include "vi_alarm/alarm.h"
#include "vi_alarm/windows.h"
#include "views/vcont.h"

namespace alarm_list_bench {

using vi_alarm::CAlarm;
using vi_alarm::TAlarmRecord;

constexpr int kDefinitions = 20;
constexpr int kCycles = 1000;
constexpr int kConfirmedCycles = 400;

struct TListBench {
  CAlarm* List = nullptr;
  CAlarm* Manager = nullptr;
  std::vector<qk_expr::TDELongHandle> Variables;
  vcont::CListBox Plain;
  vcont::CListBox PlainLists[4];

  void Call(CAlarm* a, qk::DWORD procedure, std::vector<qk_def::TValue> args = {}) {
    qk_def::TValue result{};
    char err[80] = "";
    a->Invoke(procedure, args.empty() ? nullptr : args.data(), result, sizeof err - 1, err);
  }
  static std::vector<qk_def::TValue> Four(bool a, bool b, bool c, bool d) {
    std::vector<qk_def::TValue> v(4);
    const bool on[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) qk_def::SetValueBoolean(&v[static_cast<std::size_t>(i)], on[i]);
    return v;
  }
  void SetAll(bool on) {
    qk_def::TValue v{};
    qk_def::SetValueBoolean(&v, on);
    for (qk_expr::TDELongHandle h : Variables) List->SetDataElement(h, nullptr, v);
  }

  bool Start() {
    store_bench::Host();
    List = static_cast<CAlarm*>(vi_basic_test::FindInstrument(qk_main::PBackground, "alist"));
    Manager = static_cast<CAlarm*>(vi_basic_test::FindInstrument(qk_main::PBackground, "amgr"));
    if (List == nullptr || Manager == nullptr || List->listBox == nullptr || Manager->listBox != nullptr) return false;
    for (int i = 0; i < kDefinitions; ++i) {
      const std::string name = "w" + std::to_string(i);
      qk_expr::CIdTreeElem* v = nullptr;
      if (!List->PCompiler->SearchId(qk::DWORD(name.size()) - 1, name.c_str(), v) || v == nullptr) return false;
      Variables.push_back(qk_expr::DEToLongHandle(static_cast<qk_expr::CDataElement*>(v)));
    }
    for (int cycle = 0; cycle < kCycles; ++cycle) {
      if (cycle == kConfirmedCycles)
        for (CAlarm* a : {List, Manager}) Call(a, vi_alarm::prConfirmAllAlarms);
      for (bool on : {true, false}) {
        SetAll(on);
        for (CAlarm* a : {List, Manager}) Call(a, vi_alarm::prCheckAlarms);
      }
    }
    Call(Manager, vi_alarm::prShowAlarmManager);
    Plain.Init(vcore::TRect{0, 0, 390, 160});
    Plain.CreateListBox();
    for (vcont::CListBox& l : PlainLists) {
      l.Init(vcore::TRect{0, 0, 240, 120});
      l.CreateListBox();
    }
    return List->recordCount == kDefinitions * kCycles && Manager->recordCount == List->recordCount &&
           Manager->managerWindow != nullptr;
  }
};

TListBench& Bench() { return store_bench::Started<TListBench>("alarm alist"); }

// The list's order: by priority, none after every other.
std::uint64_t Key(const TAlarmRecord& r) {
  const qk::DWORD p = r.definition != nullptr ? r.definition->priority : 0;
  return p == 0 ? ~std::uint64_t{0} : p;
}

std::string DefinitionText(const TAlarmRecord& r) {
  if (r.definition == nullptr) return {};
  const char* t = r.definition->text;
  return std::string(t, ::strnlen(t, vi_alarm::kTextHigh + 1));
}

// The records of the kinds a filter shows, in record order, sorted as the
// list sorts by priority.
std::vector<qk::DWORD> SortedShown(const CAlarm& a, bool (*shown)(const TAlarmRecord&)) {
  std::vector<qk::DWORD> order;
  order.reserve(a.recordCount);
  for (qk::DWORD i = 0; i < a.recordCount; ++i)
    if (shown(a.records[i])) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&a](qk::DWORD x, qk::DWORD y) {
    return Key(a.records[x]) < Key(a.records[y]);
  });
  return order;
}

void OursList() {
  TListBench& b = Bench();
  b.Call(b.List, vi_alarm::prShowAlarms, TListBench::Four(true, true, true, false));
  qkbench::Keep(b.List->listBox->GetLastIndex());
}

void TheirsList() {
  TListBench& b = Bench();
  const CAlarm& a = *b.List;
  b.Plain.DeleteList();
  const auto order = SortedShown(a, [](const TAlarmRecord& r) {
    return (r.state & vi_alarm::rsActive) != 0 || !(r.state & vi_alarm::rsConfirmed);
  });
  char line[vi_alarm::kMessageHigh + 1];
  for (qk::DWORD i : order) {
    const TAlarmRecord& r = a.records[i];
    const std::string text = DefinitionText(r);
    std::snprintf(line, sizeof line, "%d, %u, %s", r.rise.date, r.rise.time, text.c_str());
    b.Plain.AddColorString(vi_alarm::kMessageHigh, line, nullptr, a.inactiveAlarmColor);
  }
  b.Plain.DisplayUpdate();
  qkbench::Keep(b.Plain.GetLastIndex());
}

void OursManager() {
  TListBench& b = Bench();
  b.Call(b.Manager, vi_alarm::prDeleteAlarms, TListBench::Four(false, false, false, false));
  qkbench::Keep(b.Manager->managerWindow->finishedList->GetLastIndex());
}

void TheirsManager() {
  TListBench& b = Bench();
  const CAlarm& a = *b.Manager;
  for (vcont::CListBox& l : b.PlainLists) l.DeleteList();
  std::vector<qk::DWORD> filed[4];
  for (qk::DWORD i = 0; i < a.recordCount; ++i) {
    const qk::DWORD s = a.records[i].state;
    const int k = (s & vi_alarm::rsActive) ? ((s & vi_alarm::rsConfirmed) ? 1 : 0)
                  : (s & vi_alarm::rsFinished) ? ((s & vi_alarm::rsConfirmed) ? 3 : 2)
                                               : -1;
    if (k >= 0) filed[k].push_back(i);
  }
  std::stable_sort(filed[0].begin(), filed[0].end(), [&a](qk::DWORD x, qk::DWORD y) {
    return Key(a.records[x]) < Key(a.records[y]);
  });
  for (int k = 0; k < 4; ++k) {
    for (qk::DWORD i : filed[k]) {
      const TAlarmRecord& r = a.records[i];
      b.PlainLists[k].AddString(DefinitionText(r).c_str());
    }
    b.PlainLists[k].DisplayUpdate();
  }
  qkbench::Keep(b.PlainLists[2].GetLastIndex());
}

QK_RATIO("alarm_list_rebuild_vs_stable_sort", OursList, TheirsList);
QK_RATIO("alarm_manager_fill_vs_stable_sort", OursManager, TheirsManager);

}  // namespace alarm_list_bench
