// The out-of-process driver: packets, the shared block's batches and
// exchanges, and the driver operations that become packets.
#include "qk_drv/driver2.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "qk_ipc/records.h"
#include "qk_main/core.h"
#include "qk_serv/driver_manager.h"
#include "rtbase/str.h"
#include "w32/inherit.h"
#include "w32/memory.h"
#include "w32/message.h"
#include "w32/module.h"
#include "w32/process.h"
#include "w32/sync.h"

namespace qk_drv2 {

using qk_def::TValue;

// Indexed by command. SendPacket takes the length from here when a packet's header says 0, so each
// command below kCommandCount needs its entry, in the order of the cmd constants. An entry below
// kPacketHeader or above kRecordSize would make SendPacket refuse the packet.
const TPacketSizeArray packetSize = {598, 8, 12, 8, 17, 36, 36, 8, 17, 8, 8, 28, 20, 32};

namespace {

constexpr std::string_view kNoReceptorText = "Unable to create callback receptor.";
constexpr std::string_view kStubTimeoutText = "Driver stub run timeout.";
constexpr std::string_view kNoWriteEventText = "Unable to create write handle.";
constexpr std::string_view kNoReadEventText = "Unable to create read handle.";
constexpr std::string_view kNoBlockText = "Unable to create write buffer.";
constexpr std::string_view kNoHostText = "Unable to run driver stub.";

// Upper-case digits without prefix or padding: 255 gives FF. A 64-bit value needs at most 16
// digits and the terminator, so 24 characters are enough.
std::string HexValue(std::uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(v));
  return text;
}

void SetErrorText(DWORD high, char* buf, std::string_view text) {
  if (buf == nullptr) return;
  rtbase::StrAssign(high, buf, static_cast<DWORD>(text.size()), text.data());
}

// DoneValue must come first, while Type and Bytes still describe what the value holds.
void ClearValue(TValue& v) {
  qk_def::DoneValue(&v);
  std::memset(static_cast<void*>(&v), 0, sizeof v);
}

}  // namespace

// The shortest reply that still contains the last field read from it; for cmdInitialize that is
// the result byte, hence its offset plus one. Callers treat a shorter reply as a broken host.
// ReadPacket fills absent bytes with zeros, so without this test a cut-off reply would look like
// an ordinary "no".
DWORD ReplyLength(DWORD command) {
  switch (command) {
    case cmdInitialize: return kInitResultOffset + 1;
    case cmdInputFinalized:
    case cmdOutputFinalized: return kFinalResultOffset + 1;
    case cmdGetInput: return kValueStampOffset + sizeof(qk_def::TUTCStamp);
    default: return 0;
  }
}

// Types whose bytes hold an address, which is valid only in the process that made it. GetInput
// refuses them in the request and in the reply, OutputRequest before sending.
bool IsAddressValue(DWORD type) {
  return type == qk_def::vtDrvBuffer || type == qk_def::vtBuffer || type == qk_def::vtString ||
         type == qk_def::vtDrvString || type == qk_def::vtData;
}

// --- Packets ----------------------------------------------------------------------------------

DWORD TDriverPacket::Length() const { return Get32(kPacketLengthOffset); }
DWORD TDriverPacket::Command() const { return Get32(kPacketCommandOffset); }

// A length of 0 leaves it to SendPacket to fill in packetSize[command].
void TDriverPacket::SetHeader(DWORD length, DWORD command) {
  Put32(kPacketLengthOffset, length);
  Put32(kPacketCommandOffset, command);
}

DWORD TDriverPacket::Get32(DWORD offset) const { return qk_ipc::GetU32(Bytes, offset); }
void TDriverPacket::Put32(DWORD offset, DWORD value) { qk_ipc::PutU32(Bytes, offset, value); }

// The whole field is zeroed first, so the text ends in a zero and no earlier bytes of the packet
// travel with it. With chars 8 and length 10, seven bytes are copied and the eighth stays 0. chars
// must be at least 1, because chars - 1 is unsigned and would wrap.
void TDriverPacket::PutText(DWORD offset, DWORD chars, const char* text, DWORD length) {
  std::memset(Bytes + offset, 0, chars);
  const DWORD n = std::min(length, chars - 1);
  if (n > 0) std::memcpy(Bytes + offset, text, n);
}

