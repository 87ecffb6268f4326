// What every instrument describes of itself: the system properties of the
// base (the header, the common entries of its section and the start-up
// options), the procedures it offers (its own, the event procedures it may
// still implement and the system methods of its class), and the two
// enumerators of the base: the source writer and the inspector feed.
#include <cassert>
#include <cstring>
#include <string>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_comp/acl.h"
#include "qk_comp/compiler.h"
#include "qk_data/channel.h"
#include "qk_desc/procedures.h"
#include "qk_proc/parameters.h"
#include "qk_sdi/edit_panes.h"
#include "qk_vinst/description.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/neighbours.h"
#include "qk_tool/literals.h"
#include "qk_vinst/instrument_window.h"
#include "rtbase/str.h"

namespace qk_vinst {

namespace {

using qk_desc::TSyntaxToken;

// Texts are handed over as a pointer and a "high", the index of the last character, so buffers are
// declared with kTextHigh + 1 bytes.
constexpr DWORD kTextHigh = 8191;
constexpr char kEqualSign[] = " = ";
// The marks that an option was written at all, kept apart from its value, so that an explicit
// false still counts as given.
constexpr DWORD kStartupGivenMask = suCallProceduresGiven | suActivateReceiversGiven | suOutputGiven;

// Hints of the system properties.
constexpr const char* kHintName = "Jméno přístroje"_cz;
constexpr const char* kHintCommon = "Společné parametry přístroje"_cz;
// Besides being shown, this word names the block in the source: CInstrumentEnumerator closes the
// block with "end_" and the same word.
constexpr const char* kCommonWord = "společné"_cz;
constexpr const char* kHintRem = "Poznámka"_cz;
constexpr const char* kHintBubble = "Text nápovědy"_cz;
constexpr const char* kHintTimer = "Časovač nebo časový krok"_cz;
constexpr const char* kHintGroupedIn = "Seznam skupin přístrojů, do nichž je přístroj zařazen"_cz;
constexpr const char* kHintOwner = "Vlastník přístroje"_cz;
constexpr const char* kHintOrigin = "!!! není text"_cz;
constexpr const char* kHintPosition = "Pozice přístroje"_cz;
constexpr const char* kHintWidth = "Šířka"_cz;
constexpr const char* kHintHeight = "Výška"_cz;
constexpr const char* kHintTabSelect = "Pořadí prvku v panelu, při výběru tabelátorem"_cz;
constexpr const char* kHintWindow = "Přístroj v okně"_cz;
constexpr const char* kHintWinTitle = "Titulek okna"_cz;
constexpr const char* kHintWinDisable = "Omezení vlastností okna"_cz;
constexpr const char* kHintGravity =
    "Přitažlivost okrajů přístroje - ovlivní automaticky pozici nebo velikost přístroje v závislosti na změně "
    "velikosti vlastníka."_cz;
constexpr const char* kHintAscend = "Podmínka vynoření"_cz;
constexpr const char* kHintDescend = "Podmínka ponoření"_cz;
constexpr const char* kHintVisibility = "Podmínka viditelnosti"_cz;
constexpr const char* kHintSelect = "Podmínka výběru"_cz;
constexpr const char* kHintAccess = "Úrovně uživatelů s povoleným přístupem"_cz;
constexpr const char* kHintSendSameData = "Zápis shodných dat na výstupní kanály"_cz;
constexpr const char* kHintDriverException = "Výjimka od ovladače"_cz;
constexpr const char* kHintStartup = "Činnost přístroje při startu aplikace"_cz;
constexpr const char* kHintCallProcedures = "Aktivovat procedury při startu aplikace"_cz;
constexpr const char* kHintActivateReceivers = "Posílat zprávy během inicializace"_cz;
constexpr const char* kHintOutputAction = "Způsob zápisu na výstupy při startu aplikace"_cz;

// The order is the value: DescribeSystemProperties computes 0, 1 or 2 and passes it as the index
// into this list.
constexpr char kWindowKinds[] = "none;normal;tool";
// Word k belongs to bit k of the set built from the capability array in DescribeSystemProperties;
// both must be kept in the same order.
constexpr char kWinDisableNames[] = "move;zoom;minimize;maximize";
constexpr char kWinDisableLabels[] = "checkb;checkb;checkb;checkb;checkb";
constexpr char kSendSameDataWords[] = "default;on;off";
// Word n stands for bit n + kFirstOutputBit of StartupFlags, so seven words cover bits 2 to 8.
// Inserting a word without moving the bits would shift all those behind it.
constexpr char kOutputActions[] = "compatible;default;init_self;none;set_all;set_local;set_remote";
// The index of "default" in kOutputActions, used when none of the output bits is set.
constexpr DWORD kOutputDefaultIndex = 1;
constexpr DWORD kFirstOutputBit = 2;
constexpr DWORD kLastOutputBit = 8;

// Gives the high of a text: "rem" has three characters and yields 2. An empty text yields 0, as a
// text of one character does, because 0 - 1 would wrap in an unsigned DWORD; the receiver tells
// the two apart by the terminator.
DWORD HighOf(const char* s) {
  const DWORD n = rtbase::StrLength(kTextHigh, s);
  return n ? n - 1 : 0;
}
// The same conversion for a std::string, without the kTextHigh bound.
DWORD HighOf(const std::string& s) { return s.empty() ? 0 : DWORD(s.size() - 1); }

// One rule with texts held as C strings.
void Say(CInstrument* i, qk_desc::CPropertiesEnumerator* e, TSyntaxToken token, DWORD part, const std::string& text,
         const char* hint, std::uint64_t flags, qk_desc::TExclusiveAttributes editor = qk_desc::eaNone,
         const std::string& list = {}) {
  // The pointers taken from the strings hold only until Rule returns, as the callers often pass
  // temporaries. The null is the edit pane: none of the rules made here brings one.
  i->Rule(token, part, HighOf(text), text.c_str(), HighOf(hint), hint, flags, editor, HighOf(list), list.c_str(),
          nullptr, e);
}

// keyword = value; for an entry listed when given.
void Entry(CInstrument* i, qk_desc::CPropertiesEnumerator* e, const char* kw, const char* hint, bool defined,
           TSyntaxToken token, const std::string& value, qk_desc::TExclusiveAttributes editor,
           std::uint64_t keywordFlags = 0) {
  // An unset entry is dropped unless the enumerator asks for undefined ones or the entry is marked
  // rfAlwaysListed. The mark only gets the rules as far as the enumerator, which may still skip
  // them.
  if (!defined && !e->Undefined() && !(keywordFlags & rfAlwaysListed)) return;
  // Only the keyword carries rfDefined. The source writer accepts the sign and the value after it
  // because the keyword is then pending, and drops all three when it dropped the keyword.
  Say(i, e, qk_desc::stKeyword, 0, kw, hint, (defined ? rfDefined : 0) | keywordFlags);
  Say(i, e, qk_desc::stEqual, 0, kEqualSign, "", 0);
  Say(i, e, token, 0, value, "", rfEndOfStatement, editor);
}

// An origin coordinate as a word or a number.
void OriginValue(CInstrument* i, qk_desc::CPropertiesEnumerator* e, INT v, const char* nearWord,
                 const char* centreWord, const char* farWord, const char* hint, std::uint64_t flags) {
  // Zero is written as the near word, so a number appears only for a coordinate that is neither 0
  // nor one of the two special values.
  if (v == kOriginFar) Say(i, e, qk_desc::stChoice, 0, farWord, hint, flags);
  else if (v == kOriginCenter) Say(i, e, qk_desc::stChoice, 0, centreWord, hint, flags);
  else if (v == 0) Say(i, e, qk_desc::stChoice, 0, nearWord, hint, flags);
  else Say(i, e, qk_desc::stNumber, 0, std::to_string(v), hint, flags);
}

// An origin counts as set once either coordinate differs from 0. With x at kOriginCenter and y at
// 0 the source writer produces "position_origin = center_x, top;", while 0, 0 is left out of the
// source unless undefined entries are wanted.
void Origin(CInstrument* i, qk_desc::CPropertiesEnumerator* e, const char* kw, const TPoint& origin) {
  const bool defined = origin.x != 0 || origin.y != 0;
  Say(i, e, qk_desc::stKeyword, 0, kw, kHintOrigin, (defined ? rfDefined : 0) | rfAlwaysListed);
  Say(i, e, qk_desc::stEqual, 0, kEqualSign, "", 0);
  OriginValue(i, e, origin.x, "left", "center_x", "right", "x:", 0);
  Say(i, e, qk_desc::stSeparator, 0, ",", "", 0);
  OriginValue(i, e, origin.y, "top", "center_y", "bottom", "y:", rfEndOfStatement);
}

// Builds at most one word for each axis; where several bits of an axis are set, the first one
// tested wins. gvRight with gvTop gives "right, top", gvTop alone gives "top", and no bits give an
// empty text.
std::string GravityText(DWORD gravity) {
  std::string text;
  if (gravity & gvLeft) text = "left";
  else if (gravity & gvRight) text = "right";
  else if (gravity & gvCenterX) text = "center_x";
  // The comma goes in only when both axes have a word, so the vertical bits are looked at before
  // their word is chosen.
  const DWORD vertical = gravity & (gvTop | gvBottom | gvCenterY);
  if (!text.empty() && vertical) text += ", ";
  if (gravity & gvTop) text += "top";
  else if (gravity & gvBottom) text += "bottom";
  else if (gravity & gvCenterY) text += "center_y";
  return text;
}

}  // namespace

// Describes one part per call. Nested parts are not described here directly: a stBlock rule
// carries the number of the part, and the enumerator calls back with it when it wants the
// contents. The header leads to the common part this way, and the common part to the start-up
// options. An unknown part describes nothing.
void CInstrument::DescribeSystemProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (!e) return;
  char text[kTextHigh + 1] = "";
  switch (part) {
    case kHeaderPart: {
      char className[64] = "";
      // Without an instrument manager the class name stays empty and the header is described all
      // the same.
      if (IInstrumentManager* m = GetInstrumentManager()) m->GetClassName(ClassHandle, sizeof className - 1, className);
      Say(this, e, qk_desc::stKeyword, 0, className, kHintName, rfDefined);
      Say(this, e, qk_desc::stSeparator, 0, " ", "", 0);
      Say(this, e, qk_desc::stChoice, 0, Name.Text, "", 0);
      Say(this, e, qk_desc::stBlock, kCommonPart, kCommonWord, kHintCommon, rfDefined);
      return;
    }
    case kCommonPart: break;
    case kStartupPart: {
      // The given bit decides whether the entry is defined and the other bit supplies its value;
      // passing the value for both would lose an explicit false.
      DescribeKeywordEquBoolean(e, HighOf("call_procedures"), "call_procedures", HighOf(kHintCallProcedures),
                                kHintCallProcedures, (StartupFlags & suCallProceduresGiven) != 0,
                                (StartupFlags & suCallProcedures) != 0, CallProceduresConst);
      DescribeKeywordEquBoolean(e, HighOf("activate_receivers"), "activate_receivers",
                                HighOf(kHintActivateReceivers), kHintActivateReceivers,
                                (StartupFlags & suActivateReceiversGiven) != 0,
                                (StartupFlags & suActivateReceivers) != 0, ActivateReceiversConst);
      // Turns the lowest set bit from 2 to 8 into a word index: bit 4 gives 4 - 2 = 2,
      // "init_self", and bit 8 gives 6, "set_remote". With no bit set the index stays at
      // "default".
      DWORD index = kOutputDefaultIndex;
      for (DWORD bit = kFirstOutputBit; bit <= kLastOutputBit; ++bit)
        if (StartupFlags & (1u << bit)) {
          index = bit - kFirstOutputBit;
          break;
        }
      const bool given = (StartupFlags & suOutputGiven) != 0;
      if (given || e->Undefined())
        DescribeKeywordEquIdentifier(e, HighOf("output_action"), "output_action", HighOf(kHintOutputAction),
                                     kHintOutputAction, given, index, HighOf(kOutputActions), kOutputActions);
      return;
    }
    default: return;
  }
  // The common entries.
  if (OptionFlags & ofClipboardRoot) Entry(this, e, "clipboard_root", "", true, qk_desc::stBoolean, "true", qk_desc::eaNone);
  // RemLength is a length and the callee takes a high; the test for zero keeps 0 - 1 from wrapping
  // to a huge bound.
  DescribeKeywordEquString(e, HighOf("rem"), "rem", HighOf(kHintRem), kHintRem, Rem != nullptr, RemLength ? RemLength - 1 : 0,
                           Rem ? Rem : "", RemConst);
  // An invisible instrument has nowhere to show a bubble, so the entry is not offered even to an
  // enumerator that lists undefined ones.
  if (!(InstrumentOptions & ioInvisible))
    DescribeKeywordEquString(e, HighOf("bubble"), "bubble", HighOf(kHintBubble), kHintBubble, Bubble != nullptr,
                             BubbleLength ? BubbleLength - 1 : 0, Bubble ? Bubble : "", BubbleConst);
  if (TimerInfo.Kind() != 0 || e->Undefined()) {
    // The enumerator's ForInspector answer is passed on, so the text of the timer may depend on
    // who is asking.
    TimerInfo.ToString(kTextHigh, text, PCompiler, e->ForInspector());
    Entry(this, e, "timer", kHintTimer, TimerInfo.Kind() != 0, qk_desc::stChoice, text, qk_desc::eaTimer);
  }
  // The buffer is shared by several entries. Without this reset an ungrouped instrument would show
  // its timer text as its list of groups.
  text[0] = '\0';
  const bool grouped = PGroups && !PGroups->Empty();
  if (grouped) PGroups->ToString(kTextHigh, text);
  // Marked as always listed, so the rule is sent even without groups; the source writer then skips
  // it, since rfDefined is missing.
  Entry(this, e, "grouped_in", kHintGroupedIn, grouped, qk_desc::stChoice, text, qk_desc::eaTimer, rfAlwaysListed);
  // Everything in this branch concerns placement, windows and visibility conditions, so timers and
  // invisible instruments leave it out as a whole.
  if (!(InstrumentOptions & ioTimer)) {
    if (!(InstrumentOptions & ioInvisible)) {
      if (OwnerName[0] || e->Undefined())
        Entry(this, e, "owner", kHintOwner, OwnerName[0] != 0, qk_desc::stChoice, OwnerName, qk_desc::eaOwner);
      if (!(InstrumentOptions & ioNoPosition)) {
        Origin(this, e, "position_origin", PositionOrigin);
        Say(this, e, qk_desc::stKeyword, 0, "position", kHintPosition, rfDefined);
        Say(this, e, qk_desc::stEqual, 0, kEqualSign, "", 0);
        // With a fixed size the statement has two numbers and must end after y; otherwise width
        // and height follow and the end mark moves to the height. Position 10, 20 with size 100,
        // 50 is written as "position = 10, 20;" or as "position = 10, 20, 100, 50;".
        const bool fixed = (InstrumentOptions & ioFixedSize) != 0;
        Say(this, e, qk_desc::stNumber, 0, std::to_string(Position.x), "x:", rfQuoted | rfCoordinate);
        Say(this, e, qk_desc::stSeparator, 0, ",", "", 0);
        Say(this, e, qk_desc::stNumber, 0, std::to_string(Position.y), "y:",
            rfQuoted | rfCoordinate | (fixed ? rfEndOfStatement : 0));
        if (!fixed) {
          Say(this, e, qk_desc::stSeparator, 0, ",", "", 0);
          Say(this, e, qk_desc::stNumber, 0, std::to_string(Rect.w), kHintWidth, rfQuoted | rfCoordinate);
          Say(this, e, qk_desc::stSeparator, 0, ",", "", 0);
          Say(this, e, qk_desc::stNumber, 0, std::to_string(Rect.h), kHintHeight,
              rfQuoted | rfCoordinate | rfEndOfStatement);
        }
      }
      if (InstrumentOptions & ioPanel) Origin(this, e, "child_origin", ChildOrigin);
      // A TabSelect of -1 means that no order was set; 0 is an ordinary value and counts as
      // defined.
      if (!(InstrumentOptions & ioNoTabSelect))
        DescribeKeywordEquCardinal(e, HighOf("tab_select"), "tab_select", HighOf(kHintTabSelect), kHintTabSelect,
                                   TabSelect != -1, DWORD(TabSelect), TabSelectConst);
      // Indexes kWindowKinds: 0 is none, 1 normal, 2 tool. The kind depends on sfInWindow first,
      // so sfToolWindow by itself still yields 0, although it is enough to have the entry listed
      // as given.
      const DWORD window = !(StateFlags & sfInWindow) ? 0 : (StateFlags & sfToolWindow) ? 2 : 1;
      const bool inWindow = (StateFlags & (sfInWindow | sfToolWindow)) != 0;
      if (inWindow || e->Undefined())
        DescribeKeywordEquIdentifier(e, HighOf("window"), "window", HighOf(kHintWindow), kHintWindow, inWindow, window,
                                     HighOf(kWindowKinds), kWindowKinds);
      // The title is passed with its largest high and not its measured one, so its end is found by
      // the terminator.
      DescribeKeywordEquString(e, HighOf("win_title"), "win_title", HighOf(kHintWinTitle), kHintWinTitle,
                               WinTitle != nullptr, kWinTitleHigh, WinTitle ? WinTitle : "", WinTitleConst);
      // The entry names what is switched off while WinOptions holds what is allowed, hence the
      // inversion. Options lacking woZoom and woMaximize give bits 1 and 3, that is 2 + 8 = 10.
      DWORD disabled = 0;
      const DWORD capability[] = {woMove, woZoom, woMinimize, woMaximize};
      for (DWORD k = 0; k < 4; ++k)
        if (!(WinOptions & capability[k])) disabled |= 1u << k;
      // Compared as a whole with the default, so a difference in an option outside the four
      // capabilities also makes the entry defined.
      const bool restricted = WinOptions != kDefaultWinOptions;
      if (restricted || e->Undefined())
        DescribeKeywordEquBitset(e, HighOf("win_disable"), "win_disable", HighOf(kHintWinDisable), kHintWinDisable,
                                 restricted, disabled, HighOf(kWinDisableNames), kWinDisableNames,
                                 HighOf(kWinDisableLabels), kWinDisableLabels);
      if (Gravity || e->Undefined())
        Entry(this, e, "gravity", kHintGravity, Gravity != 0, qk_desc::stChoice, GravityText(Gravity), qk_desc::eaGravity);
      // The four conditions go to the helper without a test here, null expressions included.
      DescribeKeywordEquExpression(e, HighOf("ascend"), "ascend", HighOf(kHintAscend), kHintAscend, AscendExpr);
      DescribeKeywordEquExpression(e, HighOf("descend"), "descend", HighOf(kHintDescend), kHintDescend, DescendExpr);
      DescribeKeywordEquExpression(e, HighOf("visibility"), "visibility", HighOf(kHintVisibility), kHintVisibility,
                                   VisibilityExpr);
      DescribeKeywordEquExpression(e, HighOf("select"), "select", HighOf(kHintSelect), kHintSelect, SelectExpr);
    }
  }
  // The text is rebuilt from the compiled list, which takes the compiler. The buffer is cleared
  // first because it may still hold the groups or the timer.
  if (!(InstrumentOptions & ioNoAccess) && (PACL || e->Undefined())) {
    text[0] = '\0';
    if (PACL && PCompiler) qk_comp::RebuildACL(PACL, ACLCount, kTextHigh, text, *PCompiler);
    Entry(this, e, "access", kHintAccess, PACL != nullptr, qk_desc::stChoice, text, qk_desc::eaAccess);
  }
  if (InstrumentOptions & ioWritesOutputs) {
    // Whether the entry was given is kept in OptionFlags and its value in StateFlags. The index
    // follows kSendSameDataWords: 0 when not given, 1 for on, 2 for off.
    const bool given = (OptionFlags & ofSendSameDataGiven) != 0;
    if (given || e->Undefined())
      DescribeKeywordEquIdentifier(e, HighOf("send_same_data"), "send_same_data", HighOf(kHintSendSameData),
                                   kHintSendSameData, given, !given ? 0 : (StateFlags & sfSendSameData) ? 1 : 2,
                                   HighOf(kSendSameDataWords), kSendSameDataWords);
  }
  if (PDriverException || e->Undefined()) {
    text[0] = '\0';
    if (PDriverException) PDriverException->GetDisplayName(kTextHigh, text);
    Entry(this, e, "driver_exception", kHintDriverException, PDriverException != nullptr, qk_desc::stChoice, text,
          qk_desc::eaDriver);
  }
  // The block counts as defined only if the options came from the compiler and at least one of
  // them was given; otherwise the source would gain an empty startup_options block.
  const bool startup = (StartupFlags & suFromCompiler) && (StartupFlags & kStartupGivenMask);
  if (startup || e->Undefined())
    Say(this, e, qk_desc::stBlock, kStartupPart, "startup_options", kHintStartup, startup ? rfDefined : 0);
}

