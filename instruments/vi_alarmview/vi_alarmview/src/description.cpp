// The alarm viewer's description for the inspector and the source writer
// (DescribeProperties, vi_alarmview/viewer.h): part 16 with the viewer's
// keys, the print setup (21) with its header (22, parts 23-25) and footer
// (26, parts 27-29), the data groups (30) and their entries (42), the
// colours (46) and the three message blocks (48-50). What is written here
// is what ReadSelf reads back. The inspector gets cell editors for the
// column lists, the data elements and the print interval; the source
// writer gets their texts.
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_desc/enumerators.h"
#include "qk_keyw/keywords.h"
#include "qk_vinst/description.h"
#include "vchtool/duration.h"
#include "vi_aldlg/chooser.h"
#include "vi_aldlg/content.h"
#include "vi_dlg/celledit.h"
#include "vi_alarmview/columns.h"
#include "vi_alarmview/viewer.h"
#include "vi_dlg/celledit.h"
#include "vi_dlg/print.h"
#include "views/vgr.h"

namespace vi_alarmview {

namespace {

using namespace vi_aldlg;
using qk_vinst::kLiteralConst;

// The parts of the description.
constexpr DWORD kOwnPart = qk_vinst::kFirstClassPart;  // 16
constexpr DWORD kPrintSetupPart = 21;
constexpr DWORD kHeaderPart = 22;  // its parts 23, 24, 25
// The parts of a header or footer are numbered base + 1 + p in headerFooter, so 22 takes 23 to 25
// and the footer cannot start before 26. Its own parts then run to 29, just below the group part.
constexpr DWORD kFooterPart = 26;  // its parts 27, 28, 29
constexpr DWORD kGroupPart = 30;
constexpr DWORD kItemPart = 42;
constexpr DWORD kColoursPart = 46;
constexpr DWORD kStatePart = 48;
constexpr DWORD kEventPart = 49;
constexpr DWORD kAlarmKindPart = 50;
// The part of a value edited in a cell of its own.
constexpr DWORD kCellValuePart = 43;
// Rule flags of the blocks: the first of a repeated block, a following
// one; the colours block's own bit.
constexpr std::uint64_t kFirstInstance = 1u << 2;
constexpr std::uint64_t kFollowingInstance = 1u << 3;
// The shift is done in unsigned arithmetic, so widening to 64 bits adds no sign bits and the flag
// stays the single bit 0x80000000.
constexpr std::uint64_t kColoursBlockBit = 1u << 31;
// The value rule of a number with limits.
constexpr std::uint64_t kRangeValue = 1u << 23;
// Used for the limits text of history_ratio, where it becomes max{100}. The value itself is not
// clamped in this file.
constexpr DWORD kHistoryRatioMost = 100;
// Equals the last index of the model's message arrays, which are declared with kKindTextHigh + 1
// characters. The two must change together.
constexpr DWORD kMessageHigh = kKindTextHigh;
constexpr DWORD kElementNameHigh = 128;
constexpr DWORD kMaskHigh = 63;

// Gives the index of the last character, not the length: "list" gives 3. An empty text gives 0,
// the same as a text of one character, because 0 - 1 would wrap to the largest DWORD. Bytes are
// counted, so an accented letter counts by its encoded size.
DWORD H(const char* text) {
  const std::size_t n = std::strlen(text);
  return n == 0 ? 0 : DWORD(n - 1);
}

// Indexed by the print part's number, in the same order as the hints of PartHint. These words are
// the keywords of the source text, so changing one changes what can be read back.
const char* const kPartWords[vi_dlg::kPrintParts] = {"left_part", "middle_part", "righ_part"};
// p must be below kPrintParts. The loop in headerFooter keeps it there.
const char* PartHint(DWORD p) {
  static const char* const hints[vi_dlg::kPrintParts] = {"Levý oddíl"_cz, "Prostřední oddíl"_cz, "Pravý oddíl"_cz};
  return hints[p];
}

}  // namespace

// One call describes one part. A block rule carries the number of its child part, and that number
// selects the case below that describes the block's inside. Which group or element is meant is not
// passed in: the group and element parts take it from the current entry of their lists, so those
// must be set before the block rule is given.
void CAlarmViewer::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  CAlarmViewerModel& m = Model;
  // Gives the first two rules of a statement, the keyword and the equals sign. The caller has to
  // follow with the value's rule, which closes the statement with rfEndOfStatement.
  const auto keyword = [&](const char* kw, const char* hint, bool defined, std::uint64_t more = 0) {
    Rule(qk_desc::stKeyword, 0, H(kw), kw, H(hint), hint, (defined ? qk_vinst::rfDefined : 0) | more,
         qk_desc::eaNone, 0, "", nullptr, e);
    Rule(qk_desc::stEqual, 0, 0, "", 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
  };
  // Names a nested block by its child part and carries no value. The flags tell whether it is
  // defined and, for repeated blocks, whether it is the first one or a following one.
  const auto block = [&](DWORD child, const char* kw, const char* hint, std::uint64_t flags) {
    Rule(qk_desc::stBlock, child, H(kw), kw, H(hint), hint, flags, qk_desc::eaNone, 0, "", nullptr, e);
  };
  const auto defined = [](bool d) { return d ? qk_vinst::rfDefined : 0; };
  // A value the inspector edits in a cell of its own; the writer takes its
  // text.
  const auto cellValue = [&](const char* kw, const char* hint, bool isDefined, const std::string& text,
                             qk_sdi::CCellEditPane* pane, qk_desc::TSyntaxToken written,
                             std::uint64_t valueFlags = 0) {
    // The pane passes into this helper's hands: the writer's branch deletes it, the inspector's
    // branch hands it on with the rule. A caller must not use it afterwards.
    if (!e->ForInspector()) {
      // The callers below create a pane for the inspector only, so this normally deletes a null
      // pointer, which the language allows.
      delete pane;
      // An empty value could not be read back: it is never written.
      if (!isDefined || text.empty()) return;
      keyword(kw, hint, true);
      // The text is known not to be empty here, so H gives its true last index and not the 0 that
      // an empty text shares with a single character.
      Rule(written, 0, H(text.c_str()), text.c_str(), 0, "", qk_vinst::rfEndOfStatement | valueFlags,
           qk_desc::eaNone, 0, "", nullptr, e);
      return;
    }
    // Unlike the writer, the inspector also gets a value that is not defined, only without the
    // rfDefined flag, so that the user has a cell to fill in.
    keyword(kw, hint, isDefined);
    // The rule's text is the keyword again and not the value. The value lives in the pane, which
    // the callers fill before they come here.
    Rule(qk_desc::stCellPane, kCellValuePart, H(kw), kw, H(hint), hint,
         qk_vinst::rfEndOfStatement | defined(isDefined), qk_desc::eaNone, 0, "", pane, e);
  };
  const auto columns = [&](bool aggregate) {
    const char* kw = aggregate ? "aggregate_content" : "list_content";
    const char* hint = aggregate ? "Zobrazované údaje pro table_type = aggregate"_cz
                                 : "Zobrazované údaje pro table_type = list"_cz;
    const TLayout& layout = aggregate ? m.AggregateLayout : m.ListLayout;
    const char* names = aggregate ? kAggregateNames : kListNames;
    const DWORD limit = aggregate ? kAggregateLimit : kListLimit;
    // One character longer than the limit passed to IndexesToNames and zeroed first, so the text
    // is terminated even when no column is chosen.
    char text[kNamesHigh + 1] = {};
    // Turns the column numbers of the layout into their names. Both sides need the same name list
    // and limit, so the list and aggregate variants are chosen together above and must not be
    // mixed.
    IndexesToNames(names, layout, limit, kNamesHigh, text);
    CContentCellEdit* pane = nullptr;
    if (e->ForInspector()) {
      pane = new CContentCellEdit;
      pane->Init(H(kw), kw, H(kw), kw, H(names), names, aggregate ? kAggregateExcluded : 0, aggregate, limit, layout);
    }
    // Defined follows the content field and not the layout. With the field at 0 the writer leaves
    // the statement out, even if the layout gives names.
    cellValue(kw, hint, (aggregate ? m.AggregateContent : m.ListContent) != 0, text, pane, qk_desc::stValue);
  };
  // The sizes come from the text arrays themselves, less one for the terminator, so they follow a
  // change of the declaration. The fonts are compared with the library's default font, not with
  // the alarm viewer's own default used for the table.
  const auto twoLines = [&](const vi_dlg::CPrintPart& p) {
    const vi_dlg::CPrintLine& first = p.Lines[0];
    const vi_dlg::CPrintLine& second = p.Lines[1];
    DescribeKeywordEquString(e, H("text"), "text", H("Obsah prvního řádku"_cz), "Obsah prvního řádku"_cz,
                             first.Text[0] != 0, sizeof first.Text - 1, first.Text, kLiteralConst);
    DescribeKeywordEquFont(e, H("font"), "font", H("Font prvního řádku"_cz), "Font prvního řádku"_cz,
                           first.Font != vgr::DefaultFont(), first.Font, false, true);
    DescribeKeywordEquString(e, H("text_2"), "text_2", H("Obsah druhého řádku"_cz), "Obsah druhého řádku"_cz,
                             second.Text[0] != 0, sizeof second.Text - 1, second.Text, kLiteralConst);
    DescribeKeywordEquFont(e, H("font_2"), "font_2", H("Font druhého řádku"_cz), "Font druhého řádku"_cz,
                           second.Font != vgr::DefaultFont(), second.Font, false, true);
  };
  // base is the number of the header or footer part itself. The same test serves as the defined
  // flag and as the value, so visible counts as defined when it is on, and off is the default that
  // needs no statement.
  const auto headerFooter = [&](const vi_dlg::CHeaderFooter& hf, DWORD base, const char* visibleHint) {
    DescribeKeywordEquBoolean(e, H("visible"), "visible", H(visibleHint), visibleHint, hf.Visible != 0,
                              hf.Visible != 0, kLiteralConst);
    // With base 22 the left, middle and right parts become 23, 24 and 25, with base 26 they become
    // 27, 28 and 29. The cases for these parts subtract the same base + 1 to get the index back.
    for (DWORD p = 0; p < vi_dlg::kPrintParts; ++p)
      block(base + 1 + p, kPartWords[p], PartHint(p), defined(!hf.Parts[p].IsEmpty()));
  };
  // Describes four texts that share one index across words, texts, hints and defaults. order has
  // to hold each of 0 to 3 once, since it alone decides the sequence: a repeated number would
  // describe one text twice and drop another.
  const auto messages = [&](const char* const* words, char (*texts)[kKindTextHigh + 1], const char* const* hints,
                            const char* const* defaults, const int* order) {
    for (int k = 0; k < 4; ++k) {
      const int i = order[k];
      // A text is defined when its characters differ from the default, so a text typed in again
      // exactly like the default counts as not defined.
      DescribeKeywordEquString(e, H(words[i]), words[i], H(hints[i]), hints[i],
                               std::strcmp(texts[i], defaults[i]) != 0, kMessageHigh, texts[i], kLiteralConst);
    }
  };

  switch (part) {
    case kOwnPart: {
      DescribeKeywordEquIdentifier(e, H("table_type"), "table_type", H("Organizace tabulky"), "Organizace tabulky",
                                   m.TableType != kTableList, m.TableType, H(kTableTypeWords), kTableTypeWords);
      DescribeKeywordEquBitset(e, H("content"), "content", H("Vzhled přístroje"_cz), "Vzhled přístroje"_cz,
                               m.Content != 0, m.Content, H(kContentWords), kContentWords, H(kContentWords),
                               kContentWords);
      DescribeKeywordEquBitset(e, H("tool_content"), "tool_content", H("Obsah menu a nástrojové lišty"_cz),
                               "Obsah menu a nástrojové lišty"_cz, m.ToolContent != 0, m.ToolContent, H(kToolWords),
                               kToolWords, H(kToolWords), kToolWords);
      // Both column lists are described whatever the current table type is, so the columns of the
      // type not in use are kept as well.
      columns(false);
      columns(true);
      // The default here is a set of its own, not an empty one taken for granted as for content
      // and tool_content, hence the comparison with kDefaultShowEvents.
      DescribeKeywordEquBitset(e, H("show_events"), "show_events", H("Zobrazované události"_cz),
                               "Zobrazované události"_cz, m.ShowEvents != kDefaultShowEvents, m.ShowEvents,
                               H(kShowWords), kShowWords, H(kShowWords), kShowWords);
      DescribeKeywordEquIdentifier(e, H("sort_order"), "sort_order", H("Orientace výpisu (vzestupně/sestupně)"_cz),
                                   "Orientace výpisu (vzestupně/sestupně)"_cz, m.SortOrder != kSortAscending,
                                   m.SortOrder, H(kSortOrderWords), kSortOrderWords);
      DescribeKeywordEquIdentifier(e, H("time_zone"), "time_zone", H("UTC/Locale"), "UTC/Locale", m.TimeZone != 0,
                                   m.TimeZone, H(kTimeZoneWords), kTimeZoneWords);
      {
        // A cardinal with its limits for the inspector's count box.
        const char* hint = "Maximální část plochy vyhrazená pro tabulku historie [%]"_cz;
        const bool isDefined = m.HistoryRatio != kDefaultHistoryRatio;
        // Built by hand, this statement needs its own test: it is given when the value differs
        // from the default or when the enumerator also asks for undefined values.
        if (isDefined || e->Undefined()) {
          keyword("history_ratio", hint, isDefined);
          // The texts are held in named strings so that the pointers from c_str stay valid through
          // the call of Rule. A ratio of 40 gives the value "40" with the limits
          // "min{0};max{100}".
          const std::string value = std::to_string(m.HistoryRatio);
          const std::string limits = "min{0};max{" + std::to_string(kHistoryRatioMost) + "}";
          Rule(qk_desc::stNumber, 0, H(value.c_str()), value.c_str(), 0, "", qk_vinst::rfEndOfStatement | kRangeValue,
               qk_desc::eaNone, H(limits.c_str()), limits.c_str(), nullptr, e);
        }
      }
      DescribeKeywordEquString(e, H("date_mask"), "date_mask", H("Maska pro zobrazení data"_cz),
                               "Maska pro zobrazení data"_cz, m.DateMask[0] != 0, kMaskTextHigh, m.DateMask,
                               kLiteralConst);
      // The time mask has a default text and is compared by its characters, while the date mask
      // above counts as defined as soon as it is not empty.
      DescribeKeywordEquString(e, H("time_mask"), "time_mask", H("Maska pro zobrazení času"_cz),
                               "Maska pro zobrazení času"_cz, std::strcmp(m.TimeMask, kDefaultTimeMask) != 0,
                               kMaskTextHigh, m.TimeMask, kLiteralConst);
      DescribeKeywordEquInteger(e, H("dec_places"), "dec_places", H("Počet desetinných míst"_cz),
                                "Počet desetinných míst"_cz, m.DecPlaces != kDefaultDecPlaces, INT(m.DecPlaces),
                                kLiteralConst);
      // This default is not a constant: it is fetched again at each call, so the same font can be
      // defined at one time and not at another if the defaults change.
      DescribeKeywordEquFont(e, H("font"), "font", H("Font"), "Font", m.Font != RefreshAlarmDefaults().Font, m.Font,
                             true, true);
      // One block a group, each described as the list's current one; with
      // no group one block that is not defined.
      const char* groupHint = "Popis skupiny datových elementů"_cz;
      if (m.Groups.first == nullptr) {
        // The group part reads Groups.current. Without this it could describe an entry that no
        // longer belongs to the list, now it finds null and gives an empty group.
        m.Groups.current = nullptr;
        block(kGroupPart, "data_group", groupHint, kFirstInstance);
      }
      for (vlist::CListElem* g = m.Groups.first; g != nullptr; g = g->next) {
        // The group has to become the current one before its block rule is given, because parts 30
        // and 42 look only at Groups.current. Three groups give the flags first, following,
        // following, each with rfDefined.
        m.Groups.Locate(g);
        block(kGroupPart, "data_group", groupHint,
              qk_vinst::rfDefined | (g == m.Groups.first ? kFirstInstance : kFollowingInstance));
      }
      {
        const char* kw = "active_group";
        const char* hint = "Název aktivní skupiny datových elementů"_cz;
        CAlarmGroupCellEdit* pane = nullptr;
        if (e->ForInspector()) {
          pane = new CAlarmGroupCellEdit;
          pane->Init(&m, H(kw), kw, kAlarmNameHigh, m.ActiveGroupName);
        }
        // A group's name is a text, whatever element it may be named like.
        cellValue(kw, hint, m.ActiveGroupName[0] != 0, m.ActiveGroupName, pane, qk_desc::stString, qk_vinst::rfQuoted);
      }
      // These blocks are given in any case, with only the rfDefined flag depending on the model.
      // Their order is the order of the description and does not follow the part numbers: 50, 49,
      // 48, 21, 46.
      block(kAlarmKindPart, "alarm_kind_message", "Popis typu alarmu", defined(!m.AlarmKindTextsAreDefault()));
      block(kEventPart, "event_kind_message", "Popis typu události"_cz, defined(!m.EventKindTextsAreDefault()));
      block(kStatePart, "alarm_state_message", "Popis stavu události"_cz, defined(!m.AlarmStateTextsAreDefault()));
      block(kPrintSetupPart, "print_setup", "Nastavení parametrů tisku"_cz, defined(!m.PrintSetup.IsDefault()));
      // text_color counts too: the block keeps a text colour written by hand.
      block(kColoursPart, qk_keyw::kwCOLORS, "Nastavení barev"_cz,
            kColoursBlockBit | defined(!m.ColoursAreDefault() || m.TextColor != kDefaultTextColor));
      return;
    }
    case kPrintSetupPart: {
      const vi_dlg::CPrintSetup& s = m.PrintSetup;
      static const char kIntervalTypes[] = "default;fixed;user";
      DescribeKeywordEquIdentifier(e, H("print_interval_type"), "print_interval_type", H("Rozsah tisknutých dat"_cz),
                                   "Rozsah tisknutých dat"_cz, s.IntervalType != 0, s.IntervalType,
                                   H(kIntervalTypes), kIntervalTypes);
      // Formatted ahead of the branch because both uses need it: the inspector's pane starts from
      // this text and the writer puts it out as a string.
      char interval[vi_dlg::kChoiceTextHigh + 1] = {};
      vchtool::FormatDuration(s.TimeInterval, vi_dlg::kChoiceTextHigh, interval);
      const char* intervalHint = "Rozsah tisknutých dat"_cz;
      // Decided on the duration itself and not on its text, so how FormatDuration writes or
      // shortens a value has no influence.
      const bool intervalDefined = s.TimeInterval != vi_dlg::kDefaultPrintInterval;
      if (e->ForInspector()) {
        // The inspector edits the duration in a cell of its own.
        char defaultText[vi_dlg::kChoiceTextHigh + 1] = {};
        // The pane takes two texts, the present interval and the default one, each with the same
        // limit.
        vchtool::FormatDuration(vi_dlg::kDefaultPrintInterval, vi_dlg::kChoiceTextHigh, defaultText);
        auto* pane = new vi_dlg::CChoiceCellEdit;
        pane->Init(H("time_interval"), "time_interval", H("Rozsah tisku"), "Rozsah tisku", vi_dlg::kChoiceTextHigh,
                   interval, vi_dlg::kChoiceTextHigh, defaultText);
        keyword("time_interval", intervalHint, intervalDefined);
        Rule(qk_desc::stCellPane, kCellValuePart, H("time_interval"), "time_interval", H(intervalHint), intervalHint,
             qk_vinst::rfEndOfStatement | defined(intervalDefined), qk_desc::eaNone, 0, "", pane, e);
      } else {
        DescribeKeywordEquString(e, H("time_interval"), "time_interval", H(intervalHint), intervalHint,
                                 intervalDefined, vi_dlg::kChoiceTextHigh, interval, kLiteralConst);
      }
      // Pages are numbered from 1 by default, so 0 is a defined value here and not a missing one.
      DescribeKeywordEquInteger(e, H("first_page_number"), "first_page_number", H("Číslo první tiskové strany."_cz),
                                "Číslo první tiskové strany."_cz, s.FirstPageNumber != 1, INT(s.FirstPageNumber),
                                kLiteralConst);
      block(kHeaderPart, "header", "Hlavička tiskové strany"_cz,
            defined(!vi_dlg::CPrintSetup::IsHeaderFooterEmpty(s.Header)));
      block(kFooterPart, "footer", "Patička tiskové strany"_cz,
            defined(!vi_dlg::CPrintSetup::IsHeaderFooterEmpty(s.Footer)));
      return;
    }
    case kHeaderPart: headerFooter(m.PrintSetup.Header, kHeaderPart, "Tisknout hlavičku tiskové strany"_cz); return;
    case kFooterPart: headerFooter(m.PrintSetup.Footer, kFooterPart, "Tisknout patičku tiskové strany"_cz); return;
    case kHeaderPart + 1:
    case kHeaderPart + 2:
    // Undoes the numbering of headerFooter: part 24 gives 24 - 22 - 1 = 1, the middle part. The
    // case labels keep the index within 0 to 2.
    case kHeaderPart + 3: twoLines(m.PrintSetup.Header.Parts[part - kHeaderPart - 1]); return;
    case kFooterPart + 1:
    case kFooterPart + 2:
    case kFooterPart + 3: twoLines(m.PrintSetup.Footer.Parts[part - kFooterPart - 1]); return;
    case kGroupPart: {
      auto* g = static_cast<vchart::CDataGroup*>(m.Groups.current);
      static const char kEmpty[] = "";
      // The name is defined as soon as there is a group, even when the name is empty. sizeof does
      // not evaluate its operand, so g->Name may stand there although g can be null.
      DescribeKeywordEquString(e, H("group_name"), "group_name", H("Název skupiny datových elementů"_cz),
                               "Název skupiny datových elementů"_cz, g != nullptr, sizeof g->Name - 1,
                               g != nullptr ? g->Name : kEmpty, kLiteralConst);
      const char* itemHint = "Seznam datových elementů"_cz;
      vchart::CGroupItemList* items = g != nullptr ? g->Items : nullptr;
      if (items == nullptr || items->first == nullptr) {
        // Cleared for the same reason as the group list's current entry: the element part must
        // find no element and give empty texts for the undefined block.
        if (items != nullptr) items->current = nullptr;
        block(kItemPart, "item", itemHint, kFirstInstance);
        return;
      }
      for (vlist::CListElem* i = items->first; i != nullptr; i = i->next) {
        // The element part finds its entry through the current group and that group's current
        // item, so this step must come before the block rule.
        items->Locate(i);
        block(kItemPart, "item", itemHint,
              qk_vinst::rfDefined | (i == items->first ? kFirstInstance : kFollowingInstance));
      }
      return;
    }
    case kItemPart: {
      auto* g = static_cast<vchart::CDataGroup*>(m.Groups.current);
      // Without a group or without its list the part is still described, with an empty element
      // name and an empty mask, both not defined.
      vchart::CGroupItem* item = g != nullptr && g->Items != nullptr ? vchart::ItemOf(g->Items->current) : nullptr;
      const char* name = item != nullptr ? item->Name : "";
      vi_dlg::CBrowseCellEdit* pane = nullptr;
      if (e->ForInspector()) {
        pane = new CAlarmElementCellEdit;
        pane->Init(&Model, H("data_element"), "data_element", kElementNameHigh, name);
      }
      // The hint is empty on purpose of the call, so the keyword stands alone. The name is given
      // as stString without rfQuoted, unlike the name of the active group.
      cellValue("data_element", "", name[0] != 0, name, pane, qk_desc::stString);
      const char* mask = item != nullptr ? item->Mask : "";
      DescribeKeywordEquString(e, H("mask"), "mask", H("Maska pro zobrazení číselné hodnoty"_cz),
                               "Maska pro zobrazení číselné hodnoty"_cz, mask[0] != 0, kMaskHigh, mask,
                               kLiteralConst);
      return;
    }
    case kColoursPart: {
      // Built anew at each call, since it holds the model's present colours and the sheet's
      // default paper is fetched at run time. The order of the rows is the order in the
      // description.
      const struct {
        const char* Key;
        const char* Hint;
        vgr::TColor Colour, Default;
      } colours[] = {
          {"sheet_color", "Barva pracovní plochy"_cz, m.SheetColor, RefreshAlarmDefaults().Paper},
          // Described like the others: a text colour written in the
          // source is shown and written back, never dropped when the
          // environment regenerates the section.
          {"text_color", "Barva textu", m.TextColor, kDefaultTextColor},
          {"active_alarm", "Barva aktivního alarmu"_cz, m.ActiveAlarm, kDefaultActiveAlarm},
          {"active_confirmed_alarm", "Barva aktivního potvrzeného alarmu"_cz, m.ActiveConfirmedAlarm,
           kDefaultActiveConfirmedAlarm},
          {"inactive_alarm", "Barva neaktivního alarmu"_cz, m.InactiveAlarm, kDefaultInactiveAlarm},
          {"inactive_confirmed_alarm", "Barva neaktivního potvrzeného alarmu"_cz, m.InactiveConfirmedAlarm,
           kDefaultInactiveConfirmedAlarm},
          {"confirm_color", "Barva potvrzení (table_type = list)"_cz, m.ConfirmColor, kDefaultConfirmColor},
      };
      // No defined flag is worked out here: the helper gets the colour together with its default.
      for (const auto& c : colours) DescribeKeywordEquColor(e, H(c.Key), c.Key, H(c.Hint), c.Hint, c.Colour, c.Default);
      return;
    }
    case kStatePart: {
      static const char* const hints[4] = {"Text aktivního alarmu"_cz, "Text neaktivního alarmu"_cz,
                                           "Text aktivního potvrzeného alarmu"_cz,
                                           "Text neaktivního potvrzeného alarmu"_cz};
      static const int order[4] = {0, 1, 2, 3};
      messages(kAlarmStateWords, m.AlarmStateTexts, hints, kAlarmStateDefaults, order);
      return;
    }
    case kEventPart: {
      static const char* const hints[4] = {"Text pro vznik události"_cz, "Text pro zánik události"_cz,
                                           "Text pro potvrzení události"_cz, "Text pro hromadné potvrzení"_cz};
      static const int order[4] = {0, 1, 2, 3};
      messages(kEventKindWords, m.EventKindTexts, hints, kEventKindDefaults, order);
      return;
    }
    case kAlarmKindPart: {
      // The model keeps lo_alarm, hi_alarm, lo_warning, hi_warning; the
      // inspector lists hi_alarm last.
      static const char* const hints[4] = {"Text pro dolní výstrahu"_cz, "Text pro horní výstrahu"_cz,
                                           "Text pro dolní varování"_cz, "Text pro horní varování"_cz};
      // Position 3 of the listing takes index 1, hi_alarm. The listing becomes lo_alarm,
      // lo_warning, hi_warning, hi_alarm, while words, texts, hints and defaults all keep the
      // model's order.
      static const int order[4] = {0, 2, 3, 1};
      messages(kAlarmKindWords, m.AlarmKindTexts, hints, kAlarmKindDefaults, order);
      return;
    }
    // A part number not listed above adds no rules.
    default: return;
  }
}

}  // namespace vi_alarmview
