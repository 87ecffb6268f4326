// The out-of-process driver: a driver object whose driver runs in a host
// process. Each driver operation becomes a packet in a block of shared
// memory; two events hand the block back and forth between the core and
// the host.
//
// The shared block (kBlockSize bytes, little-endian): u32 reserved (0),
// u32 Capacity (kCapacity), u32 ReadOffset, u32 Used, then the data area
// of kCapacity bytes holding packets back to back. A packet is u32 length
// of the whole packet, u32 command, then the command's payload (offsets
// below). The core writes only while the read event is set (the host is
// idle); the host works only between the core's setting of the write
// event and its own setting of the read event.
//
// The host calls back through the window of the object's event handler
// (WM_USER, wParam the code, lParam the value), or through
// QKDriver2Callback with the object's driver-object handle.
//
// Ownership: a CDriver2 owns its event handler, the host process, the
// mapping, the view and both events; Done closes them and gives the
// driver manager's library slot back. Threads: one driver object runs one
// operation at a time (no lock of its own), as every driver object.
// Errors: every wait is bounded and also ends when the host ends. A host
// that does not answer in time, ends, or leaves a broken header or reply is
// terminated and marked dead; from then on nothing is sent, the finalize
// operations answer true with kStatusDeviceDown, GetInput answers false
// with kStatusDeviceDown and a cleared value.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "qk_drv/driver.h"
#include "views/view.h"
#include "w32/handle.h"

namespace qk_drv2 {

using qk::DWORD;

// --- The shared block ---------------------------------------------------------------------
inline constexpr DWORD kBlockSize = 16384;
inline constexpr DWORD kHeaderSize = 16;
// Usable bytes of the data area (the last 3 bytes of the block stay unused).
inline constexpr DWORD kCapacity = 16365;
inline constexpr DWORD kCapacityOffset = 4;
inline constexpr DWORD kReadOffsetOffset = 8;
inline constexpr DWORD kUsedOffset = 12;

// --- Packets ------------------------------------------------------------------------------
inline constexpr DWORD kPacketHeader = 8;
inline constexpr DWORD kPacketLengthOffset = 0;
inline constexpr DWORD kPacketCommandOffset = 4;
// The record a packet is built in and a reply is read into: the size of
// the largest reply.
inline constexpr DWORD kRecordSize = 604;

enum TCommand : DWORD {
  cmdInitialize = 0,
  cmdDone = 1,
  cmdInputRequest = 2,
  cmdInputRequestCompleted = 3,
  cmdInputFinalized = 4,
  cmdGetInput = 5,
  cmdOutputRequest = 6,
  cmdOutputRequestCompleted = 7,
  cmdOutputFinalized = 8,
};
inline constexpr DWORD kCommandCount = 14;
// Request lengths by command.
using TPacketSizeArray = DWORD[kCommandCount];
extern const TPacketSizeArray packetSize;

// Command 0: error text, driver name and parameter file; the reply's
// error text and result byte.
inline constexpr DWORD kInitErrorOffset = 8;
inline constexpr DWORD kInitErrorChars = 256;
inline constexpr DWORD kInitNameOffset = 264;
inline constexpr DWORD kInitNameChars = 64;
inline constexpr DWORD kInitFileOffset = 328;
inline constexpr DWORD kInitFileChars = 260;
inline constexpr DWORD kInitResultOffset = 600;
// Every command with a channel carries it here.
inline constexpr DWORD kChannelOffset = 8;
// Replies of the finalize commands (4, 8).
inline constexpr DWORD kFinalStatusOffset = 12;
inline constexpr DWORD kFinalResultOffset = 16;
// The value of GetInput's reply and of OutputRequest: type and 8 data
// bytes, aux word, time stamp.
inline constexpr DWORD kValueTypeOffset = 12;
inline constexpr DWORD kValueDataOffset = 16;
inline constexpr DWORD kValueAuxOffset = 24;
inline constexpr DWORD kValueStampOffset = 28;
// The host's argument: this prefix, then for the callback window, the
// write event, the read event and the mapping ":" and the value in
// upper-case hexadecimal.
inline constexpr char kHostArgumentPrefix[] = "drvstub_params";
inline constexpr char kHostProgram[] = "drvstub";

// The length a reply must have to hold the fields the core takes from it
// (0: the command has no reply).
DWORD ReplyLength(DWORD command);

// A packet in its record. Fields are read and written little-endian.
struct TDriverPacket {
  std::uint8_t Bytes[kRecordSize] = {};

