// The regulator base (vi_loop0/regulator.h): its meters and captions, the
// colour sets, the section and colour blocks, the double graph and the
// layout.
#include "vi_loop0/regulator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_keyw/keywords.h"
#include "qk_main/log.h"
#include "qk_vinst/description.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/neighbours.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "vi_basic/shared.h"
#include "vi_basic_/strings.h"
#include "vi_indic/lines.h"
#include "views/vtape.h"

namespace vi_loop0 {

using namespace qk::literals;
using vi_indic::Refuse;
using vi_indic::TextHigh;

namespace {

// The name serves both the class lookup in InitInstrument and the refusal text when no meters were
// made.
constexpr char kMeterClass[] = "meter";

// The section blocks' words and hints, by section.
const char* const kSectionWords[kSectionCount] = {"wish_value_section", "value_section", "output_section"};
const char* const kSectionEndWords[kSectionCount] = {"end_wish_value_section", "end_value_section",
                                                     "end_output_section"};
const char* const kSectionHints[kSectionCount] = {"Sekce žádané hodnoty"_cz, "Sekce regulované veličiny"_cz,
                                                  "Sekce akčního zásahu"_cz};
const char* const kCaptionTexts[kSectionCount] = {"Žádaná hodnota"_cz, "Regulovaná veličina"_cz,
                                                  "Akční zásah"_cz};
constexpr char kwRATIO[] = "ratio";
constexpr char kwVIEW_POSITION[] = "view_position";
const char* const kHintRatio = "Zobrazovací poměr"_cz;
const char* const kHintViewPosition = "Zobrazovací pozice"_cz;
const char* const kHintMode = "Typ přístroje"_cz;
const char* const kHintContent = "Obsažnost vzhledu přístoje"_cz;
const char* const kHintRangeFrom = "Začátek rozsahu stupnice"_cz;
const char* const kHintRangeTo = "Konec rozsahu stupnice"_cz;
const char* const kHintLowLimit = "Hodnota dolního limitu"_cz;
const char* const kHintHighLimit = "Hodnota horního limitu"_cz;
const char* const kHintHistory = "Délka paměti historického trendu"_cz;
const char* const kHintDecPlaces = "Počet desetinných míst"_cz;
const char* const kHintRealStep = "Krok změn hodnoty"_cz;
const char* const kHintHGrid = "Počet vodorovných čar mřížky"_cz;
const char* const kHintVGrid = "Počet svislých čar mřížky"_cz;
const char* const kHintFont = "Specifikace fontu"_cz;
const char* const kHintMask = "Textová maska pro formátování hodnoty"_cz;
const char* const kHintColorsBlock = "Nastavení barev"_cz;

// The colour entries' hints, in the order of the set.
const char* const kColorHints[vi_meter::kMeterColorCount] = {
    "Barva inkoustu okraje"_cz, "Barva papíru okraje"_cz,    "Barva horního stínu"_cz,
    "Barva dolního stínu"_cz,   "Barva inkoustu"_cz,         "Barva papíru"_cz,
    "Barva normální hodnoty"_cz, "Hodnota dolního limitu"_cz, "Hodnota horního limitu"_cz,
    "Barva svislé mřížky"_cz,   "Barva vodorovné mřížky"_cz,
};
// The inspector lists h_grid before v_grid: the set's entries in the
// listed order.
constexpr DWORD kColorDescribeOrder[vi_meter::kMeterColorCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 9};
// Entries whose defaults DescribeDisplayPart takes from the current window colours and not from
// the recorded set.
constexpr DWORD kBorderPaperEntry = 1, kTopShadowEntry = 2, kBottomShadowEntry = 3;

// The minimum sizes of a section by mode and content.
struct TMinSize {
  INT W, H;
};
// Both tables are indexed by a meter's Content, so their rows must stay in the order of the
// content values.
constexpr TMinSize kTextMinSizes[vi_meter::kContentCount] = {{30, 14}, {40, 15}, {50, 18}};
constexpr TMinSize kMeterMinSizes[vi_meter::kContentCount] = {{85, 40}, {100, 60}, {165, 90}};
constexpr INT kMaxSize = std::numeric_limits<INT>::max();

// The default sets are shared by all regulators of the process and are filled once, by the first
// InitInstrument that gets a wish meter. Until then they are all zero.
bool gDefaultsTaken = false;
vi_meter::TMeterColors gDefaultNormal{};
vi_meter::TMeterColors gDefaultBlink{};

bool SameColors(const vi_meter::TMeterColors& a, const vi_meter::TMeterColors& b) {
  for (DWORD i = 0; i < vi_meter::kMeterColorCount; ++i)
    if (vi_meter::ColorEntry(a, i) != vi_meter::ColorEntry(b, i)) return false;
  return true;
}

}  // namespace

// Makes no meters or captions: they come with InitInstrument, so code that can run earlier has to
// expect null pointers. The view positions start as 1, 2, 3, which shows the sections in the order
// wish, value, output.
CRegulator::CRegulator() {
  Options |= kRegulatorViewOption;
  Rect.w = kDefaultWidth;
  Rect.h = kDefaultHeight;
  for (DWORD s = 0; s < kSectionCount; ++s) Sections[s].ViewPosition = s + 1;
}

CRegulator::~CRegulator() { FreeDisplay(); }

const vi_meter::TMeterColors& CRegulator::DefaultNormalColors() { return gDefaultNormal; }
const vi_meter::TMeterColors& CRegulator::DefaultBlinkColors() { return gDefaultBlink; }

// Can run repeatedly, as it clears each meter and caption pointer after ending the object.
// InitInstrument relies on that to start over, and so does the destructor when it follows Done.
void CRegulator::FreeDisplay() {
  for (DWORD s = 0; s < kSectionCount; ++s) {
    if (Meters[s] != nullptr) {
      qk_vinst::DestroyInstrument(Meters[s]);
      Meters[s] = nullptr;
    }
    if (Captions[s] != nullptr) {
      // A caption is closed as a view before its memory goes.
      Captions[s]->Done();
      delete Captions[s];
      Captions[s] = nullptr;
    }
  }
  if (BlinkExpression != nullptr) FreeExpression(BlinkExpression);
}

bool CRegulator::HasMeters() const {
  return Meters[scWish] != nullptr && Meters[scValue] != nullptr && Meters[scOutput] != nullptr;
}

// Answers true when there is nothing to refuse, so ReadDisplayBlock can chain it with && in front
// of a reader that dereferences the meters.
bool CRegulator::RefuseWithoutMeters(DWORD high, char* err) const {
  if (HasMeters()) return true;
  char text[qk_vinst::kErrorTextHigh + 1] = "";
  std::snprintf(text, sizeof text, "%s %s", qk_err_::_Unknown_instrument, kMeterClass);
  return Refuse(high, err, TextHigh(text), text);
}

// Brings the regulator to its class defaults. The order matters: old objects go first, then meters
// and captions are made, the colour sets are taken from the wish meter, the records and meters are
// reset, the output scale is applied, and last the colours are spread over everything made.
void CRegulator::InitInstrument() {
  FreeDisplay();
  // The meters in the order output, wish, value, through the manager, so
  // that they are the classes of the run directory's basic library. A
  // manager without them leaves the sections empty (reading fails then).
  qk_vinst::IInstrumentManager* manager = qk_vinst::GetInstrumentManager();
  // No manager and no such class both end as kNoClass, and the loop leaves on it before it touches
  // the manager.
  const INT handle = manager != nullptr ? manager->FindClass(TextHigh(kMeterClass), kMeterClass) : qk_vinst::kNoClass;
  for (const DWORD s : {scOutput, scWish, scValue}) {
    if (handle == qk_vinst::kNoClass) break;
    DWORD flags = 0;
    qk_vinst::CInstrument* made = manager->MakeInstrument(handle, PCompiler, flags);
    // The class is found by name, so what is made need not be a CMeter. Such an object is
    // destroyed again and its slot stays null, which HasMeters then reports.
    auto* meter = dynamic_cast<vi_meter::CMeter*>(made);
    if (meter == nullptr) {
      if (made != nullptr) qk_vinst::DestroyInstrument(made);
      continue;
    }
    Meters[s] = meter;
    Register(meter);
  }
  for (DWORD s = 0; s < kSectionCount; ++s) {
    auto* caption = new vcont::CStaticText;
    // Each caption gets a drawing context of its own, because SpreadColors writes colours into it
    // and a shared context would carry them to other views.
    vgr::TGContext* own = caption->MakeOwnContext(caption->GCKind);
    if (own != nullptr) {
      *own = *GetPGContext(GCKind);
      // The copy of the regulator's context has just overwritten the flags too, so the ownership
      // mark must be set after it.
      own->Flags |= vgr::gcOwned;
      own->Font = vgr::SmallFont();
    }
    caption->Options |= kCaptionViewOption;
    // The height of 0 is deliberate input for NewRect, which then takes the height of the
    // caption's font.
    caption->Init({0, 0, 100, 0}, kCaptionTexts[s]);
    Captions[s] = caption;
    RegisterFirst(caption);
  }
  BlinkRate = qk_vinst::kBlinkNormal;
  // All meters of a regulator share one pair of colour sets, and the wish meter's are taken as the
  // starting point. Without that meter the sets keep their earlier values.
  if (Meters[scWish] != nullptr) {
    NormalColors = Meters[scWish]->NormalColors;
    BlinkColors = Meters[scWish]->BlinkColors;
    // Records the first sets seen as the class defaults. The description compares against them to
    // decide what the application has changed.
    if (!gDefaultsTaken) {
      gDefaultsTaken = true;
      gDefaultNormal = NormalColors;
      gDefaultBlink = BlinkColors;
    }
  }
  CurrentColors = &NormalColors;
  for (DWORD s = 0; s < kSectionCount; ++s) {
    Sections[s] = TSectionRecord{};
    // A fresh record has view position 0, so the position must be set again after the reset.
    // Leaving it out would make all three sections tie.
    Sections[s].ViewPosition = s + 1;
    DoubleGraph[s] = 0;
    if (Meters[s] != nullptr) Meters[s]->InitInstrument();
  }
  // Applied after the meters' own InitInstrument, so that the regulator class has the last word on
  // the output scale.
  if (Meters[scOutput] != nullptr) {
    vi_meter::CMeter* out = Meters[scOutput];
    out->RangeFrom = OutputScale.RangeFrom;
    out->RangeTo = OutputScale.RangeTo;
    out->LowLimit = OutputScale.LowLimit;
    out->HighLimit = OutputScale.HighLimit;
  }
  // Runs after the meters are initialised, so they end with the regulator's sets and a current set
  // that matches its state.
  SpreadColors();
  ShowDescription = 0;
  // Captions start hidden. NewRect shows them for the sections that are visible once
  // ShowDescription is on.
  for (vcont::CStaticText* c : Captions) c->SetDisable(true);
}

void CRegulator::Done() {
  // The meters and captions go while the regulator's own view still exists. The destructor calls
  // FreeDisplay again and finds their pointers null.
  FreeDisplay();
  CInstrument::Done();
}

// The one place where the colour sets leave the regulator. Code that changes NormalColors,
// BlinkColors or CurrentColors has to call it, or the meters and captions keep showing their old
// copies.
void CRegulator::SpreadColors() {
  for (vcont::CStaticText* c : Captions) {
    // Captions may be missing before InitInstrument and after FreeDisplay, and one without a
    // context has nowhere to keep colours.
    if (c == nullptr || c->PGContext == nullptr) continue;
    c->PGContext->TextColor = CurrentColors->Ink;
    c->PGContext->InkColor = CurrentColors->Ink;
    c->PGContext->PaperColor = CurrentColors->Paper;
  }
  // The meters show the set the regulator shows.
  const bool blink = CurrentColors == &BlinkColors;
  for (vi_meter::CMeter* m : Meters) {
    if (m == nullptr) continue;
    m->NormalColors = NormalColors;
    m->BlinkColors = BlinkColors;
    // The pointer must aim at the meter's own copy of the set. Comparing CurrentColors with the
    // address of BlinkColors above tells which of the two is showing.
    m->CurrentColors = blink ? &m->BlinkColors : &m->NormalColors;
    m->ColorSettings();
    m->InvalidateView();
  }
}

// Switches the current set first and spreads it afterwards, so captions and meters change together
// with the regulator.
void CRegulator::Blink(bool on) {
  CInstrument::Blink(on);
  CurrentColors = on ? &BlinkColors : &NormalColors;
  SpreadColors();
  InvalidateView();
}

void CRegulator::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  const INT i = vi_indic::ColorIndex(vi_meter::MeterColorNames, vi_meter::kMeterColorCount, nameHigh, colorName);
  // An unknown colour name changes no entry, though the refresh below still runs.
  if (i >= 0) vi_meter::ColorEntry(blink ? BlinkColors : NormalColors, DWORD(i)) = color;
  SpreadColors();
  vgr::UpdateShadowAltColors(GetPGContext(GCKind));
  InvalidateView();
}

