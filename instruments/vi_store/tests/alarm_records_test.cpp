// The alarm instrument's record block and its backup file, alone: the
// 64 KiB units (the sizes derived from the record's size here, not from
// the 32-bit one), what adding and removing copy, and the backup file
// written and read back: values of every kind, texts with line breaks,
// the older text stamps of versions 300 and 400, and files that are
// short, damaged or written for other definitions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qk_ardt/ardt.h"
#include "qk_net/valuetext.h"
#include "vi_alarm/backup_file.h"
#include "vi_alarm/records.h"

namespace alarm_records_tests {
namespace {

using vi_alarm::CAlarmBackupReader;
using vi_alarm::CAlarmRecordBlock;
using vi_alarm::TAlarmDefinitionPrint;
using vi_alarm::TAlarmRecord;

constexpr std::size_t kSize = sizeof(TAlarmRecord);
// The most records one unit holds: a block is strictly larger than its
// bytes in use.
constexpr qk::DWORD kPerUnit = qk::DWORD((vi_alarm::kRecordUnit - 1) / kSize);

void Fill(CAlarmRecordBlock& b, qk::DWORD n) {
  for (qk::DWORD i = 0; i < n; ++i) {
    TAlarmRecord* r = b.AddRecord();
    r->state = i;  // the record's number, to follow it through moves
  }
}

TEST(AlarmRecords, AddingPastTheFirstUnitCopiesTheWholeBlockOnce) {
  EXPECT_EQ(vi_alarm::RecordUnits(0), 1u);
  EXPECT_EQ(vi_alarm::RecordUnits(65535), 1u);
  EXPECT_EQ(vi_alarm::RecordUnits(65536), 2u) << "a full unit in use takes two";
  CAlarmRecordBlock b;
  TAlarmRecord* first = b.AddRecord();
  EXPECT_EQ(b.lastMoves.Reallocations, 1u);
  EXPECT_EQ(first->rise.date, vi_alarm::kNoDate);
  EXPECT_EQ(first->confirm.time, vi_alarm::kNoTime);
  Fill(b, kPerUnit - 1);
  // The last record that fits the first unit moved nothing.
  EXPECT_EQ(b.recordCount, kPerUnit);
  EXPECT_EQ(b.recordBlocks, 1u);
  EXPECT_EQ(b.lastMoves.Reallocations, 0u);
  EXPECT_EQ(b.lastMoves.Bytes, 0u);
  b.AddRecord();
  EXPECT_EQ(b.recordBlocks, 2u);
  EXPECT_EQ(b.lastMoves.Reallocations, 1u);
  EXPECT_EQ(b.lastMoves.Ranges, 1u);
  EXPECT_EQ(b.lastMoves.Bytes, kPerUnit * kSize);
  EXPECT_EQ(b.recordBytes, (kPerUnit + 1) * kSize);
  TAlarmRecord* r = nullptr;
  ASSERT_TRUE(b.GetRecord(kPerUnit - 1, r));
  EXPECT_EQ(r->state, kPerUnit - 2) << "the records kept their order";
  EXPECT_FALSE(b.GetRecord(kPerUnit + 1, r));
  EXPECT_EQ(r, nullptr);
}

// Removing from a block whose unit count falls: the first and the last
// record copy one range, a middle one two; a removal that keeps the
// units copies nothing between blocks.
TEST(AlarmRecords, RemovalAcrossTheUnitBoundaryCopiesTheRangesAroundIt) {
  struct Case {
    const char* what;
    qk::DWORD index;
    qk::DWORD ranges;
    std::size_t bytes;
  };
  const Case cases[] = {
      {"the first", 0, 1, kPerUnit * kSize},
      {"the last", kPerUnit, 1, kPerUnit * kSize},
      {"a middle one", 5, 2, kPerUnit * kSize},
  };
  for (const Case& k : cases) {
    CAlarmRecordBlock b;
    Fill(b, kPerUnit + 1);
    ASSERT_EQ(b.recordBlocks, 2u);
    b.RemoveRecord(k.index);
    EXPECT_EQ(b.recordBlocks, 1u) << k.what;
    EXPECT_EQ(b.lastMoves.Reallocations, 1u) << k.what;
    EXPECT_EQ(b.lastMoves.Ranges, k.ranges) << k.what;
    EXPECT_EQ(b.lastMoves.Bytes, k.bytes) << k.what;
    EXPECT_EQ(b.recordCount, kPerUnit) << k.what;
    for (qk::DWORD i = 0; i < b.recordCount; ++i)
      ASSERT_EQ(b.records[i].state, i < k.index ? i : i + 1) << k.what << " at " << i;
  }
  CAlarmRecordBlock b;
  Fill(b, 10);
  b.RemoveRecord(3);
  EXPECT_EQ(b.lastMoves.Reallocations, 0u);
  EXPECT_EQ(b.lastMoves.Ranges, 0u);
  EXPECT_EQ(b.records[3].state, 4u);
  b.RemoveRecords([](const TAlarmRecord& r) { return r.state % 2 == 0; });
  ASSERT_EQ(b.recordCount, 4u);  // 1, 5, 7 and 9
  EXPECT_EQ(b.records[0].state, 1u);
  EXPECT_EQ(b.records[1].state, 5u);
  EXPECT_EQ(b.records[3].state, 9u);
}

void* Refuse(std::size_t) { return nullptr; }

// A block of the new size that cannot be had leaves every record as it
// was: no record is added, none removed and no value released.
TEST(AlarmRecords, ABlockThatCannotBeHadLeavesTheRecords) {
  CAlarmRecordBlock b;
  b.allocate = &Refuse;
  EXPECT_EQ(b.AddRecord(), nullptr);
  EXPECT_EQ(b.recordCount, 0u);
  EXPECT_EQ(b.records, nullptr);
  b.allocate = &CAlarmRecordBlock::AllocateBlock;
  Fill(b, kPerUnit);
  b.records[0].rise.value.Type = qk_def::vtBoolean;
  qk_def::SetValueString(&b.records[1].rise.value, 2, "abc");
  TAlarmRecord* const block = b.records;
  // Adding past the unit needs a larger block.
  b.allocate = &Refuse;
  EXPECT_EQ(b.AddRecord(), nullptr);
  EXPECT_EQ(b.recordCount, kPerUnit);
  EXPECT_EQ(b.recordBlocks, 1u);
  EXPECT_EQ(b.records, block);
  // Within the unit no block is needed: the removal goes on.
  EXPECT_TRUE(b.RemoveRecord(0));
  EXPECT_EQ(b.recordCount, kPerUnit - 1);
  b.allocate = &CAlarmRecordBlock::AllocateBlock;
  Fill(b, 2);
  ASSERT_EQ(b.recordBlocks, 2u);
  // Removing back into one unit needs a smaller block: every record stays
  // with its value.
  b.allocate = &Refuse;
  const auto notTheString = [](const TAlarmRecord& r) { return r.rise.value.Type != qk_def::vtString; };
  EXPECT_FALSE(b.RemoveRecords(notTheString));
  EXPECT_EQ(b.recordCount, kPerUnit + 1);
  EXPECT_EQ(b.recordBlocks, 2u);
  EXPECT_EQ(b.records[0].state, 1u);
  ASSERT_EQ(b.records[0].rise.value.Type, qk_def::vtString);
  char text[8] = {};
  qk_def::ValueToStringA(b.records[0].rise.value, 0, 7, text);
  EXPECT_STREQ(text, "abc");
  b.allocate = &CAlarmRecordBlock::AllocateBlock;
  EXPECT_TRUE(b.RemoveRecords(notTheString));
  EXPECT_EQ(b.recordCount, 1u);
  EXPECT_EQ(b.recordBlocks, 1u);
}

// A purge of most of a full store moves each record that stays once: the
// block is reallocated once and each run of staying records is one copy.
TEST(AlarmRecords, APurgeOfAFullStoreMovesEachStayingRecordOnce) {
  constexpr qk::DWORD kFull = 65001;
  CAlarmRecordBlock b;
  Fill(b, kFull);
  const qk::DWORD units = b.recordBlocks;
  qk::DWORD asked = 0;
  b.RemoveRecords([&](const TAlarmRecord& r) {
    EXPECT_EQ(r.state, asked++) << "asked in index order";
    return r.state % 1000 != 0;
  });
  ASSERT_EQ(b.recordCount, 66u);
  for (qk::DWORD i = 0; i < b.recordCount; ++i) ASSERT_EQ(b.records[i].state, i * 1000);
  EXPECT_LT(b.recordBlocks, units);
  EXPECT_EQ(b.recordBlocks, vi_alarm::RecordUnits(66 * kSize));
  EXPECT_EQ(b.lastMoves.Reallocations, 1u);
  EXPECT_EQ(b.lastMoves.Ranges, 66u);
  EXPECT_EQ(b.lastMoves.Bytes, 66 * kSize);
  b.RemoveRecords([](const TAlarmRecord&) { return true; });
  EXPECT_EQ(b.recordCount, 0u);
  EXPECT_NE(b.records, nullptr) << "the block may stay with no record in it";
}

std::vector<TAlarmDefinitionPrint> Definitions() {
  std::vector<TAlarmDefinitionPrint> d(2);
  d[0].Text = "Teplota";
  d[0].Priority = 1;
  d[0].Condition = "t > 80";
  d[0].Value = "t";
  d[0].RiseAction = 1;
  d[0].RiseOutput = "houkacka";
  d[0].FinishOutput = "konec";
  d[0].ConfirmOutput = "potvrzeno";
  d[0].State = 5;
  d[1].Text = "Tlak";
  d[1].State = 2;
  return d;
}

const vi_alarm::TStampFormats kFormats{"dd.mm.yyyy", "hh:mm:ss"};

struct TRead {
  bool Ok = false;
  std::vector<qk::DWORD> States, Numbers;
  qk::DWORD Active = 0;
  CAlarmRecordBlock Block;
};

void Read(const std::string& bytes, const std::vector<TAlarmDefinitionPrint>& d, TRead& out) {
  CAlarmBackupReader reader(bytes);
  out.Ok = reader.Read(d, kFormats, out.States, out.Active, out.Block, out.Numbers);
}

std::string Value(const qk_def::TValue& v) {
  return v.Type == qk_def::vtString && v.String != nullptr ? std::string(v.String->Chars(), v.String->length) : "";
}

TEST(AlarmBackupFile, RecordsComeBackWithTheirStampsValuesAndTexts) {
  CAlarmRecordBlock b;
  TAlarmRecord* r = b.AddRecord();
  r->rise.date = 150000;
  r->rise.time = 36000123;
  qk_def::SetValueString(&r->rise.value, 40, "první\r\ndruhý řádek");
  std::strcpy(r->rise.operatorName, "Novák\nJan");
  qk_def::SetValueLongReal(&r->finish.value, 81.5);
  r->state = vi_alarm::rsActive | vi_alarm::rsNew;
  TAlarmRecord* s = b.AddRecord();
  qk_def::SetValueString(&s->rise.value, 0, "");
  s->finish.value.Type = qk_def::vtBuffer;  // owns memory the file cannot hold: kept empty
  s->state = vi_alarm::rsFinished;
  std::vector<TAlarmDefinitionPrint> d = Definitions();
  d[0].Text = "Horká\nvoda";
  const std::string bytes = vi_alarm::WriteAlarmBackup(d, 1, b, {1, 2});
  s->finish.value.Type = qk_def::vtEmpty;
  EXPECT_EQ(bytes.substr(0, 16), ".QK.ALARM.401.\r\n");
  EXPECT_NE(bytes.find("Horká voda\r\n"), std::string::npos) << "a line break inside a text is a blank";
  TRead got;
  Read(bytes, d, got);
  ASSERT_TRUE(got.Ok);
  EXPECT_EQ(got.States, (std::vector<qk::DWORD>{5, 2}));
  EXPECT_EQ(got.Numbers, (std::vector<qk::DWORD>{1, 2}));
  EXPECT_EQ(got.Active, 1u);
  ASSERT_EQ(got.Block.recordCount, 2u);
  const TAlarmRecord& a = got.Block.records[0];
  EXPECT_EQ(a.rise.date, 150000);
  EXPECT_EQ(a.rise.time, 36000123u);
  EXPECT_EQ(Value(a.rise.value), "první  druhý řádek");
  EXPECT_STREQ(a.rise.operatorName, "Novák Jan");
  EXPECT_EQ(a.finish.value.Type, qk_def::vtLongReal);
  EXPECT_EQ(a.finish.value.LongReal, 81.5);
  EXPECT_EQ(a.confirm.date, vi_alarm::kNoDate);
  EXPECT_EQ(a.confirm.time, vi_alarm::kNoTime);
  EXPECT_EQ(a.state, vi_alarm::rsActive | vi_alarm::rsNew);
  const TAlarmRecord& e = got.Block.records[1];
  EXPECT_EQ(e.rise.value.Type, qk_def::vtString) << "an empty string reads back as a string";
  EXPECT_EQ(Value(e.rise.value), "");
  EXPECT_EQ(e.finish.value.Type, qk_def::vtEmpty);
}

// A file written for other definitions, of another version, short or
// damaged is rejected; the states already read stay the caller's.
TEST(AlarmBackupFile, AnyDifferenceOrDamageRejectsTheFile) {
  CAlarmRecordBlock b;
  b.AddRecord()->state = vi_alarm::rsActive;
  const std::vector<TAlarmDefinitionPrint> d = Definitions();
  const std::string good = vi_alarm::WriteAlarmBackup(d, 1, b, {1});
  struct Case {
    const char* what;
    std::vector<TAlarmDefinitionPrint> defs;
    std::string bytes;
  };
  auto changed = [&](auto change) {
    std::vector<TAlarmDefinitionPrint> c = d;
    change(c);
    return c;
  };
  std::string badNumber = good;
  badNumber[badNumber.size() - 4] = 3;  // definition 3 of 2
  // The record block: three stamps of 26 bytes (two words, the type twice,
  // 8 data bytes, an empty line), the state and the definition number.
  const std::size_t record = good.size() - (3 * 26 + 8);
  std::string badType = good;
  badType[record + 8] = char(qk_def::vtBuffer);  // the first stamp's type word
  const std::string huge = good.substr(0, record - 4) + std::string("\xFF\xFF\xFF\x7F", 4);
  const Case cases[] = {
      {"a definition added", changed([](auto& c) { c.push_back({}); }), good},
      {"a definition removed", changed([](auto& c) { c.pop_back(); }), good},
      {"definitions reordered", changed([](auto& c) { std::swap(c[0], c[1]); }), good},
      {"a text changed", changed([](auto& c) { c[0].Text = "Jiná"; }), good},
      {"a priority changed", changed([](auto& c) { c[0].Priority = 2; }), good},
      {"a condition changed", changed([](auto& c) { c[0].Condition = "t > 90"; }), good},
      {"a value changed", changed([](auto& c) { c[0].Value = "t2"; }), good},
      {"an action changed", changed([](auto& c) { c[0].ConfirmAction = 4; }), good},
      {"an output changed", changed([](auto& c) { c[0].ConfirmOutput = "jiny"; }), good},
      {"another header", d, ".QK.ALARM.402." + good.substr(14)},
      {"no definitions", {}, good},
      {"a short file", d, good.substr(0, good.size() - 3)},
      {"a definition number past the list", d, badNumber},
      {"a value type the file cannot hold", d, badType},
      {"more records than the file holds", d, huge},
      {"nothing", d, ""},
  };
  for (const Case& k : cases) {
    TRead got;
    Read(k.bytes, k.defs, got);
    EXPECT_FALSE(got.Ok) << k.what;
    EXPECT_LE(got.Block.recordCount, 1u) << k.what;
  }
  TRead got;
  Read(good, d, got);
  EXPECT_TRUE(got.Ok);
}

// The text stamps of versions 300 and 400 in the archive's formats; a
// version 300 file keeps the finish output's name in the confirmation
// output's line.
TEST(AlarmBackupFile, OlderVersionsReadTheirTextStamps) {
  const auto word = [](qk::DWORD v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  const auto file = [&](const char* header, const std::string& tenth) {
    std::string f = std::string(header) + "\r\n" + word(1);
    f += "Teplota\r\n" + word(1) + "t > 80\r\nt\r\n" + word(1) + "houkacka\r\n" + word(0) + "konec\r\n" + word(0) +
         tenth + "\r\n" + word(1);
    f += word(1) + word(1);
    f += "15.03.2005\r\n10:20:30\r\n" + word(qk_def::vtString) + "81,5\r\nNovák\r\n";
    f += "\r\n\r\n" + word(0) + word(0) + std::string(8, '\0') + "\r\n";
    f += "\r\n\r\n" + word(0) + word(0) + std::string(8, '\0') + "\r\n";
    return f + word(vi_alarm::rsActive) + word(1);
  };
  std::vector<TAlarmDefinitionPrint> d = {Definitions()[0]};
  d[0].State = 1;
  for (const char* header : {vi_alarm::kBackupHeader300, vi_alarm::kBackupHeader400}) {
    const bool v300 = std::string(header) == vi_alarm::kBackupHeader300;
    TRead got;
    Read(file(header, v300 ? "konec" : "potvrzeno"), d, got);
    ASSERT_TRUE(got.Ok) << header;
    ASSERT_EQ(got.Block.recordCount, 1u);
    const TAlarmRecord& r = got.Block.records[0];
    EXPECT_EQ(r.rise.date, qk_ardt::DMYtoDate(15, 3, 2005)) << header;
    EXPECT_EQ(r.rise.time, (10u * 3600 + 20 * 60 + 30) * 1000) << header;
    EXPECT_EQ(Value(r.rise.value), "81,5");
    EXPECT_STREQ(r.rise.operatorName, "Novák");
    EXPECT_EQ(r.finish.date, vi_alarm::kNoDate);
    EXPECT_EQ(r.finish.time, vi_alarm::kNoTime);
  }
  TRead got;
  Read(file(vi_alarm::kBackupHeader300, "potvrzeno"), d, got);
  EXPECT_FALSE(got.Ok) << "version 300 compares the finish output's name";
}

}  // namespace
}  // namespace alarm_records_tests
