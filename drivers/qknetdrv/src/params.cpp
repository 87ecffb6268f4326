// The network driver's parameter file: a text settings file of sections
// `options`, `local_server` and `remote_server_1`, `remote_server_2`, ...
// (read up to the first number whose section is missing). Its reader
// builds the allowed clients, the channel blocks with their buffers and
// the remote servers with their addresses and dial-up entries; the first
// wrong or missing item ends the reading with its message.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qk/cp1250.h"
#include "qknetdrv/net_driver.h"
#include "rtbase/case.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "utilkit/textscan.h"

namespace qknetdrv {

namespace {

// Sections and keys.
constexpr char kOptions[] = "options";
constexpr char kLocalServer[] = "local_server";
constexpr char kRemoteServerPrefix[] = "remote_server_";
constexpr char kMaxExceptionsKey[] = "max_exceptions";
constexpr char kLogNetEventsKey[] = "log_net_events";
constexpr char kLogDestKey[] = "log_dest";
constexpr char kSecureKey[] = "secure";
constexpr char kPortKey[] = "port";
constexpr char kClientKey[] = "client";
constexpr char kBlockKey[] = "block";
constexpr char kServerKey[] = "server";
constexpr char kServerIdKey[] = "server_id";
constexpr char kDialUpEntryKey[] = "dial_up_entry";
constexpr char kDialUpGetAdrKey[] = "dial_up_get_adr";
constexpr char kConnectOnStartupKey[] = "connect_on_startup";
constexpr char kAutoConnectKey[] = "auto_connect";
constexpr char kTimeoutKey[] = "timeout";

// Values of log_dest (upper-cased).
constexpr char kDestWindows[] = "WINDOWS";
constexpr char kDestSystem[] = "QUORVIKLAB";
// Items of a client line (compared upper-cased).
constexpr char kNotifyItem[] = "NOTIFY";
constexpr char kAnyItem[] = "ANY";
constexpr char kIdPrefix[] = "ID:";
// A client line has at most three items.
constexpr std::size_t kClientItems = 3;
// The suffix of a hexadecimal channel number.
constexpr char kHexSuffix = 'H';
constexpr DWORD kDecimal = 10, kHexadecimal = 16;
// The highest port a socket has (and the mask of a port's low 16 bits).
constexpr DWORD kMaxPort = 65535;
constexpr char kPortCutText[] = "QkNetDrv: Port above 65535, its low 16 bits are used: ";

const char* NotFoundText() { return "Nenalezen soubor parametrů"_cz; }
const char* MissingPrefix() { return "Chybí parametr: "_cz; }
const char* WrongPrefix() { return "Špatný parametr "_cz; }

struct TTypeName {
  const char* Name;
  std::int32_t Code;
  DWORD Bytes;  // a channel's; 0 for the string blocks (one buffer of 256)
};
// The names must be in upper case: ReadBlockLine converts the item of the line and then compares
// it exactly. The same holds for the directions below.
constexpr TTypeName kTypes[] = {
    {"REAL", vtLongReal, 8},    {"SHORTREAL", vtReal, 4},  {"BOOLEAN", vtBoolean, 1}, {"SHORTINT", vtShortInt, 1},
    {"INTEGER", vtInteger, 2},  {"LONGINT", vtLongInt, 4}, {"SHORTCARD", vtShortCard, 1},
    {"CARDINAL", vtCardinal, 2}, {"LONGCARD", vtLongCard, 4}, {"STRING", vtString, 0}, {"LSTRING", vtLString, 0},
};
struct TDirectionName {
  const char* Name;
  std::int32_t Direction;
};
constexpr TDirectionName kDirections[] = {
    {"INPUT", dirInput}, {"OUTPUT", dirOutput}, {"BIDIRECT", dirBidirectional}, {"BIDIRECTIONAL", dirBidirectional}};

std::string Upper(std::string text) {
  rtbase::StrUpper(DWORD(text.size()), text.data());
  return text;
}

// Splits at every run of the separators; empty items are not made.
std::vector<std::string> Split(std::string_view text, std::string_view separators) {
  std::vector<std::string> items;
  std::size_t at = 0;
  while (at < text.size()) {
    // Skipping the whole run of separators keeps empty items out. For "a,, b" split at comma and
    // blank, the first item ends at 1, the next search begins there and finds "b" at 4.
    const std::size_t begin = text.find_first_not_of(separators, at);
    if (begin == std::string_view::npos) break;
    std::size_t end = text.find_first_of(separators, begin);
    if (end == std::string_view::npos) end = text.size();
    items.emplace_back(text.substr(begin, end - begin));
    at = end;
  }
  return items;
}
constexpr std::string_view kListSeparators = ", ";
constexpr std::string_view kColons = ":";

// A signed decimal number, the whole text.
bool ParseInt(const std::string& text, std::int32_t& value) {
  bool ok = false;
  // The variable is written even when the text is no number, so callers must test the answer
  // before they use it.
  value = rtbase::StrToInt(DWORD(text.size()), text.c_str(), kDecimal, ok);
  return ok && !text.empty();
}

// A channel number: decimal, or hexadecimal with a trailing upper-case "H".
bool ParseChannel(const std::string& item, DWORD& value) {
  // Only the first kItemChars characters count. "1FH" loses its suffix and is read in base 16 as
  // 31, while "10" is read as ten. A lone "H" leaves no digits and is refused below.
  std::string digits = item.substr(0, kItemChars);
  DWORD base = kDecimal;
  if (!digits.empty() && digits.back() == kHexSuffix) {
    digits.pop_back();
    base = kHexadecimal;
  }
  bool ok = false;
  value = rtbase::StrToCard(DWORD(digits.size()), digits.c_str(), base, ok);
  return ok && !digits.empty();
}

// The reader's state over the loaded file.
class CParameterReader {
 public:
  CParameterReader(CNetDriver& driver, vscan::CTextScanner& file) : d_(driver), f_(file) {}

