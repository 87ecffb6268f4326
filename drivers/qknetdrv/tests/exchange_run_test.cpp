// Two applications exchange channel values end to end: two runtime hosts
// on the loopback, plant A the local server (tests/data/exchange/a.qk) and
// plant B its client (b.qk), which archives what it mirrors into its
// history database, writes into A's bidirectional block, logs its driver
// exceptions through the status channels, loses A and finds it again.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "../../../hosts/qk5run/tests/history_rows.h"
#include "run_fixture.h"

namespace {

namespace fs = std::filesystem;
using qk5run_test::CHostChild;
using qk5run_test::WaitUntil;

struct THistoryRow {
  double Counter;
  int Flag;
  std::string Text;
};

bool ReadHistory(const fs::path& file, std::vector<THistoryRow>& rows) {
  std::vector<std::vector<std::string>> text;
  if (!qk5run_test::QueryRows(file, "SELECT \"counter_h\", \"flag_h\", \"text_h\" FROM \"history\" ORDER BY \"UTC\"",
                              text))
    return false;
  // A column without a value reads as 0 or an empty text.
  const auto value = [](const std::string& t) { return t == qk5run_test::kNullColumn ? std::string() : t; };
  for (const auto& r : text)
    rows.push_back({std::strtod(value(r[0]).c_str(), nullptr), std::atoi(value(r[1]).c_str()), value(r[2])});
  return true;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Where A's first run starts counting (its second run starts at 0).
constexpr int kFirstRunStart = 1000000;

class NetApplications : public qknetdrv_test::NetRunTest {
 protected:
  void SetUp() override {
    std::vector<fs::path> fixtures;
    for (const auto& e : fs::directory_iterator(fs::path(QK_TEST_DATA_DIR) / "exchange")) fixtures.push_back(e.path());
    Prepare("qknetdrv_apps", fixtures, {"a1", "a2", "b"});
    // A's first run counts from far above where its second run starts, so
    // that B's history shows the fall however long A takes to come back.
    const std::string second = qk5run_test::ReadFileText(app / "a.qk");
    std::ofstream(app / "a_first.qk", std::ios::binary)
        << std::regex_replace(second, std::regex("counter : real \\{init_value = 0\\}"),
                              "counter : real {init_value = " + std::to_string(kFirstRunStart) + "}");
  }
};

TEST_F(NetApplications, TwoHostsExchangeValuesLoseEachOtherAndReconnect) {
  std::unique_ptr<CHostChild> a = Start("a1", "a_first.qk");
  ASSERT_TRUE(WaitUntil([&] { return a->Out().find("D QKNETDRV INIT") != std::string::npos; })) << a->Err();
  std::unique_ptr<CHostChild> b = Start("b", "b.qk");

  // B connects, mirrors and writes; A logs B's value; B's watcher logs the
  // connection (kind 2) and A's notifies of its writes (kind 3).
  ASSERT_TRUE(WaitUntil([&] {
    const std::string out = b->Out();
    return a->Out().find("a: from b =  4242") != std::string::npos && out.find("b: kind =  2") != std::string::npos &&
           out.find("b: kind =  3") != std::string::npos;
  })) << a->Out() << b->Out() << b->Err();
  const std::string before = b->Out();
  EXPECT_NE(std::string::npos, before.find("b: name = plant_a"));
  EXPECT_NE(std::string::npos, before.find("b: exceptions = ")) << "the count of queued exceptions";

  // A stops: B's reads fail, and the watcher logs the lost connection.
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(app / "b.sqlite"); }));
  a->Signal(SIGTERM);
  EXPECT_EQ(0, a->Wait());
  ASSERT_TRUE(WaitUntil([&] {
    const std::string out = b->Out().substr(before.size());
    return out.find("Chyba komunikace: net, element: a_counter") != std::string::npos &&
           out.find("b: kind =  1") != std::string::npos;
  })) << b->Out();
  EXPECT_NE(std::string::npos, b->Out().find("QkNetDrv Error: 2")) << "closed by the other side";

  // A again, its counter from the start: B reconnects through auto_connect
  // and mirrors the new counter.
  const std::size_t connects = Count(b->Out(), "b: kind =  2");
  a = Start("a2", "a.qk");
  ASSERT_TRUE(WaitUntil([&] { return Count(b->Out(), "b: kind =  2") > connects; })) << b->Out().substr(before.size());
  std::vector<THistoryRow> rows;
  // A's second run counts from 0 where the first counted from far above:
  // a mirrored value below the first run's start, after one from it.
  const auto restarted = [&] {
    rows.clear();
    if (!ReadHistory(app / "b.sqlite", rows)) return false;
    bool first = false;
    for (const THistoryRow& r : rows) {
      if (r.Counter > kFirstRunStart) first = true;
      else if (first && r.Counter > 0) return true;
    }
    return false;
  };
  EXPECT_TRUE(WaitUntil(restarted)) << "the second run's counter mirrored after the first's";
  a->Signal(SIGTERM);
  EXPECT_EQ(0, a->Wait());
  b->Signal(SIGTERM);
  EXPECT_EQ(0, b->Wait());

  // B's history: A's counter, rising, and the text exactly.
  rows.clear();
  ASSERT_TRUE(ReadHistory(app / "b.sqlite", rows));
  int mirrored = 0;
  for (const THistoryRow& r : rows) {
    if (r.Counter == 0) continue;
    ++mirrored;
    EXPECT_EQ("plant A, line 1", r.Text) << r.Counter;
    EXPECT_EQ(1, r.Flag) << r.Counter;
  }
  EXPECT_GE(mirrored, 3) << "rows: " << rows.size();
}

}  // namespace