  DWORD Length() const;
  DWORD Command() const;
  void SetHeader(DWORD length, DWORD command);
  DWORD Get32(DWORD offset) const;
  void Put32(DWORD offset, DWORD value);
  // A NUL-terminated text of at most `chars` - 1 characters at offset;
  // the rest of the field is zero.
  void PutText(DWORD offset, DWORD chars, const char* text, DWORD length);
  // The text at offset up to its terminator or `chars` - 1 characters.
  void GetText(DWORD offset, DWORD chars, DWORD high, char* out) const;
  // Type and 8 data bytes of the value record.
  void PutValue(DWORD offset, const qk_def::TValue& value);
  void GetValue(DWORD offset, qk_def::TValue& value) const;
  void PutStamp(DWORD offset, const qk_def::TUTCStamp& stamp);
  void GetStamp(DWORD offset, qk_def::TUTCStamp& stamp) const;
};

// --- Limits and answers -------------------------------------------------------------------
// The host's readiness and its answer to command 0.
inline constexpr DWORD kReadyTimeoutMs = 60000;
// Every other exchange.
inline constexpr DWORD kExchangeTimeoutMs = 2000;
// How long Done waits for the host to end before it terminates it.
inline constexpr DWORD kDoneTimeoutMs = 5000;
// The exit code a host that is terminated gets.
inline constexpr DWORD kHostKilledExitCode = 1;
// Value statuses the object reports itself.
inline constexpr DWORD kStatusIncompatibleTypes = 6;
inline constexpr DWORD kStatusDeviceDown = 7;
// The answer of a callback nobody takes.
inline constexpr DWORD kNoCallbackAnswer = 0xFFFFFFFF;

// How long a callback waits for the handler's window to take it.
inline constexpr DWORD kCallbackTimeoutMs = 5000;
// The highest callback code sent on to the handler's window.
inline constexpr DWORD kLastForwardedCallback = 2;
// The answer of a callback whose window did not take it.
inline constexpr DWORD kCallbackNotTaken = 1;

// True for values that are addresses in one process (strings, buffers):
// they cannot cross to the host.
bool IsAddressValue(DWORD type);

// The receiver of the host's callbacks: a handler with a window of its own
// (made on the thread that initialises the driver), which handles no
// message itself, so that a callback is answered by the window's default.
class CDriverEventHandler : public view::CEventHandler {
 public:
  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
};

class CDriver2 : public qk_drv::CDriver {
 public:
  CDriverEventHandler* EventHandler = nullptr;
  std::uint8_t* SharedBlock = nullptr;
  w32::HANDLE HostProcess = nullptr;
  w32::HANDLE Mapping = nullptr;
  // Set by the core: packets wait for the host.
  w32::HANDLE WriteEvent = nullptr;
  // Set by the host: the host is idle.
  w32::HANDLE ReadEvent = nullptr;

  // The host program; empty: drvstub in the run directory. Always an
  // absolute path: the host is never looked up in the current directory
  // or along a search path.
  std::string HostPath;

  CDriver2() = default;
  ~CDriver2() override;

  // Makes the callback receptor, starts the host with the mapping and both
  // events (nothing else reaches it) and attaches to it; name is the driver
  // library's name. Failures
  // put one of the start-up texts into errBuf; whatever was made stays
  // for Done to close.
  bool Initialize(DWORD errHigh, char* errBuf, DWORD mode, DWORD nameHigh, const char* name) override;

  // Takes a started host with its mapping and events (this object owns
  // them from here on), registers the driver-object handle that callbacks
  // name, waits for its readiness, sets the block's header
  // and sends command 0 with the name and ParameterFile; the answer is the
  // host's result byte and errBuf its text. A host that ends or does not
  // get ready in time: "Driver stub run timeout.".
  bool Attach(DWORD errHigh, char* errBuf, w32::HANDLE hostProcess, w32::HANDLE mapping, w32::HANDLE writeEvent,
              w32::HANDLE readEvent, DWORD nameHigh, const char* name);