DWORD CRegulator::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  const INT i = vi_indic::ColorIndex(vi_meter::MeterColorNames, vi_meter::kMeterColorCount, nameHigh, colorName);
  // An unknown name answers 0, which a caller cannot tell from an entry that holds the colour 0.
  return i < 0 ? 0 : vi_meter::ColorEntry(blink ? BlinkColors : NormalColors, DWORD(i));
}

// The sections stand side by side, so their minimum widths add up: three meters of the 85 by 40
// entry need 255 pixels. Sections of ratio 0 or without a meter take no part.
bool CRegulator::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  minimum = {0, 0};
  for (DWORD s = 0; s < kSectionCount; ++s) {
    if (Sections[s].Ratio == 0 || Meters[s] == nullptr) continue;
    // Keeps the index inside the size tables even if Content holds a larger number.
    const DWORD content = std::min(Meters[s]->Content, vi_meter::kContentCount - 1);
    const TMinSize& size =
        Meters[s]->Mode == vi_meter::mdTextDisplay ? kTextMinSizes[content] : kMeterMinSizes[content];
    minimum.x += size.W;
    minimum.y = size.H;
  }
  maximum = {kMaxSize, kMaxSize};
  return true;
}

// Places the meters and captions. The base call comes first because the layout works from Rect,
// which that call updates. Positions are relative to the regulator, so each meter starts at y 0
// and takes the full height.
void CRegulator::NewRect(const view::TRect& rect) {
  CInstrument::NewRect(rect);
  INT ratios[kSectionCount];
  DWORD positions[kSectionCount];
  for (DWORD s = 0; s < kSectionCount; ++s) {
    ratios[s] = Sections[s].Ratio;
    positions[s] = Sections[s].ViewPosition;
  }
  TSectionPlace places[kSectionCount];
  LayoutSections(ratios, positions, Rect.w, places);
  for (DWORD s = 0; s < kSectionCount; ++s) {
    vi_meter::CMeter* m = Meters[s];
    if (m == nullptr) continue;
    m->NewRect({places[s].X, 0, places[s].Width, Rect.h});
    // A section that the layout leaves out keeps its meter, which is merely disabled, so a later
    // layout can bring it back.
    m->SetDisable(!places[s].Enabled);
    vcont::CStaticText* c = Captions[s];
    // Captions are placed for shown sections while descriptions are on. In other cases their
    // rectangle and state stay as they were.
    if (!places[s].Enabled || !ShowDescription || c == nullptr) continue;
    c->SetDisable(false);
    const vgr::HFONT font = c->PGContext != nullptr && c->PGContext->Font != nullptr ? c->PGContext->Font
                                                                                      : vgr::SmallFont();
    // The text may take at most the section width less 70: a section 85 wide leaves its caption 15
    // pixels.
    const INT text = std::min(vgr::GetTextW(font, kCaptionTextHigh, kCaptionTexts[s]),
                              places[s].Width - kCaptionNarrowing);
    // Centres the caption between the two insets. With a section 85 wide and a text of 15 the
    // offset is 30 + (85 - 60 - 15) / 2 = 35.
    const INT x = places[s].X + kCaptionInset + (places[s].Width - 2 * kCaptionInset - text) / 2;
    // A caption made 0 high takes its font's height.
    c->NewRect({x, kCaptionY, text, c->Rect.h > 0 ? c->Rect.h : vgr::GetTextD(font)});
  }
}