// --- Procedures ------------------------------------------------------------------------------

namespace {

// In a signature the name runs to the first '#', the parameters follow, and a second '#'
// introduces the result. Names holds one word per parameter, separated by spaces, and none for the
// result: "AccessAllowed#C#l" goes with "UserNumber". A '&' belongs to the letter behind it, so
// "GetWinState#&l&l" has two names.
struct TSystemMethodEntry {
  const char* Signature;
  const char* Names;
};

// The system methods of each group bit of SystemMethods.
const std::initializer_list<TSystemMethodEntry> kSystemMethods[] = {
    {{"Show#", ""}, {"Hide#", ""}, {"IsVisible##l", ""}},
    {{"Enable#", ""}, {"Disable#", ""}, {"IsEnabled##l", ""}},
    {{"NewRect#IIII", "x y w d"},
     {"NewRect#lIIII", "WindowFlag x y w d"},
     {"GetRect#&I&I&I&I", "x y w d"},
     {"GetRect#l&I&I&I&I", "WindowFlag x y w d"},
     {"Size#II", "w d"},
     {"Size#lII", "WindowFlag w d"},
     {"MoveTo#II", "x y"},
     {"MoveTo#lII", "WindowFlag x y"},
     {"Move#II", "dx dy"}},
    {{"SetValue#R", "Value"},
     {"SetValue#Rl", "Value RealizeOutputActions"},
     {"SetValue#Rlll", "Value SetOutput CallReceivers CallProcedures"},
     {"GetValue##R", ""}},
    {{"SetValue#l", "Value"},
     {"SetValue#ll", "Value RealizeOutputActions"},
     {"SetValue#llll", "Value SetOutput CallReceivers CallProcedures"},
     {"GetValue##l", ""}},
    {{"SetValue#s", "Value"},
     {"SetValue#sl", "Value RealizeOutputActions"},
     {"SetValue#slll", "Value SetOutput CallReceivers CallProcedures"},
     {"GetValue##s", ""}},
    {{"Update#", ""}, {"Update#l", "RealizeOutputActions"}, {"Update#lll", "SetOutput CallReceivers CallProcedures"}},
    {{"SetColor#sC", "InstrumentColorName ColorRGB"},
     {"SetColor#ss", "InstrumentColorName SymbolicColorName"},
     {"SetColor#sbbb", "InstrumentColorName R G B"},
     {"GetColor#s#C", "InstrumentColorName"},
     {"GetColorName#s#s", "InstrumentColorName"}},
    {{"SetBlinkColor#sC", "InstrumentColorName ColorRGB"},
     {"SetBlinkColor#ss", "InstrumentColorName SymbolicColorName"},
     {"SetBlinkColor#sbbb", "InstrumentColorName R G B"},
     {"GetBlinkColor#s#C", "InstrumentColorName"},
     {"GetBlinkColorName#s#s", "InstrumentColorName"}},
    {{"Minimize#", ""},
     {"Maximize#", ""},
     {"Restore#", ""},
     {"GetWinState#&l&l", "Minimized Maximized"},
     {"SetWinTitle#s", "Title"},
     {"GetWinTitle##s", ""}},
    {{"Select#", ""}, {"IsSelected##l", ""}},
    {{"Ascend#", ""}, {"Descend#", ""}},
    {{"AllowAccess#CC", "From To"}, {"DenyAccess#CC", "From To"}, {"AccessAllowed#C#l", "UserNumber"}},
    {{"SetBlink#l", "BlinkingActive"},
     {"SetBlink#lC", "BlinkingActive Rate"},
     {"IsBlinking##l", ""},
     {"GetBlinkRate##C", ""},
     {"ToggleBlink#", ""}},
};

// The event's decoration for a procedure of it (OnActivate by its form).
std::string EventDecoration(const qk_proc::CProcedureListElem& p) {
  // The caller must have checked that EventNumber lies within the event table, because it is used
  // as an index below. OnActivate has several parameter forms; any form other than the two tested
  // takes the decoration from the table.
  if (p.EventNumber == INT(qk_proc::kOnActivate)) {
    if (p.OnActivateForm == qk_proc::kOnActivateMode) return qk_proc::OnActivateDecoration2;
    if (p.OnActivateForm == qk_proc::kOnActivateReasons) return qk_proc::OnActivateDecoration3;
  }
  return qk_proc::ProcedureDecoration[p.EventNumber].Text;
}

}  // namespace

