// The switch (vi_sw/switch.h): its tables, the logics and mono readers it
// shares with the switch_label, construction and reset, the reading of
// its section, the value road, input, the monostable timer, faces,
// colours, procedures and its description.
#include "vi_sw/switch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_comp/redirection.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/signature.h"
#include "qk_keyw/keywords.h"
#include "qk_serv/wave_player.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"
#include "vi_basic/frame.h"
#include "vi_basic_/icons.h"
#include "vi_basic_/strings.h"
#include "vi_indic/lines.h"
#include "views/vcore.h"
#include "views/view.h"
#include "views/vscreen.h"
#include "views/vtape.h"

namespace vi_sw {

using namespace qk::literals;
using vi_indic::kWordHigh;
using vi_indic::Refuse;
using vi_indic::TextHigh;

// --- Tables -------------------------------------------------------------------------------------

const char* const ModeWords[kModeCount] = {"icon_button", "text_button", "change_box"};
// The position of a word is the number stored in Logic, so the order must match the lg constants,
// and kLogicChoices below must list the same words in the same order.
const char* const LogicWords[kLogicCount] = {"set_true", "set_false", "set_flip_flop", "set_true_on_press",
                                             "set_false_on_press"};
const char* const kLogicChoices = "set_true;set_false;set_flip_flop;set_true_on_press;set_false_on_press";
// Indexed by the sc constants, like the Colors and BlinkColors arrays and kColorHints; a colour
// added or moved in one of them must be changed in all.
const char* const SwitchColorNames[kSwitchColors] = {
    "true_paper",  "true_ink",      "true_tshadow",  "true_bshadow", "false_paper",
    "false_ink",   "false_tshadow", "false_bshadow", "select",
};

namespace {

// The flag of an output reference that auto_update follows.
constexpr DWORD kFollowedElement = 1u << 29;
// The same words in the same order as ModeWords, because the inspector is given Mode as a number
// beside this list.
constexpr char kModeChoices[] = "icon_button;text_button;change_box";
// The inks and the select colour of the normal and the blink set.
constexpr DWORD kInk = 0x000000;
constexpr DWORD kBlinkInk = 0x00007F;
constexpr DWORD kSelect = 0x000000;
constexpr DWORD kBlinkSelect = 0x0000FF;

struct TProcedure {
  const char* Signature;
  const char* Names;
};
// The index in this table is the method id: GetIdOfName searches it and RunProcedure switches on
// the same number, so the order must follow the pr constants.
constexpr TProcedure kProcedures[kSwitchProcedures] = {
    {"SetTrueText#s", "Text"},
    {"SetFalseText#s", "Text"},
    {"AnimateClick#n", "MiliSec"},
};

const char* const kColorHints[kSwitchColors] = {
    vi_basic_::kwTRUE_PAPERc,  vi_basic_::kwTRUE_INKc,      vi_basic_::kwTRUE_TSHADOWc,
    vi_basic_::kwTRUE_BSHADOWc, vi_basic_::kwFALSE_PAPERc,  vi_basic_::kwFALSE_INKc,
    vi_basic_::kwFALSE_TSHADOWc, vi_basic_::kwFALSE_BSHADOWc, vi_basic_::kwSELECTc,
};

// A null icon measures 0 by 0, which lets the callers compute sizes and centres without a check of
// their own.
qk_vinst::TPoint IconSize(vgr::TIcon icon) {
  INT w = 0, h = 0;
  if (icon != nullptr) vgr::GetIconSize(icon, w, h);
  return {w, h};
}

INT TextWidth(vgr::HFONT font, const char* text) {
  return vgr::GetTextW2(font, rtbase::StrLength(kStateTextHigh, text), text);
}

}  // namespace

// For the three logics that act on the click it returns false and leaves value untouched, so the
// caller must look at the result before using value.
bool PressValue(DWORD logic, bool& value) {
  if (logic == lgSetTrueOnPress) value = true;
  else if (logic == lgSetFalseOnPress) value = false;
  else return false;
  return true;
}

// The on-press logics give the opposite of their press value here: set_true_on_press is TRUE while
// the button is held and FALSE after it. Only the flip-flop looks at state. An unknown logic sets
// nothing and leaves value as it was.
bool ReleaseValue(DWORD logic, bool state, bool& value) {
  switch (logic) {
    case lgSetTrue: value = true; return true;
    case lgSetFalse: value = false; return true;
    case lgSetFlipFlop: value = !state; return true;
    case lgSetTrueOnPress: value = false; return true;
    case lgSetFalseOnPress: value = true; return true;
    default: return false;
  }
}

DWORD MonoMilliseconds(double seconds) {
  // The sign is dropped and the half rounds to the nearest millisecond: -1.5 gives 1500, 0.0004
  // gives 0 and 0.0005 gives 1. The test that follows is written as a negated comparison because a
  // comparison with a NaN is false, so NaN enters the branch too; without it the cast of an
  // out-of-range number would be undefined.
  const double ms = std::fabs(seconds) * 1000.0 + 0.5;
  // Not a number, and anything past the 32-bit range, is held at its end.
  if (!(ms < 4294967295.0)) return std::isnan(ms) ? 0 : 0xFFFFFFFF;
  return DWORD(ms);
}

// The constant is stored only after the semicolon was read. The value itself is handed straight to
// the reader, so after a failure it may already have changed; the caller must give up the reading
// then, as ReadSelf does.
bool ReadEquBoolean(qk_vinst::CInstrument& instrument, DWORD high, char* err, BYTE& value, INT& constant) {
  DWORD ref = qk_vinst::kLiteralConst;
  if (!instrument.ReadEqu(high, err) || !instrument.ReadBoolean(high, err, true, value, ref) ||
      !instrument.ReadSemicolon(high, err))
    return false;
  constant = INT(ref);
  return true;
}

bool ReadMonoTime(qk_vinst::CInstrument& instrument, DWORD high, char* err, DWORD& ms, INT& constant) {
  DWORD ref = qk_vinst::kLiteralConst;
  // The seconds go through a local, so on a syntax error neither ms nor constant is touched.
  double seconds = 0;
  if (!instrument.ReadEqu(high, err) || !instrument.ReadReal(high, err, true, seconds, ref) ||
      !instrument.ReadSemicolon(high, err))
    return false;
  ms = MonoMilliseconds(seconds);
  constant = INT(ref);
  return true;
}

bool ReadMonoLevel(qk_vinst::CInstrument& instrument, DWORD high, char* err, BYTE& level, INT& constant) {
  return ReadEquBoolean(instrument, high, err, level, constant);
}

// Does the work of mono_time and mono_level in one entry and fills the same fields, so in a
// section that uses both forms the later entry counts.
bool ReadMono(qk_vinst::CInstrument& instrument, DWORD high, char* err, DWORD& ms, INT& msConstant, BYTE& level,
              INT& levelConstant) {
  DWORD timeRef = qk_vinst::kLiteralConst, levelRef = qk_vinst::kLiteralConst;
  double seconds = 0;
  if (!instrument.ReadEqu(high, err) || !instrument.ReadReal(high, err, true, seconds, timeRef) ||
      !instrument.ReadComma(high, err) || !instrument.ReadBoolean(high, err, true, level, levelRef) ||
      !instrument.ReadSemicolon(high, err))
    return false;
  ms = MonoMilliseconds(seconds);
  msConstant = INT(timeRef);
  levelConstant = INT(levelRef);
  return true;
}

// The rectangle is relative to the instrument, hence the origin 0, 0. The caller keeps the pointer
// and must end the overlay with DisposeChild, as InstrumentEnable and DisposeFaces do.
vi_basic::CDisabledView* ShowDisabledOverlay(qk_vinst::CInstrument& instrument) {
  auto* overlay = new vi_basic::CDisabledView;
  overlay->Init(view::TRect{0, 0, instrument.Rect.w, instrument.Rect.h});
  instrument.RegisterFirst(overlay);
  overlay->Show();
  return overlay;
}

bool RefuseWithoutAccess(qk_vinst::CInstrument& instrument, vcore::TEvent* event) {
  if (instrument.AccessAllowed()) return false;
  // Only the operator's own input is refused. Timer and broadcast events pass even without access,
  // so a running mono time still ends. Keys are refused only while the instrument is selected,
  // since otherwise they are not meant for it.
  if (!(event->Kind & vcore::evMouse) && !(instrument.IsSelected() && (event->Kind & vcore::evKeyboard))) return false;
  vgr::SetStockMouse(vgr::smRefused);
  view::CEventHandler::StopEvent(event);
  return true;
}

void SelectOwnerOnPress(qk_vinst::CInstrument& instrument, const vcore::TEvent& event) {
  if (event.Kind == vcore::evMouseDown && instrument.Owner != nullptr && !instrument.Owner->IsSelected())
    instrument.Owner->Select();
}

// The event procedure receives the value as a variable parameter, so it can veto or change the
// setting: called with 1 it may leave 0, and 0 is then what the caller goes on with. The result is
// always 0 or 1, and the argument is released before returning.
BYTE CallOnOutput(qk_vinst::CInstrument& instrument, INT id, BYTE value) {
  if (id == -1) return value;
  qk_def::TValue argument{};
  qk_def::SetValueBoolean(&argument, value);
  vi_indic::CallEvent(instrument, id, &argument);
  const BYTE back = qk_expr::ValueToBoolean(argument) ? 1 : 0;
  qk_def::DoneValue(&argument);
  return back;
}

// The condition in front of several values, such as Logic != lgSetFlipFlop, tells whether the
// entry differs from the default InitData sets. A changed default must therefore be changed here
// as well. The fixed order of the calls is the order of the entries.
void DescribeSwitchEntries(qk_vinst::CInstrument& i, qk_desc::CPropertiesEnumerator* e, const TSwitchEntries& s) {
  i.DescribeKeywordEquDataElement(e, TextHigh(vi_basic_::kwOUTPUT), vi_basic_::kwOUTPUT, TextHigh(vi_basic_::kwOUTPUTc),
                                  vi_basic_::kwOUTPUTc, s.Output, s.OutputExpr, vi_indic::kElementEntryAttributes);
  i.DescribeKeywordEquExpression(e, TextHigh(vi_basic_::kwBLINK), vi_basic_::kwBLINK, TextHigh(vi_basic_::kwBLINKc),
                                 vi_basic_::kwBLINKc, s.BlinkExpr);
  i.DescribeBlinkRate(e, TextHigh(vi_basic_::kwBLINK_RATEc), vi_basic_::kwBLINK_RATEc, s.BlinkRate);
  i.DescribeKeywordEquBoolean(e, TextHigh(vi_basic_::kwINIT_VALUE), vi_basic_::kwINIT_VALUE,
                              TextHigh(vi_basic_::kwINIT_VALUEc), vi_basic_::kwINIT_VALUEc, s.Value != 0, s.Value != 0,
                              DWORD(s.InitConst));
  i.DescribeKeywordEquIdentifier(e, TextHigh(vi_basic_::kwLOGIC), vi_basic_::kwLOGIC, TextHigh(vi_basic_::kwLOGICc),
                                 vi_basic_::kwLOGICc, s.Logic != lgSetFlipFlop, s.Logic, TextHigh(kLogicChoices),
                                 kLogicChoices);
  i.DescribeKeywordEquReceivers(e, TextHigh(vi_basic_::kwRECEIVERS), vi_basic_::kwRECEIVERS,
                                TextHigh(vi_basic_::kwRECEIVERSc), vi_basic_::kwRECEIVERSc, s.Receivers);
  i.DescribeKeywordEquTimeMS(e, TextHigh(vi_basic_::kwMONO_TIME), vi_basic_::kwMONO_TIME,
                             TextHigh(vi_basic_::kwMONO_TIMEc), vi_basic_::kwMONO_TIMEc, s.MonoTime != 0, s.MonoTime,
                             DWORD(s.MonoTimeConst));
  i.DescribeKeywordEquBoolean(e, TextHigh(vi_basic_::kwMONO_LEVEL), vi_basic_::kwMONO_LEVEL,
                              TextHigh(vi_basic_::kwMONO_LEVELc), vi_basic_::kwMONO_LEVELc, s.MonoLevel != 0,
                              s.MonoLevel != 0, DWORD(s.MonoLevelConst));
}

void FillSwitchColors(DWORD* colors, bool blink) {
  // Relies on paper, ink, top shadow and bottom shadow standing side by side in the enumeration:
  // base 0 fills 0 to 3, base 4 fills 4 to 7, and select at 8 is set after the loop.
  for (DWORD base : {DWORD(scTruePaper), DWORD(scFalsePaper)}) {
    colors[base + 0] = vi_basic::GetWinFaceColor();
    colors[base + 1] = blink ? kBlinkInk : kInk;
    colors[base + 2] = vi_basic::GetWinLightFrameColor();
    colors[base + 3] = vi_basic::GetWinDarkFrameColor();
  }
  colors[scSelect] = blink ? kBlinkSelect : kSelect;
}

// --- Construction and reset ---------------------------------------------------------------------

CSwitch::CSwitch() {
  // InitData must come before InitButton, because it sets the icons and the two faces the button
  // will point to. The expressions and child pointers it tests are null at this point through
  // their initializers.
  SystemMethods = kSwitchSystemMethods;
  SystemEvents = kSwitchSystemEvents;
  InitData();
  Options |= kSwitchViewOption;
  // A button on the FALSE icons gives the instrument its size.
  InitButton(view::TRect{0, 0, 0, 0}, FalseIcon, FalseGreyIcon, nullptr);
  Rect.w = Button->Rect.w;
  Rect.h = Button->Rect.h;
  // With equal limits the size is fixed until BuildFace sets the limits that belong to the mode.
  MinSize = MaxSize = {Button->Rect.w, Button->Rect.h};
}

CSwitch::~CSwitch() { DisposeFaces(); }

// Every pointer is null afterwards, so calling this again does nothing. The destructor relies on
// that after Done, and also covers a switch deleted without Done. The button must go while
// ReleasedFace and PressedFace still exist, since it holds their addresses.
void CSwitch::DisposeFaces() {
  DisposeChild(Overlay);
  DisposeChild(Button);
  DisposeChild(IconView);
}

// Brings the switch back to its defaults and frees what an earlier reading left. It serves the
// constructor, ReadSelf and Done. Afterwards there is no button, icon view or overlay, so methods
// that may run before the next InitButton must test for null.
void CSwitch::InitData() {
  if (OutputExpr != nullptr) FreeExpression(OutputExpr);
  if (BlinkExpr != nullptr) FreeExpression(BlinkExpr);
  ChangeIcon = nullptr;
  DisposeFaces();
  Receivers.DisposeList();
  AutoUpdate = 0;
  FillSwitchColors(Colors, false);
  FillSwitchColors(BlinkColors, true);
  CurrentColors = Colors;
  // The faces start as copies of the shared tool button contexts, so later colour changes touch
  // only this switch.
  ReleasedFace = *vcore::GCArray(vcont::gckToolButton);
  PressedFace = *vcore::GCArray(vcont::gckToolButtonPressed);
  ReleasedFace.Flags = PressedFace.Flags = 0;
  // Releasing the fonts may leave Font pointing at one that is gone, so the default font is put in
  // at once.
  fonts_.Release();
  Font = vgr::DefaultFont();
  Output = qk_expr::kEmptyReference;
  // The number is the index of the last character, not the length: 3 for the four letters of TRUE,
  // 4 for the five of FALSE.
  rtbase::StrAssign(kStateTextHigh, TrueText, 3, "TRUE");
  rtbase::StrAssign(kStateTextHigh, FalseText, 4, "FALSE");
  TrueTextConst = FalseTextConst = -1;
  Sound[0] = '\0';
  SoundConst = -1;
  Value = 0;
  InitValueConst = -1;
  MonoTime = 0;
  MonoTimeConst = -1;
  MonoLevel = 0;
  MonoLevelConst = -1;
  TrueIcon = vi_basic_::PiconSwitchOn;
  TrueGreyIcon = vi_basic_::PGiconSwitchOn;
  FalseIcon = vi_basic_::PiconSwitch40;
  FalseGreyIcon = vi_basic_::PGiconSwitch40;
  TrueIconFile[0] = FalseIconFile[0] = ChangeIconFile[0] = '\0';
  TrueIconConst = FalseIconConst = ChangeIconConst = -1;
  Mode = mdIconButton;
  Logic = lgSetFlipFlop;
  BlinkRate = qk_vinst::kBlinkNormal;
  SameSizeIcons = 1;
  Disabled = 0;
  AnimationPending = 0;
  OnOutputId = -1;
  // Comes last because it copies the colours, the state and the font set above into the two faces.
  ColorSettings();
}

void CSwitch::Done() {
  // The timer is dropped first, so no timer event reaches a switch whose button is already gone;
  // the base ends last.
  view::ForgetTimer(this);
  InitData();
  CInstrument::Done();
}

// --- Reading ------------------------------------------------------------------------------------

bool CSwitch::ReadSelf(DWORD high, char* err) {
  // The base's part is read first, then everything of the switch returns to its defaults, so
  // entries missing from the section have their default value and a second reading inherits
  // nothing. That also removes the button the constructor made; after a failed reading there is
  // none.
  if (!CInstrument::ReadSelf(high, err)) return false;
  InitData();
  // Without a rectangle entry the switch starts at 0, 0 with 40 by 40, which BuildFace enlarges to
  // fit the face.
  view::TRect position{0, 0, kStartSize, kStartSize};
  bool blinkSeen = false;
  const bool read = ReadSectionEntries(
      high, err,
      [&] { return ReadEquRectangle(high, err, position.x, position.y, position.w, position.h); },
      [&](const char* word) { return ReadEntry(high, err, word, blinkSeen); });
  if (!read) return false;
  // An output followed during activation is one of the instrument's data.
  const DWORD flags = qk_expr::GetDEKind(Output);
  // Only elements that carry the flag are entered, with the attribute number taken from the low
  // part of the same word. They are entered for reading, while the output entry itself asks for
  // write access.
  if (AutoUpdate && Output != qk_expr::kEmptyReference && (flags & kFollowedElement)) {
    if (qk_expr::CDataElement* e = qk_expr::GetDEElem(Output); e != nullptr)
      AddToDataElementList(qk_vinst::deRead, e, flags & qk_expr::kAttributeNumberMask, OutputExpr);
  }
  // The face can be built only now: mode, icons, texts, font and initial value may come in any
  // order in the section.
  BuildFace(position);
  OnOutputId = vi_indic::EventId(*this, vi_basic_::procOnBooleanOutput);
  return true;
}

// Handles one entry, whose keyword is already consumed; each branch reads the rest up to and
// including the semicolon or the end word of a block. blinkSeen belongs to the caller and so spans
// one reading of the section.
bool CSwitch::ReadEntry(DWORD high, char* err, const char* word, bool& blinkSeen) {
  const std::string_view w(word);
  if (w == vi_basic_::kwAUTO_UPDATE) {
    AutoUpdate = 1;
    return ReadSemicolon(high, err);
  }
  if (w == vi_basic_::kwBLINK_RATE) return ReadEquBlinkRate(high, err, BlinkRate);
  if (w == vi_basic_::kwCOLORS)
    return vi_indic::ReadColorBlock(*this, high, err, SwitchColorNames, kSwitchColors, Colors,
                                    vi_basic_::kwEND_COLORS);
  if (w == vi_basic_::kwBLINK_COLORS)
    return vi_indic::ReadColorBlock(*this, high, err, SwitchColorNames, kSwitchColors, BlinkColors,
                                    vi_basic_::kwEND_BLINK_COLORS);
  if (w == vi_basic_::kwTRUE_ICON || w == vi_basic_::kwFALSE_ICON) {
    const bool isTrue = w == vi_basic_::kwTRUE_ICON;
    // The file name is kept even when no icon came back; the default icon stays then. An icon
    // without a grey version serves as its own grey one, so a disabled button still has something
    // to show.
    vgr::TIconObj* icon = nullptr;
    vgr::TIconObj* grey = nullptr;
    DWORD ref = qk_vinst::kLiteralConst;
    if (!ReadEquIcon2(high, err, kFileHigh, isTrue ? TrueIconFile : FalseIconFile, icon, grey, ref)) return false;
    (isTrue ? TrueIconFile : FalseIconFile)[kFileHigh] = '\0';
    (isTrue ? TrueIconConst : FalseIconConst) = INT(ref);
    if (icon != nullptr) {
      (isTrue ? TrueIcon : FalseIcon) = icon;
      (isTrue ? TrueGreyIcon : FalseGreyIcon) = grey != nullptr ? grey : icon;
    }
    return true;
  }
  if (w == vi_basic_::kwCHANGE_ICON) {
    vgr::TIconObj* icon = nullptr;
    DWORD ref = qk_vinst::kLiteralConst;
    if (!ReadEquIcon(high, err, kFileHigh, ChangeIconFile, icon, ref)) return false;
    ChangeIconFile[kFileHigh] = '\0';
    ChangeIconConst = INT(ref);
    // ChangeIcon stays null without an icon, and ShownChangeIcon then supplies the library's one.
    if (icon != nullptr) ChangeIcon = icon;
    return true;
  }
  if (w == vi_basic_::kwSOUND) {
    DWORD ref = qk_vinst::kLiteralConst;
    char name[kFileHigh + 1] = "";
    if (!ReadEquFile(high, err, kFileHigh, name, ref)) return false;
    name[kFileHigh] = '\0';
    SoundConst = INT(ref);
    // The full path when the redirection finds the file.
    char found[kFileHigh + 1] = "";
    // Sound holds the full path when the redirection knows the file, otherwise the name as
    // written. A missing file is thus no error of the reading.
    if (PRed != nullptr && name[0] != '\0' &&
        PRed->GetFullPath(rtbase::StrLength(kFileHigh, name), name, kFileHigh, found))
      rtbase::StrAssign(kFileHigh, Sound, rtbase::StrLength(kFileHigh, found), found);
    else
      rtbase::StrAssign(kFileHigh, Sound, rtbase::StrLength(kFileHigh, name), name);
    return true;
  }
  if (w == vi_basic_::kwRECEIVERS) return ReadEquReceivers(high, err, Receivers);
  if (w == vi_basic_::kwFONT) {
    vgr::TFontInfoEx info;
    void* read = nullptr;
    const bool ok = ReadEquFont(high, err, info, read);
    // The font is kept even when the entry fails afterwards, because fonts_ is what releases it in
    // InitData.
    if (read != nullptr) {
      Font = static_cast<vgr::HFONT>(read);
      fonts_.Keep(Font);
    }
    return ok;
  }
  if (w == vi_basic_::kwTRUE_TEXT || w == vi_basic_::kwFALSE_TEXT) {
    const bool isTrue = w == vi_basic_::kwTRUE_TEXT;
    DWORD ref = qk_vinst::kLiteralConst;
    if (!ReadEqu(high, err) ||
        !ReadString(high, err, true, kStateTextHigh, isTrue ? TrueText : FalseText, ref) ||
        !ReadSemicolon(high, err))
      return false;
    (isTrue ? TrueTextConst : FalseTextConst) = INT(ref);
    // A longer text fills the buffer: 63 characters are kept.
    (isTrue ? TrueText : FalseText)[kStateTextHigh] = '\0';
    return true;
  }
  // Read straight into Value, so BuildFace already shows this state and Initialize later sends it
  // out.
  if (w == vi_basic_::kwINIT_VALUE) return ReadEquBoolean(*this, high, err, Value, InitValueConst);
  if (w == vi_basic_::kwMONO)
    return ReadMono(*this, high, err, MonoTime, MonoTimeConst, MonoLevel, MonoLevelConst);
  if (w == vi_basic_::kwMONO_TIME) return ReadMonoTime(*this, high, err, MonoTime, MonoTimeConst);
  if (w == vi_basic_::kwMONO_LEVEL) return ReadMonoLevel(*this, high, err, MonoLevel, MonoLevelConst);
  if (w == vi_basic_::kwMODE) return vi_indic::ReadChoiceEntry(*this, high, err, ModeWords, kModeCount, Mode);
  if (w == vi_basic_::kwLOGIC) return vi_indic::ReadChoiceEntry(*this, high, err, LogicWords, kLogicCount, Logic);
  if (w == vi_basic_::kwOUTPUT)
    return ReadEquDataElement(high, err, Output, OutputExpr, qk_def::vtBoolean, qk_vinst::kAccessWrite);
  if (w == vi_basic_::kwBLINK) {
    // A second blink condition is refused, so the expression tree held in BlinkExpr is not
    // replaced by another one.
    if (blinkSeen)
      return Refuse(high, err, qk_err::High(qk_err_::_Expression_redefined), qk_err_::_Expression_redefined);
    blinkSeen = true;
    return ReadEquExpression(high, err, BlinkExpr, qk_def::vtBoolean);
  }
  return Refuse(high, err, qk_err::High(qk_err_::_Unknown_identifier), qk_err_::_Unknown_identifier);
}

// Makes the button on the first call and only initializes it anew on later ones, which is how
// UpdateButton changes its icon or text. An empty rectangle lets the button take its natural size;
// the callers read that size back from Button->Rect.
void CSwitch::InitButton(const view::TRect& rect, vgr::TIcon icon, vgr::TIcon grey, const char* text) {
  if (Button == nullptr) {
    Button = new qk_cont::CQKIconButton;
    // The button keeps pointers to the switch's own faces, so ColorSettings restyles it just by
    // writing into them.
    Button->Contexts[qk_cont::CQKIconButton::slUp] = &ReleasedFace;
    Button->Contexts[qk_cont::CQKIconButton::slPressed] = &PressedFace;
    Button->Options |= kButtonViewOption;
    ColorSettings();
    Register(Button);
  }
  // Discards the places NewRect computed for the previous icon or text.
  Button->IconX = Button->IconY = Button->TextX = Button->TextY = -1;
  // The qualified name calls the tool button's Init directly, past any override in the icon
  // button. The view option and the disabled state are set again after it, so a disabled switch
  // stays disabled when its face changes.
  Button->vtool::CToolButton::Init(rect, icon, grey, text, cmSwitchClick, nullptr);
  Button->Options |= kButtonViewOption;
  if (Disabled) Button->SetDisable(true);
}

// Builds the child view for the mode and settles the size and its limits. It expects the state
// InitData leaves, without child views, since the pointer to an existing icon view would be
// overwritten.
void CSwitch::BuildFace(const view::TRect& position) {
  view::TRect r = position;
  if (Mode == mdChangeBox) {
    const vgr::TIcon icon = ShownChangeIcon();
    const qk_vinst::TPoint size = IconSize(icon);
    IconView = new vcont::CIconView;
    IconView->Init(view::TRect{0, 0, size.x, size.y}, icon);
    // A face only: the press reaches the switch.
    IconView->SetDisable(true);
    Register(IconView);
    // A change_box is exactly as large as its icon: the width and height of the section are
    // ignored and only the place is used.
    MinSize = MaxSize = size;
    NewRect(view::TRect{r.x, r.y, size.x, size.y});
    return;
  }
  if (Mode == mdIconButton) {
    const qk_vinst::TPoint t = IconSize(TrueIcon), f = IconSize(FalseIcon);
    // Remembered for UpdateButton, which has to redraw more when the two icons differ in size.
    SameSizeIcons = t.x == f.x && t.y == f.y;
    InitButton(view::TRect{0, 0, 0, 0}, StateIcon(), StateGreyIcon(), nullptr);
  } else {
    SameSizeIcons = 1;
    // The natural size of the wider text, then the text of the state.
    const bool trueWider = TextWidth(Font, TrueText) > TextWidth(Font, FalseText);
    InitButton(view::TRect{0, 0, 0, 0}, nullptr, nullptr, trueWider ? TrueText : FalseText);
    InitButton(Button->Rect, nullptr, nullptr, StateText());
  }
  // The section's size counts only where it is larger than the face: 40 by 40 around a button of
  // 60 by 24 gives 60 by 40. MinSize must be taken before NewRect, because NewRect stretches the
  // button to the whole instrument.
  r.w = std::max(r.w, Button->Rect.w);
  r.h = std::max(r.h, Button->Rect.h);
  MaxSize = {kUnlimitedSize, kUnlimitedSize};
  MinSize = {Button->Rect.w, Button->Rect.h};
  NewRect(r);
}

vgr::TIcon CSwitch::StateIcon() const { return Value ? TrueIcon : FalseIcon; }
vgr::TIcon CSwitch::StateGreyIcon() const { return Value ? TrueGreyIcon : FalseGreyIcon; }
const char* CSwitch::StateText() const { return Value ? TrueText : FalseText; }
vgr::TIcon CSwitch::ShownChangeIcon() const {
  return ChangeIcon != nullptr ? ChangeIcon : vi_basic_::PiconSwitchChange;
}

// --- Values -------------------------------------------------------------------------------------

void CSwitch::SetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers, bool callProcedures,
                       bool restartMono) {
  // The procedure runs first since it may replace the value; the output, the receivers and the
  // face all get its result. The output is written before the receivers are called, so those that
  // read the element find the new value.
  BYTE v = qk_expr::ValueToBoolean(value) ? 1 : 0;
  if (callProcedures) v = CallOnOutput(*this, OnOutputId, v);
  if (setOutput) {
    qk_def::TValue out{};
    qk_def::SetValueBoolean(&out, v);
    SetDataElement(Output, OutputExpr, out);
  }
  if (callReceivers) MultipleInstrumentsException(Receivers, 0);
  // Only the face depends on a change. Setting TRUE on a switch that is already TRUE still runs
  // the procedure, writes the output and calls the receivers.
  if (v != Value) {
    Value = v;
    UpdateButton();
  }
  if (restartMono) CheckMono();
}