// Makes the controlled section's history and scale follow the wish section's and registers both
// buffers with the painters. It dereferences both meters, so the caller must have checked
// HasMeters, and it must run after BuildSelf because it replaces part of what that built.
void CRegulator::JoinDoubleGraph() {
  vi_meter::CMeter* wish = Meters[scWish];
  vi_meter::CMeter* value = Meters[scValue];
  if (!DoubleGraph[scWish] && !DoubleGraph[scValue]) return;
  // One length for both histories: the wish section's.
  value->History = wish->History;
  // The buffer is allocated again for the new length. It has History + 1 elements, as the index
  // runs from 0 up to and including History.
  delete[] value->HistoryBuffer;
  value->HistoryBuffer = new vi_basic::XT1_[value->History + 1];
  // Both curves share one set of axes, so the controlled section's own range and limits give way
  // to the wish section's.
  value->RangeFrom = wish->RangeFrom;
  value->RangeTo = wish->RangeTo;
  value->LowLimit = wish->LowLimit;
  value->HighLimit = wish->HighLimit;
  // The limit boxes were built by BuildSelf, before the limits were copied, so their texts have to
  // be written again from the new values.
  if (value->Content == vi_meter::ctMax) {
    for (auto [box, limit] : {std::pair{value->LowBox, value->LowLimit}, std::pair{value->HighBox, value->HighLimit}}) {
      if (box == nullptr) continue;
      char text[kLimitTextHigh + 1] = "";
      bool ok = false;
      rtbase::FixLngRealToStr(INT(value->DecPlaces), limit, kLimitTextHigh, text, ok);
      box->SetText(text);
    }
  }
  // Starts the new history at the bottom of the range, over all History + 1 elements, so the
  // painter does not read memory that was never set.
  for (DWORD i = 0; i <= value->History; ++i) value->HistoryBuffer[i] = value->RangeFrom;
  wish->HistoryBuffer[wish->History] = wish->RangeFrom;
  // Each painter draws from the buffers as they are now: a double graph
  // both histories, the controlled section's painter otherwise its new
  // buffer alone.
  for (const DWORD s : {scWish, scValue}) {
    vi_meter::CMeter* m = Meters[s];
    // A wish section that is no double graph still has the buffer its painter knows and can be
    // left alone. The controlled section cannot: its old buffer was deleted above.
    if (!DoubleGraph[s] && s == scWish) continue;
    vi_meter::CMeter* other = Meters[s == scWish ? scValue : scWish];
    // The painter's structure is taken down before its mode, range and buffers change, and is made
    // again once all of them are registered.
    m->Painter.DeallocateStructure();
    m->Painter.SetMode(DoubleGraph[s] ? vi_basic::bpFlowGraph : INT(m->Mode));
    m->Painter.SetRange(m->RangeFrom, m->RangeTo, m->LowLimit, m->HighLimit);
    // A section's own history is drawn in its value colour and the other section's in that meter's
    // ink colour, which keeps the two curves apart.
    m->Painter.RegisterBuffer(m->HistoryBuffer, m->History, m->CurrentColors->Value);
    if (DoubleGraph[s]) m->Painter.RegisterBuffer(other->HistoryBuffer, other->History, other->CurrentColors->Ink);
    m->Painter.CreateStructure();
  }
}

