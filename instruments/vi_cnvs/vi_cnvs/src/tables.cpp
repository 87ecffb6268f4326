// The draw instrument's tables: the named expressions with their variables
// in the section "expressions" of the instrument's own frame, their
// evaluation, the colour table's lookups for the editor, the check of
// every expression before a drawing is stored, and the hidden-data chunks
// ".EXP" and ".CLR" in which a library item carries both tables.
#include <cstring>
#include <functional>

#include "qk_comp/compiler.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/idtree.h"
#include "qk_net/value.h"
#include "qk_vinst/error_record.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/stream_text.h"
#include "views/vstream.h"

namespace vi_cnvs {

namespace {

// Whether two colour names match over the length of a name.
bool SameColorName(const char* a, const char* b) { return std::strncmp(a, b, kColorNameHigh) == 0; }

// The record's changes need the host to be given up, so they go before the storage that holds the
// record. The entry must not be linked in ColorTable at this point, since nothing here unlinks it.
void DisposeColorEntry(CDrawHost* host, CDrawColorEntry* entry) {
  entry->Record.FreeChanges(host);
  rtbase::StorageFree(entry);
}

}  // namespace

// --- Frames ---------------------------------------------------------------------------------------

void CDraw::RepushFrames() {
  // With no frames pushed there is nothing to rebuild, and both loops are spared.
  if (StackDepth <= 0) return;
  // The depth is copied first so that both loops run the same number of times even when popping
  // changes StackDepth. A depth of 3 gives three pops and then three pushes; testing StackDepth
  // itself in the loops could end them early.
  const INT depth = StackDepth;
  for (INT i = 0; i < depth; ++i) PopStackFrame();
  for (INT i = 0; i < depth; ++i) PushStackFrame(false);
}

// Creates the own frame and its section on first need and returns true at once on later calls. It
// needs PCompiler, and without it nothing is created. ClearExpressionEntries resets only the
// section pointer, so the next call adds a new section to the frame that is still there.
bool CDraw::EnsureExpressionsSection() {
  if (!PCompiler) return false;
  if (!PStackFrame) {
    const bool open = StackDepth > 0;
    // An open frame is popped before PStackFrame is set and pushed again after Init, so the push
    // already finds the new frame in place.
    if (open) PopStackFrame();
    PStackFrame = new qk_expr::CStackFrame;
    PStackFrame->Init(qk_expr::TIdTreeKind(kOwnFrameTreeKind), PCompiler);
    if (open) PushStackFrame(false);
  }
  if (!ExpressionsSection)
    ExpressionsSection = PStackFrame->Identifiers.AddSection(0, kExpressionsSectionKind, kExpressionsSectionFlags,
                                                             sizeof kExpressionsSectionName - 1, kExpressionsSectionName);
  return ExpressionsSection != nullptr;
}

// Turns the entry's handle into its variable and keeps the pointer in the entry for later calls.
// Null means there is no own frame, the handle is no longer valid, or the element is not a data
// element; callers must expect it. The kept pointer is valid only as long as the section's
// variables live.
qk_expr::CDataElement* CDraw::ResolveVariable(CDrawExpressionEntry* entry) {
  if (entry->Variable) return entry->Variable;
  if (!PStackFrame) return nullptr;
  qk_expr::CIdTreeElem* element = nullptr;
  if (!PStackFrame->Identifiers.CheckHandle(entry->VariableHandle, element)) return nullptr;
  entry->Variable = dynamic_cast<qk_expr::CDataElement*>(element);
  return entry->Variable;
}

// --- Expression entries ---------------------------------------------------------------------------

bool CDraw::AddExpressionEntry(DWORD errHigh, char* errBuf, DWORD nameHigh, const char* name, DWORD commentHigh,
                               const char* comment, vi_cnvse::TExprEntry* entry, DWORD flags) {
  // On this return the expression has not been taken over and still belongs to the caller.
  if (!Table || !EnsureExpressionsSection()) return false;
  // A frame is pushed only when none is open, and the same flag decides the pop at the end, so a
  // call from inside an open frame leaves the depth unchanged.
  const bool pushHere = FrameDepth == 0;
  if (pushHere) PushStackFrame(false);
  // The section is selected before the declaration below, because the new variable has to land
  // where ClearExpressionEntries later removes it.
  PStackFrame->Identifiers.SetSection(ExpressionsSection);
  // Starts as "any" and is narrowed by the table where the expression allows it. The value made
  // from it carries just this type; the variable gets its real value in EvaluateExpressionEntries.
  DWORD type = vi_cnvse::kTypeAny;
  Table->MatchType(entry, type);
  qk_def::TValue value{};
  value.Type = type;
  const bool embedded = (ContentFlags & kContentEmbedded) != 0;
  const DWORD handle = PCompiler->AddVarInternal(errHigh, errBuf, nameHigh, name, value, false, false);
  bool ok = true;
  if (handle == qk_expr::kNoHandle) {
    ok = false;
    if (embedded) {
      // The library's entry leaves the source's variable as it is and
      // gives it its comment.
      qk_expr::CIdTreeElem* existing = nullptr;
      if (PStackFrame->Identifiers.SearchId(nameHigh, name, existing)) {
        auto* element = dynamic_cast<qk_expr::CDataElement*>(existing);
        // An empty library comment does not erase the one the source's variable already has.
        if (element && comment && comment[0]) element->SetComment(commentHigh, comment);
        ok = true;
      }
      Table->Release(entry);
    }
  } else {
    qk_expr::CIdTreeElem* element = nullptr;
    if (PStackFrame->Identifiers.CheckHandle(handle, element))
      if (auto* variable = dynamic_cast<qk_expr::CDataElement*>(element)) variable->SetComment(commentHigh, comment);
    auto* e = utilkit::StorageNew<CDrawExpressionEntry>();
    // The library mark survives only while embedded content is being read. Otherwise it is masked
    // out and the entry counts as the instrument's own, with its other flags unchanged.
    e->Flags = embedded ? flags : (flags & ~kLibraryEntry);
    e->VariableHandle = handle;
    // From here the list entry owns the expression, and ClearExpressionEntries releases it.
    e->Expression = entry;
    if (!ExpressionEntries) ExpressionEntries = utilkit::StorageNew<vlist::CList>();
    ExpressionEntries->Append(e);
  }
  if (pushHere) PopStackFrame();
  return ok;
}

// Recomputes every named expression and stores the result in its variable. Cached results are
// invalidated once at the start, then the entries run in list order, so an entry is evaluated
// after the variables of those before it have been set.
void CDraw::EvaluateExpressionEntries() {
  if (!Table || !ExpressionEntries) return;
  Table->InvalidateAll();
  for (vlist::CListElem* l = ExpressionEntries->first; l; l = l->next) {
    auto* entry = static_cast<CDrawExpressionEntry*>(l);
    qk_expr::CDataElement* variable = ResolveVariable(entry);
    // An entry whose variable cannot be resolved is passed over, and the rest are still evaluated.
    if (!variable) continue;
    qk_def::TValue value{};
    Table->Evaluate(entry->Expression, vi_cnvse::kTypeAny, value);
    variable->SetValueIndex(value, 0, 0, this);
    // The value is local to one pass and has to be released in each, or whatever it holds would
    // pile up with the number of entries.
    qk_def::DoneValue(&value);
  }
}

void CDraw::ClearExpressionEntries() {
  // The section goes first, and with it the variables that the entries may still point to through
  // Variable. No entry may be resolved between this line and the end of the loop. This happens
  // even when there is no entry list.
  if (ExpressionsSection && PStackFrame) PStackFrame->Identifiers.DeleteSection(ExpressionsSection);
  ExpressionsSection = nullptr;
  if (!ExpressionEntries) return;
  while (ExpressionEntries->first) {
    auto* entry = static_cast<CDrawExpressionEntry*>(ExpressionEntries->first);
    // The head moves on before the entry is freed, because the next pointer lies inside the entry.
    ExpressionEntries->first = entry->next;
    if (Table) Table->Release(entry->Expression);
    rtbase::StorageFree(entry);
  }
  ExpressionEntries->last = nullptr;
  ExpressionEntries->count = 0;
  rtbase::StorageFree(ExpressionEntries);
  ExpressionEntries = nullptr;
}

void CDraw::ClearColorEntries() { ClearColorTable(); }

// --- Colour entries -------------------------------------------------------------------------------

bool CDraw::CopyTableColor(CDrawColorEntry* entry, vi_cnvso::CColorRecord* target) {
  // The entry is checked against the table before anything is read through it, so a pointer that
  // is no longer an entry gives false and leaves the target untouched.
  if (!target || !IsColorEntry(entry)) return false;
  entry->Record.CopyTo(this, target);
  return true;
}

bool CDraw::GetColorEntryName(const CDrawColorEntry* entry, DWORD high, char* name) {
  // The name is emptied before the check, so the caller has a terminated string even when the
  // result is false.
  name[0] = '\0';
  if (!IsColorEntry(entry)) return false;
  rtbase::StrAssign(high, name, kColorNameHigh, entry->Name);
  return true;
}

// Checks the objects, then the named expressions, then the colours, and stops at the first that
// fails. A missing table counts as passed. Failure is carried in ok instead of an early return so
// that the frame pushed here is popped on every path.
bool CDraw::CheckExpressions(DWORD allowed) {
  const bool pushHere = FrameDepth == 0;
  if (pushHere) PushStackFrame(false);
  bool ok = true;
  for (vlist::CBListElem* e = Objects.first; e && ok; e = e->next)
    ok = static_cast<vi_cnvso::CDrawObject*>(e)->CheckExpressions(allowed);
  if (ok && Table && ExpressionEntries)
    for (vlist::CListElem* l = ExpressionEntries->first; l && ok; l = l->next)
      ok = Table->CheckExpression(static_cast<CDrawExpressionEntry*>(l)->Expression, allowed);
  if (ok && Table && ColorTable)
    for (vlist::CListElem* l = ColorTable->first; l && ok; l = l->next)
      ok = static_cast<CDrawColorEntry*>(l)->Record.CheckExpressions(this, allowed);
  if (pushHere) PopStackFrame();
  return ok;
}

// --- Hidden-data chunks ---------------------------------------------------------------------------

bool CDraw::WriteChunkFrame(vstream::CStream& stream, const char* tag, const std::function<bool()>& entries) {
  stream.WrBin(kChunkTagSize, tag, kChunkTagSize);  // the four characters and the zero byte
  if (stream.IOresult() != 0) return false;
  const std::uint32_t at = stream.GetPos();
  // Holds the place of the length, which is known only once the entries are written.
  stream.WrCard32(0);
  if (stream.IOresult() != 0) return false;
  PushStackFrame(false);
  const bool ok = entries();
  // Popped before the result is looked at, so a failed entry leaves the frames balanced. The
  // length then stays zero in the stream and the caller gets false.
  PopStackFrame();
  if (!ok) return false;
  const std::uint32_t end = stream.GetPos();
  // The length counts the entries alone, without tag or length word. With at = 105 and end = 149
  // it is 149 - 105 - 4 = 40; the last seek goes to 105 + 4 + 40 = 149, just behind the chunk,
  // where writing can go on.
  const std::uint32_t length = end - at - 4;
  stream.Seek(at);
  stream.WrCard32(length);
  stream.Seek(at + 4 + length);
  return stream.IOresult() == 0;
}

bool CDraw::WriteExpressionChunk(vstream::CStream& stream) {
  // Without entries no chunk is written, not even a tag, and that is a success. OpenChunk reports
  // such a chunk as not present.
  if (!ExpressionEntries || ExpressionEntries->IsEmpty() || !Table) return true;
  return WriteChunkFrame(stream, kExpressionChunkTag, [&] {
    for (vlist::CListElem* l = ExpressionEntries->first; l; l = l->next) {
      auto* entry = static_cast<CDrawExpressionEntry*>(l);
      qk_expr::CDataElement* variable = ResolveVariable(entry);
      char name[kChunkWriteHigh + 1] = "";
      char comment[kChunkWriteHigh + 1] = "";
      if (variable) {
        variable->GetId(kChunkWriteHigh, name);
        variable->GetComment(kChunkWriteHigh, comment);
      }
      // Name, flags, expression text and comment must keep this order, as ReadExpressionChunk
      // reads them back the same way. An entry without a variable is written with empty name and
      // comment.
      if (!vi_cnvso::WriteStreamString(stream, kChunkWriteHigh, name)) return false;
      stream.WrCard32(entry->Flags);
      if (stream.IOresult() != 0) return false;
      if (!Table->WriteReferenceText(stream, entry->Expression, vi_cnvse::kModeBound)) return false;
      if (!vi_cnvso::WriteStreamString(stream, kChunkWriteHigh, comment)) return false;
    }
    return true;
  });
}

bool CDraw::WriteColorChunk(vstream::CStream& stream) {
  if (!ColorTable || ColorTable->IsEmpty()) return true;
  return WriteChunkFrame(stream, kColorChunkTag, [&] {
    for (vlist::CListElem* l = ColorTable->first; l; l = l->next) {
      auto* entry = static_cast<CDrawColorEntry*>(l);
      if (!vi_cnvso::WriteStreamString(stream, kColorNameHigh, entry->Name)) return false;
      stream.WrCard32(entry->Flags);
      if (stream.IOresult() != 0) return false;
      char comment[kChunkWriteHigh + 1] = "";
      // The comment goes through a buffer of the chunk's own string bound, so it is written with
      // the same limit as the comments in the expression chunk.
      rtbase::StrAssign(kChunkWriteHigh, comment, kColorCommentHigh, entry->Comment);
      if (!vi_cnvso::WriteStreamString(stream, kChunkWriteHigh, comment)) return false;
      if (!entry->Record.WriteStream(stream, this, true)) return false;
    }
    return true;
  });
}

// Looks for the chunk at the stream's position: present with its length
// and end when the tag is the one asked for; otherwise the stream stands
// where it stood. False only on a fault of the stream or a length beyond
// the bytes that remain.
bool CDraw::OpenChunk(vstream::CStream& stream, DWORD version, const char* tag, DWORD& length, DWORD& end,
                      bool& present) {
  present = false;
  // Done before the version is looked at, since ReadExpressionChunk goes on to use Table.
  if (!Table) InitInstrument();
  // An older version or too few bytes for a tag means the chunk is absent, which is no fault.
  if (version < kChunkVersion || vi_cnvso::StreamRemaining(stream) < kChunkTagSize) return true;
  const std::uint32_t at = stream.GetPos();
  char read[kChunkTagSize];
  if (stream.RdBin(kChunkTagSize, read, kChunkTagSize) != kChunkTagSize) return false;
  // Four characters decide the match; the fifth byte is read but not compared. On a mismatch the
  // stream goes back, so the next reader can try the same bytes.
  if (std::memcmp(read, tag, 4) != 0) {
    stream.Seek(at);
    return stream.IOresult() == 0;
  }
  if (!vi_cnvso::ReadStreamWord(stream, length)) return false;
  // Measured after the length word, so both sides count content bytes: a length of 60 with 50
  // bytes left is refused, and the stream is put at its end.
  if (length > vi_cnvso::StreamRemaining(stream)) {
    stream.Seek(stream.Size());
    return false;
  }
  end = stream.GetPos() + length;
  present = true;
  return true;
}

bool CDraw::ReadExpressionChunk(vstream::CStream& stream, DWORD version) {
  // Cleared before the chunk is looked for, so content without one leaves an empty table. Embedded
  // content is merged into the existing entries instead.
  if (!(ContentFlags & kContentEmbedded)) ClearExpressionEntries();
  DWORD length = 0, end = 0;
  bool present = false;
  if (!OpenChunk(stream, version, kExpressionChunkTag, length, end, present)) return false;
  if (!present || length == 0) return true;
  PushStackFrame(false);
  bool ok = true;
  while (ok && stream.GetPos() < end) {
    char name[kChunkReadHigh + 1] = "";
    char comment[kChunkReadHigh + 1] = "";
    DWORD flags = 0;
    vi_cnvse::TExprEntry* entry = nullptr;
    // The position is tested last, so an entry that reads without fault but runs past the chunk's
    // end is refused too.
    ok = vi_cnvso::ReadStreamString(stream, version, kChunkReadHigh, name) &&
         vi_cnvso::ReadStreamWord(stream, flags) &&
         Table->ReadReferenceText(stream, version, entry, vi_cnvse::kModeBound) &&
         vi_cnvso::ReadStreamString(stream, version, kChunkReadHigh, comment) && stream.GetPos() <= end;
    if (!ok) {
      Table->Release(entry);
      break;
    }
    // An entry without an expression is skipped after all its fields are read, and declares no
    // variable.
    if (!entry) continue;
    char err[qk_vinst::kErrorTextHigh + 1] = "";
    // A variable that cannot be declared (a name twice) drops its entry
    // whole; reading goes on.
    if (!AddExpressionEntry(sizeof err - 1, err, kChunkReadHigh, name, kChunkReadHigh, comment, entry, flags))
      Table->Release(entry);
  }
  PopStackFrame();
  // Puts the stream behind the chunk whether or not the loop succeeded. Entries added before a
  // failure stay in the table.
  stream.Seek(end);
  return ok && stream.IOresult() == 0;
}

bool CDraw::ReadColorChunk(vstream::CStream& stream, DWORD version) {
  const bool embedded = (ContentFlags & kContentEmbedded) != 0;
  if (!embedded) ClearColorEntries();
  DWORD length = 0, end = 0;
  bool present = false;
  if (!OpenChunk(stream, version, kColorChunkTag, length, end, present)) return false;
  if (!present || length == 0) return true;
  PushStackFrame(false);
  bool ok = true;
  while (ok && stream.GetPos() < end) {
    // The fields are read straight into the new entry, so each pass must either append it or
    // dispose of it.
    auto* entry = utilkit::StorageNew<CDrawColorEntry>();
    char comment[kChunkReadHigh + 1] = "";
    ok = vi_cnvso::ReadStreamString(stream, version, kColorNameHigh, entry->Name) &&
         vi_cnvso::ReadStreamWord(stream, entry->Flags) &&
         vi_cnvso::ReadStreamString(stream, version, kChunkReadHigh, comment) &&
         entry->Record.ReadStream(stream, version, this, true) && stream.GetPos() <= end;
    if (!ok) {
      DisposeColorEntry(this, entry);
      break;
    }
    if (!embedded) entry->Flags &= ~kLibraryEntry;
    rtbase::StrAssign(kColorCommentHigh, entry->Comment, kChunkReadHigh, comment);
    entry->Record.TableEntry = entry;
    // Same names are looked for only in embedded content. With A and B in the table and B and C in
    // the chunk, the result is A, B with its old colour, and C. Entries appended in this loop are
    // searched as well, so of two equal names in one chunk the first wins.
    CDrawColorEntry* same = nullptr;
    if (embedded && ColorTable)
      for (vlist::CListElem* l = ColorTable->first; l && !same; l = l->next)
        if (SameColorName(static_cast<CDrawColorEntry*>(l)->Name, entry->Name)) same = static_cast<CDrawColorEntry*>(l);
    if (same) {
      // The source's own entry keeps its colour and takes the library's
      // comment; a library entry already there stays as it is.
      if (!(same->Flags & kLibraryEntry)) rtbase::StrAssign(kColorCommentHigh, same->Comment, kColorCommentHigh, entry->Comment);
      DisposeColorEntry(this, entry);
      continue;
    }
    if (!ColorTable) ColorTable = utilkit::StorageNew<vlist::CList>();
    ColorTable->Append(entry);
  }
  PopStackFrame();
  stream.Seek(end);
  return ok && stream.IOresult() == 0;
}

}  // namespace vi_cnvs