// With a mono time of 2000 and the level TRUE, going to TRUE starts the timer and ReceiveEvent
// puts FALSE back after two seconds. Going to FALSE earlier stops it. A mono time of 0 turns the
// function off.
void CSwitch::CheckMono() {
  if (MonoTime != 0 && Value == MonoLevel)
    view::RegisterTimer(this, MonoTime);
  else
    view::ForgetTimer(this);
}

void CSwitch::GetOutputValue(qk_def::TValue* out) {
  // FALSE is put in first, so the result is a valid boolean even where no element supplies one.
  qk_def::SetValueBoolean(out, 0);
  GetDataElement(Output, OutputExpr, out);
}

void CSwitch::InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                                 bool callProcedures) {
  qk_def::TValue copy{};
  qk_def::CopyValue(&copy, value);
  // A value set from outside checks the mono time just as the operator's click does.
  SetValue(copy, setOutput, callReceivers, callProcedures, true);
  qk_def::DoneValue(&copy);
}

void CSwitch::InstrumentGetValue(qk_def::TValue* out) { qk_def::SetValueBoolean(out, Value); }

// Takes the output element's value as the new state. It goes through InstrumentSetValue, so the
// mono time is checked here too.
void CSwitch::InstrumentUpdate(bool setOutput, bool callReceivers, bool callProcedures) {
  qk_def::TValue v{};
  GetOutputValue(&v);
  InstrumentSetValue(v, setOutput, callReceivers, callProcedures);
  qk_def::DoneValue(&v);
}