void CRegulator::RebuildDisplay(const view::TRect& rect) {
  if (HasMeters()) {
    // Each meter is rebuilt for the rectangle it has now. The double graph is joined on top of
    // that, and NewRect then moves everything to the new places.
    for (vi_meter::CMeter* m : Meters) m->BuildSelf(m->Rect);
    JoinDoubleGraph();
  }
  NewRect(rect);
}

// The output section alone can have class-specific defaults. Reading defaults through here keeps
// SectionAtDefaults and the description in agreement.
TSectionScale CRegulator::SectionDefaults(DWORD section) const {
  return section == scOutput ? OutputScale : kDefaultScale;
}

// Decides whether the inspector marks a section as defined. An entry that is added to the section
// block needs its test here too, or a section that changes nothing else would still count as
// untouched.
bool CRegulator::SectionAtDefaults(DWORD section) const {
  const TSectionRecord& r = Sections[section];
  const vi_meter::CMeter* m = Meters[section];
  if (r.Ratio != kDefaultRatio || r.ViewPosition != section + 1) return false;
  // Without a meter the ratio and the view position are all there is to compare.
  if (m == nullptr) return true;
  const TSectionScale d = SectionDefaults(section);
  // A missing font and the shared small font both count as the default. The exact comparison of
  // reals is meant, since an untouched value is the very constant it was set to.
  return !DoubleGraph[section] && m->Mode == vi_meter::mdPointer && m->Content == vi_meter::ctMin && m->History == kDefaultHistory &&
         m->DecPlaces == kDefaultDecPlaces && m->RealStep == kDefaultRealStep && m->Painter.HGridLines == 0 &&
         m->Painter.VGridLines == 0 && (m->Font == nullptr || m->Font == vgr::SmallFont()) && m->Mask[0] == 0 &&
         m->RangeFrom == d.RangeFrom && m->RangeTo == d.RangeTo && m->LowLimit == d.LowLimit &&
         m->HighLimit == d.HighLimit;
}

// --- Reading ---------------------------------------------------------------------------------