// The end of the text is sought no further than chars - 1, so a field left without a terminator
// does not lead into the next one.
void TDriverPacket::GetText(DWORD offset, DWORD chars, DWORD high, char* out) const {
  const char* text = reinterpret_cast<const char*>(Bytes + offset);
  rtbase::StrAssign(high, out, rtbase::StrLength(chars - 1, text), text);
}

// The type takes four bytes and the raw value bytes follow at offset + 4; GetValue reads the same
// layout. A value of an address type would go out as a bare address, so callers test
// IsAddressValue first.
void TDriverPacket::PutValue(DWORD offset, const TValue& value) {
  Put32(offset, value.Type);
  std::memcpy(Bytes + offset + 4, value.Bytes, sizeof value.Bytes);
}

// Overwrites value without releasing what it held, so it must be given one that owns nothing, such
// as the zeroed local in GetInput.
void TDriverPacket::GetValue(DWORD offset, TValue& value) const {
  value.Type = Get32(offset);
  std::memcpy(value.Bytes, Bytes + offset + 4, sizeof value.Bytes);
}

// Fields are written one by one, so padding in the struct does not matter: milliseconds in four
// bytes, day, month, then the year with its low byte first. The year 2024 is 0x07E8 and goes out
// as E8 07.
void TDriverPacket::PutStamp(DWORD offset, const qk_def::TUTCStamp& stamp) {
  Put32(offset, stamp.Milliseconds);
  Bytes[offset + 4] = stamp.Day;
  Bytes[offset + 5] = stamp.Month;
  Bytes[offset + 6] = static_cast<std::uint8_t>(stamp.Year & 0xFF);
  Bytes[offset + 7] = static_cast<std::uint8_t>(stamp.Year >> 8);
}

void TDriverPacket::GetStamp(DWORD offset, qk_def::TUTCStamp& stamp) const {
  stamp.Milliseconds = Get32(offset);
  stamp.Day = Bytes[offset + 4];
  stamp.Month = Bytes[offset + 5];
  stamp.Year = static_cast<std::uint16_t>(Bytes[offset + 6] | (Bytes[offset + 7] << 8));
}

// --- The block and the host ---------------------------------------------------------------

CDriver2::~CDriver2() { CloseAll(); }

// Header offsets count from the start of the block, while the read offset and used count from
// kHeaderSize, where the packets begin. SharedBlock must be mapped; neither accessor tests it.
DWORD CDriver2::GetHeader(DWORD offset) const { return qk_ipc::GetU32(SharedBlock, offset); }
void CDriver2::PutHeader(DWORD offset, DWORD value) { qk_ipc::PutU32(SharedBlock, offset, value); }

// The block's rule is readOffset <= used <= kCapacity, which also keeps used - readOffset from
// wrapping. The host writes to the same memory, so the rule is tested again after an exchange,
// before the offsets steer a copy.
bool CDriver2::HeaderSound() const {
  const DWORD readOffset = GetHeader(kReadOffsetOffset);
  const DWORD used = GetHeader(kUsedOffset);
  return GetHeader(kCapacityOffset) == kCapacity && readOffset <= used && used <= kCapacity;
}

// From here on SendPacket and ReadPacket fail without touching the block, until Attach starts
// anew. The process is ended, but its handle stays open for CloseAll.
void CDriver2::MarkDead() {
  if (dead_) return;
  dead_ = true;
  if (HostProcess != nullptr) w32::TerminateProcess(HostProcess, kHostKilledExitCode);
}

// A set ReadEvent means that the block is ours to read and write. A timeout, a failed wait and an
// ended host all mark the driver dead, so a host that answers too late gets no second chance.
bool CDriver2::WaitIdle(DWORD ms) {
  if (dead_ || HostProcess == nullptr || ReadEvent == nullptr) return false;
  // The read event first: a host that answered and then ended still answered.
  const w32::HANDLE both[2] = {ReadEvent, HostProcess};
  if (w32::WaitForMultipleObjects(2, both, qk::FALSE_, ms) == w32::WAIT_OBJECT_0) return true;
  MarkDead();
  return false;
}

