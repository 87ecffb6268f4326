// A reader of history shaped like the history merger: it asks an archived
// element a question with its hint client, and when the answer is pending
// it waits (pumping the GUI thread's messages, bounded) for the read's
// notification of kind 2 or 3 with its hint and asks again, handing back
// the sequential state it was given. Used on SQLite and on PostgreSQL.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db_fixture.h"
#include "qk_db/cache.h"
#include "qk_db/expressions.h"
#include "qk_expr/notifier.h"
#include "qk_expr/notify.h"

namespace qk_test {

// Rows of a history table 1/256 day apart (texts that both databases and
// the cache write alike).
inline constexpr double kReaderDay0 = 2453371.5; // 1 January 2005
inline constexpr double kReaderStep = 1.0 / 256.0;
inline qk_def::CUTC ReaderRowTime(int i) { return qk_def::CUTC{kReaderDay0 + i * kReaderStep, DWORD(i + 1)}; }

class CHistoryReader : public qk_expr::CDataElementNotifyReceiver {
public:
  struct TNote {
    DWORD Kind;
    qk_expr::THistoryNotify Data;
  };
  std::vector<TNote> Notes;
  DWORD Hint = 1000;
  int Pendings = 0;
  qk_def::TValue Value{};
  qk_expr::CHistoricalValueInfo Info;

  CHistoryReader(qk_comp::CCompiler& compiler, qk_expr::CDataElement* element)
      : compiler_(compiler), element_(element) {
    for (DWORD kind : {qk_expr::denkHistory, qk_expr::denkHistory2})
      registrations_.push_back(
          compiler.RegisterDENReceiver(kind, this, false, element, nullptr, nullptr, 0, 0, 0));
  }
  ~CHistoryReader() override {
    for (auto r : registrations_)
      compiler_.ForgetDENReceiver(r);
    qk_def::DoneValue(&Value);
  }
  void DENotify(qk_expr::TDENotifyKind kind, qk_expr::CDataElement*, void* data) override {
    if ((kind == qk_expr::denkHistory || kind == qk_expr::denkHistory2) && data)
      Notes.push_back({kind, *static_cast<const qk_expr::THistoryNotify*>(data)});
  }
  // The notification of the hint, waited for (false: none came).
  const TNote* WaitFor(DWORD hint) {
    const TNote* found = nullptr;
    vtest::PumpUntil(
        [&] {
          for (const TNote& n : Notes)
            if (n.Data.Hint == hint) found = &n;
          return found != nullptr;
        },
        30000);
    return found;
  }
  // One question, asked again after each pending answer's notification;
  // the sequential ones go on from the state given with the answer.
  DWORD Ask(DWORD mode, const qk_def::CUTC& time, const qk_expr::TSequentialState* state = nullptr) {
    ++Hint;
    qk_expr::TSequentialState st{};
    if (state != nullptr) st = *state;
    qk_def::CUTC t = time;
    for (int round = 0; round < 50; ++round) {
      DWORD count = Hint;
      Info.SequentialState = st;
      const DWORD r = element_->GetHistoricalValue(&Value, 0, mode, t, state || round ? &st : nullptr,
                                                   count, &Info);
      if (r != qk_db::hrPending) return r;
      ++Pendings;
      if (WaitFor(Hint) == nullptr) return r;
      Notes.clear();
      if (mode & (qk_db::hvrPreviousValue | qk_db::hvrNextValue)) {
        st = Info.SequentialState;
        t = qk_def::CUTC{};
      }
    }
    return qk_db::hrPending;
  }
  // Every value from the time on (next) or back (previous), until no data.
  std::vector<double> Walk(bool forward, const qk_def::CUTC& from) {
    std::vector<double> out;
    const DWORD mode = forward ? qk_db::hvrNextValue : qk_db::hvrPreviousValue;
    DWORD r = Ask(mode, from);
    while (r == qk_db::hrSuccess && out.size() < 100000) {
      out.push_back(qk_expr::ValueToLongReal(Value));
      const qk_expr::TSequentialState st = Info.SequentialState;
      r = Ask(mode, qk_def::CUTC{}, &st);
    }
    EXPECT_EQ(qk_db::hrNoData, r);
    return out;
  }

private:
  qk_comp::CCompiler& compiler_;
  qk_expr::CDataElement* element_;
  std::vector<qk_expr::TReceiverHandle> registrations_;
};

// Checks a walk of rows 0 .. count - 1 (values = row numbers).
inline void ExpectWalkWithoutGap(const std::vector<double>& values, int from, int step, int count) {
  ASSERT_EQ(std::size_t(count), values.size());
  for (int i = 0; i < count; ++i)
    if (values[i] != double(from + i * step)) {
      ADD_FAILURE() << "at " << i << ": " << values[i];
      return;
    }
}

} // namespace qk_test
