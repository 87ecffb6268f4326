// The archive strip the archiver and the journal share (vi_store/strip.h):
// its button, painting, colours, size, engine and the operator's name.
#include "vi_store/strip.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_keyw/keywords.h"
#include "qk_msg_/texts.h"
#include "qk_serv/users.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/description.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "vi_frame/reading.h"
#include "vi_store/archiver.h"
#include "vi_store/frame.h"
#include "vi_store_/icons.h"
#include "views/vstock.h"

using namespace qk::literals;

namespace vi_store {

// The order of the rows must follow the cl constants, because StripColorIndex returns a row number
// that ColorSlot and MemberOf then use as such a constant.
const TStripColor StripColors[kStripColors] = {
    {"text", "Barva textu"},
    {"background", "Barva pozadí"_cz},
    {"top_shadow", "Barva horního stínu"_cz},
    {"bottom_shadow", "Barva dolního stínu"_cz},
    {"select", "Barva výběrového rámečku"_cz},
    {"button_up_background", "Barva horního stínu tlačítka"_cz},
    {"button_up_top_shadow", "Barva horního stínu tlačítka"_cz},
    {"button_up_bottom_shadow", "Barva dolního stínu tlačítka"_cz},
    {"button_down_background", "Barva horního stínu stisknutého tlačítka"_cz},
    {"button_down_top_shadow", "Barva horního stínu stisknutého tlačítka"_cz},
    {"button_down_bottom_shadow", "Barva dolního stínu stisknutého tlačítka"_cz},
};

namespace {

using vi_frame::TextHigh;

// Base settings of a strip.
constexpr DWORD kViewOptions = view::ofFirstClick;
// The default rectangle and the limits of the size.
constexpr INT kDefaultWidth = 150;
constexpr INT kMaxWidth = std::numeric_limits<INT>::max();
// The shared contexts the three own ones copy.
constexpr std::uint32_t kOwnContext = 16;
constexpr std::uint32_t kButtonUpContext = qk_arcom::kContextFace;
constexpr std::uint32_t kButtonDownContext = qk_arcom::kContextFrame;
// The box right of the button, the icon and the caption.
constexpr INT kIconX = 32;
constexpr INT kIconSide = 20;
constexpr INT kCaptionMinX = 53;
constexpr INT kCaptionX = 54;
constexpr std::uint32_t kCaptionJustify = vgr::tjCenter | vgr::tjBaseline;
// The colours' description part.
constexpr std::uint64_t kColorsFlags = 0x80000000ull, kColorsChanged = 2;
// The highest index of the user manager's full name.
constexpr DWORD kFullNameHigh = 63;

// The context a colour index lives in.
std::uint32_t SharedContextOf(DWORD index) {
  // The colours form three consecutive groups: the strip, the raised button and the pressed
  // button. The highest group has to be tested first, since its indexes also pass the second test.
  if (index >= clButtonDownBackground) return kButtonDownContext;
  if (index >= clButtonUpBackground) return kButtonUpContext;
  return kOwnContext;
}

// Returns a pointer into gc, valid as long as gc is. The default branch serves the three bottom
// shadows, so a new colour needs its own case or it would land in BShadow.
vgr::TColor* MemberOf(vgr::TGContext& gc, DWORD index) {
  switch (index) {
    case clText: return &gc.TextColor;
    case clSelect: return &gc.InkColor;
    case clBackground:
    case clButtonUpBackground:
    case clButtonDownBackground: return &gc.PaperColor;
    case clTopShadow:
    case clButtonUpTopShadow:
    case clButtonDownTopShadow: return &gc.TShadow;
    default: return &gc.BShadow;
  }
}

bool IsShadow(DWORD index) {
  switch (index) {
    case clTopShadow:
    case clBottomShadow:
    case clButtonUpTopShadow:
    case clButtonUpBottomShadow:
    case clButtonDownTopShadow:
    case clButtonDownBottomShadow: return true;
    default: return false;
  }
}

}  // namespace

INT StripColorIndex(DWORD nameHigh, const char* name) {
  // The length is bounded by nameHigh + 1, so the name need not be terminated within that range.
  // With nameHigh 3, at most four characters are compared.
  const std::string_view n(name, ::strnlen(name, std::size_t(nameHigh) + 1));
  for (DWORD i = 0; i < kStripColors; ++i)
    if (n == StripColors[i].Keyword) return INT(i);
  return -1;
}

void OperatorName(DWORD high, char* name) {
  // The name is emptied first, so callers get an empty string when there is no user manager.
  rtbase::StrAssign(high, name, 0, "");
  qk_serv::CUserManager* users = qk_serv::GetUserManager();
  if (users == nullptr) return;
  DWORD level = 0;
  char login[kFullNameHigh + 1] = "", full[kFullNameHigh + 1] = "";
  users->GetActualUser(level, kFullNameHigh, login, kFullNameHigh, full);
  // The full name is preferred, and the login stands in when the full name is empty.
  rtbase::StrAssign(high, name, kFullNameHigh, full[0] != 0 ? full : login);
}

// --- The file-box button ----------------------------------------------------------------------

void CFileBoxButton::Fire() {
  // The broadcast carries the button's command to its owner, where CArchiveStrip::ReceiveEvent
  // recognises it by command_.
  if (Owner != nullptr) view::CEventHandler::Send(Owner, vcore::evBroadcast, Command);
}

// --- The strip ---------------------------------------------------------------------------------

CArchiveStrip::CArchiveStrip(DWORD command, DWORD icon) : command_(command), icon_(icon) {
  Options |= kViewOptions;
  if (vgr::TGContext* own = MakeOwnContext(kOwnContext)) {
    CopySharedContext(*own, kOwnContext);
    // The flag is set after the copy, so whatever flags the shared context brings cannot remove
    // it. ResetStrip keeps the same order.
    own->Flags |= vgr::gcOwned;
  }
}

CArchiveStrip::~CArchiveStrip() {
  // The button is a member and is destroyed right after this body, so it must leave the strip
  // first. The owner test skips this when EndStrip has already detached it.
  if (Button.Owner == this) Forget(&Button);
  DropEngine();
}

// Brings the strip back to its defaults: rectangle, descriptor, the three colour contexts and no
// engine. Colours set earlier are overwritten by the shared ones.
void CArchiveStrip::ResetStrip() {
  Rect = view::TRect{0, 0, kDefaultWidth, kStripHeight};
  ResetDescriptor(Descriptor, this);
  FillViewingList(Descriptor);
  if (PGContext != nullptr) {
    CopySharedContext(*PGContext, kOwnContext);
    PGContext->Flags |= vgr::gcOwned;
  }
  CopySharedContext(buttonUpColors, kButtonUpContext);
  CopySharedContext(buttonDownColors, kButtonDownContext);
  buttonUpColors.Flags = buttonDownColors.Flags = 0;
  DropEngine();
}

// The engine is shut down with Done and its memory then returned through StorageFree, so it must
// not be deleted directly. Clearing the pointer lets the destructor, ResetStrip and FinishEngine
// call this whether or not an engine exists.
void CArchiveStrip::DropEngine() {
  if (Engine == nullptr) return;
  Engine->Done();
  void* p = Engine;
  rtbase::StorageFree(p);
  Engine = nullptr;
}

void CArchiveStrip::EndStrip() {
  Hide();
  if (Button.Owner == this) Forget(&Button);
  Button.Done();
}

void CArchiveStrip::ReceiveEvent(vcore::TEvent* event) {
  // The button's broadcast is consumed even when there is no engine to show a file box. Other
  // events go on to the base class.
  if (event != nullptr && event->Kind == vcore::evBroadcast && event->Code == command_) {
    StopEvent(event);
    if (Engine != nullptr) Engine->ShowFileBox();
    return;
  }
  CInstrument::ReceiveEvent(event);
}

void CArchiveStrip::InitInstrument() {
  Button.Init(view::TRect{0, 0, kStripHeight, kStripHeight}, vstock::siconOpen, vstock::siconGOpen, command_,
              nullptr);
  // The button keeps pointers to these contexts, not copies, so a colour written through ColorSlot
  // is seen by the button without assigning them again.
  Button.Context24 = &buttonUpColors;
  Button.Context25 = &buttonDownColors;
  Register(&Button);
}

// Both limits have the same height, so only the width can vary, from the square of the button
// upwards.
bool CArchiveStrip::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  minimum = {kStripHeight, kStripHeight};
  maximum = {kMaxWidth, kStripHeight};
  return true;
}