bool CDriver2::Exchange(DWORD ms) {
  // Cleared before the host is woken. In the other order a quick host could answer before the
  // reset, its signal would be wiped out and the wait would run into the timeout.
  w32::ResetEvent(ReadEvent);
  w32::SetEvent(WriteEvent);
  if (!WaitIdle(ms)) return false;
  if (HeaderSound()) return true;
  MarkDead();
  return false;
}

// Appends a packet and hands the block to the host only when asked: without flush or reply, true
// just means that the packet waits for a later exchange. reply implies an exchange and replaces
// the contents of packet with the host's answer. A packet of impossible length is refused and the
// host lives on; a failing host is marked dead.
bool CDriver2::SendPacket(TDriverPacket& packet, bool flush, bool reply) {
  DWORD length = packet.Length();
  if (length == 0) {
    // Tested before the command is used as an index into packetSize.
    if (packet.Command() >= kCommandCount) return false;
    length = packetSize[packet.Command()];
    packet.Put32(kPacketLengthOffset, length);
  }
  if (length < kPacketHeader || length > kRecordSize || length > kCapacity) return false;
  if (dead_ || SharedBlock == nullptr) return false;
  // WaitIdle would not notice an ended host here: ReadEvent stays set between exchanges, and
  // WaitIdle looks at it first.
  if (w32::WaitForSingleObject(HostProcess, 0) == w32::WAIT_OBJECT_0) {
    MarkDead();
    return false;
  }
  if (!WaitIdle(kExchangeTimeoutMs)) return false;
  if (!HeaderSound()) {
    MarkDead();
    return false;
  }
  if (GetHeader(kUsedOffset) + length > kCapacity) {
    const DWORD readOffset = GetHeader(kReadOffsetOffset);
    // Dropping more than length bytes is sure to make room, since used is at most kCapacity. With
    // used 1000, readOffset 600 and length 36, the 400 unread bytes move to the front and the new
    // packet goes in at 400. The old and new places may overlap, hence memmove.
    if (readOffset > length) {
      // Enough has been read: the unread rest moves to the front.
      const DWORD used = GetHeader(kUsedOffset);
      std::memmove(SharedBlock + kHeaderSize, SharedBlock + kHeaderSize + readOffset, used - readOffset);
      PutHeader(kUsedOffset, used - readOffset);
      PutHeader(kReadOffsetOffset, 0);
    }
    // Still no room: the host gets the batch as it stands, without this packet, and has to lower
    // used before the packet can be added.
    if (GetHeader(kUsedOffset) + length > kCapacity && !Exchange(kExchangeTimeoutMs)) return false;
    if (GetHeader(kUsedOffset) + length > kCapacity) {
      // The host took the batch but left the block full.
      MarkDead();
      return false;
    }
  }
  // Read afresh, because the move above or the host may have changed it.
  const DWORD used = GetHeader(kUsedOffset);
  std::memcpy(SharedBlock + kHeaderSize + used, packet.Bytes, length);
  PutHeader(kUsedOffset, used + length);
  if (!flush && !reply) return true;
  const DWORD bound = packet.Command() == cmdInitialize ? kReadyTimeoutMs : kExchangeTimeoutMs;
  if (!Exchange(bound)) return false;
  return !reply || ReadPacket(packet);
}

// Takes the packet at readOffset and steps past it. A length that breaks the layout marks the host
// dead, because the start of the next packet could no longer be found.
bool CDriver2::ReadPacket(TDriverPacket& packet) {
  if (dead_ || SharedBlock == nullptr || !HeaderSound()) {
    MarkDead();
    return false;
  }
  const DWORD readOffset = GetHeader(kReadOffsetOffset);
  const DWORD used = GetHeader(kUsedOffset);
  const DWORD unread = used - readOffset;
  const std::uint8_t* at = SharedBlock + kHeaderSize + readOffset;
  // The length field is read only when a whole header is unread; otherwise 0 makes the next test
  // fail. It is fetched from shared memory once, and the same local copy is tested and used.
  const DWORD length = unread >= kPacketHeader ? qk_ipc::GetU32(at, kPacketLengthOffset) : 0;
  if (length < kPacketHeader || length > kRecordSize || length > unread) {
    MarkDead();
    return false;
  }
  // Fields beyond a short reply then read as 0 and not as leftovers of the request.
  std::memset(packet.Bytes, 0, sizeof packet.Bytes);
  std::memcpy(packet.Bytes, at, length);
  // When everything is read, both offsets return to 0 and the full capacity is free again. With
  // readOffset 0 and length 17, a used of 17 gives that case; a used of 53 moves readOffset to 17
  // and leaves 36 bytes unread.
  if (readOffset + length == used) {
    PutHeader(kReadOffsetOffset, 0);
    PutHeader(kUsedOffset, 0);
  } else {
    PutHeader(kReadOffsetOffset, readOffset + length);
  }
  return true;
}