bool CSwitch::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  if (!CInstrument::Initialize(state, errHigh, errBuf)) return false;
  // Sends the initial value down the whole road once: OnOutput runs, the output is written and the
  // receivers are called although the state has not changed. The mono time starts here when the
  // initial value equals the mono level.
  qk_def::TValue v{};
  qk_def::SetValueBoolean(&v, Value);
  SetValue(v, true, true, true, true);
  return true;
}

// --- Input --------------------------------------------------------------------------------------

void CSwitch::PlaySound() {
  if (Sound[0] == '\0' || qk_main::WavePlayer == nullptr) return;
  qk_main::WavePlayer->PlayWaveFile(rtbase::StrLength(kFileHigh, Sound), Sound, PRed);
}

// With an output the dialog opens on the element's present value, which may differ from the state
// shown; without one it opens on Value. changed and value are written only for OK, so the caller
// must preset them.
void CSwitch::OpenDialog(bool& changed, bool& value) {
  bool current = Value != 0;
  if (Output != qk_expr::kEmptyReference) {
    qk_def::TValue v{};
    GetOutputValue(&v);
    current = qk_expr::ValueToBoolean(v) != 0;
    qk_def::DoneValue(&v);
  }
  auto* dialog = new CBinaryChangeDialog;
  bool chosen = current;
  dialog->Init(0, 0, ShownChangeIcon(), current, &chosen, TrueText, FalseText);
  auto* root = dynamic_cast<view::CNodeView*>(GetRoot());
  // Without a root view the dialog is not shown and counts as cancelled. chosen is a local that
  // the dialog writes to, which is fine because the dialog is gone before this method returns.
  const std::uint32_t answer = root != nullptr ? root->RunModal(dialog, view::rmCenterOwner) : vcore::cmCancel;
  dialog->Done();
  delete dialog;
  if (answer == vcore::cmOK) {
    changed = true;
    value = chosen;
  }
}