// Works in up to three passes chosen by flags: the procedures the instrument has, the events it
// could still implement, and the built-in methods of its class. The first pass also fills the
// table that keeps the second from offering an implemented event again.
void CInstrument::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (!e) return;
  bool implemented[qk_proc::kEventProcedureCount] = {};
  for (vlist::CListElem* l = Procedures.first; l; l = l->next) {
    auto* p = static_cast<qk_proc::CProcedureListElem*>(l);
    // The name is what precedes the first '#'; a decoration without one is taken whole.
    const char* hash = std::strchr(p->Decoration, '#');
    const std::string name(p->Decoration, hash ? size_t(hash - p->Decoration) : std::strlen(p->Decoration));
    // Hidden procedures are tested first and reported as methods. One that also had an event
    // number would therefore not mark that event as implemented.
    if (p->HiddenFlag) {
      if (flags & dpMethods)
        e->SystemSignature(true, qk_desc::pekMethod, HighOf(name), name.c_str(), 0, "", p->Procedure);
    } else if (p->EventNumber >= 0 && DWORD(p->EventNumber) < qk_proc::kEventProcedureCount) {
      // Set before the flag is looked at, so the table depends only on the list of procedures.
      implemented[p->EventNumber] = true;
      if (flags & dpEvents) {
        // The signature joins the procedure's own name with the decoration of its event, and does
        // not use the stored decoration.
        const std::string signature = name + EventDecoration(*p);
        e->SystemSignature(true, qk_desc::pekEvent, HighOf(signature), signature.c_str(), 0, "", p->Procedure);
      }
    } else if (flags & dpOwn) {
      // What is neither hidden nor an event is the instrument's own and keeps its full decoration.
      e->SystemSignature(true, qk_desc::pekPrivate, HighOf(p->Decoration), p->Decoration, 0, "", p->Procedure);
    }
  }
  if ((flags & dpEvents) && (flags & dpUnimplementedEvents))
    for (DWORD i = 0; i < qk_proc::kEventProcedureCount; ++i) {
      if (!qk_proc::ProcedureVisibility[i] || implemented[i]) continue;
      // The first four events need no permission from the class; from number 4 on, bit i of
      // SystemEvents must be set. A class with SystemEvents = 0x20 offers event 5 besides the
      // visible ones among 0 to 3.
      if (i >= 4 && !(SystemEvents & (1u << i))) continue;
      const std::string signature = std::string(qk_proc::ProcedureNames[i].Text) + qk_proc::ProcedureDecoration[i].Text;
      const char* names = qk_proc::ProcedureDescriptions[i].Text;
      // The leading false marks an event that is offered but not present, in contrast to the
      // entries reported with true.
      e->SignatureEx(false, qk_desc::pekEvent, HighOf(signature), signature.c_str(), HighOf(names), names,
                     qk_desc::pekfBuiltInEvents);
    }
  if (flags & dpMethods)
    for (DWORD group = 0; group < std::size(kSystemMethods); ++group) {
      // The position of a group in kSystemMethods is its bit number, so new groups belong at the
      // end of the table; one inserted in the middle would give the later bits other methods.
      if (!(SystemMethods & (1u << group))) continue;
      for (const TSystemMethodEntry& m : kSystemMethods[group])
        e->SignatureEx(true, qk_desc::pekMethod, HighOf(m.Signature), m.Signature, HighOf(m.Names), m.Names,
                       qk_desc::pekfBuiltInMethods);
    }
}

