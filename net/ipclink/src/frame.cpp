// The frames of a connection: the version block, the user frames' headers
// (written and parsed) and the internal messages.
#include "ipclink/frame.h"

#include "ipclink/netstatus.h"

#include <cstring>

namespace vnet {

const TVersion defVersion = {{5, 0, 0, 5, 0, 0, 0, 0}};

void PutVersion(const TVersion& version, std::uint8_t* out) {
  for (int i = 0; i < 8; ++i) PutLE32(out + 4 * i, version.words[i]);
}

TVersion GetVersion(const std::uint8_t* in) {
  TVersion v;
  for (int i = 0; i < 8; ++i) v.words[i] = GetLE32(in + 4 * i);
  return v;
}

DWORD EncodeUserHeader(DWORD length, std::uint8_t* out) {
  if (length < 256) {
    out[0] = ftShort;
    out[1] = static_cast<std::uint8_t>(length);
    return 2;
  }
  if (length <= 0xFFFF) {
    out[0] = ftMedium;
    out[1] = static_cast<std::uint8_t>(length);
    out[2] = static_cast<std::uint8_t>(length >> 8);
    return 3;
  }
  out[0] = ftLong;
  PutLE32(out + 1, length);
  return 5;
}

DWORD ParseFrameHeader(const std::uint8_t* data, DWORD length, TFrameHeader& out) {
  if (length == 0) return stNeedMore;
  const std::uint8_t type = data[0];
  DWORD need;
  switch (type) {
    case ftShort: need = 2; break;
    case ftMedium: need = 3; break;
    case ftLong:
    case ftInternal: need = 5; break;
    default: return stBadFrame;  // not a frame
  }
  if (length < need) return stNeedMore;
  out.type = type;
  out.headerSize = need;
  if (type == ftShort) {
    out.bodyLength = data[1];
  } else if (type == ftMedium) {
    out.bodyLength = static_cast<DWORD>(data[1]) | (static_cast<DWORD>(data[2]) << 8);
  } else {
    out.bodyLength = GetLE32(data + 1);
  }
  // An internal message must hold its code and fit the internal buffer, or it
  // could never be taken whole from the receive buffer.
  if (type == ftInternal && (out.bodyLength < 4 || out.bodyLength > kMaxInternalBody)) return stBadFrame;
  return stProcessed;
}

DWORD InternalBodyNeeded(DWORD code) {
  switch (code) {
    case imClientVersion:
    case imServerVersion: return 4 + kVersionBytes;        // 36
    case imAuthRequest: return 4 + 12 + 2 * kTextUnits;    // 272
    case imAuthKill:
    case imAuthGranted: return 4 + 12;                     // 16
    case imAuthAnswer: return 4 + 12 + 4 * kTextUnits;     // 528
    default: return 4;
  }
}

void TInternalMessage::Begin(DWORD code) {
  std::memset(bytes, 0, sizeof bytes);
  bytes[0] = ftInternal;
  PutLE32(bytes + 5, code);
  payload = 0;
}

void TInternalMessage::PutDWord(DWORD v) {
  if (payload + 4 > kMaxInternalPayload) return;
  PutLE32(bytes + 9 + payload, v);
  payload += 4;
}

void TInternalMessage::PutBytes(const void* data, DWORD count) {
  if (count > kMaxInternalPayload - payload) count = kMaxInternalPayload - payload;
  std::memcpy(bytes + 9 + payload, data, count);
  payload += count;
}

void TInternalMessage::PutText(const char16_t* text, DWORD count) {
  if (payload + 2 * kTextUnits > kMaxInternalPayload) return;
  std::uint8_t* p = bytes + 9 + payload;
  std::memset(p, 0, 2 * kTextUnits);
  for (DWORD i = 0; i < count && i < kTextUnits - 1 && text != nullptr && text[i] != 0; ++i) {
    p[2 * i] = static_cast<std::uint8_t>(text[i]);
    p[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
  }
  payload += 2 * kTextUnits;
}

DWORD TInternalMessage::Finish() {
  PutLE32(bytes + 1, 4 + payload);
  return 5 + 4 + payload;
}

DWORD GetTextField(const std::uint8_t* field, char16_t* out) {
  DWORD n = 0;
  while (n < kTextUnits - 1) {
    char16_t c = static_cast<char16_t>(field[2 * n] | (field[2 * n + 1] << 8));
    if (c == 0) break;
    out[n++] = c;
  }
  return n;
}

}  // namespace vnet