// Takes over the four handles even when it fails; CloseAll closes them. ParameterFile must be
// filled beforehand, as it travels in the initialize packet. If the host answers properly but its
// result byte is 0, the return is false and the host is not marked dead.
bool CDriver2::Attach(DWORD errHigh, char* errBuf, w32::HANDLE hostProcess, w32::HANDLE mapping,
                      w32::HANDLE writeEvent, w32::HANDLE readEvent, DWORD nameHigh, const char* name) {
  RegisterHandle();
  HostProcess = hostProcess;
  Mapping = mapping;
  WriteEvent = writeEvent;
  ReadEvent = readEvent;
  dead_ = false;
  // The host reports that it is ready by setting ReadEvent; the block is not touched before that.
  if (!WaitIdle(kReadyTimeoutMs)) {
    SetErrorText(errHigh, errBuf, kStubTimeoutText);
    return false;
  }
  SharedBlock = static_cast<std::uint8_t*>(w32::MapViewOfFile(Mapping, w32::FILE_MAP_ALL_ACCESS, 0, 0, kBlockSize));
  if (SharedBlock == nullptr) {
    MarkDead();
    SetErrorText(errHigh, errBuf, kStubTimeoutText);
    return false;
  }
  // SendPacket demands a sound header, so these fields must be written before the first packet.
  PutHeader(0, 0);
  PutHeader(kCapacityOffset, kCapacity);
  PutHeader(kReadOffsetOffset, 0);
  PutHeader(kUsedOffset, 0);

  TDriverPacket packet;
  packet.SetHeader(0, cmdInitialize);
  packet.PutText(kInitNameOffset, kInitNameChars, name, rtbase::StrLength(nameHigh, name));
  packet.PutText(kInitFileOffset, kInitFileChars, ParameterFile,
                 rtbase::StrLength(sizeof ParameterFile - 1, ParameterFile));
  if (!SendPacket(packet, true, true) || packet.Length() < ReplyLength(cmdInitialize)) {
    MarkDead();
    SetErrorText(errHigh, errBuf, kStubTimeoutText);
    return false;
  }
  // Copied on success too, so errBuf can be rewritten even when true is returned.
  packet.GetText(kInitErrorOffset, kInitErrorChars, errHigh, errBuf);
  return packet.Bytes[kInitResultOffset] != 0;
}

