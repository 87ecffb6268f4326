// The driver host: started by an out-of-process driver object with the
// argument "drvstub_params:WINDOW:WRITE:READ:MAPPING" (upper-case
// hexadecimal values), it takes the two events and the shared block it
// was handed, signals readiness, and serves the batches of packets in
// order against one driver library: command 0 loads and initialises the
// driver (a library of the run directory only), command 1 ends the host.
//
// Every request is checked before use: the block's header (ReadOffset <=
// Used <= Capacity), each packet's length (within the batch, at least its
// command's fixed size) and its command. A broken batch or a core that is
// gone ends the host. The driver's callbacks are answered here: 0 for the
// codes 0 to 2, 0xFFFFFFFF for the others.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "qk_drv/driver2.h"
#include "qk_ipc/records.h"
#include "rtbase/str.h"
#include "w32/inherit.h"
#include "w32/memory.h"
#include "w32/module.h"
#include "w32/sync.h"

namespace {

using qk::DWORD;
using namespace qk_drv2;

// Exit codes.
constexpr int kExitDone = 0;
constexpr int kExitBadArgument = 2;
constexpr int kExitBrokenBatch = 3;
constexpr int kExitCoreGone = 4;
// How often the host looks whether its core still runs while it waits.
constexpr DWORD kCoreCheckMs = 500;
// The callback codes the core answers with 0 (the rest: kNoCallbackAnswer).
constexpr DWORD kLastAnsweredCallback = 2;
constexpr DWORD kHostArgumentValues = 4;
constexpr char kDriverText[] = "Driver library not found.";

// The driver: the core's binding, answering the callbacks here.
class CHostedDriver : public qk_drv::CDriver {
 public:
  DWORD DriverCallBackA(DWORD code, void*) override { return Answer(code); }
  DWORD DriverCallBackW(DWORD code, void*) override { return Answer(code); }

 private:
  static DWORD Answer(DWORD code) { return code <= kLastAnsweredCallback ? 0 : kNoCallbackAnswer; }
};

// "drvstub_params:W:X:Y:Z" into its four values.
bool ParseArgument(std::string_view arg, std::vector<DWORD>& values) {
  const std::string_view prefix = kHostArgumentPrefix;
  if (arg.substr(0, prefix.size()) != prefix) return false;
  arg.remove_prefix(prefix.size());
  while (!arg.empty()) {
    if (arg[0] != ':') return false;
    arg.remove_prefix(1);
    std::size_t n = 0;
    std::uint64_t v = 0;
    while (n < arg.size() && n < 8 && ((arg[n] >= '0' && arg[n] <= '9') || (arg[n] >= 'A' && arg[n] <= 'F'))) {
      v = v * 16 + std::uint64_t(arg[n] <= '9' ? arg[n] - '0' : arg[n] - 'A' + 10);
      ++n;
    }
    if (n == 0 || (n < arg.size() && arg[n] != ':')) return false;
    values.push_back(DWORD(v));
    arg.remove_prefix(n);
  }
  return values.size() == kHostArgumentValues;
}

// The file of a library name in the run directory: a ".dll" name as ".so",
// a name without an extension with ".so"; empty for a name with a folder.
std::string LibraryFile(std::string name) {
  if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name == "." || name == "..") return {};
  const auto dot = name.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  if (ext.size() == 4 && (ext[1] | 0x20) == 'd' && (ext[2] | 0x20) == 'l' && (ext[3] | 0x20) == 'l')
    name.resize(dot);
  if (name.size() < 3 || name.compare(name.size() - 3, 3, ".so") != 0) name += ".so";
  return w32::RunDirectory() + "/" + name;
}

class CHost {
 public:
  CHost(std::uint8_t* block, w32::HANDLE write, w32::HANDLE read) : block_(block), write_(write), read_(read) {}

  // Serves batches until command 1; the exit code.
  int Run() {
    const pid_t core = ::getppid();
    w32::SetEvent(read_);
    for (;;) {
      const DWORD r = w32::WaitForSingleObject(write_, kCoreCheckMs);
      if (r == w32::WAIT_TIMEOUT) {
        if (::getppid() != core) return Finish(kExitCoreGone);
        continue;
      }
      if (r != w32::WAIT_OBJECT_0) return Finish(kExitCoreGone);
      w32::ResetEvent(write_);
      const int end = Serve();
      if (end >= 0) return Finish(end);
      w32::SetEvent(read_);
    }
  }

 private:
  DWORD Header(DWORD offset) const { return qk_ipc::GetU32(block_, offset); }
  void SetHeader(DWORD offset, DWORD value) { qk_ipc::PutU32(block_, offset, value); }
  std::uint8_t* Data() { return block_ + kHeaderSize; }

  int Finish(int code) {
    if (loaded_) driver_.Done();
    if (driver_.Module) w32::FreeLibrary(driver_.Module);
    driver_.Module = nullptr;
    loaded_ = false;
    return code;
  }

