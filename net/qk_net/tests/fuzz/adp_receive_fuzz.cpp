// Fuzz target: the receive path of a remote-data stream. The input is a
// set-up byte and a run of frames (u16 length, then the frame's bytes),
// which arrive at the stream as its connection hands them over, in pieces
// whose size the set-up byte chooses: hello messages, opens, messages with
// their stream bytes in both slots, for two handlers that share the
// stream. What must hold: the stream never takes more than it was given,
// a refused input ends the stream with the bad-frame status (or the
// unexpected-peer status of a hello) and every handler hears of the end
// once, and every operation that is called gets streams whose header
// matches what arrived, whose values decode or are refused, and whose
// chunk items the readers take apart without reading past the chunk.
#include <cstdint>
#include <string>
#include <vector>

#include "../adp_testutil.h"
#include "qk_net/adpitems.h"
#include "qk_net/netclient.h"
#include "qk_fuzz.h"

namespace {

using namespace qk_adp_test;
using qk::DWORD;

constexpr std::uint8_t kServerSide = 0x1;
constexpr std::uint8_t kUnicode = 0x2;
constexpr std::uint8_t kExpectPeer = 0x4;
constexpr std::uint8_t kSecondLeft = 0x8;

// The two handlers live for the whole run, so that their receiver handles
// (the first two of the process: 1 and 2) stay the same for every input.
RecordingHandler& Handler(int i) {
  static RecordingHandler handlers[2];
  return handlers[i];
}

// Reads every item of a received chunk with each reader that could apply:
// a read either takes at least one byte or fails, and nothing is read past
// the chunk.
template <class Item, class Read>
void ReadAll(const Bytes& chunk, const qk_clnt::TTextForm& form, Read read) {
  Bytes copy = chunk;
  qk_clnt::CCommonStream view(copy.data(), static_cast<DWORD>(copy.size()));
  qk_clnt::CChunkItemReader reader(view, form);
  DWORD reads = 0;
  Item item;
  while (!reader.AtEnd()) {
    QK_FUZZ_CHECK(++reads <= copy.size());
    if (!(reader.*read)(item)) QK_FUZZ_CHECK(reader.Failed());
  }
}

// A stand-alone client that only counts the elements it is asked to make.
class CountingClient : public qk_clnt::CSAClient {
 public:
  std::vector<DWORD> numbers;
  DWORD CreateElement(DWORD number, DWORD, DWORD, qk_clnt::CElement*& element) override {
    numbers.push_back(number);
    element = nullptr;
    return 0;
  }
  DWORD SetDataElementIdAddressA(const char*, DWORD) override { return 0; }
  DWORD AddElementToStructures(qk_clnt::CElement*) override { return 0; }
};

// The elements of a reply chunk: numbered from the chunk's first item, one
// for every description that lies within the chunk, none after the first
// that runs past it.
void BuildElements(const Bytes& chunk) {
  Bytes copy = chunk;
  qk_clnt::CChunkedStream view(copy.data(), static_cast<DWORD>(copy.size()));
  CountingClient client;
  const DWORD r = client.AddElementsOfChunk(view);
  QK_FUZZ_CHECK(r == 0 || r == qk_adp::stProtocolError);
  qk_clnt::CChunkItemReader reader(view, client.TextForm());
  DWORD whole = 0;
  qk_clnt::TElementDescription d;
  while (!reader.AtEnd() && reader.ReadElementDescription(d)) ++whole;
  QK_FUZZ_CHECK(client.numbers.size() == whole);
  QK_FUZZ_CHECK((r == 0) == !reader.Failed());
  for (std::size_t i = 0; i < client.numbers.size(); ++i)
    QK_FUZZ_CHECK(client.numbers[i] == reader.FirstItem() + static_cast<DWORD>(i));
  client.numbers.clear();
  client.Done(false);
}

void ReadItems(const Recorded& r, const qk_clnt::TTextForm& form) {
  using namespace qk_clnt;
  switch (r.call.code) {
    case qk_adp::adp_clQueryAndMatchElements:
    case qk_adp::adp_cbQueryElementsResponse:
      ReadAll<TElementDescription>(r.first, form, &CChunkItemReader::ReadElementDescription);
      ReadAll<TMatchResult>(r.first, form, &CChunkItemReader::ReadMatchResult);
      if (r.call.code == qk_adp::adp_cbQueryElementsResponse && !r.first.empty()) BuildElements(r.first);
      break;
    case qk_adp::adp_cliQueryAndMatchInstruments: ReadAll<std::string>(r.first, form, &CChunkItemReader::ReadName); break;
    case qk_adp::adp_cbiQueryInstrumentsResponse:
      ReadAll<TMatchResult>(r.first, form, &CChunkItemReader::ReadMatchResult);
      break;
    case qk_adp::adp_cliQueryAndMatchMethods:
      ReadAll<TProcedureQuery>(r.first, form, &CChunkItemReader::ReadProcedureQuery);
      break;
    case qk_adp::adp_cbiQueryMethodsResponse:
      ReadAll<TProcedureMatch>(r.first, form, &CChunkItemReader::ReadProcedureMatch);
      break;
    case qk_adp::adp_cbdbGetTableValue: {
      Bytes records = r.first, blob = r.second;
      CCommonStream rv(records.data(), static_cast<DWORD>(records.size()));
      CCommonStream bv(blob.data(), static_cast<DWORD>(blob.size()));
      for (DWORD kind = 1; kind <= 3; ++kind) {
        CDatabaseChunkReader db(rv, kind);
        for (DWORD i = 0; i < db.GetNumberOfItems(); ++i) {
          const std::uint8_t* rec = db.GetItem(i);
          QK_FUZZ_CHECK(rec != nullptr && rec + DatabaseRecordSize(kind) <= records.data() + records.size());
          // Every word of a record taken as a text offset into the BLOB.
          for (DWORD at = 0; at + 4 <= DatabaseRecordSize(kind); at += 4) {
            std::string text;
            if (r.hasSecond) ReadPrefixedText(bv, Get32(Bytes(rec + at, rec + at + 4), 0), form.codePage, text);
          }
        }
      }
      break;
    }
    default: break;
  }
}

void CheckCall(const Recorded& r, const qk_clnt::TTextForm& form) {
  for (const Bytes* s : {&r.first, &r.second}) {
    if (s->empty()) continue;
    QK_FUZZ_CHECK(s->size() >= 8 && Get32(*s, 4) == s->size());
    QK_FUZZ_CHECK(s->size() <= qk_clnt::kProtocolStreamLimit);
  }
  ReadItems(r, form);
  if (r.call.code != qk_adp::adp_cbUpdateChangedData && r.call.code != qk_adp::adp_clUpdateChangedData) return;
  Bytes first = r.first;
  qk_clnt::CValueStream values(first.data(), static_cast<DWORD>(first.size()));
  const DWORD n = values.GetNumberOfItems();
  QK_FUZZ_CHECK(n <= qk_clnt::kValuesMax);
  for (DWORD i = 0; i < n; ++i) {
    const std::uint8_t* wire = values.ValueOfItem(i);
    QK_FUZZ_CHECK(wire != nullptr && wire + 12 <= first.data() + first.size());
    qk_def::TValue v;
    qk_def::InitValue(&v);
    qk_clnt::DecodeWireValue(wire, r.hasSecond ? r.second.data() : nullptr, static_cast<DWORD>(r.second.size()), form,
                             &v);
    qk_def::DoneValue(&v);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t setup = data[0];
  const DWORD piece = setup >> 4;  // 0: each frame whole
  ++data;
  --size;

  CaptureStream stream;
  if (setup & kServerSide) stream.status.fetch_or(vnet::csServerSide);
  if (setup & kUnicode) stream.versionFlags = qk_adp::svSecureLevel5U.flags;
  if (setup & kExpectPeer) stream.uniqueId = {1, 2};
  for (int i = 0; i < 2; ++i) {
    RecordingHandler& h = Handler(i);
    h.calls.clear();
    h.terminations = 0;
    h.state = 0;
    h.openWord = 1;
    h.flags = qk_adp::ffHandler | (setup & kServerSide ? qk_adp::ffServerSide : qk_adp::ffClientSide);
    stream.FriendRegister(&h);
  }
  if (setup & kSecondLeft) stream.FriendForget(&Handler(1));

  std::size_t at = 0;
  while (at + 2 <= size && !stream.ended) {
    const DWORD frame = DWORD{data[at]} | (DWORD{data[at + 1]} << 8);
    at += 2;
    if (frame == 0 || at + frame > size) break;
    const std::uint8_t* bytes = data + at;
    at += frame;
    // The connection holds what has arrived of the frame and hands it on
    // until the stream has taken the frame.
    DWORD taken = 0, arrived = 0, calls = 0;
    while (taken < frame && !stream.ended) {
      QK_FUZZ_CHECK(++calls <= 2 * frame + 4);
      arrived = piece == 0 ? frame : std::min<DWORD>(frame, arrived + piece);
      DWORD consumed = 0;
      const DWORD r = stream.DataReceived(bytes + taken, arrived - taken, frame - taken, consumed);
      QK_FUZZ_CHECK(consumed <= arrived - taken);
      taken += consumed;
      if (vnet::IsError(r)) {
        QK_FUZZ_CHECK(r == qk_adp::stProtocolError || r == qk_adp::stUnexpectedPeer);
        stream.HandleFlowError(vnet::foReceive, r);
        QK_FUZZ_CHECK(stream.ended);
        break;
      }
      if (r == vnet::stProcessed) QK_FUZZ_CHECK(taken == frame);
      if (r == vnet::stNeedMore && consumed == 0 && arrived == frame) break;  // waits for bytes that never come
    }
  }

  for (int i = 0; i < 2; ++i) {
    RecordingHandler& h = Handler(i);
    const bool registered = i == 0 || !(setup & kSecondLeft);
    QK_FUZZ_CHECK(h.terminations == (stream.ended && registered ? 1 : 0));
    for (const Recorded& r : h.calls) CheckCall(r, stream.TextForm());
    stream.FriendForget(&h);
  }
  return 0;
}
