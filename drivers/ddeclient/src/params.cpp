// The DDE client driver's parameter file and channel model: the [server]
// settings, the [channels] definitions and the block sections, read in two
// passes (check and count, then build), and the model made of them: the
// channel table sorted by number, the tree of blocks, the item tree that
// finds a channel or block by the item name the server reports, the full
// item names and the block plan that decides when a block is read or
// written as a whole.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ddeclient/driver.h"
#include "qk/cp1250.h"
#include "qk_main/log.h"
#include "rtbase/convert.h"
#include "rtbase/items.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "utilkit/textscan.h"
#include "views/vtape.h"

namespace ddeclient {

namespace {

// Messages.
const char* CannotOpenText() { return "Nelze otevřít parametrický soubor"_cz; }
const char* FileErrorText() { return "Chyba v souboru parametrů"_cz; }
const char* NoServiceText() { return " (chybí označení jména služby)"_cz; }
const char* BadNumberText() { return " - neplatné číslo kanálu: "_cz; }
const char* ConflictText() { return "Konflikt čísla kanálu: "_cz; }
const char* ChannelText() { return "Kanál: "_cz; }
constexpr char kDash[] = " - ";
const char* NoTypeText() { return "Očekáván typ"_cz; }
const char* UnknownWordText() { return " - neznámé slovo: "_cz; }
const char* NoDirectionText() { return "chybí směr"_cz; }
const char* CannotUseText() { return " - nelze použít "_cz; }
const char* NoTimeoutText() { return "očekáváno číslo (délka prodlevy)"_cz; }
const char* ThresholdOnlyText() { return "threshold je přípustný pouze u bloků"_cz; }
const char* NoThresholdText() { return "očekáváno číslo (práh)"_cz; }
const char* RedefinedText() { return "Položka redefinována"_cz; }
const char* ChannelSuffixText() { return " - kanál "_cz; }

// Section and key names.
constexpr char kServerSection[] = "server";
constexpr char kChannelsSection[] = "channels";
constexpr char kItemCut[] = "::";
// Key and value buffers of the scanner (its longest value is 256).
constexpr DWORD kKeyHigh = 80;
constexpr DWORD kValueHigh = 256;
// Blocks nest at most this deep; a deeper file is refused like a cycle.
constexpr std::size_t kMaxBlockDepth = 64;

// The words of a definition.
struct TTypeWord {
  const char* Word;
  DWORD Type;
};
// Matching is exact and case-sensitive, and a word that is neither here nor "block" is refused.
// "real" and "longreal" give the same type, so only "shortreal" selects the 32-bit form.
constexpr TTypeWord kTypeWords[] = {
    {"real", vtReal64},      {"shortreal", vtReal32}, {"longreal", vtReal64}, {"boolean", vtBoolean},
    {"string", vtString},    {"shortint", vtInt8},    {"integer", vtInt16},   {"longint", vtInt32},
    {"shortcard", vtCard8},  {"cardinal", vtCard16},  {"longcard", vtCard32},
};
constexpr char kBlockWord[] = "block";
constexpr char kInputWord[] = "input";
constexpr char kOutputWord[] = "output";
constexpr char kBidirectionalWord[] = "bidirectional";
constexpr char kItemWord[] = "item";
constexpr char kAdviseWord[] = "advise";
constexpr char kAdviseDataWord[] = "advisedata";
constexpr char kAdviseNoReadWord[] = "advisedatanoread";
constexpr char kTimeoutWord[] = "timeout";
constexpr char kThresholdWord[] = "threshold";

// One parsed definition.
struct TDefinition {
  // Stays vtNone for a block, whose definition names no type.
  DWORD Type = vtNone;
  DWORD Flags = 0;
  // Held in milliseconds, already converted from the tenths in the file; 0 means that the
  // definition has no timeout word.
  DWORD Timeout = 0;
  // Left at 0 when the word is absent; MakeBlockPlan then treats one waiting channel as enough to
  // move the whole block.
  DWORD Threshold = 0;
  // For a block this text is also the name of the section that lists its channels, which is why
  // the cut waits until the section has been looked up.
  std::string ItemText;  // as written, before the cut at "::"
};

// A channel of the table before the table is made.
struct TRecordDef {
  DWORD Type = vtNone;
  DWORD Flags = 0;
  DWORD Timeout = 0;
  std::string Item;  // cut at "::" and to 63 characters
  // Block records enter the table with this false, because their item is the full block name,
  // which can be built only after the tree is complete.
  bool HasItem = false;
};

std::string Decimal(DWORD n) { return std::to_string(n); }

// The item as a record keeps it: cut at its first "::" and at 63 characters.
std::string CutItem(const std::string& text) {
  // "pump::2" becomes "pump". Without a "::", find gives npos and substr keeps the whole text; a
  // text that begins with "::" gives an empty item.
  std::string item = text.substr(0, text.find(kItemCut));
  if (item.size() > kItemHigh) item.resize(kItemHigh);
  return item;
}

bool IsWord(const vtape::TToken& t, const char* word) {
  // A quoted string with the same letters is a different token kind and does not match, so an item
  // may be spelled like a keyword if it is quoted.
  return t.Kind == vtape::tkIdentifier && std::strcmp(t.Text, word) == 0;
}

// The token stream of a definition; a lexical error ends it.
class CDefinitionTokens {
 public:
  explicit CDefinitionTokens(const std::string& text) : tape_(text) {}
  // Looks at the next token without consuming it, so the parser can test one position against
  // several words. The reference is to a single member that the next Peek overwrites; callers copy
  // a word they need beyond that.
  const vtape::TToken& Peek() {
    std::uint32_t error = 0;
    // An unreadable token is turned into the end token, so the parser reports it as whatever is
    // missing at that point and needs no separate error path.
    if (!tape_.ReadToken(error, token_, true)) token_ = End();
    return token_;
  }
  // Reads into a scratch token and leaves token_ alone, so a reference from the last Peek keeps
  // its contents until the next one.
  void Take() {
    std::uint32_t error = 0;
    vtape::TToken t;
    tape_.ReadToken(error, t, false);
  }