bool CRegulator::ReadDisplayBlock(DWORD high, char* err, const char* word, bool& known) {
  // The two results are separate: known says whether the word belongs here, the return value
  // whether reading went well. An unknown word therefore answers true with known false, which
  // leaves the caller free to refuse it.
  known = true;
  for (DWORD s = 0; s < kSectionCount; ++s)
    if (std::strcmp(word, kSectionWords[s]) == 0) return RefuseWithoutMeters(high, err) && ReadSectionBlock(high, err, s);
  if (std::strcmp(word, qk_keyw::kwCOLORS) == 0)
    return RefuseWithoutMeters(high, err) && ReadColorSet(high, err, NormalColors, qk_keyw::kwEND_COLORS);
  if (std::strcmp(word, qk_keyw::kwBLINK_COLORS) == 0)
    return RefuseWithoutMeters(high, err) && ReadColorSet(high, err, BlinkColors, qk_keyw::kwEND_BLINK_COLORS);
  known = false;
  return true;
}

// Reads entries in any order until an end word. Values go straight into the record and the meter,
// so entries read before a faulty one stay in effect. A repeated entry overwrites the earlier
// value.
bool CRegulator::ReadSectionBlock(DWORD high, char* err, DWORD section) {
  vi_meter::CMeter* m = Meters[section];
  TSectionRecord& r = Sections[section];
  if (!ReadBlockStart(high, err)) return false;
  // Reads "= value ;" around the given reader and stops at the first part that fails.
  const auto equ = [&](auto read) { return ReadEqu(high, err) && read() && ReadSemicolon(high, err); };
  for (;;) {
    vtape::TToken t;
    // The token is looked at for its kind first, and the word itself is then taken by
    // ReadIdentifier.
    if (!ReadToken(high, err, t, true)) return false;
    if (t.Kind != vtape::tkIdentifier)
      return Refuse(high, err, qk_err::High(qk_err_::_Expected_identifier), qk_err_::_Expected_identifier);
    char word[vi_indic::kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, vi_indic::kWordHigh, word)) return false;
    const std::string_view w(word);
    bool ok = true;
    if (w == kwRATIO) {
      ok = equ([&] { return ReadInteger(high, err, true, r.Ratio, r.RatioConst); });
    } else if (w == kwVIEW_POSITION) {
      // The position is read as a signed number but kept unsigned. The layout compares it
      // unsigned, so -1 becomes 4294967295 and puts the section last.
      INT v = INT(r.ViewPosition);
      ok = equ([&] { return ReadInteger(high, err, true, v, r.ViewPositionConst); });
      r.ViewPosition = DWORD(v);
    } else if (w == vi_basic_::kwMODE) {
      // The place is noted before the entry is read, so an error found afterwards can still point
      // at its beginning.
      const INT at = INT(GetCurrentTapeReaderOffset());
      DWORD mode = m->Mode;
      ok = ReadEquIdentifierToCardinal(high, err, mode, qk_err::High(vi_meter::ModeString), vi_meter::ModeString);
      // The output section has no partner history, so double_graph is recorded as a compile error
      // there. Reading goes on and the meter keeps its mode.
      if (ok && section == scOutput && mode == vi_meter::mdDoubleGraph) {
        AddCompileError(at, qk_err::High(qk_err_::_Unknown_keyword), qk_err_::_Unknown_keyword);
      } else {
        // The meter itself is told flow graph, and the flag alone remembers the double graph. Both
        // have to be set together, because DescribeDisplayPart rebuilds the source word from the
        // flag.
        DoubleGraph[section] = mode == vi_meter::mdDoubleGraph ? 1 : 0;
        m->Mode = DoubleGraph[section] ? vi_meter::mdFlowGraph : mode;
      }
    } else if (w == vi_basic_::kwCONTENT) {
      ok = ReadEquIdentifierToCardinal(high, err, m->Content, qk_err::High(vi_meter::ContentString),
                                       vi_meter::ContentString);
    } else if (w == vi_basic_::kwRANGE_FROM) {
      ok = equ([&] { return ReadReal(high, err, true, m->RangeFrom, m->RangeFromConst); });
    } else if (w == vi_basic_::kwRANGE_TO) {
      ok = equ([&] { return ReadReal(high, err, true, m->RangeTo, m->RangeToConst); });
    } else if (w == vi_basic_::kwLOW_LIMIT) {
      ok = equ([&] { return ReadReal(high, err, true, m->LowLimit, m->LowLimitConst); });
    } else if (w == vi_basic_::kwHIGH_LIMIT) {
      ok = equ([&] { return ReadReal(high, err, true, m->HighLimit, m->HighLimitConst); });
    } else if (w == vi_basic_::kwHISTORY) {
      ok = equ([&] { return ReadCardinal(high, err, true, m->History, m->HistoryConst); });
    } else if (w == vi_basic_::kwDEC_PLACES) {
      ok = equ([&] { return ReadCardinal(high, err, true, m->DecPlaces, m->DecPlacesConst); });
    } else if (w == vi_basic_::kwH_GRID || w == vi_basic_::kwV_GRID) {
      const bool h = w == vi_basic_::kwH_GRID;
      // The count is read unsigned and cut to the largest INT before it is stored, so a huge
      // number cannot turn negative.
      DWORD lines = 0;
      ok = equ([&] { return ReadCardinal(high, err, true, lines, h ? m->HGridConst : m->VGridConst); });
      (h ? m->Painter.HGridLines : m->Painter.VGridLines) = INT(std::min<DWORD>(lines, kMaxSize));
    } else if (w == vi_basic_::kwREAL_STEP) {
      DWORD ref = qk_vinst::kLiteralConst;
      ok = equ([&] { return ReadReal(high, err, false, m->RealStep, ref); });
    } else if (w == vi_basic_::kwFONT) {
      void* font = nullptr;
      ok = ReadEquFont(high, err, m->FontInfo, font);
      // A font made before a faulty end of the entry is the meter's all the same.
      if (font != nullptr) {
        // The font being replaced belongs to the meter and is released, except for the small font,
        // which is shared with other views.
        if (m->Font != nullptr && m->Font != vgr::SmallFont()) vgr::ReleaseFont(m->Font);
        m->Font = static_cast<vgr::HFONT>(font);
      }
    } else if (w == vi_basic_::kwMASK) {
      // The mask is read into a local buffer and copied on success, so a faulty entry leaves the
      // meter's mask and its constant as they were.
      char text[vi_meter::kMaskHigh + 1] = "";
      DWORD ref = qk_vinst::kLiteralConst;
      ok = equ([&] { return ReadString(high, err, true, vi_meter::kMaskHigh - 1, text, ref); });
      if (ok) {
        std::memcpy(m->Mask, text, sizeof m->Mask);
        // Ends the mask at its last element whatever was read, so later readers find a terminator.
        m->Mask[vi_meter::kMaskHigh] = '\0';
        m->MaskConst = ref;
      }
    } else if (w == kSectionEndWords[0] || w == kSectionEndWords[1] || w == kSectionEndWords[2]) {
      return ReadSemicolon(high, err);
    } else {
      return Refuse(high, err, qk_err::High(qk_err_::_Unknown_identifier), qk_err_::_Unknown_identifier);
    }
    if (!ok) return false;
  }
}