  // The options come first so that the log destination they choose is already in force when a
  // later section logs a port that was cut. After an answer of false, whatever was built up to
  // that point stays in the driver's lists; the reader does not take it back.
  bool Read() {
    if (f_.SetSection(Len(kOptions), kOptions)) ReadOptions();
    if (f_.SetSection(Len(kLocalServer), kLocalServer) && !ReadLocalServer()) return false;
    for (DWORD n = 1;; ++n) {
      const std::string section = kRemoteServerPrefix + std::to_string(n);
      // SetSection also selects the section that the key lookups after it work on, so it has to
      // succeed before ReadRemoteServer is called.
      if (!f_.SetSection(Len(section.c_str()), section.c_str())) return true;
      if (!ReadRemoteServer()) return false;
    }
  }

 private:
  static DWORD Len(const char* text) { return DWORD(std::strlen(text)); }

  // The value of a key of the current section, up to 255 characters.
  bool Value(const char* key, std::string& value) {
    char buffer[kValueChars + 1] = {};
    if (!f_.GetKeyStr(Len(key), key, kValueChars - 1, buffer)) return false;
    value = buffer;
    return true;
  }
  // False covers both a missing key and a value that is not a number; callers that treat the key
  // as optional keep their default in either case.
  bool Number(const char* key, std::int32_t& value) {
    std::string text;
    return Value(key, text) && ParseInt(text, value);
  }
  // The flag is written only when the answer is true. A missing key and an unknown word both
  // answer false, so the caller's setting stays as it was.
  bool Boolean(const char* key, bool& flag) {
    std::string text;
    if (!Value(key, text)) return false;
    text = Upper(text);
    if (text == "0" || text == "FALSE") {
      flag = false;
      return true;
    }
    if (text == "1" || text == "TRUE") {
      flag = true;
      return true;
    }
    return false;
  }

  // Like Wrong below, it stores the message and answers false, so that a reading method can report
  // and stop in a single return statement.
  bool Missing(const char* key) {
    Assign(std::string(MissingPrefix()) + key);
    return false;
  }
  bool Wrong(const char* key, const std::string& value) {
    Assign(std::string(WrongPrefix()) + key + ": " + value);
    return false;
  }
  void Assign(const std::string& text) {
    rtbase::StrAssign(kTextHigh, d_.Message, DWORD(text.size()), text.c_str());
    // The end mark goes one past the highest index given to StrAssign, so Message must have room
    // for at least kTextHigh + 2 characters.
    d_.Message[kTextHigh + 1] = 0;
  }