 private:
  static vtape::TToken End() {
    vtape::TToken t;
    t.Kind = vtape::tkEnd;
    return t;
  }
  vtape::CStringTapeReader tape_;
  vtape::TToken token_;
};

// Parses one definition. `inForce` is the direction of the block whose
// section is read (0 in [channels]). False with the definition's message.
bool ParseDefinition(DWORD number, const std::string& text, bool inBlock, DWORD inForce, TDefinition& def,
                     std::string& message) {
  auto fail = [&](const char* what, const std::string& word = std::string()) {
    message = std::string(ChannelText()) + Decimal(number) + kDash + what;
    if (!word.empty()) message += kDash + word;
    return false;
  };
  CDefinitionTokens tokens(text);
  def = TDefinition{};
  if (inBlock) def.Flags |= dfInBlockSection;
  // 1. The type, or "block".
  const vtape::TToken& first = tokens.Peek();
  if (first.Kind != vtape::tkIdentifier) return fail(NoTypeText());
  // Copied because the direction check below peeks again and would change the token under the
  // reference.
  const std::string typeWord = first.Text;
  if (typeWord == kBlockWord) {
    def.Flags |= dfBlock;
  } else {
    const auto* found = std::find_if(std::begin(kTypeWords), std::end(kTypeWords),
                                     [&](const TTypeWord& w) { return typeWord == w.Word; });
    if (found == std::end(kTypeWords)) return fail(UnknownWordText(), typeWord);
    def.Type = found->Type;
  }
  tokens.Take();
  // 2. The direction.
  DWORD own = 0;
  if (IsWord(tokens.Peek(), kInputWord)) own = dfInput;
  else if (IsWord(tokens.Peek(), kOutputWord)) own = dfOutput;
  else if (IsWord(tokens.Peek(), kBidirectionalWord)) own = dfInput | dfOutput;
  if (own != 0) tokens.Take();
  // Only a definition inside a block section may leave out its direction; there it takes the
  // block's. In "real, level" under an input block, own is 0 and the flags receive dfInput from
  // inForce.
  if (own == 0 && !inBlock) return fail(NoDirectionText());
  def.Flags |= own != 0 ? own : inForce;
  if (tokens.Peek().Kind == vtape::tkEnd) return fail(NoItemText());
  // 3. The access word.
  {
    const vtape::TToken& t = tokens.Peek();
    const std::string word = t.Kind == vtape::tkIdentifier ? t.Text : "";
    if (word == kItemWord) {
      // Tests the effective direction, so a string channel that inherits output from its block
      // qualifies, while a bidirectional one does not.
      if (def.Type != vtString || (def.Flags & (dfInput | dfOutput)) != dfOutput) return fail(CannotUseText(), word);
      def.Flags |= dfItemKeyword;
      tokens.Take();
    } else if (word == kAdviseWord || word == kAdviseDataWord || word == kAdviseNoReadWord) {
      // Tests own and not def.Flags: the definition must state input or bidirectional itself. A
      // channel that merely inherits input from its block is refused here.
      if ((own & dfInput) == 0) return fail(CannotUseText(), word);
      def.Flags |= dfAdvise;
      // The three words build on each other: advise sets dfAdvise, advisedata adds dfAdviseData,
      // and advisedatanoread adds dfNoRead as well.
      if (word != kAdviseWord) def.Flags |= dfAdviseData;
      if (word == kAdviseNoReadWord) def.Flags |= dfNoRead;
      tokens.Take();
    }
  }
  // 4. The time-out, in tenths of a second.
  if (IsWord(tokens.Peek(), kTimeoutWord)) {
    tokens.Take();
    const vtape::TToken& t = tokens.Peek();
    bool ok = false;
    // The conversion runs only on a number token; with any other token ok stays false and the
    // definition is refused.
    const DWORD n = t.Kind == vtape::tkNumber ? rtbase::StrToCard(t.Length, t.Text, 10, ok) : 0;
    if (!ok) return fail(NoTimeoutText());
    def.Timeout = n * kTenthsToMs;
    tokens.Take();
  }
  // 5. The threshold of a block.
  if (IsWord(tokens.Peek(), kThresholdWord)) {
    if ((def.Flags & dfBlock) == 0) return fail(ThresholdOnlyText());
    tokens.Take();
    const vtape::TToken& t = tokens.Peek();
    // The tkTimes token in place of a number means that no count is given; the plan then compares
    // the waiting channels with kThresholdNever.
    if (t.Kind == vtape::tkTimes) {
      def.Threshold = kThresholdNever;
    } else {
      bool ok = false;
      const DWORD n = t.Kind == vtape::tkNumber ? rtbase::StrToCard(t.Length, t.Text, 10, ok) : 0;
      if (!ok) return fail(NoThresholdText());
      def.Threshold = n;
    }
    tokens.Take();
  }
  // 6. The item.
  {
    const vtape::TToken& t = tokens.Peek();
    // After the optional words only a comma may follow. A keyword out of order, such as a timeout
    // written after the threshold, therefore ends up here as an unknown word.
    if (t.Kind == vtape::tkIdentifier || (t.Kind != vtape::tkComma && t.Kind != vtape::tkEnd))
      return fail(UnknownWordText(), t.Text);
    if (t.Kind == vtape::tkEnd) return fail(NoItemText());
    tokens.Take();
    const vtape::TToken& item = tokens.Peek();
    if (item.Kind == vtape::tkEnd) return fail(NoItemText());
    // A quoted item is copied by its length from the token, so it can contain commas, unlike the
    // unquoted form below.
    if (item.Kind == vtape::tkString) {
      def.ItemText.assign(item.Text, item.Length);
    } else {
      char part[kValueHigh + 2] = {};
      // An unquoted item may consist of several tokens, so it is taken from the raw text as the
      // field after the first comma. "real input, tank.level" gives " tank.level", trimmed to
      // "tank.level"; anything after a second comma is dropped.
      rtbase::StrItem(kValueHigh, part, DWORD(text.size()), text.c_str(), 0, ",", 1);
      part[kValueHigh + 1] = 0;
      rtbase::StrTrim(kValueHigh + 1, part);
      def.ItemText = part;
    }
  }
  return true;
}

}  // namespace

const char* NoItemText() { return "Nedefinována položka pro kanál "_cz; }

// --- data_sep ---------------------------------------------------------------------------

bool ParseDataSep(const char* value, BYTE (&sep)[kDataSepMax + 1]) {
  std::string text = value != nullptr ? value : "";
  // The cast keeps characters above 127 from turning negative and being trimmed as blanks.
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t lead = 0;
  while (lead < text.size() && blank(text[lead])) ++lead;
  text.erase(0, lead);
  if (text.empty()) return false;
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  const auto digit = [&](std::size_t i) -> BYTE {
    if (i >= text.size()) return 0;
    const char c = text[i];
    if (c >= '0' && c <= '9') return BYTE(c - '0');
    if (c >= 'A' && c <= 'F') return BYTE(c - 'A' + 10);
    // A character that is not a hexadecimal digit, or one past the end, counts as 0. A lone last
    // digit is thus the high half of its byte: "2" gives 32, a space.
    return 0;
  };
  static constexpr char kAllowed[] = " ;:!?~|&";
  for (DWORD i = 0; i < kDataSepMax; ++i) {
    BYTE b = 0;
    if (text.size() >= 2 * i + 1) b = BYTE(digit(2 * i) * 16 + digit(2 * i + 1));
    // Control characters and the listed punctuation may separate data. Letters and digits may not,
    // as they could occur in the values themselves. The test for 0 is covered by the first half;
    // strchr would otherwise match the terminator.
    const bool allowed = b < ' ' || (b != 0 && std::strchr(kAllowed, char(b)) != nullptr);
    // A refused byte is stored as 0, which also ends the separator for DataSepLength, even when
    // later pairs are acceptable.
    sep[i] = allowed ? b : 0;
  }
  sep[kDataSepMax] = 0;
  return true;
}

DWORD DataSepLength(const BYTE (&sep)[kDataSepMax + 1]) {
  DWORD n = 0;
  while (n < kDataSepMax && sep[n] != 0) ++n;
  return n;
}

// --- The reader -------------------------------------------------------------------------

namespace {

// The state of one pass over [channels] and the block sections.
struct TReader {
  CDDEDriver& Driver;
  vscan::CTextScanner& Scanner;
  bool Build = false;  // the second pass
  DWORD Entries = 0;
  // Block ids come from their own counter, starting at kFirstBlockId, and serve as the numbers of
  // the block records in the channel table.
  DWORD NextBlockId = kFirstBlockId;
  // Ordered by number, which gives the table the sorted order that FindIndex relies on.
  std::map<DWORD, TRecordDef> Records;
  // The sections being read at this moment, outermost first. It holds the current chain only, so
  // two sibling blocks may use the same section.
  std::vector<std::string> OpenSections;
  std::string Message;

