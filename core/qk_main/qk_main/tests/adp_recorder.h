// A remote-data handler whose request and callback interfaces record every
// operation that reaches them (name, number arguments, copies of the
// streams and hint bytes) and answer a scripted code per operation: the
// far end of a serializer or a local element in the tests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "qk_main/client_stubs.h"
#include "qk_net/adphandler.h"

namespace adprec {

// The message list names the stream classes unqualified.
using namespace qk_clnt;
using qk::BYTE;
using qk::DWORD;
using Bytes = std::vector<std::uint8_t>;

struct TRecordedCall {
  std::string Name;
  std::vector<DWORD> Words;
  std::vector<Bytes> Streams;  // each stream's bytes (header included); empty for a missing one
};

class CRecorder {
 public:
  std::vector<TRecordedCall> Calls;
  std::map<std::string, DWORD> Answers;

  struct TRecord {
    CRecorder* Owner;
    const char* Name;
    template <class... A>
    DWORD operator()(const A&... args) {
      TRecordedCall call;
      call.Name = Name;
      // Read only by the arguments after a buffer: unused in a call without any.
      [[maybe_unused]] const BYTE* pendingBytes = nullptr;
      (Put(call, pendingBytes, args), ...);
      Owner->Calls.push_back(std::move(call));
      auto it = Owner->Answers.find(Name);
      return it != Owner->Answers.end() ? it->second : 0;
    }
    template <class A>
    static void Put(TRecordedCall& call, const BYTE*& pendingBytes, const A& a) {
      using T = std::remove_cvref_t<A>;
      if constexpr (std::is_same_v<T, DWORD> || std::is_same_v<T, std::int32_t> || std::is_same_v<T, BYTE> ||
                    std::is_same_v<T, bool>) {
        if (pendingBytes != nullptr) {
          call.Streams.emplace_back(pendingBytes, pendingBytes + DWORD(a));
          pendingBytes = nullptr;
        }
        call.Words.push_back(DWORD(a));
      } else if constexpr (std::is_same_v<T, const BYTE*>) {
        pendingBytes = a;
      } else if constexpr (std::is_pointer_v<T> &&
                           std::is_base_of_v<qk_clnt::CCommonStream, std::remove_pointer_t<T>>) {
        if (a == nullptr) {
          call.Streams.emplace_back();
        } else {
          call.Streams.emplace_back(a->Bytes(), a->Bytes() + a->Length());
        }
      }
    }
  };
  TRecord Record(const char* name) { return TRecord{this, name}; }

  // The calls of that name, in order.
  std::vector<const TRecordedCall*> Named(const std::string& name) const {
    std::vector<const TRecordedCall*> r;
    for (const auto& c : Calls)
      if (c.Name == name) r.push_back(&c);
    return r;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> r;
    for (const auto& c : Calls) r.push_back(c.Name);
    return r;
  }
};

#define QK_REC_OVERRIDE(c, n, form, params, args) \
  DWORD n params override { return Owner->Record(#n) args; }
#define QK_REC_SKIP(c, n, form, params, args)

class CRecordingRequest : public qk_clnt::CADPRequestInterface {
 public:
  CRecorder* Owner;
  explicit CRecordingRequest(CRecorder* owner) : Owner(owner) {}
  QK_ADP_MESSAGES(QK_REC_OVERRIDE, QK_REC_SKIP)
};

class CRecordingCallback : public qk_clnt::CADPCallbackInterface {
 public:
  CRecorder* Owner;
  explicit CRecordingCallback(CRecorder* owner) : Owner(owner) {}
  DWORD cbAuthorize(DWORD item, DWORD context) override { return Owner->Record("cbAuthorize")(item, context); }
  QK_ADP_MESSAGES(QK_REC_SKIP, QK_REC_OVERRIDE)
};

#undef QK_REC_OVERRIDE
#undef QK_REC_SKIP

// A plain handler with both recording interfaces.
class CRecordingHandler : public qk_clnt::CADPHandler {
 public:
  CRecorder Rec;
  CRecordingRequest Request{&Rec};
  CRecordingCallback Callback{&Rec};
  CRecordingHandler() { Init(true, qk_clnt::afSection, &Request, &Callback); }
  ~CRecordingHandler() override { Done(false); }
};

// Little-endian byte builders for fixtures.
inline void Put32(Bytes& b, DWORD v) {
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}
inline void PutCounted(Bytes& b, const std::string& s) {
  b.push_back(std::uint8_t(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}
inline DWORD Get32(const Bytes& b, std::size_t at) {
  return DWORD(b[at]) | DWORD(b[at + 1]) << 8 | DWORD(b[at + 2]) << 16 | DWORD(b[at + 3]) << 24;
}
// A chunk of the kind: header (kind, length, first item) and the items.
inline Bytes Chunk(DWORD kind, const Bytes& items, DWORD first = 0) {
  Bytes b;
  Put32(b, kind);
  Put32(b, DWORD(12 + items.size()));
  Put32(b, first);
  b.insert(b.end(), items.begin(), items.end());
  return b;
}

}  // namespace adprec
