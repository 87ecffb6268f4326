// The exchange of channel values: the kernel's request cycle over the
// driver's channels, the status channels, the walks that batch requested
// reads and writes of remote blocks into few messages, the server's
// answers to its peers, the notifies, and storing received values.
#include <cstring>
#include <string>

#include "qknetdrv/net_driver.h"
#include "rtbase/codepage.h"

namespace qknetdrv {

namespace {

using qk_def::TValue;


constexpr char kServerInputText[] = "QkNetDrv: InputRequest to server: ";
constexpr char kClientInputText[] = "QkNetDrv: InpRequest to client: ";
constexpr char kReadDataText[] = "QkNetDrv: ReadData (InputRequestCompleted)";
constexpr char kServerOutputText[] = "QkNetDrv: OutRequest to server: ";
constexpr char kClientOutputText[] = "QkNetDrv: OutRequest to client: ";
constexpr char kWriteDataText[] = "QkNetDrv: WriteData (OutputRequestCompleted)";
constexpr char kClientReadText[] = "ClientReadData";
constexpr char kClientWriteText[] = "ClientWriteData";
constexpr char kNotConnectedText[] = "QkNetDrv: Client WriteData - Not connected";
constexpr char kServerNotConnectedText[] = "QkNetDrv: Server WriteData - Not connected";
constexpr char kClientWriteReceivedText[] = "QkNetDrv: Client rec - cmWrite";
constexpr char kClientNotifyReceivedText[] = "QkNetDrv: Client rec - cmNotify";
constexpr char kInputFinalizedText[] = "QkNetDrv: Client DrvCallback - InputFinalized";
constexpr char kServerReadReceivedText[] = "QkNetDrv: Server rec - qkRead";
constexpr char kServerWriteReceivedText[] = "QkNetDrv: Server rec - qkWrite";
constexpr char kServerGotDataText[] = "QkNetDrv: Server Driver Exception - get data";
constexpr char kMinText[] = " MinI: ";
constexpr char kMaxText[] = " MaxI: ";
constexpr char kFromText[] = " From: ";
constexpr char kToText[] = " To  : ";

// The driver's status channels.
enum : DWORD {
  // These numbers are reserved: InputRequest, GetInput and the others test them before they search
  // the blocks. A new status channel must also move scLastStatus, the upper bound in
  // IsStatusChannel.
  scMessagesReceived = 1,
  scDataMessagesSent = 2,
  scReceiveNotices = 3,
  scExceptionCount = 4,
  scExceptionKind = 5,
  // Used by writing: a Boolean true removes the oldest exception.
  scConsume = 6,
  scExceptionCode = 7,
  scExceptionText = 8,
  scExceptionName = 9,
  scLastStatus = 9,
};

// A text's last index in a string block's buffer of 256 bytes.
constexpr DWORD kTextLast = kStringBlockBytes - 1;
// UTF-16 units of a wide string body.
constexpr std::size_t kWideUnits = 256;

std::string Numbered(const char* text, DWORD n) { return text + std::to_string(n); }

// The buffer the application writes and the peers read: the output buffer
// of a bidirectional block, else the data buffer.
std::uint8_t* OutputSide(const CBlockListElem& block) { return block.Output != nullptr ? block.Output : block.Data; }

// Offset of a channel's value in its block's buffers.
std::size_t Offset(const CBlockListElem& block, DWORD index) {
  // A string block holds a single text at its start, whatever the index. Other values lie side by
  // side: with a width of 4, index 5 starts at byte 20.
  const DWORD width = ValueBytes(DWORD(block.Type));
  return block.Type == vtString || block.Type == vtLString ? 0 : std::size_t(index) * width;
}

// A text into a value of code 11 (its 256-byte buffer) or 15 (length and pointer).
void TextToValue(const char* text, TValue* value) {
  // The two kinds differ in ownership. Code 11 gets a copy, cut to 255 characters and terminated.
  // Code 15 gets a pointer to the text itself, which must therefore outlive the host's use of the
  // value; its count may reach 256, with no terminator.
  if (value->Type == vtString) {
    if (value->DrvBuffer != nullptr) {
      const std::size_t n = strnlen(text, kTextLast);
      std::memcpy(value->DrvBuffer, text, n);
      value->DrvBuffer[n] = 0;
    }
  } else if (value->Type == vtLString) {
    value->DrvCount = DWORD(strnlen(text, kStringBlockBytes));
    value->DrvChars = const_cast<char*>(text);
  }
}

// A value of another type is left as it was.
void SetLongReal(TValue* value, double number) {
  if (value->Type == vtLongReal) value->LongReal = number;
}

}  // namespace

// --- Finding channels --------------------------------------------------------------------------

namespace {

// A null Block means that no block holds the channel.
struct TChannelPlace {
  CBlockListElem* Block = nullptr;
  CRemoteServerListElem* Server = nullptr;  // null for a local block
  DWORD Index = 0;
};

bool Contains(const CBlockListElem& block, DWORD channel) {
  return channel >= block.FirstChannel && channel <= block.LastChannel;
}

// Local blocks are searched first, so a channel number found in both kinds of block is treated as
// local.
TChannelPlace Find(CNetDriver& d, DWORD channel) {
  TChannelPlace place;
  for (vlist::CListElem* e = d.LocalBlocks.first; e != nullptr; e = e->next) {
    auto* block = static_cast<CBlockListElem*>(e);
    if (Contains(*block, channel)) return {block, nullptr, channel - block->FirstChannel};
  }
  for (vlist::CListElem* s = d.RemoteServers.first; s != nullptr; s = s->next) {
    auto* server = static_cast<CRemoteServerListElem*>(s);
    for (vlist::CListElem* e = server->Blocks.first; e != nullptr; e = e->next) {
      auto* block = static_cast<CBlockListElem*>(e);
      if (Contains(*block, channel)) return {block, server, channel - block->FirstChannel};
    }
  }
  return place;
}

bool IsStatusChannel(DWORD channel) { return channel >= scMessagesReceived && channel <= scLastStatus; }

}  // namespace

// --- The request cycle -------------------------------------------------------------------------

void CNetDriver::InputRequest(DWORD channel) {
  // Marks the channel and sends nothing. InputRequestCompleted later turns the marks of the whole
  // cycle into a few messages.
  if (IsStatusChannel(channel)) return;
  const TChannelPlace place = Find(*this, channel);
  if (place.Block == nullptr) return;
  // A local value is already in the block's buffer, where GetInput reads it, so nothing has to be
  // asked for.
  if (place.Server == nullptr) {
    Log(kLogDetails, Numbered(kServerInputText, channel).c_str());
    return;
  }
  std::uint32_t& flags = place.Block->ChannelFlags[place.Index];
  // The answer on its way will serve this request too; asking again would only double the traffic.
  if ((flags & cfReadInProgress) != 0) return;
  // Allows Walk one attempt to connect if the server has no connection.
  place.Server->NeedsService = true;
  Log(kLogDetails, Numbered(kClientInputText, channel).c_str());
  // Clearing cfFinal makes InputFinalized report the channel as unfinished until an answer or a
  // failure sets it again.
  flags = (flags | cfReadRequested) & ~cfFinal;
  ReadPending = true;
}

void CNetDriver::InputRequestCompleted() {
  if (!ReadPending) return;
  Log(kLogStates, kReadDataText);
  ReadPending = false;
  ClientReads();
}

// Status, local and unknown channels are final at once, with error 0. For a remote channel the
// flags decide, and error is written only when the result is final.
BOOL CNetDriver::InputFinalized(DWORD channel, DWORD* error) {
  DWORD status = 0;
  BOOL final = 1;
  const TChannelPlace place = IsStatusChannel(channel) ? TChannelPlace{} : Find(*this, channel);
  if (place.Server != nullptr) {
    std::uint32_t& flags = place.Block->ChannelFlags[place.Index];
    if ((flags & cfFinal) == 0) {
      final = 0;
    } else if ((flags & cfFailed) != 0) {
      // A failure is reported once: the next call still finds cfFinal, but returns error 0.
      flags &= ~cfFailed;
      status = 1;
    }
  }
  if (final && error != nullptr) *error = status;
  return final;
}

void CNetDriver::GetInput(DWORD channel, TValue* value) {
  // With an empty queue this is null; kind, code and text then leave the value untouched, while
  // the name becomes an empty text.
  const TNetException* oldest = OldestException();
  switch (channel) {
    case scMessagesReceived: return SetLongReal(value, MessagesReceived);
    case scDataMessagesSent: return SetLongReal(value, DataMessagesSent);
    case scReceiveNotices: return SetLongReal(value, ReceiveNotices);
    case scExceptionCount: return SetLongReal(value, Exceptions.count);
    case scExceptionKind:
      if (oldest != nullptr) SetLongReal(value, oldest->Kind);
      return;
    case scExceptionCode:
      if (oldest != nullptr) SetLongReal(value, oldest->Code);
      return;
    case scExceptionText:
      if (oldest != nullptr) TextToValue(oldest->Text, value);
      return;
    case scExceptionName: return TextToValue(oldest != nullptr ? oldest->Name : "", value);
    default: break;
  }
  const TChannelPlace place = Find(*this, channel);
  // Nothing is converted here: a value of another type than the block's is returned unchanged.
  if (place.Block == nullptr || value->Type != DWORD(place.Block->Type)) return;
  // Reads Data, the side filled from the network. In a bidirectional block the application's own
  // writes are in Output and do not show here.
  const std::uint8_t* data = place.Block->Data + Offset(*place.Block, place.Index);
  if (value->Type == vtString || value->Type == vtLString) {
    TextToValue(reinterpret_cast<const char*>(data), value);
    return;
  }
  std::memcpy(value->Bytes, data, ValueBytes(value->Type));
}

void CNetDriver::OutputRequest(DWORD channel, const TValue& value) {
  if (channel == scConsume) {
    // False, or a value that is not Boolean, consumes nothing.
    if (value.Type == vtBoolean && value.Boolean != 0) ConsumeException();
    return;
  }
  if (IsStatusChannel(channel)) return;
  const TChannelPlace place = Find(*this, channel);
  if (place.Block == nullptr) return;
  CBlockListElem& block = *place.Block;
  block.ChannelFlags[place.Index] |= cfWriteRequested;
  if (place.Server == nullptr) {
    LocalWritePending = true;
  } else {
    ClientWritePending = true;
    place.Server->NeedsService = true;
  }
  if (value.Type == DWORD(block.Type)) {
    std::uint8_t* to = OutputSide(block) + Offset(block, place.Index);
    if (value.Type == vtString) {
      if (value.DrvBuffer != nullptr) {
        // At most 255 characters are copied, leaving the last byte for the terminator: a text of
        // 300 is cut to 255.
        const std::size_t n = strnlen(value.DrvBuffer, kTextLast);
        std::memcpy(to, value.DrvBuffer, n);
        to[n] = 0;
      }
    } else if (value.Type == vtLString) {
      if (value.DrvChars != nullptr) {
        // This kind carries its own length, so the text may fill all 256 bytes without a
        // terminator.
        const std::size_t n = value.DrvCount < kStringBlockBytes ? value.DrvCount : kStringBlockBytes;
        std::memcpy(to, value.DrvChars, n);
        // A shorter text ends here, not in the tail of the one before.
        if (n < kStringBlockBytes) to[n] = 0;
      }
    } else {
      std::memcpy(to, value.Bytes, ValueBytes(value.Type));
    }
  }
  Log(kLogDetails,
      Numbered(place.Server == nullptr ? kServerOutputText : kClientOutputText, channel).c_str());
}

// The two kinds of write leave differently. Remote values are sent to their server, while for
// local ones the peers just get a notify and fetch the values with their own reads.
void CNetDriver::OutputRequestCompleted() {
  if (ClientWritePending) {
    ClientWritePending = false;
    Log(kLogStates, kWriteDataText);
    ClientWrites();
  }
  if (LocalWritePending) {
    LocalWritePending = false;
    Notify(nullptr);
  }
}

// --- Walks over the remote blocks --------------------------------------------------------------

void CNetDriver::ClientReads() { Walk(ReadCursor, true); }
void CNetDriver::ClientWrites() { Walk(WriteCursor, false); }

// Goes from the cursor to the last block of the last server, then rewinds the cursor and returns.
// Each pass of the loop handles one message's worth of a block, so a large block takes several
// passes. Requests of servers not yet connected keep their flags, and ReadPending or WritePending
// records that a walk is owed.
void CNetDriver::Walk(TBlockCursor& c, bool reading) {
  auto* firstServer = static_cast<CRemoteServerListElem*>(RemoteServers.first);
  if (firstServer == nullptr) return;
  const auto restart = [&] {
    c.Server = firstServer;
    c.Block = static_cast<CBlockListElem*>(firstServer->Blocks.first);
    c.Index = 0;
  };
  if (c.Server == nullptr) restart();
  for (;;) {
    CRemoteServerListElem& server = *c.Server;
    bool blockDone = true;
    if (c.Block != nullptr) {
      if (server.Connection == nullptr) {
        if (server.NeedsService) {
          if (server.AutoConnect && ConnectServer(server))
            (reading ? server.ReadPending : server.WritePending) = true;
          else
            FailOutstandingReads(server);
          // Cleared after a single attempt, so the server's remaining blocks do not each try to
          // connect again in the same walk.
          server.NeedsService = false;
        }
      } else if (!server.Connection->Connected.load()) {
        (reading ? server.ReadPending : server.WritePending) = true;
      } else {
        blockDone = reading ? ScanReads(server, c) : ScanWrites(server, c);
      }
    }
    // The scan left c.Index after the part it handled, and the next pass goes on there in the same
    // block.
    if (!blockDone) continue;
    // On to the server's next block, else the next server's first.
    c.Index = 0;
    c.Block = c.Block != nullptr ? static_cast<CBlockListElem*>(c.Block->next) : nullptr;
    // A loop, not a single step, because servers without blocks have to be skipped.
    while (c.Block == nullptr) {
      c.Server = static_cast<CRemoteServerListElem*>(c.Server->next);
      if (c.Server == nullptr) {
        // The next walk starts from the first server again.
        restart();
        return;
      }
      c.Block = static_cast<CBlockListElem*>(c.Server->Blocks.first);
    }
  }
}

// One window of reads from the cursor's index; true when the block is done.
bool CNetDriver::ScanReads(CRemoteServerListElem& server, TBlockCursor& c) {
  // A read message names one range, so gaps between requested channels are asked for as well. With
  // channels 3, 4 and 9 requested and room for them in one window, a single message asks for 3 to
  // 9. That is cheaper than several messages, and reading the extra values does no harm.
  CBlockListElem& block = *c.Block;
  const DWORD channels = BlockChannels(block);
  DWORD i = c.Index;
  while (i < channels && (block.ChannelFlags[i] & cfReadRequested) == 0) ++i;
  if (i >= channels) {
    c.Index = 0;
    return true;
  }
  const DWORD start = i;
  // Added in 64 bits, so a start near the top of the range cannot wrap round to a small end.
  const std::uint64_t windowEnd = std::uint64_t(start) + ChannelsPerMessage(DWORD(block.Type));
  const DWORD end = DWORD(windowEnd < channels ? windowEnd : channels);
  DWORD last = start;
  for (DWORD j = start; j < end; ++j) {
    std::uint32_t& flags = block.ChannelFlags[j];
    if ((flags & cfReadRequested) == 0) continue;
    flags = (flags & ~cfReadRequested) | cfReadInProgress;
    // Ends the range at the last requested channel instead of the end of the window.
    last = j;
  }
  TNetMessageHeader request;
  request.Kind = mkRead;
  // The peer numbers channels its own way: index 3 of a block whose remote first channel is 500 is
  // asked for as 503.
  request.First = start + block.RemoteFirstChannel;
  request.Last = last + block.RemoteFirstChannel;
  request.Type = DWORD(block.Type);
  server.Connection->Queue(BuildMessage(request, nullptr), true);
  Log(kLogSteps, (kClientReadText + Numbered(kMinText, start) + Numbered(kMaxText, last) +
                      Numbered(kFromText, request.First) + Numbered(kToText, request.Last))
                         .c_str());
  if (end >= channels) {
    c.Index = 0;
    return true;
  }
  // Continues at the window's end, not after last: the channels between the two were checked and
  // hold no request.
  c.Index = end;
  return false;
}

// One run of consecutive writes from the cursor's index; true when the block is done.
bool CNetDriver::ScanWrites(CRemoteServerListElem& server, TBlockCursor& c) {
  // Unlike a read, a write must not span gaps, because the message carries a value for each
  // channel in its range and would overwrite channels at the peer that nobody asked to write.
  CBlockListElem& block = *c.Block;
  const DWORD channels = BlockChannels(block);
  DWORD i = c.Index;
  while (i < channels && (block.ChannelFlags[i] & cfWriteRequested) == 0) ++i;
  if (i >= channels) {
    c.Index = 0;
    return true;
  }
  const DWORD start = i;
  const DWORD most = ChannelsPerMessage(DWORD(block.Type));
  while (i < channels && i - start < most && (block.ChannelFlags[i] & cfWriteRequested) != 0)
    block.ChannelFlags[i++] &= ~cfWriteRequested;
  // Taken before i moves past the channel that ended the run. With 2, 3, 4 and 6 requested, the
  // run stops at i = 5, last is 4, and the next scan starts at 6.
  const DWORD last = i - 1;
  // The channel that ended the run is passed over, unless the run was full.
  if (i < channels && i - start < most) ++i;
  TNetMessageHeader data;
  data.Kind = mkData;
  // Covers the values alone: three channels of 4 bytes give 12.
  data.Length = (last - start + 1) * ValueBytes(DWORD(block.Type));
  data.First = start + block.RemoteFirstChannel;
  data.Last = last + block.RemoteFirstChannel;
  data.Type = DWORD(block.Type);
  if (!QueueData(server.Connection, data, OutputSide(block) + Offset(block, start)))
    Log(kLogErrors, kNotConnectedText);
  Log(kLogSteps, (kClientWriteText + Numbered(kMinText, start) + Numbered(kMaxText, last)).c_str());
  if (i >= channels) {
    c.Index = 0;
    return true;
  }
  c.Index = i;
  return false;
}

// Returns false without counting when there is no connection. Otherwise the message is counted
// before it is queued, so DataMessagesSent includes one that Queue turns down.
bool CNetDriver::QueueData(CNetConnection* connection, const TNetMessageHeader& header, const std::uint8_t* body) {
  if (connection == nullptr) return false;
  ++DataMessagesSent;
  return connection->Queue(BuildMessage(header, body), false);
}

// Ends reads that have no connection to answer them, so the host does not wait for good. Requested
// and already sent reads alike become final with an error, which InputFinalized then hands over.
// Requested writes keep their flags.
void CNetDriver::FailOutstandingReads(CRemoteServerListElem& server) {
  bool failed = false;
  for (vlist::CListElem* e = server.Blocks.first; e != nullptr; e = e->next) {
    auto* block = static_cast<CBlockListElem*>(e);
    for (DWORD i = 0, n = BlockChannels(*block); i < n; ++i) {
      std::uint32_t& flags = block->ChannelFlags[i];
      if ((flags & (cfReadRequested | cfReadInProgress)) == 0) continue;
      flags = (flags & ~(cfReadRequested | cfReadInProgress)) | cfFinal | cfFailed;
      failed = true;
    }
  }
  // One call serves all the failed channels, and none is made if nothing was outstanding.
  if (failed && Callback != nullptr) Callback(Context, qk_drv::cbInputFinalized, nullptr);
}

// --- Received messages -------------------------------------------------------------------------

bool ApplyData(vlist::CList& blocks, const TNetMessageHeader& h, const std::uint8_t* body) {
  // The first block that holds the message's first channel takes it. The result says that such a
  // block was found, even if the type did not fit and the values were refused.
  for (vlist::CListElem* e = blocks.first; e != nullptr; e = e->next) {
    auto* block = static_cast<CBlockListElem*>(e);
    // Mapped in 64 bits: a first channel below the block's remote first never wraps.
    const std::int64_t local = std::int64_t(h.First) - block->RemoteFirstChannel + block->FirstChannel;
    // With a remote first channel of 500 and a local one of 100, channel 503 maps to 103 and is
    // taken, while 498 maps to 98 and the block is passed over.
    if (local < std::int64_t(block->FirstChannel) || local > std::int64_t(block->LastChannel)) continue;
    const DWORD index = DWORD(local - block->FirstChannel);
    // Values past the block's end are cut off.
    const std::uint64_t room = BlockChannels(*block) - index;
    const std::uint64_t sent = std::uint64_t(h.Last) - h.First + 1;
    // In a block of 10 channels a message starting at index 7 has room for 3 values; if it brings
    // 5, the last two are dropped.
    const DWORD count = DWORD(sent < room ? sent : room);
    bool stored = true;
    if (block->Type == vtString && h.Type == vtString) {
      // The search for the terminator is bounded, since the sender need not have put one in.
      const std::size_t n = strnlen(reinterpret_cast<const char*>(body), kTextLast);
      std::memcpy(block->Data, body, n);
      block->Data[n] = 0;
    } else if (block->Type == vtString && h.Type == vtWideString) {
      // One unit longer than the body and filled with zeros, so the text is terminated even when
      // all 256 units are used. Copying also avoids reading the body at an address not aligned for
      // char16_t.
      char16_t wide[kWideUnits + 1] = {};
      std::memcpy(wide, body, kWideUnits * sizeof(char16_t));
      rtbase::StrWideToAnsi(kWideUnits, wide, kTextLast, reinterpret_cast<char*>(block->Data));
      block->Data[kTextLast] = 0;
    } else if (DWORD(block->Type) == h.Type) {
      std::memcpy(block->Data + Offset(*block, index), body, std::size_t(count) * ValueBytes(h.Type));
    } else {
      stored = false;
    }
    // Values of another type are not taken: the reads they answer fail, and
    // their channels are asked again in the next step.
    const std::uint32_t set = stored ? cfFinal : cfFinal | cfFailed;
    // Runs over the whole stored range, including channels a read took in as gaps. A
    // cfReadRequested bit is kept, so a request not yet sent still goes out.
    for (DWORD i = 0; i < count; ++i) {
      std::uint32_t& flags = block->ChannelFlags[index + i];
      flags = (flags & ~cfReadInProgress) | set;
    }
    return true;
  }
  return false;
}

void CNetDriver::ServerReceived(std::uint64_t serial) {
  CRemoteServerListElem* server = ServerOf(serial);
  if (server == nullptr) return;
  vlist::CList messages;
  // Takes the waiting messages over into a local list, which this method then owns and frees.
  server->Connection->TakeReceived(messages);
  bool inputArrived = false;
  for (vlist::CListElem* e = messages.first; e != nullptr; e = e->next) {
    const auto* m = static_cast<const CMessageListElem*>(e);
    ++MessagesReceived;
    const TNetMessageHeader h = m->Header();
    if (h.Kind == mkData) {
      Log(kLogSteps, kClientWriteReceivedText);
      // Just noted here, so that the host gets one callback for the whole batch, after its last
      // message is stored.
      if (ApplyData(server->Blocks, h, m->Body())) inputArrived = true;
    } else if (h.Kind == mkNotify) {
      Log(kLogSteps, kClientNotifyReceivedText);
      // A notify brings no values. It becomes an exception under the server's name, which tells
      // the application that there is something new to read.
      AddException(exPeerData, 0, "", server->ServerId);
    }
  }
  FreeList<CMessageListElem>(messages);
  if (!inputArrived) return;
  Log(kLogSteps, kInputFinalizedText);
  if (Callback != nullptr) Callback(Context, qk_drv::cbInputFinalized, nullptr);
}

void CNetDriver::PeerReceived(std::uint64_t serial) {
  CRemoteClientListElem* client = ClientOf(serial);
  if (client == nullptr) return;
  vlist::CList messages;
  client->Connection->TakeReceived(messages);
  bool written = false;
  for (vlist::CListElem* e = messages.first; e != nullptr; e = e->next) {
    const auto* m = static_cast<const CMessageListElem*>(e);
    ++MessagesReceived;
    const TNetMessageHeader h = m->Header();
    if (h.Kind == mkRead) {
      Log(kLogSteps, kServerReadReceivedText);
      ServeRead(*client, h);
    } else if (h.Kind == mkData) {
      Log(kLogSteps, kServerWriteReceivedText);
      if (ApplyData(LocalBlocks, h, m->Body())) {
        // The peer that wrote already knows the values, so it is left out. Each stored message
        // sends its own notifies, while the application gets one exception for the batch.
        Notify(client->Connection);
        written = true;
      }
    }
  }
  FreeList<CMessageListElem>(messages);
  if (!written) return;
  Log(kLogSteps, kServerGotDataText);
  AddException(exPeerData, 0, "", client->Identifier);
}

void CNetDriver::ServeRead(CRemoteClientListElem& client, const TNetMessageHeader& h) {
  for (vlist::CListElem* e = LocalBlocks.first; e != nullptr; e = e->next) {
    const auto* block = static_cast<const CBlockListElem*>(e);
    // The range must lie whole within one block of the same type; one that reaches across two
    // blocks matches neither.
    if (DWORD(block->Type) != h.Type || h.First < block->FirstChannel || h.Last > block->LastChannel) continue;
    TNetMessageHeader answer = h;
    answer.Kind = mkData;
    const DWORD most = ChannelsPerMessage(h.Type);
    // Shortens an answer that would not fit in one message: if 100 values fit, a read of 10 to 250
    // is answered with 10 to 109. The header carries the new range, so the reader knows what it
    // got.
    if (answer.Last - answer.First >= most) answer.Last = answer.First + most - 1;
    answer.Length = (answer.Last - answer.First + 1) * ValueBytes(h.Type);
    answer.Reserved = 0;
    // Sends the application's side of the block. In a bidirectional block that is Output, so a
    // peer does not get back what peers wrote into Data.
    if (!QueueData(client.Connection, answer, OutputSide(*block) + Offset(*block, h.First - block->FirstChannel)))
      Log(kLogErrors, kServerNotConnectedText);
    return;
  }
}

// Null excludes nobody, as after the application's own writes. NotifyAny overrides the setting of
// each client.
void CNetDriver::Notify(const CNetConnection* excluded) {
  TNetMessageHeader notify;
  notify.Kind = mkNotify;
  for (vlist::CListElem* e = RemoteClients.first; e != nullptr; e = e->next) {
    auto* client = static_cast<CRemoteClientListElem*>(e);
    if (client->Connection == nullptr || client->Connection == excluded || !(NotifyAny || client->Notify)) continue;
    client->Connection->Queue(BuildMessage(notify, nullptr), false);
  }
}

}  // namespace qknetdrv