  bool Fail(const std::string& text) {
    Message = std::string(FileErrorText()) + text;
    return false;
  }
  bool Insert(DWORD number, const TDefinition& def, const char* key) {
    // The checking pass stores nothing, so a number used twice is discovered only in the building
    // pass.
    if (!Build) return true;
    TRecordDef r;
    r.Type = def.Type;
    r.Flags = def.Flags;
    r.Timeout = def.Timeout;
    r.Item = CutItem(def.ItemText);
    // An item that is empty after the cut counts as absent: the channel gets a record but no entry
    // in the item tree.
    r.HasItem = !r.Item.empty();
    // emplace leaves the first record in place and reports the clash. This also catches a block
    // whose running numbers reach into another channel: a block of 5 from 10 collides with a
    // channel 12.
    if (!Records.emplace(number, r).second) {
      Message = std::string(ConflictText()) + key;
      return false;
    }
    return true;
  }

  // Reads the section of a block whose first channel is `first`; `count`
  // receives its channels (nested ones included).
  bool ReadBlock(DWORD first, const TDefinition& def, std::vector<std::unique_ptr<CBlockElem>>& list,
                 CBlockElem* parent, DWORD& count) {
    // Set before the early returns, so that a block without channels takes up no numbers in its
    // parent.
    count = 0;
    const std::string& section = def.ItemText;
    // A section that is already open would contain itself and recurse without end.
    if (std::find(OpenSections.begin(), OpenSections.end(), section) != OpenSections.end() ||
        OpenSections.size() >= kMaxBlockDepth)
      return Fail(std::string(ChannelText()) + Decimal(first) + kDash + CannotUseText() + kDash + section);
    // The scanner's place, given back when the section is read.
    auto* savedSection = Scanner.currentSection;
    auto* savedCursor = Scanner.cursor;
    const vscan::TWalkMark savedMark = Scanner.walkMark;
    const auto restore = [&] {
      Scanner.currentSection = savedSection;
      Scanner.cursor = savedCursor;
      Scanner.walkMark = savedMark;
    };
    char key[kKeyHigh + 2] = {}, value[kValueHigh + 2] = {};
    if (!Scanner.SetSection(DWORD(section.size()), section.c_str()) ||
        !Scanner.GetFirstKey(kKeyHigh, key, kValueHigh, value)) {
      restore();
      return true;  // no section, or an empty one: the block is dropped
    }
    CBlockElem* block = nullptr;
    if (Build) {
      auto elem = std::make_unique<CBlockElem>();
      // The section is looked up by its full text but the block is named by the cut one, so
      // sections "mix::a" and "mix::b" can both describe a block named "mix".
      const std::string name = CutItem(section);
      std::memcpy(elem->Name, name.c_str(), name.size() + 1);
      elem->Threshold = def.Threshold;
      elem->Timeout = def.Timeout;
      elem->Definition = def.Flags;
      elem->FirstNumber = first;
      elem->Id = NextBlockId++;
      elem->Parent = parent;
      // The object stays where it is when the list grows, since only the unique_ptr is moved.
      // Parent, this pointer and the item tree depend on that.
      block = elem.get();
      list.push_back(std::move(elem));
    }
    OpenSections.push_back(section);
    const DWORD inForce = def.Flags & (dfInput | dfOutput);
    // Keys inside a block section are not numbers; channels are numbered consecutively from first.
    // With first 100, two channels, a nested block of three and one more channel, the nested block
    // covers 102 to 104, the last channel is 105 and count is 6.
    DWORD running = first;
    bool more = true;
    while (more) {
      ++Entries;
      TDefinition d;
      std::string message;
      // A failure leaves the section open and the scanner where it stands; that is enough because
      // a false result abandons the whole reading.
      if (!ParseDefinition(running, value, true, inForce, d, message)) return Fail(message);
      if (d.Flags & dfBlock) {
        DWORD nested = 0;
        // The checking pass creates no blocks, so the nested call gets a list that stays empty.
        std::vector<std::unique_ptr<CBlockElem>> scratch;
        if (!ReadBlock(running, d, block != nullptr ? block->Nested : scratch, block, nested)) return false;
        running += nested;
      } else {
        if (!Insert(running, d, key)) return false;
        ++running;
      }
      more = Scanner.GetNextKey(kKeyHigh, key, kValueHigh, value);
    }
    OpenSections.pop_back();
    restore();
    count = running - first;
    if (block != nullptr) block->ChannelCount = count;
    return true;
  }

