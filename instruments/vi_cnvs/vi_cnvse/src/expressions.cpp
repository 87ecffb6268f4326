// The expression table of a draw instrument: entries by address, the text
// index of shared entries, reference counts, cached values, checks and the
// stream forms of expression references.
#include "vi_cnvse/expressions.h"

#include <cmath>
#include <cstring>

#include "dbgcon/dbgcon.h"
#include "qk_comp/compiler.h"
#include "qk_comp/module.h"
#include "qk_expr/convert.h"
#include "qk_tool/expressions.h"
#include "qk_tool/module.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/module.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_cnvso/stream_format.h"
#include "vi_cnvso/stream_text.h"
#include "views/vstream.h"

namespace vi_cnvse {

namespace {

constexpr char kCheckFailed[] = "CheckExpressionInfo FALSE:";

// A key of the text index that only compares by text (the lookup helper).
class TTextProbe : public vtree::CAVLTreeElem2 {
 public:
  // Borrowed, never freed: it points at the caller's buffer. Length here leaves the terminator
  // out, while TExprKey::Length counts it.
  const char* Text = nullptr;
  DWORD Length = 0;
  INT Compare1(vtree::CAVLTreeElem2* other) override;
};

// Bytes as unsigned values; a proper beginning of a text sorts first.
INT CompareTexts(const char* a, DWORD na, const char* b, DWORD nb) {
  const DWORD n = na < nb ? na : nb;
  for (DWORD i = 0; i < n; ++i) {
    // With a signed char, bytes from 0x80 up would turn negative and sort before the ASCII
    // letters.
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

INT TTextProbe::Compare1(vtree::CAVLTreeElem2* other) {
  const auto* k = static_cast<TExprKey*>(other);
  // For "ab" the key holds Length 3 and the probe 2, hence the minus one. The zero test keeps an
  // empty key from wrapping to a huge unsigned length.
  return CompareTexts(Text, Length, k->Text, k->Length ? k->Length - 1 : 0);
}

// Texts are compared without their terminators, so that "ab" sorts before
// "abc".
DWORD TextLength(const char* text) { return DWORD(std::strlen(text)); }

}  // namespace

// --- Entries and keys ---------------------------------------------------------------------

INT TExprEntry::Compare(vtree::CAVLTreeElem* other) {
  // The sign runs opposite to TExprKey::Compare2. Entries and keys live in separate trees, so each
  // order only has to agree with itself.
  const auto a = reinterpret_cast<std::uintptr_t>(this);
  const auto b = reinterpret_cast<std::uintptr_t>(other);
  return a == b ? 0 : (b < a ? -1 : 1);  // −1 when the other lies lower
}

// Ends only the cached value. The expression must be freed through the instrument, which an entry
// does not know, so Release and Clear do that before the entry goes.
void TExprEntry::Done() {
  if (Value.Type == qk_def::vtString) qk_def::DoneValue(&Value);
  Value.Type = 0;
}

INT TExprKey::Compare1(vtree::CAVLTreeElem2* other) {
  const auto* k = static_cast<TExprKey*>(other);
  return CompareTexts(Text, Length ? Length - 1 : 0, k->Text, k->Length ? k->Length - 1 : 0);
}

INT TExprKey::Compare2(vtree::CAVLTreeElem2* other) {
  const auto a = reinterpret_cast<std::uintptr_t>(Entry);
  const auto b = reinterpret_cast<std::uintptr_t>(static_cast<TExprKey*>(other)->Entry);
  return a == b ? 0 : (a < b ? -1 : 1);
}

// Frees the text alone; the entry belongs to the table and may outlive its key.
void TExprKey::Done() {
  if (Text) rtbase::StorageFree(Text);
  Text = nullptr;
}

// --- The table ----------------------------------------------------------------------------

void CDrawExpressions::SetSharing(bool on) {
  // A switch with entries present would break Release: entries made without sharing have no key,
  // and with sharing turned off Release would leave the keys of freed entries in the index.
  if (count == 0) Sharing = on;
}

void CDrawExpressions::Rebuild(TExprEntry* entry, DWORD high, char* text) {
  // Emptied first, so that a missing entry, expression or instrument reads as "".
  text[0] = '\0';
  if (Instrument && entry && entry->Expression) Instrument->RebuildExpression(entry->Expression, high, text);
}

TExprEntry* CDrawExpressions::NewEntry(qk_expr::TExprTreeRecord* expression) {
  auto* e = utilkit::StorageNew<TExprEntry>();
  e->Expression = expression;
  // This first reference belongs to the caller.
  e->References = 1;
  // Decided once, when the entry is made. Valid still starts at 0, so a constant is evaluated on
  // first use and then kept.
  e->Keep = Instrument && Instrument->PCompiler && Instrument->PCompiler->IsConstantExpression(expression);
  Insert(e);
  return e;
}

// On true the table has taken the expression over, and the caller must not use its pointer again:
// with a shared match the tree passed in is already freed.
bool CDrawExpressions::AddExpression(qk_expr::TExprTreeRecord* expression, TExprEntry*& entry) {
  entry = nullptr;
  if (!expression) return false;
  // Each call gets an entry of its own here, and nothing is added to the text index.
  if (!Sharing) {
    entry = NewEntry(expression);
    return true;
  }
  char text[kExpressionTextHigh + 1];
  text[0] = '\0';
  if (Instrument) Instrument->RebuildExpression(expression, kExpressionTextHigh, text);
  const DWORD n = TextLength(text);
  // Also the way out when there is no instrument, since the text then stays empty.
  if (n == 0) return false;
  TTextProbe probe;
  probe.Text = text;
  probe.Length = n;
  vtree::CAVLTreeElem2* found = nullptr;
  if (TextIndex.Find1(&probe, found) && found) {
    entry = static_cast<TExprKey*>(found)->Entry;
    ++entry->References;
    // The entry found already holds an equal tree, so the new one is surplus. Instrument cannot be
    // null here: only it could have produced a text with n above 0.
    Instrument->FreeExpression(expression);
    return true;
  }
  entry = NewEntry(expression);
  auto* key = utilkit::StorageNew<TExprKey>();
  void* p = nullptr;
  // The text is copied because the buffer is on the stack. For "a+b", n is 3, four bytes are
  // allocated and Length becomes 4.
  rtbase::StorageAllocate(p, n + 1);
  key->Text = static_cast<char*>(p);
  std::memcpy(key->Text, text, n + 1);
  key->Length = n + 1;
  key->Entry = entry;
  TextIndex.Insert(key);
  return true;
}

bool CDrawExpressions::AddExpressionText(DWORD high, const char* text, TExprEntry*& entry) {
  entry = nullptr;
  if (!Instrument || !text || rtbase::StrLength(high, text) == 0) return false;
  qk_expr::TExprTreeRecord* tree = nullptr;
  DWORD type = qk_tool::kAnyExpressionType;
  qk_vinst::TErrorRecord error;
  if (!qk_tool::ReadExpressionString(high, text, Instrument, Instrument->PCompiler, tree, type, error) || !tree) {
    // A failed parse may still have handed back a tree, which is ours to free.
    if (tree) Instrument->FreeExpression(tree);
    if (Instrument->PCompiler)
      Instrument->PCompiler->AddCompileError(-1, sizeof Instrument->Name.Text - 1, Instrument->Name.Text,
                                             sizeof error.Message - 1, error.Message);
    return false;
  }
  // A refused tree is still owned here; entry is then null and the result false.
  if (!AddExpression(tree, entry)) Instrument->FreeExpression(tree);
  return entry != nullptr;
}

// There are three outcomes: false with no entry on an error, true with no entry when the source
// holds no expression, and true with an entry that carries one reference for the caller.
bool CDrawExpressions::ReadExpression(DWORD high, char* err, TExprEntry*& entry, DWORD type) {
  entry = nullptr;
  if (!Instrument) return false;
  qk_expr::TExprTreeRecord* tree = nullptr;
  if (!Instrument->ReadExpression(high, err, tree, type)) return false;
  if (!tree) return true;
  if (AddExpression(tree, entry)) return true;
  Instrument->FreeExpression(tree);
  return false;
}

bool CDrawExpressions::GetExpressionText(TExprEntry* entry, DWORD high, char* text) {
  text[0] = '\0';
  if (!entry || !Instrument || !entry->Expression) return false;
  Instrument->RebuildExpression(entry->Expression, high, text);
  return true;
}

// With sharing the same entry comes back with one more reference. Without it the tree is copied
// into a new entry, which has its own count and cached value.
TExprEntry* CDrawExpressions::CloneReference(TExprEntry* entry) {
  if (!entry || !Instrument) return nullptr;
  if (Sharing) {
    ++entry->References;
    return entry;
  }
  if (!entry->Expression) return nullptr;
  qk_expr::TExprTreeRecord* copy = Instrument->CopyExpression(entry->Expression);
  TExprEntry* result = nullptr;
  if (copy && !AddExpression(copy, result)) Instrument->FreeExpression(copy);
  return result;
}

void CDrawExpressions::Release(TExprEntry*& entry) {
  if (!entry || !Instrument) return;
  TExprEntry* e = entry;
  // The caller's pointer is cleared before anything else, so releasing the same variable twice
  // does no harm. With two references the first Release only lowers the count to 1; the second
  // frees the entry.
  entry = nullptr;
  if (e->References > 1) {
    --e->References;
    return;
  }
  if (Sharing) {
    TExprKey probe;
    // Only Entry is set, because Extract2 searches by entry address. The key has to leave the
    // index before its entry is freed, or a later text lookup would return a dead entry.
    probe.Entry = e;
    vtree::CAVLTreeElem2* key = nullptr;
    if (TextIndex.Extract2(&probe, key) && key) {
      key->Done();
      rtbase::StorageFree(key);
    }
  }
  // Must come before Delete, as the entry's Done does not free the expression.
  Instrument->FreeExpression(e->Expression);
  Delete(e);
}

void CDrawExpressions::Evaluate(TExprEntry* entry, DWORD type, qk_def::TValue& value) {
  qk_def::InitValue(&value);
  // Every early return below leaves the caller with this "no value" type.
  value.Type = kTypeNoValue;
  if (!Instrument || !entry || !entry->Expression) return;
  if (!entry->Valid) {
    // A cached string owns storage, which must be given back before the value is overwritten.
    if (entry->Value.Type == qk_def::vtString) qk_def::DoneValue(&entry->Value);
    entry->Value = qk_def::TValue{};
    entry->Value.Type = kTypeNoValue;
    Instrument->EvaluateExpression(entry->Expression, type, entry->Value);
    // Set even when the evaluation gave no value, so a failing expression is not run again until
    // InvalidateAll.
    entry->Valid = 1;
  }
  // The cache holds one value, whatever type it was evaluated for. A valid value of another type
  // is neither converted nor evaluated again; the caller gets type 1.
  if (type != kTypeAny && entry->Value.Type != type) return;
  qk_def::CopyValue(&value, entry->Value);
}

void CDrawExpressions::EvaluateValue(TExprEntry* entry, qk_def::TValue& value) { Evaluate(entry, kTypeAny, value); }

bool CDrawExpressions::EvaluateInt(TExprEntry* entry, std::int32_t& out) {
  if (!Instrument || !entry || !entry->Expression) return false;
  qk_def::TValue v{};
  EvaluateValue(entry, v);
  // The output is left untouched when there is no value.
  if (v.Type == kTypeNoValue) return false;
  if (v.Type == qk_def::vtLongReal) {
    const double x = v.LongReal;
    // Limits come before the cast, because converting a double outside the 32-bit range is
    // undefined. So 3e9 gives 2147483647, while 2.9 gives 2 and -2.9 gives -2.
    if (x >= 2147483647.0)
      out = 2147483647;
    else if (x <= -2147483648.0)
      out = std::int32_t(0x80000000u);
    else
      out = std::int32_t(std::trunc(x));
  } else {
    out = qk_expr::ValueToInt32(v);
  }
  qk_def::DoneValue(&v);
  return true;
}

void CDrawExpressions::InvalidateAll() {
  vtree::CAVLTreeElem* e = nullptr;
  GetFirst(e);
  while (e) {
    auto* x = static_cast<TExprEntry*>(e);
    // Only the flag drops; the old value stays in the entry until the next Evaluate replaces it.
    if (!x->Keep) x->Valid = 0;
    if (!GetNext(e, e)) break;
  }
}

bool CDrawExpressions::SameExpression(TExprEntry* a, TExprEntry* b) {
  // Two null entries count as the same; one null entry differs from any other.
  if (a == b) return true;
  if (!a || !b) return false;
  char ta[kExpressionTextHigh + 1];
  char tb[kExpressionTextHigh + 1];
  Rebuild(a, kExpressionTextHigh, ta);
  Rebuild(b, kExpressionTextHigh, tb);
  return std::strcmp(ta, tb) == 0;
}

// The type goes in and out: 13 on entry is replaced by the expression's own type, and any other
// value must equal it. An expression whose own type is 13 never matches.
bool CDrawExpressions::MatchType(TExprEntry* entry, DWORD& type) {
  if (!entry || !entry->Expression || !Instrument || !Instrument->PCompiler) return false;
  const DWORD t = Instrument->PCompiler->GetExpressionType(entry->Expression);
  if (type == kTypeAny) type = t;
  if (t == kTypeAny) return false;
  return t == type;
}

bool CDrawExpressions::CheckExpression(TExprEntry* entry, DWORD allowed) {
  if (!entry || !entry->Expression || !Instrument || !Instrument->PCompiler) return false;
  DWORD info = 0;
  Instrument->PCompiler->GetExpressionInfo(entry->Expression, info, Instrument);
  info &= kCheckInfoMask;
  // True when info has no bit outside allowed. Info 5 with allowed 7 gives 7 and passes; info 9
  // gives 15 and fails.
  const bool ok = (info | allowed) == allowed;
  if (!ok) {
    char text[kExpressionTextHigh + 1];
    Rebuild(entry, kExpressionTextHigh, text);
    dbgcon::WriteStr(kCheckFailed);
    dbgcon::WriteStrN(kExpressionTextHigh, text);
    dbgcon::WriteLn();
  }
  return ok;
}

void CDrawExpressions::Clear() {
  // The index goes first, since its keys point at the entries. The expressions follow while the
  // entries still exist, and the entries come last.
  TextIndex.DisposeTree();
  vtree::CAVLTreeElem* e = nullptr;
  GetFirst(e);
  while (e) {
    auto* x = static_cast<TExprEntry*>(e);
    if (x->Expression) {
      if (Instrument)
        Instrument->FreeExpression(x->Expression);
    }
    x->Expression = nullptr;
    if (!GetNext(e, e)) break;
  }
  DisposeTree();
}

// --- Stream forms -------------------------------------------------------------------------

bool CDrawExpressions::WriteReferenceText(vstream::CStream& stream, TExprEntry* entry, DWORD mode) {
  // A null entry is written as an empty string, which reads back as no entry.
  if (mode == kModeBound) {
    char text[kExpressionTextHigh + 1];
    Rebuild(entry, kExpressionTextHigh, text);
    return vi_cnvso::WriteStreamString(stream, vi_cnvso::kExpressionTextHigh, text);
  }
  if (mode == kModeUnbound) stream.WrCard32(0);
  return stream.IOresult() == 0;
}

bool CDrawExpressions::ReadReferenceText(vstream::CStream& stream, DWORD version, TExprEntry*& entry, DWORD mode) {
  entry = nullptr;
  if (mode == kModeBound) {
    char text[vi_cnvso::kExpressionTextHigh + 1];
    if (!vi_cnvso::ReadStreamString(stream, version, vi_cnvso::kExpressionTextHigh, text)) return false;
    // The result is not looked at: a text that does not parse leaves entry null, but the string
    // has been consumed and the stream can be read on.
    if (text[0]) AddExpressionText(vi_cnvso::kExpressionTextHigh, text, entry);
    return true;
  }
  if (mode == kModeUnbound) return vi_cnvso::SkipStreamString(stream);
  // Other modes read nothing, just as WriteReferenceText writes nothing for them.
  return true;
}

bool CDrawExpressions::WriteReference(vstream::CStream& stream, TExprEntry* entry, DWORD flags, DWORD mode) {
  // The word is written in every mode, as zero when not bound, so that the reader finds the text
  // at the same place.
  stream.WrCard32(mode == kModeBound ? flags : 0);
  if (stream.IOresult() != 0) return false;
  return WriteReferenceText(stream, entry, mode);
}

bool CDrawExpressions::ReadReference(vstream::CStream& stream, DWORD version, TExprEntry*& entry, DWORD& flags,
                                     DWORD mode) {
  entry = nullptr;
  flags = 0;
  if (version >= vi_cnvso::kVersionFlagsWord) {
    std::uint8_t b[4];
    // Consumed in every mode to reach the text behind it, but stored only when bound. The lowest
    // byte comes first: 10 00 04 00 in hex gives 0x00040010.
    if (stream.RdBin(4, b, 4) != 4) return false;
    if (mode == kModeBound) flags = DWORD(b[0]) | DWORD(b[1]) << 8 | DWORD(b[2]) << 16 | DWORD(b[3]) << 24;
  }
  return ReadReferenceText(stream, version, entry, mode);
}

// --- Module -------------------------------------------------------------------------------

void Init_() {
  static bool done = false;
  if (done) return;
  // Set before the calls, so that a module which comes back here during its own start-up returns
  // at once.
  done = true;
  qk_vinst::Init_();
  qk_comp::Init_();
  qk_tool::Init_();
  dbgcon::Init_();
}

// The argument is rounded to 32 bits before the double function sees it, so results can differ
// from std::cos on the unrounded double.
double CosF(float x) { return std::cos(double(x)); }
double SinF(float x) { return std::sin(double(x)); }
double ArcTan2F(float y, float x) { return std::atan2(double(y), double(x)); }

}  // namespace vi_cnvse