  // A port key: absent or negative answers false.
  bool Port(std::int32_t& port) {
    if (!Number(kPortKey, port) || port < 0) return false;
    port = std::int32_t(LowPort(DWORD(port)));
    return true;
  }
  // A socket takes a port's low 16 bits; a port above 65535 is written to
  // the log as it is cut.
  static DWORD LowPort(DWORD port) {
    if (port <= kMaxPort) return port;
    WriteLogLine((kPortCutText + std::to_string(port) + " -> " + std::to_string(port & kMaxPort)).c_str());
    // 70000 becomes 4464, for example. 65536 becomes 0, which ReadRemoteServer treats like a
    // section without a port.
    return port & kMaxPort;
  }

  // No option can make the reading fail: an absent, unreadable or out-of-range value leaves the
  // present setting in place.
  void ReadOptions() {
    std::int32_t number = 0;
    // The key can only raise the limit; a number at or below the default has no effect.
    if (Number(kMaxExceptionsKey, number) && number > kDefaultMaxExceptions) d_.MaxExceptions = number;
    if (Number(kLogNetEventsKey, number) && number >= 0) d_.LogLevel = DWORD(number);
    std::string text;
    if (Value(kLogDestKey, text)) {
      text = Upper(text);
      // The destination belongs to the library as a whole, not to this driver object. A name other
      // than these two leaves the one in force, which MakeDriver sets for each new driver.
      if (text == kDestWindows) SetLogDestination(TLogDestination::DebugOutput);
      else if (text == kDestSystem) SetLogDestination(TLogDestination::SystemDebugLog);
    }
    bool flag = false;
    if (Boolean(kSecureKey, flag)) d_.Secure = flag;
  }

  bool ReadLocalServer() {
    std::int32_t port = 0;
    if (!Port(port)) return Missing(kPortKey);
    d_.ServerPort = DWORD(port);
    std::string line;
    if (!FirstLine(kClientKey, line)) return Missing(kClientKey);
    do {
      // A line that admits every peer ends the loop, since further client lines could add nothing.
      // The blocks are read in either case.
      if (ReadClientLine(line)) break;
    } while (NextLine(kClientKey, line));
    return ReadBlocks(d_.LocalBlocks, false);
  }

  // Repeated keys: the first line and the lines after it.
  bool FirstLine(const char* key, std::string& line) {
    char buffer[kValueChars + 1] = {};
    if (!f_.GetFirstKeyStr(Len(key), key, kValueChars - 1, buffer)) return false;
    line = buffer;
    return true;
  }
  bool NextLine(const char* key, std::string& line) {
    char buffer[kValueChars + 1] = {};
    if (!f_.GetNextKeyStr(Len(key), key, kValueChars - 1, buffer)) return false;
    line = buffer;
    return true;
  }

  // One client line; true when it let every peer connect (no further line
  // is read).
  bool ReadClientLine(const std::string& line) {
    bool notify = false, any = false;
    std::string address, identifier;
    const std::vector<std::string> items = Split(line, kListSeparators);
    // Items after the third are ignored. The order of the items is free, because each is
    // recognised by its content and not by its place.
    for (std::size_t i = 0; i < items.size() && i < kClientItems; ++i) {
      const std::string item = Upper(items[i]);
      if (item == kNotifyItem) {
        notify = true;
      } else if (item == kAnyItem) {
        any = true;
      } else if (item.compare(0, std::strlen(kIdPrefix), kIdPrefix) == 0) {
        const std::vector<std::string> parts = Split(line, kColons);
        identifier = parts.size() > 1 ? parts[1] : std::string();
      } else {
        // Anything that is not a keyword is taken as the address, in its original case; of two
        // such items the later one stands. Its form is not checked here: Accept converts it for
        // each new peer, and text that is no address matches nobody.
        address = items[i];
      }
    }
    if (any) {
      d_.AnyClient = true;
      // Entries from earlier lines are dropped because Accept does not look at the list once
      // AnyClient is set. The notify flag of this line then applies to all peers through
      // NotifyAny.
      FreeList<CClientListElem>(d_.ClientEntries);
      d_.NotifyAny = notify;
      return true;
    }
    auto* client = new CClientListElem;
    rtbase::StrAssign(kTextHigh, client->Address, DWORD(address.size()), address.c_str());
    rtbase::StrAssign(kTextHigh, client->Identifier, DWORD(identifier.size()), identifier.c_str());
    client->Notify = notify;
    d_.ClientEntries.Append(client);
    return false;
  }