  bool ReadChannels() {
    char key[kKeyHigh + 2] = {}, value[kValueHigh + 2] = {};
    // A file without [channels] is accepted and gives an empty model.
    if (!Scanner.SetSection(sizeof kChannelsSection - 1, kChannelsSection)) return true;
    for (bool more = Scanner.GetFirstKey(kKeyHigh, key, kValueHigh, value); more;
         more = Scanner.GetNextKey(kKeyHigh, key, kValueHigh, value)) {
      ++Entries;
      bool ok = false;
      // The key is the channel's number or, for a block, the number of its first channel. Zero and
      // values above kChannelNumberMax are refused.
      const DWORD number = rtbase::StrToCard(kKeyHigh, key, 10, ok);
      if (!ok || number == 0 || number > kChannelNumberMax) return Fail(BadNumberText());
      TDefinition def;
      std::string message;
      if (!ParseDefinition(number, value, false, 0, def, message)) return Fail(message);
      if (def.Flags & dfBlock) {
        DWORD count = 0;
        std::vector<std::unique_ptr<CBlockElem>> scratch;
        if (!ReadBlock(number, def, Build ? Driver.Blocks : scratch, nullptr, count)) return false;
      } else if (!Insert(number, def, key)) {
        return false;
      }
    }
    return true;
  }
};

// Visits every block, parents before their nested blocks.
template <class F>
void ForEachBlock(std::vector<std::unique_ptr<CBlockElem>>& list, F&& f) {
  // Parents come first, and callers rely on it: dfNoRead spreads downwards in one walk, and
  // BlockOf takes the last match as the innermost block.
  for (auto& b : list) {
    f(*b);
    ForEachBlock(b->Nested, f);
  }
}

char* NewItem(const std::string& text) {
  const std::string cut = text.substr(0, kItemHigh);
  // Zero-filled, so the text is terminated at any length up to kItemHigh. The channel record owns
  // the array and FreeModel deletes it.
  char* item = new char[kItemHigh + 1]();
  std::memcpy(item, cut.c_str(), cut.size());
  return item;
}

}  // namespace

// Replaces the settings and the whole channel model from the parameter file; refused, without a
// message, unless the driver is not ready or disconnected. The old model is released first and a
// failure releases the partial one, so a failed call leaves no channels. Settings stored before
// the failure are not put back.
BOOL CDDEDriver::ReadParameters(DWORD high, char* message) {
  const DWORD state = State;
  if (state != dsNotReady && state != dsDisconnected) return 0;
  FreeModel();
  const auto fail = [&](const std::string& text) {
    if (message != nullptr) rtbase::StrAssign(high, message, DWORD(text.size()), text.c_str());
    FreeModel();
    return BOOL(0);
  };
  vscan::CTextScanner scanner;
  if (!scanner.Init(kPathHigh, ParameterFile)) return fail(CannotOpenText());

  // [server]
  char value[kValueHigh + 2] = {};
  // Every text key passes through the one value buffer, so a result must be used or copied before
  // the next call. The last byte is zeroed to keep the text terminated.
  const auto key = [&](const char* name) {
    value[0] = 0;
    const bool found = scanner.GetKeyStr(DWORD(std::strlen(name)), name, kValueHigh, value);
    value[kValueHigh + 1] = 0;
    return found;
  };
  if (!scanner.SetSection(sizeof kServerSection - 1, kServerSection)) return fail(std::string(FileErrorText()) + NoServiceText());
  TSettings& s = Settings;
  char name[kValueHigh + 2] = {}, topic[kValueHigh + 2] = {};
  if (!key("name")) return fail(std::string(FileErrorText()) + NoServiceText());
  std::memcpy(name, value, sizeof name);
  if (!key("topic")) return fail(std::string(FileErrorText()) + NoServiceText());
  std::memcpy(topic, value, sizeof topic);
  rtbase::StrAssign(kServerNameHigh, s.Name, kValueHigh, name);
  rtbase::StrAssign(kServerNameHigh, s.Topic, kValueHigh, topic);
  // A missing or unreadable switch becomes false, so these settings are reset at each reading.
  const auto boolean = [&](const char* name) {
    bool flag = false;
    if (!scanner.GetKeyBool(DWORD(std::strlen(name)), name, flag)) flag = false;
    return flag;
  };
  // Unlike the switches, a missing number leaves the former value in place. The result tells the
  // caller whether a new one was read.
  const auto card = [&](const char* name, DWORD& target) {
    DWORD n = 0;
    if (!scanner.GetKeyCard(DWORD(std::strlen(name)), name, n)) return false;
    target = n;
    return true;
  };
  s.Monitor = boolean("monitor");
  ApplyMonitorSetting();
  s.DriverCrash = boolean("driver_crash");
  s.Debug = boolean("debug");
  s.RunService = boolean("run_service");
  s.MessageTimestamp = boolean("massage_timestamp");
  if (card("connect_attempts", s.ConnectAttempts) && Client != nullptr)
    Client->SetDefaultConnectAttempts(s.ConnectAttempts);
  if (card("connect_timeout", s.ConnectTimeout)) {
    // Converted only when the key was just read; scaling unconditionally would multiply a kept
    // millisecond value again at the next reading.
    s.ConnectTimeout *= kTenthsToMs;
    if (Client != nullptr) Client->SetDefaultConnectTimeout(s.ConnectTimeout);
  }
  // Zero attempts switches reconnecting off and any other number switches it on; without the key
  // the present choice stands.
  if (card("reconnect_attempts", s.ReconnectAttempts)) ReconnectEnabled = s.ReconnectAttempts != 0;
  if (card("reconnect_timeout", s.ReconnectTimeout)) s.ReconnectTimeout *= kTenthsToMs;
  if (card("operation_timeout", s.OperationTimeout)) {
    s.OperationTimeout *= kTenthsToMs;
    if (Client != nullptr) Client->SetDefaultOprTimeout(s.OperationTimeout);
  }
  card("operation_attempts", s.OperationAttempts);
  // Cleared first, so a path from an earlier reading does not survive the removal of the key.
  s.ServicePath[0] = 0;
  if (key("service_path")) rtbase::StrAssign(kPathHigh, s.ServicePath, kValueHigh, value);
  if (key("decimal_char") && value[0] != 0) s.DecimalChar = value[0];
  if (key("true_text") && value[0] != 0) rtbase::StrAssign(kConvTextHigh, s.TrueText, kValueHigh, value);
  if (key("false_text") && value[0] != 0) rtbase::StrAssign(kConvTextHigh, s.FalseText, kValueHigh, value);
  if (key("item_sep") && value[0] != 0) s.ItemSep = value[0];
  if (key("data_sep")) {
    // Parsed into a local array, so a blank value leaves the separator in force; its length is
    // recomputed below in either case.
    BYTE sep[kDataSepMax + 1] = {};
    if (ParseDataSep(value, sep)) std::memcpy(s.DataSep, sep, sizeof sep);
  }
  s.DataSepLength = DataSepLength(s.DataSep);
  card("request_limit", s.RequestLimit);

  // [channels] and the block sections: a checking pass, then the building one.
  TReader check{*this, scanner, false, 0, kFirstBlockId, {}, {}, {}};
  // With Build false this pass touches neither Driver.Blocks nor Records, so errors in the
  // definitions surface before any part of the model is made.
  if (!check.ReadChannels()) return fail(check.Message);
  TReader build{*this, scanner, true, 0, kFirstBlockId, {}, {}, {}};
  if (!build.ReadChannels()) return fail(build.Message);

  // 1. The block records.
  ForEachBlock(Blocks, [&](CBlockElem& b) {
    TRecordDef r;
    r.Flags = b.Definition;
    r.Timeout = b.Timeout;
    build.Records.emplace(b.Id, r);
  });
  // The table, in number order.
  ChannelCount = DWORD(build.Records.size());
  Channels = new TChannel[std::max<DWORD>(ChannelCount, 1)];
  DWORD index = 0;
  for (const auto& [number, r] : build.Records) {
    TChannel& c = Channels[index++];
    c.Number = number;
    c.Type = r.Type;
    c.Definition = r.Flags;
    c.Timeout = r.Timeout;
    if (r.HasItem) c.Item = NewItem(r.Item);
  }
  // 2. Links, 3. advisedatanoread downwards.
  ForEachBlock(Blocks, [&](CBlockElem& b) {
    // A block whose nested sections were all empty has no channel at its first number; its count
    // is then set to 0 and it has no first channel.
    b.First = b.ChannelCount != 0 ? FindChannel(b.FirstNumber) : nullptr;
    if (b.First == nullptr) b.ChannelCount = 0;
    b.Record = FindChannel(b.Id);
    // The parent has already been visited and may have received the flag from its own parent, so
    // the flag reaches blocks at any depth.
    if (b.Parent != nullptr && (b.Parent->Definition & dfNoRead)) b.Definition |= dfNoRead;
    if (b.Definition & dfNoRead) {
      if (b.Record != nullptr) b.Record->Definition |= dfNoRead;
      for (TChannel* c = RangeBegin(b); c != nullptr && c != RangeEnd(b); ++c) c->Definition |= dfNoRead;
    }
  });
  // 4. The item tree: plain input channels, then the blocks.
  Items.clear();
  for (DWORD i = 0; i < ChannelCount; ++i) {
    TChannel& c = Channels[i];
    if (c.IsBlockRecord()) continue;
    if (!c.IsInput() || c.InBlock() || !c.HasItem()) continue;
    // The table is in number order, so the channel with the lower number keeps the item and the
    // later one is only logged.
    if (!Items.emplace(c.Item, CItemElem{&c, nullptr, c.Number, ikChannel}).second)
      LogChannel(RedefinedText(), c.Number);
  }
  ForEachBlock(Blocks, [&](CBlockElem& b) {
    if (b.Record != nullptr) b.Record->Item = NewItem(BlockFullName(&b));
  });
  // Nested blocks enter their channels first, so that a channel bears the
  // innermost block's name.
  struct TEnter {
    CDDEDriver& D;
    void operator()(std::vector<std::unique_ptr<CBlockElem>>& list) {
      for (auto& b : list) {
        const std::string full = D.BlockFullName(b.get());
        // An unnamed block gets no entry of its own; its channels are still entered, under the
        // names of the blocks around it.
        if (b->Name[0] != 0) D.Items.emplace(full, CItemElem{b->Record, b.get(), b->FirstNumber, ikBlock});
        (*this)(b->Nested);
        for (TChannel* c = D.RangeBegin(*b); c != nullptr && c != D.RangeEnd(*b); ++c) {
          // A block's range includes the channels of its nested blocks. With block A holding block
          // B and the separator "/", channel x of B is entered as "A/B/x"; without this mark the
          // outer loop would add "A/x" too.
          if (c->Status & stEntered) continue;
          c->Status |= stEntered;
          if (!c->HasItem()) continue;
          std::string name = full;
          if (!full.empty()) name += D.Settings.ItemSep;
          D.Items.emplace(name + c->Item, CItemElem{c, nullptr, c->Number, ikChannel});
        }
      }
    }
  };
  TEnter{*this}(Blocks);
  // The mark serves this walk only and is removed, so that it does not linger in the run-time
  // status.
  for (DWORD i = 0; i < ChannelCount; ++i) Channels[i].Status &= ~stEntered;
  return 1;
}

void CDDEDriver::FreeModel() {
  if (Channels != nullptr) {
    for (DWORD i = 0; i < ChannelCount; ++i) {
      TChannel& c = Channels[i];
      delete[] c.Item;
      // Only string channels hold these string pointers. They have to be dealt with before the
      // table goes, because deleting the table does not follow them.
      if (c.Type == vtString) {
        for (void* s : {c.Input.String, c.Output.String}) {
          auto* str = static_cast<vdstr::TDStringA*>(s);
          utilkit::DStrAssignChars(str, nullptr, 0);
        }
      }
    }
    delete[] Channels;
  }
  // Reset so that a second call finds nothing to release; a failed ReadParameters calls this
  // twice. The item tree points into both the table and the blocks, so it is emptied together with
  // them.
  Channels = nullptr;
  ChannelCount = 0;
  Blocks.clear();
  Items.clear();
}

// --- Lookups ------------------------------------------------------------------------------

DWORD CDDEDriver::FindIndex(DWORD number) const {
  // A short table is scanned in order, stopping at the first number not below the one sought:
  // among 1, 5 and 9, a search for 6 stops at 9 and answers kNotFound.
  if (ChannelCount <= kLinearLookupMax) {
    for (DWORD i = 0; i < ChannelCount; ++i) {
      if (Channels[i].Number < number) continue;
      return Channels[i].Number == number ? i : kNotFound;
    }
    return kNotFound;
  }
  DWORD lo = 0, hi = ChannelCount;
  while (lo < hi) {
    // Narrows to the first entry not below number. In 10, 20, 30, 40 a search for 30 tries index
    // 2, then 1, and ends with lo at 2; the final test tells a hit from a gap.
    const DWORD mid = lo + (hi - lo) / 2;
    if (Channels[mid].Number < number) lo = mid + 1;
    else hi = mid;
  }
  return lo < ChannelCount && Channels[lo].Number == number ? lo : kNotFound;
}

// The pointer leads into the table and is valid until FreeModel, which every permitted
// ReadParameters call runs.
TChannel* CDDEDriver::FindChannel(DWORD number) {
  const DWORD i = FindIndex(number);
  return i == kNotFound ? nullptr : &Channels[i];
}

CBlockElem* CDDEDriver::FindBlock(DWORD id) const {
  CBlockElem* found = nullptr;
  ForEachBlock(const_cast<std::vector<std::unique_ptr<CBlockElem>>&>(Blocks), [&](CBlockElem& b) {
    // The walk cannot be stopped early, so the test on found keeps the first match.
    if (found == nullptr && b.Id == id) found = &b;
  });
  return found;
}

std::string CDDEDriver::BlockFullName(const CBlockElem* block) const {
  std::vector<const CBlockElem*> chain;
  // The links lead from the block outwards, so the chain is collected first and then read
  // backwards to put the outermost name in front.
  for (const CBlockElem* b = block; b != nullptr; b = b->Parent) chain.push_back(b);
  std::string name;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    // Skipped before the separator is added: with "/", the blocks "plant", unnamed and "pump" give
    // "plant/pump". A null block or a chain without names gives an empty text.
    if ((*it)->Name[0] == 0) continue;
    if (!name.empty()) name += Settings.ItemSep;
    name += (*it)->Name;
  }
  return name;
}