// --- The source-writing enumerator ------------------------------------------------------------

void CInstrumentEnumerator::Prepare(void* context, DWORD option) {
  // The context arrives as void*, so the caller must have converted it from a CInstrument*; a
  // pointer to another type would be misread by the cast. Clearing Pending keeps the rest of an
  // interrupted run from being put before the first statement of this one.
  CSourceTextPropertiesEnumerator::Prepare(context, option);
  PInstrument = static_cast<CInstrument*>(context);
  Pending.clear();
}

// Ends the use of the instrument; from here on GetEnumeratorPurpose reports kPurposeNone until the
// next Prepare.
void CInstrumentEnumerator::Finish() { PInstrument = nullptr; }

// Swapping with an empty temporary gives the memory back, which clear() need not do.
void CInstrumentEnumerator::Done() { std::string().swap(Pending); }

DWORD CInstrumentEnumerator::GetEnumeratorPurpose() {
  if (!PInstrument) return kPurposeNone;
  return (PreparedOption & woHumanReadable) ? kPurposeHumanText : kPurposeMachineText;
}

// When true, Rule lets everything through, so unset entries are written too.
bool CInstrumentEnumerator::Undefined() { return (PreparedOption & woUndefined) != 0; }

void CInstrumentEnumerator::AddIndentation() {
  // Output may be null. The output helpers then do nothing and GetIndentation returns 0, so an
  // enumeration can run without a target.
  if (Output) Output->StoreIndentation();
}