// Writes each colour into the passed set as it is read, but spreads the set at the end word alone.
// After a faulty entry the set may hold some new colours that the meters have not received.
bool CRegulator::ReadColorSet(DWORD high, char* err, vi_meter::TMeterColors& colors, const char* endWord) {
  if (!ReadBlockStart(high, err)) return false;
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) return false;
    if (t.Kind != vtape::tkIdentifier)
      return Refuse(high, err, qk_err::High(qk_err_::_Expected_identifier), qk_err_::_Expected_identifier);
    char word[vi_indic::kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, vi_indic::kWordHigh, word)) return false;
    // The end word is tested before the colour names. Any other word has to be a colour, so it
    // would be refused as an unknown keyword.
    if (std::strcmp(word, endWord) == 0) {
      if (!ReadSemicolon(high, err)) return false;
      SpreadColors();
      return true;
    }
    const INT i = vi_indic::ColorIndex(vi_meter::MeterColorNames, vi_meter::kMeterColorCount, TextHigh(word), word);
    if (i < 0) return Refuse(high, err, qk_err::High(qk_err_::_Unknown_keyword), qk_err_::_Unknown_keyword);
    DWORD color = 0;
    if (!ReadEquColor(high, err, color)) return false;
    vi_meter::ColorEntry(colors, DWORD(i)) = color;
  }
}

// --- What the regulators share -------------------------------------------------------------

bool CRegulator::ReadSectionTokens(DWORD high, char* err, view::TRect& place,
                                   const std::function<bool(std::string_view word, bool& known)>& entry) {
  for (;;) {
    vtape::TToken t;
    // Running out of tokens is the normal end of a section when the compiler has reached its
    // protected end. Without a compiler, or before that end, it is a failure.
    if (!ReadToken(high, err, t, true)) return PCompiler != nullptr && PCompiler->ProtectedEndReached;
    if (t.Kind != vtape::tkIdentifier)
      return Refuse(high, err, qk_err::High(qk_err_::_Expected_identifier), qk_err_::_Expected_identifier);
    char word[vi_indic::kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, vi_indic::kWordHigh, word)) return false;
    const std::string_view w(word);
    if (w == qk_keyw::kwPOSITION) {
      INT x = 0, y = 0, width = 0, height = 0;
      if (!ReadEquRectangle(high, err, x, y, width, height)) return false;
      // With the constructed size of 255 by 80, a position of 10, 20, 0, 0 gives the rectangle 10,
      // 20, 255, 80.
      place = {x, y, width > 0 ? width : Rect.w, height > 0 ? height : Rect.h};
      continue;
    }
    DWORD id = 0;
    // System keywords come before the regulator's own entries, so an entry named like one of them
    // would never reach the callback.
    if (IsSystemKeyword(vi_indic::kWordHigh, word, id)) {
      if (!ReadSystemKeyword(high, err, id)) return false;
      continue;
    }
    bool known = false;
    // The callback has precedence over the display blocks, which are tried when it leaves known
    // false. What it returns for a word it does not know is ignored, so known must be tested
    // before ok.
    bool ok = entry(w, known);
    if (!known) ok = ReadDisplayBlock(high, err, word, known);
    if (!known) return Refuse(high, err, qk_err::High(qk_err_::_Unknown_identifier), qk_err_::_Unknown_identifier);
    if (!ok) return false;
  }
}

bool CRegulator::ReadExpressionEntry(DWORD high, char* err, qk_expr::TExprTreeRecord*& tree, DWORD type) {
  // A tree already in place is not overwritten, which would lose the pointer to it.
  if (tree != nullptr)
    return Refuse(high, err, qk_err::High(qk_err_::_Expression_redefined), qk_err_::_Expression_redefined);
  return ReadEquExpression(high, err, tree, type);
}