// Creates the window, the events and the mapping, starts the host and leaves the first exchange to
// Attach. An early return leaves what already exists in the members, where CloseAll finds it from
// Done or the destructor. Unlike CDriver::Initialize, it binds no driver exports in this process.
bool CDriver2::Initialize(DWORD errHigh, char* errBuf, DWORD mode, DWORD nameHigh, const char* name) {
  Mode = mode;
  EventHandler = new CDriverEventHandler;
  if (!EventHandler->CreatePeerWindow()) {
    SetErrorText(errHigh, errBuf, kNoReceptorText);
    return false;
  }
  WriteEvent = w32::CreateInheritableEvent(qk::TRUE_, qk::FALSE_);
  if (WriteEvent == nullptr) {
    SetErrorText(errHigh, errBuf, kNoWriteEventText);
    return false;
  }
  // The event is of the manual-reset kind and stays set after a wait until Exchange resets it.
  // SendPacket relies on that: it waits for idle before each packet, though many packets may go in
  // between two exchanges.
  ReadEvent = w32::CreateInheritableEvent(qk::TRUE_, qk::FALSE_);
  if (ReadEvent == nullptr) {
    SetErrorText(errHigh, errBuf, kNoReadEventText);
    return false;
  }
  // The mapping has no file and no name, so the host reaches it only through the handle passed at
  // its start.
  Mapping = w32::CreateFileMappingW(w32::INVALID_HANDLE_VALUE, nullptr, w32::PAGE_READWRITE, 0, kBlockSize, nullptr);
  if (Mapping == nullptr) {
    SetErrorText(errHigh, errBuf, kNoBlockText);
    return false;
  }
  // The window's value is handed on as the argument's first value; our host
  // answers its driver's callbacks itself and sends nothing across.
  const auto window = reinterpret_cast<std::uintptr_t>(EventHandler->GetHWnd());
  // Prefix, window, write event, read event and mapping, joined by colons, with the values in
  // hexadecimal. PassedHandleValue(0) to (2) must follow the order of the handle list given to
  // CreateProcessWithHandles below; changing one alone would give the host the wrong objects.
  const std::string argument = std::string(kHostArgumentPrefix) + ":" + HexValue(window) + ":" +
                               HexValue(w32::PassedHandleValue(0)) + ":" + HexValue(w32::PassedHandleValue(1)) +
                               ":" + HexValue(w32::PassedHandleValue(2));
  const std::string program = HostPath.empty() ? w32::RunDirectory() + "/" + kHostProgram : HostPath;
  w32::PROCESS_INFORMATION info{};
  // Only an absolute path is started; an empty or relative one ends in the same error as a failed
  // launch.
  if (program.empty() || program[0] != '/' ||
      !w32::CreateProcessWithHandles({program, argument}, {WriteEvent, ReadEvent, Mapping}, &info)) {
    SetErrorText(errHigh, errBuf, kNoHostText);
    return false;
  }
  // Only the process handle is kept, for waiting and for ending the host; the thread handle would
  // otherwise leak.
  w32::CloseHandle(info.hThread);
  // Attach takes the handles it is given; these are the same ones.
  return Attach(errHigh, errBuf, info.hProcess, Mapping, WriteEvent, ReadEvent, nameHigh, name);
}

// Serves both Done and the destructor, and each member is nulled, so a repeated call finds nothing
// to do. The destructor cannot leave ReleaseHandle to the base class, because the CDriver2 part
// that callbacks use would be gone by then. Closing HostProcess does not end the host.
void CDriver2::CloseAll() {
  // Callbacks under way finish first; later ones find no object.
  ReleaseHandle();
  if (HostProcess != nullptr) w32::CloseHandle(HostProcess);
  HostProcess = nullptr;
  if (SharedBlock != nullptr) w32::UnmapViewOfFile(SharedBlock);
  SharedBlock = nullptr;
  for (w32::HANDLE* h : {&Mapping, &WriteEvent, &ReadEvent}) {
    if (*h != nullptr) w32::CloseHandle(*h);
    *h = nullptr;
  }
  // QKDriver2Callback sends to this window. ReleaseHandle has already waited for such calls, so
  // none still uses EventHandler when it is deleted.
  if (EventHandler != nullptr) {
    EventHandler->Done();
    delete EventHandler;
    EventHandler = nullptr;
  }
}

// A dead host has already been told to terminate, so only a living one is asked to end, and it is
// killed if it has not done so within kDoneTimeoutMs.
void CDriver2::Done() {
  if (HostProcess != nullptr && !dead_) {
    TDriverPacket packet;
    packet.SetHeader(0, cmdDone);
    // The host ends instead of answering: the exchange's end is the
    // process's end, which marks it dead and sends nothing more.
    SendPacket(packet, true, false);
    if (w32::WaitForSingleObject(HostProcess, kDoneTimeoutMs) != w32::WAIT_OBJECT_0)
      w32::TerminateProcess(HostProcess, kHostKilledExitCode);
  }
  // Set before the handles go, so that a later SendPacket fails at once.
  dead_ = true;
  CloseAll();
  // The library slot the driver manager counted for this object.
  if (ManagerIndex >= 0) {
    // ManagerIndex becomes -1 afterwards, so a second Done does not give the slot back twice.
    if (qk_serv::CDriverManager* manager = qk_serv::GetDriverManager()) manager->DoneDriver(DWORD(ManagerIndex));
    ManagerIndex = -1;
  }
}