bool CArchiveStrip::GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) {
  // Only item 0 of kind 0 is answered. For it the result is true even if the descriptor is
  // disabled or capacity is 0, and then out is left untouched.
  if (kind != 0 || index != 0) return false;
  if (Descriptor.Enable && capacity > 0) {
    char* buffer = reinterpret_cast<char*>(&out);
    // One byte is kept for the terminator. With capacity 8 and a DSN of 10 characters, 7 are
    // copied and the zero goes to index 7.
    const std::size_t length = std::min<std::size_t>(::strnlen(Descriptor.DSN, qk_odbc::kPathHigh + 1), capacity - 1);
    std::memcpy(buffer, Descriptor.DSN, length);
    buffer[length] = '\0';
  }
  return true;
}

// Replaces the engine by one built from the current descriptor, then fits the rectangle to the
// size limits. If no engine is created for the kind, that is not an error and the strip goes on
// without one.
bool CArchiveStrip::FinishEngine(DWORD high, char* err,
                                 const std::function<bool(qk_odbc::CDataEngine& engine)>& addColumns) {
  DropEngine();
  Engine = qk_odbc::CreateDataEngine(Descriptor.EngineKind);
  // The columns are added only after Init has succeeded, as the second call is skipped otherwise.
  if (Engine != nullptr && !(Engine->Init(&Descriptor, this) && addColumns(*Engine))) {
    // The error text must be fetched before DropEngine, which frees the object that holds it.
    Engine->GetLastError(high, err);
    DropEngine();
    return false;
  }
  qk_vinst::TPoint minimum, maximum;
  GetMinMaxSize(minimum, maximum);
  view::TRect r = Rect;
  // The width is raised to the minimum and then cut to the maximum. The height always comes out as
  // kStripHeight, since both of its limits are equal.
  r.w = std::min(std::max(minimum.x, r.w), maximum.x);
  r.h = std::min(std::max(minimum.y, r.h), maximum.y);
  NewRect(r);
  return true;
}