CBlockElem* CDDEDriver::BlockOf(DWORD number) const {
  CBlockElem* inner = nullptr;
  if (number & kBlockIdBit) return nullptr;
  ForEachBlock(const_cast<std::vector<std::unique_ptr<CBlockElem>>&>(Blocks), [&](CBlockElem& b) {
    // The later match wins and is the inner one. With an outer block of 10 from 100 and a nested
    // one of 3 from 104, channel 105 matches both and gets the nested block, while 108 matches the
    // outer alone. Comparing first keeps the unsigned subtraction from wrapping.
    if (number >= b.FirstNumber && number - b.FirstNumber < b.ChannelCount) inner = &b;
  });
  return inner;
}

std::string CDDEDriver::ChannelItemName(DWORD number) const {
  const DWORD i = FindIndex(number);
  if (i == kNotFound || !Channels[i].HasItem()) return std::string();
  const TChannel& c = Channels[i];
  // A block record's item is already its full name, so nothing is put in front of it.
  if (c.IsBlockRecord()) return c.Item;
  const CBlockElem* block = c.InBlock() ? BlockOf(number) : nullptr;
  if (block == nullptr) return c.Item;
  std::string name = BlockFullName(block);
  if (!name.empty()) name += Settings.ItemSep;
  return name + c.Item;
}