void CInstrumentEnumerator::AddText(const char* text, DWORD length) {
  if (Output && length) Output->StoreTextBlock(text, length);
}

void CInstrumentEnumerator::SetIndentation(DWORD n) {
  if (Output) Output->SetIndentation(n);
}

DWORD CInstrumentEnumerator::GetIndentation() { return Output ? Output->GetCurrentIndentation() : 0; }

// Writes the gathered statement without a line end; callers add it themselves, because a pane may
// have to continue on the same line.
void CInstrumentEnumerator::FlushPending() {
  AddText(Pending.data(), DWORD(Pending.size()));
  Pending.clear();
}

namespace {

// A string literal of the language (qk_tool's: apostrophes doubled, so
// that the literal cannot end early).
std::string Literal(std::string_view text) {
  // The worst case is a text made up of apostrophes: each is doubled, two more enclose it, and one
  // byte is spare. Four characters therefore need at most 2 * 4 + 3 = 11 bytes. The buffer is then
  // cut to the length actually written.
  std::string out(2 * text.size() + 3, '\0');
  DWORD written = 0;
  qk_tool::StringToStringLiteralAdrLen(text.data(), DWORD(text.size()), out.data(), DWORD(out.size()), written);
  out.resize(written);
  return out;
}

}  // namespace