// Works in two stages: the event is first turned into output, value and restartMono, and a single
// SetValue at the end acts on them. Refusal for lack of access comes before the test for disabled.
void CSwitch::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (RefuseWithoutAccess(*this, event)) return;
  if (Disabled) {
    SelectOwnerOnPress(*this, *event);
    // The timer still counts on a disabled switch, so a mono time begun earlier can end and an
    // animated button is released.
    if (event->Kind != vcore::evTimer) return;
  }
  // The move becomes a hover broadcast before the base sees it. In the switch below it matches
  // none of the button's codes and leaves by the inner break, without a sound.
  if (Mode == mdChangeBox && event->Kind == vcore::evMouseMove) {
    vgr::SetStockMouse(vgr::smHand);
    event->Kind = vcore::evBroadcast;
    event->Code = cmHover;
  }
  CInstrument::ReceiveEvent(event);
  bool output = false, restartMono = false, value = false;
  switch (event->Kind) {
    case vcore::evMouseDown:
      // A single press of the left button (not the second of a double click).
      if (Mode == mdChangeBox && event->Button() == vcore::mbLeft && !event->DoubleClick()) {
        // The press is stopped before the modal dialog runs, so it is finished by the time the
        // dialog handles events of its own.
        StopEvent(event);
        OpenDialog(output, value);
        restartMono = output;
      }
      break;
    case vcore::evTimer:
      // One timer serves both AnimateClick and the mono time, and AnimationPending tells them
      // apart. The timer is ended first, so it fires once. restartMono stays false when the mono
      // time ends, so a procedure that forces the mono level back does not start the next round.
      view::ForgetTimer(this);
      if (AnimationPending) {
        AnimationPending = 0;
        if (Button != nullptr) Button->Release();
      } else {
        value = !MonoLevel;
        output = true;
      }
      StopEvent(event);
      break;
    case vcore::evBroadcast:
      if (event->Code == cmSwitchClick) {
        // The on-press logics set nothing on the click.
        output = restartMono = Logic <= lgSetFlipFlop && ReleaseValue(Logic, Value != 0, value);
      } else if (event->Code == qk_cont::cmIconButtonPressed) {
        // Press and release leave restartMono false: for the on-press logics the button's release
        // ends the state, not the timer.
        output = PressValue(Logic, value);
      } else if (event->Code == qk_cont::cmIconButtonReleased) {
        output = Logic >= lgSetTrueOnPress && ReleaseValue(Logic, Value != 0, value);
      } else {
        // Leaves the outer switch, so a foreign broadcast is neither stopped nor accompanied by
        // the sound.
        break;
      }
      PlaySound();
      StopEvent(event);
      break;
    default:
      break;
  }
  if (!output) return;
  // SetValue may run the application's OnOutput, so it is enclosed in a stack frame, as Invoke
  // does. Nothing may return between the push and the pop.
  PushStackFrame(false);
  qk_def::TValue v{};
  qk_def::SetValueBoolean(&v, value ? 1 : 0);
  SetValue(v, true, true, true, restartMono);
  PopStackFrame();
}

