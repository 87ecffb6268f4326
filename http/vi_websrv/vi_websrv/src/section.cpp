// The httpd instrument's section (vi_websrv/httpd.h): the simple keys and
// the ten lists, each in its long form (items from "item" to "end_item;")
// or, where the list has one, its short form, the checks made while they
// are read, and the work done after the last key (files entries, the index
// page, the display check, the events). Resetting the settings lives here
// too, beside what it undoes.
#include <cstring>
#include <memory>
#include <string>

#include "qk_comp/acl.h"
#include "qk_comp/compiler.h"
#include "qk_comp/redirection.h"
#include "qk_err/messages.h"
#include "qk_expr/tree.h"
#include "qk_vinst/methods.h"
#include "rtbase/file.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "vi_frame/reading.h"
#include "vi_websrv/httpd.h"
#include "vi_websrv/server.h"
#include "vi_websrv/texts.h"
#include "views/vgdi.h"
#include "w32/winsock.h"

namespace vi_websrv {

namespace {

using vi_frame::kWordHigh;
using vtape::TToken;

// Hands back what Refuse answers, so a caller can report the message and leave in one statement:
// return Say(...).
bool Say(DWORD high, char* err, const TRecordRef& text) { return vi_frame::Refuse(high, err, text.High, text.Text); }
// An exact, case-sensitive match of the whole word, so a keyword written in another case is not
// recognised here.
bool Is(const char* word, const TRecordRef& text) { return std::strcmp(word, text.Text) == 0; }

// The default index files, in the order they are tried.
constexpr const char* kDefaultIndexFiles[] = {"index.htm",   "index.html",   "home.htm",    "home.html",
                                              "default.htm", "default.html", "welcome.htm", "welcome.html"};

// Path separators as this system writes them in URL paths and settings.
constexpr char kBackslash = '\\';
constexpr char kSlash = '/';
constexpr char kColon = ':';
// The display depths a picture can be taken from.
constexpr int kCaptureDepths[] = {8, 16, 24, 32};

// Gives the value 0 to 15, or -1 for a character that is no hex digit, so callers must test for a
// negative result before combining digits. For example 'B' gives 'B' - 'A' + 10 = 11.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsSeparator(char c) { return c == kBackslash || c == kSlash; }

// The bit of an option word of an instruments item (kOptionNames), or -1.
INT OptionIndex(const char* word) {
  // kOptionNames is one text of names separated by ";", and a name's place in it is its bit
  // number. Reordering the names or inserting one in the middle would therefore change the meaning
  // of the option bits. In a text "ab;cd" the word "cd" fails against "ab", the search steps past
  // the ";", and the last name, which has no ";" after it, matches at index 1.
  const char* name = kOptionNames.Text;
  for (INT i = 0;; ++i) {
    const char* end = std::strchr(name, ';');
    const std::size_t n = end != nullptr ? std::size_t(end - name) : std::strlen(name);
    // The length is compared as well as the bytes, so a word that is merely the beginning of a
    // name, or longer than it, does not match.
    if (std::strlen(word) == n && std::strncmp(word, name, n) == 0) return i;
    if (end == nullptr) return -1;
    name = end + 1;
  }
}

// Whether a contains b or b contains a (byte comparison at every offset).
bool Overlaps(const char* a, const char* b) {
  // strstr finds an empty string in any text, so two ids of which one is empty would count as
  // overlapping. CheckId filters empty ids out before it asks.
  return std::strstr(a, b) != nullptr || std::strstr(b, a) != nullptr;
}

// Reads one section: the reader of every key and list, over the instrument's
// reading kit. Every operation answers false with the message in err when
// the section cannot be read on.
class CSectionReader {
 public:
  // The reader keeps references to the instrument and to the caller's message buffer and owns
  // neither. Both have to outlive it, which ReadSelf ensures by using it as a local object.
  CSectionReader(CHttpd& h, DWORD high, char* err) : h_(h), high_(high), err_(err) {}

  bool Read();

 private:
  // True when a compiler is at hand and it builds for running, as opposed to a syntax check. Path
  // normalisation, the registering of receivers and file entries and the search for the index file
  // depend on it; grammar and required fields are checked either way.
  bool Running() const { return h_.PCompiler != nullptr && (h_.PCompiler->Flags & qk_comp::kModeRunBuild) != 0; }
  INT Offset() { return INT(h_.GetCurrentTapeReaderOffset()); }

  bool Key(const char* word);
  bool List(TList list);
  bool LongItem(TList list);
  bool ShortItem(TList list);
  // Two results come back: the return value is false when reading failed, while known tells
  // whether the word is a key of this list. An unknown word answers true with known false, and
  // LongItem decides what that means.
  bool ItemField(TList list, const char* word, void* item, bool& known);
  bool EndItem(TList list, void* item);

  // Values.
  bool EquString(DWORD textHigh, char* text, DWORD* constRef = nullptr);
  bool EquCardinal(DWORD& value, DWORD& constRef);
  bool EquReal(double& value, DWORD* constRef = nullptr);
  bool Call(qk_expr::TExprTreeRecord*& call);
  bool CallValue(qk_expr::TExprTreeRecord*& call);
  bool EquStrings(std::vector<std::string>& strings);
  bool BraceStrings(std::vector<std::string>& strings);
  bool StringList(std::vector<std::string>& strings, DWORD closing, const TRecordRef& wrongSeparator);
  bool Options(DWORD& options);
  bool Instrument(TInstrumentItem& item);
  bool Access(qk_comp::TACL*& acl, DWORD& count);

  // Checks of a finished expression or call item (compile errors).
  void CheckId(const char* id, INT position);
  bool RegisterFile(TFileEntry& entry);

  // After the last key.
  bool Finish();
  bool LocateIndex();
  bool CheckDisplay();
  void FindEvents();
  void SplitIndexPath(const char* full);