  bool ReadBlocks(vlist::CList& blocks, bool remote) {
    std::string line;
    if (!FirstLine(kBlockKey, line)) return Missing(kBlockKey);
    do {
      auto* block = new CBlockListElem;
      // Appended before the line is parsed, so that the list already owns the block if the line
      // proves wrong and the reading stops.
      blocks.Append(block);
      if (!ReadBlockLine(*block, line, remote)) return Wrong(kBlockKey, line);
    } while (NextLine(kBlockKey, line));
    return true;
  }

  bool ReadBlockLine(CBlockListElem& block, const std::string& line, bool remote) {
    const std::vector<std::string> items = Split(line, kListSeparators);
    // A remote line has one item more, the first channel number on the server's side, in front of
    // the type. "10, 19, INTEGER, INPUT" is a local line; "10, 19, 100, INTEGER, INPUT" is a
    // remote one whose channel 10 corresponds to 100 there.
    const std::size_t typeAt = remote ? 3 : 2;
    if (items.size() < typeAt + 2) return false;
    DWORD first = 0, last = 0, remoteFirst = 0;
    if (!ParseChannel(items[0], first) || !ParseChannel(items[1], last) || last < first) return false;
    // For a local block the comma expression only copies the first channel and yields false, so
    // the line goes on; for a remote block a bad third item ends it.
    if (remote ? !ParseChannel(items[2], remoteFirst) : (remoteFirst = first, false)) return false;
    const std::string type = Upper(items[typeAt].substr(0, kItemChars));
    const std::string direction = Upper(items[typeAt + 1].substr(0, kItemChars));
    const TTypeName* t = std::find_if(std::begin(kTypes), std::end(kTypes),
                                      [&](const TTypeName& e) { return type == e.Name; });
    const TDirectionName* dir = std::find_if(std::begin(kDirections), std::end(kDirections),
                                             [&](const TDirectionName& e) { return direction == e.Name; });
    if (t == std::end(kTypes) || dir == std::end(kDirections)) return false;
    // A line is wrong when its first or its last channel lies in a range
    // an earlier line reserved, whatever the order of the lines.
    for (const auto& [low, high] : ranges_)
      if ((first >= low && first <= high) || (last >= low && last <= high)) return false;
    // The range is kept as written. A STRING line from 5 to 9 reserves all five numbers, although
    // its block covers channel 5 alone.
    ranges_.emplace_back(first, last);

    // Counted in 64 bits because the full range from 0 to 4294967295 has 4294967296 channels,
    // which would wrap to 0 in a DWORD and pass the limit below. A string block counts as one
    // channel.
    const std::uint64_t channels = t->Bytes != 0 ? std::uint64_t(last) - first + 1 : 1;
    if (channels > kMaxBlockChannels) return false;
    block.FirstChannel = first;
    block.LastChannel = t->Bytes != 0 ? last : first;
    block.RemoteFirstChannel = remoteFirst;
    block.Type = t->Code;
    block.Direction = dir->Direction;
    // Ten INTEGER channels take 10 * 2 = 20 bytes; a string block has a fixed size whatever its
    // range.
    block.Size = t->Bytes != 0 ? DWORD(channels * t->Bytes) : kStringBlockBytes;
    // The empty parentheses zero the memory, so the block's values start as zero. The flags below
    // start clear in the same way, with one word for each channel.
    block.Data = new std::uint8_t[block.Size]();
    // Only a block that works in both directions gets a second buffer; for the other directions
    // Output is not set here.
    if (block.Direction == dirBidirectional) block.Output = new std::uint8_t[block.Size]();
    block.ChannelFlags = new std::uint32_t[channels]();
    return true;
  }