bool CArchiveStrip::ConnectEngine(DWORD errHigh, char* errBuf) {
  // A strip without an engine counts as connected. The structure is created only once the database
  // connection has succeeded.
  if (Engine == nullptr || (Engine->DatabaseConnect() && Engine->CreateStructure())) return true;
  Engine->GetLastError(errHigh, errBuf);
  return false;
}

// --- Painting ----------------------------------------------------------------------------------

void CArchiveStrip::PaintView() {
  const INT w = Rect.w, h = Rect.h;
  vgr::Rectangle(kStripHeight, 0, w - kStripHeight, h);
  vgr::BorderFrame(kStripHeight + 1, 1, w - kStripHeight - 2, h - 2, 1, 1);
  const INT iconY = (h - kIconSide) / 2;
  // Without an engine there is no current file name, so the box shows just the icon.
  if (Engine == nullptr) {
    vgr::PutIcon(kIconX, iconY, vi_store_::DrawingIcon(icon_));
    return;
  }
  const char* name = Engine->CurrentFileName;
  const auto count = std::uint32_t(::strnlen(name, qk_odbc::kPathHigh + 1));
  vgr::SetGCTextJustify(kCaptionJustify);
  // Centres the caption in the box right of the button: half of the width left over by the text,
  // shifted by the button's width.
  const INT x = (w - kStripHeight - vgr::GetTextW2(vgr::GetGCFont(), count, name)) / 2 + kStripHeight;
  // The icon covers x from 32 to 51, so a centred caption starting before 53 would crowd it. In
  // that case the icon is left out and the text gets the whole box.
  if (x < kCaptionMinX) {
    // The call takes the highest index, and the test for zero keeps the unsigned count from
    // wrapping on an empty name.
    vgr::OutTextXYWD(kStripHeight + 2, 1, w - kStripHeight - 4, h - 2, count == 0 ? 0 : count - 1, name);
  } else {
    vgr::PutIcon(kIconX, iconY, vi_store_::DrawingIcon(icon_));
    vgr::OutTextXYWD(kCaptionX, 1, w - kCaptionX - 2, h - 2, count == 0 ? 0 : count - 1, name);
  }
}

// --- Colours -----------------------------------------------------------------------------------