  // One batch; -1 to go on, else the exit code.
  int Serve() {
    const DWORD readOffset = Header(kReadOffsetOffset);
    const DWORD used = Header(kUsedOffset);
    if (Header(kCapacityOffset) != kCapacity || readOffset > used || used > kCapacity) return kExitBrokenBatch;
    TDriverPacket packet;
    DWORD replyCommand = kCommandCount;
    for (DWORD at = readOffset; at < used;) {
      if (used - at < kPacketHeader) return kExitBrokenBatch;
      const DWORD length = qk_ipc::GetU32(Data() + at, kPacketLengthOffset);
      const DWORD command = qk_ipc::GetU32(Data() + at, kPacketCommandOffset);
      if (command > cmdOutputFinalized || length < packetSize[command] || length > kRecordSize ||
          length > used - at)
        return kExitBrokenBatch;
      std::memset(packet.Bytes, 0, sizeof packet.Bytes);
      std::memcpy(packet.Bytes, Data() + at, length);
      at += length;
      if (command == cmdDone) return kExitDone;
      Carry(packet);
      replyCommand = ReplyLength(command) != 0 ? command : kCommandCount;
    }
    SetHeader(kReadOffsetOffset, 0);
    SetHeader(kUsedOffset, 0);
    if (replyCommand != kCommandCount) {
      const DWORD length = ReplyLength(replyCommand);
      reply_.SetHeader(length, replyCommand);
      std::memcpy(Data(), reply_.Bytes, length);
      SetHeader(kUsedOffset, length);
    }
    return -1;
  }

  // Carries out one request; a request with a reply leaves it in reply_.
  void Carry(const TDriverPacket& p) {
    const DWORD channel = p.Get32(kChannelOffset);
    std::memset(reply_.Bytes, 0, sizeof reply_.Bytes);
    switch (p.Command()) {
      case cmdInitialize: return Initialize(p);
      case cmdInputRequest: return driver_.InputRequest(channel);
      case cmdInputRequestCompleted: return driver_.InputRequestCompleted();
      case cmdInputFinalized:
      case cmdOutputFinalized: {
        DWORD status = 0;
        const bool done = p.Command() == cmdInputFinalized ? driver_.InputFinalized(channel, status)
                                                           : driver_.OutputFinalized(channel, status);
        reply_.Put32(kFinalStatusOffset, status);
        reply_.Bytes[kFinalResultOffset] = done ? 1 : 0;
        return;
      }
      case cmdGetInput: {
        qk_def::TValue value{};
        p.GetValue(kValueTypeOffset, value);
        // Only values without an address are asked for across processes.
        if (IsAddressValue(value.Type)) value = {};
        DWORD aux = p.Get32(kValueAuxOffset);
        qk_def::TUTCStamp stamp{};
        p.GetStamp(kValueStampOffset, stamp);
        DWORD status = 0;
        driver_.GetInput(status, channel, value, aux, stamp);
        reply_.PutValue(kValueTypeOffset, value);
        reply_.Put32(kValueAuxOffset, aux);
        reply_.PutStamp(kValueStampOffset, stamp);
        return;
      }
      case cmdOutputRequest: {
        qk_def::TValue value{};
        p.GetValue(kValueTypeOffset, value);
        qk_def::TUTCStamp stamp{};
        p.GetStamp(kValueStampOffset, stamp);
        DWORD status = 0;
        if (!IsAddressValue(value.Type)) driver_.OutputRequest(status, channel, value, p.Get32(kValueAuxOffset), stamp);
        return;
      }
      case cmdOutputRequestCompleted: return driver_.OutputRequestCompleted();
      default: return;
    }
  }

  void Initialize(const TDriverPacket& p) {
    char name[kInitNameChars] = "";
    p.GetText(kInitNameOffset, kInitNameChars, kInitNameChars - 1, name);
    char file[kInitFileChars] = "";
    p.GetText(kInitFileOffset, kInitFileChars, kInitFileChars - 1, file);
    char err[kInitErrorChars] = "";
    bool ok = false;
    if (!loaded_) {
      const std::string path = LibraryFile(name);
      w32::HMODULE module = path.empty() ? nullptr : w32::LoadLibraryA(path.c_str());
      if (module == nullptr) {
        rtbase::StrAssign(kInitErrorChars - 1, err, DWORD(std::strlen(kDriverText)), kDriverText);
      } else {
        driver_.Init(module);
        ok = driver_.Initialize(kInitErrorChars - 1, err, qk_drv::CDriver::dmApplication, kInitNameChars - 1, name);
        if (ok && file[0] != '\0') {
          DWORD line = 0, column = 0;
          ok = driver_.ReadParameters(kInitFileChars - 1, file, kInitErrorChars - 1, err, line, column, 0, nullptr);
        }
        loaded_ = true;
        if (ok) driver_.Run();
      }
    }
    reply_.PutText(kInitErrorOffset, kInitErrorChars, err, DWORD(std::strlen(err)));
    reply_.Bytes[kInitResultOffset] = ok ? 1 : 0;
  }

  std::uint8_t* block_;
  w32::HANDLE write_;
  w32::HANDLE read_;
  CHostedDriver driver_;
  bool loaded_ = false;
  TDriverPacket reply_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<DWORD> values;
  if (argc != 2 || !ParseArgument(argv[1], values)) {
    std::fprintf(stderr, "usage: drvstub %s:WINDOW:WRITE:READ:MAPPING\n", kHostArgumentPrefix);
    return kExitBadArgument;
  }
  w32::HANDLE write = w32::TakeInheritedHandle(values[1]);
  w32::HANDLE read = w32::TakeInheritedHandle(values[2]);
  w32::HANDLE mapping = w32::TakeInheritedHandle(values[3]);
  auto* block = mapping ? static_cast<std::uint8_t*>(w32::MapViewOfFile(mapping, w32::FILE_MAP_ALL_ACCESS, 0, 0, kBlockSize))
                        : nullptr;
  if (!write || !read || !block) {
    std::fprintf(stderr, "drvstub: the block and events were not handed over\n");
    return kExitBadArgument;
  }
  CHost host(block, write, read);
  const int code = host.Run();
  w32::UnmapViewOfFile(block);
  for (w32::HANDLE h : {write, read, mapping}) w32::CloseHandle(h);
  return code;
}
