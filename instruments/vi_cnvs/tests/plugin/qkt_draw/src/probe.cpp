// The draw model's probe instrument and its library record.
#include "qkt_draw/probe.h"

#include <cstring>
#include <string_view>

#include "qk_comp/compiler.h"
#include "qk_comp/module.h"
#include "qk_err/messages.h"
#include "qk_main/core.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "rtbase/str.h"
#include "views/vtape.h"
#include "w32/resource.h"

namespace qkt_draw {

// Registers a draw instrument with the framework and parses its source into public members.
// ReadSelf loops over the statements, sends system keywords to the base class and the rest to
// ReadStatement, which fills Record, Color, Params or the colour table, or lets ReadObject build a
// drawing object. Attribute statements change Record, and an object takes its attributes from
// Record when it is read, so statement order matters. Done gives back what reading collected.
QK_RECORD(kwDRAW_PROBE, "draw_probe");
QK_RECORD(_LibName, "Zkoušky kresby");
QK_RECORD(htDRAW_PROBE, "Přístroj zkoušek kresby");

namespace {

using qk::DWORD;

constexpr DWORD kWordHigh = 63;
constexpr DWORD kFlags = 0x03040000;

int gInitRuns = 0;

qk_vinst::CInstrument* MakeProbe() { return new CDrawProbe; }

// The entry holds the addresses of the icons, not their values, so the table can stay constant
// although AttachIcons fills Icons later.
const vi_frame::TClassEntry kClasses[1] = {
    VI_FRAME_CLASS(kwDRAW_PROBE, &Icons[0], &Icons[1], kFlags, htDRAW_PROBE, MakeProbe),
};

const vi_frame::TLibraryRecord kLibrary = {_LibName,  qk_err::High(_LibName), &Icons[0], &Icons[1], kClasses, 1,
                                           vi_frame::TUnknownIndex::Untouched, vi_frame::TUnknownName::FlagsFirst,
                                           kFlags};

}  // namespace

CDrawProbe::CDrawProbe() {
  Table.SetInstrument(this);
  Expressions = &Table;
}

// Look is set before the source is read. An object joins Objects only after a successful read;
// after a failed one it is disposed here, so Done never meets it a second time.
bool CDrawProbe::ReadObject(DWORD high, char* err, qk::INT kind, qk::INT look) {
  vi_cnvso::CDrawObject* object = vi_cnvso::CreateDrawObject(kind, this);
  if (!object) return vi_cnvso::FailWith(high, err, qk_err_::_Unknown_keyword);
  object->Look = look;
  if (!object->ReadSource(high, err)) {
    vi_cnvso::DisposeDrawObject(object);
    return false;
  }
  Record.CopyMaskedTo(this, object->Attributes, object->GetStyleMask(), false);
  Objects.push_back(object);
  return true;
}

// The tests run from object keywords down to the probe's own words, and the first match wins.
// "group" is kept from the object branch even if FindObjectKeyword knows it.
bool CDrawProbe::ReadStatement(DWORD high, char* err, const char* word) {
  const std::string_view w(word);
  qk::INT kind = 0, look = 0;
  if (w != "group" && vi_cnvso::FindObjectKeyword(word, kind, look)) return ReadObject(high, err, kind, look);
  if (vi_cnvso::IsAttributeKeyword(word)) return vi_cnvso::ReadAttributeStatement(Record, this, word, high, err);
  if (w == "color") return vi_cnvso::ReadColorSpec(this, &Color, high, err) && ReadSemicolon(high, err);
  if (w == "table_color") {
    char name[vi_cnvs::kColorNameHigh + 1] = "";
    if (!ReadIdentifier(high, err, vi_cnvs::kColorNameHigh, name)) return false;
    vi_cnvs::CDrawColorEntry* entry = AddColorEntry(vi_cnvs::kColorNameHigh, name);
    // The result is held back so that TableEntry is set even when the colour fails to read; the
    // entry is already in the table by then and stays there until Done.
    const bool ok = vi_cnvso::ReadColorSpec(this, &entry->Record, high, err);
    entry->Record.TableEntry = entry;  // copies name the entry
    return ok && ReadSemicolon(high, err);
  }
  if (w == "param") {
    for (;;) {
      // ParamCount is not reset between statements, so the eight places are shared: after "param"
      // with three parameters, the next statement starts at Params[3]. A comma after the eighth
      // parameter leads back here and gives the missing-semicolon error.
      if (ParamCount == kParamsMax) return vi_cnvso::FailWith(high, err, qk_err_::_Expected_semicolon);
      if (!vi_cnvso::ReadCoordParam(this, high, err, Params[ParamCount++])) return false;
      vtape::TToken t;
      if (!ReadToken(high, err, t, true)) return false;
      if (t.Kind == vtape::tkSemicolon) return ReadSemicolon(high, err);
      if (!vi_cnvso::ReadParamComma(this, high, err)) return false;
    }
  }
  return vi_cnvso::FailWith(high, err, qk_err_::_Unknown_keyword);
}

bool CDrawProbe::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  for (;;) {
    vtape::TToken t;
    // A failed read is the normal end of the loop if the compiler has reached the protected end;
    // otherwise it is an error and the whole read fails.
    if (!ReadToken(high, err, t, true)) {
      if (PCompiler == nullptr || !PCompiler->ProtectedEndReached) return false;
      break;
    }
    char word[kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, kWordHigh, word)) return false;
    DWORD id = 0;
    const bool ok = IsSystemKeyword(kWordHigh, word, id) ? ReadSystemKeyword(high, err, id)
                                                         : ReadStatement(high, err, word);
    if (!ok) return false;
  }
  return true;
}

void CDrawProbe::WriteLine(DWORD high, const char* text) { Lines.emplace_back(text, rtbase::StrLength(high, text)); }

// The objects and records are released while the colour table, the expression table and the base
// instrument still exist, and the base's Done comes last. The whole Params array is released,
// including places no statement filled.
void CDrawProbe::Done() {
  for (vi_cnvso::CDrawObject* o : Objects) vi_cnvso::DisposeDrawObject(o);
  Objects.clear();
  Record.FreeAttributes(this);
  Color.FreeChanges(this);
  for (vi_cnvso::TCoordParam& p : Params) vi_cnvso::ReleaseCoordParam(this, p);
  ClearColorTable();
  Table.Clear();
  CInstrument::Done();
}

vgr::TIcon Icons[kIconCount] = {};

void AttachIcons() {
  vi_frame::ClearIcons(Icons, kIconCount);
  // The module is found from the address of Icons, so the resources come from the library that
  // holds this array and not from the host program.
  vi_frame::ResourceIcons(w32::ModuleOfAddress(Icons), kIconIds, Icons, kIconCount);
}

void DetachIcons() { vi_frame::ClearIcons(Icons, kIconCount); }

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  vi_cnvse::Init_();
  qk_main::Init_();
}

}  // namespace qkt_draw

const vi_frame::TLibraryRecord& vi_frame::ThisLibrary() { return qkt_draw::kLibrary; }