// Leaves value untouched when the result has another type, so a caller must check the answer
// before using it.
bool CRegulator::EvaluateReal(qk_expr::TExprTreeRecord* tree, double& value) {
  qk_def::TValue v{};
  EvaluateExpression(tree, qk_def::vtLongReal, v);
  const bool ok = v.Type == qk_def::vtLongReal;
  if (ok) value = v.LongReal;
  // The evaluated value is released on both outcomes, and after its number was copied out.
  qk_def::DoneValue(&v);
  return ok;
}

bool CRegulator::EvaluateBoolean(qk_expr::TExprTreeRecord* tree, bool& value) {
  qk_def::TValue v{};
  EvaluateExpression(tree, qk_def::vtBoolean, v);
  const bool ok = v.Type == qk_def::vtBoolean;
  // Unlike EvaluateReal this sets the result in both cases: another type gives false.
  value = ok && v.Boolean != 0;
  qk_def::DoneValue(&v);
  return ok;
}

// Without an expression nothing is registered or forgotten. An expression of the wrong type ends
// the blinking just as FALSE does.
void CRegulator::BlinkStep() {
  if (BlinkExpression == nullptr) return;
  bool on = false;
  if (EvaluateBoolean(BlinkExpression, on) && on)
    RegisterBlinking(BlinkRate);
  else
    ForgetBlinking();
}

// textHigh is the highest index of the text and the length function takes a size, hence the + 1.
// The name is measured within its own buffer in the same way.
void CRegulator::RuntimeFailure(DWORD textHigh, const char* text) {
  qk_main::RuntimeError(PCompiler, rtbase::StrLength(sizeof Name.Text - 1, Name.Text), Name.Text,
                        rtbase::StrLength(textHigh + 1, text), text);
}

// The wish value is read first. If it is not a long real the function ends there and y keeps what
// the caller had in it, so neither value may be used after a false answer.
bool CRegulator::ReadInputs(qk_expr::TExprTreeRecord* wish, qk_expr::TExprTreeRecord* value, double& w, double& y) {
  const struct {
    qk_expr::TExprTreeRecord* Tree;
    DWORD Section;
    double* Sample;
  } inputs[] = {{wish, scWish, &w}, {value, scValue, &y}};
  for (const auto& in : inputs) {
    *in.Sample = 0.0;
    // A section without an expression gives 0, and its meter is left as it is.
    if (in.Tree == nullptr) continue;
    double v = 0.0;
    if (!EvaluateReal(in.Tree, v)) return false;
    // The value passes through the meter and is read back from it, so the control law works with
    // the number the meter holds. The meter must exist whenever its expression does.
    Meters[in.Section]->SetValue(v, false, false, false);
    *in.Sample = Meters[in.Section]->Value;
  }
  return true;
}

// --- Description -----------------------------------------------------------------------------

void CRegulator::DescribeDisplayRules(qk_desc::CPropertiesEnumerator* e) {
  // Section s announces its group as kFirstSectionPart + s, and DescribeDisplayPart turns that
  // number back into the section. Both have to change together.
  for (DWORD s = 0; s < kSectionCount; ++s)
    Rule(qk_desc::stBlock, kFirstSectionPart + s, TextHigh(kSectionWords[s]), kSectionWords[s],
         TextHigh(kSectionHints[s]), kSectionHints[s], SectionAtDefaults(s) ? 0 : qk_vinst::rfDefined,
         qk_desc::eaNone, 0, "", nullptr, e);
  // A colour block counts as defined when at least one entry differs from the recorded class
  // defaults.
  Rule(qk_desc::stBlock, kColorsPart, TextHigh(qk_keyw::kwCOLORS), qk_keyw::kwCOLORS, TextHigh(kHintColorsBlock),
       kHintColorsBlock,
       vi_indic::kColorsGroupAttributes | (SameColors(NormalColors, gDefaultNormal) ? 0 : qk_vinst::rfDefined),
       qk_desc::eaNone, 0, "", nullptr, e);
  Rule(qk_desc::stBlock, kBlinkColorsPart, TextHigh(qk_keyw::kwBLINK_COLORS), qk_keyw::kwBLINK_COLORS,
       TextHigh(kHintColorsBlock), kHintColorsBlock,
       vi_indic::kBlinkColorsGroupAttributes | (SameColors(BlinkColors, gDefaultBlink) ? 0 : qk_vinst::rfDefined),
       qk_desc::eaNone, 0, "", nullptr, e);
}