vgr::TColor* CArchiveStrip::ColorSlot(DWORD index) {
  const std::uint32_t shared = SharedContextOf(index);
  if (shared == kButtonDownContext) return MemberOf(buttonDownColors, index);
  if (shared == kButtonUpContext) return MemberOf(buttonUpColors, index);
  return PGContext != nullptr ? MemberOf(*PGContext, index) : nullptr;
}

// The cast is needed because ColorSlot is not const, and the slot is only read here. A missing
// context reads as 0.
vgr::TColor CArchiveStrip::Color(DWORD index) const {
  vgr::TColor* slot = const_cast<CArchiveStrip*>(this)->ColorSlot(index);
  return slot != nullptr ? *slot : 0;
}

// The shared context is copied anew on each call, so the default follows its present colours, not
// those in force at the last reset.
vgr::TColor CArchiveStrip::DefaultColor(DWORD index) {
  vgr::TGContext shared;
  CopySharedContext(shared, SharedContextOf(index));
  return *MemberOf(shared, index);
}

bool CArchiveStrip::ColorsChanged() const {
  for (DWORD i = 0; i < kStripColors; ++i)
    if (Color(i) != DefaultColor(i)) return true;
  return false;
}

void CArchiveStrip::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  // Blinking colours are ignored without a repaint, whereas an unknown name changes no colour but
  // still repaints.
  if (blink) return;
  const INT i = StripColorIndex(nameHigh, colorName);
  if (i >= 0) {
    if (vgr::TColor* slot = ColorSlot(DWORD(i))) *slot = color;
    if (IsShadow(DWORD(i))) {
      const std::uint32_t shared = SharedContextOf(DWORD(i));
      // The alternative shadow colours belong to a whole context, so the context holding the
      // changed slot is updated, after the new value has been stored.
      vgr::UpdateShadowAltColors(shared == kButtonDownContext ? &buttonDownColors
                                 : shared == kButtonUpContext ? &buttonUpColors
                                                              : PGContext);
    }
  }
  InvalidateView();
}

DWORD CArchiveStrip::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  if (blink) return 0;
  const INT i = StripColorIndex(nameHigh, colorName);
  // An unknown name gives 0, which a caller cannot tell from a colour whose value is 0.
  return i < 0 ? 0 : Color(DWORD(i));
}

bool CArchiveStrip::ReadStripColors(DWORD high, char* err) {
  // The first function turns a keyword into a colour index, or -1 if it is unknown, and the second
  // stores the value read. A strip colour is dropped when there is no own context to hold it.
  return ReadColorsBlock(
      *this, high, err, [](const char* word) { return StripColorIndex(vi_frame::kWordHigh, word); },
      [&](DWORD index, DWORD color) {
        if (vgr::TColor* slot = ColorSlot(index)) *slot = color;
      });
}

// --- Description -------------------------------------------------------------------------------

void CArchiveStrip::DescribeStripColors(qk_desc::CPropertiesEnumerator* e) {
  for (DWORD i = 0; i < kStripColors; ++i)
    DescribeKeywordEquColor(e, TextHigh(StripColors[i].Keyword), StripColors[i].Keyword,
                            TextHigh(StripColors[i].Hint), StripColors[i].Hint, Color(i), DefaultColor(i));
}

void CArchiveStrip::DescribeColorsEntry(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  // One differing colour is enough to add the changed bit, which turns the flags from 0x80000000
  // into 0x80000002.
  Rule(qk_desc::stBlock, part, TextHigh(qk_keyw::kwCOLORS), qk_keyw::kwCOLORS, TextHigh(qk_msg_::_Color_settings),
       qk_msg_::_Color_settings, ColorsChanged() ? kColorsFlags | kColorsChanged : kColorsFlags, qk_desc::eaNone, 0,
       "", nullptr, e);
}

// False means that the part is not one of the four descriptor sections and nothing was described,
// so the caller can try its own parts.
bool CArchiveStrip::DescribeDescriptorPart(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  switch (part) {
    case qk_odbc::kFileSectionId: Descriptor.DescribeFileSection(this, e); return true;
    case qk_odbc::kDateSectionId: Descriptor.DescribeDateSection(this, e); return true;
    case qk_odbc::kTimeSectionId: Descriptor.DescribeTimeSection(this, e); return true;
    case qk_odbc::kODBCSectionId: Descriptor.DescribeODBCSection(this, e); return true;
    default: return false;
  }
}

}  // namespace vi_store
