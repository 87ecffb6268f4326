// The attribute record of the drawing objects: its members, the attribute
// statements, the writer against the running state, copies, evaluation,
// the graphics context and the ".OCM" chunk.
#include "vi_cnvso/attributes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_err/messages.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvso/stream_format.h"
#include "vi_cnvso/stream_text.h"
#include "views/vstream.h"

namespace vi_cnvso {

namespace {

// ReadPenWidth hands this to AddCompileError together with its strlen, so it has to stay
// zero-terminated.
const char* const kExpectedBrace = "Očekáváno }"_cz;
// Row count of the numeric form of pattern_paper. WriteStream and ReadStream spell the same 8 out
// as a literal, so a different count would also change the chunk layout.
constexpr std::uint8_t kPatternRows = 8;

// Starting values for everything created without an explicit attribute: the constructor takes pen
// and pattern from here, ContextColor takes the colours.
vgr::TGContext MakeModuleGC() {
  vgr::TGContext gc;
  gc.InkColor = 0x000000;
  gc.InkStyle = vgr::isSolid;
  gc.InkWidth = 0;
  gc.PaperMode = vgr::pmPattern;
  gc.PaperColor = 0x00FFFF;
  gc.PaperFColor = 0x0000FF;
  gc.Pattern = vgr::TPattern{{0, 0, 0, 0, 0, 0, 0, 0}};
  gc.TShadow = 0x000000;
  gc.BShadow = 0x000000;
  gc.TextColor = 0x000000;
  gc.Font = nullptr;  // the framework's default font
  return gc;
}

// Shared by all drawing objects. A change made through ModuleGC() reaches only objects and colour
// records created afterwards, because the values are copied out at creation.
vgr::TGContext moduleGC = MakeModuleGC();

// Adds kPenRounding and cuts the fraction off. Pen widths that are calculated pass through here,
// which lets Evaluate compare whole widths instead of floating-point values.
DWORD Round(double x) { return DWORD(std::trunc(x + kPenRounding)); }

bool Has(DWORD set, DWORD kind) { return (set & KindBit(kind)) != 0; }

// A missing record on either side counts as different, even when both are missing. WriteSource
// therefore writes a colour the running state has never had, and it can call this before it has
// checked its own records for null.
bool SameColor(vi_cnvs::CDrawHost* instrument, CColorRecord* a, CColorRecord* b) {
  return a && b && a->Equals(instrument, b);
}

// Sets only the design colour. The block comes from StorageNew and has to go back through
// FreeRecord, not through delete.
CColorRecord* NewRecord(DWORD color) {
  auto* r = utilkit::StorageNew<CColorRecord>();
  r->Design = color;
  return r;
}

// The changes go first because they are reached through the record; once StorageFree has run there
// is no way back to them. The caller's pointer is cleared, so a second call does nothing.
void FreeRecord(CColorRecord*& r, vi_cnvs::CDrawHost* instrument) {
  if (!r) return;
  r->FreeChanges(instrument);
  rtbase::StorageFree(r);
  r = nullptr;
}

void FreeGradient(CGradient*& g, vi_cnvs::CDrawHost* instrument) {
  if (!g) return;
  g->Clear(instrument);
  rtbase::StorageFree(g);
  g = nullptr;
}

// A colour inside a statement that goes on after it: a change block ends
// the line, closes with "end" and the statement continues on a line that
// starts with two blanks.
bool AppendInnerColor(vi_cnvs::CDrawHost* writer, CColorRecord* record, DWORD high, char* line) {
  // A colour written by its table name needs no change block here, and neither does one without
  // changes; in both cases the statement simply goes on in the same line.
  const bool named = AppendColorText(writer, record, true, high, line);
  if (named || record->HasNoChanges()) return true;
  // The text gathered so far has to be written out before the block, since the block is built in
  // the same buffer. For a pattern_paper whose foreground has changes, the keyword and colour go
  // out first, then the block, and the ":" follows after the two blanks.
  writer->WriteIndentedLine(high, line);
  if (!record->WriteChangeColor(writer, high, line, true)) return false;
  rtbase::StrAssign(high, line, 2, "  ");
  return true;
}

// Consumes the separator between the parts of shade and pattern_paper. Any other token fails with
// the colon message in err.
bool ReadColon(vi_cnvs::CDrawHost* instrument, DWORD high, char* err) {
  vtape::TToken t;
  if (!instrument->ReadToken(high, err, t, false)) return false;
  return t.Kind == vtape::tkColon || FailWith(high, err, qk_err_::_Expected_colon);
}

// The colour of a kind the module context gives new records.
DWORD ContextColor(DWORD kind) {
  const vgr::TGContext& gc = moduleGC;
  switch (kind) {
    case kKindInk: return gc.InkColor;
    // Solid paper and pattern background start from the same field because the graphics context
    // has one paper colour for both; Apply likewise sends either of them to SetGCPaperColor. With
    // the untouched module context both begin as 0x00FFFF.
    case kKindSolidPaper:
    case kKindPatternBack: return gc.PaperColor;
    case kKindPatternFore: return gc.PaperFColor;
    case kKindText: return gc.TextColor;
    case kKindTopShadow: return gc.TShadow;
    // Serves kKindBottomShadow.
    default: return gc.BShadow;
  }
}

// Writes the tag byte, the table name and then the record. The name is empty when the colour is
// not bound to the table, so the reader finds a string in either case. For a named colour the
// record is written with its bound flag off, as ReadStream fetches the colour again by name.
bool WriteColorItem(vstream::CStream& s, std::uint8_t tag, CColorRecord* r, vi_cnvs::CDrawHost* instrument,
                    bool bound) {
  char name[kNameHigh + 1] = "";
  const bool named = bound && instrument && instrument->GetTableColorName(r, kNameHigh, name);
  s.WrCard8(tag);
  if (s.IOresult() != 0 || !WriteStreamString(s, kNameHigh, name)) return false;
  return r->WriteStream(s, instrument, bound && !named);
}

}  // namespace

vgr::TGContext& ModuleGC() { return moduleGC; }
// Existing objects keep their values; only later creations see the defaults again.
void ResetModuleGC() { moduleGC = MakeModuleGC(); }

// Creates no colour records. They appear later through Ensure, with the context colours valid at
// that moment rather than at construction. Both widths start equal because no zoom has been
// applied yet.
CObjectCommon::CObjectCommon() {
  const vgr::TGContext& gc = moduleGC;
  Pattern = gc.Pattern;
  PenStyle = gc.InkStyle;
  PenWidth = ZoomedPenWidth = DWORD(gc.InkWidth);
}

// --- Members ------------------------------------------------------------------------------------

CColorRecord* CObjectCommon::Ensure(DWORD kind) {
  // The index is not checked, so kind has to be below kColorKinds. An existing record is returned
  // unchanged, which lets the statement readers call this for a colour that is already set.
  if (!Colors[kind]) Colors[kind] = NewRecord(ContextColor(kind));
  return Colors[kind];
}

void CObjectCommon::EnsureAttributes(DWORD set, bool setPaperType) {
  // The mode number of the context is used directly as the paper type, and only for modes up to
  // pmSolid; with a higher one PaperType stays as it is.
  if (setPaperType && moduleGC.PaperMode <= vgr::pmSolid) PaperType = moduleGC.PaperMode;
  for (DWORD k = 0; k < kColorKinds; ++k)
    if (Has(set, k)) Ensure(k);
  // Gradient and bitmap are separate members outside the Colors array, so the loop above does not
  // cover them.
  if (Has(set, kKindGradient) && !Gradient) Gradient = utilkit::StorageNew<CGradient>();
  if (Has(set, kKindBitmap) && !BitmapFill) BitmapFill = utilkit::StorageNew<CBitmapFill>();
}

// Returns the object to the state without records, gradient, bitmap or width expression; pattern,
// pen style, widths and paper type stay. Each pointer is cleared, so the call can be repeated.
void CObjectCommon::FreeAttributes(vi_cnvs::CDrawHost* instrument) {
  for (CColorRecord*& r : Colors) FreeRecord(r, instrument);
  FreeGradient(Gradient, instrument);
  if (BitmapFill) {
    BitmapFill->Release(instrument);
    rtbase::StorageFree(BitmapFill);
    BitmapFill = nullptr;
  }
  // The expression belongs to the instrument's table and is given back there, not freed as
  // storage.
  if (PenWidthExpression && instrument && instrument->Expressions) instrument->Expressions->Release(PenWidthExpression);
  PenWidthExpression = nullptr;
}

// PenWidth is the unzoomed design width and ZoomedPenWidth the one Apply draws with. Width 3 at
// Zoom 2.0 goes into Round as 6.0.
void CObjectCommon::SetPenWidth(DWORD width) {
  PenWidth = width;
  ZoomedPenWidth = Round(double(width) * Zoom);
}

// A pen has one width for both axes, so the mean of the two factors is used: 1.0 and 2.0 give 1.5.
// The zoomed width is derived again from PenWidth, so a value that came from the width expression
// is replaced until the next evaluation.
void CObjectCommon::SetZoom(float zoomX, float zoomY) {
  Zoom = float((double(zoomX) + double(zoomY)) / 2.0);
  ZoomedPenWidth = Round(double(PenWidth) * Zoom);
}

// Unlike SetZoom this changes the design width itself. Width 4 with factors 1.0 and 3.0 goes into
// Round as 8.0, and the zoomed width is then taken from the rounded result.
void CObjectCommon::ScalePenWidth(float factorX, float factorY) {
  PenWidth = Round(double(PenWidth) * (double(factorX) + double(factorY)) / 2.0);
  ZoomedPenWidth = Round(double(PenWidth) * Zoom);
}

// Makes sure the records the new paper needs exist before switching to it, so that painting and
// writing find them. Records of the former paper are kept and come back with their colours when
// the type is switched again.
void CObjectCommon::SetPaperType(DWORD type) {
  switch (type) {
    case kPaperPattern:
      // One missing record is enough to ask for both, since EnsureAttributes leaves an existing
      // one alone.
      if (!Colors[kKindPatternBack] || !Colors[kKindPatternFore])
        EnsureAttributes(KindBit(kKindPatternBack) | KindBit(kKindPatternFore), true);
      break;
    case kPaperSolid:
      if (!Colors[kKindSolidPaper]) EnsureAttributes(KindBit(kKindSolidPaper), true);
      break;
    case kPaperGradient:
      if (!Gradient) EnsureAttributes(KindBit(kKindGradient), true);
      break;
    case kPaperBitmap:
      if (!BitmapFill) EnsureAttributes(KindBit(kKindBitmap), true);
      break;
    default:
      // An unknown type changes nothing.
      return;
  }
  // Has to come after EnsureAttributes, which may have put the paper mode of the module context
  // into PaperType.
  PaperType = type;
}

// Cuts only the link to the colour table; the colours held in the record stay.
void CObjectCommon::DetachColorName(DWORD kind) {
  if (kind < kColorKinds && Colors[kind]) Colors[kind]->TableEntry = nullptr;
}

// --- Colours ----------------------------------------------------------------------------------------

void CObjectCommon::GetColor(DWORD kind, DWORD& color) {
  // When the record, gradient or bitmap is missing, color keeps the value the caller put there, so
  // it should be preset.
  if (kind < kColorKinds) {
    if (Colors[kind]) color = Colors[kind]->Design;
  } else if (kind == kKindGradient && Gradient) {
    Gradient->GetColor(color);
  } else if (kind == kKindBitmap && BitmapFill) {
    color = BitmapFill->Background;
  }
}

// Does not create a missing record; use Ensure or EnsureAttributes first. Setting a paper colour
// also selects that paper, but only if its record exists.
void CObjectCommon::SetColor(DWORD kind, DWORD color) {
  if (kind < kColorKinds) {
    if (!Colors[kind]) return;
    Colors[kind]->Design = color;
    if (kind == kKindSolidPaper) PaperType = kPaperSolid;
    if (kind == kKindPatternBack || kind == kKindPatternFore) PaperType = kPaperPattern;
  } else if (kind == kKindGradient && Gradient) {
    Gradient->SetColor(color);
  } else if (kind == kKindBitmap && BitmapFill) {
    BitmapFill->Background = color;
  }
}

// Also fills the evaluated colour, so the new value is there without waiting for the next
// Evaluate.
void CObjectCommon::SetColorNow(DWORD kind, DWORD color) {
  SetColor(kind, color);
  if (kind < kColorKinds && Colors[kind]) Colors[kind]->Evaluated = color;
}

// Leaves the design colour alone. ResetRuntimeState removes the override and also takes back the
// paper type that may be switched here.
void CObjectCommon::SetColorOverride(DWORD kind, DWORD color) {
  if (kind >= kColorKinds || !Colors[kind]) return;
  Colors[kind]->SetOverride(color);
  if (kind == kKindSolidPaper) PaperType = kPaperSolid;
  if (kind == kKindPatternBack || kind == kKindPatternFore) PaperType = kPaperPattern;
}

// Returns false if there is no record or gradient to hold the change. Adding one to a paper colour
// selects that paper, as SetColor does.
bool CObjectCommon::AddColorChange(DWORD kind, vi_cnvse::TExprEntry* condition, DWORD color) {
  if (kind == kKindGradient) return Gradient && Gradient->AddColorChange(condition, color);
  if (kind >= kColorKinds || !Colors[kind]) return false;
  Colors[kind]->AddChange(condition, color);
  if (kind == kKindSolidPaper) PaperType = kPaperSolid;
  if (kind == kKindPatternBack || kind == kKindPatternFore) PaperType = kPaperPattern;
  return true;
}

// Begins a walk over the changes. No position is passed between the calls, so it is held by the
// record or the gradient, and two walks over the same kind must not be interleaved.
bool CObjectCommon::GetFirstColorChange(DWORD kind, vi_cnvse::TExprEntry*& condition, DWORD& color) {
  if (kind == kKindGradient) return Gradient && Gradient->GetFirstColorChange(condition, color);
  return kind < kColorKinds && Colors[kind] && Colors[kind]->GetFirstChange(condition, color);
}

bool CObjectCommon::GetNextColorChange(DWORD kind, vi_cnvse::TExprEntry*& condition, DWORD& color) {
  if (kind == kKindGradient) return Gradient && Gradient->GetNextColorChange(condition, color);
  return kind < kColorKinds && Colors[kind] && Colors[kind]->GetNextChange(condition, color);
}

// Works on the change the walk has reached, so GetFirstColorChange or GetNextColorChange has to
// come before it.
bool CObjectCommon::SetColorChange(DWORD kind, vi_cnvse::TExprEntry* condition, DWORD color) {
  if (kind == kKindGradient) return Gradient && Gradient->SetColorChange(condition, color);
  return kind < kColorKinds && Colors[kind] && Colors[kind]->SetCurrentChange(condition, color);
}

// Deletes the change at the current position of the walk; a kind without a record is ignored.
void CObjectCommon::DeleteColorChange(DWORD kind) {
  if (kind == kKindGradient && Gradient) Gradient->DeleteColorChange();
  if (kind < kColorKinds && Colors[kind]) Colors[kind]->DeleteCurrentChange();
}

bool CObjectCommon::InsertColorChange(DWORD kind, vi_cnvse::TExprEntry* condition, DWORD color) {
  if (kind == kKindGradient) return Gradient && Gradient->InsertColorChange(condition, color);
  return kind < kColorKinds && Colors[kind] && Colors[kind]->InsertChange(condition, color);
}

// Drops all changes of the kind while the record itself and its design colour remain.
void CObjectCommon::ClearColorChanges(DWORD kind, vi_cnvs::CDrawHost* instrument) {
  if (kind == kKindGradient && Gradient) Gradient->ClearColorChanges(instrument);
  if (kind < kColorKinds && Colors[kind]) Colors[kind]->ClearChanges(instrument);
}

// --- Gradient stops -----------------------------------------------------------------------------

void CObjectCommon::AddGradientColor(DWORD kind) {
  // The stop methods act only for kKindGradient with an existing gradient. For other kinds they do
  // nothing or return false, so a caller can pass on whatever kind it is handling.
  if (kind == kKindGradient && Gradient) Gradient->AddColor();
}
bool CObjectCommon::GetFirstGradientColor(DWORD kind) { return kind == kKindGradient && Gradient && Gradient->GetFirstColor(); }
bool CObjectCommon::GetNextGradientColor(DWORD kind) { return kind == kKindGradient && Gradient && Gradient->GetNextColor(); }
void CObjectCommon::DeleteGradientColor(DWORD kind, vi_cnvs::CDrawHost* instrument) {
  if (kind == kKindGradient && Gradient) Gradient->DeleteColor(instrument);
}
bool CObjectCommon::InsertGradientColor(DWORD kind) { return kind == kKindGradient && Gradient && Gradient->InsertColor(); }
void CObjectCommon::DeleteAllGradientColors(DWORD kind, vi_cnvs::CDrawHost* instrument) {
  if (kind == kKindGradient && Gradient) Gradient->DeleteAllColors(instrument);
}

// On false, count is left untouched.
bool CObjectCommon::GetGradientColorCount(DWORD kind, DWORD& count) {
  if (kind != kKindGradient || !Gradient) return false;
  count = Gradient->Stops.count;
  return true;
}

// Cuts stops off the end or appends new ones until the list has count entries.
bool CObjectCommon::SetGradientColorCount(DWORD kind, DWORD count, vi_cnvs::CDrawHost* instrument) {
  if (kind != kKindGradient || !Gradient) return false;
  vlist::CBList& stops = Gradient->Stops;
  if (count < stops.count) {
    // Deleting a stop needs the instrument, so without one the list is left as it was.
    if (!instrument) return false;
    // Moves the list position to the first surplus stop. For 5 stops and count 2, GetFirst gives
    // stop 0 and two steps reach stop 2; deletion then runs until 2 are left or the list has no
    // current element.
    vlist::CBListElem* e = nullptr;
    stops.GetFirst(e);
    for (DWORD i = 0; i < count; ++i) stops.GetNext(e);
    while (stops.count > count && stops.current) Gradient->DeleteColor(instrument);
  }
  // Each appended stop gets colour 0 straight away.
  while (stops.count < count) {
    Gradient->AddColor();
    Gradient->SetColor(0);
  }
  return true;
}

// Returns 0 both for option 0 and for a missing gradient; GetGradientColorCount tells the two
// apart by its result.
DWORD CObjectCommon::GetGradientOption(DWORD kind) { return kind == kKindGradient && Gradient ? Gradient->GetOption() : 0; }
void CObjectCommon::SetGradientOption(DWORD kind, DWORD value) {
  if (kind == kKindGradient && Gradient) Gradient->SetOption(value);
}
DWORD CObjectCommon::GetGradientDirection(DWORD kind) {
  return kind == kKindGradient && Gradient ? Gradient->GetDirection() : 0;
}
void CObjectCommon::SetGradientDirection(DWORD kind, DWORD direction) {
  if (kind == kKindGradient && Gradient) Gradient->SetDirection(direction);
}

void CObjectCommon::TransformFill(DWORD kind, INT, INT) {
  // Only the active gradient paper is turned; a gradient kept behind another paper type stays as
  // it is.
  if (PaperType != kPaperGradient || !Gradient) return;
  // Each table is indexed by the present direction and holds the one after the transformation, so
  // the order of entries depends on the numbering of the direction constants.
  static constexpr DWORD kMirrorVertical[4] = {kGradientRight, kGradientLeft, kGradientUp, kGradientDown};
  static constexpr DWORD kMirrorHorizontal[4] = {kGradientLeft, kGradientRight, kGradientDown, kGradientUp};
  static constexpr DWORD kQuarterTurn[4] = {kGradientUp, kGradientDown, kGradientRight, kGradientLeft};
  const DWORD d = Gradient->Direction;
  // Has to come before the lookups: directions beyond kGradientUp have no table entry and are
  // kept.
  if (d > kGradientUp) return;
  if (kind == 0) Gradient->Direction = kMirrorVertical[d];
  if (kind == 1) Gradient->Direction = kMirrorHorizontal[d];
  if (kind == 2) Gradient->Direction = kQuarterTurn[d];
}

// --- Copies -------------------------------------------------------------------------------------

void CObjectCommon::CopyTo(vi_cnvs::CDrawHost* instrument, CObjectCommon* target) {
  // Copying onto itself has to stop here, because the next step frees the target's attributes and
  // would destroy the source.
  if (!target || target == this) return;
  target->FreeAttributes(instrument);
  // Zoom has to be set before SetPenWidth, which calculates the target's zoomed width from it.
  target->Zoom = Zoom;
  target->Pattern = Pattern;
  target->PenStyle = PenStyle;
  target->PaperType = PaperType;
  target->SetPenWidth(PenWidth);
  for (DWORD k = 0; k < kColorKinds; ++k)
    if (Colors[k]) target->Colors[k] = Colors[k]->Clone(instrument);
  if (Gradient) target->Gradient = Gradient->Clone(instrument);
  // The copy gets its own reference, so source and target can release theirs independently.
  // Without an expression table the target is left with none.
  if (PenWidthExpression && instrument && instrument->Expressions)
    target->PenWidthExpression = instrument->Expressions->CloneReference(PenWidthExpression);
}

void CObjectCommon::CopyMaskedTo(vi_cnvs::CDrawHost* instrument, CObjectCommon* target, DWORD set, bool keepAll) {
  if (!target || target == this) return;
  // Narrows the set to the paper in use. With solid paper, a set of ink, solid paper and pattern
  // background becomes ink and solid paper.
  if (!keepAll) {
    constexpr DWORD kCommon = KindBit(kKindInk) | KindBit(kKindText) | KindBit(kKindTopShadow) | KindBit(kKindBottomShadow);
    // Bits above the known kinds pass through the masks unchanged.
    constexpr DWORD kHigher = ~kAllKinds;
    switch (PaperType) {
      case kPaperPattern: set &= kCommon | KindBit(kKindPatternBack) | KindBit(kKindPatternFore) | kHigher; break;
      case kPaperSolid: set &= kCommon | KindBit(kKindSolidPaper) | kHigher; break;
      case kPaperGradient: set &= kCommon | KindBit(kKindGradient) | kHigher; break;
      default: break;
    }
  }
  // Zoom, pattern, pen style, paper type and width are copied whatever the set says; the set
  // decides only about colours, gradient and the width expression.
  target->Zoom = Zoom;
  target->Pattern = Pattern;
  target->PenStyle = PenStyle;
  target->PaperType = PaperType;
  target->SetPenWidth(PenWidth);
  vi_cnvse::CDrawExpressions* table = instrument ? instrument->Expressions : nullptr;
  for (DWORD k = 0; k < kColorKinds; ++k) {
    if (!Has(set, k)) continue;
    // A colour the source lacks does not erase the target's. If neither has one, the target gets a
    // new record in the context colour, so every colour kind in the set exists afterwards.
    if (Colors[k]) {
      FreeRecord(target->Colors[k], instrument);
      target->Colors[k] = Colors[k]->Clone(instrument);
    } else if (!target->Colors[k]) {
      target->Colors[k] = NewRecord(ContextColor(k));
    }
    // The width expression goes with the ink bit. The old reference is released before the pointer
    // is overwritten, and a source without an expression clears the target's.
    if (k == kKindInk) {
      if (table) table->Release(target->PenWidthExpression);
      target->PenWidthExpression = PenWidthExpression && table ? table->CloneReference(PenWidthExpression) : nullptr;
    }
  }
  if (Has(set, kKindGradient)) {
    if (Gradient) {
      FreeGradient(target->Gradient, instrument);
      target->Gradient = Gradient->Clone(instrument);
    } else if (!target->Gradient) {
      target->Gradient = utilkit::StorageNew<CGradient>();
    }
  }
}

// --- Evaluation and the graphics context ------------------------------------------------------

void CObjectCommon::InvalidateExpressions() {
  // Records of inactive papers are included, so switching the paper type later does not bring up
  // an outdated result.
  for (CColorRecord* r : Colors)
    if (r) r->InvalidateExpressions();
  if (Gradient) Gradient->InvalidateExpressions();
}

// Removes the overrides first, then goes back to the design paper; SetPaperType creates its
// records if they are missing.
void CObjectCommon::ResetRuntimeState() {
  for (CColorRecord* r : Colors)
    if (r) r->ClearOverride();
  SetPaperType(DesignPaperType);
}

// Returns true if any visible attribute changed. Only the active paper is evaluated, since changes
// in the others would not be seen.
bool CObjectCommon::Evaluate(vi_cnvs::CDrawHost* instrument) {
  if (!instrument) return false;
  bool changed = false;
  auto re = [&](DWORD kind) {
    // Reevaluate has to stand on the left of the "||". The other way round, the first changed
    // colour would stop the remaining ones from being evaluated.
    if (Colors[kind]) changed = Colors[kind]->Reevaluate(instrument) || changed;
  };
  re(kKindInk);
  if (PaperType == kPaperPattern) {
    re(kKindPatternBack);
    re(kKindPatternFore);
  } else if (PaperType == kPaperSolid) {
    re(kKindSolidPaper);
  } else if (PaperType == kPaperGradient && Gradient) {
    changed = Gradient->Evaluate(instrument) || changed;
  }
  re(kKindText);
  re(kKindTopShadow);
  re(kKindBottomShadow);
  if (PenWidthExpression && instrument->Expressions) {
    qk_def::TValue v{};
    instrument->Expressions->Evaluate(PenWidthExpression, qk_def::vtLongReal, v);
    // A result of any other type leaves the last width in place.
    if (v.Type == qk_def::vtLongReal) {
      const DWORD w = Round(v.LongReal * Zoom);
      // Compares after rounding, so a move of the expression value that ends in the same whole
      // width does not report a change.
      if (w != ZoomedPenWidth) {
        ZoomedPenWidth = w;
        changed = true;
      }
    }
  }
  return changed;
}

// Brings the current graphics context to this object's attributes. With evaluated set the colours
// are computed through the instrument; otherwise design chooses between the design colour and the
// effective one. Setters are called only for values that differ from the context.
void CObjectCommon::Apply(bool evaluated, bool design, vi_cnvs::CDrawHost* instrument) {
  vgr::TGContext* gc = vgr::GetPGraphicsContext();
  if (!gc) return;
  auto color = [&](CColorRecord* r) {
    if (evaluated) return r->Evaluate(instrument);
    return design ? r->Design : r->GetEffectiveColor();
  };
  if (evaluated && PenWidthExpression && instrument && instrument->Expressions) {
    qk_def::TValue v{};
    instrument->Expressions->Evaluate(PenWidthExpression, qk_def::vtLongReal, v);
    if (v.Type == qk_def::vtLongReal) ZoomedPenWidth = Round(v.LongReal * Zoom);
  }
  // Pen style and width depend on the ink record; an object without one leaves the pen of the
  // context alone.
  if (CColorRecord* ink = Colors[kKindInk]) {
    const DWORD c = color(ink);
    if (gc->InkColor != c) vgr::SetGCInkColor(c);
    if (gc->InkStyle != PenStyle) vgr::SetGCInkStyle(PenStyle);
    if (gc->InkWidth != INT(ZoomedPenWidth)) vgr::SetGCInkWidth(INT(ZoomedPenWidth));
  }
  if (PaperType == kPaperPattern) {
    // Taken once before the setters run, because gc points to the context they modify. If the mode
    // was not pattern, colours and pattern are set again even when they look equal.
    const bool notPattern = gc->PaperMode != vgr::pmPattern;
    if (CColorRecord* back = Colors[kKindPatternBack]) {
      const DWORD c = color(back);
      if (gc->PaperColor != c || notPattern) vgr::SetGCPaperColor(c);
    }
    if (CColorRecord* fore = Colors[kKindPatternFore]) {
      const DWORD c = color(fore);
      if (gc->PaperFColor != c || notPattern) vgr::SetGCPaperFColor(c);
    }
    if (!SamePattern(gc->Pattern, Pattern) || notPattern) vgr::SetGCPaperPattern(Pattern);
    if (notPattern) vgr::SetGCSolidPaper(false);
  } else if (PaperType == kPaperSolid) {
    if (CColorRecord* solid = Colors[kKindSolidPaper]) {
      const DWORD c = color(solid);
      // The mode is tested as well as the colour: the same PaperColor may be left over from a
      // pattern background.
      if (gc->PaperColor != c || gc->PaperMode != vgr::pmSolid) {
        vgr::SetGCSolidPaper(true);
        vgr::SetGCPaperColor(c);
      }
    }
  } else if (PaperType == kPaperGradient && evaluated && Gradient) {
    // A gradient has no colour in the context. Its stops are only brought up to date here; the
    // drawing happens in PaintFill.
    Gradient->Evaluate(instrument);
  }
  if (CColorRecord* r = Colors[kKindText]) {
    const DWORD c = color(r);
    if (gc->TextColor != c) vgr::SetGCTextColor(c);
  }
  if (CColorRecord* r = Colors[kKindTopShadow]) {
    const DWORD c = color(r);
    if (gc->TShadow != c) vgr::SetGCTShadow(c);
  }
  if (CColorRecord* r = Colors[kKindBottomShadow]) {
    const DWORD c = color(r);
    if (gc->BShadow != c) vgr::SetGCBShadow(c);
  }
}

void CObjectCommon::ApplyEvaluatedColors(vi_cnvs::CDrawHost* instrument) { Apply(true, false, instrument); }
// Uses the colours as they stand, overrides included, and evaluates no expression; hence no
// instrument is needed.
void CObjectCommon::ApplyRuntimeColors() { Apply(false, false, nullptr); }
void CObjectCommon::ApplyDesignColors() { Apply(false, true, nullptr); }

// Stops at the first expression not permitted by allowed. Papers that are not in use are not
// checked, and without an expression table the answer is true.
bool CObjectCommon::CheckExpressions(vi_cnvs::CDrawHost* instrument, DWORD allowed) {
  if (!instrument || !instrument->Expressions) return true;
  if (PenWidthExpression && !instrument->Expressions->CheckExpression(PenWidthExpression, allowed)) return false;
  auto ok = [&](DWORD kind) { return !Colors[kind] || Colors[kind]->CheckExpressions(instrument, allowed); };
  if (!ok(kKindInk)) return false;
  if (PaperType == kPaperPattern && (!ok(kKindPatternBack) || !ok(kKindPatternFore))) return false;
  if (PaperType == kPaperSolid && !ok(kKindSolidPaper)) return false;
  if (PaperType == kPaperGradient && Gradient && !Gradient->CheckExpressions(instrument, allowed)) return false;
  return ok(kKindText) && ok(kKindTopShadow) && ok(kKindBottomShadow);
}

// Draws only gradient and bitmap. Solid and pattern paper work through the context that Apply sets
// up.
void CObjectCommon::PaintFill(const vcore::TRect& rect, bool flag) {
  if (PaperType == kPaperGradient && Gradient) Gradient->Paint(rect, flag);
  if (PaperType == kPaperBitmap && BitmapFill) BitmapFill->Paint(rect, flag);
}

// --- Statements ------------------------------------------------------------------------------------

bool CObjectCommon::ReadColorStatement(vi_cnvs::CDrawHost* instrument, DWORD kind, DWORD high, char* err) {
  // The record is created before its text is read, so it exists afterwards even if the statement
  // fails.
  return ReadColorSpec(instrument, Ensure(kind), high, err) && instrument->ReadSemicolon(high, err);
}

bool CObjectCommon::ReadInk(vi_cnvs::CDrawHost* instrument, DWORD high, char* err) {
  return ReadColorStatement(instrument, kKindInk, high, err);
}

bool CObjectCommon::ReadSolidPaper(vi_cnvs::CDrawHost* instrument, DWORD high, char* err) {
  // The statement selects the paper as well as its colour, which is why WriteSource repeats it
  // when only the paper type differs.
  PaperType = kPaperSolid;
  return ReadColorStatement(instrument, kKindSolidPaper, high, err);
}

bool CObjectCommon::ReadTextColor(vi_cnvs::CDrawHost* instrument, DWORD high, char* err) {
  return ReadColorStatement(instrument, kKindText, high, err);
}

bool CObjectCommon::ReadShade(vi_cnvs::CDrawHost* instrument, DWORD high, char* err) {
  // Form is top, colon, bottom, semicolon; WriteSource writes the two colours in the same order.
  return ReadColorSpec(instrument, Ensure(kKindTopShadow), high, err) && ReadColon(instrument, high, err) &&
         ReadColorStatement(instrument, kKindBottomShadow, high, err);
}

bool CObjectCommon::ReadPatternPaper(vi_cnvs::CDrawHost* instrument, DWORD high, char* err) {
  PaperType = kPaperPattern;
  // Foreground comes first, then background, then the pattern, the order WriteSource produces.
  if (!ReadColorSpec(instrument, Ensure(kKindPatternFore), high, err) || !ReadColon(instrument, high, err) ||
      !ReadColorSpec(instrument, Ensure(kKindPatternBack), high, err) || !ReadColon(instrument, high, err))
    return false;
  vtape::TToken t;
  // Only looks ahead: the number branch needs the token to remain for ReadInteger, while the name
  // branch consumes it after the name has been found.
  if (!instrument->ReadToken(high, err, t, true)) return false;
  if (t.Kind == vtape::tkIdentifier) {
    vgr::TPattern p;
    if (!ReadPatternName(t.Text, p)) return FailWith(high, err, qk_err_::_Unknown_keyword);
    if (!instrument->ReadToken(high, err, t, false)) return false;
    Pattern = p;
  } else if (t.Kind == vtape::tkNumber) {
    // Rows are collected in a local pattern, so an error in a later row leaves the old pattern
    // whole.
    vgr::TPattern p;
    for (std::uint8_t i = 0; i < kPatternRows; ++i) {
      if (i && !instrument->ReadComma(high, err)) return false;
      INT v = 0;
      DWORD ref = 0;
      if (!instrument->ReadInteger(high, err, true, v, ref)) return false;
      // Rows have to be literal numbers. A named constant would be lost, because only the values
      // are stored.
      if (ref != qk_vinst::kLiteralConst) return FailWith(high, err, qk_err_::_Constant_is_not_allowed);
      // Keeps the low eight bits, one per pixel column: 255 gives 0xFF.
      p.Rows[i] = std::uint8_t(v);
    }
    Pattern = p;
  } else {
    return FailWith(high, err, qk_err_::_Syntax_error);
  }
  return instrument->ReadSemicolon(high, err);
}

bool CObjectCommon::ReadPenWidth(vi_cnvs::CDrawHost* instrument, DWORD high, char* err) {
  if (!instrument->Expressions) return false;
  DWORD width = 0;
  DWORD ref = 0;
  if (!instrument->ReadCardinal(high, err, true, width, ref)) return false;
  // Remembers which named constant supplied the width; a literal number is marked with
  // kNoConstant.
  PenWidthConstant = ref == qk_vinst::kLiteralConst ? kNoConstant : ref;
  SetPenWidth(width);
  // A repeated statement must not keep the former expression, so it goes before the optional new
  // one is read.
  instrument->Expressions->Release(PenWidthExpression);
  vtape::TToken t;
  if (!instrument->ReadToken(high, err, t, true)) return false;
  // The expression may follow a colon or stand in braces; WriteSource uses the braces. With
  // neither, the width stays constant.
  if (t.Kind == vtape::tkColon || t.Kind == vtape::tkLBrace) {
    const bool brace = t.Kind == vtape::tkLBrace;
    if (!instrument->ReadToken(high, err, t, false)) return false;
    if (!instrument->Expressions->ReadExpression(high, err, PenWidthExpression, qk_def::vtLongReal)) return false;
    if (brace) {
      if (!instrument->ReadToken(high, err, t, true)) return false;
      if (t.Kind == vtape::tkRBrace) {
        if (!instrument->ReadToken(high, err, t, false)) return false;
      } else {
        // A missing brace is recorded as a compile error, but reading goes on to the semicolon
        // instead of giving up the statement.
        instrument->AddCompileError(-1, DWORD(std::strlen(kExpectedBrace)), kExpectedBrace);
      }
    }
  }
  return instrument->ReadSemicolon(high, err);
}

bool CObjectCommon::ReadPenStyle(vi_cnvs::CDrawHost* instrument, DWORD high, char* err) {
  vtape::TToken t;
  if (!instrument->ReadToken(high, err, t, true)) return false;
  if (t.Kind != vtape::tkIdentifier) return FailWith(high, err, qk_err_::_Expected_identifier);
  DWORD style = 0;
  // The name is resolved while the token is still ahead, and PenStyle is assigned only after the
  // token has been consumed, so a failure keeps the old style.
  if (!FindPenStyleName(t.Text, style)) return FailWith(high, err, qk_err_::_Unknown_keyword);
  if (!instrument->ReadToken(high, err, t, false)) return false;
  PenStyle = style;
  return instrument->ReadSemicolon(high, err);
}

bool CObjectCommon::ReadFill(vi_cnvs::CDrawHost* instrument, DWORD high, char* err) {
  // An existing gradient is reused and handed to ReadSource as it is.
  if (!Gradient) Gradient = utilkit::StorageNew<CGradient>();
  PaperType = kPaperGradient;
  return Gradient->ReadSource(instrument, high, err);
}

// --- Writing against the running state --------------------------------------------------------

bool CObjectCommon::WriteSource(vi_cnvs::CDrawHost* writer, CObjectCommon* reference, DWORD set, DWORD high,
                                char* line) {
  // Writes only the statements needed to get from reference to this object. No member of reference
  // is assigned here, so the caller has to carry the running state forward.
  if (!writer || !reference) return false;
  auto statement = [&](const char* keyword, CColorRecord* r) {
    rtbase::StrAssign(high, line, DWORD(std::strlen(keyword)), keyword);
    return WriteColorValue(writer, r, high, line, ";", false);
  };
  // A change of paper type forces the paper statement even for equal colours, since reading it
  // back is what switches the type.
  const bool paperChanged = reference->PaperType != PaperType;
  if (Has(set, kKindInk) && Colors[kKindInk] && !SameColor(writer, Colors[kKindInk], reference->Colors[kKindInk]))
    if (!statement("ink ", Colors[kKindInk])) return false;
  if (PaperType == kPaperSolid) {
    CColorRecord* r = Colors[kKindSolidPaper];
    if (Has(set, kKindSolidPaper) && r && (paperChanged || !SameColor(writer, r, reference->Colors[kKindSolidPaper])))
      if (!statement("solid_paper ", r)) return false;
  } else if (PaperType == kPaperGradient) {
    if (Has(set, kKindGradient) && Gradient && (paperChanged || !Gradient->Equals(writer, reference->Gradient)))
      if (!Gradient->WriteSource(writer, high, line)) return false;
  } else if (PaperType == kPaperPattern) {
    CColorRecord* fore = Colors[kKindPatternFore];
    CColorRecord* back = Colors[kKindPatternBack];
    // Any difference in foreground, background or pattern rewrites the whole statement, because
    // the three can only be given together.
    const bool differs = paperChanged || !SameColor(writer, fore, reference->Colors[kKindPatternFore]) ||
                         !SameColor(writer, back, reference->Colors[kKindPatternBack]) ||
                         !SamePattern(Pattern, reference->Pattern);
    // Either bit of the set is enough, but both records have to exist, as the statement has no
    // form with a colour left out.
    if ((Has(set, kKindPatternBack) || Has(set, kKindPatternFore)) && fore && back && differs) {
      rtbase::StrAssign(high, line, 14, "pattern_paper ");
      if (!AppendInnerColor(writer, fore, high, line)) return false;
      AppendText(high, line, ":");
      if (!AppendInnerColor(writer, back, high, line)) return false;
      AppendText(high, line, ":");
      AppendPatternText(Pattern, high, line);
      AppendText(high, line, ";");
      writer->WriteIndentedLine(high, line);
    }
  }
  if (Has(set, kKindText) && Colors[kKindText] && !SameColor(writer, Colors[kKindText], reference->Colors[kKindText]))
    if (!statement("textcolor ", Colors[kKindText])) return false;
  CColorRecord* top = Colors[kKindTopShadow];
  CColorRecord* bottom = Colors[kKindBottomShadow];
  // As with pattern_paper, one differing shadow causes both to be written.
  if ((Has(set, kKindTopShadow) || Has(set, kKindBottomShadow)) && top && bottom &&
      (!SameColor(writer, top, reference->Colors[kKindTopShadow]) ||
       !SameColor(writer, bottom, reference->Colors[kKindBottomShadow]))) {
    rtbase::StrAssign(high, line, 6, "shade ");
    if (!AppendInnerColor(writer, top, high, line)) return false;
    AppendText(high, line, ":");
    if (!WriteColorValue(writer, bottom, high, line, ";", false)) return false;
  }
  vi_cnvse::CDrawExpressions* table = writer->Expressions;
  // Two missing expressions are equal, one missing is a difference, and two present ones are
  // compared by the table.
  const bool expressionDiffers =
      (PenWidthExpression == nullptr) != (reference->PenWidthExpression == nullptr) ||
      (PenWidthExpression && table && !table->SameExpression(PenWidthExpression, reference->PenWidthExpression));
  // Pen width and pen style are not subject to the set; they are written whenever they differ.
  if (PenWidth != reference->PenWidth || expressionDiffers) {
    // Starts the line afresh. Width 3 with an expression becomes "pen_width 3 {...};", without one
    // "pen_width 3;".
    std::snprintf(line, high + 1, "pen_width %u", unsigned(PenWidth));
    if (PenWidthExpression && table) {
      char text[vi_cnvse::kExpressionTextHigh + 1];
      table->GetExpressionText(PenWidthExpression, vi_cnvse::kExpressionTextHigh, text);
      AppendText(high, line, " {");
      AppendText(high, line, text);
      AppendText(high, line, "}");
    }
    AppendText(high, line, ";");
    writer->WriteIndentedLine(high, line);
  }
  if (PenStyle != reference->PenStyle) {
    rtbase::StrAssign(high, line, 10, "pen_style ");
    // Style 0 and any number outside the table are written with the first name, so the index stays
    // in range.
    AppendText(high, line, PenStyle >= 1 && PenStyle < kPenStyleCount ? kPenStyleNames[PenStyle] : kPenStyleNames[0]);
    AppendText(high, line, ";");
    writer->WriteIndentedLine(high, line);
  }
  // Hands the shared line buffer back empty.
  line[0] = '\0';
  return true;
}

// --- The ".OCM" chunk ---------------------------------------------------------------------------

bool CObjectCommon::WriteStream(vstream::CStream& s, vi_cnvs::CDrawHost* instrument, bool bound) {
  // The chunk is an identifier followed by tagged items up to kItemEnd. Items carry no length, so
  // writer and reader have to agree on the content of each tag.
  s.WrBin(kChunkIdSize, kAttributeChunkId, kChunkIdSize);
  if (s.IOresult() != 0) return false;
  // Pattern and pen take 17 bytes: the tag, 8 rows and two 32-bit words. Without ink or pattern
  // colours they are left out, and the reader keeps the values it already has.
  if (Colors[kKindInk] || Colors[kKindPatternBack] || Colors[kKindPatternFore]) {
    s.WrCard8(kItemPatternAndPen);
    s.WrBin(8, Pattern.Rows, 8);
    s.WrCard32(PenStyle);
    s.WrCard32(PenWidth);
    if (s.IOresult() != 0) return false;
  }
  auto item = [&](DWORD kind) {
    // The tag carries the kind as an offset from kItemColorFirst; a missing record writes nothing
    // and counts as success.
    return !Colors[kind] || WriteColorItem(s, std::uint8_t(kItemColorFirst + kind), Colors[kind], instrument, bound);
  };
  if (!item(kKindInk)) return false;
  // Only the active paper is written. The paper type has no item of its own, as the reader derives
  // it from the kind of paper item it meets.
  if (PaperType == kPaperSolid && !item(kKindSolidPaper)) return false;
  if (PaperType == kPaperGradient && Gradient) {
    s.WrCard8(kItemGradient);
    if (s.IOresult() != 0 || !Gradient->WriteStream(s, instrument, bound)) return false;
  }
  if (PaperType == kPaperPattern && (!item(kKindPatternBack) || !item(kKindPatternFore))) return false;
  if (!item(kKindText) || !item(kKindTopShadow) || !item(kKindBottomShadow)) return false;
  s.WrCard8(kItemEnd);
  return s.IOresult() == 0;
}

bool CObjectCommon::ReadStream(vstream::CStream& s, DWORD version, vi_cnvs::CDrawHost* instrument, bool bound) {
  char id[kChunkIdSize];
  if (s.RdBin(kChunkIdSize, id, kChunkIdSize) != kChunkIdSize || std::memcmp(id, kAttributeChunkId, kChunkIdSize) != 0)
    return false;
  for (;;) {
    std::uint8_t tag = 0;
    // The end of the data before kItemEnd is a failure, so a truncated chunk is not accepted.
    if (s.RdBin(1, &tag, 1) != 1) return false;
    if (tag == kItemEnd) return true;
    if (tag == kItemPatternAndPen) {
      std::uint8_t rows[8];
      DWORD style = 0, width = 0;
      // Read into locals first, so a short item leaves pattern, style and width unchanged.
      if (s.RdBin(8, rows, 8) != 8 || !ReadStreamWord(s, style) || !ReadStreamWord(s, width)) return false;
      std::memcpy(Pattern.Rows, rows, 8);
      PenStyle = style;
      SetPenWidth(width);
    } else if (tag <= kItemColorLast) {
      // Reverses the offset added by WriteStream: kItemColorFirst + 2 gives kind 2.
      const DWORD kind = tag - kItemColorFirst;
      CColorRecord* r = Ensure(kind);
      // Restores the paper type, which the writer expresses only through the items it chooses.
      if (kind == kKindSolidPaper) PaperType = kPaperSolid;
      if (kind == kKindPatternBack || kind == kKindPatternFore) PaperType = kPaperPattern;
      char name[kNameHigh + 1] = "";
      // Streams before kVersionFlagsWord have no name in front of the record, so the name stays
      // empty and no table lookup follows.
      if (version >= kVersionFlagsWord && !ReadStreamString(s, version, kNameHigh, name)) return false;
      // The record has to be read even for a named colour, to move past its bytes. The table
      // colour is copied over it afterwards.
      if (!r->ReadStream(s, version, instrument, bound)) return false;
      if (name[0] && bound && instrument) {
        char err[qk_vinst::kErrorTextHigh + 1] = "";
        // A name the table cannot supply fails the whole read; the error text is local and does
        // not reach the caller.
        if (!instrument->CopyTableColorByName(kNameHigh, name, r, qk_vinst::kErrorTextHigh, err)) return false;
      }
    } else if (tag == kItemGradient) {
      if (!Gradient) Gradient = utilkit::StorageNew<CGradient>();
      if (!Gradient->ReadStream(s, version, instrument, bound)) return false;
      // Set only once the gradient has been read completely.
      PaperType = kPaperGradient;
    } else {
      // An unknown tag cannot be skipped, because items have no length, so reading ends here.
      return false;
    }
  }
}

// --- Attribute statements by keyword --------------------------------------------------------------

namespace {

using TAttributeReader = bool (CObjectCommon::*)(vi_cnvs::CDrawHost*, DWORD, char*);
// Pairs a keyword with the member function that reads the rest of its statement, up to and
// including the semicolon.
struct TAttributeWord {
  const char* Word;
  TAttributeReader Read;
};
// A new attribute statement needs an entry here to be recognised, and its word has to match what
// WriteSource writes.
const TAttributeWord kAttributeWords[] = {
    {"ink", &CObjectCommon::ReadInk},
    {"solid_paper", &CObjectCommon::ReadSolidPaper},
    {"pattern_paper", &CObjectCommon::ReadPatternPaper},
    {"shade", &CObjectCommon::ReadShade},
    {"textcolor", &CObjectCommon::ReadTextColor},
    {"pen_width", &CObjectCommon::ReadPenWidth},
    {"pen_style", &CObjectCommon::ReadPenStyle},
    {"fill", &CObjectCommon::ReadFill},
};

const TAttributeWord* FindAttributeWord(const char* word) {
  // The comparison is exact, including case. A null word matches nothing.
  for (const TAttributeWord& w : kAttributeWords)
    if (word && std::strcmp(word, w.Word) == 0) return &w;
  return nullptr;
}

}  // namespace

bool IsAttributeKeyword(const char* word) { return FindAttributeWord(word) != nullptr; }

// Expects the keyword to be consumed already, since the readers begin with the token after it.
// IsAttributeKeyword uses the same table, so a word it accepts is found here too.
bool ReadAttributeStatement(CObjectCommon& record, vi_cnvs::CDrawHost* instrument, const char* word, DWORD high,
                            char* err) {
  const TAttributeWord* w = FindAttributeWord(word);
  if (!w) return FailWith(high, err, qk_err_::_Unknown_keyword);
  return (record.*(w->Read))(instrument, high, err);
}

}  // namespace vi_cnvso