// --- Driver operations ----------------------------------------------------------------------

void CDriver2::InputRequest(DWORD channel) {
  TDriverPacket packet;
  packet.SetHeader(0, cmdInputRequest);
  packet.Put32(kChannelOffset, channel);
  SendPacket(packet, false, false);
}

// Hands the queued requests over. No reply packet is read, but the call still waits until the host
// gives the block back.
void CDriver2::InputRequestCompleted() {
  TDriverPacket packet;
  packet.SetHeader(0, cmdInputRequestCompleted);
  SendPacket(packet, true, false);
}

// Packets queued so far travel in the same exchange, ahead of this one. If the host is gone or its
// reply is too short, the answer is true with kStatusDeviceDown, so the request counts as finished
// with an error.
bool CDriver2::Finalize(DWORD command, DWORD channel, DWORD& status) {
  TDriverPacket packet;
  packet.SetHeader(0, command);
  packet.Put32(kChannelOffset, channel);
  if (SendPacket(packet, true, true) && packet.Length() >= ReplyLength(command)) {
    status = packet.Get32(kFinalStatusOffset);
    return packet.Bytes[kFinalResultOffset] != 0;
  }
  MarkDead();
  status = kStatusDeviceDown;
  return true;
}

bool CDriver2::InputFinalized(DWORD channel, DWORD& status) { return Finalize(cmdInputFinalized, channel, status); }
bool CDriver2::OutputFinalized(DWORD channel, DWORD& status) { return Finalize(cmdOutputFinalized, channel, status); }

// value.Type must be set on entry. An address type is refused with value untouched; if the
// exchange fails or the reply holds an address type, value is cleared while aux and stamp keep
// their contents. On true, all three come from the reply.
bool CDriver2::GetInput(DWORD& status, DWORD channel, TValue& value, DWORD& aux, qk_def::TUTCStamp& stamp) {
  if (IsAddressValue(value.Type)) {
    status = kStatusIncompatibleTypes;
    return false;
  }
  TDriverPacket packet;
  packet.SetHeader(0, cmdGetInput);
  packet.Put32(kChannelOffset, channel);
  // The value, aux and stamp as they come in: the driver reads the type
  // it is asked for from them.
  packet.PutValue(kValueTypeOffset, value);
  packet.Put32(kValueAuxOffset, aux);
  packet.PutStamp(kValueStampOffset, stamp);
  if (!SendPacket(packet, true, true) || packet.Length() < ReplyLength(cmdGetInput)) {
    MarkDead();
    status = kStatusDeviceDown;
    ClearValue(value);
    return false;
  }
  // Decoded aside, because GetValue does not release what its target holds and the caller's value
  // may still own something until ClearValue.
  TValue got{};
  packet.GetValue(kValueTypeOffset, got);
  if (IsAddressValue(got.Type)) {
    // An address of the host's memory means nothing here.
    status = kStatusIncompatibleTypes;
    ClearValue(value);
    return false;
  }
  ClearValue(value);
  value.Type = got.Type;
  std::memcpy(value.Bytes, got.Bytes, sizeof value.Bytes);
  aux = packet.Get32(kValueAuxOffset);
  packet.GetStamp(kValueStampOffset, stamp);
  status = 0;
  return true;
}

// True with status 0 means that the value was taken for sending, not that the driver wrote it;
// that result comes from OutputFinalized. The value is copied into the packet, so the caller may
// change it at once.
bool CDriver2::OutputRequest(DWORD& status, DWORD channel, const TValue& value, DWORD aux,
                             const qk_def::TUTCStamp& stamp) {
  if (IsAddressValue(value.Type)) {
    status = kStatusIncompatibleTypes;
    return false;
  }
  TDriverPacket packet;
  packet.SetHeader(0, cmdOutputRequest);
  packet.Put32(kChannelOffset, channel);
  packet.PutValue(kValueTypeOffset, value);
  packet.Put32(kValueAuxOffset, aux);
  packet.PutStamp(kValueStampOffset, stamp);
  SendPacket(packet, false, false);
  status = 0;
  return true;
}

void CDriver2::OutputRequestCompleted() {
  TDriverPacket packet;
  packet.SetHeader(0, cmdOutputRequestCompleted);
  SendPacket(packet, true, false);
}