// Finds exact names only, in the joined form built by ReadParameters. The pointer is into the tree
// and ends with the model.
const CItemElem* CDDEDriver::FindItem(const std::string& name) const {
  const auto it = Items.find(name);
  return it == Items.end() ? nullptr : &it->second;
}

void CDDEDriver::LogText(const std::string& text) const {
  const std::string line = std::string(DriverName) + ": " + text;
  qk_main::AddLogError(0, DWORD(line.size()), line.c_str());
}

void CDDEDriver::LogChannel(const char* text, DWORD number) const {
  LogText(std::string(text) + ChannelSuffixText() + Decimal(number));
}

// --- The block plan ------------------------------------------------------------------------

namespace {

bool CountedForReading(const TChannel& c) {
  // A channel already being read is left out, so a transfer under way does not help its block to
  // reach the threshold again.
  return c.IsInput() && (c.ReadRequested || c.ReadWanted) && !(c.Status & stReadInProgress);
}
bool CountedForWriting(const TChannel& c) {
  return c.IsOutput() && (c.WriteRequested || c.WriteWanted || c.WriteDue) && !(c.Status & stWriteInProgress);
}

}  // namespace

void CDDEDriver::MakeBlockPlan() {
  // 1. The counts, and every channel of a block may go singly.
  ForEachBlock(Blocks, [&](CBlockElem& b) {
    // Recounted for each plan. The range includes nested blocks, so a waiting channel counts in
    // every block around it.
    b.ReadCount = b.WriteCount = 0;
    for (TChannel* c = RangeBegin(b); c != nullptr && c != RangeEnd(b); ++c) {
      if (CountedForReading(*c)) ++b.ReadCount;
      if (CountedForWriting(*c)) ++b.WriteCount;
    }
  });
  // The outermost blocks are enough here, as their ranges cover the channels of all nested ones.
  // The decisions below only take these permissions away.
  for (auto& b : Blocks)
    for (TChannel* c = RangeBegin(*b); c != nullptr && c != RangeEnd(*b); ++c)
      c->Status |= stMayReadSingly | stMayWriteSingly;
  // 2. The decisions, outer blocks first.
  struct TDecide {
    CDDEDriver& D;
    void operator()(std::vector<std::unique_ptr<CBlockElem>>& list, bool outerRead, bool outerWrite) {
      for (auto& bp : list) {
        CBlockElem& b = *bp;
        bool readHere = false, writeHere = false;
        if (TChannel* r = b.Record) {
          // An enclosing block chosen in this plan already brings these channels, so a separate
          // request for the nested block is withdrawn.
          if (outerRead) {
            r->ReadWanted = 0;
          } else if ((b.Definition & dfInput) && !(b.Definition & dfNoRead) && b.ReadCount >= 1 &&
                     b.ReadCount >= b.Threshold && !(r->Status & stReadInProgress)) {
            // With threshold 3, two waiting channels are left to be read singly and a third makes
            // the block go as a whole. The separate test for at least one keeps a block with
            // threshold 0 from being read when nothing waits.
            r->ReadWanted = 1;
            readHere = true;
          }
          // Writing is decided independently of reading, so a bidirectional block may be written
          // whole while its channels are read singly.
          if (outerWrite) {
            r->WriteWanted = 0;
          } else if ((b.Definition & dfOutput) && b.WriteCount >= 1 && b.WriteCount >= b.Threshold &&
                     !(r->Status & stWriteInProgress)) {
            r->WriteWanted = 1;
            writeHere = true;
          }
          // Tests the record and not readHere, so a block request still standing from an earlier
          // plan also keeps its channels from being read singly.
          if (r->ReadWanted)
            for (TChannel* c = D.RangeBegin(b); c != nullptr && c != D.RangeEnd(b); ++c) c->Status &= ~stMayReadSingly;
          if (r->WriteWanted)
            for (TChannel* c = D.RangeBegin(b); c != nullptr && c != D.RangeEnd(b); ++c) c->Status &= ~stMayWriteSingly;
        }
        (*this)(b.Nested, outerRead || readHere, outerWrite || writeHere);
      }
    }
  };
  // Nothing encloses the outermost blocks, so both flags start false; each level then passes down
  // what it or a level above it has chosen.
  TDecide{*this}(Blocks, false, false);
}

}  // namespace ddeclient
