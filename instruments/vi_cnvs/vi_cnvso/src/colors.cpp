// Patterns, pen styles and colour records: the source forms, evaluation,
// comparison, copies and the stream payload.
#include "vi_cnvso/colors.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "qk_err/messages.h"
#include "qk_tool/colors.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvso/stream_text.h"
#include "views/vstream.h"

namespace vi_cnvso {

namespace {

// --- The pattern table ----------------------------------------------------------------------

// The 8 × 8 ordered dither: a pattern of n dots sets the pixels whose rank
// is below n, so that each density holds the pixels of the thinner ones.
constexpr std::uint8_t kRank[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

// n runs from 0 to 64. The leftmost pixel is the top bit, so Dots(4) takes ranks 0 to 3, which lie
// at columns 0 and 4 of rows 0 and 4: these rows become 0x88 and the other six stay 0.
constexpr vgr::TPattern Dots(int n) {
  vgr::TPattern p;
  for (int y = 0; y < 8; ++y) {
    std::uint8_t row = 0;
    for (int x = 0; x < 8; ++x)
      if (kRank[y][x] < n) row |= std::uint8_t(0x80 >> x);
    p.Rows[y] = row;
  }
  return p;
}

constexpr vgr::TPattern Rows(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, std::uint8_t e,
                             std::uint8_t f, std::uint8_t g, std::uint8_t h) {
  vgr::TPattern p;
  const std::uint8_t r[8] = {a, b, c, d, e, f, g, h};
  for (int i = 0; i < 8; ++i) p.Rows[i] = r[i];
  return p;
}

// 0 full, 1 empty, 2 to 16 dots in steps of 1/16, then the hatches, each
// named one (even index) after a denser one without keyword.
constexpr std::array<vgr::TPattern, kPatternCount> MakeTable() {
  std::array<vgr::TPattern, kPatternCount> t{};
  t[0] = Dots(64);
  t[1] = Dots(0);
  // Index i holds i - 1 sixteenths of the 64 pixels: i = 2 gives 4 dots (dot6), i = 9 gives 32
  // (dot50), i = 16 gives 60 (dot94).
  for (int i = 2; i <= 16; ++i) t[std::size_t(i)] = Dots(4 * (i - 1));
  t[17] = Rows(0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0);                          // dense horizontal
  t[18] = Rows(0xFF, 0, 0, 0, 0xFF, 0, 0, 0);                                // hline
  t[19] = Rows(0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA);              // dense vertical
  t[20] = Rows(0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88);              // vline
  t[21] = Rows(0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88);              // dense "/"
  t[22] = Rows(0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80);              // slash
  t[23] = Rows(0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11);              // dense "\"
  t[24] = Rows(0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01);              // bkslash
  t[25] = Rows(0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA);              // dense cross
  t[26] = Rows(0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88);              // cross
  t[27] = Rows(0x99, 0x66, 0x66, 0x99, 0x99, 0x66, 0x66, 0x99);              // dense diagonal cross
  t[28] = Rows(0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81);              // xcross
  return t;
}
constexpr std::array<vgr::TPattern, kPatternCount> kPatterns = MakeTable();

// Index points into kPatterns and is not the entry's place in the name list: "hline" is the 18th
// name and stands for pattern 18, since 17 has no keyword. Patterns 17, 19, 21, 23, 25 and 27
// cannot be reached by name.
struct TPatternName {
  const char* Name;
  DWORD Index;
};
// In the order AppendPatternText tries them.
constexpr TPatternName kPatternNames[] = {
    {"full", 0},   {"empty", 1},  {"dot6", 2},   {"dot12", 3},  {"dot19", 4},   {"dot25", 5},
    {"dot31", 6},  {"dot38", 7},  {"dot44", 8},  {"dot50", 9},  {"dot56", 10},  {"dot62", 11},
    {"dot69", 12}, {"dot75", 13}, {"dot81", 14}, {"dot88", 15}, {"dot94", 16},  {"hline", 18},
    {"vline", 20}, {"slash", 22}, {"bkslash", 24}, {"cross", 26}, {"xcross", 28},
};

// --- Texts and streams ------------------------------------------------------------------------

constexpr char kChangeColor[] = "change_color";
constexpr char kEndChangeColor[] = "end_change_color";
// The reader takes both closing words, while WriteChangeColor writes the short one.
constexpr char kEnd[] = "end";
constexpr char kFalse[] = "false";
// Bytes an item of the change list takes at least: its colour and the
// length of its condition's text.
constexpr std::uint32_t kChangeItemMinSize = 8;

// The kind is tested first, so that another kind of token with the same text does not pass for the
// keyword. The comparison is case-sensitive.
bool IsIdentifier(const vtape::TToken& t, const char* word) {
  return t.Kind == vtape::tkIdentifier && std::strcmp(t.Text, word) == 0;
}

// The item keeps the reference it is given and takes no further one. A caller that wants to keep
// its own must clone it first, as CopyTo does.
CColorChange* NewChange(vi_cnvse::TExprEntry* condition, DWORD color) {
  auto* c = utilkit::StorageNew<CColorChange>();
  c->Condition = condition;
  c->Color = color;
  return c;
}

// Tested before Expressions is used, since a record may be handled without an instrument or by one
// that has no table.
bool HasTable(vi_cnvs::CDrawHost* instrument) { return instrument && instrument->Expressions; }

// Version 1.x streams hold the design colour only.
bool OldColorForm(DWORD version) { return (version >> 16) == 1; }

}  // namespace

bool SamePattern(const vgr::TPattern& a, const vgr::TPattern& b) { return std::memcmp(a.Rows, b.Rows, 8) == 0; }

// high is the last index of line, one less than the size of the buffer, as with
// kExpressionTextHigh and its array of kExpressionTextHigh + 1.
void AppendText(DWORD high, char* line, const char* text) {
  rtbase::StrAppend(high, line, DWORD(std::strlen(text)), text);
}

// The result is false in every case, so that a reader can set the message and leave in one return
// statement. What err held before is replaced.
bool FailWith(DWORD high, char* err, const char* text) {
  rtbase::StrAssign(high, err, DWORD(std::strlen(text)), text);
  return false;
}

// An index of kPatternCount or above gives the full pattern instead of reading past the table. The
// reference points into the constant table and stays valid.
const vgr::TPattern& GetDrawPattern(DWORD index) { return kPatterns[index < kPatternCount ? index : 0]; }

// The pattern is left as it was when the name is unknown.
bool ReadPatternName(const char* name, vgr::TPattern& pattern) {
  for (const TPatternName& n : kPatternNames)
    if (std::strcmp(n.Name, name) == 0) {
      pattern = kPatterns[n.Index];
      return true;
    }
  return false;
}

// A pattern equal to a named one is written by its keyword, whatever form it was read from.
// Another one becomes its eight rows in decimal: the dense horizontal hatch gives "255, 0, 255, 0,
// 255, 0, 255, 0".
void AppendPatternText(const vgr::TPattern& pattern, DWORD high, char* line) {
  for (const TPatternName& n : kPatternNames)
    if (SamePattern(kPatterns[n.Index], pattern)) return AppendText(high, line, n.Name);
  for (int i = 0; i < 8; ++i) {
    // The longest piece is ", 255", five characters and the terminator.
    char number[8];
    std::snprintf(number, sizeof number, i ? ", %u" : "%u", unsigned(pattern.Rows[i]));
    AppendText(high, line, number);
  }
}

// The style number is the position in kPenStyleNames, so the order of that table must match the
// style codes. style is not touched when nothing is found.
bool FindPenStyleName(const char* name, DWORD& style) {
  for (DWORD i = 0; i < kPenStyleCount; ++i)
    if (std::strcmp(kPenStyleNames[i], name) == 0) {
      style = i;
      return true;
    }
  return false;
}

// --- The change list --------------------------------------------------------------------------

void CColorRecord::AddChange(vi_cnvse::TExprEntry* condition, DWORD color) {
  // A null condition adds no item but still creates the list. CopyTo, ReadChangeColor and
  // ReadStream call it that way before they append to Changes directly.
  if (!Changes) Changes = utilkit::StorageNew<vlist::CList>();
  if (condition) Changes->Append(NewChange(condition, color));
}

// The position of the walk is kept in the list, not by the caller. GetNextChange, SetCurrentChange
// and DeleteCurrentChange go on from it, so two walks over one record at a time would disturb each
// other. ClearChanges, FreeChanges and InvalidateExpressions use the same position.
bool CColorRecord::GetFirstChange(vi_cnvse::TExprEntry*& condition, DWORD& color) {
  vlist::CListElem* e = nullptr;
  if (!Changes || !Changes->GetFirst(e)) return false;
  // The cast holds because the items of this list are all made by NewChange.
  condition = static_cast<CColorChange*>(e)->Condition;
  color = static_cast<CColorChange*>(e)->Color;
  return true;
}

bool CColorRecord::GetNextChange(vi_cnvse::TExprEntry*& condition, DWORD& color) {
  vlist::CListElem* e = nullptr;
  if (!Changes || !Changes->GetNext(e)) return false;
  condition = static_cast<CColorChange*>(e)->Condition;
  color = static_cast<CColorChange*>(e)->Color;
  return true;
}

// Works on the item the last walk stopped at. The reference it held is overwritten without a
// Release, as no expression table is at hand here.
bool CColorRecord::SetCurrentChange(vi_cnvse::TExprEntry* condition, DWORD color) {
  vlist::CListElem* e = nullptr;
  if (!Changes || !Changes->GetCurrent(e)) return false;
  static_cast<CColorChange*>(e)->Condition = condition;
  static_cast<CColorChange*>(e)->Color = color;
  return true;
}

void CColorRecord::DeleteCurrentChange() {
  vlist::CListElem* e = nullptr;
  if (!Changes || !Changes->GetCurrent(e)) return;
  // The item is unlinked before its storage is freed, as the list would otherwise still point to
  // it. Its condition is not released here.
  Changes->Remove();
  rtbase::StorageFree(e);
}

bool CColorRecord::InsertChange(vi_cnvse::TExprEntry* condition, DWORD color) {
  // Unlike AddChange, this does not create a list, but it does accept a null condition.
  if (!Changes) return false;
  Changes->Insert(NewChange(condition, color));
  return true;
}

void CColorRecord::ClearChanges(vi_cnvs::CDrawHost* instrument) {
  // Without a table the references could not be given back, so the list then stays as it is.
  // FreeChanges, in contrast, drops the items in that case too.
  if (!HasTable(instrument) || !Changes) return;
  vlist::CListElem* e = nullptr;
  // The conditions are released while the items can still be reached; DisposeList comes after. The
  // empty list object itself stays for further use.
  for (bool ok = Changes->GetFirst(e); ok; ok = Changes->GetNext(e))
    instrument->Expressions->Release(static_cast<CColorChange*>(e)->Condition);
  Changes->DisposeList();
}

// Removes the items and the list object and leaves Changes null, so that a second call does
// nothing. The references are given back only if the instrument has a table; otherwise they are
// just dropped.
void CColorRecord::FreeChanges(vi_cnvs::CDrawHost* instrument) {
  if (!Changes) return;
  vlist::CListElem* e = nullptr;
  for (bool ok = Changes->GetFirst(e); ok; ok = Changes->GetNext(e)) {
    auto* c = static_cast<CColorChange*>(e);
    if (HasTable(instrument)) instrument->Expressions->Release(c->Condition);
    c->Condition = nullptr;
  }
  Changes->DisposeList();
  rtbase::StorageFree(Changes);
  Changes = nullptr;
}

// Only marks the conditions, except those with Keep set. Nothing is evaluated here, and Evaluated
// keeps the last colour until Evaluate runs again.
void CColorRecord::InvalidateExpressions() {
  if (!Changes) return;
  vlist::CListElem* e = nullptr;
  for (bool ok = Changes->GetFirst(e); ok; ok = Changes->GetNext(e)) {
    vi_cnvse::TExprEntry* c = static_cast<CColorChange*>(e)->Condition;
    if (c && !c->Keep) c->Valid = 0;
  }
}

// --- Evaluation and comparison ------------------------------------------------------------------

DWORD CColorRecord::Compute(vi_cnvs::CDrawHost* instrument) {
  // An override wins over the change list, and no condition is evaluated while it is set.
  if (Override != kNoColor) return Override;
  if (HasTable(instrument) && Changes) {
    // The first condition that holds decides, so the order of the items matters: with the
    // conditions false, true, true the second item's colour is returned. When none holds, the
    // design colour applies.
    for (vlist::CListElem* e = Changes->first; e; e = e->next) {
      auto* c = static_cast<CColorChange*>(e);
      qk_def::TValue v{};
      instrument->Expressions->Evaluate(c->Condition, vi_cnvse::kTypeAny, v);
      // Any type is accepted from the evaluation, and a result that is not Boolean counts as not
      // fulfilled. The answer is taken out before DoneValue finishes the value.
      const bool on = v.Type == qk_def::vtBoolean && v.Boolean;
      qk_def::DoneValue(&v);
      if (on) return c->Color;
    }
  }
  return Design;
}

DWORD CColorRecord::Evaluate(vi_cnvs::CDrawHost* instrument) {
  // The result is stored so that GetEffectiveColor can return it later without an instrument.
  Evaluated = Compute(instrument);
  return Evaluated;
}

bool CColorRecord::Reevaluate(vi_cnvs::CDrawHost* instrument) {
  // Evaluate overwrites Evaluated, so the old colour must be saved first. True tells the caller
  // that the colour has changed.
  const DWORD before = Evaluated;
  return Evaluate(instrument) != before;
}

// Evaluates nothing. A newly set Override shows at once, while a changed condition shows only
// after the next Evaluate. Before the first evaluation, with Evaluated still kNoColor, the design
// colour is returned.
DWORD CColorRecord::GetEffectiveColor() const {
  if (Override != kNoColor) return Override;
  if (Evaluated != kNoColor) return Evaluated;
  return Design;
}

// Compares what defines the colour: table entry, design colour and change list. Override and
// Evaluated are state of the moment and play no part.
bool CColorRecord::Equals(vi_cnvs::CDrawHost* instrument, const CColorRecord* other) {
  if (!other || TableEntry != other->TableEntry || Design != other->Design) return false;
  if (HasNoChanges() && other->HasNoChanges()) return true;
  if (!Changes || !other->Changes) return false;
  // Conditions can be compared only through the table. Without one, two records that both have a
  // list count as equal here.
  if (!HasTable(instrument)) return true;
  // The loop below ends with the shorter list, so a difference in length must be found before it.
  if (Changes->count != other->Changes->count) return false;
  // Items are compared pair by pair, since the same items in another order can give another
  // colour.
  for (vlist::CListElem *a = Changes->first, *b = other->Changes->first; a && b; a = a->next, b = b->next) {
    auto* x = static_cast<CColorChange*>(a);
    auto* y = static_cast<CColorChange*>(b);
    if (x->Color != y->Color) return false;
    if (!x->Condition || !y->Condition) {
      // At least one of the two is null here, so the pointers are equal only if both are.
      if (x->Condition != y->Condition) return false;
    } else if (!instrument->Expressions->SameExpression(x->Condition, y->Condition)) {
      return false;
    }
  }
  return true;
}

// A record without changes, or an instrument without a table, has nothing to check and passes. The
// first condition refused ends the check.
bool CColorRecord::CheckExpressions(vi_cnvs::CDrawHost* instrument, DWORD allowed) {
  if (!HasTable(instrument) || !Changes) return true;
  for (vlist::CListElem* e = Changes->first; e; e = e->next)
    if (!instrument->Expressions->CheckExpression(static_cast<CColorChange*>(e)->Condition, allowed)) return false;
  return true;
}

// --- Copies -------------------------------------------------------------------------------------

void CColorRecord::CopyTo(vi_cnvs::CDrawHost* instrument, CColorRecord* target) const {
  // Copying a record onto itself would free the very list that is to be copied.
  if (!target || target == this) return;
  // The old references of the target are given back before its list is replaced. Its Evaluated is
  // not copied, so the target needs an Evaluate of its own.
  target->FreeChanges(instrument);
  target->Design = Design;
  target->Override = Override;
  target->TableEntry = TableEntry;
  if (!instrument || !Changes) return;
  target->AddChange(nullptr, 0);
  for (vlist::CListElem* e = Changes->first; e; e = e->next) {
    auto* c = static_cast<CColorChange*>(e);
    // Each record needs a reference of its own, because each one releases its conditions
    // separately.
    vi_cnvse::TExprEntry* copy = HasTable(instrument) ? instrument->Expressions->CloneReference(c->Condition) : nullptr;
    target->Changes->Append(NewChange(copy, c->Color));
  }
}

// The caller owns the new record and gives it up through DeleteRecord.
CColorRecord* CColorRecord::Clone(vi_cnvs::CDrawHost* instrument) const {
  auto* r = utilkit::StorageNew<CColorRecord>();
  CopyTo(instrument, r);
  return r;
}

void DeleteRecord(CColorRecord* record) {
  if (!record) return;
  // With no instrument the conditions are not released. A record that still holds references must
  // first go through ClearChanges or FreeChanges with its instrument.
  record->FreeChanges(nullptr);
  rtbase::StorageFree(record);
}

// --- Source forms -------------------------------------------------------------------------------

bool CColorRecord::ReadChangeColor(vi_cnvs::CDrawHost* instrument, DWORD high, char* err) {
  // The old list goes first, even if no block follows: a colour read without change_color has no
  // changes.
  FreeChanges(instrument);
  if (!HasTable(instrument)) return false;
  vtape::TToken t;
  if (!instrument->ReadToken(high, err, t, true)) return false;
  // The token was only looked at, so it stays for the caller. A missing block is no error.
  if (!IsIdentifier(t, kChangeColor)) return true;
  if (!instrument->ReadToken(high, err, t, false)) return false;
  AddChange(nullptr, 0);
  for (;;) {
    vi_cnvse::TExprEntry* condition = nullptr;
    // The block has the form: change_color condition, colour; condition, colour; end. At least one
    // item is needed, as an expression is read straight after the keyword.
    if (!instrument->Expressions->ReadExpression(high, err, condition, qk_def::vtBoolean)) return false;
    // The item joins the list at once, so that a failure further on leaves
    // nothing unowned.
    auto* item = NewChange(condition, kDefaultColor);
    Changes->Append(item);
    DWORD color = 0;
    if (!instrument->ReadComma(high, err) || !instrument->ReadColor(high, err, color)) return false;
    item->Color = color;
    if (!instrument->ReadSemicolon(high, err)) return false;
    if (!instrument->ReadToken(high, err, t, true)) return false;
    // The closing word was only looked at and is taken now. Any other token starts the next item.
    if (IsIdentifier(t, kEndChangeColor) || IsIdentifier(t, kEnd)) return instrument->ReadToken(high, err, t, false);
  }
}

bool CColorRecord::WriteChangeColor(vi_cnvs::CDrawHost* writer, DWORD high, char* line, bool noSemicolon) {
  if (HasNoChanges()) return true;
  if (!HasTable(writer)) return false;
  // The keyword and the closing word stand 2 columns in from the caller's indent and the items 4.
  // The two steps are taken back one by one below.
  writer->AdjustIndent(2);
  writer->WriteIndentedLine(high, kChangeColor);
  writer->AdjustIndent(2);
  for (vlist::CListElem* e = Changes->first; e; e = e->next) {
    auto* c = static_cast<CColorChange*>(e);
    char text[vi_cnvse::kExpressionTextHigh + 1] = "";
    // A condition without text is written as "false", so that the item and its colour survive in a
    // form the reader accepts.
    if (!c->Condition || !writer->Expressions->GetExpressionText(c->Condition, vi_cnvse::kExpressionTextHigh, text))
      rtbase::StrAssign(vi_cnvse::kExpressionTextHigh, text, sizeof kFalse - 1, kFalse);
    rtbase::StrAssign(high, line, vi_cnvse::kExpressionTextHigh, text);
    AppendText(high, line, ", ");
    qk_tool::CreateColorString(c->Color, true, high, line);
    AppendText(high, line, ";");
    writer->WriteIndentedLine(high, line);
  }
  writer->AdjustIndent(-2);
  writer->WriteIndentedLine(high, noSemicolon ? "end" : "end;");
  writer->AdjustIndent(-2);
  // The line has been written out, so the caller starts the next one empty.
  line[0] = '\0';
  return true;
}

bool ReadColorSpec(vi_cnvs::CDrawHost* instrument, CColorRecord* record, DWORD high, char* err) {
  if (!instrument || !record) return false;
  vtape::TToken t;
  if (!instrument->ReadToken(high, err, t, true)) return false;
  DWORD color = 0;
  // An identifier that is no colour keyword is taken as the name of a colour table entry. The
  // token is only looked at, so that ReadColor can still read a plain colour from its start.
  if (t.Kind == vtape::tkIdentifier && !qk_tool::StringToColor(t.Length, t.Text, color)) {
    char name[vi_cnvs::kColorNameHigh + 1];
    // The name is copied before the next ReadToken, which fills t anew.
    rtbase::StrAssign(vi_cnvs::kColorNameHigh, name, t.Length, t.Text);
    if (!instrument->ReadToken(high, err, t, false)) return false;
    return instrument->CopyTableColorByName(vi_cnvs::kColorNameHigh, name, record, high, err);
  }
  // A colour written out cuts the record's tie to the table. Only this form can be followed by a
  // change_color block.
  record->TableEntry = nullptr;
  if (!instrument->ReadColor(high, err, color)) return false;
  record->Design = color;
  return record->ReadChangeColor(instrument, high, err);
}

bool AppendColorText(vi_cnvs::CDrawHost* instrument, const CColorRecord* record, bool append, DWORD high,
                     char* line) {
  // With append set, the text goes behind what the caller has already put in line.
  if (!append) line[0] = '\0';
  char name[vi_cnvs::kColorNameHigh + 1] = "";
  // The name of a table colour goes before its value. The result tells WriteColorValue which of
  // the two was written.
  if (instrument && instrument->GetTableColorName(record, vi_cnvs::kColorNameHigh, name)) {
    AppendText(high, line, name);
    return true;
  }
  qk_tool::CreateColorString(record->Design, true, high, line);
  return false;
}

bool WriteColorValue(vi_cnvs::CDrawHost* writer, CColorRecord* record, DWORD high, char* line, const char* terminator,
                     bool noSemicolon) {
  const bool named = AppendColorText(writer, record, true, high, line);
  // The line goes out without the terminator here, as the change_color block follows and brings
  // its own ending. For a named colour the name alone is written, without its changes.
  if (!named && !record->HasNoChanges()) {
    if (!HasTable(writer)) return false;
    writer->WriteIndentedLine(high, line);
    return record->WriteChangeColor(writer, high, line, noSemicolon);
  }
  AppendText(high, line, terminator);
  writer->WriteIndentedLine(high, line);
  line[0] = '\0';
  return true;
}

// --- Stream payload -------------------------------------------------------------------------

bool CColorRecord::WriteStream(vstream::CStream& stream, vi_cnvs::CDrawHost* instrument, bool bound) {
  // The payload is the design colour, the number of changes, then for each change its colour and
  // the text of its condition. ReadStream relies on this order.
  stream.WrCard32(Design);
  const bool withChanges = bound && HasTable(instrument) && Changes;
  // The count is written even when the changes are left out, as 0, so that the reader finds the
  // same layout in both cases.
  stream.WrCard32(withChanges ? Changes->count : 0);
  if (stream.IOresult() != 0) return false;
  if (!withChanges) return true;
  for (vlist::CListElem* e = Changes->first; e; e = e->next) {
    auto* c = static_cast<CColorChange*>(e);
    stream.WrCard32(c->Color);
    if (!instrument->Expressions->WriteReferenceText(stream, c->Condition, vi_cnvse::kModeBound)) return false;
  }
  return stream.IOresult() == 0;
}

bool CColorRecord::ReadStream(vstream::CStream& stream, DWORD version, vi_cnvs::CDrawHost* instrument, bool bound) {
  if (!ReadStreamWord(stream, Design)) return false;
  // The main version is in the upper 16 bits: 0x00010005 counts as 1.x and has no count to read.
  if (OldColorForm(version)) return true;
  DWORD count = 0;
  if (!ReadStreamWord(stream, count)) return false;
  if (count == 0) return true;
  // Stops a damaged count before the loop: with 80 bytes left, at most 10 items can follow.
  // Dividing avoids the overflow that count * 8 could run into.
  if (count > StreamRemaining(stream) / kChangeItemMinSize) return false;
  if (bound && !HasTable(instrument)) return false;
  // The list must exist before items are appended to it below.
  if (bound) AddChange(nullptr, 0);
  for (DWORD i = 0; i < count; ++i) {
    DWORD color = 0;
    if (!ReadStreamWord(stream, color)) return false;
    vi_cnvse::TExprEntry* condition = nullptr;
    if (bound) {
      if (!instrument->Expressions->ReadReferenceText(stream, version, condition, vi_cnvse::kModeBound)) return false;
      // A text that does not compile was reported and leaves no item.
      if (condition) Changes->Append(NewChange(condition, color));
    } else if (!SkipStreamString(stream)) {
      return false;
    }
  }
  return true;
}

}  // namespace vi_cnvso
