// Remote-data chunks: 80 changed values serialized into a value stream
// (2-byte element numbers, 12-byte wire forms, text in the BLOB), checked
// as a received stream and decoded back into values, against a loop that
// writes and reads the same numbers and 12-byte wire forms with memcpy.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "qk_net/adpdata.h"
#include "qk_net/adpmsg.h"
#include "ratio.h"

namespace adp_bench {
namespace {

using namespace qk_clnt;
using qk::DWORD;

constexpr DWORD kChunks = 200;

// Serializes one run of values; every full chunk is decoded at once.
class ChunkSerializer : public CBLOBSerializer {
 public:
  CValueStream stream;
  std::vector<qk_def::TValue> values;
  // The receiver's values, one per item of a chunk, as elements keep
  // theirs: a text decoded into a text value reuses its string.
  qk_def::TValue decoded[kValuesMax];
  DWORD elements[kValuesMax] = {};
  double sum = 0;

  ChunkSerializer() {
    for (auto& v : decoded) qk_def::InitValue(&v);
    stream.Init(stkWord);
    Init(&stream, kStreamHeader, 2, kValuesMax);
  }
  ~ChunkSerializer() override {
    for (auto& v : decoded) qk_def::DoneValue(&v);
    for (auto& v : values) qk_def::DoneValue(&v);
  }
  DWORD AddData(DWORD element, DWORD value, DWORD) override {
    stream.SetIndexOfItem(inChunk_, element);
    return EncodeWireValue(values[value], 0, TTextForm{}, this, stream.ValueOfItem(inChunk_));
  }
  DWORD DoAction(DWORD userId, CCommonStream* s, CCommonStream* blob) override {
    stream.PrepareSelfForSend(inChunk_);
    // The receiving side: check the descriptors, then decode every item.
    if (qk_adp::CheckADPStream(qk_adp::adp_cbUpdateChangedData, 0, s->Kind(), s->Length()) != 0) return 1;
    const std::uint8_t* b = blob ? blob->Bytes() : nullptr;
    const DWORD bn = blob ? blob->Length() : 0;
    if (blob && qk_adp::CheckADPStream(qk_adp::adp_cbUpdateChangedData, 1, blob->Kind(), bn) != 0) return 1;
    CValueStream received(s->Bytes(), s->Length());
    const DWORD n = received.GetNumberOfItems();
    // The receiver's work: every item into its element's number and value.
    for (DWORD i = 0; i < n; ++i) {
      elements[i] = received.GetIndexOfItem(i);
      if (DecodeWireValue(received.ValueOfItem(i), b, bn, TTextForm{}, &decoded[i]) != 0) return 1;
    }
    // Then read, as the plain loop reads its numbers (a sum a register
    // can hold: no call in the loop).
    double chunkSum = 0;
    for (DWORD i = 0; i < n; ++i) {
      chunkSum += elements[i];
      if (decoded[i].Type == qk_def::vtNumber) chunkSum += decoded[i].LongReal;
    }
    sum += chunkSum;
    stream.Init(stkWord);
    return CBLOBSerializer::DoAction(userId, s, blob);
  }
};

void Fill(ChunkSerializer& s, bool texts) {
  for (DWORD i = 0; i < kValuesMax; ++i) {
    qk_def::TValue v;
    qk_def::InitValue(&v);
    if (texts && i % 2 == 1) {
      qk_def::SetValueString(&v, 5, "T-0042");
    } else {
      qk_def::SetValueENumber(&v, i * 1.25);
    }
    s.values.push_back(v);
  }
}

void Ours(ChunkSerializer& s) {
  s.StartStoring(1, 0);
  for (DWORD c = 0; c < kChunks; ++c) {
    for (DWORD i = 0; i < kValuesMax; ++i) s.Add(i, i, 0);
  }
  s.StopStoring(0, 0);
  qkbench::Keep(s.sum);
}

// The same bytes with memcpy: number and 12-byte wire form per item, text
// appended to a byte array, then read back.
struct Plain {
  std::vector<std::uint8_t> stream = std::vector<std::uint8_t>(8 + 80 * 14);
  std::vector<std::uint8_t> blob = std::vector<std::uint8_t>(4096);
  std::vector<std::uint8_t> wires;  // the 12-byte forms of the values
  bool texts = false;
  double sum = 0;
};
void Theirs(Plain& p) {
  for (DWORD c = 0; c < kChunks; ++c) {
    DWORD used = 8;
    for (DWORD i = 0; i < kValuesMax; ++i) {
      const std::uint16_t number = static_cast<std::uint16_t>(i);
      std::memcpy(&p.stream[8 + 2 * i], &number, 2);
      std::uint8_t* w = &p.stream[8 + 160 + 12 * i];
      std::memcpy(w, &p.wires[12 * i], 12);
      if (p.texts && i % 2 == 1) {
        std::memcpy(&p.blob[used], "T-0042", 6);
        const DWORD at = used;
        const DWORD count = 6;
        std::memcpy(w + 4, &at, 4);
        std::memcpy(w + 8, &count, 4);
        used += count;
      }
    }
    for (DWORD i = 0; i < kValuesMax; ++i) {
      std::uint16_t number;
      std::memcpy(&number, &p.stream[8 + 2 * i], 2);
      p.sum += number;
      std::uint32_t type;
      std::memcpy(&type, &p.stream[8 + 160 + 12 * i], 4);
      if (type == qk_def::vtNumber) {
        double d;
        std::memcpy(&d, &p.stream[8 + 160 + 12 * i + 4], 8);
        p.sum += d;
      }
    }
  }
  qkbench::Keep(p.sum);
}

Plain MakePlain(bool texts) {
  Plain p;
  p.texts = texts;
  p.wires.resize(12 * kValuesMax);
  for (DWORD i = 0; i < kValuesMax; ++i) {
    const double d = i * 1.25;
    const DWORD type = texts && i % 2 == 1 ? wvAnsiText : DWORD{qk_def::vtNumber};
    std::memcpy(&p.wires[12 * i], &type, 4);
    std::memcpy(&p.wires[12 * i + 4], &d, 8);
  }
  return p;
}

ChunkSerializer& Numbers() {
  static ChunkSerializer s;
  if (s.values.empty()) Fill(s, false);
  return s;
}
ChunkSerializer& WithTexts() {
  static ChunkSerializer s;
  if (s.values.empty()) Fill(s, true);
  return s;
}
Plain& PlainNumbers() {
  static Plain p = MakePlain(false);
  return p;
}
Plain& PlainTexts() {
  static Plain p = MakePlain(true);
  return p;
}

// Both kinds of chunk in one figure.
QK_RATIO(
    "adp_chunks",
    [] {
      Ours(Numbers());
      Ours(WithTexts());
    },
    [] {
      Theirs(PlainNumbers());
      Theirs(PlainTexts());
    });
// Each kind on its own, to show where the time goes.
QK_RATIO("adp_chunks_numbers", [] { Ours(Numbers()); }, [] { Theirs(PlainNumbers()); });
QK_RATIO("adp_chunks_texts", [] { Ours(WithTexts()); }, [] { Theirs(PlainTexts()); });

void AdpChunksNumbers(benchmark::State& state) {
  for (auto _ : state) Ours(Numbers());
  state.SetItemsProcessed(state.iterations() * std::int64_t(kChunks) * kValuesMax);
}
void AdpChunksTexts(benchmark::State& state) {
  for (auto _ : state) Ours(WithTexts());
  state.SetItemsProcessed(state.iterations() * std::int64_t(kChunks) * kValuesMax);
}
void MemcpyChunks(benchmark::State& state) {
  for (auto _ : state) Theirs(PlainTexts());
  state.SetItemsProcessed(state.iterations() * std::int64_t(kChunks) * kValuesMax);
}
BENCHMARK(AdpChunksNumbers);
BENCHMARK(AdpChunksTexts);
BENCHMARK(MemcpyChunks);

}  // namespace
}  // namespace adp_bench