// Answers whether the part is one of the display blocks. With no enumerator it answers true before
// the part number is looked at.
bool CRegulator::DescribeDisplayPart(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return true;
  if (part == kColorsPart || part == kBlinkColorsPart) {
    const bool blink = part == kBlinkColorsPart;
    const vi_meter::TMeterColors& set = blink ? BlinkColors : NormalColors;
    const vi_meter::TMeterColors& defaults = blink ? gDefaultBlink : gDefaultNormal;
    for (const DWORD i : kColorDescribeOrder) {
      DWORD def = vi_meter::ColorEntry(defaults, i);
      // These three defaults follow the window colours in force at the moment of the description,
      // so they can differ from the set recorded at the first start.
      if (i == kBorderPaperEntry) def = vi_basic::GetWinFaceColor();
      if (i == kTopShadowEntry) def = vi_basic::GetWinDarkFrameColor();
      if (i == kBottomShadowEntry) def = vi_basic::GetWinLightFrameColor();
      const char* name = vi_meter::MeterColorNames[i];
      DescribeKeywordEquColor(e, TextHigh(name), name, TextHigh(kColorHints[i]), kColorHints[i],
                              vi_meter::ColorEntry(set, i), def);
    }
    return true;
  }
  // Numbers outside 20 to 22 are left to the caller, and the subtraction below then gives a valid
  // section index.
  if (part < kFirstSectionPart || part >= kFirstSectionPart + kSectionCount) return false;
  const DWORD s = part - kFirstSectionPart;
  const vi_meter::CMeter* m = Meters[s];
  const TSectionRecord& r = Sections[s];
  DescribeKeywordEquInteger(e, TextHigh(kwRATIO), kwRATIO, TextHigh(kHintRatio), kHintRatio,
                            r.Ratio != kDefaultRatio, r.Ratio, r.RatioConst);
  DescribeKeywordEquInteger(e, TextHigh(kwVIEW_POSITION), kwVIEW_POSITION, TextHigh(kHintViewPosition),
                            kHintViewPosition, r.ViewPosition != s + 1, INT(r.ViewPosition), r.ViewPositionConst);
  // The entries from here on live in the meter. Without one the group ends after the ratio and the
  // view position.
  if (m == nullptr) return true;
  const TSectionScale d = SectionDefaults(s);
  // Turns the stored pair back into the word of the source: a double graph is kept as a flow graph
  // plus the flag.
  const DWORD mode = DoubleGraph[s] ? vi_meter::mdDoubleGraph : m->Mode;
  DescribeKeywordEquIdentifier(e, TextHigh(vi_basic_::kwMODE), vi_basic_::kwMODE, TextHigh(kHintMode), kHintMode,
                               mode != vi_meter::mdPointer, mode, qk_err::High(vi_meter::ModeString),
                               vi_meter::ModeString);
  DescribeKeywordEquIdentifier(e, TextHigh(vi_basic_::kwCONTENT), vi_basic_::kwCONTENT, TextHigh(kHintContent),
                               kHintContent, m->Content != vi_meter::ctMin, m->Content,
                               qk_err::High(vi_meter::ContentString), vi_meter::ContentString);
  // The four scale entries differ in their data alone. The table pairs each value with its
  // section's default and the constant it was read from.
  const struct {
    const char* Word;
    const char* Hint;
    double Value;
    double Default;
    DWORD Const;
  } reals[] = {
      {vi_basic_::kwRANGE_FROM, kHintRangeFrom, m->RangeFrom, d.RangeFrom, m->RangeFromConst},
      {vi_basic_::kwRANGE_TO, kHintRangeTo, m->RangeTo, d.RangeTo, m->RangeToConst},
      {vi_basic_::kwLOW_LIMIT, kHintLowLimit, m->LowLimit, d.LowLimit, m->LowLimitConst},
      {vi_basic_::kwHIGH_LIMIT, kHintHighLimit, m->HighLimit, d.HighLimit, m->HighLimitConst},
  };
  for (const auto& x : reals)
    DescribeKeywordEquReal(e, TextHigh(x.Word), x.Word, TextHigh(x.Hint), x.Hint, x.Value != x.Default, x.Value,
                           x.Const);
  DescribeKeywordEquCardinal(e, TextHigh(vi_basic_::kwHISTORY), vi_basic_::kwHISTORY, TextHigh(kHintHistory),
                             kHintHistory, m->History != kDefaultHistory, m->History, m->HistoryConst);
  DescribeKeywordEquCardinal(e, TextHigh(vi_basic_::kwDEC_PLACES), vi_basic_::kwDEC_PLACES,
                             TextHigh(kHintDecPlaces), kHintDecPlaces, m->DecPlaces != kDefaultDecPlaces,
                             m->DecPlaces, m->DecPlacesConst);
  DescribeKeywordEquReal(e, TextHigh(vi_basic_::kwREAL_STEP), vi_basic_::kwREAL_STEP, TextHigh(kHintRealStep),
                         kHintRealStep, m->RealStep != kDefaultRealStep, m->RealStep, m->RealStepConst);
  DescribeKeywordEquCardinal(e, TextHigh(vi_basic_::kwH_GRID), vi_basic_::kwH_GRID, TextHigh(kHintHGrid), kHintHGrid,
                             m->Painter.HGridLines != 0, DWORD(m->Painter.HGridLines), m->HGridConst);
  DescribeKeywordEquCardinal(e, TextHigh(vi_basic_::kwV_GRID), vi_basic_::kwV_GRID, TextHigh(kHintVGrid), kHintVGrid,
                             m->Painter.VGridLines != 0, DWORD(m->Painter.VGridLines), m->VGridConst);
  // The small font counts as no font entry, by the same rule as in SectionAtDefaults.
  DescribeKeywordEquFont(e, TextHigh(vi_basic_::kwFONT), vi_basic_::kwFONT, TextHigh(kHintFont), kHintFont,
                         m->Font != nullptr && m->Font != vgr::SmallFont(), m->Font, false, false);
  DescribeKeywordEquString(e, TextHigh(vi_basic_::kwMASK), vi_basic_::kwMASK, TextHigh(kHintMask), kHintMask,
                           m->Mask[0] != 0, vi_meter::kMaskHigh, m->Mask, m->MaskConst);
  return true;
}

}  // namespace vi_loop0
