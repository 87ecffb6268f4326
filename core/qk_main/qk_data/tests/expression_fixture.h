// Test doubles of the computed element tests: a compiler that counts the
// evaluations of each tree and can script a tree's result, and a scheduler
// pass on a scripted clock that does what the scheduler does with timed
// elements (due bit from IsNextTimeLE1, advance with IncrementNextTime1 and
// the catch-up bit, mark the inputs, Evaluate with the passed bits).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "data_fixture.h"
#include "qk_data/archive.h"
#include "qk_data/expression.h"
#include "qk_main/log.h"

namespace qk_test {

class CCountingCompiler : public CDataCompiler {
 public:
  std::map<const qk_expr::TExprTreeRecord*, int> Evaluations;

  void EvaluateExpression(qk_expr::TExprTreeRecord* tree, DWORD wanted, qk_def::TValue& value, void* caller,
                          void* procedure) override {
    ++Evaluations[tree];
    CDataCompiler::EvaluateExpression(tree, wanted, value, caller, procedure);
  }

  // A tree read from text; null with the message in Error.
  qk_expr::TExprTreeRecord* Tree(const char* text, DWORD wanted = qk_def::vtUnknown) {
    SetSource(text);
    char msg[kMsgHigh + 1] = "";
    qk_expr::TExprTreeRecord* t = ReadExpression(kMsgHigh, msg, wanted);
    Error = msg;
    return t;
  }
  std::string Error;

  // The next time step of the scripted clock.
  void NextStep() { ++StepSequence; }
};

// What one scheduler pass did with each element: due and evaluated.
struct TPassResult {
  std::vector<bool> Due;
};

// One pass of the scheduler over timed elements at time now (ms).
inline TPassResult SchedulerPass(CCountingCompiler& c, const std::vector<qk_data::CScheduledExpression*>& elements,
                                 qk::ULONGLONG now) {
  using namespace qk_data;
  c.NextStep();
  TPassResult r;
  for (CScheduledExpression* e : elements) {
    qk::ULONGLONG nearest = ~qk::ULONGLONG(0);
    const bool due = e->IsNextTimeLE1(now, 0, nearest);
    r.Due.push_back(due);
    if (!due) continue;
    e->ExpressionFlags |= xfDue1;
    e->IncrementNextTime1(now, 0, nearest, (e->ExpressionFlags & xfCatchUp1) != 0);
    char msg[kMsgHigh + 1] = "";
    qk::BYTE marked = 0;
    e->MarkErrorString(kMsgHigh, msg, 0, 0, marked);
    e->Evaluate(e->ExpressionFlags & kEvaluatePassMask);
    e->ExpressionFlags &= ~xfDue1;
  }
  return r;
}

// The run-time errors raised since the last call, as their texts.
inline std::vector<std::string> TakeRuntimeErrors() {
  std::vector<std::string> texts;
  for (const qk_main::TLogEntry& e : qk_main::TakeLogEntries())
    if (e.Flag == qk_main::kLogRuntimeError) texts.push_back(e.Text);
  qk_main::TakeStopRequests();
  return texts;
}

}  // namespace qk_test
