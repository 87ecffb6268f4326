// What a client's history buffer receives from a table request, read back
// from the recorded callbacks of its serializer: the date at each place of
// the answer, the end code and the direction of each pass.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "adp_recorder.h"
#include "qk_main/serializers.h"
#include "qk_main/work_queues.h"

namespace qk_test {

struct THistoryAnswer {
  std::map<qk::INT, double> Places;
  std::vector<qk::DWORD> Ends;
  std::vector<qk::DWORD> Directions;  // kHistoryUp or kHistoryDown of each pass
};

inline THistoryAnswer ReadAnswer(const adprec::CRecorder& rec) {
  using namespace qk_main;
  THistoryAnswer a;
  qk::INT at = 0, step = 1;
  for (const auto& c : rec.Calls) {
    if (c.Name == "cbdbStartGetTableValueResponse") {
      at = qk::INT(c.Words[2]);
      step = (c.Words[1] & kHistoryDown) ? -1 : 1;
      a.Directions.push_back(c.Words[1] & (kHistoryUp | kHistoryDown));
    } else if (c.Name == "cbdbGetTableValue") {
      const adprec::Bytes& b = c.Streams.at(0);
      for (std::size_t r = qk_clnt::kStreamHeader; r + kHistoryValueRecord <= b.size(); r += kHistoryValueRecord) {
        double jd = 0;
        std::memcpy(&jd, &b[r + 12], sizeof jd);
        EXPECT_EQ(0u, a.Places.count(at)) << "a place filled twice";
        a.Places[at] = jd;
        at += step;
      }
    } else if (c.Name == "cbdbGetTableValueResponseDone") {
      a.Ends.push_back(c.Words[1]);
    }
  }
  return a;
}

}  // namespace qk_test