// --- Activation, blinking, colours --------------------------------------------------------------

bool CSwitch::NeedsTiming() { return AutoUpdate || BlinkExpr != nullptr; }

// Following the output passes false for all three flags: the value comes from the element, so
// writing it back or reporting it would answer the switch's own reading.
void CSwitch::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  if (AutoUpdate) InstrumentUpdate(false, false, false);
  vi_indic::ApplyBlinkCondition(*this, BlinkExpr, BlinkRate);
}

void CSwitch::Blink(bool on) {
  // Only the pointer changes; ColorSettings must follow to copy the chosen set into the faces
  // before the view is redrawn.
  CurrentColors = on ? BlinkColors : Colors;
  ColorSettings();
  CInstrument::Blink(on);
  InvalidateView();
}

void CSwitch::ColorSettings() {
  const DWORD* c = CurrentColors;
  // The state picks the group of four colours, starting at 0 for TRUE and at 4 for FALSE; select
  // is common to both.
  const DWORD base = Value ? scTruePaper : scFalsePaper;
  for (vgr::TGContext* face : {&ReleasedFace, &PressedFace}) {
    face->InkColor = c[scSelect];
    face->PaperColor = c[base + 0];
    // The stock solid pattern, painted as solid paper.
    face->Pattern = vgr::GetStockPattern(vgr::spSolid);
    face->PaperMode = vgr::pmSolid;
    face->PaperFColor = c[base + 0];
    face->Font = Font;
    face->TextJustify = kFaceTextJustify;
    face->TextColor = c[base + 1];
  }
  // The pressed face has the two shadows exchanged, which makes it look sunken. The alternative
  // shadow colours are brought up to date last, after both shadows are in place.
  ReleasedFace.TShadow = c[base + 2];
  ReleasedFace.BShadow = c[base + 3];
  PressedFace.TShadow = c[base + 3];
  PressedFace.BShadow = c[base + 2];
  vgr::UpdateShadowAltColors(&ReleasedFace);
  vgr::UpdateShadowAltColors(&PressedFace);
}

