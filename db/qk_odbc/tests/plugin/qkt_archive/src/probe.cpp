// The archiving instruments of the tests and their library record.
#include "qkt_archive/probe.h"

#include <cstring>
#include <string_view>

#include "qk_comp/compiler.h"
#include "qk_comp/module.h"
#include "qk_desc/module.h"
#include "qk_err/messages.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_odbc/engine.h"
#include "qk_odbc_/texts.h"
#include "qk_proc/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/description.h"
#include "qk_vinst/module.h"
#include "views/vini.h"
#include "w32/resource.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "views/vtape.h"

namespace qkt_archive {

// Registers three instrument classes with the frame, all built as CArchiveProbe and told apart by
// the kind their factory passes. ReadSelf fills the Descriptor from the source text, and Run
// builds an engine on it, declares the items, connects and creates the structure. Record or
// RecordSeries then sets the item values and hands over to Write. Stop flushes what the engine
// still holds, and Done ends the engine before it disposes of the descriptor the engine was given.
QK_RECORD(kwARCHIVE_PROBE, "archive_probe");
// The array lengths in probe.h must match these texts: trend_probe has 11 letters and a
// terminator, hence [12]. A renamed keyword needs its length changed there too.
QK_RECORD(kwTREND_PROBE, "trend_probe");
QK_RECORD(kwSERIES_PROBE, "series_probe");
QK_RECORD(_LibName, "Archivní zkoušky");
QK_RECORD(htARCHIVE_PROBE, "Archivující přístroj zkoušek");
QK_RECORD(htTREND_PROBE, "Trendový přístroj zkoušek");
QK_RECORD(htSERIES_PROBE, "Přístroj zkoušek se třemi řadami");

namespace {

using qk::DWORD;

// Highest index, not a size: a word buffer has kWordHigh + 1 = 64 bytes, 63 characters and the
// terminator.
constexpr DWORD kWordHigh = 63;
constexpr DWORD kFlags = 0x03040000;

int gInitRuns = 0;

// The items of series_probe.
constexpr const char* kSeriesItems[3] = {"A", "B", "C"};

qk_vinst::CInstrument* MakeArchiveProbe() { return new CArchiveProbe(TProbeKind::Archive); }
qk_vinst::CInstrument* MakeTrendProbe() { return new CArchiveProbe(TProbeKind::Trend); }
qk_vinst::CInstrument* MakeSeriesProbe() { return new CArchiveProbe(TProbeKind::Series); }

const vi_frame::TClassEntry kClasses[3] = {
    VI_FRAME_CLASS(kwARCHIVE_PROBE, &Icons[0], &Icons[1], kFlags, htARCHIVE_PROBE, MakeArchiveProbe),
    VI_FRAME_CLASS(kwTREND_PROBE, &Icons[0], &Icons[1], kFlags, htTREND_PROBE, MakeTrendProbe),
    VI_FRAME_CLASS(kwSERIES_PROBE, &Icons[0], &Icons[1], kFlags, htSERIES_PROBE, MakeSeriesProbe),
};

// The count 3 repeats the length of kClasses, so a new class must change both.
const vi_frame::TLibraryRecord kLibrary = {_LibName,  qk_err::High(_LibName), &Icons[0], &Icons[1], kClasses, 3,
                                           vi_frame::TUnknownIndex::Untouched, vi_frame::TUnknownName::FlagsFirst,
                                           kFlags};

}  // namespace

// Run tests this flag, not the kind, so a trend probe gets no engine and its Record calls return
// false.
CArchiveProbe::CArchiveProbe(TProbeKind kind) : kind_(kind) { Descriptor.Trend = kind == TProbeKind::Trend ? 1 : 0; }

bool CArchiveProbe::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  for (;;) {
    vtape::TToken t;
    // Read with true, the token stays to be read again: ReadIdentifier or the second ReadToken
    // below takes it.
    if (!ReadToken(high, err, t, true)) {
      // A failed read is the normal end of the loop when the compiler has reached the protected
      // end; otherwise it is an error.
      if (PCompiler == nullptr || !PCompiler->ProtectedEndReached) return false;
      break;
    }
    if (t.Kind != vtape::tkIdentifier) {
      if (!ReadToken(high, err, t, false)) return false;
      continue;
    }
    char word[kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, kWordHigh, word)) return false;
    const std::string_view w(word);
    DWORD id = 0;
    bool ok = true;
    // System keywords are tried first, then the four sections; any other word goes to
    // ReadObsoleteKeyword, whose result decides whether reading goes on.
    if (IsSystemKeyword(kWordHigh, word, id)) ok = ReadSystemKeyword(high, err, id);
    else if (w == qk_odbc_::kwFILE) ok = Descriptor.ReadFileSection(this, high, err);
    else if (w == qk_odbc_::kwDATE_ITEM) ok = Descriptor.ReadDateSection(this, high, err);
    else if (w == qk_odbc_::kwTIME_ITEM) ok = Descriptor.ReadTimeSection(this, high, err);
    else if (w == qk_odbc_::kwODBC) ok = Descriptor.ReadODBCSection(this, high, err);
    else ok = Descriptor.ReadObsoleteKeyword(this, high, err, kWordHigh, word);
    if (!ok) return false;
  }
  return true;
}