  bool ReadRemoteServer() {
    auto* server = new CRemoteServerListElem;
    // The list owns the server from the start, so the early returns below need not free it or what
    // has been added to it.
    d_.RemoteServers.Append(server);
    std::int32_t port = 0;
    // Zero stands for "no port in this section". That is not yet an error, since addresses may
    // carry ports of their own; it becomes one below where the section's port is needed.
    const DWORD sectionPort = Port(port) ? DWORD(port) : 0;

    std::string value;
    if (Value(kServerKey, value)) {
      // With port 3000 in the section, "alpha:2000, beta" gives alpha port 2000 and beta port
      // 3000. The addresses are later tried in the order written here.
      for (const std::string& item : Split(value, kListSeparators)) {
        const std::vector<std::string> parts = Split(item, kColons);
        // An item made up of colons alone splits into nothing, and parts[0] must not be read then.
        if (parts.empty()) return Wrong(kServerKey, value);
        DWORD itemPort = sectionPort;
        if (parts.size() > 1) {
          bool ok = false;
          itemPort = rtbase::StrToCard(DWORD(parts[1].size()), parts[1].c_str(), kDecimal, ok);
          if (!ok) return Wrong(kPortKey, value);
          itemPort = LowPort(itemPort);
        } else if (sectionPort == 0) {
          return Missing(kPortKey);
        }
        auto* address = new CServerAddressListElem;
        address->Port = itemPort;
        rtbase::StrAssign(kTextHigh, address->Host, DWORD(parts[0].size()), parts[0].c_str());
        server->Addresses.Append(address);
      }
    }
    if (Value(kServerIdKey, value))
      rtbase::StrAssign(kTextHigh, server->ServerId, DWORD(value.size()), value.c_str());
    if (Value(kDialUpEntryKey, value)) {
      for (const std::string& item : Split(value, kListSeparators)) {
        auto* entry = new CDialUpEntryListElem;
        rtbase::StrAssign(kTextHigh, entry->EntryName, DWORD(item.size()), item.c_str());
        server->DialUpEntries.Append(entry);
      }
    }
    // Dial-up entries make the server's addresses optional; without entries at least one address
    // is required. One such server is enough to set the driver's own flag.
    if (!server->DialUpEntries.IsEmpty()) {
      server->UsesDialUp = true;
      d_.UsesDialUp = true;
    } else if (server->Addresses.IsEmpty()) {
      return Missing(kServerKey);
    }
    bool flag = false;
    if (Boolean(kDialUpGetAdrKey, flag)) {
      server->AddressFromDialUp = flag;
      if (flag) {
        // The configured addresses and their own ports are about to be discarded, so the section's
        // port is the only one left to use. The single new address gets that port and no host
        // here.
        if (sectionPort == 0) return Missing(kPortKey);
        FreeList<CServerAddressListElem>(server->Addresses);
        auto* address = new CServerAddressListElem;
        address->Port = sectionPort;
        server->Addresses.Append(address);
      } else if (server->Addresses.IsEmpty()) {
        return Missing(kServerKey);
      }
    }
    if (Boolean(kConnectOnStartupKey, flag)) server->ConnectOnStartup = flag;
    if (Boolean(kAutoConnectKey, flag)) server->AutoConnect = flag;
    std::int32_t timeout = 0;
    // Zero is accepted; a negative or unreadable value keeps the default.
    if (Number(kTimeoutKey, timeout) && timeout >= 0) server->Timeout = DWORD(timeout);
    return ReadBlocks(server->Blocks, true);
  }

  CNetDriver& d_;
  vscan::CTextScanner& f_;
  // The channels reserved by the lines read so far, all sections.
  std::vector<std::pair<DWORD, DWORD>> ranges_;
};

}  // namespace

bool CNetDriver::ReadParameters() {
  // Emptied first, so that after a successful reading no message of an earlier attempt is left.
  Message[0] = 0;
  vscan::CTextScanner file;
  if (!file.Init(DWORD(std::strlen(ParameterFile)), ParameterFile)) {
    rtbase::StrAssign(kTextHigh, Message, DWORD(std::strlen(NotFoundText())), NotFoundText());
    return false;
  }
  // The reader holds references to the driver and the scanner, so both must outlive it.
  CParameterReader reader(*this, file);
  return reader.Read();
}

}  // namespace qknetdrv