void CSwitch::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  vi_indic::SetNamedColor(SwitchColorNames, kSwitchColors, Colors, BlinkColors, nameHigh, colorName, blink, color);
  // Called for either set; when the changed set is not the current one the faces come out the same
  // as before.
  ColorSettings();
  InvalidateView();
}

DWORD CSwitch::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return vi_indic::GetNamedColor(SwitchColorNames, kSwitchColors, Colors, BlinkColors, nameHigh, colorName, blink);
}

// --- Faces and geometry -------------------------------------------------------------------------

void CSwitch::UpdateButton() {
  // A change_box shows the same icon in both states, so there is nothing to update.
  if (Mode == mdChangeBox || Button == nullptr) return;
  ColorSettings();
  if (Mode == mdIconButton)
    InitButton(Button->Rect, StateIcon(), StateGreyIcon(), nullptr);
  else
    InitButton(Button->Rect, nullptr, nullptr, StateText());
  ColorSettings();
  if (IsVisible()) {
    // Icons of equal size, or a text, need only a redraw of the button. With different sizes the
    // whole instrument is hidden and shown again, so the area around a smaller icon is redrawn as
    // well.
    if (SameSizeIcons) {
      Button->InvalidateView();
    } else {
      Hide();
      Show();
    }
  }
  if (Disabled && Overlay != nullptr) Overlay->InvalidateView();
}

