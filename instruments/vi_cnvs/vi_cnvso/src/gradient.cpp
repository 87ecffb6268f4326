// Gradient fills: the stops, the "fill" statement, the ".G" stream record
// and the line-by-line painter.
#include "vi_cnvso/gradient.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "qk_err/messages.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvso/stream_format.h"
#include "vi_cnvso/stream_text.h"
#include "views/vgr.h"
#include "views/vstream.h"

namespace vi_cnvso {

namespace {

// Highest index of a word or constant-name buffer. Buffers are declared one longer, 64 characters,
// so that 63 characters and the closing zero fit.
constexpr DWORD kKeywordHigh = 63;
// Indexed by the direction value: ReadSource stores the index it finds here and WriteSource looks
// the word up again, so the order must follow the direction constants from 0 to kGradientUp.
constexpr const char* kDirectionNames[] = {"right", "left", "down", "up"};

// Bytes a stop takes at least in the stream, by version.
std::uint32_t StopMinSize(DWORD version) {
  // In major version 1 a stop is one bare colour word, as the old branch of ReadStream reads it.
  if ((version >> 16) == 1) return 4;
  // From kVersionFlagsWord on, a name string stands before the colour record, which raises the
  // minimum from 8 to 12 bytes.
  return version >= kVersionFlagsWord ? 12 : 8;
}

// Pairs with FreeStop: the storage comes from StorageNew and has to go back through StorageFree.
CGradientColor* NewStop() { return utilkit::StorageNew<CGradientColor>(); }

// The colour record gives up what it holds first, because its fields are gone once the stop's
// storage is freed. The stop must already be off the list, or the list must be reset afterwards.
void FreeStop(CGradientColor* stop, vi_cnvs::CDrawHost* instrument) {
  stop->FreeColor(instrument);
  rtbase::StorageFree(stop);
}

// Appends the constant's name if the value came from a constant and the writer can name it. An
// empty name falls back to the number, so a value of 12 with kNoConstant appends "12".
void AppendValue(vi_cnvs::CDrawHost* writer, INT value, DWORD constant, DWORD high, char* line) {
  char text[kKeywordHigh + 1] = "";
  if (constant != kNoConstant && writer) writer->GetConstName(constant, kKeywordHigh, text);
  if (!text[0]) std::snprintf(text, sizeof text, "%d", int(value));
  rtbase::StrAppend(high, line, DWORD(std::strlen(text)), text);
}

// The system's two-colour fill serves on the NT family from version 5 and
// on the other family from 4.10 unless the caller refuses it.
bool SystemGradientFill(bool noGradientFill) {
  const vcore::TOSInfo& os = vcore::OSInfo;
  // On the NT family the caller's flag isn't consulted; it counts for the other family alone.
  if (os.Platform == vcore::kPlatformNT && os.Major >= 5) return true;
  return !noGradientFill && os.Platform == 1 && os.Major >= 4 && os.Minor >= 10;
}

// Paints line i of the fill. A horizontal gradient is made of columns: with r.x = 10 and i = 3 it
// fills the column at x = 13 over the full height.
void PaintLine(bool horizontal, const vcore::TRect& r, std::int32_t i, DWORD color) {
  vgr::SetGCPaperColor(color);
  if (horizontal)
    vgr::Rectangle(r.x + i, r.y, 1, r.h);
  else
    vgr::Rectangle(r.x, r.y + i, r.w, 1);
}

// The 16.16 deltas of the three channels from c0 to c1 over lines lines of
// n stops.
void Deltas(DWORD c0, DWORD c1, std::int64_t lines, std::int64_t segments, std::int64_t delta[3]) {
  // Channel k is byte k of the colour. Going from 0 to 255 over 100 lines with 2 segments gives
  // 16711680 / 100 * 2 = 334232 a line, about 5.1 levels, so 50 lines cover one segment. lines
  // must not be 0, which Paint sees to by turning away empty rectangles.
  for (int k = 0; k < 3; ++k) {
    const std::int64_t a = (c0 >> (8 * k)) & 0xFF;
    const std::int64_t b = (c1 >> (8 * k)) & 0xFF;
    delta[k] = ((b - a) * 65536) / lines * segments;  // truncates toward zero
  }
}

}  // namespace

// --- Stops -------------------------------------------------------------------------------------

CColorRecord* CGradient::Current() {
  // The colour methods below work on the stop this returns, the list's current element. Null means
  // that no stop is current, and they then do nothing or return false.
  vlist::CBListElem* e = nullptr;
  return Stops.GetCurrent(e) ? &static_cast<CGradientColor*>(e)->Color : nullptr;
}

// Frees the stops without unlinking them one at a time. The instrument may be null, as in
// DeleteGradient, and is handed on to each stop's colour.
void CGradient::Clear(vi_cnvs::CDrawHost* instrument) {
  vlist::CBListElem* e = Stops.first;
  while (e) {
    // The link is read before the stop that holds it is freed.
    vlist::CBListElem* next = e->next;
    FreeStop(static_cast<CGradientColor*>(e), instrument);
    e = next;
  }
  // The list still points at freed stops here, so it has to be reset before anyone uses it again.
  Stops.Reset();
}

// ReadSource calls Current() right after this and relies on the appended stop being the current
// one.
void CGradient::AddColor() { Stops.Append(NewStop()); }

bool CGradient::GetFirstColor() {
  vlist::CBListElem* e = nullptr;
  return Stops.GetFirst(e);
}

bool CGradient::GetNextColor() {
  vlist::CBListElem* e = nullptr;
  return Stops.GetNext(e);
}

// Unlinks the stop before freeing it, so the list never holds a dead element. Without an
// instrument nothing is deleted.
void CGradient::DeleteColor(vi_cnvs::CDrawHost* instrument) {
  vlist::CBListElem* e = nullptr;
  if (!instrument || !Stops.GetCurrent(e)) return;
  Stops.Remove();
  FreeStop(static_cast<CGradientColor*>(e), instrument);
}

// The new stop goes before the current one, or at the end when there is none.
bool CGradient::InsertColor() {
  Stops.Insert(NewStop());
  return true;
}

void CGradient::DeleteAllColors(vi_cnvs::CDrawHost* instrument) {
  if (instrument) Clear(instrument);
}

// A missing stop gives colour 0, which is also a valid colour, so callers have to test the result
// and not the value.
bool CGradient::GetColor(DWORD& color) {
  CColorRecord* c = Current();
  color = c ? c->Design : 0;
  return c != nullptr;
}

void CGradient::SetColor(DWORD color) {
  if (CColorRecord* c = Current()) c->Design = color;
}

// A value above kGradientUp is ignored and the former direction stays.
void CGradient::SetDirection(DWORD direction) {
  if (direction <= kGradientUp) Direction = direction;
}

// Fails only for want of a current stop. The other change methods likewise act on the changes of
// the current stop, so a stop has to be selected first.
bool CGradient::AddColorChange(vi_cnvse::TExprEntry* condition, DWORD color) {
  CColorRecord* c = Current();
  if (!c) return false;
  c->AddChange(condition, color);
  return true;
}

bool CGradient::GetFirstColorChange(vi_cnvse::TExprEntry*& condition, DWORD& color) {
  CColorRecord* c = Current();
  return c && c->GetFirstChange(condition, color);
}

bool CGradient::GetNextColorChange(vi_cnvse::TExprEntry*& condition, DWORD& color) {
  CColorRecord* c = Current();
  return c && c->GetNextChange(condition, color);
}

void CGradient::DeleteColorChange() {
  if (CColorRecord* c = Current()) c->DeleteCurrentChange();
}

bool CGradient::SetColorChange(vi_cnvse::TExprEntry* condition, DWORD color) {
  CColorRecord* c = Current();
  return c && c->SetCurrentChange(condition, color);
}

bool CGradient::InsertColorChange(vi_cnvse::TExprEntry* condition, DWORD color) {
  CColorRecord* c = Current();
  return c && c->InsertChange(condition, color);
}

void CGradient::ClearColorChanges(vi_cnvs::CDrawHost* instrument) {
  if (CColorRecord* c = Current()) c->ClearChanges(instrument);
}

void CGradient::InvalidateExpressions() {
  for (vlist::CBListElem* e = Stops.first; e; e = e->next) static_cast<CGradientColor*>(e)->Color.InvalidateExpressions();
}

bool CGradient::Evaluate(vi_cnvs::CDrawHost* instrument) {
  bool changed = false;
  // Reevaluate stands left of the || so that it runs for every stop, even after an earlier one has
  // reported a change.
  for (vlist::CBListElem* e = Stops.first; e; e = e->next)
    changed = static_cast<CGradientColor*>(e)->Color.Reevaluate(instrument) || changed;
  return changed;
}

// The counts are compared before the lists are walked in step, so neither list can have stops left
// over. Order matters: the same colours in another order aren't equal.
bool CGradient::Equals(vi_cnvs::CDrawHost* instrument, CGradient* other) {
  if (!other || Kind != other->Kind || ShiftX != other->ShiftX || ShiftY != other->ShiftY ||
      Direction != other->Direction || Reserved != other->Reserved || Stops.count != other->Stops.count)
    return false;
  for (vlist::CBListElem *a = Stops.first, *b = other->Stops.first; a && b; a = a->next, b = b->next)
    if (!static_cast<CGradientColor*>(a)->Color.Equals(instrument, &static_cast<CGradientColor*>(b)->Color))
      return false;
  return true;
}

// Makes a deep copy: each stop is newly allocated and filled through CopyTo, so the two gradients
// share no stops. The caller owns the result and releases it with DeleteGradient.
CGradient* CGradient::Clone(vi_cnvs::CDrawHost* instrument) {
  auto* g = utilkit::StorageNew<CGradient>();
  g->ShiftX = ShiftX;
  g->ShiftY = ShiftY;
  g->Kind = Kind;
  g->Direction = Direction;
  g->Reserved = Reserved;
  for (vlist::CBListElem* e = Stops.first; e; e = e->next) {
    CGradientColor* stop = NewStop();
    static_cast<CGradientColor*>(e)->Color.CopyTo(instrument, &stop->Color);
    g->Stops.Append(stop);
  }
  return g;
}

bool CGradient::CheckExpressions(vi_cnvs::CDrawHost* instrument, DWORD allowed) {
  for (vlist::CBListElem* e = Stops.first; e; e = e->next)
    if (!static_cast<CGradientColor*>(e)->Color.CheckExpressions(instrument, allowed)) return false;
  return true;
}

// Accepts null. The stops are freed before the gradient, since its list is the only way to reach
// them.
void DeleteGradient(CGradient* gradient) {
  if (!gradient) return;
  gradient->Clear(nullptr);
  rtbase::StorageFree(gradient);
}

// --- Source form -------------------------------------------------------------------------------

bool CGradient::ReadSource(vi_cnvs::CDrawHost* instrument, DWORD high, char* err) {
  // Everything goes back to its default first, because the source leaves out defaults: a fill
  // without "shift" or "direction" must not keep the old values. After a failure the gradient
  // holds what was read so far.
  Clear(instrument);
  ShiftX = ShiftY = 0;
  ShiftXConstant = ShiftYConstant = kNoConstant;
  Kind = 0;
  Direction = kGradientRight;
  Reserved = 0;
  if (!instrument) return false;
  // Each turn reads one statement, a word with its arguments and a semicolon, until "end;"
  // returns.
  for (;;) {
    vtape::TToken t;
    if (!instrument->ReadToken(high, err, t, true)) return false;
    if (t.Kind != vtape::tkIdentifier) return FailWith(high, err, qk_err_::_Expected_identifier);
    char word[kKeywordHigh + 1];
    // The word is copied because the next ReadToken overwrites t.
    rtbase::StrAssign(kKeywordHigh, word, t.Length, t.Text);
    if (!instrument->ReadToken(high, err, t, false)) return false;
    if (std::strcmp(word, "end") == 0) return instrument->ReadSemicolon(high, err);
    if (std::strcmp(word, "color") == 0) {
      AddColor();
      // The stop is on the list before its colour is read, so a failed read leaves it for Clear to
      // free.
      if (!ReadColorSpec(instrument, Current(), high, err)) return false;
    } else if (std::strcmp(word, "shift") == 0) {
      if (!instrument->ReadInteger(high, err, true, ShiftX, ShiftXConstant) || !instrument->ReadComma(high, err) ||
          !instrument->ReadInteger(high, err, true, ShiftY, ShiftYConstant))
        return false;
    } else if (std::strcmp(word, "direction") == 0) {
      if (!instrument->ReadToken(high, err, t, true)) return false;
      if (t.Kind != vtape::tkIdentifier) return FailWith(high, err, qk_err_::_Expected_identifier);
      // d runs one past kGradientUp when no name matches, and the range test comes first so that
      // the table isn't read there. "down" stops the search at 2.
      DWORD d = 0;
      while (d <= kGradientUp && std::strcmp(t.Text, kDirectionNames[d]) != 0) ++d;
      if (d > kGradientUp) return FailWith(high, err, qk_err_::_Unknown_keyword);
      if (!instrument->ReadToken(high, err, t, false)) return false;
      Direction = d;
    } else {
      return FailWith(high, err, qk_err_::_Unknown_keyword);
    }
    // Closes "color", "shift" and "direction"; "end" has read its own semicolon and returned.
    if (!instrument->ReadSemicolon(high, err)) return false;
  }
}

// Writes the block that ReadSource reads. A zero shift and the direction "right" are left out, as
// they are the defaults ReadSource starts from.
bool CGradient::WriteSource(vi_cnvs::CDrawHost* writer, DWORD high, char* line) {
  if (!writer) return false;
  writer->WriteIndentedLine(high, "fill");
  writer->AdjustIndent(2);
  bool ok = true;
  if (ShiftX != 0 || ShiftY != 0) {
    rtbase::StrAssign(high, line, 6, "shift ");
    AppendValue(writer, ShiftX, ShiftXConstant, high, line);
    rtbase::StrAppend(high, line, 2, ", ");
    AppendValue(writer, ShiftY, ShiftYConstant, high, line);
    rtbase::StrAppend(high, line, 1, ";");
    writer->WriteIndentedLine(high, line);
  }
  // The upper limit keeps the index inside the name table, since ReadStream checks the direction
  // against a limit of its own.
  if (Direction != kGradientRight && Direction <= kGradientUp) {
    rtbase::StrAssign(high, line, 10, "direction ");
    rtbase::StrAppend(high, line, 5, kDirectionNames[Direction]);
    rtbase::StrAppend(high, line, 1, ";");
    writer->WriteIndentedLine(high, line);
  }
  // A failing stop ends the loop, but the indent is still taken back and "end;" written, so the
  // writer's indent stays balanced.
  for (vlist::CBListElem* e = Stops.first; e && ok; e = e->next) {
    rtbase::StrAssign(high, line, 6, "color ");
    ok = WriteColorValue(writer, &static_cast<CGradientColor*>(e)->Color, high, line, ";", false);
  }
  writer->AdjustIndent(-2);
  writer->WriteIndentedLine(high, "end;");
  line[0] = '\0';
  return ok;
}

// --- Stream record -----------------------------------------------------------------------------

bool CGradient::WriteStream(vstream::CStream& stream, vi_cnvs::CDrawHost* instrument, bool bound) {
  // The marker lets a reader tell whether a gradient follows at all. The order of the words after
  // it must match ReadStream.
  stream.WrBin(kGradientMarkerSize, kGradientMarker, kGradientMarkerSize);
  stream.WrCard32(Kind);
  stream.WrCard32(Direction);
  stream.WrReal(Reserved);
  stream.WrInt32(ShiftX);
  stream.WrInt32(ShiftY);
  stream.WrCard32(Stops.count);
  if (stream.IOresult() != 0) return false;
  for (vlist::CBListElem* e = Stops.first; e; e = e->next) {
    CColorRecord& c = static_cast<CGradientColor*>(e)->Color;
    char name[kNameHigh + 1] = "";
    // The name ties the stop to a colour of the instrument's table. It stays empty for an unbound
    // write, and ReadStream then keeps the colour as stored.
    if (bound && instrument) instrument->GetTableColorName(&c, kNameHigh, name);
    if (!WriteStreamString(stream, kNameHigh, name) || !c.WriteStream(stream, instrument, bound)) return false;
  }
  return stream.IOresult() == 0;
}

// The record is optional: without the marker the stream goes back to where it was and the result
// is still true. False means a damaged record, and the stops read up to then stay on the list.
bool CGradient::ReadStream(vstream::CStream& stream, DWORD version, vi_cnvs::CDrawHost* instrument, bool bound) {
  const std::uint32_t start = stream.GetPos();
  char marker[kGradientMarkerSize];
  if (stream.RdBin(kGradientMarkerSize, marker, kGradientMarkerSize) != kGradientMarkerSize ||
      std::memcmp(marker, kGradientMarker, kGradientMarkerSize) != 0) {
    stream.Seek(start);
    return true;
  }
  DWORD kind = 0, direction = 0, reserved = 0, shiftX = 0, shiftY = 0, count = 0;
  if (!ReadStreamWord(stream, kind) || !ReadStreamWord(stream, direction) || !ReadStreamWord(stream, reserved) ||
      !ReadStreamWord(stream, shiftX) || !ReadStreamWord(stream, shiftY) || !ReadStreamWord(stream, count))
    return false;
  Kind = kind <= kGradientKindMax ? kind : 0;
  Direction = direction <= kGradientStreamDirectionMax ? direction : 0;
  // The word was written as a real, so its bits are copied over and not converted as a number.
  std::memcpy(&Reserved, &reserved, sizeof Reserved);
  ShiftX = INT(shiftX);
  ShiftY = INT(shiftY);
  // Checks the count before anything is allocated. With 40 bytes left and a minimum of 8, at most
  // 5 stops pass. Dividing avoids the overflow that count times size could cause.
  if (count > StreamRemaining(stream) / StopMinSize(version)) return false;
  const bool old = (version >> 16) == 1;
  for (DWORD i = 0; i < count; ++i) {
    CGradientColor* stop = NewStop();
    // Appended before it is filled, so the list owns the stop on every early return below.
    Stops.Append(stop);
    if (old) {
      if (!ReadStreamWord(stream, stop->Color.Design)) return false;
      continue;
    }
    char name[kNameHigh + 1] = "";
    if (version >= kVersionFlagsWord && !ReadStreamString(stream, version, kNameHigh, name)) return false;
    if (!stop->Color.ReadStream(stream, version, instrument, bound)) return false;
    // A named stop takes its colour from the table. The changes just read from the stream are
    // freed first, as the copy replaces them; a name that can't be copied fails the whole record.
    if (name[0] && bound && instrument) {
      char err[qk_vinst::kErrorTextHigh + 1] = "";
      stop->Color.FreeChanges(instrument);
      if (!instrument->CopyTableColorByName(kNameHigh, name, &stop->Color, qk_vinst::kErrorTextHigh, err))
        return false;
    }
  }
  return true;
}

// --- Painting ----------------------------------------------------------------------------------

void CGradient::Paint(const vcore::TRect& r, bool noGradientFill) {
  const DWORD n = Stops.count;
  // Besides skipping empty work, this keeps the divisions by lines below from dividing by zero.
  if (r.w < 1 || r.h < 1 || n == 0) return;
  std::vector<DWORD> colors;
  colors.reserve(n);
  // The effective colours are copied to an array because the painter reaches stops by index, which
  // the list can't do. The mask keeps the three colour bytes.
  for (vlist::CBListElem* e = Stops.first; e; e = e->next)
    colors.push_back(static_cast<CGradientColor*>(e)->Color.GetEffectiveColor() & 0xFFFFFF);
  vgr::SetGCSolidPaper(true);
  // One stop has nothing to blend with. Past this point segments is at least 1.
  if (n == 1) {
    vgr::SetGCPaperColor(colors[0]);
    vgr::Rectangle(r.x, r.y, r.w, r.h);
    return;
  }
  const bool horizontal = Direction == kGradientRight || Direction == kGradientLeft;
  const bool forward = Direction == kGradientRight || Direction == kGradientDown;
  if (n == 2 && SystemGradientFill(noGradientFill)) {
    // The system call is told only the axis, so for left and up the two colours change places.
    const DWORD c1 = colors[forward ? 0 : 1];
    const DWORD c2 = colors[forward ? 1 : 0];
    vgr::GradientRectangle(r.x, r.y, r.w, r.h, c1, c2, !horizontal);
    return;
  }
  // Line by line. The step and the sums are 64 bits wide, so that they
  // cannot overflow; below 65,537 stops they equal the 32-bit ones.
  const std::int64_t lines = horizontal ? r.w : r.h;
  const std::int64_t segments = std::int64_t(n) - 1;
  // Steps in the fill's direction and wraps round. Adding n before subtracting keeps the unsigned
  // index from going below zero: with n = 3, one step back from 0 gives 2.
  auto advance = [&](DWORD i, std::uint64_t times) {
    times %= n;
    return forward ? DWORD((i + times) % n) : DWORD((i + n - times) % n);
  };
  DWORD stop = forward ? 0 : n - 1;
  // Stops per line in 16.16: 5 stops over 2 lines give 4 / 2 = 0x20000, two stops a line.
  const std::uint64_t step = (std::uint64_t(segments) << 16) / std::uint64_t(lines);
  std::uint64_t f = 0;
  // With at least as many segments as lines there is no room to blend. Each line takes one stop's
  // colour whole: in the example above, stops 0 and 2.
  if (step >= 0x10000) {
    for (std::int64_t i = 0; i < lines; ++i) {
      PaintLine(horizontal, r, std::int32_t(i), colors[stop]);
      f += step;
      stop = advance(stop, f >> 16);
      // The whole part has already moved stop, so only the fraction carries over.
      f &= 0xFFFF;
    }
    return;
  }
  DWORD next = advance(stop, 1);
  DWORD c0 = colors[stop];
  DWORD c1 = colors[next];
  std::int64_t delta[3];
  std::int64_t acc[3];
  // Each segment starts from its stop's exact colour, so the rounding loss in delta can't build up
  // from one segment to the next.
  auto restart = [&] {
    Deltas(c0, c1, lines, segments, delta);
    for (int k = 0; k < 3; ++k) acc[k] = std::int64_t((c0 >> (8 * k)) & 0xFF) << 16;
  };
  restart();
  for (std::int64_t i = 0; i < lines; ++i) {
    auto channel = [&](int k) { return DWORD(std::uint8_t(acc[k] >> 16)); };
    PaintLine(horizontal, r, std::int32_t(i), channel(0) | channel(1) << 8 | channel(2) << 16);
    f += step;
    // Still between the same two stops. With 3 stops over 4 lines step is 0x8000, so the pair
    // changes after the second and the fourth line.
    if (f < 0x10000) {
      for (int k = 0; k < 3; ++k) acc[k] += delta[k];
      continue;
    }
    f &= 0xFFFF;
    stop = next;
    // When the last boundary falls after the last painted line, next wraps to a valid index and
    // the loop ends before its colour is used.
    next = advance(stop, 1);
    c0 = c1;
    c1 = colors[next];
    restart();
  }
}

}  // namespace vi_cnvso