// An address in this process means nothing in the host, so both buffer calls refuse, and they
// leave the error argument as it was.
bool CDriver2::BufferInfo(DWORD&, DWORD, DWORD, DWORD) { return false; }
bool CDriver2::SetBufferAddr(DWORD&, DWORD, void*) { return false; }
void CDriver2::DriverProc(DWORD, DWORD, DWORD, DWORD, DWORD) {}
bool CDriver2::QueryProc(DWORD&, const TValue&, TValue&) { return false; }
DWORD CDriver2::DriverCallBack(DWORD, void*) { return kNoCallbackAnswer; }

// --- Callbacks ------------------------------------------------------------------------------

qk::BOOL CDriverEventHandler::ReceiveMsg(qk::UINT, qk::WPARAM, qk::LPARAM, qk::LRESULT& result) {
  result = 0;
  return qk::FALSE_;
}

// --- The host-side counterpart ----------------------------------------------------------------

void CRunDriver2::Done() {}
DWORD CRunDriver2::Exec() { return 0; }
void CRunDriver2::Init(DWORD, const char*) {}
bool CRunDriver2::Initialize(DWORD, char*, DWORD, const char*, DWORD, const char*, DWORD, void*, qk::BYTE, void*) {
  return false;
}
void CRunDriver2::InputRequest(DWORD) {}
void CRunDriver2::InputRequestCompleted() {}
bool CRunDriver2::InputFinalized(DWORD, DWORD&) { return false; }
void CRunDriver2::GetInput(DWORD, TValue&, DWORD&, qk_def::TUTCStamp&) {}
void CRunDriver2::OutputRequest(DWORD, const TValue&, DWORD, const qk_def::TUTCStamp&) {}
void CRunDriver2::OutputRequestCompleted() {}
bool CRunDriver2::OutputFinalized(DWORD, DWORD&) { return false; }
bool CRunDriver2::BufferInfo(DWORD, qk::BYTE, DWORD) { return false; }
void CRunDriver2::SetBufferAddr(DWORD, void*) {}
void CRunDriver2::DriverProc(DWORD, DWORD, DWORD, DWORD, DWORD) {}
DWORD CRunDriver2::DriverCallBack(DWORD, void*) { return 0; }
void CRunDriver2::QueryProc(const TValue&, TValue&) {}

// fetch_add returns the count before the addition, so the first call sees 0 and goes on, and later
// ones return.
void Init_() {
  static std::atomic<int> calls{0};
  if (calls.fetch_add(1) != 0) return;
  // The framework's modules come with the core library's.
  qk_main::Init_();
}

}  // namespace qk_drv2

// Passes code and value as the two parameters of a WM_USER message to the driver's window and
// returns the answer cut to 32 bits. Codes above kLastForwardedCallback are turned away before the
// handle is looked up. An unknown or released handle gets kCallbackNotHandled from the handle
// table.
extern "C" __attribute__((visibility("default"))) qk::DWORD QKDriver2Callback(qk::DWORD driverObject,
                                                                              qk::DWORD code, void* value) {
  using namespace qk_drv2;
  if (code > kLastForwardedCallback) return kNoCallbackAnswer;
  return qk_drv::CallDriverObject(driverObject, [&](qk_drv::CDriver& driver) -> DWORD {
    // The table holds handles of any CDriver, so this one may belong to a driver bound inside this
    // process, which has no such window.
    auto* d2 = dynamic_cast<CDriver2*>(&driver);
    if (d2 == nullptr) return kNoCallbackAnswer;
    const w32::HWND window = d2->EventHandler ? d2->EventHandler->GetHWnd() : nullptr;
    qk::DWORD_PTR answer = 0;
    // The time limit keeps a busy window thread from holding the driver's callback forever. The
    // driver's slot stays busy meanwhile, so CloseAll waits in ReleaseHandle and the window
    // outlives the call.
    if (!w32::SendMessageTimeoutW(window, w32::WM_USER, code, reinterpret_cast<qk::LPARAM>(value), w32::SMTO_NORMAL,
                                  kCallbackTimeoutMs, &answer))
      return kCallbackNotTaken;
    return DWORD(answer);
  });
}