void CSwitch::NewRect(const view::TRect& rect) {
  CInstrument::NewRect(rect);
  // There is no button in a change_box, nor in the time between InitData and InitButton.
  if (Button == nullptr) return;
  if (Mode == mdIconButton) {
    // Centres the face of the current state, for example an icon 32 wide in a width of 60 starts
    // at 14. It uses Rect as the base left it, not the argument.
    const qk_vinst::TPoint icon = IconSize(StateIcon());
    Button->IconX = (Rect.w - icon.x) / 2;
    Button->IconY = (Rect.h - icon.y) / 2;
  } else if (Mode == mdTextButton) {
    Button->TextX = (Rect.w - TextWidth(Font, StateText())) / 2;
    Button->TextY = (Rect.h - vgr::GetTextD(Font)) / 2;
  }
  Button->NewRect(view::TRect{0, 0, Rect.w, Rect.h});
}

bool CSwitch::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  minimum = MinSize;
  maximum = MaxSize;
  return true;
}

void CSwitch::InstrumentDisable() {
  // A repeated call must stop here: it would make a second overlay and lose the pointer to the
  // first.
  if (Disabled) return;
  if (Button != nullptr) Button->SetDisable(true);
  // The button has a disabled look of its own; the change_box has only an icon, so it gets the
  // overlay.
  if (Mode == mdChangeBox) Overlay = ShowDisabledOverlay(*this);
  Disabled = 1;
  if (Button != nullptr) Button->InvalidateView();
}

void CSwitch::InstrumentEnable() {
  if (!Disabled) return;
  if (Button != nullptr) {
    Button->SetDisable(false);
    Button->InvalidateView();
  }
  if (Overlay != nullptr) {
    // The pointer is null afterwards, so the next InstrumentDisable can make a new overlay; the
    // redraw removes the old one's dots.
    DisposeChild(Overlay);
    InvalidateView();
  }
  Disabled = 0;
}

bool CSwitch::InstrumentIsEnabled() { return !Disabled; }

// --- Procedures ---------------------------------------------------------------------------------

DWORD CSwitch::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  // Inherited procedures win over the switch's own. kNoMethod means the base does not know the
  // name, and only then is the own table searched.
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  return FindOwnProcedure(
      kSwitchProcedures, [](DWORD i) { return kProcedures[i].Signature; }, nameHigh, signature, false, sigHigh, declared);
}

bool CSwitch::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                     char* errText) {
  // Ids from kProcedureMethodBase upwards belong to the base, 0 to 2 are the switch's own, and
  // those between are unknown and give false.
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  if (methodId >= kSwitchProcedures || arguments == nullptr) return false;
  PushStackFrame(false);
  RunProcedure(methodId, arguments);
  PopStackFrame();
  return true;
}

void CSwitch::RunProcedure(DWORD id, qk_def::TValue* arguments) {
  switch (id) {
    case prSetTrueText:
    case prSetFalseText:
      // An argument that is not a string is ignored and the old text stays.
      if (!qk_def::IsStringType(arguments[0].Type)) break;
      qk_expr::ValueToString(arguments[0], kStateTextHigh, id == prSetTrueText ? TrueText : FalseText);
      (id == prSetTrueText ? TrueText : FalseText)[kStateTextHigh] = '\0';
      // The new text is drawn in the present rectangle; MinSize and the instrument's size stay as
      // BuildFace set them. In a change_box the text appears when the dialog is next opened.
      UpdateButton();
      InvalidateView();
      break;
    case prAnimateClick:
      // The argument is the time in milliseconds the button stays pressed. AnimationPending makes
      // the timer branch of ReceiveEvent release the button instead of changing the value.
      view::RegisterTimer(this, qk_expr::ValueToCard32(arguments[0]));
      AnimationPending = 1;
      if (Button != nullptr) Button->Press();
      break;
    default:
      break;
  }
}

bool CSwitch::GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) {
  if (kind != vi_indic::kInfoFiles) return false;
  const char* const files[] = {TrueIconFile, FalseIconFile, ChangeIconFile};
  // Indexes 0, 1 and 2 name the TRUE, FALSE and change icon files; from 3 on the answer is false,
  // which tells a caller counting upwards where to stop.
  if (index >= std::size(files)) return false;
  return vi_indic::CopyFileNameInfo(files[index], capacity, out);
}

// --- Description --------------------------------------------------------------------------------