void CArchiveProbe::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  switch (part) {
    case qk_odbc::kFileSectionId: Descriptor.DescribeFileSection(this, e); break;
    case qk_odbc::kDateSectionId: Descriptor.DescribeDateSection(this, e); break;
    case qk_odbc::kTimeSectionId: Descriptor.DescribeTimeSection(this, e); break;
    case qk_odbc::kODBCSectionId: Descriptor.DescribeODBCSection(this, e); break;
    default:
      if (part == qk_vinst::kFirstClassPart) Descriptor.DescribeSelf(this, e);
      break;
  }
}

void CArchiveProbe::Run() {
  CInstrument::Run();
  // An engine kept from an earlier run is used again, since Stop leaves it in place and Done alone
  // releases it.
  if (Engine != nullptr || Descriptor.Trend) return;
  Engine = qk_odbc::CreateDataEngine(Descriptor.EngineKind);
  if (Engine == nullptr) return;
  bool ok = Engine->Init(&Descriptor, this);
  if (kind_ == TProbeKind::Series) {
    // After the first failure the other items are skipped, so the error text fetched below belongs
    // to that failure.
    for (const char* item : kSeriesItems) ok = ok && Engine->AddItem(0, item, qk_odbc::ikNumeric, 10, 2);
  } else {
    // Record repeats these pairs of number and name (4 LEVEL, 3 PUMP); change them in both places.
    ok = ok && Engine->AddItem(4, "LEVEL", qk_odbc::ikNumeric, 8, 3) && Engine->AddItem(3, "PUMP", qk_odbc::ikLogical, 1, 0);
  }
  // The engine stays set after a failure, so Done still ends and frees it.
  if (!ok || !Engine->DatabaseConnect() || !Engine->CreateStructure()) Engine->GetLastError(sizeof Error - 1, Error);
}

bool CArchiveProbe::Record(double level, bool pump) {
  if (Engine == nullptr || kind_ != TProbeKind::Archive) return false;
  qk_def::TValue v{};
  qk_def::SetValueLongReal(&v, level);
  Engine->SetItemValue(4, "LEVEL", v);
  qk_def::SetValueBoolean(&v, pump);
  Engine->SetItemValue(3, "PUMP", v);
  return Write();
}

bool CArchiveProbe::RecordSeries(double a, double b, double c) {
  if (Engine == nullptr || kind_ != TProbeKind::Series) return false;
  const double values[3] = {a, b, c};
  qk_def::TValue v{};
  for (int i = 0; i < 3; ++i) {
    qk_def::SetValueLongReal(&v, values[i]);
    Engine->SetItemValue(0, kSeriesItems[i], v);
  }
  return Write();
}

// Uses Engine unchecked: both callers have already returned false when it is null.
bool CArchiveProbe::Write() {
  if (!Engine->PrepareRecord()) {
    Engine->GetLastError(sizeof Error - 1, Error);
    return false;
  }
  return Engine->WriteRecord(false);
}

void CArchiveProbe::Stop(bool failure) {
  // True flushes the cache, where Write passes false for an ordinary record. This comes before the
  // base class stops the instrument.
  if (Engine != nullptr) Engine->WriteRecord(true);
  CInstrument::Stop(failure);
}

void CArchiveProbe::Done() {
  if (Engine != nullptr) {
    Engine->Done();
    void* p = Engine;
    // Freeing through a void pointer runs no destructor, so Engine->Done() above has to do the
    // engine's clean-up first.
    rtbase::StorageFree(p);
    Engine = nullptr;
  }
  Descriptor.DisposeData(this);
  CInstrument::Done();
}

// The class table and the library record keep the addresses of these elements, so the array must
// stay in place while AttachIcons fills it.
vgr::TIcon Icons[kIconCount] = {};

void AttachIcons() {
  vi_frame::ClearIcons(Icons, kIconCount);
  // The address of Icons lies in this library, so the resources are looked up in its own module
  // and not in the host program.
  vi_frame::ResourceIcons(w32::ModuleOfAddress(Icons), kIconIds, Icons, kIconCount);
}

void DetachIcons() { vi_frame::ClearIcons(Icons, kIconCount); }

void Init_() {
  // The counter lets the chain below run once, however often Init_ is called.
  if (!vi_frame::FirstRun(gInitRuns)) return;
  qk_vinst::Init_();
  vcore::Init_();
  qk_desc::Init_();
  qk_comp::Init_();
  qk_proc::Init_();
  qk_keyw::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  qk_odbc::Init_();
}

}  // namespace qkt_archive

const vi_frame::TLibraryRecord& vi_frame::ThisLibrary() { return qkt_archive::kLibrary; }