  CHttpd& h_;
  DWORD high_;
  char* err_;
};

bool CSectionReader::Read() {
  for (;;) {
    // The buffer is declared inside the loop, so each round starts with an empty word and nothing
    // is left over from the previous key.
    char word[kWordHigh + 1] = "";
    const vi_frame::TNextWord next = vi_frame::ReadNextWord(h_, high_, err_, word);
    if (next == vi_frame::TNextWord::Failed) return false;
    if (next == vi_frame::TNextWord::End) break;
    DWORD id = 0;
    // Keywords common to instruments are tried before the section's own, so a word that is both
    // goes to ReadSystemKeyword and never reaches Key.
    if (h_.IsSystemKeyword(kWordHigh, word, id)) {
      if (!h_.ReadSystemKeyword(high_, err_, id)) return false;
      continue;
    }
    if (!Key(word)) return false;
  }
  // The closing work needs the complete set of keys and lists, since keys may come in any order;
  // root_dir, for instance, may follow the files list.
  return Finish();
}

bool CSectionReader::Key(const char* word) {
  // Taken before the value is read. The position is stored in the settings next to the value.
  const INT at = Offset();
  if (Is(word, kwROOT_DIR)) {
    h_.RootDirPosition = at;
    // Clearing the flag is how LocateIndex later tells a written root_dir from a missing one; the
    // text itself is not consulted for that. The same holds for hfNoIndexFile below.
    h_.Flags &= ~hfNoRootDir;
    return EquString(kPathHigh, h_.RootDir, &h_.RootDirConst);
  }
  if (Is(word, kwINDEX_FILE)) {
    h_.IndexFilePosition = at;
    h_.Flags &= ~hfNoIndexFile;
    return EquString(kPathHigh, h_.IndexFile, &h_.IndexFileConst);
  }
  if (Is(word, kwCONNECTIONS)) {
    h_.ConnectionsPosition = at;
    // The number goes into a local first, so a value out of range leaves the connection count from
    // ResetSettings in place. Both limits are themselves allowed.
    DWORD n = 0;
    if (!EquCardinal(n, h_.ConnectionsConst)) return false;
    if (n < kMinConnections || n > kMaxConnections) return Say(high_, err_, msConnectionsRange);
    h_.Connections = n;
    return true;
  }
  if (Is(word, kwIP_PORT)) {
    h_.PortPosition = at;
    DWORD port = 0;
    if (!EquCardinal(port, h_.PortConst)) return false;
    // Two ranges are refused: the ephemeral ports, both ends included, and everything from
    // kFirstRefusedHighPort upwards.
    if ((port >= kEphemeralPortFirst && port <= kEphemeralPortLast) || port >= kFirstRefusedHighPort)
      return Say(high_, err_, msPortRange);
    h_.Port = port;
    return true;
  }
  if (Is(word, kwIP_ADDRESS)) {
    h_.AddressPosition = at;
    // Read into room for any text: one longer than a dotted address is
    // simply not one.
    char text[kPathHigh + 1] = "";
    if (!EquString(kPathHigh, text)) return false;
    // AddressText takes as much of the text as fits and may hold a shortened one, so the
    // conversion below works from the full text instead.
    rtbase::StrAssign(sizeof h_.AddressText - 1, h_.AddressText, kPathHigh, text);
    // The length test also keeps text that fills the whole buffer, and so may lack a terminator,
    // away from inet_addr. Text that is no address raises no error here: the key is accepted and
    // Address holds the invalid value.
    h_.Address = rtbase::StrLength(kPathHigh, text) < sizeof h_.AddressText ? DWORD(w32::inet_addr(text)) : kInvalidAddress;
    return true;
  }
  if (Is(word, kwCACHE_TIME)) {
    h_.CacheTimePosition = at;
    return EquReal(h_.CacheTime, &h_.CacheTimeConst);
  }
  // The loop index doubles as the TList value, so the entries of kLists must stand in the order of
  // that enumeration.
  for (unsigned l = 0; l < kListCount; ++l)
    if (Is(word, *kLists[l].Word)) return List(TList(l));
  return vi_frame::RefuseUnknownKeyword(high_, err_);
}

// --- Lists ----------------------------------------------------------------------------------------------

bool CSectionReader::List(TList list) {
  // The last argument of ReadToken makes the difference between looking and taking: with true the
  // token stays on the tape, with false it is consumed. The form of the list is decided once, from
  // the first token, and holds up to the end word. In a long list an entry that does not begin
  // with "item" is refused; in a short list a later "item" is taken as an ordinary identifier.
  const TListWords& words = kLists[list];
  if (!h_.ReadBlockStart(high_, err_)) return false;
  TToken t;
  if (!h_.ReadToken(high_, err_, t, true)) return false;
  // An end word as the first token counts as the long form. An empty list thus skips item reading
  // altogether and ends in the first round of the loop.
  const bool shortForm =
      words.ShortForm && !(t.Kind == vtape::tkIdentifier && (Is(t.Text, kwITEM) || Is(t.Text, *words.EndWord)));
  for (;;) {
    if (!h_.ReadToken(high_, err_, t, true)) return false;
    if (t.Kind == vtape::tkIdentifier && Is(t.Text, *words.EndWord)) {
      // The result can be ignored because the same token has just been read successfully by the
      // look ahead.
      h_.ReadToken(high_, err_, t, false);
      return h_.ReadSemicolon(high_, err_);
    }
    if (t.Kind != vtape::tkIdentifier || (!shortForm && !Is(t.Text, kwITEM))) return Say(high_, err_, *words.Expected);
    if (shortForm) {
      if (!ShortItem(list)) return false;
    } else {
      h_.ReadToken(high_, err_, t, false);
      if (!LongItem(list)) return false;
    }
  }
}

// Reads the keys of one item up to "end_item;". Apart from files entries, the item is appended to
// its list before its keys are read, so after a failure a half-filled item stays there.
// ResetSettings then finds it and releases what it holds.
bool CSectionReader::LongItem(TList list) {
  if (!h_.ReadBlockStart(high_, err_)) return false;
  const INT at = Offset();
  // The item travels as an untyped pointer, and list says what it really is. ItemField and EndItem
  // cast by the same value, so it must not change on the way. The pointer into the vector stays
  // valid because nothing is appended to that list until this item is finished.
  void* item = nullptr;
  switch (list) {
    case lsExpressions: item = &h_.Expressions.emplace_back(); break;
    case lsCalls: item = &h_.Calls.emplace_back(); break;
    case lsPages: item = &h_.Pages.emplace_back(); break;
    case lsInstruments: item = &h_.Instruments.emplace_back(); break;
    case lsReceivers: item = &h_.Receivers.emplace_back(); break;
    case lsForms: item = &h_.Forms.emplace_back(); break;
    case lsFormReceivers: item = &h_.FormReceivers.emplace_back(); break;
    case lsFormCalls: item = &h_.FormCalls.emplace_back(); break;
    case lsFiles: item = new TFileEntry; break;  // joins Files when complete (duplicates are refused)
    case lsFolders: item = &h_.Folders.emplace_back(); break;
    default: return false;
  }
  // Every record starts with its position-free fields; the position of its
  // first key is the item's.
  switch (list) {
    case lsExpressions: static_cast<TExpressionItem*>(item)->Position = at; break;
    case lsCalls: static_cast<TCallItem*>(item)->Position = at; break;
    case lsPages: static_cast<TPageItem*>(item)->Position = at; break;
    case lsInstruments: static_cast<TInstrumentItem*>(item)->Position = at; break;
    case lsReceivers: static_cast<TReceiversItem*>(item)->Position = at; break;
    case lsForms: static_cast<TFormItem*>(item)->Position = at; break;
    case lsFormReceivers: static_cast<TFormReceiversItem*>(item)->Position = at; break;
    case lsFormCalls: static_cast<TFormCallItem*>(item)->Position = at; break;
    case lsFolders: static_cast<TFolderItem*>(item)->Position = at; break;
    default: break;
  }
  // Owns the separate files entry on each way out of the function; for the other lists it is empty
  // and the vector owns the item. The raw pointer item goes on being used for both kinds.
  std::unique_ptr<TFileEntry> file(list == lsFiles ? static_cast<TFileEntry*>(item) : nullptr);
  for (;;) {
    char word[kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(h_, high_, err_, word)) return false;
    if (Is(word, kwEND_ITEM)) {
      if (!EndItem(list, item)) return false;
      // Read before the files entry is registered, so a missing ";" leaves no entry behind in
      // Files.
      if (!h_.ReadSemicolon(high_, err_)) return false;
      if (file) {
        // RegisterFile stores a copy of the entry, after which the original is deleted here. The
        // access list is then reached through the copy in Files, whose feOwnAccess flag makes
        // ResetSettings free it.
        const bool ok = RegisterFile(*file);
        return ok;
      }
      return true;
    }
    bool known = false;
    if (!ItemField(list, word, item, known)) return false;
    // An unknown key of a files item is passed over; what follows it then
    // has to be read as the next key.
    if (!known && list != lsFiles) return Say(high_, err_, msExpectedEndItem);
  }
}

bool CSectionReader::ItemField(TList list, const char* word, void* item, bool& known) {
  known = true;
  // The position of this key, as opposed to the item's. It is used for files entries, which keep
  // one position for the path and one for the cache time.
  const INT at = Offset();
  switch (list) {
    case lsExpressions: {
      auto& e = *static_cast<TExpressionItem*>(item);
      if (Is(word, kwID)) return EquString(kIdHigh, e.Id);
      if (Is(word, kwEXPRESSION)) {
        // An expression owns a tree, so a second one in the same item is refused instead of
        // replacing the first and losing it. Plain text keys such as id and mask are simply
        // overwritten by a later one.
        if (e.Expression != nullptr) return vi_frame::RefuseRedefined(high_, err_);
        return h_.ReadEquExpression(high_, err_, e.Expression, qk_vinst::kAnyType);
      }
      if (Is(word, kwMASK)) return EquString(kMaskHigh, e.Mask);
      if (Is(word, kwSTRINGS)) return EquStrings(e.Strings);
      break;
    }
    case lsCalls: {
      auto& c = *static_cast<TCallItem*>(item);
      if (Is(word, kwID)) return EquString(kIdHigh, c.Id);
      if (Is(word, kwCALL)) return Call(c.Call);
      break;
    }
    case lsPages: {
      auto& p = *static_cast<TPageItem*>(item);
      if (Is(word, kwPATH)) return EquString(kPathHigh, p.Path);
      if (Is(word, kwCALL)) return Call(p.Call);
      break;
    }
    case lsInstruments: {
      auto& i = *static_cast<TInstrumentItem*>(item);
      if (Is(word, kwPATH)) return EquString(kInstrumentPathHigh, i.Path);
      if (Is(word, kwINSTRUMENT)) return h_.ReadEqu(high_, err_) && Instrument(i) && h_.ReadSemicolon(high_, err_);
      if (Is(word, kwOPTIONS)) return h_.ReadEqu(high_, err_) && Options(i.Options);
      break;
    }
    case lsReceivers:
    case lsFormReceivers: {
      // The two receiver lists have separate item types with the same fields, so the right id and
      // list are picked here and the reading below is shared. The capacity passed for the id has
      // to follow the type as well.
      char* id = list == lsReceivers ? static_cast<TReceiversItem*>(item)->Id : static_cast<TFormReceiversItem*>(item)->Id;
      vlist::CList& receivers = list == lsReceivers ? static_cast<TReceiversItem*>(item)->Receivers
                                                    : static_cast<TFormReceiversItem*>(item)->Receivers;
      if (Is(word, kwID)) return EquString(list == lsReceivers ? kIdHigh : kFormIdHigh, id);
      if (Is(word, kwRECEIVERS)) return h_.ReadEquReceivers(high_, err_, receivers);
      break;
    }
    case lsForms: {
      auto& f = *static_cast<TFormItem*>(item);
      if (Is(word, kwID)) return EquString(kFormIdHigh, f.Id);
      if (Is(word, kwOUTPUT))
        return h_.ReadEquAnyDataElement(high_, err_, f.Output, f.Index, f.Type, qk_vinst::kAccessWrite);
      break;
    }
    case lsFormCalls: {
      auto& c = *static_cast<TFormCallItem*>(item);
      if (Is(word, kwID)) return EquString(kIdHigh, c.Id);
      if (Is(word, kwCALL)) return Call(c.Call);
      break;
    }
    case lsFiles: {
      auto& f = *static_cast<TFileEntry*>(item);
      if (Is(word, kwPATH)) {
        f.PathPosition = at;
        return EquString(kPathHigh, f.Path);
      }
      if (Is(word, kwCACHE_TIME)) {
        double seconds = 0;
        f.CacheTimePosition = at;
        if (!EquReal(seconds)) return false;
        // Seconds become whole milliseconds with the remainder cut off; zero and negative times
        // both become 0. The flag set next keeps an explicit 0 apart from a key that was not
        // written, so Finish does not replace it with the general cache time.
        f.CacheTimeMs = seconds > 0 ? qk::ULONGLONG(seconds * kMsPerSecond) : 0;
        f.Flags |= feOwnCacheTime;
        return true;
      }
      if (Is(word, kwACCESS)) {
        // A repeated access key replaces the earlier list, which is freed first because the item
        // has room for one pointer.
        if (f.ACL != nullptr) qk_comp::FreeACL(f.ACL, f.ACLCount, h_.PCompiler);
        if (!Access(f.ACL, f.ACLCount)) return false;
        // Set once the list and its ";" have been read. The flag marks the list as belonging to
        // this entry: Finish then leaves it alone, and RegisterFile and ResetSettings know that it
        // has to be freed.
        f.Flags |= feOwnAccess;
        return true;
      }
      break;
    }
    case lsFolders: {
      auto& f = *static_cast<TFolderItem*>(item);
      if (Is(word, kwPATH)) return EquString(kPathHigh, f.Path);
      if (Is(word, kwACCESS)) {
        if (f.ACL != nullptr) qk_comp::FreeACL(f.ACL, f.ACLCount, h_.PCompiler);
        return Access(f.ACL, f.ACLCount);
      }
      break;
    }
    default: break;
  }
  // Reached by a word that matched no key of the list, through the break of its case.
  known = false;
  return true;
}

// The required fields at end_item, in the order they are asked for.
bool CSectionReader::EndItem(TList list, void* item) {
  switch (list) {
    case lsExpressions: {
      auto& e = *static_cast<TExpressionItem*>(item);
      if (e.Expression == nullptr) return Say(high_, err_, msMissingExpression);
      // CheckId records a compile error and does not stop the reading, so the item is accepted
      // here and further mistakes in the section can still be reported. A missing expression, in
      // contrast, ends the reading.
      CheckId(e.Id, e.Position);
      return true;
    }
    case lsCalls: {
      auto& c = *static_cast<TCallItem*>(item);
      if (c.Call == nullptr) return Say(high_, err_, msMissingCall);
      CheckId(c.Id, c.Position);
      return true;
    }
    case lsPages: {
      auto& p = *static_cast<TPageItem*>(item);
      if (p.Path[0] == '\0') return Say(high_, err_, msMissingPath);
      if (p.Call == nullptr) return Say(high_, err_, msMissingCall);
      // Done for a build that will run. A syntax check keeps the path as it was written, which is
      // why LocateIndex accepts both separators when it looks for the index page.
      if (Running()) CHttpd::NormalizePath(kPathHigh, p.Path);
      return true;
    }
    case lsInstruments: {
      auto& i = *static_cast<TInstrumentItem*>(item);
      if (i.Path[0] == '\0') return Say(high_, err_, msMissingPath);
      if (i.InstrumentName[0] == '\0') return Say(high_, err_, msMissingInstrument);
      if (Running()) CHttpd::NormalizePath(kInstrumentPathHigh, i.Path);
      return true;
    }
    case lsReceivers:
    case lsFormReceivers: {
      const char* id = list == lsReceivers ? static_cast<TReceiversItem*>(item)->Id : static_cast<TFormReceiversItem*>(item)->Id;
      const vlist::CList& receivers = list == lsReceivers ? static_cast<TReceiversItem*>(item)->Receivers
                                                          : static_cast<TFormReceiversItem*>(item)->Receivers;
      if (id[0] == '\0') return Say(high_, err_, msMissingId);
      if (receivers.first == nullptr) return Say(high_, err_, msMissingReceivers);
      return true;
    }
    case lsForms: {
      auto& f = *static_cast<TFormItem*>(item);
      if (f.Id[0] == '\0') return Say(high_, err_, msMissingId);
      if (f.Output == qk_expr::kEmptyReference) return Say(high_, err_, msMissingOutput);
      return true;
    }
    case lsFormCalls: {
      auto& c = *static_cast<TFormCallItem*>(item);
      if (c.Id[0] == '\0') return Say(high_, err_, msMissingId);
      if (c.Call == nullptr) return Say(high_, err_, msMissingCall);
      return true;
    }
    case lsFiles:
      // The path is not normalised here as for pages and folders; RegisterFile does it just before
      // it compares the entry with the others.
      if (static_cast<TFileEntry*>(item)->Path[0] == '\0') return Say(high_, err_, msMissingPath);
      return true;
    case lsFolders: {
      auto& f = *static_cast<TFolderItem*>(item);
      if (f.Path[0] == '\0') return Say(high_, err_, msMissingPath);
      // Compared with the documents' normalised paths.
      if (Running()) CHttpd::NormalizePath(kPathHigh, f.Path);
      return true;
    }
    default: return true;
  }
}

// identifier "=" value ";" (the identifier is the id).
bool CSectionReader::ShortItem(TList list) {
  // List has only looked at the identifier, so it is still on the tape: the offset is taken first
  // and ReadIdentifier then consumes it.
  const INT at = Offset();
  char id[kWordHigh + 1] = "";
  if (!h_.ReadIdentifier(high_, err_, kWordHigh, id)) return false;
  switch (list) {
    case lsExpressions: {
      auto& e = h_.Expressions.emplace_back();
      e.Position = at;
      rtbase::StrAssign(kIdHigh, e.Id, kWordHigh, id);
      if (!h_.ReadEquExpression(high_, err_, e.Expression, qk_vinst::kAnyType)) return false;
      TToken t;
      // What follows the expression is optional: a string is the mask, a "{" opens the list of
      // strings. Any other token is left on the tape, since it belongs to the next item or is the
      // end word, which List will examine.
      if (!h_.ReadToken(high_, err_, t, true)) return false;
      if (t.Kind == vtape::tkString) {
        DWORD ref = qk_vinst::kLiteralConst;
        if (!h_.ReadString(high_, err_, true, kMaskHigh, e.Mask, ref) || !h_.ReadSemicolon(high_, err_))
          return false;
      } else if (t.Kind == vtape::tkLBrace) {
        // The brace is consumed here because BraceStrings starts at the first string. In the mask
        // case above the token stays, as ReadString has to read it itself.
        h_.ReadToken(high_, err_, t, false);
        if (!BraceStrings(e.Strings) || !h_.ReadSemicolon(high_, err_)) return false;
      }
      if (e.Expression == nullptr) return Say(high_, err_, msMissingExpression);
      CheckId(e.Id, e.Position);
      return true;
    }
    case lsCalls: {
      auto& c = h_.Calls.emplace_back();
      c.Position = at;
      rtbase::StrAssign(kIdHigh, c.Id, kWordHigh, id);
      if (!Call(c.Call)) return false;
      CheckId(c.Id, c.Position);
      return true;
    }
    case lsInstruments: {
      auto& i = h_.Instruments.emplace_back();
      i.Position = at;
      // The short form has an identifier where the long form has a path, so the leading separator
      // is supplied: an item named cam gets the path "\cam". The capacity for the rest is one less
      // because of that first character.
      i.Path[0] = kBackslash;
      rtbase::StrAssign(kInstrumentPathHigh - 1, i.Path + 1, kWordHigh, id);
      if (!h_.ReadEqu(high_, err_) || !Instrument(i)) return false;
      TToken t;
      if (!h_.ReadToken(high_, err_, t, false)) return false;
      // After a comma, Options reads on through the closing ";". Without options the semicolon has
      // just been consumed by the token read above, so nothing more is to be read in either case.
      if (t.Kind == vtape::tkComma) return Options(i.Options);
      if (t.Kind != vtape::tkSemicolon)
        return vi_frame::Refuse(high_, err_, qk_err::High(qk_err_::_Expected_semicolon), qk_err_::_Expected_semicolon);
      return true;
    }
    case lsReceivers: {
      auto& r = h_.Receivers.emplace_back();
      r.Position = at;
      rtbase::StrAssign(kIdHigh, r.Id, kWordHigh, id);
      return h_.ReadEquReceivers(high_, err_, r.Receivers);
    }
    case lsFormReceivers: {
      auto& r = h_.FormReceivers.emplace_back();
      r.Position = at;
      rtbase::StrAssign(kFormIdHigh, r.Id, kWordHigh, id);
      return h_.ReadEquReceivers(high_, err_, r.Receivers);
    }
    case lsForms: {
      auto& f = h_.Forms.emplace_back();
      f.Position = at;
      rtbase::StrAssign(kFormIdHigh, f.Id, kWordHigh, id);
      return h_.ReadEquAnyDataElement(high_, err_, f.Output, f.Index, f.Type, qk_vinst::kAccessWrite);
    }
    // Reached only when kLists allows a short form for a list that has no case above. Giving
    // another list a short form therefore takes both the table entry and a case.
    default: return Say(high_, err_, *kLists[list].Expected);
  }
}

// --- Values -----------------------------------------------------------------------------------------------

bool CSectionReader::EquString(DWORD textHigh, char* text, DWORD* constRef) {
  // The reference starts as "literal" and is handed to the caller after the string has been read,
  // so a failed read leaves the caller's reference untouched.
  DWORD ref = qk_vinst::kLiteralConst;
  if (!h_.ReadEqu(high_, err_) || !h_.ReadString(high_, err_, true, textHigh, text, ref)) return false;
  if (constRef != nullptr) *constRef = ref;
  return h_.ReadSemicolon(high_, err_);
}

bool CSectionReader::EquCardinal(DWORD& value, DWORD& constRef) {
  return h_.ReadEqu(high_, err_) && h_.ReadCardinal(high_, err_, true, value, constRef) &&
         h_.ReadSemicolon(high_, err_);
}

bool CSectionReader::EquReal(double& value, DWORD* constRef) {
  DWORD ref = qk_vinst::kLiteralConst;
  if (!h_.ReadEqu(high_, err_) || !h_.ReadReal(high_, err_, true, value, ref)) return false;
  if (constRef != nullptr) *constRef = ref;
  return h_.ReadSemicolon(high_, err_);
}

// "=" call ";"
bool CSectionReader::Call(qk_expr::TExprTreeRecord*& call) {
  // A call that is already set means the key was written twice in one item. Overwriting the
  // pointer would lose the first tree, so the second call is refused.
  if (call != nullptr) return vi_frame::RefuseRedefined(high_, err_);
  // CallValue stores the tree in the item before the semicolon is checked. If the semicolon is
  // missing, the tree is already owned by the item and is freed with it in ResetSettings.
  return h_.ReadEqu(high_, err_) && CallValue(call) && h_.ReadSemicolon(high_, err_);
}

// A procedure call with its arguments, read as an expression whose root is
// the call; anything else is refused.
bool CSectionReader::CallValue(qk_expr::TExprTreeRecord*& call) {
  qk_expr::TExprTreeRecord* tree = nullptr;
  if (!h_.ReadExpression(high_, err_, tree, qk_vinst::kAnyType)) return false;
  if (tree->Kind != qk_expr::etCall) {
    h_.FreeExpression(tree);
    return Say(high_, err_, msExpectedCall);
  }
  // Bound by the instrument itself after compilation (BindCall), not with
  // the section's other expressions.
  if (h_.PReadExpressions != nullptr)
    for (vlist::CBListElem* e = h_.PReadExpressions->first; e != nullptr; e = e->next)
      if (static_cast<qk_vinst::CReadExpressionElem*>(e)->Expression == tree) {
        // Locate makes this element the current one and Remove takes it out of the list, so that
        // its own storage can be freed. The tree it pointed to lives on and passes to the caller.
        // The loop has to end here, because its next step would read the freed element.
        h_.PReadExpressions->Locate(e);
        h_.PReadExpressions->Remove();
        rtbase::StorageFree(e);
        break;
      }
  call = tree;
  return true;
}

// "=" string { "," string } ";" with at least two strings.
bool CSectionReader::EquStrings(std::vector<std::string>& strings) {
  return h_.ReadEqu(high_, err_) && StringList(strings, vtape::tkSemicolon, msExpectedCommaSemicolon);
}

// After "{": string { "," string } "}" with at least two strings.
bool CSectionReader::BraceStrings(std::vector<std::string>& strings) {
  return StringList(strings, vtape::tkRBrace, msExpectedCommaBrace);
}

// Strings separated by "," up to the closing token; another separator
// gives wrongSeparator.
bool CSectionReader::StringList(std::vector<std::string>& strings, DWORD closing, const TRecordRef& wrongSeparator) {
  // A repeated strings key starts afresh, so its strings replace the earlier ones instead of being
  // added to them.
  strings.clear();
  for (;;) {
    char text[kStringHigh + 1] = "";
    DWORD ref = qk_vinst::kLiteralConst;
    if (!h_.ReadString(high_, err_, true, kStringHigh, text, ref)) return false;
    // A string of the reader's whole capacity has no terminator.
    strings.emplace_back(text, rtbase::StrLength(kStringHigh, text));
    TToken t;
    if (!h_.ReadToken(high_, err_, t, false)) return false;
    if (t.Kind == vtape::tkComma) continue;
    if (t.Kind != closing) return Say(high_, err_, wrongSeparator);
    // Tested at the closing token, when the count is final: "off"; alone gives a size of 1 and is
    // refused, while "off", "on"; gives 2 and is accepted.
    if (strings.size() < 2) return Say(high_, err_, msTwoStrings);
    return true;
  }
}

// option { "," option } ";"
bool CSectionReader::Options(DWORD& options) {
  // Starts from no options, so a second options key in an item replaces the first instead of
  // adding to it.
  options = 0;
  for (;;) {
    char word[kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(h_, high_, err_, word)) return false;
    const INT i = OptionIndex(word);
    if (i < 0) return vi_frame::RefuseUnknownIdentifier(high_, err_);
    // The name's index becomes its bit: the first name gives 1 and the third gives 4, so both
    // together make 5. Naming an option twice changes nothing.
    options |= 1u << i;
    TToken t;
    if (!h_.ReadToken(high_, err_, t, false)) return false;
    if (t.Kind == vtape::tkSemicolon) return true;
    if (t.Kind != vtape::tkComma)
      return vi_frame::Refuse(high_, err_, qk_err::High(qk_err_::_Expected_comma_or_semicolon),
                              qk_err_::_Expected_comma_or_semicolon);
  }
}

// An instrument's name; when compiled for running it becomes an activation
// target of this instrument.
bool CSectionReader::Instrument(TInstrumentItem& item) {
  if (!h_.ReadIdentifier(high_, err_, sizeof item.InstrumentName - 1, item.InstrumentName)) return false;
  // A syntax check stops at the name and leaves Receiver as it was; an activation target is needed
  // only by code that will run.
  if (!Running()) return true;
  return h_.RegisterExceptionReceiver(high_, err_, qk_expr::kNoModule, rtbase::StrLength(0xFFFF, item.InstrumentName),
                                      item.InstrumentName, item.Receiver);
}

// "=" access list ";"
bool CSectionReader::Access(qk_comp::TACL*& acl, DWORD& count) {
  if (!h_.ReadEqu(high_, err_)) return false;
  if (!h_.ReadACL(high_, err_, acl, count)) {
    // A list that was partly read before the error is freed at once, since the files entry that
    // asked for it has not yet set feOwnAccess and would not release it later.
    if (acl != nullptr) qk_comp::FreeACL(acl, count, h_.PCompiler);
    return false;
  }
  return h_.ReadSemicolon(high_, err_);
}

// --- Checks -----------------------------------------------------------------------------------------------

void CSectionReader::CheckId(const char* id, INT position) {
  // An empty id is reported alone and not compared, since it would be found inside all the others.
  if (id[0] == '\0') {
    h_.AddCompileError(position, msEmptyString.High, msEmptyString.Text);
    return;
  }
  // Every earlier expression and call (the new item is the last of its list).
  auto clash = [&](const char* other) { return other != id && other[0] != '\0' && Overlaps(id, other); };
  // The item being checked is already in its list and is recognised by the address of its Id
  // array, not by its text. Callers must therefore pass the stored Id itself; with a copy, the
  // item would clash with itself. The first clash ends the search, so an item gets at most one
  // such error.
  for (const TExpressionItem& e : h_.Expressions)
    if (e.Id != id && clash(e.Id)) return h_.AddCompileError(position, msDuplicateId.High, msDuplicateId.Text);
  for (const TCallItem& c : h_.Calls)
    if (c.Id != id && clash(c.Id)) return h_.AddCompileError(position, msDuplicateId.High, msDuplicateId.Text);
}

bool CSectionReader::RegisterFile(TFileEntry& entry) {
  // Normalising comes before the comparison, so in a build for running "/a.htm" and "\a.htm" are
  // the same file and the second is refused. In a syntax check the paths are compared as written.
  if (Running()) CHttpd::NormalizePath(kPathHigh, entry.Path);
  for (const TFileEntry& f : h_.Files)
    if (std::strcmp(f.Path, entry.Path) == 0) {
      // The refused entry never joins Files, where ResetSettings would find its list, so the list
      // is freed now.
      if (entry.Flags & feOwnAccess) qk_comp::FreeACL(entry.ACL, entry.ACLCount, h_.PCompiler);
      return Say(high_, err_, msDuplicateFile);
    }
  h_.Files.push_back(entry);
  return true;
}

// --- End of the section -------------------------------------------------------------------------------------

bool CSectionReader::Finish() {
  // Comes first because it gives RootDir its final form, and the paths of the lists are brought
  // into line with the root directory further down.
  if (!LocateIndex()) return false;
  // Without the login system nobody logs in to a browser: a protected
  // path answers "401 Unauthorized" to everyone, which the author should
  // know. (The settings and login blocks are compiled before instruments.)
  bool guarded = h_.PACL != nullptr && h_.ACLCount != 0;
  for (const TFileEntry& f : h_.Files) guarded = guarded || ((f.Flags & feOwnAccess) != 0 && f.ACL != nullptr);
  for (const TFolderItem& f : h_.Folders) guarded = guarded || f.ACL != nullptr;
  if (guarded && h_.PCompiler != nullptr && (h_.PCompiler->SettingsRecord.LoginFlags & qk_comp::kLoginEnabled) == 0)
    h_.AddCompileWarning(msAccessWithoutLogin.High, msAccessWithoutLogin.Text);
  if (Running()) {
    // Requests find their documents and access lists by the one form of a
    // path, which spells components as the root directory does.
    h_.CanonicalizeListPaths();
    // The general time is converted as a files entry's own one is: zero or less gives 0, and parts
    // of a millisecond are dropped.
    const qk::ULONGLONG cacheMs = h_.CacheTime > 0 ? qk::ULONGLONG(h_.CacheTime * kMsPerSecond) : 0;
    for (TFileEntry& f : h_.Files) {
      if (!(f.Flags & feOwnCacheTime)) f.CacheTimeMs = cacheMs;
      // Compares the file's path with the folders' paths, so it must follow CanonicalizeListPaths.
      // The file merely borrows the list it gets; feOwnAccess stays clear so that the list is not
      // freed a second time through the file.
      if (!(f.Flags & feOwnAccess)) h_.InheritedACL(f.Path, f.ACL, f.ACLCount);
    }
  }
  // The display matters only for showing instruments, so a section without an instruments list is
  // accepted whatever the display is.
  if (!h_.Instruments.empty() && !CheckDisplay()) return false;
  FindEvents();
  // Last, when the paths, cache times and access lists of the entries are final.
  if (Running()) h_.RegisterFileEntries();
  return true;
}

// Splits a found file's full path into the root directory (with its
// trailing separator) and the file's name.
void CSectionReader::SplitIndexPath(const char* full) {
  // Finds the character after the last separator. For "C:\web\index.htm" name points 7 characters
  // in, so the last index to copy is 6, the separator itself. RootDir becomes "C:\web\" and
  // IndexFile "index.htm".
  const char* name = full;
  for (const char* p = full; *p != '\0'; ++p)
    if (IsSeparator(*p)) name = p + 1;
  rtbase::StrAssign(kPathHigh, h_.RootDir, DWORD(name - full) - 1, full);
  // Without a separator there is no directory part, so the root directory is set to empty text
  // whatever the line above has put there.
  if (name == full) h_.RootDir[0] = '\0';
  rtbase::StrAssign(kPathHigh, h_.IndexFile, kPathHigh, name);
}

// Settles where "/" leads. A page whose path is a lone separator wins over any index file.
// Otherwise the file is looked for in one of four ways, depending on which of root_dir and
// index_file were written, and the result is split back into RootDir and IndexFile.
bool CSectionReader::LocateIndex() {
  const bool running = Running();
  qk_comp::CQKRed* red = h_.PRed;
  for (const TPageItem& p : h_.Pages) {
    // Matches a path of exactly one character that is a separator; "\" and "/" both count, because
    // a syntax check has not normalised the path.
    if (!(p.Path[1] == '\0' && IsSeparator(p.Path[0]))) continue;
    // The index page is a procedure's.
    if (!(h_.Flags & hfNoIndexFile)) {
      // An index_file key has no effect beside such a page, so its author is warned and the name
      // is cleared. This is no error, and the section is still read to its end.
      h_.AddCompileWarning(msIndexIsPage.High, msIndexIsPage.Text);
      h_.IndexFile[0] = '\0';
    }
    if (!(h_.Flags & hfNoRootDir)) {
      if (running && red != nullptr) {
        char full[kPathHigh + 1] = "";
        red->FullPath(kPathHigh, h_.RootDir, kPathHigh, full);
        const DWORD n = rtbase::StrLength(kPathHigh, full);
        // RootDir is kept with a trailing separator, as SplitIndexPath also leaves it. The test
        // against kPathHigh makes sure that both the separator and the new terminator fit into the
        // buffer.
        if (n > 0 && !IsSeparator(full[n - 1]) && n < kPathHigh) full[n] = kBackslash, full[n + 1] = '\0';
        rtbase::StrAssign(kPathHigh, h_.RootDir, kPathHigh, full);
      }
    } else {
      h_.AddCompileWarning(msNoRootDir.High, msNoRootDir.Text);
      // With neither a directory nor an index file to go by, the instrument is marked as having no
      // root. The pages still work, so a warning is enough.
      h_.Flags |= hfNoRoot;
    }
    return true;
  }
  if (!running) {
    // A syntax check alone leaves the index file as written.
    return true;
  }
  // The searches below all go through the redirection; without one the settings stay as written.
  if (red == nullptr) return true;
  char found[kPathHigh + 1] = "";
  const bool haveRoot = !(h_.Flags & hfNoRootDir);
  const bool haveIndex = !(h_.Flags & hfNoIndexFile);
  char root[kPathHigh + 1] = "";
  if (haveRoot) {
    red->FullPath(kPathHigh, h_.RootDir, kPathHigh, root);
    const DWORD n = rtbase::StrLength(kPathHigh, root);
    // The trailing separator is removed so that the root compares equal to a directory cut off
    // before its last separator, as done below: "C:\web\" becomes "C:\web".
    if (n > 0 && IsSeparator(root[n - 1])) root[n - 1] = '\0';
  }
  if (haveIndex) {
    // A colon counts too, since a name such as "C:index.htm" names a drive without containing a
    // separator.
    const bool hasDirectory = std::strchr(h_.IndexFile, kBackslash) != nullptr ||
                              std::strchr(h_.IndexFile, kSlash) != nullptr ||
                              std::strchr(h_.IndexFile, kColon) != nullptr;
    if (haveRoot) {
      const char* name = h_.IndexFile;
      if (hasDirectory) {
        char full[kPathHigh + 1] = "";
        red->FullPath(kPathHigh, h_.IndexFile, kPathHigh, full);
        char* last = full;
        for (char* p = full; *p != '\0'; ++p)
          if (IsSeparator(*p)) last = p;
        *last = '\0';
        // An index file given with its own directory is accepted only if that directory is
        // root_dir. Both sides have been through FullPath first, so two spellings that it resolves
        // to the same text agree.
        if (std::strcmp(full, root) != 0) return Say(high_, err_, msPathsDiffer);
        // Keeps the part after the last separator or colon, which is then joined to the root like
        // a plain name.
        for (const char* p = h_.IndexFile; *p != '\0'; ++p)
          if (IsSeparator(*p) || *p == kColon) name = p + 1;
      }
      char joined[kPathHigh + 1] = "";
      red->JoinPath(kPathHigh, joined, kPathHigh, root, kPathHigh, name);
      if (!rtbase::FileExists(kPathHigh, joined)) return Say(high_, err_, msIndexNotInRed);
      rtbase::StrAssign(kPathHigh, found, kPathHigh, joined);
    } else if (!red->Locate(kPathHigh, h_.IndexFile, kPathHigh, found)) {
      return Say(high_, err_, msIndexNotInRed);
    }
  } else if (haveRoot) {
    bool any = false;
    // The first existing file wins: if the root holds both index.html and default.htm, index.html
    // is taken. Finding none is an error, not a warning.
    for (const char* name : kDefaultIndexFiles) {
      char joined[kPathHigh + 1] = "";
      red->JoinPath(kPathHigh, joined, kPathHigh, root, kPathHigh, name);
      if (rtbase::FileExists(kPathHigh, joined)) {
        rtbase::StrAssign(kPathHigh, found, kPathHigh, joined);
        any = true;
        break;
      }
    }
    if (!any) return Say(high_, err_, msDefaultIndexNotInRoot);
  } else {
    // The order of names comes before the order of directories: "index.htm" is looked up through
    // the whole redirection before "index.html" is tried at all.
    bool any = false;
    for (const char* name : kDefaultIndexFiles)
      if (red->Locate(kPathHigh, name, kPathHigh, found)) {
        any = true;
        break;
      }
    if (!any) return Say(high_, err_, msDefaultIndexNotInRed);
  }
  // In the redirection's own form (as root_dir is kept).
  char full[kPathHigh + 1] = "";
  red->FullPath(kPathHigh, found, kPathHigh, full);
  SplitIndexPath(full);
  return true;
}

// Refuses displays whose pixels have a depth not listed in kCaptureDepths, or that are spread over
// several colour planes. The information context suffices because the display is only queried, not
// drawn on, and it is released before the results are judged so that no return leaves it open.
bool CSectionReader::CheckDisplay() {
  w32::HDC display = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  const int bits = w32::GetDeviceCaps(display, w32::BITSPIXEL);
  const int planes = w32::GetDeviceCaps(display, w32::PLANES);
  if (display != nullptr) w32::DeleteDC(display);
  bool depthOk = false;
  for (int d : kCaptureDepths) depthOk = depthOk || bits == d;
  if (!depthOk) return Say(high_, err_, msCaptureColors);
  if (planes > 1) return Say(high_, err_, msCapturePlanes);
  return true;
}

void CSectionReader::FindEvents() {
  char declared[kSignatureHigh + 1] = "";
  DWORD id = h_.GetIdOfName(kOnFormData.High, kOnFormData.Text, true, kSignatureHigh, declared);
  // An id counts as an event procedure if the name was found and the id lies at or above
  // kProcedureMethodBase. Otherwise the stored value says that there is no such event. The same
  // rule serves both events.
  h_.OnFormDataId = id == qk_vinst::kNoMethod || id < qk_vinst::kProcedureMethodBase ? qk_vinst::kNoEventProcedure : INT(id);
  id = h_.GetIdOfName(kOnPostFile.High, kOnPostFile.Text, true, kSignatureHigh, declared);
  h_.OnPostFileId = id == qk_vinst::kNoMethod || id < qk_vinst::kProcedureMethodBase ? qk_vinst::kNoEventProcedure : INT(id);
}

}  // namespace

// --- The instrument's part ---------------------------------------------------------------------------------

bool CHttpd::ReadSelf(DWORD high, char* err) {
  // The part common to all instruments is read first, then the own settings are reset, and only
  // then is the section read. The reset has to come before the reader, which appends to the lists
  // and relies on flags such as hfNoRootDir being in their initial state.
  if (!CInstrument::ReadSelf(high, err)) return false;
  ResetSettings();
  CSectionReader reader(*this, high, err);
  return reader.Read();
}

// Rewrites the path in place, turning "/" into "\" and "%" with two hex digits into one character:
// "/a%20b" becomes "\a b". The result is never longer than the input, so the write position cannot
// overtake the read position.
void CHttpd::NormalizePath(DWORD high, char* path) {
  DWORD out = 0;
  for (DWORD in = 0; in <= high && path[in] != '\0'; ++in) {
    char c = path[in];
    if (c == kSlash) {
      c = kBackslash;
    } else if (c == '%' && in + 2 <= high && path[in + 1] != '\0' && path[in + 2] != '\0') {
      const int hi = HexDigit(path[in + 1]), lo = HexDigit(path[in + 2]);
      if (hi >= 0 && lo >= 0) {
        c = char(hi * 16 + lo);
        in += 2;
      }
    }
    path[out++] = c;
  }
  // Text that fills the whole capacity has no room for a terminator and keeps none; its length is
  // then given by high.
  if (out <= high) path[out] = '\0';
}

// The longest matching folder path decides. For "\docs\private\a.htm", with lists on "\docs\" and
// "\docs\private\", the second one applies. The caller receives a pointer to a list still owned by
// the folder or the instrument and must not free it.
void CHttpd::InheritedACL(const char* path, qk_comp::TACL*& acl, DWORD& count) const {
  const TFolderItem* best = nullptr;
  std::size_t bestLength = 0;
  const std::size_t n = std::strlen(path);
  for (const TFolderItem& f : Folders) {
    // A folder without a list of its own passes nothing on: the search goes
    // on to shorter prefixes and the instrument's own list.
    if (f.ACL == nullptr) continue;
    const std::size_t m = std::strlen(f.Path);
    // A folder must be shorter than the path, so an equal path does not match. Since bestLength
    // starts at 0, a folder with an empty path matches nothing, and of two equally long matches
    // the earlier stays.
    if (m < n && m > bestLength && std::strncmp(f.Path, path, m) == 0) {
      best = &f;
      bestLength = m;
    }
  }
  acl = best != nullptr ? best->ACL : PACL;
  count = best != nullptr ? best->ACLCount : ACLCount;
}

void CHttpd::ResetSettings() {
  // The server is shut down and deleted before the lists, trees and access lists below are
  // released, so it no longer exists while they disappear.
  if (PServer != nullptr) {
    PServer->Done();
    delete PServer;
    PServer = nullptr;
  }
  EmptyDocumentCache();
  RootDir[0] = '\0';
  IndexFile[0] = '\0';
  Connections = kDefaultConnections;
  Port = kDefaultPort;
  Address = kAnyAddress;
  AddressText[0] = '\0';
  CacheTime = kDefaultCacheTime;
  Flags = kResetFlags;
  // -1 marks a key that has not been read; Key puts the tape offset in its place.
  RootDirPosition = IndexFilePosition = ConnectionsPosition = PortPosition = AddressPosition = CacheTimePosition = -1;
  RootDirConst = IndexFileConst = ConnectionsConst = PortConst = CacheTimeConst = qk_vinst::kLiteralConst;
  // The loops release what the items point to while the items still exist; the vectors are cleared
  // afterwards. An item type that gains an owned pointer needs its release added here.
  for (TExpressionItem& e : Expressions) FreeExpression(e.Expression);
  for (TCallItem& c : Calls) FreeExpression(c.Call);
  for (TPageItem& p : Pages) FreeExpression(p.Call);
  for (TReceiversItem& r : Receivers) r.Receivers.DisposeList();
  for (TFormItem& f : Forms) {
    // A form holds both an index expression and a pending value, and the two are released by
    // different functions.
    FreeExpression(f.Index);
    qk_def::DoneValue(&f.Pending);
  }
  for (TFormReceiversItem& r : FormReceivers) r.Receivers.DisposeList();
  for (TFormCallItem& c : FormCalls) FreeExpression(c.Call);
  for (TFileEntry& f : Files)
    if (f.Flags & feOwnAccess) qk_comp::FreeACL(f.ACL, f.ACLCount, PCompiler);
  for (TFolderItem& f : Folders)
    if (f.ACL != nullptr) qk_comp::FreeACL(f.ACL, f.ACLCount, PCompiler);
  Expressions.clear();
  Calls.clear();
  Pages.clear();
  Instruments.clear();
  Receivers.clear();
  Forms.clear();
  FormReceivers.clear();
  FormCalls.clear();
  Files.clear();
  Folders.clear();
  OnFormDataId = OnPostFileId = qk_vinst::kNoEventProcedure;
}

}  // namespace vi_websrv