  // Command 1, the host's end (bounded), every handle closed, the event
  // handler ended, the driver manager's slot (ManagerIndex) given back.
  void Done() override;
  void InputRequest(DWORD channel) override;
  void InputRequestCompleted() override;
  bool InputFinalized(DWORD channel, DWORD& status) override;
  bool GetInput(DWORD& status, DWORD channel, qk_def::TValue& value, DWORD& aux,
                qk_def::TUTCStamp& stamp) override;
  bool OutputRequest(DWORD& status, DWORD channel, const qk_def::TValue& value, DWORD aux,
                     const qk_def::TUTCStamp& stamp) override;
  void OutputRequestCompleted() override;
  bool OutputFinalized(DWORD channel, DWORD& status) override;
  bool BufferInfo(DWORD& error, DWORD channel, DWORD bufferType, DWORD length) override;
  bool SetBufferAddr(DWORD& error, DWORD channel, void* address) override;
  void DriverProc(DWORD a, DWORD b, DWORD c, DWORD d, DWORD e) override;
  bool QueryProc(DWORD& status, const qk_def::TValue& input, qk_def::TValue& output) override;
  virtual DWORD DriverCallBack(DWORD code, void* pointer);

  // Puts the packet (its length, or packetSize of its command when 0) at
  // the end of the batch; hands the batch to the host when flush or reply
  // is asked, and reads the reply into the packet when reply is asked.
  // False when nothing was sent or no reply was read: the host is dead, or
  // the packet is longer than the data area.
  bool SendPacket(TDriverPacket& packet, bool flush, bool reply);
  // Reads the packet at ReadOffset into the record; false (and the host
  // dead) when the header or the packet's length is out of bounds.
  bool ReadPacket(TDriverPacket& packet);

  // The host was found dead (ended, silent or broken); nothing is sent.
  bool HostDead() const { return dead_; }

 private:
  DWORD GetHeader(DWORD offset) const;
  void PutHeader(DWORD offset, DWORD value);
  // ReadOffset <= Used <= Capacity (= kCapacity).
  bool HeaderSound() const;
  // Waits up to `ms` for the read event; false (and the host dead) when the
  // host ends or the time runs out.
  bool WaitIdle(DWORD ms);
  // Hands the batch to the host and waits for it to be idle again.
  bool Exchange(DWORD ms);
  // Terminates the host and sends nothing from here on.
  void MarkDead();
  // Sends a finalize command and takes its reply.
  bool Finalize(DWORD command, DWORD channel, DWORD& status);
  void CloseAll();

  bool dead_ = false;
};

// The host-side counterpart of CDriver2 for code that runs a driver in a
// host process: the driver operations without the instance argument, all
// empty here (the answers FALSE or 0), to be given their work by a
// derived class.
class CRunDriver2 : public view::CEventHandler {
 public:
  // The four values of the host's argument, as the host takes them.
  DWORD CallbackWindow = 0;
  DWORD WriteEvent = 0;
  DWORD ReadEvent = 0;
  DWORD Mapping = 0;

  void Done() override;
  virtual DWORD Exec();
  virtual void Init(DWORD high, const char* text);
  virtual bool Initialize(DWORD errHigh, char* errBuf, DWORD nameHigh, const char* name, DWORD fileHigh,
                          const char* file, DWORD number, void* pointer, qk::BYTE flag, void* pointer2);
  virtual void InputRequest(DWORD channel);
  virtual void InputRequestCompleted();
  virtual bool InputFinalized(DWORD channel, DWORD& status);
  virtual void GetInput(DWORD channel, qk_def::TValue& value, DWORD& aux, qk_def::TUTCStamp& stamp);
  virtual void OutputRequest(DWORD channel, const qk_def::TValue& value, DWORD aux, const qk_def::TUTCStamp& stamp);
  virtual void OutputRequestCompleted();
  virtual bool OutputFinalized(DWORD channel, DWORD& status);
  virtual bool BufferInfo(DWORD channel, qk::BYTE flag, DWORD size);
  virtual void SetBufferAddr(DWORD channel, void* address);
  virtual void DriverProc(DWORD a, DWORD b, DWORD c, DWORD d, DWORD e);
  virtual DWORD DriverCallBack(DWORD code, void* pointer);
  virtual void QueryProc(const qk_def::TValue& input, qk_def::TValue& output);
};

// Initialises the module once (later calls only count): the framework's
// modules and the core library's.
void Init_();

}  // namespace qk_drv2

// The callback of an out-of-process driver's host: codes 0 to 2 go to the
// window of the driver object's event handler as WM_USER (wParam the code,
// lParam the value), waiting at most kCallbackTimeoutMs; the answer is the
// window's result, or kCallbackNotTaken when the window did not take it.
// kNoCallbackAnswer for an unknown handle, one of another kind of driver,
// or a code above 2. Any thread.
extern "C" qk::DWORD QKDriver2Callback(qk::DWORD driverObject, qk::DWORD code, void* value);