void CSwitch::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  CInstrument::DescribeProcedures(flags, e);
  vi_indic::DescribeEvent(e, flags, OnOutputId, vi_basic_::procOnBooleanOutput, vi_basic_::procdOnBooleanOutput);
  if (e == nullptr || !(flags & qk_vinst::dpMethods)) return;
  for (const TProcedure& p : kProcedures)
    e->Signature(true, qk_desc::pekMethod, TextHigh(p.Signature), p.Signature, TextHigh(p.Names), p.Names);
}

void CSwitch::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  // The main part gives the entries and only the headings of the two colour blocks; the colours
  // themselves come when the enumerator asks for the part named in the heading.
  switch (part) {
    case vi_indic::kMainPart: {
      DescribeSwitchEntries(*this, e,
                            {Output, OutputExpr, BlinkExpr, BlinkRate, Value, InitValueConst, Logic, &Receivers, MonoTime,
                             MonoTimeConst, MonoLevel, MonoLevelConst});
      DescribeFlag(e, TextHigh(vi_basic_::kwAUTO_UPDATE), vi_basic_::kwAUTO_UPDATE,
                   TextHigh(vi_basic_::kwAUTO_UPDATEc), vi_basic_::kwAUTO_UPDATEc, AutoUpdate != 0);
      DescribeKeywordEquIdentifier(e, TextHigh(vi_basic_::kwMODE), vi_basic_::kwMODE, TextHigh(vi_basic_::kwMODEc),
                                   vi_basic_::kwMODEc, Mode != mdIconButton, Mode, TextHigh(kModeChoices),
                                   kModeChoices);
      DescribeKeywordEquString(e, TextHigh(vi_basic_::kwTRUE_TEXT), vi_basic_::kwTRUE_TEXT,
                               TextHigh(vi_basic_::kwTRUE_TEXTc), vi_basic_::kwTRUE_TEXTc,
                               std::strcmp(TrueText, "TRUE") != 0, TextHigh(TrueText), TrueText, DWORD(TrueTextConst));
      DescribeKeywordEquString(e, TextHigh(vi_basic_::kwFALSE_TEXT), vi_basic_::kwFALSE_TEXT,
                               TextHigh(vi_basic_::kwFALSE_TEXTc), vi_basic_::kwFALSE_TEXTc,
                               std::strcmp(FalseText, "FALSE") != 0, TextHigh(FalseText), FalseText,
                               DWORD(FalseTextConst));
      DescribeKeywordEquFont(e, TextHigh(vi_basic_::kwFONT), vi_basic_::kwFONT, TextHigh(vi_basic_::kwFONTc),
                             vi_basic_::kwFONTc, Font != vgr::DefaultFont(), Font, false, true);
      DescribeKeywordEquSound(e, TextHigh(vi_basic_::kwSOUND), vi_basic_::kwSOUND, TextHigh(vi_basic_::kwSOUNDc),
                              vi_basic_::kwSOUNDc, kFileHigh, Sound, DWORD(SoundConst));
      DescribeKeywordEquIcon(e, TextHigh(vi_basic_::kwTRUE_ICON), vi_basic_::kwTRUE_ICON,
                             TextHigh(vi_basic_::kwTRUE_ICONc), vi_basic_::kwTRUE_ICONc, kFileHigh, TrueIconFile,
                             DWORD(TrueIconConst));
      DescribeKeywordEquIcon(e, TextHigh(vi_basic_::kwFALSE_ICON), vi_basic_::kwFALSE_ICON,
                             TextHigh(vi_basic_::kwFALSE_ICONc), vi_basic_::kwFALSE_ICONc, kFileHigh, FalseIconFile,
                             DWORD(FalseIconConst));
      DescribeKeywordEquIcon(e, TextHigh(vi_basic_::kwCHANGE_ICON), vi_basic_::kwCHANGE_ICON,
                             TextHigh(vi_basic_::kwCHANGE_ICONc), vi_basic_::kwCHANGE_ICONc, kFileHigh,
                             ChangeIconFile, DWORD(ChangeIconConst));
      DWORD normal[kSwitchColors], blink[kSwitchColors];
      FillSwitchColors(normal, false);
      FillSwitchColors(blink, true);
      // Compared with freshly computed defaults, so a block counts as defined when at least one of
      // its nine colours differs.
      const bool changed = !std::equal(std::begin(Colors), std::end(Colors), normal);
      const bool blinkChanged = !std::equal(std::begin(BlinkColors), std::end(BlinkColors), blink);
      Rule(qk_desc::stBlock, vi_indic::kColorsPart, TextHigh(vi_basic_::kwCOLORS), vi_basic_::kwCOLORS,
           TextHigh(vi_indic::kHintColors), vi_indic::kHintColors,
           vi_indic::kColorsGroupAttributes | (changed ? qk_vinst::rfDefined : 0), qk_desc::eaNone, 0, "", nullptr, e);
      Rule(qk_desc::stBlock, vi_indic::kBlinkColorsPart, TextHigh(vi_basic_::kwBLINK_COLORS),
           vi_basic_::kwBLINK_COLORS, TextHigh(vi_indic::kHintBlinkColors), vi_indic::kHintBlinkColors,
           vi_indic::kBlinkColorsGroupAttributes | (blinkChanged ? qk_vinst::rfDefined : 0), qk_desc::eaNone, 0, "",
           nullptr, e);
      break;
    }
    case vi_indic::kColorsPart:
    case vi_indic::kBlinkColorsPart: {
      const bool blink = part == vi_indic::kBlinkColorsPart;
      DWORD defaults[kSwitchColors];
      FillSwitchColors(defaults, blink);
      const DWORD* block = blink ? BlinkColors : Colors;
      for (DWORD i = 0; i < kSwitchColors; ++i)
        DescribeKeywordEquColor(e, TextHigh(SwitchColorNames[i]), SwitchColorNames[i], TextHigh(kColorHints[i]),
                                kColorHints[i], block[i], defaults[i]);
      break;
    }
    default:
      break;
  }
}

// The libraries are initialized before the constructor runs, since it already uses their icons,
// colours and button. The caller becomes the owner of the new switch.
qk_vinst::CInstrument* MakeSwitch() {
  Init_();
  return new CSwitch;
}

void Init_() {
  static int runs = 0;
  // The counter rises before the two calls below, so a nested or repeated call returns at once.
  if (runs++ != 0) return;
  vi_basic::Init_();
  qk_cont::Init_();
}

}  // namespace vi_sw
