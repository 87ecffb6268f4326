// The alarm instrument's evaluation pass: an alarm instrument of 2,000
// definitions (1,000 items and one mask item that expands into 1,000 more)
// runs in the application of bench_host.h, and each round turns 5 % of
// the definitions' variables over and runs one pass (CheckAlarms#), with
// its delays, confirmation state and the 64 KiB record block. The
// reference is a plain C++ loop over the same definitions that evaluates
// the same conditions through the engine and appends the same records to
// a std::vector.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame_host.h"
#include "qk_comp/compiler.h"
#include "qk_expr/element.h"
#include "qk_expr/reference.h"
#include "qk_odbc/engine.h"
#include "bench_host.h"
#include "ratio.h"
#include "section_compiler.h"
#include "vi_alarm/alarm.h"

namespace alarm_bench {

constexpr int kItems = 1000;       // own items, and as many expanded from the mask item
constexpr int kDefinitions = 2 * kItems;
constexpr int kChanging = kDefinitions / 20;  // 5 %

}  // namespace alarm_bench

namespace store_bench {

std::string AlarmVariables() {
  std::string vars;
  for (int i = 0; i < alarm_bench::kItems; ++i) {
    vars += "  v" + std::to_string(i) + " : boolean {init_value = false};\n";
    vars += "  m" + std::to_string(i) + " : boolean {init_value = false};\n";
  }
  for (int i = 0; i < 20; ++i) vars += "  w" + std::to_string(i) + " : boolean {init_value = false};\n";
  return vars;
}

std::string AlarmInstruments() {
  std::string items;
  for (int i = 0; i < alarm_bench::kItems; ++i)
    items += "    item text = 'Alarm " + std::to_string(i) + "'; priority = 1; condition = v" + std::to_string(i) +
             "; end_item;\n";
  // The list's alarm and the manager's (without a list): twenty
  // definitions of seven priorities on w0 .. w19 (bench_alarm_list.cpp).
  std::string listed;
  for (int i = 0; i < 20; ++i)
    listed += "    item text = 'Porucha " + std::to_string(i) + "'; priority = " + std::to_string(i % 7 + 1) +
              "; condition = w" + std::to_string(i) + "; end_item;\n";
  return "  alarm al;\n    owner = main; position = 0, 0, 350, 125;\n    disable_backup;\n" + items +
         "    mask_item text = 'Maska \\$'; priority = 1; condition = 'm*'; end_mask_item;\n  end_alarm;\n" +
         "  alarm alist;\n    owner = main; position = 0, 130, 390, 160;\n    disable_backup;\n" + listed +
         "  end_alarm;\n  alarm amgr;\n    owner = main; position = 0, 295, 390, 30;\n    content = tool_bar;\n"
         "    disable_backup;\n" + listed + "  end_alarm;\n";
}

}  // namespace store_bench

namespace alarm_bench {

// The running application, its alarm and the definitions' variables.
struct TBench {
  vi_alarm::CAlarm* Alarm = nullptr;
  std::vector<qk_expr::TDELongHandle> Variables;
  std::vector<bool> Values;
  int Round = 0;

  bool Start() {
    store_bench::Host();
    qk_vinst::CInstrument* i = vi_basic_test::FindInstrument(qk_main::PBackground, "al");
    if (i == nullptr) return false;
    Alarm = static_cast<vi_alarm::CAlarm*>(i);
    for (vlist::CListElem* e = Alarm->items.first; e != nullptr; e = e->next) {
      auto* d = static_cast<vi_alarm::CAlarmItem*>(e);
      char name[16] = "";
      if (d->source == vi_alarm::srMask) {
        Variables.push_back(d->conditionElement);
        continue;
      }
      // An own item: its condition is the variable "v<n>".
      const std::string n = "v" + std::to_string(Variables.size());
      std::strcpy(name, n.c_str());
      qk_expr::CIdTreeElem* v = nullptr;
      if (!Alarm->PCompiler->SearchId(qk::DWORD(std::strlen(name)) - 1, name, v) || v == nullptr) return false;
      Variables.push_back(qk_expr::DEToLongHandle(static_cast<qk_expr::CDataElement*>(v)));
    }
    Values.assign(Variables.size(), false);
    return Variables.size() == std::size_t(kDefinitions);
  }

  // Turns the next 5 % of the variables over.
  void Change() {
    for (int k = 0; k < kChanging; ++k) {
      const std::size_t i = std::size_t((Round * kChanging + k * 37) % kDefinitions);
      Values[i] = !Values[i];
      qk_def::TValue v{};
      qk_def::SetValueBoolean(&v, Values[i]);
      Alarm->SetDataElement(Variables[i], nullptr, v);
    }
    ++Round;
  }
};

TBench& Bench() { return store_bench::Started<TBench>("alarm al"); }

void OursPass() {
  TBench& b = Bench();
  b.Change();
  qk_def::TValue result{};
  char err[80] = "";
  b.Alarm->Invoke(vi_alarm::prCheckAlarms, nullptr, result, sizeof err - 1, err);
  qkbench::Keep(b.Alarm->recordCount);
}

// The reference: each definition's condition through the engine, a rise
// appends a record, a finish stamps the definition's last one.
struct TPlain {
  std::vector<bool> Active;
  std::vector<std::size_t> Last;
  std::vector<vi_alarm::TAlarmRecord> Records;
};

void TheirsPass() {
  TBench& b = Bench();
  static TPlain plain{std::vector<bool>(kDefinitions, false), std::vector<std::size_t>(kDefinitions, 0), {}};
  b.Change();
  const qk::DWORD now = vcore::GetTimeMS();
  std::size_t k = 0;
  for (vlist::CListElem* e = b.Alarm->items.first; e != nullptr; e = e->next, ++k) {
    auto* d = static_cast<vi_alarm::CAlarmItem*>(e);
    qk_def::TValue v{};
    if (d->source == vi_alarm::srExpressions) b.Alarm->EvaluateExpression(d->condition, qk_def::vtBoolean, v);
    else b.Alarm->GetDataElementIndex(d->conditionElement, -1, &v);
    const bool on = v.Type == qk_def::vtBoolean && v.Boolean != 0;
    qk_def::DoneValue(&v);
    if (on == plain.Active[k]) continue;
    plain.Active[k] = on;
    if (on) {
      vi_alarm::TAlarmRecord r{};
      r.rise.time = now;
      r.definition = d;
      r.state = vi_alarm::rsActive;
      plain.Last[k] = plain.Records.size();
      plain.Records.push_back(r);
    } else if (plain.Last[k] < plain.Records.size()) {
      plain.Records[plain.Last[k]].finish.time = now;
      plain.Records[plain.Last[k]].state = vi_alarm::rsFinished;
    }
  }
  if (plain.Records.size() > vi_alarm::kRecordLimit) plain.Records.clear();
  qkbench::Keep(plain.Records.size());
}

QK_RATIO("alarm_pass_vs_plain_loop", OursPass, TheirsPass);

void BM_AlarmPass(benchmark::State& state) {
  for (auto _ : state) OursPass();
}
BENCHMARK(BM_AlarmPass)->Unit(benchmark::kMicrosecond);

}  // namespace alarm_bench