namespace {

// Ends an edit pane (the framework's Done, then its storage) when the rule
// that brought it is finished.
class CPaneEnd {
 public:
  // Takes over the pane; null is allowed and makes the destructor do nothing. Copying is forbidden
  // because two owners would delete the same pane twice.
  explicit CPaneEnd(view::CView* pane) : pane_(pane) {}
  CPaneEnd(const CPaneEnd&) = delete;
  CPaneEnd& operator=(const CPaneEnd&) = delete;
  ~CPaneEnd() {
    if (pane_ == nullptr) return;
    // Done has to come first, while the object still exists; the delete then frees its storage.
    pane_->Done();
    delete pane_;
  }

 private:
  view::CView* pane_;
};

}  // namespace

void CInstrumentEnumerator::WritePane(view::CView* pane) {
  // Only panes derived from CEditPane can write themselves; for any other, and for null, nothing
  // is written. The pane gets this enumerator as its target, so its text goes through the same
  // output.
  auto* editPane = dynamic_cast<qk_sdi::CEditPane*>(pane);
  if (editPane == nullptr) return;
  editPane->PrepareWriteSelf(GetIndentation(), PInstrument ? PInstrument->PCompiler : nullptr, this, nullptr);
  editPane->WriteSelf(this);
}

// Gathers the rules of one statement in Pending and writes them out at the rule marked
// rfEndOfStatement. Blocks are written at once and call back into the instrument for their
// contents, so this method is re-entered while a block is open.
void CInstrumentEnumerator::Rule(qk_desc::TSyntaxToken token, DWORD part, DWORD textHigh, const char* text,
                                 DWORD hintHigh, const char* hint, std::uint64_t flags,
                                 qk_desc::TExclusiveAttributes editor, DWORD listHigh, const char* list,
                                 view::CView* editPane) {
  (void)hintHigh, (void)hint, (void)editor, (void)listHigh, (void)list;
  // The pane handed over with the rule ends with it, written or skipped.
  const CPaneEnd paneEnd(editPane);
  // A rule passes if it is defined, if undefined entries are wanted, or if it continues a
  // statement already begun. When an unset keyword is dropped, Pending stays empty, and the sign
  // and value that follow with no flags are dropped with it.
  if (!((flags & rfDefined) || Undefined() || !Pending.empty())) return;
  const std::string value = text ? std::string(text, rtbase::StrLength(textHigh, text)) : std::string();
  switch (token) {
    case qk_desc::stBlock: {
      AddLine(HighOf(value), value.c_str());
      // The old depth is kept and set again after the contents, so whatever the nested part does
      // to the indentation ends with the block.
      const DWORD indentation = GetIndentation();
      SetIndentation(indentation + 2);
      // Numbers up to kLastSystemPart belong to the base and higher ones to the class. PInstrument
      // is used without a test, so blocks may arrive only between Prepare and Finish.
      if (part <= kLastSystemPart) PInstrument->DescribeSystemProperties(part, this);
      else PInstrument->DescribeProperties(part, this);
      SetIndentation(indentation);
      const std::string end = "end_" + value + ";";
      AddLine(HighOf(end), end.c_str());
      return;
    }
    case qk_desc::stRepeatBlock:  // a nested part without lines of its own
      if (part <= kLastSystemPart) PInstrument->DescribeSystemProperties(part, this);
      else PInstrument->DescribeProperties(part, this);
      return;
    case qk_desc::stSheetPane:
    case qk_desc::stTabPane:
      // The pane writes the whole property; the statement is its own.
      WritePane(editPane);
      // The keyword may already have been gathered, although the pane has written the complete
      // property. Left in place, it would end up in front of the next statement.
      Pending.clear();
      return;
    case qk_desc::stCellPane:
      // The pane writes the value after what is pending.
      if (Pending.empty()) AddIndentation();
      else FlushPending();
      WritePane(editPane);
      // The pane has written straight to the output, so the semicolon goes there too and not
      // through Pending.
      if (flags & rfEndOfStatement) {
        AddText(";", 1);
        AddEOL();
      }
      return;
    default: break;
  }
  // The indentation goes directly to the output when a statement begins, while its text waits in
  // Pending. Doing this only when Pending is empty gives one indentation per statement.
  if (Pending.empty()) AddIndentation();
  switch (token) {
    case qk_desc::stString:
      if (!value.empty() && value.front() == '\'') {
        // The kit's literal: the text between its apostrophes.
        const size_t end = value.size() >= 2 && value.back() == '\'' ? value.size() - 1 : value.size();
        Pending += Literal(value.substr(1, end - 1));
      } else if (flags & rfQuoted) {
        Pending += Literal(value);
      } else {
        // An unquoted text may be a reference to a data element, and only the compiler can tell. A
        // recognised element is written bare, and anything else as a literal; without a compiler
        // or with an empty text it is always a literal.
        DWORD found = 0;
        char err[qk_vinst::kErrorTextHigh + 1] = "";
        qk_expr::CDataElement* element =
            PInstrument && PInstrument->PCompiler && !value.empty()
                ? PInstrument->PCompiler->IdentifyDataElement(sizeof err - 1, err, HighOf(value), value.c_str(), found)
                : nullptr;
        // An element of the qualified kind counts as a reference only if the text itself contains
        // a dot. Otherwise a plain text that happens to match such an element would lose its
        // apostrophes.
        if (element && (!(element->Kind & qk_expr::kKindQualifiedName) || value.find('.') != std::string::npos))
          Pending += value;
        else
          Pending += Literal(value);
      }
      break;
    case qk_desc::stEqual: Pending += value.empty() ? std::string(kEqualSign) : value; break;
    // The space is added here, so the rules pass a bare comma and "," comes out as ", ".
    case qk_desc::stSeparator:
      Pending += value;
      Pending += " ";
      break;
    default: Pending += value; break;
  }
  // Flushing empties Pending, which closes the statement: the next rule is judged by its own flags
  // again.
  if (flags & rfEndOfStatement) {
    Pending += ";";
    FlushPending();
    AddEOL();
  }
}

// --- The inspector's enumerator ---------------------------------------------------------------

void CInspectorEnumerator::Rule(qk_desc::TSyntaxToken token, DWORD part, DWORD textHigh, const char* text,
                                DWORD hintHigh, const char* hint, std::uint64_t flags,
                                qk_desc::TExclusiveAttributes editor, DWORD listHigh, const char* list,
                                view::CView* editPane) {
  // Passes each rule on unchanged and keeps nothing; unlike the source writer, it does not end the
  // edit pane. PInspector must be set before the enumeration starts, as builds with NDEBUG contain
  // no check.
  assert(PInspector != nullptr);
  PInspector->Rule(token, part, textHigh, text, hintHigh, hint, flags, editor, listHigh, list, editPane);
}

}  // namespace qk_vinst
